#pragma once
// TRowTabTree and TRowTabView: rows of cells edited in place, where Tab and Shift+Tab out of a cell
// editor go along the row to the next (previous) cell that can be edited, then on to
// the row below (above), as in a spreadsheet. A plain tree view steps to the same column
// of the row below instead, so the other cells of a row cannot be reached by Tab and
// what is typed next lands in another row's cell.
#include <QTreeWidget>
#include <functional>

// The cell Tab (Forward) or Shift+Tab goes to from Current in View: along its row in
// the order the columns are shown, the next visible one Stop accepts, then on to the
// row below (above) in the order the tree shows its rows; an invalid index past the
// first or the last cell.
QModelIndex CellAlongRow(const QTreeView &View, const QModelIndex &Current, bool Forward,
                         const std::function<bool(const QModelIndex &Cell)> &Stop);

// The rule above as a view's Tab: TView is QTreeView or QTreeWidget.
template <class TView>
class TRowTabBase : public TView {
public:
    using TView::TView;
    // Which cells Tab stops at; by default those whose item can be edited.
    void SetCellEditable(std::function<bool(const QModelIndex &Cell)> Editable) { FCellEditable = std::move(Editable); }

protected:
    QModelIndex moveCursor(QAbstractItemView::CursorAction Action, Qt::KeyboardModifiers Modifiers) override
    {
        const QModelIndex current = this->currentIndex();
        if ((Action != QAbstractItemView::MoveNext && Action != QAbstractItemView::MovePrevious) || !current.isValid()
            || !this->model())
            return TView::moveCursor(Action, Modifiers);
        return CellAlongRow(*this, current, Action == QAbstractItemView::MoveNext, [this](const QModelIndex &Cell) {
            return FCellEditable ? FCellEditable(Cell) : bool(Cell.flags() & Qt::ItemIsEditable);
        });
    }

private:
    std::function<bool(const QModelIndex &Cell)> FCellEditable;
};

// Over items of its own.
class TRowTabTree : public TRowTabBase<QTreeWidget> {
public:
    using TRowTabBase<QTreeWidget>::TRowTabBase;
};

// Over a model of the caller's.
class TRowTabView : public TRowTabBase<QTreeView> {
public:
    using TRowTabBase<QTreeView>::TRowTabBase;
};
