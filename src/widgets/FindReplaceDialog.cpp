/*
 * Runs find and replace over a code editor from one modeless dialog that the controller makes on
 * first use and binds anew to an editor at each opening. The dialog's fields are the only store of
 * the search, so the buttons and the controller's FindNext repeat whatever they hold now. Two
 * flags steer the repeat: whether a search was run at all, and whether the dialog is in replace
 * mode. Both the editor and the dialog are held by guarded pointers, which turn null when the
 * object is destroyed.
 */
#include "widgets/FindReplaceDialog.h"
#include "widgets/CodeEditor.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFindReplace::TfrmFindReplace(TCodeEditor *Editor, bool Replace, QWidget *Parent) : QDialog(Parent), FEditor(Editor)
{
    setObjectName(QStringLiteral("frmFindReplace"));
    auto *Grid = new QGridLayout;
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edReplace = new QLineEdit(this);
    edReplace->setObjectName(QStringLiteral("edReplace"));
    FReplaceLabel = new QLabel(tr("Replace &with:"), this);
    FReplaceLabel->setBuddy(edReplace);
    auto *FindLabel = new QLabel(tr("Fi&nd what:"), this);
    FindLabel->setBuddy(edFind);
    Grid->addWidget(FindLabel, 0, 0);
    Grid->addWidget(edFind, 0, 1);
    Grid->addWidget(FReplaceLabel, 1, 0);
    Grid->addWidget(edReplace, 1, 1);
    cbMatchCase = new QCheckBox(tr("Match &case"), this);
    cbWholeWord = new QCheckBox(tr("Whole words &only"), this);
    Grid->addWidget(cbMatchCase, 2, 1);
    Grid->addWidget(cbWholeWord, 3, 1);
    lblStatus = new QLabel(this);
    Grid->addWidget(lblStatus, 4, 0, 1, 2);

    auto *Buttons = new QVBoxLayout;
    btnFindNext = new QPushButton(tr("&Find Next"), this);
    btnReplace = new QPushButton(tr("&Replace"), this);
    btnReplaceAll = new QPushButton(tr("Replace &All"), this);
    auto *Close = new QPushButton(tr("Close"), this);
    btnFindNext->setDefault(true);
    for (QPushButton *B : {btnFindNext, btnReplace, btnReplaceAll, Close})
        Buttons->addWidget(B);
    Buttons->addStretch();
    auto *Main = new QHBoxLayout(this);
    Main->addLayout(Grid, 1);
    Main->addLayout(Buttons);
    connect(btnFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(btnReplace, &QPushButton::clicked, this, [this] { ReplaceNext(); });
    connect(btnReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(Close, &QPushButton::clicked, this, &QDialog::close);
    // Comes last, since it shows or hides widgets made above.
    SetReplace(Replace);
}

void TfrmFindReplace::SetReplace(bool Replace)
{
    FReplace = Replace;
    setWindowTitle(Replace ? tr("Replace") : tr("Find"));
    for (QWidget *W : {static_cast<QWidget *>(edReplace), static_cast<QWidget *>(FReplaceLabel),
                       static_cast<QWidget *>(btnReplace), static_cast<QWidget *>(btnReplaceAll)})
        W->setVisible(Replace);
}

bool TfrmFindReplace::FindNext()
{
    if (!FEditor || edFind->text().isEmpty())
        return false;
    // Set before the outcome is known, so a search that found nothing can be repeated too.
    FSearched = true;
    // The text is taken literally, not as a pattern. The -1, -1 start from the cursor, so repeated
    // calls step from match to match and wrap at the end.
    const bool Found = FEditor->findFirst(edFind->text(), false, cbMatchCase->isChecked(), cbWholeWord->isChecked(),
                                          true /*wrap*/, true, -1, -1, true, false);
    lblStatus->setText(Found ? QString() : tr("Search string '%1' not found").arg(edFind->text()));
    return Found;
}

bool TfrmFindReplace::ReplaceNext()
{
    if (!FEditor || FEditor->isReadOnly() || edFind->text().isEmpty())
        return false;
    FSearched = true;
    const Qt::CaseSensitivity Cs = cbMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces only a selection that equals the search text under the case setting. With nothing
    // selected the first call therefore just finds, and the next one replaces.
    if (FEditor->hasSelectedText() && FEditor->selectedText().compare(edFind->text(), Cs) == 0)
        FEditor->replaceSelectedText(edReplace->text());
    // The result tells whether a further match was found, not whether something was replaced.
    return FindNext();
}

int TfrmFindReplace::ReplaceAll()
{
    if (!FEditor || FEditor->isReadOnly() || edFind->text().isEmpty())
        return 0;
    FSearched = true;
    int Count = 0;
    // Groups all replacements into one undo step; each path from here must reach endUndoAction.
    FEditor->beginUndoAction();
    FEditor->setCursorPosition(0, 0);
    // Starts at the top and does not wrap: replacing "a" with "aa" while wrapping would find its
    // own output again and never end.
    bool Found = FEditor->findFirst(edFind->text(), false, cbMatchCase->isChecked(), cbWholeWord->isChecked(), false,
                                    true, 0, 0, true, false);
    while (Found) {
        FEditor->replace(edReplace->text());
        ++Count;
        // Goes on behind the text just put in. Replacing "a" with "b" in "a a" gives two rounds,
        // then no match, and a count of 2.
        Found = FEditor->findNext();
    }
    FEditor->endUndoAction();
    lblStatus->setText(tr("%1 occurrence(s) replaced").arg(Count));
    return Count;
}

TFindReplaceController::TFindReplaceController(QWidget *Owner) : QObject(Owner), FOwner(Owner) {}

TfrmFindReplace *TFindReplaceController::Open(TCodeEditor *Editor, bool Replace)
{
    // Also makes a new dialog if the former one was destroyed along with its parent window.
    if (!FDialog)
        FDialog = new TfrmFindReplace(Editor, Replace, FOwner ? FOwner->window() : nullptr);
    FDialog->SetEditor(Editor);
    FDialog->SetReplace(Replace);
    // A selection over several lines does not fit the one-line field, so the former search text
    // stays.
    if (Editor && Editor->hasSelectedText() && !Editor->selectedText().contains(QLatin1Char('\n')))
        FDialog->edFind->setText(Editor->selectedText());
    FDialog->show();
    FDialog->raise();
    FDialog->activateWindow();
    FDialog->edFind->setFocus();
    return FDialog;
}

TfrmFindReplace *TFindReplaceController::Find(TCodeEditor *Editor)
{
    return Open(Editor, false);
}

TfrmFindReplace *TFindReplaceController::Replace(TCodeEditor *Editor)
{
    return Open(Editor, true);
}

bool TFindReplaceController::FindNext()
{
    // Closing the dialog only hides it, so its last search can still be repeated from here.
    if (!FDialog || !FDialog->Searched())
        return false;
    return FDialog->IsReplace() ? FDialog->ReplaceNext() : FDialog->FindNext();
}
