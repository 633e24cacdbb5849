#pragma once

#include <QScrollArea>

// Holds a sidebar's upper function group. Where the sidebar is too short for everything (the
// number pad shown below), the group gives way: its buttons keep their height and scroll, by
// finger or by the scroll bar, so the groups below it stay whole and the window never grows.
// The area is shown while the group is shown (a view may hide the group).
class SidebarScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    SidebarScrollArea(QWidget *AGroup, QWidget *AParent);

    // The whole group, as long as there is room for it.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
};
