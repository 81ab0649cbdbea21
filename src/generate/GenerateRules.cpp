/*
 * Turns settings, paths and tool output into the decisions of a generation run, and does its file
 * deletions. No state is shared: results depend on the arguments, the locale and the file system.
 * NormalFolder gives the log cleanup and the stale-file search one folder form, and the removals
 * go through FileSafety::RemoveBelow with the folder they must stay in. The two refusal functions
 * only return a reason, and nothing here calls them, so a caller has to ask them before it clears
 * anything. StaleProjectFiles likewise only lists; deleting is left to its caller.
 */
#include "generate/GenerateRules.h"
#include "core/Utils.h"
#include "genlib/FileSafety.h"
#include "genlib/KXPObjects.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>

QString GenerateTexts::DotnetNotSupported(const QString &Version)
{
    return QStringLiteral(".NET Command Line Tools (") + Version
        + QStringLiteral(") is not supported. Please install v2.1.1 or newer.");
}

QString GenerateTexts::ReadingObject(const QString &Kind, const QString &Name)
{
    return QStringLiteral("Reading ") + Kind.toLower() + QLatin1Char(' ') + Name + QStringLiteral("...");
}

QString GenerateTexts::ObjectNotRead(const QString &Kind, const QString &Name, const QString &Error)
{
    // The library's message is trimmed so that a line break at its end does not break the console
    // line.
    return QStringLiteral("Failed to read ") + Kind.toLower() + QLatin1Char(' ') + Name + QStringLiteral(": ") + Error.trimmed();
}

bool SettingTextToBool(const QString &Text, bool Default)
{
    const QString t = Text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // The user's locale is tried first, then C notation, so a setting written under another locale
    // can still be read. "0" gives false, "-1" gives true, "abc" fails both and gives Default.
    double d = QLocale().toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    return ok ? d != 0 : Default;
}

QString SettingText(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull())
        return QString();
    // Without this case QVariant would write its own lower-case "true" or "false" instead of
    // BoolToText's form.
    if (Value.typeId() == QMetaType::Bool)
        return BoolToText(Value.toBool());
    return Value.toString().trimmed();
}

bool ProjectUsesUpload(const KXPDatabase &Database)
{
    // Tables and fields are both counted from 1 up to and including their count.
    for (int i = 1; i <= Database.TableCount(); ++i) {
        const KXPTable *t = Database.TableAt(i);
        if (!t || !t->TblGen())
            continue;
        const bool inline_ = t->TblInlineEdit() || t->TblInlineAdd() || t->TblInlineCopy();
        const KXPFields *fields = t->LoadedFields();
        for (int j = 1; j <= fields->Count(); ++j) {
            const KXPField *f = fields->ItemAt(j);
            // Being on the list page counts only together with an inline mode, since a plain list
            // uploads nothing. A "FILE" field shown only on the list of a table without inline
            // editing leaves the result false.
            if (f && f->FldEditTag() == QLatin1String("FILE")
                && ((f->FldList() && inline_) || f->FldAdd() || f->FldEdit() || f->FldMultiUpdate()))
                return true;
        }
    }
    return false;
}

TDotnetVersion ParseDotnetInfo(const QString &Output)
{
    // The outer group takes exactly three numbers and stops there: "Version:   5.0.100-rc.1" gives
    // "5.0.100".
    static const QRegularExpression re(QStringLiteral("Version:\\s*((\\d+\\.\\d+)\\.\\d+)"));
    TDotnetVersion v;
    const QRegularExpressionMatch m = re.match(Output);
    if (m.hasMatch()) {
        v.Found = true;
        v.Version = m.captured(1);
    }
    return v;
}

bool IsDotnetVersionSupported(const QString &Version)
{
    // Compared as parsed versions because text order would be wrong: as text, "10.0.100" sorts
    // before "2.1.1".
    return ParseVersion(Version) >= ParseVersion(QStringLiteral("2.1.1"));
}

QString GeneratorScriptPath(const QString &AppFolder, const QString &GitPath)
{
    if (!GitPath.isEmpty()) {
        // The slash is added only when missing, so "/src/gen" and "/src/gen/" both give
        // "/src/gen/syscode/functions.js". AppFolder below gets no such care and must already end
        // with "/".
        QString folder = GitPath;
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return folder + QStringLiteral("syscode/functions.js");
    }
    return AppFolder + QStringLiteral("node/node_modules/velobrix/velobrix.js");
}

QStringList NodeArguments(const QVariant &MaxOldSpaceSize, const QVariant &GarbageCollection,
                          const QString &GeneratorScript, const QString &GenerationScript)
{
    QStringList args;
    if (MaxOldSpaceSize.isValid() && !MaxOldSpaceSize.isNull()) {
        // Only the number goes to node: whatever follows it could otherwise
        // become an option of its own.
        const int size = LeadingInteger(SettingText(MaxOldSpaceSize));
        // A size of 0 or less adds no option, which leaves node its own heap limit.
        if (size > 0)
            args << QStringLiteral("--max_old_space_size=%1").arg(size);
    }
    if (GarbageCollection.isValid() && !GarbageCollection.isNull() && SettingTextToBool(SettingText(GarbageCollection), false))
        args << QStringLiteral("--expose-gc");
    // Node's own options have to stand before the script: node takes the first plain argument as
    // the script and passes everything after it on to that script.
    args << GeneratorScript << GenerationScript;
    return args;
}

