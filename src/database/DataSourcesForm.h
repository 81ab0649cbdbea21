#pragma once
// The data-source editor behind the data-source field's button: the user's own
// ODBC data sources, each a name, a driver and key=value pairs. A data source is
// added with a name and a driver, its pairs are written as soon as a cell is
// edited, and it is removed after a confirmation. A name that differs from an
// existing one only in letter case is that source: replacing it is asked first.
#include "genlib/OdbcUserSources.h"
#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TDialogService;

class TfrmDataSources : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDataSources(TDialogService &Dialogs, QWidget *Parent = nullptr);

    QListWidget *lstSources = nullptr;
    QLineEdit *edNewName = nullptr;
    QComboBox *cbNewDriver = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnRemove = nullptr;
    QTableWidget *tblKeys = nullptr;
    QPushButton *btnAddKey = nullptr;
    QPushButton *btnRemoveKey = nullptr;

    // The data source the pairs grid shows; empty when none is selected.
    QString Current() const;
    // The list again from the file, keeping the selection where it still exists.
    void Refill();
    void btnAddClick();
    void btnRemoveClick();
    void btnAddKeyClick();
    void btnRemoveKeyClick();

private:
    void ShowKeys();
    void WriteKeys();
    void ShowError(const QString &Text);

    TDialogService &FDialogs;
    bool FFilling = false;
};
