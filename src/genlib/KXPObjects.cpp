/*
 * Carries the settings, names and cross references of a project and its databases, tables, fields
 * and charts. A change by name passes from SetPropertyValue to SetValue, which converts it, and on
 * to Store, which files it, marks the project modified and tells the object through ValueChanged.
 * Tables can read their fields late, through functions the project holds. Relationships are found
 * through an index built on demand, which has to be dropped or corrected when their names or their
 * list change. Renaming or removing a table goes through the project, which then updates what
 * refers to it.
 */
#include "genlib/KXPObjects.h"
#include <QFileInfo>
#include <algorithm>

// Turns an entry of a settings list into a declaration: the name as text, the type and the
// default. It has to be defined while the Settings() functions below include their lists, and is
// undefined after them.
#define KXP_SETTING(Name, Type, Default) {#Name, KXPType::Type, KXPDefault(Default)},

const KXPSchema &KXPProject::Settings()
{
    // The declarations and the schema are built on the first call and shared from then on. The
    // address of the schema matters: CopySettingsFrom compares it to tell whether two objects are
    // of the same kind.
    static const KXPSettingDecl Decls[] = {
#include "genlib/KXPProjectSettings.def"
    };
    static const KXPSchema S("Project", Decls, int(std::size(Decls)));
    return S;
}

const KXPSchema &KXPDatabase::Settings()
{
    static const KXPSettingDecl Decls[] = {
#include "genlib/KXPDatabaseSettings.def"
    };
    static const KXPSchema S("Database", Decls, int(std::size(Decls)));
    return S;
}

const KXPSchema &KXPTable::Settings()
{
    static const KXPSettingDecl Decls[] = {
#include "genlib/KXPTableSettings.def"
    };
    static const KXPSchema S("Table", Decls, int(std::size(Decls)));
    return S;
}

const KXPSchema &KXPField::Settings()
{
    static const KXPSettingDecl Decls[] = {
#include "genlib/KXPFieldSettings.def"
    };
    static const KXPSchema S("Field", Decls, int(std::size(Decls)));
    return S;
}

const KXPSchema &KXPChart::Settings()
{
    static const KXPSettingDecl Decls[] = {
#include "genlib/KXPChartSettings.def"
    };
    static const KXPSchema S("Chart", Decls, int(std::size(Decls)));
    return S;
}

const KXPSchema &KXPChartTrendline::Settings()
{
    static const KXPSettingDecl Decls[] = {
#include "genlib/KXPTrendlineSettings.def"
    };
    static const KXPSchema S("Trendline", Decls, int(std::size(Decls)));
    return S;
}

#undef KXP_SETTING

// Project may be null, for an object that belongs to no project; the error is then dropped. An
// empty text clears the last error.
void KXPSetError(KXPProject *Project, const QString &Error)
{
    if (Project)
        Project->LastError = Error;
}

void KXPSetModified(KXPProject *Project)
{
    if (Project)
        Project->SetModified(true);
}

// The position is the numeric value of the KXPTableKind, in both directions: 0 is "TABLE", and
// "linktable" reads back as 4. A kind added to the enum needs its text at the same place.
static const char *const KindTexts[] = {"TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"};

QString KXPTableKindText(KXPTableKind Kind)
{
    return QString::fromLatin1(KindTexts[int(Kind)]);
}

// Letter case is ignored, and Kind keeps its value when the text matches none.
bool KXPTableKindFromText(QStringView Text, KXPTableKind &Kind)
{
    for (int i = 0; i < int(std::size(KindTexts)); ++i)
        if (Text.compare(QLatin1String(KindTexts[i]), Qt::CaseInsensitive) == 0) {
            Kind = KXPTableKind(i);
            return true;
        }
    return false;
}

// ---- KXPSettingsObject ----

QVariant KXPSettingsObject::Value(int Id) const
{
    // A setting without an entry in FValues reads as the default of its schema.
    const QVariant *V = FValues.Find(Id);
    return V ? *V : FSchema->Def(Id).Default;
}

// Settings are looked up first, and GetSpecial is asked about names the schema does not hold. A
// failure gives an invalid QVariant and an error text; a success clears the previous error.
QVariant KXPSettingsObject::GetPropertyValue(const QString &Name) const
{
    QVariant Result;
    const int Id = FSchema->IndexOf(Name);
    if (Id >= 0)
        Result = Value(Id);
    else if (!GetSpecial(Name, Result)) {
        Fail(QStringLiteral("%1 has no property \"%2\".").arg(FSchema->Kind(), Name));
        return {};
    }
    KXPSetError(FProject, QString());
    return Result;
}

bool KXPSettingsObject::SetPropertyValue(const QString &Name, const QVariant &Value)
{
    const int Id = FSchema->IndexOf(Name);
    if (Id < 0) {
        // SetSpecial returns whether it knows the name, and Result tells whether the change went
        // through. A read-only name is therefore known but gives false, and its message is not
        // replaced by the one below.
        bool Result = false;
        if (SetSpecial(Name, Value, Result))
            return Result;
        return Fail(QStringLiteral("%1 has no property \"%2\".").arg(FSchema->Kind(), Name));
    }
    return SetValue(Id, Value);
}

bool KXPSettingsObject::SetValue(int Id, const QVariant &Value)
{
    const KXPSettingDef &D = FSchema->Def(Id);
    QVariant V;
    // An invalid value resets the setting to its default; another value must convert to the
    // setting's type, or the old value stays.
    if (!Value.isValid())
        V = D.Default;
    else if (!KXPValue::Convert(D.Type, Value, V))
        return Fail(QStringLiteral("\"%1\" is not a valid %2 value for %3.")
                        .arg(Value.toString(), KXPValue::TypeName(D.Type), D.Name));
    Store(Id, V);
    return true;
}

void KXPSettingsObject::Store(int Id, const QVariant &V)
{
    // Set tells whether the stored value changed, so writing the same value again does not mark
    // the project modified. ValueChanged comes after storing because an override such as
    // KXPTable's reads the setting back.
    if (FValues.Set(Id, V, FSchema->Def(Id).Default)) {
        FKeptSealed.remove(Id);
        KXPSetModified(FProject);
        ValueChanged(Id);
    }
    KXPSetError(FProject, QString());
}

