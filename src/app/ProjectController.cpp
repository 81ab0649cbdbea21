#include "app/ProjectController.h"
#include "core/WaitCursor.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include "core/DialogService.h"
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QUrl>
#include <QUuid>


TProjectController::TProjectController(TAppContext &Context, TCurrentObjects &Current, QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current)
{
}

QString TProjectController::OpenFilter()
{
    // Extensions match in any letter case.
    return QStringLiteral(
        "ASP.NET Project Files (*.kxz, *.tkw) (*.kxz *.KXZ *.tkw *.TKW);;"
        "PHP Project Files (*.ovm, *.ovq) (*.ovm *.OVM *.ovq *.OVQ);;"
        "ASP Project Files (*.kxp, *.qzx) (*.kxp *.KXP *.qzx *.QZX);;"
        "All Project Files (*.ovm, *.ovq, *.kxz, *.tkw, *.kxp, *.qzx) "
        "(*.ovm *.OVM *.ovq *.OVQ *.kxz *.KXZ *.tkw *.TKW *.kxp *.KXP *.qzx *.QZX)");
}

QString TProjectController::SaveFilter()
{
    return QStringLiteral("Velobrix Project Files (*.kxz) (*.kxz *.KXZ)");
}

bool TProjectController::HasProject() const
{
    return !FContext.ProjectName.isEmpty();
}

QString TProjectController::ProjectsFolder() const
{
    const QString folder = FProjectsFolder.isEmpty() ? GetProjectsFolder() : FProjectsFolder;
    QDir().mkpath(folder);
    return folder;
}

bool TProjectController::CheckProjectName(const QString &Name)
{
    bool ok = !Name.isEmpty();
    for (const QChar c : Name)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            ok = false;
    if (!ok)
        FContext.Dialogs().ShowError(QStringLiteral("A project name should consist of alpha-numerical characters only."));
    return ok;
}

QString TProjectController::NextProjectName(const QString &Folder)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("project%1").arg(n);
        if (!QFileInfo::exists(QDir(Folder).filePath(name + QStringLiteral(".kxz"))))
            return name;
    }
}

void TProjectController::FileNew()
{
    if (CloseProj(false))
        NewProj();
}

void TProjectController::NewProj()
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return;
    if (FContext.ProjectName.isEmpty())
        FContext.ProjectName = NextProjectName(ProjectsFolder());
    app->NewProject(FContext.ProjectName);
    FContext.GeneratorProject = app->Project();
    emit CaptionChanged();
    FContext.ConnectionDisplayName.clear();
    FContext.ProjectObjects.Clear();
    emit SaveEnabledChanged(true);
    emit ProjectCreated();
}

bool TProjectController::IsReportProjectFile(const QString &FileName) const
{
    return KXP::IsReportProjectFile(FileName);
}

