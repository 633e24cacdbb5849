#include "TvaqTarnCameraBaseFrame.h"

#include "core/base/TvaqTarnLogCore.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnFunctionButton.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "util/VaqExceptionGuard.h"

#include <QHBoxLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

const QString cFotoFehlgeschlagen = QStringLiteral("Foto konnte nicht aufgenommen werden");

} // namespace

TvaqTarnCameraBaseFrame::TvaqTarnCameraBaseFrame(QWidget *AOwner) : TBaseFrame(AOwner)
{
    auto *layout = new QVBoxLayout(pBaseFrameContainer);
    gbEinstellungen = new TvaqcxGroupBox(QStringLiteral("Einstellungen"), pBaseFrameContainer);
    gbEinstellungen->setObjectName(QStringLiteral("gbEinstellungen"));
    gbVorschau = new TvaqcxGroupBox(QStringLiteral("Vorschau"), pBaseFrameContainer);
    gbVorschau->setObjectName(QStringLiteral("gbVorschau"));
    gbFunktionen = new TvaqcxGroupBox(pBaseFrameContainer);
    gbFunktionen->setObjectName(QStringLiteral("gbFunktionen"));
    layout->addWidget(gbEinstellungen);
    layout->addWidget(gbVorschau, 1);
    layout->addWidget(gbFunktionen);

    alCameraBaseFrame = new TvaqActionList(this);
    alCameraBaseFrame->setObjectName(QStringLiteral("alCameraBaseFrame"));
    if (GuiSystem())
        alCameraBaseFrame->setImages(GuiSystem()->Img16.icons());
    actSpeichern = new TvaqAction(QStringLiteral("Speichern"), this);
    actSpeichern->setObjectName(QStringLiteral("actSpeichern"));
    actSpeichern->setImageIndex(2);
    actVerwerfen = new TvaqAction(QStringLiteral("Verwerfen"), this);
    actVerwerfen->setObjectName(QStringLiteral("actVerwerfen"));
    actVerwerfen->setImageIndex(3);
    alCameraBaseFrame->addAction(actSpeichern);
    alCameraBaseFrame->addAction(actVerwerfen);
    alCameraBaseFrame->Loaded();
    connect(actSpeichern, &QAction::triggered, this, [this] {
        vaqGuard(QStringLiteral("TvaqTarnCameraBaseFrame.actSpeichern"), [this] { actSpeichernExecute(); });
    });
    connect(actVerwerfen, &QAction::triggered, this, [this] { actVerwerfenExecute(); });

    auto *buttons = new QHBoxLayout(gbFunktionen);
    buttons->addStretch(1);
    btnSpeichern = CreateTarnFunctionButton(QStringLiteral("btnSpeichern"), actSpeichern, gbFunktionen);
    btnVerwerfen = CreateTarnFunctionButton(QStringLiteral("btnVerwerfen"), actVerwerfen, gbFunktionen);
    buttons->addWidget(btnSpeichern);
    buttons->addWidget(btnVerwerfen);
}

void TvaqTarnCameraBaseFrame::OnInit(bool &)
{
    InitCamera();
}

void TvaqTarnCameraBaseFrame::InitCamera()
{
    FCurrentBitmap = QImage();
    if (FCameraInitDone)
        return;
    DoCameraInit();
    FCameraInitDone = true;
}

void TvaqTarnCameraBaseFrame::StartCamera()
{
    InitCamera();
    DoCameraPlay();
}

void TvaqTarnCameraBaseFrame::StoppCamera()
{
    DoCameraStop();
}

bool TvaqTarnCameraBaseFrame::DoCameraCapture(QImage &)
{
    return false;
}

// A capture that fails or throws hands nothing on: no empty picture is stored, the live
// picture stays for another try.
void TvaqTarnCameraBaseFrame::actSpeichernExecute()
{
    const auto release = qScopeGuard([this] { FCurrentBitmap = QImage(); });
    FCurrentBitmap = QImage();
    bool captured = false;
    QString error;
    if (!vaqTry(QStringLiteral("TvaqTarnCameraBaseFrame.DoCameraCapture"),
                [this, &captured] { captured = DoCameraCapture(FCurrentBitmap); }, &error))
        LogFehler(error, QString());
    if (!captured || FCurrentBitmap.isNull()) {
        LogWarnung(cFotoFehlgeschlagen, QString());
        return;
    }
    if (const auto handler = OnBildUebernehmenFinished)
        handler(FCurrentBitmap);
}

void TvaqTarnCameraBaseFrame::LogFehler(const QString &AShort, const QString &ALong) const
{
    if (FvaqTarnApplGui)
        FvaqTarnApplGui->LogCore()->LogFehler(AShort, ALong);
}

void TvaqTarnCameraBaseFrame::LogWarnung(const QString &AShort, const QString &ALong) const
{
    if (FvaqTarnApplGui)
        FvaqTarnApplGui->LogCore()->LogWarnung(AShort, ALong);
}
