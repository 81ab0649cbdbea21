/*
 * Reads the generator library's current table, field and chart, and lists a table's fields through
 * filters built on ADO type codes and attribute bits. The library's cursors are shared state, so
 * GetFld saves them on a bookmark stack before it walks the fields and restores them when it
 * leaves. The stack holds names, not pointers, and each restore looks the objects up again. The
 * getters return null when there is no database or nothing is current.
 */
#include "core/CurrentObjects.h"
#include "core/AppContext.h"
#include "genlib/AdoTypes.h"
#include "genlib/KXP.h"

namespace AdoTypes {
bool IsNumeric(int T)
{
    switch (T) {
    case 2: case 3: case 4: case 5: case 6: case 14: case 16: case 17: case 18: case 19: case 20: case 21:
    case 131: case 139:
        return true;
    default:
        return false;
    }
}
bool IsString(int T)
{
    // Codes 201 and 203 pass here and in IsMemo, so a memo field also counts as a string in the
    // filters below.
    return T == 8 || T == 72 || T == 129 || T == 130 || (T >= 200 && T <= 203);
}
bool IsMemo(int T) { return T == 201 || T == 203; }
bool IsDate(int T) { return T == 7 || T == 133 || T == 134 || T == 135 || T == 146; }
bool IsBoolean(int T) { return T == 11; }
bool IsBinary(int T) { return Ado::IsBinaryType(T); }
bool IsUnsupported(int T) { return T == 0 || T == 9 || T == 10 || T == 12 || T == 13 || T == 132; }
}

bool IsUpdatableAttributes(int Attributes)
{
    // One of the two bits is enough: 0x14 passes through 0x4, while 0x10 has neither and fails.
    return (Attributes & 0x4) != 0 || (Attributes & 0x8) != 0;
}

static bool Updatable(const KXPField &F) { return IsUpdatableAttributes(F.FldAttributes()); }

// The unnamed second parameter is not used; it gives the filter the signature TCheckFieldFunc
// expects.
bool IsNumericField(const KXPField &F, const KXPField *) { return AdoTypes::IsNumeric(F.FldType()); }
bool IsStringField(const KXPField &F, const KXPField *) { return AdoTypes::IsString(F.FldType()); }
bool IsUpdatableNumericField(const KXPField &F, const KXPField *) { return AdoTypes::IsNumeric(F.FldType()) && Updatable(F); }
bool IsUpdatableValueField(const KXPField &F, const KXPField *)
{
    const int t = F.FldType();
    return (AdoTypes::IsBoolean(t) || AdoTypes::IsString(t) || AdoTypes::IsNumeric(t)) && Updatable(F);
}
bool IsUpdatableMemoField(const KXPField &F, const KXPField *)
{
    const int t = F.FldType();
    // A string field of size 0 is taken as a memo even when its type code is not a memo code.
    return Updatable(F) && (AdoTypes::IsMemo(t) || (AdoTypes::IsString(t) && F.FldSize() == 0));
}
bool IsRegisterPageField(const KXPField &F, const KXPField *) { return F.FldRegister(); }
bool IsLinkableField(const KXPField &F, const KXPField *)
{
    const int t = F.FldType();
    return !AdoTypes::IsBinary(t) && !AdoTypes::IsUnsupported(t);
}
bool IsAutoFillField(const KXPField &F, const KXPField *)
{
    if (!F.UsesLookupTable() || F.FldTagLnkTable().isEmpty())
        return false;
    const QString tag = F.FldEditTag();
    // A TEXT field qualifies only when it forces a selection; the other three tags need no such
    // condition.
    return (tag == QLatin1String("TEXT") && F.FldForceSelection()) || tag == QLatin1String("SELECT")
        || tag == QLatin1String("RADIO") || tag == QLatin1String("CHECKBOX");
}
bool IsScalarField(const KXPField &F, const KXPField *)
{
    const int t = F.FldType();
    return AdoTypes::IsDate(t) || AdoTypes::IsBoolean(t) || AdoTypes::IsString(t) || AdoTypes::IsNumeric(t);
}
bool IsOtherUpdatableField(const KXPField &F, const KXPField *Current)
{
    // Leaves out the current field by comparing names; with no current field nothing is left out.
    return IsScalarField(F, Current) && Updatable(F) && (!Current || F.FldName() != Current->FldName());
}
bool IsPrimaryKeyField(const KXPField &F, const KXPField *) { return F.FldIsPrimaryKey(); }

