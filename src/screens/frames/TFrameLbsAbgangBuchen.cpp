/*
 * Takes stock out of storage rows for one picking position: load the rows, edit one, post it, take
 * the model's answer. OnInit attaches the grid and the data sources and registers for the stock
 * model's post event; LadeLbsAbgangList has to follow, since actBearbeiten stays off until a load
 * has answered. actBearbeitenExecute puts the current row into editing and writes a proposal from
 * MengenVorschlag into it; saving comes back through LbsAbgangListPostFinished, which closes the
 * entry or opens it again. The model's memLbsAbgangList carries the row being edited, while
 * FMengeBestellt and FMengeOffen hold the position's figures for the next proposal and post.
 * FVorschlagSetzen keeps the packs field and the quantity field from overwriting each other.
 */
#include "TFrameLbsAbgangBuchen.h"

#include "FrameControls.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "screens/framework/FlowLayout.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"
#include "util/TDateTime.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

using namespace FrameControls;

namespace {

// A function-local static, built on first use, so it does not depend on the initialization order
// of other statics. Returned by reference because SetNowFunction assigns through it; one value
// serves every frame of this class.
std::function<QDateTime()> &nowFunction()
{
    static std::function<QDateTime()> now;
    return now;
}

QDateTime now()
{
    // An empty std::function tests false, so the system clock applies until a replacement is set.
    // The second pair of brackets calls the function that the first pair fetched.
    return nowFunction() ? nowFunction()() : QDateTime::currentDateTime();
}

} // namespace

// Works for the whole process, not for one frame; an empty function brings the system clock back.
void TFrameLbsAbgangBuchen::SetNowFunction(std::function<QDateTime()> ANow)
{
    nowFunction() = std::move(ANow);
}

// Example with the setting on, stock 30, open 20, pack size 6 and 4 already taken: menge is 20, so
// one field books 20; two fields show 20 / 6 = 3.33 packs and book 20 + 4 = 24. With the setting
// off, menge is 1: two fields show 1 pack and book 1 x 6 + 4 = 10. Stock and open quantity have no
// influence then.
TFrameLbsAbgangBuchen::TMengenVorschlag TFrameLbsAbgangBuchen::MengenVorschlag(bool ALautBestand, double ALbsMenge,
                                                                               double AOffen, bool AZweiFelder,
                                                                               double APackung, double AMengeKomA)
{
    TMengenVorschlag vorschlag;
    double menge = ALautBestand ? std::min(ALbsMenge, AOffen) : 1;
    // With one field, pack size and AMengeKomA stay out of the result, and Menge1 keeps its 0.
    if (!AZweiFelder) {
        vorschlag.MengeBuchen = menge;
        return vorschlag;
    }
    // By stock the quantity itself is booked, never multiplied back from its packs.
    vorschlag.Menge1 = APackung > 0 && ALautBestand ? menge / APackung : menge;
    vorschlag.MengeBuchen = (ALautBestand ? menge : menge * (APackung > 0 ? APackung : 1)) + AMengeKomA;
    return vorschlag;
}

