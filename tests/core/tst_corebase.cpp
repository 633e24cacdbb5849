#include "VaqTestMain.h"

#include "core/base/TTarnRegSettings.h"
#include "core/base/TarnConstTypes.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "os/TvaqRegistry.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {

struct LogEntry
{
    TvaqProtocolType type;
    QString shortText;
    QString longText;
};

} // namespace

// Status channel, busy notifier, user information, per-view registry values and view names.
class TestCoreBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void logMethods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expectedShort");
        QTest::addColumn<QString>("longText");
        const int info = int(TvaqProtocolType::ptInfo);
        const int warnung = int(TvaqProtocolType::ptWarnung);
        const int fehler = int(TvaqProtocolType::ptFehler);
        QTest::newRow("info") << "LogInfo" << "Lade Belege" << QVariantList() << info << "Lade Belege" << "Details";
        QTest::newRow("empty info clears the status line") << "LogInfo" << "" << QVariantList() << info << "" << "";
        QTest::newRow("warning") << "LogWarnung" << "Achtung" << QVariantList() << warnung << "Achtung" << "";
        QTest::newRow("error") << "LogFehler" << "Fehler" << QVariantList() << fehler << "Fehler" << "lang";
        QTest::newRow("error format") << "LogFehlerFormat" << "Fehler %s" << QVariantList{"x"} << fehler
                                      << "Fehler x" << "";
        QTest::newRow("info format, long text as is")
            << "LogInfoFormat" << "Drucke %s%s mit Druckart %s" << QVariantList{"AB", "4711", "LS"} << info
            << "Drucke AB4711 mit Druckart LS" << "100 %s";
        QTest::newRow("warning format with a number") << "LogWarnungFormat" << "%d offen" << QVariantList{3}
                                                       << warnung << "3 offen" << "";
        QTest::newRow("too few arguments") << "LogFehlerFormat" << "Empty %s und %s" << QVariantList{"FileLink"}
                                           << fehler << "Empty FileLink und %s" << "";
    }
    // Each method raises OnLog once with its severity; only the short text is formatted.
    void logMethods()
    {
        QFETCH(QString, method);
        QFETCH(QString, shortText);
        QFETCH(QVariantList, args);
        QFETCH(int, type);
        QFETCH(QString, expectedShort);
        QFETCH(QString, longText);

        auto core = std::make_shared<TvaqTarnLogCore>();
        IvaqProtocolPtr protocol = core;
        QList<LogEntry> seen;
        core->SetOnLog([&](TvaqProtocolType t, const QString &s, const QString &l) { seen.append({t, s, l}); });
        if (method == u"LogInfo")
            protocol->LogInfo(shortText, longText);
        else if (method == u"LogWarnung")
            protocol->LogWarnung(shortText, longText);
        else if (method == u"LogFehler")
            protocol->LogFehler(shortText, longText);
        else if (method == u"LogInfoFormat")
            protocol->LogInfoFormat(shortText, args, longText);
        else if (method == u"LogWarnungFormat")
            protocol->LogWarnungFormat(shortText, args, longText);
        else
            protocol->LogFehlerFormat(shortText, args, longText);

        QCOMPARE(seen.size(), 1);
        QCOMPARE(int(seen[0].type), type);
        QCOMPARE(seen[0].shortText, expectedShort);
        QCOMPARE(seen[0].longText, longText);
    }

    // Without a subscriber a message goes nowhere; the inert operations raise nothing.
    void logWithoutSubscriber()
    {
        TvaqTarnLogCore core;
        core.LogFehler(QStringLiteral("verloren"), QString());
        int calls = 0;
        core.SetOnLog([&](TvaqProtocolType, const QString &, const QString &) { ++calls; });
        core.LogStart(QStringLiteral("a"), QString());
        core.LogEnde(QStringLiteral("a"), QString());
        core.LogZwischenZeit(QStringLiteral("a"), QString());
        core.LogProgress1(1, 2);
        core.DBLog(true, TvaqLogKeyArt::lkaGefall);
        core.ShowLogFile();
        QCOMPARE(calls, 0);
        QVERIFY(!core.WasLogTypeLogged(TvaqProtocolType::ptFehler));
        core.SetLogFileName(QStringLiteral("x.log"));
        QCOMPARE(core.GetLogFileName(), QStringLiteral("x.log"));
    }

    void busyNotifier()
    {
        TvaqTarnAsyncCore core;
        core.NotifyAsyncWorkStart(); // unassigned: nothing
        QList<TvaqTarnAsyncWorkType> seen;
        core.SetOnAsyncWork([&](TvaqTarnAsyncWorkType t) { seen << t; });
        core.NotifyAsyncWorkStart();
        core.NotifyAsyncWorkEnd();
        QCOMPARE(seen, (QList<TvaqTarnAsyncWorkType>{TvaqTarnAsyncWorkType::awtStart, TvaqTarnAsyncWorkType::awtEnd}));
    }

    // A new object holds the reset record with the lowest level; SetUserInfo always raises the
    // event, SetMandantenErlaubt never; the reset leaves the level alone.
    void userInfo()
    {
        TvaqTarnUserInfo info;
        QCOMPARE(info.UserInfoRec().Mandant, QString());
        QCOMPARE(info.UserInfoRec().UserId, -1);
        QCOMPARE(info.UserInfoRec().UserName, QString());
        QCOMPARE(info.UserInfoRec().UserLevel, TUserLevel::ulBeginner);
        QVERIFY(info.MandantenErlaubt().isEmpty());

        int changed = 0;
        info.SetOnUserInfoChanged([&] { ++changed; });
        TvaqTarnUserInfoRec rec{QStringLiteral("01"), 7, QStringLiteral("MEIER"), TUserLevel::ulAdmin};
        info.SetUserInfo(rec);
        info.SetUserInfo(rec);
        QCOMPARE(changed, 2);
        QCOMPARE(info.UserInfoRec().UserName, QStringLiteral("MEIER"));
        info.SetMandantenErlaubt(QStringLiteral("01,02"));
        QCOMPARE(changed, 2);

        rec.Init();
        QCOMPARE(rec.UserId, -1);
        QCOMPARE(rec.Mandant, QString());
        QCOMPARE(rec.UserLevel, TUserLevel::ulAdmin);
    }

    void mandantenErlaubt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("two") << "A,B" << QStringList{"A", "B"};
        QTest::newRow("blank ends an entry") << "A B" << QStringList{"A", "B"};
        QTest::newRow("quotes group") << "\"A B\",C" << QStringList{"A B", "C"};
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\", ok\",D" << QStringList{"say \"hi\", ok", "D"};
        QTest::newRow("empty middle") << "A,,B" << QStringList{"A", "", "B"};
        QTest::newRow("trailing comma") << "A,B," << QStringList{"A", "B", ""};
        QTest::newRow("blanks around") << " A , B " << QStringList{"A", "B"};
        QTest::newRow("tab and newline") << "01\t02\n03" << QStringList{"01", "02", "03"};
    }
    void mandantenErlaubt()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        TvaqTarnUserInfo info;
        info.SetMandantenErlaubt(QStringLiteral("X,Y,Z"));
        info.SetMandantenErlaubt(text);
        QCOMPARE(info.MandantenErlaubt(), entries);
    }

    // A read on an empty store gives the default and creates no key; a saved value is read
    // back from the key named by the view's identifier.
    void viewIntegers()
    {
        QTemporaryDir dir;
        auto store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
        TTarnRegSettings settings(TvaqRegistry::CreateWithPathAppName(
            QStringLiteral("C:\\Programme\\vaq\\"), QStringLiteral("vaqTarn"), std::move(store), false));
        const TTarnViewName view = TTarnViewName::fnBelegeUebersichtWareneingang;
        const QString width = QStringLiteral("BereichWidth");

        QCOMPARE(settings.ReadViewInteger(view, width, 300), 300);
        QVERIFY(!settings.Registry()->vaqOpenKey(QStringLiteral("fnBelegeUebersichtWareneingang"), false));

        settings.SaveViewInteger(view, width, 420);
        QCOMPARE(settings.ReadViewInteger(view, width, 300), 420);
        QCOMPARE(settings.Registry()->vaqReadInteger(QStringLiteral("fnBelegeUebersichtWareneingang"), width, -1), 420);
        QCOMPARE(settings.ReadViewInteger(TTarnViewName::fnBelegeUebersichtKommissionieren, width, 300), 300);
    }

    void viewNames_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first") << int(TTarnViewName::fnUnknown) << "fnUnknown" << "unbekannt";
        QTest::newRow("menu") << int(TTarnViewName::fnHauptmenue) << "fnHauptmenue" << "Hauptmenü";
        QTest::newRow("no hyphen") << int(TTarnViewName::fnLagerUmbuchenDetail) << "fnLagerUmbuchenDetail"
                                   << "UmbuchenDetail";
        QTest::newRow("hyphen") << int(TTarnViewName::fnBelegePositionenWareneingangDetail)
                                << "fnBelegePositionenWareneingangDetail" << "Wareneingang-Detail";
        QTest::newRow("stock") << int(TTarnViewName::fnLagerUebersicht) << "fnLagerUebersicht" << "Lagerübersicht";
        QTest::newRow("last") << int(TTarnViewName::fnDvwCamera) << "fnDvwCamera" << "Kamera";
        QTest::newRow("outside") << 21 << "" << "";
    }
    void viewNames()
    {
        QFETCH(int, view);
        QFETCH(QString, ident);
        QFETCH(QString, caption);
        QCOMPARE(TarnViewNameIdent(TTarnViewName(view)), ident);
        QCOMPARE(TarnViewNameCaption(TTarnViewName(view)), caption);
    }
};

VAQ_TEST_MAIN(TestCoreBase)
#include "tst_corebase.moc"
