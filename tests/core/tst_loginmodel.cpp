#include "VaqTestAppl.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TDatenModelBase.h"
#include "core/models/TModelLogin.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerAuth.h"
#include "log/LogClient.h"
#include "log/LogProtocol.h"

#include <QMutex>
#include <QTimer>

namespace {

// A model whose initialisation ends with a given result on the next turn of the event loop.
class OneStepModel : public TDatenModelBase
{
public:
    OneStepModel(TvaqTarnAppl *appl, bool result) : TDatenModelBase(nullptr, appl), m_result(result) {}

protected:
    void DoInitAsync(TInitFinishedHandler AFinishedHandler) override
    {
        QTimer::singleShot(0, this, [this, AFinishedHandler] { DoInitAsyncFinished(m_result, AFinishedHandler); });
    }

private:
    bool m_result;
};

// Every packet written to the log client.
class LogSink : public LogProtocol
{
public:
    QString name() const override { return QStringLiteral("testSink"); }
    void writePacket(const LogPacket &packet) override
    {
        QMutexLocker lock(&mutex);
        texts << packet.title + u' ' + packet.text;
    }
    QMutex mutex;
    QStringList texts;
};

} // namespace

class TestLoginModel : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<vaqtest::TestAppl> m_appl;

    TestAppServer &server() { return m_fixture.server(); }

    // Sends a command of the configuration kind and returns the automatic mode it carried.
    QString modeOfNextRequest()
    {
        bool done = false;
        m_appl->AppServerCore()->CmdAsync(m_appl->AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten")),
                                          [&](const auto &) { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return QStringLiteral("no answer");
        return server().lastRequest(QStringLiteral("GetTabdefDaten"))->mode;
    }

    // Logs in with a fresh login model; the results the event reported.
    QList<TLoginResult> logIn(const QString &user, const QString &password, TLoginResult *kept = nullptr)
    {
        TModelLogin model(nullptr, m_appl.get());
        QList<TLoginResult> reported;
        model.SetOnLoginAsyncFinished([&](const TLoginResult &r) { reported << r; });
        model.LoginAsync({user, password});
        if (!QTest::qWaitFor([&] { return !reported.isEmpty() && m_appl->busy == 0; }, 10000))
            return {};
        QTest::qWait(20); // a second report would come now
        if (kept)
            *kept = model.TempLoginResult();
        return reported;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        AppServerTransport::setCaFile(server().certificatePath());
    }

    void init()
    {
        m_appl = std::make_unique<vaqtest::TestAppl>(m_fixture.iniPath());
        server().clearRequests();
    }

    void cleanup() { m_appl.reset(); }

    // Runs first: no model has existed before it in this process.
    void automaticModeFromTheFirstModel()
    {
        QCOMPARE(modeOfNextRequest(), QString());
        {
            TModelLogin model(nullptr, m_appl.get());
            QCOMPARE(modeOfNextRequest(), QStringLiteral("AUTO"));
        }
        QCOMPARE(modeOfNextRequest(), QStringLiteral("AUTO"));
    }

    // The parameters a change-log handler starts from: server, the current user's fresh
    // token, XML, no command and no parameters.
    void defaultCmdParams()
    {
        m_appl->logIn(11, QStringLiteral("01"), QStringLiteral("LAGER1"));
        TModelLogin model(nullptr, m_appl.get());
        TBaseModel::TvaqAppServerCmdParams params;
        params.Cmd = QStringLiteral("DaPosUpdate");
        params.ParamList.Add(QStringLiteral("dap_id"), 7);
        model.GetDefaultCmdParams(params);
        QCOMPARE(params.Cmd, QString());
        QCOMPARE(params.Host, m_fixture.url().toString());
        QCOMPARE(params.CmdType, ctXml);
        QCOMPARE(params.ParamList.Count(), 0);
        const auto token = TvaqAppServerAuth::CheckToken(params.Token);
        QVERIFY(token.Valid);
        QCOMPARE(token.UserId, 11);
        QCOMPARE(token.Mandant, QStringLiteral("01"));
    }

    void initFinished_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("seq");
        QTest::newRow("success clears the status line") << true << QStringList{"I:Init Stammdaten", "I:"};
        QTest::newRow("failure") << false << QStringList{"I:Init Stammdaten", "E:Fehler bei Init Stammdaten"};
    }

    void initFinished()
    {
        QFETCH(bool, success);
        OneStepModel model(m_appl.get(), success);
        QList<bool> reported;
        model.InitAsync([&](bool ok) { reported << ok; });
        QCOMPARE(m_appl->seq, QStringList{"I:Init Stammdaten"});
        QTRY_COMPARE(reported, QList<bool>{success});
        QTEST(m_appl->seq, "seq");
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("loginOK");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QStringList>("seq");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("mandant");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<int>("level");
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<int>("userChanges");
        QTest::newRow("name typed in lower case")
            << "chef" << "chef123" << true << "Login OK" << QStringList{"I:Sende Login...", "start", "end", "I:Login OK"}
            << 20 << "01" << "CHEF" << int(TUserLevel::ulAdmin) << QStringList{"01", "02"} << 1;
        QTest::newRow("wrong password")
            << "CHEF" << "Chef123" << false << "Benutzer oder Passwort falsch"
            << QStringList{"I:Sende Login...", "start", "E:Benutzer oder Passwort falsch", "end",
                           "E:Benutzer oder Passwort falsch"}
            << -1 << "" << "" << int(TUserLevel::ulBeginner) << QStringList{} << 0;
        QTest::newRow("refused by the answer")
            << "praktikant" << "praktikant" << false << "Unbekannter Fehler"
            << QStringList{"I:Sende Login...", "start", "end", "E:Unbekannter Fehler"} << 0 << "" << "PRAKTIKANT"
            << int(TUserLevel::ulBeginner) << QStringList{} << 1;
    }

    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, loginOK);
        QFETCH(QString, statusText);
        int userChanges = 0;
        m_appl->UserInfo()->SetOnUserInfoChanged([&] { ++userChanges; });

        TLoginResult kept;
        const QList<TLoginResult> reported = logIn(user, password, &kept);
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first().LoginOK, loginOK);
        QCOMPARE(reported.first().StatusText, statusText);
        QCOMPARE(kept.LoginOK, loginOK);
        QCOMPARE(kept.StatusText, loginOK ? statusText : QString());
        QTEST(m_appl->seq, "seq");
        QTEST(userChanges, "userChanges");

        const TvaqTarnUserInfoRec &rec = m_appl->UserInfo()->UserInfoRec();
        QTEST(rec.UserId, "userId");
        QTEST(rec.Mandant, "mandant");
        QTEST(rec.UserName, "userName");
        QTEST(int(rec.UserLevel), "level");
        QTEST(m_appl->UserInfo()->MandantenErlaubt(), "allowed");

        const auto request = server().lastRequest(QStringLiteral("LoginAppServer"));
        QCOMPARE(request->params.list.size(), 3);
        QCOMPARE(request->params.text(QStringLiteral("User")), user);
        QCOMPARE(request->params.text(QStringLiteral("AppName")), QStringLiteral("vaqTarn"));
        QCOMPARE(request->mode, QStringLiteral("AUTO"));
    }

    // Neither the log client nor the status channel ever sees the password.
    void passwordNeverLogged()
    {
        auto sink = std::make_unique<LogSink>();
        LogSink *texts = sink.get();
        LogClient::instance().addProtocol(std::move(sink));
        LogClient::instance().setEnabled(true);
        QCOMPARE(logIn(QStringLiteral("CHEF"), QStringLiteral("chef123")).size(), 1);
        QMutexLocker lock(&texts->mutex);
        const QStringList logged = texts->texts;
        lock.unlock();
        LogClient::instance().clearProtocols();
        QVERIFY(!logged.isEmpty());
        QVERIFY(!logged.join(u'\n').contains(QStringLiteral("chef123")));
        QVERIFY(!m_appl->seq.join(u'\n').contains(QStringLiteral("chef123")));
    }

    // A level the program does not know counts as the lowest.
    void unknownUserLevel()
    {
        server().addCommand({QStringLiteral("LoginAppServer"), CommandAccess::AnyToken, [](CommandContext &) {
                                 CommandAnswer answer;
                                 return answer.value(QStringLiteral("Login"), QStringLiteral("True"))
                                     .value(QStringLiteral("UserId"), QStringLiteral("20"))
                                     .value(QStringLiteral("UserLevel"), QStringLiteral("7"));
                             }});
        const QList<TLoginResult> reported = logIn(QStringLiteral("chef"), QStringLiteral("chef123"));
        CommandRegistry original;
        registerCoreCommands(original);
        server().addCommand(*original.find(QStringLiteral("LoginAppServer")));
        QCOMPARE(reported.size(), 1);
        QVERIFY(reported.first().LoginOK);
        QCOMPARE(m_appl->UserInfo()->UserInfoRec().UserLevel, TUserLevel::ulBeginner);
    }

    // An answer that arrives after the model is gone changes nothing.
    void answerAfterTheModelIsGone()
    {
        auto model = std::make_unique<TModelLogin>(nullptr, m_appl.get());
        int reported = 0;
        model->SetOnLoginAsyncFinished([&](const TLoginResult &) { ++reported; });
        model->LoginAsync({QStringLiteral("chef"), QStringLiteral("chef123")});
        model.reset();
        QTRY_COMPARE(m_appl->busy, 0);
        QCOMPARE(reported, 0);
        QCOMPARE(m_appl->UserInfo()->UserInfoRec().UserId, -1);
    }
};

VAQ_TEST_MAIN(TestLoginModel)
#include "tst_loginmodel.moc"
