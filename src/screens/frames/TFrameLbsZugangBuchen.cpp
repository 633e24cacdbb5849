/*
 * Books incoming stock onto storage places, with one page for the entry and one for choosing the
 * place. OnInit puts the frame into a waiting state, and the input opens once LadeLbsZugang has
 * been answered with a list that was read. The place comes from that answer, from a scan or from
 * the chooser and ends up in FLagerPlatzID4Zubuchen, which actHinzufuegenExecute sends with the
 * typed quantity and lot data. Answers to adding and deleting arrive later, refresh the lock state
 * first and, when they carry a total, pass it to the host through OnMengeGesamtChange. What is
 * enabled follows from FGeladen and the model's own read state, through ZeigeListenStand and
 * Gesperrt.
 */
#include "TFrameLbsZugangBuchen.h"

#include "FrameControls.h"
#include "TFrameLagerAuswahl.h"

#include "barcode/TvaqEAN128.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "screens/framework/FlowLayout.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace FrameControls;

namespace {

// AField of the first row whose id field AIdField holds AId; empty when none.
QVariant wertVon(const Table &ATable, const QString &AIdField, int AId, const QString &AField)
{
    // The id column is resolved once for the whole search. The rows are read by number, so no
    // cursor has to move and be put back. Without a match the result is an invalid QVariant, which
    // callers can test or turn into an empty text.
    const int id = ATable.field(AIdField)->index();
    for (int row = 0; row < ATable.recordCount(); ++row)
        if (ATable.valueAt(row, id).toInt() == AId)
            return ATable.valueAt(row, ATable.field(AField)->index());
    return {};
}

} // namespace

