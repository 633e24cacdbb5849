// The program the crash report tests run: the real main form with fake views against a test
// server in this process, set up as the client's main does, and one failure on request.
//
//     vaqCrashProbe <report file> <scenario>
//
//   slot          a queued call throws                   prints "Meldung: <overlay>" (line breaks as
//                                                        \r and \n), "weiter"; exit 0
//   completion    a command's completion handler throws  the same
//   unregistered  a view finishes towards a view without a class; the same
//   terminate     a thread ends with an exception (std::terminate); the process dies
//   segv          a null pointer is written to from an event handler; the process dies
//   close         the main form is closed while an answer is outstanding; exit 0
//   startup       a start-up step throws; exit 1
//
// First it prints "Schlüssel: <key>" and "Server: <url>", the values of its ini.

#include "FakeTarnView.h"
#include "VaqTestClientSetup.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "appserver/TvaqAppServerFunctions.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnConstTypes.h"
#include "log/VaqLog.h"
#include "os/VaqPlatform.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/main/TFormMain.h"
#include "screens/main/VaqApplication.h"
#include "screens/main/VaqCrashReporter.h"
#include "toolkit/actions/TvaqcxLabel.h"

#include <QTextStream>
#include <QTimer>

#include <cstdint>
#include <stdexcept>
#include <thread>

using enum TTarnViewName;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

TvaqTarnAppServerCore::TvaqAppServerCmdParams ConfigCommand()
{
    auto params = GetTarnApplGui()->AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetConfig"));
    params.ParamList.Add(QStringLiteral("Application"), QStringLiteral("vaqTarn"));
    return params;
}

// Waits for the error overlay and prints its text; false when none came.
bool PrintOverlay(TFormMain &AForm)
{
    if (!QTest::qWaitFor([&] { return AForm.FehlerMeldungsForm()->isVisible(); }, 5000))
        return false;
    QString text = AForm.FehlerMeldungsForm()->lblMeldungstext->text();
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    out() << "Meldung: " << text << Qt::endl;
    return true;
}

int Run(VaqApplication &AApplication, const QString &AScenario)
{
    vaqInitLogging();
    vaqInitSqlCoreLogging();
    TGuiSystem guiSystem;
    vaqtest::TestServerFixture server;
    if (!server.start())
        return 3;
    vaqtest::ClientSetup client(server.iniPath());
    out() << "Schlüssel: " << server.key() << Qt::endl << "Server: " << server.url().toString() << Qt::endl;
    if (AScenario == u"startup")
        throw TTarnException(QStringLiteral("Start fehlgeschlagen"));

    TvaqTarnViewRegistry::CreateGlobal();
    TvaqTarnViewRegistry::Global().RegisterView(fnInit, FakeTarnView::Class(QStringLiteral("init")));
    TvaqTarnViewRegistry::Global().RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu")));

    int exitCode = 0;
    {
        TFormMain form;
        form.show();
        const auto current = [&form] { return qobject_cast<FakeTarnView *>(form.ViewManager()->Currentview()); };
        if (!QTest::qWaitFor([&] { return current() && current()->AfterShowFinishedCount > 0; }, 5000))
            return 4;

        if (AScenario == u"slot") {
            QTimer::singleShot(0, &form, [] { throw TTarnException(QStringLiteral("Fehler im Slot")); });
        } else if (AScenario == u"completion") {
            GetTarnApplGui()->AppServerCore()->CmdAsync(ConfigCommand(), [](const auto &) {
                throw TTarnException(QStringLiteral("Fehler in der Rückmeldung"));
            });
        } else if (AScenario == u"unregistered") {
            current()->DoFinish(fnLagerUmbuchen, nullptr);
        } else if (AScenario == u"terminate") {
            std::thread([] { throw std::runtime_error("Fehler im Thread"); }).join();
        } else if (AScenario == u"segv") {
            QTimer::singleShot(0, &form, [] {
                static volatile std::uintptr_t nowhere = 0;
                *reinterpret_cast<volatile int *>(nowhere) = 1;
            });
            AApplication.exec();
        } else if (AScenario == u"close") {
            server.server().addFault({ServerFault::Kind::None, QStringLiteral("GetConfig"), 3000});
            GetTarnApplGui()->AppServerCore()->CmdAsync(ConfigCommand(), [](const auto &) {
                out() << "Antwort nach dem Schließen" << Qt::endl;
            });
            if (!QTest::qWaitFor([&] { return !server.server().requests(QStringLiteral("GetConfig")).isEmpty(); }, 5000))
                return 5;
            QTimer::singleShot(0, &form, &QWidget::close);
            exitCode = AApplication.exec();
        } else {
            return 2;
        }

        if (AScenario == u"slot" || AScenario == u"completion" || AScenario == u"unregistered") {
            if (!PrintOverlay(form))
                return 6;
            out() << "Ansicht: " << current()->objectName() << Qt::endl;
            out() << "weiter" << Qt::endl;
        }
    }
    TvaqTarnViewRegistry::FreeGlobal();
    return exitCode;
}

} // namespace

int main(int argc, char **argv)
{
    vaqPinLocalTimeZone();
    if (argc < 3)
        return 2;
    VaqCrashReporter crashReporter(QString::fromLocal8Bit(argv[1]));
    crashReporter.InstallFatalHandlers();
    vaqtest::prepareEnvironment();
    VaqApplication application(argc, argv);
    vaqtest::prepareApplication();

    int exitCode = 1;
    try {
        exitCode = Run(application, QString::fromLocal8Bit(argv[2]));
    } catch (...) {
        exitCode = VaqApplication::StartupFailed(std::current_exception());
    }
    TvaqAppServerFunctions::Finalize();
    vaqShutdownLogging();
    return exitCode;
}
