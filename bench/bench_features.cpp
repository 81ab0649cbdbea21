// The window's features on a project with foreign keys (a relationship on every
// fourth table), through the window's own routines and hosts, at 1,000 and 10,000
// tables of 20 fields (50,000 when asked). Each line names the step, its floor and
// the ratio to it:
//   query builder, table list                  floor: the budget of a dialog (100 ms at 1k, 300 ms at 10k,
//                                              in proportion above: a step may grow linearly, no faster)
//   diagram, every relationship drawn          floor: the same budget
//   Generate, the file selection shown         floor: the same budget
//   Advanced Security, every table's levels    floor: the same budget
//   menu editor, an item for each table        floor: the same budget
//   extension settings, a field of each table  floor: the same budget; median of 5, and the best round
//   generation script                          floor: writing its bytes to a file (goal within 2x);
//                                              also as the Generate command writes it, and what
//                                              reading the fields alone costs beside the floor;
//                                              a few milliseconds each, so the script and its floor
//                                              are timed in turn in each round, median of 31
//                                              after five rounds not timed
//
//   linear                                     each step's time per table at the largest size beside
//                                              that at 10,000 tables (when both are run): goal within
//                                              1.2x (a step may grow with the tables, no faster); the
//                                              extension settings also by their best rounds, which the
//                                              machine's other work moves least
//
//   memory                                     floor: the peak resident set of the library
//                                              opening the same file in a process of its own;
//                                              the peak of each step (the window's open
//                                              included), goal within 1.5x
//
//   bench_features [script|extension] [tables ...]
//                                              default 1000 10000; "script" runs
//                                              only the generation script's lines,
//                                              "extension" only the extension settings
//   bench_features --library file folder       one process opening the file with the
//                                              library alone; prints its peak resident set
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "database/QueryBuilderMetadata.h"
#include "database/QueryBuilderView.h"
#include "extensions/ExtensionForm.h"
#include "generate/GenerateForm.h"
#include "security/AdvSecuForm.h"
#include "security/SecurityTab.h"
#include "genlib/KXP.h"
#include "relations/RelationshipsPanel.h"
#include "relations/TfrmRelationships.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include "benchutil.h"
#include "benchproject.h"
#include "benchwindow.h"
#include <algorithm>
#include <cstdio>
#include <map>

