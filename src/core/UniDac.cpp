/*
 * Turns provider settings into driver parameters and opens connection handles with them. Both Open
 * methods end in the one that takes the struct, which closes the handle, clears LastError and then
 * goes through MakeOpenParams to OpenDatabase. OpenProjectDatabase does without the class and
 * takes its parameters from the library's connection.
 */
#include "core/UniDac.h"
#include "genlib/KXP.h"
#include "genlib/SchemaLoader.h"

bool TdmUniDac::MakeOpenParams(const TUniDacParams &P, const TDbClients &Clients, TDbOpenParams &Out, QString &Error)
{
    // Starts from defaults, so a value the engine does not take, such as a port given for Oracle,
    // is dropped and nothing from an earlier use of Out remains.
    Out = TDbOpenParams();
    Out.Engine = EngineFromProviderName(P.ProviderName);
    if (Out.Engine == TDbEngine::Unknown) {
        Error = QStringLiteral("Unknown provider \"%1\".").arg(P.ProviderName);
        return false;
    }
    Out.Server = P.Server;
    Out.User = P.Username;
    Out.Password = P.Password;
    Out.Database = P.Database;
    switch (Out.Engine) {
    case TDbEngine::MySQL:
    case TDbEngine::PostgreSQL:
        Out.Port = P.Port;
        Out.SslCaCert = P.SslCaCert;
        Out.SslCert = P.SslCert;
        Out.SslCipherList = P.SslCipherList;
        Out.SslKey = P.SslKey;
        if (Out.Engine == TDbEngine::PostgreSQL) {
            Out.Schema = P.Schema.isEmpty() ? QStringLiteral("public") : P.Schema;
            Out.SslMode = P.SslMode;
        }
        break;
    case TDbEngine::SqlServer:
        Out.Port = P.Port;
        Out.OdbcDriver = Clients.SqlServerOdbcDriver;
        // An empty user name is what selects Windows authentication.
        Out.WindowsAuthentication = P.Username.isEmpty();
        break;
    case TDbEngine::Oracle:
        Out.Schema = P.Schema;
        break;
    case TDbEngine::SQLite:
    default:
        break;
    }
    return true;
}

bool TdmUniDac::Open(const TUniDacParams &Params, TDbHandle &Connection)
{
    Connection.Close();
    LastError.clear();
    TDbOpenParams p;
    // With an unknown provider the handle is already closed at this point and stays so.
    if (!MakeOpenParams(Params, FClients, p, LastError))
        return false;
    return OpenDatabase(p, Connection, LastError);
}

bool TdmUniDac::Open(const QString &ProviderName, const QString &Server, const QString &Port, const QString &Username,
                     const QString &Password, const QString &Database, const QString &Schema, const QString &SslCaCert,
                     const QString &SslCert, const QString &SslCipherList, const QString &SslKey, const QString &SslMode,
                     TDbHandle &Connection)
{
    // The values are matched by position and are all strings, so a changed field order in the
    // struct would still compile.
    return Open(TUniDacParams{ProviderName, Server, Port, Username, Password, Database, Schema, SslCaCert, SslCert,
                              SslCipherList, SslKey, SslMode},
                Connection);
}

bool OpenProjectDatabase(KXP &Lib, TDbHandle &Handle, QString &Error)
{
    KXPDatabase *db = Lib.Database();
    if (!db) {
        Error = QStringLiteral("The project has no database.");
        return false;
    }
    TDbOpenParams params;
    return ParamsFromConnection(Lib.ConnectionFor(*db), params, Error) && OpenDatabase(params, Handle, Error);
}
