/*
 * Turns extension definition files into rows, keeps their on/off state in step with the open
 * project or the settings store, and converts setting values between grid, library and JSON form.
 * Rows come from ListExtensionDefinitions, get their state from FillEnabled and are then changed
 * through SwitchExtension, which relies on Type and ID to find the rows it must turn off. Settings
 * take a separate path: ReadExtensionSettings yields the lists whose order BuildSettingsJson and
 * ValuesFromSettingsJson use to match values by position. The code holds no state between calls;
 * the caller owns rows, library and store.
 */
#include "extensions/ExtensionLogic.h"
#include "core/OrderedJson.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <cmath>

namespace {

// Each extension type has a section of its own, so the store remembers one default per type.
QString Section(const QString &Type)
{
    return QStringLiteral("Extensions/") + Type;
}

QStringList SplitItems(const QString &Text)
{
    // Items are not trimmed, so "a.js| b.js" gives "a.js" and " b.js", and the latter does not
    // match "b.js" when lists are compared.
    QStringList items = Text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    items.removeIf([](const QString &S) { return S.isEmpty(); });
    return items;
}

QString SortedJoin(const QStringList &Items)
{
    QStringList sorted = Items;
    sorted.sort();
    sorted.removeDuplicates();
    return sorted.join(QLatin1Char('|'));
}

// The settings of an attribute list; false and the conversion error of the
// first min or max that is no whole number.
bool SettingsOf(const qvextension2::IXMLAttributeTypeList &List, QList<TExtensionSetting> &out, QString &Error)
{
    // The list is emptied first, so a failure leaves just the settings read before the bad
    // attribute.
    out.clear();
    for (int i = 0; i < List.Count(); ++i) {
        const auto &a = List.Item(i);
        // The check comes before the name test below, so a bad min or max fails the whole list
        // even on an attribute that would be skipped.
        if (Error = a.MinMaxError(); !Error.isEmpty())
            return false;
        TExtensionSetting s;
        s.Name = a.Name();
        s.Caption = a.Caption();
        s.Type = a.TypeUpper();
        s.Default = a.Default();
        s.Category = a.CategoryOrGeneral();
        s.Options = a.OptionList();
        s.HasMin = a.HasMin();
        s.HasMax = a.HasMax();
        s.Min = s.HasMin ? a.Min() : 0;
        s.Max = s.HasMax ? a.Max() : 0;
        // Attributes without a name, or with one starting with two underscores, never become
        // settings and so take no position in the value lists.
        if (s.Name.isEmpty() || s.Name.startsWith(QLatin1String("__")))
            continue;
        out << s;
    }
    return true;
}

// A number text read with the C locale, whole numbers as integers.
bool NumberOf(const QString &Text, QVariant &Out)
{
    const QString t = Text.trimmed();
    bool ok = false;
    // Whole numbers are tried first so that "5" stays the integer 5 and is not turned into a
    // double; "2.50" fails here and becomes 2.5 below. A whole number too large for 64 bits also
    // falls through and is kept as a double.
    const qlonglong whole = t.toLongLong(&ok);
    if (ok) {
        Out = whole;
        return true;
    }
    const double d = QLocale::c().toDouble(t, &ok);
    // Infinity and not-a-number are refused, since JSON has no number for them.
    if (ok && std::isfinite(d)) {
        Out = d;
        return true;
    }
    return false;
}

// A Boolean value from what the grids or a definition hold ("True", "1", a number, a Boolean).
bool VariantToBool(const QVariant &V)
{
    // A real Boolean is taken as it is; the rest goes through text. "Yes" and "TRUE" give true,
    // "2" gives true because it is not zero, and "0", "on" or an empty text give false.
    if (V.typeId() == QMetaType::Bool)
        return V.toBool();
    const QString t = V.toString().trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    return ok && d != 0;
}

} // namespace

TExtensionMode ExtensionModeOf(const QString &Caption)
{
    if (Caption.compare(ExtensionText::CustomViewTag, Qt::CaseInsensitive) == 0)
        return TExtensionMode::CustomViewTag;
    if (Caption.compare(ExtensionText::CustomEditTag, Qt::CaseInsensitive) == 0)
        return TExtensionMode::CustomEditTag;
    return TExtensionMode::Extensions;
}

