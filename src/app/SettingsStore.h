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
    void WriteList(const QString &Section, const QStringList &Items);
    // Puts Item at the head of the list (case-sensitive duplicate removal), trims to MaxCount.
    QStringList AddToList(const QString &Section, const QString &Item, int MaxCount);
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
