#include "TvaqTarnGuiUtils.h"

#include "TGuiSystem.h"
#include "TvaqTarnApplGui.h"
#include "TvaqTarncxGridPopupMenue.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/gridutils/TvaqcxUtilsXml.h"

#include <QPointer>
#include <QScroller>

TvaqTarnGuiUtils::TvaqTarnGuiUtils(TvaqTarnApplGui *AAppl) : FAppl(AAppl)
{
}

TvaqcxUtilsCustom *TvaqTarnGuiUtils::cxUtils() const
{
    return FAppl->Layoutmanager()->cxUtils();
}

bool TvaqTarnGuiUtils::UserMayCustomize() const
{
    const TUserLevel level = FAppl->UserInfo()->UserInfoRec().UserLevel;
    return level == TUserLevel::ulProfi || level == TUserLevel::ulAdmin;
}

void TvaqTarnGuiUtils::SetDefaultGridSettings(bool AInitDone, GridView *AGrid) const
{
    if (AInitDone || !AGrid)
        return;
    AGrid->setLockedStateImage(true, QStringLiteral("Daten werden geladen"));
    QScroller::grabGesture(AGrid->viewport(), QScroller::TouchGesture);
}

void TvaqTarnGuiUtils::SetAndLoadDefaultGridViewSettings(bool AInitDone, GridView *AGridView,
                                                         bool AGridViewMultiRow, int AFocusGridRecordNo,
                                                         bool ACheckGroup,
                                                         std::function<void()> AFinishedHandler) const
{
    if (!AGridView)
        return;
    QPointer<GridView> view(AGridView);
    LoadGridViewLayout(AInitDone, AGridView,
                       [this, view, AInitDone, AGridViewMultiRow, AFocusGridRecordNo, ACheckGroup,
                        handler = std::move(AFinishedHandler)](bool) {
                           if (!view)
                               return;
                           SetDefaultGridViewSettings(AInitDone, view, AGridViewMultiRow);
                           if (ACheckGroup)
                               view->expandAllRows();
                           if (handler)
                               handler();
                           if (view && AFocusGridRecordNo >= 0)
                               SetAndFocusGridRecord(view, AFocusGridRecordNo, ACheckGroup);
                       });
}

void TvaqTarnGuiUtils::LoadGridViewLayout(bool AInitDone, GridView *AGridView,
                                          std::function<void(bool)> AHandler) const
{
    if (AInitDone) {
        AHandler(true);
        return;
    }
    cxUtils()->CreateAllItems(AGridView);
    FAppl->Layoutmanager()->LoadGridDataAsync(AGridView, true, std::move(AHandler));
}

void TvaqTarnGuiUtils::SetDefaultGridViewSettings(bool AInitDone, GridView *AGridView, bool) const
{
    if (AInitDone)
        return;
    AGridView->beginUpdate(false);
    AGridView->setColumnAutoWidth(true);
    AGridView->setShowEditButtons(GridEditButtons::Always);
    AGridView->setGroupByBoxVisible(false);
    AGridView->setGroupRowStyle(0); // standard group rows
    if (!AGridView->contentStyle() && GuiSystem())
        AGridView->setContentStyle(GuiSystem()->st_Content_2Zeilen);
    cxUtils()->DisableEditing(AGridView);
    cxUtils()->CreateAllItems(AGridView);
    const QList<GridColumn *> columns = AGridView->columns();
    for (GridColumn *column : columns) {
        if (column->properties() == GridProperties::ButtonEdit)
            SetDefaultBtnEditConrolSettings(column, AInitDone);
        else if (column->properties() == GridProperties::ImageComboBox)
            SetDefaultImageControlSettings(column, AInitDone);
    }
    const bool may = UserMayCustomize();
    // A detail (pattern) view shows no header of its own, so only top views get the menu.
    if (may && !AGridView->masterView())
        TvaqTarncxGridPopupMenue::Attach(AGridView);
    GridCustomization options = AGridView->customization();
    options.columnMoving = may;
    options.columnHorzSizing = may;
    options.columnFiltering = may;
    options.columnGrouping = may;
    options.columnSorting = may;
    if (AGridView->kind() == GridViewKind::Banded) {
        options.bandMoving = may;
        options.bandSizing = may;
        options.bandHiding = may;
        options.columnVertSizing = may;
    }
    AGridView->setCustomization(options);
    AGridView->endUpdate();
}

void TvaqTarnGuiUtils::SetDefaultColumnOptions(GridColumn *AColumn) const
{
    AColumn->setEditing(true);
    AColumn->setFiltering(false);
    AColumn->setGrouping(false);
    AColumn->setSorting(false);
}

void TvaqTarnGuiUtils::SetDefaultBtnEditConrolSettings(GridColumn *AColumn, bool AInitDone) const
{
    if (AInitDone || !AColumn)
        return;
    SetDefaultColumnOptions(AColumn);
    AColumn->setShowEditButtons(GridEditButtons::Always);
    if (AColumn->properties() == GridProperties::ButtonEdit)
        AColumn->setButtonsOnly(true);
    AColumn->setEditing(true);
}

void TvaqTarnGuiUtils::SetDefaultImageControlSettings(GridColumn *AColumn, bool AInitDone) const
{
    if (AInitDone || !AColumn)
        return;
    SetDefaultColumnOptions(AColumn);
    AColumn->setEditing(false);
    AColumn->setShowEditButtons(GridEditButtons::Never);
    if (AColumn->properties() == GridProperties::ImageComboBox)
        AColumn->setShowDescriptions(false);
}

void TvaqTarnGuiUtils::FormatColumnAsMenge(bool AInitDone, GridColumn *AField) const
{
    if (AInitDone || !AField || !AField->repositoryItem().isEmpty())
        return;
    const GridProperties kind = AField->properties();
    // Image and button columns cannot show a formatted number; they keep their kind.
    if (kind == GridProperties::ImageComboBox || kind == GridProperties::ButtonEdit)
        return;
    const TvaqTarnSettingsCache &cache = FAppl->AppServerCore()->SettingsCache();
    AField->setProperties(GridProperties::Currency);
    AField->setAlignment(Qt::AlignRight);
    AField->setDisplayFormat(cache.MengeFormat());
    AField->setEditFormat(cache.MengeFormat());
    AField->setDecimalPlaces(cache.MengeNachkomma());
    AField->setUseDisplayFormatWhenEditing(true);
    AField->setAlignLeftWhenEditing(false);
    AField->setWholeText(true);
}

void TvaqTarnGuiUtils::FormatEditsAsMenge(std::initializer_list<TvaqcxCurrencyEdit *> AEdits) const
{
    const TvaqTarnSettingsCache &cache = FAppl->AppServerCore()->SettingsCache();
    for (TvaqcxCurrencyEdit *edit : AEdits) {
        edit->setDisplayFormat(cache.MengeFormat());
        edit->setDecimalPlaces(cache.MengeNachkomma());
    }
}

void TvaqTarnGuiUtils::SetAndFocusGridRecord(GridView *AGridView, int AFocusGridRecordNo, bool ACheckGroup) const
{
    cxUtils()->RecordSetFocusAndVisible(AGridView, AFocusGridRecordNo, ACheckGroup);
}
