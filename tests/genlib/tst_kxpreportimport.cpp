// Report projects in the generator library: opening one as a new project on its
// own database, and what each import option does, against a real SQLite file.
#include "testmain.h"
#include "genlib/KXP.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Writes small XML report projects into one temporary directory, opens or imports them through a
// fresh KXP, and checks the tables, charts, fields and errors that result. initTestCase runs first
// and builds shop.db, which the project files name by a relative path, so a project must lie
// beside a copy of that database to open. Options go in through SetSetting before the open or
// import they affect. The directory is shared by the tests, so a new test needs file names of its
// own.
class TestKxpReportImport : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    // Builds a path only and creates nothing, so a nested name such as out/new may point to
    // folders that do not exist yet.
    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    // The report project: its database file beside it, a custom view, a report with
    // a chart, a chart of a table.
    QString ReportProject(const QString &Name)
    {
        const QString File = Path(Name);
        // The statement's &gt; is XML escaping; once read, the view's SQL holds a plain > sign,
        // which failedReplaceKeepsObject compares literally.
        WriteFileBytes(File, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<TarnwickProject Version=\"12.0.3\">\n"
                    " <Database Type=\"SQLITE\" File=\"shop.db\"/>\n"
                    " <CustomView Name=\"big_orders\" SQL=\"SELECT id, total FROM orders WHERE total &gt; 100\"/>\n"
                    " <Report Name=\"Sales\" Type=\"Summary\" SourceTable=\"orders\">\n"
                    "  <Chart Name=\"ByRegion\" Caption=\"By region\" XFieldName=\"region\" Width=\"800\"/>\n"
                    " </Report>\n"
                    " <Chart Name=\"Totals\" Table=\"orders\" ShowLabels=\"True\"/>\n"
                    "</TarnwickProject>\n");
        return File;
    }

