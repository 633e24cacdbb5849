/*
 * Runs one stock transfer as a two-state screen: browsing for a target place, then entering a
 * quantity for the loaded row. A show loads the transfer list first, then the two frames, and only
 * then counts as finished. A scan, a pick in the frame or a place given in the cargo all meet in
 * SetLagerplatzID4Umbuchen, which hands over to SetEingabeModus; that method alone starts or
 * cancels the row edit and fills in the proposal. FZeileGeladen decides whether quantity entry may
 * start at all, and FVorschlagSetzen keeps the packs and quantity fields from overwriting each
 * other. Saving returns through UmbuchungListPostFinished.
 */
#include "TViewLagerUmbuchenDetail.h"

#include "barcode/TvaqEAN128.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/FrameControls.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "screens/framework/FlowLayout.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/DataSource.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "util/DisplayFormat.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace FrameControls;

TViewLagerUmbuchenDetail::TMengenVorschlag TViewLagerUmbuchenDetail::MengenVorschlag(bool ALautBestand,
                                                                                     bool AZweiFelder,
                                                                                     double ALbsMenge,
                                                                                     double APackung,
                                                                                     double AUevpMenge)
{
    // Menge1 stays 0 in one-field entry, where no packs are shown. A stock of 100 proposes 100
    // with ALautBestand and 1 without it.
    TMengenVorschlag vorschlag;
    if (!AZweiFelder) {
        vorschlag.MengeBuchen = ALautBestand ? ALbsMenge : 1;
        return vorschlag;
    }
    // Guards the division: an article without a pack size counts as packs of one, so the packs
    // equal the stock quantity.
    const double packung = APackung != 0 ? APackung : 1;
    const double packungen = ALbsMenge / packung;
    // ALautBestand matters here only with a pallet quantity; without one all packs are proposed.
    // Stock 100 in packs of 12 is 8.33 packs: a pallet quantity of 5 proposes 5 packs and books
    // 60, one of 10 proposes the 8.33 packs and books 100. Menge1 is then an unchanged copy of
    // packungen, which is why the exact comparison below can recognize the whole stock.
    if (AUevpMenge > 0)
        vorschlag.Menge1 = ALautBestand ? (packungen < AUevpMenge ? packungen : AUevpMenge) : 1;
    else
        vorschlag.Menge1 = packungen;
    // The whole stock is booked as it is, never multiplied back from its packs.
    vorschlag.MengeBuchen = vorschlag.Menge1 == packungen ? ALbsMenge : vorschlag.Menge1 * packung;
    return vorschlag;
}

