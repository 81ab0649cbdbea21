/*
 * Turns chart codes, texts and report fields into the values a chart inspector shows and stores,
 * without touching a window. The registry sorts the chart types into lists once, and ChartRowsFor
 * reads those lists to choose the inspector rows. The Text and Code functions form pairs over the
 * same items, so the order of the items fixes the meaning of the stored numbers. The functions
 * that take a table or chart read the report's fields, and some write repaired names or orders
 * back. The option functions build grid rows from the chart extension and convert their values in
 * both directions.
 */
#include "reports/ChartRules.h"
#include "core/ReportKinds.h"
#include "genlib/KXPObjects.h"
#include <QRegularExpression>

// The three tests are independent, so a type can stand in several lists: a name with both
// "Stacked" and "Dual Y" enters two of them.
TChartTypeRegistry::TChartTypeRegistry(const QList<TChartTypeInfo> &Types) : FTypes(Types)
{
    for (const TChartTypeInfo &T : Types) {
        if (T.Name.contains(QLatin1String("Multi-series"), Qt::CaseInsensitive) || T.Name.contains(QLatin1String("Stacked"), Qt::CaseInsensitive))
            FMultiSeries << T.Code;
        // The decimal text of the code is tested: 4 and 4001 count as combination types, 1400 does
        // not.
        if (QString::number(T.Code).startsWith(QLatin1Char('4')))
            FCombination << T.Code;
        if (T.Name.contains(QLatin1String("Dual Y"), Qt::CaseInsensitive))
            FDualY << T.Code;
    }
}

QStringList TChartTypeRegistry::Names() const
{
    QStringList L;
    for (const TChartTypeInfo &T : FTypes)
        L << T.Name;
    return L;
}

QString TChartTypeRegistry::Name(int Code) const
{
    for (const TChartTypeInfo &T : FTypes)
        if (T.Code == Code)
            return T.Name;
    return {};
}

int TChartTypeRegistry::Code(const QString &Name) const
{
    for (const TChartTypeInfo &T : FTypes)
        if (T.Name == Name)
            return T.Code;
    return 0;
}

// The multi-series test comes first. A type outside that list gets the single value field, or for
// code 5099 the name field and the open to close fields, even if its code starts with 4.
TChartRows ChartRowsFor(const TChartTypeRegistry &Registry, int ChartType, int SeriesType)
{
    TChartRows R;
    if (!Registry.IsMultiSeries(ChartType)) {
        const bool candle = ChartType == CandlestickChartType;
        R.NameField = candle;
        R.Candlestick = candle;
        R.ValueField = !candle;
        return R;
    }
    const bool combination = Registry.IsCombination(ChartType);
    if (!combination)
        R.SeriesTypeItems << QStringLiteral("Series Field");
    R.SeriesTypeItems << QStringLiteral("Series Per Field");
    R.SeriesCategory = true;
    R.SeriesType = R.SeriesTypeItems.size() > 1;
    R.ForceSeriesPerField = R.SeriesTypeItems.size() == 1;
    // A combination type offers one item, so 1 is used even while the chart still holds 0, and the
    // rows agree with the series type the caller then stores.
    const int effective = R.ForceSeriesPerField ? 1 : SeriesType;
    R.Title2 = Registry.IsDualY(ChartType);
    if (effective == 1) {
        R.SeriesColumns = true;
    } else {
        R.ValueField = !combination;
        R.SeriesField = true;
    }
    return R;
}

