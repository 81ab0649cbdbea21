#pragma once
// The user level table and the user level permission table in the user's
// database: which database types may have them created, and the migration of the
// static levels and permissions into them. Every statement quotes its names
// (schema-qualified where the database has schemas) and binds its values.
#include "core/DbTypes.h"
#include "security/SecurityRecords.h"
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

// The seven names of the two tables, as the dynamic user level settings hold them.
struct TUserLevelTableNames {
    QString LevelTable;
    QString LevelIdField;
    QString LevelNameField;
    QString PermissionTable;
    QString TableNameField;
    QString PermissionLevelField;
    QString PermissionField;
    bool Complete() const;
};

// How names are written for one database.
struct TUserLevelTarget {
    TdbType Type = dbOther;
    QString QuoteStart = QStringLiteral("\"");
    QString QuoteEnd = QStringLiteral("\"");
    QString Schema;      // PostgreSQL, SQL Server, Oracle: put before a table name without "."
};

// Create tables serves Access, SQL Server, MySQL, Oracle and PostgreSQL.
bool CanCreateUserLevelTables(TdbType Type);
// The three built-in rows of a new user level table, templates of the SQL file's
// "UserLevels" statement (placeholders for the table and its two fields).
QStringList UserLevelInsertTemplates();
// A table name quoted, with the schema in front where the target has one.
QString QualifiedTableName(const QString &Table, const TUserLevelTarget &Target);
QString QuotedFieldName(const QString &Field, const TUserLevelTarget &Target);

// Finds the row by its key, updates it when found, else inserts it.
bool UpsertUserLevel(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names,
                     int Level, const QString &Name, QString &Error);
bool UpsertPermission(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names,
                      int Level, const QString &TableName, int Permit, QString &Error);

// What migration writes: the anonymous masks and every object's aligned level list.
struct TUserLevelMigration {
    QString ProjectId;                                // prefixed to every object name
    QList<QPair<QString, int>> Anonymous;              // object name, anonymous mask
    QList<QPair<QString, TLevelList>> Objects;         // object name, its level list
};

// Writes the built-in levels, the static levels (from the first object's list)
// and every permission row, all in one transaction: the first database error
// stops it and undoes what it wrote. The names of a data source (ODBC) are
// enclosed in the quotes of Db's driver, here and in the two below.
bool MigrateUserLevels(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names,
                       const TUserLevelMigration &Data, QString &Error);

// This project's permission rows whose level number is LevelCount or more: levels
// deleted since an earlier migration. A row is this project's when its table name is
// exactly the project id followed by one of Data's objects. Rows are (level, table name).
bool StalePermissionRows(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names,
                         const TUserLevelMigration &Data, int LevelCount, QList<QPair<int, QString>> &Rows, QString &Error);
bool DeletePermissionRows(const QSqlDatabase &Db, const TUserLevelTarget &Target, const TUserLevelTableNames &Names,
                          const QList<QPair<int, QString>> &Rows, QString &Error);
