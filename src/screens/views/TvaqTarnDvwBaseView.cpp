/*
 * Shows the document files of whatever the model has current, with a preview pane and buttons for
 * adding files and photos. A derived view calls this OnViewShow first, then sets the model's
 * current data and calls LadeListe; the answer sets the buttons, applies the grid settings and
 * finishes the show. The row change reported by the model drives the preview, whose files are
 * fetched only once the pane is open. FShowGeneration rises at each show and each leaving, so late
 * list answers are dropped.
 */
#include "TvaqTarnDvwBaseView.h"

#include "PaneSplitter.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "os/TvaqFileFunctions.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnFunctionButton.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "screens/views/TarnViewActions.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/viewer/TvaqFileViewer.h"
#include "util/TvaqStreamFunctions.h"
#include "util/VaqExceptionGuard.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString cLocalFileName = QStringLiteral("LocalFileName");
const QString cDvLink = QStringLiteral("dv_link");

} // namespace

// Reopening the view helps because a show starts a new list load, and the two buttons stay locked
// until a list has been read.
const QString TvaqTarnDvwBaseView::cDateilisteNichtGelesen =
    QStringLiteral("Die Dateiliste konnte nicht vom Server gelesen werden, „Datei hinzufügen“ und „Foto hinzufügen“ "
                   "sind gesperrt. Verlassen Sie die Ansicht und öffnen Sie sie wieder: dann wird die Liste neu gelesen.");

