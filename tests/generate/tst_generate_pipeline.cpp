// Whole generation runs through the Generate command with the real node.js and
// the program's generator script; the .NET tools are the stand-in on PATH.
#include "testmain.h"
#include "testsupport_generation.h"
#include "app/ProjectController.h"
#include "core/BackgroundWork.h"
#include "core/ScssCompiler.h"
#include "generate/BuildScript.h"
#include "generate/GenerateForm.h"
#include "generate/GenerateRules.h"
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <csignal>

namespace {

// Returns paths relative to Folder, such as "Pages/Index.cshtml". Hidden files are listed too, so
// the checks for leftovers and for passwords see dot files. Links to folders are not followed,
// because the iterator is not given that flag. A folder that does not exist gives an empty list.
QStringList FilesBelow(const QString &Folder)
{
    QStringList files;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(Folder).relativeFilePath(it.next());
    // The iterator promises no order. Sorting lets two listings of the same folder be compared as
    // whole lists, as unreadableTableStopsTheRun does with its before and after.
    files.sort();
    return files;
}

// A generator script of our own under GitPath: "syscode/functions.js".
QString WriteGitGenerator(const QString &Folder, const QString &Script)
{
    // Returns the folder rather than the script's path, because the "GitPath" setting names the
    // folder and the run looks for syscode/functions.js below it.
    WriteFileText(Folder + QStringLiteral("/syscode/functions.js"), Script);
    return Folder;
}

} // namespace

