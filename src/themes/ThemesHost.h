#pragma once
// What the HTML tab, the theme editor and the preview need of the main window.
class TAppContext;
class QString;

class TThemesHost {
public:
    virtual ~TThemesHost() = default;
    virtual TAppContext &Context() = 0;
    // The multi-language property editor on one property (7: "Site Title").
    virtual void ShowPropertyEditor(int Id) = 0;
    // The program's help file; an empty Page opens it without a topic.
    virtual void OpenHelpFile(const QString &Page) = 0;
};
