#pragma once
// Database types: the enumeration, the type-list texts, the stored type codes,
// the provider names of the data-access module, the connection record handed to
// the generator library, and the detection of the client software that decides
// which types the type list offers.
#include "genlib/SchemaLoader.h"
#include <QString>
#include <QStringList>

// Ordinals are compared by callers: the order is fixed.
enum TdbType : int {
    dbAccess = 0, dbMSSQL = 1, dbMSSQLCE = 2, dbMySQL = 3, dbOracle = 4, dbPostgreSQL = 5,
    dbODBC = 6, dbSQLite = 7, dbOther = 8
};

// Texts of the type list.
namespace DbTypeText {
inline const QString MSSQL = QStringLiteral("Microsoft SQL Server");
inline const QString MySQL = QStringLiteral("MySQL");
inline const QString PostgreSQL = QStringLiteral("PostgreSQL");
inline const QString Oracle = QStringLiteral("Oracle");
inline const QString SQLite = QStringLiteral("SQLite");
inline const QString ODBC = QStringLiteral("ODBC");
inline const QString Access = QStringLiteral("Microsoft Access");
inline const QString ConnectionString = QStringLiteral("Connection String");
}

// Type codes stored with a database by the generator library.
namespace DbTypeCode {
inline const QString MSSQL = QStringLiteral("Microsoft SQL Server");
inline const QString MySQL = QStringLiteral("MySQL");
inline const QString PostgreSQL = QStringLiteral("PostgreSQL");
inline const QString Oracle = QStringLiteral("Oracle");
inline const QString SQLite = QStringLiteral("SQLITE");
inline const QString ODBC = QStringLiteral("ODBC");
inline const QString Access = QStringLiteral("ACCESS");
inline const QString ConnectionString = QStringLiteral("CONNECTIONSTRING");
}

// Provider names of the data-access module.
namespace DbProvider {
inline const QString SqlServer = QStringLiteral("SQL Server");
inline const QString MySQL = QStringLiteral("MySQL");
inline const QString PostgreSQL = QStringLiteral("PostgreSQL");
inline const QString Oracle = QStringLiteral("Oracle");
inline const QString SQLite = QStringLiteral("SQLite");
}

// The stored type code of a type-list text; empty for an unknown text.
QString StoredTypeCode(const QString &TypeText);
// The type-list text of a stored type code (exact codes as the table gives them,
// "SQLite" and "Microsoft SQL Server" in any case); empty for an unknown code.
QString TypeTextOfCode(const QString &TypeCode);
// The data-access provider name of a type-list text; empty when it has none.
QString ProviderOfTypeText(const QString &TypeText);
// The port taken when the port field is empty: 1433, 3306, 5432, 1521; 0 otherwise.
int DefaultPortOfTypeText(const QString &TypeText);

// The client software found on this machine. Filled once at start-up by
// TDbClients::Detect and kept by the program's context.
struct TDbClients {
    // The SQL Server provider name written into connection strings ("SQLNCLI11"
    // when an SQL Server ODBC driver is installed); empty when none is.
    QString SqlServerProvider;
    // The unixODBC driver that actually opens SQL Server connections (FreeTDS ...).
    QString SqlServerOdbcDriver;
    // The driver names written between "Driver={" and "}" (names Debian registers).
    QString MySQLOdbcDriver = QStringLiteral("MariaDB Unicode");
    QString PostgreSQLOdbcDriver = QStringLiteral("PostgreSQL Unicode");
    bool OracleClient = false;

    static TDbClients Detect();
};

// Looks for an installed SQL Server ODBC driver whose library exists; sets
// SqlServerProvider and SqlServerOdbcDriver and returns true when one is found,
// otherwise leaves both empty.
bool DetectSqlNativeClient(TDbClients &Clients);
// True when Qt's Oracle driver (QOCI) is installed.
bool HasOracleClient();
// The type list in its fixed order: "Microsoft SQL Server" (when detected),
// "MySQL", "PostgreSQL", "Oracle" (when detected), "SQLite", "ODBC". "Microsoft
// Access" and "Connection String" are never offered: a project that carries such a
// database still opens and shows it.
QStringList OfferedDbTypes(const TDbClients &Clients);

// What the type tests need to know about the project's main database.
struct TMainDatabase {
    int DatabaseCount = 0;          // the generator library's database count
    bool Assigned = false;          // the project's Database object exists
    QString Provider;               // description of the open connection
    QString Type;                   // stored type code
};

TdbType GetDbType(const TMainDatabase &Db);
// The type list's text (TypeListText) wins when it names the type; otherwise the
// main database's stored type decides.
bool IsMySQL(const QString &TypeListText, const TMainDatabase &Db);
bool IsPostgreSQL(const QString &TypeListText, const TMainDatabase &Db);
bool IsMSSQL(const QString &TypeListText, const TMainDatabase &Db);
bool IsOracle(const QString &TypeListText, const TMainDatabase &Db);
bool IsSQLite(const TMainDatabase &Db);
bool IsAccess(const TMainDatabase &Db);
QString GetProviderName(const QString &TypeListText, const TMainDatabase &Db);

// The fields of the Database tab (or of the connection dialog), as typed.
struct TConnectionFields {
    QString DbType;              // the type list's text; empty when nothing is selected
    QString Server;
    QString Port;
    QString Database;
    QString User;
    QString Password;
    QString Schema;
    QString OracleServiceName;
    bool OracleDirect = false;
    QString DSN;
    QString DatabaseFile;
    QString DatabasePath;
    QString ConnectionString;    // the raw connection-string field
};

// One connection on its way to the generator library.
struct TConnectionInfo {
    QString dbID;
    QString dbName;
    QString dbType;
    QString dbUID;
    QString dbPWD;
    QString dbSchema;
    QString dbConnStr;
    QString dbPhyPath;
    QString dbPath;
    bool dbUseServerMappath = false;
    QString dbHost;
    QString dbPort;
    QString URL;
    QString Encoding;
    QString dbConnectMethod;
    QString dbSID;
};

// Fills Info from the tab's fields (the main window's form of the builders).
void BuildConnectionInfo(const TConnectionFields &Fields, const TDbClients &Clients, TConnectionInfo &Info);
// The connection as the schema loader takes it.
TKXPConnection ToKXPConnection(const TConnectionInfo &Info);
