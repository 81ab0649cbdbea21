// Connect as a user meets it: a whole process that opens a new project and
// connects it to a database (schema read, foreign keys read, the model with its
// relationships built), against the floor of the engine's own client reading the
// same facts (the columns query and the foreign-key query) as a whole process.
// Both run in the same loop, round by round, on SQLite, PostgreSQL and MariaDB,
// each with a database of N tables of 20 columns and a foreign key on every
// fourth table; on the servers another large database (schema) sits beside it.
//
//   bench_schemaload [tables ...] [--runs N] [--neighbour N] [--engines sqlite,pg,my]
//                    default 1000 10000, 7 runs (after 2 not timed), a neighbour of 10000 tables, all three
//
// The servers are used when their variables are set (source /tmp/vbx-servers.env
// or eval "$(.ci/servers.sh start)"); the bench drops what it created.
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/SchemaForeignKeys.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "benchdb.h"
#include "benchutil.h"
#include <cstdio>
#include <functional>

namespace {

constexpr int Columns = 20;
constexpr double Goal = 1.5;
int Runs = 7;
constexpr int WarmUp = 2;
int Neighbour = 10000;
QStringList Engines{QStringLiteral("sqlite"), QStringLiteral("pg"), QStringLiteral("my")};
// The children's settings folder, made once, as the program's own is there before it connects.
QString ConfigFolder;

bool RunProcess(const QString &Program, const QStringList &Args, const QProcessEnvironment &Env)
{
    QProcess p;
    p.setProcessEnvironment(Env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(Program, Args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("    %s failed: %s\n", qPrintable(Program), p.readAllStandardError().left(400).constData());
        return false;
    }
    return true;
}

double Seconds(const std::function<bool()> &Run, bool &Ok)
{
    QElapsedTimer t;
    t.start();
    Ok = Run() && Ok;
    return t.nsecsElapsed() / 1e9;
}

// One engine at one size: the child process connecting, then the client, round by round.
void Compare(const char *Engine, int Tables, const QString &ChildArg, const QString &Client, const QStringList &ClientArgs,
             const QProcessEnvironment &Env)
{
    const QString program = QStandardPaths::findExecutable(Client);
    if (program.isEmpty()) {
        std::printf("  %s: %s not found, no floor\n", Engine, qPrintable(Client));
        return;
    }
    std::vector<double> ours, floor;
    bool ok = true;
    // Two rounds not timed first: the server settles after the fixture was made
    // (its caches, its writing of the new tables) before either side is timed.
    for (int r = 0; r < WarmUp + Runs && ok; ++r) {
        const double o = Seconds([&] {
            return RunProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), ChildArg, ConfigFolder}, Env);
        }, ok);
        const double f = Seconds([&] { return RunProcess(program, ClientArgs, Env); }, ok);
        if (r >= WarmUp) {
            ours.push_back(o);
            floor.push_back(f);
        }
    }
    if (!ok)
        return;
    const double o = Median(ours), f = Median(floor);
    std::printf("  %-10s %6d tables  Connect %7.3f s   floor (%s: columns + keys) %7.3f s   ratio %5.2fx   goal <= %.1fx: %s\n",
                Engine, Tables, o, qPrintable(Client), f, o / f, Goal, o / f <= Goal ? "ok" : "SLOW");
}

// ---- the child: New project, Connect, exit ----

TKXPConnection ServerConnection(const QString &Engine)
{
    TKXPConnection c;
    const bool pg = Engine == QLatin1String("pg");
    const auto var = [pg](const char *Name) { return qEnvironmentVariable((QByteArray(pg ? "VBX_PG_" : "VBX_MY_") + Name).constData()); };
    c.Type = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL");
    c.Host = var("HOST");
    c.Port = var("PORT").toInt();
    c.User = var("USER");
    c.Password = var("PASSWORD");
    c.DatabaseName = var("DB");
    return c;
}

int Child(const QString &Arg, const QString &Config)
{
    const QString engine = Arg.section(QLatin1Char(':'), 0, 0);
    const QString where = Arg.section(QLatin1Char(':'), 1);
    TKXPConnection c;
    if (engine == QLatin1String("sqlite")) {
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = where;
    } else {
        c = ServerConnection(engine);
        if (engine == QLatin1String("pg"))
            c.Schema = where;
        else
            c.DatabaseName = where;
    }
    c.Name = QStringLiteral("bench");
    KXP app;
    app.SetConfigFolder(Config);
    app.NewProject(QStringLiteral("bench"));
    if (!app.Connect(c) || app.Project()->RelationshipCount() == 0) {
        std::fprintf(stderr, "Connect: %s\n", qPrintable(app.LastError));
        return 1;
    }
    return 0;
}

