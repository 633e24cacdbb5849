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
             view->edtScannLagerplatz->setFocus();
             c.Type(QStringLiteral("9500000101"));
             c.Press(Qt::Key_Return);
             const bool eingabe = c.WaitFor(
                 [&] { return view->EingabeModus() == TEingabeModus::emEingabe && c.Form.AsyncWorkCount() <= 0; },
                 QStringLiteral("Mengeneingabe"));
             c.Settle(400);
             return eingabe;
         }},
    };
}
