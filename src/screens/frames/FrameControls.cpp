#include "FrameControls.h"

#include "screens/framework/TvaqTarnCargoParms.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnGuiUtils.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqCustomVorLabelEditProperties.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/grid/GridView.h"
#include "util/VaqExceptionGuard.h"

#include <QAction>

namespace FrameControls {

namespace {

const char *const cMengenFelder[] = {"menge_lbs_fv", "menge_lbs_qs", "menge_res", "menge_bes"};

} // namespace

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

void bindEnterKey(VaqEditControl *AEdit, const QString &AWhere, std::function<void()> AExecute)
{
    if (auto *properties = dynamic_cast<TvaqCustomVorLabelEditProperties *>(AEdit->vaqPropertiesObject()))
        properties->setReturnAsTab(false);
    QObject::connect(AEdit->vaqSignals(), &VaqEditSignals::OnKeyDown, AEdit->vaqWidget(),
                     [AWhere, execute = std::move(AExecute)](int &AKey, Qt::KeyboardModifiers) {
                         if (AKey != Qt::Key_Return && AKey != Qt::Key_Enter)
                             return;
                         AKey = 0;
                         vaqGuard(AWhere, execute);
                     });
}

void bindGrid(GridView *AView, Table *ATable, TableItemModel *&AModel)
{
    if (AView->table() == ATable)
        return;
    TableItemModel *old = AModel;
    AModel = new TableItemModel(ATable, AView);
    AView->setDataSource(ATable, AModel);
    delete old;
}

GridColumn *addDataColumn(GridView *AView, const char *AField, const QString &ACaption)
{
    const QString field = QString::fromLatin1(AField);
    GridColumn *column = AView->addColumn(AView->objectName() + u'_' + field, field);
    column->setCaption(ACaption);
    return column;
}

GridColumn *addButtonColumn(GridView *AView, const QString &AName, const QString &ACaption, QAction *AAction,
                            int AImage)
{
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
    column->setImageMap({{QStringLiteral("true"), AImage}});
    return column;
}

double mengeAusPackungen(const TvaqcxCurrencyEdit *APackungen, const TvaqcxCurrencyEdit *APackung)
{
    const QVariant typed = APackungen->vaqDisplayValue();
    const double packungen = typed.typeId() == QMetaType::Double ? typed.toDouble() : 0;
    return packungen * (APackung->value() > 0 ? APackung->value() : 1);
}

QList<GridColumn *> addMengenColumns(GridView *AView)
{
    return {addDataColumn(AView, cMengenFelder[0], QStringLiteral("Bestand (FV)")),
            addDataColumn(AView, cMengenFelder[1], QStringLiteral("Bestand (QS)")),
            addDataColumn(AView, cMengenFelder[2], QStringLiteral("Abgang geplant")),
            addDataColumn(AView, cMengenFelder[3], QStringLiteral("Zugang geplant"))};
}

void formatMengenColumns(TvaqTarnGuiUtils *AUtils, GridView *AView, bool AInitDone)
{
    for (const char *field : cMengenFelder)
        AUtils->FormatColumnAsMenge(AInitDone, AView->columnByFieldName(QString::fromLatin1(field)));
}

std::shared_ptr<TvaqTarnCargoParmsUmbuchenDetail> umbuchenCargo(const Table &AList, const QString &AArtNrField,
                                                                 const GridView *AView)
{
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
    AView->expandAllGroups();
    AUtils->SetAndFocusGridRecord(AView, ARecordNo, true);
}

} // namespace FrameControls
