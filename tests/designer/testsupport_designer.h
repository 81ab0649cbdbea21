#pragma once
// Shared pieces of the designer tests: a project built from a schema, a host that
// records what the designer asks of the main window, and an object tree model of
// the shape the object tree builds (root > groups > objects > fields).
#include "testschema.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/NullDesignerHost.h"
#include "designer/DesignerRules.h"
#include "designer/TablesGridModel.h"
#include "designer/ObjectSelection.h"
#include "genlib/KXP.h"
#include <QStandardItemModel>
#include <QStringList>
#include <memory>

// Records the main window's side of the designer.
class TRecordingHost : public TNullDesignerHost {
public:
    QStringList Calls;
    // Indexed by the TGridTab value itself, so a tab passed in has to lie in 0 to 5.
    bool Tabs[6] = {true, true, true, true, true, true};
    int ActiveTab = tabTables;
    bool GridsPage = false;
    // Set to false to make LoadTableOnDemand answer false, as if the load had failed.
    bool LoadOnDemandResult = true;
    // This pointer and the two below are borrowed, not owned; while one is null, the step that
    // needs it is skipped.
    KXP *App = nullptr;
    TObjectSelectionController *Selection = nullptr;
    TTablesGridModel *TablesModel = nullptr;

    void ShowGridsPage() override { GridsPage = true; Calls << QStringLiteral("ShowGridsPage"); }
    void ShowSettingsPage() override { GridsPage = false; Calls << QStringLiteral("ShowSettingsPage"); }
    void SetGridTabVisible(TGridTab Tab, bool Visible) override { Tabs[Tab] = Visible; }
    bool IsGridTabVisible(TGridTab Tab) const override { return Tabs[Tab]; }
    void ActivateGridTab(TGridTab Tab) override { ActiveTab = Tab; }
    bool IsGridTabActive(TGridTab Tab) const override { return ActiveTab == Tab; }
    int ActiveGridPageIndex() const override { return ActiveTab; }
    void PostGridPage(int Index) override { Calls << QStringLiteral("PostGridPage %1").arg(Index); }
    void UpdateStatusBar(bool Clear) override { Calls << QStringLiteral("UpdateStatusBar %1").arg(Clear); }
    void LoadTableOptions() override { Calls << QStringLiteral("LoadTableOptions"); }
    void LoadCharts() override { Calls << QStringLiteral("LoadCharts"); }
    void ReShowTab() override { Calls << QStringLiteral("ReShowTab"); }
    bool LoadTableOnDemand(const QString &Name) override
    {
        Calls << QStringLiteral("LoadTableOnDemand ") + Name;
        // The answer here is false either way: the comma expression runs LoadTable for its effect
        // and then yields false, and a null App ends the test before the call.
        if (!LoadOnDemandResult)
            return App && (App->LoadTable(Name), false);
        // The success path only marks the table as loaded and does not call LoadTable. A missing
        // database or an unknown name is passed over, and the answer is still true.
        if (App && App->Database() && App->Database()->Table(Name))
            App->Database()->Table(Name)->setTblLoaded(true);
        return true;
    }
    void LoadTableNode(KXPTable *Table, const QModelIndex &, TGridRow *Row) override
    {
        // A null table is still recorded, with nothing after the blank; the row is filled only if
        // table, row and model are all there.
        Calls << QStringLiteral("LoadTableNode ") + (Table ? Table->TblName() : QString());
        if (Table && Row && TablesModel)
            TablesModel->LoadRow(Row, *Table);
    }
    void SelectTreeNode(const QString &Group, const QString &Object) override
    {
        Calls << QStringLiteral("SelectTreeNode %1/%2").arg(Group, Object);
    }
    void RefreshObjectStateIcons(const QString &Name) override
    {
        // Recorded first, then passed on, so a test can check the request with no controller set.
        Calls << QStringLiteral("RefreshObjectStateIcons ") + Name;
        if (Selection)
            Selection->RefreshObjectStateIcons(Name);
    }
    // The services below stand for areas these tests leave out: each does the least
    // the main window would (the tag bars re-show the panels, dialogs are cancelled).
    void SelectTagButton(const QString &, bool Refresh) override
    {
        // With Refresh set, the trace left in Calls is "ReShowTab"; the tag itself is not
        // recorded.
        if (Refresh)
            ReShowTab();
    }
    void RefreshTagPanels() override { ReShowTab(); }
    // Compares whole entries, arguments included: "PostGridPage 2" counts the calls with index 2,
    // while a bare "PostGridPage" finds none of them.
    int Count(const QString &Call) const { return int(Calls.count(Call)); }
};

