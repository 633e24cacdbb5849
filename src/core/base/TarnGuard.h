#pragma once

#include <QString>

#include <functional>

// The one guard of the application layer for steps that run inside a completion or another
// Qt boundary: an exception thrown by AStep is logged (session "Main", under ATitle) and its
// message handed to AOnError; nothing leaves the guard. True when AStep ran through.
//
//     vaqTarnGuard(QStringLiteral("TvaqTarnAppServerCore.InitAsync"), [&] { cache.Init(settings); },
//                  [&](const QString &text) { log.LogFehler(text, QString()); });
bool vaqTarnGuard(const QString &ATitle, const std::function<void()> &AStep,
                  const std::function<void(const QString &AMessage)> &AOnError = {});
