/*
 * Turns a kind's declared settings into a schema, converts values between variants and text, and
 * holds the values an object keeps in compact, shared form. A setting's id is its position in the
 * declaration list, and the schema, the pool and the stores meet through that id and the setting's
 * type. A store entry points to a counted value, which comes from a fixed table, from a pool or
 * from a fresh allocation. Whoever obtains a pointer from Make or Take owes one Release for it,
 * and a store pays that when it drops the entry.
 */
#include "genlib/KXPSettings.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

static QVariant DefaultVariant(KXPType Type, const KXPDefault &D)
{
    switch (Type) {
    case KXPType::Bool: return QVariant(D.Int != 0);
    case KXPType::Int: return QVariant(int(D.Int));
    case KXPType::Int64: return QVariant(qint64(D.Int));
    case KXPType::Double: return QVariant(D.Dbl);
    case KXPType::Text:
    case KXPType::Secret: return QVariant(QString::fromUtf8(D.Text ? D.Text : ""));
    }
    return {};
}

// Faults in the list are collected, not fatal: every declaration gets its entry in FDefs, so ids
// stay equal to positions even when a name is repeated.
KXPSchema::KXPSchema(const char *Kind, const KXPSettingDecl *Decls, int Count) : FKind(QString::fromLatin1(Kind))
{
    FDefs.reserve(size_t(Count));
    FIndex.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        const KXPSettingDecl &D = Decls[i];
        const bool IsText = D.Type == KXPType::Text || D.Type == KXPType::Secret;
        // Only string literals set Default.Text, so a Text setting declared with 0, or a Bool
        // declared with "x", is reported here.
        if (IsText != (D.Default.Text != nullptr))
            FProblems << QStringLiteral("%1.%2: default does not match the type").arg(FKind, QLatin1String(D.Name));
        FDefs.push_back({QString::fromLatin1(D.Name), D.Type, DefaultVariant(D.Type, D.Default)});
        const QString Key = FDefs.back().Name.toCaseFolded();
        if (FIndex.contains(Key))
            FProblems << QStringLiteral("%1.%2: declared twice").arg(FKind, QLatin1String(D.Name));
        // For a repeated name the later id replaces the earlier one in the index.
        FIndex.insert(Key, i);
    }
    for (int i = 0; i < Count; ++i) // FDefs is complete: the views stay valid
        FExact.insert(QStringView(FDefs[size_t(i)].Name), i);
}

// The exact spelling is tried first, which needs no temporary string. Only a miss pays for case
// folding: "fldsize" is not in FExact but finds FldSize through FIndex.
int KXPSchema::IndexOf(QStringView Name) const
{
    const auto It = FExact.constFind(Name);
    return It != FExact.cend() ? *It : FIndex.value(Name.toString().toCaseFolded(), -1);
}

QStringList KXPSchema::Names() const
{
    QStringList L;
    L.reserve(Count());
    for (const KXPSettingDef &D : FDefs)
        L << D.Name;
    return L;
}

