// The main window opening saved projects, through the window's own routines: the
// recent-projects entry (in this process) and the command line (a whole process of
// its own), each until the window is idle. Every figure is printed beside its floor,
// the generator library reopening the same file alone, as a ratio.
//
//   bench_window [tables ...]        default: 1000 10000 50000
//   bench_window --project N folder  writes the project of N tables and prints its path
//   bench_window --child empty|library|window file folder   one child process (to profile)
//
// The empty window: a process of its own each round, from its start until the window
// is idle (goal under 0.15 s as a whole process); also the time from the application
// object and the number of shared libraries the process has mapped by then.
//
// Whole processes are timed from their start until they are done (the project open, the
// window idle), their exit printed apart.
//
// Memory: the growth of the resident set when the library opens the file, and when
// the window opens it, in bytes per field (goal: the window's within 1.3x of the
// library's); and the peak resident set of each child process, the window's beside
// the library's (goal at 50,000 tables: within 1.5x). The empty window's own peak is
// printed apart: it is the window's fixed cost, most of the window's peak at 1,000
// tables, so the peak is also shown above it. The whole processes are taken in turn,
// medians of 7 (3 at 50,000).
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "genlib/KXP.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include "benchutil.h"
#include "benchproject.h"
#include "benchwindow.h"
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

constexpr int FieldsPerTable = 20;

double ResidentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// The shared libraries this process has mapped.
qsizetype MappedLibraries()
{
    QFile f(QStringLiteral("/proc/self/maps"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> libraries;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (const qsizetype at = line.indexOf('/'); at >= 0 && line.contains(".so"))
            libraries.insert(line.mid(at));
    return libraries.size();
}

QString MakeProject(const QString &Folder, int Tables)
{
    KXP lib;
    const QString name = QStringLiteral("bench%1").arg(Tables);
    // Every tenth object is a view.
    if (!ApplyWideSchema(lib, Folder, name, Tables, FieldsPerTable, 10))
        return QString();
    lib.Project()->setAutoSynchronize(false);
    return SaveBenchProject(lib, Folder, name);
}

// ---- the child processes: one open, then exit ----

int ChildLibrary(const QString &File, const QString &Folder)
{
    int argc = 1;
    char name[] = "bench_window";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    KXP lib;
    lib.SetConfigFolder(Folder);
    const double before = ResidentMb();
    const bool ok = lib.OpenProject(File, false);
    const double started = SecondsSinceStarted();
    std::printf("%.0f %.0f %.6f\n", (ResidentMb() - before) * 1024 * 1024, PeakResidentBytes(), started);
    return ok ? 0 : 1;
}

// The settings of a child: the application folder is the one the build lays out.
void OpenChildSettings(const QString &Folder)
{
    TSettingsStore::Instance().Open(Folder + QStringLiteral("/child-settings.ini"));
    TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), BenchAppFolder());
}

// The window of a child process as the program builds it, message boxes answered No.
struct TChildWindow {
    TChildWindow(int &Argc, char **Argv, const QString &Folder) : App(Argc, Argv)
    {
        Dialogs.DefaultResult = mrNo;
        TDialogService::Install(&Dialogs);
        OpenChildSettings(Folder);
        Ctx = std::make_unique<TAppContext>();
        Form = std::make_unique<TMainForm>(Ctx.get());
        Form->FormCreate();
    }
    // Says on stderr what the message boxes said.
    void ReportMessages() const
    {
        for (const QString &text : Dialogs.Texts())
            std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    QApplication App;
    TScriptedDialogService Dialogs;
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TMainForm> Form;
};

// The empty window from the start of the process until it is idle; prints the seconds
// from the application object to the idle window.
int ChildEmpty(int argc, char **argv, const QString &Folder)
{
    QElapsedTimer t;
    t.start();
    TChildWindow child(argc, argv, Folder);
    child.Form->show();
    child.Form->FormShow({});
    RunToIdle();
    const double seconds = t.nsecsElapsed() / 1e9;
    const double started = SecondsSinceStarted();
    std::printf("%.6f %d %.6f %.0f\n", seconds, int(MappedLibraries()), started, PeakResidentBytes());
    child.ReportMessages();
    return child.Dialogs.Messages.isEmpty() ? 0 : 1;
}

int ChildWindow(int argc, char **argv, const QString &File, const QString &Folder)
{
    TChildWindow child(argc, argv, Folder);
    child.Ctx->GeneratorApp->SetConfigFolder(Folder);
    child.Form->show();
    RunToIdle();
    const double before = ResidentMb();
    child.Form->FormShow({File});
    RunToIdle();
    const double started = SecondsSinceStarted();
    std::printf("%.0f %.0f %.6f\n", (ResidentMb() - before) * 1024 * 1024, PeakResidentBytes(), started);
    const bool ok = child.Ctx->GeneratorApp->ProjectOpen() && child.Dialogs.Messages.isEmpty();
    if (!ok)
        child.ReportMessages();
    return ok ? 0 : 1;
}

// Wall time of the whole child process, its exit included; Bytes: the growth of its
// resident set while it opened, Peak: its peak resident set; Ready: the seconds from
// its start until it was done (the project open, the window idle), its exit not;
// Fourth: the fourth figure it printed (the empty window's peak resident set).
double ChildSeconds(const QString &Mode, const QString &File, const QString &Folder, double &Bytes, double *Peak = nullptr,
                    double *Ready = nullptr, double *Fourth = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VBX_BENCH_STARTED"), QString::number(MonotonicNs()));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), Mode, File, Folder});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  child %s failed: %s\n", qPrintable(Mode), p.readAllStandardError().constData());
        return -1;
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    const QList<QByteArray> figures = p.readAllStandardOutput().simplified().split(' ');
    Bytes = figures.value(0).toDouble();
    if (Peak)
        *Peak = figures.value(1).toDouble();
    if (Ready)
        *Ready = figures.value(2).toDouble();
    if (Fourth)
        *Fourth = figures.value(3).toDouble();
    return seconds;
}

