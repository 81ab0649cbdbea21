// Object commands of the generator library: custom fields, copied table and
// field settings, and the error texts of reports whose source is gone.
#include "testmain.h"
#include "genlib/KXP.h"
#include "genlib/KXPSync.h"

// Runs commands that change a project's tables, fields and reports by name, then reads the outcome
// back from the same object model. Each test makes its own KXP and fills it through Connect, so no
// change carries over into the next test or data row. A command answers with its return value; the
// tests then look at the tables and fields under Database(), and in places at the project's
// LastError. The one state the tests share is the temporary configuration folder, which has to be
// in the environment before the first project is made.
class TestKxpObjectCommands : public QObject {
    Q_OBJECT
    QTemporaryDir Config; // no defaults of new projects from the user's folder

    // Gives App a project without any server: the schema is built by hand and applied with an
    // empty first argument. Both tables get the same fields in the same order, id, name, total,
    // and the tests below count on that order.
    static void Connect(KXP &App)
    {
        TSchema S;
        for (const char *N : {"orders", "customers"})
            S.Tables.append({QString::fromLatin1(N), {}, false, {},
                             {TSchemaField{QStringLiteral("id")}, TSchemaField{QStringLiteral("name")}, TSchemaField{QStringLiteral("total")}}});
        // The project has to exist before the schema is applied, since the tables go into it.
        QVERIFY(App.NewProject(QStringLiteral("p")));
        QVERIFY(App.ApplySchema({}, S));
    }

private slots:
    // Qt Test calls this once before the first test, so every KXP made later already finds the
    // variable set.
    void initTestCase() { qputenv("VBX_CONFIG_DIR", Config.path().toLocal8Bit()); }

