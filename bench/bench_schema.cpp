// Schema loading speed: LoadSchema over a database of many tables (every fourth
// with a foreign key to the one before), beside the engine's own command-line
// client reading every column in one query, and (PostgreSQL) pg_dump --schema-only.
//
//   bench_schema [TABLES] [--runs N] [--keep] [--only sqlite|postgresql|mariadb]
//       default 1000 tables of 20 columns, 5 runs, every engine
//
// SQLite always runs (a temporary file); PostgreSQL runs when VBX_PG_HOST,
// VBX_PG_PORT, VBX_PG_USER, VBX_PG_PASSWORD and VBX_PG_DB are set (as
// .ci/servers.sh start exports them); it works in the schema "vbx_bench", which
// it drops again at the end. MariaDB runs when VBX_MY_HOST, VBX_MY_PORT,
// VBX_MY_USER, VBX_MY_PASSWORD and VBX_MY_DB are set; it works in the database
// VBX_MY_DB + "_bench_" + TABLES, reused when it already holds the tables, and
// kept at the end with --keep (so that a second run, of another size, finds a
// large other database on the same server).
//
// Goals: LoadSchema within 2x the one-query client, and faster than pg_dump;
// on MariaDB within 1.5x one query of information_schema.COLUMNS, both in this
// process and as whole processes (bench_schema --load-mysql DATABASE loads
// once and exits).
#include "genlib/DbConnect.h"
#include "genlib/SchemaLoader.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

