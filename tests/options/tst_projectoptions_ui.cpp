// The ASP.NET page of the settings area on a SQLite project: every control writes
// its setting and shows it again after save and reopen, the number boxes refuse
// what is not a number, the folder boxes store their cleaned form, the audit-trail
// controls create and map the table, and the toolbar shortcuts open their pages.
#include "testmain.h"
#include "testwheel.h"
#include "../app/testsupport_mainform.h"
#include "app/ShellRules.h"
#include "database/CreateTableForm.h"
#include "genlib/KXPObjects.h"
#include "options/ProjectOptions.h"
#include "designer/GlobalPageOptions.h"
#include "widgets/SettingForm.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Tests share one Env for the whole class: its folder, its settings and its record of the dialogs
// shown. Each test opens a main window of its own through Start, so what tests could pass on to
// each other are files in that folder and stored settings. A new test should pick its own database
// and project file names.
class TestProjectOptions : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Member order matters: the form takes a pointer to the context, so the context is built
    // before it and destroyed after it.
    struct TSession {
        TAppContext Ctx;
        TMainForm Form{&Ctx};
    };

    // Opens a window on a new project and, if DbFile is not empty, connects that project to the
    // SQLite file. QVERIFY2 expands to a plain return, which a function with a result cannot hold,
    // so it sits in a void lambda. A failed connection is therefore recorded, but the session is
    // still returned and the test runs on.
    std::unique_ptr<TSession> Start(const QString &DbFile)
    {
        auto s = std::make_unique<TSession>();
        CreateMainForm(s->Ctx, s->Form, Env.Dir.path());
        s->Form.show();
        // The project has to exist before ConnectSqlite is called, since the connection is made
        // for the open project.
        s->Form.Project()->NewProj();
        QString error;
        if (!DbFile.isEmpty())
            [&] { QVERIFY2(ConnectSqlite(s->Ctx, s->Form, QStringLiteral("opts"), DbFile, error), qPrintable(error)); }();
        return s;
    }

    // Returns the path of a database with a single orders table. An existing file is reused, so
    // tests that pass the same name, or the data rows of one test, work on the same database. The
    // lambda is there for the same reason as in Start.
    QString MakeDb(const QString &Name)
    {
        const QString file = Env.Dir.filePath(Name);
        QString error;
        if (!QFileInfo::exists(file))
            [&] { QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY, note TEXT)")}, error), qPrintable(error)); }();
        return file;
    }