// ---- fixtures ----

bool Fill(const QSqlDatabase &Db, int Tables, const QString &Prefix, QString &Error)
{
    QSqlQuery q(Db);
    for (int t = 0; t < Tables; ++t)
        if (!q.exec(BenchCreateTable(t, Prefix, Columns))) {
            Error = q.lastError().text();
            return false;
        }
    return true;
}

void BenchSQLite(int Tables)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-create"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=OFF"));
        db.transaction();
        QString error;
        if (!Fill(db, Tables, QString(), error)) {
            std::printf("  SQLite fixture: %s\n", qPrintable(error));
            return;
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
    const QString columns = QStringLiteral(
        "SELECT m.name, m.type, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden "
        "FROM sqlite_master AS m JOIN pragma_table_xinfo(m.name) AS p WHERE m.type IN ('table', 'view') AND p.hidden <> 1 "
        "ORDER BY m.name, p.cid");
    Compare("SQLite", Tables, QStringLiteral("sqlite:") + file, QStringLiteral("sqlite3"),
            {QStringLiteral("-readonly"), file, columns + QStringLiteral("; ") + ForeignKeyQueries(TDbEngine::SQLite, nullptr).join(QStringLiteral("; ")) + QLatin1Char(';')},
            QProcessEnvironment::systemEnvironment());
}

TDbOpenParams ServerParams(bool Pg)
{
    const TKXPConnection c = ServerConnection(Pg ? QStringLiteral("pg") : QStringLiteral("my"));
    TDbOpenParams p;
    p.Engine = Pg ? TDbEngine::PostgreSQL : TDbEngine::MySQL;
    p.Server = c.Host;
    p.Port = QString::number(c.Port);
    p.User = c.User;
    p.Password = c.Password;
    p.Database = c.DatabaseName;
    return p;
}

void BenchPostgreSQL(const QList<int> &Sizes)
{
    if (qEnvironmentVariableIsEmpty("VBX_PG_HOST")) {
        std::printf("  PostgreSQL: skipped (source /tmp/vbx-servers.env first)\n");
        return;
    }
    const TDbOpenParams p = ServerParams(true);
    TDbHandle h;
    QString error;
    if (!OpenDatabase(p, h, error)) {
        std::printf("  PostgreSQL: %s\n", qPrintable(error));
        return;
    }
    const qint64 pid = QCoreApplication::applicationPid();
    const QString neighbour = QStringLiteral("vbx_bench_beside_%1").arg(pid);
    // A fixture that fails is dropped as far as it was made.
    if (Neighbour > 0 && !MakePgBenchSchema(h.Database(), neighbour, Neighbour)) {
        DropPgSchema(h.Database(), neighbour);
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), p.Password);   // never on the command line
    for (const int n : Sizes) {
        const QString schema = QStringLiteral("vbx_bench_load_%1").arg(pid);
        if (!MakePgBenchSchema(h.Database(), schema, n)) {
            DropPgSchema(h.Database(), schema);
            break;
        }
        // Defaults are read by key, as the loader reads them: joined, pg_attrdef can be
        // planned as a loop over every default of the server (seconds beside new tables).
        // A default names no column: it is deparsed without its table, which the
        // server would otherwise open for each default (a generated column's
        // expression, which names columns, is no default).
        const QString columns = QStringLiteral(
            "SELECT c.relname, c.relkind, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
            "CASE WHEN a.attgenerated <> '' THEN NULL WHEN a.atthasdef THEN (SELECT pg_get_expr(d.adbin, 0) FROM pg_attrdef d "
            "WHERE d.adrelid = c.oid AND d.adnum = a.attnum) END, a.attgenerated <> '' FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "WHERE n.nspname = '%1' AND c.relkind IN ('r', 'v') ORDER BY c.relname, a.attnum").arg(schema);
        QString keys = ForeignKeyQueries(TDbEngine::PostgreSQL, nullptr).join(QStringLiteral("; "));
        keys.replace(QLatin1Char('?'), QStringLiteral("'%1'").arg(schema));
        Compare("PostgreSQL", n, QStringLiteral("pg:") + schema, QStringLiteral("psql"),
                {QStringLiteral("-h"), p.Server, QStringLiteral("-p"), p.Port, QStringLiteral("-U"), p.User, QStringLiteral("-X"),
                 QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-d"), p.Database, QStringLiteral("-c"), columns,
                 QStringLiteral("-c"), keys},
                env);
        DropPgSchema(h.Database(), schema);
    }
    DropPgSchema(h.Database(), neighbour);
}

