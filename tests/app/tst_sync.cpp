// Tools > Synchronize and Synchronize Table/View: the type guard, the comparison
// results, the questions and the report, answered by the scripted dialogs. The
// schema comes from a reader the test gives the library.
#include "testmain.h"
#include <QDir>
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "app/ProjectController.h"
#include "app/SyncController.h"
#include "genlib/KXP.h"

// The slots share one object, so Current, Reads and Env.Dialogs outlive each of them. MakeContext
// puts all three back to a known state, and a slot that uses them has to call it first.
class TestSync : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Holds the configuration folder and the saved projects, and is deleted together with the test
    // object.
    QTemporaryDir Dir;

    // What the "database" holds now; the linked database cannot be reached.
    TSchema Current;
    // Counts calls of the schema reader, failed ones included. Zero after a command proves that it
    // stopped before reading the database.
    int Reads = 0;

    // Sets only the name and types; the remaining members keep their defaults, so a primary key
    // has to be marked afterwards.
    static TSchemaField Field(const QString &Name, int AdoType, const QString &Native)
    {
        TSchemaField F;
        F.Name = Name;
        F.AdoType = AdoType;
        F.NativeType = Native;
        return F;
    }

    // The order matters: tests reach orders as Tables[0] and customers as Tables[1] when they
    // alter the schema.
    static TSchema BaseSchema()
    {
        TSchemaTable Orders;
        Orders.Name = QStringLiteral("orders");
        Orders.Fields = {Field(QStringLiteral("id"), 3, QStringLiteral("INTEGER")), Field(QStringLiteral("name"), 202, QStringLiteral("TEXT"))};
        Orders.Fields[0].PrimaryKey = true;
        TSchemaTable Customers;
        Customers.Name = QStringLiteral("customers");
        Customers.Fields = {Field(QStringLiteral("id"), 3, QStringLiteral("INTEGER"))};
        TSchema S;
        S.Tables = {Orders, Customers};
        return S;
    }

    // A context with an open project "demo" on an SQLite database, and a linked table.
    std::unique_ptr<TAppContext> MakeContext()
    {
        auto Ctx = std::make_unique<TAppContext>();
        Ctx->GeneratorApp = std::make_unique<KXP>();
        KXP &App = *Ctx->GeneratorApp;
        App.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        // The reader looks at Current on each call, so a test alters the "database" just by
        // editing Current after MakeContext. It captures this, so the context must not outlive the
        // test object; the slots keep theirs in a local variable.
        App.SetSchemaReader([this](const TKXPConnection &C, const QStringList *Tables, TSchema &S, QString &Error) {
            ++Reads;
            // Only /db/shop.db can be opened. Pointing the project at another path, such as
            // /db/gone.db, is how the tests produce a failed read.
            if (C.PhysicalPath != QLatin1String("/db/shop.db")) {
                Error = QStringLiteral("unable to open database file %1").arg(C.PhysicalPath);
                return false;
            }
            // Emptied first so that nothing the caller had in S survives. A null Tables means the
            // whole schema; otherwise only the named tables are copied, whatever their case.
            S = {};
            for (const TSchemaTable &T : Current.Tables)
                if (!Tables || Tables->contains(T.Name, Qt::CaseInsensitive))
                    S.Tables << T;
            // A short result means that a requested name is missing: asking for customers after it
            // was dropped finds 0 of 1 and fails, while a read of the whole schema would simply
            // leave it out.
            if (Tables && S.Tables.size() != Tables->size()) {
                Error = QStringLiteral("The table or view does not exist.");
                return false;
            }
            return true;
        });
        App.NewProject(QStringLiteral("demo"));
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLITE");
        C.PhysicalPath = QStringLiteral("/db/shop.db");
        // Reset before ApplySchema, so that the project and the "database" start out identical and
        // the edits of an earlier slot are gone.
        Current = BaseSchema();
        App.ApplySchema(C, Current);
        // This caption exists only in the project, not in the schema, so a test can check that
        // synchronizing keeps it.
        App.Database()->Table(QStringLiteral("orders"))->setTblCaption(QStringLiteral("Orders"));
        auto Linked = std::make_unique<KXPDatabase>(App.Project());
        Linked->setId(QStringLiteral("{stock}"));
        Linked->setType(QStringLiteral("SQLITE"));
        Linked->setPhysicalPath(QStringLiteral("/db/stock.db"));
        App.Project()->Databases()->Add(std::move(Linked));
        // The link table finds its source through the database id, and that source is
        // /db/stock.db, which the reader refuses. Tests that need a run without errors remove
        // suppliers first.
        App.Database()->Tables()->Add(QStringLiteral("suppliers"), KXPTableKind::LinkTable)->setTblLinkDatabaseId(QStringLiteral("{stock}"));
        // Building the project is not a user's change; cleared so that Modified() later reflects
        // only what the tested command did.
        App.SetModified(false);
        Ctx->GeneratorProject = App.Project();
        Ctx->ProjectName = QStringLiteral("demo");
        Reads = 0;
        Env.Dialogs.Clear();
        // An answer left unused by an earlier slot would otherwise be given to the first question
        // of this one.
        Env.Dialogs.MessageAnswers.clear();
        return Ctx;
    }

    // The path is copied into the closure, which is called long after this function has returned.
    // Its parts are the connection, the group, the object and, if present, a field.
    static void Select(TSyncController &Sync, const QStringList &Path)
    {
        Sync.SetSelectedNodeSource([Path] { return Path; });
    }

