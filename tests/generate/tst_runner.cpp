/*
 * Runs real /bin/sh children through TProcessRunner and checks what it reports by signals and
 * LastResult: lines of output, exit codes, cancelled runs and programs that cannot start. A
 * typical test sets the script with Shell, attaches its spies before the start so that no early
 * signal is lost, waits for Finished and compares what Lines gathers. The cancelling tests also
 * search /proc with GroupAlive, because the end of the direct child says nothing about the
 * processes it left behind. TLineSplitter is tested by itself with fixed read boundaries, which a
 * real pipe cannot promise.
 */
#include "testmain.h"
#include "generate/ProcessRunner.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {
// Takes the first argument of each recorded signal in the order of arrival. A spy keeps its
// records over several runs, so the result also holds the lines of earlier runs.
QStringList Lines(const QSignalSpy &Spy)
{
    QStringList lines;
    for (const QList<QVariant> &args : Spy)
        lines.append(args.at(0).toString());
    return lines;
}

// Replaces program and arguments only; directory and environment stay as set, and nothing starts
// yet. The script is one argument after -c, so quoting inside it is the shell's business.
void Shell(TProcessRunner &Runner, const QString &Script)
{
    Runner.ExecuteProgram = QStringLiteral("/bin/sh");
    Runner.ExecuteArguments = {QStringLiteral("-c"), Script};
}

