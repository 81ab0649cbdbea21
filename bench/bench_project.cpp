// Project file speed and memory: 1,000 tables of 20 fields each, every object with
// some changed settings, saved and opened again. Prints each figure beside its goal.
#include "genlib/KXP.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

static double PeakMb()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_maxrss / 1024.0; // kilobytes on Linux
}

static void Report(const char *What, double Seconds, double GoalSeconds)
{
    std::printf("%-28s %7.3f s   (goal < %.1f s) %s\n", What, Seconds, GoalSeconds, Seconds < GoalSeconds ? "ok" : "SLOW");
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QTemporaryDir Dir;
    qputenv("VBX_CONFIG_DIR", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const int Tables = 1000, Fields = 20;

    QElapsedTimer Timer;
    Timer.start();
    TSchema Schema;
    Schema.Tables.reserve(Tables);
    for (int t = 0; t < Tables; ++t) {
        TSchemaTable T;
        T.Name = QStringLiteral("table_%1").arg(t);
        for (int f = 0; f < Fields; ++f) {
            TSchemaField F;
            F.Name = QStringLiteral("field_%1").arg(f);
            F.AdoType = f == 0 ? 3 : 202;
            F.NativeType = f == 0 ? QStringLiteral("int") : QStringLiteral("varchar(100)");
            F.Size = f == 0 ? 4 : 100;
            F.PrimaryKey = f == 0;
            F.Attributes = 0x24;
            T.Fields.append(F);
        }
        Schema.Tables.append(T);
    }
    KXP Kxp;
    Kxp.NewProject(QStringLiteral("bench"));
    TKXPConnection C;
    C.Name = QStringLiteral("bench");
    C.Type = QStringLiteral("PostgreSQL");
    if (!Kxp.ApplySchema(C, Schema)) {
        std::printf("ApplySchema failed: %s\n", qPrintable(Kxp.LastError));
        return 1;
    }
    for (const auto &T : *Kxp.Database()->Tables()) {
        T->setTblCaption(T->Name().toUpper());
        T->setTblInlineEdit(true);
        T->setTblRecPerPage(50);
        for (const auto &F : *T->Fields()) {
            F->setFldCaption(QStringLiteral("Caption of ") + F->Name());
            F->setFldSearch(true);
            F->setFldEditTag(QStringLiteral("SELECT"));
            F->setFldTagLnkTable(QStringLiteral("lookup"));
        }
    }
    const double BuildSeconds = Timer.nsecsElapsed() / 1e9;

    const QString File = Dir.filePath(QStringLiteral("bench.kxz"));
    Timer.restart();
    if (!Kxp.SaveProject(File)) {
        std::printf("Save failed: %s\n", qPrintable(Kxp.LastError));
        return 1;
    }
    const double SaveSeconds = Timer.nsecsElapsed() / 1e9;
    const double AfterSave = PeakMb();

    KXP Reader;
    Timer.restart();
    if (!Reader.OpenProject(File, false)) {
        std::printf("Open failed: %s\n", qPrintable(Reader.LastError));
        return 1;
    }
    const double OpenSeconds = Timer.nsecsElapsed() / 1e9;
    int FieldCount = 0;
    for (const auto &T : *Reader.Database()->Tables())
        FieldCount += T->Fields()->Count();

    std::printf("Project: %d tables, %d fields, file %.1f MB\n", Reader.Database()->TableCount(), FieldCount,
                QFileInfo(File).size() / 1048576.0);
    std::printf("%-28s %7.3f s\n", "build in memory", BuildSeconds);
    Report("save", SaveSeconds, 0.3);
    Report("open", OpenSeconds, 0.3);
    std::printf("%-28s %7.1f MB (goal < 100 MB) %s\n", "peak memory after save", AfterSave, AfterSave < 100 ? "ok" : "HIGH");
    const double Peak = PeakMb();
    std::printf("%-28s %7.1f MB (goal < 100 MB) %s\n", "peak memory (two projects)", Peak, Peak < 100 ? "ok" : "HIGH");
    return 0;
}
