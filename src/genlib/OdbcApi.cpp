#include "genlib/OdbcApi.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/ServerWatch.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>

#ifdef VBX_HAVE_ODBCINST
#include <odbcinst.h>
#endif

#ifdef VBX_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <vector>

// W and FromW reinterpret Qt's UTF-16 text as SQLWCHAR without converting it, which only works
// while both units are two bytes wide.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 2-byte SQLWCHAR");

namespace {

// The pointer leads into the string's own buffer, so the QString must stay alive and unchanged
// until the ODBC call that uses it has returned. Calls here therefore pass named strings and not
// temporaries.
const SQLWCHAR *W(const QString &S)
{
    return reinterpret_cast<const SQLWCHAR *>(S.utf16());
}

// With the default length of -1 the text is read up to its terminator. The callers zero their
// buffers or have ODBC terminate them, and do not use the length the driver reports.
QString FromW(const SQLWCHAR *Text, qsizetype Length = -1)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(Text), Length);
}

QString Diagnostics(SQLSMALLINT HandleType, SQLHANDLE Handle)
{
    return OdbcDiagnostics(HandleType, Handle);
}

// A failed read counts as null, and null gives 0. Where 0 is itself a meaningful code the caller
// has to pass Null to tell the two apart, as ForeignKeys does.
qint64 GetInt(SQLHSTMT Stmt, SQLUSMALLINT Column, bool *Null = nullptr)
{
    SQLBIGINT v = 0;
    SQLLEN ind = 0;
    const SQLRETURN r = SQLGetData(Stmt, Column, SQL_C_SBIGINT, &v, sizeof(v), &ind);
    const bool isNull = !SQL_SUCCEEDED(r) || ind == SQL_NULL_DATA;
    if (Null)
        *Null = isNull;
    return isNull ? 0 : qint64(v);
}

// True when a fetch loop ended because the rows ran out; otherwise the driver's message.
bool FetchEnded(SQLRETURN Last, SQLHSTMT Stmt, QString &Error)
{
    // Query starts its loop variable at SQL_NO_DATA, so a statement without result columns, which
    // fetches nothing, also ends well here.
    if (Last == SQL_NO_DATA || SQL_SUCCEEDED(Last))
        return true;
    Error = Diagnostics(SQL_HANDLE_STMT, Stmt);
    if (Error.isEmpty())
        Error = QStringLiteral("Reading the rows failed.");
    return false;
}

// Owns one statement handle and frees it on every return path of the catalog calls. It must not be
// copied, since both copies would free the same handle. The instances are locals of the
// connection's methods, so they are gone before Disconnect can free the connection they belong to.
struct TStmt {
    SQLHSTMT H = SQL_NULL_HSTMT;
    ~TStmt()
    {
        if (H != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, H);
    }
};

SQLHENV NewEnv()
{
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return SQL_NULL_HENV;
    // The version has to be declared before a connection handle is allocated from this
    // environment; the driver manager reports a sequence error otherwise. The value travels in the
    // pointer argument itself, not behind it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    return env;
}

// Empty text -> null pointer (every schema) for catalog arguments.
const SQLWCHAR *Arg(const QString &S)
{
    return S.isEmpty() ? nullptr : W(S);
}
// Goes with Arg for the same string: a null pointer is sent with length 0, any other text with
// SQL_NTS so that the driver finds its end by the terminator.
SQLSMALLINT ArgLen(const QString &S)
{
    return S.isEmpty() ? 0 : SQL_NTS;
}

} // namespace

QString OdbcDatabaseName(void *Dbc)
{
    SQLWCHAR name[4096] = {};
    SQLSMALLINT len = 0;
    // SQLGetInfoW counts its buffer in bytes, unlike SQLGetDiagRecW and SQLDriversW, which count
    // characters. One unit is held back, so the zeroed array stays terminated.
    if (!SQL_SUCCEEDED(SQLGetInfoW(static_cast<SQLHDBC>(Dbc), SQL_DATABASE_NAME, name, sizeof(name) - sizeof(SQLWCHAR), &len)))
        return QString();
    return FromW(name);
}

// Reads one column of the current row as text by calling SQLGetData until the value is used up.
// Parts already fetched are not handed out again, so a column can be read once per row, and
// callers go through the columns in ascending order, as drivers may insist on.
QString OdbcColumnText(void *Stmt, unsigned short Column, bool *Null)
{
    QString result;
    bool isNull = false;
    // Most values fit; a longer one is read in parts.
    SQLWCHAR buf[512];
    // The buffer holds 511 characters and a terminator. A value of 1200 characters comes as 511,
    // 511 and 178: the first two rounds return SQL_SUCCESS_WITH_INFO, the third SQL_SUCCESS and
    // ends the loop.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN r = SQLGetData(static_cast<SQLHSTMT>(Stmt), SQLUSMALLINT(Column), SQL_C_WCHAR, buf, SQLLEN(sizeof(buf)), &ind);
        // Reached when an earlier round returned information but had already delivered the end of
        // the value; the text gathered so far is then complete.
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            break;
        if (ind == SQL_NULL_DATA) {
            isNull = true;
            break;
        }
        if (r == SQL_SUCCESS_WITH_INFO) {
            // The buffer was filled (less its terminator); read the rest next round.
            result += FromW(buf);
            continue;
        }
        result += FromW(buf);
        break;
    }
    if (Null)
        *Null = isNull;
    return result;
}

