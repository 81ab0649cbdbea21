#pragma once
// The live preview of the generated site's look: every change asks for a rebuild
// (SchedulePreview); a burst of requests within 250 ms gives one rebuild, which
// compiles the project style sheet, fills the preview page template and writes the
// page into a private temporary folder for the view to show. Each rebuild removes
// the style sheet of the one before.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QTemporaryDir;

class TAppContext;

class TThemePreview : public QObject {
    Q_OBJECT
public:
    explicit TThemePreview(TAppContext &Context, QObject *Parent = nullptr);
    ~TThemePreview() override;

    // Nothing without the library, or while the open project has no database.
    void SchedulePreview();
    // Rebuilds at once; false (the old page kept) when no style sheet was compiled.
    bool BuildPreview();

    // Where the page and its files go (default: a folder of the preview's own in
    // the system's temporary folder, made on first use and removed with it).
    QString TempFolder;
    QString PageFile() const;
    int BuildCount() const { return FBuildCount; }
    QTimer *Timer5 = nullptr;

    // The page was written: the view shows (Reload false) or refreshes (true) it.
    std::function<void(const QString &File, bool Reload)> ShowPage;
    // The compiled system and user sections, for the Styles page.
    std::function<void(const QString &Text)> ShowSystemStyles;

private:
    QString Temp() const;
    TAppContext &FContext;
    mutable std::unique_ptr<QTemporaryDir> FPrivateTemp;
    QString FLastCss;   // the compiled sheet the page shows
    int FBuildCount = 0;
    bool FShown = false;
    bool FBuilding = false;
};
