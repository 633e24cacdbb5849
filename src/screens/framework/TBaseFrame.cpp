#include "TBaseFrame.h"

#include "toolkit/actions/TvaqcxGroupBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

TBaseFrame::TBaseFrame(QWidget *AOwner)
    : QWidget(AOwner)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pBaseFrameContainer = new TvaqPanel(this);
    pBaseFrameContainer->setObjectName(QStringLiteral("pBaseFrameContainer"));
    layout->addWidget(pBaseFrameContainer, 1);
}

void TBaseFrame::OnInit(bool &)
{
}

void TBaseFrame::InitAsync(TvaqTarnApplGui *AvaqTarnApplGui, const std::function<void()> &AFinishedHandler)
{
    FpFrameinitFinishedHandler = AFinishedHandler;
    FvaqTarnApplGui = AvaqTarnApplGui;
    bool autoNotify = true;
    OnInit(autoNotify);
    if (autoNotify)
        DoNotifyFrameInitFinished();
}

void TBaseFrame::DoNotifyFrameInitFinished()
{
    FInitDone = true;
    // Copies: a handler may start the next InitAsync.
    if (const auto handler = FpFrameinitFinishedHandler)
        handler();
    if (const auto handler = OnFrameInitfinished)
        handler();
}

void TBaseFrame::DoResize()
{
    QResizeEvent event(size(), size());
    QCoreApplication::sendEvent(this, &event);
}

void TBaseFrame::DoFrameFinished(TTarnViewName AShowNextView, const TvaqTarnCargoParmsPtr &ACargoParams)
{
    if (const auto handler = OnFrameFinished)
        handler(this, AShowNextView, ACargoParams);
}

void TBaseFrame::DoStepDone()
{
    if (const auto handler = OnStepDone)
        handler();
}

TBaseFrameWithSidebar::TBaseFrameWithSidebar(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    pnlFaremSidebar = new TvaqPanel(this);
    pnlFaremSidebar->setObjectName(QStringLiteral("pnlFaremSidebar"));
    pnlFaremSidebar->setFixedWidth(185);
    auto *sidebar = new QVBoxLayout(pnlFaremSidebar);
    sidebar->addStretch(1);
    gbSidebarFunktionen = new TvaqcxGroupBox(QStringLiteral("Funktionen"), pnlFaremSidebar);
    gbSidebarFunktionen->setObjectName(QStringLiteral("gbSidebarFunktionen"));
    new QVBoxLayout(gbSidebarFunktionen);
    sidebar->addWidget(gbSidebarFunktionen);
    layout()->addWidget(pnlFaremSidebar);
}
