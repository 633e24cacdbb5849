/*
 * Builds the screenshot states for the positions view, for picking as well as goods receipt.
 * OpenBeleg() logs in, loads the documents model, makes the wanted document current and hands the
 * model to the view; the states then type, tap or scroll from there. Some states end in
 * MengenEingabeGanz(), which checks the layout of the quantity entry as well, so they can fail
 * although the view was reached. Failures are reported through the waits or written straight into
 * the context's error text.
 */
#include "ScreenshotStates.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "lib/TestAppServer.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewBelegDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/grid/GridView.h"

#include <QStatusBar>

using enum TTarnViewName;

// After the login: a documents model of the area type (owned by the form) with the head's
// area and the head current, shown in the positions view as an overview would open it.
bool OpenBeleg(ScreenshotContext &c, int ADakId, bool AWareneingang)
{
    if (!c.LogIn(QStringLiteral("CHEF"), QStringLiteral("chef123")))
        return false;
    auto *model = new TvaqTarnModelBelege(&c.Form, c.Appl());
    model->SetBereichTyp(AWareneingang ? TvaqDaBereichTyp::dbtWareneingang : TvaqDaBereichTyp::dbtKommissionieren);
    bool loaded = false;
    // Set before the load is started, so that its end can't be missed. The flag follows the
    // loading of the heads, not of the areas: the callback given to the area load does nothing.
    model->SetOnLadeDaKopfAsyncFinished([&](bool) { loaded = true; });
    model->LadeDaBereichAsync([](bool) {});
    if (!c.WaitFor([&] { return loaded; }, QStringLiteral("Belege geladen")))
        return false;
    // Asks the test server's database directly which area the document belongs to, because the
    // model may at first have a different area current.
    const QList<QVariantList> rows =
        c.Server.query(QStringLiteral("SELECT dak_dabid FROM dakopf WHERE dak_id = ?"), {ADakId});
    // A document without a row gives an invalid QVariant, which toInt() turns into 0 in the
    // comparison below.
    const QVariant dabId = rows.isEmpty() ? QVariant() : rows.first().value(0);
    // Only done when another area is current. If the right one is already selected, locate() would
    // not change the record, and the wait for another load could run out.
    if (model->memDaBereich->field(QStringLiteral("dab_id"))->asInteger() != dabId.toInt()) {
        // Still true from the first load, so it has to be reset before locate(); otherwise the
        // wait would end at once with the heads of the former area.
        loaded = false;
        if (!model->memDaBereich->locate(QStringLiteral("dab_id"), dabId)
            || !c.WaitFor([&] { return loaded; }, QStringLiteral("Belege des Bereichs")))
            return false;
    }
    // The handler refers to the local flag, so it is removed before the model goes on to the view,
    // where heads may be loaded again.
    model->SetOnLadeDaKopfAsyncFinished({});
    // More than a check: a successful locate() leaves the document as the current record, which is
    // the one the view is to show.
    if (!model->memDaKopf->locate(QStringLiteral("dak_id"), ADakId))
        return c.WaitFor([] { return false; }, QStringLiteral("Beleg %1").arg(ADakId), 0);
    auto cargo = std::make_shared<TvaqTarnCargoParamsPositionen>();
    cargo->BelegeModel = model;
    const TTarnViewName view = AWareneingang ? fnBelegePositionenWareneingang : fnBelegePositionenKommissionieren;
    c.Form.ViewManager()->ShowView(view, false, cargo);
    return c.WaitForView(view);
}

namespace {

// The quantity entry with every function of the area: the number pad, "Speichern" and
// "Verwerfen" are whole on screen; the upper functions keep a finger's height (they scroll).
bool MengenEingabeGanz(ScreenshotContext &c)
{
    // The cast gives null for any other view. The wait below tests for that, so such a case ends
    // as a failed wait, and the code after it can use the pointer.
    auto *view = qobject_cast<TViewBelegDetail *>(c.CurrentView());
    if (!c.WaitFor([&] { return view && view->gbNumBlock->isVisible(); }, QStringLiteral("Ziffernblock")))
        return false;
    // The form's area in its own coordinates, starting at (0, 0), to match the positions mapped to
    // the form in the loop.
    const QRect screen(QPoint(0, 0), c.Form.size());
    for (QWidget *whole : std::initializer_list<QWidget *>{view->gbNumBlock, view->btnPosSpeichern, view->btnPosAbbrechen,
                                                           c.Form.dxStatusBar1}) {
        const QRect onForm(whole->mapTo(&c.Form, QPoint(0, 0)), whole->size());
        // Two tests, as either alone would miss cases. The visible region shrinks when a parent
        // clips the widget or another one covers it: a button 60 high with 10 cut off no longer
        // equals its own rectangle. The second test makes sure that the widget lies within the
        // form.
        if (whole->visibleRegion() != QRegion(whole->rect()) || !screen.contains(onForm)) {
            // No wait is involved here that could report the failure, so the text is set directly,
            // with the object name of the widget concerned.
            c.Error = QStringLiteral("nicht ganz sichtbar: %1").arg(whole->objectName());
            return false;
        }
    }
    // The search also goes through nested containers. Hidden buttons are skipped, as an area may
    // not offer every function; of the visible ones, a height of 40 passes and 39 fails.
    for (TvaqcxButton *button : view->gbFunktionenOben->findChildren<TvaqcxButton *>())
        if (button->isVisible() && button->height() < 40) {
            c.Error = QStringLiteral("niedriger als 40: %1").arg(button->objectName());
            return false;
        }
    return true;
}

} // namespace

