/*
 * Translates between the type-list texts, stored type codes and provider names, detects the client
 * software, and turns typed fields into the connection record the schema loader takes. Detection
 * fills TDbClients, which then decides the types offered and goes into the connection-string
 * builder. The type tests work on a TMainDatabase snapshot taken from the library by
 * MainDatabaseOf. A connection passes through two steps: BuildConnectionInfo collects the fields
 * for the type, then ToKXPConnection converts them and checks the port.
 */
#include "core/DbTypes.h"
#include "core/MainDatabase.h"
#include "core/ConnStr.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "genlib/OdbcApi.h"
#include <QSqlDatabase>

// The match is exact and case-sensitive. Text and code differ for SQLite, Access and the
// connection string: "Microsoft Access" becomes "ACCESS", for instance.
QString StoredTypeCode(const QString &TypeText)
{
    if (TypeText == DbTypeText::MSSQL) return DbTypeCode::MSSQL;
    if (TypeText == DbTypeText::MySQL) return DbTypeCode::MySQL;
    if (TypeText == DbTypeText::PostgreSQL) return DbTypeCode::PostgreSQL;
    if (TypeText == DbTypeText::Oracle) return DbTypeCode::Oracle;
    if (TypeText == DbTypeText::SQLite) return DbTypeCode::SQLite;
    if (TypeText == DbTypeText::ODBC) return DbTypeCode::ODBC;
    if (TypeText == DbTypeText::Access) return DbTypeCode::Access;
    if (TypeText == DbTypeText::ConnectionString) return DbTypeCode::ConnectionString;
    return QString();
}

QString TypeTextOfCode(const QString &TypeCode)
{
    // Only these two codes ignore case: "sqlite" gives "SQLite", but "mysql" falls through to the
    // empty string.
    if (TypeCode.compare(DbTypeCode::MSSQL, Qt::CaseInsensitive) == 0) return DbTypeText::MSSQL;
    if (TypeCode.compare(DbTypeCode::SQLite, Qt::CaseInsensitive) == 0) return DbTypeText::SQLite;
    if (TypeCode == DbTypeCode::MySQL) return DbTypeText::MySQL;
    if (TypeCode == DbTypeCode::PostgreSQL) return DbTypeText::PostgreSQL;
    if (TypeCode == DbTypeCode::Oracle) return DbTypeText::Oracle;
    if (TypeCode == DbTypeCode::ODBC) return DbTypeText::ODBC;
    if (TypeCode == DbTypeCode::Access) return DbTypeText::Access;
    if (TypeCode == DbTypeCode::ConnectionString) return DbTypeText::ConnectionString;
    return QString();
}

QString ProviderOfTypeText(const QString &TypeText)
{
    if (TypeText == DbTypeText::MSSQL) return DbProvider::SqlServer;
    if (TypeText == DbTypeText::MySQL) return DbProvider::MySQL;
    if (TypeText == DbTypeText::PostgreSQL) return DbProvider::PostgreSQL;
    if (TypeText == DbTypeText::Oracle) return DbProvider::Oracle;
    if (TypeText == DbTypeText::SQLite) return DbProvider::SQLite;
    // ODBC, Access and connection-string entries end here, with no provider name of their own.
    return QString();
}

int DefaultPortOfTypeText(const QString &TypeText)
{
    if (TypeText == DbTypeText::MSSQL) return 1433;
    if (TypeText == DbTypeText::MySQL) return 3306;
    if (TypeText == DbTypeText::PostgreSQL) return 5432;
    if (TypeText == DbTypeText::Oracle) return 1521;
    // 0 stands for no default port, as for the file types and ODBC.
    return 0;
}

TDbClients TDbClients::Detect()
{
    TDbClients c;
    // Only SQL Server and Oracle are probed; the MySQL and PostgreSQL driver names keep their
    // defaults from the struct.
    DetectSqlNativeClient(c);
    c.OracleClient = HasOracleClient();
    return c;
}

bool DetectSqlNativeClient(TDbClients &Clients)
{
    // Cleared first, so a repeated detection that finds nothing leaves no earlier driver behind.
    Clients.SqlServerProvider.clear();
    Clients.SqlServerOdbcDriver.clear();
    const QString driver = FindSqlServerOdbcDriver();
    if (driver.isEmpty())
        return false;
    // Connection strings keep their portable provider name; the driver opens them here.
    Clients.SqlServerProvider = QStringLiteral("SQLNCLI11");
    Clients.SqlServerOdbcDriver = driver;
    return true;
}

bool HasOracleClient()
{
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"));
}

