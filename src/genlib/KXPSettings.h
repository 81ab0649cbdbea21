#pragma once
// Settings of the generator-library objects. Every object kind declares its
// settings once, in a list file (KXP<Kind>Settings.def) of lines
//     KXP_SETTING(Name, Type, Default)
// From that list come the kind's schema (names, types, defaults, by-name lookup)
// and the typed accessors of the object class. Objects keep only the values that
// differ from the default.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <utility>
#include <vector>

// Secret is text that is never written to a file in the clear (see KXPSecret.h).
enum class KXPType : quint8 { Bool, Int, Int64, Double, Text, Secret };

template <KXPType T> struct KXPTraits;
template <> struct KXPTraits<KXPType::Bool>   { using type = bool;    using arg = bool; };
template <> struct KXPTraits<KXPType::Int>    { using type = int;     using arg = int; };
template <> struct KXPTraits<KXPType::Int64>  { using type = qint64;  using arg = qint64; };
template <> struct KXPTraits<KXPType::Double> { using type = double;  using arg = double; };
template <> struct KXPTraits<KXPType::Text>   { using type = QString; using arg = const QString &; };
template <> struct KXPTraits<KXPType::Secret> { using type = QString; using arg = const QString &; };

// A default as written in a list file: a bool, integer, floating-point or string literal.
struct KXPDefault {
    qint64 Int = 0;
    double Dbl = 0;
    const char *Text = nullptr; // set only by a string literal
    constexpr KXPDefault(bool V) : Int(V), Dbl(V) {}
    constexpr KXPDefault(int V) : Int(V), Dbl(V) {}
    constexpr KXPDefault(long long V) : Int(V), Dbl(double(V)) {}
    constexpr KXPDefault(double V) : Int(qint64(V)), Dbl(V) {}
    constexpr KXPDefault(const char *V) : Text(V) {}
};

struct KXPSettingDecl {
    const char *Name;
    KXPType Type;
    KXPDefault Default;
};

struct KXPSettingDef {
    QString Name;
    KXPType Type;
    QVariant Default; // of the setting's own type
};

// The settings of one object kind, in declaration order.
class KXPSchema {
public:
    KXPSchema(const char *Kind, const KXPSettingDecl *Decls, int Count);
    QString Kind() const { return FKind; }
    int Count() const { return int(FDefs.size()); }
    const KXPSettingDef &Def(int Id) const { return FDefs[size_t(Id)]; }
    // Case-insensitive; -1 for a name the kind does not have.
    int IndexOf(QStringView Name) const;
    QStringList Names() const;
    // Faults of the list file (wrong default type, duplicate name); empty when sound.
    QStringList Problems() const { return FProblems; }

private:
    QString FKind;
    std::vector<KXPSettingDef> FDefs;
    QHash<QStringView, int> FExact; // views of the names in FDefs
    QHash<QString, int> FIndex;     // case-folded name -> id
    QStringList FProblems;
};

// Text forms and conversions shared by by-name access and the project file.
namespace KXPValue {
QString TypeName(KXPType Type);
bool TypeFromName(QStringView Name, KXPType &Type);
// Converts any variant to the setting type; false (and Out untouched) when it cannot.
// Texts convert to Bool as "True"/"False" in any case or a number (non-zero is true).
bool Convert(KXPType Type, const QVariant &In, QVariant &Out);
// The file form: "True"/"False", decimal numbers, round-trip doubles, text as is.
QString ToText(KXPType Type, const QVariant &Value);
bool FromText(KXPType Type, QStringView Text, QVariant &Out);
}

// A stored value, shared by the stores that hold an equal one: Ref counts them.
// Values of the shared table (False, True, small numbers) live as long as the
// program and are not counted (Ref < 0). A value is changed in place only by
// its one holder.
struct KXPSharedValue {
    std::atomic<int> Ref;
    QVariant Value;
};

// Equal values given to many stores at once (the fields of a new database) are
// kept once: the pool finds the one made before. Values it hands out stay valid
// after the pool is gone, for as long as a store holds them.
class KXPValuePool {
public:
    KXPValuePool() = default;
    KXPValuePool(const KXPValuePool &) = delete;
    KXPValuePool &operator=(const KXPValuePool &) = delete;
    ~KXPValuePool();
    // The shared value equal to Value (of the same type), counted for the caller.
    KXPSharedValue *Take(QVariant &&Value);

private:
    QHash<QString, KXPSharedValue *> FTexts;
    QHash<std::pair<int, quint64>, KXPSharedValue *> FOthers; // type, bits
};

// Sparse store of the values that differ from the defaults, sorted by id. Each
// entry refers to its value (see KXPSharedValue), so equal values of many
// objects are held once.
class KXPValueStore {
public:
    KXPValueStore() = default;
    KXPValueStore(const KXPValueStore &Other);
    KXPValueStore &operator=(const KXPValueStore &Other);
    KXPValueStore(KXPValueStore &&Other) noexcept : FItems(std::move(Other.FItems)) {}
    KXPValueStore &operator=(KXPValueStore &&Other) noexcept;
    ~KXPValueStore() { Clear(); }

    const QVariant *Find(int Id) const;
    // Stores Value, or drops the entry when Value equals Default; true when anything changed.
    bool Set(int Id, const QVariant &Value, const QVariant &Default);
    void Clear();
    void Reserve(int Count) { FItems.reserve(size_t(Count)); }
    // Fills an empty store in one step: Values (ids ascending, none equal to its
    // default) are moved in, with room for exactly these. With a pool, values
    // equal to ones it gave before are shared.
    void Fill(std::pair<int, QVariant> *Values, int Count, KXPValuePool *Pool = nullptr);
    int Count() const { return int(FItems.size()); }
    int IdAt(int I) const { return FItems[size_t(I)].Id; }
    const QVariant &ValueAt(int I) const { return FItems[size_t(I)].Value->Value; }
    // Asks memory ahead for what reading every value will touch: the entries
    // (PrefetchEntries), then, once they are at hand, the values they point to
    // (PrefetchValues). For a pass over many objects that lie apart in memory.
    void PrefetchEntries() const
    {
        const char *P = reinterpret_cast<const char *>(FItems.data());
        for (size_t Offset = 0, Bytes = FItems.size() * sizeof(Item); Offset < Bytes; Offset += 64)
            __builtin_prefetch(P + Offset);
    }
    void PrefetchValues() const
    {
        for (const Item &I : FItems)
            __builtin_prefetch(I.Value);
    }

private:
    // Ten bytes: a field's few entries fit in one small block.
    struct [[gnu::packed]] Item {
        quint16 Id;
        KXPSharedValue *Value;
    };
    static_assert(sizeof(Item) == sizeof(quint16) + sizeof(KXPSharedValue *));
    std::vector<Item> FItems;
};