namespace {

// These settings are written once, by the argument loop in main, and read everywhere below. A run
// therefore has one table count and one run count for all engines.
int Tables = 1000;
int Runs = 5;
bool Keep = false;
QString Only;
// The count includes id, so the loops that build the columns go from c1 to c19. Tables with a
// foreign key get parent_id on top of that and have 21 columns.
constexpr int Columns = 20;

// Every fourth table refers to the one before it.
QString ForeignKey(int Table, const QString &Prefix = QString())
{
    // This picks tables 3, 7, 11 and so on. Table 0 is never picked, so there is always a table
    // before it to refer to, and since the tables are created in ascending order that table
    // already exists.
    if (Table % 4 != 3)
        return QString();
    // The text starts with a comma because callers put it straight after the column list. For
    // Table 7 and no prefix it gives ", parent_id INTEGER REFERENCES t00006(id)". The padding to
    // five digits has to match the names in the CREATE TABLE statements.
    return QStringLiteral(", parent_id INTEGER REFERENCES %1t%2(id)").arg(Prefix).arg(Table - 1, 5, 10, QLatin1Char('0'));
}

long PeakRssKb()
{
    rusage u{};
    // The figure is a high-water mark for this process alone, in kilobytes on Linux. Client
    // programs started as child processes are not part of it.
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The column list of one table: a mix of the common types.
QString TableColumns(bool Pg)
{
    QStringList cols;
    cols << (Pg ? QStringLiteral("id serial PRIMARY KEY") : QStringLiteral("id INTEGER PRIMARY KEY"));
    // The two type lists run in parallel: an index must mean the same kind of column in both, or
    // the engines would be measured on different tables.
    static const char *const sqliteTypes[] = {"VARCHAR(50)", "DECIMAL(10,2)", "DATE", "DATETIME", "TEXT", "BIGINT", "BOOLEAN", "BLOB", "DOUBLE", "CHAR(8)"};
    static const char *const pgTypes[] = {"varchar(50)", "numeric(10,2)", "date", "timestamp", "text", "bigint", "boolean", "bytea", "double precision", "char(8)"};
    // The index c % 10 starts at 1, so c1 is a DECIMAL, c10 a VARCHAR(50) and c11 a DECIMAL again.
    // NOT NULL falls on c4, c8, c12 and c16. DEFAULT 0 falls on c1, c5, c11 and c15, which are the
    // DECIMAL and BIGINT entries; reordering the lists could put that default on a type that
    // refuses it, such as a date in PostgreSQL.
    for (int c = 1; c < Columns; ++c)
        cols << QStringLiteral("c%1 %2%3%4").arg(c).arg(QString::fromLatin1(Pg ? pgTypes[c % 10] : sqliteTypes[c % 10]),
                                                      c % 4 == 0 ? QStringLiteral(" NOT NULL") : QString(),
                                                      c % 10 == 1 || c % 10 == 5 ? QStringLiteral(" DEFAULT 0") : QString());
    return cols.join(QStringLiteral(", "));
}

// The result of one measured step, with times in milliseconds. Note holds the summary of the last
// run when Ok is true and the error text when it is false; the times stay 0 after a failure.
struct TFigure {
    QString Name;
    double Median = 0;
    double Best = 0;
    // A figure that was never measured also reads as Ok, so code that skips a step for want of a
    // client must test for the client as well before comparing.
    bool Ok = true;
    QString Note;
};

// Calls Run as often as Runs says and times each call as a whole, including whatever Run does to
// count or free its result. The first failure ends the measurement, so a median is never taken
// over a partial set.
TFigure Measure(const QString &Name, const std::function<bool(QString &)> &Run)
{
    TFigure f;
    f.Name = Name;
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        QString note;
        const bool ok = Run(note);
        // The clock is read before the result is looked at, so handling the note adds nothing to
        // the time.
        times << t.nsecsElapsed() / 1e6;
        if (!ok) {
            f.Ok = false;
            f.Note = note;
            return f;
        }
        f.Note = note;
    }
    std::sort(times.begin(), times.end());
    // With 5 runs this is index 2, the middle value; with an even number such as 4 it is also
    // index 2, the higher of the two middle values. The list cannot be empty here, since main
    // keeps Runs at 1 or more.
    f.Median = times.at(times.size() / 2);
    f.Best = times.first();
    return f;
}

// Two steps measured in turns, so that a machine busy for a while weighs on
// both alike.
QPair<TFigure, TFigure> MeasurePair(const QString &NameA, const std::function<bool(QString &)> &A, const QString &NameB,
                                    const std::function<bool(QString &)> &B)
{
    TFigure fa, fb;
    fa.Name = NameA;
    fb.Name = NameB;
    QList<double> ta, tb;
    // The order is A, B, A, B and so on. Each round gives one time to each side, so the two
    // medians come from the same stretch of time.
    for (int i = 0; i < Runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            TFigure &f = k == 0 ? fa : fb;
            // A side that has failed is not run again and keeps its error note, while the other
            // side goes on to its full number of rounds.
            if (!f.Ok)
                continue;
            QElapsedTimer t;
            t.start();
            QString note;
            const bool ok = (k == 0 ? A : B)(note);
            (k == 0 ? ta : tb) << t.nsecsElapsed() / 1e6;
            f.Ok = ok;
            f.Note = note;
        }
    }
    for (int k = 0; k < 2; ++k) {
        TFigure &f = k == 0 ? fa : fb;
        QList<double> &times = k == 0 ? ta : tb;
        std::sort(times.begin(), times.end());
        // A side that failed in a later round may already have some times; they are not used, and
        // its median stays 0.
        if (f.Ok && !times.isEmpty()) {
            f.Median = times.at(times.size() / 2);
            f.Best = times.first();
        }
    }
    return {fa, fb};
}

