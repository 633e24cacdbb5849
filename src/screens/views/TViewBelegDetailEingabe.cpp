// The input area of the positions view: the two input states, the scan of a code, the
// immediate booking of a storage receipt, quantity entry with its key buffer, editing a row,
// insert mode and the documents model's post results.
#include "TViewBelegDetail.h"

#include "TViewBelegDetailRegeln.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/framework/FlowLayout.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Insert mode paints the panel around the input field sky blue.
const QColor cSkyBlue(166, 202, 240);

TvaqcxGroupBox *eingabeGruppe(QWidget *AParent, const char *AName, const QString &ATitle)
{
    // The vertical layout made here is what eingabeEdit adds its edits to, so a group from this
    // helper can take edits right away, stacked from top to bottom in the order of the calls.
    auto *group = new TvaqcxGroupBox(ATitle, AParent);
    group->setObjectName(QString::fromLatin1(AName));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    return group;
}

template <class Edit>
Edit *eingabeEdit(QWidget *AParent, const char *AName, int AWidth)
{
    // AParent must have its layout before this call, because the edit is added through
    // AParent->layout(). The groups bring theirs from eingabeGruppe; pnlEingabeArtNr gets its own
    // just before edtArtNr is made.
    auto *edit = new Edit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setFixedWidth(AWidth);
    edit->setMinimumHeight(34);
    AParent->layout()->addWidget(edit);
    return edit;
}

// The caption label above an edit. The group box around it shows the same text, so the
// label itself stays hidden.
void caption(TvaqCustomVorLabelEditProperties *AProperties, const QString &AText)
{
    TvaqVorEditLabel *label = AProperties->VorLabel();
    label->setText(AText);
    label->setPosition(lpTop);
}

bool istEnter(int AKey)
{
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter; both
    // count as the end of an input.
    return AKey == Qt::Key_Return || AKey == Qt::Key_Enter;
}

// The row of the level is being edited or inserted.
bool inBearbeitung(const Table *ATable)
{
    // A null table counts as not in edit, so callers may pass the result of a lookup that found no
    // model.
    return ATable && (ATable->state() == TableState::Edit || ATable->state() == TableState::Insert);
}

} // namespace

// ---------------------------------------------------------------- construction

void TViewBelegDetail::BuildEingabe()
{
    // Auto edit is off for both sources: a row goes into edit through the documents model
    // (PositionLadeEingabeV10Async), and typing in a bound control must not start an edit of its
    // own.
    dsDaPos = new DataSource(this);
    dsDaPos->setObjectName(QStringLiteral("dsDaPos"));
    dsDaPos->setAutoEdit(false);
    dsDaPosSub = new DataSource(this);
    dsDaPosSub->setObjectName(QStringLiteral("dsDaPosSub"));
    dsDaPosSub->setAutoEdit(false);

    fpEingabe = new TvaqPanel(pBaseViewContainer);
    fpEingabe->setObjectName(QStringLiteral("fpEingabe"));
    auto *flow = new FlowLayout(fpEingabe, 8, 6);
    flow->setContentsMargins(4, 4, 4, 4);

    gbEingabeArtNr = eingabeGruppe(fpEingabe, "gbEingabeArtNr", QStringLiteral("Eingabe (ArtNr)"));
    pnlEingabeArtNr = new TvaqPanel(gbEingabeArtNr);
    pnlEingabeArtNr->setObjectName(QStringLiteral("pnlEingabeArtNr"));
    pnlEingabeArtNr->setAutoFillBackground(true);
    auto *artNr = new QVBoxLayout(pnlEingabeArtNr);
    artNr->setContentsMargins(6, 6, 6, 6);
    gbEingabeArtNr->layout()->addWidget(pnlEingabeArtNr);
    edtArtNr = eingabeEdit<TvaqcxTextEdit>(pnlEingabeArtNr, "edtArtNr", 300);
    edtArtNr->setUpperCase(true);
    // Enter has to reach edtArtNrKeyDown, where it starts the scan. As a tab it would move the
    // focus on instead.
    edtArtNr->vaqProperties()->setReturnAsTab(false);
    caption(edtArtNr->vaqProperties(), QStringLiteral("Eingabe (ArtNr)"));
    // toggled reports changes only, so the colour for the unchecked start is set by hand. The call
    // needs nothing but the panel made above.
    cbEinfuegeModusPropertiesChange(false);

    gbEingabeBez = eingabeGruppe(fpEingabe, "gbEingabeBez", QStringLiteral("Bezeichnung"));
    edtBez1 = eingabeEdit<TvaqcxDBTextEdit>(gbEingabeBez, "edtBez1", 320);
    caption(edtBez1->vaqProperties(), QStringLiteral("Bezeichnung"));
    edtBez2 = eingabeEdit<TvaqcxDBTextEdit>(gbEingabeBez, "edtBez2", 320);

    gbEingabeMenge = eingabeGruppe(fpEingabe, "gbEingabeMenge", QStringLiteral("Menge"));
    edtMenge = eingabeEdit<TvaqcxDBCurrencyEdit>(gbEingabeMenge, "edtMenge", 150);
    caption(edtMenge->vaqProperties(), QStringLiteral("Menge"));
    edtMengeKS = eingabeEdit<TvaqcxDBCurrencyEdit>(gbEingabeMenge, "edtMengeKS", 150);
    // As in the input field, Enter is a command here: edtMengeKSKeyDown turns it into a save.
    edtMengeKS->vaqProperties()->setReturnAsTab(false);
    // Lets eventFilter see the focus arriving, which is where the key buffer of a previous entry
    // is dropped.
    edtMengeKS->installEventFilter(this);

    gbEingabeGewicht = eingabeGruppe(fpEingabe, "gbEingabeGewicht", QStringLiteral("Gewicht"));
    edtGewicht = eingabeEdit<TvaqcxDBCurrencyEdit>(gbEingabeGewicht, "edtGewicht", 120);
    caption(edtGewicht->vaqProperties(), QStringLiteral("Gewicht"));
    edtGewichtKs = eingabeEdit<TvaqcxDBCurrencyEdit>(gbEingabeGewicht, "edtGewichtKs", 120);

    gbEingabeInfo = eingabeGruppe(fpEingabe, "gbEingabeInfo", QStringLiteral("Info"));
    edtEingabeInfo = eingabeEdit<TvaqcxDBRichEdit>(gbEingabeInfo, "edtEingabeInfo", 240);
    edtEingabeInfo->setAcceptRichText(false);
    edtEingabeInfo->setFixedHeight(72);
    // The filter sits on the viewport because a text edit gets its mouse events there and not on
    // the edit itself.
    edtEingabeInfo->viewport()->installEventFilter(this);

    gbEingabeZusatz = eingabeGruppe(fpEingabe, "gbEingabeZusatz", QStringLiteral("Zusatz"));
    cbPosErledigt = new TvaqcxCheckBox(QStringLiteral("Erledigt"), gbEingabeZusatz);
    cbPosErledigt->setObjectName(QStringLiteral("cbPosErledigt"));
    // Ticking "Erledigt" must not take the focus out of the quantity edit in the middle of an
    // entry, since the next key or scan belongs there.
    cbPosErledigt->setFocusPolicy(Qt::NoFocus);
    gbEingabeZusatz->layout()->addWidget(cbPosErledigt);

    for (TvaqcxDBCurrencyEdit *edit : {edtMenge, edtMengeKS, edtGewicht, edtGewichtKs})
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // These edits only show values. Without a focus policy neither a click nor Tab can draw the
    // focus, and with it a scan, into them.
    for (QWidget *readOnly : {static_cast<QWidget *>(edtBez1), static_cast<QWidget *>(edtBez2),
                              static_cast<QWidget *>(edtMenge), static_cast<QWidget *>(edtGewicht),
                              static_cast<QWidget *>(edtEingabeInfo)})
        readOnly->setFocusPolicy(Qt::NoFocus);
    edtBez1->setReadOnly(true);
    edtBez2->setReadOnly(true);
    edtMenge->setReadOnly(true);
    edtGewicht->setReadOnly(true);
    edtEingabeInfo->setReadOnly(true);
    if (TGuiSystem *gui = GuiSystem()) {
        gui->ecs_Groß_Schwarz.apply(edtArtNr);
        gui->ecs_Groß_Schwarz.apply(edtMengeKS);
    }
    for (QWidget *group : {gbEingabeArtNr, gbEingabeBez, gbEingabeMenge, gbEingabeGewicht, gbEingabeInfo,
                           gbEingabeZusatz})
        flow->addWidget(group);
}