// Builds the widgets without touching a model; the datasets are attached in OnInit. The actions
// come first because the button column and the pad functions further down are handed their
// pointers.
TFrameLbsAbgangBuchen::TFrameLbsAbgangBuchen(QWidget *AOwner)
    : TBaseFrameWithSidebar(AOwner)
{
    setObjectName(QStringLiteral("FrameLbsAbgangBuchen"));
    dsoLbsAbgangList = new TvaqDataSource(this);
    // Editing begins explicitly, through LbsAbgangListEdit in actBearbeitenExecute, after the row
    // has passed its checks; the data source is not meant to start it.
    dsoLbsAbgangList->setAutoEdit(false);
    dsoArtikel = new TvaqDataSource(this);
    dsoArtikel->setAutoEdit(false);

    actBearbeiten = makeAction(this, "actBearbeiten", QStringLiteral("Bearbeiten"), [this] { actBearbeitenExecute(); });
    actSpeichern = makeAction(this, "actSpeichern", QStringLiteral("Speichern"), [this] { actSpeichernExecute(); });
    actMengeAufNullStellen = makeAction(this, "actMengeAufNullStellen", QStringLiteral("Menge auf 0 stellen"),
                                        [this] { actMengeAufNullStellenExecute(); });
    actAbbrechen = makeAction(this, "actAbbrechen", QStringLiteral("Verwerfen"), [this] { actAbbrechenExecute(); });

    auto *layout = new QVBoxLayout(pBaseFrameContainer);
    layout->setContentsMargins(0, 0, 0, 0);

    GridView *view = new GridView(GridViewKind::Banded, pBaseFrameContainer);
    tvLbsAbgangList = view;
    view->setObjectName(QStringLiteral("tvLbsAbgangList"));
    view->setOwnerClassName(QStringLiteral("TFrameLbsAbgangBuchen"));
    view->setOwner(this);
    view->addBand(QStringLiteral("Allgemein"));
    view->addBand(QStringLiteral("Chargen"));
    view->addBand(QStringLiteral("Mengen"));
    view->addBand(QStringLiteral("Funktionen"));
    GridColumn *lager = addDataColumn(view, "lo_kz", QStringLiteral("Lagerort"));
    lager->setPosition(0, 0, 0);
    if (GuiSystem())
        lager->setContentStyle(GuiSystem()->st_Content_Bold);
    addDataColumn(view, "lp_kz", QStringLiteral("Lagerplatz"))->setPosition(0, 1, 0);
    addDataColumn(view, "lzr_id", QStringLiteral("LzrIdNr"))->setPosition(0, 0, 1);
    addDataColumn(view, "lew_charge", QStringLiteral("Charge"))->setPosition(1, 0, 0);
    addDataColumn(view, "lew_datum", QStringLiteral("MHD"))->setPosition(1, 0, 1);
    addDataColumn(view, "lbs_menge", QStringLiteral("Lagerbestand"))->setPosition(2, 0, 0, 2);
    addDataColumn(view, "menge_kom_a", QStringLiteral("kom. Auftrag"))->setPosition(2, 1, 0, 2);
    addDataColumn(view, "menge_kom", QStringLiteral("kom. Gesamt"))->setPosition(2, 2, 0, 2);
    tvLbsAbgangList_Bearbeiten = addButtonColumn(view, QStringLiteral("tvLbsAbgangList_Funktionen"),
                                                 QStringLiteral("Bearbeiten"), actBearbeiten, 9);
    tvLbsAbgangList_Bearbeiten->setPosition(3, 0, 0, 2);
    view->setWholeTextFields({QStringLiteral("lo_kz"), QStringLiteral("lp_kz"), QStringLiteral("lzr_id"),
                              QStringLiteral("lew_charge"), QStringLiteral("lew_datum")});
    // Goes through the action like the button does, so both end in actBearbeitenExecute and its
    // checks. A focused index below 0 means there is no row to edit.
    connect(view, &QAbstractItemView::doubleClicked, this,
            vaqGuarded(QStringLiteral("TFrameLbsAbgangBuchen.DblClick"), [this](const QModelIndex &) {
                if (tvLbsAbgangList->focusedRecordIndex() >= 0)
                    actBearbeiten->trigger();
            }));
    layout->addWidget(view, 1);
    lblListeNichtGelesen = addListeNichtGelesen(pBaseFrameContainer);
    layout->addWidget(lblListeNichtGelesen);

    fpEingabe = new TvaqPanel(pBaseFrameContainer);
    fpEingabe->setObjectName(QStringLiteral("fpEingabe"));
    new FlowLayout(fpEingabe);
    // The call creates the four edits and fills the member pointers, which are null until then;
    // sizing, styling and connecting them has to come later. The value of edtMenge2 is the pack
    // size that actBearbeitenExecute hands to MengenVorschlag.
    gbMengenEingabe = addPackungsGruppe(fpEingabe, dsoArtikel, "art_vk_einh", "art_vk_menge", edtMenge1,
                                        edtEinheitMenge1, edtMenge2, edtEinheitMenge2);
    edtEinheitMenge1->setFixedWidth(80);
    edtEinheitMenge2->setFixedWidth(80);

    edtMengeBuchen = new TvaqcxDBCurrencyEdit(fpEingabe);
    edtMengeBuchen->setObjectName(QStringLiteral("edtMengeBuchen"));
    // SetEingabe takes this binding away and gives it back, so outside an entry the field is not
    // bound.
    edtMengeBuchen->setDataSource(dsoLbsAbgangList);
    edtMengeBuchen->setDataField(QStringLiteral("menge_buchen"));
    edtMengeBuchen->setFixedWidth(160);
    addGroup(fpEingabe, "gbMengeBuchen", QStringLiteral("Menge buchen"), {edtMengeBuchen});
    edtMengeGesamt = new TvaqcxCurrencyEdit(fpEingabe);
    edtMengeGesamt->setObjectName(QStringLiteral("edtMengeGesamt"));
    edtMengeGesamt->setReadOnly(true);
    edtMengeGesamt->setFocusPolicy(Qt::NoFocus);
    edtMengeGesamt->setFixedWidth(160);
    addGroup(fpEingabe, "gbMengeGesamt", QStringLiteral("Menge Gesamt"), {edtMengeGesamt});
    cbPosErledigt = new TvaqcxCheckBox(QStringLiteral("Erledigt"), fpEingabe);
    cbPosErledigt->setObjectName(QStringLiteral("cbPosErledigt"));
    addGroup(fpEingabe, "gbZusatz", QStringLiteral("Zusatz"), {cbPosErledigt});
    layout->addWidget(fpEingabe);

    if (GuiSystem())
        for (QWidget *edit : std::initializer_list<QWidget *>{edtMenge1, edtEinheitMenge1, edtMenge2, edtEinheitMenge2,
                                                            edtMengeBuchen, edtMengeGesamt})
            GuiSystem()->ecs_Normal_Schwarz.apply(edit);

    Numblock = addPadFunktionen(gbSidebarFunktionen, {actSpeichern, actMengeAufNullStellen, actAbbrechen});

    // The two edits have different classes, and a braced list needs one element type, hence the
    // casts to the common base.
    for (TvaqcxCurrencyEdit *edit : {static_cast<TvaqcxCurrencyEdit *>(edtMenge1),
                                     static_cast<TvaqcxCurrencyEdit *>(edtMengeBuchen)}) {
        // Enter must arrive at MengeKeyDown as a key, where it saves, rather than move the focus
        // to the next field.
        edit->vaqProperties()->setReturnAsTab(false);
        connect(edit->vaqSignals(), &VaqEditSignals::OnKeyDown, this,
                [this](int &AKey, Qt::KeyboardModifiers) { MengeKeyDown(AKey); });
    }
    // textChanged also fires when code sets the text, which is why edtMenge1Changed needs the
    // FVorschlagSetzen guard. The quantity field below uses textEdited, which QLineEdit raises for
    // the user's edits but not for setText, so writing a computed quantity does not come back as a
    // typed one.
    connect(edtMenge1, &QLineEdit::textChanged, this,
            vaqGuarded(QStringLiteral("TFrameLbsAbgangBuchen.edtMenge1"),
                       [this](const QString &) { edtMenge1Changed(); }));
    connect(edtMengeBuchen, &QLineEdit::textEdited, this,
            vaqGuarded(QStringLiteral("TFrameLbsAbgangBuchen.edtMengeBuchen"),
                       [this](const QString &) { edtMengeBuchenEdited(); }));
}

