#pragma once
// "Connection String": builds an ODBC connection string from one of the
// installed unixODBC drivers and key=value rows. OK puts the string together,
// every value quoted as the ODBC syntax needs.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QTableWidget;
class QPushButton;

class TfrmOdbcConnStr : public QDialog {
    Q_OBJECT
public:
    // Drivers: the installed drivers' names, in the driver manager's order.
    explicit TfrmOdbcConnStr(const QStringList &Drivers, QWidget *Parent = nullptr);

    // Shows the dialog; true on OK, with ConnStr() then holding the built string.
    bool Execute();
    QString ConnStr() const { return FConnStr; }

    // Puts Key and Value into the first empty row (a new row when none is empty).
    void SetPair(const QString &Key, const QString &Value);
    // Shows a connection string to be edited: its driver chosen (listed when it
    // is not installed) and its other pairs in rows. A string without a driver
    // (a data source's) is not shown: OK would put a driver before its DSN.
    void Load(const QString &ConnStr);

    QComboBox *cbDriver = nullptr;
    QTableWidget *grPairs = nullptr;
    QPushButton *btnAddRow = nullptr;
    QPushButton *btnDeleteRow = nullptr;

protected:
    void done(int Result) override;

private:
    QString FConnStr;
};
