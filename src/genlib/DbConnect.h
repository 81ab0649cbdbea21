#pragma once
// Opening source databases through Qt's SQL drivers: one connection per use with
// a unique name, closed by its handle. Shared by the schema loader and the
// program's data-access module.
#include "genlib/SchemaLoader.h"
#include "genlib/ServerWatch.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

enum class TDbEngine { Unknown, SQLite, PostgreSQL, MySQL, SqlServer, Oracle, Odbc };

// Everything needed to open one connection. Port is the text as entered: empty
// takes the engine's default port, digits are the port, anything else is refused.
struct TDbOpenParams {
    TDbEngine Engine = TDbEngine::Unknown;
    QString Server;
    QString Port;
    QString User;
    QString Password;
    QString Database;        // database name; the file for SQLite; the data source for ODBC
    QString Schema;          // PostgreSQL: search path ("public" when empty); Oracle: session schema
    QString SslCaCert;
    QString SslCert;
    QString SslCipherList;
    QString SslKey;
    QString SslMode;         // PostgreSQL: "Disable", "Allow", "Prefer", "Require", "VerifyCA", "VerifyFull"
    QString OdbcDriver;      // SQL Server: the unixODBC driver; found automatically when empty
    QString OdbcConnStr;     // ODBC: a free connection string, used instead of the data source
    bool WindowsAuthentication = false; // SQL Server without a user name
    int ConnectTimeout = ServerWatch::ConnectSeconds(); // seconds, servers only
    QString ProjectFolder;   // the folder of the project the connection belongs to, empty when none
};

// The engine's default port, or 0 when it has none.
int DefaultPort(TDbEngine Engine);
// libpq's sslmode keyword for the project's TLS mode ("VerifyCA" -> "verify-ca").
QString PgSslMode(const QString &Mode);
// The port to use for PortText: the default when the text is empty after trimming,
// the number when it is digits only, otherwise -1.
int PortFromText(const QString &PortText, TDbEngine Engine);
// The host name handed to the MariaDB/MySQL client library: "localhost" (any
// letter case, blanks around it ignored) becomes 127.0.0.1 when a port was
// given, since the library takes "localhost" for its local socket and leaves
// the port unused; any other name comes back trimmed.
QString MySqlHostName(const QString &Server, bool PortGiven);
// The Qt driver that serves the engine ("QSQLITE", "QPSQL", ...).
QString QtDriverName(TDbEngine Engine);
// The engine of a stored type code ("MySQL", "PostgreSQL", "SQLITE", "ODBC",
// "Microsoft SQL Server", "Oracle"; any letter case); Unknown for others.
TDbEngine EngineFromTypeCode(const QString &TypeCode);
// The engine of a data-access provider name ("SQL Server", "MySQL", "PostgreSQL",
// "Oracle", "SQLite"; exact text); Unknown for others.
TDbEngine EngineFromProviderName(const QString &ProviderName);

// One open connection. Move-only; closing (or destroying) it closes the
// connection and removes it from Qt's registry, so every query made on it must
// be gone by then.
class TDbHandle {
public:
    TDbHandle() = default;
    ~TDbHandle();
    TDbHandle(TDbHandle &&Other) noexcept;
    TDbHandle &operator=(TDbHandle &&Other) noexcept;
    TDbHandle(const TDbHandle &) = delete;
    TDbHandle &operator=(const TDbHandle &) = delete;

    bool IsOpen() const;
    QSqlDatabase Database() const;
    QString ConnectionName() const { return FName; }
    TDbEngine Engine() const { return FEngine; }
    void Close();
    // The server as the user named it, for messages, and the connection's
    // sockets (inodes; none for a file database): what a watch over a call on
    // this connection cuts (ServerWatch).
    QString ServerText() const { return FServer; }
    QList<quint64> Sockets() const { return FSockets; }

private:
    friend bool OpenDatabase(const TDbOpenParams &, TDbHandle &, QString &);
    QString FName;
    TDbEngine FEngine = TDbEngine::Unknown;
    QString FServer;
    QList<quint64> FSockets;
};

// A watch over calls on a connection to a server, made the calling thread's
// current one while it lives (ServerWatch::TWatch::NextCall gives each call the
// whole time); unarmed, it watches nothing.
class TConnectionWatch {
public:
    TConnectionWatch(const TConnectionWatch &) = delete;
    TConnectionWatch &operator=(const TConnectionWatch &) = delete;
    // Whether the watch cut the connection; Error then gets why.
    bool Cut(QString &Error) const;

protected:
    TConnectionWatch();
    ~TConnectionWatch();
    void Arm(const QString &Server, int Milliseconds, const QList<quint64> &Sockets);

private:
    std::unique_ptr<ServerWatch::TWatch> FWatch;
    std::unique_ptr<ServerWatch::TCurrent> FCurrent;
};

// A watch over the catalog read of a connection (ServerWatch::CallMs per query);
// none for a file database.
class TCatalogWatch : public TConnectionWatch {
public:
    explicit TCatalogWatch(const TDbHandle &Handle);
};

// A watch over one statement a project's content makes the program run on an
// open connection to a server (ServerWatch::StatementMs), found by the
// connection's name among those OpenDatabase opened; none for a file database
// or a connection opened otherwise.
class TStatementWatch : public TConnectionWatch {
public:
    explicit TStatementWatch(const QSqlDatabase &Db);
};

// The server of a connection as the user named it: host and port, the data
// source or the server of an ODBC connection string.
QString ServerText(const TDbOpenParams &Params);

// Opens a connection; on failure Handle stays closed and Error holds the
// driver's own message (or a plain one for bad input found before connecting).
// Opening a connection to a server, with the driver's own first queries, ends
// within ServerWatch::CallMs(Params.ConnectTimeout) whatever the server does;
// a server that did not answer in time is named in Error.
bool OpenDatabase(const TDbOpenParams &Params, TDbHandle &Handle, QString &Error);

// The program's own connection to the SQLite file File, opened as OpenDatabase
// opens one (defensive; the file must exist), kept for the connection named
// Owner and closed when a TDbHandle closes that one. The same connection comes
// back while Owner is open and names the same file. Invalid, with Error, when
// the file cannot be opened.
QSqlDatabase SQLiteBeside(const QString &Owner, const QString &File, QString &Error);

// The open parameters of a connection as the generator library receives it.
// Refused, with the reason, for a connection whose password the user declined to give.
bool ParamsFromConnection(const TKXPConnection &Connection, TDbOpenParams &Params, QString &Error);
// "No password was given for <database>."
QString DeclinedPasswordText(const TKXPConnection &Connection);

// The ODBC connection string for a data source (ODBC engine), a free connection
// string (OdbcConnStr, with User and Password put in when it names none) or an
// SQL Server driver, every value quoted as the syntax needs.
QString OdbcConnectionString(const TDbOpenParams &Params);

// The tables and the views behind an ODBC data source or a free ODBC connection
// string, as the schema loader finds them: a MariaDB or MySQL source's own
// database only; for other engines the schema, when one is given.
bool ListOdbcObjects(const TDbOpenParams &Params, QStringList &Tables, QStringList &Views, QString &Error);

// The databases on a server (MySQL, PostgreSQL, SQL Server), sorted by name.
bool ListDatabaseNames(const TDbOpenParams &Params, QStringList &Names, QString &Error);

// The text of a failed connection or statement: the database's own message when
// there is one, otherwise the driver's.
QString DbErrorText(const class QSqlError &Error);

// Identifier quoting for statements this layer writes itself.
QString QuoteIdentifier(TDbEngine Engine, const QString &Name);