void TFrameLbsAbgangBuchen::OnInit(bool &AAutoNotify)
{
    // The grid layout arrives through a callback, so the frame reports itself ready from there and
    // not on return from this method.
    AAutoNotify = false;
    TvaqTarnApplGui *appl = FvaqTarnApplGui;
    appl->GuiUtils()->FormatEditsAsMenge({edtMengeBuchen, edtMenge1, edtMenge2, edtMengeGesamt});
    // Both resets come before any list is attached: an entry left open from an earlier show is
    // closed, and with FGeladen false "Bearbeiten" stays off until LadeLbsAbgangList has been
    // answered.
    SetEingabe(false);
    FGeladen = false;
    ZeigeListenStand();
    tvLbsAbgangList->setBandHeaderVisible(false);

    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (lager) {
        bindGrid(tvLbsAbgangList, lager->memLbsAbgangList, FModel);
        dsoLbsAbgangList->setDataSet(lager->memLbsAbgangList);
        // The model keeps this callback and may outlive the frame; the QPointer turns null when
        // the frame is destroyed, and the event is then dropped.
        QPointer<TFrameLbsAbgangBuchen> self(this);
        lager->SetOnLbsAbgangListPostFinished([self](bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                                     std::optional<double> AMengeGesamt, bool APosErledigt) {
            if (self)
                self->LbsAbgangListPostFinished(ASuccess, APosTyp, APosGuid, AMengeGesamt, APosErledigt);
        });
    }
    if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
        dsoArtikel->setDataSet(daten->memArtikel);

    TvaqTarnGuiUtils *utils = appl->GuiUtils();
    QPointer<TFrameLbsAbgangBuchen> self(this);
    // The callback may run after the frame is gone, so self is tested before anything else. The
    // three quantity columns get their format once the layout is in, and readiness is reported
    // last.
    utils->SetAndLoadDefaultGridViewSettings(InitDone(), tvLbsAbgangList, true, -1, false, [self, utils] {
        if (!self)
            return;
        const bool initDone = self->InitDone();
        for (const char *field : {"lbs_menge", "menge_kom_a", "menge_kom"})
            utils->FormatColumnAsMenge(initDone, self->tvLbsAbgangList->columnByFieldName(QString::fromLatin1(field)));
        self->DoNotifyFrameInitFinished();
    });
}

