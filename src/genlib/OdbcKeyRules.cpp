// The keys a connection string may hand an ODBC driver, per driver. A string
// comes with a project, a report project or a linked database, or is typed in the
// connection-string dialog: whatever a key not listed here would do (run SQL at
// connect, send options to the server, write a log, read or write a file, load a
// library), the driver never sees it.
#include "genlib/ConnStrSyntax.h"
#include "genlib/OdbcApi.h"
#include "genlib/OdbcUserSources.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <span>

namespace {

enum class TDriverKind { Generic, PostgreSQL, MariaDB, SQLite, FreeTDS };

enum class TValueKind {
    Any,       // a name, a host, a password: passed as the user gave it
    Flag,      // 0/1, yes/no, true/false, on/off
    Number,    // digits, a minus sign before them allowed
    Word,      // letters, digits, "_", "-" and "." (a character set, a TLS version)
    PgName,    // a PostgreSQL database name: never a libpq connection string of its own
    SslMode,   // libpq's TLS modes
    MariaDbOption, // MariaDB's OPTION bits, the allowed ones only
    SQLiteFile // an existing file, or a new one inside the project's folder
};

// What a key says about where the driver connects (the endpoint a password is
// kept for); None for every other key.
enum class TEndpointPart { None, Server, Port, Database, User };

struct TAllowedKey {
    const char *Name;
    TValueKind Kind;
    TEndpointPart Part = TEndpointPart::None;
};

// Read by every driver: the driver manager's own keys and the usual names of
// the server, the port, the database and the login.
constexpr TAllowedKey GenericKeys[] = {
    {"DSN", TValueKind::Any},
    {"DRIVER", TValueKind::Any},
    {"UID", TValueKind::Any, TEndpointPart::User},
    {"PWD", TValueKind::Any},
    {"SERVER", TValueKind::Any, TEndpointPart::Server},
    {"PORT", TValueKind::Number, TEndpointPart::Port},
    {"DATABASE", TValueKind::Any, TEndpointPart::Database},
    {"Trusted_Connection", TValueKind::Flag}};

// psqlODBC: the login, the TLS mode and the options that shape how types and
// rows are handed over. Not: ConnSettings (SQL run at connect), pqopt (libpq
// options of any kind), Debug and CommLog (logs holding the password),
// IgnoreTimeout, the short forms (A0 ... D9, CX) that stand for any of those.
constexpr TAllowedKey PostgreSQLKeys[] = {
    {"Servername", TValueKind::Any, TEndpointPart::Server},
    {"Username", TValueKind::Any, TEndpointPart::User},
    {"Password", TValueKind::Any},
    {"DATABASE", TValueKind::PgName, TEndpointPart::Database},
    {"SSLmode", TValueKind::SslMode},
    {"ReadOnly", TValueKind::Flag},
    {"BoolsAsChar", TValueKind::Flag},
    {"TextAsLongVarchar", TValueKind::Flag},
    {"UnknownsAsLongVarchar", TValueKind::Flag},
    {"MaxVarcharSize", TValueKind::Number},
    {"MaxLongVarcharSize", TValueKind::Number},
    {"UseDeclareFetch", TValueKind::Flag},
    {"Fetch", TValueKind::Number},
    {"UnknownSizes", TValueKind::Number},
    {"LFConversion", TValueKind::Flag},
    {"UpdatableCursors", TValueKind::Flag},
    {"TrueIsMinus1", TValueKind::Flag},
    {"BI", TValueKind::Number},
    {"ByteaAsLongVarBinary", TValueKind::Flag},
    {"UseServerSidePrepare", TValueKind::Flag},
    {"LowerCaseIdentifier", TValueKind::Flag},
    {"ShowOidColumn", TValueKind::Flag},
    {"FakeOidIndex", TValueKind::Flag},
    {"RowVersioning", TValueKind::Flag},
    {"ShowSystemTables", TValueKind::Flag},
    {"Parse", TValueKind::Flag},
    {"KeepaliveTime", TValueKind::Number},
    {"KeepaliveInterval", TValueKind::Number},
    {"BatchSize", TValueKind::Number},
    {"OptionalErrors", TValueKind::Flag},
    {"FetchRefcursors", TValueKind::Flag}};

// MariaDB Connector/ODBC. Not: INITSTMT (SQL run at connect), PLUGIN_DIR and
// DEFAULTAUTH (libraries), USE_MYCNF (the user's option file, which may run SQL
// too), SERVERKEY and the fingerprint lists (files), SAVEFILE, TRACE.
constexpr TAllowedKey MariaDBKeys[] = {
    {"DB", TValueKind::Any, TEndpointPart::Database},
    {"USER", TValueKind::Any, TEndpointPart::User},
    {"PASSWORD", TValueKind::Any},
    {"SOCKET", TValueKind::Any, TEndpointPart::Server},
    {"CHARSET", TValueKind::Word},
    {"SSLKEY", TValueKind::Any},
    {"SSLCERT", TValueKind::Any},
    {"SSLCA", TValueKind::Any},
    {"SSLCAPATH", TValueKind::Any},
    {"SSLCIPHER", TValueKind::Any},
    {"SSLCRL", TValueKind::Any},
    {"SSLCRLPATH", TValueKind::Any},
    {"SSLVERIFY", TValueKind::Flag},
    {"TLSPEERFP", TValueKind::Word},
    {"TLSVERSION", TValueKind::Any},
    {"FORCETLS", TValueKind::Flag},
    {"CONN_TIMEOUT", TValueKind::Number},
    {"READ_TIMEOUT", TValueKind::Number},
    {"WRITE_TIMEOUT", TValueKind::Number},
    {"OPTION", TValueKind::MariaDbOption},
    {"NO_PROMPT", TValueKind::Flag},
    {"TCPIP", TValueKind::Flag},
    {"FORWARDONLY", TValueKind::Flag},
    {"SCHEMANOERROR", TValueKind::Flag}};

// The SQLite3 ODBC driver. Not: LoadExt (libraries), SyncPragma and JournalMode
// (their values become statements), Tracefile.
constexpr TAllowedKey SQLiteKeys[] = {
    {"DATABASE", TValueKind::SQLiteFile, TEndpointPart::Database},
    {"Timeout", TValueKind::Number},
    {"StepAPI", TValueKind::Flag},
    {"NoTXN", TValueKind::Flag},
    {"ShortNames", TValueKind::Flag},
    {"LongNames", TValueKind::Flag},
    {"NoCreat", TValueKind::Flag},
    {"NoWCHAR", TValueKind::Flag},
    {"FKSupport", TValueKind::Flag},
    {"BigInt", TValueKind::Flag},
    {"JDConv", TValueKind::Flag},
    {"OEMCP", TValueKind::Flag}};

// FreeTDS, for Microsoft SQL Server.
constexpr TAllowedKey FreeTDSKeys[] = {
    {"Servername", TValueKind::Any, TEndpointPart::Server},
    {"Address", TValueKind::Any, TEndpointPart::Server},
    {"TDS_Version", TValueKind::Word},
    {"ClientCharset", TValueKind::Word},
    {"Encryption", TValueKind::Word},
    {"APP", TValueKind::Any},
    {"WSID", TValueKind::Any},
    {"Language", TValueKind::Word},
    {"TextSize", TValueKind::Number}};

// MariaDB's OPTION bits that may be set: all but debug output (4), the user's
// option file (65536), the query log (524288) and multi-statements (67108864).
constexpr quint32 MariaDbDebug = 4, MariaDbUseMyCnf = 65536, MariaDbLogQuery = 524288,
                  MariaDbMultiStatements = OdbcMariaDbMultiStatements;
constexpr quint32 MariaDbAllowedOptions = 0x7fffffffu & ~(MariaDbDebug | MariaDbUseMyCnf | MariaDbLogQuery | MariaDbMultiStatements);

std::span<const TAllowedKey> DriverKeys(TDriverKind Kind)
{
    switch (Kind) {
    case TDriverKind::PostgreSQL: return PostgreSQLKeys;
    case TDriverKind::MariaDB: return MariaDBKeys;
    case TDriverKind::SQLite: return SQLiteKeys;
    case TDriverKind::FreeTDS: return FreeTDSKeys;
    default: return {};
    }
}

// The driver a library is, by the file name its package gives it.
TDriverKind KindOfLibrary(const QString &Library)
{
    const QString file = QFileInfo(Library.trimmed()).fileName().toLower();
    if (file.startsWith(QLatin1String("psqlodbc")) || file.startsWith(QLatin1String("libodbcpsql")))
        return TDriverKind::PostgreSQL;
    if (file.startsWith(QLatin1String("libmaodbc")))
        return TDriverKind::MariaDB;
    if (file.startsWith(QLatin1String("libsqlite3odbc")) || file.startsWith(QLatin1String("libsqliteodbc")))
        return TDriverKind::SQLite;
    if (file.startsWith(QLatin1String("libtdsodbc")))
        return TDriverKind::FreeTDS;
    return TDriverKind::Generic;
}

// The driver an installed driver's name stands for (its library), or a library path.
TDriverKind KindOfDriver(const QString &Driver, const QList<TOdbcDriver> &Installed)
{
    for (const TOdbcDriver &d : Installed)
        if (d.Name.compare(Driver.trimmed(), Qt::CaseInsensitive) == 0)
            return KindOfLibrary(d.Attributes.value(QStringLiteral("Driver")));
    return KindOfLibrary(Driver);
}

const TAllowedKey *FindKey(std::span<const TAllowedKey> Keys, const QString &Key)
{
    for (const TAllowedKey &k : Keys)
        if (Key.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// The rule of a key for one driver: the driver's own entry first, then the
// generic one; null when the driver may not take the key.
const TAllowedKey *AllowedKey(TDriverKind Kind, const QString &Key)
{
    if (const TAllowedKey *k = FindKey(DriverKeys(Kind), Key))
        return k;
    return FindKey(GenericKeys, Key);
}

bool InsideFolder(const QString &Path, const QString &Folder)
{
    const QString folder = QFileInfo(Folder).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    // The folder the new file would go in, with its links followed.
    const QString parent = QFileInfo(QFileInfo(Path).absolutePath()).canonicalFilePath();
    const QString inside = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return !parent.isEmpty() && (parent == folder || parent.startsWith(inside));
}

// Why a value is not one the key takes; empty when it is.
QString RefusedValue(const QString &Key, const QString &Value, TValueKind Kind, const QString &ProjectFolder)
{
    const QString v = Value.trimmed();
    const auto refused = [&](const QString &Why) {
        return QStringLiteral("The connection string gives the key \"%1\" the value \"%2\", which it may not take: %3")
            .arg(Key, Value, Why);
    };
    switch (Kind) {
    case TValueKind::Any:
        return QString();
    case TValueKind::Flag: {
        static const QStringList flags = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("yes"), QStringLiteral("no"),
                                          QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("on"),
                                          QStringLiteral("off")};
        return v.isEmpty() || flags.contains(v, Qt::CaseInsensitive) ? QString() : refused(QStringLiteral("it is a yes or no."));
    }
    case TValueKind::Number: {
        static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,10}$"));
        return v.isEmpty() || number.match(v).hasMatch() ? QString() : refused(QStringLiteral("it is a number."));
    }
    case TValueKind::Word: {
        static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_.:-]*$"));
        return word.match(v).hasMatch() ? QString() : refused(QStringLiteral("it is one word."));
    }
    case TValueKind::PgName:
        // libpq would read such a name as a connection string of its own.
        return v.contains(QLatin1Char('=')) || v.contains(QLatin1String("://"))
            ? refused(QStringLiteral("it names a database, nothing else."))
            : QString();
    case TValueKind::SslMode: {
        static const QStringList modes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                          QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
        return v.isEmpty() || modes.contains(v, Qt::CaseInsensitive)
            ? QString()
            : refused(QStringLiteral("it is one of disable, allow, prefer, require, verify-ca and verify-full."));
    }
    case TValueKind::MariaDbOption: {
        static const QRegularExpression number(QStringLiteral("^[0-9]{1,10}$"));
        bool ok = false;
        const qulonglong bits = v.toULongLong(&ok);
        if (v.isEmpty())
            return QString();
        if (!number.match(v).hasMatch() || !ok || bits > 0xffffffffull)
            return refused(QStringLiteral("it is a number."));
        if (const quint32 extra = quint32(bits) & ~MariaDbAllowedOptions; extra != 0) {
            QStringList what;
            if (extra & MariaDbMultiStatements)
                what << QStringLiteral("several statements in one (%1)").arg(MariaDbMultiStatements);
            if (extra & MariaDbDebug)
                what << QStringLiteral("a debug log (%1)").arg(MariaDbDebug);
            if (extra & MariaDbLogQuery)
                what << QStringLiteral("a query log (%1)").arg(MariaDbLogQuery);
            if (extra & MariaDbUseMyCnf)
                what << QStringLiteral("the option file (%1)").arg(MariaDbUseMyCnf);
            if (what.isEmpty())
                what << QString::number(extra);
            return refused(QStringLiteral("it switches on %1.").arg(what.join(QStringLiteral(", "))));
        }
        return QString();
    }
    case TValueKind::SQLiteFile: {
        if (v.isEmpty())
            return QString();
        const QFileInfo file(v);
        if (file.exists())
            return file.isFile() ? QString() : refused(QStringLiteral("it is not a database file."));
        if (!ProjectFolder.trimmed().isEmpty() && InsideFolder(v, ProjectFolder))
            return QString();
        return refused(QStringLiteral("no such file exists, and a new database file is made only inside the project's folder."));
    }
    }
    return QString();
}

