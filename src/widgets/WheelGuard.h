#pragma once
// The mouse wheel over a list, a number box or a slider that does not have the focus
// scrolls what holds it (the page, the grid, the dock) instead of changing its value: a
// user scrolling a long page passes over such boxes and must not change settings he
// never touched. With the focus (clicked or tabbed into) the box takes the wheel as
// before. Scroll bars always take it.
//
// One filter for the whole application, installed once at start-up; every page, grid,
// dock and dialog is covered without doing anything itself.
class QEvent;
class QObject;
class QWidget;

namespace WheelGuard {

// Installs the filter on the application (once; later calls do nothing).
void Install();
bool Installed();
// Whether Widget is a box that takes the wheel only with the focus.
bool IsGuarded(const QWidget *Widget);
// A box takes the focus by a click or Tab, not by the wheel (the filter does this for
// every box as it is polished).
void NoWheelFocus(QWidget *Widget);

} // namespace WheelGuard
