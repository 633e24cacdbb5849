#include "VaqExceptionGuard.h"

#include "log/VaqLog.h"
#include "table/TableTypes.h"
#include "types/EvaqFehler.h"

#include <QCoreApplication>
#include <QMutex>
#include <QThread>

namespace {

struct ReporterState
{
    QMutex mutex;
    VaqErrorReporter reporter;
};

ReporterState &reporterState()
{
    static ReporterState state;
    return state;
}

const QString kUnknown = QStringLiteral("unbekannter Fehler");

// On the main thread: the reporter installed at this moment. A reporter that throws is
// logged; nothing leaves here.
void deliver(const QString &where, const QString &message) noexcept
{
    try {
        VaqErrorReporter reporter;
        {
            ReporterState &state = reporterState();
            QMutexLocker locker(&state.mutex);
            reporter = state.reporter;
        }
        if (reporter)
            reporter(where, message);
    } catch (const std::exception &e) {
        siMain().logException(e, QStringLiteral("Fehlerbericht"));
    } catch (...) {
        siMain().logError(QStringLiteral("Fehlerbericht: ") + kUnknown);
    }
}

void handOn(const QString &where, const QString &message)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        deliver(where, message);
    else
        QMetaObject::invokeMethod(app, [where, message] { deliver(where, message); }, Qt::QueuedConnection);
}

} // namespace

VaqErrorReporter vaqSetErrorReporter(VaqErrorReporter reporter)
{
    ReporterState &state = reporterState();
    QMutexLocker locker(&state.mutex);
    std::swap(state.reporter, reporter);
    return reporter;
}

void vaqReportError(const QString &where, const QString &message)
{
    siMain().logException(QStringLiteral("Fehler"), message, where);
    handOn(where, message);
}

QString vaqExceptionText(const std::exception_ptr &error)
{
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const EvaqFehler &e) {
        return e.message();
    } catch (const TableError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return kUnknown;
}

void VaqGuardDetail::caught(const QString &where, Catch mode, QString *error) noexcept
{
    try {
        const std::exception_ptr current = std::current_exception();
        const QString text = vaqExceptionText(current);
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            siMain().logException(e, where);
        } catch (...) {
            siMain().logException(QStringLiteral("?"), text, where);
        }
        if (error)
            *error = text;
        if (mode == Catch::Report)
            handOn(where, text);
    } catch (...) {
        // Out of memory while reporting: the failure itself stays contained.
    }
}
