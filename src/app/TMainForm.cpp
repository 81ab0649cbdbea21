#include "app/TMainForm.h"
#include <QToolBar>
#include "widgets/PropertyGrid.h"
#include "core/BackgroundWork.h"
#include "relations/RelationsHost.h"
#include "relations/RelationshipsPanel.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "app/ProjectController.h"
#include "core/SettingsStore.h"
#include "core/Startup.h"
#include "app/Designer.h"
#include "designer/Captions.h"
#include "designer/LookupTablePanel.h"
#include "designer/TagPanels.h"
#include "code/CodeHost.h"
#include "generate/GenerateController.h"
#include "generate/GenerateHost.h"
#include "generate/TemplateUpdateHost.h"
#include "database/DatabaseTab.h"
#include "options/OptionsHost.h"
#include "menus/MenuEditorHost.h"
#include "options/ProjectOptionsHost.h"
#include "themes/ThemesHost.h"
#include "options/ToolsSettings.h"
#include "reports/ReportImport.h"
#include "reports/ReportImportHost.h"
#include "security/SecurityHost.h"
#include "widgets/DbTree.h"
#include "genlib/KXP.h"
#include "genlib/EngineStatement.h"
#include "genlib/SchemaLoader.h"
#include "genlib/ServerWatch.h"
#include "core/DialogService.h"
#include "widgets/ImageList.h"
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeWidget>
#include <QTimer>
#include <QCloseEvent>
#include <utility>
#include <QSignalBlocker>
#include <QComboBox>
#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QScrollArea>
#include <QVBoxLayout>

TMainForm::TMainForm(TAppContext *Context, QWidget *Parent)
    : QMainWindow(Parent), FContext(Context)
{
    setObjectName(QStringLiteral("MainForm"));
    FNodeAhead = std::async(std::launch::async, AskNodeAhead(FContext->Settings()));
    CreateWidgets();
    CreateCommands();
}

TMainForm::~TMainForm()
{
    // A window still shown hides first, as a closed one did: hiding runs the
    // handlers of its docks and resizes its grids, which need the controllers that
    // go below and the window itself (not the bare widget left after this body).
    hide();
    qApp->removeEventFilter(this);
    // The library outlives the window: it tells the window's tree of no more reads.
    if (FContext && FContext->GeneratorApp)
        FContext->GeneratorApp->SetTableLoadWatcher({});
    FormDestroy();
    // The generation controller watches the window's tabs through its host: it goes
    // before the host and the widgets.
    delete FGeneration;
    FGeneration = nullptr;
    // The relationships panel uses its host: both go before the widgets.
    if (dpRelationships)
        dpRelationships->disconnect(this);
    delete FRelationsPanel;
    FRelationsPanel = nullptr;
    FRelationsHost.reset();
}

static QWidget *AddPage(QTabWidget *Tabs, const QString &Name, const QString &Caption)
{
    auto *page = new QWidget(Tabs);
    page->setObjectName(Name);
    new QVBoxLayout(page);
    Tabs->addTab(page, Caption);
    return page;
}

QDockWidget *TMainForm::AddDock(const QString &Name, const QString &Caption, Qt::DockWidgetArea Area)
{
    auto *dock = new QDockWidget(Caption, this);
    dock->setObjectName(Name);
    auto *site = new QWidget(dock);
    auto *layout = new QVBoxLayout(site);
    layout->setContentsMargins(0, 0, 0, 0);
    dock->setWidget(site);
    addDockWidget(Area, dock);
    return dock;
}

