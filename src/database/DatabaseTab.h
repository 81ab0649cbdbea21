#pragma once
// The Database tab of the main window: the fields of the project's main database
// per database type, their drop-down lists fetched from the real server, and
// connecting, reconnecting and removing the database.
//
// Passwords live in memory only: in the project's database object for the run
// and in the context's password vault, never in the project file or the
// settings store. A reopened server project asks for its password once.
#include "core/ConnectionCheck.h"
#include "core/DbTypes.h"
#include "widgets/DropDownCombo.h"
#include <QComboBox>
#include <QObject>
#include <functional>
#include <optional>

class KXP;
class KXPDatabase;
class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TAppContext;
class TDialogService;
class TDbTreeController;

// An editable combo box that announces its list is about to open, so the list
// can be filled first.
class TDropDownComboBox : public TDropDownCombo {
    Q_OBJECT
public:
    explicit TDropDownComboBox(QWidget *Parent = nullptr);
    // Replaces the list; the typed text stays unless ClearText.
    void SetItems(const QStringList &Items, bool ClearText = false);
};

// Refills a data-source list with every data source the driver manager knows:
// the user's (those the program's own editor makes) and the system's. The typed
// text is emptied with ClearText. False with Error, the list as it was, when
// they cannot be read.
bool FillDataSourceList(TDropDownComboBox &Box, QString &Error, bool ClearText);
// Runs the data-source editor, then refills the box with every data source, the
// typed text kept.
void EditDataSources(TDropDownComboBox &Box, TDialogService &Dialogs, QWidget *Parent);

// Refills a schema list from the server: emptied first (the typed text too where
// the database type asks for it, or always with ClearText), then the schema names.
// True and nothing done for a type without schemas; false with Error when the
// names could not be read.
bool FillSchemaList(TDropDownComboBox &Box, const TConnectionFields &Fields, const TDbClients &Clients, QString &Error,
                    bool ClearText = false);
// Refills a database-name list from the server (emptied first, the typed text kept
// unless ClearText); false with Error when the names could not be read.
bool FillDatabaseList(TDropDownComboBox &Box, KXP *Lib, const TConnectionFields &Fields, const TDbClients &Clients,
                      QString &Error, bool ClearText = false);

// The open-file dialog of a database-file box: starts in the folder of the file
// the box names (when that folder exists), SQLite's filter for SQLite; a chosen
// file replaces the box's text.
void ChooseDatabaseFile(QComboBox *Box, bool SQLite);

// What the tab needs from the main window.
struct TDbTabHost {
    std::function<void(int Panel, const QString &Text)> SetStatusText;
    std::function<QString(int Panel)> StatusText;
    std::function<void(bool Clear)> UpdateStatusBar;
    // Panel 3, emptied by the status bar's clearing timer.
    std::function<void(const QString &Text)> ShowStatusMessage;
    // Creates a new project (connecting without one).
    std::function<void()> NewProject;
    // The Security tab's "Administrator Login (Hard-coded)"; unset: read from the
    // project's security type.
    std::function<bool()> SecurityHardCode;
};

class TDatabaseTab : public QObject {
    Q_OBJECT
public:
    TDatabaseTab(TAppContext &Context, TDbTreeController &Tree, QObject *Parent = nullptr);
    ~TDatabaseTab() override;

    void SetHost(TDbTabHost Host) { FHost = std::move(Host); }
    // Lays the fields out on Page, below and around the type list TypeBox that is
    // already there. TreePanel is disabled while the connection is closed.
    void CreateWidgets(QWidget *Page, QComboBox *TypeBox, QWidget *TreePanel = nullptr);

    // The fields, named as the main window's controls.
    QComboBox *cbDbType = nullptr;
    TDropDownComboBox *FileOpenEdit = nullptr;
    QToolButton *FileOpenEditButton = nullptr;
    QWidget *lcgDbPath = nullptr;
    QLineEdit *edMappath = nullptr;
    QLabel *lbDbPathHint = nullptr;
    QCheckBox *chkOracleDirect = nullptr;
    TDropDownComboBox *cbDbServer = nullptr;
    QLineEdit *edDbPort = nullptr;
    TDropDownComboBox *edDSN = nullptr;
    QToolButton *BtnODBC = nullptr;
    TDropDownComboBox *edConnStr = nullptr;
    QToolButton *edConnStrButton = nullptr;
    QLineEdit *edOracleServiceName = nullptr;
    QLineEdit *edUID = nullptr;
    QLineEdit *edPWD = nullptr;
    TDropDownComboBox *cbDbName = nullptr;
    TDropDownComboBox *cbSchema = nullptr;
    QCheckBox *chkDynamicLoad = nullptr;
    QPushButton *BtnConnect = nullptr;

