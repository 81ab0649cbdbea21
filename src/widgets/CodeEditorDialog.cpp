/*
 * Edits a string, a file or the project's global script and stylesheet lists in one dialog.
 * EditString and EditFile load the code tab, run the dialog and take the text back only if it was
 * modified. EditIncludes hides the code tab and shows the two list tabs, which showEvent fills
 * from the project. Those lists are stored as one string with "|" between entries and edited one
 * entry per line; IncludeLines and JoinedLines convert between the forms. The editors' modified
 * flags decide what is written back, so loading must clear them and every edit must set them.
 */
#include "widgets/CodeEditorDialog.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "genlib/KXPObjects.h"
#include "widgets/ButtonBox.h"
#include "widgets/CodeEditor.h"
#include "widgets/FormPlacement.h"
#include "widgets/TabPages.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

// Trims the entries and drops blank ones: "a.js| |b.js" gives "a.js" and "b.js".
QStringList IncludeLines(const QString &Joined)
{
    QStringList R;
    for (const QString &P : Joined.split(QLatin1Char('|')))
        if (!P.trimmed().isEmpty())
            R.append(P.trimmed());
    return R;
}

// Blank lines leave no empty entries: "a.js", an empty line and "b.js" give "a.js|b.js".
QString JoinedLines(const QString &Text)
{
    QStringList R;
    for (QString L : Text.split(QLatin1Char('\n'))) {
        L = L.trimmed();
        if (!L.isEmpty())
            R.append(L);
    }
    return R.join(QLatin1Char('|'));
}

TfrmCodeEditor::TfrmCodeEditor(KXPProject *Project, TSettingsStore &Settings, TDialogService &Dialogs, QWidget *Parent)
    : QDialog(Parent), FProject(Project), FSettings(Settings), FDialogs(Dialogs)
{
    setObjectName(QStringLiteral("frmCodeEditor"));
    setWindowTitle(tr("Code Editor"));
    auto *Layout = new QVBoxLayout(this);
    pcEditor = new QTabWidget(this);
    smEditor = new TCodeEditor(pcEditor);
    smEditor->setObjectName(QStringLiteral("smEditor"));
    tsCode = smEditor;
    pcEditor->addTab(tsCode, tr("Code"));
    tsScript = IncludePage(smScript, QStringLiteral("Script"), tr("Script"));
    pcEditor->addTab(tsScript, tr("Scripts (Global)"));
    tsStylesheet = IncludePage(smStylesheet, QStringLiteral("Stylesheet"), tr("Stylesheet"));
    pcEditor->addTab(tsStylesheet, tr("Stylesheets (Global)"));
    Layout->addWidget(pcEditor, 1);
    auto *Buttons = new TNoDefaultButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // Without auto-default, OK does not become the default button when it gets the focus.
    Buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    Layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (OnHelp)
            OnHelp();
    });
    // Include tabs start hidden, so EditString and EditFile show code alone; EditIncludes turns
    // them on.
    SetIncludeTabsVisible(false);
    if (!LoadFormPlacement(this, PlacementKeys::CssEditor, FSettings))
        resize(760, 520);
}

TfrmCodeEditor::~TfrmCodeEditor() = default;

// Builds one list page and hands its editor back through Editor, which is a reference to the
// caller's member. Name is the tail of the object names: "Script" gives "tbScript" and "smScript".
// The actions keep a copy of the pointer, as the reference parameter ends with this call.
QWidget *TfrmCodeEditor::IncludePage(TCodeEditor *&Editor, const QString &Name, const QString &ToolBar)
{
    auto *Page = new QWidget(pcEditor);
    auto *L = new QVBoxLayout(Page);
    L->setContentsMargins(0, 0, 0, 0);
    auto *Bar = new QToolBar(ToolBar, Page);
    Bar->setObjectName(QStringLiteral("tb") + Name);
    Editor = new TCodeEditor(Page);
    Editor->setObjectName(QStringLiteral("sm") + Name);
    Editor->SetPlain(true);
    TCodeEditor *E = Editor;
    Bar->addAction(tr("Move up"), this, [E] { MoveUp(E); });
    Bar->addAction(tr("Move down"), this, [E] { MoveDown(E); });
    Bar->addAction(tr("Delete"), this, [E] { DeleteLine(E); });
    L->addWidget(Bar);
    L->addWidget(Editor, 1);
    return Page;
}

