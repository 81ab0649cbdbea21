// What reading the foreign keys adds to a schema load: LoadSchema of a database of
// many tables of 20 columns, each with a key to the table before it (every tenth a composite
// key to a table with a two-column primary key), beside ReadForeignKeys alone on
// the same connection.
//
//   bench_foreignkeys [TABLES] [--runs N]     default 1000 tables, 5 runs
//
// SQLite always runs; PostgreSQL and MariaDB when their VBX_PG_* / VBX_MY_*
// variables are set (as .ci/servers.sh start exports them). They work in the
// schema "vbx_bench_fk" / the database VBX_MY_DB + "_bench_fk", dropped again at the end.
//
// Goal: the keys add under 20 % to the load without them.
#include "genlib/DbConnect.h"
#include "genlib/SchemaForeignKeys.h"
#include "genlib/SchemaLoader.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

int Tables = 1000;
int Runs = 5;

double Median(const std::function<bool()> &Run, bool &Ok)
{
    QList<double> times;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        Ok = Run();
        times << t.nsecsElapsed() / 1e6;
        if (!Ok)
            return 0;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

QStringList FixtureSql(TDbEngine E)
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
        if (t > 0)
            cols += QStringLiteral(", CONSTRAINT fk_prev_%1 FOREIGN KEY (prev) REFERENCES t%2 (id)").arg(t).arg(t - 1, 5, 10, QLatin1Char('0'));
        if (t % 10 == 0)
            cols += QStringLiteral(", CONSTRAINT fk_pair_%1 FOREIGN KEY (pa, pb) REFERENCES pair (a, b)").arg(t);
        sql << QStringLiteral("CREATE TABLE t%1 (%2)").arg(t, 5, 10, QLatin1Char('0')).arg(cols);
    }
    return sql;
}

void Bench(const QString &Title, const TKXPConnection &C, const TDbOpenParams &P)
{
    std::printf("\n%s: %d tables with a key each (every tenth also a composite key)\n", qPrintable(Title), Tables);
    int keys = 0;
    bool ok = false;
    QString error;
    const double load = Median([&] {
        TSchema s;
        if (!LoadSchema(C, s, error))
            return false;
        keys = 0;
        for (const TSchemaTable &t : s.Tables)
            keys += int(t.ForeignKeys.size());
        return true;
    }, ok);
    if (!ok) {
        std::printf("  LoadSchema failed: %s\n", qPrintable(error));
        return;
    }
    TSchema base;
    LoadSchema(C, base, error);
    TDbHandle h;
    if (P.Engine != TDbEngine::Odbc && !OpenDatabase(P, h, error)) {
        std::printf("  open failed: %s\n", qPrintable(error));
        return;
    }
    const double fk = Median([&] {
        TSchema s = base;
        return ReadForeignKeys(P, h, nullptr, s, error);
    }, ok);
    if (!ok) {
        std::printf("  ReadForeignKeys failed: %s\n", qPrintable(error));
        return;
    }
    const double without = std::max(load - fk, 0.001);
    std::printf("  %-40s %10.1f ms median (%d foreign keys)\n", "LoadSchema with foreign keys", load, keys);
    std::printf("  %-40s %10.1f ms median\n", "of which ReadForeignKeys", fk);
    std::printf("  goal: keys add under 20 %%              %-6s %.1f %%\n", fk <= without * 0.2 ? "met" : "MISSED", 100.0 * fk / without);
}

bool Run(const TDbOpenParams &P, const QStringList &Sql, QString &Error)
{
    TDbHandle h;
    if (!OpenDatabase(P, h, Error))
        return false;
    QSqlDatabase db = h.Database();
    db.transaction();
    for (const QString &s : Sql) {
        QSqlQuery q(db);
        if (!q.exec(s)) {
            Error = s + QStringLiteral(": ") + q.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit() || true;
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
    c.Type = Type;
    c.Host = P.Server;
    c.Port = P.Port.toInt();
    c.User = P.User;
    c.Password = P.Password;
    c.DatabaseName = P.Database;
    c.Schema = P.Schema;
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("Measures: %s. Floor: %s. Each figure is printed beside its floor.\n", "what reading the foreign keys adds to LoadSchema", "LoadSchema without the keys");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            Runs = std::max(1, args[++i].toInt());
        else if (args[i].toInt() > 0)
            Tables = args[i].toInt();
    }
    QString error;
    {
        QTemporaryDir dir;
        TDbOpenParams p;
        p.Engine = TDbEngine::SQLite;
        p.Database = dir.filePath(QStringLiteral("fk.db"));
        QFile f(p.Database);
        f.open(QIODevice::WriteOnly);
        f.close();
        if (!Run(p, FixtureSql(TDbEngine::SQLite), error))
            std::printf("SQLite fixture failed: %s\n", qPrintable(error));
        else {
            TKXPConnection c;
            c.Type = QStringLiteral("SQLITE");
            c.PhysicalPath = p.Database;
            Bench(QStringLiteral("SQLite"), c, p);
        }
    }
    if (!qEnvironmentVariable("VBX_PG_HOST").isEmpty()) {
        TDbOpenParams p = ServerParams(TDbEngine::PostgreSQL, "VBX_PG_");
        QStringList sql{QStringLiteral("DROP SCHEMA IF EXISTS vbx_bench_fk CASCADE"), QStringLiteral("CREATE SCHEMA vbx_bench_fk"),
                        QStringLiteral("SET search_path TO vbx_bench_fk")};
        sql << FixtureSql(TDbEngine::PostgreSQL);
        if (!Run(p, sql, error))
            std::printf("PostgreSQL fixture failed: %s\n", qPrintable(error));
        else {
            p.Schema = QStringLiteral("vbx_bench_fk");
            Bench(QStringLiteral("PostgreSQL"), ConnectionOf(p, QStringLiteral("PostgreSQL")), p);
        }
        p.Schema.clear();
        Run(p, {QStringLiteral("DROP SCHEMA IF EXISTS vbx_bench_fk CASCADE")}, error);
    }
    if (!qEnvironmentVariable("VBX_MY_HOST").isEmpty()) {
        TDbOpenParams p = ServerParams(TDbEngine::MySQL, "VBX_MY_");
        const QString name = p.Database + QStringLiteral("_bench_fk");
        QStringList sql{QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), QStringLiteral("CREATE DATABASE %1").arg(name),
                        QStringLiteral("USE %1").arg(name)};
        sql << FixtureSql(TDbEngine::MySQL);
        if (!Run(p, sql, error))
            std::printf("MariaDB fixture failed: %s\n", qPrintable(error));
        else {
            TDbOpenParams q = p;
            q.Database = name;
            Bench(QStringLiteral("MariaDB"), ConnectionOf(q, QStringLiteral("MySQL")), q);
        }
        Run(p, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name)}, error);
    }
    return 0;
}
