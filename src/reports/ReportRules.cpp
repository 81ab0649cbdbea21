/*
 * Converts summary report, crosstab and dashboard definitions between the plain data of the
 * dialogs and a KXPTable, and checks the choices made there. Grouping, sorting and summaries of a
 * summary report travel as text lists of name=number, which one parse and join pair unpacks and
 * packs. The two report writers first clear the old roles of the fields and then apply the new
 * data, so their later steps rely on levels and slots starting at zero. They skip names that match
 * no field. Apart from constant tables no state is kept between calls.
 */
#include "reports/ReportRules.h"
#include "core/Utils.h"
#include "genlib/KXPObjects.h"
#include <algorithm>

// Splits at commas before the names are unescaped, so a comma inside a name has to arrive escaped.
// Entries without a name or without a whole number after the equals sign are dropped silently;
// order and duplicates are kept.
QList<TNameValue> ParseNameValueList(const QString &Text)
{
    QList<TNameValue> L;
    for (QString e : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        e = e.trimmed();
        if (e.size() >= 2 && e.startsWith(QLatin1Char('"')) && e.endsWith(QLatin1Char('"')))
            e = e.mid(1, e.size() - 2);
        // The last equals sign separates the value, so a name may contain one: Unit=Price=2 gives
        // the name part Unit=Price and the value 2.
        const int eq = int(e.lastIndexOf(QLatin1Char('=')));
        if (eq <= 0)
            continue;
        bool ok = false;
        const int v = e.mid(eq + 1).toInt(&ok);
        if (ok)
            L.append({UnescapeListItem(e.left(eq)), v});
    }
    return L;
}

QString JoinNameValueList(const QList<TNameValue> &Items)
{
    QStringList L;
    for (const TNameValue &i : Items)
        L << EscapeListItem(i.Name) + QLatin1Char('=') + QString::number(i.Value);
    return L.join(QLatin1Char(','));
}

// Names are compared case-sensitively. As the text is parsed and joined again, malformed entries
// disappear too, even when nothing is pruned.
QString PruneNameValueList(const QString &Text, const QStringList &Names)
{
    QList<TNameValue> L = ParseNameValueList(Text);
    L.removeIf([&](const TNameValue &i) { return !Names.contains(i.Name); });
    return JoinNameValueList(L);
}

// Decides whether a crosstab value offers AVG and SUM, and whether its MAX or MIN can be totalled.
// No code here is also in the date list below.
bool IsNumericFieldType(int Type)
{
    static const int types[] = {2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139};
    return std::find(std::begin(types), std::end(types), Type) != std::end(types);
}

// A crosstab column takes an interval only when its field has one of these types.
bool IsDateFieldType(int Type)
{
    return Type == 7 || Type == 133 || Type == 134 || Type == 135 || Type == 146;
}

// Packs two choices into one number: the high byte is the direction (1 ascending, 2 descending),
// the low byte is 1 with a group summary. Descending gives 513 with a summary and 512 without,
// ascending 257 and 256. WriteSummaryReport takes it apart again.
int GetReportSortCode(bool Descending, bool GroupSummary) { return (Descending ? 513 : 257) - (GroupSummary ? 0 : 1); }

