#pragma once

#include <QString>

class QAction;
class QWidget;
class TvaqButton;

// A button of a screen's functions: bound to its action (caption, picture, enabled state, a
// press triggers it) and big enough for a finger.
TvaqButton *CreateTarnFunctionButton(const QString &AName, QAction *AAction, QWidget *AParent);