// Fills an object in one go. The values are filed as they come, without conversion, so they must
// already have the types of their settings, with one entry to an id. The array is rearranged on
// the way and is of no use to the caller afterwards.
void KXPSettingsObject::SetValues(std::pair<int, QVariant> *Values, int Count, KXPValuePool *Pool)
{
    // Fill is kept for an object without values. Otherwise Store merges the entries one by one,
    // where a default value can also undo an earlier one.
    if (FValues.Count() > 0 || !FKeptSealed.isEmpty()) {
        for (int i = 0; i < Count; ++i)
            Store(Values[i].first, Values[i].second);
        return;
    }
    int Kept = 0;
    // Defaults are dropped and the rest moved to the front. With ids 7, 2 and 5 where 2 holds its
    // default, 7 and 5 remain and the sort below hands Fill 5 and 7.
    for (int i = 0; i < Count; ++i)
        if (Values[i].second != FSchema->Def(Values[i].first).Default) {
            if (Kept != i)
                Values[Kept] = std::move(Values[i]);
            ++Kept;
        }
    // A handful of entries: insertion sort by id.
    for (int i = 1; i < Kept; ++i)
        for (int j = i; j > 0 && Values[j - 1].first > Values[j].first; --j)
            std::swap(Values[j - 1], Values[j]);
    FValues.Fill(Values, Kept, Pool);
    if (Kept > 0)
        KXPSetModified(FProject);
    for (int i = 0; i < Kept; ++i)
        ValueChanged(Values[i].first);
    KXPSetError(FProject, QString());
}

// Replaces the whole set of values, including settings the other object leaves at their default.
// It does nothing between objects of different schemas.
void KXPSettingsObject::CopySettingsFrom(const KXPSettingsObject &Other)
{
    if (Other.FSchema != FSchema || &Other == this)
        return;
    FValues = Other.FValues;
    KXPSetModified(FProject);
    // The id -1 means that many settings may have changed; an override has to act as if its own
    // setting were among them.
    ValueChanged(-1);
}

bool KXPSettingsObject::GetSpecial(const QString &, QVariant &) const
{
    return false;
}

bool KXPSettingsObject::SetSpecial(const QString &, const QVariant &, bool &)
{
    return false;
}

bool KXPSettingsObject::Fail(const QString &Error) const
{
    KXPSetError(FProject, Error);
    return false;
}

// ---- names that are not settings ----

static bool ReadOnly(const KXPSettingsObject &O, const QString &Name, bool &Result)
{
    KXPSetError(O.Project(), QStringLiteral("%1 is read-only.").arg(Name));
    Result = false;
    return true;
}

bool KXPField::GetSpecial(const QString &N, QVariant &V) const
{
    if (N.compare(QLatin1String("FldName"), Qt::CaseInsensitive) != 0)
        return false;
    V = Name();
    return true;
}

bool KXPField::SetSpecial(const QString &N, const QVariant &, bool &Result)
{
    // ReadOnly runs only when the name matches, so an unknown name gets no message here and
    // SetPropertyValue words its own. Renaming goes through KXPProject::RenameField, which also
    // updates what names the field.
    return N.compare(QLatin1String("FldName"), Qt::CaseInsensitive) == 0 && ReadOnly(*this, N, Result);
}

bool KXPChart::GetSpecial(const QString &N, QVariant &V) const
{
    if (N.compare(QLatin1String("Name"), Qt::CaseInsensitive) != 0)
        return false;
    V = Name();
    return true;
}

bool KXPChart::SetSpecial(const QString &N, const QVariant &, bool &Result)
{
    return N.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && ReadOnly(*this, N, Result);
}

bool KXPTable::GetSpecial(const QString &N, QVariant &V) const
{
    if (N.compare(QLatin1String("TblName"), Qt::CaseInsensitive) == 0)
        V = Name();
    else if (N.compare(QLatin1String("TblType"), Qt::CaseInsensitive) == 0)
        V = TblType();
    else {
        static const QLatin1String Page("TblPageCaption");
        bool Ok = false;
        // "TblPageCaption2" reads the second part of the caption: "List|View|Edit" gives "View". A
        // number past the last part gives an empty text, while 0 or a suffix that is no number is
        // not recognised as a property.
        const int P = N.startsWith(Page, Qt::CaseInsensitive) ? N.mid(Page.size()).toInt(&Ok) : 0;
        if (!Ok || P < 1)
            return false;
        V = TblPageCaption().split(QLatin1Char('|')).value(P - 1);
    }
    return true;
}

bool KXPTable::SetSpecial(const QString &N, const QVariant &, bool &Result)
{
    return (N.compare(QLatin1String("TblName"), Qt::CaseInsensitive) == 0
            || N.compare(QLatin1String("TblType"), Qt::CaseInsensitive) == 0)
        && ReadOnly(*this, N, Result);
}

void KXPTable::ValueChanged(int Id)
{
    // The collection hears of a new order value. An Id below 0 comes from CopySettingsFrom, where
    // the order may have changed along with the rest; a table without an FOwner has nobody to
    // tell.
    if (FOwner && (Id == sTblOrder || Id < 0))
        FOwner->OrderTaken(TblOrder());
}

bool KXPTable::LoadFields(bool Retry)
{
    KXPProject *P = Project();
    // Only a table or view of a project that reads them on demand waits for its fields.
    if (!P || !P->CanLoadTables() || (FKind != KXPTableKind::Table && FKind != KXPTableKind::View) || TblLoaded())
        return TblLoaded();
    // A failed read is not tried again at the next access; Retry asks for another attempt.
    if (LoadFailed() && !Retry)
        return false;
    QString Error;
    // Loaded takes Error by reference, so it sees the text the loader left there whichever
    // argument is evaluated first.
    return Loaded(P->RunTableLoader(*this, Error), Error);
}

