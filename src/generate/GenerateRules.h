#pragma once
// The rules of a generation run that need no window: the texts it shows, how
// settings are read, the checks on the project, the .NET tools' version, the
// node.js command line, and the files a run removes from the project folder.
// The generation controller (GenerateController.h) orders them and reports.
#include <QString>
#include <QStringList>
#include <QVariant>

class KXPDatabase;

namespace GenerateTexts {
inline const QString SelectDatabase = QStringLiteral("Please select a database first.");
inline const QString UploadFolder = QStringLiteral(
    "Upload folder is unspecified. If you use file upload, please specify an upload folder and setup write permission.");
inline const QString AdminLogin = QStringLiteral("Administrator login name and password cannot be blank.");
inline const QString UserTable = QStringLiteral(
    "To enable security, all of the following properties must be provided:\nUser Table, Login Name Field and Password Field.");
inline const QString UserLevels = QStringLiteral("You have selected an User Level Field but no user levels have been defined.");
inline const QString TemplateFile = QStringLiteral("Please specify template file.");
inline const QString DoesNotExist = QStringLiteral(" does not exist.");
inline const QString ProjectFolder = QStringLiteral("Please specify project folder.");
inline const QString FailedToCreate = QStringLiteral("Failed to create ");
inline const QString DotnetNotFound = QStringLiteral(".NET Command Line Tools not found. Please install first.\n");
inline const QString ConnectInternet = QStringLiteral("To browser and/or publish project, please connect to the internet.");
inline const QString ClearingFolder = QStringLiteral("Clearing folder, please wait...");
inline const QString ConsoleCaption = QStringLiteral("Generating Scripts...");
inline const QString Aborted = QStringLiteral("Generation aborted by user.");
inline const QString ScriptFailed = QStringLiteral("Failed to create generation script.");
inline const QString NotFound = QStringLiteral(" not found.");
inline const QString Starting = QStringLiteral("Starting generation...");
inline const QString CompletedWithErrors = QStringLiteral(
    "Generation completed, please scroll up (if necessary) to check error(s) highlighted in red.");
inline const QString Completed = QStringLiteral("Generation completed successfully.");
inline const QString PublishFailed = QStringLiteral("Failed to publish project.");
inline const QString ProjectReplaced = QStringLiteral(
    "The project was closed while it was being generated; the remaining steps of the run were skipped.");
// ".NET Command Line Tools (" + Version + ") is not supported. Please install v2.1.1 or newer."
QString DotnetNotSupported(const QString &Version);
// The console's line for an object whose fields the run reads: "Reading table Orders...".
QString ReadingObject(const QString &Kind, const QString &Name);
// "Failed to read table Orders: " + the library's message.
QString ObjectNotRead(const QString &Kind, const QString &Name, const QString &Error);
}

// "True"/"False" in any letter case, or a number in the locale's notation (or
// in plain C notation): 0 is false, any other number true. Anything else
// (also an empty text) gives Default.
bool SettingTextToBool(const QString &Text, bool Default);
// A setting's value as text, trimmed (an invalid value gives an empty text).
QString SettingText(const QVariant &Value);

// Whether a generated object uses file upload: a field whose edit tag is
// exactly "FILE" is on the add page, the edit page, in multi-update, or on the
// list page of an object that allows inline edit, add or copy. Only the fields
// each object holds count: nothing is read from the database (an object not
// loaded yet is checked once the run has read it).
bool ProjectUsesUpload(const KXPDatabase &Database);

// The first "Version: a.b.c" of the output of "dotnet --info" (letter case
// significant). Found is false when the output has none.
struct TDotnetVersion {
    bool Found = false;
    QString Version;   // three numbers, e.g. "3.1.100"
};
TDotnetVersion ParseDotnetInfo(const QString &Output);
// 2.1.1 or newer.
bool IsDotnetVersionSupported(const QString &Version);

// The generator script: GitPath + "syscode/functions.js" when the "GitPath"
// setting is not empty, else AppFolder + "node/node_modules/velobrix/velobrix.js".
QString GeneratorScriptPath(const QString &AppFolder, const QString &GitPath);
// The arguments of node: "--max_old_space_size=" with the leading integer of
// MaxOldSpaceSize when it is above 0, "--expose-gc" when GarbageCollection
// reads true, the generator script and the generation script.
QStringList NodeArguments(const QVariant &MaxOldSpaceSize, const QVariant &GarbageCollection,
                          const QString &GeneratorScript, const QString &GenerationScript);

// A folder as the run uses it: absolute, cleaned, with a trailing "/".
QString NormalFolder(const QString &Folder);
// A folder as the user typed it, with a leading "~" ("~" alone or "~/...")
// read as the home folder Home; anything else as it stands.
QString ExpandHomeFolder(const QString &Folder, const QString &Home);
// Whether Path names something strictly below Folder (FileSafety::IsBelow).
bool IsPathBelow(const QString &Folder, const QString &Path);

// Removes a file below Folder: to the desktop's trash when ToTrash is set
// (deleted for good when there is no trash), else for good. A symbolic link is
// removed itself, never its target. Nothing outside Folder is ever removed.
bool RemoveFile(const QString &Folder, const QString &Path, bool ToTrash, QString *Error = nullptr);
// Removes a folder below Folder with everything in it (a symbolic link: the link only).
bool RemoveFolder(const QString &Folder, const QString &Path, bool ToTrash, QString *Error = nullptr);
// Empties Folder for good: every file, folder and link in it goes (a link is
// removed itself, never followed), the folder itself stays. False and Error (the
// first entry that could not be removed) when something is left; nothing
// happens when Folder is no folder.
bool ClearFolderContents(const QString &Folder, QString *Error = nullptr);

// Why a folder may not be a project folder, empty when it may: "/", the home
// folder and any folder that holds the home folder are refused, since a run
// deletes files in it.
QString ProjectFolderRefusal(const QString &Folder, const QString &Home);
// Why the publish output folder may not be cleared, empty when it may: "/", the
// home folder, and any folder that is or holds the project folder, the project
// file's folder or the home folder are refused.
QString PublishOutputRefusal(const QString &Output, const QString &ProjectFolder, const QString &ProjectFile,
                             const QString &Home);

// The generation log "Velobrix.log" of the project folder: every line naming a
// file below the folder is deleted (RemoveFile) and dropped, empty lines are
// dropped, every other line stays; the rest is written back. Nothing happens
// when the log does not exist or is not a plain file.
struct TLogCleanup {
    bool LogFound = false;
    QStringList Deleted;   // the files removed
    QStringList Kept;      // the lines written back
    QString Error;         // the log could not be written back
};
TLogCleanup CleanGenerationLog(const QString &ProjectFolder, bool ToTrash);
inline QString GenerationLogName() { return QStringLiteral("Velobrix.log"); }

// Files of earlier builds that a run removes: "obj/project.assets.json" (only
// when the folder was to be cleared), every "*.xproj", "project.json", and
// every "*.csproj" other than CsProjName + ".csproj" (letter case ignored; none
// at all when CsProjName is empty). Only plain files that are neither hidden
// nor read-only are listed.
QStringList StaleProjectFiles(const QString &ProjectFolder, bool ClearFolder, const QString &CsProjName);

// Running processes whose program name is Name (letter case ignored).
int CountProcesses(const QString &Name);
