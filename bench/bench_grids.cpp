// Designer grid speed: a project of 1,000 tables with 20 fields each. The tables grid
// is filled as the object tree's builder fills it and then refreshed as the Tables
// button does; the fields grid is loaded for one table after another. Then a project
// that loads its tables dynamically, on a SQLite file of 1,500 tables: the Tables
// grid is refreshed as the Tables button does, which reads no table (the number read
// is printed, with what reading them all would have cost). The grids are shown
// (offscreen unless a display is given) so that the views' own work counts.
// Prints each figure (median of several rounds) beside its goal.
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/FieldsGrid.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchdesigner.h"
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

void Line(const char *What, double Ms, double GoalMs)
{
    std::printf("%-44s %9.2f ms   goal < %6.1f ms   %s\n", What, Ms, GoalMs, Ms < GoalMs ? "ok" : "OVER");
}

// The Tables grid of a project that loads its tables dynamically, connected to a
// SQLite file of Count tables of 12 columns: filled as the tree's builder fills it,
// then refreshed as the Tables button does. False when the file or the connection
// could not be made.
bool DynamicProjectGrid(const QString &Folder, int Count)
{
    const QString file = Folder + QStringLiteral("/dynamic.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-dynamic"));
        db.setDatabaseName(file);
        if (!db.open())
            return false;
        QSqlQuery q(db);
        db.transaction();
        for (int t = 0; t < Count; ++t) {
            QString columns = QStringLiteral("id INTEGER PRIMARY KEY");
            for (int c = 1; c < 12; ++c)
                columns += QStringLiteral(", c%1 %2").arg(c).arg(c % 3 ? QStringLiteral("VARCHAR(40)") : QStringLiteral("INTEGER"));
            if (!q.exec(QStringLiteral("CREATE TABLE t%1 (%2)").arg(t, 4, 10, QLatin1Char('0')).arg(columns)))
                return false;
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-dynamic"));

    TAppContext ctx;
    ctx.GeneratorApp = std::make_unique<KXP>();
    KXP &lib = *ctx.GeneratorApp;
    lib.SetConfigFolder(Folder + QStringLiteral("/config-dynamic"));
    lib.NewProject(QStringLiteral("dynamic"));
    lib.Project()->setLoadTablesDynamically(true);
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    c.Name = QStringLiteral("dynamic");
    c.PhysicalPath = file;
    QElapsedTimer e;
    e.start();
    if (!lib.Connect(c)) {
        std::fprintf(stderr, "Connect failed: %s\n", qPrintable(lib.LastError));
        return false;
    }
    std::printf("\nproject of %d tables listed (dynamic loading) in %.1f ms\n", Count, e.nsecsElapsed() / 1e6);
    KXPDatabase *db = lib.Database();
    for (const auto &t : *db->Tables())
        ctx.ProjectObjects.Add(t->TblName(), okTable);
    const auto readCount = [db] {
        int n = 0;
        for (const auto &t : *db->Tables())
            n += t->TblLoaded() ? 1 : 0;
        return n;
    };

    TCurrentObjects cur(ctx);
    TBenchHost host;
    TDesignerState state;
    TBandedGrid grid;
    TTablesGridController tables(ctx, cur, host, state, &grid);
    tables.UpdateTableGridIndexes();
    grid.resize(1200, 700);
    grid.show();
    TTablesGridModel *m = tables.Model();
    m->BeginUpdate(true);
    m->Clear();
    m->AddGroupRows();
    for (int i = 1; i <= db->TableCount(); ++i)
        m->AddObjectRow(*db->TableAt(i));
    m->UpdateAllGroupCheckStates();
    m->EndUpdate();
    QApplication::processEvents();
    // The first refresh alone is what the user waits for after one click: before
    // it read every table.
    e.restart();
    tables.ShowTableGrid();
    QApplication::processEvents();
    const double firstMs = e.nsecsElapsed() / 1e6;
    const int readByGrid = readCount();
    const double showMs = MedianMs(5, [&] {
        tables.ShowTableGrid();
        QApplication::processEvents();
    });
    // What a walk that asks every table for its fields costs on this file.
    e.restart();
    for (const auto &t : *db->Tables())
        t->Fields();
    const double readAllMs = e.nsecsElapsed() / 1e6;

    Line("dynamic, 1,500 tables: first ShowTableGrid", firstMs, 500);
    Line("dynamic, 1,500 tables: ShowTableGrid", showMs, 500);
    std::printf("tables read by the refresh: %d of %d (goal 0)   %s\n", readByGrid, Count, readByGrid == 0 ? "ok" : "OVER");
    std::printf("reading every table (SQLite, for comparison): %.1f ms, %d read\n", readAllMs, readCount());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    Title("the tables grid filled and refreshed, the fields grid loaded table after table (1,000 tables), and the Tables grid of a dynamically loaded project of 1,500 tables", "the goal in milliseconds of each step");
    QTemporaryDir dir;
    constexpr int Tables = 1000, Fields = 20;
    static const int Types[] = {3, 200, 202, 131, 135, 11, 201, 205, 5, 20};

    TAppContext ctx;
    ctx.GeneratorApp = std::make_unique<KXP>();
    ctx.GeneratorApp->SetConfigFolder(dir.filePath(QStringLiteral("config")));
    ctx.GeneratorApp->NewProject(QStringLiteral("bench"));
    TSchema schema;
    for (int t = 0; t < Tables; ++t) {
        TSchemaTable st;
        st.Name = QStringLiteral("table_%1").arg(t, 4, 10, QLatin1Char('0'));
        st.IsView = t % 10 == 9;
        for (int f = 0; f < Fields; ++f) {
            TSchemaField sf;
            sf.Name = QStringLiteral("field_%1").arg(f);
            sf.AdoType = Types[f % 10];
            sf.Size = sf.AdoType == 200 ? 50 : 0;
            sf.PrimaryKey = f == 0;
            sf.Attributes = 0x4;
            st.Fields << sf;
        }
        schema.Tables << st;
    }
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    QElapsedTimer e;
    e.start();
    if (!ctx.GeneratorApp->ApplySchema(c, schema)) {
        std::fprintf(stderr, "ApplySchema failed: %s\n", qPrintable(ctx.GeneratorApp->LastError));
        return 1;
    }
    std::printf("project of %d tables x %d fields built in %.1f ms\n", Tables, Fields, e.nsecsElapsed() / 1e6);
    KXPDatabase *db = ctx.GeneratorApp->Database();
    for (int t = 1; t <= db->TableCount(); t += 3)
        db->TableAt(t)->setTblCaption(QStringLiteral("Caption of %1").arg(t));
    for (const auto &t : *db->Tables())
        ctx.ProjectObjects.Add(t->TblName(), t->Kind() == KXPTableKind::View ? okView : okTable);

    TCurrentObjects cur(ctx);
    TBenchHost host;
    TDesignerState state;
    TBandedGrid tablesGrid, fieldsGrid, unsupGrid;
    TTablesGridController tables(ctx, cur, host, state, &tablesGrid);
    TFieldsGridController fields(ctx, cur, host, state, &fieldsGrid, &unsupGrid);
    tables.UpdateTableGridIndexes();
    fields.UpdateFieldGridIndexes();
    tablesGrid.resize(1200, 700);
    fieldsGrid.resize(1200, 700);
    tablesGrid.show();
    fieldsGrid.show();
    QApplication::processEvents();

    TTablesGridModel *m = tables.Model();
    const auto fill = [&] {
        m->BeginUpdate(true);
        m->Clear();
        m->AddGroupRows();
        for (int i = 1; i <= db->TableCount(); ++i)
            m->AddObjectRow(*db->TableAt(i));
        m->UpdateAllGroupCheckStates();
        m->EndUpdate();
        tables.SetupTableGridColumns();
        QApplication::processEvents(); // the view lays out and paints once
    };
    const double fillMs = MedianMs(7, fill);
    db->Tables()->Select(QStringLiteral("table_0500"));
    const double showMs = MedianMs(7, [&] {
        tables.ShowTableGrid();
        QApplication::processEvents();
    });

    std::vector<double> perTable;
    for (int i = 1; i <= db->TableCount(); i += 25) {
        const QString name = db->TableAt(i)->TblName();
        QElapsedTimer t;
        t.start();
        fields.LoadFieldGrid(name, true);
        fieldsGrid.FitColumns();
        QApplication::processEvents();
        perTable.push_back(t.nsecsElapsed() / 1e6);
    }
    const double fieldsMs = Median(perTable);
    const double fieldsMax = *std::max_element(perTable.begin(), perTable.end());

    std::printf("\n");
    Line("tables grid: fill 1,000 object rows", fillMs, 200);
    Line("tables grid: ShowTableGrid (refresh + fit)", showMs, 200);
    Line("fields grid: LoadFieldGrid of one table", fieldsMs, 20);
    Line("fields grid: slowest of 40 tables", fieldsMax, 20);
    std::printf("rows in the tables grid: %d, peak memory %.1f MB\n", m->RowCount(), PeakMb());
    if (!DynamicProjectGrid(dir.path(), 1500)) {
        std::fprintf(stderr, "the dynamically loaded project could not be made\n");
        return 1;
    }
    return 0;
}
