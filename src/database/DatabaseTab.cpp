#include "database/DatabaseTab.h"
#include "database/DataSourcesForm.h"
#include "database/ConnFieldFocus.h"
#include "core/WaitCursor.h"
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include "core/ConnStr.h"
#include "database/DbTabLogic.h"
#include "database/OdbcConnStrForm.h"
#include "widgets/DbTree.h"
#include "core/UniDac.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/LoginProbe.h"
#include "genlib/OdbcApi.h"
#include "core/DialogService.h"
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// Re-enables a widget when the scope ends, also on an early return.
struct TDisabledWhile {
    QWidget *W;
    explicit TDisabledWhile(QWidget *Widget) : W(Widget) { if (W) W->setEnabled(false); }
    ~TDisabledWhile() { if (W) W->setEnabled(true); }
};

bool VariantToBool(const QVariant &V)
{
    if (!V.isValid() || V.isNull())
        return false;
    if (V.typeId() == QMetaType::Bool)
        return V.toBool();
    return TextToBool(V.toString().trimmed());
}

} // namespace

// ---- drop-down combo box ----

TDropDownComboBox::TDropDownComboBox(QWidget *Parent) : TDropDownCombo(Parent)
{
    TakeNames();
}

void TDropDownComboBox::SetItems(const QStringList &Items, bool ClearText)
{
    const QString text = ClearText ? QString() : currentText();
    QSignalBlocker block(this);
    clear();
    addItems(Items);
    setCurrentIndex(-1);
    setEditText(text);
}

// ---- tab ----

TDatabaseTab::TDatabaseTab(TAppContext &Context, TDbTreeController &Tree, QObject *Parent)
    : QObject(Parent), FContext(Context), FTree(Tree)
{
}

TDatabaseTab::~TDatabaseTab() = default;

KXP *TDatabaseTab::App() const
{
    return FContext.GeneratorApp.get();
}

KXPDatabase *TDatabaseTab::Database() const
{
    KXP *app = App();
    return app && app->DatabaseCount() > 0 ? app->Database() : nullptr;
}

bool TDatabaseTab::IsMSSQLDatabase() const
{
    const KXPDatabase *db = Database();
    return db && db->Type().contains(DbTypeCode::MSSQL, Qt::CaseInsensitive);
}

QStringList TDatabaseTab::TypeItems() const
{
    QStringList items;
    for (int i = 0; cbDbType && i < cbDbType->count(); ++i)
        items << cbDbType->itemText(i);
    return items;
}

void TDatabaseTab::SetStatus(int Panel, const QString &Text)
{
    if (FHost.SetStatusText)
        FHost.SetStatusText(Panel, Text);
}

void TDatabaseTab::ShowError(const QString &Text)
{
    TDialogService::Instance().MessageDlg(Text, TMsgDlgType::mtError, mbOK);
}

