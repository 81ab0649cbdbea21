/*
 * Finds the cell that Tab or Shift+Tab leads to by walking the visual columns of a row and then
 * the rows the tree shows, leaving the choice of stops to the caller's predicate.
 */
#include "widgets/RowTabTree.h"
#include <QHeaderView>

QModelIndex CellAlongRow(const QTreeView &View, const QModelIndex &Current, bool Forward,
                         const std::function<bool(const QModelIndex &Cell)> &Stop)
{
    const QHeaderView *Header = View.header();
    const int Count = Header->count();
    const int Step = Forward ? 1 : -1;
    QModelIndex Row = Current.siblingAtColumn(0);
    int Visual = Header->visualIndex(Current.column());
    while (Row.isValid()) {
        for (Visual += Step; Visual >= 0 && Visual < Count; Visual += Step) {
            const int Column = Header->logicalIndex(Visual);
            if (View.isColumnHidden(Column))
                continue;
            const QModelIndex Cell = Row.siblingAtColumn(Column);
            if (Cell.isValid() && Stop(Cell))
                return Cell;
        }
        Row = Forward ? View.indexBelow(Row) : View.indexAbove(Row);
        if (Row.isValid())
            Row = Row.siblingAtColumn(0);
        // One position outside the row, because the inner loop steps before it tests: with 4
        // columns, forward starts at -1 and tries 0, backward starts at 4 and tries 3.
        Visual = Forward ? -1 : Count;
    }
    return {};   // past the first or the last cell: the editor closes
}
