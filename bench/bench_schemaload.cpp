// The schema load a user waits for on Connect, on SQLite and PostgreSQL, at 1,000
// and 10,000 tables of 20 columns with a foreign key on every fourth table. Each
// figure is printed beside its floor as a ratio:
//   in this process:  LoadSchema      / one catalog query through the same Qt driver
//   whole process:    a process that runs LoadSchema once / the engine's own client
//                     (sqlite3, psql) running one catalog query
//
//   bench_schemaload [tables ...] [--runs N]     default 1000 10000, 3 runs
//
// PostgreSQL runs when the test servers' variables are set (eval "$(.ci/servers.sh
// start)"); it works in a schema of its own that it drops at the end.
#include "genlib/DbConnect.h"
#include "genlib/SchemaLoader.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "benchutil.h"
#include <cstdio>
#include <functional>

namespace {

constexpr int Columns = 20;
int Runs = 3;

const QString SqliteQuery = QStringLiteral(
    "SELECT m.name, m.type, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk "
    "FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p "
    "WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid");

QString PgQuery(const QString &Schema)
{
    return QStringLiteral(
               "SELECT c.relname, c.relkind, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
               "pg_get_expr(d.adbin, d.adrelid) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
               "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
               "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
               "WHERE n.nspname = '%1' AND c.relkind IN ('r', 'v') ORDER BY c.relname, a.attnum")
        .arg(Schema);
}

QString TableName(int I)
{
    return QStringLiteral("t%1").arg(I, 5, 10, QLatin1Char('0'));
}

QString CreateTable(int I, bool Pg, const QString &Prefix)
{
    QStringList cols{QStringLiteral("id INTEGER PRIMARY KEY")};
    static const char *const types[] = {"VARCHAR(50)", "DECIMAL(10,2)", "DATE", "TIMESTAMP", "TEXT", "BIGINT", "BOOLEAN", "CHAR(8)"};
    for (int c = 1; c < Columns - 1; ++c)
        cols << QStringLiteral("c%1 %2%3").arg(c).arg(QLatin1String(types[c % 8]),
                                                      c % 4 == 0 ? QStringLiteral(" NOT NULL DEFAULT 0") : QString());
    if (I % 4 == 3)
        cols << QStringLiteral("ref INTEGER REFERENCES %1%2(id)").arg(Prefix, TableName(I - 1));
    else
        cols << QStringLiteral("ref INTEGER");
    Q_UNUSED(Pg);
    return QStringLiteral("CREATE TABLE %1%2 (%3)").arg(Prefix, TableName(I), cols.join(QStringLiteral(", ")));
}

double MedianOf(int Rounds, const std::function<bool()> &Run, bool &Ok)
{
    std::vector<double> t;
    Ok = true;
    for (int i = 0; i < Rounds && Ok; ++i) {
        QElapsedTimer timer;
        timer.start();
        Ok = Run();
        t.push_back(timer.nsecsElapsed() / 1e9);
    }
    return Median(t);
}

bool RunProcess(const QString &Program, const QStringList &Args, const QProcessEnvironment &Env)
{
    QProcess p;
    p.setProcessEnvironment(Env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(Program, Args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("    %s failed: %s\n", qPrintable(Program), p.readAllStandardError().constData());
        return false;
    }
    return true;
}

void Line(const char *What, double Ours, double Floor, const char *FloorName)
{
    std::printf("    %-14s LoadSchema %8.3f s   floor (%s) %8.3f s   ratio %5.2fx\n", What, Ours, FloorName, Floor,
                Floor > 0 ? Ours / Floor : 0.0);
}

// One engine at one size: in process and whole process.
void Compare(const TKXPConnection &C, const TDbOpenParams &P, const QString &Query, const QString &Client,
             const QStringList &ClientArgs, const QProcessEnvironment &Env, const QString &ChildArg)
{
    int objects = 0, fields = 0;
    bool ok = false;
    const double ours = MedianOf(Runs, [&] {
        TSchema s;
        QString e;
        if (!LoadSchema(C, s, e)) {
            std::printf("    LoadSchema failed: %s\n", qPrintable(e));
            return false;
        }
        objects = int(s.Tables.size());
        fields = 0;
        for (const TSchemaTable &t : s.Tables)
            fields += int(t.Fields.size());
        return true;
    }, ok);
    if (!ok)
        return;
    const double floor = MedianOf(Runs, [&] {
        TDbHandle h;
        QString e;
        if (!OpenDatabase(P, h, e))
            return false;
        QSqlQuery q(h.Database());
        q.setForwardOnly(true);
        if (!q.exec(Query))
            return false;
        int rows = 0;
        while (q.next())
            rows += q.value(0).toString().isEmpty() ? 0 : 1;
        return rows > 0;
    }, ok);
    std::printf("  %d objects, %d fields\n", objects, fields);
    Line("in process", ours, ok ? floor : 0, "one query, same driver");

    // Whole processes.
    const double oursProc = MedianOf(Runs, [&] {
        return RunProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), ChildArg},
                          QProcessEnvironment::systemEnvironment());
    }, ok);
    if (!ok)
        return;
    const QString program = QStandardPaths::findExecutable(Client);
    if (program.isEmpty()) {
        std::printf("    %s not found: no whole-process floor\n", qPrintable(Client));
        return;
    }
    const double clientProc = MedianOf(Runs, [&] { return RunProcess(program, ClientArgs, Env); }, ok);
    Line("whole process", oursProc, ok ? clientProc : 0, qPrintable(Client + QStringLiteral(" client")));
}

