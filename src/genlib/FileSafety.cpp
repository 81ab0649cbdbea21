/*
 * Deletes files and folders only beneath a given root, and writes bytes to an open file with a
 * readable reason on failure. RemoveBelow first asks IsBelow, which compares cleaned text and then
 * resolved parents, and checks the resolved parent again just before deleting. WriteAll loops over
 * partial writes and ends in FlushAll, so buffered bytes count as written only once flushed.
 */
#include "genlib/FileSafety.h"
#include <QFileDevice>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace FileSafety {

namespace {
// The resolved form of an existing folder, with a trailing "/"; empty when it does not exist.
QString ResolvedFolder(const QString &Folder)
{
    QString f = QFileInfo(QDir::cleanPath(QDir(Folder).absolutePath())).canonicalFilePath();
    if (f.isEmpty())
        return f;
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}
}

QString SystemReason(int ErrorNumber)
{
    return QString::fromLocal8Bit(std::strerror(ErrorNumber));
}

bool IsBelow(const QString &Folder, const QString &Path)
{
    if (Folder.trimmed().isEmpty() || !QDir::isAbsolutePath(Path))
        return false;
    QString root = QDir::cleanPath(QDir(Folder).absolutePath());
    // The trailing slash keeps siblings out: with root "/data/", "/database/x" does not match. "/"
    // stays as it is, since "//" would match no cleaned path.
    if (root != QLatin1String("/"))
        root += QLatin1Char('/');
    const QString clean = QDir::cleanPath(Path);
    if (!clean.startsWith(root) || clean.size() <= root.size())
        return false;
    // A folder on the way that is a symbolic link may lead anywhere.
    const QFileInfo parent(QFileInfo(clean).path());
    if (!parent.exists())
        return true;
    const QString realRoot = ResolvedFolder(root);
    QString realParent = parent.canonicalFilePath();
    if (realRoot.isEmpty() || realParent.isEmpty())
        return false;
    // Lets a direct child pass: parent "/data" becomes "/data/", which starts with the root
    // "/data/".
    if (!realParent.endsWith(QLatin1Char('/')))
        realParent += QLatin1Char('/');
    return realParent.startsWith(realRoot);
}

bool RemoveBelow(const QString &Folder, const QString &Path, bool ToTrash, QString *Error)
{
    auto fail = [&](const QString &Text) {
        if (Error)
            *Error = Text;
        return false;
    };
    const QString clean = QDir::cleanPath(Path);
    if (!IsBelow(Folder, clean))
        return fail(QStringLiteral("\"%1\" is not removed: it does not lie inside \"%2\".").arg(Path, Folder));
    const QFileInfo info(clean);
    // exists() follows links, so a dangling link reports false; isSymLink() keeps it removable.
    if (!info.exists() && !info.isSymLink())
        return fail(QStringLiteral("\"%1\" cannot be removed: %2").arg(Path, SystemReason(ENOENT)));
    // The folder that holds it is checked once more, resolved, right before the removal.
    if (ResolvedFolder(info.path()).isEmpty() || !ResolvedFolder(info.path()).startsWith(ResolvedFolder(Folder)))
        return fail(QStringLiteral("\"%1\" is not removed: it does not lie inside \"%2\".").arg(Path, Folder));
    // If the move to the trash fails, control falls through to permanent removal below.
    if (ToTrash && !info.isSymLink() && QFile::moveToTrash(clean))
        return true;
    std::error_code ec;
    const std::filesystem::path p(QFile::encodeName(clean).constData());
    // isDir() follows links too, so a link to a folder is sent to remove(), which deletes just the
    // link.
    if (info.isDir() && !info.isSymLink())
        std::filesystem::remove_all(p, ec);
    else
        std::filesystem::remove(p, ec);
    if (ec)
        return fail(QStringLiteral("\"%1\" cannot be removed: %2").arg(Path, QString::fromLocal8Bit(ec.message())));
    return true;
}


bool FlushAll(QFileDevice &File, QString &Error)
{
    if (File.flush() || File.flush())
        return true;
    Error = File.errorString();
    return false;
}

bool WriteAll(QFileDevice &File, const QByteArray &Data, QString &Error)
{
    qint64 Done = 0;
    while (Done < Data.size()) {
        const qint64 N = File.write(Data.constData() + Done, Data.size() - Done);
        // Zero counts as failure as well; otherwise Done would stand still and the loop would not
        // end.
        if (N <= 0) {
            Error = File.errorString();
            return false;
        }
        Done += N;
    }
    return FlushAll(File, Error);
}

}
