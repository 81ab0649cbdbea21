// The menu editor over a menu table: adding, moving, renumbering, deleting, the
// warnings, the filter, and the command that saves on OK only.
#include "testmain.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "genlib/KXPMenus.h"
#include "menus/DbTreeForm.h"
#include "menus/MenuEditor.h"
#include "menus/MenuTable.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// Builds one row for the tests. The level comes from the parent alone, 0 at the root and 1 under
// any parent, so a row two levels deep would get the wrong level here. Url, Group, Navbar and
// Anonymous keep the defaults of TMenuRow; tests that need other values set them afterwards
// through Find.
TMenuRow Row(int Id, const QString &Text, int Parent, int Order, bool Custom = true)
{
    TMenuRow r;
    r.Id = Id;
    r.Text = Text;
    r.ParentId = Parent;
    r.DisplayOrder = Order;
    r.Show = true;
    r.CustomUrl = Custom;
    r.Level = Parent == -1 ? 0 : 1;
    return r;
}

// Roots A (1), B (2), C (3) at 100, 200, 300; B has B1 (4) and B2 (5).
void Fill(TMenuTable &Table)
{
    Table.Rows = {Row(1, QStringLiteral("A"), -1, 100), Row(2, QStringLiteral("B"), -1, 200), Row(3, QStringLiteral("C"), -1, 300),
                  Row(4, QStringLiteral("B1"), 2, 100), Row(5, QStringLiteral("B2"), 2, 200)};
    // The first id after the five rows. Tests that add items rely on it: the first new row is
    // looked up as 6, the second as 7.
    Table.FNewId = 6;
}

// The same, and a root item (6, "orders") at 400 that opens the table "orders".
void FillWithTableItem(TMenuTable &Table)
{
    Fill(Table);
    // The last argument leaves CustomUrl false, which sets this item apart from the five others:
    // its delete command is disabled and its address cannot be edited. Row takes no address, so
    // the Url is filled in after the row is in the table.
    Table.Rows << Row(6, QStringLiteral("orders"), -1, 400, false);
    Table.Find(6)->Url = QStringLiteral("orders");
}

// Turns the tree into one string that a test can compare at a glance. The plain fixture gives "A:-
// B:- B1:B B2:B C:-", the dash standing for a root. Nodes hidden by the filter are left out
// because the ids come from VisibleIds. Parents are given by their text, so the texts of a fixture
// have to differ for the result to be unambiguous.
QString Shape(const TfrmDbTree &Form)
{
    // "text:parent:order" of every shown node in tree order.
    QStringList parts;
    for (const int id : Form.VisibleIds()) {
        // The node is used without a null check: an id that VisibleIds returns must have a node in
        // the tree.
        const QTreeWidgetItem *n = Form.NodeOf(id);
        parts << n->text(0) + QLatin1Char(':') + (n->parent() ? n->parent()->text(0) : QStringLiteral("-"));
    }
    return parts.join(QLatin1Char(' '));
}
}

// Records the caption editor's property ids.
class TMenuHost : public TMenuEditorHost {
public:
    QList<int> Ids;
    void ShowPropertyEditor(int Id) override { Ids << Id; }
};

// Most tests lay a TfrmDbTree over a TMenuTable on the stack, act on it by direct calls or by
// simulated keys and clicks, and then read the rows back, since the form writes its edits into
// that same table. Table and context are declared before the form so that they outlive it. Two
// tests go through dxBarBtnMenuEditorClick instead, where the editor is modal and has to be driven
// by WhenEditorShown.
class TestMenuEditor : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // One host serves the whole class and init() does not empty its list, so a test that checks
    // Ids clears them first.
    TMenuHost Host;

    // Arranges for Act to run on the editor that a later call opens modally. It has to be called
    // before that call, which does not return until the dialog closes: the timer then fires inside
    // the dialog's own event loop. Act must close the dialog itself, or the command that opened it
    // keeps waiting.
    void WhenEditorShown(std::function<void(TfrmDbTree &)> Act)
    {
        auto tries = std::make_shared<int>(0);
        // The function is held by a shared pointer that it also captures itself, because it must
        // still exist, and be able to schedule itself again, after WhenEditorShown has returned.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [Act, tries, poll] {
            // The cast gives null both while no modal window is up and while the modal window is
            // of another class; in either case the poll goes on.
            auto *form = qobject_cast<TfrmDbTree *>(QApplication::activeModalWidget());
            if (!form) {
                // Polling stops at the thousandth miss, which at 5 ms a try is roughly five
                // seconds. After that Act is not run at all, so a test that depends on it needs a
                // check of its own that it ran, such as a flag.
                if (++*tries < 1000)
                    QTimer::singleShot(5, *poll);
                return;
            }
            Act(*form);
        };
        QTimer::singleShot(0, *poll);
    }

