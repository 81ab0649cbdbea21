#include "genlib/EngineStatement.h"
#include "genlib/DbConnect.h"
#include "genlib/OdbcApi.h"
#include "genlib/SQLiteSafety.h"
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStringList>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <atomic>
#include <climits>
#include <vector>
#include <libpq-fe.h>
#include <mysql.h>
#include <sqlite3.h>
#ifdef VBX_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace EngineStatement {

namespace {

std::atomic<int> Deadline{DefaultDeadlineMs};

enum TKind { kOther, kPostgreSql, kMySql, kSQLite, kOdbc };

// The drivers behind ODBC that describe a statement without running it and
// refuse a second statement, or let the server tell (each shown with a row the
// server would write in the tests): PostgreSQL's (the program has it prepare on
// the server), MariaDB's (multi-statements kept off by the program) and SQLite's.
enum TOdbcDriverKind { odOther, odPostgreSql, odMariaDb, odSQLite };
TOdbcDriverKind OdbcDriverKindOf(void *Dbc);

// The driver's own handle of the connection, when it is of the type named.
void *Handle(const QSqlDatabase &Db, const char *TypeName)
{
    const QVariant v = Db.isOpen() && Db.driver() ? Db.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), TypeName) != 0)
        return nullptr;
    return *static_cast<void *const *>(v.constData());
}

TKind KindOf(const QSqlDatabase &Db, void **H = nullptr)
{
    void *h = nullptr;
    TKind k = kOther;
    // The names the drivers register their handles' types under: libpq's and
    // the MariaDB client's own structure names.
    if ((h = Handle(Db, "pg_conn*")) || (h = Handle(Db, "PGconn*")))
        k = kPostgreSql;
    else if ((h = Handle(Db, "st_mysql*")) || (h = Handle(Db, "MYSQL*")))
        k = kMySql;
    else if ((h = Handle(Db, "sqlite3*")))
        k = kSQLite;
    else if (Db.driverName() == QLatin1String("QODBC") && (h = Handle(Db, "void*")) && OdbcDriverKindOf(h) != odOther)
        k = kOdbc;
    if (H)
        *H = h;
    return k;
}

QString NotServed()
{
    return QStringLiteral("The connection cannot take a statement of this kind.");
}

// ------------------------------------------------------------- PostgreSQL

// Whether PostgreSQL's plan of a statement (EXPLAIN in JSON) locks or changes rows.
bool PlanChangesRows(const QByteArray &Plan, QString &Error)
{
    if (!Plan.contains("\"Node Type\": \"LockRows\"") && !Plan.contains("\"Node Type\": \"ModifyTable\""))
        return false;
    Error = QStringLiteral("Only a statement that reads can be used here: it would lock or change rows, "
                           "which a read-only transaction refuses.");
    return true;
}

// A failed result's message as the Qt driver gives it: the server's text and its code.
QString PgMessage(PGconn *C, const PGresult *R)
{
    QString m = QString::fromUtf8(R ? PQresultErrorMessage(R) : PQerrorMessage(C)).trimmed();
    if (m.isEmpty())
        m = QString::fromUtf8(PQerrorMessage(C)).trimmed();
    const char *code = R ? PQresultErrorField(R, PG_DIAG_SQLSTATE) : nullptr;
    if (code && qstrcmp(code, "57014") == 0)
        return DeadlineText();
    if (code && *code)
        m += QStringLiteral("\n(%1)").arg(QString::fromLatin1(code));
    return m.isEmpty() ? QStringLiteral("Unknown database error.") : m;
}

struct TPgResult {
    PGresult *R = nullptr;
    explicit TPgResult(PGresult *Result) : R(Result) {}
    ~TPgResult() { PQclear(R); }
    TPgResult(const TPgResult &) = delete;
    TPgResult &operator=(const TPgResult &) = delete;
    bool Ok() const
    {
        const ExecStatusType s = PQresultStatus(R);
        return R && (s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK);
    }
};

