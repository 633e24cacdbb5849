/*
 * Shows the stock of one storage location or place in a banded grid, two lines to a row, and leads
 * on to the article's overview or to a transfer. The grid layout and the data arrive
 * independently, so both callbacks call ShowLoadedRows and the later one leaves the rows as
 * wanted. The header text and both buttons read the current record of the model's list, not a copy
 * held here. Each callback first checks through a QPointer that the frame still exists.
 */
#include "TFrameBestandsinfoLagerort.h"

#include "FrameControls.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace FrameControls;

TFrameBestandsinfoLagerort::TFrameBestandsinfoLagerort(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("FrameBestandsinfoLagerort"));
    actBestandsinfoArtikel = makeAction(this, "actBestandsinfoArtikel", QStringLiteral("Bestandsinfo-Artikel"),
                                        [this] { actBestandsinfoArtikelExecute(); });
    actUmbuchen = makeAction(this, "actUmbuchen", QStringLiteral("Umbuchen"), [this] { actUmbuchenExecute(); });

    auto *layout = new QVBoxLayout(pBaseFrameContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    GridView *view = new GridView(GridViewKind::Banded, pBaseFrameContainer);
    vBestandsInfoLagerort = view;
    view->setObjectName(QStringLiteral("vBestandsInfoLagerort"));
    view->setOwnerClassName(QStringLiteral("TFrameBestandsinfoLagerort"));
    view->setOwner(this);
    view->setBandHeaderVisible(false);

    // The order of these calls fixes the band numbers used by setPosition below: 0 Artikel, 1
    // Artikel-Bezeichnung, 2 Bestand-Eigenschaften, 3 Bestand-Mengen, 4 Actions. A band inserted
    // in between shifts the later numbers, and the positions must be changed with it.
    view->addBand(QStringLiteral("Artikel"));
    view->addBand(QStringLiteral("Artikel-Bezeichnung"));
    view->addBand(QStringLiteral("Bestand-Eigenschaften"));
    view->addBand(QStringLiteral("Bestand-Mengen"));
    GridBand *actions = view->addBand(QStringLiteral("Actions"), GridBandFixed::Right);
    actions->setMovable(false);
    actions->setSizable(false);

    GridColumn *platz = addDataColumn(view, "lp_kz", QStringLiteral("Lagerplatz"));
    // Group level 0 moves the place into the group headers; the column is hidden because it would
    // repeat the same value in each row of a group.
    platz->setGroupIndex(0);
    platz->setVisible(false);
    addDataColumn(view, "lo_kz", QStringLiteral("Lagerort"))->setVisible(false);
    // Widths in proportion; auto width scales them to the view (the actions keep theirs).
    GridColumn *artnr = addDataColumn(view, "artnr", QStringLiteral("Artikel-Nr"));
    artnr->setPosition(0, 0, 0, 2);
    artnr->setWidth(115); // indented below its place
    addDataColumn(view, "art_bez1", QStringLiteral("Bezeichnung 1"))->setPosition(1, 0, 0);
    addDataColumn(view, "art_bez2", QStringLiteral("Bezeichnung 2"))->setPosition(1, 0, 1);
    addDataColumn(view, "lbs_lzr_idnr", QStringLiteral("LZR-ID"))->setPosition(2, 0, 0);
    addDataColumn(view, "lew_charge", QStringLiteral("Charge"))->setPosition(2, 0, 1);
    addDataColumn(view, "BelegNr", QStringLiteral("Beleg-Nr"))->setPosition(2, 1, 1);
    GridColumn *datum = addDataColumn(view, "lew_datum", QStringLiteral("Charendatum"));
    datum->setPosition(2, 2, 0);
    datum->setVisible(false);
    // Each quantity column takes the next slot of band 3 over both lines: the first gets slot 0,
    // the second slot 1.
    int slot = 0;
    for (GridColumn *menge : addMengenColumns(view)) {
        menge->setPosition(3, slot++, 0, 2);
        menge->setWidth(105);
    }
    // These two are found by column name, which carries the view's name as a prefix, so renaming
    // the view means changing them too. The next two are found by field name alone.
    view->column(QStringLiteral("vBestandsInfoLagerort_art_bez1"))->setWidth(220);
    view->column(QStringLiteral("vBestandsInfoLagerort_art_bez2"))->setWidth(220);
    view->columnByFieldName(QStringLiteral("lew_charge"))->setWidth(150); // batch keys in full
    view->columnByFieldName(QStringLiteral("BelegNr"))->setWidth(130);
    view->setWholeTextFields({QStringLiteral("artnr"), QStringLiteral("lbs_lzr_idnr"), QStringLiteral("lew_charge"),
                              QStringLiteral("BelegNr")});
    vBestandsInfoLagerort_ArtikelInfo = addButtonColumn(view, QStringLiteral("vBestandsInfoLagerort_ArtikelInfo"),
                                                        QStringLiteral("Artikel Info"), actBestandsinfoArtikel, 8);
    vBestandsInfoLagerort_ArtikelInfo->setPosition(4, 0, 0, 2);
    // The button follows menge_lbs_fv of its own row: 0.5 enables it, 0 or a negative quantity
    // disables it, and a value that is not a number counts as 0.
    vBestandsInfoLagerort_Umbuchen = addButtonColumn(view, QStringLiteral("vBestandsInfoLagerort_Umbuchen"),
                                                     QStringLiteral("Umbuchen"), actUmbuchen, 1);
    vBestandsInfoLagerort_Umbuchen->setPosition(4, 1, 0, 2);
    // Enabled only for a row with freely usable stock.
    vBestandsInfoLagerort_Umbuchen->setButtonEnabled(
        [](const GridRow &ARow) { return ARow.value(QStringLiteral("menge_lbs_fv")).toDouble() > 0; });
    layout->addWidget(view, 1);
}

