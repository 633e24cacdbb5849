#pragma once

#include <QAction>
#include <QPointer>

// A menu item with cargo: three texts and three objects (not owned) for whoever fills and
// handles the menu, e.g. a layout name in vaqCargo1.
class TvaqMenuItem : public QAction
{
    Q_OBJECT
public:
    using QAction::QAction;

    QString vaqCargo1;
    QString vaqCargo2;
    QString vaqCargo3;
    QPointer<QObject> vaqObject1;
    QPointer<QObject> vaqObject2;
    QPointer<QObject> vaqObject3;
};

// The layout name a menu item stands for: vaqCargo1 of a TvaqMenuItem, else the caption.
inline QString vaqMenuItemLayoutName(const QAction *item)
{
    if (const auto *m = qobject_cast<const TvaqMenuItem *>(item))
        return m->vaqCargo1;
    return item ? item->text() : QString();
}