void TViewBelegDetail::ConnectEingabe()
{
    // Key handlers get AKey by reference and set it to 0 to mark the key as used up. Each handler
    // runs inside vaqGuard under its own step name.
    connect(edtArtNr->vaqSignals(), &VaqEditSignals::OnKeyDown, this,
            [this](int &AKey, Qt::KeyboardModifiers AShift) {
                vaqGuard(Where("edtArtNrKeyDown"), [&] { edtArtNrKeyDown(AKey, AShift); });
            });
    connect(edtMengeKS->vaqSignals(), &VaqEditSignals::OnKeyDown, this,
            [this](int &AKey, Qt::KeyboardModifiers AShift) {
                vaqGuard(Where("edtMengeKSKeyDown"), [&] { edtMengeKSKeyDown(AKey, AShift); });
            });
    // The form's preview is a plain function member rather than a signal, so assigning it replaces
    // whatever was set there before.
    OnKeyDown = [this](int &AKey, Qt::KeyboardModifiers AShift) {
        vaqGuard(Where("FormKeyDown"), [&] { FormKeyDown(AKey, AShift); });
    };
    connect(btvDaPos, &GridView::focusedRecordChanged, this,
            vaqGuarded(Where("btvDaPosFocusedRecordChanged"), [this](int) { btvDaPosFocusedRecordChanged(); }));
    connect(btvDaPos, &GridView::focusedViewChanged, this,
            vaqGuarded(Where("grDaPosFocusedViewChanged"), [this](GridView *AView) { grDaPosFocusedViewChanged(AView); }));
    // This connection belongs to the selection model the grid has at this moment, so the grid must
    // exist before ConnectEingabe runs, and a replaced selection model would have to be connected
    // again. Only detail rows are handled here; position rows arrive through focusedRecordChanged.
    connect(btvDaPos->selectionModel(), &QItemSelectionModel::currentChanged, this,
            vaqGuarded(Where("btvDaPosSubFocusedRecordChanged"), [this](const QModelIndex &ACurrent, const QModelIndex &) {
                if (btvDaPos->gridModel()->kind(ACurrent) == GridModel::NodeKind::Detail)
                    btvDaPosSubFocusedRecordChanged();
            }));
    connect(btvDaPos, &QAbstractItemView::doubleClicked, this,
            vaqGuarded(Where("btvDaPosDblClick"), [this](const QModelIndex &AIndex) {
                // A double click on a row button has run the button already.
                const auto *columns = btvDaPos->gridModel()->columnsAt(AIndex);
                if (columns && !columns->empty() && columns->front()->properties() == GridProperties::ButtonEdit)
                    return;
                switch (btvDaPos->gridModel()->kind(AIndex)) {
                case GridModel::NodeKind::Data:
                    btvDaPosDblClick();
                    break;
                case GridModel::NodeKind::Detail:
                    btvDaPosSubDblClick();
                    break;
                // Rows that are neither a position nor a sub-position have nothing to edit.
                default:
                    break;
                }
            }));
    connect(btvDaPos, &GridView::buttonClicked, this,
            vaqGuarded(Where("btvDaPos_ActionPosBearbeiten"), [this](GridColumn *AColumn, int ARow) {
                if (AColumn->name() != u"btvDaPos_ActionPosBearbeiten")
                    return;
                // HasSubPos is read from the clicked row and picks the row's action. Both lead to
                // the same edit of the position, because actSetPosBearbeitenExecute only triggers
                // actPosBearbeiten.
                const bool subPos = btvDaPos->sourceValue(ARow, QStringLiteral("HasSubPos")).toBool();
                (subPos ? actSetPosBearbeiten : actPosBearbeiten)->trigger();
            }));
    // clicked comes from the user only, toggled also from setChecked. The focus therefore moves on
    // a real click alone, while the panel colour also follows the resets made in ScanAntwort and
    // AktionenAktualisieren.
    connect(cbEinfuegeModus, &QAbstractButton::clicked, this,
            vaqGuarded(Where("cbEinfuegeModusClick"), [this](bool) { cbEinfuegeModusClick(); }));
    connect(cbEinfuegeModus, &QAbstractButton::toggled, this,
            vaqGuarded(Where("cbEinfuegeModusPropertiesChange"),
                       [this](bool AChecked) { cbEinfuegeModusPropertiesChange(AChecked); }));
}

