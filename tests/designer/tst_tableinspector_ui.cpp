/*
 * Tests the table inspector without the main form, on a project made in memory, a host that
 * records calls, a tables grid and two property grids. A test makes a table current in the
 * library, has the inspector read it, posts a value into a row as an editor would, and then checks
 * the library, the rows, the recorded calls and the recorded dialogs. Values set directly in the
 * library or project are followed by a reload before the rows are checked, because the rows hold
 * what was last read. Objects are built from the project outwards and torn down with the inspector
 * first.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/TableInspector.h"
#include "designer/TablesGridController.h"
#include "widgets/BandedGrid.h"
#include "widgets/PropertyGrid.h"
#include "core/Utils.h"
#include <QHBoxLayout>
#include <QLineEdit>

// The Table tab's inspectors: rows per object kind, edits written to the library,
// the editing gate, Default across all objects, page labels, the table-specific
// options with the "Use global settings" switch and the export-type rule.
class TestTableInspectorUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    std::unique_ptr<TDesignerProject> P;
    // Host and State are left alone by cleanup(); the next init() replaces them before anything
    // uses them.
    std::unique_ptr<TRecordingHost> Host;
    std::unique_ptr<TDesignerState> State;
    std::unique_ptr<TBandedGrid> Grid;
    std::unique_ptr<TTablesGridController> Tables;
    std::unique_ptr<TPropertyGrid> VgTable;
    std::unique_ptr<TPropertyGrid> VgOptions;
    std::unique_ptr<TTableInspector> I;

    // R() finds rows of the table inspector and O() rows of the options inspector, so the letter
    // tells which of the two grids a check is about.
    TPropRow *R(const QString &Name) const { return VgTable->Row(Name); }
    TPropRow *O(const QString &Name) const { return VgOptions->Row(Name); }
    KXPTable *T(const QString &Name) const { return P->Table(Name); }
    // Takes two steps: the library's current table is changed, then the inspector reads it. Tests
    // that change the library later call LoadTableOptions() again themselves.
    void Select(const QString &Name)
    {
        P->Db()->Tables()->Select(Name);
        I->LoadTableOptions();
    }
    // What an editor does: the value posted and announced.
    static void Post(TPropertyGrid *Grid, TPropRow *Row, const QVariant &Value) { Grid->Model()->PostValue(Row, Value); }
    // Walks up through the parents, because a row that is not hidden itself is still out of sight
    // under a hidden category. Pass a row that exists: for null the loop does not run and the
    // result is true.
    static bool Shown(const TPropRow *Row)
    {
        for (const TPropRow *r = Row; r; r = r->Parent())
            if (r->Hidden())
                return false;
        return true;
    }

private slots:
    void init()
    {
        Env.Dialogs.Clear();
        // An answer queued but not used by an earlier test would otherwise reply to a question in
        // this one.
        Env.Dialogs.MessageAnswers.clear();
        TSchema s;
        // Customers has three fields so that pageLabels() can spread them over three pages.
        s.Tables = {SchemaTable(QStringLiteral("customers"), {SchemaField(QStringLiteral("id"), 3, 0, true), SchemaField(QStringLiteral("name"), 200, 50),
                                                             SchemaField(QStringLiteral("city"), 200, 50)}),
                    SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("no"), 3, 0, true), SchemaField(QStringLiteral("total"), 131)}),
                    SchemaTable(QStringLiteral("v_sales"), {SchemaField(QStringLiteral("total"), 131)}, true)};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        // One report of each type, since summary, crosstab and custom each show a different set of
        // rows.
        P->App()->AddReport(QStringLiteral("sales"), QStringLiteral("orders"))->setTblReportType(QStringLiteral("summary"));
        P->App()->AddReport(QStringLiteral("cross"), QStringLiteral("orders"))->setTblReportType(QStringLiteral("crosstab"));
        P->App()->AddReport(QStringLiteral("page"), QString())->setTblReportType(QStringLiteral("custom"));
        // Called after the reports are added, so that they are registered together with the
        // tables.
        P->RegisterObjects();
        Host = std::make_unique<TRecordingHost>();
        Host->App = P->App();
        State = std::make_unique<TDesignerState>();
        Grid = std::make_unique<TBandedGrid>();
        // The controller takes the host by reference, while the host needs the controller's model.
        // The host is therefore made first and given the model afterwards.
        Tables = std::make_unique<TTablesGridController>(*P->Ctx, *P->Cur, *Host, *State, Grid.get());
        Host->TablesModel = Tables->Model();
        // The column indexes are settled before the rows are filled in, as cells are addressed by
        // column.
        Tables->UpdateTableGridIndexes();
        P->FillTablesGrid(*Tables->Model());
        VgTable = std::make_unique<TPropertyGrid>();
        VgOptions = std::make_unique<TPropertyGrid>();
        // Comes last because it takes references or plain pointers to the objects made above and
        // owns none of the grids passed to it.
        I = std::make_unique<TTableInspector>(*P->Ctx, *P->Cur, *Host, Tables->Model(), VgTable.get(), VgOptions.get());
    }
    void cleanup()
    {
        // The inspector goes before the two property grids it points to, the controller before its
        // grid, and the project they work on after them.
        I.reset();
        VgTable.reset();
        VgOptions.reset();
        Tables.reset();
        Grid.reset();
        P.reset();
    }

    void nothingWithoutCurrentTableAndNullRowsCannotBeTicked()
    {
        // No table is current yet, so loading leaves the rows null instead of showing values from
        // nowhere.
        I->LoadTableOptions();
        QVERIFY(R(QStringLiteral("vgrTableName"))->IsNull());
        TPropRow *add = R(QStringLiteral("vgrTblAdd"));
        // The gate that asks whether a row may be edited and the row's read-only flag have to
        // agree, both for the null row here and for the filled one below.
        QVERIFY(!TTableInspector::vgTableEditing(add));
        QVERIFY(add->ReadOnly());
        Select(QStringLiteral("orders"));
        // The same row pointer is used after the load: rows are refilled in place, not rebuilt.
        QVERIFY(TTableInspector::vgTableEditing(add));
        QVERIFY(!add->ReadOnly());
        QCOMPARE(add->Text(), QStringLiteral("True"));
        QCOMPARE(VgTable->Text(QStringLiteral("vgrTableName")), QStringLiteral("orders"));
        QCOMPARE(I->InspectorName(), QStringLiteral("orders"));
    }

    void rowsBoundByNameReachTheLibrary_data()
    {
        // The four columns are the row's name, the value as posted, the library property behind
        // the row, and the value expected there.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("stored");
        // Qt Test turns a plain literal into a QString for a QString column, but a QVariant column
        // has to be given its QVariant outright.
        QTest::newRow("check") << "vgrTblDetailView" << QVariant(QStringLiteral("True")) << "TblDetailView" << QVariant(true);
        QTest::newRow("text") << "vgrTblCaption" << QVariant(QStringLiteral("Orders")) << "TblCaption" << QVariant(QStringLiteral("Orders"));
        QTest::newRow("spin") << "vgrTblExtSearchFldPerRow" << QVariant(4) << "TblExtSearchFldPerRow" << QVariant(4);
        QTest::newRow("multi-page type") << "vgrTblMultiPageType" << QVariant(QStringLiteral("Pills")) << "TblMultiPageType" << QVariant(QStringLiteral("Pills"));
        // The row shows words but the library keeps a code, here "All words" and AND, so the value
        // is translated both ways.
        QTest::newRow("all words") << "vgrBasicSearchType" << QVariant(QStringLiteral("All words")) << "TblBasicSearchType" << QVariant(QStringLiteral("AND"));
        QTest::newRow("any word") << "vgrBasicSearchType" << QVariant(QStringLiteral("Any word")) << "TblBasicSearchType" << QVariant(QStringLiteral("OR"));
        // Exact match is stored as an empty text, which the reload has to turn back into the words
        // and not into a blank row.
        QTest::newRow("exact match") << "vgrBasicSearchType" << QVariant(QStringLiteral("Exact match")) << "TblBasicSearchType" << QVariant(QString());
        // A page from the list is stored as a code with a leading underscore. The next case is not
        // in the list and is stored as typed.
        QTest::newRow("after edit grid") << "vgrReturnOnEdit" << QVariant(QStringLiteral("List Page (Grid-Edit)")) << "TblReturnOnEdit" << QVariant(QStringLiteral("_GRIDEDIT"));
        QTest::newRow("after edit other") << "vgrReturnOnEdit" << QVariant(QStringLiteral("custom.html")) << "TblReturnOnEdit" << QVariant(QStringLiteral("custom.html"));
    }
    void rowsBoundByNameReachTheLibrary()
    {
        QFETCH(QString, row);
        QFETCH(QVariant, value);
        QFETCH(QString, property);
        QFETCH(QVariant, stored);
        Select(QStringLiteral("orders"));
        Post(VgTable.get(), R(row), value);
        // Both sides are compared as text, so the type inside the variant does not matter: true
        // reads "true" and 4 reads "4" on either side.
        QCOMPARE(T(QStringLiteral("orders"))->GetPropertyValue(property).toString(), stored.toString());
        // Reloading shows what was stored.
        I->LoadTableOptions();
        // Checks the way back: for the coded rows, AND has to be shown as "All words" again.
        QCOMPARE(R(row)->Value().toString(), value.toString());
    }

    // The rows with a hint show it as their tooltip.
    void rowHints_data()
    {
        // Chooses the grid the row is looked up in: true for the options inspector, false for the
        // table inspector.
        QTest::addColumn<bool>("options");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("hint");
        QTest::newRow("detail add") << false << "vgrTblDetailAdd" << "Enable Grid Add in Master/Detail Add (as the detail table)";
        QTest::newRow("detail edit") << false << "vgrTblDetailEdit" << "Enable Grid Edit in Master/Detail Edit (as the detail table)";
        QTest::newRow("quick default") << false << "vgrTblBasicSearchDefault" << "Default value (for Quick Search)";
        QTest::newRow("quick type") << false << "vgrBasicSearchType" << "Default search type (for Quick Search)";
        QTest::newRow("fields per row") << false << "vgrTblExtSearchFldPerRow" << "Fields per row (for Extended Search)";
        QTest::newRow("page sizes") << true << "vgrPageSizes" << "Specify the selectable page sizes as comma separated values (e.g. 10,20,50,100)";
        QTest::newRow("multiple delete") << true << "vgrMultiDelete" << "Delete multiple records at one time";
        QTest::newRow("multiple column") << true << "vgrMultiColumn" << "Show multiple records per row";
        QTest::newRow("view paging") << true << "vgrViewPagePager" << "Enable paging section in View page";
        QTest::newRow("view export") << true << "vgrViewPageExport" << "Enable export in View page";
    }
    void rowHints()
    {
        QFETCH(bool, options);
        QFETCH(QString, row);
        QFETCH(QString, hint);
        TPropertyGrid *g = options ? VgOptions.get() : VgTable.get();
        TPropRow *r = g->Row(row);
        // Stops here if the name is unknown, before the row is used below.
        QVERIFY(r);
        QCOMPARE(r->Hint, hint);
        // Column 0 is the caption and column 1 the value, and the hint has to appear over either.
        QCOMPARE(g->Model()->data(g->Model()->IndexOf(r, 0), Qt::ToolTipRole).toString(), hint);
        QCOMPARE(g->Model()->data(g->Model()->IndexOf(r, 1), Qt::ToolTipRole).toString(), hint);
    }

    void generateRefreshesTheTreeIcon()
    {
        Select(QStringLiteral("orders"));
        // One post has two effects: the library's flag is cleared and the host is asked to refresh
        // the icon of this object only.
        Post(VgTable.get(), R(QStringLiteral("vgrTblGen")), QStringLiteral("False"));
        QVERIFY(!T(QStringLiteral("orders"))->TblGen());
        QVERIFY(Host->Calls.contains(QStringLiteral("RefreshObjectStateIcons orders")));
        // The opposite direction: the flag is set from outside and the row has to follow without a
        // reload.
        I->SetGenerate(true);
        QCOMPARE(R(QStringLiteral("vgrTblGen"))->Text(), QStringLiteral("True"));
    }

    void defaultIsExclusiveAcrossAllObjects()
    {
        TTablesGridModel *m = Tables->Model();
        const int col = m->Col(colDefault);
        // Set directly in the library, past the inspector's rule, so that two objects, one of them
        // a report, are default at once when the third is ticked.
        T(QStringLiteral("sales"))->setTblDefault(true);
        T(QStringLiteral("v_sales"))->setTblDefault(true);
        Select(QStringLiteral("customers"));
        Post(VgTable.get(), R(QStringLiteral("vgrTblDefault")), QStringLiteral("True"));
        // Covers reports and views as well as tables: customers must be the only default left.
        for (const auto &t : *P->Db()->Tables())
            QCOMPARE(t->TblDefault(), t->TblName() == QLatin1String("customers"));
        // Rows without a parent are groups and are skipped. For the others, column 0 holds the
        // name to compare with. A failing QCOMPARE only leaves the lambda, so the walk goes on,
        // but the failure is still recorded.
        m->ForEachRow([&](TGridRow *Row) {
            if (Row->Parent)
                QCOMPARE(Row->Text(col), BoolToText(Row->Text(0) == QLatin1String("customers")));
        });
        // Unticking clears only the current object.
        T(QStringLiteral("orders"))->setTblDefault(true);
        // Customers is still current. Had unticking cleared the flag everywhere, the default just
        // given to orders would be lost too.
        Post(VgTable.get(), R(QStringLiteral("vgrTblDefault")), QStringLiteral("False"));
        QVERIFY(!T(QStringLiteral("customers"))->TblDefault());
        QVERIFY(T(QStringLiteral("orders"))->TblDefault());
    }

    // The caption's editor (a text with buttons) stays open when the focus leaves it,
    // for the caption editor its button opens or a click in the object tree. Another
    // object shown meanwhile keeps its own caption when Escape is pressed there.
    void captionEditorLeftOpenDoesNotCarryToAnotherObject()
    {
        // The two captions differ, so text carried from one object to the other would be noticed.
        T(QStringLiteral("orders"))->SetPropertyValue(QStringLiteral("TblCaption"), QStringLiteral("Orders list"));
        T(QStringLiteral("customers"))->SetPropertyValue(QStringLiteral("TblCaption"), QStringLiteral("Customer list"));
        VgTable->show();
        // The editor needs a window on screen to take the focus and the keys.
        QVERIFY(QTest::qWaitForWindowExposed(VgTable.get()));
        Select(QStringLiteral("orders"));
        VgTable->EditRow(R(QStringLiteral("vgrTblCaption")));
        QVERIFY(VgTable->OpenEditor());
        // The editor is a text with buttons, so the line edit that takes the keys is a child of
        // it.
        QLineEdit *box = VgTable->OpenEditor()->findChild<QLineEdit *>();
        QVERIFY(box);
        box->setFocus();
        // End moves the cursor behind the existing text, so the typing is appended: "Orders list"
        // becomes "Orders list 2020".
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, QStringLiteral(" 2020"));
        // The text reaches the library while it is typed, without Enter or a change of focus. This
        // is why Escape has something to take back.
        QCOMPARE(T(QStringLiteral("orders"))->TblCaption(), QStringLiteral("Orders list 2020"));

        // The object changes while the caption's editor has not been closed by the user.
        Select(QStringLiteral("customers"));
        QCOMPARE(R(QStringLiteral("vgrTblCaption"))->Text(), QStringLiteral("Customer list"));
        // Accepts either outcome: the editor may be gone by now or still be open. If it is open,
        // Escape is pressed inside it, where a remembered old text would be written back.
        if (QWidget *open = VgTable->OpenEditor()) {
            QLineEdit *left = open->findChild<QLineEdit *>();
            QVERIFY(left);
            QTest::keyClick(left, Qt::Key_Escape);
        }
        // A second Escape goes to the grid itself, and after it no editor may be left.
        QTest::keyClick(VgTable.get(), Qt::Key_Escape);
        QVERIFY(!VgTable->OpenEditor());
        // Escape must not put "Orders list" into customers, nor undo what was already typed for
        // orders.
        QCOMPARE(T(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customer list"));
        QCOMPARE(T(QStringLiteral("orders"))->TblCaption(), QStringLiteral("Orders list 2020"));
        QCOMPARE(R(QStringLiteral("vgrTblCaption"))->Text(), QStringLiteral("Customer list"));

        // On the same object the editor stays, and Escape still takes back what was typed.
        VgTable->EditRow(R(QStringLiteral("vgrTblCaption")));
        box = VgTable->OpenEditor()->findChild<QLineEdit *>();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        // Gives "Customer lists", which is in the library at once, while the editor still
        // remembers "Customer list".
        QTest::keyClicks(box, QStringLiteral("s"));
        QCOMPARE(T(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customer lists"));
        // Reloading the same object must neither close the editor nor make it take the typed text
        // as its starting point. Escape below therefore returns to "Customer list".
        I->LoadTableOptions();
        QVERIFY(VgTable->OpenEditor());
        QTest::keyClick(VgTable->OpenEditor()->findChild<QLineEdit *>(), Qt::Key_Escape);
        QCOMPARE(T(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customer list"));
    }

    void pageLabels()
    {
        KXPTable *c = T(QStringLiteral("customers"));
        Select(QStringLiteral("customers"));
        QCOMPARE(R(QStringLiteral("vgrMultiPageLabels"))->Text(), QString());   // one page at most
        // ItemAt() counts from 1, so these are id, name and city, each put on a page of its own.
        c->Fields()->ItemAt(1)->setFldPageNo(1);
        c->Fields()->ItemAt(2)->setFldPageNo(2);
        c->Fields()->ItemAt(3)->setFldPageNo(3);
        // The stored labels are separated by bars, and the second one is left empty on purpose.
        c->setTblPageCaption(QStringLiteral("Main||Extra"));
        I->LoadTableOptions();
        // The empty label is filled in from its page number as "Page 2". The row lists the labels
        // with commas, and the one with a blank in it is quoted.
        QCOMPARE(R(QStringLiteral("vgrMultiPageLabels"))->Text(), QStringLiteral("Main,\"Page 2\",Extra"));
        QString caption;
        QStringList shown;
        // Takes the place of the dialog. It notes what it was given, leaves the labels as they are
        // and returns true, as for OK.
        I->ExecuteMultiPage = [&](const QString &Caption, QStringList &Labels) {
            caption = Caption;
            shown = Labels;
            return true;
        };
        I->vgrMultiPageLabelsEditPropertiesButtonClick(0);
        QCOMPARE(caption, QStringLiteral("Multi-Page - customers"));
        QCOMPARE(shown, QStringList({QStringLiteral("Main"), QStringLiteral("Page 2"), QStringLiteral("Extra")}));
        // Accepting stores the labels as shown, so the filled-in name becomes a real one:
        // "Main||Extra" turns into "Main|Page 2|Extra".
        QCOMPARE(c->TblPageCaption(), QStringLiteral("Main|Page 2|Extra"));
        // Cancel changes nothing.
        I->ExecuteMultiPage = [](const QString &, QStringList &Labels) { Labels = {QStringLiteral("x")}; return false; };
        // The hook has changed the list to "x" but returned false, so the result and not the list
        // must decide whether anything is stored.
        I->vgrMultiPageLabelsEditPropertiesButtonClick(0);
        QCOMPARE(c->TblPageCaption(), QStringLiteral("Main|Page 2|Extra"));
        // The second button asks for the caption editor of the page labels.
        QSignalSpy spy(I.get(), &TTableInspector::CaptionEditorRequested);
        // The spy has to exist before this call, as it records only signals sent after its
        // creation.
        I->vgrMultiPageLabelsEditPropertiesButtonClick(1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 15);
    }

    void rowsPerObjectKind()
    {
        // The selections below run from table to summary, crosstab, custom file and back to a
        // table. Their order matters, because rows are moved between categories and each kind has
        // to undo what the one before it did.
        Select(QStringLiteral("orders"));
        QVERIFY(Shown(R(QStringLiteral("vgrTblFilter"))));
        QVERIFY(Shown(R(QStringLiteral("vgrTableSort"))));
        QVERIFY(Shown(R(QStringLiteral("vgrTblBasicSearch"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblExportPageBreakCount"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrOutputFolder"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrRegisterMultiPage"))));
        // This row changes its place with the kind of object: under the list page for a table,
        // under the report settings for a report. The parent's name is therefore checked and not
        // just visibility.
        QCOMPARE(R(QStringLiteral("vgrTblShowBlankListPage"))->Parent()->Name, QStringLiteral("vgrListPage"));
        // A table offers three choices. The third, "Selected records", is missing for a report, as
        // checked further down.
        QCOMPARE(O(QStringLiteral("vgrExportType"))->Items.size(), 3);
        QCOMPARE(O(QStringLiteral("vgrSortType"))->Parent()->Name, QStringLiteral("vgrListPageOptions"));
        QVERIFY(VgOptions->isEnabled());

        // A summary report: Search holds only the extended rows; report settings shown.
        Select(QStringLiteral("sales"));
        // Rows about filtering and adding records make no sense for a report and are hidden, not
        // just emptied.
        QVERIFY(!Shown(R(QStringLiteral("vgrTblFilter"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblAdd"))));
        QVERIFY(Shown(R(QStringLiteral("vgrTblExtendedBasicSearch"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblBasicSearch"))));
        QVERIFY(Shown(R(QStringLiteral("vgrTblRptShowDetails"))));
        // Row sums belong to the crosstab, which is selected later and swaps this row with the one
        // for details.
        QVERIFY(!Shown(R(QStringLiteral("vgrTblRowSum"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblGenReport"))));
        QCOMPARE(R(QStringLiteral("vgrTblShowBlankListPage"))->Parent()->Name, QStringLiteral("vgrReportSettings"));
        // Moving the row is not enough: its new category has to be visible too, which Shown()
        // checks by walking up the parents.
        QVERIFY(Shown(R(QStringLiteral("vgrTblShowBlankListPage"))));
        QCOMPARE(O(QStringLiteral("vgrSortType"))->Parent()->Name, QStringLiteral("vgrReports"));
        QCOMPARE(O(QStringLiteral("vgrExportType"))->Parent()->Name, QStringLiteral("vgrReports"));
        QCOMPARE(O(QStringLiteral("vgrExportType"))->Items, QStringList({QStringLiteral("All pages"), QStringLiteral("Current page")}));
        // These rows still exist for a report but are null, so they carry no value.
        QVERIFY(O(QStringLiteral("vgrExportHTML"))->IsNull());
        QVERIFY(O(QStringLiteral("vgrExportXML"))->IsNull());
        QVERIFY(O(QStringLiteral("vgrExportCSV"))->IsNull());
        QVERIFY(Shown(O(QStringLiteral("vgrReports"))));
        QVERIFY(!Shown(O(QStringLiteral("vgrListPageOptions"))));

        Select(QStringLiteral("cross"));
        // Both are reports, so only the rows particular to each type change over between summary
        // and crosstab.
        QVERIFY(Shown(R(QStringLiteral("vgrTblRowSum"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblRptShowDetails"))));

        // A custom file: name, Generate, Caption, Default and "Use layout" only.
        Select(QStringLiteral("page"));
        QVERIFY(Shown(R(QStringLiteral("vgrTblCaption"))));
        QVERIFY(Shown(R(QStringLiteral("vgrTblDefault"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblFilter"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTableSort"))));
        QVERIFY(!Shown(R(QStringLiteral("vgrTblExtendedBasicSearch"))));
        // A custom file has no list, export or sort options, so the options inspector is switched
        // off as a whole instead of row by row.
        QVERIFY(!VgOptions->isEnabled());

        // Back to a table: the moved rows are back in place.
        Select(QStringLiteral("customers"));
        // Two other kinds came in between, so this also shows that the moves do not add up.
        QCOMPARE(R(QStringLiteral("vgrTblShowBlankListPage"))->Parent()->Name, QStringLiteral("vgrListPage"));
        QVERIFY(Shown(R(QStringLiteral("vgrTblFilter"))));
        QCOMPARE(O(QStringLiteral("vgrSortType"))->Parent()->Name, QStringLiteral("vgrListPageOptions"));
    }

    void registrationRowsOnlyForTheUserTable()
    {
        KXPProject *p = P->App()->Project();
        // Differs from the table's name only in its first letter, which is enough for the rows to
        // stay hidden.
        p->setUserTable(QStringLiteral("Customers"));
        Select(QStringLiteral("customers"));
        QVERIFY(!Shown(R(QStringLiteral("vgrRegisterMultiPage"))));   // names compare case-sensitively
        p->setUserTable(QStringLiteral("customers"));
        // The change was made in the project, so the inspector has to read again before the rows
        // appear.
        I->LoadTableOptions();
        QVERIFY(Shown(R(QStringLiteral("vgrRegisterMultiPage"))));
        QVERIFY(Shown(R(QStringLiteral("vgrReturnOnRegister"))));
        // The two rows write to the project and not to the table, as the checks below show. The
        // page's name is stored as a code: "View Page" becomes "_VIEW".
        Post(VgTable.get(), R(QStringLiteral("vgrReturnOnRegister")), QStringLiteral("View Page"));
        Post(VgTable.get(), R(QStringLiteral("vgrRegisterMultiPage")), QStringLiteral("True"));
        QCOMPARE(p->ReturnOnRegister(), QStringLiteral("_VIEW"));
        QVERIFY(p->RegisterMultiPage());
    }

    void useGlobalOffAsksOnlyWhenOptionsDiffer()
    {
        KXPTable *t = T(QStringLiteral("orders"));
        Select(QStringLiteral("orders"));
        // As long as the object follows the global options, its own rows can't be edited and their
        // category is greyed. Both have to change together with the switch.
        QVERIFY(O(QStringLiteral("vgrRecPerPage"))->ReadOnly());      // follows the global options
        QVERIFY(I->IsGreyed(O(QStringLiteral("vgrListPageOptions"))));
        // Equal options: no question.
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("False"));
        // A new table starts with the same options as the project, so there is nothing to copy and
        // no reason to ask.
        QVERIFY(!t->TblUseGlobalOptions());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QVERIFY(!O(QStringLiteral("vgrRecPerPage"))->ReadOnly());
        QVERIFY(!I->IsGreyed(O(QStringLiteral("vgrListPageOptions"))));
        // Switching on never asks.
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("True"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Only the inline-delete flag differs: still no question, the flag is kept.
        P->App()->Project()->setInlineDelete(true);
        // The project now says true and the table false, but this difference alone does not count
        // as different options.
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("False"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QVERIFY(!t->TblInlineDelete());
        // Different options: asked; No keeps the object's own values, Yes copies.
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("True"));
        // The table still has its own 20 records per page, so from here on the options really
        // differ.
        P->App()->Project()->setRecPerPage(50);
        // The question comes up while the value is being posted, so the answer has to be queued
        // before that.
        Env.Dialogs.Answer(mrNo);
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("False"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Text, QStringLiteral("Do you want to copy global settings as table-specific settings?"));
        // After No the object keeps its 20 although the project says 50.
        QCOMPARE(t->TblRecPerPage(), 20);
        // The question belongs to the step from on to off, so the switch has to go on again before
        // it can be asked a second time.
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("True"));
        Env.Dialogs.Answer(mrYes);
        Post(VgOptions.get(), O(QStringLiteral("vgrTableOptionsUseGlobal")), QStringLiteral("False"));
        QCOMPARE(t->TblRecPerPage(), 50);
        // Yes copies the whole set, including the inline-delete flag, although that flag does not
        // cause the question by itself.
        QVERIFY(t->TblInlineDelete());
        // The row shows the copied value without a reload from the test, so the inspector has to
        // refresh itself after copying.
        QCOMPARE(O(QStringLiteral("vgrRecPerPage"))->Value().toInt(), 50);
    }

    void optionEdits_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("stored");
        // Blanks around the commas are dropped, "5, 10 ,ALL" becoming "5,10,ALL", and a word is
        // accepted beside the numbers.
        QTest::newRow("page sizes without blanks") << "vgrPageSizes" << QVariant(QStringLiteral("5, 10 ,ALL")) << "TblPageSizes" << "5,10,ALL";
        // A choice is stored as a number, not as its words: NextPrev gives 2 and, in the next
        // case, None gives 0.
        QTest::newRow("pager style") << "vgrPagerStyle" << QVariant(QStringLiteral("NextPrev")) << "TblPagerStyle" << "2";
        QTest::newRow("sort type none") << "vgrSortType" << QVariant(QStringLiteral("None")) << "TblSortType" << "0";
        QTest::newRow("multi column") << "vgrMultiColumn" << QVariant(QStringLiteral("3")) << "TblMultiColumn" << "3";
        QTest::newRow("records per page") << "vgrRecPerPage" << QVariant(35) << "TblRecPerPage" << "35";
        // The stored column is plain text, and a boolean property reads "true" when turned into
        // text.
        QTest::newRow("check") << "vgrLinkButton" << QVariant(QStringLiteral("True")) << "TblLinkButton" << "true";
        QTest::newRow("current page") << "vgrExportType" << QVariant(QStringLiteral("Current page")) << "TblExportType" << "PAGE";
        // This choice is kept only for a table with key fields, which is why optionEdits() sets
        // one.
        QTest::newRow("selected with key") << "vgrExportType" << QVariant(QStringLiteral("Selected records")) << "TblExportType" << "SELECTED";
    }
    void optionEdits()
    {
        QFETCH(QString, row);
        QFETCH(QVariant, value);
        QFETCH(QString, property);
        QFETCH(QString, stored);
        KXPTable *t = T(QStringLiteral("orders"));
        // Done before the selection, because the rows are read-only while the object follows the
        // global options.
        t->setTblUseGlobalOptions(false);
        t->setTblKeyFields(QStringLiteral("no"));
        Select(QStringLiteral("orders"));
        Post(VgOptions.get(), O(row), value);
        QCOMPARE(t->GetPropertyValue(property).toString(), stored);
        // None of these edits may raise a question or warning, including the export of selected
        // records, since the key is set.
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void selectedRecordsWithoutKeyBecomesCurrentPage()
    {
        KXPTable *t = T(QStringLiteral("orders"));
        t->setTblUseGlobalOptions(false);
        // Cleared explicitly, because the schema gives orders a key field and the rule applies
        // only without one.
        t->setTblKeyFields(QString());
        Select(QStringLiteral("orders"));
        Post(VgOptions.get(), O(QStringLiteral("vgrExportType")), QStringLiteral("Selected records"));
        // The library gets the replacement and never ends up with SELECTED. The row's text has to
        // be corrected as well, or it would still show what was posted.
        QCOMPARE(t->TblExportType(), QStringLiteral("PAGE"));
        QCOMPARE(O(QStringLiteral("vgrExportType"))->Text(), QStringLiteral("Current page"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("This table has no primary key")));
    }

    void multipleColumnRejectsNonNumbers()
    {
        KXPTable *t = T(QStringLiteral("orders"));
        t->setTblUseGlobalOptions(false);
        // Starting from 2 tells a refused edit apart from one that fell back to another number:
        // after "two" is posted, 2 must still be there.
        t->setTblMultiColumn(2);
        Select(QStringLiteral("orders"));
        Post(VgOptions.get(), O(QStringLiteral("vgrMultiColumn")), QStringLiteral("two"));
        QCOMPARE(t->TblMultiColumn(), 2);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
    }

    void reportPrintAlsoSetsHtmlAndPdfWarns()
    {
        KXPTable *r = T(QStringLiteral("sales"));
        r->setTblUseGlobalOptions(false);
        // Both flags start cleared, so the HTML flag found set below can only come from ticking
        // Print.
        r->setTblExportPrint(false);
        r->setTblExportHTML(false);
        Select(QStringLiteral("sales"));
        Post(VgOptions.get(), O(QStringLiteral("vgrExportPrint")), QStringLiteral("True"));
        QVERIFY(r->TblExportPrint());
        QVERIFY(r->TblExportHTML());
        // The PDF row warns on ticking, even when nothing is missing; unticking is silent.
        Post(VgOptions.get(), O(QStringLiteral("vgrExportPDF")), QStringLiteral("True"));
        QVERIFY(r->TblExportPDF());
        // One message so far: ticking Print was silent. The count stays at 1 after unticking.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("Note that this feature requires PDF Export extension")));
        Post(VgOptions.get(), O(QStringLiteral("vgrExportPDF")), QStringLiteral("False"));
        QVERIFY(!r->TblExportPDF());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
    }

    void screenshotOfTheInspectors()
    {
        // This window becomes the parent of both grids for the length of the test only.
        QWidget w;
        auto *l = new QHBoxLayout(&w);
        VgTable->setParent(&w);
        VgOptions->setParent(&w);
        // The stretch factors 3 and 2 are what the width check below relies on.
        l->addWidget(VgTable.get(), 3);
        l->addWidget(VgOptions.get(), 2);
        // Takes the grids out again before the window is destroyed, since a parent deletes its
        // children and the unique pointers would delete them a second time. It is declared after
        // the window, so its destructor runs first, also when a failed check returns early.
        struct TUnparent {
            QWidget *A, *B;
            ~TUnparent() { A->setParent(nullptr); B->setParent(nullptr); }
        } unparent{VgTable.get(), VgOptions.get()};
        w.resize(900, 700);
        Select(QStringLiteral("orders"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Both inspectors share the width three to two; each shows its first category in
        // view on the button colour; the row captions are whole.
        QVERIFY(VgTable->isVisible() && VgOptions->isVisible());
        // Widths of three to two make both products equal, for example 540 * 2 and 360 * 3, both
        // 1080. Moving one pixel from one grid to the other changes the difference by 5, so the
        // limit lets the split be off by up to five pixels.
        QVERIFY(qAbs(VgTable->width() * 2 - VgOptions->width() * 3) < 30);
        QVERIFY(VgTable->height() > 600);
        for (TPropertyGrid *g : {VgTable.get(), VgOptions.get()}) {
            // No row selected: the category shows its own colour, not the highlight.
            g->selectionModel()->clear();
            const QImage shot = g->viewport()->grab().toImage();
            QModelIndex first;
            // Stops at the first category that is not hidden. The index kept is that of column 1,
            // so the colour is later read from the value side and not from the caption.
            for (int r = 0; r < g->Model()->rowCount() && !first.isValid(); ++r)
                if (!g->isRowHidden(r, QModelIndex()) && g->Model()->RowOf(g->Model()->index(r, 0))->IsCategory)
                    first = g->Model()->index(r, 1);
            QVERIFY(first.isValid());
            const QRect head = g->visualRect(first);
            // The heading has to lie inside the viewport from top to bottom, or the pixel read
            // below would be outside the picture.
            QVERIFY(head.top() >= 0 && head.bottom() < g->viewport()->height());
            // The rectangle is in logical pixels and the picture in device pixels, so the point is
            // scaled: at a ratio of 2, (296, 10) is read at (592, 20). Four pixels in from the
            // right keeps clear of the cell's edge.
            QCOMPARE(shot.pixelColor((QPointF(head.right() - 4, head.center().y()) * shot.devicePixelRatio()).toPoint()),
                     g->palette().color(QPalette::Button));
        }
        for (const char *name : {"vgrTblCaption", "vgrTblFilter"})
            if (TPropRow *row = VgTable->Row(QString::fromLatin1(name)); row && row->Visible()) {
                // Only a visible row has a usable rectangle, which is why the condition above
                // checks for it first.
                const QRect caption = VgTable->visualRect(VgTable->Model()->IndexOf(row, 0));
                // Leaves 6 pixels beside the text: a caption 94 pixels wide needs a column of at
                // least 100.
                QVERIFY2(VgTable->fontMetrics().horizontalAdvance(row->Caption) + 6 <= caption.width(), name);
            }
        // Without this variable the value is empty and no picture is written. The folder has to
        // exist already, because saving does not create it.
        const QString dir = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!dir.isEmpty()) {
            w.grab().save(dir + QStringLiteral("/tableinspector_table.png"));
            // Selected again for the second picture, since a report shows other rows than a table.
            Select(QStringLiteral("sales"));
            w.grab().save(dir + QStringLiteral("/tableinspector_report.png"));
        }
    }
};

// Followed by the moc output for the class above, which is declared in this source file and not in
// a header.
VBX_TEST_MAIN(TestTableInspectorUi)
#include "tst_tableinspector_ui.moc"
