#pragma once
// "Database Connection": the connection of one linked database, with the fields
// of the Database tab. Empty it adds a linked database to the project, filled
// from one (SetConnectionInfo) it stores changed settings. The password is kept
// in memory only, as the main database's is.
#include "core/ConnectionCheck.h"
#include "core/DbTypes.h"
#include <QDialog>
#include <QStringList>

class KXP;
class KXPDatabase;
class QComboBox;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TAppContext;
class TDropDownComboBox;

class TfrmDatabase : public QDialog {
    Q_OBJECT
public:
    // TypeItems: the Database tab's type list, so both offer the same types.
    TfrmDatabase(TAppContext &Context, const QStringList &TypeItems, QWidget *Parent = nullptr);

    // The linked database edited; after a successful add the new one.
    KXPDatabase *Db = nullptr;

    void SetConnectionInfo(KXPDatabase *ADb);
    void GetConnectionInfo(TConnectionInfo &Info) const;
    // The fields as typed; DbType empty when no type is selected.
    TConnectionFields Fields() const;
    void SetFields(const TConnectionFields &Fields);
    // The OK button ("Connect", or "Synchronize" when the caller says so).
    QPushButton *OkButton() const;
    bool IsFieldShown(const QWidget *Field) const;

    // Controls, named as on the Database tab.
    QComboBox *cbDbType = nullptr;
    TDropDownComboBox *FileOpenEdit = nullptr;
    QToolButton *FileOpenEditButton = nullptr;
    QWidget *lcgDbPath = nullptr;
    QLineEdit *edMappath = nullptr;
    QLabel *lbDbPathHint = nullptr;
    TDropDownComboBox *cbDbServer = nullptr;
    QLineEdit *edDbPort = nullptr;
    TDropDownComboBox *edDSN = nullptr;
    QToolButton *edDSNButton = nullptr;
    QLineEdit *edOracleServiceName = nullptr;
    QLineEdit *edUID = nullptr;
    QLineEdit *edPWD = nullptr;
    TDropDownComboBox *cbDbName = nullptr;
    TDropDownComboBox *cbSchema = nullptr;
    QDialogButtonBox *DlgBtns = nullptr;

    void cbDbTypeChange();
    bool CheckInput(bool CheckDb);
    bool SaveLinkDatabase();
    void DlgBtnsClickOk();
    void FileOpenEditButtonClick();
    void FileOpenEditDropDown();
    void cbDbServerDropDown();
    void edDSNDropDown();
    void edDSNButtonClick();
    void cbDbNameDropDown();
    void cbSchemaDropDown();

protected:
    void done(int Result) override;

private:
    KXP *Lib() const;
    void FocusField(TConnField Field, bool SelectText);
    void ShowError(const QString &Text);

    TAppContext &FContext;
    QFormLayout *FForm = nullptr;
};
