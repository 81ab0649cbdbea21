#pragma once
// Connection strings: built from the fields of the Database tab or of the
// connection dialog, read back into fields, and the display name of a database.
// Every value is quoted as the connection-string syntax needs, so a password
// with ";", "=", quotes or braces can neither add nor cut keys.
#include "core/DbTypes.h"
#include <QString>
#include <QStringList>

// The two forms that hold a connection; they differ in small ways.
enum class TConnForm { MainWindow, Dialog };

// The connection string for the type the fields name; DbName adds the database part.
QString GetConnStr(const TConnectionFields &Fields, bool DbName, const TDbClients &Clients,
                   TConnForm Form = TConnForm::MainWindow);
// The value of Key in ConnStr (keys ignore case; quoted values are unquoted); empty when absent.
QString GetConnStrValue(const QString &Key, const QString &ConnStr);
// True when ConnStr carries SQL Server options the field form cannot show.
bool HasRawSqlServerOptions(const QString &ConnStr);
// True when the connection string names a MySQL ODBC driver: one whose name holds
// "MySQL ODBC", or the MariaDB driver ("MariaDB Unicode" as Debian registers it,
// "MariaDB ODBC 3.1 Driver" ...).
bool NamesMySQLOdbcDriver(const QString &ConnStr);
// The database display name built from the fields.
QString GetConnDbName(const TConnectionFields &Fields, TConnForm Form = TConnForm::MainWindow);

// A database object's stored connection values.
struct TStoredConnection {
    QString Type;
    QString ConnectionString;
    QString Path;
    QString PhysicalPath;
    QString Host;
    QString Port;
    QString User;
    QString Password;
    QString Name;
    QString Schema;
};

// Applies the read-back rules: fills the fields a rule names (others keep what
// they hold) and sets Fields.DbType to the item to select, or to empty when the
// type list (TypeListItems) has no such item or no rule applies. For MySQL and
// PostgreSQL, PreferConnStr takes server, port, user, password and database from
// the connection string when it is not blank, otherwise from the stored values.
void ReadConnectionFields(const TStoredConnection &Stored, const QStringList &TypeListItems, const TDbClients &Clients,
                          bool PreferConnStr, TConnectionFields &Fields);
