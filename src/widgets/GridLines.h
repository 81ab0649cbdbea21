#pragma once
// Grid lines of a tree view used as a grid: the rows and columns of cells drawn as
// lines, so that empty cells show where they are.
#include <QColor>

class QHeaderView;
class QPainter;
class QRect;

namespace GridLines {
// Silver, as the grids of the program draw their lines.
QColor Colour();
// Draws, after the row itself, a line under the row and one at the right edge of
// every shown column. Nothing when fewer than two columns show.
void DrawRow(QPainter &Painter, const QHeaderView &Header, const QRect &RowRect, const QColor &Colour = GridLines::Colour());
}