void TfrmCodeEditor::SetLanguage(TpsLanguage Language)
{
    switch (Language) {
    case psCSS:
        setWindowTitle(QStringLiteral("CSS"));
        smEditor->SetSyntaxScheme(QStringLiteral("CSS"));
        break;
    case psJavaScript:
        setWindowTitle(QStringLiteral("Client-side Events (JavaScript)"));
        smEditor->SetSyntaxScheme(QStringLiteral("JavaScript"));
        break;
    case psVBScript:
    case psPHP:
    case psHTML:
        setWindowTitle(QStringLiteral("HTML"));
        smEditor->SetSyntaxScheme(QStringLiteral("HTML"));
        break;
    }
}

// Covers the code tab only, and counts from the last LoadText, which clears the flag.
bool TfrmCodeEditor::Modified() const
{
    return smEditor->isModified();
}

void TfrmCodeEditor::SetCodeTabVisible(bool Visible)
{
    SetTabShown(pcEditor, pcEditor->indexOf(tsCode), Visible);
}

void TfrmCodeEditor::SetIncludeTabsVisible(bool Visible)
{
    SetTabShown(pcEditor, pcEditor->indexOf(tsScript), Visible);
    SetTabShown(pcEditor, pcEditor->indexOf(tsStylesheet), Visible);
}

void TfrmCodeEditor::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Fills the lists only when their tabs are in use, so the tabs must be made visible before the
    // dialog is shown. LoadText clears both modified flags, which EditIncludes later reads to see
    // what the user changed.
    if (pcEditor->isTabVisible(pcEditor->indexOf(tsScript))) {
        smScript->LoadText(FProject ? IncludeLines(FProject->GlobalScripts()).join(QLatin1Char('\n')) : QString());
        smStylesheet->LoadText(FProject ? IncludeLines(FProject->GlobalStylesheets()).join(QLatin1Char('\n')) : QString());
    }
    pcEditor->setCurrentWidget(pcEditor->isTabVisible(pcEditor->indexOf(tsCode)) ? tsCode : tsScript);
}

// OK and Cancel both end here, so the window's placement is kept whichever way it closes.
void TfrmCodeEditor::done(int Result)
{
    SaveFormPlacement(this, PlacementKeys::CssEditor, FSettings);
    QDialog::done(Result);
}

// Returns true when the user confirms, even with nothing changed; AString is replaced only after a
// modification and stays as it was on cancel.
bool TfrmCodeEditor::EditString(QString &AString)
{
    smEditor->LoadText(AString);
    if (!Execute())
        return false;
    if (Modified())
        AString = smEditor->text();
    return true;
}

