#pragma once
// The template update without windows or network: the request the update check
// sends, the reply it reads, the names of the update package and the backup, and
// the safe unpacking of a downloaded package.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QUrl;

// Messages of the template update, as the user sees them.
namespace TemplateUpdateTexts {
inline const QString UpToDate = QStringLiteral("Existing template is up-to-date.");
inline const QString DoesNotExist = QStringLiteral(" does not exist.");   // after the template file's path
inline const QString NoVersion = QStringLiteral("Failed to get version number from server.");
// A version the server names that does not fit a packed version number.
inline const QString BadVersion = QStringLiteral("The server named a template version out of range: ");
inline const QString Downloading = QStringLiteral("Downloading template...");
inline const QString Updating = QStringLiteral("Updating template...");
inline const QString ReplaceQuestion = QStringLiteral("New template found. Replace %1?");
inline const QString Updated = QStringLiteral("Template updated.");
inline const QString UpdateFailed = QStringLiteral("Failed to update template: ");
inline const QString DownloadFailed = QStringLiteral("Failed to download template: ");
// "Velobrix v" + version + " is released, please visit Velobrix website to update."
QString ReleasedNotice(const QString &Version);
inline const QString DeleteCacheQuestion = QStringLiteral(
    "Are you sure you want to delete %1?\r\n\r\nNote that all unzipped template files under the folder, modified or "
    "unmodifed, will be deleted. This action cannot be undone.");
inline const QString DeleteCacheFailed = QStringLiteral("Failed to delete ");
inline const QString CacheDeleted = QStringLiteral("The template cache has been deleted successfully.");
inline const QString BadAddress = QStringLiteral("The template-update address is not allowed: ");
}

// The modes of one check.
enum TTemplateUpdateMode : int {
    umSilent = 0,        // start-up with "UpdateTemplateOnStart" off: results are not shown
    umInteractive = 1,   // from the menu: results in message boxes
    umQuiet = -1,        // start-up: results in the status bar
};

// ---- Addresses ---------------------------------------------------------------

// The service's check address: Server (scheme and host, e.g. "https://www.velobrix.com")
// + "/check2020.php".
QString TemplateCheckAddress(const QString &Server);
// The base address of the service's template folder: Server + "/velobrix/template/".
QString TemplateUpdateBaseAddress(const QString &Server);
// Whether the program may fetch from Url: an https address with a host, or a plain
// http address on the loopback interface (a local mirror). Error says why not.
bool IsAllowedUpdateAddress(const QUrl &Url, QString *Error = nullptr);

// ---- Request and reply -------------------------------------------------------

// "aspnet20200.zip" -> "aspnet20200update.zip": the name without its extension,
// "update", the extension (of the file name only; any folder is dropped).
QString UpdatePackageName(const QString &FileName);
// The compact JSON request, members in this order: "app" "Velobrix", "ver"
// ProgramVersion, "template" TemplateMember (left out when empty).
QByteArray BuildUpdateRequestJson(const QString &ProgramVersion, const QString &TemplateMember);
// Base64 with a CR LF between lines of 76 characters.
QString EncodeBase64Lines(const QByteArray &Data);
// The value of the check's query key "q": the request's Base64 text path-encoded.
QString UpdateRequestParam(const QByteArray &Json);

struct TUpdateReply {
    bool Valid = false;        // Base64 of a JSON object
    bool HasTemplate = false;  // "template" is a string
    QString Template;
    bool Old = false;          // "old" is true
    QString Version;           // "version" when it is a string
};
// The service's reply body: Base64 (line breaks allowed) of a UTF-8 JSON object.
TUpdateReply ParseUpdateReply(const QByteArray &Body);
// Four numbers separated by points, digits 0-9 only.
bool IsTemplateVersion(const QString &Text);

// ---- Files -------------------------------------------------------------------

// Cur's folder + Cur's name without extension + "_" + PackedVersion + Cur's extension.
QString TemplateBackupName(const QString &Cur, int PackedVersion);
// The installed generator script: InstallPath + "/node/node_modules/velobrix/velobrix.js".
QString InstalledScriptPath(const QString &InstallPath);
// Copies Source over Target through a temporary file in Target's folder that is then
// renamed, so Target is either the old file or the whole new one. A symbolic link at
// Target is replaced by the file, never written through.
bool ReplaceFileAtomically(const QString &Source, const QString &Target, QString *Error);

// Unpacks every file of ZipFile into Target, a folder that must not exist yet (or be
// empty). Every entry is checked before anything is written: absolute paths, drive
// letters, "..", symbolic links, devices, encrypted entries, names that clash, or a
// total size above MaxTotalSize refuse the whole package. Nothing is left behind on
// failure (Target is removed when this call created it). Error says why.
bool UnpackZipSafely(const QString &ZipFile, const QString &Target, qint64 MaxTotalSize, QString *Error);
