#pragma once

#include "screens/frames/TvaqTarnCameraBaseFrame.h"

#include <QVideoFrame>

#include <memory>

class CameraFrameSource;
class QVideoSink;
class TvaqCameraPicture;

// The program's camera: the frames of a frame source (the system's default camera unless
// another was set) go into the frame's own video sink and are painted in gbVorschau; a photo
// is a copy of the last frame since the camera was played. Without a video input, or after a
// camera error, the pane shows "Keine Kamera gefunden" or the error text and "Speichern" is
// disabled.
class TvaqTarnCameraQtFrame : public TvaqTarnCameraBaseFrame
{
    Q_OBJECT

public:
    explicit TvaqTarnCameraQtFrame(QWidget *AOwner = nullptr);
    ~TvaqTarnCameraQtFrame() override;

    // Takes the source the camera is made of; only before the camera was initialised.
    void SetFrameSource(std::unique_ptr<CameraFrameSource> ASource);

    // The text the pane shows instead of the picture; empty while it shows the picture.
    QString PreviewMessage() const;
    // A frame arrived since the camera was last played.
    bool HasPicture() const { return FLastFrame.isValid(); }

protected:
    void DoCameraInit() override;
    void DoCameraPlay() override;
    void DoCameraStop() override;
    bool DoCameraCapture(QImage &ABitmap) override;

private:
    void FrameArrived(const QVideoFrame &AFrame);
    void CameraError(const QString &AText);
    // An empty text shows the picture and enables "Speichern"; any other disables it.
    void ShowMessage(const QString &AText);

    QVideoSink *FVideoSink = nullptr;
    std::unique_ptr<CameraFrameSource> FSource;
    TvaqCameraPicture *FPicture = nullptr;
    QVideoFrame FLastFrame;
    bool FPlaying = false;
};
