#include "VaqBelegeEnv.h"
#include "VaqTestMain.h"

#include "VaqGridText.h"
#include "VaqPositionenScreen.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "screens/framework/TFormPopupBase.h"
#include "screens/views/TViewBelegDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridSizing.h"
#include "toolkit/grid/GridView.h"

#include <QApplication>
#include <QMessageBox>
#include <QSplitter>
#include <QTimer>
#include <QtTest>

using enum TTarnViewName;
using vaqtest::PositionenScreen;

namespace {

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// The section of a view's column in the grid (its band slot).
int sectionOf(GridView *AView, const QString &AColumn)
{
    const auto &sections = AView->sections();
    for (size_t s = 0; s < sections.size(); ++s)
        for (GridColumn *c : sections[s])
            if (c->name() == AColumn)
                return int(s);
    return -1;
}

QPoint centreOf(GridView *AGrid, const QModelIndex &AIndex)
{
    AGrid->scrollTo(AIndex);
    return AGrid->visualRect(AIndex).center();
}

void tap(GridView *AGrid, const QModelIndex &AIndex)
{
    QWidget *window = AGrid->window();
    const QPoint point = AGrid->viewport()->mapTo(window, centreOf(AGrid, AIndex));
    QTest::touchEvent(window, touchScreen()).press(0, point, window);
    QTest::touchEvent(window, touchScreen()).release(0, point, window);
}

// A double click as the platform delivers it: press, release, press, double click, release.
void doubleClick(GridView *AGrid, const QModelIndex &AIndex)
{
    const QPoint point = centreOf(AGrid, AIndex);
    QTest::mouseClick(AGrid->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(AGrid->viewport(), Qt::LeftButton, {}, point);
}

// Runs AHandle on the next modal window of class T once it shows. Polls from the event loop,
// so the window's own loop is not held up by a wait below it.
template <class T>
void onNextModal(std::function<void(T *)> AHandle)
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, AHandle] {
        auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        AHandle(modal);
    });
    poll->start();
}

// Answers the next message box with the button; keeps its text and text format, and the height
// of its lowest button.
void answerNextQuestion(QMessageBox::StandardButton AButton, QString *AText, int *AButtonHeight = nullptr)
{
    onNextModal<QMessageBox>([AButton, AText, AButtonHeight](QMessageBox *ABox) {
        *AText = ABox->text() + QStringLiteral("|") + QString::number(int(ABox->textFormat()));
        if (AButtonHeight) {
            *AButtonHeight = QWIDGETSIZE_MAX;
            for (const QAbstractButton *button : ABox->buttons())
                *AButtonHeight = std::min(*AButtonHeight, button->height());
        }
        ABox->button(AButton)->click();
    });
}

template <class TCargo>
std::shared_ptr<TCargo> shownCargo(PositionenScreen &AScreen)
{
    FakeTarnView *fake = AScreen.fake();
    return fake && !fake->Shows.isEmpty() ? std::dynamic_pointer_cast<TCargo>(fake->Shows.last().Cargo) : nullptr;
}

} // namespace

// The positions view: its show, the sidebar, closing and printing, the views it opens and the
// return from them.
class TestBelegDetail : public vaqtest::PositionenTestCase
{
    Q_OBJECT

private:
    QString lastParam(const QString &command, const QString &name)
    {
        const auto request = m_env.server().lastRequest(command);
        return request ? request->params.text(name, QStringLiteral("<none>")) : QStringLiteral("<no request>");
    }
    void setCloseMode(int mode)
    {
        m_env.setSetting(QStringLiteral("Kommissionieren"), QStringLiteral("BelegAbschliessenModus"), mode, "ValueInt");
    }

private Q_SLOTS:

    // A fresh open loads the layouts (first show), positions and sub-positions in one busy
    // phase and ends in the scan state on the first row, each position's sub-positions shown
    // under it; the headers name area and document. The sidebar offers what the settings
    // switch on.
    void showScanState()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1002));
        TViewBelegDetail *view = s.view();
        QVERIFY(view);
        // Each level's layout with that of the grid's detail level.
        QCOMPARE(m_env.commands().mid(m_env.commands().indexOf("ViewDataDatenGet")),
                 (QStringList{"ViewDataDatenGet", "ViewDataDatenGet", "ViewDataDatenGet", "ViewDataDatenGet",
                              "DaPosGet", "DaPosSubGet"}));
        QCOMPARE(s.finished.count(view), 1);
        QCOMPARE(view->MainHeaderText(), QStringLiteral("Kommissionieren - Kommissionierung Versand"));
        QCOMPARE(view->MainSubHeaderText(), QStringLiteral("AB240502 Schmidt Baumarkt"));
        QVERIFY(view->edtArtNr->isEnabled() && view->edtArtNr->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), view->edtArtNr);
        QVERIFY(!view->edtMengeKS->isEnabled());
        QVERIFY(!view->gbEingabeGewicht->isEnabled());
        QVERIFY(!view->gbNumBlock->isVisible());
        QVERIFY(!view->actPosSpeichern->isEnabled() && !view->actPosAbbrechen->isEnabled());
        QVERIFY(view->btvDaPos->isEnabled() && !view->btvDaPos->isUpdating());
        QCOMPARE(view->btvDaPos->focusedRecordIndex(), 0);
        QCOMPARE(view->EingabeFieldsDataBindingType(), TvaqLbPosTyp::ptGfPosition);
        QCOMPARE(view->edtBez1->text(), QStringLiteral("Schrauben M6x40"));
        QVERIFY(view->btvDaPos->isDetailExpanded(1)); // the oil with its three batches
        QCOMPARE(view->btvDaPos->gridModel()->detailCount(1), 3);
        QCOMPARE(view->BelegModel()->PosFilter(), TPosFilterMode::pfmDisable);

        QVERIFY(view->actDvw->isVisible() && view->actVersandartikel->isVisible() && view->actDrucken->isVisible());
        QCOMPARE(view->DruckenDruckart(), QStringLiteral("LIEFERSCHEIN"));
        QVERIFY(view->btvDaPos->column(QStringLiteral("btvDaPos_AnzDvw"))->isVisible());
        QVERIFY(!view->btvDaPos->column(QStringLiteral("btvDaPos_HasSubPos"))->isVisible());
        // The goods-receipt view never offers the shipping articles.
        QVERIFY(s.back());
        QVERIFY(s.open(2001, true));
        QVERIFY(!s.view()->actVersandartikel->isVisible() && !s.view()->actVersandartikel->isEnabled());
        QCOMPARE(s.view()->MainHeaderText(), QStringLiteral("Wareneingang"));
    }

    // A failed position or sub-position load (here on the return from another view) still
    // ends the show, and says so; scanning, editing, insert mode and closing stay off, and
    // the model checks no scan against the failed list, until a load succeeds.
    void failedLoad_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<ServerFault::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("positions refused") << "DaPosGet" << ServerFault::Kind::ErrorEnvelope << "Testfehler";
        QTest::newRow("sub-positions refused") << "DaPosSubGet" << ServerFault::Kind::ErrorEnvelope << "Testfehler";
        QTest::newRow("positions, connection lost") << "DaPosGet" << ServerFault::Kind::DropConnection << "";
    }
    void failedLoad()
    {
        QFETCH(QString, command);
        QFETCH(ServerFault::Kind, kind);
        QFETCH(QString, text);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *v = s.view();
        QVERIFY(s.navigate([&] { v->btnBelegDetails->click(); }));
        ServerFault fault;
        fault.kind = kind;
        fault.command = command;
        m_env.server().addFault(fault);
        m_env.log.clear();
        const qsizetype shows = s.finished.count(v);
        QVERIFY(s.back());
        QCOMPARE(s.view(), v);
        QCOMPARE(s.finished.count(v), shows + 1);
        QCOMPARE(m_env.busy, 0);

        const QString meldung = QStringLiteral("E:") + TvaqTarnModelBelege::cPositionenNichtGeladen;
        QVERIFY2(m_env.log.contains(meldung), qPrintable(m_env.log.join(u'|')));
        QVERIFY(!v->BelegModel()->PositionenLadeFehler().isEmpty());
        if (!text.isEmpty())
            QCOMPARE(v->BelegModel()->PositionenLadeFehler(), text);
        const auto aus = [v] {
            QStringList an;
            for (QAction *a : {v->actAbschliessenMitBelege, v->actAbschliessenOhneBeleg, v->actPosBearbeiten,
                               v->actSetPosBearbeiten, v->actPosSubBearbeiten})
                if (a->isEnabled())
                    an << a->objectName();
            if (v->edtArtNr->isEnabled())
                an << v->edtArtNr->objectName();
            if (v->cbEinfuegeModus->isEnabled())
                an << v->cbEinfuegeModus->objectName();
            return an;
        };
        QCOMPARE(aus(), QStringList());
        QVERIFY(QApplication::focusWidget() != v->edtArtNr);

        // The model refuses a scan of an article of the document instead of looking it up.
        TPositionEingabeResultV10 antwort;
        TTarnAddNewPositionParams params;
        v->BelegModel()->PositionLadeEingabeV10Async(QStringLiteral("4711"), 0, TvaqLbPosTyp::ptGfPosition, params,
                                                     [&](const TPositionEingabeResultV10 &r) { antwort = r; });
        QVERIFY(!antwort.Success);
        QCOMPARE(antwort.Info, TvaqTarnModelBelege::cPositionenNichtGeladen);

        // A good load turns everything on again.
        m_env.server().clearFaults();
        QVERIFY(s.back());
        QVERIFY(s.open(1001));
        QCOMPARE(aus().size(), 7);
        QCOMPARE(QApplication::focusWidget(), v->edtArtNr);
        QVERIFY(v->BelegModel()->PositionenGeladen());
    }

    // Close mode 0 offers both close actions, 1 only "mit Beleg", 2 only "ohne Beleg"; any
    // other mode keeps what the show before offered. Visible exactly when enabled.
    void closeModes()
    {
        PositionenScreen s(m_env);
        const auto shown = [&](int mode) {
            setCloseMode(mode);
            if (!s.open(1001))
                return QStringLiteral("not shown");
            TViewBelegDetail *v = s.view();
            const QString result = QStringLiteral("%1%2/%3%4")
                                       .arg(v->actAbschliessenMitBelege->isEnabled())
                                       .arg(v->actAbschliessenMitBelege->isVisible())
                                       .arg(v->actAbschliessenOhneBeleg->isEnabled())
                                       .arg(v->actAbschliessenOhneBeleg->isVisible());
            s.back();
            return result;
        };
        QCOMPARE(shown(1), QStringLiteral("11/00"));
        QCOMPARE(shown(7), QStringLiteral("11/00"));
        QCOMPARE(shown(2), QStringLiteral("00/11"));
        QCOMPARE(shown(7), QStringLiteral("00/11"));
        QCOMPARE(shown(0), QStringLiteral("11/11"));
        setCloseMode(0);
    }

    // Printing: the area's print type goes to the server and the file it names is opened; an
    // area without a print type hides "Drucken".
    void print()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        s.view()->btnDrucken->click();
        QVERIFY(QTest::qWaitFor([&] { return !m_env.opener->opened.isEmpty(); }, 15000));
        QCOMPARE(lastParam("GefallDruck", "Druckart"), QStringLiteral("LIEFERSCHEIN"));
        QCOMPARE(lastParam("GefallDruck", "GfNr"), QStringLiteral("AB240501"));
        QVERIFY(m_env.settled());
        QVERIFY(s.back());
        QVERIFY(s.open(1009));
        QVERIFY(!s.view()->actDrucken->isVisible() && !s.view()->actDrucken->isEnabled());
        QVERIFY(s.view()->DruckenDruckart().isEmpty());
    }

    // "Erledigt Filter" hides the completed rows and counts them in its caption; leaving for
    // the detail view and coming back restores filter, position and sub-position; a fresh
    // open starts without filter on the first row.
    void filterAndReturn()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1005));
        TViewBelegDetail *view = s.view();
        TvaqTarnModelBelege *model = view->BelegModel();
        QCOMPARE(view->actPosFilter->text(), QStringLiteral("Erledigt Filter"));
        QCOMPARE(view->actPosFilter->ImageIndex(), 6);
        view->btnPosFilter->click();
        QCOMPARE(model->PosFilter(), TPosFilterMode::pfmEnable);
        QCOMPARE(view->actPosFilter->text(), QStringLiteral("Erledigt Filter\n( Anzahl 2 / 1)"));
        QCOMPARE(view->actPosFilter->ImageIndex(), 4);
        QCOMPARE(model->memDaPos->recordCount(), 2);

        // The second batch of the oil (10053: now the second visible position).
        GridView *grid = view->btvDaPos;
        grid->focusDetailRow(1, 1);
        QCOMPARE(view->EingabeFieldsDataBindingType(), TvaqLbPosTyp::ptGfPositionSub);
        const QString batch = model->memDaPosSub->field(QStringLiteral("das_fsguid"))->asString();
        QVERIFY(s.navigate([&] { view->actPosSubBearbeiten->trigger(); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenKommissionierenDetail"));
        QCOMPARE(model->PosFilter(), TPosFilterMode::pfmWaseEnabled);
        QVERIFY(model->memDaPos->controlsDisabled() && model->memDaPosSub->controlsDisabled());

        QVERIFY(s.back());
        QCOMPARE(s.view(), view);
        QCOMPARE(model->PosFilter(), TPosFilterMode::pfmEnable);
        QCOMPARE(view->actPosFilter->text(), QStringLiteral("Erledigt Filter\n( Anzahl 2 / 1)"));
        QVERIFY(!model->memDaPos->controlsDisabled() && !model->memDaPosSub->controlsDisabled());
        QCOMPARE(grid->focusedView(), view->btvDaPosSub);
        QCOMPARE(grid->focusedRecordIndex(), 1);
        QCOMPARE(grid->focusedDetailRowIndex(), 1);
        QCOMPARE(model->memDaPosSub->field(QStringLiteral("das_fsguid"))->asString(), batch);

        QVERIFY(s.back()); // the overview
        QVERIFY(s.open(1005));
        QCOMPARE(model->PosFilter(), TPosFilterMode::pfmDisable);
        QCOMPARE(model->memDaPos->recordCount(), 4);
        QCOMPARE(grid->focusedView(), grid);
        QCOMPARE(grid->focusedRecordIndex(), 0);
        QCOMPARE(view->actPosFilter->text(), QStringLiteral("Erledigt Filter"));
    }

    // A reopen, from the overview or back from a detail view, builds the positions grid once
    // and measures its values in one pass, after both tables are read: a sub-position's
    // quantity changed on the server meanwhile widens its column, and no quantity is cut.
    void reopenBuildsAndMeasuresOnce()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1005));
        TViewBelegDetail *view = s.view();
        GridView *grid = view->btvDaPos;
        const int section = sectionOf(grid, QStringLiteral("btvDaPos_dap_menge"));
        QVERIFY(section >= 0);
        const QStringList mengen{QStringLiteral("dap_menge"), QStringLiteral("das_menge")};
        for (const double menge : {1234567.5, 987654321.5}) {
            const bool ausDemDetail = menge > 1e8;
            if (ausDemDetail)
                QVERIFY(s.navigate([&] { view->actPosBearbeiten->trigger(); }));
            else
                QVERIFY(s.back());
            m_env.value(QStringLiteral("UPDATE dapossub SET das_menge = ? WHERE das_id = 100531"), {menge});
            const int need = grid->sectionNeed(section);
            const qint64 passes = GridSizing::measuring().passes;
            const int resets = grid->gridModel()->resetCount();
            QVERIFY(ausDemDetail ? s.back() : s.open(1005));
            QCOMPARE(s.view(), view);
            QCOMPARE(GridSizing::measuring().passes - passes, 1);
            QCOMPARE(grid->gridModel()->resetCount() - resets, 1);
            QVERIFY2(grid->sectionNeed(section) > need,
                     qPrintable(QStringLiteral("%1 -> %2").arg(need).arg(grid->sectionNeed(section))));
            QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(grid, mengen)), QStringList());
        }
    }

    // The information frame: 80 pixels at first, folded to one pixel for a head without
    // texts, and the height the user gave it on the next show with texts.
    void infoFrameHeights()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *view = s.view();
        QCOMPARE(view->cxSplitter1->sizes().value(0), 80);
        QVERIFY(s.back());
        QVERIFY(s.open(1002)); // no information texts
        QCOMPARE(view->cxSplitter1->sizes().value(0), 1);
        QVERIFY(s.back());
        QCOMPARE(view->SplitterHeight(), 80); // a folded frame is not kept
        QVERIFY(s.open(1001));
        const int total = view->cxSplitter1->sizes().value(0) + view->cxSplitter1->sizes().value(1);
        view->cxSplitter1->setSizes({150, total - 150});
        QVERIFY(s.back());
        QCOMPARE(view->SplitterHeight(), 150);
        QVERIFY(s.open(1003));
        QCOMPARE(view->cxSplitter1->sizes().value(0), 150);
    }

    // Closing asks a question with the server's reason as plain text, its buttons a finger's
    // size; "No" sends nothing.
    // "Yes" closes and goes back once the server has answered, also after a refused close.
    void closeQuestion()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        QString question;
        int buttonHeight = 0;
        answerNextQuestion(QMessageBox::No, &question, &buttonHeight);
        s.view()->btnAbschliessenMitBelege->click();
        QVERIFY(QTest::qWaitFor([&] { return !question.isEmpty(); }, 15000));
        QCOMPARE(question, QStringLiteral("Es ist keine Position abgeschlossen|%1").arg(int(Qt::PlainText)));
        QVERIFY2(buttonHeight >= 40, qPrintable(QString::number(buttonHeight))); // a finger's size
        QVERIFY(m_env.settled());
        QCOMPARE(m_env.count("DaKopfUpdate"), 0);
        QVERIFY(s.view());

        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("DaKopfUpdate");
        fault.delayMs = 200;
        m_env.server().addFault(fault);
        question.clear();
        answerNextQuestion(QMessageBox::Yes, &question);
        QVERIFY(s.navigate([&] { s.view()->btnAbschliessenOhneBeleg->click(); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegeUebersichtKommissionieren"));
        QCOMPARE(lastParam("DaKopfUpdate", "BelegArt"), QStringLiteral("2"));
        QCOMPARE(m_env.server().lastRequest("DaKopfUpdate")->errorCode, QStringLiteral("X99"));
        QVERIFY2(m_env.log.contains(QStringLiteral("E:Testfehler")), qPrintable(m_env.log.join(u'|')));
        QCOMPARE(m_env.value("SELECT dak_import FROM dakopf WHERE dak_id = 1001").toString(), QStringLiteral("N"));
    }

    // Closing whose answer is lost: the head read back decides, the view goes back once it has.
    // Closed: once on the server, a lasting text, the overview without the head, so it cannot
    // be closed again. Not closed: one error, the head still listed, a second close goes through.
    void closeUnknownOutcome_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("closed, connection dropped") << "dropafter";
        QTest::newRow("not closed") << "drop";
    }
    void closeUnknownOutcome()
    {
        QFETCH(QString, fault);
        const bool closed = fault == u"dropafter";
        QString question;
        setCloseMode(0);
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        m_env.server().addFault(vaqtest::lostAnswer(QStringLiteral("DaKopfUpdate"), fault));
        answerNextQuestion(QMessageBox::Yes, &question);
        QVERIFY(s.navigate([&] { s.view()->btnAbschliessenMitBelege->click(); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegeUebersichtKommissionieren"));
        QCOMPARE(m_env.count("DaKopfUpdate"), 1);
        QCOMPARE(m_env.value("SELECT dak_import FROM dakopf WHERE dak_id = 1001").toString(),
                 closed ? QStringLiteral("J") : QStringLiteral("N"));
        QCOMPARE(m_env.log.filter(QRegularExpression("^E:")),
                 closed ? QStringList() : QStringList{"E:" + cTarnNichtAusgefuehrt});
        QCOMPARE(m_env.log.contains("I:" + cTarnDochAusgefuehrt), closed);

        // The overview lists the open heads again.
        TvaqTarnModelBelege *model = s.kommissionieren.get();
        std::optional<bool> loaded;
        model->LadeDaBereichAsync([&](bool ok) { loaded = ok; });
        QVERIFY(QTest::qWaitFor([&] { return loaded.value_or(false); }, 15000) && m_env.settled());
        QCOMPARE(model->memDaKopf->locate(QStringLiteral("dak_id"), 1001), !closed);
        if (closed)
            return;
        QVERIFY(s.open(1001));
        answerNextQuestion(QMessageBox::Yes, &question);
        QVERIFY(s.navigate([&] { s.view()->btnAbschliessenMitBelege->click(); }));
        QCOMPARE(m_env.count("DaKopfUpdate"), 2);
        QCOMPARE(m_env.value("SELECT dak_import FROM dakopf WHERE dak_id = 1001").toString(), QStringLiteral("J"));
    }

    // Editing a row by Ctrl+E on the grid, a double click or a tapped row button opens the
    // picking detail view for it; in goods receipt a position opens the goods-receipt detail
    // view and a sub-position nothing.
    void editsOpenDetailViews()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1002));
        TViewBelegDetail *view = s.view();
        GridView *grid = view->btvDaPos;
        grid->focusRecord(1);
        grid->setFocus();
        QVERIFY(s.navigate([&] { QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier); }));
        auto detail = shownCargo<TvaqTarnCargoParamsKommissionierenDetail>(s);
        QVERIFY(detail);
        QCOMPARE(detail->PosGuid, QStringLiteral("{A0000000-0000-4000-8000-000000010022}"));
        QCOMPARE(detail->ArtNr, QStringLiteral("5001"));
        QCOMPARE(detail->PosDatenTyp, TvaqLbPosTyp::ptGfPosition);
        QCOMPARE(detail->LzrIdNr, 0);
        QVERIFY(!detail->DoFinishAfterPost);
        QCOMPARE(detail->BelegeModel.data(), view->BelegModel());
        QCOMPARE(s.fake()->Shows.size(), 1);

        QVERIFY(s.back());
        const int artnr = sectionOf(grid, QStringLiteral("btvDaPos_dap_artnr"));
        QVERIFY(s.navigate([&] {
            doubleClick(grid, grid->gridModel()->indexOfDetail(1, 2, artnr));
        }));
        detail = shownCargo<TvaqTarnCargoParamsKommissionierenDetail>(s);
        QVERIFY(detail);
        QCOMPARE(detail->PosGuid, QStringLiteral("{B0000000-0000-4000-8000-000000100223}"));
        QCOMPARE(detail->PosDatenTyp, TvaqLbPosTyp::ptGfPositionSub);

        QVERIFY(s.back());
        const int button = sectionOf(grid, QStringLiteral("btvDaPos_ActionPosBearbeiten"));
        QVERIFY(s.navigate([&] { tap(grid, grid->gridModel()->indexOfSourceRow(0, button)); }));
        detail = shownCargo<TvaqTarnCargoParamsKommissionierenDetail>(s);
        QVERIFY(detail);
        QCOMPARE(detail->PosGuid, QStringLiteral("{A0000000-0000-4000-8000-000000010021}"));
        QCOMPARE(s.fake()->Shows.size(), 3);

        QVERIFY(s.back());
        QVERIFY(s.back());
        QVERIFY(s.open(2001, true));
        TViewBelegDetail *we = s.view();
        we->btvDaPos->focusDetailRow(2, 0);
        m_env.server().clearRequests();
        we->actPosSubBearbeiten->trigger();
        QVERIFY(m_env.settled());
        QCOMPARE(s.view(), we);
        QVERIFY(m_env.commands().isEmpty());
        QVERIFY(s.navigate([&] { we->actPosBearbeiten->trigger(); }));
        QCOMPARE(s.current(), QStringLiteral("fnBelegePositionenWareneingangDetail"));
        QCOMPARE(shownCargo<TvaqTarnCargoParamsWareneingangDetail>(s)->BelegeModel.data(), we->BelegModel());
    }

    // The sidebar's other ways out, each with the cargo its view reads.
    void sidebarNavigation()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *view = s.view();
        QVERIFY(s.navigate([&] { view->btnDvw->click(); }));
        auto gefall = shownCargo<TvaqTarnCargoParamsDvwGefall>(s);
        QVERIFY(gefall);
        QCOMPARE(gefall->GfKreis + gefall->GfNr + QString::number(gefall->DakId), QStringLiteral("ABAB2405011001"));
        QVERIFY(s.back());
        QVERIFY(s.navigate([&] { view->btnBelegDetails->click(); }));
        QCOMPARE(shownCargo<TvaqTarnCargoParamsKopfDaten>(s)->BelegeModel.data(), view->BelegModel());
        QVERIFY(s.back());
        QVERIFY(s.navigate([&] { view->btnVersandartikel->click(); }));
        QCOMPARE(shownCargo<TvaqTarnCargoParamsVersandArtikel>(s)->BelegeModel.data(), view->BelegModel());
        QVERIFY(s.back());
        // The "Dvw" button of a row is pressable only for an article with files (6001).
        GridView *grid = view->btvDaPos;
        const int dvw = sectionOf(grid, QStringLiteral("btvDaPos_AnzDvw"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centreOf(grid, grid->gridModel()->indexOfSourceRow(0, dvw)));
        QCOMPARE(s.view(), view);
        QVERIFY(s.navigate([&] {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              centreOf(grid, grid->gridModel()->indexOfSourceRow(2, dvw)));
        }));
        QCOMPARE(shownCargo<TvaqTarnCargoParamsDvwArtikel>(s)->ArtNr, QStringLiteral("6001"));
    }

    // A click on the information text opens it in a popup captioned with the article; an
    // empty one opens nothing.
    void infoPopup()
    {
        PositionenScreen s(m_env);
        QVERIFY(s.open(1001));
        TViewBelegDetail *view = s.view();
        QTest::mouseClick(view->edtEingabeInfo->viewport(), Qt::LeftButton);
        QTest::qWait(50);
        QVERIFY(!QApplication::activeModalWidget());

        view->btvDaPos->focusRecord(1);
        QCOMPARE(view->edtEingabeInfo->toPlainText(), QStringLiteral("Im Karton zu 200"));
        QString caption;
        QString text;
        onNextModal<TTarnPopupMemoForm>([&](TTarnPopupMemoForm *APopup) {
            caption = APopup->windowTitle();
            text = APopup->edtMemo->toPlainText();
            APopup->close();
        });
        QTest::mouseClick(view->edtEingabeInfo->viewport(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !caption.isEmpty(); }, 10000));
        QCOMPARE(caption, QStringLiteral("Info: Muttern M6 verzinkt, DIN 934"));
        QCOMPARE(text, QStringLiteral("Im Karton zu 200"));
    }
};

VAQ_TEST_MAIN(TestBelegDetail)
#include "tst_belegdetail.moc"
