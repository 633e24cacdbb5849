#include "TvaqTarnFunctionButton.h"

#include "toolkit/actions/TvaqcxButton.h"

TvaqButton *CreateTarnFunctionButton(const QString &AName, QAction *AAction, QWidget *AParent)
{
    auto *button = new TvaqButton(AParent);
    button->setObjectName(AName);
    button->setMinimumSize(200, 60);
    button->setAction(AAction);
    return button;
}
