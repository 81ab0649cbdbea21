// The theme editor with its live preview in the embedded browser, on a real X
// server: the page is shown, follows a theme change, and the tab is photographed.
#include "testmain.h"
#include "../app/testsupport_mainform.h"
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const QString file = Env.Dir.filePath(QStringLiteral("preview.db"));
        QString error;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY)")}, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.resize(1250, 760);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("preview"), file, error), qPrintable(error));
        form.Preview()->TempFolder = Env.Dir.filePath(QStringLiteral("web"));
        QDir().mkpath(form.Preview()->TempFolder);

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
