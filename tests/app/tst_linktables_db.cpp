// "Add Linked Tables" on a SQLite project: a second SQLite file and a
// PostgreSQL database linked through the dialogs, names proposed and checked,
// removal refused while a table uses the database, and the linked tables kept
// through save, reopen, synchronisation and the generation script.
#include "testconnections.h"
#include "testmain.h"
#include <QRegularExpression>
#include "testowndb.h"
#include "testsupport_mainform.h"
#include "app/ShellRules.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "database/DatabaseForm.h"
#include "database/DatabaseTab.h"
#include "database/LinkTableForm.h"
#include "genlib/KXPObjects.h"
#include "genlib/OdbcApi.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSqlError>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// This schema belongs to the PostgreSQL test alone, which drops it with everything in it at the
// end. It must not name one that holds anything worth keeping.
const QString PgSchema = QStringLiteral("vbx_linktables");

// Finds a row by the exact name in the table column, case included, and gives null when the table
// is not listed. Several callers use the result without a check, so the table must be there for
// them.
QTreeWidgetItem *RowOf(TfrmLinkTable &Form, const QString &Table)
{
    for (int i = 0; i < Form.tlTables->topLevelItemCount(); ++i)
        if (Form.tlTables->topLevelItem(i)->text(TfrmLinkTable::colTableName) == Table)
            return Form.tlTables->topLevelItem(i);
    return nullptr;
}

// The names come in the order the dialog shows them, so a caller that compares whole lists checks
// the order too, unless it sorts first.
QStringList TableNames(TfrmLinkTable &Form)
{
    QStringList names;
    for (int i = 0; i < Form.tlTables->topLevelItemCount(); ++i)
        names << Form.tlTables->topLevelItem(i)->text(TfrmLinkTable::colTableName);
    return names;
}

// Reads the linked tables from the tree as the user sees it: the first row is the root, its
// children are the groups, and the group labelled "Linked Tables" holds the names.
QStringList LinkedNodes(TMainForm &Form)
{
    const QAbstractItemModel *m = Form.TreeView1->model();
    QStringList names;
    // A tree without a model or without a root gives an empty list, so the comparison in the test
    // fails in an ordinary way.
    if (!m || m->rowCount() == 0)
        return names;
    const QModelIndex root = m->index(0, 0);
    for (int g = 0; g < m->rowCount(root); ++g) {
        const QModelIndex group = m->index(g, 0, root);
        if (group.data().toString() != QLatin1String("Linked Tables"))
            continue;
        for (int i = 0; i < m->rowCount(group); ++i)
            names << m->index(i, 0, group).data().toString();
    }
    return names;
}

// A connection to the MariaDB test database itself.
QSqlDatabase OpenTestMariaDb(const QString &Connection)
{
    QSqlDatabase my = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Connection);
    my.setHostName(EnvVar("VBX_MY_HOST"));
    my.setPort(EnvVar("VBX_MY_PORT").toInt());
    my.setUserName(EnvVar("VBX_MY_USER"));
    my.setPassword(EnvVar("VBX_MY_PASSWORD"));
    my.setDatabaseName(EnvVar("VBX_MY_DB"));
    // The result of open() is not passed on: callers check isOpen(). They also have to give up the
    // handle before they remove the connection by its name.
    my.open();
    return my;
}

} // namespace


// The MariaDB data source of the test servers, as a linked database's connection.
static TKXPConnection MariaDbDataSource()
{
    TKXPConnection c;
    c.Type = QStringLiteral("ODBC");
    c.Name = EnvVar("VBX_ODBC_MY_DSN");
    // No host or database is set, because the data source named above already stands for both;
    // just the account is added.
    c.User = EnvVar("VBX_MY_USER");
    c.Password = EnvVar("VBX_MY_PASSWORD");
    return c;
}

class TestLinkTables : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Both files are made once and shared by the tests. sqliteLinkedDatabase adds a column to
    // customers in OtherFile, so a test must not count on the exact columns of that table.
    QString MainFile, OtherFile;

    // The connection dialog filled by Fill, then its OK pressed.
    static void AnswerConnection(TfrmLinkTable &Form, std::function<void(TfrmDatabase &)> Fill)
    {
        // The handler runs before the dialog does, so it can only queue the work: the timer fires
        // in the dialog's own event loop, once it is up. Fill is captured by value because this
        // function has long returned by then.
        Form.OnConnectionDialog = [Fill](TfrmDatabase &Db) {
            QTimer::singleShot(0, &Db, [&Db, Fill] {
                Fill(Db);
                Db.DlgBtnsClickOk();
                // When OK was refused the dialog is still open. Rejecting it ends its event loop,
                // so the test fails at a later check instead of hanging.
                if (Db.isVisible())
                    Db.reject();
            });
        };
    }

    // The main window on a new project connected to the main SQLite file.
    bool OpenOnMain(TAppContext &Ctx, TMainForm &Form, QString &Error)
    {
        CreateMainForm(Ctx, Form, Env.Dir.path());
        // The connection belongs to a project, so the new project has to exist before
        // ConnectSqlite is called.
        Form.Project()->NewProj();
        return ConnectSqlite(Ctx, Form, QStringLiteral("main"), MainFile, Error);
    }