// Builds both pages and the sidebar; tables are attached in OnInit. The actions are made first
// because buttons, the delete column and the sidebar take their pointers.
TFrameLbsZugangBuchen::TFrameLbsZugangBuchen(QWidget *AOwner)
    : TBaseFrameWithSidebar(AOwner)
{
    setObjectName(QStringLiteral("FrameLbsZugangBuchen"));
    // Supplies the pack unit and pack size. The quantity field is not bound to a table here: what
    // is typed describes a new booking and travels as parameters, not as a change to a list row.
    dsoArtikel = new TvaqDataSource(this);
    dsoArtikel->setAutoEdit(false);

    actHinzufuegen = makeAction(this, "actHinzufuegen", QStringLiteral("Hinzufügen"),
                                [this] { actHinzufuegenExecute(); });
    actLoeschen = makeAction(this, "actLoeschen", QStringLiteral("Löschen"), [this] { actLoeschenExecute(); });
    actLagerplatzAuswahl = makeAction(this, "actLagerplatzAuswahl", QStringLiteral("Auswahl"),
                                      [this] { actLagerplatzAuswahlExecute(); });
    actLPAZurueck = makeAction(this, "actLPAZurueck", QStringLiteral("Abbrechen"), [this] { actLPAZurueckExecute(); });

    auto *layout = new QVBoxLayout(pBaseFrameContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    pgMain = new QStackedWidget(pBaseFrameContainer);
    pgMain->setObjectName(QStringLiteral("pgMain"));
    layout->addWidget(pgMain);

    // ---- booking page: the bookings, the input, the place
    tsLbsZugangBuchen = new QWidget(pgMain);
    tsLbsZugangBuchen->setObjectName(QStringLiteral("tsLbsZugangBuchen"));
    auto *buchen = new QVBoxLayout(tsLbsZugangBuchen);
    buchen->setContentsMargins(0, 0, 0, 0);
    GridView *view = new GridView(GridViewKind::Table, tsLbsZugangBuchen);
    tvLbsZugangList = view;
    view->setObjectName(QStringLiteral("tvLbsZugangList"));
    view->setOwnerClassName(QStringLiteral("TFrameLbsZugangBuchen"));
    view->setOwner(this);
    GridColumn *lager = addDataColumn(view, "lo_kz", QStringLiteral("Lagerort"));
    if (GuiSystem())
        lager->setContentStyle(GuiSystem()->st_Content_Bold);
    addDataColumn(view, "lp_kz", QStringLiteral("Lagerplatz"));
    addDataColumn(view, "lzr_id", QStringLiteral("LzrIdNr"));
    addDataColumn(view, "lew_charge", QStringLiteral("Charge"));
    addDataColumn(view, "lew_datum", QStringLiteral("MHD"));
    addDataColumn(view, "lbs_menge", QStringLiteral("Lagerbestand"));
    addDataColumn(view, "menge_res", QStringLiteral("Bestellt"));
    addDataColumn(view, "menge_wa", QStringLiteral("WA. Bestellung"));
    addDataColumn(view, "menge_buchen", QStringLiteral("Menge"));
    addDataColumn(view, "menge_buchen_leh", QStringLiteral("Menge LEH"));
    tvLbsZugangList_Loeschen = addButtonColumn(view, QStringLiteral("tvLbsZugangList_Loeschen"),
                                               QStringLiteral("Löschen"), actLoeschen, 3);
    view->setWholeTextFields({QStringLiteral("lo_kz"), QStringLiteral("lp_kz"), QStringLiteral("lzr_id"),
                              QStringLiteral("lew_charge"),
                              QStringLiteral("lew_datum"), QStringLiteral("lbs_menge"), QStringLiteral("menge_res"),
                              QStringLiteral("menge_wa"), QStringLiteral("menge_buchen"),
                              QStringLiteral("menge_buchen_leh")});
    buchen->addWidget(view, 1);
    lblListeNichtGelesen = addListeNichtGelesen(tsLbsZugangBuchen);
    buchen->addWidget(lblListeNichtGelesen);

    fpnlEingabe = new TvaqPanel(tsLbsZugangBuchen);
    fpnlEingabe->setObjectName(QStringLiteral("fpnlEingabe"));
    new FlowLayout(fpnlEingabe);
    // Creates the four edits and fills their pointers. The article fields differ from those of the
    // withdrawal frame (art_vk_einh, art_vk_menge), and ResetInput accordingly asks
    // MengenEingabe2MengenEK about showing the group.
    gbMengenEingabe =
        addPackungsGruppe(fpnlEingabe, dsoArtikel, "al_einh", "al_bests", edtMenge1, edtEinheitMenge1, edtMenge2,
                          edtEinheitMenge2);
    edtMengeBuchen = new TvaqcxCurrencyEdit;
    edtMengeBuchen->setObjectName(QStringLiteral("edtMengeBuchen"));
    edtMengeBuchen->setFixedWidth(160);
    addGroup(fpnlEingabe, "gbMengeBuchen", QStringLiteral("Menge buchen"), {edtMengeBuchen});
    edtMengeGesamt = new TvaqcxCurrencyEdit;
    edtMengeGesamt->setObjectName(QStringLiteral("edtMengeGesamt"));
    edtMengeGesamt->setReadOnly(true);
    edtMengeGesamt->setEnabled(false);
    edtMengeGesamt->setFixedWidth(160);
    addGroup(fpnlEingabe, "gbMengeGesamt", QStringLiteral("Menge Gesamt"), {edtMengeGesamt});
    edtAECharge = new TvaqcxTextEdit;
    edtAECharge->setObjectName(QStringLiteral("edtAECharge"));
    edtAECharge->setFixedWidth(200);
    gbCharge = addGroup(fpnlEingabe, "gbCharge", QStringLiteral("Charge"), {edtAECharge});
    edtAEChargenDatum = new TvaqcxDateEdit;
    edtAEChargenDatum->setObjectName(QStringLiteral("edtAEChargenDatum"));
    edtAEChargenDatum->setFixedWidth(180);
    gbChargenDatum = addGroup(fpnlEingabe, "gbChargenDatum", QStringLiteral("Datum (MHD)"), {edtAEChargenDatum});
    buchen->addWidget(fpnlEingabe);

    fpnlLagerPlatzAuswahl = new TvaqPanel(tsLbsZugangBuchen);
    fpnlLagerPlatzAuswahl->setObjectName(QStringLiteral("fpnlLagerPlatzAuswahl"));
    new FlowLayout(fpnlLagerPlatzAuswahl);
    edtScannLagerplatz = new TvaqcxTextEdit;
    edtScannLagerplatz->setObjectName(QStringLiteral("edtScannLagerplatz"));
    edtScannLagerplatz->setFixedWidth(220);
    auto *auswahl = new TvaqButton;
    auswahl->setObjectName(QStringLiteral("btnLagerplatzAuswahl"));
    auswahl->setAction(actLagerplatzAuswahl);
    auswahl->setMinimumSize(120, 40);
    addGroup(fpnlLagerPlatzAuswahl, "gbAuswahlLagerplatz", QStringLiteral("Auswahl Lagerplatz"),
             {edtScannLagerplatz, auswahl});
    // Loops over the addresses of the members, since the pointers themselves are still null. Both
    // fields just display the chosen place and refuse the focus, so a scan cannot land in them.
    for (TvaqcxTextEdit **edit : {&edtAuswahlLagerort, &edtAuswahlLagerplatz}) {
        *edit = new TvaqcxTextEdit;
        (*edit)->setReadOnly(true);
        (*edit)->setFocusPolicy(Qt::NoFocus);
        (*edit)->setFixedWidth(120);
        (*edit)->setEnabled(false);
    }
    edtAuswahlLagerort->setObjectName(QStringLiteral("edtAuswahlLagerort"));
    edtAuswahlLagerplatz->setObjectName(QStringLiteral("edtAuswahlLagerplatz"));
    addGroup(fpnlLagerPlatzAuswahl, "gbLagerort", QStringLiteral("Lagerort"), {edtAuswahlLagerort});
    addGroup(fpnlLagerPlatzAuswahl, "gbLagerplatz", QStringLiteral("Lagerplatz"), {edtAuswahlLagerplatz});
    buchen->addWidget(fpnlLagerPlatzAuswahl);
    pgMain->addWidget(tsLbsZugangBuchen);

    if (GuiSystem())
        for (QWidget *edit : std::initializer_list<QWidget *>{edtMenge1, edtEinheitMenge1, edtMenge2, edtEinheitMenge2,
                                                            edtMengeBuchen, edtMengeGesamt, edtAECharge,
                                                            edtAEChargenDatum, edtScannLagerplatz, edtAuswahlLagerort,
                                                            edtAuswahlLagerplatz})
            GuiSystem()->ecs_Normal_Schwarz.apply(edit);

    // ---- chooser page
    tsLagerPlatzAuswahl = new QWidget(pgMain);
    tsLagerPlatzAuswahl->setObjectName(QStringLiteral("tsLagerPlatzAuswahl"));
    auto *platz = new QVBoxLayout(tsLagerPlatzAuswahl);
    // LagerOrtOnly stays at its default of false: LagerplatzGewaehlt needs the id of a place, not
    // that of a location.
    FrameLagerAuswahl1 = new TFrameLagerAuswahl(tsLagerPlatzAuswahl);
    FrameLagerAuswahl1->setObjectName(QStringLiteral("FrameLagerAuswahl1"));
    // The chooser is this frame's own child and raises the event from its guarded actions.
    FrameLagerAuswahl1->OnLagerAuswahl = [this](int AId) { LagerplatzGewaehlt(AId); };
    platz->addWidget(FrameLagerAuswahl1, 1);
    auto *gbFunktionen = new TvaqcxGroupBox(QStringLiteral("Funktionen"), tsLagerPlatzAuswahl);
    gbFunktionen->setObjectName(QStringLiteral("gbFunktionen"));
    auto *funktionen = new QHBoxLayout(gbFunktionen);
    auto *zurueck = new TvaqButton(gbFunktionen);
    zurueck->setObjectName(QStringLiteral("btnLPAZurueck"));
    zurueck->setAction(actLPAZurueck);
    zurueck->setMinimumSize(160, 50);
    funktionen->addWidget(zurueck);
    funktionen->addStretch(1);
    platz->addWidget(gbFunktionen);
    pgMain->addWidget(tsLagerPlatzAuswahl);

    // ---- sidebar: "Erledigt" at the top, "Hinzufügen" and the number pad at the bottom
    cbPosErledigt = new TvaqcxCheckBox(QStringLiteral("Erledigt"), pnlFaremSidebar);
    cbPosErledigt->setObjectName(QStringLiteral("cbPosErledigt"));
    // Relies on the sidebar's layout being a QVBoxLayout; another layout class there would make
    // this cast invalid.
    static_cast<QVBoxLayout *>(pnlFaremSidebar->layout())->insertWidget(0, cbPosErledigt, 0, Qt::AlignLeft);
    Numblock = addPadFunktionen(gbSidebarFunktionen, {actHinzufuegen});

    // textChanged reacts to code as well as to typing, so FPackungenSetzen has to hold it back
    // while the packs are being computed. The quantity below listens to textEdited, so a computed
    // quantity does not trigger the way back.
    connect(edtMenge1, &QLineEdit::textChanged, this,
            vaqGuarded(QStringLiteral("TFrameLbsZugangBuchen.edtMenge1"),
                       [this](const QString &) { edtMenge1Changed(); }));
    connect(edtMengeBuchen, &QLineEdit::textEdited, this,
            vaqGuarded(QStringLiteral("TFrameLbsZugangBuchen.edtMengeBuchen"),
                       [this](const QString &) { edtMengeBuchenEdited(); }));
    // The scan is evaluated on Enter, when the code is in the field completely.
    bindEnterKey(edtScannLagerplatz, QStringLiteral("TFrameLbsZugangBuchen.edtScannLagerplatz"),
                 [this] { ScannLagerplatz(); });
}

void TFrameLbsZugangBuchen::OnInit(bool &AAutoNotify)
{
    // Readiness is reported from the nested callbacks below, after this method has returned.
    AAutoNotify = false;
    TvaqTarnApplGui *appl = FvaqTarnApplGui;
    appl->GuiUtils()->FormatEditsAsMenge({edtMenge1, edtMenge2, edtMengeBuchen, edtMengeGesamt});
    // The frame may have been left on the chooser page; a new show starts with the booking page
    // and without a place.
    pgMain->setCurrentWidget(tsLbsZugangBuchen);
    SetLagerPlatzID4Zubuchen(-1);
    // A tick left from the position before would save the next one's first booking as complete.
    cbPosErledigt->setChecked(false);
    // No input before this show's load has answered.
    FGeladen = false;
    ZeigeListenStand();

    if (TvaqTarnLagerModel *lager = GetTarnLagerModel())
        bindGrid(tvLbsZugangList, lager->memLbsZugangList, FModel);
    if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
        dsoArtikel->setDataSet(daten->memArtikel);

    TvaqTarnGuiUtils *utils = appl->GuiUtils();
    QPointer<TFrameLbsZugangBuchen> self(this);
    // Two steps in sequence: first this frame's grid layout, then the embedded chooser's own
    // initialization. The host hears that the frame is ready after both, so it can load a position
    // and open the chooser at once. Each callback tests self, as the frame may be gone by then.
    utils->SetAndLoadDefaultGridViewSettings(InitDone(), tvLbsZugangList, true, -1, false, [self] {
        if (!self)
            return;
        self->FrameLagerAuswahl1->InitAsync(self->FvaqTarnApplGui, [self] {
            if (self)
                self->DoNotifyFrameInitFinished();
        });
    });
}

void TFrameLbsZugangBuchen::LadeLbsZugang(const TvaqLbsZugangParams &ALbsZugangParams,
                                          std::function<void(bool ASuccess, std::optional<double> AMengeGesamt)>
                                              AFinishedHandler)
{
    // Kept as a member because later calls need it: adding and deleting send it, and the model is
    // asked with it whether the list held belongs to this position.
    FLbsZugangParams = ALbsZugangParams;
    FGeladen = false;
    ZeigeListenStand();
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    // Without a stock model nothing is requested; the input stays off and AFinishedHandler is not
    // called.
    if (!lager)
        return;
    QPointer<TFrameLbsZugangBuchen> self(this);
    lager->LbsZugangListLadeAsync(ALbsZugangParams, [self, handler = std::move(AFinishedHandler)](
                                                        bool ASuccess, std::optional<double> AMengeGesamt,
                                                        int ALagerplatzID) {
        if (!self)
            return;
        // Set for a failed load too: it means "answered". ZeigeListenStand then asks the model
        // whether the list was really read and shows either the input or the notice.
        self->FGeladen = true;
        self->ZeigeListenStand();
        // Gives the chooser the article of this position, so its next search for free places
        // reports the stock of that article.
        self->FrameLagerAuswahl1->LadeDaten(self->FLbsZugangParams.ArtNr);
        // The place sent with the answer is taken when the master data accepts its id.
        if (TvaqTarnDatenModel *daten = GetTarnDatenModel(); daten && daten->SetLagerplatzFromID(ALagerplatzID))
            self->SetLagerPlatzID4Zubuchen(ALagerplatzID);
        // Has to wait for the answer: which lot fields are shown depends on article properties
        // that the model knows from the list.
        self->ResetInput();
        self->ShowMengeGesamt(AMengeGesamt);
        if (handler)
            vaqGuard(QStringLiteral("TFrameLbsZugangBuchen.LadeLbsZugang"), [&] { handler(ASuccess, AMengeGesamt); });
    });
}

// Clears what belongs to one booking. The place, the total and the "Erledigt" tick stay, so a
// further booking can go to the same place.
void TFrameLbsZugangBuchen::ResetInput()
{
    const TvaqTarnDatenModel *daten = GetTarnDatenModel();
    gbMengenEingabe->setVisible(daten && daten->MengenEingabe2MengenEK());
    // The packs go before the quantity: emptying them fires edtMenge1Changed, which writes a
    // computed value into edtMengeBuchen. The next line then removes that value; in the opposite
    // order it would stay in the field.
    edtMenge1->setEditValue(QVariant());
    edtMengeBuchen->setEditValue(QVariant());
    // Emptied whether shown or not: actHinzufuegenExecute reads both lot fields regardless of
    // visibility, so a value left in a hidden one would be sent with the next booking.
    edtAECharge->clear();
    edtAEChargenDatum->clear();
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    gbCharge->setVisible(lager && lager->LbsZugangListArtikelEigenschaft().Charge);
    gbChargenDatum->setVisible(lager && lager->LbsZugangListArtikelEigenschaft().ChargenDatum);
}

// No total leaves the field empty, which keeps it apart from a real total of 0.
void TFrameLbsZugangBuchen::ShowMengeGesamt(std::optional<double> AMengeGesamt)
{
    if (AMengeGesamt)
        edtMengeGesamt->setValue(*AMengeGesamt);
    else
        edtMengeGesamt->setEditValue(QVariant());
}

void TFrameLbsZugangBuchen::ZeigeListenStand()
{
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    // True when a load has answered and the model holds a read list for exactly these parameters.
    // While the answer is pending, both this and Gesperrt are false: adding, deleting and the
    // quantity input are off, but place and tick can already be set and no notice appears.
    const bool gelesen = FGeladen && lager && lager->LbsZugangListGelesen(FLbsZugangParams);
    actHinzufuegen->setEnabled(gelesen);
    actLoeschen->setEnabled(gelesen);
    fpnlEingabe->setEnabled(gelesen);
    // Locked: no tick, no place (scanned or chosen) is taken either.
    const bool gesperrt = Gesperrt();
    cbPosErledigt->setEnabled(!gesperrt);
    fpnlLagerPlatzAuswahl->setEnabled(!gesperrt);
    actLagerplatzAuswahl->setEnabled(!gesperrt);
    lblListeNichtGelesen->setVisible(gesperrt);
}

// After a change that failed: the total of the list the model holds now (read back, or kept
// from before a refusal), shown only; nothing saves it.
void TFrameLbsZugangBuchen::ZeigeListenMengeGesamt()
{
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    ShowMengeGesamt(lager ? lager->LbsZugangListMengeGesamt(FLbsZugangParams) : std::nullopt);
}

// Means "answered, but there is no readable list", not merely "not ready". Methods that take a
// place ask it themselves, because a scan or a choice can still arrive after the list has been
// locked.
bool TFrameLbsZugangBuchen::Gesperrt() const
{
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    return FGeladen && !(lager && lager->LbsZugangListGelesen(FLbsZugangParams));
}

void TFrameLbsZugangBuchen::edtMenge1Changed()
{
    if (FPackungenSetzen)
        return;
    // Example: 4 packs of 12 put 48 into the quantity. A quantity typed before is replaced, as the
    // field edited last decides.
    edtMengeBuchen->setValue(mengeAusPackungen(edtMenge1, edtMenge2));
}

void TFrameLbsZugangBuchen::edtMengeBuchenEdited()
{
    // Setting the packs fires edtMenge1Changed. The flag stops it from overwriting the quantity
    // while the user is still typing it.
    const QScopedValueRollback<bool> setzen(FPackungenSetzen, true);
    setPackungenAusMenge(edtMenge1, edtMenge2, edtMengeBuchen);
}

// Sends the typed values as a new booking and leaves the fields as they are until the answer
// arrives. After a refusal they are still there to be corrected; a success or an undecided outcome
// empties them.
void TFrameLbsZugangBuchen::actHinzufuegenExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager)
        return;
    // What is typed counts, also in the field that has the focus.
    for (VaqEditControl *edit : std::initializer_list<VaqEditControl *>{edtMenge1, edtMengeBuchen, edtAEChargenDatum})
        edit->vaqValidateEdit();

    TLagerBestandEingenschaftParam params;
    // Puts the structure into its initial state first; the lines after it fill in what this frame
    // knows.
    params.Init();
    params.Menge = edtMengeBuchen->value();
    params.ArtikelNr = FLbsZugangParams.ArtNr;
    // Holds -1 while no place is chosen.
    params.LagerPlatzId = FLagerPlatzID4Zubuchen;
    params.Charge = edtAECharge->text();
    params.ChargeDatum = edtAEChargenDatum->vaqDate(); // empty: 0, the server's "no date"
    QPointer<TFrameLbsZugangBuchen> self(this);
    lager->LbsZugangListAddAsync(FLbsZugangParams, params, [self](bool ASuccess, std::optional<double> AMengeGesamt,
                                                                  int) {
        if (!self)
            return;
        // Comes first in the answer because the change may have left the model without a read
        // list; the input is then locked before anything else is shown.
        self->ZeigeListenStand();
        if (!ASuccess)
            self->ZeigeListenMengeGesamt();
        // Undecided: nothing is booked again from what was typed for it.
        if (!ASuccess && GetTarnLagerModel()->LbsZugangListAusgang() == TNachgelesen::ngUnbekannt)
            self->ResetInput();
        if (ASuccess) {
            // The input is emptied before the host is told. ResetInput leaves the checkbox alone,
            // so the tick passed on below is still the one set for this booking. What the host
            // gets is the position's total, not the quantity just added.
            self->ResetInput();
            self->ShowMengeGesamt(AMengeGesamt);
            // Nothing is saved from an answer without a total.
            if (const auto handler = self->OnMengeGesamtChange; handler && AMengeGesamt)
                handler(*AMengeGesamt, self->cbPosErledigt->isChecked());
        }
        // The next scan is a place, never a quantity.
        self->DoStepDone();
    });
}

