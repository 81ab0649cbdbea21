#pragma once
// A private ODBC configuration for a test, so that no test reads or writes the
// machine's own: a system folder with one driver of the test and a user file,
// both in the test's folder.
#include "testmain.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include <QDir>

// Points unixODBC into Env's folder: "sys/odbcinst.ini" with the driver
// "VbxTestDriver", with SystemSource also "sys/odbc.ini" with the system data
// source "vbx_system"; returns the user file's path (the file is not written).
inline QString UsePrivateOdbcFiles(TTestEnvironment &Env, bool SystemSource)
{
    QDir(Env.Dir.path()).mkpath(QStringLiteral("sys"));
    WriteFileBytes(Env.Dir.filePath(QStringLiteral("sys/odbcinst.ini")), "[VbxTestDriver]\nDriver=/nonexistent/libvbx.so\n");
    if (SystemSource)
        WriteFileBytes(Env.Dir.filePath(QStringLiteral("sys/odbc.ini")), "[vbx_system]\nDriver=VbxTestDriver\n");
    const QString userIni = Env.Dir.filePath(QStringLiteral("user.odbc.ini"));
    qputenv("ODBCSYSINI", Env.Dir.filePath(QStringLiteral("sys")).toLocal8Bit());
    qputenv("ODBCINI", userIni.toLocal8Bit());
    return userIni;
}

// Why a new project's Connect (the catalog through the driver manager) and the
// data-access layer (Qt's ODBC driver) refuse to open C, each empty when it opened.
struct TOdbcOpenErrors {
    QString Project, DataAccess;
};
inline TOdbcOpenErrors OdbcOpenErrors(const TKXPConnection &C)
{
    TOdbcOpenErrors e;
    {
        KXP lib;
        lib.NewProject(QStringLiteral("shop"));
        if (!lib.Connect(C))
            e.Project = lib.LastError.isEmpty() ? QStringLiteral("failed") : lib.LastError;
    }
    TDbOpenParams p;
    TDbHandle h;
    QString error;
    if (!ParamsFromConnection(C, p, error) || !OpenDatabase(p, h, error))
        e.DataAccess = error.isEmpty() ? QStringLiteral("failed") : error;
    return e;
}
