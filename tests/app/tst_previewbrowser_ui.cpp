// The theme preview's browser is a plugin of its own: the window starts, opens a
// project and shows the HTML tab's Theme page without mapping the browser's
// libraries, and the preview page is written all the same; the plugin the build
// lays out beside the program loads.
#include "testmain.h"
#include "testsupport_preview.h"
#include "themes/ThemePreview.h"
#include "widgets/PreviewBrowser.h"

namespace {
// Whether this process has mapped a library of Qt WebEngine.
bool BrowserMapped()
{
    return ReadFileBytes(QStringLiteral("/proc/self/maps")).contains("libQt6WebEngine");
}

QString PluginFile()
{
    return QDir(TestAppFolder()).filePath(QStringLiteral("plugins/lib%1.so").arg(QLatin1String(PreviewBrowserPluginName)));
}
} // namespace

class TestPreviewBrowser : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void windowStartsWithoutBrowser()
    {
        QString file, error;
        QVERIFY2(MakePreviewFixture(Env, file, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(ShowPreviewWindow(Env, ctx, form, 1200));
        QVERIFY(!BrowserMapped());
        QVERIFY2(OpenPreviewProject(Env, ctx, form, file, error), qPrintable(error));

        // The Theme page writes its preview; the browser stays unloaded here.
        form.dxBarBtnTblClick();
        QTRY_COMPARE_WITH_TIMEOUT(form.Preview()->BuildCount(), 1, 20000);
        QVERIFY(QFileInfo(form.Preview()->PageFile()).size() > 0);
        QCOMPARE(form.PreviewBrowser, nullptr);
        QVERIFY(!BrowserMapped());
    }

    void noPluginNoBrowser()
    {
        // A folder without the plugin (nor one beside the test program): none, and
        // asking again gives the same.
        const QString folder = Env.Dir.filePath(QStringLiteral("noplugins/"));
        QDir().mkpath(folder);
        QCOMPARE(LoadPreviewBrowser(folder), nullptr);
        QCOMPARE(LoadPreviewBrowser(folder), nullptr);
        QVERIFY(!BrowserMapped());
    }

    void pluginLoads()
    {
        if (!QFileInfo::exists(PluginFile()))
            QSKIP("built without the embedded browser");
        IPreviewBrowser *browser = LoadPreviewBrowser(TestAppFolder());
        QVERIFY(browser);
        QCOMPARE(LoadPreviewBrowser(TestAppFolder()), browser);
        // Loading it maps the browser (its view is not made here: an offscreen session
        // has no surface for it).
        QVERIFY(BrowserMapped());
    }
};

VBX_TEST_MAIN(TestPreviewBrowser)
#include "tst_previewbrowser_ui.moc"
