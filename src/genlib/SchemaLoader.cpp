#include "genlib/SchemaLoader.h"
#include "genlib/EngineStatement.h"
#include "genlib/AdoTypes.h"
#include "genlib/DbConnect.h"
#include "genlib/OdbcApi.h"
#include "genlib/SchemaForeignKeys.h"
#include "genlib/SQLiteSafety.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlRecord>
#include <sqlite3.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <numeric>
#include <span>
#include <thread>

// Catalog reading per engine. Each engine answers with a fixed number of
// catalog queries for the whole database: SQLite 2 (and one per two hundred
// view columns computed from expressions), PostgreSQL 3, MariaDB 3 (and one per
// hundred views, one per view it cannot open), Oracle 2; through ODBC two catalog calls
// plus two catalog queries when the engine behind the data source is SQLite
// (and, as directly, one per two hundred columns without a declared type; one
// per object when a view SQLite cannot read fails the catalog call),
// PostgreSQL or MariaDB/MySQL. Only for other ODBC engines are the keys read
// with one SQLPrimaryKeys call per table, the ODBC API having no whole-database
// form of it.

namespace {

std::atomic<int> TypingDeadline{DefaultViewTypingDeadlineMs};

// The time left of the typing of one database's views, counted from its start.
class TTypingClock {
public:
    TTypingClock() : FMs(ViewTypingDeadlineMs()), FStart(std::chrono::steady_clock::now()) {}
    int LeftMs() const
    {
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FStart);
        return int(qMax<qint64>(0, FMs - spent.count()));
    }
    int Ms() const { return FMs; }

private:
    int FMs;
    std::chrono::steady_clock::time_point FStart;
};

// The views the typing stopped are marked and named once in the schema's notes.
void NoteUntyped(TSchema &Schema, const QStringList &Stopped, int Milliseconds)
{
    if (Stopped.isEmpty())
        return;
    for (TSchemaTable &t : Schema.Tables)
        if (Stopped.contains(t.Name))
            t.Untyped = true;
    Schema.Notes << UntypedViewsText(Stopped, Milliseconds);
}

// Requests above this many names load everything and filter here, so the
// statement never runs into a driver's limit on bound values.
constexpr int MaxBoundNames = 1000;

struct TFilter {
    const QStringList *Names = nullptr;   // null: everything
    bool InSql() const { return Names && Names->size() <= MaxBoundNames; }
    bool Accept(const QString &Name) const
    {
        return !Names || Names->contains(Name);
    }
    // "?, ?, ?" for the names.
    QString Placeholders() const
    {
        QStringList marks;
        for (qsizetype i = 0; i < Names->size(); ++i)
            marks << QStringLiteral("?");
        return marks.join(QStringLiteral(", "));
    }
    void Bind(QSqlQuery &Q) const
    {
        for (const QString &n : *Names)
            Q.addBindValue(n);
    }
};

// After a row loop: true when the rows ended because there were no more, false
// (with the driver's message) when reading them failed part-way.
bool Drained(const QSqlQuery &Q, QString &Error)
{
    if (Q.lastError().type() == QSqlError::NoError)
        return true;
    Error = DbErrorText(Q.lastError());
    return false;
}

void SetField(TSchemaField &F, const TAdoTypeInfo &T)
{
    F.AdoType = T.AdoType;
    F.Size = T.Size;
    F.Precision = T.Precision;
    F.Scale = T.Scale;
    F.Supported = T.Supported;
    F.Attributes = AdoFieldAttributes(T, F.NotNull, F.PrimaryKey, F.AutoIncrement);
    if (F.Generated)
        F.Attributes &= ~(Ado::adFldUpdatable | Ado::adFldUnknownUpdatable);
}

void SortTables(TSchema &Schema)
{
    std::stable_sort(Schema.Tables.begin(), Schema.Tables.end(), [](const TSchemaTable &a, const TSchemaTable &b) {
        const int c = a.Name.compare(b.Name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.Name < b.Name;
    });
}

bool CheckAllFound(const TFilter &Filter, const TSchema &Schema, QString &Error)
{
    if (!Filter.Names)
        return true;
    // Names match without regard to case here: some catalogs (MariaDB) compare so.
    QSet<QString> found;
    for (const TSchemaTable &t : Schema.Tables)
        found.insert(t.Name.toCaseFolded());
    QStringList missing;
    for (const QString &n : *Filter.Names)
        if (!found.contains(n.toCaseFolded()))
            missing << n;
    if (missing.isEmpty())
        return true;
    Error = missing.size() == 1 ? QStringLiteral("The table or view \"%1\" does not exist.").arg(missing.first())
                                : QStringLiteral("These tables or views do not exist: %1.").arg(missing.join(QStringLiteral(", ")));
    return false;
}

// A statement without bound values, its rows read forward: the PostgreSQL driver
// hands them over as they come only for such a statement.
bool ExecUnbound(QSqlQuery &Q, const QString &Sql, QString &Error)
{
    Q.setForwardOnly(true);
    ServerWatch::TWatch::NextCall();
    if (!Q.exec(Sql)) {
        Error = DbErrorText(Q.lastError());
        return false;
    }
    return true;
}

// Text as a PostgreSQL string literal, quoted and escaped by the connection's
// driver for the server's own setting of backslashes.
QString PostgreSqlLiteral(const QSqlDatabase &Db, const QString &Text)
{
    QSqlField f(QString(), QMetaType(QMetaType::QString));
    f.setValue(Text);
    return Db.driver()->formatValue(f);
}

bool Exec(QSqlQuery &Q, const QString &Sql, QString &Error, const TFilter *Filter = nullptr, const QStringList &Leading = {})
{
    Q.setForwardOnly(true);
    if (!Q.prepare(Sql)) {
        Error = DbErrorText(Q.lastError());
        return false;
    }
    for (const QString &v : Leading)
        Q.addBindValue(v);
    if (Filter && Filter->InSql())
        Filter->Bind(Q);
    ServerWatch::TWatch::NextCall();
    if (!Q.exec()) {
        Error = DbErrorText(Q.lastError());
        return false;
    }
    return true;
}

// Collects a catalog's rows into the schema: the columns gather in one list used
// over and over and move to lists of their tables' sizes a few hundred tables at
// a time (allocations of that size between the rows' many small ones cost more
// than the rows, and lists that grow row by row more still).
class TTableBuilder {
public:
    // Batch: the tables whose columns gather before they move to their lists.
    explicit TTableBuilder(TSchema &Schema, qsizetype Batch = 512) : FSchema(Schema), FBatch(Batch) {}
    // Appends a table; the columns added next are its.
    void AddTable(TSchemaTable &&Table)
    {
        if (FCounts.size() == FBatch)
            Flush();
        FSchema.Tables.append(std::move(Table));
        FCounts.append(0);
    }
    bool HasTable() const { return !FCounts.isEmpty(); }
    void AddField(TSchemaField &&Field)
    {
        FGathered.append(std::move(Field));
        ++FCounts.last();
    }
    // Gives the tables added so far their columns.
    void Flush()
    {
        qsizetype from = 0;
        const qsizetype first = FSchema.Tables.size() - FCounts.size();
        for (qsizetype i = 0; i < FCounts.size(); ++i) {
            QList<TSchemaField> &to = FSchema.Tables[first + i].Fields;
            to.reserve(to.size() + FCounts[i]);
            for (qsizetype k = from; k < from + FCounts[i]; ++k)
                to.append(std::move(FGathered[k]));
            from += FCounts[i];
        }
        FGathered.clear();
        FCounts.clear();
    }

private:
    TSchema &FSchema;
    const qsizetype FBatch;
    QList<TSchemaField> FGathered;
    QList<qsizetype> FCounts;   // columns of each table not yet given its list
};

// ------------------------------------------------------------------- SQLite

// The tables SQLite keeps for its virtual tables (the index of a full-text
// table ...); an SQLite before 3.37 has no pragma_table_list and fails it.
constexpr auto SQLiteShadowTablesSql = "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'shadow'";

// The SELECT of "CREATE [TEMP] VIEW [IF NOT EXISTS] name [(columns)] AS select".
QString SelectOfCreateView(const QString &Sql)
{
    const qsizetype n = Sql.size();
    int depth = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Sql.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && Sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && Sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && Sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = Sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            ++i;
            while (i < n) {
                if (Sql.at(i) == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && Sql.at(i + 1) == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            ++i;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i + 1 < n
                 && (Sql.at(i + 1) == QLatin1Char('S') || Sql.at(i + 1) == QLatin1Char('s'))) {
            const bool startOk = i == 0 || !(Sql.at(i - 1).isLetterOrNumber() || Sql.at(i - 1) == QLatin1Char('_'));
            const bool endOk = i + 2 >= n || !(Sql.at(i + 2).isLetterOrNumber() || Sql.at(i + 2) == QLatin1Char('_'));
            if (startOk && endOk)
                return Sql.mid(i + 2).trimmed();
        }
        ++i;
    }
    return Sql.trimmed();
}

// Declared types repeat across a database: map each distinct one once.
using TTypeCache = QHash<QString, TAdoTypeInfo>;

const TAdoTypeInfo &SQLiteType(TTypeCache &Cache, const QString &Declared)
{
    auto it = Cache.find(Declared);
    if (it == Cache.end())
        it = Cache.insert(Declared, AdoTypeFromSQLite(Declared));
    return *it;
}

// Texts read row after row as shared texts: most databases repeat a few column
// names (id, name, created ...) and declared types over many tables, and each
// distinct text is held once. A text is found by its bytes, so a repeated one
// makes no text at all; one that is not plain ASCII gets a text of its own.
class TSharedTexts {
public:
    QString Text(QLatin1StringView Utf8)
    {
        size_t h = 0;
        for (const char c : Utf8) {
            if (uchar(c) >= 0x80)
                return QString::fromUtf8(Utf8.data(), Utf8.size());
            h = h * 31 + uchar(c);
        }
        if (FTexts.size() * 2 >= FSlots.size())
            Grow();
        const size_t mask = FSlots.size() - 1;
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            const int i = FSlots[at];
            if (i < 0) {
                FSlots[at] = int(FTexts.size());
                FTexts.append(QString::fromLatin1(Utf8));
                return FTexts.last();
            }
            if (FTexts[i] == Utf8)
                return FTexts[i];
        }
    }

private:
    void Grow()
    {
        FSlots.assign(std::max<size_t>(64, FSlots.size() * 2), -1);
        const size_t mask = FSlots.size() - 1;
        for (int i = 0; i < FTexts.size(); ++i) {
            size_t h = 0;
            for (const QChar c : std::as_const(FTexts[i]))
                h = h * 31 + c.unicode();
            size_t at = h & mask;
            while (FSlots[at] >= 0)
                at = (at + 1) & mask;
            FSlots[at] = i;
        }
    }

    std::vector<int> FSlots;   // index into FTexts, -1 when free
    QList<QString> FTexts;
};

// What the column reader keeps across its statements: each distinct column
// name and declared type as one shared text (found by its UTF-8 bytes, so a
// row makes no text for it), the tables stored WITHOUT ROWID, and the tables
// whose CREATE text says DESC or ROWID otherwise (a column's "INTEGER PRIMARY
// KEY DESC" is a key of its own, not the rowid; WITHOUT and ROWID may stand on
// two lines). Virtual: a table read is a virtual one (only those keep shadow
// tables).
struct TSQLiteReading {
    TSharedTexts Names;
    TSharedTexts Declared;
    bool Virtual = false;
    QSet<QString> WithoutRowid;
    QSet<QString> MaybeKeyNotRowid;
};

// KeyNotRowid: the table has no rowid, or keeps its key apart from it.
void FinishSQLiteTable(TSchemaTable &T, bool KeyNotRowid, TTypeCache &Cache)
{
    int pkCount = 0;
    for (const TSchemaField &f : T.Fields)
        if (f.PrimaryKey)
            ++pkCount;
    for (TSchemaField &f : T.Fields) {
        // A sole INTEGER PRIMARY KEY is the rowid: SQLite numbers it itself.
        f.AutoIncrement = !T.IsView && !KeyNotRowid && pkCount == 1 && f.PrimaryKey
            && f.NativeType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        if (f.AutoIncrement)
            f.NotNull = true;
        SetField(f, SQLiteType(Cache, f.NativeType));
    }
}

