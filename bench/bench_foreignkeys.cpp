// What the foreign keys cost a user who connects: KXP::Connect (the schema read and
// the model with its relationships built) on a database of many tables of 20
// columns, each with a key to the table before it (every tenth also a composite key
// to a table with a two-column primary key), beside Connect on the same tables
// without any key. The two are connected in turn, round by round, so both meet the
// machine alike; the ratio of their medians is what the keys add.
//
//   bench_foreignkeys [tables ...] [--runs N] [--engines sqlite,pg,my]
//                                                 default 1000 10000 tables, 5 runs
//                                                 (after one not timed), every engine
//
// SQLite runs unless left out of --engines; PostgreSQL and MariaDB when their VBX_PG_* /
// VBX_MY_* variables are set (as .ci/servers.sh start exports them). SQLite takes
// longer for each table it creates the more it holds: its two databases of 50,000
// tables take longer to build than a run is worth; leave it out there. They work in the
// schemas "vbx_bench_fk" and "vbx_bench_nofk" / the databases VBX_MY_DB + "_bench_fk"
// and + "_bench_nofk", dropped again at the end.
//
// Goal: Connect with the keys within 1.2x of Connect without them (the keys add
// under 20 %).
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchdb.h"
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double Goal = 1.2;
int Runs = 5;
QStringList Engines{QStringLiteral("sqlite"), QStringLiteral("pg"), QStringLiteral("my")};
QString ConfigFolder;

double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

// The tables of the fixture; Keys: with their foreign keys, else the same tables without.
QStringList FixtureSql(TDbEngine E, int Tables, bool Keys)
{
    const QString integer = E == TDbEngine::MySQL ? QStringLiteral("INT") : QStringLiteral("INTEGER");
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE pair (a %1 NOT NULL, b %1 NOT NULL, note VARCHAR(20), PRIMARY KEY (a, b))").arg(integer);
    for (int t = 0; t < Tables; ++t) {
        // 20 columns, as the schema loading benchmark's tables have.
        QString cols = QStringLiteral("id %1 NOT NULL PRIMARY KEY, prev %1, pa %1, pb %1, name VARCHAR(50), amount DECIMAL(10,2), "
                                      "born DATE").arg(integer);
        for (int c = 1; c <= 13; ++c)
            cols += QStringLiteral(", c%1 %2").arg(c).arg(c % 2 ? QStringLiteral("VARCHAR(20)") : integer);
        if (Keys && t > 0)
            cols += QStringLiteral(", CONSTRAINT fk_prev_%1 FOREIGN KEY (prev) REFERENCES t%2 (id)").arg(t).arg(t - 1, 5, 10, QLatin1Char('0'));
        if (Keys && t % 10 == 0)
            cols += QStringLiteral(", CONSTRAINT fk_pair_%1 FOREIGN KEY (pa, pb) REFERENCES pair (a, b)").arg(t);
        sql << QStringLiteral("CREATE TABLE t%1 (%2)").arg(t, 5, 10, QLatin1Char('0')).arg(cols);
    }
    return sql;
}

