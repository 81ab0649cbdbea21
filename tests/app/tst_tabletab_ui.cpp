// The Table tab of the main window over a real SQLite file: selecting an object
// shows its options in the Table tab, edits reach the library, the table-specific
// options dock follows its button, and "Page Options (Global)" opens its page. The
// tab's docks and the global page options are built when their pages first show,
// the same as if built at once.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "app/ShellRules.h"
#include "app/Designer.h"
#include "core/AppContext.h"
#include "designer/GlobalPageOptions.h"
#include "designer/TableInspector.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "reports/ReportDialogs.h"
#include "genlib/KXP.h"
#include "widgets/PropertyGrid.h"
#include "options/ProjectOptions.h"
#include <QAction>
#include <QDockWidget>
#include <QSpinBox>
#include <QComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QLayout>
#include <QMainWindow>
#include <QTreeView>
#include <QToolButton>

namespace {

// The two tables the suite's projects are made of.
bool MakeShopFile(const QString &File, QString &Error)
{
    // The tests reach the tables by their place in the object tree, customers at row 0 and orders
    // at row 1 of the folder. A table added here may move those rows.
    return MakeSqliteFile(File, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50))"),
                                 QStringLiteral("CREATE TABLE orders (no INTEGER PRIMARY KEY, total DECIMAL(10,2))")},
                          Error);
}

} // namespace