sqlite3 *SQLiteHandle(const QSqlDatabase &Db)
{
    return SQLiteSafety::Handle(Db);
}

QString SQLiteMessage(sqlite3 *Db)
{
    const QString m = QString::fromUtf8(sqlite3_errmsg(Db)).trimmed();
    return m.isEmpty() ? QStringLiteral("Unknown database error.") : m;
}

// A statement of the catalog read, on the connection's handle, its values bound
// in order.
class TSQLiteStatement {
public:
    TSQLiteStatement(sqlite3 *Db, const QString &Sql, const QStringList &Values, QString &Error) : FDb(Db)
    {
        if (!Db) {
            Error = QStringLiteral("The SQLite database is not open.");
            return;
        }
        const QByteArray sql = Sql.toUtf8();
        if (sqlite3_prepare_v2(Db, sql.constData(), int(sql.size()), &FStmt, nullptr) != SQLITE_OK) {
            Error = SQLiteMessage(Db);
            sqlite3_finalize(FStmt);
            FStmt = nullptr;
            return;
        }
        for (qsizetype i = 0; i < Values.size(); ++i) {
            const QByteArray v = Values[i].toUtf8();
            if (sqlite3_bind_text(FStmt, int(i + 1), v.constData(), int(v.size()), SQLITE_TRANSIENT) != SQLITE_OK) {
                Error = SQLiteMessage(Db);
                sqlite3_finalize(FStmt);
                FStmt = nullptr;
                return;
            }
        }
    }
    ~TSQLiteStatement() { sqlite3_finalize(FStmt); }
    TSQLiteStatement(const TSQLiteStatement &) = delete;
    TSQLiteStatement &operator=(const TSQLiteStatement &) = delete;
    bool Ok() const { return FStmt != nullptr; }
    sqlite3_stmt *Handle() const { return FStmt; }
    sqlite3 *Db() const { return FDb; }

private:
    sqlite3 *FDb;
    sqlite3_stmt *FStmt = nullptr;
};

// Text holds Word (any letter case) as a word of its own, not as part of a
// name ("DESC" in "description" does not count).
bool SaysWord(QLatin1StringView Text, QLatin1StringView Word)
{
    const auto isNamePart = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') || C == '_'; };
    for (qsizetype at = Text.indexOf(Word, 0, Qt::CaseInsensitive); at >= 0;
         at = Text.indexOf(Word, at + 1, Qt::CaseInsensitive)) {
        const qsizetype end = at + Word.size();
        if ((at == 0 || !isNamePart(Text.at(at - 1).toLatin1())) && (end == Text.size() || !isNamePart(Text.at(end).toLatin1())))
            return true;
    }
    return false;
}

// A table's CREATE text makes a virtual table (SQLite keeps the leading words
// as "CREATE VIRTUAL TABLE").
bool SaysVirtual(QLatin1StringView Create)
{
    return Create.startsWith(QLatin1StringView("CREATE VIRTUAL"), Qt::CaseInsensitive);
}

QLatin1StringView SQLiteBytes(sqlite3_stmt *S, int Column)
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(S, Column));
    return QLatin1StringView(text, text ? sqlite3_column_bytes(S, Column) : 0);
}

QString SQLiteText(sqlite3_stmt *S, int Column)
{
    const QLatin1StringView b = SQLiteBytes(S, Column);
    return QString::fromUtf8(b.data(), b.size());
}

// Reads rows of (name, type, sql, cid, column, decltype, notnull, default, pk,
// hidden), the first three on an object's first row only (hidden 2 and 3 mark a
// generated column; the statements leave out 1, a virtual table's hidden column);
// false when reading failed part-way. Equal names and declared types share one text each.
bool ReadSQLiteRows(const TSQLiteStatement &Q, TSchema &Schema, TSQLiteReading &Reading, QString &Error)
{
    sqlite3_stmt *s = Q.Handle();
    // A row leaves no allocation behind but its column's name, so a few tables
    // at a time keep the gathered columns in the cache.
    TTableBuilder builder(Schema, 16);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        // An object's columns come together from number 0: its name, kind and
        // CREATE text ride on that first row only.
        if (!builder.HasTable() || sqlite3_column_int(s, 3) == 0) {
            TSchemaTable t;
            t.Name = SQLiteText(s, 0);
            t.IsView = SQLiteBytes(s, 1) == QLatin1StringView("view");
            if (t.IsView)
                t.ViewSql = SelectOfCreateView(SQLiteText(s, 2));
            else {
                const QLatin1StringView create = SQLiteBytes(s, 2);
                Reading.Virtual = Reading.Virtual || SaysVirtual(create);
                if (create.contains(QLatin1StringView("WITHOUT ROWID"), Qt::CaseInsensitive))
                    Reading.WithoutRowid.insert(t.Name);
                else if (SaysWord(create, QLatin1StringView("DESC")) || SaysWord(create, QLatin1StringView("ROWID")))
                    Reading.MaybeKeyNotRowid.insert(t.Name);
            }
            builder.AddTable(std::move(t));
        }
        TSchemaField f;
        f.Name = Reading.Names.Text(SQLiteBytes(s, 4));
        f.NativeType = Reading.Declared.Text(SQLiteBytes(s, 5));
        f.NotNull = sqlite3_column_int(s, 6) != 0;
        if (sqlite3_column_type(s, 7) != SQLITE_NULL)
            f.DefaultValue = SQLiteText(s, 7);
        f.PrimaryKey = sqlite3_column_int(s, 8) > 0;
        f.Generated = sqlite3_column_int(s, 9) >= 2;
        builder.AddField(std::move(f));
    }
    builder.Flush();
    if (rc == SQLITE_DONE)
        return true;
    Error = SQLiteMessage(Q.Db());
    return false;
}

// A view's column computed from an expression, and a table's column declared
// without a type, has no declared type: it gets the type of the first value it
// holds that is not null among the object's first 1,000 rows, TEXT when there
// is none. A large table or view is never read through: a column that is null
// in every row of a view over millions of rows would otherwise make SQLite
// compute the whole view to find no value. The rows of each object are read
// once for all its open columns (SQLite keeps a named row set used more than
// once), so a view that aggregates is computed once, not once per column.
// One statement answers for many columns; an object whose first rows SQLite
// cannot compute leaves its own columns TEXT. Ask runs a statement
// and gives its one row's values, false when it fails: the same probes serve a
// direct connection and one through ODBC. Returns the fields it typed.
// Empty or blanks only; makes no text.
bool IsBlank(const QString &S)
{
    return std::all_of(S.cbegin(), S.cend(), [](QChar C) { return C.isSpace(); });
}

QList<TSchemaField *> TypeSQLiteExpressions(TSchema &Schema, const std::function<bool(const QString &, QStringList &)> &Ask,
                                            const std::function<void(const QString &)> &Unread = {})
{
    constexpr int Batch = 200;   // well below SQLite's limit on result columns
    // The first rows of one object, named for the statement, with a probe per open column.
    struct TRowSet {
        QString Object;
        QString Sql;
        QStringList Probes;
        QList<TSchemaField *> Fields;
    };
    QList<TRowSet> batch;
    QList<TSchemaField *> typed;
    qsizetype probeCount = 0;
    // Types the columns of Sets by one statement; false when it fails.
    const auto ask = [&](std::span<const TRowSet> Sets) {
        QStringList rowSets, probes;
        for (const TRowSet &r : Sets) {
            rowSets << r.Sql;
            probes << r.Probes;
        }
        QStringList kinds;
        if (!Ask(QStringLiteral("WITH ") + rowSets.join(QStringLiteral(", ")) + QStringLiteral(" SELECT ") +
                     probes.join(QStringLiteral(", ")),
                 kinds))
            return false;
        qsizetype i = 0;
        for (const TRowSet &r : Sets)
            for (TSchemaField *f : r.Fields) {
                const QString kind = kinds.value(i++);
                f->NativeType = kind == QLatin1String("integer") ? QStringLiteral("INTEGER")
                                : kind == QLatin1String("real")  ? QStringLiteral("REAL")
                                : kind == QLatin1String("blob")  ? QStringLiteral("BLOB")
                                                                 : QStringLiteral("TEXT");
            }
        return true;
    };
    const auto run = [&] {
        if (batch.isEmpty())
            return;
        // A statement fails as a whole: an object whose rows SQLite cannot compute
        // (a malformed JSON text under json_extract ...) is then read alone, so the
        // others keep the types their values give.
        if (!ask(batch))
            for (const TRowSet &r : std::as_const(batch))
                if (batch.size() == 1 || !ask(std::span<const TRowSet>(&r, 1))) {
                    for (TSchemaField *f : r.Fields)
                        f->NativeType = QStringLiteral("TEXT");
                    if (Unread)
                        Unread(r.Object);
                }
        for (const TRowSet &r : std::as_const(batch))
            typed << r.Fields;
        batch.clear();
        probeCount = 0;
    };
    QStringList columns;
    TRowSet open;
    const auto addRowSet = [&](const QString &Object, const QString &Name) {
        if (columns.isEmpty())
            return;
        open.Object = Name;
        QStringList aliases;
        for (qsizetype i = 0; i < columns.size(); ++i)
            aliases << QStringLiteral("c%1").arg(i);
        open.Sql = QStringLiteral("r%1(%2) AS (SELECT %3 FROM %4 LIMIT 1000)")
                       .arg(batch.size())
                       .arg(aliases.join(QStringLiteral(", ")), columns.join(QStringLiteral(", ")), Object);
        batch << std::move(open);
        open = TRowSet();
        columns.clear();
    };
    for (TSchemaTable &t : Schema.Tables) {
        if (!t.Error.isEmpty())
            continue;
        const QString object = QuoteIdentifier(TDbEngine::SQLite, t.Name);
        for (TSchemaField &f : t.Fields) {
            if (!IsBlank(f.NativeType))
                continue;
            open.Probes << QStringLiteral("(SELECT typeof(c%1) FROM r%2 WHERE c%1 IS NOT NULL LIMIT 1)")
                               .arg(columns.size())
                               .arg(batch.size());
            open.Fields << &f;
            columns << QuoteIdentifier(TDbEngine::SQLite, f.Name);
            if (++probeCount == Batch) {
                addRowSet(object, t.Name);
                run();
            }
        }
        addRowSet(object, t.Name);
    }
    run();
    return typed;
}

// Each statement has the deadline of statements a project's content makes the
// program run, and may only read (SQLiteSafety): a view whose first rows take
// longer (a recursive query without end), or that would do more than read,
// keeps its computed columns TEXT. Returns the objects the deadline stopped.
// All of them together have the typing deadline (ViewTypingDeadlineMs): once it
// has passed, no statement runs, and the views left keep their columns TEXT.
QStringList TypeSQLiteExpressions(const QSqlDatabase &Db, TSchema &Schema, QList<TSchemaField *> *Typed = nullptr)
{
    SQLiteSafety::TReadOnly guard(Db);
    EngineStatement::TDeadline deadline(Db);
    const TTypingClock clock;
    bool late = false;
    QStringList stopped;
    const QList<TSchemaField *> typed = TypeSQLiteExpressions(
        Schema,
        [&](const QString &Sql, QStringList &Kinds) {
            const int left = clock.LeftMs();
            late = left <= 0;
            if (late)
                return false;
            QSqlQuery q(Db);
            q.setForwardOnly(true);
            deadline.Restart(left);
            if (!q.exec(Sql) || !q.next()) {
                late = deadline.Passed();
                return false;
            }
            for (int i = 0, n = q.record().count(); i < n; ++i)
                Kinds << q.value(i).toString();
            return true;
        },
        [&](const QString &Object) {
            if (late && !stopped.contains(Object))
                stopped << Object;
        });
    if (Typed)
        *Typed = typed;
    return stopped;
}

