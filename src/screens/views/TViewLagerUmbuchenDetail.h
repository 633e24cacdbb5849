#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <memory>

class QLabel;
class TFrameArtikelInfo;
class TFrameLagerAuswahl;
class TvaqAction;
class TvaqDataSource;
class TvaqNumblockFrame;
class TvaqcxCurrencyEdit;
class TvaqcxDBCurrencyEdit;
class TvaqcxDBTextEdit;
class TvaqcxTextEdit;

// What the transfer view is doing: choosing the target place, or entering the quantity of a
// row in edit state. emNone only before the first show.
enum class TEingabeModus { emNone, emBrowse, emEingabe };

// Moves stock of one stock row to another storage place. The stock overview opens it with the
// article and the stock row; the user scans or picks the target place (which the view makes
// current in the master-data model), enters the quantity and saves. The stock model posts the
// transfer; on success the view goes back to the overview, on failure quantity entry starts
// again with the row as it was (as the server has it after an outcome that was unknown). An
// outcome that stays undecided closes the entry and clears the target: nothing is sent again
// from it, and the free places show the server's stock again. A list that could not be read
// takes no quantity entry and says so. Typing the packs sets the quantity, typing the quantity
// sets the packs (none when it is not whole packs).
class TViewLagerUmbuchenDetail : public TvaqTarnBaseViewWithSidebar
{
    Q_OBJECT

public:
    // The quantity entry proposes for a row of ALbsMenge in stock. Two fields: packs of
    // APackung (0 counts as 1), with a pallet quantity AUevpMenge > 0 at most that many (or
    // 1 without ALautBestand); one field: the whole stock, or 1 without ALautBestand.
    // Two fields book packs x pack size, the whole stock when all its packs are proposed;
    // once the packs field is edited, what is typed there x pack size.
    struct TMengenVorschlag
    {
        double Menge1 = 0;      // packs (two-field entry)
        double MengeBuchen = 0; // the row's menge_buchen
    };
    static TMengenVorschlag MengenVorschlag(bool ALautBestand, bool AZweiFelder, double ALbsMenge, double APackung,
                                            double AUevpMenge);

    TViewLagerUmbuchenDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TViewLagerUmbuchenDetail() override;

    TFrameArtikelInfo *FrameArtikelInfo1 = nullptr;
    TFrameLagerAuswahl *FrameLagerAuswahl1 = nullptr;
    QWidget *pLagerplatzScannEingaben = nullptr;
    TvaqcxTextEdit *edtScannLagerplatz = nullptr;
    TvaqcxDBTextEdit *edtAuswahlLagerort = nullptr;
    TvaqcxDBTextEdit *edtAuswahlLagerplatz = nullptr;
    TvaqcxTextEdit *edtLagerplatzId4Umbuchen = nullptr; // hidden
    QWidget *pnlMengenEingabe = nullptr;
    TvaqcxGroupBox *gbMengenEingabe = nullptr;
    TvaqcxCurrencyEdit *edtMenge1 = nullptr;
    TvaqcxDBTextEdit *edtEinheitMenge1 = nullptr;
    TvaqcxDBCurrencyEdit *edtMenge2 = nullptr;
    TvaqcxDBTextEdit *edtEinheitMenge2 = nullptr;
    TvaqcxDBCurrencyEdit *edtMengeBuchen = nullptr;
    // Shown while the transfer list could not be read.
    QLabel *lblListeNichtGelesen = nullptr;
    TvaqAction *actMengeSpeichern = nullptr;
    TvaqAction *actMengeVerwerfen = nullptr;
    TvaqNumblockFrame *Numblock = nullptr;

    TEingabeModus EingabeModus() const { return FEingabeModus; }
    // The chosen target place; -1 for none.
    int LagerplatzID4Umbuchen() const { return FLagerplatzID4Umbuchen; }

    // Enables what the state allows. Quantity entry (only with a row loaded for this show;
    // browsing otherwise) puts the row into edit state with the proposal; browsing after it
    // cancels the row edit. Then the state's field is focused (GetScanField).
    void SetEingabeModus(TEingabeModus AModus);
    // Makes the place current in the master data and enters quantity entry; an id the master
    // data do not know warns (not -1, which clears the target) and browses. True when a place
    // was set.
    bool SetLagerplatzID4Umbuchen(int AId);

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // Auto refresh of the free places off; no cargo kept.
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
    // Browsing: the place scan; quantity entry: the quantity, packs in two-field entry.
    QWidget *GetScanField() const override;

private:
    void ViewShowContinue(const std::shared_ptr<TvaqTarnCargoParmsUmbuchenDetail> &ACargo);
    void ScannLagerplatz();
    void LagerAuswahl(int AId);
    void actMengeSpeichernExecute();
    void UmbuchungListPostFinished(bool ASuccess);
    void edtMenge1Changed();
    // The quantity typed: the packs follow (empty when it is not whole packs).
    void edtMengeBuchenEdited();
    // menge_buchen of the row being edited, shown at once in the bound field.
    void SetMengeBuchen(double AMenge);
    // The hidden field shows FLagerplatzID4Umbuchen.
    void ZeigeLagerplatzID();
    // The chosen stock row (location / place, stock) in the article frame; empty without a row.
    void ZeigeGewaehltenBestand();
    // Quantity entry only with this show's row read; the notice when its load or read-back failed.
    void ZeigeListenStand();

    TEingabeModus FEingabeModus = TEingabeModus::emNone;
    int FLagerplatzID4Umbuchen = -1;
    // The transfer list holds the row of this show's cargo.
    bool FZeileGeladen = false;
    // This show's load of the transfer list has answered.
    bool FListeGeladen = false;
    // The packs field is set from a quantity (the proposal, or one typed) or emptied: its
    // shown, rounded text is not booked.
    bool FVorschlagSetzen = false;
    TvaqDataSource *dsoArtikel = nullptr;
    TvaqDataSource *dsoLagerorte = nullptr;
    TvaqDataSource *dsoLagerplaetze = nullptr;
    TvaqDataSource *dsoUmbuchungList = nullptr;
};
