/*
 * Answers questions about data types, objects and sort order from codes and library objects alone,
 * keeping no state besides constant lists. The type functions work on ADO type codes: some
 * delegate to AdoTypes, the others hold their own sets, which differ from each other on purpose.
 * The group functions turn an object's kind into a group name and an image number, with reports
 * split further by report type. The sort text is built from fields that are already loaded, so
 * asking for it over many objects triggers no schema reads.
 */
#include "designer/DesignerRules.h"
#include "core/CurrentObjects.h"
#include "core/Utils.h"
#include "genlib/KXP.h"

namespace DesignerTypes {
bool IsNumeric(int T) { return AdoTypes::IsNumeric(T); }
bool IsString(int T) { return AdoTypes::IsString(T); }
bool IsDate(int T) { return AdoTypes::IsDate(T); }
bool IsBinary(int T) { return AdoTypes::IsBinary(T); }
bool IsMemo(int T) { return AdoTypes::IsMemo(T); }
// Narrower than IsSupportedDataType: of the types accepted there, 6, 7, 11, 133 to 135, 139, 201
// and 203 are left out. The fields grid shows a blank Primary Key cell for a non-key field whose
// type fails this test.
bool IsKeyCapable(int T)
{
    switch (T) {
    case 2: case 3: case 4: case 5: case 8: case 14: case 16: case 17: case 18: case 19: case 20: case 21:
    case 72: case 129: case 130: case 131: case 200: case 202:
        return true;
    default:
        return false;
    }
}
}

bool IsSupportedDataType(int T)
{
    return (T >= 2 && T <= 8) || T == 11 || T == 14 || (T >= 16 && T <= 21) || T == 72 || (T >= 129 && T <= 131)
        || (T >= 133 && T <= 135) || T == 139 || (T >= 200 && T <= 203);
}

QString DataTypeDescription(int TypeCode, bool WithName)
{
    // A code without a case returns from the default branch and so never gets a name appended.
    // Code 0 has its own case, so it reads "(Unknown)" too but does take the name when WithName is
    // set.
    const char *d = nullptr;
    switch (TypeCode) {
    case 0: d = "(Unknown)"; break;
    case 2: d = "2-Byte integer"; break;
    case 3: d = "4-Byte integer"; break;
    case 4: d = "4-Byte Real"; break;
    case 5: d = "8-Byte Real"; break;
    case 6: d = "Currency"; break;
    case 7: case 135: d = "DateTime"; break;
    case 8: d = "Null-terminated character string (Unicode)"; break;
    case 9: d = "Pointer to an IDispatch interface"; break;
    case 10: d = "32-bit error code"; break;
    case 11: d = "Boolean"; break;
    case 12: d = "Automation Variant"; break;
    case 13: d = "Pointer to an IUnknown interface"; break;
    case 14: d = "Decimal"; break;
    case 16: d = "1-byte signed integer"; break;
    case 17: d = "1-byte unsigned integer"; break;
    case 18: d = "2-byte unsigned integer"; break;
    case 19: d = "4-byte unsigned integer"; break;
    case 20: d = "8-byte signed integer"; break;
    case 21: d = "8-byte unsigned integer"; break;
    case 64: d = "64-bit value representing the number of 100-nanosecond intervals since January 1, 1601"; break;
    case 72: d = "Globally unique identifier (GUID)"; break;
    case 128: case 204: case 205: d = "Binary value"; break;
    case 129: case 200: d = "String"; break;
    case 130: case 202: d = "String (Unicode)"; break;
    case 131: d = "Numeric"; break;
    case 132: d = "User-defined variable"; break;
    case 133: d = "Date"; break;
    case 134: case 145: d = "Time"; break;
    case 136: d = "4-byte chapter value that identifies rows in a child rowset"; break;
    case 138: d = "Automation PROPVARIANT"; break;
    case 139: d = "Numeric value"; break;
    case 141: d = "XML"; break;
    case 146: d = "DateTimeOffset"; break;
    case 201: d = "Memo"; break;
    case 203: d = "Memo (Unicode)"; break;
    default: return QStringLiteral("(Unknown)");
    }
    QString text = QString::fromLatin1(d);
    if (WithName)
        text += QStringLiteral(" (") + DataTypeToText(TypeCode) + QLatin1Char(')');
    return text;
}

