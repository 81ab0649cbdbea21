#pragma once
// Report kinds and the roles a field plays in a report. A report is an object of
// kind "REPORT"; its report type ("summary", "crosstab", "dashboard", "custom",
// compared exactly) says which. Read afresh from the library on every call.
#include "core/AppContext.h"

class KXPField;
class KXPTable;

// Kind code of a report (7 summary, 8 crosstab, 9 dashboard, 5 custom file); 0 for
// any other report type and for an object that is not a report.
TObjectKind GetReportType(const KXPTable &Table);
// Image of a report in the shared image list: summary 69 (78 with an error text),
// crosstab 103 (104), dashboard 127, custom 120; 0 otherwise.
int GetReportImageIndex(const KXPTable &Table);

bool IsSummaryReport(const KXPTable *Table);
bool IsCrosstabReport(const KXPTable *Table);
bool IsDashboardReport(const KXPTable *Table);
bool IsCustomReport(const KXPTable *Table);

// The report type is "summary" (the object kind is not read) and the field has a
// grouping level or is selected.
bool IsDetailSummaryField(const KXPTable *Table, const KXPField &Field);
// A field a crosstab report uses: a row (level 1..6), the column, a value slot or a filter.
bool IsCrosstabField(const KXPTable *Table, const KXPField &Field);
bool IsCrosstabRowField(const KXPTable *Table, const KXPField &Field);
bool IsCrosstabColumnField(const KXPTable *Table, const KXPField &Field);
bool IsCrosstabSummaryField(const KXPTable *Table, const KXPField &Field);
// A field of a crosstab report that the report does not use.
bool IsNotCrosstabField(const KXPTable *Table, const KXPField &Field);
