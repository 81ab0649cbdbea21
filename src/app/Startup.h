#pragma once
// Start-up helpers: the application folder, node.js discovery and the user's folders.
#include <QString>

class TSettingsStore;

// "Settings/General" "GitPath" (default: the executable's folder) with a trailing "/".
QString AppFolderFromSettings(const TSettingsStore &Settings);
// The "NodePath" setting when it holds an accepted node, then node on the PATH,
// then AppFolder + "node". A found installation is stored as "NodePath".
QString FindNodePath(const QString &AppFolder, TSettingsStore &Settings);
// True when the folder holds a node whose "--version" is 10.12 or newer.
bool IsNodeVersionOk(const QString &Folder);
QString NodeExecutable(const QString &Folder);

QString GetDocumentsFolder();      // documents + "/Velobrix/"
QString GetProjectsFolder();       // GetDocumentsFolder() + "Projects/"
QString GetTemplateCacheFolder(const QString &TemplateFile);
