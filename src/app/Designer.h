#pragma once
// The table and field designer in the main window: the tables grid on the Tables
// tab, the fields grid on the Fields tab, the unsupported-fields grid, and the
// object selection on the object tree. Created by TMainForm::CreateDesigner.
//
// The object tree's builder (BrowseData, AddTableNode, LoadTableNode) fills the
// tables grid through Tables()->Model() (AddGroupRows, AddObjectRow, LoadRow) and
// puts its model on the tree through Selection()->SetModel(). The hooks below let
// the tree and the neighbouring areas take over what this area cannot do itself.
#include "designer/DesignerHost.h"
#include <QObject>
#include <functional>

class TAppContext;
class TBandedGrid;
class TCurrentObjects;
class TFieldsGridController;
class TMainForm;
class TObjectSelectionController;
class TTableColumnEditors;
class TTablesGridController;

class TDesigner : public QObject, public TDesignerHost {
    Q_OBJECT
public:
    explicit TDesigner(TMainForm &Form);
    ~TDesigner() override;

    TTablesGridController *Tables() const { return FTables; }
    TFieldsGridController *Fields() const { return FFields; }
    TObjectSelectionController *Selection() const { return FSelection; }
    TDesignerState &State() { return FState; }

    // Hooks of other areas; each has a default that serves until it is set.
    // Rebuilds an object's field nodes and state icon (the default refreshes the icon
    // and the grid row only).
    std::function<void(KXPTable *Table, const QModelIndex &Node, TGridRow *Row)> LoadTableNodeHook;
    // Loads one object's schema (the default calls the library with a wait cursor).
    std::function<bool(const QString &Name)> LoadTableOnDemandHook;
    std::function<void()> LoadTableOptionsHook;
    std::function<void()> LoadChartsHook;
    std::function<void()> RebuildTableEventNodesHook;
    std::function<void()> ReShowTabHook;
    std::function<bool()> EventEditorStoringHook;
    std::function<QString()> TableInspectorNameHook;
    std::function<void(bool)> TableInspectorGenerateHook;
    std::function<bool(const QString &)> HasExtensionHook;

    // TDesignerHost
    void ShowGridsPage() override;
    void ShowSettingsPage() override;
    void SetGridTabVisible(TGridTab Tab, bool Visible) override;
    bool IsGridTabVisible(TGridTab Tab) const override;
    void ActivateGridTab(TGridTab Tab) override;
    bool IsGridTabActive(TGridTab Tab) const override;
    int ActiveGridPageIndex() const override;
    void PostGridPage(int Index) override;
    void UpdateStatusBar(bool Clear) override;
    void SetWaitCursor(bool On) override;
    void LoadTableOptions() override;
    void LoadCharts() override;
    void RebuildTableEventNodes() override;
    bool EventEditorStoring() const override;
    QString TableInspectorName() const override;
    void SetTableInspectorGenerate(bool Value) override;
    void ReShowTab() override;
    bool HasExtension(const QString &Name) const override;
    bool LoadTableOnDemand(const QString &Name) override;
    void LoadTableNode(KXPTable *Table, const QModelIndex &Node, TGridRow *Row) override;
    void SelectTreeNode(const QString &Group, const QString &Object) override;
    void RefreshObjectStateIcons(const QString &Name) override;
    // The object tree follows the library's order (MainFormTable.cpp).
    void UpdateTreeViewOrder(const QString &AType) override;

    // ---- fields grid editing (MainFormFields.cpp) ----
    TTableColumnEditors *TableEditors() const { return FTableEditors; }
    // Hooks of the tag panels, the caption editor, the reports, the custom-field commands
    // and the table inspector; each serves as a no-op until its owner sets it.
    std::function<void(const QString &, bool)> SelectTagButtonHook;
    std::function<void()> RefreshTagPanelsHook;
    std::function<void()> UpdateReportFieldEditTagRowsHook;
    std::function<void(const KXPField &)> FillSearchOperatorsHook;
    std::function<void(int)> ShowPropertyEditorHook;
    std::function<void()> EditReportHook;
    std::function<bool(QString &, QString &, QString &)> ExecuteDrillDownHook;
    std::function<bool(const QList<QPair<QString, int>> &, const QString &, QString &)> ExecuteSortWizardHook;
    std::function<void()> DeleteCustomFieldsHook;
    std::function<void()> EditCustomFieldHook;
    std::function<bool(const QString &, const QString &)> SetTableInspectorEditValueHook;
    void SelectTagButton(const QString &Tag, bool Refresh) override;
    void RefreshTagPanels() override;
    void UpdateReportFieldEditTagRows() override;
    void FillSearchOperators(const KXPField &Field) override;
    void SelectFieldNode(const QString &Table, const QString &Field) override;
    void SetFieldNodeImage(const QString &Table, const QString &Field, int Image) override;
    void ShowPropertyEditor(int Id) override;
    void EditReport() override;
    bool ExecuteDrillDown(QString &Report, QString &SourceFields, QString &TargetFields) override;
    bool ExecuteSortWizard(const QList<QPair<QString, int>> &Fields, const QString &GroupFields, QString &SortFields) override;
    void DeleteCustomFields() override;
    void EditCustomField() override;
    bool SetTableInspectorEditValue(const QString &Row, const QString &Text) override;

private:
    void CreateFieldsEditing();
    QModelIndex FieldNode(const QString &Table, const QString &Field) const;
    TTableColumnEditors *FTableEditors = nullptr;
    QWidget *Tab(TGridTab Tab) const;

    TMainForm &FForm;
    TDesignerState FState;
    TBandedGrid *FTablesGrid = nullptr;
    TBandedGrid *FFieldsGrid = nullptr;
    TBandedGrid *FUnsupportedGrid = nullptr;
    TTablesGridController *FTables = nullptr;
    TFieldsGridController *FFields = nullptr;
    TObjectSelectionController *FSelection = nullptr;
    int FWaitCursors = 0;
};
