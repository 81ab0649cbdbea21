// System tables the program creates in the project's database from the SQL
// templates: the email-history table (Tools, "Create email history table").
#include "app/SyncController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DbTypes.h"
#include "core/DialogService.h"
#include "core/UniDac.h"
#include "core/WaitCursor.h"
#include "database/CreateTableForm.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/SchemaLoader.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Keeps the project's dynamic-loading flag and puts it back on every path.
class TDynamicLoadingOff {
public:
    explicit TDynamicLoadingOff(KXPProject &P) : FProject(P), FKept(P.LoadTablesDynamically())
    {
        FProject.setLoadTablesDynamically(false);
    }
    ~TDynamicLoadingOff() { FProject.setLoadTablesDynamically(FKept); }

private:
    KXPProject &FProject;
    bool FKept;
};

} // namespace

bool TMainForm::RunOnProjectDatabase(const QStringList &Statements, QString &Error)
{
    KXP *lib = FContext->GeneratorApp.get();
    TDbHandle handle;
    if (!lib || !OpenProjectDatabase(*lib, handle, Error))
        return false;
    ADOConnectionAfterConnect(handle.Database());
    // Each statement of the text on its own: the drivers run only the first of a batch.
    for (const QString &statement : Statements) {
        QSqlQuery q(handle.Database());
        if (!q.exec(statement)) {
            Error = q.lastError().text();
            return false;
        }
    }
    return true;
}

void TMainForm::dxBarBtnCreateEmailHistoryTableClick()
{
    KXP *lib = FContext->GeneratorApp.get();
    KXPDatabase *db = lib ? lib->Database() : nullptr;
    if (!db)
        return;
    TMainDatabase main;
    main.DatabaseCount = lib->DatabaseCount();
    main.Assigned = true;
    main.Provider = db->Provider();
    main.Type = db->Type();
    TSqlFillContext fill;
    fill.Type = GetDbType(main);
    if (SqlTemplateAttribute(fill.Type).isEmpty()) {
        FContext->Dialogs().MessageDlg(tr("Database type not supported."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    fill.QuoteStart = db->QuoteStart();
    fill.QuoteEnd = db->QuoteEnd();
    fill.Schema = db->Schema();

    QString sql, table;
    static const char *const ids[] = {"DateTime", "IP", "Sender", "Recipient", "Subject", "Message"};
    static const char *const settings[] = {"EmailLogFieldDateTime",  "EmailLogFieldIp",      "EmailLogFieldSender",
                                           "EmailLogFieldRecipient", "EmailLogFieldSubject", "EmailLogFieldMessage"};
    QStringList fields;
    {
        TfrmCreateTable form(FContext->AppFolder, fill, this);
        const int row = form.AddStatement(QStringLiteral("EmailHistory"));
        if (!form.Execute())
            return;
        sql = form.GetSQL(row);
        table = form.GetName(row);
        for (const char *id : ids)
            fields << form.GetName(row, QString::fromLatin1(id));
    }
    if (sql.trimmed().isEmpty())
        return;

    {
        TDynamicLoadingOff dynamic(*lib->Project());
        QString error;
        {
            TWaitCursor wait;
            if (!RunOnProjectDatabase(SplitSqlStatements(sql), error)) {
                FContext->Dialogs().ShowError(error);
                return;
            }
        }
        // The new table becomes a project object.
        if (!FSync->SynchronizeDB(false)) {
            FContext->Dialogs().ShowError(lib->Project()->LastError);
            return;
        }
    }
    lib->SetSetting(QStringLiteral("EmailLogTable"), table);
    for (int i = 0; i < fields.size(); ++i)
        lib->SetSetting(QString::fromLatin1(settings[i]), fields.at(i));
    FContext->Dialogs().MessageDlg(tr("Email history table has been created successfully."), TMsgDlgType::mtInformation, mbOK);
}

void TMainForm::CreateSystemTableCommands()
{
    ConnectCommand(QStringLiteral("dxBarBtnCreateEmailHistoryTable"), [this] { dxBarBtnCreateEmailHistoryTableClick(); });
}
