#include "VaqTestViews.h"

#include "VaqTestAppl.h"
#include "VaqTestServer.h"
#include "appserver/TvaqJwtKey.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "screens/gui/TvaqTarnApplGui.h"

#include <QFile>
#include <QTest>

namespace vaqtest {

ViewAppl::~ViewAppl()
{
    if (appl)
        FreeTarnApplGui();
    QFile::remove(vaqDefaultIniPath());
}

bool ViewAppl::start(TestServerFixture &AFixture, bool ALayouts)
{
    if (!writeClientIni(vaqDefaultIniPath(), AFixture.url(), AFixture.key(), AFixture.server().certificatePath()))
        return false;
    appl = CreateTarnApplGui();
    if (!initConfig(*appl) || (ALayouts && !initFieldDefinitions(*appl)))
        return false;
    appl->UserInfo()->SetUserInfo({QStringLiteral("01"), 20, QStringLiteral("CHEF"), TUserLevel::ulStandard});
    appl->AsyncCore()->SetOnAsyncWork(
        [this](TvaqTarnAsyncWorkType AType) { busy += AType == TvaqTarnAsyncWorkType::awtStart ? 1 : -1; });
    appl->LogCore()->SetOnLog([this](TvaqProtocolType AType, const QString &AText, const QString &) {
        if (AType == TvaqProtocolType::ptFehler)
            errors << AText;
    });
    return true;
}

bool ViewAppl::settled(int ATimeoutMs)
{
    return QTest::qWaitFor([&] { return busy == 0; }, ATimeoutMs) && busy == 0;
}

ViewScreen::ViewScreen(QSize ASize)
{
    manager.setViewRegistry(&registry);
    manager.setViewContainer(&container);
    manager.OnDoViewShowFinished = [this](TvaqTarnBaseView *AView) { finished << AView; };
    container.resize(ASize);
    container.show();
    if (!QTest::qWaitForWindowExposed(&container))
        qWarning("ViewScreen: the container was not exposed");
}

bool ViewScreen::navigate(const std::function<void()> &AAction, int ATimeoutMs)
{
    const qsizetype before = finished.size();
    AAction();
    return QTest::qWaitFor([&] { return finished.size() > before && finished.last() == manager.Currentview(); },
                           ATimeoutMs);
}

} // namespace vaqtest
