#pragma once
// A private ODBC configuration for a test, so that no test reads or writes the
// machine's own: a system folder with one driver of the test and a user file,
// both in the test's folder.
#include "testmain.h"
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
