/*
 * Wraps a Scintilla control whose positions count UTF-8 bytes, while callers work with character
 * offsets into text(); the selection methods convert between the two. The editor owns one lexer at
 * a time: SetSyntaxScheme swaps it, then puts font and indentation back. Completion takes two
 * steps: ShowCompletion notes where the word starts and opens a list, and the handler connected in
 * the constructor replaces the word with the choice.
 */
#include "widgets/CodeEditor.h"
#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexersql.h>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>

TCodeEditor::TCodeEditor(QWidget *Parent) : QsciScintilla(Parent)
{
    FFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setUtf8(true);
    setIndentationsUseTabs(true);
    setTabWidth(4);
    setAutoIndent(true);
    setCaretLineVisible(true);
    setCaretLineBackgroundColor(QColor(0xE8, 0xF2, 0xFE));
    setBraceMatching(SloppyBraceMatch);
    setEolMode(EolUnix);
    setAutoCompletionSource(AcsNone); // completion only on request
    setAutoCompletionShowSingle(false);
    SendScintilla(SCI_AUTOCSETCHOOSESINGLE, 0L);
    SendScintilla(SCI_AUTOCSETIGNORECASE, 1L);
    connect(this, &QsciScintilla::userListActivated, this, [this](int, const QString &Chosen) {
        // A user list inserts nothing by itself, so the choice is put in here. The selection runs
        // from the noted start to the present cursor, which also covers letters typed while the
        // list was open. -1 means no start is noted.
        if (FCompletionStart < 0)
            return;
        const long End = SendScintilla(SCI_GETCURRENTPOS);
        SendScintilla(SCI_SETSEL, long(FCompletionStart), End);
        replaceSelectedText(Chosen);
        FCompletionStart = -1;
    });
    SetPlain(false);
    ApplyFont();
}

TCodeEditor::~TCodeEditor()
{
    // Detaches the lexer before it is deleted, so the control does not keep a pointer to it.
    setLexer(nullptr);
    delete FLexer;
}

// Runs again after each lexer change, because a lexer carries fonts of its own; style -1 stands
// for all its styles. The line-number margin is measured as the width of "00000" in the current
// font, so it is set anew here, but not in a plain editor, where that would bring the hidden
// margin back.
void TCodeEditor::ApplyFont()
{
    setFont(FFont);
    if (FLexer) {
        FLexer->setDefaultFont(FFont);
        FLexer->setFont(FFont, -1);
    }
    setMarginsFont(FFont);
    if (!FPlain)
        setMarginWidth(0, QStringLiteral("00000"));
}

void TCodeEditor::SetPlain(bool Plain)
{
    FPlain = Plain;
    if (Plain) {
        setMarginWidth(0, 0);
        setMarginLineNumbers(0, false);
        setFolding(NoFoldStyle);
        SetSyntaxScheme(QString());
    } else {
        setMarginLineNumbers(0, true);
        setMarginWidth(0, QStringLiteral("00000"));
        setFolding(BoxedTreeFoldStyle, 2);
    }
}

void TCodeEditor::SetSyntaxScheme(const QString &Scheme)
{
    // The same scheme again is skipped when its lexer is there or it is the empty scheme. "VB" has
    // no lexer, so repeating it runs through once more, harmlessly replacing null with null.
    if (Scheme == FScheme && (FLexer || Scheme.isEmpty()))
        return;
    QsciLexer *L = nullptr;
    if (Scheme == QLatin1String("CS"))
        L = new QsciLexerCSharp(this);
    else if (Scheme == QLatin1String("JavaScript"))
        L = new QsciLexerJavaScript(this);
    else if (Scheme == QLatin1String("HTML") || Scheme == QLatin1String("PHP"))
        L = new QsciLexerHTML(this);
    else if (Scheme == QLatin1String("CSS"))
        L = new QsciLexerCSS(this);
    else if (Scheme == QLatin1String("SQL"))
        L = new QsciLexerSQL(this);
    else if (Scheme == QLatin1String("VB"))
        L = nullptr; // no Basic lexer: plain text
    if (L) {
        // The C# and JavaScript lexers derive from QsciLexerCPP and get these fold settings; for
        // the others the cast gives null.
        if (auto *C = qobject_cast<QsciLexerCPP *>(L))
            C->setFoldComments(true), C->setFoldCompact(false);
        L->setAutoIndentStyle(0);
    }
    // The new lexer goes in before the old one is deleted, so the control never refers to a dead
    // lexer.
    setLexer(L);
    delete FLexer;
    FLexer = L;
    FScheme = Scheme;
    ApplyFont();
    // Lexers bring their own settings: the editor's own come back on top.
    setIndentationsUseTabs(true);
    setTabWidth(4);
    setAutoIndent(true);
}

