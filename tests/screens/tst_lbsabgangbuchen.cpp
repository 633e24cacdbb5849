#include "VaqAusgangUnbekannt.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Picking position 10022: 24 of article 5001 (selling unit 12), nothing picked yet. Its stock
// rows: receipt 5003 (lbs 4: 240, best before 31.05.2025), 5004 (lbs 5: 72; lbs 6: 12 in
// quality control) and 5009 (lbs 12: 48).
const QString cPosGuid = QStringLiteral("{A0000000-0000-4000-8000-000000010022}");
const QDateTime cHeute(QDate(2025, 1, 10), QTime(10, 0));

struct Event
{
    bool success;
    TvaqLbPosTyp posTyp;
    QString guid;
    double total;
    bool erledigt;
};

// A frame on screen in a host window, as the picking detail view holds it. The window fits
// the offscreen screen (800 x 600), so touch points land on it.
struct Host
{
    Host()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        frame = new TFrameLbsAbgangBuchen(&window);
        layout->addWidget(frame);
        window.resize(790, 590);
        frame->OnLbsAbgangListPostFinished = [this](bool ok, TvaqLbPosTyp typ, const QString &guid,
                                                    std::optional<double> total, bool erledigt) {
            events.append({ok, typ, guid, total.value_or(-1), erledigt});
        };
        window.show();
    }
    QWidget window;
    TFrameLbsAbgangBuchen *frame;
    QList<Event> events;
};

} // namespace