bool TViewBelegDetail::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // A new entry into the quantity: the keys typed before it are no part of a scan. Coming
    // back from a popup or another window is no new entry.
    if (AWatched == edtMengeKS && AEvent->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(AEvent)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            FMengeKSBuffer.clear();
    }
    if (AWatched == edtEingabeInfo->viewport() && AEvent->type() == QEvent::MouseButtonRelease)
        // The popup runs modally: not inside the mouse event's delivery.
        QMetaObject::invokeMethod(
            this, [this] { vaqGuard(Where("edtEingabeInfoClick"), [this] { edtEingabeInfoClick(); }); },
            Qt::QueuedConnection);
    // The filter only watches: the events handled above are passed on as well, so the edits still
    // react to them as usual.
    return TvaqTarnBaseViewWithSidebar::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------- states

void TViewBelegDetail::SetEingabeState(const TPositionEingabeResult &APositionEingabeResult)
{
    edtArtNr->clear();
    // The rules turn the result into a state. For an error Aendern is false: the input field has
    // been emptied by then, but focus, pad and actions stay as they are.
    const TBelegDetailEingabeZustand zustand = BelegDetailEingabeZustand(APositionEingabeResult);
    if (!zustand.Aendern)
        return;
    // Must be set before anything below runs, because GetScanField chooses its widget and
    // AktionenAktualisieren its actions by this flag.
    FMengenEingabe = zustand.MengenEingabe;
    if (FMengenEingabe) {
        FMengeKSBuffer.clear();
        EingabeFelderNeuLaden();
        // The quantity edit takes the focus before the input field goes off.
        edtMengeKS->setEnabled(true);
        FocusScanField();
        edtArtNr->setEnabled(false);
        gbEingabeGewicht->setEnabled(true);
        // The check box is not bound to the row, and saving passes its state on. A tick left over
        // from the previous position would otherwise complete this one too.
        cbPosErledigt->setChecked(false);
        gbNumBlock->show();
        AktionenAktualisieren();
        return;
    }
    // A list that failed to load takes no scan.
    edtArtNr->setEnabled(PositionenGeladen());
    // Mirrors the order of the quantity state: the target is enabled and focused before the
    // quantity edit goes off. Disabling the edit while it still has the focus would let Qt pass
    // the focus to some other widget.
    FocusScanField();
    edtMengeKS->setEnabled(false);
    gbEingabeGewicht->setEnabled(false);
    gbNumBlock->hide();
    AktionenAktualisieren();
}

// Quantity state: the quantity; scan state: the input field, or the grid without "ScannModus".
QWidget *TViewBelegDetail::GetScanField() const
{
    if (FMengenEingabe)
        return edtMengeKS;
    // Scanning is the default: if the setting cannot be read, the value stays true and the input
    // field remains the target.
    bool scannModus = true;
    vaqGuard(Where("ScannModus"), [&] {
        scannModus = FvaqTarnApplGui->AppServerCore()->Settings()->ReadBoolean(QStringLiteral("Allgemein"),
                                                                              QStringLiteral("ScannModus"));
    });
    // Without loaded positions the input field is disabled and could not take the focus, so the
    // grid is used whatever the setting says.
    return scannModus && PositionenGeladen() ? static_cast<QWidget *>(edtArtNr) : btvDaPos;
}

bool TViewBelegDetail::PositionenGeladen() const
{
    // The model is not owned and the QPointer turns null when it is destroyed; that counts as not
    // loaded, so callers need no check of their own.
    return FBelegModel && FBelegModel->PositionenGeladen();
}

void TViewBelegDetail::AktionenAktualisieren()
{
    // Derives every state below anew from the load, the input state and the settings, so it can be
    // called at any time and must be called after any of these change. During quantity entry frei
    // is false, which switches off the filter, the closing, printing and the ways to other views
    // at once.
    const bool geladen = PositionenGeladen();
    // A filter, another view or a closed document would drop the quantity being entered.
    const bool frei = !FMengenEingabe;
    actPosFilter->setEnabled(frei);
    actBelegDetails->setEnabled(frei);
    actDvw->setEnabled(frei && FDvwAktiv);
    actVersandartikel->setEnabled(frei && FVersandAktiv);
    actDrucken->setEnabled(frei && !FDruckenDruckart.isEmpty());
    actAbschliessenMitBelege->setEnabled(frei && geladen && FAbschliessen.MitBeleg);
    actAbschliessenOhneBeleg->setEnabled(frei && geladen && FAbschliessen.OhneBeleg);
    for (TvaqAction *action : {actPosBearbeiten, actSetPosBearbeiten, actPosSubBearbeiten})
        action->setEnabled(geladen);
    cbEinfuegeModus->setEnabled(frei && geladen);
    // Insert mode must not survive into a list that is not loaded. setChecked fires toggled, so
    // the panel turns white again as well.
    if (!geladen)
        cbEinfuegeModus->setChecked(false);
}

