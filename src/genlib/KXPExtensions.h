#pragma once
// The extensions of a project: which add-ons of the generated site are on, and
// the values of their settings for the project, each table and each field.
// Names (extension, table, field, setting) compare without regard to letter case.
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class KXPProject;

class KXPExtension {
public:
    KXPExtension(KXPProject *Project, const QString &Name, const QString &File, const QString &XmlFile)
        : FProject(Project), FName(Name), FFile(File), FXmlFile(XmlFile) {}
    QString Name() const { return FName; }
    // The extension's template file and its definition file (without folder).
    QString File() const { return FFile; }
    QString XmlFile() const { return FXmlFile; }
    bool Enabled() const { return FEnabled; }
    void setEnabled(bool Value);

private:
    KXPProject *FProject;
    QString FName, FFile, FXmlFile;
    bool FEnabled = false;
};

class KXPExtensions {
public:
    explicit KXPExtensions(KXPProject *Project) : FProject(Project) {}
    int Count() const { return int(FItems.size()); }
    KXPExtension *ItemAt(int Index) const { return Index >= 1 && Index <= Count() ? FItems[size_t(Index - 1)].get() : nullptr; }
    KXPExtension *Item(const QString &Name) const;
    bool Exists(const QString &Name) const { return Item(Name) != nullptr; }
    // The extension of that name (an existing one keeps its files).
    KXPExtension *Add(const QString &Name, const QString &File, const QString &XmlFile);
    void Clear();
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    KXPProject *FProject;
    std::vector<std::unique_ptr<KXPExtension>> FItems;
};

// One stored value: Table and Field empty for a project setting, Field empty for
// a table setting.
struct KXPExtensionValue {
    QString Extension, Table, Field, Name;
    QVariant Value;
};

class KXPExtensionValues {
public:
    explicit KXPExtensionValues(KXPProject *Project) : FProject(Project) {}
    // An invalid QVariant when nothing is stored.
    QVariant Get(const QString &Extension, const QString &Table, const QString &Field, const QString &Name) const;
    // A null or invalid Value removes the entry.
    void Set(const QString &Extension, const QString &Table, const QString &Field, const QString &Name, const QVariant &Value);
    // Every stored value, in key order.
    QList<KXPExtensionValue> Values() const;
    int Count() const { return int(FValues.size()); }
    void Clear();
    // A table or field renamed or removed takes its values along.
    void RenameTable(const QString &OldName, const QString &NewName);
    void RemoveTable(const QString &Table);
    void RemoveField(const QString &Table, const QString &Field);

private:
    static QString Key(const QString &Extension, const QString &Table, const QString &Field, const QString &Name);
    KXPProject *FProject;
    QMap<QString, KXPExtensionValue> FValues;
};
