// The Code tab in the main window: the events tree and the Styles page's editors are
// built when their pages first show (or are asked for), the same as if built at once;
// selecting an object fills its table-level events, typed code is kept in the project
// across save and reopen, and the code commands are available.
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
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

// What the user sees of the events page: every node (path, expanded, bold), the
// selected node, and the editor's text and whether it takes typing.
QStringList Seen(TEventsEditor &Events)
{
    QStringList out;
    std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *Item, const QString &Path) {
        const QString path = Path + QLatin1Char('\\') + Item->text(0);
        out << QStringLiteral("%1 %2 %3").arg(path).arg(Item->isExpanded()).arg(Events.IsChanged(Item));
        for (int i = 0; i < Item->childCount(); ++i)
            walk(Item->child(i), path);
    };
    for (int i = 0; i < Events.tvEvents->topLevelItemCount(); ++i)
        walk(Events.tvEvents->topLevelItem(i), QString());
    out << QStringLiteral("current %1").arg(Events.tvEvents->currentItem() ? Events.tvEvents->currentItem()->text(0) : QString());
    out << QStringLiteral("read-only %1").arg(Events.smEvent->isReadOnly()) << Events.smEvent->text();
    return out;
}

} // namespace

class TestCodeTab : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Fresh settings and a SQLite file of two tables, customers and orders; empty when
    // the file could not be made.
    QString FreshShop(const QString &Name)
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const QString file = Env.Dir.filePath(Name);
        QString error;
        if (!MakeSqliteFile(file, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50))"),
                                   QStringLiteral("CREATE TABLE orders (no INTEGER PRIMARY KEY, total DECIMAL(10,2))")},
                            error)) {
            qWarning("%s", qPrintable(error));
            return QString();
        }
        return file;
    }

private slots:
    void codeTabFollowsTheObjectTree()
    {
        const QString file = FreshShop(QStringLiteral("shop.db"));
        QVERIFY(!file.isEmpty());

        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        TEventsEditor *events = form.Events();
        QVERIFY(events);
        // Asked for before any project, it is built with the whole events tree.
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

    // Opened with a project, the window has built neither the events page nor the
    // style editors; each is built as its tab is first shown and shows what a page
    // built at start shows: the table's events and stored code, the user styles.
    void codePagesBuiltWhenFirstShown()
    {
        const QString file = FreshShop(QStringLiteral("lazy.db"));
        QVERIFY(!file.isEmpty());
        QString error;
        const QString project = Env.Dir.filePath(QStringLiteral("lazy.kxz"));
        const QString code = QStringLiteral("// orders inserted\n\tLog(\"orders\");\n");
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            form.FormCreate();
            ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
            form.Project()->SetProjectsFolder(Env.Dir.filePath(QStringLiteral("projects")));
            form.Project()->NewProj();
            QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("lazy"), file, error), qPrintable(error));
            QVERIFY(ctx.GeneratorProject->AddScript("Server", "Table", "Row_Inserted", "C#", "common", "orders", ""));
            ctx.GeneratorProject->GetScript("Server", "Table", "Row_Inserted", "C#", "common", "orders", "")->SetCode(code);
            ctx.GeneratorProject->setUserStyles(QStringLiteral(".lazy { color: red; }"));
            QVERIFY(form.Project()->SaveProjectTo(project));
            QVERIFY(form.Project()->CloseProj(false));
        }

        // Two windows open the project from the command line and select "orders": one
        // had its pages built at start, the other builds them as their tabs are clicked.
        TAppContext eagerCtx, lazyCtx;
        TMainForm eager(&eagerCtx), lazy(&lazyCtx);
        for (TMainForm *form : {&eager, &lazy}) {
            form->FormCreate();
            if (form == &eager) {
                QVERIFY(form->Events());
                QVERIFY(form->Styles());
            }
            form->Context()->GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
            QVERIFY(ShowWithProject(*form, project));
            QAbstractItemModel *tree = form->TreeView1->model();
            QVERIFY(SelectNode(*form, tree->index(1, 0, tree->index(0, 0, tree->index(0, 0))), QStringLiteral("orders")));
        }
        QVERIFY(!lazy.findChild<TEventsEditor *>());
        QVERIFY(!lazy.findChild<TStylesEditor *>());
        QVERIFY(Env.Dialogs.Messages.isEmpty());

        for (TMainForm *form : {&eager, &lazy}) {
            form->pcMain->setCurrentWidget(form->tsGrids);
            ClickTab(form->PageControl1, form->TabCode);
        }
        auto *events = lazy.findChild<TEventsEditor *>();
        QVERIFY(events);
        QVERIFY(events->isVisible());
        QCOMPARE(events->parentWidget(), lazy.TabCode);
        QCOMPARE(events->geometry(), eager.Events()->geometry());
        QCOMPARE(lazy.Events(), events);
        QCOMPARE(Seen(*events), Seen(*eager.Events()));

        // A click on the table's event shows its stored code, as in the other window.
        for (TMainForm *form : {&eager, &lazy}) {
            TEventsTree *tv = form->Events()->tvEvents;
            QTreeWidgetItem *node = tv->FindPath(QStringLiteral("Server Events\\Table-Specific\\Common\\Row_Inserted"));
            QVERIFY(node);
            QVERIFY(form->Events()->IsChanged(node));
            tv->scrollToItem(node);
            QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(node).center());
            QCOMPARE(tv->currentItem(), node);
            QVERIFY(!form->Events()->smEvent->isReadOnly());
        }
        QCOMPARE(events->smEvent->text(), code);
        QCOMPARE(Seen(*events), Seen(*eager.Events()));

        // The Styles page of the HTML tab.
        for (TMainForm *form : {&eager, &lazy}) {
            QVERIFY(form->RunCommand(QStringLiteral("dxBarBtnHTML")));
            QCOMPARE(form->PageControl2->currentWidget(), form->TabHTML);
            ClickTab(form->pcHTML, form->TabHTMLStyles);
        }
        auto *styles = lazy.findChild<TStylesEditor *>();
        QVERIFY(styles);
        QVERIFY(styles->isVisible());
        QCOMPARE(lazy.Styles(), styles);
        QCOMPARE(styles->mmUserStyles->text(), QStringLiteral(".lazy { color: red; }"));
        QCOMPARE(styles->mmUserStyles->text(), eager.Styles()->mmUserStyles->text());
        QCOMPARE(styles->mmStyles->text(), eager.Styles()->mmStyles->text());
        QCOMPARE(styles->pcStyles->currentWidget(), styles->tsSystemStyles);
        QCOMPARE(styles->geometry(), eager.Styles()->geometry());
        eagerCtx.GeneratorApp->SetModified(false);
        lazyCtx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestCodeTab)
#include "tst_code_ui.moc"
