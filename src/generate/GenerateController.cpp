/*
 * Fills the Generate tab from the open project, stores edits back into it, and carries out a
 * generation run. BtnGenerateClick is the way in for the button and both menu commands:
 * CheckProject validates, Generate works with a console window, and Browse follows a run that
 * closed its console. Generate reads the objects, writes the generation script, runs node on it,
 * compiles the style sheets, then builds and publishes when asked. The waits keep the window
 * alive, so the project can be replaced or the console closed in between; FRunning,
 * FProjectReplaced and FProgressForm carry that state, and steps after a wait test it again.
 */
#include "generate/GenerateController.h"
#include "core/AppContext.h"
#include "core/BackgroundWork.h"
#include "core/CurrentObjects.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "generate/GenerateHost.h"
#include "core/ScssCompiler.h"
#include "core/ViewStatements.h"
#include "core/Utils.h"
#include "generate/ProcessRunner.h"
#include "generate/LauncherProgress.h"
#include "generate/ProgressForm.h"
#include "generate/BuildScript.h"
#include "generate/GenerateForm.h"
#include "generate/GenerateRules.h"
#include "generate/TemplatePackage.h"
#include "genlib/FileSafety.h"
#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"
#include "widgets/RevealWidget.h"
#include "core/DialogService.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>
#include <vector>

