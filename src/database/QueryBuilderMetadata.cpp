/*
 * Builds the query builder's picture of a project: its tables and views, their fields, and the
 * relationships between them. LoadOfflineMetadata lists the objects without reading them, and
 * ReadOfflineObject later fills in a single one on request; both then rebuild the relations from
 * the objects listed. The project's collections count from 1, the lists built here from 0.
 */
#include "database/QueryBuilderMetadata.h"
#include "genlib/KXPObjects.h"
#include "genlib/KXPSync.h"
#include <QHash>

using namespace SelectSql;

int TqbObject::FieldIndex(const QString &Field) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields.at(i).Name.compare(Field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Two passes, so an exact match wins over an earlier one that differs in letter case. With
// "Orders" and "orders" listed in that order, "orders" gives 1 and "ORDERS" gives 0.
int TqbMetadata::IndexOf(const QString &Name) const
{
    for (int i = 0; i < Objects.size(); ++i)
        if (Objects.at(i).Name == Name)
            return i;
    for (int i = 0; i < Objects.size(); ++i)
        if (Objects.at(i).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer leads into Objects and holds only until that list changes.
const TqbObject *TqbMetadata::Object(const QString &Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : &Objects.at(i);
}

// A schema missing on either side matches. When both are given, a quoted one must be equal to the
// letter: for an object in dbo, unquoted DBO is accepted and quoted DBO gives null.
const TqbObject *TqbMetadata::Object(const TTableRef &Table) const
{
    const TqbObject *o = Object(Table.Name.Text);
    if (!o || Table.Schema.isEmpty() || o->Schema.isEmpty())
        return o;
    const bool same = Table.Schema.Quoted ? Table.Schema.Text == o->Schema
                                          : Table.Schema.Text.compare(o->Schema, Qt::CaseInsensitive) == 0;
    return same ? o : nullptr;
}

namespace {

// Replaces the whole list. Custom fields are left out, so a position here need not match the
// project's numbering.
void PutFields(TqbObject &O, const KXPFields &Fields, TqbType Dialect)
{
    O.Fields.clear();
    for (int f = 1; f <= Fields.Count(); ++f) {
        const KXPField *fld = Fields.ItemAt(f);
        if (!fld || KXPSync::IsCustomField(*fld))
            continue;
        TqbField q;
        q.Name = fld->Name();
        q.AdoType = fld->FldType();
        q.Size = fld->FldSize();
        q.PrimaryKey = fld->FldIsPrimaryKey();
        q.TypeName = fld->FldTypeName();
        q.Ident = ProjectName(q.Name, Dialect);
        O.Fields << q;
    }
}

// The project's relationships whose two ends are among the objects.
QList<TqbRelation> RelationsOf(const KXPProject &Project, const QList<TqbObject> &Objects)
{
    // The objects by name, as IndexOf finds them: the exact name first, else the
    // first whose name differs in letter case only.
    QHash<QString, int> exact, folded;
    exact.reserve(Objects.size());
    folded.reserve(Objects.size());
    for (int i = 0; i < Objects.size(); ++i) {
        if (!exact.contains(Objects.at(i).Name))
            exact.insert(Objects.at(i).Name, i);
        const QString key = Objects.at(i).Name.toCaseFolded();
        if (!folded.contains(key))
            folded.insert(key, i);
    }
    const auto find = [&](const QString &Name) -> const TqbObject * {
        if (const auto it = exact.constFind(Name); it != exact.constEnd())
            return &Objects.at(*it);
        const auto it = folded.constFind(Name.toCaseFolded());
        return it == folded.constEnd() ? nullptr : &Objects.at(*it);
    };
    QList<TqbRelation> L;
    for (int r = 1; r <= Project.RelationshipCount(); ++r) {
        const KXPRelationship *rel = Project.GetRelationshipByIndex(r);
        const TqbObject *master = rel ? find(rel->MasterTable()) : nullptr;
        const TqbObject *detail = rel ? find(rel->DetailTable()) : nullptr;
        // Dropped when an end is not listed, for example a table left out because only loaded ones
        // were asked for.
        if (!master || !detail)
            continue;
        TqbRelation q;
        // The names are taken from the objects found, so their letter case agrees with the list
        // even where the relationship spells them differently.
        q.Master = master->Name;
        q.Detail = detail->Name;
        for (int p = 1; p <= rel->FieldPairCount(); ++p) {
            q.MasterFields << rel->MasterField(p);
            q.DetailFields << rel->DetailField(p);
        }
        L << q;
    }
    return L;
}

} // namespace

TqbMetadata LoadOfflineMetadata(const KXPProject &Project, TqbType Dialect, bool LoadedOnly)
{
    TqbMetadata m;
    const KXPDatabase *db = Project.Database();
    if (!db)
        return m;
    for (int i = 1; i <= db->TableCount(); ++i) {
        const KXPTable *t = db->TableAt(i);
        if (!t || (t->Kind() != KXPTableKind::Table && t->Kind() != KXPTableKind::View) || (LoadedOnly && !t->TblLoaded()))
            continue;
        TqbObject o;
        o.Name = t->Name();
        o.IsView = t->Kind() == KXPTableKind::View;
        o.Loaded = t->TblLoaded();
        o.Ident = ProjectName(o.Name, Dialect);
        o.Schema = t->TblSchema();
        if (Dialect == qbMSSQL && !o.Schema.isEmpty())
            o.SchemaIdent = ProjectName(o.Schema, Dialect);
        // What the object holds: listing the objects reads none of them.
        PutFields(o, *t->LoadedFields(), Dialect);
        m.Objects << o;
    }
    // Done after the loop, because a relationship may point to a table listed later.
    m.Relations = RelationsOf(Project, m.Objects);
    return m;
}

// False means that the object is unknown to the metadata or the project, or that its read failed.
// An object already read returns true at once, with its fields and the relations untouched.
bool ReadOfflineObject(const KXPProject &Project, TqbMetadata &Metadata, const QString &Name, TqbType Dialect)
{
    const int i = Metadata.IndexOf(Name);
    const KXPDatabase *db = Project.Database();
    const KXPTable *t = i >= 0 && db ? db->Table(Metadata.Objects.at(i).Name) : nullptr;
    if (!t)
        return false;
    TqbObject &o = Metadata.Objects[i];
    if (o.Loaded)
        return true;
    // Asking for the fields reads them; a read that fails leaves the object as it was.
    const KXPFields *fields = t->Fields();
    // Tested after Fields(), since that call is what triggers the read. PutFields clears the old
    // list, so it must not run before success is known.
    if (!t->TblLoaded())
        return false;
    PutFields(o, *fields, Dialect);
    o.Loaded = true;
    // Its keys may have brought relationships with them.
    Metadata.Relations = RelationsOf(Project, Metadata.Objects);
    return true;
}
