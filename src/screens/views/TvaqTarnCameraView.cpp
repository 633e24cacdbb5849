/*
 * Takes a photo with the camera frame, encodes it as JPEG in memory and hands it to the
 * document-file model for upload. Taking the picture stops the camera; a failed encoding or upload
 * starts it again, while a successful upload leaves the view. A counter raised at each show and
 * each leaving ties an upload's answer to the show that started it.
 */
#include "TvaqTarnCameraView.h"

#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "screens/frames/TvaqTarnCameraQtFrame.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "util/VaqExceptionGuard.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const int cJpegQuality = 85;

} // namespace

TvaqTarnCameraView::TvaqTarnCameraView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("TvaqTarnCameraView"));
    auto *layout = new QVBoxLayout(pBaseViewContainer);
    layout->setContentsMargins(0, 0, 0, 0);
    vaqTarnCameraQtFrame1 = new TvaqTarnCameraQtFrame(pBaseViewContainer);
    vaqTarnCameraQtFrame1->setObjectName(QStringLiteral("vaqTarnCameraQtFrame1"));
    layout->addWidget(vaqTarnCameraQtFrame1);
}

QString TvaqTarnCameraView::FotoFileName(const QDateTime &ATime)
{
    // The name is exact to the second, so two photos taken within the same second get the same
    // name.
    return QStringLiteral("vaqTarnFoto_%1.jpg").arg(ATime.toString(QStringLiteral("yyyyMMddHHmmss")));
}

void TvaqTarnCameraView::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &)
{
    ++FShowGeneration;
    vaqTarnCameraQtFrame1->InitAsync(FvaqTarnApplGui, {});
    vaqTarnCameraQtFrame1->OnBildUebernehmenFinished = [this](const QImage &ABitmap) {
        OnBildUebernehmenFinished(ABitmap);
    };
    vaqTarnCameraQtFrame1->DoResize();
    vaqTarnCameraQtFrame1->StartCamera();
}

void TvaqTarnCameraView::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
    ++FShowGeneration;
    vaqTarnCameraQtFrame1->StoppCamera();
}

// The photo is encoded in memory: no temporary file is made or left behind.
void TvaqTarnCameraView::OnBildUebernehmenFinished(const QImage &ABitmap)
{
    vaqTarnCameraQtFrame1->StoppCamera();
    TvaqTarnDvwModel *model = GetTarnDvwModel();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::ReadWrite);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(cJpegQuality);
    // Without a model the test ends before anything is encoded.
    if (!model || !writer.write(ABitmap)) {
        if (FvaqTarnApplGui)
            FvaqTarnApplGui->LogCore()->LogFehler(QStringLiteral("Foto konnte nicht gespeichert werden"),
                                                   writer.errorString());
        vaqTarnCameraQtFrame1->StartCamera();
        return;
    }
    // Writing left the position at the end; without the rewind a reader would find no data.
    buffer.seek(0);
    // The buffer and its bytes are locals that end with this method, so the model has to take the
    // data during the call.
    model->AddDvwDok4CurrentDaten(
        FotoFileName(Clock()), &buffer,
        vaqGuarded(QStringLiteral("TvaqTarnCameraView.UploadFinished"),
                   [self = QPointer<TvaqTarnCameraView>(this), generation = FShowGeneration](bool ASuccess,
                                                                                              const QString &) {
                       // An upload started at generation 3 is ignored once leaving has raised the
                       // counter to 4, even if the view is shown again as 5.
                       if (self && self->FShowGeneration == generation)
                           self->UploadFinished(ASuccess);
                   }));
}

void TvaqTarnCameraView::UploadFinished(bool ASuccess)
{
    if (ASuccess)
        DoFinishBack();
    else
        vaqTarnCameraQtFrame1->StartCamera();
}
