#pragma once
// The data-access module: opens a connection by provider name with the options
// each database needs. Every use gets its own connection (a uniquely named Qt
// connection) in a handle that closes it when the caller is done, so no caller
// ever inherits another's query or connection.
#include "core/DbTypes.h"
#include "genlib/DbConnect.h"
#include <QString>

// The twelve values of an open, in their order.
struct TUniDacParams {
    QString ProviderName;    // "SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite"
    QString Server;
    QString Port;
    QString Username;
    QString Password;
    QString Database;        // the file for SQLite
    QString Schema;
    QString SslCaCert;
    QString SslCert;
    QString SslCipherList;
    QString SslKey;
    QString SslMode;         // the mode's name without prefix: "Require", "VerifyFull" ...
};

class TdmUniDac {
public:
    explicit TdmUniDac(const TDbClients &Clients = TDbClients()) : FClients(Clients) {}

    // Opens Connection (closing whatever it held first). On failure returns false
    // and LastError holds the driver's message; a missing SQLite file is an error
    // and is never created.
    bool Open(const TUniDacParams &Params, TDbHandle &Connection);
    bool Open(const QString &ProviderName, const QString &Server, const QString &Port, const QString &Username,
              const QString &Password, const QString &Database, const QString &Schema, const QString &SslCaCert,
              const QString &SslCert, const QString &SslCipherList, const QString &SslKey, const QString &SslMode,
              TDbHandle &Connection);
    // Closes the connection of a handle.
    static void Close(TDbHandle &Connection) { Connection.Close(); }

    // The driver-level parameters an open uses (port rules, schema, SSL, authentication).
    static bool MakeOpenParams(const TUniDacParams &Params, const TDbClients &Clients, TDbOpenParams &Out, QString &Error);

    QString LastError;

private:
    TDbClients FClients;
};

class KXP;
// A connection of its own to the project's main database (the password asked
// through the library's callback when none is known). False with Error when
// there is no database or it cannot be opened.
bool OpenProjectDatabase(KXP &Lib, TDbHandle &Handle, QString &Error);
