#include "genlib/SchemaForeignKeys.h"
#include "genlib/OdbcApi.h"
#include "genlib/SchemaLoader.h"
#include <QHash>
#include <algorithm>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// One row per key column: detail table, key id, position, master table, detail
// column, master column (may be null: SQLite's implicit primary key), update
// rule, delete rule.
using TRows = QList<QStringList>;

constexpr int MaxBoundNames = 1000;

QString NameFilter(const QString &Column, const QStringList *Tables)
{
    if (!Tables || Tables->size() > MaxBoundNames)
        return {};
    QStringList marks;
    for (qsizetype i = 0; i < Tables->size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral(" AND %1 IN (%2)").arg(Column, marks.join(QStringLiteral(", ")));
}

QStringList Parameters(const QStringList &Leading, const QStringList *Tables)
{
    QStringList p = Leading;
    if (Tables && Tables->size() <= MaxBoundNames)
        p << *Tables;
    return p;
}

QString SQLiteSql(const QStringList *Tables)
{
    // Only tables whose definition can hold a key are asked; the join gives each
    // table's rows together, in key and column order, so no sort is needed. A key
    // that leaves the master columns out names the master's primary key, its
    // columns in the key's own order (which need not be the order of the table).
    return QStringLiteral("SELECT m.name, f.id, f.seq, f.\"table\", f.\"from\", "
                          "COALESCE(f.\"to\", (SELECT k.name FROM pragma_table_info(f.\"table\") AS k WHERE k.pk = f.seq + 1)), "
                          "f.on_update, f.on_delete "
                          "FROM sqlite_master AS m JOIN pragma_foreign_key_list(m.name) AS f "
                          "WHERE m.type = 'table' AND m.sql LIKE '%REFERENCES%'%1")
        .arg(NameFilter(QStringLiteral("m.name"), Tables));
}

// The keys the server copies onto partitions (from a partitioned table, or to
// each partition of the table a key points at) are left out: partitions are not
// read as tables.
QString PostgreSQLSql(const QStringList *Tables)
{
    return QStringLiteral(
               "SELECT cl.relname, c.conname, k.ord, fcl.relname, a.attname, fa.attname, "
               "CASE c.confupdtype WHEN 'c' THEN 'CASCADE' ELSE 'NO ACTION' END, "
               "CASE c.confdeltype WHEN 'c' THEN 'CASCADE' ELSE 'NO ACTION' END "
               "FROM pg_catalog.pg_constraint c "
               "JOIN pg_catalog.pg_class cl ON cl.oid = c.conrelid "
               "JOIN pg_catalog.pg_namespace n ON n.oid = cl.relnamespace "
               "JOIN pg_catalog.pg_class fcl ON fcl.oid = c.confrelid "
               "JOIN pg_catalog.pg_namespace fn ON fn.oid = fcl.relnamespace "
               "CROSS JOIN LATERAL unnest(c.conkey, c.confkey) WITH ORDINALITY AS k(att, fatt, ord) "
               "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.att "
               "JOIN pg_catalog.pg_attribute fa ON fa.attrelid = c.confrelid AND fa.attnum = k.fatt "
               "WHERE c.contype = 'f' AND n.nspname = ? AND fn.nspname = n.nspname "
               "AND NOT %2 AND NOT %3%1 "
               "ORDER BY cl.relname, c.conname, k.ord")
        .arg(NameFilter(QStringLiteral("cl.relname"), Tables), PostgreSqlIsPartition(QStringLiteral("cl")),
             PostgreSqlIsPartition(QStringLiteral("fcl")));
}

// MariaDB/MySQL: the key columns and the keys' rules are two statements. Joined in
// one, the server compares every key column with every key (its two catalog views
// have no index to join on): at 10,000 keys that is seconds where the two reads
// take a fraction of one. Each view is narrowed to the schema on its own: a
// condition that names the schema only through a join makes the server read every
// database's keys.
QString MySQLColumnsSql(const QStringList *Tables)
{
    return QStringLiteral(
               "SELECT TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION, REFERENCED_TABLE_NAME, COLUMN_NAME, "
               "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
               "WHERE TABLE_SCHEMA = DATABASE() AND CONSTRAINT_SCHEMA = DATABASE() "
               "AND REFERENCED_TABLE_SCHEMA = DATABASE()%1 "
               "ORDER BY TABLE_NAME, CONSTRAINT_NAME, ORDINAL_POSITION")
        .arg(NameFilter(QStringLiteral("TABLE_NAME"), Tables));
}

QString MySQLRulesSql(const QStringList *Tables)
{
    return QStringLiteral(
               "SELECT TABLE_NAME, CONSTRAINT_NAME, UPDATE_RULE, DELETE_RULE "
               "FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = DATABASE()%1")
        .arg(NameFilter(QStringLiteral("TABLE_NAME"), Tables));
}

using TRunQuery = std::function<bool(const QString &Sql, TRows &Rows, QString &Error)>;

// The rows of both statements joined here: each key column with its key's rules; a
// column of no key the rules name is left out, as a join would.
bool ReadMySQLRows(const QStringList *Tables, const TRunQuery &Run, TRows &Rows, QString &Error)
{
    TRows columns, rules;
    if (!Run(MySQLColumnsSql(Tables), columns, Error) || !Run(MySQLRulesSql(Tables), rules, Error))
        return false;
    QHash<QPair<QString, QString>, QPair<QString, QString>> byKey;
    byKey.reserve(rules.size());
    for (const QStringList &r : rules)
        if (r.size() >= 4)
            byKey.insert({r.at(0), r.at(1)}, {r.at(2), r.at(3)});
    Rows.reserve(Rows.size() + columns.size());
    for (QStringList &c : columns) {
        if (c.size() < 6)
            continue;
        const auto found = byKey.constFind({c.at(0), c.at(1)});
        if (found == byKey.constEnd())
            continue;
        c << found->first << found->second;
        Rows.append(std::move(c));
    }
    return true;
}

QString OracleSql(const QStringList *Tables)
{
    return QStringLiteral(
               "SELECT c.TABLE_NAME, c.CONSTRAINT_NAME, dc.POSITION, r.TABLE_NAME, dc.COLUMN_NAME, rc.COLUMN_NAME, "
               "'NO ACTION', c.DELETE_RULE "
               "FROM ALL_CONSTRAINTS c "
               "JOIN ALL_CONS_COLUMNS dc ON dc.OWNER = c.OWNER AND dc.CONSTRAINT_NAME = c.CONSTRAINT_NAME "
               "JOIN ALL_CONSTRAINTS r ON r.OWNER = c.R_OWNER AND r.CONSTRAINT_NAME = c.R_CONSTRAINT_NAME "
               "JOIN ALL_CONS_COLUMNS rc ON rc.OWNER = r.OWNER AND rc.CONSTRAINT_NAME = r.CONSTRAINT_NAME "
               "AND rc.POSITION = dc.POSITION "
               "WHERE c.OWNER = ? AND c.CONSTRAINT_TYPE = 'R' AND r.OWNER = c.OWNER%1 "
               "ORDER BY c.TABLE_NAME, c.CONSTRAINT_NAME, dc.POSITION")
        .arg(NameFilter(QStringLiteral("c.TABLE_NAME"), Tables));
}

bool RunQt(const QSqlDatabase &Db, const QString &Sql, const QStringList &Params, TRows &Rows, QString &Error)
{
    QSqlQuery q(Db);
    q.setForwardOnly(true);
    if (!q.prepare(Sql)) {
        Error = DbErrorText(q.lastError());
        return false;
    }
    for (const QString &p : Params)
        q.addBindValue(p);
    ServerWatch::TWatch::NextCall();
    if (!q.exec()) {
        Error = DbErrorText(q.lastError());
        return false;
    }
    const int n = q.record().count();
    while (q.next()) {
        QStringList r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r << (q.isNull(i) ? QString() : q.value(i).toString());
        Rows.append(std::move(r));
    }
    if (q.lastError().type() != QSqlError::NoError) {
        Error = DbErrorText(q.lastError());
        return false;
    }
    return true;
}

bool IsCascade(const QString &Rule)
{
    return Rule.trimmed().compare(QLatin1String("CASCADE"), Qt::CaseInsensitive) == 0;
}

// Puts the rows (ordered by detail table, key, position) into the schema's tables.
void Distribute(const TRows &Rows, TSchema &Schema)
{
    QHash<QString, int> index;   // table name -> position
    for (int i = 0; i < Schema.Tables.size(); ++i)
        if (!Schema.Tables[i].IsView)
            index.insert(Schema.Tables[i].Name, i);
    QString lastTable, lastKey;
    TSchemaForeignKey *key = nullptr;
    for (const QStringList &r : Rows) {
        const auto it = index.constFind(r.value(0));
        if (it == index.constEnd()) {
            key = nullptr;
            continue;
        }
        TSchemaTable &t = Schema.Tables[*it];
        if (!key || r.value(0) != lastTable || r.value(1) != lastKey) {
            TSchemaForeignKey k;
            k.Name = r.value(1);
            k.MasterTable = r.value(3);
            k.CascadeUpdate = IsCascade(r.value(6));
            k.CascadeDelete = IsCascade(r.value(7));
            t.ForeignKeys.append(k);
            key = &t.ForeignKeys.last();
            lastTable = r.value(0);
            lastKey = r.value(1);
        }
        key->DetailFields << r.value(4);
        key->MasterFields << r.value(5);
    }
    // SQLite leaves the master columns out when the key names the master's
    // primary key implicitly: take them from that table's key, in column order.
    // The tables by folded name are made the first time such a key turns up.
    QHash<QString, int> byFolded;
    for (TSchemaTable &t : Schema.Tables)
        for (TSchemaForeignKey &k : t.ForeignKeys) {
            if (!k.MasterFields.contains(QString()))
                continue;
            if (byFolded.isEmpty())
                for (int i = 0; i < Schema.Tables.size(); ++i)
                    byFolded.insert(Schema.Tables[i].Name.toCaseFolded(), i);
            const auto m = byFolded.constFind(k.MasterTable.toCaseFolded());
            if (m == byFolded.constEnd())
                continue;
            QStringList keys;
            for (const TSchemaField &f : Schema.Tables[*m].Fields)
                if (f.PrimaryKey)
                    keys << f.Name;
            for (int i = 0; i < k.MasterFields.size() && i < keys.size(); ++i)
                if (k.MasterFields[i].isEmpty())
                    k.MasterFields[i] = keys[i];
        }
    for (TSchemaTable &t : Schema.Tables)
        if (!t.IsView) {
            // A key with a column the catalog could not name is of no use.
            t.ForeignKeys.removeIf([](const TSchemaForeignKey &k) {
                return k.MasterTable.isEmpty() || k.MasterFields.contains(QString()) || k.DetailFields.contains(QString());
            });
            t.ForeignKeysRead = true;
        }
}

void ClearKeys(TSchema &Schema)
{
    for (TSchemaTable &t : Schema.Tables) {
        t.ForeignKeys.clear();
        t.ForeignKeysRead = false;
    }
}

// Ahead: before the tables are known, for PostgreSQL and MariaDB behind the
// driver only (an engine read table by table needs the tables; SQLite's keys
// need their order put back).
bool ReadOdbc(const TDbOpenParams &P, const QStringList *Tables, TSchema &Schema, TRows &Rows, bool &SQLite, QString &Error,
              bool Ahead = false)
{
    TOdbcConnection conn;
    if (!conn.Connect(OdbcConnectionString(P), Error, P.ProjectFolder))
        return false;
    const QString dbms = conn.DbmsName();
    SQLite = dbms.contains(QLatin1String("SQLite"), Qt::CaseInsensitive);
    const bool known = dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)
        || dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive);
    if (Ahead && !known) {
        Error = QStringLiteral("Foreign keys are read ahead for PostgreSQL and MariaDB only.");
        return false;
    }
    if (SQLite)
        return conn.Query(SQLiteSql(Tables), Parameters({}, Tables), Rows, Error);
    if (dbms.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        QString schema = P.Schema.trimmed();
        if (schema.isEmpty()) {
            TRows s;
            if (!conn.Query(QStringLiteral("SELECT current_schema()"), {}, s, Error))
                return false;
            schema = s.value(0).value(0);
        }
        return conn.Query(PostgreSQLSql(Tables), Parameters({schema}, Tables), Rows, Error);
    }
    if (dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) || dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
        return ReadMySQLRows(Tables, [&](const QString &Sql, TRows &Out, QString &E) {
            return conn.Query(Sql, Parameters({}, Tables), Out, E);
        }, Rows, Error);
    // No whole-database form in the ODBC API: one call per table.
    const QString catalog = conn.CurrentCatalog();
    for (const TSchemaTable &t : Schema.Tables) {
        if (t.IsView)
            continue;
        QList<TOdbcConnection::TForeignKeyColumn> cols;
        if (!conn.ForeignKeys(catalog, t.Schema, t.Name, cols, Error))
            return false;
        std::stable_sort(cols.begin(), cols.end(), [](const auto &a, const auto &b) {
            return a.Name != b.Name ? a.Name < b.Name : a.Sequence < b.Sequence;
        });
        for (const auto &c : cols)
            Rows.append({t.Name, c.Name.isEmpty() ? c.MasterTable : c.Name, QString::number(c.Sequence), c.MasterTable,
                         c.DetailColumn, c.MasterColumn, c.CascadeUpdate ? QStringLiteral("CASCADE") : QString(),
                         c.CascadeDelete ? QStringLiteral("CASCADE") : QString()});
    }
    return true;
}

} // namespace

