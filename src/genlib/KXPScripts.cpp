/*
 * Keeps the project's scripts in one list of owned objects and searches it front to back. Find and
 * Delete first ask the project whether the wanted table or field name has a twin in another letter
 * case, then take the first script that Fits. Exists and Add rest on Find, and RenameTable is
 * built from OfTable, Delete and Add. Add and Delete also set the project's error text, clearing
 * it on success.
 */
#include "genlib/KXPScripts.h"
#include "genlib/KXPObjects.h"

namespace {
bool Same(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}
}

bool KXPScriptKey::Matches(const KXPScriptKey &O) const
{
    return Same(Name, O.Name) && Same(ScriptType, O.ScriptType) && Same(CodeType, O.CodeType)
        && Same(Language, O.Language) && Same(ScriptID, O.ScriptID) && Same(TableName, O.TableName)
        && Same(FieldName, O.FieldName);
}

void KXPScript::SetCode(const QString &Code)
{
    if (Code == FCode)
        return;
    FCode = Code;
    KXPSetModified(FProject);
}

bool KXPScript::IsCustomTemplate() const
{
    return Same(FKey.ScriptType, QStringLiteral("Template"));
}

namespace {

// Whether the table, or the field, that Key names is one of several names of the
// project differing in letter case only: a twin's scripts are its own, found by
// the exact spelling.
struct TTwins {
    bool Table = false, Field = false;
};

TTwins TwinsOf(const KXPProject *Project, const KXPScriptKey &Key)
{
    if (!Project)
        return {};
    return {Project->TableHasCaseTwin(Key.TableName), Project->FieldHasCaseTwin(Key.TableName, Key.FieldName)};
}

// A twin adds an exact comparison to Matches: with tables "Orders" and "orders" in the project, a
// key for "orders" passes over a script stored under "Orders", which it would find if there were
// no twin.
bool Fits(const KXPScriptKey &Stored, const KXPScriptKey &Wanted, TTwins Twins)
{
    return Stored.Matches(Wanted) && (!Twins.Table || Stored.TableName == Wanted.TableName)
        && (!Twins.Field || Stored.FieldName == Wanted.FieldName);
}

} // namespace

KXPScript *KXPScripts::Find(const KXPScriptKey &Key) const
{
    const TTwins Twins = TwinsOf(FProject, Key);
    for (const auto &S : FItems)
        if (Fits(S->Key(), Key, Twins))
            return S.get();
    return nullptr;
}

bool KXPScripts::Add(const KXPScriptKey &Key, const QString &Code)
{
    if (Exists(Key)) {
        KXPSetError(FProject, QStringLiteral("The script \"%1\" already exists.").arg(Key.Name));
        return false;
    }
    auto S = std::make_unique<KXPScript>(FProject, Key);
    S->SetCode(Code);
    FItems.push_back(std::move(S));
    // SetCode returns early for empty code, so adding an empty script is marked here.
    KXPSetModified(FProject);
    KXPSetError(FProject, {});
    return true;
}

bool KXPScripts::Delete(const KXPScriptKey &Key)
{
    const TTwins Twins = TwinsOf(FProject, Key);
    for (auto It = FItems.begin(); It != FItems.end(); ++It)
        if (Fits((*It)->Key(), Key, Twins)) {
            // Frees the script: pointers to it from Find, ItemAt or OfTable dangle afterwards.
            FItems.erase(It);
            KXPSetModified(FProject);
            KXPSetError(FProject, {});
            return true;
        }
    KXPSetError(FProject, QStringLiteral("The script \"%1\" does not exist.").arg(Key.Name));
    return false;
}

std::vector<KXPScript *> KXPScripts::OfTable(const QString &TableName) const
{
    std::vector<KXPScript *> R;
    for (const auto &S : FItems)
        if (Same(S->Key().TableName, TableName))
            R.push_back(S.get());
    return R;
}

void KXPScripts::RenameTable(const QString &OldName, const QString &NewName)
{
    // Copies, because Delete frees the scripts that OfTable points to.
    std::vector<std::pair<KXPScriptKey, QString>> Moving;
    for (const KXPScript *S : OfTable(OldName))
        Moving.push_back({S->Key(), S->Code()});
    // All old entries go before the first is added again, so a rename from "orders" to "Orders"
    // does not meet its own old scripts below. The moved scripts land at the end of the list.
    for (const auto &[Key, Code] : Moving)
        Delete(Key);
    for (auto &[Key, Code] : Moving) {
        Key.TableName = NewName;
        if (Exists(Key))
            Delete(Key);
        Add(Key, Code);
    }
}

template <class F> void KXPScripts::RemoveWhere(F Gone)
{
    if (std::erase_if(FItems, [&](const std::unique_ptr<KXPScript> &S) { return Gone(S->Key()); }) > 0)
        KXPSetModified(FProject);
}

void KXPScripts::RemoveTable(const QString &Name, bool ExactSpelling)
{
    // An empty name would match the scripts that belong to no table.
    if (Name.isEmpty())
        return;
    RemoveWhere([&](const KXPScriptKey &K) { return ExactSpelling ? K.TableName == Name : Same(K.TableName, Name); });
}

void KXPScripts::RemoveField(const QString &Table, const QString &Field, bool ExactSpelling)
{
    // An empty field would match the table's scripts that name no field.
    if (Table.isEmpty() || Field.isEmpty())
        return;
    RemoveWhere([&](const KXPScriptKey &K) {
        return Same(K.TableName, Table) && (ExactSpelling ? K.FieldName == Field : Same(K.FieldName, Field));
    });
}