bool RunTool(const QString &Program, const QStringList &Args, const QProcessEnvironment &EnvVars, QString &Note)
{
    QProcess p;
    p.setProcessEnvironment(EnvVars);
    // Discarding the output leaves the tool its full work of fetching and formatting, without the
    // cost of reading it back here. The error stream is not redirected, so its text can still be
    // put in the note below.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(Program, Args);
    if (!p.waitForStarted(10000)) {
        Note = Program + QStringLiteral(" could not be started");
        return false;
    }
    p.waitForFinished(600000);
    // Both tests are needed: the exit code only means something when the program ended normally
    // rather than by a crash.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        Note = Program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

void Print(const TFigure &F)
{
    if (!F.Ok)
        std::printf("  %-44s  failed: %s\n", qPrintable(F.Name), qPrintable(F.Note));
    else
        std::printf("  %-44s %10.1f ms median %10.1f ms best  %s\n", qPrintable(F.Name), F.Median, F.Best, qPrintable(F.Note));
}

// Reference is the other program's median; Factor the allowed multiple of it.
void Goal(const QString &Text, double Ours, double Reference, double Factor)
{
    // The verdict multiplies instead of dividing, so a reference of 0 does no harm, and the
    // printed ratio is then 0.00. For example, 180 ms beside 100 ms with a factor of 2.0 prints
    // 1.80 and "met". Being exactly at the limit counts as met.
    std::printf("  goal: %-46s %-6s LoadSchema / reference = %.2f (limit %.1f)\n", qPrintable(Text),
                Ours <= Reference * Factor ? "met" : "MISSED", Reference > 0 ? Ours / Reference : 0.0, Factor);
}

// Reads the schema through C: the note names its objects and fields (Fields their
// count), or the error.
bool LoadCounted(const TKXPConnection &C, QString &Note, int &Fields)
{
    // The schema is a local that starts empty at each call, so every run does a full load.
    // Counting the fields and freeing the schema both fall inside the time that the caller
    // measures.
    TSchema s;
    QString e;
    if (!LoadSchema(C, s, e)) {
        Note = e;
        return false;
    }
    Fields = 0;
    for (const TSchemaTable &tb : s.Tables)
        Fields += int(tb.Fields.size());
    Note = QStringLiteral("%1 objects, %2 fields").arg(s.Tables.size()).arg(Fields);
    return true;
}

bool CreateSQLite(const QString &File, QString &Error)
{
    bool ok = true;
    {
        // The connection and its query live in an inner block so that both are gone before
        // removeDatabase is called below; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-create"));
        db.setDatabaseName(File);
        if (!db.open()) {
            Error = db.lastError().text();
            ok = false;
        } else {
            QSqlQuery q(db);
            // Journal and syncing are switched off to make the fixture quickly. Nothing needs to
            // survive a crash, as the file lives in a temporary folder. Both settings come before
            // the transaction, because SQLite does not change them inside one.
            q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
            q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
            // One transaction holds all the CREATE statements; without it each table would be a
            // commit of its own.
            db.transaction();
            const QString cols = TableColumns(false);
            for (int t = 0; t < Tables && ok; ++t)
                if (!q.exec(QStringLiteral("CREATE TABLE t%1 (%2%3)").arg(t, 5, 10, QLatin1Char('0')).arg(cols, ForeignKey(t)))) {
                    Error = q.lastError().text();
                    ok = false;
                }
            // There is one view for each full hundred tables. With 1000 tables these are v0 to v9,
            // over t00000, t00100 and up to t00900; with fewer than 100 tables there are none. As
            // v stays below Tables / 100, the table a view reads always exists.
            for (int v = 0; v < Tables / 100 && ok; ++v)
                q.exec(QStringLiteral("CREATE VIEW v%1 AS SELECT id, c1, c2 FROM t%2").arg(v).arg(v * 100, 5, 10, QLatin1Char('0')));
            db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
    return ok;
}

void BenchSQLite()
{
    // The folder and the database file in it are removed when this object goes out of scope, on
    // every way out of the function, so there is no clean-up step for SQLite.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    QString error;
    QElapsedTimer t;
    t.start();
    if (!CreateSQLite(file, error)) {
        std::printf("SQLite: fixture failed: %s\n", qPrintable(error));
        return;
    }
    QString version;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-version"));
        // An in-memory database is enough to ask for the version. The answer is that of the
        // library behind Qt's driver, which may differ from that of the sqlite3 client used for
        // comparison.
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT sqlite_version()")) && q.next())
                version = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-version"));
    std::printf("\nSQLite %s: %d tables x %d columns (+%d views), created in %.0f ms\n", qPrintable(version), Tables, Columns,
                Tables / 100, t.nsecsElapsed() / 1e6);

    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.PhysicalPath = file;
    int fields = 0;
    const TFigure ours = Measure(QStringLiteral("LoadSchema"), [&](QString &Note) { return LoadCounted(c, Note, fields); });
    Print(ours);

    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::printf("  sqlite3 client not found: no comparison\n");
        return;
    }
    const QString query = QStringLiteral("SELECT m.name, m.type, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk "
                                         "FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p "
                                         "WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid;");
    const TFigure client = Measure(QStringLiteral("sqlite3 client, one query"), [&](QString &Note) {
        return RunTool(sqlite3, {QStringLiteral("-readonly"), file, query}, QProcessEnvironment::systemEnvironment(), Note);
    });
    Print(client);
    if (ours.Ok && client.Ok)
        Goal(QStringLiteral("LoadSchema within 2x the sqlite3 client"), ours.Median, client.Median, 2.0);
}

// Drops the bench schema a hundred tables at a time: one DROP SCHEMA ... CASCADE
// over thousands of tables needs more locks than a default server grants.
bool DropBenchSchema(QSqlDatabase Db, QString &Error)
{
    QSqlQuery q(Db);
    // DROP ... CASCADE reports what it takes along as notices; this level keeps them out of the
    // output.
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    // In the error returns of this function the comma operator first stores the message in Error
    // and then yields false as the result.
    if (!q.exec(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'vbx_bench'")))
        return Error = q.lastError().text(), false;
    // No such schema means there is nothing to drop, which counts as success. This is the normal
    // case on a fresh server.
    if (!q.next())
        return true;
    // Views ("v") go before tables ("r") because they depend on them, so the table batches have
    // fewer dependents to take along.
    for (const char *kind : {"v", "r"}) {
        QStringList names;
        if (!q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                   "WHERE n.nspname = 'vbx_bench' AND c.relkind = '%1'").arg(QLatin1String(kind))))
            return Error = q.lastError().text(), false;
        // The names are all collected before the first DROP, because the same query object runs
        // the DROP statements and its next exec discards the open result.
        while (q.next())
            names << QStringLiteral("vbx_bench.\"%1\"").arg(q.value(0).toString());
        // Each statement is its own transaction and releases its locks when it ends. 250 names
        // make batches of 100, 100 and 50. The names come in no fixed order, so a table and the
        // one it refers to may land in different batches; CASCADE then removes the foreign key and
        // lets the drop go through.
        for (qsizetype i = 0; i < names.size(); i += 100) {
            const QString what = QLatin1String(kind) == QLatin1String("v") ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
            if (!q.exec(QStringLiteral("DROP %1 IF EXISTS %2 CASCADE").arg(what, names.mid(i, 100).join(QStringLiteral(", ")))))
                return Error = q.lastError().text(), false;
        }
    }
    if (!q.exec(QStringLiteral("DROP SCHEMA IF EXISTS vbx_bench CASCADE")))
        return Error = q.lastError().text(), false;
    return true;
}

void BenchPostgreSQL()
{
    const QString host = qEnvironmentVariable("VBX_PG_HOST");
    // Only the host decides whether the engine runs. The other variables are passed on as they
    // are, empty if not set.
    if (host.isEmpty()) {
        std::printf("\nPostgreSQL: skipped (VBX_PG_HOST is not set; eval \"$(.ci/servers.sh start)\" first)\n");
        return;
    }
    TDbOpenParams p;
    p.Engine = TDbEngine::PostgreSQL;
    p.Server = host;
    p.Port = qEnvironmentVariable("VBX_PG_PORT");
    p.User = qEnvironmentVariable("VBX_PG_USER");
    p.Password = qEnvironmentVariable("VBX_PG_PASSWORD");
    p.Database = qEnvironmentVariable("VBX_PG_DB");
    const QString schema = QStringLiteral("vbx_bench");
    QString error;
    QElapsedTimer t;
    t.start();
    {
        TDbHandle h;
        if (!OpenDatabase(p, h, error)) {
            std::printf("\nPostgreSQL: %s\n", qPrintable(error));
            return;
        }
        // Clears what an earlier run may have left, since CREATE SCHEMA fails when the schema
        // exists.
        if (!DropBenchSchema(h.Database(), error)) {
            std::printf("\nPostgreSQL: %s\n", qPrintable(error));
            return;
        }
        QSqlQuery q(h.Database());
        if (!q.exec(QStringLiteral("CREATE SCHEMA vbx_bench"))) {
            std::printf("\nPostgreSQL: %s\n", qPrintable(q.lastError().text()));
            return;
        }
        const QString cols = TableColumns(true);
        QStringList batch;
        for (int i = 0; i < Tables; ++i) {
            // Both the table and the table it refers to are written with the schema name, because
            // the connection's search path is not changed to vbx_bench.
            batch << QStringLiteral("CREATE TABLE vbx_bench.t%1 (%2%3)").arg(i, 5, 10, QLatin1Char('0')).arg(cols, ForeignKey(i, QStringLiteral("vbx_bench.")));
            // The second condition sends the last, shorter batch: 250 tables go out as 100, 100
            // and 50. Without it the remainder would never be created.
            if (batch.size() == 100 || i == Tables - 1) {
                // The whole batch goes to the server as one string, which saves a round trip per
                // table, and the transaction around it limits the locks held at one time to those
                // of a hundred tables.
                if (!q.exec(QStringLiteral("BEGIN; ") + batch.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT"))) {
                    std::printf("\nPostgreSQL: %s\n", qPrintable(q.lastError().text()));
                    return;
                }
                batch.clear();
            }
        }
        for (int v = 0; v < Tables / 100; ++v)
            q.exec(QStringLiteral("CREATE VIEW vbx_bench.v%1 AS SELECT id, c1, c2 FROM vbx_bench.t%2").arg(v).arg(v * 100, 5, 10, QLatin1Char('0')));
        QSqlQuery ver(h.Database());
        ver.exec(QStringLiteral("SHOW server_version"));
        ver.next();
        std::printf("\nPostgreSQL %s: %d tables x %d columns (+%d views), created in %.0f ms\n", qPrintable(ver.value(0).toString()),
                    Tables, Columns, Tables / 100, t.nsecsElapsed() / 1e6);
    }

    TKXPConnection c;
    // The same server described a second time, in the form LoadSchema takes. Schema confines the
    // load to the bench tables.
    c.Type = QStringLiteral("PostgreSQL");
    c.Host = host;
    c.Port = p.Port.toInt();
    c.User = p.User;
    c.Password = p.Password;
    c.DatabaseName = p.Database;
    c.Schema = schema;
    const TFigure ours = Measure(QStringLiteral("LoadSchema (connect included)"), [&](QString &Note) {
        int fields = 0;
        return LoadCounted(c, Note, fields);
    });
    Print(ours);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), p.Password); // never on the command line
    const QStringList conn{QStringLiteral("-h"), host, QStringLiteral("-p"), p.Port, QStringLiteral("-U"), p.User};
    const QString psql = QStandardPaths::findExecutable(QStringLiteral("psql"));
    TFigure client;
    if (!psql.isEmpty()) {
        // A positive attnum leaves out the system columns, and attisdropped those that were
        // dropped but still have a row. The LEFT JOIN keeps columns without a default.
        const QString query = QStringLiteral(
            "SELECT c.relname, c.relkind, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "pg_get_expr(d.adbin, d.adrelid) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
            "WHERE n.nspname = 'vbx_bench' AND c.relkind IN ('r', 'v') ORDER BY c.relname, a.attnum");
        client = Measure(QStringLiteral("psql client, one query (connect included)"), [&](QString &Note) {
            // The switches skip the user's startup file and turn off alignment and headings, so
            // the client's time is mostly the query and the transfer.
            return RunTool(psql, conn + QStringList{QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"),
                                                    QStringLiteral("-d"), p.Database, QStringLiteral("-c"), query},
                           env, Note);
        });
        Print(client);
    }
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    TFigure dump;
    if (!pgDump.isEmpty()) {
        dump = Measure(QStringLiteral("pg_dump --schema-only"), [&](QString &Note) {
            return RunTool(pgDump, conn + QStringList{QStringLiteral("--schema-only"), QStringLiteral("-n"), schema, p.Database}, env, Note);
        });
        Print(dump);
    }
    // Besides Ok, the path is tested, because a client that was not found leaves a default figure
    // whose median is 0.
    if (ours.Ok && client.Ok && !psql.isEmpty())
        Goal(QStringLiteral("LoadSchema within 2x the psql client"), ours.Median, client.Median, 2.0);
    if (ours.Ok && dump.Ok && !pgDump.isEmpty())
        Goal(QStringLiteral("LoadSchema faster than pg_dump"), ours.Median, dump.Median, 1.0);

    TDbHandle h;
    // If the connection fails, the drop is not tried, so error holds the message of the step that
    // failed.
    if (!OpenDatabase(p, h, error) || !DropBenchSchema(h.Database(), error))
        std::printf("  clean-up failed: %s\n", qPrintable(error));
}

// ------------------------------------------------------------------ MariaDB

TDbOpenParams MyParams()
{
    TDbOpenParams p;
    p.Engine = TDbEngine::MySQL;
    p.Server = qEnvironmentVariable("VBX_MY_HOST");
    p.Port = qEnvironmentVariable("VBX_MY_PORT");
    p.User = qEnvironmentVariable("VBX_MY_USER");
    p.Password = qEnvironmentVariable("VBX_MY_PASSWORD");
    // This is the existing database from the environment, not the bench one. Creating and dropping
    // the bench database both need a connection that does not depend on it.
    p.Database = qEnvironmentVariable("VBX_MY_DB");
    return p;
}

TKXPConnection MyConnection(const QString &Database)
{
    const TDbOpenParams p = MyParams();
    TKXPConnection c;
    c.Type = QStringLiteral("MySQL");
    c.Host = p.Server;
    c.Port = p.Port.toInt();
    c.User = p.User;
    c.Password = p.Password;
    c.DatabaseName = Database;
    return c;
}

// The bench database with Tables tables (and a view per hundred), made unless it
// is there already.
bool MakeMariaDB(const QString &Database, QString &Error)
{
    TDbHandle h;
    if (!OpenDatabase(MyParams(), h, Error))
        return false;
    QSqlQuery q(h.Database());
    // The name is needed in two forms: quoted as an identifier for the DDL statements, where it
    // cannot be bound, and as a plain bound value for the lookup.
    const QString db = QuoteIdentifier(TDbEngine::MySQL, Database);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = 'BASE TABLE'"));
    q.addBindValue(Database);
    // Views are left out of the count; with them, 1000 tables would give 1010 and never match. A
    // database left half made has another count and is rebuilt. Only the number is compared, so a
    // database kept from before a change to the column list is reused with its old columns.
    if (q.exec() && q.next() && q.value(0).toInt() == Tables) {
        std::printf("  reusing the database %s\n", qPrintable(Database));
        return true;
    }
    // The steps stop at the first that fails, and its message is the one reported. USE makes the
    // bench database current, so the CREATE statements below can use bare table names.
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db)) || !q.exec(QStringLiteral("CREATE DATABASE %1").arg(db))
        || !q.exec(QStringLiteral("USE %1").arg(db))) {
        Error = q.lastError().text();
        return false;
    }
    // The order matters here as in TableColumns: the DEFAULT 0 rule below relies on entries 1 and
    // 5 being numeric.
    static const char *const types[] = {"VARCHAR(50)", "DECIMAL(10,2)", "DATE", "DATETIME", "TEXT", "BIGINT", "BOOLEAN", "BLOB", "DOUBLE", "CHAR(8)"};
    QStringList cols{QStringLiteral("id INTEGER AUTO_INCREMENT PRIMARY KEY")};
    for (int c = 1; c < Columns; ++c)
        cols << QStringLiteral("c%1 %2%3%4").arg(c).arg(QString::fromLatin1(types[c % 10]),
                                                      c % 4 == 0 ? QStringLiteral(" NOT NULL") : QString(),
                                                      c % 10 == 1 || c % 10 == 5 ? QStringLiteral(" DEFAULT 0") : QString());
    const QString columns = cols.join(QStringLiteral(", "));
    for (int t = 0; t < Tables; ++t) {
        // No transaction is put around these, as MariaDB commits each DDL statement by itself.
        if (!q.exec(QStringLiteral("CREATE TABLE t%1 (%2%3)").arg(t, 5, 10, QLatin1Char('0')).arg(columns, ForeignKey(t)))) {
            Error = q.lastError().text();
            return false;
        }
    }
    for (int v = 0; v < Tables / 100; ++v)
        q.exec(QStringLiteral("CREATE VIEW v%1 AS SELECT id, c1, c2 FROM t%2").arg(v).arg(v * 100, 5, 10, QLatin1Char('0')));
    return true;
}

