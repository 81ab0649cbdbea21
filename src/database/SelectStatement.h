#pragma once
// The SELECT statement behind the visual query builder: a model, a parser and a
// writer for the subset the builder shows.
//
// The subset: SELECT [DISTINCT] with a list of columns (a column, table.column,
// table.*, *, an aggregate over one of them, or any other expression; each with
// an optional alias), FROM one table or view (with schema and alias), INNER /
// LEFT [OUTER] / RIGHT [OUTER] JOIN ... ON ... (also nested in parentheses, a
// pair to each join, as MariaDB and PostgreSQL give back a view's joins; the
// parentheses around a whole join condition are dropped), WHERE, GROUP BY,
// HAVING and ORDER BY ... [ASC|DESC]. Identifiers may be quoted in the
// dialect's own way.
// Anything else (comments, sub-queries in FROM, UNION, LIMIT, TOP, WITH, comma
// joins ...) is outside the subset: Parse fails and the caller keeps the text
// as the user typed it.
#include "core/DbTypes.h"
#include <QList>
#include <QString>
#include <QStringList>

namespace SelectSql {

// The dialect the builder parses and writes.
enum TqbType { qbAccess, qbMSSQL, qbMySQL, qbOracle, qbPostgreSQL, qbSQLite, qbSQL };

// The dialect of a database type. A database reached through ODBC takes the one
// its identifier quote (QuoteStart) belongs to: back-quotes are MySQL's, brackets
// SQL Server's; any other quote, or none, is standard SQL.
TqbType DialectOf(TdbType Type, const QString &QuoteStart);

// A name as written: Quoted names keep their letter case and are quoted again.
struct TIdent {
    QString Text;
    bool Quoted = false;
    bool operator==(const TIdent &O) const { return Text == O.Text && Quoted == O.Quoted; }
    bool isEmpty() const { return Text.isEmpty(); }
};

struct TColumn {
    // A plain reference (Table may be empty; Field "*" for all columns) ...
    TIdent Table;
    TIdent Field;
    // ... under an aggregate ("SUM", "COUNT", "AVG", "MIN", "MAX"; empty for none),
    // or any other expression, kept as text.
    QString Aggregate;
    bool AggregateDistinct = false;
    QString Expression;
    TIdent Alias;
    bool IsExpression() const { return !Expression.isEmpty(); }
    bool operator==(const TColumn &O) const
    {
        return Table == O.Table && Field == O.Field && Aggregate == O.Aggregate && AggregateDistinct == O.AggregateDistinct
               && Expression == O.Expression && Alias == O.Alias;
    }
};

struct TTableRef {
    TIdent Schema;
    TIdent Name;
    TIdent Alias;
    bool operator==(const TTableRef &O) const { return Schema == O.Schema && Name == O.Name && Alias == O.Alias; }
};

struct TJoin {
    enum TKind { Inner, Left, Right } Kind = Inner;
    TTableRef Table;
    QString On;
    bool operator==(const TJoin &O) const { return Kind == O.Kind && Table == O.Table && On == O.On; }
};

struct TOrder {
    QString Expression;
    bool Descending = false;
    bool operator==(const TOrder &O) const { return Expression == O.Expression && Descending == O.Descending; }
};

struct TSelect {
    bool Distinct = false;
    QList<TColumn> Columns;
    TTableRef From;
    QList<TJoin> Joins;
    QString Where;
    QStringList GroupBy;
    QString Having;
    QList<TOrder> OrderBy;
    bool operator==(const TSelect &O) const
    {
        return Distinct == O.Distinct && Columns == O.Columns && From == O.From && Joins == O.Joins && Where == O.Where
               && GroupBy == O.GroupBy && Having == O.Having && OrderBy == O.OrderBy;
    }
};

// The last parse error: message, the token at fault, its line and column (1-based)
// and its position in the text (0-based); cleared: empty texts and -1.
struct TParserError {
    QString ErrMsg;
    QString Token;
    int LineNo = -1;
    int LinePos = -1;
    int SelStart = -1;
    void Clear() { *this = TParserError(); }
};

bool Parse(const QString &Sql, TqbType Dialect, TSelect &Out, TParserError &Error);
// Keywords in upper case, the clauses on one line.
QString Write(const TSelect &Select, TqbType Dialect);

// The identifier as the dialect writes it: quoted when Quoted, when it is not a
// plain name (letters, digits, "_", not starting with a digit) or is a keyword.
// Oracle and PostgreSQL quote every name, a bare one in the letter case the
// server folds it to.
QString WriteIdent(const TIdent &Name, TqbType Dialect);
// A column as named in the statement: table.field, or its expression.
QString WriteRef(const TColumn &Column, TqbType Dialect);
// A column's value as the select list writes it, without its alias: its
// summary when it has one (SUM(t.a)), else as WriteRef names it.
QString WriteValue(const TColumn &Column, TqbType Dialect);
// A name handed over from the project: quoted when the dialect needs it (in
// standard SQL also for any upper-case letter; on Oracle and PostgreSQL always,
// as the database spells it).
TIdent ProjectName(const QString &Name, TqbType Dialect);

// The statement as stored and run: blanks at both ends and trailing ";" removed,
// then put on one line with single blanks (SqlOnOneLine, read as MySQL reads it
// in that dialect).
QString NormalizeSql(const QString &Sql, TqbType Dialect = qbSQL);

} // namespace SelectSql
