#pragma once
// What the designer's grids and the object selection need of the main window and
// of the neighbouring areas (table inspectors, charts, events, the object tree).
// TDesigner implements it over TMainForm; tests implement it with a recorder.
#include <QModelIndex>
#include <QString>

class KXPTable;
struct TGridRow;

// Flags shared by the object tree, the tables grid and the fields grid.
struct TDesignerState {
    // Set while an object selection, a grid's mouse command or a drag is processed:
    // the tree then refuses to select another object or field node.
    bool TreeBusy = false;
    // 1 while the tree's change guard runs; 2 asks the next selection to refresh the
    // object's nodes and row without loading it on demand.
    int TreeTag = 0;
    // Set while code selects a tree node that must not run the selection logic.
    bool TreeChangeSuppressed = false;
};

// Sets a Boolean for the lifetime of the guard and clears it on every exit.
class TFlagGuard {
public:
    explicit TFlagGuard(bool &Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard &) = delete;
    TFlagGuard &operator=(const TFlagGuard &) = delete;

private:
    bool &FFlag;
};

class TDesignerHost {
public:
    enum TGridTab { tabTables, tabFields, tabTable, tabCharts, tabCode, tabUnsupportedFields };
    virtual ~TDesignerHost() = default;

    // ---- pages of the main window ----
    virtual void ShowGridsPage() = 0;
    virtual void ShowSettingsPage() = 0;
    virtual void SetGridTabVisible(TGridTab Tab, bool Visible) = 0;
    virtual bool IsGridTabVisible(TGridTab Tab) const = 0;
    virtual void ActivateGridTab(TGridTab Tab) = 0;
    virtual bool IsGridTabActive(TGridTab Tab) const = 0;
    // Index of the active page of the grids' page control, -1 for none.
    virtual int ActiveGridPageIndex() const = 0;
    // Makes that page active again once the current event has settled.
    virtual void PostGridPage(int Index) = 0;
    virtual void UpdateStatusBar(bool Clear) = 0;
    virtual void SetWaitCursor(bool On) { (void)On; }

    // ---- neighbouring areas (nothing until their owners provide them) ----
    virtual void LoadTableOptions() {}
    virtual void LoadCharts() {}
    virtual void RebuildTableEventNodes() {}
    // The event editor is storing code: selection changes are refused meanwhile.
    virtual bool EventEditorStoring() const { return false; }
    // The object name the table inspector shows; its "Generate" row.
    virtual QString TableInspectorName() const { return {}; }
    virtual void SetTableInspectorGenerate(bool Value) { (void)Value; }
    // Field side panels: re-show them for the current field.
    virtual void ReShowTab() {}
    virtual bool HasExtension(const QString &Name) const { (void)Name; return false; }

    // ---- the object tree ----
    // Loads one object's schema (dynamic loading); false with the project's LastError
    // set when that failed.
    virtual bool LoadTableOnDemand(const QString &Name) = 0;
    // Rebuilds the object's field nodes, state icon and grid row. Node may be invalid
    // (only the row), Row may be null (only the node).
    virtual void LoadTableNode(KXPTable *Table, const QModelIndex &Node, TGridRow *Row) = 0;
    // Selects the tree node of a group (Object empty) or of an object without running
    // the selection logic.
    virtual void SelectTreeNode(const QString &Group, const QString &Object) = 0;
    // Re-reads the generate icons of the named object node, or of all when empty.
    virtual void RefreshObjectStateIcons(const QString &Name) = 0;

    // ---- ordering ----
    // Brings the object tree's nodes of a group (caption), or the current table's
    // field nodes ("FIELD"), into the library's order.
    virtual void UpdateTreeViewOrder(const QString &AType) { (void)AType; }
};
