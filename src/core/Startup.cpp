#include "core/Startup.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

static QString WithSlash(QString Folder)
{
    if (!Folder.isEmpty() && !Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return Folder;
}

QString AppFolderFromSettings(const TSettingsStore &Settings)
{
    QString folder = Settings.ReadString(Sections::General, QStringLiteral("GitPath")).trimmed();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return WithSlash(QDir::cleanPath(folder));
}

QString NodeExecutable(const QString &Folder)
{
    return QDir(Folder).filePath(QStringLiteral("node"));
}

bool IsNodeVersionOk(const QString &Folder)
{
    return NodeState(Folder) == TNodeState::Ok;
}

QString NodeStartupError(const QString &Folder)
{
    QString version;
    switch (NodeState(Folder, &version)) {
    case TNodeState::Ok:
        return QString();
    case TNodeState::Missing:
        return QStringLiteral("node.exe (>= %1.%2) not found in %3.").arg(10).arg(12).arg(Folder);
    case TNodeState::TooOld:
        break;
    }
    return QStringLiteral("The node.exe in %1 is too old (version %2); version %3.%4 or later is needed.")
        .arg(Folder, version.isEmpty() ? QStringLiteral("unknown") : version)
        .arg(10)
        .arg(12);
}

TNodeState NodeState(const QString &Folder, QString *Version)
{
    if (Version)
        Version->clear();
    if (Folder.trimmed().isEmpty())
        return TNodeState::Missing;
    const QFileInfo exe(NodeExecutable(Folder));
    if (!exe.isFile() || !exe.isExecutable())
        return TNodeState::Missing;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(exe.absoluteFilePath(), {QStringLiteral("--version")}, QIODevice::ReadOnly);
    if (!p.waitForStarted())
        return TNodeState::Missing;
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return TNodeState::TooOld;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return TNodeState::TooOld;
    QString v = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (v.startsWith(QLatin1Char('v')) || v.startsWith(QLatin1Char('V')))
        v.remove(0, 1);
    if (Version)
        *Version = v;
    return ParseVersion(v) >= PackVersion(10, 12, 0, 0) ? TNodeState::Ok : TNodeState::TooOld;
}

// The absolute folders of PATH in order, each once; empty and relative entries (which would
// make the outcome depend on the current folder) are skipped.
static QStringList SearchPathFolders()
{
    QStringList folders;
    const QString path = qEnvironmentVariable("PATH");
    for (const QString &entry : path.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(entry))
            continue;
        const QString folder = QDir::cleanPath(entry);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings)
{
    const QString stored = Settings.ReadString(Sections::General, QStringLiteral("NodePath")).trimmed();
    if (IsNodeVersionOk(stored))
        return QDir::cleanPath(stored);
    for (const QString &folder : SearchPathFolders()) {
        if (IsNodeVersionOk(folder)) {
            Settings.WriteString(Sections::General, QStringLiteral("NodePath"), folder);
            return folder;
        }
    }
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
    const QString name = QFileInfo(TemplateFile.trimmed()).completeBaseName();
    if (name.isEmpty())
        return QString();
    // The generic location: the application's own would add the organisation and version.
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + QStringLiteral("Velobrix/") + name;
}
