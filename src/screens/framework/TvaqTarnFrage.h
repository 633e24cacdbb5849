#pragma once

#include <QString>

class QWidget;

// A question with the buttons "Ja" and "Nein" ("Nein" the default), its text shown as plain
// text, its buttons a finger's size, modal over AParent. Whichever button was pressed, the
// focus then goes back to the scan field of the view AParent lies in (with its highlight and
// its text selected), so the next scan lands there. True for "Ja".
bool TarnFrage(QWidget *AParent, const QString &ACaption, const QString &AText,
               const QString &AObjectName = QString());
