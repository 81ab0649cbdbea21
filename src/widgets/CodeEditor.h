#pragma once
// The program's code editor over QScintilla: syntax schemes "CS" (C#),
// "JavaScript", "HTML", "PHP", "CSS", "VB" and "SQL", folding, line numbers, tabs of
// width 4, auto indent, the current line highlighted, and word wrap at the
// window edge. A plain editor (no scheme, no line numbers) serves lists of
// includes.
#include <Qsci/qsciscintilla.h>
#include <QStringList>

class QsciLexer;

class TCodeEditor : public QsciScintilla {
    Q_OBJECT
public:
    explicit TCodeEditor(QWidget *Parent = nullptr);
    ~TCodeEditor() override;

    // "CS", "JavaScript", "HTML", "PHP", "CSS", "VB", "SQL"; anything else is plain text.
    void SetSyntaxScheme(const QString &Scheme);
    QString SyntaxScheme() const { return FScheme; }
    // Plain editors have no line numbers and no folding.
    void SetPlain(bool Plain);
    void SetWordWrap(bool Wrap);
    bool WordWrap() const { return wrapMode() != WrapNone; }
    // Read-only editors take the button-face background.
    void SetReadOnlyLook(bool ReadOnly);

    // Loads Text as one step: the undo history is cleared and the document unmodified.
    void LoadText(const QString &Text);
    void ClearUndo();
    // The selection as character offsets into text() (From <= To); empty selection gives From == To.
    void SelectionRange(int &From, int &To) const;
    void SetSelectionRange(int From, int To);
    // Line of the cursor (0-based).
    int CursorLine() const;
    // The word left of the cursor, made of letters, digits and "_".
    QString WordBeforeCursor() const;
    // Shows Items for the word left of the cursor; the chosen entry replaces that word.
    void ShowCompletion(const QStringList &Items);

signals:
    // The editor lost the keyboard focus.
    void FocusLost();
    // The user asked for completion (Ctrl+Space).
    void CompletionRequested();

protected:
    void focusOutEvent(QFocusEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    void ApplyFont();
    QFont FFont;
    QString FScheme;
    QsciLexer *FLexer = nullptr;
    bool FPlain = false;
    int FCompletionStart = -1;
};

// Offsets in characters <-> the editor's byte positions.
int CodeEditorPositionFromOffset(const TCodeEditor &Editor, int Offset);
