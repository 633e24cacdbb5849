/*
 * Builds and wires the controls shared by the stock screens: guarded actions and Enter keys, input
 * groups, grid columns, and the conversion between packs and quantity. The functions keep no
 * state; what they change lives in the widgets, models and rows handed to them. When packs are
 * typed, mengeAusPackungen gives the quantity that setMengeBuchen can put into the row; when the
 * quantity is typed, setPackungenAusMenge goes the other way. takeTypedMengen belongs before a
 * post, so that text still standing in the fields counts.
 */
#include "FrameControls.h"

#include "screens/framework/TvaqTarnCargoParms.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/edit/TvaqCustomVorLabelEditProperties.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/actions/TvaqcxGroupBox.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QAction>
#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace FrameControls {

namespace {

// The order matters: addMengenColumns pairs these names with its captions by index.
const char *const cMengenFelder[] = {"menge_lbs_fv", "menge_lbs_qs", "menge_res", "menge_bes"};

} // namespace

// AOwner must not be null, since its class name goes into the guard's name. Called from a
// constructor, that is the class whose constructor is running, not a class derived from it.
TvaqAction *makeAction(QObject *AOwner, const char *AName, const QString &ACaption, std::function<void()> AExecute)
{
    auto *action = new TvaqAction(ACaption, AOwner);
    const QString name = QString::fromLatin1(AName);
    action->setObjectName(name);
    const QString where = QString::fromLatin1(AOwner->metaObject()->className()) + u'.' + name;
    QObject::connect(action, &QAction::triggered, action,
                     vaqGuarded(where, [execute = std::move(AExecute)](bool) { execute(); }));
    return action;
}

// APanel must already have a layout. The widgets may come without a parent: the group becomes
// their parent and deletes them with itself.
TvaqcxGroupBox *addGroup(QWidget *APanel, const char *AName, const QString &ACaption,
                         std::initializer_list<QWidget *> AContent)
{
    auto *group = new TvaqcxGroupBox(ACaption, APanel);
    group->setObjectName(QString::fromLatin1(AName));
    auto *box = new QHBoxLayout(group);
    for (QWidget *widget : AContent) {
        widget->setParent(group);
        box->addWidget(widget);
    }
    APanel->layout()->addWidget(group);
    return group;
}

// Built during static initialisation, so static objects of other source files must not use it in
// their own initialisers.
const QString cListeNichtGelesen =
    QStringLiteral("Die Liste konnte nicht vom Server gelesen werden, Eingaben sind gesperrt. "
                   "Verlassen Sie die Ansicht und öffnen Sie sie wieder: dann wird die Liste neu gelesen.");

