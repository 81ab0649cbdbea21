// The theme editor's window-free rules: colour texts, the charset table, the base
// font size check and the preview page's placeholders.
#include "testmain.h"
#include "themes/ThemeLogic.h"
#include <QRegularExpression>
#include <QUrl>

using namespace ThemeLogic;

// Runs table-driven checks of pure string functions. A slot ending in _data fills a table, and
// QtTest calls the slot of the same name without that suffix once per row; QFETCH and QTEST find
// columns by name, so those strings must match. The page slot has no table: it builds one template
// twice with changed settings. The class has no fields, so no slot depends on another having run.
class TestThemeLogic : public QObject {
    Q_OBJECT
private slots:
    void colorText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isColor");
        QTest::addColumn<QString>("normalized");
        // Short form doubles each digit and lower-cases it: A, b, C become aa, bb, cc.
        QTest::newRow("three digits") << "#AbC" << true << "#aabbcc";
        QTest::newRow("six digits") << "#A1B2C3" << true << "#a1b2c3";
        QTest::newRow("not hex") << "#zzz" << false << "#zzz";
        // Has the length of a valid short colour, so a check of the hash and length alone would
        // let it through.
        QTest::newRow("underscore") << "#a_b" << false << "#a_b";
        QTest::newRow("no hash") << "abcdef" << false << "abcdef";
        QTest::newRow("four digits") << "#abcd" << false << "#abcd";
        // Text that is not a colour must come back unchanged, so a variable reference survives
        // normalizing.
        QTest::newRow("scss variable") << "$primary" << false << "$primary";
    }
    void colorText()
    {
        QFETCH(QString, text);
        QTEST(IsColorText(text), "isColor");
        QTEST(NormalizeColor(text), "normalized");
    }

    void codePage_data()
    {
        QTest::addColumn<QString>("charset");
        QTest::addColumn<int>("codePage");
        QTest::newRow("utf-8") << "utf-8" << 65001;
        // The lookup is case-sensitive, and 0 is the answer for every name it does not find, the
        // empty one included.
        QTest::newRow("case matters") << "UTF-8" << 0;
        QTest::newRow("none") << "" << 0;
        QTest::newRow("windows-1252") << "windows-1252" << 1252;
        QTest::newRow("unknown") << "klingon" << 0;
    }
    void codePage()
    {
        QFETCH(QString, charset);
        QTEST(CodePageOf(charset), "codePage");
        // Pins the table size: adding or removing a charset means changing this number too.
        QCOMPARE(CharsetRows().size(), 50);
        QCOMPARE(CharsetRows().first().Name, QStringLiteral("(None)"));
    }

    void fontSize_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("kept");
        // An oversized value is replaced by the default, not clamped to the limit.
        QTest::newRow("too big") << "12" << "0.875";
        // The upper bound is exclusive: 7 is refused while 6.9 below is kept.
        QTest::newRow("seven") << "7" << "0.875";
        QTest::newRow("normal") << "1.5" << "1.5";
        QTest::newRow("just below") << "6.9" << "6.9";
        QTest::newRow("not a number") << "large" << "0.875";
        QTest::newRow("empty") << "" << "0.875";
    }
    void fontSize()
    {
        QFETCH(QString, size);
        QTEST(CorrectedFontSize(size), "kept");
    }

    void previewPage()
    {
        // Placeholders are spelled in mixed case on purpose of the checks below:
        // {themenavbarclass} must still fetch the ThemeNavbarClass key, which QHash matches
        // exactly.
        const QString templ = QStringLiteral(
            "<head><!--style--><!--STYLESHEET--></head><nav class=\"{themenavbarclass} {ThemeNavbarBorder}\">"
            "<aside class=\"{ThemeSidebarClass}\"><a class=\"{ThemeBrandLogoClass}\"></a><body class=\"{ThemeAccentColor}\">");
        TPreviewParts parts;
        parts.AdminLteCss = QStringLiteral("body{}");
        parts.CssFileName = QStringLiteral("preview1.css");
        parts.UserSheetFileName = QStringLiteral("mine.css");
        QHash<QString, QString> settings{{QStringLiteral("ThemeNavbarClass"), QStringLiteral("navbar-white")},
                                         {QStringLiteral("ThemeNavbarBorder"), QStringLiteral("1")},
                                         {QStringLiteral("ThemeSidebarClass"), QStringLiteral("sidebar-dark-info")},
                                         {QStringLiteral("ThemeBrandLogoClass"), QStringLiteral("navbar-info\"><script>")},
                                         {QStringLiteral("ThemeAccentColor"), QStringLiteral("accent-info")}};
        const QString page = BuildPreviewPage(templ, parts, [&](const QString &N) { return settings.value(N); });
        // The inline style comes before the link, so at equal specificity the linked sheet wins.
        QVERIFY(page.contains(QStringLiteral("<style>body{}</style><link rel=\"stylesheet\" type=\"text/css\" href=\"preview1.css\">")));
        QVERIFY(page.contains(QStringLiteral("href=\"mine.css\"")));
        // The navbar-white setting gains navbar-light, and a border setting of 1 becomes
        // border-bottom.
        QVERIFY(page.contains(QStringLiteral("class=\"navbar-white navbar-light border-bottom\"")));
        QVERIFY(page.contains(QStringLiteral("class=\"sidebar-dark-info\"")));
        QVERIFY(page.contains(QStringLiteral("class=\"accent-info\"")));
        QVERIFY(!page.contains(QStringLiteral("<script>")));
        QVERIFY(!page.contains(QStringLiteral("{Theme"), Qt::CaseInsensitive));
        settings[QStringLiteral("ThemeNavbarBorder")] = QStringLiteral("0");
        parts.UserSheetFileName.clear();
        const QString plain = BuildPreviewPage(templ, parts, [&](const QString &N) { return settings.value(N); });
        // With the border at 0 its placeholder becomes empty, but the template's blank before it
        // remains.
        QVERIFY(plain.contains(QStringLiteral("navbar-light \"")));
        // Without a user sheet the marker stays in the page as an ordinary HTML comment.
        QVERIFY(plain.contains(QStringLiteral("<!--STYLESHEET-->")));
    }

    // The browser reads a sheet's href relative to the page: whatever the file is
    // called, the address must lead to that file beside the page.
    void previewSheetAddress_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << "mine.css";
        QTest::newRow("blank and hash") << "tema #2.css";
        QTest::newRow("question mark") << "site?v2.css";
        // The name itself contains %25. Left unencoded, it would decode to "100% wide.css",
        // another file.
        QTest::newRow("percent") << "100%25 wide.css";
        QTest::newRow("non-ASCII") << "estilo ñ.css";
        QTest::newRow("quote and ampersand") << "a\"b&c.css";
    }

    void previewSheetAddress()
    {
        QFETCH(QString, fileName);
        TPreviewParts parts;
        parts.CssFileName = fileName;
        parts.UserSheetFileName = fileName;
        const QString page = BuildPreviewPage(QStringLiteral("<head><!--STYLE--><!--STYLESHEET--></head>"), parts,
                                              [](const QString &) { return QString(); });
        static const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        auto links = href.globalMatch(page);
        const QUrl pageUrl = QUrl::fromLocalFile(QStringLiteral("/tmp/preview dir/velobrix_preview.html"));
        int count = 0;
        while (links.hasNext()) {
            // The attribute as the browser reads it: HTML entities decoded.
            QString value = links.next().captured(1);
            // &amp; is decoded last; the other way round, &amp;quot; would be decoded twice and
            // end as a bare quote.
            value.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            // Strict mode keeps QUrl from repairing a badly encoded address, which would hide the
            // error.
            const QUrl sheet = pageUrl.resolved(QUrl(value, QUrl::StrictMode));
            QCOMPARE(sheet.toLocalFile(), QStringLiteral("/tmp/preview dir/") + fileName);
            ++count;
        }
        // Catches a page with no links, where the loop would check nothing; both the generated and
        // the user sheet must appear.
        QCOMPARE(count, 2);
    }
};

VBX_TEST_MAIN(TestThemeLogic)
#include "tst_themelogic.moc"
