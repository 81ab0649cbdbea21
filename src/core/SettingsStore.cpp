/*
 * Keeps named settings in an INI file through QSettings and turns what it finds there into
 * strings, flags, numbers and lists, with a default for a value that is absent or cannot be
 * parsed. Section and name are joined into one slash-separated key, so both path spellings reach
 * the same entry. Reads and writes open the default file on first use, so a caller who wants
 * another file calls Open beforehand. Changes are followed by a sync. TGeneralSettings holds a
 * reference to such a store and adds names and defaults, while the comma-list functions convert
 * between one stored text and its entries.
 */
#include "core/SettingsStore.h"
#include <QHash>
#include "core/Utils.h"
#include <QCoreApplication>
#include <QSettings>

// Constructor and destructor are defined here, where QSettings is a complete type: the header only
// forward-declares it, and the unique_ptr member needs the full type to destroy it.
TSettingsStore::TSettingsStore() = default;
TSettingsStore::~TSettingsStore() = default;

TSettingsStore &TSettingsStore::Instance()
{
    // Built on the first call and kept until the program ends; no file is opened at this point.
    static TSettingsStore store;
    return store;
}

// Replacing FSettings destroys the former QSettings object, which writes out its pending changes.
// The store object itself stays the same, so a TGeneralSettings bound to it reads the new file
// from its next call on.
void TSettingsStore::Open(const QString &FileName)
{
    if (FileName.isEmpty())
        FSettings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Velobrix"), QStringLiteral("17.0"));
    else
        FSettings = std::make_unique<QSettings>(FileName, QSettings::IniFormat);
}

QString TSettingsStore::FileName() const
{
    // Asking for the name does not open the store, unlike the readers: before Open or a first
    // access the result is empty.
    return FSettings ? FSettings->fileName() : QString();
}

// "Settings\General", "Settings/General/" -> "Settings/General".
static QString SectionPath(const QString &Section)
{
    QString s = Section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only outer slashes go, as many as there are, so "///" ends up empty. Callers take an empty
    // path to mean the top level of the file.
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    while (s.startsWith(QLatin1Char('/')))
        s.remove(0, 1);
    return s;
}

// With "Settings\General\" and "WordWrap" the key is "Settings/General/WordWrap". An empty section
// gives the bare name, without a leading slash.
QString TSettingsStore::Key(const QString &Section, const QString &Name) const
{
    const QString s = SectionPath(Section);
    return s.isEmpty() ? Name : s + QLatin1Char('/') + Name;
}

QVariant TSettingsStore::ReadValue(const QString &Section, const QString &Name, const QVariant &Default) const
{
    // Opening on demand changes FSettings from a const method, hence the cast. It is valid as long
    // as the store object itself is not declared const.
    if (!FSettings)
        const_cast<TSettingsStore *>(this)->Open();
    // QSettings returns Default only when the key is absent; an entry stored as empty text comes
    // back empty. A Default that is itself a string list is joined to text below, just like a
    // stored one.
    const QVariant v = FSettings->value(Key(Section, Name), Default);
    // A hand-edited INI value with unquoted commas comes back as a list: give it back as text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v;
}

void TSettingsStore::WriteValue(const QString &Section, const QString &Name, const QVariant &Value)
{
    if (!FSettings)
        Open();
    FSettings->setValue(Key(Section, Name), Value);
    FSettings->sync();   // written through at once, as a registry value would be
}

QString TSettingsStore::ReadString(const QString &Section, const QString &Name, const QString &Default) const
{
    return ReadValue(Section, Name, Default).toString();
}

void TSettingsStore::WriteString(const QString &Section, const QString &Name, const QString &Value)
{
    WriteValue(Section, Name, Value);
}

// The value is read without a default so that an absent entry can be told from a stored one. After
// the words true and false, in any letter case, whole numbers count: "0" is false, "-1" is true.
// Other text, such as "yes" or "1.5", gives Default.
bool TSettingsStore::ReadBool(const QString &Section, const QString &Name, bool Default) const
{
    const QVariant v = ReadValue(Section, Name);
    if (!v.isValid())
        return Default;
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok ? n != 0 : Default;
}

void TSettingsStore::WriteBool(const QString &Section, const QString &Name, bool Value)
{
    WriteValue(Section, Name, Value);
}

int TSettingsStore::ReadInteger(const QString &Section, const QString &Name, int Default) const
{
    bool ok = false;
    // Going through text treats a number still held as a number and one parsed from the file
    // alike. An absent value becomes empty text, which fails to parse and so yields Default, as do
    // "12px" and a number too large for int.
    const int n = ReadValue(Section, Name).toString().trimmed().toInt(&ok);
    return ok ? n : Default;
}

void TSettingsStore::WriteInteger(const QString &Section, const QString &Name, int Value)
{
    WriteValue(Section, Name, Value);
}

