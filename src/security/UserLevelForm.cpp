/*
 * Asks for a user level's name and default permissions in a modal dialog. Execute loads the
 * caller's values, runs the dialog and hands the results back through its reference parameters,
 * while done stands between the OK button and closing and refuses an unusable name. The two share
 * FCheckExist, and UserLevels must hold the names to compare with before Execute is called.
 */
#include "security/UserLevelForm.h"
#include "core/DialogService.h"
#include "security/SecurityRecords.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmUserLevel::TfrmUserLevel(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmUserLevel"));
    setWindowTitle(tr("User Level"));
    auto *layout = new QVBoxLayout(this);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Name"), this));
    edDesc = new QLineEdit(this);
    edDesc->setObjectName(QStringLiteral("edDesc"));
    nameRow->addWidget(edDesc);
    layout->addLayout(nameRow);
    auto *group = new QGroupBox(tr("Default Permissions"), this);
    auto *grid = new QGridLayout(group);
    // Each box carries its permission bit in the "Tag" property, so loading and saving need no
    // code per box.
    auto make = [&](const char *Name, const QString &Caption, int Bit, int Row, int Col) {
        auto *box = new QCheckBox(Caption, group);
        box->setObjectName(QString::fromLatin1(Name));
        box->setProperty("Tag", Bit);
        grid->addWidget(box, Row, Col);
        return box;
    };
    chkAdd = make("chkAdd", tr("Add/Copy"), Permission::Add, 0, 0);
    chkDelete = make("chkDelete", tr("Delete"), Permission::Delete, 0, 1);
    chkEdit = make("chkEdit", tr("Edit"), Permission::Edit, 0, 2);
    chkList = make("chkList", tr("List"), Permission::List, 1, 0);
    chkLookup = make("chkLookup", tr("Lookup"), Permission::Lookup, 1, 1);
    chkSearch = make("chkSearch", tr("Search"), Permission::Search, 1, 2);
    chkView = make("chkView", tr("View"), Permission::View, 2, 0);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Both loops in Execute run over this list; a box left out would be neither loaded nor saved.
QList<QCheckBox *> TfrmUserLevel::Boxes() const
{
    return {chkAdd, chkDelete, chkEdit, chkList, chkLookup, chkSearch, chkView};
}

// ADesc and APermit change only on acceptance. Mask 104 (8 + 32 + 64) ticks List, View and Search;
// ticking Edit as well returns 108.
bool TfrmUserLevel::Execute(QString &ADesc, int &APermit, bool CheckExist)
{
    FCheckExist = CheckExist;
    edDesc->setText(ADesc);
    for (QCheckBox *b : Boxes())
        b->setChecked((APermit & b->property("Tag").toInt()) != 0);
    edDesc->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    ADesc = edDesc->text();
    // Built from zero, so bits without a box drop out: 232, which is 104 plus Import (128), comes
    // back as 104.
    int mask = 0;
    for (QCheckBox *b : Boxes())
        if (b->isChecked())
            mask |= b->property("Tag").toInt();
    APermit = mask;
    return true;
}

// OK and Cancel both end here. Returning before QDialog::done keeps the dialog open with the
// entries intact; Cancel skips the name check.
void TfrmUserLevel::done(int Result)
{
    if (Result == QDialog::Accepted) {
        const QString error = CheckUserLevelName(edDesc->text(), FCheckExist, UserLevels);
        if (!error.isEmpty()) {
            TDialogService::Instance().MessageDlg(error, TMsgDlgType::mtError, mbOK);
            edDesc->setFocus();
            return;
        }
    }
    QDialog::done(Result);
}
