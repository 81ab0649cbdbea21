#pragma once
// The phrase store of a multi-language project: one translation per language of
// the generated site's texts (captions, titles, user values, menu texts, site
// title ...). A phrase belongs to the project, a menu item, an object, a chart of
// an object or a field of an object, and names the property it translates.
// Language ids are the ids of the language files ("en-US"); names and properties
// compare without regard to letter case, except that objects (fields, charts) whose
// names differ in letter case only each keep their own phrases. A Get without a translation is empty.
#include <QList>
#include <QMap>
#include <QString>

class KXPProject;

enum class KXPPhraseKind : quint8 { Project, Menu, Table, Chart, Field };
// "project", "menu", "table", "chart", "field"
QString KXPPhraseKindText(KXPPhraseKind Kind);
bool KXPPhraseKindFromText(QStringView Text, KXPPhraseKind &Kind);

// One stored translation. Object is the table (empty for project and menu
// phrases); Item is the field, the chart or the menu item's id as decimal text.
struct KXPPhrase {
    KXPPhraseKind Kind = KXPPhraseKind::Project;
    QString LangId, Object, Item, Property, Text;
};

class KXPLanguage {
public:
    explicit KXPLanguage(KXPProject *Project) : FProject(Project) {}

    QString GetProjectPhrase(const QString &LangId, const QString &Property) const;
    void SetProjectPhrase(const QString &LangId, const QString &Property, const QString &Text);
    QString GetMenuPhrase(const QString &LangId, int MenuId, const QString &Property) const;
    void SetMenuPhrase(const QString &LangId, int MenuId, const QString &Property, const QString &Text);
    QString GetTablePhrase(const QString &LangId, const QString &Table, const QString &Property) const;
    void SetTablePhrase(const QString &LangId, const QString &Table, const QString &Property, const QString &Text);
    QString GetChartPhrase(const QString &LangId, const QString &Table, const QString &Chart, const QString &Property) const;
    void SetChartPhrase(const QString &LangId, const QString &Table, const QString &Chart, const QString &Property,
                        const QString &Text);
    QString GetFieldPhrase(const QString &LangId, const QString &Table, const QString &Field, const QString &Property) const;
    void SetFieldPhrase(const QString &LangId, const QString &Table, const QString &Field, const QString &Property,
                        const QString &Text);

    // Whether any translation of the property exists for that kind of row.
    bool HasProjectPhrases(const QString &Property) const { return Has(KXPPhraseKind::Project, Property); }
    bool HasMenuPhrases(const QString &Property) const { return Has(KXPPhraseKind::Menu, Property); }
    bool HasTablePhrases(const QString &Property) const { return Has(KXPPhraseKind::Table, Property); }
    bool HasChartPhrases(const QString &Property) const { return Has(KXPPhraseKind::Chart, Property); }
    bool HasFieldPhrases(const QString &Property) const { return Has(KXPPhraseKind::Field, Property); }
    // Removes every translation of the property for that kind of row.
    void ResetProjectPhrases(const QString &Property) { Reset(KXPPhraseKind::Project, Property); }
    void ResetMenuPhrases(const QString &Property) { Reset(KXPPhraseKind::Menu, Property); }
    void ResetTablePhrases(const QString &Property) { Reset(KXPPhraseKind::Table, Property); }
    void ResetChartPhrases(const QString &Property) { Reset(KXPPhraseKind::Chart, Property); }
    void ResetFieldPhrases(const QString &Property) { Reset(KXPPhraseKind::Field, Property); }

    // The general form: an empty Text removes the phrase.
    QString Get(KXPPhraseKind Kind, const QString &LangId, const QString &Object, const QString &Item,
                const QString &Property) const;
    void Set(const KXPPhrase &Phrase);
    // Every phrase, in key order.
    QList<KXPPhrase> Phrases() const;
    int Count() const { return int(FPhrases.size()); }
    void Clear();

    // Phrases follow their objects: a renamed object or field, a removed object.
    void RenameTable(const QString &OldName, const QString &NewName);
    void RenameField(const QString &Table, const QString &OldName, const QString &NewName)
    {
        RenameItem(KXPPhraseKind::Field, Table, OldName, NewName);
    }
    void RenameChart(const QString &Table, const QString &OldName, const QString &NewName)
    {
        RenameItem(KXPPhraseKind::Chart, Table, OldName, NewName);
    }
    void RemoveTable(const QString &Table);
    // The phrases of a field that is gone (its caption, edit tag title, error message ...).
    void RemoveField(const QString &Table, const QString &Field) { RemoveItem(KXPPhraseKind::Field, Table, Field); }
    // Those of a chart that is gone: a later chart of its name starts bare.
    void RemoveChart(const QString &Table, const QString &Chart) { RemoveItem(KXPPhraseKind::Chart, Table, Chart); }

private:
    bool Has(KXPPhraseKind Kind, const QString &Property) const;
    void Reset(KXPPhraseKind Kind, const QString &Property);
    void RenameItem(KXPPhraseKind Kind, const QString &Table, const QString &OldName, const QString &NewName);
    void RemoveItem(KXPPhraseKind Kind, const QString &Table, const QString &Item);
    static QString Key(KXPPhraseKind Kind, const QString &LangId, const QString &Object, const QString &Item,
                       const QString &Property);
    static QString Key(const KXPPhrase &P) { return Key(P.Kind, P.LangId, P.Object, P.Item, P.Property); }
    // Whether the project holds objects (or fields, charts of the object) whose names
    // differ from these in letter case only: each keeps phrases of its own then.
    bool HasCaseTwin(KXPPhraseKind Kind, const QString &Object, const QString &Item) const;
    // The phrase filed under K for the object and item spelt so: the one of that exact
    // spelling, else one spelt otherwise unless the names have case twins; end() when none.
    template <class Map>
    auto FindIn(Map &Phrases, const QString &K, KXPPhraseKind Kind, const QString &Object, const QString &Item) const
        -> decltype(Phrases.begin());
    template <class Pred> void Rekey(Pred Change);
    KXPProject *FProject;
    // Filed without regard to letter case; case twins share a key, apart by spelling.
    QMultiMap<QString, KXPPhrase> FPhrases;
};

// The caption file: every phrase of a project as XML, for exchange between
// projects and with translators.
//   <captions version="1"><phrase kind lang object item property>text</phrase>...</captions>
// A text or name XML cannot carry is written in Base64: the text with
// encoding="base64", a name under its attribute's name + "64" (object64="...").
namespace KXPCaptionFile {
// False and Error when the file cannot be written.
bool Write(const KXPLanguage &Language, const QString &FileName, QString &Error);
// Reads every phrase of the file into Language (existing phrases of the same key
// are replaced, others kept). False and Error, with nothing changed, when the
// file cannot be read or is not a caption file.
bool Read(KXPLanguage &Language, const QString &FileName, QString &Error);
} // namespace KXPCaptionFile
