#include "generate/ProcessRunner.h"
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// TLineSplitter

QStringList TLineSplitter::Feed(const QByteArray &Bytes)
{
    QStringList lines;
    const QString text = FDecoder.decode(Bytes);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') && FAfterCR) {
            // The LF of a CR LF pair whose CR ended the previous line.
            FAfterCR = false;
            start = i + 1;
            continue;
        }
        FAfterCR = false;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            FPending += QStringView(text).mid(start, i - start);
            lines.append(FPending);
            FPending.clear();
            start = i + 1;
            FAfterCR = c == QLatin1Char('\r');
        }
    }
    FPending += QStringView(text).mid(start);
    return lines;
}

QString TLineSplitter::Flush()
{
    QString rest = FPending;
    FPending.clear();
    FAfterCR = false;
    FDecoder.resetState();
    return rest;
}

// ---------------------------------------------------------------------------
// TProcessRunner

TProcessRunner::TProcessRunner(QObject *Parent)
    : QObject(Parent)
{
}

TProcessRunner::~TProcessRunner()
{
    if (FProcess) {
        FProcess->disconnect(this);
        if (FRunning && FPid > 0)
            KillGroup(FPid, SIGKILL);
        if (FProcess->state() != QProcess::NotRunning) {
            FProcess->kill();
            FProcess->waitForFinished(2000);
        }
        delete FProcess;
    }
}

QString TProcessRunner::EffectiveDirectory() const
{
    return ExecuteDirectory.isEmpty() ? DefaultDirectory : ExecuteDirectory;
}

bool TProcessRunner::ExecuteThread()
{
    if (FRunning)
        return false;
    if (FProcess) {
        // The process object of the previous run, if its deferred deletion has not come yet.
        FProcess->disconnect(this);
        FProcess->deleteLater();
    }
    FRunning = true;
    FResult = TRunResult();
    FLastError.clear();
    FPid = 0;
    FSplitter.Flush();

    auto *process = new QProcess(this);
    FProcess = process;
    process->setProcessChannelMode(QProcess::MergedChannels);
    // The child gets no input: a tool that asks a question sees end of input instead of waiting forever.
    process->setStandardInputFile(QProcess::nullDevice());
    const QString dir = EffectiveDirectory();
    if (!dir.isEmpty())
        process->setWorkingDirectory(dir);
    if (!ExecuteEnvironment.isEmpty())
        process->setProcessEnvironment(ExecuteEnvironment);
    // A session of its own makes the child the leader of a new process group, so
    // KillProcess reaches everything the child starts. setsid() is safe to call
    // between fork and exec.
    process->setChildProcessModifier([] { ::setsid(); });

    connect(process, &QProcess::readyReadStandardOutput, this, &TProcessRunner::ReadOutput);
    connect(process, &QProcess::errorOccurred, this, &TProcessRunner::HandleError);
    connect(process, &QProcess::finished, this, &TProcessRunner::HandleFinished);
    connect(process, &QProcess::started, this, [this, process] {
        if (process != FProcess)
            return;
        FPid = process->processId();
        FResult.Started = true;
        emit RunStarted(FPid);
    });

    process->start(ExecuteProgram, ExecuteArguments, QIODevice::ReadOnly);
    return true;
}

bool TProcessRunner::ExecuteThreadAndWait()
{
    QEventLoop loop;
    const QMetaObject::Connection done = connect(this, &TProcessRunner::Finished, &loop, &QEventLoop::quit);
    const QMetaObject::Connection gone = connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<TProcessRunner> self(this);
    if (!ExecuteThread()) {
        disconnect(done);
        disconnect(gone);
        return false;
    }
    if (FRunning)
        loop.exec();
    if (self) {
        disconnect(done);
        disconnect(gone);
    }
    return true;
}

bool TProcessRunner::KillProcess()
{
    FLastError.clear();
    if (!FRunning || !FProcess) {
        FLastError = QStringLiteral("No process is running.");
        return false;
    }
    const qint64 group = FPid > 0 ? FPid : FProcess->processId();
    if (group <= 0) {
        // Still being started: no group to signal yet.
        FResult.Cancelled = true;
        FProcess->kill();
        return true;
    }
    if (::kill(static_cast<pid_t>(-group), SIGTERM) != 0 && errno != ESRCH) {
        FLastError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    FResult.Cancelled = true;
    // Whatever ignores SIGTERM gets SIGKILL after the grace period, also when the
    // child itself has gone by then and only its descendants are left.
    QTimer::singleShot(KillGraceMs, this, [this, group] { KillGroup(group, SIGKILL); });
    return true;
}

void TProcessRunner::KillGroup(qint64 Group, int Signal)
{
    if (Group > 0)
        ::kill(static_cast<pid_t>(-Group), Signal);
}

void TProcessRunner::ReadOutput()
{
    if (!FProcess)
        return;
    const QByteArray bytes = FProcess->readAllStandardOutput();
    if (FResult.Cancelled)
        return;   // a cancelled run hands nothing more over
    const QStringList lines = FSplitter.Feed(bytes);
    for (const QString &line : lines) {
        emit LineReceived(line);
        if (FResult.Cancelled)
            return;   // cancelled by a receiver of the line
    }
}

void TProcessRunner::HandleError(QProcess::ProcessError Error)
{
    if (Error != QProcess::FailedToStart || !FProcess || sender() != FProcess)
        return;
    // No finished() follows a failed start: the run ends here without a line.
    FResult.Started = false;
    FResult.ExitCode = -1;
    FResult.ErrorText = FProcess->errorString();
    FLastError = FResult.ErrorText;
    EndRun();
}

void TProcessRunner::HandleFinished(int ExitCode, QProcess::ExitStatus Status)
{
    if (!FProcess || sender() != FProcess)
        return;
    ReadOutput();
    if (!FResult.Cancelled) {
        // Output after the last line break is still a line of the run.
        const QString rest = FSplitter.Flush();
        if (!rest.isEmpty())
            emit LineReceived(rest);
    }
    FResult.Crashed = Status == QProcess::CrashExit;
    FResult.ExitCode = FResult.Crashed ? -1 : ExitCode;
    EndRun();
}

void TProcessRunner::EndRun()
{
    FSplitter.Flush();
    if (FProcess) {
        FProcess->disconnect(this);
        FProcess->deleteLater();
        FProcess = nullptr;
    }
    FRunning = false;
    emit Finished(FResult.ExitCode, FResult.Cancelled);
}
