/*
 * Scans a statement character by character, with no grammar behind it, and gives a verdict: one
 * SELECT, something else, text after its end, or parentheses that do not match. Scan does the work
 * for one TReading; SingleSelect and HasWord run it over the 32 masks ReadingOf unpacks.
 * SingleSelect stops at the first reading that refuses, HasWord at the first that finds the word.
 * Nothing is kept between scans, so the order of the readings affects just which refusal is
 * reported.
 */
#include "genlib/SqlScan.h"

namespace SqlScan {

namespace {

// One reading of the text.
struct TReading {
    bool Backslash = false;      // a backslash escapes the next character in strings and names
    bool NestedComments = false; // "/*" inside a block comment opens another level
    bool HashComments = false;   // "#" starts a comment up to the end of the line
    bool DashNeedsBlank = false; // "--" starts a comment only when a blank follows
    bool DollarQuotes = false;   // $tag$ ... $tag$ is a string
};

// Every combination of the five ways of reading, by the bits of Mask.
constexpr int ReadingCount = 32;
// Each bit switches one field: mask 5 (binary 00101) sets Backslash and HashComments, mask 0
// leaves all five off. A sixth field needs ReadingCount doubled to 64.
TReading ReadingOf(int Mask)
{
    TReading r;
    r.Backslash = Mask & 1;
    r.NestedComments = Mask & 2;
    r.HashComments = Mask & 4;
    r.DashNeedsBlank = Mask & 8;
    r.DollarQuotes = Mask & 16;
    return r;
}

bool IsWordChar(QChar C)
{
    return C.isLetterOrNumber() || C == QLatin1Char('_') || C == QLatin1Char('$');
}

// vUnbalanced covers both a ")" too many and a "(" left open; vNotSelect also covers a text
// without any word.
enum TVerdict { vOk, vNotSelect, vAfterEnd, vUnbalanced };

// Found (when given) tells whether Word stands in the text as a word of its own,
// outside strings, quoted names and comments (letter case ignored).
TVerdict Scan(const QString &S, const TReading &R, const QString *Word = nullptr, bool *Found = nullptr)
{
    const int n = int(S.size());
    int depth = 0;
    bool first = true;
    int i = 0;
    while (i < n) {
        const QChar c = S.at(i);
        // A null character at the end of the text, so the look-ahead never reads past it.
        const QChar next = i + 1 < n ? S.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Comments.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')
            && (!R.DashNeedsBlank || i + 2 >= n || S.at(i + 2).isSpace() || S.at(i + 2).unicode() < 32)) {
            // Stops on the line break, which the blank skip then takes. With DashNeedsBlank "--1"
            // does not come here: it is read as two minus signs and a word.
            while (i < n && S.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('#') && R.HashComments) {
            while (i < n && S.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // "/*!" holds text a server runs: it is read as statement text.
            if (i + 2 < n && (S.at(i + 2) == QLatin1Char('!') || S.at(i + 2) == QLatin1Char('M'))) {
                i += 3;
                continue;
            }
            int level = 1;
            i += 2;
            while (i < n && level > 0) {
                if (S.at(i) == QLatin1Char('*') && i + 1 < n && S.at(i + 1) == QLatin1Char('/')) {
                    --level;
                    i += 2;
                } else if (R.NestedComments && S.at(i) == QLatin1Char('/') && i + 1 < n && S.at(i + 1) == QLatin1Char('*')) {
                    ++level;
                    i += 2;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (first) {
            if (c == QLatin1Char('(')) {
                ++depth;
                ++i;
                continue;
            }
            int j = i;
            while (j < n && IsWordChar(S.at(j)))
                ++j;
            // The whole word is compared, so SELECTED is refused; a character that starts no word
            // gives an empty one and is refused too.
            const QString word = S.mid(i, j - i).toUpper();
            if (word != QLatin1String("SELECT") && word != QLatin1String("WITH"))
                return vNotSelect;
            first = false;
            i = j;
            continue;
        }
        // Strings and quoted names: they end at their own quote, doubled to stand for itself.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                const QChar d = S.at(j);
                if (R.Backslash && d == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (d == close) {
                    // In 'it''s' the doubled quote is stepped over and the string ends at the last
                    // one.
                    if (j + 1 < n && S.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote this lands past the end, which ends the scan.
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('$') && R.DollarQuotes && (i == 0 || !IsWordChar(S.at(i - 1)))) {
            int j = i + 1;
            while (j < n && (S.at(j).isLetterOrNumber() || S.at(j) == QLatin1Char('_')))
                ++j;
            // The tag may be empty ($$) but may not start with a digit, so "$1$" is read as a
            // word.
            if (j < n && S.at(j) == QLatin1Char('$') && !(j > i + 1 && S.at(i + 1).isDigit())) {
                const QString tag = S.mid(i, j + 1 - i);
                // The closing tag must match in letter case as well; if there is none, the rest of
                // the text counts as string.
                const qsizetype end = S.indexOf(tag, j + 1);
                i = end < 0 ? n : int(end + tag.size());
                continue;
            }
        }
        if (IsWordChar(c)) {
            const int start = i;
            while (i < n && IsWordChar(S.at(i)))
                ++i;
            if (Word && Found && QStringView(S).mid(start, i - start).compare(*Word, Qt::CaseInsensitive) == 0)
                *Found = true;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Checked at once, so ")(" is refused although its counts match.
            if (--depth < 0)
                return vUnbalanced;
        } else if (c == QLatin1Char(';')) {
            // Comments are not skipped here: "SELECT 1; -- x" gives vAfterEnd.
            for (int j = i + 1; j < n; ++j)
                if (!S.at(j).isSpace() && S.at(j) != QLatin1Char(';'))
                    return vAfterEnd;
            break;
        }
        ++i;
    }
    if (first)
        return vNotSelect;
    return depth == 0 ? vOk : vUnbalanced;
}

} // namespace

bool SingleSelect(const QString &Sql, QString &Body, QString &Error)
{
    Error.clear();
    Body = Sql.trimmed();
    while (Body.endsWith(QLatin1Char(';')))
        Body = Body.chopped(1).trimmed();
    TVerdict worst = vOk;
    // The whole Sql is scanned, not the shortened Body. The first refusing mask decides the
    // message.
    for (int mask = 0; mask < ReadingCount && worst == vOk; ++mask) {
        worst = Scan(Sql, ReadingOf(mask));
    }
    switch (worst) {
    case vOk:
        return true;
    case vNotSelect:
        Error = QStringLiteral("Only a SELECT statement can be used here.");
        break;
    case vAfterEnd:
        Error = QStringLiteral("Only one SELECT statement can be used here: remove what follows the \";\".");
        break;
    case vUnbalanced:
        Error = QStringLiteral("The parentheses of the statement do not match.");
        break;
    }
    // A refused statement leaves no Body that a caller could run by mistake.
    Body.clear();
    return false;
}

bool HasWord(const QString &Sql, const QString &Word)
{
    for (int mask = 0; mask < ReadingCount; ++mask) {
        bool found = false;
        Scan(Sql, ReadingOf(mask), &Word, &found);
        if (found)
            return true;
    }
    return false;
}

} // namespace SqlScan
