/*
 * Lets the user compose an ODBC connection string from a driver list and a grid of key and value
 * rows. Load spreads an existing string over the two, using SetPair for everything but the driver.
 * Execute runs the dialog modally, and on acceptance done collects the rows and has
 * BuildOdbcConnStr write the result to FConnStr. A failed build keeps the dialog open, so Execute
 * returns true only after a successful one.
 */
#include "database/OdbcConnStrForm.h"
#include "core/DialogService.h"
#include "database/DbTabLogic.h"
#include "genlib/ConnStrSyntax.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int InitialRows = 4;
}

TfrmOdbcConnStr::TfrmOdbcConnStr(const QStringList &Drivers, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmOdbcConnStr"));
    setWindowTitle(tr("Connection String"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    cbDriver = new QComboBox(this);
    cbDriver->setObjectName(QStringLiteral("cbDriver"));
    cbDriver->addItems(Drivers);
    form->addRow(tr("ODBC driver"), cbDriver);
    layout->addLayout(form);

    grPairs = new QTableWidget(InitialRows, 2, this);
    grPairs->setObjectName(QStringLiteral("grPairs"));
    grPairs->setHorizontalHeaderLabels({tr("Key"), tr("Value")});
    grPairs->horizontalHeader()->setStretchLastSection(true);
    grPairs->verticalHeader()->setVisible(false);
    layout->addWidget(grPairs, 1);

    auto *rowButtons = new QHBoxLayout;
    btnAddRow = new QPushButton(tr("Add Row"), this);
    btnAddRow->setObjectName(QStringLiteral("btnAddRow"));
    btnDeleteRow = new QPushButton(tr("Delete Row"), this);
    btnDeleteRow->setObjectName(QStringLiteral("btnDeleteRow"));
    rowButtons->addWidget(btnAddRow);
    rowButtons->addWidget(btnDeleteRow);
    rowButtons->addStretch(1);
    layout->addLayout(rowButtons);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // QDialog's accept and reject both end in the virtual done, so the check there covers the OK
    // button.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnAddRow, &QPushButton::clicked, this, [this] { grPairs->insertRow(grPairs->rowCount()); });
    connect(btnDeleteRow, &QPushButton::clicked, this, [this] {
        // The current row is -1 when no cell is current, and then nothing is removed.
        if (grPairs->currentRow() >= 0)
            grPairs->removeRow(grPairs->currentRow());
    });
    resize(480, 320);
}

bool TfrmOdbcConnStr::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmOdbcConnStr::SetPair(const QString &Key, const QString &Value)
{
    // Looks for the first row with a blank key, which includes rows whose cells were never
    // created. A key already present is not searched for, so setting it twice fills two rows.
    int row = 0;
    for (; row < grPairs->rowCount(); ++row) {
        const QTableWidgetItem *k = grPairs->item(row, 0);
        if (!k || k->text().trimmed().isEmpty())
            break;
    }
    // With the four starting rows filled, a fifth pair gets a new row at index 4.
    if (row == grPairs->rowCount())
        grPairs->insertRow(row);
    // The table takes ownership of the new items and deletes those they replace.
    grPairs->setItem(row, 0, new QTableWidgetItem(Key));
    grPairs->setItem(row, 1, new QTableWidgetItem(Value));
}

void TfrmOdbcConnStr::Load(const QString &ConnStr)
{
    // A string without a driver leaves the dialog as it stands.
    if (!ConnStrHasKey(ConnStr, QStringLiteral("Driver")))
        return;
    for (const TConnStrPair &p : ParseConnStr(ConnStr)) {
        if (p.Key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) != 0) {
            SetPair(p.Key, p.Value);
            continue;
        }
        // MatchFixedString compares the whole text without regard to letter case.
        int index = cbDriver->findText(p.Value, Qt::MatchFixedString);
        if (index < 0) {
            // A driver not in the list is added, so the loaded string keeps its driver.
            cbDriver->addItem(p.Value);
            index = cbDriver->count() - 1;
        }
        cbDriver->setCurrentIndex(index);
    }
}

void TfrmOdbcConnStr::done(int Result)
{
    if (Result == QDialog::Accepted) {
        QList<TConnStrPair> pairs;
        for (int row = 0; row < grPairs->rowCount(); ++row) {
            // Cells never edited have no item and are passed on as empty strings.
            const QTableWidgetItem *k = grPairs->item(row, 0);
            const QTableWidgetItem *v = grPairs->item(row, 1);
            pairs.append({k ? k->text() : QString(), v ? v->text() : QString()});
        }
        QString error;
        if (!BuildOdbcConnStr(cbDriver->currentText(), pairs, FConnStr, error)) {
            TDialogService::Instance().MessageDlg(error, TMsgDlgType::mtInformation, mbOK);
            // Returning before QDialog::done keeps the dialog open with the user's entries.
            // Cancelling skips the build altogether.
            return;
        }
    }
    QDialog::done(Result);
}
