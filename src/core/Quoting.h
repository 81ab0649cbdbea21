#pragma once
// Identifier quoting of the connected database's SQL dialect, the session
// schema statement for Oracle, the MySQL column-type names of the fields grid,
// and the loaded-tables services over plain inputs.
#include "core/DbTypes.h"
#include <QString>
#include <QVariant>
#include <functional>

class KXP;
class KXPDatabase;
class QSqlDatabase;
class TProjectObjects;

// The identifier quote pair of a database type: "[" "]" for Access and SQL
// Server, "`" for MySQL, "\"" for Oracle, PostgreSQL and SQLite, empty otherwise.
void GetSQLQuote(TdbType DbType, QString &QuoteStart, QString &QuoteEnd);
// The identifier quote pair of the project's main database: that of its type; a
// database reached through ODBC takes the quotes kept with the database where
// OdbcQuotesOf accepts them, the double quote otherwise.
void GetSQLQuote(const KXP *Lib, QString &QuoteStart, QString &QuoteEnd);
// The quotes kept with a database reached through ODBC, as SQL may be built
// with them without a connection: one double quote or one back-quote on both
// sides; any other pair a file names (quotes that differ, words, several
// characters) gives the double quote.
void OdbcQuotesOf(const KXPDatabase &Database, QString &QuoteStart, QString &QuoteEnd);
// The identifier quote of the connection's own driver (behind ODBC the
// driver's SQL_IDENTIFIER_QUOTE_CHAR, as Qt's driver reads it when it
// connects) on both sides; the standard double quote when the driver encloses
// names in nothing.
void DriverQuotes(const QSqlDatabase &Db, QString &QuoteStart, QString &QuoteEnd);
// The family of the engine behind an ODBC connection, as its driver's identifier
// quote tells it: dbMySQL for back-quotes, dbMSSQL for brackets, dbODBC (not
// known) for any other quote or none.
TdbType OdbcEngineOf(const QString &QuoteStart);

// AName quoted with the pair: with equal non-empty quotes, the name in that
// character with inner ones doubled; otherwise Start + name (each End doubled) + End.
QString QuotedName(const QString &AName, const QString &QuoteStart, const QString &QuoteEnd);
// The reverse of QuotedName; a name that is not enclosed in the pair comes back unchanged.
QString UnquotedName(const QString &AName, const QString &QuoteStart, const QString &QuoteEnd);

// SQL text on one line: outside string literals and quoted names, every CR LF
// pair, CR, LF, NUL, TAB and vertical tab becomes one blank and runs of blanks
// shrink to one; in an escape string (E'it\'s') a backslash keeps the character
// after it inside. A "--" comment is turned into a /* */ comment so that it cannot
// swallow what followed it on the next line. Literals and quoted names keep
// their characters. With MySql the text is read as MySQL reads it: "#" starts
// a comment too, "--" does only when a blank or the line's end follows it, and
// a backslash in a string keeps the character after it inside ('O\'Brien').
QString SqlOnOneLine(const QString &Sql, bool MySql = false);

// The statement that makes Schema the session schema of an Oracle connection;
// empty when the database is not Oracle or the schema is blank.
QString OracleSessionSchemaSql(TdbType DbType, const QString &Schema);

// The display name of a MySQL column type from its protocol type code. Name is
// left untouched where no name applies (code 252 with an unlisted size).
void GetMySQLTypeName(int TypeCode, int AdoType, QString &Name, int Size);

// Loaded tables. ShowLoadedTablesOnly is the named setting's value as read.
bool IsShowLoadedTablesOnly(bool LoadTablesDynamically, const QVariant &ShowLoadedTablesOnly);
// TableExists answers whether the main database holds an object of that name.
bool IsLoaded(const QString &ATableName, bool ShowLoadedOnly, const std::function<bool(const QString &)> &TableExists);
// The names of the objects IsLoaded accepts, each followed by a line break; custom
// files only with IncludeCustomFiles.
QString LoadedTables(const TProjectObjects &Objects, bool IncludeCustomFiles, bool ShowLoadedOnly,
                     const std::function<bool(const QString &)> &TableExists);
// The same of the library's open project: shown loaded tables only when it loads
// them dynamically and its named setting "ShowLoadedTablesOnly" is set; then an
// object counts when its main database holds it loaded (TblLoaded: its fields read).
bool IsShowLoadedTablesOnly(const KXP *Lib);
bool IsLoaded(const KXP *Lib, const QString &ATableName);
QString LoadedTables(const KXP *Lib, const TProjectObjects &Objects, bool IncludeCustomFiles);