TSummaryReportData ReadSummaryReport(const KXPTable &Report)
{
    TSummaryReportData D;
    D.TableName = Report.TblReportSourceTable();
    QList<TNameValue> summary, group, sort;
    const KXPFields &fields = *Report.Fields();
    for (const auto &f : fields) {
        (f->FldList() ? D.Selected : D.Available).append({f->FldName(), f->FldType()});
        // One bit for each summary option, so the whole choice fits the single number of a list
        // entry. The skip-null bit alone is enough to list the field.
        const int bits = (f->FldSummarySum() ? sbSum : 0) | (f->FldSummaryAvg() ? sbAvg : 0) | (f->FldSummaryMin() ? sbMin : 0)
            | (f->FldSummaryMax() ? sbMax : 0) | (f->FldSummaryCount() ? sbCount : 0) | (f->FldSummarySkipNull() ? sbSkipNull : 0);
        if (bits >= 1)
            summary.append({f->FldName(), bits});
    }
    // Going level by level puts the list in level order instead of field order. The first field
    // found at a level wins, and an unused level leaves no gap in the list.
    for (int level = 1; level <= 6; ++level)
        for (const auto &f : fields)
            if (f->FldGroupByLevel() == level) {
                group.append({f->FldName(), GetReportSortCode(f->FldSortType() == QLatin1String("DESC"), f->FldGroupSummary())});
                break;
            }
    // Sort entries hold plain 1 or 2, not the packed code of the grouping entries.
    for (int pos = 1; pos <= 6; ++pos)
        for (const auto &f : fields)
            if (f->FldSortOrder() == pos) {
                sort.append({f->FldName(), f->FldSortType() == QLatin1String("DESC") ? 2 : 1});
                break;
            }
    D.GroupFields = JoinNameValueList(group);
    D.SortFields = JoinNameValueList(sort);
    D.SummaryFields = JoinNameValueList(summary);
    D.ShowDetailSummary = Report.TblRptShowDetails();
    D.ShowGrandSummary = Report.TblRptShowGrandTotal();
    D.ShowPageSummary = Report.TblRptShowPageTotal();
    D.ShowSummaryView = Report.TblRptShowSummaryView();
    return D;
}

