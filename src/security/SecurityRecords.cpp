/*
 * Turns user level lists from stored text into TLevelList and back, and holds the rules for level
 * names, permission masks and login settings. A list's text passes from TTableSecurity through
 * ParseLevelList, which splits it at semicolons and then at commas, while LevelListText writes it
 * back. A level's number is its position: it is written from the index and ignored on reading, so
 * AlignLevelList or RebuildObjectLevels has to put an object's list in the static order before the
 * text is made. Level names are compared without regard to letter case. The name checks return a
 * message, or an empty string when the name is acceptable.
 */
#include "security/SecurityRecords.h"
#include "core/CurrentObjects.h"
#include "core/Utils.h"
#include <algorithm>
#include <limits>

namespace {

// Splits at Separator outside double quotes; blanks, CR and LF before a piece are
// skipped; empty pieces are dropped when DropEmpty is set.
QStringList SplitQuoted(const QString &Text, QChar Separator, bool DropEmpty)
{
    QStringList parts;
    QString piece;
    bool quoted = false;
    bool leading = true;
    // Setting leading again makes the blanks after each separator skippable, not just those at the
    // start of the text.
    auto flush = [&] {
        if (!DropEmpty || !piece.isEmpty())
            parts << piece;
        piece.clear();
        leading = true;
    };
    for (const QChar c : Text) {
        // The quote stays in the piece, because the same text may be split again at another
        // separator and Unquote removes it last. A doubled quote flips the flag twice, so it
        // leaves the state as it was.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c == Separator) {
            flush();
            continue;
        }
        if (leading && (c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')))
            continue;
        leading = false;
        piece += c;
    }
    // The last piece has no separator behind it. Without DropEmpty, an empty text therefore still
    // gives one empty piece.
    flush();
    return parts;
}

// Reverses Quote: the outer pair goes first, then doubled quotes become single, so "a""b" in
// quotes reads as a"b. A part without outer quotes is accepted too.
QString Unquote(const QString &Part)
{
    QString s = Part.trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
        s = s.mid(1, s.size() - 2);
    return s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

QString Quote(const QString &Name)
{
    return QLatin1Char('"') + QString(Name).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
}

bool IsBuiltIn(const QString &Name)
{
    return Name.compare(UserLevel::AnonymousName, Qt::CaseInsensitive) == 0
           || Name.compare(UserLevel::AdministratorName, Qt::CaseInsensitive) == 0;
}

QString AlreadyExists(const QString &Name)
{
    return QStringLiteral("User level \"%1\" already exists.").arg(Name);
}

} // namespace

// On failure List is left empty and Error names the item; on success Error is not touched. Empty
// text means one default level with mask 0, but text holding nothing except semicolons succeeds
// with an empty list.
bool ParseLevelList(const QString &Text, TLevelList &List, QString &Error)
{
    List.clear();
    if (Text.isEmpty()) {
        List.append({UserLevel::DefaultName, 0});
        return true;
    }
    for (const QString &item : SplitQuoted(Text, QLatin1Char(';'), true)) {
        // Empty parts are kept here so that the name stays at index 1 and the mask at index 2 even
        // when the number before them is missing. Parts after the third are ignored.
        const QStringList parts = SplitQuoted(item, QLatin1Char(','), false);
        if (parts.size() < 3) {
            Error = QStringLiteral("The user level item '%1' has no permission.").arg(item);
            List.clear();
            return false;
        }
        bool ok = false;
        const int mask = parts.at(2).trimmed().toInt(&ok);
        if (!ok) {
            Error = QStringLiteral("'%1' is not a valid permission of user level '%2'.").arg(parts.at(2).trimmed(), Unquote(parts.at(1)));
            List.clear();
            return false;
        }
        List.append({Unquote(parts.at(1)), mask});
    }
    return true;
}

// Numbers are given afresh from 0, so reordering or removing an entry changes the numbers of those
// behind it.
QString LevelListText(const TLevelList &List)
{
    QStringList items;
    items.reserve(List.size());
    for (int i = 0; i < List.size(); ++i)
        items << QStringLiteral("%1,%2,%3").arg(i).arg(Quote(List.at(i).Name)).arg(List.at(i).Permit);
    return items.join(QLatin1Char(';'));
}

// Empty text is replaced at once by the text of a single default level with mask 0.
void TTableSecurity::SetText(const QString &Value)
{
    FText = Value.isEmpty() ? LevelListText({{UserLevel::DefaultName, 0}}) : Value;
}

bool TTableSecurity::StringList(TLevelList &List, QString *Error) const
{
    QString error;
    const bool ok = ParseLevelList(FText, List, error);
    if (Error)
        *Error = error;
    return ok;
}

int IndexOfLevel(const TLevelList &List, const QString &Name)
{
    for (int i = 0; i < List.size(); ++i)
        if (List.at(i).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList LevelNames(const TLevelList &List)
{
    QStringList names;
    for (const TLevelEntry &e : List)
        names << e.Name;
    return names;
}

TLevelList NormalisedStaticLevels(const TLevelList &Stored)
{
    // A level's number is its place in the stored list: the levels stay in that
    // order, so that what is aligned to the tree on OK is what was stored.
    TLevelList out;
    for (const TLevelEntry &e : Stored)
        if (e.Name.compare(UserLevel::AdministratorName, Qt::CaseInsensitive) != 0)
            out.append(e);
    // The default level gets its standard spelling wherever it stands. It is added only when
    // nothing else is left, since putting it into a filled list would shift the numbers.
    const int d = IndexOfLevel(out, UserLevel::DefaultName);
    if (d >= 0)
        out[d].Name = UserLevel::DefaultName;
    else if (out.isEmpty())
        out.append({UserLevel::DefaultName, 0});
    return out;
}

// Makes List match TreeLevels in order and length while known levels keep their masks. For the
// tree A, B, C, the list C=4, A=1, X=8 becomes A=1, B=0, C=4.
void AlignLevelList(TLevelList &List, const QStringList &TreeLevels)
{
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int i = List.size() - 1; i >= 0; --i)
        if (IsBuiltIn(List.at(i).Name))
            List.removeAt(i);
    for (int p = 0; p < TreeLevels.size(); ++p) {
        int at = -1;
        // Entries before p are already settled, so the search starts at p and cannot pull one of
        // them away.
        for (int i = p; i < List.size(); ++i)
            if (List.at(i).Name.compare(TreeLevels.at(p), Qt::CaseInsensitive) == 0) {
                at = i;
                break;
            }
        if (at < 0)
            List.insert(p, {TreeLevels.at(p), 0});
        else if (at != p)
            List.move(at, p);
    }
    // What remains behind the tree's levels matched none of them, or repeats a name already
    // placed.
    while (List.size() > TreeLevels.size())
        List.removeLast();
}

// Names and order come from Static, masks from Object by name, with 0 for a level Object lacks.
// Mask then replaces that of Level; if Level is not in Static, it is dropped.
TLevelList RebuildObjectLevels(const TLevelList &Static, const TLevelList &Object, const QString &Level, int Mask)
{
    TLevelList out;
    for (const TLevelEntry &s : Static) {
        const int i = IndexOfLevel(Object, s.Name);
        out.append({s.Name, i >= 0 ? Object.at(i).Permit : 0});
    }
    const int i = IndexOfLevel(out, Level);
    if (i >= 0)
        out[i].Permit = Mask;
    return out;
}

QString CheckUserLevelName(const QString &Name, bool CheckExist, const QStringList &Existing)
{
    if (Name.trimmed().isEmpty())
        return QStringLiteral("Name is blank.");
    if (Name.contains(QLatin1Char(',')) || Name.contains(QLatin1Char(';')))
        return QStringLiteral("Please use alphanumeric characters only.");
    // The built-in names are refused even when CheckExist is false.
    if (Name.trimmed().compare(UserLevel::AdministratorName, Qt::CaseInsensitive) == 0
        || Name.trimmed().compare(UserLevel::AnonymousName, Qt::CaseInsensitive) == 0)
        return AlreadyExists(Name);
    if (CheckExist)
        for (const QString &e : Existing)
            if (e.compare(Name.trimmed(), Qt::CaseInsensitive) == 0)
                return AlreadyExists(Name);
    return QString();
}

QString CheckLevelRename(const QString &OldName, const QString &NewText, const QStringList &StaticNames)
{
    if (NewText.contains(QLatin1Char(',')) || NewText.contains(QLatin1Char(';')) || NewText.contains(QLatin1Char('"')))
        return QStringLiteral("Please use alphanumeric characters only.");
    if (NewText.trimmed().isEmpty())
        return QStringLiteral("Name is blank.");
    if (IsBuiltIn(NewText))
        return AlreadyExists(NewText);
    for (const QString &e : StaticNames) {
        // The level's own entry is passed over, so changing only letter case, as from "sales" to
        // "Sales", is allowed.
        if (e.compare(OldName, Qt::CaseInsensitive) == 0)
            continue;
        if (e.compare(NewText, Qt::CaseInsensitive) == 0)
            return AlreadyExists(NewText);
    }
    return QString();
}

// Keeps just these seven permissions; any other bit in Mask is cleared.
int UserLevelDialogMask(int Mask)
{
    return Mask & (Permission::Add | Permission::Delete | Permission::Edit | Permission::List | Permission::Lookup
                   | Permission::Search | Permission::View);
}

// Only names with a blank, comma or quote are quoted: ID and Unit Price give ID,"Unit Price".
QString FieldCommaText(const QStringList &Names)
{
    QStringList items;
    items.reserve(Names.size());
    for (const QString &n : Names)
        items << (n.contains(QLatin1Char(' ')) || n.contains(QLatin1Char(',')) || n.contains(QLatin1Char('"')) ? Quote(n) : n);
    return items.join(QLatin1Char(','));
}

// Numbers start at -2, so the third name gets 0; the order of AllLevels decides which level gets
// which number.
QString UserLevelTagValue(const QStringList &AllLevels)
{
    QString out;
    for (int i = 0; i < AllLevels.size(); ++i)
        out += QStringLiteral("\"%1\",%2\r\n").arg(i - 2).arg(Quote(AllLevels.at(i)));
    return out;
}

QString SecurityTypeText(bool HardCode, bool UseTable)
{
    if (HardCode && UseTable)
        return QStringLiteral("Both");
    if (HardCode)
        return QStringLiteral("Hard Code");
    if (UseTable)
        return QStringLiteral("Use Table");
    return QStringLiteral("None");
}

// The comparison is exact, so a text other than the four that SecurityTypeText returns reads as
// off here and in SecurityTypeUseTable.
bool SecurityTypeHardCode(const QString &Type)
{
    return Type == QLatin1String("Hard Code") || Type == QLatin1String("Both");
}

bool SecurityTypeUseTable(const QString &Type)
{
    return Type == QLatin1String("Use Table") || Type == QLatin1String("Both");
}

static const QString AutoToken = QStringLiteral("AUTO");

// The options are tokens apart by commas; a token naming "AUTO" in any letter case
// ("AUTO", "AutoLogin") stands for the remember-me login. The box shows ticked exactly
// when one does, and unticking takes every such token out, so what shows ticked can be
// unticked.
static QStringList LoginOptionTokens(const QString &Options)
{
    QStringList tokens;
    for (const QString &t : Options.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const QString token = t.trimmed(); !token.isEmpty())
            tokens << token;
    return tokens;
}

static bool IsAutoToken(const QString &Token)
{
    return Token.contains(AutoToken, Qt::CaseInsensitive);
}

bool LoginOptionsHasAuto(const QString &Options)
{
    const QStringList tokens = LoginOptionTokens(Options);
    return std::any_of(tokens.cbegin(), tokens.cend(), IsAutoToken);
}

// The text is rebuilt from trimmed tokens: "A, AutoLogin ,B" gives "A,B" with Auto off and
// "A,AutoLogin,B" with it on.
QString LoginOptionsWithAuto(const QString &Options, bool Auto)
{
    QStringList tokens = LoginOptionTokens(Options);
    if (Auto) {
        // One that is there already stays as it is written.
        if (!std::any_of(tokens.cbegin(), tokens.cend(), IsAutoToken))
            tokens << AutoToken;
    } else
        tokens.removeIf(IsAutoToken);
    return tokens.join(QLatin1Char(','));
}

// Either login source is enough, but it must be complete: switched on and with none of its texts
// empty.
bool AdvancedButtonEnabled(bool UseTable, const QString &Table, const QString &UserNameField, const QString &PasswordField,
                           bool HardCode, const QString &AdminUser, const QString &AdminPassword)
{
    if (UseTable && !Table.isEmpty() && !UserNameField.isEmpty() && !PasswordField.isEmpty())
        return true;
    return HardCode && !AdminUser.isEmpty() && !AdminPassword.isEmpty();
}

bool ParseNumberRow(const QString &Text, int &Value)
{
    if (!IsInt64Text(Text))
        return false;
    bool ok = false;
    const qlonglong v = Text.toLongLong(&ok);
    // 2147483648 fits qlonglong but not int, so it is refused instead of wrapping in the cast.
    // Value changes only on success.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    Value = int(v);
    return true;
}

// Types match by group, not by equality: two different numeric types match, while two equal codes
// that are neither string nor numeric do not.
bool FieldTypesMatch(int A, int B)
{
    if (A > 255 || B > 255)
        return false;
    return (AdoTypes::IsString(A) && AdoTypes::IsString(B)) || (AdoTypes::IsNumeric(A) && AdoTypes::IsNumeric(B));
}