void TDatabaseTab::CreateWidgets(QWidget *Page, QComboBox *TypeBox, QWidget *TreePanel)
{
    FPage = Page;
    FTreePanel = TreePanel;
    cbDbType = TypeBox;
    auto *page = qobject_cast<QVBoxLayout *>(Page->layout());
    if (!page) {
        page = new QVBoxLayout(Page);
    }
    page->removeWidget(TypeBox);
    FForm = new QFormLayout;
    FForm->setObjectName(QStringLiteral("DatabaseFields"));
    page->insertLayout(0, FForm);

    auto named = [](QWidget *W, const char *Name) {
        W->setObjectName(QString::fromLatin1(Name));
        return W;
    };
    auto withButton = [Page](QWidget *Field, QToolButton *Button) {
        auto *box = new QWidget(Page);
        auto *l = new QHBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Field, 1);
        l->addWidget(Button);
        return box;
    };

    FForm->addRow(tr("Database type"), TypeBox);

    FileOpenEdit = new TDropDownComboBox(Page);
    named(FileOpenEdit, "FileOpenEdit");
    FileOpenEditButton = new QToolButton(Page);
    named(FileOpenEditButton, "FileOpenEditButton");
    FileOpenEditButton->setText(QStringLiteral("..."));
    FForm->addRow(tr("Database file"), withButton(FileOpenEdit, FileOpenEditButton));

    lcgDbPath = new QWidget(Page);
    named(lcgDbPath, "lcgDbPath");
    {
        auto *l = new QHBoxLayout(lcgDbPath);
        l->setContentsMargins(0, 0, 0, 0);
        edMappath = new QLineEdit(lcgDbPath);
        named(edMappath, "edMappath");
        edMappath->setMouseTracking(true);
        edMappath->installEventFilter(this);
        lbDbPathHint = new QLabel(DbTabText::PathCaption, lcgDbPath);
        named(lbDbPathHint, "lbDbPathHint");
        l->addWidget(edMappath, 1);
        l->addWidget(lbDbPathHint);
    }
    FForm->addRow(tr("Database path"), lcgDbPath);

    chkOracleDirect = new QCheckBox(tr("Direct"), Page);
    named(chkOracleDirect, "chkOracleDirect");
    FForm->addRow(tr("Connection method"), chkOracleDirect);

    cbDbServer = new TDropDownComboBox(Page);
    named(cbDbServer, "cbDbServer");
    FForm->addRow(tr("Server"), cbDbServer);
    edDbPort = new QLineEdit(Page);
    named(edDbPort, "edDbPort");
    FForm->addRow(tr("Port (if not default)"), edDbPort);

    edDSN = new TDropDownComboBox(Page);
    named(edDSN, "edDSN");
    BtnODBC = new QToolButton(Page);
    named(BtnODBC, "BtnODBC");
    BtnODBC->setText(QStringLiteral("..."));
    BtnODBC->setToolTip(tr("ODBC Data Sources"));
    FForm->addRow(tr("System DSN"), withButton(edDSN, BtnODBC));

    edConnStr = new TDropDownComboBox(Page);
    named(edConnStr, "edConnStr");
    edConnStrButton = new QToolButton(Page);
    named(edConnStrButton, "edConnStrButton");
    edConnStrButton->setText(QStringLiteral("..."));
    edConnStrButton->setToolTip(tr("Build a connection string"));
    FForm->addRow(tr("Connection string"), withButton(edConnStr, edConnStrButton));

    edOracleServiceName = new QLineEdit(Page);
    named(edOracleServiceName, "edOracleServiceName");
    FForm->addRow(DbTabText::TnsName, edOracleServiceName);

    edUID = new QLineEdit(Page);
    named(edUID, "edUID");
    FForm->addRow(tr("Username"), edUID);
    edPWD = new QLineEdit(Page);
    named(edPWD, "edPWD");
    edPWD->setEchoMode(QLineEdit::Password);
    FForm->addRow(tr("Password"), edPWD);

    cbDbName = new TDropDownComboBox(Page);
    named(cbDbName, "cbDbName");
    FForm->addRow(tr("Database"), cbDbName);
    cbSchema = new TDropDownComboBox(Page);
    named(cbSchema, "cbSchema");
    FForm->addRow(tr("Schema"), cbSchema);

    chkDynamicLoad = new QCheckBox(tr("Load tables dynamically"), Page);
    named(chkDynamicLoad, "chkDynamicLoad");
    FForm->addRow(QString(), chkDynamicLoad);
    BtnConnect = new QPushButton(tr("Connect"), Page);
    named(BtnConnect, "BtnConnect");
    FForm->addRow(QString(), BtnConnect);

    // The direct switch's own item is never shown; the tab only follows it.
    FForm->setRowVisible(chkOracleDirect, false);
    BtnODBC->setVisible(OdbcUserSourcesAvailable());

    connect(cbDbType, &QComboBox::currentIndexChanged, this, [this] { cbDbTypeChange(); });
    connect(chkOracleDirect, &QCheckBox::toggled, this, [this] { chkOracleDirectChange(); });
    connect(chkDynamicLoad, &QCheckBox::clicked, this, [this] { chkDynamicLoadChange(); });
    connect(edMappath, &QLineEdit::textEdited, this, [this] { edMappathChange(); });
    connect(edDbPort, &QLineEdit::textEdited, this, [this] { edDbPortChange(); });
    connect(cbDbServer, &TDropDownComboBox::DropDown, this, [this] { cbDbServerDropDown(); });
    connect(FileOpenEdit, &TDropDownComboBox::DropDown, this, [this] { FileOpenEditDropDown(); });
    connect(FileOpenEditButton, &QToolButton::clicked, this, [this] { FileOpenEditButtonClick(); });
    connect(cbSchema, &TDropDownComboBox::DropDown, this, [this] { cbSchemaDropDown(); });
    connect(cbDbName, &TDropDownComboBox::DropDown, this, [this] { cbDbNameDropDown(); });
    connect(edDSN, &TDropDownComboBox::DropDown, this, [this] { edDSNDropDown(); });
    connect(edConnStr, &TDropDownComboBox::DropDown, this, [this] { edConnStrDropDown(); });
    connect(edConnStrButton, &QToolButton::clicked, this, [this] { edConnStrButtonClick(); });
    connect(BtnODBC, &QToolButton::clicked, this, [this] { BtnODBCClick(); });
    connect(BtnConnect, &QPushButton::clicked, this, [this] { BtnConnectClick(); });
    ApplyLayout(false);
}