// The value type the Qt driver gives a column of the type Oid.
QMetaType PgValueType(Oid Type)
{
    switch (Type) {
    case 16: return QMetaType(QMetaType::Bool);                  // bool
    case 20: return QMetaType(QMetaType::LongLong);              // int8
    case 21: case 23: case 24: case 26: case 28: case 29:        // int2 int4 regproc oid xid cid
        return QMetaType(QMetaType::Int);
    case 700: case 701: case 1700:                               // float4 float8 numeric
        return QMetaType(QMetaType::Double);
    case 702: case 703: case 1082:                               // abstime reltime date
        return QMetaType(QMetaType::QDate);
    case 1083: case 1266:                                        // time timetz
        return QMetaType(QMetaType::QTime);
    case 1114: case 1184:                                        // timestamp timestamptz
        return QMetaType(QMetaType::QDateTime);
    case 17:                                                     // bytea
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

bool PgDescribe(PGconn *C, const QString &Sql, QSqlRecord &Columns, QString &Error)
{
    const QByteArray sql = Sql.toUtf8();
    {
        // The unnamed statement of the extended protocol: one command only, parsed and not run.
        TPgResult p(PQprepare(C, "", sql.constData(), 0, nullptr));
        if (!p.Ok()) {
            Error = PgMessage(C, p.R);
            return false;
        }
    }
    TPgResult d(PQdescribePrepared(C, ""));
    if (!d.Ok()) {
        Error = PgMessage(C, d.R);
        return false;
    }
    const int n = PQnfields(d.R);
    // The tables the columns come from, by their numbers, asked for once.
    QHash<Oid, QString> tables;
    QStringList oids;
    for (int i = 0; i < n; ++i)
        if (const Oid t = PQftable(d.R, i); t != InvalidOid && !tables.contains(t)) {
            tables.insert(t, QString());
            oids << QString::number(t);
        }
    if (!oids.isEmpty()) {
        const QByteArray list = "{" + oids.join(QLatin1Char(',')).toLatin1() + "}";
        const char *values[] = {list.constData()};
        TPgResult t(PQexecParams(C, "SELECT oid, relname FROM pg_catalog.pg_class WHERE oid = ANY ($1::pg_catalog.oid[])", 1,
                                 nullptr, values, nullptr, nullptr, 0));
        if (t.Ok())
            for (int r = 0; r < PQntuples(t.R); ++r)
                tables[Oid(QByteArray(PQgetvalue(t.R, r, 0)).toUInt())] = QString::fromUtf8(PQgetvalue(t.R, r, 1));
    }
    {
        // A statement that would lock or change rows is no reading: the server's
        // plan (made, not run) tells. Its parameters ("$1" ...) are bound to NULL
        // with the types the server found for them, so the plan can be made; a
        // plan the server will not make is no reading either.
        const int params = PQnparams(d.R);
        std::vector<Oid> types(size_t(qMax(0, params)));
        std::vector<const char *> values(size_t(qMax(0, params)), nullptr);
        for (int i = 0; i < params; ++i)
            types[size_t(i)] = PQparamtype(d.R, i);
        const QByteArray explain = "EXPLAIN (FORMAT JSON) " + sql;
        TPgResult p(PQexecParams(C, explain.constData(), params, types.data(), values.data(), nullptr, nullptr, 0));
        if (!p.Ok() || PQntuples(p.R) < 1) {
            const QString why = PgMessage(C, p.R);
            Error = why == DeadlineText()
                ? why
                : QStringLiteral("Only a statement that reads can be used here: the server will not make its plan (%1).").arg(why);
            return false;
        }
        if (PlanChangesRows(QByteArray(PQgetvalue(p.R, 0, 0)), Error))
            return false;
    }
    Columns.clear();
    for (int i = 0; i < n; ++i) {
        const Oid type = PQftype(d.R, i);
        QSqlField f(QString::fromUtf8(PQfname(d.R, i)), PgValueType(type), tables.value(PQftable(d.R, i)));
        int length = PQfsize(d.R, i);
        int precision = PQfmod(d.R, i);
        constexpr int VarHeader = 4;
        switch (type) {
        case 1114: case 1184:    // timestamps
            precision = 3;
            break;
        case 1700:               // numeric (precision, scale)
            if (precision != -1) {
                length = precision >> 16;
                precision = (precision - VarHeader) & 0xffff;
            }
            break;
        case 1560: case 1562:    // bit, varbit
            length = precision;
            precision = -1;
            break;
        default:
            if (length == -1 && precision >= VarHeader) {
                length = precision - VarHeader;
                precision = -1;
            }
        }
        f.setLength(length);
        f.setPrecision(precision);
        f.setSqlType(int(type));
        Columns.append(f);
    }
    return true;
}

bool PgRun(PGconn *C, const QString &Sql, QString &Error)
{
    const QByteArray sql = Sql.toUtf8();
    // The extended protocol takes one command only.
    TPgResult r(PQexecParams(C, sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!r.Ok()) {
        Error = PgMessage(C, r.R);
        return false;
    }
    return true;
}

// Runs a statement of this file's own (no value of a project in it).
QString PgValue(PGconn *C, const char *Sql, const QByteArray &Value = QByteArray(), bool WithValue = false)
{
    const char *values[] = {Value.constData()};
    TPgResult r(PQexecParams(C, Sql, WithValue ? 1 : 0, nullptr, WithValue ? values : nullptr, nullptr, nullptr, 0));
    return r.Ok() && PQntuples(r.R) > 0 ? QString::fromUtf8(PQgetvalue(r.R, 0, 0)) : QString();
}

// ---------------------------------------------------------- MariaDB, MySQL

constexpr unsigned StatementTimeoutError = 1969;   // max_statement_time exceeded

QString MyMessage(MYSQL_STMT *S, MYSQL *M)
{
    const unsigned code = S ? mysql_stmt_errno(S) : mysql_errno(M);
    if (code == StatementTimeoutError)
        return DeadlineText();
    const QString m = QString::fromUtf8(S ? mysql_stmt_error(S) : mysql_error(M)).trimmed();
    return m.isEmpty() ? QStringLiteral("Unknown database error.") : m;
}

struct TMyStatement {
    MYSQL_STMT *S;
    explicit TMyStatement(MYSQL *M) : S(mysql_stmt_init(M)) {}
    ~TMyStatement()
    {
        if (S)
            mysql_stmt_close(S);
    }
    TMyStatement(const TMyStatement &) = delete;
    TMyStatement &operator=(const TMyStatement &) = delete;
};

// The value type the Qt driver gives a column.
QMetaType MyValueType(enum_field_types Type, unsigned Flags)
{
    const bool isUnsigned = Flags & UNSIGNED_FLAG;
    switch (Type) {
    case MYSQL_TYPE_TINY: return QMetaType(isUnsigned ? QMetaType::UChar : QMetaType::Char);
    case MYSQL_TYPE_SHORT: return QMetaType(isUnsigned ? QMetaType::UShort : QMetaType::Short);
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: return QMetaType(isUnsigned ? QMetaType::UInt : QMetaType::Int);
    case MYSQL_TYPE_YEAR: return QMetaType(QMetaType::Int);
    case MYSQL_TYPE_BIT:
    case MYSQL_TYPE_LONGLONG: return QMetaType(isUnsigned ? QMetaType::ULongLong : QMetaType::LongLong);
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return QMetaType(QMetaType::Double);
    case MYSQL_TYPE_DATE: return QMetaType(QMetaType::QDate);
    case MYSQL_TYPE_TIME: return QMetaType(QMetaType::QString);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return QMetaType(QMetaType::QDateTime);
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY: return QMetaType((Flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString);
    default: return QMetaType(QMetaType::QString);
    }
}

bool MyDescribe(MYSQL *M, const QString &Sql, QSqlRecord &Columns, QString &Error)
{
    TMyStatement s(M);
    if (!s.S) {
        Error = MyMessage(nullptr, M);
        return false;
    }
    const QByteArray sql = Sql.toUtf8();
    // A prepared statement is one statement: the server refuses a second.
    if (mysql_stmt_prepare(s.S, sql.constData(), static_cast<unsigned long>(sql.size())) != 0) {
        Error = MyMessage(s.S, M);
        return false;
    }
    Columns.clear();
    MYSQL_RES *meta = mysql_stmt_result_metadata(s.S);
    if (!meta)
        return true;
    const unsigned n = mysql_num_fields(meta);
    const MYSQL_FIELD *fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD &fd = fields[i];
        // The table is not named: a column is matched with the project's tables by its name.
        QSqlField f(QString::fromUtf8(fd.name), MyValueType(fd.type, fd.flags), QString());
        f.setRequired(IS_NOT_NULL(fd.flags));
        f.setLength(int(fd.length));
        f.setPrecision(int(fd.decimals));
        f.setSqlType(int(fd.type));
        f.setAutoValue(fd.flags & AUTO_INCREMENT_FLAG);
        Columns.append(f);
    }
    mysql_free_result(meta);
    return true;
}

bool MyRun(MYSQL *M, const QString &Sql, QString &Error)
{
    TMyStatement s(M);
    if (!s.S) {
        Error = MyMessage(nullptr, M);
        return false;
    }
    const QByteArray sql = Sql.toUtf8();
    if (mysql_stmt_prepare(s.S, sql.constData(), static_cast<unsigned long>(sql.size())) != 0
        || mysql_stmt_execute(s.S) != 0) {
        Error = MyMessage(s.S, M);
        return false;
    }
    mysql_stmt_free_result(s.S);
    return true;
}

// ------------------------------------------------------------------ SQLite

QString LiteMessage(sqlite3 *H, int Code)
{
    if (Code == SQLITE_INTERRUPT)
        return DeadlineText();
    const QString m = QString::fromUtf8(sqlite3_errmsg(H)).trimmed();
    return m.isEmpty() ? QStringLiteral("Unknown database error.") : m;
}

struct TLiteStatement {
    sqlite3_stmt *S = nullptr;
    ~TLiteStatement() { sqlite3_finalize(S); }
};

// Prepares the one statement of Sql: SQLite decides where it ends, and what
// follows it may be blanks and comments only.
bool LitePrepare(sqlite3 *H, const QString &Sql, TLiteStatement &Out, QString &Error)
{
    const QByteArray sql = Sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(H, sql.constData(), int(sql.size()), &Out.S, &tail);
    if (rc != SQLITE_OK) {
        Error = LiteMessage(H, rc);
        return false;
    }
    if (!Out.S) {
        Error = QStringLiteral("The statement is empty.");
        return false;
    }
    const char *end = sql.constData() + sql.size();
    while (tail && tail < end) {
        sqlite3_stmt *next = nullptr;
        const char *after = nullptr;
        const int r = sqlite3_prepare_v2(H, tail, int(end - tail), &next, &after);
        const bool more = r != SQLITE_OK || next;
        sqlite3_finalize(next);
        if (more) {
            Error = QStringLiteral("Only one statement can be run here: remove what follows the first one.");
            return false;
        }
        if (!after || after <= tail)
            break;
        tail = after;
    }
    return true;
}

// The value type the Qt driver gives a column of the declared type.
QMetaType LiteValueType(const QString &Declared)
{
    const QString t = Declared.toLower();
    if (t == QLatin1String("integer") || t == QLatin1String("int"))
        return QMetaType(QMetaType::LongLong);
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("real") || t.startsWith(QLatin1String("numeric")))
        return QMetaType(QMetaType::Double);
    if (t == QLatin1String("blob"))
        return QMetaType(QMetaType::QByteArray);
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

bool LiteDescribe(sqlite3 *H, const QString &Sql, QSqlRecord &Columns, QString &Error)
{
    TLiteStatement s;
    {
        // What a statement that may only read cannot use is refused as it is prepared.
        SQLiteSafety::TReadOnly guard(H);
        if (!LitePrepare(H, Sql, s, Error)) {
            Error = guard.Explain(sqlite3_errcode(H), Error);
            return false;
        }
    }
    if (!sqlite3_stmt_readonly(s.S)) {
        Error = QStringLiteral("Only a statement that reads can be used here.");
        return false;
    }
    Columns.clear();
    for (int i = 0, n = sqlite3_column_count(s.S); i < n; ++i) {
        const char *declared = sqlite3_column_decltype(s.S, i);
        const char *table = sqlite3_column_table_name(s.S, i);
        QSqlField f(QString::fromUtf8(sqlite3_column_name(s.S, i)), LiteValueType(QString::fromUtf8(declared)),
                    table ? QString::fromUtf8(table) : QString());
        Columns.append(f);
    }
    return true;
}

bool LiteRun(sqlite3 *H, const QString &Sql, QString &Error)
{
    TLiteStatement s;
    if (!LitePrepare(H, Sql, s, Error))
        return false;
    int rc;
    while ((rc = sqlite3_step(s.S)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        Error = LiteMessage(H, rc);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------- ODBC

#ifdef VBX_HAVE_ODBC

// The deadline in whole seconds, as ODBC counts a query's time.
SQLULEN DeadlineSeconds()
{
    return SQLULEN(qMax(1, (DeadlineMs() + 999) / 1000));
}

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 2-byte SQLWCHAR");

SQLWCHAR *OdbcText(const QString &S)
{
    return const_cast<SQLWCHAR *>(reinterpret_cast<const SQLWCHAR *>(S.utf16()));
}

QString OdbcString(const SQLWCHAR *Text, qsizetype Length = -1)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(Text), Length);
}

// The driver's messages; the deadline's own text when the deadline ended the statement.
QString OdbcMessage(SQLSMALLINT Type, SQLHANDLE H)
{
    bool timedOut = false;
    const QString m = OdbcDiagnostics(Type, H, &timedOut);
    if (timedOut)
        return DeadlineText();
    return m.isEmpty() ? QStringLiteral("Unknown database error.") : m;
}

TOdbcDriverKind OdbcDriverKindOf(void *Dbc)
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(static_cast<SQLHDBC>(Dbc), SQL_DRIVER_NAME, name, sizeof(name), &len)))
        return odOther;
    const QString n = OdbcString(name).toLower();
    if (n.startsWith(QLatin1String("psqlodbc")))
        return odPostgreSql;
    if (n.startsWith(QLatin1String("libmaodbc")) || n.startsWith(QLatin1String("maodbc")))
        return odMariaDb;
    if (n.startsWith(QLatin1String("sqlite3odbc")) || n.startsWith(QLatin1String("libsqlite3odbc")))
        return odSQLite;
    return odOther;
}

struct TOdbcStatement {
    SQLHSTMT S = SQL_NULL_HSTMT;
    ~TOdbcStatement()
    {
        if (S != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, S);
    }
};

// A statement of the connection's own with the deadline on it.
bool OdbcNewStatement(SQLHDBC Dbc, TOdbcStatement &Out, QString &Error)
{
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, Dbc, &Out.S))) {
        Out.S = SQL_NULL_HSTMT;
        Error = OdbcMessage(SQL_HANDLE_DBC, Dbc);
        return false;
    }
    SQLSetStmtAttrW(Out.S, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(DeadlineSeconds()), 0);
    return true;
}

