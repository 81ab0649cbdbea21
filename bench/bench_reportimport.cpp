// Import of a report project into a project of 20 tables: 32,000, 64,000 and
// 200,000 reports, each on a table of the project (it takes that table's fields),
// read from a file as the Tools menu's import reads it. Each size is imported into
// a project of its own. Prints each time beside its goal. An argument N runs only
// the size of N reports (for a profiler).
#include "genlib/KXP.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include "benchutil.h"
#include "../tests/testschema.h"
#include <cstdio>

namespace {

constexpr int SourceTables = 20;

// The report project with Reports reports; its size in bytes.
qint64 WriteReportProject(const QString &File, int Reports)
{
    QByteArray Data = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                      " <Database Type=\"SQLITE\" File=\"shop.db\"/>\n";
    Data.reserve(qsizetype(Reports) * 80 + 200);
    for (int r = 0; r < Reports; ++r)
        Data += QStringLiteral(" <Report Name=\"report_%1\" Type=\"Summary\" SourceTable=\"table_%2\"/>\n")
                    .arg(r, 6, 10, QLatin1Char('0'))
                    .arg(r % SourceTables, 2, 10, QLatin1Char('0'))
                    .toLatin1();
    Data += "</TarnwickProject>\n";
    QFile F(File);
    if (!F.open(QIODevice::WriteOnly) || F.write(Data) != Data.size())
        return -1;
    return Data.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    Title("import of a report project of 32,000, 64,000 and 200,000 reports", "200,000 reports in under 5 s");
    QTemporaryDir dir;
    qputenv("VBX_CONFIG_DIR", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    TSchema schema;
    for (int t = 0; t < SourceTables; ++t)
        schema.Tables << WideTable(QStringLiteral("table_%1").arg(t, 2, 10, QLatin1Char('0')), 8, false);
    TKXPConnection c;
    c.Type = QStringLiteral("SQLITE");
    struct TSize {
        int Reports;
        double GoalSeconds;
    };
    const int Only = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    for (const TSize Size : {TSize{32000, 1.0}, TSize{64000, 2.0}, TSize{200000, 5.0}}) {
        if (Only > 0 && Size.Reports != Only)
            continue;
        const QString File = dir.filePath(QStringLiteral("reports_%1.tkw").arg(Size.Reports));
        const qint64 Bytes = WriteReportProject(File, Size.Reports);
        if (Bytes < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(File));
            return 1;
        }
        KXP App;
        App.SetConfigFolder(dir.filePath(QStringLiteral("config")));
        App.NewProject(QStringLiteral("bench"));
        if (!App.ApplySchema(c, schema)) {
            std::fprintf(stderr, "ApplySchema failed: %s\n", qPrintable(App.LastError));
            return 1;
        }
        bool Ok = false;
        const TTiming T = Measure(1, [&] { Ok = App.ImportReportProject(File); });
        if (!Ok || App.Database()->TableCount() != SourceTables + Size.Reports) {
            std::fprintf(stderr, "import of %d reports failed: %s\n", Size.Reports, qPrintable(App.LastError));
            return 1;
        }
        const QByteArray What = QStringLiteral("%1 reports (%2 MB)").arg(Size.Reports).arg(Bytes / 1048576.0, 0, 'f', 1).toLatin1();
        Report(What.constData(), T, Size.GoalSeconds, 26);
    }
    std::printf("peak memory %.1f MB\n", PeakMb());
    return 0;
}
