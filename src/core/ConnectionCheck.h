#pragma once
// The check that the Database page holds what the chosen database type needs,
// before a connection is made, the project synchronised, or a list fetched.
#include "core/DbTypes.h"
#include "core/DialogService.h"
#include <QString>

// The box a failed check puts the focus on.
enum class TConnField { None, DbType, DatabaseFile, DSN, ConnectionString, OracleServiceName, Server, Database, Schema };

struct TConnCheckResult {
    bool Ok = true;
    QString Message;
    TMsgDlgType Icon = TMsgDlgType::mtInformation;
    TConnField Focus = TConnField::None;
    bool SelectText = false;   // the box's text is selected (missing database file)
};

// Fields.DbType empty means no type is selected. IsMSSQLDatabase tells that the
// loaded database's type contains "Microsoft SQL Server" (IsMSSQL counts it).
// TnsCaption is the caption of the TNS-name box.
TConnCheckResult CheckConnectionFields(const TConnectionFields &Fields, bool CheckDb, bool IsMSSQLDatabase = false,
                                       const QString &TnsCaption = QStringLiteral("TNS name"));

// Runs the check and shows its one message (OK button) through the dialog
// service; returns the result so the caller can focus the box.
TConnCheckResult CheckConnectionInfo(const TConnectionFields &Fields, bool CheckDb, bool IsMSSQLDatabase = false,
                                     const QString &TnsCaption = QStringLiteral("TNS name"));
