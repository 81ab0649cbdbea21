// Collections of the generator library: 1-based positions, case-insensitive
// names, the cursor, and the changes that mark the project modified.
#include "testmain.h"
#include "genlib/KXP.h"
#include <QRandomGenerator>
#include <array>

// Drives the table, field and chart collections of a KXP project through their public calls and
// checks positions, name lookup, order numbers, the cursor, the modified flag and the last error.
// Each test builds its own KXP, usually filled by Connect with the same three tables, so the
// expected positions and numbers below rest on that schema. Lookups ignore case but give back the
// stored spelling. Where the modified flag is tested, it is cleared after the setup, which has
// changed the project itself.
class TestKxpCollections : public QObject {
    Q_OBJECT
    QTemporaryDir Config; // no defaults of new projects from the user's folder

    // Gives App a new project with orders, Customers and items at positions 1 to 3, each with the
    // fields id and Name. The mixed case of the names is needed by the lookup tests, and changing
    // the order or number of the tables shifts the expected values in nearly every test.
    static void Connect(KXP &App)
    {
        TSchema S;
        for (const char *N : {"orders", "Customers", "items"})
            S.Tables.append({QString::fromLatin1(N), {}, false, {}, {TSchemaField{QStringLiteral("id")}, TSchemaField{QStringLiteral("Name")}}});
        QVERIFY(App.NewProject(QStringLiteral("p")));
        QVERIFY(App.ApplySchema({}, S));
    }

private slots:
    // Qt Test runs this once before the first test, so the variable is set by the time a test
    // builds its KXP. Config is a member, so the folder lasts as long as the test object.
    void initTestCase() { qputenv("VBX_CONFIG_DIR", Config.path().toLocal8Bit()); }

