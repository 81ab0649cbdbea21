#pragma once
// Window-free rules of the field side panels (Edit Tag, View Tag, User Values):
// tag kinds and the enabling of the tag buttons, the stored form of static option
// values, the search operators a field offers, the validation kinds, the view
// formats and the report-field grouping intervals.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

class KXPField;
class KXPTable;

namespace TagRules {

// What a field panel shows, told apart from any other field of the project (the
// subject of its grid, TPropertyGrid::ShowSubject); empty for no field.
QString FieldSubject(const KXPTable *Table, const KXPField *Field);

// ---- tags ----
// 1 for an edit tag (TEXT, PASSWORD, RADIO, CHECKBOX, SELECT, TEXTAREA, HIDDEN, FILE
// or the empty text), 0 for a view tag (IMAGE, FORMATTED TEXT), 2 for anything else;
// letter case ignored.
int TagKind(const QString &Tag);
// The captions of the two tag bars, in bar order.
const QStringList &EditTagCaptions();   // "Text" ... "Hidden"
const QStringList &ViewTagCaptions();   // "Formatted Text", "Image"
// The stored edit tag as the panels read it: "NO" (no edit tag) reads as empty.
QString StoredEditTag(const KXPField &Field);
// The stored view tag; empty reads as "FORMATTED TEXT".
QString StoredViewTag(const KXPField &Field);

// What the "Data Type" text of a field says: binary when it contains "BLOB",
// "BINARY" or "BYTEA", textual when binary or it contains "TEXT" or "CHAR".
struct TTagTypeClass {
    bool Binary = false;
    bool Textual = false;
};
TTagTypeClass TagTypeClass(const QString &DataTypeText);
// The field's "Data Type" text as the fields grid shows it.
QString FieldDataTypeText(const KXPField &Field);
// The fields grid leaves the "Edit" cell blank for a field that cannot be updated.
bool FieldEditCellFilled(const KXPField &Field);

// Enabled state of each button of a bar (captions in bar order): when Editable,
// "File" exactly when Textual and every other button exactly when not Binary;
// otherwise every button exactly when not Binary.
QList<bool> TagButtonsEnabled(const QStringList &Captions, bool Editable, bool Textual, bool Binary);
// Whether an edit tag may be stored for a field of ADO type Type: FILE for binary and
// string types, every other tag for non-binary types.
bool EditTagApplies(const QString &Tag, int Type);

// ---- static option values (FldTagValue) ----
using TUserValue = QPair<QString, QString>;   // value, label
// Entries joined by "|"; each entry the quoted value and the quoted label separated
// by ","; the value has "=" as "&#61;" and "," as "&#44;", the label "," as "&#44;".
QString EncodeUserValues(const QList<TUserValue> &Values);
// The stored text back into pairs: line breaks count as "|"; entries are split at "|"
// and items at "," only outside double quotes; an entry that is not exactly two items
// is dropped. Values keep their entities; labels get their commas back.
QList<TUserValue> DecodeUserValues(const QString &Stored);
// Characters a value or a label cannot hold ("|" and line breaks); empty when fine,
// else the message to show.
QString UserValueRefusal(const QString &Text);

// ---- search operators ----
// The "Operator" list for a field (empty when the fields grid cannot search it);
// Operator2 gets an empty item first and no "BETWEEN".
void SearchOperatorLists(const KXPField &Field, QStringList &Operator, QStringList &Operator2);

// ---- validation ----
// The built-in kinds, in list order: display names and stored codes.
const QStringList &ValidationNames();
const QStringList &ValidationCodes();
// The code of a built-in name (Found true; the empty text is "(None)"'s empty code), or
// the text itself (a custom function, Found false).
QString ValidationCode(const QString &Name, bool *Found = nullptr);
// The list's text for a stored code: the built-in name, or the code itself.
QString ValidationName(const QString &Code);
bool IsBuiltInValidationCode(const QString &Code);
// The thirteen names followed by the comma list of custom functions.
QStringList ValidationList(const QString &CustomFunctions);
// Whether the date/time picker row applies: code DATE or TIME, a date or time type,
// or the view format "Date/Time".
bool ShowDateTimePicker(const KXPField &Field);

// ---- view tag ----
const QStringList &ViewFormats();     // "None", "Currency", "Date/Time", "Number", "Percent", "String"
// The Format row's text: the stored format when it is one of the list (letter case
// ignored, the list's spelling), else "None".
QString ViewFormatText(const QString &Stored);
const QStringList &StringFunctions(); // "", ".ToLower()", ...
// Three-state settings: -1 ticked, 0 unticked, -2 undecided (null).
int ThreeStateFromText(const QString &Text, bool IsNull);
// The named-format list: non-empty names in key order.
QStringList NamedFormatList(const QMap<int, QString> &Formats);
// The key whose name equals Text exactly; 0 when none.
int FindNamedFormatKey(const QMap<int, QString> &Formats, const QString &Text);

// ---- client-side events ----
// The event an edit tag's default handler listens to: "click" for RADIO and CHECKBOX,
// else "change"; and the default text of the events editor.
QString DefaultEventsCode(const QString &EditTag);
// The text equals Default once all white space is removed from both.
bool IsDefaultEventsCode(const QString &Code, const QString &Default);

// ---- report-field rows ----
enum class TGroupingClass { None, String, Numeric, DateSummary, DateCrosstab };
TGroupingClass GroupingClass(const KXPTable &Table, const KXPField &Field);
QStringList GroupingItems(TGroupingClass Class);
// The text the "Grouping interval" row shows; Keep is set when the stored setting
// has no entry in the list (the row keeps its text).
QString GroupingText(TGroupingClass Class, const KXPField &Field, bool *Keep = nullptr);
// Writes the chosen entry to the field.
void WriteGrouping(TGroupingClass Class, KXPField &Field, const QString &Text);
// Members of FldRelativeDateOptions, by the captions of their rows.
const QStringList &RelativeDateMembers();   // "Relative Days", ...
bool HasRelativeDateMember(const QString &Options, const QString &Member);
// The list with Member added or removed, sorted without regard to case, each
// member double-quoted, joined by ",".
QString SetRelativeDateMember(const QString &Options, const QString &Member, bool On);

} // namespace TagRules
