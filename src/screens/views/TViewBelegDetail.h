#pragma once

#include "TViewBelegDetailRegeln.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "screens/framework/TvaqTarnBaseView.h"
#include "types/vaqLagerConstTypes.h"

#include <QPointer>
#include <QString>

#include <functional>

class DataSource;
class GridView;
class QSplitter;
class Table;
class TableItemModel;
class TBelegInfoFrame;
class TvaqAction;
class TvaqActionList;
class TvaqcxButton;
class TvaqcxCheckBox;
class TvaqcxDBCurrencyEdit;
class TvaqcxDBRichEdit;
class TvaqcxDBTextEdit;
class TvaqcxTextEdit;
class TvaqNumblockFrame;
enum class TLbsCheckAndPostStatus;

// Where a document is worked through: the positions of the head chosen in an overview, each
// with its sub-positions as detail rows, and the input area below them. A code typed or
// scanned into the input field finds its position; a picking position then books the scanned
// storage receipt at once when one stock row fits, opens the picking detail view when the
// choice is not clear, or takes its quantity here when it has no stock booking. The sidebar
// closes the document (with or without a follow-up document), prints it and leads to the
// head, the shipping articles and the document files.
//
// Shown with a TvaqTarnCargoParamsPositionen carrying the overview's documents model (not
// owned). Every show loads the positions and sub-positions and ends in the scan state; a
// return restores the focused rows and the completed-rows filter, a fresh open starts with
// the filter off at the first row. While the view is away the controls of the two position
// tables stay off, so the views opened from here work on the same tables without repainting
// this grid. Leaving with a row in edit drops that edit. After a failed load the view says so
// and keeps scanning, editing, insert mode and closing off until a load succeeds.
//
// Input states (one at a time):
// - scan state: input field on (focused when "Allgemein"/"ScannModus" is set, else the grid),
//   quantity edit and weight off, pad hidden;
// - quantity state: the row is in edit; input field off, quantity edit focused with its text
//   selected, weight on, "Erledigt" unchecked, pad shown; the actions that would move or
//   refilter the rows are off. Enter or Page Down saves, Escape discards; both end in the
//   scan state, or, after a refused save, back in the quantity state with the row in edit.
// Keys typed into the quantity edit are kept as virtual-key codes; Enter decodes 13 or more
// of them as a weight code or GS1 code.
//
// A booking-out post started here writes its booked total into its position and saves it
// also when the answer comes after the view was left (or while it loads again); only the
// focus and the input state wait for the view. When that save is refused, the row is back in
// the quantity state with the booked total, so "Speichern" saves it.
//
// TViewBelegDetail holds all behaviour; the two registered subclasses differ only in their
// view name. The input flow lives in TViewBelegDetailEingabe.cpp, the pure rules in
// TViewBelegDetailRegeln.h.
class TViewBelegDetail : public TvaqTarnBaseViewWithSidebar
{
    Q_OBJECT

public:
    TViewBelegDetail(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TViewBelegDetail() override;

    TvaqTarnModelBelege *BelegModel() const { return FBelegModel; }
    TvaqLbPosTyp PositionDatenTyp() const { return FPositionDatenTyp; }
    TvaqLbPosTyp EingabeFieldsDataBindingType() const { return FEingabeFieldsDataBindingType; }
    QString MengeKSBuffer() const { return FMengeKSBuffer; }
    int SplitterHeight() const { return FSplitterHeight; }
    QString DruckenDruckart() const { return FDruckenDruckart; }
    // In the quantity state.
    bool MengenEingabe() const { return FMengenEingabe; }

    // Information frame over the grid.
    TBelegInfoFrame *BelegInfoFrame1 = nullptr;
    QSplitter *cxSplitter1 = nullptr;
    // The positions grid: positions (btvDaPos) with their sub-positions as detail rows
    // (btvDaPosSub, the pattern of every detail).
    QWidget *grDaPos = nullptr;
    GridView *btvDaPos = nullptr;
    GridView *btvDaPosSub = nullptr;

    // Input area.
    TvaqPanel *fpEingabe = nullptr;
    TvaqcxGroupBox *gbEingabeArtNr = nullptr;
    TvaqPanel *pnlEingabeArtNr = nullptr;
    TvaqcxTextEdit *edtArtNr = nullptr;
    TvaqcxGroupBox *gbEingabeBez = nullptr;
    TvaqcxDBTextEdit *edtBez1 = nullptr;
    TvaqcxDBTextEdit *edtBez2 = nullptr;
    TvaqcxGroupBox *gbEingabeMenge = nullptr;
    TvaqcxDBCurrencyEdit *edtMenge = nullptr;
    TvaqcxDBCurrencyEdit *edtMengeKS = nullptr;
    TvaqcxGroupBox *gbEingabeGewicht = nullptr;
    TvaqcxDBCurrencyEdit *edtGewicht = nullptr;
    TvaqcxDBCurrencyEdit *edtGewichtKs = nullptr;
    TvaqcxGroupBox *gbEingabeInfo = nullptr;
    TvaqcxDBRichEdit *edtEingabeInfo = nullptr;
    TvaqcxGroupBox *gbEingabeZusatz = nullptr;
    TvaqcxCheckBox *cbPosErledigt = nullptr;
    DataSource *dsDaPos = nullptr;
    DataSource *dsDaPosSub = nullptr;

    // Sidebar: the document's functions above, "Pos-Funktionen" and the number pad below.
    TvaqcxButton *btnDvw = nullptr;
    TvaqcxButton *btnAbschliessenOhneBeleg = nullptr;
    TvaqcxButton *btnAbschliessenMitBelege = nullptr;
    TvaqcxButton *btnPosFilter = nullptr;
    TvaqcxButton *btnBelegDetails = nullptr;
    TvaqcxButton *btnVersandartikel = nullptr;
    TvaqcxButton *btnDrucken = nullptr;
    TvaqcxCheckBox *cbEinfuegeModus = nullptr;
    TvaqcxButton *btnPosSpeichern = nullptr;
    TvaqcxButton *btnPosAbbrechen = nullptr;
    TvaqcxGroupBox *gbNumBlock = nullptr;
    TvaqNumblockFrame *NumblockFrame1 = nullptr;

    TvaqActionList *alBelegDetail = nullptr;
    TvaqAction *actDvw = nullptr;                   // "Dvw"
    TvaqAction *actAbschliessenOhneBeleg = nullptr; // "Abschließen" / "(ohne Beleg)"
    TvaqAction *actAbschliessenMitBelege = nullptr; // "Abschließen" / "(mit Beleg)"
    TvaqAction *actPosFilter = nullptr;             // "Erledigt Filter"
    TvaqAction *actBelegDetails = nullptr;          // "Beleg-Details"
    TvaqAction *actVersandartikel = nullptr;        // "Versandartikel"
    TvaqAction *actDrucken = nullptr;               // "Drucken"
    TvaqAction *actPosDvw = nullptr;                // "Dvw Position"
    TvaqAction *actPosSubDvw = nullptr;
    TvaqAction *actPosBearbeiten = nullptr;         // "Bearbeiten"
    TvaqAction *actSetPosBearbeiten = nullptr;      // the row button of a position with sub-positions
    TvaqAction *actPosSubBearbeiten = nullptr;
    TvaqAction *actPosSpeichern = nullptr;          // "Speichern"
    TvaqAction *actPosAbbrechen = nullptr;          // "Verwerfen"

    // ---- the input (TViewBelegDetailEingabe.cpp)

    // Empties the input field; unless Error: Finished is the scan state, else the quantity state.
    void SetEingabeState(const TPositionEingabeResult &APositionEingabeResult);
    // Binds the seven data-bound edits to the positions (ptGfPosition) or the sub-positions.
    void SetEingabeFieldsDataBinding(TvaqLbPosTyp ABindingType);
    // Receiver of the documents model's OnPosPostResult while the view is shown.
    void OnPosPostResult(TPosPostResultTyp APosPostResult);
    // Receiver of the stock model's post event, bound before each check-and-post and kept
    // until the post has answered.
    void OnLbsAbgangListCheckAndPostFinishedInt(bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                                std::optional<double> AMengeGesamt, bool APosErledigt);

    // The caption and picture of "Erledigt Filter" from the model's counts.
    void UpdatePosFilterCaption();

protected:
    // The caption of the view name, and " - " with the model's TextBereich when there is one.
    QString GetMainHeaderText() const override;
    // The model's TextAuftrag.
    QString GetMainSubHeaderText() const override;
    // The loading chain; always ends in the busy end, the scan state and show finished.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    void AfterViewShowFinished() override;
    // Keeps focused rows, frame height and filter for a return, leaves the shared tables.
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
    // The quantity edit in the quantity state; in the scan state the input field, or the
    // positions grid when "Allgemein"/"ScannModus" is off.
    QWidget *GetScanField() const override;
    // A click on the information text opens it in a popup.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

    // The level being edited; the subclasses set ptGfPosition.
    TvaqLbPosTyp FPositionDatenTyp = TvaqLbPosTyp::ptNone;

private:
    void BuildGrid();
    void BuildPositionColumns();
    void BuildSubPositionColumns();
    void BuildEingabe();
    void BuildSidebar();
    void BindActions();
    // The grids and edits onto the tables of AModel (again only when the model changed).
    void BindModel(TvaqTarnModelBelege *AModel);

    // ---- show (steps of OnViewShow)
    void ShowEinstellungen();
    void ShowInfoFrame();
    void ShowStep(const char *AStep, const std::function<void()> &AWork);
    void ShowLayouts();
    void ShowPositionenLaden();
    void ShowSubPositionenLaden();
    void EndShow();
    void FocusGemerkteZeilen();
    // Enables the controls of the tables this view disabled when it was left.
    void TabellenFreigeben();

    // ---- sidebar
    bool IstWareneingang() const;
    void actBelegDetailsExecute();
    void actVersandartikelExecute();
    void actDvwExecute();
    void actPosDvwExecute();
    void actPosSubDvwExecute();
    void actDruckenExecute();
    void actPosFilterExecute();
    void AuftragAbschliessen(bool AMitBeleg);
    void AuftragAbschliessenJetzt(bool AMitBeleg);
    void edtEingabeInfoClick();

    // ---- input (TViewBelegDetailEingabe.cpp)
    void ConnectEingabe();
    void edtArtNrKeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    void edtMengeKSKeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    void FormKeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    void btvDaPosFocusedRecordChanged();
    void btvDaPosSubFocusedRecordChanged();
    void grDaPosFocusedViewChanged(GridView *AView);
    void btvDaPosDblClick();
    void btvDaPosSubDblClick();
    void cbEinfuegeModusClick();
    void cbEinfuegeModusPropertiesChange(bool AChecked);
    void actPosBearbeitenExecute();
    void actSetPosBearbeitenExecute();
    void actPosSubBearbeitenExecute();
    void actPosSpeichernExecute();
    void actPosAbbrechenExecute();

    // Scan input: Enter in the input field.
    void ScanEingabe();
    void ScanAntwort(const TPositionEingabeResultV10 &AResult, bool AEingefuegt);
    // Quantity state for the row found or added (AEingefuegt: in insert mode).
    void MengenEingabeBeginnen(bool AEingefuegt);
    void LagerAbgangBuchen(const TPositionEingabeResultV10 &AResult);
    void LagerAbgangGeprueft(TLbsCheckAndPostStatus AStatus, int ALzrIdNr, const QString &APosGuid);
    void LagerAbgangPostLoesen();
    // The booked total of a post into its position (found by its GUID), then saved.
    void LagerAbgangUebernehmen(TvaqLbPosTyp APosTyp, const QString &APosGuid, double AMengeGesamt);
    // The position's save after a booking was refused: the booked total again, in the
    // quantity state (when the view is shown; otherwise the edit is dropped).
    void LagerAbgangNichtGespeichert(TvaqLbPosTyp APosTyp, double AMengeGesamt);
    // Editing a row of the level (the row buttons, a double click, Ctrl+E); never in insert
    // mode.
    void PositionBearbeiten(TvaqLbPosTyp APosTyp);
    void BearbeitenAntwort(TvaqLbPosTyp APosTyp, const TPositionEingabeResultV10 &AResult);
    void KommissionierenDetailOeffnen(TvaqLbPosTyp APosTyp, int ALzrIdNr, bool ADoFinishAfterPost);
    void WareneingangDetailOeffnen();
    // Enter, Page Down and Escape in the quantity edit.
    void MengeKSEnter();
    void MengeKSEscape();
    // Writes what the quantity and weight edits show into the row being edited.
    void EditWerteUebernehmen();
    // The data-bound edits show the row's values again (at the start of quantity entry).
    void EingabeFelderNeuLaden();
    // Cancels a row left in edit or insert state.
    void BearbeitungVerwerfen();
    // The actions the settings offer; scanning, editing, insert mode and closing only with the
    // positions loaded; nothing that moves or refilters the rows during quantity entry.
    void AktionenAktualisieren();
    bool PositionenGeladen() const;
    QString Where(const char *AStep) const;

    QPointer<TvaqTarnModelBelege> FBelegModel; // not owned
    TvaqLbPosTyp FEingabeFieldsDataBindingType = TvaqLbPosTyp::ptNone;
    int FSplitterHeight = 0;
    QString FMengeKSBuffer;
    QString FDruckenDruckart;

    // Item models of the bound tables, made for (and owned by) the model they show.
    QPointer<TableItemModel> FDaPosModel;
    QPointer<TableItemModel> FDaPosSubModel;
    // The tables whose controls this view disabled when it was left.
    QList<QPointer<Table>> FGesperrteTabellen;
    // The show's chain has begun and not yet ended.
    bool FShowOpen = false;
    bool FMengenEingabe = false;
    // The view's receiver is bound to the stock model's post event.
    bool FLagerAbgangGebunden = false;
    // Between a show and leaving.
    bool FAngezeigt = false;
    // A booking that answered while the positions were loading: taken over when they are.
    std::function<void()> FNachDemLaden;
    // What the settings offer: the close actions of the close mode, the document files and
    // the shipping articles (printing: FDruckenDruckart).
    TBelegDetailAbschliessen FAbschliessen{true, true};
    bool FDvwAktiv = false;
    bool FVersandAktiv = false;
};

// The positions view of picking ("Kommissionieren").
class TViewBelegDetailKommissionieren : public TViewBelegDetail
{
    Q_OBJECT

public:
    TViewBelegDetailKommissionieren(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
};

// The positions view of goods receipt ("Wareneingang").
class TViewBelegDetailWareneingang : public TViewBelegDetail
{
    Q_OBJECT

public:
    TViewBelegDetailWareneingang(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
};
