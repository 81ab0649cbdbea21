#pragma once
// The Security tab of the project settings: how users of the generated site log
// in (hard-coded administrator, a user table, both or none), the user table and its
// login fields, auto-login, and the "&Advanced" button that runs the advanced
// security dialog. Every value lives in the project; each change is written at once.
#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TDropDownCombo;
class TSecurityHost;
class TfrmAdvSecu;

class TSecurityTab : public QObject {
    Q_OBJECT
public:
    // Builds the controls on Page (the settings page's "Security" tab).
    TSecurityTab(TSecurityHost &Host, QWidget *Page);

    void TabSecurityShow();
    void chkSecuClick();
    void chkAutoLoginPropertiesChange();
    void EditSecuUserNameChange();
    void EditSecuPwdChange();
    void cbSecuTblPropertiesChange();
    void cbSecuUserNameFieldPropertiesChange();
    void cbSecuPasswordFieldPropertiesChange();
    void cbSecuTblPropertiesInitPopup();
    void cbSecuFieldPropertiesInitPopup(QComboBox *Combo);
    void UpdateSecurityButtons();
    // The advanced security run: gathers, shows the dialog, writes back.
    void btnUserLevelClick();
    // Marks the field required in the project's field settings when it exists.
    void RequireField(const QString &TableName, const QString &FieldName);

    // Tests look at the dialog the run made before it is shown.
    void SetDialogHook(std::function<void(TfrmAdvSecu &)> Hook) { FDialogHook = std::move(Hook); }

    QWidget *Page;
    QLineEdit *EditSecuUserName, *EditSecuPwd;
    TDropDownCombo *cbSecuTbl, *cbSecuUserNameField, *cbSecuPasswordField;
    QPushButton *btnUserLevel;
    QCheckBox *chkSecuHardCode, *chkSecuUseTbl, *chkAutoLogin;

private:
    class KXPProject *Project() const;
    void Focus(QWidget *Widget);
    TSecurityHost &FHost;
    std::function<void(TfrmAdvSecu &)> FDialogHook;
    bool FLoading = false;
};