class TestLbsAbgangBuchen : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    std::unique_ptr<Host> m_host;

    TFrameLbsAbgangBuchen *frame() const { return m_host->frame; }
    Table *liste() const { return GetTarnLagerModel()->memLbsAbgangList; }
    int rowOf(int ALbsId) const { return vaqtest::tableRowOf(liste(), QStringLiteral("lbs_id"), ALbsId); }

    // The frame's show in the host: init, then the position's list.
    void zeigen()
    {
        bool done = false;
        frame()->InitAsync(m_gui.appl(), [this, &done] {
            frame()->LadeLbsAbgangList(TvaqLbPosTyp::ptGfPosition, cPosGuid, QStringLiteral("5001"), 0, 24, 24,
                                       [&done](std::optional<double>) { done = true; });
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 15000));
        QVERIFY(m_gui.waitIdle());
    }
    void bearbeiten(int ALbsId)
    {
        const int row = rowOf(ALbsId);
        QVERIFY(row >= 0);
        QTest::mouseClick(frame()->tvLbsAbgangList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(frame()->tvLbsAbgangList, frame()->tvLbsAbgangList_Bearbeiten, row));
    }
    void clickPad(const QString &ACaption)
    {
        for (QPushButton *button : frame()->Numblock->findChildren<QPushButton *>())
            if (button->text() == ACaption)
                QTest::mouseClick(button, Qt::LeftButton);
    }
    double reserviert(int ALbsId)
    {
        const auto rows = m_gui.server().query(
            QStringLiteral("SELECT lrv_menge FROM lagerreservierung WHERE lrv_pos_guid = ? AND lrv_lbs_id = ?"),
            {cPosGuid, ALbsId});
        return rows.isEmpty() ? 0 : rows.first().value(0).toDouble();
    }
    QStringList warnings() const { return m_gui.seq.filter(QRegularExpression(QStringLiteral("^W:"))); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        CreateTarnLagerModel(m_gui.appl());
        TFrameLbsAbgangBuchen::SetNowFunction([] { return cHeute; });
    }
    void cleanupTestCase()
    {
        TFrameLbsAbgangBuchen::SetNowFunction({});
        FreeTarnLagerModel();
        m_gui.stop();
    }
    void init()
    {
        bool found = false;
        GetTarnDatenModel()->DoRefreshArtikelInfos(QStringLiteral("5001"), QString(), 0, [&](bool ok) { found = ok; });
        QTRY_VERIFY(found);
        m_host = std::make_unique<Host>();
        QVERIFY(QTest::qWaitForWindowActive(&m_host->window));
        zeigen();
        m_gui.reset();
    }
    void cleanup()
    {
        m_host.reset();
        m_gui.server().query(QStringLiteral("DELETE FROM lagerreservierung"));
        m_gui.server().query(QStringLiteral("UPDATE lagerbestand SET menge_kom = 0 WHERE lbs_id IN (4, 5, 12)"));
    }

    void proposal_data()
    {
        QTest::addColumn<bool>("lautBestand");
        QTest::addColumn<double>("bestand");
        QTest::addColumn<double>("offen");
        QTest::addColumn<bool>("zweiFelder");
        QTest::addColumn<double>("packung");
        QTest::addColumn<double>("menge1");
        QTest::addColumn<double>("mengeBuchen");
        // menge_kom_a is 3 in every row
        QTest::newRow("one field, by stock: the open quantity") << true << 8.0 << 5.0 << false << 6.0 << 0.0 << 5.0;
        QTest::newRow("one field, by stock: the stock") << true << 4.0 << 5.0 << false << 6.0 << 0.0 << 4.0;
        QTest::newRow("one field, not by stock: 1") << false << 8.0 << 5.0 << false << 6.0 << 0.0 << 1.0;
        QTest::newRow("two fields, by stock: packs") << true << 12.0 << 24.0 << true << 6.0 << 2.0 << 15.0;
        QTest::newRow("two fields, not by stock: one pack") << false << 12.0 << 24.0 << true << 6.0 << 1.0 << 9.0;
        QTest::newRow("two fields, pack size 0 counts as 1") << true << 12.0 << 24.0 << true << 0.0 << 12.0 << 15.0;
    }
    void proposal()
    {
        QFETCH(bool, lautBestand);
        QFETCH(double, bestand);
        QFETCH(double, offen);
        QFETCH(bool, zweiFelder);
        QFETCH(double, packung);
        const auto vorschlag =
            TFrameLbsAbgangBuchen::MengenVorschlag(lautBestand, bestand, offen, zweiFelder, packung, 3);
        QTEST(vorschlag.Menge1, "menge1");
        QTEST(vorschlag.MengeBuchen, "mengeBuchen");
    }

    void refused_data()
    {
        QTest::addColumn<int>("lbsId");
        QTest::addColumn<QDateTime>("jetzt");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("zeroDate"); // receipt 5003 stored with the zero date
        const QDate mhd(2025, 5, 31);
        QTest::newRow("quality control") << 6 << cHeute << "W:Bestand ist nicht frei Ferfügbar" << "";
        QTest::newRow("best before yesterday")
            << 4 << mhd.addDays(1).startOfDay() << "W:MHD Datum ist überschritten" << "";
        QTest::newRow("best before today, after midnight")
            << 4 << QDateTime(mhd, QTime(0, 0, 1)) << "W:MHD Datum ist überschritten" << "";
        QTest::newRow("best before tomorrow") << 4 << QDateTime(mhd.addDays(-1), QTime(23, 59)) << "" << "";
        QTest::newRow("zero date: no best-before date") << 4 << cHeute << "" << "1899-12-30";
    }
    // A row not freely usable or past its best-before date is not edited.
    void refused()
    {
        QFETCH(int, lbsId);
        QFETCH(QDateTime, jetzt);
        QFETCH(QString, warning);
        QFETCH(QString, zeroDate);
        TFrameLbsAbgangBuchen::SetNowFunction([jetzt] { return jetzt; });
        const auto restore = qScopeGuard([this] {
            TFrameLbsAbgangBuchen::SetNowFunction([] { return cHeute; });
            m_gui.server().query(
                QStringLiteral("UPDATE lagerzugang SET lew_datum = '2025-05-31' WHERE lzr_id = 5003"));
        });
        if (!zeroDate.isEmpty()) {
            m_gui.server().query(QStringLiteral("UPDATE lagerzugang SET lew_datum = ? WHERE lzr_id = 5003"),
                                 {zeroDate});
            zeigen();
            const int datum = liste()->field(QStringLiteral("lew_datum"))->index();
            QCOMPARE(liste()->valueAt(rowOf(lbsId), datum).toDate(), QDate(1899, 12, 30));
            m_gui.reset();
        }
        bearbeiten(lbsId);
        QCOMPARE(warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(frame()->EingabeAktiv(), warning.isEmpty());
        QCOMPARE(frame()->fpEingabe->isEnabled(), warning.isEmpty());
        QCOMPARE(frame()->tvLbsAbgangList->isEnabled(), !warning.isEmpty());
    }

    // Two-field entry (selling unit 12): the proposal of 24 open is 2 packs, focused and
    // selected; a typed 1 and Enter post 12. The reservation lands on the row, the host hears
    // the new total once, the input goes off.
    void typedQuantityPosted()
    {
        bearbeiten(4);
        QVERIFY(frame()->EingabeAktiv());
        QVERIFY(frame()->edtMenge1->hasFocus());
        QCOMPARE(frame()->edtMenge1->value(), 2.0);
        QCOMPARE(frame()->edtMenge1->selectedText(), frame()->edtMenge1->text());
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 24.0);

        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 12.0);
        QCOMPARE(frame()->edtMengeBuchen->value(), 12.0);
        QTest::keyClick(frame()->edtMenge1, Qt::Key_Return);
        QTRY_COMPARE(m_host->events.size(), 1);
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(m_gui.commands(), QStringList{QStringLiteral("LbsAbgangListeGefall")});
        QCOMPARE(m_gui.lastParam("LbsAbgangListeGefall", "Mode"), QStringLiteral("Update"));
        QCOMPARE(reserviert(4), 12.0);
        const Event event = m_host->events.first();
        QVERIFY(event.success);
        QCOMPARE(event.guid, cPosGuid);
        QCOMPARE(event.posTyp, TvaqLbPosTyp::ptGfPosition);
        QCOMPARE(event.total, 12.0);
        QVERIFY(!event.erledigt);
        QCOMPARE(frame()->edtMengeGesamt->value(), 12.0);
        QVERIFY(!frame()->EingabeAktiv());
        QVERIFY(frame()->tvLbsAbgangList->isEnabled());
    }

    // Open 5 in selling units of 12: the packs field shows 0,417, yet 5 is reserved, not
    // what the shown text makes (5,004).
    void notWholePacksPosted()
    {
        bool done = false;
        frame()->LadeLbsAbgangList(TvaqLbPosTyp::ptGfPosition, cPosGuid, QStringLiteral("5001"), 0, 24, 5,
                                   [&done](std::optional<double>) { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(m_gui.waitIdle());
        bearbeiten(4);
        QCOMPARE(frame()->edtMenge1->text(), QStringLiteral("0,417"));
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 5.0);
        QTest::keyClick(frame()->edtMenge1, Qt::Key_Return);
        QTRY_COMPARE(m_host->events.size(), 1);
        QCOMPARE(m_gui.lastParam("LbsAbgangListeGefall", "menge_buchen"), QStringLiteral("5"));
        QCOMPARE(reserviert(4), 5.0);
        QCOMPARE(m_host->events.first().total, 5.0);
    }

    void mengeUndPackungen_data()
    {
        QTest::addColumn<double>("vorher"); // what this order took from the row before
        QTest::addColumn<QString>("menge"); // typed into "Menge buchen" over the proposal
        QTest::addColumn<QString>("packs"); // the packs field then
        QTest::newRow("whole packs") << 0.0 << "36" << "3,000";
        QTest::newRow("not whole packs") << 0.0 << "30" << "";
        QTest::newRow("whole packs on top of the order's 5") << 5.0 << "41" << "3,000";
        QTest::newRow("the order's 5 make no whole packs") << 5.0 << "36" << "";
    }
    // Two-field entry the other way (selling unit 12): the quantity typed sets the packs that
    // it adds to what the order took from the row, or empties them when that is not whole
    // packs; it stays as typed and is what Enter posts. Then both fields are empty again.
    void mengeUndPackungen()
    {
        QFETCH(double, vorher);
        QFETCH(QString, menge);
        if (vorher > 0) {
            m_gui.server().query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, 12, ?)"), {cPosGuid, vorher});
            zeigen();
        }
        bearbeiten(12);
        QCOMPARE(frame()->edtMenge1->value(), 2.0);
        frame()->edtMengeBuchen->setFocus();
        frame()->edtMengeBuchen->selectAll();
        QTest::keyClicks(frame()->edtMengeBuchen, menge);
        QTEST(frame()->edtMenge1->text(), "packs");
        QCOMPARE(frame()->edtMengeBuchen->text(), menge);
        QTest::keyClick(frame()->edtMengeBuchen, Qt::Key_Return);
        QTRY_COMPARE(m_host->events.size(), 1);
        QCOMPARE(m_gui.lastParam("LbsAbgangListeGefall", "menge_buchen"), menge);
        QCOMPARE(reserviert(12), menge.toDouble());
        QVERIFY(frame()->edtMenge1->text().isEmpty());
        QVERIFY(frame()->edtMengeBuchen->text().isEmpty());
    }

    // Escape typed into the packs field discards the edit: the row as loaded, nothing sent.
    void escapeDiscards()
    {
        bearbeiten(4);
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 12.0);
        QTest::keyClick(frame()->edtMenge1, Qt::Key_Escape);
        QVERIFY(!frame()->EingabeAktiv());
        QVERIFY(frame()->tvLbsAbgangList->isEnabled());
        QVERIFY(liste()->state() == TableState::Browse);
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 0.0);
        QTest::qWait(50);
        QVERIFY(m_gui.commands().isEmpty());
        QVERIFY(m_host->events.isEmpty());
    }

    // Booking out counts in selling units: the packs group shows the article's selling unit
    // and quantity, not its purchase unit and pack size (made to differ here).
    void sellingUnits()
    {
        const auto restore = qScopeGuard([this] {
            m_gui.server().query(
                QStringLiteral("UPDATE artikel SET al_einh = 'KAR', al_bests = 12 WHERE art_nr = '5001'"));
        });
        m_gui.server().query(
            QStringLiteral("UPDATE artikel SET al_einh = 'PAL', al_bests = 720 WHERE art_nr = '5001'"));
        bool found = false;
        GetTarnDatenModel()->DoRefreshArtikelInfos(QStringLiteral("5001"), QString(), 0, [&](bool ok) { found = ok; });
        QTRY_VERIFY(found);
        QCOMPARE(frame()->edtEinheitMenge1->text(), QStringLiteral("KAR"));
        QCOMPARE(frame()->edtMenge2->value(), 12.0);
        QCOMPARE(frame()->edtEinheitMenge2->text(), QStringLiteral("STK"));
        bearbeiten(4);
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 12.0);
    }

    // One field: what is typed into the bound field and saved on the number pad's "OK" is
    // posted, with "Erledigt" as ticked; "CL" discards another edit.
    void oneFieldOnThePad()
    {
        QVERIFY(m_gui.setSetting(QStringLiteral("Lager"), QStringLiteral("AbgangBuchenMengeneingabe"),
                                 QStringLiteral("ValueInt"), 2));
        const auto restore = qScopeGuard([this] {
            m_gui.setSetting(QStringLiteral("Lager"), QStringLiteral("AbgangBuchenMengeneingabe"),
                             QStringLiteral("ValueInt"), 1);
        });
        zeigen();
        QVERIFY(!frame()->gbMengenEingabe->isVisible());
        bearbeiten(5);
        QVERIFY(frame()->edtMengeBuchen->hasFocus());
        QCOMPARE(frame()->edtMengeBuchen->value(), 24.0);
        clickPad(QStringLiteral("CL"));
        QVERIFY(!frame()->EingabeAktiv());
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 0.0);

        bearbeiten(5);
        clickPad(QStringLiteral("7"));
        QTest::mouseClick(frame()->cbPosErledigt, Qt::LeftButton);
        frame()->edtMengeBuchen->setFocus();
        clickPad(QStringLiteral("OK"));
        QTRY_COMPARE(m_host->events.size(), 1);
        QCOMPARE(reserviert(5), 7.0);
        QVERIFY(m_host->events.first().erledigt);
        QVERIFY(!frame()->cbPosErledigt->isChecked());
    }

    // A double-click edits the row: the proposed packs (24 open of 48: 2 x 12) are added to
    // the 5 this order took from the row already. "Menge auf 0 stellen" takes the row's
    // reservation back and reports the position not complete.
    void mengeAufNull()
    {
        m_gui.server().query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, 12, 5)"), {cPosGuid});
        zeigen();
        QCOMPARE(frame()->edtMengeGesamt->value(), 5.0);
        const QModelIndex row = frame()->tvLbsAbgangList->gridModel()->indexOfSourceRow(rowOf(12), 0);
        const QPoint at = frame()->tvLbsAbgangList->visualRect(row).center();
        // A double-click as the mouse sends it: press and release, then the second press.
        QTest::mouseClick(frame()->tvLbsAbgangList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(frame()->tvLbsAbgangList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(frame()->EingabeAktiv());
        QCOMPARE(liste()->field(QStringLiteral("menge_kom_a"))->asFloat(), 5.0);
        QCOMPARE(frame()->edtMenge1->value(), 2.0);
        QCOMPARE(liste()->field(QStringLiteral("menge_buchen"))->asFloat(), 29.0);
        frame()->cbPosErledigt->setChecked(true);
        QTest::mouseClick(frame()->findChild<QWidget *>(QStringLiteral("btnMengeAufNullStellen")), Qt::LeftButton);
        QTRY_COMPARE(m_host->events.size(), 1);
        QCOMPARE(m_host->events.first().total, 0.0);
        QVERIFY(!m_host->events.first().erledigt);
        QCOMPARE(reserviert(12), 0.0);
    }

    // A refused post edits the row again with a new proposal; the total stays as it was.
    void refusedPostEditsAgain()
    {
        m_gui.server().query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, 5, 12)"), {cPosGuid});
        zeigen();
        QCOMPARE(frame()->edtMengeGesamt->value(), 12.0);
        bearbeiten(4);
        QTest::keyClicks(frame()->edtMenge1, QStringLiteral("30")); // 360 of a row of 240
        QTest::keyClick(frame()->edtMenge1, Qt::Key_Return);
        QVERIFY(m_gui.waitIdle(1));
        QTRY_VERIFY(m_gui.seq.join(u'|').contains(QStringLiteral("E:")));
        QVERIFY(m_host->events.isEmpty());
        QVERIFY(frame()->EingabeAktiv());
        QCOMPARE(frame()->edtMenge1->value(), 2.0);
        QCOMPARE(frame()->edtMengeGesamt->value(), 12.0);
        QCOMPARE(reserviert(4), 0.0);
    }

    // Every init takes the stock model's post event back for the frame.
    void reShowTakesTheEventBack()
    {
        int other = 0;
        GetTarnLagerModel()->SetOnLbsAbgangListPostFinished(
            [&other](bool, TvaqLbPosTyp, const QString &, std::optional<double>, bool) { ++other; });
        zeigen();
        bearbeiten(4);
        QTest::keyClick(frame()->edtMenge1, Qt::Key_Return);
        QTRY_COMPARE(m_host->events.size(), 1);
        QCOMPARE(other, 0);
    }

    void ausgangUnbekannt_data()
    {
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        QTest::addColumn<int>("fremd");   // the row another terminal reserved 3 on meanwhile (0: none)
        QTest::addColumn<double>("reserviert");
        QTest::addColumn<bool>("wiederEingabe");
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<QVariant>("gesamt"); // "Menge Gesamt" afterwards (null: empty)
        QTest::newRow("carried out") << "dropafter" << 0 << 12.0 << false << false << QVariant(12.0);
        QTest::newRow("not carried out: the row again") << "drop" << 0 << 0.0 << true << false << QVariant(0.0);
        QTest::newRow("not carried out: another row reserved meanwhile")
            << "drop" << 4 << 0.0 << true << false << QVariant(3.0);
        QTest::newRow("undecided: reserved meanwhile") << "drop" << 12 << 3.0 << false << false << QVariant(3.0);
        QTest::newRow("undecided: not read back") << "nachlesen" << 0 << 12.0 << false << true << QVariant();
    }
    // The answer of a booking goes missing. Not carried out: the same row is edited again,
    // from the server's rows. Undecided: the entry is closed and what was typed is gone, so
    // nothing tapped sends it again; a list that could not be read is locked and says so.
    // "Menge Gesamt" shows the total of the list read back, none when it could not be read.
    void ausgangUnbekannt()
    {
        QFETCH(QString, art);
        QFETCH(int, fremd);
        QFETCH(bool, wiederEingabe);
        QFETCH(bool, gesperrt);
        if (fremd > 0) {
            m_gui.server().query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, ?, 3)"), {cPosGuid, fremd});
            m_gui.server().query(
                QStringLiteral("UPDATE lagerbestand SET menge_kom = COALESCE(menge_kom, 0) + 3 WHERE lbs_id = ?"),
                {fremd});
        }
        {
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsAbgangListeGefall"), art);
            bearbeiten(12);
            QVERIFY(frame()->EingabeAktiv());
            QTest::keyClicks(frame()->edtMenge1, QStringLiteral("1"));
            QTest::keyClick(frame()->edtMenge1, Qt::Key_Return);
            QVERIFY(m_gui.waitIdle(2));
        }
        QTEST(reserviert(12), "reserviert");
        QTEST(frame()->edtMengeGesamt->editValue(), "gesamt");
        QCOMPARE(frame()->EingabeAktiv(), wiederEingabe);
        QCOMPARE(frame()->actBearbeiten->isEnabled(), !gesperrt);
        QCOMPARE(frame()->lblListeNichtGelesen->isVisible(), gesperrt);
        QCOMPARE(liste()->recordCount() == 0, gesperrt);
        if (wiederEingabe) {
            QCOMPARE(liste()->field(QStringLiteral("lbs_id"))->asInteger(), 12);
            return;
        }
        if (art != u"dropafter")
            QVERIFY(frame()->edtMenge1->text().isEmpty());
        frame()->actSpeichern->trigger();
        frame()->edtMenge1->setFocus();
        QTest::keyClick(frame()->edtMenge1, Qt::Key_Return);
        QTest::qWait(100);
        QVERIFY(m_gui.waitIdle());
        int gesendet = 0;
        for (const LoggedRequest &request : m_gui.server().requests(QStringLiteral("LbsAbgangListeGefall")))
            gesendet += request.params.text(QStringLiteral("Mode")) == u"Update" ? 1 : 0;
        QCOMPARE(gesendet, 1);
        QTEST(reserviert(12), "reserviert");
    }
};

VAQ_TEST_MAIN(TestLbsAbgangBuchen)
#include "tst_lbsabgangbuchen.moc"
