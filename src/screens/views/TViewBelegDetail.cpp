/*
 * Shows the positions of one document head and their sub-positions as a two-level grid, under a
 * pane with the head's information texts and beside a sidebar of actions. A show is a chain of
 * asynchronous steps: settings and info pane first, then the layouts of both grid levels, the
 * positions and the sub-positions. EndShow closes that chain once, whether it ran through or a
 * step threw. The documents model arrives in the cargo parameters, and the item models between its
 * tables and the grid are its children. Leaving the view keeps the focused rows in the tags of the
 * grid views and locks both tables until the next show ends.
 */
#include "TViewBelegDetail.h"

#include "TViewBelegDetailRegeln.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "screens/frames/TBelegInfoFrame.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/framework/FlowLayout.h"
#include "screens/framework/TFormPopupBase.h"
#include "screens/framework/TvaqTarnFrage.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "screens/views/TarnViewActions.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/os/TvaqGuiFunctions.h"
#include "util/TvaqStringFunctions.h"
#include "util/VaqExceptionGuard.h"

#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Section names in the settings. ShowEinstellungen reads one of the first two, depending on the
// kind of view, and the third in both.
const QString cKommissionieren = QStringLiteral("Kommissionieren");
const QString cWareneingang = QStringLiteral("Wareneingang");
const QString cDokumentenVerwaltung = QStringLiteral("DokumentenVerwaltung");

void noMargins(QLayout *ALayout)
{
    ALayout->setContentsMargins(0, 0, 0, 0);
}

// One column of a grid level: its band, its slot in the band (over both lines of a row) and
// its width.
GridColumn *addColumn(GridView *AView, const QString &AName, const QString &AField, const QString &ACaption, int ABand,
                      int ASlot, int AWidth)
{
    // The name starts with the name of its view, so a field that occurs in both levels still gives
    // two distinct names, such as btvDaPos_AnzDvw and btvDaPosSub_AnzDvw. ShowEinstellungen and
    // ebeneVorbereiten look columns up by names built this way.
    GridColumn *column = AView->addColumn(AView->objectName() + u'_' + AName, AField);
    column->setCaption(ACaption);
    column->setPosition(ABand, ASlot, 0, 2);
    column->setWidth(AWidth);
    return column;
}

// The map leads from a field value to an image index. The descriptions are switched off, so the
// picture alone has to tell the values apart.
void imageColumn(GridColumn *AColumn, const QHash<QString, int> &AImages)
{
    AColumn->setProperties(GridProperties::ImageComboBox);
    AColumn->setImageMap(AImages);
    AColumn->setShowDescriptions(false);
    AColumn->setAlignment(Qt::AlignHCenter);
}

// AAction may be null, as for the "Bearbeiten" column of the positions, where the picture is
// chosen row by row.
void buttonColumn(GridColumn *AColumn, QAction *AAction)
{
    AColumn->setProperties(GridProperties::ButtonEdit);
    AColumn->setAction(AAction);
    AColumn->setButtonsOnly(true);
}

// The two quantity columns of a level in the quantity format, its columns sortable.
void ebeneVorbereiten(const TvaqTarnGuiUtils *AUtils, bool AInitDone, GridView *AView, TvaqLbPosTyp APosTyp)
{
    // Has to give the same names as addColumn, for the positions btvDaPos_dap_menge and
    // btvDaPos_dap_mengeks. Whoever renames a quantity column there must follow here.
    const QString spalte = AView->objectName() + u'_' + TvaqTarnModelBelege::PosPrefix(APosTyp);
    AUtils->FormatColumnAsMenge(AInitDone, AView->column(spalte + QStringLiteral("menge")));
    AUtils->FormatColumnAsMenge(AInitDone, AView->column(spalte + QStringLiteral("mengeks")));
    // Read, changed in one option and written back, so the other options stay as they are.
    GridCustomization sortierbar = AView->customization();
    sortierbar.columnSorting = true;
    AView->setCustomization(sortierbar);
}

// "Status" of a position: "" 6, "N" 5, "J" 4, "T" 7; of a sub-position without "N".
const QHash<QString, int> cFertigPos{{QString(), 6}, {QStringLiteral("N"), 5}, {QStringLiteral("J"), 4},
                                     {QStringLiteral("T"), 7}};
const QHash<QString, int> cFertigSub{{QString(), 6}, {QStringLiteral("T"), 7}, {QStringLiteral("J"), 4}};
// Uses the same three image indexes as the status maps above: 6, 7 and 4.
const QHash<QString, int> cBestandVerf{{QStringLiteral("0"), 6}, {QStringLiteral("1"), 7}, {QStringLiteral("2"), 4}};
// Only "1" has a picture; other values have no entry.
const QHash<QString, int> cHasInfo{{QStringLiteral("1"), 17}};

// Band indexes, in the order in which addLevelColumns adds the bands. A column finds its band by
// this number, so a band inserted there needs its place here too.
enum TBand { bLagerort, bArtikel, bMengen, bInfo, bActions };

// What differs between the columns of the positions and of the sub-positions.
struct TLevelColumns
{
    QString Prefix; // "dap_" or "das_"
    QString ArtNrCaption;
    QString Bez2Caption;
    // A reference, not a copy: the map has to outlive the call, as the constants above do.
    const QHash<QString, int> &Fertig;
    QAction *Dvw;
    bool Bez2IsBatch; // sub-positions name their batch in the second description
};