    // The next order number is the one after every object's, however the objects
    // came, went or took their numbers: each step of a long mixed run is checked
    // against a walk over the objects.
    void nextOrderFollowsEveryChange()
    {
        // The first part uses hand-picked numbers, one way of changing them at a time; the second
        // repeats those ways at random. NextOrder must agree with the highest number held after
        // removals and lowered numbers too, not only after additions.
        KXP App;
        Connect(App);
        KXPTables *T = App.Database()->Tables();
        const auto walked = [T] {
            int last = 0;
            for (const auto &t : *T)
                last = std::max(last, t->TblOrder());
            return last + 1;
        };
        // The highest number held by the three tables of the schema is 3, so the next is 4.
        QCOMPARE(T->NextOrder(), 4);
        // Reports added one after another count on.
        QCOMPARE(App.AddReport(QStringLiteral("r1"), QStringLiteral("orders"))->TblOrder(), 4);
        QCOMPARE(App.AddReport(QStringLiteral("r2"), QStringLiteral("orders"))->TblOrder(), 5);
        // The highest one removed: the next is after the others' again.
        QVERIFY(T->Remove(QStringLiteral("r2")));
        // With r2 and its 5 gone, r1's 4 is the highest, so 5 is given out a second time.
        QCOMPARE(App.AddReport(QStringLiteral("r3"), QStringLiteral("orders"))->TblOrder(), 5);
        // Another one removed: the numbers of those left stand.
        QVERIFY(T->Remove(QStringLiteral("Customers")));
        // Four objects are left, but r3 holds 5, so the next is 6. Counting the objects and adding
        // one would give 5 again.
        QCOMPARE(App.AddReport(QStringLiteral("r4"), QStringLiteral("orders"))->TblOrder(), 6);
        // A number raised or lowered by each way a setting is set.
        T->Item(QStringLiteral("orders"))->setTblOrder(100);
        QCOMPARE(T->NextOrder(), 101);
        QVERIFY(T->Item(QStringLiteral("orders"))->SetPropertyValue(QStringLiteral("TblOrder"), 2));
        // orders held the highest number and drops from 100 to 2. The next comes from the highest
        // of the others, r4 with 6, so it can't be found from the changed object alone.
        QCOMPARE(T->NextOrder(), 7);
        // The number arrives as text here and must count like the integer 40.
        QVERIFY(T->Item(QStringLiteral("items"))->SetValue(KXPTable::sTblOrder, QStringLiteral("40")));
        QCOMPARE(T->NextOrder(), 41);
        // Copying the settings takes the order number along, so r1 and items both hold 40 until
        // the next line lowers items to 3.
        T->Item(QStringLiteral("r1"))->CopySettingsFrom(*T->Item(QStringLiteral("items")));
        T->Item(QStringLiteral("items"))->setTblOrder(3);
        QCOMPARE(T->NextOrder(), 41);   // r1 holds 40 now
        KXPTable *fresh = T->Add(QStringLiteral("fresh"), KXPTableKind::Table);
        QCOMPARE(T->NextOrder(), 41);   // a new object holds no number yet
        // Storing several values at once is a route of its own, so it is checked apart from the
        // single setters.
        auto values = std::array{KXPTable::TblOrderEntry(70)};
        fresh->SetValues(values.data(), int(values.size()));
        QCOMPARE(T->NextOrder(), 71);
        fresh->SetValue(KXPTable::sTblOrder, QVariant());   // back to no number
        // With the 70 gone, r1's 40 is the highest again.
        QCOMPARE(T->NextOrder(), 41);

        // A long mixed run.
        QRandomGenerator random(7);
        // Only counts up, so the name of a removed report isn't used again and AddReport meets no
        // taken name.
        int made = 0;
        for (int step = 0; step < 3000; ++step) {
            const int what = int(random.bounded(6));
            // Two of the six draws add, the other four each make one kind of change. Adding
            // whenever fewer than three objects are left means a removal leaves at least two, so
            // bounded() gets a positive limit and ItemAt a position that exists.
            if (what <= 1 || T->Count() < 3) {
                KXPTable *r = App.AddReport(QStringLiteral("m%1").arg(++made), QStringLiteral("orders"));
                QVERIFY(r);
                // The walk already includes the new report, which holds the highest number. If it
                // was given 41, walked() returns 42, hence the minus one.
                QCOMPARE(r->TblOrder(), walked() - 1);
            } else if (what == 2) {
                // bounded(n) gives 0 to n - 1, and the added one turns that into a position from 1
                // to n.
                QVERIFY(T->Remove(T->ItemAt(1 + int(random.bounded(T->Count())))->Name()));
            } else if (what == 3) {
                // The small range makes equal numbers and zeros likely. If two objects share the
                // highest number, say 9, lowering one of them must leave the next at 10.
                T->ItemAt(1 + int(random.bounded(T->Count())))->setTblOrder(int(random.bounded(2 * T->Count())));
            } else if (what == 4) {
                QVERIFY(T->ItemAt(1 + int(random.bounded(T->Count())))
                            ->SetPropertyValue(QStringLiteral("TblOrder"), int(random.bounded(3 * T->Count()))));
            } else {
                // Both positions are drawn independently, so an object may also be copied onto
                // itself, which must leave the next number as it was.
                T->ItemAt(1 + int(random.bounded(T->Count())))->CopySettingsFrom(*T->ItemAt(1 + int(random.bounded(T->Count()))));
            }
            // Compared after every step, so a failure points to the change that caused it and not
            // to the end of the run.
            QCOMPARE(T->NextOrder(), walked());
        }
    }

    void positionsAndNames()
    {
        KXP App;
        Connect(App);
        KXPTables *T = App.Database()->Tables();
        QCOMPARE(T->Count(), 3);
        QCOMPARE(T->ItemAt(1)->Name(), QStringLiteral("orders"));
        QCOMPARE(T->ItemAt(3)->Name(), QStringLiteral("items"));
        // The positions just outside 1 to Count() give null instead of an item.
        QVERIFY(!T->ItemAt(0));
        QVERIFY(!T->ItemAt(4));
        QCOMPARE(T->Item(QStringLiteral("CUSTOMERS")), T->ItemAt(2));
        QVERIFY(T->Exists(QStringLiteral("customers")));
        // The whole name has to match; the beginning of one isn't enough.
        QVERIFY(!T->Exists(QStringLiteral("customer")));
        QCOMPARE(T->IndexOf(QStringLiteral("ITEMS")), 3);
        // 0 can mean "not found" because the first item is at position 1.
        QCOMPARE(T->IndexOf(QStringLiteral("nothing")), 0);
        QCOMPARE(App.Database()->TableAt(2)->TblName(), QStringLiteral("Customers"));
        QCOMPARE(T->ItemAt(2)->Fields()->Item(QStringLiteral("name"))->FldName(), QStringLiteral("Name"));
        // The order of a field is its position in the schema's list, also counted from 1.
        QCOMPARE(T->ItemAt(1)->Fields()->ItemAt(2)->FldOrder(), 2);
    }

