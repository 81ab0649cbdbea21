// Tools > Synchronize and Synchronize Table/View on the main window: the type list
// of the Database tab and the object tree's selection reach the commands.
#include "testmain.h"
#include "core/AppContext.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "database/DatabaseTab.h"
#include "genlib/KXP.h"
#include <QAction>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeView>

class TestSyncUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QTemporaryDir Dir;

private slots:
    void commandsOnTheWindow()
    {
        Env.ResetSettings();
        TAppContext Ctx;
        TMainForm Form(&Ctx);
        Form.FormCreate();
        Form.Project()->SetProjectsFolder(Dir.filePath(QStringLiteral("projects")));
        KXP &App = *Ctx.GeneratorApp;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        Form.show();
        QVERIFY(!Form.Action(QStringLiteral("dxBarBtnSync"))->isEnabled());   // no project
        QVERIFY(Form.RunCommand(QStringLiteral("FileNew")));
        QVERIFY(Form.Action(QStringLiteral("dxBarBtnSync"))->isEnabled());

        TSchema Db;
        TSchemaTable Orders;
        Orders.Name = QStringLiteral("orders");
        TSchemaField Id;
        Id.Name = QStringLiteral("id");
        Id.AdoType = 3;
        Orders.Fields << Id;
        Db.Tables << Orders;
        App.SetSchemaReader([&Db](const TKXPConnection &, const QStringList *, TSchema &S, QString &) {
            S = Db;
            return true;
        });
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLITE");
        C.PhysicalPath = Dir.filePath(QStringLiteral("shop.db"));
        QFile File(C.PhysicalPath);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.close();
        QVERIFY(App.ApplySchema(C, Db));
        App.SetModified(false);
        // The Database tab shows the project's connection, which the command checks first.
        Form.DatabaseTab()->TabDatabaseShow();

        Env.Dialogs.Clear();
        Form.cbDbType->setCurrentText(QStringLiteral("MySQL"));
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Changing database type of a project is not allowed. Synchronization cancelled."});
        QVERIFY(Form.Action(QStringLiteral("dxBarBtnSync"))->isEnabled());

        Env.Dialogs.Clear();
        Form.cbDbType->setCurrentText(QStringLiteral("SQLite"));
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The database has not been altered."});

        // The tree's selected node names the object.
        QStandardItemModel Model;
        auto *Root = new QStandardItem(QStringLiteral("shop"));
        auto *Group = new QStandardItem(QStringLiteral("Tables"));
        auto *Node = new QStandardItem(QStringLiteral("orders"));
        Node->appendRow(new QStandardItem(QStringLiteral("id")));
        Group->appendRow(Node);
        Root->appendRow(Group);
        Model.appendRow(Root);
        Form.TreeView1->setModel(&Model);
        Form.TreeView1->setCurrentIndex(Model.indexFromItem(Node->child(0)));
        Env.Dialogs.Clear();
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'orders' has not been altered."});

        // After a whole-project synchronisation the tree's first node is selected.
        TSchemaField Note;
        Note.Name = QStringLiteral("note");
        Note.AdoType = 203;
        Db.Tables[0].Fields << Note;
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        Env.Dialogs.Answer(mrNo);
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts().size(), 2);
        QCOMPARE(Form.TreeView1->currentIndex(), Model.index(0, 0));
        QVERIFY(App.Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("note")));
        QFile::remove(App.Project()->SyncReportFile);
        Form.TreeView1->setModel(nullptr);
    }
};

VBX_TEST_MAIN(TestSyncUi)
#include "tst_sync_ui.moc"
