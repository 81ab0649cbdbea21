/*
 * Drives the tables grid controller with a real grid, a small library of objects and a host that
 * records the calls it gets. Before each test init builds all of these and fills the rows; the
 * tests then click, type or drag, either by calling the controller's handlers or by sending mouse
 * and key events to the grid. Afterwards they compare the places that must agree: the object in
 * the library, the cell in the model, the summary on the group row, and the host calls or dialog
 * messages. A value set directly on a library object reaches the grid only after its row is loaded
 * or the grid is refreshed.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/TablesGridController.h"
#include "widgets/BandedGrid.h"
#include "designer/TableOrder.h"
#include "designer/FieldsGridRules.h"
#include <QTreeView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

// The tables grid: bands and columns, group check states, what each object kind may
// edit, text edits written to the library, the check-box commands and the refresh.
class TestTablesGridUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    std::unique_ptr<TDesignerProject> P;
    std::unique_ptr<TRecordingHost> Host;
    std::unique_ptr<TDesignerState> State;
    std::unique_ptr<TBandedGrid> Grid;
    // Declared last so that it is destroyed first: it is built on references to the project's
    // parts, the host and the state, and on a plain pointer to the grid.
    std::unique_ptr<TTablesGridController> C;

    // The model is reached through the controller, so this and the helpers below work only once
    // init has created C.
    TTablesGridModel *M() const { return C->Model(); }
    TGridRow *Row(const QString &Name) const { return M()->FindObjectRow(Name); }
    // FindRow takes an object name here, and other tests also pass it group names. Col turns the
    // column constant into the model's column index, so the constant is not used as an index
    // itself.
    QString CellOf(const QString &Name, TTablesColumn Col) const { return M()->Cell(M()->FindRow(Name), M()->Col(Col)); }
    QString GroupCell(const QString &Group, TTablesColumn Col) const { return M()->Cell(M()->GroupRow(Group), M()->Col(Col)); }

    // The grid shown and active, its groups open.
    bool ShowActiveGrid()
    {
        Grid->resize(1100, 400);
        Grid->show();
        Grid->activateWindow();
        // Keys and cell editors need the active window. QVERIFY returns without a value and cannot
        // stand in a bool function, so a failure is handed back for the caller to verify.
        if (!QTest::qWaitForWindowActive(Grid.get()))
            return false;
        // Object rows are children of the group rows. Under a closed group they have no rectangle
        // to click on.
        Grid->ExpandGroups();
        return true;
    }
    // The open editor (one closed before may wait for its deletion).
    QWidget *OpenEditor() const
    {
        // Item view editors are children of the viewport. The search goes down through all levels,
        // so the line edit inside a spin box would be found as well.
        for (QLineEdit *e : Grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }

private slots:
    void init()
    {
        // Env lives as long as the test object, so messages from the test before must be dropped
        // here.
        Env.Dialogs.Clear();
        TSchema s;
        // Three tables and one view. Together with the report, the custom file and the custom view
        // added below, five of the six groups have an object, and Linked Tables stays empty for
        // the tests of an empty group.
        s.Tables = {SchemaTable(QStringLiteral("customers"), {SchemaField(QStringLiteral("id"), 3, 0, true), SchemaField(QStringLiteral("name"), 200, 50)}),
                    SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("no"), 3, 0, true), SchemaField(QStringLiteral("total"), 131)}),
                    SchemaTable(QStringLiteral("products"), {SchemaField(QStringLiteral("sku"), 200, 10, true)}),
                    SchemaTable(QStringLiteral("v_sales"), {SchemaField(QStringLiteral("total"), 131)}, true)};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        KXPTable *rep = P->App()->AddReport(QStringLiteral("sales"), QStringLiteral("orders"));
        rep->setTblReportType(QStringLiteral("summary"));
        // A custom file is created as a report without a source table. The type "custom" is what
        // later puts it under Custom Files instead of Reports.
        KXPTable *page = P->App()->AddReport(QStringLiteral("page"), QString());
        page->setTblReportType(QStringLiteral("custom"));
        P->Db()->Tables()->Add(QStringLiteral("cv_top"), KXPTableKind::CustomView);
        P->RegisterObjects();
        Host = std::make_unique<TRecordingHost>();
        Host->App = P->App();
        State = std::make_unique<TDesignerState>();
        Grid = std::make_unique<TBandedGrid>();
        C = std::make_unique<TTablesGridController>(*P->Ctx, *P->Cur, *Host, *State, Grid.get());
        // Possible only now, because M() asks the controller for the model. For the same reason
        // the rows are filled after the controller exists.
        Host->TablesModel = M();
        C->UpdateTableGridIndexes();
        P->FillTablesGrid(*M());
    }
    void cleanup()
    {
        // The controller goes before the grid and the project it was built on. Host and State stay
        // until the next init replaces them.
        C.reset();
        Grid.reset();
        P.reset();
    }

    void bandsAndColumns()
    {
        QCOMPARE(M()->ColumnCount(), int(TablesColumnCount));
        QCOMPARE(M()->BandCount(), 11);
        QCOMPARE(M()->Band(0).Caption, QStringLiteral("Table"));
        QCOMPARE(M()->Band(10).Caption, QStringLiteral("Email Notification"));
        QCOMPARE(M()->Col(colTableName), 0);
        QCOMPARE(M()->Col(colEmailOnEdit), 47);
        QCOMPARE(M()->Column(M()->Col(colTableDeleteModal)).Caption, QStringLiteral("Inline (Modal)"));
        QCOMPARE(M()->CheckBoxColumns().size(), 39);
        // The hidden search column and Default are not in the check-box list. Default can still be
        // clicked, but it follows its own rule of one object at most, which
        // dependentOptionsAndDefault checks.
        QVERIFY(!M()->IsCheckBoxColumn(M()->Col(colTableSearch)));
        QVERIFY(!M()->IsCheckBoxColumn(M()->Col(colDefault)));
        QCOMPARE(M()->ReportColumns().size(), 5);
        QVERIFY(Grid->isColumnHidden(M()->Col(colTableSearch)));
        QCOMPARE(Grid->FrozenColumns(), QList<int>{0});
        QCOMPARE(Grid->objectName(), QStringLiteral("tlTables"));
        // Six group rows, one row per object under its group.
        QCOMPARE(M()->TopRowCount(), 6);
        // The view, the custom view and the two report objects are not counted here; they have
        // groups of their own. Linked Tables has a row too, although it has no children.
        QCOMPARE(M()->GroupRow(ObjectGroups::Tables)->Children.size(), size_t(3));
        // Made by AddReport like "sales", yet grouped by its report type.
        QCOMPARE(M()->GroupOf(Row(QStringLiteral("page"))), ObjectGroups::CustomFiles);
        QCOMPARE(M()->GroupOf(Row(QStringLiteral("sales"))), ObjectGroups::Reports);
        QCOMPARE(M()->GroupOf(Row(QStringLiteral("cv_top"))), ObjectGroups::CustomViews);
        QCOMPARE(Row(QStringLiteral("v_sales"))->Image, 27);
    }

    // A report's row shows "False" in the editable and table-only columns whatever
    // the report's settings hold; the search texts are empty and fields per row 0.
    void reportRowsShowFalse_data()
    {
        // The column constant travels as a plain int, which QTest can store without a metatype
        // declaration, and is cast back in the test.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("add") << int(colTableAdd) << "False";
        QTest::newRow("edit") << int(colTableEdit) << "False";
        QTest::newRow("audit") << int(colAuditTrail) << "False";
        QTest::newRow("view") << int(colTableView) << "False";
        QTest::newRow("quick search") << int(colTableQuickSearch) << "False";
        QTest::newRow("search modal") << int(colTableSearchModal) << "False";
        QTest::newRow("inline delete") << int(colTableDeleteModal) << "False";
        QTest::newRow("search default") << int(colTableSearchDefault) << "";
        QTest::newRow("fields per row") << int(colTableSearchFieldsPerRow) << "0";
        QTest::newRow("generate") << int(colGenerate) << "True";
        QTest::newRow("detail view") << int(colDetailView) << "True";
    }
    void reportRowsShowFalse()
    {
        QFETCH(int, column);
        QFETCH(QString, shown);
        KXPTable *rep = P->Db()->Table(QStringLiteral("sales"));
        // The options are switched on in the library, so a "False" in the cell can only come from
        // the rule for reports and not from the setting. Generate and Detail View do apply to
        // reports and therefore show "True".
        rep->setTblAdd(true);
        rep->setTblEdit(true);
        rep->setTblAuditTrail(true);
        rep->setTblView(true);
        rep->setTblBasicSearch(true);
        rep->setTblModalSearch(true);
        rep->setTblInlineDelete(true);
        rep->setTblGen(true);
        rep->setTblDetailView(true);
        rep->setTblBasicSearchDefault(QStringLiteral("x"));
        // The setters change only the library object. Loading the row again is what brings the
        // values, or their replacements, into the cells.
        M()->LoadRow(Row(QStringLiteral("sales")), *rep);
        QCOMPARE(CellOf(QStringLiteral("sales"), TTablesColumn(column)), shown);
    }

    void groupCheckStates()
    {
        // Defaults: Generate on for all, Grid Add off for all; Linked Tables is empty.
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGenerate), QStringLiteral("True"));
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGridAdd), QStringLiteral("False"));
        // With no objects to sum up, the group shows a plain "False" and an unticked box, not the
        // mixed state.
        QCOMPARE(GroupCell(ObjectGroups::LinkedTables, colGenerate), QStringLiteral("False"));
        QCOMPARE(M()->CheckState(M()->GroupRow(ObjectGroups::LinkedTables), M()->Col(colGenerate)), QVariant(Qt::Unchecked));
        // One of the three tables now differs. Loading its row also renews the group's summary,
        // which is empty text together with a partly ticked box.
        P->Table(QStringLiteral("orders"))->setTblGridAdd(true);
        C->LoadRow(QStringLiteral("orders"));
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGridAdd), QString());
        QCOMPARE(M()->CheckState(M()->GroupRow(ObjectGroups::Tables), M()->Col(colGridAdd)), QVariant(Qt::PartiallyChecked));
        // Default is never summed up on group rows.
        QVERIFY(!M()->CheckState(M()->GroupRow(ObjectGroups::Tables), M()->Col(colDefault)).isValid());
    }

    void groupGenerateSetsEveryObjectAndShowsPartly()
    {
        // Untick the whole group, then tick it again; then untick one object.
        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Tables), M()->Col(colGenerate));
        // Generate starts as "True" for the whole group, so the first click switches it off for
        // the three tables, in the library as well as in their cells.
        for (const QString &n : {QStringLiteral("customers"), QStringLiteral("orders"), QStringLiteral("products")}) {
            QVERIFY(!P->Table(n)->TblGen());
            QCOMPARE(CellOf(n, colGenerate), QStringLiteral("False"));
        }
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGenerate), QStringLiteral("False"));
        QVERIFY(P->Table(QStringLiteral("v_sales"))->TblGen()); // other groups untouched
        // The text after the blank is the object name, and it is empty when a whole group was
        // changed. The trailing blank is part of the recorded call and must stay for the match. A
        // click on one object records its name, as with orders further down.
        QVERIFY(Host->Calls.contains(QStringLiteral("RefreshObjectStateIcons ")));

        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Tables), M()->Col(colGenerate));
        QVERIFY(P->Table(QStringLiteral("orders"))->TblGen());
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGenerate), QStringLiteral("True"));

        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colGenerate));
        QVERIFY(!P->Table(QStringLiteral("orders"))->TblGen());
        // Two of the three tables are still ticked, so the summary is neither "True" nor "False".
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGenerate), QString());
        QCOMPARE(M()->CheckState(M()->GroupRow(ObjectGroups::Tables), M()->Col(colGenerate)), QVariant(Qt::PartiallyChecked));
        QVERIFY(Host->Calls.contains(QStringLiteral("RefreshObjectStateIcons orders")));
        // The flag in the shared state must be down again once the click has been handled.
        QCOMPARE(State->TreeBusy, false);

        // A partly-set group becomes all ticked on a click.
        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Tables), M()->Col(colGenerate));
        QVERIFY(P->Table(QStringLiteral("orders"))->TblGen());
        QCOMPARE(GroupCell(ObjectGroups::Tables, colGenerate), QStringLiteral("True"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void clickOnGridCellRunsTheCommand()
    {
        Grid->resize(900, 400);
        Grid->show();
        // The row rectangles used for the click exist only after the window has been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        TGridRow *row = Row(QStringLiteral("customers"));
        const QModelIndex i = M()->IndexOf(row, M()->Col(colGenerate));
        // The cell has to be inside the viewport, otherwise the click would go to a point where it
        // is not drawn.
        Grid->scrollTo(i);
        const QRect r = Grid->visualRect(i);
        QVERIFY(r.isValid());
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, r.center());
        // One click has two effects: it moves the focus to the row and it runs the command of the
        // check-box column. The checks that follow cover both, and also the host being told to
        // select the matching tree node by group and name.
        QCOMPARE(Grid->FocusedRow(), row);
        QVERIFY(!P->Table(QStringLiteral("customers"))->TblGen());
        QCOMPARE(CellOf(QStringLiteral("customers"), colGenerate), QStringLiteral("False"));
        // The grid followed the focus: the library's current object is the clicked one.
        QCOMPARE(P->Cur->GetCurrentTable()->TblName(), QStringLiteral("customers"));
        QVERIFY(Host->Calls.contains(QStringLiteral("SelectTreeNode Tables/customers")));
        // A right click changes nothing.
        QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, r.center());
        // The left click has left Generate off, so a right click that also toggled it would show
        // up here as on.
        QVERIFY(!P->Table(QStringLiteral("customers"))->TblGen());
    }

    void dependentOptionsAndDefault()
    {
        KXPTable *o = P->Table(QStringLiteral("orders"));
        // Switching Add off takes Copy along, and the Copy cell of the same row must be renewed
        // although another cell was clicked. The other tables keep Copy, so the group turns mixed.
        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colTableAdd));
        QVERIFY(!o->TblAdd());
        QVERIFY(!o->TblCopy());
        QCOMPARE(CellOf(QStringLiteral("orders"), colTableCopy), QStringLiteral("False"));
        QCOMPARE(GroupCell(ObjectGroups::Tables, colTableCopy), QString());
        // The other direction: switching Copy on brings Add back. The pair Inline Add and Inline
        // Copy follows the same rule below.
        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colTableCopy));
        QVERIFY(o->TblAdd() && o->TblCopy());
        QCOMPARE(CellOf(QStringLiteral("orders"), colTableAdd), QStringLiteral("True"));

        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colInlineCopy));
        QVERIFY(o->TblInlineAdd() && o->TblInlineCopy());
        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colInlineAdd));
        QVERIFY(!o->TblInlineAdd() && !o->TblInlineCopy());
        QCOMPARE(CellOf(QStringLiteral("orders"), colInlineCopy), QStringLiteral("False"));

        // At most one default object, reports included.
        P->Table(QStringLiteral("sales"))->setTblDefault(true);
        C->tlTablesMouseUp(Row(QStringLiteral("customers")), M()->Col(colDefault));
        QVERIFY(P->Table(QStringLiteral("customers"))->TblDefault());
        QVERIFY(!P->Table(QStringLiteral("sales"))->TblDefault());
        QCOMPARE(CellOf(QStringLiteral("sales"), colDefault), QStringLiteral("False"));
        // A click on the current default clears it, so having no default object at all is a valid
        // state.
        C->tlTablesMouseUp(Row(QStringLiteral("customers")), M()->Col(colDefault));
        QVERIFY(!P->Table(QStringLiteral("customers"))->TblDefault());
    }

    void warningsOnlyWarn()
    {
        // Views: one warning for the whole group; none for Grid Add on the group.
        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Views), M()->Col(colTableAdd));
        QCOMPARE(Env.Dialogs.Messages.size(), 0); // already all ticked: the click unticks
        // The second click ticks Add again, and only this direction warns. The group gives one
        // message for the whole click, not one for each view.
        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Views), M()->Col(colTableAdd));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("Databases usually do not allow updates to a view")));
        Env.Dialogs.Clear();
        // Grid Add was off, so this click switches it on, and it does so without a message.
        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Views), M()->Col(colGridAdd));
        QCOMPARE(Env.Dialogs.Messages.size(), 0);
        // Email without addresses: warned, set all the same.
        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colEmailOnEdit));
        // The message does not stop the command: the option is set although the warning appears.
        QVERIFY(P->Table(QStringLiteral("orders"))->TblSendMailOnEdit());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("Make sure you have enter both sender")));
    }

    void reportRowsRefuseOtherColumns_data()
    {
        // The row column holds an object name or a group name. Both are refused in the same way,
        // with the text chosen by the kind of object.
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("report add") << "sales" << int(colTableAdd) << "The setting is not applicable to reports.";
        QTest::newRow("reports group add") << "Reports" << int(colTableAdd) << "The setting is not applicable to reports.";
        QTest::newRow("custom file view") << "page" << int(colTableView) << "The setting is not applicable to Custom Files.";
        QTest::newRow("report filter") << "sales" << int(colFilter)
                                       << "Report does not support Filter, but you can setup Filter in the source table.";
        QTest::newRow("custom view sort") << "cv_top" << int(colTableSort)
                                          << "Custom View does not support Sort, you should use an ORDER BY clause in your SQL.";
    }
    void reportRowsRefuseOtherColumns()
    {
        QFETCH(QString, row);
        QFETCH(int, column);
        QFETCH(QString, message);
        // For the group name "Reports" there is no table and this is null, hence the checks of t
        // below. FindRow, in contrast, finds group rows as well.
        KXPTable *t = P->Table(row);
        const bool before = t ? t->TblAdd() : false;
        C->tlTablesMouseUp(M()->FindRow(row), M()->Col(TTablesColumn(column)));
        // Comparing the whole list also proves that the refusal is shown once and with no second
        // message.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{message});
        if (t)
            QCOMPARE(t->TblAdd(), before);
        // Report columns apply: Generate on the Reports group changes every report.
        Env.Dialogs.Clear();
        // The same group row accepts a column that does apply to reports, so the refusal depends
        // on the column and not on the row alone. Generate was on, so the click switches it off.
        C->tlTablesMouseUp(M()->GroupRow(ObjectGroups::Reports), M()->Col(colGenerate));
        QVERIFY(!P->Table(QStringLiteral("sales"))->TblGen());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Non-report columns show no box on report rows.
        QVERIFY(!M()->CheckState(Row(QStringLiteral("sales")), M()->Col(colTableAdd)).isValid());
        QCOMPARE(M()->CheckState(Row(QStringLiteral("sales")), M()->Col(colGenerate)), QVariant(Qt::Unchecked));
    }

    // The search texts Default Value, Search type and Fields Per Row are no settings of
    // reports and custom files: a click on one of their cells says so and changes nothing.
    void reportRowsRefuseSearchTexts_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        const QString report = QStringLiteral("The setting is not applicable to reports.");
        const QString file = QStringLiteral("The setting is not applicable to Custom Files.");
        // Each of the three columns is tried on a report, on the Reports group and on a custom
        // file, which gives nine rows with tags such as "report Search type". The joined tag is a
        // temporary that lives until the end of the statement, and newRow keeps its own copy.
        for (const auto &[name, column] : {std::pair{"Default Value", colTableSearchDefault},
                                           std::pair{"Search type", colTableSearchType},
                                           std::pair{"Fields Per Row", colTableSearchFieldsPerRow}}) {
            QTest::newRow(QByteArray("report ").append(name).constData()) << "sales" << int(column) << report;
            QTest::newRow(QByteArray("reports group ").append(name).constData()) << "Reports" << int(column) << report;
            QTest::newRow(QByteArray("custom file ").append(name).constData()) << "page" << int(column) << file;
        }
    }
    void reportRowsRefuseSearchTexts()
    {
        QFETCH(QString, row);
        QFETCH(int, column);
        QFETCH(QString, message);
        KXPTable *t = P->Table(row);
        if (t) {
            // Recognisable values, so that a change by the click would be noticed. The group row
            // has no object and skips this step.
            t->setTblBasicSearchDefault(QStringLiteral("x"));
            t->setTblBasicSearchType(QStringLiteral("AND"));
            t->setTblExtSearchFldPerRow(3);
        }
        QVERIFY(ShowActiveGrid());
        const QModelIndex i = M()->IndexOf(M()->FindRow(row), M()->Col(TTablesColumn(column)));
        Grid->scrollTo(i);
        const QRect r = Grid->visualRect(i);
        QVERIFY(r.isValid());
        // A real click instead of a call to the handler, because the test must also show that the
        // grid opens no editor on the refused cell.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(Grid->FocusedRow(), M()->FindRow(row));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{message});
        QVERIFY(!OpenEditor());
        if (t) {
            QCOMPARE(t->TblBasicSearchDefault(), QStringLiteral("x"));
            QCOMPARE(t->TblBasicSearchType(), QStringLiteral("AND"));
            QCOMPARE(t->TblExtSearchFldPerRow(), 3);
        }
        // The name cell is no setting: it says nothing.
        Env.Dialogs.Clear();
        // The messages were cleared just before, so a text appearing now could come only from the
        // click on the name.
        const QModelIndex name = M()->IndexOf(M()->FindRow(row), M()->Col(colTableName));
        Grid->scrollTo(name);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(name).center());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void editableCells_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("editable");
        // Whether a cell takes typing depends on row and column together. The Tables group accepts
        // a search type but no caption; a report accepts a sort but no filter; a custom file
        // accepts a caption but no sort. Check-box cells are not editable in this sense, since a
        // click toggles them without an editor.
        QTest::newRow("group filter") << "Reports" << int(colFilter) << false;
        QTest::newRow("group caption") << "Tables" << int(colTableCaption) << false;
        QTest::newRow("group search type") << "Tables" << int(colTableSearchType) << true;
        QTest::newRow("report group search type") << "Reports" << int(colTableSearchType) << false;
        QTest::newRow("report sort") << "sales" << int(colTableSort) << true;
        QTest::newRow("report filter") << "sales" << int(colFilter) << false;
        QTest::newRow("report search default") << "sales" << int(colTableSearchDefault) << false;
        QTest::newRow("custom view filter") << "cv_top" << int(colFilter) << false;
        QTest::newRow("custom view sort") << "cv_top" << int(colTableSort) << false;
        QTest::newRow("custom file caption") << "page" << int(colTableCaption) << true;
        QTest::newRow("custom file sort") << "page" << int(colTableSort) << false;
        QTest::newRow("table filter") << "orders" << int(colFilter) << true;
        QTest::newRow("table name") << "orders" << int(colTableName) << false;
        QTest::newRow("table check box") << "orders" << int(colTableAdd) << false;
        QTest::newRow("table fields per row") << "orders" << int(colTableSearchFieldsPerRow) << true;
    }
    void editableCells()
    {
        QFETCH(QString, row);
        QFETCH(int, column);
        QFETCH(bool, editable);
        // The flag is read from the model, so the rule is tested without opening an editor.
        const QModelIndex i = M()->IndexOf(M()->FindRow(row), M()->Col(TTablesColumn(column)));
        QCOMPARE(bool(M()->flags(i) & Qt::ItemIsEditable), editable);
    }

    void textEditsReachTheLibraryAndSurviveSaving()
    {
        // Goes through setData with the edit role, the way an item view's editor hands over its
        // text. The result says whether the model accepted the value.
        const auto edit = [this](const QString &Name, TTablesColumn Col, const QString &Text) {
            return M()->setData(M()->IndexOf(Row(Name), M()->Col(Col)), Text, Qt::EditRole);
        };
        QVERIFY(edit(QStringLiteral("orders"), colTableCaption, QStringLiteral("Open orders")));
        QVERIFY(edit(QStringLiteral("orders"), colFilter, QStringLiteral("total > 0")));
        // The cell works with the readable text while the library stores a code: "Any word" is
        // checked as "OR" below.
        QVERIFY(edit(QStringLiteral("orders"), colTableSearchType, QStringLiteral("Any word")));
        QVERIFY(edit(QStringLiteral("orders"), colTableSearchFieldsPerRow, QStringLiteral("3")));
        QVERIFY(!edit(QStringLiteral("sales"), colFilter, QStringLiteral("x"))); // refused for reports
        KXPTable *o = P->Table(QStringLiteral("orders"));
        QCOMPARE(o->TblCaption(), QStringLiteral("Open orders"));
        QCOMPARE(o->TblFilter(), QStringLiteral("total > 0"));
        QCOMPARE(o->TblBasicSearchType(), QStringLiteral("OR"));
        QCOMPARE(o->TblExtSearchFldPerRow(), 3);
        QVERIFY(P->Table(QStringLiteral("sales"))->TblFilter().isEmpty());

        // The project is saved and opened in a second KXP object with the same configuration
        // folder. The values compared afterwards therefore come from the file and not from the
        // objects edited above.
        const QString file = Env.Dir.filePath(QStringLiteral("shop.kxz"));
        QVERIFY2(P->App()->SaveProject(file), qPrintable(P->App()->LastError));
        KXP reopened;
        reopened.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY2(reopened.OpenProject(file, false), qPrintable(reopened.LastError));
        const KXPTable *r = reopened.Database()->Table(QStringLiteral("orders"));
        QVERIFY(r);
        QCOMPARE(r->TblCaption(), QStringLiteral("Open orders"));
        QCOMPARE(r->TblFilter(), QStringLiteral("total > 0"));
        QCOMPARE(r->TblBasicSearchType(), QStringLiteral("OR"));

        // A non-empty search default reminds that it is an expression; an empty one not.
        C->tlTablesEdited(M()->Col(colTableSearchDefault), QString());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        C->tlTablesEdited(M()->Col(colTableSearchDefault), QStringLiteral("1"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.contains(QStringLiteral("'Default value'")));
    }

    void showTableGridRefreshesAndShowsTheTablesTab()
    {
        // Both values are changed behind the grid's back, so the cells are out of date until
        // ShowTableGrid reads the library again.
        P->Table(QStringLiteral("products"))->setTblCaption(QStringLiteral("Goods"));
        P->Table(QStringLiteral("products"))->setTblView(false);
        P->Db()->Tables()->Select(QStringLiteral("products"));
        C->ShowTableGrid();
        QCOMPARE(CellOf(QStringLiteral("products"), colTableCaption), QStringLiteral("Goods"));
        // View is now off for one of the three tables, and the refresh must renew the group
        // summary as well as the row.
        QCOMPARE(GroupCell(ObjectGroups::Tables, colTableView), QString());
        QVERIFY(Host->Tabs[TDesignerHost::tabTables]);
        for (auto t : {TDesignerHost::tabFields, TDesignerHost::tabTable, TDesignerHost::tabCharts, TDesignerHost::tabCode,
                       TDesignerHost::tabUnsupportedFields})
            QVERIFY(!Host->Tabs[t]);
        QCOMPARE(Host->ActiveTab, int(TDesignerHost::tabTables));
        QVERIFY(Host->GridsPage);
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("products")));
        // The refresh also moves the focus to the current object, yet the options must be loaded
        // once and not twice.
        QCOMPARE(Host->Count(QStringLiteral("LoadTableOptions")), 1);
        QCOMPARE(P->Cur->GetCurrentTable()->TblName(), QStringLiteral("products"));
        // The current object already focused: its options are read again all the same,
        // with what the grid's refresh read.
        C->ShowTableGrid();
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("products")));
        QCOMPARE(Host->Count(QStringLiteral("LoadTableOptions")), 2);
        // An empty grid does nothing.
        Host->Calls.clear();
        // Without rows the method has to return before its first call to the host, which is why
        // the recorded calls are cleared just above.
        M()->Clear();
        C->ShowTableGrid();
        QVERIFY(Host->Calls.isEmpty());
    }

    void saveTableOrderFollowsTheRows()
    {
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        TGridRow *group = M()->GroupRow(ObjectGroups::Tables);
        // The position counts within the group, so 0 puts products in front of customers and
        // orders. SaveTableOrder then numbers the rows from the top: products 1, customers 2,
        // orders 3.
        M()->MoveRow(Row(QStringLiteral("products")), 0);
        C->SaveTableOrder();
        QCOMPARE(P->Table(QStringLiteral("products"))->TblOrder(), 1);
        QCOMPARE(P->Table(QStringLiteral("customers"))->TblOrder(), 2);
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblOrder(), 3);
        QCOMPARE(group->Children.front()->Text(0), QStringLiteral("products"));
        // Saving the order must not change which object is current, although the numbers of other
        // objects are written.
        QCOMPARE(P->Cur->GetCurrentTable()->TblName(), QStringLiteral("orders"));
    }

    void multiSelectOnlyOnTheNameColumn()
    {
        Grid->FocusRow(Row(QStringLiteral("orders")));
        // Selecting several rows depends on the focused column. It is switched off outside the
        // name column and must come back when the focus returns there.
        Grid->SetFocusedColumn(M()->Col(colFilter));
        QVERIFY(!Grid->MultiSelect());
        Grid->SetFocusedColumn(M()->Col(colTableName));
        QVERIFY(Grid->MultiSelect());
    }

    void incrementalSearchAndHeaderMenu()
    {
        Grid->FocusRow(M()->GroupRow(ObjectGroups::Tables));
        Grid->SetFocusedColumn(0);
        // The search ignores letter case and goes beyond the group it starts in: "v_" is found
        // among the views. A text without a match reports false.
        QVERIFY(Grid->IncrementalSearch(QStringLiteral("PRO")));
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("products")));
        QVERIFY(Grid->IncrementalSearch(QStringLiteral("v_")));
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("v_sales")));
        QVERIFY(!Grid->IncrementalSearch(QStringLiteral("zzz")));

        Grid->resize(900, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        const int col = M()->Col(colTableCaption);
        // Four pixels inside the section, and for the menu four pixels above the header's lower
        // edge. That point lies in the row of column captions, since the bands take the upper part
        // of the header.
        const int x = Grid->header()->sectionViewportPosition(col) + 4;
        Grid->PrepareHeaderMenu(QPoint(x, Grid->header()->height() - 4));
        QCOMPARE(Grid->FocusedColumn(), col);
        QVERIFY(Grid->HeaderMenu()->actions().first()->isEnabled());
        Grid->FitColumns();
        QVERIFY(Grid->columnWidth(0) > Grid->fontMetrics().horizontalAdvance(QStringLiteral("customers")));
        // Much wider than before, so that the columns have to be stretched to fill the grid.
        // Hidden columns keep a width of their own and must be left out of the sum.
        Grid->resize(3000, 400);
        Grid->AutoWidth();
        int total = 0;
        for (int c = 0; c < M()->ColumnCount(); ++c)
            if (!Grid->isColumnHidden(c))
                total += Grid->columnWidth(c);
        QCOMPARE(total, Grid->viewport()->width());
        // The band captions sit above their columns.
        QVERIFY(Grid->BandedHeader()->BandRect(1).contains(QPoint(x, 2)));
    }

    void failedLoadOnDemandChangesNothing()
    {
        KXPTable *o = P->Table(QStringLiteral("orders"));
        // Marks the table as not loaded, which makes the click ask the host to load it first. The
        // current object is a different one, so the test can also see whether it is kept.
        o->setTblLoaded(false);
        P->Db()->Tables()->Select(QStringLiteral("customers"));
        Host->LoadOnDemandResult = false;
        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colGridAdd));
        // When the load fails, neither the library nor the cell may change. The click ends with a
        // single error message.
        QVERIFY(!o->TblGridAdd());
        QCOMPARE(CellOf(QStringLiteral("orders"), colGridAdd), QStringLiteral("False"));
        QVERIFY(Host->Calls.contains(QStringLiteral("LoadTableOnDemand orders")));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // The library's own text, shown as it is.
        QCOMPARE(Env.Dialogs.Messages.first().Text, P->App()->LastError);
        QVERIFY(!Env.Dialogs.Messages.first().Text.isEmpty());
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        // Loaded on demand: the option is set after the load.
        Env.Dialogs.Clear();
        Host->LoadOnDemandResult = true;
        // The same click with a load that succeeds. The option is set, the host loads the tree
        // node as well, and customers is still the current object afterwards.
        C->tlTablesMouseUp(Row(QStringLiteral("orders")), M()->Col(colGridAdd));
        QVERIFY(o->TblGridAdd());
        QVERIFY(Host->Calls.contains(QStringLiteral("LoadTableNode orders")));
        QCOMPARE(P->Cur->GetCurrentTable()->TblName(), QStringLiteral("customers"));
    }

    // ---- reordering inside a group ----
    void reorderKeepsTheGroupsOrderNumbers_data()
    {
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("target");   // empty: the area below the rows
        QTest::addColumn<QStringList>("order");
        QTest::newRow("last to top") << "products" << "customers" << QStringList{"products", "customers", "orders"};
        // A dropped row lands in front of its target: customers dropped on products goes between
        // orders and products, not behind products.
        QTest::newRow("first before last") << "customers" << "products" << QStringList{"orders", "customers", "products"};
        QTest::newRow("to the end") << "customers" << "" << QStringList{"orders", "products", "customers"};
    }
    void reorderKeepsTheGroupsOrderNumbers()
    {
        QFETCH(QString, moved);
        QFETCH(QString, target);
        QFETCH(QStringList, order);
        // The numbers have gaps on purpose. A reorder hands out the group's own numbers again in
        // the new sequence instead of counting from 1. When products moves to the top, it gets 3,
        // customers 8 and orders 9, so the group takes no number it did not hold before.
        P->Table(QStringLiteral("customers"))->setTblOrder(3);
        P->Table(QStringLiteral("orders"))->setTblOrder(8);
        P->Table(QStringLiteral("products"))->setTblOrder(9);
        P->Db()->Tables()->Select(QStringLiteral("v_sales"));
        // A null target stands for the area below the rows and means the end of the group.
        QVERIFY(C->tlTablesDragOver({Row(moved)}, target.isEmpty() ? nullptr : Row(target)));
        C->tlTablesDragDrop({Row(moved)}, target.isEmpty() ? nullptr : Row(target));
        // The marker is 1 from the drop until the end of the drag, and tlTablesEndDrag sets it
        // back to 0. The two calls belong together, in this order.
        QCOMPARE(C->DropMarker(), 1);
        C->tlTablesEndDrag();
        QCOMPARE(C->DropMarker(), 0);
        TGridRow *group = M()->GroupRow(ObjectGroups::Tables);
        QStringList rows;
        for (const auto &r : group->Children)
            rows << r->Text(0);
        QCOMPARE(rows, order);
        // The same three numbers in ascending order, compared with the tables in their new
        // sequence.
        const QList<int> numbers = {3, 8, 9};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(P->Table(order.at(i))->TblOrder(), numbers.at(i));
        // The library lists the group in its new order.
        QStringList listed;
        // The library's list holds objects of other kinds too, so only the tables are picked out
        // before the comparison.
        for (const auto &t : *P->Db()->Tables())
            if (t->Kind() == KXPTableKind::Table)
                listed << t->TblName();
        QCOMPARE(listed, order);
    }

    void dropsOutsideTheGroupAreRefused()
    {
        const QList<TGridRow *> sel = {Row(QStringLiteral("products"))};
        // Three refusals: a row of another group, the group's own header row, and an empty
        // selection.
        QVERIFY(!C->tlTablesDragOver(sel, Row(QStringLiteral("v_sales"))));
        QVERIFY(!C->tlTablesDragOver(sel, M()->GroupRow(ObjectGroups::Tables)));
        QVERIFY(!C->tlTablesDragOver({}, Row(QStringLiteral("customers"))));
        // The drop is called although the drag-over check said no. It must refuse on its own
        // account, and the end of the drag after it must leave both groups as they were.
        C->tlTablesDragDrop(sel, Row(QStringLiteral("v_sales")));
        C->tlTablesEndDrag();
        QCOMPARE(M()->GroupRow(ObjectGroups::Tables)->Children.back()->Text(0), QStringLiteral("products"));
        QCOMPARE(M()->GroupRow(ObjectGroups::Views)->Children.size(), size_t(1));
    }

    void severalRowsMoveInSelectionOrder()
    {
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        // Selection order products, customers: both go to the end in that order.
        C->tlTablesDragDrop({Row(QStringLiteral("products")), Row(QStringLiteral("customers"))}, nullptr);
        C->tlTablesEndDrag();
        QStringList rows;
        for (const auto &r : M()->GroupRow(ObjectGroups::Tables)->Children)
            rows << r->Text(0);
        QCOMPARE(rows, QStringList({QStringLiteral("orders"), QStringLiteral("products"), QStringLiteral("customers")}));
        // With every row of the group selected nothing moves.
        C->tlTablesDragDrop({Row(QStringLiteral("customers")), Row(QStringLiteral("orders")), Row(QStringLiteral("products"))}, nullptr);
        C->tlTablesEndDrag();
        rows.clear();
        for (const auto &r : M()->GroupRow(ObjectGroups::Tables)->Children)
            rows << r->Text(0);
        QCOMPARE(rows, QStringList({QStringLiteral("orders"), QStringLiteral("products"), QStringLiteral("customers")}));
    }

    void dragStartsOnlyFromTheNameColumn()
    {
        Grid->FocusRow(Row(QStringLiteral("orders")));
        Grid->SetFocusedColumn(M()->Col(colTableName));
        // The answer depends on the focused column, so the focus has to be set before the question
        // is asked.
        QVERIFY(C->tlTablesBeginDragNode());
        Grid->SetFocusedColumn(M()->Col(colGenerate));
        QVERIFY(!C->tlTablesBeginDragNode());
    }

    void endOfDragBringsTheTreeAlong()
    {
        // Records the request to reorder the tree. A second grid and controller are needed because
        // C is already tied to the shared host. They are declared after this host, so they are
        // destroyed before it.
        struct THost : TRecordingHost {
            void UpdateTreeViewOrder(const QString &AType) override { Calls << QStringLiteral("UpdateTreeViewOrder ") + AType; }
        } host;
        host.App = P->App();
        host.TablesModel = M();
        TBandedGrid grid;
        TTablesGridController c(*P->Ctx, *P->Cur, host, *State, &grid);
        c.UpdateTableGridIndexes();
        P->FillTablesGrid(*c.Model());
        grid.FocusRow(c.Model()->FindObjectRow(QStringLiteral("products")));
        // Filling the rows and moving the focus may already have reached the host. Only the calls
        // made by the drag are of interest.
        host.Calls.clear();
        c.tlTablesDragDrop({c.Model()->FindObjectRow(QStringLiteral("products"))}, c.Model()->FindObjectRow(QStringLiteral("customers")));
        c.tlTablesEndDrag();
        QVERIFY(host.Calls.contains(QStringLiteral("UpdateTreeViewOrder Tables")));
        QVERIFY(host.Calls.contains(QStringLiteral("RefreshObjectStateIcons ")));
        QVERIFY(host.Calls.contains(QStringLiteral("LoadTableOptions")));
        QCOMPARE(P->Cur->GetCurrentTable()->TblName(), QStringLiteral("products"));
        // Without a drop the end of a drag does nothing.
        host.Calls.clear();
        // The drop marker was reset by the first call, so a second end of drag has nothing to
        // carry out and must not reach the host.
        c.tlTablesEndDrag();
        QVERIFY(host.Calls.isEmpty());
    }

    void treeFollowsTheLibraryOrder()
    {
        QTreeView tree;
        auto *m = BuildObjectTree(*P->Db(), &tree);
        tree.setModel(m);
        // The tree has one root, the groups below it and the objects below those. Tables is the
        // first group.
        const QModelIndex root = m->index(0, 0);
        const QModelIndex tablesNode = m->index(0, 0, root);
        QCOMPARE(tablesNode.data().toString(), ObjectGroups::Tables);
        tree.expand(root);
        tree.expand(tablesNode);
        const QModelIndex customers = m->index(0, 0, tablesNode);
        QCOMPARE(customers.data().toString(), QStringLiteral("customers"));
        // Opened on purpose: the open state has to travel with the node when the order changes.
        tree.expand(customers);
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        M()->MoveRow(Row(QStringLiteral("customers")), 2);
        C->SaveTableOrder();
        // The free function is called directly, after the library's order has been saved, because
        // it arranges the nodes by that order.
        UpdateTreeViewOrder(&tree, P->Db(), P->Cur->GetCurrentTable(), ObjectGroups::Tables);
        QStringList nodes;
        for (int i = 0; i < m->rowCount(tablesNode); ++i)
            nodes << m->index(i, 0, tablesNode).data().toString();
        QCOMPARE(nodes, QStringList({QStringLiteral("orders"), QStringLiteral("products"), QStringLiteral("customers")}));
        // Customers is now the third node and still open. The first position, where it stood
        // before, holds orders and is closed.
        QVERIFY(tree.isExpanded(m->index(2, 0, tablesNode)));
        QVERIFY(!tree.isExpanded(m->index(0, 0, tablesNode)));
        QCOMPARE(GroupObjectKind(QStringLiteral("Custom Files")), QString());
    }

    // Tables, and fields, whose names differ in letter case only keep their own nodes
    // when the tree follows the library's order.
    void treeOrderKeepsCaseTwinsApart()
    {
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("Town"), {SchemaField(QStringLiteral("Name"), 202, 40), SchemaField(QStringLiteral("name"), 202, 40),
                                                         SchemaField(QStringLiteral("id"), 3, 0, true)}),
                    SchemaTable(QStringLiteral("town"), {SchemaField(QStringLiteral("id"), 3, 0, true)}),
                    SchemaTable(QStringLiteral("zone"), {SchemaField(QStringLiteral("id"), 3, 0, true)})};
        // PostgreSQL tells quoted names apart by letter case, so Town and town can exist side by
        // side, as can the fields Name and name.
        TDesignerProject twins(Env.Dir.filePath(QStringLiteral("config_twins")), s, QStringLiteral("POSTGRESQL"));
        QTreeView tree;
        auto *m = BuildObjectTree(*twins.Db(), &tree);
        tree.setModel(m);
        const QModelIndex tablesNode = m->index(0, 0, m->index(0, 0));
        const auto children = [m](const QModelIndex &Parent) {
            QStringList names;
            for (int i = 0; i < m->rowCount(Parent); ++i)
                names << m->index(i, 0, Parent).data().toString();
            return names;
        };
        KXPTables *tables = twins.Db()->Tables();
        // The numbers reverse the original sequence, so each node has to move or be told from its
        // twin. Sorting the library's list comes next, and the tree is updated last because it
        // follows that list.
        tables->Item(QStringLiteral("zone"))->setTblOrder(1);
        tables->Item(QStringLiteral("town"))->setTblOrder(2);
        tables->Item(QStringLiteral("Town"))->setTblOrder(3);
        tables->SortByOrder();
        UpdateTreeViewOrder(&tree, twins.Db(), nullptr, ObjectGroups::Tables);
        QCOMPARE(children(tablesNode), (QStringList{"zone", "town", "Town"}));

        KXPTable *town = tables->Item(QStringLiteral("Town"));
        tables->Select(QStringLiteral("Town"));
        FieldsGridRules::RenumberFields(*town, {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("Name")}, {});
        // Town is the third node only since the update above, so its index must be fetched here
        // and not earlier.
        const QModelIndex townNode = m->index(2, 0, tablesNode);
        tree.setCurrentIndex(townNode);
        // With "FIELD" the function arranges the field nodes of the given table instead of the
        // objects of a group. The table's node has been made the tree's current one just before.
        UpdateTreeViewOrder(&tree, twins.Db(), town, QStringLiteral("FIELD"));
        QCOMPARE(children(townNode), (QStringList{"id", "name", "Name"}));
    }

    // The keys of a caption are posted as they are typed; Escape gives the object
    // back the caption it had before the edit.
    void escapePutsBackTheCaption()
    {
        P->Table(QStringLiteral("products"))->setTblCaption(QStringLiteral("Products"));
        P->FillTablesGrid(*M());
        QVERIFY(ShowActiveGrid());
        const QModelIndex caption = M()->IndexOf(Row(QStringLiteral("products")), M()->Col(colTableCaption));
        Grid->scrollTo(caption);
        // The click puts the focus on the cell and the double click opens its editor. The editor
        // may appear only after further events, so the test waits for it.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(caption).center());
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(caption).center());
        QTRY_VERIFY(OpenEditor());
        QTest::keyClick(OpenEditor(), Qt::Key_End);
        QTest::keyClicks(OpenEditor(), QStringLiteral(" and more"));
        // Checked while the editor is still open: each typed key has already reached the library.
        // Escape therefore cannot simply drop the editor's text but has to write the earlier
        // caption back.
        QCOMPARE(P->Table(QStringLiteral("products"))->TblCaption(), QStringLiteral("Products and more"));
        QTest::keyClick(OpenEditor(), Qt::Key_Escape);
        QTRY_VERIFY(!OpenEditor());
        QCOMPARE(P->Table(QStringLiteral("products"))->TblCaption(), QStringLiteral("Products"));
        // The cell has to return to the old text together with the object, or the grid would show
        // a caption that the library no longer holds.
        QCOMPARE(M()->Cell(Row(QStringLiteral("products")), M()->Col(colTableCaption)), QStringLiteral("Products"));
    }

    // Typing a caption and pressing Tab goes on to the same object's next cell,
    // not to the row below, so what is typed next lands where the user sees it.
    void tabGoesAlongTheRow()
    {
        QVERIFY(ShowActiveGrid());
        const QModelIndex caption = M()->IndexOf(Row(QStringLiteral("orders")), M()->Col(colTableCaption));
        Grid->scrollTo(caption);
        // A click on the cell and typing, as a user does: the first key opens the editor.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(caption).center());
        // Sent to the grid and not to an editor, since none is open yet. The key opens the editor
        // and also counts as the first letter, so "O" and "pen orders" make "Open orders".
        QTest::keyClick(Grid.get(), 'O');
        QTRY_VERIFY(OpenEditor());
        QTest::keyClicks(OpenEditor(), QStringLiteral("pen orders"));
        QTest::keyClick(OpenEditor(), Qt::Key_Tab);
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("orders")));
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colFilter));
        // The editor of the next cell must open by itself, without another key or click, so that
        // typing can simply go on.
        QTRY_VERIFY(OpenEditor());
        QTest::keyClicks(OpenEditor(), QStringLiteral("total > 0"));
        // Going back stores the filter in the same way as Tab stored the caption. Return then
        // closes the caption editor without changing its text.
        QTest::keyClick(OpenEditor(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colTableCaption));
        QTRY_VERIFY(OpenEditor());
        QTest::keyClick(OpenEditor(), Qt::Key_Return);
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblCaption(), QStringLiteral("Open orders"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblFilter(), QStringLiteral("total > 0"));
        // The rows above and below must have received nothing of what was typed.
        QVERIFY(P->Table(QStringLiteral("products"))->TblCaption().isEmpty());
        QVERIFY(P->Table(QStringLiteral("customers"))->TblCaption().isEmpty());

        // Past the row's last cell that takes typing, Tab goes on to the next row's first.
        int last = -1;
        // The header is walked in visual order, because Tab follows what is seen and a column's
        // logical index need not match its place. Hidden columns and cells that take no typing are
        // passed over.
        for (int v = 0; v < Grid->header()->count(); ++v) {
            const int c = Grid->header()->logicalIndex(v);
            if (!Grid->isColumnHidden(c) && (M()->IndexOf(Row(QStringLiteral("orders")), c).flags() & Qt::ItemIsEditable))
                last = c;
        }
        QVERIFY(last > M()->Col(colFilter));
        const QModelIndex end = M()->IndexOf(Row(QStringLiteral("orders")), last);
        Grid->setCurrentIndex(end);
        Grid->edit(end);
        // The focused widget is used here instead of OpenEditor, as this cell's editor need not be
        // a line edit.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != Grid.get());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Products is the row below orders, and the caption is the first cell in it that accepts
        // typing.
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("products")));
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colTableCaption));
    }

    // The Fields Per Row cell shows the stored number, also one outside its range (the
    // default 0, or a larger one set in the table inspector), and leaving it without a
    // change keeps that number; a step of the user's is written.
    void fieldsPerRowKeptWhenPassedBy_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("stepUp");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        // Three rows leave the cell untouched with different keys and must keep the stored number.
        // Only the last one makes a step, from 0 to 1, and expects it to be written.
        QTest::newRow("default 0, Tab") << 0 << false << int(Qt::Key_Tab) << 0;
        QTest::newRow("150, Enter") << 150 << false << int(Qt::Key_Return) << 150;
        QTest::newRow("3, Shift+Tab") << 3 << false << int(Qt::Key_Backtab) << 3;
        QTest::newRow("default 0, Up, Tab") << 0 << true << int(Qt::Key_Tab) << 1;
    }
    void fieldsPerRowKeptWhenPassedBy()
    {
        QFETCH(int, stored);
        QFETCH(bool, stepUp);
        QFETCH(int, key);
        QFETCH(int, expected);
        P->Table(QStringLiteral("orders"))->setTblExtSearchFldPerRow(stored);
        P->FillTablesGrid(*M());
        QVERIFY(ShowActiveGrid());
        const QModelIndex cell = M()->IndexOf(Row(QStringLiteral("orders")), M()->Col(colTableSearchFieldsPerRow));
        Grid->scrollTo(cell);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(cell).center());
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(cell).center());
        // Waits until the spin box has the focus, so the cast in the next line is known to fit.
        QTRY_VERIFY(qobject_cast<QSpinBox *>(QApplication::focusWidget()));
        auto *editor = static_cast<QSpinBox *>(QApplication::focusWidget());
        // A spin box normally forces its value into its range. The stored 0 and 150 must be shown
        // as they are, or leaving the cell would write a corrected number.
        QCOMPARE(editor->value(), stored);
        if (stepUp)
            QTest::keyClick(editor, Qt::Key_Up);
        // Shift+Tab arrives as the Backtab key with Shift held, so the modifier is added for that
        // key alone.
        QTest::keyClick(editor, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // The pointer is only compared and not used any more, since a closed editor may already be
        // deleted.
        QTRY_VERIFY(QApplication::focusWidget() != editor);
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblExtSearchFldPerRow(), expected);
        QCOMPARE(M()->Cell(Row(QStringLiteral("orders")), M()->Col(colTableSearchFieldsPerRow)), QString::number(expected));
    }

    void mouseDragInTheGrid()
    {
        Grid->resize(900, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        Grid->ExpandGroups();
        P->Db()->Tables()->Select(QStringLiteral("customers"));
        const int nameCol = M()->Col(colTableName);
        // The name column is frozen and may be shown by a separate view lying over the grid. Mouse
        // events must go to the view that is visible there.
        QTreeView *view = Grid->FrozenView() && Grid->FrozenView()->isVisible() ? Grid->FrozenView() : static_cast<QTreeView *>(Grid.get());
        const QRect from = view->visualRect(M()->IndexOf(Row(QStringLiteral("products")), nameCol));
        const QRect to = view->visualRect(M()->IndexOf(Row(QStringLiteral("customers")), nameCol));
        QVERIFY(from.isValid() && to.isValid());
        // Sets the focused row and, with it, the name column. A drag may start only from that
        // column, so the press below depends on this click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, from.center());
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("products")));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from.center());
        // Built by hand so that the event says the left button is held while moving, which is what
        // makes it a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(to.center()), view->viewport()->mapToGlobal(QPointF(to.center())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to.center());
        // Dropping products on customers puts it in front, and the end of the drag has already
        // saved the new order.
        QCOMPARE(M()->GroupRow(ObjectGroups::Tables)->Children.front()->Text(0), QStringLiteral("products"));
        QCOMPARE(P->Table(QStringLiteral("products"))->TblOrder(), 1);
        QCOMPARE(C->DropMarker(), 0);
    }

    // A drag with the real mouse: the small moves before the drag distance do not select
    // the rows passed over, so only the dragged row moves; the click after the drag is
    // taken as any click.
    void mouseDragMovesOnlyTheDraggedRow()
    {
        Grid->resize(900, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        Grid->ExpandGroups();
        const int nameCol = M()->Col(colTableName);
        QTreeView *view = Grid->FrozenView() && Grid->FrozenView()->isVisible() ? Grid->FrozenView() : static_cast<QTreeView *>(Grid.get());
        QWidget *vp = view->viewport();
        // Looks the rectangle up at each call, because rows change their places during the test
        // and a stored rectangle would point at another row.
        auto rectOf = [&](const QString &Name) { return view->visualRect(M()->IndexOf(Row(Name), nameCol)); };
        const QRect products = rectOf(QStringLiteral("products"));
        QVERIFY(products.isValid());
        QTest::mouseClick(vp, Qt::LeftButton, {}, products.center());
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("products")));
        // Pressed near the top of the row, then moved up a few pixels into the row above,
        // less than the drag distance, then on up to the row above's middle.
        const QPoint press(products.center().x(), products.top() + 2);
        QTest::mousePress(vp, Qt::LeftButton, {}, press);
        const QRect orders = rectOf(QStringLiteral("orders"));
        // The press is two pixels below the top of the row. A move of 1 stays inside products,
        // while 3 and 4 reach into orders above it.
        const int steps[] = {1, 3, 4};
        for (int dy : steps) {
            const QPoint p(press.x(), press.y() - dy);
            // Makes sure that the small moves really are below the distance at which Qt starts a
            // drag; otherwise the test would not cover the case it is meant for.
            QVERIFY(dy < QApplication::startDragDistance());
            QMouseEvent move(QEvent::MouseMove, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &move);
        }
        // Although the pointer has been over orders, the selection must not have grown. A
        // selection of both rows would move both of them.
        QCOMPARE(C->SelectedRows(), QList<TGridRow *>{Row(QStringLiteral("products"))});
        QMouseEvent move(QEvent::MouseMove, QPointF(orders.center()), vp->mapToGlobal(QPointF(orders.center())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, orders.center());
        QStringList order;
        for (const auto &r : M()->GroupRow(ObjectGroups::Tables)->Children)
            order << r->Text(0);
        // Products was dropped on orders and lands in front of it, while customers keeps its
        // place.
        QCOMPARE(order, (QStringList{QStringLiteral("customers"), QStringLiteral("products"), QStringLiteral("orders")}));
        QCOMPARE(C->DropMarker(), 0);
        // The next click selects the row clicked.
        QTest::mouseClick(vp, Qt::LeftButton, {}, rectOf(QStringLiteral("customers")).center());
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("customers")));
        // The drag must leave no button or selection state behind: a plain click selects just the
        // row under it.
        QCOMPARE(C->SelectedRows(), QList<TGridRow *>{Row(QStringLiteral("customers"))});
        QTest::mouseClick(vp, Qt::LeftButton, {}, rectOf(QStringLiteral("orders")).center());
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("orders")));
    }
};

VBX_TEST_MAIN(TestTablesGridUi)
#include "tst_tablesgrid_ui.moc"
