/*
 * Holds the main window's commands as one table and makes its menus and toolbars from it. Build
 * turns each table entry into a QAction, then resolves the names in the menu and toolbar layouts
 * to those actions, so a command that stands in both a menu and a bar is one shared object with
 * one state. The actions must therefore exist before a layout is walked. Building the Project menu
 * also fixes the place where SetRecentProjects later inserts its entries, so Build has to run
 * before it.
 */
#include "app/MainMenu.h"
#include "widgets/ImageList.h"
#include "widgets/WrapToolBar.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

// Stands between command names in the layout lists, so no command may have this name.
const QString TMainMenu::Separator = QStringLiteral("|");
// Marks the place of the recent entries in the Project layout and is also the object name of the
// hidden marker action made for it.
const QString TMainMenu::RecentProjects = QStringLiteral("MRUList");

namespace {

// The caption as plain text: "&&" becomes "&", other "&" go, a trailing "..." goes.
QString PlainCaption(const QString &Caption)
{
    // For example, "S&cripts && Stylesheets" becomes "Scripts & Stylesheets", and "Save &As..."
    // becomes "Save As".
    QString t;
    for (int i = 0; i < Caption.size(); ++i) {
        if (Caption.at(i) == QLatin1Char('&')) {
            // The bounds test comes first, so an ampersand at the very end is simply dropped. For
            // a pair, the extra step over the second character keeps it from being read as the
            // start of another pair.
            if (i + 1 < Caption.size() && Caption.at(i + 1) == QLatin1Char('&')) {
                t += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        t += Caption.at(i);
    }
    // Only one group of three dots at the end is cut; dots elsewhere in the caption stay.
    if (t.endsWith(QLatin1String("...")))
        t.chop(3);
    return t;
}

// Makes one table entry. Caption keeps its ampersands, since the menus need them for their
// mnemonics; the plain form is derived where it is wanted.
TCommandInfo Cmd(const char *Name, const char *Caption, unsigned Flags = cfNone, const QKeySequence &Shortcut = {},
                 const char *Hint = nullptr)
{
    TCommandInfo c;
    c.Name = QString::fromLatin1(Name);
    c.Caption = QString::fromUtf8(Caption);
    // Without an explicit hint the caption supplies it: "&Open..." gives the hint "Open".
    c.Hint = Hint ? QString::fromUtf8(Hint) : PlainCaption(c.Caption);
    c.Shortcut = Shortcut;
    c.Flags = Flags;
    return c;
}

} // namespace

// The list is built on the first call and then shared, so references and pointers into it stay
// valid while the program runs.
const QList<TCommandInfo> &TMainMenu::Commands()
{
    // Names are the keys that the layouts, Build and ConnectCommand use, so a renamed entry must
    // be renamed there as well. They must also be unique, because Build stores the actions by
    // name. cfDown goes together with cfCheck, as a checked state means nothing on an action that
    // cannot be checked.
    static const QList<TCommandInfo> commands = {
        // Project
        Cmd("FileNew", "&New"),
        Cmd("FileOpen", "&Open..."),
        Cmd("FileOpenWithoutSync", "Open &without Auto Sync..."),
        Cmd("dxBarBtnImport", "&Import..."),
        Cmd("FileSave", "&Save", cfNone, QKeySequence(Qt::CTRL | Qt::Key_S)),
        Cmd("FileSaveAs", "Save &As..."),
        Cmd("dxBarBtnSaveCopy", "Save a Cop&y..."),
        Cmd("SaveDefault1", "Save &Default"),
        Cmd("Close1", "&Close"),
        Cmd("dxBarBtnHistory", "&History"),
        Cmd("FileExit", "E&xit"),
        // Edit: the object-tree commands, shared with the tree's popup menu
        Cmd("dxBarBtnSyncTable", "S&ynchronize Table/View"),
        Cmd("dxBarBtnAddCustomField", "Add Cu&stom Field"),
        Cmd("dxBarBtnDeleteCustomField", "Delete Custo&m Field"),
        Cmd("dxBarBtnEditCustomField", "Edi&t Custom Field"),
        Cmd("dxBarBtnAddLinkTable", "Add Lin&ked Tables"),
        Cmd("dxBarBtnDeleteLinkTable", "Delete &Linked Table"),
        Cmd("dxBarBtnAddView", "Create Vie&w"),
        Cmd("dxBarBtnAlterView", "Alte&r View"),
        Cmd("dxBarBtnDeleteView", "Dr&op View"),
        Cmd("dxBarBtnAddCustomView", "Add Custom &View"),
        Cmd("dxBarBtnDeleteCustomView", "Delete C&ustom View"),
        Cmd("dxBarBtnEditCustomView", "Edit &Custom View"),
        Cmd("dxBarBtnConvertCustomView", "Co&nvert Custom View to View"),
        Cmd("dxBarBtnAddReport", "&Add Summary Report"),
        Cmd("dxBarBtnAddReportC", "Add Crosstab Report"),
        Cmd("dxBarBtnAddReportD", "Add Dashboard Report"),
        Cmd("dxBarBtnDeleteReport", "&Delete Report"),
        Cmd("dxBarBtnEditReport", "Edit Re&port"),
        Cmd("dxBarBtnAddFile", "Add &File"),
        Cmd("dxBarBtnDeleteFile", "Delete F&ile"),
        Cmd("dxBarBtnEditFile", "&Edit File"),
        Cmd("dxBarBtnProperties", "O&bject Properties", cfNone, QKeySequence(Qt::Key_F3)),
        Cmd("dxBarBtnDeleteInvalidObjects", "Delete Invalid Ob&jects"),
        // View
        Cmd("dxBarBtnShowTView", "&Database", cfCheck | cfDown),
        Cmd("dxBarBtnTables", "&Tables"),
        Cmd("dxBarBtnShowLoadedTablesOnly", "Show &Loaded Tables Only", cfCheck),
        Cmd("dxBarBtnViewTag", "&View Tag", cfCheck | cfDown),
        Cmd("dxBarBtnEditTag", "&Edit Tag", cfCheck | cfDown),
        // Tools
        Cmd("dxBarBtnGenerateAll", "&Generate All Scripts", cfNone, QKeySequence(Qt::Key_F9)),
        Cmd("dxBarBtnGenerateLast", "Ge&nerate Last Selected Files", cfNone, QKeySequence(Qt::CTRL | Qt::Key_F9)),
        Cmd("dxBarBtnSync", "&Synchronize"),
        Cmd("dxBarBtnAutoSync", "&Auto Synchronize", cfCheck),
        Cmd("dxBarBtnLang", "&Languages"),
        Cmd("dxBarBtnCaptionEditor", "Multi-Language P&roperty Editor"),
        Cmd("dxBarBtnExt", "&Extensions"),
        Cmd("dxBarBtnCustomSettings", "Ad&vanced Settings"),
        Cmd("dxBarBtnLocale", "L&ocale Settings"),
        Cmd("dxBarBtnCopyTableSettings", "Cop&y Table Settings"),
        Cmd("dxBarBtnCopyFieldSettings", "Copy &Field Settings"),
        Cmd("dxBarBtnSortTables", "Sort &Tables Alphabetically"),
        Cmd("dxBarBtnDeleteTemplateCache", "&Delete Template Cache"),
        Cmd("dxBarBtnUpdateTemplate", "&Update Template"),
        Cmd("dxBarBtnMenuEditor", "&Menu Editor"),
        Cmd("dxBarBtnScripts", "S&cripts && Stylesheets", cfNone, {}, "Scripts & Stylesheets"),
        Cmd("dxBarBtnAddPackage", "NuGet &Packages"),
        Cmd("dxBarBtnComposer", "Co&mposer", cfHidden),
        // Help
        Cmd("HelpContentsItem", "&Contents"),
        Cmd("dxBarBtnHPage", "Velobrix &Home Page", cfNone, {}, "Velobrix Home Page"),
        Cmd("HelpAbout", "&About..."),
        // Toolbar "Project" only
        Cmd("dxBarBtnDbs", "Select Database"),
        Cmd("dxBarBtnCodeGeneral", "ASP.NET General Settings"),
        Cmd("dxBarBtnScriptListOption", "Page Options (Global)"),
        Cmd("dxBarBtnEmailSettings", "Email Settings"),
        Cmd("dxBarBtnHTMLGeneral", "HTML General Settings"),
        Cmd("dxBarBtnTbl", "Theme"),
        Cmd("dxBarBtnStyles", "Styles"),
        Cmd("dxBarBtnSecu", "Security Settings"),
        Cmd("dxBarBtnGen", "Generate ASP.NET", cfNone, {}, "Generate ASP.NET"),
        // Placed by other windows and panels: the settings pages, the grids page,
        // the Tools category without a menu place, and dialog context menus.
        Cmd("dxBarBtnCode", "ASP.NET Settings", cfNone, {}, "ASP.NET Settings"),
        Cmd("dxBarBtnHTML", "HTML Settings"),
        Cmd("dxBarBtnTableOptions", "Table-specific &Options", cfCheck),
        Cmd("dxBarBtnReportSettings", "&Report Settings", cfHidden),
        Cmd("dxBarBtnMasterDetail", "&Master/Detail", cfHidden),
        Cmd("dxBarBtnRelationships", "Relation&ships", cfCheck),
        Cmd("dxBarBtnCreateEmailHistoryTable", "Create email history table", cfNone, {}, "Create email history table"),
        Cmd("dxBarBtnSelectAll", "Select all", cfNone, QKeySequence(Qt::CTRL | Qt::Key_A)),
        Cmd("miApplyColToAll", "Apply current property to all rows"),
        Cmd("miApplyRowToAll", "Apply all properties of current row to all rows"),
        Cmd("miSelectAll", "&Select All"),
        Cmd("miUnselectAll", "&Unselect All"),
    };
    return commands;
}

// Searches from the top and compares the exact name, case included. An unknown name gives nullptr,
// and so do the layout marks, so callers must test the result.
const TCommandInfo *TMainMenu::Command(const QString &Name)
{
    for (const TCommandInfo &c : Commands())
        if (c.Name == Name)
            return &c;
    return nullptr;
}

QString TMainMenu::MenuTitle(TMenuId Menu)
{
    switch (Menu) {
    case mProject: return QStringLiteral("&Project");
    case mEdit: return QStringLiteral("&Edit");
    case mView: return QStringLiteral("&View");
    case mTools: return QStringLiteral("&Tools");
    case mHelp: return QStringLiteral("&Help");
    }
    // Reached only with a value outside the five menus.
    return QString();
}

// These names are separate from the visible titles and do not always match them: the menu titled
// Project is called FileMenu.
QString TMainMenu::MenuObjectName(TMenuId Menu)
{
    switch (Menu) {
    case mProject: return QStringLiteral("FileMenu");
    case mEdit: return QStringLiteral("EditMenu");
    case mView: return QStringLiteral("ViewMenu");
    case mTools: return QStringLiteral("ToolsMenu");
    case mHelp: return QStringLiteral("HelpMenu");
    }
    return QString();
}

// The order of the list is the order in the menu. Apart from the two marks, each entry must be a
// name from Commands(), because Build looks it up among the actions made from that table.
QStringList TMainMenu::MenuLayout(TMenuId Menu)
{
    const QString S = Separator;
    switch (Menu) {
    case mProject:
        // RecentProjects needs a separator after it: Build remembers that separator as the point
        // before which the recent entries go. With no entries the two separators around the marker
        // meet, and Qt by default shows them as one.
        return {QStringLiteral("FileNew"), QStringLiteral("FileOpen"), QStringLiteral("FileOpenWithoutSync"),
                QStringLiteral("dxBarBtnImport"), QStringLiteral("FileSave"), QStringLiteral("FileSaveAs"),
                QStringLiteral("dxBarBtnSaveCopy"), QStringLiteral("SaveDefault1"), QStringLiteral("Close1"), S,
                QStringLiteral("dxBarBtnHistory"), S, RecentProjects, S, QStringLiteral("FileExit")};
    case mEdit:
        return {QStringLiteral("dxBarBtnSyncTable"), S,
                QStringLiteral("dxBarBtnAddCustomField"), QStringLiteral("dxBarBtnDeleteCustomField"),
                QStringLiteral("dxBarBtnEditCustomField"), S,
                QStringLiteral("dxBarBtnAddLinkTable"), QStringLiteral("dxBarBtnDeleteLinkTable"), S,
                QStringLiteral("dxBarBtnAddView"), QStringLiteral("dxBarBtnAlterView"), QStringLiteral("dxBarBtnDeleteView"), S,
                QStringLiteral("dxBarBtnAddCustomView"), QStringLiteral("dxBarBtnDeleteCustomView"),
                QStringLiteral("dxBarBtnEditCustomView"), QStringLiteral("dxBarBtnConvertCustomView"), S,
                QStringLiteral("dxBarBtnAddReport"), QStringLiteral("dxBarBtnAddReportC"), QStringLiteral("dxBarBtnAddReportD"),
                QStringLiteral("dxBarBtnDeleteReport"), QStringLiteral("dxBarBtnEditReport"), S,
                QStringLiteral("dxBarBtnAddFile"), QStringLiteral("dxBarBtnDeleteFile"), QStringLiteral("dxBarBtnEditFile"), S,
                QStringLiteral("dxBarBtnProperties"), QStringLiteral("dxBarBtnDeleteInvalidObjects")};
    case mView:
        return {QStringLiteral("dxBarBtnShowTView"), QStringLiteral("dxBarBtnTables"), S,
                QStringLiteral("dxBarBtnShowLoadedTablesOnly"), S,
                QStringLiteral("dxBarBtnViewTag"), QStringLiteral("dxBarBtnEditTag")};
    case mTools:
        // dxBarBtnComposer has its place here although its action starts hidden, so making the
        // action visible is enough to show it.
        return {QStringLiteral("dxBarBtnGenerateAll"), QStringLiteral("dxBarBtnGenerateLast"), S,
                QStringLiteral("dxBarBtnSync"), QStringLiteral("dxBarBtnAutoSync"), S,
                QStringLiteral("dxBarBtnLang"), QStringLiteral("dxBarBtnCaptionEditor"), S,
                QStringLiteral("dxBarBtnExt"), QStringLiteral("dxBarBtnCustomSettings"), QStringLiteral("dxBarBtnLocale"),
                QStringLiteral("dxBarBtnCopyTableSettings"), QStringLiteral("dxBarBtnCopyFieldSettings"),
                QStringLiteral("dxBarBtnSortTables"), QStringLiteral("dxBarBtnCreateEmailHistoryTable"), S,
                QStringLiteral("dxBarBtnDeleteTemplateCache"), QStringLiteral("dxBarBtnUpdateTemplate"), S,
                QStringLiteral("dxBarBtnMenuEditor"), S,
                QStringLiteral("dxBarBtnScripts"), S,
                QStringLiteral("dxBarBtnAddPackage"), QStringLiteral("dxBarBtnComposer")};
    case mHelp:
        return {QStringLiteral("HelpContentsItem"), QStringLiteral("dxBarBtnHPage"), S, QStringLiteral("HelpAbout")};
    }
    return {};
}

// The layout without its marks, in menu order. The Help menu's four entries, for instance, give
// three names. Commands that are hidden at the start are included.
QStringList TMainMenu::MenuCommandNames(TMenuId Menu)
{
    QStringList names = MenuLayout(Menu);
    names.removeAll(Separator);
    names.removeAll(RecentProjects);
    return names;
}

// The command that opens the second toolbar. It must occur in ToolbarLayout; if it did not,
// indexOf would give -1 and Build would put everything on the second bar.
const QString TMainMenu::ToolbarSecondStart = QStringLiteral("dxBarBtnSecu");

// One list for both main toolbars, which Build divides at ToolbarSecondStart. The names follow the
// same rule as in MenuLayout.
QStringList TMainMenu::ToolbarLayout()
{
    const QString S = Separator;
    return {QStringLiteral("FileNew"), QStringLiteral("FileOpen"), QStringLiteral("FileSave"), S,
            QStringLiteral("dxBarBtnShowTView"), QStringLiteral("dxBarBtnTables"), S,
            QStringLiteral("dxBarBtnDbs"), S,
            QStringLiteral("dxBarBtnCodeGeneral"), QStringLiteral("dxBarBtnScriptListOption"),
            QStringLiteral("dxBarBtnEmailSettings"), S,
            QStringLiteral("dxBarBtnHTMLGeneral"), QStringLiteral("dxBarBtnTbl"), QStringLiteral("dxBarBtnStyles"), S,
            QStringLiteral("dxBarBtnSecu"), S,
            QStringLiteral("dxBarBtnMenuEditor"), S,
            QStringLiteral("dxBarBtnGen"), S,
            QStringLiteral("dxBarBtnSync"), S,
            QStringLiteral("HelpContentsItem")};
}

// The window becomes the QObject parent and so deletes this object with itself. No menus or bars
// exist until Build runs.
TMainMenu::TMainMenu(QMainWindow *Window)
    : QObject(Window), FWindow(Window)
{
    setObjectName(QStringLiteral("dxBarManager1"));
}

QMenu *TMainMenu::Menu(TMenuId Id) const
{
    return FMenus[Id];
}

// Makes an empty toolbar and puts it into the panel's layout. Without a Site the main window is
// the parent, and the bar is not placed in any layout.
QToolBar *TMainMenu::AddPanelToolbar(QWidget *Site, const QString &Name, const QString &Caption)
{
    // Their buttons take a second row where the panel is narrower than one row.
    auto *bar = new TWrapToolBar(Caption, Site ? Site : FWindow);
    bar->setObjectName(Name);
    // These bars belong to their panel and cannot be docked anywhere else.
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setAllowedAreas(Qt::NoToolBarArea);
    // A box layout takes the bar as its first item, above the existing content. Other layouts have
    // no such position, so the bar is just added; a panel without a layout merely becomes the
    // parent.
    if (Site) {
        // At the top of its panel also while the panel shows nothing below it.
        if (auto *box = qobject_cast<QBoxLayout *>(Site->layout()))
            box->insertWidget(0, bar, 0, Qt::AlignTop);
        else if (Site->layout())
            Site->layout()->addWidget(bar);
    }
    return bar;
}

// Works in a fixed order: actions, icons, menus, the two main bars, the panel bars. It is meant to
// run once, since a second run would add another set of menus and bars to the window.
void TMainMenu::Build(QWidget *EditTagSite, QWidget *ViewTagSite, QWidget *ValueSite)
{
    for (const TCommandInfo &c : Commands()) {
        auto *a = new QAction(c.Caption, FWindow);
        a->setObjectName(c.Name);
        a->setStatusTip(c.Hint);
        a->setToolTip(c.Hint);
        // Qt uses the icon text as the label of a toolbar button, where mnemonic marks and
        // trailing dots have no use.
        a->setIconText(PlainCaption(c.Caption));
        if (!c.Shortcut.isEmpty()) {
            // Shown beside the item. The window's key handler (TMainForm::FormShortCut)
            // decides when the key runs the command; inside an open menu it runs it too.
            a->setShortcut(c.Shortcut);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        // The starting state is set on a new action to which no handler is connected yet, so it
        // runs no command.
        a->setCheckable(c.Flags & cfCheck);
        a->setChecked(c.Flags & cfDown);
        a->setVisible(!(c.Flags & cfHidden));
        FActions.insert(c.Name, a);
        // Keeps the names in table order, beside the lookup by name in FActions.
        FNames << c.Name;
    }
    // These lookups are used without a test for null, so the four names must stay in the command
    // table.
    FActions.value(QStringLiteral("FileNew"))->setIcon(CommandIcon(TCommandGlyph::New));
    FActions.value(QStringLiteral("FileOpen"))->setIcon(CommandIcon(TCommandGlyph::Open));
    FActions.value(QStringLiteral("FileSave"))->setIcon(CommandIcon(TCommandGlyph::Save));
    FActions.value(QStringLiteral("HelpContentsItem"))->setIcon(CommandIcon(TCommandGlyph::Help));

    // QMainWindow creates its menu bar on this first request if it has none.
    QMenuBar *bar = FWindow->menuBar();
    bar->setObjectName(QStringLiteral("Main"));
    // This order is also the order of the menus from left to right.
    for (TMenuId id : {mProject, mEdit, mView, mTools, mHelp}) {
        QMenu *menu = bar->addMenu(MenuTitle(id));
        menu->setObjectName(MenuObjectName(id));
        FMenus[id] = menu;
        // Starts afresh for each menu, so only a separator that follows the marker in the same
        // menu can be taken as the insertion point.
        bool afterRecent = false;
        for (const QString &item : MenuLayout(id)) {
            if (item == Separator) {
                QAction *sep = menu->addSeparator();
                // The first separator after the marker is kept; the test for an earlier value
                // stops later ones from replacing it.
                if (afterRecent && !RecentProjectsEnd)
                    RecentProjectsEnd = sep;
            } else if (item == RecentProjects) {
                // An invisible marker; the recent entries go between it and the next separator.
                auto *marker = new QAction(menu);
                marker->setObjectName(RecentProjects);
                marker->setVisible(false);
                menu->addAction(marker);
                afterRecent = true;
            } else {
                // Adds the shared action itself, not a copy, so enabling, checking or hiding it
                // shows in every place where it stands.
                menu->addAction(FActions.value(item));
            }
        }
    }

    tbProject = new QToolBar(QStringLiteral("Project"), FWindow);
    tbProject->setObjectName(QStringLiteral("Project"));
    tbCommands = new QToolBar(QStringLiteral("Commands"), FWindow);
    tbCommands->setObjectName(QStringLiteral("Commands"));
    const QStringList layout = ToolbarLayout();
    // With the present layout this is 17. Entries 0 to 15 go to the Project bar, the separator at
    // 16 is left out, and entries 17 to 25 go to the Commands bar.
    const qsizetype second = layout.indexOf(ToolbarSecondStart);
    for (qsizetype i = 0; i < layout.size(); ++i) {
        QToolBar *bar = i < second ? tbProject : tbCommands;
        if (layout.at(i) == Separator) {
            // The separator between the two bars is the gap between them.
            if (i + 1 != second)
                bar->addSeparator();
        } else {
            bar->addAction(FActions.value(layout.at(i)));
        }
    }
    // Both bars may be docked at any side of the window; they start at the top, Project first.
    for (QToolBar *bar : {tbProject, tbCommands}) {
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        FWindow->addToolBar(Qt::TopToolBarArea, bar);
    }

    // The panel bars are still empty here; the members give access to them for filling.
    tbEditTag = AddPanelToolbar(EditTagSite, QStringLiteral("EditTag"), QStringLiteral("Edit Tag"));
    tbViewAs = AddPanelToolbar(ViewTagSite, QStringLiteral("ViewAs"), QStringLiteral("View As"));
    tbValue = AddPanelToolbar(ValueSite, QStringLiteral("Value"), QStringLiteral("Value"));

}

// Replaces the whole list of recent entries. The actions returned by an earlier call are deleted,
// so callers must drop those pointers and connect the new actions again.
QList<QAction *> TMainMenu::SetRecentProjects(const QStringList &Files)
{
    QMenu *menu = FMenus[mProject];
    // The actions are deleted before the list is cleared, as clearing alone would only forget the
    // pointers. Qt takes a deleted action out of its menu by itself.
    qDeleteAll(FRecent);
    FRecent.clear();
    if (!menu)
        return FRecent;
    for (int i = 0; i < Files.size(); ++i) {
        // An ampersand of a folder name ("R&D") is shown, not taken for a mnemonic.
        QString text = Files.at(i);
        // The replacement works on the copy in text, so "R&D" becomes "R&&D" in the caption only.
        // Data and status tip take the unchanged path from Files.
        auto *a = new QAction(text.replace(QLatin1Char('&'), QLatin1String("&&")), menu);
        a->setData(Files.at(i));
        // Numbered from 0 in the order of Files, so the first entry is MRUListItem0.
        a->setObjectName(QStringLiteral("MRUListItem%1").arg(i));
        a->setStatusTip(Files.at(i));
        // Each entry goes directly before the same separator and thus after the one inserted
        // before it, which keeps the order of Files.
        menu->insertAction(RecentProjectsEnd, a);
        FRecent << a;
    }
    return FRecent;
}
