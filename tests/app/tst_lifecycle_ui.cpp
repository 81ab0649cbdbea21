#include "testmain.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "genlib/KXP.h"
#include <QAction>

// The Project menu on the main window, answered by the scripted dialogs.
class TestLifecycleUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void exitAsksAndCancelKeepsWindowOpen()
    {
        Env.ResetSettings();
        QTemporaryDir projects;
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        form.Project()->SetProjectsFolder(projects.path());
        ctx.GeneratorApp->SetConfigFolder(projects.filePath(QStringLiteral("config")));
        form.show();
        QVERIFY(!form.Action(QStringLiteral("FileSave"))->isEnabled());
        QVERIFY(form.RunCommand(QStringLiteral("FileNew")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - project1"));
        QVERIFY(form.Action(QStringLiteral("FileSave"))->isEnabled());
        ctx.GeneratorProject->setTemplateFile(QStringLiteral("t.zip"));

        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrCancel);
        form.close();
        QVERIFY(form.isVisible());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Do you want to save the current project project1?"});

        Env.Dialogs.Answer(mrYes);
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
        const QString file = projects.filePath(QStringLiteral("with blank/shop.kxz"));
        QDir().mkpath(QFileInfo(file).path());
        {
            KXP lib;
            lib.SetConfigFolder(projects.filePath(QStringLiteral("config")));
            lib.NewProject(QStringLiteral("shop"));
            QVERIFY(lib.SaveProject(file));
        }
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.GeneratorApp->SetConfigFolder(projects.filePath(QStringLiteral("config")));
        form.show();
        form.FormShow(file.split(QLatin1Char(' ')));
        QCOMPARE(ctx.ProjectName, QStringLiteral("shop"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - shop [shop.kxz]"));
        QCOMPARE(form.PageControl2->currentWidget(), form.TabDatabase);
        QCOMPARE(form.Project()->RecentProjects(), QStringList{file});
        QVERIFY(form.RunCommand(QStringLiteral("Close1")));
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020"));
    }

    void statusBarAndGridPage()
    {
        Env.ResetSettings();
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        form.ShowStatusMessage(QStringLiteral("hello"));
        QCOMPARE(form.StatusText(3), QStringLiteral("hello"));
        form.Timer1Timer();
        QVERIFY(form.StatusText(3).isEmpty());
        form.PageControl1->setTabVisible(0, false);
        form.ShowGridPage(0);
        QCOMPARE(form.PageControl1->currentIndex(), 1);
        form.PostGridPage(2);
        QTRY_COMPARE(form.PageControl1->currentIndex(), 2);
    }
};

VBX_TEST_MAIN(TestLifecycleUi)
#include "tst_lifecycle_ui.moc"
