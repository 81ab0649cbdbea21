#pragma once
#include "formats/Qvlanguage.h"
#include "widgets/DropDownCombo.h"
// The ASP.NET page of the settings area: "General Options" (with the inner pages
// "File Upload", "Audit Trail" and "Validation") and "Email Settings". Every value
// lives in the open project; each control writes its setting the moment it changes
// and the page reloads all of them when it is shown (TabASPShow).
#include <QComboBox>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class KXP;
class KXPProject;
class TProjectOptionsHost;

// An editable or fixed list that announces the opening of its list first, so its items
// can be refilled (the list-opening events of the option pages).

class TProjectOptions : public QWidget {
    Q_OBJECT
public:
    TProjectOptions(TProjectOptionsHost &Host, QWidget *Parent = nullptr);

    // Fills every control from the project (nothing is shown without one).
    void TabASPShow();
    // The toolbar shortcuts' last step: their own sub-page.
    void ShowGeneralOptions();
    void ShowEmailSettings();

    // Languages shared with the default-language box.
    QList<TLangProp> GetLanguageFiles();
    void cbDefLangDropDown();
    void SelectDefaultLanguage();
    // "&Languages": the project's languages chosen from the installed files.
    void dxBarBtnLangClick();
    // Called with the dialog before it runs (tests drive it from here).
    std::function<void(class TfrmSetting &)> OnLanguagesShown;

    // Audit trail.
    void chkAuditTrailToDbPropertiesChange();
    void cbAuditTrailTableDropDown();
    void cbAuditTrailTableButtonClick();
    void btnCreateAuditTrailTableClick();

    // Status-bar hints of the two folder boxes (mouse over the box).
    void ShowPathHint(QLineEdit *Box);

    QTabWidget *pcOptions = nullptr;
    QWidget *TabASPGeneralOptions = nullptr, *TabEmailSettings = nullptr;
    QTabWidget *pcGeneralOptions = nullptr;
    QWidget *tsFileUpload = nullptr, *tsAuditTrail = nullptr, *tsValidation = nullptr;

    // General Options.
    QCheckBox *ChkBxNoCache = nullptr, *chkMultiLang = nullptr;
    TDropDownCombo *cbDefLang = nullptr;
    QToolButton *cbDefLangButton = nullptr;
    // File Upload.
    QLineEdit *edUploadPath = nullptr, *edMaxFileSize = nullptr, *edAllowedFileType = nullptr;
    QCheckBox *chkDeleteUploadedFile = nullptr;
    // Audit Trail.
    QCheckBox *chkLogInOutAuditTrail = nullptr, *chkAuditTrailToDb = nullptr;
    QLabel *lbAuditTrailFolder = nullptr;
    QLineEdit *edAuditTrailFolder = nullptr;
    TDropDownCombo *cbAuditTrailTable = nullptr;
    QToolButton *cbAuditTrailTableButton = nullptr;
    QWidget *btnCreateAuditTrailTable = nullptr;
    // Validation.
    QCheckBox *chkClientSideValidate = nullptr, *chkServerSideValidate = nullptr;
    // Email Settings.
    QLineEdit *edFromEmail = nullptr, *edSMTPServer = nullptr, *edSMTPServerPort = nullptr,
              *edSMTPServerUsername = nullptr, *edSMTPServerPassword = nullptr, *edToEmail = nullptr;
    QComboBox *cbSMTPSecure = nullptr;


protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateGeneralOptions();
    void CreateEmailSettings();
    void ConnectHandlers();
    KXP *Lib() const;
    KXPProject *Project() const;
    void WritePath(QLineEdit *Box, const std::function<void(KXPProject &, const QString &)> &Write);
    void edMaxFileSizeChange();
    void edSMTPServerPortChange();
    void chkMultiLangPropertiesChange();
    void cbDefLangChange();

    TProjectOptionsHost &FHost;
    bool FLoading = false;
    QList<TLangProp> FLangItems;   // the objects of cbDefLang's items, by index
    QLineEdit *FHintBox = nullptr;
};
