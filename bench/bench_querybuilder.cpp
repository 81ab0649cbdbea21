// The query builder's SELECT model: parse and write a 200-line statement with 30
// joins. Goal: under 5 ms each way.
#include "benchutil.h"
#include "database/SelectStatement.h"
#include <QCoreApplication>
#include <QStringList>

using namespace SelectSql;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList lines;
    lines << QStringLiteral("SELECT");
    for (int i = 0; i < 120; ++i)
        lines << QStringLiteral("  t%1.\"Column %2\" AS c%2,").arg(i % 31).arg(i);
    lines << QStringLiteral("  COUNT(*) AS n");
    lines << QStringLiteral("FROM public.\"Orders\" t0");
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
    if (!Parse(sql, qbPostgreSQL, s, e)) {
        std::printf("parse failed: %s at %s\n", qPrintable(e.ErrMsg), qPrintable(e.Token));
        return 1;
    }
    std::printf("statement: %lld lines, %lld characters, %lld columns, %lld joins\n", (long long)lines.size(),
                (long long)sql.size(), (long long)s.Columns.size(), (long long)s.Joins.size());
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
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
