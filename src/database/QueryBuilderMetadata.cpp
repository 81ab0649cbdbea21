#include "database/QueryBuilderMetadata.h"
#include "genlib/KXPObjects.h"
#include "genlib/KXPSync.h"

using namespace SelectSql;

int TqbObject::FieldIndex(const QString &Field) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields.at(i).Name.compare(Field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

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

const TqbObject *TqbMetadata::Object(const QString &Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? nullptr : &Objects.at(i);
}

TqbMetadata LoadOfflineMetadata(const KXPProject &Project, TqbType Dialect)
{
    TqbMetadata m;
    const KXPDatabase *db = Project.Database();
    if (!db)
        return m;
    for (int i = 1; i <= db->TableCount(); ++i) {
        const KXPTable *t = db->TableAt(i);
        if (!t || !t->TblLoaded() || (t->Kind() != KXPTableKind::Table && t->Kind() != KXPTableKind::View))
            continue;
        TqbObject o;
        o.Name = t->Name();
        o.IsView = t->Kind() == KXPTableKind::View;
        o.Ident = ProjectName(o.Name, Dialect);
        if (Dialect == qbMSSQL && !t->TblSchema().isEmpty()) {
            o.Schema = t->TblSchema();
            o.SchemaIdent = ProjectName(o.Schema, Dialect);
        }
        const KXPFields *fields = t->Fields();
        for (int f = 1; f <= fields->Count(); ++f) {
            const KXPField *fld = fields->ItemAt(f);
            if (!fld || KXPSync::IsCustomField(*fld))
                continue;
            TqbField q;
            q.Name = fld->Name();
            q.AdoType = fld->FldType();
            q.Size = fld->FldSize();
            q.PrimaryKey = fld->FldIsPrimaryKey();
            q.TypeName = fld->FldTypeName();
            q.Ident = ProjectName(q.Name, Dialect);
            o.Fields << q;
        }
        m.Objects << o;
    }
    for (int r = 1; r <= Project.RelationshipCount(); ++r) {
        const KXPRelationship *rel = Project.GetRelationshipByIndex(r);
        if (!rel || m.IndexOf(rel->MasterTable()) < 0 || m.IndexOf(rel->DetailTable()) < 0)
            continue;
        TqbRelation q;
        q.Master = m.Object(rel->MasterTable())->Name;
        q.Detail = m.Object(rel->DetailTable())->Name;
        for (int p = 1; p <= rel->FieldPairCount(); ++p) {
            q.MasterFields << rel->MasterField(p);
            q.DetailFields << rel->DetailField(p);
        }
        m.Relations << q;
    }
    return m;
}
