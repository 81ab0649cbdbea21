// Theme placeholders, colour sets and the missing-theme question of the style-sheet compiler.
#include "testmain.h"
#include "core/ScssCompiler.h"
#include "core/ThemeValues.h"
#include "genlib/KXP.h"
#include <QLocale>

// Pins the text that theme settings turn into before Sass sees it, and what the compiler does when
// a theme is missing. The table-driven tests put values into a fresh KXP project and compare what
// TScssCompiler::ReplaceThemePlaceholders returns, or call the ThemeValues helpers directly. The
// remaining tests drive EnsureThemeColors, ConfirmMissingTheme and BuildProjectCss, with an
// application folder that has the themes or with a path that does not exist. Message boxes are
// recorded in Env.Dialogs, which the tests share and init() clears before each test and each data
// row.
class TestScss : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Maps a theme setting to its kind. The kind picks the check a value must pass, and an empty
    // COLOR that has a row becomes "inherit". ThemeFooterColor has no entry here, which the
    // "colour without row" case depends on.
    static QHash<QString, QString> Rows()
    {
        return {{QStringLiteral("ThemePrimary"), QStringLiteral("COLOR")},
                {QStringLiteral("ThemeBodyBgColor"), QStringLiteral("COLOR")},
                {QStringLiteral("ThemeNavbarClass"), QString()},
                {QStringLiteral("ThemeBorderRadius"), QStringLiteral("DOUBLE")},
                {QStringLiteral("ThemeLoginBackgroundImage"), QStringLiteral("IMAGE")},
                {QStringLiteral("ThemeNavbarBorder"), QStringLiteral("BOOLEAN")},
                {QStringLiteral("ThemeHeadingsFontFamily"), QStringLiteral("FONT")}};
    }

