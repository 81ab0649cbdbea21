/*
 * A dialog for choosing one of the project's linked databases, ticking its tables and naming the
 * links. Execute fills the database box; a change of its selection makes edDatabaseChange read the
 * table names and rebuild the rows, and ticking a row proposes a link name. Db remembers the
 * chosen database while the box is emptied and refilled, so adding, synchronizing and removing set
 * it before they call RefreshDatabaseList. FFilling mutes the change handlers while code, not the
 * user, alters the widgets. Accepting passes through done, which checks the rows and keeps the
 * dialog open when something is wrong.
 */
#include "database/LinkTableForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/UniDac.h"
#include "core/WaitCursor.h"
#include "database/DatabaseForm.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/SchemaLoader.h"
#include "widgets/ImageList.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QBoxLayout>

namespace {

// Only the linked name is typed: the table is the one the database listed.
class TLinkNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The editable flag of a tree item covers all its columns, so the table name has to be barred
    // here: without an editor the cell cannot be changed.
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        if (Index.column() != TfrmLinkTable::colLinkTableName)
            return nullptr;
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    }
};

} // namespace

TfrmLinkTable::TfrmLinkTable(TAppContext &Context, const QStringList &TypeItems, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FTypeItems(TypeItems)
{
    setObjectName(QStringLiteral("frmLinkTable"));
    setWindowTitle(QStringLiteral("Add Linked Tables"));
    resize(960, 460);
    auto *layout = new QVBoxLayout(this);

    // A row of its own rather than a tool bar, so no database command can hide
    // behind an overflow button: the dialog is never narrower than the row.
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Database "), this));
    edDatabase = new QComboBox(this);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    edDatabase->setMinimumWidth(250);
    // The box keeps a width set by its minimum and not by its longest entry, so a long database
    // description cannot stretch the dialog.
    edDatabase->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(edDatabase, 1);
    // Each call also appends the button to the row, so the order of the calls below is the order
    // on screen.
    const auto button = [&](const QString &Name, const QString &Caption, int Image) {
        auto *b = new QToolButton(this);
        b->setObjectName(Name);
        b->setText(Caption);
        b->setToolTip(Caption);
        b->setIcon(ImageListIcon(Image));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        bar->addWidget(b);
        return b;
    };
    btnAddDb = button(QStringLiteral("btnAddDb"), QStringLiteral("Add database"), 3);
    btnRemoveDb = button(QStringLiteral("btnRemoveDb"), QStringLiteral("Remove database"), 123);
    btnSyncDb = button(QStringLiteral("btnSyncDb"), QStringLiteral("Synchronize database"), 64);
    layout->addLayout(bar);

    tlTables = new QTreeWidget(this);
    tlTables->setObjectName(QStringLiteral("tlTables"));
    tlTables->setRootIsDecorated(false);
    tlTables->setColumnCount(2);
    tlTables->setHeaderLabels({QStringLiteral("Table"), QStringLiteral("Linked Table Name")});
    tlTables->setColumnWidth(colTableName, 320);
    tlTables->header()->setStretchLastSection(true);
    tlTables->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::SelectedClicked);
    // The view does not take ownership of a delegate; passing the tree as parent is what gets it
    // deleted.
    tlTables->setItemDelegate(new TLinkNameDelegate(tlTables));
    layout->addWidget(tlTables, 1);

    DlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(DlgBtns);

    // Clearing and refilling the box changes its index several times. Without the guard each
    // change could open a database connection.
    connect(edDatabase, &QComboBox::currentIndexChanged, this, [this] {
        if (!FFilling)
            edDatabaseChange();
    });
    connect(btnAddDb, &QToolButton::clicked, this, [this] { btnAddDbClick(); });
    connect(btnRemoveDb, &QToolButton::clicked, this, [this] { btnRemoveDbClick(); });
    connect(btnSyncDb, &QToolButton::clicked, this, [this] { btnSyncDbClick(); });
    // The signal fires for changes in both columns. Ticks arrive in the table column, so typing a
    // link name does not run RowTicked.
    connect(tlTables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        if (!FFilling && Column == colTableName)
            RowTicked(Item);
    });
    // QDialog::accept and reject both end in the virtual done, so the checks there cover the
    // buttons without more wiring.
    connect(DlgBtns, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(DlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// May be null when there is no generator, so the methods here test the result before they use it.
KXP *TfrmLinkTable::Lib() const
{
    return FContext.GeneratorApp.get();
}

void TfrmLinkTable::ShowError(const QString &Text)
{
    FContext.Dialogs().MessageDlg(Text, TMsgDlgType::mtError, mbOK);
}

bool TfrmLinkTable::Execute()
{
    // Filling the list comes before the dialog is shown. If Db is already set, its entry is
    // selected again and its tables are read at this point.
    RefreshDatabaseList();
    return exec() == QDialog::Accepted;
}

void TfrmLinkTable::RefreshDatabaseList()
{
    // Adding the first entry to an empty box makes it current by itself, so the handler stays
    // muted until the index is back at -1.
    FFilling = true;
    edDatabase->clear();
    btnRemoveDb->setEnabled(false);
    btnSyncDb->setEnabled(false);
    int selected = -1;
    if (KXP *lib = Lib()) {
        // The project counts its link databases from 1 and the box from 0: the third database, i =
        // 3, is entry 2.
        const KXPLinkDatabases links = lib->Project()->LinkDatabases();
        for (int i = 1; i <= links.Count(); ++i) {
            KXPDatabase *d = links.Item(i);
            edDatabase->addItem(LinkDatabaseEntryText(*d));
            if (Db && d == Db)
                selected = i - 1;
        }
    }
    // Going back to -1 has a second use: the later step to the selected entry is then a real
    // change, even for entry 0, so edDatabaseChange runs and reads the tables again.
    edDatabase->setCurrentIndex(-1);
    FFilling = false;
    if (selected >= 0)
        edDatabase->setCurrentIndex(selected);
}

KXPDatabase *TfrmLinkTable::SelectedDatabase() const
{
    KXP *lib = Lib();
    const int index = edDatabase->currentIndex();
    // The index is raised by one because the project's collection starts at 1.
    return lib && index >= 0 ? lib->Project()->LinkDatabases().Item(index + 1) : nullptr;
}

bool TfrmLinkTable::ReadTableNames(KXPDatabase &Database, QStringList &Names, QString &Error) const
{
    Names.clear();
    Error.clear();
    KXP *lib = Lib();
    // This failure leaves Error empty, so edDatabaseChange shows an empty list and no message.
    if (!lib)
        return false;
    const TKXPConnection c = lib->ConnectionFor(Database);
    // When the password prompt was declined, no login is tried and the error says why.
    if (c.PasswordDeclined) {
        Error = DeclinedPasswordText(c);
        return false;
    }
    QString provider;
    TDbHandle handle;
    const TdbType type = GetLinkDbType(Database.Provider(), Database.Type());
    // This call also fills provider, which the native branch below needs to choose between a file
    // and a database name.
    const bool native = UsesNativeLink(Database, provider);
    TDbOpenParams p;
    if (native) {
        TdmUniDac dm(FContext.DbClients);
        // SQLite opens a file, so it gets the physical path where the servers get a database name.
        const QString file = provider == DbProvider::SQLite ? Database.PhysicalPath() : Database.Name();
        if (!dm.Open(provider, c.Host, c.Port > 0 ? QString::number(c.Port) : QString(), c.User, c.Password, file,
                     Database.Schema(), QString(), QString(), QString(), QString(), QString(), handle)) {
            Error = dm.LastError;
            return false;
        }
    } else {
        // Data sources and free connection strings go through ODBC.
        if (!ParamsFromConnection(c, p, Error) || !OpenDatabase(p, handle, Error)) {
            // edDatabaseChange judges by the error text and not by the result, so a failure
            // without a text would look like a database with no tables.
            if (Error.isEmpty())
                Error = QStringLiteral("The linked database could not be opened.");
            return false;
        }
    }
    QSqlDatabase db = handle.Database();
    const QString schema = Database.Schema().trimmed();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Runs a statement with bound values and collects its first column. On failure it only sets
    // Error and returns; the common end of the method does the closing and clearing.
    const auto readColumn = [&](const QString &Sql, const QVariantList &Values) {
        if (!q.prepare(Sql)) {
            Error = DbErrorText(q.lastError());
            return;
        }
        for (const QVariant &v : Values)
            q.addBindValue(v);
        if (!q.exec()) {
            Error = DbErrorText(q.lastError());
            return;
        }
        while (q.next())
            Names << q.value(0).toString();
    };
    // A session statement cannot take a bound value for an identifier, so the schema name is
    // quoted into the text. Once the session has switched, the driver's own table list is used.
    // Without a schema, Oracle falls through to the general branch at the end.
    if (type == dbOracle && !schema.isEmpty()) {
        if (!q.exec(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + QuoteIdentifier(TDbEngine::Oracle, schema)))
            Error = DbErrorText(q.lastError());
        else
            Names = db.tables(QSql::Tables) + db.tables(QSql::Views);
    } else if (type == dbMSSQL && !schema.isEmpty()) {
        // With a schema the catalog is asked directly, the schema being bound as a value; without
        // one SQL Server also takes the general branch.
        readColumn(QStringLiteral("SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ? "
                                  "AND TABLE_TYPE IN ('BASE TABLE', 'VIEW') ORDER BY TABLE_NAME"),
                   {schema});
    } else if (type == dbPostgreSQL) {
        // Only the tables and views of the database's schema (the search path's first),
        // materialized views with them; partitions are read as part of their table.
        readColumn(QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c "
                                  "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = COALESCE(NULLIF(?, ''), current_schema()) "
                                  "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT ")
                       + PostgreSqlIsPartition(QStringLiteral("c")) + QStringLiteral(" ORDER BY c.relname"),
                   {schema});
    } else {
        // In name order, tables before views: MariaDB's catalog lists them in no order.
        // A data source lists what the schema loader can read of it: a MariaDB
        // source's own database, not every database its account can see.
        QStringList tables, views;
        // The native path never fills p, so native has to be tested first and the engine counts
        // only for the other connections.
        if (native || p.Engine != TDbEngine::Odbc) {
            tables = db.tables(QSql::Tables);
            views = db.tables(QSql::Views);
        } else {
            ListOdbcObjects(p, tables, views, Error);
        }
        tables.sort(Qt::CaseInsensitive);
        views.sort(Qt::CaseInsensitive);
        Names = tables + views;
        // A data source may stand for an SQLite file: an engine the driver does not
        // name is asked for SQLite's shadow tables, which only SQLite answers.
        bool sqlite = type == dbSQLite;
        QSet<QString> shadow;
        // For a source that is not declared as SQLite, the flag is handed in to receive the
        // answer, and it decides below whether the filter applies. A declared SQLite database
        // needs no such answer and passes null.
        if (sqlite || ((type == dbODBC || type == dbOther) && db.driver()->dbmsType() == QSqlDriver::UnknownDbms))
            shadow = SQLiteShadowTables(db, type == dbSQLite ? nullptr : &sqlite);
        // Takes out SQLite's own tables, such as sqlite_sequence, and the shadow tables found
        // above, since they are not tables a user would link.
        if (sqlite)
            Names.removeIf([&shadow](const QString &N) {
                return N.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) || shadow.contains(N);
            });
    }
    // The connection is let go of only once nothing here uses it.
    q = QSqlQuery();
    db = QSqlDatabase();
    handle.Close();
    // Errors of all the branches meet here, after the connection is closed. Names read before the
    // error are dropped, so a caller never gets part of a list.
    if (!Error.isEmpty()) {
        Names.clear();
        return false;
    }
    const TLinkQuotes quotes = GetLinkQuotes(type);
    for (QString &n : Names)
        n = UnquoteLinkName(n, quotes);
    return true;
}

