#pragma once
// The tables grid (tlTables): refresh from the generator library, the cells each
// object kind may edit, text edits written to the objects at once, the check-box
// commands (one object, or every object of a group), the object order and the
// link between the grid's focused row and the library's current object.
#include "designer/DesignerHost.h"
#include "designer/TablesGridModel.h"
#include <QObject>
#include <QPoint>

class KXPDatabase;
class TAppContext;
class TBandedGrid;
class TCurrentObjects;

class TTablesGridController : public QObject {
    Q_OBJECT
public:
    TTablesGridController(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host, TDesignerState &State,
                          TBandedGrid *Grid, QObject *Parent = nullptr);

    TTablesGridModel *Model() const { return FModel; }
    TBandedGrid *Grid() const { return FGrid; }

    // The column-position cache and the column sets.
    void UpdateTableGridIndexes();
    // Refreshes every object row from the library and shows the Tables tab; nothing
    // when the grid has no rows.
    void ShowTableGrid();
    // Captions, editors and visibility of every column as set up at start.
    void SetupTableGridColumns();
    // Gives each group's objects the group's order numbers, sorted, in row order.
    void SaveTableOrder();
    void UpdateGroupCheckState(int Column) { FModel->UpdateGroupCheckState(Column); }
    void UpdateAllGroupCheckStates() { FModel->UpdateAllGroupCheckStates(); }
    // Rebuilds one object's row from the library (the row under its group); null when
    // the object or its row is missing.
    TGridRow *LoadRow(const QString &Name);

    // ---- grid events ----
    void tlTablesFocusedNodeChanged(TGridRow *Row);
    void tlTablesFocusedColumnChanged(int Column);
    // Whether the focused column may be edited for Row.
    bool tlTablesChangeCell(const TGridRow *Row) const;
    void tlTablesEditValueChanged(TGridRow *Row, int Column, const QString &Text);
    void tlTablesEdited(int Column, const QString &Text);
    void tlTablesDblClick(TGridRow *Row, int Column);
    // A left click on a cell: the check-box commands.
    void tlTablesMouseUp(TGridRow *Row, int Column);

    // The object a row names; null for a group row or an unknown name.
    KXPTable *TableOf(const TGridRow *Row) const;

    // ---- reordering rows by drag (inside one group) ----
    // The rows selected in the grid, in selection order.
    QList<TGridRow *> SelectedRows() const;
    // A drag may start from the Table Name column while no drop is being processed.
    bool tlTablesBeginDragNode() const;
    // Target null: the empty area below the rows. Accepted for an object row of the
    // first selected row's group, or for the empty area.
    bool tlTablesDragOver(const QList<TGridRow *> &Selected, const TGridRow *Target) const;
    // Moves the selected rows of the first selected row's group: before Target, or to
    // the end of the group (Target null); sets the drop marker.
    void tlTablesDragDrop(const QList<TGridRow *> &Selected, TGridRow *Target);
    // After a drop: the order numbers, the current object and the tree follow.
    void tlTablesEndDrag();
    int DropMarker() const { return FDropMarker; }

signals:
    // The editors of other areas, asked for by buttons and double clicks.
    void CaptionEditorRequested(const QString &Name);
    void FilterEditorRequested(const QString &Name);
    void SortEditorRequested(const QString &Name);
    // A Search type was chosen from the drop-down of Row (a group or an object row).
    void SearchTypeChosen(TGridRow *Row, const QString &Value);

private:
    KXPDatabase *Database() const;
    void GroupCommand(TGridRow *Group, int Column);
    void ObjectCommand(TGridRow *Row, int Column);
    void DefaultCommand(TGridRow *Row, int Column);
    // Writes a Boolean setting of a check-box column and its cell, with the dependent
    // settings (Copy needs Add, Inline Copy needs Inline Add).
    void WriteCheck(KXPTable &Table, TGridRow *Row, TTablesColumn Column, bool Value);
    void WarnOnSet(TTablesColumn Column, bool ViewKind, const KXPTable *Table, bool Group);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TDesignerHost &FHost;
    TDesignerState &FState;
    TBandedGrid *FGrid;
    TTablesGridModel *FModel;
    bool FFocusHandlerDetached = false;
    int FDropMarker = 0;
    // A drag of rows with the mouse (from the Table Name column).
    QPoint FDragStart;
    bool FDragPending = false;
    bool FDragging = false;
    bool FPressKept = false;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