// Each test builds its own TGenerationFixture, changes settings, project or files, and calls
// BtnGenerateClick, which returns after the run has ended. The outcome is then read from
// LastConsoleText, LastRunHasError, ProgressForm, the recorded dialogs and the project folder.
// What has to happen during a run is queued beforehand, by a zero timer or a connection to the
// runner's LineReceived. The tests share Env and process-wide state such as PATH, HOME and the
// working folder, so a test that changes one of these puts it back.
class TestGeneratePipeline : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // QtTest calls this once before the tests, and a skip or failure here keeps all of them from
    // running. Without node a developer's machine skips the class, while a build server that sets
    // CI fails, so the missing tool does not pass unnoticed there.
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("node is not installed");
            QSKIP("node is not installed");
        }
    }

    // QtTest calls this before every test function and again before every data row. Settings,
    // recorded dialogs or prepared answers left by one run would otherwise decide what happens in
    // the next.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void wholeRunWritesProject()
    {
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
        // The file choices of an earlier dialog are kept: Orders has no list page.
        f.Lib().Database()->Table(QStringLiteral("Orders"))->setTblFileOutput(QStringLiteral("list=0"));
        // The counter belongs to the whole process and has already been raised by earlier tests,
        // so the difference across the run is checked and not the value itself.
        const int backgroundRuns = TBackgroundWork::RunCount();

        // The argument false runs without the file dialog; fileDialogChoicesApply passes true to
        // get it.
        f.Gen->BtnGenerateClick(false);
        // The generation script was written away from the window's thread.
        QCOMPARE(TBackgroundWork::RunCount(), backgroundRuns + 1);

        // A run that succeeds asks and reports nothing. If a message box did come up, its text
        // becomes the failure message.
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
        // Taken once after the run and used again below, so the password check reads exactly the
        // files listed here, the log and the style sheets included.
        const QStringList files = FilesBelow(f.ProjectFolder);
        for (const char *file : {"ShopWeb.csproj", "Program.cs", "Database.cs", "appsettings.json", "Properties/launchSettings.json",
                                 "Pages/Index.cshtml", "Pages/Index.cshtml.cs", "Pages/CustomersList.cshtml",
                                 "Pages/CustomersList.cshtml.cs", "Pages/CustomerNamesList.cshtml", "Velobrix.log"})
            QVERIFY2(files.contains(QString::fromLatin1(file)), file);
        // The counterpart to the "list=0" set on Orders before the run: the stored choice counts
        // although no dialog was shown.
        QVERIFY(!files.contains(QStringLiteral("Pages/OrdersList.cshtml")));
        QVERIFY(ReadFileText(f.Path(QStringLiteral("appsettings.json"))).contains(QStringLiteral("shop.db")));
        // The style sheets were compiled from the themes' sources and compressed.
        for (const char *css : {"wwwroot/css/site.css", "wwwroot/css/bootstrap.css", "wwwroot/css/adminlte.css"})
            QVERIFY2(files.contains(QString::fromLatin1(css)), css);
        const QString bootstrap = ReadFileText(f.Path(QStringLiteral("wwwroot/css/bootstrap.css")));
        // The rule without blanks shows compressed output, and the literal #007bff shows that the
        // theme's variables were resolved. Only the start of the sheet is printed on failure, as
        // the whole is one very long line.
        QVERIFY2(bootstrap.contains(QStringLiteral(".btn-primary{color:#fff;background-color:#007bff")), qPrintable(bootstrap.left(400)));
        // Trimmed first, so a line break at the very end is allowed and one between rules is not.
        QVERIFY(!bootstrap.trimmed().contains(QLatin1Char('\n')));

        // The console showed the library's progress, node's lines and the result, then closed.
        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(QStringLiteral("Processing table Customers")), qPrintable(console));
        QVERIFY(console.contains(QStringLiteral("Starting generation...")));
        QVERIFY(console.contains(QStringLiteral("Writing Pages/CustomersList.cshtml")));
        // ESC followed by "[" starts a terminal colour sequence. The text kept from the console
        // must be free of them.
        QVERIFY(!console.contains(QStringLiteral("\x1b[")));
        // The last piece after splitting is the result line only if the console text ends without
        // a line break; with one, the last piece would be empty and this would fail.
        QCOMPARE(console.split('\n').last(), QStringLiteral("Generation completed successfully."));
        QVERIFY(!f.Gen->LastRunHasError);
        // ProgressForm() gives null once the console has closed itself after a good run. After an
        // error the form is still there, which failingGenerator relies on.
        QVERIFY(!f.Gen->ProgressForm());
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
        QVERIFY(!f.Gen->IsRunning());

        // The .NET tools' version is stored; the password is in no file.
        QCOMPARE(f.Lib().GetSetting(QStringLiteral("DotNetCliVersion")).toString(), QStringLiteral("3.1.100"));
        QCOMPARE(f.Lib().GetSetting(QStringLiteral("UseCsProj")).toBool(), true);
        QCOMPARE(f.Project().DestinationFolder(), f.ProjectFolder);
        // Every file of the listing is searched, not just appsettings.json, since the connection's
        // password could also slip into the log or a page.
        for (const QString &file : files)
            QVERIFY(!ReadFileText(f.Path(file)).contains(QStringLiteral("Db-Pa55-never-written")));
        // No generation script is left in the temporary folder.
        QVERIFY(QDir::temp().entryList({QStringLiteral("velobrix-script-*.json")}).isEmpty());
    }

    // Covers the way a choice travels: a click in the dialog is stored on the table as text, and
    // the run reads that text to leave a page out. A second run through "Generate All Scripts"
    // then shows that the stored choice is passed over without being lost.
    void fileDialogChoicesApply()
    {
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        // Stays false if the timer finds no TfrmGenerate as the active modal window. Without the
        // flag the checks inside the lambda could be skipped and the test would still pass.
        bool dialogSeen = false;
        // The dialog comes up modal: untick the list page of Customers and press Generate.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<TfrmGenerate *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialogSeen = true;
            QCOMPARE(dialog->Item(0)->text(fcFile), QStringLiteral("Customers"));
            // Calls the mouse handler directly with the output column, so the test does not depend
            // on where the cell is drawn on screen.
            dialog->tlGenerateMouseUp(0, 0, fcOutput);
            dialog->btnOK->click();
        });
        // This call blocks while the dialog is open. The timer therefore has to be set before it,
        // and fires inside the dialog's own event loop.
        f.Gen->BtnGenerateClick(true);
        QVERIFY(dialogSeen);
        // The dialog stores the choice in the same form that wholeRunWritesProject sets by hand:
        // "list=0" for a list page switched off.
        QCOMPARE(f.Lib().Database()->Table(QStringLiteral("Customers"))->TblFileOutput(), QStringLiteral("list=0"));
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("Pages/CustomersList.cshtml"))));
        // The choice holds for one object only, so the view CustomerNames still gets its list
        // page.
        QVERIFY(QFile::exists(f.Path(QStringLiteral("Pages/CustomerNamesList.cshtml"))));

        // "Generate All Scripts" ignores the choices, and leaves "GenAll" off.
        f.Gen->dxBarBtnGenerateAllClick();
        // The same file was absent after the run before, and the table still carries "list=0", so
        // its presence comes from this run.
        QVERIFY(QFile::exists(f.Path(QStringLiteral("Pages/CustomersList.cshtml"))));
        // The wish to generate all lasts for one run. Left on in the settings, it would make later
        // runs pass over the file choices as well.
        QCOMPARE(f.Lib().GetSetting(QStringLiteral("GenAll")).toBool(), false);
        QCOMPARE(f.Form->PageControl2->currentWidget(), f.Form->TabGenerate);
    }

    // Cancel ends the run before anything is written, yet it does not take back clicks made in the
    // dialog, because these are stored on the table at once and not on OK.
    void dialogCancelGeneratesNothing()
    {
        TGenerationFixture f;
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<TfrmGenerate *>(QApplication::activeModalWidget())) {
                dialog->tlGenerateMouseUp(0, 0, fcOutput);
                dialog->btnCancel->click();
            }
        });
        f.Gen->BtnGenerateClick(true);
        // Program.cs is written by every full run whatever pages are chosen, as in the tests above
        // and below, so its absence shows that no generation took place.
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("Program.cs"))));
        // The choice made before Cancel is kept for the next run.
        QVERIFY(!f.Lib().Database()->Table(QStringLiteral("Customers"))->TblFileOutput().isEmpty());
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
    }

    // Each row pairs a generator script with text that must turn up on the console. An empty
    // script selects the program's own generator with a damaged template package.
    void failingGenerator_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("line");
        // Sets process.exitCode and does not call process.exit(), so node ends by itself after its
        // output has been written and the error line is not cut off.
        QTest::newRow("error line") << "console.log('Writing'); console.error('Error: The template is broken.'); process.exitCode = 1;"
                                    << "Error: The template is broken.";
        // The generator prints nothing wrong here and ends with code 3. The program has to notice
        // the code and write an error line of its own, or the run would look successful.
        QTest::newRow("silent exit code") << "console.log('Writing'); process.exitCode = 3;"
                                          << "Error: The generator ended with exit code 3.";
        // Nothing catches the exception, so node prints the stack trace to its error output and
        // ends with a failure code. The message line must reach the console like the generator's
        // own errors.
        QTest::newRow("exception") << "function f() { throw new TypeError('x is undefined'); } f();"
                                   << "TypeError: x is undefined";
        // The program's own generator on a template package that is no zip file.
        QTest::newRow("damaged template package") << QString() << "is not a valid zip file.";
    }

    // However the generator fails, the run must end the same way: the reason on the console, the
    // closing line about errors, LastRunHasError set, and the window ready for another run.
    void failingGenerator()
    {
        QFETCH(QString, script);
        QFETCH(QString, line);
        TGenerationFixture f;
        if (script.isEmpty()) {
            const QString damaged = f.Dir.filePath(QStringLiteral("damaged.zip"));
            // The first four bytes are the signature of a zip entry and the rest is no archive, so
            // looking at the start of the file is not enough to refuse it. The blank after \x04
            // also ends the hex escape; a "c" right behind it would be read as one more digit.
            WriteFileText(damaged, QStringLiteral("PK\x03\x04 cut short"));
            f.Gen->TemplateFileOpenEdit->setText(damaged);
        } else {
            // With "GitPath" set, the run starts the script below that folder in place of the
            // program's generator, which lets a test decide exactly what node does.
            const QString git = WriteGitGenerator(f.Dir.filePath(QStringLiteral("git")), script);
            TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), git);
        }
        f.Gen->BtnGenerateClick(false);
        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(line), qPrintable(console));
        QCOMPARE(console.split('\n').last(),
                 QStringLiteral("Generation completed, please scroll up (if necessary) to check error(s) highlighted in red."));
        QVERIFY(f.Gen->LastRunHasError);
        // The console stays, with Close; its bar, full once the generation script
        // was written, shows nothing of a generator that wrote no file.
        QVERIFY(f.Gen->ProgressForm());
        QCOMPARE(f.Gen->ProgressForm()->ProgressBar1->value(), 0);
        QCOMPARE(f.Gen->ProgressForm()->btnCancel->text(), QStringLiteral("Close"));
        QVERIFY(f.Gen->ProgressForm()->btnCancel->isEnabled());
        // A failed run must not leave the Generate button locked, or the user could not try again
        // after mending the cause.
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
    }

    // The script reports its own circumstances: the options node was started with, the number of
    // arguments, the working folder and the password variable. The console text then shows how the
    // program built the call.
    void gitPathGeneratorGetsItsArguments()
    {
        TGenerationFixture f;
        // execArgv holds the options given to node before the script name. argv counts node, the
        // script and what follows, so a length of 3 means one argument for the script. For the
        // password only the result of a comparison is printed, which keeps the password itself off
        // the console.
        const QString git = WriteGitGenerator(
            f.Dir.filePath(QStringLiteral("git")),
            QStringLiteral("console.log('argv ' + JSON.stringify(process.execArgv) + ' ' + process.argv.length);"
                           "console.log('cwd ' + process.cwd());"
                           "console.log('pw ' + (process.env.VBX_DB_PASSWORD === 'Db-Pa55-never-written'));"));
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), git);
        // Only the leading number may be used: "2048MB --inspect" must become
        // --max_old_space_size=2048. If the text were passed on whole, a setting could add further
        // options to node's command line.
        f.Lib().SetSetting(QStringLiteral("NodeMaxOldSpaceSize"), QStringLiteral("2048MB --inspect"));
        f.Lib().SetSetting(QStringLiteral("NodeGarbageCollection"), QStringLiteral("True"));
        f.Gen->BtnGenerateClick(false);
        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(QStringLiteral("argv [\"--max_old_space_size=2048\",\"--expose-gc\"] 3")), qPrintable(console));
        // node prints its working folder without a closing slash or doubled slashes, so the
        // expected path is cleaned to the same form before the comparison.
        QVERIFY(console.contains(QStringLiteral("cwd ") + QDir::cleanPath(TestAppFolder() + QStringLiteral("node"))));
        QVERIFY(console.contains(QStringLiteral("pw true")));
        QVERIFY(console.endsWith(QStringLiteral("Generation completed successfully.")));
    }

    // Presses Cancel while the generator is alive but silent, so the run has to end the process
    // itself and cannot just wait for its next line.
    void cancelEndsSleepingGenerator()
    {
        TGenerationFixture f;
        const QString git = WriteGitGenerator(f.Dir.filePath(QStringLiteral("git")),
                                              QStringLiteral("console.log('sleeping'); setTimeout(() => {}, 60000);"));
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), git);
        // The script's line proves that node is running before Cancel is pressed. The click is put
        // off with a zero timer so that it does not run inside the delivery of the runner's
        // signal.
        connect(f.Gen->Runner(), &TProcessRunner::LineReceived, this, [&](const QString &Line) {
            if (Line == QLatin1String("sleeping"))
                QTimer::singleShot(0, this, [&] { f.Gen->ProgressForm()->btnCancel->click(); });
        });
        QElapsedTimer timer;
        timer.start();
        f.Gen->BtnGenerateClick(false);
        // The script would end by itself after 60000 ms. Staying below 30000 ms therefore means it
        // was stopped, with plenty of room for a slow machine.
        QVERIFY2(timer.elapsed() < 30000, "the generator was not ended");
        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(QStringLiteral("Error: Generation aborted by user.")), qPrintable(console));
        // Checks the common start of both closing lines, so a cancelled run reports neither
        // success nor completion with errors.
        QVERIFY(!console.contains(QStringLiteral("Generation completed")));
        QVERIFY(f.Gen->ProgressForm());
        QCOMPARE(f.Gen->ProgressForm()->btnCancel->text(), QStringLiteral("Close"));
        // The flag is still set after the run has ended, which lets a caller tell a cancelled run
        // from a finished one.
        QVERIFY(f.Lib().Aborted());
        QVERIFY(!f.Gen->IsRunning());
        // A cancelled run writes no style sheet, and fills no theme colour in.
        QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("wwwroot"))));
        QVERIFY(f.Lib().GetSetting(QStringLiteral("ThemePrimary")).toString().isEmpty());
    }

    // The window keeps working while the generator runs. A project made (or opened,
    // or closed) meanwhile is not the run's: the rest of the run is not done to it,
    // and the run's own project folder keeps its project file.
    void otherProjectDuringTheRun()
    {
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        // The file is the signal between test and generator: the script looks for it every 10 ms
        // and ends once it exists. This holds the run open for as long as the project needs to be
        // replaced.
        const QString flag = f.Dir.filePath(QStringLiteral("go-on"));
        // The path goes into the script as a JavaScript string. Written as a compact JSON array it
        // reads ["/tmp/x/go-on"]; dropping the first and last character leaves "/tmp/x/go-on" with
        // its quotes and with special characters escaped.
        const QString git = WriteGitGenerator(
            f.Dir.filePath(QStringLiteral("git")),
            QStringLiteral("const fs = require('fs'); console.log('ready');\n"
                           "const t = setInterval(() => { if (fs.existsSync(%1)) { clearInterval(t); console.log('done'); } }, 10);")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{flag}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), git);
        // Lies there before the run, so the check at the end can tell whether the tidying of old
        // project files was still carried out on this folder.
        QVERIFY(WriteFileText(f.Path(QStringLiteral("ShopWeb.csproj")), QStringLiteral("<Project />")));
        // An unchanged project would be replaced without a word. Marked as modified, FileNew has
        // to ask about saving, and the answer prepared next is used for that question.
        f.Lib().SetModified(true);
        Env.Dialogs.Answer(mrNo);   // do not save the run's project
        connect(f.Gen->Runner(), &TProcessRunner::LineReceived, this, [&](const QString &Line) {
            if (Line == QLatin1String("ready"))
                QTimer::singleShot(0, this, [&] {
                    // The new project must be in place before the flag file is written. The other
                    // way round, the generator could end and the run go on while the old project
                    // is still the current one.
                    f.Form->Project()->FileNew();
                    WriteFileText(flag, QStringLiteral("x"));
                });
        });
        f.Gen->BtnGenerateClick(false);

        QVERIFY(f.Lib().Project()->CsProjName().isEmpty());   // the new project
        QVERIFY(QFile::exists(f.Path(QStringLiteral("ShopWeb.csproj"))));
        // The style sheets are written after the generator has ended, and by then the project is
        // no longer the run's, so not even their folder may appear.
        QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("wwwroot"))));
        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(QStringLiteral("Error: ") + GenerateTexts::ProjectReplaced), qPrintable(console));
        QVERIFY(!console.contains(QStringLiteral("Generation completed")));
        QVERIFY(f.Gen->LastRunHasError);
        QVERIFY(!f.Gen->IsRunning());
        // Comparing the whole list shows that saving was asked about once and that the replaced
        // project brings a console line but no message box of its own.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Do you want to save the current project shop?")});
    }

    // A style sheet that does not compile is an error of the run: its message on the
    // console and in a message box, the run completes with errors, and the sheet of
    // the last good run stays. The same on a first run and on a run whose sheets
    // compiled while the generator ran.
    void brokenStyleSheetFailsTheRun_data()
    {
        QTest::addColumn<bool>("again");
        QTest::newRow("first run") << false;
        QTest::newRow("after a good run") << true;
    }
    // Breaks the user's styles only. The failure must therefore stop site.css alone, while the two
    // sheets that do not contain these styles are still written.
    void brokenStyleSheetFailsTheRun()
    {
        QFETCH(bool, again);
        TGenerationFixture f;
        // The good run leaves compiled sheets behind and must itself be free of errors, or the
        // second run's error could not be put down to the broken style.
        if (again) {
            f.Gen->BtnGenerateClick(false);
            QVERIFY2(!f.Gen->LastRunHasError, qPrintable(f.Gen->LastConsoleText));
        }
        // A marker that no compiler would produce. If site.css were emptied or rewritten by the
        // failed compile, the comparison at the end would show it.
        WriteFileText(f.Path(QStringLiteral("wwwroot/css/site.css")), QStringLiteral("kept"));
        // The syntax is valid but the variable is defined nowhere, so the error comes from the
        // compiler's evaluation and carries the text "Undefined variable" looked for below.
        f.Project().setUserStyles(QStringLiteral(".mine { color: $nowhere; }"));
        f.Gen->BtnGenerateClick(false);

        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(QStringLiteral("Error: Failed to compile .scss file. ")), qPrintable(console));
        QVERIFY2(console.contains(QStringLiteral("Undefined variable")), qPrintable(console));
        QCOMPARE(console.split('\n').last(), GenerateTexts::CompletedWithErrors);
        QVERIFY(f.Gen->LastRunHasError);
        // The error is shown once in a message box, although the same text also appears on the
        // console.
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().startsWith(ScssTexts::CompileFailed), qPrintable(Env.Dialogs.Texts().first()));
        QCOMPARE(ReadFileText(f.Path(QStringLiteral("wwwroot/css/site.css"))), QStringLiteral("kept"));
        QVERIFY(QFileInfo(f.Path(QStringLiteral("wwwroot/css/bootstrap.css"))).size() > 0);
        QVERIFY(QFileInfo(f.Path(QStringLiteral("wwwroot/css/adminlte.css"))).size() > 0);
    }

    // A project that loads its tables dynamically: the run reads each object it
    // generates once, on its worker, a console line each, and generates it whole.
    void dynamicProjectReadsWhatItGenerates()
    {
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        // An empty string means success. The text is kept in f.Error so that the reason can be
        // printed when the connection fails.
        QVERIFY2((f.Error = f.ConnectDynamically()).isEmpty(), qPrintable(f.Error));
        KXPDatabase &db = *f.Lib().Database();
        // The objects must be known by name and not yet loaded, or the reading done by the run
        // could not be observed.
        for (const char *name : {"Customers", "Orders", "CustomerNames"})
            QVERIFY2(db.Table(QLatin1String(name)) && !db.Table(QLatin1String(name))->TblLoaded(), name);
        // An object not generated is not read.
        db.Table(QStringLiteral("Orders"))->setTblGen(false);
        const int backgroundRuns = TBackgroundWork::RunCount();

        f.Gen->BtnGenerateClick(false);

        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(!f.Gen->LastRunHasError, qPrintable(console));
        QCOMPARE(console.split('\n').last(), QStringLiteral("Generation completed successfully."));
        // A count and not a mere search: a second reading of the same table would leave two lines
        // and fail here.
        QCOMPARE(console.count(QStringLiteral("Reading table Customers...")), 1);
        QCOMPARE(console.count(QStringLiteral("Reading view CustomerNames...")), 1);
        QVERIFY(!console.contains(QStringLiteral("Reading table Orders")));
        // Read before the script was written, away from the window's thread.
        QVERIFY(console.indexOf(QStringLiteral("Reading table Customers...")) < console.indexOf(QStringLiteral("Processing table Customers")));
        // Two runs in the background, one to read the objects and one to write the generation
        // script. A project with its tables already loaded needs only the second, as in
        // wholeRunWritesProject.
        QCOMPARE(TBackgroundWork::RunCount(), backgroundRuns + 2);
        QVERIFY(db.Table(QStringLiteral("Customers"))->TblLoaded());
        // The lists are compared in order, so the fields must also come in the order of the
        // table's columns.
        QCOMPARE(db.Table(QStringLiteral("Customers"))->LoadedFields()->Names(), (QStringList{"CustomerID", "Name", "City"}));
        QVERIFY(db.Table(QStringLiteral("CustomerNames"))->TblLoaded());
        QVERIFY(!db.Table(QStringLiteral("Orders"))->TblLoaded());
        // The pages have the fields read.
        QVERIFY2(ReadFileText(f.Path(QStringLiteral("Pages/CustomersList.cshtml"))).contains(QStringLiteral("City")),
                 qPrintable(ReadFileText(f.Path(QStringLiteral("Pages/CustomersList.cshtml")))));
    }

    // A table to generate that the database can no longer give (dropped or renamed
    // since the project listed it) stops the run with its name and the reason,
    // before anything is written or cleared.
    void unreadableTableStopsTheRun_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::newRow("dropped") << "DROP TABLE Orders";
        QTest::newRow("renamed") << "ALTER TABLE Orders RENAME TO OldOrders";
    }

    void unreadableTableStopsTheRun()
    {
        QFETCH(QString, statement);
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        QVERIFY2((f.Error = f.ConnectDynamically()).isEmpty(), qPrintable(f.Error));
        // The project must have listed Orders before the database changes. Otherwise the run would
        // have no such table to read and nothing to fail on.
        QVERIFY(f.Lib().Database()->Table(QStringLiteral("Orders")));
        // Changes the database file behind the project's back; an empty result means the statement
        // went through.
        QVERIFY(WriteSqliteFile(f.DbFile, {statement}).isEmpty());
        // An earlier run's file, named in its log, with "Clear project folder first" on.
        const QString old = f.Path(QStringLiteral("Pages/OldList.cshtml"));
        QVERIFY(WriteFileText(old, QStringLiteral("old")));
        // The log is what the clearing goes by, so naming the old page there makes it a file that
        // would be deleted if the run got as far as clearing.
        QVERIFY(WriteFileText(f.Path(QStringLiteral("Velobrix.log")), old + QLatin1Char('\n')));
        f.Gen->chkClearFolder->setChecked(true);
        // Taken after the old page and the log were put in place, so both must still be listed
        // when the run has stopped.
        const QStringList before = FilesBelow(f.ProjectFolder);

        f.Gen->BtnGenerateClick(false);

        const QString console = f.Gen->LastConsoleText;
        // Customers is read first and without trouble, then Orders fails. The two lines follow
        // each other directly, and the error is the last line of the console.
        QVERIFY2(console.contains(QStringLiteral("Reading table Customers...\nReading table Orders...")), qPrintable(console));
        QCOMPARE(console.split('\n').last(),
                 QStringLiteral("Error: Failed to read table Orders: Table \"Orders\" was not found in the database."));
        QVERIFY(!console.contains(QStringLiteral("Starting generation...")));
        QVERIFY(!console.contains(QStringLiteral("Generation completed")));
        QVERIFY(f.Gen->LastRunHasError);
        QVERIFY(f.Gen->ProgressForm());
        QCOMPARE(f.Gen->ProgressForm()->btnCancel->text(), QStringLiteral("Close"));
        // Saves a picture of the console when VBX_SCREENSHOTS names a folder. The row's name is
        // part of the file name, so the second row does not overwrite the first.
        if (const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS"); !shots.isEmpty())
            QVERIFY(f.Gen->ProgressForm()->grab().save(shots + QStringLiteral("/console-unreadable-%1.png").arg(QTest::currentDataTag())));
        // Nothing written, nothing cleared, no generation script.
        QCOMPARE(FilesBelow(f.ProjectFolder), before);
        QVERIFY(QDir::temp().entryList({QStringLiteral("velobrix-script-*.json")}).isEmpty());
        // The object keeps what it had; the project's last error is not the table's.
        QVERIFY(!f.Lib().Database()->Table(QStringLiteral("Orders"))->TblLoaded());
        // What was read before the failure is kept: Customers stays loaded although the run
        // stopped at the next table.
        QVERIFY(f.Lib().Database()->Table(QStringLiteral("Customers"))->TblLoaded());
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
    }

    // With "Clear project folder first" the log of the last run decides what is deleted. A line
    // counts only if its path really lies in the project folder; other lines are neither acted on
    // nor dropped from the log.
    void clearingKeepsLinesOutsideTheFolder()
    {
        TGenerationFixture f;
        // The first run provides a genuine log and genuine files, to which the test then adds its
        // own lines.
        f.Gen->BtnGenerateClick(false);
        QVERIFY(QFile::exists(f.Path(QStringLiteral("Program.cs"))));
        // An old page of the last run, a file elsewhere and a path that only seems to lie below.
        const QString old = f.Path(QStringLiteral("Pages/OldList.cshtml"));
        const QString outside = f.Dir.filePath(QStringLiteral("elsewhere/keep.txt"));
        QVERIFY(WriteFileText(old, QStringLiteral("old")));
        QVERIFY(WriteFileText(outside, QStringLiteral("keep")));
        // The text begins with the project folder, but ".." leads out of it again. Comparing the
        // beginnings of the paths without resolving them first would take it for a file inside.
        const QString escape = f.ProjectFolder + QStringLiteral("../elsewhere/keep.txt");
        const QString log = f.Path(QStringLiteral("Velobrix.log"));
        // The added lines cover one old page inside, an empty line, a line of blanks, a file
        // outside and the path that leads out. The real lines of the first run stay in front.
        QVERIFY(WriteFileText(log, ReadFileText(log) + old + "\n\n   \n" + outside + "\n" + escape + "\n"));
        f.Gen->chkClearFolder->setChecked(true);

        f.Gen->BtnGenerateClick(false);

        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(outside));
        const QStringList lines = ReadFileText(log).split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.contains(outside));
        QVERIFY(lines.contains(escape));
        // A deleted file must also leave the log. The foreign lines stay in it, since their files
        // were not touched.
        QVERIFY(!lines.contains(old));
        QVERIFY(!ReadFileText(log).contains(QStringLiteral("\n\n")));
        // This run's files are there again.
        QVERIFY(lines.contains(QDir::cleanPath(f.Path(QStringLiteral("Program.cs")))));
        QVERIFY(QFile::exists(f.Path(QStringLiteral("Program.cs"))));
    }

    // The second row has no project-file name, so the name comes from the project itself: "shop"
    // gives shop.csproj.
    void staleProjectFilesGo_data()
    {
        QTest::addColumn<QString>("csProjName");
        QTest::addColumn<QString>("projectFile");
        QTest::newRow("own project-file name") << "ShopWeb" << "ShopWeb.csproj";
        // Without one the project file is named after the project, and an earlier
        // project file (of the project under another name) would break the build.
        QTest::newRow("named after the project") << "" << "shop.csproj";
    }

    void staleProjectFilesGo()
    {
        QFETCH(QString, csProjName);
        QFETCH(QString, projectFile);
        TGenerationFixture f;
        f.Project().setCsProjName(csProjName);
        // One other .csproj, a project.json and an .xproj must go although the test does not ask
        // for the folder to be cleared. The hidden file marks the limit of this tidying: a name
        // that starts with a dot is left alone.
        for (const char *file : {"Old.csproj", "project.json", "web.xproj", ".hidden.xproj"})
            QVERIFY(WriteFileText(f.Path(QString::fromLatin1(file)), QStringLiteral("x")));
        f.Gen->BtnGenerateClick(false);
        QVERIFY(QFile::exists(f.Path(projectFile)));
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("Old.csproj"))));
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("project.json"))));
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("web.xproj"))));
        QVERIFY(QFile::exists(f.Path(QStringLiteral(".hidden.xproj"))));
    }

    // Follows a publish from the question about the old output through to the commands given to
    // dotnet, with an output name that contains a blank and ends in a slash.
    void buildAndPublish()
    {
        TGenerationFixture f;
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        f.Lib().SetSetting(QStringLiteral("PublishOutput"), QStringLiteral("out dir/"));
        f.Lib().SetSetting(QStringLiteral("PublishConfiguration"), QStringLiteral("Release"));
        f.Gen->chkPublish->setChecked(true);
        // An earlier publish is cleared after the question.
        QVERIFY(WriteFileText(f.Path(QStringLiteral("bin/output/old.dll")), QStringLiteral("x")));
        // The answer has to be ready before the run, because the question comes up while
        // BtnGenerateClick is still at work.
        Env.Dialogs.Answer(mrOk);
        // Forgets what dotnet was called with while the fixture was being set up, so the list read
        // later belongs to this run.
        f.Dotnet.ClearCalls();

        f.Gen->BtnGenerateClick(false);

        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Output folder %1bin is not empty, it will be cleared first. "
                                                                 "If the web application is running, stop it first and then click OK to continue.")
                                                      .arg(f.ProjectFolder)});
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("bin/output/old.dll"))));
        const QString console = f.Gen->LastConsoleText;
        QVERIFY2(console.contains(QStringLiteral("The project will now be built and published.")), qPrintable(console));
        QVERIFY(console.contains(QStringLiteral("Project has been published to out dir/.")));
        QVERIFY(!f.Gen->LastRunHasError);
        QVERIFY(QFile::exists(f.Path(QStringLiteral("build.sh"))));
        const QList<QStringList> calls = f.Dotnet.Calls();
        // The checks below index from the end, so the list must be long enough first. The last
        // three calls have a fixed order: version, build, publish.
        QVERIFY2(calls.size() >= 4, qPrintable(QString::number(calls.size())));
        QCOMPARE(calls.at(calls.size() - 3), QStringList{"--info"});
        QCOMPARE(calls.at(calls.size() - 2), QStringList{"build"});
        // "out dir/" arrives as the single argument "out dir": the blank does not split it and the
        // closing slash is gone.
        QCOMPARE(calls.last(), (QStringList{"publish", "-o", "out dir", "-c", "Release"}));
    }

    // "Clear project folder first" with wwwroot a link to a folder elsewhere: the
    // folders it leads to stay.
    void clearingLeavesLinkedWwwroot()
    {
        TGenerationFixture f;
        const QString elsewhere = f.Dir.filePath(QStringLiteral("shared-www"));
        for (const char *sub : {"filemanager", "ckeditor", "tinymce"})
            QVERIFY(WriteFileText(elsewhere + QLatin1Char('/') + QLatin1String(sub) + QStringLiteral("/keep.js"), QStringLiteral("keep")));
        // The link can only be made inside a folder that exists, and no run has created the
        // project folder yet.
        QVERIFY(QDir().mkpath(f.ProjectFolder));
        QVERIFY(QFile::link(elsewhere, f.Path(QStringLiteral("wwwroot"))));
        f.Gen->chkClearFolder->setChecked(true);

        f.Gen->BtnGenerateClick(false);

        for (const char *sub : {"filemanager", "ckeditor", "tinymce"})
            QVERIFY2(QFile::exists(elsewhere + QLatin1Char('/') + QLatin1String(sub) + QStringLiteral("/keep.js")), sub);
    }

    // The publish output folder: a relative one lies in the project folder, and
    // once the user has agreed it is cleared: every file and folder in it goes; a
    // link in it is removed, what it leads to stays.
    void publishFolderRelativeToProject()
    {
        TGenerationFixture f;
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        // A bare relative name. It has to be resolved against the project folder, wherever the
        // program was started.
        f.Lib().SetSetting(QStringLiteral("PublishOutputFolder"), QStringLiteral("pub"));
        f.Gen->chkPublish->setChecked(true);
        QVERIFY(WriteFileText(f.Path(QStringLiteral("pub/output/old.dll")), QStringLiteral("x")));
        QVERIFY(WriteFileText(f.Path(QStringLiteral("pub/notes.txt")), QStringLiteral("mine")));
        // Hidden files and nested folders need handling of their own when a folder is emptied, so
        // the test puts in one of each.
        QVERIFY(WriteFileText(f.Path(QStringLiteral("pub/.hidden")), QStringLiteral("x")));
        QVERIFY(WriteFileText(f.Path(QStringLiteral("pub/runtimes/linux/lib.so")), QStringLiteral("x")));
        const QString outside = f.Dir.filePath(QStringLiteral("shared-lib"));
        QVERIFY(WriteFileText(outside + QStringLiteral("/keep.dll"), QStringLiteral("keep")));
        // One link leads to a folder and one to a file. A clearing that followed the first would
        // delete keep.dll in the folder outside.
        QVERIFY(QFile::link(outside, f.Path(QStringLiteral("pub/linked"))));
        QVERIFY(QFile::link(outside + QStringLiteral("/keep.dll"), f.Path(QStringLiteral("pub/linked.dll"))));
        // The same relative path in the working folder is not the project's.
        QTemporaryDir work;
        // A second pub/output below the working folder is the trap: if the relative path were
        // resolved against the current folder, this file would be the one deleted.
        QVERIFY(WriteFileText(work.filePath(QStringLiteral("pub/output/other.dll")), QStringLiteral("x")));
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(work.path());
        Env.Dialogs.Answer(mrOk);

        f.Gen->BtnGenerateClick(false);
        // Put back before the first check, because a failing check returns at once and would leave
        // later tests in a temporary folder that is about to be removed.
        QDir::setCurrent(cwd);

        // value(0) gives an empty string when no dialog was shown, so a missing question fails the
        // comparison and does not read past the end of the list.
        QCOMPARE(Env.Dialogs.Texts().value(0), QStringLiteral("Output folder %1pub is not empty, it will be cleared first. "
                                                              "If the web application is running, stop it first and then click OK to continue.")
                                                   .arg(f.ProjectFolder));
        QVERIFY2(f.Gen->LastConsoleText.contains(QStringLiteral("Project has been published to")), qPrintable(f.Gen->LastConsoleText));
        QVERIFY(QFileInfo(f.Path(QStringLiteral("pub"))).isDir());
        // The folder itself remains and only its contents go. The Hidden and System filters make
        // the listing include dot files and links whose target is missing, so nothing left behind
        // escapes it.
        QCOMPARE(QDir(f.Path(QStringLiteral("pub"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(ReadFileText(outside + QStringLiteral("/keep.dll")), QStringLiteral("keep"));
        QVERIFY(QFile::exists(work.filePath(QStringLiteral("pub/output/other.dll"))));
    }

    // A publish folder that is the home folder (here a stand-in) holding "output/":
    // refused with a message, nothing deleted.
    void publishFolderOfHomeIsRefused_data()
    {
        // The real paths are known only when the fixture has made its temporary folder, so the
        // rows hold placeholders that the test replaces.
        QTest::addColumn<QString>("setting");   // {home}, {project}
        QTest::addColumn<QString>("reason");
        QTest::newRow("home") << "{home}" << "it is the home folder or holds it.";
        // The folder above home also contains the folder of the project file, yet the reason given
        // must be the one about home.
        QTest::newRow("above home") << "{home}/.." << "it is the home folder or holds it.";
        QTest::newRow("project folder") << "{project}" << "it is the project folder or holds it.";
        QTest::newRow("project file's folder") << "{file}" << "it holds the project file.";
    }

    // Each refused folder really contains "output/" and the answer to the question is prepared as
    // OK. If a check were lost, the clearing would go ahead and the kept files would show it.
    void publishFolderOfHomeIsRefused()
    {
        QFETCH(QString, setting);
        QFETCH(QString, reason);
        TGenerationFixture f;
        const QString home = f.Dir.filePath(QStringLiteral("home"));
        QVERIFY(WriteFileText(home + QStringLiteral("/output/thesis.odt"), QStringLiteral("years of work")));
        QVERIFY(WriteFileText(f.Path(QStringLiteral("output/keep.txt")), QStringLiteral("x")));
        const QByteArray oldHome = qgetenv("HOME");
        // Moves home to a folder of the test's own, so no row can touch the real one. On Unix, Qt
        // takes the home folder from this variable.
        qputenv("HOME", home.toLocal8Bit());
        // The project file lies in a folder of its own beside the project folder.
        const QString files = f.Dir.filePath(QStringLiteral("projects"));
        QVERIFY(WriteFileText(files + QStringLiteral("/output/notes.txt"), QStringLiteral("x")));
        f.Ctx.ProjectFileName = files + QStringLiteral("/shop.kxz");
        // Each row contains one placeholder, so the order of the replacements does not matter.
        // "{home}/.." becomes the path of home followed by "/..".
        setting.replace(QStringLiteral("{home}"), home).replace(QStringLiteral("{project}"), f.ProjectFolder).replace(QStringLiteral("{file}"), files);
        // Makes sure that the folder named by the row has an "output" folder in it; for the row
        // above home nothing has created one so far.
        QVERIFY(QDir().mkpath(setting + QStringLiteral("/output")));
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        f.Lib().SetSetting(QStringLiteral("PublishOutputFolder"), setting);
        f.Gen->chkPublish->setChecked(true);
        Env.Dialogs.Answer(mrOk);

        f.Gen->BtnGenerateClick(false);
        // Restored before any check can return early, for the same reason as the working folder in
        // the test before.
        qputenv("HOME", oldHome);

        QVERIFY(QFile::exists(home + QStringLiteral("/output/thesis.odt")));
        QVERIFY(QFile::exists(f.Path(QStringLiteral("output/keep.txt"))));
        QVERIFY(QFile::exists(files + QStringLiteral("/output/notes.txt")));
        const QStringList texts = Env.Dialogs.Texts();
        // The message names the cleaned full path, so for the row above home it shows the parent
        // folder and not a path with "..".
        const QString expected = QStringLiteral("The publish output folder %1 is not cleared: %2")
                                     .arg(QDir::cleanPath(QDir(setting).absolutePath()), reason);
        // Refused before the question is asked, and the run builds nothing.
        QCOMPARE(texts, QStringList{expected});
        QVERIFY2(f.Gen->LastConsoleText.contains(expected), qPrintable(f.Gen->LastConsoleText));
        // Other calls, such as the one for the version, are allowed; what must not appear is a
        // publish into a folder that was refused.
        for (const QStringList &call : f.Dotnet.Calls())
            QVERIFY(!call.contains(QStringLiteral("publish")));
    }

    void failedBuildIsReported()
    {
        TGenerationFixture f;
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        // Tells the fixture's dotnet to fail on "build". The setting takes effect when Write()
        // puts the program on disk again, so that has to come before the run.
        f.Dotnet.FailCommand = QStringLiteral("build");
        QVERIFY(f.Dotnet.Write());
        f.Gen->chkPublish->setChecked(true);
        f.Gen->BtnGenerateClick(false);
        const QString console = f.Gen->LastConsoleText;
        // The compiler's own error line must reach the console, not only the program's summary, as
        // it tells the user what to mend.
        QVERIFY2(console.contains(QStringLiteral("error CS1002")), qPrintable(console));
        QVERIFY(console.contains(QStringLiteral("Error: Failed to publish project.")));
        QVERIFY(f.Gen->ProgressForm());
        // A failed build must open no browser page.
        QVERIFY(Env.Dialogs.OpenedUrls.isEmpty());
    }

    void browseOther()
    {
        TGenerationFixture f;
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        f.Gen->chkbxBrowse->setChecked(true);
        f.Gen->rbOther->setChecked(true);
        f.Gen->edTestingURL->setText(QStringLiteral("http://localhost:8080/shop"));
        f.Gen->BtnGenerateClick(false);
        // The address is opened once and exactly as typed, with its port and path.
        QCOMPARE(Env.Dialogs.OpenedUrls, QList<QUrl>{QUrl(QStringLiteral("http://localhost:8080/shop"))});
        // Browsing alone asks for a build but not for a publish, which the wording of this line
        // shows.
        QVERIFY(f.Gen->LastConsoleText.contains(QStringLiteral("The project will now be built.")));
    }

    // A testing root URL that names a local program (as a project file may) opens
    // nothing: the run says so instead.
    void browseOtherOpensOnlyWebAddresses()
    {
        TGenerationFixture f;
        const QString program = f.Dir.filePath(QStringLiteral("run.sh"));
        QVERIFY(WriteFileText(program, QStringLiteral("#!/bin/sh\ntouch ran\n")));
        // Made executable so that a desktop asked to open the path could really start it.
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        // These values are set on the project, not on the controls, because a project file
        // delivers them this way. The value 2 stands for the choice that ticks rbOther below.
        f.Project().setTestingWebServer(2);
        f.Project().setBrowseAfterGenerate(true);
        f.Project().setTestingUrl(program);
        // Carries the project's values over to the controls. The run reads the choice to browse
        // and the address from there, so the checks that follow confirm they arrived unaltered.
        f.Gen->TabGenerateShow();
        QVERIFY(f.Gen->chkbxBrowse->isChecked());
        QVERIFY(f.Gen->rbOther->isChecked());
        QCOMPARE(f.Gen->edTestingURL->text(), program);
        f.Gen->BtnGenerateClick(false);
        // The refusal is a message to the user and not a failure of the run: the project was
        // generated and only the browsing is left out.
        QVERIFY2(!f.Gen->LastRunHasError, qPrintable(f.Gen->LastConsoleText));
        QVERIFY(Env.Dialogs.OpenedUrls.isEmpty());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{TestingUrlRefusal(program)});
    }

    void browseLocalServer()
    {
        TGenerationFixture f;
        // A "dotnet" whose "run" keeps running like a server.
        QTemporaryDir bin;
        const QString program = bin.filePath(QStringLiteral("dotnet"));
        // This dotnet answers "--info" with a version, keeps looping on "run" as a web server
        // would, and ends at once with success on anything else, so the build step passes.
        QVERIFY(WriteFileText(program, QStringLiteral("#!/bin/sh\n"
                                                      "if [ \"$1\" = '--info' ]; then echo ' Version: 3.1.100'; exit 0; fi\n"
                                                      "if [ \"$1\" = 'run' ]; then while :; do sleep 0.2; done; fi\n"
                                                      "exit 0\n")));
        QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Put in front of the old PATH, so it is found before the fixture's own dotnet.
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        f.Lib().SetSetting(QStringLiteral("CheckInternetConnection"), QStringLiteral("False"));
        f.Lib().SetSetting(QStringLiteral("HttpSysPort"), QStringLiteral("5123"));
        f.Lib().SetSetting(QStringLiteral("AreaName"), QStringLiteral("admin"));
        f.Gen->chkbxBrowse->setChecked(true);
        // Short intervals keep the test quick; it has no real server that would need time to
        // start.
        f.Gen->BrowsePollMs = 100;
        f.Gen->BrowseStartMs = 0;
        f.Gen->BtnGenerateClick(false);
        qputenv("PATH", path);
        // The server outlives the run, so the test has to end it. This check also guards the
        // signal that follows: kill() with 0 would reach the test's own process group, and here a
        // failed check returns before it.
        QVERIFY(f.Gen->ServerProcessId > 0);
        ::kill(pid_t(f.Gen->ServerProcessId), SIGTERM);
        QCOMPARE(Env.Dialogs.OpenedUrls, QList<QUrl>{QUrl(QStringLiteral("http://localhost:5123/admin"))});
    }
};

// The .moc file included after this holds the meta-object code of the class, which QtTest needs to
// find the private slots. A class declared in a .cpp file has no header from which this could
// come.
VBX_TEST_MAIN(TestGeneratePipeline)
#include "tst_generate_pipeline.moc"
