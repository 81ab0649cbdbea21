#include "genlib/SQLiteSafety.h"
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>
#include <mutex>

namespace SQLiteSafety {

namespace {

// ------------------------------------------------------------------ memory

// SQLite's own allocator, which the counting one below hands every request to.
sqlite3_mem_methods Base;
bool Counting = false;

// What this thread's SQLite holds, counted from the thread's start (memory one
// thread takes and another frees makes the counts of both off by it, which
// moves a ceiling only); the most it may hold while a guard is on (0: no
// ceiling); whether a request was refused for it.
thread_local qint64 Held = 0;
thread_local qint64 Ceiling = 0;
thread_local bool CeilingReached = false;

void *CountedMalloc(int Size)
{
    if (Ceiling && Held + Size > Ceiling) {
        CeilingReached = true;
        return nullptr;
    }
    void *p = Base.xMalloc(Size);
    if (p)
        Held += Base.xSize(p);
    return p;
}

void CountedFree(void *P)
{
    if (P)
        Held -= Base.xSize(P);
    Base.xFree(P);
}

void *CountedRealloc(void *P, int Size)
{
    const int old = P ? Base.xSize(P) : 0;
    if (Ceiling && Size > old && Held + (Size - old) > Ceiling) {
        CeilingReached = true;
        return nullptr;
    }
    void *p = Base.xRealloc(P, Size);
    if (p)
        Held += Base.xSize(p) - old;
    return p;
}

int CountedSize(void *P) { return Base.xSize(P); }
int CountedRoundup(int Size) { return Base.xRoundup(Size); }
int CountedInit(void *AppData) { return Base.xInit(AppData); }
void CountedShutdown(void *AppData) { Base.xShutdown(AppData); }

// The library is readied when this library is loaded: tests and other code may
// open a SQLite database through Qt before the program's first own open.
[[maybe_unused]] const bool LibraryPrepared = (PrepareLibrary(), true);

// ------------------------------------------------------------------- guard

// The pragmas that describe an object named by their argument.
bool DescribingPragma(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"table_info", "table_xinfo", "index_list", "index_info", "index_xinfo",
                                           "foreign_key_list", "table_list"};
    return names.contains(Name);
}

// The pragmas that only report a setting when they are given no value (a
// full-text table asks for the page size when it is first read).
bool ReportingPragma(const QByteArray &Name)
{
    static const QSet<QByteArray> names = {"page_size", "page_count", "encoding", "user_version", "application_id",
                                           "schema_version", "data_version", "freelist_count", "foreign_keys",
                                           "function_list", "module_list", "pragma_list", "collation_list",
                                           "database_list", "compile_options"};
    return names.contains(Name);
}

bool IsSchemaTable(const char *Name)
{
    return qstricmp(Name, "sqlite_master") == 0 || qstricmp(Name, "sqlite_schema") == 0
        || qstricmp(Name, "sqlite_temp_master") == 0 || qstricmp(Name, "sqlite_temp_schema") == 0;
}

QString ActionText(int Action, const char *A, const char *B)
{
    const QString a = QString::fromUtf8(A ? A : ""), b = QString::fromUtf8(B ? B : "");
    switch (Action) {
    case SQLITE_FUNCTION: return QStringLiteral("the function %1()").arg(b);
    case SQLITE_PRAGMA: return b.isEmpty() ? QStringLiteral("PRAGMA %1").arg(a) : QStringLiteral("PRAGMA %1 = %2").arg(a, b);
    case SQLITE_INSERT: return QStringLiteral("a change to the table \"%1\" (INSERT)").arg(a);
    case SQLITE_UPDATE: return QStringLiteral("a change to the table \"%1\" (UPDATE)").arg(a);
    case SQLITE_DELETE: return QStringLiteral("a change to the table \"%1\" (DELETE)").arg(a);
    case SQLITE_ATTACH: return QStringLiteral("ATTACH");
    case SQLITE_DETACH: return QStringLiteral("DETACH");
    case SQLITE_TRANSACTION: return QStringLiteral("a transaction (%1)").arg(a);
    case SQLITE_SAVEPOINT: return QStringLiteral("a savepoint");
    case SQLITE_ANALYZE: return QStringLiteral("ANALYZE");
    case SQLITE_REINDEX: return QStringLiteral("REINDEX");
    default: return QStringLiteral("a change to the database's schema");
    }
}

} // namespace

struct TReadOnly::TState {
    sqlite3 *Db = nullptr;
    TState *Outer = nullptr;         // the guard that rules, when this one is nested
    int OldLength = -1;
    qint64 OldCeiling = 0;
    bool OldReached = false;
    QSet<QByteArray> Functions;      // names of the functions that may run, in lower case
    QString Refused;
};

namespace {

QMutex ActiveLock;
QHash<sqlite3 *, TReadOnly::TState *> Active;

// The functions SQLite itself calls harmless, and its own deterministic ones that
// are not for direct use only (on this library the JSON functions are not marked
// harmless yet), every form of a name so; and the MATCH operator, which a
// full-text table answers and which otherwise fails.
QSet<QByteArray> OrdinaryFunctions(sqlite3 *Db)
{
    QSet<QByteArray> yes, no;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(Db, "SELECT name, builtin, flags FROM pragma_function_list", -1, &s, nullptr) == SQLITE_OK) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QByteArray name = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))).toLower();
            const bool builtin = sqlite3_column_int(s, 1) != 0;
            const qint64 flags = sqlite3_column_int64(s, 2);
            const bool ordinary = !(flags & SQLITE_DIRECTONLY)
                && ((flags & SQLITE_INNOCUOUS) || (builtin && (flags & SQLITE_DETERMINISTIC)));
            (ordinary ? yes : no).insert(name);
        }
    }
    sqlite3_finalize(s);
    yes.subtract(no);
    yes.insert("match");
    return yes;
}

