/*
 * Translates between the stored settings of a field and what the side panels show: tag kinds,
 * button states, option values, operator lists, validation kinds and grouping intervals. The
 * functions hold no state beyond constant lists, so they can be called in any order with the field
 * or text to work on. Display texts and stored codes sit in parallel lists matched by position.
 * Quoted lists are written through Quoted and read through SplitOutsideQuotes. Only WriteGrouping
 * changes a field; the other functions return their result or fill the caller's lists.
 */
#include "designer/TagRules.h"
#include "core/CurrentObjects.h"
#include "designer/DesignerRules.h"
#include "genlib/KXP.h"
#include <QRegularExpression>
#include <algorithm>

namespace TagRules {

// The separator keeps pairs apart that would join to the same text: table "ab" with field "c" and
// table "a" with field "bc" would both read "abc" without it.
QString FieldSubject(const KXPTable *Table, const KXPField *Field)
{
    if (!Table || !Field)
        return {};
    // A line break is in no object or field name the panels show.
    return Table->TblName() + QLatin1Char('\n') + Field->FldName();
}

namespace {
const QString Q = QStringLiteral("\"");

bool Is(const QString &A, const char *B) { return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0; }
} // namespace

// ---- tags ----

int TagKind(const QString &Tag)
{
    // Upper-casing once lets the exact comparisons below ignore letter case. "NO" is in neither
    // group and yields 2, so a stored tag has to pass through StoredEditTag first to count as the
    // empty edit tag.
    const QString t = Tag.toUpper();
    static const QStringList edit = {QString(), QStringLiteral("TEXT"), QStringLiteral("PASSWORD"), QStringLiteral("RADIO"),
                                     QStringLiteral("CHECKBOX"), QStringLiteral("SELECT"), QStringLiteral("TEXTAREA"),
                                     QStringLiteral("HIDDEN"), QStringLiteral("FILE")};
    if (t.isEmpty() || edit.contains(t))
        return 1;
    if (t == QLatin1String("IMAGE") || t == QLatin1String("FORMATTED TEXT"))
        return 0;
    return 2;
}

// Each caption equals its stored tag once upper-cased ("TextArea" gives "TEXTAREA"), so TagKind
// accepts captions and stored tags alike. The list is built on the first call, and the returned
// reference stays good afterwards.
const QStringList &EditTagCaptions()
{
    static const QStringList c = {QStringLiteral("Text"), QStringLiteral("Password"), QStringLiteral("Radio"),
                                  QStringLiteral("Checkbox"), QStringLiteral("Select"), QStringLiteral("TextArea"),
                                  QStringLiteral("File"), QStringLiteral("Hidden")};
    return c;
}

const QStringList &ViewTagCaptions()
{
    static const QStringList c = {QStringLiteral("Formatted Text"), QStringLiteral("Image")};
    return c;
}

QString StoredEditTag(const KXPField &Field)
{
    const QString t = Field.FldEditTag();
    return Is(t, "NO") ? QString() : t;
}

QString StoredViewTag(const KXPField &Field)
{
    const QString t = Field.FldViewTag();
    return t.isEmpty() ? QStringLiteral("FORMATTED TEXT") : t;
}

TTagTypeClass TagTypeClass(const QString &Text)
{
    TTagTypeClass c;
    // Substring tests cover whole families of types: "LONGBLOB" and "VARBINARY" come out binary,
    // "VARCHAR" and "LONGTEXT" textual only.
    c.Binary = Text.contains(QLatin1String("BLOB"), Qt::CaseInsensitive) || Text.contains(QLatin1String("BINARY"), Qt::CaseInsensitive)
        || Text.contains(QLatin1String("BYTEA"), Qt::CaseInsensitive);
    // Binary implies Textual. TagButtonsEnabled relies on this to keep "File" enabled for a binary
    // field while the other edit buttons go off.
    c.Textual = c.Binary || Text.contains(QLatin1String("TEXT"), Qt::CaseInsensitive)
        || Text.contains(QLatin1String("CHAR"), Qt::CaseInsensitive);
    return c;
}

QString FieldDataTypeText(const KXPField &Field)
{
    return DataTypeDescription(Field.FldType(), true);
}

bool FieldEditCellFilled(const KXPField &Field)
{
    // An auto-increment field has its cell filled even when IsUpdatableField refuses it.
    return IsUpdatableField(Field) || Field.FldAutoIncrement();
}

QList<bool> TagButtonsEnabled(const QStringList &Captions, bool Editable, bool Textual, bool Binary)
{
    QList<bool> r;
    for (const QString &c : Captions) {
        // On the edit bar a VARCHAR field gets every button, an INTEGER field every button but
        // "File", and a BLOB field "File" alone.
        if (Editable)
            r << (Is(c, "File") ? Textual : !Binary);
        else
            r << !Binary;
    }
    return r;
}

bool EditTagApplies(const QString &Tag, int Type)
{
    // The same rule as the edit bar in TagButtonsEnabled, but decided from the numeric type
    // instead of the type text. The two have to agree, or a button could offer a tag that is
    // refused here.
    if (Is(Tag, "FILE"))
        return AdoTypes::IsBinary(Type) || AdoTypes::IsString(Type);
    return !AdoTypes::IsBinary(Type);
}

// ---- static option values ----

namespace {
QString Quoted(const QString &S)
{
    QString t = S;
    // A quote inside the text is doubled so that it does not end the item: a"b becomes "a""b",
    // which SplitOutsideQuotes turns back into a"b.
    t.replace(Q, QStringLiteral("\"\""));
    return Q + t + Q;
}

// Splits at Sep outside double quotes; quoted items are unquoted when Unquote.
QStringList SplitOutsideQuotes(const QString &Text, QChar Sep, bool Unquote)
{
    // One pass with a single flag for being inside quotes. A separator met while the flag is set
    // is plain text, and a quote that is not closed makes the rest of the text one item.
    QStringList items;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c == QLatin1Char('"')) {
            // Two quotes in a row inside a quoted item stand for one quote character, and both are
            // consumed here. When quotes are kept, both marks are copied, so a second pass over
            // the item can still read them.
            if (quoted && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('"')) {
                cur += Unquote ? QStringLiteral("\"") : QStringLiteral("\"\"");
                ++i;
                continue;
            }
            quoted = !quoted;
            if (!Unquote)
                cur += c;
            continue;
        }
        if (c == Sep && !quoted) {
            items << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last item has no separator after it and is added here. Empty text therefore gives one
    // empty item, and "a," gives two.
    items << cur;
    return items;
}
} // namespace

QString EncodeUserValues(const QList<TUserValue> &Values)
{
    QStringList entries;
    for (const TUserValue &v : Values) {
        QString value = v.first;
        value.replace(QLatin1Char('='), QStringLiteral("&#61;")).replace(QLatin1Char(','), QStringLiteral("&#44;"));
        QString label = v.second;
        label.replace(QLatin1Char(','), QStringLiteral("&#44;"));
        // Traced: the value a=b with the label x, y becomes "a&#61;b","x&#44; y".
        entries << Quoted(value) + QLatin1Char(',') + Quoted(label);
    }
    return entries.join(QLatin1Char('|'));
}

QList<TUserValue> DecodeUserValues(const QString &Stored)
{
    QString text = Stored.trimmed();
    // A CR LF pair is folded before a lone CR, so that it counts as one line break and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Quotes are not looked at here: a break between entries separates them, while a break inside
    // a quoted item turns into a "|" character of that item.
    text.replace(QLatin1Char('\n'), QLatin1Char('|'));
    QList<TUserValue> r;
    if (text.isEmpty())
        return r;
    // The first split keeps the quotes because the second one still needs them to tell a comma
    // inside a label from the comma between value and label.
    for (const QString &entry : SplitOutsideQuotes(text, QLatin1Char('|'), false)) {
        const QStringList items = SplitOutsideQuotes(entry, QLatin1Char(','), true);
        // An empty entry, such as the one after a trailing "|", splits into a single item and is
        // dropped here.
        if (items.size() != 2)
            continue;
        QString label = items.at(1);
        label.replace(QStringLiteral("&#44;"), QStringLiteral(","));
        r.append({items.at(0), label});
    }
    return r;
}

QString UserValueRefusal(const QString &Text)
{
    if (Text.contains(QLatin1Char('|')) || Text.contains(QLatin1Char('\n')) || Text.contains(QLatin1Char('\r')))
        return QStringLiteral("User values cannot contain \"|\" or line breaks.");
    return {};
}

// ---- search operators ----

void SearchOperatorLists(const KXPField &F, QStringList &Operator, QStringList &Operator2)
{
    // Both lists are cleared before the type check, so an unsupported type leaves them empty,
    // without even the blank first item of Operator2.
    Operator.clear();
    Operator2.clear();
    const int type = F.FldType();
    if (!IsSupportedDataType(type))
        return;
    const QStringList base = {QStringLiteral("="), QStringLiteral("<>")};
    const QStringList comparison = {QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                                    QStringLiteral("BETWEEN")};
    const QStringList text = {QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"), QStringLiteral("STARTS WITH"),
                              QStringLiteral("ENDS WITH")};
    QStringList ops = base;
    // A Boolean field keeps just the two base operators; the branch is empty because there is
    // nothing to add.
    if (AdoTypes::IsBoolean(type)) {
    } else if (AdoTypes::IsString(type)) {
        ops << comparison << text;
    } else {
        ops << comparison;
        // A type that is neither Boolean nor string gets the text operators only when its lookup
        // link names a table, a field and a display field and also allows sorting. One missing
        // part is enough to leave them out.
        if (!F.FldTagLnkTable().isEmpty() && !F.FldTagLnkField().isEmpty() && !F.FldTagLnkDisplay().isEmpty()
            && F.FldTagLnkAllowSort())
            ops << text;
    }
    // "USER SELECT" goes in front whatever the type. A string field that is NOT NULL ends up with
    // 1 + 2 + 5 + 4 = 12 operators; a nullable one has the two NULL tests as well.
    ops.prepend(QStringLiteral("USER SELECT"));
    if (!F.FldNotNull())
        ops << QStringLiteral("IS NULL") << QStringLiteral("IS NOT NULL");
    Operator = ops;
    // The blank first item lets the second operator stay unset. For the 12 operators above, this
    // list also has 12 items: one blank more, "BETWEEN" less.
    Operator2 << QString();
    for (const QString &o : ops)
        if (o != QLatin1String("BETWEEN"))
            Operator2 << o;
}

// ---- validation ----

const QStringList &ValidationNames()
{
    // Position ties this list to ValidationCodes: index 6 is "Credit Card" here and "CREDITCARD"
    // there. An entry added, moved or removed in one list needs the same change in the other, or
    // names map to the wrong codes.
    static const QStringList n = {QStringLiteral("(None)"), QStringLiteral("Integer"), QStringLiteral("Float"),
                                  QStringLiteral("Range"), QStringLiteral("Date"), QStringLiteral("Time"),
                                  QStringLiteral("Credit Card"), QStringLiteral("GUID"), QStringLiteral("US Phone Number"),
                                  QStringLiteral("US Zip Code"), QStringLiteral("Email"), QStringLiteral("US SSN"),
                                  QStringLiteral("Regular Expression")};
    return n;
}

const QStringList &ValidationCodes()
{
    static const QStringList c = {QString(), QStringLiteral("INTEGER"), QStringLiteral("FLOAT"), QStringLiteral("RANGE"),
                                  QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("CREDITCARD"),
                                  QStringLiteral("GUID"), QStringLiteral("USPHONE"), QStringLiteral("USZIP"),
                                  QStringLiteral("EMAIL"), QStringLiteral("USSSN"), QStringLiteral("REGEX")};
    return c;
}

QString ValidationCode(const QString &Name, bool *Found)
{
    if (Found)
        *Found = true;
    if (Name.isEmpty())
        return {};
    // The match is exact, letter case included: "Integer" gives "INTEGER", but "integer" is taken
    // for the name of a custom function.
    const int i = ValidationNames().indexOf(Name);
    if (i >= 0)
        return ValidationCodes().at(i);
    // Not finding the name is no error: the text goes back unchanged, and Found lets the caller
    // tell a custom function from a built-in kind.
    if (Found)
        *Found = false;
    return Name;
}

QString ValidationName(const QString &Code)
{
    // The empty code is at index 0, so a field with no validation reads as "(None)".
    const int i = ValidationCodes().indexOf(Code);
    return i >= 0 ? ValidationNames().at(i) : Code;
}

bool IsBuiltInValidationCode(const QString &Code)
{
    // The empty code counts as built in too, since it is the first entry of the list.
    return ValidationCodes().contains(Code);
}

QStringList ValidationList(const QString &CustomFunctions)
{
    QStringList l = ValidationNames();
    // Skipping empty parts handles doubled commas, and the trim test handles blank ones: "f1, ,f2"
    // adds f1 and f2 only.
    for (const QString &f : CustomFunctions.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            l << f.trimmed();
    return l;
}

bool ShowDateTimePicker(const KXPField &F)
{
    // Any one of the three tests is enough. The code and the view format are compared with exact
    // letter case, unlike the tags.
    const QString code = F.FldValidate();
    if (code == QLatin1String("DATE") || code == QLatin1String("TIME"))
        return true;
    const int t = F.FldType();
    if (t == 7 || t == 133 || t == 134 || t == 135 || t == 145 || t == 146)
        return true;
    return F.FldViewFormat() == QLatin1String("Date/Time");
}

// ---- view tag ----

const QStringList &ViewFormats()
{
    static const QStringList f = {QStringLiteral("None"), QStringLiteral("Currency"), QStringLiteral("Date/Time"),
                                  QStringLiteral("Number"), QStringLiteral("Percent"), QStringLiteral("String")};
    return f;
}

QString ViewFormatText(const QString &Stored)
{
    // Returning the list's own item rather than the stored text normalises the spelling:
    // "currency" comes back as "Currency".
    for (const QString &f : ViewFormats())
        if (f.compare(Stored, Qt::CaseInsensitive) == 0)
            return f;
    return ViewFormats().first();
}

const QStringList &StringFunctions()
{
    static const QStringList f = {QString(), QStringLiteral(".ToLower()"), QStringLiteral(".ToString()"),
                                  QStringLiteral(".ToUpper()"), QStringLiteral(".Trim()")};
    return f;
}

int ThreeStateFromText(const QString &Text, bool IsNull)
{
    // Only the exact spellings "True" and "False" decide the state. "true", empty text and a null
    // value all end as -2.
    if (!IsNull && Text == QLatin1String("True"))
        return -1;
    if (!IsNull && Text == QLatin1String("False"))
        return 0;
    return -2;
}

QStringList NamedFormatList(const QMap<int, QString> &Formats)
{
    QStringList l;
    // QMap iterates in ascending key order, which gives the list its order. The keys are not in
    // the result; FindNamedFormatKey finds them again by name.
    for (auto it = Formats.cbegin(); it != Formats.cend(); ++it)
        if (!it.value().isEmpty())
            l << it.value();
    return l;
}

int FindNamedFormatKey(const QMap<int, QString> &Formats, const QString &Text)
{
    // When two formats share a name, the one with the lowest key is found, as the map is walked in
    // key order.
    for (auto it = Formats.cbegin(); it != Formats.cend(); ++it)
        if (it.value() == Text)
            return it.key();
    return 0;
}

// ---- client-side events ----

QString DefaultEventsCode(const QString &EditTag)
{
    // The event name is the only part that differs between tags, so a CHECKBOX default and a TEXT
    // default differ in "click" against "change".
    const QString event = Is(EditTag, "RADIO") || Is(EditTag, "CHECKBOX") ? QStringLiteral("click") : QStringLiteral("change");
    return QStringLiteral("{ // keys = event types, values = handler functions\r\n\t\"") + event
        + QStringLiteral("\": function(e) {\r\n\t\t// Your code\r\n\t}\r\n}");
}

bool IsDefaultEventsCode(const QString &Code, const QString &Default)
{
    static const QRegularExpression ws(QStringLiteral("\\s+"));
    // remove() edits its string in place, hence the copies. Since white space goes everywhere, a
    // default whose line ends or indentation changed still counts as the default.
    QString a = Code, b = Default;
    return a.remove(ws) == b.remove(ws);
}

// ---- report-field rows ----

namespace {
// The index of an entry is the number of initial letters it groups by, with 0 for "Normal".
// GroupingText and WriteGrouping use the index as the interval, so the order must stay.
const QStringList StringGrouping = {QStringLiteral("Normal"), QStringLiteral("1st Letter"), QStringLiteral("2 Initial Letters"),
                                    QStringLiteral("3 Initial Letters"), QStringLiteral("4 Initial Letters"),
                                    QStringLiteral("5 Initial Letters")};
const QStringList NumericGrouping = {QStringLiteral("Normal"), QStringLiteral("10s"), QStringLiteral("50s"),
                                     QStringLiteral("100s"), QStringLiteral("500s"), QStringLiteral("1000s"),
                                     QStringLiteral("5000s"), QStringLiteral("10000s")};
const QStringList DateGrouping = {QStringLiteral("Normal"), QStringLiteral("Year"), QStringLiteral("Quarter"),
                                  QStringLiteral("Month"), QStringLiteral("Week"), QStringLiteral("Day"),
                                  QStringLiteral("Hour"), QStringLiteral("Minute")};
// Matched by position with DateGrouping: "Quarter" at index 2 is stored as "q".
const QStringList DateGroupingCodes = {QStringLiteral("n"), QStringLiteral("y"), QStringLiteral("q"), QStringLiteral("m"),
                                       QStringLiteral("w"), QStringLiteral("d"), QStringLiteral("h"), QStringLiteral("min")};
const QStringList CrosstabGrouping = {QStringLiteral("Year"), QStringLiteral("Quarter"), QStringLiteral("Month"),
                                      QStringLiteral("Date"), QStringLiteral("Date/Time")};
// Matched by position with CrosstabGrouping: "Date" at index 3 is stored as "d". There is no code
// for "Normal", as that list has no such entry.
const QStringList CrosstabGroupingCodes = {QStringLiteral("y"), QStringLiteral("q"), QStringLiteral("m"),
                                           QStringLiteral("d"), QStringLiteral("dt")};

// The value of the longest leading part of Text that is an integer; 0 when none.
qint64 LeadingInteger(const QString &Text)
{
    // "10s" gives 10 and "Normal" gives 0. Digits too large for a qint64 also give 0, because
    // toLongLong returns 0 when it fails.
    int n = 0;
    while (n < Text.size() && Text.at(n).isDigit())
        ++n;
    return n == 0 ? 0 : Text.left(n).toLongLong();
}
} // namespace

TGroupingClass GroupingClass(const KXPTable &Table, const KXPField &Field)
{
    const int t = Field.FldType();
    if (AdoTypes::IsString(t))
        return TGroupingClass::String;
    if (AdoTypes::IsNumeric(t))
        return TGroupingClass::Numeric;
    if (AdoTypes::IsDate(t)) {
        // The kind of report matters for dates only. A date field outside a summary report has a
        // grouping class only as a crosstab column; otherwise it falls through to None.
        if (IsSummaryReport(&Table))
            return TGroupingClass::DateSummary;
        if (IsCrosstabReport(&Table) && Field.FldCrosstabColumn() == 1)
            return TGroupingClass::DateCrosstab;
    }
    return TGroupingClass::None;
}

QStringList GroupingItems(TGroupingClass Class)
{
    switch (Class) {
    case TGroupingClass::String: return StringGrouping;
    case TGroupingClass::Numeric: return NumericGrouping;
    case TGroupingClass::DateSummary: return DateGrouping;
    case TGroupingClass::DateCrosstab: return CrosstabGrouping;
    case TGroupingClass::None: break;
    }
    return {};
}

QString GroupingText(TGroupingClass Class, const KXPField &F, bool *Keep)
{
    if (Keep)
        *Keep = false;
    const QString type = F.FldGroupByType();
    switch (Class) {
    case TGroupingClass::String:
        // For type "f" the interval is the list index: 3 reads as "3 Initial Letters". An interval
        // of 9 has no entry, so Keep is set and the text returned is empty.
        if (type == QLatin1String("f")) {
            const qint64 n = F.FldGroupByInterval();
            if (n >= 1 && n <= 5)
                return StringGrouping.at(int(n));
            if (Keep)
                *Keep = true;
            return {};
        }
        return StringGrouping.first();
    case TGroupingClass::Numeric:
        // The interval is not looked up in NumericGrouping: a stored 25 reads as "25s" with Keep
        // still false.
        return type == QLatin1String("i") ? QString::number(F.FldGroupByInterval()) + QLatin1Char('s') : NumericGrouping.first();
    case TGroupingClass::DateSummary: {
        // An unknown code reads as "Normal" here, whereas the crosstab case below reports it
        // through Keep.
        const int i = DateGroupingCodes.indexOf(type);
        return i >= 0 ? DateGrouping.at(i) : DateGrouping.first();
    }
    case TGroupingClass::DateCrosstab: {
        const int i = CrosstabGroupingCodes.indexOf(F.FldCrosstabColumnDateType());
        if (i >= 0)
            return CrosstabGrouping.at(i);
        if (Keep)
            *Keep = true;
        return {};
    }
    case TGroupingClass::None: break;
    }
    if (Keep)
        *Keep = true;
    return {};
}

void WriteGrouping(TGroupingClass Class, KXPField &F, const QString &Text)
{
    switch (Class) {
    case TGroupingClass::DateCrosstab: {
        // A crosstab column keeps its interval in a property of its own; the other classes use the
        // group-by type. A text outside the list leaves the field as it was.
        const int i = CrosstabGrouping.indexOf(Text);
        if (i >= 0)
            F.setFldCrosstabColumnDateType(CrosstabGroupingCodes.at(i));
        return;
    }
    case TGroupingClass::DateSummary: {
        const int i = DateGrouping.indexOf(Text);
        if (i >= 0)
            F.setFldGroupByType(DateGroupingCodes.at(i));
        return;
    }
    case TGroupingClass::Numeric: {
        // The number is read from the text, not looked up, so a typed "250s" stores interval 250
        // with type "i". A text with no leading number other than "Normal" changes nothing.
        const qint64 n = LeadingInteger(Text);
        if (n > 0) {
            F.setFldGroupByInterval(n);
            F.setFldGroupByType(QStringLiteral("i"));
        } else if (Text == QLatin1String("Normal")) {
            // Only the type is reset; the stored interval stays and has no effect on the text
            // GroupingText gives for "n".
            F.setFldGroupByType(QStringLiteral("n"));
        }
        return;
    }
    case TGroupingClass::String: {
        const int i = StringGrouping.indexOf(Text);
        if (i < 0)
            return;
        // "Normal" stores "n" and leaves the interval alone; "3 Initial Letters" stores "f" with
        // interval 3, which GroupingText reads back to the same entry.
        F.setFldGroupByType(i == 0 ? QStringLiteral("n") : QStringLiteral("f"));
        if (i > 0)
            F.setFldGroupByInterval(i);
        return;
    }
    case TGroupingClass::None: return;
    }
}

const QStringList &RelativeDateMembers()
{
    static const QStringList m = {QStringLiteral("Relative Days"), QStringLiteral("Relative Day Periods"),
                                  QStringLiteral("Relative Weeks"), QStringLiteral("Relative Months"),
                                  QStringLiteral("Relative Years"), QStringLiteral("Past / Future")};
    return m;
}

namespace {
QStringList RelativeMembers(const QString &Options)
{
    QStringList r;
    // Splitting with quotes removed accepts quoted and bare members alike. Blanks and repeats that
    // differ only in letter case are dropped, with the first spelling kept.
    for (QString m : SplitOutsideQuotes(Options, QLatin1Char(','), true)) {
        m = m.trimmed();
        if (!m.isEmpty() && !r.contains(m, Qt::CaseInsensitive))
            r << m;
    }
    return r;
}
} // namespace

bool HasRelativeDateMember(const QString &Options, const QString &Member)
{
    return RelativeMembers(Options).contains(Member, Qt::CaseInsensitive);
}

QString SetRelativeDateMember(const QString &Options, const QString &Member, bool On)
{
    // The list is rebuilt in full, so even a call that changes no member normalises quotes,
    // repeats and order. Adding "Past / Future" to "Relative Weeks","Relative Days" gives "Past /
    // Future","Relative Days","Relative Weeks".
    QStringList m = RelativeMembers(Options);
    if (On && !m.contains(Member, Qt::CaseInsensitive))
        m << Member;
    if (!On)
        m.removeIf([&](const QString &S) { return S.compare(Member, Qt::CaseInsensitive) == 0; });
    // A fixed order makes the result depend on the members alone, not on the order in which they
    // were ticked.
    std::sort(m.begin(), m.end(), [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    QStringList quoted;
    for (const QString &s : m)
        quoted << Quoted(s);
    return quoted.join(QLatin1Char(','));
}

} // namespace TagRules