// The shadow tables of the file are not the user's.
void DropSQLiteShadowTables(const QSqlDatabase &Db, TSchema &Schema)
{
    const QSet<QString> shadow = SQLiteShadowTables(Db);
    if (!shadow.isEmpty())
        Schema.Tables.erase(std::remove_if(Schema.Tables.begin(), Schema.Tables.end(),
                                           [&](const TSchemaTable &t) { return !t.IsView && shadow.contains(t.Name); }),
                            Schema.Tables.end());
}

// The columns of every object of Kind ("table" or "view") the filter takes, each
// object's rows together and in order: the join needs no ORDER BY (and no sort);
// the CREATE text rides on the first column only. With One, of the object named
// by the last bound value.
QString SQLiteColumnsSql(const QString &Kind, const TFilter &Filter, bool One = false)
{
    return QStringLiteral(
               "SELECT CASE WHEN p.cid = 0 THEN m.name END, CASE WHEN p.cid = 0 THEN m.type END, CASE WHEN p.cid = 0 THEN m.sql END, "
               "p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden "
               "FROM sqlite_master AS m JOIN pragma_table_xinfo(m.name) AS p "
               "WHERE m.type = '%1' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND p.hidden <> 1%2")
        .arg(Kind, One                ? QStringLiteral(" AND m.name = ?")
                   : Filter.InSql() ? QStringLiteral(" AND m.name IN (%1)").arg(Filter.Placeholders())
                                    : QString());
}

// Reads the objects of Kind. One object SQLite cannot read fails the joined
// statement (a view naming a dropped table, a virtual table of a module this
// SQLite lacks, such as one a spatial or vector extension made): then each
// object is read by itself, so the others load and it is listed with SQLite's
// message. False only when the catalog itself cannot be read.
bool ReadSQLiteObjects(const QSqlDatabase &Db, const QString &Kind, const TFilter &Filter, TSchema &Schema,
                       TSQLiteReading &Reading, QString &Error)
{
    sqlite3 *handle = SQLiteHandle(Db);
    const SQLiteSafety::TDescribing describing(Db);
    const QStringList bound = Filter.InSql() ? *Filter.Names : QStringList();
    const qsizetype before = Schema.Tables.size();
    {
        QString joinedError;
        TSQLiteStatement q(handle, SQLiteColumnsSql(Kind, Filter), bound, joinedError);
        if (q.Ok() && ReadSQLiteRows(q, Schema, Reading, joinedError))
            return true;
        if (!q.Ok() && !handle) {
            Error = joinedError;
            return false;
        }
    }
    Schema.Tables.resize(before);
    QSqlQuery q(Db);
    if (!q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                  "ORDER BY name"))) {
        Error = DbErrorText(q.lastError());
        return false;
    }
    q.addBindValue(Kind);
    if (!q.exec()) {
        Error = DbErrorText(q.lastError());
        return false;
    }
    QList<QPair<QString, QString>> objects;
    while (q.next())
        objects.append({q.value(0).toString(), q.value(1).toString()});
    if (!Drained(q, Error))
        return false;
    const bool view = Kind == QLatin1String("view");
    for (const auto &o : objects) {
        if (!Filter.Accept(o.first))
            continue;
        Reading.Virtual = Reading.Virtual || (!view && SaysVirtual(QLatin1StringView(o.second.toUtf8())));
        QString oneError;
        const qsizetype at = Schema.Tables.size();
        TSQLiteStatement one(handle, SQLiteColumnsSql(Kind, Filter, true), {o.first}, oneError);
        if (!one.Ok() || !ReadSQLiteRows(one, Schema, Reading, oneError))
            Schema.Tables.resize(at);
        if (Schema.Tables.size() == at) {
            TSchemaTable t;
            t.Name = o.first;
            t.IsView = view;
            if (view)
                t.ViewSql = SelectOfCreateView(o.second);
            t.Error = oneError.isEmpty() ? QStringLiteral("The %1 has no columns.").arg(Kind) : oneError;
            Schema.Tables.append(t);
        }
    }
    return true;
}

bool LoadSQLite(const QSqlDatabase &Db, const TFilter &Filter, TSchema &Schema, QString &Error)
{
    // Read straight through the connection's handle: no value of a row is kept
    // twice, and text is read as the file stores it.
    TSQLiteReading reading;
    if (!ReadSQLiteObjects(Db, QStringLiteral("table"), Filter, Schema, reading, Error))
        return false;
    // A file without virtual tables has no shadow tables. Named objects are
    // asked about in any case: a shadow table may be named without its own.
    if (reading.Virtual || Filter.Names)
        DropSQLiteShadowTables(Db, Schema);
    if (!ReadSQLiteObjects(Db, QStringLiteral("view"), Filter, Schema, reading, Error))
        return false;
    if (!Filter.InSql() && Filter.Names)
        Schema.Tables.erase(std::remove_if(Schema.Tables.begin(), Schema.Tables.end(),
                                           [&](const TSchemaTable &t) { return !Filter.Accept(t.Name); }),
                            Schema.Tables.end());
    NoteUntyped(Schema, TypeSQLiteExpressions(Db, Schema), ViewTypingDeadlineMs());
    // Of the tables that may say so, SQLite tells which keep their key in an
    // index of its own: that key is no rowid and is not numbered.
    QSet<QString> keyNotRowid;
    if (!reading.MaybeKeyNotRowid.isEmpty()) {
        QSqlQuery q(Db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("SELECT 1 FROM pragma_index_list(?) WHERE origin = 'pk'"))) {
            Error = DbErrorText(q.lastError());
            return false;
        }
        for (const QString &name : std::as_const(reading.MaybeKeyNotRowid)) {
            q.bindValue(0, name);
            if (!q.exec()) {
                Error = DbErrorText(q.lastError());
                return false;
            }
            if (q.next())
                keyNotRowid.insert(name);
            q.finish();
        }
    }
    TTypeCache cache;
    for (TSchemaTable &t : Schema.Tables)
        FinishSQLiteTable(t, reading.WithoutRowid.contains(t.Name) || keyNotRowid.contains(t.Name), cache);
    return true;
}

// --------------------------------------------------------------- PostgreSQL

} // namespace

QSet<QString> SQLiteShadowTables(const QSqlDatabase &Db, bool *Answered)
{
    QSet<QString> shadow;
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    const bool answered = q.exec(QLatin1String(SQLiteShadowTablesSql));
    if (answered)
        while (q.next())
            shadow.insert(q.value(0).toString());
    if (Answered)
        *Answered = answered;
    return shadow;
}

// Puts the tables read from First on in the order of their names, as the server
// orders them (byte by byte), and each table's columns in the order of their
// numbers (AttNums: the numbers of each table's columns as they were read).
void SortPostgreSqlRead(TSchema &Schema, qsizetype First, const QList<QList<int>> &AttNums)
{
    for (qsizetype i = 0; i < AttNums.size(); ++i) {
        const QList<int> &nums = AttNums[i];
        if (std::is_sorted(nums.cbegin(), nums.cend()))
            continue;
        QList<qsizetype> order(nums.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return nums[a] < nums[b]; });
        QList<TSchemaField> &fields = Schema.Tables[First + i].Fields;
        QList<TSchemaField> sorted;
        sorted.reserve(fields.size());
        for (const qsizetype k : order)
            sorted.append(std::move(fields[k]));
        fields = std::move(sorted);
    }
    const qsizetype count = Schema.Tables.size() - First;
    QList<QByteArray> names(count);
    for (qsizetype i = 0; i < count; ++i)
        names[i] = Schema.Tables[First + i].Name.toUtf8();
    QList<qsizetype> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return names[a] < names[b]; });
    bool already = true;
    for (qsizetype i = 0; i < count && already; ++i)
        already = order[i] == i;
    if (already)
        return;
    QList<TSchemaTable> sorted;
    sorted.reserve(count);
    for (const qsizetype k : order)
        sorted.append(std::move(Schema.Tables[First + k]));
    Schema.Tables.resize(First);
    Schema.Tables.append(std::move(sorted));
}

bool SQLiteQueryColumns(const QSqlDatabase &Db, const QString &Sql, QList<TSchemaField> &Fields, QString &Error, bool *Stopped)
{
    Fields.clear();
    if (Stopped)
        *Stopped = false;
    sqlite3 *handle = SQLiteHandle(Db);
    if (!handle) {
        Error = QStringLiteral("The SQLite database is not open.");
        return false;
    }
    SQLiteSafety::TReadOnly guard(handle);
    EngineStatement::TDeadline deadline(Db);
    sqlite3_stmt *raw = nullptr;
    if (!EngineStatement::PrepareOne(handle, Sql, raw, Error)) {
        Error = guard.Explain(sqlite3_errcode(handle), Error);
        if (Stopped)
            *Stopped = !guard.Refusal().isEmpty();
        return false;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> s(raw, &sqlite3_finalize);
    if (!sqlite3_stmt_readonly(s.get())) {
        Error = QStringLiteral("Only a statement that reads can be used here.");
        if (Stopped)
            *Stopped = true;
        return false;
    }
    QList<TSchemaField> fields;
    QList<int> open;   // the columns without a declared type
    for (int i = 0, n = sqlite3_column_count(s.get()); i < n; ++i) {
        TSchemaField &f = fields.emplace_back();
        f.Name = QString::fromUtf8(sqlite3_column_name(s.get(), i));
        f.NativeType = QString::fromUtf8(sqlite3_column_decltype(s.get(), i));
        if (IsBlank(f.NativeType))
            open << i;
    }
    constexpr int FirstRows = 1000;
    int rc = SQLITE_ROW;
    for (int row = 0; row < FirstRows && !open.isEmpty() && (rc = sqlite3_step(s.get())) == SQLITE_ROW; ++row)
        for (auto i = open.begin(); i != open.end();) {
            const int type = sqlite3_column_type(s.get(), *i);
            if (type == SQLITE_NULL) {
                ++i;
                continue;
            }
            fields[*i].NativeType = type == SQLITE_INTEGER ? QStringLiteral("INTEGER")
                                    : type == SQLITE_FLOAT ? QStringLiteral("REAL")
                                    : type == SQLITE_BLOB  ? QStringLiteral("BLOB")
                                                           : QStringLiteral("TEXT");
            i = open.erase(i);
        }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // Rows SQLite cannot compute (a malformed JSON text under json_extract
        // ...) leave the open columns TEXT; a statement stopped is refused.
        const QString message = SQLiteMessage(handle);
        const QString explained = deadline.Passed() ? EngineStatement::DeadlineText() : guard.Explain(rc, message);
        if (explained != message) {
            Error = explained;
            if (Stopped)
                *Stopped = true;
            return false;
        }
    }
    TTypeCache cache;
    for (TSchemaField &f : fields) {
        if (IsBlank(f.NativeType))
            f.NativeType = QStringLiteral("TEXT");
        SetField(f, SQLiteType(cache, f.NativeType));
    }
    Fields = fields;
    return true;
}

QString PostgreSqlIsPartition(const QString &Class)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_inherits part_of JOIN pg_catalog.pg_class part_parent "
                          "ON part_parent.oid = part_of.inhparent WHERE part_of.inhrelid = %1.oid AND part_parent.relkind = 'p')")
        .arg(Class);
}

