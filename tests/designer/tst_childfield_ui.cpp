/*
 * Drives the child field grid through its public calls and through simulated clicks and keys, then
 * compares the stored records, the drop-down lists and the focused record with what is expected.
 * The grid is turned on its side: a tree row stands for one column of the records, and tree column
 * n + 1 holds record n. Each test builds its own context with a small two-table SQLite project,
 * loads records into a new form, and shows the form before any mouse or key event, because clicks
 * are aimed by on-screen geometry.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "designer/ChildFieldForm.h"
#include "genlib/KXP.h"
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

// Env is the only state the tests share. Context, project and form are locals of each test, with
// the context declared first so that it outlives the form that refers to it.
class TestChildField : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // A project with the tables "customers" (id, name) and "cities" (id, city).
    bool MakeProject(TAppContext &ctx)
    {
        ctx.GeneratorApp = std::make_unique<KXP>();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        if (!ctx.GeneratorApp->NewProject(QStringLiteral("p")))
            return false;
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("SHOP.DB");
        TSchema s;
        // Both tables have id, while name exists only in customers and city only in cities. The
        // tests rely on this to tell which table a list was filled from.
        TSchemaField id{QStringLiteral("id"), 3, QStringLiteral("INTEGER")};
        id.Attributes = 4;
        TSchemaField name{QStringLiteral("name"), 202, QStringLiteral("VARCHAR(50)"), 50};
        name.Attributes = 4;
        TSchemaField city{QStringLiteral("city"), 202, QStringLiteral("VARCHAR(50)"), 50};
        city.Attributes = 4;
        s.Tables.append({QStringLiteral("customers"), {}, false, {}, {id, name}});
        s.Tables.append({QStringLiteral("cities"), {}, false, {}, {id, city}});
        if (!ctx.GeneratorApp->ApplySchema(c, s))
            return false;
        // The tables are registered here by name, apart from the schema applied above, so the two
        // sets of names must be kept equal by hand.
        ctx.ProjectObjects.Add(QStringLiteral("customers"), okTable);
        ctx.ProjectObjects.Add(QStringLiteral("cities"), okTable);
        return true;
    }

    // Clicks the cell of a row (by its column name) and record.
    static void ClickCell(TfrmChildField &Form, const QString &Column, int Record, Qt::MouseButton Button = Qt::LeftButton)
    {
        // Breadth-first search: rows are taken from the front of the queue and their children
        // added at the end, because some rows, such as LookupTable, are nested below another. A
        // row is recognised by the column name in its UserRole data, not by its visible text.
        QTreeWidgetItem *row = nullptr;
        QList<QTreeWidgetItem *> items;
        for (int i = 0; i < Form.vgChildField->topLevelItemCount(); ++i)
            items << Form.vgChildField->topLevelItem(i);
        while (!items.isEmpty() && !row) {
            QTreeWidgetItem *it = items.takeFirst();
            if (it->data(0, Qt::UserRole).toString() == Column)
                row = it;
            for (int i = 0; i < it->childCount(); ++i)
                items << it->child(i);
        }
        // QVERIFY returns only from this helper. A missing row is recorded as a failure, but the
        // calling test carries on with its next line.
        QVERIFY(row);
        const QRect r = Form.vgChildField->visualItemRect(row);
        // Column 0 is not a record, so record 0 lies in section 1 and record 1 in section 2. The
        // position is the section's left edge in viewport coordinates, and the 10 pixels move the
        // click inside the cell.
        const int x = Form.vgChildField->header()->sectionViewportPosition(Record + 1) + 10;
        QTest::mouseClick(Form.vgChildField->viewport(), Button, {}, QPoint(x, r.center().y()));
    }

private slots:
    // One form goes through a chain of edits, each starting from the state the previous one left,
    // so the order of the blocks matters.
    void LookupFieldsFollowTheTable()
    {
        TAppContext ctx;
        QVERIFY(MakeProject(ctx));

        TfrmChildField form(ctx);
        QMap<QString, QString> a{{QStringLiteral("Field"), QStringLiteral("city_id")},
                                 {QStringLiteral("LookupTable"), QStringLiteral("customers")},
                                 {QStringLiteral("LinkField"), QStringLiteral("id")}};
        QMap<QString, QString> b{{QStringLiteral("Field"), QStringLiteral("zone")}};
        form.SetRecords({a, b});
        // Two records plus the leading column make three.
        QCOMPARE(form.vgChildField->columnCount(), 3);
        const QStringList customers = form.Items(QStringLiteral("LinkField"));
        QVERIFY(customers.size() >= 2);
        // The list starts with a blank item, which is why at least two entries are expected above.
        QCOMPARE(customers.first(), QString());
        QVERIFY(customers.contains(QStringLiteral("name")));
        // Another table refills the lists; clearing the table empties them.
        form.SetValue(0, QStringLiteral("LookupTable"), QStringLiteral("cities"));
        // The new table's field must have arrived and the old table's field must be gone, so a
        // list that was merely appended to would fail.
        QVERIFY(form.Items(QStringLiteral("DisplayField1")).contains(QStringLiteral("city")));
        QVERIFY(!form.Items(QStringLiteral("FilterField")).contains(QStringLiteral("name")));
        form.SetValue(0, QStringLiteral("LookupTable"), QString());
        // No items at all are left here, not even the blank one that heads a filled list.
        QVERIFY(form.Items(QStringLiteral("LinkField")).isEmpty());
        // Delete on a focused cell empties that cell only.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidgetItem *fieldRow = form.vgChildField->topLevelItem(0);
        // Tree column 1 is record 0, which the focused record below confirms.
        form.vgChildField->setCurrentItem(fieldRow, 1);
        form.vgChildField->setFocus();
        QCOMPARE(form.FocusedRecord(), 0);
        QTest::keyClick(form.vgChildField, Qt::Key_Delete);
        QCOMPARE(form.Records().at(0).value(QStringLiteral("Field")), QString());
        QCOMPARE(fieldRow->text(1), QString());
        QCOMPARE(form.Records().at(1).value(QStringLiteral("Field")), QStringLiteral("zone"));
        // Clearing the lookup table emptied the lists but left the stored link field as it was.
        QCOMPARE(form.Records().at(0).value(QStringLiteral("LinkField")), QStringLiteral("id"));
        // Remove current field empties the record and keeps it.
        form.RemoveCurrentField();
        QCOMPARE(form.Records().size(), 2);
        // A missing key also reads as an empty string, so this holds whether the entries are
        // blanked or removed.
        for (const QString &col : TfrmChildField::Columns())
            QVERIFY(form.Records().at(0).value(col).isEmpty());
        QCOMPARE(form.Records().at(1).value(QStringLiteral("Field")), QStringLiteral("zone"));
        // Remove all fields keeps the number of records with every column empty.
        form.ChildFieldPopupMenu->actions().at(1)->trigger();
        QCOMPARE(form.Records().size(), 2);
        for (const auto &r : form.Records())
            for (const QString &col : TfrmChildField::Columns())
                QVERIFY(r.value(col).isEmpty());
        QCOMPARE(form.FocusedRecord(), 0);
    }

    // Up and Down walk a record's rows from an open list as from the grid, past a
    // display field the lookup table no longer has: no cell on the way changes.
    void ArrowKeysWalkTheRowsWithoutChangingThem()
    {
        TAppContext ctx;
        QVERIFY(MakeProject(ctx));
        TfrmChildField form(ctx);
        form.resize(700, 400);
        // These three rows get fixed lists. The lists for EditTag and LookupTable have no blank
        // item.
        form.SetItems(QStringLiteral("Field"), {QString(), QStringLiteral("a"), QStringLiteral("b")});
        form.SetItems(QStringLiteral("EditTag"), {QStringLiteral("TEXT"), QStringLiteral("SELECT")});
        form.SetItems(QStringLiteral("LookupTable"), {QStringLiteral("customers"), QStringLiteral("cities")});
        // "gone" is a field of neither table, so no list item matches it, and DisplayField3 and
        // DisplayField4 have no entry at all. These are the cells where opening and leaving a list
        // could most easily write a value.
        const QList<QMap<QString, QString>> records = {
            {{QStringLiteral("Field"), QStringLiteral("a")}, {QStringLiteral("EditTag"), QStringLiteral("SELECT")},
             {QStringLiteral("LookupTable"), QStringLiteral("customers")}, {QStringLiteral("LinkField"), QStringLiteral("id")},
             {QStringLiteral("DisplayField1"), QStringLiteral("gone")}, {QStringLiteral("DisplayField2"), QStringLiteral("name")},
             {QStringLiteral("FilterField"), QStringLiteral("name")}},
            {{QStringLiteral("Field"), QStringLiteral("b")}, {QStringLiteral("LookupTable"), QStringLiteral("cities")}}};
        form.SetRecords(records);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickCell(form, QStringLiteral("Field"), 0);
        // The walk starts at Field, so the first press lands on EditTag. FilterField is the last
        // row and appears twice because a further Down must stay there.
        const QStringList down = {"EditTag", "LookupTable", "LinkField", "DisplayField1", "DisplayField2", "DisplayField3",
                                  "DisplayField4", "FilterField", "FilterField"};
        for (const QString &expected : down) {
            // The focus widget is looked up again for each press, since focus may move between the
            // grid and an open list as the walk goes on.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QCOMPARE(form.vgChildField->currentItem()->data(0, Qt::UserRole).toString(), expected);
            QCOMPARE(form.vgChildField->currentColumn(), 1);
        }
        // Going back up crosses the "gone" cell from the other side.
        for (const char *expected : {"DisplayField4", "DisplayField3", "DisplayField2", "DisplayField1", "LinkField"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QCOMPARE(form.vgChildField->currentItem()->data(0, Qt::UserRole).toString(), QString::fromLatin1(expected));
        }
        // Whole maps are compared, so even a blank entry added under a new key would fail.
        QCOMPARE(form.Records(), records);
    }

    // Moving along a row to another record makes that record the focused one: its lists
    // are those of its own lookup table, and "Remove current field" empties it alone.
    void FocusFollowsTheCellAlongARow()
    {
        TAppContext ctx;
        QVERIFY(MakeProject(ctx));
        TfrmChildField form(ctx);
        form.resize(700, 400);
        form.SetRecords({{{QStringLiteral("Field"), QStringLiteral("a")}, {QStringLiteral("LookupTable"), QStringLiteral("customers")}},
                         {{QStringLiteral("Field"), QStringLiteral("b")}, {QStringLiteral("LookupTable"), QStringLiteral("cities")}}});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The list opened by the click: the only one once closed ones are gone.
        const auto openList = [&form]() -> QComboBox * {
            // Widgets closed through deleteLater stay children of the viewport until their
            // deferred delete is handled. Flushing those events first keeps a closed list from
            // being counted, and any count other than one yields null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<QComboBox *> lists = form.vgChildField->viewport()->findChildren<QComboBox *>();
            return lists.size() == 1 ? lists.first() : nullptr;
        };
        ClickCell(form, QStringLiteral("LinkField"), 1);
        QCOMPARE(form.FocusedRecord(), 1);
        QComboBox *list = openList();
        QVERIFY(list);
        QVERIFY(list->findText(QStringLiteral("city")) >= 0);
        QCOMPARE(list->findText(QStringLiteral("name")), -1);
        QTest::keyClick(list, Qt::Key_Escape);
        // The row is the same as before and only the tree column changes, from 2 to 1, so the form
        // must react to a change of column alone.
        ClickCell(form, QStringLiteral("LinkField"), 0);
        QCOMPARE(form.FocusedRecord(), 0);
        list = openList();
        QVERIFY(list);
        QVERIFY(list->findText(QStringLiteral("name")) >= 0);
        QCOMPARE(list->findText(QStringLiteral("city")), -1);
        // A right click on the other record's cell of the same row, then "Remove current field".
        QTest::keyClick(list, Qt::Key_Escape);
        // The right click has to move the focus to record 1 first, because the menu action works
        // on the focused record.
        ClickCell(form, QStringLiteral("LinkField"), 1, Qt::RightButton);
        QCOMPARE(form.FocusedRecord(), 1);
        // The menu is hidden first and its first action is then triggered directly, without a
        // click on the menu.
        form.ChildFieldPopupMenu->hide();
        form.ChildFieldPopupMenu->actions().at(0)->trigger();
        QCOMPARE(form.Records().at(0).value(QStringLiteral("Field")), QStringLiteral("a"));
        QCOMPARE(form.Records().at(0).value(QStringLiteral("LookupTable")), QStringLiteral("customers"));
        QCOMPARE(form.Records().at(1).value(QStringLiteral("Field")), QString());
    }

    // A click opens the cell's list; Delete typed there empties that cell, also in rows
    // whose list has no empty item ("Table name", "Edit tag").
    void DeleteOnTheOpenListEmptiesTheCell()
    {
        TAppContext ctx;
        QVERIFY(MakeProject(ctx));
        TfrmChildField form(ctx);
        form.resize(700, 400);
        form.SetItems(QStringLiteral("LookupTable"), {QStringLiteral("customers"), QStringLiteral("cities")});
        form.SetRecords({{{QStringLiteral("Field"), QStringLiteral("a")}, {QStringLiteral("LookupTable"), QStringLiteral("cities")},
                          {QStringLiteral("LinkField"), QStringLiteral("id")}},
                         {{QStringLiteral("Field"), QStringLiteral("b")}, {QStringLiteral("LookupTable"), QStringLiteral("customers")}}});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        ClickCell(form, QStringLiteral("LookupTable"), 0);
        // Pending deletions are handled first so that only the open list is counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QComboBox *> lists = form.vgChildField->viewport()->findChildren<QComboBox *>();
        QCOMPARE(lists.size(), 1);
        QComboBox *list = lists.first();
        QCOMPARE(list->currentText(), QStringLiteral("cities"));
        list->setFocus();
        // The key as an X11 desktop sends it: Delete with its DEL character as text.
        QTest::sendKeyEvent(QTest::Click, list, Qt::Key_Delete, QString(QChar(0x7f)), Qt::NoModifier);
        QCOMPARE(form.Records().at(0).value(QStringLiteral("LookupTable")), QString());
        // The list stays open, and since none of the items set above is blank, the blank text is
        // not a chosen item.
        QCOMPARE(list->currentText(), QString());
        // Its link, display and filter lists are emptied with it; nothing else changes.
        QVERIFY(form.Items(QStringLiteral("LinkField")).isEmpty());
        QCOMPARE(form.Records().at(0).value(QStringLiteral("Field")), QStringLiteral("a"));
        QCOMPARE(form.Records().at(0).value(QStringLiteral("LinkField")), QStringLiteral("id"));
        QCOMPARE(form.Records().at(1).value(QStringLiteral("LookupTable")), QStringLiteral("customers"));
        // Closing the list keeps the emptied cell.
        QTest::keyClick(list, Qt::Key_Escape);
        // Closing could otherwise write an item of the list back into the cell.
        QCOMPARE(form.Records().at(0).value(QStringLiteral("LookupTable")), QString());
        // The row is reached by position, as the first child of the third top-level row, so the
        // next line confirms its key before its text is read.
        QTreeWidgetItem *tableRow = form.vgChildField->topLevelItem(2)->child(0);
        QCOMPARE(tableRow->data(0, Qt::UserRole).toString(), QStringLiteral("LookupTable"));
        QCOMPARE(tableRow->text(1), QString());
    }
};

// The test class is defined in this source file, so its moc output has to be included below, after
// the class.
VBX_TEST_MAIN(TestChildField)
#include "tst_childfield_ui.moc"
