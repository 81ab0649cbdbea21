// Database views and custom views from the object tree: Create View, Add Custom
// View, Edit Custom View / Alter View, and Convert Custom View to View. The
// statement is edited in the query builder; everything said to the database
// about a view goes through DoView.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/ViewStatements.h"
#include "core/WaitCursor.h"
#include "database/QueryBuilderForm.h"
#include "designer/ObjectSelection.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "widgets/DbTree.h"
#include "widgets/TreeViewUtils.h"
#include <QTreeView>

// The dialect follows the connected database's type and opening quote character. Without a library
// or an open database a default TViewContext stands in, so the form still gets a dialect. The type
// goes back to the caller, which may need it for its own choices, as dxBarBtnAddCustomViewClick
// does.
TdbType TMainForm::SetupQueryBuilderConnection(TfrmQueryBuilder &Form)
{
    KXP *lib = FContext->GeneratorApp.get();
    const TViewContext view = lib && lib->Database() ? ViewContextOf(*lib) : TViewContext();
    const TdbType type = view.Type;
    Form.SetQBType(SelectSql::DialectOf(type, view.QuoteStart));
    Form.OnHelp = [this](const QString &Page) { OpenHelpFile(Page); };
    return type;
}

// Brings the tree and the tables grid up to date after a view was made. The object must already be
// in the database's table list under Name; if it is not, nothing changes.
void TMainForm::ShowNewViewObject(const QString &Name, const QString &Group)
{
    KXP *lib = FContext->GeneratorApp.get();
    KXPTable *table = lib && lib->Database() ? lib->Database()->Tables()->ExactItem(Name) : nullptr;
    if (!table)
        return;
    // The node comes first, because the searches below look for it in the tree by its name.
    FDbTree->AddTableNode(table);
    FDesigner->Tables()->SaveTableOrder();
    // The first top-level row is the root of the search. A tree without a model or without rows
    // gives an invalid index, and the search is skipped.
    const QModelIndex root = TreeView1->model() && TreeView1->model()->rowCount() > 0 ? TreeView1->model()->index(0, 0)
                                                                                      : QModelIndex();
    if (root.isValid()) {
        const QModelIndex group = FindTreeNode(TreeView1, root, Group, false);
        if (group.isValid())
            FindTreeNode(TreeView1, group, Name, true);
    }
    TTablesGridModel *grid = FDesigner->Tables()->Model();
    if (TGridRow *row = grid->GroupRow(Group))
        FDesigner->Tables()->Grid()->expand(grid->IndexOf(row));
    FDesigner->Tables()->SetupTableGridColumns();
}

void TMainForm::dxBarBtnAddViewClick()
{
    KXP *lib = FContext->GeneratorApp.get();
    if (!lib || !lib->Database())
        return;
    // Declared outside the block so that the name outlives the builder, which is destroyed before
    // the tree and grid change.
    QString name;
    {
        TfrmQueryBuilder form(*FContext, this);
        form.SetQBMode(qbView);
        SetupQueryBuilderConnection(form);
        if (!ExecuteNewViewBuilder(form, QStringLiteral("View"), name))
            return;
    }
    ShowNewViewObject(name, DbTree::Views);
}

// The builder on a new object, named Prefix and the first free number; true on OK
// with the name the user gave it.
bool TMainForm::ExecuteNewViewBuilder(TfrmQueryBuilder &Form, const QString &Prefix, QString &Name)
{
    // The suggested name is free when the builder opens, and the user may still change it. On
    // cancel, Name keeps the value it had.
    Form.SetName(FDbTree->GetNewName(Prefix));
    Form.SetSQL(QString());
    Form.SetEditMode(false);
    Form.SetNameEnabled(true);
    if (!Form.Execute())
        return false;
    Name = Form.Name();
    return true;
}

// Works like dxBarBtnAddViewClick with the builder in custom view mode, but may first ask a
// question whose Yes answer leads to a database view instead.
void TMainForm::dxBarBtnAddCustomViewClick()
{
    KXP *lib = FContext->GeneratorApp.get();
    KXPDatabase *db = lib ? lib->Database() : nullptr;
    if (!db)
        return;
    QString name;
    {
        TfrmQueryBuilder form(*FContext, this);
        form.SetQBMode(qbCustomView);
        const TdbType type = SetupQueryBuilderConnection(form);
        // Databases other than MySQL are always eligible for the question. For MySQL the version
        // must be a whole number above 50000: "50744" asks, while "50000" does not. Text that is
        // no whole number converts to 0 and does not ask either.
        const bool ask = type != dbMySQL || db->ServerVersion().trimmed().toInt() > 50000;
        // The order of the tests matters: the message appears only when ask is true and its flag
        // is still set. Any answer but Yes carries on with the custom view.
        if (ask && FContext->ShowAgainFlags.Flag(42) && FContext->ShowAgainFlags.ShowNumbered(42) == mrYes) {
            dxBarBtnAddViewClick();
            return;
        }
        if (!ExecuteNewViewBuilder(form, QStringLiteral("CustomView"), name))
            return;
    }
    ShowNewViewObject(name, DbTree::CustomViews);
}