// Joins the messages of up to ten diagnostic records, one per line and without repeats. The
// records belong to the last call on the handle, so this has to run before the handle is used
// again or freed. TimedOut is set if any one of the records speaks of a timeout.
QString OdbcDiagnostics(short HandleType, void *Handle, bool *TimedOut)
{
    if (TimedOut)
        *TimedOut = false;
    QStringList messages;
    for (SQLSMALLINT i = 1; i <= 10; ++i) {
        // A SQLSTATE has five characters; the sixth place is the terminator.
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN r = SQLGetDiagRecW(HandleType, Handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &len);
        if (!SQL_SUCCEEDED(r))
            break;
        const QString code = FromW(state);
        const QString msg = FromW(text).trimmed();
        // The query timeout, PostgreSQL's statement_timeout, MariaDB's max_statement_time.
        if (TimedOut && (code == QLatin1String("HYT00") || code == QLatin1String("57014") || native == 1969
                         || msg.contains(QLatin1String("57014"))))
            *TimedOut = true;
        if (!msg.isEmpty() && !messages.contains(msg))
            messages << msg;
    }
    return messages.join(QLatin1Char('\n'));
}

bool OdbcAvailable()
{
    return true;
}

// Walks the driver manager's list in an environment of its own, because the position of the walk
// is kept in the environment. Error is written only when that environment cannot be made, so an
// empty list without an error means that no driver was listed.
QList<TOdbcDriver> OdbcDrivers(QString *Error)
{
    QList<TOdbcDriver> drivers;
    SQLHENV env = NewEnv();
    if (env == SQL_NULL_HENV) {
        if (Error)
            *Error = QStringLiteral("The ODBC driver manager could not be initialised.");
        return drivers;
    }
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR name[512] = {};
        SQLWCHAR attrs[8192] = {};
        SQLSMALLINT nameLen = 0, attrLen = 0;
        const SQLRETURN r = SQLDriversW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLen, attrs,
                                        SQLSMALLINT(std::size(attrs)), &attrLen);
        if (!SQL_SUCCEEDED(r))
            break;
        direction = SQL_FETCH_NEXT;
        TOdbcDriver d;
        d.Name = FromW(name);
        // Attributes: "key=value\0key=value\0\0".
        const SQLWCHAR *p = attrs;
        // Each entry ends with a zero and an empty entry ends the list. For "Driver=a.so" the pair
        // has 11 units and the "=" stands at 6, so the key is "Driver", the value "a.so", and the
        // pointer moves on by 12 to the next entry. An entry without a key before its "=" is
        // passed over.
        while (*p) {
            const QString pair = FromW(p);
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq > 0)
                d.Attributes.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed());
            p += pair.size() + 1;
        }
        drivers.append(d);
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}

namespace {

// Every data source with the driver it names (the driver manager's description of it).
QList<std::pair<QString, QString>> DataSources(bool SystemOnly, QString *Error)
{
    QList<std::pair<QString, QString>> sources;
    SQLHENV env = NewEnv();
    if (env == SQL_NULL_HENV) {
        if (Error)
            *Error = QStringLiteral("The ODBC driver manager could not be initialised.");
        return sources;
    }
    // The first call chooses the set: system sources alone, or the user's and the system's. The
    // SQL_FETCH_NEXT calls that follow stay within that set.
    SQLUSMALLINT direction = SystemOnly ? SQL_FETCH_FIRST_SYSTEM : SQL_FETCH_FIRST;
    for (;;) {
        SQLWCHAR name[512] = {};
        SQLWCHAR desc[1024] = {};
        SQLSMALLINT nameLen = 0, descLen = 0;
        const SQLRETURN r = SQLDataSourcesW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLen, desc,
                                            SQLSMALLINT(std::size(desc)), &descLen);
        if (!SQL_SUCCEEDED(r))
            break;
        direction = SQL_FETCH_NEXT;
        sources.append({FromW(name), FromW(desc).trimmed()});
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return sources;
}

} // namespace

QStringList OdbcDataSourceNames(bool SystemOnly, QString *Error)
{
    QStringList names;
    for (const auto &source : DataSources(SystemOnly, Error))
        names << source.first;
    return names;
}

// Names are compared without regard to case. An empty result means either that no such source is
// listed or that its description is empty; OdbcMissingPieceText does its own search because it
// must tell these two apart.
QString OdbcDataSourceDriver(const QString &DataSource)
{
    const QString name = DataSource.trimmed();
    for (const auto &source : DataSources(false, nullptr))
        if (source.first.compare(name, Qt::CaseInsensitive) == 0)
            return source.second;
    return QString();
}

// Explains a failed connection by what is not installed. It follows the string to a driver, by
// DRIVER first and by DSN only when DRIVER is empty, and then checks that the driver is registered
// or, for a path, that its file exists. An empty result means that nothing was found missing, or
// that the lists could not be read and nothing can be said.
QString OdbcMissingPieceText(const QString &ConnectionString)
{
    QString driver = ConnStrValue(ConnectionString, QStringLiteral("DRIVER")).trimmed();
    const QString dsn = ConnStrValue(ConnectionString, QStringLiteral("DSN")).trimmed();
    QString source;
    if (driver.isEmpty()) {
        if (dsn.isEmpty())
            return QString();
        QString error;
        const QList<std::pair<QString, QString>> sources = DataSources(false, &error);
        if (!error.isEmpty())
            return QString();
        const auto found = std::find_if(sources.begin(), sources.end(), [&dsn](const std::pair<QString, QString> &s) {
            return s.first.compare(dsn, Qt::CaseInsensitive) == 0;
        });
        if (found == sources.end())
            return QStringLiteral("The ODBC data source \"%1\" does not exist.").arg(dsn);
        // The name is taken as the driver manager spells it, not as the string does. A filled
        // source also tells the last message below that the driver was reached through a data
        // source.
        source = found->first;
        driver = found->second;
        // A data source may name its driver's library by its path.
        if (driver.startsWith(QLatin1Char('/')))
            return OdbcDriverFileExists(driver)
                ? QString()
                : QStringLiteral("The ODBC data source \"%1\" uses the driver library \"%2\", which does not exist.").arg(source, driver);
        if (driver.isEmpty())
            return QStringLiteral("The ODBC data source \"%1\" names no driver.").arg(source);
    } else if (driver.startsWith(QLatin1Char('/'))) {
        return OdbcDriverFileExists(driver) ? QString()
                                            : QStringLiteral("The ODBC driver library \"%1\" does not exist.").arg(driver);
    }
    QString error;
    const QList<TOdbcDriver> drivers = OdbcDrivers(&error);
    // Without a list of drivers, every driver would look uninstalled, so no claim is made.
    if (!error.isEmpty())
        return QString();
    for (const TOdbcDriver &d : drivers)
        if (d.Name.compare(driver, Qt::CaseInsensitive) == 0)
            return QString();
    return source.isEmpty()
        ? QStringLiteral("The ODBC driver \"%1\" is not installed.").arg(driver)
        : QStringLiteral("The ODBC data source \"%1\" uses the driver \"%2\", which is not installed.").arg(source, driver);
}

