/*
 * Holds the decisions behind a database form: it maps a database type to the fields to show,
 * strips the values of hidden fields, and turns the rest into recent-list entries, catalog
 * queries, connections, prompts and ODBC strings. Most functions compute from their arguments
 * alone, while RememberRecentEntry and KeepWorkingPassword write to the stores passed in.
 * FetchSchemaNames and FetchDatabaseNames do the reading from a server: each first has
 * SchemaListQuery or DatabaseListConnection decide whether and how to connect, then hands back
 * either names or an error text.
 */
#include "database/DbTabLogic.h"
#include "core/SettingsStore.h"
#include "core/PasswordVault.h"
#include "core/Keyring.h"
#include "core/UniDac.h"
#include "core/WaitCursor.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include "genlib/ConnStrSyntax.h"
#include "genlib/KXPObjects.h"
#include <QStandardPaths>

namespace {

bool IsServerType(const QString &Type)
{
    return Type == DbTypeText::MSSQL || Type == DbTypeText::MySQL || Type == DbTypeText::PostgreSQL;
}

// A port of zero or less means that none is stored and gives empty text, so a form shows a blank
// box and not "0".
QString PortText(int Port)
{
    return Port > 0 ? QString::number(Port) : QString();
}

} // namespace

TDbTabLayout DbTabLayoutFor(const QString &Type, bool OracleDirect)
{
    TDbTabLayout l;
    const bool oracle = Type == DbTypeText::Oracle;
    l.DatabaseFile = Type == DbTypeText::SQLite;
    l.DSN = Type == DbTypeText::ODBC;
    l.ConnStr = Type == DbTypeText::ConnectionString;
    l.Username = Type == DbTypeText::ODBC || IsServerType(Type) || oracle;
    // An empty type, as when nothing is chosen yet, shows no password box. Otherwise SQLite is the
    // one type without it.
    l.Password = !Type.isEmpty() && Type != DbTypeText::SQLite;
    // Oracle needs a host and port only when connecting directly; a TNS name already resolves to
    // both on the client.
    l.ServerPort = IsServerType(Type) || (oracle && OracleDirect);
    l.Database = IsServerType(Type);
    l.ServiceName = oracle;
    l.ServiceNameCaption = OracleDirect ? DbTabText::ServiceName : DbTabText::TnsName;
    l.Schema = oracle || Type == DbTypeText::PostgreSQL || Type == DbTypeText::MSSQL;
    // One field gets the focus, and the tests run from the most specific type down. A type that
    // matches none of them leaves FirstField at None, so a caller must be ready for that value.
    if (l.DatabaseFile)
        l.FirstField = TConnField::DatabaseFile;
    else if (IsServerType(Type))
        l.FirstField = TConnField::Server;
    else if (oracle)
        l.FirstField = TConnField::OracleServiceName;
    else if (l.DSN)
        l.FirstField = TConnField::DSN;
    else if (l.ConnStr)
        l.FirstField = TConnField::ConnectionString;
    return l;
}

TConnectionFields ShownFields(const TConnectionFields &F, const TDbTabLayout &L)
{
    // The work is done on a copy, so the caller's fields keep the text of the hidden boxes.
    TConnectionFields f = F;
    if (!L.DatabaseFile) {
        // The file and its path belong to one group of the layout and are emptied together, so no
        // path is left without its file.
        f.DatabaseFile.clear();
        f.DatabasePath.clear();
    }
    if (!L.DSN)
        f.DSN.clear();
    if (!L.ConnStr)
        f.ConnectionString.clear();
    if (!L.Username)
        f.User.clear();
    if (!L.Password)
        f.Password.clear();
    if (!L.ServerPort) {
        f.Server.clear();
        f.Port.clear();
    }
    if (!L.Database)
        f.Database.clear();
    if (!L.ServiceName)
        f.OracleServiceName.clear();
    if (!L.Schema)
        f.Schema.clear();
    return f;
}

bool IsPortTextAccepted(const QString &PortText)
{
    // This checks just that the text is an integer, not that it is a usable port: "70000" passes
    // here and is turned down later by the range check in DatabaseListConnection, while "12a"
    // already fails here.
    const QString t = PortText.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    t.toInt(&ok);
    return ok;
}

