// Tables grid commands over a project of 1,000 tables: a click on a group row's
// check-box cell (every object of the group set and its cell written), and a
// reorder inside that group (rows moved, the group's order numbers handed out again
// and the library's list sorted). Prints each figure beside its goal.
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/DesignerRules.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include "benchdesigner.h"
#include "../tests/testschema.h"
#include <cstdio>
#include <vector>

namespace {

// Judges the median rather than the mean, so one slow round among nine doesn't decide the verdict.
// The test is strict: a median of exactly 50 ms against a goal of 50 prints OVER.
void Line(const char *What, const std::vector<double> &Ms, double GoalMs)
{
    const double m = Median(Ms);
    std::printf("%-48s %9.2f ms (median of %zu)   goal < %6.1f ms   %s\n", What, m, Ms.size(), GoalMs,
                m < GoalMs ? "ok" : "OVER");
}

} // namespace

// Setup stays outside the timers; only the two loops of nine rounds are measured. A missed goal
// shows only as OVER in the text: the exit code is 1 when the schema can't be applied and 0
// otherwise.
int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. An explicit
    // platform or an X display is left in charge.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Title("tables grid group check box and reorder over 1,000 tables", "the goal in milliseconds of each step");
    // Declared before ctx so that it is destroyed after it: the config folder exists for as long
    // as the library does.
    QTemporaryDir dir;
    constexpr int Tables = 1000;
    TAppContext ctx;
    ctx.GeneratorApp = std::make_unique<KXP>();
    ctx.GeneratorApp->SetConfigFolder(dir.filePath(QStringLiteral("config")));
    ctx.GeneratorApp->NewProject(QStringLiteral("bench"));
    TSchema schema;
    // Zero-padded to four digits, so text order equals number order: 7 gives table_0007, 999 gives
    // table_0999.
    for (int t = 0; t < Tables; ++t)
        schema.Tables << WideTable(QStringLiteral("table_%1").arg(t, 4, 10, QLatin1Char('0')), 10, false);
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    if (!ctx.GeneratorApp->ApplySchema(c, schema)) {
        std::fprintf(stderr, "ApplySchema failed: %s\n", qPrintable(ctx.GeneratorApp->LastError));
        return 1;
    }
    KXPDatabase *db = ctx.GeneratorApp->Database();
    for (const auto &t : *db->Tables())
        ctx.ProjectObjects.Add(t->TblName(), okTable);

    TCurrentObjects cur(ctx);
    TBenchHost host;
    TDesignerState state;
    TBandedGrid grid;
    TTablesGridController tables(ctx, cur, host, state, &grid);
    tables.UpdateTableGridIndexes();
    TTablesGridModel *m = tables.Model();
    m->BeginUpdate(true);
    m->AddGroupRows();
    // TableAt counts from 1, hence the inclusive upper bound.
    for (int i = 1; i <= db->TableCount(); ++i)
        m->AddObjectRow(*db->TableAt(i));
    m->UpdateAllGroupCheckStates();
    m->EndUpdate();
    grid.resize(1200, 700);
    grid.show();
    grid.ExpandGroups();
    // Handles the pending show and layout events now, so the first timed click doesn't pay for
    // them.
    QApplication::processEvents();
    db->Tables()->Select(QStringLiteral("table_0500"));

    TGridRow *group = m->GroupRow(ObjectGroups::Tables);
    std::vector<double> click, reorder;
    for (int round = 0; round < 9; ++round) {
        QElapsedTimer e;
        e.start();
        tables.tlTablesMouseUp(group, m->Col(colGridAdd));
        // Inside the timed span, so repaints the click has queued count too.
        QApplication::processEvents();
        click.push_back(e.nsecsElapsed() / 1e6);
    }
    for (int round = 0; round < 9; ++round) {
        // The last row to the top, then the end of the drag.
        TGridRow *last = group->Children.back().get();
        // Both ends are read again each round, because the previous drop changed which rows stand
        // there.
        TGridRow *first = group->Children.front().get();
        QElapsedTimer e;
        e.start();
        tables.tlTablesDragDrop({last}, first);
        tables.tlTablesEndDrag();
        QApplication::processEvents();
        reorder.push_back(e.nsecsElapsed() / 1e6);
    }
    std::printf("tables grid of %d tables\n", Tables);
    Line("group click (Grid Add on 1,000 tables)", click, 100);
    Line("reorder in a group of 1,000", reorder, 50);
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
