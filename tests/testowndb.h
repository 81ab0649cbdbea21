#pragma once
// A schema (PostgreSQL) or database (MariaDB) of the test's own on the test
// servers, so tests that run side by side never see each other's tables.
#include "testservers.h"
#include <QCoreApplication>
#include <QSqlRecord>

// Opens a connection whose default schema or database is Name, created afresh.
inline bool OpenOwnPostgres(const QString &Connection, const QString &Name, QSqlDatabase &Db, QString &Error)
{
    Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Connection);
    Db.setHostName(EnvVar("VBX_PG_HOST"));
    Db.setPort(EnvVar("VBX_PG_PORT").toInt());
    Db.setUserName(EnvVar("VBX_PG_USER"));
    Db.setPassword(EnvVar("VBX_PG_PASSWORD"));
    Db.setDatabaseName(EnvVar("VBX_PG_DB"));
    if (!Db.open()) {
        Error = Db.lastError().text();
        return false;
    }
    return RunAll(Db, {QStringLiteral("SET client_min_messages TO WARNING"), QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Name),
                       QStringLiteral("CREATE SCHEMA %1").arg(Name), QStringLiteral("SET search_path TO %1").arg(Name)},
                  Error);
}

inline bool OpenOwnMariaDb(const QString &Connection, const QString &Name, QSqlDatabase &Db, QString &Error)
{
    // The test account may create databases named after the test database.
    const QString database = EnvVar("VBX_MY_DB") + QStringLiteral("_") + Name;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Connection + QStringLiteral("_admin"));
        admin.setHostName(EnvVar("VBX_MY_HOST"));
        admin.setPort(EnvVar("VBX_MY_PORT").toInt());
        admin.setUserName(EnvVar("VBX_MY_USER"));
        admin.setPassword(EnvVar("VBX_MY_PASSWORD"));
        if (!admin.open()) {
            Error = admin.lastError().text();
            return false;
        }
        if (!RunAll(admin, {QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database),
                            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(database)},
                    Error))
            return false;
        admin.close();
    }
    QSqlDatabase::removeDatabase(Connection + QStringLiteral("_admin"));
    Db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), Connection);
    Db.setHostName(EnvVar("VBX_MY_HOST"));
    Db.setPort(EnvVar("VBX_MY_PORT").toInt());
    Db.setUserName(EnvVar("VBX_MY_USER"));
    Db.setPassword(EnvVar("VBX_MY_PASSWORD"));
    Db.setDatabaseName(database);
    if (!Db.open()) {
        Error = Db.lastError().text();
        return false;
    }
    return true;
}

inline void DropOwnMariaDb(QSqlDatabase &Db)
{
    QString error;
    RunAll(Db, {QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Db.databaseName())}, error);
}

// A schema of the test's own on PostgreSQL, or a database on MariaDB; Connection
// names the connection, with "_pg" or "_my" after it.
inline bool OpenOwnServerDb(bool Postgres, const QString &Connection, const QString &Name, QSqlDatabase &Db, QString &Error)
{
    return Postgres ? OpenOwnPostgres(Connection + QStringLiteral("_pg"), Name, Db, Error)
                    : OpenOwnMariaDb(Connection + QStringLiteral("_my"), Name, Db, Error);
}

inline void DropOwnServerDb(bool Postgres, QSqlDatabase &Db, const QString &Name)
{
    QString ignored;
    if (Postgres)
        RunAll(Db, {QStringLiteral("DROP SCHEMA %1 CASCADE").arg(Name)}, ignored);
    else
        DropOwnMariaDb(Db);
}

// The columns of a table or view reachable under its plain name; -1 when there is none.
inline int ColumnCount(const QSqlDatabase &Db, const QString &QuotedName)
{
    QSqlQuery q(Db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QuotedName)))
        return -1;
    return q.record().count();
}
