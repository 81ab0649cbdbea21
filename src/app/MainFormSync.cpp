// The main window's project history and synchronisation commands.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "app/HistoryController.h"
#include "app/ProjectController.h"
#include "app/SyncController.h"
#include "database/DatabaseTab.h"
#include "widgets/DbTree.h"
#include "genlib/KXP.h"
#include <QAction>
#include <QComboBox>
#include <QTreeView>

void TMainForm::CreateHistoryAndSync()
{
    TAppContext &ctx = *FContext;
    FHistory = new THistoryController(ctx, *FProject, this, this);
    FSync = new TSyncController(ctx, this);
    FSync->SetSelectedTypeSource([this] { return cbDbType->currentText(); });
    FSync->SetSelectedNodeSource([this] {
        QStringList path;
        for (QModelIndex i = TreeView1->currentIndex(); i.isValid(); i = i.parent())
            path.prepend(i.data().toString());
        return path;
    });
    // Synchronising checks the tab's connection first; the tab's own synchronise
    // goes through the same command; the library asks the tab for passwords.
    FSync->SetConnectionCheck([this] { return FDatabaseTab->CheckFields(true); });
    FDatabaseTab->SetSynchronizer([this](bool CheckLinkDb) { return FSync->SynchronizeDB(CheckLinkDb); });
    ctx.GeneratorApp->SetPasswordCallback([this](const TKXPConnection &Connection) { return FDatabaseTab->PasswordFor(Connection); });
    connect(FSync, &TSyncController::DatabaseSynchronized, this, [this] {
        FDbTree->BrowseData();
        if (const QAbstractItemModel *m = TreeView1->model(); m && m->rowCount() > 0)
            TreeView1->setCurrentIndex(m->index(0, 0));
        UpdateStatusBar(false);
        UpdateCommandStates();
    });
    connect(FSync, &TSyncController::TableSynchronized, this, [this] { UpdateStatusBar(false); });

    ConnectCommand(QStringLiteral("dxBarBtnHistory"), [this] {
        FHistory->dxBarBtnHistoryClick();
        UpdateCommandStates();
    });
    ConnectCommand(QStringLiteral("dxBarBtnSync"), [this] {
        // Off while it runs, then back under its rule.
        if (QAction *a = Action(QStringLiteral("dxBarBtnSync")))
            a->setEnabled(false);
        FSync->dxBarBtnSyncClick();
        UpdateCommandStates();
    });
    ConnectCommand(QStringLiteral("dxBarBtnSyncTable"), [this] { FSync->dxBarBtnSyncTableClick(true); });
}
