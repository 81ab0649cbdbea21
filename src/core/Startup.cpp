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
#include <QScopeGuard>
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

// What each node program told in earlier runs of the program, kept in the settings
// store by its path with the size and modification time the file had then: a start
// reads the answer instead of running the program, and a program that changed since
// is asked again.
struct TKnownNode {
    qint64 Size = -1;
    qint64 Modified = 0;   // ms since the epoch
    TNodeAnswer Answer;
};
QHash<QString, TKnownNode> KnownNodes;   // under NodeAnswersLock
bool KnownNodesChanged = false;

const QString KnownNodesSection = QStringLiteral("Settings/NodeVersions");
const QString KnownNodesName = QStringLiteral("Known");
constexpr int KnownNodesKept = 16;

QString StateText(TNodeState State)
{
    return State == TNodeState::Ok ? QStringLiteral("ok") : QStringLiteral("old");
}

void LoadKnownNodes(const TSettingsStore &Settings)
{
    const QStringList lines = Settings.ReadValue(KnownNodesSection, KnownNodesName).toStringList();
    QMutexLocker lock(&NodeAnswersLock);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() != 5 || parts.at(0).isEmpty() || KnownNodes.contains(parts.at(0)))
            continue;
        TKnownNode known;
        bool sizeOk = false, timeOk = false;
        known.Size = parts.at(1).toLongLong(&sizeOk);
        known.Modified = parts.at(2).toLongLong(&timeOk);
        if (!sizeOk || !timeOk || (parts.at(3) != QLatin1String("ok") && parts.at(3) != QLatin1String("old")))
            continue;
        known.Answer.State = parts.at(3) == QLatin1String("ok") ? TNodeState::Ok : TNodeState::TooOld;
        known.Answer.Version = parts.at(4);
        KnownNodes.insert(parts.at(0), known);
    }
}

void SaveKnownNodes(TSettingsStore &Settings)
{
    QStringList lines;
    {
        QMutexLocker lock(&NodeAnswersLock);
        if (!KnownNodesChanged)
            return;
        KnownNodesChanged = false;
        for (auto it = KnownNodes.constBegin(); it != KnownNodes.constEnd() && lines.size() < KnownNodesKept; ++it)
            lines << QStringList{it.key(), QString::number(it->Size), QString::number(it->Modified), StateText(it->Answer.State),
                                 it->Answer.Version}.join(QLatin1Char('\t'));
    }
    Settings.WriteValue(KnownNodesSection, KnownNodesName, lines);
}

} // namespace

void ForgetNodeAnswers()
{
    QMutexLocker lock(&NodeAnswersLock);
    NodeAnswers.clear();
    KnownNodes.clear();
    KnownNodesChanged = false;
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
    const QString path = exe.absoluteFilePath();
    const qint64 modified = exe.lastModified().toMSecsSinceEpoch();
    {
        // Told in an earlier run, by the file as it still is.
        QMutexLocker lock(&NodeAnswersLock);
        if (const auto it = KnownNodes.constFind(path);
            it != KnownNodes.constEnd() && it->Size == exe.size() && it->Modified == modified) {
            NodeAnswers.insert(key, it->Answer);
            if (Version)
                *Version = it->Answer.Version;
            return it->Answer.State;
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
        KnownNodes.insert(path, TKnownNode{exe.size(), modified, answer});
        KnownNodesChanged = true;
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
    LoadKnownNodes(Settings);
    return [stored, folders] {
        if (!IsNodeVersionOk(stored))
            NodeOnSearchPath(folders);
    };
}

QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings)
{
    LoadKnownNodes(Settings);
    // What was asked anew is kept for the next start, whichever way this ends.
    const auto keep = qScopeGuard([&Settings] { SaveKnownNodes(Settings); });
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
