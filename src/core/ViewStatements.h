#pragma once
// Everything the program says to a database about a view goes through DoView:
// create, alter (as drop and re-create in one transaction where the database
// has no ALTER VIEW), drop, and show the stored definition.
#include "core/DbTypes.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class KXP;

// What the statements depend on.
struct TViewContext {
    TdbType Type = dbOther;
    int ServerVersion = 0;      // the library's ServerVersion as a number, 0 when none
    QString Schema;             // PostgreSQL: a comma-separated list of schemas
    QString DatabaseName;       // SQL Server's catalog
    QString Provider;
    QString QuoteStart = QStringLiteral("\"");
    QString QuoteEnd = QStringLiteral("\"");
};

// The statement of an action ("CREATE", "ALTER", "DROP", "SHOW"); for SHOW a
// catalog query whose values are in Binds (bound, never spliced). Empty when the
// action has no statement for the type.
QString ViewStatement(const QString &Action, const QString &Name, const QString &Sql, const TViewContext &Context,
                      QVariantList *Binds = nullptr);

// The body of a view definition: what follows the "AS" after the name (and column list) of a
// CREATE ... VIEW statement, else the text itself; only trimmed otherwise. A
// check option after the SELECT (MariaDB, MySQL) is left out. MySql reads the
// text as that family does (backslashes in strings, its comments).
QString ParseCreateViewSQL(const QString &Sql, bool MySql = false);

// Runs an action on an open connection. CREATE: AName becomes the name as the
// database lists it. SHOW: SQL becomes the definition when the view is found.
// ALTER on SQLite and PostgreSQL drops and re-creates inside one transaction, so
// a failed create keeps the old view, and the view keeps its triggers; on MariaDB and MySQL the view keeps the
// algorithm and check option it was made with. CREATE and ALTER take one SELECT statement
// only; any other text is refused before it reaches the database. Errors go to
// Error as "AName: message".
bool DoView(const QSqlDatabase &Db, const QString &Action, QString &AName, QString &SQL, const TViewContext &Context,
            QString &Error);

// The same on the project's main database, over a connection of its own; the
// error is shown in an error box unless Quiet. SHOW on a database that has no
// catalog statement for it (an engine behind ODBC other than the MySQL family)
// gives the definition read with the schema.
TViewContext ViewContextOf(KXP &Lib);
bool DoView(KXP &Lib, const QString &Action, QString &AName, QString &SQL, bool Quiet = false);

// Every reference of the project to OldName moves to NewName: the user table,
// the user-level tables, the audit-trail table, the source of reports, the lookup
// table of fields and the ends of relationships. Used after a custom view became
// a database view that the database names differently.
void MoveViewReferences(KXP &Lib, const QString &OldName, const QString &NewName);
