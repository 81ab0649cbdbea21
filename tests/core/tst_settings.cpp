/*
 * Checks the settings store, the typed getters and setters layered on it, the comma list helpers,
 * the recent lists and the saving of window placement. Qt Test runs each private slot as a test,
 * and a slot whose name ends in _data feeds rows to the slot it is named after. Every test works
 * on the one store instance, so init() resets it beforehand. Tests usually write through the store
 * and read back through TGeneralSettings, or the other way round, which ties both to the same
 * section and value names. Some reopen the file in between to prove that values come from disk.
 */
#include "testmain.h"
#include "core/SettingsStore.h"
#include "widgets/FormPlacement.h"
#include "core/Startup.h"
#include <QMainWindow>
#include <QSplitter>

class TestSettings : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    TSettingsStore &Store() { return TSettingsStore::Instance(); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so
    // recentListSizes, for example, does not see entries added by an earlier row.
    void init() { Env.ResetSettings(); }

    void firstRunDefaults()
    {
        // Nothing is written before these reads, so each expected value is the getter's built-in
        // default.
        const TGeneralSettings s;
        const QString exeDir = QCoreApplication::applicationDirPath();
        QCOMPARE(s.MainFormOnTaskbar(), false);
        QCOMPARE(s.GitPath(), exeDir);
        QCOMPARE(s.NodePath(), QString());
        QCOMPARE(s.UpdateTemplateOnStart(), QStringLiteral("True"));
        QCOMPARE(s.UpdateTemplateOnStartQuiet(), true);
        QCOMPARE(s.WordWrap(), false);
        QCOMPARE(s.MoveToRecycleBin(), false);
        QCOMPARE(s.InstallPath(), exeDir);
        QCOMPARE(s.AutoUpdateValuesText(), QString());
        QCOMPARE(s.AutoUpdateValues(), QStringList());
        QCOMPARE(s.CustomValidationFunctions(), QStringList());
        QCOMPARE(s.FilterMenuItems(), false);
        QCOMPARE(s.DefaultUserIDAllow(), 104);
        QCOMPARE(s.MaxProjectBackupCount(), 50);
        // The folder is passed in with a trailing slash and the result has no double slash;
        // emptyValuesFallBack covers a folder without one.
        QCOMPARE(s.ConfigFile(QStringLiteral("/opt/vbx/")), QStringLiteral("/opt/vbx/src/settings.xml"));
        QCOMPARE(s.ProjectTemplate(), QString());
        QCOMPARE(s.ApplicationTheme(), QStringLiteral("Silver"));
        QCOMPARE(s.HeaderLogo(), QString());
        // GitPath() gives the bare directory, while AppFolderFromSettings adds the closing slash
        // that callers can append to.
        QCOMPARE(AppFolderFromSettings(Store()), exeDir + QLatin1Char('/'));
        QCOMPARE(Store().ReadList(MRU::ProjectList), QStringList());
        QVERIFY(!Store().SectionExists(Sections::Menu));
        // Reading wrote nothing.
        QVERIFY(!Store().SectionExists(Sections::General));
    }