bool KXPTable::Loaded(bool Read, const QString &Error)
{
    // The reader's word is not enough: the table must also be marked loaded. A failure leaves a
    // text in FLastLoadError either way, the reader's own or a general one.
    const bool Ok = Read && TblLoaded();
    FLastLoadError = Ok ? QString() : Error.isEmpty() ? QStringLiteral("Table \"%1\" could not be read.").arg(Name()) : Error;
    return Ok;
}

bool KXPTable::Load(QString *Error)
{
    // Other kinds and tables already loaded count as done, and *Error is not touched then. An
    // earlier failure does not stop this explicit read, unlike LoadFields without Retry.
    if ((FKind != KXPTableKind::Table && FKind != KXPTableKind::View) || TblLoaded())
        return true;
    QString Why;
    KXPProject *P = Project();
    const bool Ok = Loaded(P && P->RunTableReader(*this, Why), Why);
    if (Error)
        *Error = FLastLoadError;
    return Ok;
}

bool KXPProject::RunTableReader(KXPTable &Table, QString &Error)
{
    if (!FTableReader) {
        Error = QStringLiteral("The project cannot read the fields of \"%1\".").arg(Table.Name());
        return false;
    }
    // No read on demand meanwhile: the object is being read here.
    const TLoadPause Reading(this);
    return KeepingLastError([&] { return FTableReader(Table, Error); });
}

bool KXPProject::RunTableLoader(KXPTable &Table, QString &Error)
{
    // Error is left empty here, so KXPTable::Loaded supplies its general text.
    if (!CanLoadTables())
        return false;
    // Lasts until the return; a look at the fields from inside the loader could otherwise start
    // the same read again.
    const TLoadPause Reading(this);
    return KeepingLastError([&] { return FTableLoader(Table, Error); });
}

bool KXPProject::KeepingLastError(const std::function<bool()> &Read)
{
    // The fields merged on the way are changes of their own, which set the
    // project's LastError; the operation that asked keeps its own.
    const QString Asker = LastError;
    const bool Ok = Read();
    LastError = Asker;
    return Ok;
}

bool KXPDatabase::GetSpecial(const QString &N, QVariant &V) const
{
    // The password is a member of the database and not one of its settings, so it is reached by
    // name here and CopySettingsFrom does not carry it over.
    if (N.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
        return false;
    V = FPassword;
    return true;
}

bool KXPDatabase::SetSpecial(const QString &N, const QVariant &V, bool &Result)
{
    if (N.compare(QLatin1String("Password"), Qt::CaseInsensitive) != 0)
        return false;
    FPassword = V.toString();
    KXPSetError(Project(), QString());
    Result = true;
    return true;
}

// ---- collections ----

void KXPFields::Assign(std::vector<std::unique_ptr<KXPField>> Fields)
{
    // Takes ownership of the new fields; pointers to the old ones are invalid afterwards. Both
    // lookups are marked stale because they still describe the old list.
    Clear();
    FItems = std::move(Fields);
    FIndexStale = true;
    FPositionsStale = true;
    KXPSetModified(FProject);
}

KXPDatabase *KXPDatabases::ItemById(const QString &Id) const
{
    for (const auto &D : FItems)
        if (D->Id() == Id)
            return D.get();
    return nullptr;
}

// The first place belongs to the main database, so it has to be set before links are added: Add on
// an empty list would put a link there. Replacing it destroys the old one and leaves the links in
// place.
KXPDatabase *KXPDatabases::SetMain(std::unique_ptr<KXPDatabase> Database)
{
    KXPDatabase *D = Database.get();
    if (FItems.empty())
        FItems.push_back(std::move(Database));
    else
        FItems.front() = std::move(Database);
    KXPSetModified(FProject);
    return D;
}

KXPDatabase *KXPDatabases::Add(std::unique_ptr<KXPDatabase> Database)
{
    FItems.push_back(std::move(Database));
    KXPSetModified(FProject);
    return FItems.back().get();
}

bool KXPDatabases::RemoveLink(const QString &Id)
{
    // Starts behind the main database, which therefore cannot be removed as a link.
    for (size_t i = 1; i < FItems.size(); ++i) {
        if (FItems[i]->Id() == Id) {
            FItems.erase(FItems.begin() + qsizetype(i));
            KXPSetModified(FProject);
            return true;
        }
    }
    return false;
}

void KXPDatabases::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    KXPSetModified(FProject);
}

// ---- database ----

TKXPConnection KXPDatabase::Connection() const
{
    // A snapshot: later changes to the settings do not reach it. SetConnection is the reverse, so
    // a member added here needs its line there as well, except ProjectFolder, which is derived
    // from the project's file name.
    TKXPConnection C;
    C.Id = Id();
    C.Name = Name();
    C.Type = Type();
    C.User = User();
    C.Password = FPassword;
    C.Schema = Schema();
    C.ConnectionString = ConnectionString();
    C.PhysicalPath = PhysicalPath();
    C.Path = Path();
    C.ServerMapPath = ServerMapPath();
    C.Host = Host();
    C.Port = Port();
    C.Url = URL();
    C.Encoding = Encoding();
    C.ConnectMethod = ConnectMethod();
    C.SID = SID();
    C.DatabaseName = DatabaseName();
    // A new SQLite file a connection string names may be made only beside the project.
    if (Project() && !Project()->FileName().isEmpty())
        C.ProjectFolder = QFileInfo(Project()->FileName()).absolutePath();
    return C;
}

void KXPDatabase::SetConnection(const TKXPConnection &C)
{
    setId(C.Id);
    setName(C.Name);
    setType(C.Type);
    setUser(C.User);
    FPassword = C.Password;
    setSchema(C.Schema);
    setConnectionString(C.ConnectionString);
    setPhysicalPath(C.PhysicalPath);
    setPath(C.Path);
    setServerMapPath(C.ServerMapPath);
    setHost(C.Host);
    setPort(C.Port);
    setURL(C.Url);
    setEncoding(C.Encoding);
    setConnectMethod(C.ConnectMethod);
    setSID(C.SID);
    setDatabaseName(C.DatabaseName);
}

// ---- project ----

KXPProject::KXPProject() : KXPSettingsObject(Settings(), this), FDatabases(this) {}