// The first value of a statement of this file's own, run with one text parameter.
bool OdbcValue(SQLHDBC Dbc, const QString &Sql, const QString *Parameter, QString &Value, QString &Error)
{
    TOdbcStatement s;
    if (!OdbcNewStatement(Dbc, s, Error))
        return false;
    SQLLEN length = Parameter ? SQLLEN(Parameter->size() * sizeof(SQLWCHAR)) : 0;
    if (Parameter
        && !SQL_SUCCEEDED(SQLBindParameter(s.S, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR,
                                           SQLULEN(qMax<qsizetype>(1, Parameter->size())), 0, OdbcText(*Parameter), length,
                                           &length))) {
        Error = OdbcMessage(SQL_HANDLE_STMT, s.S);
        return false;
    }
    const SQLRETURN r = SQLExecDirectW(s.S, OdbcText(Sql), SQL_NTS);
    if (!SQL_SUCCEEDED(r)) {
        Error = OdbcMessage(SQL_HANDLE_STMT, s.S);
        return false;
    }
    // A long value (a plan) comes whole.
    Value = SQL_SUCCEEDED(SQLFetch(s.S)) ? OdbcColumnText(s.S, 1) : QString();
    return true;
}

// Prepares Sql as one statement with the deadline on it; nothing of it runs.
// MariaDB's and SQLite's drivers refuse a second statement here; PostgreSQL's
// splits the text itself and prepares it on the server only when it is one
// statement, which the server's list of prepared statements then shows.
bool OdbcPrepare(SQLHDBC Dbc, TOdbcDriverKind Kind, const QString &Sql, TOdbcStatement &Out, SQLSMALLINT &Columns,
                 QString &Error)
{
    if (!OdbcNewStatement(Dbc, Out, Error))
        return false;
    if (!SQL_SUCCEEDED(SQLPrepareW(Out.S, OdbcText(Sql), SQL_NTS))
        || !SQL_SUCCEEDED(SQLNumResultCols(Out.S, &Columns))) {
        Error = OdbcMessage(SQL_HANDLE_STMT, Out.S);
        return false;
    }
    SQLSMALLINT parameters = 0;
    if (SQL_SUCCEEDED(SQLNumParams(Out.S, &parameters)) && parameters > 0) {
        Error = QStringLiteral("The statement has parameters (\"?\"), which cannot be given here.");
        return false;
    }
    if (Kind == odPostgreSql) {
        QString found;
        if (!OdbcValue(Dbc, QStringLiteral("SELECT 1 FROM pg_catalog.pg_prepared_statements WHERE statement = ? LIMIT 1"), &Sql,
                       found, Error))
            return false;
        if (found.isEmpty()) {
            Error = QStringLiteral("Only one statement can be run here: remove what follows the first one.");
            return false;
        }
    }
    return true;
}

