#pragma once
// Generation progress on the desktop's launcher entry (the dock or task-bar icon of
// the program): the freedesktop launcher-entry signal "Update" of the interface
// com.canonical.Unity.LauncherEntry on the session bus, for the application
// "application://velobrix.desktop", with the properties "progress" (0 to 1) and
// "progress-visible". Desktops that do not listen simply ignore it; without a
// session bus nothing is sent.
#include <QDBusConnection>
#include <QObject>

class TProgressForm;

class TLauncherProgress : public QObject {
    Q_OBJECT
public:
    static constexpr const char *AppUri = "application://velobrix.desktop";
    static constexpr const char *Interface = "com.canonical.Unity.LauncherEntry";
    static constexpr const char *ObjectPath = "/com/velobrix/LauncherEntry";

    // Sends on the session bus.
    explicit TLauncherProgress(QObject *Parent = nullptr);
    TLauncherProgress(const QDBusConnection &Bus, QObject *Parent);

    // Percent is clamped to 0..100; 100 means done and clears the progress.
    void SetProgress(int Percent);
    // No progress shown.
    void SetNoProgress();
    // The console's progress bar moves the launcher entry's progress with it.
    void Follow(TProgressForm *Console);

    bool Shown() const { return FShown; }
    int Percent() const { return FPercent; }

private:
    void Send(double Progress, bool Visible);

    QDBusConnection FBus;
    bool FShown = false;
    int FPercent = -1;
};
