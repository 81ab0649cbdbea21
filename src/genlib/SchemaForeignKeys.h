#pragma once
// Reads the foreign keys of a database into the tables of a schema already read
// from its catalog, with a fixed number of catalog queries per engine: SQLite 1
// (pragma_foreign_key_list joined to sqlite_master), PostgreSQL 1 (pg_constraint),
// MariaDB/MySQL 2 (information_schema.KEY_COLUMN_USAGE, then
// REFERENTIAL_CONSTRAINTS, each filtered by the connection's schema), Oracle 1. Through
// ODBC the same queries run when the engine behind the data source is one of
// these; for other engines SQLForeignKeys is called per table, the ODBC API having
// no whole-database form of it.
#include "genlib/DbConnect.h"
#include "genlib/SchemaTypes.h"

// Fills ForeignKeys and sets ForeignKeysRead of every table (not view) of Schema.
// Handle is the open connection for the Qt engines; ODBC opens its own. Only keys
// whose master table is in the same schema are kept. On failure the tables stay
// without foreign keys (ForeignKeysRead false), Error says why and false is
// returned: the schema itself is still sound.
bool ReadForeignKeys(const TDbOpenParams &Params, const TDbHandle &Handle, const QStringList *Tables, TSchema &Schema,
                     QString &Error);

// The foreign keys of a PostgreSQL database, or of a named MariaDB/MySQL database,
// read on a connection of their own, so
// that they come while another connection reads the columns; applied to the schema
// once its tables are read. Ok false (with Error) for other engines or when that
// connection could not be had: ReadForeignKeys then reads them as usual.
struct TForeignKeyRows {
    bool Ok = false;
    QString Error;
    QList<QStringList> Rows;
};
// Whether the keys of that connection can be read ahead (before the tables are known).
bool CanReadForeignKeysAhead(const TDbOpenParams &Params);
void ReadForeignKeyRows(const TDbOpenParams &Params, const QStringList *Tables, TForeignKeyRows &Out);
// What ReadForeignKeys does with rows read ahead.
bool ApplyForeignKeyRows(const TForeignKeyRows &Rows, TSchema &Schema, QString &Error);

// The catalog statements ReadForeignKeys runs on a Qt engine (SQLite, PostgreSQL,
// MariaDB/MySQL, Oracle; none for others), in turn: one, or for MariaDB/MySQL the
// key columns and then the keys' rules. Their markers take the schema (PostgreSQL,
// Oracle) and then the names of Tables, when Tables is given and holds at most
// 1,000 names.
QStringList ForeignKeyQueries(TDbEngine Engine, const QStringList *Tables);
