#include "VaqTestAppl.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/models/TvaqTarnDatenModel.h"

#include <QTest>

namespace vaqtest {

void recordAppl(TvaqTarnAppl &appl, QStringList &seq, int &busy)
{
    appl.AsyncCore()->SetOnAsyncWork([&seq, &busy](TvaqTarnAsyncWorkType type) {
        const bool start = type == TvaqTarnAsyncWorkType::awtStart;
        busy += start ? 1 : -1;
        seq << (start ? QStringLiteral("start") : QStringLiteral("end"));
    });
    appl.LogCore()->SetOnLog([&seq](TvaqProtocolType type, const QString &text, const QString &) {
        static const char *const prefix[] = {"I:", "W:", "E:"};
        seq << QString::fromLatin1(prefix[int(type)]) + text;
    });
}

bool initConfig(TvaqTarnAppl &appl, int timeoutMs)
{
    bool done = false;
    bool ok = false;
    appl.AppServerCore()->InitAsync([&](bool success) {
        ok = success;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, timeoutMs) && ok;
}

bool initFieldDefinitions(TvaqTarnAppl &appl, int timeoutMs)
{
    bool done = false;
    appl.Layoutmanager()->InitAsync([&] { done = true; });
    return QTest::qWaitFor([&] { return done; }, timeoutMs);
}

bool initStammdaten(TvaqTarnAppl &appl, int timeoutMs)
{
    bool done = false;
    bool ok = false;
    CreateTarnDatenModel(&appl)->InitAsync([&](bool success) {
        ok = success;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, timeoutMs) && ok;
}

TestAppl::TestAppl(const QString &iniPath) : m_iniPath(iniPath)
{
    recordAppl(*this, seq, busy);
}

void TestAppl::logIn(int userId, const QString &mandant, const QString &userName, TUserLevel level)
{
    UserInfo()->SetUserInfo({mandant, userId, userName, level});
}

bool TestAppl::loadConfig()
{
    return initConfig(*this, 10000);
}

std::unique_ptr<TvaqTarnAppServerCore> TestAppl::CreateAppServerCore(TvaqTarnAsyncCore *AAsyncCore,
                                                                     TvaqTarnLogCore *ALogCore,
                                                                     TvaqTarnUserInfo *AUserInfo)
{
    return std::make_unique<TvaqTarnAppServerCore>(AAsyncCore, ALogCore, AUserInfo, m_iniPath);
}

} // namespace vaqtest