QStringList ForeignKeyQueries(TDbEngine Engine, const QStringList *Tables)
{
    switch (Engine) {
    case TDbEngine::SQLite: return {SQLiteSql(Tables)};
    case TDbEngine::PostgreSQL: return {PostgreSQLSql(Tables)};
    case TDbEngine::MySQL: return {MySQLColumnsSql(Tables), MySQLRulesSql(Tables)};
    case TDbEngine::Oracle: return {OracleSql(Tables)};
    default: return {};
    }
}

namespace {

// The one catalog query of a Qt engine, on Db; false for the others (Error says so).
bool ReadQtRows(const TDbOpenParams &Params, const QSqlDatabase &Db, const QStringList *Tables, TRows &Rows, QString &Error)
{
    switch (Params.Engine) {
    case TDbEngine::SQLite:
        return RunQt(Db, SQLiteSql(Tables), Parameters({}, Tables), Rows, Error);
    case TDbEngine::PostgreSQL: {
        const QString nsp = Params.Schema.trimmed().isEmpty() ? QStringLiteral("public") : Params.Schema.trimmed();
        return RunQt(Db, PostgreSQLSql(Tables), Parameters({nsp}, Tables), Rows, Error);
    }
    case TDbEngine::MySQL:
        return ReadMySQLRows(Tables, [&](const QString &Sql, TRows &Out, QString &E) {
            return RunQt(Db, Sql, Parameters({}, Tables), Out, E);
        }, Rows, Error);
    case TDbEngine::Oracle: {
        const QString owner = Params.Schema.trimmed().isEmpty() ? Db.userName().toUpper() : Params.Schema.trimmed();
        return RunQt(Db, OracleSql(Tables), Parameters({owner}, Tables), Rows, Error);
    }
    default:
        Error = QStringLiteral("Foreign keys cannot be read for this database type.");
        return false;
    }
}

} // namespace