bool IsControl(QChar C)
{
    return C.unicode() < 0x20 || C.unicode() == 0x7f;
}

// Why a connection string may not go out for a control character it holds (NUL,
// a line break, anything below a blank, DEL): the driver manager and the drivers
// read the text up to a NUL, so whatever follows it (the program's own settings
// among them) would never be read, and the others are read differently by one
// reader and another. The message names the key in whose name or value the first
// one stands; a value itself is never shown. Empty when there is none.
QString RefusedControlCharacter(const QString &ConnectionString)
{
    const auto first = std::find_if(ConnectionString.cbegin(), ConnectionString.cend(), IsControl);
    if (first == ConnectionString.cend())
        return QString();
    const qsizetype at = first - ConnectionString.cbegin();
    const auto name = [](ushort Code) { return CharacterCode(Code); };
    // Each control character stands in for a private character of its own that
    // the text does not hold, so that the pairs are read as the text has them
    // (a key's blanks trimmed, quotes undone) and the marks show where each went.
    char16_t base = 0xe000;
    while (base < 0xf8c0 && std::any_of(ConnectionString.cbegin(), ConnectionString.cend(), [base](QChar C) {
               return C.unicode() >= base && C.unicode() < base + 0x40;
           }))
        base += 0x40;
    const auto markOf = [base](QChar C) { return QChar(char16_t(base + (C.unicode() == 0x7f ? 0x20 : C.unicode()))); };
    const auto isMark = [base](QChar C) { return C.unicode() >= base && C.unicode() <= base + 0x20; };
    QString marked = ConnectionString;
    for (QChar &c : marked)
        if (IsControl(c))
            c = markOf(c);
    const QString general = QStringLiteral("no key or value of a connection string may hold a control character (a NUL, "
                                           "a line break, any character below a blank).");
    for (const TConnStrPair &pair : ParseConnStr(marked)) {
        if (std::any_of(pair.Key.cbegin(), pair.Key.cend(), isMark)) {
            QString key;
            for (const QChar c : pair.Key)
                key += isMark(c) ? QLatin1Char('<') + name(c.unicode() == base + 0x20 ? 0x7f : c.unicode() - base) + QLatin1Char('>') : QString(c);
            return QStringLiteral("The connection string holds a control character in the key \"%1\": %2").arg(key, general);
        }
        if (const auto in = std::find_if(pair.Value.cbegin(), pair.Value.cend(), isMark); in != pair.Value.cend())
            return QStringLiteral("The connection string holds the control character %1 in the value of the key \"%2\": %3")
                .arg(name(in->unicode() == base + 0x20 ? 0x7f : in->unicode() - base), pair.Key, general);
    }
    // Outside every key and value: named by the key before it.
    const QList<TConnStrPair> before = ParseConnStr(ConnectionString.left(at));
    return before.isEmpty()
        ? QStringLiteral("The connection string holds the control character %1 before its first key: %2").arg(name(first->unicode()), general)
        : QStringLiteral("The connection string holds the control character %1 after the key \"%2\": %3")
              .arg(name(first->unicode()), before.constLast().Key, general);
}

} // namespace

