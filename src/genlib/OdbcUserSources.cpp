#include "genlib/OdbcUserSources.h"

bool OdbcValidSourceName(const QString &Name)
{
    const QString n = Name.trimmed();
    if (n.isEmpty() || n != Name)
        return false;
    for (const QChar c : n)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char(';') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

#ifdef VBX_HAVE_ODBCINST
#include <odbcinst.h>
#include <vector>

namespace {

const char *IniFile = "odbc.ini";
const QString SourcesSection = QStringLiteral("ODBC Data Sources");

// Switches the installer to the user's file for its lifetime.
class TUserMode {
public:
    TUserMode()
    {
        FSaved = SQLGetConfigMode(&FMode);
        SQLSetConfigMode(ODBC_USER_DSN);
    }
    ~TUserMode()
    {
        SQLSetConfigMode(FSaved ? FMode : ODBC_BOTH_DSN);
    }
    TUserMode(const TUserMode &) = delete;
    TUserMode &operator=(const TUserMode &) = delete;

private:
    UWORD FMode = ODBC_BOTH_DSN;
    BOOL FSaved = 0;
};

QString InstallerError(const QString &Fallback)
{
    QStringList messages;
    for (WORD i = 1; i <= 8; ++i) {
        DWORD code = 0;
        char text[1024] = {};
        WORD length = 0;
        const RETCODE r = SQLInstallerError(i, &code, text, WORD(sizeof text), &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        if (text[0])
            messages << QString::fromUtf8(text);
    }
    return messages.isEmpty() ? Fallback : messages.join(QLatin1Char('\n'));
}

// A "\0"-separated list as the installer returns it for a missing key or section.
QStringList ReadList(const char *Section)
{
    std::vector<char> buffer(64 * 1024);
    const int n = SQLGetPrivateProfileString(Section, nullptr, "", buffer.data(), int(buffer.size()), IniFile);
    QStringList items;
    int start = 0;
    for (int i = 0; i < n && i < int(buffer.size()); ++i) {
        if (buffer[size_t(i)] == '\0') {
            if (i > start)
                items << QString::fromUtf8(buffer.data() + start, i - start);
            start = i + 1;
        }
    }
    if (start < n)
        items << QString::fromUtf8(buffer.data() + start, n - start);
    return items;
}

QString ReadValue(const QByteArray &Section, const QByteArray &Key)
{
    char buffer[4096] = {};
    const int n = SQLGetPrivateProfileString(Section.constData(), Key.constData(), "", buffer, int(sizeof buffer), IniFile);
    return QString::fromUtf8(buffer, qMax(0, qMin(n, int(sizeof buffer) - 1)));
}

} // namespace

bool OdbcUserSourcesAvailable() { return true; }

QStringList OdbcUserSourceNames(QString *)
{
    TUserMode mode;
    QStringList names;
    for (const QString &s : ReadList(nullptr))
        if (s != SourcesSection && !s.startsWith(QLatin1Char(';')))
            names << s;
    return names;
}

TOdbcKeyValues OdbcUserSourceKeys(const QString &Name, QString *Error)
{
    TUserMode mode;
    TOdbcKeyValues pairs;
    const QByteArray section = Name.toUtf8();
    if (!OdbcUserSourceNames().contains(Name)) {
        if (Error)
            *Error = QStringLiteral("There is no data source \"%1\".").arg(Name);
        return pairs;
    }
    for (const QString &key : ReadList(section.constData()))
        pairs.append({key, ReadValue(section, key.toUtf8())});
    return pairs;
}

bool OdbcWriteUserSource(const QString &Name, const TOdbcKeyValues &Keys, QString &Error)
{
    Error.clear();
    if (!OdbcValidSourceName(Name)) {
        Error = QStringLiteral("\"%1\" is not a valid data source name.").arg(Name);
        return false;
    }
    QString driver;
    QStringList wanted;
    for (const auto &kv : Keys) {
        const QString key = kv.first.trimmed();
        if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('[')) || key.contains(QLatin1Char(']'))
            || kv.second.contains(QLatin1Char('\n')) || kv.second.contains(QLatin1Char('\r'))) {
            Error = QStringLiteral("\"%1\" is not a valid key=value pair.").arg(kv.first + QLatin1Char('=') + kv.second);
            return false;
        }
        // The file holds one value per key: a second pair would overwrite the first.
        if (wanted.contains(key.toLower())) {
            Error = QStringLiteral("The data source cannot hold the key \"%1\" twice.").arg(key);
            return false;
        }
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            driver = kv.second.trimmed();
        wanted << key.toLower();
    }
    if (driver.isEmpty()) {
        Error = QStringLiteral("The data source needs a driver.");
        return false;
    }
    TUserMode mode;
    const QByteArray section = Name.toUtf8();
    const bool existed = OdbcUserSourceNames().contains(Name);
    if (!existed && !SQLWriteDSNToIni(section.constData(), driver.toUtf8().constData())) {
        Error = InstallerError(QStringLiteral("The data source \"%1\" could not be written.").arg(Name));
        return false;
    }
    if (existed) {
        for (const QString &key : ReadList(section.constData()))
            if (!wanted.contains(key.toLower()))
                SQLWritePrivateProfileString(section.constData(), key.toUtf8().constData(), nullptr, IniFile);
    }
    for (const auto &kv : Keys) {
        if (!SQLWritePrivateProfileString(section.constData(), kv.first.trimmed().toUtf8().constData(), kv.second.toUtf8().constData(),
                                          IniFile)) {
            Error = InstallerError(QStringLiteral("The key \"%1\" could not be written.").arg(kv.first));
            return false;
        }
    }
    return true;
}

bool OdbcRemoveUserSource(const QString &Name, QString &Error)
{
    Error.clear();
    TUserMode mode;
    if (!OdbcUserSourceNames().contains(Name)) {
        Error = QStringLiteral("There is no data source \"%1\".").arg(Name);
        return false;
    }
    if (!SQLRemoveDSNFromIni(Name.toUtf8().constData())) {
        Error = InstallerError(QStringLiteral("The data source \"%1\" could not be removed.").arg(Name));
        return false;
    }
    return true;
}

#else // no installer library

namespace {
const QString NoInstaller = QStringLiteral("Data sources cannot be edited: this build has no ODBC installer library (odbcinst).");
}

bool OdbcUserSourcesAvailable() { return false; }
QStringList OdbcUserSourceNames(QString *Error)
{
    if (Error)
        *Error = NoInstaller;
    return {};
}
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
