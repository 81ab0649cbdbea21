/*
 * Reads, writes and cleans connection strings, and checks names for characters that do not show.
 * ReadValue is the one place that knows where a value ends; ParseConnStr and StripConnStrPasswords
 * both move through the text with it, so they agree on the limits of each pair. The lookups parse
 * the whole string on each call and keep no state. The quoting functions write the forms that
 * ReadValue takes apart again.
 */
#include "genlib/ConnStrSyntax.h"

namespace {

// Reads one value starting at Pos (just after "="); leaves Pos at the ";" that
// ends it or at the end of the text.
QString ReadValue(const QString &S, qsizetype &Pos)
{
    const qsizetype n = S.size();
    // Blanks before a quoted value are not part of it.
    qsizetype p = Pos;
    while (p < n && S.at(p) == QLatin1Char(' '))
        ++p;
    if (p < n && (S.at(p) == QLatin1Char('{') || S.at(p) == QLatin1Char('"') || S.at(p) == QLatin1Char('\''))) {
        const QChar open = S.at(p);
        const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : open;
        QString value;
        qsizetype i = p + 1;
        bool closed = false;
        while (i < n) {
            const QChar ch = S.at(i);
            if (ch == close) {
                // A doubled closing character stands for one and does not end the value: {a}}b}
                // reads as a}b.
                if (i + 1 < n && S.at(i + 1) == close) {
                    value += close;
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            value += ch;
            ++i;
        }
        if (closed) {
            // Anything between the closing quote and the next ";" is ignored.
            while (i < n && S.at(i) != QLatin1Char(';'))
                ++i;
            Pos = i;
            return value;
        }
        // An unterminated quote: fall back to the plain reading below.
    }
    // Starts again from Pos, not from the quote, so leading blanks and the quote itself stay in
    // the value. "PWD={ab;X=1" gives "{ab", and X is still read as a key of its own.
    qsizetype end = S.indexOf(QLatin1Char(';'), Pos);
    if (end < 0)
        end = n;
    const QString value = S.mid(Pos, end - Pos);
    Pos = end;
    return value;
}

} // namespace

QList<TConnStrPair> ParseConnStr(const QString &ConnStr)
{
    QList<TConnStrPair> pairs;
    const qsizetype n = ConnStr.size();
    qsizetype pos = 0;
    while (pos < n) {
        // Key: up to "=" or ";".
        qsizetype i = pos;
        while (i < n && ConnStr.at(i) != QLatin1Char('=') && ConnStr.at(i) != QLatin1Char(';'))
            ++i;
        if (i >= n)
            break;
        if (ConnStr.at(i) == QLatin1Char(';')) {
            pos = i + 1;
            continue;
        }
        TConnStrPair pair;
        pair.Key = ConnStr.mid(pos, i - pos).trimmed();
        qsizetype vpos = i + 1;
        pair.Value = ReadValue(ConnStr, vpos);
        // A pair without a key, as in "=5;", is dropped, but its value has been read so that the
        // position moves past it.
        if (!pair.Key.isEmpty())
            pairs.append(pair);
        // Steps over the ";" where ReadValue stopped. At the end of the text this passes n, which
        // ends the loop.
        pos = vpos + 1;
    }
    return pairs;
}

QString ConnStrValue(const QString &ConnStr, const QString &Key)
{
    const QString key = Key.trimmed();
    for (const TConnStrPair &p : ParseConnStr(ConnStr))
        if (p.Key.compare(key, Qt::CaseInsensitive) == 0)
            return p.Value;
    return QString();
}

bool ConnStrHasKey(const QString &ConnStr, const QString &Key)
{
    const QString key = Key.trimmed();
    for (const TConnStrPair &p : ParseConnStr(ConnStr))
        if (p.Key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ConnStrValueNeedsQuoting(const QString &Value)
{
    // "Key=" already reads back as empty. The test also has to come first, because front and back
    // need at least one character.
    if (Value.isEmpty())
        return false;
    if (Value.front().isSpace() || Value.back().isSpace())
        return true;
    for (const QChar ch : Value)
        if (ch == QLatin1Char(';') || ch == QLatin1Char('=') || ch == QLatin1Char('{') || ch == QLatin1Char('}')
            || ch == QLatin1Char('"') || ch == QLatin1Char('\'') || ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return true;
    return false;
}

QString QuoteOdbcValue(const QString &Value)
{
    if (!ConnStrValueNeedsQuoting(Value))
        return Value;
    QString v = Value;
    // Inside braces the closing one alone has a meaning, so it alone is doubled: a}b;c becomes
    // {a}}b;c}.
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString QuoteOleDbValue(const QString &Value)
{
    if (!ConnStrValueNeedsQuoting(Value))
        return Value;
    // Prefers a quote character the value does not contain, so nothing has to be doubled: a"b
    // becomes 'a"b'. With both kinds present, a"b'c becomes "a""b'c".
    if (!Value.contains(QLatin1Char('"')))
        return QLatin1Char('"') + Value + QLatin1Char('"');
    if (!Value.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + Value + QLatin1Char('\'');
    QString v = Value;
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

QString OdbcPair(const QString &Key, const QString &Value)
{
    return Key + QLatin1Char('=') + QuoteOdbcValue(Value);
}

QString OleDbPair(const QString &Key, const QString &Value)
{
    return Key + QLatin1Char('=') + QuoteOleDbValue(Value);
}

QString StripConnStrPasswords(const QString &ConnStr)
{
    if (!ConnStrHasKey(ConnStr, QStringLiteral("PWD")) && !ConnStrHasKey(ConnStr, QStringLiteral("Password")))
        return ConnStr;
    // Rebuild piece by piece, keeping every other piece exactly as written.
    QString out;
    const qsizetype n = ConnStr.size();
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype i = pos;
        while (i < n && ConnStr.at(i) != QLatin1Char('=') && ConnStr.at(i) != QLatin1Char(';'))
            ++i;
        // A last piece without "=" is kept here, although ParseConnStr skips it.
        if (i >= n) {
            out += ConnStr.mid(pos);
            break;
        }
        if (ConnStr.at(i) == QLatin1Char(';')) {
            out += ConnStr.mid(pos, i - pos + 1);
            pos = i + 1;
            continue;
        }
        const QString key = ConnStr.mid(pos, i - pos).trimmed();
        qsizetype vpos = i + 1;
        // Called for the new position, not for the value. A quoted password holding a ";" is thus
        // removed whole: "PWD={a;b};DB=x" becomes "PWD=;DB=x".
        ReadValue(ConnStr, vpos);
        const bool secret = key.compare(QStringLiteral("PWD"), Qt::CaseInsensitive) == 0
            || key.compare(QStringLiteral("Password"), Qt::CaseInsensitive) == 0;
        // The added 1 takes in the "=", so the key stays with an empty value.
        if (secret)
            out += ConnStr.mid(pos, i - pos + 1);
        else
            out += ConnStr.mid(pos, vpos - pos);
        // Puts back the ";" that ended the value; at the end of the text there was none to
        // restore.
        if (vpos < n)
            out += QLatin1Char(';');
        pos = vpos + 1;
    }
    return out;
}

QString CharacterCode(char32_t C)
{
    // Pads to four hexadecimal digits, so 0x0A gives U+000A; higher characters use more, as in
    // U+E0001.
    return QStringLiteral("U+%1").arg(uint(C), 4, 16, QLatin1Char('0')).toUpper();
}

bool IsHiddenCharacter(char32_t C)
{
    // An ordinary blank has the category Separator_Space and passes, while a tab counts as a
    // control character.
    switch (QChar::category(C)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString RefusedNameText(const QString &What, const QString &Value)
{
    // Converting to UCS-4 first lets a character above U+FFFF be judged whole, not as two
    // surrogate halves.
    for (const char32_t c : Value.toUcs4())
        if (IsHiddenCharacter(c))
            return QStringLiteral("The %1 of the connection holds the control or format character %2: no server, database "
                                  "or user name may hold one (a line break, a NUL, a bidirectional control ...).")
                .arg(What, CharacterCode(c));
    return QString();
}
