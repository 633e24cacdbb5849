#pragma once

#include "screens/frames/CameraFrameSource.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>

// A camera for tests: pushes made pictures into the sink as video frames (one at every start
// when AutoFrame is set, others with PushFrame) and counts what the frame asks of it.
//
//     auto source = std::make_unique<FakeCameraSource>();
//     FakeCameraSource *camera = source.get();
//     frame->SetFrameSource(std::move(source));
class FakeCameraSource : public CameraFrameSource
{
    Q_OBJECT

public:
    explicit FakeCameraSource(bool AHasInput = true) : HasInput(AHasInput) {}

    bool HasInput = true;
    bool AutoFrame = true;
    QColor Colour = QColor(200, 40, 30);
    int Sinks = 0;  // setVideoSink calls: once per camera initialisation
    int Starts = 0;
    int Stops = 0;
    bool Running = false;

    bool hasInput() const override { return HasInput; }
    void setVideoSink(QVideoSink *sink) override
    {
        ++Sinks;
        m_sink = sink;
    }
    void start() override
    {
        ++Starts;
        Running = true;
        if (AutoFrame)
            PushFrame();
    }
    void stop() override
    {
        ++Stops;
        Running = false;
    }

    // A picture of Colour with a white bar, as a BGRA video frame into the sink.
    void PushFrame(QSize ASize = QSize(320, 240));
    void Fail(const QString &AText) { Q_EMIT errorOccurred(AText); }

    static QVideoFrame FrameOf(const QImage &AImage);

private:
    QPointer<QVideoSink> m_sink;
};