double TSettingsStore::ReadFloat(const QString &Section, const QString &Name, double Default) const
{
    bool ok = false;
    const double n = ReadValue(Section, Name).toString().trimmed().toDouble(&ok);
    return ok ? n : Default;
}

void TSettingsStore::WriteFloat(const QString &Section, const QString &Name, double Value)
{
    WriteValue(Section, Name, Value);
}

bool TSettingsStore::ValueExists(const QString &Section, const QString &Name) const
{
    if (!FSettings)
        const_cast<TSettingsStore *>(this)->Open();
    // True for an entry with empty text as well, which lets ReadList carry on past an empty item.
    return FSettings->contains(Key(Section, Name));
}

bool TSettingsStore::SectionExists(const QString &Section) const
{
    if (!FSettings)
        const_cast<TSettingsStore *>(this)->Open();
    const QString s = SectionPath(Section);
    if (s.isEmpty())
        return !FSettings->allKeys().isEmpty();
    // Inside the group allKeys also lists nested keys, so "Settings" exists as soon as
    // "Settings/General/WordWrap" does. The group must be closed before returning, or later keys
    // would be resolved below it.
    FSettings->beginGroup(s);
    const bool any = !FSettings->allKeys().isEmpty();
    FSettings->endGroup();
    return any;
}

void TSettingsStore::DeleteValue(const QString &Section, const QString &Name)
{
    if (!FSettings)
        Open();
    // Nothing to take away writes nothing: start-up clears values that are seldom there.
    const QString key = Key(Section, Name);
    if (!FSettings->contains(key))
        return;
    FSettings->remove(key);
    FSettings->sync();
}

void TSettingsStore::EraseSection(const QString &Section)
{
    if (!FSettings)
        Open();
    // QSettings takes an empty key in remove as everything in the current group, here the entire
    // file, so the empty path has to be stopped first. A named section goes together with the
    // sections nested in it.
    const QString s = SectionPath(Section);
    if (s.isEmpty())
        return;   // never the whole store
    FSettings->remove(s);
    FSettings->sync();
}

QStringList TSettingsStore::ReadList(const QString &Section) const
{
    QStringList items;
    // Items are numbered from 0 without gaps, and the first missing number ends the list: with
    // Item0, Item1 and Item3 stored, two entries are returned.
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("Item%1").arg(i);
        if (!ValueExists(Section, name))
            break;
        items << ReadString(Section, name);
    }
    return items;
}

QStringList TSettingsStore::ReadList(const QString &Section, int MaxCount) const
{
    QStringList items = ReadList(Section);
    // Shortens the returned copy only; the stored list keeps its length. A MaxCount of zero or
    // less gives an empty list, and the emptiness test ends the loop for a negative one.
    while (items.size() > MaxCount && !items.isEmpty())
        items.removeLast();
    return items;
}

void TSettingsStore::WriteList(const QString &Section, const QStringList &Items)
{
    if (!FSettings)
        Open();
    const QString section = SectionPath(Section);
    if (section.isEmpty())
        return;   // a list always lives in a section of its own
    // The old section is cleared first, since a shorter list would otherwise leave its former tail
    // behind and ReadList would pick it up. Other values kept in the same section are lost too, so
    // a list must not share it.
    FSettings->remove(section);
    for (int i = 0; i < Items.size(); ++i)
        FSettings->setValue(Key(Section, QStringLiteral("Item%1").arg(i)), Items.at(i));
    FSettings->sync();
}

QStringList TSettingsStore::AddToList(const QString &Section, const QString &Item, int MaxCount)
{
    QStringList items = ReadList(Section);
    // Removing before prepending moves a known item to the front instead of doubling it: A, B, C,
    // D with C added and room for 4 becomes C, A, B, D.
    items.removeAll(Item);
    items.prepend(Item);
    while (items.size() > MaxCount)
        items.removeLast();
    WriteList(Section, items);
    return items;
}

QStringList TSettingsStore::AppendToList(const QString &Section, const QString &Item, int MaxCount)
{
    QStringList items = ReadList(Section);
    // A known item keeps its place and nothing is written, even if the stored list is longer than
    // MaxCount. Otherwise A, B, C, D with E appended and room for 4 becomes B, C, D, E.
    if (items.contains(Item))
        return items;
    items.append(Item);
    while (items.size() > MaxCount && !items.isEmpty())
        items.removeFirst();
    WriteList(Section, items);
    return items;
}

void TSettingsStore::RemoveFromList(const QString &Section, const QString &Item)
{
    QStringList items = ReadList(Section);
    // Rewriting the whole list renumbers it: taking B from A, B, C stores C as Item1, where a gap
    // would hide it from ReadList. Without a match the file is left alone.
    if (items.removeAll(Item) > 0)
        WriteList(Section, items);
}

