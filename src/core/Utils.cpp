/*
 * Gathers small helpers for version numbers, text conversion, colours, paths, tree models, outside
 * processes and ADO type names. They are free functions that share constant tables and patterns
 * rather than changing data, so there is no order of calls to keep. The stricter and looser
 * variants of a conversion rest on one common parser: PackedVersionSum for versions, TryRrggbb for
 * colours. The tree functions work on any item model and move indexes to column 0 before they
 * walk. Where the state of the network cannot be told, the answer is "connected".
 */
#include "core/Utils.h"
#include "core/WaitCursor.h"
#include "core/SettingsStore.h"
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkInformation>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <limits>

// ---- Version numbers -------------------------------------------------------------

namespace {
// QChar's own digit test also accepts the digits of other scripts, which this one refuses.
bool IsAsciiDigit(QChar C)
{
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

// The end of the run of digits that starts at From.
qsizetype DigitsEnd(const QString &Text, qsizetype From)
{
    while (From < Text.size() && IsAsciiDigit(Text.at(From)))
        ++From;
    return From;
}

// The packed sum of the parts at the start of Text ("1", "1.2" ... "1.2.3.4", whatever
// follows), computed in 64 bits; false when Text does not start with a digit. Longest
// says how many digits the longest part has.
bool PackedVersionSum(const QString &Text, quint64 &Sum, qsizetype &Longest)
{
    if (Text.isEmpty() || !IsAsciiDigit(Text.at(0)))
        return false;
    Sum = 0;
    Longest = 0;
    // "10.12" gives 10 * 1000000 + 12 * 10000 = 10120000; parts that are not there count as 0.
    const quint64 weights[4] = {1000000, 10000, 100, 1};
    qsizetype at = 0;
    for (int i = 0; i < 4; ++i) {
        // Every part after the first is a dot and at least one digit.
        if (i > 0) {
            // A dot without a digit after it ends the version, so "1.2." and "1.2.x" both give the
            // sum of "1.2".
            if (at + 1 >= Text.size() || Text.at(at) != QLatin1Char('.') || !IsAsciiDigit(Text.at(at + 1)))
                break;
            ++at;
        }
        const qsizetype end = DigitsEnd(Text, at);
        const QStringView part = QStringView(Text).mid(at, end - at);
        // A part too long for 64 bits converts to 0, so the sum alone does not show it; Longest
        // lets the caller notice.
        Sum += static_cast<quint64>(part.toLongLong()) * weights[i];
        Longest = std::max(Longest, part.size());
        at = end;
    }
    return true;
}
} // namespace

int ParseVersion(const QString &Text)
{
    quint64 sum = 0;
    qsizetype longest = 0;
    if (!PackedVersionSum(Text, sum, longest))
        return 0;
    // Keeps the low 32 bits of the sum, so a large first part wraps: 3000 gives 3000000000, which
    // comes out as -1294967296. ParseVersionInRange refuses such a text instead.
    return static_cast<int>(static_cast<quint32>(sum));
}

// Packed is written only on success. The highest version accepted is "2147.48.36.47", whose sum is
// exactly 2147483647.
bool ParseVersionInRange(const QString &Text, int &Packed)
{
    quint64 sum = 0;
    qsizetype longest = 0;
    // A part of more than ten digits is out of range whatever the 64-bit sum says.
    if (!PackedVersionSum(Text, sum, longest) || longest > 10
        || sum > static_cast<quint64>(std::numeric_limits<qint32>::max()))
        return false;
    Packed = static_cast<int>(sum);
    return true;
}

int PackVersion(int a, int b, int c, int d)
{
    // The weights have to match those in PackedVersionSum, because parsed versions are compared
    // with packed ones. b, c and d have room for two decimal digits each; 100 in one of them
    // counts as 1 in the part before it.
    return a * 1000000 + b * 10000 + c * 100 + d;
}

// ---- Texts and Booleans ----------------------------------------------------------

QString BoolToText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsInt64Text(const QString &Text)
{
    // An optional sign and digits only (a final line break is allowed, as it always was).
    qsizetype end = Text.size();
    if (end > 0 && Text.at(end - 1) == QLatin1Char('\n'))
        --end;
    // A sign is skipped only at the very start; a sign with no digit after it fails the next test.
    const qsizetype first = (end > 0 && (Text.at(0) == QLatin1Char('+') || Text.at(0) == QLatin1Char('-'))) ? 1 : 0;
    if (first >= end || DigitsEnd(Text, first) != end)
        return false;
    // The conversion adds the range check: "9223372036854775808" consists of digits only but is
    // one too large. The test of the characters is still needed, since toLongLong would also
    // accept surrounding blanks.
    bool ok = false;
    Text.toLongLong(&ok, 10);
    return ok;
}

bool TextToBool(const QString &Text)
{
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    // "0" is false and "-1" is true. Text that is neither "True" nor a 64-bit integer, such as
    // "yes", ends up false.
    if (IsInt64Text(Text))
        return Text.toLongLong(nullptr, 10) != 0;
    return false;
}

bool IsFloatText(const QString &Text)
{
    bool ok = false;
    // The default locale decides the decimal separator, so whether "1,5" is a number, and which
    // one, depends on it.
    QLocale().toDouble(Text, &ok);
    return ok;
}

int LeadingInteger(const QString &Text)
{
    // The longest prefix of the form [sign]digits that stays within the 32-bit range.
    int i = 0;
    bool negative = false;
    if (i < Text.size() && (Text.at(i) == QLatin1Char('-') || Text.at(i) == QLatin1Char('+'))) {
        negative = Text.at(i) == QLatin1Char('-');
        ++i;
    }
    // value runs one digit ahead of result, so a digit that leaves the range can be dropped:
    // "21474836479" stops at the last digit and returns 2147483647. Because the loop ends there,
    // value never comes near the 64-bit limit. "12abc" gives 12, and text without leading digits
    // gives 0.
    qint64 value = 0;
    qint64 result = 0;
    for (; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
        // The sign is applied before the range test so that -2147483648, which has no positive
        // counterpart in 32 bits, can be reached.
        const qint64 signedValue = negative ? -value : value;
        if (signedValue > std::numeric_limits<int>::max() || signedValue < std::numeric_limits<int>::min())
            break;
        result = signedValue;
    }
    return static_cast<int>(result);
}

int IdentityInt(int Value)
{
    return Value;
}

QString EscapeListItem(const QString &Text)
{
    QString s = Text;
    // Neither replacement contains "=" or ",", so the second step leaves the result of the first
    // alone: "a=b,c" becomes "a&#61;b&#44;c".
    s.replace(QLatin1Char('='), QLatin1String("&#61;"));
    s.replace(QLatin1Char(','), QLatin1String("&#44;"));
    return s;
}

QString UnescapeListItem(const QString &Text)
{
    QString s = Text;
    s.replace(QLatin1String("&#61;"), QLatin1String("="));
    s.replace(QLatin1String("&#44;"), QLatin1String(","));
    return s;
}

QString ExtractBetween(const QString &Text, const QString &StartMarker, const QString &EndMarker, bool KeepMarkers)
{
    // An empty marker is never found (the start) and never cuts (the end).
    if (StartMarker.isEmpty())
        return QString();
    // The first start marker counts, in any case, and the end marker is looked for only behind it.
    // With "from:" and ";" the text "FROM:x;y" gives "x".
    const qsizetype start = Text.indexOf(StartMarker, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    QString result = Text.mid(start + StartMarker.size());
    if (!result.isEmpty() && !EndMarker.isEmpty()) {
        const qsizetype end = result.indexOf(EndMarker, 0, Qt::CaseInsensitive);
        if (end >= 0)
            result.truncate(end);
    }
    // The markers are put back as the caller spelled them, and the end marker is added even when
    // the text did not contain it. An empty result stays empty and gets no markers.
    if (!result.isEmpty() && KeepMarkers)
        result = StartMarker + result + EndMarker;
    return result;
}

QString EncodeUrlParam(const QString &Text)
{
    static const QString special = QStringLiteral("\"*<>#%{}|\\^[]`+,");
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(Text.size() * 3);
    auto appendBytes = [&out](const QByteArray &Bytes) {
        for (const char ch : Bytes) {
            const auto b = static_cast<unsigned char>(ch);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0x0F]);
        }
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        // The two halves of a surrogate pair have to be converted together, as one half alone has
        // no UTF-8 form. U+1F600 becomes "%F0%9F%98%80".
        if (c.isHighSurrogate() && i + 1 < Text.size() && Text.at(i + 1).isLowSurrogate()) {
            appendBytes(Text.mid(i, 2).toUtf8());
            ++i;
        } else if (c.unicode() <= 32 || c.unicode() >= 128 || special.contains(c)) {
            appendBytes(QString(c).toUtf8());
        } else {
            out += c;
        }
    }
    // This comes after the loop, where a "%" of the text has already become "%25", so the "%"
    // added here is not encoded again.
    out.replace(QLatin1Char('&'), QLatin1String("%26"));
    return out;
}