QMetaType OdbcValueType(SQLSMALLINT Type)
{
    switch (Type) {
    case SQL_BIT: return QMetaType(QMetaType::Bool);
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: return QMetaType(QMetaType::Int);
    case SQL_BIGINT: return QMetaType(QMetaType::LongLong);
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: return QMetaType(QMetaType::Double);
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: return QMetaType(QMetaType::QByteArray);
    case SQL_DATE:
    case SQL_TYPE_DATE: return QMetaType(QMetaType::QDate);
    case SQL_TIME:
    case SQL_TYPE_TIME: return QMetaType(QMetaType::QTime);
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return QMetaType(QMetaType::QDateTime);
    default: return QMetaType(QMetaType::QString);
    }
}

// Prepared, when given, keeps the statement described, ready to run.
bool OdbcDescribe(SQLHDBC Dbc, const QString &Sql, QSqlRecord &Columns, QString &Error, TOdbcStatement *Prepared = nullptr)
{
    const TOdbcDriverKind kind = OdbcDriverKindOf(Dbc);
    TOdbcStatement own;
    TOdbcStatement &s = Prepared ? *Prepared : own;
    SQLSMALLINT n = 0;
    if (!OdbcPrepare(Dbc, kind, Sql, s, n, Error))
        return false;
    // A statement that would lock or change rows is no reading: the server's
    // plan (made, not run) tells; a plan the server will not make is no reading either.
    if (kind == odPostgreSql && n > 0) {
        QString plan;
        if (!OdbcValue(Dbc, QStringLiteral("EXPLAIN (FORMAT JSON) ") + Sql, nullptr, plan, Error)) {
            if (Error != DeadlineText())
                Error = QStringLiteral("Only a statement that reads can be used here: the server will not make its plan (%1).")
                            .arg(Error);
            return false;
        }
        if (PlanChangesRows(plan.toUtf8(), Error))
            return false;
    }
    Error.clear();
    Columns.clear();
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(n); ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(s.S, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits,
                                           &nullable))) {
            Error = OdbcMessage(SQL_HANDLE_STMT, s.S);
            return false;
        }
        SQLWCHAR table[512] = {};
        SQLSMALLINT tableLength = 0;
        if (!SQL_SUCCEEDED(SQLColAttributeW(s.S, i, SQL_DESC_BASE_TABLE_NAME, table, sizeof(table), &tableLength, nullptr)))
            table[0] = 0;
        QSqlField f(OdbcString(name), OdbcValueType(type), OdbcString(table));
        f.setLength(size > 0 && size < SQLULEN(INT_MAX) ? int(size) : -1);
        f.setPrecision(digits);
        f.setSqlType(type);
        f.setRequired(nullable == SQL_NO_NULLS);
        Columns.append(f);
    }
    return true;
}