namespace {

// Shows the wait cursor for the life of a scope. Qt keeps override cursors on a stack, so each set
// needs exactly one restore; FActive sees to it that an early Release followed by the destructor
// restores once.
struct TCursorGuard {
    explicit TCursorGuard(bool Active = true) : FActive(Active)
    {
        if (FActive)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TCursorGuard() { Release(); }
    void Release()
    {
        if (FActive)
            QApplication::restoreOverrideCursor();
        FActive = false;
    }
    bool FActive;
};

// A row of the tab: a label, the control and an optional button.
QWidget *Item(QWidget *Parent, const QString &Name, const QString &Caption, QWidget *Control, QToolButton **Button = nullptr)
{
    auto *item = new QWidget(Parent);
    item->setObjectName(Name);
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(Caption, item);
    label->setMinimumWidth(150);
    label->setBuddy(Control);
    row->addWidget(label);
    // The edit was made without a parent; from here the row owns it, and it is deleted with the
    // tab.
    Control->setParent(item);
    row->addWidget(Control, 1);
    if (Button) {
        *Button = new QToolButton(item);
        (*Button)->setText(QStringLiteral("..."));
        row->addWidget(*Button);
    }
    return item;
}

// An empty Folder becomes "/", so a caller for whom empty has a meaning tests for it first, as
// TabGenerateShow does.
QString WithSlash(const QString &Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// Calls made on a worker for the window's thread (console lines): Post from any
// thread; they run on the window's thread, in order, as it ticks during Run and
// what is left once the work has ended.
class TPostedCalls {
public:
    void Post(std::function<void()> Call)
    {
        const QMutexLocker lock(&FMutex);
        FPending.push_back(std::move(Call));
    }
    // Runs Work away from the window's thread while Open keeps its input (TBackgroundWork).
    void Run(const std::function<void()> &Work, const QObject *Open)
    {
        TBackgroundWork::Run(Work, [this](double) { Deliver(); }, Open);
        // Delivers what was posted after the last tick. Since nothing is left when Run returns, a
        // posted call may refer to locals of Run's caller.
        Deliver();
    }

private:
    // The batch is swapped out under the lock and run without it. The worker can go on posting
    // while a slow console line is added, and a call that itself posts does not block on the
    // mutex, which is not recursive.
    void Deliver()
    {
        std::vector<std::function<void()>> batch;
        {
            const QMutexLocker lock(&FMutex);
            batch.swap(FPending);
        }
        for (const std::function<void()> &call : batch)
            call();
    }
    QMutex FMutex;
    std::vector<std::function<void()>> FPending;
};

// The size test keeps the root: "/a/b//" becomes "/a/b", while "/" stays "/".
QString WithoutSlash(const QString &Folder)
{
    QString f = Folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

} // namespace

// The host window is the QObject parent and so deletes the controller; the runner in turn is a
// child of the controller.
TGenerateController::TGenerateController(TAppContext &Context, TCurrentObjects &Current, TGenerateHost &Host)
    : QObject(Host.HostWindow()), FHost(Host), FContext(Context), FCurrent(Current)
{
    setObjectName(QStringLiteral("GenerateController"));
    FRunner = new TProcessRunner(this);
    CreateTab();
    // View definitions are read from the project's database, errors passed over.
    ReadViewSql = [this](const QString &ViewName) {
        QString name = ViewName, sql;
        // Looked up at each call and not captured, so the stored function never holds on to a
        // library that has been replaced.
        KXP *lib = FContext.GeneratorApp.get();
        return lib && DoView(*lib, QStringLiteral("SHOW"), name, sql, true) ? sql : QString();
    };
    Host.ConnectCommand(QStringLiteral("dxBarBtnGen"), [this] { dxBarBtnGenClick(); });
    Host.ConnectCommand(QStringLiteral("dxBarBtnGenerateAll"), [this] { dxBarBtnGenerateAllClick(); });
    Host.ConnectCommand(QStringLiteral("dxBarBtnGenerateLast"), [this] { dxBarBtnGenerateLastClick(); });
}

// FProjectReplaced is how a run learns, at its next call of ProjectReplaced, that the project it
// began with has gone. The tab is refilled at once if it is visible; a hidden one is refilled by
// its Show event.
void TGenerateController::ProjectChanged()
{
    // The window keeps working while node or the build runs.
    if (FRunning)
        FProjectReplaced = true;
    if (FHost.GenerateTab()->isVisible())
        TabGenerateShow();
}

// The console's parent is the host window, not the controller, so it has to be deleted here. Its
// callbacks lead back to this object.
TGenerateController::~TGenerateController()
{
    if (FProgressForm)
        delete FProgressForm.data();
}

// Made on first use, so SetNoProgress has nothing to do until a run has asked for the launcher
// entry.
TLauncherProgress *TGenerateController::Launcher()
{
    if (!FLauncher)
        FLauncher = new TLauncherProgress(this);
    return FLauncher;
}

void TGenerateController::SetNoProgress()
{
    if (FLauncher)
        FLauncher->SetNoProgress();
}

TProgressForm *TGenerateController::ProgressForm() const
{
    return FProgressForm.data();
}

// ---------------------------------------------------------------------------
// The Generate tab

void TGenerateController::CreateTab()
{
    // Builds the controls, then connects them. Values come later, from TabGenerateShow, and the
    // connections are written so that filling the controls does not count as an edit.
    QWidget *tab = FHost.GenerateTab();
    // A widget holds one layout, so a vertical one already on the tab is reused.
    auto *layout = qobject_cast<QVBoxLayout *>(tab->layout());
    if (!layout)
        layout = new QVBoxLayout(tab);

    TemplateFileOpenEdit = new QLineEdit;
    TemplateFileOpenEdit->setObjectName(QStringLiteral("TemplateFileOpenEdit"));
    lciTemplateFile = Item(tab, QStringLiteral("lciTemplateFile"), QStringLiteral("Template file"), TemplateFileOpenEdit,
                           &TemplateFileOpenEditButton);
    layout->addWidget(lciTemplateFile);

    edAppRoot = new QLineEdit;
    edAppRoot->setObjectName(QStringLiteral("edAppRoot"));
    lciAppRoot = Item(tab, QStringLiteral("lciAppRoot"), QStringLiteral("Application root folder"), edAppRoot, &edAppRootButton);
    lciAppRoot->hide();
    layout->addWidget(lciAppRoot);

    BrowEditDestFolder = new QLineEdit;
    BrowEditDestFolder->setObjectName(QStringLiteral("BrowEditDestFolder"));
    lciDestFolder = Item(tab, QStringLiteral("lciDestFolder"), QStringLiteral("Project folder"), BrowEditDestFolder,
                         &BrowEditDestFolderButton);
    layout->addWidget(lciDestFolder);

    grpOutputFileName = new QGroupBox(QStringLiteral("Output filename"), tab);
    grpOutputFileName->setObjectName(QStringLiteral("grpOutputFileName"));
    auto *outLayout = new QHBoxLayout(grpOutputFileName);
    cbOutputFileName = new QComboBox(grpOutputFileName);
    cbOutputFileName->setObjectName(QStringLiteral("cbOutputFileName"));
    // The positions matter: TabGenerateShow and cbOutputFileNameChange map index 1 to "Prefix", 2
    // to "Infix" and 3 to "Suffix".
    cbOutputFileName->addItems({QStringLiteral("None"), QStringLiteral("Prefix"), QStringLiteral("Infix"), QStringLiteral("Suffix")});
    outLayout->addWidget(cbOutputFileName);
    EditOutFileExt = new QLineEdit;
    EditOutFileExt->setObjectName(QStringLiteral("EditOutFileExt"));
    lciPrefixSuffix = Item(grpOutputFileName, QStringLiteral("lciPrefixSuffix"), QStringLiteral("Prefix/Infix/Suffix"), EditOutFileExt);
    outLayout->addWidget(lciPrefixSuffix, 1);
    grpOutputFileName->hide();
    layout->addWidget(grpOutputFileName);

    grpGenerate = new QGroupBox(QStringLiteral("Generate"), tab);
    grpGenerate->setObjectName(QStringLiteral("grpGenerate"));
    auto *gen = new QVBoxLayout(grpGenerate);
    rgWebServer = new QGroupBox(QStringLiteral("Testing web server"), grpGenerate);
    rgWebServer->setObjectName(QStringLiteral("rgWebServer"));
    auto *radios = new QHBoxLayout(rgWebServer);
    rbHttpSys = new QRadioButton(QStringLiteral("HTTP.sys"), rgWebServer);
    rbHttpSys->setObjectName(QStringLiteral("rbHttpSys"));
    rbOther = new QRadioButton(QStringLiteral("Other"), rgWebServer);
    rbOther->setObjectName(QStringLiteral("rbOther"));
    // The button ids 0 and 1 are the index rgWebServerChange receives; the project stores that
    // index plus one.
    auto *group = new QButtonGroup(rgWebServer);
    group->addButton(rbHttpSys, 0);
    group->addButton(rbOther, 1);
    rbHttpSys->setChecked(true);
    radios->addWidget(rbHttpSys);
    radios->addWidget(rbOther);
    radios->addStretch(1);
    gen->addWidget(rgWebServer);
    edTestingURL = new QLineEdit;
    edTestingURL->setObjectName(QStringLiteral("edTestingURL"));
    lciTestingURL = Item(grpGenerate, QStringLiteral("lciTestingURL"), QStringLiteral("Testing root URL"), edTestingURL);
    gen->addWidget(lciTestingURL);
    chkbxBrowse = new QCheckBox(QStringLiteral("Browse after generation"), grpGenerate);
    chkbxBrowse->setObjectName(QStringLiteral("chkbxBrowse"));
    gen->addWidget(chkbxBrowse);
    edStartPage = new QLineEdit;
    edStartPage->setObjectName(QStringLiteral("edStartPage"));
    lciStartPage = Item(grpGenerate, QStringLiteral("lciStartPage"), QStringLiteral("Start page"), edStartPage);
    gen->addWidget(lciStartPage);
    chkPublish = new QCheckBox(QStringLiteral("Publish"), grpGenerate);
    chkPublish->setObjectName(QStringLiteral("chkPublish"));
    gen->addWidget(chkPublish);
    chkbxLowercase = new QCheckBox(QStringLiteral("Lowercase output file name"), grpGenerate);
    chkbxLowercase->setObjectName(QStringLiteral("chkbxLowercase"));
    gen->addWidget(chkbxLowercase);
    chkClearFolder = new QCheckBox(QStringLiteral("Clear project folder first"), grpGenerate);
    chkClearFolder->setObjectName(QStringLiteral("chkClearFolder"));
    gen->addWidget(chkClearFolder);
    layout->addWidget(grpGenerate);

    BtnGenerate = new QPushButton(QStringLiteral("Generate"), tab);
    BtnGenerate->setObjectName(QStringLiteral("BtnGenerate"));
    // Stays off until TabGenerateShow finds a library with at least one database.
    BtnGenerate->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnGenerate);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(TemplateFileOpenEditButton, &QToolButton::clicked, this, &TGenerateController::TemplateSource1Click);
    connect(BrowEditDestFolderButton, &QToolButton::clicked, this, &TGenerateController::DestinationFolder1Click);
    connect(edAppRootButton, &QToolButton::clicked, this, [this] { ExeBrowDestFolderDlg(edAppRoot); });
    // textChanged is also emitted when code sets the text, so FLoading holds the handlers back
    // while the tab is being filled or a rejected text is put back.
    connect(TemplateFileOpenEdit, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            TemplateFileOpenEditChange();
    });
    connect(BrowEditDestFolder, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            BrowEditDestFolderChange();
    });
    connect(EditOutFileExt, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            EditOutFileExtChange();
    });
    connect(cbOutputFileName, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (!FLoading)
            cbOutputFileNameChange(Index);
    });
    // The check boxes use clicked, which setChecked does not emit, so these handlers need no
    // FLoading test.
    connect(chkbxLowercase, &QCheckBox::clicked, this, &TGenerateController::chkbxLowercaseClick);
    connect(chkbxBrowse, &QCheckBox::clicked, this, &TGenerateController::chkbxBrowseClick);
    connect(chkPublish, &QCheckBox::clicked, this, &TGenerateController::chkPublishClick);
    connect(chkClearFolder, &QCheckBox::clicked, this, &TGenerateController::chkClearFolderClick);
    connect(edStartPage, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            edStartPageChange();
    });
    connect(edTestingURL, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            edTestingURLChange();
    });
    // idClicked also comes from the user alone; TabGenerateShow therefore calls the handler
    // itself.
    connect(group, &QButtonGroup::idClicked, this, &TGenerateController::rgWebServerChange);
    connect(BtnGenerate, &QPushButton::clicked, this, [this] { BtnGenerateClick(true); });

    // The tab belongs to the host, so its Show event, which refills the controls, is seen through
    // a filter.
    tab->installEventFilter(this);
}

// The event is observed and passed on, never swallowed, so the tab still handles its own Show.
bool TGenerateController::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FHost.GenerateTab() && Event->type() == QEvent::Show)
        TabGenerateShow();
    return QObject::eventFilter(Watched, Event);
}

int TGenerateController::WebServerIndex() const
{
    return rbOther->isChecked() ? 1 : 0;
}

