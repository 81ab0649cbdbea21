/*
 * Builds the login controls on a settings page and keeps them in step with the open project.
 * TabSecurityShow loads the project's values into the controls; from then on each control's change
 * signal runs a handler that writes its value straight back, so there is no save step. Because
 * loading fires several of those same handlers, signal blockers and the order of the calls decide
 * what is written. btnUserLevelClick is the exception: it copies settings into a modal dialog and
 * stores them only when that is accepted. Handlers fetch the project anew through Project and
 * write nothing when it returns null.
 */
#include "security/SecurityTab.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/Utils.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "security/AdvSecuForm.h"
#include "security/SecurityHost.h"
#include "security/SecurityRecords.h"
#include "widgets/PropertyGrid.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

// The page is the QObject parent of both this object and the controls, so all of them are deleted
// with it. Signals are connected last, after the initial enabled states are set, so building the
// page runs no handler.
TSecurityTab::TSecurityTab(TSecurityHost &Host, QWidget *APage) : QObject(APage), Page(APage), FHost(Host)
{
    // An existing vertical layout is reused, so the controls are appended below whatever the page
    // already holds.
    auto *layout = qobject_cast<QVBoxLayout *>(Page->layout());
    if (!layout)
        layout = new QVBoxLayout(Page);

    chkSecuHardCode = new QCheckBox(tr("Administrator Login (Hard-coded)"), Page);
    chkSecuHardCode->setObjectName(QStringLiteral("chkSecuHardCode"));
    layout->addWidget(chkSecuHardCode);
    auto *adminGroup = new QGroupBox(tr("Administrator Login"), Page);
    auto *adminForm = new QFormLayout(adminGroup);
    EditSecuUserName = new QLineEdit(adminGroup);
    EditSecuUserName->setObjectName(QStringLiteral("EditSecuUserName"));
    EditSecuPwd = new QLineEdit(adminGroup);
    EditSecuPwd->setObjectName(QStringLiteral("EditSecuPwd"));
    EditSecuPwd->setEchoMode(QLineEdit::Password);
    adminForm->addRow(tr("User Name "), EditSecuUserName);
    adminForm->addRow(tr("Password "), EditSecuPwd);
    layout->addWidget(adminGroup);

    chkSecuUseTbl = new QCheckBox(tr("Use Existing Table"), Page);
    chkSecuUseTbl->setObjectName(QStringLiteral("chkSecuUseTbl"));
    layout->addWidget(chkSecuUseTbl);
    auto *tableGroup = new QGroupBox(tr("User Table"), Page);
    auto *tableForm = new QFormLayout(tableGroup);
    auto combo = [tableGroup](const char *Name) {
        auto *c = new TDropDownCombo(tableGroup);
        c->setObjectName(QString::fromLatin1(Name));
        c->TakeNames();
        c->setMaxVisibleItems(12);
        return c;
    };
    tableForm->addRow(tr("Table"), cbSecuTbl = combo("cbSecuTbl"));
    tableForm->addRow(tr("User Name Field "), cbSecuUserNameField = combo("cbSecuUserNameField"));
    tableForm->addRow(tr("Password Field "), cbSecuPasswordField = combo("cbSecuPasswordField"));
    btnUserLevel = new QPushButton(tr("&Advanced"), tableGroup);
    btnUserLevel->setObjectName(QStringLiteral("btnUserLevel"));
    btnUserLevel->setEnabled(false);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(btnUserLevel);
    buttonRow->addStretch();
    tableForm->addRow(buttonRow);
    layout->addWidget(tableGroup);

    chkAutoLogin = new QCheckBox(tr("Remember me (Auto-login)"), Page);
    chkAutoLogin->setObjectName(QStringLiteral("chkAutoLogin"));
    chkAutoLogin->setEnabled(false);
    layout->addWidget(chkAutoLogin);
    layout->addStretch();

    // The two login boxes use clicked, which setChecked does not emit, so loading them cannot
    // write a half-set security type. The auto-login box uses toggled, which setChecked does emit,
    // hence the blockers around it in TabSecurityShow.
    connect(chkSecuHardCode, &QCheckBox::clicked, this, &TSecurityTab::chkSecuClick);
    connect(chkSecuUseTbl, &QCheckBox::clicked, this, &TSecurityTab::chkSecuClick);
    connect(chkAutoLogin, &QCheckBox::toggled, this, &TSecurityTab::chkAutoLoginPropertiesChange);
    connect(EditSecuUserName, &QLineEdit::textChanged, this, &TSecurityTab::EditSecuUserNameChange);
    connect(EditSecuPwd, &QLineEdit::textChanged, this, &TSecurityTab::EditSecuPwdChange);
    connect(cbSecuTbl, &QComboBox::editTextChanged, this, &TSecurityTab::cbSecuTblPropertiesChange);
    connect(cbSecuUserNameField, &QComboBox::editTextChanged, this, &TSecurityTab::cbSecuUserNameFieldPropertiesChange);
    connect(cbSecuPasswordField, &QComboBox::editTextChanged, this, &TSecurityTab::cbSecuPasswordFieldPropertiesChange);
    // The lists are filled only as they drop down, so they follow the tables and fields of that
    // moment.
    connect(cbSecuTbl, &TDropDownCombo::DropDown, this, &TSecurityTab::cbSecuTblPropertiesInitPopup);
    connect(cbSecuUserNameField, &TDropDownCombo::DropDown, this, [this] { cbSecuFieldPropertiesInitPopup(cbSecuUserNameField); });
    connect(cbSecuPasswordField, &TDropDownCombo::DropDown, this, [this] { cbSecuFieldPropertiesInitPopup(cbSecuPasswordField); });
    connect(btnUserLevel, &QPushButton::clicked, this, &TSecurityTab::btnUserLevelClick);
}

