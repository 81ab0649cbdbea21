#pragma once
// Schemas made by the tests themselves, for the library's connect and
// synchronise paths without a database.
#include "genlib/SchemaTypes.h"
#include <QList>
#include <QStringList>

// A table of INTEGER fields with the given foreign keys (read from the database).
inline TSchemaTable Table(const QString &Name, const QStringList &Fields, const QList<TSchemaForeignKey> &Keys = {})
{
    TSchemaTable t;
    t.Name = Name;
    for (const QString &f : Fields) {
        TSchemaField sf;
        sf.Name = f;
        sf.AdoType = 3;
        sf.NativeType = QStringLiteral("INTEGER");
        t.Fields << sf;
    }
    t.ForeignKeys = Keys;
    t.ForeignKeysRead = true;
    return t;
}

// A foreign key to Master, its field pairs in order.
inline TSchemaForeignKey Key(const QString &Master, const QStringList &MasterFields, const QStringList &DetailFields)
{
    TSchemaForeignKey k;
    k.Name = QStringLiteral("fk_") + Master;
    k.MasterTable = Master;
    k.MasterFields = MasterFields;
    k.DetailFields = DetailFields;
    return k;
}

// A table (or view) of Fields VARCHAR(50) columns "field_0", "field_1" ..., the
// first one the key: the shape of the large projects of suites and benchmarks.
inline TSchemaTable WideTable(const QString &Name, int Fields, bool IsView)
{
    TSchemaTable table;
    table.Name = Name;
    table.IsView = IsView;
    table.Fields.reserve(Fields);
    for (int f = 0; f < Fields; ++f) {
        TSchemaField field{QStringLiteral("field_%1").arg(f), 202, QStringLiteral("varchar(50)"), 50};
        field.PrimaryKey = f == 0;
        table.Fields.append(field);
    }
    return table;
}

// A field as read from the database: its name, type code, size, key and attributes.
inline TSchemaField SchemaField(const QString &Name, int Type, qint64 Size = 0, bool Key = false, int Attributes = 0x4,
                                bool AutoIncrement = false, const QString &Native = QString(), bool Supported = true)
{
    TSchemaField f;
    f.Name = Name;
    f.AdoType = Type;
    f.Size = Size;
    f.PrimaryKey = Key;
    f.Attributes = Attributes;
    f.AutoIncrement = AutoIncrement;
    f.NativeType = Native;
    f.Supported = Supported;
    return f;
}

// A table (or view) of the given fields.
inline TSchemaTable SchemaTable(const QString &Name, const QList<TSchemaField> &Fields, bool View = false)
{
    TSchemaTable t;
    t.Name = Name;
    t.Fields = Fields;
    t.IsView = View;
    return t;
}
