#include "genlib/OdbcUserSources.h"
#include <QSet>

namespace {

// Section names the driver manager gives a meaning of their own: the index of
// data sources, the driver manager's own settings and the source it falls back to.
const char *const ReservedNames[] = {"ODBC Data Sources", "ODBC", "Default"};

bool HasControl(const QString &Text)
{
    for (const QChar c : Text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

} // namespace

bool OdbcReservedSourceName(const QString &Name)
{
    for (const char *r : ReservedNames)
        if (Name.trimmed().compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool OdbcValidSourceName(const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.isEmpty() || n != Name || OdbcReservedSourceName(n) || HasControl(n))
        return false;
    for (const QChar c : n)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char(';'))
            return false;
    return true;
}

bool OdbcValidSourceKey(const QString &Key)
{
    const QString k = Key.trimmed();
    if (k.isEmpty() || HasControl(k) || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('#')))
        return false;
    for (const QChar c : k)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('='))
            return false;
    return true;
}

#ifdef VBX_HAVE_ODBCINST
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <memory>
#include <cstdio>
#include <odbcinst.h>

// The installer library's own answer to where the user's file is ($ODBCINI,
// else .odbc.ini in the home folder); exported, though its header keeps it to
// the library's own sources.
extern "C" BOOL _odbcinst_UserINI(char *pszFileName, BOOL bVerify);

namespace {

// The user's file as the installer library names it: $ODBCINI or ~/.odbc.ini.
QString UserIniPath()
{
    char path[FILENAME_MAX + 1] = {};
    _odbcinst_UserINI(path, 0);
    return QFile::decodeName(path);
}

// How long a writer waits for another to finish with the file.
constexpr int IniLockWaitMs = 5000;

// The lock file beside the user's file, held from reading the file to writing it
// back, so that two programs changing data sources one after the other each see
// what the other wrote. The file is read only once the lock is held.
class TIniLock {
public:
    bool Take(QString &Error)
    {
        const QString path = UserIniPath();
        FLock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        if (FLock->tryLock(IniLockWaitMs))
            return true;
        Error = FLock->error() == QLockFile::LockFailedError
            ? QStringLiteral("The data sources file %1 is being changed by another program: nothing was written. Try again in a moment.").arg(path)
            : QStringLiteral("The data sources file %1 could not be locked for writing (%2): nothing was written.")
                  .arg(path, FLock->error() == QLockFile::PermissionError ? QStringLiteral("no permission to write beside it")
                                                                         : QStringLiteral("unknown error"));
        FLock.reset();
        return false;
    }

private:
    std::unique_ptr<QLockFile> FLock;
};

// The file line by line, each line's bytes kept as they are (its end included),
// so that every line an edit does not touch is written back unchanged.
struct TIniLine {
    enum TKind { Other, Section, Pair };
    QByteArray Bytes;
    TKind Kind = Other;
    QString Name;    // the section's name or the pair's key
    QString Value;
};

struct TIniFile {
    QString Path;
    QList<TIniLine> Lines;
    QByteArray Eol = "\n";

    // Reads the file; a file that is not there is an empty one.
    bool Read(QString &Error)
    {
        Path = UserIniPath();
        Lines.clear();
        QFile f(Path);
        if (!f.exists())
            return true;
        if (!f.open(QIODevice::ReadOnly)) {
            Error = QStringLiteral("The data sources file %1 could not be read: %2").arg(Path, f.errorString());
            return false;
        }
        const QByteArray data = f.readAll();
        qsizetype start = 0;
        while (start < data.size()) {
            qsizetype end = data.indexOf('\n', start);
            end = end < 0 ? data.size() : end + 1;
            Lines.append(Classify(data.mid(start, end - start)));
            start = end;
        }
        if (const qsizetype nl = data.indexOf('\n'); nl > 0 && data.at(nl - 1) == '\r')
            Eol = "\r\n";
        return true;
    }

    static TIniLine Classify(const QByteArray &Bytes)
    {
        TIniLine l;
        l.Bytes = Bytes;
        const QString text = QString::fromUtf8(Bytes).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
            return l;
        if (text.startsWith(QLatin1Char('['))) {
            const qsizetype close = text.indexOf(QLatin1Char(']'));
            l.Kind = TIniLine::Section;
            l.Name = text.mid(1, close < 0 ? -1 : close - 1).trimmed();
            return l;
        }
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        l.Kind = TIniLine::Pair;
        l.Name = (eq < 0 ? text : text.left(eq)).trimmed();
        l.Value = eq < 0 ? QString() : text.mid(eq + 1).trimmed();
        return l;
    }

