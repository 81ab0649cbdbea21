#pragma once
// Whether a server wants a password, asked of the engine's own client library
// with one login: libpq's PQconnectionNeedsPassword (or a password it took and
// the login failed), the MariaDB client's ER_ACCESS_DENIED_ERROR, an ODBC
// driver's SQLSTATE 28000. The login is closed again at once; nothing is read.
#include "genlib/DbConnect.h"
#include <QString>

enum class TLoginAnswer {
    Opened,           // the login succeeded with the password given (none: the server wants none)
    PasswordWanted,   // the server refused the login for want of a (right) password
    Failed            // anything else: no server, no database, a refused name ...; Error says what
};

// One login with Params as they stand (their password too, empty for none).
// SQLite opens without a login; an engine whose client is not asked here
// (Oracle) answers PasswordWanted when it has a user and no password.
TLoginAnswer ProbeLogin(const TDbOpenParams &Params, QString &Error);
// The same for a connection as the generator library receives it.
TLoginAnswer ProbeLogin(const TKXPConnection &Connection, QString &Error);
