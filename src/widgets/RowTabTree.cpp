#include "widgets/RowTabTree.h"

QModelIndex TRowTabTree::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    const QModelIndex current = currentIndex();
    if ((Action != MoveNext && Action != MovePrevious) || !current.isValid() || !model())
        return QTreeWidget::moveCursor(Action, Modifiers);
    const bool forward = Action == MoveNext;
    QModelIndex row = current.siblingAtColumn(0);
    int column = current.column();
    while (row.isValid()) {
        column += forward ? 1 : -1;
        if (column < 0 || column >= model()->columnCount(row.parent())) {
            // On to the row below (above) in the order the tree shows them.
            row = forward ? indexBelow(row) : indexAbove(row);
            if (!row.isValid())
                break;
            row = row.siblingAtColumn(0);
            column = forward ? -1 : model()->columnCount(row.parent());
            continue;
        }
        const QModelIndex cell = row.siblingAtColumn(column);
        const bool editable = FCellEditable ? FCellEditable(cell) : bool(model()->flags(cell) & Qt::ItemIsEditable);
        if (!isColumnHidden(column) && editable)
            return cell;
    }
    return {};   // past the first or the last cell: the editor closes
}