bool TDatabaseTab::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == edMappath && (Event->type() == QEvent::MouseMove || Event->type() == QEvent::Enter))
        edMappathMouseMove();
    return QObject::eventFilter(Watched, Event);
}

// ---- fields ----

TConnectionFields TDatabaseTab::Fields() const
{
    TConnectionFields f;
    f.DbType = cbDbType && cbDbType->currentIndex() >= 0 ? cbDbType->currentText() : QString();
    f.Server = cbDbServer->currentText();
    f.Port = edDbPort->text();
    f.Database = cbDbName->currentText();
    f.User = edUID->text();
    f.Password = edPWD->text();
    f.Schema = cbSchema->currentText();
    f.OracleServiceName = edOracleServiceName->text();
    f.OracleDirect = chkOracleDirect->isChecked();
    f.DSN = edDSN->currentText();
    f.ConnectionString = edConnStr->currentText();
    f.DatabaseFile = FileOpenEdit->currentText();
    f.DatabasePath = edMappath->text();
    return ShownFields(f, DbTabLayoutFor(f.DbType, f.OracleDirect));
}

void TDatabaseTab::SetFields(const TConnectionFields &F)
{
    {
        QSignalBlocker block(chkOracleDirect);
        chkOracleDirect->setChecked(F.OracleDirect);
    }
    cbDbServer->setEditText(F.Server);
    edDbPort->setText(F.Port);
    cbDbName->setEditText(F.Database);
    edUID->setText(F.User);
    edPWD->setText(F.Password);
    cbSchema->setEditText(F.Schema);
    edOracleServiceName->setText(F.OracleServiceName);
    edDSN->setEditText(F.DSN);
    edConnStr->setEditText(F.ConnectionString);
    FileOpenEdit->setEditText(F.DatabaseFile);
    edMappath->setText(F.DatabasePath);
    cbDbType->setCurrentIndex(F.DbType.isEmpty() ? -1 : cbDbType->findText(F.DbType));
}

bool TDatabaseTab::IsFieldShown(const QWidget *Field) const
{
    if (!FForm || !Field)
        return false;
    // A field inside a row's container stands for that row.
    for (const QWidget *w = Field; w && w != FPage; w = w->parentWidget()) {
        int row = -1;
        QFormLayout::ItemRole role;
        FForm->getWidgetPosition(const_cast<QWidget *>(w), &row, &role);
        if (row >= 0)
            return FForm->isRowVisible(row);
    }
    return false;
}