QStringList ServerListItems(const QStringList &RecentServers)
{
    QStringList items = RecentServers;
    if (!items.contains(QStringLiteral("localhost")))
        items << QStringLiteral("localhost");
    return items;
}

TRecentEntry RecentEntryFor(const TConnectionFields &Fields)
{
    TRecentEntry e;
    const QString &type = Fields.DbType;
    if (type == DbTypeText::SQLite) {
        e.Section = MRU::DbList;
        e.Text = Fields.DatabaseFile.trimmed();
        e.MaxCount = MRU::DbListSize;
    } else if (type.contains(DbTypeText::MSSQL) || type == DbTypeText::MySQL || type == DbTypeText::PostgreSQL) {
        e.Section = MRU::ServerList;
        e.Text = Fields.Server.trimmed();
        e.MaxCount = MRU::ServerListSize;
    } else if (type == DbTypeText::ConnectionString) {
        // Remembered without its password.
        e.Section = MRU::ConnStrList;
        e.Text = StripConnStrPasswords(Fields.ConnectionString.trimmed());
        e.MaxCount = MRU::ConnStrListSize;
    }
    // An empty Section is the signal for "nothing to remember" that RememberRecentEntry tests. It
    // covers both a blank text, such as a server of spaces only, and the types that matched no
    // branch above, such as Oracle.
    if (e.Text.isEmpty())
        e.Section.clear();
    return e;
}

bool RememberRecentEntry(TSettingsStore &Settings, const TRecentEntry &Entry)
{
    // A text that is already listed leaves the list untouched, its order included, so using an old
    // server again does not move it.
    if (Entry.Section.isEmpty() || Settings.ReadList(Entry.Section).contains(Entry.Text))
        return false;
    Settings.AppendToList(Entry.Section, Entry.Text, Entry.MaxCount);
    return true;
}

QString OracleServerText(const TConnectionFields &F)
{
    const QString service = F.OracleServiceName.trimmed();
    if (!F.OracleDirect)
        return service;
    // A blank port becomes 1521, Oracle's usual listener port. For server "db1", no port and
    // service "orcl" the result is "db1:1521:sn=orcl"; typing "sid=orcl" gives
    // "db1:1521:sid=orcl". The prefixes are matched in lower case only.
    const QString port = F.Port.trimmed().isEmpty() ? QStringLiteral("1521") : F.Port.trimmed();
    const bool prefixed = service.startsWith(QLatin1String("sid=")) || service.startsWith(QLatin1String("sn="));
    return F.Server + QLatin1Char(':') + port + QLatin1Char(':') + (prefixed ? service : QStringLiteral("sn=") + service);
}

TSchemaListQuery SchemaListQuery(const TConnectionFields &F)
{
    TSchemaListQuery q;
    const QString &type = F.DbType;
    if (type.contains(DbTypeText::MSSQL)) {
        q.Provider = DbProvider::SqlServer;
        q.Server = F.Server;
        q.Port = F.Port;
        q.Database = F.Database;
        q.Sql = QStringLiteral("SELECT name FROM sys.schemas WHERE name NOT IN ('INFORMATION_SCHEMA', 'sys') "
                               "AND name NOT LIKE 'db__%' ORDER BY name");
    } else if (type == DbTypeText::PostgreSQL) {
        q.Provider = DbProvider::PostgreSQL;
        q.Server = F.Server;
        q.Port = F.Port;
        q.Database = F.Database;
        q.Sql = QStringLiteral("SELECT n.nspname FROM pg_namespace n WHERE n.nspname <> 'information_schema' "
                               "and n.nspname !~ E'^pg_' ORDER BY n.nspname");
        q.ClearText = true;
    } else if (type == DbTypeText::Oracle) {
        q.Provider = DbProvider::Oracle;
        q.Server = OracleServerText(F);
        q.Sql = QStringLiteral("SELECT USERNAME FROM SYS.ALL_USERS WHERE USERNAME NOT IN ('SYS','SYSTEM','DBSNMP','OUTLN') "
                               "ORDER BY 1");
        q.ClearText = true;
    } else {
        // Valid is still false here. FetchSchemaNames takes that as an empty list and not as a
        // failure, so these types show no error.
        return q;
    }
    q.Valid = true;
    return q;
}