// Fills the tab from the project. Showing it can also change the project: a missing template file,
// a missing or bare default project folder and the web server number are stored along the way.
void TGenerateController::TabGenerateShow()
{
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib)
        return;
    KXPProject *project = lib->Project();
    FLoading = true;
    // 1. Template file: the project's, else the program's setting, else the program's own package.
    QString templateFile = project->TemplateFile();
    if (templateFile.isEmpty()) {
        templateFile = FContext.Settings().ReadString(Sections::Project, SettingNames::Template);
        if (templateFile.isEmpty())
            templateFile = DefaultTemplateFile(FContext.AppFolder, FContext.TemplateZipName);
        TemplateFileOpenEdit->setText(templateFile);
        // FLoading silences the change handler, so the default has to be stored by hand.
        project->setTemplateFile(TemplateFileOpenEdit->text());
    } else {
        TemplateFileOpenEdit->setText(templateFile);
    }
    // 2. Project folder: the documents' "WebSites" folder and the project's name when none is set.
    const QString sites = GetDocumentsFolder() + QStringLiteral("WebSites");
    const QString destination = project->DestinationFolder();
    // Both sides get a trailing slash and upper case, so "/home/a/WebSites" and
    // "/home/a/websites/" count as the same folder. The shared sites folder itself is not kept as
    // a destination once the project has a name: project "Shop" gets ".../WebSites/Shop/".
    if (destination.isEmpty() || WithSlash(destination).toUpper() == WithSlash(sites).toUpper()) {
        BrowEditDestFolder->setText(FContext.ProjectName.isEmpty() ? sites
                                                                   : sites + QLatin1Char('/') + FContext.ProjectName + QLatin1Char('/'));
        project->setDestinationFolder(BrowEditDestFolder->text());
    } else {
        BrowEditDestFolder->setText(destination);
    }
    // 3. Output file name.
    const QString type = project->OutputFileNameType();
    // Any other text, such as the "Original" that cbOutputFileNameChange stores, gives index 0,
    // which is shown as "None".
    const int index = type == QLatin1String("Prefix") ? 1 : type == QLatin1String("Infix") ? 2 : type == QLatin1String("Suffix") ? 3 : 0;
    cbOutputFileName->setCurrentIndex(index);
    lciPrefixSuffix->setEnabled(index > 0);
    EditOutFileExt->setText(index > 0 ? project->OutputFileNameAffix() : QString());
    // 4.
    chkbxLowercase->setChecked(project->LowercaseFileNames());
    // 5. The run's options need a project.
    const bool named = !FContext.ProjectName.trimmed().isEmpty();
    chkClearFolder->setEnabled(named);
    rgWebServer->setEnabled(named);
    chkPublish->setEnabled(named);
    chkbxBrowse->setEnabled(named);
    lciTestingURL->setEnabled(named && project->TestingWebServer() == 1);
    // 6. The testing web server, then its change handler.
    const int server = project->TestingWebServer();
    // The project numbers the servers from 1, the buttons from 0: 1 gives HTTP.sys, 2 gives Other,
    // and a value outside that range falls back to HTTP.sys.
    const int serverIndex = (server == 1 || server == 2) ? server - 1 : 0;
    (serverIndex == 1 ? rbOther : rbHttpSys)->setChecked(true);
    // 7.
    chkPublish->setChecked(project->Publish());
    chkbxBrowse->setChecked(project->BrowseAfterGenerate());
    edTestingURL->setText(project->TestingUrl());
    edStartPage->setText(project->StartPage());
    chkClearFolder->setChecked(GetSettingBool(QStringLiteral("ClearFolder"), false));
    FLoading = false;
    // Called after FLoading is off and the other values are in place. It stores serverIndex + 1,
    // so an out-of-range number in the project becomes 1, and it decides the final enabled state
    // of the testing URL row.
    rgWebServerChange(serverIndex);
    // 8.
    BtnGenerate->setEnabled(lib->DatabaseCount() > 0 && !FRunning);
}

// Starts the dialog in the folder of the current template when that folder exists, and stores the
// chosen file.
void TGenerateController::TemplateSource1Click()
{
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::Open;
    request.Filter = QStringLiteral("Zip file (*.zip *.ZIP)");
    const QString folder = QFileInfo(TemplateFileOpenEdit->text()).absolutePath();
    // The text is tested too, because the absolute path of an empty name is the current directory,
    // which would then be offered.
    if (!TemplateFileOpenEdit->text().isEmpty() && QFileInfo(folder).isDir())
        request.Folder = folder;
    const QString file = FContext.Dialogs().FileDialog(request);
    // An empty result is a cancelled dialog; the edit stays as it was.
    if (file.isEmpty())
        return;
    TemplateFileOpenEdit->setText(file);
    if (KXP *lib = FContext.GeneratorApp.get(); lib && lib->ProjectOpen())
        lib->Project()->setTemplateFile(file);
}

void TGenerateController::DestinationFolder1Click()
{
    ExeBrowDestFolderDlg(BrowEditDestFolder);
}

void TGenerateController::ExeBrowDestFolderDlg(QLineEdit *Edit)
{
    if (!Edit)
        return;
    TFileDialogRequest request;
    request.Mode = TFileDialogRequest::SelectFolder;
    if (Edit == BrowEditDestFolder) {
        request.Title = QStringLiteral("Select project folder");
        const QString root = edAppRoot->text().trimmed();
        // The application root is offered as a starting folder while its row is not hidden;
        // CreateTab hides the row.
        if (!lciAppRoot->isHidden() && !root.isEmpty() && QFileInfo(root).isDir())
            request.Folder = root;
    } else {
        request.Title = QStringLiteral("Select folder");
    }
    const QString folder = FContext.Dialogs().FileDialog(request);
    if (folder.isEmpty())
        return;
    if (Edit->text() == folder) {
        // The change handler runs also when the text stays the same.
        if (Edit == BrowEditDestFolder)
            BrowEditDestFolderChange();
        return;
    }
    // Setting the text emits textChanged, and for the project folder that handler does the
    // storing.
    Edit->setText(folder);
}

// Runs on every change of the text and stores it as typed. Trimming, expanding and normalising
// wait until CheckProject, which writes the destination folder again.
void TGenerateController::BrowEditDestFolderChange()
{
    if (KXP *lib = FContext.GeneratorApp.get()) {
        lib->Project()->setDestinationFolder(BrowEditDestFolder->text());
        lib->Project()->setProjectFolder(BrowEditDestFolder->text());
    }
}

void TGenerateController::TemplateFileOpenEditChange()
{
    if (KXP *lib = FContext.GeneratorApp.get())
        lib->Project()->setTemplateFile(TemplateFileOpenEdit->text());
}

// Stores the affix when it has no character from the list; otherwise the whole text goes back to
// the last one stored. Typing "a/" after "a" shows the message and leaves "a".
void TGenerateController::EditOutFileExtChange()
{
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib)
        return;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    const QString text = EditOutFileExt->text();
    const bool invalid = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return bad.contains(c); });
    if (!invalid) {
        lib->Project()->setOutputFileNameAffix(text);
        return;
    }
    // Split into single characters so that the message lists them with blanks between.
    QStringList chars;
    for (const QChar c : bad)
        chars << QString(c);
    FContext.Dialogs().MessageDlg(QStringLiteral("Prefix/Infix/Suffix cannot contain ") + chars.join(QLatin1Char(' ')),
                                  TMsgDlgType::mtError, mbOK);
    // Putting the old text back emits textChanged again; FLoading keeps that from entering this
    // handler a second time.
    FLoading = true;
    EditOutFileExt->setText(lib->Project()->OutputFileNameAffix());
    EditOutFileExt->setCursorPosition(EditOutFileExt->text().size());
    FLoading = false;
}

