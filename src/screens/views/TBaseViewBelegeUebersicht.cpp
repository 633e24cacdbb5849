#include "TBaseViewBelegeUebersicht.h"

#include "core/base/TTarnRegSettings.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "screens/views/TarnViewActions.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxRadioGroup.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString cBereichWidth = QStringLiteral("BereichWidth");
const QString cKopf = QStringLiteral("btvDaKopf_");

QString where(const char *AStep)
{
    return QStringLiteral("TBaseViewBelegeUebersicht.") + QString::fromLatin1(AStep);
}

void noMargins(QLayout *ALayout)
{
    ALayout->setContentsMargins(0, 0, 0, 0);
}

} // namespace

TBaseViewBelegeUebersicht::TBaseViewBelegeUebersicht(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    FBelegModel = new TvaqTarnModelBelege(this, AvaqTarnApplGui);

    alUebersicht = new TvaqActionList(this);
    actFilterAktivieren = TarnViewAction(this, alUebersicht, "actFilterAktivieren", QStringLiteral("&Suchen"), -1);
    actFilterLoeschen = TarnViewAction(this, alUebersicht, "actFilterLoeschen", QStringLiteral("&Reset"), -1);
    actShowPosView = TarnViewAction(this, alUebersicht, "actShowPosView", QStringLiteral("öffne Beleg"), 1);
    alUebersicht->Loaded();
    TarnViewOnExecute(actFilterAktivieren, this, where("actFilterAktivieren"), [this] { actFilterAktivierenExecute(); });
    TarnViewOnExecute(actFilterLoeschen, this, where("actFilterLoeschen"), [this] { actFilterLoeschenExecute(); });
    TarnViewOnExecute(actShowPosView, this, where("actShowPosView"), [this] { actShowPosViewExecute(); });

    auto *content = new QVBoxLayout(pBaseViewContainer);
    noMargins(content);
    content->setSpacing(0);
    BuildFilterPane();
    content->addWidget(pFilter);

    cxSplitter1 = new QSplitter(Qt::Horizontal, pBaseViewContainer);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->setChildrenCollapsible(true);
    BuildAreaGrid();
    BuildHeadGrid();
    cxSplitter1->addWidget(pBereiche);
    cxSplitter1->addWidget(pBelege);
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    cxSplitter1->setSizes({339, 1000});
    content->addWidget(cxSplitter1, 1);
}

TBaseViewBelegeUebersicht::~TBaseViewBelegeUebersicht()
{
    // The grids let go of the tables before the model and the item models go.
    tvDaBereich->setDataSource(nullptr, nullptr);
    btvDaKopf->setDataSource(nullptr, nullptr);
}

void TBaseViewBelegeUebersicht::BuildFilterPane()
{
    pFilter = new TvaqPanel(pBaseViewContainer);
    pFilter->setObjectName(QStringLiteral("pFilter"));
    pFilter->setFixedHeight(85);
    auto *filter = new QHBoxLayout(pFilter);
    filter->setContentsMargins(4, 2, 4, 2);

    gbSuche = new TvaqcxGroupBox(QStringLiteral("Suche"), pFilter);
    gbSuche->setObjectName(QStringLiteral("gbSuche"));
    auto *suche = new QHBoxLayout(gbSuche);
    edtFilterText = new TvaqcxTextEdit(gbSuche);
    edtFilterText->setObjectName(QStringLiteral("edtFilterText"));
    edtFilterText->vaqProperties()->setReturnAsTab(false);
    connect(edtFilterText->vaqSignals(), &VaqEditSignals::OnKeyDown, this,
            [this](int &AKey, Qt::KeyboardModifiers AShift) {
                vaqGuard(where("edtFilterTextKeyDown"), [&] { edtFilterTextKeyDown(AKey, AShift); });
            });
    btnFilterAktivieren = TarnViewButton(gbSuche, "btnFilterAktivieren", actFilterAktivieren);
    btnFilterLoeschen = TarnViewButton(gbSuche, "btnFilterLoeschen", actFilterLoeschen);
    for (TvaqcxButton *button : {btnFilterAktivieren, btnFilterLoeschen})
        button->setFixedSize(75, 53);
    suche->addWidget(edtFilterText, 1);
    suche->addWidget(btnFilterAktivieren);
    suche->addWidget(btnFilterLoeschen);
    filter->addWidget(gbSuche, 1);

    rgFilterDatum = new TvaqcxRadioGroup(pFilter);
    rgFilterDatum->setObjectName(QStringLiteral("rgFilterDatum"));
    rgFilterDatum->setTitle(QStringLiteral("Datum - Filter"));
    rgFilterDatum->setColumns(2);
    rgFilterDatum->setItems({QStringLiteral("Alle"), QStringLiteral("Älter als Morgen")});
    rgFilterDatum->setItemIndex(0);
    connect(rgFilterDatum, &TvaqcxRadioGroup::itemIndexChanged, this,
            vaqGuarded(where("rgFilterDatumChange"), [this](int) { SetFilter(false); }));
    filter->addWidget(rgFilterDatum);
}