private slots:
    // Runs before each test function and each of its data rows. The settings are reset because the
    // "show checked only" filter is stored in them: without this, a test that switches it on would
    // leave the next editor opening with hidden nodes.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        // An answer queued by one test and not used up must not answer a message box in the next.
        Env.Dialogs.MessageAnswers.clear();
    }

    // A new item beside A is put at the end of its siblings and not right after A: the highest
    // order at the root is 300, so the first gets 400 and the second 500. The second also gets "
    // (2)" because the plain caption is already taken. The focus follows the newest item.
    void addAtRootAfter300()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(1);
        form.AddItem(false);
        form.AddItem(false);
        // Both rows are looked up after the second add, since adding to Rows can move the rows
        // that earlier pointers refer to.
        const TMenuRow *first = table.Find(6);
        const TMenuRow *second = table.Find(7);
        QVERIFY(first && second);
        QCOMPARE(first->Text, QStringLiteral("New Menu Item"));
        QCOMPARE(first->DisplayOrder, 400);
        QCOMPARE(second->Text, QStringLiteral("New Menu Item (2)"));
        QCOMPARE(second->DisplayOrder, 500);
        QCOMPARE(second->ParentId, -1);
        QVERIFY(second->Show && second->CustomUrl);
        QCOMPARE(form.FocusedId(), 7);
    }

    // The order of a new child is counted among the children of its parent alone: C has none, so
    // its first child gets 100, while B already has 100 and 200, so the next one gets 300.
    void addChild()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(3);
        form.AddItem(true);
        QCOMPARE(table.Find(6)->ParentId, 3);
        QCOMPARE(table.Find(6)->DisplayOrder, 100);
        form.FocusId(2);
        form.AddItem(true);
        QCOMPARE(table.Find(7)->DisplayOrder, 300);
    }

    // Each row gives the focused id, the command and the tree expected afterwards in the form that
    // Shape writes. "up" and "down" go one step through the tree as it is displayed, so they can
    // enter or leave a branch; the level commands change the depth by one.
    void moves_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shape");
        // B1 becomes a root directly after its former parent, before C, and its sibling B2 stays
        // behind under B.
        QTest::newRow("up one level") << 4 << "levelUp" << "A:- B:- B2:B B1:- C:-";
        // C goes under the sibling before it, B, as the last child.
        QTest::newRow("down one level") << 3 << "levelDown" << "A:- B:- B1:B B2:B C:B";
        // The next sibling B has children, so A enters that branch as its first child and does not
        // jump over it.
        QTest::newRow("down into next sibling") << 1 << "down" << "B:- A:B B1:B B2:B C:-";
        // B2 is the last child, so one step down takes it out of B to the place right after B at
        // the root.
        QTest::newRow("down out of a parent") << 5 << "down" << "A:- B:- B1:B B2:- C:-";
        QTest::newRow("down past a sibling") << 4 << "down" << "A:- B:- B2:B B1:B C:-";
        // The mirror of going down into a sibling: the sibling before C has children, so C enters
        // B at its end, after B2.
        QTest::newRow("up under the previous") << 3 << "up" << "A:- B:- B1:B B2:B C:B";
        // B1 is the first child, so one step up takes it out of B to the place right before B.
        QTest::newRow("up before the parent") << 4 << "up" << "A:- B1:- B:- B2:B C:-";
        // Nothing lies above A, so the command leaves the tree as it was.
        QTest::newRow("up at the top") << 1 << "up" << "A:- B:- B1:B B2:B C:-";
    }

    void moves()
    {
        QFETCH(int, focus);
        QFETCH(QString, command);
        QFETCH(QString, shape);
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(focus);
        // The two level commands are matched by name. Whatever else the row holds goes to
        // MoveItem, whose argument is true for up and false for down.
        if (command == QLatin1String("levelUp"))
            form.MoveUpOneLevel();
        else if (command == QLatin1String("levelDown"))
            form.MoveDownOneLevel();
        else
            form.MoveItem(command == QLatin1String("up"));
        QCOMPARE(Shape(form), shape);
        QCOMPARE(form.FocusedId(), focus);
    }

    void upOneLevelRenumbersNewSiblingsOnly()
    {
        TMenuTable table;
        Fill(table);
        // 250 is not a value that numbering in steps of 100 gives. B2 is the only child left under
        // B, so if B's children were renumbered as well it would come out as 100 and the last
        // check would fail.
        table.Find(5)->DisplayOrder = 250;
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(4);
        table.Find(5)->DisplayOrder = 250;   // an old sibling keeps its value
        // B1 joins the root between B and C, so the root reads A 100, B 200, B1 300, C 400. The
        // branch it left is not renumbered, which leaves B2 at 250.
        form.MoveUpOneLevel();
        QCOMPARE(table.Find(4)->ParentId, -1);
        QCOMPARE(table.Find(1)->DisplayOrder, 100);
        QCOMPARE(table.Find(2)->DisplayOrder, 200);
        QCOMPARE(table.Find(4)->DisplayOrder, 300);
        QCOMPARE(table.Find(3)->DisplayOrder, 400);
        QCOMPARE(table.Find(5)->DisplayOrder, 250);
    }

    // After a drop the node's new siblings are renumbered and its parent set.
    void dropRenumbers()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        // Taking an item out of the tree does not delete it, so the pointer stays good and the
        // same node can be put in elsewhere. This does by hand what a mouse drop does to the tree.
        QTreeWidgetItem *c = form.NodeOf(3);
        form.tlMain->takeTopLevelItem(form.tlMain->indexOfTopLevelItem(c));
        form.NodeOf(2)->insertChild(1, c);   // where a drop between B1 and B2 puts it
        // Called once the node is already in its new place, because the new parent and the numbers
        // are read from the tree: under B now stand B1, C and B2, which become 100, 200 and 300.
        form.NodeDropped(3);
        QCOMPARE(table.Find(3)->ParentId, 2);
        QCOMPARE(table.Find(4)->DisplayOrder, 100);
        QCOMPARE(table.Find(3)->DisplayOrder, 200);
        QCOMPARE(table.Find(5)->DisplayOrder, 300);
        QCOMPARE(form.FocusedId(), 3);
        // With InternalMove a drag within the tree moves the node; another mode could leave a copy
        // behind or refuse the drop.
        QCOMPARE(form.tlMain->dragDropMode(), QAbstractItemView::InternalMove);
    }

    void okRenumbers()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        // Levels and orders are spoiled after the form has been built, so right values at the end
        // can come only from the positions of the nodes in the tree, not from what the rows held
        // before.
        for (TMenuRow &r : table.Rows) {
            r.Level = 9;
            r.DisplayOrder = 7;
        }
        form.FocusId(3);
        form.MoveDownOneLevel();   // C under B, after B2
        // Every shown row gets level, parent and order from the tree: A and B are roots at 100 and
        // 200, and under B stand B1 at 100, B2 at 200 and C at 300, all three at level 1.
        form.AcceptEdits();
        QCOMPARE(table.Find(1)->Level, 0);
        QCOMPARE(table.Find(1)->ParentId, -1);
        QCOMPARE(table.Find(1)->DisplayOrder, 100);
        QCOMPARE(table.Find(2)->DisplayOrder, 200);
        QCOMPARE(table.Find(4)->Level, 1);
        QCOMPARE(table.Find(4)->DisplayOrder, 100);
        QCOMPARE(table.Find(5)->DisplayOrder, 200);
        QCOMPARE(table.Find(3)->ParentId, 2);
        QCOMPARE(table.Find(3)->Level, 1);
        QCOMPARE(table.Find(3)->DisplayOrder, 300);
    }

    void tableItemCannotBeDeleted()
    {
        TMenuTable table;
        FillWithTableItem(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(6);
        QVERIFY(!form.actDelete->isEnabled());
        // Called directly, past the disabled action: the method has to refuse by itself, or
        // another caller could still remove the item.
        form.DeleteItem();
        QVERIFY(table.Find(6));
        // The address of an item that opens a table is drawn in another colour than one the user
        // can edit. The test asks for a difference and not for a particular colour.
        QVERIFY(form.NodeOf(6)->foreground(TfrmDbTree::colUrl).color() != form.NodeOf(1)->foreground(TfrmDbTree::colUrl).color());
        form.FocusId(1);
        QVERIFY(form.actDelete->isEnabled());
    }

    // An item whose object is gone from the project can be deleted: it would
    // never come back, nor open anything.
    void itemOfAGoneObjectCanBeDeleted()
    {
        TMenuTable table;
        Fill(table);
        table.Rows << Row(6, QStringLiteral("old orders"), -1, 400, false);
        table.Find(6)->Url = QStringLiteral("old_orders");
        // The one difference from the item that cannot be deleted in the test above. CustomUrl is
        // false in both, so this flag alone makes the delete command available.
        table.Find(6)->ObjectGone = true;
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(6);
        QVERIFY(form.actDelete->isEnabled());
        // Triggering a disabled action does nothing, so this goes the way of the user's click and
        // tests the enabled state again. Row and node both have to be gone afterwards.
        form.actDelete->trigger();
        QVERIFY(!table.Find(6));
        QVERIFY(!form.NodeOf(6));
    }

    void deleteParent_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("left");
        // B is deleted together with B1 and B2, which leaves the ids 1 and 3. On cancel all five
        // rows stay.
        QTest::newRow("confirmed: the branch goes") << int(mrOk) << QList<int>{1, 3};
        QTest::newRow("cancelled: nothing goes") << int(mrCancel) << QList<int>{1, 2, 3, 4, 5};
    }

    void deleteParent()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, left);
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(2);
        // The answer has to be queued first, because the question is asked inside DeleteItem,
        // before the call returns.
        Env.Dialogs.Answer(answer);
        form.DeleteItem();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("The menu item \"B\" has 2 sub-item(s). Delete it together with all of them?")});
        QList<int> ids;
        for (const TMenuRow &r : table.Rows)
            ids << r.Id;
        QCOMPARE(ids, left);
        // No child may be left pointing at a deleted parent; the line after it checks that the
        // tree shows as many nodes as there are rows.
        QVERIFY(table.RowsWithoutValidParent().isEmpty());
        QCOMPARE(form.VisibleIds().size(), left.size());
    }

    // The ids are chosen to match the setup in warnings(): row 1 has an address and is a navbar
    // item, row 2 has an address and two children, row 3 has neither, and row 4 lies below the
    // root.
    void warnings_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // Two reasons apply to A at once, its address and its navbar mark, and they come in a
        // single box with an empty line between them.
        QTest::newRow("group at root with url, navbar")
            << 1 << int(TfrmDbTree::colGroup)
            << "Group Title does not support URL.\r\n\r\nUsing Group Title as navbar item at root level is not recommended. "
               "If enabled, it will only be rendered as a dropdown menu.";
        QTest::newRow("group below the root") << 4 << int(TfrmDbTree::colGroup)
                                              << "Using Group Title only at the root level for vertical menu is recommended.";
        QTest::newRow("navbar with url and sub menu")
            << 2 << int(TfrmDbTree::colNavbar)
            << "Root level navbar menu item with sub menu does not support URL. Clicking the menu item will always open sub menu.";
        // C has no address and no children, so ticking the column raises no box and the expected
        // text is empty.
        QTest::newRow("navbar without anything") << 3 << int(TfrmDbTree::colNavbar) << "";
    }

    void warnings()
    {
        QFETCH(int, id);
        QFETCH(int, column);
        QFETCH(QString, text);
        TMenuTable table;
        Fill(table);
        table.Find(1)->Url = QStringLiteral("https://a.example/");
        table.Find(1)->Navbar = true;
        table.Find(2)->Url = QStringLiteral("b.html");
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        // The tick is what raises the warning. It informs and does not veto: whatever the box
        // says, the last check finds the mark set in the row.
        form.SetCellChecked(id, column, true);
        QCOMPARE(Env.Dialogs.Texts(), text.isEmpty() ? QStringList() : QStringList{text});
        if (!text.isEmpty())
            QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtWarning);
        // The value stays as entered.
        QVERIFY(column == TfrmDbTree::colGroup ? table.Find(id)->Group : table.Find(id)->Navbar);
    }

    // The name column carries two values of a row: its check mark is Show and its text is the
    // caption, so the two setters reach different fields through the same column.
    void checkMarksAndTexts()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.SetCellChecked(4, TfrmDbTree::colAnonymous, false);
        // Anonymous is compared as a number, unlike Show, Group and Navbar, which are plain flags.
        QCOMPARE(table.Find(4)->Anonymous, 0);
        form.SetCellChecked(4, TfrmDbTree::colName, false);
        QVERIFY(!table.Find(4)->Show);
        form.SetCellText(4, TfrmDbTree::colName, QStringLiteral("Renamed"));
        QCOMPARE(table.Find(4)->Text, QStringLiteral("Renamed"));
        form.SetCellText(4, TfrmDbTree::colIconClass, QStringLiteral("fa fa-star"));
        QCOMPARE(table.Find(4)->IconClass, QStringLiteral("fa fa-star"));
        form.SetColumnChecked(TfrmDbTree::colNavbar, true);
        for (const TMenuRow &r : table.Rows)
            QVERIFY(r.Navbar);
    }

    // "Select all" on "Group Title" or "Navbar Item" sets the column without a
    // warning box per item; a single cell ticked afterwards still warns.
    void selectAllShowsNoWarnings()
    {
        TMenuTable table;
        Fill(table);
        // With an address and the navbar mark on all rows, ticking Group on any one of them by
        // hand would warn, so silence here shows that the column command leaves the boxes out.
        for (TMenuRow &r : table.Rows) {
            r.Url = QStringLiteral("page%1.html").arg(r.Id);
            r.Navbar = true;
        }
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.SetColumnChecked(TfrmDbTree::colGroup, true);
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
        for (const TMenuRow &r : table.Rows)
            QVERIFY(r.Group);
        // The rows start with Navbar set, so the column is cleared first to make the next call a
        // real change.
        form.SetColumnChecked(TfrmDbTree::colNavbar, false);
        form.SetColumnChecked(TfrmDbTree::colNavbar, true);
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        // The column command has already ticked Group, so the cell is unticked before it is ticked
        // again. One box in all means that the tick warns and the untick does not.
        form.SetCellChecked(1, TfrmDbTree::colGroup, false);
        form.SetCellChecked(1, TfrmDbTree::colGroup, true);
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("Group Title does not support URL.")));
    }

    void showCheckedOnly()
    {
        TMenuTable table;
        Fill(table);
        table.Find(3)->Show = false;
        {
            // The first form lives in a block of its own, so it is gone before the second is
            // built; the filter can then reach the second one only through the stored settings.
            TAppContext ctx;
            TfrmDbTree form(table, ctx);
            QCOMPARE(form.VisibleIds().size(), 5);
            form.actShowChecked->trigger();
            QCOMPARE(form.VisibleIds(), (QList<int>{1, 2, 4, 5}));
            QVERIFY(TGeneralSettings().FilterMenuItems());
        }
        TAppContext ctx;
        TfrmDbTree again(table, ctx);
        QVERIFY(again.actShowChecked->isChecked());
        QCOMPARE(again.VisibleIds(), (QList<int>{1, 2, 4, 5}));
        // A hidden row keeps its values when the tree is renumbered.
        table.Find(3)->DisplayOrder = 999;
        // Row 3 is hidden by the filter and so has no place among the shown nodes to be numbered
        // from. It keeps 999, while the shown rows are renumbered.
        again.AcceptEdits();
        QCOMPARE(table.Find(3)->DisplayOrder, 999);
    }

    // A node the filter hides stays hidden when its parent is moved.
    void hiddenChildStaysHiddenWhenParentMoves_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shape");
        // A has no children, so B steps over it to the front. B1 is missing from the expected
        // shape because the filter hides it.
        QTest::newRow("up") << "up" << "B:- B2:B A:- C:-";
        // B goes under A with its whole branch, so B2 is still shown under B, now two levels deep.
        QTest::newRow("down one level") << "levelDown" << "A:- B:A B2:B C:-";
    }
    void hiddenChildStaysHiddenWhenParentMoves()
    {
        QFETCH(QString, command);
        QFETCH(QString, shape);
        TMenuTable table;
        Fill(table);
        table.Find(4)->Show = false;
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.actShowChecked->trigger();
        QCOMPARE(form.VisibleIds(), (QList<int>{1, 2, 5, 3}));
        form.FocusId(2);
        if (command == QLatin1String("levelDown"))
            form.MoveDownOneLevel();
        else
            form.MoveItem(true);
        QCOMPARE(Shape(form), shape);
        // Qt keeps the hidden state in the view and not in the node: a node taken out of the tree
        // and put back comes up visible, its children too. The move therefore has to hide B1
        // again.
        QVERIFY(form.NodeOf(4)->isHidden());
        QCOMPARE(form.FocusedId(), 2);
    }

    // With "Show checked items only" down, the focus never stays on a node the tree hides:
    // an item unticked with Space hands it to the next shown item, so does a deleted one
    // whose next sibling is hidden, and Delete then deletes the item the user sees focused.
    void focusStaysOnShownItems_data()
    {
        QTest::addColumn<int>("focus");
        QTest::addColumn<bool>("untick");
        QTest::addColumn<int>("focusedAfter");
        QTest::addColumn<QList<int>>("leftAfterDelete");
        // Unticking B1 hides it and hands the focus to B2. Delete then removes B2, so B1 is still
        // among the remaining rows, hidden but not lost.
        QTest::newRow("unticked: its next sibling") << 4 << true << 5 << QList<int>{1, 2, 3, 4};
        // B2 has no shown sibling after it, so the focus goes back to B1, which Delete then
        // removes.
        QTest::newRow("last unticked: its previous sibling") << 5 << true << 4 << QList<int>{1, 2, 3, 5};
        // Deleting B takes B1 and B2 along. The next root, C, is hidden, so the focus goes to A;
        // the second Delete removes A and leaves the hidden C alone.
        QTest::newRow("deleted: the next shown sibling") << 2 << false << 1 << QList<int>{3};
    }
    void focusStaysOnShownItems()
    {
        QFETCH(int, focus);
        QFETCH(bool, untick);
        QFETCH(int, focusedAfter);
        QFETCH(QList<int>, leftAfterDelete);
        TMenuTable table;
        Fill(table);
        table.Find(3)->Show = false;
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        // Keys and clicks are sent to real widgets here, which needs a window that is on the
        // screen and can take the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.actShowChecked->trigger();
        QCOMPARE(form.VisibleIds(), (QList<int>{1, 2, 4, 5}));
        form.tlMain->setFocus();
        form.FocusId(focus);
        // Confirms the question about sub-items that deleting B brings up; init() drops the answer
        // where a row does not use it.
        Env.Dialogs.MessageAnswers = {{mrOk, false}};
        if (untick) {
            QTest::keyClick(form.tlMain, Qt::Key_Space);
            // The node disappears from the view a little after the key press, so the check waits
            // for it and does not look just once.
            QTRY_VERIFY(!form.VisibleIds().contains(focus));
            QVERIFY(!table.Find(focus)->Show);
        } else {
            QWidget *button = form.ToolBar->widgetForAction(form.actDelete);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!table.Find(focus));
        }
        QTRY_COMPARE(form.FocusedId(), focusedAfter);
        // The id the form reports and the tree's own current item have to be the same node, or the
        // commands would act on another item than the one highlighted.
        QCOMPARE(form.tlMain->currentItem(), form.NodeOf(focusedAfter));
        // A click on a disabled button does nothing, and the action may be refreshed after the
        // focus has moved, so the test waits before it clicks.
        QTRY_VERIFY(form.actDelete->isEnabled());
        QWidget *button = form.ToolBar->widgetForAction(form.actDelete);
        QTest::mouseClick(button, Qt::LeftButton);
        QList<int> left;
        for (const TMenuRow &r : table.Rows)
            left << r.Id;
        QCOMPARE(left, leftAfterDelete);
    }

    // The command: problems shown as the editor opens; edits reach the project on OK only.
    void commandSavesOnOkOnly()
    {
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        KXP &app = *ctx.GeneratorApp;
        QVERIFY(app.NewProject(QStringLiteral("menus")));
        KXPProject *p = app.Project();
        ctx.GeneratorProject = p;
        // Without a database nothing happens.
        QVERIFY(!dxBarBtnMenuEditorClick(ctx, Host, nullptr));
        p->Databases()->Add(std::make_unique<KXPDatabase>(p));
        KXPMenuItem home;
        home.Id = 3;
        home.Text = QStringLiteral("Home");
        home.DisplayOrder = 100;
        p->Menus()->Add(home);
        KXPMenuItem lost;
        lost.Id = 9;
        lost.Text = QStringLiteral("Lost");
        // No item has the id 42. This gives the one problem that the command reports in a warning
        // as the editor opens.
        lost.ParentId = 42;
        p->Menus()->Add(lost);
        // A copy of the items and not a reference, so that it still holds the old state when the
        // cancelled edit is compared with it.
        const QList<KXPMenuItem> before = p->Menus()->Items();

        WhenEditorShown([](TfrmDbTree &F) {
            F.FocusId(3);
            F.AddItem(false);
            // The item added a line earlier exists in the editor's table alone. Cancelling drops
            // it, so the command returns false and the project's items compare equal to the copy.
            F.reject();
        });
        QVERIFY(!dxBarBtnMenuEditorClick(ctx, Host, nullptr));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().contains(QStringLiteral("\"Lost\" (id 9) names the parent 42")),
                 qPrintable(Env.Dialogs.Texts().first()));
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtWarning);
        QCOMPARE(p->Menus()->Items(), before);

        WhenEditorShown([](TfrmDbTree &F) {
            F.FocusId(3);
            F.AddItem(false);
            F.Buttons->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(dxBarBtnMenuEditorClick(ctx, Host, nullptr));
        QCOMPARE(p->Menus()->Count(), 3);
        // Item counts from 1, so 3 is the last of three. The new id is 10, one above the highest
        // in use (9), and not the number of items plus one.
        const KXPMenuItem *added = p->Menus()->Item(3);
        QCOMPARE(added->Id, 10);
        QCOMPARE(added->Text, QStringLiteral("New Menu Item"));
        // The lost item was shown at the root and is saved there.
        QCOMPARE(p->Menus()->Item(2)->ParentId, -1);
        QVERIFY(app.Modified());
    }

    // OK on an editor where nothing was changed leaves every table's anonymous
    // permissions as they were: Search without List (65) is not cut to 1, and List
    // without Search (8) does not gain Search.
    void okWithoutChangeKeepsAnonymousPermissions()
    {
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        KXP &app = *ctx.GeneratorApp;
        QVERIFY(app.NewProject(QStringLiteral("menus")));
        KXPProject *p = app.Project();
        ctx.GeneratorProject = p;
        KXPDatabase *db = p->Databases()->Add(std::make_unique<KXPDatabase>(p));
        // In numbers the masks are 65, 8 and 74: Search with another bit, List alone, and both
        // together with a further bit. An editor that rebuilt the mask from its single tick per
        // item would change at least one of them.
        const QList<std::pair<QString, int>> masks{{QStringLiteral("orders"), 64 | 1}, {QStringLiteral("customers"), 8},
                                                   {QStringLiteral("products"), 8 | 64 | 2}};
        int id = 0;
        for (const auto &[name, mask] : masks) {
            db->Tables()->Add(name, KXPTableKind::Table)->setTblAnonymousAllow(mask);
            KXPMenuItem item;
            item.Id = ++id;
            item.Text = name;
            // Address and table name are the same and CustomUrl is false, which ties the item to
            // its table, so that the anonymous tick of the item stands for that table's
            // permissions.
            item.Url = name;
            item.CustomUrl = false;
            item.Show = true;
            item.DisplayOrder = 100 * id;
            p->Menus()->Add(item);
        }
        // Set by the callback to prove that the editor did open and OK was clicked; without it, an
        // unchanged mask could also mean that nothing had run.
        bool shown = false;
        WhenEditorShown([&shown](TfrmDbTree &F) {
            shown = true;
            QTest::mouseClick(F.Buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QVERIFY(dxBarBtnMenuEditorClick(ctx, Host, nullptr));
        QVERIFY(shown);
        for (const auto &[name, mask] : masks)
            QCOMPARE(db->Table(name)->TblAnonymousAllow(), mask);
        // Unticking "Allow Anonymous User" of one item still clears List and Search
        // of its table alone.
        WhenEditorShown([](TfrmDbTree &F) {
            // Item 3 is "products" with 8 + 64 + 2 = 74. Clearing List (8) and Search (64) leaves
            // 2, so the remaining permission is untouched, and the masks of the other two tables
            // stay as they were.
            F.SetCellChecked(3, TfrmDbTree::colAnonymous, false);
            F.Buttons->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(dxBarBtnMenuEditorClick(ctx, Host, nullptr));
        QCOMPARE(db->Table(QStringLiteral("products"))->TblAnonymousAllow(), 2);
        QCOMPARE(db->Table(QStringLiteral("orders"))->TblAnonymousAllow(), 64 | 1);
        QCOMPARE(db->Table(QStringLiteral("customers"))->TblAnonymousAllow(), 8);
    }

    // "Multi-Language" on the tool bar opens the caption editor on the menu texts.
    void multiLanguageButton()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        // The command normally gets the host as an argument; a form built directly has to be given
        // one before the button is clicked.
        form.Host = &Host;
        Host.Ids.clear();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.actMultiLanguage);
        QCOMPARE(form.actMultiLanguage->text(), QStringLiteral("Multi-Language"));
        QWidget *button = nullptr;
        // widgetForAction returns null on a tool bar that does not hold the action, so all bars
        // are searched and the test does not depend on which one carries the button.
        for (QToolBar *bar : form.findChildren<QToolBar *>())
            if (QWidget *w = bar->widgetForAction(form.actMultiLanguage))
                button = w;
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Host.Ids, QList<int>{9});
    }

    // The tree's grid lines are silver, both ways.
    void silverGridLines()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        // The focus is put on A so that the highlight of the focused item does not cover the lines
        // of C, which are the ones sampled.
        form.FocusId(1);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *tree = form.tlMain;
        const QImage image = tree->viewport()->grab().toImage();
        QTreeWidgetItem *c = form.NodeOf(3);   // an item that is not focused
        const QRect row = tree->visualItemRect(c);
        // The grabbed picture is in device pixels, while the rectangles of the view are in logical
        // ones; on a display scaled by 2, the logical point 10 is read at pixel 20.
        const int scale = qRound(image.devicePixelRatio());
        // Three pixels into the address column of C, whose address is empty, so no text lies over
        // the horizontal line at the bottom of the row.
        const int x = tree->header()->sectionViewportPosition(TfrmDbTree::colUrl) + 3;
        QCOMPARE(image.pixelColor(x * scale, row.bottom() * scale).rgb(), TfrmDbTree::GridLineColor().rgb());
        // The last pixel inside the name column, where its vertical line is drawn; it is read at
        // half the height of the row, away from the horizontal lines.
        const int edge = tree->header()->sectionViewportPosition(TfrmDbTree::colName) + tree->header()->sectionSize(TfrmDbTree::colName) - 1;
        QCOMPARE(image.pixelColor(edge * scale, row.center().y() * scale).rgb(), TfrmDbTree::GridLineColor().rgb());
        QCOMPARE(TfrmDbTree::GridLineColor(), QColor(0xC0, 0xC0, 0xC0));
    }

    // F2 opens the editor of the focused cell, as "Edit" does; not on the address
    // of an item that opens a table.
    void f2EditsTheFocusedCell()
    {
        TMenuTable table;
        FillWithTableItem(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *tree = form.tlMain;
        tree->setFocus();
        tree->setCurrentItem(form.NodeOf(4), TfrmDbTree::colName);
        QTest::keyClick(tree, Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QWidget *editor = QApplication::focusWidget();
        // Selects the old caption so that the typing replaces it. The "&" in the new one has to
        // arrive unchanged and not be taken for a shortcut mark.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Kunden & Bestellungen"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(table.Find(4)->Text, QStringLiteral("Kunden & Bestellungen"));

        tree->setFocus();
        // The address of the table item is the focused cell now. F2 must open no line editor on
        // it, and the address stays as it was.
        tree->setCurrentItem(form.NodeOf(6), TfrmDbTree::colUrl);
        QTest::keyClick(tree, Qt::Key_F2);
        QVERIFY(!qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QCOMPARE(table.Find(6)->Url, QStringLiteral("orders"));
    }

    // Tab in an editor goes on to the next cell of the same item that takes text
    // (name, icon class, then its own address), Backtab back; never into the next
    // item's name nor into the address of an item that opens a table.
    void tabMovesAlongTheRow()
    {
        TMenuTable table;
        FillWithTableItem(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        QTreeWidget *tree = form.tlMain;
        // Asks for the focused widget anew at each use, because going on to the next cell closes
        // one editor and opens another; a stored pointer could name one that is gone.
        const auto editor = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
        // Waits for an editor, replaces its text and leaves it with the given key. Backtab is sent
        // with Shift, as a keyboard does. A failed wait leaves this lambda only: the test is
        // marked as failed but goes on with its next line.
        const auto type = [&](const QString &Text, Qt::Key Then) {
            QTRY_VERIFY(editor() && editor()->isVisible());
            QTest::keyClick(editor(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor(), Text);
            QTest::keyClick(editor(), Then, Then == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        };
        tree->setFocus();
        tree->setCurrentItem(form.NodeOf(1), TfrmDbTree::colName);
        QTest::keyClick(tree, Qt::Key_F2);
        type(QStringLiteral("Übersicht"), Qt::Key_Tab);
        type(QStringLiteral("fa fa-home"), Qt::Key_Tab);
        // Name, icon class and address have now been filled in one after the other. Backtab stores
        // the address and goes back to the icon class, where the next call types over "fa
        // fa-home".
        type(QStringLiteral("https://example.org/?a=1&b=2"), Qt::Key_Backtab);
        QCOMPARE(tree->currentColumn(), int(TfrmDbTree::colIconClass));
        QCOMPARE(form.FocusedId(), 1);
        type(QStringLiteral("fa fa-star"), Qt::Key_Return);
        QTRY_COMPARE(table.Find(1)->IconClass, QStringLiteral("fa fa-star"));
        QCOMPARE(table.Find(1)->Text, QStringLiteral("Übersicht"));
        QCOMPARE(table.Find(1)->Url, QStringLiteral("https://example.org/?a=1&b=2"));
        QCOMPARE(table.Find(2)->Text, QStringLiteral("B"));
        QCOMPARE(table.Find(2)->IconClass, QString());

        // The table item: its address is skipped; from its last cell Tab leaves the editing.
        tree->setFocus();
        tree->setCurrentItem(form.NodeOf(6), TfrmDbTree::colIconClass);
        QTest::keyClick(tree, Qt::Key_F2);
        // The address after this cell cannot be edited and the item has no further text cell, so
        // Tab stores the icon class and gives the focus back to the tree; the item stays focused.
        type(QStringLiteral("fa fa-table"), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(table.Find(6)->IconClass, QStringLiteral("fa fa-table"));
        QCOMPARE(table.Find(6)->Url, QStringLiteral("orders"));
        QCOMPARE(form.FocusedId(), 6);
    }

    // A long address takes a quarter of the view at most, the columns fit the view,
    // and the user can widen any of them (the menu texts too).
    void columnsWithALongUrl()
    {
        TMenuTable table;
        Fill(table);
        table.Find(1)->Text = QStringLiteral("Kunden & Bestellungen – Übersicht");
        // Over 300 characters, far wider than a quarter of any usual view, so the column has to be
        // limited and cannot simply fit its contents.
        table.Find(1)->Url = QStringLiteral("https://reports.example.org/analytics?") + QString(300, QLatin1Char('x'));
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidget *tree = form.tlMain;
        QHeaderView *header = tree->header();
        for (int c = 0; c < TfrmDbTree::ColumnCount; ++c)
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Interactive);
        const int view = tree->viewport()->width();
        QVERIFY(header->sectionSize(TfrmDbTree::colUrl) <= view / 4);
        QVERIFY2(header->length() <= view, qPrintable(QStringLiteral("%1 > %2").arg(header->length()).arg(view)));
        // The limits hold for the widths at opening. A later resize by 150 pixels has to stay
        // exactly as set, even where the columns then no longer fit the view.
        const int wider = header->sectionSize(TfrmDbTree::colName) + 150;
        header->resizeSection(TfrmDbTree::colName, wider);
        QCOMPARE(header->sectionSize(TfrmDbTree::colName), wider);
    }

    // Enter in the tree, with the dialog showing, neither closes it nor saves: OK is
    // not the default button.
    void enterKeepsTheDialogOpen()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        bool accepted = false;
        connect(&form, &QDialog::accepted, this, [&accepted] { accepted = true; });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // In a dialog, Enter presses the default button when the focused widget does not use the
        // key itself, so an OK button with that role would save and close from within the tree.
        QVERIFY(!form.Buttons->button(QDialogButtonBox::Ok)->isDefault());
        QTreeWidget *tree = form.tlMain;
        tree->setFocus();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(form.NodeOf(3)).center());
        QCOMPARE(form.FocusedId(), 3);
        // Return and the Enter of the number pad are different keys in Qt, so both are tried.
        QTest::keyClick(tree, Qt::Key_Return);
        QTest::keyClick(tree, Qt::Key_Enter);
        QVERIFY(form.isVisible());
        QVERIFY(!accepted);
        // Escape still cancels.
        QTest::keyClick(tree, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
        QVERIFY(!accepted);
    }

    // A name typed into a node's editor reaches its row when a command that changes
    // the tree is clicked before Enter: the tree and the row (what OK saves) agree.
    void typedNameSurvivesATreeCommand_data()
    {
        // The focused node of each row is one for which the command is enabled: B2 can go up, B1
        // can go down or out of B, and C has B before it to go under. For the collapse, B1 lies
        // inside the branch that closes over its open editor.
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("command");
        QTest::newRow("move up") << 5 << "actMoveUp";
        QTest::newRow("move down") << 4 << "actMoveDown";
        QTest::newRow("move up one level") << 4 << "actLevelUp";
        QTest::newRow("move down one level") << 3 << "actLevelDown";
        QTest::newRow("show checked items only") << 1 << "actShowChecked";
        QTest::newRow("full collapse") << 4 << "actCollapse";
        QTest::newRow("add") << 2 << "actAdd";
    }

    void typedNameSurvivesATreeCommand()
    {
        QFETCH(int, focus);
        QFETCH(QString, command);
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        QTreeWidget *tree = form.tlMain;
        // A data row can hold just the name of the action, as the actions exist only once this
        // form is built. A name missing from the map gives null and fails the check below.
        const QMap<QString, QAction *> actions{{QStringLiteral("actMoveUp"), form.actMoveUp},
                                               {QStringLiteral("actMoveDown"), form.actMoveDown},
                                               {QStringLiteral("actLevelUp"), form.actLevelUp},
                                               {QStringLiteral("actLevelDown"), form.actLevelDown},
                                               {QStringLiteral("actShowChecked"), form.actShowChecked},
                                               {QStringLiteral("actCollapse"), form.actCollapse},
                                               {QStringLiteral("actAdd"), form.actAdd}};
        QAction *action = actions.value(command);
        QVERIFY(action);
        tree->setFocus();
        tree->setCurrentItem(form.NodeOf(focus), TfrmDbTree::colName);
        QTRY_VERIFY(action->isEnabled());
        QTest::keyClick(tree, Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Frachtkosten & Zoelle"));
        QWidget *button = nullptr;
        for (QToolBar *bar : form.findChildren<QToolBar *>())
            if (QWidget *w = bar->widgetForAction(action))
                button = w;
        QVERIFY(button && button->isVisible());
        // The editor is still open and Enter was not pressed. The command has to store the text
        // before it moves, hides or rebuilds nodes, or the typed name would be lost with the
        // editor.
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        // The node and the row are checked separately, because text could reach one and not the
        // other, and OK saves the row.
        QCOMPARE(form.NodeOf(focus)->text(TfrmDbTree::colName), QStringLiteral("Frachtkosten & Zoelle"));
        QCOMPARE(table.Find(focus)->Text, QStringLiteral("Frachtkosten & Zoelle"));
        // What OK saves keeps it too.
        form.Buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(table.Find(focus)->Text, QStringLiteral("Frachtkosten & Zoelle"));
    }

    // "Add" puts the keyboard on the new node wherever the focus was: F2 and typing
    // name it.
    void addFocusesTheNewNode()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        QPushButton *cancel = form.Buttons->button(QDialogButtonBox::Cancel);
        cancel->setFocus();   // where Tab left it
        QTRY_COMPARE(QApplication::focusWidget(), cancel);
        QTest::mouseClick(form.ToolBar->widgetForAction(form.actAdd), Qt::LeftButton);
        const int id = form.FocusedId();
        QCOMPARE(id, 6);
        // The click alone has to move the keyboard from Cancel to the tree; otherwise the F2 that
        // follows would go to the button and no editor would open.
        QCOMPARE(QApplication::focusWidget(), form.tlMain);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Kontakt"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(table.Find(id)->Text, QStringLiteral("Kontakt"));
        QVERIFY(form.isVisible());
    }

    // Every node, loaded or added, can be picked up by the mouse and take another
    // dropped on it (the drag itself is the platform's; NodeDropped is tested above).
    void nodesCanBeDraggedAndDroppedOn()
    {
        TMenuTable table;
        Fill(table);
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.FocusId(4);
        form.AddItem(true);   // 6, a child of B1
        form.FocusId(1);
        form.AddItem(false);   // 7 at the root
        QTreeWidget *tree = form.tlMain;
        const QAbstractItemModel *model = tree->model();
        // Five rows from the fixture and the two added ones, among them a node at the third level,
        // so that the flags are checked on nodes made in both ways.
        QCOMPARE(form.VisibleIds().size(), 7);
        for (const int id : form.VisibleIds()) {
            const QModelIndex index = tree->indexFromItem(form.NodeOf(id));
            QVERIFY2(model->flags(index) & Qt::ItemIsDragEnabled, qPrintable(form.NodeOf(id)->text(0)));
            QVERIFY2(model->flags(index) & Qt::ItemIsDropEnabled, qPrintable(form.NodeOf(id)->text(0)));
        }
        const QModelIndex c = tree->indexFromItem(form.NodeOf(3));
        const QModelIndex a = tree->indexFromItem(form.NodeOf(1));
        // mimeData creates a new object that belongs to the caller, hence the unique pointer.
        std::unique_ptr<QMimeData> data(model->mimeData({c}));
        QVERIFY(data);
        // Row and column -1 mean a drop on the item A itself, which would make C its child, and
        // not a drop between two items.
        QVERIFY(model->canDropMimeData(data.get(), Qt::MoveAction, -1, -1, a));
        QVERIFY(tree->dragEnabled());
    }

    // Look at it: VBX_SCREENSHOT set to a PNG file name keeps a picture of the editor.
    void screenshot()
    {
        TMenuTable table;
        FillWithTableItem(table);
        // The rows get one of each look before the form is built: an icon, an address, a group
        // title, a navbar item, an unticked item and, from the fixture, an item that opens a
        // table.
        table.Find(1)->IconClass = QStringLiteral("fa fa-home");
        table.Find(1)->Url = QStringLiteral("https://www.example.com/");
        table.Find(3)->Group = true;
        table.Find(2)->Navbar = true;
        table.Find(5)->Show = false;
        TAppContext ctx;
        TfrmDbTree form(table, ctx);
        form.show();
        form.FocusId(4);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage image = form.grab().toImage();
        QVERIFY(!image.isNull());
        // Without the variable the test still checks that the editor can be drawn, and no file is
        // written.
        const QByteArray file = qgetenv("VBX_SCREENSHOT");
        if (!file.isEmpty())
            QVERIFY(image.save(QString::fromLocal8Bit(file)));
    }
};

VBX_TEST_MAIN(TestMenuEditor)
#include "tst_menueditor_ui.moc"
