// The definition-file readers on the files the application folder ships and on
// small broken files written here.
#include "testmain.h"
#include "tst_formats_readers.h"
#include <QDir>
#include <QDomDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

// Runs the definition-file readers over the shipped files and over small documents made here, and
// checks both what they return and how they report failure. Data-driven slots take their rows from
// the slot of the same name ending in _data, so a row's values must follow the order of its
// columns. Fixtures go through Write into one temporary folder and come back as a path that a
// loader then opens. Loaders return success and fill an error text, which the checks print when
// they fail. Fixture names are reused between rows and slots, so each test writes its input before
// it loads.
class TestFormats : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Holds the fixtures for the lifetime of the test object, and the folder goes away with it.
    // Paths returned by Write must not be used after that.
    QTemporaryDir Tmp;

    // Joins without adding a separator. The relative names used here start without a slash, so
    // TestAppFolder() has to end with one.
    QString App(const QString &Relative) const { return TestAppFolder() + Relative; }

    // Returns the full path of the fixture. Truncating lets many rows reuse one name: a short
    // document written over a longer one leaves no tail of the old text behind. Failure ends the
    // run through qFatal, because QVERIFY returns without a value and cannot be used in a function
    // that returns a string.
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = Tmp.filePath(Name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write fixture %s", qPrintable(path));
        // The file is closed when f leaves scope, so the bytes are flushed before the caller hands
        // the path to a loader.
        f.write(Bytes);
        return path;
    }

    // Lists the .xml files directly inside one folder, sorted by name, each with the folder in
    // front, such as "code/a.xml". The results can go back into App and also serve as row names. A
    // missing folder gives an empty list and no error, so a loop over it would check nothing;
    // shippedFoldersAreFilled covers that case.
    QStringList XmlFiles(const QString &Folder) const
    {
        QDir dir(App(Folder));
        QStringList files;
        for (const QString &f : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
            files << Folder + QLatin1Char('/') + f;
        return files;
    }

    // A small valid document of each format (used as the "wrong root" input of the others).
    static QByteArray Valid(TReader R)
    {
        // The truncated row of brokenFiles keeps two thirds of these bytes, and that cut has to
        // fall before the root is closed. The qv-code text is 79 bytes long, so 52 remain, which
        // end exactly after its opening root tag. Keep this in mind when changing a document.
        switch (R) {
        case TReader::Qvsetting:
            return "<?xml version=\"1.0\"?><qv-setting><section name=\"General\"><setting name=\"A\" id=\"a\" type=\"Integer\" min=\"1\" max=\"9\"/></section></qv-setting>";
        case TReader::Qvextension:
            // Puts one Attribute at each of the four levels that hold them: project, table, chart
            // and field.
            return "<?xml version=\"1.0\"?><qv-extension name=\"X\"><Project><Attribute name=\"a\" min=\"1\" max=\"2\"/><Database><Table><Attribute name=\"t\" min=\"1\"/><Chart><Attribute name=\"c\" max=\"3\"/></Chart><Field><Attribute name=\"f\" min=\"0\"/></Field></Table></Database></Project></qv-extension>";
        case TReader::Qvcode:
            return "<?xml version=\"1.0\"?><qv-code name=\"S\" for=\"Server\"><code>x();</code></qv-code>";
        case TReader::Qvlanguage:
            return "<?xml version=\"1.0\"?><qv-language id=\"en\" name=\"English\"><phrase id=\"a\" value=\"b\"/></qv-language>";
        case TReader::Qvtheme:
            return "<?xml version=\"1.0\"?><qv-theme><category name=\"C\"><style id=\"s\" type=\"Integer\" min=\"0\" max=\"5\"/></category></qv-theme>";
        case TReader::Theme:
            return "<?xml version=\"1.0\"?><theme name=\"T\"><style id=\"s\" value=\"1\"/></theme>";
        case TReader::Codebase:
            return "<?xml version=\"1.0\"?><velobrix.codebase><customscripts type=\"Server\"><scriptcode type=\"Table\"><scripts for=\"List\" id=\"list\"><script name=\"Page_Load\"/></scripts></scriptcode></customscripts><Code ScriptType=\"Server\" CodeType=\"Table\" Name=\"Page_Load\" Language=\"C#\">x</Code></velobrix.codebase>";
        }
        // Reached only by a reader without a case above. The null array matters to brokenFiles,
        // where null content stands for a file that does not exist.
        return {};
    }

private slots:
    // Qt Test runs this slot first and skips the others when it fails, so without a temporary
    // folder no fixture is attempted.
    void initTestCase() { QVERIFY(Tmp.isValid()); }

    // ---- the shipped files -------------------------------------------------

    void shippedFilesLoad_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<TReader>("reader");
        for (const char *f : {"src/settings.xml", "src/locale.xml", "src/field.xml", "src/convert.xml"})
            QTest::newRow(f) << QString::fromLatin1(f) << TReader::Qvsetting;
        QTest::newRow("src/aspnetcodebase.xml") << QStringLiteral("src/aspnetcodebase.xml") << TReader::Codebase;
        QTest::newRow("themes/theme.xml") << QStringLiteral("themes/theme.xml") << TReader::Qvtheme;
        // Pairs each folder with the reader for its files. Three folders share the extension
        // format.
        const struct {
            const char *Folder;
            TReader Reader;
        } folders[] = {{"themes", TReader::Theme},          {"languages", TReader::Qvlanguage},
                       {"extensions", TReader::Qvextension}, {"customviewtags", TReader::Qvextension},
                       {"customedittags", TReader::Qvextension}, {"code", TReader::Qvcode}};
        // Files are found at run time, so one added to these folders gets its own row without a
        // change here. The themes folder also holds the definition file, which has a different
        // root element and already has its row above, so the loop leaves it out.
        for (const auto &f : folders)
            for (const QString &file : XmlFiles(QString::fromLatin1(f.Folder)))
                if (file != QLatin1String("themes/theme.xml"))
                    QTest::newRow(qPrintable(file)) << file << f.Reader;
    }

    void shippedFilesLoad()
    {
        QFETCH(QString, file);
        QFETCH(TReader, reader);
        // Starts as the opposite of the expected result, as ok does in brokenFiles with true. If
        // LoadAndWalk left it untouched, the test would fail instead of passing by accident.
        bool ok = false;
        QString error;
        const qsizetype size = LoadAndWalk(reader, App(file), ok, error);
        QVERIFY2(ok, qPrintable(error));
        // A successful load must not leave a message behind, not even a warning.
        QVERIFY(error.isEmpty());
        // Opening the file is not enough: the helper must also report a size above zero.
        QVERIFY(size > 0);
    }

    // Backs up the tests that loop over XmlFiles, since those pass without a single check when a
    // folder is empty. The sizes are lower bounds, so adding files does not break them.
    void shippedFoldersAreFilled()
    {
        QVERIFY(XmlFiles(QStringLiteral("languages")).size() >= 2);
        QVERIFY(XmlFiles(QStringLiteral("extensions")).contains(QStringLiteral("extensions/chartjs.xml")));
        QVERIFY(XmlFiles(QStringLiteral("extensions")).size() >= 2);
        QVERIFY(XmlFiles(QStringLiteral("customviewtags")).size() >= 1);
        QVERIFY(XmlFiles(QStringLiteral("customedittags")).size() >= 1);
        QVERIFY(XmlFiles(QStringLiteral("code")).size() >= 2);
        // These files are opened by name in other tests; checking them here names the one that is
        // absent.
        for (const char *f : {"themes/bootstrap.xml", "themes/adminlte.xml", "src/aspnetcodebase.xml"})
            QVERIFY2(QFile::exists(App(QString::fromLatin1(f))), f);
    }

    void settingFilesAreWellFormed_data()
    {
        QTest::addColumn<QString>("file");
        for (const char *f : {"src/settings.xml", "src/locale.xml", "src/field.xml", "src/convert.xml"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    // Applies the rules that hold for all four setting files: filled sections, named rows, unique
    // ids, known types, ordered bounds and usable option lists.
    void settingFilesAreWellFormed()
    {
        QFETCH(QString, file);
        IXMLQvsettingType doc;
        QString error;
        QVERIFY2(LoadQvsetting(App(file), doc, error), qPrintable(error));
        QVERIFY(doc.Count() >= 1);
        // The empty entry admits a setting without a type attribute, because absent attributes
        // read as empty text. The others are in capitals to match TypeUpper(), so "Integer" in the
        // file is found as "INTEGER".
        const QStringList known{"",       "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT",
                                "FONT",   "MEMO",    "IMAGE"};
        // Declared outside the section loop, so an id must be unique in the whole file. Ids are
        // stored in lower case: "NodePath" in one section and "nodepath" in another count as a
        // duplicate.
        QSet<QString> ids;
        for (const IXMLSectionType &s : doc) {
            QVERIFY(s.Count() > 0);
            for (const IXMLSettingType &e : s) {
                QVERIFY2(!e.Name().isEmpty() && !e.Id().isEmpty(), qPrintable(e.Id()));
                QVERIFY2(!ids.contains(e.Id().toLower()), qPrintable("duplicate id " + e.Id()));
                ids.insert(e.Id().toLower());
                QVERIFY2(known.contains(e.TypeUpper()), qPrintable(e.Type()));
                // Both bounds must be present before they are compared. An absent min reads as 0,
                // so a setting with only max="-5" would otherwise fail as 0 <= -5.
                if (e.HasMin() && e.HasMax())
                    QVERIFY(e.Min() <= e.Max());
                // A list that is given must split into at least one item and hold no empty one.
                // Options "a,,b" split into "a", "" and "b" and fail, since a null QString
                // compares equal to an empty one in contains().
                if (!e.Options().isEmpty()) {
                    QVERIFY(!e.OptionList().isEmpty());
                    QVERIFY(!e.OptionList().contains(QString()));
                }
                // HasAttribute separates a missing value from an empty one, as both read as empty
                // text. A Boolean without a value passes, but one with value="" fails, and so does
                // "True".
                if (e.TypeUpper() == QLatin1String("BOOLEAN") && e.HasAttribute(QStringLiteral("value")))
                    QVERIFY(e.Value() == QLatin1String("0") || e.Value() == QLatin1String("1"));
            }
        }
    }

    void advancedSettingsRows()
    {
        IXMLQvsettingType doc;
        QString error;
        QVERIFY2(LoadQvsetting(App(QStringLiteral("src/settings.xml")), doc, error), qPrintable(error));
        // The section count and order are fixed, because the checks below address sections by
        // index.
        QCOMPARE(doc.Count(), 2);
        QCOMPARE(doc.Section(0).Name(), QStringLiteral("General"));
        QCOMPARE(doc.Section(1).Name(), QStringLiteral("Project"));
        // Collects the ids with their letter case kept, so the lookups below need the exact
        // spelling. Only presence is tested; further settings in either section are allowed.
        auto ids = [](const IXMLSectionType &s) {
            QStringList r;
            for (const auto &e : s)
                r << e.Id();
            return r;
        };
        for (const char *id : {"NodePath", "AutoUpdateValues", "CustomValidationFunctions", "UpdateTemplateOnStart"})
            QVERIFY2(ids(doc.Section(0)).contains(QLatin1String(id)), id);
        for (const char *id : {"ProjName", "NodeMaxOldSpaceSize", "NodeGarbageCollection", "CompressCss", "HttpSysPort"})
            QVERIFY2(ids(doc.Section(1)).contains(QLatin1String(id)), id);
    }

    void fieldPropertiesFile()
    {
        // The bulk setter walks category rows, so the file needs more than one
        // section; their names must not pick an initial-value source.
        IXMLQvsettingType doc;
        QString error;
        QVERIFY2(LoadQvsetting(App(QStringLiteral("src/field.xml")), doc, error), qPrintable(error));
        QVERIFY(doc.Count() >= 2);
        for (const IXMLSectionType &s : doc) {
            // The comparison is exact, so only these spellings are barred as section names.
            QVERIFY(!QStringList({"General", "Locale", "Project", "Convert"}).contains(s.Name()));
            for (const IXMLSettingType &e : s)
                QVERIFY2(e.Id().startsWith(QLatin1String("Fld")), qPrintable(e.Id()));
        }
        // Without this flag the test would pass if the setting were missing, because the checks
        // inside the loop would not run.
        bool found = false;
        for (const IXMLSectionType &s : doc)
            for (const IXMLSettingType &e : s)
                if (e.Id() == QLatin1String("FldSearchOperator")) {
                    found = true;
                    // The count is exact, so adding or removing an operator needs a change here.
                    // "NOT LIKE" can only be one item if the file puts it in quotes, since a blank
                    // separates items in these lists.
                    QCOMPARE(e.OptionList().size(), 14);
                    QVERIFY(e.OptionList().contains(QStringLiteral("NOT LIKE")));
                    QVERIFY(e.OptionList().contains(QStringLiteral("<>")));
                }
        QVERIFY(found);
    }

    void importOptionsFileShortensForOldProjects()
    {
        // Older report projects lose the two version-12 rows by a pattern over the text.
        QFile f(App(QStringLiteral("src/convert.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // A negated class also matches line breaks, so a tag may span lines, yet it cannot run
        // past the end of its tag. At least one character is needed between the closing quote of
        // the id and the final slash. A row ending in id="ReportProjectFolder"/> would therefore
        // not match, while one with a blank or another attribute after the id does.
        static const QRegularExpression re(
            QStringLiteral("<setting[^>]+id=\"(UpdateReportProject|ReportProjectFolder)\"[^>]+/>"));
        // The iterator offers no count, so the matches are stepped through. A row that was
        // reformatted so that the pattern misses it shows up as 1 instead of 2.
        int matches = 0;
        for (auto it = re.globalMatch(text); it.hasNext(); it.next())
            ++matches;
        QCOMPARE(matches, 2);
        QString shortened = text;
        shortened.remove(re);
        // Both texts are parsed, so cutting the rows out must also leave a well-formed document.
        IXMLQvsettingType full, doc;
        QString error;
        QVERIFY2(LoadQvsettingText(text, full, error), qPrintable(error));
        QVERIFY2(LoadQvsettingText(shortened, doc, error), qPrintable(error));
        QCOMPARE(doc.Count(), 1);
        QCOMPARE(doc.Section(0).Name(), QStringLiteral("Convert"));
        // The difference of exactly two shows that no neighbouring row was removed as well; the
        // loop below confirms that the right two went.
        QCOMPARE(doc.Section(0).Count(), full.Section(0).Count() - 2);
        for (const auto &e : doc.Section(0))
            QVERIFY(e.Id() != QLatin1String("UpdateReportProject") && e.Id() != QLatin1String("ReportProjectFolder"));
    }

    // Checks the definition that lists the theme keys, their types and bounds. The theme files
    // themselves are checked against its ids in themeFilesUseDefinedKeysAndTheListOffersSilver.
    void themeDefinitionFile()
    {
        IXMLQvthemeType def;
        QString error;
        QVERIFY2(LoadQvtheme(App(QStringLiteral("themes/theme.xml")), def, error), qPrintable(error));
        QVERIFY(def.Count() > 1);
        const QStringList known{"", "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "COLOR", "FONT", "IMAGE"};
        // Collected over all categories and with letter case kept, so one key may not appear in
        // two categories. Unlike the setting ids, keys that differ only in case count as different
        // here, which agrees with FindStyle.
        QSet<QString> ids;
        for (const IXMLCategoryType &c : def) {
            QVERIFY(!c.Name().isEmpty());
            for (const qvtheme::IXMLStyleType &s : c) {
                QVERIFY2(s.Id().startsWith(QLatin1String("Theme")), qPrintable(s.Id()));
                QVERIFY2(!ids.contains(s.Id()), qPrintable(s.Id()));
                ids.insert(s.Id());
                QVERIFY2(known.contains(s.TypeUpper()), qPrintable(s.Type()));
                // Checked only when both bounds are given, so that a style limited on one side is
                // not judged by a bound it lacks.
                if (s.HasMin() && s.HasMax())
                    QVERIFY(s.Min() <= s.Max());
            }
        }
        // The grid test of "has the project its own theme values" and both colour sets.
        for (const char *id : {"ThemeGridLineWidth", "ThemeNavbarClass", "ThemeNavbarBorder", "ThemeSidebarClass",
                               "ThemeBrandLogoClass", "ThemeAccentColor", "ThemePrimary", "ThemeDark", "ThemeNavy",
                               "ThemeGrayXLight"})
            QVERIFY2(ids.contains(QLatin1String(id)), id);

        // theme.xml lies in themes/ but is no theme file.
        IXMLThemeType notATheme;
        // The definition has loaded without error before this, so the text checked next comes from
        // the refusal.
        QVERIFY(!LoadTheme(App(QStringLiteral("themes/theme.xml")), notATheme, error));
        QVERIFY(error.contains(QStringLiteral("theme.xml")));
    }

    void baseThemesHoldCompleteColourSets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keys");
        // The order of the keys matters, because the test compares them with the file's styles as
        // a list.
        QTest::newRow("bootstrap") << QStringLiteral("themes/bootstrap.xml") << QStringLiteral("Bootstrap")
                                   << QStringList{"ThemePrimary", "ThemeSecondary", "ThemeSuccess", "ThemeInfo",
                                                  "ThemeWarning", "ThemeDanger", "ThemeLight", "ThemeDark"};
        QTest::newRow("adminlte") << QStringLiteral("themes/adminlte.xml") << QStringLiteral("AdminLTE")
                                  << QStringList{"ThemeNavy", "ThemeOlive", "ThemeLime", "ThemeFuchsia", "ThemeMaroon",
                                                 "ThemeGrayXLight"};
    }

    void baseThemesHoldCompleteColourSets()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QStringList, keys);
        IXMLThemeType t;
        QString error;
        QVERIFY2(LoadTheme(App(file), t, error), qPrintable(error));
        QCOMPARE(t.Name(), name);
        QStringList got;
        // Accepts only six lower-case hexadecimal digits after the hash: "#1a2b3c" passes, while
        // "#1A2B3C" and the short form "#abc" fail.
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-f]{6}$"));
        for (const auto &s : t) {
            got << s.Id();
            QVERIFY2(hex.match(s.Value()).hasMatch(), qPrintable(s.Id() + "=" + s.Value()));
        }
        // The base themes are applied after a chosen theme and win for their
        // keys, so they hold their colour set and nothing else.
        QCOMPARE(got, keys);
    }

    // Collects the keys of the definition first, then checks each theme file against them and
    // gathers the names that remain once the two base themes are left out.
    void themeFilesUseDefinedKeysAndTheListOffersSilver()
    {
        IXMLQvthemeType def;
        QString error;
        QVERIFY2(LoadQvtheme(App(QStringLiteral("themes/theme.xml")), def, error), qPrintable(error));
        QSet<QString> defined;
        for (const auto &c : def)
            for (const auto &s : c)
                defined.insert(s.Id());
        QStringList listed;
        for (const QString &file : XmlFiles(QStringLiteral("themes"))) {
            IXMLThemeType t;
            // Any file that LoadTheme refuses is passed over, not only the definition file. A
            // damaged theme is still noticed through its own row in shippedFilesLoad.
            if (!LoadTheme(App(file), t, error))
                continue;  // theme.xml
            // A misspelt key or one in another letter case is not in the set and fails, with the
            // file and key in the message.
            for (const auto &s : t)
                QVERIFY2(defined.contains(s.Id()), qPrintable(file + ": " + s.Id()));
            // Blanks and letter case are ignored only to recognise the base themes. The name goes
            // into the list as written, so "Silver " with a trailing blank would fail the
            // comparison at the end.
            const QString n = t.Name().trimmed();
            if (n.compare(QLatin1String("Bootstrap"), Qt::CaseInsensitive) != 0
                && n.compare(QLatin1String("AdminLTE"), Qt::CaseInsensitive) != 0)
                listed << t.Name();
        }
        // "Silver" is the default application theme of the settings store; the colour
        // themes come with it.
        listed.sort();
        // The names arrive in the order of their file names, so they are sorted before the
        // comparison. The list is exact: a new theme file has to be entered here too.
        QCOMPARE(listed, (QStringList{QStringLiteral("Forest"), QStringLiteral("Midnight"), QStringLiteral("Ocean"),
                                      QStringLiteral("Silver")}));
    }

    // Takes the phrase ids of the first language file as the reference and requires the same set
    // from each later file, so a phrase added to one language must be added to all.
    void languageFiles()
    {
        QSet<QString> ids;
        QSet<QString> firstPhrases;
        bool first = true;
        for (const QString &file : XmlFiles(QStringLiteral("languages"))) {
            IXMLQvlanguageType l;
            QString error;
            QVERIFY2(LoadQvlanguage(App(file), l, error), qPrintable(error));
            QVERIFY(!l.Id().isEmpty() && !l.Name().isEmpty() && !l.Desc().isEmpty());
            // Two files may not claim the same language id.
            QVERIFY2(!ids.contains(l.Id()), qPrintable(l.Id()));
            ids.insert(l.Id());
            QSet<QString> phrases;
            for (const auto &p : l) {
                QVERIFY(!p.Id().isEmpty() && !p.Value().isEmpty());
                phrases.insert(p.Id());
            }
            // A set drops repeated ids, so this finds duplicates within one file: phrases with the
            // ids a, b and a give a set of 2 against a count of 3.
            QCOMPARE(phrases.size(), l.Count());
            // The first file by name has nothing to be compared with and only supplies the set.
            // Comparing sets ignores the order in which the files list their phrases.
            if (first)
                firstPhrases = phrases;
            else
                QCOMPARE(phrases, firstPhrases);  // every language translates the same phrases
            first = false;
        }
        QVERIFY(ids.size() >= 2);
    }

    void chartOptionsFile()
    {
        IXMLQvextensionType ext;
        QString error;
        QVERIFY2(LoadQvextension(App(QStringLiteral("extensions/chartjs.xml")), ext, error), qPrintable(error));
        QCOMPARE(ext.Name(), QStringLiteral("Chartjs"));
        // Refers to the settings stored under Chart, the innermost of the attribute levels used
        // here, so ext has to stay alive while attrs is used.
        const auto &attrs = ext.Project().Database().Table().Chart().AttributeList();
        QVERIFY(attrs.Count() >= 10);
        const QStringList known{"", "BOOLEAN", "INTEGER", "DOUBLE", "FLOAT", "COLOR", "FONT"};
        QSet<QString> names;
        for (const auto &a : attrs) {
            // Row names swap "." for "_" and back, so names hold no "_".
            QVERIFY2(!a.Name().contains(QLatin1Char('_')), qPrintable(a.Name()));
            // The swap is only reversible without underscores: options.title.display becomes
            // options_title_display and comes back unchanged, while a_b.c would return as a.b.c.
            // At least one dot is required as well, so a bare name such as title fails.
            QVERIFY2(a.Name().count(QLatin1Char('.')) >= 1, qPrintable(a.Name()));
            QVERIFY2(!names.contains(a.Name()), qPrintable(a.Name()));
            names.insert(a.Name());
            QVERIFY2(known.contains(a.TypeUpper()), qPrintable(a.Type()));
            if (a.HasMin() && a.HasMax())
                QVERIFY(a.Min() <= a.Max());
        }
        QVERIFY(names.contains(QStringLiteral("options.title.display")));
    }

    void extensionFolders_data()
    {
        QTest::addColumn<QString>("folder");
        for (const char *f : {"extensions", "customviewtags", "customedittags"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }

    // Runs once per folder with a fresh id set, so ids must be unique within a folder but may
    // repeat in another one.
    void extensionFolders()
    {
        QFETCH(QString, folder);
        QSet<QString> ids;
        for (const QString &file : XmlFiles(folder)) {
            IXMLQvextensionType ext;
            QString error;
            QVERIFY2(LoadQvextension(App(file), ext, error), qPrintable(error));
            QVERIFY(!ext.Id().isEmpty() && !ext.Name().isEmpty() && !ext.Type().isEmpty());
            QVERIFY2(!ids.contains(ext.Id()), qPrintable(ext.Id()));
            ids.insert(ext.Id());
            QVERIFY(!ext.Description().trimmed().isEmpty());
            // Plain extensions may leave out the Code element; only the two tag folders must fill
            // it.
            if (folder != QLatin1String("extensions"))
                QVERIFY2(!ext.Code().trimmed().isEmpty(), qPrintable(file));  // the template the field panels take
            // Covers the project, table and field levels; the chart level is left to
            // chartOptionsFile. A level that the file does not have gives an empty list, so its
            // loop simply does nothing. The loop keeps pointers to the lists, so ext must stay as
            // loaded until it ends.
            for (const auto *list : {&ext.Project().AttributeList(), &ext.Project().Database().Table().AttributeList(),
                                     &ext.Project().Database().Table().Field().AttributeList()}) {
                // Created anew for each list, so the same name may appear at project and at table
                // level, but not twice in one list.
                QSet<QString> names;
                for (const auto &a : *list) {
                    // A leading double underscore is barred from names in these files.
                    QVERIFY(!a.Name().isEmpty() && !a.Name().startsWith(QLatin1String("__")));
                    QVERIFY2(!names.contains(a.Name()), qPrintable(a.Name()));
                    names.insert(a.Name());
                }
            }
        }
    }

    void codeSnippets()
    {
        for (const QString &file : XmlFiles(QStringLiteral("code"))) {
            IXMLQvcodeType c;
            QString error;
            QVERIFY2(LoadQvcode(App(file), c, error), qPrintable(error));
            QVERIFY(!c.Name().isEmpty());
            // Compared in lower case, since For() returns the attribute as written and "Client" is
            // as valid as "client".
            QVERIFY2(QStringList({"server", "client", "template"}).contains(c.For().toLower()), qPrintable(c.For()));
            QVERIFY(!c.Code().trimmed().isEmpty());
            QVERIFY(!c.Description().trimmed().isEmpty());
        }
    }

    // ---- the code base -----------------------------------------------------

    void shippedCodeBaseTree()
    {
        // The tree has four levels: script type, code type, the report or page it is for, and the
        // single script. The walk gathers groups, ids and keys on the way, and the checks after it
        // compare them with the separate list of default codes.
        IXMLVelobrixcodebaseType cb;
        QString error;
        QVERIFY2(LoadCodebase(App(QStringLiteral("src/aspnetcodebase.xml")), cb, error), qPrintable(error));
        QStringList groups;
        // Counts each script element, even when the same script appears under several reports. The
        // key set holds such a script only once, so the two numbers can differ.
        int leaves = 0;
        QSet<QString> reportIds;
        QSet<QString> leafKeys;  // script type | code type | name
        for (const aspcodebase::IXMLCustomscriptsType &g : cb.Customscripts()) {
            groups << g.Type();
            QVERIFY(!g.Desc().isEmpty());
            for (const aspcodebase::IXMLScriptcodeType &k : g) {
                QVERIFY(!k.Desc().isEmpty());
                for (const aspcodebase::IXMLScriptsType &p : k) {
                    QVERIFY(!p.For().isEmpty());
                    // Only the Table branch is expected to hold the report ids checked further
                    // down. They are lowered because the file's own spelling may use capitals.
                    if (k.Type() == QLatin1String("Table"))
                        reportIds.insert(p.Id().toLower());
                    for (const aspcodebase::IXMLScriptType &s : p) {
                        ++leaves;
                        leafKeys.insert(g.Type() + '|' + k.Type() + '|' + s.Name());
                        // DefaultCode matches the language exactly, so asking in the wrong one
                        // would return empty text and look like a missing default. Client scripts
                        // are JavaScript; server and template scripts are asked for in C#.
                        const QString lang = g.Type().compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0
                                                 ? QStringLiteral("JavaScript")
                                                 : QStringLiteral("C#");
                        const QString code = cb.DefaultCode(g.Type(), k.Type(), s.Name(), lang);
                        // Template scripts must not have a default code, while the others need
                        // one. Comparing the code with its trimmed form shows that DefaultCode has
                        // removed the outer white space.
                        if (g.Type() == QLatin1String("Template"))
                            QVERIFY(code.isEmpty());
                        else
                            QVERIFY2(!code.isEmpty() && code == code.trimmed(), qPrintable(s.Name()));
                    }
                }
            }
        }
        // Both the names and their order in the file are fixed here.
        QCOMPARE(groups, (QStringList{"Server", "Client", "Template"}));
        QVERIFY(leaves > 40);
        for (const char *id : {"list", "add", "edit", "view", "summary", "crosstab", "dashboard", "custom"})
            QVERIFY2(reportIds.contains(QLatin1String(id)), id);
        // Every default code belongs to a leaf of the tree.
        for (const aspcodebase::IXMLCodeType &c : cb.Code())
            QVERIFY2(leafKeys.contains(c.ScriptType() + '|' + c.CodeType() + '|' + c.Name()), qPrintable(c.Name()));
        // The global code script that the code repository appends to.
        QVERIFY(leafKeys.contains(QStringLiteral("Server|Global|Global Code")));
        // The strict start works because the returned text is trimmed; a line break after the
        // opening Code tag does not come before the comment.
        const QString rowInserting = cb.DefaultCode("Server", "Table", "Row_Inserting", "C#");
        QVERIFY(rowInserting.startsWith(QLatin1String("// Row Inserting event")));
        QVERIFY(rowInserting.contains(QLatin1String("return true;")));
    }

    void codeBaseDefaultCodeRules_data()
    {
        QTest::addColumn<QString>("scriptType");
        QTest::addColumn<QString>("codeType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // The fixture holds two codes with this same key, "first();" and later "second();", and
        // the earlier one in the file is returned. Its text is a line break, four blanks, the call
        // and a further line break, of which only "first();" remains after trimming.
        QTest::newRow("first of two wins") << "Server" << "Table" << "Page_Load" << "C#" << "first();";
        // Language and script type are compared with letter case, so "c#" does not find "C#" and
        // the result is empty instead of an error. The next row shows the same for "server".
        QTest::newRow("language letter case") << "Server" << "Table" << "Page_Load" << "c#" << "";
        QTest::newRow("script type letter case") << "server" << "Table" << "Page_Load" << "C#" << "";
        QTest::newRow("other language") << "Server" << "Table" << "Page_Load" << "VB" << "vb();";
        QTest::newRow("no match") << "Server" << "Global" << "Page_Load" << "C#" << "";
        // Only the outer white space goes. The empty line before the comment is removed, but the
        // line break and the tab before go() stay.
        QTest::newRow("client, trimmed") << "Client" << "Table" << "Startup Script" << "JavaScript" << "// js\n\tgo();";
        QTest::newRow("markup in text") << "Server" << "Table" << "Page_Render" << "C#" << "if (a < b && c) { }";
    }

    void codeBaseDefaultCodeRules()
    {
        QFETCH(QString, scriptType);
        QFETCH(QString, codeType);
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Code elements stand both before and after customscripts, so they are found wherever they
        // lie below the root. The elements other and note are foreign tags that the counts below
        // must skip.
        const QString file = Write(QStringLiteral("codebase.xml"),
            "<?xml version=\"1.0\"?>\n"
            "<velobrix.codebase version=\"1\">\n"
            "  <Code ScriptType=\"Server\" CodeType=\"Table\" Name=\"Page_Load\" Language=\"C#\">\n"
            "    first();\n"
            "  </Code>\n"
            "  <customscripts type=\"client\" desc=\"Client Scripts\">\n"
            "    <scriptcode type=\"Table\" desc=\"Table\">\n"
            "      <scripts for=\"Summary\" id=\"Summary\"><script name=\"Startup Script\"/><other name=\"x\"/></scripts>\n"
            "      <note/>\n"
            "    </scriptcode>\n"
            "  </customscripts>\n"
            "  <Code ScriptType=\"Server\" CodeType=\"Table\" Name=\"Page_Load\" Language=\"C#\">second();</Code>\n"
            "  <Code ScriptType=\"Server\" CodeType=\"Table\" Name=\"Page_Load\" Language=\"VB\">vb();</Code>\n"
            "  <Code ScriptType=\"Client\" CodeType=\"Table\" Name=\"Startup Script\" Language=\"JavaScript\">\n"
            "\n"
            "// js\n"
            "\tgo();\n"
            "  </Code>\n"
            "  <Code ScriptType=\"Server\" CodeType=\"Table\" Name=\"Page_Render\" Language=\"C#\"><![CDATA[if (a < b && c) { }]]></Code>\n"
            "</velobrix.codebase>");
        IXMLVelobrixcodebaseType cb;
        QString error;
        QVERIFY2(LoadCodebase(file, cb, error), qPrintable(error));
        QCOMPARE(cb.DefaultCode(scriptType, codeType, name, language), expected);
        // The tree counts only its own tags, and keeps the attribute texts as written.
        QCOMPARE(cb.Customscripts().Count(), 1);
        const auto &group = cb.Customscripts().Item(0);
        QCOMPARE(group.Type(), QStringLiteral("client"));
        // One scriptcode in the group. The next counts step down a level each time: one scripts
        // element although note stands beside it, and one script although other does.
        QCOMPARE(group.Count(), 1);
        QCOMPARE(group.Scriptcode(0).Count(), 1);
        QCOMPARE(group.Scriptcode(0).Scripts(0).Id(), QStringLiteral("Summary"));
        QCOMPARE(group.Scriptcode(0).Scripts(0).Count(), 1);
        QCOMPARE(group.Scriptcode(0).Scripts(0).Script(0).Name(), QStringLiteral("Startup Script"));
        // Five in all: two equal Page_Load codes in C#, one in VB, the client script and
        // Page_Render. The duplicate stays in the list; only the lookup ignores it.
        QCOMPARE(cb.Code().Count(), 5);
        // Trimming belongs to DefaultCode, so the item still begins with the line break that
        // follows its opening tag.
        QVERIFY(cb.Code().Item(0).Text().startsWith(QLatin1Char('\n')));  // the text as it stands
    }

    // ---- broken input --------------------------------------------------------

    void brokenFiles_data()
    {
        QTest::addColumn<TReader>("reader");
        // A null array and an empty one differ here: QByteArray() leaves the file unwritten, while
        // QByteArray("") is not null and writes a file of zero bytes.
        QTest::addColumn<QByteArray>("content");  // null: the file does not exist
        QTest::addColumn<QString>("expected");    // a piece of the error text
        QTest::addColumn<bool>("hasPosition");
        // Each reader gets the same eight kinds of damage, and the reader's name in front keeps
        // the row names distinct.
        for (TReader r : AllReaders()) {
            const QByteArray valid = Valid(r);
            const QString tag = QString::fromLatin1(ReaderName(r));
            // Any other valid format will do as the wrong root. Theme is used throughout, except
            // for the theme reader itself, which gets a theme definition.
            const TReader other = r == TReader::Theme ? TReader::Qvtheme : TReader::Theme;
            QTest::newRow(qPrintable(tag + " wrong root")) << r << Valid(other) << QStringLiteral("expected <%1>").arg(tag) << true;
            // The only row without a position, since there is no text to point into.
            QTest::newRow(qPrintable(tag + " missing file")) << r << QByteArray() << QStringLiteral("not found") << false;
            QTest::newRow(qPrintable(tag + " not XML")) << r << QByteArray("name=value\nthis is not XML\n") << QStringLiteral("Failed to load") << true;
            QTest::newRow(qPrintable(tag + " truncated")) << r << valid.left(valid.size() * 2 / 3) << QStringLiteral("Failed to load") << true;
            QTest::newRow(qPrintable(tag + " empty file")) << r << QByteArray("") << QStringLiteral("Failed to load") << true;
            // Appends a second element after a complete document. XML allows one root, so the
            // parser has to refuse it although all that came before is valid.
            QTest::newRow(qPrintable(tag + " two roots")) << r << valid + "<x/>" << QStringLiteral("Failed to load") << true;
            // The bytes ff and fe cannot occur in UTF-8. The element has the name the reader
            // expects, so the failure comes from the decoding and not from the root check.
            QTest::newRow(qPrintable(tag + " bad encoding")) << r << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + tag.toLatin1() + " name=\"\xff\xfe\"/>" << QStringLiteral("Failed to load") << true;
            // The root name is the expected one here as well. The declaration is refused with its
            // own message, which sets it apart from the general parse failures above.
            QTest::newRow(qPrintable(tag + " entity declaration"))
                << r << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><") + tag.toLatin1() + " name=\"&a;\"/>"
                << QStringLiteral("Document type declarations") << true;
        }
        // Builds rows for numbers that do not convert. The expected text names the attribute, so a
        // message about the wrong bound fails the row.
        auto numeric = [](const char *row, TReader r, const QByteArray &doc, const char *attr) {
            QTest::newRow(row) << r << doc << QStringLiteral("attribute %1").arg(QLatin1String(attr)) << true;
        };
        numeric("qv-setting min", TReader::Qvsetting, "<qv-setting><section><setting id=\"a\" min=\"low\"/></section></qv-setting>", "min");
        // An empty max counts as given and not as absent, so it is refused. The valid min beside
        // it shows that the message picks the right attribute.
        numeric("qv-setting max", TReader::Qvsetting, "<qv-setting><section><setting id=\"a\" min=\"1\" max=\"\"/></section></qv-setting>", "max");
    }

    // An extension attribute or a theme style whose min or max is no whole number
    // does not refuse its file: the file loads (and stays listed), and the element
    // carries the conversion error that the reader building a list from it reports.
    void numbersThatDoNotConvertLoad_data()
    {
        QTest::addColumn<TReader>("reader");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");   // the attribute's text, named by the error
        QTest::addColumn<QString>("attr");
        QTest::newRow("qv-extension project min") << TReader::Qvextension << QByteArray("<qv-extension><Project><Attribute name=\"a\" min=\"x\"/></Project></qv-extension>") << "x" << "min";
        // The bounds of extension attributes are whole numbers, so "1.5" is an error here, while a
        // setting accepts a fraction such as "0.5".
        QTest::newRow("qv-extension table max") << TReader::Qvextension << QByteArray("<qv-extension><Project><Database><Table><Attribute name=\"a\" max=\"1.5\"/></Table></Database></Project></qv-extension>") << "1.5" << "max";
        // 9999999999 consists of digits only but exceeds 2147483647, the largest 32-bit integer,
        // so it fails by range and not by form.
        QTest::newRow("qv-extension chart min") << TReader::Qvextension << QByteArray("<qv-extension><Project><Database><Table><Chart><Attribute name=\"a\" min=\"9999999999\"/></Chart></Table></Database></Project></qv-extension>") << "9999999999" << "min";
        // The min of 1 converts, so the error has to come from max alone.
        QTest::newRow("qv-extension field max") << TReader::Qvextension << QByteArray("<qv-extension><Project><Database><Table><Field><Attribute name=\"a\" min=\"1\" max=\"ten\"/></Field></Table></Database></Project></qv-extension>") << "ten" << "max";
        QTest::newRow("qv-theme min") << TReader::Qvtheme << QByteArray("<qv-theme><category><style id=\"s\" min=\"0.5\"/></category></qv-theme>") << "0.5" << "min";
        QTest::newRow("qv-theme max") << TReader::Qvtheme << QByteArray("<qv-theme><category><style id=\"s\" max=\"#fff\"/></category></qv-theme>") << "#fff" << "max";
    }

    void numbersThatDoNotConvertLoad()
    {
        QFETCH(TReader, reader);
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(QString, attr);
        const QString file = Write(QStringLiteral("numbers.xml"), content);
        QString error, conversion;
        if (reader == TReader::Qvextension) {
            IXMLQvextensionType x;
            QVERIFY2(LoadQvextension(file, x, error), qPrintable(error));
            // Reading through a const reference gives the addresses below one common pointer type,
            // which the braced list needs.
            const IXMLQvextensionType &cx = x;
            const auto &t = cx.Project().Database().Table();
            // Only one attribute in each fixture is bad, and absent levels give empty lists, so
            // joining the messages yields just that one. A message from a correct attribute before
            // it would spoil the start tested below.
            for (const auto *list : {&cx.Project().AttributeList(), &t.AttributeList(), &t.Chart().AttributeList(), &t.Field().AttributeList()})
                for (const auto &a : *list)
                    conversion += a.MinMaxError();
        } else {
            IXMLQvthemeType x;
            QVERIFY2(LoadQvtheme(file, x, error), qPrintable(error));
            conversion = x.Category(0).Style(0).MinMaxError();
        }
        // The bad number must not show up as a load error; it is reported only through the
        // element.
        QVERIFY(error.isEmpty());
        const QString expected = QStringLiteral("'%1' is not a valid integer value (attribute %2, line 1, column ").arg(text, attr);
        QVERIFY2(conversion.startsWith(expected), qPrintable(conversion));
    }

    // The choice lists: the setting-grid dialog's options are comma text (blanks
    // separate too, double quotes keep them), an extension attribute's option list
    // the same; the theme definition's options are split at commas only.
    void optionLists_data()
    {
        QTest::addColumn<TReader>("reader");
        // Inserted into the fixture unchanged, so quotes must be written as entities. The XML
        // parser turns them back into quotes before the list is split.
        QTest::addColumn<QString>("options");   // the attribute as written in the file
        QTest::addColumn<QStringList>("items");
        const TReader setting = TReader::Qvsetting, extension = TReader::Qvextension, theme = TReader::Qvtheme;
        QTest::newRow("setting: plain") << setting << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("setting: a blank separates") << setting << "HH:mm,h:mm tt" << QStringList{"HH:mm", "h:mm", "tt"};
        QTest::newRow("setting: quotes keep blanks") << setting << "HH:mm,&quot;h:mm:ss tt&quot;" << QStringList{"HH:mm", "h:mm:ss tt"};
        QTest::newRow("setting: quotes keep commas") << setting << "&quot;a,b&quot;,c" << QStringList{"a,b", "c"};
        // Blanks next to a comma belong to that one separator, so "a , b" gives two items and no
        // empty one between them.
        QTest::newRow("setting: blanks around commas") << setting << "a , b" << QStringList{"a", "b"};
        QTest::newRow("extension: comma text") << extension << "top, left,&quot;far right&quot;" << QStringList{"top", "left", "far right"};
        QTest::newRow("extension: a blank separates") << extension << "ease in,out" << QStringList{"ease", "in", "out"};
        QTest::newRow("theme: plain") << theme << "navbar-dark,navbar-light" << QStringList{"navbar-dark", "navbar-light"};
        QTest::newRow("theme: a blank belongs to its item") << theme << "a b,c" << QStringList{"a b", "c"};
        // The contrast to the setting row with blanks around its comma: the theme list splits only
        // at the comma, and the second item keeps its leading blank.
        QTest::newRow("theme: blanks around commas kept") << theme << "a, b" << QStringList{"a", " b"};
        QTest::newRow("theme: quotes are text") << theme << "&quot;a&quot;,b" << QStringList{"\"a\"", "b"};
        QTest::newRow("theme: empty items kept") << theme << "a,,b" << QStringList{"a", "", "b"};
        // Empty options must give no items at all. Splitting an empty string at commas would by
        // itself give one empty item.
        QTest::newRow("theme: none") << theme << "" << QStringList{};
    }

    void optionLists()
    {
        QFETCH(TReader, reader);
        QFETCH(QString, options);
        QFETCH(QStringList, items);
        QString error;
        QStringList got;
        if (reader == TReader::Qvsetting) {
            IXMLQvsettingType x;
            // This reader accepts text directly; the other two formats are written to a file
            // first.
            QVERIFY2(LoadQvsettingText(QStringLiteral("<qv-setting><section><setting id=\"s\" options=\"%1\"/></section></qv-setting>").arg(options), x, error),
                     qPrintable(error));
            got = x.Section(0).Setting(0).OptionList();
        } else if (reader == TReader::Qvextension) {
            IXMLQvextensionType x;
            // Extension attributes name their list option, in the singular, while settings and
            // theme styles use options. With the wrong name the list would just read as empty.
            const QString file = Write(QStringLiteral("options.xml"), QStringLiteral("<qv-extension><Project><Attribute name=\"a\" option=\"%1\"/></Project></qv-extension>").arg(options).toUtf8());
            QVERIFY2(LoadQvextension(file, x, error), qPrintable(error));
            got = x.Project().AttributeList().Item(0).OptionList();
        } else {
            IXMLQvthemeType x;
            const QString file = Write(QStringLiteral("options.xml"), QStringLiteral("<qv-theme><category><style id=\"s\" options=\"%1\"/></category></qv-theme>").arg(options).toUtf8());
            QVERIFY2(LoadQvtheme(file, x, error), qPrintable(error));
            got = x.Category(0).Style(0).OptionList();
        }
        QCOMPARE(got, items);
    }

    // Qt Test finds the rows by name, so brokenFiles_data may stand further up with other slots in
    // between. Each row must fail, name the file and give the expected reason.
    void brokenFiles()
    {
        QFETCH(TReader, reader);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QFETCH(bool, hasPosition);
        // No test writes absent.xml, so the path lies in an existing folder but points to nothing.
        const QString file = content.isNull() ? Tmp.filePath(QStringLiteral("absent.xml"))
                                              : Write(QStringLiteral("broken.xml"), content);
        bool ok = true;
        QString error;
        LoadAndWalk(reader, file, ok, error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY2(error.contains(expected), qPrintable(error));
        QCOMPARE(error.contains(QRegularExpression(QStringLiteral("\\(line \\d+, column \\d+\\)"))), hasPosition);
        QVERIFY(LoadLeavesEmpty(reader, file));
    }

    void wrongRootNamesLineAndColumn()
    {
        const QString file = Write(QStringLiteral("root.xml"), "<?xml version=\"1.0\"?>\n\n  <qv-theme/>\n");
        IXMLQvsettingType doc;
        QString error;
        QVERIFY(!LoadQvsetting(file, doc, error));
        QVERIFY2(error.startsWith(file + QStringLiteral(" (line 3, column ")), qPrintable(error));
        QVERIFY(error.contains(QStringLiteral("the root element is <qv-theme>, expected <qv-setting>")));
    }

    void numberAttributesThatParse_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::newRow("whole") << "1" << "10" << 1.0 << 10.0;
        QTest::newRow("fractions") << "0" << "0.5" << 0.0 << 0.5;
        // Blanks around a number are accepted, and so is exponent notation: "1e2" reads as 100.
        QTest::newRow("negative, blanks") << " -3 " << "1e2" << -3.0 << 100.0;
    }

    void numberAttributesThatParse()
    {
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        IXMLQvsettingType doc;
        QString error;
        QVERIFY2(LoadQvsettingText(QStringLiteral("<qv-setting><section><setting id=\"a\" type=\"Double\" min=\"%1\" max=\"%2\"/>"
                                                  "</section></qv-setting>").arg(min, max), doc, error),
                 qPrintable(error));
        QCOMPARE(doc.Section(0).Setting(0).Min(), minValue);
        QCOMPARE(doc.Section(0).Setting(0).Max(), maxValue);
    }

    // ---- binding rules -------------------------------------------------------

    void absentAttributesReadEmpty()
    {
        // The setting has no attributes at all, so each value read below comes from the defaults.
        const QString file = Write(QStringLiteral("plain.xml"), "<qv-setting><section><setting/></section></qv-setting>");
        IXMLQvsettingType doc;
        QString error;
        QVERIFY2(LoadQvsetting(file, doc, error), qPrintable(error));
        const IXMLSettingType &s = doc.Section(0).Setting(0);
        QVERIFY(s.Name().isEmpty() && s.Id().isEmpty() && s.Type().isEmpty() && s.Value().isEmpty());
        // An absent min reads as 0, just like min="0". Callers have to ask HasMin and HasMax to
        // tell the two apart.
        QVERIFY(!s.HasMin() && !s.HasMax());
        QCOMPARE(s.Min(), 0.0);
        QVERIFY(!s.IsHidden() && !s.IsReadOnly());
        QVERIFY(doc.Name().isEmpty() && doc.Section(0).Name().isEmpty());
        // An index outside the list reads as an empty item.
        QVERIFY(doc.Section(5).Setting(-1).Id().isEmpty());
        // With one section, index 1 is already outside. ItemPtr reports that as null, whereas the
        // indexed access above gives an empty item that can be read further.
        QVERIFY(doc.ItemPtr(1) == nullptr);
        QCOMPARE(s.LineNumber(), 1);
    }

    void flagAttributes_data()
    {
        // Holds the whole attribute, name included, so that one column can express absence as well
        // as an empty value.
        QTest::addColumn<QString>("attribute");  // empty: absent
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("0") << "hidden=\"0\"" << false;
        QTest::newRow("False") << "hidden=\"False\"" << false;
        QTest::newRow("false") << "hidden=\"false\"" << false;
        QTest::newRow("FALSE") << "hidden=\"FALSE\"" << false;
        QTest::newRow("1") << "hidden=\"1\"" << true;
        QTest::newRow("yes") << "hidden=\"yes\"" << true;
        // A flag is on as soon as its attribute is present, unless the value is 0 or false in any
        // letter case. An empty value therefore switches it on.
        QTest::newRow("empty") << "hidden=\"\"" << true;
        // The value is not trimmed, so "false " is not recognised as false and counts as on.
        QTest::newRow("false with blank") << "hidden=\"false \"" << true;
    }

    void flagAttributes()
    {
        QFETCH(QString, attribute);
        QFETCH(bool, on);
        IXMLQvsettingType doc;
        QString error;
        // Tests both flags in one load by rewriting the name: hidden="0" also yields readonly="0".
        // The replacement changes its string in place, so it works on a copy and the first
        // argument keeps its text.
        const QString text = QStringLiteral("<qv-setting><section><setting id=\"a\" %1 %2/><setting id=\"b\"/></section></qv-setting>")
                                 .arg(attribute, QString(attribute).replace(QLatin1String("hidden"), QLatin1String("readonly")));
        QVERIFY2(LoadQvsettingText(text, doc, error), qPrintable(error));
        QCOMPARE(doc.Section(0).Setting(0).IsHidden(), on);
        QCOMPARE(doc.Section(0).Setting(0).IsReadOnly(), on);
        // The second setting has no flags and shows that those of the first do not carry over.
        QVERIFY(!doc.Section(0).Setting(1).IsReadOnly());
    }

    void typeNamesInUpperCase()
    {
        IXMLQvsettingType doc;
        QString error;
        // The bytes c3 af are the UTF-8 form of an i with two dots. The hex escape ends there
        // because n is not a hexadecimal digit. The name only resembles "integer" and must not be
        // taken for that type.
        QVERIFY(LoadQvsettingText("<qv-setting><section><setting type=\"boolean\"/><setting type=\"Memo\"/>"
                                  "<setting type=\"\xc3\xafnteger\"/></section></qv-setting>", doc, error));
        QCOMPARE(doc.Section(0).Setting(0).TypeUpper(), QStringLiteral("BOOLEAN"));
        QCOMPARE(doc.Section(0).Setting(1).TypeUpper(), QStringLiteral("MEMO"));
        QVERIFY(doc.Section(0).Setting(2).TypeUpper() != QLatin1String("INTEGER"));  // ASCII letters only
        QCOMPARE(doc.Section(0).Setting(0).Type(), QStringLiteral("boolean"));       // the text as written
    }

    void commaText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
        // A blank separates like a comma, but the comma and the blank after it form one separator,
        // so no empty item appears before "c".
        QTest::newRow("blanks separate") << "a b, c" << QStringList{"a", "b", "c"};
        QTest::newRow("quoted keeps blanks and commas") << "\"FORMATTED TEXT\",IMAGE,\"x, y\"" << QStringList{"FORMATTED TEXT", "IMAGE", "x, y"};
        // Inside quotes a doubled quote stands for one. The text "say ""hi""" with its outer
        // quotes removed gives say "hi".
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        QTest::newRow("empty between commas") << "a,,b" << QStringList{"a", "", "b"};
        // A comma announces another item, so a trailing one adds an empty item, whereas a
        // completely empty text has none.
        QTest::newRow("trailing comma") << "a," << QStringList{"a", ""};
        QTest::newRow("leading blanks") << "  a" << QStringList{"a"};
        QTest::newRow("empty") << "" << QStringList{};
        // Without a closing quote the item runs to the end of the text and keeps the comma, and no
        // error is raised.
        QTest::newRow("unclosed quote") << "\"a,b" << QStringList{"a,b"};
        QTest::newRow("operators") << "=,<>,>=,\"NOT LIKE\"" << QStringList{"=", "<>", ">=", "NOT LIKE"};
    }

    void commaText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(QvSplitCommaText(text), items);
    }

    void collectionsCountTheirItemTagOnly()
    {
        IXMLQvsettingType doc;
        QString error;
        // Tag names are matched with letter case, so Setting and Section with capitals are not
        // counted, and neither are foreign elements or XML comments.
        QVERIFY(LoadQvsettingText("<qv-setting><note/><section name=\"A\"><setting id=\"1\"/><comment/><setting id=\"2\"/>"
                                  "<!-- c --><Setting id=\"3\"/></section><Section/></qv-setting>", doc, error));
        QCOMPARE(doc.Count(), 1);
        QCOMPARE(doc.Section(0).Count(), 2);
        // The index runs over the matching elements only: the comment element between the two
        // settings does not take up a position.
        QCOMPARE(doc.Section(0).Setting(1).Id(), QStringLiteral("2"));
        // Add on an empty collection makes the first item; Insert clamps its index.
        IXMLSectionType empty;
        QCOMPARE(empty.Count(), 0);
        // Add and Insert return the new item, which is filled in place. After "b", inserting at -4
        // is moved to 0 and puts "a" in front; inserting at 99 is moved to the end and puts "c"
        // last.
        empty.Add().SetId(QStringLiteral("b"));
        empty.Insert(-4).SetId(QStringLiteral("a"));
        empty.Insert(99).SetId(QStringLiteral("c"));
        QCOMPARE(empty.Count(), 3);
        QCOMPARE(empty.Setting(0).Id() + empty.Setting(1).Id() + empty.Setting(2).Id(), QStringLiteral("abc"));
    }

    void settingTextAndDocument()
    {
        // The custom-field dialog's built-in definition: XML text with an
        // iso-8859-1 declaration and one unnamed section.
        const QString text = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><qv-setting><section>"
            "<setting name=\"Field Name\" id=\"FldName\"/><setting name=\"Caption\" id=\"FldCaption\"/>"
            "<setting name=\"Expression\" id=\"FldSQL\" type=\"Memo\"/></section></qv-setting>");
        // The test looks for "<?xml" at the very start in any letter case. A leading blank is
        // enough to fail it, and a file path does so as well, which lets a caller tell text from a
        // path.
        QVERIFY(QvIsXmlText(text));
        QVERIFY(QvIsXmlText(QStringLiteral("<?XML version=\"1.0\"?><a/>")));
        QVERIFY(!QvIsXmlText(QStringLiteral(" <?xml")));
        QVERIFY(!QvIsXmlText(QStringLiteral("src/field.xml")));

        IXMLQvsettingType fromText;
        QString error;
        QVERIFY2(LoadQvsettingText(text, fromText, error), qPrintable(error));
        QDomDocument dom;
        QVERIFY(dom.setContent(text));
        IXMLQvsettingType fromDom;
        QVERIFY2(GetQvsetting(dom, fromDom, error), qPrintable(error));
        // Text and parsed document must lead to the same content, so both results go through the
        // same checks.
        for (const IXMLQvsettingType *d : {&fromText, &fromDom}) {
            QCOMPARE(d->Count(), 1);
            QVERIFY(d->Section(0).Name().isEmpty());
            QCOMPARE(d->Section(0).Count(), 3);
            QCOMPARE(d->Section(0).Setting(2).Id(), QStringLiteral("FldSQL"));
            QCOMPARE(d->Section(0).Setting(2).TypeUpper(), QStringLiteral("MEMO"));
        }
        QDomDocument other;
        QVERIFY(other.setContent(QStringLiteral("<qv-theme/>")));
        // The last argument names the source and begins the message, where a file load would show
        // its path. Without it, text input is called "XML text", as the last check shows.
        QVERIFY(!GetQvsetting(other, fromDom, error, QStringLiteral("import options")));
        QVERIFY2(error.startsWith(QLatin1String("import options (line 1")), qPrintable(error));
        // A document without any root element is refused like one with the wrong root.
        QVERIFY(!GetQvsetting(QDomDocument(), fromDom, error));
        QVERIFY(!LoadQvsettingText(QStringLiteral("<?xml version=\"1.0\"?><qv-setting>"), fromText, error));
        QVERIFY2(error.contains(QLatin1String("XML text (line 1")), qPrintable(error));
    }

    void declaredEncodingIsHonoured()
    {
        // The literal is split after \xe7 because a hex escape takes in all following hexadecimal
        // digits and would swallow the a of "ais". That single byte is the c with cedilla in
        // iso-8859-1 but not valid UTF-8 at this place, so the name only comes out right if the
        // declaration is followed.
        const QString file = Write(QStringLiteral("latin1.xml"),
                                   "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?><qv-language name=\"Fran\xe7" "ais\"/>");
        IXMLQvlanguageType l;
        QString error;
        QVERIFY2(LoadQvlanguage(file, l, error), qPrintable(error));
        QCOMPARE(l.Name(), QStringLiteral("Fran\u00e7ais"));
        QCOMPARE(l.Count(), 0);  // a language without phrases is still a language
        QVERIFY(l.Id().isEmpty());
    }

    void extensionStructure()
    {
        // Combines in one document what the checks below separate: text with outer blanks, markup
        // inside CDATA, a foreign element among the packages, a lower-case attribute element and a
        // Table without Field.
        const QString file = Write(QStringLiteral("ext.xml"), R"(<qv-extension id="x" type="Time Picker">
  <description>  notes  </description>
  <Code><![CDATA[<b>{{{field}}}</b>]]></Code>
  <packages><package name="P" version="1.2" netcore="3"/><package name="Q"/><other/></packages>
  <Project>
    <Attribute name="p1" type="boolean" desc="First"/>
    <Attribute name="p2" category="Look" min="1" max="5"/>
    <attribute name="ignored"/>
    <Database><Table cond="t"><Attribute name="t1"/><Chart><Attribute name="c1"/></Chart></Table></Database>
  </Project>
</qv-extension>)");
        IXMLQvextensionType ext;
        QString error;
        QVERIFY2(LoadQvextension(file, ext, error), qPrintable(error));
        // Description keeps its outer blanks, so callers that need clean text have to trim it, as
        // the folder tests do.
        QCOMPARE(ext.Description(), QStringLiteral("  notes  "));
        QCOMPARE(ext.Code(), QStringLiteral("<b>{{{field}}}</b>"));
        QVERIFY(ext.File().isEmpty() && ext.Script().isEmpty() && ext.Stylesheet().isEmpty() && ext.Name().isEmpty());
        QCOMPARE(ext.Packages().Count(), 2);
        QCOMPARE(ext.Packages().Package(0).Netcore(), 3);
        // A missing netcore reads as 0.
        QCOMPARE(ext.Packages().Package(1).Netcore(), 0);
        const auto &proj = ext.Project().AttributeList();
        // Two, because the lower-case attribute element does not match the tag.
        QCOMPARE(proj.Count(), 2);
        // The caption comes from desc when that is given and otherwise from the name, as "p2"
        // shows further down. CategoryOrGeneral falls back in the same way, to "General".
        QCOMPARE(proj.Item(0).Caption(), QStringLiteral("First"));
        QCOMPARE(proj.Item(0).TypeUpper(), QStringLiteral("BOOLEAN"));
        QCOMPARE(proj.Item(0).CategoryOrGeneral(), QStringLiteral("General"));
        QVERIFY(!proj.Item(0).HasMin());
        QCOMPARE(proj.Item(1).Caption(), QStringLiteral("p2"));
        QCOMPARE(proj.Item(1).CategoryOrGeneral(), QStringLiteral("Look"));
        QCOMPARE(proj.Item(1).Min(), 1);
        QCOMPARE(proj.Item(1).Max(), 5);
        const auto &table = ext.Project().Database().Table();
        QCOMPARE(table.Cond(), QStringLiteral("t"));
        QCOMPARE(table.AttributeList().Count(), 1);
        QCOMPARE(table.Chart().AttributeList().Item(0).Name(), QStringLiteral("c1"));
        // A Table without Field yields no field-level settings.
        QVERIFY(!table.Field().IsPresent());
        QCOMPARE(table.Field().AttributeList().Count(), 0);

        // A Project without Database still yields its own settings.
        const QString file2 = Write(QStringLiteral("ext2.xml"), "<qv-extension><Project><Attribute name=\"a\"/></Project></qv-extension>");
        // Loads into the object that still holds the first document, so anything left over from it
        // would show in the checks that follow.
        QVERIFY(LoadQvextension(file2, ext, error));
        QCOMPARE(ext.Project().AttributeList().Count(), 1);
        QVERIFY(!ext.Project().Database().IsPresent());
        // The path through absent elements can be followed to its end and gives an empty list, so
        // callers need no check at each level.
        QCOMPARE(ext.Project().Database().Table().AttributeList().Count(), 0);
        QCOMPARE(ext.Packages().Count(), 0);  // a second load replaces everything
    }

    void snippetWithoutTexts()
    {
        const QString file = Write(QStringLiteral("snippet.xml"), "<qv-code name=\"n\" for=\"CLIENT\"/>");
        IXMLQvcodeType c;
        QString error;
        QVERIFY2(LoadQvcode(file, c, error), qPrintable(error));
        // For() keeps the capitals of the file; lowering it is up to the caller. The three child
        // elements are missing here and read as empty text without failing the load.
        QCOMPARE(c.For(), QStringLiteral("CLIENT"));
        QVERIFY(c.Description().isEmpty() && c.Code().isEmpty() && c.Globalcode().isEmpty());
    }

    void themeDefinitionBounds()
    {
        const QString file = Write(QStringLiteral("def.xml"), "<qv-theme><category name=\"A\"><style id=\"r\" type=\"DOUBLE\" min=\"0\" max=\"1\" default=\"x\"/>"
                                                              "<style id=\"r\" type=\"Color\"/></category><category name=\"A\"/></qv-theme>");
        IXMLQvthemeType def;
        QString error;
        QVERIFY2(LoadQvtheme(file, def, error), qPrintable(error));
        QCOMPARE(def.Count(), 2);  // the editor, not the reader, leaves out repeated names and ids
        // The style is typed DOUBLE, yet its bounds are read as whole numbers, as in the rest of
        // the theme definition.
        const auto &s = def.Category(0).Style(0);
        QVERIFY(s.HasMin() && s.HasMax());
        QCOMPARE(s.Min(), 0);
        QCOMPARE(s.Max(), 1);
        QCOMPARE(s.Default(), 0);  // descriptive only; not checked
        // Both styles have the id "r" and both are kept.
        QCOMPARE(def.Category(0).Count(), 2);
        QCOMPARE(def.Category(0).Style(1).TypeUpper(), QStringLiteral("COLOR"));
    }

    // ---- theme export --------------------------------------------------------

    void newThemeSavedAndReadBack()
    {
        IXMLThemeType t = NewTheme();
        QCOMPARE(t.Count(), 0);
        QVERIFY(t.Attributes().isEmpty());
        t.SetName(QStringLiteral("My Theme"));
        t.SetVersion(QStringLiteral("2020.0.4"));
        // The third value needs escaping for quotes, angle brackets and the ampersand, and has a
        // character outside ASCII. The last one is empty and must come back as a style with an
        // empty value, not be dropped.
        const QList<std::pair<QString, QString>> values{{"ThemePrimary", "#1a2b3c"},
                                                        {"ThemeNavbarClass", "navbar-dark"},
                                                        {"ThemeFont", "\"Segoe UI\", <Arial> & \u00e9"},
                                                        {"ThemeEmpty", ""}};
        for (const auto &v : values) {
            // The reference to the new style is used up before the next Add, so it does not matter
            // here whether adding moves earlier items.
            auto &s = t.Add();
            s.SetId(v.first);
            s.SetValue(v.second);
        }
        const QString file = Tmp.filePath(QStringLiteral("export.xml"));
        QString error;
        QVERIFY2(t.Save(file, error), qPrintable(error));

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Fixes the declaration, the order of name and version, and the line breaks as exact text,
        // so a change in the written layout shows up here.
        QVERIFY2(text.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme name=\"My Theme\" version=\"2020.0.4\">\n")),
                 qPrintable(text));
        // Each of the four styles must start its own line after exactly two blanks; styles sharing
        // a line would lower the count.
        QCOMPARE(text.count(QLatin1String("\n  <style ")), values.size());  // one element per line, indented
        QVERIFY(!text.contains(QLatin1String("author")));                  // nothing personal unless given

        IXMLThemeType back;
        QVERIFY2(LoadTheme(file, back, error), qPrintable(error));
        QCOMPARE(back.Name(), QStringLiteral("My Theme"));
        QCOMPARE(back.Version(), QStringLiteral("2020.0.4"));
        QVERIFY(!back.HasAttribute(QStringLiteral("author")));
        QCOMPARE(back.Count(), values.size());
        // Compares by position, so the order of the styles must survive as well as the unescaped
        // values.
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(back.Style(i).Id(), values.at(i).first);
            QCOMPARE(back.Style(i).Value(), values.at(i).second);
        }
        // The lookup by id respects letter case, which the lower-case id on the next line shows by
        // not being found.
        QVERIFY(back.FindStyle(QStringLiteral("ThemeNavbarClass")));
        QVERIFY(!back.FindStyle(QStringLiteral("themenavbarclass")));

        // An author the user gives is written.
        back.SetAuthor(QStringLiteral("Team"));
        // Saves over the existing file, then reads it into a new object, so the author checked
        // below can only come from the file.
        QVERIFY(back.Save(file, error));
        IXMLThemeType again;
        QVERIFY(LoadTheme(file, again, error));
        QCOMPARE(again.Author(), QStringLiteral("Team"));
    }

    void saveIntoMissingFolderFails()
    {
        // Three folder levels are missing. Save must fail and name the path, not create the
        // folders.
        const QString file = Tmp.filePath(QStringLiteral("no/such/folder/theme.xml"));
        QString error;
        QVERIFY(!NewTheme().Save(file, error));
        QVERIFY2(error.contains(file), qPrintable(error));
        QVERIFY(!QFile::exists(file));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code is included after the
// class definition, where the complete type is known.
VBX_TEST_MAIN(TestFormats)
#include "tst_formats.moc"
