#pragma once
// The SQL template file "src/sql.xml" of the application folder: one statement
// per system table (audit trail, email history, user levels, their permissions)
// with placeholders, and one text per database for each data type.
#include "core/DbTypes.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct TSqlTemplateField {
    QString Desc;
    QString Name;
    QString Id;
};

struct TSqlTemplateStatement {
    QString StatementId;
    QString Desc;       // of the table
    QString Name;       // default table name
    QString Id;         // the table's placeholder key
    QString Sql;
    QList<TSqlTemplateField> Fields;
};

class TSqlTemplates {
public:
    // False with Error "File <path> not found." or "Failed to load <path>.".
    bool Load(const QString &FileName, QString &Error);
    // The statement with this id; false when the file has none (or it has no table).
    bool Statement(const QString &Id, TSqlTemplateStatement &Out) const;
    // Data types in file order: id -> attribute -> text.
    struct TDataType {
        QString Id;
        QHash<QString, QString> Texts;
    };
    const QList<TDataType> &DataTypes() const { return FTypes; }

private:
    QHash<QString, TSqlTemplateStatement> FStatements;
    QList<TDataType> FTypes;
};

// The attribute of a data type for a database type ("access", "mssql", "mysql",
// "oracle", "postgresql", "sqlite"); empty for the types the file does not serve.
QString SqlTemplateAttribute(TdbType Type);
// Names as the database folds unquoted names: lower case on MySQL and
// PostgreSQL, upper case on Oracle, unchanged elsewhere.
QString FoldSqlName(const QString &Name, TdbType Type);

// Fills a statement's text: the table name (SQL Server: with the schema in front
// unless the name has a "."), the field names (all quoted with Quote..., the
// closing quote doubled inside) and the data types of the database. A
// placeholder is ":" and its key as a whole word: ":ID" never touches ":IDX".
// Placeholders that name nothing stay as they are.
struct TSqlFillContext {
    TdbType Type = dbOther;
    QString QuoteStart = QStringLiteral("\"");
    QString QuoteEnd = QStringLiteral("\"");
    QString Schema;          // SQL Server only
};
QString FillSqlTemplate(const QString &Text, const TSqlTemplateStatement &Statement, const TSqlTemplates &Templates,
                        const TSqlFillContext &Context);
QString QuoteSqlName(const QString &Name, const TSqlFillContext &Context);
// The fill context of a project's main database: its type, quotes and schema.
class KXPDatabase;
TSqlFillContext SqlFillContextOf(const KXPDatabase &Db, int DatabaseCount);

// A text of several statements split at ";" outside strings, quoted names and
// comments; empty pieces are dropped.
QStringList SplitSqlStatements(const QString &Sql);