// Deletes the booking in the list's current row; an empty list is passed over. Typed input is left
// alone, whether deleting succeeds or not.
void TFrameLbsZugangBuchen::actLoeschenExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || lager->memLbsZugangList->recordCount() == 0)
        return;
    // The id is read now and sent by value, so it does not matter which row is current when the
    // answer arrives.
    const QString guid = lager->memLbsZugangList->field(QStringLiteral("lbm_guid"))->asString();
    QPointer<TFrameLbsZugangBuchen> self(this);
    lager->LbsZugangListDeleteAsync(FLbsZugangParams, guid, [self](bool ASuccess, std::optional<double> AMengeGesamt,
                                                                   int) {
        if (!self)
            return;
        self->ZeigeListenStand();
        if (ASuccess) {
            self->ShowMengeGesamt(AMengeGesamt);
            // Reported as not completed whatever the checkbox says, since the deletion has changed
            // what is booked for the position. An answer without a total raises no event here
            // either.
            if (const auto handler = self->OnMengeGesamtChange; handler && AMengeGesamt)
                handler(*AMengeGesamt, false);
        } else {
            // After a failure the host is not told; the field goes back to the total of the list
            // that the model holds.
            self->ZeigeListenMengeGesamt();
        }
        self->DoStepDone();
    });
}