bool DatabaseListConnection(const TConnectionFields &F, TKXPConnection &C, QString &Error)
{
    // Starting from a fresh connection keeps values of an earlier call out of the result. C may be
    // partly filled when the function fails, so it should be read only after a true result.
    C = TKXPConnection();
    QString port = F.Port.trimmed();
    if (F.DbType == DbTypeText::MySQL || F.DbType == DbTypeText::PostgreSQL || F.DbType == DbTypeText::MSSQL) {
        C.Type = StoredTypeCode(F.DbType);
        if (port.isEmpty())
            port = QString::number(DefaultPortOfTypeText(F.DbType));
    } else {
        Error = QStringLiteral("This database type has no list of databases.");
        return false;
    }
    bool ok = false;
    const int p = port.toInt(&ok);
    // The range is tested apart from the conversion, because "0" and "70000" are good integers but
    // no TCP ports. A blank text has already been replaced by the type's default and goes through
    // the same test.
    if (!ok || p < 1 || p > 65535) {
        Error = QStringLiteral("The port is not a valid port number.");
        return false;
    }
    C.Host = F.Server.trimmed();
    C.Port = p;
    C.User = F.User.trimmed();
    C.Password = F.Password.trimmed();
    return true;
}

TStoredConnection StoredConnectionOf(const KXPDatabase &Db)
{
    TStoredConnection s;
    s.Type = Db.Type();
    s.ConnectionString = Db.ConnectionString();
    s.Path = Db.Path();
    s.PhysicalPath = Db.PhysicalPath();
    s.Host = Db.Host();
    s.Port = PortText(Db.Port());
    s.User = Db.User();
    s.Password = Db.Password();
    s.Name = Db.Name();
    s.Schema = Db.Schema();
    return s;
}

TConnectionInfo ConnectionInfoOf(const KXPDatabase &Db)
{
    TConnectionInfo i;
    i.dbID = Db.Id();
    i.dbName = Db.Name();
    i.dbType = Db.Type();
    i.dbUID = Db.User();
    i.dbPWD = Db.Password();
    i.dbSchema = Db.Schema();
    i.dbConnStr = Db.ConnectionString();
    i.dbPhyPath = Db.PhysicalPath();
    i.dbPath = Db.Path();
    i.dbUseServerMappath = Db.ServerMapPath();
    i.dbHost = Db.Host();
    i.dbPort = PortText(Db.Port());
    i.URL = Db.URL();
    i.Encoding = Db.Encoding();
    i.dbConnectMethod = Db.ConnectMethod();
    i.dbSID = Db.SID();
    return i;
}

QString PasswordVaultKey(const KXPDatabase &Db)
{
    return TPasswordVault::KeyFor(Db.Connection());
}

QString PasswordVaultKey(const TKXPConnection &Connection)
{
    return TPasswordVault::KeyFor(Connection);
}

QString PasswordPromptText(const TKXPConnection &Connection)
{
    const TPasswordEndpoint e = TPasswordVault::EndpointOf(Connection);
    // The users that the endpoint reports come first, joined when there are several; the
    // connection's own User is the fallback.
    const QString user = !e.Users.isEmpty() ? e.Users.join(QStringLiteral(", ")) : Connection.User;
    const QString name = !Connection.DatabaseName.isEmpty() ? Connection.DatabaseName : Connection.Name;
    // Port 0 keeps the other overload from adding a port to the endpoint's server text.
    return PasswordPromptText(user, name, Connection.Type, e.ServerText(), 0);
}