void TBaseViewBelegeUebersicht::BuildAreaGrid()
{
    pBereiche = new TvaqPanel(pBaseViewContainer);
    pBereiche->setObjectName(QStringLiteral("pBereiche"));
    pBereiche->setMinimumWidth(cBereichMinBreite);
    auto *bereiche = new QVBoxLayout(pBereiche);
    noMargins(bereiche);
    tvDaBereich = new GridView(GridViewKind::Table, pBereiche);
    tvDaBereich->setObjectName(QStringLiteral("tvDaBereich"));
    tvDaBereich->setOwner(this);
    FDaBereichModel = new TableItemModel(FBelegModel->memDaBereich, this);
    tvDaBereich->setDataSource(FBelegModel->memDaBereich, FDaBereichModel);
    tvDaBereich->setKeyFieldNames(QStringLiteral("dab_id"));
    tvDaBereich->addColumn(QStringLiteral("tvDaBereich_dab_bez"), QStringLiteral("dab_bez"));
    tvDaBereich->setColumnAutoWidth(true);
    tvDaBereich->setGroupByBoxVisible(false);
    bereiche->addWidget(tvDaBereich);
}

void TBaseViewBelegeUebersicht::BuildHeadGrid()
{
    pBelege = new TvaqPanel(pBaseViewContainer);
    pBelege->setObjectName(QStringLiteral("pBelege"));
    auto *belege = new QVBoxLayout(pBelege);
    noMargins(belege);
    btvDaKopf = new GridView(GridViewKind::Banded, pBelege);
    btvDaKopf->setObjectName(QStringLiteral("btvDaKopf"));
    btvDaKopf->setOwner(this);
    FDaKopfModel = new TableItemModel(FBelegModel->memDaKopf, this);
    btvDaKopf->setDataSource(FBelegModel->memDaKopf, FDaKopfModel);
    btvDaKopf->setKeyFieldNames(QStringLiteral("dak_id"));
    btvDaKopf->setColumnAutoWidth(true);
    if (GuiSystem())
        btvDaKopf->setImages(GuiSystem()->Img32.icons());

    btvDaKopf->beginUpdate(false);
    enum Band { Status, GfNr, Bez, Actions };
    btvDaKopf->addBand(QStringLiteral("Status"), GridBandFixed::Left);
    btvDaKopf->addBand(QStringLiteral("GfNr"));
    btvDaKopf->addBand(QStringLiteral("Bez"));
    btvDaKopf->addBand(QStringLiteral("Actions"), GridBandFixed::Right);
    const auto column = [this](const char *AName, const char *AField, int ABand, int ACol, int ARow, int ALines,
                               int AWidth) {
        GridColumn *c = btvDaKopf->addColumn(cKopf + QString::fromLatin1(AName), QString::fromLatin1(AField));
        c->setPosition(ABand, ACol, ARow, ALines);
        c->setWidth(AWidth);
        return c;
    };
    const auto images = [](GridColumn *AColumn, const QHash<QString, int> &AMap) {
        AColumn->setProperties(GridProperties::ImageComboBox);
        AColumn->setImageMap(AMap);
        AColumn->setShowDescriptions(false);
        AColumn->setAlignment(Qt::AlignHCenter);
    };
    images(column("dak_fertig", "dak_fertig", Status, 0, 0, 2, 60),
           {{QString(), 6}, {QStringLiteral("J"), 4}, {QStringLiteral("T"), 7}, {QStringLiteral("N"), 6}});
    column("dak_gfnr", "dak_gfnr", GfNr, 0, 0, 1, 160);
    column("dak_extgfnr", "dak_extgfnr", GfNr, 0, 1, 1, 160);
    column("dak_bez1", "dak_bez1", Bez, 0, 0, 1, 260);
    column("dak_bez2", "dak_bez2", Bez, 0, 1, 1, 260);
    column("dak_info", "dak_info", Bez, 1, 0, 1, 260);
    column("dak_info2", "dak_info2", Bez, 1, 1, 1, 260);
    GridColumn *status = column("Status", "dak_datum", Status, 1, 0, 1, 100);
    status->setVisible(false);
    status->setGroupIndex(0);
    GridColumn *lager = column("LagerbestandVerf", "LagerbestandVerf", Actions, 0, 0, 2, 90);
    lager->setHeaderImageIndex(14);
    images(lager, {{QStringLiteral("0"), 6}, {QStringLiteral("1"), 7}, {QStringLiteral("2"), 4}});
    GridColumn *pps = column("PPSAGFStatus", "PPSAGFStatus", Actions, 1, 0, 2, 60);
    pps->setCaption(QStringLiteral("PPS"));
    images(pps, {{QStringLiteral("0"), 18}, {QStringLiteral("1"), 17}});
    GridColumn *open = column("actShowPosView", "", Actions, 2, 0, 2, 90);
    open->setProperties(GridProperties::ButtonEdit);
    open->setAction(actShowPosView);
    open->setButtonsOnly(true);
    btvDaKopf->endUpdate();

    connect(btvDaKopf, &QAbstractItemView::doubleClicked, this,
            vaqGuarded(where("btvDaKopfDblClick"), [this](const QModelIndex &AIndex) {
                if (btvDaKopf->gridModel()->kind(AIndex) == GridModel::NodeKind::Data)
                    actShowPosView->trigger();
            }));
    belege->addWidget(btvDaKopf);
}