void TViewBelegDetail::SetEingabeFieldsDataBinding(TvaqLbPosTyp ABindingType)
{
    // Focus moves within one level end here and leave the edits alone. EingabeFelderNeuLaden has
    // to get past this test on purpose.
    if (ABindingType == FEingabeFieldsDataBindingType)
        return;
    struct TBindung
    {
        QObject *Edit;
        std::function<void(DataSource *, const QString &)> Bind;
        const char *Name;
    };
    // Wraps edits of different classes into one function type, so that a single table can drive
    // text, currency and rich edits. The field is set after the source.
    const auto bind = [](auto *AEdit) {
        return [AEdit](DataSource *ASource, const QString &AField) {
            AEdit->setDataSource(ASource);
            AEdit->setDataField(AField);
        };
    };
    // The names are the part both levels share. With the prefix of the level, "mengeks" becomes
    // "dap_mengeks" for a position.
    const std::array<TBindung, 7> bindungen{{
        {edtBez1, bind(edtBez1), "bez1"},
        {edtBez2, bind(edtBez2), "bez2"},
        {edtMenge, bind(edtMenge), "menge"},
        {edtMengeKS, bind(edtMengeKS), "mengeks"},
        {edtGewicht, bind(edtGewicht), "gewicht"},
        {edtGewichtKs, bind(edtGewichtKs), "gewichtks"},
        {edtEingabeInfo, bind(edtEingabeInfo), "info"},
    }};
    // All edits are detached before any is bound again. Since Bind sets the source before the
    // field, an edit moving from positions to sub-positions would otherwise look for its old
    // field, such as "dap_menge", in the new table for a moment.
    for (const TBindung &b : bindungen)
        b.Bind(nullptr, QString());
    // Any other type, such as ptNone, gives no source: the edits stay detached and the type is
    // still remembered below.
    DataSource *source = ABindingType == TvaqLbPosTyp::ptGfPosition      ? dsDaPos
                         : ABindingType == TvaqLbPosTyp::ptGfPositionSub ? dsDaPosSub
                                                                          : nullptr;
    if (source) {
        const QString prefix = TvaqTarnModelBelege::PosPrefix(ABindingType);
        for (const TBindung &b : bindungen)
            b.Bind(source, prefix + QString::fromLatin1(b.Name));
    }
    FEingabeFieldsDataBindingType = ABindingType;
}

// The edits read their field on a new row or table state only; the edit's start (AfterEdit)
// may have set the weight since. Bound anew, they show what the row holds, as unchanged.
void TViewBelegDetail::EingabeFelderNeuLaden()
{
    // Setting the remembered type to ptNone makes SetEingabeFieldsDataBinding see a change and
    // bind everything again. If nothing was bound, both values are ptNone and the call returns at
    // once.
    const TvaqLbPosTyp bindung = std::exchange(FEingabeFieldsDataBindingType, TvaqLbPosTyp::ptNone);
    SetEingabeFieldsDataBinding(bindung);
    // EditWerteUebernehmen writes only edits marked as modified. A freshly loaded value must not
    // count as typed, or it would be written back without any input.
    for (TvaqcxDBCurrencyEdit *edit : {edtMengeKS, edtGewichtKs})
        edit->vaqResetModified();
}

void TViewBelegDetail::OnPosPostResult(TPosPostResultTyp APosPostResult)
{
    // The rules split a post result into three switches: save and discard, the grid, and the
    // return to the scan state. SetEingabeState touches neither the first nor the second, so both
    // are set here.
    const TBelegDetailPostZustand zustand = BelegDetailPostZustand(APosPostResult);
    actPosSpeichern->setEnabled(zustand.SpeichernAbbrechen);
    actPosAbbrechen->setEnabled(zustand.SpeichernAbbrechen);
    // Comes before the change of state, since the scan state may put the focus on the grid and a
    // disabled widget does not take it.
    btvDaPos->setEnabled(zustand.GridEnabled);
    if (zustand.ScanZustand) {
        TPositionEingabeResult scan;
        scan.Finished = true;
        SetEingabeState(scan);
    } else if (zustand.SpeichernAbbrechen && FMengenEingabe) {
        // A refused save leaves the row in edit: the quantity can be entered again, and
        // what is typed or scanned next replaces it.
        FocusScanField();
    }
}

// ---------------------------------------------------------------- keys

void TViewBelegDetail::edtArtNrKeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    if (istEnter(AKey)) {
        AKey = 0;
        ScanEingabe();
    } else if (AKey == Qt::Key_E && AShift.testFlag(Qt::ControlModifier)) {
        AKey = 0;
        actPosBearbeiten->trigger();
    }
}

void TViewBelegDetail::edtMengeKSKeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    // Page Down saves exactly like Enter. Neither key, nor Escape, gets into the buffer, so the
    // buffer holds only what came before the end of the input.
    if (istEnter(AKey) || AKey == Qt::Key_PageDown) {
        AKey = 0;
        MengeKSEnter();
    } else if (AKey == Qt::Key_Escape) {
        AKey = 0;
        MengeKSEscape();
    } else {
        // A character typed over the whole selected text starts the quantity anew, so a scan
        // into the selected field keeps exactly its own keys.
        if (BelegDetailZeichenTaste(AKey, AShift) && edtMengeKS->hasSelectedText()
            && edtMengeKS->selectedText() == edtMengeKS->text())
            FMengeKSBuffer.clear();
        // Every other key is kept, one code per key press. A quantity typed as "12" leaves two
        // codes, far below the 13 from which Enter tries to read a scanned code, so it is taken as
        // the plain number shown.
        FMengeKSBuffer += QChar(BelegDetailVirtualKey(AKey, AShift));
    }
}

// The key preview of the main form: Ctrl+E on the grid edits the focused position (in the
// input field its own handler does).
void TViewBelegDetail::FormKeyDown(int &AKey, Qt::KeyboardModifiers AShift)
{
    if (AKey != Qt::Key_E || !AShift.testFlag(Qt::ControlModifier))
        return;
    QWidget *focus = QApplication::focusWidget();
    // No widget may have the focus, hence the null test. The focus can also sit on a child of the
    // grid, such as its viewport or an editor, which the ancestor test covers.
    if (focus && (focus == btvDaPos || btvDaPos->isAncestorOf(focus))) {
        AKey = 0;
        actPosBearbeiten->trigger();
    }
}

