// The "Master/Detail" dock of the main window over a real SQLite file: the
// database's foreign key reaches the panel of the selected table.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "relations/RelationshipsPanel.h"
#include "widgets/DbTree.h"
#include <QDockWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeView>
#include <QTreeWidget>

// The one test walks a single window through its states: connect, select a table, open the dock,
// change the database type, start a new project. Each step builds on the one before, so the order
// matters.
class TestMasterDetail : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void dockShowsTheKeysOfTheSelectedTable()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("shop.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString fixtureError;
        // The foreign key is declared with ON DELETE CASCADE and no ON UPDATE clause, which
        // decides the flags checked on the panel's row further down.
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("shop"), file,
                                       {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50))"),
                                        QStringLiteral("CREATE TABLE orders (no INTEGER PRIMARY KEY, customer INTEGER REFERENCES customers (id) "
                                                       "ON DELETE CASCADE, total DECIMAL(10,2))")},
                                       fixtureError),
                 qPrintable(fixtureError));
        QVERIFY(form.IsCommandAvailable(QStringLiteral("dxBarBtnRelationships")));
        QVERIFY(form.IsCommandAvailable(QStringLiteral("dxBarBtnMasterDetail")));

        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        const QModelIndex orders = tree->index(1, 0, tables);
        // The row was picked by position, so its text is checked before the rest of the test
        // relies on it being orders.
        QCOMPARE(orders.data().toString(), QStringLiteral("orders"));
        form.TreeView1->setCurrentIndex(orders);
        // Waits until the window has taken in the selection, since the dock's rows depend on the
        // selected table.
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("orders"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnMasterDetail")));
        TRelationshipsPanel *panel = form.RelationsPanel();
        QVERIFY(panel);
        QCOMPARE(form.dpRelationships->widget(), panel);
        QVERIFY(form.dpRelationships->isVisible());
        QCOMPARE(panel->Rows().size(), 1);
        QCOMPARE(panel->Rows()[0].MasterTable, QStringLiteral("customers"));
        // Integrity and Delete are set by the foreign key and its cascade; Update stays clear
        // because the key names no update action.
        QVERIFY(panel->Rows()[0].Integrity && panel->Rows()[0].Delete && !panel->Rows()[0].Update);
        // The master's column stands left and the detail's right, each name quoted on its own.
        QCOMPARE(panel->PreviewText(0), QStringLiteral("\"customers\".\"id\" = \"orders\".\"customer\""));
        QCOMPARE(panel->tvRelationship->topLevelItemCount(), 1);
        // On SQL Server the preview brackets the names.
        KXPDatabase *db = ctx.GeneratorApp->Database();
        // Type and provider are kept here and put back after the check, so the remaining steps run
        // with the real SQLite values.
        const QString type = db->Type(), provider = db->Provider();
        db->setType(QStringLiteral("MSSQL"));
        db->setProvider(QStringLiteral("SQL Server"));
        // The same row gives other quotes without reconnecting, so the text has to follow the
        // database's current settings.
        QCOMPARE(panel->PreviewText(0), QStringLiteral("[customers].[id] = [orders].[customer]"));
        db->setType(type);
        db->setProvider(provider);
        // The variable names a folder here; the file name is added to it, and unset means no
        // picture.
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/master-detail-dock.png")));
        // A new project shows none of the relationships of the project before.
        ctx.GeneratorApp->SetModified(false);
        // The dock stays open and the panel pointer from above is used again, so the panel has to
        // survive the project change and empty both its rows and its tree.
        form.Project()->NewProj();
        QVERIFY(form.dpRelationships->isVisible());
        QCOMPARE(panel->Rows().size(), 0);
        QCOMPARE(panel->tvRelationship->topLevelItemCount(), 0);
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestMasterDetail)
#include "tst_masterdetail_ui.moc"