// Opens the chooser and lets the free places refresh while it is shown. ZurueckZumBuchen is the
// counterpart that ends the refresh.
void TFrameLbsZugangBuchen::actLagerplatzAuswahlExecute()
{
    if (Gesperrt())
        return;
    pgMain->setCurrentWidget(tsLagerPlatzAuswahl);
    if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
        daten->SetLagerPlaetzeFreiAutoRefresh(true);
}

// Shared by choosing, cancelling and leaving, so that each of them stops the refresh of the free
// places. A new way out of the chooser page should go through here as well.
void TFrameLbsZugangBuchen::ZurueckZumBuchen()
{
    pgMain->setCurrentWidget(tsLbsZugangBuchen);
    if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
        daten->SetLagerPlaetzeFreiAutoRefresh(false);
}

QWidget *TFrameLbsZugangBuchen::ScanField() const
{
    // On the chooser page no field takes a scan; a code read there must not end up in the scan
    // field of the hidden page.
    return pgMain->currentWidget() == tsLbsZugangBuchen ? edtScannLagerplatz : nullptr;
}

// Leaving while the chooser is open would otherwise keep the automatic refresh running for a page
// that nobody sees. On the booking page the call changes nothing visible.
void TFrameLbsZugangBuchen::Verlassen()
{
    ZurueckZumBuchen();
}

