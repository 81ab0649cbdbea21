#pragma once
// Generation: the Generate tab of the settings page, the Generate command and
// its menu entries, and one generation run from the checks of the project to a
// running web application: checks, the .NET tools' version, the file selection,
// clearing earlier output, the progress console, the generation script, node.js
// with the generator script, removal of stale project files, and then build,
// publish and browse.
//
// The controller lives beside the main window (which creates it once and serves
// it through TGenerateHost) and keeps the routines under their own names.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TAppContext;
class TCurrentObjects;
class TGenerateHost;
class TProcessRunner;
class TProgressForm;
class TScssCompiler;

class TGenerateController : public QObject {
    Q_OBJECT
public:
    // Builds the Generate tab on Form's TabGenerate and connects the commands
    // "dxBarBtnGen", "dxBarBtnGenerateAll" and "dxBarBtnGenerateLast".
    TGenerateController(TAppContext &Context, TCurrentObjects &Current, TGenerateHost &Host);
    ~TGenerateController() override;
    // A project was created, opened or closed: the Generate tab shows its values.
    void ProjectChanged();

    // ---- the Generate tab ----
    QWidget *lciTemplateFile = nullptr;
    QLineEdit *TemplateFileOpenEdit = nullptr;
    QToolButton *TemplateFileOpenEditButton = nullptr;
    QWidget *lciAppRoot = nullptr;           // "Application root folder", hidden at start
    QLineEdit *edAppRoot = nullptr;
    QToolButton *edAppRootButton = nullptr;
    QWidget *lciDestFolder = nullptr;
    QLineEdit *BrowEditDestFolder = nullptr; // "Project folder"
    QToolButton *BrowEditDestFolderButton = nullptr;
    QGroupBox *grpOutputFileName = nullptr;  // "Output filename", hidden at start
    QComboBox *cbOutputFileName = nullptr;
    QWidget *lciPrefixSuffix = nullptr;
    QLineEdit *EditOutFileExt = nullptr;
    QGroupBox *grpGenerate = nullptr;
    QCheckBox *chkbxLowercase = nullptr;
    QGroupBox *rgWebServer = nullptr;        // "Testing web server"
    QRadioButton *rbHttpSys = nullptr;
    QRadioButton *rbOther = nullptr;
    QWidget *lciTestingURL = nullptr;
    QLineEdit *edTestingURL = nullptr;
    QCheckBox *chkbxBrowse = nullptr;
    QWidget *lciStartPage = nullptr;
    QLineEdit *edStartPage = nullptr;
    QCheckBox *chkPublish = nullptr;
    QCheckBox *chkClearFolder = nullptr;
    QPushButton *BtnGenerate = nullptr;

    // Loads the tab from the project; runs whenever the tab is shown.
    void TabGenerateShow();
    void TemplateSource1Click();
    void DestinationFolder1Click();
    void ExeBrowDestFolderDlg(QLineEdit *Edit);
    void BrowEditDestFolderChange();
    void TemplateFileOpenEditChange();
    void EditOutFileExtChange();
    void cbOutputFileNameChange(int Index);
    void chkbxLowercaseClick();
    void chkbxBrowseClick();
    void chkPublishClick();
    void chkClearFolderClick();
    void edStartPageChange();
    void edTestingURLChange();
    void rgWebServerChange(int ButtonIndex);
    // "Testing root URL" is enabled for a project saved to a file, with "Browse after
    // generation" on and the "Other" web server.
    void UpdateTestingUrlEnabled();
    // The radio group's selected item (0 "HTTP.sys", 1 "Other").
    int WebServerIndex() const;

    // ---- the run ----
    // One generation run. ShowFileDialog is the button's run (the file-selection
    // dialog comes first); the menu entries run without it. Ignored while a run
    // is going.
    void BtnGenerateClick(bool ShowFileDialog = true);
    // Toolbar "Generate": shows the Generate tab, starts nothing.
    void dxBarBtnGenClick();
    // "&Generate All Scripts": named setting "GenAll" on for one run without
    // the dialog; off again afterwards whatever happened.
    void dxBarBtnGenerateAllClick();
    // "Ge&nerate Last Selected Files": one run without the dialog.
    void dxBarBtnGenerateLastClick();
    bool IsRunning() const { return FRunning; }