struct TOdbcConnection::TImpl {
    // The connection handle is allocated from Env, so Disconnect frees Dbc first and Env after it.
    SQLHENV Env = SQL_NULL_HENV;
    SQLHDBC Dbc = SQL_NULL_HDBC;
    // Set only once the login has succeeded and the watch has not cut it. Disconnect relies on it
    // to know whether there is a session to end before the handles are freed.
    bool Connected = false;
    // The server as the string names it and the connection's sockets: each
    // catalog call ends in time whatever the server does (ServerWatch).
    QString Server;
    QList<quint64> Sockets;

    // Made at the start of each query or catalog call, ahead of its statement. As locals are
    // destroyed in reverse order, the statement is freed while the watch still exists. With no
    // known sockets there is nothing to watch and the result is null, which Ended accepts.
    std::unique_ptr<ServerWatch::TWatch> Watch() const
    {
        if (Sockets.isEmpty())
            return nullptr;
        return std::make_unique<ServerWatch::TWatch>(Server, ServerWatch::CallMs(), Sockets);
    }
    // Ok, unless the watch cut the call: Error then says so.
    static bool Ended(const std::unique_ptr<ServerWatch::TWatch> &W, bool Ok, QString &Error)
    {
        // A call that was cut counts as failed even when the driver reported success, because its
        // rows may be incomplete. The watch's text then replaces whatever message the driver left
        // in Error.
        if (!W || !W->Cut())
            return Ok;
        Error = W->Text();
        return false;
    }

    // The schema argument of SQLTables and SQLColumns is a search pattern: its
    // underscores and percent signs (and the driver's escape character) are
    // escaped, so a schema name matches that schema alone. Empty stays empty
    // (every schema).
    QString SchemaPattern(const QString &Schema)
    {
        if (Schema.isEmpty())
            return Schema;
        // Exact keeps Pattern from adding its closing percent sign. With a backslash as the escape
        // character, "my_app" becomes "my\_app".
        return TOdbcNamePart{Schema, true}.Pattern(SearchEscape());
    }

    // The driver's escape character in search patterns; null when it has none.
    QChar SearchEscape()
    {
        SQLWCHAR escape[8] = {};
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(Dbc, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof(escape), &len)))
            return QChar();
        const QString e = FromW(escape);
        // An answer of any length other than one character counts as no escape character; Pattern
        // then leaves underscores and percent signs as they are.
        return e.size() == 1 ? e.front() : QChar();
    }

    // Every query and catalog call starts here, which makes this the one place that turns away
    // calls on a closed connection. The handle goes into S, whose destructor frees it.
    bool NewStatement(TStmt &S, QString &Error)
    {
        if (!Connected) {
            Error = QStringLiteral("The ODBC connection is not open.");
            return false;
        }
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &S.H))) {
            Error = Diagnostics(SQL_HANDLE_DBC, Dbc);
            if (Error.isEmpty())
                Error = QStringLiteral("An ODBC statement could not be allocated.");
            return false;
        }
        return true;
    }
};

TOdbcConnection::TOdbcConnection() : D(std::make_unique<TImpl>()) {}

TOdbcConnection::~TOdbcConnection()
{
    Disconnect();
}

