// System tables the program creates in the project's database from the SQL
// templates: the email-history table (Tools, "Create email history table") and
// the audit-trail table ("Create Table" of the Audit Trail options page).
#include "app/SyncController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DbTypes.h"
#include "core/DialogService.h"
#include "core/UniDac.h"
#include "core/WaitCursor.h"
#include "database/CreateTableForm.h"
#include "database/SqlTemplates.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/SchemaLoader.h"
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Keeps the project's dynamic-loading flag and puts it back on every path.
class TDynamicLoadingOff {
public:
    // FKept reads the flag in the initialiser list, so it holds the project's own value before the
    // body clears it. The guard keeps only a reference, so the project must outlive it.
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

// Opens the project's database and runs the statements in order, stopping at the first that fails
// with the driver's text in Error. The ones before it have already run, and nothing here rolls
// them back.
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

// Lets the user name the table and its fields in the dialog, runs the resulting SQL and then
// synchronises the project. FieldIds and FieldNames are parallel lists: the name at an index
// belongs to the id at the same index. Callers use the outputs only when the result is true, since
// a late failure leaves them filled.
bool TMainForm::CreateSystemTable(const QString &StatementId, QString &Table, QStringList &FieldIds,
                                  QStringList &FieldNames)
{
    Table.clear();
    FieldIds.clear();
    FieldNames.clear();
    KXP *lib = FContext->GeneratorApp.get();
    KXPDatabase *db = lib ? lib->Database() : nullptr;
    if (!db)
        return false;
    const TSqlFillContext fill = SqlFillContextOf(*db, lib->DatabaseCount());
    if (SqlTemplateAttribute(fill.Type).isEmpty()) {
        FContext->Dialogs().MessageDlg(tr("Database type not supported."), TMsgDlgType::mtInformation, mbOK);
        return false;
    }

    QString sql;
    {
        // The block ends the dialog's life before any SQL runs, so all that is needed later is
        // taken out of it here.
        TfrmCreateTable form(FContext->AppFolder, fill, this);
        const int row = form.AddStatement(StatementId);
        if (!form.Execute())
            return false;
        sql = form.GetSQL(row);
        Table = form.GetName(row);
        TSqlTemplates templates;
        TSqlTemplateStatement statement;
        QString loadError;
        // The ids come from the template file and the names from the dialog. If the file or the
        // statement can't be read, both lists stay empty and the table is still created.
        if (templates.Load(form.XmlFile, loadError) && templates.Statement(StatementId, statement))
            for (const TSqlTemplateField &f : statement.Fields) {
                FieldIds << f.Id;
                FieldNames << form.GetName(row, f.Id);
            }
    }
    if (sql.trimmed().isEmpty())
        return false;

    // Declared at function level so that it covers both the SQL and the synchronisation, and the
    // flag returns on the error paths too.
    TDynamicLoadingOff dynamic(*lib->Project());
    QString error;
    {
        TWaitCursor wait;
        if (!RunOnProjectDatabase(SplitSqlStatements(sql), error)) {
            FContext->Dialogs().ShowError(error);
            return false;
        }
    }
    // The new table becomes a project object.
    if (!FSync->SynchronizeDB(false)) {
        // The SQL has already run by now; returning false keeps the callers from storing settings
        // for the table.
        FContext->Dialogs().ShowError(lib->Project()->LastError);
        return false;
    }
    return true;
}

void TMainForm::dxBarBtnCreateEmailHistoryTableClick()
{
    QString table;
    QStringList ids, names;
    if (!CreateSystemTable(QStringLiteral("EmailHistory"), table, ids, names))
        return;
    KXP *lib = FContext->GeneratorApp.get();
    // The two arrays pair up by position, and the loop below counts on six entries in each. A new
    // field needs an entry in both and a higher bound.
    static const char *const fieldIds[] = {"DateTime", "IP", "Sender", "Recipient", "Subject", "Message"};
    static const char *const settings[] = {"EmailLogFieldDateTime",  "EmailLogFieldIp",      "EmailLogFieldSender",
                                           "EmailLogFieldRecipient", "EmailLogFieldSubject", "EmailLogFieldMessage"};
    lib->SetSetting(QStringLiteral("EmailLogTable"), table);
    for (int i = 0; i < 6; ++i) {
        // An id the template lacks gives -1 and stores an empty setting, which also clears an
        // earlier value. With ids DateTime, IP and names SentAt, Addr, the setting EmailLogFieldIp
        // becomes Addr and EmailLogFieldSender becomes empty.
        const int at = ids.indexOf(QString::fromLatin1(fieldIds[i]));
        lib->SetSetting(QString::fromLatin1(settings[i]), at < 0 ? QString() : names.at(at));
    }
    FContext->Dialogs().MessageDlg(tr("Email history table has been created successfully."), TMsgDlgType::mtInformation, mbOK);
}

// TableName is written only on success, so the caller's text survives a cancelled or failed run.
bool TMainForm::btnCreateAuditTrailTableClick(QString &TableName)
{
    QString table;
    QStringList ids, names;
    if (!CreateSystemTable(QStringLiteral("AuditTrail"), table, ids, names))
        return false;
    KXP *lib = FContext->GeneratorApp.get();
    lib->Project()->setAuditTrailTable(table);
    // Here the template's field ids serve directly as setting names, so changing an id in the
    // template changes the setting that is written.
    for (int i = 0; i < ids.size(); ++i)
        lib->SetSetting(ids.at(i), names.at(i));
    TableName = table;
    FContext->Dialogs().MessageDlg(tr("Table has been created successfully."), TMsgDlgType::mtInformation, mbOK);
    return true;
}

void TMainForm::CreateSystemTableCommands()
{
    ConnectCommand(QStringLiteral("dxBarBtnCreateEmailHistoryTable"), [this] { dxBarBtnCreateEmailHistoryTableClick(); });
}
