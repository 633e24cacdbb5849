#include "VaqTestMain.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "core/base/TTarnRegSettings.h"
#include "core/base/TarnConstTypes.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnUserInfo.h"

#include "appserver/TvaqAppServerAuth.h"
#include "toolkit/layout/TvaqLayoutmanagerXml.h"

namespace {

// An application object that records which service it makes, in order.
class RecordingAppl : public TvaqTarnAppl
{
public:
    QStringList made;

protected:
    std::unique_ptr<TvaqTarnAsyncCore> CreateAsyncCore() override
    {
        made << QStringLiteral("AsyncCore");
        return TvaqTarnAppl::CreateAsyncCore();
    }
    std::unique_ptr<TvaqTarnUserInfo> CreateUserInfo() override
    {
        made << QStringLiteral("UserInfo");
        return TvaqTarnAppl::CreateUserInfo();
    }
    std::unique_ptr<TTarnRegSettings> CreateRegSettings() override
    {
        made << QStringLiteral("RegSettings");
        return TvaqTarnAppl::CreateRegSettings();
    }
    std::unique_ptr<TvaqTarnAppServerCore> CreateAppServerCore(TvaqTarnAsyncCore *a, TvaqTarnLogCore *l,
                                                               TvaqTarnUserInfo *u) override
    {
        made << QStringLiteral("AppServerCore");
        return TvaqTarnAppl::CreateAppServerCore(a, l, u);
    }
    std::unique_ptr<TvaqTarnLayoutmanager> CreateLayoutmanager(TvaqTarnAsyncCore *a, TvaqTarnLogCore *l,
                                                               TvaqTarnAppServerCore *c) override
    {
        made << QStringLiteral("Layoutmanager");
        return TvaqTarnAppl::CreateLayoutmanager(a, l, c);
    }
};

} // namespace

// The application object's services and the layout facade's binding to the core.
class TestTarnAppl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TvaqAppServerAuth::SetSigningKey("tarnappl-test-key"); }
    void cleanupTestCase() { TvaqAppServerAuth::ClearSigningKey(); }

    // The facade's first read makes its arguments first, in order; later reads give the
    // same objects, and the facade is bound to them.
    void servicesMadeOnFirstRead()
    {
        RecordingAppl appl;
        QVERIFY(appl.made.isEmpty());
        TvaqTarnLayoutmanager *facade = appl.Layoutmanager();
        QCOMPARE(appl.made, (QStringList{"AsyncCore", "UserInfo", "AppServerCore", "Layoutmanager"}));

        QCOMPARE(appl.Layoutmanager(), facade);
        QCOMPARE(facade->AsyncCore(), appl.AsyncCore());
        QCOMPARE(facade->LogCore(), appl.LogCore());
        QCOMPARE(appl.AppServerCore()->AsyncCore(), appl.AsyncCore());
        QCOMPARE(appl.AppServerCore()->UserInfo(), appl.UserInfo());
        QCOMPARE(appl.made.size(), 4);
        QCOMPARE(facade->Layoutmanager()->XmlServer(), appl.AppServerCore()->AppServerUrl());
    }

    // Only the status channel exists at first; the application object's share of it goes
    // with it, and the channel with its last holder.
    void onlyTheLogCore()
    {
        std::weak_ptr<TvaqTarnLogCore> gone;
        TvaqTarnLogCorePtr kept;
        {
            RecordingAppl appl;
            QVERIFY(appl.LogCore());
            gone = appl.LogCorePtr();
        }
        QVERIFY(gone.expired());
        {
            RecordingAppl appl;
            kept = appl.LogCorePtr();
            QVERIFY(appl.made.isEmpty());
        }
        QCOMPARE(kept.use_count(), 1);
    }

    // The facade accepts only the application-server core; its command parameters are the
    // core's, made at call time.
    void facadeNeedsTheServerCore()
    {
        TvaqTarnAsyncCore async;
        TvaqTarnLogCore log;
        TvaqTarnBaseCore other(&async, &log);
        for (TvaqTarnBaseCore *core : {&other, static_cast<TvaqTarnBaseCore *>(nullptr)}) {
            try {
                TvaqTarnLayoutmanager facade(&async, &log, core);
                QFAIL("no exception");
            } catch (const TTarnException &e) {
                QCOMPARE(e.message(), QStringLiteral("AppServerCore is not TvaqTarnAppServerCore"));
            }
        }

        RecordingAppl appl;
        TvaqTarnLayoutmanager *facade = appl.Layoutmanager();
        appl.UserInfo()->SetUserInfo({QStringLiteral("02"), 12, QStringLiteral("LAGER2"), TUserLevel::ulBeginner});
        const auto params = facade->Layoutmanager()->OnGetDefaultCmdParams()();
        QCOMPARE(params.Cmd, QString());
        QCOMPARE(params.Host, appl.AppServerCore()->AppServerUrl());
        QCOMPARE(params.CmdType, ctXml);
        QCOMPARE(TvaqAppServerAuth::CheckToken(params.Token).UserId, 12);
    }
};

VAQ_TEST_MAIN(TestTarnAppl)
#include "tst_tarnappl.moc"
