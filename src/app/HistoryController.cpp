#include "app/HistoryController.h"
#include "core/WaitCursor.h"
#include "core/AppContext.h"
#include "app/HistoryForm.h"
#include "app/ProjectController.h"
#include "core/SettingsStore.h"
#include "genlib/KXP.h"
#include "core/DialogService.h"
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Lets go of the versions the library holds for the listing, whatever way the
// command ends.
struct THistoryRelease {
    KXP &App;
    ~THistoryRelease() { App.ReleaseHistory(); }
};
}

THistoryController::THistoryController(TAppContext &Context, TProjectController &Project, QWidget *Window, QObject *Parent)
    : QObject(Parent), FContext(Context), FProject(Project), FWindow(Window)
{
}

QString THistoryController::HistoryFilter()
{
    return QStringLiteral("Velobrix Project Files (*.kxz) (*.kxz *.KXZ)");
}

QString THistoryController::ChooseFile()
{
    if (!FContext.ProjectFileName.isEmpty())
        return FContext.ProjectFileName;
    TFileDialogRequest r;
    r.Mode = TFileDialogRequest::Open;
    r.Folder = FProject.ProjectsFolder();
    r.Filter = HistoryFilter();
    return FContext.Dialogs().FileDialog(r);
}

void THistoryController::dxBarBtnHistoryClick()
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return;
    TDialogService &dlg = FContext.Dialogs();
    // 1-2. The file.
    const QString file = ChooseFile();
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        dlg.ShowError(file + QStringLiteral(" does not exist."));
        return;
    }
    // 3. Its versions.
    const int maxCount = TGeneralSettings(FContext.Settings()).MaxProjectBackupCount();
    app->SetMaxBackupCount(maxCount);
    THistoryRelease release{*app};
    const int count = app->LoadHistory(file, maxCount);
    if (count <= 0) {
        dlg.MessageDlg(QStringLiteral("History of ") + file + QStringLiteral(" not found."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    // 4. The choice.
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        if (const KXPHistoryEntry *e = app->GetHistoryEntry(i))
            lines << e->VersionText + QStringLiteral(" (") + e->Detail + QLatin1Char(')');
    int index = -1;
    {
        TfrmHistory form(FWindow);
        form.SetLines(lines);
        if (!form.Execute())
            return;
        index = form.ItemIndex() + 1;
    }
    const KXPHistoryEntry *chosen = app->GetHistoryEntry(index);
    if (!chosen)
        return;
    const KXPHistoryEntry entry = *chosen;
    // 5. The confirmation.
    if (dlg.MessageDlg(QStringLiteral("Revert project to version ") + entry.VersionText + QStringLiteral(" (") + entry.Detail
                           + QStringLiteral(")?"),
                       TMsgDlgType::mtConfirmation, mbOKCancel)
        != mrOk)
        return;
    // The save question comes first (Yes saves now, so the saved state becomes a
    // version of its own); Cancel leaves the project and the file as they are.
    const bool hadProject = FProject.HasProject();
    if (hadProject && !FProject.AskSaveChanges())
        return;
    // 6. The revert. On failure the open project stays exactly as it is, its
    // unsaved edits included.
    bool reverted = false;
    {
        TWaitCursor wait;
        reverted = app->RevertProject(file, entry.VersionId);
    }
    if (!reverted) {
        QString text = QStringLiteral("Failed to revert project.");
        const QString error = app->LastError.trimmed();
        if (!error.isEmpty())
            text += QStringLiteral("\n\n") + error;
        dlg.ShowError(text);
        return;
    }
    // The question was answered: the project closes without asking again.
    if (hadProject)
        FProject.ClearProj(false);
    // 7. The reverted file, opened with automatic synchronisation.
    FProject.OpenProjFile(file, true);
}