QStringList ChartPositionItems() { return {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Bottom")}; }
QStringList ChartSortTypeItems()
{
    return {QStringLiteral("NO SORT"), QStringLiteral("X ASC"), QStringLiteral("X DESC"), QStringLiteral("Y ASC"),
            QStringLiteral("Y DESC"), QStringLiteral("RUN TIME")};
}
QStringList ChartSummaryItems()
{
    return {QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MIN"), QStringLiteral("MAX")};
}

// Positions count from 1: code 1 is "Top", 4 is "Bottom". The reverse search yields -1 for an
// unknown text, which the added 1 turns into 0.
QString ChartPositionText(int Code) { return Code >= 1 && Code <= 4 ? ChartPositionItems().at(Code - 1) : QString(); }
int ChartPositionCode(const QString &Text) { return int(ChartPositionItems().indexOf(Text)) + 1; }
// Sort types count from 0, so 3 gives "Y ASC" and an unknown 9 falls back to item 0.
QString ChartSortTypeText(int Code) { return ChartSortTypeItems().at(Code >= 1 && Code <= 5 ? Code : 0); }
int ChartSortTypeCode(const QString &Text) { return qMax(0, int(ChartSortTypeItems().indexOf(Text))); }
QString ChartSeriesTypeText(int Code)
{
    return Code == 0 ? QStringLiteral("Series Field") : Code == 1 ? QStringLiteral("Series Per Field") : QString();
}
int ChartSeriesTypeCode(const QString &Text) { return Text == QLatin1String("Series Per Field") ? 1 : 0; }

QString ChartColorToStore(const QString &Text)
{
    // The "#" is optional before six digits but required before three: "#1af" becomes 11AAFF by
    // doubling the digits, while "1af" gives an empty text.
    static const QRegularExpression six(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    static const QRegularExpression three(QStringLiteral("^#([0-9A-Fa-f])([0-9A-Fa-f])([0-9A-Fa-f])$"));
    const QString t = Text.trimmed();
    if (const auto m = six.match(t); m.hasMatch())
        return m.captured(1).toUpper();
    if (const auto m = three.match(t); m.hasMatch())
        return (m.captured(1).repeated(2) + m.captured(2).repeated(2) + m.captured(3).repeated(2)).toUpper();
    return {};
}

QString ChartColorToRow(const QString &Stored)
{
    static const QRegularExpression six(QStringLiteral("^#?([0-9A-Fa-f]{6})$"));
    const auto m = six.match(Stored.trimmed());
    return m.hasMatch() ? m.captured(1).toUpper() : Stored;
}

QString StripHashes(const QString &Text)
{
    QString t = Text;
    return t.remove(QLatin1Char('#'));
}

bool IsChartColorRow(const QString &RowName)
{
    // The word must end the name: rChartBgColor and rTrendlineColor1 are colour rows,
    // rChartColorPalette is not.
    static const QRegularExpression re(QStringLiteral("Color\\d*$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(RowName).hasMatch();
}

QStringList SplitPalette(const QString &Text)
{
    QStringList L;
    for (const QString &P : Text.split(QLatin1Char('|'))) {
        const QString c = P.trimmed();
        if (!c.isEmpty())
            L << c;
    }
    return L;
}

// Joining and splitting again drops blank entries and breaks up an entry that itself holds a "|".
QString JoinPalette(const QStringList &Colors) { return SplitPalette(Colors.join(QLatin1Char('|'))).join(QLatin1Char('|')); }

// Splitting an empty text would give one empty item, so it is answered with an empty list. "A||B"
// still gives three items, which keeps positions intact.
QStringList SplitBar(const QString &Text) { return Text.isEmpty() ? QStringList() : Text.split(QLatin1Char('|')); }

QStringList SplitComma(const QString &Text)
{
    if (Text.isEmpty())
        return {};
    QStringList L;
    for (const QString &P : Text.split(QLatin1Char(',')))
        L << P.trimmed();
    return L;
}

QString JoinComma(const QStringList &Items) { return Items.join(QLatin1Char(',')); }

QString GetNewChartName(const KXPTable *Table)
{
    if (!Table)
        return {};
    // With Chart1 and Chart3 present this returns Chart2, so a gap is filled before the numbers
    // grow.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Chart%1").arg(n);
        // Chart names are unique without regard to letter case in the library.
        if (!Table->Charts()->Exists(name))
            return name;
    }
}

bool MoveChart(KXPTable &Table, const QString &ChartName, bool Up)
{
    KXPCharts &charts = *Table.Charts();
    QStringList names = charts.Names();
    const int i = names.indexOf(ChartName);
    if (i < 0 || (Up && i == 0) || (!Up && i + 1 >= names.size()))
        return false;
    names.move(i, Up ? i - 1 : i + 1);
    // The whole list is renumbered, not just the two charts that swap, so equal or gapped orders
    // from before cannot upset the sort. Moving C up in A, B, C gives A=1, C=2, B=3.
    for (int p = 1; p <= names.size(); ++p)
        if (KXPChart *c = charts.Item(names.at(p - 1)))
            c->setOrder(p);
    charts.Sort([](const KXPChart &A, const KXPChart &B) { return A.Order() < B.Order(); });
    return true;
}

void CheckCharts(KXPTable &Table)
{
    KXPFields &fields = *Table.Fields();
    const QString current = fields.CurrentName();
    const bool summary = IsSummaryReport(&Table);
    const bool crosstab = IsCrosstabReport(&Table);
    for (const auto &c : *Table.Charts()) {
        const KXPField *x = fields.Item(c->XFieldName());
        // In a summary report the category field must also be listed, and in a crosstab it must be
        // a row or column field. Other report types only need the field to exist.
        if (!x || (summary && !x->FldList())
            || (crosstab && !IsCrosstabRowField(&Table, *x) && !IsCrosstabColumnField(&Table, *x))) {
            c->setXFieldName(QString());
            c->setXAxisCaption(QString());
        }
        // A "|" means a list of value fields, as multi-series and candlestick charts hold; such a
        // list is left as it is.
        if (!c->YFieldName().contains(QLatin1Char('|'))) {
            const KXPField *y = fields.Item(c->YFieldName());
            if (!y || (summary && !y->FldList()) || (crosstab && y->FldCrosstabValue() == 0)) {
                c->setYFieldName(QString());
                c->setYAxisCaption(QString());
            }
        }
    }
    if (!current.isEmpty())
        fields.Select(current);
}

TChartFieldLists ChartFieldLists(const KXPTable *Table)
{
    TChartFieldLists L;
    // The leading empty item lets the user choose no series field, and it is there even without a
    // table.
    L.Series << QString();
    if (!Table)
        return L;
    const bool summary = Table->TblReportType() == QLatin1String("summary");
    const bool crosstab = Table->TblReportType() == QLatin1String("crosstab");
    for (const auto &f : *Table->Fields()) {
        const QString name = f->FldName();
        if (crosstab) {
            if (IsCrosstabRowField(Table, *f) || IsCrosstabColumnField(Table, *f)) {
                L.Category << name;
                L.Series << name;
            } else if (f->FldCrosstabValue() > 0) {
                L.Value << name;
            }
        } else if (summary) {
            L.Category << name;
            L.Value << name;
            L.Series << name;
        }
    }
    if (summary)
        L.NameAndCandlestick = L.Value;
    return L;
}

QString KeepFirstSeries(KXPChart &Chart, const QStringList &OfferedValueFields)
{
    // Reading past the end of a list gives an empty text, so charts without values pass through.
    // "Sales|Cost" with "SUM,AVG" and "1,2" is cut to "Sales", "SUM" and "1".
    QString first = SplitBar(Chart.YFieldName()).value(0);
    if (!first.isEmpty() && !OfferedValueFields.contains(first))
        first.clear();
    Chart.setYFieldName(first);
    Chart.setSummaryFunction(SplitComma(Chart.SummaryFunction()).value(0));
    Chart.setSeriesYAxis(SplitComma(Chart.SeriesYAxis()).value(0));
    return first;
}

bool IsAllowedSeriesField(const KXPTable &Table, const QString &Field, const QString &XField)
{
    const KXPField *f = Table.Fields()->Item(Field);
    const KXPField *x = Table.Fields()->Item(XField);
    const QString type = Table.TblReportType();
    if (type == QLatin1String("crosstab")) {
        // A crosstab column field is accepted at once. Otherwise the series field may not stand at
        // a lower row number than the category field: with the category at 2, row 3 passes and row
        // 1 does not. A field that is not found counts as 0.
        if (f && f->FldCrosstabColumn() > 0)
            return true;
        return (f ? f->FldCrosstabRow() : 0) >= (x ? x->FldCrosstabRow() : 0);
    }
    if (type == QLatin1String("summary"))
        return (f ? f->FldGroupByLevel() : 0) >= (x ? x->FldGroupByLevel() : 0);
    return false;
}

QString ChartOptionCaption(const QString &Name, const QString &Category)
{
    QStringList parts = Name.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return Name;
    parts.removeFirst();
    // The size test keeps at least one part. "options.title.text" in category "Title" first
    // becomes "title.text" and then "text".
    if (parts.size() > 1 && parts.join(QLatin1Char('.')).startsWith(Category, Qt::CaseInsensitive))
        parts.removeFirst();
    return parts.join(QLatin1Char('.'));
}

QList<TChartOption> ChartOptionsOf(const IXMLQvextensionType &Extension, QString *Error)
{
    if (Error)
        Error->clear();
    QList<TChartOption> L;
    QStringList seen;
    const auto &attrs = Extension.Project().Database().Table().Chart().AttributeList();
    for (int i = 0; i < attrs.Count(); ++i) {
        const auto &a = attrs.Item(i);
        // The limits are checked before the name, so a bad number fails the list even on an entry
        // that would be skipped as a repeat.
        if (const QString e = a.MinMaxError(); !e.isEmpty()) {
            if (Error)
                *Error = e;
            return {};
        }
        const QString name = a.Name();
        if (name.isEmpty() || seen.contains(name, Qt::CaseInsensitive))
            continue;
        seen << name;
        TChartOption o;
        o.Name = name;
        o.RowName = QString(name).replace(QLatin1Char('.'), QLatin1Char('_'));
        o.Category = a.CategoryOrGeneral();
        o.Caption = ChartOptionCaption(name, o.Category);
        o.Type = a.TypeUpper();
        o.Options = a.HasAttribute(QStringLiteral("option")) ? a.OptionList() : QStringList();
        o.HasMin = a.HasMin();
        o.HasMax = a.HasMax();
        o.Min = a.Min();
        o.Max = a.Max();
        // An option with a fixed item list keeps tag 0 whatever its type, so its value is stored
        // as chosen, without colour conversion.
        if (o.Options.isEmpty()) {
            if (o.Type == QLatin1String("COLOR"))
                o.Tag = 1;
            else if (o.Type == QLatin1String("INTEGER") || o.Type == QLatin1String("DOUBLE") || o.Type == QLatin1String("FLOAT"))
                o.Tag = 3;
        }
        L << o;
    }
    return L;
}

QString ChartOptionToRow(const TChartOption &Option, const QString &Stored)
{
    if (Stored.isEmpty())
        return {};
    if (Option.Tag == 1)
        return ChartColorToRow(Stored);
    // Only "1" and "0" have a check box state; a stored "true" shows as unset.
    if (Option.Options.isEmpty() && Option.Type == QLatin1String("BOOLEAN"))
        return Stored == QLatin1String("1") || Stored == QLatin1String("0") ? Stored : QString();
    return Stored;
}

QString ChartOptionToStore(const TChartOption &Option, const QString &RowValue)
{
    if (Option.Tag == 1)
        return RowValue.isEmpty() ? QString() : ChartColorToStore(RowValue);
    return RowValue;
}
