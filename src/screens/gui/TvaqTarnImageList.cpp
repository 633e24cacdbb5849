#include "TvaqTarnImageList.h"

#include "log/VaqLog.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace {

QPixmap render(QSvgRenderer &renderer, int size, qreal ratio)
{
    const int side = qRound(size * ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

TvaqTarnImageList::TvaqTarnImageList(int size, const QStringList &resources) : m_size(size)
{
    m_icons.reserve(resources.size());
    for (const QString &resource : resources) {
        QSvgRenderer renderer(resource);
        QIcon icon;
        if (renderer.isValid()) {
            icon.addPixmap(render(renderer, size, 1.0));
            icon.addPixmap(render(renderer, size, 2.0));
        } else {
            siMain().logError(QStringLiteral("Bild %1 nicht lesbar").arg(resource));
        }
        m_icons.append(icon);
    }
}

QIcon TvaqTarnImageList::icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
}

QPixmap TvaqTarnImageList::pixmap(int index) const
{
    return icon(index).pixmap(iconSize());
}