// Replaces the whole summary definition of the report. Grouping has to be applied before sorting,
// because the sort loop recognises grouping fields by the level just set.
void WriteSummaryReport(KXPTable &Report, const TSummaryReportData &D)
{
    KXPFields &fields = *Report.Fields();
    QStringList selected;
    for (const TFieldItem &i : D.Selected)
        selected << i.Name;
    // Fields missing from the new lists must lose their old roles, and the zeroed level and sort
    // order are what the loops below use to detect a field named twice.
    for (const auto &f : fields) {
        f->setFldList(selected.contains(f->FldName()));
        f->setFldGroupByLevel(0);
        f->setFldGroupSummary(false);
        f->setFldSortOrder(0);
        f->setFldSortType(QString());
        f->setFldSummarySum(false);
        f->setFldSummaryAvg(false);
        f->setFldSummaryMin(false);
        f->setFldSummaryMax(false);
        f->setFldSummaryCount(false);
        f->setFldSummarySkipNull(false);
    }
    // A field named twice (picked again with the keyboard in another row) keeps its
    // first level; the levels after it close up.
    int level = 0;
    for (const TNameValue &g : ParseNameValueList(D.GroupFields)) {
        KXPField *f = fields.Item(g.Name);
        if (!f || level >= 6 || f->FldGroupByLevel() > 0)
            continue;
        // Skipped entries use up no level, so the levels run from 1 without gaps, up to 6.
        f->setFldGroupByLevel(++level);
        // Unpacks GetReportSortCode: 513 has the low byte 1 and the high byte 2, so it means a
        // group summary and DESC.
        f->setFldGroupSummary((g.Value & 0xFF) != 0);
        f->setFldSortType((g.Value >> 8) == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
    // A grouping field is ordered by its level: a sort entry left over for it (chosen
    // before the field became a grouping level) would overwrite the level's direction.
    int pos = 0;
    for (const TNameValue &s : ParseNameValueList(D.SortFields)) {
        KXPField *f = fields.Item(s.Name);
        if (!f || pos >= 6 || f->FldGroupByLevel() > 0 || f->FldSortOrder() > 0)
            continue;
        f->setFldSortOrder(++pos);
        f->setFldSortType(s.Value == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
    // Each entry sets all six flags, so if a field is named twice the last entry holds.
    for (const TNameValue &s : ParseNameValueList(D.SummaryFields)) {
        KXPField *f = fields.Item(s.Name);
        if (!f)
            continue;
        f->setFldSummarySum(s.Value & sbSum);
        f->setFldSummaryAvg(s.Value & sbAvg);
        f->setFldSummaryMin(s.Value & sbMin);
        f->setFldSummaryMax(s.Value & sbMax);
        f->setFldSummaryCount(s.Value & sbCount);
        f->setFldSummarySkipNull(s.Value & sbSkipNull);
    }
    Report.setTblRptShowDetails(D.ShowDetailSummary);
    Report.setTblRptShowGrandTotal(D.ShowGrandSummary);
    Report.setTblRptShowPageTotal(D.ShowPageSummary);
    Report.setTblRptShowSummaryView(D.ShowSummaryView);
}

// Text and code pair up by index. An entry added to one array needs its partner in the other and a
// higher bound in both loops below.
static const char *const IntervalTexts[] = {"Year", "Quarter", "Month", "Date", "Date/Time"};
static const char *const IntervalCodes[] = {"y", "q", "m", "d", "dt"};

// The comparison is exact, including case; a text not in the table gives an empty code.
QString CrosstabIntervalCode(const QString &Text)
{
    for (int i = 0; i < 5; ++i)
        if (Text == QLatin1String(IntervalTexts[i]))
            return QString::fromLatin1(IntervalCodes[i]);
    return {};
}

QString CrosstabIntervalText(const QString &Code)
{
    for (int i = 0; i < 5; ++i)
        if (Code == QLatin1String(IntervalCodes[i]))
            return QString::fromLatin1(IntervalTexts[i]);
    return {};
}

QStringList CrosstabSummaryFunctions(int Type)
{
    if (IsNumericFieldType(Type))
        return {QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MAX"), QStringLiteral("MIN"), QStringLiteral("SUM")};
    return {QStringLiteral("COUNT"), QStringLiteral("MAX"), QStringLiteral("MIN")};
}

// Rebuilds the dialog's slots from the roles stored on the fields. A field is read in one role,
// tested as row, then column, then value, but as a value it may fill several slots.
TCrosstabData ReadCrosstabReport(const KXPTable &Report)
{
    TCrosstabData D;
    D.TableName = Report.TblReportSourceTable();
    D.RowSums = Report.TblRowSum();
    D.GrandSummary = Report.TblRptShowGrandTotal();
    D.PageSummary = Report.TblRptShowPageTotal();
    D.ShowEmptyRows = Report.TblShowEmptyRows();
    // The lists hold the filled slots only, in slot order: the j-th filled slot
    // (by the fields' slot bits) takes the j-th summary.
    QString list = Report.TblCrosstabSummaries();
    // Accepts both the double bar that WriteCrosstabReport writes and a single one.
    list.replace(QStringLiteral("||"), QStringLiteral("|"));
    QStringList summaries = list.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    int slotsUsed = 0;
    for (const auto &f : *Report.Fields())
        slotsUsed |= f->FldCrosstabValue() & 15;
    // If slots 0 and 2 are used, slotsUsed is 5, and the list SUM||MAX gives SUM to slot 0 and MAX
    // to slot 2. With a list that is too short, value() returns an empty string, and the field's
    // own summary type is used below.
    QString slotFunction[4];
    for (int k = 0, j = 0; k < 4; ++k)
        if (slotsUsed & (1 << k))
            slotFunction[k] = summaries.value(j++);
    for (const auto &f : *Report.Fields()) {
        const int row = f->FldCrosstabRow();
        if (row >= 1 && row <= 6) {
            // Rows keep their stored position here, so a gap in the numbering shows as an empty
            // row until the report is written again.
            D.Rows[row - 1] = {f->FldName(), f->FldSortType() == QLatin1String("DESC") ? 2 : 1, f->FldGroupSummary()};
        } else if (f->FldCrosstabColumn() == 1) {
            D.ColumnField = f->FldName();
            D.ColumnOrder = f->FldSortType() == QLatin1String("DESC") ? 2 : 1;
            D.Interval = CrosstabIntervalText(f->FldCrosstabColumnDateType());
            // Follows from the field's type, not from whether an interval was stored.
            D.IntervalEnabled = IsDateFieldType(f->FldType());
            D.YearSelect = f->FldCrosstabYearSelect();
        } else if (f->FldCrosstabValue() > 0) {
            for (int k = 0; k < 4; ++k)
                if (f->FldCrosstabValue() & (1 << k)) {
                    D.Values[k].Field = f->FldName();
                    D.Values[k].Function = slotFunction[k].isEmpty() ? f->FldCrosstabSummaryType() : slotFunction[k];
                }
        }
    }
    return D;
}

// Expects rows, column and values that passed CrosstabChoiceError: a field in two roles would have
// the direction or level of one overwritten by the other.
void WriteCrosstabReport(KXPTable &Report, const TCrosstabData &D)
{
    KXPFields &fields = *Report.Fields();
    Report.setTblRowSum(false);
    for (const auto &f : fields) {
        f->setFldCrosstabRow(0);
        f->setFldCrosstabColumn(0);
        f->setFldCrosstabValue(0);
        f->setFldGroupByType(QString());
        f->setFldCrosstabSummaryType(QString());
        f->setFldCrosstabYearSelect(false);
        // A field sorted through the report's Sort cell keeps the direction chosen
        // there; the headings' directions are set again below.
        if (f->FldSortOrder() == 0)
            f->setFldSortType(QString());
    }
    Report.setTblRowSum(D.RowSums);
    Report.setTblRptShowGrandTotal(D.GrandSummary);
    Report.setTblRptShowPageTotal(D.PageSummary);
    Report.setTblShowEmptyRows(D.ShowEmptyRows);
    int level = 0;
    for (const TCrosstabData::TRow &r : D.Rows) {
        KXPField *f = r.Field.isEmpty() ? nullptr : fields.Item(r.Field);
        if (!f)
            continue;
        // Empty or unknown rows are closed up: with the first and third row filled, the fields get
        // levels 1 and 2.
        f->setFldCrosstabRow(++level);
        f->setFldSortType(r.Order == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
        f->setFldGroupSummary(r.Summary);
    }
    if (KXPField *f = D.ColumnField.isEmpty() ? nullptr : fields.Item(D.ColumnField)) {
        f->setFldCrosstabColumn(1);
        if (D.IntervalEnabled)
            f->setFldCrosstabColumnDateType(CrosstabIntervalCode(D.Interval));
        f->setFldCrosstabYearSelect(D.YearSelect);
        f->setFldSortType(D.ColumnOrder == 2 ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    }
    QStringList names, functions;
    for (int k = 0; k < 4; ++k) {
        const TCrosstabData::TValue &v = D.Values[k];
        KXPField *f = v.Field.isEmpty() || v.Function.isEmpty() ? nullptr : fields.Item(v.Field);
        if (!f)
            continue;
        // Adding works like setting a bit, because the value was cleared above and each slot comes
        // once. A field in slots 0 and 2 ends up with 1 + 4 = 5.
        f->setFldCrosstabValue(f->FldCrosstabValue() + (1 << k));
        // A field has room for one function, so with several slots the last one stays here. The
        // joined list below keeps them all, in the slot order that ReadCrosstabReport counts on.
        f->setFldCrosstabSummaryType(v.Function);
        names << f->FldName();
        functions << v.Function;
    }
    Report.setTblCrosstabValueFields(names.join(QStringLiteral("||")));
    Report.setTblCrosstabSummaries(functions.join(QStringLiteral("||")));
}

// One suitable value is enough. SUM, COUNT and AVG give numbers for whatever field type, while MAX
// and MIN do so only for a numeric field; a field not found in Fields does not count as numeric.
bool CrosstabTotalsApply(const TCrosstabData &D, const QList<TFieldItem> &Fields)
{
    for (const TCrosstabData::TValue &v : D.Values) {
        if (v.Field.isEmpty() || v.Function.isEmpty())
            continue;
        if (v.Function == QLatin1String("SUM") || v.Function == QLatin1String("COUNT") || v.Function == QLatin1String("AVG"))
            return true;
        if (v.Function == QLatin1String("MAX") || v.Function == QLatin1String("MIN"))
            for (const TFieldItem &f : Fields)
                if (f.Name == v.Field && IsNumericFieldType(f.Type))
                    return true;
    }
    return false;
}

// Kind is 0 for a row, 1 for the column and 2 for a value, and Index is the slot being chosen. An
// empty result means the choice is allowed; clearing a slot always is.
QString CrosstabChoiceError(const TCrosstabData &D, int Kind, int Index, const QString &Field)
{
    if (Field.isEmpty())
        return {};
    for (int i = 0; i < 6; ++i)
        if (!(Kind == 0 && i == Index) && D.Rows[i].Field == Field)
            return QStringLiteral("The field \"%1\" has already been selected as row heading.").arg(Field);
    if (Kind != 1 && D.ColumnField == Field)
        return QStringLiteral("The field \"%1\" has already been selected as column heading.").arg(Field);
    // Values are not checked against each other: one field may fill several value slots, for
    // example once with MIN and once with MAX.
    if (Kind != 2)
        for (const TCrosstabData::TValue &v : D.Values)
            if (v.Field == Field)
                return QStringLiteral("The field \"%1\" has already been selected as value field.").arg(Field);
    return {};
}

// WriteDashboardItems splits this text again at the first bar.
QString DashboardItemText(const QString &TableName, const QString &ChartName)
{
    return ChartName.isEmpty() ? TableName : TableName + QLatin1Char('|') + ChartName;
}

// Returns the zero-based row of the first size that is not a whole number, with Column 1 for the
// width or 2 for the height, or -1 with Column 0 when there is none. An empty size is accepted,
// and rows without an item are passed over because they are not written either.
int DashboardSizeRefused(const QList<TDashboardRow> &Rows, int &Column)
{
    for (int r = 0; r < Rows.size(); ++r) {
        if (Rows.at(r).Item.isEmpty())
            continue;
        const QString sizes[] = {Rows.at(r).Width.trimmed(), Rows.at(r).Height.trimmed()};
        for (int c = 0; c < 2; ++c) {
            bool ok = false;
            sizes[c].toInt(&ok);
            if (!sizes[c].isEmpty() && !ok) {
                Column = c + 1;
                return r;
            }
        }
    }
    Column = 0;
    return -1;
}

void WriteDashboardItems(KXPTable &Dashboard, const QList<TDashboardRow> &Rows)
{
    // Deletes from the front until none is left, so the items below are added to an empty
    // dashboard.
    while (Dashboard.DashboardItemCount() >= 1)
        Dashboard.DeleteDashboardItem(1);
    int n = 0;
    for (const TDashboardRow &r : Rows) {
        if (r.Item.isEmpty())
            continue;
        QString table = r.Table, chart = r.Chart;
        bool isChart = !chart.isEmpty();
        // Names given separately are used as they are, which also keeps a bar inside them intact.
        // Otherwise the item text is split: Orders|Sales becomes table Orders with chart Sales,
        // and text after a second bar is ignored.
        if (table.isEmpty()) {
            const int bar = int(r.Item.indexOf(QLatin1Char('|')));
            isChart = bar >= 0;
            table = bar < 0 ? r.Item : r.Item.left(bar);
            chart = bar < 0 ? QString() : r.Item.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
        }
        // The number counts written items, so skipped rows leave no gap in the names. An empty
        // size becomes 0, and so would text that is not a number, which is why
        // DashboardSizeRefused has to be asked first.
        Dashboard.AddDashboardItem(QStringLiteral("Item%1").arg(++n), isChart ? QStringLiteral("Chart") : QStringLiteral("Table"),
                                   table, chart, r.Width.trimmed().toInt(), r.Height.trimmed().toInt());
    }
}
