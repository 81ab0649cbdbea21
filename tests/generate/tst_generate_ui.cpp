// The Generate tab and the checks that stop a generation run before anything is
// generated. No node.js is needed: every run here stops at a check.
#include "testmain.h"
#include "testsupport_generation.h"
#include "core/Startup.h"
#include "code/EventsEditor.h"
#include "options/ProjectOptions.h"
#include "widgets/CodeEditor.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

// Drives the Generate tab through a TGenerationFixture and compares the recorded message boxes,
// the project's values and the disk with what is expected. Qt Test runs the private slots, feeding
// a slot one row at a time from the slot of the same name ending in _data. A typical test spoils
// one setting, starts a run, and expects one message with nothing generated; others click controls
// and read the project back, or set the project and show the tab. Env is shared by all the tests,
// so its settings and dialog records are reset before each one.
class TestGenerateUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Qt Test calls this before each test function and before each data row. Without it the
    // messages and queued answers of one row would leak into the next, and the checks for exactly
    // one message would count old ones.
    void init()
    {
        // Settings written by a test, such as the template path in tabShowsProject, must not
        // decide the defaults that a later test sees.
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    // Each row names a setup and the message it must end with. The setup is a string of keywords
    // that the test matches partly by equality and partly by substring, so a new keyword must not
    // contain an old one by accident: a name with "home" in it, for example, also switches on the
    // check of the marker file.
    void checksStopTheRun_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");   // "*" at the end: the message starts with the text before it
        // "nodb" is the only row whose fixture is built without a database, so it is also the only
        // one that expects the Generate button to be disabled afterwards.
        QTest::newRow("no database") << "nodb" << "Please select a database first.";
        QTest::newRow("upload folder") << "upload"
                                       << "Upload folder is unspecified. If you use file upload, please specify an upload folder and setup write permission.";
        // Two keywords in one row: the file upload field is still there and the folder still
        // unset, but the upload message is switched off. The run must then go on to the next
        // failing check, the blank template, and not stop silently.
        QTest::newRow("upload message off") << "upload-off template-blank" << "Please specify template file.";
        QTest::newRow("admin name") << "hardcode" << "Administrator login name and password cannot be blank.";
        // The administrator name and the user table fields are filled in here, so the missing
        // password alone must trigger the message. The row before leaves out the name and sets the
        // password.
        QTest::newRow("both, no password") << "both-nopw" << "Administrator login name and password cannot be blank.";
        QTest::newRow("user table") << "usetable"
                                    << "To enable security, all of the following properties must be provided:\nUser Table, Login Name Field and Password Field.";
        QTest::newRow("user levels") << "levels" << "You have selected an User Level Field but no user levels have been defined.";
        QTest::newRow("template blank") << "template-blank" << "Please specify template file.";
        QTest::newRow("template missing") << "template-missing" << "/nonexistent/t.zip does not exist.";
        QTest::newRow("folder blank") << "folder-blank" << "Please specify project folder.";
        // The {dir} mark is replaced with the fixture's temporary folder in the test, since that
        // path isn't known when the rows are built. The expected path ends in a slash although the
        // text typed has none.
        QTest::newRow("folder cannot be made") << "folder-file" << "Failed to create {dir}/file.txt/sub/";
        // Generation deletes files in the project folder: never the root or a home folder.
        QTest::newRow("folder is the root") << "folder-root"
                                            << "The project folder cannot be the root folder \"/\": generation deletes files in the project folder.";
        QTest::newRow("folder is home") << "folder-home"
                                        << "The project folder {dir}/home is the home folder or holds it: generation deletes files in the "
                                           "project folder. Please choose a folder of its own.";
        QTest::newRow("folder holds home") << "folder-above-home"
                                           << "The project folder {dir} is the home folder or holds it: generation deletes files in the "
                                              "project folder. Please choose a folder of its own.";
        // 2.1.0 lies just below the lowest accepted version, 2.1.1, so this row pins the lower
        // edge of the version check.
        QTest::newRow("dotnet 2.1.0") << "dotnet:2.1.0"
                                      << ".NET Command Line Tools (2.1.0) is not supported. Please install v2.1.1 or newer.";
        // Nothing follows the colon, so the dotnet command reports an empty version. Only the
        // start of the message is compared, as the asterisk says, because the text after ".NET
        // SDK:" is left open.
        QTest::newRow("dotnet without version") << "dotnet:" << ".NET Command Line Tools not found. Please install first.\n.NET SDK:*";
        QTest::newRow("no dotnet") << "nodotnet" << ".NET Command Line Tools not found. Please install first.";
        QTest::newRow("network for browsing") << "browse-offline" << "To browser and/or publish project, please connect to the internet.";
    }

    // Builds a project that passes the checks, breaks what the row's setup names, runs once and
    // then compares. The environment variables are changed for the whole process, so they are put
    // back right after the run and before any comparison: a failing QCOMPARE or QVERIFY returns
    // from the function at once and would skip a later restore.
    void checksStopTheRun()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // "dotnet:" has seven characters, so "dotnet:2.1.0" gives "2.1.0" and "dotnet:" gives an
        // empty version. "nodotnet" doesn't start with the prefix and gets the supported 3.1.100;
        // it loses the command through PATH further down.
        const QString version = setup.startsWith(QLatin1String("dotnet:")) ? setup.mid(7) : QStringLiteral("3.1.100");
        TGenerationFixture f(version, !setup.contains(QLatin1String("nodb")));
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        KXPProject &p = f.Project();
        // The "nodb" row has no database to change. The branches below that go through db belong
        // to the upload and user level rows, which do have one.
        KXPDatabase *db = f.Lib().Database();
        // Matches both "upload" and "upload-off template-blank". A field with the edit tag FILE
        // makes the project use file upload while no upload folder is set, which is the state the
        // check looks for.
        if (setup.contains(QLatin1String("upload"))) {
            db->Table(QStringLiteral("Customers"))->Fields()->Item(QStringLiteral("Name"))->setFldEditTag(QStringLiteral("FILE"));
            if (setup.contains(QLatin1String("upload-off")))
                f.Ctx.ShowAgainFlags.SetFlag(48, false);
        }
        // Sets the password only, so that the blank login name is what stops the run.
        if (setup == QLatin1String("hardcode")) {
            p.setSecurityType(QStringLiteral("Hard Code"));
            p.setAdminPassword(QStringLiteral("pw"));
        }
        if (setup == QLatin1String("both-nopw")) {
            p.setSecurityType(QStringLiteral("Both"));
            p.setAdminUserName(QStringLiteral("admin"));
            p.setUserTable(QStringLiteral("Customers"));
            p.setUserNameField(QStringLiteral("Name"));
            p.setPasswordField(QStringLiteral("City"));
        }
        // The password field is the one property of the three left out; the message must come even
        // though the other two are given.
        if (setup == QLatin1String("usetable")) {
            p.setSecurityType(QStringLiteral("Use Table"));
            p.setUserTable(QStringLiteral("Customers"));
            p.setUserNameField(QStringLiteral("Name"));
        }
        // The level field is named but the database defines no user levels, and that combination
        // is what the check refuses.
        if (setup == QLatin1String("levels"))
            db->setUserLevelField(QStringLiteral("Level"));
        if (setup.contains(QLatin1String("template-blank")))
            f.Gen->TemplateFileOpenEdit->clear();
        if (setup == QLatin1String("template-missing"))
            f.Gen->TemplateFileOpenEdit->setText(QStringLiteral("/nonexistent/t.zip"));
        // Blanks only, not an empty text: a folder of three spaces must count as unspecified too.
        if (setup == QLatin1String("folder-blank"))
            f.Gen->BrowEditDestFolder->setText(QStringLiteral("   "));
        // file.txt is written as a plain file, so no folder can be made below it. This makes
        // creation fail whatever rights the user running the tests has.
        if (setup == QLatin1String("folder-file")) {
            QVERIFY(WriteFileText(f.Dir.filePath(QStringLiteral("file.txt")), QStringLiteral("x")));
            f.Gen->BrowEditDestFolder->setText(f.Dir.filePath(QStringLiteral("file.txt/sub")));
            message.replace(QStringLiteral("{dir}"), f.Dir.path());
        }
        // Kept for every row, as the restore after the run is unconditional too.
        const QByteArray home = qgetenv("HOME");
        if (setup == QLatin1String("folder-root"))
            f.Gen->BrowEditDestFolder->setText(QStringLiteral("/"));
        // HOME is pointed at a folder inside the temporary one, so the rows never aim a run at the
        // real home folder. The marker file stands for a user's own file there, and its text is
        // compared after the run to show that nothing was deleted or overwritten.
        if (setup.startsWith(QLatin1String("folder-home")) || setup == QLatin1String("folder-above-home")) {
            QVERIFY(QDir().mkpath(f.Dir.filePath(QStringLiteral("home"))));
            QVERIFY(WriteFileText(f.Dir.filePath(QStringLiteral("home/ShopWeb.csproj")), QStringLiteral("mine")));
            qputenv("HOME", f.Dir.filePath(QStringLiteral("home")).toLocal8Bit());
            // The home row types the folder with a trailing slash while the expected message shows
            // it without one, so the comparison with HOME must not depend on that slash. The other
            // row picks the parent, which holds the home folder.
            f.Gen->BrowEditDestFolder->setText(setup == QLatin1String("folder-home") ? f.Dir.filePath(QStringLiteral("home/"))
                                                                                     : f.Dir.path());
            message.replace(QStringLiteral("{dir}"), f.Dir.path());
        }
        // An existing but empty folder makes a valid PATH in which no dotnet command can be found,
        // even on a machine that has one installed. It must outlive the run, as the folder is
        // deleted with the object.
        QTemporaryDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        if (setup == QLatin1String("nodotnet"))
            qputenv("PATH", emptyBin.path().toLocal8Bit());
        // IsOnline is replaced with a function that answers no, so the result doesn't depend on
        // the network of the machine. The check matters only once browsing after generation is
        // asked for.
        if (setup == QLatin1String("browse-offline")) {
            f.Gen->chkbxBrowse->setChecked(true);
            f.Gen->IsOnline = [] { return false; };
        }

        f.Gen->BtnGenerateClick(false);
        qputenv("PATH", path);
        qputenv("HOME", home);
        if (setup.contains(QLatin1String("home")))
            QCOMPARE(ReadFileText(f.Dir.filePath(QStringLiteral("home/ShopWeb.csproj"))), QStringLiteral("mine"));

        const QStringList texts = Env.Dialogs.Texts();
        // Exactly one box: a run that stops must not go on to report the next problem as well. The
        // count also has to hold before texts.first() is used.
        QCOMPARE(texts.size(), 1);
        // chopped(1) drops the asterisk, so the rest is compared as a prefix. Other rows need the
        // whole text to match.
        if (message.endsWith('*'))
            QVERIFY2(texts.first().startsWith(message.chopped(1)), qPrintable(texts.first()));
        else
            QCOMPARE(texts.first(), message);
        // Only the plain "upload" row expects an information box. The comparison is by equality on
        // purpose: "upload-off template-blank" ends with the template message, which is an error.
        QCOMPARE(Env.Dialogs.Messages.first().Type,
                 setup == QLatin1String("upload") ? TMsgDlgType::mtInformation : TMsgDlgType::mtError);
        // Nothing was generated and the tab is ready for the next run.
        QVERIFY(!QFile::exists(f.Path(QStringLiteral("Program.cs"))));
        QVERIFY(!f.Gen->ProgressForm());
        QVERIFY(!f.Gen->IsRunning());
        // The button must be usable again after a stopped run, except where there is no database,
        // when it stays disabled.
        QCOMPARE(f.Gen->BtnGenerate->isEnabled(), f.Lib().DatabaseCount() > 0);
        // When no version could be read, the stored version must be empty and UseCsProj off, so
        // that no value from an assumed version is left in the settings.
        if (setup == QLatin1String("dotnet:")) {
            QCOMPARE(f.Lib().GetSetting(QStringLiteral("DotNetCliVersion")).toString(), QString());
            QCOMPARE(f.Lib().GetSetting(QStringLiteral("UseCsProj")).toBool(), false);
        }
    }

    // A run the .NET check stops writes nothing: no project folder is made, and the
    // project keeps its values and stays unmodified; a run that passes the check
    // makes the folder and stores what it found.
    void dotnetCheckComesBeforeAnyWrite_data()
    {
        // An empty string and "-" are different cases: with the first a dotnet command runs but
        // reports no version, with the second there is no command at all.
        QTest::addColumn<QString>("dotnet");   // the stand-in's version; "-" none on PATH
        QTest::addColumn<bool>("passes");
        QTest::newRow("not supported") << "2.1.0" << false;
        QTest::newRow("without a version") << "" << false;
        QTest::newRow("not installed") << "-" << false;
        QTest::newRow("supported") << "3.1.100" << true;
    }

    // Both outcomes end with one message box, so the rows are told apart by its text, by the
    // project folder on disk and by the modified flag. Rows that fail must leave all of these as
    // they were.
    void dotnetCheckComesBeforeAnyWrite()
    {
        QFETCH(QString, dotnet);
        QFETCH(bool, passes);
        // For "-" the fixture still gets a supported version, so its own setup is complete; the
        // command is then hidden by changing PATH.
        TGenerationFixture f(dotnet == QLatin1String("-") ? QStringLiteral("3.1.100") : dotnet);
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        QTemporaryDir emptyBin;
        const QByteArray path = qgetenv("PATH");
        if (dotnet == QLatin1String("-"))
            qputenv("PATH", emptyBin.path().toLocal8Bit());
        // The run stops after the checks when it passes them: no network for browsing.
        f.Gen->chkbxBrowse->setChecked(true);
        f.Gen->IsOnline = [] { return false; };
        const QString templateBefore = f.Project().TemplateFile();
        const QString folderBefore = f.Project().DestinationFolder();
        // Building the fixture may have changed the project, so the flag is cleared here. What
        // Modified() says afterwards then comes from the run alone.
        f.Lib().SetModified(false);
        // The folder must be absent beforehand, or its existence after the run would prove
        // nothing.
        QVERIFY(!QFileInfo::exists(f.ProjectFolder));
        f.Gen->BtnGenerateClick(false);
        // Put back before the first comparison, since a failing one leaves the function.
        qputenv("PATH", path);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // The passing row stops at the network check, whose text starts differently. The prefix
        // must therefore be present exactly when passes is false.
        QCOMPARE(Env.Dialogs.Texts().first().startsWith(QLatin1String(".NET Command Line Tools")), !passes);
        QCOMPARE(QFileInfo(f.ProjectFolder).isDir(), passes);
        QCOMPARE(f.Lib().Modified(), passes);
        if (passes) {
            QCOMPARE(f.Project().DestinationFolder(), f.ProjectFolder);
            QCOMPARE(f.Lib().GetSetting(QStringLiteral("DotNetCliVersion")).toString(), QStringLiteral("3.1.100"));
        } else {
            // The template and folder are compared with the values read before the run: a stopped
            // run must not store what the tab shows into the project.
            QCOMPARE(f.Project().TemplateFile(), templateBefore);
            QCOMPARE(f.Project().DestinationFolder(), folderBefore);
            QVERIFY(f.Lib().GetSetting(QStringLiteral("DotNetInfo")).toString().isEmpty());
        }
        // The passing row has set the flag again; it is cleared before the fixture is destroyed.
        f.Lib().SetModified(false);
    }

    // The upload check at 1366x768 on a window that never showed the ASP.NET page:
    // the page comes to the front with the "File Upload" sheet of its general options
    // and the upload-folder edit in view and focused as message 48 shows (the run
    // ends with it: what the window shows after is what it showed with the box), and
    // again on the next run from another page.
    void uploadCheckShowsTheUploadFolder()
    {
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        f.Lib().Database()->Table(QStringLiteral("Customers"))->Fields()->Item(QStringLiteral("Name"))->setFldEditTag(QStringLiteral("FILE"));
        TMainForm &form = *f.Form;
        // The placement is worked out for a given screen rectangle and not for the real screen, so
        // the window gets the small-screen layout on any machine. The page then has to scroll for
        // the edit to be seen.
        form.ApplyFirstRunPlacement(QRect(0, 0, 1366, 768));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The options page must not exist yet. This is what makes the first pass cover building
        // the page on demand as well as showing it.
        QVERIFY(!form.findChild<TProjectOptions *>());
        const QString message = QStringLiteral("Upload folder is unspecified. If you use file upload, please specify an upload folder "
                                               "and setup write permission.");
        // The first pass finds no options page, the second finds one that already exists, but on
        // another sheet and scrolled to its top. Code that only positions a newly built page would
        // pass the first and fail the second.
        for (int run = 1; run <= 2; ++run) {
            Env.Dialogs.Clear();
            // A real click moves the focus to the button as a user's would, so the focus check
            // further down shows that the run itself moved it to the edit.
            QTest::mouseClick(f.Gen->BtnGenerate, Qt::LeftButton);
            QCOMPARE(Env.Dialogs.Texts(), QStringList{message});
            // Pictures are saved only when this variable names a folder, one for each pass. The
            // folder must exist already, or the save fails and the test with it.
            const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
            if (!shots.isEmpty())
                QVERIFY(form.grab().save(shots + QStringLiteral("/1366-upload-check-%1.png").arg(run)));
            QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
            QCOMPARE(form.PageControl2->currentWidget(), form.TabASP);
            TProjectOptions *options = form.findChild<TProjectOptions *>();
            QVERIFY(options);
            QCOMPARE(options->pcOptions->currentWidget(), options->TabASPGeneralOptions);
            QCOMPARE(options->pcGeneralOptions->currentWidget(), options->tsFileUpload);
            auto *page = form.TabASP->findChild<QScrollArea *>(QStringLiteral("sbASP"));
            QVERIFY(page);
            QWidget *edit = options->edUploadPath;
            QVERIFY(edit->isVisible());
            // Both rectangles are in the viewport's coordinates, where the visible part starts at
            // 0,0. contains() asks for the whole edit: one whose lower edge is below the viewport
            // by a pixel fails, although isVisible() would still be true for it.
            const QRect view = page->viewport()->rect();
            const QRect at(edit->mapTo(page->viewport(), QPoint(0, 0)), edit->size());
            QVERIFY2(view.contains(at), qPrintable(QStringLiteral("run %1: edit at %2,%3 %4x%5 in %6x%7")
                                                       .arg(run).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                                       .arg(view.width()).arg(view.height())));
            // The sheet's tabs show above it.
            QTabBar *tabs = options->pcGeneralOptions->tabBar();
            QVERIFY(view.contains(QRect(tabs->mapTo(page->viewport(), QPoint(0, 0)), tabs->size())));
            QCOMPARE(form.focusWidget(), edit);
            // Next time from the Generate tab, the page scrolled back to its top on
            // another sheet.
            options->pcGeneralOptions->setCurrentWidget(options->tsAuditTrail);
            // Undoes the scrolling of the first pass, so the second has to bring the edit into
            // view by itself.
            page->verticalScrollBar()->setValue(0);
            form.PageControl2->setCurrentWidget(form.TabGenerate);
            // Lets the page change and pending layout work finish before the next click.
            QApplication::processEvents();
        }
    }

    // A project that loads its tables dynamically: the checks before a run read no
    // object; an object not read yet is checked for file upload once the run has
    // read it (on its worker, a console line each), and the run stops then, before
    // anything is written.
    void checksReadNoObject()
    {
        // The test first stops a run early and shows that no table was read, then lets a run read
        // them and shows that the upload check comes after that. The order matters: once the
        // tables are loaded, the first half could no longer be shown.
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        // The error is stored in the fixture so that it can be both tested and printed. The extra
        // table has a BLOB column, which is what turns into a file upload field once the table is
        // read.
        QVERIFY2((f.Error = f.ConnectDynamically({QStringLiteral("CREATE TABLE Docs (DocID INTEGER PRIMARY KEY, Content BLOB)")})).isEmpty(),
                 qPrintable(f.Error));
        KXPDatabase &db = *f.Lib().Database();
        const QStringList names{"Customers", "CustomerNames", "Docs", "Orders"};
        // Collects the names of the tables already read, in the order of names and not of loading,
        // so the result can be compared with the whole list. Asking must not load anything itself,
        // as the empty results below confirm.
        const auto loaded = [&] {
            QStringList list;
            for (const QString &name : names)
                if (KXPTable *t = db.Table(name); t && t->TblLoaded())
                    list << name;
            return list;
        };
        QCOMPARE(db.TableCount(), 4);
        QCOMPARE(loaded(), QStringList());
        // Stopped by a check after the upload check: nothing was read.
        const QString templateFile = f.Gen->TemplateFileOpenEdit->text();
        // The template is blanked because its check comes after the upload check: seeing its
        // message proves that the upload check was passed without reading a table.
        f.Gen->TemplateFileOpenEdit->setText(QString());
        f.Gen->dxBarBtnGenerateLastClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please specify template file.")});
        QCOMPARE(loaded(), QStringList());
        QVERIFY(!f.Gen->ProgressForm());

        // The run reads what it generates; Docs then uploads its content.
        Env.Dialogs.Clear();
        // With the template back, the checks before the run pass and the reading starts.
        f.Gen->TemplateFileOpenEdit->setText(templateFile);
        f.Gen->dxBarBtnGenerateLastClick();
        const QString upload = QStringLiteral("Upload folder is unspecified. If you use file upload, please specify an upload folder "
                                              "and setup write permission.");
        QCOMPARE(Env.Dialogs.Texts(), QStringList{upload});
        QCOMPARE(loaded(), names);
        // Nothing in the test sets this tag: it comes from reading the BLOB column. It is the
        // reason why the upload message can appear only after Docs has been read.
        QCOMPARE(db.Table(QStringLiteral("Docs"))->LoadedFields()->Item(QStringLiteral("Content"))->FldEditTag(), QStringLiteral("FILE"));
        const QString console = f.Gen->LastConsoleText;
        // Each object has to be reported exactly once. A count of two would mean that it was read
        // again, for example by the check itself.
        for (const QString &line : {"Reading table Customers...", "Reading view CustomerNames...", "Reading table Docs...",
                                    "Reading table Orders..."})
            QVERIFY2(console.count(line) == 1, qPrintable(console));
        // The error closes the console text, so no step of the run was logged after it.
        QCOMPARE(console.split(QLatin1Char('\n')).last(), QStringLiteral("Error: ") + upload);
        QCOMPARE(f.Form->PageControl2->currentWidget(), f.Form->TabASP);
        QVERIFY(!QFileInfo::exists(f.Path(QStringLiteral("Program.cs"))));
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
    }

    // "Testing root URL" follows its rule right after a new project's first save,
    // without the tab being shown again.
    void testingUrlFollowsTheFirstSave()
    {
        TGenerationFixture f;
        // An empty file name is what makes the project count as new and unsaved.
        f.Ctx.ProjectFileName.clear();
        f.Form->resize(1300, 740);
        f.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
        f.Form->pcMain->setCurrentWidget(f.Form->tsSettings);
        f.Form->PageControl2->setCurrentWidget(f.Form->TabGenerate);
        QTRY_VERIFY(f.Gen->chkbxBrowse->isVisible());
        // The click goes 8 pixels from the left edge, onto the box itself. These widgets can be
        // stretched wider than their text, and a click in the middle could then land outside the
        // area that reacts.
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(f.Gen->chkbxBrowse), static_cast<QAbstractButton *>(f.Gen->rbOther)})
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        QVERIFY(f.Gen->chkbxBrowse->isChecked() && f.Gen->rbOther->isChecked());
        // Browsing and "Other" are both chosen, so the missing project file is the only condition
        // that still keeps the URL disabled.
        QVERIFY(!f.Gen->lciTestingURL->isEnabled());

        const QString file = f.Dir.filePath(QStringLiteral("shop.kxz"));
        // Queues the path that the file dialog opened by the save command will return.
        Env.Dialogs.FileAnswers << file;
        QVERIFY(f.Form->RunCommand(QStringLiteral("FileSave")));
        QCOMPARE(f.Ctx.ProjectFileName, file);
        QVERIFY(QFileInfo::exists(file));
        // The tab isn't shown again between the save and this check, so the save itself must have
        // refreshed the state.
        QVERIFY(f.Gen->lciTestingURL->isEnabled());
        QVERIFY(f.Gen->edTestingURL->isEnabled());
        // Typing key by key needs an edit that is really enabled and editable; setText would work
        // on a disabled one and hide the fault.
        QTest::keyClicks(f.Gen->edTestingURL, QStringLiteral("http://localhost:8080/"));
        QCOMPARE(f.Project().TestingUrl(), QStringLiteral("http://localhost:8080/"));
    }

    // A leading "~" in the project folder is the home folder, as in a shell: the
    // folder is made there, never a folder named "~" below the working folder.
    void projectFolderBelowHome_data()
    {
        // The expected folder is given relative to the home folder and ends in a slash. The second
        // row adds blanks on both sides: "  ~/web  " must give "web/" below home, so the blanks go
        // before the "~" is looked at.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("below");   // the folder made, below the home folder
        QTest::newRow("~/sites/shop") << "~/sites/shop" << "sites/shop/";
        QTest::newRow("blanks around") << "  ~/web  " << "web/";
    }

    // HOME and the working folder are both moved into the temporary folder, so neither the right
    // result nor a wrong one can leave folders elsewhere. Both are restored straight after the
    // run, before the comparisons that may leave the function.
    void projectFolderBelowHome()
    {
        QFETCH(QString, typed);
        QFETCH(QString, below);
        TGenerationFixture f;   // stops at the network check, after the folder
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        f.Gen->chkbxBrowse->setChecked(true);
        f.Gen->IsOnline = [] { return false; };
        const QString home = f.Dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCwd = QDir::currentPath();
        qputenv("HOME", home.toLocal8Bit());
        // A folder literally named "~" would be created below the working folder, so the working
        // folder is set to a place where the last check can look for it.
        QDir::setCurrent(f.Dir.path());
        f.Gen->BrowEditDestFolder->setText(typed);
        f.Gen->BtnGenerateClick(false);
        QDir::setCurrent(oldCwd);
        qputenv("HOME", oldHome);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("To browser and/or publish project, please connect to the internet.")});
        // The project must hold the full path, not the "~" that was typed.
        QCOMPARE(f.Project().DestinationFolder(), home + QLatin1Char('/') + below);
        QVERIFY(QFileInfo(home + QLatin1Char('/') + below).isDir());
        QVERIFY(!QFileInfo::exists(f.Dir.filePath(QStringLiteral("~"))));
    }

    // Event code typed a moment before the run is in the project before the run
    // reads it (whatever stops the run after that), not stored later while the
    // script is being written from the project.
    void typedEventCodeIsStoredBeforeTheRun()
    {
        TGenerationFixture f;
        QVERIFY2(f.Error.isEmpty(), qPrintable(f.Error));
        TEventsEditor *events = f.Form->Events();
        QVERIFY(events);
        QTreeWidgetItem *node = events->tvEvents->FindPath(QStringLiteral("Server Events\\Global\\All Pages\\Page_Loading"));
        // The path must lead to a node that carries a script; otherwise there would be nothing to
        // type into.
        QVERIFY(TEventsTree::Script(node));
        events->tvEvents->setCurrentItem(node);
        QVERIFY(!events->smEvent->isReadOnly());
        // The text goes in at the very start as a complete comment, so the code that was there
        // stays as it is.
        events->smEvent->setCursorPosition(0, 0);
        QTest::keyClicks(events->smEvent, QStringLiteral("/* typedBeforeRun */ "));
        QVERIFY(events->smEvent->text().contains(QStringLiteral("typedBeforeRun")));
        // Looks through the scripts of the project and not the editor's text, which has the typed
        // words at once.
        const auto stored = [&f] {
            for (const auto &s : *f.Project().Scripts())
                if (s->Code().contains(QStringLiteral("typedBeforeRun")))
                    return true;
            return false;
        };
        // Shows that typing alone doesn't store the code yet. Without this the final check would
        // pass even if the run did nothing about it.
        QVERIFY(!stored());
        // Any failing check would do to end the run; the blank template keeps it short and shows
        // that the code is stored even when the run is refused.
        f.Gen->TemplateFileOpenEdit->clear();
        f.Gen->BtnGenerateClick(false);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please specify template file.")});
        QVERIFY(stored());
    }

    // A run stopped by the login check must also lead the user to the field at fault: the Security
    // tab comes to the front and the edit that is blank gets the focus.
    void securityCheckShowsTheField()
    {
        TGenerationFixture f;
        // The Security tab's edits, as its own part of the program builds them.
        auto *name = new QLineEdit(f.Form->TabSecurity);
        // The test hands these edits to nobody: they can be reached only as children of the tab,
        // and the object names are what tells them apart.
        name->setObjectName(QStringLiteral("EditSecuUserName"));
        auto *password = new QLineEdit(f.Form->TabSecurity);
        password->setObjectName(QStringLiteral("EditSecuPwd"));
        f.Form->TabSecurity->layout()->addWidget(name);
        f.Form->TabSecurity->layout()->addWidget(password);
        f.Form->show();
        // A widget reports hasFocus() only while its window is the active one, so the form is made
        // active before the run.
        QApplication::setActiveWindow(f.Form.get());
        f.Project().setSecurityType(QStringLiteral("Both"));
        // With the name given and the password blank, the focus has to land on the password edit;
        // always picking the first of the two would fail.
        f.Project().setAdminUserName(QStringLiteral("admin"));
        f.Form->pcMain->setCurrentWidget(f.Form->tsSettings);
        f.Form->PageControl2->setCurrentWidget(f.Form->TabGenerate);
        f.Gen->BtnGenerateClick(true);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Administrator login name and password cannot be blank.")});
        QCOMPARE(f.Form->PageControl2->currentWidget(), f.Form->TabSecurity);
        // Waits for the focus, which may arrive only after further events have been handled.
        QTRY_VERIFY(password->hasFocus());
    }

    // Sets the project's values, shows the tab and compares both the controls and the project,
    // because showing it also fills in defaults for a blank folder or template.
    void tabShowsProject()
    {
        TGenerationFixture f;
        KXPProject &p = f.Project();
        // A new project gets the documents' "WebSites" folder with its name and the program's template.
        p.setDestinationFolder(QString());
        p.setTemplateFile(QString());
        f.Gen->TabGenerateShow();
        const QString sites = GetDocumentsFolder() + QStringLiteral("WebSites");
        QCOMPARE(f.Gen->BrowEditDestFolder->text(), sites + QStringLiteral("/shop/"));
        // The default isn't only displayed: showing the tab writes it to the project as well.
        QCOMPARE(p.DestinationFolder(), sites + QStringLiteral("/shop/"));
        QCOMPARE(f.Gen->TemplateFileOpenEdit->text(), DefaultTemplateFile(TestAppFolder(), QStringLiteral("aspnet20200.zip")));
        QCOMPARE(p.TemplateFile(), f.Gen->TemplateFileOpenEdit->text());
        // The "WebSites" folder itself counts as not set; a folder elsewhere stays.
        p.setDestinationFolder(sites.toLower() + QLatin1Char('/'));
        // The folder was set in lower case, so the comparison with "WebSites" must ignore case for
        // the default to be put in again.
        f.Gen->TabGenerateShow();
        QCOMPARE(p.DestinationFolder(), sites + QStringLiteral("/shop/"));
        p.setDestinationFolder(QStringLiteral("/srv/www/shop"));
        f.Gen->TabGenerateShow();
        QCOMPARE(f.Gen->BrowEditDestFolder->text(), QStringLiteral("/srv/www/shop"));
        // The program's template setting comes before its own package.
        p.setTemplateFile(QString());
        // The template was blanked first, so that a default is needed again; this time the setting
        // has to win over the packaged file.
        TSettingsStore::Instance().WriteString(Sections::Project, QStringLiteral("Template"), QStringLiteral("/t/mine.zip"));
        f.Gen->TabGenerateShow();
        QCOMPARE(p.TemplateFile(), QStringLiteral("/t/mine.zip"));
        // Options.
        p.setPublish(true);
        p.setBrowseAfterGenerate(true);
        p.setTestingWebServer(2);
        p.setTestingUrl(QStringLiteral("http://x/"));
        p.setStartPage(QStringLiteral("CustomersList"));
        f.Lib().SetSetting(QStringLiteral("ClearFolder"), 1);
        // A root URL of its own only for a project saved to a file.
        f.Ctx.ProjectFileName.clear();
        // Browsing and server 2, "Other", are already set in the project, so only the empty file
        // name can be what disables the URL here.
        f.Gen->TabGenerateShow();
        QVERIFY(!f.Gen->lciTestingURL->isEnabled());
        f.Ctx.ProjectFileName = f.Dir.filePath(QStringLiteral("shop.kxz"));
        f.Gen->TabGenerateShow();
        QVERIFY(f.Gen->chkPublish->isChecked());
        QVERIFY(f.Gen->chkbxBrowse->isChecked());
        QVERIFY(f.Gen->rbOther->isChecked());
        QVERIFY(f.Gen->lciTestingURL->isEnabled());
        QCOMPARE(f.Gen->edTestingURL->text(), QStringLiteral("http://x/"));
        QCOMPARE(f.Gen->edStartPage->text(), QStringLiteral("CustomersList"));
        QVERIFY(f.Gen->chkClearFolder->isChecked());
        QVERIFY(f.Gen->BtnGenerate->isEnabled());
        // These controls exist but aren't offered for this project; isHidden() tells that even
        // though the window itself was never shown.
        QVERIFY(f.Gen->lciAppRoot->isHidden());
        QVERIFY(f.Gen->grpOutputFileName->isHidden());
    }

    // "Testing root URL" follows the project file, "Browse after generation" and "Other"
    // alike whichever is clicked last, and clicking a box off and on again changes nothing.
    void testingUrlWhicheverIsClickedLast_data()
    {
        // A click on "browse" toggles the box. In "browse, other, browse, browse" it goes on, off
        // and on again, so it ends checked with "Other" chosen. The URL is then enabled for a
        // saved project and not for a new one.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("new project: browse, then Other") << false << QStringList{"browse", "other"} << false;
        QTest::newRow("new project: Other, then browse") << false << QStringList{"other", "browse"} << false;
        QTest::newRow("new project: browse, Other, browse off and on") << false << QStringList{"browse", "other", "browse", "browse"} << false;
        QTest::newRow("saved: browse, then Other") << true << QStringList{"browse", "other"} << true;
        QTest::newRow("saved: Other, then browse") << true << QStringList{"other", "browse"} << true;
        QTest::newRow("saved: browse, Other, browse off and on") << true << QStringList{"browse", "other", "browse", "browse"} << true;
        QTest::newRow("saved: browse, Other, HTTP.sys") << true << QStringList{"browse", "other", "httpsys"} << false;
        QTest::newRow("saved: Other, browse, browse off") << true << QStringList{"other", "browse", "browse"} << false;
    }
    // The URL needs a project file, browsing switched on and "Other" chosen, all three at once.
    // Replaying the clicks in different orders shows that the state is worked out from all of them
    // and not from the control that was clicked last.
    void testingUrlWhicheverIsClickedLast()
    {
        QFETCH(bool, saved);
        QFETCH(QStringList, clicks);
        QFETCH(bool, enabled);
        TGenerationFixture f;
        if (saved)
            f.Ctx.ProjectFileName = f.Dir.filePath(QStringLiteral("shop.kxz"));
        f.Form->resize(1300, 740);
        f.Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.Form.get()));
        f.Form->PageControl2->setCurrentWidget(f.Form->TabGenerate);
        f.Gen->TabGenerateShow();
        QTRY_VERIFY(f.Gen->chkbxBrowse->isVisible());
        // The rows count on this starting point: with the box already checked, one "browse" click
        // would switch it off and turn the expected results around.
        QVERIFY(!f.Gen->chkbxBrowse->isChecked() && f.Gen->rbHttpSys->isChecked());
        QVERIFY(!f.Gen->lciTestingURL->isEnabled());
        for (const QString &c : clicks) {
            QAbstractButton *b = c == QLatin1String("browse") ? static_cast<QAbstractButton *>(f.Gen->chkbxBrowse)
                                 : c == QLatin1String("other") ? static_cast<QAbstractButton *>(f.Gen->rbOther)
                                                               : static_cast<QAbstractButton *>(f.Gen->rbHttpSys);
            // A click on a disabled button does nothing and reports nothing, so this names the
            // click that couldn't be made.
            QVERIFY2(b->isEnabled(), qPrintable(c));
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        }
        QCOMPARE(f.Gen->lciTestingURL->isEnabled(), enabled);
        QCOMPARE(f.Gen->edTestingURL->isEnabled(), enabled);
        // Shown again, the tab says the same.
        f.Gen->TabGenerateShow();
        // Showing the tab works out the state afresh from the project, so this also proves that
        // the clicks were stored there.
        QCOMPARE(f.Gen->lciTestingURL->isEnabled(), enabled);
    }

    // The names are matched with their exact case: "prefix" isn't recognised and gives index 0,
    // the same as "Original".
    void outputFileName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("index");
        QTest::newRow("Prefix") << "Prefix" << 1;
        QTest::newRow("Infix") << "Infix" << 2;
        QTest::newRow("Suffix") << "Suffix" << 3;
        QTest::newRow("lower case") << "prefix" << 0;
        QTest::newRow("Original") << "Original" << 0;
    }

    // For index 0 the affix edit is disabled and shown empty although the project holds "x_". The
    // last comparison makes sure that showing the tab doesn't rewrite an unrecognised type.
    void outputFileName()
    {
        QFETCH(QString, type);
        QFETCH(int, index);
        TGenerationFixture f;
        f.Project().setOutputFileNameType(type);
        f.Project().setOutputFileNameAffix(QStringLiteral("x_"));
        f.Gen->TabGenerateShow();
        QCOMPARE(f.Gen->cbOutputFileName->currentIndex(), index);
        QCOMPARE(f.Gen->lciPrefixSuffix->isEnabled(), index > 0);
        QCOMPARE(f.Gen->EditOutFileExt->text(), index > 0 ? QStringLiteral("x_") : QString());
        QCOMPARE(f.Project().OutputFileNameType(), type);
    }

    // A character that file names can't hold is refused as it is typed: one message, and the text,
    // the cursor and the stored affix stay as they were before the key.
    void prefixRejectsFileNameCharacters()
    {
        TGenerationFixture f;
        // Index 1 must be chosen first, as the affix edit is enabled only for an index above 0 and
        // a disabled edit takes no key.
        f.Gen->cbOutputFileName->setCurrentIndex(1);
        QCOMPARE(f.Project().OutputFileNameType(), QStringLiteral("Prefix"));
        f.Gen->EditOutFileExt->setText(QStringLiteral("ab"));
        QCOMPARE(f.Project().OutputFileNameAffix(), QStringLiteral("ab"));
        QTest::keyClick(f.Gen->EditOutFileExt, Qt::Key_Colon);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Prefix/Infix/Suffix cannot contain \\ / : * ? \" < > |")});
        QCOMPARE(f.Gen->EditOutFileExt->text(), QStringLiteral("ab"));
        // The cursor stays behind "ab", so the user can go on typing where the refused character
        // would have gone.
        QCOMPARE(f.Gen->EditOutFileExt->cursorPosition(), 2);
        QCOMPARE(f.Project().OutputFileNameAffix(), QStringLiteral("ab"));
    }

    // The opposite direction to tabShowsProject: each control is changed and the project or its
    // settings are read back without any save or run in between.
    void controlsStoreTheirSettings()
    {
        TGenerationFixture f;
        KXPProject &p = f.Project();
        f.Gen->chkClearFolder->click();
        QCOMPARE(f.Lib().GetSetting(QStringLiteral("ClearFolder")).toInt(), 1);
        // The second click shows that switching off is stored as 0 and not just left out.
        f.Gen->chkClearFolder->click();
        QCOMPARE(f.Lib().GetSetting(QStringLiteral("ClearFolder")).toInt(), 0);
        f.Gen->chkPublish->click();
        QVERIFY(p.Publish());
        f.Gen->chkbxLowercase->click();
        QVERIFY(p.LowercaseFileNames());
        // It stands just before "Clear project folder first", in the layout and for Tab.
        QLayout *group = f.Gen->grpGenerate->layout();
        // indexOf() gives -1 for a widget that isn't in the layout, so a missing check box would
        // also have to fail here unless the other came first.
        QCOMPARE(group->indexOf(f.Gen->chkbxLowercase) + 1, group->indexOf(f.Gen->chkClearFolder));
        QCOMPARE(f.Gen->chkbxLowercase->nextInFocusChain(), static_cast<QWidget *>(f.Gen->chkClearFolder));
        // With a file name set, the enabling of the URL below depends only on the two choices:
        // "Other" alone isn't enough, browsing makes it complete, and HTTP.sys takes it away
        // again.
        f.Ctx.ProjectFileName = f.Dir.filePath(QStringLiteral("shop.kxz"));
        f.Gen->rbOther->click();
        QCOMPARE(p.TestingWebServer(), 2);
        QVERIFY(!f.Gen->lciTestingURL->isEnabled());
        f.Gen->chkbxBrowse->click();
        QVERIFY(p.BrowseAfterGenerate());
        QVERIFY(f.Gen->lciTestingURL->isEnabled());
        f.Gen->rbHttpSys->click();
        QCOMPARE(p.TestingWebServer(), 1);
        QVERIFY(!f.Gen->lciTestingURL->isEnabled());
        // The testing URL is stored trimmed, while the start page below keeps its blanks. The two
        // edits differ here, so they can't share one store routine without changing a result.
        f.Gen->edTestingURL->setText(QStringLiteral("  http://h/  "));
        QCOMPARE(p.TestingUrl(), QStringLiteral("http://h/"));
        f.Gen->edStartPage->setText(QStringLiteral(" Start "));
        QCOMPARE(p.StartPage(), QStringLiteral(" Start "));
        f.Gen->BrowEditDestFolder->setText(QStringLiteral("/srv/a"));
        QCOMPARE(p.DestinationFolder(), QStringLiteral("/srv/a"));
        // One edit feeds two properties: DestinationFolder and ProjectFolder must both follow it.
        QCOMPARE(p.ProjectFolder(), QStringLiteral("/srv/a"));
        f.Gen->TemplateFileOpenEdit->setText(QStringLiteral("/t/b.zip"));
        QCOMPARE(p.TemplateFile(), QStringLiteral("/t/b.zip"));
    }

    // The queued answers are used up in order, one for each dialog: the template file, the project
    // folder and then the folder for edAppRoot. Opening one more dialog in between would shift the
    // rest.
    void choosers()
    {
        TGenerationFixture f;
        Env.Dialogs.FileAnswers << QStringLiteral("/t/other.zip") << QStringLiteral("/srv/site") << QString();
        f.Gen->TemplateSource1Click();
        QCOMPARE(f.Gen->TemplateFileOpenEdit->text(), QStringLiteral("/t/other.zip"));
        QCOMPARE(f.Project().TemplateFile(), QStringLiteral("/t/other.zip"));
        QCOMPARE(Env.Dialogs.FileDialogs.first().Filter, QStringLiteral("Zip file (*.zip *.ZIP)"));
        // The file dialog must open in the program's own templates folder. The path is made
        // absolute so that both sides are written alike.
        QCOMPARE(Env.Dialogs.FileDialogs.first().Folder, QFileInfo(TestAppFolder() + QStringLiteral("templates")).absoluteFilePath());
        // The project folder's button asks for the folder.
        QTest::mouseClick(f.Gen->BrowEditDestFolderButton, Qt::LeftButton);
        QCOMPARE(Env.Dialogs.FileDialogs.size(), 2);
        QCOMPARE(Env.Dialogs.FileDialogs.at(1).Title, QStringLiteral("Select project folder"));
        QCOMPARE(f.Project().DestinationFolder(), QStringLiteral("/srv/site"));
        f.Gen->ExeBrowDestFolderDlg(f.Gen->edAppRoot);
        // The same chooser serves both edits and takes its title from the edit it's given: any but
        // the project folder's gets the general wording.
        QCOMPARE(Env.Dialogs.FileDialogs.at(2).Title, QStringLiteral("Select folder"));
        QCOMPARE(f.Gen->edAppRoot->text(), QString());
    }

    // The second constructor argument decides whether the fixture has a database; left out, as for
    // g, there is one.
    void generateButtonNeedsDatabase()
    {
        TGenerationFixture f(QStringLiteral("3.1.100"), false);
        QVERIFY(!f.Gen->BtnGenerate->isEnabled());
        TGenerationFixture g;
        QVERIFY(g.Gen->BtnGenerate->isEnabled());
    }

    // The three commands are triggered through their actions, as a menu or toolbar would do it.
    // The first only brings the Generate tab to the front, while the other two start a run that
    // the blank template stops.
    void commands()
    {
        TGenerationFixture f;
        f.Form->show();
        f.Form->UpdateCommandStates();
        for (const char *name : {"dxBarBtnGen", "dxBarBtnGenerateAll", "dxBarBtnGenerateLast"}) {
            QVERIFY2(f.Form->IsCommandAvailable(QString::fromLatin1(name)), name);
            QVERIFY2(f.Form->Action(QString::fromLatin1(name))->isEnabled(), name);
        }
        // Starts from another page, so that the switch to the Generate tab can be seen.
        f.Form->pcMain->setCurrentWidget(f.Form->tsGrids);
        f.Form->Action(QStringLiteral("dxBarBtnGen"))->trigger();
        QCOMPARE(f.Form->pcMain->currentWidget(), f.Form->tsSettings);
        QCOMPARE(f.Form->PageControl2->currentWidget(), f.Form->TabGenerate);
        // No box at all: the command has started no run that could have complained.
        QVERIFY(Env.Dialogs.Texts().isEmpty());

        // A run stopped by a check still leaves "GenAll" off.
        f.Gen->TemplateFileOpenEdit->clear();
        f.Form->Action(QStringLiteral("dxBarBtnGenerateAll"))->trigger();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please specify template file.")});
        QCOMPARE(f.Lib().GetSetting(QStringLiteral("GenAll")).toBool(), false);
        // "Generate Last Selected Files" never shows the file selection.
        Env.Dialogs.Clear();
        f.Form->Action(QStringLiteral("dxBarBtnGenerateLast"))->trigger();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please specify template file.")});
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated moc code has to be included at the end,
// after the class it refers to.
VBX_TEST_MAIN(TestGenerateUi)
#include "tst_generate_ui.moc"
