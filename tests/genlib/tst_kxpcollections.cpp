// Collections of the generator library: 1-based positions, case-insensitive
// names, the cursor, and the changes that mark the project modified.
#include "testmain.h"
#include "genlib/KXP.h"

class TestKxpCollections : public QObject {
    Q_OBJECT
    QTemporaryDir Config; // no defaults of new projects from the user's folder

    static void Connect(KXP &App)
    {
        TSchema S;
        for (const char *N : {"orders", "Customers", "items"})
            S.Tables.append({QString::fromLatin1(N), {}, false, {}, {TSchemaField{QStringLiteral("id")}, TSchemaField{QStringLiteral("Name")}}});
        QVERIFY(App.NewProject(QStringLiteral("p")));
        QVERIFY(App.ApplySchema({}, S));
    }

private slots:
    void initTestCase() { qputenv("VBX_CONFIG_DIR", Config.path().toLocal8Bit()); }

    void positionsAndNames()
    {
        KXP App;
        Connect(App);
        KXPTables *T = App.Database()->Tables();
        QCOMPARE(T->Count(), 3);
        QCOMPARE(T->ItemAt(1)->Name(), QStringLiteral("orders"));
        QCOMPARE(T->ItemAt(3)->Name(), QStringLiteral("items"));
        QVERIFY(!T->ItemAt(0));
        QVERIFY(!T->ItemAt(4));
        QCOMPARE(T->Item(QStringLiteral("CUSTOMERS")), T->ItemAt(2));
        QVERIFY(T->Exists(QStringLiteral("customers")));
        QVERIFY(!T->Exists(QStringLiteral("customer")));
        QCOMPARE(T->IndexOf(QStringLiteral("ITEMS")), 3);
        QCOMPARE(T->IndexOf(QStringLiteral("nothing")), 0);
        QCOMPARE(App.Database()->TableAt(2)->TblName(), QStringLiteral("Customers"));
        QCOMPARE(T->ItemAt(2)->Fields()->Item(QStringLiteral("name"))->FldName(), QStringLiteral("Name"));
        QCOMPARE(T->ItemAt(1)->Fields()->ItemAt(2)->FldOrder(), 2);
    }

    void cursor()
    {
        KXP App;
        Connect(App);
        KXPTables *T = App.Database()->Tables();
        QCOMPARE(T->CurrentName(), QString());
        QVERIFY(!T->Current());
        App.SetModified(false);
        QVERIFY(T->Select(QStringLiteral("ORDERS")));
        QCOMPARE(T->CurrentName(), QStringLiteral("orders"));
        QVERIFY(!App.Modified()); // moving the cursor is no change
        QVERIFY(!T->Select(QStringLiteral("nothing")));
        QVERIFY(App.Project()->LastError.contains(QStringLiteral("nothing")));
        QCOMPARE(T->CurrentName(), QStringLiteral("orders"));
        KXPFields *F = T->Current()->Fields();
        QVERIFY(F->Select(QStringLiteral("NAME")));
        QCOMPARE(F->CurrentName(), QStringLiteral("Name"));
        QVERIFY(App.Project()->LastError.isEmpty());
        // A rename keeps the cursor, a removal of the current item clears it.
        QVERIFY(T->Rename(QStringLiteral("orders"), QStringLiteral("Orders")));
        QCOMPARE(T->CurrentName(), QStringLiteral("Orders"));
        QVERIFY(T->Remove(QStringLiteral("orders")));
        QCOMPARE(T->CurrentName(), QString());
        QCOMPARE(T->Count(), 2);
        QVERIFY(T->Select(QStringLiteral("items")));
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
        QTest::newRow("add empty") << "add " << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("rename") << "rename items goods" << true << QStringList{"orders", "Customers", "goods"};
        QTest::newRow("rename case") << "rename customers CUSTOMERS" << true << QStringList{"orders", "CUSTOMERS", "items"};
        QTest::newRow("rename taken") << "rename items Orders" << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("rename missing") << "rename x y" << false << QStringList{"orders", "Customers", "items"};
        QTest::newRow("remove") << "remove CUSTOMERS" << true << QStringList{"orders", "items"};
        QTest::newRow("remove missing") << "remove x" << false << QStringList{"orders", "Customers", "items"};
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
        App.SetModified(false);
        KXPTables *T = App.Database()->Tables();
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
        QCOMPARE(App.Project()->LastError.isEmpty(), Ok);
        QCOMPARE(T->Names(), Names);
        QCOMPARE(App.Modified(), Ok);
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
        QVERIFY(!App.AddReport(QStringLiteral("SALES"), QString()));
        QVERIFY(App.LastError.contains(QStringLiteral("already exists")));
        KXPChart *C = App.AddChart(QStringLiteral("ByMonth"), QStringLiteral("sales"));
        QVERIFY(C);
        QVERIFY(!App.AddChart(QStringLiteral("x"), QStringLiteral("nothing")));
        KXPCharts *Charts = R->Charts();
        QVERIFY(Charts->Rename(QStringLiteral("bymonth"), QStringLiteral("ByYear")));
        QVERIFY(Charts->Select(QStringLiteral("BYYEAR")));
        QCOMPARE(Charts->Current(), C);
        QCOMPARE(C->GetPropertyValue(QStringLiteral("Name")).toString(), QStringLiteral("ByYear"));
        QVERIFY(Charts->Remove(QStringLiteral("byyear")));
        QCOMPARE(Charts->Count(), 0);
        QCOMPARE(Charts->CurrentName(), QString());
    }
};

VBX_TEST_MAIN(TestKxpCollections)
#include "tst_kxpcollections.moc"
