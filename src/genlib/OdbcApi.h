#pragma once
// Direct use of the unixODBC driver manager: installed drivers and data sources,
// and a connection that answers the catalog calls (SQLTables, SQLColumns,
// SQLPrimaryKeys). Connection strings are passed as they are, so values quoted
// with {...} reach the driver intact. Without unixODBC at build time every call
// reports that ODBC is not available.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

struct TOdbcDriver {
    QString Name;
    QMap<QString, QString> Attributes;   // "Driver", "Setup", "Description" ...
};

// True when this build can talk to the ODBC driver manager.
bool OdbcAvailable();
// The installed drivers (odbcinst.ini), in the driver manager's order.
QList<TOdbcDriver> OdbcDrivers(QString *Error = nullptr);
// The names of the data sources (odbc.ini); system ones only when SystemOnly.
QStringList OdbcDataSourceNames(bool SystemOnly, QString *Error = nullptr);
// The first installed driver that speaks to Microsoft SQL Server (a name with
// "SQL Server" or "FreeTDS", or a FreeTDS library) whose library file exists.
QString FindSqlServerOdbcDriver();
// True when the driver library named by a "Driver" attribute exists: an absolute
// path must name a file; a bare name is looked for in the usual library folders.
bool OdbcDriverFileExists(const QString &DriverAttribute);
// Why the driver manager cannot reach what a connection string names, in words the
// user can act on: the data source that does not exist, the driver that is not
// installed, or the installed driver whose library is gone. Empty when the data
// source and its driver are in place (the failure lies elsewhere).
QString OdbcMissingPieceText(const QString &ConnectionString);

// The "Driver" entry of a data source of the user's or the system's odbc.ini
// (an installed driver's name or a library path); empty when there is none.
QString OdbcDataSourceDriver(const QString &DataSource);

// Why a connection string may not be handed to the driver manager. Every key is
// looked up in the list of keys the driver may take from a connection string:
// those that choose the server, port, database, user, password, TLS mode and
// character set, and the driver's harmless options; any other key (one that runs
// SQL at connect, sends options to the server, writes logs, reads or writes a
// file, loads a library) is refused by name. The driver is the one "DRIVER"
// names as installed, or the one of the data source "DSN" names; the lists are
// those of psqlODBC, MariaDB Connector/ODBC, the SQLite3 ODBC driver and FreeTDS,
// and for any other driver only the keys every driver reads. A "DRIVER" that is
// not the name of an installed driver (a library path among them) is refused.
// The SQLite driver's "Database" opens an existing file, or makes a new one only
// inside ProjectFolder (none when it is empty). ThroughQt: the text goes through
// Qt's ODBC driver, which makes any text holding ".dsn" a file data source; only
// that, the driver's name and control characters are looked at then, the keys
// being checked on the string it was made from.
// No key or value may hold a control character (NUL, CR, LF, anything below a
// blank, DEL), whichever road the text takes: a driver reads the text up to a
// NUL, so the program's own settings after it would go unread.
// Empty when the string may pass; the message names the key. A data source's own
// settings in odbc.ini are the user's and are not looked at.
QString OdbcRefusedConnectionText(const QString &ConnectionString, bool ThroughQt,
                                  const QString &ProjectFolder = QString());

// CLIENT_MULTI_STATEMENTS among the option bits ("OPTION") of MariaDB's and
// MySQL's drivers: several statements in one text.
constexpr quint32 OdbcMariaDbMultiStatements = 67108864;

// The connection string as the program hands it to the driver manager for a
// connection it opens itself: the driver library behind a "DRIVER" or a "DSN"
// decides which of the program's own settings it gets. MariaDB's and MySQL's
// drivers never send several statements at once (the multi-statement bit of
// "OPTION" and "OPTIONS" is cleared, whatever the string set, and a data source
// of odbc.ini whose option bits switch it on under either name gets "OPTION="
// and "OPTIONS=" with its other bits at the end, when the string gives no option
// bits of its own); PostgreSQL's
// driver prepares statements on the server ("UseServerSidePrepare=1", in place
// of any value the string gave). Other strings come back as they are.
QString OdbcProgramConnectionString(const QString &ConnectionString);

// One column of a statement's current row (an SQLHSTMT) as text, however long,
// read in parts; Null tells an SQL NULL.
QString OdbcColumnText(void *Stmt, unsigned short Column, bool *Null = nullptr);

// The database a connection (an SQLHDBC) is connected to as its driver names it
// (SQL_DATABASE_NAME): the file behind the SQLite3 ODBC driver. Empty when the
// driver does not say.
QString OdbcDatabaseName(void *Dbc);

// The diagnostic messages of an ODBC handle (SQL_HANDLE_ENV, _DBC, _STMT), each
// once, one a line; TimedOut tells whether one is a deadline's: the query
// timeout (HYT00), PostgreSQL's statement timeout (57014) or MariaDB's (1969).
QString OdbcDiagnostics(short HandleType, void *Handle, bool *TimedOut = nullptr);

