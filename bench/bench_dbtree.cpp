// Object tree speed: a database of 2,000 tables and views with 30 fields each is
// put into the tree (with the view showing it) and cleared again. Prints each
// figure beside its goal.
#include "core/AppContext.h"
#include "widgets/DbTree.h"
#include "genlib/KXP.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>
#include "benchutil.h"
#include "../tests/testschema.h"
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

// Measures how long the object tree takes to fill and to clear, against fixed goals. A generated
// schema is applied to a new project, then a tree controller bound to a visible view is driven by
// repeated rounds, whose sorted times give a median in seconds. The round count must be at least
// 1, as the middle element is read unconditionally. A missed goal only prints SLOW; the exit code
// is 1 only when the schema is not applied.
template <class F> static double MedianSeconds(int Rounds, F Run)
{
    std::vector<double> t;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        Run();
        t.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(t.begin(), t.end());
    // Five rounds give index 2, the third smallest; an even count would take the upper of the two
    // middle times.
    return t[t.size() / 2];
}

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, which picks the platform plugin; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Title("the object tree filled with 2,000 tables and views of 30 fields and cleared", "the goal in milliseconds of each step");
    QTemporaryDir dir;
    TAppContext ctx;
    ctx.GeneratorApp = std::make_unique<KXP>();
    ctx.GeneratorApp->SetConfigFolder(dir.path());
    ctx.GeneratorApp->NewProject(QStringLiteral("bench"));
    TSchema schema;
    const int tables = 2000, fields = 30;
    for (int t = 0; t < tables; ++t) {
        schema.Tables.append(WideTable(QStringLiteral("table_%1").arg(t, 4, 10, QLatin1Char('0')), fields, t % 10 == 0));
    }
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.Name = QStringLiteral("BENCH.DB");
    if (!ctx.GeneratorApp->ApplySchema(c, schema)) {
        std::printf("schema not applied: %s\n", qPrintable(ctx.GeneratorApp->LastError));
        return 1;
    }
    TDbTreeController tree(ctx);
    QTreeView view;
    view.resize(300, 600);
    view.show();
    tree.SetView(&view);
    const double build = MedianSeconds(5, [&] {
        tree.BrowseData();
        // Runs the events the rebuild posted, so the view's share of the work falls inside the
        // timing.
        QCoreApplication::processEvents();
    });
    const double clear = MedianSeconds(5, [&] {
        tree.BrowseData();
        tree.ClearTree();
        QCoreApplication::processEvents();
    });
    // Worked out from the constants, not counted in the tree: 2,000 * 31 + 7 = 62,007.
    std::printf("objects %d, fields %d, nodes %d\n", tables, tables * fields, tables * (fields + 1) + 7);
    std::printf("%-28s %7.3f s (median of 5)   goal < 1.0 s: %s\n", "build and lay out", build, build < 1.0 ? "ok" : "SLOW");
    std::printf("%-28s %7.3f s (median of 5, build included)   goal < 1.5 s: %s\n", "build and clear", clear,
                clear < 1.5 ? "ok" : "SLOW");
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
