// Fields grid editing speed: one table of 200 fields shown in the fields grid, each
// check box of one column clicked once and the column set for all rows ("Select
// all"); then a project of 1,000 tables, where "Select all" runs on the fields grid of
// each table in turn and every object's generate flag is set at once. Prints each
// figure (median of several rounds) beside its goal.
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/FieldsGrid.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "benchdesigner.h"
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Only prints: an OVER verdict doesn't change the exit code. The comparison is strict, so a step
// that takes exactly GoalMs counts as OVER.
void Line(const char *What, double Ms, double GoalMs)
{
    std::printf("%-52s %9.2f ms   goal < %6.1f ms   %s\n", What, Ms, GoalMs, Ms < GoalMs ? "ok" : "OVER");
}

TSchema MakeSchema(int Tables, int Fields)
{
    // Field f takes entry f % 10, so 200 fields hold each type 20 times and 20 fields hold each
    // twice. field_0, the primary key, always gets the first entry, 3.
    static const int Types[] = {3, 200, 202, 131, 135, 11, 201, 205, 5, 20};
    TSchema schema;
    for (int t = 0; t < Tables; ++t) {
        TSchemaTable st;
        // Padded to four digits, so t = 0 gives "table_0000", the name the first run passes to
        // LoadFieldGrid. Change both together.
        st.Name = QStringLiteral("table_%1").arg(t, 4, 10, QLatin1Char('0'));
        for (int f = 0; f < Fields; ++f) {
            TSchemaField sf;
            sf.Name = QStringLiteral("field_%1").arg(f);
            sf.AdoType = Types[f % 10];
            sf.PrimaryKey = f == 0;
            sf.Attributes = 0x4;
            st.Fields << sf;
        }
        schema.Tables << st;
    }
    return schema;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, because Qt picks its platform plugin there. A
    // platform or display that is already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Title("fields grid editing: check boxes clicked and \"Select all\" on 200 fields and on 1,000 tables", "the goal in milliseconds of each step");
    QTemporaryDir dir;
    TScriptedDialogService dialogs;
    dialogs.DefaultResult = mrOk;
    TDialogService::Install(&dialogs);

    // Builds a fresh project, controller and grid for each call and hands them to Measure by
    // reference. They are locals of this call, so Measure must not keep them after it returns.
    const auto run = [&](int Tables, int Fields, const auto &Measure) {
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        ctx.GeneratorApp->SetConfigFolder(dir.filePath(QStringLiteral("config")));
        ctx.GeneratorApp->NewProject(QStringLiteral("bench"));
        ctx.ConnectionDisplayName = QStringLiteral("bench");
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        if (!ctx.GeneratorApp->ApplySchema(c, MakeSchema(Tables, Fields))) {
            std::fprintf(stderr, "ApplySchema failed\n");
            std::exit(1);
        }
        TCurrentObjects cur(ctx);
        TBenchHost host;
        TDesignerState state;
        TBandedGrid grid, unsup;
        TFieldsGridController fields(ctx, cur, host, state, &grid, &unsup);
        fields.UpdateFieldGridIndexes();
        grid.resize(1200, 700);
        grid.show();
        // Handles the events of the first show here, so that they don't fall into the first timed
        // step.
        QApplication::processEvents();
        Measure(ctx, cur, host, fields, grid);
    };

    run(1, 200, [](TAppContext &, TCurrentObjects &, TDesignerHost &, TFieldsGridController &F, TBandedGrid &G) {
        F.LoadFieldGrid(QStringLiteral("table_0000"), true);
        TFieldsGridModel *m = F.Model();
        const int col = m->Col(colList);
        // FieldGridSetAll below is given a value but no column, so the focus has to be on List
        // before it runs.
        G.SetFocusedColumn(col);
        // One sample is a whole pass over the rows plus one round of events: the goal of 100 ms
        // covers 200 clicks, or 0.5 ms each.
        const double clicks = MedianMs(5, [&] {
            for (int r = 0; r < m->TopRowCount(); ++r)
                F.tlFieldsMouseUp(m->TopRow(r), col);
            QApplication::processEvents();
        });
        Line("click List on each of 200 fields", clicks, 100);
        bool value = false;
        const double all = MedianMs(9, [&] {
            // Flipped each round (true, false, true and so on), so that a round doesn't set the
            // value the round before it left.
            value = !value;
            F.FieldGridSetAll(value);
            QApplication::processEvents();
        });
        Line("Select all on List, 200 fields", all, 100);
    });

    run(1000, 20, [](TAppContext &Ctx, TCurrentObjects &, TDesignerHost &, TFieldsGridController &F, TBandedGrid &G) {
        KXPDatabase *db = Ctx.GeneratorApp->Database();
        std::vector<double> perTable;
        // TableAt counts from 1, hence the inclusive upper bound.
        for (int i = 1; i <= db->TableCount(); ++i) {
            F.LoadFieldGrid(db->TableAt(i)->TblName(), true);
            G.SetFocusedColumn(F.Model()->Col(colSearch));
            QElapsedTimer e;
            // Started after the load and the focus change, so only setting the column and the
            // events that follow are timed.
            e.start();
            F.FieldGridSetAll(true);
            QApplication::processEvents();
            perTable.push_back(e.nsecsElapsed() / 1e6);
        }
        Line("Select all on Search, median of 1,000 tables", Median(perTable), 100);
        Line("Select all on Search, slowest of 1,000 tables", *std::max_element(perTable.begin(), perTable.end()), 100);
    });
    std::printf("peak memory %.1f MB\n", PeakMb());
    // Uninstalled while dialogs, a local of main, still exists.
    TDialogService::Install(nullptr);
    return 0;
}
