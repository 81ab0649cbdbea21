// The main window's shell: commands, their enabling, navigation, the window's own
// keys, help and the toolbar layout.
#include "app/TMainForm.h"
#include "app/AboutBox.h"
#include "core/AppContext.h"
#include "app/MainMenu.h"
#include "core/SettingsStore.h"
#include "core/DialogService.h"
#include "widgets/WheelGuard.h"
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>

namespace {
// Version tag of the kept toolbar layout; a layout of another version is ignored.
constexpr int ToolbarLayoutVersion = 1;
const QString ToolbarLayoutKey = QStringLiteral("State");
const QString HomePageKey = QStringLiteral("HomePage");
}

void TMainForm::CreateCommands()
{
    FMenu = new TMainMenu(this);
    FMenu->Build(dpEditTag->widget(), dpViewTag->widget(), dpUserValues->widget());

    for (const QString &name : FMenu->ActionNames()) {
        QAction *a = FMenu->Action(name);
        connect(a, &QAction::triggered, this, [this, name] { RunCommand(name); });
    }

    // The commands this window carries out itself.
    FHandlers.insert(QStringLiteral("dxBarBtnDbs"), [this] { dxBarBtnDbsClick(); });
    FHandlers.insert(QStringLiteral("dxBarBtnCode"), [this] { dxBarBtnCodeClick(); });
    FHandlers.insert(QStringLiteral("dxBarBtnHTML"), [this] { dxBarBtnHTMLClick(); });
    FHandlers.insert(QStringLiteral("dxBarBtnSecu"), [this] { dxBarBtnSecuClick(); });
    FHandlers.insert(QStringLiteral("dxBarBtnShowTView"), [this] { dxBarBtnShowTViewClick(); });
    FHandlers.insert(QStringLiteral("HelpContentsItem"), [this] { HelpContentsItemClick(); });
    FHandlers.insert(QStringLiteral("dxBarBtnHPage"), [this] { dxBarBtnHPageClick(); });
    FHandlers.insert(QStringLiteral("HelpAbout"), [this] { HelpAbout(); });
    // Closing the window asks FormClose, which decides about the open project.
    FHandlers.insert(QStringLiteral("FileExit"), [this] { close(); });

    connect(FMenu->Menu(TMainMenu::mTools), &QMenu::aboutToShow, this, &TMainForm::ToolsMenuPopup);
    connect(FMenu->Menu(TMainMenu::mView), &QMenu::aboutToShow, this, &TMainForm::ViewMenuPopup);
    for (TMainMenu::TMenuId id : {TMainMenu::mProject, TMainMenu::mEdit, TMainMenu::mHelp})
        connect(FMenu->Menu(id), &QMenu::aboutToShow, this, [this, id] { ApplyCommandStates(TMainMenu::MenuCommandNames(id)); });
    connect(pcMain, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TMainForm::PageControl1Change);

    dpDatabase->installEventFilter(this);
    qApp->installEventFilter(this);
    // Lists, number boxes and sliders without the focus leave the wheel to the page
    // that holds them, in every window of the program.
    WheelGuard::Install();
    UpdateCommandStates();
}

QAction *TMainForm::Action(const QString &Name) const
{
    return FMenu ? FMenu->Action(Name) : nullptr;
}

void TMainForm::ConnectCommand(const QString &Name, std::function<void()> Handler)
{
    if (!Action(Name))
        return;
    FHandlers.insert(Name, std::move(Handler));
    ApplyCommandStates({Name});
}

bool TMainForm::RunCommand(const QString &Name)
{
    const auto it = FHandlers.constFind(Name);
    if (it == FHandlers.constEnd())
        return false;
    const auto handler = *it;   // a handler may replace itself
    handler();
    return true;
}

TShellState TMainForm::ShellState() const
{
    TShellState s;
    if (FStateSource) {
        s = FStateSource();
    } else {
        // Until the generator library reports more, an open project is one with a name.
        s.ProjectOpen = !FContext->ProjectName.isEmpty();
    }
    const bool grids = pcMain && pcMain->currentWidget() == tsGrids;
    const QWidget *tab = PageControl1 ? PageControl1->currentWidget() : nullptr;
    s.GridsPageOnTables = grids && tab == TabTables;
    s.GridsPageOnFields = grids && tab == TabFields;
    s.GridsPageOnCharts = grids && tab == TabCharts;
    return s;
}

void TMainForm::ApplyCommandStates(const QStringList &Names)
{
    if (!FMenu)
        return;
    const TShellState state = ShellState();
    for (const QString &name : Names) {
        QAction *a = FMenu->Action(name);
        if (!a)
            continue;
        a->setEnabled(IsCommandAvailable(name) && ShellRules::IsCommandEnabled(name, state));
        if (const auto down = ShellRules::CommandDownState(name, state); down && a->isCheckable())
            a->setChecked(*down);
    }
}

