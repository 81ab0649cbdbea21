#include "genlib/KXPSync.h"
#include "genlib/AdoTypes.h"
#include "genlib/CommaText.h"
#include "genlib/FileSafety.h"
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <string_view>

namespace KXPSync {

namespace {

QString Quoted(const QString &S)
{
    return QLatin1Char('"') + S + QLatin1Char('"');
}

// Whether the description gives the object's key. A view has none in the
// database, nor has a table created without one: the key such an object has in
// the project is the one the user set (it is what gives the object its edit
// pages), so it is neither compared nor replaced.
bool DatabaseKey(const TSchemaTable &Table)
{
    return std::any_of(Table.Fields.cbegin(), Table.Fields.cend(), [](const TSchemaField &F) { return F.PrimaryKey; });
}

QString ObjectWord(bool IsView)
{
    return IsView ? QStringLiteral("View") : QStringLiteral("Table");
}

QString TypeText(const QString &NativeType, int AdoType)
{
    return NativeType.trimmed().isEmpty() ? QStringLiteral("type %1").arg(AdoType) : NativeType.trimmed();
}

// Whitespace runs as one blank: a view's definition compared as text.
QString Simplified(const QString &Sql)
{
    return Sql.simplified();
}

TChange Change(TChangeKind Kind, const QString &Table, const QString &Field, const QString &Text)
{
    return TChange{Kind, Table, Field, Text};
}

QString QuotedOrNone(const QString &S)
{
    return S.isEmpty() ? QStringLiteral("none") : Quoted(S);
}

// The differences of one column; empty when none. DatabaseKey: whether the
// description's key is the database's (see DatabaseKey below); when not, the
// field's key flag is the user's and no difference.
QStringList FieldDifferences(const KXPField &F, const TSchemaField &S, bool DatabaseKey)
{
    QStringList D;
    if (F.Name() != S.Name)
        D << QStringLiteral("renamed to %1").arg(Quoted(S.Name));
    if (F.FldType() != S.AdoType || F.FldTypeName().trimmed().compare(S.NativeType.trimmed(), Qt::CaseInsensitive) != 0)
        D << QStringLiteral("type changed from %1 to %2")
                 .arg(Quoted(TypeText(F.FldTypeName(), F.FldType())), Quoted(TypeText(S.NativeType, S.AdoType)));
    if (F.FldSize() != S.Size)
        D << QStringLiteral("size changed from %1 to %2").arg(F.FldSize()).arg(S.Size);
    if (DatabaseKey && F.FldIsPrimaryKey() != S.PrimaryKey)
        D << (S.PrimaryKey ? QStringLiteral("now part of the primary key") : QStringLiteral("no longer part of the primary key"));
    if (F.FldAutoIncrement() != S.AutoIncrement)
        D << (S.AutoIncrement ? QStringLiteral("now auto-increment") : QStringLiteral("no longer auto-increment"));
    if (F.FldNotNull() != S.NotNull)
        D << (S.NotNull ? QStringLiteral("now NOT NULL") : QStringLiteral("now nullable"));
    if (F.FldDbDefault() != S.DefaultValue)
        D << QStringLiteral("default changed from %1 to %2").arg(QuotedOrNone(F.FldDbDefault()), QuotedOrNone(S.DefaultValue));
    return D;
}

// For each name, the item it describes: the item of that very name, else the
// one Eligible item left over whose name differs in letter case only, when no
// other name left over is spelt so (a name changed in letter case only).
template <class T, class Eligible>
QList<T *> MatchNames(const QStringList &Names, const KXPCollection<T> &Items, Eligible Ok)
{
    QList<T *> Result(Names.size(), nullptr);
    QHash<QString, QList<qsizetype>> Loose;
    for (qsizetype i = 0; i < Names.size(); ++i) {
        if (T *I = Items.ExactItem(Names[i]))
            Result[i] = I;
        else if (Items.CaseTwinCount(Names[i]) > 0)
            Loose[Names[i].toCaseFolded()].append(i);
    }
    if (Loose.isEmpty())
        return Result;
    QSet<const T *> Used;
    for (T *I : Result)
        if (I)
            Used.insert(I);
    QHash<QString, QList<T *>> Spare;
    for (const auto &I : Items) {
        const QString Key = I->Name().toCaseFolded();
        if (Loose.contains(Key) && !Used.contains(I.get()) && Ok(*I))
            Spare[Key].append(I.get());
    }
    for (auto It = Loose.cbegin(); It != Loose.cend(); ++It) {
        const QList<T *> S = Spare.value(It.key());
        if (It->size() == 1 && S.size() == 1)
            Result[It->first()] = S.first();
    }
    return Result;
}

// The object of the project each schema table describes (see MatchNames); the
// object may be one that is no base object (a custom view of that name ...).
QList<KXPTable *> PairTables(const KXPDatabase &Database, const TSchema &Schema)
{
    QStringList Names;
    Names.reserve(Schema.Tables.size());
    for (const TSchemaTable &S : Schema.Tables)
        Names << S.Name;
    return MatchNames(Names, *Database.Tables(), [](const KXPTable &T) { return IsBaseObject(T); });
}

QList<KXPField *> PairFields(const KXPTable &Object, const TSchemaTable &Table)
{
    QStringList Names;
    Names.reserve(Table.Fields.size());
    for (const TSchemaField &S : Table.Fields)
        Names << S.Name;
    return MatchNames(Names, *Object.Fields(), [](const KXPField &F) { return !IsCustomField(F); });
}

// A schema table that stays out of the project: its name belongs to an object
// that is no base object.
bool LeftOut(const KXPDatabase &Database, const KXPTable *Paired, const TSchemaTable &S)
{
    if (Paired)
        return !IsBaseObject(*Paired);
    const KXPTable *Other = Database.Table(S.Name);
    return Other && !IsBaseObject(*Other);
}

// Copies an object's settings, fields and charts into another of the same name.
void CopyObject(const KXPTable &From, KXPTable &To)
{
    To.CopySettingsFrom(From);
    std::vector<std::unique_ptr<KXPField>> Fields;
    for (const auto &F : *From.Fields()) {
        auto N = std::make_unique<KXPField>(To.Project(), F->Name());
        N->CopySettingsFrom(*F);
        Fields.push_back(std::move(N));
    }
    To.Fields()->Assign(std::move(Fields));
    for (const auto &C : *From.Charts())
        if (KXPChart *N = To.Charts()->Add(C->Name()))
            N->CopySettingsFrom(*C);
}

struct TKeyStep {
    enum { Add, Change, Drop } What = Add;
    const TSchemaForeignKey *Key = nullptr;
    QString Master;
    QString Detail;
};

bool SamePairs(const KXPRelationship &R, const TSchemaForeignKey &K)
{
    if (R.FieldPairCount() != K.MasterFields.size() || K.MasterFields.size() != K.DetailFields.size())
        return false;
    for (int i = 0; i < K.MasterFields.size(); ++i)
        if (R.MasterField(i + 1).compare(K.MasterFields[i], Qt::CaseInsensitive) != 0
            || R.DetailField(i + 1).compare(K.DetailFields[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QList<TKeyStep> PlanKeys(const KXPDatabase &D, const QString &TableName, const TSchemaTable &S)
{
    QList<TKeyStep> Steps;
    const KXPProject *P = D.Project();
    if (!P || !S.ForeignKeysRead || S.IsView)
        return Steps;
    const KXPTable *Own = D.Table(TableName);
    const QString Detail = Own ? Own->Name() : TableName;
    // The masters met, by their objects' own names (case twins are two masters).
    QStringList Seen;
    for (const TSchemaForeignKey &K : S.ForeignKeys) {
        QString Master;
        if (const KXPTable *M = D.Table(K.MasterTable); M && IsBaseObject(*M))
            Master = M->Name();
        else if (K.MasterTable.compare(Detail, Qt::CaseInsensitive) == 0)
            Master = Detail;
        else
            continue;
        // One relationship joins a master to a detail: the first key counts.
        if (Seen.contains(Master))
            continue;
        Seen << Master;
        const KXPRelationship *R = P->GetRelationship(Master, Detail);
        if (!R)
            Steps.append({TKeyStep::Add, &K, Master, Detail});
        else if (R->FromDatabase() && !SamePairs(*R, K))
            Steps.append({TKeyStep::Change, &K, Master, Detail});
    }
    for (const KXPRelationship *R : P->RelationshipsOfDetail(Detail)) {
        if (R->FromDatabase()
            && std::none_of(Seen.cbegin(), Seen.cend(), [&](const QString &M) { return P->NamesSameTable(R->MasterTable(), M); }))
            Steps.append({TKeyStep::Drop, nullptr, R->MasterTable(), Detail});
    }
    return Steps;
}

// A key's name and a blank, for the report; nothing for a key without a name of
// its own (SQLite numbers its keys 0, 1, 2 ... in place of names).
QString KeyName(const QString &Name)
{
    static const QRegularExpression Number(QStringLiteral("^\\d+$"));
    return Name.isEmpty() || Number.match(Name).hasMatch() ? QString() : Quoted(Name) + QLatin1Char(' ');
}

QString FieldList(const QStringList &Fields)
{
    QStringList L;
    for (const QString &F : Fields)
        L << Quoted(F);
    return L.join(QStringLiteral(", "));
}

// A field of Table as a key names it: the table's own spelling when the key
// writes it in another letter case (SQLite gives a master's columns as the
// REFERENCES clause has them), else the name as given.
QString OwnFieldName(const KXPTable *Table, const QString &Name)
{
    const KXPField *F = Table ? Table->Fields()->Item(Name) : nullptr;
    return F ? F->FldName() : Name;
}

void SetPairs(KXPRelationship &R, const TSchemaForeignKey &K, const KXPTable *Master, const KXPTable *Detail)
{
    R.ClearFieldPairs();
    for (int i = 0; i < K.MasterFields.size() && i < K.DetailFields.size(); ++i)
        R.AddFieldPair(OwnFieldName(Master, K.MasterFields[i]), OwnFieldName(Detail, K.DetailFields[i]));
}

KXPTableKind KindOf(const TSchemaTable &S)
{
    return S.IsView ? KXPTableKind::View : KXPTableKind::Table;
}

} // namespace

bool IsCustomField(const KXPField &Field)
{
    return !Field.FldSQL().trimmed().isEmpty();
}

bool IsBaseObject(const KXPTable &Table)
{
    return Table.Kind() == KXPTableKind::Table || Table.Kind() == KXPTableKind::View;
}

QString CheckTable(const TSchemaTable &T)
{
    if (QStringView(T.Name).trimmed().isEmpty())
        return QStringLiteral("The schema holds a table without a name.");
    // Names may differ in letter case only, as the engine allows. A table of a
    // few dozen fields is checked pair by pair, on the names' hashes first; a
    // wider one through a set.
    constexpr qsizetype FewFields = 48;
    QSet<QString> Seen;
    size_t Hashes[FewFields];
    const qsizetype N = T.Fields.size();
    for (qsizetype i = 0; i < N; ++i) {
        const QString &Name = T.Fields[i].Name;
        if (QStringView(Name).trimmed().isEmpty())
            return QStringLiteral("Table \"%1\" has a field without a name.").arg(T.Name);
        bool Twice = false;
        if (N <= FewFields) {
            Hashes[i] = qHash(Name);
            for (qsizetype k = 0; k < i && !Twice; ++k)
                Twice = Hashes[k] == Hashes[i] && T.Fields[k].Name == Name;
        } else {
            Twice = Seen.contains(Name);
            Seen.insert(Name);
        }
        if (Twice)
            return QStringLiteral("Table \"%1\" has the field \"%2\" twice.").arg(T.Name, Name);
    }
    return {};
}

QString CheckSchema(const TSchema &Schema)
{
    QSet<QString> Seen;
    for (const TSchemaTable &T : Schema.Tables) {
        if (const QString E = CheckTable(T); !E.isEmpty())
            return E;
        const QString &Key = T.Name;
        if (Seen.contains(Key))
            return QStringLiteral("The schema holds the table \"%1\" twice.").arg(T.Name);
        Seen.insert(Key);
    }
    return {};
}

QList<TChange> CompareForeignKeys(const KXPDatabase &Database, const QString &TableName, const TSchemaTable &Table)
{
    QList<TChange> L;
    for (const TKeyStep &S : PlanKeys(Database, TableName, Table)) {
        const QString Prefix = QStringLiteral("Table %1").arg(Quoted(S.Detail));
        switch (S.What) {
        case TKeyStep::Add:
            L << Change(TChangeKind::ForeignKeyAdded, S.Detail, {},
                        QStringLiteral("%1: foreign key %2(%3) to %4 (%5) was added.")
                            .arg(Prefix, KeyName(S.Key->Name), FieldList(S.Key->DetailFields), Quoted(S.Master),
                                 FieldList(S.Key->MasterFields)));
            break;
        case TKeyStep::Change:
            L << Change(TChangeKind::ForeignKeyChanged, S.Detail, {},
                        QStringLiteral("%1: the foreign key to %2 is now (%3) to (%4).")
                            .arg(Prefix, Quoted(S.Master), FieldList(S.Key->DetailFields), FieldList(S.Key->MasterFields)));
            break;
        case TKeyStep::Drop:
            L << Change(TChangeKind::ForeignKeyDropped, S.Detail, {},
                        QStringLiteral("%1: the foreign key to %2 was dropped.").arg(Prefix, Quoted(S.Master)));
            break;
        }
    }
    return L;
}

void ApplyForeignKeys(KXPDatabase &Database, const QString &TableName, const TSchemaTable &Table)
{
    KXPProject *P = Database.Project();
    if (!P)
        return;
    for (const TKeyStep &S : PlanKeys(Database, TableName, Table)) {
        switch (S.What) {
        case TKeyStep::Add:
            if (KXPRelationship *R = P->AddRelationship(S.Master, S.Detail)) {
                R->setIntegrity(true);
                R->setCascadeUpdate(S.Key->CascadeUpdate);
                R->setCascadeDelete(S.Key->CascadeDelete);
                R->setFromDatabase(true);
                SetPairs(*R, *S.Key, Database.Table(S.Master), Database.Table(S.Detail));
            }
            break;
        case TKeyStep::Change:
            if (KXPRelationship *R = P->GetRelationship(S.Master, S.Detail))
                SetPairs(*R, *S.Key, Database.Table(S.Master), Database.Table(S.Detail));
            break;
        case TKeyStep::Drop:
            P->DeleteRelationship(S.Master, S.Detail);
            break;
        }
    }
    P->LastError.clear();
}

QList<TChange> CompareTable(const KXPTable *Object, const TSchemaTable *Table)
{
    QList<TChange> L = CompareObject(Object, Table);
    // An object not loaded takes its keys with its fields, when it is loaded.
    if (Object && Table && IsBaseObject(*Object) && Object->TblLoaded() && Object->Project() && Object->Project()->Database())
        L << CompareForeignKeys(*Object->Project()->Database(), Object->Name(), *Table);
    return L;
}

QList<TChange> CompareObject(const KXPTable *Object, const TSchemaTable *Table)
{
    QList<TChange> L;
    if (!Object && !Table)
        return L;
    if (!Object) {
        L << Change(TChangeKind::TableAdded, Table->Name, {},
                    QStringLiteral("%1 %2 was added.").arg(ObjectWord(Table->IsView), Quoted(Table->Name)));
        return L;
    }
    const bool ObjectIsView = Object->Kind() == KXPTableKind::View;
    if (!Table) {
        L << Change(TChangeKind::TableDropped, Object->Name(), {},
                    QStringLiteral("%1 %2 was dropped.").arg(ObjectWord(ObjectIsView), Quoted(Object->Name())));
        return L;
    }
    const QString Prefix = QStringLiteral("%1 %2").arg(ObjectWord(Table->IsView), Quoted(Object->Name()));
    if (Object->Name() != Table->Name)
        L << Change(TChangeKind::TableChanged, Object->Name(), {},
                    QStringLiteral("%1 %2 was renamed to %3.").arg(ObjectWord(ObjectIsView), Quoted(Object->Name()), Quoted(Table->Name)));
    if (IsBaseObject(*Object) && ObjectIsView != Table->IsView)
        L << Change(TChangeKind::TableChanged, Object->Name(), {},
                    QStringLiteral("%1 %2 is now a %3.")
                        .arg(ObjectWord(ObjectIsView), Quoted(Object->Name()), Table->IsView ? QStringLiteral("view") : QStringLiteral("table")));
    else if (Table->IsView && !Object->TblViewSql().trimmed().isEmpty() && !Table->ViewSql.trimmed().isEmpty()
             && Simplified(Object->TblViewSql()) != Simplified(Table->ViewSql))
        L << Change(TChangeKind::TableChanged, Object->Name(), {}, QStringLiteral("%1: the definition was changed.").arg(Prefix));
    // Fields never loaded, or no columns from the catalog (it could not read them,
    // e.g. of a broken view): nothing to compare.
    if (!Object->TblLoaded() || Table->Fields.isEmpty())
        return L;
    const QList<KXPField *> Paired = PairFields(*Object, *Table);
    const bool KeyOfDatabase = DatabaseKey(*Table);
    QSet<const KXPField *> InSchema;
    for (qsizetype i = 0; i < Table->Fields.size(); ++i) {
        const TSchemaField &S = Table->Fields[i];
        const KXPField *F = Paired[i];
        InSchema.insert(F);
        if (!F)
            L << Change(TChangeKind::ColumnAdded, Object->Name(), S.Name,
                        QStringLiteral("%1: column %2 was added (%3).").arg(Prefix, Quoted(S.Name), TypeText(S.NativeType, S.AdoType)));
        else if (IsCustomField(*F))
            continue;
        else if (const QStringList D = FieldDifferences(*F, S, KeyOfDatabase); !D.isEmpty())
            L << Change(TChangeKind::ColumnChanged, Object->Name(), F->Name(),
                        QStringLiteral("%1: column %2: %3.").arg(Prefix, Quoted(F->Name()), D.join(QStringLiteral("; "))));
    }
    for (const auto &F : *Object->Fields())
        if (!IsCustomField(*F) && !InSchema.contains(F.get()))
            L << Change(TChangeKind::ColumnDropped, Object->Name(), F->Name(),
                        QStringLiteral("%1: column %2 was dropped.").arg(Prefix, Quoted(F->Name())));
    return L;
}

QList<TChange> CompareDatabase(const KXPDatabase &Database, const TSchema &Schema)
{
    QList<TChange> L;
    const QList<KXPTable *> Paired = PairTables(Database, Schema);
    QSet<const KXPTable *> InSchema;
    for (qsizetype i = 0; i < Schema.Tables.size(); ++i) {
        if (LeftOut(Database, Paired[i], Schema.Tables[i]))
            continue;
        InSchema.insert(Paired[i]);
        L << CompareTable(Paired[i], &Schema.Tables[i]);
    }
    for (const auto &O : *Database.Tables())
        if (IsBaseObject(*O) && !InSchema.contains(O.get()))
            L << CompareTable(O.get(), nullptr);
    return L;
}

namespace {

// Whether the project keeps the engine's own type codes for this database type.
bool KeepsNativeCodes(const QString &DatabaseType)
{
    return DatabaseType.contains(QLatin1String("mysql"), Qt::CaseInsensitive)
        || DatabaseType.contains(QLatin1String("mariadb"), Qt::CaseInsensitive);
}

// MySQL's column type code (enum_field_types) of a type by its first word:
// "int(11) unsigned" is an int. Read in place, as every column of a database
// comes here.
int MySqlTypeCode(const QString &TypeName)
{
    static constexpr std::pair<std::string_view, int> Codes[] = {
        {"decimal", 246}, {"numeric", 246}, {"tinyint", 1}, {"bool", 1}, {"boolean", 1}, {"smallint", 2},
        {"int", 3}, {"integer", 3}, {"float", 4}, {"double", 5}, {"real", 5}, {"timestamp", 7},
        {"bigint", 8}, {"mediumint", 9}, {"date", 10}, {"time", 11}, {"datetime", 12}, {"year", 13},
        {"bit", 16}, {"json", 245}, {"enum", 247}, {"set", 248}, {"tinyblob", 249}, {"tinytext", 249},
        {"mediumblob", 250}, {"mediumtext", 250}, {"longblob", 251}, {"longtext", 251}, {"blob", 252},
        {"text", 252}, {"varchar", 253}, {"varbinary", 253}, {"char", 254}, {"binary", 254}, {"geometry", 255}};
    const QStringView Type = QStringView(TypeName).trimmed();
    char Base[16];
    size_t Length = 0;
    for (const QChar C : Type) {
        if (C == QLatin1Char('(') || C == QLatin1Char(' '))
            break;
        if (Length == sizeof Base || C.unicode() > 0x7f)
            return 0;   // no type of the list
        const char Letter = char(C.unicode());
        Base[Length++] = Letter >= 'A' && Letter <= 'Z' ? char(Letter + ('a' - 'A')) : Letter;
    }
    const std::string_view Word(Base, Length);
    for (const auto &[Name, Code] : Codes)
        if (Name == Word)
            return Code;
    return 0;
}

} // namespace

int NativeTypeCode(const QString &DatabaseType, const QString &TypeName)
{
    return KeepsNativeCodes(DatabaseType) ? MySqlTypeCode(TypeName) : 0;
}

namespace {

// True when Value is a field setting's default, compared in the value's own type;
// false when the default is held in another type (then storing decides).
template <class V> bool HoldsDefault(int Id, const V &Value)
{
    const QVariant &D = KXPField::Settings().Def(Id).Default;
    return D.metaType() == QMetaType::fromType<V>() && *static_cast<const V *>(D.constData()) == Value;
}

// The engine's type codes of the fields one after the other: most fields of a
// database share a handful of types, so the code of the type met last is kept.
class TTypeCodes {
public:
    explicit TTypeCodes(const QString &DatabaseType) : FNative(KeepsNativeCodes(DatabaseType)) {}
    int Of(const QString &TypeName)
    {
        if (FNative && (!FKnown || TypeName != FLastName)) {
            FLastName = TypeName;
            FLastCode = MySqlTypeCode(TypeName);
            FKnown = true;
        }
        return FLastCode;
    }

private:
    bool FNative;
    bool FKnown = false;
    QString FLastName;
    int FLastCode = 0;
};

// The field of a column. Old: the field the object had for it, whose settings
// stay and take the column's facts; Order: the number of a new field; UserKey:
// Old keeps its key flag (the key is the user's, see DatabaseKey).
std::unique_ptr<KXPField> MakeField(KXPProject *Project, const TSchemaField &SF, const KXPField *Old, int Order,
                                    int NativeType, KXPValuePool *Pool, bool UserKey = false)
{
    auto F = std::make_unique<KXPField>(Project, SF.Name);
    if (Old)
        F->CopySettingsFrom(*Old);
    // A new field holds no values yet: settings at their defaults are not
    // stored, so they are left out here, compared in their own types. A
    // paired field is given every value, so that defaults replace old ones.
    std::pair<int, QVariant> Values[16];
    int Count = 0;
    const auto Add = [&](int Id, const auto &Value, auto Entry) {
        if (Old || !HoldsDefault(Id, Value))
            Values[Count++] = Entry(Value);
    };
    // In the order of their ids, as they are stored: nothing to sort.
    Add(KXPField::sFldType, SF.AdoType, KXPField::FldTypeEntry);
    Add(KXPField::sFldTypeName, SF.NativeType, KXPField::FldTypeNameEntry);
    Add(KXPField::sFldNativeType, NativeType, KXPField::FldNativeTypeEntry);
    Add(KXPField::sFldSize, SF.Size, KXPField::FldSizeEntry);
    Add(KXPField::sFldAttributes, SF.Attributes, KXPField::FldAttributesEntry);
    Add(KXPField::sFldIsPrimaryKey, Old && UserKey ? Old->FldIsPrimaryKey() : SF.PrimaryKey, KXPField::FldIsPrimaryKeyEntry);
    Add(KXPField::sFldAutoIncrement, SF.AutoIncrement, KXPField::FldAutoIncrementEntry);
    Add(KXPField::sFldNotNull, SF.NotNull, KXPField::FldNotNullEntry);
    Add(KXPField::sFldDbDefault, SF.DefaultValue, KXPField::FldDbDefaultEntry);
    Add(KXPField::sFldPrecision, SF.Precision, KXPField::FldPrecisionEntry);
    Add(KXPField::sFldScale, SF.Scale, KXPField::FldScaleEntry);
    Add(KXPField::sFldSupported, SF.Supported, KXPField::FldSupportedEntry);
    Add(KXPField::sFldOrder, Old ? Old->FldOrder() : Order, KXPField::FldOrderEntry);
    // A column the database computes is written by no page: a new one is left
    // off the Add and Edit pages (a paired field keeps what the user chose).
    if (!Old && SF.Generated) {
        Values[Count++] = KXPField::FldAddEntry(false);
        Values[Count++] = KXPField::FldEditEntry(false);
    }
    // A new binary column (a picture, a document) takes its value as an uploaded
    // file: the designer lets no other edit tag stand for bytes.
    if (!Old && Ado::IsBinaryType(SF.AdoType))
        Values[Count++] = KXPField::FldEditTagEntry(QStringLiteral("FILE"));
    F->SetValues(Values, Count, Pool);
    return F;
}

// What an object takes from its description besides its fields.
void SetObjectFacts(KXPTable &T, const TSchemaTable &S, const QStringList &Keys)
{
    T.setTblKeyFields(CommaText::JoinCommaText(Keys));
    T.setTblSchema(S.Schema);
    if (S.IsView)
        T.setTblViewSql(S.ViewSql);
    T.setTblError(S.Error);
    T.setTblLoaded(true);
}

} // namespace

std::vector<std::unique_ptr<KXPField>> NewFields(KXPProject *Project, const TSchemaTable &Table, const QString &DatabaseType,
                                                 KXPValuePool *Pool)
{
    std::vector<std::unique_ptr<KXPField>> Fields;
    Fields.reserve(size_t(Table.Fields.size()));
    TTypeCodes Codes(DatabaseType);
    int Order = 0;
    for (const TSchemaField &SF : Table.Fields)
        Fields.push_back(MakeField(Project, SF, nullptr, ++Order, Codes.Of(SF.NativeType), Pool));
    return Fields;
}

void MergeFields(KXPTable &T, const TSchemaTable &S, const QString &DatabaseType, KXPValuePool *Pool,
                 std::vector<std::unique_ptr<KXPField>> *Made)
{
    // An object without fields (a new one) has none to pair or keep: it takes new
    // fields, those made ahead when given.
    if (T.Fields()->Count() == 0) {
        std::vector<std::unique_ptr<KXPField>> Fields = Made ? std::move(*Made) : NewFields(T.Project(), S, DatabaseType, Pool);
        QStringList Keys;
        for (const auto &F : Fields) {
            F->SetProject(T.Project());
            if (F->FldIsPrimaryKey())
                Keys << F->Name();
        }
        if (!Fields.empty())
            KXPSetModified(T.Project());
        T.Fields()->Assign(std::move(Fields));
        SetObjectFacts(T, S, Keys);
        return;
    }
    std::vector<std::unique_ptr<KXPField>> Fields;
    Fields.reserve(size_t(S.Fields.size() + T.Fields()->Count()));
    const QList<KXPField *> Olds = PairFields(T, S);
    QSet<QString> Taken;
    for (const TSchemaField &SF : S.Fields)
        Taken.insert(SF.Name.toCaseFolded());
    // New fields are numbered after every field that stays, so that the order
    // numbers stay distinct when fields were dropped and others added.
    int LastOrder = 0;
    for (const KXPField *Old : Olds)
        if (Old)
            LastOrder = std::max(LastOrder, Old->FldOrder());
    for (const auto &Old : *T.Fields())
        if (IsCustomField(*Old) && !Taken.contains(Old->Name().toCaseFolded()))
            LastOrder = std::max(LastOrder, Old->FldOrder());
    TTypeCodes Codes(DatabaseType);
    const bool UserKey = !DatabaseKey(S);
    QStringList Keys;
    QList<std::pair<QString, QString>> Renamed;
    for (int i = 0; i < S.Fields.size(); ++i) {
        const TSchemaField &SF = S.Fields[i];
        const KXPField *Old = Olds[i];
        // A column renamed in letter case only: the field pairs naming it follow,
        // and the lookups once the table has its new fields.
        if (Old && Old->Name() != SF.Name && T.Project()) {
            T.Project()->RenameFieldInRelationships(T.Name(), Old->Name(), SF.Name);
            Renamed.append({Old->Name(), SF.Name});
        }
        Fields.push_back(MakeField(T.Project(), SF, Old, Old ? 0 : ++LastOrder, Codes.Of(SF.NativeType), Pool, UserKey));
        if (SF.PrimaryKey)
            Keys << SF.Name;
    }
    // The fields the table had keep the order the user gave them: they take the places
    // of the kept columns in their former order; a new column stays where the database
    // has it.
    {
        QHash<const KXPField *, int> Was;
        for (const auto &Old : *T.Fields())
            Was.insert(Old.get(), int(Was.size()));
        std::vector<int> Slots;
        for (int i = 0; i < S.Fields.size(); ++i)
            if (Olds[i])
                Slots.push_back(i);
        std::vector<int> Former = Slots;
        std::stable_sort(Former.begin(), Former.end(), [&](int A, int B) { return Was.value(Olds[A]) < Was.value(Olds[B]); });
        std::vector<std::unique_ptr<KXPField>> Kept;
        Kept.reserve(Former.size());
        for (const int i : Former)
            Kept.push_back(std::move(Fields[size_t(i)]));
        for (size_t k = 0; k < Slots.size(); ++k)
            Fields[size_t(Slots[k])] = std::move(Kept[k]);
    }
    for (const auto &Old : *T.Fields())
        if (IsCustomField(*Old) && !Taken.contains(Old->Name().toCaseFolded())) {
            auto F = std::make_unique<KXPField>(T.Project(), Old->Name());
            F->CopySettingsFrom(*Old);
            Fields.push_back(std::move(F));
        }
    // The user's key: the key fields the object named, in the order the user
    // chose them, as far as they are still fields of it (spelt as the columns now are).
    if (UserKey) {
        for (const QString &Name : CommaText::SplitCommaText(T.TblKeyFields(), true)) {
            const auto It = std::find_if(Fields.cbegin(), Fields.cend(), [&](const auto &F) {
                return F->FldIsPrimaryKey() && F->Name().compare(Name, Qt::CaseInsensitive) == 0;
            });
            if (It != Fields.cend() && !Keys.contains((*It)->Name()))
                Keys << (*It)->Name();
        }
        for (const auto &F : Fields)
            if (F->FldIsPrimaryKey() && !Keys.contains(F->Name()))
                Keys << F->Name();
    }
    T.Fields()->Assign(std::move(Fields));
    if (T.Project())
        for (const auto &[OldName, NewName] : std::as_const(Renamed))
            T.Project()->RenameFieldInLookups(T, OldName, NewName);
    SetObjectFacts(T, S, Keys);
}

namespace {

// A dropped column takes its translations and extension values along (a field of
// the same name that stays keeps them).
void ForgetDroppedFields(KXPTable &Object, const QList<TChange> &Found)
{
    KXPProject *P = Object.Project();
    if (!P)
        return;
    for (const TChange &C : Found)
        if (C.Kind == TChangeKind::ColumnDropped && !Object.Fields()->Item(C.Field))
            P->ForgetField(Object.Name(), C.Field);
}

// An object renamed in letter case only. Alone in its spelling it is renamed as
// the user renames one, so that what names it (relationships, menu items,
// translations ...) follows; beside a case twin the object alone is renamed.
bool RenameObject(KXPDatabase &Database, const QString &OldName, const QString &NewName)
{
    KXPProject *P = Database.Project();
    if (P && P->Database() == &Database && Database.Tables()->CaseTwinCount(NewName) == 1)
        return P->RenameTable(OldName, NewName);
    return Database.Tables()->Rename(OldName, NewName, true);
}

// The database's reason it cannot read the object now (a view naming a dropped
// table), or none: kept with the object, whose fields stay for when it reads again.
// Notes (may be null) names an object that has newly become unreadable.
void KeepReadError(KXPTable &O, const TSchemaTable &Table, QStringList *Notes)
{
    if (O.TblError() == Table.Error)
        return;
    if (Notes && !Table.Error.isEmpty() && O.TblError().isEmpty())
        *Notes << QStringLiteral("%1 %2 cannot be read by the database; no pages are generated for it: %3")
                     .arg(Table.IsView ? QStringLiteral("View") : QStringLiteral("Table"), Quoted(O.Name()),
                          Table.Error.section(QLatin1Char('\n'), 0, 0).simplified());
    O.setTblError(Table.Error);
}

// Brings the object O (null: none yet) up to date with Table (null: dropped). A new
// object takes NextOrder and counts it on; without it, the number after every object's.
bool SynchronizeObject(KXPDatabase &Database, KXPTable *O, const TSchemaTable *Table, QList<TChange> &Changes,
                       QString &Error, int *NextOrder = nullptr)
{
    KXPTables &Tables = *Database.Tables();
    if (O && !IsBaseObject(*O)) {
        Error = QStringLiteral("\"%1\" is a %2, not a table or view of the database.")
                    .arg(O->Name(), KXPTableKindText(O->Kind()).toLower());
        return false;
    }
    if (Table) {
        if (const QString E = CheckTable(*Table); !E.isEmpty()) {
            Error = E;
            return false;
        }
    }
    const QList<TChange> Found = CompareTable(O, Table);
    Changes << Found;
    if (Found.isEmpty()) {
        if (O && Table)
            KeepReadError(*O, *Table, nullptr);
        return true;
    }
    if (!Table) {
        const QString Name = O->Name();
        KXPProject *P = Database.Project();
        if (P)
            P->DeleteRelationshipsOf(Name);
        Tables.Remove(Name);
        // Its translations and extension values go with it, unless a case twin keeps the name.
        if (P && !Database.Table(Name))
            P->ForgetTable(Name);
        return true;
    }
    if (!O) {
        O = Tables.Add(Table->Name, KindOf(*Table), true);
        if (!O) {
            Error = Database.Project() ? Database.Project()->LastError : QString();
            return false;
        }
        O->setTblOrder(NextOrder ? (*NextOrder)++ : Tables.NextOrder());
        if (!Table->Error.isEmpty())
            O->setTblGen(false);
    } else if (O->Name() != Table->Name && !RenameObject(Database, O->Name(), Table->Name)) {
        Error = Database.Project() ? Database.Project()->LastError : QString();
        return false;
    }
    if (O->Kind() != KindOf(*Table)) {
        // The kind of an object is fixed: rebuild it under the new kind.
        const int Position = Tables.IndexOf(O->Name());
        const bool WasCurrent = Tables.Current() == O;
        KXPTable Copy(O->Project(), O->Name(), KindOf(*Table));
        CopyObject(*O, Copy);
        Tables.Remove(O->Name());
        O = Tables.Add(Table->Name, KindOf(*Table), true);
        CopyObject(Copy, *O);
        Tables.Move(Tables.Count(), Position);
        if (WasCurrent)
            Tables.Select(O->Name());
    }
    // An object not loaded (dynamic loading) stays so: its fields and keys come
    // when it is first used.
    if (!O->TblLoaded())
        return true;
    if (!Table->Fields.isEmpty() || O->Fields()->Count() == 0)
        MergeFields(*O, *Table, Database.Type());
    ForgetDroppedFields(*O, Found);
    ApplyForeignKeys(Database, O->Name(), *Table);
    return true;
}

} // namespace

bool SynchronizeTable(KXPDatabase &Database, const QString &Name, const TSchemaTable *Table, QList<TChange> &Changes,
                      QString &Error)
{
    KXPTable *O = Database.Tables()->ExactItem(Name);
    if (!O && Table)
        O = Database.Tables()->ExactItem(Table->Name);
    if (!O)
        O = Database.Table(Name);
    return SynchronizeObject(Database, O, Table, Changes, Error);
}

bool SynchronizeDatabase(KXPDatabase &Database, const TSchema &Schema, QList<TChange> &Changes, QStringList &Notes,
                         QString &Error)
{
    if (const QString E = CheckSchema(Schema); !E.isEmpty()) {
        Error = E;
        return false;
    }
    const QList<KXPTable *> Paired = PairTables(Database, Schema);
    QList<QPair<KXPTable *, const TSchemaTable *>> Steps;
    QSet<const KXPTable *> InSchema;
    QStringList NotAdded;
    for (qsizetype i = 0; i < Schema.Tables.size(); ++i) {
        const TSchemaTable &S = Schema.Tables[i];
        if (LeftOut(Database, Paired[i], S)) {
            const KXPTable *O = Paired[i] ? Paired[i] : Database.Table(S.Name);
            NotAdded << QStringLiteral("The database object %1 was not added: the project has a %2 of that name.")
                         .arg(Quoted(S.Name), KXPTableKindText(O->Kind()).toLower());
            continue;
        }
        InSchema.insert(Paired[i]);
        if (!CompareTable(Paired[i], &S).isEmpty())
            Steps.append({Paired[i], &S});
        else if (Paired[i])
            KeepReadError(*Paired[i], S, &Notes);
    }
    QSet<QString> Dropped;
    QList<KXPTable *> Gone;
    for (const auto &O : *Database.Tables())
        if (IsBaseObject(*O) && !InSchema.contains(O.get())) {
            Gone.append(O.get());
            Dropped.insert(O->Name().toCaseFolded());
        }
    if (Steps.isEmpty() && Gone.isEmpty())
        return true;
    // Added and changed objects first, so that a case twin is never looked for
    // among the objects about to go. New ones go last, in the schema's order.
    int NextOrder = Database.Tables()->NextOrder();
    for (const auto &Step : Steps)
        if (!SynchronizeObject(Database, Step.first, Step.second, Changes, Error, &NextOrder))
            return false;
    for (KXPTable *O : Gone)
        if (!SynchronizeObject(Database, O, nullptr, Changes, Error))
            return false;
    // Keys whose master was added after its detail in the pass above, reported as
    // the others are.
    for (const TSchemaTable &S : Schema.Tables)
        if (const KXPTable *O = Database.Table(S.Name); O && IsBaseObject(*O) && O->TblLoaded()) {
            Changes << CompareForeignKeys(Database, O->Name(), S);
            ApplyForeignKeys(Database, O->Name(), S);
        }
    for (const auto &O : *Database.Tables())
        if (!IsBaseObject(*O) && Dropped.contains(O->TblReportSourceTable().toCaseFolded()))
            Notes << QStringLiteral("%1 %2 is based on the dropped object %3; it was left as it is.")
                         .arg(O->Kind() == KXPTableKind::CustomView ? QStringLiteral("Custom view") : QStringLiteral("Report"),
                              Quoted(O->Name()), Quoted(O->TblReportSourceTable()));
    Notes << NotAdded;
    return true;
}

namespace {

// Of the names given (empty ones left out), those Table has no field of, quoted, each
// once. An object whose fields were not read yet is not read for it: it misses none.
QStringList MissingFields(const KXPTable &Table, const QStringList &Names)
{
    QStringList Missing;
    if (!Table.TblLoaded())
        return Missing;
    for (const QString &Name : Names)
        if (!Name.isEmpty() && !Table.LoadedFields()->Item(Name) && !Missing.contains(Quoted(Name)))
            Missing << Quoted(Name);
    return Missing;
}

} // namespace

QStringList BrokenReferences(const KXPDatabase &Database)
{
    QStringList L;
    if (const KXPProject *P = Database.Project(); P && !P->UserTable().isEmpty()) {
        const QString Users = P->UserTable();
        if (const KXPTable *T = Database.Table(Users)) {
            const QStringList Missing = MissingFields(*T, {P->UserNameField(), P->PasswordField(), P->EmailField(),
                                                           P->ActivatedField(), Database.UserLevelField(),
                                                           Database.UserIdField(), Database.ParentUserIdField()});
            if (!Missing.isEmpty())
                L << (Missing.size() == 1 ? QStringLiteral("The security's user table %1 no longer has the field %2.")
                                          : QStringLiteral("The security's user table %1 no longer has the fields %2."))
                         .arg(Quoted(T->Name()), Missing.join(QStringLiteral(", ")));
        } else {
            L << QStringLiteral("The security's user table %1 is no longer in the project.").arg(Quoted(Users));
        }
    }
    const KXPTable *UserTable = Database.Project() ? Database.Table(Database.Project()->UserTable()) : nullptr;
    for (const auto &T : *Database.Tables()) {
        // An object's user ID field (the user table's own is named above).
        if (const QString Owner = T->TblUserIDField();
            !Owner.isEmpty() && T.get() != UserTable && !MissingFields(*T, {Owner}).isEmpty())
            L << QStringLiteral("The user ID field %1 of %2 no longer exists.").arg(Quoted(Owner), Quoted(T->Name()));
        for (const auto &F : *T->LoadedFields()) {
            const QString Lookup = F->FldTagLnkTable();
            if (!F->UsesLookupTable() || Lookup.isEmpty())
                continue;
            const QString Where = QStringLiteral("The lookup of field %1 of %2").arg(Quoted(F->Name()), Quoted(T->Name()));
            const KXPTable *Source = Database.Table(Lookup);
            if (!Source) {
                L << QStringLiteral("%1 names the table %2, which is no longer in the project.").arg(Where, Quoted(Lookup));
                continue;
            }
            // The fields it names: of the lookup table (link, display, order, filter
            // and auto-fill source fields), of the field's own table (auto-fill
            // targets, and the parent fields of pairs without a parent table) and of
            // each parent table, in that order.
            QList<std::pair<const KXPTable *, QStringList>> Named;
            const auto Add = [&Named](const KXPTable *Owner, const QStringList &Names) {
                auto It = std::find_if(Named.begin(), Named.end(), [&](const auto &E) { return E.first == Owner; });
                if (It == Named.end())
                    Named.append({Owner, Names});
                else
                    It->second << Names;
            };
            Add(Source, {F->FldTagLnkField(), F->FldTagLnkDisplay(), F->FldTagLnkDisp2(), F->FldTagLnkDisp3(),
                         F->FldTagLnkDisp4(), F->FldTagLnkOrderBy()});
            for (int N = 1; N <= KXPField::LookupPairCount; ++N)
                Add(Source, {F->FldTagLnkFilterField(N)});
            Add(Source, F->FldTagLnkAutoFillSource().split(QStringLiteral("||")));
            Add(T.get(), F->FldTagLnkAutoFillTarget().split(QStringLiteral("||")));
            QStringList GoneTables;
            for (int N = 1; N <= KXPField::LookupPairCount; ++N) {
                const QString Field = F->FldTagLnkParentField(N), Parent = F->FldTagLnkParentTable(N);
                if (Field.isEmpty())
                    continue;
                if (const KXPTable *Owner = Parent.isEmpty() ? T.get() : Database.Table(Parent))
                    Add(Owner, {Field});
                else if (!GoneTables.contains(Quoted(Parent)))
                    GoneTables << Quoted(Parent);
            }
            for (const auto &[Table, Names] : std::as_const(Named))
                if (const QStringList Missing = MissingFields(*Table, Names); !Missing.isEmpty())
                    L << (Missing.size() == 1 ? QStringLiteral("%1 names the field %2 of %3, which no longer exists.")
                                              : QStringLiteral("%1 names the fields %2 of %3, which no longer exist."))
                             .arg(Where, Missing.join(QStringLiteral(", ")), Quoted(Table->Name()));
            if (!GoneTables.isEmpty())
                L << (GoneTables.size() == 1 ? QStringLiteral("%1 names the parent table %2, which is no longer in the project.")
                                             : QStringLiteral("%1 names the parent tables %2, which are no longer in the project."))
                         .arg(Where, GoneTables.join(QStringLiteral(", ")));
        }
    }
    // Menu items that open an object: "table" or, for a chart, "table|chart".
    if (const KXPProject *P = Database.Project()) {
        const KXPMenus *M = P->Menus();
        for (int i = 1; i <= M->Count(); ++i) {
            const KXPMenuItem *Item = M->Item(i);
            if (!Item || Item->CustomUrl || !Item->Source.isEmpty() || Item->Url.isEmpty())
                continue;
            const QString Object = Item->Url.section(QLatin1Char('|'), 0, 0);
            if (!Database.Table(Object))
                L << QStringLiteral("The menu item %1 opens %2, which is no longer in the project.").arg(Quoted(Item->Text), Quoted(Object));
        }
    }
    return L;
}

bool SynchronizeLinkTable(KXPTable &Object, const TSchemaTable &Table, const QString &DatabaseType, QList<TChange> &Changes)
{
    QList<TChange> Found = CompareTable(&Object, &Table);
    // A linked table is a table of the project whatever the source object is.
    Found.removeIf([](const TChange &C) { return C.Kind == TChangeKind::TableChanged; });
    Changes << Found;
    if (Found.isEmpty())
        return true;
    MergeFields(Object, Table, DatabaseType);
    ForgetDroppedFields(Object, Found);
    return true;
}

TSchemaTable SchemaTableOf(const KXPTable &Object)
{
    TSchemaTable S;
    S.Name = Object.Name();
    S.Schema = Object.TblSchema();
    S.IsView = Object.Kind() == KXPTableKind::View;
    S.ViewSql = Object.TblViewSql();
    for (const auto &F : *Object.Fields()) {
        if (IsCustomField(*F))
            continue;
        TSchemaField SF;
        SF.Name = F->Name();
        SF.AdoType = F->FldType();
        SF.NativeType = F->FldTypeName();
        SF.Size = F->FldSize();
        SF.PrimaryKey = F->FldIsPrimaryKey();
        SF.AutoIncrement = F->FldAutoIncrement();
        SF.NotNull = F->FldNotNull();
        SF.Supported = F->FldSupported();
        SF.Attributes = F->FldAttributes();
        SF.DefaultValue = F->FldDbDefault();
        SF.Precision = F->FldPrecision();
        SF.Scale = F->FldScale();
        S.Fields << SF;
    }
    return S;
}

QString ReportText(const QString &Heading, const QList<TChange> &Changes, const QStringList &Notes)
{
    QStringList L;
    L << Heading << QStringLiteral("Date: %1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
      << QString();
    for (const TChange &C : Changes)
        L << C.Text;
    if (!Notes.isEmpty()) {
        L << QString();
        L << Notes;
    }
    L << QString();
    L << (Changes.size() == 1 ? QStringLiteral("1 change.") : QStringLiteral("%1 changes.").arg(Changes.size()));
    return L.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool WriteReport(const QString &Text, QString &FileName, QString &Error)
{
    QTemporaryFile F(QDir(QDir::tempPath()).filePath(QStringLiteral("velobrix-sync-XXXXXX.txt")));
    F.setAutoRemove(false);
    const QByteArray Data = Text.toUtf8();
    if (!F.open() || F.write(Data) != Data.size() || !F.flush()) {
        Error = QStringLiteral("The synchronization report could not be written: %1").arg(F.errorString());
        const QString Name = F.fileName();
        F.close();
        if (!Name.isEmpty())
            FileSafety::RemoveBelow(QDir::tempPath(), Name);
        return false;
    }
    FileName = F.fileName();
    return true;
}

} // namespace KXPSync