// The bands and the columns both levels share, in the same bands and slots, so the detail
// rows line up under their position.
void addLevelColumns(GridView *AView, const TLevelColumns &ALevel)
{
    GridView *v = AView;
    const QString &p = ALevel.Prefix;
    v->addBand(QStringLiteral("Lagerort"));
    v->addBand(QStringLiteral("Artikel"));
    v->addBand(QStringLiteral("Mengen"));
    v->addBand(QStringLiteral("Info"), GridBandFixed::Right);
    v->addBand(QStringLiteral("Actions"), GridBandFixed::Right);
    addColumn(v, QStringLiteral("lo_kz"), QStringLiteral("lo_kz"), QStringLiteral("Lagerort"), bLagerort, 0, 60);
    addColumn(v, QStringLiteral("lp_kz"), QStringLiteral("lp_kz"), QStringLiteral("Lagerplatz"), bLagerort, 1, 90);
    addColumn(v, p + QStringLiteral("artnr"), p + QStringLiteral("artnr"), ALevel.ArtNrCaption, bArtikel, 0, 110);
    addColumn(v, p + QStringLiteral("bez1"), p + QStringLiteral("bez1"), QStringLiteral("Bezeichnung 1"), bArtikel, 1, 190);
    addColumn(v, p + QStringLiteral("bez2"), p + QStringLiteral("bez2"), ALevel.Bez2Caption, bArtikel, 2, 110);
    addColumn(v, p + QStringLiteral("menge"), p + QStringLiteral("menge"), QStringLiteral("Menge"), bMengen, 0, 150);
    addColumn(v, p + QStringLiteral("einh"), p + QStringLiteral("einh"), QStringLiteral("Einheit"), bMengen, 1, 60);
    addColumn(v, p + QStringLiteral("mengeks"), p + QStringLiteral("mengeks"), QStringLiteral("Menge KS"), bMengen, 2, 150);
    imageColumn(addColumn(v, p + QStringLiteral("fertig"), p + QStringLiteral("fertig"), QStringLiteral("Status"),
                          bMengen, 3, 70),
                ALevel.Fertig);
    addColumn(v, QStringLiteral("LagerbestandGesamt"), QStringLiteral("LagerbestandGesamt"), QStringLiteral("Bestand"),
              bInfo, 0, 190)
        ->setAlignment(Qt::AlignRight);
    imageColumn(addColumn(v, QStringLiteral("LagerbestandVerf"), QStringLiteral("LagerbestandVerf"),
                          QStringLiteral("Best-Kz"), bInfo, 1, 70),
                cBestandVerf);
    imageColumn(addColumn(v, QStringLiteral("HasInfo"), QStringLiteral("HasInfo"), QStringLiteral("Info"), bInfo, 2, 60),
                cHasInfo);
    GridColumn *dvw = addColumn(v, QStringLiteral("AnzDvw"), QStringLiteral("AnzDvw"), QStringLiteral("Dvw"), bInfo, 3, 60);
    // Rows of two lines, as the touch font leaves no room for one: the place under its
    // location and the second description under the first.
    v->columnByFieldName(QStringLiteral("lo_kz"))->setPosition(bLagerort, 0, 0);
    // Replaces the position given by addColumn. The place leaves slot 1 and goes to the second
    // line of slot 0, under the location, and bez2 moves under bez1 in the same way.
    v->columnByFieldName(QStringLiteral("lp_kz"))->setPosition(bLagerort, 0, 1);
    v->columnByFieldName(p + QStringLiteral("bez1"))->setPosition(bArtikel, 1, 0);
    v->columnByFieldName(p + QStringLiteral("bez2"))->setPosition(bArtikel, 1, 1);
    // The first description is not in this list, and the second joins it only where it names a
    // batch, since a batch number cut short could be taken for another one.
    QStringList whole{QStringLiteral("lo_kz"), QStringLiteral("lp_kz"), p + QStringLiteral("artnr"),
                      p + QStringLiteral("menge"), p + QStringLiteral("einh"), p + QStringLiteral("mengeks"),
                      QStringLiteral("LagerbestandGesamt")};
    if (ALevel.Bez2IsBatch)
        whole << p + QStringLiteral("bez2");
    v->setWholeTextFields(whole);
    buttonColumn(dvw, ALevel.Dvw);
    // The button works only in rows whose AnzDvw counts as true, so not at 0. The execute methods
    // of both levels test the field again before they open anything.
    dvw->setButtonEnabled([](const GridRow &ARow) { return ARow.value(QStringLiteral("AnzDvw")).toBool(); });
}

} // namespace

// The actions come first, because grid columns and sidebar buttons are bound to them while they
// are built. ConnectEingabe comes last, when the input pane and the sidebar exist.
TViewBelegDetail::TViewBelegDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseViewWithSidebar(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewBelegDetail"));
    alBelegDetail = new TvaqActionList(this);
    BindActions();

    auto *content = new QVBoxLayout(pBaseViewContainer);
    noMargins(content);
    content->setSpacing(0);
    cxSplitter1 = new QSplitter(Qt::Vertical, pBaseViewContainer);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    // The info pane cannot be dragged away entirely. Together with the minimum height below, one
    // pixel is its smallest size, and GetCargoParams4LastView takes that size as folded.
    cxSplitter1->setChildrenCollapsible(false);
    BelegInfoFrame1 = new TBelegInfoFrame(cxSplitter1);
    BelegInfoFrame1->setObjectName(QStringLiteral("BelegInfoFrame1"));
    // Folded to one pixel when the head has no information texts.
    BelegInfoFrame1->setMinimumHeight(1);
    cxSplitter1->addWidget(BelegInfoFrame1);
    BuildGrid();
    cxSplitter1->addWidget(grDaPos);
    // Extra height goes to the grid alone; the info pane keeps its own when the view grows.
    cxSplitter1->setStretchFactor(0, 0);
    cxSplitter1->setStretchFactor(1, 1);
    content->addWidget(cxSplitter1, 1);
    BuildEingabe();
    content->addWidget(fpEingabe);
    BuildSidebar();
    ConnectEingabe();

    // The tags hold the row indexes to focus on a return: the first position, and -1 for "no
    // sub-position focused".
    btvDaPos->setTag(0);
    btvDaPosSub->setTag(-1);
}