QString TDatabaseTab::ServiceNameCaption() const
{
    auto *label = FForm ? qobject_cast<QLabel *>(FForm->labelForField(edOracleServiceName)) : nullptr;
    return label ? label->text() : DbTabText::TnsName;
}

void TDatabaseTab::FocusField(TConnField Field, bool SelectText)
{
    FocusConnWidget(ConnFieldWidget(*this, Field), SelectText);
}

// ---- layout and display ----

void TDatabaseTab::ApplyLayout(bool MoveFocus)
{
    if (!FForm)
        return;
    const QString type = cbDbType->currentIndex() >= 0 ? cbDbType->currentText() : QString();
    const TDbTabLayout l = DbTabLayoutFor(type, chkOracleDirect->isChecked());
    FForm->setRowVisible(FileOpenEdit->parentWidget(), l.DatabaseFile);
    FForm->setRowVisible(lcgDbPath, l.DatabaseFile);
    FForm->setRowVisible(edDSN->parentWidget(), l.DSN);
    FForm->setRowVisible(edConnStr->parentWidget(), l.ConnStr);
    FForm->setRowVisible(edUID, l.Username);
    FForm->setRowVisible(edPWD, l.Password);
    FForm->setRowVisible(cbDbServer, l.ServerPort);
    FForm->setRowVisible(edDbPort, l.ServerPort);
    FForm->setRowVisible(cbDbName, l.Database);
    FForm->setRowVisible(edOracleServiceName, l.ServiceName);
    FForm->setRowVisible(cbSchema, l.Schema);
    FForm->setRowVisible(chkOracleDirect, false);
    if (auto *label = qobject_cast<QLabel *>(FForm->labelForField(edOracleServiceName)))
        label->setText(l.ServiceNameCaption);
    if (MoveFocus && FPage && FPage->window()->isActiveWindow())
        FocusField(l.FirstField, false);
}

void TDatabaseTab::cbDbTypeChange()
{
    ApplyLayout(true);
}

void TDatabaseTab::chkOracleDirectChange()
{
    if (cbDbType->currentText() != DbTypeText::Oracle || cbDbType->currentIndex() < 0)
        return;
    const bool direct = chkOracleDirect->isChecked();
    if (KXP *app = App(); app && app->ProjectOpen()) {
        const QString name = QStringLiteral("OracleDirect");
        const QVariant current = app->GetSetting(name);
        // Written only when it changes, so showing the tab never marks the project changed.
        if (!current.isValid() || VariantToBool(current) != direct)
            app->SetSetting(name, direct ? 1 : 0);
    }
    ApplyLayout(false);
}

void TDatabaseTab::chkDynamicLoadChange()
{
    KXP *app = App();
    if (app && app->ProjectOpen())
        app->Project()->setLoadTablesDynamically(chkDynamicLoad->isChecked());
}

void TDatabaseTab::edMappathChange()
{
    if (KXPDatabase *db = Database())
        db->setPath(CleanPath(edMappath->text(), QLatin1Char('/')));
}

void TDatabaseTab::edMappathMouseMove()
{
    // Shown once; the status bar's timer empties it, and the next move shows it again.
    if (FHost.StatusText && FHost.StatusText(3) == DbTabText::PathHint)
        return;
    if (FHost.ShowStatusMessage)
        FHost.ShowStatusMessage(DbTabText::PathHint);
}

void TDatabaseTab::edDbPortChange()
{
    if (IsPortTextAccepted(edDbPort->text()))
        return;
    ShowError(DbTabText::PortNotInteger);
    edDbPort->setFocus();
}

void TDatabaseTab::cbDbServerDropDown()
{
    cbDbServer->SetItems(ServerListItems(FContext.Settings().ReadList(MRU::ServerList)));
}

void TDatabaseTab::FileOpenEditDropDown()
{
    FileOpenEdit->SetItems(FContext.Settings().ReadList(MRU::DbList));
}

