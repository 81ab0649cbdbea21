/*
 * Compiles style sheets with sassc and compresses them with uglifycss under Node. A compile writes
 * the theme values to _variables.scss in a temporary folder, puts the source beside it and moves
 * the finished sheet over the output. CompileThemeSheetsAhead can do this work earlier on a
 * thread; CompileScss uses such a result only when source, include folders, variables and compiler
 * still match, and runs the tools itself otherwise. CompileProjectStyleSheets handles a whole
 * project, BuildProjectCss a single preview. Theme colours must be filled in before the variables
 * are written, because the values are copied into the text at that moment.
 */
#include "core/ScssCompiler.h"
#include "core/DialogService.h"
#include "core/Startup.h"
#include "core/ThemeValues.h"
#include "core/Utils.h"
#include "formats/Qvtheme.h"
#include "formats/Theme.h"
#include "genlib/KXP.h"
#include "genlib/FileSafety.h"
#include "genlib/KXPGenerate.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <thread>
#include <sys/stat.h>

namespace {

// Runs Program with Arguments (no shell) and waits; the window repaints meanwhile
// but takes no input. ExitOk is set when the program started and ended with 0.
struct TToolRun {
    // Kept apart from ExitOk so that CompileScss can tell a compiler that could not be started
    // from one that reported an error.
    bool Started = false;
    bool ExitOk = false;
    QString Output;
};

void StartTool(QProcess &p, const QString &Program, const QStringList &Arguments, const QString &Folder)
{
    p.setProgram(Program);
    p.setArguments(Arguments);
    // A folder that does not exist is passed over, and the program then runs in the current folder
    // of this process.
    if (!Folder.isEmpty() && QFileInfo(Folder).isDir())
        p.setWorkingDirectory(Folder);
    // Errors and normal output arrive as one text, which is what Output later shows to the user.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that tries to read its standard input gets the end of the file at once instead of
    // waiting for ever.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
}

// The end of a started program, waited for off the window's thread: Stop is
// checked now and then, and the program is ended when it is set.
TToolRun EndTool(QProcess &p, const std::atomic<bool> &Stop)
{
    TToolRun r;
    // Waits without a time limit. When the program cannot be started, the result goes back with
    // Started and ExitOk both false.
    if (!p.waitForStarted(-1))
        return r;
    r.Started = true;
    // Waits in slices of 50 ms, so a Stop is noticed within about that time. The state is tested
    // first because waitForFinished also returns false for a program that has already ended.
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(50)) {
        if (Stop) {
            p.kill();
            break;
        }
    }
    // After a kill this waits until the program is really gone. A killed program has no normal
    // exit status, so ExitOk stays false for it.
    p.waitForFinished(-1);
    r.Output = QString::fromUtf8(p.readAll());
    r.ExitOk = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// The waiting form for one program. On the window's thread it runs a nested event loop, in which
// timers and posted calls still run; on any other thread it simply blocks.
TToolRun RunTool(const QString &Program, const QStringList &Arguments, const QString &Folder)
{
    TToolRun r;
    QProcess p;
    StartTool(p, Program, Arguments, Folder);
    if (!p.waitForStarted(-1))
        return r;
    r.Started = true;
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && p.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        // Tested again after connecting: if the program has ended by now, no further finished
        // signal would come and the loop would never be left.
        if (p.state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    p.waitForFinished(-1);
    r.Output = QString::fromUtf8(p.readAll());
    r.ExitOk = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// Compresses several style sheets in one node process with the compressor's own
// routine, as its command line does for one: arguments are the compressor's
// module, then pairs of output and input files. A sheet it cannot compress gets
// no output, and is then compressed through the command line as usual, which
// reports what went wrong.
const char CompressSheetsProgram[] = R"(
const fs = require('fs');
const { processString, defaultOptions } = require(process.argv[1]);
for (let i = 2; i + 1 < process.argv.length; i += 2) {
    try {
        const content = fs.readFileSync(process.argv[i + 1], 'utf8');
        if (content.length)
            fs.writeFileSync(process.argv[i], processString(content, defaultOptions));
    } catch (e) {
    }
}
)";

// A file that cannot be read gives the same empty array as an empty file; the callers take both as
// "no result".
QByteArray ReadAll(const QString &FileName)
{
    QFile f(FileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes Bytes over the file's content, as a tool writing its output file does.
bool WriteAll(const QString &FileName, const QByteArray &Bytes)
{
    QFile f(FileName);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(Bytes) == Bytes.size() && f.flush();
}

bool WriteUtf8(const QString &FileName, const QString &Text)
{
    // The text goes to a file beside the target that replaces it on commit, so a compiler reading
    // the old file is not disturbed. A failed write is remembered and makes commit return false,
    // so write needs no check of its own.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(Text.toUtf8());
    return f.commit();
}

// The file-mode mask of the process, read without changing it (the kernel shows
// it); where it does not, set and restored at once.
mode_t ProcessUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The kernel writes the mask in octal, so "0022" must be read with base 8, giving
                // 18.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

QString WithSlash(QString Folder)
{
    // An empty folder stays empty, as a slash alone would name the root folder.
    if (!Folder.isEmpty() && !Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder;
}

// The compiler's arguments for a ";"-separated list of include folders.
QStringList IncludeArguments(const QString &IncludePaths)
{
    // Empty entries are skipped: "a;;b" gives -I a -I b.
    QStringList arguments;
    for (const QString &path : IncludePaths.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        arguments << QStringLiteral("-I") << path;
    return arguments;
}

// The theme's sheets besides the project's own: their file ids, sources and include folders.
const struct {
    // Source and Include are appended to the themes folder. The work ahead and the project compile
    // both read this table, so they build the same texts and TakeAhead can match them.
    const char *Id;
    const char *Source;
    const char *Include;
} ThemeSheets[] = {{"@bootstrapcss", "/bootstrap/bootstrap.scss", "/bootstrap"}, {"@adminltecss", "/adminlte.scss", ""}};

QString ChangeExt(const QString &FileName, const QString &Ext)
{
    // Only the last extension goes: with "-rtl.css", site.min.css becomes site.min-rtl.css in the
    // same folder.
    const QFileInfo fi(FileName);
    return WithSlash(fi.path()) + fi.completeBaseName() + Ext;
}

} // namespace

// One style sheet compiled ahead, from what it was compiled to what came out.
// The files are private temporary files.
struct TScssCompiler::TAheadSheet {
    // Source, IncludePaths, Variables and Sassc together are the key that TakeAhead compares; a
    // result fits only when all four are equal.
    QString Source;
    QString IncludePaths;
    QString Variables;
    QString Sassc;
    // Not part of the key. Min stays empty for a sheet that was not compressed ahead, and
    // CompileScss then runs the compressor itself if it needs to.
    bool Compress = false;
    QStringList Arguments;   // the compiler's

    // The files are deleted together with the sheet, so the sheet must live until the tools
    // working on them have ended.
    std::unique_ptr<QTemporaryFile> SourceFile, CssFile, MinFile;
    TToolRun Compile;
    // Both stay empty when their step failed or was not run.
    QByteArray Css, Min;
};

// The theme's sheets compiled ahead on a thread of their own: every compile at
// once, then one compressor for all. The results are read once Done is set.
struct TScssCompiler::TAhead {
    // Filled before the thread starts. The thread then writes only Compile, Css and Min, so
    // TakeAhead may compare the key fields while it runs, but must call Wait before it uses the
    // results.
    std::vector<std::unique_ptr<TAheadSheet>> Sheets;
    std::atomic<bool> Done{false};
    std::atomic<bool> Stop{false};
    // Lives on the window's thread; the end of the work is posted to it.
    QObject Waker;
    // Needs no lock: Wait sets it only on the window's thread, and the call posted to Waker reads
    // it there too.
    QEventLoop *Waiting = nullptr;
    std::thread Worker;

    ~TAhead()
    {
        // Stop makes EndTool kill the running program, so the join is short. The thread must be
        // joined before the members go, as it works on them and as destroying a joinable
        // std::thread ends the process. A call still waiting for Waker is dropped with it.
        Stop = true;
        if (Worker.joinable())
            Worker.join();
    }

    void Run(const QString &AppFolder, const QString &Node, const QString &NodeFolder, const QString &Compressor)
    {
        // The processes are created, waited for and destroyed on this thread, as a QProcess
        // belongs to the thread that made it. All are started before the first is waited for, so
        // the compiles run side by side.
        std::vector<std::unique_ptr<QProcess>> compiles;
        for (const auto &sheet : Sheets) {
            compiles.push_back(std::make_unique<QProcess>());
            StartTool(*compiles.back(), sheet->Sassc, sheet->Arguments, AppFolder);
        }
        // With -e there is no script file, so Node puts the first argument after the program text
        // at process.argv[1]. That is the compressor's module, and the file pairs start at index
        // 2.
        QStringList compress{QStringLiteral("-e"), QString::fromLatin1(CompressSheetsProgram), Compressor};
        for (size_t i = 0; i < Sheets.size(); ++i) {
            TAheadSheet &sheet = *Sheets[i];
            sheet.Compile = EndTool(*compiles[i], Stop);
            if (sheet.Compile.Started && sheet.Compile.ExitOk)
                sheet.Css = ReadAll(sheet.CssFile->fileName());
            // The output goes before the input, in the order in which the Node program reads each
            // pair. Sheets whose compile failed have no Css and are left out.
            if (sheet.Compress && !sheet.Css.isEmpty())
                compress << sheet.MinFile->fileName() << sheet.CssFile->fileName();
        }
        compiles.clear();
        // Three entries are always there, so more than three means that at least one sheet is to
        // be compressed.
        if (compress.size() > 3 && !Stop) {
            QProcess p;
            StartTool(p, Node, compress, NodeFolder);
            // The files of sheets that were left out are still empty, so reading them all simply
            // leaves their Min empty.
            if (EndTool(p, Stop).ExitOk)
                for (const auto &sheet : Sheets)
                    sheet->Min = ReadAll(sheet->MinFile->fileName());
        }
        // Set before the call is posted: a Wait that still finds Done unset can then be sure that
        // the call is yet to come and will end its loop.
        Done = true;
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(&Waker, [this] {
                if (Waiting)
                    Waiting->quit();
            }, Qt::QueuedConnection);
    }

    // Waits for the work's end; the window repaints meanwhile but takes no input.
    void Wait()
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!Done && app && QThread::currentThread() == app->thread()) {
            QEventLoop loop;
            Waiting = &loop;
            if (!Done)
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            // Cleared while the loop still exists, so that a call arriving later does not reach a
            // loop that is gone.
            Waiting = nullptr;
        }
        // The join is what makes the results ready to read. Off the window's thread it is the
        // whole of the waiting.
        if (Worker.joinable())
            Worker.join();
    }
};

TScssCompiler::TScssCompiler(KXP &Lib, const QString &AppFolder, const QString &NodeFolder)
    : FLib(Lib), FAppFolder(WithSlash(AppFolder)), FNodeFolder(NodeFolder)
{
}

TScssCompiler::~TScssCompiler()
{
    // The work ahead ends before its temporary folder goes.
    FAhead.reset();
}

QStringList TScssCompiler::BootstrapColorNames()
{
    // If one of these settings is blank, FillThemeColors loads the base theme file that supplies
    // them. The AdminLTE names below work the same way with their own file.
    return {QStringLiteral("ThemePrimary"), QStringLiteral("ThemeSecondary"), QStringLiteral("ThemeSuccess"),
            QStringLiteral("ThemeInfo"),    QStringLiteral("ThemeWarning"),   QStringLiteral("ThemeDanger"),
            QStringLiteral("ThemeLight"),   QStringLiteral("ThemeDark")};
}

QStringList TScssCompiler::AdminLteColorNames()
{
    return {QStringLiteral("ThemeNavy"),   QStringLiteral("ThemeOlive"),  QStringLiteral("ThemeLime"),
            QStringLiteral("ThemeFuchsia"), QStringLiteral("ThemeMaroon"), QStringLiteral("ThemeGrayXLight")};
}

QString TScssCompiler::Setting(const QString &Name) const
{
    // The map holds base theme values while CompileThemeSheetsAhead prepares its texts, and is
    // emptied before that method ends. SettingBool and SettingInt go past it and read the library
    // directly.
    if (const auto filled = FFilledAhead.constFind(Name); filled != FFilledAhead.cend())
        return *filled;
    const QVariant v = FLib.GetSetting(Name);
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

bool TScssCompiler::SettingBool(const QString &Name, bool Default) const
{
    // A missing or blank value gives Default, and so does text that is neither true, false nor a
    // whole number: "2" is true, "0" is false and "yes" gives Default.
    const QVariant v = FLib.GetSetting(Name);
    if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty())
        return Default;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n != 0 : Default;
}

int TScssCompiler::SettingInt(const QString &Name, int Default) const
{
    const QVariant v = FLib.GetSetting(Name);
    if (!v.isValid() || v.isNull())
        return Default;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // True and false count as 1 and 0 here, also as text. Blank text is no number and gives
    // Default.
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : Default;
}

void TScssCompiler::LoadThemeRows() const
{
    if (FRowsLoaded)
        return;
    // Set before loading, so a theme definition that cannot be read is tried only once. No name
    // then has a row, and HasThemeRow answers false for all.
    FRowsLoaded = true;
    IXMLQvthemeType def;
    QString error;
    if (!LoadQvtheme(FAppFolder + QStringLiteral("themes/theme.xml"), def, error))
        return;
    for (int c = 0; c < def.Count(); ++c) {
        const IXMLCategoryType &cat = def.Category(c);
        for (int s = 0; s < cat.Count(); ++s) {
            FRows.insert(cat.Style(s).Id(), cat.Style(s).TypeUpper());
            if (!cat.Style(s).OptionList().isEmpty())
                FOptions.insert(cat.Style(s).Id(), cat.Style(s).OptionList());
        }
    }
}

bool TScssCompiler::HasThemeRow(const QString &Name) const
{
    LoadThemeRows();
    return FRows.contains(Name);
}

QString TScssCompiler::Temp() const
{
    // A folder set from outside is used as it is. Otherwise one private folder is made on first
    // use and kept, so that the variables file and the sources lie side by side. An empty result
    // means that there is no folder, and callers test for it.
    if (!TempFolder.isEmpty())
        return WithSlash(TempFolder);
    // Nobody else can put a file into a folder of our own: the shared temporary
    // folder only holds that folder.
    if (!FPrivateTemp)
        FPrivateTemp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/velobrix-scss-XXXXXX"));
    return FPrivateTemp->isValid() ? WithSlash(FPrivateTemp->path()) : QString();
}

bool TScssCompiler::OutputAllowed(const QString &OutFile) const
{
    const QString root = FLib.Project() ? FLib.Project()->DestinationFolder().trimmed() : QString();
    if (!FileSafety::IsBelow(root, OutFile))
        return false;
    // The nearest folder on the way that exists must resolve below the destination
    // too, so a folder that does not exist yet is not made through a link.
    const QString top = QDir::cleanPath(QDir(root).absolutePath());
    QString folder = QFileInfo(QDir::cleanPath(OutFile)).path();
    // With /out as the destination and only that folder present, /out/a/b/x.css climbs from
    // /out/a/b through /out/a to /out and is accepted. The check above has already made sure that
    // the path lies below the root.
    while (folder != top && !QFileInfo(folder).exists())
        folder = QFileInfo(folder).path();
    // The made-up name x stands for a file in the folder, so that the folder itself is tested as
    // its parent.
    return folder == top || FileSafety::IsBelow(root, folder + QStringLiteral("/x"));
}

void TScssCompiler::Line(const QString &Text, int Kind) const
{
    if (Console)
        Console(Text, Kind);
}

void TScssCompiler::Status(const QString &Text) const
{
    if (StatusText)
        StatusText(Text);
}

QString TScssCompiler::SasscProgram() const
{
    // The compiler beside the application comes before one on the search path. If neither exists,
    // the bare name is returned, the start fails and the message can still name the program.
    const QString own = FAppFolder + QStringLiteral("sassc");
    if (QFileInfo(own).isExecutable() && QFileInfo(own).isFile())
        return own;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("sassc"));
    return onPath.isEmpty() ? QStringLiteral("sassc") : onPath;
}

QString TScssCompiler::UglifyScript() const
{
    return FAppFolder + QStringLiteral("node/node_modules/uglifycss/uglifycss");
}

bool TScssCompiler::RunNode(const QString &Script, const QStringList &Arguments, QString *Output) const
{
    const TToolRun r = RunTool(NodeExecutable(FNodeFolder), QStringList{Script} + Arguments, FNodeFolder);
    if (Output)
        *Output = r.Output;
    return r.Started && r.ExitOk;
}

QString TScssCompiler::SourceFileTemplate() const
{
    QString prefix = FLib.Project() ? FLib.Project()->ProjName().trimmed() : QString();
    // Keeps blanks and slashes out of the file name: a project "My Shop" gives My_ShopXXXXXX.scss,
    // where QTemporaryFile replaces the XXXXXX.
    prefix.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return Temp() + (prefix.isEmpty() ? QStringLiteral("scss") : prefix) + QStringLiteral("XXXXXX.scss");
}

// Compiles into a fresh file, moves it over the output, then makes the right-to-left sheet and
// compresses. The result is false when the compile or the right-to-left sheet fails. A failed
// compression only puts the uncompressed sheet back and writes a line to the console.
bool TScssCompiler::CompileScss(const QStringList &Source, bool Compress, const QString &IncludePaths, const QString &OutFile)
{
    Status(ScssTexts::Compiling);
    FLastOutput.clear();
    bool result = false;

    // The source goes to a new temporary file beside the variables file, so it can import it.
    QTemporaryFile source(SourceFileTemplate());
    const QFileInfo out(OutFile);
    const QStringList arguments = IncludeArguments(IncludePaths);
    const QString text = Source.join(QLatin1Char('\n'));
    // The same sheet compiled ahead, when there is one.
    const std::unique_ptr<TAheadSheet> ahead = TakeAhead(text, IncludePaths);
    TToolRun compile;
    if (source.open()) {
        source.write(text.toUtf8());
        source.flush();
        source.close();
        // The compiler writes a new file next to the output; it replaces the
        // output only when the compile succeeded and wrote something.
        QDir().mkpath(out.absolutePath());
        // Made in the output's own folder, so that the rename below stays within one file system.
        // For site.css the name starts with ".site.css.".
        QTemporaryFile fresh(out.absolutePath() + QStringLiteral("/.") + out.fileName() + QStringLiteral(".XXXXXX"));
        if (fresh.open()) {
            fresh.close();
            // There are three cases. A compile ahead that failed is reported without running the
            // compiler again; one that succeeded has its text copied in; without one, or when the
            // copy fails, the compiler runs now.
            if (ahead && !(ahead->Compile.Started && ahead->Compile.ExitOk))
                compile = ahead->Compile;
            else if (ahead && WriteAll(fresh.fileName(), ahead->Css))
                compile = ahead->Compile;
            else
                compile = RunTool(SasscProgram(), arguments + QStringList{source.fileName(), fresh.fileName()}, FAppFolder);
            // An empty sheet counts as a failure even when the compiler reported success, so it
            // cannot replace a good one.
            if (compile.Started && compile.ExitOk && QFileInfo(fresh.fileName()).size() > 0) {
                // The new sheet takes the old one's place in one step, readable as
                // any file written here (the temporary file was private).
                ::chmod(QFile::encodeName(fresh.fileName()).constData(), 0666 & ~ProcessUmask());
                std::error_code renameError;
                // The form with an error code does not throw. When the rename fails, the old
                // output stays and the fresh file is removed on the way out.
                std::filesystem::rename(fresh.fileName().toStdString(), OutFile.toStdString(), renameError);
                if (!renameError) {
                    fresh.setAutoRemove(false);
                    result = true;
                } else {
                    compile.Output = QStringLiteral("Cannot write %1.").arg(OutFile);
                }
            } else if (!compile.Started) {
                compile.Output = QStringLiteral("%1 could not be started.").arg(SasscProgram());
            } else if (compile.Output.trimmed().isEmpty()) {
                compile.Output = QStringLiteral("The compiler wrote nothing for %1.").arg(out.fileName());
            }
        } else {
            compile.Output = QStringLiteral("Cannot write in %1.").arg(out.absolutePath());
        }
    } else {
        compile.Output = QStringLiteral("Cannot write a temporary file in %1.").arg(Temp());
    }

    if (result) {
        QStringList toCompress{OutFile};
        // The right-to-left sheet needs both a setting other than 0 and a console callback. It is
        // made before the compression, so it is flipped from the uncompressed text.
        if (SettingInt(QStringLiteral("UseCssFlip"), 0) != 0 && Console) {
            const QString rtl = ChangeExt(OutFile, QStringLiteral("-rtl.css"));
            Line(QStringLiteral("Compiling ") + QFileInfo(rtl).fileName() + QStringLiteral("..."), lnNormal);
            QString output;
            result = RunNode(FAppFolder + QStringLiteral("node/node_modules/css-flip/bin/css-flip"),
                             {QStringLiteral("-o"), rtl, OutFile}, &output);
            if (result)
                toCompress << rtl;
            else
                Line(QStringLiteral("Failed to generate ") + QFileInfo(rtl).fileName() + QStringLiteral(". ")
                         + output.trimmed(), lnError);
        }
        if (Compress) {
            for (const QString &file : toCompress) {
                QFile in(file);
                // The compressor writes over its own input, so the bytes are kept in order to put
                // them back if it fails or leaves an empty file.
                const QByteArray kept = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
                in.close();
                Line(QStringLiteral("Compressing ") + QFileInfo(file).fileName() + QStringLiteral("..."), lnNormal);
                // The sheet compressed ahead is the same compiler output compressed.
                const bool ok = file == OutFile && ahead && !ahead->Min.isEmpty()
                                    ? WriteAll(file, ahead->Min)
                                    : RunNode(UglifyScript(), {QStringLiteral("--output"), file, file});
                if (!ok || QFileInfo(file).size() == 0) {
                    QSaveFile back(file);
                    if (back.open(QIODevice::WriteOnly)) {
                        back.write(kept);
                        back.commit();
                    }
                    Line(QStringLiteral("Failed to generate ") + QFileInfo(file).fileName() + QStringLiteral("."), lnError);
                }
            }
        }
    } else {
        // Only a failed compile gets here, with the compiler's own text or one of the messages set
        // above. It is kept in FLastOutput as well as shown.
        FLastOutput = compile.Output.trimmed();
        if (!FLastOutput.isEmpty()) {
            Line(ScssTexts::CompileFailed.trimmed() + QLatin1Char(' ') + FLastOutput, lnError);
            TDialogService::Instance().ShowError(ScssTexts::CompileFailed + FLastOutput);
        }
    }
    Status(QString());
    return result;
}

bool TScssCompiler::HasAll(const QStringList &Names) const
{
    // A single blank setting is enough for a no. Values filled ahead count too, as Setting looks
    // at them first.
    for (const QString &n : Names)
        if (Setting(n).trimmed().isEmpty())
            return false;
    return true;
}

bool TScssCompiler::HasBootstrapColors() const { return HasAll(BootstrapColorNames()); }
bool TScssCompiler::HasAdminLteColors() const { return HasAll(AdminLteColorNames()); }

void TScssCompiler::FillFromTheme(const QString &ThemeFile, bool Ahead)
{
    if (!QFileInfo::exists(ThemeFile))
        return;
    IXMLThemeType theme;
    QString error;
    if (!LoadTheme(ThemeFile, theme, error))
        return;
    // Each item of the theme file replaces the setting of its name, including one that already had
    // a value. With Ahead the values go into the map and the project stays as it was.
    for (int i = 0; i < theme.Count(); ++i) {
        if (Ahead)
            FFilledAhead.insert(theme.Item(i).Id(), theme.Item(i).Value());
        else
            FLib.SetSetting(theme.Item(i).Id(), theme.Item(i).Value());
    }
}

bool TScssCompiler::FillThemeColors(bool Ahead)
{
    if (!HasBootstrapColors())
        FillFromTheme(FAppFolder + QStringLiteral("themes/bootstrap.xml"), Ahead);
    if (!HasAdminLteColors())
        FillFromTheme(FAppFolder + QStringLiteral("themes/adminlte.xml"), Ahead);
    // Tested anew, because a theme file that is missing, unreadable or incomplete is only noticed
    // by the colours still being blank.
    return HasBootstrapColors() && HasAdminLteColors();
}

bool TScssCompiler::WriteVariablesScss(bool Force)
{
    // Later sheets reuse the file, so settings changed after the first compile reach it only with
    // Force.
    if (FVariablesWritten && !Force)
        return true;
    const QString text = VariablesText();
    if (Temp().isEmpty() || !WriteUtf8(Temp() + QStringLiteral("_variables.scss"), text))
        return false;
    // Must be the very text in the file, as TakeAhead compares it with the text a sheet was
    // compiled from.
    FVariablesOnDisk = text;
    FVariablesWritten = true;
    return true;
}

QString TScssCompiler::VariablesText() const
{
    QString bootstrap, adminlte;
    LoadUtf8Text(FAppFolder + QStringLiteral("themes/_bootstrap_variables.scss"), bootstrap);
    LoadUtf8Text(FAppFolder + QStringLiteral("themes/_adminlte_variables.scss"), adminlte);
    return ReplaceThemePlaceholders(bootstrap + adminlte);
}

bool TScssCompiler::ConfirmMissingTheme()
{
    // 0 means not asked yet, 1 yes and 2 no. The answer is kept, so several sheets without colours
    // lead to one question. Yes goes on without the sheet, no ends the project's compile.
    if (FMissingAnswer == 0) {
        bool yes = false;
        if (AskYesNo)
            yes = AskYesNo(ScssTexts::MissingThemeCaption, ScssTexts::MissingTheme);
        else
            yes = TDialogService::Instance().Choice(ScssTexts::MissingThemeCaption, ScssTexts::MissingTheme,
                                                     QStringLiteral("Yes,No"))
                  == mrYes;
        FMissingAnswer = yes ? 1 : 2;
        if (!yes)
            Line(ScssTexts::MissingThemeAborted, lnError);
    }
    return FMissingAnswer == 1;
}

QString TScssCompiler::BaseThemeValue(const QString &Name) const
{
    if (!FBaseLoaded) {
        FBaseLoaded = true;
        for (const char *file : {"themes/bootstrap.xml", "themes/adminlte.xml"}) {
            IXMLThemeType theme;
            QString error;
            // The first file wins: a name found in both keeps its value from bootstrap.xml.
            if (LoadTheme(FAppFolder + QString::fromLatin1(file), theme, error))
                for (int i = 0; i < theme.Count(); ++i)
                    if (!FBaseValues.contains(theme.Item(i).Id()))
                        FBaseValues.insert(theme.Item(i).Id(), theme.Item(i).Value());
        }
    }
    return FBaseValues.value(Name);
}

void TScssCompiler::Refuse(const QString &Name) const
{
    // Each name is listed once and new ones go to the end, which lets ReportRefused tell by a
    // count which ones it has already shown.
    if (!FRefused.contains(Name))
        FRefused << Name;
}

QString TScssCompiler::ThemeValue(const QString &Name, bool Quoted) const
{
    // Names without the Theme prefix are plain settings, checked without a kind. Of the others,
    // the font family and size have rules of their own, names with a theme row are checked by its
    // type, and the rest come out empty. A refused value is replaced, so it does not reach the
    // sheet.
    if (!Name.startsWith(QLatin1String("Theme"))) {
        const QString v = Setting(Name);
        if (ThemeValues::IsValid(QString(), v))
            return Quoted ? ThemeValues::ScssString(v) : v;
        Refuse(Name);
        return Quoted ? QStringLiteral("\"\"") : QString();
    }
    QString v;
    if (Name == QLatin1String("ThemeFontFamilyBase")) {
        // Each font a string of its own; the system fonts when none is left.
        const QString names = FLib.Project() ? FLib.Project()->FontName().trimmed() : QString();
        QStringList parts;
        for (QString part : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // A name written in quotes, as style sheets write names with blanks, is the
            // font inside them.
            const QString bare = part.trimmed();
            if (bare.size() > 2 && (bare.front() == QLatin1Char('"') || bare.front() == QLatin1Char('\''))
                && bare.back() == bare.front())
                part = bare.mid(1, bare.size() - 2);
            if (ThemeValues::IsValid(QStringLiteral("FONT"), part))
                parts << ThemeValues::ScssString(part);
            else
                Refuse(QStringLiteral("FontName"));
        }
        if (parts.isEmpty())
            parts << ThemeValues::ScssString(QStringLiteral("$font-family-sans-serif"));
        // Quoted makes no difference here, as each font is already an SCSS string and quotes
        // around the whole list would make it a single name.
        return parts.join(QStringLiteral(", "));
    }
    if (Name == QLatin1String("ThemeFontSizeBase")) {
        const QString size = FLib.Project() ? FLib.Project()->FontSize() : QString();
        bool plain = false;
        size.toDouble(&plain);
        if (plain) {
            // The HTML tab stores the size with a decimal point whatever the locale; under
            // a locale that groups digits with a point, "1.5" is no number of its own.
            v = size.trimmed() + QStringLiteral("rem");
        } else if (IsFloatText(size)) {
            QString s = size;
            // Reached by text such as "1,5" under a locale with a decimal comma, which also
            // becomes 1.5rem.
            s.replace(QLocale().decimalPoint(), QStringLiteral("."));
            v = s + QStringLiteral("rem");
        } else {
            v = QStringLiteral("0.875rem");
        }
        return Quoted ? ThemeValues::ScssString(v) : v;
    }
    if (HasThemeRow(Name)) {
        const QString kind = FRows.value(Name);
        v = Setting(Name).trimmed();
        // A refused colour falls back to the base theme's value if that one is valid; other kinds
        // become empty.
        if (!ThemeValues::IsValid(kind, v, FOptions.value(Name))) {
            Refuse(Name);
            v = kind == QLatin1String("COLOR") && ThemeValues::IsValid(kind, BaseThemeValue(Name)) ? BaseThemeValue(Name).trimmed()
                                                                                                : QString();
        }
        // A decimal written with a comma reaches the sheet with a point.
        if (kind.compare(QLatin1String("DOUBLE"), Qt::CaseInsensitive) == 0
            || kind.compare(QLatin1String("FLOAT"), Qt::CaseInsensitive) == 0)
            v.replace(QLatin1Char(','), QLatin1Char('.'));
        bool isInt = false;
        // A colour may be stored as a whole number, which ColorToHtml turns into text. Text that
        // is no number leaves isInt false and stays as it is.
        const int colour = v.toInt(&isInt);
        if (kind == QLatin1String("COLOR") && isInt)
            v = ColorToHtml(colour);
        // An empty value would leave a declaration without a right-hand side, so colour names get
        // a CSS keyword instead.
        if (Name.contains(QLatin1String("Color")) && v.isEmpty())
            v = QStringLiteral("inherit");
    }
    if (Name == QLatin1String("ThemeNavbarClass"))
        v = GetNavbarClass(v);
    return Quoted ? ThemeValues::ScssString(v) : v;
}

QString TScssCompiler::ReplaceThemePlaceholders(const QString &Text) const
{
    // One pass over the source's own text: a placeholder in double quotes becomes
    // a whole SCSS string, one outside quotes a checked value.
    static const QRegularExpression placeholder(QStringLiteral("\"\\{(\\w+)\\}\"|\\{(\\w+)\\}"));
    QString result;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(Text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += QStringView(Text).mid(last, m.capturedStart() - last);
        // The first group is filled only by the form in double quotes. That match includes the
        // quotes, so they are replaced along with the name. A rule body such as "{ color: red }"
        // does not match, as only word characters may stand between the braces.
        const bool quoted = !m.captured(1).isEmpty();
        result += ThemeValue(quoted ? m.captured(1) : m.captured(2), quoted);
        last = m.capturedEnd();
    }
    result += QStringView(Text).mid(last);
    return result;
}

void TScssCompiler::ReportRefused()
{
    if (FRefused.size() <= FRefusedReported)
        return;
    // With three refused names and two already reported, only the third is shown.
    const QStringList fresh = FRefused.mid(FRefusedReported);
    FRefusedReported = int(FRefused.size());
    const QString text = QStringLiteral("These settings have values that do not fit their kind and were left out of the style sheets: %1.")
                             .arg(fresh.join(QStringLiteral(", ")));
    Line(text, lnWarning);
    TMessageRequest r;
    r.Text = text;
    r.Type = TMsgDlgType::mtWarning;
    TDialogService::Instance().Message(r);
}

bool TScssCompiler::CompileSheet(const QString &Label, const QStringList &Source, const QString &IncludePaths,
                                 const QString &OutFile, bool Compress)
{
    Line(QStringLiteral("Compiling ") + Label + QStringLiteral("..."), lnNormal);
    // Checked before anything is written, so a refused path creates neither folders nor files.
    if (!OutputAllowed(OutFile)) {
        const QString text = QStringLiteral("%1 is not below the destination folder %2: it was not written.")
                                 .arg(QDir::toNativeSeparators(OutFile),
                                      QDir::toNativeSeparators(FLib.Project() ? FLib.Project()->DestinationFolder() : QString()));
        Line(text, lnError);
        TDialogService::Instance().ShowError(text);
        return false;
    }
    if (!WriteVariablesScss()) {
        const QString text = QStringLiteral("Cannot write %1.").arg(QDir::toNativeSeparators(Temp() + QStringLiteral("_variables.scss")));
        Line(text, lnError);
        TDialogService::Instance().ShowError(text);
        return false;
    }
    const bool ok = CompileScss(Source, Compress, IncludePaths, OutFile);
    // Runs after a failed compile too, as the names were gathered while the texts were being
    // built.
    ReportRefused();
    return ok;
}

QStringList TScssCompiler::ProjectSheetSource() const
{
    QString text;
    LoadUtf8Text(FAppFolder + QStringLiteral("themes/qv.scss"), text);
    QStringList source = ReplaceThemePlaceholders(text).split(QLatin1Char('\n'));
    // Added after the placeholders were replaced, so braces in the user's styles stay as written.
    // Coming last, these styles win over earlier rules of equal weight.
    source << (FLib.Project() ? FLib.Project()->UserStyles() : QString());
    return source;
}

QStringList TScssCompiler::ThemeSheetSource(const char *File) const
{
    QString text;
    // No placeholder is replaced in these sources; the theme values reach them through the
    // variables file.
    LoadUtf8Text(FAppFolder + QStringLiteral("themes") + QString::fromLatin1(File), text);
    return text.split(QLatin1Char('\n'));
}

void TScssCompiler::CompileThemeSheetsAhead()
{
    KXPFiles *files = FLib.OtherFiles();
    // An earlier run that is still held is not replaced, and without a temporary folder there is
    // nowhere to put the files.
    if (!files || FAhead || Temp().isEmpty())
        return;
    // The colours the compile is going to fill in from the base themes are taken as
    // filled, without touching the project; the values left out are reported by the
    // compile that takes the sheet. Both as without this.
    const QStringList refused = FRefused;
    FFilledAhead.clear();
    // Must come before the variables text is built, as that text reads the colours through
    // Setting.
    const bool colours = FillThemeColors(true);
    const QString variables = VariablesText();
    auto ahead = std::make_unique<TAhead>();
    if (colours && WriteUtf8(Temp() + QStringLiteral("_variables.scss"), variables)) {
        // FVariablesWritten stays unset, so the first real compile writes the file again from the
        // project's settings. TakeAhead then sees from the text whether the values are still the
        // same.
        FVariablesOnDisk = variables;
        const QString themes = FAppFolder + QStringLiteral("themes");
        const bool compress = SettingBool(QStringLiteral("CompressCss"), true);
        if (KXPFile *css = files->Item(QStringLiteral("@css"));
            css && css->Output() && !SettingBool(QStringLiteral("DisableProjectStyles"), false))
            AddAhead(*ahead, ProjectSheetSource(), themes, compress);
        for (const auto &sheet : ThemeSheets)
            if (KXPFile *css = files->Item(QString::fromLatin1(sheet.Id)); css && css->Output())
                AddAhead(*ahead, ThemeSheetSource(sheet.Source), themes + QString::fromLatin1(sheet.Include), compress);
    }
    // The map and the list of refused names are put back before any way out, so the project's own
    // compile starts as if nothing had been prepared.
    FFilledAhead.clear();
    FRefused = refused;
    if (ahead->Sheets.empty())
        return;
    TAhead *work = ahead.get();
    // The strings are captured as copies, so the thread reads no member of the compiler. The bare
    // pointer stays valid because FAhead owns the object and its destructor joins the thread.
    work->Worker = std::thread([work, app = FAppFolder, node = NodeExecutable(FNodeFolder), nodeFolder = FNodeFolder,
                                compressor = FAppFolder + QStringLiteral("node/node_modules/uglifycss")] {
        work->Run(app, node, nodeFolder, compressor);
    });
    FAhead = std::move(ahead);
}

void TScssCompiler::AddAhead(TAhead &Ahead, const QStringList &Source, const QString &IncludePaths, bool Compress)
{
    auto sheet = std::make_unique<TAheadSheet>();
    sheet->Source = Source.join(QLatin1Char('\n'));
    sheet->IncludePaths = IncludePaths;
    sheet->Variables = FVariablesOnDisk;
    sheet->Sassc = SasscProgram();
    sheet->Compress = Compress;
    // The source beside the variables file, named as a compile names it.
    sheet->SourceFile = std::make_unique<QTemporaryFile>(SourceFileTemplate());
    sheet->CssFile = std::make_unique<QTemporaryFile>(Temp() + QStringLiteral("aheadXXXXXX.css"));
    sheet->MinFile = std::make_unique<QTemporaryFile>(Temp() + QStringLiteral("aheadXXXXXX.min.css"));
    // A sheet whose files cannot be made is dropped without a message; the later compile finds no
    // match and runs in the usual way.
    if (!sheet->SourceFile->open() || !sheet->CssFile->open() || !sheet->MinFile->open())
        return;
    sheet->SourceFile->write(sheet->Source.toUtf8());
    sheet->SourceFile->close();
    sheet->CssFile->close();
    sheet->MinFile->close();
    sheet->Arguments = IncludeArguments(IncludePaths) + QStringList{sheet->SourceFile->fileName(), sheet->CssFile->fileName()};
    Ahead.Sheets.push_back(std::move(sheet));
}

std::unique_ptr<TScssCompiler::TAheadSheet> TScssCompiler::TakeAhead(const QString &Source, const QString &IncludePaths)
{
    if (!FAhead)
        return nullptr;
    for (auto it = FAhead->Sheets.begin(); it != FAhead->Sheets.end(); ++it) {
        const TAheadSheet &sheet = **it;
        // A changed setting, user style or compiler makes the texts differ, and the sheet is then
        // compiled anew.
        if (sheet.Source == Source && sheet.IncludePaths == IncludePaths && sheet.Variables == FVariablesOnDisk
            && sheet.Sassc == SasscProgram()) {
            // Waits for the whole run, not just for this sheet, since the compression handles all
            // sheets together at the end.
            FAhead->Wait();
            // Ownership moves to the caller, so the sheet's temporary files last until its compile
            // ends and no result is handed out twice.
            std::unique_ptr<TAheadSheet> taken = std::move(*it);
            FAhead->Sheets.erase(it);
            return taken;
        }
    }
    return nullptr;
}

bool TScssCompiler::CompileProjectStyleSheets(const std::function<bool()> &CheckAborted)
{
    // An empty callback means that the run is never aborted. It is asked after each sheet handled,
    // not during one.
    const auto aborted = [&] { return CheckAborted && CheckAborted(); };
    KXPFiles *files = FLib.OtherFiles();
    if (!files)
        return true;
    const QString themes = FAppFolder + QStringLiteral("themes");
    const bool compress = SettingBool(QStringLiteral("CompressCss"), true);

    // 1. The project style sheet.
    if (KXPFile *css = files->Item(QStringLiteral("@css"));
        css && css->Output() && !SettingBool(QStringLiteral("DisableProjectStyles"), false)) {
        // A sheet that fails to compile does not stop the run, as the result of CompileSheet is
        // not looked at. False comes back only for an abort or a no to the question about missing
        // colours.
        if (EnsureThemeColors()) {
            CompileSheet(css->FileName(), ProjectSheetSource(), themes, css->OutputPath(), compress);
        } else if (!ConfirmMissingTheme()) {
            return false;
        }
        if (aborted())
            return false;
    }
    // 2. The other style sheets the generator wrote (partials, "_x.scss", are imported, not compiled).
    for (const auto &file : *files) {
        // Ids that start with @ belong to the sheets handled in the other steps.
        if (!file->Output() || file->Id().startsWith(QLatin1Char('@')))
            continue;
        const QString name = QFileInfo(file->FileName()).fileName();
        if (!name.endsWith(QLatin1String(".scss"), Qt::CaseInsensitive) || name.startsWith(QLatin1Char('_')))
            continue;
        if (QFileInfo::exists(file->OutputPath())) {
            QString text;
            LoadUtf8Text(file->OutputPath(), text);
            // The sheet's own folder joins the include folders, so partials beside it are found.
            // The result lies next to the source: site.scss gives site.css.
            CompileSheet(file->FileName(), text.split(QLatin1Char('\n')),
                         themes + QLatin1Char(';') + QFileInfo(file->OutputPath()).absolutePath(),
                         ChangeExt(file->OutputPath(), QStringLiteral(".css")), compress);
        } else {
            Line(file->OutputPath() + QStringLiteral(" not found."), lnError);
        }
        if (aborted())
            return false;
    }
    // 3. and 4. Bootstrap and AdminLTE.
    for (const auto &sheet : ThemeSheets) {
        KXPFile *css = files->Item(QString::fromLatin1(sheet.Id));
        if (!css || !css->Output())
            continue;
        if (EnsureThemeColors()) {
            CompileSheet(QFileInfo(css->OutputPath()).fileName(), ThemeSheetSource(sheet.Source),
                         themes + QString::fromLatin1(sheet.Include), css->OutputPath(), compress);
        } else if (!ConfirmMissingTheme()) {
            return false;
        }
        if (aborted())
            return false;
    }
    return true;
}

void TScssCompiler::BuildProjectCss(const QString &ScssText, bool Compress, bool ReturnText, QString &Result)
{
    // With project styles disabled, Result keeps what the caller put in. The later ways out leave
    // it empty on failure, as it is cleared first.
    if (SettingBool(QStringLiteral("DisableProjectStyles"), false))
        return;
    Result.clear();
    if (!EnsureThemeColors()) {
        Result = QStringLiteral("/*BEGIN_SYSTEM_STYLES*/\r\n\r\n/* ") + ScssTexts::MissingThemeCss
                 + QStringLiteral(" */\r\n\r\n/*END_SYSTEM_STYLES*/");
        return;
    }
    QStringList source = ReplaceThemePlaceholders(ScssText).split(QLatin1Char('\n'));
    const QString user = FLib.Project() ? FLib.Project()->UserStyles() : QString();
    if (!user.trimmed().isEmpty()) {
        // Each marker is looked for on its own and added only when it is missing, so text that
        // already has one does not get it twice.
        if (!user.contains(QLatin1String("/*BEGIN_USER_STYLES*/"), Qt::CaseInsensitive))
            source << QStringLiteral("/*BEGIN_USER_STYLES*/");
        source << user;
        if (!user.contains(QLatin1String("/*END_USER_STYLES*/"), Qt::CaseInsensitive))
            source << QStringLiteral("/*END_USER_STYLES*/");
    }
    // Forced, so that the preview shows the present settings and not those of an earlier compile.
    if (!WriteVariablesScss(true))
        return;
    QTemporaryFile out(Temp() + QStringLiteral("previewXXXXXX.css"));
    if (!out.open())
        return;
    out.close();
    if (!CompileScss(source, Compress, FAppFolder + QStringLiteral("themes"), out.fileName()))
        return;
    if (ReturnText) {
        // The compile put a new file under this name, so it is opened afresh by name instead of
        // through the temporary file object.
        QFile f(out.fileName());
        if (f.open(QIODevice::ReadOnly))
            Result = QString::fromUtf8(f.readAll());
    } else {
        // The file is now the caller's to delete. If it lies in the compiler's private folder, it
        // goes when the compiler object is destroyed.
        out.setAutoRemove(false);
        Result = out.fileName();
    }
}