private slots:
    // Listing a linked database's tables lets go of its connection cleanly.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("is still in use"))); }

    void initTestCase()
    {
        MainFile = Env.Dir.filePath(QStringLiteral("main.db"));
        OtherFile = Env.Dir.filePath(QStringLiteral("other.db"));
        QString error;
        QVERIFY2(MakeSqliteFile(MainFile, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)")}, error),
                 qPrintable(error));
        // The content is chosen for its edge cases: customers is in the main file too, "odd]name"
        // holds a bracket, and the full-text table notes makes SQLite keep further tables of its
        // own, which must not be offered.
        QVERIFY2(MakeSqliteFile(OtherFile, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, city TEXT)"),
                                            QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL, note TEXT)"),
                                            QStringLiteral("CREATE TABLE \"odd]name\" (id INTEGER PRIMARY KEY)"),
                                            QStringLiteral("CREATE VIRTUAL TABLE notes USING fts5(body)")},
                                error),
                 qPrintable(error));
    }

    void sqliteLinkedDatabase()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnAddLinkTable")));
        // The pointer is borrowed: ctx owns the library, and ctx is declared first, so it outlives
        // the form.
        KXP *lib = ctx.GeneratorApp.get();
        Env.Dialogs.Clear();

        QStringList listed;
        // RunCommand does not return until the dialog is closed, so the whole conversation is set
        // up beforehand: this handler prepares the connection dialog and queues the clicks for the
        // link dialog.
        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            AnswerConnection(Link, [&](TfrmDatabase &Db) {
                // The dialog offers the Database tab's types less "Connection String", which it
                // has no field for, and shows the file row for SQLite.
                QStringList offered;
                for (int i = 0; i < Db.cbDbType->count(); ++i)
                    offered << Db.cbDbType->itemText(i);
                // The expected list is derived from the window's own types and not written out
                // here, so a new database type does not break the test.
                QStringList expected = form.DatabaseTypeItems();
                expected.removeAll(DbTypeText::ConnectionString);
                QCOMPARE(offered, expected);
                Db.cbDbType->setCurrentText(DbTypeText::SQLite);
                QVERIFY(Db.IsFieldShown(Db.FileOpenEdit));
                QVERIFY(!Db.IsFieldShown(Db.cbDbServer));
                Db.FileOpenEdit->setEditText(OtherFile);
            });
            QTimer::singleShot(0, &Link, [&] {
                // The click opens the connection dialog and comes back when AnswerConnection has
                // closed it, so the table list is filled by the next line.
                Link.btnAddDbClick();
                listed = TableNames(Link);
                // Ticking proposes a name no project object has: customers is one already.
                RowOf(Link, QStringLiteral("customers"))->setCheckState(0, Qt::Checked);
                RowOf(Link, QStringLiteral("orders"))->setCheckState(0, Qt::Checked);
                // The proposals differ by what the project holds: customers is taken by the main
                // file's table and becomes customers2, while orders is free and keeps its name.
                QCOMPARE(RowOf(Link, QStringLiteral("customers"))->text(1), QStringLiteral("customers2"));
                QCOMPARE(RowOf(Link, QStringLiteral("orders"))->text(1), QStringLiteral("orders"));
                // A taken name keeps the dialog open at its row.
                RowOf(Link, QStringLiteral("orders"))->setText(1, QStringLiteral("CUSTOMERS"));
                // Upper case does not make a name new: "CUSTOMERS" clashes with the project's
                // customers, so accept() has to leave the dialog open.
                Link.accept();
                QVERIFY(Link.isVisible());
                QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("The table name 'CUSTOMERS' already exists in the project."));
                // The name is put right again before the second accept(), which this time adds
                // both ticked tables.
                RowOf(Link, QStringLiteral("orders"))->setText(1, QStringLiteral("orders"));
                Link.accept();
                if (Link.isVisible())
                    Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        // SQLite names are shown as read: never shortened. A full-text table is
        // listed, the tables SQLite keeps for it are not.
        QVERIFY2(listed.contains(QStringLiteral("odd]name")), qPrintable(listed.join(QLatin1Char(','))));
        QVERIFY2(listed.contains(QStringLiteral("notes")), qPrintable(listed.join(QLatin1Char(','))));
        // customers, orders, odd]name and notes make four. A larger number would mean that some of
        // the tables behind notes were listed.
        QCOMPARE(listed.size(), 4);

        const KXPLinkDatabases links = lib->Project()->LinkDatabases();
        QCOMPARE(links.Count(), 1);
        // Item() is used with 1 for the first entry. The id is kept because a linked table refers
        // to its database by it.
        const QString id = links.Item(1)->Id();
        QCOMPARE(links.Item(1)->Var(), QStringLiteral("DB2"));
        KXPTable *linked = lib->Database()->Table(QStringLiteral("customers2"));
        QVERIFY(linked);
        QCOMPARE(linked->Kind(), KXPTableKind::LinkTable);
        QCOMPARE(linked->TblLinkDatabaseId(), id);
        QCOMPARE(linked->TblLinkSourceTable(), QStringLiteral("customers"));
        // city exists in the linked file's customers but not in the main file's, so it shows which
        // of the two tables the fields were read from.
        QVERIFY(linked->Fields()->Exists(QStringLiteral("city")));
        QCOMPARE(LinkedNodes(form), (QStringList{QStringLiteral("customers2"), QStringLiteral("orders")}));

        // Removing the database is refused while a table is linked to it.
        Env.Dialogs.Clear();
        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            QTimer::singleShot(0, &Link, [&] {
                // The database added in the first round has to be chosen before it can be removed.
                Link.edDatabase->setCurrentIndex(0);
                // The answer is queued ahead of the click, because the refusal appears while
                // btnRemoveDbClick is running.
                Env.Dialogs.Answer(mrOk);
                Link.btnRemoveDbClick();
                Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        // The text gives both the number of tables and their linked names, so customers appears as
        // customers2.
        QCOMPARE(Env.Dialogs.Texts().last(),
                 QStringLiteral("The database cannot be removed since the following 2 tables are linked to it: customers2, orders"));
        QCOMPARE(lib->Project()->LinkDatabases().Count(), 1);

        // Save, reopen, synchronise: the linked table reads its own database.
        const QString project = Env.Dir.filePath(QStringLiteral("linked.vbx"));
        QVERIFY2(lib->SaveProject(project), qPrintable(lib->LastError));
        QVERIFY2(lib->OpenProject(project, false), qPrintable(lib->LastError));
        // The table is fetched again by name, because reopening the project builds its objects
        // anew and the earlier pointer must not be used.
        linked = lib->Database()->Table(QStringLiteral("customers2"));
        QVERIFY(linked);
        QCOMPARE(linked->TblLinkSourceTable(), QStringLiteral("customers"));
        // The column is added after the project was reopened, so zip can only get into the project
        // through the synchronisation that follows.
        QVERIFY(MakeSqliteFile(OtherFile, {QStringLiteral("ALTER TABLE customers ADD COLUMN zip TEXT")}, error));
        QVERIFY2(lib->SynchronizeLinkTable(QStringLiteral("customers2")), qPrintable(lib->LastError));
        QVERIFY(lib->Database()->Table(QStringLiteral("customers2"))->Fields()->Exists(QStringLiteral("zip")));

        // The generation script names the linked database and the table each linked table reads.
        lib->Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("out")));
        lib->Project()->setTemplateFile(Env.Dir.filePath(QStringLiteral("template.zip")));
        const QString script = lib->WriteGenerationScript();
        QVERIFY2(!script.isEmpty(), qPrintable(lib->LastError));
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The script is parsed as JSON, so the test depends on its keys and not on their order or
        // layout.
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
        // The script is removed as soon as it is in memory, before the checks, so a failing one
        // does not leave it behind.
        QFile::remove(script);
        const QJsonArray dbs = o.value(QStringLiteral("linkDatabases")).toArray();
        QCOMPARE(dbs.size(), 1);
        QCOMPARE(dbs.at(0).toObject().value(QStringLiteral("var")).toString(), QStringLiteral("DB2"));
        QCOMPARE(dbs.at(0).toObject().value(QStringLiteral("path")).toString(), OtherFile);
        // Without this flag a script that lacked customers2 would pass, because the comparisons in
        // the loop would never run.
        bool found = false;
        for (const QJsonValue &t : o.value(QStringLiteral("tables")).toArray()) {
            const QJsonObject table = t.toObject();
            if (table.value(QStringLiteral("name")).toString() != QLatin1String("customers2"))
                continue;
            found = true;
            QCOMPARE(table.value(QStringLiteral("type")).toString(), QStringLiteral("LINKTABLE"));
            // The table refers to its database by the short name DB2, the same value as "var" in
            // the linkDatabases entry, so the two parts of the script have to agree.
            QCOMPARE(table.value(QStringLiteral("linkDatabase")).toString(), QStringLiteral("DB2"));
            QCOMPARE(table.value(QStringLiteral("sourceTable")).toString(), QStringLiteral("customers"));
        }
        QVERIFY(found);
    }

    // The first linked table added becomes the current object, not only the
    // selected node: the fields grid shows its fields, so what is typed there goes
    // to it and not to the object that was current before.
    void addedLinkedTableBecomesCurrent()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        // customers is made the current object first, so that finding orders current at the end is
        // a real change.
        QVERIFY(form.DbTree()->FindObjectNode(lib->Database()->Table(QStringLiteral("customers")), true).isValid());
        QCOMPARE(form.Current()->GetCurrentTable()->TblName(), QStringLiteral("customers"));
        Env.Dialogs.Clear();

        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            AnswerConnection(Link, [&](TfrmDatabase &Db) {
                Db.cbDbType->setCurrentText(DbTypeText::SQLite);
                Db.FileOpenEdit->setEditText(OtherFile);
            });
            QTimer::singleShot(0, &Link, [&] {
                Link.btnAddDbClick();
                RowOf(Link, QStringLiteral("orders"))->setCheckState(0, Qt::Checked);
                Link.accept();
                if (Link.isVisible())
                    Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        // The dialogs' texts serve as the failure message, since a refused add would have given
        // its reason there.
        QVERIFY2(lib->Database()->Table(QStringLiteral("orders")), qPrintable(Env.Dialogs.Texts().join('\n')));
        // The selected node and the current object are checked one after the other, because the
        // tree can move to the new table while the window goes on working with the old one.
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), QStringLiteral("orders"));
        QVERIFY(form.Current()->GetCurrentTable());
        QCOMPARE(form.Current()->GetCurrentTable()->TblName(), QStringLiteral("orders"));
    }

    // An SQLite file reached through a data source of SQLite's ODBC driver lists
    // its tables as the file does directly: not SQLite's own tables, nor those it
    // keeps for a full-text or R*Tree table.
    void sqliteDataSourceLinkedDatabase()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        const QString file = Env.Dir.filePath(QStringLiteral("through odbc.db"));
        QString error;
        // Each statement adds something the list has to sort out: AUTOINCREMENT makes SQLite keep
        // a sequence table, fts5 and rtree bring tables of their own, and the view must be listed
        // although it is no table.
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY AUTOINCREMENT, total REAL)"),
                                       QStringLiteral("INSERT INTO orders (total) VALUES (1.5)"),
                                       QStringLiteral("CREATE VIRTUAL TABLE notes USING fts5(body)"),
                                       QStringLiteral("CREATE VIRTUAL TABLE places USING rtree(id, minx, maxx)"),
                                       QStringLiteral("CREATE VIEW totals AS SELECT total FROM orders")},
                                error),
                 qPrintable(error));
        const QString ini = Env.Dir.filePath(QStringLiteral("odbc.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The driver is named here by its registered name, not by a path, so it has to be
            // installed under "SQLite3". The file name holds a blank, which the entry must carry
            // through.
            f.write(QStringLiteral("[vbx_link_lite]\nDriver=SQLite3\nDatabase=%1\n").arg(file).toUtf8());
        }
        const QByteArray before = qgetenv("ODBCINI");
        // ODBCINI points the ODBC library at the file just written, so the data source exists for
        // this test without touching the user's own list.
        qputenv("ODBCINI", QFile::encodeName(ini));
        // The guard puts the variable back on every way out, including the early return of a
        // failed QVERIFY or a skip.
        const auto restore = qScopeGuard([&] { qputenv("ODBCINI", before); });

        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        Env.Dialogs.Clear();
        QStringList listed;
        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            AnswerConnection(Link, [&](TfrmDatabase &Db) {
                Db.cbDbType->setCurrentText(DbTypeText::ODBC);
                Db.edDSN->setEditText(QStringLiteral("vbx_link_lite"));
            });
            QTimer::singleShot(0, &Link, [&] {
                Link.btnAddDbClick();
                listed = TableNames(Link);
                Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        // An empty list together with a message that names the driver means that the driver could
        // not be loaded, which is no fault of the program. An empty list for another reason still
        // fails at the comparison below.
        if (listed.isEmpty() && Env.Dialogs.Texts().join(QLatin1Char(' ')).contains(QLatin1String("SQLite3")))
            QSKIP("The SQLite ODBC driver is not installed");
        // Sorting takes the order out of this test, which is about the names that are offered.
        listed.sort();
        QCOMPARE(listed, (QStringList{"notes", "orders", "places", "totals"}));
    }

    // A PostgreSQL linked database: its schema's tables only, a password that the
    // project file never holds, and a removal once no table uses it.
    void postgresLinkedDatabase()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QSqlDatabase pg;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("linkpg"), PgSchema, pg, error), qPrintable(error));
        // One object of each kind: a table, a view, a materialized view, and a partitioned table
        // with a partition. The partition pgledger_2022 must not turn up in the list.
        QVERIFY2(RunAll(pg, {QStringLiteral("CREATE TABLE pgitems (id integer PRIMARY KEY, label text)"),
                             QStringLiteral("CREATE VIEW pgitemview AS SELECT id FROM pgitems"),
                             QStringLiteral("CREATE MATERIALIZED VIEW pgitemtotals AS SELECT count(*) AS n FROM pgitems"),
                             QStringLiteral("CREATE TABLE pgledger (id integer, at date NOT NULL) PARTITION BY RANGE (at)"),
                             QStringLiteral("CREATE TABLE pgledger_2022 PARTITION OF pgledger FOR VALUES FROM ('2022-01-01') "
                                            "TO ('2023-01-01')")},
                        error),
                 qPrintable(error));

        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        Env.Dialogs.Clear();

        QStringList listed;
        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            AnswerConnection(Link, [&](TfrmDatabase &Db) {
                Db.cbDbType->setCurrentText(DbTypeText::PostgreSQL);
                // The fields follow the chosen type: with PostgreSQL the schema is shown and the
                // file row is not, the reverse of what a SQLite connection needs.
                QVERIFY(Db.IsFieldShown(Db.cbSchema));
                QVERIFY(!Db.IsFieldShown(Db.FileOpenEdit));
                Db.cbDbServer->setEditText(EnvVar("VBX_PG_HOST"));
                Db.edDbPort->setText(EnvVar("VBX_PG_PORT"));
                Db.cbDbName->setEditText(EnvVar("VBX_PG_DB"));
                Db.edUID->setText(EnvVar("VBX_PG_USER"));
                Db.edPWD->setText(EnvVar("VBX_PG_PASSWORD"));
                Db.cbSchema->setEditText(PgSchema);
            });
            QTimer::singleShot(0, &Link, [&] {
                Link.btnAddDbClick();
                listed = TableNames(Link);
                // The row is checked for null here, so that a list that could not be read still
                // gets the dialog closed and the test fails at the comparison.
                if (QTreeWidgetItem *row = RowOf(Link, QStringLiteral("pgitems")))
                    row->setCheckState(0, Qt::Checked);
                Link.accept();
                if (Link.isVisible())
                    Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        // Materialized views with the views; a partitioned table once, without its partitions.
        QCOMPARE(listed, (QStringList{QStringLiteral("pgitems"), QStringLiteral("pgitemtotals"), QStringLiteral("pgitemview"),
                                      QStringLiteral("pgledger")}));
        KXPTable *linked = lib->Database()->Table(QStringLiteral("pgitems"));
        QVERIFY(linked);
        // id and label make two. After price is added on the server and the table synchronised,
        // the count has to be three.
        QCOMPARE(linked->Fields()->Count(), 2);
        const QString id = linked->TblLinkDatabaseId();
        KXPDatabase *db = lib->Project()->LinkDatabases().ItemById(id);
        QVERIFY(db);
        QCOMPARE(db->Schema(), PgSchema);
        // The string is checked while the project still works with the password, so it has to be
        // kept apart from the connection string even in memory.
        QVERIFY(!db->ConnectionString().contains(EnvVar("VBX_PG_PASSWORD")));

        // The stored project never holds the password; the reopened one asks for it.
        const QString project = Env.Dir.filePath(QStringLiteral("linkedpg.vbx"));
        QVERIFY2(lib->SaveProject(project), qPrintable(lib->LastError));
        QFile saved(project);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The raw bytes are searched, so the password would be found wherever in the file it
        // stood.
        QVERIFY(!saved.readAll().contains(EnvVar("VBX_PG_PASSWORD").toUtf8()));
        saved.close();
        QVERIFY2(lib->OpenProject(project, false), qPrintable(lib->LastError));
        QVERIFY2(RunAll(pg, {QStringLiteral("ALTER TABLE pgitems ADD COLUMN price numeric")}, error), qPrintable(error));
        // After reopening, the project has no password of its own, so the callback has to be in
        // place before the synchronisation connects.
        lib->SetPasswordCallback([](const TKXPConnection &) { return EnvVar("VBX_PG_PASSWORD"); });
        QVERIFY2(lib->SynchronizeLinkTable(QStringLiteral("pgitems")), qPrintable(lib->LastError));
        QCOMPARE(lib->Database()->Table(QStringLiteral("pgitems"))->Fields()->Count(), 3);

        // Once its table is gone the database can be removed.
        QVERIFY(lib->Database()->Tables()->Remove(QStringLiteral("pgitems")));
        // The table was removed in the library directly and not by a command of the window, so the
        // tree has to be told to read the project again.
        form.DbTree()->BrowseData();
        // This is the other side of the refusal in the SQLite test: with no table linked to it any
        // more, the same database may go.
        QVERIFY2(lib->RemoveLinkDatabase(id), qPrintable(lib->LastError));
        QCOMPARE(lib->Project()->LinkDatabases().Count(), 0);

        RunAll(pg, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(PgSchema)}, error);
        pg.close();
        // The handle is given up before the connection is removed by name. Qt would otherwise warn
        // that it is still in use, and init() turns that warning into a failure.
        pg = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("linkpg"));
    }

    // As a user works the dialog: every database command in sight at its first
    // size, the listed table's name fixed, the linked name typed in its cell. Blanks
    // typed at either end of the name are no part of it.
    void dialogByMouseAndKeys_data()
    {
        // typed is what goes into the cell, linked is the name the project must then hold.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("linked");
        QTest::newRow("as typed") << "Order Lines" << "Order Lines";
        QTest::newRow("blanks at both ends") << "  Order Lines " << "Order Lines";
    }
    void dialogByMouseAndKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, linked);
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        Env.Dialogs.Clear();

        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            AnswerConnection(Link, [&](TfrmDatabase &Db) {
                Db.cbDbType->setCurrentText(DbTypeText::SQLite);
                Db.FileOpenEdit->setEditText(OtherFile);
            });
            // The steps are in a lambda of their own because a failed QVERIFY returns from the
            // function it stands in: that ends work alone, and the timer's code still closes the
            // dialog.
            const auto work = [&] {
                QVERIFY(QTest::qWaitForWindowExposed(&Link));
                for (QToolButton *b : {Link.btnAddDb, Link.btnRemoveDb, Link.btnSyncDb}) {
                    QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
                    // The button's rectangle is carried over into the dialog's coordinates, so a
                    // button that is cut off at the edge fails although Qt calls it visible.
                    const QRect r(b->mapTo(&Link, QPoint(0, 0)), b->size());
                    QVERIFY2(Link.rect().contains(r), qPrintable(b->objectName()));
                }
                QTest::mouseClick(Link.btnAddDb, Qt::LeftButton);
                QTreeWidgetItem *row = RowOf(Link, QStringLiteral("orders"));
                QVERIFY(row);
                QTreeWidget *tree = Link.tlTables;
                // The tree keeps its cell editors as children of the viewport. A closed one may
                // still be waiting there to be deleted, hence the test for visibility.
                const auto openEditor = [&]() -> QLineEdit * {
                    for (QLineEdit *e : tree->viewport()->findChildren<QLineEdit *>())
                        if (e->isVisible())
                            return e;
                    return nullptr;
                };
                const auto cellPos = [&](int Column) {
                    // The point is in viewport coordinates, as the mouse calls expect: 40 pixels
                    // into the column and at half the height of the row. It is worked out anew for
                    // each click.
                    return QPoint(tree->header()->sectionViewportPosition(Column) + 40, tree->visualItemRect(row).center().y());
                };
                // The table column never opens an editor.
                for (int i = 0; i < 2; ++i) {
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cellPos(TfrmLinkTable::colTableName));
                    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cellPos(TfrmLinkTable::colTableName));
                }
                QVERIFY(!openEditor());
                // F2 is a usual way to start editing the current cell, so the keyboard has to be
                // refused as well as the mouse.
                QTest::keyClick(tree, Qt::Key_F2);
                QVERIFY(!openEditor());
                QCOMPARE(row->text(TfrmLinkTable::colTableName), QStringLiteral("orders"));
                // The box is ticked through the item, since the clicks above were there to show
                // that the column cannot be edited.
                row->setCheckState(TfrmLinkTable::colTableName, Qt::Checked);
                // The linked name does.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cellPos(TfrmLinkTable::colLinkTableName));
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cellPos(TfrmLinkTable::colLinkTableName));
                QLineEdit *editor = openEditor();
                QVERIFY(editor);
                // Ticking may have put a proposed name into the cell, so it is selected first and
                // the typing replaces it.
                editor->selectAll();
                QTest::keyClicks(editor, typed);
                QTest::keyClick(editor, Qt::Key_Return);
                // The editor hands its text over once the key is handled.
                QCoreApplication::processEvents();
                // The cell keeps the text exactly as typed, "  Order Lines " with its blanks. They
                // are dropped when the table is added, which is checked through the project
                // further down.
                QCOMPARE(row->text(TfrmLinkTable::colLinkTableName), typed);
                QTest::mouseClick(Link.DlgBtns->button(QDialogButtonBox::Ok), Qt::LeftButton);
            };
            // work is copied into the timer's lambda: it is a local of the handler, which has
            // returned by the time the timer fires.
            QTimer::singleShot(0, &Link, [&Link, work] {
                work();
                if (Link.isVisible())
                    Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        // The dialog must have gone through without a message: a complaint about the name would
        // show up here with its text.
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        const KXPTable *table = lib->Database()->Table(linked);
        QVERIFY(table);
        QCOMPARE(table->TblName(), linked);
        QCOMPARE(table->TblLinkSourceTable(), QStringLiteral("orders"));
        // The tree has to show the trimmed name too, and just this one linked table.
        QCOMPARE(LinkedNodes(form), QStringList{linked});
    }

    // Linked databases of one name and one user on two servers: reopened, each
    // password is asked once, the two prompts tell the servers apart, and no
    // password reaches the project file.
    void serverLinksAskEachPasswordOnce()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        REQUIRE_SERVER("VBX_MY_HOST");
        const QString schema = QStringLiteral("vbx_linkpw");
        const QString myTable = QStringLiteral("linkpw_items");
        QSqlDatabase pg, my;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("linkpw_pg"), schema, pg, error), qPrintable(error));
        QVERIFY2(RunAll(pg, {QStringLiteral("CREATE TABLE pwitems (id integer PRIMARY KEY, label text)")}, error), qPrintable(error));
        my = OpenTestMariaDb(QStringLiteral("linkpw_my"));
        QVERIFY2(my.isOpen(), qPrintable(my.lastError().text()));
        // The table is dropped first in case an earlier run was broken off and left it behind.
        // `key` is a reserved word, so reading the column later shows that such names are handled.
        QVERIFY2(RunAll(my, {QStringLiteral("DROP TABLE IF EXISTS %1").arg(myTable),
                             QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, `key` varchar(10))").arg(myTable)},
                        error),
                 qPrintable(error));
        // Builds a connection from the variables that share a prefix: "VBX_PG" reads VBX_PG_HOST,
        // VBX_PG_PORT and so on. Both servers are thus filled in the same way and differ in type
        // and values.
        const auto server = [](const QString &Type, const char *Prefix) {
            const QString p = QString::fromLatin1(Prefix);
            TKXPConnection c;
            c.Type = Type;
            c.Host = EnvVar(qPrintable(p + QStringLiteral("_HOST")));
            c.Port = EnvVar(qPrintable(p + QStringLiteral("_PORT"))).toInt();
            c.User = EnvVar(qPrintable(p + QStringLiteral("_USER")));
            c.Password = EnvVar(qPrintable(p + QStringLiteral("_PASSWORD")));
            c.DatabaseName = EnvVar(qPrintable(p + QStringLiteral("_DB")));
            c.Name = c.DatabaseName;
            return c;
        };
        const QString project = Env.Dir.filePath(QStringLiteral("twoservers.vbx"));
        {
            // This block makes and saves the project and then ends, taking the window and the
            // library with it, so the block after it has to start from the file.
            TAppContext ctx;
            TMainForm form(&ctx);
            QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
            KXP *lib = ctx.GeneratorApp.get();
            TKXPConnection pgc = server(DbTypeText::PostgreSQL, "VBX_PG");
            // server() leaves the schema empty, as MariaDB has none; the PostgreSQL connection
            // needs it to find pwitems.
            pgc.Schema = schema;
            QString pgId, myId;
            QVERIFY2(lib->AddLinkDatabase(pgc, pgId), qPrintable(lib->LastError));
            QVERIFY2(lib->AddLinkTable(pgId, QStringLiteral("pwitems"), QStringLiteral("pwitems")), qPrintable(lib->LastError));
            QVERIFY2(lib->AddLinkDatabase(server(DbTypeText::MySQL, "VBX_MY"), myId), qPrintable(lib->LastError));
            QVERIFY2(lib->AddLinkTable(myId, myTable, QStringLiteral("myitems")), qPrintable(lib->LastError));
            QVERIFY2(lib->SaveProject(project), qPrintable(lib->LastError));
        }
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            CreateMainForm(ctx, form, Env.Dir.path());
            Env.Dialogs.Clear();
            QVERIFY(form.Project()->OpenProjFile(project, false));
            KXP *lib = ctx.GeneratorApp.get();
            // A password the user declines to give is not tried on the server.
            QVERIFY(!lib->SynchronizeLinkTable(QStringLiteral("pwitems")));
            // No password was queued, which counts as declining. The message names the database,
            // so the user can tell which link was left out.
            QVERIFY2(lib->LastError.contains(QStringLiteral("No password was given for %1.").arg(EnvVar("VBX_PG_DB"))),
                     qPrintable(lib->LastError));
            QCOMPARE(Env.Dialogs.PasswordRequests.size(), 1);
            // Clearing the record sets the count of requests back to none, so the one that was
            // declined is not part of the two expected below.
            Env.Dialogs.Clear();
            // Answers are queued in the first round only. The second has to manage with the
            // remembered passwords, so four synchronisations may lead to two requests.
            for (int round = 0; round < 2; ++round) {
                if (round == 0) {
                    Env.Dialogs.AnswerPassword(EnvVar("VBX_PG_PASSWORD"));
                    Env.Dialogs.AnswerPassword(EnvVar("VBX_MY_PASSWORD"));
                }
                QVERIFY2(lib->SynchronizeLinkTable(QStringLiteral("pwitems")), qPrintable(lib->LastError));
                QVERIFY2(lib->SynchronizeLinkTable(QStringLiteral("myitems")), qPrintable(lib->LastError));
            }
            QCOMPARE(Env.Dialogs.PasswordRequests.size(), 2);
            const QString first = Env.Dialogs.PasswordRequests.at(0).Text;
            const QString second = Env.Dialogs.PasswordRequests.at(1).Text;
            // The two links can have the same database and user name, so the server line is what
            // tells the user which password is wanted.
            QVERIFY2(first != second, qPrintable(first));
            const QString pgWhere = EnvVar("VBX_PG_HOST") + QLatin1Char(':') + EnvVar("VBX_PG_PORT");
            // The placeholders are filled by number and not by position: %3 is the host and port,
            // %2 the database and %1 the user. A single arg() call fills them in one pass, so a
            // percent sign inside a value is left alone.
            QCOMPARE(first, QStringLiteral("Server: %3 (PostgreSQL)\nDatabase: \"%2\"\nUser: \"%1\"\nPassword:")
                                .arg(EnvVar("VBX_PG_USER"), EnvVar("VBX_PG_DB"), pgWhere));
            QVERIFY2(second.startsWith(QStringLiteral("Server: ")) && second.contains(QStringLiteral(" (MySQL)\n")), qPrintable(second));
            QVERIFY(lib->Database()->Table(QStringLiteral("myitems"))->Fields()->Exists(QStringLiteral("key")));
        }
        QFile saved(project);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The file was saved while both passwords were known to the library, which is when they
        // could have slipped into it.
        QVERIFY(!text.contains(EnvVar("VBX_PG_PASSWORD").toUtf8()) && !text.contains(EnvVar("VBX_MY_PASSWORD").toUtf8()));

        RunAll(pg, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema)}, error);
        RunAll(my, {QStringLiteral("DROP TABLE IF EXISTS %1").arg(myTable)}, error);
        pg.close();
        my.close();
        // Both handles are given up together; the connections can then be removed by name without
        // a warning.
        pg = my = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("linkpw_pg"));
        QSqlDatabase::removeDatabase(QStringLiteral("linkpw_my"));
    }

    // A wrong password answered to the prompt and then corrected in the connection
    // dialog is not taken again when the project is reopened in the same run.
    void correctedLinkPasswordReplacesWrongAnswer()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        const QString schema = QStringLiteral("dbconn_linkpwfix");
        QSqlDatabase pg;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("linkpwfix_pg"), schema, pg, error), qPrintable(error));
        // The guard cleans up after a failed check too. It is declared before the context and the
        // window, so it runs after they are destroyed and drops the schema last.
        const auto cleanup = qScopeGuard([&] {
            QString ignored;
            RunAll(pg, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)}, ignored);
            pg.close();
            pg = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("linkpwfix_pg"));
        });
        QVERIFY2(RunAll(pg, {QStringLiteral("CREATE TABLE fixitems (id integer PRIMARY KEY, label text)")}, error), qPrintable(error));
        const QString project = Env.Dir.filePath(QStringLiteral("linkpwfix.vbx"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        TKXPConnection pgc;
        pgc.Type = DbTypeText::PostgreSQL;
        pgc.Host = EnvVar("VBX_PG_HOST");
        pgc.Port = EnvVar("VBX_PG_PORT").toInt();
        pgc.User = EnvVar("VBX_PG_USER");
        pgc.Password = EnvVar("VBX_PG_PASSWORD");
        pgc.DatabaseName = pgc.Name = EnvVar("VBX_PG_DB");
        pgc.Schema = schema;
        QString id;
        QVERIFY2(lib->AddLinkDatabase(pgc, id), qPrintable(lib->LastError));
        QVERIFY2(lib->AddLinkTable(id, QStringLiteral("fixitems"), QStringLiteral("fixitems")), qPrintable(lib->LastError));
        QVERIFY2(lib->SaveProject(project), qPrintable(lib->LastError));

        // Without this the open below could ask about unsaved changes, and no answer is queued for
        // that.
        lib->SetModified(false);
        QVERIFY(form.Project()->OpenProjFile(project, false));
        Env.Dialogs.Clear();
        Env.Dialogs.AnswerPassword(QStringLiteral("not-the-password"));
        // The wrong password is taken from the prompt and refused by the server. One request is
        // allowed: the library must not ask again by itself.
        QVERIFY(!lib->SynchronizeLinkTable(QStringLiteral("fixitems")));
        QCOMPARE(Env.Dialogs.PasswordRequests.size(), 1);

        // The user gives the right password in the connection dialog.
        KXPDatabase *linked = lib->Project()->LinkDatabases().ItemById(id);
        QVERIFY(linked);
        {
            TfrmDatabase db(ctx, form.DatabaseTypeItems());
            // The dialog is filled from the linked database itself, so its OK changes this link
            // and does not add another.
            db.SetConnectionInfo(linked);
            db.show();
            db.edPWD->setFocus();
            // Selecting everything makes the typed password replace whatever the field shows.
            db.edPWD->selectAll();
            QTest::keyClicks(db.edPWD, EnvVar("VBX_PG_PASSWORD"));
            db.DlgBtnsClickOk();
            QVERIFY2(lib->LastError.isEmpty(), qPrintable(lib->LastError));
            // The dialog closes only when OK was accepted, so this tells a password that was taken
            // from one that was refused.
            QVERIFY(!db.isVisible());
        }
        // The corrected password has to work in the open project before the test goes on to reopen
        // it.
        QVERIFY2(lib->SynchronizeLinkTable(QStringLiteral("fixitems")), qPrintable(lib->LastError));

        // Reopened in the same run, the corrected password is the one used.
        lib->SetModified(false);
        QVERIFY(form.Project()->OpenProjFile(project, false));
        Env.Dialogs.Clear();
        QVERIFY2(lib->SynchronizeLinkTable(QStringLiteral("fixitems")), qPrintable(lib->LastError));
        // No request at all: the password given in the dialog is still known after reopening. Had
        // the earlier wrong answer been used instead, the synchronisation above would have failed.
        QCOMPARE(Env.Dialogs.PasswordRequests.size(), 0);
    }

    // A MariaDB database's tables are offered in name order, then its views.
    void mariadbTablesInNameOrder()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase my;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("linkorder_my"), QStringLiteral("linkorder"), my, error), qPrintable(error));
        // The tables are created out of order and one has capitals in its name, so a list in the
        // order of creation would not match.
        QVERIFY2(RunAll(my, {QStringLiteral("CREATE TABLE wp_posts (id int PRIMARY KEY)"), QStringLiteral("CREATE TABLE wp_users (id int)"),
                             QStringLiteral("CREATE TABLE wp_options (id int)"), QStringLiteral("CREATE TABLE Wp_Comments (id int)"),
                             QStringLiteral("CREATE TABLE wp_postmeta (id int)"), QStringLiteral("CREATE VIEW recent AS SELECT id FROM wp_posts"),
                             QStringLiteral("CREATE VIEW authors AS SELECT id FROM wp_users")},
                        error),
                 qPrintable(error));
        // The database was made for this test, so it is dropped on every way out, also after a
        // failed check.
        const auto drop = qScopeGuard([&my] { DropOwnMariaDb(my); });
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        TKXPConnection c = MyTestConnection(my.databaseName());
        c.Name = c.DatabaseName;
        QString id;
        QVERIFY2(lib->AddLinkDatabase(c, id), qPrintable(lib->LastError));
        // The dialog is created but never shown: ReadTableNames is called directly, so nothing has
        // to be clicked or closed.
        TfrmLinkTable link(ctx, form.DatabaseTypeItems());
        QStringList names;
        QVERIFY2(link.ReadTableNames(*lib->Project()->LinkDatabases().ItemById(id), names, error), qPrintable(error));
        // There are two sorted runs, the tables from Wp_Comments to wp_users and then the views. A
        // single sorted list would begin with authors.
        QCOMPARE(names, (QStringList{QStringLiteral("Wp_Comments"), QStringLiteral("wp_options"), QStringLiteral("wp_postmeta"),
                                     QStringLiteral("wp_posts"), QStringLiteral("wp_users"), QStringLiteral("authors"),
                                     QStringLiteral("recent")}));
    }

    // A data source behind MariaDB: its names take the back-quotes its driver
    // names, in the project and in the generation script.
    void dataSourceLinkQuotes()
    {
        REQUIRE_SERVER("VBX_ODBC_MY_DSN");
        // The blank in the table's name and the reserved word order as a column make quoting
        // necessary, so wrong quotation marks would already break the reading of the table.
        const QString table = QStringLiteral("linkodbc items");
        QString error;
        {
            // The block ends the handle before the connection is removed by name on the line after
            // it.
            QSqlDatabase my = OpenTestMariaDb(QStringLiteral("linkodbc_my"));
            QVERIFY2(my.isOpen(), qPrintable(my.lastError().text()));
            QVERIFY2(RunAll(my, {QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table),
                                 QStringLiteral("CREATE TABLE `%1` (id int PRIMARY KEY, `order` int)").arg(table)},
                            error),
                     qPrintable(error));
            my.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("linkodbc_my"));

        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        QString id;
        QVERIFY2(lib->AddLinkDatabase(MariaDbDataSource(), id), qPrintable(lib->LastError));
        QVERIFY2(lib->AddLinkTable(id, table, QStringLiteral("items")), qPrintable(lib->LastError));
        const KXPDatabase *db = lib->Project()->LinkDatabases().ItemById(id);
        // No quotation marks were given with the connection, so these have to come from the data
        // source.
        QCOMPARE(db->QuoteStart(), QStringLiteral("`"));
        QCOMPARE(db->QuoteEnd(), QStringLiteral("`"));

        lib->Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("odbcout")));
        lib->Project()->setTemplateFile(Env.Dir.filePath(QStringLiteral("template.zip")));
        const QString script = lib->WriteGenerationScript();
        QVERIFY2(!script.isEmpty(), qPrintable(lib->LastError));
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        f.close();
        QFile::remove(script);
        // The script is searched as raw text for the password, before it is parsed, so it would be
        // found under whatever key it stood.
        QVERIFY(!text.contains(EnvVar("VBX_MY_PASSWORD").toUtf8()));
        // Reading a key that is not there gives an undefined value and not an error, so a script
        // without the entry fails at the comparisons with empty strings.
        const QJsonObject entry = QJsonDocument::fromJson(text).object().value(QStringLiteral("linkDatabases")).toArray().at(0).toObject();
        QCOMPARE(entry.value(QStringLiteral("type")).toString(), QStringLiteral("odbc"));
        QCOMPARE(entry.value(QStringLiteral("quoteStart")).toString(), QStringLiteral("`"));
        QCOMPARE(entry.value(QStringLiteral("quoteEnd")).toString(), QStringLiteral("`"));

        QSqlDatabase my = OpenTestMariaDb(QStringLiteral("linkodbc_drop"));
        // A server that has gone away in the meantime does not fail the test here: the checks are
        // done, and this is just the cleaning up.
        if (my.isOpen())
            RunAll(my, {QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table)}, error);
        my.close();
        my = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("linkodbc_drop"));
    }

    // A data source behind MariaDB offers the tables of its own database only, not
    // those of every database its account can see (some of the same names).
    void dataSourceOffersItsOwnDatabase()
    {
        REQUIRE_SERVER("VBX_ODBC_MY_DSN");
        const QString table = QStringLiteral("linkscope_items");
        QString error;
        QSqlDatabase other;
        // A second database with a table of the same name is set up on the server, so that a list
        // taken from the whole server would differ from the right one.
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("linkscope_other"), QStringLiteral("odb_linkscope"), other, error), qPrintable(error));
        const auto dropOther = qScopeGuard([&other] { DropOwnMariaDb(other); });
        QVERIFY2(RunAll(other, {QStringLiteral("CREATE TABLE `%1` (id int PRIMARY KEY)").arg(table),
                                QStringLiteral("CREATE TABLE only_elsewhere (id int PRIMARY KEY)")},
                        error),
                 qPrintable(error));
        QSqlDatabase own = OpenTestMariaDb(QStringLiteral("linkscope_own"));
        QVERIFY2(own.isOpen(), qPrintable(own.lastError().text()));
        // The test database itself is shared with other tests, so just this one table is removed
        // from it and not the database.
        const auto dropOwn = qScopeGuard([&own, &table] {
            QString ignored;
            RunAll(own, {QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table)}, ignored);
        });
        QVERIFY2(RunAll(own, {QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(table),
                              QStringLiteral("CREATE TABLE `%1` (id int PRIMARY KEY)").arg(table)},
                        error),
                 qPrintable(error));

        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        QString id;
        QVERIFY2(lib->AddLinkDatabase(MariaDbDataSource(), id), qPrintable(lib->LastError));
        TfrmLinkTable link(ctx, form.DatabaseTypeItems());
        QStringList names;
        QVERIFY2(link.ReadTableNames(*lib->Project()->LinkDatabases().ItemById(id), names, error), qPrintable(error));
        // The name exists in both databases, so a list that covered the whole server would hold it
        // twice. The name itself proves nothing, which is why the second check uses one found
        // solely in the other database.
        QCOMPARE(names.count(table), 1);
        QVERIFY2(!names.contains(QStringLiteral("only_elsewhere")), qPrintable(names.join(QLatin1Char(','))));
    }

    // A linked database whose file is gone: choosing it says why it cannot be read
    // and empties the list; the tables of the database chosen before are not offered
    // as its own, and OK adds nothing and says nothing more.
    void unreadableDatabaseEmptiesTheList()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        KXP *lib = ctx.GeneratorApp.get();
        const QString gone = Env.Dir.filePath(QStringLiteral("gone.db"));
        QVERIFY2(MakeSqliteFile(gone, {QStringLiteral("CREATE TABLE ghosts (id INTEGER PRIMARY KEY)")}, error), qPrintable(error));
        // Both databases are added while their files still exist; gone.db is removed afterwards.
        // The order of the list is also the order in which the keyboard reaches them.
        for (const QString &file : {OtherFile, gone}) {
            TKXPConnection c;
            c.Type = QStringLiteral("SQLITE");
            c.Name = QFileInfo(file).baseName();
            c.PhysicalPath = file;
            QString id;
            QVERIFY2(lib->AddLinkDatabase(c, id), qPrintable(lib->LastError));
        }
        QVERIFY(QFile::remove(gone));
        // The number of objects is taken after the links are added, so a difference at the end can
        // only come from the dialog.
        const int objects = lib->Database()->TableCount();
        Env.Dialogs.Clear();

        QStringList first, second, said;
        form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
            QTimer::singleShot(0, &Link, [&] {
                // The databases chosen with the keyboard, one after the other.
                Link.edDatabase->setFocus();
                // The first Down chooses OtherFile and the second the database whose file is gone,
                // so the list is full at the moment it has to be emptied.
                QTest::keyClick(Link.edDatabase, Qt::Key_Down);
                first = TableNames(Link);
                QTest::keyClick(Link.edDatabase, Qt::Key_Down);
                second = TableNames(Link);
                // The messages are copied before OK is clicked, so comparing them again later
                // shows whether OK added one.
                said = Env.Dialogs.Texts();
                QTest::mouseClick(Link.DlgBtns->button(QDialogButtonBox::Ok), Qt::LeftButton);
                if (Link.isVisible())
                    Link.reject();
            });
        };
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        QVERIFY2(first.contains(QStringLiteral("orders")), qPrintable(first.join(QLatin1Char(','))));
        // One message for the two choices: the readable database says nothing, the unreadable one
        // gives its reason once.
        QCOMPARE(said.size(), 1);
        QVERIFY2(second.isEmpty(), qPrintable(second.join(QLatin1Char(','))));
        QCOMPARE(Env.Dialogs.Texts(), said);
        QCOMPARE(lib->Database()->TableCount(), objects);
    }

    // A failed add leaves the dialog open with the library's message, nothing added.
    void failedAddKeepsDialog()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        QVERIFY2(OpenOnMain(ctx, form, error), qPrintable(error));
        Env.Dialogs.Clear();
        TfrmDatabase db(ctx, form.DatabaseTypeItems());
        db.cbDbType->setCurrentText(DbTypeText::PostgreSQL);
        db.cbDbServer->setEditText(QStringLiteral("127.0.0.1"));
        // No database server is expected on this port, so the connection fails quickly and without
        // depending on a test server.
        db.edDbPort->setText(QStringLiteral("1"));
        db.cbDbName->setEditText(QStringLiteral("nothing"));
        db.show();
        db.DlgBtnsClickOk();
        QVERIFY(db.isVisible());
        // Db is still null, so a caller that looks at it after a failed add finds no database,
        // just as the project's own list stays empty.
        QVERIFY(!db.Db);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(ctx.GeneratorApp->Project()->LinkDatabases().Count(), 0);
        // Field checks come first: no type, no server.
        Env.Dialogs.Clear();
        // A single blank counts as no server name, so the check has to look at the trimmed text.
        // It must also come before a connection is tried, which would give a different message.
        db.cbDbServer->setEditText(QStringLiteral(" "));
        QVERIFY(!db.CheckInput(true));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please enter server name or IP.")});
        db.reject();
    }
};

VBX_TEST_MAIN(TestLinkTables)
#include "tst_linktables_db.moc"
