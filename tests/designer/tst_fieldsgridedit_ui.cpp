/*
 * Drives editing in the fields grid, then in the tables grid and its filter editor, and checks
 * what reaches the project, the grid's cells, the message boxes and the host. init builds a new
 * project and controller before every slot and every data row, and cleanup takes them down again,
 * controller first. Some slots call the controller's handlers directly, which needs no window;
 * others show the grid and send real mouse and key events. In both ways a cell's text is written
 * to the field at once, and a handler run afterwards may check it and put the old value back. Load
 * clears recorded messages and calls, so later counts cover the slot's own actions.
 */
#include "testmain.h"
#include "testmodal.h"
#include "testsupport_designer.h"
#include "designer/FieldsGrid.h"
#include "designer/SQLBuilderForm.h"
#include "designer/TableColumnEditors.h"
#include "designer/TablesGridController.h"
#include "widgets/BandedGrid.h"
#include <QAbstractItemView>
#include "widgets/SettingForm.h"
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QScrollBar>
#include <QHeaderView>
#include <QTreeWidget>

// The fields grid's editing: cells written at once, check-box clicks and their
// messages, Select all, the menus, the bulk setter, the column editors, dragging rows
// and the order, and the tables grid's Filter, Sort and group Search type editors.
class TEditHost : public TRecordingHost {
public:
    // Prepared results for the two dialogs that the host runs. A test sets them before it presses
    // a button; as long as the Ok flags stay false the dialog counts as cancelled.
    QString DrillReport, DrillSource, DrillTarget;
    bool DrillOk = false;
    QString WizardSort;
    bool WizardOk = false;
    void SelectTagButton(const QString &Tag, bool Refresh) override
    {
        // The tests look for the whole recorded text, so its form matters: the bool is written as
        // a number, which gives for example "SelectTagButton FILE 1".
        Calls << QStringLiteral("SelectTagButton %1 %2").arg(Tag).arg(Refresh);
    }
    void RefreshTagPanels() override { Calls << QStringLiteral("RefreshTagPanels"); }
    void UpdateReportFieldEditTagRows() override { Calls << QStringLiteral("UpdateReportFieldEditTagRows"); }
    void FillSearchOperators(const KXPField &F) override { Calls << QStringLiteral("FillSearchOperators ") + F.FldName(); }
    void SelectFieldNode(const QString &T, const QString &F) override { Calls << QStringLiteral("SelectFieldNode %1.%2").arg(T, F); }
    void SetFieldNodeImage(const QString &T, const QString &F, int I) override
    {
        // The two names are filled in together and the number after them, so the recorded text
        // reads for example "SetFieldNodeImage items.name 38".
        Calls << QStringLiteral("SetFieldNodeImage %1.%2 %3").arg(T, F).arg(I);
    }
    void UpdateTreeViewOrder(const QString &Kind) override { Calls << QStringLiteral("UpdateTreeViewOrder ") + Kind; }
    void ShowPropertyEditor(int Id) override { Calls << QStringLiteral("ShowPropertyEditor %1").arg(Id); }
    void EditReport() override { Calls << QStringLiteral("EditReport"); }
    // The three parameters are overwritten whatever DrillOk says, and the values they came in with
    // are not recorded. Only the return value tells the caller whether to use them.
    bool ExecuteDrillDown(QString &Report, QString &Source, QString &Target) override
    {
        Calls << QStringLiteral("ExecuteDrillDown");
        Report = DrillReport;
        Source = DrillSource;
        Target = DrillTarget;
        return DrillOk;
    }
    bool ExecuteSortWizard(const QList<QPair<QString, int>> &, const QString &, QString &Sort) override
    {
        // The incoming sort text is recorded before it is replaced, so the entry holds what the
        // caller passed and not what the wizard gives back.
        Calls << QStringLiteral("ExecuteSortWizard ") + Sort;
        Sort = WizardSort;
        return WizardOk;
    }
};

// The fixture for all editing slots. The helpers below name a field by its text and look it up
// again on every call, so they stay valid after the grid has been refilled or the project
// replaced.
class TestFieldsGridEditUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    std::unique_ptr<TDesignerProject> P;
    std::unique_ptr<TEditHost> Host;
    TDesignerState State;
    std::unique_ptr<TBandedGrid> Grid;
    std::unique_ptr<TBandedGrid> Unsup;
    std::unique_ptr<TFieldsGridController> C;

    TFieldsGridModel *M() const { return C->Model(); }
    // Gives null for a field without a row in the main grid, such as the unsupported "shape".
    TGridRow *Row(const QString &Field) const { return M()->FindFieldRow(Field); }
    QString Cell(const QString &Field, TFieldsColumn Col) const { return M()->Cell(Row(Field), M()->Col(Col)); }
    // Reads the project's own field, independent of the grid. Comparing it with Cell shows whether
    // an edit reached both sides.
    KXPField *F(const QString &Table, const QString &Field) const { return P->Table(Table)->Fields()->Item(Field); }
    QStringList Texts() const { return Env.Dialogs.Texts(); }

    // Loads the table afresh and then forgets the messages and host calls of the load itself.
    // Without this the checks for exactly one message or for a missing call would also see the
    // load.
    void Load(const QString &Table)
    {
        C->LoadFieldGrid(Table, true);
        Env.Dialogs.Clear();
        Host->Calls.clear();
    }
    // The column is set first, so it is already the tested one when the change of row is handled.
    // Focusing the row also makes its field the project's current field, on which the close-up and
    // button handlers work.
    void Focus(const QString &Field, TFieldsColumn Column)
    {
        Grid->SetFocusedColumn(M()->Col(Column));
        Grid->FocusRow(Row(Field));
    }
    // Calls the mouse-up handler directly after moving the focus. No mouse event is sent and the
    // grid need not be visible; two calls in a row are two separate clicks.
    void Click(const QString &Field, TFieldsColumn Column)
    {
        Focus(Field, Column);
        C->tlFieldsMouseUp(Row(Field), M()->Col(Column));
    }