void TMainForm::CreateWidgets()
{
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsSettings = AddPage(pcMain, QStringLiteral("tsSettings"), tr("Settings"));
    tsGrids = AddPage(pcMain, QStringLiteral("tsGrids"), tr("Grids"));
    tsInvisible = AddPage(pcMain, QStringLiteral("tsInvisible"), QString());

    PageControl2 = new QTabWidget(tsSettings);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    tsSettings->layout()->addWidget(PageControl2);
    TabDatabase = AddPage(PageControl2, QStringLiteral("TabDatabase"), tr("Database"));
    TabGenerate = AddPage(PageControl2, QStringLiteral("TabGenerate"), tr("Generate"));
    TabHTML = AddPage(PageControl2, QStringLiteral("TabHTML"), tr("HTML"));
    TabSecurity = AddPage(PageControl2, QStringLiteral("TabSecurity"), tr("Security"));
    TabASP = AddPage(PageControl2, QStringLiteral("TabASP"), tr("ASP.NET"));
    {
        auto *scroll = new QScrollArea(TabASP);
        scroll->setObjectName(QStringLiteral("sbASP"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // Its width does not change as pages are added and the bar would come.
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        TabASP->layout()->setContentsMargins(0, 0, 0, 0);
        TabASP->layout()->addWidget(scroll);
        TabASPBody = new QWidget(scroll);
        TabASPBody->setObjectName(QStringLiteral("TabASPBody"));
        new QVBoxLayout(TabASPBody);
        scroll->setWidget(TabASPBody);
    }
    pcHTML = new QTabWidget(TabHTML);
    pcHTML->setObjectName(QStringLiteral("pcHTML"));
    TabHTML->layout()->addWidget(pcHTML);
    TabHTMLGeneral = AddPage(pcHTML, QStringLiteral("TabHTMLGeneral"), tr("General"));

    cbDbType = new QComboBox(TabDatabase);
    cbDbType->setObjectName(QStringLiteral("cbDbType"));
    TabDatabase->layout()->addWidget(cbDbType);
    static_cast<QVBoxLayout *>(TabDatabase->layout())->addStretch();

    PageControl1 = new QTabWidget(tsGrids);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsGrids->layout()->addWidget(PageControl1);
    TabTables = AddPage(PageControl1, QStringLiteral("TabTables"), tr("Tables"));
    TabFields = AddPage(PageControl1, QStringLiteral("TabFields"), tr("Fields"));
    TabTable = AddPage(PageControl1, QStringLiteral("TabTable"), tr("Table"));
    TabCharts = AddPage(PageControl1, QStringLiteral("TabCharts"), tr("Charts"));
    TabCode = AddPage(PageControl1, QStringLiteral("TabCode"), tr("Code"));
    TabUnsupportedFields = AddPage(PageControl1, QStringLiteral("TabUnsupportedFields"), tr("Unsupported Fields"));
    pcChart = new QTabWidget(TabCharts);
    pcChart->setObjectName(QStringLiteral("pcChart"));
    TabCharts->layout()->addWidget(pcChart);
    tsChartGeneral = AddPage(pcChart, QStringLiteral("tsChartGeneral"), tr("General"));

    setCentralWidget(pcMain);

    // The database panel holds the object tree.
    dpDatabase = new QDockWidget(tr("Database"), this);
    dpDatabase->setObjectName(QStringLiteral("dpDatabase"));
    TreeView1 = new QTreeView(dpDatabase);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    dpDatabase->setWidget(TreeView1);
    addDockWidget(Qt::LeftDockWidgetArea, dpDatabase);
    resizeDocks({dpDatabase}, {260}, Qt::Horizontal);

    dpEditTag = AddDock(QStringLiteral("dpEditTag"), tr("Edit Tag"), Qt::RightDockWidgetArea);
    dpViewTag = AddDock(QStringLiteral("dpViewTag"), tr("View Tag"), Qt::RightDockWidgetArea);
    dpLookupTable = AddDock(QStringLiteral("dpLookupTable"), tr("Lookup Table"), Qt::RightDockWidgetArea);
    dpUserValues = AddDock(QStringLiteral("dpUserValues"), tr("User Values"), Qt::RightDockWidgetArea);
    dpRelationships = AddDock(QStringLiteral("dpRelationships"), tr("Master/Detail"), Qt::BottomDockWidgetArea);
    resizeDocks({dpEditTag}, {280}, Qt::Horizontal);

    for (int i = 0; i < 4; ++i) {
        FStatusIcons[i] = new QLabel(this);
        FStatusIcons[i]->setObjectName(QStringLiteral("StatusIcon%1").arg(i));
        FStatusIcons[i]->hide();
        statusBar()->addWidget(FStatusIcons[i]);
        FStatusPanels[i] = new QLabel(this);
        FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Object names and the update service's sentences are shown as they are, never as markup.
        FStatusPanels[i]->setTextFormat(Qt::PlainText);
        statusBar()->addWidget(FStatusPanels[i], i == 3 ? 1 : 0);
    }
    resize(1100, 720);
}

void TMainForm::SetStatusText(int Panel, const QString &Text)
{
    if (Panel >= 0 && Panel < 4)
        FStatusPanels[Panel]->setText(Text);
}

void TMainForm::SetStatusImage(int Panel, int ImageIndex)
{
    if (Panel < 0 || Panel >= 4)
        return;
    FStatusIcons[Panel]->setProperty("ImageIndex", ImageIndex);
    if (ImageIndex < 0) {
        FStatusIcons[Panel]->clear();
        FStatusIcons[Panel]->hide();
    } else {
        FStatusIcons[Panel]->setPixmap(ImageListIcon(ImageIndex).pixmap(16, 16));
        FStatusIcons[Panel]->show();
    }
}

int TMainForm::StatusImage(int Panel) const
{
    return (Panel >= 0 && Panel < 4) ? FStatusIcons[Panel]->property("ImageIndex").toInt() : -1;
}

QString TMainForm::StatusText(int Panel) const
{
    return (Panel >= 0 && Panel < 4) ? FStatusPanels[Panel]->text() : QString();
}

void TMainForm::FormCreate()
{
    TAppContext &ctx = *FContext;
    TSettingsStore &settings = ctx.Settings();
    // 1. Caption and the shared texts.
    setWindowTitle(ctx.Title);
    ctx.Dialogs().SetApplicationTitle(ctx.Title);
    // 2. Initial pages.
    pcHTML->setCurrentWidget(TabHTMLGeneral);
    PageControl1->setCurrentWidget(TabTables);
    PageControl2->setCurrentWidget(TabDatabase);
    // 4. Fixed tables and the chart types.
    ctx.FillDateFormats();
    ctx.RegisterChartTypes();
    // 8. Validation types; the object list starts empty.
    ctx.FillValidationTypes();
    ctx.ProjectObjects.Clear();
    // 9. Pages and docks.
    pcMain->tabBar()->hide();
    pcMain->setCurrentWidget(tsSettings);
    dpEditTag->show();
    dpViewTag->show();
    dpLookupTable->hide();
    dpUserValues->hide();
    dpRelationships->show();
    // The window's position and size of the last run; centred on the first.
    setMinimumWidth(500);
    // Only position and size: which panels show is start-up's decision.
    const QByteArray geometry = settings.ReadValue(PlacementKeys::MainForm, QStringLiteral("Geometry")).toByteArray();
    FFirstRun = geometry.isEmpty() || !restoreGeometry(geometry);
    if (FFirstRun) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // 10. Grid row heights are never kept between runs; the toolbar layout is.
    settings.DeleteValue(Sections::Tables, QStringLiteral("DefaultRowHeight"));
    settings.DeleteValue(Sections::Fields, QStringLiteral("DefaultRowHeight"));
    FToolbarLayoutRestored = LoadToolbarLayout();
    // 11. Application folder.
    ctx.AppFolder = AppFolderFromSettings(settings);
    // 12. node.js (asked ahead since the window was constructed).
    if (FNodeAhead.valid())
        FNodeAhead.wait();
    ctx.NodeFolder = FindNodePath(ctx.AppFolder, settings);
    if (!ctx.NodeFolder.isEmpty()) {
        const QString nodeError = NodeStartupError(ctx.NodeFolder);
        if (!nodeError.isEmpty())
            ctx.Dialogs().ShowError(nodeError);
    }
    // 14. First run: no toolbar layout kept yet.
    if (!settings.SectionExists(Sections::Menu))
        RepackToolbarRows();
    // 15. The code base the events editor works from.
    LoadCodebaseAtStart();
    // 18. The generator library.
    ctx.GeneratorApp = std::make_unique<KXP>();
    EngineStatement::SetDeadlineMs(TGeneralSettings(settings).StatementTimeout() * 1000);
    SetViewTypingDeadlineMs(TGeneralSettings(settings).ViewTypingTimeout() * 1000);
    ServerWatch::SetConnectSeconds(TGeneralSettings(settings).ConnectTimeout());
    ctx.GeneratorProject = ctx.GeneratorApp->Project();
    CreateControllers();
    CreateDatabaseArea();
    CreateDesigner();
    CreateTagPanels();
    CreateTableTab();
    CreateRelations();
    ConnectTreeAndDesigner();
    CreateGeneration();
    CreateHistoryAndSync();
    CreateServices();
    CreateSystemTableCommands();
    CreateLinkTableCommands();
    CreateExtensionCommands();
    CreateViewCommands();
    CreateCodeArea();
    // The events tree, built once from the code base.
    LoadEventTree();
    CreateTemplateUpdate();
    CreateMenuEditor();
    CreateOptions();
    CreateProjectOptions();
    CreateHtmlArea();
    CreateReports();
    CreateDialogCommands();
    CreateSecurity();
    CreateObjectCommands();
    ConnectFieldsGridServices();
    CreateLanguages();
    // 19. Database types.
    FillDbTypeList();
    UpdateMainCaption();
    UpdateCommandStates();
    if (FFirstRun)
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            ApplyFirstRunPlacement(screen->availableGeometry());
    LoadSplitterPositions();
    HoldFloatingDocks();
    FCreated = true;
    // 23. The template-update check, when the machine is online.
    StartTemplateCheckOnStart();
}

void TMainForm::HoldFloatingDocks()
{
    if (isVisible())
        return;
    for (QDockWidget *d : findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!d->isFloating() || d->isHidden())
            continue;
        // Taken down unseen: its handlers run when it shows after the window.
        const QSignalBlocker block(d);
        d->hide();
        FFloatingDocksAfterShow.append(d);
    }
}

void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (!FFloatingDocksAfterShow.isEmpty())
        QTimer::singleShot(0, this, [this] { ShowFloatingDocks(); });
}