// Repeated before each load, because the model may have appeared only after OnInit.
void TFrameBestandsinfoLagerort::BindData()
{
    if (TvaqTarnLagerModel *model = GetTarnLagerModel())
        bindGrid(vBestandsInfoLagerort, model->memLagerOrtBestandList, FModel);
}

QString TFrameBestandsinfoLagerort::GetMainSubHeaderText() const
{
    // An empty list has no record to read lo_kz from, so the text stays empty until a load has
    // brought rows.
    const TvaqTarnLagerModel *model = GetTarnLagerModel();
    if (!model || model->memLagerOrtBestandList->recordCount() == 0)
        return QString();
    return model->memLagerOrtBestandList->field(QStringLiteral("lo_kz"))->asString();
}

void TFrameBestandsinfoLagerort::OnInit(bool &AAutoNotify)
{
    AAutoNotify = false;
    BindData();
    TvaqTarnGuiUtils *utils = FvaqTarnApplGui->GuiUtils();
    QPointer<TFrameBestandsinfoLagerort> self(this);
    // Only the frame is checked when the answer arrives; utils is captured as a plain pointer, so
    // the GUI utilities must outlive the request.
    utils->SetAndLoadDefaultGridViewSettings(InitDone(), vBestandsInfoLagerort, true, -1, true, [self, utils] {
        if (!self)
            return;
        formatMengenColumns(utils, self->vBestandsInfoLagerort, self->InitDone());
        // A layout that came after the data rebuilt the rows.
        self->ShowLoadedRows();
        self->DoNotifyFrameInitFinished();
    });
}

void TFrameBestandsinfoLagerort::LadeDatenAsync(int ALagerortIdNr, int ALagerplatzIdNr, int ASaveGridRecordNo,
                                                std::function<void()> AFinishedHandler)
{
    // Without a model the call ends here and AFinishedHandler is not called. The same holds if the
    // frame is gone when the data arrive.
    TvaqTarnLagerModel *model = GetTarnLagerModel();
    if (!model)
        return;
    BindData();
    FSaveGridRecordNo = ASaveGridRecordNo;
    FDatenGeladen = false;
    QPointer<TFrameBestandsinfoLagerort> self(this);
    model->LagerOrtBestandListLadeAsync(ALagerortIdNr, ALagerplatzIdNr,
                                        [self, handler = std::move(AFinishedHandler)] {
                                            if (!self)
                                                return;
                                            // The flag must be set before ShowLoadedRows, which
                                            // otherwise returns at once. The handler comes last,
                                            // so it finds the rows already expanded and focused.
                                            self->FDatenGeladen = true;
                                            self->ShowLoadedRows();
                                            // The handler is optional; calling an empty
                                            // std::function would throw.
                                            if (handler)
                                                handler();
                                        });
}

// If the data come before the layout, this runs twice for one load, and the second run applies
// FSaveGridRecordNo again to the rebuilt rows.
void TFrameBestandsinfoLagerort::ShowLoadedRows()
{
    TvaqTarnApplGui *appl = FvaqTarnApplGui ? FvaqTarnApplGui : GetTarnApplGui();
    if (FDatenGeladen && appl)
        showLoadedRows(appl->GuiUtils(), vBestandsInfoLagerort, FSaveGridRecordNo);
}

void TFrameBestandsinfoLagerort::actBestandsinfoArtikelExecute()
{
    TvaqTarnLagerModel *model = GetTarnLagerModel();
    if (!model || model->memLagerOrtBestandList->recordCount() == 0)
        return;
    auto cargo = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
    cargo->ArtNr = model->memLagerOrtBestandList->field(QStringLiteral("artnr"))->asString();
    // This is a position in the view and not a key, so it leads back to the same row only while
    // the list keeps its order and content.
    cargo->SaveRecordNo = vBestandsInfoLagerort->focusedRecordIndex();
    DoFrameFinished(TTarnViewName::fnLagerUebersicht, cargo);
}

void TFrameBestandsinfoLagerort::actUmbuchenExecute()
{
    const TvaqTarnLagerModel *model = GetTarnLagerModel();
    if (!model)
        return;
    // The article field is named artnr in this list. A null cargo means that no transfer is
    // opened.
    if (auto cargo = umbuchenCargo(*model->memLagerOrtBestandList, QStringLiteral("artnr"), vBestandsInfoLagerort))
        DoFrameFinished(TTarnViewName::fnLagerUmbuchenDetail, cargo);
}