bool TProjectController::OpenProjFile(const QString &FileName, bool Synchronize)
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return false;
    TDialogService &dlg = FContext.Dialogs();
    // 1. Start from an empty project.
    app->NewProject(QString());
    FContext.GeneratorProject = app->Project();
    // 2. Report projects: the confirmed import options go to the library, which opens
    // the report project on its database with its objects.
    const bool report = IsReportProjectFile(FileName);
    if (report && !ConfirmReportProjectImport(FileName)) {
        LeaveNoProject();
        return false;
    }
    {
        // 3. Open.
        TWaitCursor wait;
        app->OpenProject(FileName, Synchronize);
        FContext.GeneratorProject = app->Project();
    }
    // 4. A file that does not open leaves no project open.
    KXPProject *prj = FContext.GeneratorProject;
    if (const QString error = !prj->LastError.isEmpty() ? prj->LastError : prj->LoadError; !error.isEmpty()) {
        dlg.ShowError(error);
        // The empty project the open started from is no project: the commands that
        // need one are refused, as before anything was opened.
        LeaveNoProject();
        return false;
    }
    // 5. The project is open; a related report project the file names (read with
    // the file, not again) offers its reports.
    const QString related = report ? QString() : RelatedReportProject(FileName, prj->RelatedReportProject);
    if (!related.isEmpty())
        ImportRelatedReports(related);
    FContext.ProjectName = prj->ProjName();
    FContext.ProjectFileName = FileName;
    emit ProjectOpened();
    emit CaptionChanged();
    emit SaveEnabledChanged(true);
    emit AutoSyncChanged(prj->AutoSynchronize());
    // Sealed passwords that did not open stay sealed in the file; the user is told.
    if (!prj->OpenWarning.isEmpty())
        dlg.MessageDlg(prj->OpenWarning, TMsgDlgType::mtWarning, mbOK);
    // 7. A node named by the project. Asking its version runs the program in that folder,
    // and generation runs it again, so a folder other than the one in use is taken only
    // when the user agrees: a project file from elsewhere must not start a program.
    const QString nodePath = app->GetSetting(QStringLiteral("NodePath")).toString().trimmed();
    if (!nodePath.isEmpty()) {
        const QString folder = QDir::cleanPath(nodePath);
        if (folder != FContext.NodeFolder && QDir::isAbsolutePath(folder)
            && dlg.MessageDlg(QStringLiteral("The project names another node.js folder:\n%1\n\n"
                                             "Do you want to run node.js from that folder for this project?")
                                  .arg(QDir::toNativeSeparators(folder)),
                              TMsgDlgType::mtConfirmation, mbYesNo) == mrYes
            && IsNodeVersionOk(folder))
            FContext.NodeFolder = folder;
    }
    // 8. The synchronisation report. A failed synchronisation is not reported as a
    // success: the project is open, the error is shown with the report.
    if (const QString syncError = app->LastSyncError().trimmed(); !syncError.isEmpty()) {
        const QString text = QStringLiteral("The project was opened but could not be synchronized with the database.\n\n") + syncError;
        if (prj->SyncReportFile.isEmpty())
            dlg.ShowError(text);
        else if (dlg.MessageDlg(text + QStringLiteral("\n\nDo you want to view the report of synchronization?"), TMsgDlgType::mtError, mbYesNo) == mrYes)
            dlg.OpenFile(prj->SyncReportFile);
        else
            app->DiscardSyncReport();
    } else if (prj->AutoSynchronize() && !prj->SyncReportFile.isEmpty()) {
        const int answer = dlg.MessageDlg(QStringLiteral("Project has been successfully synchronized with the database.\n\n"
                                                         "Do you want to view the report of synchronization?"),
                                          TMsgDlgType::mtInformation, mbYesNo);
        if (answer == mrYes)
            dlg.OpenFile(prj->SyncReportFile);
        else
            app->DiscardSyncReport();   // a report nobody wants to see goes at once
    }
    return true;
}

void TProjectController::LeaveNoProject()
{
    if (HasProject()) {
        ClearProj(false);
        return;
    }
    if (KXP *app = FContext.GeneratorApp.get()) {
        app->CloseProject();
        FContext.GeneratorProject = app->Project();
    }
    emit SaveEnabledChanged(false);
}

bool TProjectController::ConfirmReportProjectImport(const QString &FileName)
{
    if (!ImportOptionsHook || !ImportOptionsHook(QStringLiteral("Open"), FileName))
        return false;
    FContext.GeneratorApp->SetSetting(QStringLiteral("ImportReportProject"), true);
    return true;
}

QString TProjectController::RelatedReportProject(const QString &FileName, const QString &Mark) const
{
    if (Mark.isEmpty())
        return QString();
    QString file = Mark;
    if (!IsAbsolutePath(file))
        file = QFileInfo(FileName).absolutePath() + QLatin1Char('/') + file;
    return QFileInfo(file).isFile() ? file : QString();
}

void TProjectController::ImportRelatedReports(const QString &ReportProject)
{
    KXP *app = FContext.GeneratorApp.get();
    TDialogService &dlg = FContext.Dialogs();
    const int answer = dlg.MessageDlg(QStringLiteral("Do you want to import reports from ") + QFileInfo(ReportProject).fileName()
                                          + QStringLiteral(" to this project?"),
                                      TMsgDlgType::mtConfirmation, mbYesNo);
    const bool import = answer == mrYes && ImportOptionsHook && ImportOptionsHook(QStringLiteral("Import"), ReportProject);
    app->SetSetting(QStringLiteral("ImportReportProject"), import);
    if (!import)
        return;
    {
        TWaitCursor wait;
        app->ImportReportProject(ReportProject);
    }
    if (!app->LastError.isEmpty())
        dlg.ShowError(app->LastError);
}

void TProjectController::FileOpen(bool Synchronize)
{
    // The save question comes first; the project itself goes only once a file has been
    // chosen, so that cancelling the open dialog leaves it open as it was.
    if (!AskSaveChanges())
        return;
    TFileDialogRequest r;
    r.Mode = TFileDialogRequest::Open;
    r.Folder = ProjectsFolder();
    r.Filter = OpenFilter();
    const QString file = FContext.Dialogs().FileDialog(r);
    if (file.isEmpty())
        return;
    if (HasProject())
        ClearProj(false);
    OpenProjFile(file, Synchronize);
    AddToMRU(file);
}

