#pragma once
// New, open, save, close of projects, the recent-projects list and the opening of a
// project named on the command line. The project lives in the generator library;
// this controller keeps its name and file, asks the questions and shows the messages.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TAppContext;
class TCurrentObjects;

class TProjectController : public QObject {
    Q_OBJECT
public:
    TProjectController(TAppContext &Context, TCurrentObjects &Current, QObject *Parent = nullptr);

    // The file-dialog filters, as the dialogs show them.
    static QString OpenFilter();
    static QString SaveFilter();
    // True for a name of letters, digits and "_"; otherwise the error is shown.
    bool CheckProjectName(const QString &Name);
    // The smallest n for which Folder holds no "project<n>.kxz".
    static QString NextProjectName(const QString &Folder);

    void NewProj();
    bool OpenProjFile(const QString &FileName, bool Synchronize);
    bool CloseProj(bool CloseApp);
    // The save question of a modified project: Yes saves now. False on Cancel or
    // when the save failed; the project stays open either way.
    bool AskSaveChanges();
    void ClearProj(bool CloseApp);
    // True when the project was saved. Without Overwrite, a file that another
    // program changed since it was opened or saved here is not written over
    // before the user chose: overwrite it, save elsewhere (Save As) or cancel.
    bool SaveProjectTo(const QString &FileName, bool Overwrite = false);
    // The question asked then; its buttons read "Overwrite", "Save As...", "Cancel".
    static QString ConflictQuestion(const QString &Reason);
    bool SaveProjectAs();
    void RenameProject(const QString &OldName, const QString &NewName);
    void AddToMRU(const QString &FileName);
    QStringList RecentProjects() const;

    // Menu commands.
    void FileNew();
    void FileOpen(bool Synchronize);
    bool FileSave();
    void FileSaveAs() { SaveProjectAs(); }
    void dxBarBtnSaveCopyClick();
    void Close1Click() { CloseProj(false); }
    void SaveDefault1Click();
    void MRUListClick(const QString &FileName);
    void dxBarBtnAutoSyncClick(bool Down);
    // Opens a project named on the command line (the parameters joined with blanks).
    void OpenFromCommandLine(const QStringList &Arguments);

    // Editors with pending edits store them into the project (before a save or close).
    std::function<void()> FlushEditors;
    // Asks the import options of a report project (verb "Open" or "Import"); true when
    // confirmed. Set by the main window; without it report projects cannot be opened.
    std::function<bool(const QString &Verb, const QString &File)> ImportOptionsHook;

    bool HasProject() const;
    // The projects folder, created when missing.
    QString ProjectsFolder() const;
    void SetProjectsFolder(const QString &Folder) { FProjectsFolder = Folder; }

signals:
    void CaptionChanged();
    // A project was created, opened or cleared: views rebuild themselves.
    void ProjectCreated();
    void ProjectOpened();
    // The database connection must be removed before the project is closed.
    void ProjectClearing(bool CloseApp);
    void ProjectCleared();
    void SaveEnabledChanged(bool Enabled);
    void AutoSyncChanged(bool Down);
    void RecentListChanged();

private:
    bool SaveWithAnswer();
    QString AskSaveFile(const QString &Title);
    QString WithKxzExtension(const QString &FileName) const;
    bool IsReportProjectFile(const QString &FileName) const;
    // The import options of a report project being opened; false when cancelled.
    bool ConfirmReportProjectImport(const QString &FileName);
    // After an open that failed: neither the window nor the library has a project.
    void LeaveNoProject();
    // The related report project named in the project file, when it exists.
    QString RelatedReportProject(const QString &FileName, const QString &Mark) const;
    void ImportRelatedReports(const QString &ReportProject);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    QString FProjectsFolder;
};