    void storedValuesWin()
    {
        // The object is created before the values are stored, so its getters must look in the
        // store when called and not keep a copy made at construction.
        TGeneralSettings s;
        Store().WriteBool(Sections::General, SettingNames::MainFormOnTaskbar, true);
        Store().WriteString(Sections::General, SettingNames::GitPath, QStringLiteral("/opt/vbx"));
        Store().WriteString(Sections::General, SettingNames::InstallPath, QStringLiteral("/opt/inst"));
        Store().WriteInteger(Sections::General, SettingNames::DefaultUserIDAllow, 8);
        Store().WriteString(Sections::Settings, SettingNames::ConfigFile, QStringLiteral("/etc/vbx/my.xml"));
        Store().WriteString(Sections::Project, SettingNames::ApplicationTheme, QStringLiteral("Dark"));
        Store().WriteString(Sections::Project, SettingNames::HeaderLogo, QStringLiteral("logo.png"));
        // From here the setters do the writing, so the checks below cover the setter and getter as
        // a pair instead of fixing the section and name used.
        s.SetWordWrap(true);
        s.SetFilterMenuItems(true);
        s.SetNodePath(QStringLiteral("/usr/local/bin"));
        s.SetProjectTemplate(QStringLiteral("/t/aspnet20200.zip"));
        Store().Sync();
        QVERIFY(s.MainFormOnTaskbar());
        QCOMPARE(s.GitPath(), QStringLiteral("/opt/vbx"));
        QCOMPARE(AppFolderFromSettings(Store()), QStringLiteral("/opt/vbx/"));
        QCOMPARE(s.InstallPath(), QStringLiteral("/opt/inst"));
        QCOMPARE(s.DefaultUserIDAllow(), 8);
        QCOMPARE(s.ConfigFile(QStringLiteral("/opt/vbx/")), QStringLiteral("/etc/vbx/my.xml"));
        QCOMPARE(s.ApplicationTheme(), QStringLiteral("Dark"));
        QCOMPARE(s.HeaderLogo(), QStringLiteral("logo.png"));
        QVERIFY(s.WordWrap());
        QVERIFY(s.FilterMenuItems());
        QCOMPARE(s.NodePath(), QStringLiteral("/usr/local/bin"));
        QCOMPARE(s.ProjectTemplate(), QStringLiteral("/t/aspnet20200.zip"));
    }

    void emptyValuesFallBack()
    {
        // An empty application folder or definition file would point at the current folder.
        Store().WriteString(Sections::General, SettingNames::GitPath, QString());
        // Two blanks are not an empty string, so this passes only if blank text is treated like a
        // missing value.
        Store().WriteString(Sections::Settings, SettingNames::ConfigFile, QStringLiteral("  "));
        QCOMPARE(AppFolderFromSettings(Store()), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        QCOMPARE(TGeneralSettings().ConfigFile(QStringLiteral("/a")), QStringLiteral("/a/src/settings.xml"));
    }

    void writesReachTheFileAtOnce()
    {
        // No Sync() follows this write on purpose: the text must already be in the file when a
        // separate QFile opens it.
        Store().WriteString(Sections::Project, SettingNames::HeaderLogo, QStringLiteral("logo-at-once.png"));
        QFile f(Store().FileName());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("logo-at-once.png"));
    }

    void emptySectionNeverErasesEverything()
    {
        Store().WriteString(Sections::Project, SettingNames::HeaderLogo, QStringLiteral("keep.png"));
        Store().EraseSection(QString());
        // The C++ literal is a single backslash, a name made of nothing but a separator. Like the
        // empty name above, it must not be taken as the root and wipe the other sections.
        Store().WriteList(QStringLiteral("\\"), {QStringLiteral("x")});
        QCOMPARE(TGeneralSettings().HeaderLogo(), QStringLiteral("keep.png"));
        // "Settings\Project" and "Settings/Project/" name the same section.
        QCOMPARE(Store().ReadString(QStringLiteral("Settings\\Project\\"), SettingNames::HeaderLogo), QStringLiteral("keep.png"));
    }

