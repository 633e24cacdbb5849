#include "VaqTestMain.h"

#include "types/EvaqFehler.h"
#include "types/TvaqArtikelConstTypesHelper.h"
#include "types/TvaqFunctionResult.h"
#include "types/vaqGefallConstTypes.h"
#include "types/vaqLagerConstTypes.h"
#include "types/vaqSharedTypes.h"

class TestSharedTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void functionResultInitClearsError()
    {
        TvaqFunctionResult r;
        r.Success = true;
        r.Info = QStringLiteral("Fehler beim Drucken");
        r.ResultValue1Double = 1.5;
        r.ResultValue2Double = 2.5;
        r.ResultValue3Double = 3.5;
        r.ResultValue1String = QStringLiteral("x");
        r.ResultValue1Integer = 7;
        r.Init();
        QVERIFY(!r.Success);
        QVERIFY(r.Info.isEmpty());
        QVERIFY(r.ResultValue1String.isEmpty());
        QCOMPARE(r.ResultValue1Double, 0.0);
        QCOMPARE(r.ResultValue2Double, 0.0);
        QCOMPARE(r.ResultValue3Double, 0.0);
        QCOMPARE(r.ResultValue1Integer, 0);
    }

    void exceptionsCarryMessageAndClass()
    {
        try {
            throw EvaqConfigFehler(QStringLiteral("Sektion \"Allgemein\" nicht gefunden: ä"));
        } catch (const EvaqFehler &e) {
            QCOMPARE(e.message(), QStringLiteral("Sektion \"Allgemein\" nicht gefunden: ä"));
            QCOMPARE(QString::fromUtf8(e.what()), e.message());
            QCOMPARE(e.className(), QStringLiteral("EvaqConfigFehler"));
        }
        const EvaqAppServerFehler a(QStringLiteral("Fehler bei HostPort: x"));
        const std::exception &base = a;
        QCOMPARE(QString::fromUtf8(base.what()), QStringLiteral("Fehler bei HostPort: x"));
        QCOMPARE(a.className(), QStringLiteral("EvaqAppServerFehler"));
    }

    // Texts that other layers send on the wire or compare with.
    void constantTables()
    {
        QCOMPARE(cDvwFunktionKz.size(), std::size_t(5));
        QVERIFY(cDvwFunktionKz[0].isEmpty());
        QCOMPARE(cDvwFunktionKz[1], u"K");
        QCOMPARE(cDvwFunktionKz[2], u"GWE");
        QCOMPARE(cDvwFunktionKz[3], u"GLI");
        QCOMPARE(cDvwFunktionKz[4], u"DAK");

        QCOMPARE(cListMode.size(), std::size_t(5));
        QVERIFY(cListMode[0].isEmpty());
        QCOMPARE(cListMode[1], u"Get");
        QCOMPARE(cListMode[2], u"Update");
        QCOMPARE(cListMode[3], u"Add");
        QCOMPARE(cListMode[4], u"Delete");

        QCOMPARE(cDataFieldNames.size(), std::size_t(4));
        QCOMPARE(cDataFieldNames[0], u"vaqData");
        QCOMPARE(cDataFieldNames[1], u"vaqBlob");
        QCOMPARE(cDataFieldNames[2], u"vaqTemplate");
        QCOMPARE(cDataFieldNames[3], u"Bugreport");

        QCOMPARE(cUndefinedText.size(), qsizetype(38));
        QCOMPARE(cUndefinedText.toString(), QString(38, QLatin1Char('?')));

        QCOMPARE(cFertigKz.size(), std::size_t(5));
        QCOMPARE(cFertigKz.back(), u"N");
        QCOMPARE(cDaBereichTyp[vaqOrd(TvaqDaBereichTyp::dbtWebApp)], u"Webapp");
        QCOMPARE(cLbBestandsArt[vaqOrd(TvaqLbBestandsArt::baGesperrt)], u"SP");
        QCOMPARE(vaqOrd(TvaqLbPosTyp::ptLaPos), 5);
        QCOMPARE(vaqOrd(TUserLevel::ulProgrammer), 4);
    }

    void stringToArtliefBezugsart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("lower p") << "p" << vaqOrd(TvaqArtLiefBezugsart::albProduktion);
        QTest::newRow("E") << "E" << vaqOrd(TvaqArtLiefBezugsart::albEinkauf);
        QTest::newRow("f") << "f" << vaqOrd(TvaqArtLiefBezugsart::albFremdfertigung);
        QTest::newRow("unknown") << "X" << vaqOrd(TvaqArtLiefBezugsart::albUnknown);
        QTest::newRow("two codes") << "EP" << vaqOrd(TvaqArtLiefBezugsart::albUnknown);
        QTest::newRow("padded") << " E" << vaqOrd(TvaqArtLiefBezugsart::albUnknown);
        QTest::newRow("empty") << "" << vaqOrd(TvaqArtLiefBezugsart::albUnknown);
    }

    void stringToArtliefBezugsart()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(vaqOrd(TvaqArtikelConstTypesHelper::StringToArtliefBezugsart(text)), expected);
    }

    void bestandParamInitIsFreelyUsable()
    {
        TLagerBestandEingenschaftParam p;
        p.Menge = 3;
        p.ArtikelNr = QStringLiteral("4711");
        p.LagerPlatzId = 12;
        p.LagerOrtId = 3;
        p.Charge = QStringLiteral("CH1");
        p.ChargeDatum = 45000;
        p.SerienNr = p.Groesse = p.Farbe = p.CVar1 = QStringLiteral("v");
        p.IVar1 = p.IVar2 = p.IVar3 = 9;
        p.Bestandsart = TvaqLbBestandsArt::baNone;
        p.Init();
        QCOMPARE(p.Bestandsart, TvaqLbBestandsArt::baFreiVerwendbar);
        QCOMPARE(p.Menge, 0.0);
        QCOMPARE(p.ChargeDatum, 0.0);
        QCOMPARE(p.LagerPlatzId + p.LagerOrtId + p.IVar1 + p.IVar2 + p.IVar3, 0);
        QVERIFY(p.ArtikelNr.isEmpty() && p.Charge.isEmpty() && p.SerienNr.isEmpty() && p.Groesse.isEmpty()
                && p.Farbe.isEmpty() && p.CVar1.isEmpty());
    }

    void artikelEigenschaftInitKeepsLabels()
    {
        TvaqLagerArtikelEigenschaft e;
        e.Lagerbuchen = e.Charge = e.ChargenDatum = e.SerienNr = e.Groesse = e.Farbe = e.CVar1 = true;
        e.IVar1 = e.IVar2 = e.IVar3 = e.LBF_ProBuchung = e.QS = e.ZusatzEigenschaften = true;
        e.CVar1Bez = QStringLiteral("Farbe");
        e.IVar1Bez = QStringLiteral("Länge");
        e.IVar2Bez = QStringLiteral("Breite");
        e.IVar3Bez = QStringLiteral("Höhe");
        e.Strategie = TvaqLbStartegie::lbsFiFo;
        e.ShowBestandsgenau = TvaqLbShowBestandsgenau::sbgImmer;
        e.Stueckelung = 5;
        e.BuchArtikelUrf = 2;
        e.BuchArtikelNr = QStringLiteral("A1");
        e.Init();
        QVERIFY(!(e.Lagerbuchen || e.Charge || e.ChargenDatum || e.SerienNr || e.Groesse || e.Farbe || e.CVar1
                  || e.IVar1 || e.IVar2 || e.IVar3 || e.LBF_ProBuchung || e.QS || e.ZusatzEigenschaften));
        QCOMPARE(e.Strategie, TvaqLbStartegie::lbsNone);
        QCOMPARE(e.ShowBestandsgenau, TvaqLbShowBestandsgenau::sbgStandard);
        QCOMPARE(e.Stueckelung, 0.0);
        QCOMPARE(e.BuchArtikelUrf, 0.0);
        QVERIFY(e.BuchArtikelNr.isEmpty());
        QCOMPARE(e.CVar1Bez, QStringLiteral("Farbe"));
        QCOMPARE(e.IVar1Bez, QStringLiteral("Länge"));
        QCOMPARE(e.IVar2Bez, QStringLiteral("Breite"));
        QCOMPARE(e.IVar3Bez, QStringLiteral("Höhe"));
    }
};

VAQ_TEST_MAIN(TestSharedTypes)
#include "tst_sharedtypes.moc"
