#pragma once
#include "app/ShellRules.h"
#include "core/DbTypes.h"
#include "reports/ReportsHost.h"
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>

class QTabWidget;
class QTreeView;
class QLabel;
class QComboBox;
class QDockWidget;
class QAction;
class QSqlDatabase;
class QToolBar;
class QMenu;
class QModelIndex;
class TAppContext;
class KXPTable;
class TMainMenu;
class TCurrentObjects;
class TRelationsHost;
class TRelationshipsPanel;
class TProjectController;
class TOptionsHost;
class TMenuEditorHost;
class TToolsSettings;
class TReportImport;
class TReportImportHost;
class TDesigner;
class TGenerateController;
class THistoryController;
class TSyncController;
class TDbTreeController;
class TDatabaseTab;
class TGenerateHost;
class TCodeHost;
class TEventsEditor;
class TStylesEditor;
class TTemplateUpdateController;
class TTemplateUpdateHost;
class TTagPanels;
class TTagPanelsHost;
class TSecurityHost;
class TSecurityTab;
class TfrmQueryBuilder;
class TChartsPanel;
class TReportsHost;
class TfrmRptWiz;
class TfrmCrosstab;
class TfrmDashboard;
class TLookupTablePanel;
class TLookupTableHost;

// The main window: creates the widgets and composes one controller per area.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TAppContext *Context, QWidget *Parent = nullptr);
    ~TMainForm() override;

    TAppContext *Context() const { return FContext; }

    void FormCreate();
    void FormShow(const QStringList &Arguments);
    // The first run's window: most of the screen's available area, centred, with docks
    // wide enough for their captions, tool bars and the object names of a typical database.
    void ApplyFirstRunPlacement(const QRect &Available);
    bool FirstRun() const { return FFirstRun; }
    // Returns true when the window may close.
    bool FormClose();
    void FormDestroy();
    void UpdateMainCaption();

    // Status bar panels 0..3.
    void SetStatusText(int Panel, const QString &Text);
    QString StatusText(int Panel) const;
    // Image of a status panel by its index in the shared image list; -1 for none.
    void SetStatusImage(int Panel, int ImageIndex);
    int StatusImage(int Panel) const;

    // Controllers of the areas.
    TCurrentObjects *Current() const { return FCurrent.get(); }
    TProjectController *Project() const { return FProject.get(); }
    // The tables and fields grids and the object selection.
    TDesigner *Designer() const { return FDesigner.get(); }
    TGenerateController *Generation() const { return FGeneration; }
    TRelationshipsPanel *RelationsPanel() const { return FRelationsPanel; }
    THistoryController *History() const { return FHistory; }
    TSyncController *Sync() const { return FSync; }
    // The template-update check and the template cache.
    TTemplateUpdateController *TemplateUpdate() const { return FTemplateUpdate; }
    TDbTreeController *DbTree() const { return FDbTree.get(); }
    TDatabaseTab *DatabaseTab() const { return FDatabaseTab.get(); }
    // The Code tab (events tree and event editor) and the HTML tab's Styles page, each
    // built when its page is first shown or first asked for here.
    TEventsEditor *Events();
    TStylesEditor *Styles();
    // The events tree from the code base (into the Code tab once it is built); false
    // (error shown) when the file cannot be read.
    bool LoadEventTree();
    TToolsSettings *ToolsSettings() const { return FToolsSettings.get(); }
    TReportImport *ReportImport() const { return FReportImport.get(); }
    // A click on the object tree's selected node shows its object again.
    void TreeView1Click();
    // Refreshes the status panels from the current objects; Clear empties them all.
    void UpdateStatusBar(bool Clear);
    // Transient message in panel 3, emptied by the 5-second timer; RestartTimer gives it
    // the timer's whole time.
    void ShowStatusMessage(const QString &Text, bool RestartTimer = false);
    void Timer1Timer();
    // The application became active: Timer4 (500 ms, one shot) starts again; it became
    // inactive: Timer4 stops. Its tick tells the library (NotifyActivated).
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void Timer4Timer();
    // The launcher entry shows no generation progress.
    void SetNoProgress();
    class QTimer *Timer4 = nullptr;
    // Runs the library's long work (a schema load) away from the window's thread;
    // the window keeps answering and panel 3 shows What with the seconds elapsed.
    // Returns when the work is done, panel 3 as it was before.
    void RunAwayFromWindow(const QString &What, const std::function<void()> &Work);
    // Activates page Index of the grids page control once the current event settled.
    void PostGridPage(int Index);
    void ShowGridPage(int Index);

    // Commands of the menus and toolbars (see MainMenu.h for their names).
    QAction *Action(const QString &Name) const;
    TMainMenu *MainMenu() const { return FMenu; }
    // Gives a command its work and makes it available; its enabling rule (ShellRules)
    // still applies. A command without a handler stays disabled.
    void ConnectCommand(const QString &Name, std::function<void()> Handler);
    bool IsCommandAvailable(const QString &Name) const { return FHandlers.contains(Name); }
    // Runs the command's handler; false when it has none.
    bool RunCommand(const QString &Name);
    // The program's state as the enabling rules see it. Controllers that change it
    // (project opened or closed, template check started ...) call UpdateCommandStates.
    TShellState ShellState() const;
    void SetShellStateSource(std::function<TShellState()> Source) { FStateSource = std::move(Source); }
    void UpdateCommandStates();

    // Navigation and panels.
    void dxBarBtnDbsClick();
    void dxBarBtnCodeClick();
    void dxBarBtnHTMLClick();
    void dxBarBtnSecuClick();
    void dxBarBtnShowTViewClick();
    void dpDatabaseClose();
    // Enabling when a menu opens and when a page changes.
    void ToolsMenuPopup();
    void ViewMenuPopup();
    void PageControl1Change();
    // The window's own keys: F3, F9, Ctrl+F9. Target is the widget that has the key.
    // True when the key was used.
    bool FormShortCut(int Key, Qt::KeyboardModifiers Modifiers, QObject *Target);
    // Help.
    void HelpContentsItemClick();
    void OpenHelpFile(const QString &Page);
    void dxBarBtnHPageClick();
    void HelpAbout();
    bool OpenWithStarter(const QString &FileOrAddress);
    // Toolbar layout, kept by the settings store in section "Menu".
    bool LoadToolbarLayout();
    void SaveToolbarLayout();
    void RepackToolbarRows();
    // The "Commands" toolbar beside "Project" where both fit in the window's width,
    // else in a row of its own below it.
    void FitToolbarRows();
    bool ToolbarLayoutRestored() const { return FToolbarLayoutRestored; }
    bool ToolbarRowsRepacked() const { return FToolbarRowsRepacked; }

    // Services about the connected database (MainFormServices.cpp).
    bool IsShowLoadedTablesOnly() const;
    bool IsLoaded(const QString &ATableName) const;
    // Names of the loaded objects, each followed by a line break.
    QString LoadedTables(bool IncludeCustomFiles) const;
    bool LoadTableOnDemand(const QString &TableName);
    // Identifier quoting with the main database's own quotes (QuoteStart, QuoteEnd).
    QString QuotedName(const QString &AName) const;
    QString UnquotedName(const QString &AName) const;
    // The statement a new connection to the main database runs first (an Oracle
    // project's session schema, quoted); empty when none is needed.
    QString SessionSchemaStatement() const;
    // Runs that statement on a connection that has just opened; false when it failed.
    bool ADOConnectionAfterConnect(const QSqlDatabase &Connection);
    void dxBarBtnShowLoadedTablesOnlyClick(bool Down);
    // System tables from the SQL templates (MainFormSystemTables.cpp).
    void dxBarBtnCreateEmailHistoryTableClick();
    // Runs each statement on a connection of its own to the project's database.
    bool RunOnProjectDatabase(const QStringList &Statements, QString &Error);
    // Linked tables (MainFormLinkTables.cpp).
    void dxBarBtnAddLinkTableClick();
    // The Database tab's type list, which the connection dialogs offer too.
    QStringList DatabaseTypeItems() const;
    // Runs before the linked-tables dialog is shown (tests fill it in).
    std::function<void(class TfrmLinkTable &)> OnLinkTableDialog;
    // Extensions (MainFormExtensions.cpp).
    void dxBarBtnExtClick();
    // Runs before the extension manager is shown (tests fill it in).
    std::function<void(class TfrmExtension &)> OnExtensionDialog;
    // ---- views and custom views (MainFormViews.cpp) ----
    // Gives the query builder the main database's dialect; returns the database type.
    TdbType SetupQueryBuilderConnection(TfrmQueryBuilder &Form);
    void dxBarBtnAddViewClick();
    void dxBarBtnAddCustomViewClick();
    bool ExecuteNewViewBuilder(class TfrmQueryBuilder &Form, const QString &Prefix, QString &Name);
    // Edit Custom View and Alter View: the selected object's kind decides.
    void dxBarBtnEditCustomViewClick();
    void dxBarBtnConvertCustomViewClick();
    // Re-reads a report's fields from its source object and refreshes its node.
    void RefreshReportNode(const QString &Name);

    // ---- Object commands (MainFormObjects.cpp): custom fields and custom files, the one
    // delete routine, invalid objects, object properties, the Edit menu and the object
    // tree's popup menu, copying table and field settings, sorting the objects. ----
    // The Edit menu's view of the tree and the library at this moment.
    struct TObjectTreeState ObjectTreeState() const;
    // Enables every command of the Edit menu and the popup as they open.
    void TreeViewPopupMenuPopup();
    // A right click on Node (invalid: on no node): selects it and opens the popup a
    // moment later; false (no menu) for an object node the library no longer knows.
    bool TreeView1NodeContextMenu(const QModelIndex &Node);
    void Timer2Timer();
    QMenu *TreeViewPopupMenu = nullptr;
    class QTimer *Timer2 = nullptr;
    // Custom fields: the tree commands and the fields grid's edit command.
    void dxBarBtnAddCustomFieldClick();
    void dxBarBtnEditCustomFieldClick();
    void dxBarBtnEditACustomFieldClick();
    void dxBarBtnDeleteCustomFieldClick();
    // The fields grid's command: the custom fields of its selected rows.
    void dxBarBtnDeleteCustomFieldsClick();
    // Custom files.
    void dxBarBtnAddFileClick();
    void dxBarBtnEditFileClick();
    void dxBarBtnDeleteFileClick();
    // The one delete routine of views, custom views, reports and linked tables.
    void dxBarBtnDeleteCustomViewClick();
    void dxBarBtnDeleteInvalidObjectsClick();
    void dxBarBtnPropertiesClick();
    // Reports whose source object is gone show their error image (and back).
    void RefreshReportNodeImages();
    // The reports' source errors brought up to date first (after objects were deleted).
    void RefreshReportSourceImages();
    void dxBarBtnCopyTableSettingsClick();
    void dxBarBtnCopyFieldSettingsClick();
    bool ExecuteCopySettingsForm(class TfrmSetting &Form, const QString &Caption, const QString &Help, bool IncludeCustomFiles,
                                 QString &Source, QString &Target);
    void dxBarBtnSortTablesClick();

    // ---- Project option pages and the audit-trail table (MainFormProjectOptions.cpp,
    // MainFormSystemTables.cpp) ----
    // Creates the table of a statement of the SQL templates (dynamic loading off meanwhile)
    // and synchronises: true with the table's name and the statement's column ids and names.
    bool CreateSystemTable(const QString &StatementId, QString &Table, QStringList &FieldIds, QStringList &FieldNames);
    // "Create Table" of the Audit Trail page: the table and its column names stored.
    bool btnCreateAuditTrailTableClick(QString &TableName);
    // The ASP.NET page, built the first time it is shown or asked for.
    class TProjectOptions *ProjectOptions();
    // ---- Languages (MainFormLanguages.cpp) ----
    // The multi-language property editor on property AId (1 to 19); while the project
    // is not multi-language it says so and shows the "Multi-language" check box instead.
    void ShowPropertyEditor(int AId);
    void dxBarBtnCaptionEditorClick() { ShowPropertyEditor(1); }
    // Runs with the editor before it is shown (tests inspect and close it from here).
    std::function<void(class TfrmCaptions &)> OnCaptionsShown;
    // Called with the sort editor of an object before it runs (tests drive it from here).
    std::function<void(class TfrmRptWiz &)> OnSortWizardShown;
    void dxBarBtnCodeGeneralClick();
    void dxBarBtnEmailSettingsClick();
    // The email settings with the sender address box in view and focused.
    void ShowSenderEmailSettings();
    // The settings area's page changed.
    void PageControl2Change();
    // HTML tab: General and Theme pages, the live preview (MainFormHtml.cpp).
    // The HTML tab's pages; asking for them fills the theme list first.
    // The General page's options, built the first time the HTML tab shows or they are
    // asked for.
    class THtmlOptions *HtmlOptions();
    class TThemeEditor *ThemeEditor() const;
    class TThemePreview *Preview() const { return FPreview; }
    void dxBarBtnHTMLGeneralClick();
    void dxBarBtnTblClick();
    void TabHTMLShowIfCurrent();
    void ShowPreviewPage(const QString &File, bool Reload);
    // "Compile styles": stores the user styles and rebuilds the preview at once.
    void btnCompileUserStylesClick();
    class TUserStylesheetBar *StylesBar() const { return FStylesBar; }
    QWidget *TabTheme = nullptr;
    QWidget *plWB = nullptr;
    QWidget *PreviewBrowser = nullptr;   // created with the first preview page

    // ---- Reports and charts (MainFormReports.cpp, MainFormCharts.cpp) ----
    // The Charts tab's panel, built the first time the tab shows or it is asked for.
    TChartsPanel *Charts();
    void dxBarBtnAddReportClick();
    void dxBarBtnAddReportCClick();
    void dxBarBtnAddReportDClick();
    // Edits the current report by its type (summary, crosstab, dashboard).
    void dxBarBtnEditReportClick();
    void EditSummaryReport();
    void EditCrosstabReport();
    void EditDashboardReport();
    // The report dialogs are shown through these when set (tests answer them).
    std::function<bool(TfrmRptWiz &)> ExecuteReportWizard;
    std::function<bool(TfrmCrosstab &)> ExecuteCrosstab;
    std::function<bool(TfrmDashboard &)> ExecuteDashboard;

    // Pages and docks named by start-up.
    QTabWidget *pcMain = nullptr;
    QWidget *tsSettings = nullptr;
    QWidget *tsGrids = nullptr;
    QWidget *tsInvisible = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabTables = nullptr;
    QWidget *TabFields = nullptr;
    QWidget *TabTable = nullptr;
    QWidget *TabCharts = nullptr;
    QWidget *TabCode = nullptr;
    QWidget *TabUnsupportedFields = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabDatabase = nullptr;
    QWidget *TabGenerate = nullptr;
    QWidget *TabHTML = nullptr;
    QWidget *TabSecurity = nullptr;
    QWidget *TabASP = nullptr;
    // The ASP.NET page's content, in a scroll area: each of its boxes keeps its
    // whole height, the page scrolls where the window is low.
    QWidget *TabASPBody = nullptr;
    QTabWidget *pcHTML = nullptr;
    QWidget *TabHTMLGeneral = nullptr;
    QWidget *TabHTMLStyles = nullptr;
    QTabWidget *pcChart = nullptr;
    QWidget *tsChartGeneral = nullptr;
    QTreeView *TreeView1 = nullptr;
    QComboBox *cbDbType = nullptr;
    QDockWidget *dpEditTag = nullptr;
    QDockWidget *dpViewTag = nullptr;
    QDockWidget *dpLookupTable = nullptr;
    QDockWidget *dpUserValues = nullptr;
    QDockWidget *dpRelationships = nullptr;
    QDockWidget *dpDatabase = nullptr;

    // ---- Edit Tag and View Tag panels (MainFormTags.cpp) ----
    TTagPanels *TagPanels() const { return FTagPanels; }
    void dxBarBtnEditTagClick();
    void dxBarBtnViewTagClick();
    void dpEditTagClose();
    void dpViewTagClose();
    // The Code page and the HTML tab show no field and want the window's width for the
    // code editor and the preview: the field panels make way while one of them shows and
    // come back as the View menu says when another page shows.
    bool FieldDocksMakeWay() const;
    bool FieldDocksAside() const { return FFieldDocksAside; }
    void PlaceFieldDocks();

    // ---- Lookup Table panel (MainFormLookup.cpp) ----
    TLookupTablePanel *LookupTablePanel() const { return FLookupTablePanel; }
    void CreateLookupTablePanel();
    // Shares the field panels' height anew the first time Dock shows below the tag
    // panels: EditPercent to Edit Tag, a fifth to View Tag, the rest to Dock.
    void ShareFieldDocksOnFirstShow(QDockWidget *Dock, int EditPercent);
    // With the Lookup Table panel below the tag panels, gives the Edit Tag and Lookup
    // Table panels the height their rows need, taken from View Tag first.
    void FitLookupDocks();
    std::unique_ptr<TLookupTableHost> FLookupTableHost;
    TLookupTablePanel *FLookupTablePanel = nullptr;   // a child object of the window

