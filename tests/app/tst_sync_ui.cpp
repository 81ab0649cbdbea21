// Tools > Synchronize and Synchronize Table/View on the main window: the type list
// of the Database tab and the object tree's selection reach the commands.
#include "testmain.h"
#include "core/AppContext.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "database/DatabaseTab.h"
#include "genlib/KXP.h"
#include "widgets/TreeViewUtils.h"
#include <QAction>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include "app/Designer.h"
#include "designer/FieldsGrid.h"
#include "widgets/BandedGrid.h"
#include "widgets/DbTree.h"
#include "genlib/KXPObjects.h"
#include "designer/TagPanels.h"
#include "core/CurrentObjects.h"
#include "widgets/PropertyGrid.h"
#include "relations/RelationshipsPanel.h"
#include <QDockWidget>
#include <QLabel>

// Drives a real main window and checks what the two synchronize commands leave in the project, the
// object tree, the panels and the dialogs. Except in commandsOnTheWindow, Sql makes a SQLite file
// and Connected opens a window on it; the test then changes the file, the tab or the project, runs
// the command and compares the results. Env collects the dialog texts and holds the answers queued
// for them, so a test clears it and queues its answers before the command that asks.
// commandsOnTheWindow builds its own window and supplies the schema through a reader function
// instead of a database file.
class TestSyncUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // One folder serves the whole class, so files of earlier tests are still there when a later
    // one starts. That is why the tests remove their database file first and use different file
    // names.
    QTemporaryDir Dir;

    // Runs the statements on a SQLite file (made when missing).
    static bool Sql(const QString &File, const QStringList &Statements)
    {
        bool ok = true;
        {
            // The inner block ends the lives of Db and the queries before removeDatabase runs. Qt
            // warns that the connection is still in use when a copy of it is alive at that point.
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sync-fixture"));
            Db.setDatabaseName(File);
            ok = Db.open();
            // The first failure clears ok, so the later statements are skipped, and only the
            // failing one is logged. A failed open skips them too and shows only in the result.
            for (const QString &S : Statements) {
                QSqlQuery Q(Db);
                if (ok && !Q.exec(S)) {
                    qWarning() << S << Q.lastError().text();
                    ok = false;
                }
            }
            Db.close();
        }
        // The connection name is fixed, so it has to be released here before the next call can
        // register it again.
        QSqlDatabase::removeDatabase(QStringLiteral("sync-fixture"));
        return ok;
    }

    // A main window with a new project connected through the Database tab to File.
    std::unique_ptr<TMainForm> Connected(TAppContext &Ctx, const QString &File)
    {
        // The window is given the address of Ctx, so Ctx must outlive it. Callers declare Ctx
        // before the returned pointer, and locals are destroyed in reverse order.
        auto Form = std::make_unique<TMainForm>(&Ctx);
        Form->FormCreate();
        // Both folders are set before the connect, so that the project made by it already works
        // with paths inside Dir.
        Form->Project()->SetProjectsFolder(Dir.filePath(QStringLiteral("projects")));
        Ctx.GeneratorApp->SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        Form->show();
        TDatabaseTab *Tab = Form->DatabaseTab();
        Tab->cbDbType->setCurrentText(QStringLiteral("SQLite"));
        Tab->FileOpenEdit->setEditText(File);
        // click() runs the connected slots before it returns, so a caller can look at the project
        // at once. A failed connect is not told by the result: callers test App.Database() or the
        // tree.
        Tab->BtnConnect->click();
        return Form;
    }

    // The children a view opening Node shows (it fetches what the model makes late).
    static QStringList Children(QAbstractItemModel *M, const QModelIndex &Node)
    {
        // Without the fetch, rowCount would count only the rows made so far, and a node not yet
        // opened could look empty.
        if (M->canFetchMore(Node))
            M->fetchMore(Node);
        // Names come in row order, so a comparison with a full list checks the order and the
        // absence of duplicates as well.
        QStringList Names;
        for (int R = 0; R < M->rowCount(Node); ++R)
            Names << M->index(R, 0, Node).data().toString();
        return Names;
    }

