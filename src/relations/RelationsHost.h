#pragma once
// What the master/detail windows need of the main window: the program's state,
// the current-object routines, the loaded-objects test, identifier quoting in the
// connected database's style and the help file. TMainForm's relations area
// implements it; tests implement it over a project of their own.
#include <QString>

class TAppContext;
class TCurrentObjects;

class TRelationsHost {
public:
    virtual ~TRelationsHost() = default;
    virtual TAppContext &Context() = 0;
    virtual TCurrentObjects &Current() = 0;
    // Whether the object list shows the object (only loaded objects, when so set).
    virtual bool IsLoaded(const QString &Name) = 0;
    // The name in the connected database's quote pair.
    virtual QString QuotedName(const QString &Name) = 0;
    virtual void OpenHelpFile(const QString &Page) = 0;
};
