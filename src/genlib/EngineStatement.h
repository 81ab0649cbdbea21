#pragma once
// Statements that a project's content makes the program run (a custom view's
// columns, a view the user wrote, the first rows of a view read for their types)
// are handed to the engine on the Qt driver's own connection handle, so that
// the engine's parser decides what one statement is: PostgreSQL through the
// extended protocol, MariaDB and MySQL through prepared statements, SQLite
// through a prepared statement whose tail must be empty. Each of them refuses a
// second statement. Every such statement also has a deadline.
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <chrono>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace EngineStatement {

// The deadline of one statement, in milliseconds: 10 seconds unless the program
// sets its own (0 or less restores the default).
constexpr int DefaultDeadlineMs = 10000;
int DeadlineMs();
void SetDeadlineMs(int Milliseconds);
// "The statement did not finish within N seconds."
QString DeadlineText();

// Whether the connection is one whose engine these functions speak to
// directly (PostgreSQL, MariaDB or MySQL, SQLite through Qt's drivers), or
// through ODBC to a driver that describes a statement without running it and
// lets no second statement through (PostgreSQL's, MariaDB's, SQLite's). Such an
// ODBC statement is prepared (SQLPrepare), never run to read its columns, and
// every one has the query timeout.
bool Serves(const QSqlDatabase &Db);

// Why a statement's columns were not read on a connection Serves does not take
// behind ODBC: its driver would run the statement to describe it, so the
// statement is not given to it at all.
QString UndescribedText();

// The result columns of Sql as the engine describes them, without running it:
// names, value types, lengths and, where the engine tells, the table a column
// comes from (as Qt's drivers give them in a query's record). False with the
// engine's message when it refuses the text (more than one statement, a syntax
// error, an unknown table) or the connection is not one Serves.
bool Describe(const QSqlDatabase &Db, const QString &Sql, QSqlRecord &Columns, QString &Error);

// Runs Sql as exactly one statement that returns no rows (CREATE, ALTER, DROP
// ...). False with the engine's message when it refuses it or it fails, with
// DeadlineText when the deadline ended it.
bool Run(const QSqlDatabase &Db, const QString &Sql, QString &Error);

// The connection a project's statements are described and run on. Behind the
// SQLite3 ODBC driver, which would let a statement load a library or name a
// full-text tokenizer by a pointer, that is the program's own SQLite connection
// to the file the driver opened (made defensive as every SQLite connection of
// the program, kept beside the ODBC one and closed with it); Db itself for any
// other connection. Invalid, with Error, when the file cannot be opened so:
// the statement is then not run on that driver at all.
QSqlDatabase StatementDatabase(const QSqlDatabase &Db, QString &Error);

// Behind ODBC (a connection Serves takes): a statement described as Describe
// describes it and then run on the very statement handle the driver described
// (SQLExecute on what SQLPrepare took), never handed to the driver as text a
// second time; its rows are read one at a time, the values typed by the
// described columns (decimals as the database writes them, a date or time the
// type cannot hold as its text). The connection must stay open while it lives.
class TOdbcRows {
public:
    explicit TOdbcRows(const QSqlDatabase &Db);
    ~TOdbcRows();
    TOdbcRows(const TOdbcRows &) = delete;
    TOdbcRows &operator=(const TOdbcRows &) = delete;
    // Whether Db is a connection whose statements run this way.
    static bool Takes(const QSqlDatabase &Db);
    // Describes Sql and, when it passes, runs the statement so described (a
    // statement run before is closed first). False with the message;
    // BeforeRun tells that it was refused as written (by the description, or
    // by the driver's states of a syntax error or of what is not supported),
    // before anything of it ran.
    bool Open(const QString &Sql, QSqlRecord &Columns, bool &BeforeRun, QString &Error);
    // The next row; false at the end of the rows, with Error when they ended with one.
    bool Next(QList<QVariant> &Row, QString &Error);
    // Closes the statement.
    void Close();

private:
    struct TImpl;
    std::unique_ptr<TImpl> D;
};

// SQLite: prepares the one statement of Sql on the handle; what follows it may
// be blanks and comments only. The caller finalizes Statement.
bool PrepareOne(sqlite3 *Db, const QString &Sql, sqlite3_stmt *&Statement, QString &Error);

// While it lives, PostgreSQL's and MariaDB's (or MySQL's) statements on the
// connection run in a read-only transaction, which is rolled back at its end:
// nothing a statement, the planner or a function it reaches does can write.
// The same through PostgreSQL's and MariaDB's ODBC drivers (their autocommit
// is off meanwhile). Other connections are left as they are; SQLite's are
// guarded by SQLiteSafety::TReadOnly. Scopes on one connection may nest; the
// outermost one rules. Make it inside a TDeadline's life or around it, never
// across: a deadline set within the transaction is rolled back with it.
class TReadOnlyTransaction {
public:
    explicit TReadOnlyTransaction(const QSqlDatabase &Db);
    ~TReadOnlyTransaction();
    TReadOnlyTransaction(const TReadOnlyTransaction &) = delete;
    TReadOnlyTransaction &operator=(const TReadOnlyTransaction &) = delete;
    // A statement failed: PostgreSQL takes no further statement in the
    // transaction, so it is rolled back and a new read-only one begun.
    void Renew();
    // Whether the connection's statements cannot write now: the transaction
    // began (or an outer scope's did), or the connection is no PostgreSQL or
    // MariaDB one. False when the server would not begin it.
    bool Ok() const { return FOk; }

private:
    bool Begin();
    void End();
    QSqlDatabase FDb;
    int FKind = 0;
    int FOdbcKind = 0;
    void *FHandle = nullptr;
    bool FOwner = false;
    bool FOk = true;
};

// The deadline on a connection while it lives: PostgreSQL's statement_timeout,
// MariaDB's max_statement_time, SQLite's progress handler (measured from the
// start of each statement run through Restart, or from construction). The
// session's own values come back when it ends.
class TDeadline {
public:
    explicit TDeadline(const QSqlDatabase &Db, int Milliseconds = DeadlineMs());
    ~TDeadline();
    TDeadline(const TDeadline &) = delete;
    TDeadline &operator=(const TDeadline &) = delete;
    // SQLite: a new statement starts; its time is counted from now.
    void Restart();
    // SQLite: a new statement starts that may take Milliseconds (at most the
    // deadline the watch was made with).
    void Restart(int Milliseconds);
    // Whether a statement was stopped by the deadline since the last Restart.
    bool Passed() const { return FPassed; }
    // Whether an error of a statement on this connection is the deadline's
    // (its code, or SQLite's interruption after the handler stopped it).
    bool Explains(const class QSqlError &Error) const;

private:
    static int Progress(void *Self);
    // The server session's own deadline (PostgreSQL's or MariaDB's), set and given back.
    void SetSessionDeadline(int Engine);
    void RestoreSessionDeadline();
    int FSession = 0;
    QSqlDatabase FDb;
    int FKind = 0;
    int FMs = 0;
    int FFullMs = 0;
    void *FSQLite = nullptr;
    QString FOld;
    bool FPassed = false;
    std::chrono::steady_clock::time_point FStart;
};

} // namespace EngineStatement