void ChooseDatabaseFile(QComboBox *Box, bool SQLite)
{
    TFileDialogRequest r;
    r.Mode = TFileDialogRequest::Open;
    if (SQLite)
        r.Filter = DbTabText::SQLiteFilter;
    const QString current = Box->currentText().trimmed();
    if (!current.isEmpty()) {
        const QFileInfo fi(current);
        if (fi.absoluteDir().exists()) {
            r.Folder = fi.absolutePath();
            r.FileName = fi.fileName();
        }
    }
    const QString chosen = TDialogService::Instance().FileDialog(r);
    if (!chosen.isEmpty())
        Box->setEditText(chosen);
}

void TDatabaseTab::FileOpenEditButtonClick()
{
    ChooseDatabaseFile(FileOpenEdit, cbDbType->currentText() == DbTypeText::SQLite);
}

void TDatabaseTab::TabDatabaseShow()
{
    KXP *app = App();
    if (KXPDatabase *db = Database()) {
        TConnectionFields f = Fields();
        ReadConnectionFields(StoredConnectionOf(*db), TypeItems(), FContext.DbClients, true, f);
        // Stored connection strings carry no password: the one of this run is in memory.
        if (f.Password.isEmpty() && f.DbType != DbTypeText::SQLite)
            f.Password = db->Password();
        if (f.DbType == DbTypeText::Oracle)
            f.OracleDirect = VariantToBool(app->GetSetting(QStringLiteral("OracleDirect")));
        SetFields(f);
        if (f.DbType == DbTypeText::Oracle)
            chkOracleDirectChange();
    }
    if (cbDbType->currentIndex() < 0 && cbDbType->count() > 0)
        cbDbType->setCurrentIndex(0);
    cbDbTypeChange();
    if (app && app->ProjectOpen()) {
        QSignalBlocker block(chkDynamicLoad);
        chkDynamicLoad->setChecked(app->Project()->LoadTablesDynamically());
    }
}

// ---- lists ----

bool TDatabaseTab::CheckFields(bool CheckDb)
{
    const TConnCheckResult r = CheckConnectionInfo(Fields(), CheckDb, IsMSSQLDatabase(), ServiceNameCaption());
    if (!r.Ok)
        FocusField(r.Focus, r.SelectText);
    return r.Ok;
}

bool FillDataSourceList(TDropDownComboBox &Box, QString &Error, bool ClearText)
{
    Error.clear();
    const QStringList names = OdbcDataSourceNames(false, &Error);
    if (!Error.isEmpty())
        return false;
    Box.SetItems(names, ClearText);
    return true;
}

void EditDataSources(TDropDownComboBox &Box, TDialogService &Dialogs, QWidget *Parent)
{
    {
        TfrmDataSources editor(Dialogs, Parent);
        editor.exec();
    }
    // The user's data sources just edited are offered with the system ones.
    QString error;
    FillDataSourceList(Box, error, false);
}

bool FillSchemaList(TDropDownComboBox &Box, const TConnectionFields &Fields, const TDbClients &Clients, QString &Error,
                    bool ClearText)
{
    const TSchemaListQuery q = SchemaListQuery(Fields);
    if (!q.Valid)
        return true;
    const bool clear = ClearText || q.ClearText;
    Box.SetItems({}, clear);
    QStringList names;
    if (!FetchSchemaNames(Fields, Clients, names, Error))
        return false;
    Box.SetItems(names, clear);
    return true;
}

bool FillDatabaseList(TDropDownComboBox &Box, KXP *Lib, const TConnectionFields &Fields, const TDbClients &Clients,
                      QString &Error, bool ClearText)
{
    Box.SetItems({}, ClearText);
    QStringList names;
    if (!FetchDatabaseNames(Lib, Fields, Clients, names, Error))
        return false;
    Box.SetItems(names, ClearText);
    return true;
}

void TDatabaseTab::cbSchemaDropDown()
{
    if (!CheckFields(false))
        return;
    QString error;
    if (!FillSchemaList(*cbSchema, Fields(), FContext.DbClients, error))
        ShowError(error);
}

