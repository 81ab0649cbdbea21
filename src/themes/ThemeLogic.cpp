/*
 * Checks and normalises texts used by themes, maps charsets to code pages and fills in the preview
 * page. Nothing here keeps state between calls except a compiled pattern and the charset table,
 * both built on first use and only read afterwards. Page building gets its settings through a
 * callback and its style sheets as ready text or file names, so it touches no project and no disk.
 */
#include "themes/ThemeLogic.h"
#include "core/Utils.h"
#include <QRegularExpression>
#include <QUrl>

namespace ThemeLogic {

bool IsColorText(const QString &Text)
{
    // The anchors make the whole text count, so "#12345" fails: five digits are neither three nor
    // six. Being static, the pattern is compiled once.
    static const QRegularExpression re(QStringLiteral("^#([0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
    return re.match(Text).hasMatch();
}

QString NormalizeColor(const QString &Text)
{
    // The trimmed copy is used for the test and the result, but text that is no colour goes back
    // as it came, spaces included.
    const QString t = Text.trimmed();
    if (!IsColorText(t))
        return Text;
    // After the check the length can only be 7 or 4, so whatever passes this line is the short
    // form.
    if (t.size() == 7)
        return t.toLower();
    QString out(QLatin1Char('#'));
    // Each digit is doubled: "#Fa0" becomes "ff", "aa" and "00", giving "#ffaa00".
    for (int i = 1; i < 4; ++i)
        out += QString(2, t.at(i).toLower());
    return out;
}

const QList<TCharsetRow> &CharsetRows()
{
    // The lambda runs at the first call only. Callers get a reference to this one list, which
    // stays valid until the program ends.
    static const QList<TCharsetRow> rows = [] {
        static const char *const table[][3] = {
            {"(None)", "", ""},
            {"Arabic (ISO)", "iso-8859-6", "28596"},
            {"Arabic (Mac)", "x-mac-arabic", "10004"},
            {"Arabic (Windows)", "windows-1256", "1256"},
            {"Baltic (ISO)", "iso-8859-4", "28594"},
            {"Baltic (Windows)", "windows-1257", "1257"},
            {"Central European (DOS)", "ibm852", "852"},
            {"Central European (ISO)", "iso-8859-2", "28592"},
            {"Central European (Mac)", "x-mac-ce", "10029"},
            {"Central European (Windows)", "windows-1250", "1250"},
            {"Chinese Simplified (GB2312)", "gb2312", "936"},
            {"Chinese Simplified (HZ)", "hz-gb-2312", "52936"},
            {"Chinese Traditional (Big5)", "big5", "950"},
            {"Cyrillic (DOS)", "cp866", "866"},
            {"Cyrillic (ISO)", "iso-8859-5", "28595"},
            {"Cyrillic (KOI8-R)", "koi8-r", "20866"},
            {"Cyrillic (KOI8-U)", "koi8-u", "21866"},
            {"Cyrillic (Mac)", "x-mac-cyrillic", "10007"},
            {"Cyrillic (Windows)", "windows-1251", "1251"},
            {"Greek (ISO)", "iso-8859-7", "28597"},
            {"Greek (Mac)", "x-mac-greek", "10006"},
            {"Greek (Windows)", "windows-1253", "1253"},
            {"Hebrew (ISO-Logical)", "iso-8859-8-i", "38598"},
            {"Hebrew (ISO-Visual)", "iso-8859-8", "28598"},
            {"Hebrew (Mac)", "x-mac-hebrew", "10005"},
            {"Hebrew (Windows)", "windows-1255", "1255"},
            {"Icelandic (Mac)", "x-mac-icelandic", "10079"},
            {"Japanese (EUC)", "euc-jp", "51932"},
            {"Japanese (JIS)", "iso-2022-jp", "50220"},
            {"Japanese (Mac)", "x-mac-japanese", "10001"},
            {"Japanese (Shift-JIS)", "shift_jis", "932"},
            {"Korean (EUC)", "euc-kr", "51949"},
            {"Korean (ISO)", "iso-2022-kr", "50225"},
            {"Korean (Johab)", "Johab", "1361"},
            {"Korean (Mac)", "x-mac-korean", "10003"},
            {"Latin 3 (ISO)", "iso-8859-3", "28593"},
            {"Latin 9 (ISO)", "iso-8859-15", "28605"},
            {"Thai (Windows)", "windows-874", "874"},
            {"Turkish (DOS)", "ibm857", "857"},
            {"Turkish (ISO)", "iso-8859-9", "28599"},
            {"Turkish (Mac)", "x-mac-turkish", "10081"},
            {"Turkish (Windows)", "windows-1254", "1254"},
            {"Unicode (Little-Endian)", "utf-16", "1200"},
            {"Unicode (Big-Endian)", "unicodeFFFE", "1201"},
            {"Unicode (UTF-8)", "utf-8", "65001"},
            {"Vietnamese (Windows)", "windows-1258", "1258"},
            {"Western European (DOS)", "ibm850", "850"},
            {"Western European (ISO)", "iso-8859-1", "28591"},
            {"Western European (Mac)", "macintosh", "10000"},
            {"Western European (Windows)", "windows-1252", "1252"},
        };
        QList<TCharsetRow> r;
        // The table holds plain ASCII, so reading it as Latin-1 loses nothing. Row order is kept,
        // and it decides which row a first-match search finds.
        for (const auto &row : table)
            r.append({QString::fromLatin1(row[0]), QString::fromLatin1(row[1]), QString::fromLatin1(row[2])});
        return r;
    }();
    return rows;
}

int CodePageOf(const QString &Charset)
{
    // For example "iso-8859-2" gives 28592, while "ISO-8859-2" matches no row and gives 0.
    for (const TCharsetRow &row : CharsetRows())
        if (row.Charset == Charset)
            return row.CodePage.toInt();
    return 0;
}

QString CorrectedFontSize(const QString &Text)
{
    bool ok = false;
    // Only the success flag is wanted here. The conversion follows the C locale whatever the
    // user's language, so "0.9" passes but "0,9" does not.
    Text.trimmed().toDouble(&ok);
    // "0.9" is a number with leading part 0 and is kept; "14" is a number but reaches the limit of
    // 7; "1em" is no number at all. The last two both become "0.875".
    if (!ok || LeadingInteger(Text.trimmed()) >= 7)
        return QStringLiteral("0.875");
    return Text;
}

// A link to a style sheet beside the page, named by its file name. The name is a
// relative address: "#", "?" and "%" in it would otherwise cut it short or change it.
static QString LinkTag(const QString &FileName)
{
    // Percent-encoding turns "my sheet#1.css" into "my%20sheet%231.css". Its result is pure ASCII,
    // so the Latin-1 conversion is exact.
    return QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"")
           + QString::fromLatin1(QUrl::toPercentEncoding(FileName)).toHtmlEscaped() + QStringLiteral("\">");
}

QString BuildPreviewPage(const QString &Template, const TPreviewParts &Parts,
                         const std::function<QString(const QString &)> &Setting)
{
    QString page = Template;
    // Works on the page in place. The replacements run one after another, so each also searches
    // the text put in by those before it.
    const auto replace = [&page](const QString &Key, const QString &Value) {
        page.replace(Key, Value, Qt::CaseInsensitive);
    };
    // The base sheet is embedded and the project sheet linked after it. With equal specificity the
    // later rule wins in CSS, so this order lets the project's rules override the base ones.
    replace(QStringLiteral("<!--STYLE-->"),
            QStringLiteral("<style>") + Parts.AdminLteCss + QStringLiteral("</style>") + LinkTag(Parts.CssFileName));
    // Without a user sheet the placeholder stays in the page, where it is an ordinary HTML comment
    // and shows nothing.
    if (!Parts.UserSheetFileName.isEmpty())
        replace(QStringLiteral("<!--STYLESHEET-->"), LinkTag(Parts.UserSheetFileName));
    // Only class names and colour texts reach the page's markup.
    const auto safe = [](const QString &Text) { return Text.toHtmlEscaped(); };
    // Each name serves both as the setting to read and, in braces, as the placeholder to fill, so
    // the template must use exactly these names apart from letter case.
    for (const char *name : {"ThemeSidebarClass", "ThemeBrandLogoClass", "ThemeAccentColor"})
        replace(QLatin1Char('{') + QString::fromLatin1(name) + QLatin1Char('}'), safe(Setting(QString::fromLatin1(name))));
    replace(QStringLiteral("{ThemeNavbarClass}"), safe(GetNavbarClass(Setting(QStringLiteral("ThemeNavbarClass")))));
    // The setting is a yes/no text, so it is turned into a class name here. When it is off the
    // placeholder must still be removed, hence the empty replacement.
    replace(QStringLiteral("{ThemeNavbarBorder}"),
            TextToBool(Setting(QStringLiteral("ThemeNavbarBorder"))) ? QStringLiteral("border-bottom") : QString());
    return page;
}

} // namespace ThemeLogic
