#pragma once
// Find and Replace over a code editor: our own modeless dialog over the editor's
// search. One controller per editor family; it remembers the last search and
// whether a replace is under way, so "Find next" (F3) can repeat it.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QLabel;
class TCodeEditor;

class TfrmFindReplace : public QDialog {
    Q_OBJECT
public:
    TfrmFindReplace(TCodeEditor *Editor, bool Replace, QWidget *Parent = nullptr);

    void SetEditor(TCodeEditor *Editor) { FEditor = Editor; }
    TCodeEditor *Editor() const { return FEditor; }
    bool IsReplace() const { return FReplace; }
    void SetReplace(bool Replace);

    QLineEdit *edFind = nullptr;
    QLineEdit *edReplace = nullptr;
    QCheckBox *cbMatchCase = nullptr;
    QCheckBox *cbWholeWord = nullptr;
    QPushButton *btnFindNext = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnReplaceAll = nullptr;
    QLabel *lblStatus = nullptr;

    // The search of the dialog's fields: true when a match was found (and selected).
    bool FindNext();
    // Replaces the selected match, then finds the next one.
    bool ReplaceNext();
    // Replaces every match in the document; the number replaced.
    int ReplaceAll();
    // Whether a search was run since the dialog was opened.
    bool Searched() const { return FSearched; }

private:
    QPointer<TCodeEditor> FEditor;
    bool FReplace = false;
    bool FSearched = false;
    QLabel *FReplaceLabel = nullptr;
};

// The find and replace commands of one editor (or several that take turns).
class TFindReplaceController : public QObject {
    Q_OBJECT
public:
    explicit TFindReplaceController(QWidget *Owner);
    // Opens (or brings up) the dialog bound to Editor, with the selected word as text.
    TfrmFindReplace *Find(TCodeEditor *Editor);
    TfrmFindReplace *Replace(TCodeEditor *Editor);
    // Repeats the last search, or the last replace when a replace is under way;
    // nothing (false) when there was neither.
    bool FindNext();
    TfrmFindReplace *Dialog() const { return FDialog; }

private:
    TfrmFindReplace *Open(TCodeEditor *Editor, bool Replace);
    QWidget *FOwner;
    QPointer<TfrmFindReplace> FDialog;
};