TvaqTarnDvwBaseView::TvaqTarnDvwBaseView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    // The actions come first because the grid column and the function buttons are bound to them
    // below.
    alMain = new TvaqActionList(this);
    alMain->setObjectName(QStringLiteral("alMain"));
    actAddFile = TarnViewAction(this, alMain, "actAddFile", QStringLiteral("Datei hinzufügen"), -1);
    actAddFoto = TarnViewAction(this, alMain, "actAddFoto", QStringLiteral("Foto hinzufügen"), -1);
    actOpenDvwFile = TarnViewAction(this, alMain, "actOpenDvwFile", QStringLiteral("DVW öffnen"), 1);
    TarnViewOnExecute(actAddFile, this, QStringLiteral("TvaqTarnDvwBaseView.actAddFile"), [this] { actAddFileExecute(); });
    TarnViewOnExecute(actAddFoto, this, QStringLiteral("TvaqTarnDvwBaseView.actAddFoto"), [this] { actAddFotoExecute(); });
    TarnViewOnExecute(actOpenDvwFile, this, QStringLiteral("TvaqTarnDvwBaseView.actOpenDvwFile"),
                      [this] { actOpenDvwFileExecute(); });
    // Called once all three actions are in the list.
    alMain->Loaded();

    auto *layout = new QVBoxLayout(pBaseViewContainer);

    gbDateien = new TvaqcxGroupBox(QStringLiteral("Dateien"), pBaseViewContainer);
    gbDateien->setObjectName(QStringLiteral("gbDateien"));
    tvDvw = new GridView(GridViewKind::Table, gbDateien);
    tvDvw->setObjectName(QStringLiteral("tvDvw"));
    tvDvw->setOwner(this);
    tvDvw->setOwnerClassName(QStringLiteral("TvaqTarnDvwBaseView"));
    tvDvw->setShowEditButtons(GridEditButtons::Always);
    tvDvw->setColumnAutoWidth(true);
    tvDvw->setGroupByBoxVisible(false);
    if (GuiSystem())
        tvDvw->setImages(GuiSystem()->Img32.icons());
    tvDvw_dv_bez = tvDvw->addColumn(QStringLiteral("tvDvw_dv_bez"), QStringLiteral("dv_bez"));
    tvDvw_dv_bez->setCaption(QStringLiteral("Bezeichnung"));
    tvDvw_dv_bez->setWidth(250);
    tvDvw_dv_datum = tvDvw->addColumn(QStringLiteral("tvDvw_dv_datum"), QStringLiteral("neu_datetime"));
    tvDvw_dv_datum->setCaption(QStringLiteral("Datum"));
    tvDvw_dv_datum->setWidth(250);
    tvDvw_ActDVWAnzeigen = tvDvw->addColumn(QStringLiteral("tvDvw_ActDVWAnzeigen"));
    tvDvw_ActDVWAnzeigen->setCaption(QStringLiteral("öffnen"));
    tvDvw_ActDVWAnzeigen->setProperties(GridProperties::ButtonEdit);
    tvDvw_ActDVWAnzeigen->setAction(actOpenDvwFile);
    tvDvw_ActDVWAnzeigen->setButtonsOnly(true);
    // A finger-wide button that auto width leaves as it is.
    tvDvw_ActDVWAnzeigen->setWidth(90);
    tvDvw_ActDVWAnzeigen->setHorzSizing(false);
    // Lets eventFilter see the grid's key presses, so that the space bar can open a file.
    tvDvw->installEventFilter(this);
    (new QVBoxLayout(gbDateien))->addWidget(tvDvw);

    gbVorschau = new TvaqcxGroupBox(QStringLiteral("Vorschau"), pBaseViewContainer);
    gbVorschau->setObjectName(QStringLiteral("gbVorschau"));
    vaqFileViewer = new TvaqFileViewer(gbVorschau);
    vaqFileViewer->setObjectName(QStringLiteral("vaqFileViewer"));
    (new QVBoxLayout(gbVorschau))->addWidget(vaqFileViewer);

    cxSplitter1 = new PaneSplitter(pBaseViewContainer);
    cxSplitter1->setObjectName(QStringLiteral("cxSplitter1"));
    cxSplitter1->setPanes(gbDateien, gbVorschau);
    cxSplitter1->toggleButton()->setToolTip(gbVorschau->title());
    // The preview files are requested only when the pane is opened; a user who never opens it
    // causes no downloads.
    cxSplitter1->OnAfterOpen = [this] {
        vaqGuard(QStringLiteral("TvaqTarnDvwBaseView.cxSplitter1AfterOpen"), [this] { cxSplitter1AfterOpen(); });
    };
    layout->addWidget(cxSplitter1, 1);

    gbFunktionen = new TvaqcxGroupBox(QStringLiteral("Funktionen"), pBaseViewContainer);
    gbFunktionen->setObjectName(QStringLiteral("gbFunktionen"));
    auto *buttons = new QHBoxLayout(gbFunktionen);
    vaqButton1 = CreateTarnFunctionButton(QStringLiteral("vaqButton1"), actAddFile, gbFunktionen);
    vaqButton2 = CreateTarnFunctionButton(QStringLiteral("vaqButton2"), actAddFoto, gbFunktionen);
    buttons->addWidget(vaqButton1);
    buttons->addWidget(vaqButton2);
    lblListeNichtGelesen = new TvaqcxLabel(cDateilisteNichtGelesen, gbFunktionen);
    lblListeNichtGelesen->setObjectName(QStringLiteral("lblListeNichtGelesen"));
    lblListeNichtGelesen->setTextFormat(Qt::PlainText);
    lblListeNichtGelesen->setWordWrap(true);
    if (GuiSystem())
        GuiSystem()->ecs_Normal_Schwarz.apply(lblListeNichtGelesen);
    // Stays hidden until a load has been answered; ZeigeListenStand then decides.
    lblListeNichtGelesen->setVisible(false);
    buttons->addWidget(lblListeNichtGelesen, 4);
    buttons->addStretch(1);
    layout->addWidget(gbFunktionen);

    // Kept as a replaceable function so that the file choice can come from elsewhere. A cancelled
    // dialog returns an empty list, which actAddFileExecute takes as nothing to do.
    OpenDialog = [](QWidget *AParent) { return QFileDialog::getOpenFileNames(AParent); };
}

TvaqTarnDvwBaseView::~TvaqTarnDvwBaseView() = default;

TvaqTarnDvwModel *TvaqTarnDvwBaseView::Model()
{
    return GetTarnDvwModel();
}

QString TvaqTarnDvwBaseView::GetMainSubHeaderText() const
{
    const TvaqTarnDvwModel *model = Model();
    return model ? model->SubHeaderText() : QString();
}

// Called at each show. As long as the model's table is the same, the existing item model and the
// grid's binding are kept; another table gets a new item model.
void TvaqTarnDvwBaseView::BindModel(TvaqTarnDvwModel *AModel)
{
    if (dsoDvw && dsoDvw->table() == AModel->memDVW)
        return;
    dsoDvw = std::make_unique<TableItemModel>(AModel->memDVW);
    tvDvw->setDataSource(AModel->memDVW, dsoDvw.get());
}