KXPScript *KXPProject::GetScript(const QString &ScriptType, const QString &CodeType, const QString &Name,
                                 const QString &Language, const QString &ScriptID, const QString &TableName,
                                 const QString &FieldName)
{
    KXPScript *S = FScripts.Find({ScriptType, CodeType, Name, Language, ScriptID, TableName, FieldName});
    LastError = S ? QString() : QStringLiteral("The script \"%1\" does not exist.").arg(Name);
    return S;
}

QVariant KXPProject::NamedSetting(const QString &Name) const
{
    const auto It = FNamed.constFind(Name.toCaseFolded());
    return It == FNamed.cend() ? QVariant() : It->Value;
}

// Keeps the value in one of the five setting types.
static QVariant NormalisedValue(const QVariant &V)
{
    // An unsigned int goes to 64 bits because 4,000,000,000 does not fit an int; a float becomes a
    // double, and types not listed are kept as their text.
    switch (V.typeId()) {
    case QMetaType::Bool: return V.toBool();
    case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
    case QMetaType::SChar: case QMetaType::UChar: return V.toInt();
    case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong: case QMetaType::LongLong:
    case QMetaType::ULongLong: return V.toLongLong();
    case QMetaType::Double: case QMetaType::Float: return V.toDouble();
    default: return V.toString();
    }
}

void KXPProject::SetNamedSetting(const QString &Name, const QVariant &Value)
{
    const QString Key = Name.toCaseFolded();
    auto It = FNamed.find(Key);
    if (!Value.isValid()) {
        if (It != FNamed.end()) {
            FNamed.erase(It);
            FModified = true;
        }
        return;
    }
    const QVariant V = NormalisedValue(Value);
    if (It != FNamed.end()) {
        // The types are compared too, since QVariant treats an int 1 and a 64-bit 1 as equal and
        // the change of type would be lost.
        if (It->Value == V && It->Value.typeId() == V.typeId())
            return;
        // Only the value is replaced; the setting keeps the spelling it was first given, which
        // NamedSettingNames lists.
        It->Value = V;
    } else
        FNamed.insert(Key, TNamed{Name, V});
    FModified = true;
}

QStringList KXPProject::NamedSettingNames() const
{
    QStringList L;
    L.reserve(FNamed.size());
    for (const TNamed &N : FNamed)
        L << N.Name;
    L.sort(Qt::CaseInsensitive);
    return L;
}

// ---- master/detail relationships ----

bool KXPRelationship::AddFieldPair(const QString &MasterField, const QString &DetailField)
{
    // Trimming serves the test alone: the names are stored as given, and whether the fields exist
    // is not checked here.
    if (MasterField.trimmed().isEmpty() || DetailField.trimmed().isEmpty()) {
        KXPSetError(FProject, QStringLiteral("A field of the relationship of \"%1\" and \"%2\" has no name.").arg(FMasterTable, FDetailTable));
        return false;
    }
    FPairs.append({MasterField, DetailField});
    KXPSetModified(FProject);
    KXPSetError(FProject, QString());
    return true;
}

void KXPRelationship::ClearFieldPairs()
{
    if (FPairs.isEmpty())
        return;
    FPairs.clear();
    KXPSetModified(FProject);
}

namespace {

QString RelationshipKey(const QString &Master, const QString &Detail)
{
    // The line break keeps the two names apart: without it "ab" with "c" and "a" with "bc" would
    // share a key.
    return Master.toCaseFolded() + QChar(u'\n') + Detail.toCaseFolded();
}

} // namespace

void KXPRelationship::setSequence(int V)
{
    if (FSequence == V)
        return;
    Set(FSequence, V);
    // The highest sequence may have risen or fallen, so AddRelationship has to work it out again.
    if (FProject)
        FProject->FRelMaxValid = false;
}

void KXPProject::IndexRelationship(KXPRelationship *R) const
{
    const QString Key = RelationshipKey(R->FMasterTable, R->FDetailTable);
    // When two relationships join the same objects, the first in the list stays the one that a
    // pair lookup finds.
    if (!FRelIndex.Pair.contains(Key))
        FRelIndex.Pair.insert(Key, R);
    FRelIndex.Master[R->FMasterTable.toCaseFolded()].append(R);
    FRelIndex.Detail[R->FDetailTable.toCaseFolded()].append(R);
}

const KXPProject::TRelationshipIndex &KXPProject::RelationshipIndex() const
{
    // Built at the first question after a change that dropped it. It holds plain pointers, so an
    // entry must not outlive its relationship.
    if (!FRelIndex.Valid) {
        FRelIndex = TRelationshipIndex();
        FRelIndex.Pair.reserve(qsizetype(FRelationships.size()));
        for (const auto &R : FRelationships)
            IndexRelationship(R.get());
        FRelIndex.Valid = true;
    }
    return FRelIndex;
}

// To be called while R still exists and has the names it was filed under, because these give the
// keys to look in. An index that is not valid needs nothing, as it will be built afresh.
void KXPProject::UnindexRelationship(KXPRelationship *R)
{
    if (!FRelIndex.Valid)
        return;
    const QString M = R->FMasterTable.toCaseFolded(), D = R->FDetailTable.toCaseFolded();
    if (auto It = FRelIndex.Master.find(M); It != FRelIndex.Master.end()) {
        It->removeOne(R);
        // Empty lists are taken out, since DeleteRelationshipsOf takes a present key to mean that
        // the table has relationships.
        if (It->isEmpty())
            FRelIndex.Master.erase(It);
    }
    if (auto It = FRelIndex.Detail.find(D); It != FRelIndex.Detail.end()) {
        It->removeOne(R);
        if (It->isEmpty())
            FRelIndex.Detail.erase(It);
    }
    const QString Key = RelationshipKey(R->FMasterTable, R->FDetailTable);
    if (FRelIndex.Pair.value(Key) == R) {
        // Another relationship of the same two objects (only a damaged file
        // holds one) takes its place.
        FRelIndex.Pair.remove(Key);
        // R has left the master list above, so the search cannot find it again.
        for (KXPRelationship *O : FRelIndex.Master.value(M))
            if (O->FDetailTable.toCaseFolded() == D) {
                FRelIndex.Pair.insert(Key, O);
                break;
            }
    }
}