void TMainForm::UpdateCommandStates()
{
    if (FMenu)
        ApplyCommandStates(FMenu->ActionNames());
}

void TMainForm::ToolsMenuPopup()
{
    ApplyCommandStates(TMainMenu::MenuCommandNames(TMainMenu::mTools));
}

void TMainForm::ViewMenuPopup()
{
    ApplyCommandStates(TMainMenu::MenuCommandNames(TMainMenu::mView));
}

void TMainForm::PageControl1Change()
{
    ApplyCommandStates({QStringLiteral("dxBarBtnTableOptions"), QStringLiteral("dxBarBtnReportSettings"),
                        QStringLiteral("dxBarBtnMasterDetail"), QStringLiteral("dxBarBtnRelationships"),
                        QStringLiteral("dxBarBtnViewTag"), QStringLiteral("dxBarBtnEditTag")});
    const TShellState state = ShellState();
    if (state.GridsPageOnCharts && state.HasCurrentTable)
        emit LoadChartsRequested();
}

void TMainForm::ShowSettingsPage(QWidget *Tab)
{
    pcMain->setCurrentWidget(tsSettings);
    PageControl2->setCurrentWidget(Tab);
}

void TMainForm::dxBarBtnDbsClick()
{
    const bool wasShown = TabDatabase->isVisible();
    ShowSettingsPage(TabDatabase);
    // A tab that came into sight just now has filled itself already.
    if (wasShown || !TabDatabase->isVisible())
        emit DatabaseTabShowRequested();
}

void TMainForm::dxBarBtnCodeClick()
{
    ShowSettingsPage(TabASP);
}

void TMainForm::dxBarBtnHTMLClick()
{
    ShowSettingsPage(TabHTML);
}

void TMainForm::dxBarBtnSecuClick()
{
    ShowSettingsPage(TabSecurity);
}

void TMainForm::dxBarBtnShowTViewClick()
{
    dpDatabase->setVisible(Action(QStringLiteral("dxBarBtnShowTView"))->isChecked());
}

void TMainForm::dpDatabaseClose()
{
    for (const QString &name : {QStringLiteral("dxBarBtnDbs"), QStringLiteral("dxBarBtnShowTView")})
        if (QAction *a = Action(name); a && a->isCheckable())
            a->setChecked(false);
}

bool TMainForm::IsOwnWidget(const QWidget *Widget) const
{
    // This window and its panels, also floating ones; not the dialogs it owns.
    for (const QWidget *w = Widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
        if (w->isWindow() && !qobject_cast<const QDockWidget *>(w) && !qobject_cast<const QToolBar *>(w))
            return false;
    }
    return false;
}

bool TMainForm::FormShortCut(int Key, Qt::KeyboardModifiers Modifiers, QObject *Target)
{
    if (Key == Qt::Key_F3) {
        // Object properties, from the object tree or the tables grid only.
        bool inTreeOrGrid = false;
        for (auto *w = qobject_cast<QWidget *>(Target); w && !inTreeOrGrid; w = w->parentWidget())
            inTreeOrGrid = w == TreeView1 || w->objectName() == QLatin1String("tlTables");
        return inTreeOrGrid && RunCommand(QStringLiteral("dxBarBtnProperties"));
    }
    if (Key == Qt::Key_S && Modifiers == Qt::ControlModifier) {
        // Ctrl+S saves the open project as "&Save" does (the open editors flushed first).
        return ShellState().ProjectOpen && RunCommand(QStringLiteral("FileSave"));
    }
    if (Key == Qt::Key_F9 && ShellState().ProjectOpen) {
        // Ctrl+F9 generates the last selection, F9 all scripts; a failed run stays quiet.
        const QString name = (Modifiers & Qt::ControlModifier) ? QStringLiteral("dxBarBtnGenerateLast")
                                                               : QStringLiteral("dxBarBtnGenerateAll");
        try {
            return RunCommand(name);
        } catch (...) {
            return true;
        }
    }
    return false;
}

