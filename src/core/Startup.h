#pragma once
// Start-up helpers: the application folder, node.js discovery and the user's folders.
#include <QString>

class TSettingsStore;

// "Settings/General" "GitPath" (default, also for an empty value: the executable's folder)
// with a trailing "/".
QString AppFolderFromSettings(const TSettingsStore &Settings);
// The folder of the node.js to use, without a trailing "/": the "NodePath" setting when it
// holds an accepted node; else the first folder of PATH holding an accepted node (stored as
// "NodePath"); else AppFolder + "node" (not stored, not checked).
QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings);
// True when the folder holds an executable "node" whose "--version" reports 10.12 or newer.
bool IsNodeVersionOk(const QString &Folder);
QString NodeExecutable(const QString &Folder);

QString GetDocumentsFolder();      // documents + "/Velobrix/"
QString GetProjectsFolder();       // GetDocumentsFolder() + "Projects/"
// The user's application-data folder + "/Velobrix/" + the template file's name without folder
// and (last) extension. Empty when the template file gives no name, so that a caller never
// mistakes the whole cache root for one template's cache.
QString GetTemplateCacheFolder(const QString &TemplateFile);
