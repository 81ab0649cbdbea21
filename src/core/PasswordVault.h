#pragma once
// Keeps database passwords for the program's run only, so they never have to be
// written into the project file or the settings store. Nothing is persisted:
// after a restart the user enters the password again (or the desktop keyring
// gives it, under the same key).
//
// A password is kept for the endpoint it was typed for: the engine or the ODBC
// driver, the server, the port, the database and the user as the connection
// actually uses them (for a connection string as its drivers read it, for a data
// source with what odbc.ini says it connects to). A connection that differs in
// any of them, or in how it names them, has another key and asks again.
#include "core/DbTypes.h"
#include <QHash>
#include <QString>
#include <QStringList>

// Where a connection logs in.
struct TPasswordEndpoint {
    bool Valid = false;          // false when the connection names no endpoint it could open
    QString Engine;              // "POSTGRESQL", "MYSQL", "MSSQL", "ORACLE", "SQLITE", "ODBC"
    QStringList Drivers;         // ODBC: the drivers the string reaches
    QStringList DataSources;     // ODBC: the data sources it names
    QStringList Servers;         // in lower case; a native engine's only server
    QStringList Ports;           // a native engine's port with its default filled in
    QStringList Databases;
    QStringList Users;

    // The vault's and the keyring's key; empty when not Valid.
    QString Key() const;
    // The server (and port) as the password prompt names it: "db.local:5433";
    // several when the connection string gives several; empty when none is known.
    QString ServerText() const;
};

class TPasswordVault {
public:
    // Keeps Password for Key, an empty one too; an empty key keeps nothing.
    void Store(const QString &Key, const QString &Password);
    // True and the password when one is kept for Key.
    bool Lookup(const QString &Key, QString &Password) const;
    void Forget(const QString &Key);
    void Clear();
    int Count() const { return int(FItems.size()); }

    // The endpoint a connection logs in to, as the library opens it.
    static TPasswordEndpoint EndpointOf(const TKXPConnection &Connection);
    // The key of a connection: its endpoint's key.
    static QString KeyFor(const TKXPConnection &Connection);
    static QString KeyFor(const TConnectionInfo &Info);

private:
    QHash<QString, QString> FItems;
};