void TfrmLinkTable::edDatabaseChange()
{
    KXPDatabase *selected = SelectedDatabase();
    btnRemoveDb->setEnabled(selected);
    btnSyncDb->setEnabled(selected);
    if (!selected)
        return;
    // Set before the reading starts, so the choice is remembered even when the database cannot be
    // read.
    Db = selected;
    QStringList names;
    QString error;
    {
        // The block ends the wait cursor before an error message can come up.
        TWaitCursor wait;
        ReadTableNames(*Db, names, error);
    }
    // A database that cannot be read lists nothing: the rows of the one chosen before
    // are not its tables.
    FFilling = true;
    tlTables->clear();
    FFilling = false;
    if (!error.isEmpty()) {
        ShowError(error.trimmed());
        return;
    }
    // Building a row sends change signals for the table column, which would otherwise call
    // RowTicked for rows that are still incomplete.
    FFilling = true;
    for (const QString &name : names) {
        auto *item = new QTreeWidgetItem(tlTables);
        item->setText(colTableName, name);
        item->setIcon(colTableName, ImageListIcon(Images::LinkTable));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        // The flag alone shows no check box; Qt draws one only once a check state has been set.
        item->setCheckState(colTableName, Qt::Unchecked);
    }
    FFilling = false;
}

void TfrmLinkTable::RowTicked(QTreeWidgetItem *Item)
{
    // A name that is already there is kept, so unticking a row and ticking it again does not lose
    // what the user typed.
    if (!Item || Item->checkState(colTableName) != Qt::Checked || !Item->text(colLinkTableName).trimmed().isEmpty())
        return;
    // Names count as taken only on ticked rows; the name left on an unticked row may be proposed
    // again.
    QStringList taken;
    for (int i = 0; i < tlTables->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *other = tlTables->topLevelItem(i);
        if (other != Item && other->checkState(colTableName) == Qt::Checked)
            taken << other->text(colLinkTableName);
    }
    FFilling = true;
    Item->setText(colLinkTableName, GetLinkTableName(Item->text(colTableName), FContext.ProjectObjects, taken));
    FFilling = false;
}