private slots:
    // Qt Test calls this once before the first test. The settings are put in place here, before
    // any window is created, and are not reset between the tests.
    void initTestCase()
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
    }

    // Runs before each test and before each data row, so a check on the recorded messages sees
    // only those of the current run.
    void init() { Env.Dialogs.Clear(); }

    // The page is built when its tab is first clicked and then shows the open
    // project's values, as a page built with the window would.
    void pageBuiltWhenFirstShown()
    {
        auto s = Start(MakeDb(QStringLiteral("late.db")));
        TMainForm &form = s->Form;
        // Looked up as a child of the tab instead of through form.ProjectOptions(), so the check
        // does not depend on what that accessor does when there is no page yet.
        QVERIFY(!form.TabASP->findChild<TProjectOptions *>());
        KXPProject *prj = form.Context()->GeneratorApp->Project();
        QVERIFY(prj);
        // Written to the project while there is still no page. The values found in the controls
        // further down can then only have been read when the page was built.
        prj->setSmtpServer(QStringLiteral("late.example.org"));
        prj->setMultiLanguage(true);
        form.pcMain->setCurrentWidget(form.tsSettings);
        QTabBar *bar = form.PageControl2->tabBar();
        // A real click on the middle of the tab, so the page is built along the path a user takes.
        // The settings page must be the current one first, or the tab bar would not be on screen.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form.PageControl2->indexOf(form.TabASP)).center());
        QCOMPARE(form.PageControl2->currentWidget(), form.TabASP);
        auto *page = form.TabASP->findChild<TProjectOptions *>();
        QVERIFY(page);
        // The accessor is asked only after findChild has found the page, so it cannot be what
        // created it. Both have to give the same instance.
        QCOMPARE(page, form.ProjectOptions());
        QVERIFY(page->isVisible());
        QVERIFY(page->isEnabled());
        QCOMPARE(page->edSMTPServer->text(), QStringLiteral("late.example.org"));
        QVERIFY(page->chkMultiLang->isChecked());
    }

    // Each command has to bring up three levels: the settings page of the window, the ASP.NET tab
    // in it, and the right inner tab. The test therefore starts each command from somewhere else.
    void commandsOpenTheirPages()
    {
        auto s = Start(QString());
        TMainForm &form = s->Form;
        for (const char *name : {"dxBarBtnCodeGeneral", "dxBarBtnEmailSettings"}) {
            QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QString::fromLatin1(name)));
            QVERIFY(form.Action(QString::fromLatin1(name))->isEnabled());
        }
        // Moves away from the ASP.NET tab first, otherwise the check after the command could pass
        // without the command doing anything.
        form.PageControl2->setCurrentWidget(form.TabDatabase);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnEmailSettings")));
        QCOMPARE(form.PageControl2->currentWidget(), form.TabASP);
        TProjectOptions *page = form.ProjectOptions();
        QCOMPARE(page->pcOptions->currentWidget(), page->TabEmailSettings);
        // Now the whole settings page is left, not only the inner tab, so the second command has
        // to switch the outer page as well. The page pointer taken before stays in use, as the
        // page is not built anew.
        form.pcMain->setCurrentWidget(form.tsGrids);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCodeGeneral")));
        QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
        QCOMPARE(page->pcOptions->currentWidget(), page->TabASPGeneralOptions);
        QVERIFY(page->isEnabled());
    }

    // The first session writes through the controls, saves and closes. A second session with its
    // own context loads the file, so a value seen there must have come from the file and not from
    // memory.
    void everyControlSurvivesSaveAndReopen()
    {
        const QString projectFile = Env.Dir.filePath(QStringLiteral("projects/opts.kxz"));
        {
            // The inner block ends this session, window and context included, before the second
            // one starts.
            auto s = Start(MakeDb(QStringLiteral("opts.db")));
            TMainForm &form = s->Form;
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCodeGeneral")));
            TProjectOptions *p = form.ProjectOptions();
            // Changing a control is enough to store its setting. There is no apply step, which is
            // why the project can be checked right after the last control is set.
            p->ChkBxNoCache->setChecked(false);
            p->edUploadPath->setText(QStringLiteral("files"));
            p->edMaxFileSize->setText(QStringLiteral("4096"));
            p->edAllowedFileType->setText(QStringLiteral("png,pdf"));
            p->chkDeleteUploadedFile->setChecked(true);
            p->chkLogInOutAuditTrail->setChecked(true);
            p->edAuditTrailFolder->setText(QStringLiteral("logs"));
            p->chkClientSideValidate->setChecked(false);
            p->chkServerSideValidate->setChecked(true);
            p->edFromEmail->setText(QStringLiteral("from@example.org"));
            p->edSMTPServer->setText(QStringLiteral("mail.example.org"));
            p->edSMTPServerPort->setText(QStringLiteral("587"));
            p->edSMTPServerUsername->setText(QStringLiteral("mailer"));
            p->edSMTPServerPassword->setText(QStringLiteral("s3cret"));
            p->edToEmail->setText(QStringLiteral("to@example.org"));
            p->cbSMTPSecure->setCurrentIndex(0);
            KXPProject *prj = s->Ctx.GeneratorProject;
            // The box says "no cache" while the project stores "enable cache", so the value is
            // inverted: unticked gives true.
            QCOMPARE(prj->EnableCache(), true);
            // The folder is stored with a closing slash although none was typed: "files" becomes
            // "files/".
            QCOMPARE(prj->UploadFolder(), QStringLiteral("files/"));
            // The file size is a setting of the database, not of the project, which is why this
            // test needs a connected database.
            QCOMPARE(s->Ctx.GeneratorApp->Database()->MaxFileSize(), 4096);
            QCOMPARE(prj->SmtpServerPort(), qint64(587));
            QCOMPARE(prj->SmtpSecure(), QStringLiteral("ssl"));
            // Saving comes before closing, since closing gives up the open project. The message
            // check that follows covers both steps and all the edits above.
            QVERIFY(form.Project()->SaveProjectTo(projectFile));
            QVERIFY(form.Project()->CloseProj(false));
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
            // Without a project the page shows nothing to edit.
            form.dxBarBtnCodeClick();
            QVERIFY(!p->isEnabled());
        }
        // No database is connected here. The database settings, such as the file size of 4096,
        // have to come back from the project file alone.
        auto s = Start(QString());
        TMainForm &form = s->Form;
        QVERIFY(form.Project()->OpenProjFile(projectFile, false));
        form.dxBarBtnCodeClick();
        TProjectOptions *p = form.ProjectOptions();
        QVERIFY(p->isEnabled());
        QCOMPARE(p->ChkBxNoCache->isChecked(), false);
        QCOMPARE(p->edUploadPath->text(), QStringLiteral("files/"));
        QCOMPARE(p->edMaxFileSize->text(), QStringLiteral("4096"));
        QCOMPARE(p->edAllowedFileType->text(), QStringLiteral("png,pdf"));
        QCOMPARE(p->chkDeleteUploadedFile->isChecked(), true);
        QCOMPARE(p->chkLogInOutAuditTrail->isChecked(), true);
        QCOMPARE(p->edAuditTrailFolder->text(), QStringLiteral("logs/"));
        QCOMPARE(p->chkClientSideValidate->isChecked(), false);
        QCOMPARE(p->chkServerSideValidate->isChecked(), true);
        QCOMPARE(p->edFromEmail->text(), QStringLiteral("from@example.org"));
        QCOMPARE(p->edSMTPServer->text(), QStringLiteral("mail.example.org"));
        QCOMPARE(p->edSMTPServerPort->text(), QStringLiteral("587"));
        QCOMPARE(p->edSMTPServerUsername->text(), QStringLiteral("mailer"));
        QCOMPARE(p->edSMTPServerPassword->text(), QStringLiteral("s3cret"));
        // Only the display is masked: text() still returns the plain password, as the check before
        // this one relies on.
        QCOMPARE(p->edSMTPServerPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(p->edToEmail->text(), QStringLiteral("to@example.org"));
        // The project holds "ssl" and the list shows "SSL", so the item is found without regard to
        // case.
        QCOMPARE(p->cbSMTPSecure->currentText(), QStringLiteral("SSL"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // A value the list does not hold, in any case, shows an empty box.
        s->Ctx.GeneratorProject->setSmtpSecure(QStringLiteral("tls"));
        // The setting was changed on the project directly, which the open page does not follow by
        // itself. TabASPShow makes the controls read the project again.
        p->TabASPShow();
        QCOMPARE(p->cbSMTPSecure->currentText(), QString());
    }


    // The wheel turned over a list or a number box of the page while another control
    // has the focus scrolls the page and changes no setting (SMTP "Security", "Default
    // language", "Groups per page"); a box with the focus takes the wheel.
    void wheelOverBoxesWithoutFocusScrollsThePage_data()
    {
        QTest::addColumn<QString>("Box");
        QTest::newRow("Security") << QStringLiteral("cbSMTPSecure");
        QTest::newRow("Default language") << QStringLiteral("cbDefLang");
        QTest::newRow("Groups per page") << QStringLiteral("edGroupsPerPage");
    }
    // Each data row turns the wheel over one box twice, first with the focus elsewhere and then
    // with the focus in the box. Both what the box shows and what the project holds are compared,
    // as either could change without the other.
    void wheelOverBoxesWithoutFocusScrollsThePage()
    {
        QFETCH(QString, Box);
        auto s = Start(MakeDb(QStringLiteral("wheel.db")));
        TMainForm &form = s->Form;
        // A fixed, rather small window, so that the page is taller than its scroll area. Without a
        // scroll range there would be no movement to see, and the check on the bar's maximum would
        // fail.
        form.resize(1366, 768);
        form.activateWindow();
        // Focus is only given within an active window, so the focus checks below would time out
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The SMTP settings sit on the page's "Email Settings" tab.
        if (Box == QLatin1String("cbSMTPSecure"))
            form.dxBarBtnEmailSettingsClick();
        else
            form.dxBarBtnCodeClick();
        TProjectOptions *p = form.ProjectOptions();
        auto *area = form.TabASP->findChild<QScrollArea *>(QStringLiteral("sbASP"));
        QVERIFY(area);
        QWidget *box = form.TabASP->findChild<QWidget *>(Box);
        QVERIFY2(box && box->isVisible(), qPrintable(Box));
        KXPProject *project = s->Ctx.GeneratorProject;
        // Reads the project anew at each call, so the same lambda gives the state before and after
        // the wheel.
        const auto settings = [&] {
            return QStringList{project->SmtpSecure(), project->DefaultLanguage(), QString::number(project->GroupPerPage())};
        };
        // Works for both kinds of box: a spin box gives its text, and when the cast yields null
        // the box is taken as a combo box.
        const auto shown = [&] {
            auto *spin = qobject_cast<QSpinBox *>(box);
            return spin ? spin->text() : qobject_cast<QComboBox *>(box)->currentText();
        };
        // Lets the layout settle, because the scroll range and the box's position are used next.
        QTest::qWait(50);
        area->ensureWidgetVisible(box, 0, 80);
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Another control of the page has the focus.
        QLineEdit *elsewhere = nullptr;
        // Takes the first visible, enabled line edit that stands on its own. The edits inside spin
        // boxes and combo boxes are skipped, as focusing one would put the focus into a box that
        // may itself be the one under test.
        for (QLineEdit *e : area->findChildren<QLineEdit *>())
            if (!elsewhere && e->isVisible() && e->isEnabled() && !qobject_cast<QAbstractSpinBox *>(e->parentWidget())
                && !qobject_cast<QComboBox *>(e->parentWidget()))
                elsewhere = e;
        QVERIFY(elsewhere);
        elsewhere->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), elsewhere);
        // The state before the wheel. Both later halves of the test are measured against these
        // values.
        const QStringList before = settings();
        const QString showing = shown();
        // The direction of the next turn depends on the bar: normally down, but up if the page is
        // already at its lower end, where a turn down could not move it.
        const int scrolled = bar->value();
        // Down and up again: the page moves, the box and the project stay.
        WheelOver(box, bar->value() < bar->maximum() ? -1 : 1);
        QCOMPARE(shown(), showing);
        QCOMPARE(settings(), before);
        QVERIFY2(bar->value() != scrolled, qPrintable(QStringLiteral("%1 -> %2").arg(scrolled).arg(bar->value())));
        // With the focus the box takes the wheel.
        area->ensureWidgetVisible(box, 0, 80);
        box->setFocus();
        // The focus may sit in the box itself or in a child of it, such as the editor inside a
        // spin box. Either counts as the box having the focus.
        QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
        // Taken only now, because bringing the box into view may have moved the bar again.
        const int at = bar->value();
        WheelOver(box, -1);
        // Either change is enough here, since what matters is that the box, and not the page,
        // received the turn.
        QVERIFY(shown() != showing || settings() != before);
        QCOMPARE(bar->value(), at);
    }

    // Covers two ways into a number box. Typed keys pass the validator first, while setText goes
    // around it, so the check made when the text changes has to catch what is left. Every refusal
    // must leave the last good value in the project.
    void numberBoxes()
    {
        auto s = Start(MakeDb(QStringLiteral("numbers.db")));
        TMainForm &form = s->Form;
        form.dxBarBtnEmailSettingsClick();
        TProjectOptions *p = form.ProjectOptions();
        KXPProject *prj = s->Ctx.GeneratorProject;
        // An emptied port stores 0.
        p->edSMTPServerPort->clear();
        QCOMPARE(prj->SmtpServerPort(), qint64(0));
        // A letter cannot be typed.
        p->edSMTPServerPort->setFocus();
        // The keys go in one at a time: "2" is accepted and stored, "a" is dropped by the
        // validator, and no message appears.
        QTest::keyClicks(p->edSMTPServerPort, QStringLiteral("2a"));
        QCOMPARE(p->edSMTPServerPort->text(), QStringLiteral("2"));
        QCOMPARE(prj->SmtpServerPort(), qint64(2));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Text that reaches the box past the validator is refused with the message.
        p->edSMTPServerPort->setText(QStringLiteral("2a"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Port is not a valid integer.")});
        // Still the 2 typed before: the refused text did not turn into 0, as an emptied box does.
        QCOMPARE(prj->SmtpServerPort(), qint64(2));

        Env.Dialogs.Clear();
        const int size = s->Ctx.GeneratorApp->Database()->MaxFileSize();
        // An emptied box is no number: said so, and the size stays.
        p->edMaxFileSize->clear();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Max file size is not a valid integer")});
        QCOMPARE(s->Ctx.GeneratorApp->Database()->MaxFileSize(), size);
        Env.Dialogs.Clear();
        // The box is empty at this point. The letters are dropped and the digits kept, so "1" and
        // then "12" are stored.
        QTest::keyClicks(p->edMaxFileSize, QStringLiteral("x1y2"));
        QCOMPARE(p->edMaxFileSize->text(), QStringLiteral("12"));
        QCOMPARE(s->Ctx.GeneratorApp->Database()->MaxFileSize(), 12);
        // A number in exponent form is refused too, although it stands for the whole number 1000.
        // The 12 stays.
        p->edMaxFileSize->setText(QStringLiteral("1e3"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Max file size is not a valid integer")});
        QCOMPARE(s->Ctx.GeneratorApp->Database()->MaxFileSize(), 12);
        // Every whole number of the setting can be typed, a ten-digit one too; one
        // past its range is refused with the message and the last good size stays.
        Env.Dialogs.Clear();
        // The selection makes the first key replace the old text. Without it the digits would be
        // added behind "1e3".
        p->edMaxFileSize->selectAll();
        QTest::keyClicks(p->edMaxFileSize, QStringLiteral("2000000000"));
        QCOMPARE(p->edMaxFileSize->text(), QStringLiteral("2000000000"));
        QCOMPARE(s->Ctx.GeneratorApp->Database()->MaxFileSize(), 2000000000);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        p->edMaxFileSize->selectAll();
        // Every key stores the number typed so far: 3, 30 and so on up to 300000000. The tenth
        // digit makes 3000000000, more than the 2147483647 a 32-bit int can hold, so only that
        // last key is refused. This gives one message and leaves the nine-digit value stored.
        QTest::keyClicks(p->edMaxFileSize, QStringLiteral("3000000000"));
        QCOMPARE(p->edMaxFileSize->text(), QStringLiteral("3000000000"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Max file size is not a valid integer")});
        QCOMPARE(s->Ctx.GeneratorApp->Database()->MaxFileSize(), 300000000);
        Q_UNUSED(size);
    }

    // With no database there is nowhere to put the size. Typing one must neither bring up a
    // message nor create a database just to hold the value, hence the count of 0.
    void maxFileSizeNeedsDatabase()
    {
        auto s = Start(QString());
        s->Form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = s->Form.ProjectOptions();
        p->edMaxFileSize->setText(QStringLiteral("77"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        QCOMPARE(s->Ctx.GeneratorApp->DatabaseCount(), 0);
    }

    void folderBoxes_data()
    {
        // Each row pairs the text as typed with the form stored. After C++ escaping the first row
        // holds two backslashes in a row, which end up as a single slash.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("quoted, backslashes") << "\"uploads\\\\images\"" << "uploads/images/";
        QTest::newRow("single quotes") << " 'files' " << "files/";
        QTest::newRow("rooted") << "/var//www/up\\" << "/var/www/up/";
        // An empty path stays empty. Adding the closing slash here would turn it into "/", the
        // root.
        QTest::newRow("empty") << "" << "";
    }

    void folderBoxes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        auto s = Start(QString());
        // The window must be active so that moving the focus later on really makes the upload box
        // lose it.
        s->Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s->Form));
        s->Form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = s->Form.ProjectOptions();
        // The upload box is on this inner tab, and a box on a hidden tab cannot take the focus.
        p->pcGeneralOptions->setCurrentWidget(p->tsFileUpload);
        p->edUploadPath->setFocus();
        p->edUploadPath->setText(typed);
        // The cleaned form is in the project as soon as the text changes. The box itself is only
        // compared after it has been left.
        QCOMPARE(s->Ctx.GeneratorProject->UploadFolder(), stored);
        // Leaving the box shows the stored form.
        p->edAllowedFileType->setFocus();
        // Handles what the focus change may have left in the event queue before the text is read.
        QCoreApplication::processEvents();
        QCOMPARE(p->edUploadPath->text(), stored);
        // A stored uncleaned path is cleaned when the page is shown.
        s->Ctx.GeneratorProject->setAuditTrailFolder(typed);
        p->TabASPShow();
        // Showing the page also changes the project: the cleaned path is written back, not only
        // displayed.
        QCOMPARE(s->Ctx.GeneratorProject->AuditTrailFolder(), stored);
        QCOMPARE(p->edAuditTrailFolder->text(), stored);
    }

    // The hint for a folder box goes to status text 3. The timer handler is called directly, so
    // the test need not wait for the hint to run out.
    void statusHints()
    {
        auto s = Start(QString());
        s->Form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = s->Form.ProjectOptions();
        p->ShowPathHint(p->edUploadPath);
        QCOMPARE(s->Form.StatusText(3), QStringLiteral("This path should be relative to wwwroot, e.g. \"uploads/\""));
        p->ShowPathHint(p->edAuditTrailFolder);
        QCOMPARE(s->Form.StatusText(3), QStringLiteral("This path should be a subfolder relative to wwwroot, e.g. \"logs/\""));
        s->Form.Timer1Timer();
        QCOMPARE(s->Form.StatusText(3), QString());
    }

    // Follows the audit-trail controls in the order a user would: tick the box, create the table,
    // list the tables, map the fields. Each step needs the result of the one before, so the parts
    // cannot be reordered.
    void auditTrailTable()
    {
        auto s = Start(MakeDb(QStringLiteral("audit.db")));
        TMainForm &form = s->Form;
        form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = form.ProjectOptions();
        KXPProject *prj = s->Ctx.GeneratorProject;
        p->pcGeneralOptions->setCurrentWidget(p->tsAuditTrail);
        // The starting state is the folder, not the table. Ticking the box below swaps which of
        // the two can be edited.
        QVERIFY(!p->cbAuditTrailTable->isEnabled());
        QVERIFY(p->edAuditTrailFolder->isEnabled());
        // Ticking with no table chosen stores only the flag.
        p->chkAuditTrailToDb->setChecked(true);
        QVERIFY(prj->AuditTrailToDatabase());
        QCOMPARE(prj->AuditTrailTable(), QString());
        QVERIFY(p->cbAuditTrailTable->isEnabled());
        QVERIFY(p->btnCreateAuditTrailTable->isEnabled());
        QVERIFY(!p->edAuditTrailFolder->isEnabled());

        // The field names need a table first.
        p->cbAuditTrailTableButtonClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please select the Audit Trail Table first.")});

        // Create Table: the dialog's name, the table synchronised, the names stored.
        Env.Dialogs.Clear();
        // The create command blocks in a modal dialog, so the answer has to be queued before the
        // call. The zero timer fires once the dialog's event loop runs, and the dialog is then the
        // active modal widget.
        QTimer::singleShot(0, this, [] {
            auto *dlg = qobject_cast<TfrmCreateTable *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->tlNames->topLevelItem(0)->setText(TfrmCreateTable::columnName, QStringLiteral("Trail"));
            dlg->accept();
        });
        // Turned on beforehand so that the check further down can show that creating and loading
        // the table leaves this setting as it was.
        prj->setLoadTablesDynamically(true);
        p->btnCreateAuditTrailTableClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Table has been created successfully.")});
        QVERIFY(s->Ctx.GeneratorApp->Database()->Table(QStringLiteral("Trail")));
        QCOMPARE(prj->AuditTrailTable(), QStringLiteral("Trail"));
        QCOMPARE(p->cbAuditTrailTable->currentText(), QStringLiteral("Trail"));
        // Creating the table also stores its field names. The user field gets the name "User",
        // which the dialog below then starts from.
        QCOMPARE(s->Ctx.GeneratorApp->GetSetting(QStringLiteral("AuditTrailFieldUser")).toString(), QStringLiteral("User"));
        QVERIFY(prj->LoadTablesDynamically());

        // The drop-down lists the loaded tables after one empty item.
        p->cbAuditTrailTableDropDown();
        QCOMPARE(p->cbAuditTrailTable->itemText(0), QString());
        // Greater than 0 excludes two cases at once: -1 for a table that is missing, and 0, the
        // place of the empty item.
        QVERIFY(p->cbAuditTrailTable->findText(QStringLiteral("orders")) > 0);
        QVERIFY(p->cbAuditTrailTable->findText(QStringLiteral("Trail")) > 0);
        // Refilling the list must not lose the selection.
        QCOMPARE(p->cbAuditTrailTable->currentText(), QStringLiteral("Trail"));

        // The field-names dialog: its rows are the template's columns; OK writes them.
        Env.Dialogs.Clear();
        // Queued before the click for the same reason as above, this time for the field-names
        // dialog.
        QTimer::singleShot(0, this, [] {
            auto *dlg = qobject_cast<TfrmSetting *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("Field Names (Audit Trail Table)"));
            TPropRow *row = dlg->Grid()->Row(QStringLiteral("AuditTrailFieldUser"));
            QVERIFY(row);
            QCOMPARE(row->Text(), QStringLiteral("User"));
            // Posted through the grid's model and then confirmed. The setting is checked after the
            // dialog has closed, where "User" must have become "Action".
            dlg->Grid()->Model()->PostValue(row, QStringLiteral("Action"));
            dlg->accept();
        });
        p->cbAuditTrailTableButtonClick();
        QCOMPARE(s->Ctx.GeneratorApp->GetSetting(QStringLiteral("AuditTrailFieldUser")).toString(), QStringLiteral("Action"));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
        // Pictures of the two tabs go to the folder named by VBX_SHOT_DIR, or to the test folder
        // if that variable is not set. The tab has to be switched before the second one is taken.
        QVERIFY(p->grab().save(qEnvironmentVariable("VBX_SHOT_DIR", Env.Dir.path()) + QStringLiteral("/audit_trail.png")));
        p->pcOptions->setCurrentWidget(p->TabEmailSettings);
        QVERIFY(p->grab().save(qEnvironmentVariable("VBX_SHOT_DIR", Env.Dir.path()) + QStringLiteral("/email.png")));
    }

    void multiLanguage()
    {
        auto s = Start(QString());
        s->Form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = s->Form.ProjectOptions();
        KXPProject *prj = s->Ctx.GeneratorProject;
        // With multi-language off every installed language is offered.
        QVERIFY(p->cbDefLang->count() >= 2);
        QVERIFY(!prj->DefaultLanguage().isEmpty());
        // A charset other than utf-8, so that the switch made by ticking the box can be seen.
        prj->setCharset(QStringLiteral("iso-8859-1"));
        p->chkMultiLang->setChecked(true);
        QVERIFY(prj->MultiLanguage());
        QCOMPARE(prj->Charset(), QStringLiteral("utf-8"));
        QCOMPARE(prj->CodePage(), 65001);
        // The charset change is announced once. The message is not cleared, so the count holds for
        // everything up to this point.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // Now only the chosen languages: none chosen, none listed.
        QCOMPARE(p->cbDefLang->count(), 0);
        // Languages: two chosen; the default not among them becomes the first chosen.
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnLang")));
        // English is left out of the choice below on purpose, so the default has to move.
        prj->setDefaultLanguage(QStringLiteral("english.xml"));
        // Called while the dialog is being shown. The accept is queued first but only runs once
        // control is back in the event loop, by which time the rows have been set.
        p->OnLanguagesShown = [](TfrmSetting &Form) {
            QCOMPARE(Form.windowTitle(), QStringLiteral("Languages"));
            // Every shipped language, in file-name order: english, french, german ...
            QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
            QVERIFY(Form.Grid()->EditorRows().size() >= 3);
            // Rows are named by position counted from 0, so "_1" is French and "_2" is German.
            for (TPropRow *row : Form.Grid()->EditorRows())
                if (row->Name == QLatin1String("_1") || row->Name == QLatin1String("_2"))
                    Form.Grid()->Model()->PostValue(row, QStringLiteral("True"));
        };
        QVERIFY(s->Form.RunCommand(QStringLiteral("dxBarBtnLang")));
        QCOMPARE(prj->LanguageFiles(), QStringLiteral("french.xml,german.xml"));
        QCOMPARE(prj->DefaultLanguage(), QStringLiteral("french.xml"));
        QCOMPARE(p->cbDefLang->count(), 2);
        p->chkMultiLang->setChecked(false);
        QVERIFY(!prj->MultiLanguage());
        // Unticking does not bring the remaining languages back: the box keeps the two that were
        // chosen.
        QCOMPARE(p->cbDefLang->count(), 2);
    }

    // After Tools > Languages the default-language box offers the chosen languages, also
    // when the default stays: a key press on the closed box picks among those only.
    void languagesRefillTheDefaultLanguageBox()
    {
        auto s = Start(QString());
        s->Form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = s->Form.ProjectOptions();
        KXPProject *prj = s->Ctx.GeneratorProject;
        p->chkMultiLang->setChecked(true);
        // Sets every row, ticked or not, so a language left over from an earlier call is cleared
        // as well. Ticked is captured by value because the callback runs after this lambda has
        // returned.
        const auto choose = [p](QStringList Ticked) {
            p->OnLanguagesShown = [Ticked](TfrmSetting &Form) {
                QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
                for (TPropRow *row : Form.Grid()->EditorRows())
                    Form.Grid()->Model()->PostValue(row, Ticked.contains(row->Name) ? QStringLiteral("True") : QStringLiteral("False"));
            };
        };
        choose({QStringLiteral("_1"), QStringLiteral("_2")});
        // The button beside the box opens the same languages dialog as the menu command.
        QTest::mouseClick(p->cbDefLangButton, Qt::LeftButton);
        QCOMPARE(prj->LanguageFiles(), QStringLiteral("french.xml,german.xml"));
        QCOMPARE(prj->DefaultLanguage(), QStringLiteral("french.xml"));
        // German left out, Italian added; French stays the default.
        choose({QStringLiteral("_1"), QStringLiteral("_3")});
        QTest::mouseClick(p->cbDefLangButton, Qt::LeftButton);
        QCOMPARE(prj->LanguageFiles(), QStringLiteral("french.xml,italian.xml"));
        QCOMPARE(prj->DefaultLanguage(), QStringLiteral("french.xml"));
        QStringList items;
        for (int i = 0; i < p->cbDefLang->count(); ++i)
            items << p->cbDefLang->itemText(i);
        // The box shows each language's own name while the project stores file names, so both are
        // checked.
        QCOMPARE(items, (QStringList{QStringLiteral("Français"), QStringLiteral("Italiano")}));
        QCOMPARE(p->cbDefLang->currentText(), QStringLiteral("Français"));
        p->cbDefLang->setFocus();
        // One step down from "Français" must reach Italian. A box still filled from the first
        // choice would go to German here.
        QTest::keyClick(p->cbDefLang, Qt::Key_Down);
        QCOMPARE(prj->DefaultLanguage(), QStringLiteral("italian.xml"));
    }

    // Opening the default-language list and leaving it with Escape keeps the
    // language shown, as it keeps the project's default.
    void defaultLanguageStaysShownAfterTheListCloses()
    {
        auto s = Start(QString());
        s->Form.dxBarBtnCodeGeneralClick();
        TProjectOptions *p = s->Form.ProjectOptions();
        KXPProject *prj = s->Ctx.GeneratorProject;
        // German is not the first of the languages, so a box that falls back to its first item is
        // noticed.
        prj->setDefaultLanguage(QStringLiteral("german.xml"));
        p->TabASPShow();
        QCOMPARE(p->cbDefLang->currentText(), QStringLiteral("Deutsch"));
        for (const bool multi : {false, true}) {
            if (multi) {
                // The chosen languages are set before the box is ticked. With none chosen the list
                // would be empty, and German could not be shown.
                prj->setLanguageFiles(QStringLiteral("french.xml,german.xml"));
                p->chkMultiLang->setChecked(true);
                QCOMPARE(p->cbDefLang->count(), 2);
            }
            QTest::mouseClick(p->cbDefLang, Qt::LeftButton);
            QTRY_VERIFY(p->cbDefLang->view()->isVisible());
            QCOMPARE(p->cbDefLang->currentText(), QStringLiteral("Deutsch"));
            // Sent to the list and not to the box, as the open list is what has to close.
            QTest::keyClick(p->cbDefLang->view(), Qt::Key_Escape);
            QTRY_VERIFY(!p->cbDefLang->view()->isVisible());
            QCOMPARE(p->cbDefLang->currentText(), QStringLiteral("Deutsch"));
            QCOMPARE(prj->DefaultLanguage(), QStringLiteral("german.xml"));
        }
    }
};

// The test class is declared in a .cpp file, so the code moc makes for it has to be included at
// the end, after the class.
VBX_TEST_MAIN(TestProjectOptions)
#include "tst_projectoptions_ui.moc"
