#pragma once
// What the designer's grids and the object selection need of the main window and
// of the neighbouring areas (table inspectors, charts, events, the object tree).
// TDesigner implements it over TMainForm; tests implement it with a recorder.
#include <QList>
#include <QModelIndex>
#include <QPair>
#include <QString>

class KXPField;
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
    virtual void SetWaitCursor(bool On) = 0;

    // ---- neighbouring areas ----
    virtual void LoadTableOptions() = 0;
    virtual void LoadCharts() = 0;
    virtual void RebuildTableEventNodes() = 0;
    // The event editor is storing code: selection changes are refused meanwhile.
    virtual bool EventEditorStoring() const = 0;
    // The object name the table inspector shows; its "Generate" row.
    virtual QString TableInspectorName() const = 0;
    virtual void SetTableInspectorGenerate(bool Value) = 0;
    // Field side panels: re-show them for the current field.
    virtual void ReShowTab() = 0;
    virtual bool HasExtension(const QString &Name) const = 0;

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

    // ---- fields grid editing: services of the tag panels, the object tree, the caption
    // editor and the reports ----
    // Presses the tag's button in the Edit Tag or View As bar; with Refresh re-shows the panels.
    virtual void SelectTagButton(const QString &Tag, bool Refresh) = 0;
    // Sets both tag bars to the focused row's tags and re-shows the panels.
    virtual void RefreshTagPanels() = 0;
    // The report rows of the Edit Tag panel after a report field's Ext. Search changed.
    virtual void UpdateReportFieldEditTagRows() = 0;
    // The operator lists of the fields grid for the field.
    virtual void FillSearchOperators(const KXPField &Field) = 0;
    // Selects the field's node under the object's tree node without the selection logic.
    virtual void SelectFieldNode(const QString &Table, const QString &Field) = 0;
    // The image of a field's tree node (8 a field, 38 a key field).
    virtual void SetFieldNodeImage(const QString &Table, const QString &Field, int Image) = 0;
    // Reorders the tree's nodes to the library's order ("FIELD": the current table's fields).
    virtual void UpdateTreeViewOrder(const QString &Kind) = 0;
    // The multi-language caption editor: 1 the table caption, 2 the field caption, 3 its title.
    virtual void ShowPropertyEditor(int Id) = 0;
    // Opens the current report's editor.
    virtual void EditReport() = 0;
    // The drill-down dialog, preset with the three values (field lists joined by "||");
    // true on OK with the chosen values.
    virtual bool ExecuteDrillDown(QString &Report, QString &SourceFields, QString &TargetFields) = 0;
    // The report wizard in sort-only mode: offered fields (name, ADO type), group and sort
    // fields as comma text of name=value entries; true on OK with the new sort fields.
    virtual bool ExecuteSortWizard(const QList<QPair<QString, int>> &Fields, const QString &GroupFields,
                                   QString &SortFields) = 0;
    // The custom-field commands of the fields grid's row menu.
    virtual void DeleteCustomFields() = 0;
    virtual void EditCustomField() = 0;
    // The table inspector's row of that name is being edited: its value becomes Text.
    virtual bool SetTableInspectorEditValue(const QString &Row, const QString &Text) = 0;
};
