// The multi-language caption editor as the user meets it: a project of 20 fields a
// table with three languages, the editor opened by its command and shown, then the
// property list clicked to "Field Captions" and back to "Table Captions". Each step
// is timed until the editor has painted itself (the property loaded, the grid laid
// out and drawn), median of 3, at 1,000, 10,000 and 50,000 tables:
//   switch to field captions      goal: 100 ms at 1k, 300 ms at 10k, in proportion above
//   switch back to table captions goal: the same
// and the growth from 10,000 to 50,000 tables against 5x (linear).
//
//   bench_captions [tables ...]   default 1000 10000 50000
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "designer/Captions.h"
#include "genlib/KXP.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include "benchutil.h"
#include "benchproject.h"
#include "benchwindow.h"
#include <cstdio>
#include <map>

namespace {

constexpr int FieldsPerTable = 20;
const char *const LanguageFiles = "english.xml,french.xml,german.xml";

QString MakeProject(const QString &Folder, int Tables)
{
    KXP lib;
    const QString name = QStringLiteral("captions%1").arg(Tables);
    if (!ApplyWideSchema(lib, Folder, name, Tables, FieldsPerTable))
        return QString();
    KXPProject *p = lib.Project();
    p->setAutoSynchronize(false);
    p->setMultiLanguage(true);
    p->setLanguageFiles(QString::fromLatin1(LanguageFiles));
    return SaveBenchProject(lib, Folder, name);
}

// Everything the switch has posted is run and the editor painted as a whole.
void Painted(QWidget &Editor)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    Editor.repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double Goal(int Tables) { return Tables <= 1000 ? 100 : 300.0 * std::max(1.0, Tables / 10000.0); }

void Line(const char *What, int Tables, double Ms)
{
    const double goal = Goal(Tables);
    std::printf("  %-32s %6d tables %9.1f ms   goal < %7.1f ms: %s\n", What, Tables, Ms, goal, Ms < goal ? "ok" : "SLOW");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = QByteArray(argv[i]).toInt(); n > 0)
            sizes << n;
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    QTemporaryDir dir;
    const QString folder = dir.path();
    TBenchSession session(folder);
    TScriptedDialogService &dialogs = session.Dialogs;

    Title("the caption editor shown with three languages: a click on \"Field Captions\" and back on \"Table Captions\", "
          "each until the editor has painted",
          "the budget of a dialog (100 ms at 1,000 tables, 300 ms at 10,000, in proportion above)");
    std::printf("%d fields a table, languages %s, median of 3.\n", FieldsPerTable, LanguageFiles);
    TAppContext ctx;
    TMainForm form(&ctx);
    if (!session.ShowWindow(ctx, form, folder, BenchAppFolder()))
        return 1;

    std::map<int, double> toFields, toTables;
    for (const int n : sizes) {
        const QString file = MakeProject(folder, n);
        if (file.isEmpty()) {
            std::printf("project of %d tables not written\n", n);
            return 1;
        }
        // The question whether to save the project before is answered No.
        form.Project()->MRUListClick(file);
        dialogs.Messages.removeIf([](const auto &M) { return M.Text.startsWith(QStringLiteral("Do you want to save")); });
        RunToIdle();
        if (!ctx.GeneratorApp->ProjectOpen() || !dialogs.Messages.isEmpty()) {
            std::printf("the window did not open %s: %s\n", qPrintable(file), qPrintable(dialogs.Texts().join(' ')));
            return 1;
        }
        std::vector<double> fields, tables;
        int languages = 0, rows = 0;
        form.OnCaptionsShown = [&](TfrmCaptions &Editor) {
            Editor.resize(1000, 700);
            Editor.show();
            Painted(Editor);
            languages = int(Editor.Languages().size());
            for (int r = 0; r < 3; ++r) {
                QElapsedTimer t;
                t.start();
                Editor.SelectProperty(QStringLiteral("Field Captions"));
                Painted(Editor);
                fields.push_back(t.nsecsElapsed() / 1e6);
                rows = Editor.Grid->model()->rowCount();
                t.start();
                Editor.SelectProperty(QStringLiteral("Table Captions"));
                Painted(Editor);
                tables.push_back(t.nsecsElapsed() / 1e6);
            }
            QTimer::singleShot(0, &Editor, &QDialog::reject);
        };
        form.dxBarBtnCaptionEditorClick();
        form.OnCaptionsShown = nullptr;
        if (fields.empty()) {
            std::printf("  the caption editor did not open: %s\n", qPrintable(dialogs.Texts().join(' ')));
            return 1;
        }
        if (languages != 3 || rows != n)
            std::printf("  the editor showed %d languages and %d objects, not 3 and %d\n", languages, rows, n);
        toFields[n] = Median(fields);
        toTables[n] = Median(tables);
        Line("switch to field captions", n, toFields[n]);
        Line("switch back to table captions", n, toTables[n]);
        std::fflush(stdout);
    }
    // Growth: no step may grow faster than the tables.
    if (toFields.count(10000) && toFields.count(50000)) {
        for (const auto &[what, times] : {std::pair{"switch to field captions", &toFields}, std::pair{"switch back to table captions", &toTables}}) {
            const double growth = times->at(50000) / times->at(10000);
            std::printf("  %-32s 10,000 -> 50,000 tables grows %.2fx   goal <= 5.0x (linear): %s\n", what, growth,
                        growth <= 5.0 ? "ok" : "SLOW");
        }
    }
    std::printf("peak memory %.0f MB\n", PeakMb());
    return 0;
}