bool IsUpdatableField(const KXPField &Field)
{
    if (Field.FldAutoIncrement())
        return false;
    return IsUpdatableAttributes(Field.FldAttributes());
}

bool IsMySQL(const KXPDatabase *Database)
{
    if (!Database)
        return false;
    const QString t = Database->Type();
    // Matches a part of the type text in any case, so a longer type name containing "mysql" counts
    // as well.
    return t.contains(QLatin1String("mysql"), Qt::CaseInsensitive) || t.contains(QLatin1String("mariadb"), Qt::CaseInsensitive);
}

namespace ObjectGroups {
const QStringList &All()
{
    // The order matters twice: it is the display order, and Image uses the position in this list
    // as its index.
    static const QStringList list = {Tables, Views, CustomViews, Reports, CustomFiles, LinkedTables};
    return list;
}
int Image(const QString &Group)
{
    // Runs parallel to All(): "Custom Views" is at index 2 and gives 70. A new group needs an
    // entry here at the same position, or the lookup reads the wrong image or runs past the array.
    // The name must match exactly; other text gives -1.
    static const int images[] = {34, 35, 70, 68, 119, 121};
    const int i = All().indexOf(Group);
    return i >= 0 ? images[i] : -1;
}
bool IsGroupName(const QString &Text)
{
    return All().contains(Text);
}
}

QString ObjectGroup(const KXPTable &Table)
{
    switch (Table.Kind()) {
    case KXPTableKind::Table: return ObjectGroups::Tables;
    case KXPTableKind::View: return ObjectGroups::Views;
    case KXPTableKind::CustomView: return ObjectGroups::CustomViews;
    case KXPTableKind::Report: return IsCustomReport(&Table) ? ObjectGroups::CustomFiles : ObjectGroups::Reports;
    case KXPTableKind::LinkTable: return ObjectGroups::LinkedTables;
    }
    // Reached only for a kind without a case above; callers get an empty group name.
    return {};
}

int ObjectImageIndex(const KXPTable &Table)
{
    switch (Table.Kind()) {
    case KXPTableKind::Table: return 20;
    case KXPTableKind::View: return 27;
    case KXPTableKind::CustomView: return Table.TblError().isEmpty() ? 71 : 79;
    case KXPTableKind::Report: return IsCustomReport(&Table) ? 120 : GetReportImageIndex(Table);
    case KXPTableKind::LinkTable: return 122;
    }
    return -1;
}

QString GetTableSortText(const KXPTable *Table, const KXPDatabase *Database)
{
    if (!Table)
        return {};
    // What the object holds: the grid's walk over every object reads none of them
    // (one not read yet has no sorted field to show).
    const KXPFields *fields = Table->LoadedFields();
    if (fields->Count() == 0)
        return {};
    // Without a database the standard double quote is used on both sides.
    const QString qs = Database ? Database->QuoteStart() : QStringLiteral("\"");
    const QString qe = Database ? Database->QuoteEnd() : QStringLiteral("\"");
    // One walk: the first field of each sort position.
    const KXPField *byPos[7] = {};
    // Slot 0 stays unused so that a sort position is its own index. Orders outside 1 to 6 are
    // ignored, and when two fields share a position the first in field order wins.
    for (const auto &f : *fields) {
        const int p = f->FldSortOrder();
        if (p >= 1 && p <= 6 && !byPos[p])
            byPos[p] = f.get();
    }
    QString text;
    // Walking by position, not by field, gives the sort order and skips gaps: B at 4 with DESC and
    // A at 1 with ASC give "A" ASC, "B" DESC.
    for (int p = 1; p <= 6; ++p) {
        const KXPField *f = byPos[p];
        if (!f)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        QString name = f->FldName();
        // Doubling keeps a closing quote inside the name from ending the identifier: with [ and ]
        // the name a]b becomes [a]]b].
        if (!qe.isEmpty())
            name.replace(qe, qe + qe);
        text += qs + name + qe + QLatin1Char(' ') + f->FldSortType();
    }
    return text;
}
