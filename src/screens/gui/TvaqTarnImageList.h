#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <QStringList>

// A fixed list of pictures of one size, addressed by index as the screens' designs do.
// The pictures are SVG resources drawn at the list's size (and at twice that size for
// high-density screens).
class TvaqTarnImageList
{
public:
    TvaqTarnImageList(int size, const QStringList &resources);

    int size() const { return m_size; }
    QSize iconSize() const { return QSize(m_size, m_size); }
    int count() const { return int(m_icons.size()); }
    // A null icon for an index outside the list.
    QIcon icon(int index) const;
    // The picture at the list's size; a null pixmap outside the list.
    QPixmap pixmap(int index) const;
    // All pictures in index order, for widgets that take a whole list (GridView::setImages).
    const QList<QIcon> &icons() const { return m_icons; }

private:
    int m_size;
    QList<QIcon> m_icons;
};
