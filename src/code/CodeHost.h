#pragma once
// What the events editor, the code repository and the style editors need of the
// main window: the project, the current table, the pages, the dialog service and
// the settings. TMainForm implements it; tests implement it over their fixture.
#include <QString>

class KXPProject;
class KXPTable;
class TDialogService;
class TSettingsStore;

class TCodeHost {
public:
    virtual ~TCodeHost() = default;
    // The open project; nullptr without one.
    virtual KXPProject *Project() const = 0;
    // The object current in the object tree; nullptr without one.
    virtual KXPTable *CurrentTable() const = 0;
    // Whether the project has a database.
    virtual bool HasDatabase() const = 0;
    // The grids page with the "Code" tab in front.
    virtual void ShowCodeTab() = 0;
    virtual TDialogService &Dialogs() const = 0;
    virtual TSettingsStore &Settings() const = 0;
    // The application folder, with a trailing "/".
    virtual QString AppFolder() const = 0;
};