void TFrameLbsZugangBuchen::LagerplatzGewaehlt(int ALagerplatzID)
{
    // Asked again although the button that opens the chooser is off when locked: an answer that
    // arrives while the chooser is open can lock the list.
    if (Gesperrt())
        return;
    SetLagerPlatzID4Zubuchen(ALagerplatzID);
    ZurueckZumBuchen();
    DoStepDone();
}

// Cancelling also drops a place that was set before the chooser was opened; the next booking needs
// a new scan or choice.
void TFrameLbsZugangBuchen::actLPAZurueckExecute()
{
    SetLagerPlatzID4Zubuchen(-1);
    ZurueckZumBuchen();
    DoStepDone();
}

// The strip shows the place of that id, as it will be sent, with its location; nothing while
// there is none. Looked up without moving the master data's rows.
void TFrameLbsZugangBuchen::SetLagerPlatzID4Zubuchen(int ALagerplatzID)
{
    // The id is stored before the lookup and independently of it: a place not found in the table
    // leaves the two texts empty, while the id is kept.
    FLagerPlatzID4Zubuchen = ALagerplatzID;
    QString lagerort;
    QString lagerplatz;
    // Works in two hops: the place row gives the place's text and the id of its location, and that
    // id finds the location's text. For example, place 17 with lp_lo_idnr 3 shows the lp_kz of row
    // 17 and the lo_kz of location 3. With -1 both lookups are skipped and the fields are emptied.
    if (const TvaqTarnDatenModel *daten = GetTarnDatenModel(); daten && ALagerplatzID > 0) {
        const Table &plaetze = *daten->memLagerPlaetzeINTERN;
        lagerplatz = wertVon(plaetze, QStringLiteral("lp_idnr"), ALagerplatzID, QStringLiteral("lp_kz")).toString();
        const QVariant ort = wertVon(plaetze, QStringLiteral("lp_idnr"), ALagerplatzID, QStringLiteral("lp_lo_idnr"));
        if (ort.isValid())
            lagerort = wertVon(*daten->memLagerorte, QStringLiteral("lo_idnr"), ort.toInt(), QStringLiteral("lo_kz"))
                           .toString();
    }
    edtAuswahlLagerort->setText(lagerort);
    edtAuswahlLagerplatz->setText(lagerplatz);
}

