// The main window's side of security: the Security tab on the settings page (built
// the first time it shows or is asked for), the host the tab and the advanced
// security dialog use, and the table creation dialog for the user level tables.
#include "app/ProjectController.h"
#include "app/SyncController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "core/UniDac.h"
#include "database/CreateTableForm.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "security/SecurityHost.h"
#include "security/SecurityTab.h"
#include <QTabWidget>

namespace {

class TMainFormSecurityHost : public TSecurityHost {
public:
    explicit TMainFormSecurityHost(TMainForm &Form) : FForm(Form) {}
    TAppContext &Context() override { return *FForm.Context(); }
    TCurrentObjects &Current() override { return *FForm.Current(); }
    QWidget *OwnerWindow() override { return &FForm; }
    bool IsLoaded(const QString &Name) override { return FForm.IsLoaded(Name); }
    QString LoadedTables(bool IncludeCustomFiles) override { return FForm.LoadedTables(IncludeCustomFiles); }
    bool OpenProjectDatabase(TDbHandle &Handle, QString &Error) override
    {
        KXP *lib = FForm.Context()->GeneratorApp.get();
        if (!lib || !::OpenProjectDatabase(*lib, Handle, Error))
            return false;
        if (!FForm.ADOConnectionAfterConnect(Handle.Database())) {
            Error = QStringLiteral("The session schema could not be set.");
            return false;
        }
        return true;
    }
    bool SynchronizeDB() override { return FForm.Sync() && FForm.Sync()->SynchronizeDB(false); }
    void OpenHelpFile(const QString &Page) override { FForm.OpenHelpFile(Page); }
    void ShowSenderEmailSettings() override { FForm.ShowSenderEmailSettings(); }
    bool CreateUserLevelTablesDialog(TUserLevelCreateRequest &Request) override
    {
        TAppContext &ctx = *FForm.Context();
        KXP *lib = ctx.GeneratorApp.get();
        KXPDatabase *db = lib ? lib->Database() : nullptr;
        if (!db)
            return false;
        const TSqlFillContext fill = SqlFillContextOf(*db, lib->DatabaseCount());
        TfrmCreateTable form(ctx.AppFolder, fill, &FForm);
        const int levels = form.AddStatement(QStringLiteral("UserLevels"));
        const int permissions = form.AddStatement(QStringLiteral("UserLevelPermissions"));
        if (!form.Execute())
            return false;
        Request.LevelTableSql = form.GetSQL(levels);
        Request.InsertSql.clear();
        for (const QString &t : Request.InsertTemplates)
            Request.InsertSql << form.GetSQL(levels, t);
        Request.PermissionTableSql = form.GetSQL(permissions);
        Request.Names.LevelTable = form.GetName(levels);
        Request.Names.LevelIdField = form.GetName(levels, QStringLiteral("UserLevelID"));
        Request.Names.LevelNameField = form.GetName(levels, QStringLiteral("UserLevelName"));
        Request.Names.PermissionTable = form.GetName(permissions);
        Request.Names.TableNameField = form.GetName(permissions, QStringLiteral("TableName"));
        Request.Names.PermissionLevelField = form.GetName(permissions, QStringLiteral("UserLevelID"));
        Request.Names.PermissionField = form.GetName(permissions, QStringLiteral("Permission"));
        return !Request.LevelTableSql.trimmed().isEmpty() && !Request.PermissionTableSql.trimmed().isEmpty();
    }

private:
    TMainForm &FForm;
};

} // namespace

void TMainForm::CreateSecurity()
{
    FSecurityHost = std::make_unique<TMainFormSecurityHost>(*this);
    // The tab is built the first time it shows (its show routine then loads the
    // project's values) or it is asked for.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] {
        if (PageControl2->currentWidget() == TabSecurity)
            SecurityTab()->TabSecurityShow();
    });
    // A project created, opened or closed while the tab is in front is shown at once.
    const auto Reload = [this] {
        if (FSecurityTab && PageControl2->currentWidget() == TabSecurity)
            FSecurityTab->TabSecurityShow();
    };
    connect(FProject.get(), &TProjectController::ProjectCreated, this, Reload);
    connect(FProject.get(), &TProjectController::ProjectOpened, this, Reload);
    connect(FProject.get(), &TProjectController::ProjectCleared, this, Reload);
}

TSecurityTab *TMainForm::SecurityTab()
{
    if (!FSecurityTab) {
        FSecurityTab = new TSecurityTab(*FSecurityHost, TabSecurity);
        ShowLateChildren(TabSecurity);
    }
    return FSecurityTab;
}