void TDatabaseTab::cbDbNameDropDown()
{
    if (!CheckFields(false))
        return;
    QString error;
    if (!FillDatabaseList(*cbDbName, App(), Fields(), FContext.DbClients, error))
        ShowError(error);
}

void TDatabaseTab::edDSNDropDown()
{
    QString error;
    if (!FillDataSourceList(*edDSN, error, true))
        ShowError(error);
}

void TDatabaseTab::BtnODBCClick()
{
    EditDataSources(*edDSN, FContext.Dialogs(), edDSN->window());
}

void TDatabaseTab::edConnStrDropDown()
{
    edConnStr->SetItems(FContext.Settings().ReadList(MRU::ConnStrList));
}

void TDatabaseTab::edConnStrButtonClick()
{
    QStringList drivers;
    if (FOdbcDriverList) {
        drivers = FOdbcDriverList();
    } else {
        QString error;
        for (const TOdbcDriver &d : OdbcDrivers(&error))
            drivers << d.Name;
        if (!error.isEmpty()) {
            ShowError(error);
            return;
        }
    }
    TfrmOdbcConnStr form(drivers, FPage ? FPage->window() : nullptr);
    form.Load(edConnStr->currentText());
    // Cancel leaves the box as it is.
    if (!form.Execute())
        return;
    edConnStr->setEditText(form.ConnStr());
}

// ---- connecting ----

QString TDatabaseTab::GetConnDbName() const
{
    return ::GetConnDbName(Fields(), TConnForm::MainWindow);
}

QString TDatabaseTab::GetConnStr(bool DbName) const
{
    return ::GetConnStr(Fields(), DbName, FContext.DbClients, TConnForm::MainWindow);
}

TConnectionInfo TDatabaseTab::BuildConnectionInfo() const
{
    TConnectionInfo info;
    ::BuildConnectionInfo(Fields(), FContext.DbClients, info);
    return info;
}

void TDatabaseTab::BtnConnectClick()
{
    if (!CheckFields(true))
        return;
    if (FContext.ProjectName.isEmpty() && FHost.NewProject)
        FHost.NewProject();
    KXP *app = App();
    if (!app || !app->ProjectOpen())
        return;
    const QString newName = GetConnDbName();
    const bool connected = app->DatabaseCount() > 0 || !FContext.ConnectionDisplayName.isEmpty();
    if (connected) {
        QString oldName = FContext.ConnectionDisplayName;
        if (oldName.isEmpty() && Database())
            oldName = ConnectionDisplayNameOf(*Database());
        const QString question = newName != oldName ? DbTabText::ReplaceDatabase.arg(oldName, newName)
                                                    : DbTabText::ConnectAgain.arg(newName);
        if (TDialogService::Instance().MessageDlg(question, TMsgDlgType::mtWarning, mbOKCancel) != mrOk)
            return;
    }
    if (newName.isEmpty())
        return;
    // The library reads the whole schema, or with the box ticked the list of
    // objects only (each object's fields as it is first selected).
    app->Project()->setLoadTablesDynamically(chkDynamicLoad->isChecked());
    SetStatus(3, DbTabText::Connecting);
    // The new connection is tried first; the old database with its settings is
    // replaced only when it succeeds.
    if (!CheckConnection()) {
        const QString error = !app->Project()->LastError.isEmpty() ? app->Project()->LastError : app->LastError;
        ShowError(error);
        if (app->DatabaseCount() == 0) {
            FContext.ConnectionDisplayName.clear();
            if (FHost.UpdateStatusBar)
                FHost.UpdateStatusBar(true);
        } else if (FHost.UpdateStatusBar) {
            FHost.UpdateStatusBar(false);
        }
        return;
    }
    NoticeKeyring();
    KXPProject *project = app->Project();
    if (connected)
        project->setSecurityType(SecurityTypeAfterRemove(FHost.SecurityHardCode ? FHost.SecurityHardCode()
                                                                                 : SecurityTypeHasHardCode(project->SecurityType())));
    emit DatabaseRemoved();
    FTree.BrowseData();
    FTree.SelectFirstNode();
    RememberRecentEntry(FContext.Settings(), RecentEntryFor(Fields()));
    emit AutoSyncDownChanged(project->AutoSynchronize());
    emit GenerateEnabledChanged(true);
    if (FHost.UpdateStatusBar)
        FHost.UpdateStatusBar(false);
    emit DatabaseConnected();
}

