#pragma once
// Plain description of a database schema as read from the catalog, before it is
// merged into the project's object model.
#include <QString>
#include <QList>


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
    QString DefaultValue;
    int Attributes = 0;     // ADO field attributes (bit 4 / bit 8: updatable)
};

struct TSchemaTable {
    QString Name;
    QString Schema;
    bool IsView = false;
    QString ViewSql;
    QList<TSchemaField> Fields;
    QString Error;          // set when the object's columns could not be read (e.g. a broken view)
};

struct TSchema {
    QList<TSchemaTable> Tables;
};

