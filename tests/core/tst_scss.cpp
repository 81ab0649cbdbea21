// Theme placeholders, colour sets and the missing-theme question of the style-sheet compiler.
#include "testmain.h"
#include "core/ScssCompiler.h"
#include "genlib/KXP.h"
#include <QLocale>

class TestScss : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    static QHash<QString, QString> Rows()
    {
        return {{QStringLiteral("ThemePrimary"), QStringLiteral("COLOR")},
                {QStringLiteral("ThemeBodyBgColor"), QStringLiteral("COLOR")},
                {QStringLiteral("ThemeNavbarClass"), QString()},
                {QStringLiteral("ThemeBorderRadius"), QStringLiteral("DOUBLE")}};
    }

private slots:
    void init() { Env.Dialogs.Clear(); }

    void placeholders_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("colour text") << "ThemePrimary" << "#123abc" << "a {ThemePrimary} b" << "a #123abc b";
        QTest::newRow("colour number") << "ThemePrimary" << "255" << "{ThemePrimary}" << "#ff0000";
        QTest::newRow("empty colour row") << "" << "" << "x:{ThemeBodyBgColor};" << "x:inherit;";
        QTest::newRow("colour without row") << "" << "" << "x:{ThemeFooterColor};" << "x:;";
        QTest::newRow("not a theme name") << "CompressCss" << "False" << "[{CompressCss}]" << "[False]";
        QTest::newRow("unknown setting") << "" << "" << "[{NoSuchSetting}]" << "[]";
        QTest::newRow("every occurrence") << "ThemeBorderRadius" << "0.3" << "{ThemeBorderRadius}/{ThemeBorderRadius}" << "0.3/0.3";
        QTest::newRow("prefix case matters") << "" << "" << "x:{themeBodyBgColor};" << "x:;";
        QTest::newRow("navbar dark") << "ThemeNavbarClass" << "navbar-primary" << "{ThemeNavbarClass}" << "navbar-primary navbar-dark";
        QTest::newRow("navbar light") << "ThemeNavbarClass" << "navbar-white" << "{ThemeNavbarClass}" << "navbar-white navbar-light";
        QTest::newRow("no braces") << "" << "" << "{ not-a-word }" << "{ not-a-word }";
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
        TScssCompiler scss(lib, TestAppFolder(), QString());
        scss.SetThemeRows(Rows());
        QCOMPARE(scss.ReplaceThemePlaceholders(text), expected);
    }

    void fontPlaceholders_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("sizeText");
        QTest::newRow("no font") << "" << "abc" << "\"$font-family-sans-serif\"" << "0.875rem";
        QTest::newRow("two fonts") << "Arial, Verdana" << "1.2" << "\"Arial\", \" Verdana\"" << "1.2rem";
        QTest::newRow("blanks trimmed") << "  Georgia " << "1" << "\"Georgia\"" << "1rem";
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

    void decimalCommaFontSize()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        lib.Project()->setFontSize(QStringLiteral("0,9"));
        TScssCompiler scss(lib, TestAppFolder(), QString());
        const QString text = scss.ReplaceThemePlaceholders(QStringLiteral("{ThemeFontSizeBase}"));
        QLocale::setDefault(saved);
        QCOMPARE(text, QStringLiteral("0.9rem"));
    }

    void colourSetsFilledFromBaseThemes()
    {
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        QVERIFY(lib.SetSetting(QStringLiteral("ThemePrimary"), QStringLiteral("#111111")));
        QVERIFY(lib.SetSetting(QStringLiteral("ThemeSecondary"), QStringLiteral("  ")));
        TScssCompiler scss(lib, TestAppFolder(), QString());
        QVERIFY(!scss.HasBootstrapColors());
        QVERIFY(!scss.HasAdminLteColors());
        QVERIFY(scss.EnsureThemeColors());
        // The base theme overwrites the whole incomplete set, as the theme file gives it.
        QCOMPARE(lib.GetSetting(QStringLiteral("ThemePrimary")).toString(), QStringLiteral("#007bff"));
        QCOMPARE(lib.GetSetting(QStringLiteral("ThemeNavy")).toString(), QStringLiteral("#001f3f"));

        // A complete set is left alone.
        QVERIFY(lib.SetSetting(QStringLiteral("ThemePrimary"), QStringLiteral("#222222")));
        QVERIFY(scss.EnsureThemeColors());
        QCOMPARE(lib.GetSetting(QStringLiteral("ThemePrimary")).toString(), QStringLiteral("#222222"));
    }

    void missingThemeAskedOncePerRun()
    {
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        TScssCompiler scss(lib, QStringLiteral("/nonexistent/app/"), QString());
        QVERIFY(!scss.EnsureThemeColors());
        Env.Dialogs.Answer(mrYes);
        QVERIFY(scss.ConfirmMissingTheme());
        QVERIFY(scss.ConfirmMissingTheme());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Caption, ScssTexts::MissingThemeCaption);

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
        QString result = QStringLiteral("old");
        scss.BuildProjectCss(QStringLiteral("a{}"), false, true, result);
        QVERIFY(result.startsWith(QStringLiteral("/*BEGIN_SYSTEM_STYLES*/")));
        QVERIFY(result.contains(ScssTexts::MissingThemeCss));
        QVERIFY(lib.SetSetting(QStringLiteral("DisableProjectStyles"), true));
        result = QStringLiteral("old");
        scss.BuildProjectCss(QStringLiteral("a{}"), false, true, result);
        QCOMPARE(result, QStringLiteral("old"));
    }
};

VBX_TEST_MAIN(TestScss)
#include "tst_scss.moc"
