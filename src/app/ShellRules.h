#pragma once
// Enabling rules of the main window's commands, kept apart from the widgets: each
// rule is a function of the program's state at the moment a menu opens or a page
// changes. The main window gathers a TShellState and applies the rules; tests call
// them directly.
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

struct TShellState {
    bool ProjectOpen = false;           // the generator library has an open project
    bool HasProjectName = false;        // the window has a project (ProjectName not empty)
    int DatabaseCount = 0;              // databases of the project
    bool HasTableCollection = false;    // the project's database has a table collection
    int TableCount = 0;                 // objects in that collection
    bool TemplateCacheExists = false;   // the template cache folder of the project exists
    bool UpdateCheckRunning = false;    // the template-update check is running
    bool TemplateFileExists = false;    // the project's template file exists
    bool GridsPageOnTables = false;     // the grids page is shown on its Tables tab
    bool GridsPageOnFields = false;     // the grids page is shown on its Fields tab
    bool GridsPageOnCharts = false;     // the grids page is shown on its Charts tab
    bool HasCurrentTable = false;       // the library has a current object
    bool ShowLoadedTablesOnly = false;  // named setting "ShowLoadedTablesOnly"
};

namespace ShellRules {

// True when the command may be used in State. A command without a rule of its own
// is always allowed (whether it is built at all is a separate question).
bool IsCommandEnabled(const QString &Name, const TShellState &State);
// Whether a rule governs the command.
bool HasRule(const QString &Name);
// The commands among Names that the rules allow in State.
QSet<QString> EnabledCommands(const QStringList &Names, const TShellState &State);
// The down state of a check command that follows the program's state; empty for
// commands whose down state is their own.
std::optional<bool> CommandDownState(const QString &Name, const TShellState &State);

// Commands that exist on the menus and toolbars but whose work is built by a later
// part of the program. They stay disabled until that part connects a handler
// (TMainForm::ConnectCommand) and takes its name off this list.
const QStringList &NotYetAvailableCommands();

// The default address of the product's home page ("Settings/General" "HomePage").
QString DefaultHomePage();

// The help page Page ("tools.htm#custom", "integrate.htm", empty for the contents)
// below AppFolder + "help/", as a file URL with the anchor as its fragment. A page
// that is not a plain file name, or whose file is missing, gives the contents page.
QUrl HelpPageUrl(const QString &AppFolder, const QString &Page);
// A file or address to open with its associated program: http, https, mailto and
// file addresses as they stand; anything else is a local path.
QUrl StarterUrl(const QString &FileOrAddress);

} // namespace ShellRules
