/*
 * Lets the user pick a storage location or, with filters, a storage place, and hands the chosen id
 * to the host through OnLagerAuswahl. Lists and filter values live in the master-data model: the
 * filter controls write there and then ask it to refresh the places. The pallet combo box and the
 * pallet table follow each other, and FSyncingPaletten keeps a change from echoing back.
 * SetLagerOrtOnly decides which half is in use and belongs before initialisation, because OnInit
 * loads the layout of the places only when they are shown.
 */
#include "TFrameLagerAuswahl.h"

#include "FrameControls.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/os/TvaqGuiFunctions.h"
#include "util/VaqExceptionGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

using namespace FrameControls;

TFrameLagerAuswahl::TFrameLagerAuswahl(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("FrameLagerAuswahl"));

    actLoUebernehmen = makeAction(this, "actLoUebernehmen", QStringLiteral("Übernehmen"),
                                  [this] { actLoUebernehmenExecute(); });
    actLPUebernehmen = makeAction(this, "actLPUebernehmen", QStringLiteral("Übernehmen"),
                                  [this] { actLPUebernehmenExecute(); });

    auto *layout = new QHBoxLayout(pBaseFrameContainer);
    layout->setContentsMargins(0, 0, 0, 0);

    gbLagerorte = new TvaqcxGroupBox(QStringLiteral("Lagerorte"), pBaseFrameContainer);
    gbLagerorte->setObjectName(QStringLiteral("gbLagerorte"));
    auto *orte = new QVBoxLayout(gbLagerorte);
    tvLagerorte = new GridView(GridViewKind::Table, gbLagerorte);
    tvLagerorte->setObjectName(QStringLiteral("tvLagerorte"));
    tvLagerorte->setOwnerClassName(QStringLiteral("TFrameLagerAuswahl"));
    tvLagerorte->setOwner(this);
    addDataColumn(tvLagerorte, "lo_kz", QStringLiteral("Lagerort"))->setWidth(300);
    // This button and the one in the places grid are not offered together: SetLagerOrtOnly shows
    // this column only while the places are hidden.
    tvLagerorte_Auswahl = addButtonColumn(tvLagerorte, QStringLiteral("tvLagerorte_Auswahl"), QStringLiteral("Auswahl"),
                                          actLoUebernehmen, 2);
    tvLagerorte_Auswahl->setWidth(100);
    orte->addWidget(tvLagerorte);
    layout->addWidget(gbLagerorte);

    gbLagerplaetze = new TvaqcxGroupBox(QStringLiteral("Lagerplätze"), pBaseFrameContainer);
    gbLagerplaetze->setObjectName(QStringLiteral("gbLagerplaetze"));
    auto *plaetze = new QVBoxLayout(gbLagerplaetze);
    gbFilterLagerlaetze = new TvaqcxGroupBox(QStringLiteral("Filter"), gbLagerplaetze);
    gbFilterLagerlaetze->setObjectName(QStringLiteral("gbFilterLagerlaetze"));
    auto *filter = new QHBoxLayout(gbFilterLagerlaetze);
    cbFilterNurFreie = new TvaqcxCheckBox(QStringLiteral("Nur freie"), gbFilterLagerlaetze);
    cbFilterNurFreie->setObjectName(QStringLiteral("cbFilterNurFreie"));
    cbFilterNurFuerArtikel = new TvaqcxCheckBox(QStringLiteral("nur für Artikel"), gbFilterLagerlaetze);
    cbFilterNurFuerArtikel->setObjectName(QStringLiteral("cbFilterNurFuerArtikel"));
    cbFilterPaletten = new QComboBox(gbFilterLagerlaetze);
    cbFilterPaletten->setObjectName(QStringLiteral("cbFilterPaletten"));
    cbFilterPaletten->setMinimumWidth(180);
    TvaqGuiFunctions::SetTouchSize(cbFilterPaletten);
    filter->addWidget(cbFilterNurFreie);
    filter->addWidget(cbFilterNurFuerArtikel);
    filter->addWidget(cbFilterPaletten);
    filter->addStretch(1);
    plaetze->addWidget(gbFilterLagerlaetze);

    tvLagerplaetze = new GridView(GridViewKind::Table, gbLagerplaetze);
    tvLagerplaetze->setObjectName(QStringLiteral("tvLagerplaetze"));
    tvLagerplaetze->setOwnerClassName(QStringLiteral("TFrameLagerAuswahl"));
    tvLagerplaetze->setOwner(this);
    if (GuiSystem())
        tvLagerplaetze->setImages(GuiSystem()->Img32.icons());
    // Widths in proportion; auto width scales them to the view.
    addDataColumn(tvLagerplaetze, "lp_kz", QStringLiteral("Lagerplatz"))->setWidth(150);
    addDataColumn(tvLagerplaetze, "Bestand4Artikel", QStringLiteral("Bestand (Artikel)"))->setWidth(130);
    addImageColumn(tvLagerplaetze, "Belegt", QStringLiteral("Belegt"), 10)->setWidth(60);
    addImageColumn(tvLagerplaetze, "IsFixerLP", QStringLiteral("Std"), 8)->setWidth(60);
    addDataColumn(tvLagerplaetze, "lp_fix_artnr", QStringLiteral("Fixer Artikel"))->setWidth(130);
    tvLagerplaetze_ActAuswahl = addButtonColumn(tvLagerplaetze, QStringLiteral("tvLagerplaetze_ActAuswahl"),
                                                QStringLiteral("Auswahl"), actLPUebernehmen, 2);
    tvLagerplaetze_ActAuswahl->setButtonsOnly(true);
    tvLagerplaetze_ActAuswahl->setWidth(90);
    tvLagerorte->setWholeTextFields({QStringLiteral("lo_kz")});
    tvLagerplaetze->setWholeTextFields(
        {QStringLiteral("lp_kz"), QStringLiteral("Bestand4Artikel"), QStringLiteral("lp_fix_artnr")});
    plaetze->addWidget(tvLagerplaetze, 1);
    layout->addWidget(gbLagerplaetze, 1);

    // toggled also fires when code calls setChecked, so ticking a filter from code changes the
    // model and starts a refresh just as a click does.
    connect(cbFilterNurFreie, &QCheckBox::toggled, this,
            vaqGuarded(QStringLiteral("TFrameLagerAuswahl.cbFilterNurFreie"),
                       [this](bool) { cbFilterNurFreieChanged(); }));
    connect(cbFilterNurFuerArtikel, &QCheckBox::toggled, this,
            vaqGuarded(QStringLiteral("TFrameLagerAuswahl.cbFilterNurFuerArtikel"),
                       [this](bool) { cbFilterNurFuerArtikelChanged(); }));
    // activated is emitted for a choice of the user but not for setCurrentIndex, so
    // SyncPalettenFromTable can move the combo box without starting a refresh.
    connect(cbFilterPaletten, &QComboBox::activated, this,
            vaqGuarded(QStringLiteral("TFrameLagerAuswahl.cbFilterPaletten"),
                       [this](int AIndex) { cbFilterPalettenActivated(AIndex); }));

    // Comes last because it works on the layout, both group boxes and the selection column created
    // above.
    SetLagerOrtOnly(false);
}

