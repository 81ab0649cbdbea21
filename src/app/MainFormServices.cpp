// The main window's services about the connected database: loaded tables,
// identifier quoting with the database's own quotes, the session set-up of a
// new connection, and View > Show Loaded Tables Only.
#include "app/TMainForm.h"
#include "app/Designer.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/Quoting.h"
#include "core/Utils.h"
#include "widgets/DbTree.h"
#include "widgets/TreeViewUtils.h"
#include "genlib/KXP.h"
#include <QAction>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>

namespace {
// The count is tested before Database() is asked for, so a library without databases gives null
// just as a missing library does.
KXPDatabase *MainDatabase(const TAppContext &Ctx)
{
    KXP *app = Ctx.GeneratorApp.get();
    return app && app->DatabaseCount() > 0 ? app->Database() : nullptr;
}
}

bool TMainForm::IsShowLoadedTablesOnly() const
{
    // The leading :: is needed here and in the methods below: the member's name hides the free
    // function that does the work.
    return ::IsShowLoadedTablesOnly(FContext->GeneratorApp.get());
}

bool TMainForm::IsLoaded(const QString &ATableName) const
{
    return ::IsLoaded(FContext->GeneratorApp.get(), ATableName);
}

QString TMainForm::LoadedTables(bool IncludeCustomFiles) const
{
    return ::LoadedTables(FContext->GeneratorApp.get(), FContext->ProjectObjects, IncludeCustomFiles);
}

bool TMainForm::LoadTableOnDemand(const QString &TableName)
{
    // Without a designer no table can be loaded, and the answer is false.
    return FDesigner && FDesigner->LoadTableOnDemand(TableName);
}

QString TMainForm::QuotedName(const QString &AName) const
{
    // Without a database both quotes are passed as empty strings, so the call stays valid before a
    // project is open.
    const KXPDatabase *db = MainDatabase(*FContext);
    return ::QuotedName(AName, db ? db->QuoteStart() : QString(), db ? db->QuoteEnd() : QString());
}

QString TMainForm::UnquotedName(const QString &AName) const
{
    const KXPDatabase *db = MainDatabase(*FContext);
    return ::UnquotedName(AName, db ? db->QuoteStart() : QString(), db ? db->QuoteEnd() : QString());
}

// Gives the statement that sets the schema of a new session, or an empty string when none is
// needed or there is no database.
QString TMainForm::SessionSchemaStatement() const
{
    const KXPDatabase *db = MainDatabase(*FContext);
    if (!db)
        return {};
    TMainDatabase m;
    // GeneratorApp needs no test of its own here: MainDatabase returned a database, which it does
    // only when the library exists.
    m.DatabaseCount = FContext->GeneratorApp->DatabaseCount();
    m.Assigned = true;
    m.Provider = db->Provider();
    m.Type = db->Type();
    return OracleSessionSchemaSql(GetDbType(m), db->Schema());
}

// Having no statement to run counts as success, so false means only that the statement failed. The
// security host then reports the connection as unusable. The connection has to be open already.
bool TMainForm::ADOConnectionAfterConnect(const QSqlDatabase &Connection)
{
    const QString sql = SessionSchemaStatement();
    if (sql.isEmpty())
        return true;
    QSqlQuery q(Connection);
    return q.exec(sql);
}

void TMainForm::dxBarBtnShowLoadedTablesOnlyClick(bool Down)
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !app->ProjectOpen())
        return;
    // Stored before the tree is rebuilt, so that BrowseData works with the new choice.
    app->SetSetting(QStringLiteral("ShowLoadedTablesOnly"), BoolToText(Down));
    const KXPTable *current = FCurrent ? FCurrent->GetCurrentTable() : nullptr;
    // The name is copied before the rebuild and the table is looked up by it afterwards, so
    // nothing depends on the earlier pointer.
    const QString name = current ? current->TblName() : QString();
    FDbTree->BrowseData();
    KXPDatabase *db = MainDatabase(*FContext);
    KXPTable *table = db && !name.isEmpty() ? db->Table(name) : nullptr;
    if (!table)
        return;
    // With dynamic loading, an unloaded table is not selected again; the first entry under
    // "Tables" is taken instead, if there is one. In all other cases the tree goes back to the
    // table that was current.
    if (app->Project()->LoadTablesDynamically() && !table->TblLoaded()) {
        const QAbstractItemModel *m = TreeView1->model();
        if (m && m->rowCount() > 0)
            if (const QModelIndex tables = FindTreeNode(m, m->index(0, 0), QStringLiteral("Tables")); tables.isValid() && m->rowCount(tables) > 0)
                TreeView1->setCurrentIndex(m->index(0, 0, tables));
    } else {
        FDbTree->FindObjectNode(table, true);
    }
}

void TMainForm::CreateServices()
{
    ConnectCommand(QStringLiteral("dxBarBtnShowLoadedTablesOnly"), [this] {
        // A checkable action has already changed its state when its command runs, so isChecked()
        // is the new choice. A missing action counts as off.
        const QAction *a = Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
        dxBarBtnShowLoadedTablesOnlyClick(a && a->isChecked());
        UpdateCommandStates();
    });
}
