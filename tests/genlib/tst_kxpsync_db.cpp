// Synchronisation with a real SQLite database that the test creates and alters
// between saves; opened with OpenProject(file, true).
#include "testmain.h"
#include "genlib/KXP.h"
#include "genlib/DbConnect.h"
#include "testconnections.h"
#include "testowndb.h"
#include "testservers.h"
#include "testhostilesqlite.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Each test builds a schema, connects a KXP project to it and checks what comparing, opening or
// synchronising makes of the schema, mostly after altering it outside the project. initTestCase
// leaves shop.db and shop.kxz in the shared Dir; unchangedOpen, alteredOpen and oneTable continue
// from them in that order, each relying on the state the one before left. The other tests work on
// files or server schemas of their own. Exec changes a SQLite file through a separate connection,
// and ReadText then fetches the report that the synchronisation wrote. A change to the order of
// the slots or to the shop tables therefore reaches several tests.
class TestKxpSyncDb : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // The three paths lie inside Dir, whose directory is deleted together with the test object, so
    // files left there need no clean-up of their own.
    QString DbFile() const { return Dir.filePath(QStringLiteral("shop.db")); }
    QString ProjectFile() const { return Dir.filePath(QStringLiteral("shop.kxz")); }
    QString Config() const { return Dir.filePath(QStringLiteral("config")); }

    // Runs statements on the test database; empty on success, else the error.
    QString Exec(const QStringList &Statements, const QString &File = {})
    {
        QString Error;
        // The name is fixed, so calls must not nest; each call removes the connection before it
        // returns, which lets the next call register the same name again.
        const QString Name = QStringLiteral("tst-sync-db");
        {
            // The inner block ends the life of Db and its queries before removeDatabase runs. A
            // QSqlDatabase copy that outlived that call would make Qt warn that the connection is
            // still in use and would leave its queries unable to work.
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
            // An empty File stands for the shared shop.db, so a test with its own database must
            // pass that path or it alters the tables other tests count on.
            Db.setDatabaseName(File.isEmpty() ? DbFile() : File);
            if (!Db.open())
                Error = Db.lastError().text();
            // The first failure ends the work: once Error is set the remaining statements are
            // skipped, and a failed open skips all of them. No transaction is started here, so the
            // statements before the failing one stay applied.
            for (const QString &S : Statements) {
                // A query per pass, destroyed before the next one starts, leaves no statement
                // active when the connection is closed.
                QSqlQuery Q(Db);
                if (Error.isEmpty() && !Q.exec(S))
                    Error = S + QStringLiteral(": ") + Q.lastError().text();
            }
            Db.close();
        }
        QSqlDatabase::removeDatabase(Name);
        return Error;
    }

    // Returns a new value on each call, so NewProjectOn can point PhysicalPath at another file
    // without affecting other callers.
    TKXPConnection Connection() const
    {
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLITE");
        C.PhysicalPath = DbFile();
        return C;
    }

    // A new project of that name connected to the SQLite file Db.
    bool NewProjectOn(KXP &App, const QString &Name, const QString &Db) const
    {
        // The configuration folder is set before the project is created, and the tests that open a
        // project do the same before OpenProject. They all share the one folder under Dir.
        App.SetConfigFolder(Config());
        TKXPConnection C = Connection();
        C.PhysicalPath = Db;
        // Connect is tried only when NewProject succeeded. On false the callers print
        // App.LastError, so nothing may be called on App in between.
        return App.NewProject(Name) && App.Connect(C);
    }

    // The first value of a statement's first row on the SQLite file, as text.
    static QString Value(const QString &Sql, const QString &File)
    {
        QString Result;
        // A name other than the one in Exec keeps the two helpers' connections apart.
        const QString Name = QStringLiteral("tst-sync-db-value");
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
            Db.setDatabaseName(File);
            QSqlQuery Q(Db);
            // The file must open, the statement must run and a row must come back. Otherwise the
            // text starts with "(failed)" and does not pass for an expected value such as "1,2". A
            // NULL in the first column gives an empty string, which is no failure.
            if (Db.open() && Q.exec(Sql) && Q.next())
                Result = Q.value(0).toString();
            else
                Result = QStringLiteral("(failed) ") + Q.lastError().text();
        }
        QSqlDatabase::removeDatabase(Name);
        return Result;
    }

    // A file that cannot be opened gives an empty string, and so does the empty path
    // SyncReportFile holds when nothing was reported. A check for a text in the report then simply
    // fails, and dependents can start its collected text from nothing.
    static QString ReadText(const QString &File)
    {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

private slots:
    // Qt Test runs this before the other slots, and a skip or failure here keeps them from
    // running. That is needed because the tests on the shop files would find no project without
    // the save at the end.
    void initTestCase()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("The Qt SQLite driver (QSQLITE) is not installed.");
        // Each table has its part later: alteredOpen adds a column to orders and drops old_log,
        // and oneTable drops a column of customers.
        const QString E = Exec({QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, name VARCHAR(50) NOT NULL, qty INT)"),
                                QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(80))"),
                                QStringLiteral("CREATE TABLE old_log (id INTEGER PRIMARY KEY, msg TEXT)")});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        // A build without the schema loader is told from a real connection error by the exact
        // message text, so rewording that message turns the skip into a failure.
        if (!App.Connect(Connection())) {
            if (App.LastError == QStringLiteral("Schema loading is not available."))
                QSKIP("The schema loader is not built in yet.");
            QFAIL(qPrintable(App.LastError));
        }
        // The tests that synchronise through OpenProject(file, true) set this before saving.
        // keyToANewTableIsReported opens with false and calls SynchronizeDatabase itself, and does
        // without it.
        App.Project()->setAutoSynchronize(true);
        KXPTable *Orders = App.Database()->Table(QStringLiteral("orders"));
        QVERIFY(Orders);
        // The captions stand for the user's own edits; alteredOpen and oneTable look for them to
        // show that taking a database change leaves them alone.
        Orders->setTblCaption(QStringLiteral("Orders"));
        Orders->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Customer name"));
        App.Database()->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Customers"));
        // Saved while project and database still agree, which is what lets unchangedOpen expect
        // zero differences.
        QVERIFY(App.SaveProject(ProjectFile()));
    }

    // Loading tables dynamically: Connect lists the objects only, LoadTable reads
    // one object's fields; what was loaded, and the settings of what was not,
    // stay through save, reopen and synchronisation.
    void dynamicLoading_data()
    {
        // dynamicLoading compares the name literally and takes the MariaDB branch for anything but
        // sqlite and postgresql. The name also becomes part of the project's file name.
        QTest::addColumn<QString>("Engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
        QTest::newRow("mariadb") << QStringLiteral("mariadb");
    }

    // Goes through the life of one project: connect, load one table, save, reopen with
    // synchronisation, alter the database, synchronise and load the remaining objects. The Kept
    // lambda checks the same conditions after the reopening and again after the synchronisation.
    void dynamicLoading()
    {
        QFETCH(QString, Engine);
        // The order counts: the servers accept a foreign key only to a table that exists, and the
        // view needs orders. The chain from items to orders to customers lets the test see which
        // relationship arrives with which loaded table.
        const QStringList Fixture{QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(80))"),
                                  QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers (id), "
                                                 "note VARCHAR(200))"),
                                  QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES orders (id))"),
                                  QStringLiteral("CREATE VIEW big_orders AS SELECT id, note FROM orders WHERE id > 10")};
        // The process id keeps runs side by side on one server apart; process 4711 works under the
        // name vbx_dyn_4711.
        const QString Own = QStringLiteral("vbx_dyn_%1").arg(QCoreApplication::applicationPid());
        TKXPConnection C;
        QSqlDatabase Server;
        QString Error;
        if (Engine == u"sqlite") {
            const QString File = Dir.filePath(QStringLiteral("dynamic.db"));
            // CREATE TABLE fails on a table that exists, so the fixture starts without a file.
            // Removing a file that is not there only returns false.
            QFile::remove(File);
            QVERIFY2((Error = Exec(Fixture, File)).isEmpty(), qPrintable(Error));
            C.Type = QStringLiteral("SQLITE");
            C.PhysicalPath = File;
        } else if (Engine == u"postgresql") {
            REQUIRE_SERVER("VBX_PG_HOST");
            QVERIFY2(OpenOwnPostgres(QStringLiteral("dyn_pg"), Own, Server, Error) && RunAll(Server, Fixture, Error), qPrintable(Error));
            C = PgTestConnection(Own);
        } else {
            REQUIRE_SERVER("VBX_MY_HOST");
            QVERIFY2(OpenOwnMariaDb(QStringLiteral("dyn_my"), Own, Server, Error) && RunAll(Server, Fixture, Error), qPrintable(Error));
            C = MyTestConnection(Server.databaseName());
        }
        C.Name = QStringLiteral("shop");
        // Runs on each way out from here on, including the return a failed check makes, so the
        // server's database goes even when the test fails. The KXP objects are declared later and
        // are destroyed before it runs. For sqlite Server was never assigned, stays invalid and
        // nothing is done.
        auto dropServer = qScopeGuard([&] {
            if (Server.isValid()) {
                if (Engine == u"postgresql")
                    DropOwnServerDb(true, Server, Own);
                else
                    DropOwnMariaDb(Server);
                // The name has to be read while Server still refers to the connection. Assigning
                // an empty QSqlDatabase then gives up this handle, because removeDatabase expects
                // no copy in use.
                const QString Name = Server.connectionName();
                Server.close();
                Server = QSqlDatabase();
                QSqlDatabase::removeDatabase(Name);
            }
        });
        // Collects the names of the loaded objects in the project's own order; TableAt counts from
        // 1 to TableCount. The order matters to the comparisons: audit, added by the
        // synchronisation, is expected after orders although it sorts before it.
        const auto Loaded = [](const KXPDatabase &D) {
            QStringList L;
            for (int i = 1; i <= D.TableCount(); ++i)
                if (D.TableAt(i)->TblLoaded())
                    L << D.TableAt(i)->Name();
            return L;
        };
        const QString File = Dir.filePath(QStringLiteral("dynamic-%1.kxz").arg(Engine));
        {
            // App ends with this block, before the project is opened again, so what Kept finds
            // further down comes from the file and not from memory.
            KXP App;
            App.SetConfigFolder(Config());
            QVERIFY(App.NewProject(QStringLiteral("dynamic")));
            // Set before Connect, the call whose reading it limits to the names and kinds of the
            // objects.
            App.Project()->setLoadTablesDynamically(true);
            App.Project()->setAutoSynchronize(true);
            QStringList Progress;
            App.SetProgressCallback([&](const QString &T) { Progress << T; });
            QVERIFY2(App.Connect(C), qPrintable(App.LastError));
            // Only the names and kinds: no object has its fields yet.
            KXPDatabase *D = App.Database();
            // The list is expected in alphabetical order, not in the order of creation: big_orders
            // was created last and comes first.
            QCOMPARE(D->Tables()->Names(), (QStringList{"big_orders", "customers", "items", "orders"}));
            QCOMPARE(D->Table(QStringLiteral("big_orders"))->Kind(), KXPTableKind::View);
            QCOMPARE(D->Table(QStringLiteral("orders"))->Kind(), KXPTableKind::Table);
            QCOMPARE(Loaded(*D), QStringList());
            for (int i = 1; i <= D->TableCount(); ++i)
                QCOMPARE(D->TableAt(i)->LoadedFields()->Count(), 0);
            QVERIFY2(Progress.contains(QStringLiteral("4 tables and views listed")), qPrintable(Progress.join(u'\n')));
            // Settings of an object not loaded.
            D->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Clients"));
            // Besides the caption, customers gets a value held under an extension's name. Both are
            // given while the object has no fields, and Kept looks for both after the reopening.
            QVERIFY(App.AddExtension(QStringLiteral("Ext"), QStringLiteral("ext.js"), QStringLiteral("ext.xml")));
            QVERIFY(App.SetTableExtensionProperty(QStringLiteral("Ext"), QStringLiteral("customers"), QStringLiteral("color"),
                                                  QStringLiteral("red")));
            // The first use reads one object.
            QVERIFY2(App.LoadTable(QStringLiteral("orders")), qPrintable(App.LastError));
            KXPTable *Orders = D->Table(QStringLiteral("orders"));
            QVERIFY(Orders->TblLoaded());
            QCOMPARE(Orders->Fields()->Names(), (QStringList{"id", "customer_id", "note"}));
            QCOMPARE(Orders->TblKeyFields(), QStringLiteral("id"));
            QCOMPARE(Loaded(*D), QStringList{"orders"});
            // The relationship is known from the orders side alone: its foreign key came with its
            // fields, while customers is still not loaded.
            QVERIFY(App.Project()->GetRelationship(QStringLiteral("customers"), QStringLiteral("orders")));
            // A setting on a field, in contrast to those on customers; it has to come back from
            // the file together with the loaded fields.
            Orders->Fields()->Item(QStringLiteral("note"))->setFldCaption(QStringLiteral("Remark"));
            QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        }
        KXP App;
        App.SetConfigFolder(Config());
        // Supplies the password the first connection was made with. C is declared before App and
        // so outlives it, which keeps the captured reference valid.
        App.SetPasswordCallback([&](const TKXPConnection &) { return C.Password; });
        QVERIFY2(App.OpenProject(File, true), qPrintable(App.LastError));
        // An error of the synchronisation is read from LastSyncError, apart from OpenProject's
        // result and LastError, so both have to be checked.
        QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
        KXPDatabase *D = App.Database();
        QVERIFY(App.Project()->LoadTablesDynamically());
        // A failed QCOMPARE or QVERIFY returns from the lambda only, not from the test. Each call
        // is therefore followed by a look at currentTestFailed, without which the test would go on
        // with conditions already broken.
        const auto Kept = [&](const QStringList &LoadedNow) {
            QCOMPARE(Loaded(*D), LoadedNow);
            QCOMPARE(D->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("note"))->FldCaption(), QStringLiteral("Remark"));
            const KXPTable *Customers = D->Table(QStringLiteral("customers"));
            QVERIFY(Customers && !Customers->TblLoaded());
            QCOMPARE(Customers->LoadedFields()->Count(), 0);
            QCOMPARE(Customers->TblCaption(), QStringLiteral("Clients"));
            QCOMPARE(App.GetTableExtensionProperty(QStringLiteral("Ext"), QStringLiteral("customers"), QStringLiteral("color")).toString(),
                     QStringLiteral("red"));
            QVERIFY(D->Table(QStringLiteral("big_orders")) && !D->Table(QStringLiteral("big_orders"))->TblLoaded());
            // The keys of an object come with its fields.
            QVERIFY(D->Table(QStringLiteral("items")) && !D->Table(QStringLiteral("items"))->TblLoaded());
            // The foreign key exists in the database, but the project must not know it while items
            // has no fields. Once items is loaded at the end of the test, the opposite is
            // required.
            QVERIFY(!App.Project()->GetRelationship(QStringLiteral("orders"), QStringLiteral("items")));
        };
        Kept({"orders"});
        if (QTest::currentTestFailed())
            return;
        // Nothing differs: the objects not loaded have nothing to compare but their kind.
        QVERIFY2(App.Project()->SyncReportFile.isEmpty(), qPrintable(App.Project()->SyncReportFile));
        QCOMPARE(App.CompareDatabase(), 0);
        // A synchronisation after the database changed keeps them as they are.
        const QString Added = QStringLiteral("CREATE TABLE audit (id INTEGER PRIMARY KEY, at VARCHAR(30))");
        // The table is created through the test's own connection, past the project, so the project
        // can learn of it only by reading the database.
        if (Engine == u"sqlite")
            QVERIFY2((Error = Exec({Added}, C.PhysicalPath)).isEmpty(), qPrintable(Error));
        else
            QVERIFY2(RunAll(Server, {Added}, Error), qPrintable(Error));
        QVERIFY2(App.SynchronizeDatabase(false), qPrintable(App.LastError));
        App.DiscardSyncReport();
        // The table new to the project comes with its fields (the synchronisation read them).
        QVERIFY(D->Table(QStringLiteral("audit")));
        Kept({"orders", "audit"});
        if (QTest::currentTestFailed())
            return;
        // Loaded later, an object keeps the settings it was given before.
        QVERIFY2(App.LoadTable(QStringLiteral("customers")), qPrintable(App.LastError));
        QCOMPARE(D->Table(QStringLiteral("customers"))->Fields()->Names(), (QStringList{"id", "name"}));
        QCOMPARE(D->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Clients"));
        QVERIFY2(App.LoadTable(QStringLiteral("big_orders")), qPrintable(App.LastError));
        QCOMPARE(D->Table(QStringLiteral("big_orders"))->Fields()->Names(), (QStringList{"id", "note"}));
        QVERIFY2(App.LoadTable(QStringLiteral("items")), qPrintable(App.LastError));
        // The same relationship that Kept required to be absent; loading items has brought its key
        // to orders.
        QVERIFY(App.Project()->GetRelationship(QStringLiteral("orders"), QStringLiteral("items")));
        App.SetModified(false);
    }

    // Nothing altered: nothing reported, nothing modified.
    void unchangedOpen()
    {
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(ProjectFile(), true), qPrintable(App.LastError));
        QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
        // No report is written when nothing differs, so an empty path is the sign of an unchanged
        // database.
        QVERIFY(App.Project()->SyncReportFile.isEmpty());
        QVERIFY(!App.Modified());
        // CompareDatabase gives the number of differences in the whole schema, CompareTable the
        // number for one object.
        QCOMPARE(App.CompareDatabase(), 0);
        QCOMPARE(App.CompareTable(QStringLiteral("orders")), 0);
    }

    // Makes one change of each kind: a column added, a table added and a table dropped. The file
    // is then opened twice, first as saved, where the changes are only counted, and then with
    // synchronisation, where they are taken and saved for oneTable.
    void alteredOpen()
    {
        const QString E = Exec({QStringLiteral("ALTER TABLE orders ADD COLUMN note TEXT"),
                                QStringLiteral("CREATE TABLE audit (id INTEGER PRIMARY KEY, at DATETIME)"),
                                QStringLiteral("DROP TABLE old_log")});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        {
            // Without the flag the project is opened as saved.
            KXP App;
            App.SetConfigFolder(Config());
            QVERIFY(App.OpenProject(ProjectFile(), false));
            QVERIFY(App.Project()->SyncReportFile.isEmpty());
            // The table is gone from the database but still in the project, because a plain
            // opening takes no change.
            QVERIFY(App.Database()->TableExists(QStringLiteral("old_log")));
            QCOMPARE(App.CompareTable(QStringLiteral("orders")), 1);
            QCOMPARE(App.CompareTable(QStringLiteral("old_log")), 1);
            // The three are the column note of orders, the new audit and the dropped old_log. The
            // two calls above count one each because they look at a single object. Nothing is
            // saved here, so the second opening meets the same three.
            QCOMPARE(App.CompareDatabase(), 3);
        }
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(ProjectFile(), true), qPrintable(App.LastError));
        QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
        // The changes taken on opening are only in memory until SaveProject further down, so the
        // project has to count as modified.
        QVERIFY(App.Modified());
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QVERIFY2(Text.contains(QStringLiteral("Table \"orders\": column \"note\" was added")), qPrintable(Text));
        QVERIFY(Text.contains(QStringLiteral("Table \"audit\" was added.")));
        QVERIFY(Text.contains(QStringLiteral("Table \"old_log\" was dropped.")));
        // Text already holds the content. The tests that check a report read it before they delete
        // the file.
        QFile::remove(App.Project()->SyncReportFile);
        KXPDatabase *D = App.Database();
        QVERIFY(!D->TableExists(QStringLiteral("old_log")));
        QVERIFY(D->TableExists(QStringLiteral("audit")));
        KXPTable *Orders = D->Table(QStringLiteral("orders"));
        // The captions come from initTestCase and must survive although orders was altered in the
        // same synchronisation.
        QCOMPARE(Orders->TblCaption(), QStringLiteral("Orders"));
        QCOMPARE(Orders->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Customer name"));
        QVERIFY(Orders->Fields()->Exists(QStringLiteral("note")));
        QCOMPARE(D->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customers"));
        // oneTable depends on this save: it expects customers to hold the only difference, which
        // is true only once the file knows note and audit and has lost old_log.
        QVERIFY(App.SaveProject(ProjectFile()));
        QCOMPARE(App.CompareDatabase(), 0);
    }

    // One table at a time, after a column was dropped.
    void oneTable()
    {
        // Older SQLite libraries do not know DROP COLUMN. The statement then fails without
        // changing anything, and the test is skipped.
        const QString E = Exec({QStringLiteral("ALTER TABLE customers DROP COLUMN name")});
        if (!E.isEmpty())
            QSKIP(qPrintable(QStringLiteral("This SQLite cannot drop columns: ") + E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY(App.OpenProject(ProjectFile(), false));
        QCOMPARE(App.CompareTable(QStringLiteral("customers")), 1);
        // LastChanges is read straight after CompareTable, whose single difference it describes.
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("Table \"customers\": column \"name\" was dropped."));
        QVERIFY2(App.SynchronizeTable(QStringLiteral("customers")), qPrintable(App.LastError));
        QFile::remove(App.Project()->SyncReportFile);
        QCOMPARE(App.Database()->Table(QStringLiteral("customers"))->Fields()->Names(), QStringList{"id"});
        QCOMPARE(App.Database()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customers"));
        // The whole database now compares equal although only customers was synchronised, since
        // alteredOpen had settled the other differences.
        QCOMPARE(App.CompareDatabase(), 0);
    }

    // What the project built on the database (custom views, reports, lookups, the
    // user table) and the database no longer holds is marked and named in the report.
    void dependents_data()
    {
        // Statements alter the schema after the save and Notes are texts the report must contain.
        // Invalid names the objects that must carry an error; it has to be given in sorted order
        // because dependents sorts what it finds before comparing.
        QTest::addColumn<QStringList>("Statements");
        QTest::addColumn<QStringList>("Notes");
        QTest::addColumn<QStringList>("Invalid");
        // The text stops at the colon, where the database's own message begins, so the rows do not
        // depend on its wording.
        const QString Cv = QStringLiteral("Custom view \"cv\" no longer runs on the database: ");
        // The statement of cv selects o.note and can no longer run, so cv is marked. The report
        // merely differs from its source; it gets a note but no mark.
        QTest::newRow("custom view's column dropped")
            << QStringList{QStringLiteral("ALTER TABLE orders DROP COLUMN note")}
            << QStringList{Cv, QStringLiteral("Report \"rpt\" no longer matches its source \"orders\"; "
                                              "Synchronize Table/View on the report takes the change.")}
            << QStringList{QStringLiteral("cv")};
        // Everything built on orders is hit at once: the report loses its source and is marked
        // like cv, and the menu item has nothing to open.
        QTest::newRow("report's source dropped")
            << QStringList{QStringLiteral("DROP TABLE orders")}
            << QStringList{QStringLiteral("Report \"rpt\" is based on the dropped object \"orders\"; it was left as it is."), Cv,
                           QStringLiteral("The menu item \"Sales\" opens \"orders\", which is no longer in the project.")}
            << QStringList{QStringLiteral("cv"), QStringLiteral("rpt")};
        // customers has three uses in the fixture: cv joins it, the security settings take their
        // users from it, and customer_id looks its values up in it. Each gives a note of its own,
        // but only cv is marked.
        QTest::newRow("lookup table dropped")
            << QStringList{QStringLiteral("DROP TABLE customers")}
            << QStringList{Cv,
                           QStringLiteral("The security's user table \"customers\" is no longer in the project."),
                           QStringLiteral("The lookup of field \"customer_id\" of \"orders\" names the table \"customers\", "
                                          "which is no longer in the project.")}
            << QStringList{QStringLiteral("cv")};
        // The lookup displays name and cv selects c.name, so the one renaming breaks both.
        QTest::newRow("lookup field renamed")
            << QStringList{QStringLiteral("ALTER TABLE customers RENAME COLUMN name TO full_name")}
            << QStringList{Cv, QStringLiteral("The lookup of field \"customer_id\" of \"orders\" names the field \"name\" of "
                                              "\"customers\", which no longer exists.")}
            << QStringList{QStringLiteral("cv")};
        // The lookup's order, filter, auto-fill and parent fields are named too,
        // grouped by the table they belong to.
        QTest::newRow("lookup's other fields dropped")
            << QStringList{QStringLiteral("ALTER TABLE customers DROP COLUMN city"), QStringLiteral("ALTER TABLE customers DROP COLUMN region"),
                           QStringLiteral("ALTER TABLE orders DROP COLUMN ship_city"), QStringLiteral("ALTER TABLE orders DROP COLUMN area"),
                           QStringLiteral("ALTER TABLE areas DROP COLUMN label")}
            << QStringList{QStringLiteral("The lookup of field \"customer_id\" of \"orders\" names the fields \"city\", \"region\" of "
                                          "\"customers\", which no longer exist."),
                           QStringLiteral("The lookup of field \"customer_id\" of \"orders\" names the fields \"ship_city\", \"area\" of "
                                          "\"orders\", which no longer exist."),
                           QStringLiteral("The lookup of field \"customer_id\" of \"orders\" names the field \"label\" of "
                                          "\"areas\", which no longer exists.")}
            << QStringList{};
        // Only the second parent setting of the lookup refers to areas, and cv does not use it, so
        // there is a note and no marked object.
        QTest::newRow("lookup's parent table dropped")
            << QStringList{QStringLiteral("DROP TABLE areas")}
            << QStringList{QStringLiteral("The lookup of field \"customer_id\" of \"orders\" names the parent table \"areas\", "
                                          "which is no longer in the project.")}
            << QStringList{};
        // The two columns are the user name field and the password field. Both lost fields are
        // expected in one note, and cv reads neither of them.
        QTest::newRow("user table's fields dropped")
            << QStringList{QStringLiteral("ALTER TABLE customers DROP COLUMN email"), QStringLiteral("ALTER TABLE customers DROP COLUMN pwd")}
            << QStringList{QStringLiteral("The security's user table \"customers\" no longer has the fields \"email\", \"pwd\".")}
            << QStringList{};
    }
    // Saves a project that depends on the schema in many places, runs the row's statements and
    // takes the changes twice from the same file, on opening and table by table. Both ways must
    // mark the same objects and give the same notes, except those that start with "Report", which
    // table by table may lack.
    void dependents()
    {
        QFETCH(QStringList, Statements);
        QFETCH(QStringList, Notes);
        QFETCH(QStringList, Invalid);
        // A directory for each data row, because the rows' statements leave the schema altered in
        // different ways.
        QTemporaryDir Here;
        const QString Db = Here.filePath(QStringLiteral("shop.db")), File = Here.filePath(QStringLiteral("shop.kxz"));
        const auto Run = [&](const QStringList &L) { return Exec(L, Db); };
        QString E = Run({QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, email TEXT, pwd TEXT, city TEXT, region TEXT)"),
                         QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INT, note TEXT, ship_city TEXT, area TEXT)"),
                         QStringLiteral("CREATE TABLE areas (code TEXT PRIMARY KEY, label TEXT)")});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("shop"), Db), qPrintable(App.LastError));
            KXPProject *P = App.Project();
            P->setAutoSynchronize(true);
            P->setSecurityType(QStringLiteral("Use Table"));
            P->setUserTable(QStringLiteral("customers"));
            P->setUserNameField(QStringLiteral("email"));
            P->setPasswordField(QStringLiteral("pwd"));
            KXPField *F = App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("customer_id"));
            // From here the lookup is given a reference to each column that some row removes, so
            // that a lost column has a setting to be found in.
            F->setFldTagSource(QStringLiteral("Table"));
            F->setFldTagLnkTable(QStringLiteral("customers"));
            F->setFldTagLnkField(QStringLiteral("id"));
            F->setFldTagLnkDisplay(QStringLiteral("name"));
            F->setFldTagLnkOrderBy(QStringLiteral("city"));
            // Two field names in one setting are joined by "||", and the rows expect each lost
            // name to be reported by itself. The source fields are sought in customers and the
            // target fields in orders, as the notes for city and ship_city show.
            F->setFldTagLnkAutoFillSource(QStringLiteral("city||name"));
            F->setFldTagLnkAutoFillTarget(QStringLiteral("ship_city||note"));
            // The first parent field is set without a parent table and is sought in orders, the
            // field's own table: the expected note lists area among the fields of orders. The
            // second one has areas as its table, so label is sought there. Both filter fields are
            // columns of customers.
            F->setFldTagLnkParentField1(QStringLiteral("area"));
            F->setFldTagLnkFilterField1(QStringLiteral("region"));
            F->setFldTagLnkParentTable2(QStringLiteral("areas"));
            F->setFldTagLnkParentField2(QStringLiteral("label"));
            F->setFldTagLnkFilterField2(QStringLiteral("city"));
            QVERIFY2(App.AddCustomView(QStringLiteral("cv"),
                                       QStringLiteral("SELECT o.id, o.note, c.name FROM orders o JOIN customers c ON c.id = o.customer_id"),
                                       true),
                     qPrintable(App.LastError));
            QVERIFY(App.AddReport(QStringLiteral("rpt"), QStringLiteral("orders")));
            KXPMenuItem Item;
            Item.Id = 1;
            Item.Text = QStringLiteral("Sales");
            Item.Url = QStringLiteral("orders");
            // With this off, Url names an object of the project, which is why dropping orders must
            // give a note about the item.
            Item.CustomUrl = false;
            QVERIFY(P->AddMenuItem(Item));
            // Brings the report in line with orders before the save, so a mismatch noted later
            // comes from the row's statements alone.
            QVERIFY2(App.SynchronizeReport(QStringLiteral("rpt")), qPrintable(App.LastError));
            QFile::remove(App.Project()->SyncReportFile);
            QVERIFY(App.SaveProject(File));
        }
        E = Run(Statements);
        // A SQLite library that cannot drop or rename columns leaves nothing to test for such a
        // row, so the row is skipped and not failed.
        if (!E.isEmpty())
            QSKIP(qPrintable(QStringLiteral("This SQLite cannot make the change: ") + E));
        // Opened with synchronisation, and opened as saved then synchronised one
        // table at a time (Synchronize Table/View).
        for (const bool OneByOne : {false, true}) {
            // A new KXP for each pass reads the same saved file. Nothing is saved in this loop, so
            // the second pass meets the same differences as the first.
            KXP App;
            App.SetConfigFolder(Config());
            QVERIFY2(App.OpenProject(File, !OneByOne), qPrintable(App.LastError));
            QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
            // When the file was opened as saved there is no report yet, and Text starts empty.
            // Otherwise it holds the whole report already.
            QString Text = ReadText(App.Project()->SyncReportFile);
            QFile::remove(App.Project()->SyncReportFile);
            for (const QString &Table : {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("areas")})
                if (OneByOne) {
                    // Also called for a table that the statements dropped, which must count as a
                    // change to take and not as an error.
                    QVERIFY2(App.SynchronizeTable(Table), qPrintable(App.LastError));
                    // Each synchronised table writes its own report, so the texts are collected
                    // before the file is deleted and the next call is made.
                    Text += ReadText(App.Project()->SyncReportFile);
                    QFile::remove(App.Project()->SyncReportFile);
                }
            // The note on reports left on a dropped source is the whole database's.
            for (const QString &N : Notes)
                QVERIFY2(Text.contains(N) || (OneByOne && N.startsWith(QLatin1String("Report "))), qPrintable(Text));
            // All objects of the project are looked at, not just the expected ones, so an object
            // marked without cause fails the comparison too.
            QStringList Marked;
            for (const auto &T : *App.Database()->Tables())
                if (!T->TblError().isEmpty())
                    Marked << T->Name();
            Marked.sort();
            QCOMPARE(Marked, Invalid);
        }
    }

    // A key the user set on a view, or on a table the database gives no key, is
    // the user's: with the database unchanged nothing is altered, and neither
    // synchronising (whole, one object, on open) nor a change of the object's
    // columns takes it away. A table whose database key changed follows it.
    void userKeyIsKept_data()
    {
        // UserKey lists the fields marked as key before the save, and Alter runs after it. Report
        // holds the beginnings of the expected change texts in their order, and KeyAfter is the
        // key the object must end with, again in order.
        QTest::addColumn<QString>("Object");
        QTest::addColumn<QStringList>("UserKey");
        QTest::addColumn<QStringList>("Alter");
        QTest::addColumn<QStringList>("Report");
        QTest::addColumn<QStringList>("KeyAfter");
        // Used for Alter and Report alike. An empty Report also tells userKeyIsKept that the
        // project must stay unmodified.
        const QStringList None;
        QTest::newRow("view, unchanged") << QStringLiteral("vAlbum") << QStringList{"AlbumId"} << None << None
                                         << QStringList{"AlbumId"};
        // Title is named before AlbumId, against the column order of the view, to show that the
        // key list keeps the order it was given.
        QTest::newRow("view, two key fields, unchanged")
            << QStringLiteral("vAlbum") << QStringList{"Title", "AlbumId"} << None << None << QStringList{"Title", "AlbumId"};
        // SQLite has no statement to alter a view, so it is dropped and created again. That counts
        // as two changes, the new definition and the new column, and the key stays.
        QTest::newRow("view, a column added")
            << QStringLiteral("vAlbum") << QStringList{"AlbumId"}
            << QStringList{"DROP VIEW vAlbum", "CREATE VIEW vAlbum AS SELECT AlbumId, Title, ArtistId, 1 AS Extra FROM Album"}
            << QStringList{"View \"vAlbum\": the definition was changed.", "View \"vAlbum\": column \"Extra\" was added"}
            << QStringList{"AlbumId"};
        // Only the part of the key whose column is gone is lost: "Title,AlbumId" becomes
        // "AlbumId".
        QTest::newRow("view, a key column dropped")
            << QStringLiteral("vAlbum") << QStringList{"Title", "AlbumId"}
            << QStringList{"DROP VIEW vAlbum", "CREATE VIEW vAlbum AS SELECT AlbumId, ArtistId FROM Album"}
            << QStringList{"View \"vAlbum\": the definition was changed.", "View \"vAlbum\": column \"Title\" was dropped."}
            << QStringList{"AlbumId"};
        QTest::newRow("table without a key, unchanged")
            << QStringLiteral("Note") << QStringList{"Code"} << None << None << QStringList{"Code"};
        QTest::newRow("table without a key, a column added")
            << QStringLiteral("Note") << QStringList{"Code"} << QStringList{"ALTER TABLE Note ADD COLUMN Extra TEXT"}
            << QStringList{"Table \"Note\": column \"Extra\" was added"} << QStringList{"Code"};
        // Once the database declares a key, it replaces the user's. The flag moves from Code to
        // Body, which is reported as one change for each column.
        QTest::newRow("table given a key by the database")
            << QStringLiteral("Note") << QStringList{"Code"}
            << QStringList{"DROP TABLE Note", "CREATE TABLE Note (Code TEXT, Body TEXT PRIMARY KEY)"}
            << QStringList{"Table \"Note\": column \"Code\": no longer part of the primary key.",
                           "Table \"Note\": column \"Body\": now part of the primary key."}
            << QStringList{"Body"};
        // UserKey is empty because the database itself already makes AlbumId the key. The view is
        // created again with the same text and so adds nothing to the two expected changes.
        QTest::newRow("table whose database key changed")
            << QStringLiteral("Album") << QStringList{}
            << QStringList{"DROP VIEW vAlbum", "DROP TABLE Album",
                           "CREATE TABLE Album (AlbumId INTEGER, Title TEXT PRIMARY KEY, ArtistId INTEGER)",
                           "CREATE VIEW vAlbum AS SELECT AlbumId, Title, ArtistId FROM Album"}
            << QStringList{"Table \"Album\": column \"AlbumId\": no longer part of the primary key",
                           "Table \"Album\": column \"Title\": now part of the primary key."}
            << QStringList{"Title"};
    }

    // Saves the project with the user's key and checks that synchronising against the unchanged
    // database does nothing. It then applies Alter and takes the changes in three ways, each
    // starting from the saved file.
    void userKeyIsKept()
    {
        QFETCH(QString, Object);
        QFETCH(QStringList, UserKey);
        QFETCH(QStringList, Alter);
        QFETCH(QStringList, Report);
        QFETCH(QStringList, KeyAfter);
        QTemporaryDir Here;
        const QString Db = Here.filePath(QStringLiteral("music.db"));
        const QString File = Here.filePath(QStringLiteral("music.kxz"));
        const QString E = Exec({QStringLiteral("CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT, ArtistId INTEGER)"),
                                QStringLiteral("CREATE VIEW vAlbum AS SELECT AlbumId, Title, ArtistId FROM Album"),
                                QStringLiteral("CREATE TABLE Note (Code TEXT, Body TEXT)")},
                               Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        // Reads the key from the fields' flags, in column order. The object also keeps the key as
        // a list in TblKeyFields, so the test compares both and notices when they drift apart.
        const auto KeyOf = [](const KXPTable *T) {
            QStringList Keys;
            for (const auto &F : *T->Fields())
                if (F->FldIsPrimaryKey())
                    Keys << F->Name();
            return Keys;
        };
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("music"), Db), qPrintable(App.LastError));
            KXPTable *T = App.Database()->Table(Object);
            QVERIFY(T);
            // As the fields grid sets a key: the field's flag and the object's key list.
            for (const QString &Name : UserKey)
                T->Fields()->Item(Name)->setFldIsPrimaryKey(true);
            // Without a user key the list stays as connecting filled it, which for Album is
            // AlbumId.
            if (!UserKey.isEmpty())
                T->setTblKeyFields(UserKey.join(QLatin1Char(',')));
            App.Project()->setAutoSynchronize(true);
            QVERIFY(App.SaveProject(File));
            // A key on a view, or on a table without one in the database, must not count as a
            // difference even though the database knows nothing of it.
            QCOMPARE(App.CompareDatabase(), 0);
            QCOMPARE(App.CompareTable(Object), 0);
            QVERIFY2(App.SynchronizeTable(Object), qPrintable(App.LastError));
            QVERIFY2(App.SynchronizeDatabase(true), qPrintable(App.LastError));
            // The flag is down after the save, so it would show any change made by either of the
            // two synchronisations above.
            QVERIFY(!App.Modified());
            if (!UserKey.isEmpty())
                QCOMPARE(App.Database()->Table(Object)->TblKeyFields(), UserKey.join(QLatin1Char(',')));
        }
        if (!Alter.isEmpty()) {
            const QString A = Exec(Alter, Db);
            QVERIFY2(A.isEmpty(), qPrintable(A));
        }
        // The way "whole" calls SynchronizeDatabase, "one" calls SynchronizeTable for the object
        // alone, and "open" leaves the work to OpenProject.
        const QStringList Ways{QStringLiteral("whole"), QStringLiteral("one"), QStringLiteral("open")};
        for (const QString &Way : Ways) {
            KXP App;
            App.SetConfigFolder(Config());
            QVERIFY2(App.OpenProject(File, Way == QLatin1String("open")), qPrintable(App.LastError));
            QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
            if (Way != QLatin1String("open")) {
                // On the way "open" the changes are already taken, so only the other two can count
                // them. Both counts agree because the object is the only one that differs: a
                // column added to the view gives 2 for the database and 2 for the view.
                QCOMPARE(App.CompareDatabase(), int(Report.size()));
                QCOMPARE(App.CompareTable(Object), int(Report.size()));
                QStringList Texts;
                for (const KXPSync::TChange &C : App.LastChanges())
                    Texts << C.Text;
                // Checked before the loop, which reads Texts at each index of Report and needs
                // both lists to be equally long.
                QCOMPARE(Texts.size(), Report.size());
                // The texts are matched by position, so their order counts. Only the beginning has
                // to agree, which leaves room for details after the expected words.
                for (qsizetype i = 0; i < Report.size(); ++i)
                    QVERIFY2(Texts.at(i).startsWith(Report.at(i)), qPrintable(Texts.join(QLatin1Char('\n'))));
            }
            if (Way == QLatin1String("whole"))
                QVERIFY2(App.SynchronizeDatabase(true), qPrintable(App.LastError));
            else if (Way == QLatin1String("one"))
                QVERIFY2(App.SynchronizeTable(Object), qPrintable(App.LastError));
            if (!App.Project()->SyncReportFile.isEmpty())
                QFile::remove(App.Project()->SyncReportFile);
            const KXPTable *T = App.Database()->Table(Object);
            QVERIFY(T);
            // KeyOf gives column order, so the user's "Title,AlbumId" arrives as AlbumId, Title.
            // Both lists are sorted to compare just the members; the order is checked on
            // TblKeyFields.
            QStringList Sorted = KeyAfter;
            Sorted.sort();
            QStringList Keys = KeyOf(T);
            Keys.sort();
            QCOMPARE(Keys, Sorted);
            QCOMPARE(T->TblKeyFields(), KeyAfter.join(QLatin1Char(',')));
            QCOMPARE(App.CompareDatabase(), 0);
            // The flag has to agree with Report on all three ways: down when nothing differed, up
            // when a change was taken.
            QVERIFY(App.Modified() == !Report.isEmpty());
        }
    }

    // A custom view whose statement is edited keeps the key its columns take from
    // their tables.
    void customViewKeepsKey()
    {
        QTemporaryDir Here;
        const QString Db = Here.filePath(QStringLiteral("cv.db"));
        // The primary key and the NOT NULL give the custom view two properties it can only have
        // from the table, since its statement mentions neither.
        const QString E = Exec({QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL, note TEXT)")}, Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        QVERIFY2(NewProjectOn(App, QStringLiteral("cv"), Db), qPrintable(App.LastError));
        KXPTable *Cv = App.AddCustomView(QStringLiteral("cv"), QStringLiteral("SELECT id, name, note FROM t"), true);
        QVERIFY2(Cv, qPrintable(App.LastError));
        Cv->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Name"));
        // note leaves the statement while id and name stay, so the fields must shrink to two and
        // the caption given to name must survive.
        Cv->setTblCustomViewSql(QStringLiteral("SELECT id, name FROM t"));
        // Cv is used again after this call, so the synchronisation has to update the existing
        // object and not put a new one in its place.
        QVERIFY2(App.SynchronizeCustomView(QStringLiteral("cv")), qPrintable(App.LastError));
        QCOMPARE(Cv->Fields()->Names(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
        QVERIFY(Cv->Fields()->Item(QStringLiteral("id"))->FldIsPrimaryKey());
        QVERIFY(Cv->Fields()->Item(QStringLiteral("name"))->FldNotNull());
        QCOMPARE(Cv->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Name"));
        QCOMPARE(Cv->TblKeyFields(), QStringLiteral("id"));
    }

    // A custom view's columns on SQLite take the types the same statement gives
    // a database view: an alias keeps its column's declared type, an expression
    // the type of the first value it holds (TEXT when it holds none).
    void customViewColumnsTypedAsInView_data()
    {
        // The column is one item of a SELECT list; ado and declared are the type number and the
        // type name that the field must get from it.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("ado");
        QTest::addColumn<QString>("declared");
        // Qt Test stores a plain character literal in a data row as a QString, so the two text
        // columns above must be declared as QString.
        QTest::newRow("alias of a text column") << "name AS \"Product Name\"" << 203 << "TEXT";
        QTest::newRow("alias of a decimal column") << "price AS \"Unit Price\"" << 131 << "DECIMAL(10,2)";
        // The expressions are typed from the one row of items: with qty 3 this gives 6, a whole
        // number.
        QTest::newRow("integer expression") << "qty * 2 AS doubled" << 3 << "INTEGER";
        // With price 18.5 and qty 3 the value is 27.75, hence REAL.
        QTest::newRow("real expression") << "price * qty * 0.5 AS half" << 5 << "REAL";
        QTest::newRow("aggregate") << "(SELECT sum(qty) FROM items) AS total" << 3 << "INTEGER";
        QTest::newRow("text expression") << "name || '!' AS shout" << 203 << "TEXT";
        // The row exists but its value is NULL, so there is no value to take a type from and TEXT
        // is expected.
        QTest::newRow("expression without values") << "NULL AS blank" << 203 << "TEXT";
    }

    // Reads one SELECT twice, as a custom view of the project and as a view of the database, and
    // requires the same type number and type name from both.
    void customViewColumnsTypedAsInView()
    {
        QFETCH(QString, column);
        QFETCH(int, ado);
        QFETCH(QString, declared);
        QTemporaryDir Here;
        const QString Db = Here.filePath(QStringLiteral("types.db"));
        const QString Select = QStringLiteral("SELECT id, ") + column + QStringLiteral(" FROM items");
        const QString E = Exec({QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price DECIMAL(10,2), qty INT)"),
                                QStringLiteral("INSERT INTO items VALUES (1, 'Chai', 18.5, 3)")},
                               Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        QVERIFY2(NewProjectOn(App, QStringLiteral("types"), Db), qPrintable(App.LastError));
        KXPTable *Cv = App.AddCustomView(QStringLiteral("cv"), Select, true);
        QVERIFY2(Cv, qPrintable(App.LastError));
        // ItemAt counts from 1: the first field is id and the second is the column under test.
        const KXPField *Custom = Cv->Fields()->ItemAt(2);
        QVERIFY(Custom);
        QCOMPARE(Custom->FldType(), ado);
        QCOMPARE(Custom->FldTypeName(), declared);
        // The same statement as a database view reads alike.
        QCOMPARE(Exec({QStringLiteral("CREATE VIEW v AS ") + Select}, Db), QString());
        QVERIFY2(App.AddView(QStringLiteral("v"), Select, false), qPrintable(App.LastError));
        const KXPTable *View = App.Database()->Table(QStringLiteral("v"));
        QVERIFY(View && View->Fields()->ItemAt(2));
        QCOMPARE(View->Fields()->ItemAt(2)->FldType(), ado);
        QCOMPARE(View->Fields()->ItemAt(2)->FldTypeName(), declared);
        // The reading left nothing behind in the file.
        QCOMPARE(Exec({QStringLiteral("CREATE VIEW vbx_query_columns AS SELECT 1")}, Db), QString());
    }

    // What a file carries only reads, when a project is opened with
    // synchronisation: a custom view's statement (the project file's) and a view
    // of the database file (typed by its first rows). A full-text tokenizer named
    // by a pointer (the program used to call through it), values of a gigabyte,
    // a row beyond the memory ceiling, an extension, and a full-text function that
    // rewrites the table's index are refused with their reasons; the victim stays.
    void fileStatementsOnlyRead_data()
    {
        // customView tells where the statement is kept, in the project file or as a view of the
        // database file. refusal is a part of the error expected for a custom view. victim is a
        // query, and intact is the answer it must still give at the end.
        QTest::addColumn<bool>("customView");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("victim");
        QTest::addColumn<QString>("intact");
        // The two rows of the table read as "1,2", so a lost or altered row changes the answer.
        const QString Victim = QStringLiteral("SELECT group_concat(a) FROM victim");
        // docs_segdir is the table in which SQLite's full-text module keeps the list of index
        // segments. optimize would merge the two segments into one, so an answer of 2 shows that
        // it did not write.
        const QString Segments = QStringLiteral("SELECT count(*) FROM docs_segdir");
        QStringList Wide;
        // hex doubles the length, so each value has 3,000,000 characters and the 90 columns
        // together 270,000,000. No single value comes near a gigabyte; it is the sum of the row
        // that has to meet the memory ceiling.
        for (int i = 0; i < 90; ++i)
            Wide << QStringLiteral("hex(zeroblob(1500000)) AS c%1").arg(i);
        QTest::newRow("custom view: fts3 tokenizer pointer")
            << true << HostileSQLite::TokenizerPointer() << HostileSQLite::FunctionRefused(QStringLiteral("fts3_tokenizer")) << Victim
            << "1,2";
        QTest::newRow("custom view: three values of a gigabyte")
            << true << HostileSQLite::GigabyteValues(QStringLiteral("victim")) << SQLiteSafety::TooBigText() << Victim << "1,2";
        QTest::newRow("custom view: one row beyond the memory ceiling")
            << true << QStringLiteral("SELECT ") + Wide.join(QStringLiteral(", ")) << SQLiteSafety::NoMemoryText() << Victim << "1,2";
        // The library need not exist, because the expected text is a refusal that names the
        // function.
        QTest::newRow("custom view: load_extension")
            << true << "SELECT load_extension('libvbx_nothing.so') AS a" << HostileSQLite::FunctionRefused(QStringLiteral("load_extension"))
            << Victim << "1,2";
        QTest::newRow("custom view: full-text index rewritten")
            << true << "SELECT optimize(docs) AS o FROM docs" << HostileSQLite::FunctionRefused(QStringLiteral("optimize")) << Segments
            << "2";
        // The refusal is empty because it is compared for custom views only. What this row checks
        // is that reading the view leaves the index with its 2 segments.
        QTest::newRow("view of the file: full-text index rewritten")
            << false << "SELECT optimize(docs) AS o FROM docs" << QString() << Segments << "2";
    }

    // Saves a project, puts the statement in place, alters the database and opens the file with
    // synchronisation so that the statement is read. The victim query is asked three times: after
    // the setup, after the save and at the end.
    void fileStatementsOnlyRead()
    {
        QFETCH(bool, customView);
        QFETCH(QString, statement);
        QFETCH(QString, refusal);
        QFETCH(QString, victim);
        QFETCH(QString, intact);
        QTemporaryDir Here;
        const QString Db = Here.filePath(QStringLiteral("hostile.db")), File = Here.filePath(QStringLiteral("hostile.kxz"));
        // Two rows written apart make two segments of the full-text index.
        QStringList Setup = {QStringLiteral("CREATE TABLE victim (a INT)"), QStringLiteral("INSERT INTO victim VALUES (1), (2)"),
                             QStringLiteral("CREATE VIRTUAL TABLE docs USING fts4(body)"),
                             QStringLiteral("INSERT INTO docs VALUES ('one')"), QStringLiteral("INSERT INTO docs VALUES ('two')")};
        if (!customView)
            Setup << QStringLiteral("CREATE VIEW hostile AS ") + statement;
        QString E = Exec(Setup, Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        QCOMPARE(Value(victim, Db), intact);
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("hostile"), Db), qPrintable(App.LastError));
            if (customView) {
                // AddCustomView gets a plain statement so that the object is created with fields.
                // The statement under test then replaces it through the setter, and its turn comes
                // when the saved file is opened.
                KXPTable *Cv = App.AddCustomView(QStringLiteral("cv"), QStringLiteral("SELECT a FROM victim"), true);
                QVERIFY2(Cv, qPrintable(App.LastError));
                Cv->setTblCustomViewSql(statement);
            }
            App.Project()->setAutoSynchronize(true);
            QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        }
        // A view in the database file was there when the project connected, so the data are
        // checked here already and not only after the reopening.
        QCOMPARE(Value(victim, Db), intact);
        // The database changed since the save: the custom views are read again.
        E = Exec({QStringLiteral("CREATE TABLE added (x INT)")}, Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        // The opening has to succeed although a custom view is refused; the reason belongs in that
        // object's TblError and does not stop the project.
        QVERIFY2(App.OpenProject(File, true), qPrintable(App.LastError));
        QFile::remove(App.Project()->SyncReportFile);
        const KXPTable *T = App.Database()->Table(customView ? QStringLiteral("cv") : QStringLiteral("hostile"));
        QVERIFY(T);
        if (customView)
            QVERIFY2(T->TblError().contains(refusal), qPrintable(T->TblError()));
        // An ordinary table is still in the project, so the refusal has not cost it the rest of
        // the schema.
        QVERIFY(App.Database()->Table(QStringLiteral("victim")));
        QCOMPARE(Value(victim, Db), intact);
    }

    // SQLite numbers its keys instead of naming them: the report gives no name.
    void unnamedKey()
    {
        QTemporaryDir Here;
        const QString Db = Here.filePath(QStringLiteral("keys.db")), File = Here.filePath(QStringLiteral("keys.kxz"));
        QString E = Exec({QStringLiteral("CREATE TABLE a (id INTEGER PRIMARY KEY)"),
                          QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INT)")},
                         Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("keys"), Db), qPrintable(App.LastError));
            App.Project()->setAutoSynchronize(true);
            QVERIFY(App.SaveProject(File));
        }
        // SQLite cannot add a foreign key to a column that exists, so b is dropped and created
        // again with the same two columns and the key.
        E = Exec({QStringLiteral("DROP TABLE b"),
                  QStringLiteral("CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INT REFERENCES a(id))")},
                 Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(File, true), qPrintable(App.LastError));
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QFile::remove(App.Project()->SyncReportFile);
        // The column list follows directly after the words "foreign key", so a number or an empty
        // pair of quotes between them would break the match.
        QVERIFY2(Text.contains(QStringLiteral("Table \"b\": foreign key (\"a_id\") to \"a\" (\"id\") was added.")), qPrintable(Text));
    }

    // PostgreSQL's message points into the statement over several lines: the
    // report gives the message on one line, the custom view keeps all of it.
    void customViewOnServer()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        // The process id gives each run a schema of its own within the configured database.
        const QString Schema = QStringLiteral("vbx_sync_%1").arg(QCoreApplication::applicationPid());
        TDbOpenParams Params;
        Params.Engine = TDbEngine::PostgreSQL;
        Params.Server = EnvVar("VBX_PG_HOST");
        Params.Port = EnvVar("VBX_PG_PORT");
        Params.User = EnvVar("VBX_PG_USER");
        Params.Password = EnvVar("VBX_PG_PASSWORD");
        Params.Database = EnvVar("VBX_PG_DB");
        // Opens a handle for each call. When opening fails no statement runs, and in either case
        // the caller gets the text left in Error, empty on success.
        const auto Run = [&](const QStringList &Sql) {
            TDbHandle H;
            QString Error;
            if (OpenDatabase(Params, H, Error))
                RunAll(H.Database(), Sql, Error);
            return Error;
        };
        // A schema that an earlier process left under the same id is dropped first, and CASCADE
        // takes its tables along. Without that, CREATE SCHEMA would fail.
        QString E = Run({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema), QStringLiteral("CREATE SCHEMA %1").arg(Schema),
                         QStringLiteral("CREATE TABLE %1.orders (id int PRIMARY KEY, note text)").arg(Schema)});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        QTemporaryDir Here;
        const QString File = Here.filePath(QStringLiteral("pg.kxz"));
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("POSTGRESQL");
        C.Host = Params.Server;
        // A port text that is empty or not a number becomes 0 here.
        C.Port = Params.Port.toInt();
        C.User = Params.User;
        C.Password = Params.Password;
        C.DatabaseName = Params.Database;
        C.Schema = Schema;
        {
            KXP App;
            App.SetConfigFolder(Config());
            QVERIFY(App.NewProject(QStringLiteral("pg")));
            QVERIFY2(App.Connect(C), qPrintable(App.LastError));
            App.Project()->setAutoSynchronize(true);
            QVERIFY2(App.AddCustomView(QStringLiteral("cv"), QStringLiteral("SELECT o.id, o.note FROM %1.orders o").arg(Schema), true),
                     qPrintable(App.LastError));
            QVERIFY(App.SaveProject(File));
        }
        // PostgreSQL drops the column without objection because cv exists only in the project; a
        // database view on it would have required CASCADE.
        E = Run({QStringLiteral("ALTER TABLE %1.orders DROP COLUMN note").arg(Schema)});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        App.SetPasswordCallback([&](const TKXPConnection &) { return Params.Password; });
        QVERIFY2(App.OpenProject(File, true), qPrintable(App.LastError));
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QFile::remove(App.Project()->SyncReportFile);
        // The schema is dropped before the checks, since a failed check returns at once and would
        // leave it on the server. The report text and the error of cv are already in memory.
        Run({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema)});
        const KXPTable *Cv = App.Database()->Table(QStringLiteral("cv"));
        QVERIFY(Cv && Cv->TblError().contains(QLatin1Char('\n')));
        const QStringList Lines = Text.split(QLatin1Char('\n'));
        // Searching a QStringList with a regular expression requires the whole line to match,
        // hence the ".*" at the end. "note" must be in that line, so the part of the message that
        // names the lost column has to be there.
        const qsizetype At = Lines.indexOf(QRegularExpression(QStringLiteral("^Custom view \"cv\" no longer runs on the database: .*note.*")));
        // A missing line gives -1. Index 0 is refused as well, so the note cannot be the first
        // line of the report.
        QVERIFY2(At > 0, qPrintable(Text));
        // An empty next line shows that the message was not carried over several lines. value also
        // gives an empty string past the end of the list.
        QVERIFY2(Lines.value(At + 1).isEmpty(), qPrintable(Text));
    }
    // Security settings that name a column the database dropped are named in the
    // report: the parent user ID field of the user table, an object's user ID field.
    void lostUserIdFieldsAreNamed()
    {
        const QString Db = Dir.filePath(QStringLiteral("owners.db"));
        const QString File = Dir.filePath(QStringLiteral("owners.kxz"));
        QString E = Exec({QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT, pwd TEXT, boss_id INT)"),
                          QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, owner_id INT, body TEXT)")},
                         Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("owners"), Db), qPrintable(App.LastError));
            App.Project()->setAutoSynchronize(true);
            App.Project()->setUserTable(QStringLiteral("users"));
            App.Project()->setUserNameField(QStringLiteral("login"));
            App.Project()->setPasswordField(QStringLiteral("pwd"));
            // The two settings of the database name columns of the user table: id stays, boss_id
            // is dropped later and is expected in the note on the security's user table.
            App.Database()->setUserIdField(QStringLiteral("id"));
            App.Database()->setParentUserIdField(QStringLiteral("boss_id"));
            // users names a column that stays and notes one that is dropped, so just one of the
            // two objects may get a note about its user ID field.
            App.Database()->Table(QStringLiteral("users"))->setTblUserIDField(QStringLiteral("id"));
            App.Database()->Table(QStringLiteral("notes"))->setTblUserIDField(QStringLiteral("owner_id"));
            QVERIFY(App.SaveProject(File));
        }
        E = Exec({QStringLiteral("ALTER TABLE users DROP COLUMN boss_id"), QStringLiteral("ALTER TABLE notes DROP COLUMN owner_id")}, Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(File, true), qPrintable(App.LastError));
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QFile::remove(App.Project()->SyncReportFile);
        QVERIFY2(Text.contains(QStringLiteral("The security's user table \"users\" no longer has the field \"boss_id\".")), qPrintable(Text));
        QVERIFY2(Text.contains(QStringLiteral("The user ID field \"owner_id\" of \"notes\" no longer exists.")), qPrintable(Text));
        // The id of users still exists and boss_id is reported under the user table, so a note of
        // the per-object kind about users would be wrong.
        QVERIFY2(!Text.contains(QStringLiteral("of \"users\" no longer exists")), qPrintable(Text));
    }

    // A foreign key to a table the same run adds is taken and named in the report
    // like any other, also when its table comes before the new one.
    void keyToANewTableIsReported()
    {
        const QString Db = Dir.filePath(QStringLiteral("keys.db"));
        const QString File = Dir.filePath(QStringLiteral("keys.kxz"));
        QString E = Exec({QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)")}, Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("keys"), Db), qPrintable(App.LastError));
            QVERIFY(App.SaveProject(File));
        }
        // The key is declared together with the new column, and the table it points to is new as
        // well, so all parts have to be taken in one run.
        E = Exec({QStringLiteral("CREATE TABLE makers (id INTEGER PRIMARY KEY, label TEXT)"),
                  QStringLiteral("ALTER TABLE items ADD COLUMN maker_id INTEGER REFERENCES makers(id)")},
                 Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        QVERIFY2(App.SynchronizeDatabase(false), qPrintable(App.LastError));
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QFile::remove(App.Project()->SyncReportFile);
        QVERIFY(App.Project()->GetRelationship(QStringLiteral("makers"), QStringLiteral("items")));
        QVERIFY2(Text.contains(QStringLiteral("Table \"items\": foreign key (\"maker_id\") to \"makers\" (\"id\") was added.")), qPrintable(Text));
        // The three are the table makers, the column maker_id and the foreign key. The line break
        // in front keeps a number such as 13 from matching.
        QVERIFY2(Text.contains(QStringLiteral("\n3 changes.")), qPrintable(Text));
    }

    // Translations and extension values follow the objects and columns they name: a
    // table or column the database dropped takes its own along, whichever way the
    // project is synchronised; those of what remains stay, also through a save.
    void droppedObjectsTakeTheirTexts_data()
    {
        // The mode is also part of the file names in droppedObjectsTakeTheirTexts, which keeps the
        // data rows apart in the shared Dir.
        QTest::addColumn<QString>("Mode");
        QTest::newRow("open") << QStringLiteral("open");
        QTest::newRow("database") << QStringLiteral("database");
        QTest::newRow("table by table") << QStringLiteral("table");
    }

    void droppedObjectsTakeTheirTexts()
    {
        QFETCH(QString, Mode);
        const QString Db = Dir.filePath(QStringLiteral("texts-%1.db").arg(Mode));
        const QString File = Dir.filePath(QStringLiteral("texts-%1.kxz").arg(Mode));
        QString E = Exec({QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, note TEXT)"),
                          QStringLiteral("CREATE TABLE gone (id INTEGER PRIMARY KEY, label TEXT)")},
                         Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        const QString De = QStringLiteral("de-DE"), Cap = QStringLiteral("FldCaption"), Ext = QStringLiteral("ext1");
        {
            KXP App;
            QVERIFY2(NewProjectOn(App, QStringLiteral("texts"), Db), qPrintable(App.LastError));
            App.Project()->setAutoSynchronize(true);
            KXPLanguage &L = *App.Project()->Language();
            // Five phrases are set in all. The caption of items and that of its field name must
            // remain, while those of note, gone and label must go, which is why Check counts two.
            L.SetTablePhrase(De, QStringLiteral("items"), QStringLiteral("TblCaption"), QStringLiteral("Artikel"));
            // The angle brackets and the letter outside ASCII must come back unchanged when Check
            // runs on the reopened file.
            L.SetFieldPhrase(De, QStringLiteral("items"), QStringLiteral("name"), Cap, QStringLiteral("Name <ä>"));
            L.SetFieldPhrase(De, QStringLiteral("items"), QStringLiteral("note"), Cap, QStringLiteral("Notiz"));
            L.SetTablePhrase(De, QStringLiteral("gone"), QStringLiteral("TblCaption"), QStringLiteral("Weg"));
            L.SetFieldPhrase(De, QStringLiteral("gone"), QStringLiteral("label"), Cap, QStringLiteral("Etikett"));
            KXPExtensionValues &V = *App.Project()->ExtensionValues();
            V.Set(Ext, QStringLiteral("items"), QStringLiteral("name"), QStringLiteral("width"), 20);
            V.Set(Ext, QStringLiteral("items"), QStringLiteral("note"), QStringLiteral("width"), 10);
            // An empty field name puts the value on the table itself. Of the four values set, the
            // width of name and this flag remain, the two that Check counts.
            V.Set(Ext, QStringLiteral("items"), QString(), QStringLiteral("flag"), true);
            V.Set(Ext, QStringLiteral("gone"), QString(), QStringLiteral("flag"), true);
            QVERIFY(App.SaveProject(File));
        }
        E = Exec({QStringLiteral("ALTER TABLE items DROP COLUMN note"), QStringLiteral("DROP TABLE gone")}, Db);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(File, Mode == QLatin1String("open")), qPrintable(App.LastError));
        if (Mode == QLatin1String("database"))
            QVERIFY2(App.SynchronizeDatabase(false), qPrintable(App.LastError));
        // Synchronising gone, which the database no longer has, is what removes it from the
        // project on this way; items alone would leave it and its texts behind.
        if (Mode == QLatin1String("table"))
            for (const QString &T : {QStringLiteral("items"), QStringLiteral("gone")})
                QVERIFY2(App.SynchronizeTable(T), qPrintable(App.LastError));
        QFile::remove(App.Project()->SyncReportFile);
        QVERIFY(!App.Database()->TableExists(QStringLiteral("gone")));
        QVERIFY(!App.Database()->Table(QStringLiteral("items"))->Fields()->Exists(QStringLiteral("note")));
        // What Check finds in the project, then again in the saved and reopened file.
        const auto Check = [&](KXP &A) {
            const KXPLanguage &L = *A.Project()->Language();
            QCOMPARE(L.GetTablePhrase(De, QStringLiteral("items"), QStringLiteral("TblCaption")), QStringLiteral("Artikel"));
            QCOMPARE(L.GetFieldPhrase(De, QStringLiteral("items"), QStringLiteral("name"), Cap), QStringLiteral("Name <ä>"));
            QCOMPARE(L.GetFieldPhrase(De, QStringLiteral("items"), QStringLiteral("note"), Cap), QString());
            QCOMPARE(L.GetTablePhrase(De, QStringLiteral("gone"), QStringLiteral("TblCaption")), QString());
            QCOMPARE(L.GetFieldPhrase(De, QStringLiteral("gone"), QStringLiteral("label"), Cap), QString());
            // The count catches entries left under a name that the checks above do not ask for.
            QCOMPARE(L.Count(), 2);
            const KXPExtensionValues &V = *A.Project()->ExtensionValues();
            QCOMPARE(V.Get(Ext, QStringLiteral("items"), QStringLiteral("name"), QStringLiteral("width")).toInt(), 20);
            QVERIFY(V.Get(Ext, QStringLiteral("items"), QString(), QStringLiteral("flag")).toBool());
            // A value that is not set comes back as an invalid QVariant, so a 0 or false left
            // behind would still be noticed.
            QVERIFY(!V.Get(Ext, QStringLiteral("items"), QStringLiteral("note"), QStringLiteral("width")).isValid());
            QVERIFY(!V.Get(Ext, QStringLiteral("gone"), QString(), QStringLiteral("flag")).isValid());
            QCOMPARE(V.Count(), 2);
        };
        Check(App);
        if (QTest::currentTestFailed())
            return;
        // A custom field deleted takes its own along too.
        QVERIFY2(App.AddCustomField(QStringLiteral("items"), QStringLiteral("calc"), QStringLiteral("id * 2")), qPrintable(App.LastError));
        // calc exists only in the project. Its phrase and its value raise both counts to three,
        // and deleting the field has to bring them back to the two that Check expects.
        App.Project()->Language()->SetFieldPhrase(De, QStringLiteral("items"), QStringLiteral("calc"), Cap, QStringLiteral("Rechnung"));
        App.Project()->ExtensionValues()->Set(Ext, QStringLiteral("items"), QStringLiteral("calc"), QStringLiteral("width"), 5);
        QVERIFY2(App.DeleteCustomField(QStringLiteral("items"), QStringLiteral("calc")), qPrintable(App.LastError));
        Check(App);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(App.SaveProject(File, true));
        // A second KXP sees what is in the file and not what App still holds. It opens without
        // synchronisation, so leftovers in the file would not be removed on the way in.
        KXP Reopened;
        Reopened.SetConfigFolder(Config());
        QVERIFY2(Reopened.OpenProject(File, false), qPrintable(Reopened.LastError));
        Check(Reopened);
    }

    // A view SQLite cannot read (its table was dropped) carries SQLite's error and
    // gets no pages: not when the project is made on it, nor when it broke after
    // its fields were read.
    void unreadableViewIsNotGenerated()
    {
        const QString File = Dir.filePath(QStringLiteral("broken.db"));
        QString E = Exec({QStringLiteral("CREATE TABLE films (id INTEGER PRIMARY KEY, title TEXT)"),
                          QStringLiteral("CREATE TABLE shows (id INTEGER PRIMARY KEY, film INT)"),
                          QStringLiteral("CREATE VIEW film_list AS SELECT id, title FROM films"),
                          QStringLiteral("CREATE VIEW show_list AS SELECT id, film FROM shows")},
                         File);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        // App is made while both views can still be read; Fresh further down is made after they
        // broke. The two cover the cases of a view that broke later and one that was broken from
        // the start.
        KXP App;
        QVERIFY2(NewProjectOn(App, QStringLiteral("broken"), File), qPrintable(App.LastError));
        // SQLite does not check views when a table is dropped, so show_list stays in the file and
        // fails only when it is read. seat_list is made and broken in one go, so no project ever
        // sees it working.
        E = Exec({QStringLiteral("DROP TABLE shows"), QStringLiteral("CREATE TABLE seats (id INT)"),
                  QStringLiteral("CREATE VIEW seat_list AS SELECT id FROM seats"), QStringLiteral("DROP TABLE seats")},
                 File);
        QVERIFY2(E.isEmpty(), qPrintable(E));
        QVERIFY2(App.SynchronizeDatabase(false), qPrintable(App.LastError));
        KXP Fresh;
        QVERIFY2(NewProjectOn(Fresh, QStringLiteral("fresh"), File), qPrintable(Fresh.LastError));
        // Made on it, the project leaves it unticked; the user's tick on one that
        // broke later stays.
        QVERIFY(!Fresh.Database()->Table(QStringLiteral("show_list"))->TblGen());
        QVERIFY(App.Database()->Table(QStringLiteral("show_list"))->TblGen());
        // seat_list was already broken when either project first read it, so both must leave it
        // unticked.
        for (KXP *Lib : {&App, &Fresh})
            QVERIFY(!Lib->Database()->Table(QStringLiteral("seat_list"))->TblGen());
        // show_list is ticked in App and unticked in Fresh, yet the script must leave it out for
        // both. In App the error alone has to keep it from getting pages.
        for (KXP *Lib : {&App, &Fresh}) {
            Lib->Project()->setDestinationFolder(Dir.filePath(QStringLiteral("site/")));
            // The test never creates t.zip, so writing the script has to work from the path alone.
            Lib->Project()->setTemplateFile(Dir.filePath(QStringLiteral("t.zip")));
            const KXPTable *Broken = Lib->Database()->Table(QStringLiteral("show_list"));
            QVERIFY(Broken);
            QVERIFY2(Broken->TblError().contains(QStringLiteral("shows")), qPrintable(Broken->TblError()));
            const QString Path = Lib->WriteGenerationScript();
            QVERIFY2(!Path.isEmpty(), qPrintable(Lib->LastError));
            // A file that is missing or holds no valid JSON ends as an empty array through this
            // chain, so the comparison of names fails and nothing crashes.
            const QJsonArray Tables = QJsonDocument::fromJson(ReadText(Path).toUtf8()).object().value("tables").toArray();
            QFile::remove(Path);
            QStringList Generated;
            for (const QJsonValue &T : Tables)
                if (T.toObject().value("generate").toBool())
                    Generated << T.toObject().value("name").toString();
            Generated.sort();
            // Both projects agree on the two objects that can be read. The tables shows and seats
            // no longer exist, and the views on them carry errors.
            QCOMPARE(Generated, (QStringList{"film_list", "films"}));
        }
    }
};

// The class with Q_OBJECT is declared in a source file, so the code moc generates for it has to be
// included after the class, where its full declaration is known.
VBX_TEST_MAIN(TestKxpSyncDb)
#include "tst_kxpsync_db.moc"
