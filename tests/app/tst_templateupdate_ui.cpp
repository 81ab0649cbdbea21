/*
 * Drives the main window against a local update server and checks the template update made while
 * the window is created, and that its two commands are available. A check test writes a small zip
 * package, points the settings at it and at the server, and only then builds the window, because
 * FormCreate starts the check. The result arrives later through the controller's Finished signal
 * and is read from status panel 3. Settings and recorded dialogs live in the shared Env, so the
 * check tests reset both first.
 */
#include "testmain.h"
#include "testupdateserver.h"
#include "app/ShellRules.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "generate/TemplateUpdateController.h"
#include <QLabel>
#include <QSignalSpy>
#include <zip.h>

namespace {
// The program's own template package, version 2020.0.4.0, at FileName.
bool WritePackage(const QString &FileName)
{
    QDir().mkpath(QFileInfo(FileName).path());
    zip_t *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    if (!archive)
        return false;
    // libzip does not copy this buffer and reads it in zip_close, so it has to outlive the calls
    // that add it; the final 0 keeps libzip from freeing it. The size leaves out the terminating
    // zero: 7 bytes.
    static const char text[] = "program";
    zip_source_t *source = zip_source_buffer(archive, text, sizeof text - 1, 0);
    zip_file_add(archive, "Program.cs", source, ZIP_FL_ENC_UTF_8);
    // The package carries its version as the archive comment; 10 is the length of "2020.0.4.0"
    // without the terminating zero.
    zip_set_archive_comment(archive, "2020.0.4.0", 10);
    return zip_close(archive) == 0;
}
}

// The check at start-up and the commands of the main window.
class TestTemplateUpdateUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void commandsConnected()
    {
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnUpdateTemplate")));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnDeleteTemplateCache")));
        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        QVERIFY(form.IsCommandAvailable(QStringLiteral("dxBarBtnUpdateTemplate")));
        QVERIFY(form.IsCommandAvailable(QStringLiteral("dxBarBtnDeleteTemplateCache")));
        QVERIFY(form.TemplateUpdate());
        QVERIFY(!form.TemplateUpdate()->Running());
    }

    void checkAtStartUp_data()
    {
        QTest::addColumn<QString>("onStart");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("panel3");
        const QByteArray withTemplate = "{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\",\"template\":\"aspnet20200update.zip\"}";
        const QByteArray without = "{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\"}";
        // An empty onStart leaves the setting unwritten, so this row tests the default, which must
        // behave like "1".
        QTest::newRow("quiet by default") << QString() << true << 1 << withTemplate << "Existing template is up-to-date.";
        QTest::newRow("quiet, 1") << "1" << true << 1 << withTemplate << "Existing template is up-to-date.";
        // Turning the setting off does not stop the request: one is still sent, but without the
        // template member, and the panel stays empty.
        QTest::newRow("silent, False") << "False" << true << 1 << without << "";
        QTest::newRow("silent, 0") << "0" << true << 1 << without << "";
        QTest::newRow("offline") << "True" << false << 0 << QByteArray() << "";
    }

    void checkAtStartUp()
    {
        QFETCH(QString, onStart);
        QFETCH(bool, online);
        QFETCH(int, requests);
        QFETCH(QByteArray, json);
        QFETCH(QString, panel3);
        Env.ResetSettings();
        Env.Dialogs.Clear();
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("templates/aspnet20200.zip"));
        QVERIFY(WritePackage(package));
        TUpdateServer server;
        QVERIFY(server.Listen());
        // The server names the same version as the package's archive comment, which is what makes
        // the quiet rows end in "up-to-date".
        server.CheckBody = UpdateReplyBody("{\"template\":\"2020.0.4.0\"}");
        TSettingsStore &s = TSettingsStore::Instance();
        s.WriteString(Sections::General, SettingNames::TemplateUpdateServer, server.Address());
        s.WriteString(Sections::Project, SettingNames::Template, package);   // no project: the program's package
        if (!onStart.isEmpty())
            s.WriteString(Sections::General, SettingNames::UpdateTemplateOnStart, onStart);
        TAppContext ctx;
        // Replaced before the window exists, since FormCreate already asks whether to start a
        // request.
        ctx.IsOnline = [online] { return online; };
        TMainForm form(&ctx);
        form.FormCreate();
        QCOMPARE(ctx.TemplateUpdateBase, server.Address() + QStringLiteral("/velobrix/template/"));
        QCOMPARE(form.TemplateUpdate()->Running(), requests > 0);
        if (requests > 0) {
            // Running() was just found true, so Finished is still to come and the spy, though
            // attached after FormCreate, can catch it.
            QSignalSpy done(form.TemplateUpdate(), &TTemplateUpdateController::Finished);
            QVERIFY(done.wait(20000));
        }
        QCOMPARE(server.Paths.size(), requests);
        if (requests > 0)
            QCOMPARE(server.DecodedRequest(), json);
        QCOMPARE(form.StatusText(3), panel3);
        QVERIFY(Env.Dialogs.Texts().isEmpty());
    }

    void quietResultShowsAsPlainText()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("templates/aspnet20200.zip"));
        QVERIFY(WritePackage(package));
        TUpdateServer server;
        QVERIFY(server.Listen());
        const QString sentence = QStringLiteral("Template <b>not</b> available for <i>this</i> version.");
        server.CheckBody = UpdateReplyBody("{\"template\":\"Template <b>not</b> available for <i>this</i> version.\"}");
        TSettingsStore &s = TSettingsStore::Instance();
        s.WriteString(Sections::General, SettingNames::TemplateUpdateServer, server.Address());
        s.WriteString(Sections::Project, SettingNames::Template, package);
        TAppContext ctx;
        ctx.IsOnline = [] { return true; };
        TMainForm form(&ctx);
        form.FormCreate();
        QSignalSpy done(form.TemplateUpdate(), &TTemplateUpdateController::Finished);
        QVERIFY(done.wait(20000));
        QCOMPARE(form.StatusText(3), sentence);
        // The label shows the sentence's own characters, not the markup's rendering.
        auto *panel = form.findChild<QLabel *>(QStringLiteral("StatusPanel3"));
        QVERIFY(panel);
        // With its default AutoText format a QLabel would take the tags for rich text and hide
        // them, although its text() still compares equal.
        QCOMPARE(panel->textFormat(), Qt::PlainText);
    }
};

VBX_TEST_MAIN(TestTemplateUpdateUi)
#include "tst_templateupdate_ui.moc"
