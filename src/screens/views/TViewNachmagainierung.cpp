/*
 * Lists restocking proposals in a banded grid grouped by target location and hands the chosen one
 * to the stock overview. A show binds the grid to the warehouse model's table, asks for the
 * unfiltered list, then applies the grid settings and only after that reports itself finished; a
 * search starts the same load with the typed text but without the steps that follow it. Opening a
 * proposal keeps its article, target location and row number in the view, and the next show uses
 * them to put the focus back.
 */
#include "TViewNachmagainierung.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/FrameControls.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridView.h"
#include "util/DisplayFormat.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace FrameControls;

namespace {

// These two fields together identify a proposal: actUmbuchenExecute stores their values and
// GemerkterVorschlag searches for them, so both methods must use the same names.
const QString cArtNr = QStringLiteral("artnr");
const QString cLoIdNr = QStringLiteral("LoIdNr");

} // namespace

// Works on the copied values alone and touches neither the view nor the model, so it can be called
// without either. With LoKz "A1" and ZuLpKz "A1-03" the first pane text reads "Zu Lo / Lp A1 /
// A1-03".
std::shared_ptr<TvaqTarnCargoParamsLagerUebersicht>
TViewNachmagainierung::UebersichtCargo(const TVorschlag &AVorschlag)
{
    auto cargo = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
    cargo->ArtNr = AVorschlag.artnr;
    cargo->NotLoIdNr = AVorschlag.LoIdNr;
    cargo->CustomInfo1 =
        DisplayFormat::format(QStringLiteral("Zu Lo / Lp %s / %s"), {AVorschlag.LoKz, AVorschlag.ZuLpKz});
    cargo->CustomInfo2 = DisplayFormat::format(QStringLiteral("Von Lo %s "), {AVorschlag.VonLoKz});
    cargo->CustomInfo3 = DisplayFormat::format(QStringLiteral("Bestand: %n / MengeVorschlag: %n"),
                                               {AVorschlag.VonLoMenge, AVorschlag.VorschlagMenge});
    cargo->ZuLpIdNr = AVorschlag.ZuLpIdNr;
    return cargo;
}

TViewNachmagainierung::TViewNachmagainierung(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewNachmagainierung"));
    // Both actions must exist before the button and the grid's button column below, which are
    // bound to them.
    actDatenErmitteln = makeAction(this, "actDatenErmitteln", QStringLiteral("Daten Ermitteln"),
                                   [this] { actDatenErmittelnExecute(); });
    actUmbuchen = makeAction(this, "actUmbuchen", QStringLiteral("Umbuchen"), [this] { actUmbuchenExecute(); });

    auto *layout = new QVBoxLayout(pBaseViewContainer);
    auto *gbSuche = new TvaqcxGroupBox(QStringLiteral("Suche"), pBaseViewContainer);
    gbSuche->setObjectName(QStringLiteral("gbSuche"));
    auto *suche = new QHBoxLayout(gbSuche);
    edtSuche = new TvaqcxTextEdit(gbSuche);
    edtSuche->setObjectName(QStringLiteral("edtSuche"));
    if (GuiSystem())
        GuiSystem()->ecs_Groß_Schwarz.apply(edtSuche);
    suche->addWidget(edtSuche, 1);
    auto *btnDatenErmitteln = new TvaqButton(gbSuche);
    btnDatenErmitteln->setObjectName(QStringLiteral("btnDatenErmitteln"));
    btnDatenErmitteln->setAction(actDatenErmitteln);
    btnDatenErmitteln->setMinimumSize(160, 50);
    btnDatenErmitteln->setFocusPolicy(Qt::NoFocus); // the scanner keeps typing into edtSuche
    suche->addWidget(btnDatenErmitteln);
    layout->addWidget(gbSuche);

    GridView *view = new GridView(GridViewKind::Banded, pBaseViewContainer);
    btvNachmagazinierung = view;
    view->setObjectName(QStringLiteral("btvNachmagazinierung"));
    view->setOwnerClassName(QStringLiteral("TViewNachmagainierung"));
    view->setOwner(this);
    view->setBandHeaderVisible(false);
    // The bands are addressed by their index further down: 0 holds the target and the article, 1
    // the source and the quantities, 2 the button.
    view->addBand(QString());
    view->addBand(QString());
    view->addBand(QString(), GridBandFixed::Right);
    // Only the article number has a caption of its own; the others show the label of the
    // server's field definition (or the field name).
    struct TSpalte
    {
        const char *Feld;
        int Band;
        int Spalte;
        int Breite; // proportions: the descriptions get the room
    };
    // Spalte counts anew in each band, so VonLoKz in band 1 starts at 0 again. A new column needs
    // a free number within its band.
    for (const TSpalte &spalte :
         {TSpalte{"LoKz", 0, 0, 80}, TSpalte{"ZuLpKz", 0, 1, 150}, TSpalte{"artnr", 0, 2, 90},
          TSpalte{"art_bez1", 0, 3, 270}, TSpalte{"art_bez2", 0, 4, 180}, TSpalte{"VonLoKz", 1, 0, 90},
          TSpalte{"VonLoMenge", 1, 1, 140}, TSpalte{"art_einh", 1, 2, 70}, TSpalte{"VorschlagMenge", 1, 3, 130}}) {
        const QString feld = QString::fromLatin1(spalte.Feld);
        GridColumn *column =
            addDataColumn(view, spalte.Feld, feld == cArtNr ? QStringLiteral("Artikel-Nr") : QString());
        column->setPosition(spalte.Band, spalte.Spalte, 0);
        column->setWidth(spalte.Breite);
    }
    view->setWholeTextFields({QStringLiteral("ZuLpKz"), QStringLiteral("artnr"), QStringLiteral("VonLoKz"),
                              QStringLiteral("VonLoMenge"), QStringLiteral("art_einh"), QStringLiteral("VorschlagMenge")});
    // LoKz becomes the group heading. It is hidden as a column because its value would otherwise
    // be repeated in each row of the group.
    GridColumn *ziel = view->columnByFieldName(QStringLiteral("LoKz"));
    ziel->setGroupIndex(0);
    ziel->setVisible(false);
    btvNachmagazinierung_Umbuchen = addButtonColumn(view, QStringLiteral("btvNachmagazinierung_Umbuchen"),
                                                    QStringLiteral("Umbuchen"), actUmbuchen, 1);
    // Band 2 is the one fixed at the right, so the button stays in reach when the other bands are
    // scrolled sideways.
    btvNachmagazinierung_Umbuchen->setPosition(2, 0, 0);
    btvNachmagazinierung_Umbuchen->setWidth(110);
    layout->addWidget(view, 1);

    bindEnterKey(edtSuche, QStringLiteral("TViewNachmagainierung.edtSuche"), [this] { actDatenErmittelnExecute(); });
}