// The documents model can live on after the view. Besides the data sources, its result callback is
// therefore taken back, as it refers to this view.
TViewBelegDetail::~TViewBelegDetail()
{
    // The grids and edits let go of the tables before the item models go.
    btvDaPosSub->setDataSource(nullptr, nullptr);
    btvDaPos->setDataSource(nullptr, nullptr);
    dsDaPos->setDataSet(nullptr);
    dsDaPosSub->setDataSet(nullptr);
    if (FBelegModel)
        FBelegModel->SetOnPosPostResult({});
}

// The place name handed to vaqGuard, for example TViewBelegDetail.ShowLayouts. Both registered
// views use the name of this base class.
QString TViewBelegDetail::Where(const char *AStep) const
{
    return QStringLiteral("TViewBelegDetail.") + QString::fromLatin1(AStep);
}

// ---------------------------------------------------------------- construction

void TViewBelegDetail::BindActions()
{
    // Creates an action in alBelegDetail and binds its code under a place name made from the
    // action's own name, such as TViewBelegDetail.actDvw.
    const auto action = [this](const char *AName, const QString &ACaption, int AImage,
                               std::function<void()> AExecute) {
        TvaqAction *a = TarnViewAction(this, alBelegDetail, AName, ACaption, AImage);
        TarnViewOnExecute(a, this, Where(AName), std::move(AExecute));
        return a;
    };
    actDvw = action("actDvw", QStringLiteral("Dvw"), 9, [this] { actDvwExecute(); });
    // Both close actions run AuftragAbschliessen; the flag alone says whether the head is closed
    // with or without a document.
    actAbschliessenOhneBeleg = action("actAbschliessenOhneBeleg", QStringLiteral("Abschließen\n(ohne Beleg)"), 18,
                                      [this] { AuftragAbschliessen(false); });
    actAbschliessenMitBelege = action("actAbschliessenMitBelege", QStringLiteral("Abschließen\n(mit Beleg)"), 2,
                                      [this] { AuftragAbschliessen(true); });
    actPosFilter = action("actPosFilter", QStringLiteral("Erledigt Filter"), 6, [this] { actPosFilterExecute(); });
    actBelegDetails = action("actBelegDetails", QStringLiteral("Beleg-Details"), 14, [this] { actBelegDetailsExecute(); });
    actVersandartikel =
        action("actVersandartikel", QStringLiteral("Versandartikel"), 13, [this] { actVersandartikelExecute(); });
    actDrucken = action("actDrucken", QStringLiteral("Drucken"), 19, [this] { actDruckenExecute(); });
    actPosDvw = action("actPosDvw", QStringLiteral("Dvw Position"), 9, [this] { actPosDvwExecute(); });
    actPosSubDvw = action("actPosSubDvw", QStringLiteral("Dvw Position"), 9, [this] { actPosSubDvwExecute(); });
    actPosBearbeiten = action("actPosBearbeiten", QStringLiteral("Bearbeiten"), 1, [this] { actPosBearbeitenExecute(); });
    actSetPosBearbeiten =
        action("actSetPosBearbeiten", QStringLiteral("Bearbeiten"), 17, [this] { actSetPosBearbeitenExecute(); });
    actPosSubBearbeiten =
        action("actPosSubBearbeiten", QStringLiteral("Bearbeiten"), 1, [this] { actPosSubBearbeitenExecute(); });
    actPosSpeichern = action("actPosSpeichern", QStringLiteral("Speichern"), 2, [this] { actPosSpeichernExecute(); });
    actPosAbbrechen = action("actPosAbbrechen", QStringLiteral("Verwerfen"), 3, [this] { actPosAbbrechenExecute(); });
    alBelegDetail->Loaded();
    // Saving and discarding start disabled, as no position is in edit when the view is built.
    actPosSpeichern->setEnabled(false);
    actPosAbbrechen->setEnabled(false);
}

void TViewBelegDetail::BuildGrid()
{
    // Both grid views are children of this widget, but only the position level goes into its
    // layout. The sub-position level appears inside it, as the detail set by setDetail.
    grDaPos = new QWidget(cxSplitter1);
    grDaPos->setObjectName(QStringLiteral("grDaPos"));
    auto *layout = new QVBoxLayout(grDaPos);
    noMargins(layout);
    btvDaPos = new GridView(GridViewKind::Banded, grDaPos);
    btvDaPos->setObjectName(QStringLiteral("btvDaPos"));
    btvDaPos->setOwner(this);
    btvDaPos->setKeyFieldNames(QStringLiteral("dap_id"));
    btvDaPos->setColumnAutoWidth(true);
    btvDaPos->setExpandButtonsForEmptyDetails(false);
    btvDaPos->setGroupByBoxVisible(false);
    btvDaPosSub = new GridView(GridViewKind::Banded, grDaPos);
    btvDaPosSub->setObjectName(QStringLiteral("btvDaPosSub"));
    btvDaPosSub->setOwner(this);
    btvDaPosSub->setKeyFieldNames(QStringLiteral("das_id"));
    // The sub-positions need no headers of their own: their columns lie in the same bands and
    // slots as those of the positions, so the headers above serve both levels.
    btvDaPosSub->setColumnHeaderVisible(false);
    btvDaPosSub->setBandHeaderVisible(false);
    // Without a GUI system the grid is still built, only without pictures and row styles.
    if (TGuiSystem *gui = GuiSystem()) {
        btvDaPos->setImages(gui->Img32.icons());
        btvDaPosSub->setImages(gui->Img32.icons());
        btvDaPosSub->setContentStyle(gui->st_Row_SubPos);
        // Odd and even rows get the same style, so sub-positions are not striped and stand out as
        // one block under their position.
        btvDaPosSub->setOddEvenStyles(gui->st_Row_SubPos, gui->st_Row_SubPos);
    }
    BuildPositionColumns();
    BuildSubPositionColumns();
    // A sub-position belongs to the position whose dap_id equals its das_dapid. BindModel sets the
    // same link again when it changes the data sources.
    btvDaPos->setDetail(btvDaPosSub, QStringLiteral("dap_id"), QStringLiteral("das_dapid"));
    layout->addWidget(btvDaPos);
}