    void updateTemplateOnStartMode_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("1") << "1" << true;
        // Any non-zero number counts as quiet, not just 1, and the words True and False are
        // accepted beside numbers.
        QTest::newRow("7") << "7" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("False") << "False" << false;
    }
    void updateTemplateOnStartMode()
    {
        QFETCH(QString, value);
        QFETCH(bool, quiet);
        Store().WriteString(Sections::General, SettingNames::UpdateTemplateOnStart, value);
        QCOMPARE(TGeneralSettings().UpdateTemplateOnStartQuiet(), quiet);
    }

    void maxProjectBackupCountOnlyInGeneral()
    {
        TGeneralSettings s;
        Store().WriteInteger(Sections::General, SettingNames::MaxProjectBackupCount, 3);
        Store().Sync();
        // The 3 stored under General is ignored, so the default of 50 still applies; only the
        // value in GeneralBackup is used.
        QCOMPARE(s.MaxProjectBackupCount(), 50);
        Store().WriteInteger(Sections::GeneralBackup, SettingNames::MaxProjectBackupCount, 7);
        Store().Sync();
        QCOMPARE(s.MaxProjectBackupCount(), 7);
        // Both survive a reopen of the file, each in its own section.
        Store().Open(Store().FileName());
        QCOMPARE(s.MaxProjectBackupCount(), 7);
        // The fallback is 0, so getting 3 proves the value was really found in General.
        QCOMPARE(Store().ReadInteger(Sections::General, SettingNames::MaxProjectBackupCount, 0), 3);
    }

    void commaLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("items");
        // Empty text gives a list with no items, not a list holding one empty string.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("plain") << "a,b,c" << QStringList{"a", "b", "c"};
        QTest::newRow("blanks") << " a , b ,c " << QStringList{"a", "b", "c"};
        // Empty entries are dropped, both between two commas and after the last one.
        QTest::newRow("empty entries") << "a,,b," << QStringList{"a", "b"};
        QTest::newRow("quoted comma") << "\"x,y\",z" << QStringList{"x,y", "z"};
        // The outer quotes delimit the item and each doubled quote inside stands for one, so "say
        // ""hi""" becomes say "hi".
        QTest::newRow("doubled quote") << "\"say \"\"hi\"\"\"" << QStringList{"say \"hi\""};
        // A quote that does not start the item is ordinary text and stays in the result.
        QTest::newRow("inner quotes") << "Fmt(\"x\"),Now()" << QStringList{"Fmt(\"x\")", "Now()"};
    }
    void commaLists()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, items);
        QCOMPARE(ParseCommaList(text), items);
        // The round trip compares items, not text, because blanks and empty entries are lost in
        // parsing. MakeCommaList must quote x,y or it would come back as two items.
        QCOMPARE(ParseCommaList(MakeCommaList(items)), items);
    }

    void commaListValues()
    {
        TGeneralSettings s;
        Store().WriteString(Sections::General, SettingNames::AutoUpdateValues, QStringLiteral("DateTime.Now,CurrentUserName()"));
        Store().WriteString(Sections::General, SettingNames::CustomValidationFunctions, QStringLiteral("IsOdd, IsEven"));
        // The parentheses around the list are required: QCOMPARE is a macro and would otherwise
        // split its arguments at the comma inside the braces.
        QCOMPARE(s.AutoUpdateValues(), (QStringList{"DateTime.Now", "CurrentUserName()"}));
        QCOMPARE(s.CustomValidationFunctions(), (QStringList{"IsOdd", "IsEven"}));
    }

    void handEditedCommaValueReadsAsText()
    {
        // An INI line with unquoted commas, as a user may type it.
        const QString file = Env.Dir.filePath(QStringLiteral("hand.ini"));
        {
            // The inner block destroys the QFile, which flushes and closes it before the store
            // opens the same path.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Settings]\nGeneral\\CustomValidationFunctions=IsOdd, IsEven\n");
        }
        Store().Open(file);
        QCOMPARE(TGeneralSettings().CustomValidationFunctions(), (QStringList{"IsOdd", "IsEven"}));
        // QSettings parses an unquoted comma value as a string list, and QVariant::toString() on a
        // list of two gives an empty string. ReadString must still return text here.
        QVERIFY(!Store().ReadString(Sections::General, SettingNames::CustomValidationFunctions).isEmpty());
    }

    void recentListNewestFirstAndTrimmed()
    {
        // Twelve entries go into a list capped at ten, so project1 and project2 fall off and 12
        // down to 3 remain.
        for (int i = 1; i <= 12; ++i)
            Store().AddToList(MRU::ProjectList, QStringLiteral("/p/project%1.kxz").arg(i), MRU::ProjectListSize);
        QStringList list = Store().ReadList(MRU::ProjectList);
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first(), QStringLiteral("/p/project12.kxz"));
        QCOMPARE(list.last(), QStringLiteral("/p/project3.kxz"));
        // Re-using an entry moves it to the head without a duplicate.
        list = Store().AddToList(MRU::ProjectList, QStringLiteral("/p/project5.kxz"), MRU::ProjectListSize);
        // The old copy has to go before trimming. Trimming eleven entries first would drop
        // project3, and removing the duplicate would then leave nine.
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first(), QStringLiteral("/p/project5.kxz"));
        QCOMPARE(list.count(QStringLiteral("/p/project5.kxz")), 1);
        QCOMPARE(Store().ReadList(MRU::ProjectList), list);
        Store().RemoveFromList(MRU::ProjectList, QStringLiteral("/p/project12.kxz"));
        QCOMPARE(Store().ReadList(MRU::ProjectList).size(), 9);
        QVERIFY(!Store().ReadList(MRU::ProjectList).contains(QStringLiteral("/p/project12.kxz")));
    }

    void recentListSizes_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("size");
        QTest::newRow("projects") << MRU::ProjectList << 10;
        QTest::newRow("db") << MRU::DbList << 4;
        QTest::newRow("server") << MRU::ServerList << 10;
        QTest::newRow("connstr") << MRU::ConnStrList << 10;
        QTest::newRow("url") << MRU::URLList << 4;
        QTest::newRow("dialog 3") << MRU::DbDialogList3 << 4;
        QTest::newRow("dialog 4") << MRU::DbDialogList4 << 4;
    }
    void recentListSizes()
    {
        QFETCH(QString, list);
        QFETCH(int, size);
        QCOMPARE(MRU::MaxCount(list), size);
        // Fifteen entries exceed the largest cap of 10, so every row really trims; the newest is
        // 14.
        for (int i = 0; i < 15; ++i)
            Store().AddToList(list, QString::number(i), MRU::MaxCount(list));
        QCOMPARE(Store().ReadList(list).size(), size);
        QCOMPARE(Store().ReadList(list).first(), QStringLiteral("14"));
        // The optional second argument limits how many entries are returned, counted from the
        // newest.
        QCOMPARE(Store().ReadList(list, 2), (QStringList{"14", "13"}));
    }

    void formPlacement()
    {
        QWidget form;
        QVERIFY(!LoadFormPlacement(&form, PlacementKeys::ProgressForm));   // first run
        form.setGeometry(40, 50, 420, 310);
        SaveFormPlacement(&form, PlacementKeys::ProgressForm);
        Store().Sync();
        // Reopening the file makes the load below depend on what was written to disk.
        Store().Open(Store().FileName());
        QVERIFY(Store().SectionExists(PlacementKeys::ProgressForm));
        QWidget other;
        QVERIFY(LoadFormPlacement(&other, PlacementKeys::ProgressForm));
        // Only the size is compared; the position 40, 50 is not checked.
        QCOMPARE(other.size(), QSize(420, 310));
    }

    void mainWindowPlacementAndSplitter()
    {
        QMainWindow main;
        main.resize(640, 480);
        SaveFormPlacement(&main, PlacementKeys::MainForm);
        // A main window stores an additional State value beside its geometry.
        QVERIFY(Store().ValueExists(PlacementKeys::MainForm, QStringLiteral("State")));
        QMainWindow again;
        QVERIFY(LoadFormPlacement(&again, PlacementKeys::MainForm));
        QCOMPARE(again.size(), QSize(640, 480));

        QSplitter splitter;
        // The splitter takes ownership of the widgets, so they need no delete.
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        splitter.resize(300, 100);
        QVERIFY(!LoadSplitterState(&splitter, PlacementKeys::FieldSetupSplitter));
        splitter.setSizes({100, 200});
        // The sizes are read back instead of assuming 100 and 200, because the handle also takes
        // part of the 300 pixels.
        const QList<int> sizes = splitter.sizes();
        SaveSplitterState(&splitter, PlacementKeys::FieldSetupSplitter);
        // The second splitter gets the same number of widgets and the same width, otherwise the
        // restored sizes could not be compared directly.
        QSplitter restored;
        restored.addWidget(new QWidget);
        restored.addWidget(new QWidget);
        restored.resize(300, 100);
        QVERIFY(LoadSplitterState(&restored, PlacementKeys::FieldSetupSplitter));
        QCOMPARE(restored.sizes(), sizes);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
VBX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