bool TDatabaseTab::CheckConnection()
{
    KXP *app = App();
    if (!app)
        return false;
    bool ok = false;
    {
        TWaitCursor wait;
        TDisabledWhile busy(BtnConnect);
        TConnectionInfo info = BuildConnectionInfo();
        TKXPConnection connection = ToKXPConnection(info);
        // An empty password field: the endpoint's password of this run or of the
        // keyring, or none, is tried; the user is asked only when the server wants one.
        if (NeedsPassword(connection)) {
            const std::optional<QString> password = PasswordFor(connection);
            if (!password) {
                app->Project()->LastError = DeclinedPasswordText(connection);
                SetStatus(3, QString());
                return false;
            }
            info.dbPWD = connection.Password = *password;
        }
        ok = app->Connect(connection) && app->LastError.isEmpty();
        if (ok) {
            FContext.ConnectionDisplayName = info.dbName;
            StoreConnectionInfo(info);
            // The password worked: the desktop keyring remembers it for its endpoint.
            if (KXPDatabase *db = Database())
                KeepWorkingPassword(FContext.PasswordVault, FContext.Keyring, PasswordVaultKey(*db), info.dbPWD);
            SetStatus(0, FContext.ConnectionDisplayName + QStringLiteral("  "));
        }
    }
    SetStatus(3, QString());
    return ok;
}

void TDatabaseTab::StoreConnectionInfo(const TConnectionInfo &Info)
{
    KXPDatabase *db = App() ? App()->Database() : nullptr;
    if (!db)
        return;
    db->setName(Info.dbName);
    db->setType(Info.dbType);
    db->setUser(Info.dbUID);
    db->setPassword(Info.dbPWD);
    db->setPath(Info.dbPath);
    db->setPhysicalPath(Info.dbPhyPath);
    db->setSchema(Info.dbSchema);
    // The project file must never hold the password: the stored string has none.
    db->setConnectionString(StripConnStrPasswords(Info.dbConnStr));
    const QString t = db->Type();
    const int port = ToKXPConnection(Info).Port;
    if (t.compare(DbTypeCode::MySQL, Qt::CaseInsensitive) == 0 || t.compare(DbTypeCode::PostgreSQL, Qt::CaseInsensitive) == 0) {
        db->setHost(Info.dbHost);
        db->setPort(port);
        db->setConnectMethod(Info.dbConnectMethod);
        db->setURL(Info.URL);
        db->setEncoding(Info.Encoding);
        if (t.compare(DbTypeCode::PostgreSQL, Qt::CaseInsensitive) == 0)
            db->setPostgreSqlSchema(db->Schema());
    } else if (t.contains(DbTypeCode::Oracle, Qt::CaseInsensitive)) {
        db->setHost(Info.dbHost);
    } else if (t.contains(DbTypeCode::MSSQL, Qt::CaseInsensitive)) {
        db->setHost(Info.dbHost);
        db->setPort(port);
    }
    FContext.PasswordVault.Store(PasswordVaultKey(*db), Info.dbPWD);
}

void TDatabaseTab::StoreTabConnection()
{
    if (!Database())
        return;
    FContext.ConnectionDisplayName = GetConnDbName();
    StoreConnectionInfo(BuildConnectionInfo());
}