namespace KXPValue {

QString TypeName(KXPType Type)
{
    switch (Type) {
    case KXPType::Bool: return QStringLiteral("bool");
    case KXPType::Int: return QStringLiteral("int");
    case KXPType::Int64: return QStringLiteral("int64");
    case KXPType::Double: return QStringLiteral("double");
    case KXPType::Text: return QStringLiteral("text");
    case KXPType::Secret: return QStringLiteral("secret");
    }
    return {};
}

// Compares with the words TypeName gives, letter case included, so the two cannot drift apart. A
// type added to the enum must also be added to All, or its name is not recognized. Type is left
// alone on failure.
bool TypeFromName(QStringView Name, KXPType &Type)
{
    static const KXPType All[] = {KXPType::Bool, KXPType::Int, KXPType::Int64, KXPType::Double, KXPType::Text, KXPType::Secret};
    for (KXPType T : All)
        if (Name == TypeName(T)) {
            Type = T;
            return true;
        }
    return false;
}

// The words are tried before the number: " true " gives true, "0.0" false, "2" true. "yes" and an
// empty text fail and leave B as it was.
static bool TextToBool(const QString &S, bool &B)
{
    const QString T = S.trimmed();
    if (T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) { B = true; return true; }
    if (T.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) { B = false; return true; }
    bool Ok = false;
    const double D = T.toDouble(&Ok);
    if (Ok)
        B = D != 0;
    return Ok;
}

static bool IsNumber(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float: case QMetaType::Long:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Input falls into three groups: text, which is parsed; numbers, bool among them; and anything
// else, which can only become Text or Secret. An invalid variant therefore fails for Bool but
// gives an empty string for Text.
bool Convert(KXPType Type, const QVariant &In, QVariant &Out)
{
    const bool Text = In.typeId() == QMetaType::QString || In.typeId() == QMetaType::QByteArray;
    if (!Text && !IsNumber(In) && !(Type == KXPType::Text || Type == KXPType::Secret))
        return false;
    switch (Type) {
    case KXPType::Bool: {
        bool B = !Text && In.toDouble() != 0;
        if (Text && !TextToBool(In.toString(), B))
            return false;
        Out = B;
        return true;
    }
    case KXPType::Int:
    case KXPType::Int64: {
        qint64 N = 0;
        bool Ok = true;
        if (Text)
            N = In.toString().trimmed().toLongLong(&Ok);
        else if (In.typeId() == QMetaType::Double || In.typeId() == QMetaType::Float) {
            const double D = In.toDouble();
            // A floating-point value must be finite, whole and inside the 64-bit range: 3.0
            // becomes 3, while 3.5 is refused rather than rounded. The text "3.0" is refused too,
            // since texts are parsed as integers.
            Ok = std::isfinite(D) && D == std::floor(D) && std::fabs(D) < 9.2e18;
            N = qint64(D);
        } else
            N = In.toLongLong();
        // The range is tested on the 64-bit number, before narrowing: 3000000000 fails as Int but
        // passes as Int64.
        if (!Ok || (Type == KXPType::Int && (N < INT_MIN || N > INT_MAX)))
            return false;
        Out = Type == KXPType::Int ? QVariant(int(N)) : QVariant(N);
        return true;
    }
    case KXPType::Double: {
        bool Ok = true;
        const double D = Text ? In.toString().trimmed().toDouble(&Ok) : In.toDouble();
        if (!Ok)
            return false;
        Out = D;
        return true;
    }
    case KXPType::Text:
    case KXPType::Secret:
        // QVariant itself would spell a bool in lower case; this keeps the spelling that ToText
        // writes and FromText requires.
        if (In.typeId() == QMetaType::Bool)
            Out = In.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (In.isNull() && !Text)
            Out = QString();
        else if (!In.canConvert<QString>())
            return false;
        else
            Out = In.toString();
        return true;
    }
    return false;
}

// A Secret comes back as plain text, so protecting it before it reaches a file is up to the
// caller.
QString ToText(KXPType Type, const QVariant &Value)
{
    switch (Type) {
    case KXPType::Bool: return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case KXPType::Int:
    case KXPType::Int64: return QString::number(Value.toLongLong());
    // Seventeen significant digits bring any finite double back exactly; 0.1 is written as
    // 0.10000000000000001.
    case KXPType::Double: return QString::number(Value.toDouble(), 'g', 17);
    case KXPType::Text:
    case KXPType::Secret: return Value.toString();
    }
    return {};
}

// Stricter than Convert, as it reads what ToText wrote: "true" or "1" is no Bool here. Out is set
// only on success.
bool FromText(KXPType Type, QStringView Text, QVariant &Out)
{
    bool Ok = true;
    switch (Type) {
    case KXPType::Bool:
        if (Text == QLatin1String("True")) Out = true;
        else if (Text == QLatin1String("False")) Out = false;
        else Ok = false;
        break;
    case KXPType::Int: { const int N = Text.toInt(&Ok); if (Ok) Out = N; break; }
    case KXPType::Int64: { const qint64 N = Text.toLongLong(&Ok); if (Ok) Out = N; break; }
    case KXPType::Double: { const double D = Text.toDouble(&Ok); if (Ok) Out = D; break; }
    case KXPType::Text:
    case KXPType::Secret: Out = Text.toString(); break;
    }
    return Ok;
}

} // namespace KXPValue

// ---- shared values ----

namespace {

constexpr int SmallNumbers = 256;

// False, True and the numbers below SmallNumbers as int and as int64: most
// stored values of a project are among them.
struct TCommonValues {
    KXPSharedValue Bools[2];
    KXPSharedValue Ints[SmallNumbers];
    KXPSharedValue Int64s[SmallNumbers];
    TCommonValues()
    {
        for (int i = 0; i < 2; ++i)
            Bools[i].Value = QVariant(i != 0);
        for (int i = 0; i < SmallNumbers; ++i) {
            Ints[i].Value = QVariant(i);
            Int64s[i].Value = QVariant(qint64(i));
        }
        // The negative count makes Retain and Release pass these by. With an ordinary count, the
        // last Release would try to delete an array element.
        for (KXPSharedValue &V : Bools)
            V.Ref.store(-1, std::memory_order_relaxed);
        for (int i = 0; i < SmallNumbers; ++i) {
            Ints[i].Ref.store(-1, std::memory_order_relaxed);
            Int64s[i].Ref.store(-1, std::memory_order_relaxed);
        }
    }
};

// Gives null when V is not in the table. The type is part of the match: int 5 and int64 5 have
// separate entries, so a stored value keeps its type. The table is built on the first call.
KXPSharedValue *Common(const QVariant &V)
{
    static TCommonValues Table;
    if (V.isNull())
        return nullptr;
    switch (V.typeId()) {
    case QMetaType::Bool: return &Table.Bools[*static_cast<const bool *>(V.constData()) ? 1 : 0];
    case QMetaType::Int:
        if (const int N = *static_cast<const int *>(V.constData()); N >= 0 && N < SmallNumbers)
            return &Table.Ints[N];
        break;
    case QMetaType::LongLong:
        if (const qint64 N = *static_cast<const qint64 *>(V.constData()); N >= 0 && N < SmallNumbers)
            return &Table.Int64s[N];
        break;
    default: break;
    }
    return nullptr;
}

// The sign of Ref never changes once a value is in use, so a relaxed look at it is enough. The
// caller must already be sure that the value is alive.
void Retain(KXPSharedValue *V)
{
    if (V->Ref.load(std::memory_order_relaxed) >= 0)
        V->Ref.fetch_add(1, std::memory_order_relaxed);
}

void Release(KXPSharedValue *V)
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes the other holders' work on the value visible before it is
    // deleted.
    if (V->Ref.load(std::memory_order_relaxed) >= 0 && V->Ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete V;
}

// A value of its own (counted once), or the common one equal to it.
KXPSharedValue *Make(QVariant &&V)
{
    if (KXPSharedValue *C = Common(V))
        return C;
    return new KXPSharedValue{{1}, std::move(V)};
}

} // namespace

// Gives back only the pool's own count of each value; one that a store still holds goes from 2 to
// 1 and lives on.
KXPValuePool::~KXPValuePool()
{
    for (KXPSharedValue *V : std::as_const(FTexts))
        Release(V);
    for (KXPSharedValue *V : std::as_const(FOthers))
        Release(V);
}

// Table values, nulls and types without a lookup key bypass the maps. The others get a slot, which
// is null the first time a key is seen.
KXPSharedValue *KXPValuePool::Take(QVariant &&Value)
{
    if (KXPSharedValue *C = Common(Value))
        return C;
    if (Value.isNull())
        return Make(std::move(Value));
    const int Type = Value.typeId();
    KXPSharedValue **Slot = nullptr;
    if (Type == QMetaType::QString) {
        Slot = &FTexts[*static_cast<const QString *>(Value.constData())];
    } else if (Type == QMetaType::Int || Type == QMetaType::LongLong || Type == QMetaType::Double) {
        quint64 Bits = 0;
        // The int is widened with its sign; -1 then has the same bits as an int64 -1, and the type
        // in the key keeps them apart. Doubles are keyed by their bits, so 0.0 and -0.0 are two
        // values.
        if (Type == QMetaType::Int)
            Bits = quint64(qint64(*static_cast<const int *>(Value.constData())));
        else
            std::memcpy(&Bits, Value.constData(), sizeof Bits);
        Slot = &FOthers[{Type, Bits}];
    } else
        return Make(std::move(Value));
    if (!*Slot)
        *Slot = new KXPSharedValue{{1}, std::move(Value)}; // the pool's count
    // This count is the caller's: a new value leaves with 2, one for the pool and one for the
    // store, and with 3 after a second Take.
    Retain(*Slot);
    return *Slot;
}

// ---- the store ----

KXPValueStore::KXPValueStore(const KXPValueStore &Other) : FItems(Other.FItems)
{
    // Both stores now point to the same values, and each will release them once, so every entry
    // needs a further count.
    for (const Item &I : FItems)
        Retain(I.Value);
}

KXPValueStore &KXPValueStore::operator=(const KXPValueStore &Other)
{
    if (this != &Other) {
        // Counts are taken before the old entries go: a value held by both stores goes from 2 to 3
        // and back to 2.
        for (const Item &I : Other.FItems)
            Retain(I.Value);
        Clear();
        FItems = Other.FItems;
    }
    return *this;
}

KXPValueStore &KXPValueStore::operator=(KXPValueStore &&Other) noexcept
{
    if (this != &Other) {
        Clear();
        // The counts move along with the pointers, so nothing is retained. The source must end up
        // empty, or its destructor would release the same values again.
        FItems = std::move(Other.FItems);
        Other.FItems.clear();
    }
    return *this;
}

void KXPValueStore::Clear()
{
    for (const Item &I : FItems)
        Release(I.Value);
    FItems.clear();
}

// Null means the setting is at its default. With ids 2, 5 and 9 stored, looking for 6 stops at 9,
// whose id differs, and gives null. The pointer is good only until the store changes.
const QVariant *KXPValueStore::Find(int Id) const
{
    auto It = std::lower_bound(FItems.begin(), FItems.end(), Id, [](const Item &I, int K) { return I.Id < K; });
    return It != FItems.end() && It->Id == Id ? &It->Value->Value : nullptr;
}

// Nothing here sorts or checks the ids: out of order, the binary searches in Find and Set would
// miss entries. Ids are kept in 16 bits, and the caller's variants are moved from.
void KXPValueStore::Fill(std::pair<int, QVariant> *Values, int Count, KXPValuePool *Pool)
{
    Clear();
    FItems.reserve(size_t(Count));
    for (int i = 0; i < Count; ++i)
        FItems.push_back(Item{quint16(Values[i].first),
                              Pool ? Pool->Take(std::move(Values[i].second)) : Make(std::move(Values[i].second))});
}

// The search gives both the entry, if there is one, and the place where a new one belongs, so
// inserting there keeps the ids ascending.
bool KXPValueStore::Set(int Id, const QVariant &Value, const QVariant &Default)
{
    auto It = std::lower_bound(FItems.begin(), FItems.end(), Id, [](const Item &I, int K) { return I.Id < K; });
    const bool Present = It != FItems.end() && It->Id == Id;
    if (Value == Default) {
        if (!Present)
            return false;
        Release(It->Value);
        FItems.erase(It);
        return true;
    }
    if (Present) {
        if (It->Value->Value == Value)
            return false;
        // Overwriting in place saves an allocation but is allowed only to a sole holder, as others
        // would see their value change. Table values have a count of -1 and never pass this test,
        // and neither does a value its pool still holds. When the new value is in the table, the
        // entry is pointed there instead.
        if (It->Value->Ref.load(std::memory_order_acquire) == 1 && !Common(Value)) {
            It->Value->Value = Value;   // held here only
        } else {
            Release(It->Value);
            It->Value = Make(QVariant(Value));
        }
        return true;
    }
    FItems.insert(It, Item{quint16(Id), Make(QVariant(Value))});
    return true;
}
