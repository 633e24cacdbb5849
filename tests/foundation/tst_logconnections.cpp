/*
 * Feeds connection texts to the shared LogClient and checks which protocols they set up, how the
 * client writes them back, and which error text a bad one gives. The good and malformed cases are
 * data tables run row by row against the same client, so cleanup empties it after each row.
 * Besides comparing the text built back, the tests read the memory protocol's byte limit, which
 * shows that the options reached the protocol itself. The random test bypasses the client and
 * drives the parser, the factory and loadOptions directly.
 */
#include "VaqTestMain.h"

#include "log/LogClient.h"
#include "log/LogConnections.h"
#include "log/LogPipeProtocol.h"
#include "log/LogProtocolFactory.h"
#include "log/TvaqSiProtocol.h"

#include <QRandomGenerator>

namespace {

// Byte limit of the memory protocol in use, or -1 when the client has none; the goodTexts rows use
// the same -1 as their expected value.
qint64 memoryLimit()
{
    auto *p = dynamic_cast<TvaqSiProtocol *>(LogClient::instance().protocol(QStringLiteral("vaqSiProtocol")));
    return p ? p->maxSize() : -1;
}

} // namespace

class TestLogConnections : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The client is one object for the whole process, so protocols left by one row would still be
    // there in the next.
    void cleanup() { LogClient::instance().clearProtocols(); }

    void factoryKnowsBothProtocols()
    {
        QVERIFY(LogProtocolFactory::isRegistered(QStringLiteral("vaqSiProtocol")));
        QVERIFY(LogProtocolFactory::isRegistered(QStringLiteral("pipe")));
        QVERIFY(!LogProtocolFactory::create(QStringLiteral("file")));
        auto p = LogProtocolFactory::create(QStringLiteral("vaqSiProtocol"));
        QVERIFY(p);
        QCOMPARE(p->name(), QStringLiteral("vaqSiProtocol"));
        // Options are written back in KB while maxSize() counts bytes: 2048 * 1024 = 2097152.
        QCOMPARE(p->buildOptions(), QStringLiteral("maxsize=2048"));
        QCOMPARE(static_cast<TvaqSiProtocol *>(p.get())->maxSize(), qint64(2097152));
    }

    void goodTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("builtBack");
        QTest::addColumn<qint64>("limit"); // -1: no memory protocol

        // The built text always spells out maxsize, even when it was not given, while an unset
        // pipe name is left out.
        QTest::newRow("start-up text")
            << "pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol()"
            << "pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol(maxsize=2048)" << qint64(2097152);
        QTest::newRow("no unit is KB") << "vaqSiProtocol(maxsize=4096)" << "vaqSiProtocol(maxsize=4096)"
                                       << qint64(4194304);
        QTest::newRow("KB") << "vaqSiProtocol(maxsize=4096KB)" << "vaqSiProtocol(maxsize=4096)" << qint64(4194304);
        // 3 MB is 3 * 1024 = 3072 KB, or 3145728 bytes. Blanks are accepted around the name, the
        // sign and the value, and between number and unit.
        QTest::newRow("MB with blanks") << "vaqSiProtocol( maxsize = 3 MB )" << "vaqSiProtocol(maxsize=3072)"
                                        << qint64(3145728);
        QTest::newRow("gb lower case") << "vaqSiProtocol(maxsize=1gb)" << "vaqSiProtocol(maxsize=1048576)"
                                       << qint64(1073741824);
        QTest::newRow("quoted") << " vaqSiProtocol ( maxsize=\"8\" ) " << "vaqSiProtocol(maxsize=8)" << qint64(8192);
        // Zero does not mean an empty or unlimited memory: it selects the default of 2048 KB.
        QTest::newRow("zero is default") << "vaqSiProtocol(maxsize=0)" << "vaqSiProtocol(maxsize=2048)"
                                         << qint64(2097152);
        // An empty text is valid and leaves the client without protocols.
        QTest::newRow("empty text") << "" << "" << qint64(-1);
        // Inside quotes a comma, a parenthesis and a doubled quote do not end the value, and all
        // of them must survive being built back.
        QTest::newRow("quoted pipe name") << "pipe(pipename=\"a,b(c)\"\"d\")"
                                          << "pipe(pipename=\"a,b(c)\"\"d\")" << qint64(-1);
        // Options come back in a fixed order with values normalised: reconnect moves to the front
        // and yes becomes true.
        QTest::newRow("interval in ms") << "pipe(reconnect.interval=250ms, reconnect=yes)"
                                        << "pipe(reconnect=true, reconnect.interval=250ms)" << qint64(-1);
    }

    void goodTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, builtBack);
        QFETCH(qint64, limit);
        LogClient &client = LogClient::instance();
        QString error;
        QVERIFY2(client.setConnections(text, &error), qPrintable(error));
        QCOMPARE(client.connections(), builtBack);
        QCOMPARE(memoryLimit(), limit);
        // The text built back sets up the same.
        QVERIFY2(client.setConnections(builtBack, &error), qPrintable(error));
        QCOMPARE(client.connections(), builtBack);
    }

    void malformedTexts_data()
    {
        QTest::addColumn<QString>("text");
        // Just a fragment is compared, so the rest of the German message can be reworded without
        // breaking a row.
        QTest::addColumn<QString>("hint"); // part of the error text

        QTest::newRow("no parentheses") << "vaqSiProtocol" << "\"(\"";
        QTest::newRow("unclosed") << "vaqSiProtocol(maxsize=4096" << "\")\" fehlt";
        // Right after "(" the parser still looks for an option name, so that is what it reports,
        // not the missing ")" of the row above.
        QTest::newRow("unclosed empty") << "vaqSiProtocol(" << "Optionsname";
        QTest::newRow("trailing comma") << "vaqSiProtocol()," << "Protokoll nach";
        QTest::newRow("trailing text") << "vaqSiProtocol())" << "\",\"";
        QTest::newRow("missing name") << "(maxsize=1)" << "Protokollname";
        QTest::newRow("missing value sign") << "vaqSiProtocol(maxsize)" << "\"=\"";
        // The open quote takes the ")" into the value, so the quote is reported and not the
        // parenthesis.
        QTest::newRow("unclosed quote") << "vaqSiProtocol(maxsize=\"4096)" << "Anführungszeichen";
        QTest::newRow("nested parenthesis") << "vaqSiProtocol(maxsize=(1))" << "Unerlaubtes";
        QTest::newRow("duplicate option") << "vaqSiProtocol(maxsize=1, maxsize=2)" << "doppelt";
        QTest::newRow("unknown protocol") << "file(filename=x.log)" << "Unbekanntes Protokoll \"file\"";
        QTest::newRow("unknown option") << "vaqSiProtocol(foo=1)" << "Unbekannte Option \"foo\"";
        // Option names are case-sensitive, unlike units, where "gb" is accepted.
        QTest::newRow("option case") << "vaqSiProtocol(MaxSize=1)" << "Unbekannte Option";
        QTest::newRow("size not a number") << "vaqSiProtocol(maxsize=abc)" << "maxsize";
        QTest::newRow("size empty") << "vaqSiProtocol(maxsize=)" << "maxsize";
        QTest::newRow("negative size") << "vaqSiProtocol(maxsize=-1)" << "maxsize";
        QTest::newRow("bad unit") << "vaqSiProtocol(maxsize=12XB)" << "12XB";
        // The number itself fits into 64 bits; only multiplying it by the unit overflows, so the
        // range check has to cover the product.
        QTest::newRow("size overflow") << "vaqSiProtocol(maxsize=999999999999999999GB)" << "maxsize";
        QTest::newRow("bad bool") << "pipe(reconnect=maybe)" << "reconnect";
        QTest::newRow("bad interval") << "pipe(reconnect.interval=1x)" << "reconnect.interval";
        QTest::newRow("empty pipe name") << "pipe(pipename=)" << "pipename";
        // The first protocol is valid by itself. Had it been put in use before the second was
        // checked, the limit would read 2048 and not the 64 set beforehand.
        QTest::newRow("second one bad") << "vaqSiProtocol(), pipe(foo=1)" << "foo";
    }

    // A bad text is reported and leaves the protocols in use as they were.
    void malformedTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, hint);
        LogClient &client = LogClient::instance();
        // 64 KB differs from the default of 2048, so a text that was partly applied or fell back
        // to defaults would show.
        QVERIFY(client.setConnections(QStringLiteral("vaqSiProtocol(maxsize=64)")));
        QString error;
        QVERIFY(!client.setConnections(text, &error));
        QVERIFY2(error.contains(hint), qPrintable(error));
        QCOMPARE(client.connections(), QStringLiteral("vaqSiProtocol(maxsize=64)"));
        QCOMPARE(memoryLimit(), qint64(65536));
    }

    // Random token soup never crashes the parser or the option readers.
    void randomTextsNeverCrash()
    {
        const QStringList tokens{"vaqSiProtocol", "pipe", "(", ")", ",", "=", "\"", "maxsize", "reconnect",
                                 "reconnect.interval", " ", "4096", "KB", "1s", "x", "-1", "99999999999999999999",
                                 "\"\"", "ä", "\t"};
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator rng(4711);
        int parsed = 0;
        for (int round = 0; round < 5000; ++round) {
            QString text;
            // The upper bound is exclusive: a text has 1 to 13 tokens.
            const int n = rng.bounded(1, 14);
            for (int i = 0; i < n; ++i)
                text += tokens.at(rng.bounded(int(tokens.size())));
            QList<LogConnectionSpec> specs;
            QString error;
            if (!LogConnections::parse(text, &specs, &error)) {
                QVERIFY2(!error.isEmpty(), qPrintable(text));
                continue;
            }
            ++parsed;
            for (const LogConnectionSpec &spec : specs) {
                // The factory returns null for a name it does not know; such a spec is skipped
                // here, as only the option readers are of interest.
                if (auto p = LogProtocolFactory::create(spec.protocol)) {
                    QString optionError;
                    if (!p->loadOptions(spec.options, &optionError))
                        QVERIFY2(!optionError.isEmpty(), qPrintable(text));
                }
            }
        }
        // If no text had parsed, the option readers would not have run at all and the test would
        // pass without testing them.
        QVERIFY(parsed > 0);
    }
};

VAQ_TEST_MAIN(TestLogConnections)
#include "tst_logconnections.moc"
