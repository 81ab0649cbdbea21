/*
 * Shows a list of text lines in a dialog and lets the user pick one. SetLines fills the list and
 * selects its first line, Execute runs the dialog, and ItemIndex then gives the chosen row,
 * counted from 0. OK is enabled only while a row is selected.
 */
#include "app/HistoryForm.h"
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHistory::TfrmHistory(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("Project History (Select one to revert to)"));
    auto *layout = new QVBoxLayout(this);
    lbItems = new QListWidget(this);
    lbItems->setObjectName(QStringLiteral("lbItems"));
    lbItems->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(lbItems);
    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lbItems, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // A click makes the row current before it selects it: OK follows the selection.
    connect(lbItems, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(lbItems, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    resize(520, 360);
    // The empty list has sent no signal yet, so OK is disabled here.
    UpdateButtons();
}

void TfrmHistory::SetLines(const QStringList &Lines)
{
    lbItems->clear();
    lbItems->addItems(Lines);
    SetItemIndex(Lines.isEmpty() ? -1 : 0);
}

QStringList TfrmHistory::Lines() const
{
    QStringList l;
    for (int i = 0; i < lbItems->count(); ++i)
        l << lbItems->item(i)->text();
    return l;
}

int TfrmHistory::ItemIndex() const
{
    const QListWidgetItem *item = lbItems->currentItem();
    // The current row can be deselected with Ctrl and a click; it then counts as no choice, -1.
    return item && item->isSelected() ? lbItems->row(item) : -1;
}

void TfrmHistory::SetItemIndex(int Index)
{
    lbItems->setCurrentRow(Index);
    // Setting the row that is already current sends no signal, so the button is updated here as
    // well.
    UpdateButtons();
}

void TfrmHistory::UpdateButtons()
{
    Buttons->button(QDialogButtonBox::Ok)->setEnabled(ItemIndex() >= 0);
}

bool TfrmHistory::Execute()
{
    // A double click accepts without going through OK, so the selection is checked again.
    return exec() == QDialog::Accepted && ItemIndex() >= 0;
}
