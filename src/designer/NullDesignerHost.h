#pragma once
// A designer host that does nothing: every page is shown, no tab is active, objects
// load on demand at once, and every dialog is cancelled. It lets the grids run
// without the main window (benchmarks, tests); a host that wants to see or do more
// overrides only what it needs.
#include "designer/DesignerHost.h"

class TNullDesignerHost : public TDesignerHost {
public:
    void ShowGridsPage() override {}
    void ShowSettingsPage() override {}
    void SetGridTabVisible(TGridTab, bool) override {}
    bool IsGridTabVisible(TGridTab) const override { return true; }
    void ActivateGridTab(TGridTab) override {}
    bool IsGridTabActive(TGridTab) const override { return false; }
    int ActiveGridPageIndex() const override { return 0; }
    void PostGridPage(int) override {}
    void UpdateStatusBar(bool) override {}
    void SetWaitCursor(bool) override {}
    void LoadTableOptions() override {}
    void LoadCharts() override {}
    void RebuildTableEventNodes() override {}
    bool EventEditorStoring() const override { return false; }
    QString TableInspectorName() const override { return {}; }
    void SetTableInspectorGenerate(bool) override {}
    void ReShowTab() override {}
    bool HasExtension(const QString &) const override { return false; }
    bool LoadTableOnDemand(const QString &) override { return true; }
    void LoadTableNode(KXPTable *, const QModelIndex &, TGridRow *) override {}
    void SelectTreeNode(const QString &, const QString &) override {}
    void RefreshObjectStateIcons(const QString &) override {}
    void SelectTagButton(const QString &, bool) override {}
    void RefreshTagPanels() override {}
    void UpdateReportFieldEditTagRows() override {}
    void FillSearchOperators(const KXPField &) override {}
    void SelectFieldNode(const QString &, const QString &) override {}
    void SetFieldNodeImage(const QString &, const QString &, int) override {}
    void UpdateTreeViewOrder(const QString &) override {}
    void ShowPropertyEditor(int) override {}
    void EditReport() override {}
    bool ExecuteDrillDown(QString &, QString &, QString &) override { return false; }
    bool ExecuteSortWizard(const QList<QPair<QString, int>> &, const QString &, QString &) override { return false; }
    void DeleteCustomFields() override {}
    void EditCustomField() override {}
    bool SetTableInspectorEditValue(const QString &, const QString &) override { return false; }
};
