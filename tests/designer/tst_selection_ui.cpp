/*
 * Drives the real main form over a small project made in memory. Before each test the library is
 * filled with tables, reports and a custom view, the tables grid and the object tree are built
 * from it, and the tree is handed to the selection controller. A test then moves the tree's
 * current node, sends clicks or keys, or focuses a grid row, and reads the effect back from the
 * visible tabs, the fields grid, the library and the designer's state. The tree must exist before
 * a node is looked up, and the window must be on screen before icon positions are used.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "app/TMainForm.h"
#include "core/Utils.h"
#include "widgets/TreeViewUtils.h"
#include "app/Designer.h"
#include "designer/FieldsGrid.h"
#include "designer/TablesGridController.h"
#include "widgets/BandedGrid.h"
#include <QTabWidget>
#include <QTreeView>

// Selecting nodes of the object tree in the main window, and the generate-state icons.
class TestSelectionUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Declared before Form, so the form, which is given a raw pointer to this context, is
    // destroyed first even if cleanup() does not run.
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TMainForm> Form;
    // Assigned anew near the end of init(). Node() starts from its first row, so it can't be
    // called before that.
    QStandardItemModel *Tree = nullptr;

    TDesigner *D() const { return Form->Designer(); }
    KXPDatabase *Db() const { return Ctx->GeneratorApp->Database(); }
    // Walks down one level per name, starting below the root row, and an empty name skips its
    // level. Node(Tables) stops at the group, while Node(Tables, "orders", "total") takes three
    // steps to the field. A Field given without an Object would be searched directly under the
    // group.
    QModelIndex Node(const QString &Group, const QString &Object = QString(), const QString &Field = QString()) const
    {
        QModelIndex n = FindTreeNode(Tree, Tree->index(0, 0), Group);
        if (!Object.isEmpty())
            n = FindTreeNode(Tree, n, Object);
        if (!Field.isEmpty())
            n = FindTreeNode(Tree, n, Field);
        return n;
    }
    // A widget that is no page of PageControl1 gives index -1, which Qt reports as not visible, so
    // a missing tab reads the same as a hidden one.
    bool TabVisible(QWidget *Tab) const { return Form->PageControl1->isTabVisible(Form->PageControl1->indexOf(Tab)); }
    // Only asks for the change. The controller may refuse it and put the old node back, so tests
    // compare currentIndex() afterwards.
    void Select(const QModelIndex &Node) { Form->TreeView1->setCurrentIndex(Node); }

private slots:
    // Qt Test calls this before each test function and each data row, so a flag changed in the
    // library by one test does not reach the next.
    void init()
    {
        // Env lives as long as the test object, so dialogs recorded by an earlier test would
        // otherwise count in this one.
        Env.Dialogs.Clear();
        Ctx = std::make_unique<TAppContext>();
        Form = std::make_unique<TMainForm>(Ctx.get());
        Form->FormCreate();
        KXP *app = Ctx->GeneratorApp.get();
        app->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        app->NewProject(QStringLiteral("shop"));
        TSchema s;
        // "blob" is the one field passed as unsupported. It is why customers has three fields but
        // only two rows in the fields grid, and why its tab for unsupported fields shows.
        s.Tables = {SchemaTable(QStringLiteral("customers"), {SchemaField(QStringLiteral("id"), 3, 0, true), SchemaField(QStringLiteral("name"), 200, 50),
                                                              SchemaField(QStringLiteral("blob"), 128, 0, false, 0x4, false, QString(), false)}),
                    SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("no"), 3, 0, true), SchemaField(QStringLiteral("total"), 131)})};
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        QVERIFY(app->ApplySchema(c, s));
        Ctx->GeneratorProject = app->Project();
        // One report of each sort the tests need: "sales" has orders as its source and lands under
        // Reports, "page" has no source and lands under Custom Files.
        app->AddReport(QStringLiteral("sales"), QStringLiteral("orders"))->setTblReportType(QStringLiteral("summary"));
        app->AddReport(QStringLiteral("page"), QString())->setTblReportType(QStringLiteral("custom"));
        KXPTable *cv = Db()->Tables()->Add(QStringLiteral("cv_top"), KXPTableKind::CustomView);
        // The text comes back in the node's hint, which hoverAndRefresh() checks.
        cv->setTblError(QStringLiteral("no such column"));
        // Reports are sorted out first, and Kind() decides only for the rest: "page" becomes
        // okCustomFile, "sales" okSummary, "cv_top" okCustomView, and customers and orders
        // okTable.
        for (const auto &t : *Db()->Tables())
            Ctx->ProjectObjects.Add(t->TblName(), t->IsReport() ? (IsCustomReport(t.get()) ? okCustomFile : okSummary)
                                                  : t->Kind() == KXPTableKind::CustomView ? okCustomView : okTable);
        // What the object tree's builder does.
        TTablesGridModel *m = D()->Tables()->Model();
        // The rows are replaced inside one update. Group rows go in before the object rows that
        // belong under them.
        m->BeginUpdate(true);
        m->Clear();
        m->AddGroupRows();
        for (const auto &t : *Db()->Tables())
            m->AddObjectRow(*t);
        m->EndUpdate();
        // Built only now, because the tree is made from the library as it stands and must contain
        // the reports and the custom view added above.
        Tree = BuildObjectTree(*Db(), Form.get());
        D()->Selection()->SetModel(Tree);
        Form->resize(1200, 800);
        Form->show();
        // Clicks and icon rectangles need a window that is really laid out. Expanding the tree
        // afterwards matters too, since a row under a collapsed node has no rectangle to click.
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        Form->TreeView1->expandAll();
    }
    void cleanup()
    {
        // The form goes first because it still refers to the context.
        Form.reset();
        Ctx.reset();
    }

    void selectingATableShowsItsFields()
    {
        Select(Node(ObjectGroups::Tables, QStringLiteral("customers")));
        QCOMPARE(Form->TreeView1->currentIndex(), Node(ObjectGroups::Tables, QStringLiteral("customers")));
        TFieldsGridModel *fm = D()->Fields()->Model();
        // Two rows for three fields: "blob" is left to the tab for unsupported fields checked
        // below.
        QCOMPARE(fm->TopRowCount(), 2);
        QCOMPARE(fm->Cell(fm->FindFieldRow(QStringLiteral("id")), fm->Col(colPrimaryKey)), QStringLiteral("True"));
        QCOMPARE(fm->Cell(fm->FindFieldRow(QStringLiteral("name")), fm->Col(colSize)), QStringLiteral("50"));
        QCOMPARE(Form->pcMain->currentWidget(), Form->tsGrids);
        // The Tables grid belongs to a group node, so a single object hides it.
        QVERIFY(!TabVisible(Form->TabTables));
        QVERIFY(TabVisible(Form->TabFields));
        QVERIFY(TabVisible(Form->TabTable));
        QVERIFY(TabVisible(Form->TabCode));
        QVERIFY(!TabVisible(Form->TabCharts));
        QVERIFY(TabVisible(Form->TabUnsupportedFields)); // "blob" is not supported
        // The library's own current table has to follow the tree, as other code reads it from
        // there.
        QCOMPARE(Ctx->GeneratorApp->Database()->Tables()->CurrentName(), QStringLiteral("customers"));
        QVERIFY(!D()->State().TreeBusy);
        // The page comes back once the event settled: Fields, the first visible page.
        QTRY_COMPARE(Form->PageControl1->currentWidget(), Form->TabFields);
    }

    void rootGroupsAndReports()
    {
        // The root node shows the settings page, while a group shows the grids with the Tables tab
        // in front.
        Select(Tree->index(0, 0));
        QCOMPARE(Form->pcMain->currentWidget(), Form->tsSettings);
        Select(Node(ObjectGroups::Reports));
        QCOMPARE(Form->pcMain->currentWidget(), Form->tsGrids);
        QVERIFY(TabVisible(Form->TabTables));
        QCOMPARE(Form->PageControl1->currentWidget(), Form->TabTables);
        // A custom file hides the Fields tab; a summary report shows Charts.
        Select(Node(ObjectGroups::CustomFiles, QStringLiteral("page")));
        // The tab hidden here has to return for the report selected next, so the order of these
        // two selections is part of the check.
        QVERIFY(!TabVisible(Form->TabFields));
        Select(Node(ObjectGroups::Reports, QStringLiteral("sales")));
        QVERIFY(TabVisible(Form->TabFields));
        QVERIFY(TabVisible(Form->TabCharts));
        // The list column stays in place for a report but gets another caption.
        QCOMPARE(D()->Fields()->Model()->Column(D()->Fields()->Model()->Col(colList)).Caption, QStringLiteral("Show"));
    }

    void selectingAFieldFocusesItsRow()
    {
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders")));
        // The row's address is kept as the mark of a reload: the same pointer afterwards means the
        // grid kept its rows.
        TGridRow *first = D()->Fields()->Model()->TopRow(0);
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders"), QStringLiteral("total")));
        // Same table with a filled grid: not reloaded, the field's row focused.
        QCOMPARE(D()->Fields()->Model()->TopRow(0), first);
        QCOMPARE(D()->Fields()->Grid()->FocusedRow(), D()->Fields()->Model()->FindFieldRow(QStringLiteral("total")));
        QCOMPARE(Form->Current()->GetCurrentField()->FldName(), QStringLiteral("total"));
        // A field of another table loads that table first.
        Select(Node(ObjectGroups::Tables, QStringLiteral("customers"), QStringLiteral("name")));
        QCOMPARE(Form->Current()->GetCurrentTable()->TblName(), QStringLiteral("customers"));
        QCOMPARE(Form->Current()->GetCurrentField()->FldName(), QStringLiteral("name"));
    }

    void selectingWhileBusyIsRefused()
    {
        Select(Node(ObjectGroups::Tables, QStringLiteral("customers")));
        // Raised by hand to imitate a selection that is still running.
        D()->State().TreeBusy = true;
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders")));
        // A refused selection does not stay on the new node: the current index is back on
        // customers.
        QCOMPARE(Form->TreeView1->currentIndex(), Node(ObjectGroups::Tables, QStringLiteral("customers")));
        // A field node under another table is refused as well, otherwise it would load that table
        // by the back door.
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders"), QStringLiteral("no")));
        QCOMPARE(Form->TreeView1->currentIndex(), Node(ObjectGroups::Tables, QStringLiteral("customers")));
        QCOMPARE(Form->Current()->GetCurrentTable()->TblName(), QStringLiteral("customers"));
        // Groups stay selectable; a click on a node is refused too.
        const QRect r = Form->TreeView1->visualRect(Node(ObjectGroups::Tables, QStringLiteral("orders")));
        // The point lies four pixels inside the right edge of the node's rectangle, so the click
        // hits the node itself.
        QTest::mouseClick(Form->TreeView1->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 4, r.center().y()));
        QCOMPARE(Form->TreeView1->currentIndex(), Node(ObjectGroups::Tables, QStringLiteral("customers")));
        Select(Node(ObjectGroups::Views));
        QCOMPARE(Form->TreeView1->currentIndex(), Node(ObjectGroups::Views));
        // Nothing else lowers the flag here, and the next selection would be refused with it up.
        D()->State().TreeBusy = false;
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders")));
        QCOMPARE(Form->Current()->GetCurrentTable()->TblName(), QStringLiteral("orders"));
        QCOMPARE(D()->State().TreeTag, 0);
    }

    void failedLoadOnDemandShowsTheError()
    {
        // Marking the table as not loaded sends the next selection through loading on demand.
        Db()->Table(QStringLiteral("orders"))->setTblLoaded(false);
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders")));
        // The project has no database file: the loader says so.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("No database file was given.")});
        QVERIFY(!D()->State().TreeBusy);
        // Loading that succeeds refreshes the node and row before the fields show.
        Env.Dialogs.Clear();
        QStringList loaded;
        // Stands in for the real loader. It has to mark the table as loaded itself and report
        // success by returning true.
        D()->LoadTableOnDemandHook = [&](const QString &Name) {
            loaded << Name;
            Db()->Table(Name)->setTblLoaded(true);
            return true;
        };
        // Moves off orders first, because setting the node that is already current would not
        // signal a change and nothing would load.
        Select(Node(ObjectGroups::Tables, QStringLiteral("customers")));
        Select(Node(ObjectGroups::Tables, QStringLiteral("orders")));
        // One entry only: customers was already loaded, so selecting it did not call the hook.
        QCOMPARE(loaded, QStringList{QStringLiteral("orders")});
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QCOMPARE(D()->Fields()->Model()->TopRowCount(), 2);
    }

    void stateIconClickFlipsGenerate()
    {
        const QModelIndex n = Node(ObjectGroups::Tables, QStringLiteral("orders"));
        // Image 1 is an object that is generated, 2 one that is not. A hovered icon is shown by
        // adding 3, so 1 becomes 4.
        QCOMPARE(TObjectSelectionController::StateImage(n), 1);
        // The cast holds only while the tree uses this delegate class, and the rectangle is in
        // viewport coordinates, as the click below needs.
        const QRect icon = static_cast<TStateIconDelegate *>(Form->TreeView1->itemDelegate())->StateIconRect(Form->TreeView1, n);
        QVERIFY(!icon.isEmpty());
        // The reverse lookup must lead from the icon's centre back to the same node.
        QCOMPARE(D()->Selection()->StateIconAt(icon.center()), n);
        QTest::mouseClick(Form->TreeView1->viewport(), Qt::LeftButton, {}, icon.center());
        QVERIFY(!Db()->Table(QStringLiteral("orders"))->TblGen());
        // The pointer rests on the icon after the click, so the image may be 2 or its hovered form
        // 5. Modulo 3 turns both into 2.
        QCOMPARE(TObjectSelectionController::StateImage(n) % 3, 2);
        QCOMPARE(n.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        TTablesGridModel *tm = D()->Tables()->Model();
        QCOMPARE(tm->Cell(tm->FindObjectRow(QStringLiteral("orders")), tm->Col(colGenerate)), QStringLiteral("False"));
        // The group's cell is blank because its tables now differ: customers is ticked, orders is
        // not.
        QCOMPARE(tm->Cell(tm->GroupRow(ObjectGroups::Tables), tm->Col(colGenerate)), QString());
        D()->Selection()->ToggleGenerate(n);
        QVERIFY(Db()->Table(QStringLiteral("orders"))->TblGen());
        QCOMPARE(TObjectSelectionController::StateImage(n), 1);
    }

    // Space on the focused node of the tree: an object's generate box flips as a click on
    // it does (twice: back again); a group or field node has no box, nothing changes.
    void spaceFlipsGenerate_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("flips");
        QTest::newRow("table") << QStringLiteral("orders") << QString() << true;
        // With both names empty, Node() returns the Tables group itself.
        QTest::newRow("group") << QString() << QString() << false;
        QTest::newRow("field") << QStringLiteral("orders") << QStringLiteral("total") << false;
    }
    void spaceFlipsGenerate()
    {
        QFETCH(QString, object);
        QFETCH(QString, field);
        QFETCH(bool, flips);
        const QModelIndex n = Node(ObjectGroups::Tables, object, field);
        QVERIFY(n.isValid());
        Form->TreeView1->setFocus();
        Select(n);
        // Waits for the selection to finish before the key is sent, since a busy tree turns
        // changes away.
        QTRY_VERIFY(!D()->State().TreeBusy);
        QCOMPARE(Form->TreeView1->currentIndex(), n);
        TTablesGridModel *tm = D()->Tables()->Model();
        const QModelIndex orders = Node(ObjectGroups::Tables, QStringLiteral("orders"));
        // Holds the value expected after each press. For flips = true it is {false, true}, off and
        // back on; for flips = false it is {true, true}, unchanged both times.
        for (const bool gen : {!flips, true}) {
            QTest::keyClick(Form->TreeView1, Qt::Key_Space);
            QCOMPARE(Db()->Table(QStringLiteral("orders"))->TblGen(), gen);
            // Looks at the orders node even when a group or field has the focus, so a press that
            // wrongly reached the table would show.
            QCOMPARE(orders.data(Qt::CheckStateRole).toInt(), int(gen ? Qt::Checked : Qt::Unchecked));
            QCOMPARE(tm->Cell(tm->FindObjectRow(QStringLiteral("orders")), tm->Col(colGenerate)),
                     gen ? QStringLiteral("True") : QStringLiteral("False"));
            QCOMPARE(Form->TreeView1->currentIndex(), n);
        }
        QVERIFY(Db()->Table(QStringLiteral("customers"))->TblGen());
    }

    void hoverAndRefresh()
    {
        const QModelIndex a = Node(ObjectGroups::Tables, QStringLiteral("customers"));
        const QModelIndex b = Node(ObjectGroups::Tables, QStringLiteral("orders"));
        auto *del = static_cast<TStateIconDelegate *>(Form->TreeView1->itemDelegate());
        TObjectSelectionController *s = D()->Selection();
        // Calls the handler with a computed point, so the result does not depend on where the real
        // cursor is.
        s->TreeView1MouseMove(del->StateIconRect(Form->TreeView1, a).center());
        QCOMPARE(TObjectSelectionController::StateImage(a), 4);
        s->TreeView1MouseMove(del->StateIconRect(Form->TreeView1, b).center());
        // Leaving the icon takes the 3 off again, from 4 back to 1.
        QCOMPARE(TObjectSelectionController::StateImage(a), 1);
        QCOMPARE(TObjectSelectionController::StateImage(b), 4);
        // A hovered node is left alone by the refresh; the others follow the library.
        Db()->Table(QStringLiteral("customers"))->setTblGen(false);
        Db()->Table(QStringLiteral("orders"))->setTblGen(false);
        // An empty name refreshes the whole tree, a given name only that object's node, as done
        // further down.
        s->RefreshObjectStateIcons(QString());
        QCOMPARE(TObjectSelectionController::StateImage(a), 2);
        QCOMPARE(TObjectSelectionController::StateImage(b), 4);
        s->TreeView1MouseMove(QPoint(-1, -1));
        // Hovering ends outside the tree and the image goes from 4 to 1, although orders is no
        // longer generated, because the refresh passed it by. Only the refresh by name brings it
        // to 2.
        QCOMPARE(TObjectSelectionController::StateImage(b), 1);
        s->RefreshObjectStateIcons(QStringLiteral("orders"));
        QCOMPARE(TObjectSelectionController::StateImage(b), 2);

        // HasTableGen, and the hint of an object with an error text.
        QVERIFY(s->HasTableGen());
        // Customers and orders were already off, so one of the reports or the custom view kept the
        // answer true. It turns false only when no object is left on.
        for (const auto &t : *Db()->Tables())
            t->setTblGen(false);
        QVERIFY(!s->HasTableGen());
        QCOMPARE(s->TreeView1Hint(Node(ObjectGroups::CustomViews, QStringLiteral("cv_top"))), QStringLiteral("Error: no such column"));
        QCOMPARE(s->TreeView1Hint(Node(ObjectGroups::Tables, QStringLiteral("orders"))), QString());
    }

    void tablesGridFocusSelectsTheTreeNode()
    {
        TBandedGrid *grid = D()->Tables()->Grid();
        D()->Tables()->ShowTableGrid();
        // Runs the link the other way round, from the grid's focused row to the tree node and the
        // current table.
        grid->FocusRow(D()->Tables()->Model()->FindObjectRow(QStringLiteral("orders")));
        QCOMPARE(Form->TreeView1->currentIndex(), Node(ObjectGroups::Tables, QStringLiteral("orders")));
        QCOMPARE(Form->Current()->GetCurrentTable()->TblName(), QStringLiteral("orders"));
        // The tree followed without running its own selection: the Tables tab stays.
        QVERIFY(TabVisible(Form->TabTables));
        QVERIFY(Form->Action(QStringLiteral("dxBarBtnTables")));
        QVERIFY(Form->IsCommandAvailable(QStringLiteral("dxBarBtnTables")));
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included after
// it.
VBX_TEST_MAIN(TestSelectionUi)
#include "tst_selection_ui.moc"
