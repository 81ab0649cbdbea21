/*
 * Drives the main window through a project's life: new, open, save, close, the recent list, and
 * the states of the commands that depend on them. Test projects are mostly written by a separate
 * KXP library object in a temporary folder and then opened by the window, so what the window shows
 * has to come from the file or the settings. The scripted dialogs in Env are shared by the tests:
 * answers are queued before the click or call that brings a dialog up, and the recorded messages
 * are compared afterwards. Leftover answers and settings would leak from one test into the next,
 * so they are reset first.
 */
#include "testmain.h"
#include "testsupport_mainform.h"
#include "testhostilesqlite.h"
#include "app/Designer.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "app/ProjectController.h"
#include "app/MainMenu.h"
#include "app/TMainForm.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "database/DatabaseTab.h"
#include <QCheckBox>
#include <QAction>
#include <QDateTime>
#include <QComboBox>
#include "themes/ThemeEditor.h"
#include "core/SettingsStore.h"
#include <QMenu>
#include <QToolBar>

// The Project menu on the main window, answered by the scripted dialogs.
class TestLifecycleUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // A new project Name saved as RelPath in Dir, with the library's settings in
    // Dir's "config"; its path, or nothing when it was not saved.
    static QString SavedProject(const QTemporaryDir &Dir, const QString &RelPath, const QString &Name)
    {
        const QString file = Dir.filePath(RelPath);
        // The folder part of RelPath has to exist before the save: for "R&D/sales.kxz" this makes
        // "R&D", while for a bare "shop.kxz" it names Dir itself, which is already there.
        QDir().mkpath(QFileInfo(file).path());
        KXP lib;
        // The settings folder is set before the project is made, so that a window pointed at the
        // same "config" folder later works with the settings this project was saved under.
        lib.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        lib.NewProject(Name);
        // A failed save gives a null string instead of failing the test here, because the QVERIFY
        // macros return without a value and cannot stand in a function that returns one. Callers
        // check isEmpty() first.
        return lib.SaveProject(file) ? file : QString();
    }

    // Starts the window with its folders in Dir and the project File open and unchanged.
    static bool ShowUnchanged(TAppContext &Ctx, TMainForm &Form, const QString &Dir, const QString &File)
    {
        CreateMainForm(Ctx, Form, Dir);
        // On failure the modified flag is left alone and the caller's QVERIFY reports it.
        if (!ShowWithProject(Form, File))
            return false;
        // With the flag cleared, a following Open or New has no changes to ask about, so tests
        // that count messages do not have to allow for a save question.
        Ctx.GeneratorApp->SetModified(false);
        return true;
    }

    // Clicks Open on the Project tool bar; its file dialog answers File.
    bool ClickOpen(TMainForm &Form, const QString &File)
    {
        // The file name is queued before the click, because the dialog takes its answer while the
        // click is being handled.
        Env.Dialogs.FileAnswers << File;
        QWidget *open = Form.MainMenu()->tbProject->widgetForAction(Form.Action(QStringLiteral("FileOpen")));
        // widgetForAction gives null for an action that is not on the tool bar, and a button can
        // exist without being shown. Both count as failure, since a user could not click there.
        if (!open || !open->isVisible())
            return false;
        QTest::mouseClick(open, Qt::LeftButton);
        // Work that the click left in the event queue runs here, so the caller can check the
        // outcome as soon as this returns true.
        QCoreApplication::processEvents();
        return true;
    }

