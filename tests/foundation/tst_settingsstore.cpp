#include "VaqTestMain.h"

#include "log/LogClient.h"
#include "log/LogProtocol.h"
#include "settings/TvaqCustomSettings.h"
#include "table/Table.h"
#include "types/EvaqFehler.h"
#include "util/TDateTime.h"

#include <memory>

namespace {

// A store whose table the test fills itself.
class FixtureSettings : public TvaqCustomSettings
{
public:
    FixtureSettings()
        : TvaqCustomSettings(nullptr, QStringLiteral("vaqTarn"))
    {
    }
    using TvaqCustomSettings::ReadValueFromDB;

protected:
    void DoInitAsync(TFinishedHandler) override {}
    void DoInit() override {}
};

const QVariant kNull;

struct Values
{
    QVariant string, integer, date, floatValue, boolean, memo;
};

void addRow(Table &t, const QString &sType, const QString &section, const QString &key,
            const QString &mandant, const QString &cfgSuffix, const QVariant &cfdSuffix, const Values &v)
{
    t.append();
    t.field(QStringLiteral("SType"))->setValue(sType);
    t.field(QStringLiteral("cfg_kz"))->setValue(QStringLiteral("S"));
    t.field(QStringLiteral("cfg_section"))->setValue(section);
    t.field(QStringLiteral("cfg_key"))->setValue(key);
    t.field(QStringLiteral("cfd_mandant"))->setValue(mandant);
    t.field(QStringLiteral("cfg_suffix"))->setValue(cfgSuffix);
    t.field(QStringLiteral("cfd_suffix"))->setValue(cfdSuffix);
    t.field(QStringLiteral("ValueString"))->setValue(v.string);
    t.field(QStringLiteral("ValueInt"))->setValue(v.integer);
    t.field(QStringLiteral("ValueDate"))->setValue(v.date);
    t.field(QStringLiteral("ValueFloat"))->setValue(v.floatValue);
    t.field(QStringLiteral("ValueBool"))->setValue(v.boolean);
    t.field(QStringLiteral("ValueMemo"))->setValue(v.memo);
    t.post();
}

Values intValue(int v)
{
    Values r;
    r.integer = v;
    return r;
}

Values memoValue(const QString &v)
{
    Values r;
    r.memo = v;
    return r;
}

QDateTime sampleDate()
{
    return QDateTime(QDate(2024, 3, 1), QTime(12, 0));
}

// The configuration table as the server sends it, with the cases of the reads below.
void fillFixture(Table &t)
{
    t.addFieldDef(QStringLiteral("SType"), FieldType::String, 1);
    t.addFieldDef(QStringLiteral("cfg_kz"), FieldType::String, 1);
    t.addFieldDef(QStringLiteral("cfg_section"), FieldType::String, 50);
    t.addFieldDef(QStringLiteral("cfg_key"), FieldType::String, 50);
    t.addFieldDef(QStringLiteral("cfd_mandant"), FieldType::String, 10);
    t.addFieldDef(QStringLiteral("cfg_suffix"), FieldType::String, 1);
    t.addFieldDef(QStringLiteral("cfd_suffix"), FieldType::String, 20);
    t.addFieldDef(QStringLiteral("ValueString"), FieldType::String, 255);
    t.addFieldDef(QStringLiteral("ValueInt"), FieldType::Integer);
    t.addFieldDef(QStringLiteral("ValueDate"), FieldType::DateTime);
    t.addFieldDef(QStringLiteral("ValueFloat"), FieldType::Float);
    t.addFieldDef(QStringLiteral("ValueBool"), FieldType::Boolean);
    t.addFieldDef(QStringLiteral("ValueMemo"), FieldType::Memo);
    t.open();

    const QString s = QStringLiteral("S");
    const QString d = QStringLiteral("D");
    const QString none;
    const QString j = QStringLiteral("J");
    const QString allg = QStringLiteral("Allgemein");
    const QString komm = QStringLiteral("Kommissionieren");

    // set value wins over the default, the default alone is taken
    addRow(t, d, allg, QStringLiteral("Menge"), none, none, kNull, intValue(5));
    addRow(t, s, allg, QStringLiteral("Menge"), none, none, kNull, intValue(7));
    addRow(t, d, allg, QStringLiteral("NurDefault"), none, none, kNull, intValue(5));
    // a value set for a client company is no general value
    addRow(t, s, allg, QStringLiteral("ProMandant"), QStringLiteral("FIRMA2"), none, kNull, intValue(9));
    addRow(t, d, allg, QStringLiteral("ProMandant"), none, none, kNull, intValue(3));
    // a found row with empty columns gives the empty value, not the default
    Values defaults;
    defaults.integer = 4;
    defaults.boolean = true;
    defaults.string = QStringLiteral("Vorgabe");
    addRow(t, d, QStringLiteral("Lager"), QStringLiteral("Leer"), none, none, kNull, defaults);
    addRow(t, s, QStringLiteral("Lager"), QStringLiteral("Leer"), none, none, kNull, Values());
    // one value in each column
    Values all;
    all.string = QStringLiteral("Text");
    all.integer = 42;
    all.date = sampleDate();
    all.floatValue = 2.5;
    all.boolean = true;
    all.memo = QStringLiteral("Zeile 1\r\nZeile 2");
    addRow(t, s, allg, QStringLiteral("Alle"), none, none, kNull, all);
    addRow(t, s, komm, QStringLiteral("AlleSuffix"), none, j, QStringLiteral("12"), all);
    addRow(t, d, komm, QStringLiteral("AlleSuffix"), none, j, kNull, Values());

    // suffix steps: the suffix's value, then the value without suffix (NULL), then empty text
    const QString bed = QStringLiteral("EinfuegeModusBedingung");
    addRow(t, d, komm, bed, none, j, kNull, memoValue(QStringLiteral("Standard")));
    addRow(t, s, komm, bed, none, j, QStringLiteral("12"), memoValue(QStringLiteral("Bereich 12")));
    addRow(t, s, komm, bed, none, j, kNull, memoValue(QStringLiteral("alle Bereiche")));
    addRow(t, d, komm, QStringLiteral("NurDefaultSuffix"), none, j, kNull, memoValue(QStringLiteral("Standard")));
    // the empty-text row comes first in the table, yet NULL is the earlier step
    addRow(t, s, komm, QStringLiteral("NullVorLeer"), none, j, QStringLiteral(""), memoValue(QStringLiteral("leer")));
    addRow(t, s, komm, QStringLiteral("NullVorLeer"), none, j, kNull, memoValue(QStringLiteral("null")));
    addRow(t, d, komm, QStringLiteral("NullVorLeer"), none, j, kNull, memoValue(QStringLiteral("Standard")));
    addRow(t, s, komm, QStringLiteral("NurLeer"), none, j, QStringLiteral(""), memoValue(QStringLiteral("leer")));
    addRow(t, d, komm, QStringLiteral("NurLeer"), none, j, kNull, memoValue(QStringLiteral("Standard")));
    // a value set for a suffix counts only for a setting defined per suffix
    addRow(t, s, komm, QStringLiteral("OhneJ"), none, none, QStringLiteral("12"), memoValue(QStringLiteral("gesetzt")));
    addRow(t, d, komm, QStringLiteral("OhneJ"), none, j, kNull, memoValue(QStringLiteral("Standard")));
    // a definition without "J" does not serve a suffix read
    addRow(t, d, komm, QStringLiteral("NichtProSuffix"), none, none, kNull, memoValue(QStringLiteral("Standard")));

    // secrets among the settings
    Values secret;
    secret.string = QStringLiteral("geheim-4711");
    addRow(t, s, allg, QStringLiteral("ApiToken"), none, none, kNull, secret);
    addRow(t, s, allg, QStringLiteral("SmtpPasswort"), none, none, kNull, secret);
}

QVariant doRead(TvaqCustomSettings &st, const QString &read, const QString &section, const QString &suffix,
                const QString &key)
{
    if (read == QLatin1String("String"))
        return st.ReadString(section, key);
    if (read == QLatin1String("Integer"))
        return st.ReadInteger(section, key);
    if (read == QLatin1String("Date"))
        return st.ReadDate(section, key);
    if (read == QLatin1String("Float"))
        return st.ReadFloat(section, key);
    if (read == QLatin1String("Boolean"))
        return st.ReadBoolean(section, key);
    if (read == QLatin1String("Memo"))
        return st.ReadMemo(section, key);
    if (read == QLatin1String("StringSuffix"))
        return st.ReadStringSuffix(section, suffix, key);
    if (read == QLatin1String("IntegerSuffix"))
        return st.ReadIntegerSuffix(section, suffix, key);
    if (read == QLatin1String("DateSuffix"))
        return st.ReadDateSuffix(section, suffix, key);
    if (read == QLatin1String("FloatSuffix"))
        return st.ReadFloatSuffix(section, suffix, key);
    if (read == QLatin1String("BooleanSuffix"))
        return st.ReadBooleanSuffix(section, suffix, key);
    if (read == QLatin1String("MemoSuffix"))
        return st.ReadMemoSuffix(section, suffix, key);
    qFatal("unknown read %s", qPrintable(read));
}

// Keeps the data-set packets sent to the log.
class DataSetCollector : public LogProtocol
{
public:
    QString name() const override { return QStringLiteral("collect"); }
    void writePacket(const LogPacket &p) override
    {
        if (p.kind == LogPacket::Kind::DataSet)
            packets.append(p);
    }
    QList<LogPacket> packets;
};

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { LogClient::instance().clearProtocols(); }

