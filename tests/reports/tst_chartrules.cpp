// The window-free chart rules and the library's chart, trendline, extension
// property and dashboard members, with their trip through the project file and
// the generation script.
#include "testmain.h"
#include "testsupport_reports.h"
#include "core/AppContext.h"
#include "genlib/KXP.h"
#include "reports/ChartRules.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A project with one table "sales" (region text, year integer, amount numeric).
void MakeProject(KXP &Lib, const QString &ConfigDir)
{
    // The three fields serve as category, series and value in the tests below. Callers pass a
    // configuration folder of their own under Env.Dir, c1 to c7, so one test does not meet the
    // settings of another.
    MakeOneTableProject(Lib, ConfigDir, QStringLiteral("shop"), QStringLiteral("shop.db"), QStringLiteral("sales"),
                        {{QStringLiteral("region"), 202}, {QStringLiteral("year"), 3}, {QStringLiteral("amount"), 131}});
}
}
// Checks the chart rules at two levels. The first tests call the free functions on plain values or
// on an extension definition built in memory. The later ones build a project with MakeProject, put
// reports on its "sales" table with AddReportOn, change charts, dashboards and menus, and read the
// result back from the objects, the reopened file or the generation script. The tests share just
// Env and the chart types in Ctx, and each project test makes its own KXP, so they do not depend
// on each other's order.
class TestChartRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    TAppContext Ctx;