int Authorize(void *State, int Action, const char *A, const char *B, const char *, const char *)
{
    auto *s = static_cast<TReadOnly::TState *>(State);
    bool allowed = false;
    switch (Action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        allowed = true;
        break;
    case SQLITE_FUNCTION:
        allowed = B && s->Functions.contains(QByteArray(B).toLower());
        break;
    case SQLITE_PRAGMA:
        allowed = A && (DescribingPragma(QByteArray(A).toLower()) || (!B && ReportingPragma(QByteArray(A).toLower())));
        break;
    case SQLITE_UPDATE:
        // SQLite asks for this when it connects a virtual table (a full-text
        // table, a pragma read as a table) and writes nothing: no statement can
        // change the schema table of a defensive connection.
        allowed = A && IsSchemaTable(A);
        break;
    default:
        break;
    }
    if (allowed)
        return SQLITE_OK;
    s->Refused = ActionText(Action, A, B);
    return SQLITE_DENY;
}

} // namespace

void PrepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &Base) != SQLITE_OK || !Base.xMalloc)
            return;
        sqlite3_mem_methods counted = Base;
        counted.xMalloc = CountedMalloc;
        counted.xFree = CountedFree;
        counted.xRealloc = CountedRealloc;
        counted.xSize = CountedSize;
        counted.xRoundup = CountedRoundup;
        counted.xInit = CountedInit;
        counted.xShutdown = CountedShutdown;
        Counting = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted) == SQLITE_OK;
    });
}

sqlite3 *Handle(const QSqlDatabase &Db)
{
    const QVariant v = Db.isOpen() && Db.driver() ? Db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool Harden(sqlite3 *Db, QString &Error)
{
    if (!Db) {
        Error = QStringLiteral("The SQLite database is not open.");
        return false;
    }
    const struct { int Option, Value; } switches[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},
        {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0},
        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const auto &s : switches) {
        int now = -1;
        if (sqlite3_db_config(Db, s.Option, s.Value, &now) != SQLITE_OK || now != s.Value) {
            Error = QStringLiteral("The SQLite database cannot be opened safely: %1")
                        .arg(QString::fromUtf8(sqlite3_errmsg(Db)));
            return false;
        }
    }
    return true;
}

bool Harden(const QSqlDatabase &Db, QString &Error)
{
    return Harden(Handle(Db), Error);
}

TReadOnly::TReadOnly(const QSqlDatabase &Db) : TReadOnly(Handle(Db)) {}

TReadOnly::TReadOnly(sqlite3 *Db) : FState(new TState)
{
    FState->Db = Db;
    if (!Db)
        return;
    {
        QMutexLocker lock(&ActiveLock);
        if (TState *outer = Active.value(Db)) {
            FState->Outer = outer;
            return;
        }
        Active.insert(Db, FState);
    }
    FState->Functions = OrdinaryFunctions(Db);
    sqlite3_set_authorizer(Db, &Authorize, FState);
    FState->OldLength = sqlite3_limit(Db, SQLITE_LIMIT_LENGTH, ValueLimit);
    FState->OldCeiling = Ceiling;
    FState->OldReached = CeilingReached;
    CeilingReached = false;
    if (Counting && !Ceiling)
        Ceiling = Held + MemoryCeiling;
}

TReadOnly::~TReadOnly()
{
    if (FState->Db && !FState->Outer) {
        sqlite3_set_authorizer(FState->Db, nullptr, nullptr);
        sqlite3_limit(FState->Db, SQLITE_LIMIT_LENGTH, FState->OldLength);
        Ceiling = FState->OldCeiling;
        CeilingReached = FState->OldReached;
        QMutexLocker lock(&ActiveLock);
        Active.remove(FState->Db);
    }
    delete FState;
}

QString TReadOnly::Refusal() const
{
    const TState *s = FState->Outer ? FState->Outer : FState;
    return s->Refused.isEmpty() ? QString()
                                : QStringLiteral("Only a statement that reads can be used here: it asks for %1.").arg(s->Refused);
}

QString TReadOnly::Explain(int Code, const QString &Message) const
{
    if (!FState->Db)
        return Message;
    switch (Code & 0xff) {
    case SQLITE_AUTH:
    case SQLITE_ERROR:   // a function refused fails the statement as an error
        if (const QString r = Refusal(); !r.isEmpty())
            return r;
        break;
    case SQLITE_TOOBIG:
        return TooBigText();
    case SQLITE_NOMEM:
        if (CeilingReached)
            return NoMemoryText();
        break;
    default:
        break;
    }
    return Message;
}

TDescribing::TDescribing(const QSqlDatabase &Db) : FDb(Handle(Db))
{
    if (FDb)
        sqlite3_db_config(FDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1, nullptr);
}

TDescribing::~TDescribing()
{
    if (FDb)
        sqlite3_db_config(FDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

QString TooBigText()
{
    return QStringLiteral("A value of the statement is longer than %1 MB: it cannot be read here.").arg(ValueLimit / (1024 * 1024));
}

QString NoMemoryText()
{
    return QStringLiteral("The statement needs more than %1 MB of memory: it cannot be read here.").arg(MemoryCeiling / (1024 * 1024));
}

} // namespace SQLiteSafety
