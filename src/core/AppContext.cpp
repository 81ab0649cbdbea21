/*
 * Holds the list of named project objects with a lookup that ignores case, and the application
 * context with its fixed tables and service access. The object list is the real data; FIndex is a
 * cache from folded name to position. Operations that move or rename entries only mark the cache
 * stale, and the next IndexOf rebuilds it. The context's fill and register methods must run before
 * the date, validation and chart tables have content.
 */
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/DialogService.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include <algorithm>

bool TProjectObjects::Add(const QString &Name, TObjectKind Kind)
{
    // Contains goes through IndexOf, which rebuilds a stale index. The new entry can therefore be
    // indexed directly at the last position: a third object gets 2.
    if (Contains(Name))
        return false;
    FItems.append({Name, Kind});
    if (!FIndexStale)
        FIndex.insert(Name.toCaseFolded(), int(FItems.size()) - 1);
    return true;
}

// Callable from const lookups because the index and its flag are mutable. For the names "A", "b",
// "a", the key "a" first gets 2 and is then overwritten with 0.
void TProjectObjects::Reindex() const
{
    FIndex.clear();
    FIndex.reserve(FItems.size());
    // The first of equal names wins, as a scan from the front would find it.
    for (int i = int(FItems.size()) - 1; i >= 0; --i)
        FIndex.insert(FItems.at(i).first.toCaseFolded(), i);
    FIndexStale = false;
}

int TProjectObjects::IndexOf(const QString &Name) const
{
    if (FIndexStale)
        Reindex();
    return FIndex.value(Name.toCaseFolded(), -1);
}

TObjectKind TProjectObjects::Kind(const QString &Name) const
{
    const int i = IndexOf(Name);
    return i < 0 ? okNone : FItems.at(i).second;
}

bool TProjectObjects::Remove(const QString &Name)
{
    const int i = IndexOf(Name);
    if (i < 0)
        return false;
    // Every entry behind the removed one moves down by one, which makes the stored positions
    // wrong. Since each removal starts with a lookup, a series of removals rebuilds the index each
    // time.
    FItems.removeAt(i);
    FIndexStale = true;
    return true;
}

bool TProjectObjects::Rename(const QString &OldName, const QString &NewName)
{
    const int i = IndexOf(OldName);
    if (i < 0)
        return false;
    // The entry keeps its place and its kind. The index still holds the old key until the next
    // lookup rebuilds it.
    FItems[i].first = NewName;
    FIndexStale = true;
    return true;
}

void TProjectObjects::Sort()
{
    // Names that differ only in case compare equal here, and the stable sort leaves them in their
    // previous order.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    FIndexStale = true;
}

QStringList TProjectObjects::Names() const
{
    QStringList n;
    for (const auto &i : FItems)
        n << i.first;
    return n;
}

TAppContext::TAppContext() = default;
TAppContext::~TAppContext() = default;

TSettingsStore &TAppContext::Settings() const
{
    return TSettingsStore::Instance();
}

TDialogService &TAppContext::Dialogs() const
{
    return TDialogService::Instance();
}

bool TAppContext::OnlineBySetting(const std::function<bool()> &Probe) const
{
    // Without GeneratorApp, ShouldCheckInternet gets an empty string and decides on that. The
    // result is true when no check is wanted, and also when one is wanted but Probe is unset.
    const QString check = GeneratorApp ? GeneratorApp->GetSetting(QStringLiteral("CheckInternetConnection")).toString() : QString();
    if (!ShouldCheckInternet(check))
        return true;
    return Probe ? Probe() : true;
}

void TAppContext::FillDateFormats()
{
    // The codes from 109 up are 100 plus the code of the same format with seconds: 9 is YmdHis and
    // 109 is YmdHi. Code 8 is present with an empty name, so a test for the key succeeds.
    DateFormats = {
        {0, QStringLiteral("Default")}, {1, QStringLiteral("DateTime")}, {2, QStringLiteral("Date")},
        {3, QStringLiteral("Time(AM/PM)")}, {4, QStringLiteral("Time")}, {5, QStringLiteral("Ymd")},
        {6, QStringLiteral("mdY")}, {7, QStringLiteral("dmY")}, {8, QString()},
        {9, QStringLiteral("YmdHis")}, {10, QStringLiteral("mdYHis")}, {11, QStringLiteral("dmYHis")},
        {12, QStringLiteral("ymd")}, {13, QStringLiteral("mdy")}, {14, QStringLiteral("dmy")},
        {15, QStringLiteral("ymdHis")}, {16, QStringLiteral("mdyHis")}, {17, QStringLiteral("dmyHis")},
        {109, QStringLiteral("YmdHi")}, {110, QStringLiteral("mdYHi")}, {111, QStringLiteral("dmYHi")},
        {115, QStringLiteral("ymdHi")}, {116, QStringLiteral("mdyHi")}, {117, QStringLiteral("dmyHi")},
    };
}

void TAppContext::FillValidationTypes()
{
    static const char *const codes[13] = {"", "INTEGER", "FLOAT", "RANGE", "DATE", "TIME", "CREDITCARD",
                                          "GUID", "USPHONE", "USZIP", "EMAIL", "USSSN", "REGEX"};
    static const char *const names[13] = {"(None)", "Integer", "Float", "Range", "Date", "Time", "Credit Card",
                                          "GUID", "US Phone Number", "US Zip Code", "Email", "US SSN",
                                          "Regular Expression"};
    // The member arrays have 15 slots but the tables only 13 entries, so the bound check keeps
    // slots 13 and 14 from reading past the tables and leaves them empty. A code and its name
    // share an index: 6 is CREDITCARD and "Credit Card".
    for (int i = 0; i < 15; ++i) {
        ValidationTypeCodes[i] = i < 13 ? QString::fromLatin1(codes[i]) : QString();
        ValidationTypeNames[i] = i < 13 ? QString::fromLatin1(names[i]) : QString();
    }
}

void TAppContext::RegisterChartType(int Code, const QString &Name)
{
    // The first registration of a code wins and a later name for it is ignored, so running
    // RegisterChartTypes twice adds nothing.
    for (const auto &c : ChartTypes)
        if (c.Code == Code)
            return;
    ChartTypes.append({Code, Name});
}

void TAppContext::RegisterChartTypes()
{
    // The order of this table becomes the order of ChartTypes. It is not numeric: 1004 and 1005
    // come before 1002.
    static const struct { int Code; const char *Name; } types[] = {
        {1001, "Column 2D Chart"}, {1004, "Bar 2D Chart"}, {1005, "Pie 2D Chart"}, {1002, "Line 2D Chart"},
        {1003, "Area 2D Chart"}, {1006, "Doughnut 2D Chart"}, {2001, "Multi-series Column 2D Chart"},
        {2002, "Multi-series Line 2D Chart"}, {2003, "Multi-series Area 2D Chart"},
        {2004, "Multi-series Bar 2D Chart"}, {3001, "Stacked Column 2D Chart"},
        {3003, "Stacked Area 2D Chart"}, {3004, "Stacked Bar 2D Chart"},
        {4001, "Multi-series 2D Single Y Combination Chart (Column/Line/Area)"},
        {4021, "Stacked Column 2D + Line Single Y Axis Chart"},
        {4031, "Multi-series 2D Dual Y Combination Chart (Column/Line/Area)"},
    };
    for (const auto &t : types)
        RegisterChartType(t.Code, QString::fromLatin1(t.Name));
}

QString TAppContext::ChartTypeName(int Code) const
{
    for (const auto &c : ChartTypes)
        if (c.Code == Code)
            return c.Name;
    return QString();
}