QLabel *addListeNichtGelesen(QWidget *AParent)
{
    auto *label = new TvaqcxLabel(cListeNichtGelesen, AParent);
    label->setObjectName(QStringLiteral("lblListeNichtGelesen"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Without the GUI module the label keeps its default look.
    if (GuiSystem())
        GuiSystem()->ecs_Normal_Schwarz.apply(label);
    label->setVisible(false);
    return label;
}

void bindEnterKey(VaqEditControl *AEdit, const QString &AWhere, std::function<void()> AExecute)
{
    // With return-as-tab left on, Enter would move on to the next field. Edits with another kind
    // of properties have no such switch here and are left as they are.
    if (auto *properties = dynamic_cast<TvaqCustomVorLabelEditProperties *>(AEdit->vaqPropertiesObject()))
        properties->setReturnAsTab(false);
    QObject::connect(AEdit->vaqSignals(), &VaqEditSignals::OnKeyDown, AEdit->vaqWidget(),
                     [AWhere, execute = std::move(AExecute)](int &AKey, Qt::KeyboardModifiers) {
                         if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter)
                             return;
                         // AKey is a reference, so zero hides Enter from whatever looks at the key
                         // after this handler. It is cleared before the guarded call and therefore
                         // stays cleared even if AExecute fails.
                         AKey = 0;
                         vaqGuard(AWhere, execute);
                     });
}

// The four pointers are outputs. AMenge1 is not bound to a field and takes what the user types;
// the other three show the article source and are read-only. None has a parent until addGroup
// takes them over at the end.
TvaqcxGroupBox *addPackungsGruppe(QWidget *APanel, TvaqDataSource *AArtikel, const char *AEinheitFeld,
                                  const char *AMengeFeld, TvaqcxCurrencyEdit *&AMenge1, TvaqcxDBTextEdit *&AEinheit1,
                                  TvaqcxDBCurrencyEdit *&AMenge2, TvaqcxDBTextEdit *&AEinheit2)
{
    AMenge1 = new TvaqcxCurrencyEdit;
    AMenge1->setObjectName(QStringLiteral("edtMenge1"));
    AMenge1->setFixedWidth(140);
    AMenge2 = new TvaqcxDBCurrencyEdit;
    AMenge2->setObjectName(QStringLiteral("edtMenge2"));
    AMenge2->setDataSource(AArtikel);
    AMenge2->setDataField(QString::fromLatin1(AMengeFeld));
    AMenge2->setReadOnly(true);
    AMenge2->setFocusPolicy(Qt::NoFocus);
    AMenge2->setFixedWidth(140);
    AEinheit1 = boundText("edtEinheitMenge1", AEinheitFeld, AArtikel);
    AEinheit2 = boundText("edtEinheitMenge2", "art_einh", AArtikel);
    return addGroup(APanel, "gbMengenEingabe", QStringLiteral("Mengen Eingabe"),
                    {AMenge1, AEinheit1, new TvaqcxLabel(QStringLiteral("X")), AMenge2, AEinheit2});
}

TvaqNumblockFrame *addPadFunktionen(TvaqcxGroupBox *AGroup, std::initializer_list<QAction *> AActions)
{
    QLayout *sidebar = AGroup->layout();
    for (QAction *action : AActions) {
        auto *button = new TvaqButton(AGroup);
        // Swaps the first three characters of the action's name for "btn": actBuchen gives
        // btnBuchen. The actions therefore need their object names before this call.
        button->setObjectName(QStringLiteral("btn") + action->objectName().mid(3));
        button->setAction(action);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumHeight(60);
        sidebar->addWidget(button);
    }
    auto *pad = new TvaqNumblockFrame(AGroup);
    pad->setMinimumHeight(280);
    sidebar->addWidget(pad);
    return pad;
}

// The edit is returned without a parent; whoever calls this has to place it in a group or layout,
// which then owns it.
TvaqcxDBTextEdit *boundText(const char *AName, const char *AField, TvaqDataSource *ASource)
{
    auto *edit = new TvaqcxDBTextEdit;
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setDataSource(ASource);
    edit->setDataField(QString::fromLatin1(AField));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setFixedWidth(120);
    return edit;
}

void bindGrid(GridView *AView, Table *ATable, TableItemModel *&AModel)
{
    if (AView->table() == ATable)
        return;
    TableItemModel *old = AModel;
    // The view is switched to the new model before the old one is deleted, so it never points to a
    // deleted model. On the first call AModel may be null, and the delete then does nothing.
    AModel = new TableItemModel(ATable, AView);
    AView->setDataSource(ATable, AModel);
    delete old;
}

GridColumn *addDataColumn(GridView *AView, const char *AField, const QString &ACaption)
{
    const QString field = QString::fromLatin1(AField);
    // A view named gvBestand and the field menge_res give the column name gvBestand_menge_res.
    // Renaming the view changes this key.
    GridColumn *column = AView->addColumn(AView->objectName() + u'_' + field, field);
    column->setCaption(ACaption);
    return column;
}

GridColumn *addButtonColumn(GridView *AView, const QString &AName, const QString &ACaption, QAction *AAction,
                            int AImage)
{
    // The icon is set on the action itself, so other widgets that show the same action get it too.
    if (GuiSystem())
        AAction->setIcon(GuiSystem()->Img32.icon(AImage));
    GridColumn *column = AView->addColumn(AName);
    column->setCaption(ACaption);
    column->setProperties(GridProperties::ButtonEdit);
    column->setAction(AAction);
    return column;
}

GridColumn *addImageColumn(GridView *AView, const char *AField, const QString &ACaption, int AImage)
{
    GridColumn *column = addDataColumn(AView, AField, ACaption);
    column->setProperties(GridProperties::ImageComboBox);
    // Only the text "true" has an image; a false row has no entry in the map.
    column->setImageMap({{QStringLiteral("true"), AImage}});
    return column;
}

double mengeAusPackungen(const TvaqcxCurrencyEdit *APackungen, const TvaqcxCurrencyEdit *APackung)
{
    // Reads the text as it stands in the field, not the value taken over last. Anything that is
    // not a number counts as 0 packs. Example: 3 packs of 12 give 36; with a pack size of 0 or
    // less they give 3.
    const QVariant typed = APackungen->vaqDisplayValue();
    const double packungen = typed.typeId() == QMetaType::Double ? typed.toDouble() : 0;
    return packungen * (APackung->value() > 0 ? APackung->value() : 1);
}

// 36 in packs of 12 gives 3; 30 gives 2.5 and so no result.
std::optional<double> packungenAusMenge(double AMenge, double APackung)
{
    const double packungen = AMenge / (APackung > 0 ? APackung : 1);
    const double ganz = std::round(packungen);
    // The tolerance absorbs floating-point error: 0.3 / 0.1 comes out just below 3 and still
    // counts as 3. It grows with the number of packs, to 0.001 at a million. The check for finite
    // values is needed because infinity minus infinity is NaN, and a comparison with NaN is false,
    // which would let the value through.
    if (!std::isfinite(packungen) || std::abs(packungen - ganz) > 1e-9 * std::max(1.0, std::abs(ganz)))
        return std::nullopt;
    return ganz;
}

void setPackungenAusMenge(TvaqcxCurrencyEdit *APackungen, const TvaqcxCurrencyEdit *APackung,
                          const TvaqcxCurrencyEdit *AMenge, double ABereits)
{
    const QVariant typed = AMenge->vaqDisplayValue();
    std::optional<double> packungen;
    // With 40 typed, 4 of it held besides the packs and a pack size of 12, 36 remains and the
    // field shows 3.
    if (typed.typeId() == QMetaType::Double)
        packungen = packungenAusMenge(typed.toDouble() - ABereits, APackung->value());
    APackungen->setEditValue(packungen ? QVariant(*packungen) : QVariant());
}

void setMengeBuchen(Table &AList, TvaqcxDBCurrencyEdit *AMengeBuchen, double AMenge)
{
    AList.field(QStringLiteral("menge_buchen"))->setAsFloat(AMenge);
    AMengeBuchen->setValue(AMenge);
    // The value came from the program, not the keyboard. Were the flag left set, takeTypedMengen
    // would take it for typed input and write it again.
    AMengeBuchen->vaqResetModified();
}

void takeTypedMengen(TvaqcxCurrencyEdit *AMenge1, TvaqcxDBCurrencyEdit *AMengeBuchen)
{
    // The packs come first because their change handler may set the quantity. If it does so
    // through setMengeBuchen, the modified flag is cleared and the quantity is not posted a second
    // time below.
    AMenge1->vaqValidateEdit();
    if (AMengeBuchen->vaqModifiedSinceEnter() && AMengeBuchen->vaqValidateEdit())
        AMengeBuchen->vaqPostEditValue();
    AMengeBuchen->vaqResetModified();
}

QList<GridColumn *> addMengenColumns(GridView *AView)
{
    // The elements of a braced list are evaluated from left to right, so the columns are also
    // added to the view in this order.
    return {addDataColumn(AView, cMengenFelder[0], QStringLiteral("Bestand (FV)")),
            addDataColumn(AView, cMengenFelder[1], QStringLiteral("Bestand (QS)")),
            addDataColumn(AView, cMengenFelder[2], QStringLiteral("Abgang geplant")),
            addDataColumn(AView, cMengenFelder[3], QStringLiteral("Zugang geplant"))};
}

void formatMengenColumns(TvaqTarnGuiUtils *AUtils, GridView *AView, bool AInitDone)
{
    // Looks the columns up by field name, so addMengenColumns must have run on this view before.
    for (const char *field : cMengenFelder)
        AUtils->FormatColumnAsMenge(AInitDone, AView->columnByFieldName(QString::fromLatin1(field)));
}

std::shared_ptr<TvaqTarnCargoParmsUmbuchenDetail> umbuchenCargo(const Table &AList, const QString &AArtNrField,
                                                                 const GridView *AView)
{
    // The record count is tested first, so no field is read from an empty list. One positive stock
    // is enough: 0 usable and 5 in quality control still give a transfer.
    if (AList.recordCount() == 0
        || (AList.field(QStringLiteral("menge_lbs_fv"))->asFloat() <= 0
            && AList.field(QStringLiteral("menge_lbs_qs"))->asFloat() <= 0))
        return {};
    auto cargo = std::make_shared<TvaqTarnCargoParmsUmbuchenDetail>();
    cargo->ArtNr = AList.field(AArtNrField)->asString();
    cargo->LbsIdnr = AList.field(QStringLiteral("lbsidnr"))->asInteger();
    cargo->SaveRecordNo = AView->focusedRecordIndex();
    return cargo;
}

void showLoadedRows(TvaqTarnGuiUtils *AUtils, GridView *AView, int ARecordNo)
{
    if (AView->isLocked())
        return;
    // Groups are opened first, so that the record is not hidden in a collapsed group when it gets
    // the focus.
    AView->expandAllGroups();
    AUtils->SetAndFocusGridRecord(AView, ARecordNo, true);
}

} // namespace FrameControls
