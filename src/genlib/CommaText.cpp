/*
 * Converts between a list of strings and one comma text. Splitting walks the characters with a
 * quote state, and joining quotes the items that would otherwise be cut apart.
 */
#include "genlib/CommaText.h"

namespace CommaText {

QStringList SplitCommaText(const QString &Text, bool BlankSeparates)
{
    QStringList out;
    QString cur;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes stands for one, and the extra step skips its twin:
                // "a""b" reads as a"b.
                if (i + 1 < Text.size() && Text[i + 1] == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == QLatin1Char(',') || (BlankSeparates && c == QLatin1Char(' '))) {
            // The any flag remembers that quotes were seen, so a,"",b gives three items but a,,b
            // gives two.
            if (any || !cur.isEmpty())
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    // The last item has no separator after it and is added here.
    if (any || !cur.isEmpty())
        out << cur;
    return out;
}

QString JoinCommaText(const QStringList &Items)
{
    QStringList parts;
    for (const QString &s : Items) {
        if (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"'))) {
            QString q = s;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << s;
        }
    }
    return parts.join(QLatin1Char(','));
}

} // namespace CommaText
