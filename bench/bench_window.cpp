// The main window opening saved projects, through the window's own routines: the
// recent-projects entry (in this process) and the command line (a whole process of
// its own), each until the window is idle. Every figure is printed beside its floor,
// the generator library reopening the same file alone, as a ratio.
//
//   bench_window [tables ...]        default: 1000 10000 50000
//
// Memory: the growth of the resident set when the library opens the file, and when
// the window opens it, in bytes per field.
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
#include <QTemporaryDir>
#include <QTimer>
#include "benchutil.h"
#include "../tests/testschema.h"
#include <cstdio>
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

QString MakeProject(const QString &Folder, int Tables)
{
    KXP lib;
    lib.SetConfigFolder(Folder);
    lib.NewProject(QStringLiteral("bench%1").arg(Tables));
    TSchema schema;
    schema.Tables.reserve(Tables);
    for (int t = 0; t < Tables; ++t) {
        schema.Tables.append(WideTable(QStringLiteral("table_%1").arg(t, 5, 10, QLatin1Char('0')), FieldsPerTable, t % 10 == 9));
    }
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.Name = QStringLiteral("bench.db");
    c.PhysicalPath = Folder + QStringLiteral("/bench.db");
    if (!lib.ApplySchema(c, schema))
        return QString();
    lib.Project()->setAutoSynchronize(false);
    const QString file = QStringLiteral("%1/bench%2.kxz").arg(Folder).arg(Tables);
    return lib.SaveProject(file) ? file : QString();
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
    std::printf("%.0f\n", (ResidentMb() - before) * 1024 * 1024);
    return ok ? 0 : 1;
}

int ChildWindow(int argc, char **argv, const QString &File, const QString &Folder)
{
    QApplication app(argc, argv);
    TScriptedDialogService dialogs;
    dialogs.DefaultResult = mrNo;
    TDialogService::Install(&dialogs);
    TSettingsStore::Instance().Open(Folder + QStringLiteral("/child-settings.ini"));
    TAppContext ctx;
    TMainForm form(&ctx);
    form.FormCreate();
    ctx.GeneratorApp->SetConfigFolder(Folder);
    form.show();
    RunToIdle();
    const double before = ResidentMb();
    form.FormShow({File});
    RunToIdle();
    std::printf("%.0f\n", (ResidentMb() - before) * 1024 * 1024);
    const bool ok = ctx.GeneratorApp->ProjectOpen() && dialogs.Messages.isEmpty();
    if (!ok)
        for (const QString &t : dialogs.Texts())
            std::fprintf(stderr, "%s\n", qPrintable(t));
    return ok ? 0 : 1;
}

// Wall time of the whole child process; Bytes: the growth of its resident set while it opened.
double ChildSeconds(const QString &Mode, const QString &File, const QString &Folder, double &Bytes)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), Mode, File, Folder});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::printf("  child %s failed: %s\n", qPrintable(Mode), p.readAllStandardError().constData());
        return -1;
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    Bytes = p.readAllStandardOutput().trimmed().toDouble();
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
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0) {
        const QString mode = QString::fromLocal8Bit(argv[2]);
        const QString file = QString::fromLocal8Bit(argv[3]);
        const QString folder = QString::fromLocal8Bit(argv[4]);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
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
    TScriptedDialogService dialogs;
    dialogs.DefaultResult = mrNo;
    TDialogService::Install(&dialogs);
    TSettingsStore::Instance().Open(folder + QStringLiteral("/settings.ini"));

    Title("the main window opening a saved project (recent-projects entry in this process, command line as a whole process) "
          "until it is idle", "the generator library alone opening the same file (in process, and as a whole process)");
    std::printf("Opening a saved project of N tables with %d fields each, until the window is idle.\n", FieldsPerTable);
    std::printf("Floor: the generator library alone opening the same file. Goal: window within 2x of it at 10,000 "
                "tables; time per table at 50,000 within 1.5x of that at 10,000 (linear).\n\n");

    TAppContext ctx;
    TMainForm form(&ctx);
    form.FormCreate();
    ctx.GeneratorApp->SetConfigFolder(folder);
    form.resize(1200, 800);
    form.show();
    RunToIdle();

    double perTable10k = 0;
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

        // Whole processes.
        // Whole processes, each measuring its own memory growth.
        std::vector<double> procLib, procWin;
        double libBytes = 0, winBytes = 0;
        for (int r = 0; r < (n >= 50000 ? 1 : 3); ++r) {
            procLib.push_back(ChildSeconds(QStringLiteral("library"), file, folder, libBytes));
            procWin.push_back(ChildSeconds(QStringLiteral("window"), file, folder, winBytes));
        }
        libBytes /= fields;
        winBytes /= fields;

        const double libS = Median(lib.Wall), winS = Median(win);
        const double ratio = winS / libS;
        std::printf("%d tables, %.0f fields\n", n, fields);
        const char *goal = n == 10000 ? (ratio <= 2.0 ? "goal <= 2x: ok" : "goal <= 2x: SLOW") : "";
        Line("window opens (in process)", n, winS, libS, goal);
        Line("window opens (whole process)", n, Median(procWin), Median(procLib), "");
        if (n == 10000)
            perTable10k = winS / n;
        if (n > 10000 && perTable10k > 0) {
            const double growth = (winS / n) / perTable10k;
            std::printf("  %-34s %.1f us per table vs %.1f us at 10,000: %.2fx  %s\n", "linear", winS / n * 1e6,
                        perTable10k * 1e6, growth, growth <= 1.5 ? "ok" : "NOT LINEAR");
        }
        std::printf("  memory: library %.0f bytes per field, window %.0f bytes per field (library included)\n\n",
                    libBytes, winBytes);
        form.Project()->CloseProj(false);
        RunToIdle();
        QFile::remove(file);
    }
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