QWidget *TBaseViewBelegeUebersicht::GetScanField() const
{
    return edtFilterText;
}

TTarnViewName TBaseViewBelegeUebersicht::GetPositionenViewName() const
{
    return TTarnViewName::fnBelegePositionenKommissionieren;
}

// ---------------------------------------------------------------- show

void TBaseViewBelegeUebersicht::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &AAutoNotify)
{
    AAutoNotify = false;
    FBelegModel->SetOnLadeDaKopfAsyncFinished([this](bool) { ExpandDaKopf(); });
    // A search or a tapped area: the next scan replaces the search text, also one typed
    // while the heads load.
    FBelegModel->SetOnLadeDaKopfAsyncStart([this](bool) { FocusScanField(); });
    vaqGuard(where("SetFilter"), [this] { SetFilter(true); });

    TvaqTarnGuiUtils *utils = FvaqTarnApplGui->GuiUtils();
    FvaqTarnApplGui->AsyncCore()->NotifyAsyncWorkStart();
    vaqGuard(where("SetDefaultGridSettings"), [&] { utils->SetDefaultGridSettings(FInitDone, btvDaKopf); });
    // Moving through the freshly loaded areas must not load the heads of each one.
    FBelegModel->memDaBereich->disableEvents();
    tvDaBereich->beginUpdate();
    btvDaKopf->beginUpdate();
    FShowOpen = true;

    ShowStep("tvDaBereichLayout", [this, utils] {
        utils->SetAndLoadDefaultGridViewSettings(FInitDone, tvDaBereich, false, tvDaBereich->tag(), false, [this, utils] {
            ShowStep("btvDaKopfLayout", [this, utils] {
                utils->SetAndLoadDefaultGridViewSettings(FInitDone, btvDaKopf, true, btvDaKopf->tag(), true, [this] {
                    ShowStep("LadeDaBereichAsync",
                             [this] { FBelegModel->LadeDaBereichAsync([this](bool) { EndShow(); }); });
                });
            });
        });
    });
}

void TBaseViewBelegeUebersicht::ShowStep(const char *AStep, const std::function<void()> &AWork)
{
    if (!vaqGuard(where(AStep), AWork))
        EndShow();
}

