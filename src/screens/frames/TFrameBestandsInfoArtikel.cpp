/*
 * Shows the stock rows of one article in a grid below the article's information panes. The
 * constructor only builds the widgets; initialisation and loading then run as two separate
 * asynchronous chains, and both hold the frame through a QPointer so that a late answer finds out
 * whether it still exists. Either chain may finish first, so both call ShowLoadedRows, which does
 * nothing until the load has set FDatenGeladen. The rows live in the stock model, and the transfer
 * button takes its cargo from there.
 */
#include "TFrameBestandsInfoArtikel.h"

#include "FrameControls.h"
#include "TFrameArtikelInfo.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace FrameControls;

TFrameBestandsInfoArtikel::TFrameBestandsInfoArtikel(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("FrameBestandsInfoArtikel"));
    actUmlagern = makeAction(this, "actUmlagern", QStringLiteral("Umlagern"), [this] { actUmlagernExecute(); });

    auto *layout = new QVBoxLayout(pBaseFrameContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    FrameArtikelInfo1 = new TFrameArtikelInfo(pBaseFrameContainer);
    layout->addWidget(FrameArtikelInfo1);

    GridView *view = new GridView(GridViewKind::Table, pBaseFrameContainer);
    vBestandsinfoArtikel = view;
    view->setObjectName(QStringLiteral("vBestandsinfoArtikel"));
    view->setOwnerClassName(QStringLiteral("TFrameBestandsInfoArtikel"));
    view->setOwner(this);
    if (GuiSystem())
        view->setContentStyle(GuiSystem()->st_Content_2Zeilen);
    view->setShowEditButtons(GridEditButtons::Always);
    GridColumn *lager = addDataColumn(view, "lo_kz", QStringLiteral("Lagerort"));
    lager->setGroupIndex(0);
    lager->setVisible(false);
    // Widths in proportion; auto width scales them to the view.
    // The best-before date is read in full; a place's short key needs less room.
    addDataColumn(view, "lp_kz", QStringLiteral("Lagerplatz"))->setWidth(140);
    // At 70 this column gets half the room of lp_kz at 140 once the widths are scaled.
    addDataColumn(view, "lbs_lzr_idnr", QStringLiteral("LZR-ID"))->setWidth(70);
    addDataColumn(view, "BelegNr", QStringLiteral("Beleg-Nr"))->setWidth(130);
    addDataColumn(view, "lew_charge", QStringLiteral("Charge"))->setWidth(140);
    addDataColumn(view, "lew_datum", QStringLiteral("Chargendatum"))->setWidth(160);
    for (GridColumn *menge : addMengenColumns(view))
        menge->setWidth(120);
    vBestandsinfoArtikel_Umbuchen = addButtonColumn(view, QStringLiteral("vBestandsinfoArtikel_Umbuchen"),
                                                    QStringLiteral("Umbuchen"), actUmlagern, 1);
    vBestandsinfoArtikel_Umbuchen->setWidth(90);
    view->setWholeTextFields({QStringLiteral("lp_kz"), QStringLiteral("lbs_lzr_idnr"), QStringLiteral("BelegNr"),
                              QStringLiteral("lew_charge"), QStringLiteral("lew_datum")});
    layout->addWidget(view, 1);
}

// Runs at initialisation and again before each load, so that the grid still gets its table if the
// model did not exist at first. Without a model nothing is bound.
void TFrameBestandsInfoArtikel::BindData()
{
    if (TvaqTarnLagerModel *model = GetTarnLagerModel())
        bindGrid(vBestandsinfoArtikel, model->memArtikelLagerbestandList, FModel);
}

