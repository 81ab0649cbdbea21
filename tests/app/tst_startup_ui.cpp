#include "testmain.h"
#include "core/AppContext.h"
#include "core/Startup.h"
#include "app/TMainForm.h"
#include <QTabWidget>
#include <QComboBox>

class TestStartup : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
private slots:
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
        QCOMPARE(ctx.ChartTypes.size(), 16);
        QCOMPARE(ctx.ChartTypes.first().Code, 1001);
        QCOMPARE(ctx.ChartTypes.at(3).Code, 1002);
        QCOMPARE(ctx.ChartTypes.last().Code, 4031);
        QCOMPARE(ctx.DateFormats.size(), 24);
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
        ctx.ProjectFileName = QStringLiteral("/tmp/x/project1.kxz");
        form.UpdateMainCaption();
        QCOMPARE(form.windowTitle(), QStringLiteral("Velobrix 2020 - project1 [project1.kxz]"));
    }
};

VBX_TEST_MAIN(TestStartup)
#include "tst_startup_ui.moc"
