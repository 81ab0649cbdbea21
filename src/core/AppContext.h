#pragma once
// Process-wide state of the program, held in one object that the main window and
// every controller receive.
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QList>
#include <functional>
#include <memory>
#include "core/ShowAgain.h"
#include "core/DbTypes.h"
#include "core/Keyring.h"
#include "core/PasswordVault.h"
#include "formats/Codebase.h"

class KXP;
class KXPProject;
class TDialogService;
class TSettingsStore;

// Object kind kept with every entry of ProjectObjects.
enum TObjectKind : int {
    okNone = 0, okTable = 1, okView = 2, okCustomView = 3, okReport = 4, okCustomFile = 5,
    okLinkTable = 6, okSummary = 7, okCrosstab = 8, okDashboard = 9
};

// Names of the project's database objects: case-insensitive, duplicates ignored,
// each with its kind.
class TProjectObjects {
public:
    // False (and nothing changes) when the name is already present.
    bool Add(const QString &Name, TObjectKind Kind);
    bool Contains(const QString &Name) const { return IndexOf(Name) >= 0; }
    int IndexOf(const QString &Name) const;
    TObjectKind Kind(const QString &Name) const;
    bool Remove(const QString &Name);
    bool Rename(const QString &OldName, const QString &NewName);
    void Clear()
    {
        FItems.clear();
        FIndex.clear();
    }
    int Count() const { return FItems.size(); }
    QString Name(int Index) const { return FItems.at(Index).first; }
    TObjectKind KindAt(int Index) const { return FItems.at(Index).second; }
    void Sort();
    QStringList Names() const;

private:
    // Positions are kept by case-folded name; a removal or a sort renumbers them
    // on the next lookup.
    void Reindex() const;
    QList<QPair<QString, TObjectKind>> FItems;
    mutable QHash<QString, int> FIndex;
    mutable bool FIndexStale = false;
};

struct TChartTypeInfo {
    int Code = 0;
    QString Name;
};

class TAppContext {
public:
    TAppContext();
    ~TAppContext();

    QString Title = QStringLiteral("Velobrix 2020");
    std::unique_ptr<KXP> GeneratorApp;     // empty when the library could not be created
    KXPProject *GeneratorProject = nullptr; // re-read after every new, open and close
    QString AppFolder;                      // with a trailing "/"
    QString NodeFolder;                     // no trailing "/"
    const QString ProgramVersion = QStringLiteral("2020.0.4");
    const QString TemplateZipName = QStringLiteral("aspnet20200.zip");
    QString TemplateUpdateBase;
    QMap<int, QString> DateFormats;
    QString ValidationTypeCodes[15];
    QString ValidationTypeNames[15];
    QList<TChartTypeInfo> ChartTypes;       // in registration order
    TProjectObjects ProjectObjects;
    QString ProjectName;
    QString ProjectFileName;                // empty: no project, or never saved
    QString ConnectionDisplayName;
    TShowAgainFlags ShowAgainFlags;         // numbered messages the user can silence; all on at start
    TDbClients DbClients;                   // database client software, detected at start-up (FormCreate)
    TPasswordVault PasswordVault;           // database passwords of this run; never written anywhere
    // The code base (src/aspnetcodebase.xml), loaded once at start-up and kept for
    // the whole run; empty when it could not be read (start-up has said why).
    std::shared_ptr<const IXMLVelobrixcodebaseType> Codebase;
    // Whether the machine is online for the start-up template check. Unset: the check
    // is not started (windows made by tests stay off the network); the program sets it.
    std::function<bool()> IsOnline;
    // Whether the machine counts as online: the library's "CheckInternetConnection"
    // setting (default True) decides whether Probe, the system's answer, is asked at all.
    bool OnlineBySetting(const std::function<bool()> &Probe) const;
    TKeyring Keyring;                       // database passwords remembered in the desktop keyring

    TSettingsStore &Settings() const;
    TDialogService &Dialogs() const;

    // Fixed tables filled at start-up.
    void FillDateFormats();
    void FillValidationTypes();
    void RegisterChartType(int Code, const QString &Name);
    void RegisterChartTypes();
    QString ChartTypeName(int Code) const;
};
