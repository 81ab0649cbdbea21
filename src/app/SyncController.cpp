/*
 * Runs the synchronisation of a project with its database, for the whole database or for one
 * object, and holds the dialogue with the user around it. The two click handlers compare first,
 * translate the library's result code and error text into a TCompareOutcome, and then ask, report
 * or synchronise; a table click that does not come from the command skips the comparison.
 * SynchronizeDB and SynchronizeObject do the work and emit signals on which the views rebuild.
 * Errors travel through the project's LastError, which later library calls may overwrite, so the
 * order of reading it matters.
 */
#include "app/SyncController.h"
#include "core/WaitCursor.h"
#include "core/AppContext.h"
#include "core/ConnStr.h"
#include "genlib/KXP.h"
#include "core/DialogService.h"
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace {

const QString ViewReportQuestion = QStringLiteral("Do you want to view the report of synchronization?");
const QString SyncSuccess = QStringLiteral("Project has been successfully synchronized with the database.");

bool Same(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

bool Has(const QString &Text, const QString &Part)
{
    return Text.contains(Part, Qt::CaseInsensitive);
}

// Puts back the error of a synchronisation after the views were rebuilt from it.
void KeepError(KXP &App, const QString &Error)
{
    // The project's copy is the one dxBarBtnSyncClick reads after SynchronizeDB has returned
    // false; the application's copy is kept equal to it.
    App.Project()->LastError = Error;
    App.LastError = Error;
}
}

// The context is held by reference and must outlive the controller.
TSyncController::TSyncController(TAppContext &Context, QObject *Parent) : QObject(Parent), FContext(Context) {}

bool TSyncController::DatabaseTypeGuard(const QString &Selected, const QString &StoredType, const QString &StoredConnectionString)
{
    // An unchanged type passes at once. The rest accepts a selected display name that means the
    // same as a differently written stored type.
    if (Same(Selected, StoredType))
        return true;
    const QString MSSQL = QStringLiteral("Microsoft SQL Server");
    if (Same(StoredType, QStringLiteral("CONNECTIONSTRING"))) {
        // A stored connection string fits the generic entry or the database its provider points
        // to: one containing "SQLNCLI" passes for "Microsoft SQL Server" but not for "Oracle".
        const QString &cs = StoredConnectionString;
        return Same(Selected, QStringLiteral("Connection String"))
            || ((Has(cs, QStringLiteral("SQLOLEDB")) || Has(cs, QStringLiteral("SQLNCLI"))) && Same(Selected, MSSQL))
            || (NamesMySQLOdbcDriver(cs) && Same(Selected, QStringLiteral("MySQL")))
            || (Has(cs, QStringLiteral("PostgreSQL")) && Same(Selected, QStringLiteral("PostgreSQL")))
            || (Has(cs, QStringLiteral("OraOLEDB")) && Same(Selected, QStringLiteral("Oracle")));
    }
    if (Same(StoredType, QStringLiteral("ACCESS")))
        return Same(Selected, QStringLiteral("Microsoft Access"));
    // A partial name is enough in either direction, so the stored type "SQL Server" passes. The
    // test for blank text is needed because every string contains the empty one, and a missing
    // type would match.
    return Same(Selected, MSSQL) && !StoredType.trimmed().isEmpty() && (Has(MSSQL, StoredType) || Has(StoredType, MSSQL));
}

TSyncController::TCompareOutcome TSyncController::DatabaseCompareOutcome(int Result, const QString &Error)
{
    // The error text splits 0 and -1 into two outcomes each. Below -1 nothing is shown even with
    // an error, and a positive result leads to the question whatever the error says.
    if (Result == 0)
        return Error.isEmpty() ? TCompareOutcome::NotAltered : TCompareOutcome::ShowError;
    if (Result == -1)
        return Error.isEmpty() ? TCompareOutcome::Nothing : TCompareOutcome::ErrorWithReport;
    if (Result < 0)
        return TCompareOutcome::Nothing;
    return TCompareOutcome::AskToSynchronize;
}

TSyncController::TCompareOutcome TSyncController::TableCompareOutcome(int Result, const QString &Error)
{
    // Unlike the database comparison, the error text counts only with -1, and no outcome here
    // offers the report.
    if (Result >= 1)
        return TCompareOutcome::AskToSynchronize;
    // A failed comparison is not "not altered".
    if (Result == -1 && !Error.isEmpty())
        return TCompareOutcome::ShowError;
    return TCompareOutcome::NotAltered;
}

void TSyncController::OpenSyncReport()
{
    KXP *app = FContext.GeneratorApp.get();
    // Without an application or a report file this does nothing, so callers need no check of their
    // own.
    const QString file = app ? app->Project()->SyncReportFile : QString();
    if (!file.isEmpty())
        FContext.Dialogs().OpenFile(file);
}

void TSyncController::ShowErrorWithReport(const QString &Error)
{
    KXP *app = FContext.GeneratorApp.get();
    // Without a report there is nothing to offer.
    if (!app || app->Project()->SyncReportFile.isEmpty() || !QFileInfo(app->Project()->SyncReportFile).isFile()) {
        FContext.Dialogs().ShowError(Error);
        return;
    }
    // The answer decides what becomes of the report: Yes opens it, anything else discards it.
    if (FContext.Dialogs().MessageDlg(Error + QStringLiteral("\n\n") + ViewReportQuestion, TMsgDlgType::mtError, mbYesNo) == mrYes)
        OpenSyncReport();
    else
        app->DiscardSyncReport();
}

bool TSyncController::SynchronizeDB(bool CheckLinkDb)
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return false;
    {
        // The inner block ends the wait cursor before the signal below lets the views run. The
        // other blocks of this kind end it before a message opens.
        TWaitCursor wait;
        app->SynchronizeDatabase(CheckLinkDb);
    }
    // This has to be a copy taken before the signal; a reference would follow LastError when the
    // handlers change it.
    const QString error = app->Project()->LastError;
    // Also after a failure part of the project may have changed (linked tables are
    // done after the main database): the views rebuild either way.
    emit DatabaseSynchronized();
    // Rebuilding the views runs the library again, which empties its error: the
    // caller is told why this synchronisation failed.
    KeepError(*app, error);
    // Success is judged by the empty error text alone.
    return error.isEmpty();
}