    void reads_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");

        const QString allg = QStringLiteral("Allgemein");
        const QString komm = QStringLiteral("Kommissionieren");
        const QString bed = QStringLiteral("EinfuegeModusBedingung");
        const QString no;
        const TDateTime date = DateTimeValue::fromQDateTime(sampleDate());

        QTest::newRow("set value over default") << "Integer" << allg << no << "Menge" << QVariant(7);
        QTest::newRow("default alone") << "Integer" << allg << no << "NurDefault" << QVariant(5);
        QTest::newRow("client company row ignored") << "Integer" << allg << no << "ProMandant" << QVariant(3);
        QTest::newRow("section and key ignore case") << "Integer" << "allgemein" << no << "MENGE" << QVariant(7);
        QTest::newRow("empty int is 0") << "Integer" << "Lager" << no << "Leer" << QVariant(0);
        QTest::newRow("empty bool is false") << "Boolean" << "Lager" << no << "Leer" << QVariant(false);
        QTest::newRow("empty text is empty") << "String" << "Lager" << no << "Leer" << QVariant(QString());
        QTest::newRow("empty date is 0") << "Date" << "Lager" << no << "Leer" << QVariant(0.0);

        QTest::newRow("string column") << "String" << allg << no << "Alle" << QVariant(QStringLiteral("Text"));
        QTest::newRow("int column") << "Integer" << allg << no << "Alle" << QVariant(42);
        QTest::newRow("date column") << "Date" << allg << no << "Alle" << QVariant(date);
        QTest::newRow("float column") << "Float" << allg << no << "Alle" << QVariant(2.5);
        QTest::newRow("bool column") << "Boolean" << allg << no << "Alle" << QVariant(true);
        QTest::newRow("memo column") << "Memo" << allg << no << "Alle" << QVariant(QStringLiteral("Zeile 1\r\nZeile 2"));
        QTest::newRow("string suffix") << "StringSuffix" << komm << "12" << "AlleSuffix" << QVariant(QStringLiteral("Text"));
        QTest::newRow("int suffix") << "IntegerSuffix" << komm << "12" << "AlleSuffix" << QVariant(42);
        QTest::newRow("date suffix") << "DateSuffix" << komm << "12" << "AlleSuffix" << QVariant(date);
        QTest::newRow("float suffix") << "FloatSuffix" << komm << "12" << "AlleSuffix" << QVariant(2.5);
        QTest::newRow("bool suffix") << "BooleanSuffix" << komm << "12" << "AlleSuffix" << QVariant(true);
        QTest::newRow("other suffix takes default") << "IntegerSuffix" << komm << "99" << "AlleSuffix" << QVariant(0);

