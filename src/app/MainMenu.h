#pragma once
// The main window's commands, menus and toolbars. Every command is one QAction whose
// objectName is the command's name; the menus and the "Project" toolbar share them.
// The layout is static data (Commands(), MenuLayout(), ToolbarLayout()) so that it
// can be read without widgets; Build() turns it into widgets on the window.
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

enum TCommandFlag : unsigned {
    cfNone = 0,
    cfCheck = 1u << 0,    // a check command with a down state
    cfDown = 1u << 1,     // down at start
    cfHidden = 1u << 2,   // exists but is not shown
};

struct TCommandInfo {
    QString Name;         // objectName of the action
    QString Caption;      // with its "&" mnemonic
    QString Hint;         // status-bar and tool-tip text
    QKeySequence Shortcut;
    unsigned Flags = cfNone;
};

class TMainMenu : public QObject {
    Q_OBJECT
public:
    enum TMenuId { mProject, mEdit, mView, mTools, mHelp };

    // Separator marker and the place of the recent-projects list in MenuLayout().
    static const QString Separator;       // "|"
    static const QString RecentProjects;  // "MRUList"

    explicit TMainMenu(QMainWindow *Window);

    // Every command of the main window, in menu order, then the toolbar-only
    // commands, then those that other windows place.
    static const QList<TCommandInfo> &Commands();
    static const TCommandInfo *Command(const QString &Name);
    static QString MenuTitle(TMenuId Menu);
    static QString MenuObjectName(TMenuId Menu);
    // Command names, Separator and RecentProjects in the order they appear.
    static QStringList MenuLayout(TMenuId Menu);
    // The command names of a menu without separators.
    static QStringList MenuCommandNames(TMenuId Menu);
    // The toolbars' commands and separators: the "Project" toolbar's, then from
    // ToolbarSecondStart on the "Commands" toolbar's. The window puts the second bar
    // beside the first where both fit in one row, else in a row below it.
    static QStringList ToolbarLayout();
    static const QString ToolbarSecondStart;   // "dxBarBtnSecu"

    // Creates the actions, the menu bar ("Main"), the "Project" and "Commands"
    // toolbars in the top dock and the fixed toolbars "EditTag", "ViewAs" and "Value" on their panels.
    void Build(QWidget *EditTagSite, QWidget *ViewTagSite, QWidget *ValueSite);

    QAction *Action(const QString &Name) const { return FActions.value(Name); }
    QStringList ActionNames() const { return FNames; }
    QMenu *Menu(TMenuId Id) const;

    // Replaces the recent-projects entries of the Project menu with one action per
    // file (objectName "MRUListItem<n>", data = the file, text = the file with "&"
    // doubled so that the menu shows it as it is); the caller connects them.
    QList<QAction *> SetRecentProjects(const QStringList &Files);
    QList<QAction *> RecentProjectActions() const { return FRecent; }

    QToolBar *tbProject = nullptr;
    QToolBar *tbCommands = nullptr;
    QToolBar *tbEditTag = nullptr;
    QToolBar *tbViewAs = nullptr;
    QToolBar *tbValue = nullptr;
    QAction *RecentProjectsEnd = nullptr;   // separator after the recent list

    // A toolbar that belongs to a panel (Site, at the top of its layout) and cannot be
    // docked anywhere else.
    QToolBar *AddPanelToolbar(QWidget *Site, const QString &Name, const QString &Caption);

private:

    QMainWindow *FWindow;
    QMap<QString, QAction *> FActions;
    QStringList FNames;
    QMenu *FMenus[5] = {};
    QList<QAction *> FRecent;
};
