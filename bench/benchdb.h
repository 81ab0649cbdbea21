#pragma once
// What the database benchmarks share about their servers.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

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
