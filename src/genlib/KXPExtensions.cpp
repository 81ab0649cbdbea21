#include "genlib/KXPExtensions.h"
#include "genlib/CaselessKey.h"
#include "genlib/KXPObjects.h"

void KXPExtension::setEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    KXPSetModified(FProject);
}

KXPExtension *KXPExtensions::Item(const QString &Name) const
{
    for (const auto &E : FItems)
        if (E->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return E.get();
    return nullptr;
}

KXPExtension *KXPExtensions::Add(const QString &Name, const QString &File, const QString &XmlFile)
{
    if (KXPExtension *E = Item(Name))
        return E;
    FItems.push_back(std::make_unique<KXPExtension>(FProject, Name, File, XmlFile));
    KXPSetModified(FProject);
    return FItems.back().get();
}

void KXPExtensions::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    KXPSetModified(FProject);
}

QString KXPExtensionValues::Key(const QString &Extension, const QString &Table, const QString &Field, const QString &Name)
{
    const QChar Sep(0x1f);
    QString K;
    K.reserve(3 + Extension.size() + Table.size() + Field.size() + Name.size());
    for (const QString *Part : {&Extension, &Table, &Field, &Name}) {
        if (Part != &Extension)
            K += Sep;
        AppendCaseless(K, *Part, true);
    }
    return K;
}

namespace {

// Whether Table, or Field of Table, is one of several names of the project that
// differ in letter case only (PostgreSQL's "Album" beside album): such a name
// keeps values of its own, found by its exact spelling.
bool TableIsTwin(const KXPProject *Project, const QString &Table)
{
    const KXPDatabase *D = Project && !Table.isEmpty() ? Project->Database() : nullptr;
    return D && D->Tables()->CaseTwinCount(Table) > 1;
}

bool FieldIsTwin(const KXPProject *Project, const QString &Table, const QString &Field)
{
    const KXPDatabase *D = Project && !Field.isEmpty() ? Project->Database() : nullptr;
    const KXPTable *T = D ? D->Table(Table) : nullptr;
    return T && T->Fields()->CaseTwinCount(Field) > 1;
}

// The key of a value: each part without regard to case (as Key makes it), but
// a twin's part in its own spelling, marked so that it never meets a key made
// without regard to case.
QString TwinKey(const QString &Extension, const QString &Table, bool TableTwin, const QString &Field, bool FieldTwin,
                const QString &Name)
{
    const QChar Sep(0x1f), Exact(0x1e);
    QString K;
    AppendCaseless(K, Extension, true);
    K += Sep;
    if (TableTwin)
        K += Exact + Table;
    else
        AppendCaseless(K, Table, true);
    K += Sep;
    if (FieldTwin)
        K += Exact + Field;
    else
        AppendCaseless(K, Field, true);
    K += Sep;
    AppendCaseless(K, Name, true);
    return K;
}

// The key of a value: the key without regard to case, or, for a case twin, TwinKey.
QString KeyOf(const KXPProject *Project, const QString &Extension, const QString &Table, const QString &Field,
              const QString &Name, bool *Twin = nullptr)
{
    const bool TT = TableIsTwin(Project, Table), FT = FieldIsTwin(Project, Table, Field);
    if (Twin)
        *Twin = TT || FT;
    return TwinKey(Extension, Table, TT, Field, FT, Name);
}

} // namespace

QVariant KXPExtensionValues::Get(const QString &Extension, const QString &Table, const QString &Field, const QString &Name) const
{
    if (FValues.isEmpty())
        return {};
    bool Twin = false;
    const QString K = KeyOf(FProject, Extension, Table, Field, Name, &Twin);
    auto It = FValues.constFind(K);
    if (It != FValues.cend())
        return It->Value;
    if (!Twin)
        return {};
    // Stored before its twin came: it counts only for the spelling it was stored for.
    It = FValues.constFind(Key(Extension, Table, Field, Name));
    return It != FValues.cend() && It->Table == Table && It->Field == Field ? It->Value : QVariant();
}

void KXPExtensionValues::Set(const QString &Extension, const QString &Table, const QString &Field, const QString &Name,
                             const QVariant &Value)
{
    bool Twin = false;
    const QString K = KeyOf(FProject, Extension, Table, Field, Name, &Twin);
    bool Changed = false;
    if (Twin) {
        // A value stored for this spelling before its twin came moves to the twin's key.
        const auto Old = FValues.find(Key(Extension, Table, Field, Name));
        if (Old != FValues.end() && Old->Table == Table && Old->Field == Field) {
            FValues.erase(Old);
            Changed = true;
        }
    }
    if (!Value.isValid() || Value.isNull()) {
        if (FValues.remove(K) || Changed)
            KXPSetModified(FProject);
        return;
    }
    const auto It = FValues.find(K);
    if (It != FValues.end() && It->Value == Value && It->Value.typeId() == Value.typeId())
        return;
    FValues.insert(K, {Extension, Table, Field, Name, Value});
    KXPSetModified(FProject);
}

QList<KXPExtensionValue> KXPExtensionValues::Values() const
{
    return FValues.values();
}

void KXPExtensionValues::Clear()
{
    if (FValues.isEmpty())
        return;
    FValues.clear();
    KXPSetModified(FProject);
}

void KXPExtensionValues::RenameTable(const QString &OldName, const QString &NewName)
{
    QList<KXPExtensionValue> Moved;
    for (auto It = FValues.begin(); It != FValues.end();) {
        if (!It->Table.isEmpty() && It->Table.compare(OldName, Qt::CaseInsensitive) == 0) {
            KXPExtensionValue V = *It;
            V.Table = NewName;
            Moved << V;
            It = FValues.erase(It);
        } else {
            ++It;
        }
    }
    for (const KXPExtensionValue &V : Moved)
        FValues.insert(KeyOf(FProject, V.Extension, V.Table, V.Field, V.Name), V);
    if (!Moved.isEmpty())
        KXPSetModified(FProject);
}

void KXPExtensionValues::RemoveTable(const QString &Table)
{
    const qsizetype Removed = FValues.removeIf([&](const auto &It) {
        return !It->Table.isEmpty() && It->Table.compare(Table, Qt::CaseInsensitive) == 0;
    });
    if (Removed)
        KXPSetModified(FProject);
}

void KXPExtensionValues::RemoveField(const QString &Table, const QString &Field)
{
    const qsizetype Removed = FValues.removeIf([&](const auto &It) {
        return !It->Field.isEmpty() && It->Table.compare(Table, Qt::CaseInsensitive) == 0
            && It->Field.compare(Field, Qt::CaseInsensitive) == 0;
    });
    if (Removed)
        KXPSetModified(FProject);
}
