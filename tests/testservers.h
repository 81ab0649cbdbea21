#pragma once
// The database servers that .ci/servers.sh starts for the db-labelled tests.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

inline QString EnvVar(const char *Name)
{
    return qEnvironmentVariable(Name);
}

// Skips a test whose server is not configured; fails it when the test servers
// were asked for but could not start.
#define REQUIRE_SERVER(Variable)                                                                                  \
    do {                                                                                                          \
        if (!EnvVar("VBX_SERVERS_ERROR").isEmpty())                                                               \
            QFAIL(qPrintable(QStringLiteral("The test servers did not start: ") + EnvVar("VBX_SERVERS_ERROR")));   \
        if (EnvVar(Variable).isEmpty())                                                                           \
            QSKIP(qPrintable(QStringLiteral(Variable) +                                                           \
                             QStringLiteral(" is not set: start the test servers with eval \"$(.ci/servers.sh start)\"")));\
    } while (0)

// Runs the statements in order on Db; the first failure names its statement.
inline bool RunAll(const QSqlDatabase &Db, const QStringList &Statements, QString &Error)
{
    for (const QString &s : Statements) {
        QSqlQuery q(Db);
        if (!q.exec(s)) {
            Error = s + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
    }
    return true;
}