private slots:
    void initTestCase()
    {
        // If a check fails in initTestCase, Qt Test skips the test functions, so none of them runs
        // without its database.
        QVERIFY(Dir.isValid());
        // Set before this class constructs its first KXP, so that code reading the variable later
        // finds the temporary directory.
        qputenv("VBX_CONFIG_DIR", Path(QStringLiteral("config")).toLocal8Bit());
        {
            // The inner block ends the lives of Db and Q before removeDatabase; Qt warns that the
            // connection is still in use if a handle or query outlives it. The connection name
            // keeps the default connection free.
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            Db.setDatabaseName(Path(QStringLiteral("shop.db")));
            QVERIFY(Db.open());
            QSqlQuery Q(Db);
            // No rows are inserted, so the tests rest on the column definitions alone. The column
            // order matters: later checks expect id, region, total exactly so.
            QVERIFY2(Q.exec(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, total REAL)")),
                     qPrintable(Q.lastError().text()));
            QVERIFY(Q.exec(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)")));
            Db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
    }

    // Opening a report project gives a new, unsaved project on its database.
    void openReportProject()
    {
        // The upper-case extension has to be recognised as well as the .tkw used by the other
        // tests, and it is dropped from the project name, giving "sales".
        const QString File = ReportProject(QStringLiteral("sales.TKW"));
        const QByteArray Before = ReadFileBytes(File);
        KXP App;
        QVERIFY(App.NewProject(QString()));
        App.SetSetting(QStringLiteral("ImportReportProject"), true);
        QVERIFY2(App.OpenProject(File, true), qPrintable(App.LastError));
        KXPProject *P = App.Project();
        QCOMPARE(P->ProjName(), QStringLiteral("sales"));
        // An empty file name together with Modified marks a project that has not been saved yet,
        // so the report project's path is not taken over as its own.
        QVERIFY(P->FileName().isEmpty());
        QVERIFY(App.Modified());
        QVERIFY(P->LoadError.isEmpty());
        // The setting was made while the earlier project was open and must still read true after
        // another has taken its place.
        QCOMPARE(App.GetSetting(QStringLiteral("ImportReportProject")).toBool(), true);
        KXPDatabase *D = App.Database();
        QVERIFY(D);
        QCOMPARE(D->Type().toUpper(), QStringLiteral("SQLITE"));
        QVERIFY(D->Table(QStringLiteral("orders")));
        // The XML does not mention customers, so finding it here shows that tables come from the
        // database itself and not just from the names in the report project.
        QVERIFY(D->Table(QStringLiteral("customers")));
        // Reports, custom views and database tables are looked up through the same Table call;
        // Kind tells them apart.
        QCOMPARE(D->Table(QStringLiteral("Sales"))->Kind(), KXPTableKind::Report);
        QCOMPARE(D->Table(QStringLiteral("Sales"))->TblReportSourceTable(), QStringLiteral("orders"));
        // The report has its source's fields, so it can be edited at once.
        QCOMPARE(D->Table(QStringLiteral("Sales"))->Fields()->Names(), (QStringList{"id", "region", "total"}));
        QCOMPARE(D->Table(QStringLiteral("big_orders"))->Kind(), KXPTableKind::CustomView);
        // A view's fields follow its select list, so region is absent although orders has it.
        QCOMPARE(D->Table(QStringLiteral("big_orders"))->Fields()->Names(), (QStringList{"id", "total"}));
        // The report project is read, never written, unless the options say so.
        QCOMPARE(ReadFileBytes(File), Before);
        // A report project that cannot be opened leaves the project as it was.
        const QString Broken = Path(QStringLiteral("broken.ovq"));
        // With no Database element there is nothing to connect to, and the error has to say so.
        WriteFileBytes(Broken, "<TarnwickProject Version=\"11.0\"><Report Name=\"S\"/></TarnwickProject>");
        QVERIFY(!App.OpenProject(Broken, false));
        QVERIFY2(App.LastError.contains(QStringLiteral("names no database")), qPrintable(App.LastError));
        // P was taken before the failed open; the same pointer here means the old project was
        // kept, not rebuilt.
        QCOMPARE(App.Project(), P);
        // The refusal is also recorded on the project that stays open, whose LoadError was empty
        // after the good open above.
        QCOMPARE(P->LoadError, App.LastError);
        // SQLite by default creates a missing database file when it opens one, so an error naming
        // none.db requires the import to notice the absent file instead of opening an empty
        // database.
        WriteFileBytes(Broken, "<TarnwickProject Version=\"11.0\"><Database Type=\"SQLITE\" File=\"none.db\"/></TarnwickProject>");
        QVERIFY(!App.OpenProject(Broken, false));
        QVERIFY2(App.LastError.contains(QStringLiteral("none.db")), qPrintable(App.LastError));
        QCOMPARE(App.Project(), P);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("Settings");   // name=value
        QTest::addColumn<QStringList>("Objects");    // what the database then holds
        QTest::addColumn<QStringList>("Charts");     // table/chart
        QTest::addColumn<QString>("Written");        // where the updated report project goes; "" none
        // Expected lists must be in sorted order, because options sorts what it finds. The sort is
        // case-sensitive, so "Sales" comes before "big_orders".
        const QStringList All{"Sales", "big_orders", "customers", "orders"};
        const QStringList AllCharts{"Sales/ByRegion", "orders/Totals"};
        QTest::newRow("defaults") << QStringList() << All << AllCharts << QString();
        QTest::newRow("no charts") << QStringList{"ImportCharts=False"} << All << QStringList() << QString();
        // Here 0 turns an option off, as False does in the neighbouring rows.
        QTest::newRow("no custom views") << QStringList{"ImportCustomViews=0"}
                                         << QStringList{"Sales", "customers", "orders"} << AllCharts << QString();
        // The chart nested in Sales goes with its report, while Totals stays because it belongs to
        // the table orders.
        QTest::newRow("no reports") << QStringList{"ImportReports=False"} << QStringList{"big_orders", "customers", "orders"}
                                    << QStringList{"orders/Totals"} << QString();
        // A dash means the source file itself is rewritten; an empty string means no report
        // project is written.
        QTest::newRow("update in place") << QStringList{"UpdateReportProject=True"} << All << AllCharts << QStringLiteral("-");
        // Nothing in the test creates out or out/new, so the import has to make both levels.
        QTest::newRow("update into folder") << QStringList{"UpdateReportProject=True", "ReportProjectFolder=out/new"} << All
                                            << AllCharts << QStringLiteral("out/new");
        QTest::newRow("folder without update") << QStringList{"ReportProjectFolder=out/never"} << All << AllCharts << QString();
    }

    void options()
    {
        QFETCH(QStringList, Settings);
        QFETCH(QStringList, Objects);
        QFETCH(QStringList, Charts);
        QFETCH(QString, Written);
        // Each row gets its own file, for example update-in-place.tkw, so a rewrite in one row
        // cannot change the input of another.
        const QString Tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString File = ReportProject(Tag + QStringLiteral(".tkw"));
        const QByteArray Before = ReadFileBytes(File);
        KXP App;
        QVERIFY(App.NewProject(QString()));
        for (const QString &S : Settings) {
            // Takes everything after the first equals sign, so "ReportProjectFolder=out/new" gives
            // the value out/new, which is then placed under the temporary directory.
            QString Value = S.section(u'=', 1);
            if (S.startsWith(QLatin1String("ReportProjectFolder")))
                Value = Path(Value);
            // Values arrive as text here, while openReportProject passes a bool, so both forms
            // must work.
            App.SetSetting(S.section(u'=', 0, 0), Value);
        }
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        QStringList Got, GotCharts;
        for (const auto &T : *App.Database()->Tables()) {
            Got << T->Name();
            for (const auto &C : *T->Charts())
                GotCharts << T->Name() + QLatin1Char('/') + C->Name();
        }
        Got.sort();
        GotCharts.sort();
        QCOMPARE(Got, Objects);
        QCOMPARE(GotCharts, Charts);
        // Leaves out the "no charts" and "no reports" rows, where Sales or its chart is missing
        // and the lookups below would have no object to read.
        if (!Charts.isEmpty() && Objects.contains(QStringLiteral("Sales"))) {
            const KXPChart *C = App.Database()->Table(QStringLiteral("Sales"))->Charts()->Item(QStringLiteral("ByRegion"));
            QCOMPARE(C->Caption(), QStringLiteral("By region"));
            QCOMPARE(C->XFieldName(), QStringLiteral("region"));
            QCOMPARE(C->Width(), 800);
        }
        // Checked in every row, though it matters most for "folder without update": naming a
        // folder must not create it while updating is off.
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("out/never"))));
        // The updated copy keeps the source's file name, so the folder row expects
        // out/new/update-into-folder.tkw.
        const QString Target = Written == u"-" ? File : Path(Written + QLatin1Char('/') + Tag + QStringLiteral(".tkw"));
        if (Written.isEmpty()) {
            QCOMPARE(ReadFileBytes(File), Before);
            return;
        }
        if (Written != u"-")
            QCOMPARE(ReadFileBytes(File), Before);   // the original stays as it was
        const QByteArray Updated = ReadFileBytes(Target);
        // The updated file carries the id of the project it went into, which ties the two
        // together.
        QVERIFY2(Updated.contains("ImportedInto=\"" + App.Project()->ProjID().toUtf8() + '"'), Updated.constData());
        // The ImportedInto attribute does not match this pattern, so the count covers object marks
        // only.
        QCOMPARE(Updated.count("Imported=\"True\""), 4);   // the view, the report and both charts
        // The updated report project is still one that opens.
        KXP Again;
        QVERIFY(Again.NewProject(QString()));
        // The copy in out/new still names shop.db relatively, so the database must be put beside
        // it. The in-place file already has it there.
        if (Written != u"-")
            QVERIFY(QFile::copy(Path(QStringLiteral("shop.db")), Path(Written + QStringLiteral("/shop.db"))));
        QVERIFY2(Again.OpenProject(Target, false), qPrintable(Again.LastError));
        // Sales is now marked as imported in the file, and that mark must not keep it from coming
        // in again.
        QVERIFY(Again.Database()->Table(QStringLiteral("Sales")));
    }

    // Tools > Import into a project with a database: objects of the same name stay
    // unless replacing is asked for.
    void importIntoOpenProject()
    {
        const QString File = ReportProject(QStringLiteral("again.tkw"));
        KXP App;
        QVERIFY(App.NewProject(QString()));
        QVERIFY2(App.OpenProject(File, false), qPrintable(App.LastError));
        // The file says "By region", so the caption tells afterwards whether the project's chart
        // or the file's chart won.
        App.Database()->Table(QStringLiteral("Sales"))->Charts()->Item(QStringLiteral("ByRegion"))->setCaption(QStringLiteral("mine"));
        // Objects skipped because their names exist do not count as a failure; the import still
        // returns true.
        QVERIFY2(App.ImportReportProject(File), qPrintable(App.LastError));
        QCOMPARE(App.Database()->Table(QStringLiteral("Sales"))->Charts()->Item(QStringLiteral("ByRegion"))->Caption(),
                 QStringLiteral("mine"));
        App.SetSetting(QStringLiteral("ReplaceExistingObjects"), QStringLiteral("True"));
        QVERIFY2(App.ImportReportProject(File), qPrintable(App.LastError));
        QCOMPARE(App.Database()->Table(QStringLiteral("Sales"))->Charts()->Item(QStringLiteral("ByRegion"))->Caption(),
                 QStringLiteral("By region"));
        QCOMPARE(App.Database()->Table(QStringLiteral("big_orders"))->Kind(), KXPTableKind::CustomView);
    }

    // Tools > Import: each report takes the fields of its source, a custom view of the
    // same report project included; a report whose source the project lacks comes in
    // without fields and marked with that error.
    void importedReportsTakeSourceFields()
    {
        KXP App;
        QVERIFY(App.NewProject(QString()));
        QVERIFY2(App.OpenProject(ReportProject(QStringLiteral("base.tkw")), false), qPrintable(App.LastError));
        const QString File = Path(QStringLiteral("more.tkw"));
        // This file has no Database element. OpenProject refuses such a file, but an import into
        // an open project uses the database already there.
        WriteFileBytes(File, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                             " <CustomView Name=\"Big Orders 2\" SQL=\"SELECT id, total FROM orders\"/>\n"
                             " <Report Name=\"By Customer\" Type=\"Crosstab\" SourceTable=\"CUSTOMERS\"/>\n"
                             " <Report Name=\"Big\" Type=\"Summary\" SourceTable=\"Big Orders 2\"/>\n"
                             " <Report Name=\"Lost\" Type=\"Summary\" SourceTable=\"no such table\"/>\n"
                             "</TarnwickProject>\n");
        // The report "Lost" has no source, yet the import as a whole succeeds; the problem is
        // recorded on that report instead.
        QVERIFY2(App.ImportReportProject(File), qPrintable(App.LastError));
        const KXPDatabase *D = App.Database();
        // The type is kept in lower case, whatever the file's spelling.
        QCOMPARE(D->Table(QStringLiteral("By Customer"))->TblReportType(), QStringLiteral("crosstab"));
        // SourceTable says CUSTOMERS and the table is customers, so the source is matched without
        // regard to case.
        QCOMPARE(D->Table(QStringLiteral("By Customer"))->Fields()->Names(), (QStringList{"id", "name"}));
        QCOMPARE(D->Table(QStringLiteral("Big"))->Fields()->Names(), (QStringList{"id", "total"}));
        QCOMPARE(D->Table(QStringLiteral("Lost"))->Fields()->Count(), 0);
        // The report without its source shows as invalid; the others do not.
        QVERIFY(D->Table(QStringLiteral("Lost"))->TblError().contains(QLatin1String("no such table")));
        QVERIFY(D->Table(QStringLiteral("Big"))->TblError().isEmpty());
        QVERIFY(D->Table(QStringLiteral("By Customer"))->TblError().isEmpty());
    }

    // Reports on one source each get fields of their own, with every setting a report
    // synchronised with that source gets; a report replaced twice in one file still
    // takes its fields.
    void reportsOfOneSourceGetFieldsOfTheirOwn()
    {
        KXP App;
        QVERIFY(App.NewProject(QString()));
        QVERIFY2(App.OpenProject(ReportProject(QStringLiteral("same.tkw")), false), qPrintable(App.LastError));
        App.SetSetting(QStringLiteral("ReplaceExistingObjects"), QStringLiteral("True"));
        const QString File = Path(QStringLiteral("same-source.tkw"));
        // With replacing on, the second "Two" replaces the one just imported. "Three" takes
        // another report as its source and must still end up with the fields of orders.
        WriteFileBytes(File, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                             " <Report Name=\"One\" Type=\"Summary\" SourceTable=\"orders\"/>\n"
                             " <Report Name=\"Two\" Type=\"Summary\" SourceTable=\"orders\"/>\n"
                             " <Report Name=\"Two\" Type=\"Summary\" SourceTable=\"orders\"/>\n"
                             " <Report Name=\"Three\" Type=\"Summary\" SourceTable=\"Two\"/>\n"
                             "</TarnwickProject>\n");
        QVERIFY2(App.ImportReportProject(File), qPrintable(App.LastError));
        // Reference is built by adding and synchronising a report, and serves as the expected
        // result, so the loop below needs no fixed list of setting values.
        QVERIFY(App.AddReport(QStringLiteral("Reference"), QStringLiteral("orders")));
        QVERIFY2(App.SynchronizeReport(QStringLiteral("Reference")), qPrintable(App.LastError));
        const KXPDatabase *D = App.Database();
        const KXPTable *Reference = D->Table(QStringLiteral("Reference"));
        QCOMPARE(Reference->Fields()->Names(), (QStringList{"id", "region", "total"}));
        for (const QString &Name : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
            const KXPTable *T = D->Table(Name);
            QVERIFY(T);
            QCOMPARE(T->Fields()->Names(), Reference->Fields()->Names());
            QCOMPARE(T->TblKeyFields(), Reference->TblKeyFields());
            QCOMPARE(T->TblLoaded(), Reference->TblLoaded());
            for (const QString &Field : T->Fields()->Names()) {
                const KXPField *F = T->Fields()->Item(Field);
                const KXPField *R = Reference->Fields()->Item(Field);
                // Equal values are not enough: each report must own a separate field object,
                // though both belong to the same project.
                QVERIFY(F != R);
                QCOMPARE(F->Project(), R->Project());
                // Walks the whole schema by setting id, so a setting added to it later is compared
                // too.
                for (int Id = 0; Id < F->SettingSchema().Count(); ++Id)
                    QVERIFY2(F->Value(Id) == R->Value(Id), qPrintable(Name + QLatin1Char(' ') + Field));
            }
        }
        // A change to one report's field is that report's alone.
        KXPField *Total = D->Table(QStringLiteral("One"))->Fields()->Item(QStringLiteral("total"));
        QVERIFY(Total->SetPropertyValue(QStringLiteral("FldSize"), 99));
        QCOMPARE(D->Table(QStringLiteral("One"))->Fields()->Item(QStringLiteral("total"))->FldSize(), 99);
        QVERIFY(D->Table(QStringLiteral("Two"))->Fields()->Item(QStringLiteral("total"))->FldSize() != 99);
        QVERIFY(Reference->Fields()->Item(QStringLiteral("total"))->FldSize() != 99);
    }

    // A replacing import whose object cannot be read refuses it and leaves the
    // project's object of that name as it was.
    void failedReplaceKeepsObject_data()
    {
        // The element is pasted unchanged into an otherwise good project, so it alone must cause
        // the refusal.
        QTest::addColumn<QByteArray>("Element");
        // The statement is well formed but names a column that orders lacks, so the fault shows
        // only when the database looks at it.
        QTest::newRow("custom view, statement fails")
            << QByteArray(" <CustomView Name=\"big_orders\" SQL=\"SELECT nosuch FROM orders\"/>\n");
        // Valid SQL that returns no columns, so it cannot define a view.
        QTest::newRow("custom view, not a query")
            << QByteArray(" <CustomView Name=\"big_orders\" SQL=\"DELETE FROM orders\"/>\n");
        // The good caption precedes the bad width, so applying attributes directly to the existing
        // chart would leave "theirs" behind when the width fails.
        QTest::newRow("chart, width not a number")
            << QByteArray(" <Chart Name=\"Totals\" Table=\"orders\" Caption=\"theirs\" Width=\"wide\"/>\n");
    }

    void failedReplaceKeepsObject()
    {
        QFETCH(QByteArray, Element);
        KXP App;
        QVERIFY(App.NewProject(QString()));
        QVERIFY2(App.OpenProject(ReportProject(QStringLiteral("mine.tkw")), false), qPrintable(App.LastError));
        KXPDatabase *D = App.Database();
        // Both objects are marked in every row, so the one that the row's element does not name is
        // checked for side effects as well.
        D->Table(QStringLiteral("big_orders"))->setTblCaption(QStringLiteral("mine"));
        D->Table(QStringLiteral("orders"))->Charts()->Item(QStringLiteral("Totals"))->setCaption(QStringLiteral("mine"));
        const QString File = Path(QStringLiteral("damaged.tkw"));
        WriteFileBytes(File, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                                 " <Database Type=\"SQLITE\" File=\"shop.db\"/>\n" + Element + "</TarnwickProject>\n");
        App.SetSetting(QStringLiteral("ReplaceExistingObjects"), QStringLiteral("True"));
        QVERIFY(!App.ImportReportProject(File));
        QVERIFY(!App.LastError.isEmpty());
        // Looked up again after the import, since a pointer taken earlier would not show whether
        // the project still holds the object.
        const KXPTable *View = D->Table(QStringLiteral("big_orders"));
        QVERIFY(View);
        QCOMPARE(View->TblCaption(), QStringLiteral("mine"));
        QCOMPARE(View->TblCustomViewSql(), QStringLiteral("SELECT id, total FROM orders WHERE total > 100"));
        QCOMPARE(View->Fields()->Names(), (QStringList{"id", "total"}));
        const KXPChart *Chart = D->Table(QStringLiteral("orders"))->Charts()->Item(QStringLiteral("Totals"));
        QVERIFY(Chart);
        QCOMPARE(Chart->Caption(), QStringLiteral("mine"));
        // One chart means that Totals was neither lost nor joined by a second, half-read one.
        QCOMPARE(D->Table(QStringLiteral("orders"))->Charts()->Count(), 1);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class declared in a .cpp file has its
// meta-object code there; without it the program does not link.
VBX_TEST_MAIN(TestKxpReportImport)
#include "tst_kxpreportimport.moc"