void TViewBelegDetail::BuildPositionColumns()
{
    GridView *v = btvDaPos;
    v->beginUpdate(false);
    addLevelColumns(v, {QStringLiteral("dap_"), QStringLiteral("Artikel-Nr"), QStringLiteral("Bezeichnung2"),
                        cFertigPos, actPosDvw, false});
    // One button for both kinds of position; a position with sub-positions shows another
    // picture and runs actPosBearbeiten through actSetPosBearbeiten.
    GridColumn *bearbeiten = addColumn(v, QStringLiteral("ActionPosBearbeiten"), QString(),
                                       QStringLiteral("Bearbeiten"), bActions, 0, 90);
    buttonColumn(bearbeiten, nullptr);
    // The column has no action that could supply an enabled state, so it is given here: each row
    // can be edited.
    bearbeiten->setButtonEnabled([](const GridRow &) { return true; });
    // The index is read from the actions, 17 for a position with sub-positions and 1 for one
    // without, so a picture changed in BindActions is followed here as well.
    bearbeiten->setButtonImage([this](const GridRow &ARow) {
        return ARow.value(QStringLiteral("HasSubPos")).toBool() ? actSetPosBearbeiten->ImageIndex()
                                                                 : actPosBearbeiten->ImageIndex();
    });
    // Carries HasSubPos in the grid without showing it, and keeps it out of the user's column
    // choice too. The picture function above reads this field.
    GridColumn *hasSubPos = addColumn(v, QStringLiteral("HasSubPos"), QStringLiteral("HasSubPos"), QString(), bActions, 1, 10);
    hasSubPos->setVisible(false);
    hasSubPos->setVisibleForCustomization(false);
    v->endUpdate();
}

void TViewBelegDetail::BuildSubPositionColumns()
{
    GridView *v = btvDaPosSub;
    v->beginUpdate(false);
    addLevelColumns(v, {QStringLiteral("das_"), QStringLiteral("Artikelnummer"), QStringLiteral("Bezeichnung 2"),
                        cFertigSub, actPosSubDvw, true});
    // Unlike the positions, each sub-position is edited in the same way, so the column can be
    // bound to one action directly.
    buttonColumn(addColumn(v, QStringLiteral("ActionPosSubBearbeiten"), QString(), QStringLiteral("Bearbeiten"),
                           bActions, 0, 90),
                 actPosSubBearbeiten);
    v->endUpdate();
}

