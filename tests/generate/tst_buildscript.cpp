#include "testmain.h"
#include "generate/BuildScript.h"
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"
#include "generate/testsupport_dotnet.h"
#include <QProcess>
#include <QTemporaryDir>

// Lets the options travel through a test data column, which stores its values by meta type.
Q_DECLARE_METATYPE(TBuildOptions)

namespace {
// ExitCode stays -1 when the script did not start, ran out of time or crashed; a normal exit gives
// 0 to 255, so the two cannot be confused.
struct TScriptRun {
    int ExitCode = -1;
    QStringList Lines;   // standard output and standard error, one entry a line
};

// Runs the written script the way the generation driver does: the shell with
// the script's path, from a working folder other than the project folder.
TScriptRun RunScript(const QString &ProjectFolder, const TFakeDotnet &Dotnet, const QString &WorkingFolder)
{
    const TCommand command = BuildScriptCommand(ProjectFolder);
    QProcess process;
    // Both channels end up in one stream, so a test finds a line without knowing which channel it
    // was written to.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(Dotnet.Environment());
    process.setWorkingDirectory(WorkingFolder);
    process.start(command.Program, command.Arguments);
    TScriptRun run;
    // False after 60 seconds and also when the shell could not be started. The caller then sees -1
    // and no lines, and the QProcess destructor ends a process that still runs.
    if (!process.waitForFinished(60000))
        return run;
    // The exit code means something only after a normal exit, so a crash is mapped to -1.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Empty parts are dropped, so neither blank lines nor the final line break leave an entry.
    run.Lines = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Values no shell may read as anything but text. The command substitutions
// would only create a marker file in the test's own folder.
QStringList HostileValues(const QString &Marker)
{
    // Each value aims at another part of the shell's syntax: word splitting, both kinds of quotes,
    // both forms of command substitution, operators with a redirection, and finally line break,
    // tab, patterns, tilde and backslash. The fifth would also create a file named x, which the
    // run test looks for.
    return {
        QStringLiteral("out dir/with blanks"),
        QStringLiteral("it's \"quoted\""),
        QStringLiteral("$(touch %1)").arg(Marker),
        QStringLiteral("`touch %1`").arg(Marker),
        QStringLiteral("a;touch %1 && echo $HOME | cat > x").arg(Marker),
        QStringLiteral("line\nbreak\ttab *?[glob] ~user \\back"),
    };
}
}

// Qt Test runs every private slot as a test; a slot whose name ends in _data is called first and
// supplies the rows for the slot without that ending.
class TestBuildScript : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void shellQuote_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << QStringLiteral("Release") << QStringLiteral("'Release'");
        QTest::newRow("empty") << QString() << QStringLiteral("''");
        QTest::newRow("blank") << QStringLiteral("out dir") << QStringLiteral("'out dir'");
        // A single quote cannot be escaped inside single quotes, so the quoting is closed, an
        // escaped quote added and the quoting opened again: it's becomes 'it'\''s'.
        QTest::newRow("single quote") << QStringLiteral("it's") << QStringLiteral("'it'\\''s'");
        // Each of the two quotes turns into the four characters '\'' and the outer pair is added
        // around them, ten characters in all.
        QTest::newRow("only quotes") << QStringLiteral("''") << QStringLiteral("''\\'''\\'''");
        QTest::newRow("command substitution") << QStringLiteral("$(rm -rf /)") << QStringLiteral("'$(rm -rf /)'");
        QTest::newRow("backticks") << QStringLiteral("`id`") << QStringLiteral("'`id`'");
        QTest::newRow("line break") << QStringLiteral("a\nb") << QStringLiteral("'a\nb'");
        // A program argument ends at the first NUL, so the character cannot be passed on; a, NUL,
        // b therefore gives 'ab' instead of being cut off after the a.
        QTest::newRow("nul dropped") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << QStringLiteral("'ab'");
    }
    void shellQuote()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(ShellQuote(value), quoted);
    }

    // The steps per option, as command lines.
    void commands_data()
    {
        QTest::addColumn<TBuildOptions>("options");
        QTest::addColumn<QStringList>("commands");
        const QString info = QStringLiteral("dotnet --info");
        const QString build = QStringLiteral("dotnet build");
        // The part after || keeps a failure here from ending the script, because set -e ignores a
        // command on the left side of ||.
        const QString certs = QStringLiteral("dotnet dev-certs https --trust || echo 'Warning: The development certificate could not be trusted.'");

        // One variable serves all rows. Each row stores a copy, so later changes do not reach it,
        // but settings carry over to the next row until the variable is assigned anew.
        TBuildOptions o;
        QTest::newRow("build only") << o << QStringList{info, build};
        o.UseHttpsRedirection = true;
        QTest::newRow("certificate") << o << QStringList{info, build, certs};
        o = TBuildOptions();
        o.Publish = true;
        QTest::newRow("publish without options") << o << QStringList{info, build, QStringLiteral("dotnet publish")};
        // The outer blanks and the trailing slash go, the blank inside the path stays: the
        // argument becomes '/srv/my site'.
        o.PublishOutput = QStringLiteral("  /srv/my site/  ");
        o.PublishConfiguration = QStringLiteral("Release");
        o.PublishFramework = QStringLiteral("net8.0");
        o.PublishRuntime = QStringLiteral("linux-x64");
        QTest::newRow("publish with every option")
            << o << QStringList{info, build, QStringLiteral("dotnet publish -o '/srv/my site' -c 'Release' -f 'net8.0' -r 'linux-x64'")};
        o = TBuildOptions();
        o.Publish = true;
        o.PublishOutput = QStringLiteral("out\\");
        o.PublishRuntime = QStringLiteral("linux-x64");
        QTest::newRow("backslash dropped, only runtime") << o << QStringList{info, build, QStringLiteral("dotnet publish -o 'out' -r 'linux-x64'")};
        // Publish is still set from the row before. A folder name with a leading dash could be
        // read as an option even when quoted, since the shell removes the quotes; "./" in front
        // names the same folder without that risk.
        o.PublishOutput = QStringLiteral("-rf");
        o.PublishRuntime.clear();
        QTest::newRow("output that looks like an option") << o << QStringList{info, build, QStringLiteral("dotnet publish -o './-rf'")};
        o = TBuildOptions();
        // Publish stays false, so the output folder alone must not add a publish step.
        o.PublishOutput = QStringLiteral("/srv/site");
        QTest::newRow("publish options without publish") << o << QStringList{info, build};
    }
    void commands()
    {
        QFETCH(TBuildOptions, options);
        QFETCH(QStringList, commands);
        QCOMPARE(BuildScriptCommands(options), commands);
        const QString text = BuildScriptText(options);
        // The interpreter line has to come first and end in a bare line feed; a carriage return
        // would become part of the interpreter's name, and further down part of a command's last
        // word.
        QVERIFY(text.startsWith(QStringLiteral("#!/bin/sh\n")));
        QVERIFY(text.contains(QStringLiteral("\nset -e\n")));
        // The commands close the script, so nothing may be appended after the last of them.
        QVERIFY(text.endsWith(commands.join(QLatin1Char('\n')) + QLatin1Char('\n')));
        QVERIFY(!text.contains(QLatin1Char('\r')));
    }

    // Blanks are trimmed first, then trailing separators: " out// " gives "out". A lone "/" is
    // kept because it names the root folder, while a lone "\" leaves nothing. An empty result
    // means that publish gets no -o option.
    void publishOutputArgument_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("argument");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QString();
        QTest::newRow("trailing slashes") << QStringLiteral(" out// ") << QStringLiteral("out");
        QTest::newRow("trailing backslash") << QStringLiteral("C:\\pub\\") << QStringLiteral("C:\\pub");
        QTest::newRow("root stays") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("lone backslash") << QStringLiteral("\\") << QString();
    }
    void publishOutputArgument()
    {
        QFETCH(QString, setting);
        QFETCH(QString, argument);
        QCOMPARE(PublishOutputArgument(setting), argument);
    }

    // The written script, run by the shell against the stand-in tools: every
    // hostile value arrives as exactly one argument, and nothing is executed.
    void runWithHostileValues_data()
    {
        // The rows carry an index and not the value, because the values contain a marker path that
        // exists only once the test has its temporary folder. The empty marker here serves just to
        // count them.
        QTest::addColumn<int>("index");
        for (int i = 0; i < HostileValues(QString()).size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("value %1").arg(i))) << i;
    }
    void runWithHostileValues()
    {
        QFETCH(int, index);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString marker = dir.filePath(QStringLiteral("marker"));
        const QString value = HostileValues(marker).at(index);
        // The project folder itself has a blank, a quote and a substitution in its name.
        const QString project = dir.filePath(QStringLiteral("my 'web' $(touch %1) app").arg(marker));
        QVERIFY(QDir().mkpath(project));
        TFakeDotnet dotnet;
        QVERIFY(dotnet.IsValid());

        // Every option is on, so the same value passes through all four places where a setting
        // enters the script.
        TBuildOptions options;
        options.UseHttpsRedirection = true;
        options.Publish = true;
        options.PublishOutput = value;
        options.PublishConfiguration = value;
        options.PublishFramework = value;
        options.PublishRuntime = value;
        QString error;
        QVERIFY2(WriteBuildScript(project, options, &error), qPrintable(error));

        const TScriptRun run = RunScript(project, dotnet, dir.path());
        QCOMPARE(run.ExitCode, 0);
        // Only the output folder goes through this clean-up; the other three values must arrive
        // unchanged.
        const QString output = PublishOutputArgument(value);
        const QList<QStringList> expected{
            {QStringLiteral("--info")},
            {QStringLiteral("build")},
            {QStringLiteral("dev-certs"), QStringLiteral("https"), QStringLiteral("--trust")},
            {QStringLiteral("publish"), QStringLiteral("-o"), output, QStringLiteral("-c"), value, QStringLiteral("-f"), value,
             QStringLiteral("-r"), value},
        };
        // Compares whole argument lists, so a value split at a blank or line break fails as surely
        // as one that was altered.
        QCOMPARE(dotnet.Calls(), expected);
        QVERIFY2(!QFile::exists(marker), "a value was executed by the shell");
        // The redirection among the values would create x in the shell's current folder, so both
        // the folder the script is started from and the project folder are checked.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x"))));
        QVERIFY(!QFile::exists(project + QStringLiteral("/x")));
    }

    void writtenScriptIsExecutable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // An older script without execute permission lies in place first. The new one must replace
        // its whole content and set the mode on a file that already exists.
        QFile old(dir.filePath(QStringLiteral("build.sh")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("echo old script, much longer than the new one would ever be ...........................\n");
        old.close();

        TBuildOptions options;
        QVERIFY(WriteBuildScript(dir.path(), options));
        QFile file(BuildScriptPath(dir.path()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), BuildScriptText(options));
        const QFileDevice::Permissions mode = file.permissions();
        QVERIFY(mode.testFlag(QFileDevice::ExeOwner));
        QVERIFY(mode.testFlag(QFileDevice::ExeGroup));
        QVERIFY(mode.testFlag(QFileDevice::ExeOther));
        // The shell has to read a script in order to run it, so execute permission for others is
        // of use only together with read permission.
        QVERIFY(mode.testFlag(QFileDevice::ReadOther));
        QVERIFY(!mode.testFlag(QFileDevice::WriteOther));
        // The script is handed to /bin/sh as an argument, so running it this way does not depend
        // on the execute permission.
        QCOMPARE(BuildScriptCommand(dir.path()).Program, QStringLiteral("/bin/sh"));
        QCOMPARE(BuildScriptCommand(dir.path()).Arguments, QStringList{dir.filePath(QStringLiteral("build.sh"))});

        QString error;
        // The parent folder does not exist, so writing must fail, with a text that names the
        // script file.
        QVERIFY(!WriteBuildScript(dir.filePath(QStringLiteral("missing/folder")), options, &error));
        QVERIFY(error.contains(QStringLiteral("build.sh")));
    }

    // A failing step stops the script with an error line the console counts as
    // an error of the run; the steps after it do not run.
    void failedStepStopsTheScript()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TFakeDotnet dotnet;
        dotnet.FailCommand = QStringLiteral("build");
        dotnet.FailExitCode = 3;
        QVERIFY(dotnet.Write());
        TBuildOptions options;
        options.Publish = true;
        QVERIFY(WriteBuildScript(dir.path(), options));

        const TScriptRun run = RunScript(dir.path(), dotnet, QDir::tempPath());
        QCOMPARE(run.ExitCode, 3);
        const QList<QStringList> expected{{QStringLiteral("--info")}, {QStringLiteral("build")}};
        QCOMPARE(dotnet.Calls(), expected);
        QVERIFY(run.Lines.contains(QStringLiteral("Error: The build stopped with exit code 3.")));
        // One line that the console marks as an error is enough.
        bool consoleError = false;
        for (const QString &line : run.Lines)
            consoleError = consoleError || PrepareConsoleLine(line, ftNormal).IsError;
        QVERIFY(consoleError);
    }

    // Trusting the development certificate is not possible everywhere: the
    // build goes on with a warning.
    void certificateFailureIsAWarning()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        TFakeDotnet dotnet;
        dotnet.FailCommand = QStringLiteral("dev-certs");
        QVERIFY(dotnet.Write());
        TBuildOptions options;
        options.UseHttpsRedirection = true;
        options.Publish = true;
        QVERIFY(WriteBuildScript(dir.path(), options));

        const TScriptRun run = RunScript(dir.path(), dotnet, QDir::tempPath());
        QCOMPARE(run.ExitCode, 0);
        // The four calls are --info, build, the failing dev-certs and publish, so the last one
        // proves that the script went on after the failure.
        QCOMPARE(dotnet.Calls().size(), 4);
        QCOMPARE(dotnet.Calls().last().first(), QStringLiteral("publish"));
        QVERIFY(run.Lines.contains(QStringLiteral("Warning: The development certificate could not be trusted.")));
    }

    // The stand-in answers "--info" with the chosen version line.
    void fakeDotnetInfo_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("2.1.0") << QStringLiteral("2.1.0");
        QTest::newRow("3.1.100") << QStringLiteral("3.1.100");
        QTest::newRow("none") << QString();
    }
    void fakeDotnetInfo()
    {
        QFETCH(QString, version);
        TFakeDotnet dotnet(version);
        QProcess process;
        process.setProcessEnvironment(dotnet.Environment());
        // Going through the shell leaves the search for "dotnet" to a process that has the changed
        // PATH; this process keeps its own.
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("dotnet --info")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // The first group is the full version and the second its first two parts: 3.1.100 gives
        // 3.1.100 and 3.1. Without a version line there is no match at all.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Version:\\s*((\\d+\\.\\d+)\\.\\d+)")).match(output);
        QCOMPARE(m.hasMatch(), !version.isEmpty());
        if (m.hasMatch())
            QCOMPARE(m.captured(1), version);
    }

    void runArguments()
    {
        QCOMPARE(DotnetRunArguments(false), QStringList{QStringLiteral("run")});
        QCOMPARE(DotnetRunArguments(true), (QStringList{QStringLiteral("watch"), QStringLiteral("run")}));
    }

    void browseAddress_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("address");
        QTest::newRow("default") << QStringLiteral("5000") << QString() << QStringLiteral("http://localhost:5000");
        QTest::newRow("own port") << QStringLiteral("8080") << QString() << QStringLiteral("http://localhost:8080");
        QTest::newRow("zero") << QStringLiteral("0") << QString() << QStringLiteral("http://localhost:5000");
        QTest::newRow("negative") << QStringLiteral("-80") << QString() << QStringLiteral("http://localhost:5000");
        QTest::newRow("text") << QStringLiteral("abc") << QString() << QStringLiteral("http://localhost:5000");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("http://localhost:5000");
        QTest::newRow("too large") << QStringLiteral("70000") << QString() << QStringLiteral("http://localhost:5000");
        QTest::newRow("area") << QStringLiteral("5001") << QStringLiteral("admin") << QStringLiteral("http://localhost:5001/admin");
        QTest::newRow("area path") << QStringLiteral("5001") << QStringLiteral("a/b") << QStringLiteral("http://localhost:5001/a/b");
        // A raw "?" or "#" would end the path of the address, so both are encoded, as is the
        // blank. The "/" of the row above stays, since it separates path parts.
        QTest::newRow("area encoded") << QStringLiteral("5001") << QStringLiteral("my area?#")
                                      << QStringLiteral("http://localhost:5001/my%20area%3F%23");
    }
    void browseAddress()
    {
        QFETCH(QString, port);
        QFETCH(QString, area);
        QFETCH(QString, address);
        QCOMPARE(BrowseAddress(port, area), address);
    }

    // The testing root URL is opened only as a web address: a project file that
    // names a local program or file there opens nothing.
    void testingRootAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        // An empty address in the second column means that the text is refused.
        QTest::newRow("http") << QStringLiteral("http://localhost:8080/shop") << QStringLiteral("http://localhost:8080/shop");
        QTest::newRow("https, blanks around") << QStringLiteral("  https://test.example.com/app ")
                                               << QStringLiteral("https://test.example.com/app");
        // The scheme is compared without regard to case and comes back in lower case.
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://localhost/") << QStringLiteral("http://localhost/");
        // A text without a scheme is taken as a host and gets http in front, whereas an absolute
        // path such as /usr/bin/xterm is refused.
        QTest::newRow("host only") << QStringLiteral("www.example.com") << QStringLiteral("http://www.example.com");
        QTest::newRow("program") << QStringLiteral("/usr/bin/xterm") << QString();
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("desktop file") << QStringLiteral("/tmp/run.desktop") << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://example.com/x") << QString();
        QTest::newRow("script scheme") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("no host") << QStringLiteral("http:///path") << QString();
    }
    void testingRootAddress()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        // A refused text yields an empty QUrl, whose string is empty too, so one comparison serves
        // both outcomes.
        QCOMPARE(TestingRootAddress(text).toString(), address);
    }

    void publishTexts()
    {
        QCOMPARE(BuildStartMessage(false), QStringLiteral("The project will now be built."));
        QCOMPARE(BuildStartMessage(true), QStringLiteral("The project will now be built and published."));
        // Without a setting the message names the bin folder of the project. A given folder is
        // trimmed of blanks but keeps its trailing slash, hence "/srv/out/." with the full stop of
        // the sentence.
        QCOMPARE(PublishedMessage(QString(), QStringLiteral("/p/site/")), QStringLiteral("Project has been published to /p/site/bin."));
        QCOMPARE(PublishedMessage(QStringLiteral(" /srv/out/ "), QStringLiteral("/p/site/")),
                 QStringLiteral("Project has been published to /srv/out/."));
        QCOMPARE(PublishOutputFolder(QStringLiteral("  "), QStringLiteral("/p/site")), QStringLiteral("/p/site/bin"));
        QCOMPARE(PublishOutputFolder(QStringLiteral(" /srv/out "), QStringLiteral("/p/site/")), QStringLiteral("/srv/out"));
        // A relative folder lies in the project folder, not in the working folder.
        QCOMPARE(PublishOutputFolder(QStringLiteral("pub"), QStringLiteral("/p/site/")), QStringLiteral("/p/site/pub"));
        // Parent steps are resolved: ../out seen from /p/site is /p/out.
        QCOMPARE(PublishOutputFolder(QStringLiteral("../out"), QStringLiteral("/p/site")), QStringLiteral("/p/out"));
        QCOMPARE(PublishClearQuestion(QStringLiteral("/p/bin")),
                 QStringLiteral("Output folder /p/bin is not empty, it will be cleared first. If the web application is running, "
                                "stop it first and then click OK to continue."));
    }

    void publishOutputNeedsClearing()
    {
        // The checks build on one another in the same folder: empty, then with a plain file named
        // output, then with a folder named approot, which is what turns the answer to true. A
        // folder that does not exist needs no clearing.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(!PublishOutputNeedsClearing(dir.path()));
        QFile file(dir.filePath(QStringLiteral("output")));   // a file of that name is no earlier publish
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!PublishOutputNeedsClearing(dir.path()));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("approot")));
        QVERIFY(PublishOutputNeedsClearing(dir.path()));
        QVERIFY(PublishOutputNeedsClearing(dir.path() + QLatin1Char('/')));
        QVERIFY(!PublishOutputNeedsClearing(dir.filePath(QStringLiteral("missing"))));
    }
};

// The test class is declared in this source file and not in a header, so the code moc generates
// for it has to be included after the class.
VBX_TEST_MAIN(TestBuildScript)
#include "tst_buildscript.moc"
