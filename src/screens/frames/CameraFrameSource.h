#pragma once

#include <QMediaCaptureSession>
#include <QObject>
#include <QString>

#include <memory>

class QCamera;
class QVideoSink;

// Feeds the frames of a live picture into a video sink: the system's camera in the program,
// a maker of pictures in tests. Main thread.
class CameraFrameSource : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether there is a picture to show at all (false: no camera connected).
    virtual bool hasInput() const = 0;
    // Where the frames go (not owned); set once before the first start.
    virtual void setVideoSink(QVideoSink *sink) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The picture failed; the text says why.
    void errorOccurred(const QString &text);
};

// The system's default video input through Qt Multimedia.
class CameraDeviceSource : public CameraFrameSource
{
    Q_OBJECT

public:
    explicit CameraDeviceSource(QObject *parent = nullptr);
    ~CameraDeviceSource() override;

    bool hasInput() const override { return m_camera != nullptr; }
    void setVideoSink(QVideoSink *sink) override;
    void start() override;
    void stop() override;

private:
    QMediaCaptureSession m_session;
    std::unique_ptr<QCamera> m_camera; // none without a video input
};