bool OdbcRun(SQLHDBC Dbc, const QString &Sql, QString &Error)
{
    TOdbcStatement s;
    SQLSMALLINT n = 0;
    if (!OdbcPrepare(Dbc, OdbcDriverKindOf(Dbc), Sql, s, n, Error))
        return false;
    const SQLRETURN r = SQLExecute(s.S);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        Error = OdbcMessage(SQL_HANDLE_STMT, s.S);
        return false;
    }
    return true;
}

// Whether every state of a statement's diagnostics is one of a statement
// refused as written: a syntax or access rule (class 42) or what the driver
// does not support (0A).
bool OdbcRefusedAsWritten(SQLHSTMT S)
{
    bool any = false;
    for (SQLSMALLINT i = 1; i <= 10; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(SQL_HANDLE_STMT, S, i, state, &native, nullptr, 0, &length)))
            break;
        const QString code = OdbcString(state);
        if (!code.startsWith(QLatin1String("42")) && !code.startsWith(QLatin1String("0A")))
            return false;
        any = true;
    }
    return any;
}

// A column's bytes, however many, read in parts; a null value when it is NULL.
QVariant OdbcBytes(SQLHSTMT S, SQLUSMALLINT Column)
{
    QByteArray bytes;
    char part[8192];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(S, Column, SQL_C_BINARY, part, SQLLEN(sizeof(part)), &indicator);
        if (r == SQL_NO_DATA || !SQL_SUCCEEDED(r))
            break;
        if (indicator == SQL_NULL_DATA)
            return QVariant(QMetaType(QMetaType::QByteArray));
        const qsizetype n = indicator == SQL_NO_TOTAL || indicator > SQLLEN(sizeof(part)) ? qsizetype(sizeof(part)) : qsizetype(indicator);
        bytes.append(part, n);
        if (r == SQL_SUCCESS)
            break;
    }
    return bytes;
}

// A column's value typed by its described SQL type: whole numbers, dates, times
// and timestamps as such; decimals and every other type as the driver writes
// them, and so a date or time the type cannot hold (MariaDB's zero date).
QVariant OdbcValueOf(SQLHSTMT S, SQLUSMALLINT Column, int Type)
{
    if (Type == SQL_BINARY || Type == SQL_VARBINARY || Type == SQL_LONGVARBINARY)
        return OdbcBytes(S, Column);
    bool null = false;
    const QString text = OdbcColumnText(S, Column, &null);
    if (null)
        return QVariant(OdbcValueType(SQLSMALLINT(Type)));
    bool ok = false;
    switch (Type) {
    case SQL_BIT:
        if (text == QLatin1String("0") || text == QLatin1String("1"))
            return text == QLatin1String("1");
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        if (const qlonglong v = text.toLongLong(&ok); ok)
            return v;
        break;
    case SQL_DATE:
    case SQL_TYPE_DATE:
        if (const QDate d = QDate::fromString(text, Qt::ISODate); d.isValid())
            return d;
        break;
    case SQL_TIME:
    case SQL_TYPE_TIME:
        if (const QTime t = QTime::fromString(text, Qt::ISODateWithMs); t.isValid())
            return t;
        break;
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: {
        QString iso = text;
        if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
            iso[10] = QLatin1Char('T');
        if (const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs); t.isValid())
            return t;
        break;
    }
    default:
        break;
    }
    return text;
}

#else

TOdbcDriverKind OdbcDriverKindOf(void *) { return odOther; }
bool OdbcDescribe(void *, const QString &, QSqlRecord &, QString &Error) { Error = NotServed(); return false; }
bool OdbcRun(void *, const QString &, QString &Error) { Error = NotServed(); return false; }

#endif

} // namespace