        QTest::newRow("value of the suffix") << "MemoSuffix" << komm << "12" << bed << QVariant(QStringLiteral("Bereich 12"));
        QTest::newRow("value without suffix") << "MemoSuffix" << komm << "13" << bed << QVariant(QStringLiteral("alle Bereiche"));
        QTest::newRow("suffix read ignores case") << "MemoSuffix" << "kommissionieren" << "12" << bed.toUpper()
                                                  << QVariant(QStringLiteral("Bereich 12"));
        QTest::newRow("default per suffix") << "MemoSuffix" << komm << "12" << "NurDefaultSuffix" << QVariant(QStringLiteral("Standard"));
        QTest::newRow("null before empty") << "MemoSuffix" << komm << "12" << "NullVorLeer" << QVariant(QStringLiteral("null"));
        QTest::newRow("empty suffix last") << "MemoSuffix" << komm << "12" << "NurLeer" << QVariant(QStringLiteral("leer"));
        QTest::newRow("set row needs J") << "MemoSuffix" << komm << "12" << "OhneJ" << QVariant(QStringLiteral("Standard"));
    }

    void reads()
    {
        QFETCH(QString, read);
        QFETCH(QString, section);
        QFETCH(QString, suffix);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);

        FixtureSettings st;
        fillFixture(*st.memConfig());
        QCOMPARE(doRead(st, read, section, suffix, key), expected);
    }

    void missingSetting_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("message");

        const QString no;
        QTest::newRow("unknown key") << "Boolean" << "Lager" << no << "Unbekannt" << true
                                     << "Application \"vaqTarn\" Section \"Lager\" oder Key \"Unbekannt\" mit "
                                        "Suffix=\"False\" nicht gefunden bzw. Defaultwert Fehlerhaft!";
        QTest::newRow("unknown key with suffix")
            << "MemoSuffix" << "Lager" << "12" << "Unbekannt" << true
            << "Application \"vaqTarn\" Section \"Lager\" oder Key \"Unbekannt\" mit Suffix=\"True\" nicht "
               "gefunden bzw. Defaultwert Fehlerhaft!";
        QTest::newRow("definition not per suffix")
            << "MemoSuffix" << "Kommissionieren" << "12" << "NichtProSuffix" << true
            << "Application \"vaqTarn\" Section \"Kommissionieren\" oder Key \"NichtProSuffix\" mit "
               "Suffix=\"True\" nicht gefunden bzw. Defaultwert Fehlerhaft!";
        QTest::newRow("before a load") << "Integer" << "Allgemein" << no << "Menge" << false
                                       << "Application \"vaqTarn\" Section \"Allgemein\" oder Key \"Menge\" mit "
                                          "Suffix=\"False\" nicht gefunden bzw. Defaultwert Fehlerhaft!";
    }

    void missingSetting()
    {
        QFETCH(QString, read);
        QFETCH(QString, section);
        QFETCH(QString, suffix);
        QFETCH(QString, key);
        QFETCH(bool, loaded);
        QFETCH(QString, message);

        FixtureSettings st;
        if (loaded)
            fillFixture(*st.memConfig());
        try {
            doRead(st, read, section, suffix, key);
            QFAIL("no exception");
        } catch (const EvaqConfigFehler &e) {
            QCOMPARE(e.message(), message);
        }
        if (loaded)
            QVERIFY(!st.memConfig()->controlsDisabled());
    }

    void unknownValueType()
    {
        FixtureSettings st;
        fillFixture(*st.memConfig());
        TvaqCustomSettings::TvaqReadValueFromDBParam param;
        param.Init();
        param.Kz = TvaqSettingsKz::skSetting;
        param.Section = QStringLiteral("Allgemein");
        param.Key = QStringLiteral("Menge");
        try {
            st.ReadValueFromDB(param, 6);
            QFAIL("no exception");
        } catch (const EvaqConfigFehler &e) {
            QCOMPARE(e.message(), QStringLiteral("Datentyp nicht definiert"));
        }
    }

    // A suffix read writes the table to the log; values of secret keys stay out of it.
    void dumpLeavesOutSecrets()
    {
        auto collector = std::make_unique<DataSetCollector>();
        DataSetCollector *log = collector.get();
        LogClient::instance().addProtocol(std::move(collector));

        FixtureSettings st;
        fillFixture(*st.memConfig());
        st.ReadMemoSuffix(QStringLiteral("Kommissionieren"), QStringLiteral("12"),
                          QStringLiteral("EinfuegeModusBedingung"));

        QCOMPARE(log->packets.size(), 1);
        const LogPacket &p = log->packets.first();
        QCOMPARE(p.session, QStringLiteral("Main"));
        QCOMPARE(p.title, QStringLiteral("Angabe"));
        QVERIFY(p.text.contains(QStringLiteral("Bereich 12")));
        QVERIFY(p.text.contains(QStringLiteral("ApiToken")));
        QVERIFY(p.text.contains(QStringLiteral("SmtpPasswort")));
        QVERIFY(!p.text.contains(QStringLiteral("geheim-4711")));
    }
};

VAQ_TEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