void Line(const char *What, int Tables, double Seconds, double Floor, const char *Verdict)
{
    std::printf("  %-34s %6d tables %8.3f s   floor %8.3f s   ratio %5.2fx  %s\n", What, Tables, Seconds, Floor,
                Floor > 0 ? Seconds / Floor : 0.0, Verdict);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--project") == 0) {
        // Writes a project of N tables into a folder and prints its path (to profile one child).
        QCoreApplication app(argc, argv);
        const QString file = MakeProject(QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]).toInt());
        std::printf("%s\n", qPrintable(file));
        return file.isEmpty() ? 1 : 0;
    }
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString file = QString::fromLocal8Bit(argv[3]);
        const QString folder = QString::fromLocal8Bit(argv[4]);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (mode == QLatin1String("empty"))
            return ChildEmpty(argc, argv, folder);
        return mode == QLatin1String("library") ? ChildLibrary(file, folder) : ChildWindow(argc, argv, file, folder);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QByteArray(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    QTemporaryDir dir;
    const QString folder = dir.path();
    TBenchSession session(folder);
    TScriptedDialogService &dialogs = session.Dialogs;
    TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), BenchAppFolder());

    Title("the main window opening a saved project (recent-projects entry in this process, command line as a whole process) "
          "until it is idle", "the generator library alone opening the same file (in process, and as a whole process)");
    std::printf("Opening a saved project of N tables with %d fields each, until the window is idle.\n", FieldsPerTable);
    std::printf("Floor: the generator library alone opening the same file. Goal: window within 1.6x of it at 1,000 tables "
                "and 2x above (whole processes); time per table at 50,000 within 1.5x of that at 10,000 (linear); "
                "peak resident set at 50,000 tables within 1.5x of the library's.\n\n");

    // The empty window: from the application object until the window is idle, in a
    // process of its own each round.
    // Its peak resident set is the window's fixed cost, printed beside each project's peak.
    double emptyPeak = 0;
    {
        std::vector<double> idle, whole, ready, peaks;
        double libraries = 0;
        for (int r = 0; r < 7; ++r) {
            double seconds = 0, started = 0, peak = 0;
            whole.push_back(ChildSeconds(QStringLiteral("empty"), QString(), folder, seconds, &libraries, &started, &peak));
            if (whole.back() < 0)
                return 1;
            idle.push_back(seconds);
            ready.push_back(started);
            peaks.push_back(peak);
        }
        const double w = Median(ready);
        emptyPeak = Median(peaks);
        std::printf("empty window idle: %.3f s from the process's start   goal < 0.15 s: %s   (%.3f s after the application "
                    "object; %.3f s with the process's exit; %.0f shared libraries mapped; median of 7)\n",
                    w, w < 0.15 ? "ok" : "SLOW", Median(idle), Median(whole), libraries);
        std::printf("empty window peak resident set: %.1f MB (the window's fixed cost, in every project's peak below)\n\n",
                    emptyPeak / 1048576);
    }

    TAppContext ctx;
    TMainForm form(&ctx);
    session.ShowWindow(ctx, form, folder);

    double perTable10k = 0, perTableProc10k = 0;
    for (const int n : sizes) {
        const QString file = MakeProject(folder, n);
        if (file.isEmpty()) {
            std::printf("project of %d tables not written\n", n);
            return 1;
        }
        const int rounds = n >= 50000 ? 3 : 5;
        const double fields = double(n) * FieldsPerTable;

        // Floor in this process: a new library opens the file.
        const TTiming lib = Measure(rounds, [&] {
            KXP k;
            k.SetConfigFolder(folder);
            k.OpenProject(file, false);
        });

        // The window: the recent-projects entry, after the previous project was closed.
        std::vector<double> win;
        for (int r = 0; r < rounds; ++r) {
            form.Project()->CloseProj(false);
            RunToIdle();
            QElapsedTimer t;
            t.start();
            form.Project()->MRUListClick(file);
            RunToIdle();
            win.push_back(t.nsecsElapsed() / 1e9);
            if (!ctx.GeneratorApp->ProjectOpen() || !dialogs.Messages.isEmpty()) {
                std::printf("the window did not open %s: %s\n", qPrintable(file), qPrintable(dialogs.Texts().join(' ')));
                return 1;
            }
        }

        // Whole processes, each measuring its own memory growth.
        std::vector<double> procLib, procWin, libGrowth, winGrowth, libPeaks, winPeaks, exitLib, exitWin;
        for (int r = 0; r < (n >= 50000 ? 3 : 7); ++r) {
            double bytes = 0, peak = 0, ready = 0;
            exitLib.push_back(ChildSeconds(QStringLiteral("library"), file, folder, bytes, &peak, &ready));
            procLib.push_back(ready);
            libGrowth.push_back(bytes);
            libPeaks.push_back(peak);
            exitWin.push_back(ChildSeconds(QStringLiteral("window"), file, folder, bytes, &peak, &ready));
            procWin.push_back(ready);
            winGrowth.push_back(bytes);
            winPeaks.push_back(peak);
        }
        const double libBytes = Median(libGrowth) / fields, winBytes = Median(winGrowth) / fields;
        const double libPeak = Median(libPeaks), winPeak = Median(winPeaks);

        const double libS = Median(lib.Wall), winS = Median(win);
        const double ratio = winS / libS;
        std::printf("%d tables, %.0f fields\n", n, fields);
        const char *goal = n == 10000 ? (ratio <= 2.0 ? "goal <= 2x: ok" : "goal <= 2x: SLOW") : "";
        Line("window opens (in process)", n, winS, libS, goal);
        const double procRatio = Median(procWin) / Median(procLib);
        const bool small = n <= 1000;
        Line("window opens (whole process)", n, Median(procWin), Median(procLib),
             procRatio <= (small ? 1.6 : 2.0) ? (small ? "goal <= 1.6x: ok" : "goal <= 2x: ok")
                                              : (small ? "goal <= 1.6x: SLOW" : "goal <= 2x: SLOW"));
        Line("  the same with the process's exit", n, Median(exitWin), Median(exitLib), "");
        if (n == 10000) {
            perTable10k = winS / n;
            perTableProc10k = Median(procWin) / n;
        }
        if (n > 10000 && perTableProc10k > 0) {
            const double growth = (Median(procWin) / n) / perTableProc10k;
            std::printf("  %-34s %.1f us per table vs %.1f us at 10,000: %.2fx  %s\n", "linear (whole process)",
                        Median(procWin) / n * 1e6, perTableProc10k * 1e6, growth, growth <= 1.5 ? "ok" : "NOT LINEAR");
        }
        if (n > 10000 && perTable10k > 0) {
            const double growth = (winS / n) / perTable10k;
            std::printf("  %-34s %.1f us per table vs %.1f us at 10,000: %.2fx  %s\n", "linear", winS / n * 1e6,
                        perTable10k * 1e6, growth, growth <= 1.5 ? "ok" : "NOT LINEAR");
        }
        const double growthRatio = libBytes > 0 ? winBytes / libBytes : 0;
        std::printf("  memory: library %.0f bytes per field, window %.0f bytes per field (library included), "
                    "ratio %.2fx  goal <= 1.3x: %s\n",
                    libBytes, winBytes, growthRatio, growthRatio <= 1.3 ? "ok" : "HIGH");
        // The peak: the goal holds at 50,000 tables, where the project, not the window's
        // fixed cost, makes the peak; at fewer tables the ratio is printed with what the
        // window holds above its empty peak.
        const double peakRatio = libPeak > 0 ? winPeak / libPeak : 0;
        const QByteArray verdict = n >= 50000 ? QByteArray("goal <= 1.5x: ") + (peakRatio <= 1.5 ? "ok" : "HIGH")
                                              : QByteArray("(goal <= 1.5x at 50,000 tables)");
        std::printf("  peak resident set: library %.1f MB, window %.1f MB (%.1f MB above the empty window's %.1f MB), "
                    "ratio %.2fx  %s\n\n",
                    libPeak / 1048576, winPeak / 1048576, (winPeak - emptyPeak) / 1048576, emptyPeak / 1048576, peakRatio,
                    verdict.constData());
        form.Project()->CloseProj(false);
        RunToIdle();
        QFile::remove(file);
    }
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