QString OdbcRefusedConnectionText(const QString &ConnectionString, bool ThroughQt, const QString &ProjectFolder)
{
    if (const QString why = RefusedControlCharacter(ConnectionString); !why.isEmpty())
        return why;
    // Qt's ODBC driver makes any text holding ".dsn" a file data source.
    if (ThroughQt && ConnectionString.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        return QStringLiteral("The connection holds \".dsn\", which would make it a file data source (key \"FILEDSN\"): "
                              "a connection may not name a file for the ODBC driver manager to read.");
    // The pairs as the driver manager is given them: the string is rebuilt from
    // them before it goes out, every value in braces where it needs quoting.
    const QList<TConnStrPair> pairs = ParseConnStr(ConnectionString);
    QList<TOdbcDriver> installed;
    bool listed = false;
    // The drivers the string may reach: the one it names and the one of its data
    // source. Every key must be one each of them may take.
    QList<std::pair<TDriverKind, QString>> drivers;
    for (const TConnStrPair &pair : pairs) {
        const QString key = pair.Key.trimmed();
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0) {
            // The driver manager takes a driver it does not know by name for a
            // library to load: only the names it lists as installed are given to it.
            if (!listed) {
                installed = OdbcDrivers();
                listed = true;
            }
            const bool known = std::any_of(installed.begin(), installed.end(), [&pair](const TOdbcDriver &d) {
                return d.Name.compare(pair.Value, Qt::CaseInsensitive) == 0;
            });
            if (!known) {
                static const QRegularExpression library(QStringLiteral("[/\\\\]|\\.so(\\.|$)"), QRegularExpression::CaseInsensitiveOption);
                if (pair.Value.trimmed().isEmpty() || library.match(pair.Value).hasMatch())
                    return QStringLiteral("The connection string names the driver library \"%2\" under the key \"%1\": "
                                          "a connection string names a driver only by the name it is installed under.")
                        .arg(key, pair.Value);
                return QStringLiteral("The ODBC driver \"%1\" is not installed.").arg(pair.Value);
            }
            drivers.append({KindOfDriver(pair.Value, installed), pair.Value});
        } else if (!ThroughQt && key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) {
            if (!listed) {
                installed = OdbcDrivers();
                listed = true;
            }
            const QString driver = OdbcDataSourceDriver(pair.Value);
            drivers.append({KindOfDriver(driver, installed), driver.isEmpty() ? pair.Value : driver});
        }
    }
    if (ThroughQt)
        return QString();
    if (drivers.isEmpty())
        drivers.append({TDriverKind::Generic, QString()});
    // Keys no list has first, then the values of those that are listed.
    for (const TConnStrPair &pair : pairs) {
        const QString key = pair.Key.trimmed();
        for (const auto &[kind, name] : drivers)
            if (!AllowedKey(kind, key))
                return QStringLiteral("The connection string holds the key \"%1\", which is not passed to the ODBC driver%2: "
                                      "a connection string may choose the server, port, database, user, password, TLS mode "
                                      "and character set, and set the driver's harmless options, nothing else.")
                    .arg(key, name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
    }
    for (const TConnStrPair &pair : pairs) {
        const QString key = pair.Key.trimmed();
        for (const auto &[kind, name] : drivers)
            if (const QString why = RefusedValue(key, pair.Value, AllowedKey(kind, key)->Kind, ProjectFolder); !why.isEmpty())
                return why;
    }
    return QString();
}

TOdbcEndpoint OdbcEndpointOf(const QString &ConnectionString)
{
    TOdbcEndpoint e;
    const QList<TConnStrPair> pairs = ParseConnStr(ConnectionString);
    QList<TOdbcDriver> installed;
    bool listed = false;
    const auto kindOf = [&](const QString &Driver) {
        if (!listed) {
            installed = OdbcDrivers();
            listed = true;
        }
        return KindOfDriver(Driver, installed);
    };
    // The drivers the string reaches, as the key rules find them.
    QList<TDriverKind> kinds;
    QList<std::pair<QString, TDriverKind>> sources;
    for (const TConnStrPair &pair : pairs) {
        const QString key = pair.Key.trimmed();
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0) {
            e.Drivers << pair.Value.trimmed().toLower();
            kinds << kindOf(pair.Value);
        } else if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) {
            const QString driver = OdbcDataSourceDriver(pair.Value);
            e.DataSources << pair.Value.trimmed().toLower();
            e.Drivers << driver.trimmed().toLower();
            kinds << kindOf(driver);
            sources.append({pair.Value.trimmed(), kinds.last()});
        }
    }
    if (kinds.isEmpty())
        kinds << TDriverKind::Generic;
    const auto add = [&e](TEndpointPart Part, const QString &Value) {
        const QString v = Value.trimmed();
        switch (Part) {
        case TEndpointPart::Server: e.Servers << v.toLower(); break;
        case TEndpointPart::Port: {
            bool number = false;
            const int port = v.toInt(&number);
            e.Ports << (number ? QString::number(port) : v);
            break;
        }
        case TEndpointPart::Database: e.Databases << v; break;
        case TEndpointPart::User: e.Users << v; break;
        case TEndpointPart::None: break;
        }
    };
    // A key names a part when it does so for any driver the string reaches.
    bool given[int(TEndpointPart::User) + 1] = {};
    for (const TConnStrPair &pair : pairs)
        for (const TDriverKind kind : kinds)
            if (const TAllowedKey *k = AllowedKey(kind, pair.Key.trimmed()); k && k->Part != TEndpointPart::None) {
                add(k->Part, pair.Value);
                given[int(k->Part)] = true;
                break;
            }
    // What the string leaves out, its data sources give, in every spelling the
    // data source's driver reads.
    for (const auto &[source, kind] : sources) {
        QStringList read;
        for (const std::span<const TAllowedKey> keys : {DriverKeys(kind), std::span<const TAllowedKey>(GenericKeys)})
            for (const TAllowedKey &k : keys) {
                const QString name = QLatin1String(k.Name);
                if (k.Part == TEndpointPart::None || given[int(k.Part)] || read.contains(name, Qt::CaseInsensitive))
                    continue;
                read << name;
                if (const QString v = OdbcDataSourceValue(source, name); !v.trimmed().isEmpty())
                    add(k.Part, v);
            }
    }
    return e;
}

bool OdbcReachesPostgreSQLOnly(const QString &ConnectionString)
{
    const QList<TOdbcDriver> installed = OdbcDrivers();
    bool any = false;
    for (const TConnStrPair &pair : ParseConnStr(ConnectionString)) {
        const QString key = pair.Key.trimmed();
        QString driver;
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0)
            driver = pair.Value;
        else if (key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            driver = OdbcDataSourceDriver(pair.Value);
        else
            continue;
        if (KindOfDriver(driver, installed) != TDriverKind::PostgreSQL)
            return false;
        any = true;
    }
    return any;
}
