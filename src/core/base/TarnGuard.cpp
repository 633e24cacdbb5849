#include "TarnGuard.h"

#include "log/VaqLog.h"
#include "types/EvaqFehler.h"

bool vaqTarnGuard(const QString &ATitle, const std::function<void()> &AStep,
                  const std::function<void(const QString &AMessage)> &AOnError)
{
    QString message;
    try {
        AStep();
        return true;
    } catch (const EvaqFehler &e) {
        siMain().logException(e.className(), e.message(), ATitle);
        message = e.message();
    } catch (const std::exception &e) {
        siMain().logException(e, ATitle);
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unbekannte Ausnahme");
        siMain().logError(ATitle + QStringLiteral(": ") + message);
    }
    if (AOnError) {
        try {
            AOnError(message);
        } catch (...) {
            siMain().logError(ATitle + QStringLiteral(": Ausnahme bei der Fehlermeldung"));
        }
    }
    return false;
}
