#pragma once
// Saved versions of a project file.
//
// Every save over an existing project file first keeps the file's earlier content
// in a history folder beside it: for "/p/shop.kxz" the folder "/p/shop.kxz.history/",
// one file per version named "<number>_<yyyyMMdd-HHmmss>.kxz". The number grows
// with every kept version (it is the version's id; any number of digits); the time
// is when that version had been saved. A version identical to the newest kept one
// is not kept twice. Version files are created exclusively: two programs saving
// at once never write the same version file. At most a given number of versions
// are kept: the oldest go first.
//
// Reverting puts a version's content back into the project file (atomically) after
// keeping the file's current content as a new version, so a revert can itself be
// reverted. Nothing here touches a project in memory.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One kept version of a project file.
struct KXPHistoryEntry {
    QString VersionText;   // the version number, "12"
    QString Detail;        // "saved 2024-05-01 14:03:22, 14.2 KB"
    QString VersionId;     // what RevertProject takes: the number
    QString FileName;      // the version's file in the history folder
    QDateTime Saved;
    qint64 Size = 0;
};

namespace KXPHistory {
// The history folder of a project file.
QString Folder(const QString &ProjectFile);
// Keeps the project file's current content as a new version, unless the file does
// not exist, MaxCount is 0 or less (history off), or the content equals the newest
// version. Created receives the new version's file (empty when none was made).
// False and Error when the version could not be written.
bool Keep(const QString &ProjectFile, int MaxCount, QString &Error, QString *Created = nullptr);
// Removes a version that Keep created for a save that then failed.
void Discard(const QString &ProjectFile, const QString &Created);
// Removes the oldest versions beyond MaxCount, never the newest one and never the
// ids in Held (versions someone is about to restore). Nothing for 0 or less.
void Prune(const QString &ProjectFile, int MaxCount, const QStringList &Held = {});
// The kept versions, newest first, at most MaxCount of them (none for 0 or less).
QList<KXPHistoryEntry> List(const QString &ProjectFile, int MaxCount);
// The content of the version with the id; false and Error for an id that is not a
// kept version of the file.
bool ReadVersion(const QString &ProjectFile, const QString &VersionId, QByteArray &Data, QString &Error);
// Writes Data over the project file atomically; the old file stays whole on failure.
bool WriteProjectFile(const QString &ProjectFile, const QByteArray &Data, QString &Error);
}
