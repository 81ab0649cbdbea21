/*
 * Lets the user enter or edit the connection of a linked database and stores it through the
 * library. The chosen type picks a layout, which decides the visible rows and goes into the values
 * that Fields hands to checks, list queries and saving. Pressing Connect runs CheckInput, then
 * SaveLinkDatabase, then accept, and done can still refuse to close. Db decides between updating
 * and adding: SetConnectionInfo sets it for an existing link, and a successful add sets it too.
 */
#include "database/DatabaseForm.h"
#include "database/ConnFieldFocus.h"
#include "core/AppContext.h"
#include "core/ConnStr.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "core/WaitCursor.h"
#include "database/DatabaseTab.h"
#include "database/DbTabLogic.h"
#include "database/LinkTableLogic.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include "genlib/OdbcUserSources.h"
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmDatabase::TfrmDatabase(TAppContext &Context, const QStringList &TypeItems, QWidget *Parent)
    : QDialog(Parent), FContext(Context)
{
    setObjectName(QStringLiteral("frmDatabase"));
    setWindowTitle(QStringLiteral("Database Connection"));
    auto *outer = new QVBoxLayout(this);
    FForm = new QFormLayout;
    outer->addLayout(FForm);

    cbDbType = new QComboBox(this);
    cbDbType->setObjectName(QStringLiteral("cbDbType"));
    cbDbType->addItems(LinkDialogTypeItems(TypeItems));
    FForm->addRow(QStringLiteral("Database type"), cbDbType);

    // Edit and button share a wrapper widget so the form can show or hide them as one row.
    // cbDbTypeChange and IsFieldShown reach the wrapper as the edit's parent, so the edit must
    // stay its direct child.
    auto *fileRow = new QWidget(this);
    auto *fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    FileOpenEdit = new TDropDownComboBox(fileRow);
    FileOpenEdit->setObjectName(QStringLiteral("FileOpenEdit"));
    FileOpenEditButton = new QToolButton(fileRow);
    FileOpenEditButton->setText(QStringLiteral("..."));
    fileLayout->addWidget(FileOpenEdit, 1);
    fileLayout->addWidget(FileOpenEditButton);
    FForm->addRow(QStringLiteral("Database file"), fileRow);

    lcgDbPath = new QWidget(this);
    lcgDbPath->setObjectName(QStringLiteral("lcgDbPath"));
    auto *pathLayout = new QHBoxLayout(lcgDbPath);
    pathLayout->setContentsMargins(0, 0, 0, 0);
    edMappath = new QLineEdit(lcgDbPath);
    edMappath->setObjectName(QStringLiteral("edMappath"));
    lbDbPathHint = new QLabel(DbTabText::PathCaption, lcgDbPath);
    edMappath->setToolTip(DbTabText::PathHint);
    pathLayout->addWidget(edMappath, 1);
    pathLayout->addWidget(lbDbPathHint);
    FForm->addRow(QStringLiteral("Database path"), lcgDbPath);

    cbDbServer = new TDropDownComboBox(this);
    cbDbServer->setObjectName(QStringLiteral("cbDbServer"));
    FForm->addRow(QStringLiteral("Server"), cbDbServer);
    edDbPort = new QLineEdit(this);
    edDbPort->setObjectName(QStringLiteral("edDbPort"));
    FForm->addRow(QStringLiteral("Port (if not default)"), edDbPort);
    auto *dsnRow = new QWidget(this);
    auto *dsnLayout = new QHBoxLayout(dsnRow);
    dsnLayout->setContentsMargins(0, 0, 0, 0);
    edDSN = new TDropDownComboBox(dsnRow);
    edDSN->setObjectName(QStringLiteral("edDSN"));
    edDSNButton = new QToolButton(dsnRow);
    edDSNButton->setObjectName(QStringLiteral("edDSNButton"));
    edDSNButton->setText(QStringLiteral("..."));
    edDSNButton->setToolTip(QStringLiteral("ODBC Data Sources"));
    edDSNButton->setVisible(OdbcUserSourcesAvailable());
    dsnLayout->addWidget(edDSN, 1);
    dsnLayout->addWidget(edDSNButton);
    FForm->addRow(QStringLiteral("System DSN"), dsnRow);
    edOracleServiceName = new QLineEdit(this);
    edOracleServiceName->setObjectName(QStringLiteral("edOracleServiceName"));
    FForm->addRow(QStringLiteral("Service name"), edOracleServiceName);
    edUID = new QLineEdit(this);
    edUID->setObjectName(QStringLiteral("edUID"));
    FForm->addRow(QStringLiteral("Username"), edUID);
    edPWD = new QLineEdit(this);
    edPWD->setObjectName(QStringLiteral("edPWD"));
    edPWD->setEchoMode(QLineEdit::Password);
    FForm->addRow(QStringLiteral("Password"), edPWD);
    cbDbName = new TDropDownComboBox(this);
    cbDbName->setObjectName(QStringLiteral("cbDbName"));
    FForm->addRow(QStringLiteral("Database"), cbDbName);
    cbSchema = new TDropDownComboBox(this);
    cbSchema->setObjectName(QStringLiteral("cbSchema"));
    FForm->addRow(QStringLiteral("Schema"), cbSchema);

    // The fields hold server names and file paths: room for a typical one whatever the
    // type first shown, so a later type's file and path boxes are not left a few letters wide.
    const int letters = fontMetrics().averageCharWidth();
    FileOpenEdit->setMinimumWidth(letters * 36);
    edMappath->setMinimumWidth(letters * 24);
    // The type box shows at every type: as wide as the file row, it gives every field
    // of the column (server, database, user) that room too.
    cbDbType->setMinimumWidth(FileOpenEdit->minimumWidth() + fileLayout->spacing() + FileOpenEditButton->sizeHint().width());

    DlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    DlgBtns->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Connect"));
    outer->addWidget(DlgBtns);

    connect(cbDbType, &QComboBox::currentIndexChanged, this, [this] { cbDbTypeChange(); });
    connect(FileOpenEditButton, &QToolButton::clicked, this, [this] { FileOpenEditButtonClick(); });
    connect(FileOpenEdit, &TDropDownComboBox::DropDown, this, [this] { FileOpenEditDropDown(); });
    connect(cbDbServer, &TDropDownComboBox::DropDown, this, [this] { cbDbServerDropDown(); });
    connect(edDSN, &TDropDownComboBox::DropDown, this, [this] { edDSNDropDown(); });
    connect(edDSNButton, &QToolButton::clicked, this, [this] { edDSNButtonClick(); });
    connect(cbDbName, &TDropDownComboBox::DropDown, this, [this] { cbDbNameDropDown(); });
    connect(cbSchema, &TDropDownComboBox::DropDown, this, [this] { cbSchemaDropDown(); });
    connect(DlgBtns, &QDialogButtonBox::accepted, this, [this] { DlgBtnsClickOk(); });
    connect(DlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (cbDbType->count() > 0)
        cbDbType->setCurrentIndex(0);
    // Called by hand because the box already has its first entry current after addItems, so
    // setting index 0 changes nothing and sends no signal.
    cbDbTypeChange();
}

KXP *TfrmDatabase::Lib() const
{
    return FContext.GeneratorApp.get();
}

QPushButton *TfrmDatabase::OkButton() const
{
    return DlgBtns->button(QDialogButtonBox::Ok);
}

// The form knows its rows by the widget given to addRow, so an edit or button inside a wrapper has
// to be translated to that wrapper first.
bool TfrmDatabase::IsFieldShown(const QWidget *Field) const
{
    const QWidget *w = Field;
    if (Field == FileOpenEdit || Field == FileOpenEditButton)
        w = FileOpenEdit->parentWidget();
    else if (Field == edDSN || Field == edDSNButton)
        w = edDSN->parentWidget();
    return FForm->isRowVisible(const_cast<QWidget *>(w));
}

// Passes the raw texts through ShownFields with the layout of the chosen type, the same layout
// cbDbTypeChange applies to the rows. Read values here rather than from the edits, so that checks,
// lists and saving work on one set.
TConnectionFields TfrmDatabase::Fields() const
{
    TConnectionFields f;
    f.DbType = cbDbType->currentIndex() >= 0 ? cbDbType->currentText() : QString();
    f.Server = cbDbServer->currentText();
    f.Port = edDbPort->text();
    f.Database = cbDbName->currentText();
    f.User = edUID->text();
    f.Password = edPWD->text();
    f.Schema = cbSchema->currentText();
    f.OracleServiceName = edOracleServiceName->text();
    f.DSN = edDSN->currentText();
    f.DatabaseFile = FileOpenEdit->currentText();
    f.DatabasePath = edMappath->text();
    return ShownFields(f, LinkDialogLayoutFor(f.DbType));
}

// The type goes first, since a change of index runs cbDbTypeChange. A type not in the box leaves
// the current one selected, while the texts are still filled in, hidden rows included.
void TfrmDatabase::SetFields(const TConnectionFields &f)
{
    const int index = cbDbType->findText(f.DbType);
    if (index >= 0)
        cbDbType->setCurrentIndex(index);
    cbDbServer->setEditText(f.Server);
    edDbPort->setText(f.Port);
    cbDbName->setEditText(f.Database);
    edUID->setText(f.User);
    edPWD->setText(f.Password);
    cbSchema->setEditText(f.Schema);
    edOracleServiceName->setText(f.OracleServiceName);
    edDSN->setEditText(f.DSN);
    FileOpenEdit->setEditText(f.DatabaseFile);
    edMappath->setText(f.DatabasePath);
}

// Applies one layout to all type-dependent rows; file and path appear together, as do server and
// port. setRowVisible hides the label with its field.
void TfrmDatabase::cbDbTypeChange()
{
    const TDbTabLayout l = LinkDialogLayoutFor(cbDbType->currentText());
    FForm->setRowVisible(FileOpenEdit->parentWidget(), l.DatabaseFile);
    FForm->setRowVisible(lcgDbPath, l.DatabaseFile);
    FForm->setRowVisible(cbDbServer, l.ServerPort);
    FForm->setRowVisible(edDbPort, l.ServerPort);
    FForm->setRowVisible(cbDbName, l.Database);
    FForm->setRowVisible(edDSN->parentWidget(), l.DSN);
    FForm->setRowVisible(edOracleServiceName, l.ServiceName);
    FForm->setRowVisible(edUID, l.Username);
    FForm->setRowVisible(edPWD, l.Password);
    FForm->setRowVisible(cbSchema, l.Schema);
    // Focus moves only in the active window, so calls made before the dialog is shown leave it
    // alone.
    if (isActiveWindow())
        FocusField(l.FirstField, false);
}

void TfrmDatabase::FocusField(TConnField Field, bool SelectText)
{
    FocusConnWidget(ConnFieldWidget(*this, Field), SelectText);
}

void TfrmDatabase::ShowError(const QString &Text)
{
    FContext.Dialogs().MessageDlg(Text, TMsgDlgType::mtError, mbOK);
}

// Storing ADb makes a later save update that link instead of adding one. With null, Db and the
// texts stay as they are and just the type and rows are settled.
void TfrmDatabase::SetConnectionInfo(KXPDatabase *ADb)
{
    if (ADb) {
        Db = ADb;
        QStringList items;
        for (int i = 0; i < cbDbType->count(); ++i)
            items << cbDbType->itemText(i);
        const TConnectionFields f = LinkFieldsOf(*ADb, items, FContext.DbClients);
        // An empty type clears the selection, so the fallback below picks the first entry;
        // otherwise a type chosen earlier would remain.
        if (f.DbType.isEmpty())
            cbDbType->setCurrentIndex(-1);
        SetFields(f);
    }
    if (cbDbType->currentIndex() < 0 && cbDbType->count() > 0)
        cbDbType->setCurrentIndex(0);
    // Needed even after SetFields: when the type was already current, no index change was
    // signalled.
    cbDbTypeChange();
}

void TfrmDatabase::GetConnectionInfo(TConnectionInfo &Info) const
{
    Info = LinkConnectionInfo(Fields(), FContext.DbClients);
}

// Shared by OK and the drop-downs; CheckDb tells whether the database name is checked as well. The
// focus moves after the message box has closed, to the field the result names.
bool TfrmDatabase::CheckInput(bool CheckDb)
{
    const TConnCheckResult r = CheckLinkFields(Fields(), CheckDb);
    if (r.Ok)
        return true;
    FContext.Dialogs().MessageDlg(r.Message, r.Icon, mbOK);
    FocusField(r.Focus, r.SelectText);
    return false;
}

bool TfrmDatabase::SaveLinkDatabase()
{
    KXP *lib = Lib();
    if (!lib)
        return false;
    TWaitCursor wait;
    // Disabled so that a second press cannot start another save while this one runs. Each path
    // from here must reach the line that enables it again, so do not return in between.
    QPushButton *ok = OkButton();
    ok->setEnabled(false);
    TConnectionInfo info;
    GetConnectionInfo(info);
    bool success = false;
    // An existing link keeps its id and is updated; success means that neither the project nor the
    // library holds an error afterwards.
    if (Db) {
        info.dbID = Db->Id();
        lib->UpdateLinkDatabase(info.dbID, ToKXPConnection(info));
        success = lib->Project()->LastError.isEmpty() && lib->LastError.isEmpty();
    } else {
        // The id comes back through the last argument, and an empty one counts as failure even
        // without an error text. The new object is then looked up by it, so that its password can
        // be kept and a further save would update this link.
        QString id;
        lib->AddLinkDatabase(ToKXPConnection(info), id);
        info.dbID = id;
        success = lib->LastError.isEmpty() && !id.isEmpty();
        if (success)
            Db = lib->Project()->LinkDatabases().ItemById(id);
    }
    if (success) {
        // The password the linked database opened with (given here, or found for
        // its endpoint when the field was empty) is kept for the run and in the
        // keyring: a wrong one answered to an earlier prompt is not taken again.
        if (Db)
            KeepWorkingPassword(FContext.PasswordVault, FContext.Keyring, PasswordVaultKey(Db->Connection()),
                                info.dbPWD.isEmpty() ? Db->Password() : info.dbPWD);
        // Recorded after success, so an entry that did not work stays out of the lists. SQLite
        // remembers its file and the server types their server, in the sections the drop-downs
        // read. A type text that merely includes the MSSQL name is accepted, while the others must
        // match in full; for further types nothing is recorded.
        const QString type = cbDbType->currentText();
        TRecentEntry entry;
        if (type == DbTypeText::SQLite)
            entry = {MRU::DbDialogList3, FileOpenEdit->currentText().trimmed(), 4};
        else if (type.contains(DbTypeText::MSSQL) || type == DbTypeText::MySQL || type == DbTypeText::PostgreSQL)
            entry = {MRU::ServerList, cbDbServer->currentText().trimmed(), 10};
        if (!entry.Section.isEmpty() && !entry.Text.isEmpty())
            RememberRecentEntry(FContext.Settings(), entry);
    }
    ok->setEnabled(true);
    return success;
}

void TfrmDatabase::DlgBtnsClickOk()
{
    if (!CheckInput(true))
        return;
    // With no database name in the fields nothing is stored and the dialog goes on to accept.
    if (!GetConnDbName(Fields(), TConnForm::Dialog).isEmpty()) {
        if (!SaveLinkDatabase()) {
            // The library's own text is preferred; without a library, or when the error sits in
            // the project alone, the general sentence is shown.
            KXP *lib = Lib();
            ShowError(lib && !lib->LastError.isEmpty() ? lib->LastError
                                                       : QStringLiteral("The linked database could not be stored."));
            return;
        }
    }
    accept();
}

// accept ends here, so this test runs after the save. Cancel passes Rejected and closes whatever
// the library holds.
void TfrmDatabase::done(int Result)
{
    // OK closes only when the library holds no error.
    if (Result == QDialog::Accepted && Lib() && !Lib()->LastError.isEmpty())
        return;
    QDialog::done(Result);
}

void TfrmDatabase::FileOpenEditButtonClick()
{
    ChooseDatabaseFile(FileOpenEdit, cbDbType->currentText() == DbTypeText::SQLite);
}

void TfrmDatabase::FileOpenEditDropDown()
{
    FileOpenEdit->SetItems(FContext.Settings().ReadList(MRU::DbDialogList3));
}

void TfrmDatabase::cbDbServerDropDown()
{
    cbDbServer->SetItems(ServerListItems(FContext.Settings().ReadList(MRU::ServerList)));
}

void TfrmDatabase::edDSNDropDown()
{
    QString error;
    if (!FillDataSourceList(*edDSN, error, true))
        ShowError(error);
}

void TfrmDatabase::edDSNButtonClick()
{
    EditDataSources(*edDSN, FContext.Dialogs(), this);
}

void TfrmDatabase::cbDbNameDropDown()
{
    // Called with false because the database name is what the user is about to pick; the other
    // fields must pass before the list is fetched.
    if (!CheckInput(false))
        return;
    QString error;
    if (!FillDatabaseList(*cbDbName, Lib(), Fields(), FContext.DbClients, error, true))
        ShowError(error);
}

// For PostgreSQL the check includes the database name, for Oracle it does not. A failed check has
// already shown its message, so the method just returns and leaves the list untouched.
void TfrmDatabase::cbSchemaDropDown()
{
    // Here the database name comes first, except for Oracle whose schemas are its users.
    if (!CheckInput(cbDbType->currentText() != DbTypeText::Oracle))
        return;
    QString error;
    if (!FillSchemaList(*cbSchema, Fields(), FContext.DbClients, error, true))
        ShowError(error);
}