bool TMainForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == dpDatabase) {
        if (Event->type() == QEvent::Close)
            dpDatabaseClose();
        // Keep "&Database" in step with the panel however it was shown or hidden.
        if ((Event->type() == QEvent::Hide && dpDatabase->isHidden()) || Event->type() == QEvent::Show)
            if (QAction *a = Action(QStringLiteral("dxBarBtnShowTView")))
                a->setChecked(!dpDatabase->isHidden());
    }
    if (Event->type() == QEvent::KeyPress && Watched->isWidgetType()) {
        auto *key = static_cast<QKeyEvent *>(Event);
        const bool save = key->key() == Qt::Key_S && key->modifiers() == Qt::ControlModifier;
        if ((key->key() == Qt::Key_F3 || key->key() == Qt::Key_F9 || save) && IsOwnWidget(static_cast<QWidget *>(Watched))
            && FormShortCut(key->key(), key->modifiers(), Watched)) {
            key->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

bool TMainForm::OpenWithStarter(const QString &FileOrAddress)
{
    const QUrl url = ShellRules::StarterUrl(FileOrAddress);
    if (!url.isValid())
        return false;
    // A page no program could show is said, with its address.
    return FContext->Dialogs().OpenPage(url);
}

void TMainForm::OpenHelpFile(const QString &Page)
{
    FContext->Dialogs().OpenPage(ShellRules::HelpPageUrl(FContext->AppFolder, Page));
}

void TMainForm::HelpContentsItemClick()
{
    OpenHelpFile(QString());
}

void TMainForm::dxBarBtnHPageClick()
{
    QString address = FContext->Settings().ReadString(Sections::General, HomePageKey).trimmed();
    if (address.isEmpty())
        address = ShellRules::DefaultHomePage();
    OpenWithStarter(address);
}

void TMainForm::HelpAbout()
{
    TAboutBox box(QStringLiteral("Velobrix v") + FContext->ProgramVersion, this);
    box.exec();
}

bool TMainForm::LoadToolbarLayout()
{
    const QByteArray state = FContext->Settings().ReadValue(Sections::Menu, ToolbarLayoutKey).toByteArray();
    if (state.isEmpty())
        return false;
    // Only the toolbars and the places of the panels come back; which panels show
    // is decided by start-up.
    QList<QPair<QDockWidget *, bool>> docks;
    for (QDockWidget *d : findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
        docks.append({d, !d->isHidden()});
    const bool ok = restoreState(state, ToolbarLayoutVersion);
    // A row of its own that the window made for "Commands" is the window's to undo.
    if (ok && FMenu && FMenu->tbCommands)
        FToolbarRowBroken = toolBarBreak(FMenu->tbCommands);
    for (const auto &d : docks)
        d.first->setVisible(d.second);
    if (QAction *a = Action(QStringLiteral("dxBarBtnShowTView")))
        a->setChecked(!dpDatabase->isHidden());
    return ok;
}

void TMainForm::SaveToolbarLayout()
{
    TSettingsStore &settings = FContext->Settings();
    settings.WriteValue(Sections::Menu, ToolbarLayoutKey, saveState(ToolbarLayoutVersion));
    settings.Sync();
}

void TMainForm::FitToolbarRows()
{
    QToolBar *first = FMenu ? FMenu->tbProject : nullptr;
    QToolBar *second = FMenu ? FMenu->tbCommands : nullptr;
    if (!first || !second || toolBarArea(first) != Qt::TopToolBarArea || toolBarArea(second) != Qt::TopToolBarArea
        || first->isFloating() || second->isFloating() || first->isHidden() || second->isHidden())
        return;
    const bool broken = toolBarBreak(second);
    // A row the user made is left alone; only the break made here comes and goes.
    if (broken && !FToolbarRowBroken)
        return;
    const int spacing = layout() ? layout()->spacing() : 0;
    const int margins = layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right() : 0;
    const bool fits = first->sizeHint().width() + second->sizeHint().width() + spacing + margins <= width();
    if (!fits && !broken) {
        insertToolBarBreak(second);
        FToolbarRowBroken = true;
    } else if (fits && broken) {
        removeToolBarBreak(second);
        FToolbarRowBroken = false;
    }
}

void TMainForm::resizeEvent(QResizeEvent *Event)
{
    QMainWindow::resizeEvent(Event);
    FitToolbarRows();
}

void TMainForm::RepackToolbarRows()
{
    FToolbarRowsRepacked = true;
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    if (layout())
        layout()->activate();
    QList<QToolBar *> top;
    for (QToolBar *tb : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly))
        if (toolBarArea(tb) == Qt::TopToolBarArea && !tb->isFloating())
            top << tb;
    // Rows by position, toolbars of a row from left to right.
    std::stable_sort(top.begin(), top.end(), [](const QToolBar *a, const QToolBar *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QList<QList<QToolBar *>> rows;
    for (QToolBar *tb : top) {
        if (rows.isEmpty() || (toolBarBreak(tb) || tb->y() != rows.last().first()->y()))
            rows.append(QList<QToolBar *>());
        rows.last().append(tb);
    }
    // Every row after the first is laid again from the left edge, in its order.
    QList<QPair<QToolBar *, bool>> moved;
    for (int r = 1; r < rows.size(); ++r)
        for (QToolBar *tb : rows.at(r)) {
            moved.append({tb, !tb->isHidden()});
            removeToolBar(tb);
        }
    int index = 0;
    for (int r = 1; r < rows.size(); ++r) {
        addToolBarBreak(Qt::TopToolBarArea);
        for (int i = 0; i < rows.at(r).size(); ++i, ++index) {
            addToolBar(Qt::TopToolBarArea, moved.at(index).first);
            moved.at(index).first->setVisible(moved.at(index).second);
        }
    }
    setUpdatesEnabled(updates);
}
