// The views of an SQLite file are typed by their values at Connect within one
// deadline for the whole database, however many of them never give a row: the
// views not typed in time keep their columns (text for a new view, the
// project's own at a synchronisation) and are named once in the notes.
#include "testmain.h"
#include "genlib/DbConnect.h"
#include "genlib/EngineStatement.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "genlib/OdbcApi.h"
#include "genlib/SchemaLoader.h"
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

constexpr int Views = 12;
constexpr int StatementMs = 1000;
// Times are judged with a wide margin, three times the deadline, so a loaded
// machine does not fail them; a deadline for each view would still take four
// times that.
constexpr int TypingMs = 1500;

QString ViewName(int I)
{
    return QStringLiteral("v%1").arg(I, 2, 10, QLatin1Char('0'));
}

// Writes the file: a table and twelve views whose computed column is an
// endless recursive query (Endless) or a quick one.
bool WriteFile(const QString &File, bool Endless, QString &Error)
{
    const QString name = QStringLiteral("vbx-typing-%1").arg(quintptr(&File));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(File);
        ok = db.open();
        QStringList statements{QStringLiteral("CREATE TABLE IF NOT EXISTS items (id INTEGER PRIMARY KEY, n INTEGER)"),
                               QStringLiteral("INSERT INTO items (n) VALUES (1)")};
        for (int i = 0; i < Views; ++i) {
            statements << QStringLiteral("DROP VIEW IF EXISTS %1").arg(ViewName(i));
            statements << (Endless ? QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                                                    "SELECT x + 0 AS v FROM c WHERE x < 0")
                                         .arg(ViewName(i))
                                   : QStringLiteral("CREATE VIEW %1 AS SELECT n + 0 AS v FROM items").arg(ViewName(i)));
        }
        for (const QString &s : std::as_const(statements)) {
            if (!ok)
                break;
            QSqlQuery q(db);
            if (!q.exec(s)) {
                Error = s + QStringLiteral(": ") + q.lastError().text();
                ok = false;
            }
        }
        if (!ok && Error.isEmpty())
            Error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

TKXPConnection Connection(const QString &File)
{
    TKXPConnection c;
    c.Name = QStringLiteral("typing");
    c.Type = QStringLiteral("SQLITE");
    c.PhysicalPath = File;
    return c;
}

} // namespace

class TestViewTyping : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

public:
    TestViewTyping()
    {
        // A typing that does not end fails its test function instead of holding the run.
        qputenv("QTEST_FUNCTION_TIMEOUT", "120000");
    }

private slots:
    void initTestCase()
    {
        EngineStatement::SetDeadlineMs(StatementMs);
        SetViewTypingDeadlineMs(TypingMs);
    }

    void cleanupTestCase()
    {
        EngineStatement::SetDeadlineMs(0);
        SetViewTypingDeadlineMs(0);
    }

    // Twelve endless views: the whole reading ends within about the typing
    // deadline, each view has its column as text, and one note names them all.
    void endlessViewsEndWithinOneDeadline()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("endless.db"));
        QString error;
        QVERIFY2(WriteFile(file, true, error), qPrintable(error));
        TSchema schema;
        QElapsedTimer t;
        t.start();
        QVERIFY2(LoadSchema(Connection(file), schema, error), qPrintable(error));
        const qint64 elapsed = t.elapsed();
        QVERIFY2(elapsed < 3 * TypingMs, qPrintable(QString::number(elapsed)));
        int views = 0;
        for (const TSchemaTable &table : std::as_const(schema.Tables)) {
            if (!table.IsView)
                continue;
            ++views;
            QVERIFY2(table.Error.isEmpty(), qPrintable(table.Error));
            QVERIFY(table.Untyped);
            QCOMPARE(table.Fields.size(), 1);
            QCOMPARE(table.Fields.first().NativeType, QStringLiteral("TEXT"));
        }
        QCOMPARE(views, Views);
        QCOMPARE(schema.Notes.size(), 1);
        for (int i = 0; i < Views; ++i)
            QCOMPARE(schema.Notes.first().count(QStringLiteral("\"%1\"").arg(ViewName(i))), 1);
    }

    // Through Connect, the note reaches the progress lines once; at a
    // synchronisation the views keep the columns the project has, and the
    // report names them once.
    void untypedViewsKeepStoredColumns()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("sync.db"));
        QString error;
        QVERIFY2(WriteFile(file, false, error), qPrintable(error));
        KXP app;
        app.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(app.NewProject(QStringLiteral("typing")));
        QStringList progress;
        app.SetProgressCallback([&](const QString &Line) { progress << Line; });
        QVERIFY2(app.Connect(Connection(file)), qPrintable(app.LastError));
        const auto typeOf = [&](int I) {
            const KXPTable *view = app.Database()->Table(ViewName(I));
            const KXPField *field = view ? view->Fields()->Item(QStringLiteral("v")) : nullptr;
            return field ? field->FldTypeName() : QString();
        };
        QCOMPARE(typeOf(0), QStringLiteral("INTEGER"));

        QVERIFY2(WriteFile(file, true, error), qPrintable(error));
        progress.clear();
        QElapsedTimer t;
        t.start();
        QVERIFY2(app.SynchronizeDatabase(false), qPrintable(app.LastError));
        QVERIFY2(t.elapsed() < 3 * TypingMs, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(progress.filter(QStringLiteral("were not typed")).size(), 1);
        for (int i = 0; i < Views; ++i)
            QCOMPARE(typeOf(i), QStringLiteral("INTEGER"));

        progress.clear();
        QVERIFY(app.NewProject(QStringLiteral("fresh")));
        QVERIFY2(app.Connect(Connection(file)), qPrintable(app.LastError));
        QCOMPARE(progress.filter(QStringLiteral("were not typed")).size(), 1);
        QCOMPARE(typeOf(0), QStringLiteral("TEXT"));
    }

    // Behind the SQLite3 ODBC driver the views' values are read on the program's
    // own connection to the file, as on a direct one: a view that names a
    // library to load loads nothing (the driver's own connection would load it),
    // and the endless ones end with the typing deadline.
    void odbcViewsReadOnTheProgramsConnection()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        const QString file = Env.Dir.filePath(QStringLiteral("odbc.db"));
        QString error;
        QVERIFY2(WriteFile(file, true, error), qPrintable(error));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vbx-typing-lib"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral("CREATE VIEW vlib AS SELECT load_extension('%1') AS v FROM items")
                                .arg(QStringLiteral(VBX_MARKER_LIBRARY))),
                     qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("vbx-typing-lib"));
        const QString marker = Env.Dir.filePath(QStringLiteral("marker"));
        qputenv("VBX_MARKER_FILE", marker.toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("VBX_MARKER_FILE"); });
        TKXPConnection c;
        c.Name = QStringLiteral("typing");
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = QStringLiteral("DRIVER=SQLite3;DATABASE=") + file;
        TSchema schema;
        QElapsedTimer t;
        t.start();
        QVERIFY2(LoadSchema(c, schema, error), qPrintable(error));
        QVERIFY2(t.elapsed() < 3 * (TypingMs + StatementMs), qPrintable(QString::number(t.elapsed())));
        QVERIFY2(!QFile::exists(marker), "the library was loaded");
        QCOMPARE(schema.Notes.size(), 1);
    }
};

QTEST_MAIN(TestViewTyping)
#include "tst_viewtyping.moc"
