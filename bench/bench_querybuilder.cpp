// The query builder's SELECT model: parse and write a 200-line statement with 30
// joins. Goal: under 5 ms each way. The visual builder lays out 50 boxes: goal
// under 100 ms.
#include "benchutil.h"
#include "database/QueryBuilderView.h"
#include "database/SelectStatement.h"
#include <QApplication>
#include <QStringList>

using namespace SelectSql;

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this must come first.
    // Offscreen lets the widgets run without a display; a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Title("the SELECT model parsing and writing a 200-line statement, the visual builder laying out 50 boxes", "the goal in milliseconds of each step");
    QStringList lines;
    lines << QStringLiteral("SELECT");
    // The remainder spreads the columns over the aliases t0 to t30: i = 35 gives t4."Column 35" AS
    // c35. Each line may end in a comma because COUNT(*) closes the list.
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("  t%1.\"Column %2\" AS c%2,").arg(i % 31).arg(i);
    lines << QStringLiteral("  COUNT(*) AS n");
    lines << QStringLiteral("FROM public.\"Orders\" t0");
    // Each join takes two lines and refers to the alias before it: j = 3 joins detail_3 as t3 on
    // t3.order_id = t2.id. The first one links to t0, the table in FROM.
    for (int j = 1; j <= 30; ++j)
        lines << QStringLiteral("LEFT JOIN detail_%1 t%1").arg(j)
              << QStringLiteral("  ON t%1.order_id = t%2.id AND t%1.kind = 'k%1'").arg(j).arg(j - 1);
    lines << QStringLiteral("WHERE t0.total > 100 AND t1.state IN ('a', 'b', 'c')");
    lines << QStringLiteral("GROUP BY");
    for (int i = 0; i < 15; ++i)
        lines << QStringLiteral("  t%1.\"Column %2\",").arg(i % 31).arg(i);
    lines << QStringLiteral("  t0.id");
    lines << QStringLiteral("HAVING COUNT(*) > 1");
    lines << QStringLiteral("ORDER BY t0.id DESC");
    const QString sql = lines.join(QLatin1Char('\n'));

    TSelect s;
    TParserError e;
    // An untimed parse first: it proves the statement is accepted and fills s, which the write
    // test below needs.
    if (!Parse(sql, qbPostgreSQL, s, e)) {
        std::printf("parse failed: %s at %s\n", qPrintable(e.ErrMsg), qPrintable(e.Token));
        return 1;
    }
    std::printf("statement: %lld lines, %lld characters, %lld columns, %lld joins\n", (long long)lines.size(),
                (long long)sql.size(), (long long)s.Columns.size(), (long long)s.Joins.size());
    // Every round parses into a new, empty model. The result is not checked, since the same text
    // has just parsed.
    const TTiming parse = Measure(50, [&] {
        TSelect t;
        TParserError err;
        Parse(sql, qbPostgreSQL, t, err);
    });
    const auto ms = [](const char *What, const TTiming &T) {
        const double m = Median(T.Wall) * 1000;
        std::printf("%-6s %.3f ms (median of %zu)   goal < 5 ms: %s\n", What, m, T.Wall.size(), m < 5 ? "ok" : "SLOW");
    };
    ms("parse", parse);
    QString written;
    const TTiming write = Measure(50, [&] { written = Write(s, qbPostgreSQL); });
    ms("write", write);
    // The builder: 50 objects of 12 fields, each joined to the one before.
    TqbMetadata meta;
    // The objects form a chain: table_3.field_1 refers to table_2.id. The first object has none
    // before it, so 50 objects give 49 relations.
    for (int i = 0; i < 50; ++i) {
        TqbObject o;
        o.Name = QStringLiteral("table_%1").arg(i);
        o.Ident = ProjectName(o.Name, qbPostgreSQL);
        for (int f = 0; f < 12; ++f) {
            TqbField fld;
            fld.Name = f == 0 ? QStringLiteral("id") : QStringLiteral("field_%1").arg(f);
            fld.Ident = ProjectName(fld.Name, qbPostgreSQL);
            fld.PrimaryKey = f == 0;
            o.Fields << fld;
        }
        meta.Objects << o;
        if (i > 0)
            meta.Relations << TqbRelation{QStringLiteral("table_%1").arg(i - 1), o.Name, {QStringLiteral("id")}, {QStringLiteral("field_1")}};
    }
    TSelect big;
    {
        // This builder serves only to produce the statement and is destroyed before the timing.
        // AddObject takes a name alone, so the metadata describing the objects is set first.
        TQueryBuilderView builder;
        builder.SetDialect(qbPostgreSQL);
        builder.SetMetadata(meta);
        for (const TqbObject &o : meta.Objects)
            builder.AddObject(o.Name);
        big = builder.Select();
    }
    TQueryBuilderView view;
    // A fixed size gives the layout the same room in each run.
    view.resize(1200, 800);
    view.SetDialect(qbPostgreSQL);
    view.SetMetadata(meta);
    // The same view takes the statement each round, so later rounds also replace the boxes already
    // there.
    const TTiming layout = Measure(20, [&] { view.SetSelect(big); });
    const double lm = Median(layout.Wall) * 1000;
    // The counts come from the view itself, so a layout that lost boxes would show beside its
    // time.
    std::printf("layout %d boxes, %d links: %.3f ms (median of %zu)   goal < 100 ms: %s\n", view.BoxCount(), view.LinkCount(), lm,
                layout.Wall.size(), lm < 100 ? "ok" : "SLOW");
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