QStringList FieldListNames(const TFieldList &List)
{
    QStringList n;
    for (const auto &i : List)
        n << i.Name;
    return n;
}

KXPTable *TCurrentObjects::GetCurrentTable() const
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app || app->DatabaseCount() <= 0)
        return nullptr;
    KXPDatabase *db = app->Database();
    if (!db)
        return nullptr;
    const QString name = db->Tables()->CurrentName();
    return name.isEmpty() ? nullptr : db->Table(name);
}

KXPField *TCurrentObjects::GetCurrentField() const
{
    KXPTable *t = GetCurrentTable();
    if (!t)
        return nullptr;
    // An object whose fields are not read yet has no current field: asking reads nothing.
    const QString name = t->LoadedFields()->CurrentName();
    return name.isEmpty() ? nullptr : t->LoadedFields()->Item(name);
}

KXPChart *TCurrentObjects::GetCurrentChart() const
{
    KXPTable *t = GetCurrentTable();
    if (!t)
        return nullptr;
    const QString name = t->Charts()->CurrentName();
    return name.isEmpty() ? nullptr : t->Charts()->Item(name);
}

void TCurrentObjects::SetBookmark()
{
    KXPTable *t = GetCurrentTable();
    KXPField *f = t ? GetCurrentField() : nullptr;
    // Missing parts are stored as empty names, which GotoBookmark reads as nothing to restore.
    FStack.append({t ? t->TblName() : QString(), f ? f->FldName() : QString()});
}

void TCurrentObjects::GotoBookmark()
{
    if (FStack.isEmpty())
        return;
    // The entry is popped before the checks below, so the stack stays balanced even when the
    // restore cannot go on.
    const auto pair = FStack.takeLast();
    KXP *app = FContext.GeneratorApp.get();
    if (pair.first.isEmpty() || !app || !app->Database())
        return;
    KXPTables *tables = app->Database()->Tables();
    // If the table can no longer be selected, its field is not tried either.
    if (!tables->Select(pair.first))
        return;
    if (!pair.second.isEmpty())
        if (KXPTable *t = tables->Item(pair.first))
            t->Fields()->Select(pair.second);
}

void TCurrentObjects::GetFld(const QString &TableName, TFieldList &List, const TCheckFieldFunc &Filter)
{
    // Taken before the table is fetched and walked, so filters compare with the field that was
    // current at the start.
    const KXPField *current = GetCurrentField();
    List.clear();
    // Added before the early returns, so even an unknown table gives a list with one empty item.
    List.append(TFieldListItem{});
    KXP *app = FContext.GeneratorApp.get();
    if (TableName.isEmpty() || !app || app->DatabaseCount() == 0 || !FContext.ProjectObjects.Contains(TableName))
        return;
    // From here every exit, including the null-table return, pops the bookmark through the guard.
    TBookmarkGuard guard(*this);
    KXPTable *table = app->Database()->Table(TableName);
    if (!table)
        return;
    KXPFields *fields = table->Fields();
    // The collection counts from 1, so Count() itself is the last valid index.
    for (int i = 1; i <= fields->Count(); ++i) {
        const KXPField *f = fields->ItemAt(i);
        // Without a filter each field is listed.
        if (!Filter || Filter(*f, current))
            List.append({f->FldName(), f->FldType()});
    }
}
