/*
 * Writes the shell script that builds and optionally publishes a .NET project, and prepares the
 * texts, folders and addresses used around that run. BuildScriptCommands turns the options into
 * command lines, BuildScriptText puts the script frame around them, and WriteBuildScript stores
 * the result at the path BuildScriptCommand runs, so writing comes before running. Option values
 * pass through ShellQuote before they enter a line.
 */
#include "generate/BuildScript.h"

#include "core/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace {
QString WithSlash(const QString &Folder)
{
    return Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
}

// A value that starts with "-" would read as an option: a relative path gets
// "./" in front, which names the same folder.
QString OutputPathWord(const QString &Path)
{
    return Path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + Path : Path;
}
}

// Inside single quotes the shell takes characters such as $ and blanks literally. A single quote
// itself must close the text, stand escaped and open it again: it's becomes 'it'\''s'. Null
// characters are dropped, as a shell word cannot hold them.
QString ShellQuote(const QString &Value)
{
    QString text = Value;
    text.remove(QChar(0));
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString PublishOutputArgument(const QString &PublishOutput)
{
    QString text = PublishOutput.trimmed();
    // Stopping at one character keeps "/" as the root folder, while "out//" becomes "out".
    while (text.size() > 1 && (text.endsWith(QLatin1Char('/')) || text.endsWith(QLatin1Char('\\'))))
        text.chop(1);
    if (text == QLatin1String("\\"))
        text.clear();
    return text;
}

QStringList BuildScriptCommands(const TBuildOptions &Options)
{
    QStringList lines{QStringLiteral("dotnet --info"), QStringLiteral("dotnet build")};
    if (Options.UseHttpsRedirection) {
        // Trusting the certificate is not possible on every system; that alone
        // must not stop the build.
        lines << QStringLiteral("dotnet dev-certs https --trust || echo 'Warning: The development certificate could not be trusted.'");
    }
    if (Options.Publish) {
        QString line = QStringLiteral("dotnet publish");
        const QString output = PublishOutputArgument(Options.PublishOutput);
        // The output "-out/" arrives here as "-out" and enters the line as -o './-out'. An empty
        // value adds no option, which leaves the choice to dotnet.
        if (!output.isEmpty())
            line += QStringLiteral(" -o ") + ShellQuote(OutputPathWord(output));
        if (!Options.PublishConfiguration.isEmpty())
            line += QStringLiteral(" -c ") + ShellQuote(Options.PublishConfiguration);
        if (!Options.PublishFramework.isEmpty())
            line += QStringLiteral(" -f ") + ShellQuote(Options.PublishFramework);
        if (!Options.PublishRuntime.isEmpty())
            line += QStringLiteral(" -r ") + ShellQuote(Options.PublishRuntime);
        lines << line;
    }
    return lines;
}

QString BuildScriptText(const TBuildOptions &Options)
{
    // The order matters: "set -e" ends the script at the first failing command, and the trap is
    // set before "cd" so that a failed folder change is reported too. The "cd" makes the script's
    // own folder the base for dotnet and for a relative publish path.
    QStringList lines{
        QStringLiteral("#!/bin/sh"),
        QStringLiteral("# Builds the project in this folder. Written anew by Velobrix before every build."),
        QStringLiteral("set -e"),
        QStringLiteral("trap 'status=$?; if [ \"$status\" -ne 0 ]; then echo \"Error: The build stopped with exit code $status.\" >&2; fi' EXIT"),
        QStringLiteral("cd -- \"$(dirname -- \"$0\")\""),
    };
    lines << BuildScriptCommands(Options);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString BuildScriptPath(const QString &ProjectFolder)
{
    return WithSlash(ProjectFolder) + BuildScriptName();
}

bool WriteBuildScript(const QString &ProjectFolder, const TBuildOptions &Options, QString *Error)
{
    const QString path = BuildScriptPath(ProjectFolder);
    auto failed = [&](const QString &Text) {
        if (Error)
            *Error = Text;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write(BuildScriptText(Options).toUtf8());
    if (!file.commit())
        return failed(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    // Set after commit(), when the file stands under its final name. If this fails, the new script
    // is already in place although the function returns false.
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    if (!QFile::setPermissions(path, mode))
        return failed(QStringLiteral("Cannot make %1 executable.").arg(path));
    if (Error)
        Error->clear();
    return true;
}

TCommand BuildScriptCommand(const QString &ProjectFolder)
{
    // Naming /bin/sh as the program means this start does not depend on the script's execute
    // permission.
    return {QStringLiteral("/bin/sh"), {BuildScriptPath(ProjectFolder)}};
}

QStringList DotnetRunArguments(bool UseDotnetWatch)
{
    if (UseDotnetWatch)
        return {QStringLiteral("watch"), QStringLiteral("run")};
    return {QStringLiteral("run")};
}

QString BrowsePort(const QString &HttpSysPort)
{
    const QString text = HttpSysPort.trimmed();
    if (!IsInt64Text(text))
        return QStringLiteral("5000");
    const qlonglong port = text.toLongLong();
    // Port 0 and numbers above 65535, such as 70000, fall back to 5000 just like a text that is no
    // number.
    if (port < 1 || port > 65535)
        return QStringLiteral("5000");
    return QString::number(port);
}

QString BrowseAddress(const QString &HttpSysPort, const QString &AreaName)
{
    QString address = QStringLiteral("http://localhost:") + BrowsePort(HttpSysPort);
    // The slash is exempt from encoding so that a nested area keeps its path: "my area/x" becomes
    // "my%20area/x".
    if (!AreaName.isEmpty())
        address += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(AreaName, "/"));
    return address;
}

QUrl TestingRootAddress(const QString &TestingUrl)
{
    // fromUserInput() completes a bare host name to an http address and turns an absolute local
    // path into a file address, which the scheme test then refuses. An empty QUrl is the sign of
    // refusal.
    const QUrl url = QUrl::fromUserInput(TestingUrl.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    return url;
}

QString TestingUrlRefusal(const QString &TestingUrl)
{
    return QStringLiteral("The testing root URL \"%1\" is not a web address (http or https); it was not opened.")
        .arg(TestingUrl.trimmed());
}

QString BuildStartMessage(bool Publish)
{
    return QStringLiteral("The project will now be built") + (Publish ? QStringLiteral(" and published") : QString())
        + QLatin1Char('.');
}

QString PublishOutputFolder(const QString &Setting, const QString &ProjectFolder)
{
    const QString folder = Setting.trimmed();
    if (folder.isEmpty())
        return WithSlash(ProjectFolder) + QStringLiteral("bin");
    if (QDir::isAbsolutePath(folder))
        return folder;
    // For the project folder "/srv/app" the setting "../out" gives "/srv/out".
    return QDir::cleanPath(WithSlash(ProjectFolder) + folder);
}

QStringList PublishOutputSubfolders()
{
    return {QStringLiteral("approot"), QStringLiteral("output")};
}

bool PublishOutputNeedsClearing(const QString &OutputFolder)
{
    const QString folder = WithSlash(OutputFolder);
    // Looks just for these subfolders: other content in the output folder, or a missing folder,
    // does not ask for clearing.
    for (const QString &sub : PublishOutputSubfolders())
        if (QFileInfo(folder + sub).isDir())
            return true;
    return false;
}

QString PublishClearQuestion(const QString &OutputFolder)
{
    return QStringLiteral("Output folder ") + OutputFolder + QStringLiteral(" is not empty, it will be cleared first. ")
        + QStringLiteral("If the web application is running, stop it first and then click OK to continue.");
}

QString PublishedMessage(const QString &PublishOutput, const QString &ProjectFolder)
{
    const QString output = PublishOutput.trimmed();
    // A given setting is shown trimmed but not resolved, so a relative "out" appears as "out"; an
    // empty one shows the project's bin folder.
    return QStringLiteral("Project has been published to ")
        + (output.isEmpty() ? WithSlash(ProjectFolder) + QStringLiteral("bin") : output) + QLatin1Char('.');
}
