/*
 * Checks the main window's commands from two sides. The rule tests turn a short list of words into
 * a TShellState and hand it straight to ShellRules, with no widgets. The window tests build a
 * TMainForm over a TAppContext, feed it such states or move it to a page, and read the result back
 * from its QActions, toolbars, panels and signals. The settings store and the recorded dialogs in
 * Env are shared by all tests, so init() has to reset them before each one.
 */
#include "testmain.h"
#include "app/AboutBox.h"
#include "core/AppContext.h"
#include "app/MainMenu.h"
#include "app/ShellRules.h"
#include "genlib/KXP.h"
#include "app/TMainForm.h"
#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QScopeGuard>
#include <QDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <memory>

// The macro specializes a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(TShellState)

namespace {

// A state built from a short list of switches, for the data tables.
TShellState State(const QStringList &Switches)
{
    // Starts from a default TShellState and lets each word add to it. Words are applied in order,
    // so a later one overrides an earlier one: "tables1" followed by "tables2" leaves TableCount
    // at 2.
    TShellState s;
    for (const QString &w : Switches) {
        // "tables1" and "tables2" also set HasTableCollection, while "tables0" sets only that and
        // leaves TableCount at its default. A word that matches no branch ends the run through
        // qFatal, so a misspelt row cannot pass as an empty state.
        if (w == QLatin1String("project")) s.ProjectOpen = true;
        else if (w == QLatin1String("db")) s.DatabaseCount = 1;
        else if (w == QLatin1String("tables0")) s.HasTableCollection = true;
        else if (w == QLatin1String("tables1")) { s.HasTableCollection = true; s.TableCount = 1; }
        else if (w == QLatin1String("tables2")) { s.HasTableCollection = true; s.TableCount = 2; }
        else if (w == QLatin1String("cache")) s.TemplateCacheExists = true;
        else if (w == QLatin1String("checking")) s.UpdateCheckRunning = true;
        else if (w == QLatin1String("template")) s.TemplateFileExists = true;
        else if (w == QLatin1String("onTables")) s.GridsPageOnTables = true;
        else if (w == QLatin1String("onFields")) s.GridsPageOnFields = true;
        else if (w == QLatin1String("current")) s.HasCurrentTable = true;
        else if (w == QLatin1String("loadedOnly")) s.ShowLoadedTablesOnly = true;
        else qFatal("unknown switch %s", qPrintable(w));
    }
    return s;
}

// Reduces a menu or toolbar to its visible texts so that one comparison covers both content and
// order.
QStringList Captions(const QList<QAction *> &Actions)
{
    QStringList t;
    for (QAction *a : Actions) {
        // Hidden commands are left out, but separators are kept even when hidden. Expected lists
        // therefore have to name each separator, including two that stand next to each other.
        if (!a->isVisible() && !a->isSeparator())
            continue;
        t << (a->isSeparator() ? QStringLiteral("|") : a->text());
    }
    return t;
}

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the slot of the same
// name ending in _data. Env is a member, so one test environment serves the whole run, while each
// test builds its own context and form.
class TestShell : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Builds a form the way start-up does, with FormCreate called by hand after construction. With
    // Show set to false it stops before the window appears, which is enough for captions and
    // rules; tests of visible panels, pages or key presses need the full path. The form gets a
    // pointer to Ctx, so callers declare the context first and it is destroyed last.
    std::unique_ptr<TMainForm> NewForm(TAppContext &Ctx, bool Show = true)
    {
        // init() has cleared the settings, so the path is written again for each form, before the
        // constructor and FormCreate run.
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("GitPath"), TestAppFolder());
        auto form = std::make_unique<TMainForm>(&Ctx);
        form->FormCreate();
        if (Show) {
            form->show();
            form->FormShow({});
        }
        return form;
    }

    // Gives every command a handler that counts its runs, so that only the rules decide.
    static void ConnectAll(TMainForm &Form, QMap<QString, int> &Runs)
    {
        // The generation commands, Object Properties and Save have their work already; they are counted too.
        static const QStringList generation{"dxBarBtnGenerateAll", "dxBarBtnGenerateLast", "dxBarBtnGen",
                                            "dxBarBtnProperties", "FileSave"};
        // Commands that already have a handler are skipped unless listed above, so triggering one
        // of those leaves Runs unchanged. The handler holds a reference to Runs but its own copy
        // of the name, so the map must live for as long as commands can be triggered.
        for (const QString &name : Form.MainMenu()->ActionNames())
            if (!Form.IsCommandAvailable(name) || generation.contains(name))
                Form.ConnectCommand(name, [&Runs, name] { ++Runs[name]; });
    }

