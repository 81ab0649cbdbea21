#pragma once
// What the charts tab and the report dialogs need of the main window.
#include <QString>

class TReportsHost {
public:
    virtual ~TReportsHost() = default;
    virtual void OpenHelpFile(const QString &Page) = 0;
    // The multi-language caption editor for a chart caption (property ids 10 to 14).
    virtual void ShowPropertyEditor(int Id, const QString &Name) = 0;
    // Re-reads the generate icon of the named object's tree node.
    virtual void RefreshObjectStateIcons(const QString &Name) = 0;
};
