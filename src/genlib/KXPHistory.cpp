/*
 * Keeps numbered copies of a project file in a folder beside it, and lists, reads and removes
 * them. The file names are the only index: Versions parses and sorts them afresh on each call, and
 * Keep, Prune, List and ReadVersion start from that list, so nothing about the versions is held in
 * memory between calls. Numbers stay decimal texts throughout, so they are compared and counted up
 * digit by digit. Around a save, Keep has to run before the project file is overwritten; Discard
 * takes its copy back when the save fails.
 */
#include "genlib/KXPHistory.h"
#include "genlib/FileSafety.h"
#include <QTemporaryFile>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace {

const QLatin1String StampFormat("yyyyMMdd-HHmmss");

// A version number as a decimal text without leading zeros: any length.
QString NormalNumber(QStringView Digits)
{
    // Stops one short of the end so that zero keeps a digit: "000012" gives "12" and "000" gives
    // "0".
    qsizetype i = 0;
    while (i + 1 < Digits.size() && Digits[i] == QLatin1Char('0'))
        ++i;
    return Digits.mid(i).toString();
}

// Both numbers must be free of leading zeros, as NormalNumber leaves them: then the longer text is
// the larger number ("9" before "10"), and texts of equal length compare digit by digit.
bool NumberLess(const QString &A, const QString &B)
{
    return A.size() != B.size() ? A.size() < B.size() : A < B;
}

QString NextNumber(QString N)
{
    // Carries from the right: "199" turns its two nines into zeros and raises the 1, giving "200".
    // A number made of nines falls out of the loop and gains a digit, "999" becoming "1000".
    for (qsizetype i = N.size() - 1; i >= 0; --i) {
        if (N[i] != QLatin1Char('9')) {
            N[i] = QChar(N[i].unicode() + 1);
            return N;
        }
        N[i] = QLatin1Char('0');
    }
    return QLatin1Char('1') + N;
}

// Numbers up to six digits are padded, so that the files sort by name as well.
QString NumberText(const QString &N)
{
    return N.size() >= 6 ? N : QString(6 - N.size(), QLatin1Char('0')) + N;
}

struct TVersion {
    QString Number;
    QString FileName;
    QDateTime Saved;
    qint64 Size = 0;
};

// The versions in the history folder, oldest first. Files of other names are not
// versions and are left alone.
QList<TVersion> Versions(const QString &ProjectFile)
{
    static const QRegularExpression Pattern(QStringLiteral("^(\\d+)_(\\d{8}-\\d{6})\\.kxz$"));
    QList<TVersion> L;
    const QDir D(KXPHistory::Folder(ProjectFile));
    if (!D.exists())
        return L;
    const QFileInfoList Files = D.entryInfoList({QStringLiteral("*.kxz")}, QDir::Files);
    for (const QFileInfo &I : Files) {
        const QRegularExpressionMatch M = Pattern.match(I.fileName());
        if (!M.hasMatch())
            continue;
        TVersion V;
        V.Number = NormalNumber(M.capturedView(1));
        V.FileName = I.absoluteFilePath();
        V.Saved = QDateTime::fromString(M.captured(2), StampFormat);
        // A name can match the pattern and still hold no real time, such as a month 13; the file's
        // own modification time is used then.
        if (!V.Saved.isValid())
            V.Saved = I.lastModified();
        V.Size = I.size();
        L << V;
    }
    // Callers rely on this order, with last() as the newest version. Sorting by name would not do:
    // "1000000" comes before "999999" as text.
    std::sort(L.begin(), L.end(), [](const TVersion &A, const TVersion &B) { return NumberLess(A.Number, B.Number); });
    return L;
}