private slots:
    // Qt Test calls this before each test and before each data row. Tests that count opened
    // addresses or messages from zero, and the one that expects a first run without a stored
    // layout, depend on it.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
    }

    // ---- Enabling rules, without widgets ----

    void rules_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<bool>("enabled");
        // Fixes the cell order as command, state, enabled, which must match the columns added
        // above.
        auto row = [](const char *tag, const char *cmd, const QStringList &st, bool on) {
            QTest::newRow(tag) << QString::fromLatin1(cmd) << st << on;
        };
        // This row and the next are opposites: a project without a cache gives false, a cache
        // without a project gives true. Together they show that the cache alone decides.
        row("cache missing", "dxBarBtnDeleteTemplateCache", {"project"}, false);
        row("cache present, no project", "dxBarBtnDeleteTemplateCache", {"cache"}, true);
        // Copying table settings takes an open project and at least two tables. One table gives
        // false, two give true, and two tables without a project give false again.
        row("copy table: one table", "dxBarBtnCopyTableSettings", {"project", "db", "tables1"}, false);
        row("copy table: two tables", "dxBarBtnCopyTableSettings", {"project", "db", "tables2"}, true);
        row("copy table: no project", "dxBarBtnCopyTableSettings", {"tables2"}, false);
        row("copy field: two tables", "dxBarBtnCopyFieldSettings", {"project", "tables2"}, true);
        row("copy field: no collection", "dxBarBtnCopyFieldSettings", {"project"}, false);
        // An empty collection is enough here: "tables0" sets HasTableCollection without adding a
        // table. The two rows that follow take away the collection and then the project, and each
        // time the command goes off.
        row("email history: empty collection", "dxBarBtnCreateEmailHistoryTable", {"project", "tables0"}, true);
        row("email history: no collection", "dxBarBtnCreateEmailHistoryTable", {"project"}, false);
        row("email history: no project", "dxBarBtnCreateEmailHistoryTable", {"tables0"}, false);
        row("languages: project", "dxBarBtnLang", {"project"}, true);
        row("languages: none", "dxBarBtnLang", {}, false);
        row("caption editor: none", "dxBarBtnCaptionEditor", {}, false);
        row("caption editor: project", "dxBarBtnCaptionEditor", {"project"}, true);
        row("menu editor: project", "dxBarBtnMenuEditor", {"project"}, true);
        row("scripts: none", "dxBarBtnScripts", {}, false);
        row("generate all: project", "dxBarBtnGenerateAll", {"project"}, true);
        row("generate last: none", "dxBarBtnGenerateLast", {}, false);
        row("synchronize: project", "dxBarBtnSync", {"project"}, true);
        row("auto sync: none", "dxBarBtnAutoSync", {}, false);
        row("packages: project", "dxBarBtnAddPackage", {"project"}, true);
        row("sort: no database", "dxBarBtnSortTables", {"project"}, false);
        row("sort: database", "dxBarBtnSortTables", {"project", "db"}, true);
        // The template file decides, not the project: "project" alone gives false and "template"
        // alone gives true. A running update check then overrides the file.
        row("update: no template", "dxBarBtnUpdateTemplate", {"project"}, false);
        row("update: template", "dxBarBtnUpdateTemplate", {"template"}, true);
        row("update: check running", "dxBarBtnUpdateTemplate", {"template", "checking"}, false);
        // The empty state stands for a window with nothing open. These three commands must stay
        // enabled in it, and toolsMenuWithoutProject() relies on the same set.
        row("extensions: always", "dxBarBtnExt", {}, true);
        row("advanced: always", "dxBarBtnCustomSettings", {}, true);
        row("locale: always", "dxBarBtnLocale", {}, true);
        row("loaded only: none", "dxBarBtnShowLoadedTablesOnly", {}, false);
        row("loaded only: project", "dxBarBtnShowLoadedTablesOnly", {"project"}, true);
        // The page rows leave out "project" where the command is expected on, so the visible tab
        // alone has to enable it. Table commands go with the Tables tab, and tag commands go with
        // the Fields tab.
        row("table options: Tables tab", "dxBarBtnTableOptions", {"onTables"}, true);
        row("table options: Fields tab", "dxBarBtnTableOptions", {"onFields"}, false);
        row("report settings: Tables tab", "dxBarBtnReportSettings", {"onTables"}, true);
        row("master/detail: settings page", "dxBarBtnMasterDetail", {"project"}, false);
        row("relationships: Tables tab", "dxBarBtnRelationships", {"onTables"}, true);
        row("view tag: Fields tab", "dxBarBtnViewTag", {"onFields"}, true);
        row("view tag: Tables tab", "dxBarBtnViewTag", {"onTables"}, false);
        row("edit tag: Fields tab", "dxBarBtnEditTag", {"onFields"}, true);
        row("edit tag: settings page", "dxBarBtnEditTag", {"project"}, false);
        // A command for which the rules hold no condition counts as enabled, even in the empty
        // state.
        row("select database: no rule", "dxBarBtnDbs", {}, true);
    }

    void rules()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, state);
        QFETCH(bool, enabled);
        QCOMPARE(ShellRules::IsCommandEnabled(command, State(state)), enabled);
    }

    void toolsMenuWithoutProject_data()
    {
        QTest::addColumn<bool>("cache");
        QTest::newRow("no cache") << false;
        QTest::newRow("cache") << true;
    }

    // Asks about the whole Tools menu instead of picked commands, so a command added there that is
    // wrongly enabled without a project fails here too.
    void toolsMenuWithoutProject()
    {
        QFETCH(bool, cache);
        QStringList names;
        // The menu's command table is read through static calls, so no form is needed. Commands
        // flagged cfHidden are dropped because the user cannot reach them from the menu.
        for (const QString &n : TMainMenu::MenuCommandNames(TMainMenu::mTools))
            if (!(TMainMenu::Command(n)->Flags & cfHidden))
                names << n;
        QSet<QString> expected = {QStringLiteral("dxBarBtnExt"), QStringLiteral("dxBarBtnCustomSettings"),
                                  QStringLiteral("dxBarBtnLocale")};
        // Without a cache three commands are expected; with one, Delete Template Cache makes four.
        // Sets are compared, so menu order does not matter.
        if (cache)
            expected << QStringLiteral("dxBarBtnDeleteTemplateCache");
        QCOMPARE(ShellRules::EnabledCommands(names, State(cache ? QStringList{"cache"} : QStringList{})), expected);
    }

    void loadedTablesOnlyDownState()
    {
        // The pressed look follows ShowLoadedTablesOnly alone. "loadedOnly" gives true here even
        // though no project is open and the command itself would be disabled.
        QCOMPARE(ShellRules::CommandDownState(QStringLiteral("dxBarBtnShowLoadedTablesOnly"), State({"loadedOnly"})), true);
        QCOMPARE(ShellRules::CommandDownState(QStringLiteral("dxBarBtnShowLoadedTablesOnly"), State({})), false);
        QVERIFY(!ShellRules::CommandDownState(QStringLiteral("dxBarBtnAutoSync"), State({})));
    }

    // ---- Menus and toolbars ----

    void menuCaptions_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        // The two separators before Exit stand next to each other because the recent projects go
        // between them, and a new form has none. recentProjectsPlace() fills that gap.
        QTest::newRow("Project") << int(TMainMenu::mProject) << "&Project"
            << QStringList{"&New", "&Open...", "Open &without Auto Sync...", "&Import...", "&Save", "Save &As...",
                           "Save a Cop&y...", "Save &Default", "&Close", "|", "&History", "|", "|", "E&xit"};
        QTest::newRow("Edit") << int(TMainMenu::mEdit) << "&Edit"
            << QStringList{"S&ynchronize Table/View", "|", "Add Cu&stom Field", "Delete Custo&m Field",
                           "Edi&t Custom Field", "|", "Add Lin&ked Tables", "Delete &Linked Table", "|",
                           "Create Vie&w", "Alte&r View", "Dr&op View", "|", "Add Custom &View",
                           "Delete C&ustom View", "Edit &Custom View", "Co&nvert Custom View to View", "|",
                           "&Add Summary Report", "Add Crosstab Report", "Add Dashboard Report", "&Delete Report",
                           "Edit Re&port", "|", "Add &File", "Delete F&ile", "&Edit File", "|",
                           "O&bject Properties", "Delete Invalid Ob&jects"};
        QTest::newRow("View") << int(TMainMenu::mView) << "&View"
            << QStringList{"&Database", "&Tables", "|", "Show &Loaded Tables Only", "|", "&View Tag", "&Edit Tag"};
        // The Composer command also belongs to this menu but is hidden, so Captions() leaves it
        // out. The doubled ampersand in the Scripts entry is Qt's way of showing a literal one.
        QTest::newRow("Tools") << int(TMainMenu::mTools) << "&Tools"
            << QStringList{"&Generate All Scripts", "Ge&nerate Last Selected Files", "|", "&Synchronize",
                           "&Auto Synchronize", "|", "&Languages", "Multi-Language P&roperty Editor", "|",
                           "&Extensions", "Ad&vanced Settings", "L&ocale Settings", "Cop&y Table Settings",
                           "Copy &Field Settings", "Sort &Tables Alphabetically", "Create email history table", "|", "&Delete Template Cache",
                           "&Update Template", "|", "&Menu Editor", "|", "S&cripts && Stylesheets", "|",
                           "NuGet &Packages"};
        QTest::newRow("Help") << int(TMainMenu::mHelp) << "&Help"
            << QStringList{"&Contents", "Velobrix &Home Page", "|", "&About..."};
    }

    void menuCaptions()
    {
        QFETCH(int, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        // The table stores the menu as a plain int, so it is cast back to TMenuId here.
        QMenu *m = form->MainMenu()->Menu(TMainMenu::TMenuId(menu));
        QCOMPARE(m->title(), title);
        QCOMPARE(Captions(m->actions()), captions);
        QCOMPARE(form->menuBar()->objectName(), QStringLiteral("Main"));
        // The enum value doubles as the position in the menu bar. Reordering TMenuId without
        // reordering the bar, or the other way round, fails here.
        QCOMPARE(form->menuBar()->actions().at(menu)->menu(), m);
    }

    void hiddenComposerAndHints()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        // The command must still exist and sit in the Tools menu; only its visibility is off. That
        // is why the test looks at the menu's raw action list and not at Captions().
        QAction *composer = form->Action(QStringLiteral("dxBarBtnComposer"));
        QCOMPARE(composer->text(), QStringLiteral("Co&mposer"));
        QVERIFY(!composer->isVisible());
        QVERIFY(form->MainMenu()->Menu(TMainMenu::mTools)->actions().contains(composer));
        // Status tips are checked as plain text derived from a caption: the mnemonic mark goes, a
        // doubled ampersand becomes a single one, and the trailing dots go. "S&cripts &&
        // Stylesheets" thus reads "Scripts & Stylesheets", and "&Open..." reads "Open".
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnHPage"))->statusTip(), QStringLiteral("Velobrix Home Page"));
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnScripts"))->statusTip(), QStringLiteral("Scripts & Stylesheets"));
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnCode"))->statusTip(), QStringLiteral("ASP.NET Settings"));
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnGen"))->text(), QStringLiteral("Generate ASP.NET"));
        QCOMPARE(form->Action(QStringLiteral("FileOpen"))->statusTip(), QStringLiteral("Open"));
        // The email-history command is reachable from the Tools menu; no report-history command exists.
        QAction *email = form->Action(QStringLiteral("dxBarBtnCreateEmailHistoryTable"));
        QVERIFY(email && email->isVisible());
        QVERIFY(form->MainMenu()->Menu(TMainMenu::mTools)->actions().contains(email));
        // Looks in both places where the command could turn up: the static command table and the
        // actions the form has created.
        QVERIFY(!TMainMenu::Command(QStringLiteral("dxBarBtnCreateReportHistoryTable")));
        QVERIFY(!form->findChild<QAction *>(QStringLiteral("dxBarBtnCreateReportHistoryTable")));
    }

    void projectToolbar()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        QToolBar *bar = form->MainMenu()->tbProject;
        QCOMPARE(bar->objectName(), QStringLiteral("Project"));
        QCOMPARE(form->toolBarArea(bar), Qt::TopToolBarArea);
        // The commands come on two toolbars, "Project" and "Commands", side by side
        // where the window is wide enough.
        QToolBar *commands = form->MainMenu()->tbCommands;
        QCOMPARE(commands->objectName(), QStringLiteral("Commands"));
        QCOMPARE(form->toolBarArea(commands), Qt::TopToolBarArea);
        // Both bars are compared as one list, with "||" marking the seam. This pins down where the
        // split falls: Styles ends the first bar and Security Settings begins the second.
        QCOMPARE(Captions(bar->actions()) + QStringList{"||"} + Captions(commands->actions()),
                 (QStringList{"&New", "&Open...", "&Save", "|", "&Database", "&Tables", "|", "Select Database", "|",
                              "ASP.NET General Settings", "Page Options (Global)", "Email Settings", "|",
                              "HTML General Settings", "Theme", "Styles", "||", "Security Settings", "|",
                              "&Menu Editor", "|", "Generate ASP.NET", "|", "&Synchronize", "|", "&Contents"}));
        // The toolbars share the menus' actions.
        QVERIFY(form->MainMenu()->Menu(TMainMenu::mProject)->actions().contains(bar->actions().first()));
        QVERIFY(form->MainMenu()->Menu(TMainMenu::mTools)->actions().contains(form->Action(QStringLiteral("dxBarBtnSync"))));
        QVERIFY(commands->actions().contains(form->Action(QStringLiteral("dxBarBtnSync"))));
        for (QToolBar *b : {bar, commands}) {
            QVERIFY(b->isMovable());
            QCOMPARE(b->allowedAreas(), Qt::AllToolBarAreas);
        }
        // The panels' own bars stay where they are.
        for (QToolBar *fixed : {form->MainMenu()->tbEditTag, form->MainMenu()->tbViewAs, form->MainMenu()->tbValue}) {
            // These bars belong to a dock panel's content, so they may be neither dragged nor
            // floated, and no toolbar area accepts them. The ancestor checks below confirm that
            // each one sits inside its own panel.
            QVERIFY(!fixed->isMovable());
            QVERIFY(!fixed->isFloatable());
            QCOMPARE(fixed->allowedAreas(), Qt::NoToolBarArea);
        }
        QCOMPARE(form->MainMenu()->tbEditTag->objectName(), QStringLiteral("EditTag"));
        QVERIFY(form->dpEditTag->isAncestorOf(form->MainMenu()->tbEditTag));
        QCOMPARE(form->MainMenu()->tbViewAs->objectName(), QStringLiteral("ViewAs"));
        QVERIFY(form->dpViewTag->isAncestorOf(form->MainMenu()->tbViewAs));
        QCOMPARE(form->MainMenu()->tbValue->objectName(), QStringLiteral("Value"));
        QVERIFY(form->dpUserValues->isAncestorOf(form->MainMenu()->tbValue));
    }

    void commandsByNameAndAvailability()
    {
        TAppContext ctx;
        ctx.ProjectName = QStringLiteral("project1");
        auto form = NewForm(ctx, false);
        ctx.GeneratorApp->NewProject(ctx.ProjectName);
        // The project is opened directly on the generator, not through a window command, so the
        // form is told to work out its command states again.
        form->UpdateCommandStates();
        QStringList withoutHandler;
        for (const QString &name : form->MainMenu()->ActionNames()) {
            QAction *a = form->Action(name);
            QVERIFY2(a, qPrintable(name));
            QCOMPARE(a->objectName(), name);
            // A command without a handler has to stay disabled even though a project is open,
            // whatever its rule says. This is why other tests call ConnectAll() before they look
            // at rules.
            if (!form->IsCommandAvailable(name)) {
                withoutHandler << name;
                QVERIFY2(!a->isEnabled(), qPrintable(name));
            }
        }
        // The list kept in ShellRules must match the commands without a handler exactly, in both
        // directions. Giving a command its handler therefore also means taking it off that list.
        // Both lists are sorted because their order carries no meaning.
        QStringList pending = ShellRules::NotYetAvailableCommands();
        withoutHandler.sort();
        pending.sort();
        QCOMPARE(withoutHandler, pending);
        // Asking for an unknown name gives a null pointer, so callers must check the result before
        // using it.
        QVERIFY(!form->Action(QStringLiteral("NoSuchCommand")));
        // Connecting a command makes it usable under its rule.
        int runs = 0;
        // The project is still open, so the Languages rule already holds. The command has to be
        // enabled right after ConnectCommand, without another call to UpdateCommandStates.
        form->ConnectCommand(QStringLiteral("dxBarBtnLang"), [&runs] { ++runs; });
        QVERIFY(form->Action(QStringLiteral("dxBarBtnLang"))->isEnabled());
        form->Action(QStringLiteral("dxBarBtnLang"))->trigger();
        QCOMPARE(runs, 1);
    }

    void recentProjectsPlace()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        const QList<QAction *> added = form->MainMenu()->SetRecentProjects({"/p/a.kxz", "/p/b.kxz"});
        QCOMPARE(added.size(), 2);
        // The first nine entries, New to Close, are skipped. The new items must land between the
        // third and fourth separators, where an empty list leaves the two side by side.
        QCOMPARE(Captions(form->MainMenu()->Menu(TMainMenu::mProject)->actions()).mid(9),
                 (QStringList{"|", "&History", "|", "/p/a.kxz", "/p/b.kxz", "|", "E&xit"}));
        form->MainMenu()->SetRecentProjects({"/p/c.kxz"});
        // A second call replaces the earlier entries. Index 12 is the first place after the third
        // separator, so a leftover "/p/a.kxz" would show up there.
        QCOMPARE(Captions(form->MainMenu()->Menu(TMainMenu::mProject)->actions()).mid(12),
                 (QStringList{"/p/c.kxz", "|", "E&xit"}));
    }

    // ---- Rules applied by the window ----

    void toolsMenuApplied_data()
    {
        QTest::addColumn<QStringList>("state");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("sync, no project") << QStringList{} << "dxBarBtnSync" << false;
        QTest::newRow("sync, project") << QStringList{"project"} << "dxBarBtnSync" << true;
        QTest::newRow("copy, two tables") << QStringList{"project", "tables2"} << "dxBarBtnCopyTableSettings" << true;
        QTest::newRow("update, running") << QStringList{"template", "checking"} << "dxBarBtnUpdateTemplate" << false;
        QTest::newRow("extensions") << QStringList{} << "dxBarBtnExt" << true;
    }

    void toolsMenuApplied()
    {
        QFETCH(QStringList, state);
        QFETCH(QString, command);
        QFETCH(bool, enabled);
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        QMap<QString, int> runs;
        // Without a handler a command is disabled whatever its rule says, so every command gets
        // one before the rules are judged.
        ConnectAll(*form, runs);
        form->SetShellStateSource([state] { return State(state); });
        // Emitting the signal makes the form refresh the Tools commands as if the menu were about
        // to open, without a popup that would have to be closed again.
        emit form->MainMenu()->Menu(TMainMenu::mTools)->aboutToShow();
        QCOMPARE(form->Action(command)->isEnabled(), enabled);
    }

    void viewMenuApplied()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        QMap<QString, int> runs;
        ConnectAll(*form, runs);
        QAction *loadedOnly = form->Action(QStringLiteral("dxBarBtnShowLoadedTablesOnly"));
        form->SetShellStateSource([] { return State({"project", "loadedOnly"}); });
        emit form->MainMenu()->Menu(TMainMenu::mView)->aboutToShow();
        QVERIFY(loadedOnly->isEnabled());
        QVERIFY(loadedOnly->isChecked());
        // The second state has to undo both effects of the first, the enabling and the check mark.
        // This time the handler is called directly and not through the menu's signal.
        form->SetShellStateSource([] { return State({}); });
        form->ViewMenuPopup();
        QVERIFY(!loadedOnly->isEnabled());
        QVERIFY(!loadedOnly->isChecked());
    }

    void pageRules_data()
    {
        QTest::addColumn<bool>("grids");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("tableCommands");
        QTest::addColumn<bool>("tagCommands");
        // The tab here is Fields, yet both groups stay off because the main page shows the
        // settings. The inner tab counts only while the grids page is in front.
        QTest::newRow("settings page") << false << "TabFields" << false << false;
        QTest::newRow("grids on Tables") << true << "TabTables" << true << false;
        QTest::newRow("grids on Fields") << true << "TabFields" << false << true;
        QTest::newRow("grids on Code") << true << "TabCode" << false << false;
    }

    void pageRules()
    {
        QFETCH(bool, grids);
        QFETCH(QString, tab);
        QFETCH(bool, tableCommands);
        QFETCH(bool, tagCommands);
        TAppContext ctx;
        auto form = NewForm(ctx);
        QMap<QString, int> runs;
        ConnectAll(*form, runs);
        // No state source is set and no refresh is called, so the form has to read its own pages
        // and update the commands when the page changes.
        form->pcMain->setCurrentWidget(grids ? form->tsGrids : form->tsSettings);
        // The tab is looked up by object name, so the names in the data table must match those of
        // the tab widgets.
        form->PageControl1->setCurrentWidget(form->PageControl1->findChild<QWidget *>(tab));
        // Report Settings and Master/Detail are hidden at start-up, and a hidden command is disabled.
        for (const char *n : {"dxBarBtnTableOptions", "dxBarBtnRelationships"})
            QVERIFY2(form->Action(QString::fromLatin1(n))->isEnabled() == tableCommands, n);
        for (const char *n : {"dxBarBtnReportSettings", "dxBarBtnMasterDetail"})
            QVERIFY2(!form->Action(QString::fromLatin1(n))->isEnabled(), n);
        for (const char *n : {"dxBarBtnViewTag", "dxBarBtnEditTag"})
            QCOMPARE(form->Action(QString::fromLatin1(n))->isEnabled(), tagCommands);
    }

    void chartsTabLoadsChartsOfCurrentTable()
    {
        TAppContext ctx;
        auto form = NewForm(ctx);
        // The spy is created after the form has been shown, so signals sent during start-up are
        // not counted.
        QSignalSpy spy(form.get(), &TMainForm::LoadChartsRequested);
        form->pcMain->setCurrentWidget(form->tsGrids);
        form->PageControl1->setCurrentWidget(form->TabCharts);
        QCOMPARE(spy.count(), 0);   // no current table: nothing to load
        // The form has to leave the Charts tab first, since selecting the tab that is already
        // current changes nothing and would send no signal.
        form->PageControl1->setCurrentWidget(form->TabTables);
        form->SetShellStateSource([] { return State({"project", "current"}); });
        form->PageControl1->setCurrentWidget(form->TabCharts);
        QCOMPARE(spy.count(), 1);
    }

    // ---- Navigation and the database panel ----

    void settingsPages_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tab");
        // Each command leads to one tab of the settings page. All four are expected to be enabled
        // with no project open.
        QTest::newRow("Select Database") << "dxBarBtnDbs" << "TabDatabase";
        QTest::newRow("ASP.NET Settings") << "dxBarBtnCode" << "TabASP";
        QTest::newRow("HTML Settings") << "dxBarBtnHTML" << "TabHTML";
        QTest::newRow("Security Settings") << "dxBarBtnSecu" << "TabSecurity";
    }

    void settingsPages()
    {
        QFETCH(QString, command);
        QFETCH(QString, tab);
        TAppContext ctx;
        auto form = NewForm(ctx);
        QSignalSpy dbShow(form.get(), &TMainForm::DatabaseTabShowRequested);
        // Starts on the wrong page at both levels, so the command has to switch the main page as
        // well as the tab inside it.
        form->pcMain->setCurrentWidget(form->tsGrids);
        form->PageControl2->setCurrentWidget(form->TabGenerate);
        QVERIFY(form->Action(command)->isEnabled());
        form->Action(command)->trigger();
        QCOMPARE(form->pcMain->currentWidget(), form->tsSettings);
        QCOMPARE(form->PageControl2->currentWidget()->objectName(), tab);
        // Only Select Database asks for the database tab to be filled; the other three must leave
        // that signal alone.
        QCOMPARE(dbShow.count(), command == QLatin1String("dxBarBtnDbs") ? 1 : 0);
    }

    void databasePanel()
    {
        TAppContext ctx;
        auto form = NewForm(ctx);
        QAction *show = form->Action(QStringLiteral("dxBarBtnShowTView"));
        QCOMPARE(form->dpDatabase->windowTitle(), QStringLiteral("Database"));
        // The cast gives both sides the same pointer type, which QCOMPARE requires.
        QCOMPARE(form->dpDatabase->widget(), static_cast<QWidget *>(form->TreeView1));
        QCOMPARE(form->dockWidgetArea(form->dpDatabase), Qt::LeftDockWidgetArea);
        QVERIFY(form->dpDatabase->isVisible());
        QVERIFY(show->isChecked());
        show->trigger();   // release: the panel goes
        QVERIFY(!show->isChecked());
        // isHidden() reports that the panel itself was hidden, whereas isVisible() also depends on
        // its parent window.
        QVERIFY(form->dpDatabase->isHidden());
        show->trigger();
        QVERIFY(form->dpDatabase->isVisible());
        // The panel's own close button releases the command.
        form->dpDatabase->close();
        QVERIFY(form->dpDatabase->isHidden());
        QVERIFY(!show->isChecked());
    }

    // ---- The window's keys ----

    void shortcutsShown()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        // Only the main key of each command is shown. Shift+F9 also runs Generate All, as
        // shortcutKeys() checks, but does not appear as a shortcut on the action.
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnGenerateAll"))->shortcut(), QKeySequence(Qt::Key_F9));
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnGenerateLast"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F9));
        QCOMPARE(form->Action(QStringLiteral("dxBarBtnProperties"))->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(form->Action(QStringLiteral("FileSave"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    }

    void shortcutKeys_data()
    {
        QTest::addColumn<bool>("project");
        QTest::addColumn<bool>("onTree");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");   // empty: nothing runs
        // For F9 and Ctrl+S the open project decides, and focus plays no part. For F3 it is the
        // reverse: it works in the tree without a project and does nothing elsewhere even with
        // one.
        QTest::newRow("F9 with project") << true << false << int(Qt::Key_F9) << 0 << "dxBarBtnGenerateAll";
        QTest::newRow("Shift+F9 with project") << true << false << int(Qt::Key_F9) << int(Qt::ShiftModifier) << "dxBarBtnGenerateAll";
        QTest::newRow("Ctrl+F9 with project") << true << false << int(Qt::Key_F9) << int(Qt::ControlModifier) << "dxBarBtnGenerateLast";
        QTest::newRow("F9 without project") << false << false << int(Qt::Key_F9) << 0 << "";
        QTest::newRow("Ctrl+F9 without project") << false << true << int(Qt::Key_F9) << int(Qt::ControlModifier) << "";
        QTest::newRow("F3 in the tree") << false << true << int(Qt::Key_F3) << 0 << "dxBarBtnProperties";
        QTest::newRow("F3 elsewhere") << true << false << int(Qt::Key_F3) << 0 << "";
        QTest::newRow("Ctrl+S with project") << true << false << int(Qt::Key_S) << int(Qt::ControlModifier) << "FileSave";
        QTest::newRow("Ctrl+S in the tree") << true << true << int(Qt::Key_S) << int(Qt::ControlModifier) << "FileSave";
        QTest::newRow("Ctrl+S without project") << false << false << int(Qt::Key_S) << int(Qt::ControlModifier) << "";
        QTest::newRow("S alone") << true << false << int(Qt::Key_S) << 0 << "";
    }

    void shortcutKeys()
    {
        QFETCH(bool, project);
        QFETCH(bool, onTree);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        TAppContext ctx;
        auto form = NewForm(ctx);
        QMap<QString, int> runs;
        ConnectAll(*form, runs);
        // Replaces the form's own state, so a project counts as open without one being created.
        // The flag is captured by value because the form may ask again at any time.
        form->SetShellStateSource([project] { return State(project ? QStringList{"project"} : QStringList{}); });
        // The form passes the focused widget on to the shortcut decision, so the key has to be
        // sent to the tree itself in the rows that need it.
        QWidget *target = onTree ? static_cast<QWidget *>(form->TreeView1) : form->PageControl2;
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        int total = 0;
        // Adds up the runs of all counted commands, not just the expected one. A key that runs a
        // second command, or the right one twice, gives 2 and fails.
        for (int n : runs)
            total += n;
        QCOMPARE(total, command.isEmpty() ? 0 : 1);
        if (!command.isEmpty())
            QCOMPARE(runs.value(command), 1);
        // The same decision when asked directly: used, or passed on.
        QCOMPARE(form->FormShortCut(key, Qt::KeyboardModifiers(modifiers), target), !command.isEmpty());
    }

    void shortcutWithoutHandlerIsPassedOn()
    {
        TAppContext ctx;
        // Sets a name but opens no project, so a name alone must not make F9 count as usable.
        // ConnectAll() is not called, which leaves the form with its own handlers.
        ctx.ProjectName = QStringLiteral("project1");
        auto form = NewForm(ctx);
        // Without an open project F9 is not used up.
        QVERIFY(!form->FormShortCut(Qt::Key_F9, Qt::NoModifier, form->TreeView1));
        // Object Properties has its handler: F3 in the tree is used (it shows nothing without an object).
        QVERIFY(form->FormShortCut(Qt::Key_F3, Qt::NoModifier, form->TreeView1));
    }

    // ---- Toolbar layout ----

    void firstRunRepacksAndLayoutSurvivesRestart()
    {
        TAppContext ctx;
        {
            // The inner block destroys the first form before the settings are read, as closing the
            // program would. Three cases are told apart: no stored layout means repacked and not
            // restored, a good one means restored and not repacked, and
            // unreadableLayoutIsIgnored() covers neither.
            auto form = NewForm(ctx);
            QVERIFY(form->ToolbarRowsRepacked());
            QVERIFY(!form->ToolbarLayoutRestored());
            // The left side differs from the default top area, so finding the bar there after the
            // restart proves that the layout was restored.
            form->addToolBar(Qt::LeftToolBarArea, form->MainMenu()->tbProject);
            QCOMPARE(form->toolBarArea(form->MainMenu()->tbProject), Qt::LeftToolBarArea);
            // Closed on purpose, so that the second form can show that a closed panel is not
            // carried over.
            form->dpDatabase->close();
        }
        QVERIFY(TSettingsStore::Instance().SectionExists(Sections::Menu));
        TAppContext ctx2;
        auto form = NewForm(ctx2);
        QVERIFY(form->ToolbarLayoutRestored());
        QVERIFY(!form->ToolbarRowsRepacked());
        QCOMPARE(form->toolBarArea(form->MainMenu()->tbProject), Qt::LeftToolBarArea);
        // Which panels show is start-up's decision, not the kept layout's.
        QVERIFY(form->dpDatabase->isVisible());
        QVERIFY(form->Action(QStringLiteral("dxBarBtnShowTView"))->isChecked());
        QVERIFY(form->dpEditTag->isVisible());
        QVERIFY(form->dpViewTag->isVisible());
        QVERIFY(form->Action(QStringLiteral("dxBarBtnViewTag"))->isChecked());
    }

    void unreadableLayoutIsIgnored()
    {
        // Bytes that QMainWindow cannot read as a state. The stored value must be refused without
        // moving any toolbar, so the Project bar stays at the top.
        TSettingsStore::Instance().WriteValue(Sections::Menu, QStringLiteral("State"), QByteArray("not a layout"));
        TAppContext ctx;
        auto form = NewForm(ctx);
        QVERIFY(!form->ToolbarLayoutRestored());
        QVERIFY(!form->ToolbarRowsRepacked());   // a layout was kept, so this is no first run
        QCOMPARE(form->toolBarArea(form->MainMenu()->tbProject), Qt::TopToolBarArea);
    }

    void repackKeepsRowsAndOrder()
    {
        TAppContext ctx;
        auto form = NewForm(ctx);
        // Opens a second toolbar row, so A and B land below the form's own bars.
        form->addToolBarBreak(Qt::TopToolBarArea);
        auto *a = new QToolBar(QStringLiteral("A"), form.get());
        // QMainWindow identifies toolbars by object name when it saves its state, so bars added
        // here need one as well.
        a->setObjectName(QStringLiteral("A"));
        a->addAction(QStringLiteral("a1"));
        auto *b = new QToolBar(QStringLiteral("B"), form.get());
        b->setObjectName(QStringLiteral("B"));
        b->addAction(QStringLiteral("b1"));
        form->addToolBar(Qt::TopToolBarArea, a);
        form->addToolBar(Qt::TopToolBarArea, b);
        // Toolbars get their positions only when the layout runs in the event loop, so the test
        // waits until A is really in the second row. Repacking earlier would work on positions
        // that are not yet set.
        QTRY_VERIFY(a->y() > form->MainMenu()->tbProject->y());
        form->RepackToolbarRows();
        QTRY_VERIFY(a->isVisible() && b->isVisible());
        // After repacking, A and B must share one row below the first, with A flush with the
        // Project bar's left edge and B to its right. This rules out merging the rows, swapping
        // the bars or leaving a gap in front.
        QTRY_COMPARE(a->y(), b->y());
        QVERIFY(a->y() > form->MainMenu()->tbProject->y());
        QCOMPARE(a->x(), form->MainMenu()->tbProject->x());
        QVERIFY(b->x() > a->x());
        QCOMPARE(form->toolBarArea(a), Qt::TopToolBarArea);
    }

    // ---- Help ----

    void helpPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("anchor");
        // The text after "#" becomes the address's fragment and the rest becomes the file name:
        // "tools.htm#custom" opens tools.htm at custom.
        QTest::newRow("advanced settings") << "tools.htm#custom" << "tools.htm" << "custom";
        QTest::newRow("copy fields") << "tools.htm#copy" << "tools.htm" << "copy";
        QTest::newRow("copy tables") << "tools.htm#copyt" << "tools.htm" << "copyt";
        QTest::newRow("languages") << "tools.htm#lang" << "tools.htm" << "lang";
        QTest::newRow("packages") << "tools.htm#package" << "tools.htm" << "package";
        QTest::newRow("audit trail") << "aspsetup.htm#audit" << "aspsetup.htm" << "audit";
        QTest::newRow("locale") << "aspsetup.htm" << "aspsetup.htm" << "";
        QTest::newRow("import") << "integrate.htm" << "integrate.htm" << "";
        QTest::newRow("reports") << "reportsetup.htm" << "reportsetup.htm" << "";
        QTest::newRow("crosstab") << "crosstabsetup.htm" << "crosstabsetup.htm" << "";
        QTest::newRow("charts") << "chartsetup.htm" << "chartsetup.htm" << "";
        QTest::newRow("dashboards") << "dashboardsetup.htm" << "dashboardsetup.htm" << "";
        QTest::newRow("security") << "securitysetup.htm" << "securitysetup.htm" << "";
        QTest::newRow("custom fields") << "customfields.htm" << "customfields.htm" << "";
        QTest::newRow("custom files") << "customfiles.htm" << "customfiles.htm" << "";
        QTest::newRow("custom views") << "customviewsetup.htm" << "customviewsetup.htm" << "";
        QTest::newRow("field setup") << "fieldsetup.htm" << "fieldsetup.htm" << "";
        QTest::newRow("relationships") << "tablesetup.htm" << "tablesetup.htm" << "";
        // The last three rows fall back to the index page: an empty name, a page that does not
        // exist, and a path that leads out of the help folder. The anchor is dropped as well, so
        // "nosuchpage.htm#x" opens index.html without "x".
        QTest::newRow("no page") << "" << "index.html" << "";
        QTest::newRow("missing page") << "nosuchpage.htm#x" << "index.html" << "";
        QTest::newRow("outside the help folder") << "../../settings.ini" << "index.html" << "";
    }

    void helpPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, file);
        QFETCH(QString, anchor);
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        form->OpenHelpFile(page);
        // Exactly one address may be opened, so falling back to the index must not come on top of
        // an attempt to open the page asked for.
        QCOMPARE(Env.Dialogs.OpenedUrls.size(), 1);
        const QUrl url = Env.Dialogs.OpenedUrls.last();
        QVERIFY(url.isLocalFile());
        // "help/" is appended directly, so TestAppFolder() has to end with a slash. cleanPath
        // makes the result comparable with the path the form built.
        QCOMPARE(url.toLocalFile(), QDir::cleanPath(TestAppFolder() + QStringLiteral("help/") + file));
        QCOMPARE(url.fragment(), anchor);
        // The page is shipped, and holds its anchor.
        QFile f(url.toLocalFile());
        // Opening the file proves that the page exists on disk. For a row with an anchor the page
        // must also contain it as an id, such as id="custom"; a renamed heading would otherwise
        // leave the link pointing nowhere.
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        if (!anchor.isEmpty())
            QVERIFY(f.readAll().contains(QStringLiteral("id=\"%1\"").arg(anchor).toUtf8()));
    }

    void helpContentsAndHomePage()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        form->Action(QStringLiteral("HelpContentsItem"))->trigger();
        QCOMPARE(Env.Dialogs.OpenedUrls.last(), QUrl::fromLocalFile(QDir::cleanPath(TestAppFolder() + QStringLiteral("help/index.html"))));
        form->Action(QStringLiteral("dxBarBtnHPage"))->trigger();
        QCOMPARE(Env.Dialogs.OpenedUrls.last(), QUrl(ShellRules::DefaultHomePage()));
        // Written while the form is already open, so the address has to be read from the settings
        // at each click and not kept from start-up.
        TSettingsStore::Instance().WriteString(Sections::General, QStringLiteral("HomePage"), QStringLiteral("https://example.org/velobrix"));
        form->Action(QStringLiteral("dxBarBtnHPage"))->trigger();
        QCOMPARE(Env.Dialogs.OpenedUrls.last(), QUrl(QStringLiteral("https://example.org/velobrix")));
    }

    // With no program to show a page (no web browser), the help commands say so, and
    // name the page's address, instead of doing nothing.
    void helpWithoutABrowserSaysSo()
    {
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        Env.Dialogs.OpenUrlResult = false;
        // A failed QCOMPARE or QVERIFY returns from the function at once. The guard still sets the
        // flag back, which a plain assignment at the end would miss, and later tests such as
        // openWithStarter() need it to be true.
        const auto restore = qScopeGuard([this] { Env.Dialogs.OpenUrlResult = true; });
        QAction *contents = form->Action(QStringLiteral("HelpContentsItem"));
        QVERIFY(contents);
        contents->trigger();
        const QString index = QUrl::fromLocalFile(QDir::cleanPath(TestAppFolder() + QStringLiteral("help/index.html"))).toDisplayString();
        // The count goes 1, 2, 3 through this test, so each failed attempt must produce one
        // message and no more.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.last().Type, TMsgDlgType::mtError);
        QVERIFY2(Env.Dialogs.Texts().last().startsWith(QStringLiteral("The page could not be opened")),
                 qPrintable(Env.Dialogs.Texts().last()));
        // The address has to stand alone on the last line of the message, where the user can copy
        // it.
        QVERIFY2(Env.Dialogs.Texts().last().endsWith(QStringLiteral("\n") + index), qPrintable(Env.Dialogs.Texts().last()));
        // A dialog's Help button, and the home page.
        form->OpenHelpFile(QStringLiteral("tools.htm#custom"));
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        // The anchor must survive into the message, so that the address shown leads to the same
        // place the Help button meant.
        QVERIFY2(Env.Dialogs.Texts().last().contains(QStringLiteral("help/tools.htm#custom")), qPrintable(Env.Dialogs.Texts().last()));
        form->Action(QStringLiteral("dxBarBtnHPage"))->trigger();
        QCOMPARE(Env.Dialogs.Messages.size(), 3);
        QVERIFY2(Env.Dialogs.Texts().last().endsWith(QUrl(ShellRules::DefaultHomePage()).toDisplayString()),
                 qPrintable(Env.Dialogs.Texts().last()));
    }

    void openWithStarter_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QUrl>("url");
        // Only the web address is kept as a URL. The plain path becomes a file address with its
        // space intact, and the "javascript:" text is treated as a file name relative to the
        // current folder, so it is never opened as a script.
        QTest::newRow("address") << "https://example.org/a?b=1" << QUrl(QStringLiteral("https://example.org/a?b=1"));
        QTest::newRow("file") << "/tmp/report one.txt" << QUrl::fromLocalFile(QStringLiteral("/tmp/report one.txt"));
        QTest::newRow("other scheme is a path") << "javascript:alert(1)"
            << QUrl::fromLocalFile(QFileInfo(QStringLiteral("javascript:alert(1)")).absoluteFilePath());
    }

    void openWithStarter()
    {
        QFETCH(QString, target);
        QFETCH(QUrl, url);
        TAppContext ctx;
        auto form = NewForm(ctx, false);
        QVERIFY(form->OpenWithStarter(target));
        QCOMPARE(Env.Dialogs.OpenedUrls.last(), url);
    }

    void aboutBox()
    {
        // The name is passed in with its version. ApplicationName() returns it whole, while the
        // window title shows it without the version.
        TAboutBox box(QStringLiteral("Velobrix v2020.0.4"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About Velobrix"));
        QCOMPARE(box.ApplicationName(), QStringLiteral("Velobrix v2020.0.4"));
        QVERIFY(!box.imgLogo->pixmap().isNull());
        const QImage logo = TAboutBox::DrawLogo(64).toImage();
        QCOMPARE(logo.size(), QSize(64, 64));
        // In a 64 by 64 logo, pixel (0, 0) lies outside the rounded corner and must be at least
        // partly transparent. Pixel (32, 60) is near the bottom edge but halfway across, so it
        // must be fully opaque.
        QVERIFY(qAlpha(logo.pixel(0, 0)) < 255);            // rounded corner
        QCOMPARE(logo.pixelColor(32, 60).alpha(), 255);     // the tile itself

        TAppContext ctx;
        auto form = NewForm(ctx);
        QString shown;
        // The About box is modal, so trigger() below does not return until the box closes. The
        // timer has to be set beforehand: it fires inside the box's own event loop, notes the name
        // and accepts the box. If no About box is active, the name stays empty and the comparison
        // fails.
        QTimer::singleShot(0, [&shown] {
            if (auto *b = qobject_cast<TAboutBox *>(QApplication::activeModalWidget())) {
                shown = b->ApplicationName();
                b->accept();
            }
        });
        form->Action(QStringLiteral("HelpAbout"))->trigger();
        QCOMPARE(shown, QStringLiteral("Velobrix v") + ctx.ProgramVersion);
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in a .cpp file. Without
// that include its meta-object code would be missing and the program would not link.
VBX_TEST_MAIN(TestShell)
#include "tst_shell_ui.moc"
