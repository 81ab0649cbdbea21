// The menu items of the project and the menu table: load, new rows, save with the
// deletion rules and the anonymous bits, orphans, and the project file.
#include "testmain.h"
#include "genlib/KXP.h"
#include "genlib/KXPLanguage.h"
#include "genlib/KXPMenus.h"
#include "menus/MenuTable.h"
#include <QTemporaryDir>
#include <tuple>

namespace {
// Builds an item with the fields the tests need most. CustomUrl is left at the default of
// KXPMenuItem, so a test that wants an item for a project object sets it to false itself.
KXPMenuItem Item(int Id, const QString &Text, int Parent = -1, int Order = 100)
{
    KXPMenuItem i;
    i.Id = Id;
    i.Text = Text;
    i.ParentId = Parent;
    i.DisplayOrder = Order;
    // 8 is the List bit, the one a row shows. A test that checks where the row's value comes from
    // overrides it.
    i.Anonymous = 8;
    return i;
}
}

// Each test that needs a project builds its own KXP, so ids and tables never carry over from one
// test to the next. Only Dir is shared, and QTemporaryDir removes it with the test object.
class TestMenuTable : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // A project with a database that holds the table "orders".
    static void MakeProject(KXP &App)
    {
        QVERIFY(App.NewProject(QStringLiteral("menus")));
        KXPProject *P = App.Project();
        // The database has to be in the list before the next line, which reaches the tables
        // through App.Database().
        P->Databases()->Add(std::make_unique<KXPDatabase>(P));
        QVERIFY(App.Database()->Tables()->Add(QStringLiteral("orders"), KXPTableKind::Table));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        // Qt Test runs initTestCase before the other slots, so the variable is set before any test
        // constructs a KXP.
        qputenv("VBX_CONFIG_DIR", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    }

    // Rows are open to change: every lookup answers for the rows as they are now.
    void lookupsFollowChangedRows()
    {
        TMenuTable t;
        // Rows are filled by hand, without a project: 5 and 6 are top-level (parent -1), 7 is a
        // child of 5.
        for (const int id : {5, 6, 7}) {
            TMenuRow r;
            r.Id = id;
            r.ParentId = id == 7 ? 5 : -1;
            t.Rows << r;
        }
        QCOMPARE(t.IndexOf(6), 1);
        t.Rows[1].Id = 60;   // in place: neither size nor storage changes
        QCOMPARE(t.IndexOf(6), -1);
        QCOMPARE(t.IndexOf(60), 1);
        // The order is now 7, 60, 5. An index remembered from before the swap would give 0 for id
        // 5 instead of 2.
        std::swap(t.Rows[0], t.Rows[2]);
        QCOMPARE(t.IndexOf(5), 2);
        QCOMPARE(t.Find(7)->ParentId, 5);
        // Removing 7 leaves 60, 5, so id 5 moves from index 2 to 1.
        t.Rows.removeIf([](const TMenuRow &R) { return R.Id == 7; });
        QVERIFY(!t.Find(7));
        QCOMPARE(t.IndexOf(5), 1);
        // The copy is taken before NewRecord and has to answer from its own two rows, with 60 at
        // index 0.
        const TMenuTable copy = t;
        t.NewRecord();
        QCOMPARE(copy.IndexOf(60), 0);
        // The new row is appended as the third one. Its id is read from the row because this table
        // was never loaded, so no particular number is expected.
        QCOMPARE(t.IndexOf(t.Rows.last().Id), 2);
        // ChildMap groups ids by parent id, with -1 as the key of the top level, and lists them in
        // row order.
        QCOMPARE(t.ChildMap().value(-1), (QList<int>{60, 5, t.Rows.last().Id}));
        // Moving the new row under 5 has to show in the next ChildMap call, and ChildIds has to
        // give the same list for that parent.
        t.Rows[2].ParentId = 5;
        QCOMPARE(t.ChildMap().value(5), QList<int>{t.Rows.last().Id});
        QCOMPARE(t.ChildMap().value(5), t.ChildIds(5));
    }

    // The next id is the highest loaded id plus one, whatever the order: 12, 3, 7 gives 13, not 8.
    // An empty menu starts at 1.
    void nextIdAfterLoad_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("next");
        QTest::newRow("3 7 12") << QList<int>{3, 7, 12} << 13;
        QTest::newRow("12 3 7") << QList<int>{12, 3, 7} << 13;
        QTest::newRow("empty") << QList<int>{} << 1;
    }

    void nextIdAfterLoad()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, next);
        KXP App;
        MakeProject(App);
        for (const int id : ids)
            QVERIFY(App.Project()->Menus()->Add(Item(id, QStringLiteral("Item %1").arg(id))));
        TMenuTable table;
        table.LoadMenuItems(*App.Project());
        QCOMPARE(table.Rows.size(), ids.size());
        QCOMPARE(table.FNewId, next);
        // The reference points into the table's rows. All checks on it come before the second
        // NewRecord call, since appending to a QList may move its elements.
        const TMenuRow &row = table.NewRecord();
        QCOMPARE(row.Id, next);
        QVERIFY(row.CustomUrl);
        QCOMPARE(row.Anonymous, 8);
        QVERIFY(!row.Group);
        QVERIFY(!row.Navbar);
        QCOMPARE(table.NewRecord().Id, next + 1);
    }

    // An item that opens a project object knows when the object is gone (its
    // chart's item by the table before "|"); a custom item never is.
    void objectGoneOnLoad()
    {
        KXP App;
        MakeProject(App);
        // Each case is the address, whether it is custom, and whether ObjectGone is expected.
        // "ORDERS|sales" finds the table "orders", so the name is compared without regard to case.
        // "dropped" appears twice, and only CustomUrl changes the answer.
        const QList<std::tuple<QString, bool, bool>> cases{{QStringLiteral("orders"), false, false},
                                                           {QStringLiteral("ORDERS|sales"), false, false},
                                                           {QStringLiteral("dropped"), false, true},
                                                           {QStringLiteral("dropped|sales"), false, true},
                                                           {QStringLiteral("dropped"), true, false}};
        int id = 1;
        for (const auto &[url, custom, gone] : cases) {
            KXPMenuItem i = Item(id++, url);
            i.Url = url;
            i.CustomUrl = custom;
            QVERIFY(App.Project()->Menus()->Add(i));
        }
        TMenuTable table;
        table.LoadMenuItems(*App.Project());
        // Rows are matched to cases by position, which relies on the load keeping the order in
        // which the items were added.
        for (int r = 0; r < cases.size(); ++r)
            QVERIFY2(table.Rows.at(r).ObjectGone == std::get<2>(cases.at(r)), qPrintable(table.Rows.at(r).Url));
    }

    void loadKeepsFields()
    {
        KXP App;
        MakeProject(App);
        KXPMenuItem i = Item(5, QStringLiteral("Orders"), -1, 300);
        i.Url = QStringLiteral("https://x.example/?a=1&b=2");
        i.IconClass = QStringLiteral("fa fa-list");
        i.Navbar = true;
        i.Group = true;
        i.Show = false;
        i.Level = 0;
        i.Security = QStringLiteral("sec");
        i.ExtUrl = QStringLiteral("ext");
        // Set to a real value so that the check for an empty Type at the end proves something.
        i.Type = QStringLiteral("Chart");
        QVERIFY(App.Project()->Menus()->Add(i));
        TMenuTable table;
        table.LoadMenuItems(*App.Project());
        const TMenuRow &r = table.Rows.first();
        QCOMPARE(r.Id, 5);
        QCOMPARE(r.Text, i.Text);
        QCOMPARE(r.Url, i.Url);
        QCOMPARE(r.IconClass, i.IconClass);
        QCOMPARE(r.DisplayOrder, 300);
        QVERIFY(r.Navbar && r.Group && !r.Show);
        QCOMPARE(r.Security, i.Security);
        QCOMPARE(r.ExtUrl, i.ExtUrl);
        QVERIFY(r.Type.isEmpty());   // never loaded
    }

    // The project setting decides about item 2, which is in the menu but has no row at save time:
    // with false it stays, with true it is deleted like any other item without a row.
    void chartItemsOnSave_data()
    {
        QTest::addColumn<bool>("forCharts");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("chart items kept") << false << QList<int>{2, 3};
        QTest::newRow("chart items deleted") << true << QList<int>{3};
    }

    void chartItemsOnSave()
    {
        QFETCH(bool, forCharts);
        QFETCH(QList<int>, left);
        KXP App;
        MakeProject(App);
        KXPMenus *menus = App.Project()->Menus();
        menus->Add(Item(1, QStringLiteral("gone")));
        KXPMenuItem chart = Item(2, QStringLiteral("chart"));
        chart.Type = QStringLiteral("chart");
        menus->Add(chart);
        menus->Add(Item(3, QStringLiteral("kept")));
        menus->Add(Item(4, QStringLiteral("gone too")));
        App.Project()->setMenuItemsForCharts(forCharts);
        TMenuTable table;
        table.LoadMenuItems(*App.Project());
        // Only row 3 is left. Items 1 and 4 have no type and must go in both cases; item 2 is the
        // chart item.
        table.Rows.removeIf([](const TMenuRow &R) { return R.Id != 3; });
        QVERIFY(table.SaveMenuItems(*App.Project()));
        QList<int> ids;
        for (const KXPMenuItem &i : menus->Items())
            ids << i.Id;
        // Item() counts positions from 1, not ids. With 2 and 3 left, position 1 is therefore the
        // chart item.
        QCOMPARE(ids, left);
        // The chart item keeps its type through the update of other rows.
        if (!forCharts)
            QCOMPARE(menus->Item(1)->Type, QStringLiteral("chart"));
    }

    // mask is the table's permission value before the load, loaded the row's value after it, saved
    // the value put in the row before saving, and expected the table's value afterwards.
    void anonymousBits_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("expected");
        // 8 + 64 + 2 + 512 = 586 becomes 514: the bits that do not belong to the tick survive.
        QTest::newRow("untick clears 8 and 64 only") << (8 | 64 | 2 | 512) << 8 << 0 << (2 | 512);
        QTest::newRow("tick sets 8 and 64") << 2 << 0 << 8 << (2 | 8 | 64);
        // A row left as it was loaded writes nothing: the row shows the List bit
        // alone, so Search (64) without List, or List without Search, stays.
        QTest::newRow("ticked and left") << (8 | 1) << 8 << 8 << (8 | 1);
        // 65 has no 8 in it, so the row shows 0. Writing that 0 back as an untick would clear 64
        // and leave 1.
        QTest::newRow("unticked and left: search without list") << (64 | 1) << 0 << 0 << (64 | 1);
        QTest::newRow("unticked and left: none") << 0 << 0 << 0 << 0;
    }

    void anonymousBits()
    {
        QFETCH(int, mask);
        QFETCH(int, loaded);
        QFETCH(int, saved);
        QFETCH(int, expected);
        KXP App;
        MakeProject(App);
        KXPTable *orders = App.Database()->Table(QStringLiteral("orders"));
        orders->setTblAnonymousAllow(mask);
        KXPMenuItem table = Item(1, QStringLiteral("Orders"));
        table.Url = QStringLiteral("orders");
        table.CustomUrl = false;
        table.Anonymous = 0;   // the table decides on load
        KXPMenuItem custom = Item(2, QStringLiteral("Home"));
        custom.Url = QStringLiteral("orders");   // a custom address that happens to read like the table
        // 12 loads as 8, because the row takes over the List bit alone.
        custom.Anonymous = 8 | 4;
        // The item itself carries 8 from Item(), but its table does not exist, so the row loads as
        // 0.
        KXPMenuItem missing = Item(3, QStringLiteral("Old"));
        missing.Url = QStringLiteral("no_such_table");
        missing.CustomUrl = false;
        App.Project()->Menus()->Add(table);
        App.Project()->Menus()->Add(custom);
        App.Project()->Menus()->Add(missing);
        TMenuTable t;
        t.LoadMenuItems(*App.Project());
        QCOMPARE(t.Find(1)->Anonymous, loaded);
        QCOMPARE(t.Find(2)->Anonymous, 8);
        QCOMPARE(t.Find(3)->Anonymous, 0);
        t.Find(1)->Anonymous = saved;
        // If this row did write to "orders", the case "ticked and left" would end with 1 instead
        // of 9.
        t.Find(2)->Anonymous = 0;   // a custom item never touches the table
        QVERIFY(t.SaveMenuItems(*App.Project()));
        QCOMPARE(orders->TblAnonymousAllow(), expected);
        QCOMPARE(App.Project()->Menus()->Item(1)->Anonymous, saved);
    }

    void deletingAParentLeavesNoOrphan()
    {
        KXP App;
        MakeProject(App);
        KXPMenus *menus = App.Project()->Menus();
        menus->Add(Item(1, QStringLiteral("A")));
        menus->Add(Item(2, QStringLiteral("A1"), 1));
        menus->Add(Item(3, QStringLiteral("A1a"), 2));
        menus->Add(Item(4, QStringLiteral("B")));
        TMenuTable t;
        t.LoadMenuItems(*App.Project());
        // The result holds the deleted id itself and then its descendants, down to the grandchild
        // 3, whose parent is 2 and not 1.
        QCOMPARE(t.DeleteSubtree(1), (QList<int>{1, 2, 3}));
        QVERIFY(t.SaveMenuItems(*App.Project()));
        QCOMPARE(menus->Count(), 1);
        QCOMPARE(menus->Item(1)->Id, 4);
        // Loaded again from the project, so the orphan check sees what was saved and not the rows
        // already in memory.
        t.LoadMenuItems(*App.Project());
        QVERIFY(t.RowsWithoutValidParent().isEmpty());
    }

    // A deleted item takes its translations with it: the next item given its id
    // starts with none of them, and the script carries none of the old ones.
    void deletedItemLeavesNoTranslations()
    {
        KXP App;
        MakeProject(App);
        KXPProject *P = App.Project();
        KXPMenus *menus = P->Menus();
        menus->Add(Item(1, QStringLiteral("Commandes")));
        menus->Add(Item(2, QStringLiteral("Kunden"), -1, 200));
        KXPLanguage *L = P->Language();
        const QString text = QStringLiteral("MenuText");
        L->SetMenuPhrase(QStringLiteral("de-DE"), 2, text, QStringLiteral("Kundenliste"));
        L->SetMenuPhrase(QStringLiteral("fr-FR"), 2, text, QStringLiteral("Clients"));
        L->SetMenuPhrase(QStringLiteral("fr-FR"), 1, text, QStringLiteral("Commandes d'été"));
        // No menu item has id 12. Its phrase is there to show that deleting id 2 matches the whole
        // id and not just a digit of it.
        L->SetMenuPhrase(QStringLiteral("fr-FR"), 12, text, QStringLiteral("Douze"));
        TMenuTable t;
        t.LoadMenuItems(*P);
        t.DeleteSubtree(2);
        QVERIFY(t.SaveMenuItems(*P));
        // The reload makes id 2 free again: the highest id left is 1, so NewRecord gives out 2.
        t.LoadMenuItems(*P);
        TMenuRow &added = t.NewRecord();
        added.Text = QStringLiteral("Contact");
        QCOMPARE(added.Id, 2);
        QVERIFY(t.SaveMenuItems(*P));
        QVERIFY(L->GetMenuPhrase(QStringLiteral("de-DE"), 2, text).isEmpty());
        QVERIFY(L->GetMenuPhrase(QStringLiteral("fr-FR"), 2, text).isEmpty());
        // The other items keep theirs.
        QCOMPARE(L->GetMenuPhrase(QStringLiteral("fr-FR"), 1, text), QStringLiteral("Commandes d'été"));
        QCOMPARE(L->GetMenuPhrase(QStringLiteral("fr-FR"), 12, text), QStringLiteral("Douze"));
        // Four phrases were set, and the two for id 2 are gone.
        QCOMPARE(L->Count(), 2);
    }

    void parentProblems()
    {
        TMenuTable t;
        // Row 2 names a parent that does not exist. Rows 3 and 4 name each other, so both parents
        // exist but neither leads to the top level. Rows 1 and 5 are valid.
        for (const auto &[id, parent] : QList<std::pair<int, int>>{{1, -1}, {2, 9}, {3, 4}, {4, 3}, {5, 1}}) {
            TMenuRow r;
            r.Id = id;
            r.ParentId = parent;
            r.Text = QStringLiteral("R%1").arg(id);
            t.Rows << r;
        }
        QCOMPARE(t.RowsWithoutValidParent(), (QList<int>{2, 3, 4}));
        QCOMPARE(t.ParentProblems().size(), 3);
        // The messages follow row order, so the first one is about row 2.
        QVERIFY(t.ParentProblems().first().contains(QStringLiteral("\"R2\" (id 2) names the parent 9")));
    }

    void menuSurvivesSaveAndReopen()
    {
        KXP App;
        MakeProject(App);
        // Characters that are hard to store in XML: \x07 is not allowed in XML 1.0 even as a
        // character reference, &, < and quotes need escaping, and the last one takes two QChars.
        KXPMenuItem a = Item(1, QStringLiteral("Bell \x07 & <Co> \"quoted\" \U0001F600"));
        a.Url = QStringLiteral("https://x.example/?a=1&b=<2>");
        a.IconClass = QStringLiteral("fa fa-home");
        a.Navbar = true;
        // XML parsers turn a raw line break in an attribute into a space, so a value kept in an
        // attribute has to have it escaped to come back unchanged.
        a.Security = QStringLiteral("line1\nline2");
        a.Source = QStringLiteral("{ABC}");
        a.ExtUrl = QStringLiteral("ext");
        a.Type = QStringLiteral("Chart");
        // The gap between ids 1 and 7 shows that ids are kept and not numbered anew; the parent
        // link to 1 depends on that.
        KXPMenuItem b = Item(7, QStringLiteral("Orders"), 1, 200);
        b.CustomUrl = false;
        b.Url = QStringLiteral("orders");
        b.Level = 1;
        b.Show = false;
        b.Group = true;
        b.Anonymous = 0;
        QVERIFY(App.Project()->Menus()->Add(a));
        QVERIFY(App.Project()->Menus()->Add(b));
        QVERIFY(App.Modified());
        const QString file = Dir.filePath(QStringLiteral("menus.kxz"));
        QVERIFY2(App.SaveProject(file), qPrintable(App.LastError));
        // A second KXP, so everything compared below has to come from the file.
        KXP Other;
        QVERIFY2(Other.OpenProject(file, false), qPrintable(Other.LastError));
        QCOMPARE(Other.Project()->Menus()->Items(), App.Project()->Menus()->Items());
        // Reading a project must not count as a change to it.
        QVERIFY(!Other.Modified());
    }

    // An id that is not a number makes the whole open fail, with an error that names the menu
    // item, instead of the item being skipped.
    void invalidMenuItemInFile()
    {
        const QString file = Dir.filePath(QStringLiteral("bad.kxz"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><velobrix-project version=\"1\"><project>"
                "<menuitem id=\"x\" text=\"a\"/></project></velobrix-project>");
        // Closing flushes the buffered text, so OpenProject reads the complete file.
        f.close();
        KXP App;
        QVERIFY(!App.OpenProject(file, false));
        QVERIFY(App.LastError.contains(QStringLiteral("menu item")));
    }

    // Add refuses an id already in use and the id 0; Update and Delete refuse an id that is not in
    // the menu. None of the refused calls changes the count.
    void addRefusesDuplicates()
    {
        KXP App;
        MakeProject(App);
        KXPMenus *menus = App.Project()->Menus();
        QVERIFY(menus->Add(Item(1, QStringLiteral("A"))));
        QVERIFY(!menus->Add(Item(1, QStringLiteral("B"))));
        QVERIFY(!menus->Add(Item(0, QStringLiteral("C"))));
        QVERIFY(!menus->Update(Item(2, QStringLiteral("D"))));
        QVERIFY(!menus->Delete(2));
        QCOMPARE(menus->Count(), 1);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it
// for its meta-object code to be compiled.
VBX_TEST_MAIN(TestMenuTable)
#include "tst_menutable.moc"
