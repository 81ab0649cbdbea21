// The Table tab: "Table Options" and "Table-specific Options" docks over the current
// object, the button that shows the table-specific options, and the command that
// opens the global page options. The docks and the global page options are built
// the first time their pages show or they are asked for.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "app/MainMenu.h"
#include "designer/TableColumnEditors.h"
#include "core/AppContext.h"
#include "designer/GlobalPageOptions.h"
#include "designer/TableInspector.h"
#include "designer/TableOrder.h"
#include "core/CurrentObjects.h"
#include "genlib/KXP.h"
#include "designer/TablesGridController.h"
#include "widgets/BuildWhenShown.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QDockWidget>
#include <QLayout>
#include <QMainWindow>
#include <QTabWidget>
#include <QToolBar>
#include <memory>

void TMainForm::CreateTableTab()
{
    TabTable->layout()->setContentsMargins(0, 0, 0, 0);
    // The inspector and its docks are built the first time the tab shows or the
    // inspector is asked for; until then there is nothing to load, name or set.
    new TBuildWhenShown(TabTable, [this] { TableInspector(); });
    auto previous = FDesigner->LoadTableOptionsHook;
    FDesigner->LoadTableOptionsHook = [this, previous] {
        if (FTableInspector)
            FTableInspector->LoadTableOptions();
        if (previous)
            previous();
    };
    FDesigner->TableInspectorNameHook = [this] { return FTableInspector ? FTableInspector->InspectorName() : QString(); };
    FDesigner->TableInspectorGenerateHook = [this](bool Value) {
        if (FTableInspector)
            FTableInspector->SetGenerate(Value);
    };
    // The Filter and Sort rows edit through the same editors as the tables grid's
    // cells, and those editors show their result in the inspector's row too.
    FDesigner->SetTableInspectorEditValueHook = [this](const QString &Row, const QString &Text) {
        TPropRow *row = FTableInspector ? FTableInspector->vgTable()->Row(Row) : nullptr;
        if (!row)
            return false;
        FTableInspector->vgTable()->SetValue(row, Text);
        return true;
    };

    ConnectCommand(QStringLiteral("dxBarBtnTableOptions"), [this] { dxBarBtnTableOptionsClick(); });
    if (QAction *a = Action(QStringLiteral("dxBarBtnTableOptions")); a && a->isCheckable()) {
        a->setChecked(true);
        // The button stands above the tables grid, on the page where it is enabled, so
        // a dock closed with its close button can be shown again.
        if (FMenu) {
            QToolBar *bar = FMenu->AddPanelToolbar(TabTables, QStringLiteral("tbTableOptions"), tr("Table-specific Options"));
            bar->addAction(a);
            // So does "Relation&ships" for the Master/Detail dock.
            if (QAction *r = Action(QStringLiteral("dxBarBtnRelationships")); r && r->isCheckable())
                bar->addAction(r);
        }
    }

    // The global page options are built the first time the ASP.NET page shows.
    new TBuildWhenShown(TabASP, [this] { EnsureGlobalPageOptionsPage(); });
    ConnectCommand(QStringLiteral("dxBarBtnScriptListOption"), [this] { dxBarBtnScriptListOptionClick(); });
}

TTableInspector *TMainForm::TableInspector()
{
    if (!FTableInspector)
        BuildTableTab();
    return FTableInspector;
}

