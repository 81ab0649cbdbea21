// The main window's project history and synchronisation commands.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "app/HistoryController.h"
#include "app/ProjectController.h"
#include "app/SyncController.h"
#include "app/Designer.h"
#include "designer/ObjectSelection.h"
#include "database/DatabaseTab.h"
#include "widgets/DbTree.h"
#include "core/ReportKinds.h"
#include "reports/ChartRules.h"
#include "genlib/KXP.h"
#include "relations/RelationshipsPanel.h"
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
    FSync->SetConnectionCheck([this] {
        if (!FDatabaseTab->CheckFields(true))
            return false;
        // What the user typed in the tab (password included) is what is compared.
        FDatabaseTab->StoreTabConnection();
        return true;
    });
    FDatabaseTab->SetSynchronizer([this](bool CheckLinkDb) { return FSync->SynchronizeDB(CheckLinkDb); });
    ctx.GeneratorApp->SetPasswordCallback([this](const TKXPConnection &Connection) { return FDatabaseTab->PasswordFor(Connection); });
    connect(FSync, &TSyncController::DatabaseSynchronized, this, [this] {
        FDbTree->BrowseData();
        if (const QAbstractItemModel *m = TreeView1->model(); m && m->rowCount() > 0)
            TreeView1->setCurrentIndex(m->index(0, 0));
        // The run may have rebuilt the current object's fields and keys: the field
        // panels and the Master/Detail grid show what is current now, not what was.
        FDesigner->RefreshTagPanels();
        if (FRelationsPanel)
            FRelationsPanel->LoadRelationships();
        UpdateStatusBar(false);
        UpdateCommandStates();
    });
    connect(FSync, &TSyncController::SyncCommandFinished, this, [this] {
        if (const QAbstractItemModel *m = TreeView1->model(); m && m->rowCount() > 0)
            TreeView1->setCurrentIndex(m->index(0, 0));
    });
    // One object: its node (field nodes, state image), its grid row and the fields
    // grid refresh through the tree's change handler with the tag set to 2.
    connect(FSync, &TSyncController::TableSynchronized, this, [this](const QString &Name) {
        KXP *app = FContext->GeneratorApp.get();
        KXPTable *table = app && app->Database() ? app->Database()->Table(Name) : nullptr;
        if (!table) {
            // The object is gone from the project: the tree is rebuilt.
            FDbTree->BrowseData();
            FDbTree->SelectFirstNode();
        } else {
            // A report re-read from its source may have lost fields its charts name.
            if (IsSummaryReport(table) || IsCrosstabReport(table))
                CheckCharts(*table);
            TDesignerState &state = FDesigner->State();
            QModelIndex node;
            {
                TFlagGuard suppressed(state.TreeChangeSuppressed);
                node = FDbTree->FindObjectNode(table, true);
            }
            if (node.isValid()) {
                state.TreeTag = 2;
                FDesigner->Selection()->TreeView1Change(node);
                state.TreeTag = 0;
            }
        }
        UpdateStatusBar(false);
    });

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
