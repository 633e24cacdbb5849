/*
 * Builds the actions of the document screens, the buttons bound to them and their guarded
 * handlers. A view creates an action in its list first, then passes it to the other two functions.
 */
#include "TarnViewActions.h"

#include "screens/gui/TGuiSystem.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqActionList.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "util/VaqExceptionGuard.h"

TvaqAction *TarnViewAction(QObject *AOwner, TvaqActionList *AList, const char *AName, const QString &ACaption,
                           int AImageIndex)
{
    // The pictures are set only while the list has none, so the first action made with a GUI
    // system brings them in.
    if (GuiSystem() && AList->Images().isEmpty())
        AList->setImages(GuiSystem()->Img32.icons());
    auto *action = new TvaqAction(ACaption, AOwner);
    action->setObjectName(QString::fromLatin1(AName));
    action->setImageIndex(AImageIndex);
    AList->addAction(action);
    return action;
}

TvaqcxButton *TarnViewButton(QWidget *AParent, const char *AName, TvaqAction *AAction)
{
    auto *button = new TvaqcxButton(AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(32, 32));
    button->setMinimumHeight(53);
    button->setAction(AAction);
    return button;
}

void TarnViewOnExecute(TvaqAction *AAction, QObject *AContext, const QString &AWhere, std::function<void()> AExecute)
{
    // AContext limits the connection: once it is destroyed, the handler no longer runs.
    QObject::connect(AAction, &QAction::triggered, AContext,
                     [AWhere, execute = std::move(AExecute)] { vaqGuard(AWhere, execute); });
}
