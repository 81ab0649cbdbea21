// The rules of a generation run that need no window.
#include "testmain.h"
#include "generate/GenerateRules.h"
#include "genlib/KXP.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Creates missing parent folders first, because opening a file for writing does not create them.
// An existing file is emptied before the data goes in. QFile::write returns -1 on failure, so the
// test is >= 0 and not > 0: writing empty data still counts as success.
bool Touch(const QString &FileName, const QByteArray &Data = "x")
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile f(FileName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Data) >= 0;
}

// A file that cannot be opened gives a null QString, which compares equal to an empty one. A
// comparison with the result therefore cannot tell a missing file from an empty file.
QString Read(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Qt Test runs a slot once for every row of the slot with the same name plus "_data", and the
// values streamed into a row must follow the order and types of its addColumn calls. Tests that
// need files build them in a QTemporaryDir local to the slot, so each row starts from an empty
// folder and leaves nothing to the next.
class TestGenerateRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Where the text itself decides, the fallback is set to the opposite of the expected result,
    // so a parser that just returned the fallback would fail these rows.
    void settingBool_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<bool>("result");
        QTest::newRow("True") << "True" << false << true;
        QTest::newRow("tRUE") << "tRUE" << false << true;
        QTest::newRow("false") << "false" << true << false;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("number") << "2" << false << true;
        // Any non-zero number is true. Converting to an integer first would turn 0.5 into 0 and
        // fail this row.
        QTest::newRow("decimal") << "0.5" << false << true;
        QTest::newRow("blank") << "  " << true << true;
        // A word that is neither a truth word nor a number follows the fallback, so it appears
        // twice, once with each fallback. Even "yes" is not read as true.
        QTest::newRow("word") << "yes" << false << false;
        QTest::newRow("word, default true") << "yes" << true << true;
    }

    void settingBool()
    {
        QFETCH(QString, text);
        QFETCH(bool, fallback);
        QFETCH(bool, result);
        QCOMPARE(SettingTextToBool(text, fallback), result);
    }

    // The rows fix both the parsing of the text and the lowest accepted version: 2.1.0 is refused
    // and 2.1.1 accepted.
    void dotnetInfo_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("supported");
        QTest::newRow("2.1.0") << ".NET Core SDK:\n Version:   2.1.0\n Commit: x" << true << "2.1.0" << false;
        QTest::newRow("2.1.1") << " Version: 2.1.1" << true << "2.1.1" << true;
        // The host section carries a version line of its own. The expected 3.1.100 comes from the
        // SDK section, which stands first, and not from the later 3.1.0.
        QTest::newRow("3.1.100") << ".NET SDK:\n Version:           3.1.100\n\nHost:\n  Version: 3.1.0" << true << "3.1.100" << true;
        // Both numbers are well formed, and the second lies below the minimum, so reading the last
        // line instead of the first would change the version as well as the verdict.
        QTest::newRow("first line wins") << "Version: 8.0.100\nVersion: 1.0.0" << true << "8.0.100" << true;
        QTest::newRow("letter case counts") << "version: 8.0.100" << false << "" << false;
        // A version needs three parts; with only two the output counts as having none, and the
        // version stays empty.
        QTest::newRow("two numbers") << "Version: 8.0" << false << "" << false;
        QTest::newRow("nothing") << "" << false << "" << false;
    }

    void dotnetInfo()
    {
        QFETCH(QString, output);
        QFETCH(bool, found);
        QFETCH(QString, version);
        QFETCH(bool, supported);
        const TDotnetVersion v = ParseDotnetInfo(output);
        QCOMPARE(v.Found, found);
        QCOMPARE(v.Version, version);
        // Without a version there is nothing to judge, so the "supported" value in rows with found
        // = false is only a filler.
        if (found)
            QCOMPARE(IsDotnetVersionSupported(v.Version), supported);
    }

    // The minimum named in this text, 2.1.1, has to agree with the limit that the dotnetInfo rows
    // test. Change both together.
    void dotnetMessages()
    {
        QCOMPARE(GenerateTexts::DotnetNotSupported(QStringLiteral("2.1.0")),
                 QStringLiteral(".NET Command Line Tools (2.1.0) is not supported. Please install v2.1.1 or newer."));
    }

    void nodeArguments_data()
    {
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QVariant>("gc");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("none") << QVariant() << QVariant() << QStringList();
        QTest::newRow("number") << QVariant(QStringLiteral("4096")) << QVariant() << QStringList{"--max_old_space_size=4096"};
        // Only the leading digits are used: "4096MB" gives 4096.
        QTest::newRow("number and letters") << QVariant(QStringLiteral("4096MB")) << QVariant()
                                            << QStringList{"--max_old_space_size=4096"};
        // What follows the number is dropped, so text in the size setting cannot bring a further
        // option onto the node command line.
        QTest::newRow("number and an option") << QVariant(QStringLiteral("2048 --inspect=0.0.0.0")) << QVariant()
                                              << QStringList{"--max_old_space_size=2048"};
        // The setting may arrive as an integer as well as text; both forms must give the same
        // option.
        QTest::newRow("integer value") << QVariant(1024) << QVariant() << QStringList{"--max_old_space_size=1024"};
        QTest::newRow("letters") << QVariant(QStringLiteral("big")) << QVariant() << QStringList();
        // A size of zero or less gives no option at all, the same as a size that is not set.
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << QVariant() << QStringList();
        QTest::newRow("negative") << QVariant(QStringLiteral("-5")) << QVariant() << QStringList();
        QTest::newRow("gc text") << QVariant() << QVariant(QStringLiteral("True")) << QStringList{"--expose-gc"};
        QTest::newRow("gc bool") << QVariant() << QVariant(true) << QStringList{"--expose-gc"};
        QTest::newRow("gc off") << QVariant() << QVariant(QStringLiteral("0")) << QStringList();
        // The list is compared in order, so the memory option has to come before the gc option.
        QTest::newRow("both") << QVariant(QStringLiteral("512")) << QVariant(1)
                              << QStringList{"--max_old_space_size=512", "--expose-gc"};
    }

    void nodeArguments()
    {
        QFETCH(QVariant, size);
        QFETCH(QVariant, gc);
        QFETCH(QStringList, options);
        // Node takes everything after the script as arguments for the script, so the options must
        // stand before "/g.js" and the settings file after it. The outer parentheses are needed
        // because the preprocessor would otherwise split the macro argument at the comma inside
        // the braces.
        QCOMPARE(NodeArguments(size, gc, QStringLiteral("/g.js"), QStringLiteral("/s.json")),
                 (options + QStringList{"/g.js", "/s.json"}));
    }

    // An empty second folder selects the script below the application folder; a non-empty one
    // replaces that path altogether. The last two checks differ only in the trailing slash and
    // must give the same path, without a doubled slash.
    void generatorScript()
    {
        QCOMPARE(GeneratorScriptPath(QStringLiteral("/app/"), QString()), QStringLiteral("/app/node/node_modules/velobrix/velobrix.js"));
        QCOMPARE(GeneratorScriptPath(QStringLiteral("/app/"), QStringLiteral("/src/git")), QStringLiteral("/src/git/syscode/functions.js"));
        QCOMPARE(GeneratorScriptPath(QStringLiteral("/app/"), QStringLiteral("/src/git/")), QStringLiteral("/src/git/syscode/functions.js"));
    }

    // Apart from the link and the two folders nothing exists on disk, so "P/a.cs" and
    // "P/Pages/a.cshtml" must be accepted although there are no such files.
    void pathBelow_data()
    {
        QTest::addColumn<QString>("path");    // "P" stands for the project folder, "O" for a folder beside it
        QTest::addColumn<bool>("below");
        QTest::newRow("file") << "P/a.cs" << true;
        QTest::newRow("deeper") << "P/Pages/a.cshtml" << true;
        // Below means strictly below: the folder is not below itself, with or without a trailing
        // slash.
        QTest::newRow("folder itself") << "P" << false;
        QTest::newRow("folder with slash") << "P/" << false;
        // Only the first letter of a row is replaced, so the "O" here stays a literal name. The
        // path becomes proj/../O/a.txt, which leaves the project folder.
        QTest::newRow("dot dot") << "P/../O/a.txt" << false;
        QTest::newRow("inner dot dot") << "P/Pages/../a.cs" << true;
        // This becomes projx/a.cs. Its text starts with the project folder's path, but no
        // separator follows, so a plain prefix comparison would wrongly accept it.
        QTest::newRow("prefix of a name") << "Px/a.cs" << false;
        QTest::newRow("relative") << "a.cs" << false;
        QTest::newRow("other folder") << "O/a.txt" << false;
        // As text this lies below the project, but "link" leads to the folder beside it, so the
        // check has to resolve links and not only clean the path.
        QTest::newRow("through a link") << "P/link/a.txt" << false;
    }

    void pathBelow()
    {
        QFETCH(QString, path);
        QFETCH(bool, below);
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("proj"));
        const QString o = dir.filePath(QStringLiteral("other"));
        QDir().mkpath(p);
        QDir().mkpath(o);
        QVERIFY(QFile::link(o, p + QStringLiteral("/link")));
        if (path.startsWith('P'))
            path = p + path.mid(1);
        else if (path.startsWith('O'))
            path = o + path.mid(1);
        QCOMPARE(IsPathBelow(p, path), below);
        // The same answer is required when the folder is given with a trailing slash.
        QCOMPARE(IsPathBelow(p + QLatin1Char('/'), path), below);
    }

    void pathBelowIsCaseSensitive()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("Proj"));
        QDir().mkpath(p);
        QVERIFY(!IsPathBelow(p, dir.filePath(QStringLiteral("proj/a.cs"))));
        QVERIFY(IsPathBelow(p, dir.filePath(QStringLiteral("Proj/a.cs"))));
    }

    void logCleanup()
    {
        QTemporaryDir dir;
        // The trailing slash matters here: the file names below are appended to this text
        // directly.
        const QString p = dir.filePath(QStringLiteral("proj/"));
        const QString inside = p + QStringLiteral("Pages/a.cshtml");
        const QString gone = p + QStringLiteral("gone.cs");
        const QString outside = dir.filePath(QStringLiteral("other/keep.txt"));
        // Both this path and the next begin with the project folder's text yet reach the file
        // outside it, one through ".." and one through a link.
        const QString escape = p + QStringLiteral("../other/keep.txt");
        const QString linked = p + QStringLiteral("link/keep.txt");
        QVERIFY(Touch(inside));
        QVERIFY(Touch(outside));
        // The link can be created only because Touch(inside) has already made the project folder.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("other")), p + QStringLiteral("link")));
        // The log mixes a CRLF line end, an empty line, a line of blanks, one deletable file, one
        // that no longer exists, three paths that end up outside the project and a line that is no
        // path.
        QVERIFY(Touch(p + QStringLiteral("Velobrix.log"),
                      (inside + "\r\n\n  \n" + outside + "\n" + gone + "\n" + escape + "\n" + linked + "\nnot a path\n").toUtf8()));

        const TLogCleanup r = CleanGenerationLog(p, false);
        QVERIFY(r.LogFound);
        QVERIFY(r.Error.isEmpty());
        // The missing file is not reported as deleted; only a file that was really removed is
        // listed.
        QCOMPARE(r.Deleted, QStringList{inside});
        QVERIFY(!QFile::exists(inside));
        QVERIFY(QFile::exists(outside));
        // Lines for files that were deleted or are already gone leave the log, and so do blank
        // lines. Refused lines stay in their old order, so the log still names what was not
        // removed.
        QCOMPARE(Read(p + QStringLiteral("Velobrix.log")), outside + "\n" + escape + "\n" + linked + "\nnot a path\n");
        // Files the log does not name stay.
        QVERIFY(QFile::exists(p + QStringLiteral("Velobrix.log")));
    }

    void logCleanupWithoutLog()
    {
        QTemporaryDir dir;
        QVERIFY(!CleanGenerationLog(dir.path(), false).LogFound);
        // A log that is a link is left alone.
        QVERIFY(Touch(dir.filePath(QStringLiteral("target.txt")), "/etc/passwd\n"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target.txt")), dir.filePath(QStringLiteral("Velobrix.log"))));
        // A linked log is reported as not found, and the next check shows that the link's target
        // was not rewritten.
        QVERIFY(!CleanGenerationLog(dir.path(), false).LogFound);
        QCOMPARE(Read(dir.filePath(QStringLiteral("target.txt"))), QStringLiteral("/etc/passwd\n"));
    }

    void staleFiles_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("csproj");
        QTest::addColumn<QStringList>("stale");
        QTest::addColumn<QString>("written"); // a project file the run wrote besides the fixture's
        // These two are expected in every row, whatever the clear flag and the project name are.
        const QStringList always{"a.xproj", "project.json"};
        QTest::newRow("keeps its own") << false << "Shop" << always + QStringList{"Old.csproj"} << "";
        // Only Shop.csproj exists in this row, so "SHOP" still protects it. The last row adds
        // SHOP.csproj, and then the exact match is the one kept and Shop.csproj becomes stale.
        QTest::newRow("letter case ignored") << false << "SHOP" << always + QStringList{"Old.csproj"} << "";
        QTest::newRow("clearing adds assets") << true << "Shop" << QStringList{"obj/project.assets.json"} + always + QStringList{"Old.csproj"}
                                              << "";
        // Without a name there is no telling which project file is the current one, so no .csproj
        // is listed, not even Old.csproj.
        QTest::newRow("no project-file name") << false << "" << always << "";
        // Renamed in letter case only: the earlier file is another file beside the new one.
        QTest::newRow("case twin of the written file") << false << "SHOP" << always + QStringList{"Old.csproj", "Shop.csproj"}
                                                       << "SHOP.csproj";
    }

    void staleFiles()
    {
        QFETCH(bool, clear);
        QFETCH(QString, csproj);
        QFETCH(QStringList, stale);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString p = dir.path() + QLatin1Char('/');
        // The last three names never appear among the expected files: a hidden file, one made
        // read-only below, and a .json file with another name.
        for (const char *f : {"Shop.csproj", "Old.csproj", "a.xproj", "project.json", "obj/project.assets.json", ".b.xproj",
                              "ro.xproj", "other.json"})
            QVERIFY(Touch(p + QString::fromLatin1(f)));
        if (!written.isEmpty())
            QVERIFY(Touch(p + written));
        // The read-only file, the folder named like a project file and the link must all be passed
        // over, although their names end in .xproj.
        QFile::setPermissions(p + QStringLiteral("ro.xproj"), QFileDevice::ReadOwner);
        QDir().mkpath(p + QStringLiteral("dir.xproj"));
        QFile::link(p + QStringLiteral("Shop.csproj"), p + QStringLiteral("link.xproj"));
        QStringList expected;
        for (const QString &s : stale)
            expected << p + s;
        // Both lists are sorted before the comparison, so the test does not depend on the order in
        // which files are found.
        QStringList files = StaleProjectFiles(p, clear, csproj);
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
    }

    void uploadUse_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("pages");   // letters: L list, A add, E edit, M multi-update, I inline edit, G not generated
        QTest::addColumn<bool>("upload");
        QTest::newRow("add page") << "FILE" << "A" << true;
        QTest::newRow("edit page") << "FILE" << "E" << true;
        QTest::newRow("multi-update") << "FILE" << "M" << true;
        // The list page alone does not count as upload use; the next row shows that inline editing
        // makes the difference.
        QTest::newRow("list without inline") << "FILE" << "L" << false;
        QTest::newRow("list with inline edit") << "FILE" << "LI" << true;
        QTest::newRow("other tag") << "TEXT" << "AE" << false;
        QTest::newRow("tag in lower case") << "file" << "AE" << false;
        // Add and edit would both count, but a table that is not generated is left out whatever
        // its pages are.
        QTest::newRow("not generated") << "FILE" << "AEG" << false;
    }

    void uploadUse()
    {
        QFETCH(QString, tag);
        QFETCH(QString, pages);
        QFETCH(bool, upload);
        QTemporaryDir dir;
        KXP lib;
        // The configuration folder is set before the project is made, so the library works with
        // the temporary folder from the start.
        lib.SetConfigFolder(dir.path());
        lib.NewProject(QStringLiteral("p"));
        TSchemaField f;
        f.Name = QStringLiteral("Photo");
        TSchema s{{TSchemaTable{QStringLiteral("T"), QString(), false, QString(), {f}}}};
        QVERIFY(lib.ApplySchema(TKXPConnection{}, s));
        KXPTable *t = lib.Database()->Table(QStringLiteral("T"));
        // The schema gives the table a single field, Photo, and it is read at index 1.
        KXPField *field = t->Fields()->ItemAt(1);
        field->setFldEditTag(tag);
        // Every flag is set from the letters, also to false, so the result does not depend on the
        // defaults of a new field. "LI", for example, turns on list and inline edit and turns off
        // add, edit and multi-update. "G" works the other way round: its presence switches
        // generation off.
        field->setFldList(pages.contains('L'));
        field->setFldAdd(pages.contains('A'));
        field->setFldEdit(pages.contains('E'));
        field->setFldMultiUpdate(pages.contains('M'));
        t->setTblInlineEdit(pages.contains('I'));
        t->setTblGen(!pages.contains('G'));
        QCOMPARE(ProjectUsesUpload(*lib.Database()), upload);
    }

    void normalFolder()
    {
        // The result is cleaned and ends in exactly one slash, whether or not the input had one.
        QCOMPARE(NormalFolder(QStringLiteral("/a/b/../c")), QStringLiteral("/a/c/"));
        QCOMPARE(NormalFolder(QStringLiteral("/a/c/")), QStringLiteral("/a/c/"));
        QVERIFY(NormalFolder(QStringLiteral("rel")).startsWith('/'));
        // Only a leading "~" alone or before "/" is the home folder.
        QCOMPARE(ExpandHomeFolder(QStringLiteral("~"), QStringLiteral("/h")), QStringLiteral("/h"));
        QCOMPARE(ExpandHomeFolder(QStringLiteral("~/a"), QStringLiteral("/h")), QStringLiteral("/h/a"));
        // "~other" names something else than the home folder, so the text must come back
        // unchanged.
        QCOMPARE(ExpandHomeFolder(QStringLiteral("~other/a"), QStringLiteral("/h")), QStringLiteral("~other/a"));
        QCOMPARE(ExpandHomeFolder(QStringLiteral("/a/~/b"), QStringLiteral("/h")), QStringLiteral("/a/~/b"));
    }

    void countProcesses()
    {
        QTemporaryDir dir;
        // A copy of sleep under a name of its own keeps other running sleep processes out of the
        // count.
        const QString program = dir.filePath(QStringLiteral("vbxsleeper"));
        // QFile::copy carries the permissions over, so the copy can be started. If sleep is not
        // found, the copy fails and the test ends here.
        QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
        // A count of zero before the start shows that the later 1 comes from this test's own
        // process.
        QCOMPARE(CountProcesses(QStringLiteral("vbxsleeper")), 0);
        QProcess p;
        p.start(program, {QStringLiteral("30")});
        // Counting must wait until the process has really started. It then sleeps for 30 seconds,
        // which leaves time for the count before it would end by itself.
        QVERIFY(p.waitForStarted());
        // The name is given in capitals to show that letter case is ignored.
        QCOMPARE(CountProcesses(QStringLiteral("VBXSLEEPER")), 1);
        p.kill();
        // The kill only sends the request; waiting makes sure the process has ended before it is
        // counted again.
        QVERIFY(p.waitForFinished());
        QCOMPARE(CountProcesses(QStringLiteral("vbxsleeper")), 0);
    }

    void folderRefusals_data()
    {
        QTest::addColumn<QString>("folder");   // {home} is the stand-in home folder, {project} the project folder
        QTest::addColumn<bool>("projectRefused");
        QTest::addColumn<QString>("publishReason");   // empty: may be cleared
        QTest::newRow("root") << "/" << true << "it is the root folder.";
        QTest::newRow("home") << "{home}" << true << "it is the home folder or holds it.";
        QTest::newRow("home with slash") << "{home}/" << true << "it is the home folder or holds it.";
        // The parent of the home folder is refused too, since clearing it would take the home
        // folder along.
        QTest::newRow("above home") << "{home}/.." << true << "it is the home folder or holds it.";
        // The link has another name than the home folder, so the check has to follow it to find
        // out where it leads.
        QTest::newRow("link to home") << "{link}" << true << "it is the home folder or holds it.";
        // From here on the folder is acceptable as a project folder, and only the publish rules
        // can refuse it: it may not be the project folder, hold it, or hold the project file.
        QTest::newRow("below home") << "{home}/sites/shop" << false << "it is the project folder or holds it.";
        QTest::newRow("holds the project") << "{home}/sites" << false << "it is the project folder or holds it.";
        QTest::newRow("beside the project") << "{home}/sites/publish" << false << "";
        // A folder inside the project may be cleared; only the opposite nesting is refused.
        QTest::newRow("inside the project") << "{home}/sites/shop/bin" << false << "";
        // The project file lies apart from the project folder in this test, so the rule about the
        // file is reached on its own.
        QTest::newRow("holds the project file") << "{home}/projects" << false << "it holds the project file.";
    }

    void folderRefusals()
    {
        QFETCH(QString, folder);
        QFETCH(bool, projectRefused);
        QFETCH(QString, publishReason);
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/sites/shop")));
        QVERIFY(QFile::link(home, dir.filePath(QStringLiteral("link"))));
        folder.replace(QStringLiteral("{home}"), home).replace(QStringLiteral("{link}"), dir.filePath(QStringLiteral("link")));
        QCOMPARE(!ProjectFolderRefusal(folder, home).isEmpty(), projectRefused);
        // The project folder is passed with a trailing slash while the rows name it without one;
        // the two must still be seen as the same folder.
        const QString refusal = PublishOutputRefusal(folder, home + QStringLiteral("/sites/shop/"),
                                                     home + QStringLiteral("/projects/shop.kxz"), home);
        if (publishReason.isEmpty())
            QCOMPARE(refusal, QString());
        else
            QCOMPARE(refusal, QStringLiteral("The publish output folder %1 is not cleared: %2")
                                  .arg(QDir::cleanPath(QDir(folder).absolutePath()), publishReason));
    }

    // The path lies below "p" as text, but its parent wwwroot leads to "shared". RemoveFolder must
    // refuse, give a reason and leave the file there.
    void removeFolderStaysBelowItsFolder()
    {
        // wwwroot a link to a folder elsewhere: its folders are not the project's.
        QTemporaryDir dir;
        QVERIFY(Touch(dir.filePath(QStringLiteral("shared/ckeditor/keep.js"))));
        QDir().mkpath(dir.filePath(QStringLiteral("p")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("shared")), dir.filePath(QStringLiteral("p/wwwroot"))));
        QString error;
        QVERIFY(!RemoveFolder(dir.filePath(QStringLiteral("p")), dir.filePath(QStringLiteral("p/wwwroot/ckeditor")), false, &error));
        QVERIFY2(error.contains(QStringLiteral("does not lie inside")), qPrintable(error));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("shared/ckeditor/keep.js"))));
    }

    void removeFolderLeavesLinkTargets()
    {
        QTemporaryDir dir;
        QVERIFY(Touch(dir.filePath(QStringLiteral("keep/file.txt"))));
        QDir().mkpath(dir.filePath(QStringLiteral("p/wwwroot")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep")), dir.filePath(QStringLiteral("p/wwwroot/ckeditor"))));
        // Here the last part of the path is itself the link, while its parent is a real folder of
        // the project. So the call succeeds, and it removes the link without touching the folder
        // it leads to.
        QVERIFY(RemoveFolder(dir.filePath(QStringLiteral("p")), dir.filePath(QStringLiteral("p/wwwroot/ckeditor")), false));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("keep/file.txt"))));
        // A real folder with nested content, in contrast, is removed completely.
        QVERIFY(Touch(dir.filePath(QStringLiteral("p/wwwroot/tinymce/x/y.js"))));
        QVERIFY(RemoveFolder(dir.filePath(QStringLiteral("p")), dir.filePath(QStringLiteral("p/wwwroot/tinymce")), false));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("p/wwwroot/tinymce"))));
    }

    // Clearing a folder: everything in it goes, hidden files and folders too; a link
    // in it goes itself, what it leads to stays; the folder stays.
    void clearFolderContents()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        // The file name serves as the failure message, so a failed set-up shows which file could
        // not be made.
        for (const char *file : {"out/a.dll", "out/.hidden", "out/output/x/y.dll", "out/.cache/z", "keep/file.txt", "keep.txt"})
            QVERIFY2(Touch(dir.filePath(QLatin1String(file))), file);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep")), out + QStringLiteral("/linked-folder")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("keep.txt")), out + QStringLiteral("/linked-file")));
        // A link to nothing counts as not existing for QFileInfo::exists, so a cleaner that tests
        // for existence first would leave it behind.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), out + QStringLiteral("/broken")));
        QString error;
        QVERIFY2(ClearFolderContents(out, &error), qPrintable(error));
        QVERIFY(QFileInfo(out).isDir());
        // Hidden and System are needed in the filter: without them a leftover dot file or broken
        // link would not be listed, and the folder would look empty.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("keep/file.txt"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("keep.txt"))));
        // A folder that is not there is left alone.
        QVERIFY(ClearFolderContents(dir.filePath(QStringLiteral("none"))));
        // The call reports success for a missing folder and must not create it.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
    }
};

// Qt Test finds the private slots through the meta-object code that moc makes from Q_OBJECT. As
// the class is declared in a .cpp file, that code has to be included here, after the class.
VBX_TEST_MAIN(TestGenerateRules)
#include "tst_generaterules.moc"