// Builds the widgets and connections once. The data sources come first because the bound fields
// take them as arguments; their tables are attached in OnViewShow, when the models are known to
// exist.
TViewLagerUmbuchenDetail::TViewLagerUmbuchenDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseViewWithSidebar(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewLagerUmbuchenDetail"));
    // The loop runs over the addresses of the members, so it fills the members themselves. Auto
    // edit is off: the transfer row goes into edit state through SetEingabeModus.
    for (TvaqDataSource **source : {&dsoArtikel, &dsoLagerorte, &dsoLagerplaetze, &dsoUmbuchungList}) {
        *source = new TvaqDataSource(this);
        (*source)->setAutoEdit(false);
    }
    actMengeSpeichern = makeAction(this, "actMengeSpeichern", QStringLiteral("Speichern"),
                                   [this] { actMengeSpeichernExecute(); });
    // The id -1 clears the target without a warning and goes back to browsing, which also cancels
    // the row edit.
    actMengeVerwerfen = makeAction(this, "actMengeVerwerfen", QStringLiteral("Verwerfen"),
                                   [this] { SetLagerplatzID4Umbuchen(-1); });

    auto *layout = new QVBoxLayout(pBaseViewContainer);
    FrameArtikelInfo1 = new TFrameArtikelInfo(pBaseViewContainer);
    FrameArtikelInfo1->setObjectName(QStringLiteral("FrameArtikelInfo1"));
    layout->addWidget(FrameArtikelInfo1);
    FrameLagerAuswahl1 = new TFrameLagerAuswahl(pBaseViewContainer);
    FrameLagerAuswahl1->setObjectName(QStringLiteral("FrameLagerAuswahl1"));
    layout->addWidget(FrameLagerAuswahl1, 1);

    // ---- place strip
    pLagerplatzScannEingaben = new TvaqPanel(pBaseViewContainer);
    pLagerplatzScannEingaben->setObjectName(QStringLiteral("pLagerplatzScannEingaben"));
    new FlowLayout(pLagerplatzScannEingaben);
    edtScannLagerplatz = new TvaqcxTextEdit;
    edtScannLagerplatz->setObjectName(QStringLiteral("edtScannLagerplatz"));
    edtScannLagerplatz->setFixedWidth(260);
    addGroup(pLagerplatzScannEingaben, "gbLagerplatzEingabe", QStringLiteral("Lagerplatz Eingabe"),
             {edtScannLagerplatz});
    edtAuswahlLagerort = boundText("edtAuswahlLagerort", "lo_kz", dsoLagerorte);
    edtAuswahlLagerplatz = boundText("edtAuswahlLagerplatz", "lp_kz", dsoLagerplaetze);
    edtLagerplatzId4Umbuchen = new TvaqcxTextEdit;
    edtLagerplatzId4Umbuchen->setObjectName(QStringLiteral("edtLagerplatzId4Umbuchen"));
    edtLagerplatzId4Umbuchen->setReadOnly(true);
    edtLagerplatzId4Umbuchen->setFocusPolicy(Qt::NoFocus);
    addGroup(pLagerplatzScannEingaben, "gbAktuellerLagerplatz", QStringLiteral("Aktueller Lagerplatz"),
             {edtAuswahlLagerort, edtAuswahlLagerplatz, edtLagerplatzId4Umbuchen});
    // The field only mirrors the id of the chosen place for ZeigeLagerplatzID; the user sees the
    // location and place texts beside it.
    edtLagerplatzId4Umbuchen->setVisible(false);
    layout->addWidget(pLagerplatzScannEingaben);

    // ---- quantity strip
    pnlMengenEingabe = new TvaqPanel(pBaseViewContainer);
    pnlMengenEingabe->setObjectName(QStringLiteral("pnlMengenEingabe"));
    new FlowLayout(pnlMengenEingabe);
    // The four edit members are still null here and are filled by this call, so the styling and
    // the connections below have to come after it.
    gbMengenEingabe =
        addPackungsGruppe(pnlMengenEingabe, dsoArtikel, "al_einh", "al_bests", edtMenge1, edtEinheitMenge1, edtMenge2,
                          edtEinheitMenge2);
    edtMengeBuchen = new TvaqcxDBCurrencyEdit;
    edtMengeBuchen->setObjectName(QStringLiteral("edtMengeBuchen"));
    edtMengeBuchen->setDataSource(dsoUmbuchungList);
    edtMengeBuchen->setDataField(QStringLiteral("menge_buchen"));
    edtMengeBuchen->setFixedWidth(160);
    addGroup(pnlMengenEingabe, "gbMengeBuchen", QStringLiteral("Menge buchen"), {edtMengeBuchen});
    layout->addWidget(pnlMengenEingabe);
    lblListeNichtGelesen = addListeNichtGelesen(pBaseViewContainer);
    layout->addWidget(lblListeNichtGelesen);

    if (GuiSystem())
        for (QWidget *edit : std::initializer_list<QWidget *>{edtScannLagerplatz, edtAuswahlLagerort,
                                                            edtAuswahlLagerplatz, edtMenge1, edtEinheitMenge1,
                                                            edtMenge2, edtEinheitMenge2, edtMengeBuchen})
            GuiSystem()->ecs_Normal_Schwarz.apply(edit);

    // ---- sidebar: the buttons at the bottom, above the number pad
    gbFunktionenOben->setVisible(false);
    Numblock = addPadFunktionen(gbFunktionenUnten, {actMengeSpeichern, actMengeVerwerfen});

    bindEnterKey(edtScannLagerplatz, QStringLiteral("TViewLagerUmbuchenDetail.edtScannLagerplatz"),
                 [this] { ScannLagerplatz(); });
    // textChanged also fires when the code sets the text. That is why edtMenge1Changed has to
    // check FVorschlagSetzen before it books anything.
    connect(edtMenge1, &QLineEdit::textChanged, this,
            vaqGuarded(QStringLiteral("TViewLagerUmbuchenDetail.edtMenge1"),
                       [this](const QString &) { edtMenge1Changed(); }));
    // textEdited fires for the user's typing but not for setText, so a quantity written by the
    // program does not recalculate the packs.
    connect(edtMengeBuchen, &QLineEdit::textEdited, this,
            vaqGuarded(QStringLiteral("TViewLagerUmbuchenDetail.edtMengeBuchen"),
                       [this](const QString &) { edtMengeBuchenEdited(); }));
}