void TViewBelegDetail::MengeKSEnter()
{
    // The buffer is taken and emptied before any return, so the same keys can never be decoded by
    // a second Enter.
    const QString buffer = std::exchange(FMengeKSBuffer, QString());
    // While save is switched off, for instance by a post result, Enter only drops the collected
    // keys.
    if (!actPosSpeichern->isEnabled())
        return;
    // The value on display can be newer than the edit's own value, so it goes first. If it is not
    // a double, value() is used instead.
    const QVariant shown = edtMengeKS->vaqDisplayValue();
    const TMengeKSEnter enter =
        BelegDetailMengeKSEnter(buffer, shown.typeId() == QMetaType::Double ? shown.toDouble() : edtMengeKS->value());
    if (enter.Art == TMengeKSEnter::NichtDecodiert) {
        // Nothing is saved: the row's value again, selected for the next try.
        FvaqTarnApplGui->LogCore()->LogWarnung(QStringLiteral("Barcode konnte nicht decodiert werden"), QString());
        edtMengeKS->vaqRevertDisplay();
        edtMengeKS->vaqResetModified();
        edtMengeKS->selectAll();
        return;
    }
    if (enter.Art == TMengeKSEnter::Decodiert) {
        // setValue alone does not count as input. Without the mark EditWerteUebernehmen would pass
        // over the edit, and a code decoded as 2.5 would show 2.5 but not reach the row from
        // there. The third outcome, a plain typed number, needs neither step.
        edtMengeKS->setValue(enter.Menge);
        edtMengeKS->vaqMarkModified();
    }
    // Moving the focus ends the entry in the edit before the save starts. After a refused save
    // OnPosPostResult brings the focus back, which also starts a new key buffer.
    btnPosSpeichern->setFocus(Qt::OtherFocusReason);
    actPosSpeichern->trigger();
}

void TViewBelegDetail::MengeKSEscape()
{
    // The keys are dropped even when discarding is switched off, so Escape can also be used to
    // throw away a half-read scan.
    FMengeKSBuffer.clear();
    if (!actPosAbbrechen->isEnabled())
        return;
    btnPosAbbrechen->setFocus(Qt::OtherFocusReason);
    actPosAbbrechen->trigger();
}

// ---------------------------------------------------------------- focus and clicks

void TViewBelegDetail::btvDaPosFocusedRecordChanged()
{
    SetEingabeFieldsDataBinding(TvaqLbPosTyp::ptGfPosition);
}

void TViewBelegDetail::btvDaPosSubFocusedRecordChanged()
{
    SetEingabeFieldsDataBinding(TvaqLbPosTyp::ptGfPositionSub);
}

void TViewBelegDetail::grDaPosFocusedViewChanged(GridView *AView)
{
    // Only the sub-position view selects the sub-positions; any other view, or none, falls back to
    // the positions.
    SetEingabeFieldsDataBinding(AView == btvDaPosSub ? TvaqLbPosTyp::ptGfPositionSub : TvaqLbPosTyp::ptGfPosition);
}

void TViewBelegDetail::btvDaPosDblClick()
{
    // Goes through the action like Ctrl+E and the row button, so all three ways of editing share
    // one path into PositionBearbeiten.
    actPosBearbeiten->trigger();
}

void TViewBelegDetail::btvDaPosSubDblClick()
{
    actPosSubBearbeiten->trigger();
}

void TViewBelegDetail::cbEinfuegeModusClick()
{
    // The click has taken the focus to the check box; it goes back so that the next scan lands in
    // the input field. After a failed load the field is off and the focus stays.
    if (edtArtNr->isEnabled())
        edtArtNr->setFocus(Qt::OtherFocusReason);
}

void TViewBelegDetail::cbEinfuegeModusPropertiesChange(bool AChecked)
{
    // The palette is copied, changed in one role and set again, so the other colours survive. The
    // Window colour only shows because BuildEingabe switched on the panel's background fill.
    QPalette palette = pnlEingabeArtNr->palette();
    palette.setColor(QPalette::Window, AChecked ? cSkyBlue : QColor(Qt::white));
    pnlEingabeArtNr->setPalette(palette);
}

// ---------------------------------------------------------------- scan input

void TViewBelegDetail::ScanEingabe()
{
    if (!FBelegModel)
        return;
    // A scanned code is looked up among the positions only, never the sub-positions. The level is
    // set before the request because save and discard use it later to choose the table.
    FPositionDatenTyp = TvaqLbPosTyp::ptGfPosition;
    SetEingabeFieldsDataBinding(TvaqLbPosTyp::ptGfPosition);
    TTarnAddNewPositionParams params;
    params.Init();
    params.AddNewPosition = cbEinfuegeModus->isChecked();
    // The id 0 names no row, so the text has to identify the position; PositionBearbeiten does the
    // reverse and sends a row's id. The insert mode is captured now because ScanAntwort unchecks
    // the box before it uses the value.
    FBelegModel->PositionLadeEingabeV10Async(
        edtArtNr->text(), 0, TvaqLbPosTyp::ptGfPosition, params,
        [this, self = QPointer<TViewBelegDetail>(this), eingefuegt = params.AddNewPosition](
            const TPositionEingabeResultV10 &AResult) {
            // The answer may come after the view has been destroyed, so self is tested before any
            // member is touched.
            if (!self)
                return;
            vaqGuard(Where("ScanAntwort"), [&] { ScanAntwort(AResult, eingefuegt); });
        });
}

// Insert mode applies to one input; a found position without stock booking takes its
// quantity here, a receipt opens the detail view, a picking position books the scan.
void TViewBelegDetail::ScanAntwort(const TPositionEingabeResultV10 &AResult, bool AEingefuegt)
{
    cbEinfuegeModus->setChecked(false);
    // The order of the branches matters: LbInaktiv is tested before the kind of view, so a
    // position without stock booking takes its quantity here in goods receipt as well. Only what
    // is left over, a picking position with stock booking, is booked.
    if (!AResult.Success) {
        TPositionEingabeResult scan;
        scan.Finished = true;
        SetEingabeState(scan);
        if (!AResult.Info.isEmpty())
            FvaqTarnApplGui->LogCore()->LogFehler(AResult.Info, QString());
    } else if (AResult.LbInaktiv) {
        MengenEingabeBeginnen(AEingefuegt);
    } else if (IstWareneingang()) {
        WareneingangDetailOeffnen();
    } else {
        LagerAbgangBuchen(AResult);
    }
}

