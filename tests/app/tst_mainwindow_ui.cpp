// The main window as one piece: a SQLite database connected to a new project fills
// the object tree and the tables grid, and selecting an object shows its fields.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "core/AppContext.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "database/DatabaseTab.h"
#include "widgets/DbTree.h"
#include "app/Designer.h"
#include "designer/FieldsGrid.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "genlib/KXP.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeView>
#include <QAction>

class TestMainWindow : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void connectedProjectFillsTreeAndGrids()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("shop.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString fixtureError;
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("shop"), file,
                                       {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50))"),
                                        QStringLiteral("CREATE TABLE orders (no INTEGER PRIMARY KEY, total DECIMAL(10,2))"),
                                        QStringLiteral("CREATE VIEW big AS SELECT * FROM orders WHERE total > 100")},
                                       fixtureError),
                 qPrintable(fixtureError));

        // Tables grid: three group-level objects, tree: root > groups > objects.
        TTablesGridModel *grid = form.Designer()->Tables()->Model();
        QVERIFY(grid->FindObjectRow(QStringLiteral("customers")));
        QVERIFY(grid->FindObjectRow(QStringLiteral("big")));
        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex root = tree->index(0, 0);
        const QModelIndex tables = tree->index(0, 0, root);
        QCOMPARE(tables.data().toString(), QStringLiteral("Tables"));
        QCOMPARE(tree->rowCount(tables), 2);

        // A picture of the window for whoever asks for one (VBX_SCREENSHOT names the file).
        if (const QString shot = qEnvironmentVariable("VBX_SCREENSHOT"); !shot.isEmpty()) {
            form.TreeView1->expandAll();
            form.grab().save(shot);
        }

        // Selecting an object shows its fields; a click shows it again from the settings page.
        const QModelIndex orders = tree->index(1, 0, tables);
        form.TreeView1->setCurrentIndex(orders);
        QTRY_COMPARE(form.PageControl1->currentWidget(), form.TabFields);
        QCOMPARE(form.pcMain->currentWidget(), form.tsGrids);
        QCOMPARE(form.Designer()->Fields()->Model()->TopRowCount(), 2);
        QCOMPARE(form.StatusText(1), QStringLiteral("orders"));
        form.pcMain->setCurrentWidget(form.tsSettings);
        form.TreeView1Click();
        QTRY_COMPARE(form.pcMain->currentWidget(), form.tsGrids);

        // Removing the database leaves no old rows in the fields grid; connecting again shows them anew.
        form.DatabaseTab()->RemoveDB(false);
        QCOMPARE(form.Designer()->Fields()->Model()->TopRowCount(), 0);
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("shop"), file, fixtureError), qPrintable(fixtureError));
        form.TreeView1->setCurrentIndex(tree->index(1, 0, tree->index(0, 0, tree->index(0, 0))));
        QTRY_COMPARE(form.Designer()->Fields()->Model()->TopRowCount(), 2);

        // Save, close and reopen: the tree comes back the same.
        const QString project = Env.Dir.filePath(QStringLiteral("shop.kxz"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        QVERIFY(form.Project()->CloseProj(false));
        QCOMPARE(form.TreeView1->model()->rowCount(), 0);
        QVERIFY(form.Project()->OpenProjFile(project, false));
        QCOMPARE(tree->rowCount(tree->index(0, 0, tree->index(0, 0))), 2);
        QVERIFY(grid->FindObjectRow(QStringLiteral("orders")));
        ctx.GeneratorApp->SetModified(false);
    }

    // Quoting takes the database's own quotes; an Oracle project's new connections
    // get its session schema, quoted; View > Show Loaded Tables Only rebuilds the
    // tree with the loaded objects only.
    void databaseServices()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("services.db"));
        QFile::remove(file);
        QString fixtureError;
        QVERIFY2(MakeSqliteFile(file, {
                                    QStringLiteral("CREATE TABLE alpha (id INTEGER PRIMARY KEY)"),
                                    QStringLiteral("CREATE TABLE beta (id INTEGER PRIMARY KEY)")},
                                fixtureError),
                 qPrintable(fixtureError));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.show();
        form.Project()->NewProj();
        ctx.GeneratorProject->setLoadTablesDynamically(true);
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("services"), file, connectError), qPrintable(connectError));
        KXPDatabase *db = ctx.GeneratorApp->Database();

        QCOMPARE(form.QuotedName(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
        db->setQuoteStart(QStringLiteral("["));
        db->setQuoteEnd(QStringLiteral("]"));
        QCOMPARE(form.QuotedName(QStringLiteral("a]b")), QStringLiteral("[a]]b]"));
        QCOMPARE(form.UnquotedName(QStringLiteral("[a]]b]")), QStringLiteral("a]b"));

        QVERIFY(form.SessionSchemaStatement().isEmpty());
        {
            QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("after"));
            conn.setDatabaseName(file);
            QVERIFY(conn.open());
            QVERIFY(form.ADOConnectionAfterConnect(conn));
            const QString type = db->Type();
            db->setType(QStringLiteral("Oracle"));
            db->setSchema(QStringLiteral("sc\"x"));
            QCOMPARE(form.SessionSchemaStatement(), QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = \"sc\"\"x\""));
            QVERIFY(!form.ADOConnectionAfterConnect(conn));   // SQLite knows no sessions: the statement ran and failed
            db->setType(type);
            db->setSchema(QString());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("after"));

        // Connected with dynamic loading, no object is loaded yet; one is loaded
        // now, and the command shows only that one.
        QVERIFY(!db->Table(QStringLiteral("alpha"))->TblLoaded());
        QVERIFY2(ctx.GeneratorApp->LoadTable(QStringLiteral("beta")), qPrintable(ctx.GeneratorApp->LastError));
        QVERIFY(form.IsLoaded(QStringLiteral("alpha")));
        QAction *only = form.Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
        QVERIFY(form.IsCommandAvailable(QStringLiteral("dxBarBtnShowLoadedTablesOnly")));
        QVERIFY(only->isEnabled());
        only->trigger();
        QVERIFY(form.IsShowLoadedTablesOnly());
        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        QCOMPARE(tree->rowCount(tables), 1);
        QCOMPARE(tree->index(0, 0, tables).data().toString(), QStringLiteral("beta"));
        QCOMPARE(form.LoadedTables(false), QStringLiteral("beta\n"));
        QVERIFY(form.IsLoaded(QStringLiteral("beta")));
        QVERIFY(!form.IsLoaded(QStringLiteral("alpha")));
        only->trigger();
        QVERIFY(!form.IsShowLoadedTablesOnly());
        QCOMPARE(tree->rowCount(tree->index(0, 0, tree->index(0, 0))), 2);
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow_ui.moc"
