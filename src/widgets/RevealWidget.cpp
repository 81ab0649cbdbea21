#include "widgets/RevealWidget.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

bool RevealWidget(QWidget *Target)
{
    if (!Target)
        return false;
    // The pages that hold it, from the inside out.
    for (QWidget *w = Target; w; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    // Pages just brought to the front, or built a moment ago, have their places only
    // once their layouts ran; they run now, not at the next turn of the event loop.
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *w = Target->window(); w; ) {
        if (QLayout *l = w->layout())
            l->activate();
        QWidget *next = nullptr;
        for (QWidget *c = Target; c && c != w; c = c->parentWidget())
            next = c;
        w = next;
    }
    // Each scroll area on its way, from the inside out: the sheet with its tabs,
    // then the control itself.
    for (QWidget *w = Target->parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget())
            continue;
        if (area->widgetResizable())
            area->setWidgetResizable(true);   // takes the laid-out height of its page at once
        QWidget *sheet = nullptr;
        for (QWidget *c = Target->parentWidget(); c && c != area->widget(); c = c->parentWidget())
            if (qobject_cast<QTabWidget *>(c)) {
                sheet = c;
                break;
            }
        if (sheet)
            area->ensureWidgetVisible(sheet, 0, 0);
        area->ensureWidgetVisible(Target);
    }
    return Target->isVisible();
}