bool PrepareOne(sqlite3 *Db, const QString &Sql, sqlite3_stmt *&Statement, QString &Error)
{
    Statement = nullptr;
    TLiteStatement s;
    if (!LitePrepare(Db, Sql, s, Error))
        return false;
    std::swap(Statement, s.S);
    return true;
}

// --------------------------------------------------- ODBC statements with rows

struct TOdbcRows::TImpl {
    QSqlDatabase Db;
#ifdef VBX_HAVE_ODBC
    TOdbcStatement Statement;
    QList<int> Types;
#endif
};

TOdbcRows::TOdbcRows(const QSqlDatabase &Db) : D(std::make_unique<TImpl>())
{
    D->Db = Db;
}

TOdbcRows::~TOdbcRows()
{
    Close();
}

bool TOdbcRows::Takes(const QSqlDatabase &Db)
{
    return KindOf(Db) == kOdbc;
}

void TOdbcRows::Close()
{
#ifdef VBX_HAVE_ODBC
    // A statement of a connection closed meanwhile went with it.
    if (D->Statement.S != SQL_NULL_HSTMT && D->Db.isOpen())
        SQLFreeHandle(SQL_HANDLE_STMT, D->Statement.S);
    D->Statement.S = SQL_NULL_HSTMT;
    D->Types.clear();
#endif
}

bool TOdbcRows::Open(const QString &Sql, QSqlRecord &Columns, bool &BeforeRun, QString &Error)
{
    Close();
    Columns.clear();
    BeforeRun = true;
    void *h = nullptr;
    if (KindOf(D->Db, &h) != kOdbc) {
        Error = NotServed();
        return false;
    }
#ifdef VBX_HAVE_ODBC
    if (!OdbcDescribe(h, Sql, Columns, Error, &D->Statement)) {
        Close();
        return false;
    }
    for (int i = 0; i < Columns.count(); ++i)
        D->Types << Columns.field(i).typeID();
    const SQLRETURN r = SQLExecute(D->Statement.S);
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA) {
        Error = OdbcMessage(SQL_HANDLE_STMT, D->Statement.S);
        BeforeRun = Error != DeadlineText() && OdbcRefusedAsWritten(D->Statement.S);
        Close();
        return false;
    }
    BeforeRun = false;
    return true;
#else
    Q_UNUSED(h)
    Q_UNUSED(Sql)
    Error = NotServed();
    return false;
#endif
}

bool TOdbcRows::Next(QList<QVariant> &Row, QString &Error)
{
    Row.clear();
    Error.clear();
#ifdef VBX_HAVE_ODBC
    if (D->Statement.S == SQL_NULL_HSTMT || !D->Db.isOpen())
        return false;
    SQLSMALLINT columns = 0;
    if (D->Types.isEmpty() || !SQL_SUCCEEDED(SQLNumResultCols(D->Statement.S, &columns)) || columns <= 0)
        return false;
    const SQLRETURN r = SQLFetch(D->Statement.S);
    if (r == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(r)) {
        Error = OdbcMessage(SQL_HANDLE_STMT, D->Statement.S);
        return false;
    }
    Row.reserve(D->Types.size());
    for (qsizetype i = 0; i < D->Types.size(); ++i)
        Row << OdbcValueOf(D->Statement.S, SQLUSMALLINT(i + 1), D->Types.at(i));
    return true;
#else
    return false;
#endif
}

int DeadlineMs()
{
    return Deadline.load();
}

void SetDeadlineMs(int Milliseconds)
{
    Deadline.store(Milliseconds > 0 ? Milliseconds : DefaultDeadlineMs);
}

QString DeadlineText()
{
    const int ms = DeadlineMs();
    return ms % 1000 == 0 ? QStringLiteral("The statement did not finish within %1 seconds.").arg(ms / 1000)
                          : QStringLiteral("The statement did not finish within %1 seconds.").arg(ms / 1000.0, 0, 'f', 1);
}

QString UndescribedText()
{
    return QStringLiteral("The ODBC driver cannot describe a statement without running it.");
}

bool Serves(const QSqlDatabase &Db)
{
    return KindOf(Db) != kOther;
}

QSqlDatabase StatementDatabase(const QSqlDatabase &Db, QString &Error)
{
    void *h = nullptr;
    if (KindOf(Db, &h) != kOdbc || OdbcDriverKindOf(h) != odSQLite)
        return Db;
    const QString file = OdbcDatabaseName(h);
    QString why = QStringLiteral("The driver names no database file.");
    const QSqlDatabase own = file.isEmpty() ? QSqlDatabase() : SQLiteBeside(Db.connectionName(), file, why);
    if (!own.isValid())
        Error = QStringLiteral("The statement is not given to the SQLite3 ODBC driver, and the program cannot open the "
                               "database file itself: %1").arg(why);
    return own;
}

namespace {

// The connection statements are run on: Db's own SQLite file behind the SQLite3
// ODBC driver, when it can be opened, else Db.
QSqlDatabase Redirected(const QSqlDatabase &Db)
{
    QString ignored;
    const QSqlDatabase own = StatementDatabase(Db, ignored);
    return own.isValid() ? own : Db;
}

} // namespace

