#pragma once
// Rules of the fields grid that need no window: which check-box settings apply to a
// field, what a toggle writes, the checks of the Aggregate and Edit Tag choices, the
// field order written from the grid's row order, the row order by page, the key-field
// list, the sort wizard's lists, the drill-down result, the group search setting and
// the text the filter editor inserts for a dropped field.
#include "designer/FieldsGrid.h"
#include "genlib/CommaText.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class KXPDatabase;
class KXPField;
class KXPTable;

namespace FieldsGridRules {

// ---- check-box columns ----
// A click toggles one cell; the header menu sets a column for all rows. The two differ
// for Edit (a click also serves an auto-increment field) and for the crosstab rules of
// Search and Ext. Search.
enum class TCheckUse { Click, SetAll };
bool IsCheckColumn(TFieldsColumn Column);
// The field property a check-box column writes; empty for any other column.
QString CheckProperty(TFieldsColumn Column);
bool CheckApplies(TFieldsColumn Column, const KXPTable *Table, const KXPField &Field, TCheckUse Use);
// A toggle reads the cell: "False" switches on, anything else ("True" or blank) off.
inline bool ToggledValue(const QString &Cell) { return Cell == QLatin1String("False"); }
// The columns whose header menu offers "&Select all" and "&Unselect all" (List and
// Sort not on a crosstab report).
bool SetAllEnabled(TFieldsColumn Column, const KXPTable *Table);
// Edit, Add and Multi-Update switched on for a view show the view hint.
bool NeedsViewHint(TFieldsColumn Column, bool Value, const KXPTable *Table);

// ---- column editors ----
// An aggregate applies to a numeric field; COUNT and the empty choice to any field.
bool AggregateApplies(int Type, const QString &Value);
QString AggregateError(const QString &Value, const QString &FieldName);
struct TEditTagCheck {
    bool Applicable = false;
    QString Stored;              // what the field keeps: the empty choice becomes "NO"
    bool StoreFileName = false;  // FILE on a string field keeps the file's name itself
    int Warning = 0;             // show-again number to show: 13 (upload folder) or 47
};
TEditTagCheck CheckEditTag(const KXPField &Field, const QString &Choice, const QString &ProjectUploadFolder);
QString EditTagError(const QString &Choice, const QString &FieldName);

// ---- order ----
// FldOrder from the grids' row order: the supported fields 1..n, the unsupported after.
void RenumberFields(KXPTable &Table, const QStringList &Supported, const QStringList &Unsupported);
// Rows by page number, then by the fields' order numbers (0 when either is unknown).
int CompareFieldRows(int PageA, int PageB, const KXPField *A, const KXPField *B);

// ---- key-field list (comma text, letter case ignored) ----
using CommaText::JoinCommaText;
using CommaText::SplitCommaText;
void AddKeyField(KXPTable *Table, const QString &Name);
void RemoveKeyField(KXPTable *Table, const QString &Name);

// ---- sort wizard ----
// The fields offered: (name, ADO type) of every non-binary field, only listed fields of
// a report, and of a crosstab report only those without a crosstab value.
QList<QPair<QString, int>> SortWizardFields(const KXPTable &Table);
// Group levels 1..6 of a report: "name=1" with a summary, "name=0" without (names escaped).
QString SortWizardGroupFields(const KXPTable &Table);
// Sort positions 1..6: "name=2" descending, "name=1" otherwise (names escaped).
QString SortWizardSortFields(const KXPTable &Table);
// Clears every field's sort and applies the wizard's list in its order; a report's
// grouping levels and crosstab row and column headings keep their direction.
void ApplySortFields(KXPTable &Table, const QString &SortFields);

// ---- drill-down ----
// A field of a summary report's detail and summary rows: grouped or listed.
bool IsDetailSummaryField(const KXPTable *Table, const KXPField &Field);
// Stores the dialog's result in Field; a named detail report that exists is marked for
// generation and its target fields become drill-down parameters. The name of the
// detail report marked, empty when none.
QString ApplyDrillDown(KXPDatabase &Database, KXPField &Field, const QString &Report, const QString &SourceFields,
                       const QString &TargetFields);

// ---- filter editor ----
// The text a field name dropped into the filter becomes: quoted with the database's
// identifier pair (closing quote doubled inside); at the very start of the filter also
// made a string literal of the code language.
QString FilterInsertText(const QString &FieldName, const QString &QuoteStart, const QString &QuoteEnd, bool AtStart,
                         const QString &CodeLanguage);

} // namespace FieldsGridRules