// One Connect of a new project, as the Database tab's Connect runs it; seconds, or
// -1 with Error. Relationships: the relationships the model received.
double ConnectOnce(const TKXPConnection &C, int &Relationships, QString &Error)
{
    KXP lib;
    lib.SetConfigFolder(ConfigFolder);
    lib.NewProject(QStringLiteral("bench"));
    QElapsedTimer t;
    t.start();
    if (!lib.Connect(C)) {
        Error = lib.LastError;
        return -1;
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    Relationships = lib.Project()->RelationshipCount();
    return seconds;
}

void Bench(const char *Engine, int Tables, const TKXPConnection &WithKeys, const TKXPConnection &WithoutKeys)
{
    std::vector<double> with, without;
    int relWith = 0, relWithout = 0;
    QString error;
    // One round of each not timed (the server's and the file's caches), then in turn.
    for (int r = 0; r <= Runs; ++r) {
        const double a = ConnectOnce(WithKeys, relWith, error);
        const double b = a < 0 ? -1 : ConnectOnce(WithoutKeys, relWithout, error);
        if (a < 0 || b < 0) {
            std::printf("  %-10s %6d tables  Connect failed: %s\n", Engine, Tables, qPrintable(error));
            return;
        }
        if (r > 0) {
            with.push_back(a);
            without.push_back(b);
        }
    }
    const double w = Median(with), wo = Median(without);
    const double ratio = wo > 0 ? w / wo : 0;
    std::printf("  %-10s %6d tables  Connect with keys %8.3f s (%d relationships)   floor (Connect without keys) %8.3f s   "
                "ratio %5.2fx   goal <= %.1fx: %s\n",
                Engine, Tables, w, relWith, wo, ratio, Goal, ratio <= Goal ? "ok" : "SLOW");
    if (relWithout != 0)
        std::printf("  %-10s the database without keys gave %d relationships\n", Engine, relWithout);
}

// Runs the statements, a transaction for each thousand: one over tens of thousands
// of new tables needs more locks than a default PostgreSQL server grants.
bool Run(const TDbOpenParams &P, const QStringList &Sql, QString &Error)
{
    TDbHandle h;
    if (!OpenDatabase(P, h, Error))
        return false;
    QSqlDatabase db = h.Database();
    constexpr qsizetype Chunk = 1000;
    for (qsizetype i = 0; i < Sql.size(); i += Chunk) {
        db.transaction();
        for (const QString &s : Sql.mid(i, Chunk)) {
            QSqlQuery q(db);
            if (!q.exec(s)) {
                Error = s + QStringLiteral(": ") + q.lastError().text();
                db.rollback();
                return false;
            }
        }
        db.commit();
    }
    return true;
}

// Drops the benchmark's PostgreSQL schema and its tables.
void DropSchema(const TDbOpenParams &P, const QString &Schema)
{
    TDbHandle h;
    QString error;
    if (OpenDatabase(P, h, error))
        DropPgSchema(h.Database(), Schema);
}

TDbOpenParams ServerParams(TDbEngine E, const char *Prefix)
{
    const auto var = [Prefix](const char *N) { return qEnvironmentVariable((QByteArray(Prefix) + N).constData()); };
    TDbOpenParams p;
    p.Engine = E;
    p.Server = var("HOST");
    p.Port = var("PORT");
    p.User = var("USER");
    p.Password = var("PASSWORD");
    p.Database = var("DB");
    return p;
}

TKXPConnection ConnectionOf(const TDbOpenParams &P, const QString &Type)
{
    TKXPConnection c;
    c.Name = QStringLiteral("bench");
    c.Type = Type;
    c.Host = P.Server;
    c.Port = P.Port.toInt();
    c.User = P.User;
    c.Password = P.Password;
    c.DatabaseName = P.Database;
    c.Schema = P.Schema;
    return c;
}

void SQLite(int Tables)
{
    QTemporaryDir dir;
    TKXPConnection c[2];
    for (int k = 0; k < 2; ++k) {
        TDbOpenParams p;
        p.Engine = TDbEngine::SQLite;
        p.Database = dir.filePath(k == 0 ? QStringLiteral("fk.db") : QStringLiteral("nofk.db"));
        QFile f(p.Database);
        f.open(QIODevice::WriteOnly);
        f.close();
        QString error;
        if (!Run(p, FixtureSql(TDbEngine::SQLite, Tables, k == 0), error)) {
            std::printf("  SQLite fixture failed: %s\n", qPrintable(error));
            return;
        }
        c[k].Name = QStringLiteral("bench");
        c[k].Type = QStringLiteral("SQLITE");
        c[k].PhysicalPath = p.Database;
    }
    Bench("SQLite", Tables, c[0], c[1]);
}

void PostgreSQL(int Tables)
{
    TDbOpenParams p = ServerParams(TDbEngine::PostgreSQL, "VBX_PG_");
    const QString schemas[2] = {QStringLiteral("vbx_bench_fk"), QStringLiteral("vbx_bench_nofk")};
    TKXPConnection c[2];
    QString error;
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
        DropSchema(p, schemas[k]);
        QStringList sql{QStringLiteral("CREATE SCHEMA %1").arg(schemas[k]), QStringLiteral("SET search_path TO %1").arg(schemas[k])};
        sql << FixtureSql(TDbEngine::PostgreSQL, Tables, k == 0);
        ok = Run(p, sql, error);
        TDbOpenParams q = p;
        q.Schema = schemas[k];
        c[k] = ConnectionOf(q, QStringLiteral("PostgreSQL"));
    }
    if (ok)
        Bench("PostgreSQL", Tables, c[0], c[1]);
    else
        std::printf("  PostgreSQL fixture failed: %s\n", qPrintable(error));
    for (const QString &s : schemas)
        DropSchema(p, s);
}

void MariaDB(int Tables)
{
    TDbOpenParams p = ServerParams(TDbEngine::MySQL, "VBX_MY_");
    const QString names[2] = {p.Database + QStringLiteral("_bench_fk"), p.Database + QStringLiteral("_bench_nofk")};
    TKXPConnection c[2];
    QString error;
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
        QStringList sql{QStringLiteral("DROP DATABASE IF EXISTS %1").arg(names[k]), QStringLiteral("CREATE DATABASE %1").arg(names[k]),
                        QStringLiteral("USE %1").arg(names[k])};
        sql << FixtureSql(TDbEngine::MySQL, Tables, k == 0);
        ok = Run(p, sql, error);
        TDbOpenParams q = p;
        q.Database = names[k];
        c[k] = ConnectionOf(q, QStringLiteral("MySQL"));
    }
    if (ok)
        Bench("MariaDB", Tables, c[0], c[1]);
    else
        std::printf("  MariaDB fixture failed: %s\n", qPrintable(error));
    for (const QString &n : names)
        Run(p, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(n)}, error);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Measures: %s. Floor: %s. Each figure is printed beside its floor.\n",
                "Connect (schema read, model and relationships built) of a database whose tables have foreign keys",
                "Connect of the same tables without keys, connected in turn with it");
    QList<int> sizes;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            Runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--engines") && i + 1 < args.size())
            Engines = args[++i].split(QLatin1Char(','));
        else if (args[i].toInt() > 0)
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    QTemporaryDir config;
    ConfigFolder = config.path();
    std::printf("Tables of 20 columns, a key to the table before each (every tenth also a composite key); median of %d rounds "
                "after one not timed. Goal: with keys within %.1fx of without.\n",
                Runs, Goal);
    for (const int n : sizes) {
        if (Engines.contains(QLatin1String("sqlite")))
            SQLite(n);
        if (Engines.contains(QLatin1String("pg")) && !qEnvironmentVariable("VBX_PG_HOST").isEmpty())
            PostgreSQL(n);
        if (Engines.contains(QLatin1String("my")) && !qEnvironmentVariable("VBX_MY_HOST").isEmpty())
            MariaDB(n);
    }
    return 0;
}