    void addCustomField_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("ok");
        // The blanks around the expression are deliberate: the test expects them to be trimmed
        // off.
        QTest::newRow("fine") << "orders" << "net_total" << " total * 0.8 " << true;
        // Two apostrophes are an SQL empty string and so count as an expression, unlike the blank
        // text of the next row.
        QTest::newRow("two apostrophes for an empty expression") << "orders" << "note" << "''" << true;
        QTest::newRow("blank expression") << "orders" << "note" << "   " << false;
        QTest::newRow("bad name") << "orders" << "a b" << "1" << false;
        QTest::newRow("name with a slash") << "orders" << "a/b" << "1" << false;
        QTest::newRow("empty name") << "orders" << "" << "1" << false;
        // The schema has "total", so this row shows that names are compared without regard to
        // case.
        QTest::newRow("duplicate name") << "orders" << "TOTAL" << "1" << false;
        QTest::newRow("unknown object") << "nothing" << "x" << "1" << false;
    }

    void addCustomField()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, expression);
        QFETCH(bool, ok);
        KXP App;
        Connect(App);
        // Counted on "orders" even in the row that names an unknown object, which shows that a
        // refused command adds nothing there either.
        const int before = App.Database()->Table(QStringLiteral("orders"))->Fields()->Count();
        QCOMPARE(App.AddCustomField(table, field, expression), ok);
        const KXPFields *fields = App.Database()->Table(QStringLiteral("orders"))->Fields();
        // A refusal must leave a message as well as the field list as it was.
        if (!ok) {
            QVERIFY(!App.Project()->LastError.isEmpty());
            QCOMPARE(fields->Count(), before);
            return;
        }
        QVERIFY(App.Project()->LastError.isEmpty());
        QCOMPARE(fields->Count(), before + 1);
        // ItemAt counts from 1, so the count is also the index of the last field: with three
        // fields before, the new one is ItemAt(4) and "total" is ItemAt(3).
        const KXPField *f = fields->ItemAt(fields->Count());
        QCOMPARE(f->FldName(), field);
        QCOMPARE(f->FldSQL(), expression.trimmed());
        QVERIFY(KXPSync::IsCustomField(*f));
        QVERIFY(f->FldSupported());
        // The new field goes to the end, one place after the field that was last until now.
        QCOMPARE(f->FldOrder(), fields->ItemAt(before)->FldOrder() + 1);
    }

    void updateAndDeleteCustomField()
    {
        KXP App;
        Connect(App);
        QVERIFY(App.AddCustomField(QStringLiteral("orders"), QStringLiteral("net"), QStringLiteral("total")));
        // Found although it was added as "net": the lookup ignores case here too.
        QVERIFY(App.UpdateCustomField(QStringLiteral("orders"), QStringLiteral("NET"), QStringLiteral(" total * 2 ")));
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("net"))->FldSQL(),
                 QStringLiteral("total * 2"));
        // Ordinary fields are not custom fields.
        QVERIFY(!App.UpdateCustomField(QStringLiteral("orders"), QStringLiteral("total"), QStringLiteral("1")));
        QVERIFY(!App.DeleteCustomField(QStringLiteral("orders"), QStringLiteral("total")));
        QVERIFY(App.Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("total")));
        // A blank expression is refused on update as it is on adding; the field remains, so the
        // delete below still finds it.
        QVERIFY(!App.UpdateCustomField(QStringLiteral("orders"), QStringLiteral("net"), QStringLiteral("  ")));
        QVERIFY(App.DeleteCustomField(QStringLiteral("orders"), QStringLiteral("net")));
        QVERIFY(!App.Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("net")));
        // The name is gone by now, so deleting it a second time is refused.
        QVERIFY(!App.DeleteCustomField(QStringLiteral("orders"), QStringLiteral("net")));
    }

    void copyTableSettings()
    {
        KXP App;
        Connect(App);
        KXPTable *source = App.Database()->Table(QStringLiteral("orders"));
        KXPTable *target = App.Database()->Table(QStringLiteral("customers"));
        source->setTblCaption(QStringLiteral("Orders"));
        source->setTblInlineEdit(true);
        source->setTblRecPerPage(50);
        // Set away from what the source has, so that copying a value nobody set on the source
        // becomes visible.
        target->setTblAdd(false);
        // The table's place in the order is its own and not a setting to copy, so it is noted
        // before the call.
        const int targetOrder = target->TblOrder();
        QVERIFY(App.CopyTableSettings(QStringLiteral("orders"), QStringLiteral("customers")));
        QCOMPARE(target->TblCaption(), QStringLiteral("Orders"));
        QVERIFY(target->TblInlineEdit());
        QCOMPARE(target->TblRecPerPage(), 50);
        QVERIFY(target->TblAdd());   // the source's default goes over too
        QCOMPARE(target->TblOrder(), targetOrder);
        // Refused: the same object, an empty or unknown name.
        QVERIFY(!App.CopyTableSettings(QStringLiteral("orders"), QStringLiteral("ORDERS")));
        QVERIFY(!App.CopyTableSettings(QString(), QStringLiteral("orders")));
        QVERIFY(!App.CopyTableSettings(QStringLiteral("orders"), QString()));
        QVERIFY(!App.Project()->LastError.isEmpty());
    }

    void copyFieldSettings()
    {
        KXP App;
        Connect(App);
        KXPField *from = App.Database()->Table(QStringLiteral("orders"))->Fields()->Item(QStringLiteral("name"));
        KXPField *to = App.Database()->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("total"));
        from->setFldCaption(QStringLiteral("Customer name"));
        from->setFldEditTag(QStringLiteral("TEXTAREA"));
        // Connect gives no field a type, so a 5 that is still there after the copy shows that the
        // source's type did not overwrite it.
        to->setFldType(5);
        const int order = to->FldOrder();
        QVERIFY(App.CopyFieldSettings(QStringLiteral("orders"), QStringLiteral("name"), QStringLiteral("customers"),
                                      QStringLiteral("total")));
        QCOMPARE(to->FldCaption(), QStringLiteral("Customer name"));
        QCOMPARE(to->FldEditTag(), QStringLiteral("TEXTAREA"));
        QCOMPARE(to->FldType(), 5);   // the column itself stays
        QCOMPARE(to->FldOrder(), order);
        // An empty source name and an unknown target field are both refused.
        QVERIFY(!App.CopyFieldSettings(QStringLiteral("orders"), QString(), QStringLiteral("customers"), QStringLiteral("total")));
        QVERIFY(!App.CopyFieldSettings(QStringLiteral("orders"), QStringLiteral("name"), QStringLiteral("customers"),
                                       QStringLiteral("nothing")));
    }

    // RefreshReportSourceErrors returns the names of the reports whose error text changed in that
    // call, not of all that have an error. The steps below therefore depend on each other: source
    // present, removed, unchanged, back again.
    void reportSourceErrors()
    {
        KXP App;
        Connect(App);
        KXPTable *view = App.Database()->Tables()->Add(QStringLiteral("cv_sales"), KXPTableKind::CustomView);
        QVERIFY(view);
        QVERIFY(App.AddReport(QStringLiteral("sales_report"), QStringLiteral("cv_sales")));
        QVERIFY(App.AddReport(QStringLiteral("orders_report"), QStringLiteral("orders")));
        // A report without a source, of type "custom": having none must not count as having lost
        // one, so it is in none of the lists below.
        KXPTable *page = App.AddReport(QStringLiteral("page"), QString());
        page->setTblReportType(QStringLiteral("custom"));
        QCOMPARE(App.RefreshReportSourceErrors(), QStringList());
        QVERIFY(App.Database()->Tables()->Remove(QStringLiteral("cv_sales")));
        QCOMPARE(App.RefreshReportSourceErrors(), QStringList{QStringLiteral("sales_report")});
        QVERIFY(App.Database()->Table(QStringLiteral("sales_report"))->TblError().contains(QStringLiteral("cv_sales")));
        QVERIFY(App.Database()->Table(QStringLiteral("orders_report"))->TblError().isEmpty());
        // The error of "sales_report" still stands, but nothing changed since the last call, so
        // the list is empty.
        QCOMPARE(App.RefreshReportSourceErrors(), QStringList());
        // The source back: the text goes again; an error of another origin stays.
        QVERIFY(App.Database()->Tables()->Add(QStringLiteral("cv_sales"), KXPTableKind::CustomView));
        // The source of this report was never removed, so the refresh has no text of its own to
        // clear here and must leave this one alone.
        App.Database()->Table(QStringLiteral("orders_report"))->setTblError(QStringLiteral("other"));
        QCOMPARE(App.RefreshReportSourceErrors(), QStringList{QStringLiteral("sales_report")});
        QVERIFY(App.Database()->Table(QStringLiteral("sales_report"))->TblError().isEmpty());
        QCOMPARE(App.Database()->Table(QStringLiteral("orders_report"))->TblError(), QStringLiteral("other"));
    }
};

VBX_TEST_MAIN(TestKxpObjectCommands)
#include "tst_kxpobjectcommands.moc"