int KXPProject::RelationshipsRemoved(size_t Before)
{
    const int Removed = int(Before - FRelationships.size());
    if (Removed) {
        DropRelationshipIndex();
        FRelMaxValid = false;
        SetModified(true);
    }
    return Removed;
}

bool KXPRelationship::IsBetween(const QString &Master, const QString &Detail) const
{
    if (FProject)
        return FProject->NamesSameTable(FMasterTable, Master) && FProject->NamesSameTable(FDetailTable, Detail);
    return FMasterTable.compare(Master, Qt::CaseInsensitive) == 0 && FDetailTable.compare(Detail, Qt::CaseInsensitive) == 0;
}

bool KXPRelationship::Involves(const QString &Table) const
{
    if (FProject)
        return FProject->NamesSameTable(FMasterTable, Table) || FProject->NamesSameTable(FDetailTable, Table);
    return FMasterTable.compare(Table, Qt::CaseInsensitive) == 0 || FDetailTable.compare(Table, Qt::CaseInsensitive) == 0;
}

bool KXPProject::TableHasCaseTwin(const QString &Table) const
{
    const KXPDatabase *D = Database();
    // The count includes the table itself, so more than one means a twin.
    return D && !Table.isEmpty() && D->Tables()->CaseTwinCount(Table) > 1;
}

bool KXPProject::FieldHasCaseTwin(const QString &Table, const QString &Field) const
{
    const KXPDatabase *D = Database();
    const KXPTable *T = D && !Field.isEmpty() ? D->Table(Table) : nullptr;
    return T && T->Fields()->CaseTwinCount(Field) > 1;
}

namespace {

// The relationships of the list that name Table, compared as relationships compare.
QList<KXPRelationship *> Naming(const KXPProject &P, QList<KXPRelationship *> L, const QString &Table, bool Master)
{
    L.removeIf([&](const KXPRelationship *R) {
        return !P.NamesSameTable(Master ? R->MasterTable() : R->DetailTable(), Table);
    });
    return L;
}

} // namespace

bool KXPProject::NamesSameTable(const QString &Stored, const QString &Name) const
{
    // With a single table "Orders" a stored "orders" matches it; when a table "orders" exists as
    // well, the two names no longer match.
    if (Stored == Name)
        return true;
    return Stored.compare(Name, Qt::CaseInsensitive) == 0 && !TableHasCaseTwin(Name);
}

KXPRelationship *KXPProject::GetRelationship(const QString &MasterTable, const QString &DetailTable) const
{
    const TRelationshipIndex &I = RelationshipIndex();
    // Pair holds one relationship to a case-folded key, which is enough without twins. With twins
    // the master's list is searched and IsBetween compares the names.
    if (!TableHasCaseTwin(MasterTable) && !TableHasCaseTwin(DetailTable))
        return I.Pair.value(RelationshipKey(MasterTable, DetailTable));
    for (KXPRelationship *R : I.Master.value(MasterTable.toCaseFolded()))
        if (R->IsBetween(MasterTable, DetailTable))
            return R;
    return nullptr;
}

QList<KXPRelationship *> KXPProject::RelationshipsOfMaster(const QString &Table) const
{
    QList<KXPRelationship *> L = RelationshipIndex().Master.value(Table.toCaseFolded());
    return TableHasCaseTwin(Table) ? Naming(*this, L, Table, true) : L;
}

QList<KXPRelationship *> KXPProject::RelationshipsOfDetail(const QString &Table) const
{
    QList<KXPRelationship *> L = RelationshipIndex().Detail.value(Table.toCaseFolded());
    return TableHasCaseTwin(Table) ? Naming(*this, L, Table, false) : L;
}

KXPRelationship *KXPProject::AddRelationship(const QString &MasterTable, const QString &DetailTable)
{
    if (MasterTable.trimmed().isEmpty() || DetailTable.trimmed().isEmpty())
        return KXPSetError(this, QStringLiteral("A relationship needs a master and a detail table.")), nullptr;
    const KXPDatabase *D = Database();
    for (const QString &Name : {MasterTable, DetailTable})
        if (!D || !D->TableExists(Name))
            return KXPSetError(this, QStringLiteral("\"%1\" does not exist.").arg(Name)), nullptr;
    if (GetRelationship(MasterTable, DetailTable))
        return KXPSetError(this, QStringLiteral("\"%1\" and \"%2\" are already related.").arg(MasterTable, DetailTable)), nullptr;
    // The objects' own spelling of their names.
    if (!FRelMaxValid) {
        // Starting from 0 gives the first relationship sequence 1; existing sequences 1 and 4 lead
        // to 5.
        FRelMaxSequence = 0;
        for (const auto &O : FRelationships)
            FRelMaxSequence = std::max(FRelMaxSequence, O->FSequence);
        FRelMaxValid = true;
    }
    KXPRelationship *R = LoadRelationship(D->Table(MasterTable)->Name(), D->Table(DetailTable)->Name());
    // Written directly, because setSequence would discard the maximum that is updated in the same
    // step.
    R->FSequence = ++FRelMaxSequence;
    LastError.clear();
    return R;
}

// Adds without checking names or duplicates, which is left to the caller, as in AddRelationship.
// An index in use is extended instead of being rebuilt.
KXPRelationship *KXPProject::LoadRelationship(const QString &MasterTable, const QString &DetailTable)
{
    FRelationships.push_back(std::make_unique<KXPRelationship>(this, MasterTable, DetailTable));
    KXPRelationship *R = FRelationships.back().get();
    if (FRelIndex.Valid)
        IndexRelationship(R);
    if (FRelMaxValid)
        FRelMaxSequence = std::max(FRelMaxSequence, R->FSequence);
    SetModified(true);
    return R;
}

