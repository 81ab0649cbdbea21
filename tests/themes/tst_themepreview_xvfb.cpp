// The theme editor with its live preview in the embedded browser, on a real X
// server: the page is shown, follows a theme change, and the tab is photographed.
#include "testmain.h"
#include "../app/testsupport_preview.h"
#include "themes/ThemeEditor.h"
#include "themes/ThemePreview.h"
#include <QComboBox>
#include <QSignalSpy>
#include <QSplitter>
#ifdef VBX_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

// The browser runs without GPU and, as root, without its sandbox.
static const bool ChromiumFlags = [] {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-sandbox");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

class TestThemePreview : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void previewInBrowser()
    {
#ifndef VBX_HAVE_WEBENGINE
        QSKIP("built without the embedded browser");
#else
        QString file, error;
        QVERIFY2(MakePreviewFixture(Env, file, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(ShowPreviewWindow(Env, ctx, form, 1250));
        QVERIFY2(OpenPreviewProject(Env, ctx, form, file, error), qPrintable(error));

        form.dxBarBtnTblClick();
        QTRY_VERIFY_WITH_TIMEOUT(form.PreviewBrowser != nullptr, 20000);
        auto *view = qobject_cast<QWebEngineView *>(form.PreviewBrowser);
        QVERIFY(view);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() || view->url().isLocalFile(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QVERIFY(loaded.last().first().toBool());
        QCOMPARE(view->url(), QUrl::fromLocalFile(form.Preview()->PageFile()));

        // Another theme: the page is built again and the browser reloads it.
        const int builds = form.Preview()->BuildCount();
        TThemeEditor *t = form.ThemeEditor();
        t->cbTheme->setCurrentIndex(t->cbTheme->findText(QStringLiteral("Midnight")));
        t->cbThemeChange();
        QTRY_COMPARE_WITH_TIMEOUT(form.Preview()->BuildCount(), builds + 1, 20000);
        loaded.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QTest::qWait(500);
        const QString shot = qEnvironmentVariable("VBX_SHOT_DIR", Env.Dir.path()) + QStringLiteral("/theme_preview.png");
        QVERIFY(form.TabHTML->grab().save(shot));
        QVERIFY(QFileInfo(shot).size() > 0);
#endif
    }
};

VBX_TEST_MAIN(TestThemePreview)
#include "tst_themepreview_xvfb.moc"