// Only prepares the view and does not finish the show. The automatic notice is off even when there
// is no model; LadeListe, called afterwards by the derived view, turns it on again in that case.
void TvaqTarnDvwBaseView::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &AAutoNotify)
{
    AAutoNotify = false;
    ++FShowGeneration;
    FShown = true;
    // A show starts with the preview closed, so nothing is downloaded for it until the user opens
    // the pane.
    cxSplitter1->closePane();
    // No file of the last business case or article stays on view.
    vaqFileViewer->Open(QString());
    // Locks both add buttons without showing the notice, since no load has been answered yet.
    ZeigeListenStand(false);
    TvaqTarnDvwModel *model = Model();
    if (!model)
        return;
    BindModel(model);
    // The model keeps this callback, so it holds only a guarded pointer to the view. It is taken
    // back in GetCargoParams4LastView.
    model->SetOnDvwAfterScroll([self = QPointer<TvaqTarnDvwBaseView>(this)] {
        if (self)
            vaqGuard(QStringLiteral("TvaqTarnDvwBaseView.OnDvwAfterScroll"), [&] { self->OnDvwAfterScroll(); });
    });
}

// The preview's downloads stop with the view: nothing of theirs stays busy or reaches the
// next view.
void TvaqTarnDvwBaseView::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
    // Makes pending list and settings answers outdated before the model is told to stop.
    ++FShowGeneration;
    FShown = false;
    if (TvaqTarnDvwModel *model = Model()) {
        model->SetOnDvwAfterScroll({});
        model->StopDvwDokumente4Preview();
    }
}

// Needs the model's data type and current data to be set already. Without a model or with an
// unknown type there is nothing to wait for, so the framework's automatic notice is switched back
// on; otherwise ListeGeladen finishes the show.
void TvaqTarnDvwBaseView::LadeListe(bool &AAutoNotify)
{
    TvaqTarnDvwModel *model = Model();
    if (!model || model->DvwDatenTyp() == TDvwDatenTyp::dtUnknown) {
        AAutoNotify = true;
        return;
    }
    AAutoNotify = false;
    model->LadeDvwDokList4CurrentDatenAsync(
        vaqGuarded(QStringLiteral("TvaqTarnDvwBaseView.LadeListe"),
                   [self = QPointer<TvaqTarnDvwBaseView>(this), generation = FShowGeneration](bool) {
                       // A load started at generation 5 is dropped if leaving has raised the
                       // counter to 6; otherwise it would finish a show that is already over.
                       if (self && self->FShowGeneration == generation)
                           self->ListeGeladen();
                   }));
}

// Adding is open only onto a list read from the server: a lost upload is decided by it.
void TvaqTarnDvwBaseView::ZeigeListenStand(bool AGeladen)
{
    // There are three states. Before an answer both buttons are locked and the notice is hidden;
    // after a list that was read the buttons are open; after an answer without a read list they
    // are locked and the notice says why.
    const TvaqTarnDvwModel *model = Model();
    const bool gelesen = AGeladen && model && model->DvwListeGelesen();
    actAddFile->setEnabled(gelesen);
    actAddFoto->setEnabled(gelesen);
    lblListeNichtGelesen->setVisible(AGeladen && !gelesen);
}

// Runs after a failed load as well, because the callback ignores the reported success and
// ZeigeListenStand asks the model instead. The show is therefore finished in both cases.
void TvaqTarnDvwBaseView::ListeGeladen()
{
    ZeigeListenStand(true);
    TvaqTarnGuiUtils *utils = FvaqTarnApplGui ? FvaqTarnApplGui->GuiUtils() : nullptr;
    // Without the GUI helpers the settings are skipped, but the show must still be finished.
    if (!utils) {
        DoViewShowFinished();
        return;
    }
    utils->SetDefaultGridSettings(InitDone(), tvDvw);
    utils->SetAndLoadDefaultGridViewSettings(
        InitDone(), tvDvw, false, -1, false,
        vaqGuarded(QStringLiteral("TvaqTarnDvwBaseView.ListeGeladen"),
                   [self = QPointer<TvaqTarnDvwBaseView>(this), generation = FShowGeneration, utils] {
                       // Loading the settings is a second wait in which the view can be left or
                       // deleted, so the check is repeated here.
                       if (!self || self->FShowGeneration != generation)
                           return;
                       utils->SetDefaultBtnEditConrolSettings(self->tvDvw_ActDVWAnzeigen, self->InitDone());
                       self->DoViewShowFinished();
                   }));
}

// A row without a local copy empties the viewer: no file is shown under another row.
void TvaqTarnDvwBaseView::OnDvwAfterScroll()
{
    const TvaqTarnDvwModel *model = Model();
    vaqFileViewer->Open(model ? model->memDVW->field(cLocalFileName)->asString() : QString());
}

void TvaqTarnDvwBaseView::cxSplitter1AfterOpen()
{
    // The callback is empty because nothing here waits for the downloads.
    if (TvaqTarnDvwModel *model = Model())
        model->LadeDvwDokumente4PreviewAsync([] {});
}

