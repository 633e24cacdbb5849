#include "VaqBelegeEnv.h"
#include "VaqTestMain.h"

#include "VaqPositionenScreen.h"

#include "appserver/AppServerTransport.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/main/TFormMainInput.h"
#include "screens/views/TViewBelegDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"

#include <QApplication>
#include <QScopeGuard>
#include <QtTest>

using enum TTarnViewName;
using vaqtest::PositionenScreen;

namespace {

// The scan walk's nuts: GTIN of 4712, quantity 5 (AI 3100), receipt 5008 as the batch.
const QString cNuesse5008 = QStringLiteral("0104006381333948310000000510") + QStringLiteral("5008");
// Position 10012 of head 1001 (4712), which the nuts' receipt books out.
const QString cGuid10012 = QStringLiteral("{A0000000-0000-4000-8000-000000010012}");
// Position 10093 of head 1009: 5 of 4712, found by the nuts' code there.
const QString cGuid10093 = QStringLiteral("{A0000000-0000-4000-8000-000000010093}");
// Position 10022 of head 1002 (oil 5001, with sub-positions); the oil's GTIN, 5, receipt 5003
// (stock row 4 alone).
const QString cGuid10022 = QStringLiteral("{A0000000-0000-4000-8000-000000010022}");
const QString cOel5003 = QStringLiteral("0104012345678901310000000510") + QStringLiteral("5003");
// What the positions view says when it wrote the server's 5 into position 10093.
const QString cBerichtigt10093 = QStringLiteral(
    "I:Beleg AB240509, Position 3 / 4712 Muttern M6: Menge von 0,000 auf 5,000 berichtigt, wie im Lager gebucht");

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

void tap(QWidget *AWidget)
{
    QWidget *window = AWidget->window();
    const QPoint point = AWidget->mapTo(window, AWidget->rect().center());
    QTest::touchEvent(window, touchScreen()).press(0, point, window);
    QTest::touchEvent(window, touchScreen()).release(0, point, window);
}

// Keys into whatever has the focus, one by one as a keyboard-wedge scanner types them.
void type(const QString &AText, Qt::KeyboardModifiers AShift = Qt::NoModifier)
{
    for (const QChar c : AText)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1(), AShift);
}

void press(Qt::Key AKey, Qt::KeyboardModifiers AShift = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), AKey, AShift);
}

void scan(const QString &ACode)
{
    type(ACode);
    press(Qt::Key_Return);
}

} // namespace

// The input area against the test server: scanning, quantity entry with its key buffer,
// immediate booking, insert mode and the keys typed while an answer is pending.
class TestBelegDetailEingabe : public vaqtest::PositionenTestCase
{
    Q_OBJECT

private:
    // What the stock model has reserved for a position, all stock rows together.
    double reserviert(const QString &AGuid)
    {
        return m_env
            .value(QStringLiteral("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?"),
                   {AGuid})
            .toDouble();
    }
    // Reserves AMenge of stock row ALbsId for the position, in the database only.
    void reservieren(const QString &AGuid, int ALbsId, double AMenge)
    {
        m_env.value(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, ?, ?)"), {AGuid, ALbsId, AMenge});
        m_env.value(QStringLiteral("UPDATE lagerbestand SET menge_kom = menge_kom + ? WHERE lbs_id = ?"),
                    {AMenge, ALbsId});
    }
    // The position's reservations gone, nothing picked: as in the sample data.
    void zuruecksetzen(int ADapId, const QString &AGuid)
    {
        m_env.value(QStringLiteral("UPDATE lagerbestand SET menge_kom = menge_kom - (SELECT COALESCE(SUM(lrv_menge), 0) "
                                   "FROM lagerreservierung r WHERE r.lrv_lbs_id = lagerbestand.lbs_id "
                                   "AND r.lrv_pos_guid = ?)"),
                    {AGuid});
        m_env.value(QStringLiteral("DELETE FROM lagerreservierung WHERE lrv_pos_guid = ?"), {AGuid});
        m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = 0, dap_fertig = '', dap_anzscann = 0 "
                                   "WHERE dap_id = ?"),
                    {ADapId});
    }
    QVariant pos(int dapId, const char *field)
    {
        return m_env.value(QStringLiteral("SELECT %1 FROM dapos WHERE dap_id = ?").arg(QLatin1String(field)), {dapId});
    }
    // Scan state: input field on and focused, quantity edit, weight, save and discard off,
    // pad hidden, grid on.
    static QString state(TViewBelegDetail *v)
    {
        if (v->edtArtNr->isEnabled() && !v->edtMengeKS->isEnabled() && !v->gbEingabeGewicht->isEnabled()
            && !v->gbNumBlock->isVisible() && !v->actPosSpeichern->isEnabled() && !v->actPosAbbrechen->isEnabled()
            && v->btvDaPos->isEnabled() && QApplication::focusWidget() == v->edtArtNr && !v->MengenEingabe())
            return QStringLiteral("scan");
        // Quantity state: the reverse, the quantity edit focused and its text selected, "Erledigt" off.
        if (!v->edtArtNr->isEnabled() && v->edtMengeKS->isEnabled() && v->gbEingabeGewicht->isEnabled()
            && v->gbNumBlock->isVisible() && v->actPosSpeichern->isEnabled() && v->actPosAbbrechen->isEnabled()
            && !v->btvDaPos->isEnabled() && QApplication::focusWidget() == v->edtMengeKS
            && v->edtMengeKS->selectedText() == v->edtMengeKS->text() && !v->cbPosErledigt->isChecked()
            && v->MengenEingabe())
            return QStringLiteral("menge");
        return QStringLiteral("mixed %1%2%3%4 %5%6 %7 %8 %9")
            .arg(v->edtArtNr->isEnabled())
            .arg(v->edtMengeKS->isEnabled())
            .arg(v->gbEingabeGewicht->isEnabled())
            .arg(v->gbNumBlock->isVisible())
            .arg(v->actPosSpeichern->isEnabled())
            .arg(v->btvDaPos->isEnabled())
            .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString())
            .arg(v->edtMengeKS->selectedText() + u'/' + v->edtMengeKS->text())
            .arg(v->cbPosErledigt->isChecked());
    }

