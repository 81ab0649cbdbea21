/*
 * Classifies a table object by its stored report type and answers from that which kind code, image
 * and field roles apply. The kind tests share IsReportOfType, which also accepts a null table and
 * answers false. The crosstab role tests build on IsCrosstabField, which requires a crosstab
 * report, so they are false for anything else.
 */
#include "core/ReportKinds.h"
#include "genlib/KXPObjects.h"

static bool IsReportOfType(const KXPTable *Table, QLatin1String Type)
{
    return Table && Table->IsReport() && Table->TblReportType() == Type;
}

bool IsSummaryReport(const KXPTable *Table) { return IsReportOfType(Table, QLatin1String("summary")); }
bool IsCrosstabReport(const KXPTable *Table) { return IsReportOfType(Table, QLatin1String("crosstab")); }
bool IsDashboardReport(const KXPTable *Table) { return IsReportOfType(Table, QLatin1String("dashboard")); }
bool IsCustomReport(const KXPTable *Table) { return IsReportOfType(Table, QLatin1String("custom")); }

TObjectKind GetReportType(const KXPTable &Table)
{
    if (IsSummaryReport(&Table))
        return okSummary;
    if (IsCrosstabReport(&Table))
        return okCrosstab;
    if (IsDashboardReport(&Table))
        return okDashboard;
    if (IsCustomReport(&Table))
        return okCustomFile;
    return okNone;
}

int GetReportImageIndex(const KXPTable &Table)
{
    switch (GetReportType(Table)) {
    case okSummary: return Table.TblError().isEmpty() ? 69 : 78;
    case okCrosstab: return Table.TblError().isEmpty() ? 103 : 104;
    case okDashboard: return 127;
    case okCustomFile: return 120;
    default: return 0;
    }
}

bool IsDetailSummaryField(const KXPTable *Table, const KXPField &Field)
{
    return Table && Table->TblReportType() == QLatin1String("summary") && (Field.FldGroupByLevel() > 0 || Field.FldList());
}

bool IsCrosstabField(const KXPTable *Table, const KXPField &Field)
{
    if (!IsCrosstabReport(Table))
        return false;
    const int row = Field.FldCrosstabRow();
    // One role is enough. A field with row level 7, outside 1 to 6, and no other role counts as
    // unused.
    return (row >= 1 && row <= 6) || Field.FldCrosstabColumn() == 1 || Field.FldCrosstabValue() > 0 || Field.FldExtendedSearch();
}

bool IsCrosstabRowField(const KXPTable *Table, const KXPField &Field)
{
    const int row = Field.FldCrosstabRow();
    // The row level is tested again because IsCrosstabField is also true for a field that is only
    // a column, value or filter.
    return IsCrosstabField(Table, Field) && row >= 1 && row <= 6;
}

bool IsCrosstabColumnField(const KXPTable *Table, const KXPField &Field)
{
    return IsCrosstabField(Table, Field) && Field.FldCrosstabColumn() == 1;
}

bool IsCrosstabSummaryField(const KXPTable *Table, const KXPField &Field)
{
    return IsCrosstabField(Table, Field) && Field.FldCrosstabValue() > 0;
}

bool IsNotCrosstabField(const KXPTable *Table, const KXPField &Field)
{
    // The report is tested on its own, as IsCrosstabField is false for other reports too and its
    // negation alone would accept their fields.
    return IsCrosstabReport(Table) && !IsCrosstabField(Table, Field);
}
