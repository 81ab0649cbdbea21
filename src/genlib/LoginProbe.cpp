/*
 * Tries a login with given connection settings and sorts the outcome into opened, password wanted
 * or failed, with a message in Error when a server or driver refuses. A stored connection is first
 * turned into open parameters, then the engine picks the probe: libpq, the MySQL client or an ODBC
 * driver, while SQLite and Oracle are answered without connecting. No connection outlives its
 * probe. The ODBC probe can call the PostgreSQL one for a second opinion when the driver's error
 * does not show a failed login.
 */
#include "genlib/LoginProbe.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/OdbcApi.h"
#include <QByteArray>
#include <libpq-fe.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <memory>
#include <vector>
#ifdef VBX_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#endif

namespace {

// The port a login goes to; -1 with Error when no server or no valid port is given.
int ServerPort(const TDbOpenParams &P, QString &Error)
{
    const int port = PortFromText(P.Port, P.Engine);
    // The server is checked before the port, so when both are bad the message is about the server.
    if (P.Server.trimmed().isEmpty())
        Error = QStringLiteral("No server was given.");
    else if (port < 0)
        Error = QStringLiteral("The port \"%1\" is not a valid port number.").arg(P.Port);
    else
        return port;
    return -1;
}

TLoginAnswer ProbePostgreSQL(const TDbOpenParams &P, QString &Error)
{
    const int port = ServerPort(P, Error);
    if (port < 0)
        return TLoginAnswer::Failed;
    // Keyword and value pairs: no value is ever read as a connection string.
    std::vector<QByteArray> keys, values;
    // An empty value adds no pair, which leaves that keyword to libpq's own default. Keys and
    // values grow together, so the same index belongs to the same pair.
    const auto add = [&](const char *Key, const QString &Value) {
        if (!Value.isEmpty()) {
            keys.emplace_back(Key);
            values.push_back(Value.toUtf8());
        }
    };
    add("host", P.Server.trimmed());
    add("port", QString::number(port));
    add("dbname", P.Database);
    add("user", P.User);
    add("password", P.Password);
    add("connect_timeout", QString::number(qMax(1, P.ConnectTimeout)));
    // This limit is in milliseconds, whereas connect_timeout above is in seconds.
    add("tcp_user_timeout", QString::number(ServerWatch::CallMs(P.ConnectTimeout)));
    add("sslrootcert", P.SslCaCert);
    add("sslcert", P.SslCert);
    add("sslkey", P.SslKey);
    add("sslmode", PgSslMode(P.SslMode));
    add("application_name", QStringLiteral("Velobrix 2020"));
    // These pointers look into the byte arrays, so they are taken after the last add, and both
    // lists end in the null that libpq stops at.
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // Even a failed attempt returns an object that must go through PQfinish; null means that it
    // could not be allocated. libpq keeps its own copies, so the values can be wiped right after.
    const std::unique_ptr<PGconn, void (*)(PGconn *)> c(PQconnectdbParams(k.data(), v.data(), 0), PQfinish);
    for (QByteArray &value : values)
        value.fill('\0');
    if (!c)
        return Error = QStringLiteral("The PostgreSQL client library could not start a connection."), TLoginAnswer::Failed;
    if (PQstatus(c.get()) == CONNECTION_OK)
        return TLoginAnswer::Opened;
    Error = QString::fromUtf8(PQerrorMessage(c.get())).trimmed();
    // Asked for a password it did not have, or given one that did not let it in.
    if (PQconnectionNeedsPassword(c.get()) || (!P.Password.isEmpty() && PQconnectionUsedPassword(c.get())))
        return TLoginAnswer::PasswordWanted;
    return TLoginAnswer::Failed;
}

TLoginAnswer ProbeMySQL(const TDbOpenParams &P, QString &Error)
{
    const int port = ServerPort(P, Error);
    if (port < 0)
        return TLoginAnswer::Failed;
    const std::unique_ptr<MYSQL, void (*)(MYSQL *)> m(mysql_init(nullptr), mysql_close);
    if (!m)
        return Error = QStringLiteral("The MariaDB client library could not start a connection."), TLoginAnswer::Failed;
    const unsigned int connect = unsigned(qMax(1, P.ConnectTimeout));
    // The client takes whole seconds, so milliseconds are rounded up: 1500 gives 2499 / 1000 = 2,
    // and 1 gives 1 rather than 0.
    const unsigned int call = unsigned((ServerWatch::CallMs(P.ConnectTimeout) + 999) / 1000);
    // Options and the TLS files take effect only when set between mysql_init and
    // mysql_real_connect.
    mysql_options(m.get(), MYSQL_OPT_CONNECT_TIMEOUT, &connect);
    mysql_options(m.get(), MYSQL_OPT_READ_TIMEOUT, &call);
    mysql_options(m.get(), MYSQL_OPT_WRITE_TIMEOUT, &call);
    const QByteArray key = P.SslKey.toUtf8(), cert = P.SslCert.toUtf8(), ca = P.SslCaCert.toUtf8(), cipher = P.SslCipherList.toUtf8();
    // The client reads null as "not given". The pointer belongs to the array passed in, which must
    // therefore live until the call that uses it is done.
    const auto orNull = [](const QByteArray &B) { return B.isEmpty() ? nullptr : B.constData(); };
    if (!key.isEmpty() || !cert.isEmpty() || !ca.isEmpty() || !cipher.isEmpty())
        mysql_ssl_set(m.get(), orNull(key), orNull(cert), orNull(ca), nullptr, orNull(cipher));
    const QByteArray host = MySqlHostName(P.Server, !P.Port.trimmed().isEmpty()).toUtf8();
    const QByteArray user = P.User.toUtf8(), database = P.Database.toUtf8();
    QByteArray password = P.Password.toUtf8();
    const bool opened = mysql_real_connect(m.get(), host.constData(), orNull(user), orNull(password), orNull(database),
                                           unsigned(port), nullptr, 0)
        != nullptr;
    password.fill('\0');
    if (opened)
        return TLoginAnswer::Opened;
    Error = QString::fromUtf8(mysql_error(m.get())).trimmed();
    // Access denied for the user and password counts as a password problem; another error, such as
    // an unknown database, is a plain failure.
    return mysql_errno(m.get()) == ER_ACCESS_DENIED_ERROR ? TLoginAnswer::PasswordWanted : TLoginAnswer::Failed;
}

#ifdef VBX_HAVE_ODBC
TLoginAnswer ProbeOdbc(const TDbOpenParams &P, QString &Error)
{
    // An ODBC connection may name its server in the data source or the free string, so a missing
    // one is refused for SQL Server alone.
    if (P.Engine == TDbEngine::SqlServer && P.Server.trimmed().isEmpty()) {
        Error = QStringLiteral("No server was given.");
        return TLoginAnswer::Failed;
    }
    // The string the program connects with: the data source's or the free
    // string's, with the program's own settings for its driver.
    QString cs = OdbcConnectionString(P);
    if (P.Engine == TDbEngine::Odbc)
        cs = OdbcProgramConnectionString(cs);
    // The text doubles as the verdict: if it is not empty, the probe ends before a handle is
    // allocated.
    Error = OdbcRefusedConnectionText(cs, false, P.ProjectFolder);
    if (!Error.isEmpty())
        return TLoginAnswer::Failed;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    // Every exit from here on goes through this: it wipes the string and frees the connection
    // before its environment, as ODBC requires. Diagnostics must be read before it is called.
    const auto done = [&](TLoginAnswer A) {
        cs.fill(QLatin1Char('\0'));
        if (dbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        return A;
    };
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        Error = QStringLiteral("The ODBC driver manager could not be initialised.");
        return done(TLoginAnswer::Failed);
    }
    // The version must be set before a connection handle can be allocated from the environment.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        Error = OdbcDiagnostics(SQL_HANDLE_ENV, env);
        return done(TLoginAnswer::Failed);
    }
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(1, P.ConnectTimeout))), 0);
    SQLWCHAR out[2048] = {};
    SQLSMALLINT outLength = 0;
    // With no prompting, a driver that lacks a detail fails instead of opening a dialog. The
    // completed string it writes to the buffer can hold the password, so the buffer is cleared
    // next.
    const SQLRETURN r = SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(cs.utf16())), SQL_NTS, out,
                                          SQLSMALLINT(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT);
    memset(out, 0, sizeof out);
    if (SQL_SUCCEEDED(r)) {
        // A connection handle cannot be freed while it is still connected.
        SQLDisconnect(dbc);
        return done(TLoginAnswer::Opened);
    }
    bool wanted = false;
    // A failure can leave several records, so up to ten are searched for SQLSTATE 28000, the
    // standard code for a refused login.
    for (SQLSMALLINT i = 1; i <= 10 && !wanted; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_DBC, dbc, i, state, &native, nullptr, 0, &length)))
            break;
        wanted = QString::fromUtf16(reinterpret_cast<const char16_t *>(state)) == QLatin1String("28000");
    }
    // A missing piece found in the string takes precedence over the driver's own message.
    Error = OdbcMissingPieceText(cs);
    if (Error.isEmpty())
        Error = OdbcDiagnostics(SQL_HANDLE_DBC, dbc);
    // psqlODBC tells no failed login from another: libpq is asked at the one
    // endpoint the string reaches, with the password the string gives.
    if (!wanted && OdbcReachesPostgreSQLOnly(cs)) {
        const TOdbcEndpoint e = OdbcEndpointOf(cs);
        // Two servers, or two ports, would leave open which one refused the login, so libpq is
        // then not asked. A missing port, database or user is passed on as an empty string.
        if (e.Servers.size() == 1 && e.Ports.size() <= 1 && e.Databases.size() <= 1 && e.Users.size() <= 1) {
            TDbOpenParams pg;
            pg.Engine = TDbEngine::PostgreSQL;
            pg.Server = e.Servers.first();
            pg.Port = e.Ports.value(0);
            pg.Database = e.Databases.value(0);
            pg.User = e.Users.value(0);
            pg.Password = ConnStrValue(cs, QStringLiteral("PWD"));
            if (pg.Password.isEmpty())
                pg.Password = ConnStrValue(cs, QStringLiteral("Password"));
            pg.ConnectTimeout = P.ConnectTimeout;
            // The driver's message stays in Error; libpq's is dropped. Even if libpq gets in, the
            // answer remains a failure, because the ODBC login did not work.
            QString ignored;
            wanted = ProbePostgreSQL(pg, ignored) == TLoginAnswer::PasswordWanted;
            pg.Password.fill(QLatin1Char('\0'));
        }
    }
    return done(wanted ? TLoginAnswer::PasswordWanted : TLoginAnswer::Failed);
}
#endif

} // namespace

