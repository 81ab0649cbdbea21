#pragma once
// The outside-process runner of a generation run: starts one program at a time
// (node with the generator script, the project's build script), reads what it
// writes to standard output and standard error through one channel, cuts that
// into lines and hands each line over through LineReceived on the thread that
// owns the runner (the user-interface thread). Nothing here blocks: the child's
// output arrives through the event loop, so the window keeps responding.
//
// The child is started in a session (and process group) of its own, so Cancel
// can end the child together with everything it started: a grandchild that
// keeps the output open can never keep a run hanging.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

class QTimer;

// Cuts a stream of bytes into lines. The bytes are UTF-8, decoded with a
// stateful decoder, so a character whose bytes arrive in two reads stays whole.
// A line ends at LF, at CR, or at a CR LF pair (one break, also when the CR and
// the LF arrive in different reads). Line breaks are not part of the lines.
class TLineSplitter {
public:
    // The complete lines that the bytes finish.
    QStringList Feed(const QByteArray &Bytes);
    // The text received after the last line break (empty when there is none),
    // and a fresh start for the next stream.
    QString Flush();
    // Text waiting for its line break.
    QString Pending() const { return FPending; }

private:
    QStringDecoder FDecoder{QStringConverter::Utf8};
    QString FPending;
    bool FAfterCR = false;   // the last character seen was a CR: a following LF belongs to it
};

// The outcome of the last run.
struct TRunResult {
    bool Started = false;     // false: the program could not be started (nothing was run)
    bool Cancelled = false;   // ended through KillProcess
    bool Crashed = false;     // ended by a signal (also the usual end of a cancelled run)
    int ExitCode = -1;        // the program's exit code; -1 when it did not exit by itself
    QString ErrorText;        // why the start failed, or empty
};

class TProcessRunner : public QObject {
    Q_OBJECT
public:
    explicit TProcessRunner(QObject *Parent = nullptr);
    // A run still going is ended together with its process group.
    ~TProcessRunner() override;

    // The next run: a program and its arguments (never a shell command line), the
    // working folder (empty: DefaultDirectory; both empty: this process's folder)
    // and the environment (empty: this process's environment).
    QString ExecuteProgram;
    QStringList ExecuteArguments;
    QString ExecuteDirectory;
    QString DefaultDirectory;
    QProcessEnvironment ExecuteEnvironment;
    // How long a cancelled process group gets between SIGTERM and SIGKILL.
    int KillGraceMs = 3000;

    // Starts the run described above and returns at once. False (and nothing
    // happens) while a run is still going: one run at a time. True otherwise; the
    // run then always ends with Finished, also when the program could not be
    // started (Finished comes before this returns in that case).
    bool ExecuteThread();

    // Starts the run and waits for its end while the event loop keeps running,
    // so lines appear and the window responds while the caller waits. Meant for
    // the generation driver's steps, which must wait for the child; it runs a
    // local event loop, so it must not be called from inside a walk over project
    // objects or from any handler that cannot be re-entered. False when another
    // run was going (nothing was started); true when this run has ended.
    bool ExecuteThreadAndWait();

    // Ends the running child and its whole process group: SIGTERM at once,
    // SIGKILL after KillGraceMs to whatever is left. From now on no more lines of
    // this run are handed over; Finished follows when the child has gone. False
    // when no run is going or the signal could not be delivered (LastError says
    // why).
    bool KillProcess();

    bool IsRunning() const { return FRunning; }
    // The running child's process id (also its process group id); 0 when none.
    qint64 ProcessId() const { return FRunning ? FPid : 0; }
    // The folder the current or last run was started in.
    QString EffectiveDirectory() const;
    const TRunResult &LastResult() const { return FResult; }
    QString LastError() const { return FLastError; }

signals:
    // Started successfully; ProcessId is valid from here on.
    void RunStarted(qint64 ProcessId);
    // One line of output (without its line break).
    void LineReceived(const QString &Line);
    // The run has ended; LastResult() holds the details.
    void Finished(int ExitCode, bool Cancelled);

private:
    void ReadOutput();
    void HandleError(QProcess::ProcessError Error);
    void HandleFinished(int ExitCode, QProcess::ExitStatus Status);
    void EndRun();
    void KillGroup(qint64 Group, int Signal);

    QPointer<QProcess> FProcess;
    TLineSplitter FSplitter;
    TRunResult FResult;
    QString FLastError;
    qint64 FPid = 0;
    bool FRunning = false;
};