void TMainForm::BuildTableTab()
{
    // The tab holds its own dock site, so its panels dock inside the page.
    FTableDockSite = new QMainWindow(TabTable);
    FTableDockSite->setObjectName(QStringLiteral("TableDockSite"));
    FTableDockSite->setWindowFlags(Qt::Widget);
    FTableDockSite->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    auto *centre = new QWidget(FTableDockSite);
    centre->setMaximumWidth(0);
    FTableDockSite->setCentralWidget(centre);

    dpTable = new QDockWidget(tr("Table Options"), FTableDockSite);
    dpTable->setObjectName(QStringLiteral("dpTable"));
    dpTable->setFeatures(QDockWidget::DockWidgetMovable);
    auto *vgTable = new TPropertyGrid(dpTable);
    dpTable->setWidget(vgTable);
    FTableDockSite->addDockWidget(Qt::LeftDockWidgetArea, dpTable);

    dpTableOptions = new QDockWidget(tr("Table-specific Options"), FTableDockSite);
    dpTableOptions->setObjectName(QStringLiteral("dpTableOptions"));
    dpTableOptions->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    auto *vgTableOptions = new TPropertyGrid(dpTableOptions);
    dpTableOptions->setWidget(vgTableOptions);
    FTableDockSite->addDockWidget(Qt::RightDockWidgetArea, dpTableOptions);
    // The dock shows exactly while its button is down, also when the button was
    // released before the tab was built.
    if (QAction *a = Action(QStringLiteral("dxBarBtnTableOptions")); a && a->isCheckable() && !a->isChecked())
        dpTableOptions->hide();

    FTableInspector = new TTableInspector(*FContext, *FCurrent, *FDesigner, FDesigner->Tables()->Model(), vgTable,
                                          vgTableOptions, this);
    TTableColumnEditors *editors = FDesigner->TableEditors();
    connect(FTableInspector, &TTableInspector::FilterEditorRequested, this,
            [editors](const QString &) { editors->colFilterPropertiesButtonClick(); });
    connect(FTableInspector, &TTableInspector::SortEditorRequested, this,
            [editors](const QString &) { editors->colTableSortPropertiesButtonClick(); });
    connect(FTableInspector, &TTableInspector::CaptionEditorRequested, this, [this](int Id) { ShowPropertyEditor(Id); });
    // Closing the dock releases the button.
    connect(dpTableOptions, &QDockWidget::visibilityChanged, this, [this](bool) {
        if (QAction *a = Action(QStringLiteral("dxBarBtnTableOptions")); a && a->isCheckable() && !FDestroyed)
            a->setChecked(!dpTableOptions->isHidden());
    });
    PlaceLatePage(TabTable, FTableDockSite);
    // The two docks share the page's width 3 : 2, the inspector no wider than it needs
    // where the page is too narrow for both. The sizes are pixels, given once both docks
    // are seen on the page at its width: now, as the page first shows, or as the
    // table-specific options first open when they were closed until then.
    const auto sized = std::make_shared<bool>(false);
    const auto SizeDocks = [this, sized] {
        if (*sized || !FTableDockSite->isVisible() || dpTableOptions->isHidden())
            return;
        *sized = true;
        // Each grid's captions whole where the page is wide enough for both.
        const int width = FTableDockSite->width();
        // The inspector's values are check boxes, numbers and short texts; the options
        // show their lists' choices ("NumericPage", "Single column") whole.
        // The two columns fill the grid: it never scrolls sideways.
        for (TPropertyGrid *grid : {FTableInspector->vgTable(), FTableInspector->vgTableOptions()}) {
            grid->SetMinValueWidth(grid == FTableInspector->vgTableOptions() ? qMax(60, grid->ValueWidthNeeded()) : 60);
            grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        const int table = FTableInspector->vgTable()->WidthNeeded() + 8;
        const int options = FTableInspector->vgTableOptions()->WidthNeeded() + 8;
        int left = width * 3 / 5;
        if (table + options <= width)
            left = qBound(table, left, width - options);
        else
            // Short of room, the inspector keeps what it needs and the options take the rest.
            left = qMin(table, left);
        FTableDockSite->resizeDocks({dpTable, dpTableOptions}, {left, width - left}, Qt::Horizontal);
    };
    // The same state as if it had followed the object selection from the start; the
    // docks are sized to the rows as they show the object.
    FTableInspector->LoadTableOptions();
    SizeDocks();
    connect(dpTableOptions, &QDockWidget::visibilityChanged, this, [SizeDocks](bool Visible) {
        if (Visible)
            SizeDocks();
    });
}

void TMainForm::dxBarBtnTableOptionsClick()
{
    TableInspector();
    QAction *a = Action(QStringLiteral("dxBarBtnTableOptions"));
    const bool down = !a || !a->isCheckable() || a->isChecked();
    dpTableOptions->setVisible(down);
    if (down)
        dpTableOptions->raise();
}

void TMainForm::EnsureGlobalPageOptionsPage()
{
    if (FGlobalPageOptions)
        return;
    auto *pcOptions = TabASPBody->findChild<QTabWidget *>(QStringLiteral("pcOptions"));
    if (!pcOptions) {
        pcOptions = new QTabWidget(TabASPBody);
        pcOptions->setObjectName(QStringLiteral("pcOptions"));
        PlaceLatePage(TabASPBody, pcOptions);
    }
    FGlobalPageOptions = new TGlobalPageOptions(*FContext, pcOptions);
    pcOptions->addTab(FGlobalPageOptions, tr("Page Options (Global)"));

}

void TMainForm::dxBarBtnScriptListOptionClick()
{
    EnsureGlobalPageOptionsPage();
    if (pcMain->currentWidget() != tsSettings || PageControl2->currentWidget() != TabASP)
        dxBarBtnCodeClick();
    if (auto *pcOptions = qobject_cast<QTabWidget *>(FGlobalPageOptions->parentWidget()
                                                         ? FGlobalPageOptions->parentWidget()->parentWidget()
                                                         : nullptr))
        pcOptions->setCurrentWidget(FGlobalPageOptions);
    // The tab header above the page shows too.
    QWidget *tabs = FGlobalPageOptions->parentWidget() ? FGlobalPageOptions->parentWidget()->parentWidget() : nullptr;
    ShowOnAspPage(qobject_cast<QTabWidget *>(tabs) ? tabs : FGlobalPageOptions);
    FGlobalPageOptions->Load();
}

void TDesigner::UpdateTreeViewOrder(const QString &AType)
{
    KXP *app = FForm.Context()->GeneratorApp.get();
    TBookmarkGuard bookmark(*FForm.Current());
    TFlagGuard suppressed(FState.TreeChangeSuppressed);
    KXPTable *table = FForm.Current()->GetCurrentTable();
    const QString field = table && AType == QLatin1String("FIELD") ? table->Fields()->CurrentName() : QString();
    ::UpdateTreeViewOrder(FForm.TreeView1, app ? app->Database() : nullptr, table, AType);
    // The current field's node stays the tree's current node.
    if (!field.isEmpty())
        SelectFieldNode(table->TblName(), field);
}