bool RunSql(const QSqlDatabase &Db, const QString &Sql, QString &Error)
{
    QSqlQuery q(Db);
    if (q.exec(Sql))
        return true;
    Error = q.lastError().text();
    return false;
}

// Loads the schema once, for the whole-process figure.
int LoadOnce(const QString &Database)
{
    QCoreApplication::setApplicationName(QStringLiteral("bench_schema"));
    TSchema s;
    QString e;
    if (!LoadSchema(MyConnection(Database), s, e)) {
        // The parent process discards standard output but puts the error stream in its note, so
        // the message has to go there.
        std::fprintf(stderr, "%s\n", qPrintable(e));
        return 1;
    }
    // An empty schema counts as a failure, so that a load which found nothing is not timed as a
    // fast one.
    return s.Tables.isEmpty() ? 1 : 0;
}

void Ratio(const QString &Text, const TFigure &Ours, const TFigure &Floor, double Factor)
{
    // Nothing is printed for a failed side, because Print has already shown its error. Callers
    // therefore need no check of their own, unlike with Goal.
    if (!Ours.Ok || !Floor.Ok)
        return;
    std::printf("  %-52s %8.1f ms beside %8.1f ms: %.2fx (goal %.1fx) %s\n", qPrintable(Text), Ours.Median, Floor.Median,
                Floor.Median > 0 ? Ours.Median / Floor.Median : 0.0, Factor,
                Ours.Median <= Floor.Median * Factor ? "met" : "MISSED");
}