// The row is in edit for a found position; a position just added in insert mode was saved,
// so it is put into edit first (which enables save and discard).
void TViewBelegDetail::MengenEingabeBeginnen(bool AEingefuegt)
{
    // A found position goes straight into the quantity state, and so does an added one that is
    // already in edit. Only an added position that has been saved needs the second request below.
    if (!AEingefuegt || inBearbeitung(FBelegModel->memDaPos)) {
        TPositionEingabeResult menge;
        menge.Finished = false;
        SetEingabeState(menge);
        return;
    }
    TTarnAddNewPositionParams params;
    params.Init();
    // The text is empty and the id comes from the current row, so this request is aimed at the
    // position just added and not at a code.
    FBelegModel->PositionLadeEingabeV10Async(
        QString(), FBelegModel->memDaPos->field(QStringLiteral("dap_id"))->asInteger(), TvaqLbPosTyp::ptGfPosition,
        params, [this, self = QPointer<TViewBelegDetail>(this)](const TPositionEingabeResultV10 &AResult) {
            if (!self)
                return;
            vaqGuard(Where("MengenEingabeBeginnen"), [&] {
                // Without the row in edit there is nothing to enter: back to the scan state.
                TPositionEingabeResult zustand;
                // Both conditions are needed for quantity entry. If the request succeeds but
                // LbInaktiv is false, Finished becomes true and the view returns to the scan
                // state.
                zustand.Finished = !(AResult.Success && AResult.LbInaktiv);
                SetEingabeState(zustand);
            });
        });
}

void TViewBelegDetail::LagerAbgangBuchen(const TPositionEingabeResultV10 &AResult)
{
    // Without a stock model nothing can be booked or checked, so the scan ends as if finished and
    // the field is ready for the next code.
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager) {
        TPositionEingabeResult scan;
        scan.Finished = true;
        SetEingabeState(scan);
        return;
    }
    Table *pos = FBelegModel->memDaPos;
    const double bestellt = pos->field(QStringLiteral("dap_menge"))->asFloat();
    // The open quantity is the ordered one less what is already picked: with 10 ordered and 4
    // picked, 6 are open. Both figures go into the check.
    const double offen = bestellt - pos->field(QStringLiteral("dap_mengeks"))->asFloat();
    const QPointer<TViewBelegDetail> self(this);
    // Remembers that the receiver bound next is this view's own. LagerAbgangPostLoesen removes a
    // receiver only while this is set.
    FLagerAbgangGebunden = true;
    lager->SetOnLbsAbgangListPostFinished([this, self](bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                                       std::optional<double> AMengeGesamt, bool APosErledigt) {
        if (self)
            vaqGuard(Where("OnLbsAbgangListCheckAndPostFinishedInt"), [&] {
                OnLbsAbgangListCheckAndPostFinishedInt(ASuccess, APosTyp, APosGuid, AMengeGesamt, APosErledigt);
            });
    });
    // The GUID is copied because the cursor may stand on another row by the time an answer
    // arrives. All later steps find the position by it.
    const QString guid = pos->field(QStringLiteral("dap_faguid"))->asString();
    // The position takes what the server has reserved for it before anything more is booked.
    const auto abgleich = [this, self, guid](double AMengeGesamt, const TMengeGesamtLaden &ANeuLaden,
                                             const TLbsAbgleichWeiter &AWeiter) {
        // Shared by all copies of weiter, so that AWeiter is called at most once. If the model
        // answers and the guarded call then still fails, the fallback below would otherwise report
        // a second time and contradict the first answer.
        const auto gemeldet = std::make_shared<bool>(false);
        const auto weiter = [AWeiter, gemeldet](const std::optional<TLbsPosMengen> &AMengen) {
            if (!std::exchange(*gemeldet, true))
                AWeiter(AMengen);
        };
        // False when the view or the model is gone or the guarded call did not get through. In
        // each case the check still needs its answer, which is given below.
        const bool gestartet = self && FBelegModel && vaqGuard(Where("LagerAbgangAbgleich"), [&] {
                FBelegModel->PositionMengeAbgleichen(TvaqLbPosTyp::ptGfPosition, guid, AMengeGesamt, ANeuLaden,
                                                     [weiter](const TPosMengenAbgleich &AResult) {
                                                         // The answer carries the total and the rest still
                                                         // open: with Menge 10 and MengeKs 7 it passes on 10
                                                         // and 3. A failed comparison passes on no
                                                         // quantities.
                                                         if (AResult.Success)
                                                             weiter(TLbsPosMengen{AResult.Menge,
                                                                                  AResult.Menge - AResult.MengeKs});
                                                         else
                                                             weiter(std::nullopt);
                                                     });
            });
        // Not started: nothing is booked.
        if (!gestartet)
            weiter(std::nullopt);
    };
    lager->LbsAbgangListCheckAndPost(TvaqLbPosTyp::ptGfPosition, guid,
                                     pos->field(QStringLiteral("dap_artnr"))->asString(), AResult.LzrIdNr,
                                     AResult.Menge, bestellt, offen,
                                     [this, self, guid](TLbsCheckAndPostStatus AStatus, int ALzrIdNr) {
                                         if (self)
                                             vaqGuard(Where("LagerAbgangGeprueft"),
                                                      [&] { LagerAbgangGeprueft(AStatus, ALzrIdNr, guid); });
                                     },
                                     abgleich);
}