    // Fields built from a schema, by the copying and by the consuming form: names
    // found by case (twins by their exact spelling), new names checked against
    // them, and each field's settings as the setters one by one would store them.
    void fieldsFromSchema_data()
    {
        QTest::addColumn<bool>("Consume");
        QTest::newRow("copy") << false;
        QTest::newRow("consume") << true;
    }
    void fieldsFromSchema()
    {
        QFETCH(bool, Consume);
        TSchemaField Id{QStringLiteral("id")};
        Id.AdoType = 3;
        Id.NativeType = QStringLiteral("INTEGER");
        Id.PrimaryKey = Id.AutoIncrement = Id.NotNull = true;
        Id.Attributes = 16;
        TSchemaField Name{QStringLiteral("Name")};
        Name.AdoType = 202;
        Name.NativeType = QStringLiteral("VARCHAR(50)");
        Name.Size = 50;
        Name.DefaultValue = QStringLiteral("'x'");
        Name.Supported = false;
        // Differs from Name in case only. The schema may bring such twins, though Add refuses to
        // create one further down.
        TSchemaField Twin{QStringLiteral("NAME")};
        TSchema S;
        S.Tables.append({QStringLiteral("t"), {}, false, {}, {Id, Name, Twin}});
        KXP App;
        QVERIFY(App.NewProject(QStringLiteral("p")));
        // std::move selects the consuming form, after which S must not be read. The checks below
        // use Id and Name, which stay whole because the schema was given copies of them.
        QVERIFY(Consume ? App.ApplySchema({}, std::move(S)) : App.ApplySchema({}, S));
        KXPTable *T = App.Database()->Table(QStringLiteral("t"));
        QVERIFY(T);
        KXPFields *F = T->Fields();
        QCOMPARE(F->Item(QStringLiteral("ID"))->FldName(), QStringLiteral("id"));
        QCOMPARE(F->Item(QStringLiteral("Name"))->FldName(), QStringLiteral("Name"));
        QCOMPARE(F->Item(QStringLiteral("NAME"))->FldName(), QStringLiteral("NAME"));
        QVERIFY(!F->Item(QStringLiteral("name")));   // which twin is meant is unclear
        QCOMPARE(F->CaseTwinCount(QStringLiteral("name")), 2);
        QCOMPARE(F->IndexOf(QStringLiteral("NAME")), 3);
        // "Id" clashes with the existing "id", as a name differing only in case counts as taken.
        QVERIFY(!F->Add(QStringLiteral("Id")));
        QVERIFY(F->Add(QStringLiteral("extra")));
        QCOMPARE(F->Item(QStringLiteral("EXTRA")), F->ItemAt(4));
        // After the rename only the new name may be found; a lookup entry left behind for "id"
        // would show in the next check.
        QVERIFY(F->Rename(QStringLiteral("id"), QStringLiteral("key")));
        QVERIFY(!F->Exists(QStringLiteral("id")));
        QVERIFY(F->Remove(QStringLiteral("NAME")));
        // With one twin removed, "name" has a single match again and is found whatever its case.
        QCOMPARE(F->Item(QStringLiteral("name"))->FldName(), QStringLiteral("Name"));

        // The same settings through the setters.
        const auto expect = [](const TSchemaField &SF, int Order, KXPField &E) {
            E.setFldOrder(Order);
            E.setFldType(SF.AdoType);
            E.setFldTypeName(SF.NativeType);
            E.setFldSize(SF.Size);
            E.setFldAttributes(SF.Attributes);
            E.setFldIsPrimaryKey(SF.PrimaryKey);
            E.setFldAutoIncrement(SF.AutoIncrement);
            E.setFldNotNull(SF.NotNull);
            E.setFldSupported(SF.Supported);
            E.setFldDbDefault(SF.DefaultValue);
        };
        // Lists the stored ids and values in their stored order. Comparing these lists is stricter
        // than comparing getters: a setting stored on one side and absent on the other differs,
        // even if both would read the same.
        const auto stored = [](const KXPField &Of) {
            QList<QPair<int, QVariant>> L;
            for (int i = 0; i < Of.StoredValues().Count(); ++i)
                L.append({Of.StoredValues().IdAt(i), Of.StoredValues().ValueAt(i)});
            return L;
        };
        // Separate fields that aren't added to the collection. The first is called key because id
        // was renamed above, but its settings still come from Id.
        KXPField E1(App.Project(), QStringLiteral("key")), E2(App.Project(), QStringLiteral("Name"));
        expect(Id, 1, E1);
        expect(Name, 2, E2);
        QCOMPARE(stored(*F->Item(QStringLiteral("key"))), stored(E1));
        QCOMPARE(stored(*F->Item(QStringLiteral("Name"))), stored(E2));
        QVERIFY(F->Item(QStringLiteral("key"))->FldAutoIncrement());
        QCOMPARE(F->Item(QStringLiteral("Name"))->FldDbDefault(), QStringLiteral("'x'"));
        // Renaming the field through the collection leaves the table's list of key fields with the
        // name from the schema.
        QCOMPARE(T->TblKeyFields(), QStringLiteral("id"));
    }