QList<TLinkRow> TfrmLinkTable::Rows() const
{
    QList<TLinkRow> rows;
    // Every row is returned, ticked or not, in tree order. done relies on this when it uses the
    // row number of a failed check as an item index, so rows must not be filtered or sorted here.
    for (int i = 0; i < tlTables->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tlTables->topLevelItem(i);
        rows.append({item->text(colTableName), item->text(colLinkTableName), item->checkState(colTableName) == Qt::Checked});
    }
    return rows;
}

bool TfrmLinkTable::RunConnectionDialog(TfrmDatabase &Form)
{
    // The hook gets the form fully built but not yet shown, so it can still change it.
    if (OnConnectionDialog)
        OnConnectionDialog(Form);
    return Form.exec() == QDialog::Accepted;
}

void TfrmLinkTable::btnAddDbClick()
{
    TfrmDatabase form(FContext, FTypeItems, this);
    if (RunConnectionDialog(form) && Lib() && Lib()->LastError.isEmpty() && form.Db) {
        // Making the new database the remembered one lets the refresh select it and list its
        // tables.
        Db = form.Db;
        RefreshDatabaseList();
    }
}

void TfrmLinkTable::btnRemoveDbClick()
{
    KXPDatabase *selected = SelectedDatabase();
    KXP *lib = Lib();
    if (!selected || !lib)
        return;
    if (FContext.Dialogs().MessageDlg(QStringLiteral("Remove '%1' from this project?").arg(selected->Name()),
                                      TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk)
        return;
    // A database that tables of the project still link to is not removed; the message is built
    // from those tables.
    const QStringList users = lib->Database() ? LinkedTablesOf(*lib->Database(), selected->Id()) : QStringList();
    if (!users.isEmpty()) {
        ShowError(RemoveLinkDatabaseRefusal(users));
        return;
    }
    if (!lib->RemoveLinkDatabase(selected->Id())) {
        ShowError(lib->LastError);
        return;
    }
    // Only the pointers are compared, since the removed object may be gone. Db has to be reset
    // before the refresh, which compares it with the remaining databases.
    if (Db == selected)
        Db = nullptr;
    // The refresh ends with nothing selected, so edDatabaseChange does not run and the old rows
    // have to be cleared here.
    tlTables->clear();
    RefreshDatabaseList();
}

void TfrmLinkTable::btnSyncDbClick()
{
    KXPDatabase *selected = SelectedDatabase();
    if (!selected)
        return;
    Db = selected;
    TfrmDatabase form(FContext, FTypeItems, this);
    form.OkButton()->setText(QStringLiteral("Synchronize"));
    form.OkButton()->setMinimumWidth(100);
    form.SetConnectionInfo(Db);
    if (RunConnectionDialog(form)) {
        if (Lib() && !Lib()->LastError.isEmpty())
            ShowError(Lib()->LastError);
        else
            RefreshDatabaseList();
    }
    Synchronized = true;
}

void TfrmLinkTable::done(int Result)
{
    // Cancelling closes at once, without the checks: unfinished rows must not keep the user in the
    // dialog.
    if (Result != QDialog::Accepted) {
        QDialog::done(Result);
        return;
    }
    if (edDatabase->currentIndex() < 0) {
        ShowError(QStringLiteral("Please select or create a database connection."));
        edDatabase->setFocus();
        // Returning without calling QDialog::done is what keeps the dialog open; the same holds
        // for the row check below.
        return;
    }
    const TLinkRowCheck check = CheckLinkRows(Rows(), FContext.ProjectObjects);
    // A row number of zero or more names the first thing to correct. The user gets the message and
    // then an open editor in that row's link name, the one column the delegate lets them edit.
    if (check.Row >= 0) {
        ShowError(check.Message);
        QTreeWidgetItem *item = tlTables->topLevelItem(check.Row);
        tlTables->setCurrentItem(item, colLinkTableName);
        tlTables->editItem(item, colLinkTableName);
        return;
    }
    QDialog::done(Result);
}
