/*
 * Drives TTemplateUpdateController from the check to the replaced files against an update service
 * on the loopback address, and tests the functions for requests, replies, addresses and unpacking
 * by themselves. A TScene builds folders, settings, server and controller; the test then sets
 * reply and package, queues the dialog answers, calls Run and compares dialog texts, requested
 * paths and file contents. Answers must be queued before Run, since the question comes up inside
 * it. The settings store and Env outlive a scene, so each scene writes its settings anew and init
 * empties the dialog records.
 */
#include "testmain.h"
#include "testupdateserver.h"
#include "core/AppContext.h"
#include "core/Startup.h"
#include "core/Utils.h"
#include "generate/TemplatePackage.h"
#include "generate/TemplateUpdate.h"
#include "generate/TemplateUpdateController.h"
#include "generate/TemplateUpdateHost.h"
#include "genlib/KXP.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zip.h>

namespace {
// One entry for WriteZip. The name is written as given, so tests can use names that lead out of
// the target folder. For a symbolic link, Data is the path it points to.
struct TZipEntry {
    QByteArray Name;
    QByteArray Data;
    bool SymLink = false;
};

// Writes the entries in the given order, replacing an existing file. False means that an entry
// could not be added or the archive could not be written.
bool WriteZip(const QString &FileName, const QList<TZipEntry> &Entries, const QByteArray &Comment = QByteArray())
{
    QFile::remove(FileName);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    QList<QByteArray> keep;   // the buffers live until the archive is written
    for (const TZipEntry &e : Entries) {
        keep << e.Data;
        // The list may move its elements when it grows, but the bytes of a QByteArray stay where
        // they are, so the pointers handed to libzip remain valid.
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), keep.last().size(), 0);
        const zip_int64_t index = source ? zip_file_add(archive, e.Name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The source belongs to the archive after a successful add; only a failed one has to
            // be freed here.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes: S_IFLNK | 0777
        // is 0xA1FF, stored as 0xA1FF0000. Without it the entry would be a plain file holding a
        // path.
        if (e.SymLink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // An empty comment is not set at all, which is how a package without a version is made.
    if (!Comment.isEmpty())
        zip_set_archive_comment(archive, Comment.constData(), static_cast<zip_uint16_t>(Comment.size()));
    return zip_close(archive) == 0;
}

// Builds a zip and returns it as bytes, so that one package can become an entry of another or a
// file of the server. The working file is removed again; its name is fixed, so two calls for one
// folder must follow each other, as nested arguments do. Empty when writing failed.
QByteArray ZipBytes(const QString &Folder, const QList<TZipEntry> &Entries, const QByteArray &Comment = QByteArray())
{
    const QString file = Folder + QStringLiteral("/built.zip");
    if (!WriteZip(file, Entries, Comment))
        return QByteArray();
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(file);
    return bytes;
}

// A missing file and an empty one both give empty bytes; where the difference matters the tests
// ask QFileInfo::exists.
QByteArray FileBytes(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first. A write that stores fewer bytes than given counts as failed.
bool WriteFile(const QString &FileName, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(FileName).path());
    QFile f(FileName);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

// Records what the controller tells the window. ConnectCommand keeps the name and drops the
// handler, so the tests call the click methods directly.
class THost : public TTemplateUpdateHost {
public:
    // Panel numbers run from 0 to 3; ShowStatusMessage writes to the last one.
    QString Panels[4];
    QStringList StatusMessages;
    QStringList Commands;
    int StateUpdates = 0;
    void SetStatusText(int Panel, const QString &Text) override { Panels[Panel] = Text; }
    void ShowStatusMessage(const QString &Text) override
    {
        Panels[3] = Text;
        StatusMessages << Text;
    }
    void ConnectCommand(const QString &Name, std::function<void()>) override { Commands << Name; }
    void UpdateCommandStates() override { ++StateUpdates; }
};

// The path under which the controller asks for the package. The same text is the key in the
// server's file table, so both sides must agree on it.
const QString PackagePath = QStringLiteral("/velobrix/template/aspnet20200update.zip");
} // namespace

class TestTemplateUpdate : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // A member and not a local, so that the folder lasts until the last test has run.
    QTemporaryDir DataHome;

    // One scene: a project whose template package is Cur (version 2020.0.4.0), an
    // install folder, the loopback service and the controller.
    struct TScene {
        // Members are destroyed in reverse order: the controller goes before the host, context and
        // server it works with, and the folder goes last.
        QTemporaryDir Dir;
        TUpdateServer Server;
        TAppContext Context;
        THost Host;
        std::unique_ptr<TTemplateUpdateController> Controller;
        QString Cur;
        QString Script;   // the installed generator script's place
        QString Prefix;   // the temporary files' prefix

        // Lays everything out before the controller is made: the current package, the install
        // folder with or without a script, the settings and the generator project.
        explicit TScene(bool ScriptInstalled = true)
        {
            Cur = Dir.filePath(QStringLiteral("templates/aspnet20200.zip"));
            QDir().mkpath(QFileInfo(Cur).path());
            // The version sits in the zip comment; this is the one that offered versions are
            // compared with.
            WriteZip(Cur, {{"Program.cs", "old program"}}, "2020.0.4.0");
            const QString install = Dir.filePath(QStringLiteral("install"));
            QDir().mkpath(install);
            Script = InstalledScriptPath(install);
            // Without the file the install folder still exists and only the script is missing.
            if (ScriptInstalled)
                WriteFile(Script, "old script");
            // The store is one instance for the whole program. Writing both values here also
            // undoes the address that notAllowedAddress leaves behind.
            TSettingsStore &s = TSettingsStore::Instance();
            s.WriteString(Sections::General, SettingNames::InstallPath, install);
            Server.Listen();
            s.WriteString(Sections::General, SettingNames::TemplateUpdateServer, Server.Address());
            Context.GeneratorApp = std::make_unique<KXP>();
            Context.GeneratorProject = Context.GeneratorApp->Project();
            Context.GeneratorProject->setTemplateFile(Cur);
            // The process ID keeps runs of this test that go on at the same time from finding each
            // other's files in TempClean.
            Prefix = QStringLiteral("tplupd") + QString::number(QCoreApplication::applicationPid());
            // TempClean counts on the download's temporary names starting with the project name,
            // so the prefix is set as that name.
            Context.ProjectName = Prefix;
            Controller = std::make_unique<TTemplateUpdateController>(Context, Host);
            // Below the 20 seconds that Run waits, so a stalled request is reported by the
            // controller before Run gives up.
            Controller->SetTimeout(10000);
        }
        // A package of the service: the template package of Version and the generator script.
        void ServePackage(const QByteArray &Version, bool WithTemplate = true)
        {
            // The package is a zip within a zip: the version is the comment of the inner one, and
            // the outer one has none. Without the template only the script is inside and Version
            // has no effect.
            QList<TZipEntry> entries;
            if (WithTemplate)
                entries << TZipEntry{"aspnet20200.zip", ZipBytes(Dir.path(), {{"Program.cs", "new program"}}, Version)};
            entries << TZipEntry{"velobrix.js", "new script"};
            Server.Files.insert(PackagePath, ZipBytes(Dir.path(), entries));
        }
        void Reply(const QByteArray &Json) { Server.CheckBody = UpdateReplyBody(Json); }
        bool Run(int Mode)
        {
            // The spy is attached before the start, because a check may end before StartCheck
            // returns. Waiting alone would miss that signal and run into the 20 seconds, hence the
            // count first. False means refused or not finished in time.
            QSignalSpy finished(Controller.get(), &TTemplateUpdateController::Finished);
            if (!Controller->StartCheck(Mode))
                return false;
            return finished.count() > 0 || finished.wait(20000);
        }
        // No temporary file or folder of the download is left.
        bool TempClean() const
        {
            // Finds only names with the process ID behind "tplupd". A file such as
            // tplupd_escape.txt does not match and needs a check of its own.
            return QDir::temp().entryList({Prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty();
        }
    };

private slots:
    // Runs before the first test, so the variable is in place before the cache folder is asked
    // for.
    void initTestCase()
    {
        // The template cache lives below the user's data folder: keep it in the test's own.
        qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome.path()));
    }

    // Runs before each test and each table row. An answer left over from one row would otherwise
    // reply to a question of the next.
    void init() { Env.Dialogs.Clear(); Env.Dialogs.MessageAnswers.clear(); }

    // ---- Request and reply ----

    void requestJson()
    {
        // The exact bytes count, including the order app, ver, template. QJsonObject sorts its
        // keys and would put template before ver. An empty template name leaves the key out, and
        // quotes in values are escaped.
        QCOMPARE(BuildUpdateRequestJson(QStringLiteral("2020.0.4"), QStringLiteral("aspnet20200update.zip")),
                 QByteArray("{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\",\"template\":\"aspnet20200update.zip\"}"));
        QCOMPARE(BuildUpdateRequestJson(QStringLiteral("2020.0.4"), QString()), QByteArray("{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\"}"));
        QCOMPARE(BuildUpdateRequestJson(QStringLiteral("1\"2"), QString()), QByteArray("{\"app\":\"Velobrix\",\"ver\":\"1\\\"2\"}"));
    }

    void base64Lines()
    {
        // 200 bytes make 67 groups of 4 characters, 268 in all: three lines of 76 and one of 40.
        const QByteArray data(200, 'x');
        const QString text = EncodeBase64Lines(data);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4);   // 268 characters
        for (int i = 0; i < 3; ++i)
            QCOMPARE(lines.at(i).size(), 76);
        QCOMPARE(QByteArray::fromBase64(lines.join(QString()).toLatin1()), data);
        // 57 bytes give exactly 76 characters. A break belongs between lines and not behind the
        // last, so there is none here.
        QVERIFY(!EncodeBase64Lines(QByteArray(57, 'y')).contains(QLatin1Char('\r')));   // exactly one line
        // The parameter: line breaks and "+" percent-encoded, nothing else changed.
        QCOMPARE(UpdateRequestParam(QByteArray(60, char(0xfb))).count(QStringLiteral("%0D%0A")), 1);
        // Bytes of FB encode to "+/v7" over and over, so there is a plus in every group. Left
        // bare, it would be read as a blank when the parameter is decoded. The 60 bytes give 80
        // characters, hence the one break counted above.
        QVERIFY(!UpdateRequestParam(QByteArray(60, char(0xfb))).contains(QLatin1Char('+')));
    }