void TFrameLagerAuswahl::SetLagerOrtOnly(bool AValue)
{
    FLagerOrtOnly = AValue;
    gbLagerplaetze->setVisible(!AValue);
    // The cast relies on the QHBoxLayout set in the constructor; setStretchFactor does not exist
    // in plain QLayout.
    auto *layout = static_cast<QHBoxLayout *>(pBaseFrameContainer->layout());
    layout->setStretchFactor(gbLagerorte, AValue ? 1 : 0);
    // On their own the locations may take the whole width, as QWIDGETSIZE_MAX is Qt's value for no
    // limit. Beside the places they stop at 260 pixels, and the places, added with stretch 1, get
    // the rest.
    gbLagerorte->setMaximumWidth(AValue ? QWIDGETSIZE_MAX : 260);
    tvLagerorte_Auswahl->setVisible(AValue);
    // Hidden places need no automatic refresh. Setting the mode back to false does not switch it
    // on again here.
    if (AValue)
        if (TvaqTarnDatenModel *model = GetTarnDatenModel())
            model->SetLagerPlaetzeFreiAutoRefresh(false);
}

// Only stores the number and starts no request, so it takes effect with a later refresh. It is a
// separate filter from FuerArtNr, which the check box sets.
void TFrameLagerAuswahl::LadeDaten(const QString &AArtNr)
{
    if (TvaqTarnDatenModel *model = GetTarnDatenModel())
        model->LagerPlaetzeFreiFilter.MitBestandFuerArtNr = AArtNr;
}

void TFrameLagerAuswahl::BindData()
{
    TvaqTarnDatenModel *model = GetTarnDatenModel();
    // If the grid already shows this model's table, the rest is in place too. Running on would
    // connect the pallet table's signal a second time, and each row change would then be handled
    // twice.
    if (!model || tvLagerorte->table() == model->memLagerorte)
        return;
    bindGrid(tvLagerorte, model->memLagerorte, FLagerorteModel);
    bindGrid(tvLagerplaetze, model->memLagerPlaetzeFrei, FLagerplaetzeModel);

    Table *paletten = model->memEinheitenPaletten;
    TableItemModel *oldPaletten = FPalettenModel;
    FPalettenModel = new TableItemModel(paletten, this);
    cbFilterPaletten->setModel(FPalettenModel);
    // The old model goes only after the combo box has received the new one, so the box is not left
    // pointing at a deleted object. On the first run the pointer is null and the delete does
    // nothing.
    delete oldPaletten;
    cbFilterPaletten->setModelColumn(paletten->field(QStringLiteral("tab_bezeichnung"))->index());
    connect(paletten, &Table::currentRowChanged, this,
            vaqGuarded(QStringLiteral("TFrameLagerAuswahl.Paletten"), [this](int) { SyncPalettenFromTable(); }));
    // A reset makes the combo box lose its selection. This connection is made after setModel, so
    // it runs after the box's own handling and can restore the entry from the table.
    connect(FPalettenModel, &QAbstractItemModel::modelReset, this, [this] {
        vaqGuard(QStringLiteral("TFrameLagerAuswahl.Paletten"), [this] { SyncPalettenFromTable(); });
    });
    // setModel lets the combo box select an entry of its own; this call sets it to the table's
    // current record.
    SyncPalettenFromTable();
}

