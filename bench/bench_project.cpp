// Project file speed and memory: 1,000 tables of 20 fields each, every object with
// some changed settings, saved and opened again; then a project of 50,000 tables of
// 20 fields opened once, with the memory its reading takes beside the file's size.
// Prints each figure beside its goal.
#include "genlib/KXP.h"
#include "benchproject.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include "benchutil.h"
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

// Opens a saved project of 50,000 tables of 20 fields each: the time, and how far
// the resident set grows above what it was before the open, against the file's size.
static bool LargeOpen(const QString &Folder)
{
    const int Tables = 50000, Fields = 20;
    QString File;
    {
        // The writer lives in a scope of its own, so the project it built is destroyed before the
        // memory baseline below is taken. Only the file name outlives it.
        KXP Writer;
        if (!ApplyWideSchema(Writer, Folder, QStringLiteral("large"), Tables, Fields)) {
            std::printf("ApplySchema of the large project failed: %s\n", qPrintable(Writer.LastError));
            return false;
        }
        // One caption on each of the 50,000 tables and 1,000,000 fields, so every object carries a
        // changed setting into the file.
        for (const auto &T : *Writer.Database()->Tables()) {
            T->setTblCaption(T->Name().toUpper());
            for (const auto &F : *T->Fields())
                F->setFldCaption(QStringLiteral("Caption of ") + F->Name());
        }
        File = SaveBenchProject(Writer, Folder, QStringLiteral("large"));
        // An empty name is how a failed save shows here; otherwise it is the path to open.
        if (File.isEmpty()) {
            std::printf("Saving the large project failed: %s\n", qPrintable(Writer.LastError));
            return false;
        }
    }
    // Kept as a double, so the size in MB and the ratio of growth to file size are not cut to
    // whole numbers.
    const double Size = QFileInfo(File).size();
    KXP Reader;
    Reader.SetConfigFolder(Folder);
    // The baseline is read and the peak reset after the writer is gone and before the open.
    // Without the reset, the peak reached while building and saving would be counted as growth of
    // the open.
    const double Before = ResidentBytes();
    ResetPeakResident();
    QElapsedTimer Timer;
    Timer.start();
    if (!Reader.OpenProject(File, false)) {
        std::printf("Opening the large project failed: %s\n", qPrintable(Reader.LastError));
        return false;
    }
    const double Seconds = Timer.nsecsElapsed() / 1e9;
    // Measured from the peak, not the size at the end, so buffers freed before the open returns
    // count too.
    const double Growth = PeakResidentBytes() - Before;
    std::printf("Large project: %d tables of %d fields, file %.1f MB\n", Reader.Database()->TableCount(), Fields,
                Size / 1048576.0);
    std::printf("%-28s %7.3f s    goal < 10 s: %s\n", "open 50,000 tables", Seconds, Seconds < 10 ? "ok" : "SLOW");
    // The limit scales with the file: one of 100 MB passes while growth stays under 400 MB. A
    // missed goal only prints HIGH; false is returned only when a step fails.
    std::printf("%-28s %7.1f MB   %.1f times the file, goal < 4 times: %s\n", "peak memory of the open",
                Growth / 1048576.0, Growth / Size, Growth < 4 * Size ? "ok" : "HIGH");
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    Title("saving and opening a project of 1,000 tables", "the goal in seconds of each step");
    QTemporaryDir Dir;
    qputenv("VBX_CONFIG_DIR", Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const int Tables = 1000, Fields = 20;

    // The build time covers filling the schema, applying it and changing the settings.
    QElapsedTimer Timer;
    Timer.start();
    TSchema Schema;
    Schema.Tables.reserve(Tables);
    for (int t = 0; t < Tables; ++t) {
        TSchemaTable T;
        T.Name = QStringLiteral("table_%1").arg(t);
        // Field 0 is a 4-byte int and the primary key; the other 19 are varchar(100).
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
    // Three settings a table and four a field: 1,000 * 3 + 20,000 * 4 = 83,000 setter calls on the
    // model before it is saved.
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
    const int Rounds = 5;
    bool Ok = true;
    // Once a save fails, the && skips it in the remaining rounds, so LastError still describes the
    // first failure. The timings are then dropped, as the run ends below.
    const TTiming Save = Measure(Rounds, [&] { Ok = Ok && Kxp.SaveProject(File); });
    if (!Ok) {
        std::printf("Save failed: %s\n", qPrintable(Kxp.LastError));
        return 1;
    }
    // Read before the reader exists, so this figure holds only the build and the saves.
    const double AfterSave = PeakMb();
    Kxp.CloseProject(); // as the program does: one project at a time

    KXP Reader;
    // The same reader is used in every round, so from the second round on an open replaces a
    // project already loaded.
    const TTiming Open = Measure(Rounds, [&] { Ok = Ok && Reader.OpenProject(File, false); });
    if (!Ok) {
        std::printf("Open failed: %s\n", qPrintable(Reader.LastError));
        return 1;
    }
    // Counted from the reopened project, so the printed line shows what was really read back:
    // 1,000 tables of 20 fields give 20,000.
    int FieldCount = 0;
    for (const auto &T : *Reader.Database()->Tables())
        FieldCount += T->Fields()->Count();

    std::printf("Project: %d tables, %d fields, file %.1f MB\n", Reader.Database()->TableCount(), FieldCount,
                QFileInfo(File).size() / 1048576.0);
    std::printf("%-28s %7.3f s\n", "build in memory", BuildSeconds);
    Report("save", Save, 0.3);
    Report("open", Open, 0.3);
    // Must be read before LargeOpen, whose far larger project would swamp the figure.
    const double Peak = PeakMb();
    std::printf("%-28s %7.1f MB   goal < 100 MB: %s\n", "peak memory, build and save", AfterSave, AfterSave < 100 ? "ok" : "HIGH");
    std::printf("%-28s %7.1f MB   goal < 100 MB: %s\n", "peak memory, whole run", Peak, Peak < 100 ? "ok" : "HIGH");
    std::printf("(each reopen holds the old project until the new one is read completely)\n");
    // Released first, so the small project is not still loaded during the large run. The exit code
    // reports failed steps, not missed goals.
    Reader.CloseProject();
    return LargeOpen(Dir.path()) ? 0 : 1;
}
