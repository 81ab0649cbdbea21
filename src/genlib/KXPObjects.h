#pragma once
// The project object model of the generator library: project, databases, tables
// (tables, views, custom views, reports, linked tables), fields and charts.
//
// Settings: each kind's list file declares them; each object gets a typed getter
// and setter per setting (table->TblGen(), table->setTblGen(v)) and by-name access
// (GetPropertyValue / SetPropertyValue). Objects store only non-default values.
//
// Collections are 1-based and keep a cursor (the current table, field and chart
// are these cursors). Names are looked up without regard to letter case; a
// database may hold names that differ only in case (PostgreSQL's album beside
// "Album"), and such case twins may be added where the database decides the
// names: then the exact name wins, and a name that matches several twins only
// without regard to case matches none.
//
// Errors: an operation that can fail returns false or nullptr and leaves its text
// in the owning project's LastError (emptied by every operation that succeeds).
// Nothing here throws.
#include "genlib/KXPScripts.h"
#include "genlib/KXPMenus.h"
#include "genlib/KXPExtensions.h"
#include "genlib/KXPLanguage.h"
#include "genlib/KXPSettings.h"
#include "genlib/SchemaLoader.h"
#include <QHash>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class KXPProject;

// Reached by collections and objects without knowing the project class.
void KXPSetError(KXPProject *Project, const QString &Error);
void KXPSetModified(KXPProject *Project);

enum class KXPTableKind : quint8 { Table, View, CustomView, Report, LinkTable };
// "TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"
QString KXPTableKindText(KXPTableKind Kind);
bool KXPTableKindFromText(QStringView Text, KXPTableKind &Kind);

// Base of every object with settings.
class KXPSettingsObject {
public:
    virtual ~KXPSettingsObject() = default;
    KXPSettingsObject(const KXPSettingsObject &) = delete;
    KXPSettingsObject &operator=(const KXPSettingsObject &) = delete;

    const KXPSchema &SettingSchema() const { return *FSchema; }
    KXPProject *Project() const { return FProject; }
    // The project of an object made without one (apart from it, on another thread).
    void SetProject(KXPProject *Project) { FProject = Project; }

    // The setting's value in its own type (bool, int, qint64, double, QString); an
    // invalid QVariant and LastError for a name the object does not have.
    QVariant GetPropertyValue(const QString &Name) const;
    // Converts Value to the setting's type ("True"/"False" or a number for bool,
    // decimal text for numbers); an invalid QVariant restores the default. False and
    // LastError for an unknown name or a value that does not convert.
    bool SetPropertyValue(const QString &Name, const QVariant &Value);

    QVariant Value(int Id) const;
    // By id; Value is converted as SetPropertyValue does.
    bool SetValue(int Id, const QVariant &Value);
    bool IsDefault(int Id) const { return FValues.Find(Id) == nullptr; }
    const KXPValueStore &StoredValues() const { return FValues; }
    void ReserveValues(int Count) { FValues.Reserve(Count); }
    // Sets several settings at once, as their setters would one by one: Values are
    // pairs of a distinct id and a value of the setting's type (Name##Entry makes
    // them), in any order. An object that holds no values yet (one just made) stores those
    // that differ from their defaults in one exact allocation, sharing the values
    // equal to ones the pool gave before.
    void SetValues(std::pair<int, QVariant> *Values, int Count, KXPValuePool *Pool = nullptr);
    // Takes over every setting of another object of the same kind.
    void CopySettingsFrom(const KXPSettingsObject &Other);
    // A sealed secret that could not be opened when the project was read: it is
    // written back as it was until the setting gets a new value.
    QString KeptSealed(int Id) const { return FKeptSealed.value(Id); }
    void KeepSealed(int Id, const QString &Sealed) { FKeptSealed.insert(Id, Sealed); }
    const QHash<int, QString> &KeptSealedValues() const { return FKeptSealed; }

protected:
    KXPSettingsObject(const KXPSchema &Schema, KXPProject *Project) : FSchema(&Schema), FProject(Project) {}

    template <KXPType T> typename KXPTraits<T>::type Get(int Id) const
    {
        const QVariant *V = FValues.Find(Id);
        return (V ? *V : FSchema->Def(Id).Default).template value<typename KXPTraits<T>::type>();
    }
    template <KXPType T> void Put(int Id, typename KXPTraits<T>::arg V)
    {
        Store(Id, QVariant::fromValue(typename KXPTraits<T>::type(V)));
    }
    // Stores a value already of the setting's type.
    void Store(int Id, const QVariant &V);
    // After setting Id took another value; -1 after a copy of every setting.
    virtual void ValueChanged(int Id) { Q_UNUSED(Id); }
    // Names that are not settings (the object's name, kind ...).
    virtual bool GetSpecial(const QString &Name, QVariant &Value) const;
    virtual bool SetSpecial(const QString &Name, const QVariant &Value, bool &Result);
    bool Fail(const QString &Error) const;

private:
    const KXPSchema *FSchema;
    KXPProject *FProject;
    KXPValueStore FValues;
    QHash<int, QString> FKeptSealed;
};

