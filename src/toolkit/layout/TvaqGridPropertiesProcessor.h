#pragma once

#include "toolkit/grid/GridView.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// Supplies and applies the program's own stored properties of grid views and their columns
// while a layout is streamed: group-row style, group summary layout, column design (custom
// column styles), find-panel mode and filter-row visibility of the view, and the field
// binding of the columns of a data-bound plain table view. The layout manager hands it to the
// view's store and restore calls; no handler stays installed on a view afterwards.
class TvaqGridPropertiesProcessor : public GridStoredProperties
{
public:
    static const QString GroupRowStyle;      // "vaq_GroupRowStyle"
    static const QString GroupSummaryLayout; // "vaq_GroupSummaryLayout"
    static const QString ColDesign;          // "vaq_ColDesign"
    static const QString FindPanelDisplayMode; // "vaq_FindPanel_DisplayMode"
    static const QString FilterRowVisible;   // "vaq_FilterRow_Visible"
    static const QString DBFieldName;        // "vaqDBFieldName"

    // ---- the view's and the columns' stored properties
    void GridViewGetStoredProperties(const GridView &Sender, QStringList &AProperties) const;
    void GridViewGetStoredPropertyValue(const GridView &Sender, const QString &AName, QVariant &AValue) const;
    void GridViewSetStoredPropertyValue(GridView &Sender, const QString &AName, const QVariant &AValue);
    void GridColumnGetStoredProperties(const GridColumn &Sender, QStringList &AProperties) const;
    void GridColumnGetStoredPropertiesValue(const GridColumn &Sender, const QString &AName, QVariant &AValue) const;
    void GridColumnSetStoredPropertiesValue(GridColumn &Sender, const QString &AName, const QVariant &AValue);

    // ---- custom column styles: named "_customstyle_" + view name + "__4711__" + column name
    static bool IsCustomStyle(const QString &AName);
    static bool IsCustomStyleForView(const QString &AName, const GridView &AView);
    static QString CustomStyleName(const GridView &AView, const GridColumn &AColumn);
    // Removes the view's custom styles from its columns.
    static void KillOldStyles(GridView &AView);
    static GridColumn *GetColumnFromStyleName(const GridView &AView, const QString &AName);

    // The column-design text: CSV of a table (Name, Data) with one row per custom style of
    // the view; Data holds the style in its text form.
    static QString ColumnDesignText(const GridView &AView);
    static void ApplyColumnDesignText(GridView &AView, const QString &AText);

    // The text form of one style and its reader. The reader knows this one schema only
    // ("object <name>: TcxStyle" with colours and font); anything else gives nothing.
    static QString StyleToText(const GridStyle &AStyle);
    static std::optional<GridStyle> StyleFromText(const QString &AText);

    // A view with a data source (the data-bound view kind), whether or not its data are open.
    static bool IsDataBoundView(const GridView &AView);

    // GridStoredProperties
    QStringList viewProperties(const GridView &view) const override;
    QVariant viewProperty(const GridView &view, const QString &name) const override;
    void setViewProperty(GridView &view, const QString &name, const QVariant &value) override;
    QStringList columnProperties(const GridColumn &column) const override;
    QVariant columnProperty(const GridColumn &column, const QString &name) const override;
    void setColumnProperty(GridColumn &column, const QString &name, const QVariant &value) override;
};