    void cursor()
    {
        KXP App;
        Connect(App);
        KXPTables *T = App.Database()->Tables();
        // Nothing is selected at first: the name is empty and Current() is null.
        QCOMPARE(T->CurrentName(), QString());
        QVERIFY(!T->Current());
        App.SetModified(false);
        QVERIFY(T->Select(QStringLiteral("ORDERS")));
        QCOMPARE(T->CurrentName(), QStringLiteral("orders"));
        QVERIFY(!App.Modified()); // moving the cursor is no change
        QVERIFY(!T->Select(QStringLiteral("nothing")));
        QVERIFY(App.Project()->LastError.contains(QStringLiteral("nothing")));
        // A failed Select leaves the cursor where it was.
        QCOMPARE(T->CurrentName(), QStringLiteral("orders"));
        KXPFields *F = T->Current()->Fields();
        QVERIFY(F->Select(QStringLiteral("NAME")));
        QCOMPARE(F->CurrentName(), QStringLiteral("Name"));
        // The message of the failed Select above is gone, so after a success LastError doesn't
        // show an older failure.
        QVERIFY(App.Project()->LastError.isEmpty());
        // A rename keeps the cursor, a removal of the current item clears it.
        QVERIFY(T->Rename(QStringLiteral("orders"), QStringLiteral("Orders")));
        QCOMPARE(T->CurrentName(), QStringLiteral("Orders"));
        QVERIFY(T->Remove(QStringLiteral("orders")));
        QCOMPARE(T->CurrentName(), QString());
        QCOMPARE(T->Count(), 2);
        QVERIFY(T->Select(QStringLiteral("items")));
        // Selecting the empty name succeeds and clears the cursor, unlike an unknown name, which
        // fails and keeps it.
        QVERIFY(T->Select(QString()));
        QVERIFY(!T->Current());
    }

    void changes_data()
    {
        QTest::addColumn<QString>("Operation");
        QTest::addColumn<bool>("Ok");
        QTest::addColumn<QStringList>("Names");
        QTest::newRow("add") << "add views" << true << QStringList{"orders", "Customers", "items", "views"};
        QTest::newRow("add taken") << "add ITEMS" << false << QStringList{"orders", "Customers", "items"};
        // Splitting at the space keeps the empty part after it, so Add is called with an empty
        // name.
        QTest::newRow("add empty") << "add " << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("rename") << "rename items goods" << true << QStringList{"orders", "Customers", "goods"};
        // The only name it clashes with is the item's own, so a change of case alone is allowed.
        QTest::newRow("rename case") << "rename customers CUSTOMERS" << true << QStringList{"orders", "CUSTOMERS", "items"};
        QTest::newRow("rename taken") << "rename items Orders" << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("rename missing") << "rename x y" << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("remove") << "remove CUSTOMERS" << true << QStringList{"orders", "items"};
        QTest::newRow("remove missing") << "remove x" << false << QStringList{"orders", "Customers", "items"};
        // Moving position 3 to 1 puts items first and shifts the other two down by one without
        // swapping them.
        QTest::newRow("move") << "move 3 1" << true << QStringList{"items", "orders", "Customers"};
        QTest::newRow("move out of range") << "move 0 1" << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("sort") << "sort" << true << QStringList{"Customers", "items", "orders"};
    }