// Null both when there is no generator library and when it has no open project. A non-null result
// therefore also proves that GeneratorApp is set, which cbSecuTblPropertiesChange relies on.
KXPProject *TSecurityTab::Project() const
{
    KXP *lib = FHost.Context().GeneratorApp.get();
    return lib && lib->ProjectOpen() ? lib->Project() : nullptr;
}

// Qt would remember a focus request on a hidden widget and apply it later, so the request is
// dropped unless the widget can take the focus now.
void TSecurityTab::Focus(QWidget *Widget)
{
    if (Widget->isVisible() && Widget->isEnabled())
        Widget->setFocus();
}

void TSecurityTab::TabSecurityShow()
{
    KXPProject *p = Project();
    // Without a project nothing here can be kept: the controls are emptied and locked,
    // so that a closed project's login is not shown and nothing typed is dropped unseen.
    Page->setEnabled(p != nullptr);
    // Emptying the controls does start their handlers, but Project returns null for them too, so
    // nothing is written.
    if (!p) {
        chkSecuHardCode->setChecked(false);
        chkSecuUseTbl->setChecked(false);
        EditSecuUserName->clear();
        EditSecuPwd->clear();
        cbSecuTbl->setEditText(QString());
        cbSecuUserNameField->setEditText(QString());
        cbSecuPasswordField->setEditText(QString());
        const QSignalBlocker block(chkAutoLogin);
        chkAutoLogin->setChecked(false);
        return;
    }
    // The lists hold the names of the project shown before; they are filled again as
    // they drop down, and meanwhile complete no typed name to another project's object.
    for (QComboBox *c : {cbSecuTbl, cbSecuUserNameField, cbSecuPasswordField}) {
        // Without the blocker, clear would report an empty text: the table handler would then
        // store an empty table in the newly shown project and wipe both of its field names.
        const QSignalBlocker block(c);
        const QString text = c->currentText();
        c->clear();
        c->setEditText(text);
    }
    const QString type = p->SecurityType();
    // setChecked emits no clicked, so chkSecuClick is run by hand once both boxes are set; it
    // stores the combined type and updates the enabled states.
    chkSecuHardCode->setChecked(SecurityTypeHardCode(type));
    chkSecuUseTbl->setChecked(SecurityTypeUseTable(type));
    chkSecuClick();
    chkSecuClick();
    // Filling the controls writes the same values back through their handlers.
    EditSecuUserName->setText(p->AdminUserName());
    EditSecuPwd->setText(p->AdminPassword());
    // All three values are read before the first combo changes, because the table handler can
    // empty the two field names. Here it does not: the text it sees equals the stored table.
    const QString table = p->UserTable(), user = p->UserNameField(), password = p->PasswordField();
    cbSecuTbl->setEditText(table);
    cbSecuUserNameField->setEditText(user);
    cbSecuPasswordField->setEditText(password);
    // The auto-login box reflects the options; loading it rewrites nothing.
    const QSignalBlocker block(chkAutoLogin);
    chkAutoLogin->setChecked(LoginOptionsHasAuto(p->LoginOptions()));
}

