/*
 * Runs node.js discovery against small shell scripts named "node", each printing a chosen version
 * and ending with a chosen exit code. A test builds such folders, puts them on PATH or in the
 * NodePath setting, and then compares what the discovery functions return, report and store. PATH,
 * the settings store and the answers remembered for programs already asked are shared by the whole
 * process, so the first two are put back around each test and the folders get distinct names where
 * an answer could carry over. The later tests count how often the script ran, which shows whether
 * an answer came from memory, from the store or from a new run.
 */
#include "testmain.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <thread>

// node.js discovery over fake "node" programs that print a version.
class TestNode : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // PATH as it was before the first test. The tests overwrite the variable for the whole
    // process, so cleanup() restores it from here.
    QByteArray FSavedPath;

    // A folder holding an executable "node" that prints Version (empty: no node at all).
    QString MakeNodeFolder(const QString &Name, const QString &Version, int ExitCode = 0)
    {
        const QString folder = Env.Dir.filePath(Name);
        QDir().mkpath(folder);
        // Returns before touching any file, so an existing "node" under the same Name would not be
        // removed. Names used for folders without node must not be shared with names that have
        // one.
        if (Version.isEmpty())
            return folder;
        QFile script(folder + QStringLiteral("/node"));
        // QVERIFY cannot be used here because it returns without a value and this method returns a
        // QString.
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the fake node");
        // The version is printed before the exit code is given, so a non-zero ExitCode makes a run
        // that fails although its output looks fine. Being called with anything but --version as
        // first argument ends with 3 and prints nothing.
        script.write(QStringLiteral("#!/bin/sh\n[ \"$1\" = \"--version\" ] || exit 3\necho %1\nexit %2\n")
                         .arg(Version).arg(ExitCode).toUtf8());
        // Closing flushes the buffered text, so the script is complete before anything runs it.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }
    static void SetPath(const QStringList &Folders)
    {
        // Joined with the Unix separator. The fake scripts still run with such a reduced PATH
        // because they name /bin/sh by its full path.
        qputenv("PATH", Folders.join(QLatin1Char(':')).toLocal8Bit());
    }
    TSettingsStore &Store() { return TSettingsStore::Instance(); }
    QString StoredNodePath() { return Store().ReadString(Sections::General, QStringLiteral("NodePath")); }

private slots:
    void initTestCase() { FSavedPath = qgetenv("PATH"); }
    // Runs before each test and each data row, so a NodePath stored by one test does not steer the
    // next.
    void init() { Env.ResetSettings(); }
    void cleanup() { qputenv("PATH", FSavedPath); }

    void isNodeVersionOk_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("expected");
        // 10.11 and 10.12 sit on either side of the lowest accepted version.
        QTest::newRow("10.11") << "v10.11.0" << 0 << false;
        QTest::newRow("10.12") << "v10.12.0" << 0 << true;
        QTest::newRow("20.1") << "v20.1.0" << 0 << true;
        // The minor number 99 is above 12, but major 9 is below 10: the parts must be compared as
        // numbers and the major one first. Compared as text, "9" would come after "10".
        QTest::newRow("9.99") << "v9.99.9" << 0 << false;
        QTest::newRow("garbage") << "node" << 0 << false;
        // The same output as the accepted 20.1 row, so only the exit code 1 can cause the refusal.
        QTest::newRow("failing run") << "v20.1.0" << 1 << false;
        QTest::newRow("no node") << "" << 0 << false;
    }
    void isNodeVersionOk()
    {
        QFETCH(QString, version);
        QFETCH(int, exitCode);
        QFETCH(bool, expected);
        // The exit code keeps rows with the same version apart: v20.1.0 gives n_v2010_0 for the
        // good run and n_v2010_1 for the failing one. The version is copied first because remove()
        // changes the string it is called on.
        const QString folder = MakeNodeFolder(QStringLiteral("n_%1_%2").arg(QString(version).remove(QLatin1Char('.'))).arg(exitCode), version, exitCode);
        QCOMPARE(IsNodeVersionOk(folder), expected);
        QCOMPARE(IsNodeVersionOk(folder + QLatin1Char('/')), expected);
    }

    void isNodeVersionOkEmptyFolder()
    {
        QVERIFY(!IsNodeVersionOk(QString()));
        // A folder of spaces only counts as no folder.
        QVERIFY(!IsNodeVersionOk(QStringLiteral("   ")));
    }

    void startupErrorTellsMissingFromOld_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("accepted") << "v10.12.0" << 0 << QString();
        QTest::newRow("missing") << "" << 0 << "node.exe (>= 10.12) not found in %1.";
        QTest::newRow("too old") << "v8.9.4" << 0 << "The node.exe in %1 is too old (version 8.9.4); version 10.12 or later is needed.";
        // The script does print v20.1.0, but its exit code 2 makes the version count as unknown,
        // and the text for an old version is used rather than the one for a missing node.
        QTest::newRow("no version") << "v20.1.0" << 2 << "The node.exe in %1 is too old (version unknown); version 10.12 or later is needed.";
    }
    void startupErrorTellsMissingFromOld()
    {
        QFETCH(QString, version);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const QString folder = MakeNodeFolder(QStringLiteral("s_%1_%2").arg(QString(version).remove(QLatin1Char('.'))).arg(exitCode), version, exitCode);
        // The rows keep %1 as a placeholder because the folder is known only here. An accepted row
        // has no placeholder, so arg() is not called on it.
        QCOMPARE(NodeStartupError(folder), error.isEmpty() ? QString() : error.arg(folder));
        QCOMPARE(NodeState(folder) == TNodeState::Ok, error.isEmpty());
    }

    void notExecutableIsRejected()
    {
        const QString folder = MakeNodeFolder(QStringLiteral("noexec"), QStringLiteral("v20.1.0"));
        // The permission is taken away before the first question about this folder, so no earlier
        // answer can exist for it.
        QFile::setPermissions(folder + QStringLiteral("/node"), QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(!IsNodeVersionOk(folder));
    }

    void pathSkipsOldNode()
    {
        const QString old = MakeNodeFolder(QStringLiteral("old"), QStringLiteral("v10.11.0"));
        const QString good = MakeNodeFolder(QStringLiteral("good"), QStringLiteral("v10.12.0"));
        const QString newer = MakeNodeFolder(QStringLiteral("newer"), QStringLiteral("v20.1.0"));
        const QString empty = MakeNodeFolder(QStringLiteral("empty"), QString());
        // One entry per case: no node, a refused node, then two accepted ones. Expecting "good"
        // and not "newer" shows that the first accepted entry wins, not the highest version.
        SetPath({empty, old, good, newer});
        QCOMPARE(FindNodePath(QStringLiteral("/opt/vbx/"), Store()), good);
        // The accepted installation is remembered.
        QCOMPARE(StoredNodePath(), good);
    }

    void fallsBackToAppFolder()
    {
        const QString old = MakeNodeFolder(QStringLiteral("old"), QStringLiteral("v10.11.0"));
        SetPath({old, MakeNodeFolder(QStringLiteral("empty"), QString())});
        // With nothing accepted on PATH the result is the application folder plus "node", given
        // without checking that it exists.
        QCOMPARE(FindNodePath(QStringLiteral("/opt/vbx/"), Store()), QStringLiteral("/opt/vbx/node"));
        QVERIFY(!Store().ValueExists(Sections::General, QStringLiteral("NodePath")));
    }

    void prefersStoredAcceptedNodePath()
    {
        const QString stored = MakeNodeFolder(QStringLiteral("stored"), QStringLiteral("v20.1.0"));
        const QString onPath = MakeNodeFolder(QStringLiteral("onpath"), QStringLiteral("v10.12.0"));
        // Stored with a trailing slash, while the comparison below expects the folder without it.
        // The node on PATH is acceptable too, so the result shows that the stored folder goes
        // first.
        Store().WriteString(Sections::General, QStringLiteral("NodePath"), stored + QLatin1Char('/'));
        SetPath({onPath});
        QCOMPARE(FindNodePath(QStringLiteral("/opt/vbx/"), Store()), stored);
    }

    void storedOldNodePathIsReplaced()
    {
        const QString stored = MakeNodeFolder(QStringLiteral("stored"), QStringLiteral("v10.11.0"));
        const QString onPath = MakeNodeFolder(QStringLiteral("onpath"), QStringLiteral("v20.1.0"));
        Store().WriteString(Sections::General, QStringLiteral("NodePath"), stored);
        SetPath({onPath});
        // The stored 10.11 is refused, so the search goes on along PATH and its result overwrites
        // the setting.
        QCOMPARE(FindNodePath(QStringLiteral("/opt/vbx/"), Store()), onPath);
        QCOMPARE(StoredNodePath(), onPath);
    }

    void relativePathEntriesIgnored()
    {
        // A relative PATH entry would depend on the current folder: never searched.
        MakeNodeFolder(QStringLiteral("rel"), QStringLiteral("v20.1.0"));
        const QString saved = QDir::currentPath();
        // Makes "rel" resolve to the folder with an acceptable node, so a search that followed
        // relative entries would find it.
        QDir::setCurrent(Env.Dir.path());
        // The empty second entry gives "rel:", and an empty PATH entry traditionally means the
        // current folder as well.
        SetPath({QStringLiteral("rel"), QString()});
        const QString found = FindNodePath(QStringLiteral("/opt/vbx/"), Store());
        // Restored before the comparison, because a failing QCOMPARE leaves the test at once.
        QDir::setCurrent(saved);
        QCOMPARE(found, QStringLiteral("/opt/vbx/node"));
    }

    void programAskedOncePerVersionOfItsFile()
    {
        // The fake node counts its runs in a file beside it.
        const QString folder = Env.Dir.filePath(QStringLiteral("counted"));
        QDir().mkpath(folder);
        const QString runs = folder + QStringLiteral("/runs");
        const auto writeNode = [&](const QString &Version) {
            QFile script(folder + QStringLiteral("/node"));
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Each run appends one line whatever its arguments are. The two-argument arg() fills
            // both places in one pass, so a percent sign in the path is not taken for a
            // placeholder.
            script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\necho %2\n").arg(runs, Version).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        const auto runCount = [&] {
            QFile f(runs);
            // Before the first run the file does not exist, which counts as 0.
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
        };
        writeNode(QStringLiteral("v20.1.0"));
        Store().WriteString(Sections::General, QStringLiteral("NodePath"), folder);
        // Start-up: the stored folder is looked for, then its start-up error is asked.
        QCOMPARE(FindNodePath(QStringLiteral("/opt/vbx/"), Store()), folder);
        QCOMPARE(NodeStartupError(folder), QString());
        QString version;
        QCOMPARE(NodeState(folder, &version), TNodeState::Ok);
        QCOMPARE(version, QStringLiteral("20.1.0"));
        // Three questions so far, by FindNodePath, NodeStartupError and NodeState, and a single
        // run between them.
        QCOMPARE(runCount(), 1);
        // Another program in its place is asked again.
        writeNode(QStringLiteral("v8.10.0"));
        QCOMPARE(NodeState(folder, &version), TNodeState::TooOld);
        QCOMPARE(version, QStringLiteral("8.10.0"));
        QCOMPARE(NodeStartupError(folder),
                 QStringLiteral("The node.exe in %1 is too old (version 8.10.0); version 10.12 or later is needed.").arg(folder));
        QCOMPARE(runCount(), 2);
    }

    // A start after another (the process's answers forgotten) finds the version kept in
    // the settings store and runs nothing; a changed program is asked again, once.
    void versionKeptAcrossStarts()
    {
        const QString folder = Env.Dir.filePath(QStringLiteral("kept"));
        QDir().mkpath(folder);
        const QString runs = folder + QStringLiteral("/runs");
        const QString node = folder + QStringLiteral("/node");
        const auto writeNode = [&](const QString &Version, const QDateTime &Time) {
            QFile script(node);
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\necho %2\n").arg(runs, Version).toUtf8());
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // setFileTime() needs an open file. It comes after the text is written and closed,
            // since writing would move the time again; ReadWrite opens without emptying the file.
            QVERIFY(script.open(QIODevice::ReadWrite));
            QVERIFY(script.setFileTime(Time, QFileDevice::FileModificationTime));
        };
        const auto runCount = [&] {
            QFile f(runs);
            return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
        };
        const auto start = [&] {
            // A new process: nothing known but what the store keeps.
            ForgetNodeAnswers();
            std::thread ahead(AskNodeAhead(Store()));
            // Joined before the search so that the answers are complete and the run count does not
            // depend on timing.
            ahead.join();
            const QString found = FindNodePath(QStringLiteral("/opt/vbx/"), Store());
            Store().Sync();
            return found;
        };
        // Fixed times in the past make the difference between two scripts exact, instead of
        // resting on how fast the test writes them.
        const QDateTime t0 = QDateTime::currentDateTimeUtc().addSecs(-3600);
        writeNode(QStringLiteral("v18.0.0"), t0);
        SetPath({folder});
        QCOMPARE(start(), folder);
        QCOMPARE(runCount(), 1);
        QCOMPARE(NodeStartupError(folder), QString());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(start(), folder);
            QCOMPARE(NodeStartupError(folder), QString());
            QString version;
            QCOMPARE(NodeState(folder, &version), TNodeState::Ok);
            QCOMPARE(version, QStringLiteral("18.0.0"));
        }
        QCOMPARE(runCount(), 1);
        // Replaced by an older one of the same size: its time tells.
        writeNode(QStringLiteral("v8.10.0"), t0.addSecs(60));
        // The result is not compared: the only node on PATH is now refused, and the run count and
        // the error text tell what is needed.
        start();
        QCOMPARE(runCount(), 2);
        const QString tooOld = QStringLiteral("The node.exe in %1 is too old (version 8.10.0); version 10.12 or later is needed.").arg(folder);
        QCOMPARE(NodeStartupError(folder), tooOld);
        QCOMPARE(runCount(), 2);
        // The next start knows it from the store.
        start();
        QCOMPARE(NodeStartupError(folder), tooOld);
        QCOMPARE(runCount(), 2);
        // Another size at the same time: asked again.
        writeNode(QStringLiteral("v20.10.0"), t0.addSecs(60));
        QCOMPARE(start(), folder);
        QCOMPARE(runCount(), 3);
        QCOMPARE(start(), folder);
        QCOMPARE(runCount(), 3);
    }

    void askedAheadOnAThread()
    {
        // A fake node on PATH that counts its runs; nothing stored yet.
        const QString folder = Env.Dir.filePath(QStringLiteral("ahead"));
        QDir().mkpath(folder);
        const QString runs = folder + QStringLiteral("/runs");
        QFile script(folder + QStringLiteral("/node"));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\necho run >> '%1'\necho v18.0.0\n").arg(runs).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The refused 9.0.0 comes first, so the work ahead must get past it to reach the counting
        // node.
        SetPath({MakeNodeFolder(QStringLiteral("ahead_old"), QStringLiteral("v9.0.0")), folder});
        std::thread ahead(AskNodeAhead(Store()));
        ahead.join();
        // The ahead work leaves the settings alone.
        QVERIFY(!Store().ValueExists(Sections::General, QStringLiteral("NodePath")));
        QFile counted(runs);
        QVERIFY(counted.open(QIODevice::ReadOnly));
        QCOMPARE(counted.readAll().count('\n'), 1);
        // Closed so that it can be opened again below and read from its start.
        counted.close();
        // Start-up then finds the answers known: no further run, the folder is stored.
        QCOMPARE(FindNodePath(QStringLiteral("/opt/vbx/"), Store()), folder);
        QCOMPARE(NodeStartupError(folder), QString());
        QCOMPARE(StoredNodePath(), folder);
        QVERIFY(counted.open(QIODevice::ReadOnly));
        QCOMPARE(counted.readAll().count('\n'), 1);
    }

    void userFolders()
    {
        QVERIFY(GetDocumentsFolder().endsWith(QStringLiteral("/Velobrix/")));
        // The parts are simply joined, which works because the documents folder ends with a slash.
        QCOMPARE(GetProjectsFolder(), GetDocumentsFolder() + QStringLiteral("Projects/"));
        const QString cache = GetTemplateCacheFolder(QStringLiteral("/t/aspnet20200.zip"));
        QVERIFY2(cache.endsWith(QStringLiteral("/Velobrix/aspnet20200")), qPrintable(cache));
        // Only the last suffix is dropped: a.b.zip gives a.b, not a.
        QCOMPARE(GetTemplateCacheFolder(QStringLiteral("/t/a.b.zip")).section(QLatin1Char('/'), -1), QStringLiteral("a.b"));
        QCOMPARE(GetTemplateCacheFolder(QString()), QString());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated moc code has to be included after
// it, as done below.
VBX_TEST_MAIN(TestNode)
#include "tst_node.moc"
