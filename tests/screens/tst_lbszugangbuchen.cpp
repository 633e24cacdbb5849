#include "VaqAusgangUnbekannt.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "screens/frames/TFrameLbsZugangBuchen.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"

#include <QLabel>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The stock tables a booking changes, restored before each test (referencing tables first).
const QStringList cTabellen{QStringLiteral("lagerbuchung"), QStringLiteral("lagerreservierung"),
                            QStringLiteral("lagerbestand"), QStringLiteral("lagerzugang")};

// Goods receipt BS240510: position 20011 (4711, no batch, fixed place K-A-01) and 20013
// (5001, with batch and best-before date, no fixed place).
TvaqLbsZugangParams position(const QString &APos, const QString &AArtNr)
{
    TvaqLbsZugangParams params;
    params.KopfGuid = QStringLiteral("{6F1C2A10-5B7E-4C1D-9A01-000000002001}");
    params.PosGuid = QStringLiteral("{A0000000-0000-4000-8000-0000000%1}").arg(APos);
    params.Nakurz = QStringLiteral("WUERTH");
    params.ArtNr = AArtNr;
    params.Einheit = QStringLiteral("STK");
    params.Offen = 120;
    return params;
}

// A frame on screen in a host window, as the goods-receipt detail view holds it.
struct Host
{
    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        frame = new TFrameLbsZugangBuchen(&window);
        layout->addWidget(frame);
        window.resize(790, 590);
        frame->OnMengeGesamtChange = [this](double total, bool erledigt) { events.append({total, erledigt}); };
        window.show();
    }
    QWidget window;
    TFrameLbsZugangBuchen *frame;
    QList<QPair<double, bool>> events;
};

} // namespace