QString NormalFolder(const QString &Folder)
{
    // Relative paths are resolved against the current directory, and an empty Folder becomes that
    // directory, so callers check for empty first. Symbolic links are not resolved here.
    QString f = QDir::cleanPath(QDir(Folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

QString ExpandHomeFolder(const QString &Folder, const QString &Home)
{
    if (Folder == QLatin1String("~"))
        return Home;
    // Only "~/" is expanded, so "~ann/web" stays as typed. Cutting both characters keeps the rest
    // relative: "~/web" with home "/home/ann" gives "/home/ann/web".
    if (Folder.startsWith(QLatin1String("~/")))
        return QDir(Home).filePath(Folder.mid(2));
    return Folder;
}

bool IsPathBelow(const QString &Folder, const QString &Path)
{
    return FileSafety::IsBelow(Folder, Path);
}

bool RemoveFile(const QString &Folder, const QString &Path, bool ToTrash, QString *Error)
{
    const QFileInfo info(Path);
    // isDir follows links, so a link to a folder would look like a folder; the second test lets it
    // through to be removed as a link.
    if (info.isDir() && !info.isSymLink()) {
        if (Error)
            *Error = QStringLiteral("\"%1\" is a folder, not a file.").arg(Path);
        return false;
    }
    return FileSafety::RemoveBelow(Folder, Path, ToTrash, Error);
}

bool RemoveFolder(const QString &Folder, const QString &Path, bool ToTrash, QString *Error)
{
    const QFileInfo info(Path);
    // Any symbolic link passes, whatever it points at, because only the link itself is going to be
    // removed.
    if (!info.isDir() && !info.isSymLink()) {
        if (Error)
            *Error = QStringLiteral("\"%1\" is not a folder.").arg(Path);
        return false;
    }
    return FileSafety::RemoveBelow(Folder, Path, ToTrash, Error);
}

bool ClearFolderContents(const QString &Folder, QString *Error)
{
    const QFileInfo info(Folder);
    if (!info.isDir())
        return true;
    const QDir dir(Folder);
    // Hidden and System add dot files and broken links, which a plain listing leaves out.
    // NoDotAndDotDot keeps the folder itself and its parent out of the list.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        QString error;
        // The removal stands before "&& ok" so that it still runs for every later entry after a
        // failure; ok only makes the first error the one reported.
        if (!FileSafety::RemoveBelow(Folder, entry.absoluteFilePath(), false, &error) && ok) {
            ok = false;
            if (Error)
                *Error = error;
        }
    }
    return ok;
}

namespace {
// Whether Outer is Inner or one of the folders that hold it, both resolved where they exist.
bool HoldsOrIs(const QString &Outer, const QString &Inner)
{
    auto norm = [](const QString &F) {
        const QString clean = QDir::cleanPath(QDir(F).absolutePath());
        // canonicalFilePath is empty for a path that does not exist; the cleaned path then stands
        // in for it.
        const QString real = QFileInfo(clean).canonicalFilePath();
        QString r = real.isEmpty() ? clean : real;
        // Both sides end with "/" so that the prefix test compares whole folder names: "/home/an/"
        // is no prefix of "/home/ann/".
        if (!r.endsWith(QLatin1Char('/')))
            r += QLatin1Char('/');
        return r;
    };
    // An empty path would otherwise be read as the current directory.
    if (Outer.trimmed().isEmpty() || Inner.trimmed().isEmpty())
        return false;
    return norm(Inner).startsWith(norm(Outer));
}
}

QString ProjectFolderRefusal(const QString &Folder, const QString &Home)
{
    const QString clean = QDir::cleanPath(QDir(Folder).absolutePath());
    // Only "/" is a prefix of "/", so this is true just for the root itself or a link that
    // resolves to it.
    if (HoldsOrIs(clean, QStringLiteral("/")) )
        return QStringLiteral("The project folder cannot be the root folder \"/\": generation deletes files in the project folder.");
    // With home "/home/ann", both "/home" and "/home/ann" are refused, while "/home/ann/site" is
    // accepted.
    if (HoldsOrIs(clean, Home))
        return QStringLiteral("The project folder %1 is the home folder or holds it: generation deletes files in the project folder. "
                              "Please choose a folder of its own.").arg(clean);
    return QString();
}

QString PublishOutputRefusal(const QString &Output, const QString &ProjectFolder, const QString &ProjectFile,
                             const QString &Home)
{
    const QString clean = QDir::cleanPath(QDir(Output).absolutePath());
    const QString head = QStringLiteral("The publish output folder %1 is not cleared: ").arg(clean);
    if (HoldsOrIs(clean, QStringLiteral("/")))
        return head + QStringLiteral("it is the root folder.");
    if (HoldsOrIs(clean, Home))
        return head + QStringLiteral("it is the home folder or holds it.");
    // An output folder inside the project folder is accepted: for project "/p", "/p/publish"
    // passes and "/p" does not.
    if (HoldsOrIs(clean, ProjectFolder))
        return head + QStringLiteral("it is the project folder or holds it.");
    if (!ProjectFile.isEmpty() && HoldsOrIs(clean, QFileInfo(ProjectFile).absolutePath()))
        return head + QStringLiteral("it holds the project file.");
    return QString();
}

TLogCleanup CleanGenerationLog(const QString &ProjectFolder, bool ToTrash)
{
    TLogCleanup result;
    const QString folder = NormalFolder(ProjectFolder);
    const QString log = folder + GenerationLogName();
    const QFileInfo info(log);
    // isFile follows links, so a log that is a link needs its own test.
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return result;
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Error = file.errorString();
        return result;
    }
    result.LogFound = true;
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // From the last line to the first, as the files were written.
    QStringList kept;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString path = lines.at(i).trimmed();
        if (path.isEmpty())
            continue;
        // With folder "/p/", the lines "/p/a.php" and "/etc/x" delete the first file and write
        // back only "/etc/x". A line below the folder is dropped also when its file is already
        // gone.
        if (IsPathBelow(folder, path)) {
            const QFileInfo target(path);
            if ((target.isFile() || target.isSymLink()) && RemoveFile(folder, QDir::cleanPath(path), ToTrash))
                result.Deleted << path;
            continue;
        }
        // Walking backwards and prepending restores the original order, and the line is kept
        // untrimmed.
        kept.prepend(lines.at(i));
    }
    result.Kept = kept;
    // QSaveFile replaces the log only on commit, so a failed write leaves the old log in place.
    QSaveFile out(log);
    if (!out.open(QIODevice::WriteOnly)) {
        result.Error = out.errorString();
        return result;
    }
    out.write(kept.isEmpty() ? QByteArray() : (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // commit also fails after an earlier write error, which is why the result of write is not
    // looked at.
    if (!out.commit())
        result.Error = out.errorString();
    return result;
}

namespace {
// A plain file that is neither hidden nor read-only (by its mode, whoever runs the program).
bool IsDeletablePlainFile(const QFileInfo &Info)
{
    return Info.isFile() && !Info.isSymLink() && !Info.isHidden() && Info.permission(QFileDevice::WriteOwner);
}
}

QStringList StaleProjectFiles(const QString &ProjectFolder, bool ClearFolder, const QString &CsProjName)
{
    const QString folder = NormalFolder(ProjectFolder);
    QStringList files;
    if (ClearFolder) {
        const QFileInfo assets(folder + QStringLiteral("obj/project.assets.json"));
        if (IsDeletablePlainFile(assets))
            files << assets.absoluteFilePath();
    }
    const QDir dir(folder);
    // Name filters ignore letter case by default, so "Shop.CSPROJ" is listed too and the tests
    // below must ignore case as well.
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.xproj"), QStringLiteral("project.json"), QStringLiteral("*.csproj")},
                                                    QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const QString keep = CsProjName.trimmed() + QStringLiteral(".csproj");
    // The project's own file, listed under exactly its name. A file whose name
    // differs from it in letter case only is then another file (dotnet refuses a
    // folder of two project files); without the project's own file beside it, it is
    // the same file under the name it was first written with, and stays.
    bool ownListed = false;
    // This pass must be complete before the next one, as the own file may sort after its variant.
    // For "Shop", a "shop.csproj" beside "Shop.csproj" is listed; alone it stays.
    for (const QFileInfo &entry : entries)
        ownListed = ownListed || entry.fileName() == keep;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!IsDeletablePlainFile(entry))
            continue;
        if (name.endsWith(QLatin1String(".csproj"), Qt::CaseInsensitive)) {
            // Without a project-file name of its own the project keeps every project file.
            if (CsProjName.trimmed().isEmpty() || name == keep)
                continue;
            if (name.compare(keep, Qt::CaseInsensitive) == 0 && !ownListed)
                continue;
        } else if (!name.endsWith(QLatin1String(".xproj"), Qt::CaseInsensitive)
                   && name.compare(QLatin1String("project.json"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        files << entry.absoluteFilePath();
    }
    return files;
}

int CountProcesses(const QString &Name)
{
    int count = 0;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        const QString pid = it.fileName();
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        // The kernel cuts the name in comm to 15 characters, so Name should be no longer than
        // that.
        QFile comm(it.filePath() + QStringLiteral("/comm"));
        // A process can end between the listing and this open; it is then skipped.
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        if (QString::fromUtf8(comm.readAll()).trimmed().compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // A process that has ended but is not yet reaped does not count.
        QFile stat(it.filePath() + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // The name in stat stands in parentheses and may contain some itself, so the last one
            // counts. In "42 (a) b) Z" it is at 8, and the state letter follows at 10.
            const qsizetype close = text.lastIndexOf(')');
            if (close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z')
                continue;
        }
        ++count;
    }
    return count;
}