private slots:
    void init() { Env.Dialogs.Clear(); }

    // A row with an empty setting stores nothing, so its placeholder is replaced without a value
    // having been set.
    void placeholders_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour text") << "ThemePrimary" << "#123abc" << "a {ThemePrimary} b" << "a #123abc b";
        // A colour stored as a number keeps red in its lowest byte: 255 is 0x0000ff, so red is ff,
        // green and blue are 00, and the sheet gets #ff0000.
        QTest::newRow("colour number") << "ThemePrimary" << "255" << "{ThemePrimary}" << "#ff0000";
        QTest::newRow("empty colour row") << "" << "" << "x:{ThemeBodyBgColor};" << "x:inherit;";
        QTest::newRow("colour without row") << "" << "" << "x:{ThemeFooterColor};" << "x:;";
        QTest::newRow("not a theme name") << "CompressCss" << "False" << "[{CompressCss}]" << "[False]";
        QTest::newRow("unknown setting") << "" << "" << "[{NoSuchSetting}]" << "[]";
        QTest::newRow("every occurrence") << "ThemeBorderRadius" << "0.3" << "{ThemeBorderRadius}/{ThemeBorderRadius}" << "0.3/0.3";
        // The row for ThemeBodyBgColor exists, but "theme" in lower case is not taken as a theme
        // name. The placeholder is therefore treated as an unknown setting and gives nothing, not
        // "inherit".
        QTest::newRow("prefix case matters") << "" << "" << "x:{themeBodyBgColor};" << "x:;";
        // The navbar class gets a second class for its text colour, chosen from the value:
        // navbar-primary brings navbar-dark, navbar-white brings navbar-light.
        QTest::newRow("navbar dark") << "ThemeNavbarClass" << "navbar-primary" << "{ThemeNavbarClass}" << "navbar-primary navbar-dark";
        QTest::newRow("navbar light") << "ThemeNavbarClass" << "navbar-white" << "{ThemeNavbarClass}" << "navbar-white navbar-light";
        // Braces around anything but a plain word stay as they are, otherwise ordinary rule blocks
        // of a sheet would be eaten as placeholders.
        QTest::newRow("no braces") << "" << "" << "{ not-a-word }" << "{ not-a-word }";
        // A value goes in as a value of its kind; in quotes as one escaped string.
        QTest::newRow("image in quotes") << "ThemeLoginBackgroundImage" << "img/bg 1.png#top"
                                         << "url(\"{ThemeLoginBackgroundImage}\")" << "url(\"img/bg 1.png\\23 top\")";
        // A value that fails the check of its kind is dropped whole, not trimmed or escaped. The
        // quotes around the placeholder remain, so url("") is still well-formed.
        QTest::newRow("image breaking out")
            << "ThemeLoginBackgroundImage" << "x\"); } @import \"/some/local/file\"; body{background:url(\"//elsewhere/t"
            << "url(\"{ThemeLoginBackgroundImage}\")" << "url(\"\")";
        // With the value dropped the comparison reads "" == "1", which is false, so the sheet
        // behaves as if the border were switched off.
        QTest::newRow("boolean breaking out") << "ThemeNavbarBorder" << "1\", 0, 0); } @import \"x\"; a { b: if(\"1"
                                              << "if(\"{ThemeNavbarBorder}\" == \"1\")" << "if(\"\" == \"1\")";
        QTest::newRow("font with a quote") << "ThemeHeadingsFontFamily" << "Ar\"ial" << "$h: \"{ThemeHeadingsFontFamily}\";"
                                           << "$h: \"\";";
        // An apostrophe cannot end a string in double quotes, so this name passes unchanged.
        QTest::newRow("font with an apostrophe") << "ThemeHeadingsFontFamily" << "O'Neil Sans" << "\"{ThemeHeadingsFontFamily}\""
                                                 << "\"O'Neil Sans\"";
        // A colour stands outside quotes, where dropping it would leave "$primary: ;" and break
        // the compile. So the base theme's colour takes its place, while the other kinds become
        // empty.
        QTest::newRow("colour breaking out takes the base colour")
            << "ThemePrimary" << "red; } @import \"x\"; a { b: red" << "$primary: {ThemePrimary};" << "$primary: #007bff;";
        // Sass variables and simple function calls count as colours and go in as written, for Sass
        // to work out.
        QTest::newRow("colour variable") << "ThemePrimary" << "$blue" << "{ThemePrimary}" << "$blue";
        QTest::newRow("colour function") << "ThemePrimary" << "rgba(0, 0, 0, .5)" << "{ThemePrimary}" << "rgba(0, 0, 0, .5)";
        QTest::newRow("number breaking out") << "ThemeBorderRadius" << "1\"; @import \"x" << "\"{ThemeBorderRadius}\"" << "\"\"";
        // Settings outside the theme are checked as well, although they have no row and no kind.
        QTest::newRow("other setting breaking out") << "CompressCss" << "a; } @import \"x\"" << "[{CompressCss}]" << "[]";
    }

    void placeholders()
    {
        QFETCH(QString, setting);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        if (!setting.isEmpty())
            QVERIFY(lib.SetSetting(setting, value));
        // The third argument is the folder of node. It stays empty throughout this class, since
        // nothing here is flipped or compressed.
        TScssCompiler scss(lib, TestAppFolder(), QString());
        scss.SetThemeRows(Rows());
        QCOMPARE(scss.ReplaceThemePlaceholders(text), expected);
        // What was left out is named.
        const bool refused = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"'));
        // The flag is derived from the value, which works because each refused value in the table
        // has a semicolon or a double quote and no accepted one does. A new row refused for
        // another reason, such as 12px for a number, would need a column of its own. The list is
        // filled by the replacement, so it is read after it.
        QCOMPARE(scss.RefusedValues(), refused ? QStringList{setting} : QStringList());
    }

    void valueKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("colour hex") << "COLOR" << "#a1B2c3" << true;
        QTest::newRow("colour short") << "COLOR" << "#abc" << true;
        QTest::newRow("colour name") << "COLOR" << "teal" << true;
        QTest::newRow("colour number") << "COLOR" << "16711680" << true;
        QTest::newRow("colour with rule") << "COLOR" << "red; } a { b: c" << false;
        QTest::newRow("colour with comment") << "COLOR" << "red /* x" << false;
        // One level of call is accepted, as rgba(0, 0, 0, .5) in the placeholder table shows; a
        // call inside a call is not.
        QTest::newRow("colour nested call") << "COLOR" << "darken(rgb(1,2,3), 5%)" << false;
        QTest::newRow("boolean") << "BOOLEAN" << "True" << true;
        QTest::newRow("boolean word") << "BOOLEAN" << "yes" << false;
        QTest::newRow("integer") << "INTEGER" << "-12" << true;
        QTest::newRow("integer with unit") << "INTEGER" << "12px" << false;
        // A decimal comma is valid input for a DOUBLE, while a second separator as in 1.2.3 is
        // not.
        QTest::newRow("double comma") << "DOUBLE" << "0,25" << true;
        QTest::newRow("double two points") << "DOUBLE" << "1.2.3" << false;
        QTest::newRow("font list") << "FONT" << "Georgia, serif" << true;
        QTest::newRow("font accent") << "FONT" << "Linux Libertine Ö" << true;
        QTest::newRow("font quote") << "FONT" << "A\"B" << false;
        QTest::newRow("font brace") << "FONT" << "A{B" << false;
        QTest::newRow("url") << "IMAGE" << "https://example.org/a/b.png?x=1&y=2#z" << true;
        QTest::newRow("url parenthesis") << "IMAGE" << "a.png) x" << false;
        QTest::newRow("url backslash") << "IMAGE" << "a\\b.png" << false;
        QTest::newRow("url new line") << "IMAGE" << "a\nb.png" << false;
        // Empty means unset and is no refusal, so a cleared setting is not reported to the user.
        QTest::newRow("empty") << "COLOR" << "" << true;
    }

    void valueKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, valid);
        QCOMPARE(ThemeValues::IsValid(kind, value), valid);
    }

    // With a list of choices the value has to be one of them. The kind is empty here, so the list
    // alone decides.
    void listValuesAreOneOfTheChoices()
    {
        const QStringList choices{QStringLiteral("navbar-dark"), QStringLiteral("navbar-light")};
        QVERIFY(ThemeValues::IsValid(QString(), QStringLiteral("navbar-dark"), choices));
        QVERIFY(!ThemeValues::IsValid(QString(), QStringLiteral("navbar-blue"), choices));
    }

    void scssStrings()
    {
        QCOMPARE(ThemeValues::ScssString(QStringLiteral("plain text")), QStringLiteral("\"plain text\""));
        // Each special character becomes its hexadecimal code and a blank: the quote is \22, the
        // backslash \5c, the hash \23, the line break \a. The blank ends the code; without it "\22
        // b" would read as the single code 22b. Escaping the hash also keeps #{d} from being
        // evaluated as Sass interpolation.
        QCOMPARE(ThemeValues::ScssString(QStringLiteral("a\"b\\c#{d}\ne")), QStringLiteral("\"a\\22 b\\5c c\\23 {d}\\a e\""));
    }

    // A font list names a family of two foundries with the foundry in brackets;
    // the family is what a style sheet takes.
    void familyOfListedFont_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("family");
        QTest::newRow("foundry") << "Nimbus Sans [urw]" << "Nimbus Sans";
        QTest::newRow("foundry with a blank") << "D050000L [URW ]" << "D050000L";
        QTest::newRow("no foundry") << "DejaVu Sans" << "DejaVu Sans";
        // A foundry is taken off at the end of the name only, so brackets in the middle belong to
        // the family.
        QTest::newRow("brackets inside") << "A [b] C" << "A [b] C";
        // Taking the brackets off here would leave no name at all, so the text comes back
        // unchanged.
        QTest::newRow("only brackets") << "[x]" << "[x]";
    }

    void familyOfListedFont()
    {
        QFETCH(QString, listed);
        QFETCH(QString, family);
        QCOMPARE(ThemeValues::FamilyOfListedFont(listed), family);
        // A name that had its foundry removed must pass as a FONT value. Names returned unchanged
        // are let off, since "[x]" and "A [b] C" still carry brackets.
        QVERIFY(ThemeValues::IsValid(QStringLiteral("FONT"), family) || family == listed);
    }

    void fontPlaceholders_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("no font") << "" << "abc" << "\"$font-family-sans-serif\"" << "0.875rem";
        // The list is split at the comma and the blank after it stays with an unquoted name, hence
        // " Verdana". Blanks at the ends of the whole list are dropped, as the Georgia row shows.
        QTest::newRow("two fonts") << "Arial, Verdana" << "1.2" << "\"Arial\", \" Verdana\"" << "1.2rem";
        QTest::newRow("blanks trimmed") << "  Georgia " << "1" << "\"Georgia\"" << "1rem";
        QTest::newRow("a font with a quote is left out") << "Ar\"ial, Verdana" << "1" << "\" Verdana\"" << "1rem";
        // Every entry is judged by itself, and when none is left the result is the same fallback
        // as for an empty font name.
        QTest::newRow("no font left") << "a;b" << "1" << "\"$font-family-sans-serif\"" << "1rem";
        // A matching pair of quotes of either sort is taken off before the name is checked, then
        // double quotes are put round it. Quoted names lose the blank after the comma; Roboto,
        // unquoted, keeps it.
        QTest::newRow("names in quotes") << "\"Segoe UI\", 'Open Sans', Roboto" << "1"
                                         << "\"Segoe UI\", \"Open Sans\", \" Roboto\"" << "1rem";
        // Taking off the outer pair leaves Ar"ial, which is refused for the quote inside it.
        QTest::newRow("a quote inside quotes is left out") << "\"Ar\"ial\", Verdana" << "1" << "\" Verdana\"" << "1rem";
        // A double quote at the start and an apostrophe at the end are no pair, so the entry drops
        // out and Verdana remains.
        QTest::newRow("unmatched quotes are left out") << "\"Segoe UI', Verdana" << "1" << "\" Verdana\"" << "1rem";
    }

    void fontPlaceholders()
    {
        QFETCH(QString, font);
        QFETCH(QString, size);
        QFETCH(QString, family);
        QFETCH(QString, sizeText);
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        lib.Project()->setFontName(font);
        lib.Project()->setFontSize(size);
        TScssCompiler scss(lib, TestAppFolder(), QString());
        QCOMPARE(scss.ReplaceThemePlaceholders(QStringLiteral("{ThemeFontFamilyBase}")), family);
        QCOMPARE(scss.ReplaceThemePlaceholders(QStringLiteral("{ThemeFontSizeBase}")), sizeText);
    }

    // Under a locale that writes decimals with a comma, a size written with a comma
    // and the size the HTML tab stores (always with a point) both reach the sheet.
    void decimalCommaFontSize_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("decimal comma") << "0,9" << "0.9rem";
        QTest::newRow("decimal point as the tab stores it") << "1.5" << "1.5rem";
        // In German the point groups thousands, so reading by locale alone would make this 1125.
        // The expected 1.125rem shows that a point is taken as the decimal sign first.
        QTest::newRow("three decimals with a point") << "1.125" << "1.125rem";
        QTest::newRow("whole number") << "1" << "1rem";
        QTest::newRow("no number") << "abc" << "0.875rem";
    }

    void decimalCommaFontSize()
    {
        QFETCH(QString, size);
        QFETCH(QString, sizeText);
        // A default-constructed QLocale takes the default in force at this moment, so it has to be
        // created before the next line changes it.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        lib.Project()->setFontSize(size);
        TScssCompiler scss(lib, TestAppFolder(), QString());
        const QString text = scss.ReplaceThemePlaceholders(QStringLiteral("{ThemeFontSizeBase}"));
        // The locale goes back before the comparison, because a failing QCOMPARE returns at once
        // and would leave German numbers to the tests that follow.
        QLocale::setDefault(saved);
        QCOMPARE(text, sizeText);
    }

    void colourSetsFilledFromBaseThemes()
    {
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        // One colour set and one holding just blanks do not make a complete set, so both Has calls
        // below answer false.
        QVERIFY(lib.SetSetting(QStringLiteral("ThemePrimary"), QStringLiteral("#111111")));
        QVERIFY(lib.SetSetting(QStringLiteral("ThemeSecondary"), QStringLiteral("  ")));
        TScssCompiler scss(lib, TestAppFolder(), QString());
        QVERIFY(!scss.HasBootstrapColors());
        QVERIFY(!scss.HasAdminLteColors());
        QVERIFY(scss.EnsureThemeColors());
        // The base theme overwrites the whole incomplete set, as the theme file gives it.
        QCOMPARE(lib.GetSetting(QStringLiteral("ThemePrimary")).toString(), QStringLiteral("#007bff"));
        // ThemeNavy had no value, so this shows that the AdminLTE colours were filled along with
        // Bootstrap's.
        QCOMPARE(lib.GetSetting(QStringLiteral("ThemeNavy")).toString(), QStringLiteral("#001f3f"));

        // A complete set is left alone.
        QVERIFY(lib.SetSetting(QStringLiteral("ThemePrimary"), QStringLiteral("#222222")));
        // The same call that replaced #111111 must keep #222222, because now no colour of the sets
        // is missing.
        QVERIFY(scss.EnsureThemeColors());
        QCOMPARE(lib.GetSetting(QStringLiteral("ThemePrimary")).toString(), QStringLiteral("#222222"));
    }

    void missingThemeAskedOncePerRun()
    {
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        TScssCompiler scss(lib, QStringLiteral("/nonexistent/app/"), QString());
        QVERIFY(!scss.EnsureThemeColors());
        // One answer is queued for two calls. The second has to reuse the remembered Yes without
        // opening another box, which the message count of 1 confirms.
        Env.Dialogs.Answer(mrYes);
        QVERIFY(scss.ConfirmMissingTheme());
        QVERIFY(scss.ConfirmMissingTheme());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Caption, ScssTexts::MissingThemeCaption);

        // The answer belongs to the compiler object, so a second one asks again. Its No is
        // remembered too, and the line about the abort reaches the console once for two calls.
        TScssCompiler other(lib, QStringLiteral("/nonexistent/app/"), QString());
        QStringList console;
        other.Console = [&](const QString &Text, int) { console << Text; };
        Env.Dialogs.Answer(mrNo);
        QVERIFY(!other.ConfirmMissingTheme());
        QVERIFY(!other.ConfirmMissingTheme());
        QCOMPARE(console, QStringList{ScssTexts::MissingThemeAborted});
    }

    void previewWithoutColoursShowsTheSystemError()
    {
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        TScssCompiler scss(lib, QStringLiteral("/nonexistent/app/"), QString());
        // The preset text tells a result that was written from one that was left alone.
        QString result = QStringLiteral("old");
        scss.BuildProjectCss(QStringLiteral("a{}"), false, true, result);
        QVERIFY(result.startsWith(QStringLiteral("/*BEGIN_SYSTEM_STYLES*/")));
        QVERIFY(result.contains(ScssTexts::MissingThemeCss));
        QVERIFY(lib.SetSetting(QStringLiteral("DisableProjectStyles"), true));
        result = QStringLiteral("old");
        // With project styles switched off the call returns without touching the result, so not
        // even the theme error is shown.
        scss.BuildProjectCss(QStringLiteral("a{}"), false, true, result);
        QCOMPARE(result, QStringLiteral("old"));
    }
};

VBX_TEST_MAIN(TestScss)
#include "tst_scss.moc"
