#pragma once
// The program's per-user settings: one INI file under the user's config folder
// (organisation "Velobrix", application "17.0"). Sections are groups; a section
// name with "/" is a nested group ("Settings/General"). Nothing is cached: every
// read goes to the file's in-memory image that QSettings keeps in step with disk.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

class TSettingsStore {
public:
    TSettingsStore();
    ~TSettingsStore();

    // The process-wide store.
    static TSettingsStore &Instance();

    // Points the store at the default per-user file, or at FileName (tests).
    void Open(const QString &FileName = QString());
    QString FileName() const;
    // The root every component builds its own keys from (INI groups have no root: empty).
    QString RootPath() const { return QString(); }

    QString ReadString(const QString &Section, const QString &Name, const QString &Default = QString()) const;
    void WriteString(const QString &Section, const QString &Name, const QString &Value);
    bool ReadBool(const QString &Section, const QString &Name, bool Default) const;
    void WriteBool(const QString &Section, const QString &Name, bool Value);
    int ReadInteger(const QString &Section, const QString &Name, int Default) const;
    void WriteInteger(const QString &Section, const QString &Name, int Value);
    double ReadFloat(const QString &Section, const QString &Name, double Default) const;
    void WriteFloat(const QString &Section, const QString &Name, double Value);
    QVariant ReadValue(const QString &Section, const QString &Name, const QVariant &Default = QVariant()) const;
    void WriteValue(const QString &Section, const QString &Name, const QVariant &Value);
    bool ValueExists(const QString &Section, const QString &Name) const;
    bool SectionExists(const QString &Section) const;
    void DeleteValue(const QString &Section, const QString &Name);
    void EraseSection(const QString &Section);

    // Recent-item lists: newest first, at most MaxCount entries.
    QStringList ReadList(const QString &Section) const;
    QStringList ReadList(const QString &Section, int MaxCount) const;
    void WriteList(const QString &Section, const QStringList &Items);
    // Puts Item at the head of the list (case-sensitive duplicate removal), trims to MaxCount.
    QStringList AddToList(const QString &Section, const QString &Item, int MaxCount);
    // Appends Item at the end of the list unless it holds it already (exact text);
    // a full list lets go of its first (oldest) entry. The Database tab's lists grow so.
    QStringList AppendToList(const QString &Section, const QString &Item, int MaxCount);
    void RemoveFromList(const QString &Section, const QString &Item);

    void Sync();

private:
    QString Key(const QString &Section, const QString &Name) const;
    std::unique_ptr<QSettings> FSettings;
};

// Names and sizes of the recent-item lists.
namespace MRU {
inline const QString ProjectList = QStringLiteral("ProjectMRUList");   // 10
inline const QString DbList = QStringLiteral("DbMRUList");             // 4
inline const QString ServerList = QStringLiteral("ServerMRUList");     // 10
inline const QString ConnStrList = QStringLiteral("ConnStrMRUList");   // 10
inline const QString URLList = QStringLiteral("URLMRUList");           // 4
inline const QString DbDialogList3 = QStringLiteral("frmDatabase.MRUList3"); // 4
inline const QString DbDialogList4 = QStringLiteral("frmDatabase.MRUList4"); // 4
constexpr int ProjectListSize = 10;
constexpr int DbListSize = 4;
constexpr int ServerListSize = 10;
constexpr int ConnStrListSize = 10;
constexpr int URLListSize = 4;
constexpr int DbDialogListSize = 4;
// The size of a named list (10 for a name not listed above).
int MaxCount(const QString &List);
}

// Section names.
namespace Sections {
inline const QString General = QStringLiteral("Settings/General");
inline const QString GeneralBackup = QStringLiteral("General");
inline const QString Settings = QStringLiteral("Settings");
inline const QString Project = QStringLiteral("Settings/Project");
inline const QString Tables = QStringLiteral("Tables");
inline const QString Fields = QStringLiteral("Fields");
inline const QString Menu = QStringLiteral("Menu");
}

// Value names of the program's own settings, by section.
namespace SettingNames {
// "Settings/General"
inline const QString MainFormOnTaskbar = QStringLiteral("MainFormOnTaskbar");
inline const QString GitPath = QStringLiteral("GitPath");
inline const QString NodePath = QStringLiteral("NodePath");
inline const QString UpdateTemplateOnStart = QStringLiteral("UpdateTemplateOnStart");
inline const QString WordWrap = QStringLiteral("WordWrap");
inline const QString MoveToRecycleBin = QStringLiteral("MoveToRecycleBin");
inline const QString InstallPath = QStringLiteral("InstallPath");
inline const QString TemplateUpdateServer = QStringLiteral("TemplateUpdateServer");
inline const QString AutoUpdateValues = QStringLiteral("AutoUpdateValues");
inline const QString CustomValidationFunctions = QStringLiteral("CustomValidationFunctions");
inline const QString FilterMenuItems = QStringLiteral("FilterMenuItems");
inline const QString DefaultUserIDAllow = QStringLiteral("DefaultUserIDAllow");
// Seconds a statement that a project's content makes the program run may take.
inline const QString StatementTimeout = QStringLiteral("StatementTimeout");
// Seconds the typing of every view of one SQLite database at Connect may take together.
inline const QString ViewTypingTimeout = QStringLiteral("ViewTypingTimeout");
// Seconds a connection to a database server may take to open.
inline const QString ConnectTimeout = QStringLiteral("ConnectTimeout");
// "General"
inline const QString MaxProjectBackupCount = QStringLiteral("MaxProjectBackupCount");
// "Settings"
inline const QString ConfigFile = QStringLiteral("ConfigFile");
// "Settings/Project"
inline const QString Template = QStringLiteral("Template");
inline const QString ApplicationTheme = QStringLiteral("ApplicationTheme");
inline const QString HeaderLogo = QStringLiteral("HeaderLogo");
// "Tables" and "Fields": removed at every start.
inline const QString DefaultRowHeight = QStringLiteral("DefaultRowHeight");
}