QString PromptName(const QString &Name)
{
    QString shown;
    // Walking code points instead of QChars keeps a surrogate pair in one piece, so neither an
    // escape nor the cut can split a character.
    for (const char32_t c : Name.toUcs4()) {
        QString piece;
        if (c == U'\\')
            piece = QStringLiteral("\\\\");
        else if (c == U'\n')
            piece = QStringLiteral("\\n");
        else if (c == U'\r')
            piece = QStringLiteral("\\r");
        else if (c == U'\t')
            piece = QStringLiteral("\\t");
        else if (IsHiddenCharacter(c) || (QChar::category(c) == QChar::Separator_Space && c != U' '))
            piece = (c > 0xffff ? QStringLiteral("\\U") : QStringLiteral("\\u"))
                + QString::number(uint(c), 16).rightJustified(c > 0xffff ? 8 : 4, QLatin1Char('0')).toUpper();
        else
            piece = QString::fromUcs4(&c, 1);
        // The prompt stays narrower than a screen, its buttons in view.
        if (shown.size() + piece.size() > PromptNameLength) {
            // The length is tested before the piece is added, so an escape is shown whole or not
            // at all. With 79 characters shown, a six-character escape would make 85, so the dots
            // follow and the result is 82 long.
            shown += QStringLiteral("...");
            break;
        }
        shown += piece;
    }
    return shown;
}

QString PasswordPromptText(const QString &User, const QString &DbName, const QString &Type, const QString &Host, int Port)
{
    QString where = Host.trimmed();
    if (!where.isEmpty() && Port > 0)
        where += QLatin1Char(':') + QString::number(Port);
    QString type = Type.trimmed();
    if (type.compare(QLatin1String("MYSQL"), Qt::CaseInsensitive) == 0)
        type = DbTypeText::MySQL;
    else if (type.compare(QLatin1String("POSTGRESQL"), Qt::CaseInsensitive) == 0)
        type = DbTypeText::PostgreSQL;
    where = PromptName(where);
    // The escaping comes after the port is added and the type is renamed, so that everything on
    // the server line has passed through it and a line break in a host name cannot start a line of
    // its own.
    type = PromptName(type);
    QStringList lines;
    // The inner arg works on the literal " (%1)" alone, not on the host, so a host that contains
    // "%1" is not filled with the type. Without a host the type gets its own line, and with
    // neither the text starts at the database.
    if (!where.isEmpty())
        lines << QStringLiteral("Server: %1").arg(type.isEmpty() ? where : where + QStringLiteral(" (%1)").arg(type));
    else if (!type.isEmpty())
        lines << QStringLiteral("Database type: %1").arg(type);
    lines << QStringLiteral("Database: \"%1\"").arg(PromptName(DbName));
    lines << QStringLiteral("User: \"%1\"").arg(PromptName(User));
    lines << QStringLiteral("Password:");
    return lines.join(QLatin1Char('\n'));
}

void KeepWorkingPassword(TPasswordVault &Vault, TKeyring &Keyring, const QString &VaultKey, const QString &Password)
{
    // Without a key there is no endpoint to file the password under, so nothing is kept.
    if (VaultKey.isEmpty())
        return;
    // An empty password that worked is stored in the vault too, but it leaves whatever the keyring
    // holds for this endpoint as it was.
    Vault.Store(VaultKey, Password);
    if (!Password.isEmpty())
        Keyring.Write(TKeyring::EntryKey(VaultKey), Password);
}

namespace {
bool NeedsPassword(const QString &Type, const QString &User, const QString &Password)
{
    if (Type.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 || Type.compare(DbTypeCode::Access, Qt::CaseInsensitive) == 0)
        return false;
    // The user is trimmed but the password is not: a user of blanks counts as no login, while a
    // password of one blank counts as known.
    return !User.trimmed().isEmpty() && Password.isEmpty();
}
}

bool NeedsPassword(const KXPDatabase &Db)
{
    return NeedsPassword(Db.Type(), Db.User(), Db.Password());
}

bool NeedsPassword(const TKXPConnection &Connection)
{
    return NeedsPassword(Connection.Type, Connection.User, Connection.Password);
}

QString SecurityTypeAfterRemove(bool HardCodeChecked)
{
    return HardCodeChecked ? QStringLiteral("Hard Code") : QStringLiteral("None");
}