// Opens the connection in a fixed order: environment, connection handle, refusal check, login
// timeout, then the login under a watch. Each failure after the environment exists goes through
// Disconnect, so a failed Connect leaves no handles behind and the object can be used again.
bool TOdbcConnection::Connect(const QString &ConnectionString, QString &Error, const QString &ProjectFolder)
{
    // An earlier connection is closed first; its handles would otherwise be overwritten and never
    // freed.
    Disconnect();
    D->Env = NewEnv();
    if (D->Env == SQL_NULL_HENV) {
        Error = QStringLiteral("The ODBC driver manager could not be initialised.");
        return false;
    }
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, D->Env, &D->Dbc))) {
        Error = Diagnostics(SQL_HANDLE_ENV, D->Env);
        Disconnect();
        return false;
    }
    // Any text returned here is a refusal. The check comes before SQLDriverConnectW, so a refused
    // string is not handed to a driver at all.
    Error = OdbcRefusedConnectionText(ConnectionString, false, ProjectFolder);
    if (!Error.isEmpty()) {
        Disconnect();
        return false;
    }
    // The login timeout only has an effect when it is set before connecting. The result is not
    // checked: the watch below puts its own limit on a driver that ignores the attribute.
    SQLSetConnectAttr(D->Dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(ServerWatch::ConnectSeconds())), 0);
    SQLWCHAR out[2048] = {};
    SQLSMALLINT outLen = 0;
    // The driver connects within the connect timeout plus the statement deadline
    // whatever the server does; the sockets it opens meanwhile to the servers the
    // string names are the connection's.
    D->Server.clear();
    // The first key with a value wins, and the data source's name serves only when no server is
    // named: "DSN=Sales;SERVER=db1" gives "db1". The name is used for the watch and its messages,
    // not for connecting.
    for (const char *key : {"SERVER", "HOST", "SERVERNAME", "DSN"})
        if (D->Server.isEmpty())
            D->Server = ConnStrValue(ConnectionString, QString::fromLatin1(key)).trimmed();
    ServerWatch::TWatch watch(D->Server, ServerWatch::CallMs(), ServerWatch::OdbcEndpoints(ConnectionString));
    // Started right before the login, so that a failure below can be put down to the timeout. With
    // a limit of 10 seconds, a failure after 10200 ms gets the late text in front of the driver's
    // message, and one after 300 ms keeps its message alone.
    QElapsedTimer elapsed;
    elapsed.start();
    const SQLRETURN r = SQLDriverConnectW(D->Dbc, nullptr, const_cast<SQLWCHAR *>(W(ConnectionString)), SQL_NTS, out,
                                          SQLSMALLINT(std::size(out)), &outLen, SQL_DRIVER_NOPROMPT);
    // The completed connection string may hold the password: it is dropped here.
    memset(out, 0, sizeof(out));
    // Tested before the driver's result, since a login may report success although its sockets
    // were cut. Connected is still false at this point and Disconnect would not end the session,
    // hence the SQLDisconnect of its own here.
    if (watch.Cut()) {
        Error = watch.Text();
        if (SQL_SUCCEEDED(r))
            SQLDisconnect(D->Dbc);
        Disconnect();
        return false;
    }
    D->Sockets = watch.NewSockets();
    if (!SQL_SUCCEEDED(r)) {
        // A missing driver or data source is named in plain words in preference to the driver
        // manager's message. The search uses environments of its own, so the diagnostics on D->Dbc
        // are still there if it finds nothing.
        Error = OdbcMissingPieceText(ConnectionString);
        if (Error.isEmpty())
            Error = Diagnostics(SQL_HANDLE_DBC, D->Dbc);
        if (Error.isEmpty())
            Error = QStringLiteral("The ODBC connection could not be opened.");
        // The driver's own login timeout gave up on the server first: the
        // message says so, with the driver's words after it.
        if (elapsed.elapsed() >= qint64(ServerWatch::ConnectSeconds()) * 1000)
            Error = ServerWatch::LateText(D->Server, int(elapsed.elapsed())) + QLatin1Char('\n') + Error;
        Disconnect();
        return false;
    }
    D->Connected = true;
    return true;
}

// Can be called in any state, also twice or after a half-finished Connect: each step checks what
// there is to release and resets it. The order is session, connection handle, environment; ODBC
// refuses to free a handle that is still in use.
void TOdbcConnection::Disconnect()
{
    if (D->Connected)
        SQLDisconnect(D->Dbc);
    D->Connected = false;
    D->Sockets.clear();
    if (D->Dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, D->Dbc);
    D->Dbc = SQL_NULL_HDBC;
    if (D->Env != SQL_NULL_HENV)
        SQLFreeHandle(SQL_HANDLE_ENV, D->Env);
    D->Env = SQL_NULL_HENV;
}

bool TOdbcConnection::Connected() const
{
    return D->Connected;
}

QString TOdbcConnection::DbmsName()
{
    if (!D->Connected)
        return QString();
    SQLWCHAR name[256] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(D->Dbc, SQL_DBMS_NAME, name, sizeof(name), &len)))
        return QString();
    return FromW(name);
}

QString TOdbcConnection::IdentifierQuote()
{
    if (!D->Connected)
        return QString();
    SQLWCHAR quote[16] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(D->Dbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof(quote), &len)))
        return QString();
    // A driver without quoted identifiers reports a blank here, as ODBC lays down. It is returned
    // as it stands, so callers have to expect it as well as an empty string.
    return FromW(quote);
}

QString TOdbcConnection::CurrentCatalog()
{
    if (!D->Connected)
        return QString();
    SQLWCHAR name[512] = {};
    SQLINTEGER len = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(D->Dbc, SQL_ATTR_CURRENT_CATALOG, name, sizeof(name) - sizeof(SQLWCHAR), &len)))
        return QString();
    return FromW(name);
}

QString TOdbcConnection::DatabaseName()
{
    return D->Connected ? OdbcDatabaseName(D->Dbc) : QString();
}

// Runs one statement with its parameters bound as text, in order, to its question marks. Rows are
// appended to what Rows already holds, and those read before a failure stay in it, so the return
// value has to be checked before the rows are used.
bool TOdbcConnection::Query(const QString &Sql, const QStringList &Parameters, QList<QStringList> &Rows, QString &Error)
{
    const auto watch = D->Watch();
    TStmt s;
    if (!D->NewStatement(s, Error))
        return false;
    // Sized once and not changed afterwards: SQLBindParameter keeps the address of each element
    // and the driver reads it only when the statement is executed. The parameter texts are
    // likewise bound in place.
    std::vector<SQLLEN> lengths(Parameters.size());
    for (qsizetype i = 0; i < Parameters.size(); ++i) {
        const QString &p = Parameters.at(i);
        lengths[i] = SQLLEN(p.size() * sizeof(SQLWCHAR));
        // The column size counts characters and the length counts bytes: "abc" is bound with size
        // 3 and length 6. An empty text has length 0 but is declared one character wide, because a
        // size of 0 is not valid for this type.
        const SQLRETURN r = SQLBindParameter(s.H, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                             SQLULEN(qMax<qsizetype>(1, p.size())), 0,
                                             const_cast<SQLWCHAR *>(W(p)), lengths[i], &lengths[i]);
        if (!SQL_SUCCEEDED(r)) {
            Error = Diagnostics(SQL_HANDLE_STMT, s.H);
            return false;
        }
    }
    const SQLRETURN r = SQLExecDirectW(s.H, const_cast<SQLWCHAR *>(W(Sql)), SQL_NTS);
    // An UPDATE or DELETE that touches no row returns SQL_NO_DATA in ODBC 3, which is no failure.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        Error = Diagnostics(SQL_HANDLE_STMT, s.H);
        if (Error.isEmpty())
            Error = QStringLiteral("The statement failed.");
        return D->Ended(watch, false, Error);
    }
    SQLSMALLINT columns = 0;
    SQLNumResultCols(s.H, &columns);
    SQLRETURN f = SQL_NO_DATA;
    while (columns > 0 && SQL_SUCCEEDED(f = SQLFetch(s.H))) {
        QStringList row;
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            bool null = false;
            const QString v = OdbcColumnText(s.H, SQLUSMALLINT(c), &null);
            // A database null becomes a null QString and an empty value an empty one that is not
            // null, so callers can tell them apart with isNull().
            row << (null ? QString() : (v.isNull() ? QStringLiteral("") : v));
        }
        Rows.append(row);
    }
    // FetchEnded is an argument and so runs first, leaving the driver's message in Error; Ended
    // then overrides it if the watch cut the call.
    return D->Ended(watch, FetchEnded(f, s.H, Error), Error);
}