    // The section's header and the line after its last line; -1 when there is none.
    qsizetype Find(const QString &Name, qsizetype From = 0) const
    {
        for (qsizetype i = From; i < Lines.size(); ++i)
            if (Lines.at(i).Kind == TIniLine::Section && Lines.at(i).Name.compare(Name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    qsizetype End(qsizetype Header) const
    {
        qsizetype i = Header + 1;
        while (i < Lines.size() && Lines.at(i).Kind != TIniLine::Section)
            ++i;
        return i;
    }

    QByteArray Line(const QString &Text) const { return Text.toUtf8() + Eol; }
    static QByteArray Ending(const QByteArray &Bytes)
    {
        return Bytes.endsWith("\r\n") ? QByteArray("\r\n") : Bytes.endsWith('\n') ? QByteArray("\n") : QByteArray();
    }

    // The whole file at once through a temporary file beside it: the old file
    // stays whole until the new one is complete.
    bool Write(QString &Error) const
    {
        QSaveFile f(Path);
        // Unbuffered: every write reaches the file here, and its failure with its reason.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            Error = QStringLiteral("The data sources file %1 could not be written: %2").arg(Path, f.errorString());
            return false;
        }
        QByteArray data;
        for (const TIniLine &l : Lines)
            data += l.Bytes;
        // A short write is tried again: the next attempt fails with the reason.
        qint64 done = 0;
        while (done < data.size()) {
            const qint64 n = f.write(data.constData() + done, data.size() - done);
            if (n <= 0)
                break;
            done += n;
        }
        if (done != data.size() || !f.commit()) {
            Error = QStringLiteral("The data sources file %1 could not be written: %2").arg(Path, f.errorString());
            f.cancelWriting();
            return false;
        }
        return true;
    }
};

} // namespace

bool OdbcUserSourcesAvailable() { return true; }

QString OdbcUserSourcesFile() { return UserIniPath(); }

QStringList OdbcUserSourceNames(QString *Error)
{
    TIniFile ini;
    QString error;
    if (!ini.Read(error)) {
        if (Error)
            *Error = error;
        return {};
    }
    QStringList names;
    QSet<QString> seen;
    for (const TIniLine &l : std::as_const(ini.Lines)) {
        if (l.Kind != TIniLine::Section || l.Name.isEmpty() || OdbcReservedSourceName(l.Name))
            continue;
        // The driver manager finds a section whatever the letter case: one source.
        const QString folded = l.Name.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            names << l.Name;
        }
    }
    return names;
}

QString OdbcDataSourceValue(const QString &Name, const QString &Key)
{
    const QByteArray section = Name.trimmed().toUtf8(), key = Key.trimmed().toUtf8();
    if (section.isEmpty() || key.isEmpty() || OdbcReservedSourceName(Name))
        return QString();
    char value[4096] = {};
    if (SQLGetPrivateProfileString(section.constData(), key.constData(), "", value, int(sizeof(value)), "odbc.ini") <= 0)
        return QString();
    return QString::fromUtf8(value);
}

TOdbcKeyValues OdbcUserSourceKeys(const QString &Name, QString *Error)
{
    TIniFile ini;
    QString error;
    TOdbcKeyValues pairs;
    if (!ini.Read(error)) {
        if (Error)
            *Error = error;
        return pairs;
    }
    const qsizetype header = OdbcReservedSourceName(Name) ? -1 : ini.Find(Name);
    if (header < 0) {
        if (Error)
            *Error = QStringLiteral("There is no data source \"%1\".").arg(Name);
        return pairs;
    }
    QSet<QString> seen;
    for (qsizetype i = header + 1, end = ini.End(header); i < end; ++i) {
        const TIniLine &l = ini.Lines.at(i);
        if (l.Kind == TIniLine::Pair && !seen.contains(l.Name.toCaseFolded())) {
            seen.insert(l.Name.toCaseFolded());
            pairs.append({l.Name, l.Value});
        }
    }
    return pairs;
}

bool OdbcWriteUserSource(const QString &Name, const TOdbcKeyValues &Keys, QString &Error)
{
    Error.clear();
    if (!OdbcValidSourceName(Name)) {
        Error = OdbcReservedSourceName(Name) ? QStringLiteral("\"%1\" is reserved by the driver manager and cannot name a data source.").arg(Name)
                                             : QStringLiteral("\"%1\" is not a valid data source name.").arg(Name);
        return false;
    }
    QString driver;
    QStringList wanted;
    for (const auto &kv : Keys) {
        const QString key = kv.first.trimmed();
        if (!OdbcValidSourceKey(key) || HasControl(kv.second)) {
            Error = QStringLiteral("\"%1\" is not a valid key=value pair.").arg(kv.first + QLatin1Char('=') + kv.second);
            return false;
        }
        // The file holds one value per key: a second pair would overwrite the first.
        if (wanted.contains(key.toCaseFolded())) {
            Error = QStringLiteral("The data source cannot hold the key \"%1\" twice.").arg(key);
            return false;
        }
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            driver = kv.second.trimmed();
        wanted << key.toCaseFolded();
    }
    if (driver.isEmpty()) {
        Error = QStringLiteral("The data source needs a driver.");
        return false;
    }
    TIniLock lock;
    if (!lock.Take(Error))
        return false;
    TIniFile ini;
    if (!ini.Read(Error))
        return false;
    const qsizetype header = ini.Find(Name);
    if (header < 0) {
        // A new source at the end, after a blank line.
        if (!ini.Lines.isEmpty()) {
            TIniLine &last = ini.Lines.last();
            if (!last.Bytes.endsWith('\n'))
                last.Bytes += ini.Eol;
            if (!QString::fromUtf8(last.Bytes).trimmed().isEmpty())
                ini.Lines.append({ini.Eol});
        }
        ini.Lines.append({ini.Line(QLatin1Char('[') + Name + QLatin1Char(']')), TIniLine::Section, Name, {}});
        for (const auto &kv : Keys)
            ini.Lines.append({ini.Line(kv.first.trimmed() + QLatin1Char('=') + kv.second.trimmed()), TIniLine::Pair, kv.first.trimmed(), kv.second.trimmed()});
        return ini.Write(Error);
    }
    // The source's own lines: changed pairs rewritten in their place, pairs no
    // longer wanted dropped, new ones after the last pair; comments and blank
    // lines stay as they are.
    QList<TIniLine> section;
    TIniLine head = ini.Lines.at(header);
    if (head.Name != Name) {
        head.Bytes = (QLatin1Char('[') + Name + QLatin1Char(']')).toUtf8() + TIniFile::Ending(head.Bytes);
        head.Name = Name;
    }
    section.append(head);
    qsizetype insertAt = 1;
    QSet<QString> written;
    const qsizetype end = ini.End(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        TIniLine l = ini.Lines.at(i);
        if (l.Kind != TIniLine::Pair) {
            section.append(l);
            continue;
        }
        const QString folded = l.Name.toCaseFolded();
        const qsizetype at = wanted.indexOf(folded);
        if (at < 0 || written.contains(folded))
            continue;
        written.insert(folded);
        const QString key = Keys.at(at).first.trimmed();
        const QString value = Keys.at(at).second.trimmed();
        if (l.Name != key || l.Value != value) {
            const QByteArray ending = TIniFile::Ending(l.Bytes);
            l.Bytes = key.toUtf8() + '=' + value.toUtf8() + ending;
            l.Name = key;
            l.Value = value;
        }
        section.append(l);
        insertAt = section.size();
    }
    // New pairs end as the line before them does.
    TIniLine &before = section[insertAt - 1];
    const QByteArray ending = TIniFile::Ending(before.Bytes).isEmpty() ? ini.Eol : TIniFile::Ending(before.Bytes);
    QList<TIniLine> added;
    for (const auto &kv : Keys)
        if (!written.contains(kv.first.trimmed().toCaseFolded()))
            added.append({(kv.first.trimmed() + QLatin1Char('=') + kv.second.trimmed()).toUtf8() + ending, TIniLine::Pair, kv.first.trimmed(),
                          kv.second.trimmed()});
    if (!added.isEmpty()) {
        if (!before.Bytes.endsWith('\n'))
            before.Bytes += ending;
        for (qsizetype i = 0; i < added.size(); ++i)
            section.insert(insertAt + i, added.at(i));
    }
    ini.Lines.remove(header, end - header);
    for (qsizetype i = 0; i < section.size(); ++i)
        ini.Lines.insert(header + i, section.at(i));
    return ini.Write(Error);
}

bool OdbcRemoveUserSource(const QString &Name, QString &Error)
{
    Error.clear();
    TIniLock lock;
    if (!lock.Take(Error))
        return false;
    TIniFile ini;
    if (!ini.Read(Error))
        return false;
    qsizetype header = OdbcReservedSourceName(Name) ? -1 : ini.Find(Name);
    if (header < 0) {
        Error = QStringLiteral("There is no data source \"%1\".").arg(Name);
        return false;
    }
    // Every section of that name goes, with its pairs; comments stay.
    QList<TIniLine> kept;
    kept.reserve(ini.Lines.size());
    for (qsizetype i = 0; i < ini.Lines.size();) {
        if (i != header) {
            kept.append(ini.Lines.at(i++));
            continue;
        }
        const qsizetype end = ini.End(header);
        for (++i; i < end; ++i)
            if (ini.Lines.at(i).Kind == TIniLine::Other && !QString::fromUtf8(ini.Lines.at(i).Bytes).trimmed().isEmpty())
                kept.append(ini.Lines.at(i));
        header = ini.Find(Name, end);
    }
    ini.Lines = kept;
    return ini.Write(Error);
}

#else // no installer library

namespace {
const QString NoInstaller = QStringLiteral("Data sources cannot be edited: this build has no ODBC installer library (odbcinst).");
}

bool OdbcUserSourcesAvailable() { return false; }
QString OdbcUserSourcesFile() { return {}; }
QStringList OdbcUserSourceNames(QString *Error)
{
    if (Error)
        *Error = NoInstaller;
    return {};
}
QString OdbcDataSourceValue(const QString &, const QString &) { return {}; }
TOdbcKeyValues OdbcUserSourceKeys(const QString &, QString *Error)
{
    if (Error)
        *Error = NoInstaller;
    return {};
}
bool OdbcWriteUserSource(const QString &, const TOdbcKeyValues &, QString &Error)
{
    Error = NoInstaller;
    return false;
}
bool OdbcRemoveUserSource(const QString &, QString &Error)
{
    Error = NoInstaller;
    return false;
}

#endif
