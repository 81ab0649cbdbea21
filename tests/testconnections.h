#pragma once
// The generator library's connections to the test servers.
#include "testservers.h"
#include "genlib/DbConnect.h"
#include "genlib/SchemaLoader.h"
#include <QFile>

// The connection Name to the SQLite file.
inline TKXPConnection SqliteConnection(const QString &Name, const QString &File)
{
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.Name = Name;
    c.PhysicalPath = File;
    return c;
}

// PostgreSQL, its objects read from Schema.
inline TKXPConnection PgTestConnection(const QString &Schema)
{
    TKXPConnection c;
    c.Type = QStringLiteral("PostgreSQL");
    c.Host = EnvVar("VBX_PG_HOST");
    c.Port = EnvVar("VBX_PG_PORT").toInt();
    c.User = EnvVar("VBX_PG_USER");
    c.Password = EnvVar("VBX_PG_PASSWORD");
    c.DatabaseName = EnvVar("VBX_PG_DB");
    c.Schema = Schema;
    return c;
}

// MariaDB, its objects read from Database.
inline TKXPConnection MyTestConnection(const QString &Database)
{
    TKXPConnection c;
    c.Type = QStringLiteral("MySQL");
    c.Host = EnvVar("VBX_MY_HOST");
    c.Port = EnvVar("VBX_MY_PORT").toInt();
    c.User = EnvVar("VBX_MY_USER");
    c.Password = EnvVar("VBX_MY_PASSWORD");
    c.DatabaseName = Database;
    return c;
}

// How the library opens engine E: the SQLite file SqliteFile, or the test
// server's account and Database (the server's test database when empty).
inline TDbOpenParams TestOpenParams(TDbEngine E, const QString &SqliteFile, const QString &Database = QString())
{
    TDbOpenParams p;
    p.Engine = E;
    if (E == TDbEngine::SQLite) {
        p.Database = SqliteFile;
        return p;
    }
    const char *prefix = E == TDbEngine::MySQL ? "VBX_MY_" : "VBX_PG_";
    const auto var = [prefix](const char *Name) { return EnvVar((QByteArray(prefix) + Name).constData()); };
    p.Server = var("HOST");
    p.Port = var("PORT");
    p.User = var("USER");
    p.Password = var("PASSWORD");
    p.Database = Database.isEmpty() ? var("DB") : Database;
    return p;
}

// Runs Sql on the test server of engine E, in its test database.
inline bool RunOnTestServer(TDbEngine E, const QStringList &Sql, QString &Error)
{
    TDbHandle h;
    return OpenDatabase(TestOpenParams(E, QString()), h, Error) && RunAll(h.Database(), Sql, Error);
}

// The statements that make the PostgreSQL schema Schema afresh, empty, and the
// connection's default.
inline QStringList FreshPgSchemaSql(const QString &Schema)
{
    const QString s = QuoteIdentifier(TDbEngine::PostgreSQL, Schema);
    return {QStringLiteral("SET client_min_messages TO WARNING"), QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(s),
            QStringLiteral("CREATE SCHEMA %1").arg(s), QStringLiteral("SET search_path TO %1").arg(s)};
}

// The project's connection Name to what Params open: its objects read from
// PgSchema on PostgreSQL and from MyDatabase on MariaDB.
inline TKXPConnection TestProjectConnection(const TDbOpenParams &Params, const QString &Name, const QString &PgSchema,
                                            const QString &MyDatabase)
{
    TKXPConnection c;
    c.Name = Name;
    switch (Params.Engine) {
    case TDbEngine::SQLite:
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = Params.Database;
        return c;
    case TDbEngine::PostgreSQL:
        c.Type = QStringLiteral("PostgreSQL");
        c.Schema = PgSchema;
        c.DatabaseName = Params.Database;
        break;
    default:
        c.Type = QStringLiteral("MySQL");
        c.DatabaseName = MyDatabase;
        break;
    }
    c.Host = Params.Server;
    c.Port = Params.Port.toInt();
    c.User = Params.User;
    c.Password = Params.Password;
    return c;
}

// A database of the test's own on each engine for one fixture on SQLite, PostgreSQL
// and MariaDB: the SQLite file, a schema on PostgreSQL, a database on MariaDB.
struct TOwnEngineDbs {
    QString SqliteFile, PgSchema, MyDatabase;

    // The SQLite file, or the test server's account and test database.
    TDbOpenParams Params(TDbEngine E) const { return TestOpenParams(E, SqliteFile); }

    TKXPConnection Connection(TDbEngine E, const QString &Name) const
    {
        return TestProjectConnection(Params(E), Name, PgSchema, MyDatabase);
    }

    // Makes the engine's own database (schema) afresh, empty.
    bool Make(TDbEngine E, QString &Error) const
    {
        if (E == TDbEngine::SQLite) {
            QFile f(SqliteFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                Error = f.errorString();
                return false;
            }
            return true;
        }
        TDbHandle h;
        if (!OpenDatabase(Params(E), h, Error))
            return false;
        const QString my = QuoteIdentifier(TDbEngine::MySQL, MyDatabase);
        return RunAll(h.Database(),
                      E == TDbEngine::PostgreSQL ? FreshPgSchemaSql(PgSchema)
                                                 : QStringList{QStringLiteral("DROP DATABASE IF EXISTS %1").arg(my),
                                                               QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(my)},
                      Error);
    }

    // Runs statements in the engine's own database (schema), on a connection whose
    // default it is.
    bool Run(TDbEngine E, QStringList Sql, QString &Error) const
    {
        TDbHandle h;
        if (!OpenDatabase(Params(E), h, Error))
            return false;
        if (E == TDbEngine::PostgreSQL)
            Sql.prepend(QStringLiteral("SET search_path TO %1").arg(PgSchema));
        if (E == TDbEngine::MySQL)
            Sql.prepend(QStringLiteral("USE %1").arg(QuoteIdentifier(E, MyDatabase)));
        return RunAll(h.Database(), Sql, Error);
    }

    // Drops the server engine's own database (schema); what fails is left.
    void Drop(TDbEngine E) const
    {
        QString error;
        TDbHandle h;
        if (E == TDbEngine::SQLite || !OpenDatabase(Params(E), h, error))
            return;
        RunAll(h.Database(),
               {E == TDbEngine::PostgreSQL
                    ? QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema)
                    : QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteIdentifier(TDbEngine::MySQL, MyDatabase))},
               error);
    }
};