void TvaqTarnDvwBaseView::actAddFileExecute()
{
    TvaqTarnDvwModel *model = Model();
    if (!model)
        return;
    // An OpenDialog without a function behaves like a cancelled choice.
    const QStringList files = OpenDialog ? OpenDialog(this) : QStringList();
    if (files.isEmpty())
        return;
    // The show generation is not compared here: a view that was left and shown again during the
    // upload still reloads its list. DateienHinzugefuegt checks whether the view is shown at all.
    model->AddDvwDok4CurrentDatenMulti(
        files, vaqGuarded(QStringLiteral("TvaqTarnDvwBaseView.actAddFile"),
                          [self = QPointer<TvaqTarnDvwBaseView>(this)](bool) {
                              if (self)
                                  self->DateienHinzugefuegt();
                          }));
}

// Whatever the batch's outcome, the list shows what the server holds now, so that no file
// is uploaded twice. A view that is no longer shown loads it at its next show.
void TvaqTarnDvwBaseView::DateienHinzugefuegt()
{
    TvaqTarnDvwModel *model = Model();
    if (!model || !FShown)
        return;
    model->LadeDvwDokList4CurrentDatenAsync(
        vaqGuarded(QStringLiteral("TvaqTarnDvwBaseView.DateienHinzugefuegt"),
                   [self = QPointer<TvaqTarnDvwBaseView>(this), generation = FShowGeneration](bool) {
                       if (!self || self->FShowGeneration != generation)
                           return;
                       // The reload may have failed, so the buttons and the notice are set anew
                       // from the model's state.
                       self->ZeigeListenStand(true);
                       // A pane that is already open does not fire OnAfterOpen again, so the
                       // preview files of the new rows are requested directly.
                       if (self->cxSplitter1->isPaneOpen())
                           self->cxSplitter1AfterOpen();
                   }));
}

void TvaqTarnDvwBaseView::actAddFotoExecute()
{
    // No cargo is needed: the camera view uploads to what the model has current.
    DoFinish(TTarnViewName::fnDvwCamera, nullptr);
}

// The link is the clicked row's: the answer is written under the name of the file it holds.
// Only a copy that was written whole is opened.
void TvaqTarnDvwBaseView::actOpenDvwFileExecute()
{
    TvaqTarnDvwModel *model = Model();
    if (!model || model->memDVW->isEmpty())
        return;
    // Copied before the request, because another row can be current by the time the answer
    // arrives.
    const QString link = model->memDVW->field(cDvLink)->asString();
    model->LadeDvwDokumentAsync(vaqGuarded(
        QStringLiteral("TvaqTarnDvwBaseView.actOpenDvwFile"),
        [model = QPointer<TvaqTarnDvwModel>(model), link](bool ASuccess, QIODevice *AStream) {
            // The callback holds the model and not the view, so a file requested just before
            // leaving is still opened. Only the end of the model or a failed download stops it
            // here.
            if (!ASuccess || !model)
                return;
            const QString fileName = model->MakeDokumentTempFileName(link);
            // An empty name is tested first, so nothing is written without a target.
            if (fileName.isEmpty() || !TvaqStreamFunctions::StreamToFile(AStream, fileName))
                return;
            // Only a file that was written but could not be opened leads to the warning below; its
            // text carries the bare file name, and the full path goes along as the second
            // argument.
            if (TvaqFileFunctions::FileShellOpen(fileName, QString(), QString(), false))
                return;
            // Fetched through the global function because the view may be gone by now, and its own
            // pointer with it.
            if (TvaqTarnApplGui *appl = GetTarnApplGui())
                appl->LogCore()->LogWarnung(
                    QStringLiteral("Datei kann nicht geöffnet werden: %1").arg(QFileInfo(fileName).fileName()),
                    fileName);
        }));
}

// Gives the space bar the effect of a click on the focused row's open button. Other keys, a space
// with a modifier and key presses on a locked grid go on to the base class.
bool TvaqTarnDvwBaseView::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == tvDvw && AEvent->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && !tvDvw->isLocked()) {
            // The grid's own button road: the row's button state and the action's are honoured.
            if (tvDvw->focusedRecordIndex() >= 0)
                tvDvw->clickButton(tvDvw->currentIndex(), tvDvw_ActDVWAnzeigen);
            // The key is consumed even when no row is focused, where the record index is below 0,
            // so the grid never handles this space itself.
            return true;
        }
    }
    return TvaqTarnBaseView::eventFilter(AWatched, AEvent);
}