namespace {

// A domain may be declared over another domain: the columns of such a domain
// take the type, size, NOT NULL and default of the whole chain, down to the
// base type under the last domain. "pg_domains" holds one row per domain of
// the database with what the chain gives it (its own NOT NULL and default
// before those of the domains below); join it as
// "LEFT JOIN pg_domains dom ON dom.oid = t.oid" and the base type as
// "LEFT JOIN pg_catalog.pg_type bt ON bt.oid = dom.base".
const char PostgreSqlDomainsCte[] =
    "WITH RECURSIVE pg_domain_chain(oid, base, typmod, not_null, dflt) AS ("
    "SELECT d.oid, d.typbasetype, d.typtypmod, d.typnotnull, d.typdefault FROM pg_catalog.pg_type d WHERE d.typtype = 'd' "
    "UNION ALL SELECT c.oid, b.typbasetype, CASE WHEN c.typmod = -1 THEN b.typtypmod ELSE c.typmod END, "
    "c.not_null OR b.typnotnull, COALESCE(c.dflt, b.typdefault) "
    "FROM pg_domain_chain c JOIN pg_catalog.pg_type b ON b.oid = c.base AND b.typtype = 'd'), "
    "pg_domains AS (SELECT c.* FROM pg_domain_chain c JOIN pg_catalog.pg_type b ON b.oid = c.base AND b.typtype <> 'd') ";

bool LoadPostgreSQL(const QSqlDatabase &Db, const QString &SchemaName, const TFilter &Filter, TSchema &Schema,
                    QString &Error)
{
    const QString nsp = SchemaName.trimmed().isEmpty() ? QStringLiteral("public") : SchemaName.trimmed();
    bool unicode = true;
    int serverVersion = 0;
    {
        QSqlQuery q(Db);
        if (!Exec(q, QStringLiteral("SELECT pg_catalog.pg_encoding_to_char(encoding), "
                                    "pg_catalog.current_setting('server_version_num')::int FROM pg_catalog.pg_database "
                                    "WHERE datname = pg_catalog.current_database()"),
                  Error))
            return false;
        if (q.next()) {
            serverVersion = q.value(1).toInt();
            if (serverVersion > 0)
                Schema.ServerVersion = QString::number(serverVersion);
            const QString enc = q.value(0).toString().toUpper();
            unicode = enc == QLatin1String("UTF8") || enc == QLatin1String("SQL_ASCII");
        }
    }
    const QString filterSql = Filter.InSql() ? QStringLiteral(" AND c.relname IN (%1)").arg(Filter.Placeholders()) : QString();
    {
        QSqlQuery q(Db);
        // A partitioned table is read as one table: its partitions (each a table
        // of the catalog in its own right) hold its rows and are left out.
        // A column's default is looked up by its key, and only for columns that
        // have one: joined, pg_attrdef may be planned as a loop over every default
        // per column while the catalog's statistics lag behind many new tables.
        // A default names no column, so it is deparsed without its table: given
        // the table, the server opens every table of the schema to deparse it
        // (most of the read's time at thousands of tables). A generated column's
        // expression names columns and is no default: it is not read.
        // A column of a domain without a default of its own takes the domain's.
        const QString sql = QLatin1String(PostgreSqlDomainsCte) + QStringLiteral(
            "SELECT c.relname, c.relkind, a.attname, "
            "COALESCE(bt.typname, t.typname), COALESCE(bt.typcategory, t.typcategory), COALESCE(bt.typtype, t.typtype), "
            "CASE WHEN t.typtype = 'd' THEN dom.typmod ELSE a.atttypmod END, "
            "a.attnotnull OR COALESCE(dom.not_null, false), "
            "CASE WHEN %2 THEN NULL WHEN a.atthasdef THEN (SELECT pg_catalog.pg_get_expr(d.adbin, 0) FROM pg_catalog.pg_attrdef d "
            "WHERE d.adrelid = a.attrelid AND d.adnum = a.attnum) ELSE dom.dflt END, a.attidentity, "
            "COALESCE(a.attnum = ANY (i.indkey), false), "
            "pg_catalog.format_type(a.atttypid, a.atttypmod), %2, c.oid::bigint, a.atttypid::bigint, "
            "a.attidentity = 'a', a.attidentity IN ('a', 'd'), a.attnum, c.relnatts "
            "FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
            "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_domains dom ON t.typtype = 'd' AND dom.oid = t.oid "
            "LEFT JOIN pg_catalog.pg_type bt ON bt.oid = dom.base "
            "LEFT JOIN pg_catalog.pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE n.nspname = %4 AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT %3%1")
                                .arg(filterSql,
                                     // Generated columns came with version 12.
                                     serverVersion >= 120000 ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false"),
                                     PostgreSqlIsPartition(QStringLiteral("c")),
                                     // The driver hands over the rows of a statement with bound
                                     // values only once the server has sent the last: the whole
                                     // schema's read names its schema as a literal, escaped by
                                     // the driver, and its rows are taken as they come.
                                     Filter.InSql() ? QStringLiteral("?") : PostgreSqlLiteral(Db, nsp));
        if (Filter.InSql() ? !Exec(q, sql, Error, &Filter, {nsp}) : !ExecUnbound(q, sql, Error))
            return false;
        // The rows come in the server's own order, as it reads them: sorting 200,000
        // wide rows took the server longer than reading them, and no row came before
        // the last was read. The tables are put in the order of their names here,
        // and a table's columns in their own order where they came out of it.
        // Rows are told apart by numbers where they can be: the table by its oid,
        // the type by its oid and modifier. Texts are read once per table and per
        // type, and a type met before shares its text and mapping.
        const qsizetype first = Schema.Tables.size();
        QHash<qint64, qsizetype> tableAt;
        QList<QList<int>> attNums;   // of each table read, its columns' numbers as they came
        qint64 current = -1;
        qsizetype at = -1;
        struct TKnownType {
            QString NativeType;
            TAdoTypeInfo Info;
        };
        QHash<QPair<qint64, int>, TKnownType> types;
        while (q.next()) {
            const qint64 table = q.value(13).toLongLong();
            if (table != current) {
                current = table;
                auto found = tableAt.constFind(table);
                if (found == tableAt.constEnd()) {
                    TSchemaTable t;
                    t.Name = q.value(0).toString();
                    t.Schema = nsp;
                    const QString kind = q.value(1).toString();
                    t.IsView = kind == QLatin1String("v") || kind == QLatin1String("m");
                    // Dropped columns count too: this is the most the table can have.
                    const int most = q.value(18).toInt();
                    t.Fields.reserve(most);
                    Schema.Tables.append(std::move(t));
                    attNums.append(QList<int>());
                    attNums.last().reserve(most);
                    found = tableAt.insert(table, Schema.Tables.size() - 1);
                }
                at = *found;
            }
            TSchemaField f;
            f.Name = q.value(2).toString();
            const int typmod = q.value(6).toInt();
            const QPair<qint64, int> key(q.value(14).toLongLong(), typmod);
            auto known = types.constFind(key);
            if (known == types.constEnd())
                known = types.insert(key, {q.value(11).toString(),
                                           AdoTypeFromPostgreSQL(q.value(3).toString(), q.value(4).toString(),
                                                                 q.value(5).toString(), typmod, unicode)});
            f.NativeType = known->NativeType;
            f.NotNull = q.value(7).toBool();
            // A generated column's expression is kept where defaults are: it is no default.
            // An identity column GENERATED ALWAYS takes no value from a page either:
            // the server refuses one given by INSERT or UPDATE.
            const bool computed = q.value(12).toBool();
            f.Generated = computed || q.value(15).toBool();
            const QVariant dflt = q.value(8);
            f.DefaultValue = dflt.isNull() || computed ? QString() : dflt.toString();
            f.AutoIncrement = q.value(16).toBool() || f.DefaultValue.startsWith(QLatin1String("nextval("));
            f.PrimaryKey = q.value(10).toBool();
            SetField(f, known->Info);
            Schema.Tables[at].Fields.append(std::move(f));
            attNums[at - first].append(q.value(17).toInt());
        }
        SortPostgreSqlRead(Schema, first, attNums);
        if (!Drained(q, Error))
            return false;
    }
    // No object at all: a schema that is not there (a name typed in other letter
    // case is another schema) is said so rather than read as an empty database.
    if (Schema.Tables.isEmpty()) {
        QSqlQuery q(Db);
        if (!Exec(q, QStringLiteral("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = ?"), Error, nullptr, {nsp}))
            return false;
        if (!q.next()) {
            Error = QStringLiteral("The schema \"%1\" does not exist.").arg(nsp);
            return false;
        }
    }
    // The views' definitions, when there are views.
    if (std::any_of(Schema.Tables.cbegin(), Schema.Tables.cend(), [](const TSchemaTable &t) { return t.IsView; })) {
        QSqlQuery q(Db);
        const QString sql = QStringLiteral(
            "SELECT c.relname, pg_catalog.pg_get_viewdef(c.oid) FROM pg_catalog.pg_class c "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = ? AND c.relkind IN ('v', 'm')%1").arg(filterSql);
        if (!Exec(q, sql, Error, &Filter, {nsp}))
            return false;
        QHash<QString, QString> defs;
        while (q.next())
            defs.insert(q.value(0).toString(), q.value(1).toString().trimmed());
        if (!Drained(q, Error))
            return false;
        for (TSchemaTable &t : Schema.Tables)
            if (t.IsView)
                t.ViewSql = defs.value(t.Name);
    }
    return true;
}

// ------------------------------------------------------------------ MariaDB

// What a second connection reads while the first reads the columns: the tables
// and views in the catalog's order, and the views' definitions.
struct TMySQLObjects {
    bool Ok = false;
    QString Error;
    QList<QPair<QString, bool>> Tables;   // name, is a view
    QHash<QString, QString> ViewSql;
    QSet<QString> Versioned;              // MariaDB's system-versioned tables
};

// MariaDB puts the end of a system-versioned table's period into its primary key
// of its own accord: a computed key column there (MariaDB allows no key on any
// other computed column) is not one of the table's own keys.
void DropSystemTimeKey(TSchemaField &F)
{
    if (!F.Generated || !F.PrimaryKey)
        return;
    F.PrimaryKey = false;
    F.Attributes &= ~Ado::adFldKeyColumn;
}

// The definitions are looked up by name, a hundred views to a statement: the
// server then reads those views alone instead of every table of the database.
void ReadMySQLObjects(const QSqlDatabase &db, const QString &Database, const TFilter &Filter, TMySQLObjects &Out)
{
    Out = TMySQLObjects();
    const QString filterSql = Filter.InSql() ? QStringLiteral(" AND TABLE_NAME IN (%1)").arg(Filter.Placeholders()) : QString();
    QStringList views;
    {
        QSqlQuery q(db);
        if (!Exec(q, QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                    "AND TABLE_TYPE IN ('BASE TABLE', 'VIEW', 'SYSTEM VERSIONED')%1").arg(filterSql),
                  Out.Error, &Filter, {Database}))
            return;
        while (q.next()) {
            const QString type = q.value(1).toString();
            const bool view = type == QLatin1String("VIEW");
            Out.Tables.append({q.value(0).toString(), view});
            if (type == QLatin1String("SYSTEM VERSIONED"))
                Out.Versioned.insert(q.value(0).toString());
            if (view)
                views << Out.Tables.last().first;
        }
        if (!Drained(q, Out.Error))
            return;
    }
    constexpr qsizetype Chunk = 100;
    for (qsizetype i = 0; i < views.size(); i += Chunk) {
        const QStringList part = views.mid(i, Chunk);
        QStringList selects;
        QStringList values;
        for (const QString &v : part) {
            selects << QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS "
                                      "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?");
            values << Database << v;
        }
        QSqlQuery q(db);
        if (!Exec(q, selects.join(QStringLiteral(" UNION ALL ")), Out.Error, nullptr, values))
            return;
        while (q.next())
            Out.ViewSql.insert(q.value(0).toString(), q.value(1).toString().trimmed());
        if (!Drained(q, Out.Error))
            return;
    }
    Out.Ok = true;
}

void ReadMySQLObjects(const TDbOpenParams &P, const QString &Database, const TFilter &Filter, TMySQLObjects &Out)
{
    TDbHandle h;
    if (!OpenDatabase(P, h, Out.Error))
        return;
    const TCatalogWatch watch(h);
    ReadMySQLObjects(h.Database(), Database, Filter, Out);
    if (watch.Cut(Out.Error))
        Out.Ok = false;
}

} // namespace

int ViewTypingDeadlineMs()
{
    return TypingDeadline.load();
}

