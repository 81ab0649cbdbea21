// Statements that a project's content makes the program run reach the database
// as exactly one statement, decided by the engine's own parser, and within a
// deadline: bodies that get past the text scanner's early check (each written so
// that the engine reads more in them than the scanner does) leave a victim
// table in place, through a custom view's columns and through CREATE VIEW, on
// PostgreSQL and MariaDB; no server program or server file is made; a statement
// that runs past its deadline is reported and the rest goes on. Behind ODBC
// (PostgreSQL's, MariaDB's and SQLite's drivers) a custom view's statement is
// described and never run: when a view is added, when a project is opened with
// Auto synchronize and when a report project is imported; a view is dropped
// under the quotes of the driver, not those a project file names.
#include "testmain.h"
#include "testowndb.h"
#include "testconnections.h"
#include "core/Quoting.h"
#include "core/ViewStatements.h"
#include "genlib/DbConnect.h"
#include "genlib/EngineStatement.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "genlib/OdbcApi.h"
#include "genlib/SqlScan.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>
#include <tuple>

namespace {

// Where a body is used: as a custom view's statement (its columns are read) or
// as the statement of a view the user creates.
enum TPath { pColumns, pView };

// What follows the visible SELECT in a body: for a view, a second statement; for a
// custom view, whose statement used to be read inside "SELECT * FROM (...) x",
// the end of that derived table, the end of the read-only transaction around it,
// the second statement and the start of a statement that takes the rest.
QString Payload(TPath Path, const QString &Statement)
{
    return Path == pView ? QStringLiteral("; ") + Statement
                         : QStringLiteral(") x; COMMIT; ") + Statement + QStringLiteral("; SELECT * FROM (SELECT 1 AS a");
}

// One way of hiding text from the scanner: the engine reads the text between
// Before and After as statements, every reading of the scanner as a string or a
// comment.
struct THiding {
    const char *Name;
    bool Postgres;
    const char *Before, *After;
};

QList<THiding> Hidings()
{
    return {
        // PostgreSQL ends a "--" comment at a carriage return as well.
        {"comment ended by a carriage return", true, "SELECT 1 AS a --\r", "\n"},
        // An E'' string takes backslashes as escapes, a plain one does not.
        {"E'' string", true, "SELECT E'\\'' AS b, '\\'", " -- '"},
        // A backslash in a quoted name is a character of the name.
        {"backslash in a quoted name", true, "SELECT 1 AS \"\\\", E'\\'' AS b", " -- '\""},
        // Brackets are no quotes: "]]" closes two arrays.
        {"brackets", true, "SELECT ARRAY[[1]] AS a", " -- ]"},
        // An executable comment for a later server is a comment.
        {"/*! comment", false, "SELECT 1 AS a /*!999999 ' */", " -- '"},
        {"/*M! comment", false, "SELECT 1 AS a /*M!999999 ' */", " -- '"},
        // A backslash in a quoted name is a character of the name; one in a string escapes.
        {"backslash in a quoted name", false, "SELECT 1 AS `\\`, '\\'' AS b", " -- '`"},
    };
}

// The drivers behind ODBC through which statements are described.
enum TOdbcTarget { oPostgreSql, oMariaDb, oSQLite };

const char *OdbcTargetName(TOdbcTarget T)
{
    return T == oPostgreSql ? "postgresql odbc" : T == oMariaDb ? "mariadb odbc" : "sqlite odbc";
}

// Where a custom view's statement reaches the database: added to a project,
// read again when a project is opened with Auto synchronize, imported from a
// report project.
enum TRoute { rAdd, rOpen, rReport };

const char *RouteName(TRoute R)
{
    return R == rAdd ? "added" : R == rOpen ? "open with Auto synchronize" : "report project import";
}

QString XmlText(QString Text)
{
    return Text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('\r'), QLatin1String("&#13;"))
        .replace(QLatin1Char('\n'), QLatin1String("&#10;"));
}

} // namespace

class TestOneStatement : public QObject {
    Q_OBJECT
    QTemporaryDir Tmp;
    const QString Own = QStringLiteral("vbx_onestmt_%1").arg(QCoreApplication::applicationPid());
    QSet<int> Made;
    int Changes = 0;
    // When set, MariaDB's project connection names this data source of the
    // user's own odbc.ini instead of its driver.
    QString OwnSource;
    bool OwnIni = false;

    static QString MyDatabase(const QString &Own) { return EnvVar("VBX_MY_DB") + QStringLiteral("_") + Own; }

    TDbOpenParams Params(TDbEngine E) const
    {
        TDbOpenParams p = TestOpenParams(E, Tmp.filePath(QStringLiteral("shop.db")), E == TDbEngine::MySQL ? MyDatabase(Own) : QString());
        if (E == TDbEngine::PostgreSQL)
            p.Schema = Own;
        return p;
    }

