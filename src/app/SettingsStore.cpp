/*
 * Stores program settings as section-and-name pairs in one QSettings INI file. The typed readers
 * go through ReadValue and the typed writers through WriteValue, and both build the file key with
 * Key. The QSettings object is made by Open or, failing that, by the first read, write or delete,
 * so a caller that wants another file must call Open before that. The recent-item lists are built
 * on top of the same calls, as values Item0, Item1 and so on within a section.
 */
#include "app/SettingsStore.h"
#include <QSettings>
#include <QCoreApplication>

// Constructor and destructor are defined here because the header only declares QSettings, and
// unique_ptr needs the full type to delete it.
TSettingsStore::TSettingsStore() = default;
TSettingsStore::~TSettingsStore() = default;

TSettingsStore &TSettingsStore::Instance()
{
    static TSettingsStore store;
    return store;
}

void TSettingsStore::Open(const QString &FileName)
{
    // Assigning over an open store destroys the former QSettings object, which writes its pending
    // changes to its own file first.
    if (FileName.isEmpty())
        FSettings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                QStringLiteral("Velobrix"), QStringLiteral("17.0"));
    else
        FSettings = std::make_unique<QSettings>(FileName, QSettings::IniFormat);
}

QString TSettingsStore::FileName() const
{
    // Does not open the store, so the name is empty until Open or a first access has run.
    return FSettings ? FSettings->fileName() : QString();
}

QString TSettingsStore::Key(const QString &Section, const QString &Name) const
{
    QString s = Section;
    // Both separators and trailing ones give the same key: "Settings\General\" with "HomePage"
    // becomes "Settings/General/HomePage". An empty section leaves the bare name.
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s.isEmpty() ? Name : s + QLatin1Char('/') + Name;
}

QVariant TSettingsStore::ReadValue(const QString &Section, const QString &Name, const QVariant &Default) const
{
    // Opening on demand changes the store, hence the cast in a const method.
    if (!FSettings)
        const_cast<TSettingsStore *>(this)->Open();
    return FSettings->value(Key(Section, Name), Default);
}

void TSettingsStore::WriteValue(const QString &Section, const QString &Name, const QVariant &Value)
{
    if (!FSettings)
        Open();
    FSettings->setValue(Key(Section, Name), Value);
}

QString TSettingsStore::ReadString(const QString &Section, const QString &Name, const QString &Default) const
{
    return ReadValue(Section, Name, Default).toString();
}

void TSettingsStore::WriteString(const QString &Section, const QString &Name, const QString &Value)
{
    WriteValue(Section, Name, Value);
}

bool TSettingsStore::ReadBool(const QString &Section, const QString &Name, bool Default) const
{
    // Read without the default, so that a missing value stays an invalid QVariant and can be told
    // from a stored one.
    const QVariant v = ReadValue(Section, Name);
    if (!v.isValid())
        return Default;
    const QString t = v.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count as well: "0" is false, "1" and "-1" are true. Other text, such as "yes" or an
    // empty value, gives Default.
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
    // A missing value reads as empty text, which fails to convert just as "abc" or a number too
    // large for int does; all of them give Default. " 42 " gives 42.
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
    return FSettings->contains(Key(Section, Name));
}

bool TSettingsStore::SectionExists(const QString &Section) const
{
    if (!FSettings)
        const_cast<TSettingsStore *>(this)->Open();
    QString s = Section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The group is a prefix held in the shared QSettings object. Without the matching endGroup,
    // later reads and writes would land below this section.
    FSettings->beginGroup(s);
    // allKeys also lists nested groups, so "Settings" exists when the file has just
    // "Settings/General/HomePage".
    const bool any = !FSettings->allKeys().isEmpty();
    FSettings->endGroup();
    return any;
}

void TSettingsStore::DeleteValue(const QString &Section, const QString &Name)
{
    if (!FSettings)
        Open();
    FSettings->remove(Key(Section, Name));
}

void TSettingsStore::EraseSection(const QString &Section)
{
    if (!FSettings)
        Open();
    QString s = Section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    FSettings->remove(s);
}

QStringList TSettingsStore::ReadList(const QString &Section) const
{
    QStringList items;
    for (int i = 0;; ++i) {
        const QString name = QStringLiteral("Item%1").arg(i);
        // The first gap ends the list: with Item0, Item1 and Item3 stored, two items are returned.
        if (!ValueExists(Section, name))
            break;
        items << ReadString(Section, name);
    }
    return items;
}

void TSettingsStore::WriteList(const QString &Section, const QStringList &Items)
{
    // Erasing first removes leftovers of a longer list. Writing three items over five would
    // otherwise leave Item3 and Item4 to be read again. Other values in the section go too.
    EraseSection(Section);
    for (int i = 0; i < Items.size(); ++i)
        WriteString(Section, QStringLiteral("Item%1").arg(i), Items.at(i));
}

QStringList TSettingsStore::AddToList(const QString &Section, const QString &Item, int MaxCount)
{
    QStringList items = ReadList(Section);
    // With MaxCount 3, adding c to a, b, c gives c, a, b; adding d then gives d, c, a.
    items.removeAll(Item);
    items.prepend(Item);
    while (items.size() > MaxCount)
        items.removeLast();
    WriteList(Section, items);
    return items;
}

void TSettingsStore::RemoveFromList(const QString &Section, const QString &Item)
{
    QStringList items = ReadList(Section);
    // The section is rewritten only when something was removed, which also renumbers the remaining
    // items without a gap.
    if (items.removeAll(Item) > 0)
        WriteList(Section, items);
}

void TSettingsStore::Sync()
{
    if (FSettings)
        FSettings->sync();
}
