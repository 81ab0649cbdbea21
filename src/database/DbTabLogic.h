#pragma once
// The rules of the Database tab kept apart from its widgets: which fields each
// database type shows, the port check, the recent lists, the catalog statements
// of the schema list, the stored connection of the project's database as the tab
// reads it, and the passwords that only live in memory.
#include "core/ConnStr.h"
#include "core/ConnectionCheck.h"
#include "core/DbTypes.h"
#include "core/Utils.h"   // CleanPath
#include "genlib/ConnStrSyntax.h"
#include <QString>
#include <QStringList>

class KXPDatabase;
class TSettingsStore;
struct TKXPConnection;
class TPasswordVault;
class TKeyring;

namespace DbTabText {
inline const QString ReplaceDatabase = QStringLiteral(
    "Are you sure you want to remove the current database '%1' and connect to '%2'?\n\n"
    "WARNING: If you continue, all current settings (except project level settings) will be lost.");
inline const QString ConnectAgain = QStringLiteral(
    "Are you sure you want to connect to the database '%1' again?\n\n"
    "WARNING: If you continue, all current settings (except project level settings) will be lost. "
    "If you have altered the database and just want to update the project, you should click Tools -> Synchronize.");
inline const QString Connecting = QStringLiteral("Connecting to database, please wait...  ");
inline const QString PortNotInteger = QStringLiteral("Port number is not a valid integer");
inline const QString PathHint = QStringLiteral("This path is relative to wwwroot.");
inline const QString PathCaption = QStringLiteral("(relative to application root)");
inline const QString TnsName = QStringLiteral("TNS name");
inline const QString ServiceName = QStringLiteral("Service name");
inline const QString PasswordCaption = QStringLiteral("Database Password");
inline const QString SQLiteFilter = QStringLiteral(
    "SQLite database (*.db, *.db3, *.sqlite, *.sqlite3) (*.db *.DB *.db3 *.DB3 *.sqlite *.SQLITE *.sqlite3 *.SQLITE3);;"
    "All files (*.*) (*)");
}

// The fields the tab shows for one database type.
struct TDbTabLayout {
    bool DatabaseFile = false;   // "Database file" and the path group
    bool DSN = false;            // "System DSN"
    bool ConnStr = false;        // "Connection string"
    bool Username = false;
    bool Password = false;
    bool ServerPort = false;     // "Server" and "Port (if not default)"
    bool Database = false;
    bool ServiceName = false;    // captioned by ServiceNameCaption
    bool Schema = false;
    QString ServiceNameCaption = DbTabText::TnsName;
    TConnField FirstField = TConnField::None;   // the field that takes the focus
};

// Type is the type list's text; OracleDirect the state of the direct switch.
TDbTabLayout DbTabLayoutFor(const QString &Type, bool OracleDirect);

// The fields as a connection reads them: only those the layout shows, every
// hidden one empty (a schema typed for PostgreSQL is not a data source's, nor a
// user box's text a connection string's user). The boxes keep their texts for
// when their type is chosen again.
TConnectionFields ShownFields(const TConnectionFields &Fields, const TDbTabLayout &Layout);

// A port text the tab accepts: blank, or a 32-bit integer (after trimming).
bool IsPortTextAccepted(const QString &PortText);

// The items of the server list: the recent servers, then "localhost" when missing.
QStringList ServerListItems(const QStringList &RecentServers);

// The recent list an accepted connection goes into ("DbMRUList" for a database
// file, "ServerMRUList" for a server, "ConnStrMRUList" for a connection string
// with its passwords removed) and its entry; an empty section for types
// that remember nothing.
struct TRecentEntry {
    QString Section;
    QString Text;
    int MaxCount = 0;
};
TRecentEntry RecentEntryFor(const TConnectionFields &Fields);
// Adds the entry unless its list holds that text already; true when added.
bool RememberRecentEntry(TSettingsStore &Settings, const TRecentEntry &Entry);