// Three slots over the same two tables: one walks through a whole session on the tab, one opens
// the options dock late, one compares early with late building. Calling TableInspector() before
// the tab is shown builds its docks at once, so a test of late building must not call it before
// its checks.
class TestTableTab : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // One long walk through a single window, where later parts rely on the state left by earlier
    // ones: orders stays selected through the caption edit and the sort, and customers is chosen
    // only near the end.
    void tableTabShowsAndEditsTheSelectedObject()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("shop.db"));
        QString fixtureError;
        QVERIFY2(MakeShopFile(file, fixtureError), qPrintable(fixtureError));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnTableOptions")));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnScriptListOption")));

        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.resize(1200, 800);
        form.show();
        form.Project()->NewProj();
        QString connectError;
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("shop"), file, connectError), qPrintable(connectError));

        TTableInspector *inspector = form.TableInspector();
        QVERIFY(inspector);
        QCOMPARE(form.dpTable->widget(), inspector->vgTable());
        QAbstractItemModel *tree = form.TreeView1->model();
        // The tree's top node is at row 0, its first child is the folder of tables, and the tables
        // are that folder's children.
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        const QModelIndex orders = tree->index(1, 0, tables);
        QCOMPARE(orders.data().toString(), QStringLiteral("orders"));
        form.TreeView1->setCurrentIndex(orders);
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("orders"));
        QTRY_COMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTableName")), QStringLiteral("orders"));
        form.PageControl1->setCurrentWidget(form.TabTable);

        // An edit in the inspector reaches the object.
        TPropRow *caption = inspector->vgTable()->Row(QStringLiteral("vgrTblCaption"));
        inspector->vgTable()->Model()->PostValue(caption, QStringLiteral("All orders"));
        QCOMPARE(ctx.GeneratorApp->Database()->Table(QStringLiteral("orders"))->TblCaption(), QStringLiteral("All orders"));

        // The inspector's Sort button opens the sort editor on the object's fields; the
        // choice reaches the fields, the inspector's row and the tables grid's cell.
        TPropRow *sortRow = inspector->vgTable()->Row(QStringLiteral("vgrTableSort"));
        QVERIFY(sortRow);
        // (The grid page the selection posted has come and gone first.)
        QCoreApplication::processEvents();
        // The Table tab is chosen again because the page change posted by the selection may have
        // replaced it. The sort part ends by checking that the wizard left this tab in front.
        form.PageControl1->setCurrentWidget(form.TabTable);
        QStringList offered;
        QString wizardCaption;
        // The hook receives the wizard before its event loop runs. The zero timer then fills it in
        // and accepts it from inside that loop, so the emit below returns with the dialog already
        // answered.
        form.OnSortWizardShown = [&](TfrmRptWiz &W) {
            QTimer::singleShot(0, &W, [&W, &offered, &wizardCaption] {
                wizardCaption = W.windowTitle();
                for (int i = 0; i < W.edSortField[0]->count(); ++i)
                    offered << W.edSortField[0]->itemText(i);
                W.edSortField[0]->setCurrentIndex(W.edSortField[0]->findText(QStringLiteral("total")));
                W.accept();
            });
        };
        emit inspector->vgTable()->ButtonClicked(sortRow, 0);
        QCOMPARE(wizardCaption, QStringLiteral("Sort"));
        // The list opens with an empty entry and then has the two fields in table order. Choosing
        // total in the first box gives it sort order 1, while the field no, which was not chosen,
        // stays at 0.
        QCOMPARE(offered, (QStringList{QString(), QStringLiteral("no"), QStringLiteral("total")}));
        const KXPTable *ordersTable = ctx.GeneratorApp->Database()->Table(QStringLiteral("orders"));
        QCOMPARE(ordersTable->Fields()->Item(QStringLiteral("total"))->FldSortOrder(), 1);
        QCOMPARE(ordersTable->Fields()->Item(QStringLiteral("no"))->FldSortOrder(), 0);
        QVERIFY2(sortRow->Text().contains(QStringLiteral("total")), qPrintable(sortRow->Text()));
        TTablesGridModel *grid = form.Designer()->Tables()->Model();
        const TGridRow *gridRow = grid->FindObjectRow(QStringLiteral("orders"));
        QVERIFY(gridRow);
        // Compared with the inspector's row instead of a fixed text, so the wording may change as
        // long as both places show the same.
        QCOMPARE(gridRow->Text(grid->Col(colTableSort)), sortRow->Text());
        // The hook holds references to the locals offered and wizardCaption, so it is taken off as
        // soon as the sort part is done.
        form.OnSortWizardShown = nullptr;
        QCOMPARE(form.PageControl1->currentWidget(), form.TabTable);

        // The dock and its button stay in step.
        QAction *button = form.Action(QStringLiteral("dxBarBtnTableOptions"));
        QVERIFY(button->isCheckable());
        QVERIFY(button->isChecked());
        QTRY_VERIFY(form.dpTableOptions->isVisible());
        form.dpTableOptions->close();
        QTRY_VERIFY(!button->isChecked());
        // The test puts the button in the wanted state first, and the command then brings the dock
        // in line with it.
        button->setChecked(true);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTableOptions")));
        QTRY_VERIFY(form.dpTableOptions->isVisible());
        // The user finds the button above the tables grid, where it is enabled, and
        // brings a closed dock back with a click on it.
        form.dpTableOptions->close();
        QTRY_VERIFY(!button->isChecked());
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTables")));
        QTRY_COMPARE(form.PageControl1->currentWidget(), form.TabTables);
        // The button of an action that the user sees on the Tables page.
        const auto ShownButton = [&form](QAction *Action) {
            QToolButton *found = nullptr;
            // isVisible() needs the whole chain of parents to be visible, so a button on a page
            // that is not in front is not found. The result is null when there is none, which the
            // callers check before they click.
            for (QToolButton *b : form.TabTables->findChildren<QToolButton *>())
                if (b->defaultAction() == Action && b->isVisible())
                    found = b;
            return found;
        };
        QToolButton *pressable = ShownButton(button);
        QVERIFY(pressable);
        QTRY_VERIFY(pressable->isEnabled());
        QTest::mouseClick(pressable, Qt::LeftButton);
        QVERIFY(button->isChecked());
        // The dock sits on the Table tab while the Tables page is in front, so isVisible() would
        // be false here. isHidden() tells whether the dock itself has been switched off, which is
        // what the click changes.
        QVERIFY(!form.dpTableOptions->isHidden());
        // The Master/Detail dock, closed with its close button, comes back the same way.
        QAction *relations = form.Action(QStringLiteral("dxBarBtnRelationships"));
        QVERIFY(form.dpRelationships);
        form.dpRelationships->show();
        QTRY_VERIFY(relations->isChecked());
        form.dpRelationships->close();
        QTRY_VERIFY(!relations->isChecked());
        QToolButton *relationsButton = ShownButton(relations);
        // The limit is half the inspector's width, a third of the two together. At 400 beside 600
        // the test sees 800 >= 600 and passes; at 300 beside 700 it sees 600 >= 700 and fails.
        QVERIFY(relationsButton);
        QTRY_VERIFY(relationsButton->isEnabled());
        QTest::mouseClick(relationsButton, Qt::LeftButton);
        QVERIFY(relations->isChecked());
        QVERIFY(!form.dpRelationships->isHidden());
        form.TreeView1->setCurrentIndex(tree->index(0, 0, tree->index(0, 0, tree->index(0, 0))));
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("customers"));
        ClickTab(form.PageControl1, form.TabTable);
        QTRY_VERIFY(form.dpTableOptions->isVisible());
        // The table-specific options take two fifths of the page, their captions beside
        // their values, not a sliver beside the inspector.
        QVERIFY2(form.dpTableOptions->width() * 2 >= form.dpTable->width(),
                 qPrintable(QStringLiteral("%1 beside %2").arg(form.dpTableOptions->width()).arg(form.dpTable->width())));

        // Pictures are saved when VBX_SCREENSHOTS names a folder. The folder has to exist, since a
        // save that returns false fails the test.
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/table-tab.png")));

        // "Page Options (Global)" shows its page on the ASP.NET page.
        ctx.GeneratorApp->Project()->setRecPerPage(42);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnScriptListOption")));
        QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
        QCOMPARE(form.PageControl2->currentWidget(), form.TabASP);
        TGlobalPageOptions *page = form.GlobalPageOptions();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->edRecPerPageGlobal->value(), 42);
        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/global-page-options.png")));
        ctx.GeneratorApp->SetModified(false);
    }

    // The table-specific options closed with their button before the Table tab was
    // first shown, and opened again there: they come back with room for their rows.
    void tableOptionsOpenedLateHaveRoom()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("late.db"));
        QString error;
        QVERIFY2(MakeShopFile(file, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.resize(1366, 768);
        form.show();
        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("late"), file, error), qPrintable(error));
        QAbstractItemModel *tree = form.TreeView1->model();
        QVERIFY(SelectNode(form, tree->index(1, 0, tree->index(0, 0, tree->index(0, 0))), QStringLiteral("orders")));
        // The Table tab has not been shown, so its inspector dock is still null. Asking the window
        // for TableInspector() above this line would build it and spoil the case.
        QVERIFY(!form.dpTable);

        QAction *button = form.Action(QStringLiteral("dxBarBtnTableOptions"));
        // The options are switched off before the tab has ever been laid out, so its first layout
        // happens without this dock. The dock's share of the width has to be settled when it is
        // opened below.
        button->setChecked(false);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTableOptions")));
        QVERIFY(form.dpTableOptions->isHidden());
        form.pcMain->setCurrentWidget(form.tsGrids);
        ClickTab(form.PageControl1, form.TabTable);
        QTRY_VERIFY(form.dpTable->isVisible());
        button->setChecked(true);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTableOptions")));
        QTRY_VERIFY(form.dpTableOptions->isVisible());
        QVERIFY2(form.dpTableOptions->width() * 2 >= form.dpTable->width(),
                 qPrintable(QStringLiteral("%1 beside %2").arg(form.dpTableOptions->width()).arg(form.dpTable->width())));
        ctx.GeneratorApp->SetModified(false);
    }

    // Checks late building by comparison: one saved project is opened in two windows, one of them
    // with its pages built beforehand, and what the late one shows must equal the other.
    void tablePagesBuiltWhenFirstShown()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        const QString file = Env.Dir.filePath(QStringLiteral("lazy.db"));
        QString error;
        QVERIFY2(MakeShopFile(file, error), qPrintable(error));
        const QString project = Env.Dir.filePath(QStringLiteral("lazy.kxz"));
        {
            // The inner block ends the first window and its context before the file is opened
            // again. The caption and the 37 are saved so that the later checks look for values
            // that came from the file.
            TAppContext ctx;
            TMainForm form(&ctx);
            CreateMainForm(ctx, form, Env.Dir.path());
            form.Project()->NewProj();
            QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("lazy"), file, error), qPrintable(error));
            ctx.GeneratorApp->Database()->Table(QStringLiteral("orders"))->setTblCaption(QStringLiteral("All orders"));
            ctx.GeneratorApp->Project()->setRecPerPage(37);
            QVERIFY(form.Project()->SaveProjectTo(project));
            QVERIFY(form.Project()->CloseProj(false));
        }

        // Two windows open the project from the command line and select "orders": one
        // had its pages built at start, the other builds them as their tabs are clicked.
        TAppContext eagerCtx, lazyCtx;
        // The contexts are declared before the windows that point to them, so they are destroyed
        // after them.
        TMainForm eager(&eagerCtx), lazy(&lazyCtx);
        for (TMainForm *form : {&eager, &lazy}) {
            CreateMainForm(*form->Context(), *form, Env.Dir.path());
            // Asking for the two pages here builds them before a project is open. The lazy window
            // goes through the same steps without this.
            if (form == &eager) {
                QVERIFY(form->TableInspector());
                QVERIFY(form->ProjectOptions());
            }
            QVERIFY(ShowWithProject(*form, project));
            QAbstractItemModel *tree = form->TreeView1->model();
            QVERIFY(SelectNode(*form, tree->index(1, 0, tree->index(0, 0, tree->index(0, 0))), QStringLiteral("orders")));
        }
        // findChild looks without building anything, unlike the accessors, so it can show that the
        // pages are not there yet.
        QVERIFY(!lazy.findChild<TTableInspector *>());
        QVERIFY(!lazy.findChild<TGlobalPageOptions *>());
        QVERIFY(!lazy.dpTable);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));

        // Both windows get the same clicks in the same order; the geometry comparisons below
        // depend on it.
        for (TMainForm *form : {&eager, &lazy}) {
            form->pcMain->setCurrentWidget(form->tsGrids);
            ClickTab(form->PageControl1, form->TabTable);
        }
        auto *inspector = lazy.findChild<TTableInspector *>();
        QVERIFY(inspector);
        // The accessor hands back the inspector made by the click and does not make a second one.
        QCOMPARE(lazy.TableInspector(), inspector);
        QVERIFY(lazy.dpTable->isVisible());
        QTRY_VERIFY(lazy.dpTableOptions->isVisible());
        QCOMPARE(lazy.dpTable->widget(), inspector->vgTable());
        QCOMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTableName")), QStringLiteral("orders"));
        QCOMPARE(inspector->vgTable()->Text(QStringLiteral("vgrTblCaption")), QStringLiteral("All orders"));
        // The eager window supplies the expected values, so a row added to the inspector needs no
        // change here, while a row filled differently when built late shows up as a difference.
        QCOMPARE(PropertyGridSeen(*inspector->vgTable()), PropertyGridSeen(*eager.TableInspector()->vgTable()));
        QCOMPARE(PropertyGridSeen(*inspector->vgTableOptions()), PropertyGridSeen(*eager.TableInspector()->vgTableOptions()));
        QCOMPARE(lazy.dpTable->geometry(), eager.dpTable->geometry());
        QCOMPARE(lazy.dpTableOptions->geometry(), eager.dpTableOptions->geometry());
        QVERIFY2(lazy.dpTableOptions->width() * 2 >= lazy.dpTable->width(),
                 qPrintable(QStringLiteral("%1 beside %2").arg(lazy.dpTableOptions->width()).arg(lazy.dpTable->width())));
        QCOMPARE(lazy.Action(QStringLiteral("dxBarBtnTableOptions"))->isChecked(), true);

        // The ASP.NET page: the global page options above the project's options.
        for (TMainForm *form : {&eager, &lazy}) {
            form->pcMain->setCurrentWidget(form->tsSettings);
            ClickTab(form->PageControl2, form->TabASP);
        }
        TGlobalPageOptions *page = lazy.GlobalPageOptions();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible());
        QCOMPARE(page->edRecPerPageGlobal->value(), 37);
        QCOMPARE(page->edRecPerPageGlobal->value(), eager.GlobalPageOptions()->edRecPerPageGlobal->value());
        QCOMPARE(page->geometry(), eager.GlobalPageOptions()->geometry());
        QCOMPARE(lazy.ProjectOptions()->geometry(), eager.ProjectOptions()->geometry());
        for (TMainForm *form : {&eager, &lazy}) {
            QLayout *layout = form->TabASPBody->layout();
            // Two items in this order show that late building neither added a second copy nor put
            // the global options below the project's. The layout holds the page's grandparent, not
            // the page itself.
            QCOMPARE(layout->count(), 2);
            QCOMPARE(layout->itemAt(0)->widget(), form->GlobalPageOptions()->parentWidget()->parentWidget());
            QCOMPARE(layout->itemAt(1)->widget(), form->ProjectOptions());
        }
        eagerCtx.GeneratorApp->SetModified(false);
        lazyCtx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestTableTab)
#include "tst_tabletab_ui.moc"