void TFrameLbsAbgangBuchen::LadeLbsAbgangList(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr,
                                              int ALzrIdNr, double ABestellt, double AOffen,
                                              std::function<void(std::optional<double> AMengeGesamt)> AFinishedHandler)
{
    // The position is kept before the request goes out: each later post sends these values, and
    // the proposal reads the open quantity from here.
    FPosGuid = APosGuid;
    FPosTyp = APosTyp;
    FMengeBestellt = ABestellt;
    FMengeOffen = AOffen;
    // Locks "Bearbeiten" while the request runs, so a row of the previous position cannot be
    // edited under the new position's id.
    FGeladen = false;
    ZeigeListenStand();
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    // Without a stock model the frame stays in the waiting state and AFinishedHandler is not
    // called.
    if (!lager)
        return;
    QPointer<TFrameLbsAbgangBuchen> self(this);
    lager->LbsAbgangListLadeAsync(APosTyp, APosGuid, AArtNr, ALzrIdNr, ABestellt, AOffen,
                                  [self, handler = std::move(AFinishedHandler)](std::optional<double> AMengeGesamt) {
                                      if (!self)
                                          return;
                                      // Set before ZeigeListenStand, which reads it. It records
                                      // that an answer came, not that the rows were read; the
                                      // model is asked for that separately.
                                      self->FGeladen = true;
                                      self->ZeigeListenStand();
                                      self->ShowMengeGesamt(AMengeGesamt);
                                      const TvaqTarnDatenModel *daten = GetTarnDatenModel();
                                      // Decided after the answer because the current article
                                      // determines it; ScanField later reads this same visibility.
                                      // The host's handler runs last, on a frame that is already
                                      // up to date.
                                      self->gbMengenEingabe->setVisible(daten && daten->MengenEingabe2MengenVK());
                                      if (handler)
                                          handler(AMengeGesamt);
                                  });
}

// A missing total empties the field instead of showing 0, which would read as "nothing booked
// yet".
void TFrameLbsAbgangBuchen::ShowMengeGesamt(std::optional<double> AMengeGesamt)
{
    if (AMengeGesamt)
        edtMengeGesamt->setValue(*AMengeGesamt);
    else
        edtMengeGesamt->setEditValue(QVariant());
}

// Takes effect with the next proposal and the next post; a proposal already standing in the fields
// is not worked out again.
void TFrameLbsAbgangBuchen::SetMengen(double ABestellt, double AOffen)
{
    FMengeBestellt = ABestellt;
    FMengeOffen = AOffen;
}

// The switch between choosing a row and entering a quantity. Grid and input panel are enabled in
// opposition, so the user cannot move to another row while one is being edited. actBearbeiten is
// left to ZeigeListenStand.
void TFrameLbsAbgangBuchen::SetEingabe(bool AOn)
{
    FEingabeAktiv = AOn;
    // The quantities show only while a row is edited: never a figure of an earlier entry.
    edtMengeBuchen->setDataSource(AOn ? dsoLbsAbgangList : nullptr);
    if (!AOn) {
        // Emptying the packs fires textChanged. Unguarded, edtMenge1Changed would compute a
        // quantity from the empty field and write it into a row that is still in editing. The
        // rollback restores the flag at the end of the block.
        const QScopedValueRollback<bool> leeren(FVorschlagSetzen, true);
        edtMenge1->setEditValue(QVariant());
    }
    fpEingabe->setEnabled(AOn);
    tvLbsAbgangList->setEnabled(!AOn);
    actSpeichern->setEnabled(AOn);
    actAbbrechen->setEnabled(AOn);
    actMengeAufNullStellen->setEnabled(AOn);
    // Cleared on opening and on closing, so a tick counts for one entry. Whoever needs its value
    // has to read it before calling this.
    cbPosErledigt->setChecked(false);
}