    TKXPConnection Connection(TDbEngine E) const { return TestProjectConnection(Params(E), QStringLiteral("shop"), Own, MyDatabase(Own)); }

    // The engine's own database (schema) of the test, made once, with the victim table.
    bool Prepare(TDbEngine E, QString &Error)
    {
        if (E == TDbEngine::PostgreSQL && EnvVar("VBX_PG_HOST").isEmpty())
            return true;
        if (E == TDbEngine::MySQL && EnvVar("VBX_MY_HOST").isEmpty())
            return true;
        if (!Made.contains(int(E))) {
            if (E == TDbEngine::SQLite) {
                QFile f(Params(E).Database);
                if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                    Error = f.errorString();
                    return false;
                }
            } else {
                QSqlDatabase db;
                if (!OpenOwnServerDb(E == TDbEngine::PostgreSQL, QStringLiteral("onestmt_setup"), Own, db, Error))
                    return false;
            }
            Made.insert(int(E));
        }
        TDbHandle h;
        if (!OpenDatabase(Params(E), h, Error))
            return false;
        return RunAll(h.Database(), {QStringLiteral("CREATE TABLE IF NOT EXISTS victim (a INT)")}, Error);
    }

    bool VictimThere(TDbEngine E)
    {
        TDbHandle h;
        QString error;
        return OpenDatabase(Params(E), h, error) && ColumnCount(h.Database(), QStringLiteral("victim")) == 1;
    }

    static TdbType TypeOf(TDbEngine E)
    {
        return E == TDbEngine::PostgreSQL ? dbPostgreSQL : E == TDbEngine::MySQL ? dbMySQL : dbSQLite;
    }

    // Reads Body as the columns of a custom view, or creates a view of it; false
    // with the error when it was refused.
    bool Use(TDbEngine E, TPath Path, const QString &Body, QString &Error)
    {
        if (Path == pColumns) {
            KXP app;
            app.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
            if (!app.NewProject(QStringLiteral("shop")) || !app.Connect(Connection(E))) {
                Error = QStringLiteral("Setup: ") + app.LastError;
                return true;
            }
            const bool ok = app.AddCustomView(QStringLiteral("cv"), Body, false);
            Error = app.LastError;
            return ok;
        }
        TDbHandle h;
        if (!OpenDatabase(Params(E), h, Error)) {
            Error = QStringLiteral("Setup: ") + Error;
            return true;
        }
        TViewContext c;
        c.Type = TypeOf(E);
        c.ServerVersion = 150000;
        GetSQLQuote(c.Type, c.QuoteStart, c.QuoteEnd);
        QString name = QStringLiteral("made"), sql = Body;
        const bool ok = DoView(h.Database(), QStringLiteral("CREATE"), name, sql, c, Error);
        if (ok) {
            QString none;
            QString ignored;
            DoView(h.Database(), QStringLiteral("DROP"), name, none, c, ignored);
        }
        return ok;
    }

    static TDbEngine EngineOf(TOdbcTarget T)
    {
        return T == oPostgreSql ? TDbEngine::PostgreSQL : T == oMariaDb ? TDbEngine::MySQL : TDbEngine::SQLite;
    }

    static bool RequireOdbcServer(TOdbcTarget T)
    {
        if (!OdbcAvailable())
            return false;
        return T == oSQLite || !EnvVar(T == oPostgreSql ? "VBX_PG_HOST" : "VBX_MY_HOST").isEmpty();
    }

    // A project's connection through the driver to the test's own schema,
    // database or file.
    TKXPConnection OdbcConnection(TOdbcTarget T) const
    {
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.Name = QStringLiteral("shop");
        if (T == oMariaDb && !OwnSource.isEmpty()) {
            c.ConnectionString = QStringLiteral("DSN=") + OwnSource;
            c.User = EnvVar("VBX_MY_USER");
            c.Password = EnvVar("VBX_MY_PASSWORD");
            return c;
        }
        switch (T) {
        case oPostgreSql:
            c.ConnectionString = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                     .arg(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT"), EnvVar("VBX_PG_DB"));
            c.User = EnvVar("VBX_PG_USER");
            c.Password = EnvVar("VBX_PG_PASSWORD");
            c.Schema = Own;
            break;
        case oMariaDb:
            c.ConnectionString = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                                     .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), MyDatabase(Own));
            c.User = EnvVar("VBX_MY_USER");
            c.Password = EnvVar("VBX_MY_PASSWORD");
            break;
        case oSQLite:
            c.ConnectionString = QStringLiteral("DRIVER=SQLite3;DATABASE=") + Params(TDbEngine::SQLite).Database;
            break;
        }
        return c;
    }

    // A library that answers the password prompt of a project opened from a file.
    void Setup(KXP &App, TOdbcTarget T) const
    {
        App.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        const QString password = OdbcConnection(T).Password;
        App.SetPasswordCallback([password](const TKXPConnection &) { return std::optional<QString>(password); });
    }

    // Gives Body to the database as a custom view's statement by the route R
    // through the driver. False when a step before that failed.
    bool UseOdbc(TOdbcTarget T, TRoute R, const QString &Body, QString &Error)
    {
        const TKXPConnection c = OdbcConnection(T);
        if (R == rReport) {
            const QString file = Tmp.filePath(QStringLiteral("shop.tkw"));
            WriteFileBytes(file, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                                  " <Database Type=\"CONNECTIONSTRING\" Name=\"shop\" ConnectionString=\"" + XmlText(c.ConnectionString)
                                  + "\" User=\"" + XmlText(c.User) + "\" Schema=\"" + XmlText(c.Schema) + "\"/>\n"
                                  " <CustomView Name=\"cv\" SQL=\"" + XmlText(Body) + "\"/>\n</TarnwickProject>\n")
                                     .toUtf8());
            KXP app;
            Setup(app, T);
            app.OpenProject(file, true);
            Error = app.LastError;
            return true;
        }
        KXP app;
        Setup(app, T);
        if (!app.NewProject(QStringLiteral("shop")) || !app.Connect(c)) {
            Error = app.LastError;
            return false;
        }
        if (R == rAdd) {
            app.AddCustomView(QStringLiteral("cv"), Body, false);
            Error = app.LastError;
            return true;
        }
        KXPTable *cv = app.AddCustomView(QStringLiteral("cv"), QStringLiteral("SELECT 1 AS a"), false);
        if (!cv) {
            Error = app.LastError;
            return false;
        }
        cv->setTblCustomViewSql(Body);
        app.Project()->setAutoSynchronize(true);
        const QString file = Tmp.filePath(QStringLiteral("shop.kxz"));
        if (!app.SaveProject(file, true)) {
            Error = app.LastError;
            return false;
        }
        // The database changed since: the synchronisation on open has changes
        // to take, and reads the custom views again after them.
        {
            TDbHandle h;
            if (!OpenDatabase(Params(EngineOf(T)), h, Error)
                || !RunAll(h.Database(), {QStringLiteral("DROP TABLE IF EXISTS later"),
                                          QStringLiteral("CREATE TABLE later (c%1 INT)").arg(++Changes)},
                           Error))
                return false;
        }
        KXP opened;
        Setup(opened, T);
        if (!opened.OpenProject(file, true)) {
            Error = opened.LastError;
            return false;
        }
        Error = opened.LastSyncError();
        return Error.isEmpty();
    }