void TBaseViewBelegeUebersicht::EndShow()
{
    if (!std::exchange(FShowOpen, false))
        return;
    tvDaBereich->endUpdate();
    vaqGuard(where("FoldOrSizeAreaPane"), [this] { FoldOrSizeAreaPane(); });
    FvaqTarnApplGui->AsyncCore()->NotifyAsyncWorkEnd();
    FBelegModel->memDaBereich->enableEvents();
    btvDaKopf->endUpdate();
    vaqGuard(where("ExpandDaKopf"), [this] { ExpandDaKopf(); });
    DoViewShowFinished();
}

int TBaseViewBelegeUebersicht::BereichBreite(int AGespeichert, int AAktuell, int AGesamt)
{
    int width = AGespeichert >= 0 ? AGespeichert : AAktuell;
    if (width < cBereichMinBreite)
        width = cBereichBreite; // a fold stored by an older version opens again
    return AGesamt > 0 ? std::min(width, AGesamt) : width;
}

// One area: folded. Two or more: open and not foldable, so no area is out of reach; its width
// is restored on the first show and when it was folded (the areas of another client).
void TBaseViewBelegeUebersicht::FoldOrSizeAreaPane()
{
    const QList<int> sizes = cxSplitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const bool offen = FBelegModel->memDaBereich->recordCount() >= 2;
    cxSplitter1->setCollapsible(0, !offen);
    if (!offen) {
        cxSplitter1->setSizes({0, total});
        return;
    }
    if (FInitDone && sizes.value(0) >= cBereichMinBreite)
        return;
    const int width = BereichBreite(
        FvaqTarnApplGui->RegSettings()->ReadViewInteger(ViewName(), cBereichWidth, -1), sizes.value(0), total);
    cxSplitter1->setSizes({width, total - width});
}

void TBaseViewBelegeUebersicht::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
    tvDaBereich->setTag(tvDaBereich->focusedRecordIndex());
    btvDaKopf->setTag(btvDaKopf->focusedRecordIndex());
    const int width = cxSplitter1->sizes().value(0);
    if (FBelegModel->memDaBereich->recordCount() >= 2 && width >= cBereichMinBreite)
        FvaqTarnApplGui->RegSettings()->SaveViewInteger(ViewName(), cBereichWidth, width);
}

void TBaseViewBelegeUebersicht::ExpandDaKopf()
{
    btvDaKopf->expandAllRows();
    // The head the model came back to stays focused once the groups are open.
    const int recNo = FBelegModel->memDaKopf->recNo();
    if (!btvDaKopf->isUpdating() && recNo > 0)
        btvDaKopf->focusRecord(recNo - 1);
}

// ---------------------------------------------------------------- filters

void TBaseViewBelegeUebersicht::SetFilter(bool ALoadData)
{
    const TFilterDatumTyp filter =
        rgFilterDatum->itemIndex() == 1 ? TFilterDatumTyp::fdtAelterAlsMorgen : TFilterDatumTyp::fdtAlles;
    if (filter == FSaveFilterDatum)
        return;
    FBelegModel->SetFilterDatum(filter, ALoadData, [this](bool) {
        FvaqTarnApplGui->GuiUtils()->SetAndLoadDefaultGridViewSettings(FInitDone, btvDaKopf, true, btvDaKopf->tag(),
                                                                       true, nullptr);
    });
    FSaveFilterDatum = filter;
}

void TBaseViewBelegeUebersicht::actFilterAktivierenExecute()
{
    FBelegModel->SetFilterSuchtext(edtFilterText->text(), [this](bool) { ExpandDaKopf(); });
}

void TBaseViewBelegeUebersicht::actFilterLoeschenExecute()
{
    edtFilterText->clear();
    actFilterAktivierenExecute();
}

void TBaseViewBelegeUebersicht::edtFilterTextKeyDown(int &AKey, Qt::KeyboardModifiers)
{
    switch (AKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageDown:
        AKey = 0;
        actFilterAktivieren->trigger();
        break;
    case Qt::Key_Escape:
        AKey = 0;
        actFilterLoeschen->trigger();
        break;
    default:
        break;
    }
}

void TBaseViewBelegeUebersicht::actShowPosViewExecute()
{
    auto cargo = std::make_shared<TvaqTarnCargoParamsPositionen>();
    cargo->BelegeModel = FBelegModel;
    DoFinish(GetPositionenViewName(), cargo);
}