// The Oracle server of the schema list: the service name, or with the direct
// switch "server:port:sn=service" ("sid=" or "sn=" kept when typed).
QString OracleServerText(const TConnectionFields &Fields);

// What the schema list runs for the type the fields name; Valid is false for the
// types that have no schema list.
struct TSchemaListQuery {
    bool Valid = false;
    QString Provider;            // data-access provider name
    QString Server;
    QString Port;
    QString Database;
    QString Sql;
    bool ClearText = false;      // the schema box's text is emptied first
};
TSchemaListQuery SchemaListQuery(const TConnectionFields &Fields);

// The connection the database-name list is read with: the trimmed server, user
// and password and the port or the type's default. Error is set for a type
// without a database list or a port that is no port number.
bool DatabaseListConnection(const TConnectionFields &Fields, TKXPConnection &Connection, QString &Error);

// The schema names the schema list offers for the fields (read on a connection
// of its own) and the database names of the fields' server (through the library
// for MySQL and PostgreSQL, else directly). False with Error when they cannot be read.
class KXP;
bool FetchSchemaNames(const TConnectionFields &Fields, const TDbClients &Clients, QStringList &Names, QString &Error);
bool FetchDatabaseNames(KXP *Lib, const TConnectionFields &Fields, const TDbClients &Clients, QStringList &Names,
                        QString &Error);

// The stored connection of a project's database as the read-back rules take it;
// the password is the one kept in memory.
TStoredConnection StoredConnectionOf(const KXPDatabase &Db);
// The connection record rebuilt from a stored database.
TConnectionInfo ConnectionInfoOf(const KXPDatabase &Db);
// The vault's key of a database, and of a connection the library asks a password
// for: the endpoint it logs in to (TPasswordVault::KeyFor).
QString PasswordVaultKey(const KXPDatabase &Db);
QString PasswordVaultKey(const TKXPConnection &Connection);
// The text of the password prompt, one line each: the server first, with its
// type ("Server: db.local:3306 (MySQL)"), then the database and the user, so
// databases of one name on two servers are told apart and nothing a name holds
// can push the server out of view. Every name is shown as PromptName shows it.
QString PasswordPromptText(const QString &User, const QString &DbName, const QString &Type, const QString &Host, int Port);
// A name as the password prompt shows it: control and format characters (a
// line break, U+202E and the other bidirectional controls), separators and
// spaces other than the blank written as escapes ("\n", "\u202E"), a backslash
// doubled; a name that would show longer than PromptNameLength characters is
// cut there with "...".
QString PromptName(const QString &Name);
constexpr int PromptNameLength = 80;
// The prompt of a connection: the user and the server as the connection logs in
// (for a connection string or a data source, what its driver reads).
QString PasswordPromptText(const TKXPConnection &Connection);
// A login with Password to the endpoint VaultKey succeeded: the password is kept
// for the run and, when it is not empty, in the keyring under the endpoint.
void KeepWorkingPassword(TPasswordVault &Vault, TKeyring &Keyring, const QString &VaultKey, const QString &Password);
// True when the database logs in with a user name but its password is not known
// (a reopened project: the project file never holds the password).
bool NeedsPassword(const KXPDatabase &Db);
// The same for a connection the Database tab is about to make (its Password field).
bool NeedsPassword(const TKXPConnection &Connection);

// The security type left after the database is removed: "Hard Code" when the
// hard-coded administrator login is on, otherwise "None".
QString SecurityTypeAfterRemove(bool HardCodeChecked);
// Whether a security type includes the hard-coded administrator login.
bool SecurityTypeHasHardCode(const QString &SecurityType);

// The connection string the connection-string dialog builds: the driver's pair
// first, then every row with a key, each value quoted as the ODBC syntax needs
// (braced when it holds ";", "}" and the like). False, with Error set, for a key
// that cannot stand in a connection string (holding "=", ";", braces), a key or
// value the driver may not take from one (OdbcRefusedConnectionText), or no driver.
bool BuildOdbcConnStr(const QString &Driver, const QList<TConnStrPair> &Pairs, QString &ConnStr, QString &Error);
