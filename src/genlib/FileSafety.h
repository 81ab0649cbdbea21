#pragma once
// Every file or folder the program deletes goes through RemoveBelow: it resolves
// symbolic links and refuses anything that does not lie strictly below the folder
// the deletion is meant for. Errors carry the operating system's reason.
#include <QString>

class QFileDevice;
class QByteArray;

namespace FileSafety {
// Whether Path names something strictly below Folder. Both are taken as absolute,
// cleaned paths (a relative Path never counts); the folder that holds Path, when it
// exists, must lie below Folder after every symbolic link on the way is resolved.
// The last part of Path itself is not followed: a link below Folder is below it.
bool IsBelow(const QString &Folder, const QString &Path);

// Removes the file, link or folder Path (a folder with everything in it; links
// inside are removed, never followed) when it lies strictly below Folder. With
// ToTrash it goes to the desktop's trash when there is one (a link is always
// removed itself). False and Error when Path is not below Folder, does not exist,
// or could not be removed.
bool RemoveBelow(const QString &Folder, const QString &Path, bool ToTrash = false, QString *Error = nullptr);

// The operating system's text for an error number ("No space left on device").
QString SystemReason(int ErrorNumber);

// Writes all of Data to the open file and flushes it. False and Error with the
// system's reason otherwise: a short write (a full disk) is carried on, so that
// the system names why it stopped, instead of the "Unknown error" Qt reports.
bool WriteAll(QFileDevice &File, const QByteArray &Data, QString &Error);
// Flushes the file; a short write is tried once more for the same reason.
bool FlushAll(QFileDevice &File, QString &Error);
}