void TFrameLbsZugangBuchen::ScannLagerplatz()
{
    // Copied before the field is cleared, because the decoder and the warnings below still need
    // the text.
    const QString scan = edtScannLagerplatz->text();
    if (Gesperrt()) {
        edtScannLagerplatz->clear();
        return;
    }
    // The old place goes before the new code is decoded, so after a failed scan the next booking
    // cannot silently go to the place before it.
    SetLagerPlatzID4Zubuchen(-1);
    TvaqTarnLogCore *log = FvaqTarnApplGui->LogCore();
    const TvaqEAN128::TDecodeResult decoded = TvaqEAN128::DecodeLagerPlatzIDFromBarcode(scan);
    if (!decoded.Success) {
        // The place decode carries no text; the decoder's own reading of the scan has it.
        log->LogWarnung(TvaqEAN128::DecodeGS1_128(scan, eeLagerplatzId).Info, QString());
        edtScannLagerplatz->setFocus();
    } else {
        bool number = false;
        // The flag separates a real number from a failed conversion, which also yields 0: "0042"
        // gives 42, while "12A" leaves the flag false and ends in the warning.
        const int id = decoded.Value.toInt(&number);
        TvaqTarnDatenModel *daten = GetTarnDatenModel();
        // The tests run from left to right, so the master data is asked for positive ids alone.
        // The place is taken over after the master data has accepted it; an unknown id leaves the
        // frame without a place.
        if (number && id > 0 && daten && daten->SetLagerplatzFromID(id)) {
            SetLagerPlatzID4Zubuchen(id);
        } else {
            log->LogWarnung(QStringLiteral("Fehler bei ScannLagerplatz für \"%1\"").arg(scan), QString());
            edtScannLagerplatz->setFocus();
        }
    }
    // Emptied after success and failure alike; otherwise the next scan would be appended to the
    // old text.
    edtScannLagerplatz->clear();
}
