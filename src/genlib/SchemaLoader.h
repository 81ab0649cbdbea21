#pragma once
// Opens a source database through Qt's SQL drivers and reads its schema with a
// fixed number of catalog queries (never one query per table).
#include "genlib/SchemaTypes.h"
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlDatabase;
enum class TDbEngine;

// The connection values the generator library receives from the Database tab.
struct TKXPConnection {
    QString Id;
    QString Name;
    QString Type;              // stored type code: "MYSQL", "POSTGRESQL", "SQLITE", "ODBC", "MSSQL", "ORACLE", ...
    QString User;
    QString Password;          // never written to the project file
    QString Schema;
    QString ConnectionString;
    QString PhysicalPath;      // SQLite / file databases
    QString Path;
    bool ServerMapPath = false;
    QString Host;
    int Port = 0;
    QString Url;
    QString Encoding;
    QString ConnectMethod;
    QString SID;
    QString DatabaseName;      // MySQL / PostgreSQL database name
    bool PasswordDeclined = false;  // the user was asked for the password and gave none: no connection is tried
    QString ProjectFolder;     // the folder of the project file, empty before it is saved; never stored
};

// The tables an SQLite file keeps for its virtual tables (the index of a
// full-text table ...): they belong to the virtual table and are not listed. An
// SQLite too old to tell them gives none. Answered (when given) tells whether
// the connection answered: only SQLite does, also behind an ODBC data source.
QSet<QString> SQLiteShadowTables(const QSqlDatabase &Db, bool *Answered = nullptr);

// The result columns of one SELECT statement on an SQLite database, typed as
// the columns of a view made of it are: by the type SQLite declares for a
// column (that of the table column it shows), else by the first value it holds
// that is not null among its first 1,000 rows (TEXT when none). Only a column
// without a declared type makes the statement run, and then it may only read,
// within the statement deadline (EngineStatement), the value length and memory
// ceiling of SQLiteSafety; nothing in the file changes, and columns whose first
// rows SQLite cannot compute stay TEXT. False, with the message, when SQLite
// refuses it (a text of more than one statement, a function or pragma that does
// more than read ...) or it was stopped; Stopped (when given) tells the latter:
// by the deadline, or by what it may not do while it runs.
bool SQLiteQueryColumns(const QSqlDatabase &Db, const QString &Sql, QList<TSchemaField> &Fields, QString &Error,
                        bool *Stopped = nullptr);

// A PostgreSQL condition on the pg_class row named Class: it is a partition of a
// partitioned table (whose rows it holds, read as part of that table). Servers
// before version 10 have no partitions and no relispartition column; this asks
// their inheritance catalog instead, which every version has.
QString PostgreSqlIsPartition(const QString &Class);

// Puts the tables of Schema from First on in the order of their names, byte by
// byte as PostgreSQL orders names, and each table's columns in the order of their
// numbers. AttNums: for each of those tables, its columns' numbers in the order
// the columns stand in its list.
void SortPostgreSqlRead(TSchema &Schema, qsizetype First, const QList<QList<int>> &AttNums);

// The time the columns of every view of one SQLite database together may take
// to be typed by their values at Connect, in milliseconds: 30 seconds unless
// the program sets its own (0 or less restores the default). Each statement
// still has the statement deadline; the views not typed in time keep their
// columns as text (or as the project has them) and are named once in the
// schema's notes.
constexpr int DefaultViewTypingDeadlineMs = 30000;
int ViewTypingDeadlineMs();
void SetViewTypingDeadlineMs(int Milliseconds);
// "The columns of these views were not typed within N seconds; ...: "a", "b"."
QString UntypedViewsText(const QStringList &Views, int Milliseconds);

// MySQL's or MariaDB's VERSION() text ("10.11.6-MariaDB") as one number,
// major * 10000 + minor * 100 + patch ("101106"); empty when it is no version.
QString MySqlVersionNumber(const QString &Version);
// The version of the server behind Db as one number, as the schema readers give
// it (PostgreSQL and MySQL); empty for other engines or when it cannot be read.
QString ServerVersionNumber(const QSqlDatabase &Db, TDbEngine Engine);

// Reads every table and view of the database. On failure returns false and sets
// Error to a text that carries the driver's own message.
bool LoadSchema(const TKXPConnection &Connection, TSchema &Schema, QString &Error);
// Reads the named tables only (dynamic loading).
bool LoadSchemaTables(const TKXPConnection &Connection, const QStringList &Tables, TSchema &Schema, QString &Error);
// The names and kinds of the tables and views LoadSchema would read, without their
// columns, keys or definitions (dynamic loading reads those as each object is
// first used): one catalog query (through ODBC one catalog call).
bool LoadSchemaObjects(const TKXPConnection &Connection, TSchema &Schema, QString &Error);
