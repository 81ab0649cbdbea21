#pragma once
// Comparison of a project's database objects with the database's schema, and the
// synchronisation that brings them up to date. Everything here works on a TSchema
// already read from the catalog, so it runs without a database; KXP reads the
// schema (LoadSchema / LoadSchemaTables) and calls these.
//
// Base objects are the tables and views read from the catalog. Custom views,
// reports and linked tables are never compared with the main database, and custom
// fields (fields with an expression) are never compared, removed or changed.
//
// Synchronising keeps every setting of objects and fields that still exist, adds
// new ones with their defaults, takes over the facts the database decides (type,
// size, keys, nullability, view definition), and removes objects and fields that
// are gone. Nothing is touched (nor marked modified) when nothing differs.
//
// The key is the database's only when the description names one. A view has no
// key in the database, nor has a table created without one: the key such an
// object has in the project is the user's, which is neither compared nor
// replaced (a key column that is gone leaves it, as its field does).
#include "genlib/KXPObjects.h"
#include "genlib/SchemaTypes.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace KXPSync {

enum class TChangeKind {
    TableAdded, TableDropped, TableChanged, ColumnAdded, ColumnDropped, ColumnChanged,
    // A foreign key of the database against the relationship read from it.
    ForeignKeyAdded, ForeignKeyDropped, ForeignKeyChanged
};

struct TChange {
    TChangeKind Kind = TChangeKind::TableChanged;
    QString Table;
    QString Field;   // empty for changes of a whole object
    QString Text;    // one line of the report
};

// A field whose expression (FldSQL) is not blank.
bool IsCustomField(const KXPField &Field);
// A table or view read from the catalog.
bool IsBaseObject(const KXPTable &Table);
// Empty when the table and its fields have sound, distinct names.
QString CheckTable(const TSchemaTable &Table);
// Empty when every table is sound and no name is used twice.
QString CheckSchema(const TSchema &Schema);

// The differences between an object of the project and the catalog's description
// of it; Object null: the table was added, Table null: it was dropped. An object
// whose fields were never loaded (TblLoaded false), or a description without
// columns (the catalog could not give them), is compared by its kind only.
QList<TChange> CompareTable(const KXPTable *Object, const TSchemaTable *Table);
// The same without the foreign keys.
QList<TChange> CompareObject(const KXPTable *Object, const TSchemaTable *Table);
// The differences between the base objects of the database and the schema. A
// schema table whose name is taken by a custom view, report or linked table is
// left out.
QList<TChange> CompareDatabase(const KXPDatabase &Database, const TSchema &Schema);

// Foreign keys. The relationships that a table's foreign keys seeded (FromDatabase)
// follow the keys: a new key adds a relationship with Integrity set (and the
// cascade flags of its rules), a changed key replaces the field pairs and keeps the
// flags, a dropped key removes it. A relationship the user drew is never touched,
// and a key between two tables the user already related adds nothing. Only keys
// whose master is an object of Database (or the table itself) count; nothing is
// known, and so nothing compared, when the description's ForeignKeysRead is false.
QList<TChange> CompareForeignKeys(const KXPDatabase &Database, const QString &TableName, const TSchemaTable &Table);
// Applies what CompareForeignKeys finds to the project's relationships.
void ApplyForeignKeys(KXPDatabase &Database, const QString &TableName, const TSchemaTable &Table);

// The engine's own type code the project keeps for a column type (MySQL's column
// type codes; 0 for other engines).
int NativeTypeCode(const QString &DatabaseType, const QString &TypeName);
// The fields of a new object from its description, in its order, each with the
// defaults. Without a project it touches nothing else: the fields of many
// objects can be made on several threads at once (each thread with a pool of
// its own, or none); MergeFields gives them their object's project.
std::vector<std::unique_ptr<KXPField>> NewFields(KXPProject *Project, const TSchemaTable &Table, const QString &DatabaseType,
                                                 KXPValuePool *Pool = nullptr);
// Puts the schema's fields into the object in the schema's order: fields it has
// already keep their settings, new ones get the defaults, fields gone are dropped;
// custom fields stay, after the others. The object's key fields (but for the
// user's key, see above), schema and view definition follow the schema. New fields of many objects merged with one pool
// share their equal values. Made: the fields NewFields made of Table, taken
// over by an object that has none yet (Table's own fields are not read then).
void MergeFields(KXPTable &Object, const TSchemaTable &Table, const QString &DatabaseType, KXPValuePool *Pool = nullptr,
                 std::vector<std::unique_ptr<KXPField>> *Made = nullptr);

// Brings one object up to date: adds it (Table given, no object of that name),
// removes it (Table null, a base object), or merges it; a table that became a view
// (or the reverse) is rebuilt with its settings, fields and charts. Changes gets
// the differences found; nothing is touched when there are none. False and Error
// when the name belongs to an object that is not a base object of this database.
bool SynchronizeTable(KXPDatabase &Database, const QString &Name, const TSchemaTable *Table,
                      QList<TChange> &Changes, QString &Error);
// Brings every base object up to date; Notes gets remarks that are no changes
// (reports left on a dropped source table ...). Nothing is touched when nothing
// differs.
bool SynchronizeDatabase(KXPDatabase &Database, const TSchema &Schema, QList<TChange> &Changes,
                         QStringList &Notes, QString &Error);

// Lookups and the security's user table whose table or fields the project no
// longer has (dropped or renamed in the database), and menu items that open an
// object no longer in the project: one line each, for the report. Reads no
// object's fields: the fields of one not read yet are not checked.
QStringList BrokenReferences(const KXPDatabase &Database);

// A linked table: its fields from the source table of the linked database.
bool SynchronizeLinkTable(KXPTable &Object, const TSchemaTable &Table, const QString &DatabaseType,
                          QList<TChange> &Changes);

// The description of an object's own (non-custom) fields, as if read from a catalog.
TSchemaTable SchemaTableOf(const KXPTable &Object);

// The report: a heading, one line per change, the notes, and the count. Written to
// a new file in the temporary folder; its name in FileName.
QString ReportText(const QString &Heading, const QList<TChange> &Changes, const QStringList &Notes);
bool WriteReport(const QString &Text, QString &FileName, QString &Error);

} // namespace KXPSync
