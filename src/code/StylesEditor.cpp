/*
 * Puts two CSS editors on tabs and ties the editable one to the project. LoadUserStyles copies the
 * project's user styles into the editor, and a later edit travels the other way through the
 * textChanged signal. FLoading keeps these two directions apart. Key presses in either editor
 * reach the event filter first, which passes searches on to one shared find and replace
 * controller.
 */
#include "code/StylesEditor.h"
#include "code/CodeHost.h"
#include "genlib/KXPObjects.h"
#include "widgets/CodeEditor.h"
#include "widgets/FindReplaceDialog.h"
#include <QKeyEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TStylesEditor::TStylesEditor(TCodeHost &Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("StylesEditor"));
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    pcStyles = new QTabWidget(this);
    pcStyles->setObjectName(QStringLiteral("pcStyles"));
    Layout->addWidget(pcStyles);
    const auto Editor = [this](const char *Name) {
        auto *E = new TCodeEditor(pcStyles);
        E->setObjectName(QString::fromLatin1(Name));
        E->SetSyntaxScheme(QStringLiteral("CSS"));
        // The filter sees a key press before the editor does, so returning true there keeps the
        // editor's own key bindings from acting on it.
        E->installEventFilter(this);
        return E;
    };
    mmStyles = Editor("mmStyles");
    mmStyles->SetReadOnlyLook(true);
    mmUserStyles = Editor("mmUserStyles");
    // The tab pages are the editors themselves, with no container between, so each ts pointer and
    // its mm pointer name the same object.
    tsSystemStyles = mmStyles;
    tsUserStyles = mmUserStyles;
    pcStyles->addTab(tsSystemStyles, tr("System"));
    pcStyles->addTab(tsUserStyles, tr("User"));
    FFind = new TFindReplaceController(this);
    connect(mmUserStyles, &QsciScintilla::textChanged, this, &TStylesEditor::docUserStylesDocChanged);
}

void TStylesEditor::LoadUserStyles()
{
    KXPProject *P = FHost.Project();
    // LoadText can raise textChanged. With FLoading set, the handler returns early and the text
    // just read is not written back to the project as if the user had typed it.
    FLoading = true;
    mmUserStyles->LoadText(P ? P->UserStyles() : QString());
    // Without a project there is nowhere to keep the styles: nothing is taken then.
    mmUserStyles->SetReadOnlyLook(!P);
    FLoading = false;
}

void TStylesEditor::SetSystemStyles(const QString &Text)
{
    mmStyles->LoadText(Text);
}

void TStylesEditor::docUserStylesDocChanged()
{
    if (FLoading)
        return;
    if (KXPProject *P = FHost.Project())
        P->setUserStyles(mmUserStyles->text());
}

bool TStylesEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && (Watched == mmStyles || Watched == mmUserStyles)) {
        auto *E = static_cast<TCodeEditor *>(Watched);
        const auto *K = static_cast<QKeyEvent *>(Event);
        const bool Ctrl = K->modifiers() & Qt::ControlModifier;
        if (Ctrl && K->key() == Qt::Key_F) {
            FFind->Find(E);
            return true;
        }
        if (Ctrl && K->key() == Qt::Key_R && E == mmUserStyles) {
            FFind->Replace(E);
            return true;
        }
        if (K->key() == Qt::Key_F3 && !Ctrl) {
            // F3 repeats a search only in the editor the dialog is bound to, and does nothing
            // before a dialog exists. The key is consumed either way.
            if (FFind->Dialog() && FFind->Dialog()->Editor() == E)
                FFind->FindNext();
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}
