#include "VaqTestAppl.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnAsyncCore.h"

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
    bool done = false;
    bool ok = false;
    AppServerCore()->InitAsync([&](bool success) {
        ok = success;
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) && ok;
}

std::unique_ptr<TvaqTarnAppServerCore> TestAppl::CreateAppServerCore(TvaqTarnAsyncCore *AAsyncCore,
                                                                     TvaqTarnLogCore *ALogCore,
                                                                     TvaqTarnUserInfo *AUserInfo)
{
    return std::make_unique<TvaqTarnAppServerCore>(AAsyncCore, ALogCore, AUserInfo, m_iniPath);
}

} // namespace vaqtest