// Whether a process of the group is still running. Ended processes waiting to
// be reaped by whoever adopted them do not count.
bool GroupAlive(qint64 Group)
{
    // ProcessId() is 0 when nothing runs, and kernel threads carry group 0 in /proc, so without
    // this guard 0 would be reported as alive.
    if (Group <= 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        // Folders with a number as their name are processes; others, such as "self" or "sys", are
        // skipped.
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // A process may end between the listing and this open, so a file that cannot be opened
        // means it is gone and is no error.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid pgrp ...; comm may hold blanks, so read after the last ')'.
        const QByteArray line = stat.readAll();
        // For "812 (my sh) S 1 800 ..." the cut drops everything up to the blank after the
        // bracket, leaving "S", "1", "800": field 0 is the state, field 2 the group. The size
        // check below covers an empty read.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == Group && fields.at(0) != "Z")
            return true;
    }
    return false;
}
}

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for its
// namesake. Each test makes its own runner, so no run reaches into the next test.
class TestRunner : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // The splitter alone: each row is a list of reads and the lines they give.
    void splitLines_data()
    {
        // Each element of "reads" is one Feed call, so the place of the cut is part of the case.
        // "rest" is what Flush returns afterwards.
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("rest");
        QTest::newRow("lf") << QList<QByteArray>{"a\nb\n"} << QStringList{"a", "b"} << QString();
        QTest::newRow("crlf") << QList<QByteArray>{"a\r\nb\r\n"} << QStringList{"a", "b"} << QString();
        QTest::newRow("single cr") << QList<QByteArray>{"a\rb\n"} << QStringList{"a", "b"} << QString();
        // The CR already ends the line, so the LF opening the next read must be swallowed. A
        // splitter that forgets the CR between reads would give "a", "", "b", "".
        QTest::newRow("crlf across reads") << QList<QByteArray>{"a\r", "\nb\r", "\n"} << QStringList{"a", "b"} << QString();
        QTest::newRow("cr cr is an empty line") << QList<QByteArray>{"a\r\rb\n"} << QStringList{"a", "", "b"} << QString();
        QTest::newRow("lf lf is an empty line") << QList<QByteArray>{"a\n\nb\n"} << QStringList{"a", "", "b"} << QString();
        // Only CR followed by LF counts as one break. In the reverse order the LF ends "a" and the
        // CR ends an empty line.
        QTest::newRow("lf cr is two breaks") << QList<QByteArray>{"a\n\rb\n"} << QStringList{"a", "", "b"} << QString();
        QTest::newRow("rest without break") << QList<QByteArray>{"a\nbc"} << QStringList{"a"} << QStringLiteral("bc");
        // 255 + 255 + 1 characters without a break in the first two reads: nothing may be given
        // out before the third read brings the LF.
        QTest::newRow("line over many reads") << QList<QByteArray>{QByteArray(255, 'x'), QByteArray(255, 'y'), "z\n"}
                                              << QStringList{QString(255, QLatin1Char('x')) + QString(255, QLatin1Char('y')) + QStringLiteral("z")}
                                              << QString();
        // The letter is the byte pair C3 A9, cut in the middle. Decoding each read by itself would
        // give replacement characters instead.
        QTest::newRow("utf8 split") << QList<QByteArray>{"caf\xc3", "\xa9\n"} << QStringList{QStringLiteral("caf\u00e9")} << QString();
        QTest::newRow("utf8 three bytes split twice") << QList<QByteArray>{"\xe2", "\x82", "\xac\n"} << QStringList{QStringLiteral("\u20ac")} << QString();
    }
    void splitLines()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, lines);
        QFETCH(QString, rest);
        TLineSplitter splitter;
        QStringList got;
        for (const QByteArray &r : reads)
            got += splitter.Feed(r);
        QCOMPARE(got, lines);
        // Flush hands out the unfinished line and empties the splitter, so Pending is checked
        // after it.
        QCOMPARE(splitter.Flush(), rest);
        QCOMPARE(splitter.Pending(), QString());
    }

    // A real child: line breaks of every kind, a last line without a break.
    void childLines()
    {
        TProcessRunner runner;
        // The shell's printf turns the escapes into bytes. "d" has no break after it and can only
        // come out as the remainder when the run ends.
        Shell(runner, QStringLiteral("printf 'a\\r\\nb\\rc\\nd'"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        // ExecuteThread returns while the child is still running; this wait keeps the event loop
        // going until the end is reported.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Lines(lines), (QStringList{"a", "b", "c", "d"}));
        // Finished carries the exit code first and the cancelled flag second.
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
        QVERIFY(runner.LastResult().Started);
        QVERIFY(!runner.IsRunning());
    }

    void utf8SplitAcrossWrites()
    {
        TProcessRunner runner;
        // Octal 303 and 251 are C3 and A9, one letter in UTF-8. The pause makes the two bytes
        // arrive in separate reads.
        Shell(runner, QStringLiteral("printf '\\303'; sleep 0.2; printf '\\251\\n'"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Lines(lines), QStringList{QStringLiteral("\u00e9")});
    }

    void stderrMerged()
    {
        TProcessRunner runner;
        // The order of the three lines holds only if both streams go into one channel; with two
        // pipes "err" could be read too early or too late.
        Shell(runner, QStringLiteral("echo out; echo err >&2; echo out2"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Lines(lines), (QStringList{"out", "err", "out2"}));
    }

    void exitCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("zero") << 0;
        QTest::newRow("three") << 3;
        // Exit codes fill one byte. 200 lies above 127 and would turn into -56 if it were taken as
        // a signed byte; it must not look like a crash either.
        QTest::newRow("high") << 200;
    }
    void exitCode()
    {
        QFETCH(int, code);
        TProcessRunner runner;
        Shell(runner, QStringLiteral("exit %1").arg(code));
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), code);
        QCOMPARE(runner.LastResult().ExitCode, code);
        QVERIFY(!runner.LastResult().Crashed);
        QVERIFY(!runner.LastResult().Cancelled);
    }

    void secondStartRefused()
    {
        TProcessRunner runner;
        // The sleep keeps the first run alive while the two further starts are tried.
        Shell(runner, QStringLiteral("echo first; sleep 0.3"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        // Changing the fields during a run must not touch that run. They stay set after the
        // refusals and are what the later start uses, hence "second" at the end.
        Shell(runner, QStringLiteral("echo second"));
        QVERIFY(!runner.ExecuteThread());
        QVERIFY(!runner.ExecuteThreadAndWait());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Lines(lines), QStringList{QStringLiteral("first")});
        // Free again once the run has ended.
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(Lines(lines), (QStringList{"first", "second"}));
    }

    // Cancel ends the child and the grandchild it left sleeping in the background.
    void cancelEndsProcessGroup()
    {
        TProcessRunner runner;
        // "ready" is printed after the background sleep has been started, so once the line arrives
        // the grandchild exists and the kill is a real test.
        Shell(runner, QStringLiteral("sleep 30 & echo ready; sleep 30"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(lines.count(), 1);
        // The child's process ID serves as the number of its group. It is kept here because
        // ProcessId() is back to 0 after the run.
        const qint64 group = runner.ProcessId();
        QVERIFY(group > 0);
        QVERIFY(GroupAlive(group));
        QVERIFY(runner.KillProcess());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toBool(), true);
        QVERIFY(runner.LastResult().Cancelled);
        QVERIFY(!runner.IsRunning());
        QCOMPARE(runner.ProcessId(), qint64(0));
        // Signalled processes vanish a little later than the run ends, so this polls instead of
        // checking once.
        QTRY_VERIFY(!GroupAlive(group));
    }

    // A child that ignores SIGTERM is ended by the SIGKILL that follows.
    void cancelChildIgnoringTerm()
    {
        TProcessRunner runner;
        // The time between SIGTERM and SIGKILL, kept short so that the test does not wait long.
        runner.KillGraceMs = 200;
        // An ignored signal stays ignored in the programs the shell starts, so the sleeps do not
        // react to SIGTERM either.
        Shell(runner, QStringLiteral("trap '' TERM; echo ready; while :; do sleep 1; done"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(lines.count(), 1);
        const qint64 group = runner.ProcessId();
        QVERIFY(runner.KillProcess());
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(runner.LastResult().Cancelled);
        QTRY_VERIFY(!GroupAlive(group));
    }

    // A runner that goes away during a run (the window closes) takes the run with it.
    void destroyingRunnerEndsRun()
    {
        // Declared outside the block, since the number is needed after the runner's destructor has
        // run.
        qint64 group = 0;
        {
            TProcessRunner runner;
            Shell(runner, QStringLiteral("sleep 30 & echo ready; sleep 30"));
            QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
            QVERIFY(runner.ExecuteThread());
            QTRY_COMPARE(lines.count(), 1);
            group = runner.ProcessId();
            QVERIFY(GroupAlive(group));
        }
        QTRY_VERIFY(!GroupAlive(group));
    }

    void killWithoutRun()
    {
        TProcessRunner runner;
        // Without a run the call reports false and leaves a reason in LastError.
        QVERIFY(!runner.KillProcess());
        QVERIFY(!runner.LastError().isEmpty());
    }

    // A background process that keeps the output open does not keep the run going.
    void backgroundGrandchildDoesNotHoldRun()
    {
        TProcessRunner runner;
        // The shell exits at once while the sleep still holds the output pipe. Waiting for the end
        // of output would take 30 seconds, far beyond the patience of QTRY_COMPARE.
        Shell(runner, QStringLiteral("sleep 30 & echo done"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy started(&runner, &TProcessRunner::RunStarted);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        QVERIFY(runner.ExecuteThread());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(Lines(lines), QStringList{QStringLiteral("done")});
        QCOMPARE(started.count(), 1);
        // The sleep outlives the run, so the test ends it itself. ProcessId() is 0 by now, hence
        // the number from RunStarted; a negative one makes kill address the whole group.
        const qint64 group = started.at(0).at(0).toLongLong();
        ::kill(static_cast<pid_t>(-group), SIGKILL);
    }

    void missingProgramEndsQuietly_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/velobrix-no-such-program");
        QTest::newRow("not on the path") << QStringLiteral("velobrix-no-such-program");
        // Exists, but has no execute permission, so the failure comes from starting it and not
        // from finding it.
        QTest::newRow("not executable") << QStringLiteral("/etc/passwd");
        QTest::newRow("empty") << QString();
    }
    void missingProgramEndsQuietly()
    {
        QFETCH(QString, program);
        TProcessRunner runner;
        runner.ExecuteProgram = program;
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QSignalSpy finished(&runner, &TProcessRunner::Finished);
        // True means that the run was accepted and has ended, not that the program started. The
        // failure shows in LastResult, and Finished still comes exactly once.
        QVERIFY(runner.ExecuteThreadAndWait());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(lines.count(), 0);
        QVERIFY(!runner.LastResult().Started);
        QVERIFY(!runner.LastResult().ErrorText.isEmpty());
        QVERIFY(!runner.IsRunning());
        // The runner is free for the next run.
        Shell(runner, QStringLiteral("echo next"));
        QVERIFY(runner.ExecuteThreadAndWait());
        QCOMPARE(Lines(lines), QStringList{QStringLiteral("next")});
    }

    void workingDirectory()
    {
        QTemporaryDir a, b;
        TProcessRunner runner;
        Shell(runner, QStringLiteral("pwd -P"));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        runner.DefaultDirectory = a.path();
        QVERIFY(runner.ExecuteThreadAndWait());
        // Both directories are set now and ExecuteDirectory wins over DefaultDirectory.
        runner.ExecuteDirectory = b.path();
        QVERIFY(runner.ExecuteThreadAndWait());
        // "pwd -P" prints the path with links resolved, so the expected paths are resolved as
        // well.
        QCOMPARE(Lines(lines), (QStringList{QDir(a.path()).canonicalPath(), QDir(b.path()).canonicalPath()}));
    }

    void environmentAndArguments()
    {
        TProcessRunner runner;
        // Starts from the system's environment because the set given to a process replaces the
        // inherited one as a whole.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VBX_RUNNER_TEST"), QStringLiteral("from env"));
        runner.ExecuteEnvironment = env;
        // Arguments reach the program as they are: no shell takes them apart.
        runner.ExecuteProgram = QStringLiteral("/bin/sh");
        // After the script the shell takes "sh" as $0 and the next argument as $1. The quotes
        // around $1 keep this shell from splitting it.
        runner.ExecuteArguments = {QStringLiteral("-c"), QStringLiteral("echo \"$VBX_RUNNER_TEST\"; printf '%s\\n' \"$1\""),
                                   QStringLiteral("sh"), QStringLiteral("a b; $(echo no) 'c'")};
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QVERIFY(runner.ExecuteThreadAndWait());
        QCOMPARE(Lines(lines), (QStringList{QStringLiteral("from env"), QStringLiteral("a b; $(echo no) 'c'")}));
    }

    // The child reads end of input instead of waiting for a keyboard.
    void noInput()
    {
        TProcessRunner runner;
        // At end of input read fails and leaves x empty, and the semicolon lets echo run all the
        // same. With an open terminal as input the run would hang.
        Shell(runner, QStringLiteral("read x; echo \"got[$x]\""));
        QSignalSpy lines(&runner, &TProcessRunner::LineReceived);
        QVERIFY(runner.ExecuteThreadAndWait());
        QCOMPARE(Lines(lines), QStringList{QStringLiteral("got[]")});
    }
};

VBX_TEST_MAIN(TestRunner)
#include "tst_runner.moc"