void TViewBelegDetail::LagerAbgangGeprueft(TLbsCheckAndPostStatus AStatus, int ALzrIdNr, const QString &APosGuid)
{
    // Made complete by taking the server's total, the position may have left the completed-rows
    // filter: the detail view would show another row.
    Table *pos = FBelegModel ? FBelegModel->memDaPos : nullptr;
    // The cursor has to stand on the checked position, because KommissionierenDetailOeffnen reads
    // the GUID and article from the current row. locate is only tried when another row is current;
    // if it finds nothing, the choice is treated like a failed comparison.
    if (AStatus == TLbsCheckAndPostStatus::cpsAuswahl
        && (!pos || (pos->field(QStringLiteral("dap_faguid"))->asString() != APosGuid
                     && !pos->locate(QStringLiteral("dap_faguid"), APosGuid))))
        AStatus = TLbsCheckAndPostStatus::cpsNichtAbgeglichen;
    switch (AStatus) {
    case TLbsCheckAndPostStatus::cpsKeineBestaende:
    case TLbsCheckAndPostStatus::cpsNichtAbgeglichen:
    case TLbsCheckAndPostStatus::cpsNichtGelesen: {
        // No booking was made in these three cases, so no post event will come to release the
        // receiver; it is released here and the input is opened again.
        LagerAbgangPostLoesen();
        TPositionEingabeResult scan;
        scan.Finished = true;
        SetEingabeState(scan);
        break;
    }
    // The receiver must stay bound here, as it takes the booked total and releases itself.
    case TLbsCheckAndPostStatus::cpsGebucht:
        break; // the post event follows
    case TLbsCheckAndPostStatus::cpsAuswahl:
        // No post of ours follows: the detail view books and binds its own receiver.
        LagerAbgangPostLoesen();
        KommissionierenDetailOeffnen(TvaqLbPosTyp::ptGfPosition, ALzrIdNr, true);
        break;
    }
}

// The booked total becomes the position's picked quantity (nothing is saved when the answer
// carried none); a failed post keeps the scanned text, selected, so the next scan replaces it.
void TViewBelegDetail::OnLbsAbgangListCheckAndPostFinishedInt(bool ASuccess, TvaqLbPosTyp APosTyp,
                                                              const QString &APosGuid,
                                                              std::optional<double> AMengeGesamt, bool)
{
    // Released first, so that every way out below leaves the stock model without a receiver of
    // this view.
    LagerAbgangPostLoesen();
    if (!ASuccess) {
        // While another view is shown, the focus must not be pulled back into this one.
        if (!FAngezeigt)
            return;
        if (edtArtNr->isEnabled())
            edtArtNr->setFocus(Qt::OtherFocusReason);
        edtArtNr->selectAll();
        return;
    }
    if (!AMengeGesamt)
        return;
    const double menge = *AMengeGesamt;
    // While the positions load, the row to write is the one they bring.
    if (FShowOpen) {
        // The function is kept in the view itself, so it captures this without a guard. The GUID
        // goes along because the load brings new rows.
        FNachDemLaden = [this, APosTyp, APosGuid, menge] {
            LagerAbgangUebernehmen(APosTyp, APosGuid, menge);
        };
        return;
    }
    LagerAbgangUebernehmen(APosTyp, APosGuid, menge);
}

void TViewBelegDetail::LagerAbgangUebernehmen(TvaqLbPosTyp APosTyp, const QString &APosGuid, double AMengeGesamt)
{
    if (!FBelegModel)
        return;
    // The view may have been left and shown again meanwhile: the cursor is not the post's row.
    const QString guidFeld = APosTyp == TvaqLbPosTyp::ptGfPosition ? QStringLiteral("dap_faguid")
                                                                  : QStringLiteral("das_fsguid");
    Table *table = FBelegModel->PosTable(APosTyp);
    // The search is skipped when the cursor already stands on the position. If the row cannot be
    // found, for instance because it is filtered out, an error is logged and no row is written,
    // rather than the wrong one.
    if (table->field(guidFeld)->asString() != APosGuid && !table->locate(guidFeld, APosGuid)) {
        FvaqTarnApplGui->LogCore()->LogFehler(TvaqTarnModelBelege::cFehlerSpeichern,
                                              QStringLiteral("Position %1 nicht gefunden").arg(APosGuid));
        return;
    }
    // Only a refusal needs work here. The view can be gone by the time the save answers, hence
    // self.
    const auto gespeichert = [this, self = QPointer<TViewBelegDetail>(this), APosTyp, AMengeGesamt](bool ASuccess,
                                                                                                 bool) {
        if (self && !ASuccess)
            LagerAbgangNichtGespeichert(APosTyp, AMengeGesamt);
    };
    FBelegModel->PositionUpdateMengeKs(APosTyp, AMengeGesamt, false, gespeichert);
}

void TViewBelegDetail::LagerAbgangNichtGespeichert(TvaqLbPosTyp APosTyp, double AMengeGesamt)
{
    Table *table = FBelegModel ? FBelegModel->PosTable(APosTyp) : nullptr;
    // A refused change is back in edit with its old values; a row that is not (read-back
    // failed, row gone) has nothing to take the total.
    if (!inBearbeitung(table))
        return;
    // With the view away nobody could finish the entry, so the row must not be left in edit.
    if (!FAngezeigt) {
        BearbeitungVerwerfen();
        return;
    }
    // The total is written before SetEingabeState, which loads the edits from the row and would
    // otherwise show the old quantity. The level is set before it too, so that "Speichern" goes to
    // the right table.
    table->field(TvaqTarnModelBelege::PosPrefix(APosTyp) + QStringLiteral("mengeks"))->setAsFloat(AMengeGesamt);
    FPositionDatenTyp = APosTyp;
    SetEingabeFieldsDataBinding(APosTyp);
    TPositionEingabeResult menge;
    menge.Finished = false;
    SetEingabeState(menge);
}

void TViewBelegDetail::LagerAbgangPostLoesen()
{
    // Removes only a receiver bound by this view, so one bound by the detail view is left alone. A
    // second call finds the flag cleared and does nothing.
    if (!std::exchange(FLagerAbgangGebunden, false))
        return;
    if (TvaqTarnLagerModel *lager = GetTarnLagerModel())
        lager->SetOnLbsAbgangListPostFinished({});
}

// ---------------------------------------------------------------- editing a row

void TViewBelegDetail::actPosBearbeitenExecute()
{
    PositionBearbeiten(TvaqLbPosTyp::ptGfPosition);
}

void TViewBelegDetail::actSetPosBearbeitenExecute()
{
    actPosBearbeiten->trigger();
}

