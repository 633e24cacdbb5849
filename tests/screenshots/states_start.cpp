/*
 * Builds the screenshot states from program start to main menu: loading the configuration, a lost
 * connection, the login and the menu for different users. Passing moments are made to last by
 * delaying the server's answer to one command, so the picture is taken while the form is still
 * waiting. Each fault is added before the step that needs the answer.
 */
#include "ScreenshotStates.h"

#include "lib/TestAppServer.h"

#include <QPlainTextEdit>

using enum TTarnViewName;

namespace {

// A fault that holds the answer to one command for 60000 ms, a minute, so that the busy form stays
// on screen long enough. The other fields keep their defaults.
ServerFault Delay(const QString &ACommand)
{
    ServerFault fault;
    fault.command = ACommand;
    fault.delayMs = 60000;
    return fault;
}

} // namespace

QList<ScreenshotState> StartStates()
{
    return {
        {QStringLiteral("verbinden"), QStringLiteral("Initialisierung: die Konfiguration wird geladen"),
         [](ScreenshotContext &c) {
             c.Server.addFault(Delay(QStringLiteral("GetConfig")));
             return c.WaitFor(
                        [&] {
                            // Looked up again at each check, and tested for null, because the
                            // field may not exist yet while the program is starting.
                            auto *memo = c.Find<QPlainTextEdit>(QStringLiteral("MemoInfo"));
                            return memo && !memo->toPlainText().isEmpty();
                        },
                        QStringLiteral("Text der Initialisierung"))
                    && c.WaitBusy();
         }},
        {QStringLiteral("verbindungsfehler"), QStringLiteral("Initialisierung: der Server antwortet nicht"),
         [](ScreenshotContext &c) {
             ServerFault drop;
             // Drops the connection instead of delaying the answer, so the start ends in an error
             // message, which is what this state waits for.
             drop.kind = ServerFault::Kind::DropConnection;
             drop.command = QStringLiteral("GetConfig");
             c.Server.addFault(drop);
             return c.WaitError();
         }},
        {QStringLiteral("login"), QStringLiteral("Anmeldung"),
         [](ScreenshotContext &c) { return c.WaitForView(fnLogin); }},
        {QStringLiteral("menue-ein-mandant"), QStringLiteral("Hauptmenü eines Benutzers mit einem Mandanten"),
         [](ScreenshotContext &c) { return c.LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")); }},
        {QStringLiteral("menue-zwei-mandanten"), QStringLiteral("Hauptmenü eines Benutzers mit zwei Mandanten"),
         [](ScreenshotContext &c) { return c.LogIn(QStringLiteral("CHEF"), QStringLiteral("chef123")); }},
        {QStringLiteral("beschaeftigt"), QStringLiteral("Hauptmenü, während die Stammdaten laden"),
         [](ScreenshotContext &c) {
             c.Server.addFault(Delay(QStringLiteral("GetLagerOrteList")));
             // The login is typed step by step, and the menu is recognised by the current view's
             // name. The held command keeps the form busy meanwhile, and that is the picture
             // wanted.
             return c.WaitForView(fnLogin) && c.TypeLogin(QStringLiteral("LAGER1"), QStringLiteral("lager1"))
                    && c.WaitFor([&] { return c.CurrentView()->ViewName() == fnHauptmenue; }, QStringLiteral("Hauptmenü"))
                    && c.WaitBusy();
         }},
    };
}