    // A named setting as text, trimmed; and as a Boolean ("True"/"False" in any
    // case or a number; anything else gives Default).
    QString GetSettingStr(const QString &Name) const;
    bool GetSettingBool(const QString &Name, bool Default) const;
    // True (after an error line on the console) when the run was cancelled.
    // Compiles the project's style sheets; false when the run is to stop.
    bool CompileStyleSheets();
    bool CheckAborted();
    // Removes the files of the last generation named in the project folder's
    // "Velobrix.log" (only files below the folder); status panel 3 says so meanwhile.
    void ClearOutputFolder(const QString &Folder);

    // Writes and runs the build script; true when the script's run has ended.
    bool BuildAndPublish();
    // Starts the local server (or takes the testing URL) and opens the address.
    void Browse();

    // The console of the current or last run, null when it was closed.
    TProgressForm *ProgressForm() const;
    TProcessRunner *Runner() const { return FRunner; }
    // The launcher entry's progress, made when a run first needs it.
    class TLauncherProgress *Launcher();
    // Clears the launcher entry's progress (when there is one).
    void SetNoProgress();
    // The text and error state of the last run's console as it was at the end
    // of the run (also when a run without errors closed it).
    QString LastConsoleText;
    bool LastRunHasError = false;
    // The local server started by the last Browse, 0 when none.
    qint64 ServerProcessId = 0;

    // Pauses of the run (milliseconds): before a console without errors closes,
    // between the checks for the local server, and before its address opens.
    int CloseDelayMs = 2000;
    int BrowsePollCount = 20;
    int BrowsePollMs = 3000;
    int BrowseStartMs = 20000;
    // Reads a view's definition from the database (for projects that
    // synchronise automatically); while unset, views keep their stored SQL.
    std::function<QString(const QString &ViewName)> ReadViewSql;
    // Whether the machine is online; unset: IsInternetConnected with the
    // named setting "CheckInternetConnection".
    std::function<bool()> IsOnline;
    // Stores what an editor of the main window still holds (the event code typed
    // a moment ago) before a run reads the project.
    std::function<void()> FlushEditors;

signals:
    // A run has ended (also one stopped by a check).
    void RunFinished();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateTab();
    void ShowGenerateTab();
    bool SettingsPageShown() const;
    // Makes the pages holding the named widget current and focuses it when it can take focus.
    void RevealAndFocus(const QString &ObjectName);
    void ShowSecurityAndFocus(const QString &ObjectName);
    bool CheckProject(bool ShowFileDialog);
    // The upload check: a generated object uses file upload, the project has no
    // upload folder and the message is still on: the folder's edit and the message
    // are shown, and the run is to stop (true). Only the fields each object holds count.
    bool UploadFolderMissing();
    // The tables and views to generate whose fields are not read yet (the project
    // loads its tables dynamically), read once each on the worker with a console
    // line each; false (after an error line naming the object and the reason) when
    // one cannot be read or the run was cancelled.
    bool ReadGeneratedTables();
    // "Clear project folder first": the files of the last generation and the
    // editors' folders of wwwroot go.
    void ClearEarlierOutput();
    // Steps from the console on; true when the console was closed after a good run.
    bool Generate();
    bool PrepareOutputFolder();
    void Console(const QString &Text, int FontType);
    // The style-sheet compiler of the run, made when the run first needs it.
    TScssCompiler &StyleSheets();
    void Pause(int Ms);
    bool StartFailed(const QString &Program);
    // True (after an error line on the console) when another project took the
    // run's place while a tool ran: what is left of the run is not done to it.
    bool ProjectReplaced();

    TGenerateHost &FHost;
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TProcessRunner *FRunner = nullptr;
    class TLauncherProgress *FLauncher = nullptr;
    QPointer<TProgressForm> FProgressForm;
    bool FRunning = false;
    bool FProjectReplaced = false;   // the project was closed, made or opened during the run
    bool FLoading = false;
    QString FProjectFolder;   // P of the run: absolute, with a trailing "/"
    QString FScriptFile;      // the generation script of the run
    // Compiles the theme's style sheets while the generator runs; gone with the run.
    std::unique_ptr<TScssCompiler> FStyleSheets;
};