void TSyncController::dxBarBtnSyncClick()
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app || FContext.ProjectName.isEmpty() || app->DatabaseCount() == 0)
        return;
    TDialogService &dlg = FContext.Dialogs();
    KXPDatabase *db = app->Database();
    // 2. The database type may not change.
    const QString selected = FSelectedType ? FSelectedType() : db->Type();
    if (!DatabaseTypeGuard(selected, db->Type(), db->ConnectionString())) {
        dlg.ShowError(QStringLiteral("Changing database type of a project is not allowed. Synchronization cancelled."));
        return;
    }
    // 3-4. The Database tab's values, password included.
    if (FConnectionCheck && !FConnectionCheck())
        return;
    // 5. Compare.
    int result = 0;
    {
        TWaitCursor wait;
        result = app->CompareDatabase();
    }
    // Trimming makes an error of mere blanks count as none when the outcome is chosen.
    const QString error = app->Project()->LastError.trimmed();
    switch (DatabaseCompareOutcome(result, error)) {
    case TCompareOutcome::NotAltered:
        dlg.MessageDlg(QStringLiteral("The database has not been altered."), TMsgDlgType::mtInformation, mbOK);
        break;
    case TCompareOutcome::ShowError:
        dlg.ShowError(error);
        break;
    case TCompareOutcome::ErrorWithReport:
        ShowErrorWithReport(error);
        break;
    case TCompareOutcome::Nothing:
        break;
    case TCompareOutcome::AskToSynchronize:
        if (dlg.MessageDlg(QStringLiteral("The database has been altered. Do you want to synchronize this project with it?"),
                           TMsgDlgType::mtConfirmation, mbYesNo)
            != mrYes)
            break;
        // SynchronizeDB puts the error back after the views were rebuilt, so the failure branch
        // can still read the cause from LastError. If that is blank after trimming, no message
        // appears.
        if (SynchronizeDB(true)) {
            // The report question is added only when there is a report to open; declining it
            // discards the report.
            if (!app->Project()->SyncReportFile.isEmpty()) {
                if (dlg.MessageDlg(SyncSuccess + QStringLiteral("\n\n") + ViewReportQuestion, TMsgDlgType::mtInformation, mbYesNo) == mrYes)
                    OpenSyncReport();
                else
                    app->DiscardSyncReport();
            } else
                dlg.MessageDlg(SyncSuccess, TMsgDlgType::mtInformation, mbOK);
        } else if (const QString e = app->Project()->LastError.trimmed(); !e.isEmpty())
            ShowErrorWithReport(e);
        break;
    }
    // 9. Whatever happened, the tree's first node.
    emit SyncCommandFinished();
}