private Q_SLOTS:

    // Failures and other outcomes of a scan, each back in the state it leads to.
    void scanOutcomes()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *v = s.view();

        // Not in the document: scan state, the model's text logged as an error.
        scan(QStringLiteral("0104012345678901"));
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QVERIFY2(m_env.log.contains(QStringLiteral("E:Artikel nicht in Geschäftsfall vorhanden")),
                 qPrintable(m_env.log.join(u'|')));

        // A receipt without stock rows: the stock model's warning, scan state, nothing booked.
        scan(QStringLiteral("0104006381333948310000000510") + QStringLiteral("5013"));
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QVERIFY2(m_env.log.contains(QStringLiteral("W:Keine Bestände für LZR-IdNr 5013 gefunden!")),
                 qPrintable(m_env.log.join(u'|')));
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), 0.0);

        // The list load fails: the core's error is the one message (an emptied list says nothing
        // about the stock), scan state, nothing booked.
        QVERIFY(m_env.clearRecords());
        ServerFault failed;
        failed.kind = ServerFault::Kind::ErrorEnvelope;
        failed.command = QStringLiteral("LbsAbgangListeGefall");
        failed.times = 1;
        m_env.server().addFault(failed);
        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(m_env.log.filter(QRegularExpression(QStringLiteral("^[EW]:"))).size(), 1);
        QVERIFY2(m_env.log.filter(QStringLiteral("Keine Bestände")).isEmpty(), qPrintable(m_env.log.join(u'|')));
        QCOMPARE(m_env.commands(), QStringList{QStringLiteral("LbsAbgangListeGefall")});
        QCOMPARE(reserviert(cGuid10012), 0.0);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), 0.0);

        // A receipt on two places: the picking detail view chooses, and returns by itself.
        QVERIFY(s.navigate([&] { scan(QStringLiteral("0104006381333948310000000510") + QStringLiteral("5002")); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenKommissionierenDetail"));
        const auto detail =
            std::dynamic_pointer_cast<TvaqTarnCargoParamsKommissionierenDetail>(s.fake()->Shows.last().Cargo);
        QVERIFY(detail);
        QCOMPARE(detail->PosGuid, QStringLiteral("{A0000000-0000-4000-8000-000000010012}"));
        QCOMPARE(detail->ArtNr, QStringLiteral("4712"));
        QCOMPARE(detail->LzrIdNr, 5002);
        QCOMPARE(detail->PosDatenTyp, TvaqLbPosTyp::ptGfPosition);
        QVERIFY(detail->DoFinishAfterPost);
        QCOMPARE(detail->BelegeModel.data(), v->BelegModel());
        QVERIFY(s.back());

        // Ctrl+E in the input field edits the focused position once.
        QCOMPARE(state(v), QStringLiteral("scan"));
        QVERIFY(s.navigate([&] { press(Qt::Key_E, Qt::ControlModifier); }));
        QCOMPARE(s.fake()->Shows.size(), 2);
        QVERIFY(s.back());

        // Goods receipt: a position with stock booking opens the goods-receipt detail view,
        // nothing is booked out.
        QVERIFY(s.back());
        QVERIFY(s.open(2001, true));
        m_env.server().clearRequests();
        QVERIFY(s.navigate([&] { scan(QStringLiteral("4711")); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenWareneingangDetail"));
        QCOMPARE(m_env.count(QStringLiteral("LbsAbgangListeGefall")), 0);
    }

    // A refused save keeps the row in edit with its old value; "Verwerfen" ends it. Escape
    // discards; a long buffer that does not decode saves nothing and stays in the quantity
    // state.
    void saveAndDiscard()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        Table *positionen = v->BelegModel()->memDaPos;

        scan(QStringLiteral("9002"));
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("DaPosUpdate");
        m_env.server().addFault(fault);
        type(QStringLiteral("2"));
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(positionen->state(), TableState::Edit);
        QCOMPARE(v->edtMengeKS->value(), 0.0);
        m_env.server().clearFaults();
        tap(v->btnPosAbbrechen);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(positionen->state(), TableState::Browse);
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), 0.0);

        // Thirteen digits of the numeric keypad are key codes 96-105: no weight code.
        m_env.server().clearRequests();
        scan(QStringLiteral("9002"));
        type(QStringLiteral("2123456012505"), Qt::KeypadModifier);
        press(Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(m_env.settled());
        QVERIFY(m_env.log.contains(QStringLiteral("W:Barcode konnte nicht decodiert werden")));
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(v->edtMengeKS->value(), 0.0);
        QVERIFY(v->MengeKSBuffer().isEmpty());
        QVERIFY(m_env.commands().isEmpty());
        press(Qt::Key_Escape);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QVERIFY(m_env.commands().isEmpty());

        // Leaving ("Zurück") with a row in edit drops the edit; the return is in the scan state.
        scan(QStringLiteral("9002"));
        type(QStringLiteral("7"));
        QVERIFY(s.back());
        QCOMPARE(positionen->state(), TableState::Browse);
        QVERIFY(positionen->locate(QStringLiteral("dap_id"), 10091));
        QCOMPARE(positionen->field(QStringLiteral("dap_mengeks"))->asFloat(), 0.0);
        QVERIFY(s.open(1009));
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 0);
    }

    // Touch: the pad's taps type into the quantity edit and a tapped "Speichern" saves what
    // the edit shows; the buffer is empty afterwards, so the next quantity typed is saved as
    // it stands.
    void touchSave()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        scan(QStringLiteral("9002"));
        for (const char *button : {"btnNumBlock1", "btnNumBlock11", "btnNumBlock12", "btnNumBlock5"}) // 1 - , 5
            tap(v->NumblockFrame1->findChild<QWidget *>(QLatin1String(button)));
        QCOMPARE(v->MengeKSBuffer(), QString(QChar(49)) + QChar(109) + QChar(188) + QChar(53));
        press(Qt::Key_Backspace);
        press(Qt::Key_Backspace);
        press(Qt::Key_Backspace);
        type(QStringLiteral("2"));
        tap(v->btnPosSpeichern);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), 12.0);
        QVERIFY(v->MengeKSBuffer().isEmpty());

        scan(QStringLiteral("5002"));
        type(QStringLiteral("1"));
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(pos(10092, "dap_mengeks").toDouble(), 1.0);
    }

    // Insert mode lasts one scan: a scan adds the article as a position; one without stock
    // booking is put into edit so Escape ends it; a failed scan unchecks the box too.
    void insertMode()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1002));
        TViewBelegDetail *v = s.view();
        const int vorher = v->BelegModel()->memDaPos->recordCount();
        tap(v->cbEinfuegeModus);
        QVERIFY(v->cbEinfuegeModus->isChecked());
        QCOMPARE(v->pnlEingabeArtNr->palette().color(QPalette::Window), QColor(166, 202, 240));
        QCOMPARE(QApplication::focusWidget(), v->edtArtNr);

        scan(QStringLiteral("9002"));
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.count(QStringLiteral("DaPosInsert")), 1);
        QVERIFY(!v->cbEinfuegeModus->isChecked());
        QCOMPARE(v->pnlEingabeArtNr->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(v->BelegModel()->memDaPos->recordCount(), vorher + 1);
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(v->edtBez1->text(), QStringLiteral("Versandkarton klein"));
        press(Qt::Key_Escape);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(m_env.value(QStringLiteral("SELECT COUNT(*) FROM dapos WHERE dap_dakid = 1002")).toInt(), vorher + 1);

        tap(v->cbEinfuegeModus);
        scan(QStringLiteral("NIXDA"));
        QVERIFY(m_env.settled());
        QVERIFY(!v->cbEinfuegeModus->isChecked());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(m_env.count(QStringLiteral("DaPosInsert")), 1);
    }

    // Keys typed while an answer is pending are held: after an immediate booking they land
    // in the input field; after an answer that led to the quantity state they are dropped,
    // never typed into the quantity.
    void keysWhileBusy()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *v = s.view();
        ServerFault late;
        late.command = QStringLiteral("LbsAbgangListeGefall");
        late.delayMs = 300;
        m_env.server().addFault(late);
        scan(cNuesse5008);
        QVERIFY(m_env.busy > 0);
        type(QStringLiteral("4711"));
        QVERIFY(s.input->HeldCount() > 0);
        QVERIFY(m_env.settled());
        QTRY_COMPARE(v->edtArtNr->text(), QStringLiteral("4711"));
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), 5.0);
        QCOMPARE(state(v), QStringLiteral("scan"));
        v->edtArtNr->clear();
        m_env.server().clearFaults();

        late.command = QStringLiteral("DaPosInsert");
        m_env.server().addFault(late);
        tap(v->cbEinfuegeModus);
        scan(QStringLiteral("9002"));
        QVERIFY(m_env.busy > 0);
        type(QStringLiteral("77"));
        QVERIFY(m_env.settled());
        QTRY_COMPARE(s.input->HeldCount(), 0);
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(v->edtMengeKS->value(), 0.0);
        QVERIFY(v->MengeKSBuffer().isEmpty());
        press(Qt::Key_Escape);
        QVERIFY(m_env.settled());
    }

    // A quantity save whose answer is lost: the warning, the rows read back, and the screen in
    // the state the server's rows call for; nothing is sent again.
    void unknownOutcomeOfASave_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("meanwhile"); // another quantity stored once the server has the save
        QTest::addColumn<TNachgelesen>("outcome");
        QTest::newRow("carried out, connection dropped") << "dropafter" << false << TNachgelesen::ngAusgefuehrt;
        QTest::newRow("carried out, time-out") << "timeout" << false << TNachgelesen::ngAusgefuehrt;
        QTest::newRow("not carried out") << "drop" << false << TNachgelesen::ngNichtAusgefuehrt;
        QTest::newRow("another quantity meanwhile") << "dropafter" << true << TNachgelesen::ngUnbekannt;
    }
    void unknownOutcomeOfASave()
    {
        QFETCH(QString, fault);
        QFETCH(bool, meanwhile);
        QFETCH(TNachgelesen, outcome);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        Table *positionen = v->BelegModel()->memDaPos;
        const double vorher = pos(10091, "dap_mengeks").toDouble();
        const double menge = vorher + 4;
        const double anders = vorher + 9;
        scan(QStringLiteral("9002"));
        QCOMPARE(state(v), QStringLiteral("menge"));
        ServerFault lost = vaqtest::lostAnswer(QStringLiteral("DaPosUpdate"), fault);
        if (meanwhile)
            lost.delayMs = 800; // the answer goes missing after the other change
        m_env.server().addFault(lost);
        const auto timeout =
            qScopeGuard([] { AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs); });
        if (fault == u"timeout")
            AppServerTransport::setDefaultTimeout(600);
        type(QString::number(menge));
        press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return m_env.count(QStringLiteral("DaPosUpdate")) == 1; }, 15000));
        if (meanwhile)
            m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = ? WHERE dap_id = 10091"), {anders});
        AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs);
        QVERIFY(m_env.settled());
        QTest::qWait(fault == u"timeout" ? 3000 : 50);
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
        // The busy text while the row is read, then one result, never the transport's text.
        QCOMPARE(m_env.busyTexts.size(), 1);
        QVERIFY(m_env.busyTexts.first().startsWith(TarnNachlesenText(QStringLiteral("die Position"), QString())));
        QCOMPARE(m_env.log.filter(QRegularExpression("^[EW]:")),
                 outcome == TNachgelesen::ngAusgefuehrt     ? QStringList()
                 : outcome == TNachgelesen::ngNichtAusgefuehrt ? QStringList{"E:" + cTarnNichtAusgefuehrt}
                                                               : QStringList{"E:" + cTarnStandWederNoch});
        QCOMPARE(m_env.log.contains("I:" + cTarnDochAusgefuehrt), outcome == TNachgelesen::ngAusgefuehrt);
        const double server = meanwhile ? anders : outcome == TNachgelesen::ngAusgefuehrt ? menge : vorher;
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), server);
        if (outcome == TNachgelesen::ngNichtAusgefuehrt) {
            // The row in edit again with the server's value, to be entered anew.
            QCOMPARE(state(v), QStringLiteral("menge"));
            QCOMPARE(v->edtMengeKS->value(), vorher);
            press(Qt::Key_Escape);
            QVERIFY(m_env.settled());
        } else {
            // Carried out, or undecided: the entry is closed, the row shows the server's value.
            QCOMPARE(state(v), QStringLiteral("scan"));
        }
        QVERIFY(positionen->locate(QStringLiteral("dap_id"), 10091));
        QCOMPARE(positionen->field(QStringLiteral("dap_mengeks"))->asFloat(), server);
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
    }

    // "Zurück" while a booking-out post is pending: its total still goes into its position,
    // whichever comes first: the post's answer while the view is away, the positions loaded
    // again before the answer, or the answer while they load; or "Zurück" while the stock
    // check still loads its list (the post not yet sent). Reserved and picked agree.
    void backDuringBookingOut_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("answer while away") << "away";
        QTest::newRow("answer after the reload") << "afterReload";
        QTest::newRow("answer during the reload") << "duringReload";
        QTest::newRow("list load pending, then away") << "listLoad";
    }
    void backDuringBookingOut()
    {
        QFETCH(QString, order);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *v = s.view();
        const double vorher = pos(10012, "dap_mengeks").toDouble();
        QCOMPARE(reserviert(cGuid10012), vorher);
        ServerFault late;
        late.command = QStringLiteral("LbsAbgangListeGefall");
        late.delayMs = order == u"afterReload" ? 2000 : 600;
        // Only the check's list load is late: the post follows once it has answered.
        if (order == u"listLoad")
            late.times = 1;
        m_env.server().addFault(late);
        scan(cNuesse5008);
        // The list, then the post: leave while the post's answer is pending (or the list's).
        const int requests = order == u"listLoad" ? 1 : 2;
        QVERIFY(QTest::qWaitFor([&] { return m_env.count(QStringLiteral("LbsAbgangListeGefall")) == requests; }, 15000));
        s.manager.ShowLastView();
        QVERIFY(QTest::qWaitFor([&] { return s.fake() && s.finished.last() == s.fake(); }, 15000));
        QCOMPARE(s.current(), QStringLiteral("fnBelegeUebersichtKommissionieren"));
        if (order == u"away" || order == u"listLoad")
            QVERIFY(m_env.settled());
        if (order == u"listLoad")
            QCOMPARE(m_env.count(QStringLiteral("LbsAbgangListeGefall")), 2);
        if (order == u"duringReload") {
            m_env.server().addFault(ServerFault::delayed(QStringLiteral("DaPosGet"), 1500, 1));
        }
        auto cargo = std::make_shared<TvaqTarnCargoParamsPositionen>();
        cargo->BelegeModel = s.kommissionieren.get();
        const qsizetype shows = s.finished.size();
        s.fake()->DoFinish(fnBelegePositionenKommissionieren, cargo);
        QVERIFY(QTest::qWaitFor([&] { return s.finished.size() > shows && s.finished.last() == v; }, 15000));
        if (order == u"afterReload")
            QVERIFY2(m_env.count(QStringLiteral("DaPosUpdate")) == 0, "the post answered before the reload");
        QVERIFY(m_env.settled());
        m_env.server().clearFaults();

        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
        QCOMPARE(reserviert(cGuid10012), vorher + 5);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), vorher + 5);
        QCOMPARE(state(v), QStringLiteral("scan"));
        Table *positionen = v->BelegModel()->memDaPos;
        QVERIFY(positionen->locate(QStringLiteral("dap_id"), 10012));
        QCOMPARE(positionen->field(QStringLiteral("dap_mengeks"))->asFloat(), vorher + 5);
    }

    // The position's save refused after the view was left (the booking-out post answered
    // late): the error names document, position and the booked total, since the view that
    // could show them is gone.
    void refusedSaveAfterLeaving()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        const double vorher = pos(10012, "dap_mengeks").toDouble();
        m_env.server().addFault(ServerFault::delayed(QStringLiteral("LbsAbgangListeGefall"), 600));
        ServerFault refused;
        refused.kind = ServerFault::Kind::ErrorEnvelope;
        refused.command = QStringLiteral("DaPosUpdate");
        refused.errorText = QStringLiteral("Position gesperrt");
        refused.times = 1;
        m_env.server().addFault(refused);
        scan(cNuesse5008);
        QVERIFY(QTest::qWaitFor([&] { return m_env.count(QStringLiteral("LbsAbgangListeGefall")) == 2; }, 15000));
        s.manager.ShowLastView();
        QVERIFY(QTest::qWaitFor([&] { return s.fake() && s.finished.last() == s.fake(); }, 15000));
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
        QCOMPARE(reserviert(cGuid10012), vorher + 5);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), vorher);
        QCOMPARE(m_env.log.filter(QRegularExpression("^E:")), QStringList{"E:" + TvaqTarnModelBelege::cFehlerSpeichern});
        QCOMPARE(m_env.details.filter(TvaqTarnModelBelege::cFehlerSpeichern),
                 QStringList{TvaqTarnModelBelege::cFehlerSpeichern
                             + QStringLiteral("|Position gesperrt\nBeleg AB240501 Mueller Haustechnik GmbH, Position 2 / "
                                              "4712 Muttern M6 verzinkt, DIN 934, Menge %1")
                                   .arg(QLocale(QLocale::German).toString(vorher + 5, 'f', 3))});
    }

    // A save of the position refused (or lost before the server had it) right after an
    // immediate booking: the quantity state on that row with the booked total, which the next
    // "Speichern" stores.
    void refusedSaveAfterBooking_data()
    {
        QTest::addColumn<ServerFault::Kind>("kind");
        QTest::newRow("refused") << ServerFault::Kind::ErrorEnvelope;
        QTest::newRow("connection lost before it was carried out") << ServerFault::Kind::DropConnection;
    }
    void refusedSaveAfterBooking()
    {
        QFETCH(ServerFault::Kind, kind);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *v = s.view();
        const double vorher = pos(10012, "dap_mengeks").toDouble();
        ServerFault refused;
        refused.kind = kind;
        refused.command = QStringLiteral("DaPosUpdate");
        refused.times = 1;
        m_env.server().addFault(refused);
        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
        QCOMPARE(reserviert(cGuid10012), vorher + 5);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), vorher);
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(v->edtMengeKS->value(), vorher + 5);
        QCOMPARE(v->BelegModel()->memDaPos->field(QStringLiteral("dap_id"))->asInteger(), 10012);

        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 2);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), vorher + 5);
        QCOMPARE(reserviert(cGuid10012), vorher + 5);
        QCOMPARE(state(v), QStringLiteral("scan"));
    }

    // A quantity typed by hand with corrections is saved as the edit shows it: editing keys
    // in the key buffer make it no scan, however long it is.
    void correctedQuantity()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        scan(QStringLiteral("9002"));
        type(QStringLiteral("1234567"));
        for (int i = 0; i < 6; ++i)
            press(Qt::Key_Backspace);
        type(QStringLiteral("3"));
        QCOMPARE(v->MengeKSBuffer().size(), 14);
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QVERIFY2(!m_env.log.contains(QStringLiteral("W:Barcode konnte nicht decodiert werden")),
                 qPrintable(m_env.log.join(u'|')));
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), 13.0);
    }

    // Keys typed before the quantity was entered anew (left with Tab and tapped again, or its
    // whole text selected and typed over) are no part of a scan: a correction by hand saves at
    // the first Enter, a weight code typed over the selection or after the tap is decoded, and
    // a code that does not decode still saves nothing.
    void keysBeforeANewEntry_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<bool>("verlassen"); // Tab, then a tap into the quantity
        QTest::addColumn<bool>("auswahl");   // Ctrl+A
        QTest::addColumn<QString>("danach");
        QTest::addColumn<double>("gespeichert"); // -1: nothing saved

        const QString gewicht = QStringLiteral("2123456012505"); // 1,25
        QTest::newRow("Korrektur nach Tab und Tippen") << "1234567890123" << true << true << "2" << 2.0;
        QTest::newRow("Korrektur über die Auswahl") << "1234567890123" << false << true << "2" << 2.0;
        QTest::newRow("Gewichtscode über die Auswahl") << "5" << false << true << gewicht << 1.25;
        QTest::newRow("Gewichtscode nach Tab und Tippen") << "5" << true << false << gewicht << 1.25;
        QTest::newRow("nicht decodierbar über die Auswahl") << "5" << false << true << "4012345678901" << -1.0;
    }
    void keysBeforeANewEntry()
    {
        QFETCH(QString, vorher);
        QFETCH(bool, verlassen);
        QFETCH(bool, auswahl);
        QFETCH(QString, danach);
        QFETCH(double, gespeichert);

        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        scan(QStringLiteral("9002"));
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("menge"));
        type(vorher);
        if (verlassen) {
            press(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != v->edtMengeKS);
            tap(v->edtMengeKS);
            QTRY_COMPARE(QApplication::focusWidget(), v->edtMengeKS);
        }
        if (auswahl)
            press(Qt::Key_A, Qt::ControlModifier);
        type(danach);
        m_env.log.clear();
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        const bool nichtDecodiert = m_env.log.contains(QStringLiteral("W:Barcode konnte nicht decodiert werden"));
        QCOMPARE(nichtDecodiert, gespeichert < 0);
        QCOMPARE(state(v), gespeichert < 0 ? QStringLiteral("menge") : QStringLiteral("scan"));
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), std::max(gespeichert, 0.0));
    }

    // During quantity entry the actions that move or refilter the rows are off; save,
    // discard and the pad stay. A tap on "Erledigt Filter" then drops nothing.
    void actionsDuringQuantityEntry()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *v = s.view();
        const QList<QAction *> bewegen{v->actPosFilter,    v->actAbschliessenMitBelege, v->actAbschliessenOhneBeleg,
                                       v->actBelegDetails, v->actVersandartikel,        v->actDrucken,
                                       v->actDvw};
        const auto an = [&] {
            QStringList namen;
            for (QAction *a : bewegen)
                if (a->isEnabled())
                    namen << a->objectName();
            if (v->cbEinfuegeModus->isEnabled())
                namen << v->cbEinfuegeModus->objectName();
            return namen;
        };
        const QStringList vorher = an();
        QVERIFY2(vorher.size() == 8, qPrintable(vorher.join(u' ')));
        scan(QStringLiteral("9010"));
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(an(), QStringList());
        QVERIFY(v->actPosSpeichern->isEnabled() && v->actPosAbbrechen->isEnabled() && v->gbNumBlock->isVisible());
        type(QStringLiteral("2"));
        tap(v->btnPosFilter);
        QCOMPARE(v->BelegModel()->memDaPos->state(), TableState::Edit);
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(pos(10016, "dap_mengeks").toDouble(), 2.0);
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(an(), vorher);
    }

    // Insert mode applies to the next scan only: "Bearbeiten" of a sub-position with text
    // left in the input field edits that sub-position and inserts nothing.
    void editNeverInserts()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1002));
        TViewBelegDetail *v = s.view();
        v->edtArtNr->setText(QStringLiteral("9002"));
        tap(v->cbEinfuegeModus);
        QVERIFY(v->cbEinfuegeModus->isChecked());
        v->btvDaPos->focusDetailRow(1, 2);
        m_env.server().clearRequests();
        QVERIFY(s.navigate([&] { v->actPosSubBearbeiten->trigger(); }));
        QCOMPARE(m_env.count(QStringLiteral("DaPosInsert")), 0);
        QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenKommissionierenDetail"));
        const auto detail =
            std::dynamic_pointer_cast<TvaqTarnCargoParamsKommissionierenDetail>(s.fake()->Shows.last().Cargo);
        QVERIFY(detail);
        QCOMPARE(detail->PosGuid, QStringLiteral("{B0000000-0000-4000-8000-000000100223}"));
        QCOMPARE(detail->PosDatenTyp, TvaqLbPosTyp::ptGfPositionSub);
        QVERIFY(s.back());
    }

    // The weight edit shows what the row holds once editing starts: a position with a weight
    // saves its weight as the picked one.
    void weightOfTheRow()
    {
        m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = 0, dap_gewichtks = 0 WHERE dap_id = 10092"));
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        scan(QStringLiteral("5002"));
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(v->edtGewichtKs->value(), 1.25);
        type(QStringLiteral("1"));
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(pos(10092, "dap_mengeks").toDouble(), 1.0);
        QCOMPARE(pos(10092, "dap_gewichtks").toDouble(), 1.25);
    }

    // A scanned receipt on a partly picked position is booked with the open quantity
    // (ordered less picked): 100 ordered, 40 picked, and those 40 reserved in the sample (stock
    // and document agree; picked without a reservation, the position would take the server's
    // 0 first).
    void bookingOutSendsTheOpenQuantity()
    {
        const QString guid = QStringLiteral("{A0000000-0000-4000-8000-000000010052}");
        PositionenScreen s(m_env);
        QVERIFY(s.open(1005));
        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        const auto requests = m_env.server().requests(QStringLiteral("LbsAbgangListeGefall"));
        QVERIFY2(requests.size() == 2, qPrintable(m_env.commands().join(u',') + u' ' + m_env.log.join(u'|')));
        for (const auto &request : requests) {
            QCOMPARE(request.params.text(QStringLiteral("Guid")), guid);
            QCOMPARE(request.params.text(QStringLiteral("Bestellt")).toDouble(), 100.0);
            QCOMPARE(request.params.text(QStringLiteral("Offen")).toDouble(), 60.0);
        }
    }

    void agreeBeforeBooking_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::newRow("set so in the database") << "db";
        QTest::newRow("save refused after the view was left") << "verlassen";
        QTest::newRow("Verwerfen after a refused save") << "verwerfen";
    }
    // Position 10093 (ordered 5) with 5 reserved and 0 picked, reached three ways. The next
    // scan of the receipt first writes the server's 5 into the position and says so; then
    // nothing is open, nothing more is reserved, and the detail view is offered instead.
    void agreeBeforeBooking()
    {
        QFETCH(QString, weg);
        const auto cleanup = qScopeGuard([&] { zuruecksetzen(10093, cGuid10093); });
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        ServerFault refused;
        refused.kind = ServerFault::Kind::ErrorEnvelope;
        refused.command = QStringLiteral("DaPosUpdate");
        refused.times = 1;
        if (weg == u"db") {
            reservieren(cGuid10093, 11, 5);
        } else if (weg == u"verwerfen") {
            m_env.server().addFault(refused);
            scan(cNuesse5008);
            QVERIFY(m_env.settled());
            QCOMPARE(state(v), QStringLiteral("menge"));
            QCOMPARE(v->edtMengeKS->value(), 5.0);
            press(Qt::Key_Escape);
            QVERIFY(m_env.settled());
            QCOMPARE(state(v), QStringLiteral("scan"));
        } else {
            m_env.server().addFault(ServerFault::delayed(QStringLiteral("LbsAbgangListeGefall"), 600));
            m_env.server().addFault(refused);
            scan(cNuesse5008);
            QVERIFY(QTest::qWaitFor([&] { return m_env.count(QStringLiteral("LbsAbgangListeGefall")) == 2; }, 15000));
            s.manager.ShowLastView();
            QVERIFY(QTest::qWaitFor([&] { return s.fake() && s.finished.last() == s.fake(); }, 15000));
            QVERIFY(QTest::qWaitFor([&] { return m_env.count(QStringLiteral("DaPosUpdate")) == 1; }, 15000));
            QVERIFY(m_env.settled());
            m_env.server().clearFaults();
            QVERIFY(s.open(1009));
        }
        QCOMPARE(reserviert(cGuid10093), 5.0);
        QCOMPARE(pos(10093, "dap_mengeks").toDouble(), 0.0);

        QVERIFY(m_env.clearRecords());
        QVERIFY(s.navigate([&] { scan(cNuesse5008); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenKommissionierenDetail"));
        // The list again after the row was read: the total written is not older than the row.
        QCOMPARE(m_env.count(QStringLiteral("LbsAbgangListeGefall")), 2);
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 1);
        QVERIFY2(m_env.log.contains(cBerichtigt10093), qPrintable(m_env.log.join(u'|')));
        QCOMPARE(reserviert(cGuid10093), 5.0);
        QCOMPARE(pos(10093, "dap_mengeks").toDouble(), 5.0);
        QCOMPARE(pos(10093, "dap_fertig").toString(), QStringLiteral("J"));
        QVERIFY(s.back());
        Table *positionen = v->BelegModel()->memDaPos;
        QVERIFY(positionen->locate(QStringLiteral("dap_id"), 10093));
        QCOMPARE(positionen->field(QStringLiteral("dap_mengeks"))->asFloat(), 5.0);
    }

    // Position 10012 (ordered 500) with 100 reserved and 0 picked: the scan first writes the
    // 100 into it; the 5 scanned are then booked with 400 open, which the post sends.
    void agreeThenBook()
    {
        zuruecksetzen(10012, cGuid10012);
        const auto cleanup = qScopeGuard([&] { zuruecksetzen(10012, cGuid10012); });
        reservieren(cGuid10012, 11, 100);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        QVERIFY(m_env.clearRecords());
        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        const QString liste = QStringLiteral("LbsAbgangListeGefall");
        QCOMPARE(m_env.commands(), (QStringList{liste, QStringLiteral("DaPosGet"), liste, QStringLiteral("DaPosUpdate"),
                                                liste, QStringLiteral("DaPosUpdate")}));
        const auto post = m_env.server().requests(liste).last();
        QCOMPARE(post.params.text(QStringLiteral("Mode")), QStringLiteral("Update"));
        QCOMPARE(post.params.text(QStringLiteral("Bestellt")).toDouble(), 500.0);
        QCOMPARE(post.params.text(QStringLiteral("Offen")).toDouble(), 400.0);
        QVERIFY(m_env.log.contains(QStringLiteral("I:Beleg AB240501, Position 2 / 4712 Muttern M6: Menge von 0,000 auf "
                                                  "100,000 berichtigt, wie im Lager gebucht")));
        QCOMPARE(reserviert(cGuid10012), 105.0);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), 105.0);
        QCOMPARE(state(s.view()), QStringLiteral("scan"));
    }

    void otherTerminalBooksBetweenTheReads_data()
    {
        QTest::addColumn<bool>("zeileGespeichert");
        QTest::newRow("its row not saved yet") << false;
        QTest::newRow("its row saved") << true;
    }
    // Position 10012 (ordered 500) with 100 reserved and 0 picked. The list load's answer says
    // 100; while it is on its way another terminal reserves 20 more (and saves 120 into the
    // position, or not yet). The position takes the newest total, 120, and says so only when
    // it wrote it; the 5 scanned are booked with 380 open; nothing ever lowered the position.
    void otherTerminalBooksBetweenTheReads()
    {
        QFETCH(bool, zeileGespeichert);
        zuruecksetzen(10012, cGuid10012);
        const auto cleanup = qScopeGuard([&] { zuruecksetzen(10012, cGuid10012); });
        reservieren(cGuid10012, 11, 100);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        QVERIFY(m_env.clearRecords());
        const QString liste = QStringLiteral("LbsAbgangListeGefall");
        ServerFault late;
        late.command = liste;
        late.delayMs = 800;
        late.times = 1;
        m_env.server().addFault(late);
        scan(cNuesse5008);
        QVERIFY(QTest::qWaitFor([&] { return m_env.count(liste) == 1; }, 15000));
        m_env.value(QStringLiteral("UPDATE lagerreservierung SET lrv_menge = 120 WHERE lrv_pos_guid = ?"), {cGuid10012});
        m_env.value(QStringLiteral("UPDATE lagerbestand SET menge_kom = menge_kom + 20 WHERE lbs_id = 11"));
        if (zeileGespeichert)
            m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = 120, dap_fertig = 'T' WHERE dap_id = 10012"));
        QVERIFY(m_env.settled());

        QStringList erwartet{liste, QStringLiteral("DaPosGet"), liste};
        if (!zeileGespeichert)
            erwartet << QStringLiteral("DaPosUpdate");
        erwartet << liste << QStringLiteral("DaPosUpdate");
        QCOMPARE(m_env.commands(), erwartet);
        for (const LoggedRequest &save : m_env.server().requests(QStringLiteral("DaPosUpdate")))
            QVERIFY2(save.params.text(QStringLiteral("dap_mengeks")).toDouble() >= 120,
                     qPrintable(save.params.text(QStringLiteral("dap_mengeks"))));
        const auto post = m_env.server().requests(liste).last();
        QCOMPARE(post.params.text(QStringLiteral("Mode")), QStringLiteral("Update"));
        QCOMPARE(post.params.text(QStringLiteral("Offen")).toDouble(), 380.0);
        QCOMPARE(m_env.log.filter(QStringLiteral("berichtigt")),
                 zeileGespeichert ? QStringList()
                                  : QStringList{QStringLiteral("I:Beleg AB240501, Position 2 / 4712 Muttern M6: Menge "
                                                               "von 0,000 auf 120,000 berichtigt, wie im Lager gebucht")});
        QCOMPARE(reserviert(cGuid10012), 125.0);
        QCOMPARE(pos(10012, "dap_mengeks").toDouble(), 125.0);
        QCOMPARE(state(s.view()), QStringLiteral("scan"));
    }

    void withoutTotal_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("list load") << "Get";
        QTest::newRow("post") << "Update";
    }
    // Answers without "MengeGesamt" correct and save nothing. Position 10093 (ordered 5) with 3
    // reserved and picked: the list load without a total leaves it, and the scanned 5 are not
    // booked onto the 2 open (the picking detail view is offered). With nothing reserved or
    // picked, the 5 are booked; the post's answer without a total is not saved into it.
    void withoutTotal()
    {
        QFETCH(QString, mode);
        const bool laden = mode == u"Get";
        if (laden) {
            reservieren(cGuid10093, 11, 3);
            m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = 3, dap_fertig = 'T' WHERE dap_id = 10093"));
        }
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        QVERIFY(m_env.clearRecords());
        ServerFault ohne;
        ohne.kind = ServerFault::Kind::OmitTotal;
        ohne.command = QStringLiteral("LbsAbgangListeGefall");
        ohne.mode = mode;
        m_env.server().addFault(ohne);
        if (laden) {
            QVERIFY(s.navigate([&] { scan(cNuesse5008); }));
            QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenKommissionierenDetail"));
        } else {
            scan(cNuesse5008);
            QVERIFY(m_env.settled());
            QCOMPARE(state(s.view()), QStringLiteral("scan"));
        }
        QVERIFY(m_env.log.filter(QStringLiteral("berichtigt")).isEmpty());
        QCOMPARE(m_env.count(QStringLiteral("DaPosGet")), 0);
        QCOMPARE(m_env.count(QStringLiteral("DaPosUpdate")), 0);
        QCOMPARE(reserviert(cGuid10093), laden ? 3.0 : 5.0);
        QCOMPARE(pos(10093, "dap_mengeks").toDouble(), laden ? 3.0 : 0.0);
    }

    // With the completed-rows filter on, the position the server's total completes leaves the
    // rows: no detail view is opened for whichever row is current then.
    void agreeCompletesUnderTheFilter()
    {
        const auto cleanup = qScopeGuard([&] { zuruecksetzen(10093, cGuid10093); });
        reservieren(cGuid10093, 11, 5);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        v->actPosFilter->trigger();
        QVERIFY(m_env.clearRecords());
        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        QTest::qWait(50);
        QCOMPARE(s.view(), v);
        QVERIFY2(m_env.log.contains(cBerichtigt10093), qPrintable(m_env.log.join(u'|')));
        QCOMPARE(pos(10093, "dap_mengeks").toDouble(), 5.0);
        QCOMPARE(reserviert(cGuid10093), 5.0);
        QVERIFY(!v->BelegModel()->memDaPos->locate(QStringLiteral("dap_id"), 10093));
        QCOMPARE(state(v), QStringLiteral("scan"));
    }

    void agreeRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<ServerFault::Kind>("kind");
        QTest::newRow("save refused") << "DaPosUpdate" << ServerFault::Kind::ErrorEnvelope;
        QTest::newRow("save lost, not carried out") << "DaPosUpdate" << ServerFault::Kind::DropConnection;
        QTest::newRow("rows not read") << "DaPosGet" << ServerFault::Kind::ErrorEnvelope;
    }
    // The position cannot be brought into agreement: nothing is booked, the position keeps
    // what the server has.
    void agreeRefused()
    {
        QFETCH(QString, command);
        QFETCH(ServerFault::Kind, kind);
        const auto cleanup = qScopeGuard([&] { zuruecksetzen(10093, cGuid10093); });
        reservieren(cGuid10093, 11, 5);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        ServerFault fault;
        fault.kind = kind;
        fault.command = command;
        fault.times = 1;
        m_env.server().addFault(fault);
        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        QTest::qWait(50);
        QCOMPARE(s.view(), v);
        QCOMPARE(m_env.count(QStringLiteral("LbsAbgangListeGefall")), command == u"DaPosGet" ? 1 : 2);
        QVERIFY2(!m_env.log.filter(QStringLiteral("E:")).isEmpty(), qPrintable(m_env.log.join(u'|')));
        QVERIFY(!m_env.log.contains(cBerichtigt10093));
        QCOMPARE(reserviert(cGuid10093), 5.0);
        QCOMPARE(pos(10093, "dap_mengeks").toDouble(), 0.0);
        // Read, the rows take a scan again; unread, none until they are.
        if (command == u"DaPosGet")
            QVERIFY(!v->edtArtNr->isEnabled());
        else
            QCOMPARE(state(v), QStringLiteral("scan"));
    }

    // Left as they are: a position with sub-positions (its list holds none of their
    // reservations; the booking's total is written after the booking, as ever) and a position
    // without stock booking, whose quantity was typed by hand (it loads no list).
    void agreeLeavesOthers()
    {
        const auto cleanup = qScopeGuard([&] {
            zuruecksetzen(10022, cGuid10022);
            m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = 0, dap_fertig = '' WHERE dap_id = 10091"));
        });
        reservieren(cGuid10022, 4, 12);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1002));
        QVERIFY(m_env.clearRecords());
        scan(cOel5003);
        QVERIFY(m_env.settled());
        const QString liste = QStringLiteral("LbsAbgangListeGefall");
        QCOMPARE(m_env.commands(), (QStringList{liste, liste, QStringLiteral("DaPosUpdate")}));
        QVERIFY(m_env.log.filter(QStringLiteral("berichtigt")).isEmpty());
        QCOMPARE(reserviert(cGuid10022), 17.0);
        QCOMPARE(pos(10022, "dap_mengeks").toDouble(), 17.0);

        m_env.value(QStringLiteral("UPDATE dapos SET dap_mengeks = 2 WHERE dap_id = 10091"));
        QVERIFY(s.open(1009));
        QVERIFY(m_env.clearRecords());
        scan(QStringLiteral("9002"));
        QCOMPARE(state(s.view()), QStringLiteral("menge"));
        QCOMPARE(s.view()->edtMengeKS->value(), 2.0);
        press(Qt::Key_Escape);
        QVERIFY(m_env.settled());
        QVERIFY(m_env.commands().isEmpty());
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), 2.0);
    }

    // (Last: it closes the document the others work on.) A document picked by scanning alone:
    // a typed quantity, a weight code into the quantity, a GS1 code booked at once from its
    // receipt; then closed with a follow-up document, which
    // goes back once the server has closed the head.
    void scanWalk()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1009));
        TViewBelegDetail *v = s.view();
        QCOMPARE(state(v), QStringLiteral("scan"));

        scan(QStringLiteral("9002"));
        QCOMPARE(state(v), QStringLiteral("menge"));
        QCOMPARE(v->edtBez1->text(), QStringLiteral("Versandkarton klein"));
        type(QStringLiteral("3"));
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(pos(10091, "dap_mengeks").toDouble(), 3.0);
        QCOMPARE(pos(10091, "dap_fertig").toString(), QStringLiteral("J"));

        scan(QStringLiteral("5002"));
        QCOMPARE(state(v), QStringLiteral("menge"));
        type(QStringLiteral("2123456012505"));
        press(Qt::Key_Return);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(pos(10092, "dap_mengeks").toDouble(), 1.25);
        QCOMPARE(pos(10092, "dap_fertig").toString(), QStringLiteral("J"));

        scan(cNuesse5008);
        QVERIFY(m_env.settled());
        QCOMPARE(state(v), QStringLiteral("scan"));
        QCOMPARE(m_env.value(QStringLiteral("SELECT lrv_menge FROM lagerreservierung WHERE lrv_pos_guid = ? AND "
                                            "lrv_lbs_id = 11"),
                             {QStringLiteral("{A0000000-0000-4000-8000-000000010093}")})
                     .toDouble(),
                 5.0);
        QCOMPARE(pos(10093, "dap_mengeks").toDouble(), 5.0);
        QCOMPARE(pos(10093, "dap_fertig").toString(), QStringLiteral("J"));

        QVERIFY(s.navigate([&] { v->btnAbschliessenMitBelege->click(); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegeUebersichtKommissionieren"));
        QCOMPARE(m_env.value(QStringLiteral("SELECT dak_import || dak_belegart FROM dakopf WHERE dak_id = 1009")),
                 QVariant(QStringLiteral("J1")));
        bool loaded = false;
        s.kommissionieren->SetFilterSuchtext(QString(), [&](bool) { loaded = true; });
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 15000) && m_env.settled());
        QVERIFY(!s.kommissionieren->memDaKopf->locate(QStringLiteral("dak_id"), 1009));
    }
};

VAQ_TEST_MAIN(TestBelegDetailEingabe)
#include "tst_belegdetaileingabe.moc"
