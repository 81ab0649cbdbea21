#pragma once
// What the visual query builder knows of the project without asking the
// database: its loaded tables and views with their fields, and the project's
// master/detail relationships. Names are given as the builder writes them: quoted
// where the dialect needs it (on PostgreSQL and Oracle also a name with an
// upper-case letter).
#include "database/SelectStatement.h"
#include <QList>
#include <QString>
#include <QStringList>

class KXPProject;

struct TqbField {
    QString Name;
    int AdoType = 0;
    qint64 Size = 0;
    bool PrimaryKey = false;
    QString TypeName;
    SelectSql::TIdent Ident;
};

struct TqbObject {
    QString Name;               // the project's name
    QString Schema;             // the schema it was read from (may be empty)
    bool IsView = false;
    SelectSql::TIdent Ident;
    SelectSql::TIdent SchemaIdent;   // how a box added from the list names its schema: SQL Server only
    QList<TqbField> Fields;
    int FieldIndex(const QString &Field) const;
};

// A relation from a master object to a detail object through field pairs.
struct TqbRelation {
    QString Master;
    QString Detail;
    QStringList MasterFields;
    QStringList DetailFields;
};

struct TqbMetadata {
    QList<TqbObject> Objects;
    QList<TqbRelation> Relations;
    // Case-insensitive lookup by the project's name; -1 when absent.
    int IndexOf(const QString &Name) const;
    const TqbObject *Object(const QString &Name) const;
    // The object a table of a statement names: a name qualified by a schema other
    // than the object's own is another schema's table of the same name.
    const TqbObject *Object(const SelectSql::TTableRef &Table) const;
};

// The loaded tables and views of the project's main database (custom views,
// reports and linked tables are left out) with the relationships whose two ends
// are among them.
TqbMetadata LoadOfflineMetadata(const KXPProject &Project, SelectSql::TqbType Dialect);
