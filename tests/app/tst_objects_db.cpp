// "Dr&op View" on PostgreSQL: the view goes from the database first, and a DROP the
// server refuses (another view depends on it) changes nothing in the project.
#include "testconnections.h"
#include "testmain.h"
#include "testowndb.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include <QTreeView>

// Both tests work in one schema that initTestCase fills once, and Qt Test runs them in the order
// declared. dropView compares the full list of views, so it has to run before the second test adds
// "Sales".
class TestObjectsDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The process ID keeps runs at the same time on one server apart. The name has only lower-case
    // letters, digits and underscores, so it can go unquoted into the DROP SCHEMA statement.
    const QString Schema = QStringLiteral("vbx_objcmds_%1").arg(QCoreApplication::applicationPid());
    // The test's own connection: it creates the objects and reads the server's state, while the
    // form connects through a TKXPConnection.
    QSqlDatabase Db;

    // The views of the test's schema, by name.
    QStringList Views()
    {
        // Asks the server rather than the project, so a view removed only from the project would
        // still be listed. A failed query gives an empty list, which the comparisons with expected
        // names would catch.
        QSqlQuery q(Db);
        q.prepare(QStringLiteral("SELECT table_name FROM information_schema.views WHERE table_schema = ? ORDER BY table_name"));
        q.addBindValue(Schema);
        QStringList out;
        if (q.exec())
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("objcmds"), Schema, Db, error), qPrintable(error));
        // v_dep reads from v_base, so PostgreSQL refuses to drop v_base without CASCADE. Nothing
        // depends on v_plain, which makes it the one that can go.
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total NUMERIC(10,2))"),
                             QStringLiteral("CREATE VIEW v_plain AS SELECT id FROM orders"),
                             QStringLiteral("CREATE VIEW v_base AS SELECT id, total FROM orders"),
                             QStringLiteral("CREATE VIEW v_dep AS SELECT id FROM v_base")},
                     error),
                 qPrintable(error));
    }

    void cleanupTestCase()
    {
        // Qt Test calls this even when initTestCase has skipped or failed, so the connection may
        // never have been opened. CASCADE takes the tables and views along with the schema.
        if (Db.isOpen()) {
            QString error;
            RunAll(Db, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema)}, error);
            Db.close();
        }
    }

    void dropView()
    {
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        TAppContext ctx;
        TMainForm form(&ctx);
        TKXPConnection c = PgTestConnection(Schema);
        c.Name = QStringLiteral("objcmds");
        QString error;
        QVERIFY2(ShowConnected(ctx, form, Env.Dir.path(), c, error), qPrintable(error));
        KXPDatabase *db = ctx.GeneratorApp->Database();
        QVERIFY(db->Table(QStringLiteral("v_base")));
        TTablesGridModel *rows = form.Designer()->Tables()->Model();
        // Looks the node up afresh on every call, because an index kept from before a deletion
        // would no longer be valid. A missing node gives an invalid index, which is what the
        // checks after a drop test for.
        const auto node = [&form](const QString &Name) {
            QStandardItem *i = form.DbTree()->Model()->ObjectItem(QStringLiteral("Views"), Name);
            return i ? i->index() : QModelIndex();
        };

        // Refused by the server: the error shown, nothing in the project changes.
        form.TreeView1->setCurrentIndex(node(QStringLiteral("v_base")));
        // Emptied before each command, so the messages counted below come from this command alone.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteView")));
        // The first message is the question, the second the error, which has to name the view.
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY2(Env.Dialogs.Messages.at(1).Text.contains(QStringLiteral("v_base")), qPrintable(Env.Dialogs.Messages.at(1).Text));
        // The project holds the view in four places: the database's objects, the tree, the tables
        // grid and ProjectObjects. All four are checked, then the server itself.
        QVERIFY(db->Table(QStringLiteral("v_base")));
        QVERIFY(node(QStringLiteral("v_base")).isValid());
        QVERIFY(rows->FindObjectRow(QStringLiteral("v_base"), QStringLiteral("Views")));
        QVERIFY(ctx.ProjectObjects.Contains(QStringLiteral("v_base")));
        QCOMPARE(Views(), (QStringList{"v_base", "v_dep", "v_plain"}));

        // Dropped in the database, then removed from the project.
        form.TreeView1->setCurrentIndex(node(QStringLiteral("v_plain")));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteView")));
        // One message in all: a drop that succeeds shows nothing after the question.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Are you sure you want to delete 'v_plain'?")});
        QCOMPARE(Views(), (QStringList{"v_base", "v_dep"}));
        QVERIFY(!db->Table(QStringLiteral("v_plain")));
        QVERIFY(!node(QStringLiteral("v_plain")).isValid());
        QVERIFY(!rows->FindObjectRow(QStringLiteral("v_plain")));
        QVERIFY(!ctx.ProjectObjects.Contains(QStringLiteral("v_plain")));
    }

    // A view whose name differs from a table's in letter case only ("Sales" beside
    // "sales" on PostgreSQL): dropping the view leaves the table its row, its node and
    // its place among the project's objects, so it can still be selected.
    void dropViewBesideItsCaseTwin()
    {
        QString error;
        // PostgreSQL folds unquoted names to lower case and keeps quoted ones as written, so sales
        // and "Sales" are two objects in the same schema.
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE sales (id INTEGER PRIMARY KEY, amount NUMERIC(10,2))"),
                             QStringLiteral("CREATE VIEW \"Sales\" AS SELECT id FROM sales")},
                        error),
                 qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        TKXPConnection c = PgTestConnection(Schema);
        c.Name = QStringLiteral("objcmds");
        QVERIFY2(ShowConnected(ctx, form, Env.Dir.path(), c, error), qPrintable(error));
        KXPDatabase *db = ctx.GeneratorApp->Database();
        // ExactItem tells the names apart by letter case; both have to be loaded before the drop,
        // or the checks after it would prove nothing.
        QVERIFY(db->Tables()->ExactItem(QStringLiteral("Sales")));
        QVERIFY(db->Tables()->ExactItem(QStringLiteral("sales")));
        TTablesGridModel *rows = form.Designer()->Tables()->Model();
        const auto node = [&form](const QString &Group, const QString &Name) {
            QStandardItem *i = form.DbTree()->Model()->ObjectItem(Group, Name);
            // The text is compared as well, so a node found under the other spelling counts as
            // missing.
            return i && i->text() == Name ? i->index() : QModelIndex();
        };
        QVERIFY(node(QStringLiteral("Views"), QStringLiteral("Sales")).isValid());

        // The command acts on the selected node, so the test goes on only once the view, not its
        // twin, is selected.
        QVERIFY(SelectNode(form, node(QStringLiteral("Views"), QStringLiteral("Sales")), QStringLiteral("Sales")));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnDeleteView")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Are you sure you want to delete 'Sales'?")});
        QVERIFY(!Views().contains(QStringLiteral("Sales")));
        QVERIFY(!db->Tables()->ExactItem(QStringLiteral("Sales")));
        QVERIFY(!node(QStringLiteral("Views"), QStringLiteral("Sales")).isValid());
        // The group is given too, because a row for the table of nearly the same name is meant to
        // remain.
        QVERIFY(!rows->FindObjectRow(QStringLiteral("Sales"), QStringLiteral("Views")));

        // The table is untouched.
        QVERIFY(db->Tables()->ExactItem(QStringLiteral("sales")));
        const TGridRow *tableRow = rows->FindObjectRow(QStringLiteral("sales"), QStringLiteral("Tables"));
        QVERIFY(tableRow);
        // Confirms that the row found is the table's by its exact spelling in the first column.
        QCOMPARE(tableRow->Text(0), QStringLiteral("sales"));
        // The kind shows that the entry left under this name is the table's and not the view's.
        QCOMPARE(ctx.ProjectObjects.Kind(QStringLiteral("sales")), okTable);
        const QModelIndex tableNode = node(QStringLiteral("Tables"), QStringLiteral("sales"));
        QVERIFY(tableNode.isValid());
        // Selecting the table goes through the tree and the window again, which shows more than
        // the node's mere presence.
        QVERIFY(SelectNode(form, tableNode, QStringLiteral("sales")));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestObjectsDb)
#include "tst_objects_db.moc"
