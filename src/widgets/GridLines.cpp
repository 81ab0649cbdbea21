/*
 * Draws one row's share of the grid, so calling it for each row joins the pieces into full column
 * lines.
 */
#include "widgets/GridLines.h"
#include <QHeaderView>
#include <QPainter>

namespace GridLines {

QColor Colour()
{
    return QColor(0xC0, 0xC0, 0xC0);
}

void DrawRow(QPainter &Painter, const QHeaderView &Header, const QRect &RowRect, const QColor &Colour)
{
    int shown = 0;
    for (int c = 0; c < Header.count(); ++c)
        shown += Header.isSectionHidden(c) ? 0 : 1;
    if (shown < 2)
        return;
    Painter.save();
    Painter.setPen(Colour);
    Painter.drawLine(RowRect.left(), RowRect.bottom(), RowRect.right(), RowRect.bottom());
    for (int c = 0; c < Header.count(); ++c)
        if (!Header.isSectionHidden(c)) {
            // The last pixel inside the section: one at 100 that is 50 wide gets its line at 149,
            // following scrolling and moved columns.
            const int x = Header.sectionViewportPosition(c) + Header.sectionSize(c) - 1;
            Painter.drawLine(x, RowRect.top(), x, RowRect.bottom());
        }
    Painter.restore();
}

} // namespace GridLines
