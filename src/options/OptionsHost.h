#pragma once
// What the Tools settings commands need of the main window.
#include <QString>

class QWidget;

class TOptionsHost {
public:
    virtual ~TOptionsHost() = default;
    // The owner of the dialogs that have a search pane.
    virtual QWidget *OwnerWindow() = 0;
    // "CustomValidationFunctions" changed: close the Edit Tag panel's editor and reload
    // the validation choices.
    virtual void ReloadValidationList() = 0;
    // "AutoUpdateValues" changed: end the fields grid's editing and reload its choices.
    virtual void ReloadAutoUpdateValues() = 0;
    // The project-name rule: true for a name a project can have; otherwise the user is
    // told why and the result is false.
    virtual bool CheckProjectName(const QString &Name) = 0;
    // The project's name changed: new name and new id, window caption updated.
    virtual void RenameProject(const QString &OldName, const QString &NewName) = 0;
};
