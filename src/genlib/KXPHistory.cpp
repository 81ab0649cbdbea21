#include "genlib/KXPHistory.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <algorithm>

namespace {

const QLatin1String StampFormat("yyyyMMdd-HHmmss");

struct TVersion {
    qint64 Number = 0;
    QString FileName;
    QDateTime Saved;
    qint64 Size = 0;
};

// The versions in the history folder, oldest first. Files of other names are not
// versions and are left alone.
QList<TVersion> Versions(const QString &ProjectFile)
{
    static const QRegularExpression Pattern(QStringLiteral("^(\\d{1,12})_(\\d{8}-\\d{6})\\.kxz$"));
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
        V.Number = M.captured(1).toLongLong();
        V.FileName = I.absoluteFilePath();
        V.Saved = QDateTime::fromString(M.captured(2), StampFormat);
        if (!V.Saved.isValid())
            V.Saved = I.lastModified();
        V.Size = I.size();
        L << V;
    }
    std::sort(L.begin(), L.end(), [](const TVersion &A, const TVersion &B) { return A.Number < B.Number; });
    return L;
}

bool ReadFile(const QString &FileName, QByteArray &Data, QString &Error)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Cannot read \"%1\": %2").arg(FileName, F.errorString());
        return false;
    }
    Data = F.readAll();
    if (F.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Cannot read \"%1\": %2").arg(FileName, F.errorString());
        return false;
    }
    return true;
}

bool WriteFile(const QString &FileName, const QByteArray &Data, QString &Error)
{
    QSaveFile F(FileName);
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

bool Keep(const QString &ProjectFile, int MaxCount, QString &Error, const QStringList &Held)
{
    const QFileInfo Info(ProjectFile);
    if (MaxCount <= 0 || !Info.isFile())
        return true;
    QByteArray Current;
    if (!ReadFile(ProjectFile, Current, Error))
        return false;
    QList<TVersion> L = Versions(ProjectFile);
    if (!L.isEmpty() && L.last().Size == Current.size()) {
        QByteArray Newest;
        QString Ignored;
        if (ReadFile(L.last().FileName, Newest, Ignored) && Newest == Current)
            return true;
    }
    const QString Dir = Folder(ProjectFile);
    if (!QDir().mkpath(Dir)) {
        Error = QStringLiteral("Cannot create the history folder \"%1\".").arg(Dir);
        return false;
    }
    TVersion V;
    V.Number = L.isEmpty() ? 1 : L.last().Number + 1;
    V.Saved = Info.lastModified();
    V.FileName = QDir(Dir).filePath(QStringLiteral("%1_%2.kxz").arg(V.Number, 6, 10, QLatin1Char('0')).arg(V.Saved.toString(StampFormat)));
    V.Size = Current.size();
    if (!WriteFile(V.FileName, Current, Error)) {
        Error = QStringLiteral("The earlier version of the project could not be kept. %1").arg(Error);
        return false;
    }
    L << V;
    QSet<qint64> Pinned;
    for (const QString &Id : Held)
        Pinned.insert(Id.toLongLong());
    for (qsizetype i = 0; i < L.size() && L.size() > MaxCount;) {
        if (Pinned.contains(L[i].Number) || i == L.size() - 1) {
            ++i;
            continue;
        }
        QFile::remove(L[i].FileName);
        L.removeAt(i);
    }
    return true;
}

QList<KXPHistoryEntry> List(const QString &ProjectFile, int MaxCount)
{
    QList<KXPHistoryEntry> Result;
    const QList<TVersion> L = Versions(ProjectFile);
    for (qsizetype i = L.size() - 1; i >= 0 && Result.size() < MaxCount; --i) {
        const TVersion &V = L[i];
        KXPHistoryEntry E;
        E.VersionId = QString::number(V.Number);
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
    bool Ok = false;
    const qint64 Number = VersionId.trimmed().toLongLong(&Ok);
    if (Ok)
        for (const TVersion &V : Versions(ProjectFile))
            if (V.Number == Number)
                return ReadFile(V.FileName, Data, Error);
    Error = QStringLiteral("Version \"%1\" of \"%2\" was not found.").arg(VersionId, ProjectFile);
    return false;
}

bool WriteProjectFile(const QString &ProjectFile, const QByteArray &Data, QString &Error)
{
    return WriteFile(ProjectFile, Data, Error);
}

}