// Three states: waiting for an answer (button off, no notice), rows read (button on, no notice),
// answered but not read (button off, notice shown).
void TFrameLbsAbgangBuchen::ZeigeListenStand()
{
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    const bool gelesen = FGeladen && lager && lager->LbsAbgangListGelesen();
    actBearbeiten->setEnabled(gelesen);
    lblListeNichtGelesen->setVisible(FGeladen && !gelesen);
}

// Runs from the action and also directly from LbsAbgangListPostFinished after a failed post; the
// direct call bypasses the action, so the enabled state is tested here. The refusals come before
// SetEingabe(true), which leaves the grid usable for picking another row.
void TFrameLbsAbgangBuchen::actBearbeitenExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || !actBearbeiten->isEnabled() || lager->memLbsAbgangList->recordCount() == 0)
        return;
    Table &list = *lager->memLbsAbgangList;
    TvaqTarnLogCore *log = FvaqTarnApplGui->LogCore();
    if (list.field(QStringLiteral("lbs_art"))->asInteger() != int(TvaqLbBestandsArt::baFreiVerwendbar)) {
        log->LogWarnung(QStringLiteral("Bestand ist nicht frei Ferfügbar"), QString());
        return;
    }
    // The zero date (30.12.1899) is "no date".
    const QDate mhd = list.field(QStringLiteral("lew_datum"))->asDate();
    // Compared with the start of the day: a row dated 10 May is refused from just after midnight
    // on 10 May. A row without a date passes.
    if (DateTimeValue::fromQDate(mhd) > 0 && now() > mhd.startOfDay()) {
        log->LogWarnung(QStringLiteral("MHD Datum ist überschritten"), QString());
        return;
    }
    // The quantity field is bound again before the row changes to editing, so it is attached when
    // that state change arrives.
    SetEingabe(true);
    lager->LbsAbgangListEdit();

    // Read at each edit, so a changed setting counts from the next row on.
    const bool lautBestand = FvaqTarnApplGui->AppServerCore()->Settings()->ReadBoolean(
        QStringLiteral("Kommissionieren"), QStringLiteral("MengeVorschlagLautBestand"));
    const TvaqTarnDatenModel *daten = GetTarnDatenModel();
    const bool zweiFelder = daten && daten->MengenEingabe2MengenVK();
    const TMengenVorschlag vorschlag =
        MengenVorschlag(lautBestand, list.field(QStringLiteral("lbs_menge"))->asFloat(), FMengeOffen, zweiFelder,
                        edtMenge2->value(), list.field(QStringLiteral("menge_kom_a"))->asFloat());
    TvaqcxCurrencyEdit *fokus = edtMengeBuchen;
    if (zweiFelder) {
        // The packs field shows the proposal rounded; the quantity is the proposal's own.
        const QScopedValueRollback<bool> vorschlagen(FVorschlagSetzen, true);
        // Setting the value fires edtMenge1Changed, and the guard makes it return. Otherwise 20
        // pieces in packs of 6, shown as 3.33, would be booked as 3.33 x 6 = 19.98.
        edtMenge1->setValue(vorschlag.Menge1);
        fokus = edtMenge1;
    }
    SetMengeBuchen(vorschlag.MengeBuchen);
    fokus->setFocus();
    // With the proposal selected, the first key typed replaces it.
    fokus->selectAll();
    DoStepDone();
}

QWidget *TFrameLbsAbgangBuchen::ScanField() const
{
    if (!FEingabeAktiv)
        return tvLbsAbgangList;
    // isHidden tells whether the group itself was hidden by setVisible. isVisible would also be
    // false while the whole frame is not on screen yet, and would then pick the wrong field.
    return gbMengenEingabe->isHidden() ? static_cast<QWidget *>(edtMengeBuchen) : edtMenge1;
}

// Packs to quantity: 3 packs of 6 with 4 already taken by this order give 3 x 6 + 4 = 22. Changes
// made by code under FVorschlagSetzen, or while no row is in editing, are passed over.
void TFrameLbsAbgangBuchen::edtMenge1Changed()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (FVorschlagSetzen || !lager || !lager->memLbsAbgangList->isEditing())
        return;
    SetMengeBuchen(mengeAusPackungen(edtMenge1, edtMenge2)
                   + lager->memLbsAbgangList->field(QStringLiteral("menge_kom_a"))->asFloat());
}

void TFrameLbsAbgangBuchen::edtMengeBuchenEdited()
{
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || !lager->memLbsAbgangList->isEditing())
        return;
    // Writing the packs fires edtMenge1Changed; without the flag it would replace the quantity
    // just typed with one computed back from the packs.
    const QScopedValueRollback<bool> setzen(FVorschlagSetzen, true);
    setPackungenAusMenge(edtMenge1, edtMenge2, edtMengeBuchen,
                         lager->memLbsAbgangList->field(QStringLiteral("menge_kom_a"))->asFloat());
}

