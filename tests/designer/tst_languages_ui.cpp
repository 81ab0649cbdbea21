/*
 * Follows the language files from an application folder to the project's settings: they are
 * listed, chosen in a dialog and stored, and the default language is adjusted to the choice. Most
 * tests first call Install for a folder with just the files they need, then set the project's
 * current list and default, which the listing and the dialog start from. The dialog is operated
 * from a callback that changes its rows and then accepts or rejects it.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/Languages.h"
#include "formats/Qvlanguage.h"
#include <QDir>
#include <QFile>
#include <QTimer>

// The installed language files and the Languages command: the listing, a single
// installed file, the dialog's choice and the default language that follows it.
class TestLanguagesUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    std::unique_ptr<TDesignerProject> P;
    // Ends with a slash, since "languages" is appended to it directly.
    QString AppFolder;

    KXPProject &Prj() const { return *P->App()->Project(); }
    // An application folder of the test's own with the named shipped language files.
    void Install(const QStringList &Files)
    {
        AppFolder = Env.Dir.filePath(QStringLiteral("app%1/").arg(++FCount));
        QDir().mkpath(AppFolder + QStringLiteral("languages"));
        for (const QString &f : Files)
            QVERIFY2(QFile::copy(TestAppFolder() + QStringLiteral("languages/") + f, AppFolder + QStringLiteral("languages/") + f),
                     qPrintable(f));
        // The listing tests pass the folder themselves, but TLanguagesCommand is given only the
        // context, so the folder must be set there too.
        P->Ctx->AppFolder = AppFolder;
    }
    // Qt Test uses one object for all test functions, so the counter keeps rising and each Install
    // gets an empty folder. In a reused one, files of an earlier test would be listed too, and
    // QFile::copy does not overwrite.
    int FCount = 0;

private slots:
    void init()
    {
        Env.Dialogs.Clear();
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("id"), 3, 0, true)})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
    }
    void cleanup() { P.reset(); }

    void shippedLanguagesAreCompleteAndReadable()
    {
        const QStringList files = QDir(TestAppFolder() + QStringLiteral("languages")).entryList({QStringLiteral("*.xml")}, QDir::Files);
        // Without a lower bound an empty folder would pass, as the loop would check nothing.
        QVERIFY(files.size() >= 6);
        for (const QString &f : files) {
            lang::IXMLQvlanguageType l;
            QString error;
            QVERIFY2(lang::LoadQvlanguage(TestAppFolder() + QStringLiteral("languages/") + f, l, error), qPrintable(error));
            // Holds for every shipped file, so a change in the number of entries must be made in
            // all of them and here.
            QCOMPARE(l.Count(), 29);
        }
    }

    void listingIsSortedAndMarksTheChosenFiles()
    {
        // Installed out of order on purpose: the result must be sorted by file name. The
        // upper-case SPANISH.xml in the setting still has to mark spanish.xml.
        Install({QStringLiteral("german.xml"), QStringLiteral("english.xml"), QStringLiteral("spanish.xml")});
        Prj().setLanguageFiles(QStringLiteral("SPANISH.xml,english.xml"));
        const QList<TLanguageFileItem> files = GetLanguageFiles(AppFolder, Prj(), Env.Dialogs);
        QCOMPARE(files.size(), 3);
        QCOMPARE(files[0].FileName, QStringLiteral("english.xml"));
        QCOMPARE(files[1].FileName, QStringLiteral("german.xml"));
        QCOMPARE(files[2].FileName, QStringLiteral("spanish.xml"));
        // The fallback is the opposite of the expected value, so an unset Selected fails the check
        // and cannot pass as the right answer.
        QCOMPARE(files[0].Selected.value_or(!true), true);
        QCOMPARE(files[1].Selected.value_or(!false), false);
        QCOMPARE(files[2].Selected.value_or(!true), true);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void aSingleInstalledFileBecomesTheListAndTheDefault()
    {
        Install({QStringLiteral("italian.xml")});
        // The default names a file that is not installed. With a single file present, listing is
        // not read-only: it writes that file to both settings.
        Prj().setDefaultLanguage(QStringLiteral("english.xml"));
        const QList<TLanguageFileItem> files = GetLanguageFiles(AppFolder, Prj(), Env.Dialogs);
        QCOMPARE(files.size(), 1);
        QCOMPARE(Prj().LanguageFiles(), QStringLiteral("italian.xml"));
        QCOMPARE(Prj().DefaultLanguage(), QStringLiteral("italian.xml"));
        QCOMPARE(files[0].Selected.value_or(!true), true);
    }

    void noFileIsReported()
    {
        // The languages folder is created but stays empty, so the error concerns missing files,
        // not a missing folder.
        Install({});
        QVERIFY(GetLanguageFiles(AppFolder, Prj(), Env.Dialogs).isEmpty());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Text, QStringLiteral("Language files not found in ") + AppFolder + QStringLiteral("languages/."));
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
    }

    void dialogStoresTheChoiceAndTheDefaultFollows()
    {
        Install({QStringLiteral("english.xml"), QStringLiteral("french.xml"), QStringLiteral("portuguese.xml")});
        Prj().setMultiLanguage(true);
        Prj().setLanguageFiles(QStringLiteral("english.xml"));
        Prj().setDefaultLanguage(QStringLiteral("english.xml"));
        TLanguagesCommand cmd(*P->Ctx);
        QStringList captions;
        // Stands in for the user. It notes the rows before changing them, so captions holds the
        // state the dialog opened with, then posts new values and accepts. The rows _0, _1 and _2
        // follow the sorted files: english, french, portuguese.
        cmd.OnDialogShown = [&](TfrmSetting &F) {
            QCOMPARE(F.windowTitle(), QStringLiteral("Languages"));
            for (TPropRow *r : F.Grid()->EditorRows())
                captions << r->Caption + QLatin1Char('=') + r->Text();
            F.Grid()->Model()->PostValue(F.Grid()->Row(QStringLiteral("_0")), QStringLiteral("False"));
            F.Grid()->Model()->PostValue(F.Grid()->Row(QStringLiteral("_1")), QStringLiteral("True"));
            F.Grid()->Model()->PostValue(F.Grid()->Row(QStringLiteral("_2")), QStringLiteral("True"));
            F.accept();
        };
        // A spy counts only signals sent after it is created, so it has to exist before the
        // command runs.
        QSignalSpy changed(&cmd, &TLanguagesCommand::DefaultLanguageChanged);
        QVERIFY(cmd.dxBarBtnLangClick());
        QCOMPARE(captions, QStringList({QStringLiteral("English=True"), QStringLiteral("Français=False"),
                                        QStringLiteral("Português=False")}));
        QCOMPARE(Prj().LanguageFiles(), QStringLiteral("french.xml,portuguese.xml"));
        // english.xml is no longer among the chosen files, so the default moves to the first one
        // that is, and the change is signalled once.
        QCOMPARE(Prj().DefaultLanguage(), QStringLiteral("french.xml"));
        QCOMPARE(changed.count(), 1);

        // Cancel changes nothing.
        cmd.OnDialogShown = [](TfrmSetting &F) {
            // If accepted, this would bring english.xml back into the list; the unchanged setting
            // below shows that the posted value was dropped.
            F.Grid()->Model()->PostValue(F.Grid()->Row(QStringLiteral("_0")), QStringLiteral("True"));
            F.reject();
        };
        QVERIFY(!cmd.dxBarBtnLangClick());
        QCOMPARE(Prj().LanguageFiles(), QStringLiteral("french.xml,portuguese.xml"));
    }

    void defaultStaysWhenMultiLanguageIsOff()
    {
        Prj().setMultiLanguage(false);
        Prj().setDefaultLanguage(QStringLiteral("english.xml"));
        // Neither chosen file is the default, yet with multi-language off the default stays and
        // the result is false. The list is stored all the same, with quotes around the name that
        // contains a blank.
        QVERIFY(!ApplyChosenLanguages(Prj(), {QStringLiteral("german.xml"), QStringLiteral("my file.xml")}));
        QCOMPARE(Prj().DefaultLanguage(), QStringLiteral("english.xml"));
        QCOMPARE(Prj().LanguageFiles(), QStringLiteral("german.xml,\"my file.xml\""));
    }
};

VBX_TEST_MAIN(TestLanguagesUi)
#include "tst_languages_ui.moc"