namespace {

constexpr int FieldsPerTable = 20;

QString TableName(int T)
{
    return BenchTableName(T);
}

QString MakeProject(const QString &Folder, int Tables)
{
    KXP lib;
    const QString name = QStringLiteral("features%1").arg(Tables);
    if (!ApplyWideSchema(lib, Folder, name, Tables, FieldsPerTable))
        return QString();
    KXPProject *p = lib.Project();
    for (int t = 3; t < Tables; t += 4) {
        KXPRelationship *r = p->AddRelationship(TableName(t - 1), TableName(t));
        if (!r || !r->AddFieldPair(QStringLiteral("field_0"), QStringLiteral("field_1")))
            return QString();
        r->setIntegrity(true);
    }
    p->setAutoSynchronize(false);
    p->setMultiLanguage(true);
    p->setCsProjName(QStringLiteral("FeaturesWeb"));
    p->setDestinationFolder(Folder + QStringLiteral("/web/"));
    p->setTemplateFile(Folder + QStringLiteral("/t.zip"));
    return SaveBenchProject(lib, Folder, name);
}

// The peak resident set of this process since it started or since ResetPeak, in
// bytes (VmHWM).
double PeakBytes()
{
    return PeakResidentBytes();
}

// Starts the peak again from the resident set of now.
void ResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The floor of the memory line: the library alone opening File, in a process of its own.
double LibraryPeakBytes(const QString &File, const QString &Folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--library"), File, Folder});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return 0;
    return p.readAllStandardOutput().trimmed().toDouble();
}

int ChildLibrary(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    KXP lib;
    lib.SetConfigFolder(QString::fromLocal8Bit(argv[3]));
    if (!lib.OpenProject(QString::fromLocal8Bit(argv[2]), false))
        return 1;
    std::printf("%.0f\n", PeakBytes());
    return 0;
}

// Each step's time by table count, for the linear lines.
std::map<QString, std::map<int, double>> StepTimes;

void Line(const char *What, int Tables, double Ms, double FloorMs, const char *FloorName, double Goal, QString Step = {})
{
    StepTimes[Step.isEmpty() ? QString::fromUtf8(What) : Step][Tables] = Ms;
    const double ratio = FloorMs > 0 ? Ms / FloorMs : 0;
    std::printf("  %-38s %6d tables %9.1f ms   floor (%s) %8.1f ms   ratio %5.2fx   goal <= %.1fx: %s\n", What, Tables, Ms,
                FloorName, FloorMs, ratio, Goal, ratio <= Goal ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--library") == 0)
        return ChildLibrary(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    bool scriptOnly = false, extensionOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "script")
            scriptOnly = true;
        else if (QByteArray(argv[i]) == "extension")
            extensionOnly = true;
        else if (const int n = QByteArray(argv[i]).toInt(); n > 0)
            sizes << n;
    }
    if (sizes.isEmpty())
        sizes = {1000, 10000};

    QTemporaryDir dir;
    const QString folder = dir.path();
    TBenchSession session(folder);
    TScriptedDialogService &dialogs = session.Dialogs;

    Title("the window's query builder table list, relationship diagram and generation script on a project "
          "with keys", "the budget of a dialog (100 ms at 1,000 tables, 300 ms at 10,000), and for the script the writing of its bytes");
    std::printf("The window's features on a project with a relationship on every fourth table, %d fields a table, "
                "median of 3 (budget of a dialog: 100 ms at 1,000 tables, 300 ms at 10,000, in proportion above); "
                "the script's lines and their floor timed in turn, median of 31 rounds after five not timed.\n",
                FieldsPerTable);
    TAppContext ctx;
    TMainForm form(&ctx);
    if (!session.ShowWindow(ctx, form, folder, BenchAppFolder()))
        return 1;

    for (const int n : sizes) {
        const QString file = MakeProject(folder, n);
        if (file.isEmpty()) {
            std::printf("project of %d tables not written\n", n);
            return 1;
        }
        // The peak of each step, the window's open the first.
        std::vector<std::pair<QString, double>> peaks;
        const auto notePeak = [&peaks](const QString &Step) {
            peaks.emplace_back(Step, PeakBytes());
            ResetPeak();
        };
        ResetPeak();
        form.Project()->MRUListClick(file);
        RunToIdle();
        notePeak(QStringLiteral("open"));
        KXP &lib = *ctx.GeneratorApp;
        if (!lib.ProjectOpen() || !dialogs.Messages.isEmpty()) {
            std::printf("the window did not open %s: %s\n", qPrintable(file), qPrintable(dialogs.Texts().join(' ')));
            return 1;
        }
        // Above 10,000 tables a step may grow in proportion, no faster.
        const double budget = n <= 1000 ? 100 : 300.0 * std::max(1.0, n / 10000.0);

        if (!scriptOnly && !extensionOnly) {
            // The caption editor is measured as it is shown, with its languages, by
            // bench_captions.

            // The query builder's table list.
            notePeak(QStringLiteral("caption editor"));
            TQueryBuilderView builder;
            const double list = Median(Measure(3, [&] {
                                           builder.SetMetadata(LoadOfflineMetadata(*lib.Project(), SelectSql::qbSQLite));
                                       }).Wall) * 1000;
            Line("query builder: table list", n, list, budget, "dialog budget", 1.0);
            notePeak(QStringLiteral("query builder"));

            // The diagram with every relationship of the project drawn.
            QList<TRelationship> rels;
            for (int i = 1; i <= lib.Project()->RelationshipCount(); ++i) {
                const KXPRelationship *r = lib.Project()->GetRelationshipByIndex(i);
                rels << TRelationship{r->MasterTable(), r->DetailTable(), QStringLiteral("\"field_0\""), QStringLiteral("\"field_1\""),
                                      true, false, false, i};
            }
            std::vector<double> diagram;
            for (int r = 0; r < 3; ++r) {
                TfrmRelationships dlg(form.RelationsPanel()->Host(), &form);
                QElapsedTimer t;
                t.start();
                for (const TRelationship &rel : std::as_const(rels))
                    dlg.AddLink(rel);
                QList<TRelationship> back;
                dlg.GetRelationships(back);
                diagram.push_back(t.nsecsElapsed() / 1e6);
                if (back.size() != rels.size())
                    std::printf("  the diagram holds %lld of %lld relationships\n", qint64(back.size()), qint64(rels.size()));
            }
            Line(qPrintable(QStringLiteral("diagram: %1 relationships drawn").arg(rels.size())), n, Median(diagram), budget,
                 "dialog budget", 1.0, QStringLiteral("diagram: every relationship drawn"));
            notePeak(QStringLiteral("diagram"));

            // The Generate command's file selection, filled as it shows.
            std::vector<double> selection;
            for (int r = 0; r < 3; ++r) {
                TfrmGenerate dlg(ctx, form.Current(), &form);
                QElapsedTimer t;
                t.start();
                dlg.FormShow();
                selection.push_back(t.nsecsElapsed() / 1e6);
            }
            Line("generate: file selection", n, Median(selection), budget, "dialog budget", 1.0);
            notePeak(QStringLiteral("file selection"));
        }

        // The generation script beside writing its bytes: as the library's call
        // (the output-file lists refreshed within), and as the Generate command
        // calls it after its checks built the lists, its progress lines collected
        // for the console. The script is read back once, in a round not timed.
        if (!extensionOnly) {
            QString last;
            const auto writeScript = [&](bool refresh) {
                if (!last.isEmpty())
                    QFile::remove(last);
                last = lib.WriteGenerationScript(refresh);
            };
            // The script as the library writes it, as the command writes it, and the
            // writing of its bytes, taken in turn in each round so all three meet the
            // machine alike (its page cache, its other work); five rounds not timed
            // first (the first script of a run also starts the threads it is formatted
            // on, and the first rounds still find the file's pages and the writer's
            // blocks new), then the median of 31 rounds each: a round takes a few
            // milliseconds at 1,000 tables, where a few rounds' median still moves
            // with the machine's other work.
            QStringList progress;
            QByteArray bytes;
            const auto writeBytes = [&] {
                QFile f(folder + QStringLiteral("/bytes.json"));
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(bytes);
                f.close();
                QFile::remove(f.fileName());
            };
            std::vector<double> scripts, commands, writes;
            constexpr int NotTimed = 5, Timed = 31;
            for (int round = 0; round < NotTimed + Timed; ++round) {
                const auto time = [](auto Run) {
                    QElapsedTimer t;
                    t.start();
                    Run();
                    return t.nsecsElapsed() / 1e6;
                };
                const double script = time([&] { writeScript(true); });
                lib.SetProgressCallback([&progress](const QString &Text) { progress << Text; });
                progress.clear();
                const double command = time([&] { writeScript(false); });
                lib.SetProgressCallback(nullptr);
                // The script's peak, before this program reads the bytes it writes as the floor.
                if (round == 0)
                    notePeak(QStringLiteral("generation script"));
                if (bytes.isEmpty()) {
                    QFile f(last);
                    if (f.open(QIODevice::ReadOnly))
                        bytes = f.readAll();
                }
                const double write = time(writeBytes);
                if (round >= NotTimed) {
                    scripts.push_back(script);
                    commands.push_back(command);
                    writes.push_back(write);
                }
            }
            QFile::remove(last);
            const double script = Median(scripts), command = Median(commands), write = Median(writes);
            const auto timed = [](auto Run) {
                Run();
                return Median(Measure(7, Run).Wall) * 1000;
            };
            // What no writer of the script avoids: reading every field's settings and name.
            const double model = timed([&] {
                qint64 sum = 0;
                for (const auto &t : *lib.Database()->Tables())
                    for (const auto &f : *t->Fields()) {
                        const KXPValueStore &stored = f->StoredValues();
                        for (int i = 0; i < stored.Count(); ++i)
                            sum += stored.IdAt(i) + stored.ValueAt(i).typeId();
                        sum += f->Name().size();
                    }
                if (sum == 42)
                    std::printf(" ");
            });
            const QString size = QStringLiteral("(%1 MiB)").arg(bytes.size() / 1048576.0, 0, 'f', 1);
            Line(qPrintable(QStringLiteral("generation script %1").arg(size)), n, script, write, "writing its bytes", 2.0,
                 QStringLiteral("generation script"));
            Line("  as the Generate command writes it", n, command, write, "writing its bytes", 2.0,
                 QStringLiteral("generation script as the Generate command writes it"));
            std::printf("  %-38s %6d tables %9.1f ms   (%.2fx of writing the bytes; %lld progress lines)\n",
                        "  reading the fields' settings alone", n, model, write > 0 ? model / write : 0, qint64(progress.size()));
            bytes.clear();
            bytes.squeeze();
            ResetPeak();
        }

        if (!scriptOnly && !extensionOnly) {
            // Advanced Security with the levels of every table, from its button to shown.
            KXPProject *project = lib.Project();
            project->setUserTable(TableName(0));
            project->setUserNameField(QStringLiteral("field_1"));
            project->setPasswordField(QStringLiteral("field_2"));
            std::vector<double> security;
            for (int r = 0; r < 3; ++r) {
                QElapsedTimer t;
                t.start();
                form.SecurityTab()->SetDialogHook([&](TfrmAdvSecu &Dialog) {
                    QTimer::singleShot(0, &Dialog, [&] {
                        security.push_back(t.nsecsElapsed() / 1e6);
                        Dialog.reject();
                    });
                });
                form.SecurityTab()->btnUserLevelClick();
            }
            form.SecurityTab()->SetDialogHook({});
            if (security.size() == 3)
                Line("advanced security: shown", n, Median(security), budget, "dialog budget", 1.0);
            else
                std::printf("  advanced security did not open: %s\n", qPrintable(dialogs.Texts().join(' ')));
            notePeak(QStringLiteral("advanced security"));

            // The menu editor with an item for each table, from its command to shown.
            for (int t = 1; t <= lib.Database()->TableCount(); ++t) {
                KXPMenuItem item;
                item.Id = t;
                item.Text = item.Url = lib.Database()->TableAt(t)->Name();
                item.CustomUrl = false;
                item.DisplayOrder = t;
                lib.Project()->AddMenuItem(item);
            }
            std::vector<double> menus;
            for (int r = 0; r < 3; ++r) {
                QElapsedTimer t;
                t.start();
                QTimer::singleShot(0, &form, [&] {
                    if (QWidget *dialog = QApplication::activeModalWidget()) {
                        menus.push_back(t.nsecsElapsed() / 1e6);
                        QMetaObject::invokeMethod(dialog, "reject");
                    }
                });
                form.RunCommand(QStringLiteral("dxBarBtnMenuEditor"));
            }
            if (menus.size() == 3)
                Line(qPrintable(QStringLiteral("menu editor: %1 items shown").arg(lib.Project()->MenuItemCount())), n,
                     Median(menus), budget, "dialog budget", 1.0, QStringLiteral("menu editor: an item for each table"));
            else
                std::printf("  the menu editor did not open: %s\n", qPrintable(dialogs.Texts().join(' ')));
            notePeak(QStringLiteral("menu editor"));
        }

        if (!scriptOnly) {
            // The extension manager's settings of a date picker on a date field of every table.
            for (int t = 1; t <= lib.Database()->TableCount(); ++t)
                if (KXPField *f = lib.Database()->TableAt(t)->Fields()->ItemAt(2)) {
                    f->setFldEditTag(QStringLiteral("TEXT"));
                    f->setFldDateTimePicker(true);
                    f->setFldValidate(QStringLiteral("DATE"));
                }
            // Five rounds: the step's time moves with what else the machine does; the
            // best round is the one it disturbed least.
            std::vector<double> extension;
            for (int r = 0; r < 5; ++r) {
                TfrmExtension ext(ctx, &form);
                ext.LoadExtensions();
                int row = -1;
                for (int i = 0; i < ext.Rows().size(); ++i)
                    if (ext.Rows()[i].Name == QLatin1String("DateTimePicker"))
                        row = i;
                if (row < 0) {
                    std::printf("  the date picker extension is not in %sextensions\n", qPrintable(ctx.AppFolder));
                    break;
                }
                ext.SetRowEnabled(row, true);
                ext.SetCurrentRow(row);
                QElapsedTimer t;
                t.start();
                ext.OpenSettingsPage();
                extension.push_back(t.nsecsElapsed() / 1e6);
                if (ext.dgFld->topLevelItemCount() == 0)
                    std::printf("  the date picker's field settings are empty\n");
            }
            if (!extension.empty()) {
                Line("extension settings: a field a table", n, Median(extension), budget, "dialog budget", 1.0);
                const double best = *std::min_element(extension.begin(), extension.end());
                StepTimes[QStringLiteral("extension settings, best round")][n] = best;
                std::printf("  %-38s %6d tables %9.1f ms\n", "  its best round of 5", n, best);
            }
            notePeak(QStringLiteral("extension settings"));
        }

        // Memory: the highest peak of the steps beside the library's open of the file.
        const double floorPeak = LibraryPeakBytes(file, folder);
        const auto highest = std::max_element(peaks.begin(), peaks.end(),
                                              [](const auto &A, const auto &B) { return A.second < B.second; });
        QStringList each;
        for (const auto &[step, bytes] : peaks)
            each << QStringLiteral("%1 %2").arg(step).arg(bytes / 1048576.0, 0, 'f', 0);
        const double peakRatio = floorPeak > 0 ? highest->second / floorPeak : 0;
        std::printf("  %-38s %6d tables %9.1f MB   floor (the library's open, a process) %8.1f MB   ratio %5.2fx   "
                    "goal <= 1.5x: %s\n",
                    qPrintable(QStringLiteral("memory: peak (%1)").arg(highest->first)), n, highest->second / 1048576.0,
                    floorPeak / 1048576.0, peakRatio, peakRatio <= 1.5 ? "ok" : "HIGH");
        std::printf("  %-38s %s (MB)\n", "  peak of each step", qPrintable(each.join(QStringLiteral(", "))));

        form.Project()->CloseProj(false);
        RunToIdle();
        dialogs.Messages.clear();
        QFile::remove(file);
    }
    // Linear: each step's time per table at the largest size run beside that at 10,000.
    for (const auto &[step, times] : StepTimes) {
        const auto base = times.find(10000);
        const int top = times.rbegin()->first;
        if (base == times.end() || top <= 10000 || base->second <= 0)
            continue;
        const double perTable10k = base->second / 10000, perTableTop = times.rbegin()->second / top;
        const double growth = perTableTop / perTable10k;
        std::printf("  linear: %-40s %.2f us per table at %d vs %.2f us at 10,000: %.2fx   goal <= 1.2x: %s\n",
                    qPrintable(step), perTableTop * 1000, top, perTable10k * 1000, growth, growth <= 1.2 ? "ok" : "NOT LINEAR");
    }
    std::printf("peak memory %.1f MB\n", PeakMb());
    TDialogService::Install(nullptr);
    return 0;
}