void TSettingsStore::Sync()
{
    // A store that was not opened has nothing to flush, and this call does not open it.
    if (FSettings)
        FSettings->sync();
}

int MRU::MaxCount(const QString &List)
{
    // The comparison is exact, including letter case. The figures repeat the size constants in the
    // header, so a changed size has to be changed in both places.
    if (List == DbList || List == URLList || List == DbDialogList3 || List == DbDialogList4)
        return 4;
    return 10;
}

// ---- The program's own settings ---------------------------------------------------

TGeneralSettings::TGeneralSettings(TSettingsStore &Store) : FStore(Store) {}
// The reference is fixed for the life of the object, so a store passed to the other constructor
// must outlive it.
TGeneralSettings::TGeneralSettings() : FStore(TSettingsStore::Instance()) {}

QVariant TGeneralSettings::DefaultOf(const QString &Name)
{
    // Filled on the first call, after that shared and unchanged. The false entries repeat the
    // literals in the ReadBool calls below, so the two must be kept equal. A name that is not
    // listed, such as NodePath, gives an invalid QVariant.
    static const QHash<QString, QVariant> Defaults{
        {SettingNames::UpdateTemplateOnStart, SettingDefaults::UpdateTemplateOnStart},
        {SettingNames::TemplateUpdateServer, SettingDefaults::TemplateUpdateServer},
        {SettingNames::DefaultUserIDAllow, SettingDefaults::DefaultUserIDAllow},
        {SettingNames::StatementTimeout, SettingDefaults::StatementTimeout},
        {SettingNames::ViewTypingTimeout, SettingDefaults::ViewTypingTimeout},
        {SettingNames::ConnectTimeout, SettingDefaults::ConnectTimeout},
        {SettingNames::MainFormOnTaskbar, false},
        {SettingNames::WordWrap, false},
        {SettingNames::MoveToRecycleBin, false},
        {SettingNames::FilterMenuItems, false}};
    return Defaults.value(Name);
}

bool TGeneralSettings::MainFormOnTaskbar() const
{
    return FStore.ReadBool(Sections::General, SettingNames::MainFormOnTaskbar, false);
}

QString TGeneralSettings::GitPath() const
{
    // The folder is worked out on each call, even when a path is stored, and needs an existing
    // QCoreApplication. It stands in only for an absent entry; a stored empty path is returned as
    // empty.
    return FStore.ReadString(Sections::General, SettingNames::GitPath, QCoreApplication::applicationDirPath());
}

QString TGeneralSettings::NodePath() const
{
    return FStore.ReadString(Sections::General, SettingNames::NodePath);
}

void TGeneralSettings::SetNodePath(const QString &Folder)
{
    FStore.WriteString(Sections::General, SettingNames::NodePath, Folder);
}

QString TGeneralSettings::UpdateTemplateOnStart() const
{
    return FStore.ReadString(Sections::General, SettingNames::UpdateTemplateOnStart, SettingDefaults::UpdateTemplateOnStart);
}

bool TGeneralSettings::UpdateTemplateOnStartQuiet() const
{
    // Interprets the text with TextToBool instead of ReadBool, so the rules for words and numbers
    // are those of that function.
    return TextToBool(UpdateTemplateOnStart());
}

bool TGeneralSettings::WordWrap() const
{
    return FStore.ReadBool(Sections::General, SettingNames::WordWrap, false);
}

void TGeneralSettings::SetWordWrap(bool Value)
{
    FStore.WriteBool(Sections::General, SettingNames::WordWrap, Value);
}

bool TGeneralSettings::MoveToRecycleBin() const
{
    return FStore.ReadBool(Sections::General, SettingNames::MoveToRecycleBin, false);
}

QString TGeneralSettings::InstallPath() const
{
    return FStore.ReadString(Sections::General, SettingNames::InstallPath, QCoreApplication::applicationDirPath());
}

QString TGeneralSettings::TemplateUpdateServer() const
{
    return FStore.ReadString(Sections::General, SettingNames::TemplateUpdateServer, SettingDefaults::TemplateUpdateServer);
}

QString TGeneralSettings::AutoUpdateValuesText() const
{
    return FStore.ReadString(Sections::General, SettingNames::AutoUpdateValues);
}

QStringList TGeneralSettings::AutoUpdateValues() const
{
    return ParseCommaList(AutoUpdateValuesText());
}

QString TGeneralSettings::CustomValidationFunctionsText() const
{
    return FStore.ReadString(Sections::General, SettingNames::CustomValidationFunctions);
}

QStringList TGeneralSettings::CustomValidationFunctions() const
{
    return ParseCommaList(CustomValidationFunctionsText());
}

bool TGeneralSettings::FilterMenuItems() const
{
    return FStore.ReadBool(Sections::General, SettingNames::FilterMenuItems, false);
}

