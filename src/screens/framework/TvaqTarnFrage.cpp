#include "TvaqTarnFrage.h"

#include "TvaqTarnBaseView.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QMessageBox>
#include <QPointer>

namespace {

TvaqTarnBaseView *viewOf(QWidget *AWidget)
{
    for (QWidget *widget = AWidget; widget; widget = widget->parentWidget())
        if (auto *view = qobject_cast<TvaqTarnBaseView *>(widget))
            return view;
    return nullptr;
}

} // namespace

bool TarnFrage(QWidget *AParent, const QString &ACaption, const QString &AText, const QString &AObjectName)
{
    const QPointer<TvaqTarnBaseView> view = viewOf(AParent);
    QMessageBox frage(QMessageBox::Question, ACaption, AText, QMessageBox::Yes | QMessageBox::No, AParent);
    frage.setObjectName(AObjectName);
    frage.setTextFormat(Qt::PlainText);
    frage.setDefaultButton(QMessageBox::No);
    TvaqGuiFunctions::SetTouchSize(frage);
    const bool ja = frage.exec() == QMessageBox::Yes;
    frage.hide();
    // Closing the box gives the main window back no focus where no window manager does.
    if (view && view->isVisible()) {
        view->window()->activateWindow();
        view->FocusScanField();
    }
    return ja;
}