QString ExtensionFolder(TExtensionMode Mode)
{
    switch (Mode) {
    case TExtensionMode::CustomViewTag: return QStringLiteral("customviewtags/");
    case TExtensionMode::CustomEditTag: return QStringLiteral("customedittags/");
    // There is no default label, so a compiler that checks enum switches can point out a new mode
    // that lacks a folder.
    case TExtensionMode::Extensions: break;
    }
    return QStringLiteral("extensions/");
}

QList<TExtensionRow> ListExtensionDefinitions(const QString &Folder, QStringList *Notes)
{
    QList<TExtensionRow> rows;
    const QFileInfoList files = QDir(Folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (int i = 0; i < files.size(); ++i) {
        IXMLQvextensionType x;
        QString error;
        if (!LoadQvextension(files[i].absoluteFilePath(), x, error)) {
            if (Notes)
                *Notes << files[i].fileName() + QStringLiteral(": ") + error;
            continue;
        }
        TExtensionRow r;
        // The position counts files that failed to load too: if the first file is unreadable and
        // the second has no id, the second gets "1". Such an id changes when files are added
        // before it, so it identifies a row within one listing and not for good.
        r.ID = x.Id().isEmpty() ? QString::number(i) : x.Id();
        r.Name = x.Name();
        r.Version = x.Version();
        r.Type = x.Type();
        r.Author = x.Author();
        r.Description = x.Description();
        r.File = x.File();
        r.Script = x.Script();
        r.Stylesheet = x.Stylesheet();
        r.Code = x.Code();
        r.XmlFile = files[i].absoluteFilePath();
        rows << r;
    }
    return rows;
}

void FillEnabled(QList<TExtensionRow> &Rows, TExtensionMode Mode, const KXP *Lib, TSettingsStore &Settings)
{
    const bool open = Lib && Lib->ProjectOpen();
    for (TExtensionRow &r : Rows) {
        if (open && Mode == TExtensionMode::Extensions) {
            // The project is searched by the row's name; an extension the project does not have
            // counts as off.
            const KXPExtension *e = Lib->Project()->Extensions()->Item(r.Name);
            r.Enabled = e && e->Enabled();
        } else if (open) {
            r.Enabled = QVariant();
        } else {
            // Without a project the mode plays no part here: the row is on when its file equals
            // the stored template of its type.
            r.Enabled = Settings.ReadString(Section(r.Type), QStringLiteral("Template")) == r.File;
        }
    }
}

void SwitchExtension(QList<TExtensionRow> &Rows, int Index, bool On, TExtensionMode Mode, KXP *Lib,
                     TSettingsStore &Settings)
{
    if (Index < 0 || Index >= Rows.size())
        return;
    const bool open = Lib && Lib->ProjectOpen();
    // The copy keeps the state from before the switch in Enabled; the steps below take the new
    // state from On and read just the other fields.
    const TExtensionRow row = Rows[Index];
    Rows[Index].Enabled = On;
    if (On) {
        // Switching on clears the other rows of the same type, so that one per type is left on.
        // Rows sharing the switched row's ID are passed over. Switching off leaves the other rows
        // alone.
        for (int i = 0; i < Rows.size(); ++i) {
            TExtensionRow &other = Rows[i];
            if (i == Index || other.Type != row.Type || other.ID == row.ID)
                continue;
            other.Enabled = false;
            if (open && Mode == TExtensionMode::Extensions)
                if (KXPExtension *e = Lib->Project()->Extensions()->Item(other.Name))
                    e->setEnabled(false);
        }
    }
    const QString xmlName = QFileInfo(row.XmlFile).fileName();
    if (Mode == TExtensionMode::Extensions && open) {
        // The extension is added when the project lacks it, whichever way it is switched, and has
        // to be there before Item can find it to set its state.
        if (!Lib->Project()->Extensions()->Exists(row.Name))
            Lib->AddExtension(row.Name, row.File, xmlName);
        if (KXPExtension *e = Lib->Project()->Extensions()->Item(row.Name))
            e->setEnabled(On);
    } else if (Mode == TExtensionMode::Extensions) {
        const QString stored = Settings.ReadString(Section(row.Type), QStringLiteral("Name"));
        // The store is written only when the stored name differs. On switching off, the three keys
        // are emptied only if they belong to this row; otherwise unticking a row that is not the
        // default would wipe the default of another.
        if (On && stored != row.Name) {
            Settings.WriteString(Section(row.Type), QStringLiteral("Name"), row.Name);
            Settings.WriteString(Section(row.Type), QStringLiteral("Template"), row.File);
            Settings.WriteString(Section(row.Type), QStringLiteral("XmlFile"), xmlName);
        } else if (!On && stored == row.Name) {
            for (const char *key : {"Name", "Template", "XmlFile"})
                Settings.WriteString(Section(row.Type), QString::fromLatin1(key), QString());
        }
    }
    // The include lists follow the switch in every mode, tag modes included, as long as a project
    // is open.
    if (open) {
        KXPProject *p = Lib->Project();
        const QString script = row.Script.trimmed(), sheet = row.Stylesheet.trimmed();
        p->setGlobalScripts(On ? AddListItems(p->GlobalScripts(), script) : RemoveListItems(p->GlobalScripts(), script));
        p->setGlobalStylesheets(On ? AddListItems(p->GlobalStylesheets(), sheet)
                                   : RemoveListItems(p->GlobalStylesheets(), sheet));
    }
}

QString AddListItems(const QString &Stored, const QString &Text)
{
    if (Text.isEmpty())
        return Stored;
    // With "b.js|a.js" stored and "c.js|a.js" added, the joined items are sorted and the second
    // "a.js" dropped, giving "a.js|b.js|c.js".
    return SortedJoin(SplitItems(Stored) + SplitItems(Text));
}

QString RemoveListItems(const QString &Stored, const QString &Text)
{
    if (Text.isEmpty())
        return Stored;
    // The stored list is put in order even when nothing matches: taking "x.js" from
    // "b.js|a.js|b.js" gives "a.js|b.js". Items are compared exactly, letter case included.
    QStringList items = SplitItems(Stored);
    items.sort();
    items.removeDuplicates();
    for (const QString &item : SplitItems(Text))
        items.removeAll(item);
    return items.join(QLatin1Char('|'));
}

int TableTypeCode(const QString &Type)
{
    static const QHash<QString, int> codes{{QStringLiteral("TABLE"), 1}, {QStringLiteral("VIEW"), 2},
                                           {QStringLiteral("CUSTOMVIEW"), 3}, {QStringLiteral("REPORT"), 4},
                                           {QStringLiteral("LINKTABLE"), 6}};
    // The lookup respects letter case, so "table" gives 0, the code whose caption is "(All)".
    return codes.value(Type, 0);
}

QString TableTypeCaption(int Code)
{
    switch (Code) {
    case 1: return QStringLiteral("Tables");
    case 2: return QStringLiteral("Views");
    case 3: return QStringLiteral("Custom Views");
    case 4: return QStringLiteral("Reports");
    case 6: return QStringLiteral("Linked Tables");
    default: return QStringLiteral("(All)");
    }
}

TFieldFilter FieldFilterOf(const QString &ExtensionType)
{
    if (ExtensionType.compare(QLatin1String("Time Picker"), Qt::CaseInsensitive) == 0)
        return TFieldFilter::TimePicker;
    if (ExtensionType.compare(QLatin1String("Date/Time Picker"), Qt::CaseInsensitive) == 0)
        return TFieldFilter::DatePicker;
    return TFieldFilter::All;
}

bool FieldPassesFilter(const QString &ExtensionType, const KXPField &Field)
{
    return FieldPassesFilter(FieldFilterOf(ExtensionType), Field);
}

bool FieldPassesFilter(TFieldFilter Filter, const KXPField &Field)
{
    if (Filter == TFieldFilter::All)
        return true;
    const bool time = Filter == TFieldFilter::TimePicker;
    // The flag first: it turns most fields away without reading a text.
    if (!Field.FldDateTimePicker())
        return false;
    const QString tag = Field.FldEditTag();
    if (tag != QLatin1String("TEXT") && tag != QLatin1String("HIDDEN"))
        return false;
    // Either the validation or the format is enough. The time picker takes formats 3 and 4, the
    // date picker 0 to 2, 5 to 7 and 9 to 17. A field with validation "DATE" and format 3
    // therefore passes both filters, while format 8 passes neither unless the validation text
    // admits it.
    const int format = Field.FldDtFormat();
    if (time)
        return Field.FldValidate() == QLatin1String("TIME") || format == 3 || format == 4;
    return Field.FldValidate() == QLatin1String("DATE") || (format >= 0 && format <= 2) || (format >= 5 && format <= 7)
        || (format >= 9 && format <= 17);
}

bool ReadExtensionSettings(const QString &XmlFile, TExtensionSettings &Out, QString &Error)
{
    // Out is reset first but filled step by step, so after a failure it may hold the name, type
    // and some settings; callers must go by the return value.
    Out = TExtensionSettings();
    IXMLQvextensionType x;
    if (!LoadQvextension(XmlFile, x, Error))
        return false;
    Out.Name = x.Name();
    // The levels are read in turn and the first failure stops the rest, so Error speaks of one
    // attribute. The file name is put in front here, while an error from loading is passed on
    // unchanged.
    Out.Type = x.Type();
    // A min or max that is no whole number fails the lists with its conversion error.
    if (!SettingsOf(x.Project().AttributeList(), Out.Project, Error)
        || !SettingsOf(x.Project().Database().Table().AttributeList(), Out.Table, Error)
        || !SettingsOf(x.Project().Database().Table().Field().AttributeList(), Out.Field, Error)) {
        Error = XmlFile + QStringLiteral(": ") + Error;
        return false;
    }
    return true;
}

bool HasAnySettings(const TExtensionSettings &Settings)
{
    return !Settings.Project.isEmpty() || !Settings.Table.isEmpty() || !Settings.Field.isEmpty();
}

QVariant DefaultValue(const TExtensionSetting &Setting)
{
    if (Setting.Default.isEmpty())
        return QVariant();
    // The default takes the same conversion as a stored value, so "1" on a Boolean setting starts
    // as true and "10" on an INTEGER setting as the number 10.
    return SettingToFieldValue(Setting.Default, Setting);
}

QVariant SettingToFieldValue(const QVariant &Stored, const TExtensionSetting &Setting)
{
    if (!Stored.isValid() || Stored.isNull() || Stored.toString().isEmpty())
        return QVariant();
    if (Setting.IsColor()) {
        int color = 0;
        // Text that does not read as a colour is kept rather than dropped, so the user's entry
        // survives.
        if (TryHtmlToColor(Stored.toString().trimmed(), color))
            return ColorToHtml(color);
        return Stored.toString();
    }
    if (Setting.IsBoolean())
        return VariantToBool(Stored);
    // Only text is parsed; a value that already has a numeric type goes through unchanged.
    if (Setting.IsNumber() && Stored.typeId() == QMetaType::QString) {
        QVariant n;
        return NumberOf(Stored.toString(), n) ? n : Stored;
    }
    return Stored;
}

QVariant FieldToSettingValue(const QVariant &Value, const TExtensionSetting &Setting)
{
    // Emptiness is tested on text values alone here, whereas SettingToFieldValue tests the text
    // form of a value of any type.
    if (!Value.isValid() || Value.isNull() || (Value.typeId() == QMetaType::QString && Value.toString().isEmpty()))
        return QVariant();
    if (Setting.IsColor()) {
        int color = 0;
        return TryHtmlToColor(Value.toString().trimmed(), color) ? QVariant(ColorToHtml(color)) : QVariant(Value.toString());
    }
    if (Setting.IsBoolean())
        return VariantToBool(Value);
    if (Setting.IsNumber() && Value.typeId() == QMetaType::QString) {
        QVariant n;
        return NumberOf(Value.toString(), n) ? n : Value;
    }
    return Value;
}

QString BuildSettingsJson(const TExtensionRow *Chosen, const QList<TExtensionSetting> &ProjectSettings,
                          const QList<QVariant> &Values, bool HasProjectRecord)
{
    // A row that is off gives an empty text, but a null Chosen does not stop the work: the
    // settings are then written without "id" and "name".
    if (Chosen && !Chosen->IsEnabled())
        return QString();
    // The members in the order the settings text gives them: id, name, then the
    // definition's order.
    TJsonMembers o;
    // A repeated name replaces the value at its first position, so no key appears twice.
    // QJsonObject would not do here, as it sorts its keys.
    const auto insert = [&o](const QString &Name, const QJsonValue &Value) {
        if (const int at = FindJsonMember(o, Name); at >= 0)
            o[at].Value = Value;
        else
            o.append({Name, Value});
    };
    if (Chosen) {
        insert(QStringLiteral("id"), Chosen->ID);
        insert(QStringLiteral("name"), Chosen->Name);
    }
    if (HasProjectRecord) {
        for (int i = 0; i < ProjectSettings.size(); ++i) {
            const TExtensionSetting &s = ProjectSettings[i];
            // These two keys belong to the chosen row; a setting of the same name would overwrite
            // them.
            if (s.Name == QLatin1String("id") || s.Name == QLatin1String("name"))
                continue;
            const QVariant v = i < Values.size() ? Values[i] : QVariant();
            if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
                // An empty value is written as null and not left out, because
                // StartValuesFromSettingsJson gives a missing pair its default.
                insert(s.Name, QJsonValue::Null);
            } else if (s.IsBoolean()) {
                insert(s.Name, VariantToBool(v));
            } else if (s.IsNumber()) {
                QVariant n;
                // "12" is written as 12, "1.5" as 1.5 and "abc" as the string "abc".
                if (NumberOf(v.toString(), n))
                    insert(s.Name, n.typeId() == QMetaType::LongLong ? QJsonValue(n.toLongLong()) : QJsonValue(n.toDouble()));
                else
                    insert(s.Name, v.toString());
            } else {
                insert(s.Name, FieldToSettingValue(v, s).toString());
            }
        }
    }
    return o.isEmpty() ? QString() : WriteCompactJsonObject(o);
}