TViewNachmagainierung::~TViewNachmagainierung() = default;

void TViewNachmagainierung::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &AAutoNotify)
{
    // With the automatic notice off, the view has to report the end of the show itself: at once
    // when there is no model, otherwise at the end of ViewShowLoaded.
    AAutoNotify = false;
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager) {
        DoViewShowFinished();
        return;
    }
    // The binding comes before the load because GemerkterVorschlag later reads the list through
    // the grid's table.
    bindGrid(btvNachmagazinierung, lager->memNachmagazinierung, FModel);
    // The answer can arrive after the view has been deleted; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<TViewNachmagainierung> self(this);
    lager->NachmagazinierungListLadeAsync(QString(), [self] {
        if (self)
            self->ViewShowLoaded();
    });
}

// GemerkterVorschlag is evaluated here, after the load, because a row number taken earlier would
// belong to the old list. The show is finished only in the callback, once the button column has
// its settings too.
void TViewNachmagainierung::ViewShowLoaded()
{
    TvaqTarnGuiUtils *utils = FvaqTarnApplGui->GuiUtils();
    QPointer<TViewNachmagainierung> self(this);
    utils->SetAndLoadDefaultGridViewSettings(InitDone(), btvNachmagazinierung, false, GemerkterVorschlag(), true,
                                             [self, utils] {
                                                 if (!self)
                                                     return;
                                                 utils->SetDefaultBtnEditConrolSettings(
                                                     self->btvNachmagazinierung_Umbuchen, self->InitDone());
                                                 self->DoViewShowFinished();
                                             });
}

// A reload can move a proposal, so the stored key is searched before the row number is used. If
// row 4 was opened and its article and target location now stand in row 2, the result is 2; if
// that pair is no longer in the list, the result is the tag, 4. The key is empty until a proposal
// has been opened, and the tag then decides alone.
int TViewNachmagainierung::GemerkterVorschlag() const
{
    const Table *list = btvNachmagazinierung->table();
    if (list && !FGemerktArtNr.isEmpty()) {
        // The field indexes are looked up once, so the loop can read each row by number.
        const int artnr = list->field(cArtNr)->index();
        const int loIdNr = list->field(cLoIdNr)->index();
        for (int row = 0; row < list->recordCount(); ++row)
            if (list->valueAt(row, artnr).toString() == FGemerktArtNr
                && list->valueAt(row, loIdNr).toInt() == FGemerktLoIdNr)
                return row;
    }
    return btvNachmagazinierung->tag();
}

// Passes no callback, so the grid settings and the remembered focus are not applied again after a
// search. The focus returns to the search field even without a model, ready for the next scan.
void TViewNachmagainierung::actDatenErmittelnExecute()
{
    if (TvaqTarnLagerModel *lager = GetTarnLagerModel())
        lager->NachmagazinierungListLadeAsync(edtSuche->text(), {});
    FocusScanField();
}

QWidget *TViewNachmagainierung::GetScanField() const
{
    return edtSuche;
}

void TViewNachmagainierung::actUmbuchenExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || lager->memNachmagazinierung->isEmpty())
        return;
    // The fields are read from the table's current record, so the clicked row must already be the
    // current one when the action runs.
    const Table &list = *lager->memNachmagazinierung;
    // The row number is kept as the fallback for the case that the next list no longer holds this
    // proposal.
    btvNachmagazinierung->setTag(btvNachmagazinierung->focusedRecordIndex());
    TVorschlag vorschlag;
    vorschlag.artnr = list.field(cArtNr)->asString();
    vorschlag.LoIdNr = list.field(cLoIdNr)->asInteger();
    vorschlag.LoKz = list.field(QStringLiteral("LoKz"))->asString();
    vorschlag.ZuLpIdNr = list.field(QStringLiteral("ZuLpIdNr"))->asInteger();
    vorschlag.ZuLpKz = list.field(QStringLiteral("ZuLpKz"))->asString();
    vorschlag.VonLoKz = list.field(QStringLiteral("VonLoKz"))->asString();
    vorschlag.VonLoMenge = list.field(QStringLiteral("VonLoMenge"))->asFloat();
    vorschlag.VorschlagMenge = list.field(QStringLiteral("VorschlagMenge"))->asFloat();
    // The key has to be stored before DoFinish, which leaves this view.
    FGemerktArtNr = vorschlag.artnr;
    FGemerktLoIdNr = vorschlag.LoIdNr;
    DoFinish(TTarnViewName::fnLagerUebersicht, UebersichtCargo(vorschlag));
}