TViewLagerUmbuchenDetail::~TViewLagerUmbuchenDetail() = default;

// Without the matching cargo or one of the models the method returns before touching any state.
// Otherwise it attaches the tables, resets the load flags and continues in ViewShowContinue,
// directly or after the list has answered.
void TViewLagerUmbuchenDetail::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParmsUmbuchenDetail>(ACargoParams);
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    if (!cargo || !lager || !daten)
        return;
    // The show ends asynchronously, so the view reports it itself with DoViewShowFinished, after
    // the place selection is initialized.
    AAutoNotify = false;
    if (!InitDone())
        FvaqTarnApplGui->GuiUtils()->FormatEditsAsMenge({edtMenge1, edtMenge2, edtMengeBuchen});
    dsoArtikel->setDataSet(daten->memArtikel);
    dsoLagerorte->setDataSet(daten->memLagerorte);
    dsoLagerplaetze->setDataSet(daten->memLagerPlaetze);
    dsoUmbuchungList->setDataSet(lager->memUmbuchungList);

    // The answers may arrive after the view is destroyed. The QPointer is null by then, and each
    // callback checks it before using the view.
    QPointer<TViewLagerUmbuchenDetail> self(this);
    lager->SetOnUmbuchungListPostFinished([self](bool ASuccess) {
        if (self)
            self->UmbuchungListPostFinished(ASuccess);
    });
    // Without a load the list may still hold an earlier transfer's row: it is not this one.
    FZeileGeladen = false;
    FListeGeladen = false;
    ZeigeListenStand();
    // Without an article number and a positive stock row id nothing is loaded. The show still goes
    // on, but FZeileGeladen stays false and quantity entry falls back to browsing.
    if (!cargo->ArtNr.isEmpty() && cargo->LbsIdnr > 0) {
        lager->UmbuchungListLadeAsync(cargo->ArtNr, cargo->LbsIdnr, [self, cargo](double AZeilen) {
            if (!self)
                return;
            // Set for a failed read as well: ZeigeListenStand needs to know that the answer came
            // in order to tell a failure from a load still running.
            self->FListeGeladen = true;
            // Both conditions are needed: a list read without a row has nothing to edit, and a row
            // count alone does not show that the read succeeded.
            self->FZeileGeladen = AZeilen > 0 && GetTarnLagerModel()->UmbuchungListGelesen();
            self->ZeigeListenStand();
            self->ViewShowContinue(cargo);
        });
    } else {
        ViewShowContinue(cargo);
    }
}

void TViewLagerUmbuchenDetail::ViewShowContinue(const std::shared_ptr<TvaqTarnCargoParmsUmbuchenDetail> &ACargo)
{
    // Starts each show without a target. If the view was last left in quantity entry, as after a
    // successful post, the change to browsing also cancels the row edit.
    FLagerplatzID4Umbuchen = -1;
    SetEingabeModus(TEingabeModus::emBrowse);
    edtScannLagerplatz->clear();
    FrameLagerAuswahl1->OnLagerAuswahl = [this](int AId) {
        vaqGuard(QStringLiteral("TViewLagerUmbuchenDetail.LagerAuswahl"), [this, AId] { LagerAuswahl(AId); });
    };

    QPointer<TViewLagerUmbuchenDetail> self(this);
    // The two frames initialize independently of each other. The selected stock is shown by the
    // first callback, and the end of the show hangs on the second one alone.
    FrameArtikelInfo1->InitAsync(FvaqTarnApplGui, [self] {
        if (self)
            self->ZeigeGewaehltenBestand();
    });
    FrameLagerAuswahl1->InitAsync(FvaqTarnApplGui, [self, ACargo] {
        if (!self)
            return;
        // The places are requested for the article before a target from the cargo is set, and the
        // show is reported finished last, with the target already handled.
        self->FrameLagerAuswahl1->LadeDaten(ACargo->ArtNr);
        if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
            daten->SetLagerPlaetzeFreiAutoRefresh(true);
        // A restocking proposal arrives with its target place: straight to quantity entry.
        if (ACargo->LpIdnr > 0)
            self->SetLagerplatzID4Umbuchen(ACargo->LpIdnr);
        self->DoViewShowFinished();
    });
}

