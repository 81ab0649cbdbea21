// The main window's project area: the lifecycle commands, the recent-projects list,
// the status bar of the current objects and the grids-page message.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/Utils.h"
#include "core/CurrentObjects.h"
#include "app/MainMenu.h"
#include "app/ProjectController.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "genlib/KXP.h"
#include "widgets/ImageList.h"
#include "designer/DesignerRules.h"
#include "generate/TemplateUpdateController.h"
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMetaObject>
#include <QTabBar>
#include <QTabWidget>
#include <QGuiApplication>
#include <QTimer>

// Ties the project controller to the window: commands go down to it, and its signals come back as
// updates of the caption, commands, recent list and status bar. CreateControllers makes the
// FCurrent and FProject that the other methods rely on, and needs the menu beforehand if the
// recent list is to refresh on opening. Status panes 0 to 2 show the connection, table and field,
// while pane 3 holds a passing message that Timer1 empties. Activating the application starts
// Timer4, which then checks whether the project file was changed outside.
void TMainForm::CreateControllers()
{
    TAppContext &ctx = *FContext;
    FCurrent = std::make_unique<TCurrentObjects>(ctx);
    FProject = std::make_unique<TProjectController>(ctx, *FCurrent);
    TProjectController *p = FProject.get();

    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(500);
    Timer4->setSingleShot(true);
    connect(Timer4, &QTimer::timeout, this, &TMainForm::Timer4Timer);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        // Any state other than active, such as inactive or hidden, cancels a pending check.
        if (State == Qt::ApplicationActive)
            ApplicationEvents1Activate();
        else
            ApplicationEvents1Deactivate();
    });

    connect(p, &TProjectController::CaptionChanged, this, &TMainForm::UpdateMainCaption);
    connect(p, &TProjectController::SaveEnabledChanged, this, [this] { UpdateCommandStates(); });
    connect(p, &TProjectController::RecentListChanged, this, &TMainForm::RefreshRecentProjects);
    connect(p, &TProjectController::AutoSyncChanged, this, [this](bool Down) {
        if (QAction *a = Action(QStringLiteral("dxBarBtnAutoSync")))
            a->setChecked(Down);
    });
    connect(p, &TProjectController::ProjectCreated, this, [this] {
        UpdateStatusBar(true);
        UpdateCommandStates();
    });
    connect(p, &TProjectController::ProjectOpened, this, [this] {
        dxBarBtnDbsClick();
        // Opening is the one project signal that fills the panes from the current objects;
        // creating and clearing pass true, which blanks all four, a message in pane 3 included.
        UpdateStatusBar(false);
        UpdateCommandStates();
    });
    connect(p, &TProjectController::ProjectCleared, this, [this] {
        dxBarBtnDbsClick();
        UpdateStatusBar(true);
        UpdateCommandStates();
    });

    ConnectCommand(QStringLiteral("FileNew"), [p] { p->FileNew(); });
    ConnectCommand(QStringLiteral("FileOpen"), [p] { p->FileOpen(true); });
    ConnectCommand(QStringLiteral("FileOpenWithoutSync"), [p] { p->FileOpen(false); });
    ConnectCommand(QStringLiteral("FileSave"), [p] { p->FileSave(); });
    ConnectCommand(QStringLiteral("FileSaveAs"), [p] { p->FileSaveAs(); });
    ConnectCommand(QStringLiteral("dxBarBtnSaveCopy"), [p] { p->dxBarBtnSaveCopyClick(); });
    ConnectCommand(QStringLiteral("Close1"), [p] { p->Close1Click(); });
    ConnectCommand(QStringLiteral("SaveDefault1"), [p] { p->SaveDefault1Click(); });
    // Passes the action's checked state on instead of flipping it; AutoSyncChanged writes the
    // controller's state back to the same action.
    ConnectCommand(QStringLiteral("dxBarBtnAutoSync"), [this, p] {
        if (QAction *a = Action(QStringLiteral("dxBarBtnAutoSync")))
            p->dxBarBtnAutoSyncClick(a->isChecked());
    });

    // Builds a new snapshot on each call, so nothing here has to be kept up to date between calls.
    // Without a generator, the fields set inside the if keep their TShellState defaults.
    SetShellStateSource([this] {
        TShellState s;
        const TAppContext &c = *FContext;
        KXP *app = c.GeneratorApp.get();
        s.HasProjectName = !c.ProjectName.isEmpty();
        if (app) {
            s.ProjectOpen = app->ProjectOpen();
            s.DatabaseCount = app->DatabaseCount();
            KXPDatabase *db = app->Database();
            // Kept apart from the count because a database with no tables and no database at all
            // both give a TableCount of 0.
            s.HasTableCollection = db != nullptr;
            s.TableCount = db ? db->TableCount() : 0;
            const QString templateFile = app->Project()->TemplateFile();
            s.TemplateFileExists = !templateFile.isEmpty() && QFileInfo(templateFile).isFile();
            const QString cache = templateFile.isEmpty() ? QString() : GetTemplateCacheFolder(templateFile);
            // An empty path has to be ruled out first: QDir takes it as the working directory,
            // which would report a cache that isn't there.
            s.TemplateCacheExists = !cache.isEmpty() && QDir(cache).exists();
            s.ShowLoadedTablesOnly = TextToBool(app->GetSetting(QStringLiteral("ShowLoadedTablesOnly")).toString().trimmed());
        }
        s.HasCurrentTable = FCurrent && FCurrent->GetCurrentTable();
        s.UpdateCheckRunning = FTemplateUpdate && FTemplateUpdate->Running();
        return s;
    });
    // The recent list as the settings hold it when the menu opens: another running
    // copy of the program may have added to it since.
    if (FMenu)
        connect(FMenu->Menu(TMainMenu::mProject), &QMenu::aboutToShow, this, [this] {
            FContext->Settings().Sync();
            RefreshRecentProjects();
        });
    RefreshRecentProjects();
}

