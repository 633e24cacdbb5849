#pragma once

#include "log/VaqLog.h"

#include <QString>

#include <exception>
#include <utility>

// Runs one step where Qt hands control to the framework (a queued call, a slot, a handler a
// view raised): an exception the step throws is logged there and never passed on into Qt.
template <class Step>
void TarnGuarded(const char *AWhere, Step &&AStep)
{
    try {
        std::forward<Step>(AStep)();
    } catch (const std::exception &error) {
        siMain().logException(error, QString::fromLatin1(AWhere));
    } catch (...) {
        siMain().logException(QStringLiteral("unknown"), QString(), QString::fromLatin1(AWhere));
    }
}
