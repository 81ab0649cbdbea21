/*
 * Keeps a project's extensions and the values they attach to tables and fields, and leaves the
 * project unmarked when a call finds nothing to change. Values sit in one sorted map whose keys
 * begin with the caseless names built by Key and end with the table's and field's exact spelling.
 * Get and Set jump to that shared prefix and walk the spellings behind it, asking the project
 * about case twins to decide whether another spelling means the same object. Renaming a table
 * rebuilds keys, because both halves contain its name.
 */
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
    // A name already present in any letter case wins: File and XmlFile are then ignored and the
    // project is not marked modified.
    if (KXPExtension *E = Item(Name))
        return E;
    FItems.push_back(std::make_unique<KXPExtension>(FProject, Name, File, XmlFile));
    KXPSetModified(FProject);
    // The list keeps ownership. The pointer survives later additions, since only the unique_ptr
    // moves, but not Clear.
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
    // Without a separator, table "ab" with field "c" would give the same key as "a" with "bc".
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
bool IsCaseTwin(const KXPProject *Project, const QString &Table, const QString &Field)
{
    // With no project there are no twins, so spellings that differ only in case share their
    // values.
    return Project && (Project->TableHasCaseTwin(Table) || Project->FieldHasCaseTwin(Table, Field));
}

// Values are kept under the names without regard to case (Key), followed by the
// table's and field's own spelling: the values of case twins lie side by side.
const QChar SpellingSep(0x1e);

QString StoredKey(const QString &Prefix, const QString &Table, const QString &Field)
{
    return Prefix + Table + QChar(0x1f) + Field;
}

} // namespace

QVariant KXPExtensionValues::Get(const QString &Extension, const QString &Table, const QString &Field, const QString &Name) const
{
    if (FValues.isEmpty())
        return {};
    const QString Folded = Key(Extension, Table, Field, Name);
    const QString Prefix = Folded + SpellingSep;
    const KXPExtensionValue *Other = nullptr;
    for (auto It = FValues.lowerBound(Prefix); It != FValues.cend() && It.key().startsWith(Prefix); ++It) {
        // A name that itself contains the separator could yield a longer key with this same
        // prefix, so the names are compared again.
        if (Key(It->Extension, It->Table, It->Field, It->Name) != Folded)
            continue;
        if (It->Table == Table && It->Field == Field)
            return It->Value;
        // Remember the first other spelling but keep looking, as an exact match may still follow.
        if (!Other)
            Other = &*It;
    }
    // Another spelling names the same table and field, unless they are case twins.
    return Other && !IsCaseTwin(FProject, Table, Field) ? Other->Value : QVariant();
}

void KXPExtensionValues::Set(const QString &Extension, const QString &Table, const QString &Field, const QString &Name,
                             const QVariant &Value)
{
    // An invalid or null value means removal: matching entries are erased below and nothing is
    // inserted.
    const bool Valid = Value.isValid() && !Value.isNull();
    const QString Folded = Key(Extension, Table, Field, Name);
    const QString Prefix = Folded + SpellingSep;
    bool Changed = false, Kept = false;
    int Twin = -1;   // unknown until a value of another spelling asks
    for (auto It = FValues.lowerBound(Prefix); It != FValues.end() && It.key().startsWith(Prefix);) {
        const bool Exact = It->Table == Table && It->Field == Field;
        if (!Exact && Twin < 0)
            Twin = IsCaseTwin(FProject, Table, Field) ? 1 : 0;
        if (Key(It->Extension, It->Table, It->Field, It->Name) != Folded || (!Exact && Twin == 1)) {
            ++It;
            continue;
        }
        // The same value already stored for this table and field stays as it is.
        if (Valid && !Kept && It->Value == Value && It->Value.typeId() == Value.typeId()) {
            // Equality alone is not enough: QVariant finds int 1 equal to double 1.0, yet that
            // change of type must replace the entry. The kept entry may have another spelling,
            // which Get still finds.
            Kept = true;
            ++It;
            continue;
        }
        // Reached for an outdated value, a removal, or a duplicate of the entry already kept, so
        // at most one match remains.
        It = FValues.erase(It);
        Changed = true;
    }
    if (Valid && !Kept) {
        FValues.insert(StoredKey(Prefix, Table, Field), {Extension, Table, Field, Name, Value});
        Changed = true;
    }
    if (Changed)
        KXPSetModified(FProject);
}

QList<KXPExtensionValue> KXPExtensionValues::Values() const
{
    // The list follows key order, so values of one extension and table come out together, not in
    // the order they were set.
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
    // Entries are collected first and inserted after the loop. Renaming "Album" to "album" would
    // otherwise put the new key ahead of the iterator, where it would match again.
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
        FValues.insert(StoredKey(Key(V.Extension, V.Table, V.Field, V.Name) + SpellingSep, V.Table, V.Field), V);
    if (!Moved.isEmpty())
        KXPSetModified(FProject);
}

void KXPExtensionValues::RemoveTable(const QString &Table)
{
    // Values without a table belong to no table and stay, even if the name passed is empty.
    const qsizetype Removed = FValues.removeIf([&](const auto &It) {
        return !It->Table.isEmpty() && It->Table.compare(Table, Qt::CaseInsensitive) == 0;
    });
    if (Removed)
        KXPSetModified(FProject);
}

void KXPExtensionValues::RemoveField(const QString &Table, const QString &Field)
{
    // Values set on the table itself have an empty field and stay, even when Field is empty too.
    const qsizetype Removed = FValues.removeIf([&](const auto &It) {
        return !It->Field.isEmpty() && It->Table.compare(Table, Qt::CaseInsensitive) == 0
            && It->Field.compare(Field, Qt::CaseInsensitive) == 0;
    });
    if (Removed)
        KXPSetModified(FProject);
}
