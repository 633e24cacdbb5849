#include "TViewInitialisierung.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TarnViewActions.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

TViewInitialisierung::TViewInitialisierung(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewInitialisierung"));

    pMain = new TvaqPanel(pBaseViewContainer);
    pMain->setObjectName(QStringLiteral("pMain"));
    pMain->setFixedSize(405, 265);
    auto *centre = new QGridLayout(pBaseViewContainer);
    centre->addWidget(pMain, 0, 0, Qt::AlignCenter);

    MemoInfo = new QPlainTextEdit(pMain);
    MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
    MemoInfo->setReadOnly(true);
    MemoInfo->setFocusPolicy(Qt::NoFocus);

    alMain = new TvaqActionList(this);
    actReload = new TvaqAction(QStringLiteral("Erneut versuchen"), this);
    actReload->setObjectName(QStringLiteral("actReload"));
    actReload->setVisible(false); // not even for the first paint before the show starts
    TarnViewOnExecute(actReload, this, QStringLiteral("TViewInitialisierung.actReload"), [this] { actReloadExecute(); });
    alMain->addAction(actReload);
    alMain->Loaded();

    btnReload = new TvaqcxButton(pMain);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    btnReload->setAction(actReload);
    btnReload->setAutoDefault(true); // Enter as well as Space
    btnReload->setMinimumHeight(41);
    if (TGuiSystem *gui = GuiSystem()) {
        gui->ecs_Normal_Schwarz.apply(MemoInfo);
        btnReload->setFont(gui->cxDefaultEditStyleController1.font());
    }

    auto *layout = new QVBoxLayout(pMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MemoInfo, 1);
    layout->addWidget(btnReload);
}

void TViewInitialisierung::OnViewShow(const TvaqTarnCargoParmsPtr &, bool &AAutoNotify)
{
    AAutoNotify = false;
    actReload->setVisible(false);
    TvaqTarnAppServerCore *core = FvaqTarnApplGui->AppServerCore();
    MemoInfo->setPlainText(QStringLiteral("Connecting to ") + core->AppServerUrl());
    FvaqTarnApplGui->LogCore()->LogInfo(MemoInfo->toPlainText(), QString());
    core->InitAsync([self = QPointer<TViewInitialisierung>(this)](bool ASuccess) {
        if (self)
            self->OnAppServerInitFinished(ASuccess);
    });
}

void TViewInitialisierung::OnAppServerInitFinished(bool ASuccess)
{
    if (ASuccess) {
        // The login view follows whether or not the field definitions could be loaded.
        FvaqTarnApplGui->Layoutmanager()->InitAsync([self = QPointer<TViewInitialisierung>(this)] {
            if (self)
                self->OnLayoutmanagerInitFinished();
        });
        return;
    }
    DoViewShowFinished();
    MemoInfo->setPlainText(QStringLiteral("Error while connecting to ") + FvaqTarnApplGui->AppServerCore()->AppServerUrl());
    FvaqTarnApplGui->LogCore()->LogFehler(QStringLiteral("vaqAppServer Connect"), MemoInfo->toPlainText());
    actReload->setVisible(true);
    btnReload->setFocus(Qt::OtherFocusReason);
}

void TViewInitialisierung::OnLayoutmanagerInitFinished()
{
    DoViewShowFinished();
    FvaqTarnApplGui->LogCore()->LogInfo(QString(), QString());
    DoFinish(TTarnViewName::fnLogin, nullptr);
}

void TViewInitialisierung::actReloadExecute()
{
    DoFinish(TTarnViewName::fnInit, nullptr);
}
