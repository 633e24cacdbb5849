#pragma once

#include "GridTypes.h"

#include <QString>

// A band of a banded view: a caption over a group of columns.
class GridBand
{
public:
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    int width() const { return m_width; } // 0: the sum of its columns
    void setWidth(int width) { m_width = width; }
    GridBandFixed fixed() const { return m_fixed; }
    void setFixed(GridBandFixed fixed) { m_fixed = fixed; }
    // Per band; the view's customization switches apply on top.
    bool isMovable() const { return m_movable; }
    void setMovable(bool movable) { m_movable = movable; }
    bool isSizable() const { return m_sizable; }
    void setSizable(bool sizable) { m_sizable = sizable; }

private:
    QString m_caption;
    bool m_visible = true;
    int m_width = 0;
    GridBandFixed m_fixed = GridBandFixed::None;
    bool m_movable = true;
    bool m_sizable = true;
};
