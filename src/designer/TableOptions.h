#pragma once
// Window-free rules of the Table tab: the object kinds the table inspectors tell
// apart, page codes and their captions, the key-field list, page counts, the
// multi-update test, the text forms of the page options, and the comparison and
// copy between an object's own page options and the project's global ones.
#include <QString>
#include <QStringList>

class KXPField;
class KXPProject;
class KXPTable;

// How the table inspectors treat an object.
enum class TOptionsKind { Plain, Summary, Crosstab, Dashboard, CustomFile };
TOptionsKind OptionsKindOf(const KXPTable *Table);
// A dashboard or custom file: only its name, Generate, Caption and Default apply.
inline bool IsBareOptionsKind(TOptionsKind Kind) { return Kind == TOptionsKind::Dashboard || Kind == TOptionsKind::CustomFile; }
inline bool IsGroupReportKind(TOptionsKind Kind) { return Kind == TOptionsKind::Summary || Kind == TOptionsKind::Crosstab; }

// Page captions and codes: "List Page" "_LIST" ... Letter case is ignored; any other
// text passes unchanged.
QString PageCaptionToSuffix(const QString &Caption);
QString GetPageCaption(const QString &Code);
// The fixed lists of the return-page rows.
const QStringList &ReturnPageCaptions();       // After add, After edit, After registration
const QStringList &GridReturnPageCaptions();   // After Grid-Add, After Grid-Edit

// The items of the inspector's quick-search type (texts as SearchTypeText gives them).
const QStringList &BasicSearchTypeCaptions();

// Comma text: names separated by commas, a name holding a blank, comma or double
// quote in double quotes with inner quotes doubled.
QString JoinCommaText(const QStringList &Items);

// The key-field list of an object (comma text, lookups ignore letter case).
QStringList KeyFieldList(const KXPTable *Table);
void AddKeyField(KXPTable *Table, const QString &AName);
void RemoveKeyField(KXPTable *Table, const QString &AName);
bool HasKeyFields(const KXPTable *Table);

// Whether some field of the object is marked for Multi-Update.
bool TableHasFlaggedField(const KXPTable *Table);
// The largest page number of the object's fields (numbers below 0 or above the
// field count count as 0); 0 without fields.
int GetPageCount(const KXPTable *Table);
// At least two distinct page numbers among the fields.
bool IsMultiPage(const KXPTable *Table);
// Labels of pages 1 .. GetPageCount from TblPageCaption ("|"-separated); a missing
// or empty label becomes "Page n".
QStringList PageLabels(const KXPTable *Table);
// What the "Page labels" row shows: the labels as comma text, empty below two pages.
QString PageLabelsText(const KXPTable *Table);

// Text forms of the page options.
QString PagerStyleText(int Style);          // 1 "NumericPage", 2 "NextPrev", else empty
int PagerStyleValue(const QString &Text);   // 1, 2, or 0 for any other text
QString SortTypeText(int Type);             // 0 "None", 2 "Multiple column", else "Single column"
int SortTypeValue(const QString &Text);     // "None" 0, "Multiple column" 2, else 1
QString ExportTypeText(const QString &Code);   // "ALL" "All pages", "PAGE" "Current page", "SELECTED" "Selected records"
QString ExportTypeCode(const QString &Text);   // the reverse; any other text the empty code
// A page-size list as stored: every blank removed.
QString WithoutBlanks(const QString &Text);

// The object's page options equal the project's global ones (the inline-delete flag
// is not compared).
bool MatchesGlobalDefaults(const KXPProject &Project, const KXPTable &Table);
// Copies the global page options into the object; "SELECTED" becomes "PAGE" for an
// object without key fields, and a report gets no XML and CSV export.
void CopyGlobalOptions(const KXPProject &Project, KXPTable &Table);
