/*
 * Checks theme values against patterns, quotes text for SCSS and reduces font list entries to
 * family names. IsValid trims the value, lets a list of options decide alone when there is one,
 * and otherwise hands Matches the pattern of the kind. ScssString only escapes and does not check.
 * InstalledFontFamilies passes each listed name through FamilyOfListedFont and keeps the first of
 * equal results, in the list's order.
 */
#include "core/ThemeValues.h"
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSet>

namespace ThemeValues {

namespace {
bool Matches(const QString &Pattern, const QString &Value)
{
    // The group makes both anchors hold for each alternative; without it "true|false" would accept
    // any text that starts with "true".
    const QRegularExpression re(QStringLiteral("^(?:") + Pattern + QStringLiteral(")$"),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re.match(Value).hasMatch();
}
} // namespace

bool IsValid(const QString &Kind, const QString &Value, const QStringList &Options)
{
    const QString v = Value.trimmed();
    if (v.isEmpty())
        return true;
    if (!Options.isEmpty())
        return Options.contains(v);
    const QString kind = Kind.toUpper();
    if (kind == QLatin1String("COLOR"))
        return Matches(QStringLiteral("#[0-9a-f]{3,4}|#[0-9a-f]{6}|#[0-9a-f]{8}|[a-z]+|-?\\d{1,10}|\\$[a-z_][a-z0-9_-]*"
                                      "|[a-z-]+\\([a-z0-9_$#.,%\\s+-]*\\)"),
                       v);
    if (kind == QLatin1String("BOOLEAN"))
        return Matches(QStringLiteral("true|false|-?1|0"), v);
    if (kind == QLatin1String("INTEGER"))
        return Matches(QStringLiteral("[+-]?\\d{1,9}"), v);
    if (kind == QLatin1String("DOUBLE") || kind == QLatin1String("FLOAT"))
        return Matches(QStringLiteral("[+-]?(\\d{1,9}([.,]\\d{0,9})?|[.,]\\d{1,9})"), v);
    if (kind == QLatin1String("FONT"))
        return Matches(QStringLiteral("[\\p{L}\\p{N} _.,'+-]+"), v);
    if (kind == QLatin1String("IMAGE"))
        return Matches(QStringLiteral("[\\p{L}\\p{N} \\-._~:/?#\\[\\]@!$&*+,=%]+"), v);
    return Matches(QStringLiteral("[\\p{L}\\p{N} _.,#%+-]+"), v);
}

QString ScssString(const QString &Text)
{
    QString out(QLatin1Char('"'));
    for (const QChar c : Text) {
        // A quote becomes \22 and a blank. The blank ends the escape, so a following "a" is not
        // read as another hex digit.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('#') || c.unicode() < 32 || c.unicode() == 127)
            out += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString FamilyOfListedFont(const QString &Listed)
{
    static const QRegularExpression Foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]$"));
    QString family = Listed.trimmed();
    family.remove(Foundry);
    // A name that is only a bracketed part would end up empty, so it is kept whole.
    return family.isEmpty() ? Listed.trimmed() : family;
}

QStringList InstalledFontFamilies()
{
    QStringList families;
    QSet<QString> seen;
    for (const QString &listed : QFontDatabase::families()) {
        const QString family = FamilyOfListedFont(listed);
        if (!seen.contains(family)) {
            seen.insert(family);
            families << family;
        }
    }
    return families;
}

} // namespace ThemeValues