void TDatabaseTab::RemoveDB(bool CloseApp)
{
    KXP *app = App();
    if (app && app->DatabaseCount() > 0) {
        {
            TWaitCursor wait;
            TDisabledWhile busy(FTreePanel);
            app->CloseConnection();
        }
        if (CloseApp)
            return;
        KXPProject *project = app->Project();
        project->setSecurityType(SecurityTypeAfterRemove(FHost.SecurityHardCode ? FHost.SecurityHardCode()
                                                                                 : SecurityTypeHasHardCode(project->SecurityType())));
        FContext.ConnectionDisplayName.clear();
        FTree.ClearTree();
        if (FHost.UpdateStatusBar)
            FHost.UpdateStatusBar(true);
        emit DatabaseRemoved();
    }
    emit GenerateEnabledChanged(app && app->DatabaseCount() > 0);
}

bool TDatabaseTab::SynchronizeDB(bool CheckLinkDb)
{
    KXP *app = App();
    if (!app)
        return false;
    if (!FSynchronizer) {
        app->Project()->LastError = QStringLiteral("Synchronization is not available.");
        return false;
    }
    bool ok = false;
    {
        TWaitCursor wait;
        ok = FSynchronizer(CheckLinkDb);
    }
    ok = ok && app->Project()->LastError.isEmpty();
    // The tree is only a view of the library: rebuilding it after a failure too
    // shows whatever part of the project was synchronised.
    if (app->DatabaseCount() > 0)
        FTree.BrowseData();
    else
        FTree.ClearTree();
    return ok;
}

// ---- passwords ----

bool TDatabaseTab::EnsurePassword()
{
    KXPDatabase *db = Database();
    if (!db || !NeedsPassword(*db))
        return true;
    const std::optional<QString> password = PasswordFor(db->Connection());
    if (!password)
        return false;
    db->setPassword(*password);
    return true;
}

std::optional<QString> TDatabaseTab::PasswordFor(const TKXPConnection &Connection)
{
    const QString key = PasswordVaultKey(Connection);
    QString password;
    if (FContext.PasswordVault.Lookup(key, password))
        return password;
    // What the keyring remembers for the endpoint, or no password, is tried first.
    FContext.Keyring.Read(TKeyring::EntryKey(key), password);
    NoticeKeyring();
    TKXPConnection c = Connection;
    c.Password = password;
    QString error;
    TLoginAnswer answer;
    {
        TWaitCursor wait;
        answer = ProbeLogin(c, error);
    }
    if (answer == TLoginAnswer::Opened) {
        FContext.PasswordVault.Store(key, password);
        return password;
    }
    // No server, no database, a refused name: the connection itself tells why.
    if (answer == TLoginAnswer::Failed)
        return password;
    TPasswordRequest r;
    r.Caption = DbTabText::PasswordCaption;
    r.Text = PasswordPromptText(Connection);
    const TPasswordAnswer a = TDialogService::Instance().PasswordPrompt(r);
    if (!a.Ok)
        return std::nullopt;
    // Kept once a login with it succeeded, whichever route asked for it.
    c.Password = a.Password;
    {
        TWaitCursor wait;
        answer = ProbeLogin(c, error);
    }
    c.Password.fill(QLatin1Char('\0'));
    if (answer == TLoginAnswer::Opened)
        KeepWorkingPassword(FContext.PasswordVault, FContext.Keyring, key, a.Password);
    NoticeKeyring();
    return a.Password;
}

void TDatabaseTab::NoticeKeyring()
{
    if (FContext.Keyring.TakeUnavailableNotice())
        SetStatus(3, TKeyring::UnavailableText());
}

void TDatabaseTab::ProjectOpened()
{
    KXPDatabase *db = Database();
    if (!db) {
        emit GenerateEnabledChanged(false);
        return;
    }
    EnsurePassword();
    // The tab was filled before the password was known.
    if (edPWD && edPWD->text().isEmpty() && IsFieldShown(edPWD))
        edPWD->setText(db->Password());
    FTree.BrowseData();
    FTree.SelectFirstNode();
    emit GenerateEnabledChanged(true);
    if (FHost.UpdateStatusBar)
        FHost.UpdateStatusBar(false);
}
