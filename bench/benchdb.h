#pragma once
// What the database benchmarks share about their servers.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

// Drops a PostgreSQL schema with its tables a hundred at a time: one cascade over
// thousands of tables needs more locks than a default server grants.
inline void DropPgSchema(const QSqlDatabase &Db, const QString &Schema)
{
    QSqlQuery q(Db);
    q.exec(QStringLiteral("SET client_min_messages = warning"));
    QStringList names;
    q.exec(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE n.nspname = '%1' AND c.relkind = 'r' ORDER BY c.relname DESC").arg(Schema));
    while (q.next())
        names << QStringLiteral("%1.%2").arg(Schema, q.value(0).toString());
    for (qsizetype i = 0; i < names.size(); i += 100)
        q.exec(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(names.mid(i, 100).join(QStringLiteral(", "))));
    q.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
}

// The name of table I of a fixture: t00000, t00001 ...
inline QString BenchTableName(int I)
{
    return QStringLiteral("t%1").arg(I, 5, 10, QLatin1Char('0'));
}

// Table I of a fixture of Columns columns of the usual types; every fourth refers
// to the one before it. Prefix: the schema or database and a dot, or nothing.
inline QString BenchCreateTable(int I, const QString &Prefix, int Columns = 20)
{
    QStringList cols{QStringLiteral("id INTEGER PRIMARY KEY")};
    static const char *const types[] = {"VARCHAR(50)", "DECIMAL(10,2)", "DATE", "TIMESTAMP NULL", "TEXT", "BIGINT", "BOOLEAN", "CHAR(8)"};
    for (int c = 1; c < Columns - 1; ++c)
        cols << QStringLiteral("c%1 %2%3").arg(c).arg(QLatin1String(types[c % 8]),
                                                      c % 8 == 0 ? QStringLiteral(" NOT NULL DEFAULT '0'") : QString());
    cols << QStringLiteral("ref INTEGER");
    if (I % 4 == 3)
        cols << QStringLiteral("FOREIGN KEY (ref) REFERENCES %1%2(id)").arg(Prefix, BenchTableName(I - 1));
    return QStringLiteral("CREATE TABLE %1%2 (%3)").arg(Prefix, BenchTableName(I), cols.join(QStringLiteral(", ")));
}

// A new PostgreSQL schema of Tables tables (BenchCreateTable), a hundred to a
// transaction; false when the server refused (the message is printed).
inline bool MakePgBenchSchema(const QSqlDatabase &Db, const QString &Schema, int Tables)
{
    DropPgSchema(Db, Schema);
    QSqlQuery q(Db);
    q.exec(QStringLiteral("CREATE SCHEMA %1").arg(Schema));
    QStringList batch;
    for (int t = 0; t < Tables; ++t) {
        batch << BenchCreateTable(t, Schema + QLatin1Char('.'));
        if (batch.size() == 100 || t == Tables - 1) {
            if (!q.exec(QStringLiteral("BEGIN; ") + batch.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT"))) {
                std::printf("  PostgreSQL fixture: %s\n", qPrintable(q.lastError().text()));
                return false;
            }
            batch.clear();
        }
    }
    return true;
}