void TFrameLagerAuswahl::SyncPalettenFromTable()
{
    const TableItemModel *model = FPalettenModel;
    // The flag is also set while cbFilterPalettenActivated moves the table, so the row change
    // caused by the user's choice does not come back to the combo box.
    if (FSyncingPaletten || !model || !model->table())
        return;
    FSyncingPaletten = true;
    // Record numbers start at 1 and combo box entries at 0, so record 3 selects entry 2. A record
    // number of 0 gives -1, which clears the selection.
    cbFilterPaletten->setCurrentIndex(model->table()->recNo() - 1);
    FSyncingPaletten = false;
}

void TFrameLagerAuswahl::OnInit(bool &AAutoNotify)
{
    AAutoNotify = false;
    BindData();
    // Applied again because the mode may have been set before the model existed; the automatic
    // refresh is then switched off now.
    SetLagerOrtOnly(FLagerOrtOnly);
    TvaqTarnGuiUtils *utils = FvaqTarnApplGui->GuiUtils();
    QPointer<TFrameLagerAuswahl> self(this);
    utils->SetAndLoadDefaultGridViewSettings(InitDone(), tvLagerorte, false, -1, false, [self] {
        if (!self)
            return;
        // Each path ends in one notification. With the places hidden it is sent here, otherwise
        // InitLagerplaetze sends it after the second layout. The mode is read when the answer
        // arrives, and switching to the places later does not load their layout.
        if (self->FLagerOrtOnly)
            self->DoNotifyFrameInitFinished();
        else
            self->InitLagerplaetze();
    });
}

void TFrameLagerAuswahl::InitLagerplaetze()
{
    TvaqTarnGuiUtils *utils = FvaqTarnApplGui->GuiUtils();
    QPointer<TFrameLagerAuswahl> self(this);
    utils->SetAndLoadDefaultGridViewSettings(InitDone(), tvLagerplaetze, false, -1, false, [self] {
        if (self)
            self->DoNotifyFrameInitFinished();
    });
}

void TFrameLagerAuswahl::actLoUebernehmenExecute()
{
    TvaqTarnDatenModel *model = GetTarnDatenModel();
    // The host receives lo_idnr here but lp_idnr from actLPUebernehmenExecute through the same
    // callback, so it must know from the mode which kind of id it gets. An empty list or an unset
    // callback reports nothing.
    if (OnLagerAuswahl && model && model->memLagerorte->recordCount() > 0)
        OnLagerAuswahl(model->memLagerorte->field(QStringLiteral("lo_idnr"))->asInteger());
}

void TFrameLagerAuswahl::actLPUebernehmenExecute()
{
    TvaqTarnDatenModel *model = GetTarnDatenModel();
    if (OnLagerAuswahl && model && model->memLagerPlaetzeFrei->recordCount() > 0)
        OnLagerAuswahl(model->memLagerPlaetzeFrei->field(QStringLiteral("lp_idnr"))->asInteger());
}

void TFrameLagerAuswahl::cbFilterNurFreieChanged()
{
    if (TvaqTarnDatenModel *model = GetTarnDatenModel()) {
        // Written before the refresh, so that the request is made with the new value.
        model->LagerPlaetzeFreiFilter.NurFreie = cbFilterNurFreie->isChecked();
        model->DoRefreshLagerplaetzeFrei({});
    }
}

void TFrameLagerAuswahl::cbFilterNurFuerArtikelChanged()
{
    if (TvaqTarnDatenModel *model = GetTarnDatenModel()) {
        Table *artikel = model->memArtikel;
        // Takes the article that is current at the moment of the toggle; a later change of article
        // does not update the filter here. Ticked with article 4711 it becomes 4711; unticked, or
        // with no article loaded, it becomes an empty string.
        model->LagerPlaetzeFreiFilter.FuerArtNr = cbFilterNurFuerArtikel->isChecked() && artikel->recordCount() > 0
            ? artikel->field(QStringLiteral("art_nr"))->asString()
            : QString();
        model->DoRefreshLagerplaetzeFrei({});
    }
}

void TFrameLagerAuswahl::cbFilterPalettenActivated(int AIndex)
{
    TvaqTarnDatenModel *model = GetTarnDatenModel();
    // Qt uses -1 for no entry, and adding 1 would turn that into record number 0.
    if (!model || AIndex < 0)
        return;
    // Moving the pallet table sets the size filter (the model's scroll handling).
    FSyncingPaletten = true;
    // Entry 2 makes record 3 current, the reverse of the step in SyncPalettenFromTable. The move
    // must come before the refresh, because it is what changes the size filter.
    model->memEinheitenPaletten->setRecNo(AIndex + 1);
    FSyncingPaletten = false;
    model->DoRefreshLagerplaetzeFrei({});
}
