#pragma once
#include <QMainWindow>
#include <QStringList>

class QTabWidget;
class QSplitter;
class QTreeView;
class QLabel;
class QComboBox;
class QDockWidget;
class TAppContext;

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
    QSplitter *MainSplitter = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;

private:
    void CreateWidgets();
    void FillDbTypeList();
    QDockWidget *AddDock(const QString &Name, const QString &Caption, Qt::DockWidgetArea Area);

    TAppContext *FContext;
    QLabel *FStatusPanels[4] = {};
    bool FDestroyed = false;
};
