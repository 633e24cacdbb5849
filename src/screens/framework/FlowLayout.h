#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Lays its items out left to right and wraps to a new row when the width is used up; the
// height follows the width (heightForWidth). Hidden widgets take no place and leave no gap.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    // A spacing of -1 takes the parent's layout spacing (the style's, for a top-level).
    explicit FlowLayout(QWidget *AParent = nullptr, int AHorizontalSpacing = -1, int AVerticalSpacing = -1);
    ~FlowLayout() override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem *AItem) override;
    int count() const override;
    QLayoutItem *itemAt(int AIndex) const override;
    QLayoutItem *takeAt(int AIndex) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int AWidth) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &ARect) override;

private:
    // Places the items inside ARect (or only measures); returns the height used.
    int doLayout(const QRect &ARect, bool AMeasureOnly) const;
    int spacingOf(QStyle::PixelMetric AMetric, int AOwn) const;

    QList<QLayoutItem *> FItems;
    int FHorizontalSpacing;
    int FVerticalSpacing;
};