// Defaults of the values that have one besides empty / False.
namespace SettingDefaults {
inline const QString UpdateTemplateOnStart = QStringLiteral("True");
// Scheme and host of the template-update service.
inline const QString TemplateUpdateServer = QStringLiteral("https://www.velobrix.com");
constexpr int DefaultUserIDAllow = 104;
constexpr int MaxProjectBackupCount = 50;
constexpr int StatementTimeout = 10;
constexpr int ViewTypingTimeout = 30;
constexpr int ConnectTimeout = 15;
inline const QString ConfigFile = QStringLiteral("src/settings.xml");   // below the application folder
inline const QString ApplicationTheme = QStringLiteral("Silver");
}

// Typed access to the program's own settings with their defaults. Every call reads the store.
class TGeneralSettings {
public:
    explicit TGeneralSettings(TSettingsStore &Store);
    TGeneralSettings();   // the process-wide store

    // "Settings/General"
    bool MainFormOnTaskbar() const;                // False
    QString GitPath() const;                       // the executable's folder
    QString NodePath() const;                      // empty
    void SetNodePath(const QString &Folder);
    QString UpdateTemplateOnStart() const;         // "True"
    // The start-up template check runs in its quiet mode (else silent).
    bool UpdateTemplateOnStartQuiet() const;
    bool WordWrap() const;                         // False
    void SetWordWrap(bool Value);
    bool MoveToRecycleBin() const;                 // False
    QString InstallPath() const;                   // the executable's folder
    QString TemplateUpdateServer() const;          // "https://www.velobrix.com"
    QString AutoUpdateValuesText() const;          // empty
    QStringList AutoUpdateValues() const;
    QString CustomValidationFunctionsText() const; // empty
    QStringList CustomValidationFunctions() const;
    bool FilterMenuItems() const;                  // False
    void SetFilterMenuItems(bool Value);
    int DefaultUserIDAllow() const;                // 104
    int StatementTimeout() const;                  // 10 (seconds; less than 1 is the default)
    int ViewTypingTimeout() const;                 // 30 (seconds; less than 1 is the default)
    int ConnectTimeout() const;                    // 15 (seconds; less than 1 is the default)
    // "General"
    int MaxProjectBackupCount() const;             // 50
    // "Settings": the Advanced Settings definition file; AppFolder + "src/settings.xml" when
    // absent or empty.
    QString ConfigFile(const QString &AppFolder) const;
    // "Settings/Project"
    QString ProjectTemplate() const;               // empty
    void SetProjectTemplate(const QString &FileName);
    QString ApplicationTheme() const;              // "Silver"
    QString HeaderLogo() const;                    // empty

    TSettingsStore &Store() const { return FStore; }

    // What the program takes for a "Settings/General" value that is not stored, as
    // the readers above do: invalid for a name without a default of its own.
    static QVariant DefaultOf(const QString &Name);

private:
    TSettingsStore &FStore;
};

// A comma list as the settings keep it: entries separated by commas, an entry in double quotes
// may hold commas (a doubled quote inside stands for one); blanks around entries are dropped and
// so are empty entries.
QStringList ParseCommaList(const QString &Text);
// The inverse: entries joined with ",", quoted when they hold a comma, a quote or outer blanks.
QString MakeCommaList(const QStringList &Items);

// Keys of the saved window and splitter positions.
namespace PlacementKeys {
inline const QString MainForm = QStringLiteral("MainForm");
inline const QString ProgressForm = QStringLiteral("ProgressForm");
inline const QString GenerateForm = QStringLiteral("GenerateForm");
inline const QString CustomViewForm = QStringLiteral("CustomViewForm");
inline const QString CaptionEditor = QStringLiteral("CaptionEditor");
inline const QString CssEditor = QStringLiteral("frmCssEditor");
inline const QString CodeRepositoryForm = QStringLiteral("CodeRepositoryForm");
inline const QString FilterEditorForm = QStringLiteral("FilterEditorForm");
inline const QString FieldSetupSplitter = QStringLiteral("splFieldSetup");
inline const QString HtmlSplitter = QStringLiteral("splHTML");
}