void TViewBelegDetail::BuildSidebar()
{
    // Each button is added to the layout of its group at once, so the order of the calls is the
    // order on the screen. The group must already have a layout.
    const auto button = [](QWidget *AParent, const char *AName, TvaqAction *AAction) {
        TvaqcxButton *b = TarnViewButton(AParent, AName, AAction);
        AParent->layout()->addWidget(b);
        return b;
    };
    btnDvw = button(gbFunktionenOben, "btnDvw", actDvw);
    btnAbschliessenOhneBeleg = button(gbFunktionenOben, "btnAbschliessenOhneBeleg", actAbschliessenOhneBeleg);
    btnAbschliessenMitBelege = button(gbFunktionenOben, "btnAbschliessenMitBelege", actAbschliessenMitBelege);
    btnPosFilter = button(gbFunktionenOben, "btnPosFilter", actPosFilter);
    btnBelegDetails = button(gbFunktionenOben, "btnBelegDetails", actBelegDetails);
    btnVersandartikel = button(gbFunktionenOben, "btnVersandartikel", actVersandartikel);
    btnDrucken = button(gbFunktionenOben, "btnDrucken", actDrucken);
    // The upper group scrolls to make room for the number pad in the quantity state; its
    // buttons keep a finger's height, two-line captions both lines.
    for (TvaqcxButton *b : {btnDvw, btnAbschliessenOhneBeleg, btnAbschliessenMitBelege, btnPosFilter, btnBelegDetails,
                            btnVersandartikel, btnDrucken}) {
        // Two text lines plus 6 pixels, but no less than the touch height: a line spacing of 25
        // gives 56, which counts only if cTouchHoehe is smaller.
        b->setMinimumHeight(std::max(cTouchHoehe, 2 * b->fontMetrics().lineSpacing() + 6));
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    gbFunktionenUnten->setTitle(QStringLiteral("Pos-Funktionen"));
    cbEinfuegeModus = new TvaqcxCheckBox(QStringLiteral("Einfüge Modus"), gbFunktionenUnten);
    cbEinfuegeModus->setObjectName(QStringLiteral("cbEinfuegeModus"));
    // A tap leaves the focus where the user types; the click handler moves it to the input.
    cbEinfuegeModus->setFocusPolicy(Qt::NoFocus);
    gbFunktionenUnten->layout()->addWidget(cbEinfuegeModus);
    btnPosSpeichern = button(gbFunktionenUnten, "btnPosSpeichern", actPosSpeichern);
    btnPosAbbrechen = button(gbFunktionenUnten, "btnPosAbbrechen", actPosAbbrechen);
    for (TvaqcxButton *b : {btnPosSpeichern, btnPosAbbrechen}) {
        b->setMinimumHeight(cTouchHoehe);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    gbNumBlock = new TvaqcxGroupBox(pnlSidebar);
    gbNumBlock->setObjectName(QStringLiteral("gbNumBlock"));
    gbNumBlock->setFixedHeight(280);
    auto *pad = new QVBoxLayout(gbNumBlock);
    noMargins(pad);
    NumblockFrame1 = new TvaqNumblockFrame(gbNumBlock);
    NumblockFrame1->setObjectName(QStringLiteral("NumblockFrame1"));
    pad->addWidget(NumblockFrame1);
    pnlSidebar->layout()->addWidget(gbNumBlock);
    // A hidden widget takes no room in a Qt layout, so the fixed 280 pixels are claimed only while
    // the number pad is shown.
    gbNumBlock->hide();
}

// ---------------------------------------------------------------- header

QString TViewBelegDetail::GetMainHeaderText() const
{
    // Without a model, as before the first show, the area text is empty.
    const QString bereich = FBelegModel ? FBelegModel->TextBereich() : QString();
    return TvaqStringFunctions::AddToString(TvaqTarnBaseViewWithSidebar::GetMainHeaderText(), bereich,
                                            QStringLiteral(" - "));
}

QString TViewBelegDetail::GetMainSubHeaderText() const
{
    return FBelegModel ? FBelegModel->TextAuftrag() : QString();
}

// The view name alone decides which settings section is read and whether shipping articles can be
// offered.
bool TViewBelegDetail::IstWareneingang() const
{
    return ViewName() == TTarnViewName::fnBelegePositionenWareneingang;
}

// ---------------------------------------------------------------- show

void TViewBelegDetail::BindModel(TvaqTarnModelBelege *AModel)
{
    // The item models are children of the documents model they show, so the parent tells whether
    // this model is already bound. Another show with the same model then keeps the data sources,
    // and the tables locked on leaving stay noted for EndShow.
    if (FDaPosModel && FDaPosModel->parent() == AModel)
        return;
    // Both levels let go before the item models are deleted, so neither is left with a pointer to
    // a deleted one.
    btvDaPosSub->setDataSource(nullptr, nullptr);
    btvDaPos->setDataSource(nullptr, nullptr);
    delete FDaPosModel;
    delete FDaPosSubModel;
    // The item models go with the documents model they show.
    FDaPosModel = new TableItemModel(AModel->memDaPos, AModel);
    FDaPosSubModel = new TableItemModel(AModel->memDaPosSub, AModel);
    btvDaPos->setDataSource(AModel->memDaPos, FDaPosModel);
    btvDaPosSub->setDataSource(AModel->memDaPosSub, FDaPosSubModel);
    btvDaPos->setDetail(btvDaPosSub, QStringLiteral("dap_id"), QStringLiteral("das_dapid"));
    // No level counts as bound to the input fields any more, because their data sources now get
    // other tables.
    FEingabeFieldsDataBindingType = TvaqLbPosTyp::ptNone;
    dsDaPos->setDataSet(AModel->memDaPos);
    dsDaPosSub->setDataSet(AModel->memDaPosSub);
    FGesperrteTabellen.clear();
}

void TViewBelegDetail::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    // The view needs positions cargo with a documents model. With anything else it returns before
    // it has changed a member or AAutoNotify.
    const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsPositionen>(ACargoParams);
    if (!cargo || !cargo->BelegeModel)
        return;
    // Kept for two later uses: FocusGemerkteZeilen reads NavigationZurueck from it, and
    // GetCargoParams4LastView hands the same object back.
    FTempCargoParams = ACargoParams;
    FBelegModel = cargo->BelegeModel.data();
    BindModel(FBelegModel);
    // Loading goes on after this method has returned, so EndShow reports the finished show itself.
    AAutoNotify = false;
    FAngezeigt = true;

    // Each preparation has a guard of its own, so a failing one does not keep the next from
    // running. On a return the filter is set only if it differs; on a fresh show it is set even
    // when it is unchanged.
    vaqGuard(Where("PosFilter"), [&] {
        const TPosFilterMode filter = BelegDetailFilterBeimZeigen(cargo->NavigationZurueck, FBelegModel->PosFilter());
        if (filter != FBelegModel->PosFilter() || !cargo->NavigationZurueck)
            FBelegModel->SetPosFilter(filter);
    });
    vaqGuard(Where("ShowEinstellungen"), [this] { ShowEinstellungen(); });
    vaqGuard(Where("ShowInfoFrame"), [this] { ShowInfoFrame(); });
    // The model calls this later, possibly after the view is gone. Qt clears the QPointer when the
    // view is destroyed, so it is tested before "this" is used.
    FBelegModel->SetOnPosPostResult([this, self = QPointer<TViewBelegDetail>(this)](TPosPostResultTyp AResult) {
        if (self)
            vaqGuard(Where("OnPosPostResult"), [&] { OnPosPostResult(AResult); });
    });

    // From here on the show is open and EndShow has to run: it ends both the busy state started
    // here and the grid update begun below, which stays open across all the asynchronous steps.
    FvaqTarnApplGui->AsyncCore()->NotifyAsyncWorkStart();
    FShowOpen = true;
    vaqGuard(Where("SetDefaultGridSettings"),
             [this] { FvaqTarnApplGui->GuiUtils()->SetDefaultGridSettings(FInitDone, btvDaPos); });
    btvDaPos->beginUpdate();
    ShowStep("ShowLayouts", [this] { ShowLayouts(); });
}

// What the settings switch on: the document-file button and columns, the close actions, the
// shipping articles and printing; and the quantity edits' format.
void TViewBelegDetail::ShowEinstellungen()
{
    TvaqXmlSettings *settings = FvaqTarnApplGui->AppServerCore()->Settings();
    FDvwAktiv = settings->ReadBoolean(cDokumentenVerwaltung, QStringLiteral("AktivBelegeKopf"));
    actDvw->setVisible(FDvwAktiv);

    const QString bereich = IstWareneingang() ? cWareneingang : cKommissionieren;
    const int modus = settings->ReadInteger(bereich, QStringLiteral("BelegAbschliessenModus"));
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    // Shipping articles belong to picking only, and the button appears only when the data model
    // holds at least one.
    FVersandAktiv = !IstWareneingang() && daten && daten->memVersandartikel->recordCount() > 0;
    actVersandartikel->setVisible(FVersandAktiv);
    // The setting is looked up with the head's dak_dabid, so printing can be on for one head and
    // off for another. An empty value hides the button and also stops actDruckenExecute.
    FDruckenDruckart = settings->ReadStringSuffix(
        bereich, FBelegModel->memDaKopf->field(QStringLiteral("dak_dabid"))->asString(), QStringLiteral("DruckenDruckart"));
    actDrucken->setVisible(!FDruckenDruckart.isEmpty());

    // The present pair goes in together with the mode and is replaced by the result, which then
    // decides the visibility of each close button.
    FAbschliessen = BelegDetailAbschliessen(modus, FAbschliessen);
    actAbschliessenMitBelege->setVisible(FAbschliessen.MitBeleg);
    actAbschliessenOhneBeleg->setVisible(FAbschliessen.OhneBeleg);
    AktionenAktualisieren();

    FvaqTarnApplGui->GuiUtils()->FormatEditsAsMenge({edtMenge, edtMengeKS});

    // A switch separate from AktivBelegeKopf above: that one governs the button for the whole
    // head, this one the document columns in both grid levels.
    const bool dvwPositionen = settings->ReadBoolean(cDokumentenVerwaltung, QStringLiteral("AktivBelegePositionen"));
    btvDaPos->column(QStringLiteral("btvDaPos_AnzDvw"))->setVisible(dvwPositionen);
    btvDaPosSub->column(QStringLiteral("btvDaPosSub_AnzDvw"))->setVisible(dvwPositionen);
}

void TViewBelegDetail::ShowInfoFrame()
{
    Table *kopf = FBelegModel->memDaKopf;
    BelegInfoFrame1->InitWithCustomValues(kopf->field(QStringLiteral("dak_info"))->asString(),
                                          kopf->field(QStringLiteral("dak_info2"))->asString(),
                                          kopf->field(QStringLiteral("dak_info3"))->asString());
    // The height depends on whether the head has texts and on FSplitterHeight, the height kept
    // when the view was last left.
    const int hoehe = BelegDetailInfoHoehe(BelegInfoFrame1->HasValues(), FSplitterHeight);
    const QList<int> sizes = cxSplitter1->sizes();
    // The sum of both panes stays the same: 100 and 500 with a height of 1 become 1 and 599. If
    // the splitter has no sizes yet, hoehe + 1 leaves the grid at least one pixel; 0 and 0 with a
    // height of 120 become 120 and 1.
    const int total = std::max(sizes.value(0) + sizes.value(1), hoehe + 1);
    cxSplitter1->setSizes({hoehe, total - hoehe});
}

// A step that succeeds has only started asynchronous work, and the callback of that work goes on
// with the chain. If the step throws, no callback can be counted on, so the show is ended here;
// otherwise the busy state and the grid update would stay open.
void TViewBelegDetail::ShowStep(const char *AStep, const std::function<void()> &AWork)
{
    if (!vaqGuard(Where(AStep), AWork))
        EndShow();
}

// The layouts come one after the other, then the data. Each callback runs its work in a ShowStep
// of its own, because the guard around the step that started it no longer covers it, and each
// tests first whether the view still exists.
void TViewBelegDetail::ShowLayouts()
{
    TvaqTarnGuiUtils *utils = FvaqTarnApplGui->GuiUtils();
    const QPointer<TViewBelegDetail> self(this);
    utils->SetAndLoadDefaultGridViewSettings(FInitDone, btvDaPos, false, -1, false, [this, self, utils] {
        if (!self)
            return;
        ShowStep("btvDaPosSubLayout", [this, self, utils] {
            utils->SetAndLoadDefaultGridViewSettings(FInitDone, btvDaPosSub, false, -1, false, [this, self] {
                if (self)
                    ShowStep("ShowPositionenLaden", [this] { ShowPositionenLaden(); });
            });
        });
    });
}

void TViewBelegDetail::ShowPositionenLaden()
{
    // Comes after the stored layouts have been applied, so quantity format and sorting are set on
    // top of whatever the layout brought along.
    ebeneVorbereiten(FvaqTarnApplGui->GuiUtils(), FInitDone, btvDaPos, TvaqLbPosTyp::ptGfPosition);
    // The callback does not look at its bool: the sub-positions are loaded in either case, and
    // EndShow asks PositionenGeladen whether there is an error to log.
    FBelegModel->LadeDaPosAsync(TvaqLbPosTyp::ptGfPosition,
                                [this, self = QPointer<TViewBelegDetail>(this)](TvaqLbPosTyp, bool) {
                                    if (self)
                                        ShowStep("ShowSubPositionenLaden", [this] { ShowSubPositionenLaden(); });
                                });
}

void TViewBelegDetail::ShowSubPositionenLaden()
{
    ebeneVorbereiten(FvaqTarnApplGui->GuiUtils(), FInitDone, btvDaPosSub, TvaqLbPosTyp::ptGfPositionSub);
    // The last load of the chain; only the end of the show follows it.
    FBelegModel->LadeDaPosAsync(TvaqLbPosTyp::ptGfPositionSub,
                                [this, self = QPointer<TViewBelegDetail>(this)](TvaqLbPosTyp, bool) {
                                    if (self)
                                        EndShow();
                                });
}

void TViewBelegDetail::EndShow()
{
    // Can be reached twice, for instance when a step throws after its load was started and the
    // callback still arrives. Only the first call goes on, so the update and the busy state are
    // ended exactly as often as they were begun.
    if (!std::exchange(FShowOpen, false))
        return;
    // Both ends stand before the guarded part, so an error while unlocking or focusing cannot
    // leave the grid frozen or the program busy.
    btvDaPos->endUpdate();
    FvaqTarnApplGui->AsyncCore()->NotifyAsyncWorkEnd();
    vaqGuard(Where("EndShow"), [this] {
        TabellenFreigeben();
        btvDaPos->collapseAllRows();
        btvDaPos->expandAllRows();
        // Only after all rows are open, since the row to focus may be a sub-position.
        FocusGemerkteZeilen();
        OnPosPostResult(TPosPostResultTyp::pprDisableAndReset);
        if (!PositionenGeladen())
            FvaqTarnApplGui->LogCore()->LogFehler(TvaqTarnModelBelege::cPositionenNichtGeladen,
                                                  FBelegModel->PositionenLadeFehler());
    });
    // Outside the guard, so the show is reported finished even if something in it failed. No one
    // else does so, as OnViewShow has cleared AAutoNotify.
    DoViewShowFinished();
    // Work that was put off until the positions are loaded. The member is emptied before the call,
    // so the work runs once, and anything it puts off itself is not lost.
    if (const std::function<void()> nachDemLaden = std::exchange(FNachDemLaden, {}))
        vaqGuard(Where("LagerAbgangUebernehmen"), nachDemLaden);
}

void TViewBelegDetail::TabellenFreigeben()
{
    // Emptying the list while taking it over means each noted lock is released once; a second call
    // finds nothing and returns.
    const QList<QPointer<Table>> tabellen = std::exchange(FGesperrteTabellen, {});
    if (tabellen.isEmpty())
        return;
    // The resets of both tables come inside one update: the grid builds and measures its rows once.
    btvDaPos->beginUpdate(false);
    // Closes the update on every way out, also when enableControls throws. A table deleted in the
    // meantime is skipped by the QPointer test in the loop.
    const auto ende = qScopeGuard([this] { btvDaPos->endUpdate(); });
    for (const QPointer<Table> &tabelle : tabellen)
        if (tabelle)
            tabelle->enableControls();
}

// The position kept when the view was left (a return) or the first one; a sub-position only
// when the user had one focused when leaving.
void TViewBelegDetail::FocusGemerkteZeilen()
{
    const bool zurueck = FTempCargoParams && FTempCargoParams->NavigationZurueck;
    // A fresh show starts at the first row; the tag counts only on a return.
    const int position = zurueck ? btvDaPos->tag() : 0;
    FvaqTarnApplGui->GuiUtils()->SetAndFocusGridRecord(btvDaPos, position, false);
    // Needs the position focused above, because the detail row is addressed under that record. A
    // tag of -1 means that no sub-position had the focus, while 0 already names the first one.
    if (zurueck && btvDaPosSub->tag() >= 0 && FBelegModel->HasSubPos(TvaqLbPosTyp::ptGfPosition))
        btvDaPos->focusDetailRow(btvDaPos->focusedRecordIndex(), btvDaPosSub->tag());
}

void TViewBelegDetail::AfterViewShowFinished()
{
    // Everything but Finished keeps its default, so nothing from an earlier input reaches the
    // input state.
    TPositionEingabeResult scan;
    scan.Finished = true;
    SetEingabeState(scan);
    // The counts in the caption depend on the loaded positions, so it is set only now.
    UpdatePosFilterCaption();
}

void TViewBelegDetail::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams)
{
    // Without a model no show has come through, so there is nothing to keep.
    if (!FBelegModel)
        return;
    FBelegModel->SetOnPosPostResult({});
    // A booking-out post still pending keeps its receiver: its total goes into the position.
    FAngezeigt = false;
    // A row left in edit is dropped, not carried into the next view.
    BearbeitungVerwerfen();
    // A height of one pixel means folded for lack of texts, not a height the user chose. It is not
    // kept, so the next head with texts can open at the former height.
    if (cxSplitter1->sizes().value(0) > 1)
        FSplitterHeight = BelegDetailInfoHoeheMerken(cxSplitter1->sizes().value(0), FSplitterHeight);
    ACargoParams = FTempCargoParams;
    btvDaPos->setTag(btvDaPos->focusedRecordIndex());
    // The detail index counts only if the focus was in the sub-position level. Otherwise -1 makes
    // the next show stay on the position.
    btvDaPosSub->setTag(btvDaPos->focusedView() == btvDaPosSub ? btvDaPos->focusedDetailRowIndex() : -1);
    // The tables are locked only after the open edit has been dropped and the focused rows have
    // been read. Each is noted, so that TabellenFreigeben can undo precisely these locks at the
    // end of the next show.
    for (Table *tabelle : {FBelegModel->memDaPos, FBelegModel->memDaPosSub}) {
        tabelle->disableControls();
        FGesperrteTabellen << tabelle;
    }
    // Changed while the tables are locked, so the grid being left need not follow the filter.
    FBelegModel->SetPosFilter(BelegDetailFilterBeimVerlassen(FBelegModel->PosFilter()));
}

