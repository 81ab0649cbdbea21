/*
 * Decides whether the typed connection fields hold enough for the chosen database type, and
 * reports the first gap found. CheckConnectionFields runs its tests in a fixed order and returns
 * at the first failure with the message and the box to focus. CheckConnectionInfo runs the same
 * tests and also shows a failure in a dialog. Both return the same kind of result, so a caller
 * reads Ok first and Focus after it.
 */
#include "core/ConnectionCheck.h"
#include <QFileInfo>

namespace {

TConnCheckResult Fail(const QString &Message, TConnField Focus, TMsgDlgType Icon = TMsgDlgType::mtInformation)
{
    TConnCheckResult r;
    r.Ok = false;
    r.Message = Message;
    r.Focus = Focus;
    r.Icon = Icon;
    return r;
}

} // namespace

TConnCheckResult CheckConnectionFields(const TConnectionFields &F, bool CheckDb, bool IsMSSQLDatabase,
                                       const QString &TnsCaption)
{
    const QString &type = F.DbType;
    if (type.isEmpty())
        return Fail(QStringLiteral("Please select a database type first."), TConnField::DbType);

    const bool fileType = type == DbTypeText::Access || type == DbTypeText::SQLite;
    const QString file = F.DatabaseFile.trimmed();
    if (fileType && file.isEmpty())
        return Fail(QStringLiteral("Please select a database first."), TConnField::DatabaseFile);
    if (type == DbTypeText::ODBC && F.DSN.trimmed().isEmpty())
        return Fail(QStringLiteral("Please select a database first."), TConnField::DSN);
    if (type == DbTypeText::ConnectionString && F.ConnectionString.trimmed().isEmpty())
        return Fail(QStringLiteral("Please select a database first."), TConnField::ConnectionString);

    if (type == DbTypeText::Oracle && F.OracleServiceName.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter ") + TnsCaption + QLatin1Char('.'), TConnField::OracleServiceName);

    const bool mssql = type == DbTypeText::MSSQL || IsMSSQLDatabase;
    // Oracle needs a server only when connecting directly; otherwise the service name tested above
    // is enough.
    const bool serverType = mssql || type == DbTypeText::MySQL || type == DbTypeText::PostgreSQL
        || (type == DbTypeText::Oracle && F.OracleDirect);
    if (serverType && F.Server.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter server name or IP."), TConnField::Server);

    // CheckDb false lets a caller pass before a database or schema has been chosen.
    if (CheckDb && (mssql || type == DbTypeText::MySQL || type == DbTypeText::PostgreSQL) && F.Database.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter database name."), TConnField::Database);
    if (CheckDb && type == DbTypeText::Oracle && F.Schema.trimmed().isEmpty())
        return Fail(QStringLiteral("Please enter schema name."), TConnField::Schema);

    // The disk is looked at last, after the empty boxes are reported. A folder fails too, because
    // isFile accepts only files.
    if (fileType && !QFileInfo(file).isFile()) {
        TConnCheckResult r = Fail(QStringLiteral("Database does not exist."), TConnField::DatabaseFile, TMsgDlgType::mtError);
        r.SelectText = true;
        return r;
    }
    // A default result means success: Ok is true, the message is empty and no box takes the focus.
    return TConnCheckResult();
}

TConnCheckResult CheckConnectionInfo(const TConnectionFields &Fields, bool CheckDb, bool IsMSSQLDatabase,
                                     const QString &TnsCaption)
{
    const TConnCheckResult r = CheckConnectionFields(Fields, CheckDb, IsMSSQLDatabase, TnsCaption);
    if (!r.Ok)
        TDialogService::Instance().MessageDlg(r.Message, r.Icon, mbOK);
    return r;
}