private slots:
    void exitAsksAndCancelKeepsWindowOpen()
    {
        // Env outlives the single test, so settings from an earlier one, its recent projects among
        // them, must be gone before this window reads them.
        Env.ResetSettings();
        QTemporaryDir projects;
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        form.Project()->SetProjectsFolder(projects.path());
        ctx.GeneratorApp->SetConfigFolder(projects.filePath(QStringLiteral("config")));
        form.show();
        // Save follows the project and not the file: it is off in the empty window and on once
        // FileNew has made project1, although nothing has been written to disk yet.
        QVERIFY(!form.Action(QStringLiteral("FileSave"))->isEnabled());
        QVERIFY(form.RunCommand(QStringLiteral("FileNew")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - project1"));
        QVERIFY(form.Action(QStringLiteral("FileSave"))->isEnabled());
        // This edit gives the project a change that closing would lose, which is what the question
        // below is about.
        ctx.GeneratorProject->setTemplateFile(QStringLiteral("t.zip"));

        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrCancel);
        // Cancel has to reach the close event itself: the window stays visible and the project
        // stays open, so the second close further down can ask again.
        form.close();
        QVERIFY(form.isVisible());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Do you want to save the current project project1?"});

        Env.Dialogs.Answer(mrYes);
        // The project has no file yet, so Yes leads on to a file dialog. The answer is given
        // without an extension: "shop" must end up on disk, and in the recent list, as "shop.kxz".
        Env.Dialogs.FileAnswers << projects.filePath(QStringLiteral("shop"));
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(QFile::exists(projects.filePath(QStringLiteral("shop.kxz"))));
        QCOMPARE(form.Project()->RecentProjects().value(0), projects.filePath(QStringLiteral("shop.kxz")));
    }

    void commandLineOpensProject()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString file = SavedProject(projects, QStringLiteral("with blank/shop.kxz"), QStringLiteral("shop"));
        QVERIFY(!file.isEmpty());
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.GeneratorApp->SetConfigFolder(projects.filePath(QStringLiteral("config")));
        form.show();
        // Splitting at the blank imitates a path given unquoted on the command line: ".../with
        // blank/shop.kxz" arrives as ".../with" and "blank/shop.kxz", and FormShow has to put the
        // pieces together again.
        form.FormShow(file.split(QLatin1Char(' ')));
        QCOMPARE(ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - shop [shop.kxz]"));
        QCOMPARE(form.PageControl2->currentWidget(), form.TabDatabase);
        // One entry with the whole path: neither of the two pieces may be listed by itself.
        QCOMPARE(form.Project()->RecentProjects(), QStringList{file});
        QVERIFY(form.RunCommand(QStringLiteral("Close1")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020"));
    }

    // A project in a folder named with an ampersand ("R&D") is listed as it is
    // named, not with the ampersand taken for a shortcut, and the entry opens it.
    void recentEntryShowsAmpersand()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString file = SavedProject(projects, QStringLiteral("R&D/sales.kxz"), QStringLiteral("sales"));
        QVERIFY(!file.isEmpty());
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.GeneratorApp->SetConfigFolder(projects.filePath(QStringLiteral("config")));
        form.show();
        form.FormShow({file});
        QCOMPARE(ctx.ProjectName, QStringLiteral("sales"));
        QVERIFY(form.RunCommand(QStringLiteral("Close1")));
        // The project is verified as closed first, so that the name found at the end can come from
        // nothing but the menu entry.
        QVERIFY(ctx.ProjectName.isEmpty());

        const QList<QAction *> recent = form.MainMenu()->RecentProjectActions();
        QCOMPARE(recent.size(), 1);
        // An action without an icon text of its own derives it from its text, dropping a single
        // ampersand and turning a doubled one into one. "R&D" would come out as "RD", so this
        // match needs "R&&D" in the action's text.
        QCOMPARE(recent.first()->iconText(), file);   // the text the menu shows
        recent.first()->trigger();
        QCoreApplication::processEvents();   // the click opens it once the menu has closed
        QCOMPARE(ctx.ProjectName, QStringLiteral("sales"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - sales [sales.kxz]"));
    }

    // The toolbar's Open button clicked and its file dialog cancelled: the open project
    // stays as it was, whatever the save question was answered (Cancel there shows no
    // file dialog at all).
    void openCancelledKeepsProject_data()
    {
        // changed tells whether the project is edited before the click, answer is what the save
        // question would get, and fileDialogs is the number of file dialogs that must have come
        // up.
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("fileDialogs");
        // The answer in this row is a filler: the project is unchanged, so no question may appear
        // to use it.
        QTest::newRow("unchanged, nothing asked") << false << int(mrNo) << 1;
        QTest::newRow("changed, not saved") << true << int(mrNo) << 1;
        QTest::newRow("changed, saved") << true << int(mrYes) << 1;
        QTest::newRow("changed, question cancelled") << true << int(mrCancel) << 0;
    }
    void openCancelledKeepsProject()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(int, fileDialogs);
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString file = SavedProject(projects, QStringLiteral("shop.kxz"), QStringLiteral("shop"));
        QVERIFY(!file.isEmpty());
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, projects.path());
        QVERIFY(ShowWithProject(form, file));
        // Both branches put the modified flag in a known state, so that a row does not depend on
        // what opening the project did to it.
        if (changed)
            ctx.GeneratorProject->setTemplateFile(QStringLiteral("changed.zip"));
        else
            ctx.GeneratorApp->SetModified(false);
        const QString title = form.windowTitle();

        Env.Dialogs.Clear();
        // The save question has its answer, but no file name is queued after the Clear(), and that
        // stands for the user cancelling the file dialog.
        Env.Dialogs.MessageAnswers = {{answer, false}};
        QWidget *open = form.MainMenu()->tbProject->widgetForAction(form.Action(QStringLiteral("FileOpen")));
        QVERIFY(open && open->isVisible());
        QTest::mouseClick(open, Qt::LeftButton);
        QCoreApplication::processEvents();

        QCOMPARE(Env.Dialogs.Messages.size(), changed ? 1 : 0);
        QCOMPARE(Env.Dialogs.FileDialogs.size(), fileDialogs);
        QVERIFY(ctx.GeneratorApp->ProjectOpen());
        QCOMPARE(ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(ctx.ProjectFileName, file);
        // The edit must survive in memory whichever way the question was answered: No means "do
        // not save", and since no other project was opened, nothing may be thrown away.
        QCOMPARE(ctx.GeneratorProject->TemplateFile(), changed ? QStringLiteral("changed.zip") : QString());
        // Only Yes writes the project, so the flag is false for the unchanged row and for the
        // saved one, and still true after No and after Cancel.
        QCOMPARE(ctx.GeneratorApp->Modified(), changed && answer != mrYes);
        QCOMPARE(form.windowTitle(), title);
        QVERIFY(form.Action(QStringLiteral("FileSave"))->isEnabled());
    }

    // Another program saved the file since this window opened it: the save asks.
    // A damaged project file chosen in the Open dialog: its error is shown, and no
    // project is open afterwards, in the window or in the library, so the commands
    // that work on a project are off when the Tools menu opens.
    void failedOpenLeavesNoProject()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString file = SavedProject(projects, QStringLiteral("shop.kxz"), QStringLiteral("shop"));
        QVERIFY(!file.isEmpty());
        const QString damaged = projects.filePath(QStringLiteral("damaged.kxz"));
        {
            // The block closes the file, so its bytes are written out and no handle is held when
            // the window tries to open it.
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("PK\x03\x04 this is not a project");
        }
        TAppContext ctx;
        TMainForm form(&ctx);
        // A good project is open before the damaged one is chosen. The checks below therefore also
        // show that the failed open does not leave the earlier project half open.
        QVERIFY(ShowUnchanged(ctx, form, projects.path(), file));
        Env.Dialogs.Clear();
        QVERIFY(ClickOpen(form, damaged));

        // Exactly one message: the error. A save question would make it two, which is why the
        // project was opened as unchanged.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QVERIFY(!ctx.GeneratorApp->ProjectOpen());
        QVERIFY(ctx.ProjectName.isEmpty());
        QVERIFY(ctx.ProjectFileName.isEmpty());
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020"));
        QMenu *tools = form.MainMenu()->Menu(TMainMenu::mTools);
        // The states are read with the menu really open, as a user would see them. popup() returns
        // at once, where exec() would hold the test until the menu closed.
        tools->popup(form.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(tools));
        // The names are kept as plain C strings because QVERIFY2 takes one as its message, so a
        // failure says which command was still on.
        for (const char *name : {"dxBarBtnMenuEditor", "dxBarBtnAddPackage", "dxBarBtnGenerateAll", "dxBarBtnSync"})
            QVERIFY2(!form.Action(QString::fromLatin1(name))->isEnabled(), name);
        tools->hide();
        QVERIFY(!form.Action(QStringLiteral("FileSave"))->isEnabled());
        // The file stays in the recent list, as after every open.
        QCOMPARE(form.Project()->RecentProjects().value(0), damaged);
    }

    // File > Open of a project that synchronises on open, whose custom view on a
    // SQLite file asks for more than reading: the window opens the project, the
    // custom view carries the refusal, the file's victim stays. The tokenizer
    // named by a pointer used to bring the program down, the values of a
    // gigabyte to take gigabytes of memory.
    void openRefusesWhatTheFileCarries_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        // Each row pairs the statement stored in the custom view with the exact text its
        // TblError() must hold after the window has opened the project.
        QTest::newRow("fts3 tokenizer pointer") << HostileSQLite::TokenizerPointer()
                                                << HostileSQLite::FunctionRefused(QStringLiteral("fts3_tokenizer"));
        QTest::newRow("three values of a gigabyte") << HostileSQLite::GigabyteValues(QStringLiteral("victim")) << SQLiteSafety::TooBigText();
    }

    void openRefusesWhatTheFileCarries()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString db = projects.filePath(QStringLiteral("hostile.db")), hostile = projects.filePath(QStringLiteral("hostile.kxz"));
        QString error;
        // victim holds 1 and 2, which the last check reads back as "1,2". Any other result means
        // that opening the project altered the table.
        QVERIFY2(MakeSqliteFile(db, {QStringLiteral("CREATE TABLE victim (a INT)"), QStringLiteral("INSERT INTO victim VALUES (1), (2)"),
                                     QStringLiteral("CREATE VIRTUAL TABLE docs USING fts4(body)"),
                                     QStringLiteral("INSERT INTO docs VALUES ('one')")},
                                error),
                 qPrintable(error));
        {
            KXP lib;
            lib.SetConfigFolder(projects.filePath(QStringLiteral("config")));
            QVERIFY(lib.NewProject(QStringLiteral("hostile")));
            QVERIFY2(lib.Connect(SqliteConnection(QStringLiteral("hostile"), db)), qPrintable(lib.LastError));
            // The view is created from a plain SELECT and gets the row's statement through the
            // setter afterwards, so AddCustomView does not have to accept that statement for it to
            // be in the saved file.
            KXPTable *cv = lib.AddCustomView(QStringLiteral("cv"), QStringLiteral("SELECT a FROM victim"), true);
            QVERIFY2(cv, qPrintable(lib.LastError));
            cv->setTblCustomViewSql(sql);
            // This flag makes the open itself synchronise, so the view's statement is met without
            // a further command from the user.
            lib.Project()->setAutoSynchronize(true);
            QVERIFY2(lib.SaveProject(hostile), qPrintable(lib.LastError));
        }
        // The file changed since the save: the custom views are read again.
        QVERIFY2(MakeSqliteFile(db, {QStringLiteral("CREATE TABLE added (x INT)")}, error), qPrintable(error));
        // An ordinary project is opened first, so that the open under test is the one from the
        // tool bar of a running window.
        const QString file = SavedProject(projects, QStringLiteral("shop.kxz"), QStringLiteral("shop"));
        QVERIFY(!file.isEmpty());
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(ShowUnchanged(ctx, form, projects.path(), file));
        Env.Dialogs.Clear();
        // No is meant for the question whether to view the synchronisation report. The project was
        // opened as unchanged, so no save question can use the answer up first.
        Env.Dialogs.MessageAnswers = {{mrNo, false}};
        QVERIFY(ClickOpen(form, hostile));

        QCOMPARE(ctx.ProjectName, QStringLiteral("hostile"));
        const KXPTable *cv = ctx.GeneratorApp->Database()->Table(QStringLiteral("cv"));
        QVERIFY(cv);
        QCOMPARE(cv->TblError(), refusal);
        // The whole list is compared: the refusal belongs to the view, so no message box about it
        // may appear beside the usual question.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Project has been successfully synchronized with the database.\n\n"
                                                                 "Do you want to view the report of synchronization?")});
        QString victim;
        {
            // The file is read over a connection of its own, apart from the library. The inner
            // block ends the query and the handle before removeDatabase, since Qt warns when a
            // connection is removed while still in use.
            QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("victim"));
            check.setDatabaseName(db);
            QSqlQuery q(check);
            // If a step fails, victim stays empty and the comparison with "1,2" fails, so an
            // unreadable file cannot pass for an untouched one.
            if (check.open() && q.exec(QStringLiteral("SELECT group_concat(a) FROM victim")) && q.next())
                victim = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("victim"));
        QCOMPARE(victim, QStringLiteral("1,2"));
    }

    // New on the Project tool bar while the Database tab shows: the new project's
    // theme is chosen in the theme list and its values are the project's.
    void newProjectTakesItsTheme()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        QTemporaryDir projects;
        {
            // The defaults of new projects name a theme.
            KXP lib;
            lib.SetConfigFolder(projects.filePath(QStringLiteral("config")));
            lib.NewProject(QStringLiteral("defaults"));
            // The defaults are written by a separate library object before the window exists, so
            // the window can come to "Ocean" only by reading them.
            lib.Project()->setTheme(QStringLiteral("Ocean"));
            QVERIFY2(lib.SaveDefault(), qPrintable(lib.LastError));
        }
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, projects.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget *button = form.MainMenu()->tbProject->widgetForAction(form.Action(QStringLiteral("FileNew")));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(ctx.GeneratorApp->ProjectOpen());
        // The theme list is on a page that is not showing at this moment, so it must be brought up
        // to date without the user visiting that page.
        QVERIFY(form.PageControl2->currentWidget() != form.TabHTML);
        QCOMPARE(ctx.GeneratorProject->Theme(), QStringLiteral("Ocean"));
        QCOMPARE(form.ThemeEditor()->cbTheme->currentText(), QStringLiteral("Ocean"));
        // A name in the list would not prove that the theme was applied, so one of the theme's
        // values is read back from the project as well.
        QCOMPARE(ctx.GeneratorApp->GetSetting(QStringLiteral("ThemeNavbarClass")).toString(), QStringLiteral("navbar-info"));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
    }

    // New after a project that loads its tables dynamically: the Database tab shows the
    // new project's flag, not the one of the project closed before it.
    void newProjectShowsItsOwnDynamicLoad()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        QTemporaryDir projects;
        const QString file = projects.filePath(QStringLiteral("dynamic.kxz"));
        {
            KXP lib;
            lib.SetConfigFolder(projects.filePath(QStringLiteral("config")));
            lib.NewProject(QStringLiteral("dynamic"));
            lib.Project()->setLoadTablesDynamically(true);
            QVERIFY2(lib.SaveProject(file), qPrintable(lib.LastError));
        }
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(ShowUnchanged(ctx, form, projects.path(), file));
        QCheckBox *box = form.DatabaseTab()->chkDynamicLoad;
        QCOMPARE(form.PageControl2->currentWidget(), form.TabDatabase);
        QVERIFY(box->isVisible());
        // The box has to start out checked: otherwise finding it unchecked after New would show
        // nothing.
        QVERIFY(box->isChecked());
        QWidget *button = form.MainMenu()->tbProject->widgetForAction(form.Action(QStringLiteral("FileNew")));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(ctx.GeneratorApp->ProjectOpen());
        // The project's flag and the check box are tested separately, because the new project can
        // be right while the box still shows the old one's value.
        QVERIFY(!ctx.GeneratorProject->LoadTablesDynamically());
        QVERIFY(box->isVisible());
        QVERIFY(!box->isChecked());
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
    }

    // Opening the Project menu shows the recent projects as the settings file holds
    // them, with those another running copy of the program added meanwhile.
    void projectMenuRereadsRecentList()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, projects.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.MainMenu()->RecentProjectActions().isEmpty());

        // The other copy writes the file.
        TSettingsStore &store = TSettingsStore::Instance();
        // What the store holds goes to disk first, so the section appended below comes after the
        // store's own content.
        store.Sync();
        const QString other = projects.filePath(QStringLiteral("other.kxz"));
        QFile ini(store.FileName());
        QVERIFY(ini.open(QIODevice::ReadWrite | QIODevice::Append));
        // The leading line break keeps the section header on a line of its own even when the file
        // does not end with one.
        ini.write("\n[ProjectMRUList]\nItem0=" + other.toUtf8() + "\n");
        ini.close();
        QVERIFY(ini.open(QIODevice::ReadWrite));
        // setFileTime needs an open file, and it comes after the writing handle is closed, so that
        // closing cannot stamp the file again. Ten seconds ahead makes it clearly newer than the
        // store's last write, even where file times are coarse.
        QVERIFY(ini.setFileTime(QDateTime::currentDateTime().addSecs(10), QFileDevice::FileModificationTime));
        ini.close();

        QMenu *menu = form.MainMenu()->Menu(TMainMenu::mProject);
        menu->popup(form.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QList<QAction *> recent = form.MainMenu()->RecentProjectActions();
        QCOMPARE(recent.size(), 1);
        QCOMPARE(recent.first()->data().toString(), other);
        // The list of recent actions could be right while the menu still held the old ones, so the
        // entry is also looked up in the menu itself.
        QVERIFY(menu->actions().contains(recent.first()));
        menu->hide();
    }

    void secondEditorIsAsked()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString file = projects.filePath(QStringLiteral("shop.kxz"));
        const QString config = projects.filePath(QStringLiteral("config"));
        // This library object stays alive for the whole test and plays the other program: it saves
        // the same file again and again behind the window's back.
        KXP other;
        other.SetConfigFolder(config);
        other.NewProject(QStringLiteral("shop"));
        QVERIFY(other.SaveProject(file));
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        form.Project()->SetProjectsFolder(projects.path());
        ctx.GeneratorApp->SetConfigFolder(config);
        QVERIFY(form.Project()->OpenProjFile(file, false));
        // A file that cannot be read gives an empty array, so the contains() checks below fail
        // instead of passing by accident.
        auto read = [](const QString &Name) {
            QFile f(Name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        // The title is changed before each save, so that the file's content shows whose save came
        // last.
        auto otherSaves = [&](const QString &Title) {
            other.Project()->setHTMLTitle(Title);
            QVERIFY2(other.SaveProject(file, true), qPrintable(other.LastError));
        };
        ctx.GeneratorProject->setHTMLTitle(QStringLiteral("mine"));

        // Cancel: nothing is written.
        otherSaves(QStringLiteral("theirs-1"));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrCancel);
        QVERIFY(!form.Project()->FileSave());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // The request is copied out of the record because the record is cleared further down.
        const TMessageRequest asked = Env.Dialogs.Messages.first();
        QVERIFY2(asked.Text.startsWith(QStringLiteral("The project file \"%1\" was changed by another program").arg(file)),
                 qPrintable(asked.Text));
        QVERIFY(asked.Text.endsWith(QStringLiteral("Do you want to overwrite it with this project, save this project elsewhere, or cancel?")));
        QCOMPARE(asked.Buttons, mbYesNoCancel);
        // The titles explain the answers used below: Yes is the Overwrite button and No is Save
        // As, so mrNo still ends in a successful save.
        QCOMPARE(asked.ButtonTitles, (QStringList{"&Overwrite", "Save &As...", "Cancel"}));
        QVERIFY(read(file).contains("theirs-1"));
        QVERIFY(ctx.GeneratorApp->Modified());

        // Save elsewhere: the Save As dialog; the other program's file stays.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo);
        Env.Dialogs.FileAnswers << projects.filePath(QStringLiteral("mine"));
        QVERIFY(form.Project()->FileSave());
        QCOMPARE(Env.Dialogs.FileDialogs.size(), 1);
        QVERIFY(read(file).contains("theirs-1"));
        // The quotation marks are part of the search, so that the title has to be exactly mine and
        // the word inside a longer value does not count.
        QVERIFY(read(projects.filePath(QStringLiteral("mine.kxz"))).contains("\"mine\""));
        QCOMPARE(ctx.ProjectFileName, projects.filePath(QStringLiteral("mine.kxz")));

        // Overwrite: the window's project replaces the other's edits, by the user's word.
        QVERIFY(form.Project()->OpenProjFile(file, false));
        ctx.GeneratorProject->setHTMLTitle(QStringLiteral("mine-again"));
        // The other program must save after the window has opened the file again. In the opposite
        // order the window would already know this state and have nothing to ask.
        otherSaves(QStringLiteral("theirs-2"));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form.Project()->FileSave());
        QVERIFY(read(file).contains("mine-again"));
        // Saved once by this window, the next save asks nothing.
        Env.Dialogs.Clear();
        QVERIFY(form.Project()->FileSave());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    // A save ends the edit of a grid cell still open, as leaving the cell does: the
    // typed text is what was saved, and an Escape afterwards does not take it back
    // from the project.
    void saveEndsAnOpenCellEdit()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString db = projects.filePath(QStringLiteral("shop.db"));
        QString error;
        QVERIFY2(MakeSqliteFile(db, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, total REAL)")}, error),
                 qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, projects.path());
        form.resize(1200, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("shop"), db, error), qPrintable(error));
        const QString file = projects.filePath(QStringLiteral("shop.kxz"));
        // The project gets its file before the edit, so that the FileSave below needs no file
        // dialog and the save itself is what ends the edit.
        QVERIFY(form.Project()->SaveProjectTo(file));

        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTables")));
        TTablesGridModel *m = form.Designer()->Tables()->Model();
        TBandedGrid *grid = form.Designer()->Tables()->Grid();
        QTRY_VERIFY(grid->isVisible() && m->FindObjectRow(QStringLiteral("orders")));
        const QModelIndex caption = m->IndexOf(m->FindObjectRow(QStringLiteral("orders")), m->Col(colTableCaption));
        grid->scrollTo(caption);
        // An editor that was closed may linger as a hidden child until Qt deletes it, so only a
        // visible one counts as open.
        const auto openEditor = [grid]() -> QLineEdit * {
            for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    return e;
            return nullptr;
        };
        // A single click and then a double click, as with a real mouse: the cell is current before
        // the editor opens.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(caption).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(caption).center());
        QTRY_VERIFY(openEditor());
        // Both kinds of quotation marks are in the text, so the save and the reopening at the end
        // have to carry them through unchanged.
        const QString typed = QStringLiteral("Open \"orders\", 'all'");
        QTest::keyClicks(openEditor(), typed);
        openEditor()->setFocus();
        // Neither Return nor Tab was pressed: the command alone has to take the text over from the
        // open editor.
        QVERIFY(form.RunCommand(QStringLiteral("FileSave")));
        // Escape goes to whatever a user would then be typing into: the editor when it is still
        // there, the grid otherwise. Neither may bring the old caption back.
        if (QLineEdit *e = openEditor())
            QTest::keyClick(e, Qt::Key_Escape);
        else
            QTest::keyClick(grid, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(ctx.GeneratorApp->Database()->Table(QStringLiteral("orders"))->TblCaption(), typed);
        QCOMPARE(m->Cell(m->FindObjectRow(QStringLiteral("orders")), m->Col(colTableCaption)), typed);
        // Had the text reached the project only after the file was written, the flag would be set
        // again here.
        QVERIFY(!ctx.GeneratorApp->Modified());
        KXP reread;
        reread.SetConfigFolder(projects.filePath(QStringLiteral("config")));
        QVERIFY2(reread.OpenProject(file, false), qPrintable(reread.LastError));
        QCOMPARE(reread.Database()->Table(QStringLiteral("orders"))->TblCaption(), typed);
    }

    void damagedKeyIsReportedOnOpen()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        const QString file = projects.filePath(QStringLiteral("shop.kxz"));
        const QString config = projects.filePath(QStringLiteral("config"));
        {
            KXP lib;
            lib.SetConfigFolder(config);
            lib.NewProject(QStringLiteral("shop"));
            // The password gives the file a value that depends on the key, so that replacing the
            // key has something to damage.
            lib.Project()->setAdminPassword(QStringLiteral("Adm1n-pw"));
            QVERIFY(lib.SaveProject(file));
        }
        QFile key(QDir(config).filePath(QStringLiteral("project.key")));
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The key file stays in place but with other content, so the open meets a wrong key and
        // not an absent one.
        key.write(QByteArray(32, 'x'));
        key.close();
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.GeneratorApp->SetConfigFolder(config);
        Env.Dialogs.Clear();
        // The open still succeeds: a value that cannot be read back costs a warning naming it, not
        // the whole project.
        QVERIFY(form.Project()->OpenProjFile(file, false));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtWarning);
        QVERIFY2(Env.Dialogs.Messages.first().Text.contains(QStringLiteral("AdminPassword")), qPrintable(Env.Dialogs.Texts().join('\n')));
    }

    void statusBarAndGridPage()
    {
        Env.ResetSettings();
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        form.ShowStatusMessage(QStringLiteral("hello"));
        QCOMPARE(form.StatusText(3), QStringLiteral("hello"));
        // The timer's handler is called directly, so the test does not wait for the message to run
        // out.
        form.Timer1Timer();
        QVERIFY(form.StatusText(3).isEmpty());
        form.PageControl1->setTabVisible(0, false);
        form.ShowGridPage(0);
        // Page 0 is hidden, so asking for it lands on page 1, the next one that can be shown.
        QCOMPARE(form.PageControl1->currentIndex(), 1);
        form.PostGridPage(2);
        // PostGridPage may act later from the event queue, so the check repeats while events are
        // handled.
        QTRY_COMPARE(form.PageControl1->currentIndex(), 2);
    }
};

// Q_OBJECT stands in a .cpp here, so the moc output has to be included after the class.
VBX_TEST_MAIN(TestLifecycleUi)
#include "tst_lifecycle_ui.moc"
