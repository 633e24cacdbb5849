#pragma once

#include <QList>
#include <QString>

#include <functional>

class GridColumn;
class GridView;
class QAction;
class Table;
class TvaqTarnGuiUtils;
class TvaqcxCurrencyEdit;
class VaqEditControl;

// Helpers of the stock screens' controls.
namespace FrameControls {

// Runs AExecute under the shared guard (named AWhere) whenever the action is triggered.
void bindAction(QAction *AAction, const QString &AWhere, std::function<void()> AExecute);

// Enter in the edit runs AExecute under the shared guard instead of moving on (scan and
// search fields: the scanner ends every code with Enter).
void bindEnterKey(VaqEditControl *AEdit, const QString &AWhere, std::function<void()> AExecute);

// Columns of the grids, named as the stored layouts key them: the view's name, "_" and the
// field name.

// A column of the field with the form's caption (a label defined on the server wins).
GridColumn *addDataColumn(GridView *AView, const char *AField, const QString &ACaption);
// A column with a button in every row that triggers AAction; the button shows picture
// AImage of the 32-pixel images (GUI data module).
GridColumn *addButtonColumn(GridView *AView, const QString &AName, const QString &ACaption, QAction *AAction,
                            int AImage);
// A Boolean field shown as image AImage of the view's images when true.
GridColumn *addImageColumn(GridView *AView, const char *AField, const QString &ACaption, int AImage);

// The quantity of packs x pack size as typed so far (nothing typed: 0). A pack size of 0
// counts as 1: packs entered are never booked as nothing.
double mengeAusPackungen(const TvaqcxCurrencyEdit *APackungen, const TvaqcxCurrencyEdit *APackung);

// The four quantities of a stock row: freely usable, quality control and the two planned
// ones. Both stock frames caption the planned quantities alike.
QList<GridColumn *> addMengenColumns(GridView *AView);
void formatMengenColumns(TvaqTarnGuiUtils *AUtils, GridView *AView, bool AInitDone);
// The current stock row holds freely usable or quality-control stock (it can be transferred).
bool hatBestand(const Table &AList);

} // namespace FrameControls
