#pragma once
// The browser that shows the theme preview lives in a plugin of its own beside the
// program (plugins/ of the application folder): the program starts without the
// browser's libraries, which are loaded the first time a preview page is shown.
// Without the plugin the preview page is still written, only not shown.
#include <QtPlugin>

class QString;
class QWidget;

class IPreviewBrowser {
public:
    virtual ~IPreviewBrowser() = default;
    // A new browser view, a child of Parent.
    virtual QWidget *CreateView(QWidget *Parent) = 0;
    // Shows the page File in View (made by CreateView); Reload reloads it when it is
    // the page View shows already.
    virtual void ShowPage(QWidget *View, const QString &File, bool Reload) = 0;
};

#define IPreviewBrowser_iid "org.velobrix.PreviewBrowser/1.0"
Q_DECLARE_INTERFACE(IPreviewBrowser, IPreviewBrowser_iid)

// The file name of the plugin, without folder, prefix or suffix.
inline constexpr const char *PreviewBrowserPluginName = "vbxpreviewbrowser";

// The preview browser of the plugin in AppFolder's plugins/ (else in the program's
// folder's plugins/), loaded on the first call for AppFolder and kept for the
// process; nullptr when there is none or it does not load (the loader's reason goes
// to the debug log).
IPreviewBrowser *LoadPreviewBrowser(const QString &AppFolder);