// Lists the tables and views of one schema, or of every schema when Schema is empty. Results are
// appended to Out, each with the type "TABLE" or "VIEW" and no other.
bool TOdbcConnection::Tables(const QString &Catalog, const QString &Schema, QList<TOdbcTable> &Out, QString &Error)
{
    const auto watch = D->Watch();
    TStmt s;
    if (!D->NewStatement(s, Error))
        return false;
    const QString pattern = QStringLiteral("%");
    // PostgreSQL's driver lists a materialized view under a type of its own; it
    // is read as a view.
    const QString types = QStringLiteral("TABLE,VIEW,MATVIEW");
    const QString schema = D->SchemaPattern(Schema);
    const SQLRETURN r = SQLTablesW(s.H, const_cast<SQLWCHAR *>(Arg(Catalog)), ArgLen(Catalog), const_cast<SQLWCHAR *>(Arg(schema)), ArgLen(schema),
                                   const_cast<SQLWCHAR *>(W(pattern)), SQL_NTS, const_cast<SQLWCHAR *>(W(types)), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        Error = Diagnostics(SQL_HANDLE_STMT, s.H);
        return D->Ended(watch, false, Error);
    }
    SQLRETURN f = SQL_NO_DATA;
    while (SQL_SUCCEEDED(f = SQLFetch(s.H))) {
        TOdbcTable t;
        t.Schema = OdbcColumnText(s.H, 2);
        t.Name = OdbcColumnText(s.H, 3);
        t.Type = OdbcColumnText(s.H, 4).toUpper();
        if (t.Type == QLatin1String("MATVIEW"))
            t.Type = QStringLiteral("VIEW");
        // Rows of other types are dropped here too, so the result does not depend on how closely a
        // driver follows the list of types it was given.
        if (t.Type == QLatin1String("TABLE") || t.Type == QLatin1String("VIEW"))
            Out.append(t);
    }
    return D->Ended(watch, FetchEnded(f, s.H, Error), Error);
}

bool TOdbcConnection::Columns(const QString &Catalog, const QString &Schema, QList<TOdbcColumn> &Out, QString &Error,
                              const TOdbcNamePart &Part)
{
    const auto watch = D->Watch();
    TStmt s;
    if (!D->NewStatement(s, Error))
        return false;
    const QString any = QStringLiteral("%");
    // A whole part asks for every table at once; any other limits the call to the tables its
    // pattern matches.
    const QString pattern = Part.Whole() ? any : Part.Pattern(D->SearchEscape());
    const QString schema = D->SchemaPattern(Schema);
    const SQLRETURN r = SQLColumnsW(s.H, const_cast<SQLWCHAR *>(Arg(Catalog)), ArgLen(Catalog), const_cast<SQLWCHAR *>(Arg(schema)), ArgLen(schema),
                                    const_cast<SQLWCHAR *>(W(pattern)), SQL_NTS, const_cast<SQLWCHAR *>(W(any)), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        Error = Diagnostics(SQL_HANDLE_STMT, s.H);
        return D->Ended(watch, false, Error);
    }
    // Older drivers return fewer columns than ODBC 3 defines, so the later ones are read only when
    // the result has them.
    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(s.H, &columnCount);
    SQLRETURN f = SQL_NO_DATA;
    while (SQL_SUCCEEDED(f = SQLFetch(s.H))) {
        TOdbcColumn c;
        c.Schema = OdbcColumnText(s.H, 2);
        c.Table = OdbcColumnText(s.H, 3);
        // A pattern matches more than its part where the engine compares names
        // without regard to case: those rows are another part's.
        if (!Part.Holds(c.Table))
            continue;
        c.Name = OdbcColumnText(s.H, 4);
        c.SqlType = int(GetInt(s.H, 5));
        c.TypeName = OdbcColumnText(s.H, 6);
        c.Size = GetInt(s.H, 7);
        c.Digits = int(GetInt(s.H, 9));
        c.Nullable = GetInt(s.H, 11) != SQL_NO_NULLS;
        if (columnCount >= 13) {
            bool null = false;
            c.Default = OdbcColumnText(s.H, 13, &null);
        }
        if (columnCount >= 17)
            c.Ordinal = int(GetInt(s.H, 17));
        // Column 18 is IS_NULLABLE. It is consulted only when column 17 gave a real position, a
        // sign that the driver fills these columns as ODBC 3 defines them. It can make a column
        // not nullable but does not undo what column 11 said.
        if (columnCount >= 18 && c.Ordinal > 0 && OdbcColumnText(s.H, 18).compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0)
            c.Nullable = false;
        // Column 23 is IS_AUTOINCREMENT in drivers that follow the JDBC-style extension.
        if (columnCount >= 23)
            c.AutoIncrement = OdbcColumnText(s.H, 23).compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
        Out.append(c);
    }
    return D->Ended(watch, FetchEnded(f, s.H, Error), Error);
}