void SetViewTypingDeadlineMs(int Milliseconds)
{
    TypingDeadline = Milliseconds > 0 ? Milliseconds : DefaultViewTypingDeadlineMs;
}

QString UntypedViewsText(const QStringList &Views, int Milliseconds)
{
    QStringList names;
    for (const QString &v : Views)
        names << QStringLiteral("\"%1\"").arg(v);
    return QStringLiteral("The columns of these views were not typed by their values within %1 seconds; they keep "
                          "their columns as they are (text for a new view): %2")
        .arg((Milliseconds + 999) / 1000)
        .arg(names.join(QStringLiteral(", ")));
}

QString MySqlVersionNumber(const QString &Version)
{
    // "8.0.36", "5.7.44-log", "10.11.6-MariaDB-0+deb12u1"
    static const QRegularExpression parts(QStringLiteral("^\\s*(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = parts.match(Version);
    if (!m.hasMatch())
        return QString();
    return QString::number(m.captured(1).toLongLong() * 10000 + m.captured(2).toLongLong() * 100 + m.captured(3).toLongLong());
}

QString ServerVersionNumber(const QSqlDatabase &Db, TDbEngine Engine)
{
    if (Engine != TDbEngine::PostgreSQL && Engine != TDbEngine::MySQL)
        return QString();
    QSqlQuery q(Db);
    ServerWatch::TWatch::NextCall();
    if (!q.exec(Engine == TDbEngine::PostgreSQL ? QStringLiteral("SHOW server_version_num") : QStringLiteral("SELECT VERSION()"))
        || !q.next())
        return QString();
    if (Engine == TDbEngine::MySQL)
        return MySqlVersionNumber(q.value(0).toString());
    const int number = q.value(0).toInt();
    return number > 0 ? QString::number(number) : QString();
}

namespace {

// The database the connection works in, and the server's version into Schema;
// false when no database is selected.
bool MySqlDatabaseInUse(const QSqlDatabase &Db, QString &Database, TSchema &Schema, QString &Error)
{
    QSqlQuery q(Db);
    if (!Exec(q, QStringLiteral("SELECT DATABASE(), VERSION()"), Error))
        return false;
    if (q.next()) {
        Database = q.value(0).toString();
        Schema.ServerVersion = MySqlVersionNumber(q.value(1).toString());
    }
    if (Database.isEmpty()) {
        Error = QStringLiteral("No database was selected.");
        return false;
    }
    return true;
}

// Reads the catalog views one by one, each filtered by the database's name
// alone, and joins them here: a join of COLUMNS with TABLES makes the server
// visit every database it holds, and a view whose base table is gone has no
// rows in COLUMNS at all. The columns (keys and auto-increment included) are
// read on this connection while a second one reads the list of tables and views
// and the views' definitions; then one query per view the catalog gives no
// columns for (its error text).
bool LoadMySQL(const QSqlDatabase &Db, const TDbOpenParams &Params, const TFilter &Filter, TSchema &Schema, QString &Error)
{
    QString database;
    if (!MySqlDatabaseInUse(Db, database, Schema, Error))
        return false;
    TDbOpenParams side = Params;
    side.Database = database;
    TMySQLObjects objects;
    std::thread reader([&] { ReadMySQLObjects(side, database, Filter, objects); });
    auto joinReader = qScopeGuard([&] { reader.join(); });

    // The columns of each table with their positions. A table's rows come
    // together: they gather in one list used over and over, and go to a list of
    // their table's size at the next table (lists that grow row by row cost more
    // than the query).
    QHash<QString, qsizetype> index;
    QList<QList<TSchemaField>> byTable;
    QList<QList<int>> positions;
    {
        const QString filterSql = Filter.InSql() ? QStringLiteral(" AND TABLE_NAME IN (%1)").arg(Filter.Placeholders()) : QString();
        QSqlQuery q(Db);
        // The flags come as the bits of one number, the type and its character set
        // as one text, and the type's details are read only for a type not met
        // before: few values to make per row.
        if (!Exec(q, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLUMN_DEFAULT, "
                                    "(IS_NULLABLE = 'NO') + 2 * (COLUMN_KEY = 'PRI') + 4 * (EXTRA LIKE '%auto_increment%') "
                                    "+ 8 * (EXTRA LIKE '%VIRTUAL%' OR EXTRA LIKE '%STORED%' OR EXTRA LIKE '%PERSISTENT%'), "
                                    "CONCAT(COLUMN_TYPE, '\n', IFNULL(CHARACTER_SET_NAME, '')), ORDINAL_POSITION, "
                                    "DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE "
                                    "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ?%1").arg(filterSql),
                  Error, &Filter, {database}))
            return false;
        struct TKnownType {
            QString NativeType;   // shared by every field of the type
            TAdoTypeInfo Info;
        };
        QHash<QString, TKnownType> types;
        QList<TSchemaField> gathered;
        QList<int> gatheredPositions;
        QString currentName;
        qsizetype current = -1;
        const auto flush = [&] {
            if (current < 0 || gathered.isEmpty())
                return;
            QList<TSchemaField> &to = byTable[current];
            to.reserve(to.size() + gathered.size());
            for (TSchemaField &f : gathered)
                to.append(std::move(f));
            positions[current].append(gatheredPositions);
            gathered.clear();
            gatheredPositions.clear();
        };
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (current < 0 || name != currentName) {
                flush();
                currentName = name;
                auto it = index.constFind(name);
                if (it == index.constEnd()) {
                    it = index.insert(name, byTable.size());
                    byTable.append(QList<TSchemaField>());
                    positions.append(QList<int>());
                }
                current = *it;
            }
            TSchemaField f;
            f.Name = q.value(1).toString();
            const QVariant def = q.value(2);
            if (!def.isNull()) {
                f.DefaultValue = def.toString();
                if (f.DefaultValue == QLatin1String("NULL"))
                    f.DefaultValue.clear();
            }
            const int flags = q.value(3).toInt();
            f.NotNull = flags & 1;
            f.PrimaryKey = flags & 2;
            // A key drawn from a sequence by default is filled by the database as well.
            f.AutoIncrement = (flags & 4) || f.DefaultValue.startsWith(QLatin1String("nextval("), Qt::CaseInsensitive);
            f.Generated = flags & 8;
            // The column's type, a line break and its character set (none for a number).
            const QString key = q.value(4).toString();
            auto known = types.constFind(key);
            if (known == types.constEnd()) {
                const qsizetype split = key.lastIndexOf(QLatin1Char('\n'));
                QString columnType = key.left(split);
                // A date in MariaDB's old format comes as "datetime /* mariadb-5.3 */"
                // (an ENUM's values end in its parenthesis, never in a comment).
                if (columnType.endsWith(QLatin1String("*/")))
                    columnType = columnType.left(columnType.lastIndexOf(QLatin1String("/*"))).trimmed();
                const QString charset = key.mid(split + 1);
                known = types.insert(key, {columnType, AdoTypeFromMySQL(q.value(6).toString(), columnType, q.value(7).toLongLong(),
                                                                        q.value(8).toInt(), q.value(9).toInt(), charset)});
            }
            f.NativeType = known->NativeType;
            SetField(f, known->Info);
            gathered.append(std::move(f));
            gatheredPositions.append(q.value(5).toInt());
        }
        if (!Drained(q, Error))
            return false;
        flush();
    }
    joinReader.dismiss();
    reader.join();
    // Without a second connection (the server allows no more ...) this one reads
    // them after the columns.
    if (!objects.Ok)
        ReadMySQLObjects(Db, database, Filter, objects);
    if (!objects.Ok) {
        Error = objects.Error;
        return false;
    }

    Schema.Tables.reserve(objects.Tables.size());
    for (const auto &[name, isView] : std::as_const(objects.Tables)) {
        TSchemaTable t;
        t.Name = name;
        t.IsView = isView;
        if (const auto it = index.constFind(name); it != index.constEnd()) {
            QList<TSchemaField> &c = byTable[*it];
            const QList<int> &o = positions.at(*it);
            if (std::is_sorted(o.begin(), o.end())) {
                t.Fields = std::move(c);
            } else {
                QList<qsizetype> order(o.size());
                std::iota(order.begin(), order.end(), 0);
                std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return o.at(a) < o.at(b); });
                t.Fields.reserve(order.size());
                for (qsizetype k : order)
                    t.Fields.append(std::move(c[k]));
            }
        } else if (!isView) {
            continue;   // dropped while the catalog was read
        }
        if (isView)
            t.ViewSql = objects.ViewSql.value(name);
        if (objects.Versioned.contains(name))
            for (TSchemaField &f : t.Fields)
                DropSystemTimeKey(f);
        Schema.Tables.append(std::move(t));
    }

    // The catalog leaves out the columns of a view it cannot open (its base table
    // or a column of it is gone ...): the view's own error says why.
    for (TSchemaTable &t : Schema.Tables) {
        if (!t.IsView || !t.Fields.isEmpty())
            continue;
        QSqlQuery q(Db);
        QString viewError;
        if (Exec(q, QStringLiteral("SELECT * FROM %1.%2 LIMIT 0")
                        .arg(QuoteIdentifier(TDbEngine::MySQL, database), QuoteIdentifier(TDbEngine::MySQL, t.Name)),
                 viewError))
            viewError = QStringLiteral("The view has no columns.");
        t.Error = viewError;
    }
    return true;
}

// --------------------------------------------------------------------- ODBC

// What the ODBC catalog cannot tell (auto-increment, and keys without one call
// per table), read with one catalog query of the engine behind the data source
// when it is one this layer knows.
struct TOdbcExtras {
    bool Known = false;
    QHash<QString, QPair<bool, bool>> Columns;   // schema \n table \n column -> (key, auto-increment)
    QHash<QString, QString> ViewSql;             // schema \n table -> SELECT
    QSet<QString> Partitions;                    // schema \n table: a partition of another table
    QSet<QString> Shadow;                        // schema \n table: kept by SQLite for a virtual table
    QSet<QString> Computed;                      // schema \n table \n column: given its value by the database alone
    QHash<QString, TAdoTypeInfo> Types;          // schema \n table \n column: the type a direct connection reads
    QSet<QString> Versioned;                     // schema \n table: MariaDB's system-versioned tables
    QHash<QString, bool> NotNull;                // schema \n table \n column: NOT NULL as the engine holds it (MariaDB)
    // SQLite: each column's place among all the table's columns, and the generated
    // columns, which SQLite's driver leaves out of its catalog.
    QHash<QString, int> Positions;               // schema \n table \n column -> 1-based place
    QList<TOdbcColumn> Unlisted;
};

// A column of an SQLite table as SQLite's own catalog gives it, described the
// way its ODBC driver describes a column without a type.
TOdbcColumn SQLiteCatalogColumn(const QString &Table, const QString &Name, const QString &Type, bool NotNull)
{
    TOdbcColumn c;
    c.Table = Table;
    c.Name = Name;
    c.TypeName = Type;
    c.SqlType = 12;   // SQL_VARCHAR
    c.Nullable = !NotNull;
    return c;
}

QString ColumnKey(const QString &Schema, const QString &Table, const QString &Column)
{
    return Schema + QLatin1Char('\n') + Table + QLatin1Char('\n') + Column;
}

// The condition that narrows an engine's catalog query to the tables of a part
// (nothing for the whole catalog), its pattern going to Parameters.
QString OdbcPartCondition(const TOdbcNamePart &Part, const QString &Column, QStringList &Parameters)
{
    if (Part.Whole())
        return QString();
    Parameters << Part.Pattern(QLatin1Char('!'));
    return QStringLiteral(" AND %1 LIKE ? ESCAPE '!'").arg(Column);
}