    void changes()
    {
        QFETCH(QString, Operation);
        QFETCH(bool, Ok);
        QFETCH(QStringList, Names);
        KXP App;
        Connect(App);
        // Connect has changed the project, so without this the flag would be set even for
        // operations that are refused.
        App.SetModified(false);
        KXPTables *T = App.Database()->Tables();
        // The first word picks the operation, the rest are its arguments. Sort gives no result, so
        // Result keeps its initial true for it.
        const QStringList A = Operation.split(u' ');
        bool Result = true;
        if (A[0] == u"add")
            Result = T->Add(A.value(1), KXPTableKind::View) != nullptr;
        else if (A[0] == u"rename")
            Result = T->Rename(A[1], A[2]);
        else if (A[0] == u"remove")
            Result = T->Remove(A[1]);
        else if (A[0] == u"move")
            Result = T->Move(A[1].toInt(), A[2].toInt());
        else
            T->Sort([](const KXPTable &X, const KXPTable &Y) { return X.Name().compare(Y.Name(), Qt::CaseInsensitive) < 0; });
        QCOMPARE(Result, Ok);
        // Ok decides the result, the error and the modified flag together: a refused operation
        // must leave a message, the old names in their old order and an unmodified project.
        QCOMPARE(App.Project()->LastError.isEmpty(), Ok);
        QCOMPARE(T->Names(), Names);
        QCOMPARE(App.Modified(), Ok);
        // Looks up each name in capitals, which shows that the lookup by name kept up with the
        // rename, move or sort and still returns the stored spelling.
        for (const QString &N : Names)
            QCOMPARE(T->Item(N.toUpper())->Name(), N);
    }

    void chartsAndReports()
    {
        KXP App;
        Connect(App);
        KXPTable *R = App.AddReport(QStringLiteral("Sales"), QStringLiteral("orders"));
        QVERIFY(R);
        QCOMPARE(R->TblType(), QStringLiteral("REPORT"));
        QCOMPARE(R->TblReportSourceTable(), QStringLiteral("orders"));
        R->setTblReportType(QStringLiteral("summary"));
        // Reports share their names with the tables and other reports, ignoring case, so SALES is
        // refused because of Sales. The message is read from App here, not from the project.
        QVERIFY(!App.AddReport(QStringLiteral("SALES"), QString()));
        QVERIFY(App.LastError.contains(QStringLiteral("already exists")));
        // The table a chart belongs to is also found without regard to case; an unknown one gives
        // null, as the check below shows.
        KXPChart *C = App.AddChart(QStringLiteral("ByMonth"), QStringLiteral("sales"));
        QVERIFY(C);
        QVERIFY(!App.AddChart(QStringLiteral("x"), QStringLiteral("nothing")));
        KXPCharts *Charts = R->Charts();
        QVERIFY(Charts->Rename(QStringLiteral("bymonth"), QStringLiteral("ByYear")));
        QVERIFY(Charts->Select(QStringLiteral("BYYEAR")));
        // The rename keeps the same object, so the pointer from AddChart is still the one the
        // cursor returns.
        QCOMPARE(Charts->Current(), C);
        QCOMPARE(C->GetPropertyValue(QStringLiteral("Name")).toString(), QStringLiteral("ByYear"));
        QVERIFY(Charts->Remove(QStringLiteral("byyear")));
        QCOMPARE(Charts->Count(), 0);
        // Removing the selected chart clears the cursor, just as it does for tables.
        QCOMPARE(Charts->CurrentName(), QString());
    }
};

VBX_TEST_MAIN(TestKxpCollections)
#include "tst_kxpcollections.moc"
