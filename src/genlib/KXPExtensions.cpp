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

QVariant KXPExtensionValues::Get(const QString &Extension, const QString &Table, const QString &Field, const QString &Name) const
{
    if (FValues.isEmpty())
        return {};
    const auto It = FValues.constFind(Key(Extension, Table, Field, Name));
    return It == FValues.cend() ? QVariant() : It->Value;
}

void KXPExtensionValues::Set(const QString &Extension, const QString &Table, const QString &Field, const QString &Name,
                             const QVariant &Value)
{
    const QString K = Key(Extension, Table, Field, Name);
    if (!Value.isValid() || Value.isNull()) {
        if (FValues.remove(K))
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
        FValues.insert(Key(V.Extension, V.Table, V.Field, V.Name), V);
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