namespace {

bool DescribeOn(const QSqlDatabase &Given, const QString &Sql, QSqlRecord &Columns, QString &Error)
{
    Columns.clear();
    const QSqlDatabase Db = StatementDatabase(Given, Error);
    if (!Db.isValid())
        return false;
    // Nothing the planner or a function the statement reaches does can write.
    const TReadOnlyTransaction readOnly(Db);
    if (!readOnly.Ok()) {
        Error = QStringLiteral("The statement is not described: the server would not begin a read-only transaction.");
        return false;
    }
    void *h = nullptr;
    switch (KindOf(Db, &h)) {
    case kPostgreSql: return PgDescribe(static_cast<PGconn *>(h), Sql, Columns, Error);
    case kMySql: return MyDescribe(static_cast<MYSQL *>(h), Sql, Columns, Error);
    case kSQLite: return LiteDescribe(static_cast<sqlite3 *>(h), Sql, Columns, Error);
    case kOdbc: return OdbcDescribe(h, Sql, Columns, Error);
    default: Error = NotServed(); return false;
    }
}

bool RunOn(const QSqlDatabase &Db, const QString &Sql, QString &Error)
{
    void *h = nullptr;
    switch (KindOf(Db, &h)) {
    case kPostgreSql: return PgRun(static_cast<PGconn *>(h), Sql, Error);
    case kMySql: return MyRun(static_cast<MYSQL *>(h), Sql, Error);
    case kSQLite: return LiteRun(static_cast<sqlite3 *>(h), Sql, Error);
    case kOdbc: return OdbcRun(h, Sql, Error);
    default: Error = NotServed(); return false;
    }
}

} // namespace

// A server that stalls on the statement, or sends rows without end, is cut
// off client-side soon after the statement's deadline, whether or not its own
// deadline ends the statement.
bool Describe(const QSqlDatabase &Db, const QString &Sql, QSqlRecord &Columns, QString &Error)
{
    const TStatementWatch watch(Db);
    const bool done = DescribeOn(Db, Sql, Columns, Error);
    if (watch.Cut(Error)) {
        Columns.clear();
        return false;
    }
    return done;
}

bool Run(const QSqlDatabase &Db, const QString &Sql, QString &Error)
{
    const TStatementWatch watch(Db);
    const bool done = RunOn(Db, Sql, Error);
    return !watch.Cut(Error) && done;
}

// ---------------------------------------------------- read-only transaction

namespace {

// The connections (their drivers' handles) in a read-only transaction of a scope.
QMutex TransactionLock;
QSet<void *> InTransaction;

} // namespace

TReadOnlyTransaction::TReadOnlyTransaction(const QSqlDatabase &Db) : FDb(Db)
{
    FKind = KindOf(Db, &FHandle);
    if (FKind == kOdbc) {
        FOdbcKind = OdbcDriverKindOf(FHandle);
        if (FOdbcKind != odPostgreSql && FOdbcKind != odMariaDb)
            FKind = kOther;
    }
    if (FKind != kPostgreSql && FKind != kMySql && FKind != kOdbc)
        return;
    {
        QMutexLocker lock(&TransactionLock);
        if (InTransaction.contains(FHandle))
            return;
        InTransaction.insert(FHandle);
    }
    FOwner = true;
    FOk = Begin();
}

TReadOnlyTransaction::~TReadOnlyTransaction()
{
    if (!FOwner)
        return;
    // The connection may have closed meanwhile: its handle is asked for again.
    void *h = nullptr;
    if (KindOf(FDb, &h) != kOther && h == FHandle)
        End();
    QMutexLocker lock(&TransactionLock);
    InTransaction.remove(FHandle);
}

void TReadOnlyTransaction::Renew()
{
    if (!FOwner)
        return;
    End();
    FOk = Begin();
}

