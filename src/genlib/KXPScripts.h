#pragma once
// The project's user code: server events, client scripts and custom templates,
// each kept under seven keys: script type ("Server", "Client", "Template" ...),
// code type ("Global", "Table", "Field" ...), script name (the event), language
// ("C#", "JavaScript", "Template" ...), script id (the page: "list", "add" ...),
// table name and field name. Keys are compared without regard to letter case;
// empty keys are keys like any other. Scripts keep the order they were added in.
#include <QString>
#include <memory>
#include <vector>

class KXPProject;

struct KXPScriptKey {
    QString ScriptType, CodeType, Name, Language, ScriptID, TableName, FieldName;
    bool Matches(const KXPScriptKey &Other) const;
};

class KXPScript {
public:
    KXPScript(KXPProject *Project, const KXPScriptKey &Key) : FProject(Project), FKey(Key) {}
    const KXPScriptKey &Key() const { return FKey; }
    QString Code() const { return FCode; }
    // Marks the project modified when the text changes.
    void SetCode(const QString &Code);
    // "Template" scripts are custom templates; all others are events and scripts.
    bool IsCustomTemplate() const;

private:
    KXPProject *FProject;
    KXPScriptKey FKey;
    QString FCode;
};

class KXPScripts {
public:
    explicit KXPScripts(KXPProject *Project) : FProject(Project) {}
    int Count() const { return int(FItems.size()); }
    // 1-based.
    KXPScript *ItemAt(int Index) const { return Index >= 1 && Index <= Count() ? FItems[size_t(Index - 1)].get() : nullptr; }
    KXPScript *Find(const KXPScriptKey &Key) const;
    bool Exists(const KXPScriptKey &Key) const { return Find(Key) != nullptr; }
    // Adds an empty script; false (LastError set) when one with the keys exists.
    // Marks the project modified.
    bool Add(const KXPScriptKey &Key, const QString &Code = QString());
    // False (LastError set) when there is none with the keys.
    bool Delete(const KXPScriptKey &Key);
    // The scripts of one table (table name compared without letter case).
    std::vector<KXPScript *> OfTable(const QString &TableName) const;
    // The scripts of a renamed object go with it; a script that an object removed
    // earlier left under the new name gives way to the renamed object's.
    void RenameTable(const QString &OldName, const QString &NewName);
    // The scripts of a removed object go with it: those of its name in any letter
    // case, or only those spelt exactly so while a twin of the name stays.
    void RemoveTable(const QString &Name, bool ExactSpelling);
    // The scripts of a removed field of an object (its events, its custom
    // templates) go with it: those of its name in any letter case, or only those
    // spelt exactly so while a twin of the name stays.
    void RemoveField(const QString &Table, const QString &Field, bool ExactSpelling);
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    // Removes the scripts whose keys Gone takes; the project is changed when any went.
    template <class F> void RemoveWhere(F Gone);
    KXPProject *FProject;
    std::vector<std::unique_ptr<KXPScript>> FItems;
};
