/*
 * Joins the default video input to a capture session and passes the camera's errors on as a
 * signal; without a device no camera is made, and start and stop do nothing.
 */
#include "CameraFrameSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>

CameraDeviceSource::CameraDeviceSource(QObject *parent) : CameraFrameSource(parent)
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull())
        return;
    m_camera = std::make_unique<QCamera>(device);
    m_session.setCamera(m_camera.get());
    connect(m_camera.get(), &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
        if (error != QCamera::NoError)
            Q_EMIT errorOccurred(text.isEmpty() ? QStringLiteral("Kamerafehler") : text);
    });
}

CameraDeviceSource::~CameraDeviceSource()
{
    // m_camera is declared after m_session and so is destroyed first; the session lets go of it
    // before that.
    m_session.setCamera(nullptr);
}

void CameraDeviceSource::setVideoSink(QVideoSink *sink)
{
    m_session.setVideoSink(sink);
}

void CameraDeviceSource::start()
{
    if (m_camera)
        m_camera->start();
}

void CameraDeviceSource::stop()
{
    if (m_camera)
        m_camera->stop();
}