bool MakeMyDatabase(const QSqlDatabase &Db, const QString &Name, int Tables)
{
    QSqlQuery q(Db);
    const QString quoted = QuoteIdentifier(TDbEngine::MySQL, Name);
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted));
    QString error;
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(quoted)) || !Fill(Db, Tables, quoted + QLatin1Char('.'), error)) {
        std::printf("  MariaDB fixture: %s%s\n", qPrintable(q.lastError().text()), qPrintable(error));
        return false;
    }
    return true;
}

void BenchMariaDB(const QList<int> &Sizes)
{
    if (qEnvironmentVariableIsEmpty("VBX_MY_HOST")) {
        std::printf("  MariaDB: skipped (source /tmp/vbx-servers.env first)\n");
        return;
    }
    const TDbOpenParams p = ServerParams(false);
    TDbHandle h;
    QString error;
    if (!OpenDatabase(p, h, error)) {
        std::printf("  MariaDB: %s\n", qPrintable(error));
        return;
    }
    const qint64 pid = QCoreApplication::applicationPid();
    // Databases the test user may create: its own name and a suffix.
    const QString neighbour = QStringLiteral("%1_beside_%2").arg(p.Database).arg(pid);
    const auto drop = [&h](const QString &Name) {
        QSqlQuery(h.Database()).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteIdentifier(TDbEngine::MySQL, Name)));
    };
    // A fixture that fails is dropped as far as it was made.
    if (Neighbour > 0 && !MakeMyDatabase(h.Database(), neighbour, Neighbour)) {
        drop(neighbour);
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), p.Password);   // never on the command line
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb")).isEmpty() ? QStringLiteral("mysql")
                                                                                               : QStringLiteral("mariadb");
    for (const int n : Sizes) {
        const QString database = QStringLiteral("%1_load_%2").arg(p.Database).arg(pid);
        if (!MakeMyDatabase(h.Database(), database, n)) {
            drop(database);
            break;
        }
        const QString columns = QStringLiteral(
            "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_DEFAULT, IS_NULLABLE = 'NO', COLUMN_TYPE, CHARACTER_SET_NAME, "
            "COLUMN_KEY = 'PRI', EXTRA, ORDINAL_POSITION, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
            "NUMERIC_SCALE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()");
        Compare("MariaDB", n, QStringLiteral("my:") + database, client,
                {QStringLiteral("-h"), p.Server, QStringLiteral("-P"), p.Port, QStringLiteral("-u"), p.User, QStringLiteral("-B"),
                 QStringLiteral("-N"), database, QStringLiteral("-e"),
                 columns + QStringLiteral("; ") + ForeignKeyQueries(TDbEngine::MySQL, nullptr).join(QStringLiteral("; "))},
                env);
        drop(database);
    }
    drop(neighbour);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--child"))
        return Child(args[1], args[2]);
    const QTemporaryDir config;
    ConfigFolder = config.path();
    QList<int> sizes;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            Runs = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--engines") && i + 1 < args.size())
            Engines = args[++i].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--neighbour") && i + 1 < args.size())
            Neighbour = qMax(0, args[++i].toInt());
        else if (args[i].toInt() > 0)
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    Title("Connect (new project, schema, foreign keys, the model with its relationships) as a whole process",
          "the engine's client reading the columns and the foreign keys as a whole process, in the same loop");
    std::printf("Connect (new project, schema, keys, model) as a whole process against the engine's client reading the "
                "columns and the foreign keys as a whole process; goal within %.1fx. %d columns a table, a key on every "
                "fourth; %d tables in a database beside it on the servers; median of %d paired runs.\n",
                Goal, Columns, Neighbour, Runs);
    if (Engines.contains(QLatin1String("sqlite")))
        for (const int n : sizes)
            BenchSQLite(n);
    if (Engines.contains(QLatin1String("pg")))
        BenchPostgreSQL(sizes);
    if (Engines.contains(QLatin1String("my")))
        BenchMariaDB(sizes);
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
