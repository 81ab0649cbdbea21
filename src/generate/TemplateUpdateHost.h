#pragma once
// What the template update needs of the main window: its status bar and its
// commands. TMainForm implements it.
#include <QString>
#include <functional>

class TTemplateUpdateHost {
public:
    virtual ~TTemplateUpdateHost() = default;
    virtual void SetStatusText(int Panel, const QString &Text) = 0;
    // A result in status panel 3, shown for the whole time of the clearing timer.
    virtual void ShowStatusMessage(const QString &Text) = 0;
    // Gives a menu command its work.
    virtual void ConnectCommand(const QString &Name, std::function<void()> Handler) = 0;
    // The update's running state changed: the commands' enabling is to be checked again.
    virtual void UpdateCommandStates() = 0;
};