void TGenerateController::cbOutputFileNameChange(int Index)
{
    lciPrefixSuffix->setEnabled(Index > 0);
    static const char *const types[] = {"Original", "Prefix", "Infix", "Suffix"};
    // Index 0, shown as "None", is stored as "Original". The range test also covers -1, which a
    // combo box reports when it has no current item.
    if (KXP *lib = FContext.GeneratorApp.get(); lib && Index >= 0 && Index < 4)
        lib->Project()->setOutputFileNameType(QString::fromLatin1(types[Index]));
}

void TGenerateController::chkbxLowercaseClick()
{
    if (KXP *lib = FContext.GeneratorApp.get())
        lib->Project()->setLowercaseFileNames(chkbxLowercase->isChecked());
}

void TGenerateController::chkbxBrowseClick()
{
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib)
        return;
    lib->Project()->setBrowseAfterGenerate(chkbxBrowse->isChecked());
    // Comes after the store, because the enabled state is worked out from the project and not from
    // the check box.
    UpdateTestingUrlEnabled();
}

void TGenerateController::UpdateTestingUrlEnabled()
{
    // A root URL of its own only for a project saved to a file, browsed after generation
    // on the "Other" web server; the same whichever of them changed last.
    const KXP *lib = FContext.GeneratorApp.get();
    lciTestingURL->setEnabled(lib && !FContext.ProjectFileName.trimmed().isEmpty()
                              && lib->Project()->TestingWebServer() == 2 && lib->Project()->BrowseAfterGenerate());
}

void TGenerateController::chkPublishClick()
{
    if (KXP *lib = FContext.GeneratorApp.get())
        lib->Project()->setPublish(chkPublish->isChecked());
}

void TGenerateController::chkClearFolderClick()
{
    // Kept as a library setting and not a project property; TabGenerateShow reads it back through
    // GetSettingBool.
    if (KXP *lib = FContext.GeneratorApp.get())
        lib->SetSetting(QStringLiteral("ClearFolder"), chkClearFolder->isChecked() ? 1 : 0);
}

void TGenerateController::edStartPageChange()
{
    if (KXP *lib = FContext.GeneratorApp.get())
        lib->Project()->setStartPage(edStartPage->text());
}

void TGenerateController::edTestingURLChange()
{
    // The stored address has no outer blanks while the edit keeps what was typed; Browse trims the
    // edit's text again.
    if (KXP *lib = FContext.GeneratorApp.get())
        lib->Project()->setTestingUrl(edTestingURL->text().trimmed());
}

// Index 0 (HTTP.sys) is stored as 1 and index 1 (Other) as 2. The store has to precede
// UpdateTestingUrlEnabled, which looks for the 2.
void TGenerateController::rgWebServerChange(int ButtonIndex)
{
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib)
        return;
    lib->Project()->setTestingWebServer(ButtonIndex + 1);
    UpdateTestingUrlEnabled();
}

// ---------------------------------------------------------------------------
// Settings and helpers of the run

QString TGenerateController::GetSettingStr(const QString &Name) const
{
    const KXP *lib = FContext.GeneratorApp.get();
    return lib ? SettingText(lib->GetSetting(Name)) : QString();
}

bool TGenerateController::GetSettingBool(const QString &Name, bool Default) const
{
    return SettingTextToBool(GetSettingStr(Name), Default);
}

// Without a console window the text is dropped, so steps can report without testing for the window
// first.
void TGenerateController::Console(const QString &Text, int FontType)
{
    if (FProgressForm)
        FProgressForm->AddMessageToConsole(Text, TFontType(FontType));
}

// Creates the compiler on first use and hands out the same one until FStyleSheets is reset.
// Generate depends on that: it starts the theme sheets ahead on this object, and
// CompileStyleSheets later collects them from it. It dereferences the library, so one must be
// open.
TScssCompiler &TGenerateController::StyleSheets()
{
    if (!FStyleSheets) {
        FStyleSheets = std::make_unique<TScssCompiler>(*FContext.GeneratorApp, FContext.AppFolder, FContext.NodeFolder);
        FStyleSheets->Console = [this](const QString &Text, int Line) { Console(Text, Line); };
        FStyleSheets->StatusText = [this](const QString &Text) { FHost.SetStatusText(3, Text); };
    }
    return *FStyleSheets;
}

// False tells Generate to stop, either because compiling failed or because the console was closed
// or aborted meanwhile.
bool TGenerateController::CompileStyleSheets()
{
    if (!FContext.GeneratorApp)
        return false;
    const bool ok = StyleSheets().CompileProjectStyleSheets([this] { return CheckAborted(); });
    // Dropped after use, so the next run makes a compiler for the library and folders of that
    // time.
    FStyleSheets.reset();
    if (!ok)
        return false;
    return FProgressForm && !FProgressForm->Aborted;
}

// Writes the abort line each time it returns true, so a caller leaves at once and does not ask
// twice.
bool TGenerateController::CheckAborted()
{
    const KXP *lib = FContext.GeneratorApp.get();
    if (!lib || !lib->Aborted())
        return false;
    Console(GenerateTexts::Aborted, ftError);
    return true;
}

// Waits in a local event loop and so does not block the window. Timers and other events still run,
// and objects can disappear during the wait; Generate tests FProgressForm again afterwards.
void TGenerateController::Pause(int Ms)
{
    if (Ms <= 0)
        return;
    // The window repaints meanwhile but takes no input.
    QEventLoop loop;
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    // Input is held back, not discarded: Qt delivers it once events are processed without this
    // flag.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TGenerateController::ShowGenerateTab()
{
    FHost.ShowGenerateTab();
}

bool TGenerateController::SettingsPageShown() const
{
    return FHost.SettingsPageShown();
}

// Finds the control by its object name anywhere below the host window. An unknown name does
// nothing, and a disabled control is revealed without getting the focus.
void TGenerateController::RevealAndFocus(const QString &ObjectName)
{
    QWidget *target = FHost.HostWindow()->findChild<QWidget *>(ObjectName);
    if (!target)
        return;
    if (RevealWidget(target) && target->isEnabled() && target->focusPolicy() != Qt::NoFocus)
        target->setFocus();
}

void TGenerateController::ShowSecurityAndFocus(const QString &ObjectName)
{
    // With the settings page out of view the message alone has to do; the window is not switched
    // to another page.
    if (!SettingsPageShown())
        return;
    FHost.ShowSecurityTab();
    RevealAndFocus(ObjectName);
}

void TGenerateController::ClearOutputFolder(const QString &Folder)
{
    if (!QFileInfo(Folder).isDir())
        return;
    TCursorGuard cursor;
    FHost.SetStatusText(3, GenerateTexts::ClearingFolder);
    const bool toTrash = FContext.Settings().ReadBool(Sections::General, SettingNames::MoveToRecycleBin, false);
    CleanGenerationLog(Folder, toTrash);
    FHost.SetStatusText(3, QString());
}

// ---------------------------------------------------------------------------
// The commands

void TGenerateController::dxBarBtnGenClick()
{
    ShowGenerateTab();
}

// Sets "GenAll" for the length of one run, without the file-selection dialog.
void TGenerateController::dxBarBtnGenerateAllClick()
{
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib || FRunning)
        return;
    lib->SetSetting(QStringLiteral("GenAll"), true);
    ShowGenerateTab();
    try {
        // An exception must not get past this point, since "GenAll" would then stay on for later
        // runs.
        BtnGenerateClick(false);
    } catch (...) {
    }
    // Fetched again, because the library may have been replaced while the run waited.
    if ((lib = FContext.GeneratorApp.get()))
        lib->SetSetting(QStringLiteral("GenAll"), false);
}

