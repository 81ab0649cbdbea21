#include "widgets/WrapToolBar.h"
#include <QActionEvent>
#include <QLayout>
#include <QStyle>

TWrapToolBar::TWrapToolBar(const QString &Title, QWidget *Parent) : QToolBar(Title, Parent)
{
    // The tool bar's own layout keeps one row and hides what does not fit it; it is
    // kept (it owns the buttons) but places nothing.
    layout()->setEnabled(false);
    setMovable(false);
    setFloatable(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TWrapToolBar::Margin() const
{
    return style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this)
           + style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this);
}

int TWrapToolBar::Spacing() const
{
    return style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this);
}

QList<TWrapToolBar::TPlace> TWrapToolBar::Places(int Width, int *Height, int *Rows) const
{
    const int margin = Margin(), spacing = Spacing();
    const int right = qMax(0, Width - margin);
    QList<TPlace> places;
    QList<int> rowHeights;
    QList<int> rowOf;
    int x = margin, row = 0, rowHeight = 0;
    for (QAction *a : actions()) {
        QWidget *w = widgetForAction(a);
        if (!w || !a->isVisible())
            continue;
        const QSize size = w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(QSize(1, 1));
        if (x > margin && x + size.width() > right) {
            // A separator at the end of a row has nothing to separate.
            if (a->isSeparator())
                continue;
            rowHeights << rowHeight;
            ++row;
            x = margin;
            rowHeight = 0;
        }
        if (a->isSeparator() && x == margin)
            continue;
        places.append({w, QRect(QPoint(x, 0), size)});
        rowOf << row;
        x += size.width() + spacing;
        rowHeight = qMax(rowHeight, size.height());
    }
    rowHeights << rowHeight;
    // Each row as tall as its tallest button, the others centred in it.
    QList<int> tops;
    int y = margin;
    for (int h : rowHeights) {
        tops << y;
        y += h + spacing;
    }
    for (int i = 0; i < places.size(); ++i) {
        QRect &r = places[i].Rect;
        r.moveTop(tops.at(rowOf.at(i)) + (rowHeights.at(rowOf.at(i)) - r.height()) / 2);
    }
    if (Height)
        *Height = y - spacing + margin;
    if (Rows)
        *Rows = rowHeights.size();
    return places;
}

int TWrapToolBar::RowsHeight(int Width) const
{
    int height = 0;
    Places(Width, &height, nullptr);
    return height;
}

QSize TWrapToolBar::sizeHint() const
{
    // Every button in one row.
    int width = 2 * Margin(), height = 0;
    const QList<TPlace> row = Places(QWIDGETSIZE_MAX, &height, nullptr);
    for (const TPlace &p : row)
        width = qMax(width, p.Rect.right() + 1 + Margin());
    return {width, FHeight > 0 ? FHeight : height};
}

QSize TWrapToolBar::minimumSizeHint() const
{
    // The widest button whole.
    int width = 0;
    for (QAction *a : actions())
        if (QWidget *w = widgetForAction(a); w && a->isVisible())
            width = qMax(width, w->sizeHint().width());
    return {width + 2 * Margin(), FHeight > 0 ? FHeight : RowsHeight(width + 2 * Margin())};
}

void TWrapToolBar::Arrange()
{
    int height = 0, rows = 1;
    const QList<TPlace> places = Places(width(), &height, &rows);
    QList<QWidget *> placed;
    for (const TPlace &p : places) {
        p.Widget->setGeometry(p.Rect);
        placed << p.Widget;
    }
    for (QAction *a : actions())
        if (QWidget *w = widgetForAction(a)) {
            const bool show = placed.contains(w);
            if (w->isHidden() == show)
                w->setVisible(show);
        }
    FRows = rows;
    if (height != FHeight) {
        FHeight = height;
        updateGeometry();
    }
}

void TWrapToolBar::actionEvent(QActionEvent *Event)
{
    QToolBar::actionEvent(Event);
    // A changed caption reaches the button after the bar: it is placed once both know.
    if (Event->type() != QEvent::ActionChanged) {
        Arrange();
    } else if (!FArrangePosted) {
        // Many buttons change at once (enabled, checked): placed once for them all.
        FArrangePosted = true;
        QMetaObject::invokeMethod(this, [this] {
            FArrangePosted = false;
            Arrange();
        }, Qt::QueuedConnection);
    }
}

void TWrapToolBar::resizeEvent(QResizeEvent *Event)
{
    QToolBar::resizeEvent(Event);
    Arrange();
}

void TWrapToolBar::showEvent(QShowEvent *Event)
{
    QToolBar::showEvent(Event);
    Arrange();
}

void TWrapToolBar::changeEvent(QEvent *Event)
{
    QToolBar::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange)
        Arrange();
}