bool SecurityTypeHasHardCode(const QString &SecurityType)
{
    return SecurityType.compare(QLatin1String("Hard Code"), Qt::CaseInsensitive) == 0
        || SecurityType.compare(QLatin1String("Both"), Qt::CaseInsensitive) == 0;
}

bool BuildOdbcConnStr(const QString &Driver, const QList<TConnStrPair> &Pairs, QString &ConnStr, QString &Error)
{
    // ConnStr is assigned only at the very end, so after each failure the caller finds it empty
    // and not half built.
    ConnStr.clear();
    Error.clear();
    if (Driver.trimmed().isEmpty()) {
        Error = QStringLiteral("Please select a driver first.");
        return false;
    }
    QStringList parts{OdbcPair(QStringLiteral("Driver"), Driver.trimmed())};
    static const QString forbidden = QStringLiteral("=;{}[]");
    for (const TConnStrPair &p : Pairs) {
        const QString key = p.Key.trimmed();
        if (key.isEmpty())
            continue;
        // Only keys are checked for these characters, since a key is written as it stands, whereas
        // OdbcPair takes care of the value. A key such as "a=b" would otherwise be read back as
        // key "a" with another value. Rows with a blank key were skipped above, whatever their
        // value.
        for (const QChar c : key)
            if (forbidden.contains(c)) {
                Error = QStringLiteral("The key \"%1\" cannot stand in a connection string.").arg(key);
                return false;
            }
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            continue;   // the chosen driver is the one
        parts << OdbcPair(key, p.Value);
    }
    // A key the driver may not take from a connection string is named here,
    // before the string is kept. The user chooses the database file here, a new
    // one anywhere; the connection checks it again against the project's folder.
    Error = OdbcRefusedConnectionText(parts.join(QLatin1Char(';')), false, QDir::rootPath());
    if (!Error.isEmpty())
        return false;
    ConnStr = parts.join(QLatin1Char(';'));
    return true;
}

bool FetchSchemaNames(const TConnectionFields &Fields, const TDbClients &Clients, QStringList &Names, QString &Error)
{
    Names.clear();
    Error.clear();
    const TSchemaListQuery q = SchemaListQuery(Fields);
    // A type without a schema list succeeds with no names, and no connection is opened.
    if (!q.Valid)
        return true;
    TWaitCursor wait;
    TdmUniDac dm(Clients);
    TDbHandle connection;
    if (!dm.Open(q.Provider, q.Server, q.Port, Fields.User, Fields.Password, q.Database, QString(), QString(), QString(),
                 QString(), QString(), QString(), connection)) {
        Error = dm.LastError;
    } else {
        // The query lives in this inner block so that it is gone before the connection is closed
        // below; Qt wants no query left on a connection that is being removed.
        QSqlQuery query(connection.Database());
        query.setForwardOnly(true);
        if (!query.exec(q.Sql))
            Error = DbErrorText(query.lastError());
        // The test of Error skips the loop when the statement has failed.
        while (Error.isEmpty() && query.next())
            Names << query.value(0).toString();
        query.finish();
    }
    // This is reached whether or not the open succeeded, so both paths share one clean-up.
    TdmUniDac::Close(connection);
    if (!Error.isEmpty())
        Names.clear();
    return Error.isEmpty();
}

bool FetchDatabaseNames(KXP *Lib, const TConnectionFields &Fields, const TDbClients &Clients, QStringList &Names,
                        QString &Error)
{
    Names.clear();
    Error.clear();
    TKXPConnection c;
    if (!DatabaseListConnection(Fields, c, Error))
        return false;
    TWaitCursor wait;
    // Without a library object, the names are read directly for MySQL and PostgreSQL as well.
    if (Lib && Fields.DbType != DbTypeText::MSSQL) {
        Names = Lib->GetDatabaseNames(c);
        Error = Lib->LastError;
    } else {
        TDbOpenParams p;
        if (ParamsFromConnection(c, p, Error)) {
            p.OdbcDriver = Clients.SqlServerOdbcDriver;
            ListDatabaseNames(p, Names, Error);
        }
    }
    if (!Error.isEmpty())
        Names.clear();
    return Error.isEmpty();
}