bool TReadOnlyTransaction::Begin()
{
    switch (FKind) {
    case kPostgreSql: {
        PGconn *c = static_cast<PGconn *>(FHandle);
        if (PQtransactionStatus(c) != PQTRANS_IDLE)
            return false;
        const TPgResult r(PQexec(c, "BEGIN READ ONLY"));
        return r.Ok();
    }
    case kMySql:
        return mysql_query(static_cast<MYSQL *>(FHandle), "START TRANSACTION READ ONLY") == 0;
#ifdef VBX_HAVE_ODBC
    case kOdbc: {
        // The driver begins the transaction itself once autocommit is off;
        // PostgreSQL's then makes its first statement read-only, MariaDB's is
        // begun so.
        const SQLHDBC dbc = static_cast<SQLHDBC>(FHandle);
        SQLULEN autocommit = SQL_AUTOCOMMIT_OFF;
        if (!SQL_SUCCEEDED(SQLGetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr)) || autocommit != SQL_AUTOCOMMIT_ON
            || !SQL_SUCCEEDED(SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
            return false;
        QString value, error;
        if (OdbcValue(dbc,
                      FOdbcKind == odPostgreSql ? QStringLiteral("SET TRANSACTION READ ONLY")
                                                : QStringLiteral("START TRANSACTION READ ONLY"),
                      nullptr, value, error))
            return true;
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        return false;
    }
#endif
    default:
        return true;
    }
}

void TReadOnlyTransaction::End()
{
    if (!FOk)
        return;
    switch (FKind) {
    case kPostgreSql: {
        PGconn *c = static_cast<PGconn *>(FHandle);
        // A statement whose rows are still coming is stopped first.
        if (PQtransactionStatus(c) == PQTRANS_ACTIVE) {
            if (PGcancel *cancel = PQgetCancel(c)) {
                char why[256];
                PQcancel(cancel, why, int(sizeof(why)));
                PQfreeCancel(cancel);
            }
            while (PGresult *r = PQgetResult(c))
                PQclear(r);
        }
        const TPgResult r(PQexec(c, "ROLLBACK"));
        break;
    }
    case kMySql:
        mysql_query(static_cast<MYSQL *>(FHandle), "ROLLBACK");
        break;
#ifdef VBX_HAVE_ODBC
    case kOdbc: {
        const SQLHDBC dbc = static_cast<SQLHDBC>(FHandle);
        SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
        SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        break;
    }
#endif
    default:
        break;
    }
}

// ----------------------------------------------------------------- deadline

TDeadline::TDeadline(const QSqlDatabase &Given, int Milliseconds) : FDb(Redirected(Given)), FMs(qMax(1, Milliseconds)), FFullMs(FMs)
{
    const QSqlDatabase &Db = FDb;
    void *h = nullptr;
    FKind = KindOf(Db, &h);
    FStart = std::chrono::steady_clock::now();
    switch (FKind) {
    case kPostgreSql: {
        PGconn *c = static_cast<PGconn *>(h);
        FOld = PgValue(c, "SELECT pg_catalog.current_setting('statement_timeout')");
        PgValue(c, "SELECT pg_catalog.set_config('statement_timeout', $1, false)", QByteArray::number(FMs), true);
        break;
    }
    case kMySql:
        SetSessionDeadline(kMySql);
        break;
    case kSQLite:
        FSQLite = h;
        sqlite3_progress_handler(static_cast<sqlite3 *>(h), 1000, &TDeadline::Progress, this);
        break;
    case kOther:
        // Behind any other ODBC driver the statements have the query timeout too.
        if (Db.driverName() == QLatin1String("QODBC") && (h = Handle(Db, "void*"))) {
            FKind = kOdbc;
            FSQLite = h;
#ifdef VBX_HAVE_ODBC
            SQLSetConnectAttrW(static_cast<SQLHDBC>(h), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(DeadlineSeconds()), 0);
#endif
        }
        break;
    case kOdbc:
        // Every statement the connection makes from now on has the query timeout,
        // and the server's session its own deadline where the engine has one.
        FSQLite = h;
#ifdef VBX_HAVE_ODBC
        SQLSetConnectAttrW(static_cast<SQLHDBC>(h), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(DeadlineSeconds()), 0);
#endif
        switch (OdbcDriverKindOf(h)) {
        case odPostgreSql: SetSessionDeadline(kPostgreSql); break;
        case odMariaDb: SetSessionDeadline(kMySql); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void TDeadline::SetSessionDeadline(int Engine)
{
    FSession = Engine;
    QSqlQuery q(FDb);
    if (Engine == kMySql) {
        // MariaDB's limit, in seconds; a server without it (MySQL) keeps none. The
        // session's own value waits in a variable of the session (no row is sent).
        if (q.exec(QStringLiteral("SET @vbx_max_statement_time = @@SESSION.max_statement_time, SESSION max_statement_time = %1")
                       .arg(FMs / 1000.0, 0, 'f', 3)))
            FOld = QStringLiteral("@vbx_max_statement_time");
    } else if (Engine == kPostgreSql) {
        if (q.exec(QStringLiteral("SELECT pg_catalog.current_setting('statement_timeout')")) && q.next()) {
            FOld = q.value(0).toString();
            q.finish();
            q.exec(QStringLiteral("SELECT pg_catalog.set_config('statement_timeout', '%1', false)").arg(FMs));
        }
    }
}

void TDeadline::RestoreSessionDeadline()
{
    if (FOld.isEmpty())
        return;
    QSqlQuery q(FDb);
    if (FSession == kMySql)
        q.exec(QStringLiteral("SET SESSION max_statement_time = @vbx_max_statement_time")); else if (FSession == kPostgreSql) {
        q.prepare(QStringLiteral("SELECT pg_catalog.set_config('statement_timeout', ?, false)"));
        q.addBindValue(FOld);
        q.exec();
    }
}

TDeadline::~TDeadline()
{
    void *h = nullptr;
    // The connection may have closed meanwhile: its handle is asked for again.
    int kind = KindOf(FDb, &h);
    if (kind == kOther && FKind == kOdbc && FDb.driverName() == QLatin1String("QODBC") && (h = Handle(FDb, "void*")))
        kind = kOdbc;
    if (kind != FKind)
        return;
    switch (FKind) {
    case kPostgreSql:
        if (!FOld.isEmpty())
            PgValue(static_cast<PGconn *>(h), "SELECT pg_catalog.set_config('statement_timeout', $1, false)", FOld.toUtf8(), true);
        break;
    case kMySql:
        RestoreSessionDeadline();
        break;
    case kSQLite:
        if (h == FSQLite)
            sqlite3_progress_handler(static_cast<sqlite3 *>(h), 0, nullptr, nullptr);
        break;
    case kOdbc:
        if (h != FSQLite)
            break;
#ifdef VBX_HAVE_ODBC
        SQLSetConnectAttrW(static_cast<SQLHDBC>(h), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(0)), 0);
#endif
        RestoreSessionDeadline();
        break;
    default:
        break;
    }
}

void TDeadline::Restart()
{
    Restart(FFullMs);
}

void TDeadline::Restart(int Milliseconds)
{
    FPassed = false;
    FMs = qBound(1, Milliseconds, FFullMs);
    FStart = std::chrono::steady_clock::now();
}

int TDeadline::Progress(void *Self)
{
    auto *d = static_cast<TDeadline *>(Self);
    if (std::chrono::steady_clock::now() - d->FStart < std::chrono::milliseconds(d->FMs))
        return 0;
    d->FPassed = true;
    return 1;
}

bool TDeadline::Explains(const QSqlError &Error) const
{
    switch (FKind) {
    case kPostgreSql: return Error.nativeErrorCode() == QLatin1String("57014");
    case kMySql: return Error.nativeErrorCode() == QString::number(StatementTimeoutError);
    case kSQLite: return FPassed;
    case kOdbc:
        return Error.nativeErrorCode().contains(QLatin1String("57014")) || Error.nativeErrorCode().contains(QLatin1String("HYT00"))
               || Error.nativeErrorCode() == QString::number(StatementTimeoutError)
               || Error.text().contains(QLatin1String("57014")) || Error.text().contains(QLatin1String("max_statement_time"));
    default: return false;
    }
}

} // namespace EngineStatement