bool ReadForeignKeys(const TDbOpenParams &Params, const TDbHandle &Handle, const QStringList *Tables, TSchema &Schema,
                     QString &Error)
{
    ClearKeys(Schema);
    TRows rows;
    bool SQLite = Params.Engine == TDbEngine::SQLite;
    const bool ok = Params.Engine == TDbEngine::Odbc || Params.Engine == TDbEngine::SqlServer
                        ? ReadOdbc(Params, Tables, Schema, rows, SQLite, Error)
                        : ReadQtRows(Params, Handle.Database(), Tables, rows, Error);
    if (!ok)
        return false;
    Distribute(rows, Schema);
    // SQLite numbers a table's keys from the last one written in its definition:
    // they are put back in the order they were written, the order in which the
    // first key to a master is the one that counts.
    if (SQLite)
        for (TSchemaTable &t : Schema.Tables)
            std::reverse(t.ForeignKeys.begin(), t.ForeignKeys.end());
    return true;
}

bool CanReadForeignKeysAhead(const TDbOpenParams &Params)
{
    // MariaDB's query reads the connection's own database: one must be named.
    // SQLite is not: a second connection would parse the whole schema again, on
    // the same allocator, and slows the reading of the columns more than the
    // keys' own reading costs after it.
    // Through ODBC the engine behind the driver is known once connected: the
    // reader gives up ahead for any but PostgreSQL and MariaDB.
    return Params.Engine == TDbEngine::PostgreSQL || Params.Engine == TDbEngine::Odbc
        || (Params.Engine == TDbEngine::MySQL && !Params.Database.trimmed().isEmpty());
}

void ReadForeignKeyRows(const TDbOpenParams &Params, const QStringList *Tables, TForeignKeyRows &Out)
{
    Out = TForeignKeyRows();
    if (!CanReadForeignKeysAhead(Params)) {
        Out.Error = QStringLiteral("Foreign keys are read ahead for PostgreSQL and a named MariaDB database only.");
        return;
    }
    if (Params.Engine == TDbEngine::Odbc) {
        TSchema none;
        bool sqlite = false;
        Out.Ok = ReadOdbc(Params, Tables, none, Out.Rows, sqlite, Out.Error, true);
        return;
    }
    TDbHandle handle;
    if (!OpenDatabase(Params, handle, Out.Error))
        return;
    const TCatalogWatch watch(handle);
    Out.Ok = ReadQtRows(Params, handle.Database(), Tables, Out.Rows, Out.Error);
    if (watch.Cut(Out.Error))
        Out.Ok = false;
}

bool ApplyForeignKeyRows(const TForeignKeyRows &Rows, TSchema &Schema, QString &Error)
{
    ClearKeys(Schema);
    if (!Rows.Ok) {
        Error = Rows.Error;
        return false;
    }
    Distribute(Rows.Rows, Schema);
    return true;
}
