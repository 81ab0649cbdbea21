#pragma once
// What generation needs of the main window: its Generate and Security tabs, the
// status bar and the commands it serves. TMainForm implements it.
#include <QString>
#include <functional>

class QWidget;

class TGenerateHost {
public:
    virtual ~TGenerateHost() = default;
    // The main window: parent of the controller's dialogs, searched for controls by name.
    virtual QWidget *HostWindow() const = 0;
    // The Generate tab the controller fills.
    virtual QWidget *GenerateTab() const = 0;
    // Shows the settings page with the Generate (or Security) tab in front.
    virtual void ShowGenerateTab() = 0;
    virtual void ShowSecurityTab() = 0;
    // Shows the settings page with the ASP.NET tab in front.
    virtual void ShowAspTab() = 0;
    virtual bool SettingsPageShown() const = 0;
    virtual void SetStatusText(int Panel, const QString &Text) = 0;
    // Gives a menu command its work.
    virtual void ConnectCommand(const QString &Name, std::function<void()> Handler) = 0;
};