void TFrameBestandsInfoArtikel::OnInit(bool &AAutoNotify)
{
    // The frame reports the end of its initialisation itself, because the grid layout arrives long
    // after this method has returned.
    AAutoNotify = false;
    BindData();
    QPointer<TFrameBestandsInfoArtikel> self(this);
    // The steps are nested because each needs the one before to have answered: information panes,
    // grid layout, quantity formats, rows, notification. If the frame is destroyed on the way, the
    // chain stops and no notification is sent.
    FrameArtikelInfo1->InitAsync(FvaqTarnApplGui, [self] {
        if (!self)
            return;
        TvaqTarnGuiUtils *utils = self->FvaqTarnApplGui->GuiUtils();
        utils->SetAndLoadDefaultGridViewSettings(self->InitDone(), self->vBestandsinfoArtikel, false, -1, true,
                                                 [self, utils] {
                                                     if (!self)
                                                         return;
                                                     formatMengenColumns(utils, self->vBestandsinfoArtikel,
                                                                         self->InitDone());
                                                     // A layout that came after the data rebuilt the rows.
                                                     self->ShowLoadedRows();
                                                     self->DoNotifyFrameInitFinished();
                                                 });
    });
}

void TFrameBestandsInfoArtikel::LadeDatenAsync(const QString &AArtikelnummer, const QString &AEan, int ALzrIdNr,
                                               int ASaveGridRecordNo, int ANoLortIdNr, const QString &ACustomInfo,
                                               const QString &ACustomInfo2, const QString &ACustomInfo3)
{
    TvaqTarnLagerModel *model = GetTarnLagerModel();
    if (!model)
        return;
    BindData();
    FSaveGridRecordNo = ASaveGridRecordNo;
    // Cleared before the request goes out, so that a layout arriving during the load does not
    // apply the new record number to the old rows.
    FDatenGeladen = false;
    QPointer<TFrameBestandsInfoArtikel> self(this);
    model->ArtikelLagerOrtBestandListLadeAsync(
        AArtikelnummer, AEan, ALzrIdNr, ANoLortIdNr,
        [self, AArtikelnummer, ACustomInfo, ACustomInfo2, ACustomInfo3] {
            // Fetched again instead of captured, because the model may be gone when the answer
            // arrives.
            TvaqTarnLagerModel *model = GetTarnLagerModel();
            if (!self || !model)
                return;
            self->FDatenGeladen = true;
            self->ShowLoadedRows();
            Table *list = model->memArtikelLagerbestandList;
            // The number in the rows wins over the argument, since a load by EAN or storage
            // receipt may come with an empty AArtikelnummer. If the rows belong to article 4711,
            // the panes get 4711 even then; without rows the argument is passed on as it is.
            QString artNr = list->recordCount() > 0 ? list->field(QStringLiteral("lew_artnr"))->asString() : QString();
            if (artNr.isEmpty())
                artNr = AArtikelnummer;
            self->FrameArtikelInfo1->Load4CustomValues(artNr, ACustomInfo, ACustomInfo2, ACustomInfo3,
                                                       TArtikelInfoMengenType::aimtEKMengen);
        });
}

void TFrameBestandsInfoArtikel::ShowLoadedRows()
{
    // A load may come before the frame has been given its application object; the global one then
    // stands in.
    TvaqTarnApplGui *appl = FvaqTarnApplGui ? FvaqTarnApplGui : GetTarnApplGui();
    if (FDatenGeladen && appl)
        showLoadedRows(appl->GuiUtils(), vBestandsinfoArtikel, FSaveGridRecordNo);
}

void TFrameBestandsInfoArtikel::actUmlagernExecute()
{
    const TvaqTarnLagerModel *model = GetTarnLagerModel();
    if (!model)
        return;
    // The article field is passed by name because this list calls it lew_artnr, while the list of
    // a storage location calls it artnr. Without a cargo the host is not called.
    if (auto cargo =
            umbuchenCargo(*model->memArtikelLagerbestandList, QStringLiteral("lew_artnr"), vBestandsinfoArtikel))
        DoFrameFinished(TTarnViewName::fnLagerUmbuchenDetail, cargo);
}
