#pragma once

#include "screens/framework/TBaseFrame.h"

#include <QImage>

#include <functional>

class TvaqAction;
class TvaqActionList;
class TvaqButton;

// The photo taken with "Speichern"; the handler must be done with it when it returns.
using TvaqTarnBildUebernehmenFinishedEvent = std::function<void(const QImage &ABitmap)>;

// A live camera picture with "Speichern" (take a photo and hand it to
// OnBildUebernehmenFinished) and "Verwerfen" (no effect). A concrete camera overrides the four
// DoCamera operations; the camera is initialised once per frame, then only played and stopped.
//
//     frame->InitAsync(appl, {});
//     frame->OnBildUebernehmenFinished = [this](const QImage &photo) { ... };
//     frame->StartCamera();
class TvaqTarnCameraBaseFrame : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TvaqTarnCameraBaseFrame(QWidget *AOwner = nullptr);

    TvaqcxGroupBox *gbEinstellungen = nullptr; // top
    TvaqcxGroupBox *gbVorschau = nullptr;      // the live picture; no layout of its own
    TvaqcxGroupBox *gbFunktionen = nullptr;    // bottom, buttons on the right
    TvaqButton *btnSpeichern = nullptr;
    TvaqButton *btnVerwerfen = nullptr;
    TvaqActionList *alCameraBaseFrame = nullptr;
    TvaqAction *actSpeichern = nullptr;
    TvaqAction *actVerwerfen = nullptr;

    TvaqTarnBildUebernehmenFinishedEvent OnBildUebernehmenFinished;

    // The initialisation step, then DoCameraPlay.
    void StartCamera();
    void StoppCamera();
    // DoCameraInit has run (once per frame).
    bool CameraInitDone() const { return FCameraInitDone; }

protected:
    // The initialisation step.
    void OnInit(bool &AAutoNotify) override;

    // Empty in the base.
    virtual void DoCameraInit() {}
    virtual void DoCameraPlay() {}
    virtual void DoCameraStop() {}
    // Copies the current picture into ABitmap; false when there is none (the base has none).
    virtual bool DoCameraCapture(QImage &ABitmap);

    // Reports through the status channel of the application object given to InitAsync.
    void LogFehler(const QString &AShort, const QString &ALong) const;
    void LogWarnung(const QString &AShort, const QString &ALong) const;

private:
    void InitCamera();
    void actSpeichernExecute();
    void actVerwerfenExecute() {}

    // The picture being taken; null outside a capture.
    QImage FCurrentBitmap;
    bool FCameraInitDone = false;
};