    void names()
    {
        // The folder is dropped and only the last extension is cut off, so the dot inside
        // "my.templates" survives.
        QCOMPARE(UpdatePackageName(QStringLiteral("/x/aspnet20200.zip")), QStringLiteral("aspnet20200update.zip"));
        QCOMPARE(UpdatePackageName(QStringLiteral("my.templates.zip")), QStringLiteral("my.templatesupdate.zip"));
        // The backup carries the old version with two digits for each part after the first:
        // 2020.0.4.0 becomes 2020 00 04 00.
        QCOMPARE(TemplateBackupName(QStringLiteral("/t/aspnet20200.zip"), ParseVersion(QStringLiteral("2020.0.4.0"))),
                 QStringLiteral("/t/aspnet20200_2020000400.zip"));
        QCOMPARE(InstalledScriptPath(QStringLiteral("/opt/v")), QStringLiteral("/opt/v/node/node_modules/velobrix/velobrix.js"));
        // Both address functions give one slash after the host, whether or not the server setting
        // ends with one.
        QCOMPARE(TemplateCheckAddress(QStringLiteral("https://h.example/")), QStringLiteral("https://h.example/check2020.php"));
        QCOMPARE(TemplateUpdateBaseAddress(QStringLiteral("https://h.example")), QStringLiteral("https://h.example/velobrix/template/"));
    }

    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        // "valid" says that the body held a JSON object, "hasTemplate" that it had a text under
        // "template". The remaining columns are the values read, or the defaults.
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("hasTemplate");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("version");
        QTest::newRow("version") << UpdateReplyBody("{\"template\":\"2021.0.0.1\"}") << true << true << "2021.0.0.1" << false << "";
        // A line break in the middle of the Base64 text must not spoil the reply.
        QTest::newRow("wrapped lines") << QByteArray(UpdateReplyBody("{\"template\":\"2021.0.0.1\",\"old\":true,\"version\":\"2021.0.1\"}"))
                                              .insert(20, "\r\n")
                                       << true << true << "2021.0.0.1" << true << "2021.0.1";
        QTest::newRow("no template") << UpdateReplyBody("{\"old\":false}") << true << false << "" << false << "";
        // A value of the wrong type counts as missing, while the reply as a whole stays valid.
        QTest::newRow("number template") << UpdateReplyBody("{\"template\":5}") << true << false << "" << false << "";
        QTest::newRow("array") << UpdateReplyBody("[1,2]") << false << false << "" << false << "";
        // Plain JSON is refused: the body has to be Base64.
        QTest::newRow("not base64") << QByteArray("{\"template\":\"1.2.3.4\"}") << false << false << "" << false << "";
        QTest::newRow("empty") << QByteArray() << false << false << "" << false << "";
    }

    void replies()
    {
        QFETCH(QByteArray, body);
        const TUpdateReply r = ParseUpdateReply(body);
        // QTEST compares with the column of the current row. The fields are checked for invalid
        // replies too, so they must keep their defaults there.
        QTEST(r.Valid, "valid");
        QTEST(r.HasTemplate, "hasTemplate");
        QTEST(r.Template, "templ");
        QTEST(r.Old, "old");
        QTEST(r.Version, "version");
    }

    void versionPattern()
    {
        // Exactly four numbers and nothing around them. This is what tells a version from a
        // sentence the service sends in its place.
        QVERIFY(IsTemplateVersion(QStringLiteral("2020.0.4.0")));
        QVERIFY(!IsTemplateVersion(QStringLiteral("2020.0.4")));
        QVERIFY(!IsTemplateVersion(QStringLiteral("2020.0.4.0 ")));
        QVERIFY(!IsTemplateVersion(QStringLiteral("Sorry, try later.")));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        // With https any named host will do; plain http is accepted for the own machine only.
        QTest::newRow("https") << "https://www.velobrix.com/check2020.php" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/x" << true;
        QTest::newRow("http localhost") << "http://localhost/x" << true;
        QTest::newRow("http outside") << "http://www.velobrix.com/x" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // Three slashes leave the host empty, so there is nothing to connect to.
        QTest::newRow("no host") << "https:///x" << false;
        // A user name or password in the address is refused even with https.
        QTest::newRow("user info") << "https://u:p@h.example/x" << false;
    }

    void addresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(IsAllowedUpdateAddress(QUrl(url)), allowed);
    }

    // ---- Safe unpacking ----

    void unpackRefuses_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("symlink");
        QTest::newRow("parent") << QByteArray("../x.txt") << false;
        // One step down and two up: the name starts harmlessly but ends beside the target folder.
        QTest::newRow("parent inside") << QByteArray("a/../../x.txt") << false;
        // On Linux a backslash is an ordinary character in a file name, but here it has to be
        // treated as a separator.
        QTest::newRow("backslash parent") << QByteArray("..\\x.txt") << false;
        QTest::newRow("absolute") << QByteArray("/tmp/x.txt") << false;
        QTest::newRow("drive") << QByteArray("C:/x.txt") << false;
        // The name is fine and only the entry's Unix mode makes it a link, so checking names is
        // not enough.
        QTest::newRow("symlink") << QByteArray("link") << true;
    }

    void unpackRefuses()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, symlink);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("p.zip"));
        // A good entry first: nothing at all may be written.
        QVERIFY(WriteZip(zip, {{"good.txt", "good"}, {name, "/etc/passwd", symlink}}));
        // Lies one level deeper than needed, so an entry climbing out by one step would land in
        // "out" within the test's own folder, where it can be looked for.
        const QString target = dir.filePath(QStringLiteral("out/x"));
        QString error;
        QVERIFY(!UnpackZipSafely(zip, target, 1 << 20, &error));
        QVERIFY(!error.isEmpty());
        // Even the folder is missing, so the entries have to be checked as a whole before the
        // first one is written.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/x.txt"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.txt"))));
    }

    void unpackWrites()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("p.zip"));
        // Covers folders without an entry of their own, a leading "./", and a name ending in a
        // slash, which stands for an empty folder.
        QVERIFY(WriteZip(zip, {{"a/b/c.txt", "c"}, {"./d.txt", "d"}, {"e/", ""}}));
        const QString target = dir.filePath(QStringLiteral("x"));
        QString error;
        QVERIFY2(UnpackZipSafely(zip, target, 1 << 20, &error), qPrintable(error));
        QCOMPARE(FileBytes(target + QStringLiteral("/a/b/c.txt")), QByteArray("c"));
        QCOMPARE(FileBytes(target + QStringLiteral("/d.txt")), QByteArray("d"));
        QVERIFY(QFileInfo(target + QStringLiteral("/e")).isDir());
        // Too large in all: refused, nothing left.
        const QString big = dir.filePath(QStringLiteral("big.zip"));
        // Each entry is below the limit of 1000 bytes, but together they have 1200: the limit
        // applies to the sum.
        QVERIFY(WriteZip(big, {{"a.txt", QByteArray(600, 'a')}, {"b.txt", QByteArray(600, 'b')}}));
        QVERIFY(!UnpackZipSafely(big, dir.filePath(QStringLiteral("y")), 1000, &error));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("y"))));
        // Not a zip file.
        WriteFile(dir.filePath(QStringLiteral("bad.zip")), "not a zip");
        QVERIFY(!UnpackZipSafely(dir.filePath(QStringLiteral("bad.zip")), dir.filePath(QStringLiteral("z")), 1000, &error));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("z"))));
    }

    // ---- Against the loopback service ----

    void requestParameterDecodes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("interactive") << int(umInteractive)
                                     << QByteArray("{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\",\"template\":\"aspnet20200update.zip\"}");
        QTest::newRow("quiet") << int(umQuiet)
                               << QByteArray("{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\",\"template\":\"aspnet20200update.zip\"}");
        // The silent check names no template in its request.
        QTest::newRow("silent") << int(umSilent) << QByteArray("{\"app\":\"Velobrix\",\"ver\":\"2020.0.4\"}");
    }

    void requestParameterDecodes()
    {
        QFETCH(int, mode);
        QFETCH(QByteArray, json);
        TScene scene;
        scene.Reply("{\"template\":\"2020.0.4.0\"}");
        QVERIFY(scene.Run(mode));
        QCOMPARE(scene.Server.Paths, QStringList{QStringLiteral("/check2020.php")});
        QCOMPARE(scene.Server.DecodedRequest(), json);
        // Base64 lines of 76 characters, CR LF between them, sent percent-encoded.
        QVERIFY(scene.Server.LastQ.contains("%0D%0A") == (json.toBase64().size() > 76));
        // The long request of 70 bytes becomes 96 characters, sent as lines of 76 and 20; the
        // silent one of 35 bytes becomes 48 and needs no break. The loop leaves out the last line,
        // which may be shorter.
        const QList<QByteArray> lines = scene.Server.RequestLines();
        for (int i = 0; i + 1 < lines.size(); ++i)
            QCOMPARE(lines.at(i).trimmed().size(), 76);
    }

    void newerVersionReplaces_data()
    {
        QTest::addColumn<bool>("scriptInstalled");
        QTest::newRow("script installed") << true;
        QTest::newRow("no script installed") << false;
    }

    void newerVersionReplaces()
    {
        QFETCH(bool, scriptInstalled);
        TScene scene(scriptInstalled);
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        scene.ServePackage("2021.0.0.0");
        // Read before the run, since the file is replaced during it; the backup must have exactly
        // these bytes.
        const QByteArray oldPackage = FileBytes(scene.Cur);
        Env.Dialogs.Answer(mrOk);   // "New template found. Replace ...?"
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(scene.Server.CountOf(PackagePath), 1);
        // The order matters: first the question, then the notice of success.
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("New template found. Replace ") + scene.Cur + QLatin1Char('?'),
                                                   QStringLiteral("Template updated.")}));
        QCOMPARE(ReadZipComment(scene.Cur), QStringLiteral("2021.0.0.0"));
        const QString backup = scene.Dir.filePath(QStringLiteral("templates/aspnet20200_2020000400.zip"));
        QCOMPARE(FileBytes(backup), oldPackage);
        // The script is replaced only where one is installed; the update does not put a new one
        // into an install folder without it.
        if (scriptInstalled)
            QCOMPARE(FileBytes(scene.Script), QByteArray("new script"));
        else
            QVERIFY(!QFileInfo::exists(scene.Script));
        QVERIFY(scene.TempClean());
        // After a check the controller is back in silent mode and ready for the next start.
        QCOMPARE(scene.Controller->Mode(), int(umSilent));
        QVERIFY(!scene.Controller->Running());
    }

    void cancelKeepsEverything()
    {
        TScene scene;
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        scene.ServePackage("2021.0.0.0");
        const QByteArray oldPackage = FileBytes(scene.Cur);
        // The package has already been fetched when the question appears, so a refusal must still
        // clear away the temporary files.
        Env.Dialogs.Answer(mrCancel);
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QCOMPARE(FileBytes(scene.Cur), oldPackage);
        QCOMPARE(FileBytes(scene.Script), QByteArray("old script"));
        QVERIFY(!QFileInfo::exists(scene.Dir.filePath(QStringLiteral("templates/aspnet20200_2020000400.zip"))));
        QVERIFY(scene.TempClean());
    }

    void packageWithoutTemplateInstallsScript()
    {
        TScene scene;
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        // The package holds nothing but the script. There is no template to replace, so no
        // question is asked and no answer is queued.
        scene.ServePackage("", false);
        const QByteArray oldPackage = FileBytes(scene.Cur);
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Template updated.")});
        QCOMPARE(FileBytes(scene.Cur), oldPackage);
        QCOMPARE(FileBytes(scene.Script), QByteArray("new script"));
    }

    void sameVersionIsUpToDate_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::newRow("same") << QByteArray("2020.0.4.0");
        // As numbers 2020000309 against 2020000400: an older offer counts as up-to-date and never
        // leads back to an earlier template.
        QTest::newRow("older") << QByteArray("2020.0.3.9");
    }

    void sameVersionIsUpToDate()
    {
        QFETCH(QByteArray, version);
        TScene scene;
        scene.Reply("{\"template\":\"" + version + "\"}");
        // A package lies ready on the server so that the count of 0 at the end shows a decision
        // against the download, not a missing file.
        scene.ServePackage("2021.0.0.0");
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Existing template is up-to-date.")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtInformation);
        QCOMPARE(scene.Server.CountOf(PackagePath), 0);
    }

    void unsafePackageChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("symlink");
        QTest::newRow("parent") << QByteArray("../tplupd_escape.txt") << false;
        // The link takes the very name of the generator script, so following it would install a
        // different file's content.
        QTest::newRow("symlink") << QByteArray("velobrix.js") << true;
    }

    void unsafePackageChangesNothing()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, symlink);
        TScene scene;
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        // The inner package is a proper newer one, so the failure can only come from the extra
        // entry.
        const QByteArray inner = ZipBytes(scene.Dir.path(), {{"Program.cs", "new program"}}, "2021.0.0.0");
        QList<TZipEntry> entries{{"aspnet20200.zip", inner}};
        // In the link row the plain script is left out, because the link has its name.
        if (!symlink)
            entries << TZipEntry{"velobrix.js", "new script"};
        entries << TZipEntry{name, symlink ? QByteArray("/etc/passwd") : QByteArray("escaped"), symlink};
        scene.Server.Files.insert(PackagePath, ZipBytes(scene.Dir.path(), entries));
        const QByteArray oldPackage = FileBytes(scene.Cur);
        QVERIFY(scene.Run(umInteractive));
        // One box and no answer queued: the failure comes before the question about replacing.
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().startsWith(QStringLiteral("Failed to update template: ")), qPrintable(Env.Dialogs.Texts().first()));
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QCOMPARE(FileBytes(scene.Cur), oldPackage);
        QCOMPARE(FileBytes(scene.Script), QByteArray("old script"));
        // Where "../" would lead from an unpacking folder directly below the temporary folder.
        QVERIFY(!QFileInfo::exists(QDir::temp().filePath(QStringLiteral("tplupd_escape.txt"))));
        QVERIFY(!QFileInfo::exists(scene.Dir.filePath(QStringLiteral("templates/aspnet20200_2020000400.zip"))));
        QVERIFY(scene.TempClean());
    }

    void serverGone()
    {
        TScene scene;
        // Closed after the scene has stored the address, so the controller calls a port where
        // nobody answers.
        scene.Server.Close();
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Failed to get version number from server.")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QVERIFY(!scene.Controller->Running());
    }

    void downloadFails_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("connection dropped") << "drop";
        QTest::newRow("missing package") << "404";
        QTest::newRow("too large") << "limit";
        QTest::newRow("empty package") << "empty";
    }

    void downloadFails()
    {
        QFETCH(QString, fault);
        TScene scene;
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        scene.ServePackage("2021.0.0.0");
        // The faults are set after ServePackage, which would otherwise put the package back into
        // the server's table.
        if (fault == QLatin1String("drop"))
            scene.Server.DropPaths << PackagePath;
        else if (fault == QLatin1String("404"))
            scene.Server.Files.clear();
        else if (fault == QLatin1String("limit"))
            scene.Controller->SetPackageLimit(100);
        else
            scene.Server.Files.insert(PackagePath, QByteArray());
        const QByteArray oldPackage = FileBytes(scene.Cur);
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        const QString text = Env.Dialogs.Texts().first();
        // The fixed part has 29 characters, so more than 30 means that a reason follows it.
        QVERIFY2(text.startsWith(QStringLiteral("Failed to download template: ")) && text.size() > 30, qPrintable(text));
        if (fault == QLatin1String("limit"))
            QCOMPARE(text, QStringLiteral("Failed to download template: the package is larger than 100 bytes"));
        QCOMPARE(FileBytes(scene.Cur), oldPackage);
        QCOMPARE(scene.Controller->Mode(), int(umSilent));
        QVERIFY(scene.TempClean());
    }

    // A server that keeps sending, a byte at a time, is cut off at the request's
    // deadline; the check reports it and can start again.
    void dripStopsAtDeadline_data()
    {
        QTest::addColumn<bool>("download");
        QTest::newRow("check") << false;
        QTest::newRow("download") << true;
    }

    void dripStopsAtDeadline()
    {
        QFETCH(bool, download);
        TScene scene;
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        scene.ServePackage("2021.0.0.0");
        // Only one of the two requests is slowed down, so check and download are each shown to
        // have a deadline of their own.
        scene.Server.DripPaths << (download ? PackagePath : QStringLiteral("/check2020.php"));
        scene.Controller->SetTimeout(1500);
        // Set in milliseconds; the download message names the 2000 as 2 seconds. Run waits ten
        // times as long, so a check that never ended would fail the test.
        scene.Controller->SetCheckDeadline(2000);
        scene.Controller->SetDownloadDeadline(2000);
        const QByteArray oldPackage = FileBytes(scene.Cur);
        QVERIFY(scene.Run(umInteractive));
        QVERIFY(!scene.Controller->Running());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{download ? QStringLiteral("Failed to download template: the server did not finish within 2 seconds")
                                                           : QStringLiteral("Failed to get version number from server.")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QCOMPARE(FileBytes(scene.Cur), oldPackage);
        QVERIFY(scene.TempClean());
        // "Update Template" works again.
        Env.Dialogs.Clear();
        // The same controller goes on with a normal reply, which shows that nothing of the stopped
        // request is left in its state.
        scene.Server.DripPaths.clear();
        scene.Reply("{\"template\":\"2020.0.4.0\"}");
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Existing template is up-to-date.")});
    }

    // Versions that do not pack into a version number, and inner packages without a
    // readable version, are failures; none is taken for "up-to-date".
    void badVersionsFail_data()
    {
        QTest::addColumn<QByteArray>("offered");
        QTest::addColumn<QString>("inner");   // "" no template inside, "zip:<comment>", "raw:<bytes>"
        QTest::addColumn<QString>("message");
        // Packed with two digits a part, 2148.0.0.0 is 2148000000, just above 2147483647, the
        // largest signed 32-bit number.
        QTest::newRow("offered overflows") << QByteArray("2148.0.0.0") << QString()
                                           << "The server named a template version out of range: 2148.0.0.0";
        // 4294000000 still fits 32 bits without a sign but reads as -967296 with one.
        QTest::newRow("offered wraps") << QByteArray("4294.0.0.0") << QString()
                                       << "The server named a template version out of range: 4294.0.0.0";
        // 9999999999 cut to 32 bits is 1410065407, a positive number that looks like an older
        // version. Checking for negative results alone would let it through.
        QTest::newRow("inner wraps") << QByteArray("2021.0.0.0") << "zip:9999.99.99.99"
                                     << "Failed to update template: the new template package's version is not valid: 9999.99.99.99";
        QTest::newRow("inner negative") << QByteArray("2021.0.0.0") << "zip:2148.0.0.0"
                                        << "Failed to update template: the new template package's version is not valid: 2148.0.0.0";
        QTest::newRow("inner text") << QByteArray("2021.0.0.0") << "zip:hello"
                                    << "Failed to update template: the new template package's version is not valid: hello";
        QTest::newRow("inner no comment") << QByteArray("2021.0.0.0") << "zip:"
                                          << "Failed to update template: the new template package has no version";
        QTest::newRow("inner not a zip") << QByteArray("2021.0.0.0") << "raw:just text"
                                         << "Failed to update template: the new template package is not a zip file";
    }

    void badVersionsFail()
    {
        QFETCH(QByteArray, offered);
        QFETCH(QString, inner);
        QFETCH(QString, message);
        TScene scene;
        scene.Reply("{\"template\":\"" + offered + "\"}");
        // The new script is in the package in every row, so the check at the end shows that it is
        // not installed when the template beside it fails.
        QList<TZipEntry> entries{{"velobrix.js", "new script"}};
        if (inner.startsWith(QLatin1String("zip:")))
            entries << TZipEntry{"aspnet20200.zip", ZipBytes(scene.Dir.path(), {{"Program.cs", "new program"}}, inner.mid(4).toUtf8())};
        else if (inner.startsWith(QLatin1String("raw:")))
            entries << TZipEntry{"aspnet20200.zip", inner.mid(4).toUtf8()};
        scene.Server.Files.insert(PackagePath, ZipBytes(scene.Dir.path(), entries));
        const QByteArray oldPackage = FileBytes(scene.Cur);
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().first().startsWith(message), qPrintable(Env.Dialogs.Texts().first()));
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        // An offered version out of range is refused before the download; a bad inner version can
        // only be seen after it.
        QCOMPARE(scene.Server.CountOf(PackagePath), inner.isEmpty() ? 0 : 1);
        QCOMPARE(FileBytes(scene.Cur), oldPackage);
        QCOMPARE(FileBytes(scene.Script), QByteArray("old script"));
        QVERIFY(scene.TempClean());
        QVERIFY(!scene.Controller->Running());
    }

    void badReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // A text that is no version is shown to the user as the service sent it; an empty one gets
        // the general message.
        QTest::newRow("error sentence") << UpdateReplyBody("{\"template\":\"Service closed for maintenance.\"}") << 200
                                        << "Service closed for maintenance.";
        QTest::newRow("empty version") << UpdateReplyBody("{\"template\":\"\"}") << 200 << "Failed to get version number from server.";
        QTest::newRow("not json") << QByteArray("<html>oops</html>") << 200 << "Failed to get version number from server.";
        // The body would be a good offer, but with status 500 it must not be used.
        QTest::newRow("http error") << UpdateReplyBody("{\"template\":\"2021.0.0.0\"}") << 500
                                    << "Failed to get version number from server.";
    }

    void badReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        TScene scene;
        scene.Server.CheckBody = body;
        scene.Server.CheckStatus = status;
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{message});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QCOMPARE(scene.Server.CountOf(PackagePath), 0);
    }

    void missingTemplateFile()
    {
        TScene scene;
        QFile::remove(scene.Cur);
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        // The offer is newer, but with no current package there is nothing to compare or replace,
        // so the missing file is named instead.
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{scene.Cur + QStringLiteral(" does not exist.")});
    }

    void releasedNoticeInEveryMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("interactive") << int(umInteractive);
        QTest::newRow("quiet") << int(umQuiet);
        QTest::newRow("silent") << int(umSilent);
    }

    void releasedNoticeInEveryMode()
    {
        QFETCH(int, mode);
        TScene scene;
        scene.Reply("{\"template\":\"2020.0.4.0\",\"old\":true,\"version\":\"2021.0.1\"}");
        QVERIFY(scene.Run(mode));
        // The number comes from the reply's "version" and is separate from the template's version,
        // which is unchanged here.
        const QString notice = QStringLiteral("Velobrix v2021.0.1 is released, please visit Velobrix website to update.");
        QVERIFY(Env.Dialogs.Texts().contains(notice));
        // The template result goes to a box in interactive mode and to the status bar in quiet
        // mode; silent mode shows it in neither.
        QCOMPARE(Env.Dialogs.Texts().contains(QStringLiteral("Existing template is up-to-date.")), mode == umInteractive);
        QCOMPARE(scene.Host.StatusMessages.contains(QStringLiteral("Existing template is up-to-date.")), mode == umQuiet);
    }

    // Quiet mode: every result goes to the status bar, also the later ones.
    void quietModeShowsEachResult()
    {
        TScene scene;
        scene.Reply("{\"template\":\"2020.0.4.0\"}");
        QVERIFY(scene.Run(umQuiet));
        scene.Reply("{\"template\":\"2021.0.0.0\"}");
        scene.ServePackage("2021.0.0.0");
        Env.Dialogs.Answer(mrOk);
        // The mode is given again because the controller falls back to silent after each check.
        QVERIFY(scene.Run(umQuiet));
        QCOMPARE(scene.Host.StatusMessages, (QStringList{QStringLiteral("Existing template is up-to-date."), QStringLiteral("Template updated.")}));
        // The only box: the question before the replacement.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("New template found. Replace ") + scene.Cur + QLatin1Char('?')});
        QCOMPARE(ReadZipComment(scene.Cur), QStringLiteral("2021.0.0.0"));
    }

    void oneCheckAtATime()
    {
        TScene scene;
        scene.Reply("{\"template\":\"2020.0.4.0\"}");
        // Uses its own spy instead of Run, since the second start has to be tried while the first
        // check is still open.
        QSignalSpy finished(scene.Controller.get(), &TTemplateUpdateController::Finished);
        QVERIFY(scene.Controller->StartCheck(umInteractive));
        QVERIFY(scene.Controller->Running());
        QVERIFY(!scene.Controller->StartCheck(umInteractive));
        scene.Controller->dxBarBtnUpdateTemplateClick();   // ignored while running
        QVERIFY(finished.wait(20000));
        // A single request proves that neither the second start nor the click reached the server.
        QCOMPARE(scene.Server.Paths.size(), 1);
        QVERIFY(scene.Host.StateUpdates >= 2);
        QCOMPARE(scene.Host.Commands, (QStringList{QStringLiteral("dxBarBtnUpdateTemplate"), QStringLiteral("dxBarBtnDeleteTemplateCache")}));
    }

    // A check under way when the window closes reports nothing afterwards.
    void destroyedWhileRunning()
    {
        TScene scene;
        scene.Reply("{\"template\":\"2020.0.4.0\"}");
        QVERIFY(scene.Controller->StartCheck(umInteractive));
        scene.Controller.reset();
        // Keeps the event loop going for a moment, so that a late reply would have the chance to
        // show a message.
        QTest::qWait(50);
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        QVERIFY(scene.Host.StatusMessages.isEmpty());
    }

    void notAllowedAddress()
    {
        TScene scene;
        // Overwrites the address stored by the scene. The server of the scene keeps listening and
        // must see no request.
        TSettingsStore::Instance().WriteString(Sections::General, SettingNames::TemplateUpdateServer, QStringLiteral("http://example.com"));
        QVERIFY(scene.Run(umInteractive));
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("The template-update address is not allowed: ")));
        QVERIFY(scene.Server.Paths.isEmpty());
    }

    // ---- The template cache ----

    void deleteTemplateCache_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(mrOk);
        QTest::newRow("cancel") << int(mrCancel);
    }

    void deleteTemplateCache()
    {
        QFETCH(int, answer);
        TScene scene;
        const QString cache = GetTemplateCacheFolder(scene.Cur);
        // The next steps delete this folder, so the test stops here if it lies outside its own
        // data folder.
        QVERIFY(cache.startsWith(DataHome.path()));
        QVERIFY(WriteFile(cache + QStringLiteral("/Pages/List.cshtml"), "x"));
        // A neighbour of the cache folder: deleting the parent by mistake would take it along.
        const QString sibling = QFileInfo(cache).path() + QStringLiteral("/other/file.txt");
        QVERIFY(WriteFile(sibling, "y"));
        Env.Dialogs.Answer(answer);
        scene.Controller->dxBarBtnDeleteTemplateCacheClick();
        QVERIFY(Env.Dialogs.Texts().first().startsWith(QStringLiteral("Are you sure you want to delete ") + QDir::cleanPath(cache)
                                                       + QStringLiteral("?\r\n\r\nNote that all unzipped template files")));
        if (answer == mrOk) {
            QVERIFY(!QFileInfo::exists(cache));
            QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("The template cache has been deleted successfully."));
        } else {
            QVERIFY(QFileInfo::exists(cache));
            // After a refusal the question remains the only box.
            QCOMPARE(Env.Dialogs.Texts().size(), 1);
        }
        QVERIFY(QFileInfo::exists(sibling));
    }
};

VBX_TEST_MAIN(TestTemplateUpdate)
#include "tst_templateupdate.moc"