QString GetNavbarClass(const QString &ClassName)
{
    // These two already name the text scheme, so nothing is added. The comparison is
    // case-sensitive; another name such as "navbar-primary" becomes "navbar-primary navbar-dark".
    if (ClassName == QLatin1String("navbar-dark") || ClassName == QLatin1String("navbar-light"))
        return ClassName;
    if (ClassName == QLatin1String("navbar-warning") || ClassName == QLatin1String("navbar-white")
        || ClassName == QLatin1String("navbar-orange"))
        return ClassName + QStringLiteral(" navbar-light");
    return ClassName + QStringLiteral(" navbar-dark");
}

// ---- Colours ---------------------------------------------------------------------

static int RgbToColor(int R, int G, int B)
{
    // Red sits in the lowest byte, the reverse of HTML notation: #FF8000 becomes 0x0080FF.
    return (R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16);
}

static int QColorToColor(const QColor &C)
{
    return RgbToColor(C.red(), C.green(), C.blue());
}

int ColorToRGB(int Color)
{
    // A negative number stands for a system colour, with its index in the low byte: -16777211 is
    // 0xFF000005 and gives index 5. Other numbers are colours already.
    if (Color >= 0)
        return Color;
    const int index = Color & 0xFF;
    // The classic system colours of a fresh desktop, used when no palette answers.
    static const int defaults[31] = {
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};
    // Only a GUI application has a palette. In a console program the cast gives null and the table
    // answers, as it does for indexes without a case below, such as 1 or 9.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        const QPalette pal = QGuiApplication::palette();
        switch (index) {
        case 4: case 15: case 30: return QColorToColor(pal.color(QPalette::Button));      // menu, face, menu bar
        case 5: return QColorToColor(pal.color(QPalette::Base));                            // window
        case 7: return QColorToColor(pal.color(QPalette::WindowText));                      // menu text
        case 8: return QColorToColor(pal.color(QPalette::Text));                            // window text
        case 13: case 29: return QColorToColor(pal.color(QPalette::Highlight));
        case 14: return QColorToColor(pal.color(QPalette::HighlightedText));
        case 16: return QColorToColor(pal.color(QPalette::Dark));                           // shadow
        case 17: return QColorToColor(pal.color(QPalette::Disabled, QPalette::Text));      // grey text
        case 18: return QColorToColor(pal.color(QPalette::ButtonText));
        case 20: return QColorToColor(pal.color(QPalette::Light));
        case 21: return QColorToColor(pal.color(QPalette::Shadow));
        case 22: return QColorToColor(pal.color(QPalette::Midlight));
        case 23: return QColorToColor(pal.color(QPalette::ToolTipText));
        case 24: return QColorToColor(pal.color(QPalette::ToolTipBase));
        case 26: return QColorToColor(pal.color(QPalette::Link));
        default: break;
        }
    }
    // Indexes from 31 to 255 have no entry and give black.
    return index < 31 ? defaults[index] : 0;
}