bool KXPProject::DeleteRelationship(const QString &MasterTable, const QString &DetailTable)
{
    if (KXPRelationship *R = GetRelationship(MasterTable, DetailTable)) {
        const auto It = std::find_if(FRelationships.begin(), FRelationships.end(), [R](const auto &O) { return O.get() == R; });
        // Comes before the erase, since it reads the names of R.
        UnindexRelationship(R);
        // Only a holder of the highest sequence can lower the maximum by leaving.
        if (R->FSequence == FRelMaxSequence)
            FRelMaxValid = false;
        FRelationships.erase(It);
        SetModified(true);
        LastError.clear();
        return true;
    }
    LastError = QStringLiteral("\"%1\" and \"%2\" are not related.").arg(MasterTable, DetailTable);
    return false;
}

int KXPProject::DeleteRelationshipsOf(const QString &Table)
{
    const TRelationshipIndex &I = RelationshipIndex();
    const QString Folded = Table.toCaseFolded();
    // The index ignores letter case, so a table it does not know has nothing to delete, and the
    // full scan is spared.
    if (!I.Master.contains(Folded) && !I.Detail.contains(Folded))
        return 0;
    return DeleteRelationshipsIf([&](const KXPRelationship &R) { return R.Involves(Table); });
}

void KXPProject::ClearRelationships()
{
    if (FRelationships.empty())
        return;
    FRelationships.clear();
    DropRelationshipIndex();
    FRelMaxValid = false;
    SetModified(true);
}

void KXPProject::PrepareRelationshipEdit()
{
    // Equal sequences keep their order in the list, so 7, 0, 0 is renumbered as 1, 2, 3 with the
    // former 7 last.
    std::stable_sort(FRelationships.begin(), FRelationships.end(),
                     [](const auto &A, const auto &B) { return A->FSequence < B->FSequence; });
    DropRelationshipIndex();
    for (size_t i = 0; i < FRelationships.size(); ++i)
        FRelationships[i]->setSequence(int(i) + 1);
    LastError.clear();
}

void KXPProject::RenameTableInRelationships(const QString &OldName, const QString &NewName)
{
    // The index is keyed by the names that change below.
    DropRelationshipIndex();
    for (const auto &R : FRelationships) {
        if (R->FMasterTable.compare(OldName, Qt::CaseInsensitive) == 0)
            R->Set(R->FMasterTable, NewName);
        if (R->FDetailTable.compare(OldName, Qt::CaseInsensitive) == 0)
            R->Set(R->FDetailTable, NewName);
    }
}

void KXPProject::RenameFieldInRelationships(const QString &Table, const QString &OldName, const QString &NewName)
{
    // A pair names the renamed field in its spelling, or in another letter case
    // unless the table holds a field of exactly that other spelling (a twin).
    const KXPTable *T = Database() ? Database()->Table(Table) : nullptr;
    // RenameField calls this after the field has its new name, so ExactItem finds a different
    // field here. With "Id" renamed and a twin "id" in the table, a pair naming "ID" follows and
    // one naming "id" stays.
    const auto Names = [&](const QString &Field) {
        if (Field == OldName)
            return true;
        return Field.compare(OldName, Qt::CaseInsensitive) == 0 && !(T && T->Fields()->ExactItem(Field));
    };
    for (const auto &R : FRelationships) {
        // Both can be true for a table related to itself, so the two sides are tested separately.
        const bool Master = NamesSameTable(R->FMasterTable, Table);
        const bool Detail = NamesSameTable(R->FDetailTable, Table);
        for (auto &P : R->FPairs) {
            if (Master && P.first != NewName && Names(P.first)) {
                P.first = NewName;
                SetModified(true);
            }
            if (Detail && P.second != NewName && Names(P.second)) {
                P.second = NewName;
                SetModified(true);
            }
        }
    }
}

namespace {
using TFieldText = QString (KXPField::*)() const;
using TSetFieldText = void (KXPField::*)(const QString &);
// The settings of a lookup that name a field of the lookup table (besides the
// filter fields of its parent/filter pairs and its auto-fill sources).
constexpr std::pair<TFieldText, TSetFieldText> LookupFieldSettings[] = {
    {&KXPField::FldTagLnkField, &KXPField::setFldTagLnkField},     {&KXPField::FldTagLnkDisplay, &KXPField::setFldTagLnkDisplay},
    {&KXPField::FldTagLnkDisp2, &KXPField::setFldTagLnkDisp2},     {&KXPField::FldTagLnkDisp3, &KXPField::setFldTagLnkDisp3},
    {&KXPField::FldTagLnkDisp4, &KXPField::setFldTagLnkDisp4},     {&KXPField::FldTagLnkOrderBy, &KXPField::setFldTagLnkOrderBy}};

// A list of field names joined by "||" with every OldName made NewName; Changed
// tells whether there was one.
QString RenamedInList(const QString &List, const QString &OldName, const QString &NewName, bool &Changed)
{
    Changed = false;
    // A quick test that may also hit part of a longer name; the split decides. Renaming "Name" to
    // "Title" turns "Name||NameEn" into "Title||NameEn".
    if (!List.contains(OldName))
        return List;
    QStringList Names = List.split(QStringLiteral("||"));
    for (QString &Name : Names)
        if (Name == OldName) {
            Name = NewName;
            Changed = true;
        }
    return Changed ? Names.join(QStringLiteral("||")) : List;
}
} // namespace

