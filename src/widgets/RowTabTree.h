#pragma once
// TRowTabTree: rows of cells edited in place, where Tab and Shift+Tab out of a cell
// editor go along the row to the next (previous) cell that can be edited, then on to
// the row below (above), as in a spreadsheet. A plain tree view steps to the same column
// of the row below instead, so the other cells of a row cannot be reached by Tab and
// what is typed next lands in another row's cell.
#include <QTreeWidget>
#include <functional>

class TRowTabTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // Which cells Tab stops at; by default those whose item can be edited.
    void SetCellEditable(std::function<bool(const QModelIndex &Cell)> Editable) { FCellEditable = std::move(Editable); }

protected:
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;

private:
    std::function<bool(const QModelIndex &Cell)> FCellEditable;
};