TLoginAnswer ProbeLogin(const TDbOpenParams &P, QString &Error)
{
    Error.clear();
    switch (P.Engine) {
    case TDbEngine::SQLite:
        // SQLite has no login, so this says nothing about whether the file exists or can be
        // opened.
        return TLoginAnswer::Opened;
    case TDbEngine::PostgreSQL:
        return ProbePostgreSQL(P, Error);
    case TDbEngine::MySQL:
        return ProbeMySQL(P, Error);
#ifdef VBX_HAVE_ODBC
    case TDbEngine::Odbc:
    case TDbEngine::SqlServer:
        return ProbeOdbc(P, Error);
#endif
    case TDbEngine::Oracle:
        // Oracle is not contacted: a user name without a password asks for one, and any other
        // combination is a failure.
        return !P.User.trimmed().isEmpty() && P.Password.isEmpty() ? TLoginAnswer::PasswordWanted : TLoginAnswer::Failed;
    // In a build without ODBC, the ODBC and SQL Server engines end up here too.
    default:
        Error = QStringLiteral("Unknown database type.");
        return TLoginAnswer::Failed;
    }
}

TLoginAnswer ProbeLogin(const TKXPConnection &Connection, QString &Error)
{
    TDbOpenParams p;
    // The flag is reset on a copy, so the caller's connection keeps its own.
    TKXPConnection c = Connection;
    c.PasswordDeclined = false;
    if (!ParamsFromConnection(c, p, Error))
        return TLoginAnswer::Failed;
    return ProbeLogin(p, Error);
}