QList<QVariant> ValuesFromSettingsJson(const QString &Json, const QList<TExtensionSetting> &ProjectSettings)
{
    // Values start out invalid, one per setting, so every early return still gives a list of the
    // right length.
    QList<QVariant> values(ProjectSettings.size());
    if (Json.trimmed().isEmpty())
        return values;
    const QJsonDocument doc = QJsonDocument::fromJson(Json.toUtf8());
    if (!doc.isObject())
        return values;
    const QJsonObject o = doc.object();
    for (int i = 0; i < ProjectSettings.size(); ++i) {
        const TExtensionSetting &s = ProjectSettings[i];
        if (s.Name == QLatin1String("id") || s.Name == QLatin1String("name") || !o.contains(s.Name))
            continue;
        const QJsonValue v = o.value(s.Name);
        // The order of the tests matters: a JSON Boolean is kept whatever the setting's type, and
        // a colour is handled before numbers so that it is never formatted as a double.
        if (v.isNull())
            values[i] = QVariant();
        else if (v.isBool())
            values[i] = v.toBool();
        else if (s.IsColor())
            values[i] = SettingToFieldValue(v.toVariant().toString(), s);
        else if (v.isDouble())
            values[i] = SettingToFieldValue(QLocale::c().toString(v.toDouble(), 'g', 17), s);
        else
            values[i] = SettingToFieldValue(v.toVariant().toString(), s);
    }
    return values;
}

