#pragma once
// Build, publish and browse of a generated project: the build script written
// into the project folder ("build.sh", a POSIX shell script run with /bin/sh),
// the command that runs it, the arguments of the local server run and the local
// address the browser opens.
//
// Every value that comes from the project's settings enters the script only as
// one single-quoted shell word, so no value can add a command or split into
// more arguments.
#include <QString>
#include <QStringList>
#include <QUrl>

struct TBuildOptions {
    bool UseHttpsRedirection = false;  // trust the development certificate
    bool Publish = false;              // the "Publish" box
    QString PublishOutput;             // "-o"; as stored (trimmed, trailing separators dropped here)
    QString PublishConfiguration;      // "-c"
    QString PublishFramework;          // "-f"
    QString PublishRuntime;            // "-r"
};

// One shell word for Value: 'text' with every ' written as '\''. NUL
// characters, which no shell word can hold, are dropped.
QString ShellQuote(const QString &Value);

// The "PublishOutput" setting as the "-o" value: trimmed, trailing "/" and "\"
// removed (a lone "/" stays). Empty: no "-o".
QString PublishOutputArgument(const QString &PublishOutput);

// The steps of the script, one command line each: "dotnet --info",
// "dotnet build", the certificate step when asked, and the publish line with
// its options when publishing.
QStringList BuildScriptCommands(const TBuildOptions &Options);

// The whole script: "#!/bin/sh", "set -e", a line that reports a failed step
// as an "Error: ..." line, a change to the script's own folder, and the steps.
QString BuildScriptText(const TBuildOptions &Options);

inline QString BuildScriptName() { return QStringLiteral("build.sh"); }
QString BuildScriptPath(const QString &ProjectFolder);

// Writes the script into the project folder (replacing an earlier one at once,
// never leaving half a script) with the permissions 0755. False with Error set
// when it cannot be written.
bool WriteBuildScript(const QString &ProjectFolder, const TBuildOptions &Options, QString *Error = nullptr);

// The program and arguments that run the script: the shell with the script's
// path as one argument, so a folder with blanks or quotes needs no quoting.
struct TCommand {
    QString Program;
    QStringList Arguments;
};
TCommand BuildScriptCommand(const QString &ProjectFolder);

// The arguments of "dotnet" for the local server: "run", or "watch run".
QStringList DotnetRunArguments(bool UseDotnetWatch);

// The "HttpSysPort" setting as a port: "5000" when it is not an integer text or
// its value is below 1 (or above 65535, which no port can be).
QString BrowsePort(const QString &HttpSysPort);
// "http://localhost:" + port, followed by "/" and the area name when there is
// one (percent-encoded, "/" kept).
QString BrowseAddress(const QString &HttpSysPort, const QString &AreaName);
// The address of the testing root URL ("Other" web server) when it is a web
// address (http or https, with a host); an empty URL for anything else, so a
// local file or program named there is never opened.
QUrl TestingRootAddress(const QString &TestingUrl);
// Shown instead of opening a testing root URL that is not a web address.
QString TestingUrlRefusal(const QString &TestingUrl);

// The console line that starts the build: "The project will now be built",
// " and published" when publishing, and ".".
QString BuildStartMessage(bool Publish);
// The folder cleared before publishing: the "PublishOutputFolder" setting
// (trimmed; a relative one is taken inside the project folder) when not empty,
// else the project folder's "bin".
QString PublishOutputFolder(const QString &Setting, const QString &ProjectFolder);
// Whether that folder holds an earlier publish ("approot" or "output").
bool PublishOutputNeedsClearing(const QString &OutputFolder);
// What clearing removes inside that folder: its "approot" and "output" folders.
QStringList PublishOutputSubfolders();
QString PublishClearQuestion(const QString &OutputFolder);
// "Project has been published to " + the "PublishOutput" setting (trimmed) or
// the project folder's "bin", and ".".
QString PublishedMessage(const QString &PublishOutput, const QString &ProjectFolder);
