#pragma once

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/framework/TBaseFrame.h"

#include <functional>

class GridColumn;
class GridView;
class QLabel;
class QStackedWidget;
class TableItemModel;
class TFrameLagerAuswahl;
class TvaqAction;
class TvaqcxCheckBox;
class TvaqcxCurrencyEdit;
class TvaqcxDateEdit;
class TvaqcxDBCurrencyEdit;
class TvaqcxDBTextEdit;
class TvaqcxTextEdit;
class TvaqDataSource;
class TvaqNumblockFrame;

// The host's receiver of a booking in or a deletion: the position's new booked total and
// whether "Erledigt" was ticked; not raised when the answer carried no total.
using TvaqLbszZungangBuchenMengeGesamtChange = std::function<void(double AMengeGesamt, bool APosErledigt)>;

// Books stock into a storage place for one goods-receipt position: the bookings made so far
// (each with "Löschen"), the quantity (with batch and best-before date where the article
// carries them) and the place, scanned or chosen on the chooser page. "Hinzufügen" books;
// the server checks quantity and place. Each booking or deletion reports the position's new
// total to the host. While the bookings are not read for the position (loading, or a load or
// read-back failed) nothing can be booked or deleted; after a failed one the frame takes no
// input at all (no tick, no place) and says so. Typing the packs sets the quantity, typing the
// quantity sets the packs (none when it is not whole packs).
//
//     frame->OnMengeGesamtChange = [this](double total, bool erledigt) { ... };
//     frame->InitAsync(appl, [=] { frame->LadeLbsZugang(params); });
class TFrameLbsZugangBuchen : public TBaseFrameWithSidebar
{
    Q_OBJECT

public:
    explicit TFrameLbsZugangBuchen(QWidget *AOwner = nullptr);

    QStackedWidget *pgMain = nullptr;
    QWidget *tsLbsZugangBuchen = nullptr;
    QWidget *tsLagerPlatzAuswahl = nullptr;
    GridView *tvLbsZugangList = nullptr;
    GridColumn *tvLbsZugangList_Loeschen = nullptr;
    QWidget *fpnlEingabe = nullptr;
    TvaqcxGroupBox *gbMengenEingabe = nullptr;
    TvaqcxCurrencyEdit *edtMenge1 = nullptr;
    TvaqcxDBTextEdit *edtEinheitMenge1 = nullptr;
    TvaqcxDBCurrencyEdit *edtMenge2 = nullptr;
    TvaqcxDBTextEdit *edtEinheitMenge2 = nullptr;
    TvaqcxCurrencyEdit *edtMengeBuchen = nullptr;
    TvaqcxCurrencyEdit *edtMengeGesamt = nullptr;
    TvaqcxGroupBox *gbCharge = nullptr;
    TvaqcxTextEdit *edtAECharge = nullptr;
    TvaqcxGroupBox *gbChargenDatum = nullptr;
    TvaqcxDateEdit *edtAEChargenDatum = nullptr;
    QWidget *fpnlLagerPlatzAuswahl = nullptr;
    TvaqcxTextEdit *edtScannLagerplatz = nullptr;
    // The location and place the next booking goes to; empty while there is none.
    TvaqcxTextEdit *edtAuswahlLagerort = nullptr;
    TvaqcxTextEdit *edtAuswahlLagerplatz = nullptr;
    TFrameLagerAuswahl *FrameLagerAuswahl1 = nullptr;
    TvaqcxCheckBox *cbPosErledigt = nullptr;
    // Shown while the bookings could not be read.
    QLabel *lblListeNichtGelesen = nullptr;
    TvaqAction *actHinzufuegen = nullptr;
    TvaqAction *actLoeschen = nullptr;
    TvaqAction *actLagerplatzAuswahl = nullptr;
    TvaqAction *actLPAZurueck = nullptr;
    TvaqNumblockFrame *Numblock = nullptr;
    TvaqDataSource *dsoArtikel = nullptr;

    // Raised after a successful booking or deletion (one receiver).
    TvaqLbszZungangBuchenMengeGesamtChange OnMengeGesamtChange;

    // Keeps the position and loads its bookings; then the chooser reports the article's
    // stock per place, the server's proposed place becomes the place chosen (when the master
    // data know it), the input is reset and the total shown; then AFinishedHandler with the
    // load's success and the position's total (none when the server sent none).
    void LadeLbsZugang(const TvaqLbsZugangParams &ALbsZugangParams,
                       std::function<void(bool ASuccess, std::optional<double> AMengeGesamt)> AFinishedHandler = {});

    // The place the next booking goes to; -1: none.
    int LagerPlatzID4Zubuchen() const { return FLagerPlatzID4Zubuchen; }

    // The host view is left: back to the booking page; the free places no longer follow the
    // location.
    void Verlassen();

    // The place scan on the booking page; none on the chooser page.
    QWidget *ScanField() const override;

protected:
    // Quantity formats, no place, "Erledigt" cleared, the grid's layout, then the chooser's
    // init; finishes when that is done.
    void OnInit(bool &AAutoNotify) override;

private:
    void ResetInput();
    void edtMenge1Changed();
    // The quantity typed: the packs follow (empty when it is not whole packs).
    void edtMengeBuchenEdited();
    void actHinzufuegenExecute();
    void actLoeschenExecute();
    void actLagerplatzAuswahlExecute();
    void actLPAZurueckExecute();
    void LagerplatzGewaehlt(int ALagerplatzID);
    void ScannLagerplatz();
    // Back to the booking page; the free places no longer follow the location.
    void ZurueckZumBuchen();
    // Empty when the server sent no total.
    void ShowMengeGesamt(std::optional<double> AMengeGesamt);
    // "Hinzufügen", "Löschen" and the input only once this show's load has answered and the
    // bookings are read for the position; the notice when a load or read-back failed.
    void ZeigeListenStand();
    void ZeigeListenMengeGesamt();
    // A load or read-back failed: the frame takes no input at all ("Erledigt", the place
    // scan and the chooser included).
    bool Gesperrt() const;
    // The place chosen for the next booking, shown in the place strip.
    void SetLagerPlatzID4Zubuchen(int ALagerplatzID);

    int FLagerPlatzID4Zubuchen = -1;
    TvaqLbsZugangParams FLbsZugangParams;
    // The load of LadeLbsZugang has answered.
    bool FGeladen = false;
    // The packs are set from the quantity typed: their change does not write it back.
    bool FPackungenSetzen = false;
    TableItemModel *FModel = nullptr;
};
