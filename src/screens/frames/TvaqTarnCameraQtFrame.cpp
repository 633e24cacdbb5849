#include "TvaqTarnCameraQtFrame.h"

#include "screens/frames/CameraFrameSource.h"
#include "toolkit/actions/TvaqAction.h"
#include "util/VaqExceptionGuard.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVideoSink>

namespace {

const QString cKeineKamera = QStringLiteral("Keine Kamera gefunden");

} // namespace

// Paints the last frame, kept in proportion, or a message on the dark pane.
class TvaqCameraPicture : public QWidget
{
public:
    explicit TvaqCameraPicture(QWidget *AParent) : QWidget(AParent)
    {
        setObjectName(QStringLiteral("CameraPicture"));
        setMinimumSize(160, 120);
        QFont big = font();
        big.setPixelSize(27);
        setFont(big);
    }

    QString Message;
    QVideoFrame Frame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(32, 32, 32));
        if (!Message.isEmpty()) {
            painter.setPen(Qt::white);
            painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, Message);
            return;
        }
        if (!Frame.isValid())
            return;
        const QImage image = Frame.toImage();
        if (image.isNull())
            return;
        const QSize size = image.size().scaled(this->size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), size);
        target.moveCenter(rect().center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
    }
};

TvaqTarnCameraQtFrame::TvaqTarnCameraQtFrame(QWidget *AOwner)
    : TvaqTarnCameraBaseFrame(AOwner), FVideoSink(new QVideoSink(this))
{
    gbEinstellungen->hide();
    FPicture = new TvaqCameraPicture(gbVorschau);
    auto *layout = new QVBoxLayout(gbVorschau);
    layout->addWidget(FPicture);
    connect(FVideoSink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &AFrame) {
        vaqGuard(QStringLiteral("TvaqTarnCameraQtFrame.videoFrameChanged"), [&] { FrameArrived(AFrame); });
    });
}

TvaqTarnCameraQtFrame::~TvaqTarnCameraQtFrame()
{
    if (FSource)
        FSource->stop();
}

void TvaqTarnCameraQtFrame::SetFrameSource(std::unique_ptr<CameraFrameSource> ASource)
{
    Q_ASSERT(!CameraInitDone());
    FSource = std::move(ASource);
}

QString TvaqTarnCameraQtFrame::PreviewMessage() const
{
    return FPicture->Message;
}

void TvaqTarnCameraQtFrame::DoCameraInit()
{
    if (!FSource)
        FSource = std::make_unique<CameraDeviceSource>();
    FSource->setVideoSink(FVideoSink);
    connect(FSource.get(), &CameraFrameSource::errorOccurred, this, [this](const QString &AText) {
        vaqGuard(QStringLiteral("TvaqTarnCameraQtFrame.errorOccurred"), [&] { CameraError(AText); });
    });
    if (!FSource->hasInput())
        ShowMessage(cKeineKamera);
}

void TvaqTarnCameraQtFrame::DoCameraPlay()
{
    if (!FSource || !FSource->hasInput())
        return;
    FLastFrame = QVideoFrame();
    FPicture->Frame = QVideoFrame();
    ShowMessage(QString());
    FPlaying = true;
    FSource->start();
}

void TvaqTarnCameraQtFrame::DoCameraStop()
{
    FPlaying = false;
    if (FSource)
        FSource->stop();
}

bool TvaqTarnCameraQtFrame::DoCameraCapture(QImage &ABitmap)
{
    if (!FPlaying || !FLastFrame.isValid())
        return false;
    ABitmap = FLastFrame.toImage();
    return !ABitmap.isNull();
}

void TvaqTarnCameraQtFrame::FrameArrived(const QVideoFrame &AFrame)
{
    if (!FPlaying)
        return;
    FLastFrame = AFrame;
    FPicture->Frame = AFrame;
    FPicture->update();
}

void TvaqTarnCameraQtFrame::CameraError(const QString &AText)
{
    LogFehler(AText, QString());
    FPlaying = false;
    FLastFrame = QVideoFrame();
    FPicture->Frame = QVideoFrame();
    ShowMessage(AText);
}

void TvaqTarnCameraQtFrame::ShowMessage(const QString &AText)
{
    FPicture->Message = AText;
    FPicture->update();
    actSpeichern->setEnabled(AText.isEmpty());
}
