#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <utility>

// Keeps exceptions out of Qt's own code. Wherever Qt calls into ours (a slot, an event
// handler, a queued call, a completion on any thread), the work runs through one of these:
//
//   vaqTry(where, step, &error)   one of our own steps: false when it threw, with the
//                                 exception's text in error; the failure is logged and
//                                 nothing else. The caller hands it on, usually to the
//                                 handler of the asynchronous call it belongs to.
//   vaqGuard(where, code)         code we do not own (a caller's handler, a hook): what it
//                                 throws is logged and handed to the error reporter.
//   vaqGuarded(where, code)       code wrapped in vaqGuard, for QMetaObject::invokeMethod,
//                                 connect and completion handlers.
//
// The rule of every asynchronous call: a failure of its own steps reaches its handler, which
// runs exactly once; what the handler throws goes to the reporter.
//
//     if (!vaqTry(QStringLiteral("Load"), [&] { table->loadFromTable(*answer); }, &error))
//         result.SetError(QString(), error);
//     vaqGuard(QStringLiteral("Load handler"), [&] { handler(result); });
//
// The reporter is one per process: by default the failure only goes to the log; the main
// form installs its crash report and error overlay. It is always called on the main thread
// (at once there, queued from other threads) and never throws into the caller.

// where: the place that caught it (a method name); message: the exception's own text.
using VaqErrorReporter = std::function<void(const QString &where, const QString &message)>;

// Installs the reporter; an empty one restores the default (the log only). Returns the
// reporter that was installed before. Any thread.
VaqErrorReporter vaqSetErrorReporter(VaqErrorReporter reporter);

// Logs the error and hands it to the reporter. Any thread.
void vaqReportError(const QString &where, const QString &message);

// The text of an exception: the message of our own exception classes, what() of other
// standard ones, "unbekannter Fehler" for anything else.
QString vaqExceptionText(const std::exception_ptr &error);

namespace VaqGuardDetail {

enum class Catch { Step, Report };

// Called inside a catch block: logs the exception in flight, gives its text, and hands it to
// the reporter for Catch::Report.
void caught(const QString &where, Catch mode, QString *error) noexcept;

template<typename F>
bool run(const QString &where, Catch mode, F &&f, QString *error) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        caught(where, mode, error);
    }
    return false;
}

} // namespace VaqGuardDetail

template<typename F>
bool vaqTry(const QString &where, F &&step, QString *error = nullptr) noexcept
{
    return VaqGuardDetail::run(where, VaqGuardDetail::Catch::Step, std::forward<F>(step), error);
}

template<typename F>
bool vaqGuard(const QString &where, F &&code) noexcept
{
    return VaqGuardDetail::run(where, VaqGuardDetail::Catch::Report, std::forward<F>(code), nullptr);
}

template<typename F>
auto vaqGuarded(QString where, F code)
{
    return [where = std::move(where), code = std::move(code)](auto &&...args) mutable {
        vaqGuard(where, [&] { code(std::forward<decltype(args)>(args)...); });
    };
}
