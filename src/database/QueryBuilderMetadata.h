#pragma once
// What the visual query builder knows of the project without asking the
// database: its tables and views with the fields of those read, and the project's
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
    // The object's fields were read (a project that loads its tables dynamically
    // reads one when the user asks for it: ReadOfflineObject); Fields is empty until then.
    bool Loaded = true;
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

// The tables and views of the project's main database (custom views, reports and
// linked tables are left out) with the relationships whose two ends are among
// them. No object is read for it: one whose fields were not read yet comes with
// Loaded false and no fields, and with LoadedOnly (the tree shows the loaded
// tables only) it is left out.
TqbMetadata LoadOfflineMetadata(const KXPProject &Project, SelectSql::TqbType Dialect, bool LoadedOnly = false);
// The user asked for the object of that name (its box): reads its fields when they
// were not read yet and puts them, with the relationships as they are now, into
// Metadata. False when it has no such object or the read failed (the object's
// KXPTable::LastLoadError tells why).
bool ReadOfflineObject(const KXPProject &Project, TqbMetadata &Metadata, const QString &Name, SelectSql::TqbType Dialect);
