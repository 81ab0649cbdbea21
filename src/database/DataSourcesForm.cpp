/*
 * Builds a two-pane editor for the user's ODBC data sources and keeps it in step with what is
 * stored. The list selection drives the rest: a row change runs ShowKeys, which loads that
 * source's pairs into the grid, and a cell edit runs WriteKeys, which sends the whole grid back.
 * FFilling keeps the two directions apart, being set while code rather than the user fills cells.
 * Adding and removing a source write first and then call Refill, so the list shows what is stored
 * rather than what was asked for.
 */
#include "database/DataSourcesForm.h"
#include "core/DialogService.h"
#include "genlib/OdbcApi.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmDataSources::TfrmDataSources(TDialogService &Dialogs, QWidget *Parent) : QDialog(Parent), FDialogs(Dialogs)
{
    setObjectName(QStringLiteral("frmDataSources"));
    setWindowTitle(QStringLiteral("ODBC Data Sources"));
    auto *outer = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    outer->addLayout(panes, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("User data sources"), this));
    lstSources = new QListWidget(this);
    lstSources->setObjectName(QStringLiteral("lstSources"));
    left->addWidget(lstSources, 1);
    auto *addRow = new QGridLayout;
    addRow->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    edNewName = new QLineEdit(this);
    edNewName->setObjectName(QStringLiteral("edNewName"));
    addRow->addWidget(edNewName, 0, 1);
    addRow->addWidget(new QLabel(QStringLiteral("Driver"), this), 1, 0);
    cbNewDriver = new QComboBox(this);
    cbNewDriver->setObjectName(QStringLiteral("cbNewDriver"));
    cbNewDriver->setEditable(true);
    for (const TOdbcDriver &d : OdbcDrivers())
        cbNewDriver->addItem(d.Name);
    addRow->addWidget(cbNewDriver, 1, 1);
    left->addLayout(addRow);
    auto *sourceButtons = new QHBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnRemove = new QPushButton(QStringLiteral("Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    sourceButtons->addWidget(btnAdd);
    sourceButtons->addWidget(btnRemove);
    sourceButtons->addStretch();
    left->addLayout(sourceButtons);
    panes->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Settings (key=value)"), this));
    tblKeys = new QTableWidget(0, 2, this);
    tblKeys->setObjectName(QStringLiteral("tblKeys"));
    tblKeys->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    tblKeys->horizontalHeader()->setStretchLastSection(true);
    tblKeys->verticalHeader()->hide();
    tblKeys->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblKeys->setSelectionMode(QAbstractItemView::SingleSelection);
    right->addWidget(tblKeys, 1);
    auto *keyButtons = new QHBoxLayout;
    btnAddKey = new QPushButton(QStringLiteral("Add key"), this);
    btnAddKey->setObjectName(QStringLiteral("btnAddKey"));
    btnRemoveKey = new QPushButton(QStringLiteral("Remove key"), this);
    btnRemoveKey->setObjectName(QStringLiteral("btnRemoveKey"));
    keyButtons->addWidget(btnAddKey);
    keyButtons->addWidget(btnRemoveKey);
    keyButtons->addStretch();
    right->addLayout(keyButtons);
    panes->addLayout(right, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    outer->addWidget(buttons);
    resize(720, 420);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(lstSources, &QListWidget::currentRowChanged, this, [this] { ShowKeys(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(edNewName, &QLineEdit::returnPressed, this, [this] { btnAddClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(btnAddKey, &QPushButton::clicked, this, [this] { btnAddKeyClick(); });
    connect(btnRemoveKey, &QPushButton::clicked, this, [this] { btnRemoveKeyClick(); });
    // The table emits this signal for cells set by code too. Without the flag, loading a source
    // with three pairs would write it back after the first key was set, with the other two pairs
    // still absent.
    connect(tblKeys, &QTableWidget::itemChanged, this, [this] {
        if (!FFilling)
            WriteKeys();
    });
    Refill();
}

QString TfrmDataSources::Current() const
{
    const QListWidgetItem *item = lstSources->currentItem();
    return item ? item->text() : QString();
}

void TfrmDataSources::ShowError(const QString &Text)
{
    FDialogs.MessageDlg(Text, TMsgDlgType::mtError, mbOK);
}

void TfrmDataSources::Refill()
{
    const QString keep = Current();
    QString error;
    const QStringList names = OdbcUserSourceNames(&error);
    {
        // Clearing, filling and selecting can fire currentRowChanged and reload the grid for
        // passing states, so they are silenced and ShowKeys runs once below.
        QSignalBlocker block(lstSources);
        lstSources->clear();
        lstSources->addItems(names);
        const int row = int(names.indexOf(keep));
        // With "B" selected before and the names A and C now, indexOf gives -1 and row 0 is
        // chosen; an empty list gets -1, which leaves Current empty.
        lstSources->setCurrentRow(row >= 0 ? row : (names.isEmpty() ? -1 : 0));
    }
    ShowKeys();
    if (!error.isEmpty())
        ShowError(error);
}

void TfrmDataSources::ShowKeys()
{
    FFilling = true;
    tblKeys->setRowCount(0);
    const QString name = Current();
    if (!name.isEmpty()) {
        const TOdbcKeyValues pairs = OdbcUserSourceKeys(name);
        tblKeys->setRowCount(int(pairs.size()));
        for (int r = 0; r < pairs.size(); ++r) {
            tblKeys->setItem(r, 0, new QTableWidgetItem(pairs.at(r).first));
            tblKeys->setItem(r, 1, new QTableWidgetItem(pairs.at(r).second));
        }
    }
    const bool any = !name.isEmpty();
    btnRemove->setEnabled(any);
    tblKeys->setEnabled(any);
    btnAddKey->setEnabled(any);
    btnRemoveKey->setEnabled(any);
    FFilling = false;
}

// Sends every row that has a key, not just the edited cell, in grid order. Two rows with the same
// key are both passed on.
void TfrmDataSources::WriteKeys()
{
    const QString name = Current();
    if (name.isEmpty())
        return;
    TOdbcKeyValues pairs;
    for (int r = 0; r < tblKeys->rowCount(); ++r) {
        // A cell can lack an item, hence the null checks. Spaces around a key are cut, while a
        // value is kept exactly as typed.
        const QTableWidgetItem *k = tblKeys->item(r, 0);
        const QTableWidgetItem *v = tblKeys->item(r, 1);
        const QString key = k ? k->text().trimmed() : QString();
        if (!key.isEmpty())   // a row still without a key waits for one
            pairs.append({key, v ? v->text() : QString()});
    }
    QString error;
    // After a failed write the grid is loaded again, so the rejected edit gives way to the pairs
    // read from the source.
    if (!OdbcWriteUserSource(name, pairs, error)) {
        ShowError(error);
        ShowKeys();
    }
}

// Checks the input, asks before replacing, writes, then selects the new source. A refusal leaves
// the typed name in its box, which is cleared after a successful write.
void TfrmDataSources::btnAddClick()
{
    const QString name = edNewName->text().trimmed();
    const QString driver = cbNewDriver->currentText().trimmed();
    if (OdbcReservedSourceName(name)) {
        ShowError(QStringLiteral("\"%1\" is reserved by the driver manager and cannot name a data source.").arg(name));
        edNewName->setFocus();
        return;
    }
    if (!OdbcValidSourceName(name)) {
        ShowError(QStringLiteral("Please enter a data source name without \"[\", \"]\", \"=\" or \";\"."));
        edNewName->setFocus();
        return;
    }
    if (driver.isEmpty()) {
        ShowError(QStringLiteral("Please choose a driver."));
        cbNewDriver->setFocus();
        return;
    }
    // The driver manager does not tell names apart by letter case: the same
    // source, whose settings the new one would replace.
    QString error;
    const QStringList names = OdbcUserSourceNames(&error);
    // Without the current names an existing source could not be recognised and would be replaced
    // unasked, so a failed read ends the add.
    if (!error.isEmpty()) {
        ShowError(error);
        return;
    }
    // For "sales" typed against North and Sales, taken becomes 1 and the question quotes the
    // stored spelling, Sales. A new name leaves it at -1 and the question is skipped.
    qsizetype taken = -1;
    for (qsizetype i = 0; i < names.size() && taken < 0; ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            taken = i;
    if (taken >= 0
        && FDialogs.MessageDlg(QStringLiteral("The data source \"%1\" already exists. Replace it and all its settings?").arg(names.at(taken)),
                               TMsgDlgType::mtConfirmation, mbYesNo)
               != mrYes) {
        edNewName->setFocus();
        return;
    }
    if (!OdbcWriteUserSource(name, {{QStringLiteral("Driver"), driver}}, error)) {
        ShowError(error);
        return;
    }
    edNewName->clear();
    Refill();
    // Selecting the item loads its pairs through currentRowChanged. If it is already current no
    // signal comes, but Refill has just loaded them.
    const QList<QListWidgetItem *> found = lstSources->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty())
        lstSources->setCurrentItem(found.first());
}

void TfrmDataSources::btnRemoveClick()
{
    const QString name = Current();
    if (name.isEmpty())
        return;
    if (FDialogs.MessageDlg(QStringLiteral("Remove the data source \"%1\"?").arg(name), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    QString error;
    // Refill runs on failure too, so the list is read afresh either way. Once the name is gone,
    // the first remaining source is selected.
    if (!OdbcRemoveUserSource(name, error))
        ShowError(error);
    Refill();
}

void TfrmDataSources::btnAddKeyClick()
{
    if (Current().isEmpty())
        return;
    // Setting the blank cells would otherwise trigger a write. The row is first stored by an edit
    // that leaves it with a key; a value entered before that merely stays in the grid.
    FFilling = true;
    const int row = tblKeys->rowCount();
    tblKeys->insertRow(row);
    tblKeys->setItem(row, 0, new QTableWidgetItem);
    tblKeys->setItem(row, 1, new QTableWidgetItem);
    FFilling = false;
    tblKeys->setCurrentCell(row, 0);
    tblKeys->editItem(tblKeys->item(row, 0));
}

void TfrmDataSources::btnRemoveKeyClick()
{
    const int row = tblKeys->currentRow();
    if (Current().isEmpty() || row < 0)
        return;
    // Removing a row fires no itemChanged, so the shortened set has to be written here.
    tblKeys->removeRow(row);
    WriteKeys();
}
