/*
 * Converts between separate connection fields and connection strings, in both directions.
 * GetConnStr writes the string for a database type, and ReadConnectionFields fills the fields from
 * a stored connection, taking them from its string or from its separate values depending on the
 * type. The key names used on both sides must stay in step, or a string written here could not be
 * read back. The other functions answer questions about a connection, such as its display name or
 * whether its string has to be kept as it stands.
 */
#include "core/ConnStr.h"
#include "genlib/ConnStrSyntax.h"
#include <QFileInfo>

namespace {

// "valid integer": the trimmed text parses as a 64-bit integer.
bool ValidPort(const QString &Port)
{
    bool ok = false;
    // An empty port does not parse, so the callers then leave the port out of the string
    // altogether.
    Port.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Types without a branch here, such as SQLite, give an empty string. DbName decides whether the
// database is named for SQL Server, MySQL and PostgreSQL; the Oracle and ODBC branches do not look
// at it.
QString GetConnStr(const TConnectionFields &F, bool DbName, const TDbClients &Clients, TConnForm Form)
{
    const QString &type = F.DbType;
    QStringList parts;
    if (type.contains(DbTypeText::MSSQL)) {
        parts << OleDbPair(QStringLiteral("Provider"), Clients.SqlServerProvider);
        parts << QStringLiteral("Persist Security Info=False");
        QString source = F.Server.trimmed();
        // SQL Server takes the port inside the data source, after a comma: server "db1" with port
        // "1433" becomes "db1,1433".
        if (ValidPort(F.Port))
            source += QLatin1Char(',') + F.Port.trimmed();
        parts << OleDbPair(QStringLiteral("Data Source"), source);
        if (DbName)
            parts << OleDbPair(QStringLiteral("Initial Catalog"), F.Database.trimmed());
        // A blank user name selects Windows authentication, and a password in the fields is then
        // not written.
        if (!F.User.trimmed().isEmpty()) {
            parts << OleDbPair(QStringLiteral("User Id"), F.User.trimmed());
            parts << OleDbPair(QStringLiteral("Password"), F.Password.trimmed());
        } else {
            parts << QStringLiteral("Trusted_Connection=Yes");
        }
    } else if (type == DbTypeText::Oracle) {
        parts << QStringLiteral("Provider=OraOLEDB.Oracle") << QStringLiteral("ChunkSize=65535");
        parts << OleDbPair(QStringLiteral("Data Source"), F.OracleServiceName);
        parts << OleDbPair(QStringLiteral("User Id"), F.User);
        parts << OleDbPair(QStringLiteral("Password"), F.Password);
    } else if (type == DbTypeText::MySQL || type == DbTypeText::PostgreSQL) {
        const QString driver = type == DbTypeText::MySQL ? Clients.MySQLOdbcDriver : Clients.PostgreSQLOdbcDriver;
        // The driver is always braced, as drivers are conventionally written.
        QString d = driver;
        // In a braced ODBC value a single closing brace ends the value, so one inside the name is
        // doubled: "My}Driver" is written as {My}}Driver}.
        d.replace(QLatin1Char('}'), QStringLiteral("}}"));
        parts << QStringLiteral("Driver={") + d + QLatin1Char('}');
        parts << OdbcPair(QStringLiteral("Server"), F.Server);
        if (ValidPort(F.Port))
            parts << OdbcPair(QStringLiteral("Port"), F.Port.trimmed());
        // Only the Dialog form for MySQL carries these two options, so the same fields can give
        // different strings depending on Form.
        if (Form == TConnForm::Dialog && type == DbTypeText::MySQL)
            parts << QStringLiteral("Option=16419") << QStringLiteral("Stmt=");
        if (DbName)
            parts << OdbcPair(QStringLiteral("Database"), F.Database);
        parts << OdbcPair(QStringLiteral("Uid"), F.User);
        parts << OdbcPair(QStringLiteral("Pwd"), F.Password);
    } else if (type == DbTypeText::ODBC) {
        parts << OdbcPair(QStringLiteral("DSN"), F.DSN);
        parts << OdbcPair(QStringLiteral("UID"), F.User);
        parts << OdbcPair(QStringLiteral("PWD"), F.Password);
    }
    return parts.join(QLatin1Char(';'));
}

QString GetConnStrValue(const QString &Key, const QString &ConnStr)
{
    return ConnStrValue(ConnStr, Key);
}

bool HasRawSqlServerOptions(const QString &ConnStr)
{
    // GetConnStr writes none of these keys, so splitting such a string into fields and building it
    // again would lose them. ReadConnectionFields therefore keeps the string whole when one is
    // found. A key with an empty value does not count.
    static const char *const keys[] = {"charset", "OSAuthent", "Integrated Security", "Packet Size", "MarsConn",
                                       "Encrypt", "AttachDbFilename", "Failover Partner", "Network Library"};
    for (const char *k : keys)
        if (!GetConnStrValue(QString::fromLatin1(k), ConnStr).isEmpty())
            return true;
    return false;
}

QString GetConnDbName(const TConnectionFields &F, TConnForm Form)
{
    if (F.DbType == DbTypeText::SQLite) {
        // For "/data/shop.db" the main window gets "SHOP.DB" and the dialog "shop.db".
        const QString name = QFileInfo(F.DatabaseFile).fileName();
        return Form == TConnForm::MainWindow ? name.toUpper() : name;
    }
    if (F.DbType == DbTypeText::Oracle)
        return F.Schema;
    if (F.DbType == DbTypeText::ODBC)
        return F.DSN.toUpper();
    // The whole string serves as the name here, so its passwords are stripped before it is
    // returned.
    if (F.DbType == DbTypeText::ConnectionString)
        return StripConnStrPasswords(F.ConnectionString.trimmed());
    return F.Database;
}

namespace {

void Select(TConnectionFields &F, const QStringList &Items, const QString &Item)
{
    // A type that is not among Items leaves DbType empty, yet the caller goes on to fill the other
    // fields.
    F.DbType = Items.contains(Item) ? Item : QString();
}

void ServerAndPortFromDataSource(const QString &Cs, TConnectionFields &F)
{
    const QString d = GetConnStrValue(QStringLiteral("Data Source"), Cs);
    const qsizetype comma = d.indexOf(QLatin1Char(','));
    // Undoes the join made by GetConnStr: "db1,1433" gives server "db1" and port "1433". The split
    // is at the first comma.
    if (comma >= 0) {
        F.Server = d.left(comma);
        F.Port = d.mid(comma + 1);
    } else {
        F.Server = d;
        // Without a comma the port is cleared, so that a value already in F does not pass for this
        // server's port.
        F.Port.clear();
    }
}

void SqlServerFromConnStr(const QString &Cs, TConnectionFields &F)
{
    ServerAndPortFromDataSource(Cs, F);
    F.User = GetConnStrValue(QStringLiteral("User Id"), Cs);
    F.Password = GetConnStrValue(QStringLiteral("Password"), Cs);
    F.Database = GetConnStrValue(QStringLiteral("Initial Catalog"), Cs);
}

void ServerFieldsFromConnStr(const QString &Cs, TConnectionFields &F)
{
    // These are the keys GetConnStr writes for MySQL and PostgreSQL.
    F.Server = GetConnStrValue(QStringLiteral("Server"), Cs);
    F.Port = GetConnStrValue(QStringLiteral("Port"), Cs);
    F.User = GetConnStrValue(QStringLiteral("Uid"), Cs);
    F.Password = GetConnStrValue(QStringLiteral("Pwd"), Cs);
    F.Database = GetConnStrValue(QStringLiteral("Database"), Cs);
}

} // namespace

// Each branch writes only the fields its type uses and leaves the rest of F as it was, so values
// from an earlier connection survive unless the caller passes a fresh F. The order of the tests
// matters only for the SQL Server one, which accepts any type text containing the SQL Server name.
void ReadConnectionFields(const TStoredConnection &S, const QStringList &Items, const TDbClients &Clients,
                          bool PreferConnStr, TConnectionFields &F)
{
    const QString &t = S.Type;
    const QString &cs = S.ConnectionString;
    if (t == DbTypeCode::Access) {
        Select(F, Items, DbTypeText::Access);
        F.DatabasePath = S.Path;
        F.DatabaseFile = S.PhysicalPath;
        F.Password = S.Password;
    } else if (t.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        Select(F, Items, DbTypeText::SQLite);
        F.DatabasePath = S.Path;
        F.DatabaseFile = S.PhysicalPath;
    } else if (t.contains(DbTypeText::MSSQL, Qt::CaseInsensitive)) {
        Select(F, Items, DbTypeText::MSSQL);
        // Server, user and database come from the connection string alone; the separately stored
        // host and user are not consulted.
        SqlServerFromConnStr(cs, F);
        // The branch is also entered by longer type texts that merely contain the SQL Server name.
        // Those leave F.Schema untouched.
        if (t.compare(DbTypeText::MSSQL, Qt::CaseInsensitive) == 0)
            F.Schema = S.Schema;
    } else if (t.compare(DbTypeText::MySQL, Qt::CaseInsensitive) == 0 || t.compare(DbTypeText::PostgreSQL, Qt::CaseInsensitive) == 0) {
        const bool pg = t.compare(DbTypeText::PostgreSQL, Qt::CaseInsensitive) == 0;
        Select(F, Items, pg ? DbTypeText::PostgreSQL : DbTypeText::MySQL);
        // A blank connection string falls back to the separately stored values even when the
        // string is preferred.
        if (PreferConnStr && !cs.trimmed().isEmpty()) {
            ServerFieldsFromConnStr(cs, F);
        } else {
            F.Server = S.Host;
            F.Port = S.Port;
            F.User = S.User;
            F.Password = S.Password;
            F.Database = S.Name;
        }
        if (pg)
            F.Schema = S.Schema;
    } else if (t == DbTypeCode::ODBC) {
        Select(F, Items, DbTypeText::ODBC);
        F.DSN = S.Name;
        F.User = S.User;
        F.Password = S.Password;
    } else if (t == DbTypeCode::Oracle) {
        Select(F, Items, DbTypeText::Oracle);
        F.OracleServiceName = GetConnStrValue(QStringLiteral("Data Source"), cs);
        F.User = GetConnStrValue(QStringLiteral("User Id"), cs);
        F.Password = GetConnStrValue(QStringLiteral("Password"), cs);
        F.Schema = S.Schema;
    } else if (t == DbTypeCode::ConnectionString) {
        // A free connection string is turned into a specific type when it can be recognised.
        // "Provider=SQLNCLI11;Data Source=db1,1433" becomes SQL Server with server "db1" and port
        // "1433"; with "Encrypt=yes" added it stays a plain connection string.
        const bool raw = HasRawSqlServerOptions(cs);
        const QString provider = GetConnStrValue(QStringLiteral("Provider"), cs);
        // Every string contains the empty string, so the test below first makes sure a MySQL
        // driver name is known; otherwise any driver would pass as MySQL. MySQL and Oracle must
        // also be among Items, or the string is kept whole.
        const QString driver = GetConnStrValue(QStringLiteral("Driver"), cs);
        if (!raw && !provider.isEmpty()
            && (provider.contains(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)
                || provider.contains(QLatin1String("SQLNCLI"), Qt::CaseInsensitive))) {
            Select(F, Items, DbTypeText::MSSQL);
            SqlServerFromConnStr(cs, F);
        } else if (!raw && !driver.isEmpty() && !Clients.MySQLOdbcDriver.isEmpty()
                   && driver.contains(Clients.MySQLOdbcDriver) && Items.contains(DbTypeText::MySQL)) {
            Select(F, Items, DbTypeText::MySQL);
            ServerFieldsFromConnStr(cs, F);
        } else if (!raw && !provider.isEmpty() && provider.contains(QLatin1String("OraOLEDB"))
                   && Items.contains(DbTypeText::Oracle)) {
            Select(F, Items, DbTypeText::Oracle);
            F.OracleServiceName = GetConnStrValue(QStringLiteral("Data Source"), cs);
            F.User = GetConnStrValue(QStringLiteral("User Id"), cs);
            F.Password = GetConnStrValue(QStringLiteral("Password"), cs);
            F.Schema = S.Schema;
        } else {
            Select(F, Items, DbTypeText::ConnectionString);
            F.ConnectionString = cs;
        }
    } else {
        // Any other type fills nothing.
        F.DbType.clear();
    }
}

// Goes by product name and ignores case, so "MySQL ODBC 8.0 Unicode Driver" matches whichever
// driver is installed. ReadConnectionFields instead compares with the driver name held in Clients.
bool NamesMySQLOdbcDriver(const QString &ConnStr)
{
    const QString driver = GetConnStrValue(QStringLiteral("Driver"), ConnStr);
    return driver.contains(QLatin1String("MySQL ODBC"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
}