void TGeneralSettings::SetFilterMenuItems(bool Value)
{
    FStore.WriteBool(Sections::General, SettingNames::FilterMenuItems, Value);
}

int TGeneralSettings::DefaultUserIDAllow() const
{
    return FStore.ReadInteger(Sections::General, SettingNames::DefaultUserIDAllow, SettingDefaults::DefaultUserIDAllow);
}

int TGeneralSettings::StatementTimeout() const
{
    const int seconds = FStore.ReadInteger(Sections::General, SettingNames::StatementTimeout, SettingDefaults::StatementTimeout);
    // Catches a stored zero or negative number, which parses well and so passes ReadInteger: 0 and
    // -5 both give 10, while 600 is kept, as there is no upper limit.
    return seconds > 0 ? seconds : SettingDefaults::StatementTimeout;
}

int TGeneralSettings::ViewTypingTimeout() const
{
    const int seconds = FStore.ReadInteger(Sections::General, SettingNames::ViewTypingTimeout, SettingDefaults::ViewTypingTimeout);
    return seconds > 0 ? seconds : SettingDefaults::ViewTypingTimeout;
}

int TGeneralSettings::ConnectTimeout() const
{
    const int seconds = FStore.ReadInteger(Sections::General, SettingNames::ConnectTimeout, SettingDefaults::ConnectTimeout);
    return seconds > 0 ? seconds : SettingDefaults::ConnectTimeout;
}

int TGeneralSettings::MaxProjectBackupCount() const
{
    // Unlike the timeouts, the number is passed on as stored, zero and negative values included.
    return FStore.ReadInteger(Sections::GeneralBackup, SettingNames::MaxProjectBackupCount, SettingDefaults::MaxProjectBackupCount);
}

QString TGeneralSettings::ConfigFile(const QString &AppFolder) const
{
    // A stored path is used as it is, apart from outer blanks, and is not joined to AppFolder.
    // Otherwise "/opt/app" and "/opt/app/" both lead to "/opt/app/src/settings.xml", and an empty
    // folder leaves the relative "src/settings.xml".
    const QString file = FStore.ReadString(Sections::Settings, SettingNames::ConfigFile).trimmed();
    if (!file.isEmpty())
        return file;
    QString folder = AppFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + SettingDefaults::ConfigFile;
}

QString TGeneralSettings::ProjectTemplate() const
{
    return FStore.ReadString(Sections::Project, SettingNames::Template);
}

void TGeneralSettings::SetProjectTemplate(const QString &FileName)
{
    FStore.WriteString(Sections::Project, SettingNames::Template, FileName);
}

QString TGeneralSettings::ApplicationTheme() const
{
    return FStore.ReadString(Sections::Project, SettingNames::ApplicationTheme, SettingDefaults::ApplicationTheme);
}

QString TGeneralSettings::HeaderLogo() const
{
    return FStore.ReadString(Sections::Project, SettingNames::HeaderLogo);
}

// ---- Comma lists ------------------------------------------------------------------

QStringList ParseCommaList(const QString &Text)
{
    // One pass over the characters with two flags: quoted while between quotes, wasQuoted from the
    // opening quote to the end of the entry. The text a, "b,c" ,d gives the three entries a then
    // b,c then d.
    QStringList items;
    QString current;
    bool quoted = false;      // inside a quoted part
    bool wasQuoted = false;   // the entry had a quoted part: keep it even when empty
    auto finish = [&]() {
        // Blanks inside quotes belong to the entry, so only an unquoted one is trimmed. The
        // emptiness test applies to both kinds.
        const QString item = wasQuoted ? current : current.trimmed();
        if (!item.isEmpty())
            items << item;
        current.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row stand for one, and the extra step of i skips the second,
                // which would otherwise close the quoted part.
                if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"') && current.trimmed().isEmpty()) {
            // A quote opens a quoted part only where nothing but blanks came before it, and those
            // blanks are discarded. In ab"c the quote is an ordinary character.
            current.clear();
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            finish();
        } else if (wasQuoted) {
            if (!c.isSpace())
                current += c;   // text after a closing quote joins the entry
        } else {
            current += c;
        }
    }
    // The last entry has no comma after it. If a quote was left open, the rest of the text, commas
    // included, is in this entry.
    finish();
    return items;
}

QString MakeCommaList(const QStringList &Items)
{
    QStringList parts;
    for (const QString &item : Items) {
        // These are the cases in which ParseCommaList would split or trim the entry or misread its
        // quotes. Inner quotes are doubled before the outer ones are added, so a"b is written as
        // "a""b". An empty item leaves nothing between its commas and is dropped when parsed.
        if (item.contains(QLatin1Char(',')) || item.contains(QLatin1Char('"')) || item != item.trimmed()) {
            QString q = item;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << item;
        }
    }
    return parts.join(QLatin1Char(','));
}
