#pragma once
// The user's own ODBC data sources (the user odbc.ini of unixODBC: ~/.odbc.ini,
// or the file $ODBCINI names), read and written through the ODBC installer
// library. Each data source is a section of key=value pairs; "Driver" names its
// driver. Without the installer library at build time every call reports that.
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
// Creates or rewrites a user data source: the pairs are written in order and
// keys it held that Keys no longer has are removed. The "Driver" pair names the
// driver and must be there. A name must be non-blank and free of "[", "]" and "=".
bool OdbcWriteUserSource(const QString &Name, const TOdbcKeyValues &Keys, QString &Error);
// Removes a user data source with all its keys.
bool OdbcRemoveUserSource(const QString &Name, QString &Error);
// True for a name a data source may have.
bool OdbcValidSourceName(const QString &Name);