#define KXP_SETTING_ID(Name, Type, Default) s##Name,
#define KXP_SETTING_ACCESSORS(Name, Type, Default)                                                      \
    KXPTraits<KXPType::Type>::type Name() const { return Get<KXPType::Type>(s##Name); }               \
    void set##Name(KXPTraits<KXPType::Type>::arg V) { Put<KXPType::Type>(s##Name, V); }              \
    static std::pair<int, QVariant> Name##Entry(KXPTraits<KXPType::Type>::arg V)                      \
    {                                                                                                   \
        return {s##Name, QVariant::fromValue(KXPTraits<KXPType::Type>::type(V))};                       \
    }

// An object with a name, kept in a collection.
class KXPNamedObject : public KXPSettingsObject {
public:
    const QString &Name() const { return FName; }

protected:
    KXPNamedObject(const KXPSchema &Schema, KXPProject *Project, const QString &Name)
        : KXPSettingsObject(Schema, Project), FName(Name) {}

private:
    template <class T> friend class KXPCollection;
    QString FName;
};

template <class T> class KXPCollection {
public:
    explicit KXPCollection(KXPProject *Project) : FProject(Project) {}
    KXPCollection(const KXPCollection &) = delete;
    KXPCollection &operator=(const KXPCollection &) = delete;

    int Count() const { return int(FItems.size()); }
    // By name: the exact name, else the one item whose name differs in letter
    // case only; nullptr when absent (or when several differ in case only).
    T *Item(const QString &Name) const
    {
        // Most lookups name an item as it is spelt: in a collection of a few dozen
        // the exact name is looked for in turn first, which spares one just made
        // (the fields of a new object) its index of folded names. The exact name
        // is what the index gives first too.
        if (FItems.size() <= 64)
            for (const auto &I : FItems)
                if (I->FName == Name)
                    return I.get();
        EnsureIndex();
        const QString Key = Name.toCaseFolded();
        T *I = FIndex.value(Key, nullptr);
        if (!I || !FTwins.contains(Key))
            return I;
        if (I->FName == Name)
            return I;
        for (auto It = FTwins.constFind(Key); It != FTwins.cend() && It.key() == Key; ++It)
            if ((*It)->FName == Name)
                return *It;
        return nullptr;
    }
    // The item of exactly this name; nullptr when absent.
    T *ExactItem(const QString &Name) const
    {
        T *I = Item(Name);
        return I && I->FName == Name ? I : nullptr;
    }
    // The items whose names equal Name without regard to letter case.
    int CaseTwinCount(const QString &Name) const
    {
        EnsureIndex();
        const QString Key = Name.toCaseFolded();
        return FIndex.contains(Key) ? 1 + int(FTwins.count(Key)) : 0;
    }
    // By 1-based position; nullptr out of range.
    T *ItemAt(int Index) const { return Index >= 1 && Index <= Count() ? FItems[size_t(Index - 1)].get() : nullptr; }
    bool Exists(const QString &Name) const { return Item(Name) != nullptr; }
    // 1-based position, 0 when absent.
    int IndexOf(const QString &Name) const { return PositionOf(Item(Name)); }
    QStringList Names() const
    {
        QStringList L;
        L.reserve(Count());
        for (const auto &I : FItems)
            L << I->FName;
        return L;
    }

    // The cursor.
    T *Current() const { return FCurrent; }
    QString CurrentName() const { return FCurrent ? FCurrent->FName : QString(); }
    // Makes the named item current; an empty name clears the cursor. False (cursor
    // unchanged) for an unknown name.
    bool Select(const QString &Name)
    {
        if (Name.isEmpty()) {
            FCurrent = nullptr;
            return Ok();
        }
        T *I = Item(Name);
        if (!I)
            return Fail(QStringLiteral("\"%1\" does not exist.").arg(Name));
        FCurrent = I;
        return Ok();
    }

    bool Remove(const QString &Name)
    {
        const int P = IndexOf(Name);
        if (P == 0)
            return Fail(QStringLiteral("\"%1\" does not exist.").arg(Name));
        T *I = FItems[size_t(P - 1)].get();
        if (FCurrent == I)
            FCurrent = nullptr;
        Unindex(I);
        FItems.erase(FItems.begin() + (P - 1));
        FPositionsStale = true;
        KXPSetModified(FProject);
        return Ok();
    }
    // A new name may differ from the old one in letter case only. CaseTwins: the
    // new name may also differ from another item's in letter case only.
    bool Rename(const QString &OldName, const QString &NewName, bool CaseTwins = false)
    {
        T *I = Item(OldName);
        if (!I)
            return Fail(QStringLiteral("\"%1\" does not exist.").arg(OldName));
        if (NewName.trimmed().isEmpty())
            return Fail(QStringLiteral("The new name is empty."));
        if (Taken(NewName, CaseTwins, I))
            return Fail(QStringLiteral("\"%1\" already exists.").arg(NewName));
        if (I->FName == NewName)
            return Ok();
        Unindex(I);
        I->FName = NewName;
        Index(I);
        KXPSetModified(FProject);
        return Ok();
    }
    // Moves the item at 1-based position From to position To.
    bool Move(int From, int To)
    {
        if (!ItemAt(From) || !ItemAt(To))
            return Fail(QStringLiteral("Position out of range."));
        if (From == To)
            return Ok();
        auto Item = std::move(FItems[size_t(From - 1)]);
        FItems.erase(FItems.begin() + (From - 1));
        FItems.insert(FItems.begin() + (To - 1), std::move(Item));
        FPositionsStale = true;
        KXPSetModified(FProject);
        return Ok();
    }
    // Stable sort by a strict weak order on items.
    template <class Less> void Sort(Less L)
    {
        std::stable_sort(FItems.begin(), FItems.end(), [&](const auto &A, const auto &B) { return L(*A, *B); });
        FPositionsStale = true;
        KXPSetModified(FProject);
    }

    // Range-for over the items in order (unique pointers).
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

protected:
    // Adds a new item; nullptr and LastError for an empty or taken name. A name is
    // taken by one that differs in letter case only, unless CaseTwins.
    T *Insert(std::unique_ptr<T> Item, bool CaseTwins = false)
    {
        if (Item->FName.trimmed().isEmpty())
            return Fail(QStringLiteral("The name is empty.")), nullptr;
        if (Taken(Item->FName, CaseTwins, nullptr))
            return Fail(QStringLiteral("\"%1\" already exists.").arg(Item->FName)), nullptr;
        T *I = Item.get();
        Index(I);
        FItems.push_back(std::move(Item));
        if (!FPositionsStale)
            FPositions.insert(I, int(FItems.size()));
        KXPSetModified(FProject);
        Ok();
        return I;
    }
    void Clear()
    {
        FCurrent = nullptr;
        FIndex.clear();
        FTwins.clear();
        FIndexStale = false;
        FPositions.clear();
        FPositionsStale = false;
        FItems.clear();
    }
    // Whether Name belongs to an item other than Self.
    bool Taken(const QString &Name, bool CaseTwins, const T *Self) const
    {
        EnsureIndex();
        const QString Key = Name.toCaseFolded();
        T *First = FIndex.value(Key, nullptr);
        if (!First)
            return false;
        if (!CaseTwins)
            return First != Self || FTwins.contains(Key);
        if (First != Self && First->FName == Name)
            return true;
        for (auto It = FTwins.constFind(Key); It != FTwins.cend() && It.key() == Key; ++It)
            if (*It != Self && (*It)->FName == Name)
                return true;
        return false;
    }
    void Index(T *I) const
    {
        EnsureIndex();
        const QString Key = I->FName.toCaseFolded();
        if (FIndex.contains(Key))
            FTwins.insert(Key, I);
        else
            FIndex.insert(Key, I);
    }
    void Unindex(T *I)
    {
        EnsureIndex();
        const QString Key = I->FName.toCaseFolded();
        if (FTwins.remove(Key, I) > 0)
            return;
        FIndex.remove(Key);
        // A twin takes the first place.
        if (auto It = FTwins.find(Key); It != FTwins.end()) {
            FIndex.insert(Key, *It);
            FTwins.erase(It);
        }
    }
    // Whole lists given at once (Assign) are indexed by name on the first lookup.
    void EnsureIndex() const
    {
        if (!FIndexStale)
            return;
        FIndexStale = false;
        FIndex.reserve(qsizetype(FItems.size()));
        for (const auto &I : FItems)
            Index(I.get());
    }
    // 1-based position of an item, 0 for none. Positions are kept by item and
    // renumbered on the first lookup after a removal, move or sort.
    int PositionOf(const T *I) const
    {
        if (!I)
            return 0;
        if (FPositionsStale || FPositions.size() != qsizetype(FItems.size())) {
            FPositions.clear();
            FPositions.reserve(qsizetype(FItems.size()));
            for (size_t P = 0; P < FItems.size(); ++P)
                FPositions.insert(FItems[P].get(), int(P) + 1);
            FPositionsStale = false;
        }
        return FPositions.value(I, 0);
    }
    bool Fail(const QString &Error) const
    {
        KXPSetError(FProject, Error);
        return false;
    }
    bool Ok() const
    {
        KXPSetError(FProject, QString());
        return true;
    }

    KXPProject *FProject;
    std::vector<std::unique_ptr<T>> FItems;
    mutable QHash<QString, T *> FIndex;      // case-folded name -> item (the first of its case twins)
    mutable QMultiHash<QString, T *> FTwins; // case-folded name -> the other case twins
    mutable bool FIndexStale = false;        // FIndex and FTwins are to be built from FItems
    mutable QHash<const T *, int> FPositions; // item -> 1-based position
    mutable bool FPositionsStale = false;
    T *FCurrent = nullptr;
};

class KXPField : public KXPNamedObject {
public:
    enum SettingId : int {
#define KXP_SETTING KXP_SETTING_ID
#include "genlib/KXPFieldSettings.def"
#undef KXP_SETTING
        SettingCount
    };
    static const KXPSchema &Settings();
    KXPField(KXPProject *Project, const QString &Name) : KXPNamedObject(Settings(), Project, Name) {}
    QString FldName() const { return Name(); }
#define KXP_SETTING KXP_SETTING_ACCESSORS
#include "genlib/KXPFieldSettings.def"
#undef KXP_SETTING

    // Parent/filter pair N (1 to LookupPairCount) of a dependent lookup: the parent
    // table (empty: the field's own table), the parent field of that table and the
    // filter field of the lookup table. Empty texts for another N.
    static constexpr int LookupPairCount = 4;
    QString FldTagLnkParentTable(int N) const { return PairText(N, 0); }
    QString FldTagLnkParentField(int N) const { return PairText(N, 1); }
    QString FldTagLnkFilterField(int N) const { return PairText(N, 2); }
    void setFldTagLnkParentTable(int N, const QString &V) { SetPairText(N, 0, V); }
    void setFldTagLnkParentField(int N, const QString &V) { SetPairText(N, 1, V); }
    void setFldTagLnkFilterField(int N, const QString &V) { SetPairText(N, 2, V); }

    // The field takes its options from a lookup table: its source says "Table", or
    // says nothing while a lookup table is named (a child made by the child lookup
    // dialog before that dialog wrote the source). "Values": static values.
    bool UsesLookupTable() const
    {
        const QString Source = FldTagSource();
        return Source == QLatin1String("Table") || (Source.isEmpty() && !FldTagLnkTable().isEmpty());
    }

protected:
    bool GetSpecial(const QString &Name, QVariant &Value) const override;
    bool SetSpecial(const QString &Name, const QVariant &Value, bool &Result) override;

private:
    static constexpr int LookupPairIds[LookupPairCount][3] = {
        {sFldTagLnkParentTable1, sFldTagLnkParentField1, sFldTagLnkFilterField1},
        {sFldTagLnkParentTable2, sFldTagLnkParentField2, sFldTagLnkFilterField2},
        {sFldTagLnkParentTable3, sFldTagLnkParentField3, sFldTagLnkFilterField3},
        {sFldTagLnkParentTable4, sFldTagLnkParentField4, sFldTagLnkFilterField4}};
    QString PairText(int N, int Part) const
    {
        return N >= 1 && N <= LookupPairCount ? Get<KXPType::Text>(LookupPairIds[N - 1][Part]) : QString();
    }
    void SetPairText(int N, int Part, const QString &V)
    {
        if (N >= 1 && N <= LookupPairCount)
            Put<KXPType::Text>(LookupPairIds[N - 1][Part], V);
    }
};

// A trendline of a chart (a line or zone drawn across the value axis).
class KXPChartTrendline : public KXPSettingsObject {
public:
    enum SettingId : int {
#define KXP_SETTING KXP_SETTING_ID
#include "genlib/KXPTrendlineSettings.def"
#undef KXP_SETTING
        SettingCount
    };
    static const KXPSchema &Settings();
    explicit KXPChartTrendline(KXPProject *Project) : KXPSettingsObject(Settings(), Project) {}
#define KXP_SETTING KXP_SETTING_ACCESSORS
#include "genlib/KXPTrendlineSettings.def"
#undef KXP_SETTING
};

class KXPChart : public KXPNamedObject {
public:
    enum SettingId : int {
#define KXP_SETTING KXP_SETTING_ID
#include "genlib/KXPChartSettings.def"
#undef KXP_SETTING
        SettingCount
    };
    static const KXPSchema &Settings();
    KXPChart(KXPProject *Project, const QString &Name) : KXPNamedObject(Settings(), Project, Name) {}
#define KXP_SETTING KXP_SETTING_ACCESSORS
#include "genlib/KXPChartSettings.def"
#undef KXP_SETTING

    // ---- trendlines and extension properties ----
    // Trendlines by 1-based number; nullptr out of range.
    int TrendlineCount() const { return int(FTrendlines.size()); }
    KXPChartTrendline *Trendlines(int Index) const
    {
        return Index >= 1 && Index <= TrendlineCount() ? FTrendlines[size_t(Index - 1)].get() : nullptr;
    }
    KXPChartTrendline *AddTrendline();
    bool DeleteTrendline(int Index);
    // Options of a chart extension ("Chartjs") by property name (a dotted path),
    // kept as text in the order they were first set. An empty value removes one.
    struct TExtensionProperty {
        QString Extension, Name, Value;
    };
    QString ExtensionProperty(const QString &Extension, const QString &Name) const;
    void SetExtensionProperty(const QString &Extension, const QString &Name, const QString &Value);
    const QList<TExtensionProperty> &ExtensionProperties() const { return FExtensionProperties; }
    // Takes over the settings, trendlines and extension properties of another chart.
    void CopyFrom(const KXPChart &Other);

protected:
    bool GetSpecial(const QString &Name, QVariant &Value) const override;
    bool SetSpecial(const QString &Name, const QVariant &Value, bool &Result) override;

private:
    std::vector<std::unique_ptr<KXPChartTrendline>> FTrendlines;
    QList<TExtensionProperty> FExtensionProperties;
};

class KXPFields : public KXPCollection<KXPField> {
public:
    using KXPCollection::KXPCollection;
    KXPField *Add(const QString &Name, bool CaseTwins = false)
    {
        return Insert(std::make_unique<KXPField>(FProject, Name), CaseTwins);
    }
    // Replaces the whole list (schema loading); the cursor is cleared.
    void Assign(std::vector<std::unique_ptr<KXPField>> Fields);
};

class KXPCharts : public KXPCollection<KXPChart> {
public:
    using KXPCollection::KXPCollection;
    KXPChart *Add(const QString &Name, bool CaseTwins = false)
    {
        return Insert(std::make_unique<KXPChart>(FProject, Name), CaseTwins);
    }
};

// One item of a dashboard: a report (ItemType "Table", ChartName empty) or a chart
// of an object (ItemType "Chart"), with its size in pixels.
struct KXPDashboardItem {
    QString Name, ItemType, TableName, ChartName;
    int Width = 0, Height = 0;
    bool operator==(const KXPDashboardItem &) const = default;
};

class KXPTables;

// A table, view, custom view, report or linked table of a database.
class KXPTable : public KXPNamedObject {
public:
    enum SettingId : int {
#define KXP_SETTING KXP_SETTING_ID
#include "genlib/KXPTableSettings.def"
#undef KXP_SETTING
        SettingCount
    };
    static const KXPSchema &Settings();
    KXPTable(KXPProject *Project, const QString &Name, KXPTableKind Kind)
        : KXPNamedObject(Settings(), Project, Name), FKind(Kind), FFields(Project), FCharts(Project) {}

    QString TblName() const { return Name(); }
    KXPTableKind Kind() const { return FKind; }
    QString TblType() const { return KXPTableKindText(FKind); }
    bool IsReport() const { return FKind == KXPTableKind::Report; }
    // The object's fields. A table or view whose fields were not read yet (the
    // project loads its tables dynamically) has them read first, with its keys
    // (LoadFields): whoever asks gets them. LoadedFields: what the object holds
    // now, never read from the database (saving, synchronising, walks over every
    // object).
    KXPFields *Fields()
    {
        LoadFields();
        return &FFields;
    }
    const KXPFields *Fields() const
    {
        const_cast<KXPTable *>(this)->LoadFields();
        return &FFields;
    }
    KXPFields *LoadedFields() { return &FFields; }
    const KXPFields *LoadedFields() const { return &FFields; }
    // Reads the fields and keys of a table or view not loaded yet through the
    // project's table loader (KXPProject::SetTableLoader); whether the object has
    // its fields now. A failed read leaves the object as it was (not loaded,
    // LastLoadError telling why) and is not tried again on the next ask, only with
    // Retry (the user opening the object). Nothing is read while another read or a
    // pause (KXPProject::TLoadPause) is under way. A read never touches the
    // LastError of the library or the project: the operation that happened to ask
    // goes on as it would with the object as it stands.
    bool LoadFields(bool Retry = false);
    // The last read of the fields failed.
    bool LoadFailed() const { return !FLastLoadError.isEmpty(); }
    // Reads the fields and keys of a table or view not loaded yet, now, on the
    // thread that calls it (work that holds the project for itself, as a generation
    // run does): true when the object has its fields (other kinds always have
    // theirs); otherwise false with Error telling why, the object as it was. It
    // reads also after a failed read or during a pause, and touches neither the
    // project's LastError nor anything shown.
    bool Load(QString *Error = nullptr);
    // Why the last read of the object's fields failed; empty once the object has
    // its fields, or when no read was tried.
    QString LastLoadError() const { return TblLoaded() ? QString() : FLastLoadError; }
    KXPCharts *Charts() { return &FCharts; }
    const KXPCharts *Charts() const { return &FCharts; }
#define KXP_SETTING KXP_SETTING_ACCESSORS
#include "genlib/KXPTableSettings.def"
#undef KXP_SETTING

    // ---- dashboard items ----
    // Items of a dashboard, 1-based; nullptr out of range.
    int DashboardItemCount() const { return int(FDashboardItems.size()); }
    const KXPDashboardItem *GetDashboardItem(int Index) const
    {
        return Index >= 1 && Index <= DashboardItemCount() ? &FDashboardItems[Index - 1] : nullptr;
    }
    // Appends an item; false (LastError) for an empty table name or an item type
    // other than "Chart" and "Table".
    bool AddDashboardItem(const QString &Name, const QString &ItemType, const QString &TableName,
                          const QString &ChartName, int Width, int Height);
    bool DeleteDashboardItem(int Index);
    // Items naming an object or a chart follow its new name.
    void RenameInDashboardItems(const QString &OldTable, const QString &NewTable);
    void RenameChartInDashboardItems(const QString &Table, const QString &OldChart, const QString &NewChart);
    // The items naming an object that is gone (its report or any of its charts) or,
    // with Chart, one chart of it that is gone, go too.
    void RemoveFromDashboardItems(const QString &Table, const QString &Chart = QString());

protected:
    // Also "TblName", "TblType" (read-only) and "TblPageCaption" + n (label of page n).
    bool GetSpecial(const QString &Name, QVariant &Value) const override;
    bool SetSpecial(const QString &Name, const QVariant &Value, bool &Result) override;
    void ValueChanged(int Id) override;

private:
    friend class KXPTables;
    KXPTables *FOwner = nullptr; // the list that holds the object, which keeps its next order number
    KXPTableKind FKind;
    // Why the last read failed; empty when none did.
    QString FLastLoadError;
    // The outcome of a read: whether the object has its fields now; Error (or a
    // text of its own) kept as the object's when not.
    bool Loaded(bool Read, const QString &Error);
    KXPFields FFields;
    KXPCharts FCharts;
    QList<KXPDashboardItem> FDashboardItems;
};

class KXPTables : public KXPCollection<KXPTable> {
public:
    using KXPCollection::KXPCollection;
    // CaseTwins: where the database decides the names (its tables and views).
    KXPTable *Add(const QString &Name, KXPTableKind Kind, bool CaseTwins = false)
    {
        // A new object holds no number yet: the next one stays.
        KXPTable *T = Insert(std::make_unique<KXPTable>(FProject, Name, Kind), CaseTwins);
        if (T)
            T->FOwner = this;
        return T;
    }
    bool Remove(const QString &Name)
    {
        const KXPTable *T = Item(Name);
        const int Order = T ? T->TblOrder() : 0;
        if (!KXPCollection::Remove(Name))
            return false;
        // Only the highest number going can lower the next one.
        if (Order + 1 >= FNextOrder)
            FNextOrder = 0;
        return true;
    }
    // The order number after every object's, for an object that goes last: one of
    // its own, since the Tables grid hands a group's numbers out again when rows are
    // dragged. It is kept as objects come, go and take numbers, so adding objects
    // one by one never walks the list (a walk follows only a number lowered or the
    // highest one gone).
    int NextOrder() const
    {
        if (FNextOrder == 0) {
            int Last = 0;
            for (const auto &T : *this)
                Last = std::max(Last, T->TblOrder());
            FNextOrder = Last + 1;
        }
        return FNextOrder;
    }
    // An object of the list took the order number Order.
    void OrderTaken(int Order)
    {
        if (FNextOrder == 0)
            return;
        if (Order >= FNextOrder)
            FNextOrder = Order + 1;
        else
            FNextOrder = 0; // it may have held the highest number before
    }
    // Lists the objects in ascending order of their order numbers (stable).
    void SortByOrder()
    {
        Sort([](const KXPTable &A, const KXPTable &B) { return A.TblOrder() < B.TblOrder(); });
    }

private:
    mutable int FNextOrder = 0; // 0: to be found by a walk
};

class KXPDatabase : public KXPSettingsObject {
public:
    enum SettingId : int {
#define KXP_SETTING KXP_SETTING_ID
#include "genlib/KXPDatabaseSettings.def"
#undef KXP_SETTING
        SettingCount
    };
    static const KXPSchema &Settings();
    explicit KXPDatabase(KXPProject *Project) : KXPSettingsObject(Settings(), Project), FTables(Project) {}

    KXPTables *Tables() { return &FTables; }
    const KXPTables *Tables() const { return &FTables; }
    KXPTable *Table(const QString &Name) const { return FTables.Item(Name); }
    KXPTable *TableAt(int Index) const { return FTables.ItemAt(Index); }
    int TableCount() const { return FTables.Count(); }
    bool TableExists(const QString &Name) const { return FTables.Exists(Name); }

    // Kept in memory only, never written to a file.
    QString Password() const { return FPassword; }
    void setPassword(const QString &V) { FPassword = V; }
    // The connection values, password included.
    TKXPConnection Connection() const;
    void SetConnection(const TKXPConnection &Connection);
#define KXP_SETTING KXP_SETTING_ACCESSORS
#include "genlib/KXPDatabaseSettings.def"
#undef KXP_SETTING

protected:
    bool GetSpecial(const QString &Name, QVariant &Value) const override;
    bool SetSpecial(const QString &Name, const QVariant &Value, bool &Result) override;

private:
    KXPTables FTables;
    QString FPassword;
};

// The databases of a project; the first is the main database.
class KXPDatabases {
public:
    explicit KXPDatabases(KXPProject *Project) : FProject(Project) {}
    int Count() const { return int(FItems.size()); }
    KXPDatabase *ItemAt(int Index) const { return Index >= 1 && Index <= Count() ? FItems[size_t(Index - 1)].get() : nullptr; }
    KXPDatabase *ItemById(const QString &Id) const;
    KXPDatabase *Main() const { return ItemAt(1); }
    // Puts Database in place of the main database (or adds it as the first).
    KXPDatabase *SetMain(std::unique_ptr<KXPDatabase> Database);
    KXPDatabase *Add(std::unique_ptr<KXPDatabase> Database);
    // Removes a database other than the main one; false when there is none of that id.
    bool RemoveLink(const QString &Id);
    void Clear();
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    KXPProject *FProject;
    std::vector<std::unique_ptr<KXPDatabase>> FItems;
};

// The linked databases of a project: every database after the main one, 1-based.
class KXPLinkDatabases {
public:
    explicit KXPLinkDatabases(const KXPDatabases *All) : FAll(All) {}
    int Count() const { return FAll->Count() > 1 ? FAll->Count() - 1 : 0; }
    KXPDatabase *Item(int Index) const { return Index >= 1 && Index <= Count() ? FAll->ItemAt(Index + 1) : nullptr; }
    // A linked database by its identifier; never the main database.
    KXPDatabase *ItemById(const QString &Id) const
    {
        KXPDatabase *D = Id.isEmpty() ? nullptr : FAll->ItemById(Id);
        return D && D != FAll->Main() ? D : nullptr;
    }

private:
    const KXPDatabases *FAll;
};

// A master/detail relationship of two objects of the main database (a table may
// be its own detail), through pairs of fields. At most one relationship joins a
// master to a detail; names compare without regard to letter case, except for
// an object beside a case twin, which only its own spelling names.
class KXPRelationship {
public:
    KXPRelationship(KXPProject *Project, const QString &MasterTable, const QString &DetailTable)
        : FProject(Project), FMasterTable(MasterTable), FDetailTable(DetailTable) {}

    QString MasterTable() const { return FMasterTable; }
    QString DetailTable() const { return FDetailTable; }
    bool Integrity() const { return FIntegrity; }
    void setIntegrity(bool V) { Set(FIntegrity, V); }
    bool CascadeUpdate() const { return FCascadeUpdate; }
    void setCascadeUpdate(bool V) { Set(FCascadeUpdate, V); }
    bool CascadeDelete() const { return FCascadeDelete; }
    void setCascadeDelete(bool V) { Set(FCascadeDelete, V); }
    int Sequence() const { return FSequence; }
    void setSequence(int V);
    // Read from a foreign key of the database (synchronising keeps it in step with
    // that key); false for a relationship the user drew.
    bool FromDatabase() const { return FFromDatabase; }
    void setFromDatabase(bool V) { Set(FFromDatabase, V); }

    int FieldPairCount() const { return int(FPairs.size()); }
    // By 1-based index; empty out of range.
    QString MasterField(int Index) const { return Index >= 1 && Index <= FieldPairCount() ? FPairs[Index - 1].first : QString(); }
    QString DetailField(int Index) const { return Index >= 1 && Index <= FieldPairCount() ? FPairs[Index - 1].second : QString(); }
    // False (LastError) for an empty name.
    bool AddFieldPair(const QString &MasterField, const QString &DetailField);
    void ClearFieldPairs();
    bool IsBetween(const QString &Master, const QString &Detail) const;
    bool Involves(const QString &Table) const;

private:
    friend class KXPProject;
    template <class V> void Set(V &Field, const V &Value)
    {
        if (Field != Value) {
            Field = Value;
            KXPSetModified(FProject);
        }
    }
    KXPProject *FProject;
    QString FMasterTable, FDetailTable;
    bool FIntegrity = false, FCascadeUpdate = false, FCascadeDelete = false, FFromDatabase = false;
    int FSequence = 0;
    QList<QPair<QString, QString>> FPairs;
};

class KXPProject : public KXPSettingsObject {
public:
    enum SettingId : int {
#define KXP_SETTING KXP_SETTING_ID
#include "genlib/KXPProjectSettings.def"
#undef KXP_SETTING
        SettingCount
    };
    static const KXPSchema &Settings();
    KXPProject();

    // Text of the last operation's failure; empty after a success.
    QString LastError;
    // Why the last open failed (names the file and the place); empty otherwise.
    QString LoadError;
    // What the user should know about a project that did open: sealed passwords
    // that could not be opened with the key. Empty otherwise.
    QString OpenWarning;
    // Report of the last synchronisation, empty when none.
    QString SyncReportFile;
    // The report project the opened file names in an AppRelatedProject="..." mark
    // (as written there, maybe relative to the file); empty when none.
    QString RelatedReportProject;

    // The main database, nullptr without one.
    KXPDatabase *Database() const { return FDatabases.Main(); }

    // ---- tables loaded on demand ----
    // Reads the fields and keys of a table or view of the main database that has
    // none yet (KXPTable::LoadFields); false and Error when it cannot. It sets no
    // LastError. The library sets it on every project it holds.
    using TTableLoader = std::function<bool(KXPTable &Table, QString &Error)>;
    // Tables are read on demand on the thread that set the loader only: work on
    // another thread takes what each object holds.
    void SetTableLoader(TTableLoader Loader)
    {
        FTableLoader = std::move(Loader);
        FLoaderThread = std::this_thread::get_id();
    }
    bool CanLoadTables() const
    {
        return FTableLoader && FLoadPause.load(std::memory_order_relaxed) == 0 && FLoaderThread == std::this_thread::get_id();
    }
    // Runs the loader for the table; while it runs no other table is read on
    // demand (a key naming an object not loaded takes what that object holds).
    bool RunTableLoader(KXPTable &Table, QString &Error);
    // Reads one object's fields and keys into it on any thread (KXPTable::Load);
    // false with Error when it cannot. The library sets it beside the loader.
    using TTableReader = std::function<bool(KXPTable &Table, QString &Error)>;
    void SetTableReader(TTableReader Reader) { FTableReader = std::move(Reader); }
    bool RunTableReader(KXPTable &Table, QString &Error);
    // While one lives, no table's fields are read on demand: work over the whole
    // project (synchronising, saving, generating) takes what each object holds.
    class TLoadPause {
    public:
        explicit TLoadPause(const KXPProject *Project) : FProject(Project) { if (FProject) ++FProject->FLoadPause; }
        ~TLoadPause() { if (FProject) --FProject->FLoadPause; }
        TLoadPause(const TLoadPause &) = delete;
        TLoadPause &operator=(const TLoadPause &) = delete;

    private:
        const KXPProject *FProject;
    };
    KXPDatabases *Databases() { return &FDatabases; }
    const KXPDatabases *Databases() const { return &FDatabases; }
    KXPLinkDatabases LinkDatabases() const { return KXPLinkDatabases(&FDatabases); }

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // The file the project was opened from or last saved to.
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }

    // Named generator settings that are not project settings ("GenAll", theme values ...).
    // Values are bool, int, qint64, double or QString.
    QVariant NamedSetting(const QString &Name) const;
    // An invalid Value removes the setting.
    void SetNamedSetting(const QString &Name, const QVariant &Value);
    QStringList NamedSettingNames() const; // sorted

    // User code (server events, client scripts, custom templates) by its seven keys.
    KXPScripts *Scripts() { return &FScripts; }
    const KXPScripts *Scripts() const { return &FScripts; }
    bool ScriptExists(const QString &ScriptType, const QString &CodeType, const QString &Name, const QString &Language,
                      const QString &ScriptID, const QString &TableName, const QString &FieldName) const
    {
        return FScripts.Exists({ScriptType, CodeType, Name, Language, ScriptID, TableName, FieldName});
    }
    // nullptr (LastError set) when there is none.
    KXPScript *GetScript(const QString &ScriptType, const QString &CodeType, const QString &Name, const QString &Language,
                         const QString &ScriptID, const QString &TableName, const QString &FieldName);
    // Adds an empty script; false (LastError set) when it exists.
    bool AddScript(const QString &ScriptType, const QString &CodeType, const QString &Name, const QString &Language,
                   const QString &ScriptID, const QString &TableName, const QString &FieldName)
    {
        return FScripts.Add({ScriptType, CodeType, Name, Language, ScriptID, TableName, FieldName});
    }
    bool DeleteScript(const QString &ScriptType, const QString &CodeType, const QString &Name, const QString &Language,
                      const QString &ScriptID, const QString &TableName, const QString &FieldName)
    {
        return FScripts.Delete({ScriptType, CodeType, Name, Language, ScriptID, TableName, FieldName});
    }

    // ---- master/detail relationships ----
    int RelationshipCount() const { return int(FRelationships.size()); }
    // By 1-based index; nullptr out of range.
    KXPRelationship *GetRelationshipByIndex(int Index) const
    {
        return Index >= 1 && Index <= RelationshipCount() ? FRelationships[size_t(Index - 1)].get() : nullptr;
    }
    // True when a relationship's stored table name Stored names the object Name:
    // the same name, or the same in another letter case unless the database holds
    // case twins of it.
    bool NamesSameTable(const QString &Stored, const QString &Name) const;
    // Whether the main database holds objects whose names differ from Table in letter
    // case only (a case-sensitive database's "Orders" beside "orders"), and whether
    // Table's field Field has such a twin among its fields: a name with a twin is
    // found by its exact spelling.
    bool TableHasCaseTwin(const QString &Table) const;
    bool FieldHasCaseTwin(const QString &Table, const QString &Field) const;
    // The relationship of master and detail; nullptr (without error) when none.
    KXPRelationship *GetRelationship(const QString &MasterTable, const QString &DetailTable) const;
    // The relationships whose master (detail) is the table, in collection order.
    QList<KXPRelationship *> RelationshipsOfMaster(const QString &Table) const;
    QList<KXPRelationship *> RelationshipsOfDetail(const QString &Table) const;
    // Removes every relationship the test holds for; their count.
    template <class Pred> int DeleteRelationshipsIf(Pred Test)
    {
        const auto Before = FRelationships.size();
        std::erase_if(FRelationships, [&](const auto &R) { return Test(static_cast<const KXPRelationship &>(*R)); });
        return RelationshipsRemoved(Before);
    }
    // A new relationship, its sequence after every other. nullptr and LastError
    // when a name is empty, the main database holds no object of that name, or
    // the two are already related that way.
    KXPRelationship *AddRelationship(const QString &MasterTable, const QString &DetailTable);
    // False and LastError when there is no such relationship.
    bool DeleteRelationship(const QString &MasterTable, const QString &DetailTable);
    // Removes every relationship in which the table is master or detail; their count.
    int DeleteRelationshipsOf(const QString &Table);
    void ClearRelationships();
    // Called before the relationships of one table are replaced: renumbers the
    // sequences 1, 2, 3 ... in their present order, so new ones follow the rest.
    void PrepareRelationshipEdit();
    // References follow a renamed object or field.
    void RenameTableInRelationships(const QString &OldName, const QString &NewName);
    void RenameFieldInRelationships(const QString &Table, const QString &OldName, const QString &NewName);
    // The lookups of the main database naming a field of Table (their link, display,
    // order and filter fields, and the parent fields of their pairs) follow its new name.
    void RenameFieldInLookups(const KXPTable &Table, const QString &OldName, const QString &NewName);
    // A table renamed in the main database, its relationships and the lookups naming it; false and
    // LastError when the collection refuses the name.
    bool RenameTable(const QString &OldName, const QString &NewName);
    // An object removed from the main database with its translations and extension
    // values; false and LastError when there is no such object.
    bool RemoveTable(const QString &Name);
    // What the project keeps beside an object or a field that is gone from it: the
    // translations and extension values naming it.
    void ForgetTable(const QString &Name);
    // What names a removed object that no other object answers to: dashboard items
    // showing it or its charts and, for a report, the drill-downs into it.
    void ForgetReferencesTo(const QString &Name, bool Report, bool HadCharts);
    void ForgetField(const QString &Table, const QString &Field);
    // A field renamed, with the field pairs and lookups that name it.
    bool RenameField(const QString &Table, const QString &OldName, const QString &NewName);
    // Appends a relationship as read from a file (no checks against the database).
    KXPRelationship *LoadRelationship(const QString &MasterTable, const QString &DetailTable);
    // The menu of the generated application.
    KXPMenus *Menus() { return &FMenus; }
    const KXPMenus *Menus() const { return &FMenus; }
    int MenuItemCount() const { return FMenus.Count(); }
    const KXPMenuItem *GetMenuItem(int Index) const { return FMenus.Item(Index); }   // 1-based
    bool MenuItemExists(int Id) const { return FMenus.Exists(Id); }
    bool AddMenuItem(const KXPMenuItem &Item) { return FMenus.Add(Item); }
    bool UpdateMenuItem(const KXPMenuItem &Item) { return FMenus.Update(Item); }
    // The project's extensions and the values of their settings.
    KXPExtensions *Extensions() { return &FExtensions; }
    const KXPExtensions *Extensions() const { return &FExtensions; }
    KXPExtensionValues *ExtensionValues() { return &FExtensionValues; }
    const KXPExtensionValues *ExtensionValues() const { return &FExtensionValues; }
    // The translations of a multi-language project.
    KXPLanguage *Language() { return &FLanguage; }
    const KXPLanguage *Language() const { return &FLanguage; }
#define KXP_SETTING KXP_SETTING_ACCESSORS
#include "genlib/KXPProjectSettings.def"
#undef KXP_SETTING

private:
    friend class KXPRelationship;
    // Relationships looked up by master and detail (names case-folded). Built on
    // first use, kept in step by appends and removals, dropped by what reorders
    // or renames them.
    struct TRelationshipIndex {
        QHash<QString, KXPRelationship *> Pair;   // first of a master/detail in collection order
        QHash<QString, QList<KXPRelationship *>> Master, Detail;
        bool Valid = false;
    };
    const TRelationshipIndex &RelationshipIndex() const;
    void IndexRelationship(KXPRelationship *R) const;
    void UnindexRelationship(KXPRelationship *R);
    void DropRelationshipIndex() { FRelIndex = TRelationshipIndex(); }
    int RelationshipsRemoved(size_t Before);
    std::vector<std::unique_ptr<KXPRelationship>> FRelationships;
    mutable TRelationshipIndex FRelIndex;
    // The highest sequence of a relationship, while known.
    mutable int FRelMaxSequence = 0;
    mutable bool FRelMaxValid = false;
    KXPDatabases FDatabases;
    KXPScripts FScripts{this};
    KXPMenus FMenus{this};
    KXPExtensions FExtensions{this};
    KXPExtensionValues FExtensionValues{this};
    KXPLanguage FLanguage{this};
    bool FModified = false;
    QString FFileName;
    TTableLoader FTableLoader;
    TTableReader FTableReader;
    // Runs a read of an object's fields; the project's LastError stays as it was.
    bool KeepingLastError(const std::function<bool()> &Read);
    std::thread::id FLoaderThread;
    mutable std::atomic<int> FLoadPause{0};
    struct TNamed {
        QString Name;
        QVariant Value;
    };
    QHash<QString, TNamed> FNamed; // case-folded name
};

#undef KXP_SETTING_ID
#undef KXP_SETTING_ACCESSORS
