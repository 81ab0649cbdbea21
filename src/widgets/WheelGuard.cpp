#include "widgets/WheelGuard.h"
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

class TWheelFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!Watched->isWidgetType())
            return false;
        if (Event->type() == QEvent::Polish) {
            WheelGuard::NoWheelFocus(static_cast<QWidget *>(Watched));
            return false;
        }
        if (Event->type() != QEvent::Wheel)
            return false;
        auto *w = static_cast<QWidget *>(Watched);
        if (!WheelGuard::IsGuarded(w))
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == w || w->isAncestorOf(focus)))
            return false;
        // Handed on to what holds the box, as if the box had ignored it: up the parents
        // until one takes it (the page's scroll area, the grid), passing other boxes
        // that have no focus either.
        auto *wheel = static_cast<QWheelEvent *>(Event);
        const QPointF global = wheel->globalPosition();
        for (QWidget *p = w->isWindow() ? nullptr : w->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
            if (WheelGuard::IsGuarded(p))
                continue;
            QWheelEvent handed(p->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                               wheel->modifiers(), wheel->phase(), wheel->inverted());
            // Only this filter's own copies reach the parents: they are not guarded again.
            QApplication::sendEvent(p, &handed);
            if (handed.isAccepted())
                break;
        }
        // Taken here: the application does not pass the original on to the parents too.
        Event->accept();
        return true;
    }
};

} // namespace

// The application gives a box that takes the focus by the wheel the focus before any
// filter sees the turn: such a box would take every turn that passes over it.
void WheelGuard::NoWheelFocus(QWidget *Widget)
{
    if (WheelGuard::IsGuarded(Widget) && (Widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        Widget->setFocusPolicy(Qt::StrongFocus);
}

namespace {

QPointer<TWheelFilter> &Filter()
{
    static QPointer<TWheelFilter> filter;
    return filter;
}

} // namespace

void WheelGuard::Install()
{
    if (Filter() || !qApp)
        return;
    Filter() = new TWheelFilter(qApp);
    qApp->installEventFilter(Filter());
    // Boxes made before (later ones are seen as they are polished).
    for (QWidget *w : QApplication::allWidgets())
        WheelGuard::NoWheelFocus(w);
}

bool WheelGuard::Installed()
{
    return !Filter().isNull();
}

bool WheelGuard::IsGuarded(const QWidget *Widget)
{
    if (!Widget)
        return false;
    if (qobject_cast<const QScrollBar *>(Widget))
        return false;
    return qobject_cast<const QComboBox *>(Widget) || qobject_cast<const QAbstractSpinBox *>(Widget)
           || qobject_cast<const QAbstractSlider *>(Widget);
}
