// Generation speed: a project of 200 tables of 10 fields each, generated through
// the Generate command (checks, generation script, node.js with the generator
// script, stale-file removal, the style sheets) into a temporary project folder,
// three times: into the empty folder, then twice over the files of the run before;
// and the writing of the generation script alone. Needs node on PATH and the node tools in the
// build's bin/node/node_modules; the .NET tools are a stand-in script.
// Floor of the whole run: a node process writing the same files with the same
// contents (given to it in one bundle), started and timed the same way. Prints
// each figure beside its goal or floor.
//
//   bench_generate [tables]
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "app/TMainForm.h"
#include "generate/GenerateController.h"
#include "generate/TemplatePackage.h"
#include "genlib/KXP.h"
#include "core/DialogService.h"
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "benchutil.h"
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

static TSchema BenchSchema(int Tables)
{
    TSchema S;
    for (int t = 0; t < Tables; ++t) {
        TSchemaTable T;
        T.Name = QStringLiteral("Table%1").arg(t + 1, 3, 10, QLatin1Char('0'));
        for (int f = 0; f < 10; ++f) {
            TSchemaField F;
            F.Name = f == 0 ? QStringLiteral("ID") : QStringLiteral("Field%1").arg(f);
            F.AdoType = f == 0 ? 3 : 202;
            F.NativeType = f == 0 ? QStringLiteral("INTEGER") : QStringLiteral("VARCHAR(50)");
            F.Size = f == 0 ? 0 : 50;
            F.PrimaryKey = f == 0;
            F.AutoIncrement = f == 0;
            F.Attributes = 4;
            T.Fields.append(F);
        }
        S.Tables.append(T);
    }
    return S;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    Title("a whole generation run through the Generate command, and the generation script alone",
          "node writing the same files for the whole run, the goal in seconds for the script");
    QApplication::setOrganizationName(QStringLiteral("Velobrix"));
    QApplication::setApplicationName(QStringLiteral("17.0-bench"));
    const int Tables = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    QTemporaryDir Dir;
    TSettingsStore::Instance().Open(Dir.filePath(QStringLiteral("settings.ini")));
    TScriptedDialogService Dialogs;
    TDialogService::Install(&Dialogs);
    const QString AppFolder = BenchAppFolder();
    const QString Node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (Node.isEmpty()) {
        std::printf("node is not installed\n");
        return 1;
    }
    // The .NET tools' stand-in: only "--info" is asked.
    const QString Bin = Dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(Bin);
    {
        QFile F(Bin + QStringLiteral("/dotnet"));
        F.open(QIODevice::WriteOnly);
        F.write("#!/bin/sh\necho ' Version: 8.0.100'\n");
        F.close();
        F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    qputenv("PATH", (Bin + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));

    TAppContext Ctx;
    TMainForm Form(&Ctx);
    Form.FormCreate();
    Ctx.AppFolder = AppFolder;
    Ctx.NodeFolder = QFileInfo(Node).absolutePath();
    KXP &Lib = *Ctx.GeneratorApp;
    Lib.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
    Lib.NewProject(QStringLiteral("bench"));
    Ctx.ProjectName = QStringLiteral("bench");
    TKXPConnection C;
    C.Name = QStringLiteral("bench");
    C.Type = QStringLiteral("SQLITE");
    C.PhysicalPath = Dir.filePath(QStringLiteral("bench.db"));
    if (!Lib.ApplySchema(C, BenchSchema(Tables))) {
        std::printf("ApplySchema: %s\n", qPrintable(Lib.LastError));
        return 1;
    }
    Lib.Project()->setCsProjName(QStringLiteral("BenchWeb"));
    const QString Folder = Dir.filePath(QStringLiteral("web/"));
    TGenerateController &Gen = *Form.Generation();
    Gen.CloseDelayMs = 0;
    Gen.TabGenerateShow();
    Gen.TemplateFileOpenEdit->setText(DefaultTemplateFile(AppFolder, Ctx.TemplateZipName));
    Gen.BrowEditDestFolder->setText(Folder);
    Lib.Project()->setDestinationFolder(Folder);
    Lib.Project()->setTemplateFile(Gen.TemplateFileOpenEdit->text());

    std::printf("Generation of %d tables of 10 fields\n", Tables);
    qint64 ScriptBytes = 0;
    const TTiming Script = Measure(7, [&] {
        const QString Path = Lib.WriteGenerationScript();
        ScriptBytes = QFileInfo(Path).size();
        QFile::remove(Path);
    });
    Report("WriteGenerationScript", Script, 0.5, 34);
    std::printf("  script size %.1f KiB\n", ScriptBytes / 1024.0);

    bool Ok = true;
    const TTiming Run = Measure(3, [&] {
        Gen.BtnGenerateClick(false);
        Ok = Ok && !Gen.LastRunHasError && Dialogs.Texts().isEmpty();
    });
    Report("Whole run (Generate command)", Run, 15.0, 34);
    int Files = 0;
    for (QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories); It.hasNext(); It.next())
        ++Files;
    std::printf("  %d files in the project folder, run %s\n", Files, Ok ? "succeeded" : "FAILED");

    // The floor: node writing the same files from one bundle of their contents.
    {
        QJsonObject Bundle;
        const QDir Root(Folder);
        for (QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories); It.hasNext();) {
            const QString Path = It.next();
            QFile F(Path);
            if (F.open(QIODevice::ReadOnly))
                Bundle.insert(Root.relativeFilePath(Path), QString::fromLatin1(F.readAll().toBase64()));
        }
        const QString BundleFile = Dir.filePath(QStringLiteral("bundle.json"));
        const QString WriterFile = Dir.filePath(QStringLiteral("writer.js"));
        QFile B(BundleFile), W(WriterFile);
        if (B.open(QIODevice::WriteOnly))
            B.write(QJsonDocument(Bundle).toJson(QJsonDocument::Compact));
        B.close();
        if (W.open(QIODevice::WriteOnly))
            W.write("const fs = require('fs'), path = require('path');\n"
                    "const [bundle, dest] = process.argv.slice(2);\n"
                    "const files = JSON.parse(fs.readFileSync(bundle, 'utf8'));\n"
                    "for (const [name, data] of Object.entries(files)) {\n"
                    "  const file = path.join(dest, name);\n"
                    "  fs.mkdirSync(path.dirname(file), { recursive: true });\n"
                    "  fs.writeFileSync(file, Buffer.from(data, 'base64'));\n"
                    "}\n");
        W.close();
        const QString Dest = Dir.filePath(QStringLiteral("floor"));
        const TTiming Floor = Measure(3, [&] {
            QDir(Dest).removeRecursively();
            QProcess::execute(Node, {WriterFile, BundleFile, Dest});
        });
        int FloorFiles = 0;
        for (QDirIterator It(Dest, QDir::Files, QDirIterator::Subdirectories); It.hasNext(); It.next())
            ++FloorFiles;
        // The generator script alone on the same generation script: what of the run is node's.
        const QString ScriptFile = Lib.WriteGenerationScript();
        const QString Generator = AppFolder + QStringLiteral("node/node_modules/velobrix/velobrix.js");
        const TTiming Alone = Measure(3, [&] {
            QProcess P;
            P.setWorkingDirectory(Ctx.NodeFolder);
            // Started as the Generate command starts it, its output read as it comes.
            P.setProcessChannelMode(QProcess::MergedChannels);
            P.setStandardInputFile(QProcess::nullDevice());
            P.start(Node, {Generator, ScriptFile}, QIODevice::ReadOnly);
            while (!P.waitForFinished(20))
                P.readAll();
        });
        QFile::remove(ScriptFile);
        const double RunWall = Median(Run.Wall), FloorWall = Median(Floor.Wall);
        std::printf("The generator script alone           %7.3f s wall (median of %zu): the run's rest is %.3f s\n",
                    Median(Alone.Wall), Alone.Wall.size(), RunWall - Median(Alone.Wall));
        std::printf("Node writing the same %d files      %7.3f s wall (median of %zu)\n", FloorFiles, FloorWall, Floor.Wall.size());
        std::printf("  whole run %.3f s = %.2fx of the floor\n", RunWall, FloorWall > 0 ? RunWall / FloorWall : 0);
    }
    if (!Ok)
        std::printf("%s\n%s\n", qPrintable(Dialogs.Texts().join('\n')), qPrintable(Gen.LastConsoleText));
    std::printf("Peak memory %.1f MB\n", PeakMb());
    TDialogService::Install(nullptr);
    return Ok ? 0 : 1;
}