void TMainForm::ShowFloatingDocks()
{
    const QList<QPointer<QDockWidget>> docks = std::exchange(FFloatingDocksAfterShow, {});
    for (const QPointer<QDockWidget> &d : docks)
        if (d && d->isFloating()) {
            d->show();
            d->raise();
        }
}

void TMainForm::ApplyFirstRunPlacement(const QRect &Available)
{
    // Most of the available area, centred; a screen smaller than the built-in size keeps
    // that size (the window manager fits it).
    if (Available.width() >= width() && Available.height() >= height()) {
        const QSize frameExtra = frameGeometry().size() - geometry().size();
        // Small screens give the window their whole width: the docks need it.
        const int share = Available.width() < 1600 ? 10 : 9;
        const QSize size(qMax(width(), Available.width() * share / 10 - frameExtra.width()),
                         qMax(height(), Available.height() * 9 / 10 - frameExtra.height()));
        resize(size.boundedTo(Available.size() - frameExtra));
    }
    QRect frame = frameGeometry();
    frame.moveCenter(Available.center());
    move(frame.topLeft());
    // The object tree: room for the names of a typical database's tables and views
    // three levels down.
    const QFontMetrics fm(TreeView1->font());
    const int tree = TreeView1->indentation() * 3 + TreeView1->iconSize().width() + 16
                     + fm.horizontalAdvance(QStringLiteral("PlaylistTrack_InvoiceLine")) + 2 * TreeView1->frameWidth()
                     + TreeView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 10;
    // The field panels: their grids' captions whole beside a value. Their tool bars
    // take a second row where one row of buttons is wider; each button stays whole.
    int panels = 0;
    QList<TPropertyGrid *> grids;
    if (FTagPanels) {
        grids << FTagPanels->vgEditTag << FTagPanels->vgViewTag;
        for (QToolBar *bar : {FTagPanels->tbEditTag, FTagPanels->tbViewAs})
            if (bar)
                panels = qMax(panels, bar->minimumSizeHint().width() + 8);
    }
    if (FLookupTablePanel)
        grids << FLookupTablePanel->vgLookupTable;
    for (TPropertyGrid *g : grids) {
        // The caption column as wide as its captions, the values taking the rest.
        g->setColumnWidth(0, g->CaptionWidthNeeded());
        panels = qMax(panels, g->WidthNeeded());
    }
    resizeDocks({dpDatabase}, {qMax(260, tree)}, Qt::Horizontal);
    resizeDocks({dpEditTag}, {qMax(280, panels + 6)}, Qt::Horizontal);
    // Master/Detail: its tool bar, its header and two relationships (name and join
    // preview each) whole.
    if (dpRelationships && FRelationsPanel) {
        QTreeWidget *grid = FRelationsPanel->tvRelationship;
        const int row = 2 * grid->fontMetrics().lineSpacing() + 8;
        const int height = FRelationsPanel->Toolbar->sizeHint().height() + grid->header()->sizeHint().height() + 2 * row
                           + 2 * grid->frameWidth() + dpRelationships->fontMetrics().height() + 12;
        resizeDocks({dpRelationships}, {height}, Qt::Vertical);
    }
}