// Where a connection string makes its driver connect, as the drivers it reaches
// read it: the drivers ("DRIVER" and the drivers of the data sources "DSN"
// names), the data sources, and every value the string gives a key that names
// the server, the port, the database or the user in any spelling one of those
// drivers reads (psqlODBC "Servername" and "Server", MariaDB "DB" and
// "DATABASE" ...), in order. A part the string leaves out is taken from the data
// source's settings in odbc.ini, as the driver takes it. Names of servers,
// drivers and data sources are in lower case, ports as numbers.
struct TOdbcEndpoint {
    QStringList Drivers;
    QStringList DataSources;
    QStringList Servers;
    QStringList Ports;
    QStringList Databases;
    QStringList Users;
};
TOdbcEndpoint OdbcEndpointOf(const QString &ConnectionString);

struct TOdbcTable {
    QString Schema;
    QString Name;
    QString Type;        // "TABLE", "VIEW", ...
};

struct TOdbcColumn {
    QString Schema;
    QString Table;
    QString Name;
    int SqlType = 0;
    QString TypeName;
    qint64 Size = 0;
    int Digits = 0;
    bool Nullable = true;
    QString Default;
    int Ordinal = 0;
    bool AutoIncrement = false;   // from IS_AUTOINCREMENT where the driver gives it
};
Q_DECLARE_TYPEINFO(TOdbcTable, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(TOdbcColumn, Q_RELOCATABLE_TYPE);

// A part of a catalog read in parts: the tables whose names begin with Prefix,
// or, when Exact, the table named Prefix. The default part is the whole catalog.
struct TOdbcNamePart {
    QString Prefix;
    bool Exact = false;

    bool Whole() const { return !Exact && Prefix.isEmpty(); }
    // Whether a table of that name belongs to the part (case matters).
    bool Holds(const QString &Name) const { return Exact ? Name == Prefix : Name.startsWith(Prefix); }
    // The part as a search pattern (LIKE): the prefix with its wildcards and
    // Escape escaped by Escape (left as they are when Escape is null: the
    // pattern then matches more, never less), then "%" unless Exact.
    QString Pattern(QChar Escape) const;
};

// The most tables one part of a big catalog holds: a driver that keeps a catalog
// call's whole answer (psqlODBC keeps about 2 KB a column) keeps one part at a
// time. 1000 unless the program sets its own (0 or less restores the default).
constexpr int DefaultOdbcPartTables = 1000;
int OdbcPartTables();
void SetOdbcPartTables(int Tables);

// Splits the table names into parts of at most Size names each (a name given
// twice counts once), named by prefixes none of which begins another, so that no
// table falls in two parts; one whole part when there are no more than Size.
QList<TOdbcNamePart> OdbcNameParts(QStringList Names, int Size = OdbcPartTables());

class TOdbcConnection {
public:
    TOdbcConnection();
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection &) = delete;
    TOdbcConnection &operator=(const TOdbcConnection &) = delete;

    // Connects without prompting; Error holds the driver's messages on failure,
    // or why the string is refused (OdbcRefusedConnectionText with ProjectFolder).
    bool Connect(const QString &ConnectionString, QString &Error, const QString &ProjectFolder = QString());
    void Disconnect();
    bool Connected() const;

    // Tables and views of the catalog and schema (every one when empty).
    bool Tables(const QString &Catalog, const QString &Schema, QList<TOdbcTable> &Out, QString &Error);
    // Every column of every table and view of the catalog and schema in the part
    // (the whole catalog unless given), in one catalog call; appended to Out.
    bool Columns(const QString &Catalog, const QString &Schema, QList<TOdbcColumn> &Out, QString &Error,
                 const TOdbcNamePart &Part = {});
    // The primary-key columns of one table, in key order.
    bool PrimaryKeys(const QString &Catalog, const QString &Schema, const QString &Table, QStringList &Out, QString &Error);
    // The foreign keys of one table (SQLForeignKeys with the table as the
    // foreign-key side): per column (master table, master column, detail column,
    // key sequence, update rule, delete rule, constraint name), in key order.
    struct TForeignKeyColumn {
        QString MasterTable, MasterColumn, DetailColumn, Name;
        int Sequence = 0;
        bool CascadeUpdate = false, CascadeDelete = false;
    };
    bool ForeignKeys(const QString &Catalog, const QString &Schema, const QString &Table, QList<TForeignKeyColumn> &Out,
                     QString &Error);
    // The name of the connected database's engine (SQL_DBMS_NAME).
    QString DbmsName();
    // The character the driver encloses identifiers in (SQL_IDENTIFIER_QUOTE_CHAR):
    // a blank when the engine does not quote them, empty when the driver will not say.
    QString IdentifierQuote();
    // The connection's current catalog (database), empty when the driver has none.
    QString CurrentCatalog();
    // The database as the driver names it (OdbcDatabaseName).
    QString DatabaseName();
    // Runs a statement with optional text parameters ("?") and returns every row
    // as texts (an SQL NULL as a null QString).
    bool Query(const QString &Sql, const QStringList &Parameters, QList<QStringList> &Rows, QString &Error);

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

// Whether every driver a connection string reaches (the one it names, the one of
// its data source) is psqlODBC. That driver reports every failed login alike
// (SQLSTATE 08001): whether its server wants a password is asked of libpq at the
// endpoint OdbcEndpointOf finds.
bool OdbcReachesPostgreSQLOnly(const QString &ConnectionString);
