#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <QDateTime>

#include <functional>

class QImage;
class TvaqTarnCameraQtFrame;

// The camera (fnDvwCamera): every show plays the live picture, leaving stops it. "Speichern"
// uploads the photo as JPEG "vaqTarnFoto_<yyyyMMddHHmmss>.jpg" (local time) to the business
// case or article the document-file model has current; success goes back, failure plays the
// picture again. An answer that arrives after the view was left does neither.
class TvaqTarnCameraView : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    TvaqTarnCameraView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TvaqTarnCameraQtFrame *vaqTarnCameraQtFrame1 = nullptr;

    // The local time of a photo's name (tests set their own).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    // "vaqTarnFoto_" + ATime as yyyyMMddHHmmss + ".jpg".
    static QString FotoFileName(const QDateTime &ATime);

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;

private:
    void OnBildUebernehmenFinished(const QImage &ABitmap);
    void UploadFinished(bool ASuccess);

    // Counts shows and closes; the answer of an upload of an older one is dropped.
    quint64 FShowGeneration = 0;
};
