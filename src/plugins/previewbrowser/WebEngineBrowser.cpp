// The preview browser plugin: Qt WebEngine's view. Only this library links the
// browser, so the program maps it (and its hundred libraries) the first time a
// preview page is shown, not at start-up.
#include "widgets/PreviewBrowser.h"
#include <QObject>
#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

class TWebEngineBrowser : public QObject, public IPreviewBrowser {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPreviewBrowser_iid)
    Q_INTERFACES(IPreviewBrowser)

public:
    QWidget *CreateView(QWidget *Parent) override
    {
        // As root the browser's sandbox refuses to start.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return new QWebEngineView(Parent);
    }

    void ShowPage(QWidget *View, const QString &File, bool Reload) override
    {
        auto *view = qobject_cast<QWebEngineView *>(View);
        if (!view)
            return;
        const QUrl url = QUrl::fromLocalFile(File);
        if (Reload && view->url() == url)
            view->reload();
        else
            view->load(url);
    }
};

#include "WebEngineBrowser.moc"
