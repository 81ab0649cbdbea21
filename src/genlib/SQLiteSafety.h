#pragma once
// A SQLite file is the user's, and what it holds (views, virtual tables, the
// statements a project stores for it) is data, not code the program trusts.
// Every connection the program opens on one is made defensive once, at its
// open; while a statement a file carries runs, the connection may only read,
// each value is held to a length and the statement to a memory ceiling.
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace SQLiteSafety {

// The longest text or blob a statement a file carries may make or read, in bytes.
constexpr int ValueLimit = 4 * 1024 * 1024;
// What such a statement may hold in memory while it runs, in bytes.
constexpr qint64 MemoryCeiling = 256LL * 1024 * 1024;

// The connection's own sqlite3 handle; null when it is no open SQLite connection.
// Qt's driver is built on the system's SQLite library, the one linked here.
sqlite3 *Handle(const QSqlDatabase &Db);

// Readies the process's SQLite library before its first use: the program never
// asks for SQLite's global memory counts (kept under one lock of the whole
// process, taken on each allocation), and counts what each thread holds
// itself, which the memory ceiling needs. Runs once; the library does it when
// it is loaded, before anything can open a database.
void PrepareLibrary();

// Makes a connection defensive: SQL cannot write the schema or the file's pages
// directly, a full-text tokenizer cannot be named by a pointer, the functions
// and virtual tables a schema uses must be harmless ones, and no extension can
// be loaded. False with SQLite's message when a switch cannot be set.
bool Harden(sqlite3 *Db, QString &Error);
bool Harden(const QSqlDatabase &Db, QString &Error);

// While it lives, the statements prepared on the connection may only read:
// SELECT, reading tables, recursive queries, the ordinary functions (those
// SQLite marks harmless, and its own deterministic ones), the pragmas that
// describe tables; anything else is refused when it is prepared. Each value is
// held to ValueLimit, and the thread's SQLite memory to MemoryCeiling above
// what it held at the start. Everything comes back as it was when it ends.
// Guards on one connection may nest; the outermost one rules.
class TReadOnly {
public:
    explicit TReadOnly(const QSqlDatabase &Db);
    explicit TReadOnly(sqlite3 *Db);
    ~TReadOnly();
    TReadOnly(const TReadOnly &) = delete;
    TReadOnly &operator=(const TReadOnly &) = delete;

    // What was refused last, as the user reads it; empty when nothing was.
    QString Refusal() const;
    // The message of an error SQLite gave under the guard (its result code and
    // text): the refusal, the length or the memory ceiling in words, else
    // SQLite's own message (always that on a connection that is no SQLite one).
    QString Explain(int Code, const QString &Message) const;

    struct TState;   // the guard's own, shared with SQLite's callback

private:
    TState *FState = nullptr;
};

// While it lives, the connection's schema is trusted for describing its
// objects: a view's columns are read also when the view names a function SQLite
// does not mark harmless (on older libraries, its JSON functions). Describing
// compiles a view and runs nothing of it; only the reading of the catalog may
// run meanwhile.
class TDescribing {
public:
    explicit TDescribing(const QSqlDatabase &Db);
    ~TDescribing();
    TDescribing(const TDescribing &) = delete;
    TDescribing &operator=(const TDescribing &) = delete;

private:
    sqlite3 *FDb = nullptr;
};

// "A value of the statement is longer than N MB: it cannot be read here."
QString TooBigText();
// "The statement needs more than N MB of memory: it cannot be read here."
QString NoMemoryText();

} // namespace SQLiteSafety