void TMainForm::SaveMainFormPlacement()
{
    TSettingsStore &settings = FContext->Settings();
    settings.WriteValue(PlacementKeys::MainForm, QStringLiteral("Geometry"), saveGeometry());
    // The splitters: the field-setup panels' width beside the grids, and the HTML tab's
    // pages against its preview.
    if (dpEditTag && dpEditTag->width() > 0)
        settings.WriteInteger(PlacementKeys::FieldSetupSplitter, QStringLiteral("Width"), dpEditTag->width());
    if (auto *html = findChild<QSplitter *>(QStringLiteral("spHTML")))
        settings.WriteValue(PlacementKeys::HtmlSplitter, QStringLiteral("State"), html->saveState());
}

void TMainForm::LoadSplitterPositions()
{
    TSettingsStore &settings = FContext->Settings();
    const int width = settings.ReadInteger(PlacementKeys::FieldSetupSplitter, QStringLiteral("Width"), 0);
    if (width > 0)
        resizeDocks({dpEditTag, dpViewTag, dpLookupTable, dpUserValues}, {width, width, width, width}, Qt::Horizontal);
    const QByteArray state = settings.ReadValue(PlacementKeys::HtmlSplitter, QStringLiteral("State")).toByteArray();
    if (auto *html = findChild<QSplitter *>(QStringLiteral("spHTML")); html && !state.isEmpty()) {
        html->restoreState(state);
        // Once the window is laid out, so that its first sizing does not spread the panes anew.
        QTimer::singleShot(0, html, [html, state] { html->restoreState(state); });
    }
}

