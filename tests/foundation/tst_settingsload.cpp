/*
 * Loads the configuration from a test application server and checks the request sent, the typed
 * reads, a failed load with its retry, and the synchronous load. initTestCase starts the server
 * and fills m_settings once, and the read rows share it. The request test looks at the server's
 * last GetConfig request, so it has to run before the tests that load again; Qt Test runs the
 * slots in the order they are declared. Those later tests use settings objects of their own and
 * leave the shared one alone.
 */
#include "VaqTestMain.h"

#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "settings/TvaqXmlSettings.h"
#include "types/EvaqFehler.h"

#include <memory>
#include <optional>

namespace {

struct Outcome
{
    bool success = false;
    QString errorText;
};

// Runs the event loop until the handler is called or 15 s have passed. An empty result means the
// handler never came, which differs from a load that reported failure.
std::optional<Outcome> loadAsync(TvaqXmlSettings &st)
{
    // Held by shared pointer and copied into the handler, so a call that comes after the timeout
    // still writes to a living object and not to a stack frame that is gone.
    auto outcome = std::make_shared<std::optional<Outcome>>();
    st.InitAsync([outcome](bool success, const QString &errorText) { *outcome = Outcome{success, errorText}; });
    (void)QTest::qWaitFor([&] { return outcome->has_value(); }, 15000);
    return *outcome;
}

} // namespace

// The configuration loaded from the test application server and read back.
class TestSettingsLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        // Must be set before the first load, as the transport is to check the test server against
        // this certificate.
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
        // A set value without content, against the definition's default true.
        m_fixture.server().query(
            QStringLiteral("UPDATE config SET ValueBool = NULL WHERE SType = 'S' AND cfg_key = 'HMNachmagazinierung'"));
        // Loaded after the UPDATE above, so that the changed row is part of the configuration.
        m_settings = std::make_unique<TvaqXmlSettings>(nullptr, m_fixture.url().toString(), QStringLiteral("vaqTarn"));
        const std::optional<Outcome> outcome = loadAsync(*m_settings);
        // Checked first because reading an empty optional is undefined.
        QVERIFY(outcome.has_value());
        QVERIFY2(outcome->success, qPrintable(outcome->errorText));
    }

    void cleanupTestCase()
    {
        // The shared settings object is gone before Finalize runs.
        m_settings.reset();
        TvaqAppServerFunctions::Finalize();
    }

    void request()
    {
        const std::optional<LoggedRequest> r = m_fixture.server().lastRequest(QStringLiteral("GetConfig"));
        QVERIFY(r.has_value());
        QVERIFY(r->tokenValid);
        QCOMPARE(r->userId, -1);
        QCOMPARE(r->mode, QString());
        // Also guards the calls to first() below, which need a non-empty list.
        QCOMPARE(r->params.list.size(), 1);
        QCOMPARE(r->params.list.first().first, QStringLiteral("Application"));
        QCOMPARE(r->params.list.first().second, QStringLiteral("vaqTarn"));
    }

    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("suffix"); // null: a read without suffix
        QTest::addColumn<QString>("key");
        // The type of this value selects the read method, so a float must be written as 1.0; a
        // plain 1 would go to ReadInteger.
        QTest::addColumn<QVariant>("expected");

        // A default-constructed QString is null, which reads() tells apart from an empty suffix:
        // "" would take the suffix methods.
        const QString no;
        QTest::newRow("set value, other client ignored") << "Allgemein" << no << "AnzahlKommaMenge" << QVariant(3);
        QTest::newRow("set Boolean") << "Lager" << no << "Bestandsgenau" << QVariant(true);
        // A row that exists with NULL as its value reads as false; it does not fall back to the
        // default true.
        QTest::newRow("set value without content") << "Allgemein" << no << "HMNachmagazinierung" << QVariant(false);
        QTest::newRow("default float") << "Kommissionieren" << no << "MengePositionNeu" << QVariant(1.0);
        QTest::newRow("default text") << "allgemein" << no << "artikelcustomfield3" << QVariant(QString());
        QTest::newRow("value of the suffix") << "Kommissionieren" << "1" << "EinfuegeModusBedingung"
                                             << QVariant(QStringLiteral("al_art = 'E'"));
        // Suffix "1" is asked for, and the value kept for the empty suffix is what comes back.
        QTest::newRow("value for empty suffix") << "Wareneingang" << "1" << "DruckenDruckart"
                                                << QVariant(QStringLiteral("WE-ETIKETT"));
    }

    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, suffix);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);

        TvaqXmlSettings &st = *m_settings;
        QVariant actual;
        switch (expected.typeId()) {
        case QMetaType::Int:
            actual = suffix.isNull() ? st.ReadInteger(section, key) : st.ReadIntegerSuffix(section, suffix, key);
            break;
        case QMetaType::Bool:
            actual = suffix.isNull() ? st.ReadBoolean(section, key) : st.ReadBooleanSuffix(section, suffix, key);
            break;
        case QMetaType::Double:
            actual = suffix.isNull() ? st.ReadFloat(section, key) : st.ReadFloatSuffix(section, suffix, key);
            break;
        default:
            // This key is read as a memo and not as a string. Another memo key in the table would
            // need its own case here.
            actual = suffix.isNull()                  ? st.ReadString(section, key)
                     : key == u"EinfuegeModusBedingung" ? st.ReadMemoSuffix(section, suffix, key)
                                                        : st.ReadStringSuffix(section, suffix, key);
        }
        QCOMPARE(actual, expected);
    }

    // A server failure reaches the handler as "code - text"; the retry loads.
    void failureThenRetry()
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("GetConfig");
        // The fault applies to a single GetConfig, so the second load below gets through.
        fault.times = 1;
        m_fixture.server().addFault(fault);

        TvaqXmlSettings st(nullptr, m_fixture.url().toString(), QStringLiteral("vaqTarn"));
        std::optional<Outcome> outcome = loadAsync(st);
        QVERIFY(outcome.has_value());
        QVERIFY(!outcome->success);
        QCOMPARE(outcome->errorText, QStringLiteral("X99 - Testfehler"));
        // After a failed load a read throws; it does not quietly return a default.
        QVERIFY_THROWS_EXCEPTION(EvaqConfigFehler, st.ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("AnzahlKommaMenge")));

        // The same object is loaded again: a failure must not leave it unusable.
        outcome = loadAsync(st);
        QVERIFY(outcome.has_value());
        QVERIFY(outcome->success);
        QCOMPARE(st.ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("AnzahlKommaMenge")), 3);
    }

    void synchronousLoad()
    {
        TvaqXmlSettings st(nullptr, m_fixture.url().toString(), QStringLiteral("vaqTarn"));
        // No handler and no waiting: the values must be readable as soon as Init returns.
        st.Init();
        QCOMPARE(st.ReadInteger(QStringLiteral("Lager"), QStringLiteral("AbgangBuchenMengeneingabe")), 1);
    }

private:
    // Declared before the settings, so it is destroyed after them and the server outlives its
    // client.
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TvaqXmlSettings> m_settings;
};

VAQ_TEST_MAIN(TestSettingsLoad)
#include "tst_settingsload.moc"