void TCodeEditor::SetWordWrap(bool Wrap)
{
    // The scroll bars stay while the wrap mode changes.
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 0L);
    setWrapMode(Wrap ? WrapWord : WrapNone);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1L);
}

void TCodeEditor::SetReadOnlyLook(bool ReadOnly)
{
    setReadOnly(ReadOnly);
    const QColor Back = ReadOnly ? palette().color(QPalette::Button) : QColor(Qt::white);
    setPaper(Back);
    // A lexer's styles have their own background. A lexer installed later does not get this
    // colour, so choose the scheme before calling this.
    if (FLexer)
        FLexer->setPaper(Back, -1);
    setCaretLineVisible(!ReadOnly);
}

void TCodeEditor::LoadText(const QString &Text)
{
    const bool WasReadOnly = isReadOnly();
    // Scintilla refuses changes to a read-only document, so the flag is lifted for the load and
    // put back afterwards.
    setReadOnly(false);
    setText(Text);
    // Another text starts at its first column: the editor keeps its sideways scroll
    // across a new text otherwise.
    SendScintilla(SCI_SETXOFFSET, 0L);
    setReadOnly(WasReadOnly);
    ClearUndo();
    setModified(false);
}

void TCodeEditor::ClearUndo()
{
    SendScintilla(SCI_EMPTYUNDOBUFFER);
}

// Counts the UTF-8 bytes of the first Offset characters: in "aé", offset 2 gives position 3. An
// offset past the end, or a negative one, takes the whole text and so gives its end.
int CodeEditorPositionFromOffset(const TCodeEditor &Editor, int Offset)
{
    return Editor.text().left(Offset).toUtf8().size();
}

void TCodeEditor::SelectionRange(int &From, int &To) const
{
    auto *Self = const_cast<TCodeEditor *>(this);
    const long A = Self->SendScintilla(SCI_GETSELECTIONSTART);
    const long B = Self->SendScintilla(SCI_GETSELECTIONEND);
    const QByteArray Bytes = text().toUtf8();
    // Decoding the bytes before a position and counting the characters reverses the conversion:
    // position 3 in "aé" gives 2.
    From = QString::fromUtf8(Bytes.left(qMin(A, B))).size();
    To = QString::fromUtf8(Bytes.left(qMax(A, B))).size();
}

void TCodeEditor::SetSelectionRange(int From, int To)
{
    SendScintilla(SCI_SETSEL, long(CodeEditorPositionFromOffset(*this, From)), long(CodeEditorPositionFromOffset(*this, To)));
}

int TCodeEditor::CursorLine() const
{
    int Line = 0, Index = 0;
    getCursorPosition(&Line, &Index);
    return Line;
}

QString TCodeEditor::WordBeforeCursor() const
{
    int Line = 0, Index = 0;
    getCursorPosition(&Line, &Index);
    const QString L = text(Line);
    // Index counts bytes of the line
    const QString Left = QString::fromUtf8(L.toUtf8().left(Index));
    int I = Left.size();
    // Walks left to the first character that cannot belong to a word: "foo.bar_1" gives "bar_1",
    // and a cursor right after a space gives an empty string.
    while (I > 0 && (Left[I - 1].isLetterOrNumber() || Left[I - 1] == QLatin1Char('_')))
        --I;
    return Left.mid(I);
}

void TCodeEditor::ShowCompletion(const QStringList &Items)
{
    if (Items.isEmpty())
        return;
    const long Pos = SendScintilla(SCI_GETCURRENTPOS);
    // Kept in bytes, as SCI_SETSEL expects: with the cursor at 10 after "bar", the start is 7.
    FCompletionStart = int(Pos - WordBeforeCursor().toUtf8().size());
    showUserList(1, Items);
}

void TCodeEditor::focusOutEvent(QFocusEvent *Event)
{
    QsciScintilla::focusOutEvent(Event);
    // Opening a popup such as a context menu also takes the focus, but the user has not left the
    // editor then.
    if (Event->reason() != Qt::PopupFocusReason)
        emit FocusLost();
}

void TCodeEditor::keyPressEvent(QKeyEvent *Event)
{
    // Returns without the base class, so Ctrl+Space puts no space into the text.
    if (Event->key() == Qt::Key_Space && (Event->modifiers() & Qt::ControlModifier)) {
        emit CompletionRequested();
        return;
    }
    // Escape closes an open completion list or call tip; otherwise, while nothing
    // was typed, it is the window's: in a dialog it cancels, as Escape does
    // everywhere else. Typed code is not thrown away by a key pressed to close a
    // list that had just closed: the Cancel button does that.
    if (Event->key() == Qt::Key_Escape && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !isListActive()
        && !isCallTipActive() && !isModified()) {
        Event->ignore();
        return;
    }
    QsciScintilla::keyPressEvent(Event);
}
