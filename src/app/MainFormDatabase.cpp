// The main window's database area: the Database tab and the object tree, wired to
// the project lifecycle and the status bar.
#include "app/TMainForm.h"
#include "core/BackgroundWork.h"
#include "core/AppContext.h"
#include "app/ProjectController.h"
#include "database/DatabaseTab.h"
#include "widgets/DbTree.h"
#include "app/Designer.h"
#include "designer/FieldsGrid.h"
#include "designer/ObjectSelection.h"
#include "widgets/BandedGridModel.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "genlib/KXP.h"
#include "widgets/BuildWhenShown.h"
#include <QAction>
#include <QTabWidget>
#include <QTreeView>

void TMainForm::CreateDatabaseArea()
{
    TAppContext &ctx = *FContext;
    // The type list offers what this machine's client software can open.
    ctx.DbClients = TDbClients::Detect();

    FDbTree = std::make_unique<TDbTreeController>(ctx);
    FDbTree->SetView(TreeView1);
    FDatabaseTab = std::make_unique<TDatabaseTab>(ctx, *FDbTree);
    FDatabaseTab->CreateWidgets(TabDatabase, cbDbType, TreeView1);

    TDbTabHost host;
    host.SetStatusText = [this](int Panel, const QString &Text) { SetStatusText(Panel, Text); };
    host.StatusText = [this](int Panel) { return StatusText(Panel); };
    host.UpdateStatusBar = [this](bool Clear) { UpdateStatusBar(Clear); };
    host.ShowStatusMessage = [this](const QString &Text) { ShowStatusMessage(Text); };
    host.NewProject = [this] { FProject->NewProj(); };
    FDatabaseTab->SetHost(std::move(host));
    // Connecting, synchronising and opening load the schema away from the window.
    ctx.GeneratorApp->SetBackgroundRunner([this](const QString &What, const std::function<void()> &Work) {
        RunAwayFromWindow(What, Work);
    });

    TDatabaseTab *tab = FDatabaseTab.get();
    connect(FProject.get(), &TProjectController::ProjectOpened, tab, &TDatabaseTab::ProjectOpened);
    connect(FProject.get(), &TProjectController::ProjectClearing, tab, &TDatabaseTab::RemoveDB);
    connect(this, &TMainForm::DatabaseTabShowRequested, tab, &TDatabaseTab::TabDatabaseShow);
    // A new project's flags replace those of the project closed before it, which the
    // tab showed while no project was open.
    connect(FProject.get(), &TProjectController::ProjectCreated, tab, &TDatabaseTab::TabDatabaseShow);
    // The tab shows the project's database each time it is shown.
    new TRunWhenShown(TabDatabase, [this] { emit DatabaseTabShowRequested(); });
    connect(tab, &TDatabaseTab::DatabaseRemoved, this, [this] {
        // The fields grids keep no rows of the removed database.
        if (FDesigner) {
            for (TBandedGridModel *m : {static_cast<TBandedGridModel *>(FDesigner->Fields()->Model()), FDesigner->Fields()->UnsupportedModel()}) {
                m->BeginUpdate(true);
                m->Clear();
                m->EndUpdate();
            }
        }
        // Nor do the tag panels keep its field's rows.
        if (FDesigner)
            FDesigner->RefreshTagPanels();
        pcMain->setCurrentWidget(tsSettings);
        UpdateCommandStates();
    });
    connect(tab, &TDatabaseTab::DatabaseConnected, this, [this] { UpdateCommandStates(); });
    connect(tab, &TDatabaseTab::GenerateEnabledChanged, this, [this] { UpdateCommandStates(); });
    connect(tab, &TDatabaseTab::AutoSyncDownChanged, this, [this](bool Down) {
        if (QAction *a = Action(QStringLiteral("dxBarBtnAutoSync")))
            a->setChecked(Down);
    });
}

