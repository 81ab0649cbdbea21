#pragma once
// "Add Linked Tables": picks or creates a linked database, lists its tables and
// views, and lets the user tick the ones to link, each under a name no object
// of the project has. The same dialog removes a linked database no linked table
// uses and synchronises a linked database's connection settings.
#include "database/LinkTableLogic.h"
#include <QDialog>
#include <QStringList>

class KXP;
class KXPDatabase;
class QComboBox;
class QDialogButtonBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;
class TfrmDatabase;

class TfrmLinkTable : public QDialog {
    Q_OBJECT
public:
    enum TColumn { colTableName = 0, colLinkTableName = 1 };

    // TypeItems: the Database tab's type list, for the connection dialog.
    TfrmLinkTable(TAppContext &Context, const QStringList &TypeItems, QWidget *Parent = nullptr);

    bool Execute();

    // The linked database whose tables are listed.
    KXPDatabase *Db = nullptr;
    // A linked database was synchronised while the dialog was open.
    bool Synchronized = false;

    QComboBox *edDatabase = nullptr;
    QToolButton *btnAddDb = nullptr;
    QToolButton *btnRemoveDb = nullptr;
    QToolButton *btnSyncDb = nullptr;
    QTreeWidget *tlTables = nullptr;
    QDialogButtonBox *DlgBtns = nullptr;

    // Runs before the connection dialog is shown, so a test can fill it in.
    std::function<void(TfrmDatabase &)> OnConnectionDialog;

    void RefreshDatabaseList();
    void edDatabaseChange();
    void btnAddDbClick();
    void btnRemoveDbClick();
    void btnSyncDbClick();
    // A row was ticked or unticked.
    void RowTicked(QTreeWidgetItem *Item);
    // The rows of the grid as the user left them.
    QList<TLinkRow> Rows() const;
    // The linked database of the selected entry, null without one.
    KXPDatabase *SelectedDatabase() const;
    // The database's table and view names as its connection lists them; false
    // with Error when it cannot be read.
    bool ReadTableNames(KXPDatabase &Database, QStringList &Names, QString &Error) const;

protected:
    void done(int Result) override;

private:
    KXP *Lib() const;
    bool RunConnectionDialog(TfrmDatabase &Form);
    void ShowError(const QString &Text);

    TAppContext &FContext;
    QStringList FTypeItems;
    bool FFilling = false;
};
