/*
 * Builds the screenshot states for restocking and for transferring stock. There are two ways to
 * the transfer view: OpenUmbuchen() searches an article in the stock overview and still needs a
 * target place, while UmbuchenAusNachmagazinierung() starts from a proposal and arrives with the
 * target filled in. Both click buttons inside grid rows, so they first wait until the shared stock
 * model has records and no work is running, and then let the form settle.
 */
#include "ScreenshotStates.h"

#include "VaqTestGui.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameBestandsInfoArtikel.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "screens/views/TViewLagerUmbuchenDetail.h"
#include "screens/views/TViewNachmagainierung.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridView.h"

#include <QtTest>

using enum TTarnViewName;

namespace {

// A click on the button of the grid row that shows table row ARow.
void ClickRowButton(GridView *AView, GridColumn *AColumn, int ARow)
{
    // Sent to the viewport, because that is the widget in a scroll area that receives mouse events
    // for the cells. The row is counted in the table, and gridCellCentre() finds the point where
    // the grid shows it.
    QTest::mouseClick(AView->viewport(), Qt::LeftButton, Qt::NoModifier,
                      vaqtest::gridCellCentre(AView, AColumn, ARow));
}

// From the stock overview of oil (article 5001), "Umbuchen" of its first stock row.
bool OpenUmbuchen(ScreenshotContext &c)
{
    if (!c.OpenTile(QStringLiteral("cxButton3"), fnLagerUebersicht))
        return false;
    auto *uebersicht = qobject_cast<TViewLagerUebersicht *>(c.CurrentView());
    uebersicht->edtSuche->setFocus();
    c.Type(QStringLiteral("5001"));
    c.Press(Qt::Key_Return);
    if (!c.WaitFor(
            [&] {
                TFrameBestandsInfoArtikel *frame = uebersicht->LagerArtikelInfoFrame();
                // An initialised frame is not enough: the click below goes to row 0, which exists
                // only once the stock list has at least one record.
                return frame && frame->InitDone() && c.Form.AsyncWorkCount() <= 0
                    && GetTarnLagerModel()->memArtikelLagerbestandList->recordCount() > 0;
            },
            QStringLiteral("Bestand von 5001")))
        return false;
    c.Settle(200);
    TFrameBestandsInfoArtikel *frame = uebersicht->LagerArtikelInfoFrame();
    ClickRowButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, 0);
    if (!c.WaitForView(fnLagerUmbuchenDetail))
        return false;
    c.Settle(400);
    return true;
}

// From restocking, the proposal of nuts (4712, to KL / K-A-02), then "Umbuchen" of their
// stock in HL: the transfer opens at the target place, in quantity entry.
bool UmbuchenAusNachmagazinierung(ScreenshotContext &c)
{
    if (!c.OpenTile(QStringLiteral("cxButton4"), fnNachmagazinierung))
        return false;
    auto *nachmagazinierung = qobject_cast<TViewNachmagainierung *>(c.CurrentView());
    Table *vorschlaege = GetTarnLagerModel()->memNachmagazinierung;
    // Both parts are needed. Before loading begins there may be no work running either, and only
    // the records show that the proposals have arrived.
    if (!c.WaitFor([&] { return c.Form.AsyncWorkCount() <= 0 && vorschlaege->recordCount() > 0; },
                   QStringLiteral("Vorschläge")))
        return false;
    c.Settle(200);
    const int vorschlag = vaqtest::tableRowOf(vorschlaege, QStringLiteral("artnr"), QStringLiteral("4712"));
    // A negative row means that the article isn't among the proposals. Stopping here avoids a
    // click at a meaningless place and names the real cause instead of a later timeout.
    if (vorschlag < 0) {
        c.Error = QStringLiteral("kein Vorschlag für 4712");
        return false;
    }
    ClickRowButton(nachmagazinierung->btvNachmagazinierung, nachmagazinierung->btvNachmagazinierung_Umbuchen,
                   vorschlag);
    // This button leads to the stock overview, not straight to the transfer. Nothing is typed
    // there, as the proposal already determines the article.
    if (!c.WaitForView(fnLagerUebersicht))
        return false;
    auto *uebersicht = qobject_cast<TViewLagerUebersicht *>(c.CurrentView());
    Table *bestand = GetTarnLagerModel()->memArtikelLagerbestandList;
    if (!c.WaitFor(
            [&] {
                TFrameBestandsInfoArtikel *frame = uebersicht->LagerArtikelInfoFrame();
                return frame && frame->InitDone() && c.Form.AsyncWorkCount() <= 0 && bestand->recordCount() > 0;
            },
            QStringLiteral("Bestand von 4712")))
        return false;
    c.Settle(200);
    TFrameBestandsInfoArtikel *frame = uebersicht->LagerArtikelInfoFrame();
    // The row is found by its lbsidnr, 11, rather than by position, because the article's stock
    // can take up several rows and only the one in HL is meant.
    ClickRowButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen,
                   vaqtest::tableRowOf(bestand, QStringLiteral("lbsidnr"), 11));
    if (!c.WaitForView(fnLagerUmbuchenDetail))
        return false;
    auto *view = qobject_cast<TViewLagerUmbuchenDetail *>(c.CurrentView());
    // Quantity entry has to come by itself here: the target is known from the proposal, so no
    // place is scanned. Waiting for the mode checks this, where waiting for the view alone would
    // not.
    const bool eingabe = c.WaitFor(
        [&] { return view->EingabeModus() == TEingabeModus::emEingabe && c.Form.AsyncWorkCount() <= 0; },
        QStringLiteral("Mengeneingabe"));
    c.Settle(400);
    return eingabe;
}

} // namespace

QList<ScreenshotState> UmbuchenStates()
{
    return {
        {QStringLiteral("nachmagazinierung"), QStringLiteral("Nachmagazinierung: alle Vorschläge je Ziel-Lagerort"),
         [](ScreenshotContext &c) {
             if (!c.OpenTile(QStringLiteral("cxButton4"), fnNachmagazinierung))
                 return false;
             c.Settle(400);
             return true;
         }},
        {QStringLiteral("umbuchen-lagerplatz"), QStringLiteral("Umbuchen: Ziel-Lagerplatz scannen oder wählen"),
         [](ScreenshotContext &c) { return OpenUmbuchen(c); }},
        {QStringLiteral("umbuchen-menge"), QStringLiteral("Umbuchen: Lagerplatz gescannt, Menge eingeben"),
         [](ScreenshotContext &c) {
             if (!OpenUmbuchen(c))
                 return false;
             auto *view = qobject_cast<TViewLagerUmbuchenDetail *>(c.CurrentView());
             // OpenUmbuchen() stops where the target place is still open. The focus is put in the
             // scan field so that the typed number and Enter are taken as a scan of the place.
             view->edtScannLagerplatz->setFocus();
             c.Type(QStringLiteral("9500000101"));
             c.Press(Qt::Key_Return);
             // The scan is handled asynchronously, so both the change to quantity entry and the
             // end of all work are awaited before the picture.
             const bool eingabe = c.WaitFor(
                 [&] { return view->EingabeModus() == TEingabeModus::emEingabe && c.Form.AsyncWorkCount() <= 0; },
                 QStringLiteral("Mengeneingabe"));
             c.Settle(400);
             return eingabe;
         }},
        {QStringLiteral("umbuchen-nachmagazinierung"),
         QStringLiteral("Umbuchen aus der Nachmagazinierung: Ziel KL / K-A-02 vorbelegt, Menge eingeben"),
         [](ScreenshotContext &c) { return UmbuchenAusNachmagazinierung(c); }},
    };
}