void TMainForm::LoadCodebaseAtStart()
{
    TAppContext &ctx = *FContext;
    ctx.Codebase.reset();
    const QString file = ctx.AppFolder + QStringLiteral("src/aspnetcodebase.xml");
    auto codebase = std::make_shared<IXMLVelobrixcodebaseType>();
    QString error;
    if (!LoadCodebase(file, *codebase, error)) {
        // Start-up goes on without it; the events editor then offers nothing.
        ctx.Dialogs().ShowError(error);
        return;
    }
    ctx.Codebase = std::move(codebase);
}

void TMainForm::FillDbTypeList()
{
    cbDbType->clear();
    cbDbType->addItems(OfferedDbTypes(FContext->DbClients));
    cbDbType->setCurrentIndex(0);
    if (FDatabaseTab)
        FDatabaseTab->TabDatabaseShow();
}

void TMainForm::FormShow(const QStringList &Arguments)
{
    pcChart->setCurrentWidget(tsChartGeneral);
    PageControl2->setCurrentWidget(TabDatabase);
    PageControl1Change();
    if (FProject)
        FProject->OpenFromCommandLine(Arguments);
}

bool TMainForm::FormClose()
{
    return !FProject || FProject->CloseProj(true);
}

void TMainForm::FormDestroy()
{
    if (FDestroyed)
        return;
    FDestroyed = true;
    if (FCreated) {
        SaveToolbarLayout();
        SaveMainFormPlacement();
    }
    FContext->ProjectObjects.Clear();
    FContext->GeneratorProject = nullptr;
    FContext->GeneratorApp.reset();
}

void TMainForm::closeEvent(QCloseEvent *Event)
{
    // A load waiting for its result keeps the window: the project is in use.
    if (TBackgroundWork::Busy()) {
        Event->ignore();
        return;
    }
    if (FormClose()) {
        if (FCreated)
            SaveMainFormPlacement();
        Event->accept();
    }
    else
        Event->ignore();
}

void TMainForm::UpdateMainCaption()
{
    const TAppContext &ctx = *FContext;
    QString caption = ctx.Title;
    if (!ctx.ProjectName.isEmpty()) {
        caption += QStringLiteral(" - ") + ctx.ProjectName;
        if (!ctx.ProjectFileName.isEmpty())
            caption += QStringLiteral(" [") + QFileInfo(ctx.ProjectFileName).fileName() + QLatin1Char(']');
    }
    setWindowTitle(caption);
}
