#pragma once

#include "GridTypes.h"

#include <QAction>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

// A named column of a grid view, bound to a field of the view's table by name.
// The component name (objectName) is what stored layouts key columns by.
class GridColumn : public QObject
{
    Q_OBJECT
public:
    GridColumn(GridView *view, const QString &name);

    GridView *view() const { return m_view; }
    QString name() const { return objectName(); }

    // ---- binding
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &fieldName);
    bool isDataBound() const { return !m_fieldName.isEmpty(); }

    // ---- header
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // The caption, or the bound field's display label when the caption is empty.
    QString displayCaption() const;
    QString alternateCaption() const { return m_alternateCaption; }
    void setAlternateCaption(const QString &caption) { m_alternateCaption = caption; }
    int headerImageIndex() const { return m_headerImageIndex; }
    void setHeaderImageIndex(int index);

    // ---- place and size
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isVisibleForCustomization() const { return m_visibleForCustomization; }
    void setVisibleForCustomization(bool visible) { m_visibleForCustomization = visible; }
    int width() const { return m_width; }
    void setWidth(int width);
    int index() const; // position among the view's columns
    void setIndex(int index);
    // Banded views: band, column slot within the band, line within the record and lines spanned.
    int bandIndex() const { return m_bandIndex; }
    void setBandIndex(int band);
    int colIndex() const { return m_colIndex; }
    void setColIndex(int col);
    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int row);
    int lineCount() const { return m_lineCount; }
    void setLineCount(int lines);
    void setPosition(int band, int col, int row, int lines = 1);
    // Texts never cut (places, articles, quantities, units, batches): the view gives the
    // column the width of its widest text and caption first and takes from the others.
    bool wholeText() const { return m_wholeText; }
    void setWholeText(bool on);

    // ---- sorting and grouping
    GridSortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(GridSortOrder order);
    int sortIndex() const { return m_sortIndex; }
    void setSortIndex(int index);
    int groupIndex() const { return m_groupIndex; } // -1: not grouped
    void setGroupIndex(int index);

    // ---- options (the view's customization switches apply on top)
    bool editing() const { return m_editing; }
    void setEditing(bool on) { m_editing = on; }
    bool filtering() const { return m_filtering; }
    void setFiltering(bool on) { m_filtering = on; }
    bool grouping() const { return m_grouping; }
    void setGrouping(bool on) { m_grouping = on; }
    bool sorting() const { return m_sorting; }
    void setSorting(bool on) { m_sorting = on; }
    bool moving() const { return m_moving; }
    void setMoving(bool on) { m_moving = on; }
    bool horzSizing() const { return m_horzSizing; }
    void setHorzSizing(bool on) { m_horzSizing = on; }

    // ---- properties: how the value is shown
    GridProperties properties() const { return m_properties; }
    void setProperties(GridProperties properties);
    QString repositoryItem() const { return m_repositoryItem; } // named shared properties
    void setRepositoryItem(const QString &name) { m_repositoryItem = name; }
    Qt::Alignment alignment() const { return m_alignment; } // horizontal part
    void setAlignment(Qt::Alignment alignment);
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    QString editFormat() const { return m_editFormat; }
    void setEditFormat(const QString &format) { m_editFormat = format; }
    int decimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int places);
    bool useDisplayFormatWhenEditing() const { return m_useDisplayFormatWhenEditing; }
    void setUseDisplayFormatWhenEditing(bool on) { m_useDisplayFormatWhenEditing = on; }
    bool alignLeftWhenEditing() const { return m_alignLeftWhenEditing; }
    void setAlignLeftWhenEditing(bool on) { m_alignLeftWhenEditing = on; }

    // Image combo box: value text -> image index of the view's image list.
    void setImageMap(const QHash<QString, int> &map);
    QHash<QString, int> imageMap() const { return m_imageMap; }
    bool showDescriptions() const { return m_showDescriptions; }
    void setShowDescriptions(bool on) { m_showDescriptions = on; }

    // Button edit: a button per row; a click makes the row current and triggers the action.
    QAction *action() const { return m_action.data(); }
    void setAction(QAction *action);
    bool buttonsOnly() const { return m_buttonsOnly; } // glyph only, no caption
    void setButtonsOnly(bool on);
    GridEditButtons showEditButtons() const { return m_showEditButtons; }
    void setShowEditButtons(GridEditButtons mode) { m_showEditButtons = mode; }
    // Per row: enabled and image index; unset: the action's state, the action's icon.
    void setButtonEnabled(std::function<bool(const GridRow &)> enabled);
    void setButtonImage(std::function<int(const GridRow &)> image);
    bool buttonEnabled(const GridRow &row) const;
    int buttonImage(const GridRow &row) const;

    // ---- style of the cells (the view's content style when unset)
    std::optional<GridStyle> contentStyle() const { return m_contentStyle; }
    void setContentStyle(const std::optional<GridStyle> &style);

    // Source column of the bound field in the view's model; -1 when unbound or unknown.
    int sourceColumn() const;

private:
    friend class GridView;
    void changed(bool structure);

    GridView *m_view;
    QString m_fieldName;
    QString m_caption;
    QString m_alternateCaption;
    int m_headerImageIndex = -1;
    bool m_visible = true;
    bool m_visibleForCustomization = true;
    int m_width = 100;
    int m_bandIndex = 0;
    int m_colIndex = 0;
    int m_rowIndex = 0;
    int m_lineCount = 1;
    bool m_wholeText = false;
    GridSortOrder m_sortOrder = GridSortOrder::None;
    int m_sortIndex = -1;
    int m_groupIndex = -1;
    bool m_editing = true;
    bool m_filtering = true;
    bool m_grouping = true;
    bool m_sorting = true;
    bool m_moving = true;
    bool m_horzSizing = true;
    GridProperties m_properties = GridProperties::None;
    QString m_repositoryItem;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QString m_displayFormat;
    QString m_editFormat;
    int m_decimalPlaces = 2;
    bool m_useDisplayFormatWhenEditing = false;
    bool m_alignLeftWhenEditing = true;
    QHash<QString, int> m_imageMap;
    bool m_showDescriptions = true;
    QPointer<QAction> m_action;
    bool m_buttonsOnly = false;
    GridEditButtons m_showEditButtons = GridEditButtons::Focused;
    std::function<bool(const GridRow &)> m_buttonEnabled;
    std::function<int(const GridRow &)> m_buttonImage;
    std::optional<GridStyle> m_contentStyle;
};