QList<QVariant> StartValuesFromSettingsJson(const QString &Json, const QList<TExtensionSetting> &ProjectSettings)
{
    QList<QVariant> values = ValuesFromSettingsJson(Json, ProjectSettings);
    // The text is parsed again because the values alone cannot tell a null pair from a missing
    // one: both are invalid. With {"a":null} and settings a and b, a stays empty and b takes its
    // default. An empty or unreadable text gives every setting its default.
    const QJsonDocument doc = QJsonDocument::fromJson(Json.toUtf8());
    const QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
    for (int i = 0; i < ProjectSettings.size(); ++i) {
        const QString &name = ProjectSettings[i].Name;
        if (name == QLatin1String("id") || name == QLatin1String("name") || !o.contains(name))
            values[i] = DefaultValue(ProjectSettings[i]);
    }
    return values;
}

QString MergeSettingsJson(const QString &Base, const QString &Pairs)
{
    QJsonObject merged = QJsonDocument::fromJson(Base.toUtf8()).object();
    const QJsonObject pairs = QJsonDocument::fromJson(Pairs.toUtf8()).object();
    // {"a":1,"b":2} merged with {"b":3,"c":4} gives {"a":1,"b":3,"c":4}. A null in Pairs replaces
    // the value too, nested objects are replaced whole, and the result has its keys sorted, not in
    // the definition's order.
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
        merged.insert(it.key(), it.value());
    return merged.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument(merged).toJson(QJsonDocument::Compact));
}

QString SettingsJsonId(const QString &Json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(Json.toUtf8());
    // Going through a variant lets a numeric id come back as text: 7 gives "7".
    return doc.isObject() ? doc.object().value(QStringLiteral("id")).toVariant().toString() : QString();
}

QString ApplyToAllQuestion(const QString &What)
{
    // What is filled in by a single arg() call, so percent signs inside it stay as they are.
    return QStringLiteral("Are you sure you want to apply %1 to all rows? This action cannot be undone.").arg(What);
}

QString ApplyColumnWhat(const QString &Name, const QString &Text)
{
    QString t = Text;
    // For the name Title and the text say "hi", the result is Title="say ""hi""".
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return Name + QStringLiteral("=\"") + t + QLatin1Char('"');
}
