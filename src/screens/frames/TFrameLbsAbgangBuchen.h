#pragma once

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/framework/TBaseFrame.h"

#include <QDateTime>

#include <functional>

class GridColumn;
class GridView;
class QLabel;
class TableItemModel;
class TvaqAction;
class TvaqcxCheckBox;
class TvaqcxCurrencyEdit;
class TvaqcxDBCurrencyEdit;
class TvaqcxDBTextEdit;
class TvaqDataSource;
class TvaqNumblockFrame;

// Books stock out of storage places for one picking position: the stock rows that can serve
// it, and for the row chosen ("Bearbeiten", button or double-click) the quantity to take,
// proposed and then typed or entered on the number pad. "Speichern" (Enter) posts it,
// "Verwerfen" (Escape) drops it; a successful post reports the position's new booked total
// to the host. The quantity fields stay empty until a row is edited; typing the packs sets the
// quantity, typing the quantity sets the packs (none when it is not whole packs). A post whose
// outcome stays undecided closes the entry; a list that could not be read takes no input (and
// says so) until it is loaded again.
//
//     frame->OnLbsAbgangListPostFinished = [this](bool ok, TvaqLbPosTyp, const QString &guid,
//                                                 std::optional<double> total, bool erledigt) { ... };
//     frame->InitAsync(appl, [=] {
//         frame->LadeLbsAbgangList(posTyp, posGuid, artNr, lzrIdNr, menge, menge - mengeKs, {});
//     });
class TFrameLbsAbgangBuchen : public TBaseFrameWithSidebar
{
    Q_OBJECT

public:
    explicit TFrameLbsAbgangBuchen(QWidget *AOwner = nullptr);

    GridView *tvLbsAbgangList = nullptr;
    GridColumn *tvLbsAbgangList_Bearbeiten = nullptr; // stored layouts name it tvLbsAbgangList_Funktionen
    QWidget *fpEingabe = nullptr;
    TvaqcxGroupBox *gbMengenEingabe = nullptr;
    TvaqcxCurrencyEdit *edtMenge1 = nullptr;
    TvaqcxDBTextEdit *edtEinheitMenge1 = nullptr;
    TvaqcxDBCurrencyEdit *edtMenge2 = nullptr;
    TvaqcxDBTextEdit *edtEinheitMenge2 = nullptr;
    TvaqcxDBCurrencyEdit *edtMengeBuchen = nullptr;
    TvaqcxCurrencyEdit *edtMengeGesamt = nullptr;
    TvaqcxCheckBox *cbPosErledigt = nullptr;
    // Shown while the stock rows could not be read.
    QLabel *lblListeNichtGelesen = nullptr;
    TvaqAction *actBearbeiten = nullptr;
    TvaqAction *actSpeichern = nullptr;
    TvaqAction *actMengeAufNullStellen = nullptr;
    TvaqAction *actAbbrechen = nullptr;
    TvaqNumblockFrame *Numblock = nullptr;
    TvaqDataSource *dsoLbsAbgangList = nullptr;
    TvaqDataSource *dsoArtikel = nullptr;

    // Raised after a successful booking with the position's new total, none when the answer
    // carried none (one receiver).
    TLbsAbgangListFinishedEvent OnLbsAbgangListPostFinished;

    // Where the best-before check takes the current time from; the system clock when none
    // is set (tests inject one).
    static void SetNowFunction(std::function<QDateTime()> ANow);

    // The quantity proposed for a stock row: 1, or with "MengeVorschlagLautBestand" the
    // smaller of the row's stock and the position's open quantity. Two-field entry proposes
    // packs (that quantity / pack size, with the setting) and books that quantity (one pack
    // without the setting) plus what this order took from the row already, until the packs
    // field is edited: then what is typed x pack size plus that. One field books the
    // proposal itself. A pack size of 0 counts as 1.
    struct TMengenVorschlag
    {
        double Menge1 = 0;      // packs (two-field entry)
        double MengeBuchen = 0; // the row's menge_buchen
    };
    static TMengenVorschlag MengenVorschlag(bool ALautBestand, double ALbsMenge, double AOffen, bool AZweiFelder,
                                            double APackung, double AMengeKomA);

    // Keeps the position and loads its stock rows; then the total (empty when the server sent
    // none), the two-field entry shown or not by the article, and AFinishedHandler with the total.
    void LadeLbsAbgangList(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr, int ALzrIdNr,
                           double ABestellt, double AOffen,
                           std::function<void(std::optional<double> AMengeGesamt)> AFinishedHandler);

    // The position's ordered and open quantity from now on (the proposal takes the open one,
    // each post sends both).
    void SetMengen(double ABestellt, double AOffen);

    bool EingabeAktiv() const { return FEingabeAktiv; }
    // The quantity being entered (the packs with two-field entry); the stock rows otherwise.
    QWidget *ScanField() const override;

protected:
    // Quantity formats, input off, the lists attached, the stock model's post event taken
    // (back) for this frame, the grid's layout; finishes when that is in.
    void OnInit(bool &AAutoNotify) override;

private:
    void SetEingabe(bool AOn);
    // "Bearbeiten" only once this show's load has answered with the rows read; the notice
    // when a load or read-back failed.
    void ZeigeListenStand();
    void actBearbeitenExecute();
    void actSpeichernExecute();
    void actMengeAufNullStellenExecute();
    void actAbbrechenExecute();
    void edtMenge1Changed();
    // The quantity typed: the packs follow (empty when it is not whole packs).
    void edtMengeBuchenEdited();
    // menge_buchen of the row being edited, shown at once in edtMengeBuchen (a bound edit
    // follows the row only when it is loaded, posted or its state changes).
    void SetMengeBuchen(double AMenge);
    // Enter saves, Escape discards (also from the number pad).
    void MengeKeyDown(int &AKey);
    void LbsAbgangListPostFinished(bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                   std::optional<double> AMengeGesamt, bool APosErledigt);
    // The position's total; empty when the server sent none.
    void ShowMengeGesamt(std::optional<double> AMengeGesamt);

    double FMengeBestellt = 0;
    double FMengeOffen = 0;
    QString FPosGuid;
    TvaqLbPosTyp FPosTyp = TvaqLbPosTyp::ptNone;
    bool FEingabeAktiv = false;
    // The load of LadeLbsAbgangList has answered.
    bool FGeladen = false;
    // The packs field is set from a quantity (the proposal, or one typed) or emptied: its
    // shown, rounded text is not booked.
    bool FVorschlagSetzen = false;
    TableItemModel *FModel = nullptr;
};