private slots:
    // Tools > Synchronize compares with what the Database tab holds: the record
    // built from its fields is stored in the project's database first. After a
    // comparison that found nothing the tree's first node is selected.
    void synchronizeTakesTheTabsFields()
    {
        Env.ResetSettings();
        const QString A = Dir.filePath(QStringLiteral("a.db")), B = Dir.filePath(QStringLiteral("b.db"));
        QFile::remove(A);
        QFile::remove(B);
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)")}));
        // B holds the same orders table as A plus parts, so switching from A to B gives one
        // difference to find, and parts in the project later proves that B was read.
        QVERIFY(Sql(B, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)"),
                        QStringLiteral("CREATE TABLE parts (no INTEGER PRIMARY KEY)")}));
        TAppContext Ctx;
        auto Form = Connected(Ctx, A);
        KXP &App = *Ctx.GeneratorApp;
        // A dialog during the connect counts as a failure as well, and its text becomes the
        // failure message.
        QVERIFY2(App.Database() && Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
        QAbstractItemModel *Tree = Form->TreeView1->model();
        // The path is root, then its first group, then that group's first object: index(0, 0,
        // Tables) is orders here.
        const QModelIndex Tables = Tree->index(0, 0, Tree->index(0, 0));

        // Nothing changed: the message, and the first node selected again.
        Form->TreeView1->setCurrentIndex(Tree->index(0, 0, Tables));
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        // Comparing the whole list also proves that this was the only dialog: no question was
        // asked and no report offered.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The database has not been altered."});
        QCOMPARE(Form->TreeView1->currentIndex(), Tree->index(0, 0));

        // The tab now names another file: that file is compared and synchronised.
        Form->DatabaseTab()->FileOpenEdit->setEditText(B);
        Env.Dialogs.Clear();
        // Answers are used in the order they are queued: Yes to the question whether to
        // synchronize, No to the offer to view the report that follows it.
        Env.Dialogs.Answer(mrYes);
        Env.Dialogs.Answer(mrNo);
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        // value(0) gives an empty string when no dialog came up, so the comparison fails cleanly
        // where at(0) would assert.
        QCOMPARE(Env.Dialogs.Texts().value(0), QStringLiteral("The database has been altered. Do you want to synchronize this project with it?"));
        QCOMPARE(App.Database()->PhysicalPath(), B);
        // The display name is the file name in upper case, so b.db becomes B.DB.
        QCOMPARE(Ctx.ConnectionDisplayName, QStringLiteral("B.DB"));
        QVERIFY(App.Database()->Table(QStringLiteral("parts")));
        QCOMPARE(Form->TreeView1->currentIndex(), Tree->index(0, 0));

        // A failed comparison (the file is gone) also ends on the first node.
        Form->TreeView1->setCurrentIndex(Tree->index(0, 0, Tree->index(0, 0, Tree->index(0, 0))));
        QFile::remove(B);
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo);
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Database does not exist."});
        QVERIFY(App.Project()->SyncReportFile.isEmpty() || QFile::remove(App.Project()->SyncReportFile) || true);
    }

    // A synchronisation whose linked database is gone says so, with the offer to
    // view the report, after the views were rebuilt from the changed project (the
    // rebuilding runs the library, which must not wipe the error first).
    void synchronizeFailureOfLinkedDatabaseIsShown()
    {
        Env.ResetSettings();
        const QString A = Dir.filePath(QStringLiteral("main-linked.db")), L = Dir.filePath(QStringLiteral("linked.db"));
        QFile::remove(A);
        QFile::remove(L);
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)")}));
        // The space in the name forces quotes in the SQL. AddLinkTable and the tree take the same
        // name without them.
        QVERIFY(Sql(L, {QStringLiteral("CREATE TABLE \"Order Details\" (id INTEGER PRIMARY KEY, qty INTEGER)")}));
        TAppContext Ctx;
        auto Form = Connected(Ctx, A);
        KXP &App = *Ctx.GeneratorApp;
        QVERIFY2(App.Database(), qPrintable(Env.Dialogs.Texts().join('\n')));
        TKXPConnection Link;
        Link.Type = QStringLiteral("SQLITE");
        Link.Name = QStringLiteral("linked.db");
        Link.PhysicalPath = L;
        QString Id;
        // Id goes in empty and is then handed to AddLinkTable, so the database has to be linked
        // before its table.
        QVERIFY2(App.AddLinkDatabase(Link, Id), qPrintable(App.LastError));
        QVERIFY2(App.AddLinkTable(Id, QStringLiteral("Order Details"), QStringLiteral("Order Details")), qPrintable(App.LastError));
        // The linked table is the one the user looks at.
        Form->DbTree()->BrowseData();
        // The linked table was added straight through the library, so BrowseData must rebuild the
        // tree before this node can be found.
        Form->Designer()->SelectTreeNode(QStringLiteral("Linked Tables"), QStringLiteral("Order Details"));
        QCOMPARE(Form->TreeView1->currentIndex().data().toString(), QStringLiteral("Order Details"));
        // The tests rely on the last argument, true, making the found node current. The command
        // below therefore starts from the field qty and has to find its way to the table Order
        // Details.
        QVERIFY(FindTreeNode(Form->TreeView1, Form->TreeView1->currentIndex(), QStringLiteral("qty"), true).isValid());

        // The file goes away; Synchronize Table/View on the linked table says so.
        QVERIFY(QFile::remove(L));
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().at(0).contains(QStringLiteral("linked.db")), qPrintable(Env.Dialogs.Texts().join('\n')));

        // The main database changed: the project takes the change, and the linked
        // table's failure is told.
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE parts (no INTEGER PRIMARY KEY)")}));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        Env.Dialogs.Answer(mrNo);
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        const QStringList Texts = Env.Dialogs.Texts();
        // Two dialogs, not three: the question, then one message that carries both the linked
        // table's failure and the offer to view the report. The check of its ending fixes that
        // order, with a blank line between.
        QCOMPARE(Texts.size(), 2);
        QVERIFY2(Texts.at(1).contains(QStringLiteral("Order Details")) && Texts.at(1).contains(QStringLiteral("linked.db"))
                     && Texts.at(1).endsWith(QStringLiteral("\n\nDo you want to view the report of synchronization?")),
                 qPrintable(Texts.join('\n')));
        QVERIFY(App.Database()->Table(QStringLiteral("parts")));
        // The path can be empty, and then there is no file to remove.
        if (!App.Project()->SyncReportFile.isEmpty())
            QFile::remove(App.Project()->SyncReportFile);
    }

    // A report synchronised after its source lost a column keeps no chart that
    // names the column: the category or value field and its axis title are cleared.
    void synchronizeReportClearsChartFieldsItLost_data()
    {
        // Qt Test pairs this function with the test by its _data suffix and runs the test once for
        // each row, so summary and crosstab each get their own window and project.
        QTest::addColumn<QString>("Kind");
        QTest::newRow("summary") << QStringLiteral("summary");
        QTest::newRow("crosstab") << QStringLiteral("crosstab");
    }
    void synchronizeReportClearsChartFieldsItLost()
    {
        QFETCH(QString, Kind);
        Env.ResetSettings();
        const QString A = Dir.filePath(QStringLiteral("r.db"));
        // Needed between the rows too: the summary run leaves an r.db whose orders table lacks cat
        // and amount, and CREATE TABLE would fail on it.
        QFile::remove(A);
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, cat VARCHAR(20), region VARCHAR(20), "
                                       "amount DECIMAL(10,2), qty INTEGER)")}));
        TAppContext Ctx;
        auto Form = Connected(Ctx, A);
        KXP &App = *Ctx.GeneratorApp;
        QVERIFY(App.Database());
        KXPTable *Report = App.AddReport(QStringLiteral("Sales"), QStringLiteral("orders"));
        // The report is synchronised once before the crosstab setup, which uses the fields cat,
        // region, amount and qty without testing them for null.
        QVERIFY(Report && App.SynchronizeReport(QStringLiteral("Sales")));
        Report->setTblReportType(Kind);
        // The columns dropped later take one row field (cat) and the first of two value fields
        // (amount). The column field region and the second value qty stay, so the crosstab loses
        // only part of its layout.
        if (Kind == QLatin1String("crosstab")) {
            Report->Fields()->Item(QStringLiteral("cat"))->setFldCrosstabRow(1);
            Report->Fields()->Item(QStringLiteral("region"))->setFldCrosstabColumn(1);
            Report->Fields()->Item(QStringLiteral("amount"))->setFldCrosstabValue(1);
            Report->Fields()->Item(QStringLiteral("qty"))->setFldCrosstabValue(2);
        }
        // Lost uses exactly the two columns that will be dropped, one on each axis.
        KXPChart *Lost = App.AddChart(QStringLiteral("Lost"), QStringLiteral("Sales"));
        Lost->setXFieldName(QStringLiteral("cat"));
        Lost->setXAxisCaption(QStringLiteral("Category"));
        Lost->setYFieldName(QStringLiteral("amount"));
        Lost->setYAxisCaption(QStringLiteral("Sales"));
        // Kept is the counter-check: it uses only columns that stay, so clearing too much would
        // show here.
        KXPChart *Kept = App.AddChart(QStringLiteral("Kept"), QStringLiteral("Sales"));
        Kept->setXFieldName(QStringLiteral("region"));
        Kept->setXAxisCaption(QStringLiteral("Region"));
        Kept->setYFieldName(QStringLiteral("qty"));
        Kept->setYAxisCaption(QStringLiteral("Items"));
        Form->DbTree()->BrowseData();
        QVERIFY(Sql(A, {QStringLiteral("ALTER TABLE orders DROP COLUMN cat"), QStringLiteral("ALTER TABLE orders DROP COLUMN amount")}));

        // The source first, then the report, each through the tree's command.
        QAbstractItemModel *Tree = Form->TreeView1->model();
        const QModelIndex Root = Tree->index(0, 0);
        // The groups are found by caption, not by position. A group that is missing leaves its
        // index invalid, which the check after the loop catches.
        QModelIndex Tables, Reports;
        for (int R = 0; R < Tree->rowCount(Root); ++R) {
            const QModelIndex G = Tree->index(R, 0, Root);
            if (G.data().toString() == QLatin1String("Tables"))
                Tables = G;
            else if (G.data().toString() == QLatin1String("Reports"))
                Reports = G;
        }
        QVERIFY(Tables.isValid() && Reports.isValid());
        // Besides checking the name, Children fetches nodes the model makes late, so the rows are
        // there for the search that follows.
        QVERIFY(Children(Tree, Tables).contains(QStringLiteral("orders")));
        QVERIFY(FindTreeNode(Form->TreeView1, Tables, QStringLiteral("orders"), true).isValid());
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'orders' has been successfully synchronized with the database."});
        QVERIFY(Children(Tree, Reports).contains(QStringLiteral("Sales")));
        QVERIFY(FindTreeNode(Form->TreeView1, Reports, QStringLiteral("Sales"), true).isValid());
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'Sales' has been successfully synchronized with the database."});
        // Item gives null for a field that is gone. Report is still the pointer AddReport
        // returned, so the test also relies on the synchronisation changing the report in place.
        QVERIFY(!Report->Fields()->Item(QStringLiteral("cat")));

        // The titles Category and Sales do not spell the lost columns cat and amount, so they can
        // only be cleared by way of the field on their axis.
        QCOMPARE(Lost->XFieldName(), QString());
        QCOMPARE(Lost->XAxisCaption(), QString());
        QCOMPARE(Lost->YFieldName(), QString());
        QCOMPARE(Lost->YAxisCaption(), QString());
        QCOMPARE(Kept->XFieldName(), QStringLiteral("region"));
        QCOMPARE(Kept->XAxisCaption(), QStringLiteral("Region"));
        QCOMPARE(Kept->YFieldName(), QStringLiteral("qty"));
        QCOMPARE(Kept->YAxisCaption(), QStringLiteral("Items"));
        QFile::remove(App.Project()->SyncReportFile);
    }

    // Synchronize Table/View refreshes the object's field nodes and the fields grid.
    void synchronizeTableRefreshesNodeAndGrid()
    {
        Env.ResetSettings();
        const QString A = Dir.filePath(QStringLiteral("t.db"));
        QFile::remove(A);
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL)")}));
        TAppContext Ctx;
        auto Form = Connected(Ctx, A);
        QAbstractItemModel *Tree = Form->TreeView1->model();
        const QModelIndex Tables = Tree->index(0, 0, Tree->index(0, 0));
        const QModelIndex Orders = Tree->index(0, 0, Tables);
        QCOMPARE(Orders.data().toString(), QStringLiteral("orders"));
        // A field node stands for its object.
        QVERIFY(FindTreeNode(Form->TreeView1, Orders, QStringLiteral("total"), true).isValid());
        // The wait lets the event loop run until the grid follows the tree's selection; its two
        // rows are id and total.
        QTRY_COMPARE(Form->Designer()->Fields()->Model()->TopRowCount(), 2);
        QVERIFY(Sql(A, {QStringLiteral("ALTER TABLE orders ADD COLUMN note TEXT")}));
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'orders' has been successfully synchronized with the database."});
        // The node is looked up again from the root, since the command may have rebuilt what
        // Tables and Orders pointed at.
        const QModelIndex Node = Tree->index(0, 0, Tree->index(0, 0, Tree->index(0, 0)));
        QCOMPARE(Children(Tree, Node), QStringList({"id", "total", "note"}));
        // A plain QCOMPARE, unlike the wait above: the grid must already show id, total and note
        // when the command returns.
        QCOMPARE(Form->Designer()->Fields()->Model()->TopRowCount(), 3);
        QFile::remove(Ctx.GeneratorApp->Project()->SyncReportFile);
    }

    // After Tools > Synchronize the field panels and the Master/Detail panel show
    // nothing of the fields and keys the run rebuilt or dropped: a value typed into
    // a panel left on a field no longer current would go nowhere.
    void synchronizeLeavesNoStalePanels()
    {
        Env.ResetSettings();
        const QString A = Dir.filePath(QStringLiteral("panels.db"));
        QFile::remove(A);
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE parent (id INTEGER PRIMARY KEY, name TEXT)"),
                        QStringLiteral("CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id), note TEXT)")}));
        TAppContext Ctx;
        auto Form = Connected(Ctx, A);
        KXP &App = *Ctx.GeneratorApp;
        // The lookup to parent.id is set before the field is clicked, so dpLookupTable has
        // something to show. Without that, finding it hidden after the run would prove nothing.
        KXPField *Link = App.Database()->Table(QStringLiteral("child"))->Fields()->Item(QStringLiteral("parent_id"));
        Link->setFldTagSource(QStringLiteral("Table"));
        Link->setFldTagLnkTable(QStringLiteral("parent"));
        Link->setFldTagLnkField(QStringLiteral("id"));
        QAbstractItemModel *Tree = Form->TreeView1->model();
        const QModelIndex Tables = Tree->index(0, 0, Tree->index(0, 0));
        // With false the node is only looked up. The selection is left to the mouse click, which
        // takes the same way as a user's.
        const QModelIndex Child = FindTreeNode(Form->TreeView1, Tables, QStringLiteral("child"), false);
        QVERIFY(Child.isValid());
        // The user clicks the field in the tree: its panels and the table's keys show.
        const QModelIndex Field = FindTreeNode(Form->TreeView1, Child, QStringLiteral("parent_id"), false);
        QVERIFY(Field.isValid());
        // scrollTo opens the collapsed parents and brings the row into view. Until then visualRect
        // gives no usable place to click.
        Form->TreeView1->scrollTo(Field);
        QTest::mouseClick(Form->TreeView1->viewport(), Qt::LeftButton, {}, Form->TreeView1->visualRect(Field).center());
        QTRY_COMPARE(Form->Current()->GetCurrentField(), Link);
        TTagPanels *Panels = Form->TagPanels();
        // isVisibleTo asks whether the widget would show if the window did, so the result does not
        // hang on the window really being on screen.
        QTRY_VERIFY(Panels->vgEditTag->isVisibleTo(Form.get()));
        QVERIFY(Form->dpLookupTable->isVisibleTo(Form.get()));
        // The one row is the key from child.parent_id to parent.id.
        QCOMPARE(Form->RelationsPanel()->Rows().size(), 1);

        // The database loses the key and a column; the run rebuilds the fields.
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE child2 (id INTEGER PRIMARY KEY, parent_id INTEGER)"),
                        QStringLiteral("INSERT INTO child2 SELECT id, parent_id FROM child"), QStringLiteral("DROP TABLE child"),
                        QStringLiteral("ALTER TABLE child2 RENAME TO child")}));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        Env.Dialogs.Answer(mrNo);
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        QFile::remove(App.Project()->SyncReportFile);
        // The table and its fields are looked up anew by name. Link was taken before the run,
        // which rebuilds the fields, so it must not be used from here on.
        QVERIFY(!App.Database()->Table(QStringLiteral("child"))->Fields()->Exists(QStringLiteral("note")));
        QCOMPARE(App.Project()->RelationshipCount(), 0);
        QVERIFY(!Form->Current()->GetCurrentField());
        // Neither the editor group nor lbEditTagNA may show: with no current field the panel is to
        // be blank, not in its other state.
        QVERIFY(!Panels->vgEditTag->isVisibleTo(Form.get()));
        QVERIFY(!Panels->lbEditTagNA->isVisibleTo(Form.get()));
        QVERIFY(!Form->dpLookupTable->isVisibleTo(Form.get()));
        QCOMPARE(Form->RelationsPanel()->Rows().size(), 0);
    }

    // A key ticked on a view in the fields grid is the user's: with the database
    // unchanged, Synchronize and Synchronize Table/View find nothing altered and
    // the key stays.
    void userKeyOfViewSurvivesSynchronize()
    {
        Env.ResetSettings();
        const QString A = Dir.filePath(QStringLiteral("music.db"));
        QFile::remove(A);
        QVERIFY(Sql(A, {QStringLiteral("CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title TEXT, ArtistId INTEGER)"),
                        QStringLiteral("CREATE VIEW vAlbum AS SELECT AlbumId, Title, ArtistId FROM Album")}));
        TAppContext Ctx;
        auto Form = Connected(Ctx, A);
        KXP &App = *Ctx.GeneratorApp;
        QVERIFY2(App.Database(), qPrintable(Env.Dialogs.Texts().join('\n')));
        QAbstractItemModel *Tree = Form->TreeView1->model();
        const QModelIndex Views = FindTreeNode(Form->TreeView1, Tree->index(0, 0), QStringLiteral("Views"), false);
        const QModelIndex View = FindTreeNode(Form->TreeView1, Views, QStringLiteral("vAlbum"), true);
        QVERIFY(View.isValid());
        Form->TreeView1->scrollTo(View);
        QTest::mouseClick(Form->TreeView1->viewport(), Qt::LeftButton, {}, Form->TreeView1->visualRect(View).center());
        TFieldsGridController *Fields = Form->Designer()->Fields();
        TFieldsGridModel *M = Fields->Model();
        // The three rows are AlbumId, Title and ArtistId. The wait must come before FindFieldRow,
        // whose result is used without a null test.
        QTRY_COMPARE(M->TopRowCount(), 3);

        // The user ticks Primary Key on AlbumId (and is warned that it must be unique).
        Env.Dialogs.Clear();
        TBandedGrid *Grid = Fields->Grid();
        const QModelIndex Cell = M->IndexOf(M->FindFieldRow(QStringLiteral("AlbumId")), M->Col(colPrimaryKey));
        Grid->scrollTo(Cell);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Cell).center());
        // The cell's text turns to True only once the click has been handled, so this wait comes
        // before the checks on the dialog and the project.
        QTRY_COMPARE(M->FindFieldRow(QStringLiteral("AlbumId"))->Text(M->Col(colPrimaryKey)), QStringLiteral("True"));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        KXPTable *V = App.Database()->Table(QStringLiteral("vAlbum"));
        QVERIFY(V->Fields()->Item(QStringLiteral("AlbumId"))->FldIsPrimaryKey());
        // SQLite declares no keys on views, so this key can only come from the tick. It is held
        // twice, as the field's flag and in the table's key list, and both must survive.
        QCOMPARE(V->TblKeyFields(), QStringLiteral("AlbumId"));

        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The database has not been altered."});
        // Synchronize Table/View on the view.
        const QModelIndex Again = FindTreeNode(Form->TreeView1, FindTreeNode(Form->TreeView1, Tree->index(0, 0), QStringLiteral("Views"), false),
                                               QStringLiteral("vAlbum"), true);
        QVERIFY(Again.isValid());
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'vAlbum' has not been altered."});
        // V is fetched again because the commands may have replaced the table object since it was
        // taken.
        V = App.Database()->Table(QStringLiteral("vAlbum"));
        QVERIFY(V->Fields()->Item(QStringLiteral("AlbumId"))->FldIsPrimaryKey());
        QCOMPARE(V->TblKeyFields(), QStringLiteral("AlbumId"));
        // The tick changed the project, so the flag is cleared before the window goes away with
        // unsaved changes.
        App.SetModified(false);
    }

    // Follows the commands from a window without a project, where Synchronize is disabled, through
    // a refused change of database type and an unaltered schema to a schema that gained a field.
    // The schema is held in memory, so the test can alter it without touching a database.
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
        // The reader holds Db by reference and copies it at each call, so a field added to Db
        // later reaches the next comparison without setting the reader again. It ignores the
        // connection and the list of names and reports success each time.
        App.SetSchemaReader([&Db](const TKXPConnection &, const QStringList *, TSchema &S, QString &) {
            S = Db;
            return true;
        });
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLITE");
        C.PhysicalPath = Dir.filePath(QStringLiteral("shop.db"));
        // An empty file is enough: the path has to exist, while the tables and fields come from
        // the reader.
        QFile File(C.PhysicalPath);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.close();
        // The project takes the very schema the reader returns, so the first comparison finds no
        // difference.
        QVERIFY(App.ApplySchema(C, Db));
        App.SetModified(false);
        // The Database tab shows the project's connection, which the command checks first.
        Form.DatabaseTab()->TabDatabaseShow();

        Env.Dialogs.Clear();
        Form.cbDbType->setCurrentText(QStringLiteral("MySQL"));
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Changing database type of a project is not allowed. Synchronization cancelled."});
        // The refusal must leave the command enabled, as it is run again once the type is set
        // back.
        QVERIFY(Form.Action(QStringLiteral("dxBarBtnSync"))->isEnabled());

        Env.Dialogs.Clear();
        Form.cbDbType->setCurrentText(QStringLiteral("SQLite"));
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The database has not been altered."});

        // The tree's selected node names the object.
        QStandardItemModel Model;
        // appendRow passes each item to its parent, and Root to Model, so none of them is deleted
        // here.
        auto *Root = new QStandardItem(QStringLiteral("shop"));
        auto *Group = new QStandardItem(QStringLiteral("Tables"));
        auto *Node = new QStandardItem(QStringLiteral("orders"));
        Node->appendRow(new QStandardItem(QStringLiteral("id")));
        Group->appendRow(Node);
        Root->appendRow(Group);
        Model.appendRow(Root);
        Form.TreeView1->setModel(&Model);
        // The current node is the field id, under shop, Tables and orders. The message below names
        // orders, so the command must have climbed from the field to its table.
        Form.TreeView1->setCurrentIndex(Model.indexFromItem(Node->child(0)));
        Env.Dialogs.Clear();
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSyncTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'orders' has not been altered."});

        // After a whole-project synchronisation the tree's first node is selected.
        TSchemaField Note;
        Note.Name = QStringLiteral("note");
        Note.AdoType = 203;
        // The project still knows only id, so note is the one difference the next run finds.
        Db.Tables[0].Fields << Note;
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        Env.Dialogs.Answer(mrNo);
        QVERIFY(Form.RunCommand(QStringLiteral("dxBarBtnSync")));
        QCOMPARE(Env.Dialogs.Texts().size(), 2);
        // The current node was the field id before the run, so finding shop current shows that the
        // command moved the selection.
        QCOMPARE(Form.TreeView1->currentIndex(), Model.index(0, 0));
        QVERIFY(App.Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("note")));
        QFile::remove(App.Project()->SyncReportFile);
        // The view does not own Model, which is declared after Form and so destroyed before it.
        // The view is detached first.
        Form.TreeView1->setModel(nullptr);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it, as the next line does; otherwise its meta-object code would be undefined at link time.
VBX_TEST_MAIN(TestSyncUi)
#include "tst_sync_ui.moc"