void KXPProject::RenameFieldInLookups(const KXPTable &Table, const QString &OldName, const QString &NewName)
{
    KXPDatabase *D = Database();
    if (!D || OldName == NewName)
        return;
    // The getter and setter come as member pointers, so one function serves both auto-fill lists.
    // The setter is called only when a name was replaced.
    const auto FollowList = [&](KXPField &F, TFieldText Get, TSetFieldText Set) {
        bool Changed = false;
        const QString List = RenamedInList((F.*Get)(), OldName, NewName, Changed);
        if (Changed)
            (F.*Set)(List);
    };
    for (const auto &T : *D->Tables())
        for (const auto &F : *T->LoadedFields()) {
            // A field without a lookup table has no lookup (nor pairs) to follow.
            const QString Lookup = F->FldTagLnkTable();
            if (Lookup.isEmpty())
                continue;
            // Tables are compared as objects, so the spelling in the setting does not matter; the
            // field names below must match exactly.
            if (D->Table(Lookup) == &Table) {
                for (const auto &[Get, Set] : LookupFieldSettings)
                    if (((*F).*Get)() == OldName)
                        ((*F).*Set)(NewName);
                for (int N = 1; N <= KXPField::LookupPairCount; ++N)
                    if (F->FldTagLnkFilterField(N) == OldName)
                        F->setFldTagLnkFilterField(N, NewName);
                // The auto-fill sources are fields of the lookup table ...
                FollowList(*F, &KXPField::FldTagLnkAutoFillSource, &KXPField::setFldTagLnkAutoFillSource);
            }
            // ... and its targets fields of the field's own table.
            if (T.get() == &Table)
                FollowList(*F, &KXPField::FldTagLnkAutoFillTarget, &KXPField::setFldTagLnkAutoFillTarget);
            // A pair's parent field is one of its parent table, or of the field's own table.
            for (int N = 1; N <= KXPField::LookupPairCount; ++N) {
                const QString Parent = F->FldTagLnkParentTable(N);
                if (F->FldTagLnkParentField(N) == OldName && (Parent.isEmpty() ? T.get() : D->Table(Parent)) == &Table)
                    F->setFldTagLnkParentField(N, NewName);
            }
        }
}

bool KXPProject::RenameTable(const QString &OldName, const QString &NewName)
{
    KXPDatabase *D = Database();
    if (!D)
        return KXPSetError(this, QStringLiteral("The project has no database.")), false;
    // Comes first because it can refuse; the references below are then untouched.
    if (!D->Tables()->Rename(OldName, NewName))
        return false;
    RenameTableInRelationships(OldName, NewName);
    FExtensionValues.RenameTable(OldName, NewName);
    FLanguage.RenameTable(OldName, NewName);
    FScripts.RenameTable(OldName, NewName);
    // What names the object follows it: dashboards, the charts and fields that
    // drill down into it, and the menu items that open it or one of its charts.
    const auto Same = [&OldName](const QString &Name) { return Name.compare(OldName, Qt::CaseInsensitive) == 0; };
    // A lookup follows when it named the object: by its old name, or in another spelling
    // that finds the object still (a case twin keeps the lookups that name it).
    const KXPTable *Renamed = D->Tables()->ExactItem(NewName);
    // Tables are asked after the rename here: changing "Orders" to "ORDERS" lets "orders" follow,
    // as it still finds the same object.
    const auto NamesRenamed = [&](const QString &Name) {
        return Name == OldName || (Name != NewName && Same(Name) && D->Table(Name) == Renamed);
    };
    for (const auto &T : *D->Tables()) {
        T->RenameInDashboardItems(OldName, NewName);
        for (const auto &F : *T->LoadedFields()) {
            // A field without a lookup table has no lookup (nor pairs) to follow.
            if (F->FldTagLnkTable().isEmpty())
                continue;
            if (NamesRenamed(F->FldTagLnkTable()))
                F->setFldTagLnkTable(NewName);
            for (int N = 1; N <= KXPField::LookupPairCount; ++N)
                if (const QString Name = F->FldTagLnkParentTable(N); !Name.isEmpty() && NamesRenamed(Name))
                    F->setFldTagLnkParentTable(N, NewName);
        }
        for (const auto &C : *T->Charts())
            if (Same(C->DetailReport()))
                C->setDetailReport(NewName);
        for (const auto &F : *T->LoadedFields())
            if (Same(F->FldDrillDownReport()))
                F->setFldDrillDownReport(NewName);
    }
    FMenus.RenameObject(OldName, NewName);
    return true;
}

bool KXPProject::RemoveTable(const QString &Name)
{
    KXPDatabase *D = Database();
    if (!D)
        return KXPSetError(this, QStringLiteral("The project has no database.")), false;
    const KXPTable *T = D->Table(Name);
    if (!T)
        return KXPSetError(this, QStringLiteral("\"%1\" does not exist.").arg(Name)), false;
    // Read while the object exists; T must not be used after Remove.
    const QString Stored = T->Name();
    const bool Report = T->IsReport(), HadCharts = T->Charts()->Count() > 0;
    if (!D->Tables()->Remove(Stored))
        return false;
    ForgetTable(Stored);
    ForgetReferencesTo(Stored, Report, HadCharts);
    // Its code goes too, so that a new object of the name starts without it; a
    // twin of another letter case keeps its own. So do the menu items that open it.
    const bool TwinStays = D->Table(Stored) != nullptr;
    FScripts.RemoveTable(Stored, TwinStays);
    if (!TwinStays)
        FMenus.RemoveObject(Stored);
    return true;
}

// Expects the table to be gone from the collection already, since a table found under the name is
// taken for a twin.
void KXPProject::ForgetReferencesTo(const QString &Name, bool Report, bool HadCharts)
{
    KXPDatabase *D = Database();
    // Only a report is drilled into, and only reports and charts are dashboard
    // items; a case twin left answers to the name and keeps what names it.
    if (!D || (!Report && !HadCharts) || D->Table(Name))
        return;
    const auto Same = [&Name](const QString &Other) { return Other.compare(Name, Qt::CaseInsensitive) == 0; };
    for (const auto &T : *D->Tables()) {
        T->RemoveFromDashboardItems(Name);
        if (!Report)
            continue;
        for (const auto &C : *T->Charts())
            if (Same(C->DetailReport())) {
                // The field lists go with the report name, as they belong to a drill-down that no
                // longer has a target.
                C->setDetailReport(QString());
                C->setDrillDownSourceFields(QString());
                C->setDrillDownTargetFields(QString());
            }
        // The fields of a report drill down into another.
        if (T->IsReport())
            for (const auto &F : *T->LoadedFields())
                if (Same(F->FldDrillDownReport())) {
                    F->setFldDrillDownReport(QString());
                    F->setFldDrillDownSourceFields(QString());
                    F->setFldDrillDownTargetFields(QString());
                }
    }
}

void KXPProject::ForgetTable(const QString &Name)
{
    // Scripts and menu items are not dealt with here; RemoveTable does that itself, as it has to
    // look for a twin first.
    FLanguage.RemoveTable(Name);
    FExtensionValues.RemoveTable(Name);
}

