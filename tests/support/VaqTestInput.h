#pragma once

#include <QPoint>

class QPointingDevice;
class QWidget;

namespace vaqtest {

// How a user presses a control.
enum class Input { Mouse, Touch, Keyboard };

QPointingDevice *touchScreen();

// Through the widget's window, so whatever lies on top at that point gets the event.
void click(QWidget *widget, QPoint at);
void tap(QWidget *widget, QPoint at);

// Activates the widget's window and presses Tab until the widget has the focus; false when
// it never gets it.
bool focusByTab(QWidget *widget);

// Presses the control in its middle: a click, a tap, or Tab until it has the focus and then
// Space. False when Tab never reaches it.
bool press(QWidget *widget, Input how);

} // namespace vaqtest