// Writes Data to a new file of the folder under the first free name Name(number)
// from Number up: written whole to a temporary file first, then linked to its
// name, which fails when the name is taken, so no two writers share a file.
bool CreateExclusive(const QString &Folder, QString Number, const std::function<QString(const QString &)> &Name,
                     const QByteArray &Data, QString &Created, QString &Error)
{
    // The ".tmp" ending keeps the unfinished file out of Versions, which takes only ".kxz" names.
    // T deletes this name when it goes out of scope; a hard link made below still holds the
    // content.
    QTemporaryFile T(QDir(Folder).filePath(QStringLiteral("new-XXXXXX.tmp")));
    // The data is forced to disk before any version name points to it, so a linked version is
    // never a partly written one.
    if (!T.open() || T.write(Data) != Data.size() || !T.flush() || ::fsync(T.handle()) != 0) {
        Error = QStringLiteral("Cannot write in \"%1\": %2").arg(Folder, T.errorString());
        return false;
    }
    const QByteArray Source = QFile::encodeName(T.fileName());
    for (int Tries = 0; Tries < 1000; ++Tries, Number = NextNumber(Number)) {
        const QString Target = QDir(Folder).filePath(Name(Number));
        if (::link(Source.constData(), QFile::encodeName(Target).constData()) == 0) {
            Created = Target;
            return true;
        }
        // Saved at once, because later calls may overwrite errno.
        const int E = errno;
        if (E == EEXIST)
            continue;
        if (E != EPERM && E != ENOTSUP && E != EOPNOTSUPP && E != EXDEV) {
            Error = QStringLiteral("Cannot write \"%1\": %2").arg(Target, FileSafety::SystemReason(E));
            return false;
        }
        // A file system without hard links: the name is still taken exclusively.
        QFile F(Target);
        // NewOnly refuses an existing file. If the target is there after the refusal, another
        // writer took the name and the next number is tried; otherwise the failure is a real one.
        if (!F.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(Target))
                continue;
            Error = QStringLiteral("Cannot write \"%1\": %2").arg(Target, F.errorString());
            return false;
        }
        if (F.write(Data) != Data.size() || !F.flush()) {
            Error = QStringLiteral("Cannot write \"%1\": %2").arg(Target, F.errorString());
            F.close();
            // A partial file left here would match the name pattern and be listed as a version.
            FileSafety::RemoveBelow(Folder, Target);
            return false;
        }
        Created = Target;
        return true;
    }
    Error = QStringLiteral("Cannot find a free version name in \"%1\".").arg(Folder);
    return false;
}

} // namespace

namespace {

bool ReadFile(const QString &FileName, QByteArray &Data, QString &Error)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read \"%1\": %2").arg(FileName, F.errorString());
        return false;
    }
    Data = F.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a short read
    // from a whole one. On false, Data may hold a part.
    if (F.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Cannot read \"%1\": %2").arg(FileName, F.errorString());
        return false;
    }
    return true;
}

bool WriteFile(const QString &FileName, const QByteArray &Data, QString &Error)
{
    QSaveFile F(FileName);
    // QSaveFile writes to a temporary file and replaces the target in commit; on any earlier
    // failure its destructor drops the temporary file.
    if (!F.open(QIODevice::WriteOnly) || F.write(Data) != Data.size() || !F.commit()) {
        Error = QStringLiteral("Cannot write \"%1\": %2").arg(FileName, F.errorString());
        return false;
    }
    return true;
}

QString SizeText(qint64 Bytes)
{
    if (Bytes < 1024)
        return QStringLiteral("%1 bytes").arg(Bytes);
    return QStringLiteral("%1 KB").arg(double(Bytes) / 1024.0, 0, 'f', 1);
}

} // namespace