bool TSyncController::SynchronizeObject(const QString &Name)
{
    KXP *app = FContext.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    if (!db)
        return false;
    bool ok = false;
    {
        TWaitCursor wait;
        // The object's own kind decides, whatever the current table is.
        const KXPTable *t = db->Table(Name);
        // A name the database does not know gives a null table and goes to SynchronizeTable, whose
        // result is then returned.
        ok = t && t->Kind() == KXPTableKind::LinkTable ? app->SynchronizeLinkTable(Name) : app->SynchronizeTable(Name);
    }
    // Emitted after a failure too. The only exit without the signal is the one for a missing
    // application or database.
    emit TableSynchronized(Name);
    return ok;
}

void TSyncController::dxBarBtnSyncTableClick(bool FromCommand)
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app || !app->Database())
        return;
    // 1. The object node; a field node stands for its object.
    const QStringList path = FSelectedNode ? FSelectedNode() : QStringList();
    // The path runs from the root over the group to the object, with a field after that. Fewer
    // than three parts means the root or a group is selected, and there is nothing to synchronise.
    if (path.size() < 3)
        return;
    const QString name = path.at(2);
    const QString group = path.at(1);
    TDialogService &dlg = FContext.Dialogs();
    // Here the object is synchronised straight away, with neither a comparison nor a message about
    // the result.
    if (!FromCommand) {
        SynchronizeObject(name);
        return;
    }
    // 2. Compare first.
    int result = 0;
    {
        TWaitCursor wait;
        result = app->CompareTable(name);
    }
    if (TableCompareOutcome(result, app->Project()->LastError.trimmed()) != TCompareOutcome::AskToSynchronize) {
        // A linked table can carry an error of its own. It is looked at before the general
        // outcome, so that it is shown in place of "has not been altered".
        if (group == QLatin1String("Linked Tables")) {
            const KXPTable *t = app->Database()->Table(name);
            if (t && !t->TblError().isEmpty()) {
                dlg.ShowError(t->TblError());
                return;
            }
        }
        // The outcome is worked out again to separate a failed comparison from an unaltered table,
        // since the test above only ruled out a difference.
        if (TableCompareOutcome(result, app->Project()->LastError.trimmed()) == TCompareOutcome::ShowError) {
            dlg.ShowError(app->Project()->LastError.trimmed());
            return;
        }
        dlg.MessageDlg(QStringLiteral("The table '") + name + QStringLiteral("' has not been altered."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // 3. Synchronise.
    if (!SynchronizeObject(name)) {
        // The error is read after the handlers of TableSynchronized have run and may be empty by
        // then; the general sentence takes its place.
        const QString e = app->Project()->LastError.trimmed();
        dlg.ShowError(e.isEmpty() ? QStringLiteral("The table '") + name + QStringLiteral("' could not be synchronized.") : e);
        return;
    }
    dlg.MessageDlg(QStringLiteral("The table '") + name + QStringLiteral("' has been successfully synchronized with the database."),
                   TMsgDlgType::mtInformation, mbOK);
}