QStringList OfferedDbTypes(const TDbClients &Clients)
{
    QStringList items;
    // A non-empty provider name is the sign that a driver was found, so these two must stay in
    // step.
    if (!Clients.SqlServerProvider.isEmpty())
        items << DbTypeText::MSSQL;
    items << DbTypeText::MySQL << DbTypeText::PostgreSQL;
    if (Clients.OracleClient)
        items << DbTypeText::Oracle;
    items << DbTypeText::SQLite << DbTypeText::ODBC;
    return items;
}

TdbType GetDbType(const TMainDatabase &Db)
{
    // The order of the tests below matters because a provider text can match several of them.
    // "PostgreSQL ODBC" returns dbPostgreSQL, since the general ODBC test comes last.
    if (Db.DatabaseCount < 1)
        return dbOther;
    const QString &p = Db.Provider;
    const QString &t = Db.Type;
    // The provider is searched for a part of its text, while the stored type must match as a
    // whole; both ignore case.
    auto has = [&](const char *s) { return p.contains(QLatin1String(s), Qt::CaseInsensitive); };
    auto is = [&](const char *s) { return t.compare(QLatin1String(s), Qt::CaseInsensitive) == 0; };
    if (has("MySQL") || is("MySQL"))
        return dbMySQL;
    if (has("PostgreSQL") || is("PostgreSQL"))
        return dbPostgreSQL;
    if (has("JET") || has("ACCESS") || is("ACCESS"))
        return dbAccess;
    // The generator library describes an SQL Server connection as "SQL Server".
    if ((has("SQL") && has("MICROSOFT")) || has("SQL Server"))
        return dbMSSQL;
    if (has("Oracle") || is("Oracle"))
        return dbOracle;
    if (has("SQLite") || is("SQLite"))
        return dbSQLite;
    if (has("ODBC") || is("ODBC"))
        return dbODBC;
    return dbOther;
}

TMainDatabase MainDatabaseOf(const KXP *Lib)
{
    TMainDatabase main;
    // A null library is allowed and gives a count of 0 with Assigned false, which the type tests
    // treat as no database.
    const KXPDatabase *db = Lib ? Lib->Database() : nullptr;
    main.DatabaseCount = Lib ? Lib->DatabaseCount() : 0;
    main.Assigned = db != nullptr;
    if (db) {
        main.Provider = db->Provider();
        main.Type = db->Type();
    }
    return main;
}

namespace {

bool HasDatabase(const TMainDatabase &Db)
{
    // Both conditions are needed before the stored type is believed: a positive count alone does
    // not prove that the database object exists.
    return Db.DatabaseCount >= 1 && Db.Assigned;
}

} // namespace

bool IsMySQL(const QString &TypeListText, const TMainDatabase &Db)
{
    // The list text must match exactly, while the stored type is compared without regard to case.
    return TypeListText == DbTypeText::MySQL || (HasDatabase(Db) && Db.Type.compare(DbTypeCode::MySQL, Qt::CaseInsensitive) == 0);
}

bool IsPostgreSQL(const QString &TypeListText, const TMainDatabase &Db)
{
    return TypeListText == DbTypeText::PostgreSQL
        || (HasDatabase(Db) && Db.Type.compare(DbTypeCode::PostgreSQL, Qt::CaseInsensitive) == 0);
}

bool IsMSSQL(const QString &TypeListText, const TMainDatabase &Db)
{
    // Unlike its neighbours, this looks for the name inside the stored type, so a longer text that
    // contains "Microsoft SQL Server" also counts.
    return TypeListText == DbTypeText::MSSQL || (HasDatabase(Db) && Db.Type.contains(DbTypeCode::MSSQL, Qt::CaseInsensitive));
}

bool IsOracle(const QString &TypeListText, const TMainDatabase &Db)
{
    return TypeListText == DbTypeText::Oracle || (HasDatabase(Db) && Db.Type.compare(DbTypeCode::Oracle, Qt::CaseInsensitive) == 0);
}