signals:
    // "Select Database" asks the Database tab to run its show handler.
    void DatabaseTabShowRequested();
    // The Charts tab came up with a current object: its charts are to be loaded.
    void LoadChartsRequested();

protected:
    void closeEvent(QCloseEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Panels left floating are windows of their own: they show once the window has
    // shown, so that the window manager takes them as the window's and keeps them
    // in front of it.
    QList<QPointer<QDockWidget>> FFloatingDocksAfterShow;
    void HoldFloatingDocks();
    void ShowFloatingDocks();
    void CreateWidgets();
    void CreateCommands();
    void ApplyCommandStates(const QStringList &Names);
    void ShowSettingsPage(QWidget *Tab);
    bool IsOwnWidget(const QWidget *Widget) const;
    void FillDbTypeList();
    // Loads AppFolder's code base into the context; a missing or broken one is reported.
    void LoadCodebaseAtStart();
    void SaveMainFormPlacement();
    bool FFirstRun = false;
    // The splitter positions of the last run ("splFieldSetup", "splHTML").
    void LoadSplitterPositions();
    QDockWidget *AddDock(const QString &Name, const QString &Caption, Qt::DockWidgetArea Area);

    TAppContext *FContext;
    // The node programs start-up looks at, asked on a thread of their own while the
    // window is built.
    std::future<void> FNodeAhead;
    QLabel *FStatusPanels[4] = {};
    QLabel *FStatusIcons[4] = {};
    bool FDestroyed = false;
    bool FCreated = false;
    bool FToolbarLayoutRestored = false;
    bool FToolbarRowsRepacked = false;
    bool FToolbarRowBroken = false;   // FitToolbarRows put "Commands" in a row of its own
    void CreateControllers();
    void CreateDesigner();
    // The "Master/Detail" dock and its commands.
    void CreateRelations();
    // Generation and the Generate tab (MainFormGenerate.cpp).
    void CreateGeneration();
    // Project history and synchronisation with the database (MainFormSync.cpp).
    void CreateHistoryAndSync();
    // Template update and template cache (MainFormTemplate.cpp).
    void CreateTemplateUpdate();
    void StartTemplateCheckOnStart();
    // The menu editor (MainFormMenus.cpp).
    void CreateMenuEditor();
    // Advanced Settings, Locale Settings, NuGet Packages (MainFormOptions.cpp).
    void CreateOptions();
    // Import of report projects, report commands and the Charts tab
    // (MainFormReports.cpp, MainFormCharts.cpp).
    void CreateReports();
    void CreateCharts();
    void CreateReportCommands();
    // A new report joins the tree, the grid and the object list and is selected.
    void ShowNewReport(KXPTable *Report);
    // Renames a report in the library, then in the tree, the grid and the object
    // list; false (the library's error shown) when the library refused.
    bool RenameReport(const QString &OldName, const QString &NewName);
    std::unique_ptr<TReportsHost> FReportsHost;
    TChartsPanel *FCharts = nullptr;
    // Commands that open the small shared dialogs (MainFormDialogs.cpp).
    void CreateDialogCommands();
    void CreateDatabaseArea();
    // The Code tab, the Styles page and their commands (MainFormCode.cpp).
    void CreateCodeArea();
    void BuildEventsPage();
    // Puts a page built after its tab into the tab, at Index of its box layout
    // (-1: last).
    static void PlaceLatePage(QWidget *Tab, QWidget *Page, int Index = -1);
    // Shows the children a part built after its tab put straight into the tab (all
    // but those it hid), and lays the tab out at once.
    static void ShowLateChildren(QWidget *Tab);
    void BuildStylesPage();
    // "Compile styles" of the Styles page follows its editors' pages (MainFormHtml.cpp).
    void ConnectStylesBar();
    void CreateServices();
    void CreateSystemTableCommands();
    void CreateLinkTableCommands();
    void CreateExtensionCommands();
    // The services the fields grid asks of the other areas.
    void ConnectFieldsGridServices();
    class TfrmExtension *FExtensionForm = nullptr;
    // Views and custom views (MainFormViews.cpp).
    void CreateViewCommands();
    void ShowNewViewObject(const QString &Name, const QString &Group);
    // Object commands and the tree's popup menu (MainFormObjects.cpp).
    void CreateObjectCommands();
    void ConnectTreeAndDesigner();
    void RefreshRecentProjects();

    // ---- Table tab: table inspector, table-specific options, global page options (MainFormTable.cpp) ----
public:
    // The Table tab's inspector, built with its docks the first time the tab shows or
    // it is asked for.
    class TTableInspector *TableInspector();
    class TGlobalPageOptions *GlobalPageOptions() const { return FGlobalPageOptions; }
    QDockWidget *dpTable = nullptr;
    QDockWidget *dpTableOptions = nullptr;
    // "Table-specific Options": the dock is visible exactly while the button is down.
    void dxBarBtnTableOptionsClick();
    // "Page Options (Global)": the ASP.NET page with its global page options.
    void dxBarBtnScriptListOptionClick();
private:
    void CreateTableTab();
    void BuildTableTab();
    // The global page options page under the ASP.NET page's "pcOptions" (made when missing).
    void EnsureGlobalPageOptionsPage();
    class TTableInspector *FTableInspector = nullptr;
    class TGlobalPageOptions *FGlobalPageOptions = nullptr;
    QMainWindow *FTableDockSite = nullptr;


    TMainMenu *FMenu = nullptr;
    std::unique_ptr<TCurrentObjects> FCurrent;
    std::unique_ptr<TProjectController> FProject;
    std::unique_ptr<TDesigner> FDesigner;
    std::unique_ptr<TGenerateHost> FGenerateHost;
    TGenerateController *FGeneration = nullptr;   // a child object of the window
    std::unique_ptr<TRelationsHost> FRelationsHost;
    TRelationshipsPanel *FRelationsPanel = nullptr; // inside dpRelationships
    THistoryController *FHistory = nullptr;   // children of the window
    TSyncController *FSync = nullptr;
    std::unique_ptr<TTemplateUpdateHost> FTemplateUpdateHost;
    TTemplateUpdateController *FTemplateUpdate = nullptr;   // a child object of the window
    std::unique_ptr<TDbTreeController> FDbTree;
    std::unique_ptr<TDatabaseTab> FDatabaseTab;
    std::unique_ptr<TCodeHost> FCodeHost;
    TEventsEditor *FEvents = nullptr;   // children of their pages
    TStylesEditor *FStyles = nullptr;
    QString FSystemStyles;   // for the Styles page until it is built
    std::unique_ptr<TOptionsHost> FOptionsHost;
    std::unique_ptr<TMenuEditorHost> FMenuEditorHost;
    std::unique_ptr<TToolsSettings> FToolsSettings;
    std::unique_ptr<TReportImportHost> FReportHost;
    std::unique_ptr<TReportImport> FReportImport;
    // Security: the Security tab and the advanced security dialog (MainFormSecurity.cpp).
    void CreateSecurity();
    std::unique_ptr<TSecurityHost> FSecurityHost;
    TSecurityTab *FSecurityTab = nullptr;   // a child object of TabSecurity
public:
    // The Security tab, built the first time it shows or it is asked for.
    TSecurityTab *SecurityTab();
private:
    // Project option pages (MainFormProjectOptions.cpp).
    void CreateProjectOptions();
    void ShowOnAspPage(QWidget *Part);
    std::unique_ptr<class TProjectOptionsHost> FProjectOptionsHost;
    // The property editor's host and the callers that reach it (MainFormLanguages.cpp).
    void CreateLanguages();
    std::unique_ptr<class TCaptionsHost> FCaptionsHost;
    class TProjectOptions *FProjectOptions = nullptr;   // a child of TabASP
    void CreateHtmlArea();
    std::unique_ptr<class TThemesHost> FThemesHost;
    class THtmlOptions *FHtmlOptions = nullptr;   // children of their pages
    class TThemeEditor *FThemeEditor = nullptr;
    // The theme list is read from the themes folder once, when it is first needed.
    void LoadThemeListOnce() const;
    // The settings page shows the HTML tab.
    bool IsHtmlTabCurrent() const;
    mutable bool FThemeListLoaded = false;
    class TThemePreview *FPreview = nullptr;
    class TUserStylesheetBar *FStylesBar = nullptr;
    class QTimer *Timer1 = nullptr;
    QHash<QString, std::function<void()>> FHandlers;
    std::function<TShellState()> FStateSource;
    // Edit Tag and View Tag panels (MainFormTags.cpp).
    void CreateTagPanels();
    std::unique_ptr<TTagPanelsHost> FTagPanelsHost;
    TTagPanels *FTagPanels = nullptr;   // a child object of the window
    bool FFieldDocksAside = false;
};