// ---- the child: one LoadSchema described by its argument ----

int Child(const QString &Arg)
{
    TKXPConnection c;
    if (Arg.startsWith(QLatin1String("sqlite:"))) {
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = Arg.mid(7);
    } else {
        c.Type = QStringLiteral("PostgreSQL");
        c.Host = qEnvironmentVariable("VBX_PG_HOST");
        c.Port = qEnvironmentVariable("VBX_PG_PORT").toInt();
        c.User = qEnvironmentVariable("VBX_PG_USER");
        c.Password = qEnvironmentVariable("VBX_PG_PASSWORD");
        c.DatabaseName = qEnvironmentVariable("VBX_PG_DB");
        c.Schema = Arg.mid(3);
    }
    TSchema s;
    QString e;
    return LoadSchema(c, s, e) && !s.Tables.isEmpty() ? 0 : 1;
}

void BenchSQLite(int Tables)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    TDbOpenParams p;
    p.Engine = TDbEngine::SQLite;
    p.Database = file;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-create"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        db.transaction();
        for (int t = 0; t < Tables; ++t)
            if (!q.exec(CreateTable(t, false, QString()))) {
                std::printf("SQLite fixture: %s\n", qPrintable(q.lastError().text()));
                return;
            }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
    std::printf("\nSQLite, %d tables x %d columns, a foreign key on every fourth\n", Tables, Columns);
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.PhysicalPath = file;
    TDbOpenParams params;
    QString error;
    ParamsFromConnection(c, params, error);
    Compare(c, params, SqliteQuery, QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, SqliteQuery + QLatin1Char(';')},
            QProcessEnvironment::systemEnvironment(), QStringLiteral("sqlite:") + file);
}

bool DropSchema(const QSqlDatabase &Db, const QString &Schema)
{
    QSqlQuery q(Db);
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    // A hundred tables at a time: one cascade over thousands needs more locks than
    // a default server grants.
    QStringList names;
    q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = '%1' AND c.relkind = 'r' ORDER BY c.relname DESC").arg(Schema));
    while (q.next())
        names << QStringLiteral("%1.%2").arg(Schema, q.value(0).toString());
    for (qsizetype i = 0; i < names.size(); i += 100)
        q.exec(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(names.mid(i, 100).join(QStringLiteral(", "))));
    return q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
}

void BenchPostgreSQL(int Tables)
{
    if (qEnvironmentVariableIsEmpty("VBX_PG_HOST")) {
        std::printf("\nPostgreSQL: skipped (eval \"$(.ci/servers.sh start)\" first)\n");
        return;
    }
    TDbOpenParams p;
    p.Engine = TDbEngine::PostgreSQL;
    p.Server = qEnvironmentVariable("VBX_PG_HOST");
    p.Port = qEnvironmentVariable("VBX_PG_PORT");
    p.User = qEnvironmentVariable("VBX_PG_USER");
    p.Password = qEnvironmentVariable("VBX_PG_PASSWORD");
    p.Database = qEnvironmentVariable("VBX_PG_DB");
    const QString schema = QStringLiteral("vbx_bench_load_%1").arg(QCoreApplication::applicationPid());
    {
        TDbHandle h;
        QString error;
        if (!OpenDatabase(p, h, error)) {
            std::printf("\nPostgreSQL: %s\n", qPrintable(error));
            return;
        }
        DropSchema(h.Database(), schema);
        QSqlQuery q(h.Database());
        q.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        QStringList batch;
        for (int t = 0; t < Tables; ++t) {
            batch << CreateTable(t, true, schema + QLatin1Char('.'));
            if (batch.size() == 100 || t == Tables - 1) {
                if (!q.exec(QStringLiteral("BEGIN; ") + batch.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT"))) {
                    std::printf("PostgreSQL fixture: %s\n", qPrintable(q.lastError().text()));
                    DropSchema(h.Database(), schema);
                    return;
                }
                batch.clear();
            }
        }
    }
    std::printf("\nPostgreSQL, %d tables x %d columns, a foreign key on every fourth\n", Tables, Columns);
    TKXPConnection c;
    c.Type = QStringLiteral("PostgreSQL");
    c.Host = p.Server;
    c.Port = p.Port.toInt();
    c.User = p.User;
    c.Password = p.Password;
    c.DatabaseName = p.Database;
    c.Schema = schema;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), p.Password); // never on the command line
    const QStringList args{QStringLiteral("-h"), p.Server, QStringLiteral("-p"), p.Port, QStringLiteral("-U"), p.User,
                           QStringLiteral("-X"), QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-d"), p.Database,
                           QStringLiteral("-c"), PgQuery(schema)};
    Compare(c, p, PgQuery(schema), QStringLiteral("psql"), args, env, QStringLiteral("pg:") + schema);
    TDbHandle h;
    QString error;
    if (!OpenDatabase(p, h, error) || !DropSchema(h.Database(), schema))
        std::printf("  clean-up failed: %s\n", qPrintable(error));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--child"))
        return Child(args[1]);
    QList<int> sizes;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            Runs = qMax(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    std::printf("Schema load beside its floors, median of %d runs\n", Runs);
    for (const int n : sizes) {
        BenchSQLite(n);
        BenchPostgreSQL(n);
    }
    std::printf("\npeak memory %.1f MB\n", PeakMb());
    return 0;
}