// Schema goes in unescaped, unlike in Tables and Columns, because SQLPrimaryKeys takes plain names
// and not patterns; an escape character would become part of the name.
bool TOdbcConnection::PrimaryKeys(const QString &Catalog, const QString &Schema, const QString &Table, QStringList &Out,
                                  QString &Error)
{
    const auto watch = D->Watch();
    TStmt s;
    if (!D->NewStatement(s, Error))
        return false;
    const SQLRETURN r = SQLPrimaryKeysW(s.H, const_cast<SQLWCHAR *>(Arg(Catalog)), ArgLen(Catalog), const_cast<SQLWCHAR *>(Arg(Schema)), ArgLen(Schema),
                                        const_cast<SQLWCHAR *>(W(Table)), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        Error = Diagnostics(SQL_HANDLE_STMT, s.H);
        return D->Ended(watch, false, Error);
    }
    // The map puts the columns in key order whatever order the rows come in: rows (b, 2) and (a,
    // 1) give a, b. Columns without a sequence number are counted from 1000, which places them
    // after the numbered ones in the order they arrived.
    QMap<int, QString> bySeq;
    int fallback = 1000;
    SQLRETURN f = SQL_NO_DATA;
    while (SQL_SUCCEEDED(f = SQLFetch(s.H))) {
        const QString col = OdbcColumnText(s.H, 4);
        bool null = false;
        const int seq = int(GetInt(s.H, 5, &null));
        bySeq.insert(null ? fallback++ : seq, col);
    }
    // Out is replaced here, while the other catalog calls append to theirs. It is filled before
    // the outcome is known, so it may hold part of a key when the call returns false.
    Out = bySeq.values();
    return D->Ended(watch, FetchEnded(f, s.H, Error), Error);
}

bool TOdbcConnection::ForeignKeys(const QString &Catalog, const QString &Schema, const QString &Table,
                                  QList<TForeignKeyColumn> &Out, QString &Error)
{
    const auto watch = D->Watch();
    TStmt s;
    if (!D->NewStatement(s, Error))
        return false;
    // The first three name pairs, for the table referred to, are left null and only the referring
    // table is given. The driver then returns the keys this table holds, not those that point to
    // it, with one row for each column of a key.
    const SQLRETURN r = SQLForeignKeysW(s.H, nullptr, 0, nullptr, 0, nullptr, 0, const_cast<SQLWCHAR *>(Arg(Catalog)),
                                        ArgLen(Catalog), const_cast<SQLWCHAR *>(Arg(Schema)), ArgLen(Schema),
                                        const_cast<SQLWCHAR *>(W(Table)), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        Error = Diagnostics(SQL_HANDLE_STMT, s.H);
        return D->Ended(watch, false, Error);
    }
    SQLRETURN f = SQL_NO_DATA;
    while (SQL_SUCCEEDED(f = SQLFetch(s.H))) {
        TForeignKeyColumn c;
        c.MasterTable = OdbcColumnText(s.H, 3);
        c.MasterColumn = OdbcColumnText(s.H, 4);
        c.DetailColumn = OdbcColumnText(s.H, 8);
        c.Sequence = int(GetInt(s.H, 9));
        bool null = false;
        // SQL_CASCADE is 0, the same number GetInt gives for null. Without the null test, a driver
        // that reports no rule would seem to cascade. The left side of && runs first, so null is
        // already set when it is tested.
        c.CascadeUpdate = GetInt(s.H, 10, &null) == SQL_CASCADE && !null;
        c.CascadeDelete = GetInt(s.H, 11, &null) == SQL_CASCADE && !null;
        c.Name = OdbcColumnText(s.H, 12);
        Out.append(c);
    }
    return D->Ended(watch, FetchEnded(f, s.H, Error), Error);
}

#else // no unixODBC

namespace {
const QString NoOdbc = QStringLiteral("ODBC is not available in this build (unixODBC was not found).");
}

bool OdbcAvailable() { return false; }
QList<TOdbcDriver> OdbcDrivers(QString *Error)
{
    if (Error)
        *Error = NoOdbc;
    return {};
}
QStringList OdbcDataSourceNames(bool, QString *Error)
{
    if (Error)
        *Error = NoOdbc;
    return {};
}
QString OdbcMissingPieceText(const QString &) { return QString(); }
QString OdbcDiagnostics(short, void *, bool *TimedOut)
{
    if (TimedOut)
        *TimedOut = false;
    return QString();
}
QString OdbcDataSourceDriver(const QString &) { return QString(); }
// Empty, but it has to be defined, since make_unique needs a complete type.
struct TOdbcConnection::TImpl {};
TOdbcConnection::TOdbcConnection() : D(std::make_unique<TImpl>()) {}
TOdbcConnection::~TOdbcConnection() = default;
bool TOdbcConnection::Connect(const QString &, QString &Error, const QString &)
{
    Error = NoOdbc;
    return false;
}
void TOdbcConnection::Disconnect() {}
bool TOdbcConnection::Connected() const { return false; }
QString TOdbcConnection::DbmsName() { return QString(); }
QString TOdbcConnection::CurrentCatalog() { return QString(); }
QString TOdbcConnection::DatabaseName() { return QString(); }
QString OdbcDatabaseName(void *) { return QString(); }
QString TOdbcConnection::IdentifierQuote() { return QString(); }
bool TOdbcConnection::Query(const QString &, const QStringList &, QList<QStringList> &, QString &Error)
{
    Error = NoOdbc;
    return false;
}
bool TOdbcConnection::Tables(const QString &, const QString &, QList<TOdbcTable> &, QString &Error)
{
    Error = NoOdbc;
    return false;
}
bool TOdbcConnection::Columns(const QString &, const QString &, QList<TOdbcColumn> &, QString &Error, const TOdbcNamePart &)
{
    Error = NoOdbc;
    return false;
}
bool TOdbcConnection::PrimaryKeys(const QString &, const QString &, const QString &, QStringList &, QString &Error)
{
    Error = NoOdbc;
    return false;
}
bool TOdbcConnection::ForeignKeys(const QString &, const QString &, const QString &, QList<TForeignKeyColumn> &, QString &Error)
{
    Error = NoOdbc;
    return false;
}

