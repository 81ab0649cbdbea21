#pragma once
// A turn of the mouse wheel over a widget, as the window system delivers it to the
// widget under the mouse (an event of the window system's, which the widget's parents
// get when the widget leaves it): Steps notches, positive away from the user (up),
// negative towards the user (down). Whether the event was taken is returned.
#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

inline bool WheelOver(QWidget *Widget, int Steps, QPoint At = QPoint(-1, -1))
{
    if (At == QPoint(-1, -1))
        At = Widget->rect().center();
    const QPointF global = Widget->mapToGlobal(QPointF(At));
    QWheelEvent wheel(QPointF(At), global, QPoint(), QPoint(0, 120 * Steps), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // sendEvent would make it the program's own event, which goes to the widget alone.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(Widget, &wheel);
    return wheel.isAccepted();
}