namespace KXPHistory {

QString Folder(const QString &ProjectFile)
{
    const QFileInfo I(ProjectFile);
    return I.absoluteDir().filePath(I.fileName() + QStringLiteral(".history"));
}

bool Keep(const QString &ProjectFile, int MaxCount, QString &Error, QString *Created)
{
    if (Created)
        Created->clear();
    const QFileInfo Info(ProjectFile);
    // Having nothing to keep counts as success, with Created left empty.
    if (MaxCount <= 0 || !Info.isFile())
        return true;
    QByteArray Current;
    if (!ReadFile(ProjectFile, Current, Error))
        return false;
    const QList<TVersion> L = Versions(ProjectFile);
    // Comparing sizes first saves reading the newest version when it cannot be equal. If that
    // version cannot be read, it counts as different and a new one is made.
    if (!L.isEmpty() && L.last().Size == Current.size()) {
        QByteArray Newest;
        QString Ignored;
        if (ReadFile(L.last().FileName, Newest, Ignored) && Newest == Current)
            return true;
    }
    const QString Dir = Folder(ProjectFile);
    std::error_code Ec;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(Dir).constData()), Ec);
    if (Ec) {
        Error = QStringLiteral("Cannot create the history folder \"%1\": %2").arg(Dir, QString::fromLocal8Bit(Ec.message()));
        return false;
    }
    const QString Stamp = Info.lastModified().toString(StampFormat);
    QString File;
    // The number is only a starting point: CreateExclusive counts on from it when the name is
    // already taken.
    if (!CreateExclusive(Dir, L.isEmpty() ? QStringLiteral("1") : NextNumber(L.last().Number),
                         [&](const QString &N) { return QStringLiteral("%1_%2.kxz").arg(NumberText(N), Stamp); }, Current, File,
                         Error)) {
        Error = QStringLiteral("The earlier version of the project could not be kept. %1").arg(Error);
        return false;
    }
    if (Created)
        *Created = File;
    return true;
}

void Discard(const QString &ProjectFile, const QString &Created)
{
    if (!Created.isEmpty())
        FileSafety::RemoveBelow(Folder(ProjectFile), Created);
}

void Prune(const QString &ProjectFile, int MaxCount, const QStringList &Held)
{
    if (MaxCount <= 0)
        return;
    QList<TVersion> L = Versions(ProjectFile);
    QSet<QString> Pinned;
    for (const QString &Id : Held)
        Pinned.insert(NormalNumber(Id.trimmed()));
    const QString Dir = Folder(ProjectFile);
    // Removal leaves i in place, since the next version moves into it; pinned ones are stepped
    // over. With versions 1 to 5, MaxCount 3 and "2" held, 1 and 3 go and 2, 4 and 5 stay. Many
    // held ids can leave more than MaxCount.
    for (qsizetype i = 0; i < L.size() && L.size() > MaxCount;) {
        if (Pinned.contains(L[i].Number) || i == L.size() - 1) {
            ++i;
            continue;
        }
        FileSafety::RemoveBelow(Dir, L[i].FileName);
        L.removeAt(i);
    }
}

QList<KXPHistoryEntry> List(const QString &ProjectFile, int MaxCount)
{
    QList<KXPHistoryEntry> Result;
    const QList<TVersion> L = Versions(ProjectFile);
    for (qsizetype i = L.size() - 1; i >= 0 && Result.size() < MaxCount; --i) {
        const TVersion &V = L[i];
        KXPHistoryEntry E;
        E.VersionId = V.Number;
        E.VersionText = E.VersionId;
        E.Detail = QStringLiteral("saved %1, %2").arg(V.Saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), SizeText(V.Size));
        E.FileName = V.FileName;
        E.Saved = V.Saved;
        E.Size = V.Size;
        Result << E;
    }
    return Result;
}

bool ReadVersion(const QString &ProjectFile, const QString &VersionId, QByteArray &Data, QString &Error)
{
    static const QRegularExpression Digits(QStringLiteral("^\\d+$"));
    const QString Id = VersionId.trimmed();
    // The id is compared in normal form, so "000012" finds version 12. Anything but digits is
    // refused without looking in the folder.
    if (Digits.match(Id).hasMatch())
        for (const TVersion &V : Versions(ProjectFile))
            if (V.Number == NormalNumber(Id))
                return ReadFile(V.FileName, Data, Error);
    Error = QStringLiteral("Version \"%1\" of \"%2\" was not found.").arg(VersionId, ProjectFile);
    return false;
}

bool WriteProjectFile(const QString &ProjectFile, const QByteArray &Data, QString &Error)
{
    return WriteFile(ProjectFile, Data, Error);
}

}
