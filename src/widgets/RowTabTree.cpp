#include "widgets/RowTabTree.h"

QModelIndex TRowTabTree::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    const QModelIndex current = currentIndex();
    if ((Action != MoveNext && Action != MovePrevious) || !current.isValid() || !model())
        return QTreeWidget::moveCursor(Action, Modifiers);
    const int columns = model()->columnCount(current.parent());
    const int rows = model()->rowCount(current.parent());
    int row = current.row(), column = current.column();
    do {
        column += Action == MoveNext ? 1 : -1;
        if (column >= columns) {
            column = 0;
            ++row;
        } else if (column < 0) {
            column = columns - 1;
            --row;
        }
        if (row < 0 || row >= rows)
            return {};   // past the first or the last cell: the editor closes
    } while (isColumnHidden(column));
    return model()->index(row, column, current.parent());
}
