#pragma once
// TRowTabTree: a flat list of rows with cells edited in place, where Tab and Shift+Tab
// out of a cell editor go along the row to the next (previous) cell, then on to the
// first (last) cell of the next (previous) row, as in a spreadsheet. A plain tree view
// steps to the same column of the row below instead, so the second cell of a row
// could not be reached by Tab.
#include <QTreeWidget>

class TRowTabTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
};
