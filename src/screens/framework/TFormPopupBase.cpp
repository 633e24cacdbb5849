#include "TFormPopupBase.h"

#include "core/base/TTarnRegSettings.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "toolkit/edit/TvaqcxDBEdits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

TFormPopupBase::TFormPopupBase(QWidget *AOwner)
    : TvaqIndividualForm(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                     | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormPopupBase"));
    resize(624, 441);
    if (TvaqTarnApplGui *appl = GetTarnApplGui())
        setvaqRegistry(appl->RegSettings()->Registry());
}

TFormPopupBase::~TFormPopupBase()
{
    if (FModalLoop)
        FModalLoop->quit();
}

int TFormPopupBase::ShowModal()
{
    FModalResult = mrNone;
    // Centred on the active window (the main form); a stored placement overrides it on show.
    const QWidget *over = QApplication::activeWindow();
    const QRect area = over ? over->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), size()));
    move(area.center() - rect().center());
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    FModalLoop = &loop;
    const QPointer<TFormPopupBase> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (!self)
        return mrCancel; // freed while it was shown
    FModalLoop = nullptr;
    return FModalResult;
}

void TFormPopupBase::setModalResult(int AResult)
{
    FModalResult = AResult;
    close();
}

void TFormPopupBase::closeEvent(QCloseEvent *AEvent)
{
    TvaqIndividualForm::closeEvent(AEvent);
    if (AEvent->isAccepted() && FModalResult == mrNone)
        FModalResult = mrCancel;
}

void TFormPopupBase::hideEvent(QHideEvent *AEvent)
{
    TvaqIndividualForm::hideEvent(AEvent);
    if (FModalLoop && !AEvent->spontaneous())
        FModalLoop->quit();
}

TTarnPopupMemoForm::TTarnPopupMemoForm(QWidget *AOwner)
    : TFormPopupBase(AOwner)
{
    setObjectName(QStringLiteral("TarnPopupMemoForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    edtMemo = new TvaqcxDBRichEdit(this);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setAcceptRichText(false);
    edtMemo->setReadOnly(true);
    edtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edtMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(edtMemo);
}

int TTarnPopupMemoForm::RunPopup(std::unique_ptr<TTarnPopupMemoForm> APopup, const QString &ACaption,
                                 DataSource *ADataSoucre, const QString &AFieldName)
{
    APopup->setWindowTitle(ACaption);
    if (!APopup->DoAfterCreate())
        return 0;
    APopup->edtMemo->setDataSource(ADataSoucre);
    APopup->edtMemo->setDataField(AFieldName);
    return APopup->ShowModal();
}