void TViewLagerUmbuchenDetail::ZeigeGewaehltenBestand()
{
    // These defaults are what a show without a row displays: empty location and place, quantity 0.
    // This also replaces the texts of a row shown before.
    QString lagerort, lagerplatz;
    double menge = 0;
    if (FZeileGeladen) {
        const Table &list = *GetTarnLagerModel()->memUmbuchungList;
        lagerort = list.field(QStringLiteral("lo_kz"))->asString();
        lagerplatz = list.field(QStringLiteral("lp_kz"))->asString();
        menge = list.field(QStringLiteral("lbs_menge"))->asFloat();
    }
    // Fills the * in the format below: with a setting of 2, a stock of 12.5 is shown with two
    // decimals, padded to eight characters.
    const int nachkomma = FvaqTarnApplGui->AppServerCore()->SettingsCache().MengeNachkomma();
    // The frame escapes the host's texts: no markup here.
    FrameArtikelInfo1->Load4CustomValuesWithoutRefresh(
        QStringLiteral("Gewählter Bestand"), DisplayFormat::format(QStringLiteral("%s / %s"), {lagerort, lagerplatz}),
        DisplayFormat::format(QStringLiteral("Menge: %8.*f"), {nachkomma, menge}), TArtikelInfoMengenType::aimtEKMengen);
}

void TViewLagerUmbuchenDetail::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
    // Undoes what the show switched on in the shared models: the refresh of the free places, and
    // the handler, so that a post answering later no longer reaches this view.
    if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
        daten->SetLagerPlaetzeFreiAutoRefresh(false);
    if (TvaqTarnLagerModel *lager = GetTarnLagerModel())
        lager->SetOnUmbuchungListPostFinished({});
}

// The single place where the state changes. A request for quantity entry that cannot be met is
// turned into browsing before anything else is decided, so the controls, the row edit and the
// stored mode agree.
void TViewLagerUmbuchenDetail::SetEingabeModus(TEingabeModus AModus)
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    const TvaqTarnDatenModel *daten = GetTarnDatenModel();
    // Quantity entry edits the row of this show, never one left from an earlier transfer.
    if (AModus == TEingabeModus::emEingabe && (!FZeileGeladen || !lager || !daten))
        AModus = TEingabeModus::emBrowse;
    const bool eingabe = AModus == TEingabeModus::emEingabe;
    // Read before anything changes: a missing setting leaves the state as it was.
    const bool lautBestand = eingabe
        && FvaqTarnApplGui->AppServerCore()->Settings()->ReadBoolean(QStringLiteral("Umbuchen"),
                                                                      QStringLiteral("MengeVorschlagLautBestand"));
    actMengeSpeichern->setEnabled(eingabe);
    actMengeVerwerfen->setEnabled(eingabe);
    pnlMengenEingabe->setEnabled(eingabe);
    // Only the selection frame is locked during quantity entry. The scan field stays usable, so
    // another place can be scanned without discarding first.
    FrameLagerAuswahl1->setEnabled(!eingabe);
    const bool zweiFelder = daten && daten->MengenEingabe2MengenUmbuchen();
    gbMengenEingabe->setVisible(zweiFelder);

    if (eingabe) {
        // The row has to be in edit state before SetMengeBuchen writes to it. Entering again while
        // already in this state computes a fresh proposal and replaces a typed quantity.
        lager->UmbuchungListEdit();
        const Table &list = *lager->memUmbuchungList;
        const Table &artikel = *daten->memArtikel;
        const TMengenVorschlag vorschlag =
            MengenVorschlag(lautBestand, zweiFelder, list.field(QStringLiteral("lbs_menge"))->asFloat(),
                            artikel.field(QStringLiteral("al_bests"))->asFloat(),
                            artikel.field(QStringLiteral("al_uevp1_menge"))->asFloat());
        // Without the flag, setting the packs would run edtMenge1Changed and book the rounded
        // text: 100 in packs of 12, shown as 8.33, would become 99.96 instead of 100.
        if (zweiFelder) {
            // The packs field shows the proposal rounded; the quantity is the proposal's own.
            const QScopedValueRollback<bool> vorschlagen(FVorschlagSetzen, true);
            edtMenge1->setValue(vorschlag.Menge1);
        }
        SetMengeBuchen(vorschlag.MengeBuchen);
    } else {
        // No packs of an entry that is over.
        const QScopedValueRollback<bool> leeren(FVorschlagSetzen, true);
        edtMenge1->setEditValue(QVariant());
        // Compares with the mode still stored from before, so the edit is cancelled only on the
        // way out of quantity entry, not on a repeated call for browsing.
        if (AModus == TEingabeModus::emBrowse && FEingabeModus == TEingabeModus::emEingabe && lager)
            lager->UmbuchungListCancel();
    }
    // Stored before the focus is set, because GetScanField chooses the field by FEingabeModus.
    FEingabeModus = AModus;
    ZeigeLagerplatzID();
    FocusScanField();
}