void KXPProject::ForgetField(const QString &Table, const QString &Field)
{
    FLanguage.RemoveField(Table, Field);
    FExtensionValues.RemoveField(Table, Field);
}

bool KXPProject::RenameField(const QString &Table, const QString &OldName, const QString &NewName)
{
    KXPTable *T = Database() ? Database()->Table(Table) : nullptr;
    if (!T)
        return KXPSetError(this, QStringLiteral("\"%1\" does not exist.").arg(Table)), false;
    // What names the field names it as it is spelt, which the caller may not have.
    const KXPField *F = T->Fields()->Item(OldName);
    // Taken before the rename, while F still has its old name. A caller's "total" for a field
    // "Total" gives "Total", the spelling that relationships and lookups are searched for.
    const QString Stored = F ? F->Name() : OldName;
    if (!T->Fields()->Rename(OldName, NewName))
        return false;
    RenameFieldInRelationships(T->Name(), Stored, NewName);
    RenameFieldInLookups(*T, Stored, NewName);
    FLanguage.RenameField(T->Name(), Stored, NewName);
    return true;
}

// ---- chart trendlines and extension properties ----

KXPChartTrendline *KXPChart::AddTrendline()
{
    // The list holds owning pointers, so the returned pointer stays valid when later trendlines
    // make the list grow.
    FTrendlines.push_back(std::make_unique<KXPChartTrendline>(Project()));
    KXPSetModified(Project());
    return FTrendlines.back().get();
}

bool KXPChart::DeleteTrendline(int Index)
{
    if (!Trendlines(Index))
        return Fail(QStringLiteral("There is no trendline %1.").arg(Index));
    FTrendlines.erase(FTrendlines.begin() + (Index - 1));
    KXPSetModified(Project());
    KXPSetError(Project(), QString());
    return true;
}

QString KXPChart::ExtensionProperty(const QString &Extension, const QString &Name) const
{
    // A missing property and an empty one read alike, which fits SetExtensionProperty: it does not
    // keep empty values.
    for (const TExtensionProperty &P : FExtensionProperties)
        if (P.Extension.compare(Extension, Qt::CaseInsensitive) == 0 && P.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return P.Value;
    return {};
}

void KXPChart::SetExtensionProperty(const QString &Extension, const QString &Name, const QString &Value)
{
    for (int i = 0; i < FExtensionProperties.size(); ++i) {
        TExtensionProperty &P = FExtensionProperties[i];
        if (P.Extension.compare(Extension, Qt::CaseInsensitive) != 0 || P.Name.compare(Name, Qt::CaseInsensitive) != 0)
            continue;
        // An empty value removes the property. The return below is needed then, because P is
        // invalid after removeAt and the later entries have shifted.
        if (Value.isEmpty())
            FExtensionProperties.removeAt(i);
        else if (P.Value == Value)
            return;
        else
            P.Value = Value;
        KXPSetModified(Project());
        return;
    }
    if (Value.isEmpty())
        return;
    FExtensionProperties.append({Extension, Name, Value});
    KXPSetModified(Project());
}

void KXPChart::CopyFrom(const KXPChart &Other)
{
    // Without this test the clear below would destroy the trendlines that are to be copied.
    if (&Other == this)
        return;
    CopySettingsFrom(Other);
    FTrendlines.clear();
    for (int i = 1; i <= Other.TrendlineCount(); ++i)
        AddTrendline()->CopySettingsFrom(*Other.Trendlines(i));
    FExtensionProperties = Other.FExtensionProperties;
    KXPSetModified(Project());
}

// ---- dashboard items ----

bool KXPTable::AddDashboardItem(const QString &Name, const QString &ItemType, const QString &TableName,
                                const QString &ChartName, int Width, int Height)
{
    if (TableName.isEmpty())
        return Fail(QStringLiteral("A dashboard item needs an object name."));
    // The type must be spelt exactly: "chart" is refused. Whether the object or the chart exists
    // is not tested here.
    if (ItemType != QLatin1String("Chart") && ItemType != QLatin1String("Table"))
        return Fail(QStringLiteral("\"%1\" is not a dashboard item type.").arg(ItemType));
    FDashboardItems.append({Name, ItemType, TableName, ChartName, Width, Height});
    KXPSetModified(Project());
    KXPSetError(Project(), QString());
    return true;
}

bool KXPTable::DeleteDashboardItem(int Index)
{
    if (!GetDashboardItem(Index))
        return Fail(QStringLiteral("There is no dashboard item %1.").arg(Index));
    FDashboardItems.removeAt(Index - 1);
    KXPSetModified(Project());
    KXPSetError(Project(), QString());
    return true;
}

void KXPTable::RenameInDashboardItems(const QString &OldTable, const QString &NewTable)
{
    // Works on the items of this one table; KXPProject::RenameTable calls it for each table. Items
    // that show a chart of the renamed table change too, since the chart name is not looked at.
    for (KXPDashboardItem &I : FDashboardItems)
        if (I.TableName.compare(OldTable, Qt::CaseInsensitive) == 0) {
            I.TableName = NewTable;
            KXPSetModified(Project());
        }
}

void KXPTable::RemoveFromDashboardItems(const QString &Table, const QString &Chart)
{
    // An empty Chart removes every item of the table, its charts included; with a chart name, the
    // items for its other charts stay.
    const qsizetype Removed = FDashboardItems.removeIf([&](const KXPDashboardItem &I) {
        return I.TableName.compare(Table, Qt::CaseInsensitive) == 0
               && (Chart.isEmpty() || I.ChartName.compare(Chart, Qt::CaseInsensitive) == 0);
    });
    if (Removed > 0)
        KXPSetModified(Project());
}

void KXPTable::RenameChartInDashboardItems(const QString &Table, const QString &OldChart, const QString &NewChart)
{
    // Both names must match, since charts of different tables may share a name.
    for (KXPDashboardItem &I : FDashboardItems)
        if (I.TableName.compare(Table, Qt::CaseInsensitive) == 0 && I.ChartName.compare(OldChart, Qt::CaseInsensitive) == 0) {
            I.ChartName = NewChart;
            KXPSetModified(Project());
        }
}
