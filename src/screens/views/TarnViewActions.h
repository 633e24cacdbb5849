#pragma once

#include <QString>

#include <functional>

class QWidget;
class QObject;
class TvaqAction;
class TvaqActionList;
class TvaqcxButton;

// The actions and buttons of the document screens, made alike.

// An action owned by AOwner in AList with the caption and the picture AImageIndex of the
// 32-pixel image list (the list shows the pictures of the GUI data module once one exists).
TvaqAction *TarnViewAction(QObject *AOwner, TvaqActionList *AList, const char *AName, const QString &ACaption,
                           int AImageIndex);

// A touch-sized button in AParent bound to AAction; it never takes the focus, so a tap leaves
// the focus where the user was typing.
TvaqcxButton *TarnViewButton(QWidget *AParent, const char *AName, TvaqAction *AAction);

// Runs AExecute when AAction is triggered, under the shared guard (AWhere names the handler).
void TarnViewOnExecute(TvaqAction *AAction, QObject *AContext, const QString &AWhere, std::function<void()> AExecute);