QWidget *TViewLagerUmbuchenDetail::GetScanField() const
{
    if (FEingabeModus != TEingabeModus::emEingabe)
        return edtScannLagerplatz;
    // isHidden asks only whether the group itself was hidden. isVisible would also be false while
    // a parent is not shown yet, and would pick the wrong field in two-field entry.
    return gbMengenEingabe->isHidden() ? static_cast<QWidget *>(edtMengeBuchen) : edtMenge1;
}

bool TViewLagerUmbuchenDetail::SetLagerplatzID4Umbuchen(int AId)
{
    // Cleared first, so a failed lookup leaves no earlier target behind. An id of 0 or below -1
    // warns just as an unknown one does; only -1 is a silent reset.
    FLagerplatzID4Umbuchen = -1;
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    if (AId >= 1 && daten && daten->SetLagerplatzFromID(AId))
        FLagerplatzID4Umbuchen = AId;
    else if (AId != -1)
        FvaqTarnApplGui->LogCore()->LogWarnung(
            DisplayFormat::format(QStringLiteral("Ungültige LagerplatzId: %d"), {AId}), QString());
    SetEingabeModus(FLagerplatzID4Umbuchen >= 0 ? TEingabeModus::emEingabe : TEingabeModus::emBrowse);
    // True says that the place was set, not that quantity entry is open: without a loaded row
    // SetEingabeModus has gone back to browsing.
    return FLagerplatzID4Umbuchen >= 0;
}

void TViewLagerUmbuchenDetail::ZeigeLagerplatzID()
{
    edtLagerplatzId4Umbuchen->setText(QString::number(FLagerplatzID4Umbuchen));
}

void TViewLagerUmbuchenDetail::ScannLagerplatz()
{
    const QString scan = edtScannLagerplatz->text();
    edtScannLagerplatz->clear();
    // The old target is dropped before decoding. After an unreadable scan, saving stops at its
    // check for a chosen place instead of booking to the previous one.
    FLagerplatzID4Umbuchen = -1;
    ZeigeLagerplatzID();
    const TvaqEAN128::TDecodeResult decoded = TvaqEAN128::DecodeLagerPlatzIDFromBarcode(scan);
    if (!decoded.Success) {
        FvaqTarnApplGui->LogCore()->LogWarnung(
            DisplayFormat::format(QStringLiteral("Ungültige LagerplatzId: %s"), {scan}), QString());
        return;
    }
    bool ganzeZahl = false;
    const int id = decoded.Value.toInt(&ganzeZahl);
    if (!ganzeZahl || !SetLagerplatzID4Umbuchen(id))
        return;
    QPointer<TViewLagerUmbuchenDetail> self(this);
    // Quantity entry has already started here. Once the free places are reloaded it is entered
    // again, which renews the proposal and the focus.
    if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
        daten->DoRefreshLagerplaetzeFrei([self] {
            if (self)
                self->SetEingabeModus(TEingabeModus::emEingabe);
        });
}

// A pick delivers the id directly, so there is nothing to decode, and unlike a scan it does not
// reload the free places.
void TViewLagerUmbuchenDetail::LagerAuswahl(int AId)
{
    SetLagerplatzID4Umbuchen(AId);
    SetEingabeModus(TEingabeModus::emEingabe);
}

