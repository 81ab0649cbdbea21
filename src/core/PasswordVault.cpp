/*
 * Holds passwords in memory under a text key derived from where a connection logs in. EndpointOf
 * turns a connection into normalised parts, Key joins these into one string, and KeyFor does both;
 * Store, Lookup and Forget then work with that string. A connection without a usable endpoint gets
 * an empty key, which Store and Lookup ignore.
 */
#include "core/PasswordVault.h"
#include "genlib/DbConnect.h"
#include "genlib/OdbcApi.h"
#include <QDir>

void TPasswordVault::Store(const QString &Key, const QString &Password)
{
    // An empty password is an answer like any other (accounts without one exist):
    // it is kept so the user is not asked again. Forget drops a key.
    if (Key.isEmpty())
        return;
    FItems.insert(Key, Password);
}

bool TPasswordVault::Lookup(const QString &Key, QString &Password) const
{
    // On a miss Password keeps whatever the caller had in it.
    if (Key.isEmpty())
        return false;
    const auto it = FItems.constFind(Key);
    if (it == FItems.constEnd())
        return false;
    Password = *it;
    return true;
}

void TPasswordVault::Forget(const QString &Key)
{
    auto it = FItems.find(Key);
    if (it != FItems.end()) {
        // The text is overwritten while the iterator is still valid; erase invalidates it. A copy
        // handed out by Lookup keeps its text, as QString detaches before a change.
        it->fill(QLatin1Char('\0'));
        FItems.erase(it);
    }
}

void TPasswordVault::Clear()
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        it->fill(QLatin1Char('\0'));
    FItems.clear();
}

QString TPasswordEndpoint::Key() const
{
    if (!Valid)
        return QString();
    // Each part is a list: its values are joined by one separator, the parts by
    // another, so no value can stand for a part boundary of another key.
    const QChar item(0x1f), part(0x1e);
    const auto list = [&item](const QStringList &L) {
        QStringList escaped;
        // The backslash must be doubled first, or the backslashes added for the separators would
        // be doubled too. A real separator becomes backslash u, while a typed backslash u becomes
        // two backslashes and u, so the two stay distinct.
        for (const QString &v : L)
            escaped << QString(v).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                           .replace(item, QStringLiteral("\\u"))
                           .replace(QChar(0x1e), QStringLiteral("\\r"));
        return escaped.join(item);
    };
    // Empty lists still take their place, so a part is known by its position. TKeyring::EntryKey
    // builds on this text: changing the order or escaping would leave remembered passwords
    // unfound.
    return QStringList{Engine, list(Drivers), list(DataSources), list(Servers), list(Ports), list(Databases), list(Users)}
        .join(part);
}

QString TPasswordEndpoint::ServerText() const
{
    QString where = Servers.join(QStringLiteral(", "));
    // Without a server, port 5433 reads "port 5433".
    if (!Ports.isEmpty())
        where += (where.isEmpty() ? QStringLiteral("port ") : QStringLiteral(":")) + Ports.join(QStringLiteral(", "));
    return where;
}

TPasswordEndpoint TPasswordVault::EndpointOf(const TKXPConnection &Connection)
{
    TPasswordEndpoint e;
    // The parameters the library opens the connection with, without a password.
    TKXPConnection c = Connection;
    // Cleared on a copy, so the key cannot depend on a password and is the same before and after
    // one is typed.
    c.Password.clear();
    c.PasswordDeclined = false;
    TDbOpenParams p;
    QString error;
    // Returning here leaves Valid false, and so the key empty.
    if (!ParamsFromConnection(c, p, error))
        return e;
    const auto one = [](const QString &V) { return V.trimmed().isEmpty() ? QStringList() : QStringList{V.trimmed()}; };
    switch (p.Engine) {
    case TDbEngine::Odbc: {
        const TOdbcEndpoint o = OdbcEndpointOf(OdbcConnectionString(p));
        e.Engine = QStringLiteral("ODBC");
        e.Drivers = o.Drivers;
        e.DataSources = o.DataSources;
        e.Servers = o.Servers;
        e.Ports = o.Ports;
        e.Databases = o.Databases;
        e.Users = o.Users;
        break;
    }
    case TDbEngine::SQLite:
        e.Engine = QStringLiteral("SQLITE");
        // cleanPath lets "data//./a.db" and "data/a.db" share a key; a relative path stays
        // relative.
        e.Databases = one(p.Database.trimmed().isEmpty() ? QString() : QDir::cleanPath(p.Database.trimmed()));
        break;
    case TDbEngine::PostgreSQL:
    case TDbEngine::MySQL:
    case TDbEngine::SqlServer:
    case TDbEngine::Oracle: {
        e.Engine = p.Engine == TDbEngine::PostgreSQL ? QStringLiteral("POSTGRESQL")
                 : p.Engine == TDbEngine::MySQL      ? QStringLiteral("MYSQL")
                 : p.Engine == TDbEngine::SqlServer  ? QStringLiteral("MSSQL")
                                                     : QStringLiteral("ORACLE");
        // Only the server is lower-cased, so "DB.Local" and "db.local" match, while database and
        // user names stay case-sensitive.
        e.Servers = one(p.Server.toLower());
        // Text that yields no positive port is kept as typed, so it does not share a key with a
        // connection that leaves the port blank.
        if (const int port = PortFromText(p.Port, p.Engine); port > 0)
            e.Ports = QStringList{QString::number(port)};
        else if (!p.Port.trimmed().isEmpty())
            e.Ports = one(p.Port);
        e.Databases = one(p.Database);
        e.Users = one(p.User);
        break;
    }
    default:
        return e;
    }
    // Set last, so that the early returns above hand back an invalid endpoint.
    e.Valid = true;
    return e;
}

QString TPasswordVault::KeyFor(const TKXPConnection &Connection)
{
    return EndpointOf(Connection).Key();
}

QString TPasswordVault::KeyFor(const TConnectionInfo &Info)
{
    // Converting first means both overloads build their key in the same way.
    return KeyFor(ToKXPConnection(Info));
}
