#include "FakeCameraSource.h"

#include <QPainter>
#include <QVideoFrameFormat>

#include <cstring>

void FakeCameraSource::PushFrame(QSize ASize)
{
    QImage image(ASize, QImage::Format_ARGB32);
    image.fill(Colour);
    QPainter painter(&image);
    painter.fillRect(0, ASize.height() / 3, ASize.width(), ASize.height() / 6, Qt::white);
    painter.end();
    if (m_sink)
        m_sink->setVideoFrame(FrameOf(image));
}

QVideoFrame FakeCameraSource::FrameOf(const QImage &AImage)
{
    const QImage image = AImage.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::pixelFormatFromImageFormat(image.format())));
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y),
                    std::min<qsizetype>(frame.bytesPerLine(0), image.bytesPerLine()));
    frame.unmap();
    return frame;
}
