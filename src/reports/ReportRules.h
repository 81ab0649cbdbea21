#pragma once
// Window-free rules of the summary, crosstab and dashboard reports: the name=value
// lists of the summary wizard, what each report editor reads from and writes to
// the library's report object, and the crosstab dialog's choice checks.
#include <QList>
#include <QString>
#include <QStringList>

class KXPTable;

// A field offered to a report dialog, with its ADO type code.
struct TFieldItem {
    QString Name;
    int Type = 0;
    bool operator==(const TFieldItem &) const = default;
};

// One entry of a name=value list; Name unescaped.
struct TNameValue {
    QString Name;
    int Value = 0;
    bool operator==(const TNameValue &) const = default;
};
// Comma text of escaped name=value entries (names keep "=" and "," through
// EscapeListItem); an entry without "=" or with a value that is no number is left out.
QList<TNameValue> ParseNameValueList(const QString &Text);
QString JoinNameValueList(const QList<TNameValue> &Items);
// The list without the entries whose names are not among Names.
QString PruneNameValueList(const QString &Text, const QStringList &Names);

// Summary value bits and the numeric ADO types that may have Sum, Avg, Min, Max.
enum TSummaryBits { sbSum = 1, sbAvg = 2, sbMin = 4, sbMax = 8, sbCount = 16, sbSkipNull = 32 };
bool IsNumericFieldType(int Type);
bool IsDateFieldType(int Type);

// What the summary wizard shows and returns.
struct TSummaryReportData {
    QString TableName;
    QList<TFieldItem> Selected, Available;
    QString GroupFields, SortFields, SummaryFields;
    bool ShowDetailSummary = true, ShowGrandSummary = true, ShowPageSummary = false, ShowSummaryView = false;
};
// Grouping value of a field: order x 256 + summary flag (256, 257, 512, 513).
int GetReportSortCode(bool Descending, bool GroupSummary);
TSummaryReportData ReadSummaryReport(const KXPTable &Report);
// Resets every field's selection, grouping, sort and summary settings and writes
// the data (levels and sort positions numbered without gaps).
void WriteSummaryReport(KXPTable &Report, const TSummaryReportData &Data);

// Interval texts of a crosstab date column and their codes.
QString CrosstabIntervalCode(const QString &Text);
QString CrosstabIntervalText(const QString &Code); // empty for an unknown code
// Summary functions for a value field of the type.
QStringList CrosstabSummaryFunctions(int Type);

struct TCrosstabData {
    struct TRow {
        QString Field;
        int Order = 1; // 1 ascending, 2 descending
        bool Summary = false;
    };
    struct TValue {
        QString Field, Function;
    };
    QString TableName;
    TRow Rows[6];
    QString ColumnField;
    int ColumnOrder = 1;
    QString Interval;            // the interval text; written only when IntervalEnabled
    bool IntervalEnabled = false;
    bool YearSelect = false;     // "Year filter" enabled and checked
    TValue Values[4];
    bool RowSums = false, GrandSummary = false, PageSummary = false, ShowEmptyRows = false;
};
TCrosstabData ReadCrosstabReport(const KXPTable &Report);
// Resets the crosstab settings of every field and writes the data.
void WriteCrosstabReport(KXPTable &Report, const TCrosstabData &Data);
// The totals check boxes apply: a value row with a field and a function that is
// SUM, COUNT or AVG, or MAX or MIN of a numeric field.
bool CrosstabTotalsApply(const TCrosstabData &Data, const QList<TFieldItem> &Fields);
// The error for choosing Field in a combo (kind 0 row Index, 1 column, 2 value
// Index); empty when it may be chosen.
QString CrosstabChoiceError(const TCrosstabData &Data, int Kind, int Index, const QString &Field);

// A dashboard row: the item text (a report name, or object "|" chart) and size texts;
// Table and Chart name the chosen entry's object and chart when the dialog knows them
// (an object name may itself contain "|").
struct TDashboardRow {
    QString Item, Width, Height;
    QString Table = {}, Chart = {};
};
// The item text of an existing item.
QString DashboardItemText(const QString &TableName, const QString &ChartName);
// The first row with an item whose width or height holds digits that make no whole
// number (too many of them): its index, with Column 1 for the width or 2 for the
// height; -1 when every filled size can be stored. Empty sizes are 0 and pass.
int DashboardSizeRefused(const QList<TDashboardRow> &Rows, int &Column);
// Replaces the dashboard's items by the filled rows, named Item1, Item2 ... in row order.
void WriteDashboardItems(KXPTable &Dashboard, const QList<TDashboardRow> &Rows);