void TViewLagerUmbuchenDetail::actMengeSpeichernExecute()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    if (FLagerplatzID4Umbuchen <= 0) {
        FvaqTarnApplGui->LogCore()->LogWarnung(QStringLiteral("Kein Lagerplatz gewählt"), QString());
        return;
    }
    if (!lager || !daten || !lager->memUmbuchungList->isEditing())
        return;
    takeTypedMengen(edtMenge1, edtMengeBuchen);
    // The post takes the master data's current place as the target; a free-place reload
    // since the choice may have moved it. Never another place than the one chosen.
    if (daten->memLagerPlaetze->field(QStringLiteral("lp_idnr"))->asInteger() != FLagerplatzID4Umbuchen
        && !daten->SetLagerplatzFromID(FLagerplatzID4Umbuchen)) {
        // The place could not be made current again. Going through the setter once more gives its
        // usual treatment of an unknown id: a warning, no target, and browsing with the edit
        // cancelled.
        SetLagerplatzID4Umbuchen(FLagerplatzID4Umbuchen);
        return;
    }
    // The outcome arrives in UmbuchungListPostFinished; until then the view keeps its state.
    lager->UmbuchungListPost();
}

void TViewLagerUmbuchenDetail::UmbuchungListPostFinished(bool ASuccess)
{
    if (ASuccess) {
        DoFinishBack();
        return;
    }
    // After an unknown outcome the list was read again: without a row quantity entry cannot start.
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    // The flag can only go from true to false here, so a show that never loaded its row does not
    // gain one through a read-back.
    if (lager)
        FZeileGeladen =
            FZeileGeladen && lager->UmbuchungListGelesen() && lager->memUmbuchungList->recordCount() > 0;
    ZeigeListenStand();
    // The row as the server has it now (none when it could not be read).
    ZeigeGewaehltenBestand();
    if (lager && lager->UmbuchungListAusgang() == TNachgelesen::ngUnbekannt) {
        // Undecided: the entry is closed and its target cleared; a new one starts from the
        // server's rows, the places' stock included.
        SetLagerplatzID4Umbuchen(-1);
        if (TvaqTarnDatenModel *daten = GetTarnDatenModel())
            daten->DoRefreshLagerplaetzeFrei({});
        return;
    }
    // A failure with a known outcome keeps the target, so the user can correct the quantity and
    // save again. If the row is gone, this call ends in browsing.
    SetEingabeModus(TEingabeModus::emEingabe);
}

void TViewLagerUmbuchenDetail::ZeigeListenStand()
{
    const TvaqTarnLagerModel *lager = GetTarnLagerModel();
    // Needs the answer as well as the failure, otherwise the notice would show during each load. A
    // list that was read but is empty gives no notice.
    lblListeNichtGelesen->setVisible(FListeGeladen && lager && !lager->UmbuchungListGelesen());
}

void TViewLagerUmbuchenDetail::edtMenge1Changed()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    // Also ignores changes outside a row edit, when there is no row to write to. While editing, 3
    // packs of 12 set the quantity to 36.
    if (FVorschlagSetzen || !lager || !lager->memUmbuchungList->isEditing())
        return;
    SetMengeBuchen(mengeAusPackungen(edtMenge1, edtMenge2));
}

void TViewLagerUmbuchenDetail::edtMengeBuchenEdited()
{
    TvaqTarnLagerModel *lager = GetTarnLagerModel();
    if (!lager || !lager->memUmbuchungList->isEditing())
        return;
    // Keeps the packs set here from writing back to the quantity. With packs of 12, typing 24
    // gives 2 packs; typing 30 empties the packs field, and without the flag that change would
    // overwrite the 30.
    const QScopedValueRollback<bool> setzen(FVorschlagSetzen, true);
    setPackungenAusMenge(edtMenge1, edtMenge2, edtMengeBuchen);
}

void TViewLagerUmbuchenDetail::SetMengeBuchen(double AMenge)
{
    // Requires the stock model and a row in edit state; both callers make sure of them first.
    setMengeBuchen(*GetTarnLagerModel()->memUmbuchungList, edtMengeBuchen, AMenge);
}
