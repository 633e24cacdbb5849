#include "VaqTestScreens.h"

#include "VaqTestInput.h"
#include "VaqTestServer.h"

#include "FakeTarnView.h"
#include "appserver/TvaqAppServerTypes.h"
#include "appserver/TvaqJwtKey.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/main/TarnViewRegistration.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTcpServer>
#include <QTest>

namespace vaqtest {

ScreenHarness::ScreenHarness(const QUrl &AServerUrl, const QByteArray &AKey, const QString &ACaFile)
    : FSavedRegistry(TvaqTarnViewRegistry::Global())
{
    AutomatikModus = asamNone;
    writeClientIni(vaqDefaultIniPath(), AServerUrl, AKey, ACaFile);

    TvaqTarnViewRegistry &registry = TvaqTarnViewRegistry::Global();
    for (int name = 0; name < cTarnViewNameCount; ++name)
        registry.RegisterView(TTarnViewName(name), FakeTarnView::Class(TarnViewNameIdent(TTarnViewName(name))));
    RegisterTarnViews();

    appl = CreateTarnApplGui();
    appl->LogCore()->SetOnLog([this](TvaqProtocolType AType, const QString &AShort, const QString &ALong) {
        static const char *const prefix[] = {"I:", "W:", "E:"};
        seq << QString::fromLatin1(prefix[int(AType)]) + AShort + QLatin1Char('|') + ALong;
    });
    appl->UserInfo()->SetOnUserInfoChanged(
        [this] { seq << QStringLiteral("Mandant: %1").arg(appl->UserInfo()->UserInfoRec().Mandant); });

    manager->setViewContainer(&container);
    manager->OnDoViewShowFinished = [this](TvaqTarnBaseView *AView) { finished << AView->ViewName(); };
    container.resize(1280, 800);
    container.show();
    container.activateWindow();
    if (!QTest::qWaitForWindowActive(&container))
        qWarning("ScreenHarness: the container did not become active");
}

ScreenHarness::~ScreenHarness()
{
    manager.reset(); // the views first: the menu frees the master-data model
    FreeTarnDatenModel();
    FreeTarnLagerModel();
    FreeTarnDvwModel();
    FreeTarnApplGui();
    TvaqTarnViewRegistry::Global() = FSavedRegistry;
    QFile::remove(vaqDefaultIniPath());
}

bool ScreenHarness::waitFinished(TTarnViewName AView, int ACount, int ATimeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            return manager->Currentview() && manager->Currentview()->ViewName() == AView
                && finishedCount(AView) >= ACount;
        },
        ATimeoutMs);
}

void tap(QWidget *AWidget)
{
    const QPoint middle = AWidget->rect().center();
    // A touch reaches only a window under it on the screen (offscreen: 800 x 600), so a
    // larger window moves until the point lies on the screen.
    QWidget *window = AWidget->window();
    const QRect screen = window->screen()->geometry();
    const QPoint global = AWidget->mapToGlobal(middle);
    if (!screen.contains(global)) {
        window->move(window->pos() + screen.center() - global);
        QTest::qWait(0);
    }
    tap(AWidget, middle);
}

void typeIntoFocus(const QString &AText)
{
    for (const QChar ch : AText)
        QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
}

void keyIntoFocus(Qt::Key AKey)
{
    QTest::keyClick(QApplication::focusWidget(), AKey);
}

QStringList commandNames(const TestAppServer &AServer)
{
    QStringList names;
    for (const LoggedRequest &request : AServer.requests())
        names << request.command;
    return names;
}

QUrl closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port));
}

} // namespace vaqtest
