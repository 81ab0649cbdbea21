#pragma once
// Window-free rules of the Charts tab: the chart-type lists, which inspector rows a
// chart type shows, the texts of the coded settings, colours, palettes, new chart
// names, moving charts, repairing chart field references and the rows of the
// advanced options grid built from the chart extension's definition file.
#include "core/AppContext.h"
#include "formats/Qvextension.h"
#include <QString>
#include <QStringList>

class KXPChart;
class KXPTable;

// The registered chart types and the lists derived from their names and codes.
class TChartTypeRegistry {
public:
    explicit TChartTypeRegistry(const QList<TChartTypeInfo> &Types);
    const QList<TChartTypeInfo> &Types() const { return FTypes; }
    QStringList Names() const;
    QString Name(int Code) const;       // empty for an unregistered code
    int Code(const QString &Name) const; // 0 for an unknown name
    bool IsMultiSeries(int Code) const { return FMultiSeries.contains(Code); }
    bool IsCombination(int Code) const { return FCombination.contains(Code); }
    bool IsDualY(int Code) const { return FDualY.contains(Code); }

private:
    QList<TChartTypeInfo> FTypes;
    QList<int> FMultiSeries, FCombination, FDualY;
};

inline constexpr int CandlestickChartType = 5099;

// Which rows of the chart inspector a chart shows.
struct TChartRows {
    bool ValueField = false;     // "Value field" and "Summary value"
    bool NameField = false;      // "Name field" (under the X axis)
    bool Candlestick = false;    // "Open field" .. "Close field"
    bool SeriesCategory = false; // the "Series" group
    bool SeriesType = false;     // "Series type"
    QStringList SeriesTypeItems; // its items
    bool SeriesField = false;    // "Series field" and "Sort"
    bool SeriesColumns = false;  // "Series fields"
    bool Title2 = false;         // "Title 2"
    bool ForceSeriesPerField = false; // the type has only "Series Per Field": store series type 1
};
TChartRows ChartRowsFor(const TChartTypeRegistry &Registry, int ChartType, int SeriesType);

// Coded settings and their texts; an unknown code gives an empty text (sort type
// "NO SORT"), an unknown text the code shown.
QString ChartPositionText(int Code);
int ChartPositionCode(const QString &Text); // 0 for an unknown text
QString ChartSortTypeText(int Code);
int ChartSortTypeCode(const QString &Text);
QString ChartSeriesTypeText(int Code);
int ChartSeriesTypeCode(const QString &Text);
QStringList ChartSortTypeItems();
QStringList ChartPositionItems();
QStringList ChartSummaryItems();

// A colour as stored: six upper-case hexadecimal digits red, green, blue without
// "#"; empty for an empty or unreadable text. Accepts "#rrggbb", "rrggbb" and "#rgb".
QString ChartColorToStore(const QString &Text);
// A stored colour as a colour row shows it: six upper-case hexadecimal digits
// without "#" ("#a0b0c0" and "a0b0c0" show as A0B0C0); other texts unchanged.
QString ChartColorToRow(const QString &Stored);
// Every "#" removed (how stored chart colours are kept).
QString StripHashes(const QString &Text);
// The row names of colour rows end in "Color" and an optional number.
bool IsChartColorRow(const QString &RowName);

// The palette text split at "|" into its trimmed, non-empty colours, and joined back.
QStringList SplitPalette(const QString &Text);
QString JoinPalette(const QStringList &Colors);

// "|"-lists with empty items kept; comma texts (one item per series).
QStringList SplitBar(const QString &Text);
QStringList SplitComma(const QString &Text);
QString JoinComma(const QStringList &Items);

// "Chart" + the smallest n from 1 such that no chart of the object has exactly
// that name; empty without an object.
QString GetNewChartName(const KXPTable *Table);
// Moves the chart one place up or down, writing the orders 1, 2, 3 ... and putting
// the object's charts in that order. False when it cannot move.
bool MoveChart(KXPTable &Table, const QString &ChartName, bool Up);
// Clears chart references (category field with its title; a single value field
// with its title) to fields the report no longer offers. The object's current
// field stays current.
void CheckCharts(KXPTable &Table);
// The option lists of the field rows of a report's charts.
struct TChartFieldLists {
    QStringList Category, Value, Series; // Series starts with one empty item
    QStringList NameAndCandlestick;      // a copy of Value for a summary report
};
TChartFieldLists ChartFieldLists(const KXPTable *Table);
// Switching a chart to "Series Field": keeps the first value field (when still
// offered), the first summary and the first Y axis. Returns the value field.
QString KeepFirstSeries(KXPChart &Chart, const QStringList &OfferedValueFields);
// Whether Field may form the series of a chart whose category field is XField.
bool IsAllowedSeriesField(const KXPTable &Table, const QString &Field, const QString &XField);

// One row of the advanced options grid.
struct TChartOption {
    QString Name;      // the option name (a dotted path), stored under this name
    QString RowName;   // "." replaced by "_"
    QString Caption;
    QString Category;  // "General" when the file gives none
    QString Type;      // upper-cased
    QStringList Options;
    bool HasMin = false, HasMax = false;
    int Min = 0, Max = 0;
    int Tag = 0;       // 1 colour, 3 number, 0 other
};
// The caption of an option: its name less the first dotted part, and less one more
// when the rest begins with the category; a name without "." is its own caption.
QString ChartOptionCaption(const QString &Name, const QString &Category);
// The Chart attributes of the extension, in order; a repeated name is left out.
// Error (when given): the conversion error of a min or max that is no whole
// number, which fails the whole list (then empty).
QList<TChartOption> ChartOptionsOf(const IXMLQvextensionType &Extension, QString *Error = nullptr);
// A stored option value for its row: colours "#rrggbb"; check boxes "1", "0" or empty.
QString ChartOptionToRow(const TChartOption &Option, const QString &Stored);
// A row value as stored: colours as six upper-case digits; other values as they are.
QString ChartOptionToStore(const TChartOption &Option, const QString &RowValue);