    // The fields as typed; DbType empty when no type is selected.
    TConnectionFields Fields() const;
    void SetFields(const TConnectionFields &Fields);
    // Whether the layout item of a field (its row) is shown.
    bool IsFieldShown(const QWidget *Field) const;
    QString ServiceNameCaption() const;
    // The ODBC administrator the data-source button starts; empty: the button is hidden.

    // Display and layout.
    void TabDatabaseShow();
    void cbDbTypeChange();
    void chkOracleDirectChange();
    void chkDynamicLoadChange();
    void edMappathChange();
    void edMappathMouseMove();
    void edDbPortChange();
    void cbDbServerDropDown();
    void FileOpenEditButtonClick();
    void FileOpenEditDropDown();

    // Lists fetched from the server.
    void cbSchemaDropDown();
    void cbDbNameDropDown();
    void edDSNDropDown();
    void BtnODBCClick();
    void edConnStrDropDown();
    // Builds a connection string in the connection-string dialog; OK puts it into the box.
    void edConnStrButtonClick();
    // The installed ODBC drivers the dialog offers (the driver manager's list unless set).
    void SetOdbcDriverList(std::function<QStringList()> List) { FOdbcDriverList = std::move(List); }

    // Connecting and removing.
    QString GetConnDbName() const;
    QString GetConnStr(bool DbName) const;
    TConnectionInfo BuildConnectionInfo() const;
    void BtnConnectClick();
    // Connects with the tab's fields. The project's database is replaced only when
    // the new connection succeeds; on failure the project stays as it was and the
    // library's LastError says why. True on success.
    bool CheckConnection();
    // Copies the record into the project's database; the password goes to memory
    // only (and the vault), the stored connection string carries none.
    void StoreConnectionInfo(const TConnectionInfo &Info);
    // What the synchronise command takes from the tab: the display name and the
    // connection record built from the fields, stored in the project's database.
    void StoreTabConnection();
    void RemoveDB(bool CloseApp);
    // Synchronises the project with its database through the synchroniser (the
    // synchronise command's work) and rebuilds the tree. False without one.
    using TSynchronizer = std::function<bool(bool CheckLinkDb)>;
    void SetSynchronizer(TSynchronizer Synchronizer) { FSynchronizer = std::move(Synchronizer); }
    bool SynchronizeDB(bool CheckLinkDb);

    // Makes sure the project's database knows its password (PasswordFor). False
    // when the user cancelled.
    bool EnsurePassword();
    // Checks the tab's connection fields; shows the first problem and focuses its box.
    bool CheckFields(bool CheckDb);
    // The password of a connection the library is about to open: the one of this
    // run, else the keyring's for its endpoint, else none, tried on the server
    // first; the user is asked only when the server wants a password. A password
    // a login succeeded with is kept for the run and in the keyring. Empty when
    // the user cancelled.
    std::optional<QString> PasswordFor(const TKXPConnection &Connection);
    // A project was opened: its password, the tree, the first node.
    void ProjectOpened();

signals:
    // The new database is in place and the tree shows it.
    void DatabaseConnected();
    // The database was removed (grids empty, tag panels off).
    void DatabaseRemoved();
    // "Generate" follows whether the project has a database.
    void GenerateEnabledChanged(bool Enabled);
    // The "Auto Synchronize" command shows the project's setting.
    void AutoSyncDownChanged(bool Down);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void NoticeKeyring();

    KXP *App() const;
    KXPDatabase *Database() const;
    bool IsMSSQLDatabase() const;
    QStringList TypeItems() const;
    void ApplyLayout(bool MoveFocus);
    void FocusField(TConnField Field, bool SelectText);
    void SetStatus(int Panel, const QString &Text);
    void ShowError(const QString &Text);

    TAppContext &FContext;
    TDbTreeController &FTree;
    TDbTabHost FHost;
    TSynchronizer FSynchronizer;
    QWidget *FPage = nullptr;
    QWidget *FTreePanel = nullptr;
    QFormLayout *FForm = nullptr;
    std::function<QStringList()> FOdbcDriverList;
};