// Serves both kinds of view. A database view's statement is read from the database and changed
// there with ALTER, under a fixed name; a custom view's statement is stored on its table object,
// and its name may change too. A rename comes before the statement change, and dependent reports
// and references follow last.
void TMainForm::dxBarBtnEditCustomViewClick()
{
    KXP *lib = FContext->GeneratorApp.get();
    KXPDatabase *db = lib ? lib->Database() : nullptr;
    const QModelIndex node = TreeView1->currentIndex();
    if (!db || !node.isValid() || node.data(DbTree::LevelRole).toInt() != DbTree::Object)
        return;
    const QString oldName = node.data(Qt::DisplayRole).toString();
    TBookmarkGuard bookmark(*FCurrent);
    KXPTable *table = db->Table(oldName);
    if (!table || (table->Kind() != KXPTableKind::View && table->Kind() != KXPTableKind::CustomView))
        return;
    const bool isView = table->Kind() == KXPTableKind::View;
    QString sql;
    if (isView) {
        // DoView takes the name and the statement by reference, so it gets a copy of the name and
        // fills sql.
        QString n = oldName;
        DoView(*lib, QStringLiteral("SHOW"), n, sql);
    } else {
        sql = table->TblCustomViewSql();
    }
    QString newName;
    QString newSql;
    SelectSql::TqbType dialect = SelectSql::qbSQL;
    // The builder on the object, showing Shown; false when cancelled.
    const auto EditInBuilder = [&](const QString &Shown) {
        // A new form is made on every call, so the builder can be opened again after a refused
        // ALTER. newName, newSql and dialect are written only on OK.
        TfrmQueryBuilder form(*FContext, this);
        form.SetQBMode(isView ? qbView : qbCustomView);
        SetupQueryBuilderConnection(form);
        form.SetName(oldName);
        form.SetSQL(Shown);
        form.SetEditMode(true);
        form.SetNameEnabled(!isView);
        if (!form.Execute())
            return false;
        newName = form.Name();
        newSql = form.GetNormalizedSQL();
        dialect = form.QBType();
        return true;
    };
    if (!EditInBuilder(sql))
        return;
    const QString group = isView ? DbTree::Views : DbTree::CustomViews;
    // The tree item and the grid row are looked up while both still carry the old name; after a
    // rename that search would miss them.
    QStandardItem *item = FDbTree->Model()->ObjectItem(group, oldName);
    TTablesGridModel *grid = FDesigner->Tables()->Model();
    TGridRow *row = grid->FindObjectRow(oldName, group);

    // A custom view may be renamed; a name the library refuses changes nothing.
    const bool renamed = !isView && newName != oldName;
    if (renamed) {
        // The project is renamed first. If it refuses, the method ends before the tree, the grid,
        // the statement or a report is touched.
        if (!lib->Project()->RenameTable(oldName, newName)) {
            FContext->Dialogs().ShowError(lib->Project()->LastError);
            return;
        }
        FContext->ProjectObjects.Rename(oldName, newName);
        if (item)
            item->setText(newName);
        if (row)
            grid->SetCell(row, 0, newName);
    }
    const QString currentName = renamed ? newName : oldName;
    // newSql is already normalized, so the old statement is normalized in the same dialect before
    // comparing. Otherwise a mere difference in layout could count as a change.
    const bool sqlChanged = newSql != SelectSql::NormalizeSql(sql, dialect);
    if (sqlChanged) {
        if (!isView) {
            table->setTblCustomViewSql(newSql);
            lib->SynchronizeCustomView(currentName);
        } else {
            // A statement the database refuses (the error is shown) comes back
            // in the builder, to be mended or given up; the view stays as it was.
            for (;;) {
                // Fresh copies for each attempt, so whatever DoView does to its arguments, newSql
                // remains the text the user entered.
                QString n = oldName, s = newSql;
                if (DoView(*lib, QStringLiteral("ALTER"), n, s))
                    break;
                // Cancelling, or going back to the original statement, ends the edit. No rename is
                // pending here, since renamed is false for a database view.
                if (!EditInBuilder(newSql) || newSql == SelectSql::NormalizeSql(sql, dialect))
                    return;
            }
            lib->SynchronizeTable(oldName);
        }
        // The table is looked up again after synchronizing, under the name it has now, and its
        // node is reloaded from that result.
        table = db->Table(currentName);
        if (table) {
            FDbTree->LoadTableNode(table, item);
            if (item)
                FDesigner->Selection()->TreeView1Change(item->index());
        }
        if (TGridRow *r = grid->FindObjectRow(currentName, group); r && item)
            grid->SetImage(r, item->data(DbTree::ImageRole).toInt());
    }
    // Reports built on the object follow its name and its columns.
    QStringList refresh;
    // Table positions run from 1 to TableCount inclusive. Reports are matched by the old name,
    // which they still hold after the rename above.
    for (int i = 1; i <= db->TableCount(); ++i) {
        KXPTable *t = db->TableAt(i);
        if (!t || t->Kind() != KXPTableKind::Report || t->TblReportSourceTable() != oldName)
            continue;
        if (renamed)
            t->setTblReportSourceTable(newName);
        if (sqlChanged)
            refresh << t->TblName();
    }
    // Refreshing waits until the loop is done, so every affected report already names the right
    // source.
    for (const QString &r : refresh)
        RefreshReportNode(r);
    // Lookups and the security and audit settings that name the custom view
    // follow its new name, as they do when it becomes a database view.
    if (renamed)
        MoveViewReferences(*lib, oldName, newName);
    // A rename alone reloads nothing: the panels showing the object get its new name.
    if (renamed && !sqlChanged && item && TreeView1->currentIndex() == item->index())
        FDesigner->Selection()->TreeView1Change(item->index());
}

