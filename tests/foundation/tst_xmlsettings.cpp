#include "VaqTestMain.h"

#include "appserver/TvaqAppServerHelper.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "types/EvaqFehler.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <optional>

namespace {

using CmdParams = TvaqXmlSettings::TCmdParams;
using CmdResult = TvaqXmlSettings::TCmdResult;

const QString kHost = QStringLiteral("https://localhost:8001");

// A "GetConfig" answer as the server writes it, with the given rows.
QString configAnswer(const QString &rows, int count)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<vaqDaten><Cmd><CmdName>GetConfig</CmdName></Cmd><Result status=\"OK\"><dataset>"
               "<FieldDefs count=\"13\">"
               "<Field Nr=\"1\" Name=\"SType\" type=\"String\" size=\"1\"/>"
               "<Field Nr=\"2\" Name=\"cfg_kz\" type=\"String\" size=\"1\"/>"
               "<Field Nr=\"3\" Name=\"cfg_section\" type=\"String\" size=\"50\"/>"
               "<Field Nr=\"4\" Name=\"cfg_key\" type=\"String\" size=\"50\"/>"
               "<Field Nr=\"5\" Name=\"cfd_mandant\" type=\"String\" size=\"10\"/>"
               "<Field Nr=\"6\" Name=\"cfg_suffix\" type=\"String\" size=\"1\"/>"
               "<Field Nr=\"7\" Name=\"cfd_suffix\" type=\"String\" size=\"20\"/>"
               "<Field Nr=\"8\" Name=\"ValueString\" type=\"String\" size=\"255\"/>"
               "<Field Nr=\"9\" Name=\"ValueInt\" type=\"Integer\"/>"
               "<Field Nr=\"10\" Name=\"ValueDate\" type=\"DateTime\"/>"
               "<Field Nr=\"11\" Name=\"ValueFloat\" type=\"Float\"/>"
               "<Field Nr=\"12\" Name=\"ValueBool\" type=\"Boolean\"/>"
               "<Field Nr=\"13\" Name=\"ValueMemo\" type=\"Memo\"/>"
               "</FieldDefs><data count=\"%1\">%2</data></dataset></Result></vaqDaten>")
        .arg(count)
        .arg(rows);
}

const QString kTwoRows = QStringLiteral(
    "<row nr=\"1\"><F1>D</F1><F2>S</F2><F3>Lager</F3><F4>SomeKey</F4><F5/><F6>N</F6><F9>5</F9></row>"
    "<row nr=\"2\"><F1>S</F1><F2>S</F2><F3>Lager</F3><F4>SomeKey</F4><F5/><F6>N</F6><F9>7</F9>"
    "<F12>True</F12></row>");

// What the fake server answers to one command.
struct Answer
{
    QString xml;       // a successful answer, or
    QString errorCode; // a failure
    QString errorText;
};

Answer ok(const QString &rows, int count)
{
    return Answer{configAnswer(rows, count), QString(), QString()};
}

Answer failure()
{
    return Answer{QString(), QStringLiteral("X17"), QStringLiteral("Beleg gesperrt")};
}

// Stands in for the command functions: records the commands and answers them in turn,
// the asynchronous one from the event loop like the real one.
class FakeServer
{
public:
    QList<Answer> answers;
    QList<CmdParams> commands;

    void attach(TvaqXmlSettings &st)
    {
        st.setCommandFunctions(
            [this](const CmdParams &p, Table *, std::function<void(const CmdResult &, Table *)> done) {
                commands.append(p);
                const Answer a = answers.takeFirst();
                QTimer::singleShot(0, [a, done]() {
                    CmdResult result;
                    if (!a.xml.isEmpty()) {
                        Table answer;
                        TvaqAppServerHelper::XMLToDataSet(a.xml, &answer, true);
                        result.SetData(a.xml);
                        done(result, &answer);
                    } else {
                        result.SetError(a.errorCode, a.errorText);
                        done(result, nullptr);
                    }
                });
            },
            [this](const CmdParams &p, Table *target) {
                commands.append(p);
                const Answer a = answers.takeFirst();
                CmdResult result;
                if (!a.xml.isEmpty()) {
                    TvaqAppServerHelper::XMLToDataSet(a.xml, target, true);
                    result.SetData(a.xml);
                } else {
                    result.SetError(a.errorCode, a.errorText);
                }
                return result;
            });
    }
};

struct Outcome
{
    bool success = false;
    QString errorText;
};

std::optional<Outcome> loadAsync(TvaqXmlSettings &st)
{
    std::optional<Outcome> outcome;
    st.InitAsync([&outcome](bool success, const QString &errorText) { outcome = Outcome{success, errorText}; });
    if (outcome)
        return std::nullopt; // the handler must not run before InitAsync returns
    QDeadlineTimer deadline(5000);
    while (!outcome && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return outcome;
}

// ReadInteger("lager", "somekey"), or -1 when it raises the configuration error.
int readSomeKey(TvaqXmlSettings &st)
{
    try {
        return st.ReadInteger(QStringLiteral("lager"), QStringLiteral("somekey"));
    } catch (const EvaqConfigFehler &) {
        return -1;
    }
}

} // namespace

class TestXmlSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void getConfigCommand()
    {
        TvaqXmlSettings st(nullptr, kHost, QStringLiteral("vaqTarn"));
        QCOMPARE(st.AppServerSystemTyp(), stIndy);
        FakeServer server;
        server.attach(st);
        server.answers << ok(kTwoRows, 2);
        QVERIFY(loadAsync(st).has_value());

        QCOMPARE(server.commands.size(), 1);
        const CmdParams &p = server.commands.first();
        QCOMPARE(p.Cmd, QStringLiteral("GetConfig"));
        QCOMPARE(p.Host, kHost);
        QCOMPARE(p.CmdType, ctXml);
        QCOMPARE(p.Authentication, atIntVaqAppServerToken);
        QCOMPARE(p.ParamList.Count(), 1);
        QCOMPARE(p.ParamList.FList.front().Name, QStringLiteral("Application"));
        QCOMPARE(p.ParamList.FList.front().Value, QStringLiteral("vaqTarn"));
    }

    // Loads in turn into one store: what the handler gets and what a read gives afterwards.
    void loadsInTurn_data()
    {
        QTest::addColumn<QList<int>>("answers"); // 0 failure, else the number of rows
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<int>("value"); // -1: the read raises

        QTest::newRow("rows") << QList<int>{2} << true << QString() << 7;
        QTest::newRow("no rows") << QList<int>{0} << true << QString() << -1;
        QTest::newRow("server error") << QList<int>{-1} << false << "X17 - Beleg gesperrt" << -1;
        QTest::newRow("retry after failure") << QList<int>{-1, 2} << true << QString() << 7;
        QTest::newRow("failure keeps the table") << QList<int>{2, -1} << false << "X17 - Beleg gesperrt" << 7;
        QTest::newRow("reload replaces rows") << QList<int>{2, 0} << true << QString() << -1;
    }

    void loadsInTurn()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, success);
        QFETCH(QString, errorText);
        QFETCH(int, value);

        TvaqXmlSettings st(nullptr, kHost, QStringLiteral("vaqTarn"));
        FakeServer server;
        server.attach(st);
        std::optional<Outcome> last;
        for (int rows : answers) {
            server.answers << (rows < 0 ? failure() : ok(rows ? kTwoRows : QString(), rows));
            last = loadAsync(st);
            QVERIFY(last.has_value());
        }
        QCOMPARE(last->success, success);
        QCOMPARE(last->errorText, errorText);
        QCOMPARE(readSomeKey(st), value);
    }

    void synchronousLoad()
    {
        TvaqXmlSettings st(nullptr, kHost, QStringLiteral("vaqTarn"));
        FakeServer server;
        server.attach(st);
        server.answers << failure() << ok(kTwoRows, 2);
        try {
            st.Init();
            QFAIL("no exception");
        } catch (const EvaqConfigFehler &e) {
            QCOMPARE(e.message(), QStringLiteral("X17 - Beleg gesperrt"));
        }
        st.Init();
        QCOMPARE(readSomeKey(st), 7);
        QCOMPARE(st.ReadBoolean(QStringLiteral("Lager"), QStringLiteral("SomeKey")), true);
        QCOMPARE(server.commands.last().ParamList.ValueAsString(QStringLiteral("Application")), QStringLiteral("vaqTarn"));
    }

    // An answer whose table cannot be taken over fails the load instead of raising in the event
    // loop: a table error, or anything else the store's own table raises.
    void unusableAnswerFails_data()
    {
        QTest::addColumn<bool>("hookThrows");
        QTest::addColumn<QString>("error"); // empty: any text
        QTest::newRow("closed answer table") << false << QString();
        QTest::newRow("the store's scroll hook throws") << true << QStringLiteral("Haken kaputt");
    }
    void unusableAnswerFails()
    {
        QFETCH(bool, hookThrows);
        QFETCH(QString, error);
        TvaqXmlSettings st(nullptr, kHost, QStringLiteral("vaqTarn"));
        if (hookThrows)
            st.memConfig()->events().afterScroll = [](Table &) { throw std::runtime_error("Haken kaputt"); };
        st.setCommandFunctions(
            [hookThrows](const CmdParams &, Table *, std::function<void(const CmdResult &, Table *)> done) {
                QTimer::singleShot(0, [done, hookThrows]() {
                    CmdResult result;
                    result.SetData(QStringLiteral("<vaqDaten/>"));
                    Table answer;
                    if (hookThrows)
                        TvaqAppServerHelper::XMLToDataSet(configAnswer(kTwoRows, 2), &answer, true);
                    done(result, &answer);
                });
            },
            [](const CmdParams &, Table *) { return CmdResult(); });
        const std::optional<Outcome> outcome = loadAsync(st);
        QVERIFY(outcome.has_value());
        QVERIFY(!outcome->success);
        QVERIFY(!outcome->errorText.isEmpty());
        if (!error.isEmpty())
            QCOMPARE(outcome->errorText, error);
        if (!hookThrows)
            QCOMPARE(readSomeKey(st), -1);
    }

    // The answer may arrive after the store is gone; nothing is touched then.
    void storeGoneBeforeAnswer()
    {
        auto *st = new TvaqXmlSettings(nullptr, kHost, QStringLiteral("vaqTarn"));
        FakeServer server;
        server.attach(*st);
        server.answers << ok(kTwoRows, 2);
        bool called = false;
        st->InitAsync([&called](bool, const QString &) { called = true; });
        delete st;
        QTest::qWait(20);
        QVERIFY(!called);
    }
};

VAQ_TEST_MAIN(TestXmlSettings)
#include "tst_xmlsettings.moc"
