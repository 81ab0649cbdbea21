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
    QFontComboBox *cbFontName = nullptr;
    QDoubleSpinBox *CbBxFontSize = nullptr;

    std::function<void()> SchedulePreview;

private:
    KXPProject *Project() const;
    void Schedule();
    TThemesHost &FHost;
    TThemeEditor &FTheme;
    bool FLoading = false;
};