static int HexDigit(QChar C)
{
    const char16_t u = C.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

static bool HexPair(const QString &Text, qsizetype Pos, int &Value)
{
    // Value is left as it was when the pair is cut off or holds a character that is not a hex
    // digit.
    if (Pos + 2 > Text.size())
        return false;
    const int hi = HexDigit(Text.at(Pos)), lo = HexDigit(Text.at(Pos + 1));
    if (hi < 0 || lo < 0)
        return false;
    Value = hi * 16 + lo;
    return true;
}

static bool TryRrggbb(const QString &Text, qsizetype Pos, int &Color)
{
    // The exact length refuses both short forms and anything behind the six digits.
    if (Text.size() != Pos + 6)
        return false;
    int r = 0, g = 0, b = 0;
    // Color is set only after all three pairs were read, so a caller's own default survives a
    // failure.
    if (!HexPair(Text, Pos, r) || !HexPair(Text, Pos + 2, g) || !HexPair(Text, Pos + 4, b))
        return false;
    Color = RgbToColor(r, g, b);
    return true;
}

bool TryHtmlToColor(const QString &Text, int &Color)
{
    if (!Text.startsWith(QLatin1Char('#')))
        return false;
    return TryRrggbb(Text, 1, Color);
}

int HtmlToColor(const QString &Text)
{
    // The short form doubles each digit, so "#1af" is read as "#11aaff". Only this function takes
    // it; TryHtmlToColor wants six digits. Text that cannot be read gives clNone.
    if (Text.size() == 4 && Text.startsWith(QLatin1Char('#'))) {
        QString wide = QStringLiteral("#");
        for (int i = 1; i < 4; ++i)
            wide += QString(2, Text.at(i));
        int color = 0;
        return TryHtmlToColor(wide, color) ? color : clNone;
    }
    int color = 0;
    return TryHtmlToColor(Text, color) ? color : clNone;
}

bool TryHexToColor(const QString &Text, int &Color)
{
    if (Text.startsWith(QLatin1Char('#')))
        return TryHtmlToColor(Text, Color);
    return TryRrggbb(Text, 0, Color);
}

namespace {
QString RgbDigits(int Color)
{
    // System colours are resolved first, since their raw number holds no red, green and blue. The
    // low byte is then written first, which turns 0x0080FF back into "ff8000".
    const int c = ColorToRGB(Color);
    return QStringLiteral("%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}
} // namespace

QString ColorToHex(int Color)
{
    return RgbDigits(Color).toUpper();
}

QString ColorToHtml(int Color)
{
    return QLatin1Char('#') + RgbDigits(Color);
}

// ---- Paths, files and settings ---------------------------------------------------

bool IsAbsolutePath(const QString &Path)
{
    // A leading "/" is enough on any platform, so the patterns below only decide about paths that
    // begin with a backslash or a drive letter.
    if (Path.startsWith(QLatin1Char('/')))
        return true;
    static const QRegularExpression longUnc(QStringLiteral("^[\\\\/]{2}\\?[\\\\/]UNC[\\\\/][A-Za-z0-9_.-]+[\\\\/]"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression network(QStringLiteral("^\\\\\\\\[A-Za-z0-9_.-]+[\\\\/]"));
    // At least one character must follow the separator: "C:\a" matches, "C:\" alone and "C:a" do
    // not.
    static const QRegularExpression drive(QStringLiteral("^(?:[\\\\/]{2}\\.[\\\\/])?[A-Za-z]:[\\\\/].+"));
    return longUnc.match(Path).hasMatch() || network.match(Path).hasMatch() || drive.match(Path).hasMatch();
}

QString CleanPath(const QString &Path, QChar Delimiter)
{
    QString p = Path.trimmed();
    // Double quotes are taken off before single ones, so a path wrapped in single quotes inside
    // double quotes loses both pairs. A doubled quote inside the path becomes one.
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (p.size() >= 2 && p.startsWith(quote) && p.endsWith(quote)) {
            p = p.mid(1, p.size() - 2);
            p.replace(QString(2, quote), QString(quote));
        }
    }
    if (p.isEmpty())
        return p;
    // A Unix path keeps "/" whatever delimiter was asked for. The test has to come before
    // backslashes are turned into "/", otherwise "\dir" would be taken for such a path as well.
    if (p.startsWith(QLatin1Char('/')) && !p.startsWith(QLatin1String("//")))
        Delimiter = QLatin1Char('/');
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString out;
    out.reserve(p.size() + 1);
    for (int i = 0; i < p.size(); ++i) {
        if (p.at(i) != QLatin1Char('/')) {
            out += p.at(i);
            continue;
        }
        // A run of separators is written as one and then skipped as a whole: "C:/a//b" with the
        // delimiter "\" becomes "C:\a\b\".
        int run = 1;
        while (i + run < p.size() && p.at(i + run) == QLatin1Char('/'))
            ++run;
        // A network path's "//" and a URL's "://" stay double.
        const bool keepDouble = run >= 2 && (i == 0 || p.at(i - 1) == QLatin1Char(':'));
        out += keepDouble ? QString(2, Delimiter) : QString(Delimiter);
        i += run - 1;
    }
    // Any number of trailing delimiters becomes exactly one. The root "/" is emptied here and
    // comes back as "/" from the line below.
    while (out.endsWith(Delimiter))
        out.chop(1);
    return out + Delimiter;
}

bool LoadUtf8Text(const QString &FileName, QString &Text)
{
    // Cleared first, so that a file that cannot be opened leaves no old text behind.
    Text.clear();
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    Text = QString::fromUtf8(bytes);
    // The pairs have to go first; replacing single "\r" before them would turn each Windows line
    // end into two line breaks.
    Text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    Text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return true;
}

bool HasSavedToolbarLayout(const TSettingsStore &Settings)
{
    return Settings.SectionExists(Sections::Menu);
}

bool HasSavedToolbarLayout()
{
    return HasSavedToolbarLayout(TSettingsStore::Instance());
}

// ---- Tree lookups ----------------------------------------------------------------

static bool NodeTextIs(const QAbstractItemModel *Model, const QModelIndex &Index, const QString &Text)
{
    return Model->data(Index, Qt::DisplayRole).toString().compare(Text, Qt::CaseInsensitive) == 0;
}

static QModelIndex FindChild(const QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Text)
{
    const int rows = Model->rowCount(Parent);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex child = Model->index(r, 0, Parent);
        if (NodeTextIs(Model, child, Text))
            return child;
    }
    return QModelIndex();
}

QModelIndex FindTreeNode(const QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Text)
{
    if (!Model)
        return QModelIndex();
    // Tree models usually hang children under column 0, so an index from another column of the row
    // would appear to have none.
    const QModelIndex parent = Parent.isValid() ? Parent.siblingAtColumn(0) : QModelIndex();
    // A model that offers its own text index is asked first, and its result is returned as it
    // stands when it reports true. Otherwise the rows are compared one by one.
    if (const auto *index = dynamic_cast<const TChildTextIndex *>(Model)) {
        QModelIndex found;
        if (index->FindChildByText(parent, Text, found))
            return found;
    }
    return FindChild(Model, parent, Text);
}

QModelIndex FindTreeListNode(const QAbstractItemModel *Model, const QString &Text, const QModelIndex &Parent)
{
    if (!Model)
        return QModelIndex();
    // With a parent, only its direct children are searched.
    if (Parent.isValid())
        return FindChild(Model, Parent.siblingAtColumn(0), Text);
    // Without a parent the search covers two levels, each top row followed by its children. A
    // matching child of the first row is therefore found before a matching second top row.
    const int rows = Model->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QModelIndex top = Model->index(r, 0);
        if (NodeTextIs(Model, top, Text))
            return top;
        const QModelIndex child = FindChild(Model, top, Text);
        if (child.isValid())
            return child;
    }
    return QModelIndex();
}

static int NodeDepth(QModelIndex Index)
{
    // A top-level row has depth 1, an invalid index 0.
    int depth = 0;
    for (; Index.isValid(); Index = Index.parent())
        ++depth;
    return depth;
}

static bool LiesBelow(const QModelIndex &Node, const QModelIndex &Ancestor)
{
    // Starts at the parent, so a node does not lie below itself. Indexes are equal only in the
    // same column, which is why the caller passes column 0.
    for (QModelIndex p = Node.parent(); p.isValid(); p = p.parent())
        if (p == Ancestor)
            return true;
    return false;
}

// A negative result puts Node1 first. Descendants come before their ancestors and later rows
// before earlier ones, so taking nodes out in this order leaves the positions of the remaining
// ones unchanged. Both nodes must belong to the same model.
int CompareNodesForMove(const QModelIndex &Node1, const QModelIndex &Node2)
{
    QModelIndex a = Node1.isValid() ? Node1.siblingAtColumn(0) : QModelIndex();
    QModelIndex b = Node2.isValid() ? Node2.siblingAtColumn(0) : QModelIndex();
    // The invisible root lies above every row.
    if (!a.isValid() || !b.isValid())
        return a.isValid() ? -1 : (b.isValid() ? 1 : 0);
    if (LiesBelow(a, b))
        return -1;
    if (LiesBelow(b, a))
        return 1;
    // Neither node lies above the other here, so raising the deeper one to the same depth cannot
    // make them meet, unless they were the same from the start.
    int da = NodeDepth(a), db = NodeDepth(b);
    for (; da > db; --da)
        a = a.parent();
    for (; db > da; --db)
        b = b.parent();
    // Climbs in step until both are siblings. This ends at the top level at the latest, where both
    // parents are invalid and therefore equal.
    while (a.parent() != b.parent()) {
        a = a.parent();
        b = b.parent();
    }
    // Rows 2 and 5 give 3, so the node in row 5 comes first; the same node gives 0.
    return b.row() - a.row();
}

// ---- Outside processes and the network -------------------------------------------

namespace {
// Shows the wait cursor for its lifetime, only in a GUI application's own thread.
}

// Blocks until the program ends or the time is up, and returns its output and error text as one
// stream. The exit code is not reported, and an empty result can also mean that the program did
// not start.
QString RunConsoleCommand(const QString &Program, const QStringList &Arguments, const QString &WorkingFolder, int TimeoutMs)
{
    if (Program.isEmpty())
        return QString();
    TWaitCursor wait;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!WorkingFolder.isEmpty())
        process.setWorkingDirectory(WorkingFolder);
    process.start(Program, Arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted())
        return QString();
    // The wait also reports false for a process that has already ended, hence the look at its
    // state. After the kill the second wait lets the process end, and what it had written until
    // then is still returned.
    if (!process.waitForFinished(TimeoutMs) && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromUtf8(process.readAll());
}

bool IsInternetConnected()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return true;
    // The backend is loaded once, and only from the application's own thread. Another thread that
    // asks before that finds no instance and gets true.
    if (!QNetworkInformation::instance() && QThread::currentThread() == app->thread())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation *info = QNetworkInformation::instance();
    if (!info || !info->supports(QNetworkInformation::Feature::Reachability))
        return true;
    // Only a definite "Disconnected" counts as offline; an unknown or merely local reachability
    // passes as connected.
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

bool ShouldCheckInternet(const QString &CheckSetting)
{
    // Read as a Boolean with default True: only an explicit False switches the test off.
    const QString s = CheckSetting.trimmed();
    // "0" and "false" give False; an empty text, "1" and an unknown word such as "maybe" give
    // True.
    return s.isEmpty() || s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
           || (IsInt64Text(s) ? s.toLongLong() != 0 : s.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0);
}

bool IsInternetConnected(const QString &CheckSetting)
{
    // With the test switched off the connection is taken for granted and the system is not asked.
    if (!ShouldCheckInternet(CheckSetting))
        return true;
    return IsInternetConnected();
}

// ---- ADO types -------------------------------------------------------------------

QString DataTypeToText(int FieldDataType)
{
    switch (FieldDataType) {
    case 0: return QStringLiteral("adEmpty");
    case 2: return QStringLiteral("adSmallInt");
    case 3: return QStringLiteral("adInteger");
    case 4: return QStringLiteral("adSingle");
    case 5: return QStringLiteral("adDouble");
    case 6: return QStringLiteral("adCurrency");
    case 7: return QStringLiteral("adDate");
    case 8: return QStringLiteral("adBSTR");
    case 9: return QStringLiteral("adIDispatch");
    case 10: return QStringLiteral("adError");
    case 11: return QStringLiteral("adBoolean");
    case 12: return QStringLiteral("adVariant");
    case 13: return QStringLiteral("adIUnknown");
    case 14: return QStringLiteral("adDecimal");
    case 16: return QStringLiteral("adTinyInt");
    case 17: return QStringLiteral("adUnsignedTinyInt");
    case 18: return QStringLiteral("adUnsignedSmallInt");
    case 19: return QStringLiteral("adUnsignedInt");
    case 20: return QStringLiteral("adBigInt");
    case 21: return QStringLiteral("adUnsignedBigInt");
    case 64: return QStringLiteral("adFileTime");
    case 72: return QStringLiteral("adGUID");
    case 128: return QStringLiteral("adBinary");
    case 129: return QStringLiteral("adChar");
    case 130: return QStringLiteral("adWChar");
    case 131: return QStringLiteral("adNumeric");
    case 132: return QStringLiteral("adUserDefined");
    case 133: return QStringLiteral("adDBDate");
    case 134: return QStringLiteral("adDBTime");
    case 135: return QStringLiteral("adDBTimeStamp");
    case 136: return QStringLiteral("adChapter");
    case 137: return QStringLiteral("adDBFileTime");
    case 138: return QStringLiteral("adPropVariant");
    case 139: return QStringLiteral("adVarNumeric");
    case 200: return QStringLiteral("adVarChar");
    case 201: return QStringLiteral("adLongVarChar");
    case 202: return QStringLiteral("adVarWChar");
    case 203: return QStringLiteral("adLongVarWChar");
    case 204: return QStringLiteral("adVarBinary");
    case 205: return QStringLiteral("adLongVarBinary");
    // A number without a name, such as 15, is returned as its digits, so the result is never
    // empty.
    default: return QString::number(FieldDataType);
    }
}