private slots:
    // Qt Test calls this once, before the first test, so the type list is filled by the time
    // registryLists and rowsPerType wrap it in a TChartTypeRegistry.
    void initTestCase() { Ctx.RegisterChartTypes(); }

    void registryLists()
    {
        TChartTypeRegistry r(Ctx.ChartTypes);
        // Both the number and the order of the names are fixed here, so adding a type or moving
        // one within the first three means changing these lines too.
        QCOMPARE(r.Names().size(), 16);
        QCOMPARE(r.Names().first(), QStringLiteral("Column 2D Chart"));
        QCOMPARE(r.Names().at(2), QStringLiteral("Pie 2D Chart"));
        QVERIFY(!r.IsMultiSeries(1001));
        // The kinds nest: 3001 has several series but is no combination, 4021 is a combination
        // without a second Y axis, and 4031 has the second axis.
        QVERIFY(r.IsMultiSeries(3001) && !r.IsCombination(3001));
        QVERIFY(r.IsMultiSeries(4021) && r.IsCombination(4021) && !r.IsDualY(4021));
        QVERIFY(r.IsDualY(4031));
        QCOMPARE(r.Code(QStringLiteral("Stacked Bar 2D Chart")), 3004);
        // An unknown code gives an empty name. 5099 has no name in the registry, yet ChartRowsFor
        // still knows it as the candlestick type in the test below.
        QCOMPARE(r.Name(5099), QString());
    }

    void rowsPerType_data()
    {
        // The third column spells the expected rows as letters. The test compares all nine flags,
        // so a letter left out is a demand that the row be hidden, not a value left unchecked.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("seriesType");
        QTest::addColumn<QString>("shown"); // V value, N name, C candlestick, S series group, T series type, F series field, L series fields, 2 title 2, X forced
        QTest::newRow("column") << 1001 << 0 << "V";
        QTest::newRow("candlestick") << 5099 << 0 << "NC";
        // With series type 0 a multi-series chart takes one value field and splits it by a series
        // field, hence V and F. With series type 1 in the next row both give way to L, the list of
        // fields.
        QTest::newRow("multi, series field") << 2001 << 0 << "VSTF";
        QTest::newRow("multi, per field") << 2001 << 1 << "STL";
        // 4021 is given series type 0 and still shows the per-field list. Since the choice is
        // forced (X), the series type row (T) is hidden as well.
        QTest::newRow("4021 forces per field") << 4021 << 0 << "SLX";
        // Dual Y follows the same forced layout as 4021 and adds the row for the second axis
        // title.
        QTest::newRow("dual y") << 4031 << 1 << "SL2X";
    }
    void rowsPerType()
    {
        QFETCH(int, type);
        QFETCH(int, seriesType);
        QFETCH(QString, shown);
        // The type code alone does not decide the rows: 2001 gives VSTF or STL depending on
        // seriesType, so both values go in.
        const TChartRows r = ChartRowsFor(TChartTypeRegistry(Ctx.ChartTypes), type, seriesType);
        QCOMPARE(r.ValueField, shown.contains(QLatin1Char('V')));
        QCOMPARE(r.NameField, shown.contains(QLatin1Char('N')));
        QCOMPARE(r.Candlestick, shown.contains(QLatin1Char('C')));
        QCOMPARE(r.SeriesCategory, shown.contains(QLatin1Char('S')));
        QCOMPARE(r.SeriesType, shown.contains(QLatin1Char('T')));
        QCOMPARE(r.SeriesField, shown.contains(QLatin1Char('F')));
        QCOMPARE(r.SeriesColumns, shown.contains(QLatin1Char('L')));
        QCOMPARE(r.Title2, shown.contains(QLatin1Char('2')));
        QCOMPARE(r.ForceSeriesPerField, shown.contains(QLatin1Char('X')));
    }

    void colorsAndPalette_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // The stored form is six hex digits in upper case without "#". The short form doubles each
        // digit: #0f0 becomes 00, FF, 00.
        QTest::newRow("hash") << "#ff8000" << "FF8000";
        QTest::newRow("bare") << "00ff00" << "00FF00";
        QTest::newRow("short") << "#0f0" << "00FF00";
        QTest::newRow("empty") << "" << "";
        // Text that is not hex is stored as empty, even a known colour name. Palettes differ: they
        // keep names, as paletteSplitsAtBarsOnly shows.
        QTest::newRow("not a colour") << "red" << "";
    }
    void colorsAndPalette()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QCOMPARE(ChartColorToStore(text), stored);
        // Stored digits must come back unchanged, or a colour would alter each time its row is
        // shown and saved. The two rows with an empty result are left out of this check.
        if (!stored.isEmpty())
            QCOMPARE(ChartColorToRow(stored), stored);
        // The row shows the stored digits without "#", in upper case.
        if (!stored.isEmpty())
            QCOMPARE(ChartColorToRow(QLatin1Char('#') + stored.toLower()), stored);
    }

    void paletteSplitsAtBarsOnly()
    {
        // Unlike a single chart colour, a palette entry keeps its "#" and its letter case, because
        // splitting does not convert it.
        QCOMPARE(SplitPalette(QStringLiteral("#ff0000|#00ff00")), (QStringList{QStringLiteral("#ff0000"), QStringLiteral("#00ff00")}));
        // Blanks belong to a colour (a named colour with a blank stays whole).
        QCOMPARE(SplitPalette(QStringLiteral(" light blue |  |#000000")), (QStringList{QStringLiteral("light blue"), QStringLiteral("#000000")}));
        // Joining trims the entries and drops empty ones, as splitting does, so the text holds no
        // "||" or stray blanks.
        QCOMPARE(JoinPalette({QStringLiteral(" #ff0000 "), QString(), QStringLiteral("#00ff00")}), QStringLiteral("#ff0000|#00ff00"));
        QVERIFY(IsChartColorRow(QStringLiteral("rTrendlineColor1")) && IsChartColorRow(QStringLiteral("rChartBgColor")));
        // The palette row holds a whole "|" list, so it must not count as a row for one colour,
        // even though its name contains "Color".
        QVERIFY(!IsChartColorRow(QStringLiteral("rChartColorPalette")));
    }

    void codedTexts()
    {
        QCOMPARE(ChartPositionText(3), QStringLiteral("Right"));
        // Codes and texts outside the tables raise no error: an unknown position code gives empty
        // text, and an unknown series type text falls back to code 0.
        QCOMPARE(ChartPositionText(9), QString());
        QCOMPARE(ChartPositionCode(QStringLiteral("Bottom")), 4);
        QCOMPARE(ChartSortTypeText(7), QStringLiteral("NO SORT"));
        QCOMPARE(ChartSortTypeCode(QStringLiteral("RUN TIME")), 5);
        QCOMPARE(ChartSeriesTypeCode(QStringLiteral("anything")), 0);
    }

    void optionCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("caption");
        // "options." is cut first, then the category if it is the next part of the name. Here the
        // next part is "plugins" and the category is "Title", so nothing more goes.
        QTest::newRow("rest kept") << "options.plugins.title.text" << "Title" << "plugins.title.text";
        // "Plugins" matches "plugins" in spite of the letter case, so that part is cut too and
        // "title.text" remains.
        QTest::newRow("category cut") << "options.plugins.title.text" << "Plugins" << "title.text";
        QTest::newRow("no dot") << "responsive" << "General" << "responsive";
    }
    void optionCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, caption);
        QCOMPARE(ChartOptionCaption(name, category), caption);
    }

    void optionsFromDefinition()
    {
        IXMLQvextensionType ext;
        auto &attrs = ext.Project().Database().Table().Chart().AttributeList();
        // A null type or category skips its setter, so the attribute really lacks that member
        // instead of holding an empty one. This is what lets the test see the defaults.
        const auto add = [&](const char *Name, const char *Type, const char *Category) {
            auto &a = attrs.Add();
            a.SetName(QString::fromLatin1(Name));
            if (Type)
                a.SetType(QString::fromLatin1(Type));
            if (Category)
                a.SetCategory(QString::fromLatin1(Category));
        };
        add("options.legend.display", "Boolean", "Legend");
        add("options.font_family", nullptr, nullptr);
        // Repeats the first name with another type and category. Four attributes go in and three
        // options come out; the first one wins, so L[0] keeps the category "Legend".
        add("options.legend.display", "Integer", "Other");
        add("options.title.fontColor", "Color", "Title");
        const QList<TChartOption> L = ChartOptionsOf(ext);
        QCOMPARE(L.size(), 3);
        QCOMPARE(L[0].Category, QStringLiteral("Legend"));
        // An attribute without a category is filed under "General".
        QCOMPARE(L[1].Category, QStringLiteral("General"));
        // A name with "_" keeps its own name for storing.
        QCOMPARE(L[1].Name, QStringLiteral("options.font_family"));
        // The row name turns dots into "_". From options_font_family alone nobody could tell which
        // "_" was a dot, so the option carries both names, and Name is the one to store under.
        QCOMPARE(L[1].RowName, QStringLiteral("options_font_family"));
        // The colour option is marked with Tag 1. Its value is converted like a chart colour:
        // #a0b0c0 is stored as A0B0C0.
        QCOMPARE(L[2].Tag, 1);
        QCOMPARE(ChartOptionToStore(L[2], QStringLiteral("#a0b0c0")), QStringLiteral("A0B0C0"));
        QCOMPARE(ChartOptionToRow(L[2], QStringLiteral("A0B0C0")), QStringLiteral("A0B0C0"));
        // A Boolean option shows "1" as it is, but a value such as "yes" becomes blank instead of
        // reaching the row.
        QCOMPARE(ChartOptionToRow(L[0], QStringLiteral("yes")), QString());
        QCOMPARE(ChartOptionToRow(L[0], QStringLiteral("1")), QStringLiteral("1"));
    }

    void newNamesMovesAndCopies()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c1")));
        KXPTable *t = AddReportOn(lib, QStringLiteral("Report1"), QStringLiteral("sales"));
        QVERIFY(t);
        QCOMPARE(t->Fields()->Count(), 3); // the source's fields
        QCOMPARE(GetNewChartName(t), QStringLiteral("Chart1"));
        QVERIFY(lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1")));
        QVERIFY(lib.AddChart(QStringLiteral("Chart3"), QStringLiteral("Report1")));
        // The lowest free number is taken, not the highest plus one: with Chart1 and Chart3
        // present, the new name is Chart2.
        QCOMPARE(GetNewChartName(t), QStringLiteral("Chart2"));
        QVERIFY(lib.AddChart(QStringLiteral("Chart2"), QStringLiteral("Report1")));
        // True moves a chart up and false moves it down. Chart1 is already first, so moving up
        // returns false and changes nothing.
        QVERIFY(!MoveChart(*t, QStringLiteral("Chart1"), true));
        QVERIFY(MoveChart(*t, QStringLiteral("Chart1"), false));
        // The charts were added as 1, 3, 2. Moving Chart1 down one place swaps it with Chart3.
        QCOMPARE(t->Charts()->Names(), (QStringList{QStringLiteral("Chart3"), QStringLiteral("Chart1"), QStringLiteral("Chart2")}));
        // Order is renumbered from 1 to agree with the position in the list, so Chart3 now has 1
        // and Chart2, still last, has 3.
        QCOMPARE(t->Charts()->Item(QStringLiteral("Chart3"))->Order(), 1);
        QCOMPARE(t->Charts()->Item(QStringLiteral("Chart2"))->Order(), 3);

        KXPChart *c = t->Charts()->Item(QStringLiteral("Chart1"));
        c->setChartType(2001);
        // A trendline and an extension property are held apart from the plain settings, so the
        // copy is checked for all three kinds of content.
        c->AddTrendline()->setColor(QStringLiteral("FF0000"));
        c->SetExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("options.title.text"), QStringLiteral("Sales"));
        // Mind the argument order: AddChart and CopyChart take the report last, while RenameChart
        // and RemoveChart take it first. All are strings, so the compiler does not notice a swap.
        KXPChart *copy = lib.CopyChart(QStringLiteral("Chart1"), QStringLiteral("Chart4"), QStringLiteral("Report1"));
        QVERIFY(copy);
        QCOMPARE(copy->ChartType(), 2001);
        QCOMPARE(copy->TrendlineCount(), 1);
        QCOMPARE(copy->ExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("options.title.text")), QStringLiteral("Sales"));
        // The copy goes to the end, behind the three charts already there.
        QCOMPARE(copy->Order(), 4);
        // A missing source gives null and leaves the reason in LastError.
        QVERIFY(!lib.CopyChart(QStringLiteral("Nope"), QStringLiteral("Chart5"), QStringLiteral("Report1")));
        QVERIFY(!lib.LastError.isEmpty());

        // A dashboard's items follow a renamed chart and a renamed report.
        KXPTable *d = lib.AddReport(QStringLiteral("Dashboard1"), QString());
        d->setTblReportType(QStringLiteral("dashboard"));
        QVERIFY(d->AddDashboardItem(QStringLiteral("Item1"), QStringLiteral("Chart"), QStringLiteral("Report1"), QStringLiteral("Chart4"), 300, 200));
        // "Pie" is not a kind of dashboard item, so the call fails. The blank chart name and the
        // zeros are not the cause: a "Table" item with the same values is accepted further down.
        QVERIFY(!d->AddDashboardItem(QStringLiteral("Item2"), QStringLiteral("Pie"), QStringLiteral("Report1"), QString(), 0, 0));
        QVERIFY(lib.RenameChart(QStringLiteral("Report1"), QStringLiteral("Chart4"), QStringLiteral("Totals")));
        // Chart names clash without regard to case: "chart1" is refused because Chart1 exists.
        QVERIFY(!lib.RenameChart(QStringLiteral("Report1"), QStringLiteral("Totals"), QStringLiteral("chart1")));
        QVERIFY(lib.Project()->RenameTable(QStringLiteral("Report1"), QStringLiteral("Sales Report")));
        // Dashboard items are counted from 1. This one was added with Chart4 on Report1, so both
        // of its names must have been rewritten by the two renames.
        QCOMPARE(d->GetDashboardItem(1)->ChartName, QStringLiteral("Totals"));
        QCOMPARE(d->GetDashboardItem(1)->TableName, QStringLiteral("Sales Report"));
        // The report has to be addressed by its new name here, while the pointer t still reaches
        // the same table. With Chart3 gone, Chart1 moves from order 2 to 1.
        QVERIFY(lib.RemoveChart(QStringLiteral("Sales Report"), QStringLiteral("Chart3")));
        QCOMPARE(t->Charts()->Item(QStringLiteral("Chart1"))->Order(), 1);
    }

    // A renamed report is still found by the charts and fields that drill down into
    // it and by the menu items that open it or one of its charts.
    void renamedReportFollowedByDrillDownsAndMenu()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c6")));
        KXPTable *detail = AddReportOn(lib, QStringLiteral("Report1"), QStringLiteral("sales"));
        QVERIFY(detail);
        detail->setTblReportType(QStringLiteral("summary"));
        QVERIFY(lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1")));
        KXPTable *master = AddReportOn(lib, QStringLiteral("Report2"), QStringLiteral("sales"));
        QVERIFY(master);
        master->setTblReportType(QStringLiteral("summary"));
        KXPChart *drill = lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report2"));
        // Written in lower case on purpose: references are matched without regard to case, and the
        // rename must replace this one too.
        drill->setDetailReport(QStringLiteral("report1"));
        master->Fields()->Item(QStringLiteral("region"))->setFldDrillDownReport(QStringLiteral("Report1"));
        // "Report10" begins with "Report1". It must survive the rename, which shows that whole
        // names are compared and not prefixes.
        master->Fields()->Item(QStringLiteral("year"))->setFldDrillDownReport(QStringLiteral("Report10"));
        struct TCase {
            const char *Url;
            bool Custom;
            const char *After;
        };
        // The rule behind the rows: a plain name follows the rename unless it is marked custom,
        // and a "report|chart" address follows it either way. In the latter the part before "|"
        // decides, so Report2|Chart1 stays although the chart name is the same.
        const TCase cases[] = {
            {"Report1", false, "Sales Report"},              // the page of the report
            {"Report1|Chart1", true, "Sales Report|Chart1"}, // one of its charts
            {"Report1|Chart1", false, "Sales Report|Chart1"},
            {"Report1", true, "Report1"},                    // an address the user typed
            {"Report10", false, "Report10"},                 // another object
            {"Report2|Chart1", true, "Report2|Chart1"},
        };
        int id = 0;
        for (const TCase &c : cases) {
            KXPMenuItem item;
            // Ids run from 1 in the order of the table, so the item at position i + 1 belongs to
            // cases[i] when the results are compared below.
            item.Id = ++id;
            item.Text = QString::number(id);
            item.Url = QString::fromLatin1(c.Url);
            item.CustomUrl = c.Custom;
            QVERIFY(lib.Project()->Menus()->Add(item));
        }
        QVERIFY(lib.Project()->RenameTable(QStringLiteral("Report1"), QStringLiteral("Sales Report")));
        // The chart, the fields and the menu items are read through objects obtained before the
        // rename, so they must be changed in place and not replaced.
        QCOMPARE(drill->DetailReport(), QStringLiteral("Sales Report"));
        QCOMPARE(master->Fields()->Item(QStringLiteral("region"))->FldDrillDownReport(), QStringLiteral("Sales Report"));
        QCOMPARE(master->Fields()->Item(QStringLiteral("year"))->FldDrillDownReport(), QStringLiteral("Report10"));
        for (int i = 0; i < id; ++i)
            QCOMPARE(lib.Project()->Menus()->Item(i + 1)->Url, QString::fromLatin1(cases[i].After));
    }

    // A removed chart or report takes along the dashboard and menu items that show
    // it and the drill-downs into it; what names other objects stays, and so do
    // the sub-items of a removed menu item, one level up.
    void removedChartOrReportLeavesNoReferences()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c7")));
        KXPTable *detail = AddReportOn(lib, QStringLiteral("Report1"), QStringLiteral("sales"));
        QVERIFY(detail);
        detail->setTblReportType(QStringLiteral("summary"));
        QVERIFY(lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1")));
        QVERIFY(lib.AddChart(QStringLiteral("Chart2"), QStringLiteral("Report1")));
        KXPTable *master = AddReportOn(lib, QStringLiteral("Report2"), QStringLiteral("sales"));
        QVERIFY(master);
        master->setTblReportType(QStringLiteral("summary"));
        KXPChart *drill = lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report2"));
        drill->setDetailReport(QStringLiteral("report1"));
        // The field lists are filled so that the end of the test can see them emptied. A list left
        // behind would describe a link to a report that is gone.
        drill->setDrillDownSourceFields(QStringLiteral("region"));
        drill->setDrillDownTargetFields(QStringLiteral("region"));
        KXPField *region = master->Fields()->Item(QStringLiteral("region"));
        region->setFldDrillDownReport(QStringLiteral("Report1"));
        region->setFldDrillDownSourceFields(QStringLiteral("region||year"));
        region->setFldDrillDownTargetFields(QStringLiteral("region||year"));
        master->Fields()->Item(QStringLiteral("year"))->setFldDrillDownReport(QStringLiteral("Report10"));
        KXPTable *d = lib.AddReport(QStringLiteral("Dashboard1"), QString());
        d->setTblReportType(QStringLiteral("dashboard"));
        // Four items, each with its own fate: Item2 shows the removed chart, Item1 and Item3
        // depend on the report, and Item4 shows a chart that is also called Chart1 but belongs to
        // Report2. Item3 spells the report in lower case to test the matching.
        QVERIFY(d->AddDashboardItem(QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("Report1"), QString(), 0, 0));
        QVERIFY(d->AddDashboardItem(QStringLiteral("Item2"), QStringLiteral("Chart"), QStringLiteral("Report1"), QStringLiteral("Chart1"), 1, 1));
        QVERIFY(d->AddDashboardItem(QStringLiteral("Item3"), QStringLiteral("Chart"), QStringLiteral("report1"), QStringLiteral("Chart2"), 2, 2));
        QVERIFY(d->AddDashboardItem(QStringLiteral("Item4"), QStringLiteral("Chart"), QStringLiteral("Report2"), QStringLiteral("Chart1"), 3, 3));
        // Reads the names afresh at each call, so the same lambda serves after the chart is
        // removed and again after the report is. Positions start at 1.
        const auto Items = [d] {
            QStringList L;
            for (int i = 1; i <= d->DashboardItemCount(); ++i)
                L << d->GetDashboardItem(i)->Name;
            return L;
        };
        // GoesWith states at which of the two steps a row must vanish; Staying builds the expected
        // ids from it.
        struct TMenuCase {
            const char *Url;
            bool Custom;
            int Parent, Level;
            char GoesWith;   // 'c' the chart, 'r' the report, '-' stays
        };
        // Parent holds the id of another row, and ids are given from 1 in table order. The third
        // row is therefore a child of the first, which goes with the chart, while -1 stands for no
        // parent.
        const TMenuCase menu[] = {
            {"Report1|Chart1", false, -1, 0, 'c'},
            {"report1|chart1", true, -1, 0, 'c'},
            {"https://example.com/", true, 1, 1, '-'},   // a sub-item of the chart's item
            {"Report1|Chart2", false, -1, 0, 'r'},
            {"Report1", false, -1, 0, 'r'},
            {"Report1", true, -1, 0, '-'},               // an address the user typed
            {"Report2|Chart1", false, -1, 0, '-'},
            {"Report10", false, -1, 0, '-'},
        };
        int id = 0;
        for (const TMenuCase &c : menu) {
            KXPMenuItem item;
            item.Id = ++id;
            item.Text = QString::number(id);
            item.Url = QString::fromLatin1(c.Url);
            item.CustomUrl = c.Custom;
            item.ParentId = c.Parent;
            item.Level = c.Level;
            QVERIFY(lib.Project()->Menus()->Add(item));
        }
        // Collects ids instead of positions, because positions shift when items are removed and
        // ids do not.
        const auto MenuIds = [&lib] {
            QList<int> L;
            for (const KXPMenuItem &I : lib.Project()->Menus()->Items())
                L << I.Id;
            return L;
        };
        // Lists the ids of the rows whose letter is not in Gone. "c" leaves 3 to 8, and "cr"
        // leaves 3, 6, 7 and 8.
        const auto Staying = [&menu](const QByteArray &Gone) {
            QList<int> L;
            for (int i = 0; i < int(std::size(menu)); ++i)
                if (!Gone.contains(menu[i].GoesWith))
                    L << i + 1;
            return L;
        };
        // The upper-case name must still find Chart1. Nothing may happen to the chart of the same
        // name on Report2, which Item4 and the menu row Report2|Chart1 rely on.
        QVERIFY(lib.RemoveChart(QStringLiteral("Report1"), QStringLiteral("CHART1")));
        QCOMPARE(Items(), (QStringList{"Item1", "Item3", "Item4"}));
        // The drill-down names the report and not the chart, so it stays, even in its own
        // spelling, until the report itself goes.
        QCOMPARE(drill->DetailReport(), QStringLiteral("report1"));
        QCOMPARE(MenuIds(), Staying("c"));
        // IndexOf counts from 0 and takes an id, while Item counts positions from 1, hence the +
        // 1. The lookup goes by id because the two items before this one are gone.
        const KXPMenuItem *Sub = lib.Project()->Menus()->Item(lib.Project()->Menus()->IndexOf(3) + 1);
        // The parent had no parent itself, so the orphan moves to the top: parent 1 becomes -1 and
        // level 1 becomes 0.
        QCOMPARE(Sub->ParentId, -1);
        QCOMPARE(Sub->Level, 0);
        // drill and region belong to Report2, which stays, so the checks below can still read
        // through them.
        QVERIFY(lib.Project()->RemoveTable(QStringLiteral("Report1")));
        QCOMPARE(MenuIds(), Staying("cr"));
        // Item1 and Item3 go now. Item3 outlived the removal of Chart1 because it shows Chart2.
        QCOMPARE(Items(), QStringList{"Item4"});
        QCOMPARE(drill->DetailReport(), QString());
        QCOMPARE(drill->DrillDownSourceFields(), QString());
        QCOMPARE(drill->DrillDownTargetFields(), QString());
        // A field's drill-down is cleared as a whole, like the chart's: the report name together
        // with its source and target lists.
        QCOMPARE(region->FldDrillDownReport(), QString());
        QCOMPARE(region->FldDrillDownSourceFields(), QString());
        QCOMPARE(region->FldDrillDownTargetFields(), QString());
        QCOMPARE(master->Fields()->Item(QStringLiteral("year"))->FldDrillDownReport(), QStringLiteral("Report10"));
    }

    void checkCharts()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c2")));
        KXPTable *t = AddReportOn(lib, QStringLiteral("Report1"), QStringLiteral("sales"));
        t->setTblReportType(QStringLiteral("summary"));
        // The two charts use the fields in opposite roles: region is the X field of the first and
        // the Y field of the second. Hiding region thus tests both sides in one call.
        KXPChart *a = lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        a->setXFieldName(QStringLiteral("region"));
        a->setXAxisCaption(QStringLiteral("Region"));
        a->setYFieldName(QStringLiteral("year|amount"));
        a->setYAxisCaption(QStringLiteral("Y"));
        KXPChart *b = lib.AddChart(QStringLiteral("Chart2"), QStringLiteral("Report1"));
        b->setXFieldName(QStringLiteral("year"));
        b->setYFieldName(QStringLiteral("region"));
        b->setYAxisCaption(QStringLiteral("R"));
        // A summary report offers its listed fields to charts, so taking region off the list makes
        // it unusable as X or Y.
        t->Fields()->Item(QStringLiteral("region"))->setFldList(false);
        // CheckCharts must leave the current field as it found it; the comparison with CurrentName
        // below depends on this selection.
        t->Fields()->Select(QStringLiteral("amount"));
        CheckCharts(*t);
        QCOMPARE(a->XFieldName(), QString());
        // The caption goes with the field, since it would otherwise label an axis that has none.
        QCOMPARE(a->XAxisCaption(), QString());
        QCOMPARE(a->YFieldName(), QStringLiteral("year|amount"));   // a "|" list is never cleared
        // The year field is still listed, so the second chart loses its Y field and keeps X.
        QCOMPARE(b->XFieldName(), QStringLiteral("year"));
        QCOMPARE(b->YFieldName(), QString());
        QCOMPARE(b->YAxisCaption(), QString());
        QCOMPARE(t->Fields()->CurrentName(), QStringLiteral("amount"));

        // A crosstab keeps row or column categories and value fields only.
        t->setTblReportType(QStringLiteral("crosstab"));
        // Now year is a category and amount a value, while region has no part in the crosstab.
        t->Fields()->Item(QStringLiteral("year"))->setFldCrosstabColumn(1);
        t->Fields()->Item(QStringLiteral("amount"))->setFldCrosstabValue(1);
        b->setYFieldName(QStringLiteral("amount"));
        // The first check emptied this, so region is set again to see the crosstab rule reject it
        // for its own reason.
        a->setXFieldName(QStringLiteral("region"));
        CheckCharts(*t);
        QCOMPARE(a->XFieldName(), QString());
        QCOMPARE(b->XFieldName(), QStringLiteral("year"));
        QCOMPARE(b->YFieldName(), QStringLiteral("amount"));
        const TChartFieldLists lists = ChartFieldLists(t);
        QCOMPARE(lists.Category, QStringList{QStringLiteral("year")});
        QCOMPARE(lists.Value, QStringList{QStringLiteral("amount")});
        // The series list is the category list with a blank entry in front, which stands for no
        // series field.
        QCOMPARE(lists.Series, (QStringList{QString(), QStringLiteral("year")}));
        QVERIFY(IsAllowedSeriesField(*t, QStringLiteral("year"), QStringLiteral("region")));
    }

    void keepFirstSeries()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c3")));
        AddReportOn(lib, QStringLiteral("R"), QStringLiteral("sales"));
        KXPChart *c = lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("R"));
        // Three parallel lists: fields are split at "|", functions and axes at ",". The first
        // series is amount with AVG on axis 2, and the others must be cut from all three together
        // or the entries would no longer match.
        c->setYFieldName(QStringLiteral("amount|year"));
        c->setSummaryFunction(QStringLiteral("AVG,SUM"));
        c->setSeriesYAxis(QStringLiteral("2,1"));
        // The second argument lists the fields that may be kept, and the field kept is the return
        // value.
        QCOMPARE(KeepFirstSeries(*c, {QStringLiteral("amount")}), QStringLiteral("amount"));
        QCOMPARE(c->SummaryFunction(), QStringLiteral("AVG"));
        QCOMPARE(c->SeriesYAxis(), QStringLiteral("2"));
        // Neither "gone" nor "year" is in the allowed list, so the result is empty.
        c->setYFieldName(QStringLiteral("gone|year"));
        QCOMPARE(KeepFirstSeries(*c, {QStringLiteral("amount")}), QString());
    }

    void chartsSurviveSaveReopenAndScript()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("charts.kxz"));
        {
            // The inner block ends the life of the first KXP before the file is opened again, so
            // what is read afterwards can come only from the saved file.
            KXP lib;
            MakeProject(lib, Env.Dir.filePath(QStringLiteral("c4")));
            KXPTable *r = AddReportOn(lib, QStringLiteral("Report1"), QStringLiteral("sales"));
            r->setTblReportType(QStringLiteral("summary"));
            KXPChart *c = lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
            c->setChartType(4021);
            c->setColorPalette(QStringLiteral("#ff0000|#00ff00"));
            KXPChartTrendline *line = c->AddTrendline();
            line->setShow(true);
            // The values are picked to break a careless writer: a fraction that integer storage
            // would cut, and in the next line characters that markup has to escape.
            line->setStartValue(2.5);
            line->setToolText(QStringLiteral("target <&>"));
            QVERIFY(lib.SetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Chart1"),
                                                  QStringLiteral("options.title.text"), QStringLiteral("a\u0001b")));
            // A property for a chart that does not exist is refused; no chart is created for it.
            QVERIFY(!lib.SetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Nope"),
                                                   QStringLiteral("x"), QStringLiteral("1")));
            KXPTable *d = lib.AddReport(QStringLiteral("Dashboard1"), QString());
            d->setTblReportType(QStringLiteral("dashboard"));
            d->setTblDashboardType(QStringLiteral("vertical"));
            QVERIFY(d->AddDashboardItem(QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("Report1"), QString(), 0, 0));
            QVERIFY(d->AddDashboardItem(QStringLiteral("Item2"), QStringLiteral("Chart"), QStringLiteral("Report1"), QStringLiteral("Chart1"), 400, 300));
            QVERIFY2(lib.SaveProject(file), qPrintable(lib.LastError));
        }
        KXP lib;
        // The second library gets the same configuration folder as the first, before it opens the
        // project.
        lib.SetConfigFolder(Env.Dir.filePath(QStringLiteral("c4")));
        QVERIFY2(lib.OpenProject(file, false), qPrintable(lib.LastError));
        KXPTable *r = lib.Database()->Table(QStringLiteral("Report1"));
        const KXPChart *c = r->Charts()->Item(QStringLiteral("Chart1"));
        QVERIFY(c);
        QCOMPARE(c->ChartType(), 4021);
        QCOMPARE(c->TrendlineCount(), 1);
        QVERIFY(c->Trendlines(1)->Show());
        QCOMPARE(c->Trendlines(1)->StartValue(), 2.5);
        QCOMPARE(c->Trendlines(1)->ToolText(), QStringLiteral("target <&>"));
        QCOMPARE(lib.GetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Chart1"),
                                               QStringLiteral("options.title.text")),
                 QStringLiteral("a\u0001b"));
        const KXPTable *d = lib.Database()->Table(QStringLiteral("Dashboard1"));
        QCOMPARE(d->DashboardItemCount(), 2);
        // Compares the whole item at once, so a change to the order or number of members in
        // KXPDashboardItem has to be followed here.
        QCOMPARE(*d->GetDashboardItem(2), (KXPDashboardItem{QStringLiteral("Item2"), QStringLiteral("Chart"), QStringLiteral("Report1"),
                                                             QStringLiteral("Chart1"), 400, 300}));

        lib.Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("web/")));
        // The test just names the template and creates no such file; writing the script must not
        // depend on its being there.
        lib.Project()->setTemplateFile(Env.Dir.filePath(QStringLiteral("t.zip")));
        // Returns the path of the written script, or an empty string with the reason in LastError.
        const QString script = lib.WriteGenerationScript();
        QVERIFY2(!script.isEmpty(), qPrintable(lib.LastError));
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray tables = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("tables")).toArray();
        f.close();
        // The file is closed first, because Windows will not delete an open one, and deleted
        // before any content is checked: a failing QCOMPARE leaves the test at once and would
        // leave the script behind.
        QFile::remove(script);
        QJsonObject report, dashboard;
        // Tables are looked up by name, so their order in the script is free. One that is missing
        // leaves an empty object, and the comparisons below then fail.
        for (const QJsonValue &v : tables) {
            if (v[QStringLiteral("name")].toString() == QLatin1String("Report1"))
                report = v.toObject();
            if (v[QStringLiteral("name")].toString() == QLatin1String("Dashboard1"))
                dashboard = v.toObject();
        }
        QCOMPARE(report.value(QStringLiteral("reportType")).toString(), QStringLiteral("summary"));
        QCOMPARE(report.value(QStringLiteral("reportSourceTable")).toString(), QStringLiteral("sales"));
        const QJsonObject chart = report.value(QStringLiteral("charts")).toArray().at(0).toObject();
        QCOMPARE(chart.value(QStringLiteral("settings")).toObject().value(QStringLiteral("ChartType")).toInt(), 4021);
        QCOMPARE(chart.value(QStringLiteral("trendlines")).toArray().size(), 1);
        // Extensions are nested by extension and then by property. "options.title.text" is a
        // single key with dots in it, not a path of three objects.
        QCOMPARE(chart.value(QStringLiteral("extensions")).toObject().value(QStringLiteral("Chartjs")).toObject().value(QStringLiteral("options.title.text")).toString(),
                 QStringLiteral("a\u0001b"));
        QCOMPARE(dashboard.value(QStringLiteral("dashboardType")).toString(), QStringLiteral("vertical"));
        QCOMPARE(dashboard.value(QStringLiteral("dashboardItems")).toArray().size(), 2);
        QCOMPARE(dashboard.value(QStringLiteral("dashboardItems")).toArray().at(1).toObject().value(QStringLiteral("chart")).toString(),
                 QStringLiteral("Chart1"));
    }

    // What the report wizards, the report-field rows and the menu editor stored
    // reaches the generation script: grouping (with its interval), sorting, summaries
    // and search options of a summary report, rows, column and values of a crosstab
    // report, and the menu items.
    void reportsAndMenuInScript()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c5")));
        KXPTable *s = AddReportOn(lib, QStringLiteral("Summary1"), QStringLiteral("sales"));
        QVERIFY(s);
        s->setTblReportType(QStringLiteral("summary"));
        s->setTblRptShowPageTotal(true);
        // The three fields are given different sets of values, so that the script can be checked
        // for writing just what was set on each.
        s->Fields()->Item(QStringLiteral("region"))->setFldGroupByLevel(1);
        s->Fields()->Item(QStringLiteral("region"))->setFldGroupSummary(true);
        s->Fields()->Item(QStringLiteral("region"))->setFldSortType(QStringLiteral("DESC"));
        s->Fields()->Item(QStringLiteral("region"))->setFldGroupByType(QStringLiteral("f"));
        s->Fields()->Item(QStringLiteral("region"))->setFldGroupByInterval(2);
        s->Fields()->Item(QStringLiteral("year"))->setFldSortOrder(1);
        s->Fields()->Item(QStringLiteral("year"))->setFldSortType(QStringLiteral("ASC"));
        // The report-field rows of the Edit Tag panel.
        s->Fields()->Item(QStringLiteral("year"))->setFldDelimiterSeparatedValues(true);
        // The quotes are part of the value. The list is stored as one string and must arrive in
        // the script in the same form, with the quotes escaped by JSON.
        s->Fields()->Item(QStringLiteral("year"))->setFldRelativeDateOptions(QStringLiteral("\"Relative Days\",\"Relative Weeks\""));
        s->Fields()->Item(QStringLiteral("year"))->setFldDateInterval(QStringLiteral("Day"));
        // An expression is kept as text and not evaluated, which is why year, month and day are
        // strings here, even "3" and "15".
        s->Fields()->Item(QStringLiteral("year"))->setFldDefaultYear(QStringLiteral("Year(Date())"));
        s->Fields()->Item(QStringLiteral("year"))->setFldDefaultMonth(QStringLiteral("3"));
        s->Fields()->Item(QStringLiteral("year"))->setFldDefaultDay(QStringLiteral("15"));
        s->Fields()->Item(QStringLiteral("amount"))->setFldSummarySum(true);
        s->Fields()->Item(QStringLiteral("amount"))->setFldSummaryMax(true);
        KXPTable *x = AddReportOn(lib, QStringLiteral("Crosstab1"), QStringLiteral("sales"));
        QVERIFY(x);
        x->setTblReportType(QStringLiteral("crosstab"));
        x->setTblRowSum(true);
        // Two parallel lists split at "||": the first amount goes with SUM, the second with COUNT.
        // The same field may appear twice, so the report holds the pairs; the field itself has
        // room for one summary type, COUNT below.
        x->setTblCrosstabValueFields(QStringLiteral("amount||amount"));
        x->setTblCrosstabSummaries(QStringLiteral("SUM||COUNT"));
        x->Fields()->Item(QStringLiteral("region"))->setFldCrosstabRow(1);
        x->Fields()->Item(QStringLiteral("year"))->setFldCrosstabColumn(1);
        x->Fields()->Item(QStringLiteral("amount"))->setFldCrosstabValue(3);
        x->Fields()->Item(QStringLiteral("amount"))->setFldCrosstabSummaryType(QStringLiteral("COUNT"));
        // ParentId, Level and CustomUrl are left at their defaults, so the check for parentId -1
        // below also fixes the default of KXPMenuItem.
        KXPMenuItem root;
        root.Id = 1;
        root.Text = QStringLiteral("Sales");
        root.Group = true;
        root.DisplayOrder = 100;
        KXPMenuItem child;
        child.Id = 2;
        // Refers to the Id of root, not to its position, and Level is one deeper than the
        // parent's. The parent is added first.
        child.ParentId = 1;
        child.Level = 1;
        child.Text = QStringLiteral("By region");
        child.Url = QStringLiteral("Summary1");
        child.CustomUrl = false;
        child.Anonymous = 8;
        child.IconClass = QStringLiteral("fa-chart-pie");
        child.DisplayOrder = 100;
        QVERIFY(lib.Project()->Menus()->Add(root));
        QVERIFY(lib.Project()->Menus()->Add(child));
        lib.Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("web5/")));
        lib.Project()->setTemplateFile(Env.Dir.filePath(QStringLiteral("t.zip")));
        const QString script = lib.WriteGenerationScript();
        QVERIFY2(!script.isEmpty(), qPrintable(lib.LastError));
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonParseError error;
        const QJsonObject doc = QJsonDocument::fromJson(f.readAll(), &error).object();
        f.close();
        QFile::remove(script);
        // A failed parse gives an empty document, and everything below would then fail with
        // misleading messages. The error is therefore checked first.
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Fields are keyed "table.field", since all three tables have a region, a year and an
        // amount. Only the "report" object of a field is kept, empty when the field has none.
        QHash<QString, QJsonObject> tables, fields;
        for (const QJsonValue &t : doc.value(QStringLiteral("tables")).toArray()) {
            tables.insert(t[QStringLiteral("name")].toString(), t.toObject());
            for (const QJsonValue &fld : t[QStringLiteral("fields")].toArray())
                fields.insert(t[QStringLiteral("name")].toString() + QLatin1Char('.') + fld[QStringLiteral("name")].toString(),
                              fld[QStringLiteral("report")].toObject());
        }
        const QJsonObject summary = tables.value(QStringLiteral("Summary1")).value(QStringLiteral("reportSettings")).toObject();
        QCOMPARE(summary.value(QStringLiteral("showPageTotal")).toBool(), true);
        // Neither this nor the grand total was set above, so the two lines fix the defaults:
        // details shown, grand total not.
        QCOMPARE(summary.value(QStringLiteral("showDetails")).toBool(), true);
        QCOMPARE(summary.value(QStringLiteral("showGrandTotal")).toBool(), false);
        // Comparing whole objects also catches members too many. Region was given no sort order,
        // so sortOrder must be absent and not written as 0.
        QCOMPARE(fields.value(QStringLiteral("Summary1.region")),
                 (QJsonObject{{QStringLiteral("groupByLevel"), 1}, {QStringLiteral("groupByType"), QStringLiteral("f")},
                              {QStringLiteral("groupByInterval"), 2}, {QStringLiteral("groupSummary"), true},
                              {QStringLiteral("sortType"), QStringLiteral("DESC")}}));
        QCOMPARE(fields.value(QStringLiteral("Summary1.year")),
                 (QJsonObject{{QStringLiteral("sortOrder"), 1}, {QStringLiteral("sortType"), QStringLiteral("ASC")},
                              {QStringLiteral("delimiterSeparatedValues"), true},
                              {QStringLiteral("relativeDateOptions"), QStringLiteral("\"Relative Days\",\"Relative Weeks\"")},
                              {QStringLiteral("dateInterval"), QStringLiteral("Day")},
                              {QStringLiteral("defaultYear"), QStringLiteral("Year(Date())")},
                              {QStringLiteral("defaultMonth"), QStringLiteral("3")},
                              {QStringLiteral("defaultDay"), QStringLiteral("15")}}));
        // The two summaries switched on are the only members; those left off are not written as
        // false.
        QCOMPARE(fields.value(QStringLiteral("Summary1.amount")),
                 (QJsonObject{{QStringLiteral("summaryMax"), true}, {QStringLiteral("summarySum"), true}}));
        const QJsonObject cross = tables.value(QStringLiteral("Crosstab1")).value(QStringLiteral("reportSettings")).toObject();
        QCOMPARE(cross.value(QStringLiteral("rowSum")).toBool(), true);
        QCOMPARE(cross.value(QStringLiteral("crosstabValueFields")).toString(), QStringLiteral("amount||amount"));
        QCOMPARE(cross.value(QStringLiteral("crosstabSummaries")).toString(), QStringLiteral("SUM||COUNT"));
        QCOMPARE(fields.value(QStringLiteral("Crosstab1.region")), (QJsonObject{{QStringLiteral("crosstabRow"), 1}}));
        QCOMPARE(fields.value(QStringLiteral("Crosstab1.year")), (QJsonObject{{QStringLiteral("crosstabColumn"), 1}}));
        QCOMPARE(fields.value(QStringLiteral("Crosstab1.amount")),
                 (QJsonObject{{QStringLiteral("crosstabValue"), 3}, {QStringLiteral("crosstabSummaryType"), QStringLiteral("COUNT")}}));
        // Tables are not reports: no report members.
        QVERIFY(!tables.value(QStringLiteral("sales")).contains(QStringLiteral("reportSettings")));
        // QHash returns an empty object for an unknown key, so this holds whether "report" is
        // missing or empty.
        QVERIFY(fields.value(QStringLiteral("sales.region")).isEmpty());
        const QJsonArray menus = doc.value(QStringLiteral("menus")).toArray();
        QCOMPARE(menus.size(), 2);
        // The menu items keep the order in which they were added, parent before child.
        QCOMPARE(menus.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Sales"));
        QCOMPARE(menus.at(0).toObject().value(QStringLiteral("group")).toBool(), true);
        QCOMPARE(menus.at(0).toObject().value(QStringLiteral("parentId")).toInt(), -1);
        const QJsonObject item = menus.at(1).toObject();
        QCOMPARE(item.value(QStringLiteral("parentId")).toInt(), 1);
        QCOMPARE(item.value(QStringLiteral("level")).toInt(), 1);
        QCOMPARE(item.value(QStringLiteral("url")).toString(), QStringLiteral("Summary1"));
        QCOMPARE(item.value(QStringLiteral("customUrl")).toBool(), false);
        QCOMPARE(item.value(QStringLiteral("anonymous")).toInt(), 8);
        QCOMPARE(item.value(QStringLiteral("iconClass")).toString(), QStringLiteral("fa-chart-pie"));
        // Show was set on neither item, so this checks that an item is visible by default.
        QCOMPARE(item.value(QStringLiteral("show")).toBool(), true);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included in that same file, after the class is
// complete, so the include below has to stay last.
VBX_TEST_MAIN(TestChartRules)
#include "tst_chartrules.moc"