private slots:
    void init()
    {
        // An editor's every posted key reaches the grid alone, never the frozen band
        // beside it (whose view would complain on the console for each one).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        TSchema s;
        // "items" has six supported fields, and "shape" comes seventh as the unsupported one; the
        // expected field orders 1 to 6, and 7 for "shape", rest on this. "v_items" is created as a
        // view by its last argument. "orders" is the target of the drill-down and the object of
        // the tables grid slots.
        s.Tables = {SchemaTable(QStringLiteral("items"),
                                {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("name"), 202, 50),
                                 SchemaField(QStringLiteral("memo"), 201),
                                 SchemaField(QStringLiteral("photo"), 205),
                                 SchemaField(QStringLiteral("active"), 11),
                                 SchemaField(QStringLiteral("price"), 5),
                                 SchemaField(QStringLiteral("shape"), 128, 0, false, 0x4, false, QString(), false)}),
                    SchemaTable(QStringLiteral("v_items"), {SchemaField(QStringLiteral("id"), 3), SchemaField(QStringLiteral("name"), 202)}, true),
                    SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("oid"), 3, 0, true), SchemaField(QStringLiteral("CustomerID"), 3),
                                                           SchemaField(QStringLiteral("OrderDate"), 135)})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        P->Ctx->AppFolder = TestAppFolder();
        P->Ctx->FillDateFormats();
        P->Ctx->ConnectionDisplayName = QStringLiteral("shop");
        P->RegisterObjects();
        Host = std::make_unique<TEditHost>();
        Grid = std::make_unique<TBandedGrid>();
        Unsup = std::make_unique<TBandedGrid>();
        C = std::make_unique<TFieldsGridController>(*P->Ctx, *P->Cur, *Host, State, Grid.get(), Unsup.get());
        C->UpdateFieldGridIndexes();
        // Every project of this class uses the same config folder in Env.Dir. The reset makes sure
        // that a box silenced in one slot is shown again in the next, whatever the order of the
        // slots.
        P->Ctx->ShowAgainFlags.Reset();
        Env.Dialogs.Clear();
        // Answers that an earlier slot queued but did not use are dropped, so they cannot answer a
        // box of this one. A box without a queued answer gets OK.
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.DefaultResult = mrOk;
    }
    void cleanup()
    {
        // The controller works on the grids and the project, so it has to go before them.
        C.reset();
        Grid.reset();
        Unsup.reset();
        P.reset();
    }

    void clicks_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        // The message is the beginning of the expected text, and an empty one means that no box
        // may appear. The last column is the cell's text after the click.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cell");
        QTest::newRow("auto-increment Add: 4") << "items" << "id" << int(colAdd) << "This field is not updatable." << "";
        // The same auto-increment field behaves differently in two columns: a click on Add is
        // refused with a message and the cell stays blank, while Edit simply goes from True to
        // False.
        QTest::newRow("auto-increment Edit toggles") << "items" << "id" << int(colEdit) << "" << "False";
        QTest::newRow("Boolean key: 3") << "items" << "active" << int(colPrimaryKey) << "This field should not be used as primary key." << "";
        // "id" is the only key, so removing it brings the warning. The warning does not hold the
        // click back: the cell still ends as "False".
        QTest::newRow("last key removed: 7") << "items" << "id" << int(colPrimaryKey)
                                             << "If no primary key is defined, only add/list/search page will be generated." << "False";
        QTest::newRow("text key set: 2") << "items" << "name" << int(colPrimaryKey) << "Please make sure the primary key is unique." << "True";
        QTest::newRow("Edit on a view: 6") << "v_items" << "name" << int(colEdit)
                                           << "Databases usually do not allow updates to a view" << "True";
        // The Search cell of a binary field is blank, so the click has nothing to toggle and
        // raises no message either.
        QTest::newRow("binary search: nothing") << "items" << "photo" << int(colSearch) << "" << "";
        QTest::newRow("wrap toggles off") << "items" << "photo" << int(colWrap) << "" << "False";
        QTest::newRow("caption: no toggle") << "items" << "name" << int(colCaption) << "" << "";
    }
    void clicks()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(QString, message);
        QFETCH(QString, cell);
        Load(table);
        // On the view the click has to turn Edit on, so it must start off. The grid is already
        // loaded at this point, which is why the field and its cell are both set; changing the
        // field alone would leave the old text in the cell.
        if (table == QLatin1String("v_items"))
            F(table, field)->setFldEdit(false), M()->SetCell(Row(field), M()->Col(colEdit), QStringLiteral("False"));
        Click(field, TFieldsColumn(column));
        if (message.isEmpty())
            QCOMPARE(Env.Dialogs.Messages.size(), 0);
        else {
            QCOMPARE(Env.Dialogs.Messages.size(), 1);
            // Only the beginning is compared, so a text that goes on after the expected words also
            // passes. On failure the whole text is printed.
            QVERIFY2(Texts().first().startsWith(message), qPrintable(Texts().first()));
        }
        QCOMPARE(Cell(field, TFieldsColumn(column)), cell);
        // The status bar is refreshed after every click in the table, also after those that change
        // nothing.
        QVERIFY(Host->Calls.contains(QStringLiteral("UpdateStatusBar 0")));
    }

    void primaryKeyListImageAndTree()
    {
        Load(QStringLiteral("items"));
        KXPTable *t = P->Table(QStringLiteral("items"));
        // "name" becomes a second key beside "id". The change has to show in four places: the
        // field, the row's picture, the table's list of key fields and the node in the object
        // tree.
        Click(QStringLiteral("name"), colPrimaryKey);
        QVERIFY(F(QStringLiteral("items"), QStringLiteral("name"))->FldIsPrimaryKey());
        QCOMPARE(Row(QStringLiteral("name"))->Image, 38);
        QVERIFY(t->TblKeyFields().contains(QStringLiteral("name")));
        QVERIFY(Host->Calls.contains(QStringLiteral("SetFieldNodeImage items.name 38")));
        // One of two keys off: no message.
        Env.Dialogs.Clear();
        // "id" is still a key after this click, so the warning about a table without any key does
        // not come. The picture goes back from 38 to 8.
        Click(QStringLiteral("name"), colPrimaryKey);
        QCOMPARE(Env.Dialogs.Messages.size(), 0);
        QCOMPARE(Row(QStringLiteral("name"))->Image, 8);
        QVERIFY(!t->TblKeyFields().contains(QStringLiteral("name")));
        // A silenced message stays silent.
        Env.Dialogs.Answer(mrOk, true);
        // The first click shows the message about Boolean keys, and the queued answer ticks its
        // box. The second click would raise the same message again; the list was cleared in
        // between, so the count of 0 proves the silence.
        Click(QStringLiteral("active"), colPrimaryKey);
        Env.Dialogs.Clear();
        Click(QStringLiteral("active"), colPrimaryKey);
        QCOMPARE(Env.Dialogs.Messages.size(), 0);
    }

    void captionWritesAtOnceAndSurvivesReopen()
    {
        Load(QStringLiteral("items"));
        Focus(QStringLiteral("name"), colCaption);
        // No editor is open and the focus does not move, so the caption found in the field on the
        // next line was written by setData itself.
        QVERIFY(M()->setData(M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colCaption)), QStringLiteral("Item name")));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldCaption(), QStringLiteral("Item name"));
        QVERIFY(M()->setData(M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colEditTag)), QStringLiteral("TEXTAREA")));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldEditTag(), QStringLiteral("TEXTAREA"));
        QVERIFY(M()->setData(M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colViewTag)), QStringLiteral("IMAGE")));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldViewTag(), QStringLiteral("IMAGE"));
        // The expression is shown, never edited.
        QVERIFY(!(M()->flags(M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colExpression))) & Qt::ItemIsEditable));
        const QString file = Env.Dir.filePath(QStringLiteral("p.kxz"));
        QVERIFY2(P->App()->SaveProject(file), qPrintable(P->App()->Project()->LastError));
        // A second project object with its own config folder opens the saved file. The caption it
        // finds therefore comes from the file and not from the objects still in memory.
        KXP other;
        other.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config2")));
        QVERIFY(other.OpenProject(file, false));
        QCOMPARE(other.Database()->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("name"))->FldCaption(),
                 QStringLiteral("Item name"));
    }

    void expressionReminders()
    {
        Load(QStringLiteral("items"));
        const int col = M()->Col(colDefaultValue);
        // An emptied default value needs no reminder. The first text that is not empty brings one;
        // its box is ticked there, so the next edit leaves the count at 1. The list is not cleared
        // in between.
        C->tlFieldsEdited(Row(QStringLiteral("name")), col, QString());
        QCOMPARE(Env.Dialogs.Messages.size(), 0);
        Env.Dialogs.Answer(mrOk, true); // ticks the show-again box
        C->tlFieldsEdited(Row(QStringLiteral("name")), col, QStringLiteral("\"x\""));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Texts().first().contains(QStringLiteral("'Default value'")));
        C->tlFieldsEdited(Row(QStringLiteral("name")), col, QStringLiteral("\"y\""));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // Silencing the box for the default value does not silence it for another column: this one
        // still appears, with its own column name in the text.
        C->tlFieldsEdited(Row(QStringLiteral("name")), M()->Col(colSearchDefaultValue2), QStringLiteral("1"));
        QVERIFY(Texts().last().contains(QStringLiteral("'Search default value 2'")));
    }

    void focusMovesCursorAndSwitches()
    {
        Load(QStringLiteral("items"));
        Focus(QStringLiteral("photo"), colFieldName);
        // Moving the focus to a row is enough to change the project's current field. The host is
        // then told to refill the search operators, refresh the tag panels and select the field's
        // node in the tree.
        QCOMPARE(P->Cur->GetCurrentField()->FldName(), QStringLiteral("photo"));
        QVERIFY(Host->Calls.contains(QStringLiteral("FillSearchOperators photo")));
        QVERIFY(Host->Calls.contains(QStringLiteral("RefreshTagPanels")));
        QVERIFY(Host->Calls.contains(QStringLiteral("SelectFieldNode items.photo")));
        // The search operator cell is open or closed by the focused row's field: closed for the
        // binary "photo", open for the text field "name".
        QVERIFY(!(M()->flags(M()->IndexOf(Row(QStringLiteral("photo")), M()->Col(colSearchOperator))) & Qt::ItemIsEditable));
        QVERIFY(M()->flags(M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colSearchOperator2))) & Qt::ItemIsEditable);
        // Several rows can be selected while Field Name is the focused column. Moving to Width
        // switches this off and moving back switches it on again.
        QVERIFY(Grid->MultiSelect());
        Grid->SetFocusedColumn(M()->Col(colWidth));
        QVERIFY(!Grid->MultiSelect());
        Grid->SetFocusedColumn(M()->Col(colFieldName));
        QVERIFY(Grid->MultiSelect());
        // ImmediateEdit marks a column whose editor opens on the first click, as
        // editTagOpensOnFirstClickAndChecksOnCloseUp checks with a real mouse click.
        QVERIFY(M()->Column(M()->Col(colEditTag)).ImmediateEdit);
        QVERIFY(!M()->Column(M()->Col(colCaption)).ImmediateEdit);
    }

    void dropThreeRowsOnBackground()
    {
        Load(QStringLiteral("items"));
        // A drag from the Caption column does not start.
        Focus(QStringLiteral("id"), colCaption);
        QVERIFY(!C->tlFieldsBeginDragNode());
        Focus(QStringLiteral("id"), colFieldName);
        auto *sel = Grid->selectionModel();
        // The rows are selected as name, id, memo, which differs from their order in the grid (id,
        // name, memo). The orders checked below can therefore tell selection order from grid
        // order.
        for (const char *n : {"name", "id", "memo"})
            sel->select(M()->IndexOf(Row(QString::fromLatin1(n))), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(C->tlFieldsBeginDragNode());
        // The flag is set from the start of the drag until tlFieldsEndDrag, so other code that
        // shares State can see that a drag is running.
        QVERIFY(State.TreeBusy);
        // The drop targets are made by hand, so no mouse is needed. The free area below the rows
        // takes a drop; the middle of a cell does not.
        TBandedGrid::TDropTarget bg;
        bg.Hit = TBandedGrid::THit::Background;
        TBandedGrid::TDropTarget cell;
        cell.Hit = TBandedGrid::THit::Cell;
        QVERIFY(C->tlFieldsDragOver(bg));
        QVERIFY(!C->tlFieldsDragOver(cell));
        C->tlFieldsDragDrop(bg);
        // The tag is 1 between the drop and the end of the drag, and tlFieldsEndDrag sets it back
        // to 0. The calls have to come in this order: begin, over, drop, end.
        QCOMPARE(C->Tag(), 1);
        C->tlFieldsEndDrag();
        QCOMPARE(C->Tag(), 0);
        QVERIFY(!State.TreeBusy);
        // 6 supported fields: the three dropped take 4, 5 and 6 in selection order; the
        // unsupported field follows.
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("photo"))->FldOrder(), 1);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldOrder(), 4);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("id"))->FldOrder(), 5);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("memo"))->FldOrder(), 6);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("shape"))->FldOrder(), 7);
        QCOMPARE(M()->TopRow(5), Row(QStringLiteral("memo")));
        // After the drop the multiple selection is reduced to one row.
        QCOMPARE(Grid->SelectedRows().size(), 1);
        QVERIFY(Host->Calls.contains(QStringLiteral("UpdateTreeViewOrder FIELD")));

        // Over a row's indent area: the rows go before it, in their own order.
        Focus(QStringLiteral("name"), colFieldName);
        // The grid now reads photo, active, price, name, id, memo. Dragging name and memo to the
        // indent of photo puts them in front of it, so name gets 1, memo 2 and photo moves from 1
        // to 3.
        sel->select(M()->IndexOf(Row(QStringLiteral("memo"))), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(C->tlFieldsBeginDragNode());
        TBandedGrid::TDropTarget indent;
        indent.Hit = TBandedGrid::THit::RowIndent;
        indent.Row = Row(QStringLiteral("photo"));
        C->tlFieldsDragDrop(indent);
        C->tlFieldsEndDrag();
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldOrder(), 1);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("memo"))->FldOrder(), 2);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("photo"))->FldOrder(), 3);

        // A drag that ends without a drop only clears the busy flag.
        QVERIFY(C->tlFieldsBeginDragNode());
        C->tlFieldsEndDrag();
        QVERIFY(!State.TreeBusy);
    }

    void dropZones()
    {
        Load(QStringLiteral("items"));
        // The zones are measured from the laid-out cells, so the grid needs a size and must be on
        // the screen before visualRect and the viewport height mean anything.
        Grid->resize(900, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        const QRect first = Grid->visualRect(M()->IndexOf(Row(QStringLiteral("name")), 0));
        // Inside this lambda P is the point and hides the project member of the same name.
        const auto at = [this](const QPoint &P) { return Grid->DropTargetAt(P); };
        // Two pixels inside the left edge of the name cell is the indent, and two pixels inside
        // its right edge is already the cell. Three pixels above the bottom of the viewport lies
        // below the six rows, so it is background.
        QCOMPARE(at(QPoint(first.left() + 2, first.center().y())).Hit, TBandedGrid::THit::RowIndent);
        QCOMPARE(at(QPoint(first.left() + 2, first.center().y())).Row, Row(QStringLiteral("name")));
        QCOMPARE(at(QPoint(first.right() - 2, first.center().y())).Hit, TBandedGrid::THit::Cell);
        const QRect caption = Grid->visualRect(M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colCaption)));
        QCOMPARE(at(caption.center()).Hit, TBandedGrid::THit::Cell);
        QCOMPARE(at(QPoint(first.center().x(), Grid->viewport()->height() - 3)).Hit, TBandedGrid::THit::Background);
        // Rows can be picked up.
        QVERIFY(M()->flags(M()->IndexOf(Row(QStringLiteral("name")), 0)) & Qt::ItemIsDragEnabled);
        // The dragging has to be switched on in both views, because the frozen band is a view of
        // its own and shows the cells by which rows are picked up.
        QVERIFY(Grid->dragEnabled());
        QVERIFY(Grid->FrozenView()->dragEnabled());
    }

    // Rows are picked up by their name cells, which the frozen band shows: a drag over
    // that band finds its drop zones as over the rest of the grid.
    void dropZonesOnFrozenBand()
    {
        Load(QStringLiteral("items"));
        Grid->resize(900, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        QTreeView *frozen = Grid->FrozenView();
        QVERIFY(frozen->isVisible());
        // Points on the band are in the coordinates of its own viewport. The viewport is therefore
        // passed along with the point, so that DropTargetIn knows what the point refers to.
        QWidget *port = frozen->viewport();
        const QRect first = frozen->visualRect(M()->IndexOf(Row(QStringLiteral("name")), 0));
        QVERIFY(first.isValid());
        const TBandedGrid::TDropTarget indent = Grid->DropTargetIn(port, QPoint(first.left() + 2, first.center().y()));
        QCOMPARE(indent.Hit, TBandedGrid::THit::RowIndent);
        QCOMPARE(indent.Row, Row(QStringLiteral("name")));
        QCOMPARE(Grid->DropTargetIn(port, QPoint(first.right() - 2, first.center().y())).Hit, TBandedGrid::THit::Cell);
        QCOMPARE(Grid->DropTargetIn(port, QPoint(first.center().x(), port->height() - 3)).Hit, TBandedGrid::THit::Background);
        // A point of the grid's own viewport is taken as it is.
        const QRect own = Grid->visualRect(M()->IndexOf(Row(QStringLiteral("name")), 0));
        QCOMPARE(Grid->DropTargetIn(Grid->viewport(), QPoint(own.left() + 2, own.center().y())).Row, Row(QStringLiteral("name")));
        // With the other columns scrolled under it, the band still offers its rows' indent.
        QVERIFY(Grid->horizontalScrollBar()->maximum() > 0);
        Grid->horizontalScrollBar()->setValue(Grid->horizontalScrollBar()->maximum());
        const TBandedGrid::TDropTarget scrolled = Grid->DropTargetIn(port, QPoint(first.left() + 2, first.center().y()));
        QCOMPARE(scrolled.Hit, TBandedGrid::THit::RowIndent);
        QCOMPARE(scrolled.Row, Row(QStringLiteral("name")));
    }

    void editTagOpensOnFirstClickAndChecksOnCloseUp()
    {
        Load(QStringLiteral("items"));
        // The width leaves room for the editor's cell beside the frozen column; scrollTo then
        // brings it fully into view, so the click lands on it.
        Grid->resize(1400, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        Focus(QStringLiteral("memo"), colEditTag);
        const QModelIndex tag = M()->IndexOf(Row(QStringLiteral("memo")), M()->Col(colEditTag));
        Grid->scrollTo(tag);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(tag).center());
        // The editor may be created a little after the click, so the check is repeated while
        // events are handled.
        QTRY_VERIFY(Grid->viewport()->findChild<QComboBox *>());
        auto *combo = Grid->viewport()->findChild<QComboBox *>();
        QCOMPARE(combo->count(), 9);
        // Setting the index from code does not send the activated signal, which Qt keeps for a
        // choice by the user. The test sends it by hand to set off the check that follows a
        // choice.
        combo->setCurrentIndex(combo->findText(QStringLiteral("FILE")));
        emit combo->activated(combo->currentIndex());
        KXPField *memo = F(QStringLiteral("items"), QStringLiteral("memo"));
        QCOMPARE(memo->FldEditTag(), QStringLiteral("FILE"));
        // For FILE the name of the uploaded file needs a field to be kept in; the memo field takes
        // it itself.
        QCOMPARE(memo->FldFileNameField(), QStringLiteral("memo"));
        QVERIFY(Host->Calls.contains(QStringLiteral("SelectTagButton FILE 1")));
        // The Caption column does not open on the first click.
        Env.Dialogs.Clear();
        // The focus goes back to the grid before the next cell is tried. One click on a caption
        // must then leave no line editor behind, since that column is not marked for immediate
        // editing.
        Grid->setFocus();
        const QModelIndex cap = M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colCaption));
        Grid->scrollTo(cap);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(cap).center());
        QVERIFY(Grid->viewport()->findChildren<QLineEdit *>().isEmpty());
    }


    // A choice in the Edit Tag or Aggregate list that shows a box, the program's own box
    // run modally and closed by a click on its button, as a user does: the program goes
    // on, the choice is checked (kept, or put back as it was), and the grid can be
    // edited further.
    void listChoiceWithARealBox_data()
    {
        QTest::addColumn<QString>("Field");
        QTest::addColumn<int>("Column");
        QTest::addColumn<QString>("Choice");
        QTest::addColumn<QString>("Message");
        QTest::addColumn<bool>("Kept");
        // The three rows cover both outcomes. FILE on a text field only warns and is kept. FILE on
        // a number and TOTAL on a text are refused, and the value from before comes back.
        QTest::newRow("FILE on a text field: warning") << QStringLiteral("name") << int(colEditTag) << QStringLiteral("FILE")
                                                       << QStringLiteral("Make sure you have entered the \"Upload folder\"") << true;
        QTest::newRow("FILE on a number field: refused") << QStringLiteral("price") << int(colEditTag) << QStringLiteral("FILE")
                                                         << QStringLiteral("The Edit Tag value \"FILE\" is not applicable to the field \"price\".")
                                                         << false;
        QTest::newRow("TOTAL on a text field: refused") << QStringLiteral("name") << int(colAggregate) << QStringLiteral("TOTAL")
                                                        << QStringLiteral("The aggregate value \"TOTAL\" is not applicable to the field \"name\".")
                                                        << false;
    }
    void listChoiceWithARealBox()
    {
        QFETCH(QString, Field);
        QFETCH(int, Column);
        QFETCH(QString, Choice);
        QFETCH(QString, Message);
        QFETCH(bool, Kept);
        // The boxes of this slot are real windows run modally, and their texts and clicks are read
        // from this object and not from Env.Dialogs as elsewhere.
        TRealModalBoxes boxes;
        Load(QStringLiteral("items"));
        Grid->resize(1400, 400);
        Grid->show();
        Grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Grid.get()));
        const TFieldsColumn col = TFieldsColumn(Column);
        // The cell's text and the field's value are both noted beforehand, because a refused
        // choice must be put back in both places.
        const QString before = Cell(Field, col);
        KXPField *f = F(QStringLiteral("items"), Field);
        const QString stored = col == colEditTag ? f->FldEditTag() : f->FldAggregate();
        Focus(Field, col);
        const QModelIndex cell = M()->IndexOf(Row(Field), M()->Col(col));
        Grid->scrollTo(cell);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(cell).center());
        QComboBox *combo = nullptr;
        // The search for the combo box is part of the condition, so each new attempt looks for it
        // again. It has to be visible as well as present.
        QTRY_VERIFY((combo = Grid->viewport()->findChild<QComboBox *>()) && combo->isVisible());
        // The answer is queued before the choice is made: the box opens and closes while
        // ChooseInPopup is still running, so there is no chance to answer it afterwards.
        boxes.Dialogs.Answer(mrOk);
        QVERIFY(RealModal::ChooseInPopup(combo, Choice));
        QCOMPARE(boxes.Dialogs.Messages.size(), 1);
        QVERIFY2(boxes.Dialogs.Texts().first().startsWith(Message), qPrintable(boxes.Dialogs.Texts().first()));
        QCOMPARE(boxes.Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        // A depth of 0 means that no box is still open once the choice is done.
        QCOMPARE(boxes.Dialogs.Depth, 0);
        QCOMPARE(col == colEditTag ? f->FldEditTag() : f->FldAggregate(), Kept ? Choice : stored);
        // The field is right at once, but the cell is given time, since the editor may close only
        // after further events.
        QTRY_COMPARE(Cell(Field, col), Kept ? Choice : before);
        // The grid goes on: another cell is edited.
        QTest::qWait(50);
        QVERIFY(Grid->isVisible());
        Grid->setFocus();
        const QModelIndex cap = M()->IndexOf(Row(QStringLiteral("memo")), M()->Col(colCaption));
        Grid->scrollTo(cap);
        Grid->setCurrentIndex(cap);
        Grid->edit(cap);
        QLineEdit *line = nullptr;
        QTRY_VERIFY((line = Grid->viewport()->findChild<QLineEdit *>()) && line->isVisible());
        QTest::keyClicks(line, QStringLiteral("Notes"));
        // The caption is complete in the field while its editor is still open, so every key was
        // written as it was typed.
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("memo"))->FldCaption(), QStringLiteral("Notes"));
    }

    // Tab along a field's row opens the list cells on its way without dropping
    // their lists, which would take the keys that follow.
    void tabPassesListCellsWithoutDroppingThem()
    {
        Load(QStringLiteral("items"));
        Grid->resize(1400, 400);
        Grid->show();
        Grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Grid.get()));
        Focus(QStringLiteral("memo"), colCaption);
        const QModelIndex cap = M()->IndexOf(Row(QStringLiteral("memo")), M()->Col(colCaption));
        Grid->scrollTo(cap);
        Grid->edit(cap);
        // These are the columns whose editor is a list. The focus has to pass through two of them
        // for the slot to succeed.
        const QList<int> lists = {M()->Col(colEditTag), M()->Col(colViewTag), M()->Col(colAggregate)};
        int passed = 0;
        // The limit of 40 presses ends the loop if the focus goes astray; the count after it then
        // fails instead of the test running on for ever.
        for (int presses = 0; presses < 40 && passed < 2; ++presses) {
            // The key goes to the widget that has the focus, which has to be an open editor and
            // not the grid. The wait covers the moment between closing one editor and opening the
            // next.
            QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != Grid.get());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("memo")));
            if (!lists.contains(Grid->FocusedColumn()))
                continue;
            QComboBox *combo = nullptr;
            // An editor that has just been closed can still be among the children until Qt deletes
            // it, so the visible combo box is the one that counts.
            for (QComboBox *c : Grid->viewport()->findChildren<QComboBox *>())
                if (c->isVisible())
                    combo = c;
            QVERIFY(combo);
            // A list that drops late would be missed by checking straight away, so it gets 50
            // milliseconds to appear first.
            QTest::qWait(50);
            QVERIFY2(!combo->view()->isVisible(), qPrintable(M()->Column(Grid->FocusedColumn()).Name));
            ++passed;
        }
        QCOMPARE(passed, 2);
    }

    // A list cell whose stored value its list does not offer (an Auto-Update value taken
    // off the settings' list, an operator from an older project) keeps that value when the
    // user opens it and leaves without choosing.
    void listCellKeepsAValueItsListLacks_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("key");
        // Each row leaves the editor with a different key or in a different column. Tab and Enter
        // are both tried on the same column because they close an editor in different ways.
        QTest::newRow("Auto-Update, Tab") << int(colAutoUpdateValue) << "CurrentMachine" << int(Qt::Key_Tab);
        QTest::newRow("Auto-Update, Enter") << int(colAutoUpdateValue) << "CurrentMachine" << int(Qt::Key_Return);
        QTest::newRow("Operator, Shift+Tab") << int(colSearchOperator) << "IN LIST" << int(Qt::Key_Backtab);
        QTest::newRow("Operator 2, Tab") << int(colSearchOperator2) << "CONTAINS" << int(Qt::Key_Tab);
    }
    void listCellKeepsAValueItsListLacks()
    {
        QFETCH(int, column);
        QFETCH(QString, stored);
        QFETCH(int, key);
        KXPField *name = F(QStringLiteral("items"), QStringLiteral("name"));
        // Reads the one property that belongs to the tested column, so that the check at the end
        // is the same for every row.
        const auto value = [name, column] {
            switch (TFieldsColumn(column)) {
            case colAutoUpdateValue: return name->FldAutoUpdateValue();
            case colSearchOperator: return name->FldSearchOperator();
            default: return name->FldSearchOperator2();
            }
        };
        // All three properties get the odd value, whichever column is tested. This happens before
        // Load, so the cells are filled with it.
        name->setFldAutoUpdateValue(stored);
        name->setFldSearchOperator(stored);
        name->setFldSearchOperator2(stored);
        Load(QStringLiteral("items"));
        Grid->resize(1400, 400);
        Grid->show();
        Grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Grid.get()));
        const QModelIndex cell = M()->IndexOf(Row(QStringLiteral("name")), M()->Col(TFieldsColumn(column)));
        Grid->scrollTo(cell);
        const QPoint at = Grid->visualRect(cell).center();
        // A click followed by a double click opens the editor. The editor is then found as the
        // widget with the focus.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(qobject_cast<QComboBox *>(QApplication::focusWidget()));
        auto *combo = static_cast<QComboBox *>(QApplication::focusWidget());
        // The list has no such item, so the combo box shows the stored value as placeholder text.
        // Leaving without a choice must not replace it by an empty text or by the list's first
        // item.
        QCOMPARE(combo->placeholderText(), stored);
        // Back-tab comes from the keyboard together with Shift, so the modifier is sent with that
        // key.
        QTest::keyClick(combo, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_VERIFY(QApplication::focusWidget() != combo);
        QCOMPARE(value(), stored);
        QCOMPARE(Cell(QStringLiteral("name"), TFieldsColumn(column)), stored);
    }

    // Escape in a typing editor takes back what was typed, in the cell and in the field,
    // although every key was written at once.
    void escapeTakesBackWhatWasTyped_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Caption") << int(colCaption) << "Item name";
        QTest::newRow("Width") << int(colWidth) << "120px";
        QTest::newRow("Default Value") << int(colDefaultValue) << "\"none\"";
        QTest::newRow("Page No.") << int(colPageNo) << "7";
    }
    void escapeTakesBackWhatWasTyped()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        KXPField *name = F(QStringLiteral("items"), QStringLiteral("name"));
        // Each property starts with a value that is not empty and differs from the typed one. A
        // field that was merely emptied by Escape would therefore not pass.
        name->setFldCaption(QStringLiteral("Name"));
        name->setFldColumnWidth(QStringLiteral("80"));
        name->setFldDefaultValue(QStringLiteral("\"x\""));
        name->setFldPageNo(2);
        // The page number is turned into text here, so it can be compared with what was typed and
        // with the cell like the other three.
        const auto stored = [name, column] {
            switch (TFieldsColumn(column)) {
            case colCaption: return name->FldCaption();
            case colWidth: return name->FldColumnWidth();
            case colDefaultValue: return name->FldDefaultValue();
            default: return QString::number(name->FldPageNo());
            }
        };
        const QString before = stored();
        Load(QStringLiteral("items"));
        Grid->resize(1400, 400);
        Grid->show();
        Grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Grid.get()));
        const QModelIndex cell = M()->IndexOf(Row(QStringLiteral("name")), M()->Col(TFieldsColumn(column)));
        Grid->scrollTo(cell);
        const QPoint at = Grid->visualRect(cell).center();
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget() != Grid.get());
        QWidget *editor = QApplication::focusWidget();
        // Ctrl+A selects the old text, so the typed text replaces it; otherwise "7" could end up
        // beside the old "2".
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        // The typed text is already in the field while the editor is open. Escape therefore cannot
        // just drop the editor's text, it has to write the old value back.
        QCOMPARE(stored(), typed);
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Grid.get()));
        QCOMPARE(stored(), before);
        QCOMPARE(M()->Cell(Row(QStringLiteral("name")), M()->Col(TFieldsColumn(column))), before);
    }

    // Left and Right move the focused cell along the row; a column reached so is shown
    // whole beside the frozen Field Name column, never with its start under it.
    void arrowKeysMoveTheFocusedCell()
    {
        Load(QStringLiteral("items"));
        // The window is kept narrow so that the columns do not fit and the arrow keys are forced
        // to scroll.
        Grid->resize(420, 300);
        Grid->show();
        Grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Grid.get()));
        Focus(QStringLiteral("name"), colDataType);
        Grid->setFocus();
        // The frozen column covers this many pixels on the left, so a cell whose left edge is
        // smaller than this is partly hidden under it.
        const int frozen = Grid->columnWidth(M()->Col(colFieldName));
        // Collects the model's column numbers in the order in which they stand on the screen,
        // without the hidden ones. The arrow keys are expected to step through this list.
        QList<int> shown;
        for (int v = 0; v < Grid->header()->count(); ++v)
            if (!Grid->isColumnHidden(Grid->header()->logicalIndex(v)))
                shown << Grid->header()->logicalIndex(v);
        // Stops one column before Edit. If Edit stood at place 6 in the list and Data Type at 1,
        // this loop would visit places 2 to 5.
        for (int k = shown.indexOf(M()->Col(colDataType)) + 1; k < shown.indexOf(M()->Col(colEdit)); ++k) {
            QTest::keyClick(Grid.get(), Qt::Key_Right);
            QCOMPARE(Grid->FocusedColumn(), shown[k]);
            QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("name")));
        }
        QVERIFY(Grid->horizontalScrollBar()->value() > 0);
        // Starts one place to the left of where the first loop stopped, hence the minus 2, and
        // runs back to place 1, which is Data Type. Moving left is where a cell could end up under
        // the frozen column, so its left edge is checked on each step.
        for (int k = shown.indexOf(M()->Col(colEdit)) - 2; k >= 1; --k) {
            QTest::keyClick(Grid.get(), Qt::Key_Left);
            QCOMPARE(Grid->FocusedColumn(), shown[k]);
            QVERIFY2(Grid->visualRect(Grid->currentIndex()).left() >= frozen,
                     qPrintable(M()->Column(shown[k]).Name));
        }
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colDataType));
        // Data Type is the first column after the frozen one, so it must lie exactly against its
        // edge.
        QCOMPARE(Grid->visualRect(Grid->currentIndex()).left(), frozen);
        QTest::keyClick(Grid.get(), Qt::Key_Left);
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colFieldName));
        // At the first column another Left changes nothing: the focus neither wraps round to the
        // end nor leaves the row.
        QTest::keyClick(Grid.get(), Qt::Key_Left);
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colFieldName));
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("name")));
    }

    void sortByPageThenOrder()
    {
        Load(QStringLiteral("items"));
        F(QStringLiteral("items"), QStringLiteral("id"))->setFldPageNo(2);
        // The grid is already loaded, so the page number is set in the cell as well as in the
        // field to keep the two alike before sorting.
        M()->SetCell(Row(QStringLiteral("id")), M()->Col(colPageNo), QStringLiteral("2"));
        C->SortFieldGrid();
        // Page 2 puts "id" behind all fields of page 1, so it becomes the last of the 6 supported
        // fields although it was the first. "name" moves up to order 1, which shows that the
        // orders are written to the fields too.
        QCOMPARE(M()->TopRow(M()->TopRowCount() - 1), Row(QStringLiteral("id")));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("id"))->FldOrder(), 6);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldOrder(), 1);
    }

    void selectAllOnAdd()
    {
        Load(QStringLiteral("items"));
        // Select all works on the focused column, so the column has to be set first. Fields whose
        // cell is blank there are passed over.
        Focus(QStringLiteral("name"), colAdd);
        C->FieldGridSetAll(true);
        QCOMPARE(Cell(QStringLiteral("name"), colAdd), QStringLiteral("True"));
        QCOMPARE(Cell(QStringLiteral("id"), colAdd), QString()); // auto-increment
        QVERIFY(F(QStringLiteral("items"), QStringLiteral("price"))->FldAdd());
        C->FieldGridSetAll(false);
        QCOMPARE(Cell(QStringLiteral("price"), colAdd), QStringLiteral("False"));
        QVERIFY(!F(QStringLiteral("items"), QStringLiteral("price"))->FldAdd());
        // Edit: an auto-increment field that is not updatable does not qualify here.
        Focus(QStringLiteral("name"), colEdit);
        C->FieldGridSetAll(true);
        QCOMPARE(Cell(QStringLiteral("id"), colEdit), QString());
        // Nothing has cleared the messages since Load, so this covers the Add column too, where a
        // single click on "id" would have brought a message.
        QCOMPARE(Env.Dialogs.Messages.size(), 0);
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("name")));
    }

    void menus()
    {
        Load(QStringLiteral("items"));
        QMenu *header = C->FieldGridPopupMenu();
        const QList<QAction *> items = header->actions();
        QCOMPARE(items.at(0)->text(), QStringLiteral("&Select all"));
        QCOMPARE(items.at(1)->text(), QStringLiteral("&Unselect all"));
        QVERIFY(items.at(2)->isSeparator());
        QCOMPARE(items.at(3)->text(), QStringLiteral("&Best fit column"));
        // Opening the menu on a column focuses that column and then decides which commands are
        // available. Primary Key does not offer Unselect all, and -1, for no column, does not
        // offer Select all.
        C->FieldGridPopupMenuPopup(M()->Col(colList));
        QVERIFY(items.at(0)->isEnabled());
        QCOMPARE(Grid->FocusedColumn(), M()->Col(colList));
        C->FieldGridPopupMenuPopup(M()->Col(colPrimaryKey));
        QVERIFY(!items.at(1)->isEnabled());
        C->FieldGridPopupMenuPopup(-1);
        QVERIFY(!items.at(0)->isEnabled());

        // The row menu: custom-field commands only for custom fields.
        F(QStringLiteral("items"), QStringLiteral("name"))->setFldSQL(QStringLiteral("upper(x)"));
        // A field counts as a custom field when it has an SQL expression of its own; "price" stays
        // without one for the last check.
        F(QStringLiteral("items"), QStringLiteral("memo"))->setFldSQL(QStringLiteral("y"));
        QMenu *rows = C->FieldGridMultiSelectPopupMenu();
        QCOMPARE(rows->actions().at(0)->text(), QStringLiteral("Set field properties..."));
        Focus(QStringLiteral("name"), colFieldName);
        Grid->selectionModel()->select(M()->IndexOf(Row(QStringLiteral("memo"))), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        C->FieldGridMultiSelectPopupMenuPopup();
        QVERIFY(rows->actions().at(0)->isEnabled());
        QVERIFY(rows->actions().at(1)->isEnabled());
        // Two custom fields are selected. The command at index 1 works on several fields, but the
        // one at index 2 needs a single field.
        QVERIFY(!rows->actions().at(2)->isEnabled());
        // One ordinary field in the selection is enough to switch off the command that is meant
        // for custom fields.
        Grid->selectionModel()->select(M()->IndexOf(Row(QStringLiteral("price"))), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        C->FieldGridMultiSelectPopupMenuPopup();
        QVERIFY(!rows->actions().at(1)->isEnabled());
    }

    // A right click on a row opens the row menu, on the frozen field-name column as on
    // the columns that scroll.
    void rightClickOpensTheRowMenu_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::newRow("field name (frozen)") << true;
        QTest::newRow("caption") << false;
    }

    void rightClickOpensTheRowMenu()
    {
        QFETCH(bool, frozen);
        Load(QStringLiteral("items"));
        F(QStringLiteral("items"), QStringLiteral("name"))->setFldSQL(QStringLiteral("upper(x)"));
        Grid->resize(900, 400);
        Grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
        QVERIFY(Grid->FrozenView()->isVisible());
        const QModelIndex cell = M()->IndexOf(Row(QStringLiteral("name")), frozen ? M()->Col(colFieldName) : M()->Col(colCaption));
        // The frozen column is drawn by a second view, so the events must go to that view's
        // viewport. The cast gives both branches a common pointer type.
        QAbstractItemView *view = frozen ? static_cast<QAbstractItemView *>(Grid->FrozenView()) : Grid.get();
        const QPoint at = view->visualRect(cell).center();
        QVERIFY(view->viewport()->rect().contains(at));
        // Nothing may lie on top of the viewport at this point, such as an open editor, because
        // the events are sent to the viewport itself.
        QCOMPARE(view->viewport()->childAt(at), nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(Grid->FocusedRow(), Row(QStringLiteral("name")));
        QMenu *rows = C->FieldGridMultiSelectPopupMenu();
        QVERIFY(!rows->isVisible());
        // The context menu event is built and sent directly, with the point both in the viewport's
        // and in screen coordinates. The menu was seen closed just before, so it is this event
        // that opens it.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &click);
        QTRY_VERIFY(rows->isVisible());
        QVERIFY(rows->actions().at(1)->isEnabled());   // Delete Custom Field(s): the row is a custom field
        QVERIFY(rows->actions().at(2)->isEnabled());   // Edit Custom Field
        rows->close();
    }

    // A case-sensitive database's "Town" beside "town": each field keeps its own row when
    // the object tree focuses a field by name and when the grid is refilled in place (as
    // the bulk setter does).
    void caseTwinFieldsKeepTheirOwnRows()
    {
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("places"), {SchemaField(QStringLiteral("id"), 3, 0, true),
                                                           SchemaField(QStringLiteral("Town"), 202, 40),
                                                           SchemaField(QStringLiteral("town"), 202, 40)})};
        // The controller from init works on the old project, so it has to go before that project
        // is replaced. The grids and the host are used again.
        C.reset();
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config_twins")), s, QStringLiteral("POSTGRESQL"));
        C = std::make_unique<TFieldsGridController>(*P->Ctx, *P->Cur, *Host, State, Grid.get(), Unsup.get());
        Load(QStringLiteral("places"));
        QVERIFY(C->FocusField(QStringLiteral("town")));
        // The rows are id, Town, town, so the lower-case name must find row 2 and the other one
        // row 1. A comparison that ignores case would stop at row 1 both times.
        QCOMPARE(Grid->FocusedRow(), M()->TopRow(2));
        QCOMPARE(P->Cur->GetCurrentField()->FldName(), QStringLiteral("town"));
        QVERIFY(C->FocusField(QStringLiteral("Town")));
        QCOMPARE(Grid->FocusedRow(), M()->TopRow(1));
        KXPTable *t = P->Table(QStringLiteral("places"));
        // The two captions differ, so a refill that mixes up the rows shows at once.
        t->Fields()->Item(QStringLiteral("Town"))->setFldCaption(QStringLiteral("Upper"));
        t->Fields()->Item(QStringLiteral("town"))->setFldCaption(QStringLiteral("lower"));
        C->LoadFieldGrid(QStringLiteral("places"), false);
        QCOMPARE(M()->TopRowCount(), 3);
        QCOMPARE(M()->TopRow(1)->Text(M()->Col(colFieldName)), QStringLiteral("Town"));
        QCOMPARE(M()->TopRow(1)->Text(M()->Col(colCaption)), QStringLiteral("Upper"));
        QCOMPARE(M()->TopRow(2)->Text(M()->Col(colFieldName)), QStringLiteral("town"));
        QCOMPARE(M()->TopRow(2)->Text(M()->Col(colCaption)), QStringLiteral("lower"));
    }

    void bulkSetter()
    {
        Load(QStringLiteral("items"));
        Focus(QStringLiteral("name"), colFieldName);
        Grid->selectionModel()->select(M()->IndexOf(Row(QStringLiteral("price"))), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QString title;
        // The hook is called with the dialog while dxBarBtnSetFieldPropClick is still running. It
        // fills in the form in the user's place and notes the title, which is compared after the
        // dialog has closed.
        C->OnDialogShown = [&title](QDialog &D) {
            auto &form = static_cast<TfrmSetting &>(D);
            title = form.windowTitle();
            QVERIFY(form.CheckMode());
            QVERIFY(form.Grid()->HeaderWidth() >= 300);
            TPropRow *caption = form.Grid()->Row(QStringLiteral("FldCaption"));
            TPropRow *format = form.Grid()->Row(QStringLiteral("FldDtFormat"));
            QVERIFY(caption && format);
            // For each property both the value and the ticked picture are set; in this mode of the
            // form the tick marks a property as one to apply.
            form.Grid()->SetValue(caption, QStringLiteral("Same"));
            form.Grid()->SetImageIndex(caption, SettingImages::Ticked);
            form.Grid()->SetValue(format, QStringLiteral("Date"));
            form.Grid()->SetImageIndex(format, SettingImages::Ticked);
            // The accept is posted and not called here, so it runs once the dialog has its own
            // event loop.
            QTimer::singleShot(0, &form, [&form] { form.accept(); });
        };
        C->dxBarBtnSetFieldPropClick();
        QCOMPARE(title, QStringLiteral("Set Field Properties for Selected Fields"));
        // The form shows the format's text but the field stores its key, so the key is looked up
        // by its text. The check for more than 0 rules out a missing entry, which would give -1,
        // and also the key 0.
        const int dateKey = P->Ctx->DateFormats.key(QStringLiteral("Date"), -1);
        QVERIFY(dateKey > 0);
        for (const char *n : {"name", "price"}) {
            QCOMPARE(F(QStringLiteral("items"), QString::fromLatin1(n))->FldCaption(), QStringLiteral("Same"));
            QCOMPARE(F(QStringLiteral("items"), QString::fromLatin1(n))->FldDtFormat(), dateKey);
        }
        // "memo" was not selected and must keep its empty caption.
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("memo"))->FldCaption(), QString());
        QCOMPARE(Cell(QStringLiteral("price"), colCaption), QStringLiteral("Same")); // refreshed in place
    }

    void aggregateRefusedAndReverted()
    {
        Load(QStringLiteral("items"));
        Focus(QStringLiteral("name"), colAggregate);
        const QModelIndex agg = M()->IndexOf(Row(QStringLiteral("name")), M()->Col(colAggregate));
        // setData writes TOTAL to the field at once, before anything checks whether it fits. The
        // close-up handler that follows finds that it does not fit and puts the old empty value
        // back, in the field and in the cell.
        QVERIFY(M()->setData(agg, QStringLiteral("TOTAL")));
        C->colAggregatePropertiesCloseUp(QStringLiteral("TOTAL"));
        QCOMPARE(Texts(), QStringList{QStringLiteral("The aggregate value \"TOTAL\" is not applicable to the field \"name\".")});
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldAggregate(), QString());
        QCOMPARE(Cell(QStringLiteral("name"), colAggregate), QString());
        Env.Dialogs.Clear();
        QVERIFY(M()->setData(agg, QStringLiteral("COUNT")));
        C->colAggregatePropertiesCloseUp(QStringLiteral("COUNT"));
        QCOMPARE(Env.Dialogs.Messages.size(), 0);
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("name"))->FldAggregate(), QStringLiteral("COUNT"));
        Focus(QStringLiteral("price"), colAggregate);
        // No setData comes before this call, so the value in the field was stored by the handler
        // itself. "price" is a number, and TOTAL is accepted for it.
        C->colAggregatePropertiesCloseUp(QStringLiteral("TOTAL"));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("price"))->FldAggregate(), QStringLiteral("TOTAL"));
    }

    void editTagCloseUp()
    {
        Load(QStringLiteral("items"));
        // TEXT on a binary field: refused; the stored tag comes back.
        Focus(QStringLiteral("photo"), colEditTag);
        // The tag is noted before the edit. The field really holds TEXT for a moment, as the check
        // after setData shows, so the refusal has to bring this value back.
        const QString before = F(QStringLiteral("items"), QStringLiteral("photo"))->FldEditTag();
        QVERIFY(M()->setData(M()->IndexOf(Row(QStringLiteral("photo")), M()->Col(colEditTag)), QStringLiteral("TEXT")));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("photo"))->FldEditTag(), QStringLiteral("TEXT"));
        C->colEditTagPropertiesCloseUp(QStringLiteral("TEXT"));
        QCOMPARE(Texts(), QStringList{QStringLiteral("The Edit Tag value \"TEXT\" is not applicable to the field \"photo\".")});
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("photo"))->FldEditTag(), before);
        QVERIFY(!Host->Calls.contains(QStringLiteral("SelectTagButton TEXT 1")));
        // FILE on a memo: stored, the file name kept in the field itself, message 13.
        Env.Dialogs.Clear();
        Focus(QStringLiteral("memo"), colEditTag);
        QVERIFY(M()->setData(M()->IndexOf(Row(QStringLiteral("memo")), M()->Col(colEditTag)), QStringLiteral("FILE")));
        // The close-up handlers take only the chosen text. The field they change is the current
        // one, which the focus set to "memo" just before.
        C->colEditTagPropertiesCloseUp(QStringLiteral("FILE"));
        KXPField *memo = F(QStringLiteral("items"), QStringLiteral("memo"));
        QCOMPARE(memo->FldEditTag(), QStringLiteral("FILE"));
        QCOMPARE(memo->FldFileNameField(), QStringLiteral("memo"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Texts().first().contains(QStringLiteral("Upload folder")));
        QVERIFY(Host->Calls.contains(QStringLiteral("SelectTagButton FILE 1")));
        // The empty choice off the Edit page is stored as "NO".
        memo->setFldEdit(false);
        C->colEditTagPropertiesCloseUp(QString());
        QCOMPARE(memo->FldEditTag(), QStringLiteral("NO"));
        // View tag.
        C->colViewTagPropertiesCloseUp(QStringLiteral("IMAGE"));
        QCOMPARE(memo->FldViewTag(), QStringLiteral("IMAGE"));
        // The focus has not moved, so this choice and the view tag above are still stored in
        // "memo".
        C->colAutoUpdateValuePropertiesCloseUp(QStringLiteral("CurrentUser"));
        QCOMPARE(memo->FldAutoUpdateValue(), QStringLiteral("CurrentUser"));
    }

    // The Auto-Update choices come from the settings' comma list: trimmed, quotes honoured.
    void autoUpdateChoices()
    {
        P->Ctx->Settings().WriteString(Sections::General, SettingNames::AutoUpdateValues,
                                       QStringLiteral("CurrentUser, CurrentDate ,\"Pick, one\""));
        C->LoadAutoUpdateValues();
        // The three entries of the setting become four items, because an empty choice comes first.
        // The comma inside the quotes does not split "Pick, one", and the blanks around
        // CurrentDate are gone.
        QCOMPARE(M()->Column(M()->Col(colAutoUpdateValue)).Items,
                 (QStringList{QString(), "CurrentUser", "CurrentDate", "Pick, one"}));
        Load(QStringLiteral("items"));
        Focus(QStringLiteral("memo"), colAutoUpdateValue);
        // Index 2 is CurrentDate, since the empty choice takes index 0.
        C->colAutoUpdateValuePropertiesCloseUp(M()->Column(M()->Col(colAutoUpdateValue)).Items.at(2));
        QCOMPARE(F(QStringLiteral("items"), QStringLiteral("memo"))->FldAutoUpdateValue(), QStringLiteral("CurrentDate"));
    }

    void buttons()
    {
        Load(QStringLiteral("items"));
        Focus(QStringLiteral("name"), colCaption);
        C->colCaptionPropertiesButtonClick();
        C->colTitlePropertiesButtonClick();
        // The two buttons open the same kind of editor and differ in the number they pass: 2 for
        // the caption and 3 for the title.
        QVERIFY(Host->Calls.contains(QStringLiteral("ShowPropertyEditor 2")));
        QVERIFY(Host->Calls.contains(QStringLiteral("ShowPropertyEditor 3")));
        C->colDetailReportPropertiesButtonClick();
        // A field of a plain table is turned away with a message before the drill-down dialog is
        // run at all.
        QCOMPARE(Texts(), QStringList{QStringLiteral("This field cannot have detail report.")});
        QVERIFY(!Host->Calls.contains(QStringLiteral("ExecuteDrillDown")));
    }

    void detailReportMarksParameters()
    {
        KXPTable *rep = P->App()->AddReport(QStringLiteral("sales"), QStringLiteral("items"));
        rep->setTblReportType(QStringLiteral("summary"));
        KXPField *f = rep->Fields()->Add(QStringLiteral("region"));
        f->setFldType(200);
        f->setFldList(true);
        // Switched off beforehand, so that finding it on afterwards shows the handler's work: a
        // report chosen as the target has to be generated.
        P->Table(QStringLiteral("orders"))->setTblGen(false);
        Load(QStringLiteral("sales"));
        Focus(QStringLiteral("region"), colDetailReport);
        Host->DrillOk = true;
        Host->DrillReport = QStringLiteral("orders");
        // Both lists are joined by "||" and belong together by position: region goes to CustomerID
        // and region again to OrderDate. A source field may thus appear twice.
        Host->DrillSource = QStringLiteral("region||region");
        Host->DrillTarget = QStringLiteral("CustomerID||OrderDate");
        C->colDetailReportPropertiesButtonClick();
        QCOMPARE(f->FldDrillDownReport(), QStringLiteral("orders"));
        QCOMPARE(f->FldDrillDownTargetFields(), QStringLiteral("CustomerID||OrderDate"));
        QVERIFY(P->Table(QStringLiteral("orders"))->TblGen());
        QVERIFY(F(QStringLiteral("orders"), QStringLiteral("CustomerID"))->FldDrillDownParameter());
        QVERIFY(F(QStringLiteral("orders"), QStringLiteral("OrderDate"))->FldDrillDownParameter());
        // "oid" is not among the target fields, so it must not be marked as a parameter.
        QVERIFY(!F(QStringLiteral("orders"), QStringLiteral("oid"))->FldDrillDownParameter());
        QVERIFY(Host->Calls.contains(QStringLiteral("RefreshObjectStateIcons orders")));
        QCOMPARE(Cell(QStringLiteral("region"), colDetailReport), QStringLiteral("orders"));
        // An emptied report empties both lists.
        Host->DrillReport.clear();
        // The host still hands over filled source and target lists here and only the report is
        // empty. The empty lists in the field are therefore the handler's doing.
        C->colDetailReportPropertiesButtonClick();
        QCOMPARE(f->FldDrillDownSourceFields(), QString());
        QCOMPARE(f->FldDrillDownTargetFields(), QString());
    }

    // The Search type drop-down of a group row, chosen with the keyboard, reaches
    // every object below the row; an object row offers its quick search's match types.
    void tablesGridSearchTypeDropDown()
    {
        // This grid has its own controller and editors, local to the slot. They are declared after
        // the grid and so are destroyed before it.
        auto tgrid = std::make_unique<TBandedGrid>();
        TTablesGridController tables(*P->Ctx, *P->Cur, *Host, State, tgrid.get());
        tables.UpdateTableGridIndexes();
        TTablesGridModel *tm = tables.Model();
        P->FillTablesGrid(*tm);
        TTableColumnEditors ed(*P->Ctx, *P->Cur, *Host, &tables);
        tgrid->resize(1200, 400);
        tgrid->show();
        QVERIFY(QTest::qWaitForWindowExposed(tgrid.get()));
        // "orders" is made the current object first, so the check further down can show that the
        // change of a whole group leaves the current object as it was.
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        const int col = tm->Col(colTableSearchType);
        // Moves the focus to the row's Search type cell, opens its editor and gives back the
        // visible combo box, or null when none opened. An editor closed earlier may still exist
        // but is hidden.
        const auto openEditor = [&](TGridRow *Row) -> QComboBox * {
            tgrid->FocusRow(Row);
            tgrid->SetFocusedColumn(col);
            tgrid->scrollTo(tm->IndexOf(Row, col));
            tgrid->edit(tm->IndexOf(Row, col));
            for (QComboBox *c : tgrid->viewport()->findChildren<QComboBox *>())
                if (c->isVisible())
                    return c;
            return nullptr;
        };

        TGridRow *group = tm->GroupRow(ObjectGroups::Tables);
        QComboBox *combo = openEditor(group);
        QVERIFY(combo);
        QCOMPARE(QStringList({combo->itemText(0), combo->itemText(1), combo->itemText(2), combo->itemText(3)}),
                 QStringList({"NONE", "BASIC", "ADVANCED", "BOTH"}));
        QCOMPARE(combo->count(), 4);
        // End moves to the last of the four items, BOTH. It is applied at once, without closing
        // the list or leaving the cell.
        QTest::keyClick(combo, Qt::Key_End);
        QCOMPARE(P->Table(QStringLiteral("items"))->TblSearchSetting(), QStringLiteral("BOTH"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblSearchSetting(), QStringLiteral("BOTH"));
        // "v_items" is a view and does not stand below this group row, so it keeps its own
        // setting.
        QVERIFY(P->Table(QStringLiteral("v_items"))->TblSearchSetting() != QStringLiteral("BOTH"));
        QCOMPARE(P->Db()->Tables()->CurrentName(), QStringLiteral("orders"));

        TGridRow *orders = tm->FindObjectRow(QStringLiteral("orders"));
        combo = openEditor(orders);
        QVERIFY(combo);
        QCOMPARE(combo->itemText(1), QStringLiteral("Any word"));
        combo->setFocus();
        // Down goes from the first item to "Any word", stored as the code OR. The object's search
        // setting is a different property and stays BOTH from the step before.
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("Any word"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblBasicSearchType(), QStringLiteral("OR"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblSearchSetting(), QStringLiteral("BOTH"));
    }

    void tablesGridEditors()
    {
        TTablesGridModel *tm = nullptr;
        auto tgrid = std::make_unique<TBandedGrid>();
        TTablesGridController tables(*P->Ctx, *P->Cur, *Host, State, tgrid.get());
        tables.UpdateTableGridIndexes();
        tm = tables.Model();
        P->FillTablesGrid(*tm);
        TTableColumnEditors ed(*P->Ctx, *P->Cur, *Host, &tables);
        P->Db()->Tables()->Select(QStringLiteral("orders"));

        // BOTH on the group row reaches every object below it; the current object stays.
        TGridRow *group = tm->GroupRow(ObjectGroups::Tables);
        // The handler is called directly here, with the row and the chosen text, so this grid need
        // not be shown.
        ed.colTableSearchTypePropertiesCloseUp(group, QStringLiteral("BOTH"));
        QCOMPARE(P->Table(QStringLiteral("items"))->TblSearchSetting(), QStringLiteral("BOTH"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblSearchSetting(), QStringLiteral("BOTH"));
        QVERIFY(P->Table(QStringLiteral("v_items"))->TblSearchSetting() != QStringLiteral("BOTH"));
        QCOMPARE(tm->Cell(tm->FindObjectRow(QStringLiteral("items")), tm->Col(colTableSearch)), QStringLiteral("BOTH"));
        QCOMPARE(P->Db()->Tables()->CurrentName(), QStringLiteral("orders"));
        // An object row changes its own object: "orders" becomes NONE while "items" keeps the BOTH
        // it got through the group.
        ed.colTableSearchTypePropertiesCloseUp(tm->FindObjectRow(QStringLiteral("orders")), QStringLiteral("NONE"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblSearchSetting(), QStringLiteral("NONE"));
        QCOMPARE(P->Table(QStringLiteral("items"))->TblSearchSetting(), QStringLiteral("BOTH"));

        // A match type of an object row is no search setting: only the quick search changes.
        ed.colTableSearchTypePropertiesCloseUp(tm->FindObjectRow(QStringLiteral("orders")), QStringLiteral("Any word"));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblSearchSetting(), QStringLiteral("NONE"));

        // Sort through the wizard.
        Host->WizardOk = true;
        // The place in this list gives the sort number and the digit gives the direction:
        // OrderDate comes first with 2 for descending, oid second with 1 for ascending.
        Host->WizardSort = QStringLiteral("OrderDate=2,oid=1");
        ed.colTableSortPropertiesButtonClick();
        QCOMPARE(F(QStringLiteral("orders"), QStringLiteral("OrderDate"))->FldSortOrder(), 1);
        QCOMPARE(F(QStringLiteral("orders"), QStringLiteral("OrderDate"))->FldSortType(), QStringLiteral("DESC"));
        QCOMPARE(tm->Cell(tm->FindObjectRow(QStringLiteral("orders")), tm->Col(colTableSort)),
                 QStringLiteral("\"OrderDate\" DESC, \"oid\" ASC"));

        // The filter editor: the fields of the object; a field dropped at the start
        // becomes a C# string; OK stores the trimmed text and shows the reminder.
        QStringList offered;
        ed.OnDialogShown = [&offered](QDialog &D) {
            auto &form = static_cast<TSQLBuilderForm &>(D);
            QTreeWidgetItem *root = form.tlWhereFlds->topLevelItem(0);
            QVERIFY(root);
            QCOMPARE(root->text(0), QStringLiteral("orders"));
            for (int i = 0; i < root->childCount(); ++i)
                offered << root->child(i)->text(0);
            // The root stands for the table and not for a field. The text is set after this call,
            // so only the drop of the first child can add to it.
            form.DropFieldAt(root, 0); // the root inserts nothing
            form.mmWhere->setPlainText(QStringLiteral(" = 5 "));
            // The drop at position 0 turns the text into "\"oid\"" = 5: the name is quoted for the
            // database, its quotes are escaped, and the whole becomes a string. The blank at the
            // end is gone once OK has stored it.
            form.DropFieldAt(root->child(0), 0);
            QTimer::singleShot(0, &form, [&form] { form.accept(); });
        };
        // The click runs the whole dialog, with the hook above filling it in and accepting it, so
        // the offered names and the stored filter can be read right after it returns.
        ed.colFilterPropertiesButtonClick();
        QCOMPARE(offered, (QStringList{"oid", "CustomerID", "OrderDate"}));
        QCOMPARE(P->Table(QStringLiteral("orders"))->TblFilter(), QStringLiteral("\"\\\"oid\\\"\" = 5"));
        QCOMPARE(tm->Cell(tm->FindObjectRow(QStringLiteral("orders")), tm->Col(colFilter)), P->Table(QStringLiteral("orders"))->TblFilter());
        QVERIFY(Texts().last().contains(QStringLiteral("'Filter'")));
    }

    // A field dropped into the filter text is quoted as the project's database quotes it.
    void filterEditorQuotesByDatabase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("SQL Server") << "MSSQL" << "SQL Server" << "[CustomerID]";
        QTest::newRow("MySQL") << "MYSQL" << "MySQL" << "`CustomerID`";
        QTest::newRow("PostgreSQL") << "POSTGRESQL" << "PostgreSQL" << "\"CustomerID\"";
    }
    void filterEditorQuotesByDatabase()
    {
        QFETCH(QString, type);
        QFETCH(QString, provider);
        QFETCH(QString, inserted);
        // Type and provider are both set before the form is made, so they are in place when it
        // quotes a name.
        P->Db()->setType(type);
        P->Db()->setProvider(provider);
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        TSQLBuilderForm form(*P->Ctx, *P->Cur);
        form.SetTableName(QStringLiteral("orders"));
        form.mmWhere->setPlainText(QStringLiteral("\" = 1\""));
        form.show();
        // Child 1 is CustomerID. Position 1 lies just behind the opening quote, inside the string,
        // so the name goes in without quotes of its own: for SQL Server the text becomes
        // "[CustomerID] = 1".
        form.DropFieldAt(form.tlWhereFlds->topLevelItem(0)->child(1), 1);
        QCOMPARE(form.mmWhere->toPlainText(), QStringLiteral("\"%1 = 1\"").arg(inserted));
    }

    void filterEditorLooks()
    {
        P->Db()->Tables()->Select(QStringLiteral("orders"));
        TSQLBuilderForm form(*P->Ctx, *P->Cur);
        form.SetTableName(QStringLiteral("orders"));
        form.mmWhere->setPlainText(QStringLiteral("\"Status = 'A'\""));
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Filter Editor"));
        QVERIFY(form.minimumWidth() >= 400 && form.minimumHeight() >= 300);
        QVERIFY(form.tlWhereFlds->topLevelItem(0)->isExpanded());
        // In the middle: the bare quoted name.
        form.DropFieldAt(form.tlWhereFlds->topLevelItem(0)->child(1), 1);
        QCOMPARE(form.mmWhere->toPlainText(), QStringLiteral("\"\"CustomerID\"Status = 'A'\""));
        // The cursor ends behind the inserted text: position 1 plus the 12 characters of the
        // quoted name gives 13.
        QCOMPARE(form.mmWhere->textCursor().position(), 13);
        const QString png = Env.Dir.filePath(QStringLiteral("filtereditor.png"));
        QVERIFY(form.grab().save(png));
        // The picture can be kept for a look by eye: the variable names a folder for a copy.
        // QFile::copy does not overwrite, so an older picture of that name stays as it is.
        if (!qEnvironmentVariableIsEmpty("VBX_KEEP_PNG"))
            QFile::copy(png, QString::fromLocal8Bit(qgetenv("VBX_KEEP_PNG")) + QStringLiteral("/filtereditor.png"));
        // An object that is not in the project: an empty list, the text still editable.
        TSQLBuilderForm none(*P->Ctx, *P->Cur);
        none.SetTableName(QStringLiteral("nope"));
        // This form is not shown, so the field list is filled by a direct call. An unknown table
        // name leaves the list without even a root.
        none.FillFields();
        QCOMPARE(none.tlWhereFlds->topLevelItemCount(), 0);
        QVERIFY(!none.mmWhere->isReadOnly());
    }
};

VBX_TEST_MAIN(TestFieldsGridEditUi)
#include "tst_fieldsgridedit_ui.moc"