private slots:
    // -1 is the library's failure; other results below zero show nothing for the
    // whole project and count as "not altered" for one object.
    void compareOutcome_data()
    {
        using O = TSyncController::TCompareOutcome;
        // The outcomes are passed as int, so the enum needs no registration as a metatype for
        // QFETCH.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("database");
        QTest::addColumn<int>("table");
        QTest::newRow("0") << 0 << QString() << int(O::NotAltered) << int(O::NotAltered);
        // The same input can mean different things: an error beside result 0 is shown for the
        // whole project, while for one object only the result counts.
        QTest::newRow("0 error") << 0 << QStringLiteral("e") << int(O::ShowError) << int(O::NotAltered);
        QTest::newRow("-1 error") << -1 << QStringLiteral("e") << int(O::ErrorWithReport) << int(O::ShowError);
        QTest::newRow("-1") << -1 << QString() << int(O::Nothing) << int(O::NotAltered);
        QTest::newRow("-2 error") << -2 << QStringLiteral("e") << int(O::Nothing) << int(O::NotAltered);
        QTest::newRow("1") << 1 << QString() << int(O::AskToSynchronize) << int(O::AskToSynchronize);
    }
    void compareOutcome()
    {
        QFETCH(int, result);
        QFETCH(QString, error);
        QFETCH(int, database);
        QFETCH(int, table);
        QCOMPARE(int(TSyncController::DatabaseCompareOutcome(result, error)), database);
        QCOMPARE(int(TSyncController::TableCompareOutcome(result, error)), table);
    }

    // The selected type is a display name and the stored one is the project's own. For
    // CONNECTIONSTRING projects the provider or driver inside the string decides whether the two
    // belong together.
    void typeGuard_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("same, other case") << "SQLite" << "SQLITE" << "" << true;
        QTest::newRow("access") << "Microsoft Access" << "ACCESS" << "" << true;
        QTest::newRow("access to sqlite") << "SQLite" << "ACCESS" << "" << false;
        // The provider is accepted in upper or lower case and with a version suffix, as this row
        // and the next show.
        QTest::newRow("string: sqlncli11") << "Microsoft SQL Server" << "CONNECTIONSTRING" << "Provider=SQLNCLI11;Server=db" << true;
        QTest::newRow("string: sqloledb") << "Microsoft SQL Server" << "CONNECTIONSTRING" << "provider=sqloledb.1" << true;
        QTest::newRow("string: itself") << "Connection String" << "CONNECTIONSTRING" << "" << true;
        QTest::newRow("string: mysql odbc") << "MySQL" << "CONNECTIONSTRING" << "Driver={MySQL ODBC 8.0 Unicode Driver}" << true;
        QTest::newRow("string: mariadb odbc") << "MySQL" << "CONNECTIONSTRING" << "Driver={MariaDB Unicode};Server=db" << true;
        // Built from the driver name that TDbClients supplies, so the row follows that name if it
        // changes.
        QTest::newRow("string: our own mysql driver") << "MySQL" << "CONNECTIONSTRING"
                                                      << QStringLiteral("Driver={%1};Server=db").arg(TDbClients().MySQLOdbcDriver) << true;
        // Here mariadb is only the database's name. Searching the whole string for it would
        // wrongly allow MySQL; the driver has to decide.
        QTest::newRow("string: mariadb elsewhere") << "MySQL" << "CONNECTIONSTRING" << "Driver={PostgreSQL Unicode};Database=mariadb" << false;
        QTest::newRow("string: postgresql") << "PostgreSQL" << "CONNECTIONSTRING" << "Driver={PostgreSQL Unicode}" << true;
        QTest::newRow("string: oracle") << "Oracle" << "CONNECTIONSTRING" << "Provider=OraOLEDB.Oracle" << true;
        QTest::newRow("string: other provider") << "MySQL" << "CONNECTIONSTRING" << "Provider=SQLNCLI11" << false;
        // A match in either direction is enough: the stored name may be part of the selected one,
        // as here, or contain it, as in the next row.
        QTest::newRow("sql server: part of the name") << "Microsoft SQL Server" << "SQL Server" << "" << true;
        QTest::newRow("sql server: longer name") << "Microsoft SQL Server" << "Microsoft SQL Server 2019" << "" << true;
        QTest::newRow("sql server: empty type") << "Microsoft SQL Server" << "" << "" << false;
        QTest::newRow("other types") << "MySQL" << "PostgreSQL" << "" << false;
    }

    void typeGuard()
    {
        QFETCH(QString, selected);
        QFETCH(QString, stored);
        QFETCH(QString, connectionString);
        QFETCH(bool, allowed);
        QCOMPARE(TSyncController::DatabaseTypeGuard(selected, stored, connectionString), allowed);
    }

    void typeChangeIsRefused()
    {
        auto Ctx = MakeContext();
        TSyncController Sync(*Ctx);
        // The project is stored as SQLITE, so MySQL must be turned down. Reads staying 0 shows
        // that the guard comes before any access to the database.
        Sync.SetSelectedTypeSource([] { return QStringLiteral("MySQL"); });
        Sync.dxBarBtnSyncClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Changing database type of a project is not allowed. Synchronization cancelled."});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtError);
        QCOMPARE(Reads, 0);
    }

    void failedConnectionCheckStops()
    {
        auto Ctx = MakeContext();
        TSyncController Sync(*Ctx);
        // A failed check ends the command without a message from the controller and without a
        // read.
        Sync.SetConnectionCheck([] { return false; });
        Sync.dxBarBtnSyncClick();
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QCOMPARE(Reads, 0);
    }

    void unchanged()
    {
        auto Ctx = MakeContext();
        TSyncController Sync(*Ctx);
        // Differs from the stored SQLITE only in case, so the guard lets it through.
        Sync.SetSelectedTypeSource([] { return QStringLiteral("SQLite"); });
        Sync.dxBarBtnSyncClick();
        // The project still has the linked table that cannot be reached, yet that adds no error
        // here: the main database alone gives this result.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The database has not been altered."});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtInformation);
        QVERIFY(!Ctx->GeneratorApp->Modified());
    }

    // A comparison that failed shows its error (and the report), never "not altered".
    void comparisonError()
    {
        auto Ctx = MakeContext();
        // Changed after the schema was applied, so the project keeps its tables and only the new
        // read fails.
        Ctx->GeneratorApp->Database()->setPhysicalPath(QStringLiteral("/db/gone.db"));
        TSyncController Sync(*Ctx);
        // Answers have to be queued before the command, because the question is asked and answered
        // inside it.
        Env.Dialogs.Answer(mrYes);
        Sync.dxBarBtnSyncClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"unable to open database file /db/gone.db\n\nDo you want to view the report of synchronization?"});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtError);
        QCOMPARE(Env.Dialogs.Messages.at(0).Buttons, mbYesNo);
        const QString Report = Ctx->GeneratorProject->SyncReportFile;
        QCOMPARE(Env.Dialogs.OpenedUrls, QList<QUrl>{QUrl::fromLocalFile(Report)});
        QFile::remove(Report);
    }

    // Yes to the report when no program can show it: the user is told, with the file.
    void reportNoProgramCanShow()
    {
        auto Ctx = MakeContext();
        Ctx->GeneratorApp->Database()->setPhysicalPath(QStringLiteral("/db/gone.db"));
        TSyncController Sync(*Ctx);
        Env.Dialogs.OpenUrlResult = false;
        Env.Dialogs.Answer(mrYes);
        Sync.dxBarBtnSyncClick();
        // Restored before any check: a failing QCOMPARE returns from the slot at once and would
        // leave the setting false for the slots that follow.
        Env.Dialogs.OpenUrlResult = true;
        const QString Report = Ctx->GeneratorProject->SyncReportFile;
        // The path must survive the failed opening, since the message refers the user to that
        // file.
        QVERIFY(!Report.isEmpty());
        // The extra parentheses keep the macro from taking the commas of the braced list as
        // separators between its own arguments.
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{"unable to open database file /db/gone.db\n\nDo you want to view the report of synchronization?",
                                                  TDialogService::FileNotOpenedText(Report, QString())}));
        QVERIFY(Env.Dialogs.Texts().at(1).endsWith(QDir::toNativeSeparators(Report)));
        QCOMPARE(Env.Dialogs.Messages.at(1).Type, TMsgDlgType::mtError);
        QFile::remove(Report);
    }

    void altered_data()
    {
        QTest::addColumn<int>("synchronize");
        // 0 stands for a question that is never asked: after "no" to synchronizing, no report is
        // offered.
        QTest::addColumn<int>("viewReport");
        QTest::addColumn<bool>("linkedTable");   // the project keeps its unreachable linked table
        QTest::newRow("no") << int(mrNo) << 0 << false;
        QTest::newRow("yes, report not viewed") << int(mrYes) << int(mrNo) << false;
        QTest::newRow("yes, report viewed") << int(mrYes) << int(mrYes) << false;
        QTest::newRow("yes, linked table fails") << int(mrYes) << int(mrYes) << true;
    }

    void altered()
    {
        QFETCH(int, synchronize);
        QFETCH(int, viewReport);
        QFETCH(bool, linkedTable);
        auto Ctx = MakeContext();
        KXP &App = *Ctx->GeneratorApp;
        if (!linkedTable)
            App.Database()->Tables()->Remove(QStringLiteral("suppliers"));
        // Cleared again because the removal above may count as a change, and the checks below must
        // see only the effect of the synchronization.
        App.SetModified(false);
        // One field added and one table dropped, so a single run covers both directions of change.
        Current.Tables[0].Fields << Field(QStringLiteral("note"), 203, QStringLiteral("TEXT"));
        Current.Tables.removeAt(1);
        TSyncController Sync(*Ctx);
        QSignalSpy Rebuilt(&Sync, &TSyncController::DatabaseSynchronized);
        const QStringList reportPattern{QStringLiteral("velobrix-sync-*.txt")};
        // Listed beforehand because the shared temporary folder may already hold other reports;
        // only a difference would point to this test.
        const QStringList reportsBefore = QDir(QDir::tempPath()).entryList(reportPattern, QDir::Files);
        // Answers are used up in the order of the questions: first whether to synchronize, then
        // whether to view the report.
        Env.Dialogs.Answer(synchronize);
        if (viewReport)
            Env.Dialogs.Answer(viewReport);
        Sync.dxBarBtnSyncClick();
        QStringList Expected{"The database has been altered. Do you want to synchronize this project with it?"};
        if (synchronize == mrYes && !linkedTable)
            Expected << "Project has been successfully synchronized with the database.\n\nDo you want to view the report of synchronization?";
        if (linkedTable)
            Expected << "Linked table \"suppliers\": unable to open database file /db/stock.db\n\nDo you want to view the report of synchronization?";
        QCOMPARE(Env.Dialogs.Texts(), Expected);
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtConfirmation);
        // Refusing must leave no trace: the flag, the dropped table and the signal are as before.
        // Without a second message there is nothing more to check, hence the early return.
        if (synchronize == mrNo) {
            QVERIFY(!App.Modified());
            QVERIFY(App.Database()->TableExists(QStringLiteral("customers")));
            QCOMPARE(Rebuilt.count(), 0);
            return;
        }
        QCOMPARE(Env.Dialogs.Messages.at(1).Type, linkedTable ? TMsgDlgType::mtError : TMsgDlgType::mtInformation);
        // Sent once, even when the linked table failed, because the main database has changed and
        // listeners have to rebuild.
        QCOMPARE(Rebuilt.count(), 1);
        QVERIFY(App.Modified());
        // The main database is synchronised in either case.
        QVERIFY(!App.Database()->TableExists(QStringLiteral("customers")));
        QVERIFY(App.Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("note")));
        // The caption set in MakeContext is still there, so the table was updated in place of
        // being replaced by a bare copy of the schema.
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->TblCaption(), QStringLiteral("Orders"));
        if (linkedTable)
            QCOMPARE(App.Database()->Table(QStringLiteral("suppliers"))->TblError(), QStringLiteral("unable to open database file /db/stock.db"));
        const QString Report = Ctx->GeneratorProject->SyncReportFile;
        QCOMPARE(Env.Dialogs.OpenedUrls, viewReport == mrYes ? QList<QUrl>{QUrl::fromLocalFile(Report)} : QList<QUrl>{});
        // A report the user declined to see is not left behind in the temporary folder.
        if (viewReport == mrNo) {
            QVERIFY(Report.isEmpty());
            QCOMPARE(QDir(QDir::tempPath()).entryList(reportPattern, QDir::Files), reportsBefore);
        }
        // In the row where the report was declined the path is empty, and QFile::remove then just
        // returns false.
        QFile::remove(Report);
    }

    // Nothing left to change: no report.
    void noReportWhenNothingChanged()
    {
        auto Ctx = MakeContext();
        Ctx->GeneratorApp->Database()->Tables()->Remove(QStringLiteral("suppliers"));
        Current.Tables[0].Fields << Field(QStringLiteral("note"), 203, QStringLiteral("TEXT"));
        TSyncController Sync(*Ctx);
        QVERIFY(Sync.SynchronizeDB(false));
        QVERIFY(!Ctx->GeneratorProject->SyncReportFile.isEmpty());
        QFile::remove(Ctx->GeneratorProject->SyncReportFile);
        // The second call finds the project already equal to the schema. It still succeeds, but
        // must clear the path left by the first call, or a report that no longer exists could be
        // offered.
        QVERIFY(Sync.SynchronizeDB(true));
        QVERIFY(Ctx->GeneratorProject->SyncReportFile.isEmpty());
    }

    // Selecting a field acts on the table that holds it, so both paths must give the same result.
    void oneObject_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::newRow("object node") << QStringList{"shop", "Tables", "orders"};
        QTest::newRow("field node") << QStringList{"shop", "Tables", "orders", "name"};
    }

    void oneObject()
    {
        QFETCH(QStringList, path);
        auto Ctx = MakeContext();
        TSyncController Sync(*Ctx);
        QSignalSpy Refreshed(&Sync, &TSyncController::TableSynchronized);
        Select(Sync, path);
        Sync.dxBarBtnSyncTableClick(true);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'orders' has not been altered."});
        // No signal without a change, so views are not refreshed for nothing.
        QCOMPARE(Refreshed.count(), 0);
        Env.Dialogs.Clear();
        Current.Tables[0].Fields << Field(QStringLiteral("note"), 203, QStringLiteral("TEXT"));
        Sync.dxBarBtnSyncTableClick(true);
        // Unlike the command for the whole database, this one puts no question first: no answer
        // was queued, and this is the only message.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'orders' has been successfully synchronized with the database."});
        QCOMPARE(Refreshed.count(), 1);
        QCOMPARE(Refreshed.at(0).at(0).toString(), QStringLiteral("orders"));
        QVERIFY(Ctx->GeneratorApp->Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("note")));
        QFile::remove(Ctx->GeneratorProject->SyncReportFile);
        // Called by other commands: at once and silently.
        Env.Dialogs.Clear();
        // Takes the note field out again, so the silent call has a removal to carry out. The
        // signal is still sent, bringing the count to 2.
        Current.Tables[0].Fields.removeLast();
        Sync.dxBarBtnSyncTableClick(false);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QVERIFY(!Ctx->GeneratorApp->Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("note")));
        QCOMPARE(Refreshed.count(), 2);
        QFile::remove(Ctx->GeneratorProject->SyncReportFile);
    }

    void droppedObject()
    {
        auto Ctx = MakeContext();
        // Asked for customers alone, the reader now answers that it does not exist. The command
        // has to treat that as a dropped table and remove it from the project, not show it as an
        // error.
        Current.Tables.removeAt(1);
        TSyncController Sync(*Ctx);
        Select(Sync, {"shop", "Tables", "customers"});
        Sync.dxBarBtnSyncTableClick(true);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The table 'customers' has been successfully synchronized with the database."});
        QVERIFY(!Ctx->GeneratorApp->Database()->TableExists(QStringLiteral("customers")));
        QFile::remove(Ctx->GeneratorProject->SyncReportFile);
    }

    // The linked table's source cannot be reached: its own error and nothing else.
    void linkedTableError()
    {
        auto Ctx = MakeContext();
        TSyncController Sync(*Ctx);
        Select(Sync, {"shop", "Linked Tables", "suppliers"});
        Sync.dxBarBtnSyncTableClick(true);
        const QString Error = Ctx->GeneratorApp->Database()->Table(QStringLiteral("suppliers"))->TblError();
        QVERIFY(Error.contains(QStringLiteral("/db/stock.db")));
        // The whole list is compared, so a further "not altered" message or a report question
        // would fail the test. The text shown is the one kept in the table's TblError.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{Error});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, TMsgDlgType::mtError);
        QVERIFY(!Ctx->GeneratorApp->Modified());
        QFile::remove(Ctx->GeneratorProject->SyncReportFile);
    }

    // A table whose comparison failed is not reported as "not altered".
    void tableComparisonError()
    {
        auto Ctx = MakeContext();
        Ctx->GeneratorApp->Database()->setPhysicalPath(QStringLiteral("/db/gone.db"));
        TSyncController Sync(*Ctx);
        Select(Sync, {"shop", "Tables", "orders"});
        Sync.dxBarBtnSyncTableClick(true);
        // For a single table the error comes without the offer of a report, in line with the
        // ShowError outcome for -1 in compareOutcome_data.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"unable to open database file /db/gone.db"});
        QFile::remove(Ctx->GeneratorProject->SyncReportFile);
    }

    // Opening with automatic synchronisation: the report of a synchronisation that
    // changed the project is offered; one that failed is shown as a failure.
    void openWithSynchronization_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("text");
        QTest::newRow("synchronised")
            << true << "Project has been successfully synchronized with the database.\n\nDo you want to view the report of synchronization?";
        QTest::newRow("database gone")
            << false << "The project was opened but could not be synchronized with the database.\n\n"
                        "unable to open database file /db/gone.db\n\nDo you want to view the report of synchronization?";
    }

    void openWithSynchronization()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, text);
        auto Ctx = MakeContext();
        KXP &App = *Ctx->GeneratorApp;
        // Its source can never be read, so leaving it in would turn the reachable row into a
        // failure as well.
        App.Database()->Tables()->Remove(QStringLiteral("suppliers"));
        App.Project()->setAutoSynchronize(true);
        if (!reachable)
            App.Database()->setPhysicalPath(QStringLiteral("/db/gone.db"));
        const QString File = Dir.filePath(QStringLiteral("auto-%1.kxz").arg(reachable ? 1 : 0));
        // Saved after the path and the automatic setting are in place, since opening reads them
        // back from the file. Each row has a file of its own.
        QVERIFY2(App.SaveProject(File), qPrintable(App.LastError));
        // Added only after saving, so the file lacks the field and opening finds a difference to
        // synchronize.
        Current.Tables[0].Fields << Field(QStringLiteral("note"), 203, QStringLiteral("TEXT"));
        TCurrentObjects Objects(*Ctx);
        TProjectController Project(*Ctx, Objects);
        Env.Dialogs.Answer(mrNo);
        // Opening succeeds in both rows; a failed synchronization is reported but does not keep
        // the project from being opened.
        QVERIFY(Project.OpenProjFile(File, true));
        QCOMPARE(Ctx->ProjectName, QStringLiteral("demo"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{text});
        QCOMPARE(Env.Dialogs.Messages.at(0).Type, reachable ? TMsgDlgType::mtInformation : TMsgDlgType::mtError);
        QCOMPARE(App.Database()->Table(QStringLiteral("orders"))->Fields()->Exists(QStringLiteral("note")), reachable);
        // Only a synchronization that changed something marks the project as modified; after a
        // failed one it is as it was in the file.
        QCOMPARE(App.Modified(), reachable);
        QFile::remove(App.Project()->SyncReportFile);
    }

    void nothingWithoutSelectionOrProject()
    {
        auto Ctx = MakeContext();
        TSyncController Sync(*Ctx);
        // With no selection source set there is no object to work on. The next path stops at the
        // group node, which names no table, and the command again does nothing.
        Sync.dxBarBtnSyncTableClick(true);
        Select(Sync, {"shop", "Tables"});
        Sync.dxBarBtnSyncTableClick(true);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // With the project closed, the command for the whole database has to return quietly as
        // well. Reads staying 0 covers all three calls.
        Ctx->GeneratorApp->CloseConnection();
        Sync.dxBarBtnSyncClick();
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QCOMPARE(Reads, 0);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// class; without it the Q_OBJECT members would be undefined at link time.
VBX_TEST_MAIN(TestSync)
#include "tst_sync.moc"