// Both boxes are stored as one text, so a change to either rewrites the whole value: the first
// ticked alone gives "Hard Code", both give "Both", neither gives "None".
void TSecurityTab::chkSecuClick()
{
    UpdateSecurityButtons();
    if (KXPProject *p = Project())
        p->setSecurityType(SecurityTypeText(chkSecuHardCode->isChecked(), chkSecuUseTbl->isChecked()));
    // Remembering a login needs at least one way to log in. Disabling the box leaves its tick and
    // the stored login options unchanged.
    chkAutoLogin->setEnabled(chkSecuHardCode->isChecked() || chkSecuUseTbl->isChecked());
}

// Starts from the options now in the project and swaps only the auto-login token, so tokens set
// elsewhere survive.
void TSecurityTab::chkAutoLoginPropertiesChange()
{
    if (KXPProject *p = Project())
        p->setLoginOptions(LoginOptionsWithAuto(p->LoginOptions(), chkAutoLogin->isChecked()));
}

void TSecurityTab::EditSecuUserNameChange()
{
    if (KXPProject *p = Project())
        p->setAdminUserName(EditSecuUserName->text());
}

void TSecurityTab::EditSecuPwdChange()
{
    if (KXPProject *p = Project())
        p->setAdminPassword(EditSecuPwd->text());
}

// Runs for each edit of the text, not only for a finished choice, so a half-typed table name is
// stored as well and must be tolerated by the lookup below.
void TSecurityTab::cbSecuTblPropertiesChange()
{
    KXPProject *p = Project();
    if (!p)
        return;
    const QString text = cbSecuTbl->currentText();
    // The field names belong to the old table, so a different name empties them. Comparing with
    // the stored table keeps them when TabSecurityShow merely loads the same value.
    if (text != p->UserTable()) {
        cbSecuUserNameField->setEditText(QString());
        // Stored explicitly as well, since a combo that is already empty sends no change signal
        // and its handler would not run.
        p->setUserNameField(QString());
        cbSecuPasswordField->setEditText(QString());
        p->setPasswordField(QString());
        p->setUserTable(text);
    }
    KXPDatabase *db = FHost.Context().GeneratorApp->Database();
    // A user ID field already chosen for the database is passed on to the table, but only if the
    // table exists and has a field of that name. Otherwise the table's own setting stays as it
    // was.
    if (db && !db->UserIdField().isEmpty()) {
        KXPTable *t = db->Table(text);
        if (t && t->Fields()->Exists(db->UserIdField()))
            t->setTblUserIDField(db->UserIdField());
    }
    UpdateSecurityButtons();
}

void TSecurityTab::cbSecuUserNameFieldPropertiesChange()
{
    if (KXPProject *p = Project())
        p->setUserNameField(cbSecuUserNameField->currentText());
    UpdateSecurityButtons();
}

void TSecurityTab::cbSecuPasswordFieldPropertiesChange()
{
    if (KXPProject *p = Project())
        p->setPasswordField(cbSecuPasswordField->currentText());
    UpdateSecurityButtons();
}

// Refills the table list while keeping the typed text, even if no listed table matches it. With no
// project objects the old list is left alone.
void TSecurityTab::cbSecuTblPropertiesInitPopup()
{
    if (FHost.Context().ProjectObjects.Count() == 0)
        return;
    const QString text = cbSecuTbl->currentText();
    // The leading empty entry lets the user choose no table again.
    QStringList names{QString()};
    names << FHost.LoadedTables(false).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Clearing the combo would otherwise run the table handler with an empty text and erase the
    // stored table and both fields.
    const QSignalBlocker block(cbSecuTbl);
    cbSecuTbl->clear();
    cbSecuTbl->addItems(names);
    cbSecuTbl->setEditText(text);
}

// Serves both field combos, and the table combo's text decides which fields are offered. With no
// table named, the list is left as it is.
void TSecurityTab::cbSecuFieldPropertiesInitPopup(QComboBox *Combo)
{
    if (cbSecuTbl->currentText().isEmpty())
        return;
    TFieldList fields;
    FHost.Current().GetFld(cbSecuTbl->currentText(), fields);
    const QString text = Combo->currentText();
    // Blocks the combo's own handler, which would store the momentary empty text as the field
    // name.
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItems(FieldListNames(fields));
    Combo->setEditText(text);
}

