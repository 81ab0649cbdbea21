#pragma once
// The HTML tab's "General" page: title, charset (with its code page), font, base font
// size, brand logo and link, footer text and site icon. Every control writes its
// project setting at once and asks for a preview; TabHTMLShow loads the page and the
// theme page from the project.
#include <QWidget>
#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QToolButton;
class KXPProject;
class TThemeEditor;
class TThemesHost;

// The Styles page's top row: the user's style-sheet file (browse and edit buttons) and
// "Compile styles", which stores the user styles and rebuilds the preview at once.
class TUserStylesheetBar : public QWidget {
    Q_OBJECT
public:
    TUserStylesheetBar(TThemesHost &Host, QWidget *Parent = nullptr);
    void Load();
    // Button 0 browses, button 1 edits the file.
    void edCSSButtonClick(int Index);

    QLineEdit *edCSS = nullptr;
    QToolButton *edCSSBrowse = nullptr, *edCSSEdit = nullptr;
    class QPushButton *btnCompileUserStyles = nullptr;

    std::function<void()> SchedulePreview;
    // "Compile styles" pressed.
    std::function<void()> OnCompile;

private:
    TThemesHost &FHost;
    bool FLoading = false;
};

class THtmlOptions : public QWidget {
    Q_OBJECT
public:
    THtmlOptions(TThemesHost &Host, TThemeEditor &Theme, QWidget *Parent = nullptr);

    void TabHTMLShow();
    void cbCharSetChange();
    void CbBxFontSizePropertiesChange();
    // The logo (Icon false) and site-icon pickers.
    void PickImage(bool Icon);

    QLineEdit *EditHTMLTitle = nullptr, *edBrandHref = nullptr, *edFooterText = nullptr,
              *edHeaderSiteLogo = nullptr, *edSiteIcon = nullptr;
    QToolButton *EditHTMLTitleButton = nullptr, *edFooterTextButton = nullptr, *edHeaderSiteLogoButton = nullptr,
                *edSiteIconButton = nullptr;
    QComboBox *cbCharSet = nullptr;
    // The font names: the recently used ones (newest first, kept between runs) above
    // the installed families.
    QComboBox *cbFontName = nullptr;
    static QStringList RecentFonts();
    static constexpr int RecentFontCount = 5;
    inline static const QString RecentFontList = QStringLiteral("FontNameMRUList");
    QDoubleSpinBox *CbBxFontSize = nullptr;

    std::function<void()> SchedulePreview;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FillFontList();
    void AddRecentFont(const QString &Name);
    KXPProject *Project() const;
    void Schedule();
    TThemesHost &FHost;
    TThemeEditor &FTheme;
    bool FLoading = false;
};