// Reads the extras of the tables of the part into X; false when the engine is
// not one this layer knows or its catalog did not answer. SQLite's are read
// whole.
bool ReadOdbcExtras(TOdbcConnection &Conn, const QString &Dbms, const QString &Schema, const TOdbcNamePart &Part, TOdbcExtras &X)
{
    QList<QStringList> rows;
    QString error;
    if (Dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        // A key column of a table whose text says DESC or ROWID is asked whether
        // the key has an index of its own ("INTEGER PRIMARY KEY DESC", WITHOUT
        // ROWID on two lines): then it is no rowid.
        // table_xinfo (SQLite 3.26 and later) lists the generated columns too
        // (hidden 2 and 3; 1 is a virtual table's hidden column); table_info
        // answers on an older library.
        const QString columns = QStringLiteral(
            "SELECT m.name, p.name, p.pk, p.type, m.sql, "
            "CASE WHEN p.pk = 1 AND (m.sql LIKE '%DESC%' OR m.sql LIKE '%ROWID%') THEN EXISTS (SELECT 1 FROM "
            "pragma_index_list(m.name) AS x WHERE x.origin = 'pk') ELSE 0 END, p.cid, %1, p.\"notnull\" "
            "FROM sqlite_master AS m JOIN %2(m.name) AS p WHERE m.type = 'table'%3");
        if (!Conn.Query(columns.arg(QStringLiteral("p.hidden"), QStringLiteral("pragma_table_xinfo"), QStringLiteral(" AND p.hidden <> 1")),
                        {}, rows, error)) {
            rows.clear();
            if (!Conn.Query(columns.arg(QStringLiteral("0"), QStringLiteral("pragma_table_info"), QString()), {}, rows, error))
                return false;
        }
        QHash<QString, int> keyCount;
        for (const QStringList &r : rows)
            if (r.value(2).toInt() > 0)
                ++keyCount[r.value(0)];
        for (const QStringList &r : rows) {
            const bool pk = r.value(2).toInt() > 0;
            const bool ai = pk && keyCount.value(r.value(0)) == 1
                && r.value(3).trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0
                && !r.value(4).contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive) && r.value(5).toInt() == 0;
            const QString key = ColumnKey(QString(), r.value(0), r.value(1));
            X.Columns.insert(key, {pk, ai});
            X.Positions.insert(key, r.value(6).toInt() + 1);
            if (r.value(7).toInt() >= 2) {
                X.Computed.insert(key);
                X.Unlisted.append(SQLiteCatalogColumn(r.value(0), r.value(1), r.value(3), r.value(8).toInt() != 0));
            }
        }
        rows.clear();
        if (Conn.Query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'"), {}, rows, error))
            for (const QStringList &r : rows)
                X.ViewSql.insert(QLatin1Char('\n') + r.value(0), SelectOfCreateView(r.value(1)));
        rows.clear();
        if (Conn.Query(QLatin1String(SQLiteShadowTablesSql), {}, rows, error))
            for (const QStringList &r : rows)
                X.Shadow.insert(QLatin1Char('\n') + r.value(0));
        return true;
    } else if (Dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        QStringList params = Schema.isEmpty() ? QStringList() : QStringList{Schema};
        const QString where = (Schema.isEmpty()
            ? QStringLiteral("n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_toast%'")
            : QStringLiteral("n.nspname = ?")) + OdbcPartCondition(Part, QStringLiteral("c.relname"), params);
        // Generated columns came with version 12; an identity column GENERATED
        // ALWAYS takes no value from a page either.
        bool generatedColumns = false;
        bool unicode = true;
        if (Conn.Query(QStringLiteral("SELECT pg_catalog.current_setting('server_version_num'), "
                                      "pg_catalog.pg_encoding_to_char(encoding) FROM pg_catalog.pg_database "
                                      "WHERE datname = pg_catalog.current_database()"),
                       {}, rows, error)
            && !rows.isEmpty()) {
            generatedColumns = rows.first().value(0).toInt() >= 120000;
            const QString encoding = rows.first().value(1).toUpper();
            unicode = encoding == QLatin1String("UTF8") || encoding == QLatin1String("SQL_ASCII");
        }
        rows.clear();
        // The driver gives json, arrays and other types it does not know as
        // texts of its largest varchar size: each column (of views too) takes
        // the type a direct connection reads.
        if (!Conn.Query(QLatin1String(PostgreSqlDomainsCte) + QStringLiteral(
                            "SELECT n.nspname, c.relname, a.attname, "
                            "CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_index i WHERE i.indrelid = c.oid "
                            "AND i.indisprimary AND a.attnum = ANY (i.indkey)) THEN 1 ELSE 0 END, "
                            "CASE WHEN a.attidentity IN ('a', 'd') THEN 1 WHEN %1 THEN 0 "
                            "WHEN pg_catalog.pg_get_expr(d.adbin, 0) LIKE 'nextval(%' THEN 1 ELSE 0 END, "
                            "CASE WHEN a.attidentity = 'a' OR %1 THEN 1 ELSE 0 END, "
                            "COALESCE(bt.typname, t.typname), COALESCE(bt.typcategory, t.typcategory), COALESCE(bt.typtype, t.typtype), "
                            "CASE WHEN t.typtype = 'd' THEN dom.typmod ELSE a.atttypmod END "
                            "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                            "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped "
                            "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                            "LEFT JOIN pg_domains dom ON t.typtype = 'd' AND dom.oid = t.oid "
                            "LEFT JOIN pg_catalog.pg_type bt ON bt.oid = dom.base "
                            "LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
                            "WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm') AND ")
                            .arg(generatedColumns ? QStringLiteral("a.attgenerated <> ''") : QStringLiteral("false"))
                            + where,
                        params, rows, error))
            return false;
        for (const QStringList &r : rows) {
            const QString key = ColumnKey(r.value(0), r.value(1), r.value(2));
            X.Columns.insert(key, {r.value(3) == QLatin1String("1"), r.value(4) == QLatin1String("1")});
            if (r.value(5) == QLatin1String("1"))
                X.Computed.insert(key);
            X.Types.insert(key, AdoTypeFromPostgreSQL(r.value(6), r.value(7), r.value(8), r.value(9).toInt(), unicode));
        }
        rows.clear();
        if (Conn.Query(QStringLiteral("SELECT n.nspname, c.relname, pg_catalog.pg_get_viewdef(c.oid) FROM pg_catalog.pg_class c "
                                      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE c.relkind IN ('v', 'm') AND ") + where,
                       params, rows, error))
            for (const QStringList &r : rows)
                X.ViewSql.insert(r.value(0) + QLatin1Char('\n') + r.value(1), r.value(2).trimmed());
        rows.clear();
        // Partitions are read as part of their table, as on a direct connection.
        if (Conn.Query(QStringLiteral("SELECT n.nspname, c.relname FROM pg_catalog.pg_class c "
                                      "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                      "WHERE ") + PostgreSqlIsPartition(QStringLiteral("c")) + QStringLiteral(" AND ") + where,
                       params, rows, error))
            for (const QStringList &r : rows)
                X.Partitions.insert(r.value(0) + QLatin1Char('\n') + r.value(1));
        return true;
    } else if (Dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || Dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)) {
        // The driver describes some columns otherwise than the engine holds them
        // (TINYINT(1) booleans as TINYINT, spatial columns as binary, BIT(8) as
        // two characters, every TIMESTAMP as nullable) and never says which
        // columns the engine computes: each column takes the type, the NOT NULL
        // and the computed flag a direct connection reads.
        QStringList params;
        const QString part = OdbcPartCondition(Part, QStringLiteral("TABLE_NAME"), params);
        if (!Conn.Query(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, CASE WHEN COLUMN_KEY = 'PRI' THEN 1 ELSE 0 END, "
                                       "CASE WHEN EXTRA LIKE '%auto_increment%' THEN 1 ELSE 0 END, "
                                       "DATA_TYPE, COLUMN_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                                       "CHARACTER_SET_NAME, CASE WHEN EXTRA LIKE '%VIRTUAL%' OR EXTRA LIKE '%STORED%' "
                                       "OR EXTRA LIKE '%PERSISTENT%' THEN 1 ELSE 0 END, "
                                       "CASE WHEN IS_NULLABLE = 'NO' THEN 1 ELSE 0 END "
                                       "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()") + part,
                        params, rows, error))
            return false;
        for (const QStringList &r : rows) {
            const QString key = ColumnKey(QString(), r.value(0), r.value(1));
            X.Columns.insert(key, {r.value(2) == QLatin1String("1"), r.value(3) == QLatin1String("1")});
            X.Types.insert(key, AdoTypeFromMySQL(r.value(4), r.value(5), r.value(6).toLongLong(), r.value(7).toInt(),
                                                 r.value(8).toInt(), r.value(9)));
            if (r.value(10) == QLatin1String("1"))
                X.Computed.insert(key);
            X.NotNull.insert(key, r.value(11) == QLatin1String("1"));
        }
        rows.clear();
        if (Conn.Query(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                      "AND TABLE_TYPE = 'SYSTEM VERSIONED'") + part,
                       params, rows, error))
            for (const QStringList &r : rows)
                X.Versioned.insert(QLatin1Char('\n') + r.value(0));
        rows.clear();
        if (Conn.Query(QStringLiteral("SELECT TABLE_NAME, VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE()") + part,
                       params, rows, error))
            for (const QStringList &r : rows)
                X.ViewSql.insert(QLatin1Char('\n') + r.value(0), r.value(1).trimmed());
        return true;
    }
    return false;
}

// MariaDB's (and MySQL's) driver lists every database it can see unless told
// which one, and knows no schemas: it refuses any schema it is given. Its
// catalog, the data source's own database, narrows the catalog calls instead.
// Other engines take the schema as given.
void OdbcCatalogScope(TOdbcConnection &Conn, const QString &Dbms, const QString &GivenSchema, QString &Catalog,
                      QString &Schema)
{
    const bool mysql = Dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || Dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive);
    Catalog = mysql ? Conn.CurrentCatalog() : QString();
    Schema = mysql ? QString() : GivenSchema;
}

// The type of a column as the driver describes it, except where the driver's
// description loses what the engine holds: SQLite's driver guesses a type from
// the declared name (DECIMAL(10,2) becomes a text of two characters, NUMERIC a
// double), so a declared type is read as a direct connection reads it; and
// PostgreSQL's driver gives a boolean as characters unless its data source says
// otherwise. EngineType: the type the engine's own catalog gave (MariaDB's, PostgreSQL's),
// taken as it stands.
TAdoTypeInfo OdbcColumnType(const TOdbcColumn &C, bool SQLite, bool PostgreSQL, const TAdoTypeInfo *EngineType)
{
    if (EngineType)
        return *EngineType;
    if (SQLite && !C.TypeName.trimmed().isEmpty())
        return AdoTypeFromSQLite(C.TypeName);
    if (PostgreSQL && C.TypeName.compare(QLatin1String("bool"), Qt::CaseInsensitive) == 0)
        return AdoTypeFromOdbc(-7, 0, 0, C.TypeName);   // SQL_BIT
    return AdoTypeFromOdbc(C.SqlType, C.Size, C.Digits, C.TypeName);
}