bool IsSQLite(const TMainDatabase &Db)
{
    // Takes no list text: only the stored type of an existing database decides.
    return HasDatabase(Db) && Db.Type.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

bool IsAccess(const TMainDatabase &Db)
{
    return HasDatabase(Db) && Db.Type.compare(DbTypeCode::Access, Qt::CaseInsensitive) == 0;
}

QString GetProviderName(const QString &TypeListText, const TMainDatabase &Db)
{
    if (IsMySQL(TypeListText, Db)) return DbProvider::MySQL;
    if (IsPostgreSQL(TypeListText, Db)) return DbProvider::PostgreSQL;
    if (IsOracle(TypeListText, Db)) return DbProvider::Oracle;
    if (IsMSSQL(TypeListText, Db)) return DbProvider::SqlServer;
    if (IsSQLite(Db)) return DbProvider::SQLite;
    // A database that fits none of the five tests, such as an Access one, gets an empty name.
    return QString();
}

void BuildConnectionInfo(const TConnectionFields &F, const TDbClients &Clients, TConnectionInfo &Info)
{
    // The whole record is reset, so values not set below, such as dbID, URL, Encoding and dbSID,
    // must be filled in after this call.
    Info = TConnectionInfo();
    Info.dbName = GetConnDbName(F, TConnForm::MainWindow);
    Info.dbUID = F.User;
    Info.dbPWD = F.Password;
    const QString &type = F.DbType;
    if (type.contains(DbTypeText::MSSQL, Qt::CaseInsensitive) || type == DbTypeText::MySQL || type == DbTypeText::PostgreSQL) {
        // The list text can serve as the stored code here because both are spelled the same for
        // these three types.
        Info.dbType = type;
        Info.dbHost = F.Server.trimmed();
        Info.dbPort = F.Port.trimmed();
        Info.dbConnStr = GetConnStr(F, true, Clients, TConnForm::MainWindow);
    } else if (type == DbTypeText::Oracle) {
        Info.dbType = DbTypeCode::Oracle;
        // For Oracle the service name travels in the host field; port and connection string stay
        // empty.
        Info.dbHost = F.OracleServiceName.trimmed();
    } else if (type == DbTypeText::SQLite) {
        // SQLite needs no host or connection string: the file path set at the end identifies the
        // database.
        Info.dbType = DbTypeCode::SQLite;
    } else if (type == DbTypeText::ODBC) {
        Info.dbType = DbTypeCode::ODBC;
        Info.dbConnStr = GetConnStr(F, true, Clients, TConnForm::MainWindow);
    } else if (type == DbTypeText::ConnectionString) {
        // A free ODBC connection string: its own user and password win over the boxes.
        Info.dbType = DbTypeCode::ConnectionString;
        Info.dbConnStr = F.ConnectionString.trimmed();
        // A key that is absent or empty leaves the box's value in place. With
        // "DSN=x;UID=ann;Password=p1" the user becomes ann and the password p1, whatever the boxes
        // hold.
        if (const QString uid = GetConnStrValue(QStringLiteral("UID"), Info.dbConnStr); !uid.isEmpty())
            Info.dbUID = uid;
        QString pwd = GetConnStrValue(QStringLiteral("PWD"), Info.dbConnStr);
        // "PWD" is asked for first, and "Password" only when that gives nothing.
        if (pwd.isEmpty())
            pwd = GetConnStrValue(QStringLiteral("Password"), Info.dbConnStr);
        if (!pwd.isEmpty())
            Info.dbPWD = pwd;
    }
    // Paths and schema are copied for each type, whether or not the type uses them.
    Info.dbPath = F.DatabasePath;
    Info.dbPhyPath = F.DatabaseFile;
    Info.dbSchema = F.Schema;
}

TKXPConnection ToKXPConnection(const TConnectionInfo &I)
{
    TKXPConnection c;
    c.Id = I.dbID;
    c.Name = I.dbName;
    c.Type = I.dbType;
    c.User = I.dbUID;
    c.Password = I.dbPWD;
    c.Schema = I.dbSchema;
    c.ConnectionString = I.dbConnStr;
    c.PhysicalPath = I.dbPhyPath;
    c.Path = I.dbPath;
    c.ServerMapPath = I.dbUseServerMappath;
    c.Host = I.dbHost;
    // An empty port takes the default (0); text that is no port number travels as -1
    // so the connection is refused rather than made on the default port.
    bool ok = false;
    const int port = I.dbPort.trimmed().toInt(&ok);
    // " 3306 " gives 3306 and a blank text gives 0, while "abc", "0" and "70000" all give -1.
    c.Port = I.dbPort.trimmed().isEmpty() ? 0 : (ok && port > 0 && port <= 65535 ? port : -1);
    c.Url = I.URL;
    c.Encoding = I.Encoding;
    c.ConnectMethod = I.dbConnectMethod;
    c.SID = I.dbSID;
    // The display name is the database name for the server types.
    if (I.dbType == DbTypeCode::MySQL || I.dbType == DbTypeCode::PostgreSQL || I.dbType.contains(DbTypeCode::MSSQL))
        c.DatabaseName = I.dbName;
    return c;
}
