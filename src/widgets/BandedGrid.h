#pragma once
// A banded grid: a tree view over a TBandedGridModel with a two-level header (band
// captions above column captions), the columns of fixed bands frozen at the left
// edge, check-box columns drawn centred, in-place editors chosen by the column's
// editor kind, a header menu (best fit, auto width) and incremental search on the
// first column.
//
// Check-box cells are read-only in the control: a left click on one is reported
// through CheckCellClicked and the owner decides what it means.
#include "widgets/BandCaptions.h"
#include "widgets/BandedGridModel.h"
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class QMenu;
class TBandedGrid;

class TBandedGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TBandedGridDelegate(TBandedGrid *Grid);
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override;
    void setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const override;
    // A closed editor goes once its own signals have returned (EditorKeeper).
    void destroyEditor(QWidget *Editor, const QModelIndex &Index) const override;
    bool eventFilter(QObject *Object, QEvent *Event) override;
    // The rectangle of a check-box cell's box.
    QRect CheckRect(const QStyleOptionViewItem &Option) const;

private:
    TBandedGrid *FGrid;
};

class TBandedGrid : public QTreeView {
    Q_OBJECT
public:
    explicit TBandedGrid(QWidget *Parent = nullptr);
    ~TBandedGrid() override;

    void SetGridModel(TBandedGridModel *Model);
    TBandedGridModel *GridModel() const { return FModel; }
    TBandHeader *BandedHeader() const { return FHeader; }

    // The focused row and column (the view's current index).
    TGridRow *FocusedRow() const;
    int FocusedColumn() const;
    void SetFocusedColumn(int Column);
    // Makes Row the focused row; with ClearSelection the only selected one.
    void FocusRow(TGridRow *Row, bool ClearSelection = true);
    // Several rows may be selected (extended selection) or only one.
    void SetMultiSelect(bool On);
    bool MultiSelect() const;

    // Widths: one column or all visible columns to their content; AutoWidth spreads the
    // visible columns over the grid's width.
    void FitColumn(int Column);
    void FitColumns();
    // Widens Column, when it is narrower, to show Row's text in it whole (an edit of the
    // cell was committed); never narrows it.
    void WidenToCell(int Column, const TGridRow *Row);
    // The widest a column is fitted to its texts.
    static constexpr int MaxFittedWidth = 600;
    void AutoWidth();
    // Applies visibility of columns and bands from the model.
    void ApplyColumnLayout();
    // Expands every group row.
    void ExpandGroups();
    // Goes to the next row (from the focused one, wrapping) whose first cell starts
    // with Text, letter case ignored, among the rows that can be seen; false when none.
    bool IncrementalSearch(const QString &Text);

    // Columns of the fixed bands, shown in the frozen overlay.
    QList<int> FrozenColumns() const;
    QTreeView *FrozenView() const { return FFrozen; }
    QMenu *HeaderMenu() const { return FHeaderMenu; }
    // The column whose header is under a point of the header, -1 elsewhere.
    int HeaderColumnAt(const QPoint &Pos) const;
    // Fills the header menu's enabled states for a popup at Pos (header coordinates):
    // the column under the pointer becomes the focused column.
    void PrepareHeaderMenu(const QPoint &Pos);

    // ---- row dragging ----
    // Where a point of the grid's viewport lies for a drop: a data cell, the indent
    // area of a row (the picture area at the left of the first column), or the empty
    // background below the rows.
    enum class THit { None, Cell, RowIndent, Background };
    struct TDropTarget {
        THit Hit = THit::None;
        TGridRow *Row = nullptr;
    };
    TDropTarget DropTargetAt(const QPoint &ViewportPos) const;
    // The same for a point of View's viewport, the grid's own or the frozen band's.
    TDropTarget DropTargetIn(const QWidget *View, const QPoint &Pos) const;
    // Rows may be dragged (from any column; CanBeginDrag decides) and dropped back
    // into this grid only. The owner answers and acts through the callbacks; a drag
    // without CanBeginDrag never starts.
    void SetRowDragEnabled(bool On);
    std::function<bool()> CanBeginDrag;
    std::function<bool(const TDropTarget &)> CanDrop;
    std::function<void(const TDropTarget &)> Drop;
    std::function<void()> DragEnded;
    bool Dragging() const { return FDragging; }
    // The selected rows in the order they were selected.
    QList<TGridRow *> SelectedRows() const;

    void keyboardSearch(const QString &Search) override;
    void scrollTo(const QModelIndex &Index, ScrollHint Hint = EnsureVisible) override;

signals:
    void FocusedRowChanged(TGridRow *Row);
    void FocusedColumnChanged(int Column);
    // A left click released over a data cell (the click has focused its row).
    void CellClicked(TGridRow *Row, int Column);
    void CellDoubleClicked(TGridRow *Row, int Column);
    // The button of a ButtonText / Button cell editor.
    void EditButtonClicked(TGridRow *Row, int Column);
    // An in-place editor closed after posting its value.
    void CellEditFinished(TGridRow *Row, int Column, const QString &Text);
    // The header menu is about to show for Column (-1: no column under the pointer).
    void HeaderMenuPrepared(int Column);
    // A combo editor's list closed on a choice, after the choice was posted.
    void EditorCloseUp(TGridRow *Row, int Column, const QString &Text);

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void currentChanged(const QModelIndex &Current, const QModelIndex &Previous) override;
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;
    // A committed text widens its column where it needs more room.
    void commitData(QWidget *Editor) override;
    // The margin around a cell's text, and the width a cell's text needs in Column with
    // it (0 for an empty text; Fm the grid's font): both asked once a column, not a cell.
    int CellMargin() const;
    int CellWidthNeeded(int Column, const TGridRow *Row, const QFontMetrics &Fm, int Margin) const;
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
    void startDrag(Qt::DropActions SupportedActions) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;

private:
    friend class TFrozenGridView;
    friend class TBandedGridDelegate;
    void HandleMouseRelease(QTreeView *View, QMouseEvent *Event);
    void HandleDoubleClick(QTreeView *View, QMouseEvent *Event);
    void StartRowDrag();
    // Drag events of either view, the point in that view's viewport.
    bool AcceptRowDrag(QWidget *View, QDropEvent *Event, bool Drop);
    void UpdateFrozenGeometry();
    void SyncFrozenView();
    int FrozenWidth() const;

    TBandedGridModel *FModel = nullptr;
    TBandHeader *FHeader = nullptr;
    TBandedGridDelegate *FDelegate = nullptr;
    QTreeView *FFrozen = nullptr;
    QMenu *FHeaderMenu = nullptr;
    QString FSearchText;
    qint64 FLastSearchMs = 0;
    TGridRow *FLastFocusedRow = nullptr;
    int FLastFocusedColumn = -1;
    bool FDragging = false;
    bool FMovingAlong = false; // an editor closes on Tab or Shift+Tab
    // The cell a typing editor (text, spin) edits and the text it held when it opened:
    // Escape puts that text back, as the editor posts every key at once.
    QPersistentModelIndex FEditCell;
    QString FTextAtOpen;
};