// False means a blank name, a file that could not be read, or a cancelled dialog. True means the
// user confirmed; a failed write shows a message and does not alter that result.
bool TfrmCodeEditor::EditFile(const QString &AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return false;
    QFile F(AFileName);
    if (!F.exists()) {
        FDialogs.MessageDlg(tr("File does not exist."), TMsgDlgType::mtError, mbOK);
        return false;
    }
    // A file that is there but cannot be read says why.
    if (!F.open(QIODevice::ReadOnly)) {
        FDialogs.MessageDlg(tr("Cannot read \"%1\": %2").arg(AFileName, F.errorString()), TMsgDlgType::mtError, mbOK);
        return false;
    }
    const QByteArray Text = F.readAll();
    if (F.error() != QFileDevice::NoError) {
        FDialogs.MessageDlg(tr("Cannot read \"%1\": %2").arg(AFileName, F.errorString()), TMsgDlgType::mtError, mbOK);
        return false;
    }
    // A file that is no UTF-8 (one of a single-byte code page) is read byte for byte
    // and written back so: the characters the user did not touch stay as they were.
    // A UTF-8 byte order mark is written back too.
    const QByteArray Bom("\xEF\xBB\xBF");
    const bool HasBom = Text.startsWith(Bom);
    // Stateless makes a sequence cut off at the end of the data count as an error instead of
    // waiting for more input. hasError() can be asked only after the decoded result has been
    // turned into the string.
    QStringDecoder Utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString Loaded = Utf8.decode(HasBom ? Text.mid(Bom.size()) : Text);
    const bool SingleByte = Utf8.hasError();
    if (SingleByte)
        Loaded = QString::fromLatin1(Text);
    smEditor->LoadText(Loaded);
    F.close();
    if (!Execute())
        return false;
    if (Modified()) {
        const QString Edited = smEditor->text();
        // One character above U+00FF, such as U+20AC, does not fit into a byte; the whole text is
        // then written as UTF-8 without a mark.
        const bool KeepSingleByte =
            SingleByte && std::all_of(Edited.cbegin(), Edited.cend(), [](QChar C) { return C.unicode() <= 0xFF; });
        // QSaveFile writes to a temporary file and replaces the target in commit(), so a write
        // that fails before then leaves the old file in place.
        QSaveFile Out(AFileName);
        const QByteArray Bytes = KeepSingleByte ? Edited.toLatin1() : (HasBom && !SingleByte ? Bom : QByteArray()) + Edited.toUtf8();
        if (!Out.open(QIODevice::WriteOnly) || Out.write(Bytes) < 0 || !Out.commit())
            FDialogs.ShowError(tr("Cannot write \"%1\": %2").arg(AFileName, Out.errorString()));
    }
    return true;
}

bool TfrmCodeEditor::EditIncludes()
{
    SetCodeTabVisible(false);
    SetIncludeTabsVisible(true);
    SetLanguage(psHTML);
    // Must follow SetLanguage, which sets a window title of its own.
    setWindowTitle(tr("Scripts & Stylesheets"));
    if (!Execute())
        return false;
    if (FProject) {
        // Each list is stored only if it was edited, so an untouched one keeps its exact string in
        // the project.
        if (smScript->isModified())
            FProject->setGlobalScripts(JoinedLines(smScript->text()));
        if (smStylesheet->isModified())
            FProject->setGlobalStylesheets(JoinedLines(smStylesheet->text()));
    }
    return true;
}

// Swaps the cursor's line with the one above: with the cursor on "b", the lines a, b, c become b,
// a, c. The text goes in as a replaced selection, not through LoadText, so the modified flag is
// set and EditIncludes stores the new order.
void TfrmCodeEditor::MoveUp(TCodeEditor *E)
{
    int Line = 0, Index = 0;
    E->getCursorPosition(&Line, &Index);
    QStringList L = E->text().split(QLatin1Char('\n'));
    if (Line <= 0 || Line >= L.size())
        return;
    L.move(Line, Line - 1);
    E->selectAll();
    E->replaceSelectedText(L.join(QLatin1Char('\n')));
    // The cursor follows the moved line, so repeated clicks carry the same entry further up.
    E->setCursorPosition(Line - 1, 0);
}

void TfrmCodeEditor::MoveDown(TCodeEditor *E)
{
    int Line = 0, Index = 0;
    E->getCursorPosition(&Line, &Index);
    QStringList L = E->text().split(QLatin1Char('\n'));
    // The last line has nothing below it to change places with. A text ending in a line break has
    // an empty last line, which counts here.
    if (Line < 0 || Line + 1 >= L.size())
        return;
    L.move(Line, Line + 1);
    E->selectAll();
    E->replaceSelectedText(L.join(QLatin1Char('\n')));
    E->setCursorPosition(Line + 1, 0);
}

void TfrmCodeEditor::DeleteLine(TCodeEditor *E)
{
    int Line = 0, Index = 0;
    E->getCursorPosition(&Line, &Index);
    QStringList L = E->text().split(QLatin1Char('\n'));
    if (Line < 0 || Line >= L.size())
        return;
    L.removeAt(Line);
    E->selectAll();
    E->replaceSelectedText(L.join(QLatin1Char('\n')));
    E->setCursorPosition(qMin(Line, int(L.size()) - 1), 0);
}
