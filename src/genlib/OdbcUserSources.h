#pragma once
// The user's own ODBC data sources (the user odbc.ini of unixODBC: ~/.odbc.ini,
// or the file $ODBCINI names, as the ODBC installer library says). Each data
// source is a section of key=value pairs; "Driver" names its driver. The file is
// read here and written back whole through a temporary file: every line an edit
// does not touch (comments, other sections, their order) stays as it was, and a
// failed write leaves the old file. Section names are compared as the driver
// manager compares them, without regard to letter case. A change holds a lock
// file beside the file (its name and ".lock") from reading to writing; a writer
// that cannot take it within a few seconds says so and writes nothing. Without the installer
// library at build time every call reports that.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

using TOdbcKeyValues = QList<QPair<QString, QString>>;

// True when this build can edit data sources.
bool OdbcUserSourcesAvailable();
// The names of the user's data sources, in file order.
QStringList OdbcUserSourceNames(QString *Error = nullptr);
// The key=value pairs of one user data source, in file order.
TOdbcKeyValues OdbcUserSourceKeys(const QString &Name, QString *Error = nullptr);
// The value of Key in the data source Name as the driver manager reads it: from
// the user's odbc.ini, else the system's; empty when neither gives one.
QString OdbcDataSourceValue(const QString &Name, const QString &Key);
// Creates or rewrites a user data source: the pairs are written in order and
// keys it held that Keys no longer has are removed. The "Driver" pair names the
// driver and must be there. A name that differs from an existing one only in
// letter case names that source. A name must be valid (OdbcValidSourceName), a
// key free of "[", "]" and "=", and neither may hold a line break.
bool OdbcWriteUserSource(const QString &Name, const TOdbcKeyValues &Keys, QString &Error);
// Removes a user data source with all its keys.
bool OdbcRemoveUserSource(const QString &Name, QString &Error);
// True for a name a data source may have: not blank, no blanks at its ends, no
// "[", "]", "=", ";" or line break, and not a name the driver manager reserves.
bool OdbcValidSourceName(const QString &Name);
// True for the section names the driver manager reserves ("ODBC Data Sources",
// "ODBC", "Default"), whatever their letter case.
bool OdbcReservedSourceName(const QString &Name);
// True for a key a data source may hold.
bool OdbcValidSourceKey(const QString &Key);
// The file the data sources are kept in.
QString OdbcUserSourcesFile();