// ---------------------------------------------------------------- sidebar

void TViewBelegDetail::UpdatePosFilterCaption()
{
    // Without a model the caption is the one for no filtered rows in either level.
    const TBelegDetailFilterCaption caption = FBelegModel
                                                  ? BelegDetailFilterCaption(FBelegModel->PosFilterCount(),
                                                                             FBelegModel->PosSubFilterCount())
                                                  : BelegDetailFilterCaption(0, 0);
    actPosFilter->setText(caption.Caption);
    actPosFilter->setImageIndex(caption.ImageIndex);
}

void TViewBelegDetail::actPosFilterExecute()
{
    if (!FBelegModel)
        return;
    // Any mode other than pfmEnable turns into pfmEnable, so the first click switches the filter
    // on whatever the mode was before.
    FBelegModel->SetPosFilter(FBelegModel->PosFilter() == TPosFilterMode::pfmEnable ? TPosFilterMode::pfmDisable
                                                                                     : TPosFilterMode::pfmEnable);
    UpdatePosFilterCaption();
}

void TViewBelegDetail::actBelegDetailsExecute()
{
    auto cargo = std::make_shared<TvaqTarnCargoParamsKopfDaten>();
    // The next view works on the same documents model and so on the same head, without loading it
    // again.
    cargo->BelegeModel = FBelegModel.data();
    DoFinish(TTarnViewName::fnBelegeKopfDaten, cargo);
}

