#pragma once
// What the Security tab and the advanced security dialog need of the main window:
// the program's state, the current-object routines, the loaded-objects test, a
// connection of its own to the project's database, synchronisation, help, and the
// sender address of the email settings. TMainForm's security area implements it;
// tests implement it over a project of their own.
#include "security/UserLevelTables.h"
#include <QString>
#include <QStringList>

class QWidget;
class TAppContext;
class TCurrentObjects;
class TDbHandle;

// What "&Create tables" asks of the table creation dialog: the create statements of
// the user level table and the permission table, the names the user chose, and the
// insert templates passed through the dialog so that they take those names.
struct TUserLevelCreateRequest {
    QStringList InsertTemplates;      // in: of the "UserLevels" statement
    QString LevelTableSql;            // out
    QStringList InsertSql;            // out, in the order of the templates
    QString PermissionTableSql;       // out
    TUserLevelTableNames Names;       // out
};

class TSecurityHost {
public:
    virtual ~TSecurityHost() = default;
    virtual TAppContext &Context() = 0;
    virtual TCurrentObjects &Current() = 0;
    virtual QWidget *OwnerWindow() = 0;
    // Whether the object list shows the object (only loaded objects, when so set).
    virtual bool IsLoaded(const QString &Name) = 0;
    // Names of the loaded objects, each followed by a line break.
    virtual QString LoadedTables(bool IncludeCustomFiles) = 0;
    // A connection of its own to the project's main database, ready for statements.
    virtual bool OpenProjectDatabase(TDbHandle &Handle, QString &Error) = 0;
    // Synchronises the project with its database (linked databases left alone);
    // false with the library's LastError set.
    virtual bool SynchronizeDB() = 0;
    // Runs the table creation dialog for the statements "UserLevels" and
    // "UserLevelPermissions"; false when it was cancelled.
    virtual bool CreateUserLevelTablesDialog(TUserLevelCreateRequest &Request) = 0;
    virtual void OpenHelpFile(const QString &Page) = 0;
    // Shows the email settings with the sender address focused, where they exist.
    virtual void ShowSenderEmailSettings() = 0;
};
