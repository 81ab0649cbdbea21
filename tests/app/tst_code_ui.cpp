// The Code tab in the main window: the events tree is built at start-up, selecting
// an object fills its table-level events, typed code is kept in the project across
// save and reopen, and the code commands are available.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/ProjectController.h"
#include "app/ShellRules.h"
#include "app/TMainForm.h"
#include "code/EventsEditor.h"
#include "code/StylesEditor.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "widgets/CodeEditor.h"
#include "widgets/DbTree.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeView>

class TestCodeTab : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void codeTabFollowsTheObjectTree()
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const QString file = Env.Dir.filePath(QStringLiteral("shop.db"));
        QString fixtureError;
        QVERIFY2(MakeSqliteFile(file, {
                                    QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50))"),
                                    QStringLiteral("CREATE TABLE orders (no INTEGER PRIMARY KEY, total DECIMAL(10,2))")},
                                fixtureError),
                 qPrintable(fixtureError));

        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        TEventsEditor *events = form.Events();
        QVERIFY(events);
        // Built at start-up, before any project.
        QVERIFY(events->tvEvents->topLevelItemCount() >= 3);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        for (const char *name : {"dxBarBtnScripts", "dxBarBtnStyles", "dxBarBtnSelectAll"}) {
            QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QLatin1String(name)));
            QVERIFY2(form.IsCommandAvailable(QLatin1String(name)), name);
        }

        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        form.Project()->SetProjectsFolder(Env.Dir.filePath(QStringLiteral("projects")));
        form.resize(1200, 760);
        form.show();
        form.Project()->NewProj();
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("shop"), file, connectError), qPrintable(connectError));

        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        form.TreeView1->setCurrentIndex(tree->index(1, 0, tables)); // orders
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("orders"));
        QCoreApplication::processEvents(); // the selection shows its grid page, queued
        form.PageControl1->setCurrentWidget(form.TabCode);
        QTreeWidgetItem *node = events->tvEvents->FindPath(QStringLiteral("Server Events\\Table-Specific\\Common\\Row_Inserted"));
        QVERIFY(node);
        events->tvEvents->setCurrentItem(node);
        QVERIFY(!events->smEvent->isReadOnly());
        events->smEvent->setCursorPosition(3, 0);
        events->smEvent->insert(QStringLiteral("\tLog(\"inserted\");\n"));
        QTRY_VERIFY(ctx.GeneratorProject->ScriptExists("Server", "Table", "Row_Inserted", "C#", "common", "orders", ""));
        QVERIFY(events->IsChanged(node));

        const QByteArray shot = qgetenv("VBX_SCREENSHOT_DIR");
        QCOMPARE(form.PageControl1->currentWidget(), form.TabCode);
        if (!shot.isEmpty())
            form.grab().save(QString::fromLocal8Bit(shot) + QStringLiteral("/code_tab.png"));

        // Save, close, reopen: the code is back and shown for orders.
        const QString project = Env.Dir.filePath(QStringLiteral("shop.kxz"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        QVERIFY(form.Project()->CloseProj(false));
        QVERIFY(events->smEvent->isReadOnly() || events->smEvent->text().isEmpty());
        QVERIFY(form.Project()->OpenProjFile(project, false));
        const QModelIndex tables2 = tree->index(0, 0, tree->index(0, 0));
        form.TreeView1->setCurrentIndex(tree->index(1, 0, tables2));
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("orders"));
        node = events->tvEvents->FindPath(QStringLiteral("Server Events\\Table-Specific\\Common\\Row_Inserted"));
        events->tvEvents->setCurrentItem(node);
        QVERIFY(events->smEvent->text().contains(QStringLiteral("Log(\"inserted\");")));

        // "Styles" shows the HTML tab's Styles page; the user styles go to the project.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnStyles")));
        QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
        QCOMPARE(form.PageControl2->currentWidget(), form.TabHTML);
        QCOMPARE(form.pcHTML->currentWidget(), form.TabHTMLStyles);
        form.Styles()->mmUserStyles->append(QStringLiteral(".mine {}"));
        QCOMPARE(ctx.GeneratorProject->UserStyles(), QStringLiteral(".mine {}"));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestCodeTab)
#include "tst_code_ui.moc"