void TViewBelegDetail::actVersandartikelExecute()
{
    auto cargo = std::make_shared<TvaqTarnCargoParamsVersandArtikel>();
    cargo->BelegeModel = FBelegModel.data();
    DoFinish(TTarnViewName::fnBelegeVersandartikel, cargo);
}

void TViewBelegDetail::actDvwExecute()
{
    if (!FBelegModel)
        return;
    Table *kopf = FBelegModel->memDaKopf;
    // Here only the keys of the head travel, not the documents model as in the two methods above.
    auto cargo = std::make_shared<TvaqTarnCargoParamsDvwGefall>();
    cargo->GfKreis = kopf->field(QStringLiteral("dak_gfkreis"))->asString();
    cargo->GfNr = kopf->field(QStringLiteral("dak_gfnr"))->asString();
    cargo->DakId = kopf->field(QStringLiteral("dak_id"))->asInteger();
    DoFinish(TTarnViewName::fnDvw4Gf, cargo);
}

void TViewBelegDetail::actPosDvwExecute()
{
    // Works on the current row of memDaPos, not on a row passed in, and does nothing if that
    // position has no documents.
    if (!FBelegModel || !FBelegModel->memDaPos->field(QStringLiteral("AnzDVW"))->asBoolean())
        return;
    auto cargo = std::make_shared<TvaqTarnCargoParamsDvwArtikel>();
    cargo->ArtNr = FBelegModel->memDaPos->field(QStringLiteral("dap_artnr"))->asString();
    DoFinish(TTarnViewName::fnDvw4Artikel, cargo);
}