// The object tree drives the tables grid: each object node gets its row, and the
// selection of a node shows the object in the grids.
void TMainForm::ConnectTreeAndDesigner()
{
    TDbTreeController *tree = FDbTree.get();
    TDesigner *designer = FDesigner.get();
    designer->Selection()->AttachSelectionModel();
    TTablesGridModel *grid = designer->Tables()->Model();

    const auto setStateIcon = [this, tree](const KXPTable *Table) {
        const QModelIndex node = tree->FindObjectNode(Table, false);
        if (node.isValid())
            TObjectSelectionController::SetStateImage(TreeView1->model(), node, Table->TblGen() ? 1 : 2);
    };
    connect(tree, &TDbTreeController::TreeCleared, this, [grid] {
        grid->BeginUpdate(true);
        grid->Clear();
        grid->EndUpdate();
    });
    connect(tree, &TDbTreeController::TreeRebuildStarted, this, [grid] {
        grid->BeginUpdate(true);
        grid->Clear();
        grid->AddGroupRows();
    });
    connect(tree, &TDbTreeController::ObjectNodeAdded, this, [grid, tree, setStateIcon](KXPTable *Table) {
        const bool building = tree->IsBuilding();
        if (!building)
            grid->BeginUpdate(true);
        grid->AddObjectRow(*Table);
        if (!building) {
            grid->UpdateAllGroupCheckStates();
            grid->EndUpdate();
            // An object added to the tree shown gets its generate box as the tree's
            // objects got theirs when it was built.
            setStateIcon(Table);
        }
    });
    connect(tree, &TDbTreeController::TreeRebuilt, this, [this, grid, setStateIcon] {
        grid->UpdateAllGroupCheckStates();
        grid->EndUpdate();
        if (KXP *app = FContext->GeneratorApp.get(); app && app->Database())
            for (const auto &t : *app->Database()->Tables())
                setStateIcon(t.get());
    });
    connect(tree, &TDbTreeController::ObjectNodeLoaded, this, [designer, setStateIcon](KXPTable *Table) {
        designer->Tables()->LoadRow(Table->TblName());
        setStateIcon(Table);
    });
    // A click on the selected node shows its object again, unless the grids page is
    // busy with a field or the events editor.
    connect(TreeView1, &QTreeView::clicked, this, [this] { TreeView1Click(); });
    // Loading a node from the selection goes through the tree's own routine.
    designer->LoadTableNodeHook = [tree](KXPTable *Table, const QModelIndex &, TGridRow *) {
        if (Table)
            tree->LoadTableNode(Table, tree->Model()->itemFromIndex(tree->FindObjectNode(Table, false)));
    };
    // An object's fields are read when anything first asks for them (a dialog
    // listing them, a lookup, the selection): the hourglass while they are read,
    // then its node in the tree and its row in the Tables grid show them.
    FContext->GeneratorApp->SetTableLoadWatcher([designer, tree](KXPTable &Table, bool Done) {
        designer->SetWaitCursor(!Done);
        if (Done && Table.TblLoaded() && !tree->IsBuilding())
            tree->LoadTableNode(&Table, tree->Model()->itemFromIndex(tree->FindObjectNode(&Table, false)));
    });
}

void TMainForm::TreeView1Click()
{
    KXP *app = FContext->GeneratorApp.get();
    const QModelIndex node = TreeView1->currentIndex();
    if (!app || app->DatabaseCount() <= 0 || !node.isValid() || FDesigner->State().TreeTag == 1)
        return;
    const bool gridsPage = pcMain->currentWidget() == tsGrids;
    const QWidget *tab = PageControl1->currentWidget();
    if (gridsPage && (tab == TabFields || tab == TabCode))
        return;
    FDesigner->Selection()->TreeView1Change(node);
}

void TMainForm::RunAwayFromWindow(const QString &What, const std::function<void()> &Work)
{
    const QString before = StatusText(3);
    TBackgroundWork::Run(Work, [this, What](double Seconds) {
        SetStatusText(3, QStringLiteral("%1... %2 s").arg(What).arg(int(Seconds)));
    });
    SetStatusText(3, before);
}