// The view is created in the database first and the project converted second, so a refused CREATE
// leaves the project untouched.
void TMainForm::dxBarBtnConvertCustomViewClick()
{
    KXP *lib = FContext->GeneratorApp.get();
    KXPDatabase *db = lib ? lib->Database() : nullptr;
    const QModelIndex node = TreeView1->currentIndex();
    if (!db || !node.isValid() || node.data(DbTree::LevelRole).toInt() != DbTree::Object)
        return;
    const QString name = node.data(Qt::DisplayRole).toString();
    KXPTable *table = db->Table(name);
    if (!table || table->Kind() != KXPTableKind::CustomView)
        return;
    TDialogService &dialogs = FContext->Dialogs();
    if (const QString error = table->TblError().trimmed(); !error.isEmpty()) {
        dialogs.ShowError(tr("The Custom View has error, please fix it first.\n\nError: ") + error);
        return;
    }
    QString sql = table->TblCustomViewSql().trimmed();
    if (sql.isEmpty()) {
        dialogs.ShowError(tr("Missing SQL."));
        return;
    }
    if (dialogs.MessageDlg(tr("Are you sure you want to convert Custom View '%1' to database view? This action cannot be undone.")
                               .arg(name),
                           TMsgDlgType::mtConfirmation, mbOKCancel)
        != mrOk)
        return;
    TWaitCursor wait;
    // A copy, because DoView may hand back a different name; name stays the key for finding the
    // custom view in the project.
    QString viewName = name;
    if (!DoView(*lib, QStringLiteral("CREATE"), viewName, sql))
        return;
    if (!lib->ConvertCustomView(name, viewName)) {
        // The project keeps the custom view: the new view leaves the database again.
        const QString error = lib->LastError;
        QString none;
        // The error text was copied before this call, so the message still tells why the
        // conversion failed, whatever the DROP does to LastError.
        DoView(*lib, QStringLiteral("DROP"), viewName, none, true);
        dialogs.ShowError(error);
        return;
    }
    // References need moving only when the database view ended up with another name than the
    // custom view had.
    if (viewName != name) {
        TBookmarkGuard bookmark(*FCurrent);
        MoveViewReferences(*lib, name, viewName);
    }
    // The indexes taken before this reload are not used again; the view is found afresh by its
    // name.
    FDbTree->BrowseData();
    const QModelIndex root = TreeView1->model() && TreeView1->model()->rowCount() > 0 ? TreeView1->model()->index(0, 0)
                                                                                      : QModelIndex();
    if (root.isValid()) {
        const QModelIndex group = FindTreeNode(TreeView1, root, DbTree::Views, false);
        if (group.isValid())
            FindTreeNode(TreeView1, group, viewName, true);
    }
}

// Edit Custom View and Alter View share one handler, which tells the two apart by the kind of the
// selected table.
void TMainForm::CreateViewCommands()
{
    ConnectCommand(QStringLiteral("dxBarBtnAddView"), [this] { dxBarBtnAddViewClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnAddCustomView"), [this] { dxBarBtnAddCustomViewClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnEditCustomView"), [this] { dxBarBtnEditCustomViewClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnAlterView"), [this] { dxBarBtnEditCustomViewClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnConvertCustomView"), [this] { dxBarBtnConvertCustomViewClick(); });
}
