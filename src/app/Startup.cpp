/*
 * Works out the folders the program uses at start-up and looks for a usable node.js. Explicit
 * settings come before what is found on the system. FindNodePath tests candidates by running them
 * through IsNodeVersionOk, so it can block for a while; the folder functions just build paths and
 * create nothing.
 */
#include "app/Startup.h"
#include "app/SettingsStore.h"
#include "app/Utils.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

static QString WithSlash(QString Folder)
{
    // An empty folder stays empty, as a lone "/" would mean the root of the file system.
    if (!Folder.isEmpty() && !Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder;
}

QString AppFolderFromSettings(const TSettingsStore &Settings)
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    return WithSlash(QDir::cleanPath(Settings.ReadString(Sections::General, QStringLiteral("GitPath"), exeDir)));
}

QString NodeExecutable(const QString &Folder)
{
    return QDir(Folder).filePath(QStringLiteral("node"));
}

bool IsNodeVersionOk(const QString &Folder)
{
    if (Folder.isEmpty())
        return false;
    const QFileInfo exe(NodeExecutable(Folder));
    if (!exe.isFile() || !exe.isExecutable())
        return false;
    QProcess p;
    p.start(exe.absoluteFilePath(), {QStringLiteral("--version")});
    // The wait is limited to ten seconds, so a program that hangs delays the start but does not
    // stop it. A process that failed to start also ends up here.
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        return false;
    }
    // The output "v10.12.0" with its line end becomes "10.12.0", which just meets the minimum.
    QString v = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (v.startsWith(QLatin1Char('v')) || v.startsWith(QLatin1Char('V')))
        v.remove(0, 1);
    return ParseVersion(v) >= PackVersion(10, 12, 0, 0);
}

QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings)
{
    const QString stored = Settings.ReadString(Sections::General, QStringLiteral("NodePath"));
    if (IsNodeVersionOk(stored))
        return QDir::cleanPath(stored);
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (!onPath.isEmpty()) {
        const QString folder = QFileInfo(onPath).absolutePath();
        if (IsNodeVersionOk(folder)) {
            // Storing the folder lets the next start accept it from the setting, without searching
            // the PATH.
            Settings.WriteString(Sections::General, QStringLiteral("NodePath"), folder);
            return folder;
        }
    }
    // The last resort is returned untested and is not stored. AppFolder must end with "/", because
    // "node" is appended directly.
    return QDir::cleanPath(AppFolder + QStringLiteral("node"));
}

QString GetDocumentsFolder()
{
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) + QStringLiteral("Velobrix/");
}

QString GetProjectsFolder()
{
    return GetDocumentsFolder() + QStringLiteral("Projects/");
}

QString GetTemplateCacheFolder(const QString &TemplateFile)
{
    const QString base = WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("Velobrix/");
    // Only the last extension is dropped and the template's folder is ignored: "/a/base.v2.zip"
    // gives "base.v2". Unlike the other folders, this one has no trailing "/".
    return base + QFileInfo(TemplateFile).completeBaseName();
}
