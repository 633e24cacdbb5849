#include "TarnGuard.h"

#include "util/VaqExceptionGuard.h"

bool vaqTarnGuard(const QString &ATitle, const std::function<void()> &AStep,
                  const std::function<void(const QString &AMessage)> &AOnError)
{
    QString message;
    if (vaqTry(ATitle, AStep, &message))
        return true;
    if (AOnError)
        vaqTry(ATitle, [&] { AOnError(message); });
    return false;
}
