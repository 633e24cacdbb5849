#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class GridColumn;
class GridView;
class QAction;
class QLabel;
class QObject;
class QWidget;
class Table;
class TvaqDataSource;
class TableItemModel;
class TvaqAction;
class TvaqTarnCargoParmsUmbuchenDetail;
class TvaqTarnGuiUtils;
class TvaqcxCurrencyEdit;
class TvaqcxGroupBox;
class TvaqcxDBCurrencyEdit;
class TvaqcxDBTextEdit;
class TvaqNumblockFrame;
class VaqEditControl;

// Helpers of the stock screens' controls.
namespace FrameControls {

// An action of AOwner with the object name AName: AExecute runs under the shared guard (named
// "<class of AOwner>.<AName>") whenever it is triggered.
TvaqAction *makeAction(QObject *AOwner, const char *AName, const QString &ACaption, std::function<void()> AExecute);

// A captioned group of the panel (a flow panel of input groups) holding the widgets in a row.
TvaqcxGroupBox *addGroup(QWidget *APanel, const char *AName, const QString &ACaption,
                         std::initializer_list<QWidget *> AContent);

// What a booking list that could not be read says (it takes no input until a load of it
// succeeds): a hidden, wrapping notice of AParent, shown while the list is locked.
extern const QString cListeNichtGelesen;
QLabel *addListeNichtGelesen(QWidget *AParent);

// Enter in the edit runs AExecute under the shared guard instead of moving on (scan and
// search fields: the scanner ends every code with Enter).
void bindEnterKey(VaqEditControl *AEdit, const QString &AWhere, std::function<void()> AExecute);

// The group "Mengen Eingabe" added to APanel: packs typed into AMenge1 (its unit the field
// AEinheitFeld), "X", the pack size AMengeFeld and the stock unit art_einh of the article
// source. Purchase units: al_einh and al_bests; selling units: art_vk_einh and art_vk_menge.
TvaqcxGroupBox *addPackungsGruppe(QWidget *APanel, TvaqDataSource *AArtikel, const char *AEinheitFeld,
                                  const char *AMengeFeld, TvaqcxCurrencyEdit *&AMenge1, TvaqcxDBTextEdit *&AEinheit1,
                                  TvaqcxDBCurrencyEdit *&AMenge2, TvaqcxDBTextEdit *&AEinheit2);
// The sidebar functions of a quantity entry: a button per action (it never takes the focus
// from the quantity field), then the number pad.
TvaqNumblockFrame *addPadFunktionen(TvaqcxGroupBox *AGroup, std::initializer_list<QAction *> AActions);
// A read-only text field showing AField of the source's current row; never takes the focus.
TvaqcxDBTextEdit *boundText(const char *AName, const char *AField, TvaqDataSource *ASource);
// Shows ATable in AView through an item model of its own (owned by the view); made anew only
// when the table changes (the shared models are made again after a new login).
void bindGrid(GridView *AView, Table *ATable, TableItemModel *&AModel);

// Columns of the grids, named as the stored layouts key them: the view's name, "_" and the
// field name.

// A column of the field with the form's caption (a label defined on the server wins).
GridColumn *addDataColumn(GridView *AView, const char *AField, const QString &ACaption);
// A column with a button in every row that triggers AAction; the button shows picture
// AImage of the 32-pixel images (GUI data module). The grid defaults (GUI utilities) give
// every button and image column its default settings.
GridColumn *addButtonColumn(GridView *AView, const QString &AName, const QString &ACaption, QAction *AAction,
                            int AImage);
// A Boolean field shown as image AImage of the view's images when true.
GridColumn *addImageColumn(GridView *AView, const char *AField, const QString &ACaption, int AImage);

// The quantity of packs x pack size as typed so far (nothing typed: 0). A pack size of 0
// counts as 1: packs entered are never booked as nothing.
double mengeAusPackungen(const TvaqcxCurrencyEdit *APackungen, const TvaqcxCurrencyEdit *APackung);
// The packs of APackung (0 counts as 1) that make AMenge: none when AMenge is not a whole
// number of packs.
std::optional<double> packungenAusMenge(double AMenge, double APackung);
// The packs field after the quantity was typed: what is typed in AMenge (less ABereits, what
// the quantity holds besides the packs) in packs of APackung's size; empty when that is no
// whole number of packs or nothing readable is typed. The caller keeps the packs field's own
// change handling from writing the quantity back meanwhile.
void setPackungenAusMenge(TvaqcxCurrencyEdit *APackungen, const TvaqcxCurrencyEdit *APackung,
                          const TvaqcxCurrencyEdit *AMenge, double ABereits = 0);
// menge_buchen of AList's row being edited := AMenge, shown at once in the bound AMengeBuchen
// (a bound edit follows the row only when it is loaded, posted or its state changes).
void setMengeBuchen(Table &AList, TvaqcxDBCurrencyEdit *AMengeBuchen, double AMenge);
// What is typed counts before a post: the packs field takes its text (its change handler
// sets the quantity) and the bound quantity field writes into the row now (a bound field
// writes only when it is left).
void takeTypedMengen(TvaqcxCurrencyEdit *AMenge1, TvaqcxDBCurrencyEdit *AMengeBuchen);

// The four quantities of a stock row: freely usable, quality control and the two planned
// ones. Both stock frames caption the planned quantities alike.
QList<GridColumn *> addMengenColumns(GridView *AView);
void formatMengenColumns(TvaqTarnGuiUtils *AUtils, GridView *AView, bool AInitDone);
// The transfer of the list's current stock row (the article from AArtNrField, the focused
// record of AView kept for coming back); null when the row holds neither freely usable nor
// quality-control stock.
std::shared_ptr<TvaqTarnCargoParmsUmbuchenDetail> umbuchenCargo(const Table &AList, const QString &AArtNrField,
                                                                 const GridView *AView);
// A stock frame's loaded rows: every group expanded, record ARecordNo focused and visible.
// Waits (does nothing) while the view is locked by its layout load, which calls it again.
void showLoadedRows(TvaqTarnGuiUtils *AUtils, GridView *AView, int ARecordNo);

} // namespace FrameControls
