// A new user's first walk through the main window on databases shaped like the
// well-known public samples (tests/sampledbs.h), on SQLite, MariaDB and
// PostgreSQL, with the objects read at once or as they are selected: connect on the
// Database tab, every table and view listed with its keys and relationships, each
// selected with its Fields, Table and Master/Detail pages, a lookup chosen on the
// Lookup Table panel, the query builder over a detail and its master and over the
// oddest-named table, Alter View left unchanged, the project saved and opened again
// (synchronised: nothing changed), Synchronize after the database changed, the
// generation script and Generate on the Generate tab (the .NET tools a stand-in).
// No message box comes up on the way.
#include "testconnections.h"
#include "testmain.h"
#include "testowndb.h"
#include "testsupport_mainform.h"
#include "../sampledbs.h"
#include "app/Designer.h"
#include "core/ViewStatements.h"
#include "database/DatabaseTab.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderView.h"
#include "database/QueryResultModel.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "designer/TableInspector.h"
#include "generate/GenerateController.h"
#include "generate/TemplatePackage.h"
#include "../generate/testsupport_dotnet.h"
#include "genlib/AdoTypes.h"
#include "genlib/KXPObjects.h"
#include "genlib/KXPSync.h"
#include "relations/RelationsLogic.h"
#include "relations/RelationshipsPanel.h"
#include "relations/TfrmRelationships.h"
#include "widgets/CodeEditor.h"
#include <QCheckBox>
#include <QDockWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

// Drives the real main window against databases built from SQL statements for each engine, and
// compares the project with what those statements declared. A TOwnDatabase makes the database,
// ShowAndConnect connects the window to it, and the steps then work on the project's KXPDatabase,
// whose pointer is fetched again after a project is reopened or synchronised. Env is shared by the
// tests: it holds the scratch folder, the answers queued for dialogs and the messages they raised.
// A failing check in a helper or lambda returns from that helper alone, so callers ask
// currentTestFailed before they go on.
Q_DECLARE_METATYPE(TSampleEngine)

class TestSampleDbsDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The process id, as in vbx_samples_4711, keeps test runs that share one server out of each
    // other's databases. The tests add their own endings to it, so each must stay a name that
    // DropOwnServerDb can drop.
    const QString Own = QStringLiteral("vbx_samples_%1").arg(QCoreApplication::applicationPid());

    // The names listed under the tree's group.
    static QStringList Listed(TMainForm &Form, const QString &Group)
    {
        // A missing group gives an empty list, the same as a group without objects. Callers that
        // expect an empty list therefore cannot tell the two apart.
        QStringList out;
        if (QStandardItem *g = Form.DbTree()->Model()->GroupItem(Group))
            for (int i = 0; i < g->rowCount(); ++i)
                out << g->child(i)->text();
        // Sorted so that the tree's own order does not matter. The expected lists are compared as
        // they stand, so they must be in QString's order, where capitals come before small
        // letters: "Order Details" before "film".
        out.sort();
        return out;
    }

    // Writes a table's key as "orders: id", the form the entries of sample.Keys have. The key
    // fields come in the order of the table's fields, and a table without a key gives its name,
    // the colon and a space.
    static QString KeysOf(const KXPTable &T)
    {
        QStringList keys;
        // The project's lists count from 1 to Count() inclusive, unlike the Qt lists around them.
        // A loop from 0 would ask for an item before the first and miss the last.
        for (int i = 1; i <= T.Fields()->Count(); ++i)
            if (T.Fields()->ItemAt(i)->FldIsPrimaryKey())
                keys << T.Fields()->ItemAt(i)->Name();
        return T.Name() + QStringLiteral(": ") + keys.join(QStringLiteral(", "));
    }

    // A relationship's field list as the user reads it: the names without their quotes.
    static QString Unquoted(QString Fields)
    {
        // Fields is a copy, so removing in place leaves the caller's text alone. Both quote styles
        // go, wherever they stand: "customer_id" and `customer_id` each become customer_id, which
        // lets one expected list serve the three engines.
        return Fields.remove(QLatin1Char('"')).remove(QLatin1Char('`'));
    }

    // The database of a test of its own: a schema (PostgreSQL) or database
    // (MariaDB) on the test server, dropped when this goes, or an SQLite file.
    struct TOwnDatabase {
        // Stays invalid for SQLite, where Make sets only the connection's type and path. The
        // destructor relies on that to tell a server database from a file, and code that runs
        // statements over Db must first know it is on a server.
        QSqlDatabase Db;
        bool Pg = false;
        QString Name;
        TKXPConnection Connection;
        ~TOwnDatabase()
        {
            // An SQLite file, or a server that was never reached, leaves nothing to drop here. The
            // file stays in the folder it was made in.
            if (!Db.isValid())
                return;
            // The drop needs the connection still open, so it comes before the close. The
            // connection's name is taken before the handle is cleared, because it cannot be asked
            // for afterwards.
            DropOwnServerDb(Pg, Db, Name);
            const QString connection = Db.connectionName();
            Db.close();
            // Qt warns that a connection is still in use when removeDatabase is called while a
            // QSqlDatabase handle to it exists. Assigning an empty one lets go of this handle
            // first; for the same reason a test should refer to Db by reference and keep no copy.
            Db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
        }
        // Made from Statements: on the server as Server (Connection names the
        // connection), else as the SQLite file File; false with the error.
        bool Make(TSampleEngine Engine, const QString &ConnectionName, const QString &Server, const QString &File,
                  const QStringList &Statements, QString &Error)
        {
            if (Engine == TSampleEngine::SQLite) {
                // A file left by an earlier test row would make the CREATE statements fail on
                // tables already there. MakeSqliteFile does not clear it: walk calls it again
                // later to change a file that is already filled.
                QFile::remove(File);
                Connection.Type = QStringLiteral("SQLITE");
                Connection.PhysicalPath = File;
                return MakeSqliteFile(File, Statements, Error);
            }
            // Pg and Name are set before anything can fail, because the destructor reads them.
            // When a statement fails half way, the database made so far is still dropped under the
            // right name.
            Pg = Engine == TSampleEngine::PostgreSQL;
            Name = Server;
            if (!OpenOwnServerDb(Pg, ConnectionName, Server, Db, Error) || !RunAll(Db, Statements, Error))
                return false;
            // The two servers are addressed differently: on PostgreSQL the name goes in as given
            // to Make, as a schema, while on MariaDB the connection takes the name of the database
            // that Db has open.
            Connection = Pg ? PgTestConnection(Server) : MyTestConnection(Db.databaseName());
            return true;
        }
    };

    // The window at 1366x768 with a new project, connected on the Database tab
    // (ConnectOnTab) without a message.
    void ShowAndConnect(TAppContext &Ctx, TMainForm &Form, const TKXPConnection &c, bool server, bool pg, bool dynamic)
    {
        CreateMainForm(Ctx, Form, Env.Dir.path());
        Form.resize(1366, 768);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.Project()->NewProj();
        // Forgets what starting the window and the new project may have raised, so that the check
        // at the end speaks of the connecting alone.
        Env.Dialogs.Clear();
        ConnectOnTab(Form, c, server, pg, dynamic);
        // A failed check inside ConnectOnTab returns from that function only. Without this test
        // the code would go on and report a second, misleading failure.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
    }

    // The Database tab filled in as the user types, "Load tables dynamically"
    // ticked or not with a click, then Connect clicked.
    static void ConnectOnTab(TMainForm &form, const TKXPConnection &c, bool server, bool pg, bool dynamic)
    {
        TDatabaseTab *tab = form.DatabaseTab();
        form.dxBarBtnDbsClick();
        tab->cbDbType->setCurrentText(server ? (pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL")) : QStringLiteral("SQLite"));
        // On a list that cannot be edited, setCurrentText silently does nothing when the text is
        // not among the entries. Reading it back catches a renamed or missing engine here and not
        // as a puzzling connection error later.
        QCOMPARE(tab->cbDbType->currentText(), server ? (pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL")) : QStringLiteral("SQLite"));
        // Types one key at a time, so that the edit's validators, completers and signals work as
        // they do for a user; setText would pass some of them by. The comparison at the end
        // catches a character that was refused or completed, but returns only from this lambda.
        const auto type = [](QLineEdit *Edit, const QString &Text) {
            Edit->clear();
            // A letter beyond ASCII comes as the text of a key the keyboard has no code for.
            for (const QChar ch : Text)
                if (ch.unicode() < 0x80)
                    QTest::keyClick(Edit, ch.toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, Edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QCOMPARE(Edit->text(), Text);
        };
        if (server) {
            type(tab->cbDbServer->lineEdit(), c.Host);
            type(tab->edDbPort, QString::number(c.Port));
            type(tab->edUID, c.User);
            type(tab->edPWD, c.Password);
            type(tab->cbDbName->lineEdit(), c.DatabaseName);
            // The schema is filled in for PostgreSQL alone, since a test database there is a
            // schema of a shared database. On MariaDB the database name already says everything.
            if (pg)
                type(tab->cbSchema->lineEdit(), c.Schema);
        } else {
            type(tab->FileOpenEdit->lineEdit(), c.PhysicalPath);
        }
        // A click toggles the box, so it is sent only when the state differs from the one wanted.
        // It lands 8 pixels from the left edge, over the box itself: a check box does not react to
        // clicks in the empty space right of its label, where the middle of a wide one may lie.
        if (tab->chkDynamicLoad->isChecked() != dynamic)
            QTest::mouseClick(tab->chkDynamicLoad, Qt::LeftButton, {}, QPoint(8, tab->chkDynamicLoad->height() / 2));
        QCOMPARE(tab->chkDynamicLoad->isChecked(), dynamic);
        // Nothing is checked after the click. What connecting raised stays in Env.Dialogs for the
        // caller to judge.
        QTest::mouseClick(tab->BtnConnect, Qt::LeftButton);
    }

    QString MessagesSeen() const { return Env.Dialogs.Texts().join(QLatin1Char('\n')); }

private slots:
    // "Load tables dynamically" ticked on the Database tab: Connect lists the
    // objects without their fields; a table selected in the tree reads its
    // fields; "Show Loaded Tables Only" keeps the others out of the tree and the
    // dialogs' lists; saved and opened again, the project keeps what was loaded
    // and the settings of what was not.
    void partlyLoaded_data()
    {
        // One row per engine. The row's name also becomes part of the project file's name in
        // partlyLoaded, so it must be usable in a file name.
        QTest::addColumn<TSampleEngine>("engine");
        QTest::newRow("sqlite") << TSampleEngine::SQLite;
        QTest::newRow("postgresql") << TSampleEngine::PostgreSQL;
        QTest::newRow("mariadb") << TSampleEngine::MariaDB;
    }

    void partlyLoaded()
    {
        QFETCH(TSampleEngine, engine);
        Env.ResetSettings();
        // The order counts: orders refers to customers, and the view reads orders. The field lists
        // are kept short because the test later compares them name by name, id, customer_id and
        // note for orders and id and name for customers.
        const QStringList statements{QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(80))"),
                                     QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER REFERENCES customers (id), "
                                                    "note VARCHAR(200))"),
                                     QStringLiteral("CREATE VIEW big_orders AS SELECT id, note FROM orders WHERE id > 10")};
        const bool server = engine != TSampleEngine::SQLite;
        const bool pg = engine == TSampleEngine::PostgreSQL;
        QString error;
        if (pg)
            REQUIRE_SERVER("VBX_PG_HOST");
        else if (server)
            REQUIRE_SERVER("VBX_MY_HOST");
        // Declared before the context and the window, so it is destroyed after them. The server
        // database is thus dropped only once the window that used it is gone.
        TOwnDatabase own;
        QVERIFY2(own.Make(engine, QStringLiteral("part"), Own + QStringLiteral("_part"), Env.Dir.filePath(QStringLiteral("part.db")),
                          statements, error),
                 qPrintable(error));
        TKXPConnection c = own.Connection;
        c.Name = QStringLiteral("part");

        TAppContext ctx;
        TMainForm form(&ctx);
        ShowAndConnect(ctx, form, c, server, pg, true);
        if (QTest::currentTestFailed())
            return;
        KXP &lib = *ctx.GeneratorApp;
        QVERIFY(lib.Project()->LoadTablesDynamically());
        KXPDatabase *kdb = lib.Database();
        QVERIFY2(kdb, qPrintable(lib.LastError));
        // Asks the project for its database on each call and does not keep a pointer, so the
        // lambda stays right after the project is opened again. The names come in the database's
        // order, not in the order they were loaded.
        const auto loaded = [&] {
            QStringList l;
            for (int i = 1; i <= lib.Database()->TableCount(); ++i)
                if (lib.Database()->TableAt(i)->TblLoaded())
                    l << lib.Database()->TableAt(i)->Name();
            return l;
        };
        // The field nodes the object's node shows once opened.
        const auto fieldNodes = [&](const QString &Group, const QString &Name) {
            QStandardItem *item = form.DbTree()->Model()->ObjectItem(Group, Name);
            QStringList l;
            // An object that is missing and one that has no field nodes both give an empty list,
            // so the test checks with Listed that the object is there before it relies on an empty
            // answer.
            if (!item || !form.DbTree()->Model()->hasChildren(item->index()))
                return l;
            form.TreeView1->expand(item->index());
            // Field nodes may be made when the node is opened, so pending events run before the
            // children are counted.
            QCoreApplication::processEvents();
            for (int i = 0; item && i < item->rowCount(); ++i)
                l << item->child(i)->text();
            return l;
        };
        // Only the names: every object listed, none with fields.
        QCOMPARE(Listed(form, QStringLiteral("Tables")), (QStringList{"customers", "orders"}));
        QCOMPARE(Listed(form, QStringLiteral("Views")), QStringList{"big_orders"});
        QCOMPARE(loaded(), QStringList());
        QCOMPARE(fieldNodes(QStringLiteral("Tables"), QStringLiteral("orders")), QStringList());
        // LoadedFields is asked here, as it is for customers further down, because the question is
        // what has been read so far. This test uses Fields only on a table that has been loaded
        // already.
        QCOMPARE(kdb->Table(QStringLiteral("orders"))->LoadedFields()->Count(), 0);

        // A table selected in the tree: its fields are read, and shown.
        QStandardItem *orders = form.DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), QStringLiteral("orders"));
        QVERIFY(orders);
        // visualRect gives a place outside the viewport for an item scrolled out of sight, and a
        // click there would miss it. The item is brought into view first.
        form.TreeView1->scrollTo(orders->index());
        QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, form.TreeView1->visualRect(orders->index()).center());
        // Waits for the status bar to name the table, the sign that the selection went through,
        // before asking what was loaded.
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("orders"));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
        QCOMPARE(loaded(), QStringList{"orders"});
        QCOMPARE(fieldNodes(QStringLiteral("Tables"), QStringLiteral("orders")), (QStringList{"id", "customer_id", "note"}));
        QTRY_COMPARE(form.Designer()->Fields()->Model()->TopRowCount(), 3);
        // A setting of an object not loaded.
        kdb->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Clients"));

        // "Show Loaded Tables Only": the tree, and what the dialogs list, hold the loaded table only.
        QAction *only = form.Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
        QVERIFY(only && only->isEnabled());
        // The action works as a switch: this first trigger hides the objects not loaded, and a
        // second one further down shows them again. The checks that follow cover both the tree and
        // LoadedTables, whose answer ends each name with a line break.
        only->trigger();
        QVERIFY(form.IsShowLoadedTablesOnly());
        QCOMPARE(Listed(form, QStringLiteral("Tables")), QStringList{"orders"});
        QCOMPARE(Listed(form, QStringLiteral("Views")), QStringList());
        QCOMPARE(form.LoadedTables(false), QStringLiteral("orders\n"));
        QVERIFY(form.IsLoaded(QStringLiteral("orders")));
        QVERIFY(!form.IsLoaded(QStringLiteral("customers")));

        // Saved and opened again (synchronised): the same objects loaded, the
        // others with their settings.
        const QString projectFile = Env.Dir.filePath(QStringLiteral("part-%1.kxz").arg(QString::fromLatin1(QTest::currentDataTag())));
        QFile::remove(projectFile);
        QVERIFY(form.Project()->SaveProjectTo(projectFile));
        // The project was just saved, so the modified mark is cleared and opening a file does not
        // start from a project that looks unsaved.
        lib.SetModified(false);
        // The answer has to wait in the queue before the project is opened, since opening runs to
        // its end in one call. SQLite has no password, so nothing is queued for it.
        if (server)
            Env.Dialogs.AnswerPassword(c.Password);
        QVERIFY(form.Project()->OpenProjFile(projectFile, true));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
        // Opening a project gives it a database of its own, so the pointer taken before must not
        // be used any more.
        kdb = lib.Database();
        QVERIFY(kdb);
        QVERIFY(lib.Project()->LoadTablesDynamically());
        QVERIFY(form.DatabaseTab()->chkDynamicLoad->isChecked());
        QCOMPARE(loaded(), QStringList{"orders"});
        QCOMPARE(kdb->Table(QStringLiteral("orders"))->Fields()->Names(), (QStringList{"id", "customer_id", "note"}));
        // The caption was set while customers had no fields, so it shows that settings are saved
        // apart from the loaded state. The next line checks that keeping the caption did not make
        // the table count as loaded.
        QCOMPARE(kdb->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Clients"));
        QCOMPARE(kdb->Table(QStringLiteral("customers"))->LoadedFields()->Count(), 0);
        QVERIFY(form.IsShowLoadedTablesOnly());
        QCOMPARE(Listed(form, QStringLiteral("Tables")), QStringList{"orders"});

        // Everything shown again; the other table read when it is selected.
        only = form.Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
        only->trigger();
        QVERIFY(!form.IsShowLoadedTablesOnly());
        QCOMPARE(Listed(form, QStringLiteral("Tables")), (QStringList{"customers", "orders"}));
        QStandardItem *customers = form.DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), QStringLiteral("customers"));
        QVERIFY(customers);
        form.TreeView1->scrollTo(customers->index());
        QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, form.TreeView1->visualRect(customers->index()).center());
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("customers"));
        // orders was read first, yet customers comes first here, because loaded() walks the
        // database's tables in their own order.
        QCOMPARE(loaded(), (QStringList{"customers", "orders"}));
        QCOMPARE(fieldNodes(QStringLiteral("Tables"), QStringLiteral("customers")), (QStringList{"id", "name"}));
        // Reading the fields from the database must fill the table in and leave the user's
        // settings alone, so the caption has to outlast the load.
        QCOMPARE(kdb->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Clients"));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
        lib.SetModified(false);
    }

    void walk_data()
    {
        QTest::addColumn<TSampleEngine>("engine");
        QTest::addColumn<bool>("dynamic");   // "Load tables dynamically" ticked
        // Gives six rows, each engine with both ways of loading, such as "sqlite" and "sqlite
        // loaded as selected". The row name later becomes part of the folder the application is
        // generated into, so the runs do not write over each other.
        for (bool dynamic : {false, true}) {
            const char *how = dynamic ? " loaded as selected" : "";
            QTest::addRow("sqlite%s", how) << TSampleEngine::SQLite << dynamic;
            QTest::addRow("mariadb%s", how) << TSampleEngine::MariaDB << dynamic;
            QTest::addRow("postgresql%s", how) << TSampleEngine::PostgreSQL << dynamic;
        }
    }

    // The steps build on each other and their order matters: the objects are selected before their
    // keys are checked when they load as selected, the custom views exist before the project is
    // saved, and the database is altered only after the reopened project was found unchanged.
    void walk()
    {
        QFETCH(TSampleEngine, engine);
        QFETCH(bool, dynamic);
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const TSampleDb sample = SampleDb(engine);
        QString error;
        const bool server = engine != TSampleEngine::SQLite;
        const bool pg = engine == TSampleEngine::PostgreSQL;
        if (pg)
            REQUIRE_SERVER("VBX_PG_HOST");
        else if (server)
            REQUIRE_SERVER("VBX_MY_HOST");
        TOwnDatabase own;
        // The names are awkward on purpose of the check: MariaDB's has a hyphen and spaces and
        // must be quoted in each statement, and the SQLite file's has spaces, brackets, an
        // apostrophe and a letter beyond ASCII, which must survive typing, saving and the
        // generated settings.
        QVERIFY2(own.Make(engine, QStringLiteral("samples"), pg ? Own : Own + QStringLiteral("-sakila db"),
                          Env.Dir.filePath(QStringLiteral("Northwind (2) l'été.db")),   // as a download is named
                          sample.Statements, error),
                 qPrintable(error));
        TKXPConnection c = own.Connection;
        // A reference, not a copy, so that no second handle keeps the connection in use when own
        // removes it. On SQLite it is invalid and is not used.
        QSqlDatabase &db = own.Db;
        c.Name = QStringLiteral("samples");

        TAppContext ctx;
        TMainForm form(&ctx);
        // The Database tab filled in as the user types, then Connect.
        ShowAndConnect(ctx, form, c, server, pg, dynamic);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(ctx.GeneratorApp->Database() && ctx.GeneratorApp->Database()->TableCount() > 0, qPrintable(ctx.GeneratorApp->LastError));
        // Loaded as selected: Connect read the names and kinds only.
        for (int i = 1; dynamic && i <= ctx.GeneratorApp->Database()->TableCount(); ++i) {
            const KXPTable *t = ctx.GeneratorApp->Database()->TableAt(i);
            QVERIFY2(!t->TblLoaded() && t->LoadedFields()->Count() == 0, qPrintable(t->Name()));
        }
        form.TreeView1->expandAll();
        KXP &lib = *ctx.GeneratorApp;
        KXPDatabase *kdb = lib.Database();

        // Every table and view listed.
        QCOMPARE(Listed(form, QStringLiteral("Tables")), sample.Tables);
        QCOMPARE(Listed(form, QStringLiteral("Views")), sample.Views);
        // The keys and relationships the database declares (loaded with each object when
        // the objects load as they are selected).
        const auto keysAndRelations = [&] {
            // An entry such as "orders: id" gives the table's name up to the first ": " and is
            // then compared whole with what KeysOf writes. The checks return from this lambda
            // only, so both callers look at currentTestFailed afterwards.
            for (const QString &k : sample.Keys) {
                const QString table = k.section(QStringLiteral(": "), 0, 0);
                QVERIFY2(kdb->Table(table), qPrintable(table));
                QCOMPARE(KeysOf(*kdb->Table(table)), k);
            }
            QStringList relations;
            for (const QString &t : sample.Tables) {
                int next = 0;
                // A relationship concerns two tables, its detail and its master. Keeping only the
                // rows where t is the detail counts each one once, under the table that holds the
                // foreign key.
                for (const TRelationshipRow &r : LoadRelationshipRows(*lib.Project(), t, next))
                    if (r.DetailTable == t)
                        relations << QStringLiteral("%1(%2) -> %3(%4)").arg(r.DetailTable, Unquoted(r.DetailFields), r.MasterTable, Unquoted(r.MasterFields));
            }
            // Both lists are sorted, so the order in which relationships are found does not matter
            // while a missing, extra or doubled one still fails. The message prints the found
            // list, a line with two dashes, and then the expected one.
            QStringList expectedRelations = sample.Relations;
            expectedRelations.sort();
            relations.sort();
            QVERIFY2(relations == expectedRelations, qPrintable(relations.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + expectedRelations.join(QLatin1Char('\n'))));
        };
        // With objects loaded as selected, the keys are not known yet at this point. The same
        // check then runs after the loop that selects each object.
        if (!dynamic)
            keysAndRelations();
        if (QTest::currentTestFailed())
            return;

        // Each object selected, its pages shown.
        for (const QString &group : {QStringLiteral("Tables"), QStringLiteral("Views")})
            for (const QString &name : group == QLatin1String("Tables") ? sample.Tables : sample.Views) {
                QStandardItem *item = form.DbTree()->Model()->ObjectItem(group, name);
                QVERIFY2(item, qPrintable(name));
                QVERIFY2(SelectNode(form, item->index(), name), qPrintable(name));
                form.pcMain->setCurrentWidget(form.tsGrids);
                ClickTab(form.PageControl1, form.TabFields);
                const KXPTable *t = kdb->Table(name);
                QVERIFY2(t, qPrintable(name));
                // Fields of types that are not supported stand in a model of their own, so the two
                // row counts are added: a table of ten fields with one unsupported shows 9 + 1.
                // Waiting gives the grid time to fill after the selection.
                QTRY_COMPARE(form.Designer()->Fields()->Model()->TopRowCount()
                                 + form.Designer()->Fields()->UnsupportedModel()->TopRowCount(),
                             t->Fields()->Count());
                TFieldsGridModel *grid = form.Designer()->Fields()->Model();
                // An entry has four parts, table|field|type|size. The first picks the entries of
                // this table and the second finds the grid row; the same four parts are then put
                // together from the grid and must equal the entry.
                for (const QString &type : sample.Types)
                    if (type.section(QLatin1Char('|'), 0, 0) == name) {
                        const TGridRow *row = grid->FindFieldRow(type.section(QLatin1Char('|'), 1, 1));
                        QVERIFY2(row, qPrintable(type));
                        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(name, row->Text(grid->Col(colFieldName)), row->Text(grid->Col(colDataType)),
                                                                   row->Text(grid->Col(colSize))),
                                 type);
                    }
                for (int i = 1; i <= t->Fields()->Count(); ++i)
                    QVERIFY2(!t->Fields()->ItemAt(i)->FldTypeName().isEmpty(), qPrintable(name + QLatin1Char('.') + t->Fields()->ItemAt(i)->Name()));
                ClickTab(form.PageControl1, form.TabTable);
                QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnMasterDetail")));
                // Lets the work queued by the page changes run now, so that a message it raises is
                // blamed on this object and not on the next.
                QCoreApplication::processEvents();
                QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(name + QLatin1Char(':') + MessagesSeen()));
            }

        if (dynamic) {
            keysAndRelations();
            if (QTest::currentTestFailed())
                return;
        }

        // The relationships drawn of each table, OK pressed without a change: every
        // relationship of the project stays as it was.
        {
            // Stricter than the check above: the names keep their quotes, and the integrity,
            // update and delete settings stand at the end of each line. A dialog that changed only
            // a rule or the quoting would show up.
            const auto allRelations = [&] {
                QStringList out;
                for (const QString &t : sample.Tables) {
                    int next = 0;
                    for (const TRelationshipRow &r : LoadRelationshipRows(*lib.Project(), t, next))
                        if (r.DetailTable == t)
                            out << QStringLiteral("%1(%2) -> %3(%4) %5%6%7").arg(r.DetailTable, r.DetailFields, r.MasterTable, r.MasterFields)
                                       .arg(r.Integrity).arg(r.Update).arg(r.Delete);
                }
                out.sort();
                return out;
            };
            const QStringList before = allRelations();
            TRelationshipsPanel *panel = form.RelationsPanel();
            // Stands in for the user: the dialog is prepared but not run, and true is the answer
            // of OK. What the panel does on OK therefore works on the dialog's untouched contents.
            panel->RunDialog = [](TfrmRelationships &) { return true; };
            for (const QString &t : sample.Tables) {
                QVERIFY(SelectNode(form, form.DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), t)->index(), t));
                QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnMasterDetail")));
                panel->dxBarBtnEditRelationships->trigger();
                QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(t + QStringLiteral(": ") + MessagesSeen()));
                // The relationships of all the tables are compared, not just those of t, since
                // writing back one table's drawing could also alter its neighbours.
                const QStringList after = allRelations();
                QVERIFY2(after == before, qPrintable(t + QStringLiteral(":\n") + after.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + before.join(QLatin1Char('\n'))));
            }
            panel->RunDialog = nullptr;
        }

        // The Edit Tag and View Tag panels beside each field of each table.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEditTag")));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnViewTag")));
        for (const QString &name : sample.Tables) {
            QVERIFY(SelectNode(form, form.DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), name)->index(), name));
            ClickTab(form.PageControl1, form.TabFields);
            const KXPTable *t = kdb->Table(name);
            // Unsupported fields have no row in the grid that FocusField searches, so they are
            // passed over. Events run after each field to let the two tag panels follow the focus.
            for (int f = 1; f <= t->Fields()->Count(); ++f)
                if (t->Fields()->ItemAt(f)->FldSupported()) {
                    QVERIFY2(form.Designer()->Fields()->FocusField(t->Fields()->ItemAt(f)->Name()), qPrintable(name + QLatin1Char('.') + t->Fields()->ItemAt(f)->Name()));
                    QCoreApplication::processEvents();
                }
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(name + QStringLiteral(": ") + MessagesSeen()));
        }

        // The lookup panel on a detail's key field.
        const QString detail = sample.Relations.first().section(QLatin1Char('('), 0, 0);
        // Takes "orders(customer_id) -> customers(id)" apart: after the first "(" stands
        // "customer_id) -> customers(id)", and up to the first ")" that leaves customer_id. The
        // sample's first relationship must therefore have a single field, as "a, b" would name no
        // field to focus.
        const QString detailField = sample.Relations.first().section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
        QVERIFY(SelectNode(form, form.DbTree()->Model()->ObjectItem(QStringLiteral("Tables"), detail)->index(), detail));
        ClickTab(form.PageControl1, form.TabFields);
        QVERIFY(form.Designer()->Fields()->FocusField(detailField));
        form.dpLookupTable->show();
        form.dpLookupTable->raise();
        QCoreApplication::processEvents();
        QVERIFY(form.dpLookupTable->isVisible());
        {
            // The master chosen as the lookup table, its key as the link field and its
            // next field shown: each list offers what the database holds.
            TPropertyGrid *grid = form.LookupTablePanel()->vgLookupTable;
            // The part after the arrow is "customers(id)", which gives customers up to the bracket
            // and id inside it.
            const QString master = sample.Relations.first().section(QStringLiteral("-> "), 1).section(QLatin1Char('('), 0, 0);
            const QString masterField = sample.Relations.first().section(QStringLiteral("-> "), 1).section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
            TPropRow *tableRow = grid->Row(QStringLiteral("vgrLinkTableName"));
            QVERIFY(tableRow);
            form.LookupTablePanel()->vgLookupTableItemChanged(tableRow);
            for (const QString &t : sample.Tables)
                QVERIFY2(tableRow->Items.contains(t), qPrintable(t + QStringLiteral(" not in ") + tableRow->Items.join(QLatin1Char('|'))));
            // The table must be chosen before the link row's list is asked for, because that list
            // holds the fields of the chosen table.
            grid->Model()->PostValue(tableRow, master);
            TPropRow *linkRow = grid->Row(QStringLiteral("vgrLinkFld"));
            form.LookupTablePanel()->vgLookupTableItemChanged(linkRow);
            // The list begins with an empty entry, the choice of no field. The master's fields
            // therefore start at index 1, and index 2, used below as the field shown, is its
            // second field that is not binary; the master needs at least two of those.
            QStringList masterFields{QString()};
            for (int f = 1; f <= kdb->Table(master)->Fields()->Count(); ++f)
                if (!Ado::IsBinaryType(kdb->Table(master)->Fields()->ItemAt(f)->FldType()))   // a picture is no link
                    masterFields << kdb->Table(master)->Fields()->ItemAt(f)->Name();
            QVERIFY2(linkRow->Items == masterFields, qPrintable(linkRow->Items.join(QLatin1Char('|'))));
            grid->Model()->PostValue(linkRow, masterField);
            grid->Model()->PostValue(grid->Row(QStringLiteral("vgrLinkDispFld1")), masterFields.at(2));
            // The values posted in the panel must arrive in the settings of the detail's own
            // field, so they are read from the project and not from the grid.
            const KXPField *looked = kdb->Table(detail)->Fields()->Item(detailField);
            QCOMPARE(looked->FldTagLnkTable(), master);
            QCOMPARE(looked->FldTagLnkField(), masterField);
            QCOMPARE(looked->FldTagLnkDisplay(), masterFields.at(2));
        }
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));

        // The query builder over a detail and its master, as a custom view.
        {
            // The second relationship of the sample, so the builder is tried on another pair than
            // the lookup panel; a sample needs at least two. It is taken apart in the same way.
            const QString rel = sample.Relations.at(1);
            const QString d = rel.section(QLatin1Char('('), 0, 0);
            const QString df = rel.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
            const QString m = rel.section(QStringLiteral("-> "), 1).section(QLatin1Char('('), 0, 0);
            const QString mf = rel.section(QStringLiteral("-> "), 1).section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
            TfrmQueryBuilder builder(ctx);
            form.SetupQueryBuilderConnection(builder);
            builder.SetQBMode(qbCustomView);
            builder.SetName(QStringLiteral("cv_walk"));
            builder.show();
            QCoreApplication::processEvents();
            const int a = builder.FQueryBuilder->AddObject(d);
            const int b = builder.FQueryBuilder->AddObject(m);
            // AddObject gives the object's index, which the calls after it use, or a negative
            // number when the object could not be added.
            QVERIFY2(a >= 0 && b >= 0, qPrintable(d + QLatin1Char(' ') + m));
            builder.FQueryBuilder->LinkFields(a, df, b, mf);
            builder.FQueryBuilder->SetFieldChecked(a, df, true);
            // The first field of the master that is not its key. With the detail's link field this
            // makes the two columns expected of the view, and their names come from both sides of
            // the join.
            QString other;   // a field of the master besides its key
            for (int f = 1; f <= kdb->Table(m)->Fields()->Count() && other.isEmpty(); ++f)
                if (kdb->Table(m)->Fields()->ItemAt(f)->Name() != mf)
                    other = kdb->Table(m)->Fields()->ItemAt(f)->Name();
            builder.FQueryBuilder->SetFieldChecked(b, other, true);
            // Writes the drawn query into the SQL editor, whose text is kept for the failure
            // messages, because the builder may be closed by then.
            builder.SyncEditorFromBuilder();
            const QString sql = builder.mmSQL->text();
            builder.btnOK->click();
            // The builder stays open when it refuses the query, so being hidden is the sign that
            // OK was accepted.
            QVERIFY2(!builder.isVisible(), qPrintable(sql + QLatin1Char('\n') + MessagesSeen()));
            const KXPTable *cv = kdb->Table(QStringLiteral("cv_walk"));
            QVERIFY2(cv, qPrintable(sql + QLatin1Char('\n') + lib.LastError));
            // A custom view can be in the project and still carry an error from its query. The
            // error is checked before the field count, so that the message tells the cause.
            QVERIFY2(cv->TblError().isEmpty(), qPrintable(sql + QLatin1Char('\n') + cv->TblError()));
            QCOMPARE(cv->Fields()->Count(), 2);
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
        }

        // The query builder over the table with the oddest name, each of its fields ticked.
        {
            // Each name needs quoting for another reason: apostrophe, double quotes and brackets
            // on SQLite; capitals on PostgreSQL, which reads an unquoted StaffMember as
            // staffmember; a space and the reserved word Order on MariaDB.
            const QString odd = engine == TSampleEngine::SQLite ? QStringLiteral("Shipper's \"Best\" [Old]")
                                : pg                            ? QStringLiteral("StaffMember")
                                                                : QStringLiteral("Order Details");
            TfrmQueryBuilder builder(ctx);
            form.SetupQueryBuilderConnection(builder);
            builder.SetQBMode(qbCustomView);
            builder.SetName(QStringLiteral("cv_odd"));
            builder.show();
            QCoreApplication::processEvents();
            const int a = builder.FQueryBuilder->AddObject(odd);
            QVERIFY2(a >= 0, qPrintable(odd));
            const KXPTable *t = kdb->Table(odd);
            for (int f = 1; f <= t->Fields()->Count(); ++f)
                builder.FQueryBuilder->SetFieldChecked(a, t->Fields()->ItemAt(f)->Name(), true);
            builder.SyncEditorFromBuilder();
            const QString sql = builder.mmSQL->text();
            builder.btnOK->click();
            QVERIFY2(!builder.isVisible(), qPrintable(sql + QLatin1Char('\n') + MessagesSeen()));
            const KXPTable *cv = kdb->Table(QStringLiteral("cv_odd"));
            QVERIFY2(cv && cv->TblError().isEmpty(), qPrintable(sql + QLatin1Char('\n') + (cv ? cv->TblError() : lib.LastError)));
            QStringList names, expected;
            for (int f = 1; f <= t->Fields()->Count(); ++f)
                expected << t->Fields()->ItemAt(f)->Name();
            for (int f = 1; f <= cv->Fields()->Count(); ++f)
                names << cv->Fields()->ItemAt(f)->Name();
            // Names and order must both match the table's, so a field that was lost, renamed or
            // split by the quoting shows up with the SQL that did it.
            QVERIFY2(names == expected, qPrintable(sql + QLatin1Char('\n') + names.join(QLatin1Char('|'))));
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
        }

        // Each table and view, every field ticked, run in the builder: its rows on the
        // result page, the pictures and the text of each kind among them.
        for (const QString &name : sample.Tables + sample.Views) {
            const KXPTable *t = kdb->Table(name);
            // An object whose reading failed, or that has no fields, gives nothing to tick and is
            // passed over.
            if (!t || !t->TblError().isEmpty() || t->Fields()->Count() == 0)
                continue;
            TfrmQueryBuilder builder(ctx);
            form.SetupQueryBuilderConnection(builder);
            builder.SetQBMode(qbCustomView);
            builder.SetName(QStringLiteral("cv_rows"));
            builder.show();
            QCoreApplication::processEvents();
            const int a = builder.FQueryBuilder->AddObject(name);
            QVERIFY2(a >= 0, qPrintable(name));
            for (int f = 1; f <= t->Fields()->Count(); ++f)
                builder.FQueryBuilder->SetFieldChecked(a, t->Fields()->ItemAt(f)->Name(), true);
            builder.ExecuteSQL();
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(name + QStringLiteral(": ") + builder.mmSQL->text() + QLatin1Char('\n') + MessagesSeen()));
            QCOMPARE(builder.pcMain->currentWidget(), builder.tsResult);
            QCOMPARE(builder.ResultModel->columnCount(), t->Fields()->Count());
            // The values are not compared. Asking for each cell runs the model's conversion on the
            // real data, null values and binary ones included where the sample has them.
            for (int r = 0; r < builder.ResultModel->rowCount(); ++r)
                for (int col = 0; col < builder.ResultModel->columnCount(); ++col)
                    builder.ResultModel->data(builder.ResultModel->index(r, col));
            // Closed as cancelled, so cv_rows never becomes part of the project and the name can
            // be used again for the next object.
            builder.reject();
        }

        // The view with a join, as the database gives it back, opens in the builder.
        {
            const QString view = sample.Views.contains(QStringLiteral("Order Details Extended")) ? QStringLiteral("Order Details Extended")
                                                                                                : QStringLiteral("film_list");
            // The name is handed to DoView as a variable of its own, and what it holds afterwards
            // goes into the builder, so the view's listed name stays untouched.
            QString name = view, shown;
            QVERIFY2(DoView(lib, QStringLiteral("SHOW"), name, shown), qPrintable(lib.LastError));
            TfrmQueryBuilder builder(ctx);
            form.SetupQueryBuilderConnection(builder);
            builder.SetQBMode(qbView);
            builder.SetName(name);
            builder.SetSQL(shown);
            builder.show();
            QCoreApplication::processEvents();
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(shown + QLatin1Char('\n') + MessagesSeen()));
            // A join has at least two sources, so fewer boxes would mean that the statement was
            // taken in as text but not drawn.
            QVERIFY2(builder.FQueryBuilder->BoxCount() >= 2, qPrintable(shown));
            builder.reject();
        }

        // Alter View, OK pressed without a change: each view stays as it was.
        for (const QString &view : sample.Views) {
            QString name = view, before, after;
            // The result is kept and not required: a view whose statement cannot be shown must
            // merely give the same result after the command.
            const bool shown = DoView(lib, QStringLiteral("SHOW"), name, before, true);
            QStringList fieldsBefore, fieldsAfter;
            for (int f = 1; f <= kdb->Table(view)->Fields()->Count(); ++f)
                fieldsBefore << kdb->Table(view)->Fields()->ItemAt(f)->Name();
            QVERIFY2(SelectNode(form, form.DbTree()->Model()->ObjectItem(QStringLiteral("Views"), view)->index(), view), qPrintable(view));
            Env.Dialogs.Clear();
            QString seenSql;
            // The command runs the builder as a modal dialog and does not return until it closes.
            // The timer is set beforehand and fires inside the dialog's own event loop, where it
            // can reach the window and press OK.
            QTimer::singleShot(0, this, [&] {
                auto *builder = qobject_cast<TfrmQueryBuilder *>(QApplication::activeModalWidget());
                if (!builder)
                    return;
                seenSql = builder->mmSQL->text();
                builder->btnOK->click();
                // When OK is refused the dialog would stay open and the test would hang in the
                // command. Rejecting it lets the checks below report what happened, with the SQL
                // seen.
                if (builder->isVisible())
                    builder->reject();
            });
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAlterView")));
            name = view;
            QVERIFY2(DoView(lib, QStringLiteral("SHOW"), name, after, true) == shown,
                     qPrintable(view + QStringLiteral(": ") + MessagesSeen()));
            // The loop is left out when the view has disappeared, so that the check after it can
            // report this with the messages instead of following a null pointer.
            if (kdb->Table(view))
                for (int f = 1; f <= kdb->Table(view)->Fields()->Count(); ++f)
                    fieldsAfter << kdb->Table(view)->Fields()->ItemAt(f)->Name();
            QVERIFY2(kdb->Table(view), qPrintable(view + QStringLiteral(" gone: ") + MessagesSeen()));
            QVERIFY2(fieldsAfter == fieldsBefore, qPrintable(view + QStringLiteral(": ") + fieldsAfter.join(QLatin1Char('|')) + QStringLiteral("\n") + seenSql + QStringLiteral("\n") + after));
            QCOMPARE(after, before);
        }
        // Messages raised while altering a view are not held against the steps that follow; the
        // steps above judged the outcome by the view's statement and fields.
        Env.Dialogs.Clear();

        // Saved and opened again: the same objects, keys and fields.
        const QString projectFile = Env.Dir.filePath(QStringLiteral("samples.vbxproj"));
        QFile::remove(projectFile);
        // One line per object in the form "table: keys | field type, field type", written before
        // saving and again after opening. Comparing the two lists covers names, keys, types and
        // order at once.
        QStringList before;
        for (int i = 1; i <= kdb->TableCount(); ++i) {
            const KXPTable *t = kdb->TableAt(i);
            QStringList fields;
            for (int f = 1; f <= t->Fields()->Count(); ++f)
                fields << t->Fields()->ItemAt(f)->Name() + QLatin1Char(' ') + t->Fields()->ItemAt(f)->FldTypeName();
            before << KeysOf(*t) + QStringLiteral(" | ") + fields.join(QStringLiteral(", "));
        }
        QVERIFY(form.Project()->SaveProjectTo(projectFile));
        lib.SetModified(false);
        // Opened and synchronised with the database it was made from: nothing changed.
        if (server)
            Env.Dialogs.AnswerPassword(c.Password);
        QVERIFY(form.Project()->OpenProjFile(projectFile, true));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
        // Changes found by the synchronisation are gathered as text, so that a failure lists each
        // one. A wrongly found change usually means that a type or name was saved differently from
        // how the database reports it.
        QStringList changes;
        for (const KXPSync::TChange &ch : lib.LastChanges())
            changes << ch.Text;
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        // Fetched again, since the project was opened anew and the old pointer belongs to the one
        // before it.
        kdb = lib.Database();
        QStringList after;
        for (int i = 1; i <= kdb->TableCount(); ++i) {
            const KXPTable *t = kdb->TableAt(i);
            QStringList fields;
            for (int f = 1; f <= t->Fields()->Count(); ++f)
                fields << t->Fields()->ItemAt(f)->Name() + QLatin1Char(' ') + t->Fields()->ItemAt(f)->FldTypeName();
            after << KeysOf(*t) + QStringLiteral(" | ") + fields.join(QStringLiteral(", "));
        }
        QCOMPARE(after, before);
        QCOMPARE(Listed(form, QStringLiteral("Tables")), sample.Tables);

        // The database changes (a column, a table, a view and on PostgreSQL a partition
        // more, a table less); Synchronize brings them in.
        {
            QStringList change;
            // These names serve MariaDB and SQLite, which share the altered table. The branches
            // below replace whatever differs: PostgreSQL both names, MariaDB only the table
            // dropped.
            QString added = QStringLiteral("Order Details"), dropped = QStringLiteral("Line Totals");
            if (pg) {
                added = QStringLiteral("film");
                dropped = QStringLiteral("rental_log");
                change = {QStringLiteral("ALTER TABLE film ADD COLUMN \"Note Text\" varchar(40)"), QStringLiteral("DROP TABLE rental_log"),
                          QStringLiteral("CREATE TABLE payment_p2022_03 PARTITION OF payment FOR VALUES FROM ('2022-03-01 00:00:00+00') TO ('2022-04-01 00:00:00+00')"),
                          QStringLiteral("CREATE VIEW \"Film Count\" AS SELECT count(*) AS n FROM film")};
            } else if (server) {
                dropped = QStringLiteral("film_text");
                change = {QStringLiteral("ALTER TABLE `Order Details` ADD COLUMN `Note Text` VARCHAR(40)"), QStringLiteral("DROP TRIGGER ins_film"),
                          QStringLiteral("DROP TABLE film_text"), QStringLiteral("CREATE VIEW `Film Count` AS SELECT COUNT(*) AS n FROM film")};
            } else {
                change = {QStringLiteral("ALTER TABLE \"Order Details\" ADD COLUMN \"Note Text\" VARCHAR(40)"), QStringLiteral("DROP TABLE \"Line Totals\""),
                          QStringLiteral("CREATE VIEW \"Film Count\" AS SELECT COUNT(*) AS n FROM Products")};
            }
            if (server) {
                QVERIFY2(RunAll(db, change, error), qPrintable(error));
            } else {
                // Runs the statements on the file that is already there. The path is the one the
                // project connected to, so the window sees the altered database.
                QVERIFY2(MakeSqliteFile(c.PhysicalPath, change, error), qPrintable(error));
            }
            Env.Dialogs.Clear();
            // Answers are given in the order the dialogs come up, so the yes to synchronising must
            // be queued before the no to the report. The check below also requires exactly these
            // two messages.
            Env.Dialogs.Answer(mrYes);   // synchronise
            Env.Dialogs.Answer(mrNo);    // no report
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnSync")));
            QVERIFY2(Env.Dialogs.Texts().value(0) == QStringLiteral("The database has been altered. Do you want to synchronize this project with it?")
                         && Env.Dialogs.Messages.size() == 2,
                     qPrintable(MessagesSeen()));
            kdb = lib.Database();
            QVERIFY(kdb->Table(added) && kdb->Table(added)->Fields()->Item(QStringLiteral("Note Text")));
            QVERIFY(!kdb->Table(dropped));
            // The expected lists are the sample's with the dropped table taken out and the new
            // view put in. The partition added on PostgreSQL is not among them, so the test also
            // demands that partitions are not listed as tables.
            QStringList tables = sample.Tables, views = sample.Views;
            tables.removeOne(dropped);
            views << QStringLiteral("Film Count");
            views.sort();
            QCOMPARE(Listed(form, QStringLiteral("Tables")), tables);
            QCOMPARE(Listed(form, QStringLiteral("Views")), views);
            Env.Dialogs.Clear();
            // A second run straight after must find nothing, which shows that the first one stored
            // the new state and did not merely display it.
            Env.Dialogs.Answer(mrOk);
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnSync")));
            QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("The database has not been altered.")});
            Env.Dialogs.Clear();
        }

        // The generation script names every object and field.
        lib.Project()->setCsProjName(QStringLiteral("SamplesWeb"));
        lib.Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("web/")));
        lib.Project()->setTemplateFile(DefaultTemplateFile(TestAppFolder(), ctx.TemplateZipName));
        const QString script = lib.WriteGenerationScript();
        QVERIFY2(!script.isEmpty(), qPrintable(lib.LastError));
        QFile file(script);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError parseError;
        const QJsonObject o = QJsonDocument::fromJson(file.readAll(), &parseError).object();
        // The script was read into memory above, so its file is removed before the checks; one
        // that fails returns at once and would leave the file behind.
        file.remove();
        QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));
        QStringList inScript;
        // Tables and views stand together in this one array. The check asks whether each listed
        // name is contained, so further entries, such as the custom views made above, do no harm.
        for (const QJsonValue &v : o.value(QStringLiteral("tables")).toArray())
            inScript << v.toObject().value(QStringLiteral("name")).toString();
        for (const QString &t : Listed(form, QStringLiteral("Tables")) + Listed(form, QStringLiteral("Views")))
            QVERIFY2(inScript.contains(t), qPrintable(t + QStringLiteral(" not in ") + inScript.join(QLatin1Char(','))));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));

        // Generate on the Generate tab: the pages written, the run ends well (the .NET
        // tools are a stand-in).
        if (!qEnvironmentVariableIsSet("VBX_NO_NODE") && !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
            TFakeDotnet dotnet;
            const QByteArray oldPath = qgetenv("PATH");
            qputenv("PATH", (dotnet.BinFolder() + QLatin1Char(':')).toLocal8Bit() + oldPath);
            const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });
            ctx.AppFolder = TestAppFolder();
            ctx.NodeFolder = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("node"))).absolutePath();
            TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), QString());
            TGenerateController *gen = form.Generation();
            gen->CloseDelayMs = 0;
            gen->TabGenerateShow();
            gen->TemplateFileOpenEdit->setText(DefaultTemplateFile(TestAppFolder(), ctx.TemplateZipName));
            // A folder for each row, for example "web sqlite loaded as selected/", so that files
            // from an earlier row cannot make this one look complete. The spaces in it test the
            // paths handed to the tools as well.
            const QString web = Env.Dir.filePath(QStringLiteral("web %1/").arg(QString::fromLatin1(QTest::currentDataTag())));
            gen->BrowEditDestFolder->setText(web);
            lib.Project()->setUploadFolder(QStringLiteral("uploads/"));   // the pictures' fields upload files
            gen->BtnGenerateClick(false);
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(MessagesSeen()));
            QVERIFY2(!gen->LastRunHasError, qPrintable(gen->LastConsoleText));
            // The closing line is checked besides the error flag, because a run that stopped early
            // without reporting an error would leave the flag unset.
            QVERIFY2(gen->LastConsoleText.endsWith(QStringLiteral("Generation completed successfully.")), qPrintable(gen->LastConsoleText));
            // The application opens the database the project was made from.
            QFile settings(web + QStringLiteral("appsettings.json"));
            QVERIFY(settings.open(QIODevice::ReadOnly));
            // A missing key anywhere in this chain gives an empty text and not an error, so the
            // check on the connection string covers a malformed file too.
            const QString connection = QJsonDocument::fromJson(settings.readAll())
                                           .object()
                                           .value(QStringLiteral("ConnectionStrings"))
                                           .toObject()
                                           .value(QStringLiteral("DefaultConnection"))
                                           .toString();
            // On a server the database's name must appear. For SQLite the whole path is expected
            // inside double quotes, since the file's name holds spaces and an apostrophe; the JSON
            // escapes are already undone at this point.
            QVERIFY2(connection.contains(server ? c.DatabaseName : QStringLiteral("\"%1\"").arg(c.PhysicalPath)), qPrintable(connection));
        }
        lib.SetModified(false);
    }
};

// The include below must stay after the class: a Q_OBJECT class defined in a source file needs its
// generated code compiled into that same file.
VBX_TEST_MAIN(TestSampleDbsDb)
#include "tst_sampledbs_db.moc"
