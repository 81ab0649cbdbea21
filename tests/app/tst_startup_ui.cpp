/*
 * Runs real TMainForm and TProgressForm windows through start-up, closing and activation, and
 * checks what the user would see. A slot builds a TAppContext, hands it to a form and calls
 * FormCreate before looking at anything the form set up. What one run leaves for the next passes
 * through the process-wide TSettingsStore, so the tests that need first-run defaults call
 * Env.ResetSettings first. Messages are collected in Env.Dialogs and compared as text.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "core/Startup.h"
#include "app/TMainForm.h"
#include "app/ProjectController.h"
#include "genlib/KXP.h"
#include <QFile>
#include <QTimer>
#include <QDockWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QComboBox>
#include <QScreen>
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"

// Qt Test runs the private slots in the order they are declared, on one object, so Env and the
// stored settings carry over from slot to slot unless a slot resets them.
class TestStartup : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
private slots:
    // The main window comes up centred on its first run, at least 500 wide, and
    // where the user left it on the next; the generation console likewise.
    void windowPlacementKeptBetweenRuns()
    {
        // A geometry stored by an earlier slot would otherwise replace the centred default.
        Env.ResetSettings();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect left;
        {
            // The context is declared before the form that points to it, so the form is destroyed
            // first. The braces end the first run completely before the second begins.
            TAppContext ctx;
            TMainForm form(&ctx);
            form.FormCreate();
            form.show();
            QVERIFY(form.minimumWidth() >= 500);
            // QRect::center works in whole pixels, so odd and even sizes can differ by one; two
            // pixels of slack cover the rounding.
            QVERIFY2(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 2, "centred on the first run");
            QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 2);
            // The offset is taken from the screen's own top left, which need not be 0,0. The width
            // of 640 stays above the minimum of 500, so nothing adjusts it before it is
            // remembered.
            form.setGeometry(QRect(screen.topLeft() + QPoint(30, 40), QSize(640, 480)));
            left = form.geometry();
            QVERIFY(form.close());
        }
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            form.FormCreate();
            form.show();
            QCOMPARE(form.geometry(), left);
            // Qt limits resize to the minimum size, so asking for 300 must still leave at least
            // 500.
            form.resize(300, 300);
            QVERIFY(form.width() >= 500);
        }
        QRect consoleLeft;
        {
            TProgressForm console;
            console.show();
            console.setGeometry(QRect(screen.topLeft() + QPoint(50, 60), QSize(700, 500)));
            consoleLeft = console.geometry();
            console.CloseForm();
        }
        {
            TProgressForm console;
            console.show();
            QCOMPARE(console.geometry(), consoleLeft);
        }
    }

    // The code base is loaded at start-up and kept; a broken one is reported.
    void codebaseAtStartUp()
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), TestAppFolder());
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            // Cleared after the form is constructed, so that the messages checked below come from
            // FormCreate alone.
            Env.Dialogs.Clear();
            form.FormCreate();
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
            QVERIFY(ctx.Codebase);
            QVERIFY(ctx.Codebase->Customscripts().Count() > 0);
        }
        QTemporaryDir folder;
        // Opening a file for writing does not create missing folders, so src has to exist first.
        QDir(folder.path()).mkpath(QStringLiteral("src"));
        QFile broken(folder.filePath(QStringLiteral("src/aspnetcodebase.xml")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // Neither element is closed: the file exists and can be read but is not well-formed XML,
        // which sets this case apart from a missing file.
        broken.write("<velobrix.codebase><customscripts>");
        broken.close();
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), folder.path());
        TAppContext ctx;
        TMainForm form(&ctx);
        Env.Dialogs.Clear();
        form.FormCreate();
        // A code base that fails to load leaves the pointer null, so code using ctx.Codebase has
        // to allow for that. The user gets exactly one error, and it names the file.
        QVERIFY(!ctx.Codebase);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QVERIFY2(Env.Dialogs.Texts().first().contains(QStringLiteral("aspnetcodebase.xml")), qPrintable(Env.Dialogs.Texts().first()));
    }

    void captionAndEmptyPages()
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), TestAppFolder());
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        form.show();
        form.FormShow({});
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020"));
        QCOMPARE(form.PageControl2->currentWidget(), form.TabDatabase);
        QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
        QVERIFY(ctx.GeneratorApp);
        // The size and the codes at positions 0, 3 and 15 pin the order too. Position 3 holds
        // 1002, so a code cannot be worked out from its position.
        QCOMPARE(ctx.ChartTypes.size(), 16);
        QCOMPARE(ctx.ChartTypes.first().Code, 1001);
        QCOMPARE(ctx.ChartTypes.at(3).Code, 1002);
        QCOMPARE(ctx.ChartTypes.last().Code, 4031);
        QCOMPARE(ctx.DateFormats.size(), 24);
        // With 24 entries, 117 can only be a key, not a position.
        QCOMPARE(ctx.DateFormats.value(117), QStringLiteral("dmyHi"));
        QVERIFY(ctx.AppFolder.endsWith(QLatin1Char('/')));
    }

    void captionWithProject()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.ProjectName = QStringLiteral("project1");
        form.UpdateMainCaption();
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - project1"));
        // Only the file name of the path appears in the brackets, and without a file name there
        // are no brackets at all.
        ctx.ProjectFileName = QStringLiteral("/tmp/x/project1.kxz");
        form.UpdateMainCaption();
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - project1 [project1.kxz]"));
    }

    // The field-setup panels' width and the HTML tab's splitter come back as the user left them.
    void splittersKeptBetweenRuns()
    {
        Env.ResetSettings();
        QList<int> html;
        int panels = 0;
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            form.FormCreate();
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.PageControl2->setCurrentWidget(form.TabHTML);
            // Looked up by object name, so renaming the splitter object breaks this lookup;
            // findChild then returns null.
            auto *split = form.findChild<QSplitter *>(QStringLiteral("spHTML"));
            QVERIFY(split);
            form.resize(1600, 900);
            // Laid out at the new size (the docks take their first-run widths beside it).
            QTRY_VERIFY(split->width() > 500);
            const QList<int> first = split->sizes();
            const int total = first.value(0) + first.value(1);
            // The 37 makes the panes unequal while keeping their sum: a total of 800 becomes 437
            // and 363. An even default split could then not pass for the stored one.
            split->setSizes({total / 2 + 37, total - (total / 2 + 37)});
            html = split->sizes();
            QVERIFY2(html != first, qPrintable(QStringLiteral("%1 %2 -> %3 %4").arg(first.value(0)).arg(first.value(1)).arg(html.value(0)).arg(html.value(1))));
            // The field panels make way for the HTML tab's preview: they are widened on a
            // tab beside which they show.
            form.PageControl2->setCurrentWidget(form.TabDatabase);
            QTRY_VERIFY(form.dpEditTag->isVisible());
            form.resizeDocks({form.dpEditTag}, {360}, Qt::Horizontal);
            QTRY_COMPARE(form.dpEditTag->width(), 360);
            panels = form.dpEditTag->width();
            form.PageControl2->setCurrentWidget(form.TabHTML);
            QCoreApplication::processEvents();
            // Read again because widening the dock and changing tabs can move the splitter; these
            // last sizes are the ones the second run must match.
            html = split->sizes();
            QVERIFY(form.close());
        }
        QVERIFY(!TSettingsStore::Instance().ReadValue(QStringLiteral("splHTML"), QStringLiteral("State")).toByteArray().isEmpty());
        QCOMPARE(TSettingsStore::Instance().ReadInteger(QStringLiteral("splFieldSetup"), QStringLiteral("Width"), 0), panels);
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            form.FormCreate();
            // Chosen before show, so the splitter's page is the current one from the first layout.
            form.PageControl2->setCurrentWidget(form.TabHTML);
            form.show();
            form.resize(1600, 900);
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            auto *split = form.findChild<QSplitter *>(QStringLiteral("spHTML"));
            // Retried because the layout settles only after the window is exposed, with three
            // pixels allowed for rounding.
            QTRY_VERIFY2(qAbs(split->sizes().value(0) - html.value(0)) <= 3 && qAbs(split->sizes().value(1) - html.value(1)) <= 3,
                         qPrintable(QStringLiteral("%1 %2 against %3 %4").arg(split->sizes().value(0)).arg(split->sizes().value(1))
                                        .arg(html.value(0)).arg(html.value(1))));
            form.PageControl2->setCurrentWidget(form.TabDatabase);
            QTRY_COMPARE(form.dpEditTag->width(), panels);
        }
    }

    // Becoming the active application starts Timer4; leaving stops it; its tick tells
    // the library, which then looks at the project file again.
    void activationTellsTheLibrary()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("activation")));
        const QString file = Env.Dir.filePath(QStringLiteral("activation.kxz"));
        // The project needs a file on disk, since the later steps are about that file changing.
        QVERIFY2(ctx.GeneratorApp->SaveProject(file), qPrintable(ctx.GeneratorApp->LastError));
        KXP *lib = ctx.GeneratorApp.get();
        QVERIFY(form.Timer4);
        QCOMPARE(form.Timer4->interval(), 500);
        QVERIFY(form.Timer4->isSingleShot());

        // The signal is emitted by hand, so the test needs neither a visible window nor real focus
        // changes.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(form.Timer4->isActive());
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!form.Timer4->isActive());
        QTest::qWait(0);
        // Stopped well before its 500 ms were up, the timer never ticked, so a brief activation
        // does not reach the library.
        QCOMPARE(lib->ActivationCount(), 0);

        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // The retry waits out the 500 ms. Being single-shot, the timer is then idle until the next
        // activation.
        QTRY_COMPARE(lib->ActivationCount(), 1);
        QVERIFY(!form.Timer4->isActive());
        QVERIFY(!lib->ProjectFileChangedOutside());

        // Another program changes the file while the window is inactive.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            f.write("\n");
        }
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(lib->ActivationCount(), 2);
        QVERIFY(lib->ProjectFileChangedOutside());
        QCOMPARE(form.StatusText(3), QStringLiteral("The project file was changed by another program."));
    }
};

VBX_TEST_MAIN(TestStartup)
#include "tst_startup_ui.moc"