// Dereferences the model without a test: callers have to make sure that it exists and that the row
// is in editing.
void TFrameLbsAbgangBuchen::SetMengeBuchen(double AMenge)
{
    setMengeBuchen(*GetTarnLagerModel()->memLbsAbgangList, edtMengeBuchen, AMenge);
}

void TFrameLbsAbgangBuchen::MengeKeyDown(int &AKey)
{
    if (AKey == Qt::Key_Return || AKey == Qt::Key_Enter) {
        // Zero marks the key as used up. It is set even when the action is off, so Enter does
        // nothing else in these fields.
        AKey = 0;
        // The key signal is connected without vaqGuarded, unlike the text signals, so the guard
        // stands here.
        vaqGuard(QStringLiteral("TFrameLbsAbgangBuchen.Enter"), [this] {
            if (actSpeichern->isEnabled())
                actSpeichern->trigger();
        });
    } else if (AKey == Qt::Key_Escape) {
        AKey = 0;
        vaqGuard(QStringLiteral("TFrameLbsAbgangBuchen.Escape"), [this] {
            if (actAbbrechen->isEnabled())
                actAbbrechen->trigger();
        });
    }
}

void TFrameLbsAbgangBuchen::actSpeichernExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager)
        return;
    // Enter saves without leaving the field, so typed text has to be taken over before the row is
    // posted.
    takeTypedMengen(edtMenge1, edtMengeBuchen);
    // The entry stays open after this call; LbsAbgangListPostFinished closes it when the answer
    // comes.
    lager->LbsAbgangListPost(FPosTyp, FPosGuid, FMengeBestellt, FMengeOffen, cbPosErledigt->isChecked());
}

// Posts the 0 at once, without a further "Speichern", and as not completed whatever the tick says.
// takeTypedMengen is left out, as the typed text must not replace the 0.
void TFrameLbsAbgangBuchen::actMengeAufNullStellenExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || !lager->memLbsAbgangList->isEditing())
        return;
    SetMengeBuchen(0);
    lager->LbsAbgangListPost(FPosTyp, FPosGuid, FMengeBestellt, FMengeOffen, false);
}

void TFrameLbsAbgangBuchen::actAbbrechenExecute()
{
    // The row leaves editing first, then the input closes; it closes even when there is no model.
    if (TvaqTarnLagerModel *lager = GetTarnLagerModel())
        lager->LbsAbgangListCancel();
    SetEingabe(false);
    DoStepDone();
}

void TFrameLbsAbgangBuchen::LbsAbgangListPostFinished(bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                                      std::optional<double> AMengeGesamt, bool APosErledigt)
{
    if (!ASuccess) {
        // The model rolled the row back or read the list again (none left when that failed):
        // the total shown is the one of the list it holds, which nothing saves. Refused or not
        // carried out: the row is edited again from what the server has. Undecided: nothing
        // is sent again from this entry.
        const TvaqTarnLagerModel *lager = GetTarnLagerModel();
        // Closing the entry and refreshing the state come before the retry: actBearbeitenExecute
        // tests actBearbeiten, so a list that could not be read back is not opened again. A retry
        // starts with a new proposal from the row as it is now.
        SetEingabe(false);
        ZeigeListenStand();
        ShowMengeGesamt(lager ? lager->LbsAbgangListMengeGesamt(APosTyp, APosGuid) : std::nullopt);
        if (!lager || lager->LbsAbgangListAusgang() == TNachgelesen::ngUnbekannt)
            return;
        actBearbeitenExecute();
        DoStepDone();
        return;
    }
    ShowMengeGesamt(AMengeGesamt);
    // The total is what the position has booked now: the next proposal takes only the rest.
    // Without one the position's own quantities stay.
    if (AMengeGesamt)
        FMengeOffen = FMengeBestellt - *AMengeGesamt;
    SetEingabe(false);
    DoStepDone();
    // The handler is copied, so it survives the host replacing the event during the call.
    // SetEingabe has already cleared the checkbox, hence the tick comes from APosErledigt. The
    // call stands last, so the host finds the entry closed.
    if (const auto handler = OnLbsAbgangListPostFinished)
        handler(true, FPosTyp, APosGuid, AMengeGesamt, APosErledigt);
}