// A project with a generator library of its own, built from a schema.
struct TDesignerProject {
    // Declared before Cur and so destroyed after it, since Cur is built on this context.
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TCurrentObjects> Cur;

    TDesignerProject(const QString &ConfigFolder, const TSchema &Schema, const QString &Type = QStringLiteral("SQLITE"))
    {
        Ctx = std::make_unique<TAppContext>();
        Ctx->GeneratorApp = std::make_unique<KXP>();
        Ctx->GeneratorApp->SetConfigFolder(ConfigFolder);
        Ctx->GeneratorApp->NewProject(QStringLiteral("p"));
        TKXPConnection c;
        c.Type = Type;
        c.Name = QStringLiteral("shop");
        // The call stands outside the assert because Q_ASSERT drops its expression in release
        // builds, and the schema has to be applied there too.
        const bool applied = Ctx->GeneratorApp->ApplySchema(c, Schema);
        Q_ASSERT(applied);
        Q_UNUSED(applied);
        Ctx->GeneratorProject = Ctx->GeneratorApp->Project();
        Cur = std::make_unique<TCurrentObjects>(*Ctx);
    }
    KXP *App() const { return Ctx->GeneratorApp.get(); }
    KXPDatabase *Db() const { return App()->Database(); }
    KXPTable *Table(const QString &Name) const { return Db()->Table(Name); }
    // Registers every object as the object tree would.
    void RegisterObjects() const
    {
        for (const auto &t : *Db()->Tables()) {
            // Kinds the switch does not name stay okTable.
            TObjectKind kind = okTable;
            switch (t->Kind()) {
            case KXPTableKind::View: kind = okView; break;
            case KXPTableKind::CustomView: kind = okCustomView; break;
            case KXPTableKind::LinkTable: kind = okLinkTable; break;
            case KXPTableKind::Report:
                // The first matching test decides; a report that matches none of the four is
                // registered as okNone.
                kind = IsCustomReport(t.get()) ? okCustomFile : IsSummaryReport(t.get()) ? okSummary
                     : IsCrosstabReport(t.get()) ? okCrosstab : IsDashboardReport(t.get()) ? okDashboard : okNone;
                break;
            default: break;
            }
            Ctx->ProjectObjects.Add(t->TblName(), kind);
        }
    }
    // Fills the tables grid as the object tree's builder does.
    void FillTablesGrid(TTablesGridModel &Model) const
    {
        // Group rows go in before the object rows, and the group check states are brought up to
        // date once, after the last object row and still inside the update bracket.
        Model.BeginUpdate(true);
        Model.Clear();
        Model.AddGroupRows();
        for (const auto &t : *Db()->Tables())
            Model.AddObjectRow(*t);
        Model.UpdateAllGroupCheckStates();
        Model.EndUpdate();
    }
};

// The object tree's shape: root > six groups > objects (with state icons) > fields.
inline QStandardItemModel *BuildObjectTree(const KXPDatabase &Db, QObject *Parent)
{
    // Parent owns the model; with a null Parent the caller has to delete it. The items belong to
    // the model once they are appended.
    auto *m = new QStandardItemModel(Parent);
    auto *root = new QStandardItem(QStringLiteral("shop"));
    root->setEditable(false);
    m->appendRow(root);
    for (const QString &g : ObjectGroups::All()) {
        auto *group = new QStandardItem(g);
        group->setEditable(false);
        root->appendRow(group);
    }
    for (const auto &t : *Db.Tables()) {
        QStandardItem *group = nullptr;
        for (int i = 0; i < root->rowCount(); ++i)
            if (root->child(i)->text() == ObjectGroup(*t))
                group = root->child(i);
        // A table whose group is not among the root's children gets no node.
        if (!group)
            continue;
        auto *node = new QStandardItem(t->TblName());
        node->setEditable(false);
        group->appendRow(node);
        // The node must already be in the model here, as index() of an unattached item is invalid.
        // Image 1 stands for a table with TblGen set, 2 for one without.
        TObjectSelectionController::SetStateImage(m, node->index(), t->TblGen() ? 1 : 2);
        for (const auto &f : *t->Fields())
            if (f->FldSupported()) {
                auto *fn = new QStandardItem(f->FldName());
                fn->setEditable(false);
                node->appendRow(fn);
            }
    }
    return m;
}
