// Synchronisation with a real SQLite database that the test creates and alters
// between saves; opened with OpenProject(file, true).
#include "testmain.h"
#include "genlib/KXP.h"
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

class TestKxpSyncDb : public QObject {
    Q_OBJECT
    QTemporaryDir Dir;

    QString DbFile() const { return Dir.filePath(QStringLiteral("shop.db")); }
    QString ProjectFile() const { return Dir.filePath(QStringLiteral("shop.kxz")); }
    QString Config() const { return Dir.filePath(QStringLiteral("config")); }

    // Runs statements on the test database; empty on success, else the error.
    QString Exec(const QStringList &Statements)
    {
        QString Error;
        const QString Name = QStringLiteral("tst-sync-db");
        {
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
            Db.setDatabaseName(DbFile());
            if (!Db.open())
                Error = Db.lastError().text();
            for (const QString &S : Statements) {
                QSqlQuery Q(Db);
                if (Error.isEmpty() && !Q.exec(S))
                    Error = S + QStringLiteral(": ") + Q.lastError().text();
            }
            Db.close();
        }
        QSqlDatabase::removeDatabase(Name);
        return Error;
    }

    TKXPConnection Connection() const
    {
        TKXPConnection C;
        C.Name = QStringLiteral("shop");
        C.Type = QStringLiteral("SQLITE");
        C.PhysicalPath = DbFile();
        return C;
    }

    static QString ReadText(const QString &File)
    {
        QFile F(File);
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            QSKIP("The Qt SQLite driver (QSQLITE) is not installed.");
        const QString E = Exec({QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, name VARCHAR(50) NOT NULL, qty INT)"),
                                QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(80))"),
                                QStringLiteral("CREATE TABLE old_log (id INTEGER PRIMARY KEY, msg TEXT)")});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        if (!App.Connect(Connection())) {
            if (App.LastError == QStringLiteral("Schema loading is not available."))
                QSKIP("The schema loader is not built in yet.");
            QFAIL(qPrintable(App.LastError));
        }
        App.Project()->setAutoSynchronize(true);
        KXPTable *Orders = App.Database()->Table(QStringLiteral("orders"));
        QVERIFY(Orders);
        Orders->setTblCaption(QStringLiteral("Orders"));
        Orders->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Customer name"));
        App.Database()->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Customers"));
        QVERIFY(App.SaveProject(ProjectFile()));
    }

    // Nothing altered: nothing reported, nothing modified.
    void unchangedOpen()
    {
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(ProjectFile(), true), qPrintable(App.LastError));
        QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
        QVERIFY(App.Project()->SyncReportFile.isEmpty());
        QVERIFY(!App.Modified());
        QCOMPARE(App.CompareDatabase(), 0);
        QCOMPARE(App.CompareTable(QStringLiteral("orders")), 0);
    }

    void alteredOpen()
    {
        const QString E = Exec({QStringLiteral("ALTER TABLE orders ADD COLUMN note TEXT"),
                                QStringLiteral("CREATE TABLE audit (id INTEGER PRIMARY KEY, at DATETIME)"),
                                QStringLiteral("DROP TABLE old_log")});
        QVERIFY2(E.isEmpty(), qPrintable(E));
        {
            // Without the flag the project is opened as saved.
            KXP App;
            App.SetConfigFolder(Config());
            QVERIFY(App.OpenProject(ProjectFile(), false));
            QVERIFY(App.Project()->SyncReportFile.isEmpty());
            QVERIFY(App.Database()->TableExists(QStringLiteral("old_log")));
            QCOMPARE(App.CompareTable(QStringLiteral("orders")), 1);
            QCOMPARE(App.CompareTable(QStringLiteral("old_log")), 1);
            QCOMPARE(App.CompareDatabase(), 3);
        }
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY2(App.OpenProject(ProjectFile(), true), qPrintable(App.LastError));
        QVERIFY2(App.LastSyncError().isEmpty(), qPrintable(App.LastSyncError()));
        QVERIFY(App.Modified());
        const QString Text = ReadText(App.Project()->SyncReportFile);
        QVERIFY2(Text.contains(QStringLiteral("Table \"orders\": column \"note\" was added")), qPrintable(Text));
        QVERIFY(Text.contains(QStringLiteral("Table \"audit\" was added.")));
        QVERIFY(Text.contains(QStringLiteral("Table \"old_log\" was dropped.")));
        QFile::remove(App.Project()->SyncReportFile);
        KXPDatabase *D = App.Database();
        QVERIFY(!D->TableExists(QStringLiteral("old_log")));
        QVERIFY(D->TableExists(QStringLiteral("audit")));
        KXPTable *Orders = D->Table(QStringLiteral("orders"));
        QCOMPARE(Orders->TblCaption(), QStringLiteral("Orders"));
        QCOMPARE(Orders->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Customer name"));
        QVERIFY(Orders->Fields()->Exists(QStringLiteral("note")));
        QCOMPARE(D->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customers"));
        QVERIFY(App.SaveProject(ProjectFile()));
        QCOMPARE(App.CompareDatabase(), 0);
    }

    // One table at a time, after a column was dropped.
    void oneTable()
    {
        const QString E = Exec({QStringLiteral("ALTER TABLE customers DROP COLUMN name")});
        if (!E.isEmpty())
            QSKIP(qPrintable(QStringLiteral("This SQLite cannot drop columns: ") + E));
        KXP App;
        App.SetConfigFolder(Config());
        QVERIFY(App.OpenProject(ProjectFile(), false));
        QCOMPARE(App.CompareTable(QStringLiteral("customers")), 1);
        QCOMPARE(App.LastChanges().at(0).Text, QStringLiteral("Table \"customers\": column \"name\" was dropped."));
        QVERIFY2(App.SynchronizeTable(QStringLiteral("customers")), qPrintable(App.LastError));
        QFile::remove(App.Project()->SyncReportFile);
        QCOMPARE(App.Database()->Table(QStringLiteral("customers"))->Fields()->Names(), QStringList{"id"});
        QCOMPARE(App.Database()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Customers"));
        QCOMPARE(App.CompareDatabase(), 0);
    }
};

VBX_TEST_MAIN(TestKxpSyncDb)
#include "tst_kxpsync_db.moc"
