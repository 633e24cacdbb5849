#include "VaqTestInput.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vaqtest {

QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

void click(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, at));
}

void tap(QWidget *widget, QPoint at)
{
    QWidget *window = widget->window();
    const QPoint point = widget->mapTo(window, at);
    QTest::touchEvent(window, touchScreen()).press(0, point, window);
    QTest::touchEvent(window, touchScreen()).release(0, point, window);
}

bool focusByTab(QWidget *widget)
{
    QWidget *window = widget->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    for (int i = 0; i < 100 && !widget->hasFocus(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return widget->hasFocus();
}

bool press(QWidget *widget, Input how)
{
    switch (how) {
    case Input::Mouse:
        click(widget, widget->rect().center());
        return true;
    case Input::Touch:
        tap(widget, widget->rect().center());
        return true;
    case Input::Keyboard:
        if (!focusByTab(widget))
            return false;
        QTest::keyClick(widget, Qt::Key_Space);
        return true;
    }
    return false;
}

} // namespace vaqtest
