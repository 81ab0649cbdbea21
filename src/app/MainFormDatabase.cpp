// The main window's database area: the Database tab and the object tree, wired to
// the project lifecycle and the status bar.
#include "app/TMainForm.h"
#include "app/AppContext.h"
#include "app/ProjectController.h"
#include "database/DatabaseTab.h"
#include "database/DbTree.h"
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

    TDatabaseTab *tab = FDatabaseTab.get();
    connect(FProject.get(), &TProjectController::ProjectOpened, tab, &TDatabaseTab::ProjectOpened);
    connect(FProject.get(), &TProjectController::ProjectClearing, tab, &TDatabaseTab::RemoveDB);
    connect(this, &TMainForm::DatabaseTabShowRequested, tab, &TDatabaseTab::TabDatabaseShow);
    connect(tab, &TDatabaseTab::DatabaseRemoved, this, [this] {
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