#endif

namespace {
// Atomic, so that the setting can be read and changed from different threads without a lock.
std::atomic<int> PartTables{DefaultOdbcPartTables};
}

int OdbcPartTables()
{
    return PartTables.load();
}

void SetOdbcPartTables(int Tables)
{
    // Zero or a negative number brings the default back, so OdbcPartTables does not return less
    // than 1 on account of a caller's value.
    PartTables = Tables > 0 ? Tables : DefaultOdbcPartTables;
}

// Turns the part into a search pattern for the catalog calls. With a backslash as Escape, the
// prefix "a_b" gives "a\_b%", or "a\_b" when Exact. With no escape character it gives "a_b%",
// whose underscore matches any character; Columns then drops the extra rows by Holds.
QString TOdbcNamePart::Pattern(QChar Escape) const
{
    QString pattern;
    pattern.reserve(Prefix.size() + 8);
    for (const QChar c : Prefix) {
        if (!Escape.isNull() && (c == QLatin1Char('_') || c == QLatin1Char('%') || c == Escape))
            pattern += Escape;
        pattern += c;
    }
    if (!Exact)
        pattern += QLatin1Char('%');
    return pattern;
}

namespace {

// Names[Begin, End) (sorted, unique, each beginning with Prefix) into parts.
void SplitNames(const QStringList &Names, qsizetype Begin, qsizetype End, const QString &Prefix, int Size,
                QList<TOdbcNamePart> &Out)
{
    // A small enough range becomes one part for everything that begins with Prefix. An empty list
    // ends here at once with an empty prefix, whose pattern is "%".
    if (End - Begin <= Size) {
        Out.append(TOdbcNamePart{Prefix, false});
        return;
    }
    // With Size 2, the names a, ab, ac, b are too many for one part. The three under "a" are still
    // too many, so "a" itself becomes an exact part and "ab" and "ac" a part each; "b" becomes the
    // last one.
    qsizetype i = Begin;
    // The name equal to the prefix sorts before all longer ones, so only the first needs this
    // test. It gets an exact part because the longer prefixes below would miss it. A duplicate
    // would reach the loop with no character left to read at Prefix.size(), which is why the names
    // must be unique.
    if (Names.at(i).size() == Prefix.size())
        Out.append(TOdbcNamePart{Names.at(i++), true});
    while (i < End) {
        // The prefix grows by one character (both halves of a surrogate pair).
        const QString &name = Names.at(i);
        const qsizetype length = Prefix.size() + (name.at(Prefix.size()).isHighSurrogate() && name.size() > Prefix.size() + 1 ? 2 : 1);
        const QStringView next = QStringView(name).left(length);
        qsizetype j = i + 1;
        // Sorting puts names with the same beginning next to each other, so the group ends at the
        // first name that does not match.
        while (j < End && QStringView(Names.at(j)).startsWith(next))
            ++j;
        // The prefix is longer at each level and a range of one name always fits, so the recursion
        // ends.
        SplitNames(Names, i, j, next.toString(), Size, Out);
        i = j;
    }
}

} // namespace

QList<TOdbcNamePart> OdbcNameParts(QStringList Names, int Size)
{
    // SplitNames depends on this order and on the duplicates being gone. The list is taken by
    // value, so the caller's own stays as it was.
    std::sort(Names.begin(), Names.end());
    Names.erase(std::unique(Names.begin(), Names.end()), Names.end());
    QList<TOdbcNamePart> parts;
    // At least one name per part is allowed, whatever the caller passes.
    SplitNames(Names, 0, Names.size(), QString(), qMax(1, Size), parts);
    return parts;
}

// Takes the "Driver" attribute of a registered driver. A full path is tested as it stands; a bare
// file name is looked for in the usual library folders of 64-bit Linux systems, and a file
// anywhere else counts as missing.
bool OdbcDriverFileExists(const QString &DriverAttribute)
{
    const QString d = DriverAttribute.trimmed();
    if (d.isEmpty())
        return false;
    if (d.startsWith(QLatin1Char('/')))
        return QFileInfo(d).isFile();
    const QStringList folders = {
        QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"), QStringLiteral("/usr/lib/x86_64-linux-gnu"),
        QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc"), QStringLiteral("/usr/lib/aarch64-linux-gnu"),
        QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib"), QStringLiteral("/usr/local/lib"),
        QStringLiteral("/usr/lib64")};
    for (const QString &f : folders)
        if (QFileInfo(f + QLatin1Char('/') + d).isFile())
            return true;
    return false;
}

// Returns the first registered driver that is recognised by its name or its library and whose
// library file is really there. A driver that is still registered but whose file is gone is passed
// over.
QString FindSqlServerOdbcDriver()
{
    for (const TOdbcDriver &d : OdbcDrivers()) {
        const QString lib = d.Attributes.value(QStringLiteral("Driver"));
        const bool speaksTds = d.Name.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)
            || d.Name.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)
            || lib.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
        if (speaksTds && OdbcDriverFileExists(lib))
            return d.Name;
    }
    return QString();
}