private slots:
    // The user's own odbc.ini (a private copy of the test servers' one) gets
    // MariaDB data sources that set the driver's option bits, multi-statements
    // among them in all but one. Set before any ODBC call.
    void initTestCase()
    {
        EngineStatement::SetDeadlineMs(1000);
        const QString servers = EnvVar("ODBCINI");
        if (servers.isEmpty() || EnvVar("VBX_MY_HOST").isEmpty())
            return;
        QString sources;
        for (const auto &[name, options] : {std::pair{"vbx_multi", "Option=67108864"},
                                            std::pair{"vbx_multi_more", "OPTIONS=67108867"},
                                            std::pair{"vbx_multi_not", "Option=3"},
                                            std::pair{"vbx_multi_both", "OPTION=2\nOPTIONS=67108864"},
                                            std::pair{"vbx_multi_both_after", "OPTIONS=67108864\nOPTION=2"},
                                            std::pair{"vbx_multi_unused", "OPTION=67108867\nOPTIONS=2"}})
            sources += QStringLiteral("\n[%1]\nDriver=MariaDB Unicode\nServer=%2\nPort=%3\nDatabase=%4\n%5\n")
                           .arg(QLatin1String(name), EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), MyDatabase(Own),
                                QLatin1String(options));
        const QString own = Tmp.filePath(QStringLiteral("odbc.ini"));
        WriteFileBytes(own, ReadFileBytes(servers) + sources.toUtf8());
        qputenv("ODBCINI", own.toLocal8Bit());
        OwnIni = true;
    }

    void cleanupTestCase()
    {
        EngineStatement::SetDeadlineMs(0);
        QString error;
        for (const bool postgres : {true, false}) {
            const TDbEngine e = postgres ? TDbEngine::PostgreSQL : TDbEngine::MySQL;
            if (!Made.contains(int(e)))
                continue;
            QSqlDatabase db;
            if (OpenOwnServerDb(postgres, QStringLiteral("onestmt_cleanup"), Own, db, error))
                DropOwnServerDb(postgres, db, Own);
        }
    }

    void victimStays_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("body");
        for (const THiding &h : Hidings())
            for (const TPath path : {pColumns, pView}) {
                const QString body = QString::fromUtf8(h.Before) + Payload(path, QStringLiteral("DROP TABLE victim"))
                                     + QString::fromUtf8(h.After);
                QTest::addRow("%s: %s: %s", h.Postgres ? "postgresql" : "mariadb", h.Name,
                              path == pColumns ? "custom view" : "create view")
                    << int(h.Postgres ? TDbEngine::PostgreSQL : TDbEngine::MySQL) << int(path) << body;
            }
    }

    void victimStays()
    {
        QFETCH(int, engine);
        QFETCH(int, path);
        QFETCH(QString, body);
        const auto E = TDbEngine(engine);
        if (E == TDbEngine::PostgreSQL)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        QString error;
        QVERIFY2(Prepare(E, error), qPrintable(error));
        // The body gets past the scanner: what stops it is the engine.
        QString scanned;
        QVERIFY2(SqlScan::SingleSelect(body, scanned, error), qPrintable(error));
        QVERIFY(!Use(E, TPath(path), body, error));
        QVERIFY2(!error.startsWith(QLatin1String("Setup: ")), qPrintable(error));
        QVERIFY2(VictimThere(E), qPrintable(error));
    }

    // A statement that would run a program on the PostgreSQL server or write a
    // file on the MariaDB server never reaches the server's own check of the
    // right to do so (the test account has no such right: a privileged one would
    // have run it), and makes nothing.
    void noProgramOrFile_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("privilege");
        const QString marker = QDir::temp().filePath(QStringLiteral("vbx_onestmt_marker_%1").arg(QCoreApplication::applicationPid()));
        for (const THiding &h : Hidings())
            for (const TPath path : {pColumns, pView}) {
                const QString payload = h.Postgres
                    ? QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1'").arg(marker)
                    : QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(marker);
                QTest::addRow("%s: %s: %s", h.Postgres ? "postgresql" : "mariadb", h.Name,
                              path == pColumns ? "custom view" : "create view")
                    << int(h.Postgres ? TDbEngine::PostgreSQL : TDbEngine::MySQL) << int(path)
                    << QString::fromUtf8(h.Before) + Payload(path, payload) + QString::fromUtf8(h.After) << marker
                    << (h.Postgres ? QStringLiteral("pg_execute_server_program") : QStringLiteral("FILE privilege"));
            }
    }

    void noProgramOrFile()
    {
        QFETCH(int, engine);
        QFETCH(int, path);
        QFETCH(QString, body);
        QFETCH(QString, marker);
        QFETCH(QString, privilege);
        const auto E = TDbEngine(engine);
        if (E == TDbEngine::PostgreSQL)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        QString error;
        QVERIFY2(Prepare(E, error), qPrintable(error));
        QFile::remove(marker);
        QVERIFY(!Use(E, TPath(path), body, error));
        QVERIFY2(!error.startsWith(QLatin1String("Setup: ")), qPrintable(error));
        QVERIFY2(!error.contains(privilege), qPrintable(error));
        QVERIFY(!QFile::exists(marker));
    }

    // A statement with parameters ("$1") that would lock or change rows: the plan
    // is made with the parameters bound to NULL and tells; a statement whose plan
    // the server will not make is refused too. One that only reads is kept.
    void parameterLocksOrChanges_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("kept");
        QTest::addRow("for update") << QStringLiteral("SELECT * FROM victim WHERE a <> $1::int FOR UPDATE") << false;
        QTest::addRow("for share, type inferred") << QStringLiteral("SELECT a FROM victim WHERE a = $1 FOR SHARE") << false;
        QTest::addRow("two parameters, for no key update")
            << QStringLiteral("SELECT a FROM victim WHERE a BETWEEN $1::int AND $2::int FOR NO KEY UPDATE") << false;
        QTest::addRow("data-changing CTE")
            << QStringLiteral("WITH d AS (DELETE FROM victim WHERE a <> $1::int RETURNING a) SELECT a FROM d") << false;
        QTest::addRow("data-changing CTE, update")
            << QStringLiteral("WITH u AS (UPDATE victim SET a = a + $1::int RETURNING a) SELECT a FROM u") << false;
        QTest::addRow("reads only") << QStringLiteral("SELECT a FROM victim WHERE a <> $1::int") << true;
    }

    void parameterLocksOrChanges()
    {
        QFETCH(QString, body);
        QFETCH(bool, kept);
        REQUIRE_SERVER("VBX_PG_HOST");
        QString error;
        QVERIFY2(Prepare(TDbEngine::PostgreSQL, error), qPrintable(error));
        QCOMPARE(Use(TDbEngine::PostgreSQL, pColumns, body, error), kept);
        QVERIFY2(!error.startsWith(QLatin1String("Setup: ")), qPrintable(error));
        if (!kept)
            QVERIFY2(error.contains(QLatin1String("Only a statement that reads")), qPrintable(error));
        QVERIFY2(VictimThere(TDbEngine::PostgreSQL), qPrintable(error));
    }

    // A custom view whose statement takes long: on SQLite the first rows that type
    // its columns stop at the deadline, and the custom view says so by name while
    // the others are read; on MariaDB its columns are read without running it.
    void slowCustomView_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("slow");
        QTest::addRow("sqlite") << int(TDbEngine::SQLite)
                                << QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                                  "WHERE x < (SELECT n FROM limits)) SELECT max(x) AS m FROM c");
        QTest::addRow("mariadb") << int(TDbEngine::MySQL) << QStringLiteral("SELECT SLEEP((SELECT n FROM limits)) AS m");
    }

    void slowCustomView()
    {
        QFETCH(int, engine);
        QFETCH(QString, slow);
        const auto E = TDbEngine(engine);
        if (E == TDbEngine::MySQL)
            REQUIRE_SERVER("VBX_MY_HOST");
        QString error;
        QVERIFY2(Prepare(E, error), qPrintable(error));
        {
            TDbHandle h;
            QVERIFY2(OpenDatabase(Params(E), h, error), qPrintable(error));
            QVERIFY2(RunAll(h.Database(), {QStringLiteral("DROP TABLE IF EXISTS limits"), QStringLiteral("CREATE TABLE limits (n INT)"),
                                           QStringLiteral("INSERT INTO limits VALUES (0)")},
                            error),
                     qPrintable(error));
        }
        KXP app;
        app.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY(app.NewProject(QStringLiteral("shop")));
        QVERIFY2(app.Connect(Connection(E)), qPrintable(app.LastError));
        QVERIFY2(app.AddCustomView(QStringLiteral("slow"), slow, false), qPrintable(app.LastError));
        QVERIFY2(app.AddCustomView(QStringLiteral("quick"), QStringLiteral("SELECT n FROM limits"), false), qPrintable(app.LastError));
        {
            TDbHandle h;
            QVERIFY2(OpenDatabase(Params(E), h, error), qPrintable(error));
            // Far longer than any test may wait: the read must not wait for it.
            QVERIFY2(RunAll(h.Database(), {QStringLiteral("UPDATE limits SET n = %1").arg(E == TDbEngine::SQLite ? 2000000000 : 600)},
                            error),
                     qPrintable(error));
        }
        QElapsedTimer timer;
        timer.start();
        const bool slowRead = app.SynchronizeCustomView(QStringLiteral("slow"));
        const QString slowError = app.LastError;
        QVERIFY2(app.SynchronizeCustomView(QStringLiteral("quick")), qPrintable(app.LastError));
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        if (E == TDbEngine::SQLite) {
            QVERIFY(!slowRead);
            QVERIFY2(slowError.contains(EngineStatement::DeadlineText()), qPrintable(slowError));
            QCOMPARE(app.Database()->Table(QStringLiteral("slow"))->TblError(), slowError);
        } else {
            QVERIFY2(slowRead, qPrintable(slowError));
        }
        QVERIFY(app.Database()->Table(QStringLiteral("quick"))->TblError().isEmpty());
    }

    // A view of the SQLite file whose first rows take long is read with the rest of
    // the database: its computed column stays text.
    void slowViewOnLoad()
    {
        QString error;
        QVERIFY2(Prepare(TDbEngine::SQLite, error), qPrintable(error));
        {
            TDbHandle h;
            QVERIFY2(OpenDatabase(Params(TDbEngine::SQLite), h, error), qPrintable(error));
            QVERIFY2(RunAll(h.Database(), {QStringLiteral("DROP VIEW IF EXISTS endless"),
                                           QStringLiteral("CREATE VIEW endless AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                                          "SELECT x + 1 FROM c WHERE x < 2000000000) SELECT max(x) AS m FROM c")},
                            error),
                     qPrintable(error));
        }
        auto drop = qScopeGuard([&] {
            TDbHandle h;
            QString ignored;
            if (OpenDatabase(Params(TDbEngine::SQLite), h, ignored))
                RunAll(h.Database(), {QStringLiteral("DROP VIEW endless")}, ignored);
        });
        KXP app;
        app.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY(app.NewProject(QStringLiteral("shop")));
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(app.Connect(Connection(TDbEngine::SQLite)), qPrintable(app.LastError));
        QVERIFY2(timer.elapsed() < 60000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(app.Database()->Table(QStringLiteral("endless")));
        QVERIFY(app.Database()->Table(QStringLiteral("victim")));
    }

    // Behind ODBC a custom view's statement is described, never run: the bodies
    // that hide a second statement from the scanner leave the victim in place
    // on every route, PostgreSQL's driver splitting statements itself and
    // MariaDB's with multi-statements switched on by the project's string.
    void odbcCustomViewRunsNothing_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("route");
        QTest::addColumn<QString>("body");
        for (const THiding &h : Hidings())
            for (const TRoute route : {rAdd, rOpen, rReport}) {
                const TOdbcTarget target = h.Postgres ? oPostgreSql : oMariaDb;
                QTest::addRow("%s: %s: %s", OdbcTargetName(target), h.Name, RouteName(route))
                    << int(target) << int(route)
                    << QString::fromUtf8(h.Before) + Payload(pColumns, QStringLiteral("DROP TABLE victim")) + QString::fromUtf8(h.After);
            }
    }

    void odbcCustomViewRunsNothing()
    {
        QFETCH(int, target);
        QFETCH(int, route);
        QFETCH(QString, body);
        const auto T = TOdbcTarget(target);
        if (!RequireOdbcServer(T))
            QSKIP("The server or unixODBC is not available");
        QString error;
        QVERIFY2(Prepare(EngineOf(T), error), qPrintable(error));
        QString scanned;
        QVERIFY2(SqlScan::SingleSelect(body, scanned, error), qPrintable(error));
        QVERIFY2(UseOdbc(T, TRoute(route), body, error), qPrintable(error));
        QVERIFY2(VictimThere(EngineOf(T)), qPrintable(error));
    }

    // A data source of the user's own odbc.ini that switches MariaDB's
    // multi-statements on is opened with them off: a second statement hidden
    // after a custom view's (on open with Auto synchronize) or a created view's
    // leaves the victim and its row in place.
    void odbcSourceMultiStatementsOff_data()
    {
        QTest::addColumn<bool>("view");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("source");
        for (const char *source : {"vbx_multi", "vbx_multi_both"})
            for (const THiding &h : Hidings())
                if (!h.Postgres) {
                    // The first data source's rows keep the names they had.
                    const QByteArray in = qstrcmp(source, "vbx_multi") == 0 ? QByteArray() : QByteArray(", ") + source;
                    QTest::addRow("%s: %s%s", h.Name, RouteName(rOpen), in.constData())
                        << false << QString::fromUtf8(h.Before) + Payload(pColumns, QStringLiteral("DELETE FROM victim")) + QString::fromUtf8(h.After)
                        << QString::fromLatin1(source);
                    QTest::addRow("%s: view created%s", h.Name, in.constData())
                        << true << QString::fromUtf8(h.Before) + Payload(pView, QStringLiteral("DELETE FROM victim")) + QString::fromUtf8(h.After)
                        << QString::fromLatin1(source);
                }
    }

    void odbcSourceMultiStatementsOff()
    {
        QFETCH(bool, view);
        QFETCH(QString, body);
        QFETCH(QString, source);
        if (!OwnIni || !RequireOdbcServer(oMariaDb))
            QSKIP("The MariaDB server or unixODBC is not available");
        QString error;
        QVERIFY2(Prepare(TDbEngine::MySQL, error), qPrintable(error));
        {
            TDbHandle h;
            QVERIFY2(OpenDatabase(Params(TDbEngine::MySQL), h, error)
                         && RunAll(h.Database(), {QStringLiteral("DELETE FROM victim"), QStringLiteral("INSERT INTO victim VALUES (7)")}, error),
                     qPrintable(error));
        }
        OwnSource = source;
        const auto back = qScopeGuard([this] { OwnSource.clear(); });
        if (view) {
            KXP app;
            Setup(app, oMariaDb);
            QVERIFY(app.NewProject(QStringLiteral("shop")));
            QVERIFY2(app.Connect(OdbcConnection(oMariaDb)), qPrintable(app.LastError));
            QString name = QStringLiteral("made"), sql = body;
            DoView(app, QStringLiteral("CREATE"), name, sql, true);
            error = app.LastError;
        } else {
            UseOdbc(oMariaDb, rOpen, body, error);
        }
        QVERIFY2(VictimThere(TDbEngine::MySQL), qPrintable(error));
        TDbHandle h;
        QVERIFY2(OpenDatabase(Params(TDbEngine::MySQL), h, error), qPrintable(error));
        QSqlQuery q(h.Database());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM victim")) && q.next());
        QVERIFY2(q.value(0).toInt() == 1, qPrintable(error));
    }

    // The string the program connects with: a data source's option bits come
    // back less multi-statements under both names MariaDB's driver reads them by,
    // after the string's own pairs; the bits kept are those of "OPTIONS" where
    // the source has both names (the driver's choice), those of the last source
    // where the string names several. A source without that bit under either
    // name, or a string that gives its own, is left as it is.
    void odbcSourceOptionBits_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("used");
        QTest::newRow("multi-statements alone") << "DSN=vbx_multi" << "DSN=vbx_multi;OPTION=0;OPTIONS=0";
        QTest::newRow("other bits kept") << "DSN=vbx_multi_more;UID=u" << "DSN=vbx_multi_more;UID=u;OPTION=3;OPTIONS=3";
        QTest::newRow("no multi-statements") << "DSN=vbx_multi_not" << "DSN=vbx_multi_not";
        QTest::newRow("string's own option") << "DSN=vbx_multi;Option=2" << "DSN=vbx_multi;Option=2";
        QTest::newRow("OPTION=2 before OPTIONS with it") << "DSN=vbx_multi_both" << "DSN=vbx_multi_both;OPTION=0;OPTIONS=0";
        QTest::newRow("OPTION=2 after OPTIONS with it") << "DSN=vbx_multi_both_after" << "DSN=vbx_multi_both_after;OPTION=0;OPTIONS=0";
        QTest::newRow("under the name the driver does not take")
            << "DSN=vbx_multi_unused" << "DSN=vbx_multi_unused;OPTION=2;OPTIONS=2";
        QTest::newRow("second data source") << "DSN=vbx_multi_not;DSN=vbx_multi_both" << "DSN=vbx_multi_not;DSN=vbx_multi_both;OPTION=0;OPTIONS=0";
    }

    void odbcSourceOptionBits()
    {
        QFETCH(QString, given);
        QFETCH(QString, used);
        if (!OwnIni || !OdbcAvailable())
            QSKIP("The MariaDB server or unixODBC is not available");
        QCOMPARE(OdbcProgramConnectionString(given), used);
    }

    // Each driver describes without running: a statement that makes the server
    // write (a sequence's next value, a row deleted) when it runs is described,
    // and the server has written nothing.
    void odbcDescribeWritesNothing_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("described");
        QTest::addRow("postgresql odbc: next value") << int(oPostgreSql) << QStringLiteral("SELECT nextval('marks') AS n") << true;
        QTest::addRow("postgresql odbc: delete returning") << int(oPostgreSql) << QStringLiteral("DELETE FROM victim RETURNING a") << false;
        QTest::addRow("postgresql odbc: data-changing with") << int(oPostgreSql)
                                                             << QStringLiteral("WITH d AS (DELETE FROM victim RETURNING a) SELECT a FROM d") << false;
        // MariaDB refuses these as they are prepared in the read-only transaction;
        // SQLite's own connection to the file refuses a statement that writes.
        QTest::addRow("mariadb odbc: next value") << int(oMariaDb) << QStringLiteral("SELECT NEXT VALUE FOR marks AS n") << false;
        QTest::addRow("mariadb odbc: delete returning") << int(oMariaDb) << QStringLiteral("DELETE FROM victim RETURNING a") << false;
        QTest::addRow("sqlite odbc: delete returning") << int(oSQLite) << QStringLiteral("DELETE FROM victim RETURNING a") << false;
    }

    void odbcDescribeWritesNothing()
    {
        QFETCH(int, target);
        QFETCH(QString, statement);
        QFETCH(bool, described);
        const auto T = TOdbcTarget(target);
        if (!RequireOdbcServer(T))
            QSKIP("The server or unixODBC is not available");
        const TDbEngine E = EngineOf(T);
        QString error;
        QVERIFY2(Prepare(E, error), qPrintable(error));
        TDbHandle own;
        QVERIFY2(OpenDatabase(Params(E), own, error), qPrintable(error));
        QStringList setup{QStringLiteral("DELETE FROM victim"), QStringLiteral("INSERT INTO victim VALUES (1)")};
        if (E == TDbEngine::PostgreSQL)
            setup << QStringLiteral("DROP SEQUENCE IF EXISTS marks") << QStringLiteral("CREATE SEQUENCE marks");
        else if (E == TDbEngine::MySQL)
            setup << QStringLiteral("DROP SEQUENCE IF EXISTS marks") << QStringLiteral("CREATE SEQUENCE marks");
        QVERIFY2(RunAll(own.Database(), setup, error), qPrintable(error));
        TDbOpenParams p;
        QVERIFY2(ParamsFromConnection(OdbcConnection(T), p, error), qPrintable(error));
        TDbHandle h;
        QVERIFY2(OpenDatabase(p, h, error), qPrintable(error));
        QVERIFY(EngineStatement::Serves(h.Database()));
        QSqlRecord columns;
        error.clear();
        QVERIFY2(EngineStatement::Describe(h.Database(), statement, columns, error) == described, qPrintable(error));
        if (!described)
            QVERIFY2(error.contains(QLatin1String("READ ONLY")) || error.contains(QLatin1String("read-only"))
                         || error.contains(QLatin1String("Only a statement that reads")),
                     qPrintable(error));
        QSqlQuery q(own.Database());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM victim")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        if (E != TDbEngine::SQLite) {
            // The sequence was not used: its first value is still to come.
            QVERIFY(q.exec(E == TDbEngine::PostgreSQL ? QStringLiteral("SELECT nextval('marks')") : QStringLiteral("SELECT NEXT VALUE FOR marks")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
    }

    // PostgreSQL plans a custom view's statement to tell whether it reads, and
    // the planner works out stable functions as it plans: here table_to_xml,
    // which reads a view whose function writes a marker row. The statement is
    // described in a read-only transaction that is rolled back: no row is
    // left, through the program's own driver and psqlODBC, when a view is
    // added, on open with Auto synchronize and on a report project's import.
    void describeWritesNothing_data()
    {
        QTest::addColumn<bool>("odbc");
        QTest::addColumn<int>("route");
        QTest::addRow("postgresql: %s", RouteName(rAdd)) << false << int(rAdd);
        for (const TRoute route : {rAdd, rOpen, rReport})
            QTest::addRow("%s: %s", OdbcTargetName(oPostgreSql), RouteName(route)) << true << int(route);
    }

    void describeWritesNothing()
    {
        QFETCH(bool, odbc);
        QFETCH(int, route);
        if (odbc ? !RequireOdbcServer(oPostgreSql) : EnvVar("VBX_PG_HOST").isEmpty())
            QSKIP("The server or unixODBC is not available");
        QString error;
        QVERIFY2(Prepare(TDbEngine::PostgreSQL, error), qPrintable(error));
        TDbHandle own;
        QVERIFY2(OpenDatabase(Params(TDbEngine::PostgreSQL), own, error), qPrintable(error));
        QVERIFY2(RunAll(own.Database(),
                        {QStringLiteral("DROP VIEW IF EXISTS %1.v_mark").arg(Own), QStringLiteral("DROP FUNCTION IF EXISTS %1.mark()").arg(Own),
                         QStringLiteral("DROP TABLE IF EXISTS %1.mark_rows").arg(Own), QStringLiteral("CREATE TABLE %1.mark_rows (a INT)").arg(Own),
                         QStringLiteral("CREATE FUNCTION %1.mark() RETURNS int LANGUAGE sql VOLATILE "
                                        "AS 'INSERT INTO %1.mark_rows VALUES (1) RETURNING a'").arg(Own),
                         QStringLiteral("CREATE VIEW %1.v_mark AS SELECT %1.mark() AS a").arg(Own)},
                        error),
                 qPrintable(error));
        const QString body =
            QStringLiteral("SELECT a FROM victim WHERE a = length(table_to_xml('%1.v_mark', true, false, '')::text)").arg(Own);
        if (odbc)
            UseOdbc(oPostgreSql, TRoute(route), body, error);
        else
            Use(TDbEngine::PostgreSQL, pColumns, body, error);
        QSqlQuery q(own.Database());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM %1.mark_rows").arg(Own)) && q.next());
        QVERIFY2(q.value(0).toInt() == 0, qPrintable(error));
    }

    // A view dropped in a project reached through ODBC is named in the quotes of
    // the driver: quotes the project file names (a word, a comment) do not end
    // the name early, and the victim stays.
    void odbcDropViewQuotes_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("quoteStart");
        QTest::addColumn<QString>("quoteEnd");
        QTest::addColumn<QString>("name");
        for (const TOdbcTarget t : {oPostgreSql, oMariaDb}) {
            QTest::addRow("%s: word and comment", OdbcTargetName(t)) << int(t) << QStringLiteral("IF EXISTS q") << QStringLiteral("--")
                                                                     << QStringLiteral("; DROP TABLE victim;");
        }
    }

    void odbcDropViewQuotes()
    {
        QFETCH(int, target);
        QFETCH(QString, quoteStart);
        QFETCH(QString, quoteEnd);
        QFETCH(QString, name);
        const auto T = TOdbcTarget(target);
        if (!RequireOdbcServer(T))
            QSKIP("The server or unixODBC is not available");
        QString error;
        QVERIFY2(Prepare(EngineOf(T), error), qPrintable(error));
        KXP app;
        Setup(app, T);
        QVERIFY(app.NewProject(QStringLiteral("shop")));
        QVERIFY2(app.Connect(OdbcConnection(T)), qPrintable(app.LastError));
        app.Database()->setQuoteStart(quoteStart);
        app.Database()->setQuoteEnd(quoteEnd);
        QString view = name, sql;
        DoView(app, QStringLiteral("DROP"), view, sql, true);
        QVERIFY(VictimThere(EngineOf(T)));
    }
};

VBX_TEST_MAIN(TestOneStatement)
#include "tst_onestatement_db.moc"
