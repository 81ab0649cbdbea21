#include "app/Designer.h"
#include "core/AppContext.h"
#include "app/TMainForm.h"
#include "core/Utils.h"
#include "widgets/TreeViewUtils.h"
#include "designer/DesignerRules.h"
#include "designer/FieldsGrid.h"
#include "designer/ObjectSelection.h"
#include "designer/TablesGridController.h"
#include "designer/TagPanels.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "widgets/TabPages.h"
#include <QApplication>
#include <QLayout>
#include <QTabWidget>
#include <QTreeView>

void TMainForm::CreateDesigner()
{
    FDesigner = std::make_unique<TDesigner>(*this);
}

TDesigner::TDesigner(TMainForm &Form) : FForm(Form)
{
    TAppContext &ctx = *Form.Context();
    TCurrentObjects &cur = *Form.Current();
    FTablesGrid = new TBandedGrid(Form.TabTables);
    Form.TabTables->layout()->addWidget(FTablesGrid);
    FFieldsGrid = new TBandedGrid(Form.TabFields);
    Form.TabFields->layout()->addWidget(FFieldsGrid);
    FUnsupportedGrid = new TBandedGrid(Form.TabUnsupportedFields);
    Form.TabUnsupportedFields->layout()->addWidget(FUnsupportedGrid);
    FUnsupportedGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    FTables = new TTablesGridController(ctx, cur, *this, FState, FTablesGrid, this);
    FFields = new TFieldsGridController(ctx, cur, *this, FState, FFieldsGrid, FUnsupportedGrid, this);
    FSelection = new TObjectSelectionController(ctx, cur, *this, FState, Form.TreeView1, FTables, FFields, this);
    // Column positions are fixed from here on.
    FTables->UpdateTableGridIndexes();
    FFields->UpdateFieldGridIndexes();
    Form.ConnectCommand(QStringLiteral("dxBarBtnTables"), [this] { FTables->ShowTableGrid(); });
    CreateFieldsEditing();
}

TDesigner::~TDesigner() = default;

QWidget *TDesigner::Tab(TGridTab T) const
{
    switch (T) {
    case tabTables: return FForm.TabTables;
    case tabFields: return FForm.TabFields;
    case tabTable: return FForm.TabTable;
    case tabCharts: return FForm.TabCharts;
    case tabCode: return FForm.TabCode;
    case tabUnsupportedFields: return FForm.TabUnsupportedFields;
    }
    return nullptr;
}

namespace {
// The tag panels follow what the grids page now shows (a field, or none).
void FollowShownField(TMainForm &Form)
{
    if (TTagPanels *panels = Form.TagPanels())
        panels->FollowShownField();
}
} // namespace

void TDesigner::ShowGridsPage() { FForm.pcMain->setCurrentWidget(FForm.tsGrids); }
void TDesigner::ShowSettingsPage() { FForm.pcMain->setCurrentWidget(FForm.tsSettings); }

void TDesigner::SetGridTabVisible(TGridTab T, bool Visible)
{
    SetTabShown(FForm.PageControl1, FForm.PageControl1->indexOf(Tab(T)), Visible);
    // The fields grid in view or not: the tag panels show its field or none.
    if (T == tabFields)
        FollowShownField(FForm);
}

bool TDesigner::IsGridTabVisible(TGridTab T) const
{
    const int i = FForm.PageControl1->indexOf(Tab(T));
    return i >= 0 && FForm.PageControl1->isTabVisible(i);
}

void TDesigner::ActivateGridTab(TGridTab T) { FForm.PageControl1->setCurrentWidget(Tab(T)); }
bool TDesigner::IsGridTabActive(TGridTab T) const { return FForm.PageControl1->currentWidget() == Tab(T); }
int TDesigner::ActiveGridPageIndex() const { return FForm.PageControl1->currentIndex(); }
void TDesigner::PostGridPage(int Index) { FForm.PostGridPage(Index); }
void TDesigner::UpdateStatusBar(bool Clear) { FForm.UpdateStatusBar(Clear); }

void TDesigner::SetWaitCursor(bool On)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    if (On) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++FWaitCursors;
    } else if (FWaitCursors > 0) {
        QApplication::restoreOverrideCursor();
        --FWaitCursors;
    }
}

void TDesigner::LoadTableOptions() { if (LoadTableOptionsHook) LoadTableOptionsHook(); }
void TDesigner::LoadCharts() { if (LoadChartsHook) LoadChartsHook(); }
void TDesigner::RebuildTableEventNodes() { if (RebuildTableEventNodesHook) RebuildTableEventNodesHook(); }
bool TDesigner::EventEditorStoring() const { return EventEditorStoringHook && EventEditorStoringHook(); }
QString TDesigner::TableInspectorName() const { return TableInspectorNameHook ? TableInspectorNameHook() : QString(); }
void TDesigner::SetTableInspectorGenerate(bool Value) { if (TableInspectorGenerateHook) TableInspectorGenerateHook(Value); }
void TDesigner::ReShowTab() { if (ReShowTabHook) ReShowTabHook(); }
bool TDesigner::HasExtension(const QString &Name) const { return HasExtensionHook && HasExtensionHook(Name); }

bool TDesigner::LoadTableOnDemand(const QString &Name)
{
    if (LoadTableOnDemandHook)
        return LoadTableOnDemandHook(Name);
    // The library reads the object as any ask for its fields would, and tells the
    // watcher (the cursor, the object's node) before and after.
    KXP *app = FForm.Context()->GeneratorApp.get();
    if (!app)
        return false;
    const bool ok = app->LoadTable(Name);
    return ok && app->Project()->LastError.isEmpty();
}

void TDesigner::LoadTableNode(KXPTable *Table, const QModelIndex &Node, TGridRow *Row)
{
    if (LoadTableNodeHook) {
        LoadTableNodeHook(Table, Node, Row);
        return;
    }
    if (!Table)
        return;
    if (Row) {
        FTables->Model()->LoadRow(Row, *Table);
        FTables->Model()->UpdateAllGroupCheckStates();
    }
    if (Node.isValid())
        TObjectSelectionController::SetStateImage(const_cast<QAbstractItemModel *>(Node.model()), Node, Table->TblGen() ? 1 : 2);
}

void TDesigner::SelectTreeNode(const QString &Group, const QString &Object)
{
    QTreeView *tree = FForm.TreeView1;
    const QAbstractItemModel *m = tree->model();
    if (!m || m->rowCount() == 0)
        return;
    TFlagGuard suppressed(FState.TreeChangeSuppressed);
    const QModelIndex root = m->index(0, 0);
    const QModelIndex group = FindTreeNode(m, root, Group);
    if (!group.isValid())
        return;
    if (Object.isEmpty())
        FindTreeNode(tree, root, Group, true);
    else if (const QModelIndex node = FindObjectTreeNode(m, group, Object); node.isValid())
        SelectTreeViewNode(tree, node);
}

void TDesigner::RefreshObjectStateIcons(const QString &Name)
{
    FSelection->RefreshObjectStateIcons(Name);
}