void TProjectController::MRUListClick(const QString &FileName)
{
    if (!QFileInfo::exists(FileName)) {
        FContext.Dialogs().ShowError(QStringLiteral("Project file ") + FileName + QStringLiteral(" does not exist."));
        return;
    }
    if (!CloseProj(false))
        return;
    OpenProjFile(FileName, true);
    AddToMRU(FileName);
}

void TProjectController::OpenFromCommandLine(const QStringList &Arguments)
{
    if (Arguments.isEmpty())
        return;
    QString file;
    for (const QString &a : Arguments)
        file += a + QLatin1Char(' ');
    file = file.trimmed();
    if (QFileInfo(file).suffix().toLower() == QLatin1String("kxz") && QFileInfo(file).isFile()) {
        // A name relative to the shell's folder becomes the full path the project and the
        // recent list keep, so it still finds the file when the program starts elsewhere.
        file = QFileInfo(file).absoluteFilePath();
        OpenProjFile(file, true);
        // Like every other way of opening a project, it joins the recent list.
        AddToMRU(file);
    }
}

bool TProjectController::FileSave()
{
    if (!HasProject())
        return false;
    const QString &file = FContext.ProjectFileName;
    if (!file.isEmpty() && QFileInfo(file).suffix().toLower() == QLatin1String("kxz"))
        return SaveProjectTo(file);
    return SaveProjectAs();
}

QString TProjectController::ConflictQuestion(const QString &Reason)
{
    return Reason + QStringLiteral("\n\nDo you want to overwrite it with this project, save this project elsewhere, or cancel?");
}

bool TProjectController::SaveProjectTo(const QString &FileName, bool Overwrite)
{
    KXP *app = FContext.GeneratorApp.get();
    if (!app)
        return false;
    if (FlushEditors)
        FlushEditors();
    bool saved = false;
    bool elsewhere = false;
    // The reason of a failed save, taken at once: putting GenAll back clears it.
    QString error;
    const auto save = [&](bool Over) {
        const bool ok = app->SaveProject(FileName, Over) && FContext.GeneratorProject->LastError.isEmpty();
        if (!ok)
            error = FContext.GeneratorProject->LastError.isEmpty() ? app->LastError : FContext.GeneratorProject->LastError;
        return ok;
    };
    {
        TWaitCursor wait;
        TBookmarkGuard bookmark(FCurrent);
        const QString genAll = QStringLiteral("GenAll");
        const bool oldGenAll = TextToBool(app->GetSetting(genAll).toString());
        app->SetSetting(genAll, BoolToText(false));
        // Each save keeps the file's earlier version, as many as the setting allows.
        app->SetMaxBackupCount(TGeneralSettings(FContext.Settings()).MaxProjectBackupCount());
        saved = save(Overwrite);
        if (!saved && app->SaveConflict()) {
            // Someone else's edits are never lost without the user's word.
            TMessageRequest r;
            r.Text = ConflictQuestion(app->LastError);
            r.Type = TMsgDlgType::mtWarning;
            r.Buttons = mbYesNoCancel;
            r.ButtonTitles = {QStringLiteral("&Overwrite"), QStringLiteral("Save &As..."), QStringLiteral("Cancel")};
            r.DefaultButton = 2;
            const int answer = FContext.Dialogs().Message(r).Result;
            if (answer == mrYes)
                saved = save(true);
            else {
                elsewhere = answer == mrNo;
                app->SetSetting(genAll, BoolToText(oldGenAll));
                if (!elsewhere)
                    return false;
            }
        }
        if (!elsewhere)
            app->SetSetting(genAll, BoolToText(oldGenAll));
    }
    if (elsewhere)
        return SaveProjectAs();
    if (!saved) {
        FContext.Dialogs().ShowError(error);
        return false;
    }
    // Only a saved project takes the new file name.
    FContext.ProjectFileName = FileName;
    // The save itself must not leave the project marked as changed by the GenAll round trip.
    app->SetModified(false);
    emit CaptionChanged();
    AddToMRU(FileName);
    return true;
}

QString TProjectController::AskSaveFile(const QString &Title)
{
    TFileDialogRequest r;
    r.Mode = TFileDialogRequest::Save;
    r.Title = Title;
    r.Folder = ProjectsFolder();
    r.FileName = FContext.ProjectName;
    r.Filter = SaveFilter();
    r.DefaultSuffix = QStringLiteral("kxz");
    r.ConfirmOverwrite = false; // asked below with the program's own text
    return FContext.Dialogs().FileDialog(r);
}

QString TProjectController::WithKxzExtension(const QString &FileName) const
{
    return QFileInfo(FileName).suffix().toLower() == QLatin1String("kxz") ? FileName : FileName + QStringLiteral(".kxz");
}