QList<ScreenshotState> PositionenStates()
{
    return {
        {QStringLiteral("positionen-scannen"), QStringLiteral("Positionen: Scan-Zustand mit Info-Texten des Belegs"),
         [](ScreenshotContext &c) { return OpenBeleg(c, 1001); }},
        {QStringLiteral("positionen-menge"), QStringLiteral("Positionen: Mengeneingabe eines Artikels ohne Lagerbuchung"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 1009))
                 return false;
             c.Type(QStringLiteral("9002"));
             c.Press(Qt::Key_Return);
             // The article number and Enter act like a scan. The number pad becoming visible is
             // the sign that the view has changed to quantity entry.
             return c.WaitFor([&] { return c.Find<QWidget>(QStringLiteral("gbNumBlock"))->isVisible(); },
                              QStringLiteral("Ziffernblock"));
         }},
        {QStringLiteral("positionen-menge-drucken"),
         QStringLiteral("Positionen: Mengeneingabe in einem Bereich mit \"Drucken\" (alle Funktionen)"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 1001))
                 return false;
             c.Type(QStringLiteral("9010"));
             c.Press(Qt::Key_Return);
             return MengenEingabeGanz(c);
         }},
        {QStringLiteral("positionen-wareneingang-menge"),
         QStringLiteral("Positionen eines Wareneingangs mit \"Drucken\": Mengeneingabe eines eingefügten Versandartikels"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 2001, true))
                 return false;
             // Insert mode has to be on before the number is typed, since the state is to show an
             // article being inserted into the document.
             c.Tap(c.Find<TvaqcxCheckBox>(QStringLiteral("cbEinfuegeModus")));
             c.Type(QStringLiteral("9002"));
             c.Press(Qt::Key_Return);
             return MengenEingabeGanz(c);
         }},
        {QStringLiteral("positionen-einfuegen"), QStringLiteral("Positionen: Einfüge-Modus eingeschaltet"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 1002))
                 return false;
             c.Tap(c.Find<TvaqcxCheckBox>(QStringLiteral("cbEinfuegeModus")));
             // Waits for the box itself to be ticked, so a tap that had no effect fails the state
             // instead of giving a picture without insert mode.
             return c.WaitFor([&] { return c.Find<TvaqcxCheckBox>(QStringLiteral("cbEinfuegeModus"))->isChecked(); },
                              QStringLiteral("Einfüge Modus"));
         }},
        {QStringLiteral("positionen-filter"), QStringLiteral("Positionen: erledigte Zeilen ausgeblendet"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 1005))
                 return false;
             auto *view = qobject_cast<TViewBelegDetail *>(c.CurrentView());
             c.Tap(view->btnPosFilter);
             // The line break in the action's text is taken as the sign that the filter is on.
             return c.WaitFor([&] { return view->actPosFilter->text().contains(u'\n'); }, QStringLiteral("Filter"));
         }},
        {QStringLiteral("positionen-wareneingang"), QStringLiteral("Positionen eines Wareneingangs mit Chargen"),
         [](ScreenshotContext &c) { return OpenBeleg(c, 2001, true); }},
        {QStringLiteral("positionen-feste-baender"),
         QStringLiteral("Positionen AB240502 (Kommissionieren), breiter als das Fenster: \"Info\" und \"Actions\" "
                        "bleiben rechts"),
         [](ScreenshotContext &c) { return OpenBeleg(c, 1002); }},
        {QStringLiteral("positionen-feste-baender-ende"),
         QStringLiteral("Positionen AB240502 (Kommissionieren), die mittleren Bänder ans Ende geschoben"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 1002))
                 return false;
             auto *grid = c.Find<GridView>(QStringLiteral("btvDaPos"));
             // Scrolls by dragging the bar as a user would, and gives up if the drag fails, since
             // the picture would then equal the state without scrolling.
             if (!c.DragScrollBar(grid->horizontalScrollBar()))
                 return false;
             c.Settle();
             return true;
         }},
        {QStringLiteral("positionen-bleibende-meldungen"),
         QStringLiteral("Positionen mit zwei bleibenden Meldungen in der Statuszeile: die Knöpfe bleiben, wo sie waren"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 1001))
                 return false;
             TvaqTarnLogCore *log = c.Appl()->LogCore();
             log->LogInfoBleibend(QStringLiteral("5 Tasten verworfen:"),
                                  QStringLiteral("das Feld, in das sie getippt wurden, hat den Fokus nicht mehr"));
             log->LogInfoBleibend(cTarnDochAusgefuehrt, QStringLiteral("Beleg AB240501"));
             // An ordinary message follows the two lasting ones, so the picture shows the status
             // bar with both kinds logged.
             log->LogInfo(QStringLiteral("Positionen geladen"), QString());
             c.Settle();
             return true;
         }},
    };
}
