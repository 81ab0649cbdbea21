#include "core/Startup.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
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

namespace {

// What a node program told, by the program file as it was when it was asked: a program
// that is replaced, rewritten or given other rights is asked again.
struct TNodeAnswer {
    TNodeState State = TNodeState::Missing;
    QString Version;
};

QMutex NodeAnswersLock;
QHash<QString, TNodeAnswer> NodeAnswers;

QString NodeAnswerKey(const QFileInfo &Exe)
{
    return Exe.absoluteFilePath() + QLatin1Char('\n') + QString::number(Exe.size()) + QLatin1Char('\n')
           + QString::number(Exe.lastModified().toMSecsSinceEpoch()) + QLatin1Char('\n')
           + QString::number(Exe.metadataChangeTime().toMSecsSinceEpoch());
}

TNodeState AskNode(const QFileInfo &Exe, QString &Version);

} // namespace

TNodeState NodeState(const QString &Folder, QString *Version)
{
    if (Version)
        Version->clear();
    if (Folder.trimmed().isEmpty())
        return TNodeState::Missing;
    const QFileInfo exe(NodeExecutable(Folder));
    if (!exe.isFile() || !exe.isExecutable())
        return TNodeState::Missing;
    // Start-up and the project ask about the same program more than once: it runs once.
    const QString key = NodeAnswerKey(exe);
    {
        QMutexLocker lock(&NodeAnswersLock);
        if (const auto it = NodeAnswers.constFind(key); it != NodeAnswers.constEnd()) {
            if (Version)
                *Version = it->Version;
            return it->State;
        }
    }
    TNodeAnswer answer;
    answer.State = AskNode(exe, answer.Version);
    if (Version)
        *Version = answer.Version;
    // A program that did not start is asked again next time.
    if (answer.State != TNodeState::Missing) {
        QMutexLocker lock(&NodeAnswersLock);
        NodeAnswers.insert(key, answer);
    }
    return answer.State;
}

namespace {

TNodeState AskNode(const QFileInfo &Exe, QString &Version)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(Exe.absoluteFilePath(), {QStringLiteral("--version")}, QIODevice::ReadOnly);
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
    Version = v;
    return ParseVersion(v) >= PackVersion(10, 12, 0, 0) ? TNodeState::Ok : TNodeState::TooOld;
}

} // namespace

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

// The first folder of PATH whose node will do; empty when none.
static QString NodeOnSearchPath(const QStringList &Folders)
{
    for (const QString &folder : Folders)
        if (IsNodeVersionOk(folder))
            return folder;
    return QString();
}

std::function<void()> AskNodeAhead(const TSettingsStore &Settings)
{
    const QString stored = Settings.ReadString(Sections::General, QStringLiteral("NodePath")).trimmed();
    const QStringList folders = SearchPathFolders();
    return [stored, folders] {
        if (!IsNodeVersionOk(stored))
            NodeOnSearchPath(folders);
    };
}

QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings)
{
    const QString stored = Settings.ReadString(Sections::General, QStringLiteral("NodePath")).trimmed();
    if (IsNodeVersionOk(stored))
        return QDir::cleanPath(stored);
    if (const QString folder = NodeOnSearchPath(SearchPathFolders()); !folder.isEmpty()) {
        Settings.WriteString(Sections::General, QStringLiteral("NodePath"), folder);
        return folder;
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
