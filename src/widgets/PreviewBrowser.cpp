/*
 * Finds the preview plugin on demand, trying the given folder before the program's own and taking
 * the first instance that offers the interface. The answer is cached per folder, null included, so
 * a plugin added later goes unnoticed until a restart. The cache has no lock.
 */
#include "widgets/PreviewBrowser.h"
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QPluginLoader>
#include <QStringList>

IPreviewBrowser *LoadPreviewBrowser(const QString &AppFolder)
{
    // What each application folder gave, found or not: a folder is searched once.
    static QHash<QString, IPreviewBrowser *> found;
    if (const auto it = found.constFind(AppFolder); it != found.constEnd())
        return *it;
    QStringList folders;
    if (!AppFolder.isEmpty())
        folders << QDir(AppFolder).filePath(QStringLiteral("plugins"));
    const QString own = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins"));
    if (!folders.contains(own))
        folders << own;
    IPreviewBrowser *browser = nullptr;
    for (const QString &folder : std::as_const(folders)) {
        // The loader adds the platform's prefix and suffix to the name.
        QPluginLoader loader(QDir(folder).filePath(QLatin1String(PreviewBrowserPluginName)));
        QObject *instance = loader.instance();
        if (!instance) {
            qDebug("preview browser: %s", qPrintable(loader.errorString()));
            continue;
        }
        browser = qobject_cast<IPreviewBrowser *>(instance);
        // The loader's destructor does not unload the library, so the pointer outlives this loop.
        if (browser)
            break;
        // It loaded but lacks the interface, so it is released before the next folder.
        loader.unload();
    }
    found.insert(AppFolder, browser);
    return browser;
}
