#pragma once
// Plain description of a database schema as read from the catalog, before it is
// merged into the project's object model.
#include <QString>
#include <QList>
#include <QStringList>


struct TSchemaField {
    QString Name;
    int AdoType = 0;        // ADO DataTypeEnum code
    QString NativeType;     // the engine's own type name
    qint64 Size = 0;        // characters or bytes; 0 when not fixed
    int Precision = 0;
    int Scale = 0;
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    bool NotNull = false;
    bool Supported = true;  // false for types the designer cannot handle
    bool Generated = false; // computed by the database from other columns: read, never written
    int Attributes = 0;     // ADO field attributes (bit 4 / bit 8: updatable)
    QString DefaultValue;
    QString SourceTable;    // a query's result column: the table it comes from, when the driver tells
};
Q_DECLARE_TYPEINFO(TSchemaField, Q_RELOCATABLE_TYPE);

// A foreign key of a table (the detail) that points at another table or itself
// (the master). MasterFields pair with DetailFields by position.
struct TSchemaForeignKey {
    QString Name;
    QString MasterTable;
    QStringList MasterFields;
    QStringList DetailFields;
    bool CascadeUpdate = false;   // ON UPDATE CASCADE
    bool CascadeDelete = false;   // ON DELETE CASCADE
};

struct TSchemaTable {
    QString Name;
    QString Schema;
    bool IsView = false;
    QString ViewSql;
    QList<TSchemaField> Fields;
    QString Error;          // set when the object's columns could not be read (e.g. a broken view)
    // The table's own foreign keys (it is their detail). ForeignKeysRead is false
    // when the reader did not read them: nothing is then known of them.
    QList<TSchemaForeignKey> ForeignKeys;
    bool ForeignKeysRead = false;
    // The types of the columns the database computes (a view's expressions)
    // were not read in time: they are given as text, and an object the project
    // already has keeps the columns it has.
    bool Untyped = false;
};
Q_DECLARE_TYPEINFO(TSchemaTable, Q_RELOCATABLE_TYPE);

struct TSchema {
    QList<TSchemaTable> Tables;
    // Through ODBC: the character the driver encloses identifiers in (a blank when
    // the engine does not quote them); empty when the reader does not tell.
    QString IdentifierQuote;
    // The server's version as one number (PostgreSQL's server_version_num, MySQL's
    // major * 10000 + minor * 100 + patch); empty when the reader does not tell.
    QString ServerVersion;
    // Remarks of the reader for the user (the views it could not type in time), one a line.
    QStringList Notes;
};

