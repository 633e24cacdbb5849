/*
 * Builds the states of the document overviews and of the head view. The helpers stack:
 * OpenOverview logs in and taps a menu tile, OpenAbholung goes on to the second area, and
 * OpenKopfDaten opens the head view from there. Each begins with the login, so a state calls just
 * one of them and then adds its own typing or tapping. A null result means the state was not
 * reached, and the states turn it into false.
 */
#include "ScreenshotStates.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "lib/TestAppServer.h"
#include "screens/frames/TBelegInfoFrame.h"
#include "screens/views/TBaseViewBelegeUebersicht.h"
#include "screens/views/TViewKopfDaten.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxRichEdit.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QTest>

using enum TTarnViewName;

namespace {

// Logged in with one client, the menu tile tapped, the overview's show finished.
TBaseViewBelegeUebersicht *OpenOverview(ScreenshotContext &c, const char *ATile, TTarnViewName AView)
{
    if (!c.OpenTile(QString::fromLatin1(ATile), AView))
        return nullptr;
    // The cast gives null when the view on screen is of another class, so callers test the pointer
    // before using it.
    return qobject_cast<TBaseViewBelegeUebersicht *>(c.CurrentView());
}

// The picking overview on its second area ("Kommissionierung Abholung") with head AHead current.
TBaseViewBelegeUebersicht *OpenAbholung(ScreenshotContext &c, int AHead = 0)
{
    TBaseViewBelegeUebersicht *view = OpenOverview(c, "cxButton1", fnBelegeUebersichtKommissionieren);
    if (!view)
        return nullptr;
    GridView *areas = view->tvDaBereich;
    // Source row 1 is the second area, as rows count from 0. The grid model translates it into the
    // row on screen, and visualRect gives viewport coordinates, hence the click on the viewport.
    const QModelIndex area = areas->gridModel()->indexOfSourceRow(1, 0);
    QTest::mouseClick(areas->viewport(), Qt::LeftButton, {}, areas->visualRect(area).center());
    Table *heads = view->BelegModel()->memDaKopf;
    // Heads of the first area may still be in the table just after the click, so idle and not
    // empty would not prove enough. The first row must also carry area 2. The empty test comes
    // before valueAt, which needs a row 0.
    const auto loaded = [&] {
        return c.Form.AsyncWorkCount() <= 0 && !heads->isEmpty()
               && heads->valueAt(0, heads->field(QStringLiteral("dak_dabid"))->index()).toInt() == 2;
    };
    if (!c.WaitFor(loaded, QStringLiteral("Köpfe des zweiten Bereichs")))
        return nullptr;
    // With AHead 0 the current row stays as loaded. Otherwise the head must be among those just
    // loaded, so this runs after the wait.
    if (AHead != 0 && !heads->locate(QStringLiteral("dak_id"), AHead)) {
        c.Error = QStringLiteral("Kopf %1 fehlt").arg(AHead);
        return nullptr;
    }
    c.Settle();
    return view;
}

// The head view over the overview, on the overview's model (the positions view is not on this
// path yet).
TViewKopfDaten *OpenKopfDaten(ScreenshotContext &c)
{
    TBaseViewBelegeUebersicht *overview = OpenAbholung(c, 1008);
    if (!overview)
        return nullptr;
    // The head view gets the overview's own model, not a second one, and so finds head 1008
    // already current.
    auto cargo = std::make_shared<TvaqTarnCargoParamsKopfDaten>();
    cargo->BelegeModel = overview->BelegModel();
    c.Form.ViewManager()->ShowView(fnBelegeKopfDaten, false, cargo);
    if (!c.WaitForView(fnBelegeKopfDaten))
        return nullptr;
    return qobject_cast<TViewKopfDaten *>(c.CurrentView());
}

} // namespace

QList<ScreenshotState> BelegeStates()
{
    return {
        {QStringLiteral("kommissionieren"), QStringLiteral("Kommissionieren: Bereiche und Belege nach Datum"),
         [](ScreenshotContext &c) { return OpenOverview(c, "cxButton1", fnBelegeUebersichtKommissionieren) != nullptr; }},
        {QStringLiteral("kommissionieren-abholung"),
         QStringLiteral("Kommissionieren: zweiter Bereich, mehrzeilige Infotexte, ein Beleg weit in der Zukunft"),
         [](ScreenshotContext &c) { return OpenAbholung(c, 1008) != nullptr; }},
        {QStringLiteral("kommissionieren-suche"), QStringLiteral("Kommissionieren: Belegnummer gescannt"),
         [](ScreenshotContext &c) {
             // The filter field needs the focus first, because Type sends its keys to the window.
             // One remaining record shows that the search has taken effect, and WaitForView then
             // lets running work finish before the picture.
             TBaseViewBelegeUebersicht *view = OpenOverview(c, "cxButton1", fnBelegeUebersichtKommissionieren);
             if (!view)
                 return false;
             view->edtFilterText->setFocus();
             c.Type(QStringLiteral("AB240504"));
             c.Press(Qt::Key_Return);
             return c.WaitFor([&] { return view->BelegModel()->memDaKopf->recordCount() == 1; },
                              QStringLiteral("ein gefundener Beleg"))
                    && c.WaitForView(fnBelegeUebersichtKommissionieren);
         }},
        {QStringLiteral("wareneingang"), QStringLiteral("Wareneingang: ein Bereich, die Bereichsliste eingeklappt"),
         [](ScreenshotContext &c) { return OpenOverview(c, "cxButton2", fnBelegeUebersichtWareneingang) != nullptr; }},
        {QStringLiteral("kopfdaten"), QStringLiteral("Kopfdaten eines Belegs: drei Infotexte, der dritte änderbar"),
         [](ScreenshotContext &c) { return OpenKopfDaten(c) != nullptr; }},
        {QStringLiteral("kopfdaten-fehler"), QStringLiteral("Kopfdaten: der Server lehnt das Speichern ab"),
         [](ScreenshotContext &c) {
             TViewKopfDaten *view = OpenKopfDaten(c);
             if (!view)
                 return false;
             // The fault is set only once the head view is open, just before the save it is meant
             // to refuse. It needs no removal here, since faults are cleared after each state.
             c.Server.addFault(ServerFault::refused(
                 QStringLiteral("DaKopfUpdate"), QStringLiteral("Der Beleg wird gerade von einem anderen Benutzer bearbeitet.")));
             TvaqcxRichEdit *edit = view->BelegInfoFrame1->reRechts;
             edit->setFocus();
             // With the cursor at the end, the typed text is appended to the existing info text
             // instead of landing inside it.
             edit->moveCursor(QTextCursor::End);
             c.Type(QStringLiteral(" - bitte Tor 2"));
             c.Tap(view->btnPosSpeichern);
             return c.WaitError();
         }},
    };
}
