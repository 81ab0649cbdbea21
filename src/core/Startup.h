#pragma once
// Start-up helpers: the application folder, node.js discovery and the user's folders.
#include <QString>
#include <functional>

class TSettingsStore;

// "Settings/General" "GitPath" (default, also for an empty value: the executable's folder)
// with a trailing "/".
QString AppFolderFromSettings(const TSettingsStore &Settings);
// The folder of the node.js to use, without a trailing "/": the "NodePath" setting when it
// holds an accepted node; else the first folder of PATH holding an accepted node (stored as
// "NodePath"); else AppFolder + "node" (not stored, not checked).
QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings);
// The work of asking ahead the node programs FindNodePath is going to ask (the stored folder,
// then PATH's folders until one is accepted), so that FindNodePath and NodeStartupError find
// their answers known. The settings and PATH are read now; the work touches neither and may
// run on any thread.
std::function<void()> AskNodeAhead(const TSettingsStore &Settings);
// True when the folder holds an executable "node" whose "--version" reports 10.12 or newer.
bool IsNodeVersionOk(const QString &Folder);
// What a folder holds: no executable "node", one that is older than 10.12 (or tells no
// version), or an accepted one. Version gets what "--version" reported, without the "v".
enum class TNodeState { Missing, TooOld, Ok };
TNodeState NodeState(const QString &Folder, QString *Version = nullptr);
// The start-up error for the node of Folder: one text for a missing node, another for a
// node that is too old; empty when the node is accepted.
QString NodeStartupError(const QString &Folder);
QString NodeExecutable(const QString &Folder);
// The answers of node programs are kept for the process and, through FindNodePath, in the
// settings store, each with the program file's path, size and modification time, so that
// a start does not run a program it knows. This forgets the process's (a new session).
void ForgetNodeAnswers();

QString GetDocumentsFolder();      // documents + "/Velobrix/"
QString GetProjectsFolder();       // GetDocumentsFolder() + "Projects/"
// The user's application-data folder + "/Velobrix/" + the template file's name without folder
// and (last) extension. Empty when the template file gives no name, so that a caller never
// mistakes the whole cache root for one template's cache.
QString GetTemplateCacheFolder(const QString &TemplateFile);