void TMainForm::RefreshRecentProjects()
{
    if (!FMenu || !FProject)
        return;
    // Each refresh connects every action it gets back, so these must be new ones; an action kept
    // from an earlier refresh would open its project twice.
    const QList<QAction *> actions = FMenu->SetRecentProjects(FProject->RecentProjects());
    for (QAction *a : actions) {
        // The path is copied out now, so the queued call doesn't need the action, which may be
        // gone by then.
        const QString file = a->data().toString();
        connect(a, &QAction::triggered, this, [this, file] {
            // The list is rebuilt by the click: run it once the menu has closed.
            QMetaObject::invokeMethod(this, [this, file] { FProject->MRUListClick(file); }, Qt::QueuedConnection);
        });
    }
}

void TMainForm::UpdateStatusBar(bool Clear)
{
    if (Clear) {
        for (int i = 0; i < 4; ++i) {
            SetStatusText(i, QString());
            SetStatusImage(i, -1);
        }
        return;
    }
    KXP *app = FContext->GeneratorApp.get();
    if (!app || app->DatabaseCount() < 1) {
        for (int i = 1; i <= 2; ++i) {
            SetStatusText(i, QString());
            SetStatusImage(i, -1);
        }
        return;
    }
    SetStatusText(0, FContext->ConnectionDisplayName);
    SetStatusImage(0, Images::Database);
    KXPDatabase *db = app->Database();
    // A connection without tables still shows its name in pane 0; the return comes before FCurrent
    // is asked for a table.
    if (!db || db->TableCount() == 0) {
        SetStatusText(1, QString());
        SetStatusImage(1, -1);
        SetStatusText(2, QString());
        SetStatusImage(2, -1);
        return;
    }
    KXPTable *table = FCurrent->GetCurrentTable();
    if (table) {
        SetStatusText(1, table->TblName());
        // Reports show their own image; other objects the image of their kind.
        const int image = ObjectImageIndex(*table);
        SetStatusImage(1, image);
    } else {
        SetStatusText(1, QString());
        // Tables exist but none is current: the pane keeps the table image beside an empty text,
        // unlike the -1 used when there are no tables.
        SetStatusImage(1, Images::Table);
    }
    // The current field is asked for only when the table has fields; otherwise null leads to the
    // blank pane below.
    KXPField *field = table && table->Fields()->Count() > 0 ? FCurrent->GetCurrentField() : nullptr;
    if (field) {
        SetStatusText(2, field->FldName());
        SetStatusImage(2, field->FldIsPrimaryKey() ? Images::PrimaryKeyField : Images::Field);
    } else {
        SetStatusText(2, QString());
        SetStatusImage(2, -1);
    }
}

void TMainForm::ShowStatusMessage(const QString &Text, bool RestartTimer)
{
    SetStatusText(3, Text);
    // Timer1 repeats every five seconds. Without a restart, a message set three seconds into a
    // running interval is emptied two seconds later; with RestartTimer it gets the full five.
    if (Timer1 && (RestartTimer || !Timer1->isActive()))
        Timer1->start();
}

void TMainForm::Timer1Timer()
{
    // Keeps running: the next message is emptied within five seconds as well.
    SetStatusText(3, QString());
}

void TMainForm::PostGridPage(int Index)
{
    // Runs from the event loop, after the caller's current event handler has finished, and is
    // dropped if the window is destroyed first.
    QMetaObject::invokeMethod(this, [this, Index] { ShowGridPage(Index); }, Qt::QueuedConnection);
}

void TMainForm::ShowGridPage(int Index)
{
    QTabWidget *tabs = PageControl1;
    if (Index >= 0 && Index < tabs->count() && tabs->isTabVisible(Index)) {
        tabs->setCurrentIndex(Index);
        return;
    }
    // The wanted page is hidden or out of range, so the first visible one is taken: with page 0
    // hidden and page 1 visible, asking for a hidden page 2 shows page 1. If no page is visible,
    // the current one stays.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) {
            tabs->setCurrentIndex(i);
            return;
        }
}

void TMainForm::ApplicationEvents1Activate()
{
    if (!Timer4)
        return;
    // Starts the half second again, so quick switching leads to one check: activations at 0 and
    // 300 ms give a single timeout at 800 ms.
    Timer4->stop();
    Timer4->start();
}

void TMainForm::ApplicationEvents1Deactivate()
{
    // Leaving within the half second drops the check; the next activation starts a new wait.
    if (Timer4)
        Timer4->stop();
}

void TMainForm::Timer4Timer()
{
    Timer4->stop();
    KXP *lib = FContext->GeneratorApp.get();
    if (!lib)
        return;
    lib->NotifyActivated();
    // Passing true restarts Timer1, so the notice isn't wiped early by an interval already
    // running.
    if (lib->ProjectFileChangedOutside())
        ShowStatusMessage(QStringLiteral("The project file was changed by another program."), true);
}
