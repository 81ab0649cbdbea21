#pragma once
// The generator library's connections to the test servers.
#include "testservers.h"
#include "genlib/SchemaLoader.h"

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
