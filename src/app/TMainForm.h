#pragma once
#include "app/ShellRules.h"
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>

class QTabWidget;
class QTreeView;
class QLabel;
class QComboBox;
class QDockWidget;
class QAction;
class QToolBar;
class TAppContext;
class TMainMenu;
class TCurrentObjects;
class TProjectController;
class TOptionsHost;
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

// The main window: creates the widgets and composes one controller per area.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TAppContext *Context, QWidget *Parent = nullptr);
    ~TMainForm() override;

    TAppContext *Context() const { return FContext; }

    void FormCreate();
    void FormShow(const QStringList &Arguments);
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
    THistoryController *History() const { return FHistory; }
    TSyncController *Sync() const { return FSync; }
    TDbTreeController *DbTree() const { return FDbTree.get(); }
    TDatabaseTab *DatabaseTab() const { return FDatabaseTab.get(); }
    TToolsSettings *ToolsSettings() const { return FToolsSettings.get(); }
    TReportImport *ReportImport() const { return FReportImport.get(); }
    // A click on the object tree's selected node shows its object again.
    void TreeView1Click();
    // Refreshes the status panels from the current objects; Clear empties them all.
    void UpdateStatusBar(bool Clear);
    // Transient message in panel 3, emptied by the 5-second timer.
    void ShowStatusMessage(const QString &Text);
    void Timer1Timer();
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
    bool ToolbarLayoutRestored() const { return FToolbarLayoutRestored; }
    bool ToolbarRowsRepacked() const { return FToolbarRowsRepacked; }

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
    QTabWidget *pcHTML = nullptr;
    QWidget *TabHTMLGeneral = nullptr;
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

signals:
    // "Select Database" asks the Database tab to run its show handler.
    void DatabaseTabShowRequested();
    // The Charts tab came up with a current object: its charts are to be loaded.
    void LoadChartsRequested();

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateWidgets();
    void CreateCommands();
    void ApplyCommandStates(const QStringList &Names);
    void ShowSettingsPage(QWidget *Tab);
    bool IsOwnWidget(const QWidget *Widget) const;
    void FillDbTypeList();
    QDockWidget *AddDock(const QString &Name, const QString &Caption, Qt::DockWidgetArea Area);

    TAppContext *FContext;
    QLabel *FStatusPanels[4] = {};
    QLabel *FStatusIcons[4] = {};
    bool FDestroyed = false;
    bool FCreated = false;
    bool FToolbarLayoutRestored = false;
    bool FToolbarRowsRepacked = false;
    void CreateControllers();
    void CreateDesigner();
    // Generation and the Generate tab (MainFormGenerate.cpp).
    void CreateGeneration();
    // Project history and synchronisation with the database (MainFormSync.cpp).
    void CreateHistoryAndSync();
    // Advanced Settings, Locale Settings, NuGet Packages (MainFormOptions.cpp).
    void CreateOptions();
    // Import of report projects (MainFormReports.cpp).
    void CreateReports();
    // Commands that open the small shared dialogs (MainFormDialogs.cpp).
    void CreateDialogCommands();
    void CreateDatabaseArea();
    void ConnectTreeAndDesigner();
    void RefreshRecentProjects();

    TMainMenu *FMenu = nullptr;
    std::unique_ptr<TCurrentObjects> FCurrent;
    std::unique_ptr<TProjectController> FProject;
    std::unique_ptr<TDesigner> FDesigner;
    std::unique_ptr<TGenerateHost> FGenerateHost;
    TGenerateController *FGeneration = nullptr;   // a child object of the window
    THistoryController *FHistory = nullptr;   // children of the window
    TSyncController *FSync = nullptr;
    std::unique_ptr<TDbTreeController> FDbTree;
    std::unique_ptr<TDatabaseTab> FDatabaseTab;
    std::unique_ptr<TOptionsHost> FOptionsHost;
    std::unique_ptr<TToolsSettings> FToolsSettings;
    std::unique_ptr<TReportImportHost> FReportHost;
    std::unique_ptr<TReportImport> FReportImport;
    class QTimer *Timer1 = nullptr;
    QHash<QString, std::function<void()>> FHandlers;
    std::function<TShellState()> FStateSource;
};
