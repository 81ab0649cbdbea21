/*
 * Drives a project controller through naming, saving, closing, opening, recent files, command line
 * and report import, and checks the state left in the application context, the files on disk and
 * the texts shown. Qt Test calls init before every test function and every data row, so each
 * starts with a new temporary folder, context and controller. Env outlives them, which is why its
 * settings and dialogs are reset there. A test queues the dialog answers first, then calls the
 * controller, then reads back what was asked. Where the written file matters, a second KXP opens
 * it, since the first holds only the state in memory.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "app/ProjectController.h"
#include "genlib/KXP.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

// The project lifecycle against real project files, answered by the scripted dialogs.
class TestLifecycle : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The declaration order matters when the test object is destroyed: the controller goes first,
    // then the objects it was built on, and the temporary folder with its files last.
    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TCurrentObjects> Current;
    std::unique_ptr<TProjectController> Ctl;

    QString Path(const QString &Name) const { return Folder->filePath(Name); }
    // QVERIFY returns only from Touch when the file cannot be created; the failure is recorded,
    // but the calling test goes on. An existing file of that name would be cut to zero length.
    void Touch(const QString &Name) { QFile f(Path(Name)); QVERIFY(f.open(QIODevice::WriteOnly)); }

private slots:
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        // An answer left unused by an earlier test would be taken by the first dialog of the next
        // one, so both queues are emptied here.
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.FileAnswers.clear();
        Folder = std::make_unique<QTemporaryDir>();
        Ctx = std::make_unique<TAppContext>();
        Ctx->GeneratorApp = std::make_unique<KXP>();
        // The configuration lives inside the temporary folder, so nothing is shared with other
        // runs. Every probe KXP below is given this same folder before it opens a file.
        Ctx->GeneratorApp->SetConfigFolder(Folder->filePath(QStringLiteral("config")));
        // The context keeps its own pointer to the library's project. The two must name the same
        // object, which the report import test checks after an open.
        Ctx->GeneratorProject = Ctx->GeneratorApp->Project();
        Current = std::make_unique<TCurrentObjects>(*Ctx);
        Ctl = std::make_unique<TProjectController>(*Ctx, *Current);
        // FileNew looks in this folder for names already taken, so files made with Touch influence
        // the name it picks.
        Ctl->SetProjectsFolder(Folder->path());
    }

    // The lowest free number wins, not the highest plus one: with project1 and project3 present
    // the gap is filled and project2 is expected.
    void newProjectNaming_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList() << "project1";
        QTest::newRow("1 and 2") << QStringList{"project1.kxz", "project2.kxz"} << "project3";
        QTest::newRow("1 and 3") << QStringList{"project1.kxz", "project3.kxz"} << "project2";
    }
    void newProjectNaming()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        // The files must exist before FileNew, because the name is chosen at that moment.
        for (const auto &f : existing)
            Touch(f);
        Ctl->FileNew();
        QCOMPARE(Ctx->ProjectName, expected);
        QCOMPARE(Ctx->GeneratorProject->ProjName(), expected);
        // The name is only a proposal. The file name stays empty until a save succeeds, and that
        // is what sends the first save to Save As.
        QVERIFY(Ctx->ProjectFileName.isEmpty());
    }

    void saveOfNewProjectGoesToSaveAs()
    {
        Ctl->FileNew();
        // The answer has no extension; the save adds it, so "shop" becomes shop.kxz on disk while
        // the project itself is called shop.
        Env.Dialogs.FileAnswers << Path(QStringLiteral("shop"));
        QVERIFY(Ctl->FileSave());
        QCOMPARE(Env.Dialogs.FileDialogs.size(), 1);
        QCOMPARE(Env.Dialogs.FileDialogs.first().Title, QStringLiteral("Save As"));
        QCOMPARE(Ctx->ProjectFileName, Path(QStringLiteral("shop.kxz")));
        QCOMPARE(Ctx->ProjectName, QStringLiteral("shop"));
        QVERIFY(QFile::exists(Path(QStringLiteral("shop.kxz"))));
        QCOMPARE(Ctl->RecentProjects().value(0), Path(QStringLiteral("shop.kxz")));
        QVERIFY(!Ctx->GeneratorApp->Modified());
    }

    void invalidNameWritesNothing()
    {
        Ctl->FileNew();
        const QString id = Ctx->GeneratorProject->ProjID();
        // The blank makes the name invalid. The refusal has to come before anything changes, so
        // the file, the project name and the id are all checked afterwards.
        Env.Dialogs.FileAnswers << Path(QStringLiteral("my shop.kxz"));
        QVERIFY(!Ctl->SaveProjectAs());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"A project name should consist of alpha-numerical characters only."});
        QVERIFY(!QFile::exists(Path(QStringLiteral("my shop.kxz"))));
        QCOMPARE(Ctx->ProjectName, QStringLiteral("project1"));
        QCOMPARE(Ctx->GeneratorProject->ProjID(), id);
    }

    void cancelledOverwriteKeepsNameAndId()
    {
        // The existing file is empty, so a size of 0 at the end proves that the cancelled save did
        // not write to it.
        Touch(QStringLiteral("other.kxz"));
        Ctl->FileNew();
        const QString id = Ctx->GeneratorProject->ProjID();
        Env.Dialogs.FileAnswers << Path(QStringLiteral("other.kxz"));
        // This answers the overwrite question, which comes after the file dialog. Cancelling must
        // leave the name and the id as they were, so neither may change before the question is
        // answered.
        Env.Dialogs.Answer(mrCancel);
        QVERIFY(!Ctl->SaveProjectAs());
        QCOMPARE(Env.Dialogs.Texts().value(0), Path(QStringLiteral("other.kxz")) + " already exists. Do you want to overwrite it?");
        QCOMPARE(Ctx->ProjectName, QStringLiteral("project1"));
        QCOMPARE(Ctx->GeneratorProject->ProjName(), QStringLiteral("project1"));
        QCOMPARE(Ctx->GeneratorProject->ProjID(), id);
        QCOMPARE(QFileInfo(Path(QStringLiteral("other.kxz"))).size(), qint64(0));
    }

    void renameGivesNewId()
    {
        // Saving project1 under another name makes it a different project, hence a new id. Of the
        // id's form only the opening brace is checked.
        Ctl->FileNew();
        const QString id = Ctx->GeneratorProject->ProjID();
        Env.Dialogs.FileAnswers << Path(QStringLiteral("renamed"));
        QVERIFY(Ctl->SaveProjectAs());
        QVERIFY(Ctx->GeneratorProject->ProjID() != id);
        QVERIFY(Ctx->GeneratorProject->ProjID().startsWith(QLatin1Char('{')));
    }

    void failedSaveKeepsFileName()
    {
        Ctl->FileNew();
        Env.Dialogs.FileAnswers << Path(QStringLiteral("good"));
        QVERIFY(Ctl->SaveProjectAs());
        const QString good = Ctx->ProjectFileName;
        // The folders missing/sub do not exist and the save does not create them, so writing
        // fails. The first, good save is needed to show that its file name survives the failure.
        const QString bad = Path(QStringLiteral("missing/sub/x.kxz"));
        QVERIFY(!Ctl->SaveProjectTo(bad));
        QCOMPARE(Ctx->ProjectFileName, good);
        QVERIFY(!Ctl->RecentProjects().contains(bad));
        QCOMPARE(Env.Dialogs.Messages.last().Type, TMsgDlgType::mtError);
        // The box says what failed, not nothing.
        const QString shown = Env.Dialogs.Texts().last();
        QVERIFY2(shown.startsWith(QStringLiteral("Cannot save the project to \"%1\": ").arg(bad)), qPrintable(shown));
        // The text must be longer than its fixed beginning, which means that some reason follows
        // the colon, whatever its wording.
        QVERIFY(shown.size() > QStringLiteral("Cannot save the project to \"%1\": ").arg(bad).size());
    }

    // In each row "closed" is the expected result of CloseProj and "saved" tells whether the
    // change reached the file. Answering no closes the project but leaves the old file content.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("cancel keeps open") << int(mrCancel) << false << false;
        QTest::newRow("no discards") << int(mrNo) << true << false;
        QTest::newRow("yes saves") << int(mrYes) << true << true;
    }
    void closeQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        Ctl->FileNew();
        Env.Dialogs.FileAnswers << Path(QStringLiteral("shop"));
        QVERIFY(Ctl->FileSave());
        // The project is saved before this change, so the file and the memory differ in just this
        // value, and the change alone marks the project as modified.
        Ctx->GeneratorProject->setTemplateFile(QStringLiteral("changed.zip"));
        QVERIFY(Ctx->GeneratorApp->Modified());
        // Drops the texts and dialogs recorded by the save above, so the first text read below is
        // the question asked on closing.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(answer);
        QCOMPARE(Ctl->CloseProj(true), closed);
        QCOMPARE(Env.Dialogs.Texts().value(0), QStringLiteral("Do you want to save the current project shop?"));
        // An empty project name in the context is the sign of a closed project; it must agree with
        // the value CloseProj returned.
        QCOMPARE(Ctx->ProjectName.isEmpty(), closed);
        // The file is read by a separate library object. After cancel the open project still holds
        // changed.zip in memory, so asking that one would not tell whether it was saved.
        KXP probe;
        probe.SetConfigFolder(Folder->filePath(QStringLiteral("config")));
        QVERIFY(probe.OpenProject(Path(QStringLiteral("shop.kxz")), false));
        QCOMPARE(probe.Project()->TemplateFile() == QStringLiteral("changed.zip"), saved);
    }

    void yesThenInvalidNameKeepsProjectOpen()
    {
        Ctl->FileNew();
        Ctx->GeneratorProject->setTemplateFile(QStringLiteral("x.zip"));
        Env.Dialogs.Answer(mrYes);
        // The project has no file yet, so answering yes leads on to Save As, where the blank in
        // the name is refused. A save that fails must stop the closing, or the user's changes
        // would be lost.
        Env.Dialogs.FileAnswers << Path(QStringLiteral("bad name"));
        QVERIFY(!Ctl->CloseProj(true));
        QCOMPARE(Ctx->ProjectName, QStringLiteral("project1"));
        QVERIFY(Ctx->GeneratorApp->Modified());
    }

    void unchangedProjectClosesWithoutQuestion()
    {
        Ctl->FileNew();
        // Clearing the flag by hand makes the test independent of whether a new project starts out
        // as modified.
        Ctx->GeneratorApp->SetModified(false);
        QVERIFY(Ctl->CloseProj(false));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QVERIFY(Ctx->ProjectName.isEmpty());
    }

    void openAndRecentList()
    {
        Ctl->FileNew();
        Env.Dialogs.FileAnswers << Path(QStringLiteral("shop"));
        QVERIFY(Ctl->FileSave());
        QVERIFY(Ctl->CloseProj(false));
        Env.Dialogs.FileAnswers << Path(QStringLiteral("shop.kxz"));
        Ctl->FileOpen(false);
        QCOMPARE(Ctx->ProjectName, QStringLiteral("shop"));
        QCOMPARE(Ctx->ProjectFileName, Path(QStringLiteral("shop.kxz")));
        QCOMPARE(Env.Dialogs.FileDialogs.last().Filter, TProjectController::OpenFilter());
    }

    // The file is never created. Clicking its entry gives one message and keeps the entry, so a
    // file that is absent for a while does not lose its place.
    void missingRecentFileKeepsEntry()
    {
        const QString gone = Path(QStringLiteral("gone.kxz"));
        Ctl->AddToMRU(gone);
        Ctl->MRUListClick(gone);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Project file " + gone + " does not exist."});
        QVERIFY(Ctl->RecentProjects().contains(gone));
    }

    void recentListNewestFirstAtMostTen()
    {
        // Twelve additions leave p11 down to p2. Adding p5 again moves it to the front instead of
        // listing it twice: p5, p11, p10, p9, p8, p7, p6, p4, p3, p2.
        for (int i = 0; i < 12; ++i)
            Ctl->AddToMRU(Path(QStringLiteral("p%1.kxz").arg(i)));
        Ctl->AddToMRU(Path(QStringLiteral("p5.kxz")));
        const QStringList l = Ctl->RecentProjects();
        QCOMPARE(l.size(), 10);
        QCOMPARE(l.first(), Path(QStringLiteral("p5.kxz")));
        QCOMPARE(l.count(Path(QStringLiteral("p5.kxz"))), 1);
    }

    void handEditedRecentListOffersFileNamesOnly()
    {
        // Blank entries are dropped before the list is cut to ten. Of the 15 stored entries 13 are
        // names, and the first ten run from a.kxz and p0 to p8. Cutting first would leave only
        // eight names, ending at p6.
        QStringList stored{QString(), Path(QStringLiteral("a.kxz")), QStringLiteral("  ")};
        for (int i = 0; i < 12; ++i)
            stored << Path(QStringLiteral("p%1.kxz").arg(i));
        Ctx->Settings().WriteList(MRU::ProjectList, stored);
        const QStringList l = Ctl->RecentProjects();
        QCOMPARE(l.size(), 10);
        QCOMPARE(l.first(), Path(QStringLiteral("a.kxz")));
        QCOMPARE(l.at(1), Path(QStringLiteral("p0.kxz")));
        QCOMPARE(l.last(), Path(QStringLiteral("p8.kxz")));
    }

    void brokenFileKeepsWindowState()
    {
        QFile f(Path(QStringLiteral("broken.kxz")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The tag is never finished, so the file cannot be parsed. The context must stay empty and
        // exactly one message must name the file.
        f.write("<not a project");
        f.close();
        Ctl->OpenProjFile(Path(QStringLiteral("broken.kxz")), true);
        QVERIFY(Ctx->ProjectName.isEmpty());
        QVERIFY(Ctx->ProjectFileName.isEmpty());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Texts().first().contains(QStringLiteral("broken.kxz")));
    }

    void commandLineWithBlanks()
    {
        QDir(Folder->path()).mkpath(QStringLiteral("my projects"));
        Ctl->FileNew();
        QVERIFY(Ctl->SaveProjectTo(Path(QStringLiteral("my projects/shop.kxz"))));
        // Empties the context, so that the file name checked below can only come from the command
        // line.
        Ctl->ClearProj(false);
        // A path with a blank arrives as several arguments, here one ending in "my" and one
        // starting with "projects". They have to be joined again with blanks before the file is
        // found.
        Ctl->OpenFromCommandLine(Path(QStringLiteral("my projects/shop.kxz")).split(QLatin1Char(' ')));
        QCOMPARE(Ctx->ProjectFileName, Path(QStringLiteral("my projects/shop.kxz")));
        Ctl->ClearProj(false);
        // No file of this name was created in the folder; the call opens nothing and shows no
        // message.
        Ctl->OpenFromCommandLine({Path(QStringLiteral("sales.tkw"))});
        QVERIFY(Ctx->ProjectName.isEmpty());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void commandLineRelativeNameKeepsFullPath()
    {
        Ctl->FileNew();
        QVERIFY(Ctl->SaveProjectTo(Path(QStringLiteral("shop.kxz"))));
        Ctl->ClearProj(false);
        // The save above may have entered the same path in the recent list. Resetting the settings
        // makes the entry checked at the end come from the opening.
        Env.ResetSettings();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Folder->path()));
        Ctl->OpenFromCommandLine({QStringLiteral("shop.kxz")});
        // The current folder belongs to the whole process. It is put back before the first
        // comparison, because a failing QCOMPARE returns from the test at once.
        QDir::setCurrent(before);
        // SaveProjectTo writes to a file without renaming the project, unlike Save As. The name
        // read back is therefore the stored project1, not shop.
        QCOMPARE(Ctx->ProjectName, QStringLiteral("project1"));
        QCOMPARE(Ctx->ProjectFileName, Path(QStringLiteral("shop.kxz")));
        QCOMPARE(Ctl->RecentProjects().value(0), Path(QStringLiteral("shop.kxz")));
    }

    void relatedReportProjectQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("setting");
        const QString question = QStringLiteral("Do you want to import reports from sales.tkw to this project?");
        // The new project has no database, so the import fails after the options were confirmed.
        // The setting is still true, as it records the user's answer and not the outcome.
        QTest::newRow("yes: the options, then the import (its error shown)")
            << int(mrYes) << QStringList{QStringLiteral("Import sales.tkw")}
            << QStringList{question, QStringLiteral("The project has no database.")} << true;
        QTest::newRow("no: nothing imported") << int(mrNo) << QStringList() << QStringList{question} << false;
    }

    void relatedReportProjectQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, texts);
        QFETCH(bool, setting);
        Ctl->FileNew();
        QVERIFY(Ctl->SaveProjectTo(Path(QStringLiteral("shop.kxz"))));
        Ctl->ClearProj(false);
        {
            // The related project is named in an XML comment after the root element, where XML
            // still allows one, so the file stays readable as a project. The project must be
            // closed first, since a later save would write the file anew.
            QFile f(Path(QStringLiteral("shop.kxz")));
            QVERIFY(f.open(QIODevice::Append));
            f.write("\n<!-- AppRelatedProject=\"sales.tkw\" -->\n");
            QFile r(Path(QStringLiteral("sales.tkw")));
            QVERIFY(r.open(QIODevice::WriteOnly));
            r.write("<TarnwickProject Version=\"11.0\"><Report Name=\"S\" Type=\"summary\"/></TarnwickProject>");
        }
        QStringList seen;
        // Stands in for the options window: it records the verb and the file, and returning true
        // confirms. It captures a local by reference, so it is removed at the end of the test,
        // which the controller outlives.
        Ctl->ImportOptionsHook = [&](const QString &Verb, const QString &File) {
            seen << Verb + QLatin1Char(' ') + QFileInfo(File).fileName();
            return true;
        };
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(answer);
        QVERIFY(Ctl->OpenProjFile(Path(QStringLiteral("shop.kxz")), false));
        QCOMPARE(seen, asked);
        QCOMPARE(Env.Dialogs.Texts(), texts);
        QCOMPARE(Ctx->GeneratorApp->GetSetting(QStringLiteral("ImportReportProject")).toBool(), setting);
        Ctl->ImportOptionsHook = nullptr;
    }

    void reportProjectGoesThroughTheImport()
    {
        {
            // The inner block ends the life of the database and query objects before
            // removeDatabase is called; Qt warns that the connection is still in use if any
            // remain.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lifecycle-make"));
            db.setDatabaseName(Path(QStringLiteral("shop.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, region TEXT, total REAL)")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lifecycle-make"));
        {
            // The extension is in capitals on purpose: a report project is recognised in any
            // letter case. Its database is given by bare name and is found beside it in the same
            // folder.
            QFile r(Path(QStringLiteral("sales.TKW")));
            QVERIFY(r.open(QIODevice::WriteOnly));
            r.write("<TarnwickProject Version=\"12.0.3\"><Database Type=\"SQLITE\" File=\"shop.db\"/>"
                    "<Report Name=\"Sales\" Type=\"summary\" SourceTable=\"orders\"><Chart Name=\"ByRegion\"/></Report>"
                    "</TarnwickProject>");
        }
        QStringList asked;
        bool confirm = false;
        Ctl->ImportOptionsHook = [&](const QString &Verb, const QString &File) {
            asked << Verb + QLatin1Char(' ') + QFileInfo(File).fileName();
            // The setting is changed while the options are being asked, before the import reads
            // it. That is why the Sales report ends with no charts although the file holds one.
            if (confirm)
                Ctx->GeneratorApp->SetSetting(QStringLiteral("ImportCharts"), QStringLiteral("False"));
            // The flag is captured by reference, so one hook serves both runs: first as a cancel,
            // then as a confirmation.
            return confirm;
        };
        // Cancelled options: nothing opens, nothing is said.
        QVERIFY(!Ctl->OpenProjFile(Path(QStringLiteral("sales.TKW")), true));
        QCOMPARE(asked, QStringList{QStringLiteral("Open sales.TKW")});
        QVERIFY(Ctx->ProjectName.isEmpty());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Confirmed: the report project opens on its database, with the chosen options.
        confirm = true;
        // The spy is created after the cancelled attempt and so counts only the signal of the
        // confirmed opening.
        QSignalSpy opened(Ctl.get(), &TProjectController::ProjectOpened);
        QVERIFY(Ctl->OpenProjFile(Path(QStringLiteral("sales.TKW")), true));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(u'|')));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(Ctx->ProjectName, QStringLiteral("sales"));
        // Opening may replace the library's project, so the context's pointer has to be the
        // current one.
        QCOMPARE(Ctx->GeneratorProject, Ctx->GeneratorApp->Project());
        QVERIFY(Ctx->GeneratorApp->GetSetting(QStringLiteral("ImportReportProject")).toBool());
        KXPDatabase *db = Ctx->GeneratorApp->Database();
        QVERIFY(db);
        QVERIFY(db->Table(QStringLiteral("orders")));
        QCOMPARE(db->Table(QStringLiteral("Sales"))->Kind(), KXPTableKind::Report);
        QCOMPARE(db->Table(QStringLiteral("Sales"))->Charts()->Count(), 0);
        // Not saved yet: Save asks for a project file of this program.
        Env.Dialogs.FileAnswers << Path(QStringLiteral("sales.kxz"));
        QVERIFY(Ctl->FileSave());
        QCOMPARE(Env.Dialogs.FileDialogs.last().Title, QStringLiteral("Save As"));
        QVERIFY(QFile::exists(Path(QStringLiteral("sales.kxz"))));
        // A report project that cannot be opened says why and opens nothing.
        {
            QFile r(Path(QStringLiteral("broken.ovq")));
            QVERIFY(r.open(QIODevice::WriteOnly));
            r.write("<TarnwickProject Version=\"11.0\"><Report Name=\"S\"/></TarnwickProject>");
        }
        Env.Dialogs.Clear();
        // The sales project is still named in the context. Clearing the name makes the last check
        // show that a failed opening does not set one.
        Ctx->ProjectName.clear();
        QVERIFY(!Ctl->OpenProjFile(Path(QStringLiteral("broken.ovq")), true));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Ctx->ProjectName.isEmpty());
        Ctl->ImportOptionsHook = nullptr;
    }

    // A project file naming its own node folder: opening it runs that program only when
    // the user agrees, and the node in use stays otherwise.
    void projectNodeFolderRunsOnlyWhenAgreed_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("taken");
        QTest::newRow("no") << int(mrNo) << false;
        QTest::newRow("yes") << int(mrYes) << true;
    }

    void projectNodeFolderRunsOnlyWhenAgreed()
    {
        QFETCH(int, answer);
        QFETCH(bool, taken);
        const QString nodeFolder = Path(QStringLiteral("their node"));
        const QString marker = Path(QStringLiteral("ran"));
        QVERIFY(QDir().mkpath(nodeFolder));
        {
            QFile node(nodeFolder + QStringLiteral("/node"));
            QVERIFY(node.open(QIODevice::WriteOnly));
            // The script leaves a marker file when it is run and prints a version as node would.
            // The marker path is quoted for the shell, so blanks in it do no harm.
            node.write(QStringLiteral("#!/bin/sh\ntouch '%1'\necho v20.1.0\n").arg(marker).toUtf8());
            node.close();
            // Without the execute permission the script could not start, and the "yes" row would
            // find no marker.
            node.setPermissions(node.permissions() | QFileDevice::ExeOwner);
        }
        // The folder in use must differ from the one in the project, otherwise no question is
        // asked.
        Ctx->NodeFolder = QStringLiteral("/opt/vbx/node");
        Ctl->FileNew();
        // The stored path ends in a slash, while the question and the context show it without one,
        // so it is trimmed before use.
        Ctx->GeneratorApp->SetSetting(QStringLiteral("NodePath"), nodeFolder + QLatin1Char('/'));
        QVERIFY(Ctl->SaveProjectTo(Path(QStringLiteral("n.kxz"))));
        Ctl->ClearProj(false);
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(answer);
        QVERIFY(Ctl->OpenProjFile(Path(QStringLiteral("n.kxz")), false));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("The project names another node.js folder:\n%1\n\n"
                                                                 "Do you want to run node.js from that folder for this project?")
                                                      .arg(nodeFolder)});
        QCOMPARE(QFile::exists(marker), taken);
        QCOMPARE(Ctx->NodeFolder, taken ? nodeFolder : QStringLiteral("/opt/vbx/node"));
        // The folder in use is not asked about again.
        Ctl->ClearProj(false);
        Env.Dialogs.Clear();
        QVERIFY(Ctl->OpenProjFile(Path(QStringLiteral("n.kxz")), false));
        // After yes the project's folder is already the one in use, so reopening asks nothing.
        // After no they still differ and the question comes again.
        QCOMPARE(Env.Dialogs.Texts().size(), taken ? 0 : 1);
    }

    void genAllRestoredAroundSave()
    {
        Ctl->FileNew();
        // Saving writes GenAll as False but must leave the user's True in memory. The open project
        // shows the restored value and the probe shows the one in the file.
        Ctx->GeneratorApp->SetSetting(QStringLiteral("GenAll"), QStringLiteral("True"));
        QVERIFY(Ctl->SaveProjectTo(Path(QStringLiteral("g.kxz"))));
        QCOMPARE(Ctx->GeneratorApp->GetSetting(QStringLiteral("GenAll")).toString(), QStringLiteral("True"));
        KXP probe;
        probe.SetConfigFolder(Folder->filePath(QStringLiteral("config")));
        QVERIFY(probe.OpenProject(Path(QStringLiteral("g.kxz")), false));
        QCOMPARE(probe.GetSetting(QStringLiteral("GenAll")).toString(), QStringLiteral("False"));
    }
};

// A class with Q_OBJECT defined in a source file needs its generated moc code included in the same
// file, after the class; without it the program does not link.
VBX_TEST_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