namespace {

// The library file of the driver a connection string names: by "DRIVER", or by
// the driver of the data source "DSN" names.
QString OdbcDriverLibraryOf(const QString &ConnectionString)
{
    // DRIVER goes before DSN, as in OdbcMissingPieceText. The result is the bare file name, with
    // its folders removed, so that a folder's name cannot be mistaken for the driver's.
    QString driver = ConnStrValue(ConnectionString, QStringLiteral("DRIVER")).trimmed();
    if (driver.isEmpty()) {
        const QString dsn = ConnStrValue(ConnectionString, QStringLiteral("DSN")).trimmed();
        if (dsn.isEmpty())
            return QString();
        driver = OdbcDataSourceDriver(dsn);
    }
    if (driver.isEmpty())
        return QString();
    for (const TOdbcDriver &d : OdbcDrivers())
        if (d.Name.compare(driver, Qt::CaseInsensitive) == 0)
            return QFileInfo(d.Attributes.value(QStringLiteral("Driver"))).fileName();
    return QString();
}

// The option bits a data source of odbc.ini (the user's, then the system's)
// gives MariaDB's driver under each name the driver reads them by: "OPTIONS"
// and "OPTION" (when both are there the driver takes "OPTIONS", wherever each
// stands), each the leading decimal digits of its value, as 32 bits.
struct TSourceOptionBits {
    // An unset value means that the data source does not give this name; a value of 0 is a setting
    // like any other and counts in Used.
    std::optional<quint32> Options, Option;
    // The bits the driver connects with.
    std::optional<quint32> Used() const { return Options ? Options : Option; }
    // Whether either name switches multi-statements on.
    bool MultiStatements() const
    {
        // Looks at both names and not just at the one Used picks, so a bit under the name the
        // driver passes over still counts.
        return (Options && (*Options & OdbcMariaDbMultiStatements)) || (Option && (*Option & OdbcMariaDbMultiStatements));
    }
};

TSourceOptionBits OdbcSourceOptionBits(const QString &DataSource)
{
    TSourceOptionBits bits;
#ifdef VBX_HAVE_ODBCINST
    const QByteArray section = DataSource.trimmed().toUtf8();
    if (section.isEmpty())
        return bits;
    // Each name is read on its own into the field it is paired with. A name that yields no text
    // leaves its field unset.
    for (const auto &[key, out] : {std::pair{"OPTIONS", &bits.Options}, std::pair{"OPTION", &bits.Option}}) {
        char value[256] = {};
        // Only leading decimal digits count: "12abc" gives 12 and "0x10" gives 0. The conversion
        // to quint32 keeps the low 32 bits.
        if (SQLGetPrivateProfileString(section.constData(), key, "", value, int(sizeof(value)), "odbc.ini") > 0 && value[0])
            *out = quint32(std::strtoull(value, nullptr, 10));
    }
#else
    Q_UNUSED(DataSource)
#endif
    return bits;
}

} // namespace

// Rewrites a connection string for the program's own use, by the driver's library:
// multi-statements are switched off for MariaDB's and MySQL's drivers, server-side prepare is
// switched on for PostgreSQL's. For any other driver, or one that cannot be found, the string is
// returned untouched.
QString OdbcProgramConnectionString(const QString &ConnectionString)
{
    const QString library = OdbcDriverLibraryOf(ConnectionString).toLower();
    const bool mariaDb = library.contains(QLatin1String("maodbc")) || library.contains(QLatin1String("myodbc"));
    const bool postgreSql = library.contains(QLatin1String("psqlodbc"));
    if (!mariaDb && !postgreSql)
        return ConnectionString;
    QStringList parts;
    bool ownOptions = false;
    for (const TConnStrPair &pair : ParseConnStr(ConnectionString)) {
        const QString key = pair.Key.trimmed();
        if (mariaDb && (key.compare(QLatin1String("OPTION"), Qt::CaseInsensitive) == 0
                        || key.compare(QLatin1String("OPTIONS"), Qt::CaseInsensitive) == 0)) {
            ownOptions = true;
            bool number = false;
            // Base 0 also accepts hexadecimal, so "0x10" is read as 16 and written back as
            // decimal. A value that is not a number becomes 0, which sets no option at all. The
            // mask is widened before it is inverted, so the other bits keep their values.
            const qulonglong bits = pair.Value.trimmed().toULongLong(&number, 0);
            parts << OdbcPair(pair.Key, number ? QString::number(bits & ~qulonglong(OdbcMariaDbMultiStatements)) : QStringLiteral("0"));
            continue;
        }
        // The string's own setting is left out, whatever its value, because the one added after
        // the loop has to be the only one.
        if (postgreSql && key.compare(QLatin1String("UseServerSidePrepare"), Qt::CaseInsensitive) == 0)
            continue;
        parts << OdbcPair(pair.Key, pair.Value);
    }
    if (postgreSql)
        parts << QStringLiteral("UseServerSidePrepare=1");
    // A data source that switches multi-statements on in odbc.ini, under either
    // name, keeps its other bits under both names after every other pair: the
    // driver takes the string's bits before the data source's, whichever name
    // each uses, and of the string's the last. (The string's own bits, cleared
    // above, already come before the data source's.) When the string names
    // several data sources, the driver reads the last.
    if (mariaDb && !ownOptions) {
        bool multi = false;
        std::optional<quint32> used;
        for (const TConnStrPair &pair : ParseConnStr(ConnectionString))
            if (pair.Key.trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) {
                const TSourceOptionBits bits = OdbcSourceOptionBits(pair.Value);
                // Any one source with the bit is enough to add the pairs, while the bits to keep
                // are those of the last source named, the one the driver reads.
                multi = multi || bits.MultiStatements();
                used = bits.Used();
            }
        if (multi) {
            // Only the multi-statement bits are removed. When the last source sets no options at
            // all, 0 is written under both names.
            const quint32 kept = used.value_or(0) & ~OdbcMariaDbMultiStatements;
            parts << QStringLiteral("OPTION=%1").arg(kept) << QStringLiteral("OPTIONS=%1").arg(kept);
        }
    }
    return parts.join(QLatin1Char(';'));
}