void TGenerateController::dxBarBtnGenerateLastClick()
{
    if (FRunning)
        return;
    ShowGenerateTab();
    try {
        BtnGenerateClick(false);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------
// The run

bool TGenerateController::CheckProject(bool ShowFileDialog)
{
    // The steps run from cheap to costly and the first failure ends them. Up to the .NET check
    // nothing is written; after it the folder is made and the project takes the values, and the
    // selection dialog comes last, when the file lists are up to date. Generate relies on the
    // FProjectFolder set here.
    KXP &lib = *FContext.GeneratorApp;
    KXPProject &project = *lib.Project();
    TDialogService &dialogs = FContext.Dialogs();
    const auto error = [&](const QString &Text) { dialogs.MessageDlg(Text, TMsgDlgType::mtError, mbOK); };

    // 1. A database.
    if (lib.DatabaseCount() < 1) {
        error(GenerateTexts::SelectDatabase);
        return false;
    }
    KXPDatabase &db = *lib.Database();
    // 2. An upload folder when files are uploaded (objects not read yet are
    // checked once the run has read them).
    if (UploadFolderMissing())
        return false;
    // 3. The administrator's login.
    const QString security = project.SecurityType();
    // "Both" takes part in this check and in the one for the user table, so such a project must
    // satisfy the two of them.
    const bool hardCode = security == QLatin1String("Hard Code") || security == QLatin1String("Both");
    if (hardCode && (project.AdminUserName().isEmpty() || project.AdminPassword().isEmpty())) {
        error(GenerateTexts::AdminLogin);
        // The focus goes to the first empty field: the name if it is missing, otherwise the
        // password.
        ShowSecurityAndFocus(project.AdminUserName().isEmpty() ? QStringLiteral("EditSecuUserName") : QStringLiteral("EditSecuPwd"));
        return false;
    }
    // 4. The user table.
    const bool userTable = security == QLatin1String("Use Table") || security == QLatin1String("Both");
    if (userTable && (project.UserTable().isEmpty() || project.UserNameField().isEmpty() || project.PasswordField().isEmpty())) {
        error(GenerateTexts::UserTable);
        ShowSecurityAndFocus(project.UserTable().isEmpty()       ? QStringLiteral("cbSecuTbl")
                             : project.UserNameField().isEmpty() ? QStringLiteral("cbSecuUserNameField")
                                                                 : QStringLiteral("cbSecuPasswordField"));
        return false;
    }
    // 5. User levels.
    if (!db.UserLevelField().isEmpty() && db.DefaultUserLevels().isEmpty()) {
        error(GenerateTexts::UserLevels);
        ShowSecurityAndFocus(QStringLiteral("btnUserLevel"));
        return false;
    }
    // 6. The template file, as typed.
    const QString templateFile = TemplateFileOpenEdit->text();
    if (templateFile.isEmpty()) {
        error(GenerateTexts::TemplateFile);
        return false;
    }
    if (!QFileInfo(templateFile).isFile()) {
        error(templateFile + GenerateTexts::DoesNotExist);
        return false;
    }
    // 7. The project folder.
    const QString folder = ExpandHomeFolder(BrowEditDestFolder->text().trimmed(), QDir::homePath());
    if (folder.isEmpty()) {
        error(GenerateTexts::ProjectFolder);
        return false;
    }
    // An empty refusal means the folder is accepted; any other text is the message to show.
    if (const QString refusal = ProjectFolderRefusal(folder, QDir::homePath()); !refusal.isEmpty()) {
        error(refusal);
        return false;
    }
    // 8. The .NET command-line tools, before anything is written: a run they stop
    // leaves the disk and the project as they were.
    const QString info = RunConsoleCommand(QStringLiteral("dotnet"), {QStringLiteral("--info")}, QDir::rootPath());
    const TDotnetVersion version = ParseDotnetInfo(info);
    if (!version.Found) {
        // Without any output (no dotnet at all) the message ends with its first line.
        error((GenerateTexts::DotnetNotFound + info).trimmed());
        return false;
    }
    if (!IsDotnetVersionSupported(version.Version)) {
        error(GenerateTexts::DotnetNotSupported(version.Version));
        return false;
    }
    // What passed the checks: the folder is made, the project takes the values.
    FProjectFolder = NormalFolder(folder);
    // FProjectFolder has to end with "/", as ClearEarlierOutput appends "wwwroot/..." straight to
    // it and the steps that need a bare path call WithoutSlash.
    if (!QFileInfo(FProjectFolder).isDir() && !QDir().mkpath(FProjectFolder)) {
        error(GenerateTexts::FailedToCreate + FProjectFolder);
        return false;
    }
    project.setTemplateFile(templateFile);
    project.setDestinationFolder(FProjectFolder);
    lib.SetSetting(QStringLiteral("DotNetInfo"), info);
    lib.SetSetting(QStringLiteral("DotNetCliVersion"), version.Version);
    lib.SetSetting(QStringLiteral("UseCsProj"), true);
    // 9. View definitions of a project that synchronises automatically.
    TCursorGuard cursor;
    if (project.AutoSynchronize() && ReadViewSql) {
        TBookmarkGuard bookmark(FCurrent);
        for (int i = 1; i <= db.TableCount(); ++i) {
            KXPTable *t = db.TableAt(i);
            // Limited to views that take part in generation and have no definition yet, so an
            // existing text is not replaced.
            if (!t || t->Kind() != KXPTableKind::View || !t->TblGen() || !t->TblViewSql().isEmpty())
                continue;
            try {
                const QString sql = ReadViewSql(t->TblName());
                if (!sql.isEmpty())
                    t->setTblViewSql(sql);
            } catch (...) {
                // One view that cannot be read does not stop the others.
            }
        }
    }
    // 10. The output-file lists.
    lib.UpdateFileLists();
    // Given back before the message boxes and the selection dialog below, which would otherwise
    // show the wait cursor.
    cursor.Release();
    if (!project.LastError.trimmed().isEmpty()) {
        error(project.LastError);
        return false;
    }
    // 11. Browsing and publishing need the network.
    if ((chkbxBrowse->isChecked() || chkPublish->isChecked())
        && !(IsOnline ? IsOnline() : IsInternetConnected(GetSettingStr(QStringLiteral("CheckInternetConnection"))))) {
        error(GenerateTexts::ConnectInternet);
        return false;
    }
    // 12. The file selection.
    if (ShowFileDialog) {
        // The dialog runs its own event loop, so the button is off until it closes.
        BtnGenerate->setEnabled(false);
        bool ok = false;
        {
            TfrmGenerate dialog(FContext, &FCurrent, FHost.HostWindow());
            ok = dialog.Execute();
        }
        BtnGenerate->setEnabled(true);
        if (!ok)
            return false;
    }
    return true;
}

// Returns true when the run has to stop. It is asked twice: by CheckProject, and by
// ReadGeneratedTables once more objects have been read, because an upload field may turn up only
// then.
bool TGenerateController::UploadFolderMissing()
{
    KXP &lib = *FContext.GeneratorApp;
    const KXPDatabase *db = lib.Database();
    bool upload = false;
    if (db) {
        TBookmarkGuard bookmark(FCurrent);
        upload = ProjectUsesUpload(*db);
    }
    // While flag 48 is off, a missing upload folder neither shows the message nor stops the run.
    if (!upload || !lib.Project()->UploadFolder().isEmpty() || !FContext.ShowAgainFlags.Flag(48))
        return false;
    // The page and field are brought up before the message, so the user sees the place it speaks
    // of.
    FHost.ShowAspTab();
    RevealAndFocus(QStringLiteral("edUploadPath"));
    FContext.ShowAgainFlags.ShowAgainMessage(48, TMsgDlgType::mtInformation, GenerateTexts::UploadFolder);
    return true;
}

// Does nothing unless the check box is visible and checked. Generate calls it after
// ReadGeneratedTables, so an object that cannot be read leaves the earlier output in place.
void TGenerateController::ClearEarlierOutput()
{
    if (chkClearFolder->isHidden() || !chkClearFolder->isChecked())
        return;
    const bool toTrash = FContext.Settings().ReadBool(Sections::General, SettingNames::MoveToRecycleBin, false);
    ClearOutputFolder(FProjectFolder);
    for (const char *sub : {"wwwroot/filemanager", "wwwroot/ckeditor", "wwwroot/tinymce"}) {
        const QString path = FProjectFolder + QLatin1String(sub);
        // A link whose target is missing is not a directory for QFileInfo, hence the second test;
        // such a link is removed as well.
        if (QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
            RemoveFolder(FProjectFolder, path, toTrash); // errors here do not stop the run
    }
}

// Loads the tables and views to generate that have not been loaded yet, on a worker thread. False
// ends the run: an object failed, the user aborted, or an upload folder turned out to be missing.
bool TGenerateController::ReadGeneratedTables()
{
    KXP &lib = *FContext.GeneratorApp;
    KXPDatabase *db = lib.Database();
    if (!db)
        return true;
    std::vector<KXPTable *> tables;
    for (int i = 1; i <= db->TableCount(); ++i) {
        KXPTable *t = db->TableAt(i);
        if (t && t->TblGen() && (t->Kind() == KXPTableKind::Table || t->Kind() == KXPTableKind::View) && !t->TblLoaded())
            tables.push_back(t);
    }
    // With nothing to read, the upload check made in CheckProject still holds and is not repeated.
    if (tables.empty())
        return true;
    // Kept apart from the full list, so that after a failure or an abort the objects read up to
    // then are still announced.
    std::vector<KXPTable *> read;
    const KXPTable *failed = nullptr;
    QString failure;
    {
        // Nothing else reads an object while the worker does.
        const KXPProject::TLoadPause held(lib.Project());
        // The worker writes read, failed and failure without a lock. That works because the
        // window's thread looks at them after Run has returned, when the worker has ended.
        TPostedCalls calls;
        calls.Run(
            [&] {
                for (KXPTable *t : tables) {
                    // Leaves without a message; CheckAborted writes it after the wait.
                    if (lib.Aborted())
                        return;
                    const QString line = GenerateTexts::ReadingObject(t->TblType(), t->TblName());
                    // The text is captured by value, since the worker's variable is gone by the
                    // time the window's thread runs the call.
                    calls.Post([this, line] { Console(line, ftNormal); });
                    QString error;
                    if (!t->Load(&error)) {
                        failed = t;
                        failure = error;
                        return;
                    }
                    read.push_back(t);
                }
            },
            FProgressForm.data());
    }
    // The tree and the grids show what was read.
    for (KXPTable *t : read)
        lib.AnnounceTableLoaded(*t);
    if (failed) {
        Console(GenerateTexts::ObjectNotRead(failed->TblType(), failed->TblName(), failure), ftError);
        return false;
    }
    if (CheckAborted())
        return false;
    // What was read may upload files.
    if (UploadFolderMissing()) {
        // The dialog has been shown by UploadFolderMissing; this line leaves the reason in the
        // console too.
        Console(GenerateTexts::UploadFolder, ftError);
        return false;
    }
    return true;
}

// Frames a run: refuses a second one, flushes the editors, checks, generates, puts the library's
// callback back and removes the script. ShowFileDialog decides whether the user picks files or the
// stored selection is used.
void TGenerateController::BtnGenerateClick(bool ShowFileDialog)
{
    KXP *lib = FContext.GeneratorApp.get();
    if (FRunning || !lib)
        return;
    // The script is written on another thread while this one waits: an editor's
    // pending store must not land in the project then, nor be missing from the run.
    if (FlushEditors)
        FlushEditors();
    // Set before CheckProject, whose dialogs keep events running; a second command arriving then
    // is turned away by the test above.
    FRunning = true;
    FProjectReplaced = false;
    // Emptied so that a run ending early does not remove or use what the run before it left in
    // these fields.
    FScriptFile.clear();
    FProjectFolder.clear();
    bool closed = false;
    if (CheckProject(ShowFileDialog)) {
        // 13 to 26 (the earlier output is cleared once the objects to generate are read).
        const KXP::TProgress previous = lib->ProgressCallback();
        {
            // The inner scope ends the bookmark guard before the callback is put back and the
            // script is removed.
            TBookmarkGuard bookmark(FCurrent);
            // True means a run without errors whose console has been closed and deleted; otherwise
            // the window, if it still exists, is left open for reading.
            closed = Generate();
            // A run that stopped before its style sheets ends what was compiled ahead.
            FStyleSheets.reset();
            // 27. The console of a run that did not close it stays with "Close"; the
            // launcher entry shows no progress any more.
            SetNoProgress();
            if (FProgressForm) {
                FProgressForm->btnCancel->setText(QStringLiteral("Close"));
                FProgressForm->btnCancel->setEnabled(true);
                FProgressForm->FlushConsole();
                // Copied because the user can close the window at any time. A run that closed its
                // console took these copies itself, in Generate.
                LastConsoleText = FProgressForm->Memo1->toPlainText();
                LastRunHasError = FProgressForm->HasError;
            }
        }
        // The library is fetched again: one that replaced it during the run, or none at all, may
        // be there now.
        if ((lib = FContext.GeneratorApp.get()))
            lib->SetProgressCallback(previous);
        // The generation script is a temporary file and goes after good and bad runs alike.
        if (!FScriptFile.isEmpty())
            FileSafety::RemoveBelow(QDir::tempPath(), FScriptFile);
    }
    // Worked out anew and not simply switched on, because the project may have been closed or have
    // lost its database.
    BtnGenerate->setEnabled(FContext.GeneratorApp && FContext.GeneratorApp->DatabaseCount() > 0);
    FRunning = false;
    // 28. The local server and the browser, once the console of a good run has gone.
    if (closed && chkbxBrowse->isChecked())
        Browse();
    // Also emitted when CheckProject refused the run. LastConsoleText and LastRunHasError then
    // still hold the values of the run before.
    emit RunFinished();
}

// Asked after node has run and again after the build. A true result writes the line to the console
// and ends the run, so later steps do not work with a project other than the one generated.
bool TGenerateController::ProjectReplaced()
{
    if (!FProjectReplaced)
        return false;
    Console(GenerateTexts::ProjectReplaced, ftError);
    return true;
}

// True when the program did not start at all, with the reason written to the console. A program
// that started and then failed gives false; its exit code is judged by the caller.
bool TGenerateController::StartFailed(const QString &Program)
{
    const TRunResult &result = FRunner->LastResult();
    if (result.Started)
        return false;
    Console(QStringLiteral("Failed to start %1: %2").arg(Program, result.ErrorText.isEmpty() ? QStringLiteral("unknown error") : result.ErrorText),
            ftError);
    return true;
}

bool TGenerateController::Generate()
{
    // Returns true after a run without errors and after closing the console; every other way out
    // returns false and leaves the window for BtnGenerateClick to finish. The raw pointer console
    // is valid only as long as FProgressForm is not null, which is why FProgressForm is tested
    // after the waits on the runner and in Pause.
    KXP &lib = *FContext.GeneratorApp;
    KXPProject &project = *lib.Project();
    // 14. A new console.
    TCursorGuard cursor;
    BtnGenerate->setEnabled(false);
    // The console of the previous run may still be open; there is one at a time.
    if (FProgressForm)
        delete FProgressForm.data();
    auto *console = new TProgressForm(FHost.HostWindow());
    FProgressForm = console;
    console->setWindowTitle(GenerateTexts::ConsoleCaption);
    console->SetRunner(FRunner);
    Launcher()->Follow(console);
    // Clears an abort left over from the run before, which would otherwise stop this one at its
    // first check.
    lib.SetAborted(false);
    // Cancel does no more than set the library's flag; the steps look at it through CheckAborted
    // or Aborted and end by themselves.
    connect(console, &TProgressForm::AbortRequested, this, [this] {
        if (KXP *l = FContext.GeneratorApp.get())
            l->SetAborted(true);
    });
    console->show();
    // The library keeps the callback beyond this function, until BtnGenerateClick puts the old one
    // back. The guarded pointer turns a progress line into nothing once the window has gone.
    QPointer<TProgressForm> form(console);
    lib.SetProgressCallback([form](const QString &Text) {
        if (form)
            form->AddMessage(Text, 0);
    });
    LastConsoleText.clear();
    LastRunHasError = false;

    // The objects to generate that were not read yet are read now, before anything
    // is written or cleared: one that cannot be read stops the run.
    if (!ReadGeneratedTables())
        return false;
    // 13. Clearing the earlier output.
    ClearEarlierOutput();

    // 15. The generation script, written away from the window's thread; its
    // progress lines reach the console as the window's thread ticks.
    {
        // CheckProject updated the lists before the remaining objects were read, so it is done
        // again with those loaded.
        lib.UpdateFileLists();
        // The theme's style sheets compile meanwhile; the style-sheet step takes them.
        StyleSheets().CompileThemeSheetsAhead();
        // A copy of the console callback: the worker must not touch widgets, so the callback set
        // next posts each line for the window's thread, which then calls this copy.
        const KXP::TProgress toConsole = lib.ProgressCallback();
        QString written;
        TPostedCalls calls;
        lib.SetProgressCallback([&calls, &toConsole](const QString &Text) {
            if (toConsole)
                calls.Post([&toConsole, Text] { toConsole(Text); });
        });
        // The console keeps its input: its Cancel sets the library's abort flag,
        // which the writing of the script watches.
        calls.Run([&lib, &written] { written = lib.WriteGenerationScript(false); }, console);
        // Must happen before the block ends, as the posting callback refers to calls and
        // toConsole, which go out of scope there.
        lib.SetProgressCallback(toConsole);
        // Remembered in the field, so BtnGenerateClick removes the script whichever step ends the
        // run.
        FScriptFile = written;
    }
    const QString script = FScriptFile;
    // 16. Project versioning: the project is saved with the run's choices.
    if (GetSettingBool(QStringLiteral("UseProjectVersioning"), false) && !FContext.ProjectFileName.isEmpty()) {
        const bool genAll = GetSettingBool(QStringLiteral("GenAll"), false);
        // "GenAll" belongs to this run and must not be saved with the project. It is off during
        // the save and gets its value back afterwards.
        lib.SetSetting(QStringLiteral("GenAll"), false);
        lib.SaveProject(FContext.ProjectFileName);
        // Held across the SetSetting call and put back, so the test below judges the result of the
        // save.
        const QString saveError = project.LastError;
        lib.SetSetting(QStringLiteral("GenAll"), genAll);
        project.LastError = saveError;
    }
    // 17.
    if (!project.LastError.trimmed().isEmpty()) {
        Console(project.LastError.trimmed(), ftError);
        return false;
    }
    // 18.
    if (CheckAborted())
        return false;
    // An empty name means no script was written; the next test covers a name without a file behind
    // it.
    if (script.isEmpty()) {
        Console(GenerateTexts::ScriptFailed, ftError);
        return false;
    }
    if (!QFileInfo(script).isFile()) {
        Console(script + GenerateTexts::NotFound, ftError);
        return false;
    }
    // 19. The bar has shown the writing of the generation script; the generator's
    // run starts it again, so a generator that fails before its first file does
    // not leave the bar full.
    console->SetProgress(0);
    Console(GenerateTexts::Starting, ftNormal);
    // 20. node with the generator script and the generation script.
    const QString gitPath = FContext.Settings().ReadString(Sections::General, SettingNames::GitPath, QString()).trimmed();
    const QString generator = GeneratorScriptPath(FContext.AppFolder, gitPath);
    FRunner->ExecuteProgram = NodeExecutable(FContext.NodeFolder);
    FRunner->ExecuteArguments = NodeArguments(lib.GetSetting(QStringLiteral("NodeMaxOldSpaceSize")),
                                              lib.GetSetting(QStringLiteral("NodeGarbageCollection")), generator, script);
    FRunner->DefaultDirectory = FContext.NodeFolder;
    FRunner->ExecuteDirectory.clear();
    if (!gitPath.isEmpty()) {
        const QString nodeFolder = FContext.AppFolder + QStringLiteral("node");
        // With a git path set, the program's own "node" folder is preferred and the git path is
        // the fallback; without one the directory stays empty, as cleared above.
        FRunner->ExecuteDirectory = QFileInfo(nodeFolder).isDir() ? nodeFolder : gitPath;
    }
    // The database password reaches the generator through its environment only.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A variable of this name inherited from the program's own environment would reach the
    // generator when the database has no password, so it is removed before the value is set.
    environment.remove(QStringLiteral("VBX_DB_PASSWORD"));
    if (const KXPDatabase *db = lib.Database(); db && !db->Password().isEmpty())
        environment.insert(QStringLiteral("VBX_DB_PASSWORD"), db->Password());
    FRunner->ExecuteEnvironment = environment;
    // 21. Cancel stays available, so a generator that hangs can be stopped.
    cursor.Release();
    // Returns when node has ended, but the window goes on handling events meanwhile; the console
    // and the project are therefore checked again below.
    FRunner->ExecuteThreadAndWait();
    // Emptied at once, so the password does not stay in the runner or reach the build, which uses
    // the same runner.
    FRunner->ExecuteEnvironment = QProcessEnvironment();
    if (!FProgressForm)
        return false;
    // A generator that could not start or that ended badly without saying so is an error of the run.
    const TRunResult result = FRunner->LastResult();
    // Adds a line only if nothing has told the user yet. StartFailed writes its own, a cancelled
    // run needs none, and a generator that reported an error has said enough; an exit code of 1
    // without any error line is reported here.
    if (!StartFailed(FRunner->ExecuteProgram) && !result.Cancelled && !console->HasError
        && (result.Crashed || result.ExitCode != 0))
        Console(QStringLiteral("The generator ended with exit code %1.").arg(result.ExitCode), ftError);
    // 22.
    if (console->Aborted || result.Cancelled)
        return false;
    if (ProjectReplaced())
        return false;
    // 23. Stale project files of earlier builds. The project is read anew: the
    // window kept working while node ran.
    // The project file the generator wrote is named by ProjectFileBaseName; every other one goes.
    for (const QString &file : StaleProjectFiles(FProjectFolder, chkClearFolder->isChecked(), ProjectFileBaseName(*lib.Project())))
        RemoveFile(FProjectFolder, file, false);
    // 24. The style sheets, compiled from the themes' SCSS sources.
    if (!CompileStyleSheets())
        return false;
    // 25. The result.
    if (console->HasError) {
        // Errors from the generator or the style sheets end the run before the build, and the
        // console stays open.
        Console(GenerateTexts::CompletedWithErrors, ftWarning);
        return false;
    }
    Console(GenerateTexts::Completed, ftSuccess);
    // 26. Build and publish.
    if (chkbxBrowse->isChecked() || chkPublish->isChecked()) {
        Console(BuildStartMessage(chkPublish->isChecked()), ftNormal);
        // A refused folder, a failed clearing or the answer Cancel ends the run here, before
        // anything is built.
        if (chkPublish->isChecked() && !PrepareOutputFolder())
            return false;
        // The returned value is not needed, as failures are read from HasError in the next test.
        BuildAndPublish();
    }
    if (!FProgressForm || console->HasError || ProjectReplaced())
        return false;
    // Leaves the last lines on show for a moment. The window can be closed during the wait, hence
    // the test that follows.
    Pause(CloseDelayMs);
    if (!FProgressForm)
        return false;
    // Pending lines are flushed first, then the text and error state are copied, because after the
    // delete BtnGenerateClick finds no window to read them from.
    console->FlushConsole();
    LastConsoleText = console->Memo1->toPlainText();
    LastRunHasError = console->HasError;
    console->CloseForm();
    delete console;
    return true;
}

// ---------------------------------------------------------------------------
// Build, publish and browse

bool TGenerateController::PrepareOutputFolder()
{
    // The folder to clear comes from "PublishOutputFolder", while the "-o" of the build script
    // comes from "PublishOutput", read in BuildAndPublish; they are two separate settings.
    const QString output = PublishOutputFolder(GetSettingStr(QStringLiteral("PublishOutputFolder")), FProjectFolder);
    // Without an "approot" or "output" folder from an earlier publish there is nothing to ask and
    // the run goes on.
    if (!PublishOutputNeedsClearing(output))
        return true;
    // Never "/", a home folder, or a folder that holds the project or a home folder.
    const QString refusal = PublishOutputRefusal(output, FProjectFolder, FContext.ProjectFileName, QDir::homePath());
    if (!refusal.isEmpty()) {
        // Written to the console as well as shown, so the reason is still there when the dialog
        // has been closed.
        Console(refusal, ftError);
        FContext.Dialogs().ShowError(refusal);
        return false;
    }
    if (FContext.Dialogs().MessageDlg(PublishClearQuestion(output), TMsgDlgType::mtInformation, mbOKCancel) != mrOk)
        return false;
    // Cleared as the question said, for good: everything in it goes (a link in it
    // is removed itself, never followed), the folder itself stays.
    TCursorGuard cursor;
    QString error;
    if (!ClearFolderContents(output, &error)) {
        Console(error, ftError);
        return false;
    }
    return true;
}

// Writes build.sh into the project folder, runs it with the shared runner and reports on the
// publishing. The result says whether the script's process has ended, not whether the build was
// good.
bool TGenerateController::BuildAndPublish()
{
    TBuildOptions options;
    options.UseHttpsRedirection = GetSettingBool(QStringLiteral("UseHttpsRedirection"), false);
    options.Publish = chkPublish->isChecked();
    options.PublishOutput = GetSettingStr(QStringLiteral("PublishOutput"));
    options.PublishConfiguration = GetSettingStr(QStringLiteral("PublishConfiguration"));
    options.PublishFramework = GetSettingStr(QStringLiteral("PublishFramework"));
    options.PublishRuntime = GetSettingStr(QStringLiteral("PublishRuntime"));
    QString error;
    bool ended = false;
    if (!WriteBuildScript(FProjectFolder, options, &error)) {
        Console(error, ftError);
    } else {
        const TCommand command = BuildScriptCommand(FProjectFolder);
        FRunner->ExecuteProgram = command.Program;
        FRunner->ExecuteArguments = command.Arguments;
        FRunner->ExecuteDirectory = WithoutSlash(FProjectFolder);
        // An empty environment object, so nothing set for the generator is passed on to the build.
        FRunner->ExecuteEnvironment = QProcessEnvironment();
        FRunner->ExecuteThreadAndWait();
        ended = !FRunner->IsRunning();
        // The result is dropped on purpose: the line it writes to the console is what counts here.
        StartFailed(BuildScriptPath(FProjectFolder));
    }
    if (!options.Publish)
        return ended;
    // Success is announced only if the script ended, the console still exists and no error was
    // shown in it; a script that could not be written leaves ended false and arrives here too.
    if (!ended || !FProgressForm || FProgressForm->HasError)
        Console(GenerateTexts::PublishFailed, ftError);
    else
        Console(PublishedMessage(options.PublishOutput, FProjectFolder), ftSuccess);
    return ended;
}

// For HTTP.sys it starts "dotnet run" in the project folder, waits for the server and opens the
// local address. For the other server it opens the testing root URL after checking it. With no
// address found nothing is opened.
void TGenerateController::Browse()
{
    QString address;
    if (WebServerIndex() == 0) {
        // Counted before the start, so that the new process shows as a higher number.
        const int before = CountProcesses(QStringLiteral("dotnet"));
        qint64 pid = 0;
        QProcess server;
        server.setProgram(QStringLiteral("dotnet"));
        server.setArguments(DotnetRunArguments(GetSettingBool(QStringLiteral("UseDotnetWatch"), false)));
        server.setWorkingDirectory(WithoutSlash(FProjectFolder));
        // The server gets no input to read, so it cannot wait on or take over the program's own
        // standard input.
        server.setStandardInputFile(QProcess::nullDevice());
        // A detached process outlives the QProcess object and the program itself; its id is kept
        // as the only handle to it.
        if (server.startDetached(&pid))
            ServerProcessId = pid;
        int count = before;
        // Looks up to BrowsePollCount times, with BrowsePollMs before each look, and stops as soon
        // as one more process is there.
        for (int i = 0; i < BrowsePollCount; ++i) {
            Pause(BrowsePollMs);
            count = CountProcesses(QStringLiteral("dotnet"));
            if (count > before)
                break;
        }
        // Tests for any dotnet process, not for a new one: with one running before and still one
        // after the polling, the address is opened all the same. With none at all, no page is
        // opened.
        if (count > 0) {
            const QString port = GetSettingStr(QStringLiteral("HttpSysPort"));
            // A process that exists is not yet listening, so it gets BrowseStartMs before the
            // browser asks for the page.
            Pause(BrowseStartMs);
            address = BrowseAddress(port, GetSettingStr(QStringLiteral("AreaName")));
        }
    } else if (const QString testingUrl = edTestingURL->text().trimmed(); !testingUrl.isEmpty()) {
        // Only a web address: the project file names it, and it must not open a program.
        if (TestingRootAddress(testingUrl).isEmpty()) {
            FContext.Dialogs().ShowError(TestingUrlRefusal(testingUrl));
            return;
        }
        address = testingUrl;
    }
    if (!address.isEmpty())
        FContext.Dialogs().OpenUrl(QUrl::fromUserInput(address));
}