// SQLite's columns read table by table from SQLite's own catalog, described as its
// driver describes them; a view that fails carries its message in Failed (schema
// \n name), a table that fails ends the read with Error.
bool ReadSQLiteColumnsOneByOne(TOdbcConnection &Conn, const QList<TOdbcTable> &Tables, const TFilter &Filter,
                               QList<TOdbcColumn> &Columns, QHash<QString, QString> &Failed, QString &Error)
{
    Columns.clear();
    for (const TOdbcTable &t : Tables) {
        if (!Filter.Accept(t.Name) || t.Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        QList<QStringList> rows;
        QString oneError;
        if (!Conn.Query(QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value FROM pragma_table_info(?)"), {t.Name},
                        rows, oneError)) {
            if (t.Type != QLatin1String("VIEW")) {
                Error = oneError;
                return false;
            }
            Failed.insert(t.Schema + QLatin1Char('\n') + t.Name, oneError);
            continue;
        }
        for (const QStringList &r : std::as_const(rows)) {
            TOdbcColumn c = SQLiteCatalogColumn(t.Name, r.value(1), r.value(2), r.value(3).toInt() != 0);
            c.Schema = t.Schema;
            c.Default = r.value(4);
            c.Ordinal = r.value(0).toInt() + 1;
            Columns.append(c);
        }
    }
    return true;
}

// Connects to the data source and lists its tables and views in the scope the
// readers take (OdbcCatalogScope); Dbms gets the name of the engine behind it.
bool OpenOdbcObjects(const TDbOpenParams &P, TOdbcConnection &Conn, QString &Dbms, QString &Catalog, QString &Schema,
                     QList<TOdbcTable> &Objects, QString &Error)
{
    if (!Conn.Connect(OdbcConnectionString(P), Error, P.ProjectFolder))
        return false;
    Dbms = Conn.DbmsName();
    OdbcCatalogScope(Conn, Dbms, P.Schema, Catalog, Schema);
    return Conn.Tables(Catalog, Schema, Objects, Error);
}

// Opened, when given, is called once the connections are open and the tables listed.
bool LoadOdbc(const TDbOpenParams &P, const TFilter &Filter, TSchema &Schema, QString &Error,
              const std::function<void()> &Opened = {})
{
    TOdbcConnection conn;
    QString dbms, catalog, schema;
    QList<TOdbcTable> tables;
    if (!OpenOdbcObjects(P, conn, dbms, catalog, schema, tables, Error))
        return false;
    Schema.IdentifierQuote = conn.IdentifierQuote();
    const bool sqlite = dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    const bool postgres = dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive);
    QList<TOdbcColumn> columns;
    // SQLite's driver fails the whole catalog call on one view it cannot read (a
    // table it uses was dropped): each object's columns are then read from SQLite's
    // own catalog, and a view that fails carries its message, as on a direct
    // connection.
    QHash<QString, QString> failed;   // schema \n name -> the engine's message
    // A big catalog is read in parts of its tables, each part with one call of
    // each kind (the columns, the engine's own extras): the driver holds one
    // part's answer at a time, and each call is watched on its own. SQLite's
    // file is read whole.
    QStringList names;
    if (!sqlite)
        for (const TOdbcTable &t : std::as_const(tables))
            if (Filter.Accept(t.Name))
                names << t.Name;
    const QList<TOdbcNamePart> parts = sqlite ? QList<TOdbcNamePart>{TOdbcNamePart{}} : OdbcNameParts(names);
    TOdbcExtras extras;
    extras.Known = true;
    // A server's own extras come on a second connection while this one reads the
    // columns; a connection that will not open leaves them unknown.
    const bool server = dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
        || dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive);
    // The connections open one after the other: each takes the sockets it
    // opened as its own.
    TOdbcConnection extrasConn;
    QString extrasError;
    if (server && !extrasConn.Connect(OdbcConnectionString(P), extrasError, P.ProjectFolder))
        extras.Known = false;
    if (Opened)
        Opened();
    std::thread extrasReader;
    auto joinExtras = qScopeGuard([&] {
        if (extrasReader.joinable())
            extrasReader.join();
    });
    if (server && extrasConn.Connected())
        extrasReader = std::thread([&] {
            for (const TOdbcNamePart &part : parts)
                if (!ReadOdbcExtras(extrasConn, dbms, schema, part, extras)) {
                    extras.Known = false;
                    return;
                }
        });
    for (const TOdbcNamePart &part : parts) {
        if (!conn.Columns(catalog, schema, columns, Error, part)) {
            if (!sqlite || !ReadSQLiteColumnsOneByOne(conn, tables, Filter, columns, failed, Error))
                return false;
            Error.clear();
        }
        if (!server)
            extras.Known = extras.Known && ReadOdbcExtras(conn, dbms, schema, part, extras);
    }
    if (extrasReader.joinable())
        extrasReader.join();
    if (!extras.Positions.isEmpty()) {
        // The columns the driver left out take their places among the others.
        QSet<QString> listed;
        for (TOdbcColumn &c : columns) {
            const QString key = ColumnKey(c.Schema, c.Table, c.Name);
            c.Ordinal = extras.Positions.value(key, c.Ordinal);
            listed.insert(key);
        }
        for (TOdbcColumn c : std::as_const(extras.Unlisted)) {
            const QString key = ColumnKey(c.Schema, c.Table, c.Name);
            if (listed.contains(key))
                continue;
            c.Ordinal = extras.Positions.value(key);
            columns.append(c);
        }
    }

    QHash<QString, int> index;   // schema \n name -> position in Schema.Tables
    for (const TOdbcTable &t : tables) {
        if (!Filter.Accept(t.Name))
            continue;
        if (sqlite && t.Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        const QString key = t.Schema + QLatin1Char('\n') + t.Name;
        if (index.contains(key) || extras.Partitions.contains(key) || (extras.Shadow.contains(key) && t.Type != QLatin1String("VIEW")))
            continue;
        TSchemaTable st;
        st.Name = t.Name;
        st.Schema = t.Schema;
        st.IsView = t.Type == QLatin1String("VIEW");
        if (st.IsView)
            st.ViewSql = extras.ViewSql.value(key);
        st.Error = failed.value(key);
        index.insert(key, int(Schema.Tables.size()));
        Schema.Tables.append(st);
    }
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TOdbcColumn &a, const TOdbcColumn &b) { return a.Ordinal < b.Ordinal; });
    for (const TOdbcColumn &c : columns) {
        const auto it = index.constFind(c.Schema + QLatin1Char('\n') + c.Table);
        if (it == index.constEnd())
            continue;
        TSchemaTable &t = Schema.Tables[*it];
        TSchemaField f;
        f.Name = c.Name;
        f.NativeType = c.TypeName;
        const QString key = ColumnKey(c.Schema, c.Table, c.Name);
        const auto notNull = extras.NotNull.constFind(key);
        f.NotNull = notNull == extras.NotNull.constEnd() ? !c.Nullable : *notNull;
        // Some drivers spell a missing default as the word NULL.
        f.DefaultValue = c.Default.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : c.Default;
        const QString tn = c.TypeName.toLower();
        f.AutoIncrement = c.AutoIncrement || tn.contains(QLatin1String("serial")) || tn.contains(QLatin1String("identity"))
            || tn.contains(QLatin1String("auto_increment")) || tn.contains(QLatin1String("autoincrement"))
            || c.Default.startsWith(QLatin1String("nextval("));
        if (extras.Known && !t.IsView) {
            const auto x = extras.Columns.value(key);
            f.PrimaryKey = x.first;
            f.AutoIncrement = f.AutoIncrement || x.second;
            // A generated column's expression, which a driver may give as its default, is no default.
            f.Generated = extras.Computed.contains(key);
            if (f.Generated && !f.AutoIncrement)
                f.DefaultValue.clear();
        }
        if (f.AutoIncrement || f.PrimaryKey)
            f.NotNull = true;
        const auto engineType = extras.Types.constFind(key);
        SetField(f, OdbcColumnType(c, sqlite, postgres, engineType == extras.Types.constEnd() ? nullptr : &*engineType));
        if (extras.Versioned.contains(c.Schema + QLatin1Char('\n') + c.Table))
            DropSystemTimeKey(f);
        t.Fields.append(f);
    }
    if (sqlite) {
        // Columns declared without a type, and a view's columns computed from
        // expressions, take the type of the values they hold, as they do on a
        // direct connection (the driver calls them all text).
        // The values are read on the program's own connection to the driver's
        // file, reading only and within the typing deadline, as on a direct
        // connection: the driver would run whatever the file's views call
        // (loading a library, a full-text tokenizer named by a pointer). Where
        // the file cannot be opened so, the columns stay TEXT.
        TDbOpenParams own;
        own.Engine = TDbEngine::SQLite;
        own.Database = conn.DatabaseName();
        TDbHandle file;
        QString why;
        if (!own.Database.isEmpty() && OpenDatabase(own, file, why)) {
            QList<TSchemaField *> typed;
            const QStringList stopped = TypeSQLiteExpressions(file.Database(), Schema, &typed);
            for (TSchemaField *f : typed)
                SetField(*f, AdoTypeFromSQLite(f->NativeType));
            NoteUntyped(Schema, stopped, ViewTypingDeadlineMs());
        }
    }
    if (!extras.Known) {
        // No whole-database form exists in the ODBC API: one call per table.
        for (TSchemaTable &t : Schema.Tables) {
            if (t.IsView)
                continue;
            QStringList keys;
            QString keyError;
            if (!conn.PrimaryKeys(catalog, t.Schema, t.Name, keys, keyError)) {
                t.Error = keyError;
                continue;
            }
            for (TSchemaField &f : t.Fields) {
                f.PrimaryKey = keys.contains(f.Name);
                if (f.PrimaryKey)
                    f.NotNull = true;
                f.Attributes = AdoFieldAttributes(TAdoTypeInfo{f.AdoType, f.Size, f.Precision, f.Scale, f.Supported,
                                                               f.AdoType == 201 || f.AdoType == 203 || f.AdoType == 205, false},
                                                  f.NotNull, f.PrimaryKey, f.AutoIncrement);
            }
        }
    }
    return true;
}

// ------------------------------------------------------------------- Oracle

bool LoadOracle(const QSqlDatabase &Db, const QString &Owner, const TFilter &Filter, TSchema &Schema, QString &Error)
{
    const QString filterSql = Filter.InSql() ? QStringLiteral(" AND c.TABLE_NAME IN (%1)").arg(Filter.Placeholders()) : QString();
    const QString owner = Owner.trimmed().isEmpty() ? Db.userName().toUpper() : Owner.trimmed();
    QHash<QString, QSet<QString>> keys;
    {
        QSqlQuery q(Db);
        if (!Exec(q, QStringLiteral("SELECT cc.TABLE_NAME, cc.COLUMN_NAME FROM ALL_CONSTRAINTS k JOIN ALL_CONS_COLUMNS cc "
                                    "ON cc.OWNER = k.OWNER AND cc.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                                    "WHERE k.OWNER = ? AND k.CONSTRAINT_TYPE = 'P'"),
                  Error, nullptr, {owner}))
            return false;
        while (q.next())
            keys[q.value(0).toString()].insert(q.value(1).toString());
        if (!Drained(q, Error))
            return false;
    }
    {
        QSqlQuery q(Db);
        const QString sql = QStringLiteral(
            "SELECT c.TABLE_NAME, o.OBJECT_TYPE, c.COLUMN_NAME, c.DATA_TYPE, c.DATA_LENGTH, c.DATA_PRECISION, "
            "c.DATA_SCALE, c.NULLABLE, c.CHAR_LENGTH "
            "FROM ALL_TAB_COLUMNS c JOIN ALL_OBJECTS o ON o.OWNER = c.OWNER AND o.OBJECT_NAME = c.TABLE_NAME "
            "AND o.OBJECT_TYPE IN ('TABLE', 'VIEW') WHERE c.OWNER = ?%1 ORDER BY c.TABLE_NAME, c.COLUMN_ID").arg(filterSql);
        if (!Exec(q, sql, Error, &Filter, {owner}))
            return false;
        QString current;
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (Schema.Tables.isEmpty() || name != current) {
                TSchemaTable t;
                t.Name = name;
                t.Schema = owner;
                t.IsView = q.value(1).toString() == QLatin1String("VIEW");
                Schema.Tables.append(t);
                current = name;
            }
            TSchemaField f;
            f.Name = q.value(2).toString();
            f.NativeType = q.value(3).toString();
            f.NotNull = q.value(7).toString() == QLatin1String("N");
            f.PrimaryKey = keys.value(name).contains(f.Name);
            const QString dt = f.NativeType.toUpper();
            TAdoTypeInfo ti;
            if (dt == QLatin1String("NUMBER")) {
                const int prec = q.value(5).toInt();
                const int scale = q.value(6).toInt();
                ti = q.value(5).isNull() ? AdoTypeFromSQLite(QStringLiteral("NUMERIC"))
                     : scale == 0 && prec <= 9 ? AdoTypeFromSQLite(QStringLiteral("INTEGER"))
                                               : AdoTypeFromSQLite(QStringLiteral("NUMERIC(%1,%2)").arg(prec).arg(scale));
            } else if (dt.startsWith(QLatin1String("TIMESTAMP"))) {
                ti = AdoTypeFromSQLite(QStringLiteral("TIMESTAMP"));
            } else if (dt == QLatin1String("DATE")) {
                ti = AdoTypeFromSQLite(QStringLiteral("DATETIME"));
            } else if (dt == QLatin1String("VARCHAR2") || dt == QLatin1String("NVARCHAR2")) {
                ti = AdoTypeFromSQLite(QStringLiteral("VARCHAR(%1)").arg(q.value(8).toLongLong()));
            } else if (dt == QLatin1String("CHAR") || dt == QLatin1String("NCHAR")) {
                ti = AdoTypeFromSQLite(QStringLiteral("CHAR(%1)").arg(q.value(8).toLongLong()));
            } else if (dt == QLatin1String("CLOB") || dt == QLatin1String("NCLOB") || dt == QLatin1String("LONG")) {
                ti = AdoTypeFromSQLite(QStringLiteral("TEXT"));
            } else if (dt == QLatin1String("BLOB") || dt == QLatin1String("LONG RAW")) {
                ti = AdoTypeFromSQLite(QStringLiteral("BLOB"));
            } else if (dt == QLatin1String("RAW")) {
                ti = AdoTypeFromSQLite(QStringLiteral("VARBINARY(%1)").arg(q.value(4).toLongLong()));
            } else if (dt == QLatin1String("BINARY_FLOAT")) {
                ti = AdoTypeFromPostgreSQL(QStringLiteral("float4"), QString(), QString(), -1, true);
            } else if (dt == QLatin1String("BINARY_DOUBLE") || dt == QLatin1String("FLOAT")) {
                ti = AdoTypeFromSQLite(QStringLiteral("DOUBLE"));
            } else {
                ti.Supported = false;
            }
            SetField(f, ti);
            Schema.Tables.last().Fields.append(std::move(f));
        }
        if (!Drained(q, Error))
            return false;
    }
    return true;
}