// Judges by what the controls show, not by the project, so it gives an answer without an open
// project too.
void TSecurityTab::UpdateSecurityButtons()
{
    btnUserLevel->setEnabled(AdvancedButtonEnabled(chkSecuUseTbl->isChecked(), cbSecuTbl->currentText(),
                                                   cbSecuUserNameField->currentText(), cbSecuPasswordField->currentText(),
                                                   chkSecuHardCode->isChecked(), EditSecuUserName->text(), EditSecuPwd->text()));
}

// Does nothing when the database, table or field is not found, so callers may pass names that are
// still unset. GeneratorApp itself must exist; btnUserLevelClick checks that first.
void TSecurityTab::RequireField(const QString &TableName, const QString &FieldName)
{
    KXPDatabase *db = FHost.Context().GeneratorApp->Database();
    KXPTable *t = db ? db->Table(TableName) : nullptr;
    KXPField *f = t ? t->Fields()->Item(FieldName) : nullptr;
    if (f && !f->FldRequired())
        f->setFldRequired(true);
}

// Tests the project's stored values rather than the controls and stops at the first one missing,
// with a message and, where a control can supply the value, the focus on it.
void TSecurityTab::btnUserLevelClick()
{
    TAppContext &ctx = FHost.Context();
    TDialogService &dialogs = TDialogService::Instance();
    KXP *lib = ctx.GeneratorApp.get();
    KXPProject *project = Project();
    if (!lib || !project || lib->DatabaseCount() < 1 || !lib->Database()) {
        dialogs.MessageDlg(tr("Please select a database first."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    if (project->UserTable().isEmpty()) {
        dialogs.MessageDlg(tr("Please select the User Table first."), TMsgDlgType::mtInformation, mbOK);
        Focus(cbSecuTbl);
        return;
    }
    if (project->UserNameField().isEmpty()) {
        dialogs.MessageDlg(tr("Please select the Login Name Field first."), TMsgDlgType::mtInformation, mbOK);
        Focus(cbSecuUserNameField);
        return;
    }
    if (project->PasswordField().isEmpty()) {
        dialogs.MessageDlg(tr("Please select the Password Field first."), TMsgDlgType::mtInformation, mbOK);
        Focus(cbSecuPasswordField);
        return;
    }
    KXPDatabase *db = lib->Database();
    {
        // This block bounds the lifetime of the bookmark guard and the dialog: both are gone
        // before the sender address is checked at the end.
        TBookmarkGuard bookmark(FHost.Current());
        QList<QPair<QString, TTableSecurity>> levels;
        QList<QPair<QString, int>> anonymous;
        {
            // The inner block ends the wait cursor before the dialog is shown.
            TWaitCursor wait;
            // Tables are counted from 1, so the last index is TableCount itself. Each is recorded
            // by name, which is how the results find their way back after the dialog.
            for (int i = 1; i <= db->TableCount(); ++i) {
                KXPTable *t = db->TableAt(i);
                TTableSecurity security;
                security.SetText(t->TblSecurity());
                levels.append({t->TblName(), security});
                anonymous.append({t->TblName(), t->TblAnonymousAllow()});
            }
        }
        TfrmAdvSecu form(FHost, FHost.OwnerWindow());
        form.SetDefaultUserLevels(db->DefaultUserLevels());
        form.SetUserLevels(levels);
        form.SetAnonymousUser(anonymous);
        form.SetUserIDField(db->UserIdField());
        form.SetParentUserIDField(db->ParentUserIdField());
        form.SetUserLevelField(db->UserLevelField());
        form.SetUseDynamicUserLevel(db->UseDynamicUserLevel());
        form.SetDynamicNames({db->UserLevelTable(), db->UserLevelIdField(), db->UserLevelNameField(),
                              db->UserLevelPermissionTable(), db->PermissionTableNameField(), db->PermissionUserLevelField(),
                              db->PermissionField()});
        TFieldList valueFields, memoFields;
        FHost.Current().GetFld4(project->UserTable(), valueFields);
        FHost.Current().GetFld6(project->UserTable(), memoFields);
        // LoginOptionRows drives both loading and saving: Setting names the stored property and
        // OnDatabase says whether it belongs to the database or the project. A row without a
        // Setting starts from an empty value and is skipped when saving.
        for (const TLoginOptionRow &r : LoginOptionRows()) {
            TPropRow *row = form.LoginRow(r.Name);
            const QVariant value = r.Setting.isEmpty() ? QVariant()
                                   : r.OnDatabase      ? db->GetPropertyValue(r.Setting)
                                                       : project->GetPropertyValue(r.Setting);
            switch (r.Kind) {
            case TLoginOptionRow::Check:
                form.vgLogin->SetValue(row, BoolToText(value.toBool()));
                break;
            case TLoginOptionRow::Number:
                // A missing or non-numeric value converts to 0, so the row shows "0" rather than
                // staying blank.
                form.vgLogin->SetValue(row, QString::number(value.toInt()));
                break;
            case TLoginOptionRow::FieldList:
                form.vgLogin->SetItems(row, FieldListNames(r.Name == QLatin1String("cbProfileField") ? memoFields : valueFields));
                form.vgLogin->SetValue(row, value.toString());
                break;
            // The text is not taken from the loaded value but gathered from the user table's
            // fields with FldRegister set. FieldCommaText puts a name such as First Name in double
            // quotes, so that its blank does not split it.
            case TLoginOptionRow::Fields: {
                QStringList names;
                if (KXPTable *users = db->Table(project->UserTable()))
                    for (int i = 1; i <= users->Fields()->Count(); ++i)
                        if (users->Fields()->ItemAt(i)->FldRegister())
                            names << users->Fields()->ItemAt(i)->FldName();
                form.vgLogin->SetValue(row, FieldCommaText(names));
                break;
            }
            }
        }
        // Runs after the dialog is filled, so the hook sees the same values the user would.
        if (FDialogHook)
            FDialogHook(form);
        // Cancelling skips this whole block, so nothing from the dialog reaches the project or
        // database.
        if (form.Execute()) {
            for (const TLoginOptionRow &r : LoginOptionRows()) {
                if (r.Setting.isEmpty())
                    continue;
                TPropRow *row = form.LoginRow(r.Name);
                QVariant value;
                if (r.Kind == TLoginOptionRow::Check) {
                    value = row->Checked();
                } else if (r.Kind == TLoginOptionRow::Number) {
                    int number = 0;
                    // Text that is no signed 32-bit whole number, such as "12x" or 2147483648,
                    // leaves the stored setting unchanged; the other rows are still saved.
                    if (!ParseNumberRow(row->Text().trimmed(), number))
                        continue;
                    value = number;
                } else {
                    value = row->Text();
                }
                if (r.OnDatabase)
                    db->SetPropertyValue(r.Setting, value);
                else
                    project->SetPropertyValue(r.Setting, value);
            }
            db->setUserLevelField(form.UserLevelField());
            db->setUserIdField(form.UserIDField());
            db->setParentUserIdField(form.ParentUserIDField());
            db->setUseDynamicUserLevel(form.chkUseDynamicUserLevel->isChecked());
            const TUserLevelTableNames names = form.DynamicNames();
            db->setUserLevelTable(names.LevelTable);
            db->setUserLevelIdField(names.LevelIdField);
            // RequireField is given the names read back from the database object, so the table and
            // field setters must run before it. The same order holds for each pair below.
            RequireField(db->UserLevelTable(), db->UserLevelIdField());
            db->setUserLevelNameField(names.LevelNameField);
            RequireField(db->UserLevelTable(), db->UserLevelNameField());
            db->setUserLevelPermissionTable(names.PermissionTable);
            db->setPermissionTableNameField(names.TableNameField);
            RequireField(db->UserLevelPermissionTable(), db->PermissionTableNameField());
            db->setPermissionUserLevelField(names.PermissionLevelField);
            RequireField(db->UserLevelPermissionTable(), db->PermissionUserLevelField());
            db->setPermissionField(names.PermissionField);
            RequireField(db->UserLevelPermissionTable(), db->PermissionField());
            {
                TWaitCursor wait;
                // Tables are looked up again by name, and an entry whose table is not found is
                // skipped.
                for (const auto &o : form.UserLevels())
                    if (KXPTable *t = db->Table(o.first))
                        t->setTblSecurity(o.second.Text());
                db->setDefaultUserLevels(form.DefaultUserLevels());
                for (const auto &a : form.AnonymousUser())
                    if (KXPTable *t = db->Table(a.first))
                        t->setTblAnonymousAllow(a.second);
            }
        }
    }
    // Reached after OK and Cancel alike, so a missing sender address is reported even if the
    // dialog changed nothing. An address made only of blanks counts as missing. The settings are
    // brought up before the message; no option is switched off.
    if ((project->RegisterPageEmail() || project->ChangePasswordEmail() || project->PasswordRecoveryPage())
        && project->SenderEmail().trimmed().isEmpty()) {
        FHost.ShowSenderEmailSettings();
        dialogs.MessageDlg(tr("Please enter sender email address."), TMsgDlgType::mtWarning, mbOK);
    }
}