void TViewBelegDetail::actPosSubBearbeitenExecute()
{
    PositionBearbeiten(TvaqLbPosTyp::ptGfPositionSub);
}

void TViewBelegDetail::PositionBearbeiten(TvaqLbPosTyp APosTyp)
{
    // An empty table has no current row whose id could be read, so there is nothing to edit.
    if (!FBelegModel || FBelegModel->PosTable(APosTyp)->isEmpty())
        return;
    FPositionDatenTyp = APosTyp;
    SetEingabeFieldsDataBinding(APosTyp);
    // Insert mode belongs to the next scan: editing a row never adds one.
    TTarnAddNewPositionParams params;
    params.Init();
    const int id = FBelegModel->PosTable(APosTyp)->field(TvaqTarnModelBelege::PosPrefix(APosTyp) + QStringLiteral("id"))
                       ->asInteger();
    // The id names the row to edit; the text in the input field goes along with it. The answer is
    // handled with the level asked for here, even if FPositionDatenTyp has changed since.
    FBelegModel->PositionLadeEingabeV10Async(
        edtArtNr->text(), id, APosTyp, params,
        [this, self = QPointer<TViewBelegDetail>(this), APosTyp](const TPositionEingabeResultV10 &AResult) {
            if (self)
                vaqGuard(Where("BearbeitenAntwort"), [&] { BearbeitenAntwort(APosTyp, AResult); });
        });
}

void TViewBelegDetail::BearbeitenAntwort(TvaqLbPosTyp APosTyp, const TPositionEingabeResultV10 &AResult)
{
    // A refused edit changes nothing: the input state and the text in the field stay as they were.
    if (!AResult.Success)
        return;
    if (AResult.LbInaktiv) {
        MengenEingabeBeginnen(false);
    } else if (APosTyp == TvaqLbPosTyp::ptGfPosition) {
        if (IstWareneingang())
            WareneingangDetailOeffnen();
        else
            KommissionierenDetailOeffnen(APosTyp, 0, false);
    } else if (!IstWareneingang()) {
        // In goods receipt a sub-position with stock booking opens nothing; only picking has a
        // detail view for this level.
        KommissionierenDetailOeffnen(APosTyp, 0, false);
    }
}

void TViewBelegDetail::KommissionierenDetailOeffnen(TvaqLbPosTyp APosTyp, int ALzrIdNr, bool ADoFinishAfterPost)
{
    // Works on the current row of the level, so callers must have the cursor on the right
    // position. ALzrIdNr is the receipt from a scan, or 0 when the row was opened for editing.
    Table *table = FBelegModel->PosTable(APosTyp);
    const bool position = APosTyp == TvaqLbPosTyp::ptGfPosition;
    auto cargo = std::make_shared<TvaqTarnCargoParamsKommissionierenDetail>();
    cargo->BelegeModel = FBelegModel.data();
    cargo->PosGuid = table->field(position ? QStringLiteral("dap_faguid") : QStringLiteral("das_fsguid"))->asString();
    cargo->ArtNr = table->field(position ? QStringLiteral("dap_artnr") : QStringLiteral("das_artnr"))->asString();
    cargo->PosDatenTyp = APosTyp;
    cargo->LzrIdNr = ALzrIdNr;
    cargo->DoFinishAfterPost = ADoFinishAfterPost;
    DoFinish(TTarnViewName::fnBelegePositionenKommissionierenDetail, cargo);
}

void TViewBelegDetail::WareneingangDetailOeffnen()
{
    // Unlike the picking cargo, this one names no position or article and hands over the documents
    // model only.
    auto cargo = std::make_shared<TvaqTarnCargoParamsWareneingangDetail>();
    cargo->BelegeModel = FBelegModel.data();
    DoFinish(TTarnViewName::fnBelegePositionenWareneingangDetail, cargo);
}

// ---------------------------------------------------------------- save and discard

void TViewBelegDetail::actPosSpeichernExecute()
{
    FMengeKSBuffer.clear();
    if (!FBelegModel)
        return;
    // A tap on the button leaves the focus in the edit: its value goes into the row first.
    EditWerteUebernehmen();
    // With no level chosen yet nothing is saved. The empty callbacks are enough because the
    // outcome reaches the view through OnPosPostResult, which also changes the input state.
    if (FPositionDatenTyp == TvaqLbPosTyp::ptGfPosition)
        FBelegModel->PositionSpeichern(cbPosErledigt->isChecked(), {});
    else if (FPositionDatenTyp == TvaqLbPosTyp::ptGfPositionSub)
        FBelegModel->SubPositionSpeichern(cbPosErledigt->isChecked(), {});
}

void TViewBelegDetail::actPosAbbrechenExecute()
{
    FMengeKSBuffer.clear();
    if (!FBelegModel)
        return;
    // What the edits show is not taken over first, unlike when saving. The level chosen at the
    // start of the edit decides which table drops its changes.
    if (FPositionDatenTyp == TvaqLbPosTyp::ptGfPosition)
        FBelegModel->PositionAbbrechen();
    else if (FPositionDatenTyp == TvaqLbPosTyp::ptGfPositionSub)
        FBelegModel->SubPositionAbbrechen();
}

void TViewBelegDetail::EditWerteUebernehmen()
{
    for (TvaqcxDBCurrencyEdit *edit : {edtMengeKS, edtGewichtKs}) {
        // An edit is written only if it is enabled, was changed and holds a valid value; an
        // invalid one leaves the row's value as it is. The mark is cleared in every case, so the
        // same input is not written twice.
        if (edit->isEnabled() && edit->vaqModifiedSinceEnter() && edit->vaqValidateEdit())
            edit->vaqPostEditValue();
        edit->vaqResetModified();
    }
}

void TViewBelegDetail::BearbeitungVerwerfen()
{
    // Needs a living model, so callers check that first. The two levels are tested one by one,
    // since each table has its own edit state and both may have to be cancelled.
    if (inBearbeitung(FBelegModel->memDaPos))
        FBelegModel->PositionAbbrechen();
    if (inBearbeitung(FBelegModel->memDaPosSub))
        FBelegModel->SubPositionAbbrechen();
}