void TViewBelegDetail::actPosSubDvwExecute()
{
    // The same test for the current sub-position, whose article number can differ from that of its
    // position.
    if (!FBelegModel || !FBelegModel->memDaPosSub->field(QStringLiteral("AnzDvw"))->asBoolean())
        return;
    auto cargo = std::make_shared<TvaqTarnCargoParamsDvwArtikel>();
    cargo->ArtNr = FBelegModel->memDaPosSub->field(QStringLiteral("das_artnr"))->asString();
    DoFinish(TTarnViewName::fnDvw4Artikel, cargo);
}

void TViewBelegDetail::actDruckenExecute()
{
    // ShowEinstellungen has read the print kind for the head being shown; empty means that
    // printing is not set up for it.
    if (!FBelegModel || FDruckenDruckart.isEmpty())
        return;
    Table *kopf = FBelegModel->memDaKopf;
    FvaqTarnApplGui->AppServerCore()->PrintGefallAndOpenFile(kopf->field(QStringLiteral("dak_gfkreis"))->asString(),
                                                             kopf->field(QStringLiteral("dak_gfnr"))->asString(),
                                                             FDruckenDruckart);
}

// Asks the server whether the head may be closed; a reason is shown as a question first.
void TViewBelegDetail::AuftragAbschliessen(bool AMitBeleg)
{
    if (!FBelegModel)
        return;
    // The answer arrives later, so the callback carries the flag along and tests whether the view
    // still exists.
    FBelegModel->KannAuftragAbschliessen([this, self = QPointer<TViewBelegDetail>(this), AMitBeleg](const QString &AText) {
        if (!self)
            return;
        vaqGuard(Where("KannAuftragAbschliessen"), [&] {
            // An empty text closes the head without a question. With a text the user has to agree;
            // a refusal ends here and leaves the head as it was.
            if (!AText.isEmpty() && !TarnFrage(this, windowTitle(), AText, QStringLiteral("AbschliessenFrage")))
                return;
            AuftragAbschliessenJetzt(AMitBeleg);
        });
    });
}

// Goes back once the server has answered, so the overview's reload no longer lists the head.
void TViewBelegDetail::AuftragAbschliessenJetzt(bool AMitBeleg)
{
    // Tested again because time has passed since the first test: the server's answer and perhaps a
    // question to the user lie in between.
    if (!FBelegModel)
        return;
    FBelegModel->AuftragAbschliessen(AMitBeleg, [this, self = QPointer<TViewBelegDetail>(this)](bool) {
        if (self)
            DoFinishBack();
    });
}

void TViewBelegDetail::edtEingabeInfoClick()
{
    if (edtEingabeInfo->toPlainText().isEmpty())
        return;
    // The popup gets the data source and field of the edit, not its text, so it shows the field of
    // whichever level the edit is bound to. Both descriptions go into one arg call, which fills
    // the two places in a single pass; a "%2" inside the first description stays as it is.
    TTarnPopupMemoForm::StartPopup(QStringLiteral("Info: %1 %2").arg(edtBez1->text(), edtBez2->text()),
                                   edtEingabeInfo->dataSource(), edtEingabeInfo->dataField());
}

// ---------------------------------------------------------------- registered views

TViewBelegDetailKommissionieren::TViewBelegDetailKommissionieren(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TViewBelegDetail(AOwner, AvaqTarnApplGui)
{
    // Replaces the name set by the base constructor, so the two registered views can be told apart
    // by their object names.
    setObjectName(QStringLiteral("ViewBelegDetailKommissionieren"));
    // Input starts at the level of the positions, not at that of the sub-positions.
    FPositionDatenTyp = TvaqLbPosTyp::ptGfPosition;
}

TViewBelegDetailWareneingang::TViewBelegDetailWareneingang(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TViewBelegDetail(AOwner, AvaqTarnApplGui)
{
    // Starts at the same level as picking. What differs in the settings follows from the view
    // name, through IstWareneingang.
    setObjectName(QStringLiteral("ViewBelegDetailWareneingang"));
    FPositionDatenTyp = TvaqLbPosTyp::ptGfPosition;
}
