#include "TvaqTarnBaseView.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "screens/framework/SidebarScrollArea.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "settings/TvaqXmlSettings.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "toolkit/actions/TvaqcxGroupBox.h"
#include "util/VaqExceptionGuard.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QVBoxLayout>

// Handlers are copied before they run: a navigation inside one rebinds them.

namespace {

const QString cFunktionen = QStringLiteral("Funktionen");

void paintWhite(QWidget *AWidget)
{
    QPalette palette = AWidget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    AWidget->setPalette(palette);
    AWidget->setAutoFillBackground(true);
}

TvaqcxGroupBox *functionGroup(const QString &AName, QWidget *AParent)
{
    auto *group = new TvaqcxGroupBox(cFunktionen, AParent);
    group->setObjectName(AName);
    new QVBoxLayout(group);
    return group;
}

} // namespace

TvaqTarnBaseView::TvaqTarnBaseView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqIndividualForm(AOwner)
    , FvaqTarnApplGui(AvaqTarnApplGui)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pBaseViewContainer = new TvaqPanel(this);
    pBaseViewContainer->setObjectName(QStringLiteral("pBaseViewContainer"));
    paintWhite(pBaseViewContainer);
    layout->addWidget(pBaseViewContainer, 1);
}

TvaqTarnBaseView::~TvaqTarnBaseView() = default;

void TvaqTarnBaseView::RegisterTarnView(TTarnViewName AvaqTarnFrame, const TvaqTarnViewClass &AClass)
{
    TvaqTarnViewManager::RegisterView(AvaqTarnFrame, AClass);
}

void TvaqTarnBaseView::SetMainSubHeaderText(const QString &AText)
{
    if (const auto handler = OnSetMainSubHeaderText)
        handler(AText);
}

QString TvaqTarnBaseView::GetMainHeaderText() const
{
    return TarnViewNameCaption(FViewName);
}

void TvaqTarnBaseView::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &)
{
}

void TvaqTarnBaseView::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &)
{
}

void TvaqTarnBaseView::DoViewShow(const TvaqTarnCargoParmsPtr &ACargoParams)
{
    // Taken before OnViewShow: a view that navigates away inside it closes this show.
    const quint64 generation = ++FShowGeneration;
    bool autoNotify = true;
    OnViewShow(ACargoParams, autoNotify);
    // Keys typed while the view loads go to the field they are meant for.
    FocusScanField();
    if (autoNotify)
        QMetaObject::invokeMethod(
            this, [this, generation] { QueuedShowFinished(generation); }, Qt::QueuedConnection);
}

void TvaqTarnBaseView::QueuedShowFinished(quint64 AShowGeneration)
{
    if (AShowGeneration != FShowGeneration)
        return; // closed or shown again since
    vaqGuard(QStringLiteral("TvaqTarnBaseView.DoViewShowFinished"), [this] { DoViewShowFinished(); });
}

void TvaqTarnBaseView::DoViewShowFinished()
{
    if (const auto handler = OnViewShowFinished)
        handler(this);
    AfterViewShowFinished();
    FInitDone = true;
    FocusScanField();
}

void TvaqTarnBaseView::FocusScanField()
{
    QWidget *field = GetScanField();
    if (!field || !isVisible() || !field->isVisible() || !field->isEnabled())
        return;
    field->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else if (auto *spinBox = qobject_cast<QAbstractSpinBox *>(field))
        spinBox->selectAll();
}

bool TvaqTarnBaseView::ScannModus() const
{
    bool scannModus = false;
    if (FvaqTarnApplGui && FvaqTarnApplGui->AppServerCore())
        vaqTry(QStringLiteral("TvaqTarnBaseView.ScannModus"), [&] {
            scannModus = FvaqTarnApplGui->AppServerCore()->Settings()->ReadBoolean(QStringLiteral("Allgemein"),
                                                                                  QStringLiteral("ScannModus"));
        });
    return scannModus;
}

void TvaqTarnBaseView::DoFinish(TTarnViewName AShowNextView, const TvaqTarnCargoParmsPtr &ACargoParams)
{
    DoFinishInt({AShowNextView, false, ACargoParams});
}

void TvaqTarnBaseView::DoFinishBack()
{
    DoFinishInt({TTarnViewName::fnUnknown, true, nullptr});
}

void TvaqTarnBaseView::DoFinishInt(const TvaqTarnViewFinishedResult &AViewResult)
{
    if (const auto handler = OnViewFinished)
        handler(AViewResult);
}

TvaqTarnCargoParmsPtr TvaqTarnBaseView::DoNotifyViewClose()
{
    ++FShowGeneration;
    TvaqTarnCargoParmsPtr cargo;
    GetCargoParams4LastView(cargo);
    return cargo;
}

void TvaqTarnBaseView::OnFormReady()
{
    if (const auto handler = OnViewReady)
        vaqGuard(QStringLiteral("TvaqTarnBaseView.OnViewReady"), handler);
}

TvaqTarnBaseViewWithSidebar::TvaqTarnBaseViewWithSidebar(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    pnlSidebar = new TvaqPanel(this);
    pnlSidebar->setObjectName(QStringLiteral("pnlSidebar"));
    pnlSidebar->setFixedWidth(185);
    paintWhite(pnlSidebar);
    auto *sidebar = new QVBoxLayout(pnlSidebar);
    gbFunktionenOben = functionGroup(QStringLiteral("gbFunktionenOben"), pnlSidebar);
    gbFunktionenUnten = functionGroup(QStringLiteral("gbFunktionenUnten"), pnlSidebar);
    sidebar->addWidget(new SidebarScrollArea(gbFunktionenOben, pnlSidebar));
    sidebar->addStretch(1);
    sidebar->addWidget(gbFunktionenUnten);
    layout()->addWidget(pnlSidebar);
}
