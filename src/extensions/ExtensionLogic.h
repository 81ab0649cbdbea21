#pragma once
// The rules of the extension manager kept apart from its window: the modes and
// their folders, the list of definitions, switching extensions on and off (one
// per type), the include lists, the settings of a definition per level, the
// field filters of the picker extensions, value conversions and the settings
// text that custom tags keep.
#include "formats/Qvextension.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class KXP;
class KXPField;
class TSettingsStore;

enum class TExtensionMode { Extensions, CustomViewTag, CustomEditTag };

namespace ExtensionText {
inline const QString Extensions = QStringLiteral("Extensions");
inline const QString CustomViewTag = QStringLiteral("Custom View Tag");
inline const QString CustomEditTag = QStringLiteral("Custom Edit Tag");
}

// The mode a caption chooses: the two tag captions without regard to case, else extensions.
TExtensionMode ExtensionModeOf(const QString &Caption);
// "extensions/", "customviewtags/" or "customedittags/".
QString ExtensionFolder(TExtensionMode Mode);

// One definition of the list.
struct TExtensionRow {
    QString ID, Name, Version, Type, Author, Description, File, Script, Stylesheet, Code, XmlFile;
    QVariant Enabled;   // invalid: empty (template mode with a project open)
    bool IsEnabled() const { return Enabled.isValid() && Enabled.toBool(); }
};

// The definitions of Folder ("*.xml", in name order). A file that cannot be read,
// or whose root is not "qv-extension", is left out; its name and why go to Notes.
// An empty id becomes the file's position in the listing.
QList<TExtensionRow> ListExtensionDefinitions(const QString &Folder, QStringList *Notes = nullptr);

// Fills Enabled of every row: with a project open, in extension mode, the
// project's extension of that name; in template mode empty; with no project
// open, whether the settings store's default of the row's type is its file.
void FillEnabled(QList<TExtensionRow> &Rows, TExtensionMode Mode, const KXP *Lib, TSettingsStore &Settings);

// Switches row Index on or off as the user ticked it: other rows of its type go
// off (and their project extensions); the project gains the extension; with no
// project open the settings store's default of the type follows; the include
// lists gain or lose the row's script and style sheet.
void SwitchExtension(QList<TExtensionRow> &Rows, int Index, bool On, TExtensionMode Mode, KXP *Lib,
                     TSettingsStore &Settings);

// The include lists: items split at "|", empty ones dropped, sorted without
// duplicates; an empty Text leaves Stored as it is.
QString AddListItems(const QString &Stored, const QString &Text);
QString RemoveListItems(const QString &Stored, const QString &Text);

// "TABLE" 1, "VIEW" 2, "CUSTOMVIEW" 3, "REPORT" 4, "LINKTABLE" 6, else 0; and back.
int TableTypeCode(const QString &Type);
QString TableTypeCaption(int Code);

// Whether a field is offered to an extension of type ExtensionType ("Time
// Picker", "Date/Time Picker": picker fields only; any other type: every field).
bool FieldPassesFilter(const QString &ExtensionType, const KXPField &Field);
// The same with the type read once, for a pass over many fields.
enum class TFieldFilter { All, TimePicker, DatePicker };
TFieldFilter FieldFilterOf(const QString &ExtensionType);
bool FieldPassesFilter(TFieldFilter Filter, const KXPField &Field);

// One setting of a definition.
struct TExtensionSetting {
    QString Name, Caption, Type, Default, Category;   // Type upper case
    QStringList Options;
    bool HasMin = false, HasMax = false;
    int Min = 0, Max = 0;
    bool IsColor() const { return Type == QLatin1String("COLOR"); }
    bool IsBoolean() const { return Type == QLatin1String("BOOLEAN"); }
    bool IsNumber() const { return Type == QLatin1String("INTEGER") || Type == QLatin1String("DOUBLE") || Type == QLatin1String("FLOAT"); }
};
struct TExtensionSettings {
    QString Name, Type;
    QList<TExtensionSetting> Project, Table, Field;
};
// The settings of a definition file; false with Error when it cannot be read.
bool ReadExtensionSettings(const QString &XmlFile, TExtensionSettings &Out, QString &Error);
// Whether the definition has settings at any level.
bool HasAnySettings(const TExtensionSettings &Settings);

// A setting's default as the grids hold it (Boolean, number or text; null when none).
QVariant DefaultValue(const TExtensionSetting &Setting);
// A stored value as the grids hold it: empty gives null; a colour that reads as
// one is "#rrggbb"; numbers stay numbers.
QVariant SettingToFieldValue(const QVariant &Stored, const TExtensionSetting &Setting);
// A grid value as the library stores it: null stays null, a colour "#rrggbb",
// numbers from text parsed with the C locale (text that is no number stays text).
QVariant FieldToSettingValue(const QVariant &Value, const TExtensionSetting &Setting);

// The settings text of a custom tag: empty when the chosen row is not on;
// otherwise {"id", "name", one pair per project setting} on one line. Numbers
// are written as JSON numbers when they read as numbers (C locale), as strings
// otherwise, so the text is always valid JSON.
QString BuildSettingsJson(const TExtensionRow *Chosen, const QList<TExtensionSetting> &ProjectSettings,
                          const QList<QVariant> &Values, bool HasProjectRecord);
// The values a settings text gives the project settings (by position; invalid
// for a setting the text does not name). "id" and "name" are not settings.
QList<QVariant> ValuesFromSettingsJson(const QString &Json, const QList<TExtensionSetting> &ProjectSettings);
// The values a tag template's settings start with: a pair of the settings text gives
// the value, a null pair leaving the setting empty; a setting without a pair takes
// its default.
QList<QVariant> StartValuesFromSettingsJson(const QString &Json, const QList<TExtensionSetting> &ProjectSettings);
// Base with the pairs of Pairs added or replaced (both settings texts; a text that is
// no JSON object adds nothing).
QString MergeSettingsJson(const QString &Base, const QString &Pairs);
// The "id" of a settings text, empty when it has none or is no JSON object.
QString SettingsJsonId(const QString &Json);

// "Are you sure you want to apply %1 to all rows? This action cannot be undone."
QString ApplyToAllQuestion(const QString &What);
// "name=\"text\"" with inner double quotes doubled.
QString ApplyColumnWhat(const QString &Name, const QString &Text);
