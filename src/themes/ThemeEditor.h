#pragma once
// The HTML tab's "Theme" page: the list of installed themes and the grid of theme
// settings built from "themes/theme.xml" (an editor per kind of value; colour rows
// use the web colour picker), choosing a theme, and the import and export of a theme
// as an XML file. Every value the grid shows is the project's named setting of the
// row's name; each edit writes it and asks for a preview.
#include "formats/Theme.h"
#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;
class TPropRow;
class TPropertyGrid;
class TThemesHost;

// Row tags of the grid.
namespace ThemeRowTag {
constexpr int Color = 1;
constexpr int Picture = 2;
}

class TThemeEditor : public QWidget {
    Q_OBJECT
public:
    TThemeEditor(TThemesHost &Host, QWidget *Parent = nullptr);

    // Start-up: the grid from the definition file (false, silently, when it cannot be
    // read) and the list of theme files.
    bool BuildThemeGrid();
    void LoadThemeList();
    // The full path of the theme file of a list item.
    QString ThemeFile(int Index) const;

    // Shows the project's theme: the theme of that name when installed, else the
    // project's own values (the named settings).
    void LoadFromProject(const QString &ThemeName);
    void cbThemeChange();
    void ApplyThemeXml(const IXMLThemeType &Theme);
    void SetThemeRowValue(TPropRow *Row, const QString &Text);
    QString GetThemeRowValue(const TPropRow *Row) const;
    void btnImportThemeClick();
    void btnExportThemeClick();
    void TabThemeShow();

    QComboBox *cbTheme = nullptr;
    TPropertyGrid *vgTheme = nullptr;
    QPushButton *btnImportTheme = nullptr, *btnExportTheme = nullptr;

    // A value changed: the preview is to be rebuilt.
    std::function<void()> SchedulePreview;

private:
    void StoreRow(TPropRow *Row);
    void vgThemeValueChanged(TPropRow *Row);
    QColor ChooseColor(const QColor &Current);
    // Colour rows: the named colours in their drop-down, "inherit" for no value.
    static void SetColorList(TPropRow *Row);
    // The row's value is not the chosen theme file's value for it.
    bool DiffersFromTheme(const TPropRow *Row) const;
    // The files a chosen theme applies, in order: its own, then the base themes.
    QStringList AppliedThemeFiles(const QString &ThemeFile) const;

    TThemesHost &FHost;
    QStringList FThemeFiles;   // by list index
    QHash<QString, QString> FKinds;   // case-folded row name -> kind of value ("COLOR" ...)
    bool FApplying = false;
};