class TestLbsZugangBuchen : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    std::unique_ptr<Host> m_host;

    TFrameLbsZugangBuchen *frame() const { return m_host->frame; }
    TvaqTarnDatenModel *daten() const { return GetTarnDatenModel(); }

    // The frame's show for a position: the article in the master data, init, the bookings.
    void zeigen(const QString &APos, const QString &AArtNr)
    {
        bool found = false;
        daten()->DoRefreshArtikelInfos(AArtNr, QString(), 0, [&](bool ok) { found = ok; });
        QTRY_VERIFY(found);
        bool done = false;
        frame()->InitAsync(m_gui.appl(), [&done] { done = true; });
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
        frame()->LadeLbsZugang(position(APos, AArtNr));
        QVERIFY(m_gui.waitIdle(1));
        m_gui.reset();
    }
    void scan(const QString &AText)
    {
        frame()->edtScannLagerplatz->setFocus();
        QTest::keyClicks(frame()->edtScannLagerplatz, AText);
        QTest::keyClick(frame()->edtScannLagerplatz, Qt::Key_Return);
    }
    void hinzufuegen(int AMinRequests = 1)
    {
        QTest::mouseClick(frame()->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")), Qt::LeftButton);
        QVERIFY(m_gui.waitIdle(AMinRequests));
    }
    QList<QVariantList> bookings(const QString &APos)
    {
        return m_gui.server().query(
            QStringLiteral("SELECT b.lbs_lp_idnr, b.lbs_menge, z.lew_charge, z.lew_datum FROM lagerbuchung m "
                           "JOIN lagerbestand b ON b.lbs_id = m.lbm_lbs_id JOIN lagerzugang z ON "
                           "z.lzr_id = b.lbs_lzr_idnr WHERE m.lbm_pos_guid = ?"),
            {position(APos, QString()).PosGuid});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        CreateTarnLagerModel(m_gui.appl());
        for (const QString &name : cTabellen)
            m_gui.server().query(QStringLiteral("CREATE TABLE saved_%1 AS SELECT * FROM %1").arg(name));
    }
    void cleanupTestCase()
    {
        FreeTarnLagerModel();
        m_gui.stop();
    }
    void init()
    {
        auto &server = m_gui.server();
        for (const QString &name : cTabellen)
            server.query(QStringLiteral("DELETE FROM %1").arg(name));
        for (auto name = cTabellen.crbegin(); name != cTabellen.crend(); ++name)
            server.query(QStringLiteral("INSERT INTO %1 SELECT * FROM saved_%1").arg(*name));
        m_host = std::make_unique<Host>();
        QVERIFY(QTest::qWaitForWindowActive(&m_host->window));
    }
    void cleanup() { m_host.reset(); }

    void loaded_data()
    {
        QTest::addColumn<QString>("pos");
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<int>("platz");
        QTest::addColumn<QString>("ortKz");
        QTest::addColumn<QString>("platzKz");
        QTest::addColumn<bool>("chargen");
        QTest::newRow("fixed place, no batch") << "20011" << "4711" << 201 << "KL" << "K-A-01" << false;
        QTest::newRow("batch and date, no place") << "20013" << "5001" << -1 << "" << "" << true;
    }
    // The proposed place becomes the place chosen and is shown, none when there is none
    // (not the place of the position before: a fixed place is made current first); batch
    // and date are asked for where the article carries them; packs x pack size is the
    // quantity.
    void loaded()
    {
        QFETCH(QString, pos);
        QFETCH(QString, artNr);
        QFETCH(bool, chargen);
        zeigen(QStringLiteral("20011"), QStringLiteral("4711"));
        zeigen(pos, artNr);
        QTEST(frame()->LagerPlatzID4Zubuchen(), "platz");
        QTEST(frame()->edtAuswahlLagerort->text(), "ortKz");
        QTEST(frame()->edtAuswahlLagerplatz->text(), "platzKz");
        QCOMPARE(frame()->gbCharge->isVisible(), chargen);
        QCOMPARE(frame()->gbChargenDatum->isVisible(), chargen);
        QVERIFY(frame()->gbMengenEingabe->isVisible());
        QCOMPARE(frame()->edtMengeGesamt->value(), 0.0);

        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("3"));
        QCOMPARE(frame()->edtMengeBuchen->value(), 3 * frame()->edtMenge2->value());
    }

    // Booking in counts in purchase units: the packs group shows the article's purchase unit
    // and pack size, not its selling unit and quantity (made to differ here).
    void purchaseUnits()
    {
        const auto restore = qScopeGuard([this] {
            m_gui.server().query(
                QStringLiteral("UPDATE artikel SET al_einh = 'KAR', al_bests = 12 WHERE art_nr = '5001'"));
        });
        m_gui.server().query(
            QStringLiteral("UPDATE artikel SET al_einh = 'PAL', al_bests = 720 WHERE art_nr = '5001'"));
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        QCOMPARE(frame()->edtEinheitMenge1->text(), QStringLiteral("PAL"));
        QCOMPARE(frame()->edtMenge2->value(), 720.0);
        QCOMPARE(frame()->edtEinheitMenge2->text(), QStringLiteral("STK"));
        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("2"));
        QCOMPARE(frame()->edtMengeBuchen->value(), 1440.0);
    }

    void scannedPlace_data()
    {
        QTest::addColumn<QString>("scan");
        QTest::addColumn<int>("platz");
        QTest::addColumn<QString>("warning");
        QTest::newRow("place of another location") << "9500000102" << 102 << "";
        QTest::newRow("unknown place") << "95999" << -1 << "W:Fehler bei ScannLagerplatz für \"95999\"";
        QTest::newRow("no place code") << "4711" << -1 << "W:Erkennungszeichen 95 unbekannt";
    }
    // A scanned place becomes current in the master data; a failed one leaves no place and
    // the focus in the scan field. The field is emptied either way.
    void scannedPlace()
    {
        QFETCH(QString, scan);
        QFETCH(QString, warning);
        zeigen(QStringLiteral("20011"), QStringLiteral("4711"));
        this->scan(scan);
        QTEST(frame()->LagerPlatzID4Zubuchen(), "platz");
        QCOMPARE(m_gui.seq, warning.isEmpty() ? QStringList() : QStringList{warning});
        QVERIFY(frame()->edtScannLagerplatz->text().isEmpty());
        QVERIFY(frame()->edtScannLagerplatz->hasFocus());
        if (warning.isEmpty()) {
            QCOMPARE(frame()->edtAuswahlLagerort->text(), QStringLiteral("HL"));
            QCOMPARE(frame()->edtAuswahlLagerplatz->text(), QStringLiteral("01-01-2"));
        }
    }

    // "Hinzufügen" books packs x pack size with batch and best-before date on the scanned
    // place, resets the input and reports the total with "Erledigt"; a new load shows that
    // total; "Löschen" takes it back.
    void addAndDelete()
    {
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        scan(QStringLiteral("9500000102"));
        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("2"));
        frame()->edtAECharge->setFocus();
        QTest::keyClicks(frame()->edtAECharge, QStringLiteral("CH-NEU-1"));
        frame()->edtAEChargenDatum->setFocus();
        QTest::keyClicks(frame()->edtAEChargenDatum, QStringLiteral("31.12.2025"));
        QTest::mouseClick(frame()->cbPosErledigt, Qt::LeftButton);
        hinzufuegen();
        QCOMPARE(m_gui.lastParam("LbsZugangListeGefall", "Mode"), QStringLiteral("Add"));
        QCOMPARE(m_gui.lastParam("LbsZugangListeGefall", "LpIdNr"), QStringLiteral("102"));
        const QList<QVariantList> booked = bookings(QStringLiteral("20013"));
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().mid(0, 4), (QVariantList{102, 24.0, QStringLiteral("CH-NEU-1"),
                                                          QStringLiteral("2025-12-31")}));
        QCOMPARE(m_host->events, (QList<QPair<double, bool>>{{24.0, true}}));
        QCOMPARE(frame()->edtMengeGesamt->value(), 24.0);
        QVERIFY(frame()->edtMenge1->text().isEmpty());
        QVERIFY(frame()->edtAECharge->text().isEmpty());
        QVERIFY(frame()->edtAEChargenDatum->isEmpty());
        QCOMPARE(GetTarnLagerModel()->memLbsZugangList->recordCount(), 1);

        // A frame shown afresh for the position shows the total booked so far.
        m_host = std::make_unique<Host>();
        QVERIFY(QTest::qWaitForWindowActive(&m_host->window));
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        QCOMPARE(frame()->edtMengeGesamt->value(), 24.0);

        QTest::mouseClick(frame()->tvLbsZugangList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(frame()->tvLbsZugangList, frame()->tvLbsZugangList_Loeschen, 0));
        QVERIFY(m_gui.waitIdle(1));
        QCOMPARE(m_gui.lastParam("LbsZugangListeGefall", "Mode"), QStringLiteral("Delete"));
        QVERIFY(bookings(QStringLiteral("20013")).isEmpty());
        QCOMPARE(m_host->events, (QList<QPair<double, bool>>{{0.0, false}}));
        QCOMPARE(frame()->edtMengeGesamt->value(), 0.0);
    }

    // Without a place the server refuses the booking: nothing on screen changes.
    void noPlaceRefused()
    {
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
        hinzufuegen();
        QCOMPARE(m_gui.lastParam("LbsZugangListeGefall", "LpIdNr"), QStringLiteral("-1"));
        QTRY_VERIFY(m_gui.seq.join(u'|').contains(QStringLiteral("E:")));
        QVERIFY(m_host->events.isEmpty());
        QCOMPARE(frame()->edtMenge1->value(), 1.0);
        QCOMPARE(frame()->edtMengeBuchen->value(), 12.0);
        QVERIFY(bookings(QStringLiteral("20013")).isEmpty());
    }

    // A booking without best-before date sends the date 0, the server's "no date".
    void noDate()
    {
        zeigen(QStringLiteral("20011"), QStringLiteral("4711"));
        frame()->edtMengeBuchen->setFocus();
        QTest::keyClicks(frame()->edtMengeBuchen, QStringLiteral("5"));
        hinzufuegen();
        const QList<QVariantList> booked = bookings(QStringLiteral("20011"));
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().value(0).toInt(), 201);
        QVERIFY(booked.first().value(3).isNull());
        m_gui.server().query(QStringLiteral("DELETE FROM lagerbuchung"));
    }

    // "Auswahl" shows the places following the location; a place taken there is the place
    // chosen, "Abbrechen" leaves none; back on the booking page the places stop following.
    void chooserPage()
    {
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        QTest::mouseClick(frame()->findChild<QWidget *>(QStringLiteral("btnLagerplatzAuswahl")), Qt::LeftButton);
        QCOMPARE(frame()->pgMain->currentWidget(), frame()->tsLagerPlatzAuswahl);
        QVERIFY(daten()->LagerPlaetzeFreiAutoRefresh());
        QVERIFY(m_gui.waitIdle(1));
        TFrameLagerAuswahl *chooser = frame()->FrameLagerAuswahl1;
        QVERIFY(chooser->gbLagerplaetze->isVisible());
        const auto search = m_gui.server().lastRequest(QStringLiteral("GetLagerPlaetzeList"));
        QCOMPARE(search->params.text(QStringLiteral("Bestand4ArtNr")), QStringLiteral("5001"));
        const int row = vaqtest::tableRowOf(daten()->memLagerPlaetzeFrei, QStringLiteral("lp_idnr"), 103);
        QVERIFY(row >= 0);
        QTest::mouseClick(chooser->tvLagerplaetze->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(chooser->tvLagerplaetze, chooser->tvLagerplaetze_ActAuswahl, row));
        QCOMPARE(frame()->LagerPlatzID4Zubuchen(), 103);
        QCOMPARE(frame()->pgMain->currentWidget(), frame()->tsLbsZugangBuchen);
        QVERIFY(!daten()->LagerPlaetzeFreiAutoRefresh());

        QCOMPARE(frame()->edtAuswahlLagerplatz->text(), QStringLiteral("01-02-1"));
        QCOMPARE(frame()->edtAuswahlLagerort->text(), QStringLiteral("HL"));

        QTest::mouseClick(frame()->findChild<QWidget *>(QStringLiteral("btnLagerplatzAuswahl")), Qt::LeftButton);
        QTest::mouseClick(frame()->findChild<QWidget *>(QStringLiteral("btnLPAZurueck")), Qt::LeftButton);
        QCOMPARE(frame()->LagerPlatzID4Zubuchen(), -1);
        QVERIFY(frame()->edtAuswahlLagerort->text().isEmpty());
        QVERIFY(frame()->edtAuswahlLagerplatz->text().isEmpty());
        QCOMPARE(frame()->pgMain->currentWidget(), frame()->tsLbsZugangBuchen);
        QVERIFY(!daten()->LagerPlaetzeFreiAutoRefresh());
        QVERIFY(m_gui.waitIdle());
    }

    void mengeUndPackungen_data()
    {
        QTest::addColumn<QString>("menge"); // typed into "Menge buchen" after 9 packs
        QTest::addColumn<QString>("packs"); // the packs field then
        QTest::newRow("whole packs") << "200" << "2,000";
        QTest::newRow("not whole packs") << "5" << "";
    }
    // Two-field entry both ways (packs of 100): the packs typed set the quantity; the quantity
    // typed then sets the packs, or empties them when it is not whole packs, and stays as
    // typed. It is what is booked.
    void mengeUndPackungen()
    {
        QFETCH(QString, menge);
        zeigen(QStringLiteral("20011"), QStringLiteral("4711"));
        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("9"));
        QCOMPARE(frame()->edtMengeBuchen->value(), 900.0);
        frame()->edtMengeBuchen->setFocus();
        frame()->edtMengeBuchen->selectAll();
        QTest::keyClicks(frame()->edtMengeBuchen, menge);
        QTEST(frame()->edtMenge1->text(), "packs");
        QCOMPARE(frame()->edtMengeBuchen->text(), menge);
        hinzufuegen();
        const QList<QVariantList> booked = bookings(QStringLiteral("20011"));
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().value(1).toDouble(), menge.toDouble());
        QVERIFY(frame()->edtMenge1->text().isEmpty());
        QVERIFY(frame()->edtMengeBuchen->text().isEmpty());
    }

    void gesperrt_data()
    {
        QTest::addColumn<bool>("nachlesen");
        QTest::newRow("load failed") << false;
        QTest::newRow("read-back failed") << true;
    }
    // A frame whose bookings could not be read takes no input at all: a tap on "Erledigt" or
    // "Auswahl" and a place scan change nothing, nothing is sent.
    void gesperrt()
    {
        QFETCH(bool, nachlesen);
        if (nachlesen) {
            zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
            scan(QStringLiteral("9500000102"));
            frame()->edtMenge1->setFocus();
            QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsZugangListeGefall"),
                                                  QStringLiteral("nachlesen"));
            hinzufuegen(2);
        } else {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = QStringLiteral("LbsZugangListeGefall");
            fault.times = 1;
            m_gui.server().addFault(fault);
            zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        }
        QVERIFY(frame()->lblListeNichtGelesen->isVisible());
        const int platz = frame()->LagerPlatzID4Zubuchen();
        m_gui.reset();

        QTest::mouseClick(frame()->cbPosErledigt, Qt::LeftButton);
        QTest::mouseClick(frame()->findChild<QWidget *>(QStringLiteral("btnLagerplatzAuswahl")), Qt::LeftButton);
        frame()->actLagerplatzAuswahl->trigger();
        scan(QStringLiteral("9500000103"));
        QTest::qWait(50);
        QVERIFY(m_gui.waitIdle());
        QVERIFY(!frame()->cbPosErledigt->isChecked());
        QCOMPARE(frame()->pgMain->currentWidget(), frame()->tsLbsZugangBuchen);
        QVERIFY(!daten()->LagerPlaetzeFreiAutoRefresh());
        QCOMPARE(frame()->LagerPlatzID4Zubuchen(), platz);
        QVERIFY(m_gui.commands().isEmpty());
        QVERIFY(m_gui.seq.isEmpty());
    }

    // A tick left from one position is gone at the next show.
    void erledigtClearedAtNextShow()
    {
        zeigen(QStringLiteral("20011"), QStringLiteral("4711"));
        QTest::mouseClick(frame()->cbPosErledigt, Qt::LeftButton);
        QVERIFY(frame()->cbPosErledigt->isChecked());
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        QVERIFY(!frame()->cbPosErledigt->isChecked());
    }

    void ausgangUnbekannt_data()
    {
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        QTest::addColumn<bool>("fremd");  // another terminal booked the same 12 onto 102 meanwhile
        QTest::addColumn<int>("buchungen");
        QTest::addColumn<bool>("eingabeBleibt");
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<QVariant>("gesamt"); // "Menge Gesamt" afterwards (null: empty)
        QTest::newRow("carried out") << "dropafter" << false << 1 << false << false << QVariant(12.0);
        QTest::newRow("not carried out: typed kept") << "drop" << false << 0 << true << false << QVariant(0.0);
        QTest::newRow("undecided: the same booked meanwhile")
            << "dropafter" << true << 2 << false << false << QVariant(24.0);
        QTest::newRow("undecided: not read back") << "nachlesen" << false << 1 << false << true << QVariant();
    }
    // The answer of a booking goes missing. Not carried out: what was typed stays for another
    // try. Undecided: it is cleared, so nothing is booked again from it; a list that could not
    // be read takes no input ("Hinzufügen" tapped again sends nothing) and says so. "Menge
    // Gesamt" shows the total of the list read back, none when it could not be read.
    void ausgangUnbekannt()
    {
        QFETCH(QString, art);
        QFETCH(bool, fremd);
        QFETCH(bool, eingabeBleibt);
        QFETCH(bool, gesperrt);
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        scan(QStringLiteral("9500000102"));
        if (fremd) {
            auto &server = m_gui.server();
            server.query(QStringLiteral("INSERT INTO lagerzugang VALUES (5999, 89999, '5001', NULL, NULL, NULL, 'X')"));
            server.query(QStringLiteral("INSERT INTO lagerbestand (lbs_id, lbs_lzr_idnr, lbs_lp_idnr, lbs_art, "
                                        "lbs_menge) VALUES (999, 5999, 102, 1, 12)"));
            server.query(QStringLiteral("INSERT INTO lagerbuchung VALUES ('{FREMD}', ?, 999, 12)"),
                         {position(QStringLiteral("20013"), QString()).PosGuid});
        }
        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
        {
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsZugangListeGefall"), art);
            hinzufuegen(2);
        }
        QTEST(int(bookings(QStringLiteral("20013")).size()), "buchungen");
        QTEST(frame()->edtMengeGesamt->editValue(), "gesamt");
        // The host hears of a new total only when the booking was carried out.
        QCOMPARE(m_host->events.isEmpty(), art != u"dropafter" || fremd);
        QCOMPARE(frame()->edtMengeBuchen->value() == 12.0, eingabeBleibt);
        QCOMPARE(frame()->actHinzufuegen->isEnabled(), !gesperrt);
        QCOMPARE(frame()->fpnlEingabe->isEnabled(), !gesperrt);
        QCOMPARE(frame()->lblListeNichtGelesen->isVisible(), gesperrt);
        if (!gesperrt)
            return;
        frame()->edtMengeBuchen->setValue(12);
        hinzufuegen();
        frame()->actHinzufuegen->trigger();
        QTest::qWait(100);
        QVERIFY(m_gui.waitIdle());
        int gesendet = 0;
        for (const LoggedRequest &request : m_gui.server().requests(QStringLiteral("LbsZugangListeGefall")))
            gesendet += request.params.text(QStringLiteral("Mode")) == u"Add" ? 1 : 0;
        QCOMPARE(gesendet, 1);
        QTEST(int(bookings(QStringLiteral("20013")).size()), "buchungen");
    }

    void loeschenUnbekannt_data()
    {
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        QTest::addColumn<int>("buchungen");
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<QVariant>("gesamt"); // "Menge Gesamt" afterwards (null: empty)
        QTest::newRow("carried out") << "dropafter" << 0 << false << QVariant(0.0);
        QTest::newRow("not carried out") << "drop" << 1 << false << QVariant(12.0);
        QTest::newRow("undecided: not read back") << "nachlesen" << 0 << true << QVariant();
    }
    // The answer of a "Löschen" goes missing: "Menge Gesamt" shows the total of the list read
    // back, none when it could not be read; such a list takes no input.
    void loeschenUnbekannt()
    {
        QFETCH(QString, art);
        QFETCH(bool, gesperrt);
        zeigen(QStringLiteral("20013"), QStringLiteral("5001"));
        scan(QStringLiteral("9500000102"));
        frame()->edtMenge1->setFocus();
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
        hinzufuegen();
        QCOMPARE(bookings(QStringLiteral("20013")).size(), 1);
        QCOMPARE(frame()->edtMengeGesamt->value(), 12.0);
        {
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsZugangListeGefall"), art);
            QTest::mouseClick(frame()->tvLbsZugangList->viewport(), Qt::LeftButton, Qt::NoModifier,
                              vaqtest::gridCellCentre(frame()->tvLbsZugangList, frame()->tvLbsZugangList_Loeschen, 0));
            QVERIFY(m_gui.waitIdle(2));
        }
        QCOMPARE(m_gui.lastParam("LbsZugangListeGefall", "Mode"), QStringLiteral("Get"));
        QTEST(int(bookings(QStringLiteral("20013")).size()), "buchungen");
        QTEST(frame()->edtMengeGesamt->editValue(), "gesamt");
        QCOMPARE(frame()->actHinzufuegen->isEnabled(), !gesperrt);
        QCOMPARE(frame()->lblListeNichtGelesen->isVisible(), gesperrt);
    }
};

VAQ_TEST_MAIN(TestLbsZugangBuchen)
#include "tst_lbszugangbuchen.moc"
