/*
 * Builds the states of the shipping-article, picking and goods-receipt detail views. Most of them
 * skip the overviews: they log in, load a documents model for a fixed head and position, and hand
 * it to the view manager in the cargo of the view to show. Versandartikel, Wareneingang and
 * Kommissionieren do this for one view each, while Bearbeiten and Eingeben carry on inside the
 * open view. Some states book on the test server, which runs on through all states, so their order
 * and the way they count bookings matter.
 */
#include "ScreenshotStates.h"
#include "VaqTestGui.h"
#include "VaqTestInput.h"
#include "VaqViewHost.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "lib/TestAppServer.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/frames/TFrameLbsZugangBuchen.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/main/TFormMain.h"
#include "screens/views/TViewBelegDetail.h"
#include "screens/views/TViewBelegeVersandartikel.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/edit/TvaqcxDateEdit.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"

using enum TTarnViewName;

namespace {

// A documents model of the area type (owned by the form), on head ADakId and position ADapId.
TvaqTarnModelBelege *OpenModel(ScreenshotContext &c, TvaqDaBereichTyp ATyp, int ADakId, int ADapId)
{
    // The unique_ptr holds the model until the form has become its parent, and only then lets go.
    // The caller gets a plain pointer it must not delete, valid as long as the form lives.
    std::unique_ptr<TvaqTarnModelBelege> model = vaqtest::openBelegeModel(c.Appl(), ATyp, ADakId, ADapId);
    if (!model) {
        c.Error = QStringLiteral("Kopf %1, Position %2 nicht geladen").arg(ADakId).arg(ADapId);
        return nullptr;
    }
    model->setParent(&c.Form);
    return model.release();
}

// Opens the shipping-article view for position 10011 of head 1001 straight from the main menu. The
// login comes first, as the model is loaded from the server.
bool Versandartikel(ScreenshotContext &c)
{
    if (!c.LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")))
        return false;
    TvaqTarnModelBelege *model = OpenModel(c, TvaqDaBereichTyp::dbtKommissionieren, 1001, 10011);
    if (!model)
        return false;
    auto cargo = std::make_shared<TvaqTarnCargoParamsVersandArtikel>();
    cargo->BelegeModel = model;
    c.Form.ViewManager()->ShowView(fnBelegeVersandartikel, false, cargo);
    return c.WaitForView(fnBelegeVersandartikel);
}

// Opens the goods-receipt detail view for a position of head 2001. The states use 20011 and 20013,
// the latter being the article with batch and date.
bool Wareneingang(ScreenshotContext &c, int ADapId)
{
    if (!c.LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")))
        return false;
    TvaqTarnModelBelege *model = OpenModel(c, TvaqDaBereichTyp::dbtWareneingang, 2001, ADapId);
    if (!model)
        return false;
    auto cargo = std::make_shared<TvaqTarnCargoParamsWareneingangDetail>();
    cargo->BelegeModel = model;
    c.Form.ViewManager()->ShowView(fnBelegePositionenWareneingangDetail, false, cargo);
    return c.WaitForView(fnBelegePositionenWareneingangDetail);
}

// The picking detail view of position 10022 (oil 5001), or of its sub-position AGuid.
bool Kommissionieren(ScreenshotContext &c, TvaqTarnModelBelege **AModel = nullptr,
                     const QString &AGuid = QStringLiteral("{A0000000-0000-4000-8000-000000010022}"))
{
    // AModel has three uses. Null opens a model for this call alone. A pointer to a null model
    // logs in, opens one and hands it back. A pointer to a model already open skips login and
    // loading, so a second position can be shown in the same session.
    TvaqTarnModelBelege *model = AModel ? *AModel : nullptr;
    if (!model) {
        if (!c.LogIn(QStringLiteral("LAGER1"), QStringLiteral("lager1")))
            return false;
        model = OpenModel(c, TvaqDaBereichTyp::dbtKommissionieren, 1002, 10022);
        if (!model)
            return false;
        if (AModel)
            *AModel = model;
    }
    auto cargo = std::make_shared<TvaqTarnCargoParamsKommissionierenDetail>();
    cargo->BelegeModel = model;
    cargo->ArtNr = QStringLiteral("5001");
    cargo->PosGuid = AGuid;
    cargo->PosDatenTyp = TvaqLbPosTyp::ptGfPosition;
    // The GUID decides the kind of position: found among the sub-positions it is a
    // ptGfPositionSub, otherwise it stays a ptGfPosition. The article number stays 5001 in both
    // cases.
    if (model->memDaPosSub->locate(QStringLiteral("das_fsguid"), AGuid))
        cargo->PosDatenTyp = TvaqLbPosTyp::ptGfPositionSub;
    c.Form.ViewManager()->ShowView(fnBelegePositionenKommissionierenDetail, false, cargo);
    return c.WaitForView(fnBelegePositionenKommissionierenDetail);
}

// "Bearbeiten" on the picking detail view's current stock row, on a fixed date; the frame
// once its entry has opened, null otherwise.
TFrameLbsAbgangBuchen *Bearbeiten(ScreenshotContext &c)
{
    auto *frame = c.Find<TFrameLbsAbgangBuchen>(QStringLiteral("FrameLbsAbgangBuchen1"));
    if (!frame)
        return nullptr;
    // The fixed clock keeps the picture the same on any day. It is a static setting shared by all
    // frames of this class, so it is reset right after the trigger and does not reach later
    // states.
    TFrameLbsAbgangBuchen::SetNowFunction([] { return QDateTime(QDate(2025, 1, 10), QTime(10, 0)); });
    frame->actBearbeiten->trigger();
    TFrameLbsAbgangBuchen::SetNowFunction({});
    // The entry may open after trigger has returned, so the frame is handed out only once
    // EingabeAktiv reports it.
    return c.WaitFor([&] { return frame->EingabeAktiv(); }, QStringLiteral("Eingabe")) ? frame : nullptr;
}

// Typed into the field as a user does: the field tapped, the text, and Enter when asked.
void Eingeben(ScreenshotContext &c, QWidget *AField, const QString &AText, bool AEnter = false)
{
    // The focus is set directly, without a tap, so that the keys sent to the window land in this
    // field. AEnter is for scan fields, where Enter ends the code as a scanner does.
    AField->setFocus();
    c.Type(AText);
    if (AEnter)
        c.Press(Qt::Key_Return);
}

} // namespace

// Bookings outlive the state that made them, since only faults are cleared between states. A state
// that books on 20011 or 20013 therefore changes what later states find there, so check the waits
// on the booking list when moving or adding one.
QList<ScreenshotState> DetailStates()
{
    return {
        {QStringLiteral("versandartikel"), QStringLiteral("Versandartikel: Menge, Gewicht und die Artikel-Buttons"),
         [](ScreenshotContext &c) { return Versandartikel(c); }},
        {QStringLiteral("versandartikel-fehler"), QStringLiteral("Versandartikel: Gewicht 0 gewählt"),
         [](ScreenshotContext &c) {
             if (!Versandartikel(c))
                 return false;
             // The cast relies on Versandartikel having returned true, which means that
             // fnBelegeVersandartikel is the current view. The list is tested before first(),
             // which must not be called on an empty list.
             const auto buttons = static_cast<TViewBelegeVersandartikel *>(c.CurrentView())->VersandButtons();
             if (buttons.isEmpty()) {
                 c.Error = QStringLiteral("keine Versandartikel");
                 return false;
             }
             c.Tap(buttons.first());
             return c.WaitError();
         }},
        {QStringLiteral("kommissionieren-detail"), QStringLiteral("Kommissionieren: Bestände einer Position"),
         [](ScreenshotContext &c) { return Kommissionieren(c); }},
        {QStringLiteral("kommissionieren-detail-eingabe"),
         QStringLiteral("Kommissionieren: Menge für einen Bestand eingeben"),
         [](ScreenshotContext &c) {
             // The frame pointer serves as the result here: null, when the entry did not open,
             // becomes false.
             return Kommissionieren(c) && Bearbeiten(c);
         }},
        {QStringLiteral("kommissionieren-detail-naechste"),
         QStringLiteral("Kommissionieren: die nächste Position nach einer Eingabe, noch kein Bestand gewählt"),
         [](ScreenshotContext &c) {
             // Starts as null so that the first Kommissionieren opens the model and stores it
             // here. The second call below gets the same model and stays in the session.
             TvaqTarnModelBelege *model = nullptr;
             if (!Kommissionieren(c, &model))
                 return false;
             TFrameLbsAbgangBuchen *frame = Bearbeiten(c);
             if (!frame)
                 return false;
             // No field is named: the digit goes wherever opening the entry has put the focus. The
             // entry is then cancelled before the view is left.
             c.Type(QStringLiteral("2"));
             frame->actAbbrechen->trigger();
             c.Form.ViewManager()->ShowLastView();
             // The detail view must really be gone first, or the WaitForView in the next
             // Kommissionieren could be satisfied by the old one. Which view follows does not
             // matter, so WaitForView does not fit here. The pointer is tested on each poll, as
             // there may be no current view during the switch.
             if (!c.WaitFor(
                     [&] {
                         return c.CurrentView()
                             && c.CurrentView()->ViewName() != fnBelegePositionenKommissionierenDetail
                             && c.Form.AsyncWorkCount() <= 0;
                     },
                     QStringLiteral("zurück")))
                 return false;
             if (!Kommissionieren(c, &model, QStringLiteral("{B0000000-0000-4000-8000-000000100222}")))
                 return false;
             // The view counts as shown at this point, but work may start again after that, so
             // this waits for idle once more. The longer settling of 400 ms, twice the default,
             // gives the stock rows time to be painted.
             const bool geladen =
                 c.WaitFor([&] { return c.Form.AsyncWorkCount() <= 0; }, QStringLiteral("Bestände geladen"));
             c.Settle(400);
             return geladen;
         }},
        {QStringLiteral("wareneingang-detail"), QStringLiteral("Wareneingang: Zubuchen einer Position"),
         [](ScreenshotContext &c) { return Wareneingang(c, 20011); }},
        {QStringLiteral("wareneingang-detail-charge"),
         QStringLiteral("Wareneingang: Zubuchen eines Artikels mit Charge und Datum (MHD)"),
         [](ScreenshotContext &c) { return Wareneingang(c, 20013); }},
        {QStringLiteral("wareneingang-liste-nicht-gelesen"),
         QStringLiteral("Wareneingang: die Buchungen der Position konnten nicht gelesen werden"),
         [](ScreenshotContext &c) {
             // Set before the view opens, because the list is read on the way in. Wareneingang
             // must still succeed, since the view itself appears and the error overlay lies on top
             // of it.
             c.Server.addFault(ServerFault::refused(QStringLiteral("LbsZugangListeGefall"),
                                                   QStringLiteral("Die Datenbank antwortet nicht."), 1));
             return Wareneingang(c, 20011) && c.WaitError();
         }},
        // Books on the server: the last state, so that no other picture shows the new stock.
        {QStringLiteral("wareneingang-gebucht"),
         QStringLiteral("Wareneingang: eine Position mit Charge und MHD auf einen Lagerplatz gebucht"),
         [](ScreenshotContext &c) {
             if (!Wareneingang(c, 20013))
                 return false;
             TFrameLbsZugangBuchen *frame =
                 static_cast<TViewWareneingangDetail *>(c.CurrentView())->FrameLbsZugangBuchen1;
             // The storage place comes first and is the only entry closed with Enter. The other
             // fields are left simply by the focus moving on to the next.
             Eingeben(c, frame->edtScannLagerplatz, QStringLiteral("9500000102"), true);
             Eingeben(c, frame->edtMenge1, QStringLiteral("5"));
             Eingeben(c, frame->edtAECharge, QStringLiteral("CH-2410-A"));
             Eingeben(c, frame->edtAEChargenDatum, QStringLiteral("31.10.2025"));
             c.Tap(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")));
             // Exactly one row is expected, which holds because no earlier state books on position
             // 20013. The row count shows that the booking has arrived, and the idle test keeps
             // the picture free of the busy indicator.
             const bool booked = c.WaitFor(
                 [&] { return frame->tvLbsZugangList->table()->recordCount() == 1 && c.Form.AsyncWorkCount() <= 0; },
                 QStringLiteral("Buchung in der Liste"));
             c.Settle();
             return booked;
         }},
        {QStringLiteral("wareneingang-menge-markiert"),
         QStringLiteral("Wareneingang: eine Menge breiter als ihr Feld, vorne gezeigt und markiert"),
         [](ScreenshotContext &c) {
             if (!Wareneingang(c, 20011))
                 return false;
             TFrameLbsZugangBuchen *frame =
                 static_cast<TViewWareneingangDetail *>(c.CurrentView())->FrameLbsZugangBuchen1;
             // Ten digits are meant to be more than the field can show. Tab then takes the focus
             // away, and the mark is checked on the field as it looks when left.
             Eingeben(c, frame->edtMengeBuchen, QStringLiteral("9500000105"));
             c.Press(Qt::Key_Tab);
             c.Settle();
             // When the mark is missing, the comma expression stores the reason together with the
             // text shown and yields false.
             return frame->edtMengeBuchen->showsMark()
                    || (c.Error = QStringLiteral("keine Marke: ") + frame->edtMengeBuchen->shownText(), false);
         }},
        {QStringLiteral("tasten-verworfen"),
         QStringLiteral("Tasten während des Ladens verworfen: die Meldung bleibt nach dem Laden stehen"),
         [](ScreenshotContext &c) {
             if (!Wareneingang(c, 20011))
                 return false;
             TFrameLbsZugangBuchen *frame =
                 static_cast<TViewWareneingangDetail *>(c.CurrentView())->FrameLbsZugangBuchen1;
             // Typed into the place scan while busy; the answer focuses the quantity.
             c.Appl()->AsyncCore()->NotifyAsyncWorkStart();
             c.Type(QStringLiteral("95000"));
             frame->edtMengeBuchen->setFocus();
             c.Appl()->LogCore()->LogInfo(QStringLiteral("Lade Lagerplätze"), QString());
             c.Appl()->AsyncCore()->NotifyAsyncWorkEnd();
             // The message must still be there after the work has ended. Settle returns nothing,
             // so the comma supplies the true, and it runs only when the wait succeeded.
             return c.WaitFor([&] { return !c.Form.BleibendeTexte().isEmpty(); }, QStringLiteral("bleibende Meldung"))
                    && (c.Settle(), true);
         }},
        // Books on the server.
        {QStringLiteral("wareneingang-platz-nach-hinzufuegen"),
         QStringLiteral("Wareneingang: nach \"Hinzufügen\" der nächste Lagerplatz gescannt"),
         [](ScreenshotContext &c) {
             if (!Wareneingang(c, 20011))
                 return false;
             TFrameLbsZugangBuchen *frame =
                 static_cast<TViewWareneingangDetail *>(c.CurrentView())->FrameLbsZugangBuchen1;
             // A first complete booking: place scanned, quantity 2 typed, button tapped. The scan
             // that the state is about comes after it.
             Eingeben(c, frame->edtScannLagerplatz, QStringLiteral("9500000102"), true);
             Eingeben(c, frame->edtMengeBuchen, QStringLiteral("2"));
             c.Tap(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")));
             if (!c.WaitFor([&] { return frame->tvLbsZugangList->table()->recordCount() >= 1 && c.Form.AsyncWorkCount() <= 0; },
                            QStringLiteral("Buchung in der Liste")))
                 return false;
             c.Settle();
             // The focus is deliberately not set here, so the state passes only if adding has put
             // it back on the place scan. Code 9500000105 must then resolve to place 105, which is
             // checked below.
             c.Type(QStringLiteral("9500000105")); // where the focus is
             c.Press(Qt::Key_Return);
             return c.WaitFor([&] { return frame->LagerPlatzID4Zubuchen() == 105; }, QStringLiteral("Lagerplatz 105"))
                    && (c.Settle(), true);
         }},
        // Books on the server too.
        {QStringLiteral("positionen-wareneingang-gebucht"),
         QStringLiteral("Positionen BS240510 (Wareneingang) nach einer Zubuchung: \"Info\" und \"Actions\" bleiben "
                        "rechts"),
         [](ScreenshotContext &c) {
             if (!OpenBeleg(c, 2001, true))
                 return false;
             auto *positionen = qobject_cast<TViewBelegDetail *>(c.CurrentView());
             GridView *grid = positionen->btvDaPos;
             // The row is looked up by its position id instead of a fixed number, so it does not
             // depend on how the grid is ordered. The button is a cell of the grid and not a
             // widget of its own, hence the tap on a viewport point instead of c.Tap.
             const int row = vaqtest::tableRowOf(positionen->BelegModel()->memDaPos, QStringLiteral("dap_id"), 20011);
             const QPoint bearbeiten =
                 vaqtest::gridCellCentre(grid, grid->column(QStringLiteral("btvDaPos_ActionPosBearbeiten")), row);
             vaqtest::tap(grid->viewport(), bearbeiten);
             if (!c.WaitForView(fnBelegePositionenWareneingangDetail))
                 return false;
             TFrameLbsZugangBuchen *frame =
                 static_cast<TViewWareneingangDetail *>(c.CurrentView())->FrameLbsZugangBuchen1;
             Eingeben(c, frame->edtScannLagerplatz, QStringLiteral("9500000102"), true);
             // Read before the booking, because position 20011 may already hold rows from an
             // earlier state. With one row there, the wait below ends at two, whereas a test for
             // at least one row would pass before anything was booked.
             const int vorher = frame->tvLbsZugangList->table()->recordCount();
             Eingeben(c, frame->edtMenge1, QStringLiteral("5"));
             c.Tap(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")));
             if (!c.WaitFor(
                     [&] {
                         return frame->tvLbsZugangList->table()->recordCount() > vorher && c.Form.AsyncWorkCount() <= 0;
                     },
                     QStringLiteral("Buchung in der Liste")))
                 return false;
             // This button belongs to the main form and not to the view, and leads back to the
             // positions. WaitForView returns once they are shown and no work is running, so the
             // picture is taken with the booking made.
             c.Tap(c.Form.vaqButton1);
             return c.WaitForView(fnBelegePositionenWareneingang);
         }},
    };
}
