/*
 * Turns a stored or typed description of a database connection into an open Qt SQL connection
 * owned by a TDbHandle. ParamsFromConnection fills a TDbOpenParams from a stored connection, and
 * OpenDatabase checks it, builds the driver's database name and options, opens under a time watch,
 * runs the session set-up and fills the handle last, once nothing can fail any more. Two global
 * maps, keyed by Qt connection name and each under its own mutex, hold the SQLite connections kept
 * beside others and the sockets of open server connections. TDbHandle::Close clears both entries,
 * so a connection has to end through its handle. Functions that can fail return false, or an
 * invalid database, with the reason in Error.
 */
#include "genlib/DbConnect.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/OdbcApi.h"
#include "genlib/SQLiteSafety.h"
#include <QAtomicInt>
#include <QMutex>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <map>
#include <memory>
#include <libpq-fe.h>
#include <mysql.h>

namespace {

// Makes Qt's connection names unique across threads. Relaxed ordering is enough, because nothing
// but the number itself is shared.
QAtomicInt ConnectionCounter;

// Accepts ASCII digits and nothing else, so a sign, a blank or the digits of another script fail.
// toInt alone would let "+80" and " 80" through.
bool AllDigits(const QString &S)
{
    if (S.isEmpty())
        return false;
    for (const QChar c : S)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// libpq keyword value: single-quoted with backslash and quote escaped.
QString PgOptionValue(const QString &V)
{
    QString s = V;
    // Backslashes are doubled first. In the other order the backslash put before a quote would be
    // doubled as well, and the quote would end the value early. Here it's becomes 'it\'s'.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Qt splits driver options at ";" and trims them, so such values cannot pass.
bool CheckOptionValue(const QString &What, const QString &Value, QString &Error)
{
    if (Value.contains(QLatin1Char(';')) || Value != Value.trimmed()) {
        Error = QStringLiteral("The %1 \"%2\" cannot be used: it contains \";\" or blanks at either end.").arg(What, Value);
        return false;
    }
    return true;
}

} // namespace

// Brings the spellings "VerifyCA" and "verify-ca" to the one libpq knows. An unknown word comes
// back trimmed and in lower case, not refused; OpenDatabase compares the result with its list of
// known modes.
QString PgSslMode(const QString &Mode)
{
    const QString m = Mode.trimmed().toLower();
    if (m == QLatin1String("verifyca") || m == QLatin1String("verify-ca"))
        return QStringLiteral("verify-ca");
    if (m == QLatin1String("verifyfull") || m == QLatin1String("verify-full"))
        return QStringLiteral("verify-full");
    return m; // disable, allow, prefer, require
}

// The port that stands in for a blank one. Engines without a port of their own here give 0, which
// ServerText reads as "show no port".
int DefaultPort(TDbEngine Engine)
{
    switch (Engine) {
    case TDbEngine::MySQL: return 3306;
    case TDbEngine::PostgreSQL: return 5432;
    case TDbEngine::SqlServer: return 1433;
    case TDbEngine::Oracle: return 1521;
    default: return 0;
    }
}

// Gives the port to use, or -1 for text that is no port. Blank text gives the engine's default,
// but blanks around digits are refused: "" is 5432 for PostgreSQL, while " 5432", "0", "65536" and
// "99999999999" all give -1, the last because toInt overflows.
int PortFromText(const QString &PortText, TDbEngine Engine)
{
    if (PortText.trimmed().isEmpty())
        return DefaultPort(Engine);
    if (!AllDigits(PortText))
        return -1;
    bool ok = false;
    const int port = PortText.toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : -1;
}

QString MySqlHostName(const QString &Server, bool PortGiven)
{
    const QString host = Server.trimmed();
    return PortGiven && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ? QStringLiteral("127.0.0.1") : host;
}

// SQL Server and plain ODBC share one Qt driver and differ in the connection text that
// OpenDatabase builds. An empty name means an unknown engine, and OpenDatabase stops on it.
QString QtDriverName(TDbEngine Engine)
{
    switch (Engine) {
    case TDbEngine::SQLite: return QStringLiteral("QSQLITE");
    case TDbEngine::PostgreSQL: return QStringLiteral("QPSQL");
    case TDbEngine::MySQL: return QStringLiteral("QMYSQL");
    case TDbEngine::SqlServer: return QStringLiteral("QODBC");
    case TDbEngine::Odbc: return QStringLiteral("QODBC");
    case TDbEngine::Oracle: return QStringLiteral("QOCI");
    default: return QString();
    }
}

// Matches without regard to case or blanks at the ends.
TDbEngine EngineFromTypeCode(const QString &TypeCode)
{
    const QString t = TypeCode.trimmed();
    if (t.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return TDbEngine::SQLite;
    if (t.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return TDbEngine::PostgreSQL;
    if (t.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("MariaDB"), Qt::CaseInsensitive) == 0)
        return TDbEngine::MySQL;
    // The long name is searched for inside the text, so "Microsoft SQL Server 2019" matches too.
    // The other codes have to match as a whole.
    if (t.contains(QLatin1String("Microsoft SQL Server"), Qt::CaseInsensitive) || t.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0)
        return TDbEngine::SqlServer;
    if (t.compare(QLatin1String("Oracle"), Qt::CaseInsensitive) == 0)
        return TDbEngine::Oracle;
    // A free connection string is an ODBC connection string for the driver manager.
    if (t.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("CONNECTIONSTRING"), Qt::CaseInsensitive) == 0)
        return TDbEngine::Odbc;
    return TDbEngine::Unknown;
}

// Unlike EngineFromTypeCode this compares exactly, so "mysql" or a name with a trailing blank
// gives Unknown.
TDbEngine EngineFromProviderName(const QString &ProviderName)
{
    if (ProviderName == QLatin1String("SQL Server"))
        return TDbEngine::SqlServer;
    if (ProviderName == QLatin1String("MySQL"))
        return TDbEngine::MySQL;
    if (ProviderName == QLatin1String("PostgreSQL"))
        return TDbEngine::PostgreSQL;
    if (ProviderName == QLatin1String("Oracle"))
        return TDbEngine::Oracle;
    if (ProviderName == QLatin1String("SQLite"))
        return TDbEngine::SQLite;
    return TDbEngine::Unknown;
}

TDbHandle::~TDbHandle()
{
    Close();
}

// A moved-from QString need not be empty, so the source's name is cleared by hand. Were it left,
// the source's destructor would close the connection that now belongs to this handle. The global
// maps go by name and need no change on a move.
TDbHandle::TDbHandle(TDbHandle &&Other) noexcept
    : FName(std::move(Other.FName)), FEngine(Other.FEngine), FServer(std::move(Other.FServer)), FSockets(std::move(Other.FSockets))
{
    Other.FName.clear();
    Other.FSockets.clear();
}

TDbHandle &TDbHandle::operator=(TDbHandle &&Other) noexcept
{
    // The connection held so far is closed before its name is overwritten, since afterwards
    // nothing could find it to remove it. Without the self test, Close would end the very
    // connection being assigned.
    if (this != &Other) {
        Close();
        FName = std::move(Other.FName);
        FEngine = Other.FEngine;
        FServer = std::move(Other.FServer);
        FSockets = std::move(Other.FSockets);
        Other.FName.clear();
        Other.FSockets.clear();
    }
    return *this;
}

bool TDbHandle::IsOpen() const
{
    // The false keeps the lookup from opening a closed connection, which Qt does by default.
    return !FName.isEmpty() && QSqlDatabase::database(FName, false).isOpen();
}

// The result shares the connection with the handle and does not own it. Copies and queries made
// from it should be gone before Close, because Qt expects no users of a connection that is being
// removed.
QSqlDatabase TDbHandle::Database() const
{
    return FName.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(FName, false);
}

namespace {

// The SQLite connections kept beside other connections, by the name of the one
// each belongs to, with the file each was opened on.
struct TBeside {
    // Compared as plain text in SQLiteBeside, so two spellings of one path count as two files.
    QString File;
    // Owns the side connection. TakeBeside moves it out of the map, so that it can be closed
    // without holding BesideLock.
    std::unique_ptr<TDbHandle> Handle;
};
// (Never destroyed: what is left at exit outlives Qt's own registry of connections.)
QMutex BesideLock;
// Guarded by BesideLock. An owner has one entry at most, so asking for another file replaces the
// first connection.
std::map<QString, TBeside> &Beside = *new std::map<QString, TBeside>;

// The server and sockets of each open connection to a server, by connection
// name: what a watch over a statement on a QSqlDatabase of it cuts.
struct TOpenServer {
    // The text ServerText gave when the connection was opened, for the messages of a watch.
    QString Server;
    // Socket numbers as OpenDatabase found them. The list is not empty, because a connection
    // without known sockets gets no entry.
    QList<quint64> Sockets;
};
QMutex ServersLock;
// Guarded by ServersLock. OpenDatabase adds an entry as its last step, and Close erases it.
std::map<QString, TOpenServer> &OpenServers = *new std::map<QString, TOpenServer>;

// Removes the side connection of Owner from the map and hands it over, or gives null when there is
// none. It is returned instead of destroyed here so that the lock is released first: the mutex is
// not recursive, and closing the handle takes it again.
std::unique_ptr<TDbHandle> TakeBeside(const QString &Owner)
{
    QMutexLocker lock(&BesideLock);
    const auto it = Beside.find(Owner);
    if (it == Beside.end())
        return nullptr;
    std::unique_ptr<TDbHandle> h = std::move(it->second.Handle);
    Beside.erase(it);
    return h;
}

} // namespace

void TDbHandle::Close()
{
    if (FName.isEmpty())
        return;
    // What was kept beside the connection closes first (outside the lock: its
    // own Close comes back here).
    TakeBeside(FName).reset();
    {
        // This copy lives in its own block so that it is gone before removeDatabase, which warns
        // about a connection still in use and leaves its remaining users without a working one.
        QSqlDatabase db = QSqlDatabase::database(FName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(FName);
    {
        QMutexLocker lock(&ServersLock);
        OpenServers.erase(FName);
    }
    // The name goes last, since each step above looks something up by it. Once it is empty, a
    // second Close, such as the one from the destructor, returns at once.
    FName.clear();
    FSockets.clear();
}

// Gives the SQLite connection kept for Owner, reusing it while the same file is asked for and it
// is still open. Otherwise the old one is closed and a new one opened through OpenDatabase. The
// caller does not own the result: it lasts until Owner's handle closes or another file is asked
// for. On failure the result is an invalid database and Error holds the reason.
QSqlDatabase SQLiteBeside(const QString &Owner, const QString &File, QString &Error)
{
    {
        QMutexLocker lock(&BesideLock);
        if (const auto it = Beside.find(Owner); it != Beside.end() && it->second.File == File && it->second.Handle->IsOpen())
            return it->second.Handle->Database();
    }
    // Reached when the kept connection is missing, closed or on another file. It is dropped before
    // the new one is opened, so a failed open leaves Owner with none.
    TakeBeside(Owner).reset();
    TDbOpenParams p;
    p.Engine = TDbEngine::SQLite;
    p.Database = File;
    auto h = std::make_unique<TDbHandle>();
    if (!OpenDatabase(p, *h, Error))
        return QSqlDatabase();
    // Taken before the handle moves into the map, because h is null afterwards.
    const QSqlDatabase db = h->Database();
    QMutexLocker lock(&BesideLock);
    Beside[Owner] = TBeside{File, std::move(h)};
    return db;
}

TConnectionWatch::TConnectionWatch() = default;
TConnectionWatch::~TConnectionWatch() = default;

// Starts the time limit and makes this watch the current one. The watch has to exist first, as
// FCurrent is given a plain pointer to it.
void TConnectionWatch::Arm(const QString &Server, int Milliseconds, const QList<quint64> &Sockets)
{
    FWatch = std::make_unique<ServerWatch::TWatch>(Server, Milliseconds, Sockets);
    FCurrent = std::make_unique<ServerWatch::TCurrent>(FWatch.get());
}

// Tells whether the limit ran out and the connection was cut, with the watch's words in Error. A
// watch that was never armed reports false, so callers need not know whether there was anything to
// watch. Error is left alone when the result is false.
bool TConnectionWatch::Cut(QString &Error) const
{
    if (!FWatch || !FWatch->Cut())
        return false;
    Error = FWatch->Text();
    return true;
}

TCatalogWatch::TCatalogWatch(const TDbHandle &Handle)
{
    // Without known sockets there is nothing to cut, as with SQLite, and the watch stays unarmed.
    if (!Handle.Sockets().isEmpty())
        Arm(Handle.ServerText(), ServerWatch::CallMs(), Handle.Sockets());
}

// Starts from a bare QSqlDatabase, so it finds the server and sockets by connection name in
// OpenServers. A connection without an entry is not watched. Statements get StatementMs, where
// catalog reads get CallMs.
TStatementWatch::TStatementWatch(const QSqlDatabase &Db)
{
    TOpenServer server;
    {
        QMutexLocker lock(&ServersLock);
        const auto it = OpenServers.find(Db.connectionName());
        if (it == OpenServers.end())
            return;
        // Copied out, so that the lock is not held while the watch is set up and another thread's
        // Close cannot pull the entry away from under it.
        server = it->second;
    }
    Arm(server.Server, ServerWatch::StatementMs(), server.Sockets);
}

// Names the server for messages and watches. It does not fail: an invalid port is simply left off,
// and a connection without a server gives empty text.
QString ServerText(const TDbOpenParams &P)
{
    switch (P.Engine) {
    case TDbEngine::SQLite:
        return QString();
    case TDbEngine::Odbc: {
        // Without a connection string, Database holds the name of the ODBC data source.
        if (P.OdbcConnStr.trimmed().isEmpty())
            return P.Database;
        // The first key with a value wins, so a server's name is preferred to that of the data
        // source.
        for (const char *key : {"SERVER", "HOST", "SERVERNAME", "DSN"}) {
            const QString v = ConnStrValue(P.OdbcConnStr, QString::fromLatin1(key)).trimmed();
            if (!v.isEmpty()) {
                const QString port = ConnStrValue(P.OdbcConnStr, QStringLiteral("PORT")).trimmed();
                // A port belongs to a host, not to a data source name: "SERVER=db1;PORT=5433"
                // gives "db1:5433", while "DSN=Sales;PORT=5433" gives "Sales".
                return qstrcmp(key, "DSN") != 0 && !port.isEmpty() ? v + QLatin1Char(':') + port : v;
            }
        }
        return QString();
    }
    default: {
        const QString host = P.Server.trimmed();
        const int port = PortFromText(P.Port, P.Engine);
        // A blank port shows as the engine's default, so a MySQL server "db1" reads "db1:3306".
        return port > 0 ? host + QLatin1Char(':') + QString::number(port) : host;
    }
    }
}

namespace {

// The socket of an open connection of libpq or the MariaDB client, as an inode; 0 for others.
quint64 DriverSocket(const QSqlDatabase &Db)
{
    // Qt hands out the client library's own connection object inside a QVariant, which is invalid
    // for a closed connection.
    const QVariant v = Db.isOpen() && Db.driver() ? Db.driver()->handle() : QVariant();
    if (!v.isValid())
        return 0;
    // The variant stores a pointer, so constData gives the address of that pointer, and one more
    // step leads to the object. The type name below decides what it is cast to.
    void *h = *static_cast<void *const *>(v.constData());
    if (!h)
        return 0;
    // PGconn is a typedef of the struct pg_conn, so the variant may carry either name. The MySQL
    // type below has two names for the same reason.
    if (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0)
        return ServerWatch::SocketInode(PQsocket(static_cast<PGconn *>(h)));
    if (qstrcmp(v.typeName(), "MYSQL*") == 0 || qstrcmp(v.typeName(), "st_mysql*") == 0)
        return ServerWatch::SocketInode(int(mysql_get_socket(static_cast<MYSQL *>(h))));
    // With 0, OpenDatabase falls back to the new sockets that the watch itself noticed.
    return 0;
}

// Where the client library connects to open a connection: the server's host and
// port, or its local socket. Database is the text the driver gets for the
// database, OdbcString what an ODBC connection names, in keyword form.
QList<ServerWatch::TEndpoint> ConnectionEndpoints(const TDbOpenParams &P, int Port, const QString &Database, const QString &OdbcString)
{
    QList<ServerWatch::TEndpoint> out;
    switch (P.Engine) {
    case TDbEngine::PostgreSQL:
        // libpq takes a list of hosts; a directory is the server's local socket in it.
        for (const QString &h : P.Server.split(QLatin1Char(','))) {
            const QString host = h.trimmed();
            // With the server "/var/run/postgresql" and port 5432 the endpoint is the file
            // "/var/run/postgresql/.s.PGSQL.5432". The port counts even for a local socket, being
            // part of the file's name.
            if (host.startsWith(QLatin1Char('/')))
                out << ServerWatch::TEndpoint{QString(), 0, host + QStringLiteral("/.s.PGSQL.") + QString::number(Port)};
            else if (!host.isEmpty())
                out << ServerWatch::TEndpoint{host, Port, QString()};
        }
        break;
    case TDbEngine::MySQL: {
        // The client library takes "localhost" for its local socket.
        const QString host = MySqlHostName(P.Server, !P.Port.trimmed().isEmpty());
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            // The client library lets this environment variable override the socket path it was
            // built with, so the same order is followed here.
            const QByteArray own = qgetenv("MYSQL_UNIX_PORT");
            out << ServerWatch::TEndpoint{QString(), 0, own.isEmpty() ? QStringLiteral(MYSQL_UNIX_ADDR) : QFile::decodeName(own)};
        } else {
            out << ServerWatch::TEndpoint{host, Port, QString()};
        }
        break;
    }
    case TDbEngine::SqlServer:
        out = ServerWatch::OdbcEndpoints(Database);
        break;
    case TDbEngine::Odbc:
        // Taken from OdbcString because the driver's text may start with a bare data source name,
        // which has no key to look up. For SQL Server the driver's text is already in keyword
        // form.
        out = ServerWatch::OdbcEndpoints(OdbcString);
        break;
    case TDbEngine::Oracle: {
        // Only a direct "host:port:..." names where it goes; a TNS name is the client's.
        const QStringList parts = P.Server.trimmed().split(QLatin1Char(':'));
        bool number = false;
        // value(1) gives empty text when there is no second part, so a TNS name fails the number
        // test instead of reading past the list. "db1:1521:sn=orders" gives the endpoint db1,
        // 1521.
        const int port = parts.value(1).toInt(&number);
        if (parts.size() == 3 && number)
            out << ServerWatch::TEndpoint{parts.first(), port, QString()};
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

// The server's own words come before those of the Qt driver. The result is not empty even when
// both are, so a failure has something to show.
QString DbErrorText(const QSqlError &Error)
{
    const QString db = Error.databaseText().trimmed();
    const QString drv = Error.driverText().trimmed();
    if (!db.isEmpty())
        return db;
    return drv.isEmpty() ? QStringLiteral("Unknown database error.") : drv;
}

// Quotes a name as one identifier in the engine's own style. Doubling the closing mark keeps a
// name from ending its own quotes: a]b becomes [a]]b] for SQL Server. Engines without a case of
// their own get the standard double quotes. Quoting also makes PostgreSQL and Oracle take upper
// and lower case literally.
QString QuoteIdentifier(TDbEngine Engine, const QString &Name)
{
    switch (Engine) {
    case TDbEngine::MySQL: {
        QString n = Name;
        n.replace(QLatin1Char('`'), QStringLiteral("``"));
        return QLatin1Char('`') + n + QLatin1Char('`');
    }
    case TDbEngine::SqlServer: {
        QString n = Name;
        n.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }
    default: {
        QString n = Name;
        n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }
    }
}

// Builds keyword text in one of three ways: from single fields for SQL Server, from a free
// connection string with the user and password put back in, or from a data source name. The result
// can hold the password in plain text, so it should not reach a message or a log.
QString OdbcConnectionString(const TDbOpenParams &P)
{
    QStringList parts;
    if (P.Engine == TDbEngine::SqlServer) {
        const QString driver = P.OdbcDriver.isEmpty() ? FindSqlServerOdbcDriver() : P.OdbcDriver;
        parts << OdbcPair(QStringLiteral("DRIVER"), driver);
        // This can be -1, which would go into the text as it is. OpenDatabase therefore checks the
        // port before it calls here.
        const int port = PortFromText(P.Port, P.Engine);
        // FreeTDS takes the port as a key of its own, while the other drivers get it after a
        // comma, as in "SERVER=db1,1433".
        if (driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)) {
            parts << OdbcPair(QStringLiteral("SERVER"), P.Server.trimmed());
            parts << OdbcPair(QStringLiteral("PORT"), QString::number(port));
        } else {
            parts << OdbcPair(QStringLiteral("SERVER"), P.Server.trimmed() + QLatin1Char(',') + QString::number(port));
        }
        if (!P.Database.isEmpty())
            parts << OdbcPair(QStringLiteral("DATABASE"), P.Database);
        // A blank user name also means a trusted connection, even when WindowsAuthentication is
        // not set.
        if (P.WindowsAuthentication || P.User.trimmed().isEmpty()) {
            parts << QStringLiteral("Trusted_Connection=Yes");
        } else {
            parts << OdbcPair(QStringLiteral("UID"), P.User);
            parts << OdbcPair(QStringLiteral("PWD"), P.Password);
        }
        return parts.join(QLatin1Char(';'));
    }
    if (!P.OdbcConnStr.trimmed().isEmpty()) {
        // The stored string carries no password: the one of this run goes back in.
        bool hasUser = false;
        for (const TConnStrPair &pair : ParseConnStr(P.OdbcConnStr)) {
            const bool user = pair.Key.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0
                || pair.Key.compare(QLatin1String("User Id"), Qt::CaseInsensitive) == 0;
            const bool secret = pair.Key.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0
                || pair.Key.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
            // An empty password pair is dropped, or it would pass for a given password in the key
            // test below. "DSN=Sales;UID=amy;PWD=" with the password x thus ends in "PWD=x". A
            // password that the string does hold is kept and wins over P.Password.
            if (secret && pair.Value.isEmpty())
                continue;
            hasUser = hasUser || user;
            parts << OdbcPair(pair.Key, pair.Value);
        }
        // A UID pair in the string counts even with an empty value, and P.User is then not added.
        if (!hasUser && !P.User.isEmpty())
            parts << OdbcPair(QStringLiteral("UID"), P.User);
        // The test runs on the rebuilt parts and not on the stored string, because the empty
        // password pairs are gone from them.
        if (!ConnStrHasKey(parts.join(QLatin1Char(';')), QStringLiteral("PWD"))
            && !ConnStrHasKey(parts.join(QLatin1Char(';')), QStringLiteral("Password")) && !P.Password.isEmpty())
            parts << OdbcPair(QStringLiteral("PWD"), P.Password);
        return parts.join(QLatin1Char(';'));
    }
    parts << OdbcPair(QStringLiteral("DSN"), P.Database);
    if (!P.User.isEmpty())
        parts << OdbcPair(QStringLiteral("UID"), P.User);
    if (!P.Password.isEmpty())
        parts << OdbcPair(QStringLiteral("PWD"), P.Password);
    return parts.join(QLatin1Char(';'));
}

// Opens a connection and gives it to Handle. Whatever Handle held is closed first, so after a
// failure it is empty and the old connection is gone too. The parameters are checked and turned
// into driver text before anything is registered with Qt. From then on, each failing path closes
// the connection and removes its name.
bool OpenDatabase(const TDbOpenParams &P, TDbHandle &Handle, QString &Error)
{
    Handle.Close();
    Error.clear();
    const QString driver = QtDriverName(P.Engine);
    if (driver.isEmpty()) {
        Error = QStringLiteral("Unknown database type.");
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        Error = P.Engine == TDbEngine::Oracle
            ? QStringLiteral("The Oracle client driver (QOCI) is not available on this system.")
            : QStringLiteral("The database driver %1 is not available on this system.").arg(driver);
        return false;
    }

    QString databaseName;
    QString options;
    // Stays -1 for the engines that carry the port inside their text; setPort is called for
    // PostgreSQL and MySQL alone.
    int port = -1;
    bool credentialsInString = false;   // Qt would append them unquoted
    QString odbcString;                 // what an ODBC connection names, in keyword form
    switch (P.Engine) {
    case TDbEngine::SQLite: {
        SQLiteSafety::PrepareLibrary();
        const QString file = P.Database.trimmed();
        if (file.isEmpty()) {
            Error = QStringLiteral("No database file was given.");
            return false;
        }
        const QFileInfo fi(file);
        // These tests are here for their clear messages. A file that vanishes between them and the
        // opening still makes the open fail, through mode=rw below.
        if (!fi.exists()) {
            Error = QStringLiteral("The database file \"%1\" does not exist.").arg(file);
            return false;
        }
        if (!fi.isFile()) {
            Error = QStringLiteral("\"%1\" is not a database file.").arg(file);
            return false;
        }
        // mode=rw: the file must exist; SQLite never creates it.
        QUrl url = QUrl::fromLocalFile(fi.absoluteFilePath());
        url.setQuery(QStringLiteral("mode=rw"));
        databaseName = url.toString(QUrl::FullyEncoded);
        // Without the first option SQLite would take the whole URL for a file name. The second is
        // in milliseconds: a locked database is retried for 5 seconds before an error comes back.
        options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000");
        break;
    }
    case TDbEngine::PostgreSQL:
    case TDbEngine::MySQL: {
        if (P.Server.trimmed().isEmpty()) {
            Error = QStringLiteral("No server was given.");
            return false;
        }
        port = PortFromText(P.Port, P.Engine);
        if (port < 0) {
            Error = QStringLiteral("The port \"%1\" is not a valid port number.").arg(P.Port);
            return false;
        }
        databaseName = P.Database;
        QStringList opts;
        if (P.Engine == TDbEngine::PostgreSQL) {
            // libpq takes 0 or less as "wait without limit", so at least 1 second is passed. The
            // keepalive times below are in seconds too, while tcp_user_timeout takes milliseconds
            // and gets CallMs unconverted.
            opts << QStringLiteral("connect_timeout=%1").arg(qMax(1, P.ConnectTimeout));
            // A server gone quiet is noticed by the system too: data it does not
            // acknowledge, or a connection that stops answering probes.
            opts << QStringLiteral("keepalives=1") << QStringLiteral("keepalives_idle=%1").arg(qMax(1, P.ConnectTimeout))
                 << QStringLiteral("keepalives_interval=5") << QStringLiteral("keepalives_count=3")
                 << QStringLiteral("tcp_user_timeout=%1").arg(ServerWatch::CallMs(P.ConnectTimeout));
            // The rows point into P and are used within this call. Key is the option's name for
            // the driver, What the name shown in an error.
            const struct { const char *Key; const QString *Value; const char *What; } ssl[] = {
                {"sslrootcert", &P.SslCaCert, "SSL CA certificate"},
                {"sslcert", &P.SslCert, "SSL certificate"},
                {"sslkey", &P.SslKey, "SSL key"}};
            for (const auto &o : ssl) {
                if (o.Value->isEmpty())
                    continue;
                if (!CheckOptionValue(QString::fromLatin1(o.What), *o.Value, Error))
                    return false;
                // Qt joins these options into one blank-separated libpq string. The quotes keep a
                // path such as /etc/my certs/ca.pem in one piece.
                opts << QString::fromLatin1(o.Key) + QLatin1Char('=') + PgOptionValue(*o.Value);
            }
            // A blank mode leaves the option out, and libpq's own default applies.
            if (!P.SslMode.trimmed().isEmpty()) {
                const QString mode = PgSslMode(P.SslMode);
                static const QStringList known = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                                  QStringLiteral("require"), QStringLiteral("verify-ca"),
                                                  QStringLiteral("verify-full")};
                // The mode goes into the options unquoted, so nothing but one of these fixed words
                // may pass.
                if (!known.contains(mode)) {
                    Error = QStringLiteral("Unknown SSL mode \"%1\".").arg(P.SslMode);
                    return false;
                }
                opts << QStringLiteral("sslmode=") + mode;
            }
        } else {
            opts << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(qMax(1, P.ConnectTimeout));
            // The client library gives up on a read or write that waits longer
            // than a call may take.
            const int callSeconds = (ServerWatch::CallMs(P.ConnectTimeout) + 999) / 1000;
            // These options take whole seconds, so the milliseconds are rounded up: 2500 gives
            // (2500 + 999) / 1000 = 3, and 2000 gives 2. Rounding down would let the client give
            // up before the call's own limit, and could turn a limit under a second into 0.
            opts << QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(callSeconds)
                 << QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(callSeconds);
            const struct { const char *Key; const QString *Value; const char *What; } ssl[] = {
                {"SSL_CA", &P.SslCaCert, "SSL CA certificate"},
                {"SSL_CERT", &P.SslCert, "SSL certificate"},
                {"SSL_KEY", &P.SslKey, "SSL key"},
                {"SSL_CIPHER", &P.SslCipherList, "SSL cipher list"}};
            for (const auto &o : ssl) {
                if (o.Value->isEmpty())
                    continue;
                if (!CheckOptionValue(QString::fromLatin1(o.What), *o.Value, Error))
                    return false;
                // Not quoted as for PostgreSQL: Qt's MySQL driver passes on what follows the "=",
                // and quotes would become part of the path.
                opts << QString::fromLatin1(o.Key) + QLatin1Char('=') + *o.Value;
            }
        }
        options = opts.join(QLatin1Char(';'));
        break;
    }
    case TDbEngine::SqlServer: {
        if (P.Server.trimmed().isEmpty()) {
            Error = QStringLiteral("No server was given.");
            return false;
        }
        if (PortFromText(P.Port, P.Engine) < 0) {
            Error = QStringLiteral("The port \"%1\" is not a valid port number.").arg(P.Port);
            return false;
        }
        if (P.OdbcDriver.isEmpty() && FindSqlServerOdbcDriver().isEmpty()) {
            Error = QStringLiteral("No ODBC driver for Microsoft SQL Server is installed.");
            return false;
        }
        // Contains "DRIVER=", so Qt hands it to the driver manager as it stands.
        databaseName = OdbcConnectionString(P);
        // In seconds. ODBC reads 0 as no limit, hence the lower bound of 1.
        options = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(qMax(1, P.ConnectTimeout));
        break;
    }
    case TDbEngine::Odbc: {
        if (!P.OdbcConnStr.trimmed().isEmpty()) {
            Error = OdbcRefusedConnectionText(OdbcConnectionString(P), false, P.ProjectFolder);
            if (!Error.isEmpty())
                return false;
            // Qt passes a string with "DRIVER=" or "SERVER=" as it stands and puts
            // "DSN=" before any other, so a data source's own pair goes first, bare.
            QString cs = OdbcProgramConnectionString(OdbcConnectionString(P));
            // Kept before the text is rearranged for Qt, because ConnectionEndpoints and
            // OdbcMissingPieceText need it in keyword form.
            odbcString = cs;
            if (!cs.contains(QLatin1String("DRIVER="), Qt::CaseInsensitive)
                && !cs.contains(QLatin1String("SERVER="), Qt::CaseInsensitive)) {
                // The first data source pair is taken out and the others keep their order.
                // "UID=amy;DSN=Sales" becomes "Sales;UID=amy", which Qt turns into
                // "DSN=Sales;UID=amy".
                QStringList rest;
                QString dsn;
                for (const TConnStrPair &pair : ParseConnStr(cs)) {
                    if (dsn.isEmpty() && pair.Key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
                        dsn = QuoteOdbcValue(pair.Value);
                    else
                        rest << OdbcPair(pair.Key, pair.Value);
                }
                if (dsn.isEmpty()) {
                    Error = QStringLiteral("The connection string names neither a driver nor a data source.");
                    return false;
                }
                rest.prepend(dsn);
                cs = rest.join(QLatin1Char(';'));
            }
            databaseName = cs;
            // OdbcConnectionString has already put the user and password in, so they are not set
            // on the QSqlDatabase as well.
            credentialsInString = true;
            options = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(qMax(1, P.ConnectTimeout));
            break;
        }
        // Qt appends ";UID=...;PWD=..." to the data-source name without quoting,
        // so only values that need no quoting can take this road.
        static const QString forbidden = QStringLiteral("[]{}(),;?*=!@\\");
        for (const QChar c : P.Database)
            if (forbidden.contains(c)) {
                Error = QStringLiteral("The data source name \"%1\" is not valid.").arg(P.Database);
                return false;
            }
        databaseName = P.Database;
        if (ConnStrValueNeedsQuoting(P.User) || ConnStrValueNeedsQuoting(P.Password)) {
            // Such values go into the string quoted, after the bare name (Qt puts
            // "DSN=" before it), unless they hold what would make Qt take the whole
            // text for a connection string or a file data source.
            for (const QString &v : {P.User, P.Password})
                for (const char *k : {"DRIVER=", "SERVER=", ".dsn"})
                    if (v.contains(QLatin1String(k), Qt::CaseInsensitive)) {
                        Error = QStringLiteral("The user name or password holds characters that cannot be passed to this ODBC connection.");
                        return false;
                    }
            QStringList parts{P.Database};
            if (!P.User.isEmpty())
                parts << OdbcPair(QStringLiteral("UID"), P.User);
            if (!P.Password.isEmpty())
                parts << OdbcPair(QStringLiteral("PWD"), P.Password);
            databaseName = parts.join(QLatin1Char(';'));
            credentialsInString = true;
        }
        // Holds no user or password. Taking the tail by length below relies on
        // OdbcProgramConnectionString keeping this text unchanged at the front: for "DSN=Sales", 9
        // characters, whatever starts at index 9 is added after the driver's text.
        odbcString = OdbcPair(QStringLiteral("DSN"), P.Database);
        // The program's own settings for the data source's driver follow its name.
        if (const QString own = OdbcProgramConnectionString(odbcString); own != odbcString)
            databaseName += own.mid(odbcString.size());
        options = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(qMax(1, P.ConnectTimeout));
        break;
    }
    case TDbEngine::Oracle: {
        const QString server = P.Server.trimmed();
        // "host:port:sn=service" or "host:port:sid=SID" (direct) become a connect descriptor.
        const QStringList parts = server.split(QLatin1Char(':'));
        // Other text, even with three parts, is passed on unchanged as a name for the client to
        // resolve. The prefixes are compared with regard to case.
        if (parts.size() == 3 && (parts[2].startsWith(QLatin1String("sn=")) || parts[2].startsWith(QLatin1String("sid=")))) {
            const bool sid = parts[2].startsWith(QLatin1String("sid="));
            // Cuts off "sid=" (4 characters) or "sn=" (3): "db1:1521:sn=orders" leaves "orders",
            // which goes in as SERVICE_NAME.
            const QString name = parts[2].mid(sid ? 4 : 3);
            databaseName = QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))(CONNECT_DATA=(%3=%4)))")
                               .arg(parts[0], parts[1], sid ? QStringLiteral("SID") : QStringLiteral("SERVICE_NAME"), name);
        } else {
            databaseName = server; // TNS name or service name
        }
        break;
    }
    default:
        Error = QStringLiteral("Unknown database type.");
        return false;
    }

    if (P.Engine == TDbEngine::Odbc || P.Engine == TDbEngine::SqlServer) {
        // Looks at the exact text the driver will get, after the rearranging and the program's own
        // additions. For SQL Server, and for a plain data source name, this is the one check of
        // the text as a whole.
        Error = OdbcRefusedConnectionText(databaseName, true);
        if (!Error.isEmpty())
            return false;
    }
    const QString name = QStringLiteral("vbx-db-%1").arg(ConnectionCounter.fetchAndAddRelaxed(1) + 1);
    // Opening, with the driver's own first queries (QPSQL reads the version) and
    // the session's set-up, ends in time whatever the server does.
    const QString server = ServerText(P);
    // Stays null for SQLite, which has no server to wait for; that is why each use below tests it
    // first. It is created before the connection, so that sockets opened from here on can be told
    // from older ones.
    std::unique_ptr<ServerWatch::TWatch> watch;
    if (P.Engine != TDbEngine::SQLite)
        watch = std::make_unique<ServerWatch::TWatch>(server, ServerWatch::CallMs(P.ConnectTimeout),
                                                      ConnectionEndpoints(P, port, databaseName, odbcString));
    QList<quint64> sockets;
    QElapsedTimer elapsed;
    elapsed.start();
    {
        // From here Qt knows the name but Handle does not, so each failing return below has to
        // remove it itself.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setDatabaseName(databaseName);
        if (P.Engine == TDbEngine::PostgreSQL) {
            db.setHostName(P.Server.trimmed());
            db.setPort(port);
        } else if (P.Engine == TDbEngine::MySQL) {
            db.setHostName(MySqlHostName(P.Server, !P.Port.trimmed().isEmpty()));
            db.setPort(port);
        }
        // SQL Server is missing from the list because its text already holds the credentials or
        // asks for a trusted connection.
        if ((P.Engine == TDbEngine::PostgreSQL || P.Engine == TDbEngine::MySQL || P.Engine == TDbEngine::Oracle
             || P.Engine == TDbEngine::Odbc) && !credentialsInString) {
            db.setUserName(P.User);
            db.setPassword(P.Password);
        }
        if (!options.isEmpty())
            db.setConnectOptions(options);
        const bool opened = db.open();
        // Once open, the connection's own sockets are known: the client library's
        // where it tells, else those opened just now to where the connection goes.
        if (opened && watch) {
            if (const quint64 own = DriverSocket(db))
                sockets << own;
            else
                sockets = watch->NewSockets();
            watch->Opened(sockets);
        }
        // An open that succeeded still counts as failed when the watch has cut it in the meantime.
        if (!opened || (watch && watch->Cut())) {
            // The driver manager tells a missing data source or driver in words that fit
            // neither; those are named here.
            Error = watch && watch->Cut() ? watch->Text() : OdbcMissingPieceText(odbcString);
            // The watch's words come first, then a missing ODBC piece, and the driver's own error
            // last. Time decides about the line on lateness: with a timeout of 10, a failure after
            // 10,050 ms gets it, while a refusal after 40 ms shows the driver's words alone.
            if (Error.isEmpty()) {
                Error = DbErrorText(db.lastError());
                // The client library's own timeout gave up on the server first:
                // the message says so, with the library's words after it.
                if (watch && elapsed.elapsed() >= qint64(qMax(1, P.ConnectTimeout)) * 1000)
                    Error = ServerWatch::LateText(server, int(elapsed.elapsed())) + QLatin1Char('\n') + Error;
            }
            if (opened)
                db.close();
            // removeDatabase expects no QSqlDatabase to refer to the name, so the local copy is
            // emptied first. The failing paths below do the same.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
        // A user's SQLite file is opened defensively before anything reads it.
        if (P.Engine == TDbEngine::SQLite && !SQLiteSafety::Harden(db, Error)) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            return false;
        }
        // Per-engine session set-up.
        QString setup;
        bool required = true;   // a failed set-up fails the connection
        if (P.Engine == TDbEngine::PostgreSQL) {
            // The schema the objects are read from: the name without blanks around it.
            const QString schema = P.Schema.trimmed().isEmpty() ? QStringLiteral("public") : P.Schema.trimmed();
            // The whole text is quoted as one identifier, so "a, b" names one schema with a comma
            // in it and not a list of two.
            setup = QStringLiteral("SET search_path TO ") + QuoteIdentifier(TDbEngine::PostgreSQL, schema);
        } else if (P.Engine == TDbEngine::Oracle && !P.Schema.trimmed().isEmpty()) {
            // Quoted, so the case has to match the catalog: hr does not find a schema stored as
            // HR.
            setup = QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + QuoteIdentifier(TDbEngine::Oracle, P.Schema);
        } else if (P.Engine == TDbEngine::Odbc && !P.Schema.trimmed().isEmpty()
                   && db.driver()->dbmsType() == QSqlDriver::PostgreSQL) {
            // The schema the data source's objects were read from is where its
            // statements run, as on a direct connection.
            setup = QStringLiteral("SET search_path TO ") + QuoteIdentifier(TDbEngine::PostgreSQL, P.Schema);
        } else if (P.Engine == TDbEngine::MySQL
                   || (P.Engine == TDbEngine::Odbc
                       && db.driver()->escapeIdentifier(QStringLiteral("a"), QSqlDriver::TableName).startsWith(QLatin1Char('`')))) {
            // The server gives view definitions back with backslash escapes in
            // their strings ('C:\\', 'it\'s') whatever its mode, and every
            // statement is read and written here that way. A server whose mode
            // has NO_BACKSLASH_ESCAPES would read such a string differently (a
            // view altered from its own definition would break or change its
            // values), so this session leaves that mode out. Behind ODBC the
            // MySQL family is known by its back-quoted names; another engine
            // quoting so would refuse the statement, and its session stays as it is.
            setup = QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
                                   "',NO_BACKSLASH_ESCAPES,', ','))");
            // The commas put around the list let REPLACE match a whole word at either end too:
            // "ANSI,NO_BACKSLASH_ESCAPES" becomes ",ANSI,NO_BACKSLASH_ESCAPES,", then ",ANSI,",
            // and TRIM leaves "ANSI". Behind ODBC the engine is a guess from its quotes, so there
            // a refused statement does not fail the connection.
            required = P.Engine == TDbEngine::MySQL;
        }
        if (!setup.isEmpty()) {
            QSqlQuery q(db);
            const bool done = q.exec(setup);
            // A cut fails the connection even when the set-up was optional, because the connection
            // itself is then of no more use.
            if ((!done && required) || (watch && watch->Cut())) {
                Error = watch && watch->Cut() ? watch->Text() : DbErrorText(q.lastError());
                // The query holds on to the connection as well, so it is emptied before the
                // database is closed and removed.
                q = QSqlQuery();
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
                return false;
            }
        }
    }
    // Filled after the block above has ended, when no local copy of the connection is left and
    // nothing can fail any more. From here on the handle's Close is responsible for it.
    Handle.FName = name;
    Handle.FEngine = P.Engine;
    Handle.FServer = server;
    Handle.FSockets = sockets;
    // Without sockets no entry is made, and TStatementWatch then leaves the connection unwatched.
    if (!sockets.isEmpty()) {
        QMutexLocker lock(&ServersLock);
        OpenServers[name] = TOpenServer{server, sockets};
    }
    return true;
}

// Names the connection by its database, else by its own name, else by its type, so that the
// sentence has a subject whenever one of them is set.
QString DeclinedPasswordText(const TKXPConnection &C)
{
    const QString Name = !C.DatabaseName.isEmpty() ? C.DatabaseName : C.Name;
    return QStringLiteral("No password was given for %1.").arg(Name.isEmpty() ? C.Type : Name);
}

// Translates a stored connection into parameters for OpenDatabase without connecting. In most
// cases a stored field wins and the connection string fills the gaps. P is reset at the start and
// may be half filled when the result is false, so it should not be used then.
bool ParamsFromConnection(const TKXPConnection &C, TDbOpenParams &P, QString &Error)
{
    P = TDbOpenParams();
    if (C.PasswordDeclined) {
        Error = DeclinedPasswordText(C);
        return false;
    }
    P.Engine = EngineFromTypeCode(C.Type);
    P.ProjectFolder = C.ProjectFolder;
    const QString cs = C.ConnectionString;
    auto pick = [](const QString &Stored, const QString &FromConnStr) { return Stored.isEmpty() ? FromConnStr : Stored; };
    // A negative port is refused, while 0 means that none was stored. With 0 and "Port=3307" in
    // the connection string, 3307 is used. That text is not checked here but in PortFromText, when
    // the connection is opened.
    if (C.Port < 0) {
        Error = QStringLiteral("The port is not a valid port number.");
        return false;
    }
    switch (P.Engine) {
    case TDbEngine::SQLite:
        P.Database = C.PhysicalPath.isEmpty() ? C.Path : C.PhysicalPath;
        break;
    case TDbEngine::MySQL:
    case TDbEngine::PostgreSQL:
        P.Server = pick(C.Host, ConnStrValue(cs, QStringLiteral("Server")));
        P.Port = C.Port > 0 ? QString::number(C.Port) : ConnStrValue(cs, QStringLiteral("Port")).trimmed();
        P.User = pick(C.User, ConnStrValue(cs, QStringLiteral("Uid")));
        P.Password = pick(C.Password, ConnStrValue(cs, QStringLiteral("Pwd")));
        P.Database = pick(C.DatabaseName, ConnStrValue(cs, QStringLiteral("Database")));
        P.Schema = C.Schema;
        break;
    case TDbEngine::SqlServer: {
        const QString ds = ConnStrValue(cs, QStringLiteral("Data Source"));
        // SQL Server writes the port after a comma: "db1, 1444" gives the server "db1" and the
        // port "1444". The trimming matters, since PortFromText refuses blanks around digits.
        // Without a comma the port stays blank and becomes 1433.
        const qsizetype comma = ds.indexOf(QLatin1Char(','));
        P.Server = pick(C.Host, comma >= 0 ? ds.left(comma) : ds);
        P.Port = C.Port > 0 ? QString::number(C.Port) : (comma >= 0 ? ds.mid(comma + 1).trimmed() : QString());
        P.User = pick(C.User, ConnStrValue(cs, QStringLiteral("User Id")));
        P.Password = pick(C.Password, ConnStrValue(cs, QStringLiteral("Password")));
        P.Database = pick(C.DatabaseName, ConnStrValue(cs, QStringLiteral("Initial Catalog")));
        P.WindowsAuthentication = P.User.trimmed().isEmpty();
        P.Schema = C.Schema;
        break;
    }
    case TDbEngine::Odbc:
        // Two type codes lead to this engine, so the code is looked at again. A free string goes
        // into OdbcConnStr, and its being filled is what makes the later steps take the
        // free-string road instead of the data source one.
        if (C.Type.trimmed().compare(QLatin1String("CONNECTIONSTRING"), Qt::CaseInsensitive) == 0) {
            P.OdbcConnStr = cs;
            P.User = pick(C.User, ConnStrValue(cs, QStringLiteral("UID")));
            P.Password = pick(C.Password, pick(ConnStrValue(cs, QStringLiteral("PWD")), ConnStrValue(cs, QStringLiteral("Password"))));
            P.Schema = C.Schema;
            if (cs.trimmed().isEmpty()) {
                Error = QStringLiteral("No connection string was given.");
                return false;
            }
            break;
        }
        // The order is reversed here: a data source named in the connection string wins, and the
        // connection's own name is the fallback.
        P.Database = pick(ConnStrValue(cs, QStringLiteral("DSN")), C.Name);
        P.User = pick(C.User, ConnStrValue(cs, QStringLiteral("UID")));
        P.Password = pick(C.Password, ConnStrValue(cs, QStringLiteral("PWD")));
        P.Schema = C.Schema;
        if (P.Database.isEmpty()) {
            Error = QStringLiteral("No ODBC data source was given.");
            return false;
        }
        break;
    case TDbEngine::Oracle:
        // The port has no field of its own here. It travels inside the server text, in the
        // "host:port:..." form that OpenDatabase takes apart.
        P.Server = pick(C.Host, ConnStrValue(cs, QStringLiteral("Data Source")));
        P.User = pick(C.User, ConnStrValue(cs, QStringLiteral("User Id")));
        P.Password = pick(C.Password, ConnStrValue(cs, QStringLiteral("Password")));
        P.Schema = C.Schema;
        break;
    default:
        Error = C.Type.trimmed().isEmpty() ? QStringLiteral("No database type was given.")
                                           : QStringLiteral("Unknown database type \"%1\".").arg(C.Type);
        return false;
    }
    // The names a project file gives the endpoint are shown to the user (in the
    // password prompt among others) as the server receives them. A free
    // connection string's own values are refused by its key (OdbcRefusedConnectionText).
    if (P.OdbcConnStr.isEmpty())
        for (const auto &[What, Value] : {std::pair{QStringLiteral("server name"), &P.Server},
                                          std::pair{QStringLiteral("database name"), &P.Database},
                                          std::pair{QStringLiteral("user name"), &P.User}})
            if (Error = RefusedNameText(What, *Value); !Error.isEmpty())
                return false;
    return true;
}

// Lists the databases of a server over a connection of its own, which closes when h goes out of
// scope. Names is empty whenever the result is false. Engines without such a list are refused
// before anything is opened.
bool ListDatabaseNames(const TDbOpenParams &Params, QStringList &Names, QString &Error)
{
    Names.clear();
    TDbOpenParams p = Params;
    QString sql;
    switch (p.Engine) {
    case TDbEngine::MySQL:
        // The list is usually wanted before a database is chosen, and the server accepts a session
        // without one, so a stale name cannot make the open fail.
        p.Database.clear();
        sql = QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY SCHEMA_NAME");
        break;
    case TDbEngine::PostgreSQL:
        // A PostgreSQL session needs a database, and libpq would fall back to one named like the
        // user. "postgres" is the one a server normally has.
        if (p.Database.isEmpty())
            p.Database = QStringLiteral("postgres");
        // Leaves out the templates and the databases that accept no connections, which could not
        // be opened afterwards.
        sql = QStringLiteral("SELECT datname FROM pg_catalog.pg_database WHERE datallowconn AND NOT datistemplate ORDER BY datname");
        break;
    case TDbEngine::SqlServer:
        p.Database.clear();
        sql = QStringLiteral("SELECT name FROM sys.databases ORDER BY name");
        break;
    default:
        Error = QStringLiteral("This database type has no list of databases.");
        return false;
    }
    TDbHandle h;
    if (!OpenDatabase(p, h, Error))
        return false;
    {
        // Declared before the query and inside the block, so that the query goes first, then the
        // watch, and the connection last.
        const TCatalogWatch watch(h);
        QSqlQuery q(h.Database());
        // The rows are read once from front to back, so Qt need not keep them for going back.
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            Error = watch.Cut(Error) ? Error : DbErrorText(q.lastError());
            return false;
        }
        while (q.next())
            Names << q.value(0).toString();
        // next() returns false at the end of the rows and also when the connection is cut, so the
        // loop alone cannot tell a full list from a partial one. A partial list is thrown away.
        if (watch.Cut(Error)) {
            Names.clear();
            return false;
        }
    }
    return true;
}