// -------------------------------------------------------------------- entry

bool Load(const TKXPConnection &Connection, const QStringList *Tables, TSchema &Schema, QString &Error)
{
    Schema.Tables.clear();
    Schema.IdentifierQuote.clear();
    Schema.ServerVersion.clear();
    Error.clear();
    TDbOpenParams params;
    if (!ParamsFromConnection(Connection, params, Error))
        return false;
    TFilter filter;
    filter.Names = Tables;
    if (Tables && Tables->isEmpty())
        return true;

    bool ok = false;
    TDbHandle handle;
    std::unique_ptr<TCatalogWatch> watch;
    TForeignKeyRows aheadKeys;
    std::thread keysReader;
    auto joinKeys = qScopeGuard([&] {
        if (keysReader.joinable())
            keysReader.join();
    });
    // The foreign keys come on a second connection while this one opens and
    // reads the columns; through ODBC, once the reader's own connections are
    // open (each takes the sockets opened while it opened as its own).
    const auto readKeysAhead = [&] {
        if (CanReadForeignKeysAhead(params))
            keysReader = std::thread([&] { ReadForeignKeyRows(params, Tables, aheadKeys); });
    };
    if (params.Engine == TDbEngine::Odbc || params.Engine == TDbEngine::SqlServer) {
        if (params.Engine == TDbEngine::SqlServer && PortFromText(params.Port, params.Engine) < 0) {
            Error = QStringLiteral("The port \"%1\" is not a valid port number.").arg(params.Port);
            return false;
        }
        ok = LoadOdbc(params, filter, Schema, Error, readKeysAhead);
    } else {
        readKeysAhead();
        if (!OpenDatabase(params, handle, Error))
            return false;
        // Each catalog query ends in time whatever the server does.
        watch = std::make_unique<TCatalogWatch>(handle);
        const QSqlDatabase db = handle.Database();
        switch (params.Engine) {
        case TDbEngine::SQLite: ok = LoadSQLite(db, filter, Schema, Error); break;
        case TDbEngine::PostgreSQL: ok = LoadPostgreSQL(db, params.Schema, filter, Schema, Error); break;
        case TDbEngine::MySQL: ok = LoadMySQL(db, params, filter, Schema, Error); break;
        case TDbEngine::Oracle: ok = LoadOracle(db, params.Schema, filter, Schema, Error); break;
        default: Error = QStringLiteral("Unknown database type."); break;
        }
        if (watch->Cut(Error))
            ok = false;
    }
    if (!ok) {
        Schema.Tables.clear();
        return false;
    }
    if (filter.Names && !filter.InSql())
        Schema.Tables.erase(std::remove_if(Schema.Tables.begin(), Schema.Tables.end(),
                                           [&](const TSchemaTable &t) { return !filter.Accept(t.Name); }),
                            Schema.Tables.end());
    SortTables(Schema);
    if (!CheckAllFound(filter, Schema, Error))
        return false;
    // Foreign keys are an addition: a catalog that will not give them leaves the
    // tables without (ForeignKeysRead false) and the load still succeeds.
    QString keyError;
    if (keysReader.joinable())
        keysReader.join();
    if (!aheadKeys.Ok || !ApplyForeignKeyRows(aheadKeys, Schema, keyError))
        ReadForeignKeys(params, handle, Tables, Schema, keyError);
    return true;
}

} // namespace

bool LoadSchema(const TKXPConnection &Connection, TSchema &Schema, QString &Error)
{
    return Load(Connection, nullptr, Schema, Error);
}

bool LoadSchemaTables(const TKXPConnection &Connection, const QStringList &Tables, TSchema &Schema, QString &Error)
{
    return Load(Connection, &Tables, Schema, Error);
}

bool ListOdbcObjects(const TDbOpenParams &Params, QStringList &Tables, QStringList &Views, QString &Error)
{
    Tables.clear();
    Views.clear();
    Error.clear();
    TOdbcConnection conn;
    QString dbms, catalog, schema;
    QList<TOdbcTable> objects;
    if (!OpenOdbcObjects(Params, conn, dbms, catalog, schema, objects, Error))
        return false;
    for (const TOdbcTable &t : std::as_const(objects))
        (t.Type == QLatin1String("VIEW") ? Views : Tables) << t.Name;
    return true;
}

// ------------------------------------------------------------ object lists

namespace {

void AddObject(TSchema &Schema, const QString &Name, bool IsView, const QString &SchemaName = QString())
{
    TSchemaTable t;
    t.Name = Name;
    t.IsView = IsView;
    t.Schema = SchemaName;
    Schema.Tables.append(std::move(t));
}

bool ListSQLiteObjects(const QSqlDatabase &Db, TSchema &Schema, QString &Error)
{
    QSqlQuery q(Db);
    if (!Exec(q, QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE type IN ('table', 'view') "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
              Error))
        return false;
    bool anyVirtual = false;
    while (q.next()) {
        const bool view = q.value(1).toString() == QLatin1String("view");
        anyVirtual = anyVirtual || (!view && SaysVirtual(QLatin1StringView(q.value(2).toString().toUtf8())));
        AddObject(Schema, q.value(0).toString(), view);
    }
    if (!Drained(q, Error))
        return false;
    // As the whole read: a file without virtual tables has no shadow tables.
    if (anyVirtual)
        DropSQLiteShadowTables(Db, Schema);
    return true;
}

// The objects the whole read gives: partitions are part of their table, and a
// relation without a column has nothing to read.
bool ListPostgreSqlObjects(const QSqlDatabase &Db, const QString &SchemaName, TSchema &Schema, QString &Error)
{
    const QString nsp = SchemaName.trimmed().isEmpty() ? QStringLiteral("public") : SchemaName.trimmed();
    Schema.ServerVersion = ServerVersionNumber(Db, TDbEngine::PostgreSQL);
    QSqlQuery q(Db);
    if (!Exec(q, QStringLiteral("SELECT c.relname, c.relkind FROM pg_catalog.pg_class c "
                                "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = ? AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND NOT %1 "
                                "AND EXISTS (SELECT 1 FROM pg_catalog.pg_attribute a WHERE a.attrelid = c.oid "
                                "AND a.attnum > 0 AND NOT a.attisdropped)")
                     .arg(PostgreSqlIsPartition(QStringLiteral("c"))),
              Error, nullptr, {nsp}))
        return false;
    while (q.next()) {
        const QString kind = q.value(1).toString();
        AddObject(Schema, q.value(0).toString(), kind == QLatin1String("v") || kind == QLatin1String("m"), nsp);
    }
    return Drained(q, Error);
}

bool ListMySqlObjects(const QSqlDatabase &Db, TSchema &Schema, QString &Error)
{
    QString database;
    if (!MySqlDatabaseInUse(Db, database, Schema, Error))
        return false;
    QSqlQuery q(Db);
    if (!Exec(q, QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                "AND TABLE_TYPE IN ('BASE TABLE', 'VIEW', 'SYSTEM VERSIONED')"),
              Error, nullptr, {database}))
        return false;
    while (q.next())
        AddObject(Schema, q.value(0).toString(), q.value(1).toString() == QLatin1String("VIEW"));
    return Drained(q, Error);
}

bool ListOracleObjects(const QSqlDatabase &Db, const QString &Owner, TSchema &Schema, QString &Error)
{
    const QString owner = Owner.trimmed().isEmpty() ? Db.userName().toUpper() : Owner.trimmed();
    QSqlQuery q(Db);
    if (!Exec(q, QStringLiteral("SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = ? AND OBJECT_TYPE IN ('TABLE', 'VIEW')"),
              Error, nullptr, {owner}))
        return false;
    while (q.next())
        AddObject(Schema, q.value(0).toString(), q.value(1).toString() == QLatin1String("VIEW"), owner);
    return Drained(q, Error);
}

bool ListOdbcSchemaObjects(const TDbOpenParams &Params, TSchema &Schema, QString &Error)
{
    TOdbcConnection conn;
    QString dbms, catalog, schema;
    QList<TOdbcTable> objects;
    if (!OpenOdbcObjects(Params, conn, dbms, catalog, schema, objects, Error))
        return false;
    Schema.IdentifierQuote = conn.IdentifierQuote();
    const bool sqlite = dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    QSet<QString> seen;
    for (const TOdbcTable &t : std::as_const(objects)) {
        if (sqlite && t.Name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        const QString key = t.Schema + QLatin1Char('\n') + t.Name;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        AddObject(Schema, t.Name, t.Type == QLatin1String("VIEW"), t.Schema);
    }
    return true;
}

} // namespace

bool LoadSchemaObjects(const TKXPConnection &Connection, TSchema &Schema, QString &Error)
{
    Schema = TSchema();
    Error.clear();
    TDbOpenParams params;
    if (!ParamsFromConnection(Connection, params, Error))
        return false;
    bool ok = false;
    if (params.Engine == TDbEngine::Odbc || params.Engine == TDbEngine::SqlServer) {
        if (params.Engine == TDbEngine::SqlServer && PortFromText(params.Port, params.Engine) < 0) {
            Error = QStringLiteral("The port \"%1\" is not a valid port number.").arg(params.Port);
            return false;
        }
        ok = ListOdbcSchemaObjects(params, Schema, Error);
    } else {
        TDbHandle handle;
        if (!OpenDatabase(params, handle, Error))
            return false;
        const TCatalogWatch watch(handle);
        const QSqlDatabase db = handle.Database();
        switch (params.Engine) {
        case TDbEngine::SQLite: ok = ListSQLiteObjects(db, Schema, Error); break;
        case TDbEngine::PostgreSQL: ok = ListPostgreSqlObjects(db, params.Schema, Schema, Error); break;
        case TDbEngine::MySQL: ok = ListMySqlObjects(db, Schema, Error); break;
        case TDbEngine::Oracle: ok = ListOracleObjects(db, params.Schema, Schema, Error); break;
        default: Error = QStringLiteral("Unknown database type."); break;
        }
        if (watch.Cut(Error))
            ok = false;
    }
    if (!ok) {
        Schema.Tables.clear();
        return false;
    }
    SortTables(Schema);
    return true;
}
