#pragma once
// The program's modal text editor with syntax highlighting: a text (EditString),
// a file (EditFile), and the project's global script and style sheet includes
// (one per line on their own tabs, which callers show as needed).
#include <QDialog>
#include <functional>

class KXPProject;
class QTabWidget;
class QToolBar;
class TCodeEditor;
class TDialogService;
class TSettingsStore;

// An include list kept as one text joined by "|" as lines, empty parts dropped; and back.
QStringList IncludeLines(const QString &Joined);
QString JoinedLines(const QString &Text);

enum TpsLanguage { psCSS, psVBScript, psPHP, psHTML, psJavaScript };

class TfrmCodeEditor : public QDialog {
    Q_OBJECT
public:
    // Project may be null (then the include tabs stay empty and are not stored).
    TfrmCodeEditor(KXPProject *Project, TSettingsStore &Settings, TDialogService &Dialogs, QWidget *Parent = nullptr);
    ~TfrmCodeEditor() override;

    void SetLanguage(TpsLanguage Language);
    // The "Code" document's modified flag.
    bool Modified() const;
    bool Execute() { return exec() == QDialog::Accepted; }

    // OK stores the text into AString when it was modified.
    bool EditString(QString &AString);
    // False for a blank name; "File does not exist." for a missing one, the
    // system's reason for one that cannot be read. OK writes
    // the modified text back to the file.
    bool EditFile(const QString &AFileName);
    // The "Scripts & Stylesheets" command: only the include tabs; OK stores the
    // modified lists into the project's GlobalScripts / GlobalStylesheets.
    bool EditIncludes();

    void SetCodeTabVisible(bool Visible);
    void SetIncludeTabsVisible(bool Visible);

    // The include list commands on the cursor's line of Editor.
    static void MoveUp(TCodeEditor *Editor);
    static void MoveDown(TCodeEditor *Editor);
    static void DeleteLine(TCodeEditor *Editor);

    // Help: the caller opens the program's help file.
    std::function<void()> OnHelp;

    QTabWidget *pcEditor = nullptr;
    QWidget *tsCode = nullptr, *tsScript = nullptr, *tsStylesheet = nullptr;
    TCodeEditor *smEditor = nullptr, *smScript = nullptr, *smStylesheet = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    QWidget *IncludePage(TCodeEditor *&Editor, const QString &Name, const QString &ToolBar);
    KXPProject *FProject;
    TSettingsStore &FSettings;
    TDialogService &FDialogs;
};