void BenchMariaDB()
{
    if (qEnvironmentVariable("VBX_MY_HOST").isEmpty()) {
        std::printf("\nMariaDB: skipped (VBX_MY_HOST is not set; eval \"$(.ci/servers.sh start)\" first)\n");
        return;
    }
    // The table count is part of the name, so databases of different sizes can stand side by side
    // and a reused one is found by its size.
    const QString database = qEnvironmentVariable("VBX_MY_DB") + QStringLiteral("_bench_%1").arg(Tables);
    QString error;
    QElapsedTimer t;
    t.start();
    std::printf("\nMariaDB: %d tables x %d columns (+%d views, a foreign key on every fourth table)\n", Tables, Columns, Tables / 100);
    if (!MakeMariaDB(database, error)) {
        std::printf("  fixture failed: %s\n", qPrintable(error));
        return;
    }
    QString version, others;
    {
        TDbHandle h;
        if (OpenDatabase(MyParams(), h, error)) {
            QSqlQuery q(h.Database());
            if (q.exec(QStringLiteral("SELECT VERSION()")) && q.next())
                version = q.value(0).toString();
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA <> DATABASE()")) && q.next())
                others = q.value(0).toString();
        }
    }
    std::printf("  server %s, ready in %.0f ms; the server holds %s tables in all\n", qPrintable(version), t.nsecsElapsed() / 1e6,
                qPrintable(others));

    const TKXPConnection c = MyConnection(database);
    const auto ourLoad = [&](QString &Note) {
        int fields = 0;
        return LoadCounted(c, Note, fields);
    };
    // The name is written into the text because the same query is also passed to the command-line
    // client, which has no bound values.
    const QString columnsQuery = QStringLiteral("SELECT * FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%1'").arg(database);
    TDbOpenParams p = MyParams();
    p.Database = database;
    const auto oneQuery = [&](QString &Note) {
        // A new connection is opened in each run, since LoadSchema's time includes connecting as
        // well.
        TDbHandle h;
        QString e;
        if (!OpenDatabase(p, h, e)) {
            Note = e;
            return false;
        }
        QSqlQuery q(h.Database());
        q.setForwardOnly(true);
        if (!q.exec(columnsQuery)) {
            Note = q.lastError().text();
            return false;
        }
        int rows = 0;
        // Stepping through the rows makes the transfer of the whole result part of the measured
        // time, as it is for LoadSchema.
        while (q.next())
            ++rows;
        Note = QStringLiteral("%1 rows").arg(rows);
        return true;
    };
    const auto [ours, query] = MeasurePair(QStringLiteral("LoadSchema (connect included)"), ourLoad,
                                           QStringLiteral("one COLUMNS query (connect included)"), oneQuery);
    Print(ours);
    Print(query);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), p.Password); // never on the command line
    const auto ourProcess = [&](QString &Note) {
        // Starts this same program again; main sends --load-mysql to LoadOnce. The child takes
        // host, port, user and password from the inherited VBX_MY_ variables, so only the database
        // name is an argument.
        return RunTool(QCoreApplication::applicationFilePath(), {QStringLiteral("--load-mysql"), database}, env, Note);
    };
    QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty())
        client = QStandardPaths::findExecutable(QStringLiteral("mysql"));
    TFigure process, clientFigure;
    if (!client.isEmpty()) {
        std::tie(process, clientFigure) = MeasurePair(
            QStringLiteral("LoadSchema, whole process"), ourProcess, QStringLiteral("mariadb client, one COLUMNS query"),
            [&](QString &Note) {
                return RunTool(client, {QStringLiteral("-h"), p.Server, QStringLiteral("-P"), p.Port, QStringLiteral("-u"), p.User,
                                        QStringLiteral("-N"), QStringLiteral("-e"), columnsQuery},
                               env, Note);
            });
        Print(process);
        Print(clientFigure);
    } else {
        // Without a client there is nothing to take turns with, so LoadSchema is measured alone
        // and the whole-process ratio is left out.
        process = Measure(QStringLiteral("LoadSchema, whole process"), ourProcess);
        Print(process);
        std::printf("  mariadb client not found: no whole-process floor\n");
    }
    Ratio(QStringLiteral("in this process: LoadSchema / one COLUMNS query"), ours, query, 1.5);
    if (!client.isEmpty())
        Ratio(QStringLiteral("whole process: LoadSchema / mariadb client"), process, clientFigure, 1.5);

    // Without --keep the database is dropped even when this run found it ready and only reused it.
    if (!Keep) {
        TDbHandle h;
        if (!OpenDatabase(MyParams(), h, error)
            || !RunSql(h.Database(), QStringLiteral("DROP DATABASE %1").arg(QuoteIdentifier(TDbEngine::MySQL, database)), error))
            std::printf("  clean-up failed: %s\n", qPrintable(error));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Measures: %s. Floor: %s. Each figure is printed beside its floor.\n", "LoadSchema of a database of many tables", "the engine's own client reading every column in one query (pg_dump for PostgreSQL)");
    const QStringList args = app.arguments().mid(1);
    // This must come before the option loop, which does not know --load-mysql and would end with
    // the usage text.
    if (args.size() == 2 && args[0] == QLatin1String("--load-mysql"))
        return LoadOnce(args[1]);
    // An option with a value takes the next argument by advancing i. If the value is missing, the
    // option falls through to the last branch and the program returns 2. A bare positive number
    // sets the table count, and the last one given wins.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--keep"))
            Keep = true;
        else if (args[i] == QLatin1String("--only") && i + 1 < args.size())
            Only = args[++i].toLower();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            Runs = qMax(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            Tables = args[i].toInt();
        else {
            std::printf("usage: bench_schema [TABLES] [--runs N] [--keep] [--only sqlite|postgresql|mariadb]\n");
            return 2;
        }
    }
    std::printf("Schema loading: %d tables x %d columns, median of %d runs\n", Tables, Columns, Runs);
    if (Only.isEmpty() || Only == QLatin1String("sqlite"))
        BenchSQLite();
    if (Only.isEmpty() || Only == QLatin1String("postgresql"))
        BenchPostgreSQL();
    if (Only.isEmpty() || Only == QLatin1String("mariadb"))
        BenchMariaDB();
    std::printf("\npeak memory (whole run): %.1f MiB\n", PeakRssKb() / 1024.0);
    return 0;
}