bool TProjectController::SaveProjectAs()
{
    if (!HasProject())
        return true;
    const QString chosen = AskSaveFile(QStringLiteral("Save As"));
    if (chosen.isEmpty())
        return false;
    const QString newName = QFileInfo(chosen).completeBaseName();
    if (!CheckProjectName(newName))
        return false;
    KXPProject *prj = FContext.GeneratorProject;
    const QString oldName = FContext.ProjectName;
    const QString oldId = prj->ProjID();
    const bool oldModified = FContext.GeneratorApp->Modified();
    RenameProject(oldName, newName);
    const QString file = WithKxzExtension(chosen);
    const bool existed = QFileInfo::exists(file);
    if (!FContext.Dialogs().ConfirmOverwrite(file) || !SaveProjectTo(file, existed)) {
        // Nothing was saved: the project keeps its name and id.
        FContext.ProjectName = oldName;
        prj->setProjName(oldName);
        prj->setProjID(oldId);
        FContext.GeneratorApp->SetModified(oldModified);
        emit CaptionChanged();
        return false;
    }
    return true;
}

void TProjectController::RenameProject(const QString &OldName, const QString &NewName)
{
    if (OldName.compare(NewName, Qt::CaseInsensitive) == 0)
        return;
    FContext.ProjectName = NewName;
    KXPProject *prj = FContext.GeneratorProject;
    prj->setProjName(NewName);
    emit CaptionChanged();
    prj->setProjID(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

void TProjectController::dxBarBtnSaveCopyClick()
{
    if (!HasProject())
        return;
    const QString chosen = AskSaveFile(QStringLiteral("Save a Copy"));
    if (chosen.isEmpty() || !CheckProjectName(FContext.ProjectName))
        return;
    const QString file = WithKxzExtension(chosen);
    const bool existed = QFileInfo::exists(file);
    if (FContext.Dialogs().ConfirmOverwrite(file))
        SaveProjectTo(file, existed);
}

bool TProjectController::SaveWithAnswer()
{
    const QString &file = FContext.ProjectFileName;
    if (!file.isEmpty() && QFileInfo(file).suffix().toLower() == QLatin1String("kxz"))
        return SaveProjectTo(file);
    return SaveProjectAs();
}

bool TProjectController::AskSaveChanges()
{
    if (!HasProject())
        return true;
    if (FlushEditors)
        FlushEditors();
    KXP *app = FContext.GeneratorApp.get();
    int answer = mrNo;
    if (app && app->Modified())
        answer = FContext.Dialogs().MessageDlg(QStringLiteral("Do you want to save the current project ") + FContext.ProjectName + QStringLiteral("?"),
                                               TMsgDlgType::mtConfirmation, mbYesNoCancel);
    if (answer == mrCancel)
        return false;
    return answer != mrYes || SaveWithAnswer();
}

bool TProjectController::CloseProj(bool CloseApp)
{
    if (!HasProject())
        return true;
    if (!AskSaveChanges())
        return false;
    ClearProj(CloseApp);
    return true;
}

void TProjectController::ClearProj(bool CloseApp)
{
    emit ProjectClearing(CloseApp);
    if (KXP *app = FContext.GeneratorApp.get()) {
        app->CloseProject();
        FContext.GeneratorProject = app->Project();
    }
    FContext.ProjectName.clear();
    FContext.ConnectionDisplayName.clear();
    FContext.ProjectFileName.clear();
    FContext.ProjectObjects.Clear();
    emit ProjectCleared();
    emit SaveEnabledChanged(false);
    emit CaptionChanged();
}

void TProjectController::SaveDefault1Click()
{
    KXP *app = FContext.GeneratorApp.get();
    if (app && app->ProjectOpen() && !app->SaveDefault())
        FContext.Dialogs().ShowError(app->LastError);
}

void TProjectController::dxBarBtnAutoSyncClick(bool Down)
{
    if (HasProject())
        FContext.GeneratorProject->setAutoSynchronize(Down);
}

void TProjectController::AddToMRU(const QString &FileName)
{
    FContext.Settings().AddToList(MRU::ProjectList, FileName, MRU::ProjectListSize);
    emit RecentListChanged();
}

QStringList TProjectController::RecentProjects() const
{
    // A hand-edited settings file may hold blank entries or more than the list keeps: the menu
    // offers only real file names, at most as many as the list holds.
    QStringList files = FContext.Settings().ReadList(MRU::ProjectList);
    files.removeIf([](const QString &File) { return File.trimmed().isEmpty(); });
    return files.mid(0, MRU::ProjectListSize);
}
