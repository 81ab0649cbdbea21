#include "genlib/KXPGenerate.h"
#include "genlib/ParallelFor.h"
#include "genlib/FileSafety.h"
#include "genlib/JsonWriter.h"
#include "genlib/KXP.h"
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStringBuilder>
#include <QTemporaryFile>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <numeric>

// ---- KXPFiles ----

KXPFile *KXPFiles::Item(const QString &Id) const
{
    for (const auto &F : FItems)
        if (F->Id().compare(Id, Qt::CaseInsensitive) == 0)
            return F.get();
    return nullptr;
}

KXPFile *KXPFiles::Add(std::unique_ptr<KXPFile> File)
{
    FItems.push_back(std::move(File));
    return FItems.back().get();
}

// ---- stored choices and names ----

QHash<QString, int> ParseFileOutput(const QString &Text)
{
    QHash<QString, int> Result;
    const QStringList Items = Text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &Item : Items) {
        const int Eq = Item.indexOf(QLatin1Char('='));
        if (Eq <= 0)
            continue;
        bool Ok = false;
        const int Flags = Item.mid(Eq + 1).trimmed().toInt(&Ok);
        if (Ok && Flags >= 0)
            Result.insert(Item.left(Eq).trimmed().toCaseFolded(), Flags);
    }
    return Result;
}

QString GetFileOutput(const KXPTable &Table)
{
    return Table.TblFileOutput();
}

namespace {

// Name with every character but ASCII letters, digits and "_" made "_"; a name
// that is made of those already is not copied.
QString IdText(const QString &Name)
{
    const auto Kept = [](QChar C) { return C.unicode() < 128 && (C.isLetterOrNumber() || C == QLatin1Char('_')); };
    QString Id = Name;
    if (!std::all_of(Name.cbegin(), Name.cend(), Kept))
        for (QChar &C : Id)
            if (!Kept(C))
                C = QLatin1Char('_');
    return Id;
}

// The objects of D in their order.
std::vector<const KXPTable *> TableList(const KXPDatabase &D)
{
    std::vector<const KXPTable *> Tables;
    Tables.reserve(size_t(D.TableCount()));
    for (const auto &T : *D.Tables())
        Tables.push_back(T.get());
    return Tables;
}

} // namespace

namespace {

// IdText of Name, with Prefix in front unless it starts with an ASCII letter.
QString IdStartingWithLetter(const QString &Name, QChar Prefix)
{
    QString Id = IdText(Name);
    if (Id.isEmpty() || !(Id.at(0).unicode() < 128 && Id.at(0).isLetter()))
        Id.prepend(Prefix);
    return Id;
}

} // namespace

QString PageId(const QString &Name)
{
    return IdStartingWithLetter(Name, QLatin1Char('T'));
}

QString TableVar(const KXPTable &Table)
{
    const QString Var = Table.TblVar().trimmed();
    return Var.isEmpty() ? PageId(Table.Name()) : Var;
}

QString FieldVar(const KXPField &Field)
{
    const QString Var = Field.FldVar().trimmed();
    return Var.isEmpty() ? IdStartingWithLetter(Field.Name(), QLatin1Char('_')) : Var;
}

namespace {

// The text of an object's kind, made once for each kind.
const QString &KindText(const KXPTable &T)
{
    static const QString Texts[] = {KXPTableKindText(KXPTableKind::Table), KXPTableKindText(KXPTableKind::View),
                                    KXPTableKindText(KXPTableKind::CustomView), KXPTableKindText(KXPTableKind::Report),
                                    KXPTableKindText(KXPTableKind::LinkTable)};
    static_assert(std::size(Texts) == size_t(KXPTableKind::LinkTable) + 1);
    return Texts[size_t(T.Kind())];
}

// The same in lower case, as the progress lines name kinds.
const QString &KindWord(const KXPTable &T)
{
    static const QString Words[] = {KXPTableKindText(KXPTableKind::Table).toLower(), KXPTableKindText(KXPTableKind::View).toLower(),
                                    KXPTableKindText(KXPTableKind::CustomView).toLower(),
                                    KXPTableKindText(KXPTableKind::Report).toLower(),
                                    KXPTableKindText(KXPTableKind::LinkTable).toLower()};
    return Words[size_t(T.Kind())];
}

bool HasPages(const KXPTable &T)
{
    return T.Kind() == KXPTableKind::Table || T.Kind() == KXPTableKind::View || T.Kind() == KXPTableKind::LinkTable;
}

QString WithSlash(const QString &Folder)
{
    if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')))
        return Folder;
    return Folder + QLatin1Char('/');
}

KXPFile *AddFile(KXPFiles &Files, const QString &Folder, const QString &Id, const QString &RelativePath,
                 const QString &Remark, bool HasHeaderFooter)
{
    auto F = std::make_unique<KXPFile>(Id, RelativePath.mid(RelativePath.lastIndexOf(QLatin1Char('/')) + 1), Remark, HasHeaderFooter);
    F->setOutputPath(Folder.isEmpty() ? QString() : Folder + RelativePath);
    return Files.Add(std::move(F));
}

void ApplyChoices(KXPFiles &Files, const QString &Stored)
{
    if (Stored.isEmpty())
        return;
    const QHash<QString, int> Choices = ParseFileOutput(Stored);
    if (Choices.isEmpty())
        return;
    for (const auto &F : Files) {
        const auto It = Choices.constFind(F->Id().toCaseFolded());
        if (It == Choices.cend())
            continue;
        F->setOutput(*It & 1);
        F->setNoHeaderFooter(F->HasHeaderFooter() && (*It & 2));
    }
}

// A named or project setting read as a Boolean: a bool, a number (0 is false) or
// "True"/"False" in any letter case; anything else gives Default.
bool SettingBool(const QVariant &V, bool Default)
{
    switch (V.typeId()) {
    case QMetaType::Bool: return V.toBool();
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: return V.toDouble() != 0;
    default: break;
    }
    const QString T = V.toString().trimmed();
    if (T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (T.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool Ok = false;
    const double D = T.toDouble(&Ok);
    return Ok ? D != 0 : Default;
}

QJsonValue JsonValue(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Bool: return V.toBool();
    case QMetaType::Int: return V.toInt();
    case QMetaType::LongLong: return double(V.toLongLong());
    case QMetaType::Double: return V.toDouble();
    default: return V.toString();
    }
}

// A setting's value into the script, as JsonValue gives it.
void WriteSettingValue(TJsonWriter &W, const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Bool: W.Value(V.toBool()); break;
    case QMetaType::Int: W.Value(V.toInt()); break;
    case QMetaType::LongLong: W.Value(double(V.toLongLong())); break;
    case QMetaType::Double: W.Value(V.toDouble()); break;
    default: W.Value(V.toString()); break;
    }
}

// The ids of the project's settings in the order of their names, as a JSON
// object keeps its members; worked out once.
const std::vector<int> &ProjectSettingIdsByName()
{
    static const std::vector<int> Ids = [] {
        const KXPSchema &Schema = KXPProject::Settings();
        std::vector<int> Sorted(size_t(Schema.Count()));
        std::iota(Sorted.begin(), Sorted.end(), 0);
        std::stable_sort(Sorted.begin(), Sorted.end(), [&Schema](int A, int B) { return Schema.Def(A).Name < Schema.Def(B).Name; });
        return Sorted;
    }();
    return Ids;
}

// Named settings (which have no type) whose names suggest a secret never enter
// the script; the project's own settings say by their type whether they are one.
bool IsSecretName(const QString &Name)
{
    return Name.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || Name.contains(QLatin1String("secret"), Qt::CaseInsensitive);
}

// The database type as the generator script names it.
QString ScriptDatabaseType(const KXPDatabase &D)
{
    const QString T = (D.Provider().isEmpty() ? D.Type() : D.Provider()).trimmed().toLower();
    if (T.contains(QLatin1String("sqlite")))
        return QStringLiteral("sqlite");
    if (T.contains(QLatin1String("postgres")))
        return QStringLiteral("postgresql");
    if (T.contains(QLatin1String("mysql")) || T.contains(QLatin1String("mariadb")))
        return QStringLiteral("mysql");
    if (T.contains(QLatin1String("sql server")) || T.contains(QLatin1String("mssql")) || T == QLatin1String("sqlserver"))
        return QStringLiteral("sqlserver");
    if (T.contains(QLatin1String("oracle")))
        return QStringLiteral("oracle");
    if (T.contains(QLatin1String("odbc")) || T == QLatin1String("connectionstring"))
        return QStringLiteral("odbc");
    return T;
}

// The project id without the braces of its stored form: the generator takes
// an id that starts with a letter or digit as the generated project's user-secrets id.
QString ScriptProjectId(const QString &Id)
{
    const QString T = Id.trimmed();
    if (T.size() >= 2 && T.startsWith(QLatin1Char('{')) && T.endsWith(QLatin1Char('}')))
        return T.mid(1, T.size() - 2);
    return T;
}

// The settings of a field the script names, read in one pass over the values the
// field keeps (the others are the defaults) instead of a search for each one.
struct TFieldScriptValues {
    bool Add, AddOpt, AutoIncrement, Edit, List, PrimaryKey, Supported, View;
    bool Checked = false;   // a validation setting is set
    qint64 Size;
    const QVariant *Caption, *TypeName, *LinkTable, *Sql;

    // The defaults of every field.
    TFieldScriptValues()
    {
        const KXPSchema &S = KXPField::Settings();
        Add = S.Def(KXPField::sFldAdd).Default.value<bool>();
        AddOpt = S.Def(KXPField::sFldAddOpt).Default.value<bool>();
        AutoIncrement = S.Def(KXPField::sFldAutoIncrement).Default.value<bool>();
        Edit = S.Def(KXPField::sFldEdit).Default.value<bool>();
        List = S.Def(KXPField::sFldList).Default.value<bool>();
        PrimaryKey = S.Def(KXPField::sFldIsPrimaryKey).Default.value<bool>();
        Supported = S.Def(KXPField::sFldSupported).Default.value<bool>();
        View = S.Def(KXPField::sFldView).Default.value<bool>();
        Size = S.Def(KXPField::sFldSize).Default.value<qint64>();
        Caption = &S.Def(KXPField::sFldCaption).Default;
        TypeName = &S.Def(KXPField::sFldTypeName).Default;
        LinkTable = &S.Def(KXPField::sFldTagLnkTable).Default;
        Sql = &S.Def(KXPField::sFldSQL).Default;
        // Were a validation setting on by default, every field would be checked.
        for (const int Id : {KXPField::sFldValidate, KXPField::sFldServerValidateArgs, KXPField::sFldClientValidateArgs,
                             KXPField::sFldMin, KXPField::sFldMax, KXPField::sFldErrMsg, KXPField::sFldRequired,
                             KXPField::sFldDateTimePicker, KXPField::sFldCheckDuplicate}) {
            const QVariant &D = S.Def(Id).Default;
            Checked |= D.typeId() == QMetaType::Bool ? D.toBool() : !D.toString().isEmpty();
        }
    }
    // Those of Field, starting from the defaults.
    TFieldScriptValues(const TFieldScriptValues &Defaults, const KXPField &Field) : TFieldScriptValues(Defaults)
    {
        const KXPValueStore &Stored = Field.StoredValues();
        for (int i = 0, n = Stored.Count(); i < n; ++i) {
            const QVariant &V = Stored.ValueAt(i);
            switch (Stored.IdAt(i)) {
            case KXPField::sFldAdd: Add = V.value<bool>(); break;
            case KXPField::sFldAddOpt: AddOpt = V.value<bool>(); break;
            case KXPField::sFldAutoIncrement: AutoIncrement = V.value<bool>(); break;
            case KXPField::sFldEdit: Edit = V.value<bool>(); break;
            case KXPField::sFldList: List = V.value<bool>(); break;
            case KXPField::sFldIsPrimaryKey: PrimaryKey = V.value<bool>(); break;
            case KXPField::sFldSupported: Supported = V.value<bool>(); break;
            case KXPField::sFldView: View = V.value<bool>(); break;
            case KXPField::sFldSize: Size = V.value<qint64>(); break;
            case KXPField::sFldCaption: Caption = &V; break;
            case KXPField::sFldTypeName: TypeName = &V; break;
            case KXPField::sFldTagLnkTable: LinkTable = &V; break;
            case KXPField::sFldSQL: Sql = &V; break;
            case KXPField::sFldValidate:
            case KXPField::sFldServerValidateArgs:
            case KXPField::sFldClientValidateArgs:
            case KXPField::sFldMin:
            case KXPField::sFldMax:
            case KXPField::sFldErrMsg:
            case KXPField::sFldRequired:
            case KXPField::sFldDateTimePicker:
            case KXPField::sFldCheckDuplicate: Checked = true; break;
            default: break;
            }
        }
    }
    TFieldScriptValues(const TFieldScriptValues &) = default;
};

// Base, or when another took it already (letter case ignored) the first free of
// Base_2, Base_3 ...; the id returned joins Used (case-folded ids).
QString TakeFreeId(const QString &Base, QSet<QString> &Used)
{
    QString Id = Base;
    QString FoldedId = Id.toCaseFolded();
    for (int n = 2; Used.contains(FoldedId); ++n) {
        Id = Base + QLatin1Char('_') + QString::number(n);
        FoldedId = Id.toCaseFolded();
    }
    Used.insert(FoldedId);
    return Id;
}

// A member of Object, when Value is not empty.
void InsertIfAny(QJsonObject &Object, const QString &Key, const QString &Value)
{
    if (!Value.isEmpty())
        Object.insert(Key, Value);
}

// A setting's value that is not a text, as text.
[[gnu::noinline]] QStringView ConvertedText(const QVariant &V, QString &Converted)
{
    Converted = V.toString();
    return Converted;
}

// A text setting's value without a copy when it holds a text (as settings do).
[[gnu::always_inline]] inline QStringView TextOf(const QVariant &V, QString &Converted)
{
    if (V.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString *>(V.constData());
    return ConvertedText(V, Converted);
}

// A hash of a page id that is the same for ids that differ only in letter case.
// Page ids are ASCII: no text is made for it.
size_t FoldedHash(const QString &Id)
{
    size_t Hash = 14695981039346656037ULL;
    for (const QChar C : Id) {
        const char16_t U = C.unicode();
        Hash = (Hash ^ (U >= 'A' && U <= 'Z' ? U + 32 : U)) * 1099511628211ULL;
    }
    return Hash;
}

// The digits of a percentage (0 to 100) in Out; returns them.
QLatin1String PercentDigits(int Percent, char (&Out)[3])
{
    if (Percent >= 100)
        return QLatin1String("100");
    int N = 0;
    if (Percent >= 10)
        Out[N++] = char('0' + Percent / 10);
    Out[N++] = char('0' + Percent % 10);
    return QLatin1String(Out, N);
}

// A summary or crosstab report: one whose fields carry grouping, sorting and summaries.
bool IsGroupingReport(const KXPTable &T)
{
    if (!T.IsReport())
        return false;
    const QString Type = T.TblReportType();
    return Type.compare(QLatin1String("summary"), Qt::CaseInsensitive) == 0
        || Type.compare(QLatin1String("crosstab"), Qt::CaseInsensitive) == 0;
}

// What a summary or crosstab report shows besides its rows.
QJsonObject ReportSettingsOf(const KXPTable &T)
{
    QJsonObject R{{QStringLiteral("rowSum"), T.TblRowSum()},
                  {QStringLiteral("showDetails"), T.TblRptShowDetails()},
                  {QStringLiteral("showEmptyRows"), T.TblShowEmptyRows()},
                  {QStringLiteral("showGrandTotal"), T.TblRptShowGrandTotal()},
                  {QStringLiteral("showPageTotal"), T.TblRptShowPageTotal()},
                  {QStringLiteral("showSummaryView"), T.TblRptShowSummaryView()}};
    if (const QString V = T.TblCrosstabValueFields(); !V.isEmpty())
        R.insert(QStringLiteral("crosstabValueFields"), V);
    if (const QString S = T.TblCrosstabSummaries(); !S.isEmpty())
        R.insert(QStringLiteral("crosstabSummaries"), S);
    return R;
}

// A report field's part in its report (grouping level and interval, sort, summaries,
// crosstab row, column and value, search options); only what is set, empty for a
// field that only shows.
QJsonObject ReportFieldOf(const KXPField &F)
{
    QJsonObject R;
    const auto Int = [&R](const char *Key, int V) {
        if (V != 0)
            R.insert(QLatin1String(Key), V);
    };
    const auto Flag = [&R](const char *Key, bool V) {
        if (V)
            R.insert(QLatin1String(Key), true);
    };
    const auto Text = [&R](const char *Key, const QString &V) { InsertIfAny(R, QLatin1String(Key), V); };
    Int("groupByLevel", F.FldGroupByLevel());
    Text("groupByType", F.FldGroupByType());
    if (const qint64 Interval = F.FldGroupByInterval(); Interval != 0)
        R.insert(QLatin1String("groupByInterval"), Interval);
    Flag("groupSummary", F.FldGroupSummary());
    Int("sortOrder", F.FldSortOrder());
    Text("sortType", F.FldSortType());
    Flag("summarySum", F.FldSummarySum());
    Flag("summaryAvg", F.FldSummaryAvg());
    Flag("summaryMin", F.FldSummaryMin());
    Flag("summaryMax", F.FldSummaryMax());
    Flag("summaryCount", F.FldSummaryCount());
    Flag("summarySkipNull", F.FldSummarySkipNull());
    Int("crosstabRow", F.FldCrosstabRow());
    Int("crosstabColumn", F.FldCrosstabColumn());
    Text("crosstabColumnDateType", F.FldCrosstabColumnDateType());
    Flag("crosstabYearSelect", F.FldCrosstabYearSelect());
    Int("crosstabValue", F.FldCrosstabValue());
    Text("crosstabSummaryType", F.FldCrosstabSummaryType());
    // How the report's search offers the field.
    Flag("delimiterSeparatedValues", F.FldDelimiterSeparatedValues());
    Text("relativeDateOptions", F.FldRelativeDateOptions());
    Text("dateInterval", F.FldDateInterval());
    Text("defaultYear", F.FldDefaultYear());
    Text("defaultQuarter", F.FldDefaultQuarter());
    Text("defaultMonth", F.FldDefaultMonth());
    Text("defaultDay", F.FldDefaultDay());
    return R;
}

} // namespace

// The name of the project file: CsProjName, else the project's name.
QString ProjectFileBaseName(const KXPProject &P)
{
    const QString Name = P.CsProjName().trimmed();
    return Name.isEmpty() ? P.ProjName().trimmed() : Name;
}

// ---- the lists ----

namespace {

// A list that keeps its page id brought up to date: its choices read again
// from the object, and the object's name and kind noted. Only what changed is
// assigned: the kind's text is one string shared by every entry, whose count
// the threads would fight over.
void RefreshKept(const KXPTable &T, KXPFileLists::TEntry &Entry)
{
    for (const auto &F : *Entry.Files) {
        F->setOutput(true);
        F->setNoHeaderFooter(false);
    }
    if (Entry.Name != T.Name())
        Entry.Name = T.Name();
    if (Entry.Kind != KindText(T))
        Entry.Kind = KindText(T);
    ApplyChoices(*Entry.Files, T.TblFileOutput());
}

// Whether two texts are one, looked at without their characters when they
// share them (a name kept from the object it came from).
bool SameText(const QString &A, const QString &B)
{
    return (A.constData() == B.constData() && A.size() == B.size()) || A == B;
}

// The files of an entry, when the list still fits its object (not renamed, nor
// of another kind, since it was made); nullptr otherwise.
const KXPFiles *FittingFiles(const KXPFileLists::TEntry &Entry, const KXPTable &T)
{
    return SameText(Entry.Name, T.Name()) && Entry.Kind == KindText(T) ? Entry.Files.get() : nullptr;
}

} // namespace

bool KXP::UpdateFileLists()
{
    // Generated as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    return BuildFileLists(false);
}

void KXP::FinishFileLists()
{
    if (!FFileLists || FFileLists->Pending.empty())
        return;
    const auto &Order = FFileLists->Order;
    for (size_t i = 0; i < Order.size(); ++i)
        if (FFileLists->Pending[i])
            RefreshKept(*Order[i].first, *Order[i].second);
    FFileLists->Pending.clear();
}

bool KXP::BuildFileLists(bool DeferKept)
{
    // Generated as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    auto L = std::make_unique<KXPFileLists>();
    KXPDatabase *D = Database();
    L->Project = FProject.get();
    L->Database = D;
    const QString Folder = WithSlash(FProject->DestinationFolder().trimmed());
    L->Folder = Folder;
    const bool Lower = FProject->LowercaseFileNames();
    L->Lowercase = Lower;
    // A page's file below Pages/, named in lower case when the project asks for it.
    const auto PageFile = [Lower](const QString &Name) -> QString {
        return QLatin1String("Pages/") % (Lower ? Name.toLower() : Name) % QLatin1String(".cshtml");
    };

    const QString CsProj = ProjectFileBaseName(*FProject);
    AddFile(L->Other, Folder, QStringLiteral("csproj"), (CsProj.isEmpty() ? QStringLiteral("project") : CsProj) + QStringLiteral(".csproj"),
            QStringLiteral("Project file"), false);
    AddFile(L->Other, Folder, QStringLiteral("program"), QStringLiteral("Program.cs"), QStringLiteral("Application start-up"), false);
    AddFile(L->Other, Folder, QStringLiteral("database"), QStringLiteral("Database.cs"), QStringLiteral("Database connection"), false);
    AddFile(L->Other, Folder, QStringLiteral("appsettings"), QStringLiteral("appsettings.json"),
            QStringLiteral("Application settings with the connection string"), false);
    AddFile(L->Other, Folder, QStringLiteral("launchsettings"), QStringLiteral("Properties/launchSettings.json"),
            QStringLiteral("Launch settings of the local test server"), false);
    AddFile(L->Other, Folder, QStringLiteral("index"), QStringLiteral("Pages/Index.cshtml"), QStringLiteral("Start page"), true);
    // Style sheets compiled by the designer from the SCSS sources of its themes.
    AddFile(L->Other, Folder, QStringLiteral("@css"), QStringLiteral("wwwroot/css/site.css"), QStringLiteral("Project style sheet"), false);
    AddFile(L->Other, Folder, QStringLiteral("@bootstrapcss"), QStringLiteral("wwwroot/css/bootstrap.css"),
            QStringLiteral("Bootstrap style sheet"), false);
    AddFile(L->Other, Folder, QStringLiteral("@adminltecss"), QStringLiteral("wwwroot/css/adminlte.css"),
            QStringLiteral("AdminLTE style sheet"), false);
    ApplyChoices(L->Other, FProject->OtherFilesOutput());

    if (D) {
        // The lists of the last refresh are taken over where what they were made
        // from is unchanged (the page id, the object's kind and the folder): a
        // large project then needs no new lists. Their choices are read again.
        std::vector<std::pair<const KXPTable *, KXPFileLists::TEntry *>> Before;
        if (FFileLists && FFileLists->Project == FProject.get() && FFileLists->Database == D && FFileLists->Folder == Folder
            && FFileLists->Lowercase == Lower) {
            L->Tables = std::move(FFileLists->Tables);
            Before = std::move(FFileLists->Order);
        } else
            L->Tables.reserve(size_t(D->TableCount()));
        const std::vector<const KXPTable *> Tables = TableList(*D);
        const int Count = int(Tables.size());
        // An object's list brought up to date, once its page id is final: made
        // anew when its kind or page id changed, else only its choices read again.
        const auto Refresh = [&Folder, &PageFile](const KXPTable &T, const QString &Id, KXPFileLists::TEntry &Entry) {
            // The kind decides whether there are pages; the page id, their names.
            if (Entry.Files && Entry.Kind == KindText(T) && Entry.PageId == Id) {
                RefreshKept(T, Entry);
                return;
            }
            Entry.Files = std::make_unique<KXPFiles>();
            if (HasPages(T))
                AddFile(*Entry.Files, Folder, QStringLiteral("list"), PageFile(Id + QLatin1String("List")),
                        QStringLiteral("List page"), true);
            Entry.PageId = Id;
            RefreshKept(T, Entry);
        };
        // Each object's page id and its list as last made, looked up on several
        // threads, and that list brought up to date at once (in one pass over
        // the objects, which lie apart in memory); a generated object with pages
        // is told apart by its page id in any letter case, which a hash of it
        // shows in one pass.
        // An object's page id: its entry's while its name is unchanged (not
        // copied: a copy writes to the text's count, which another cache line
        // holds), else one made here.
        std::vector<const QString *> Ids(Tables.size());
        std::vector<QString> Made(Tables.size());
        std::vector<char> Numbered(Tables.size());   // generated, with pages
        std::vector<size_t> Folded(Tables.size());
        std::vector<KXPFileLists::TEntry *> Entries(Tables.size());
        std::vector<char> Done(Tables.size());       // its list up to date
        std::vector<char> Charted(Tables.size());    // with charts
        // Deferred, a kept list's choices are read as the script reaches it.
        if (DeferKept)
            L->Pending.assign(Tables.size(), 0);
        ParallelFor(Count, 512, [&](int Begin, int End) {
            for (int i = Begin; i < End; ++i) {
                const KXPTable &T = *Tables[size_t(i)];
                if (size_t(i) < Before.size() && Before[size_t(i)].first == &T) {
                    Entries[size_t(i)] = Before[size_t(i)].second;
                } else {
                    const auto It = L->Tables.find(&T);
                    Entries[size_t(i)] = It == L->Tables.end() ? nullptr : &It->second;
                }
                KXPFileLists::TEntry *Entry = Entries[size_t(i)];
                const QString &Name = T.Name();
                if (Entry && SameText(Entry->IdName, Name) && !Name.isEmpty()) {
                    Ids[size_t(i)] = &Entry->BaseId;
                    Folded[size_t(i)] = Entry->Folded;
                } else {
                    Made[size_t(i)] = PageId(Name);
                    Ids[size_t(i)] = &Made[size_t(i)];
                    Folded[size_t(i)] = FoldedHash(Made[size_t(i)]);
                    if (Entry) {
                        Entry->IdName = Name;
                        Entry->BaseId = Made[size_t(i)];
                        Entry->Folded = Folded[size_t(i)];
                    }
                }
                Numbered[size_t(i)] = T.TblGen() && HasPages(T);
                Charted[size_t(i)] = T.Charts()->Count() > 0;
                // A list that keeps its page id is brought up to date here (or
                // as the script reaches it); one whose page id may change
                // (twins below) waits.
                Done[size_t(i)] = Entry && Entry->Files && SameText(Entry->PageId, *Ids[size_t(i)]) && Entry->Kind == KindText(T);
                if (Done[size_t(i)]) {
                    if (DeferKept)
                        L->Pending[size_t(i)] = 1;
                    else
                        RefreshKept(T, *Entry);
                }
            }
        });
        // The hashes in a table of twice as many slots: one found there already
        // may be a page id taken (or only a hash shared), found out exactly then.
        size_t Size = 16;
        while (Size < Tables.size() * 2)
            Size *= 2;
        std::vector<size_t> Slots(Size, 0);   // 0: free (a hash of 0 is kept as 1)
        bool Twins = false;
        for (int i = 0; i < Count && !Twins; ++i) {
            if (!Numbered[size_t(i)])
                continue;
            const size_t Hash = std::max<size_t>(Folded[size_t(i)], 1);
            size_t Slot = Hash & (Size - 1);
            while (Slots[Slot] && Slots[Slot] != Hash)
                Slot = (Slot + 1) & (Size - 1);
            Twins = Slots[Slot] == Hash;
            Slots[Slot] = Hash;
        }
        if (Twins) {
            // Two of them may share a page id: later ones get "_2", "_3" ...
            QSet<QString> Used; // page ids taken, case-folded
            Used.reserve(Count);
            for (int i = 0; i < Count; ++i) {
                if (!Numbered[size_t(i)])
                    continue;
                const QString Base = *Ids[size_t(i)];
                const QString Id = TakeFreeId(Base, Used);
                if (Id != Base) {
                    Made[size_t(i)] = Id;
                    Ids[size_t(i)] = &Made[size_t(i)];
                    Done[size_t(i)] = false;
                    if (!L->Pending.empty())
                        L->Pending[size_t(i)] = 0;
                }
            }
        }
        // The lists still to bring up to date: those of new objects, and those
        // whose page id is new.
        std::vector<int> Later;
        for (int i = 0; i < Count; ++i) {
            if (!Entries[size_t(i)])
                Entries[size_t(i)] = &L->Tables[Tables[size_t(i)]];
            if (!Done[size_t(i)])
                Later.push_back(i);
        }
        // Those lists, each on the thread of its object.
        ParallelFor(int(Later.size()), 512, [&](int Begin, int End) {
            for (int n = Begin; n < End; ++n) {
                const int i = Later[size_t(n)];
                Refresh(*Tables[size_t(i)], *Ids[size_t(i)], *Entries[size_t(i)]);
            }
        });
        for (int i = 0; i < Count; ++i) {
            if (!Charted[size_t(i)])
                continue;
            // Two charts whose names differ only in what a page name cannot hold
            // ("Revenue (€)", "Revenue ($)") would write one page: later ones get "_2" ...
            QSet<QString> Taken; // chart ids of the object, case-folded
            for (const auto &C : *Tables[size_t(i)]->Charts()) {
                const QString Id = TakeFreeId(IdText(C->Name()), Taken);
                auto ChartFiles = std::make_unique<KXPFiles>();
                AddFile(*ChartFiles, Folder, QStringLiteral("rptchart"),
                        PageFile(QStringLiteral("%1Chart_%2").arg(*Ids[size_t(i)], Id)), QStringLiteral("Chart page"), true);
                ApplyChoices(*ChartFiles, C->OutputSelection());
                L->Charts.emplace(C.get(), std::move(ChartFiles));
            }
        }
        L->Order.reserve(Tables.size());
        for (int i = 0; i < Count; ++i)
            L->Order.emplace_back(Tables[size_t(i)], Entries[size_t(i)]);
        // Objects no longer in the database leave their lists.
        if (L->Tables.size() > size_t(D->TableCount())) {
            QSet<const KXPTable *> Present;
            Present.reserve(D->TableCount());
            for (const auto &T : *D->Tables())
                Present.insert(T.get());
            std::erase_if(L->Tables, [&Present](const auto &E) { return !Present.contains(E.first); });
        }
    }
    FFileLists = std::move(L);
    return Finish({});
}

const KXPFiles *KXP::FindFiles(const KXPTable *Table) const
{
    if (!Table || !FFileLists || FFileLists->Project != FProject.get() || FFileLists->Database != Database())
        return nullptr;
    const auto It = FFileLists->Tables.find(Table);
    return It == FFileLists->Tables.end() ? nullptr : FittingFiles(It->second, *Table);
}

const KXPFiles *KXP::FindChartFiles(const KXPChart *Chart) const
{
    if (!Chart || !FFileLists || FFileLists->Project != FProject.get() || FFileLists->Database != Database())
        return nullptr;
    const auto It = FFileLists->Charts.find(Chart);
    return It == FFileLists->Charts.end() ? nullptr : It->second.get();
}

KXPFiles *KXP::Files(const KXPTable *Table)
{
    if (!Table)
        return nullptr;
    if (!FindFiles(Table))
        UpdateFileLists();
    return const_cast<KXPFiles *>(FindFiles(Table));
}

KXPFiles *KXP::ChartFiles(const KXPChart *Chart)
{
    if (!Chart)
        return nullptr;
    if (!FindChartFiles(Chart))
        UpdateFileLists();
    return const_cast<KXPFiles *>(FindChartFiles(Chart));
}

KXPFiles *KXP::OtherFiles()
{
    if (!FFileLists || FFileLists->Project != FProject.get() || FFileLists->Database != Database())
        UpdateFileLists();
    return &FFileLists->Other;
}

// ---- the generation script ----

QString KXP::WriteGenerationScript(bool RefreshFileLists)
{
    // Generated as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open.")), QString();
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database.")), QString();
    const KXPProject &P = *FProject;
    const QString CsProj = ProjectFileBaseName(P);
    if (CsProj.isEmpty())
        return Finish(QStringLiteral("The project has no name for its project file.")), QString();
    static const QRegularExpression BadName(QStringLiteral("[\\x00-\\x1f\\x7f/\\\\:*?\"<>|]"));
    if (CsProj == QLatin1String(".") || CsProj == QLatin1String("..") || BadName.match(CsProj).hasMatch())
        return Finish(QStringLiteral("\"%1\" cannot be used as the name of the project file.").arg(CsProj)), QString();
    if (P.DestinationFolder().trimmed().isEmpty())
        return Finish(QStringLiteral("The project has no project folder.")), QString();
    if (P.TemplateFile().trimmed().isEmpty())
        return Finish(QStringLiteral("The project has no template file.")), QString();

    Progress(QStringLiteral("Writing generation script..."));
    if (!FScriptBlocks)
        FScriptBlocks = std::make_unique<TJsonBlockPool>();
    const std::vector<const KXPTable *> Tables = TableList(*D);
    const auto SettingsOf = [](const KXPSettingsObject &Obj) {
        QJsonObject Values;
        const KXPSchema &S = Obj.SettingSchema();
        for (int Id = 0; Id < S.Count(); ++Id)
            Values.insert(S.Def(Id).Name, JsonValue(Obj.Value(Id)));
        return Values;
    };
    const int Total = int(Tables.size());
    const TFieldScriptValues FieldDefaults;
    // An object into its writer; called on several threads at once, so it only reads.
    const auto WriteTable = [&](TJsonWriter &W, const KXPTable *T) {
        QString Converted;
        W.BeginObject();
        W.MemberIfAny("caption", T->TblCaption());
        if (T->Charts()->Count() > 0) {
            W.Key("charts");
            W.BeginArray();
            for (const auto &C : *T->Charts()) {
                QJsonObject Chart{{QStringLiteral("name"), C->Name()}, {QStringLiteral("settings"), SettingsOf(*C)}};
                QJsonArray Lines;
                for (int i = 1; i <= C->TrendlineCount(); ++i)
                    Lines.append(SettingsOf(*C->Trendlines(i)));
                if (!Lines.isEmpty())
                    Chart.insert(QStringLiteral("trendlines"), Lines);
                QJsonObject Ext;
                for (const KXPChart::TExtensionProperty &Prop : C->ExtensionProperties()) {
                    QJsonObject E = Ext.value(Prop.Extension).toObject();
                    E.insert(Prop.Name, Prop.Value);
                    Ext.insert(Prop.Extension, E);
                }
                if (!Ext.isEmpty())
                    Chart.insert(QStringLiteral("extensions"), Ext);
                W.Value(QJsonValue(Chart));
            }
            W.EndArray();
        }
        const bool Report = T->IsReport();
        const bool Grouping = IsGroupingReport(*T);
        if (Report && T->DashboardItemCount() > 0) {
            W.Key("dashboardItems");
            W.BeginArray();
            for (int i = 1; i <= T->DashboardItemCount(); ++i) {
                const KXPDashboardItem &I = *T->GetDashboardItem(i);
                W.BeginObject();
                W.MemberIfAny("chart", I.ChartName);
                W.Member("height", I.Height);
                W.Member("name", I.Name);
                W.Member("table", I.TableName);
                W.Member("type", I.ItemType);
                W.Member("width", I.Width);
                W.EndObject();
            }
            W.EndArray();
        }
        if (Report)
            W.MemberIfAny("dashboardType", T->TblDashboardType());
        W.Key("fields");
        W.BeginArray();
        const auto FieldsEnd = T->Fields()->end();
        for (auto It = T->Fields()->begin(); It != FieldsEnd; ++It) {
            const auto &F = *It;
            // The fields lie apart in memory: what the next ones hold is asked for
            // ahead, a step at a time (each step reads what the one before brought),
            // so reading them does not wait on memory: the object four ahead, the
            // entries of its values and its name's text two ahead, the values
            // themselves one ahead.
            if (FieldsEnd - It > 4) {
                const char *Next = reinterpret_cast<const char *>(It[4].get());
                __builtin_prefetch(Next);
                __builtin_prefetch(Next + 64);
            }
            if (FieldsEnd - It > 2) {
                It[2]->StoredValues().PrefetchEntries();
                __builtin_prefetch(It[2]->Name().constData());
            }
            if (FieldsEnd - It > 1)
                It[1]->StoredValues().PrefetchValues();
            const TFieldScriptValues V(FieldDefaults, *F);
            // A field of a type the project cannot use is on no page.
            W.BeginObject();
            W.Member("add", V.Add && V.Supported);
            if (V.AddOpt)
                W.Member("addOption", true);
            W.Member("autoIncrement", V.AutoIncrement);
            if (const QStringView Caption = TextOf(*V.Caption, Converted); !Caption.isEmpty())
                W.Member("caption", Caption);
            W.Member("edit", V.Edit && V.Supported);
            // A custom field is no column of the object: the page selects its expression.
            if (const QStringView Sql = TextOf(*V.Sql, Converted); !Sql.isEmpty() && !Sql.trimmed().isEmpty())
                W.Member("expression", Sql);
            W.Member("list", V.List && V.Supported);
            if (!TextOf(*V.LinkTable, Converted).isEmpty()) {
                // The lookup: where the field's options come from and how they are chosen.
                QJsonArray Display, Parents;
                for (const QString &Disp : {F->FldTagLnkDisplay(), F->FldTagLnkDisp2(), F->FldTagLnkDisp3(), F->FldTagLnkDisp4()})
                    if (!Disp.isEmpty())
                        Display.append(Disp);
                for (int N = 1; N <= KXPField::LookupPairCount; ++N) {
                    const QString Pt = F->FldTagLnkParentTable(N);
                    const QString Pf = F->FldTagLnkParentField(N);
                    const QString Ff = F->FldTagLnkFilterField(N);
                    if (!Pf.isEmpty() || !Ff.isEmpty())
                        Parents.append(QJsonObject{{QStringLiteral("table"), Pt}, {QStringLiteral("field"), Pf},
                                                   {QStringLiteral("filterField"), Ff}});
                }
                QJsonObject L{{QStringLiteral("table"), F->FldTagLnkTable()},
                              {QStringLiteral("linkField"), F->FldTagLnkField()},
                              {QStringLiteral("displayFields"), Display},
                              {QStringLiteral("parents"), Parents},
                              {QStringLiteral("distinct"), F->FldTagLnkDistinct()},
                              {QStringLiteral("allowAdd"), F->FldTagLnkAllowAdd()},
                              {QStringLiteral("autoFill"), F->FldTagLnkAutoFill()},
                              {QStringLiteral("allowSort"), F->FldTagLnkAllowSort()},
                              {QStringLiteral("allowSearch"), F->FldTagLnkAllowSearch()}};
                InsertIfAny(L, QStringLiteral("orderBy"), F->FldTagLnkOrderBy());
                InsertIfAny(L, QStringLiteral("orderType"), F->FldTagLnkOrderType());
                InsertIfAny(L, QStringLiteral("filter"), F->FldTagLnkFilter());
                InsertIfAny(L, QStringLiteral("autoFillSource"), F->FldTagLnkAutoFillSource());
                InsertIfAny(L, QStringLiteral("autoFillTarget"), F->FldTagLnkAutoFillTarget());
                W.Key("lookup");
                W.Value(QJsonValue(L));
            }
            W.Member("name", F->Name());
            W.Member("primaryKey", V.PrimaryKey);
            if (Grouping)
                if (const QJsonObject R = ReportFieldOf(*F); !R.isEmpty()) {
                    W.Key("report");
                    W.Value(QJsonValue(R));
                }
            W.Member("size", V.Size);
            W.Member("type", TextOf(*V.TypeName, Converted));
            // How the field's input is checked, only what is set; the texts as typed.
            if (V.Checked) {
                QJsonObject Check;
                InsertIfAny(Check, QStringLiteral("validate"), F->FldValidate());
                InsertIfAny(Check, QStringLiteral("serverArgs"), F->FldServerValidateArgs());
                InsertIfAny(Check, QStringLiteral("clientArgs"), F->FldClientValidateArgs());
                InsertIfAny(Check, QStringLiteral("min"), F->FldMin());
                InsertIfAny(Check, QStringLiteral("max"), F->FldMax());
                InsertIfAny(Check, QStringLiteral("errorMessage"), F->FldErrMsg());
                if (F->FldRequired())
                    Check.insert(QStringLiteral("required"), true);
                if (F->FldDateTimePicker())
                    Check.insert(QStringLiteral("dateTimePicker"), true);
                if (F->FldCheckDuplicate())
                    Check.insert(QStringLiteral("checkDuplicate"), true);
                if (!Check.isEmpty()) {
                    W.Key("validation");
                    W.Value(QJsonValue(Check));
                }
            }
            W.Member("view", V.View && V.Supported);
            W.EndObject();
        }
        W.EndArray();
        // A table or view the database cannot read (a view naming a dropped
        // table) gets no pages: they would fail on every request.
        const bool Unreadable = (T->Kind() == KXPTableKind::Table || T->Kind() == KXPTableKind::View) && !T->TblError().isEmpty();
        W.Member("generate", T->TblGen() && !Unreadable);
        const bool Link = T->Kind() == KXPTableKind::LinkTable;
        if (Link)
            if (const KXPDatabase *L = P.LinkDatabases().ItemById(T->TblLinkDatabaseId()))
                W.MemberIfAny("linkDatabase", L->Var());
        W.Member("name", T->Name());
        if (Report) {
            if (Grouping) {
                W.Key("reportSettings");
                W.Value(QJsonValue(ReportSettingsOf(*T)));
            }
            W.MemberIfAny("reportSourceTable", T->TblReportSourceTable());
            W.MemberIfAny("reportType", T->TblReportType());
        }
        W.MemberIfAny("schema", T->TblSchema());
        // Who may do what with the object: the masks of the anonymous user, of
        // each static level and of the owner's user id (each setting read once).
        const QString Levels = T->TblSecurity(), UserIdField = T->TblUserIDField();
        const auto AnonymousAllow = T->TblAnonymousAllow(), UserIdAllow = T->TblUserIDAllow();
        const bool PermissionSetup = T->TblPermissionSetup();
        if (!Levels.isEmpty() || AnonymousAllow != 0 || !UserIdField.isEmpty() || UserIdAllow != 0 || PermissionSetup) {
            W.Key("security");
            W.BeginObject();
            W.Member("anonymousAllow", AnonymousAllow);
            W.MemberIfAny("levels", Levels);
            W.Member("permissionSetup", PermissionSetup);
            W.Member("userIdAllow", UserIdAllow);
            W.MemberIfAny("userIdField", UserIdField);
            W.EndObject();
        }
        if (Link)
            W.MemberIfAny("sourceTable", T->TblLinkSourceTable().isEmpty() ? T->Name() : T->TblLinkSourceTable());
        W.Member("type", KindText(*T));
        W.EndObject();
    };
    // The progress line of each object, made as it is formatted (a note of its
    // part) and given out once it is written.
    const bool Progressing = bool(FProgress);
    const auto ProgressLine = [&](TJsonWriter &Part, int Index) {
        const KXPTable &T = *Tables[size_t(Index)];
        if (!Progressing || !T.TblGen())
            return;
        // Made in one piece: "Processing <kind> <name> " and the percentage in green.
        char Digits[3];
        Part.Note(QLatin1String("Processing ") % KindWord(T) % QLatin1Char(' ') % T.Name() % QLatin1String(" \x1b[32m")
                  % PercentDigits(Total ? (Index + 1) * 100 / Total : 100, Digits) % QLatin1String("%\x1b[0m"));
    };
    // The objects are formatted on several threads from here on, while what goes
    // before them is written, and written in their order, a run of objects at a
    // time: enough runs to share among the threads, each of about as many fields
    // as 64 objects of 20 (some 500 KB), so the runs formatted ahead of the
    // writing hold a few MB however wide the objects are. The width is judged
    // from a sample of the objects. They sit two levels deep (the script's
    // object, its array "tables").
    qint64 SampledFields = 0, Sampled = 0;
    for (int i = 0; i < Total; i += std::max(1, Total / 256), ++Sampled)
        SampledFields += Tables[size_t(i)]->Fields()->Count() + 1;
    const qint64 FieldsARun = 64 * 20;
    const int RunSize = std::min(std::clamp(Total / 32, 4, 64),
                                 int(std::max<qint64>(1, FieldsARun * Sampled / std::max<qint64>(1, SampledFields))));
    TJsonParallelValues TablesValues(*FScriptBlocks, 2, Total, RunSize, [&](TJsonWriter &Part, int Index) {
        WriteTable(Part, Tables[size_t(Index)]);
        ProgressLine(Part, Index);
    });

    // The objects come first in the script's object, so their bytes go to the
    // file from the start, while the members after them (the output-file lists
    // brought up to date for them among others) are formatted on threads of
    // their own. Those members follow in the order of their names; a reader
    // takes every member by its name.
    const bool Refreshing = RefreshFileLists || !FFileLists || FFileLists->Project != FProject.get() || FFileLists->Database != D;
    const bool GenAll = SettingBool(GetSetting(QStringLiteral("GenAll")), false);
    std::atomic<bool> Stale = false;
    TJsonWriter OthersBefore(*FScriptBlocks, 1), OthersFiles(*FScriptBlocks, 1), OthersAfter(*FScriptBlocks, 1);
    // The members that go before "files" into W, or (After) those after it.
    const auto WriteRest = [&](TJsonWriter &W, bool After) {
        // User code: events and client scripts, and the custom templates apart.
        const auto WriteScripts = [&](bool Custom) {
            W.BeginArray();
            for (const auto &S : *P.Scripts()) {
                if (S->IsCustomTemplate() != Custom)
                    continue;
                const KXPScriptKey &K = S->Key();
                W.BeginObject();
                W.Member("code", S->Code());
                W.Member("codeType", K.CodeType);
                W.MemberIfAny("field", K.FieldName);
                W.MemberIfAny("id", K.ScriptID);
                W.Member("language", K.Language);
                W.Member("name", K.Name);
                W.MemberIfAny("table", K.TableName);
                W.Member("type", K.ScriptType);
                W.EndObject();
            }
            W.EndArray();
        };
        if (!After) {
            W.Key("customScripts");
            WriteScripts(true);

            W.Key("database");
            W.BeginObject();
            {
                const QString Type = ScriptDatabaseType(*D);
                const bool Odbc = Type == QLatin1String("odbc");
                if (Odbc)
                    W.MemberIfAny("connectionString", D->ConnectionString());
                W.MemberIfAny("database", D->DatabaseName());
                // The data source (or the free connection string, which never holds the
                // password) and the identifier quotes of the database.
                if (Odbc)
                    W.MemberIfAny("dsn", D->Name());
                W.MemberIfAny("host", D->Host());
                W.MemberIfAny("path", D->PhysicalPath().isEmpty() ? D->Path() : D->PhysicalPath());
                if (D->Port() > 0)
                    W.Member("port", D->Port());
                if (Odbc) {
                    W.Member("quoteEnd", D->QuoteEnd());
                    W.Member("quoteStart", D->QuoteStart());
                }
                W.MemberIfAny("schema", D->Schema().isEmpty() ? D->PostgreSqlSchema() : D->Schema());
                // The user levels: the static ones with their default masks, the user id
                // fields and the tables that hold the levels when they are dynamic.
                W.Key("security");
                W.BeginObject();
                W.MemberIfAny("defaultUserLevels", D->DefaultUserLevels());
                W.MemberIfAny("parentUserIdField", D->ParentUserIdField());
                W.MemberIfAny("permissionField", D->PermissionField());
                W.MemberIfAny("permissionTableNameField", D->PermissionTableNameField());
                W.MemberIfAny("permissionUserLevelField", D->PermissionUserLevelField());
                W.MemberIfAny("profileField", D->ProfileField());
                W.Member("useDynamicUserLevel", D->UseDynamicUserLevel());
                W.MemberIfAny("userIdField", D->UserIdField());
                W.MemberIfAny("userLevelField", D->UserLevelField());
                W.MemberIfAny("userLevelIdField", D->UserLevelIdField());
                W.MemberIfAny("userLevelNameField", D->UserLevelNameField());
                W.MemberIfAny("userLevelPermissionTable", D->UserLevelPermissionTable());
                W.MemberIfAny("userLevelTable", D->UserLevelTable());
                W.EndObject();
                W.Member("type", Type);
                W.MemberIfAny("user", D->User());
            }
            W.EndObject();

            // The extensions of the site and the values of their settings for the project
            // (no table), each table (no field) and each field.
            if (P.ExtensionValues()->Count() > 0) {
                W.Key("extensionValues");
                W.BeginArray();
                for (const KXPExtensionValue &V : P.ExtensionValues()->Values()) {
                    W.BeginObject();
                    W.Member("extension", V.Extension);
                    W.MemberIfAny("field", V.Field);
                    W.Member("name", V.Name);
                    W.MemberIfAny("table", V.Table);
                    W.Key("value");
                    W.Value(JsonValue(V.Value));
                    W.EndObject();
                }
                W.EndArray();
            }
            if (P.Extensions()->Count() > 0) {
                W.Key("extensions");
                W.BeginArray();
                for (const auto &E : *P.Extensions()) {
                    W.BeginObject();
                    W.Member("enabled", E->Enabled());
                    W.Member("file", E->File());
                    W.Member("name", E->Name());
                    W.Member("xmlFile", E->XmlFile());
                    W.EndObject();
                }
                W.EndArray();
            }
            return;
        }

        // The linked databases, by their variable names; passwords never leave the program.
        W.Key("linkDatabases");
        W.BeginArray();
        const KXPLinkDatabases Links = P.LinkDatabases();
        for (int i = 1; i <= Links.Count(); ++i) {
            const KXPDatabase *L = Links.Item(i);
            W.BeginObject();
            W.MemberIfAny("database", L->DatabaseName().isEmpty() ? L->Name() : L->DatabaseName());
            W.MemberIfAny("host", L->Host());
            W.MemberIfAny("path", L->PhysicalPath().isEmpty() ? L->Path() : L->PhysicalPath());
            if (L->Port() > 0)
                W.Member("port", L->Port());
            // A data source's names take the quotes its driver named.
            if (ScriptDatabaseType(*L) == QLatin1String("odbc")) {
                W.Member("quoteEnd", L->QuoteEnd());
                W.Member("quoteStart", L->QuoteStart());
            }
            W.MemberIfAny("schema", L->Schema());
            W.Member("type", ScriptDatabaseType(*L));
            W.MemberIfAny("user", L->User());
            W.Member("var", L->Var());
            W.EndObject();
        }
        W.EndArray();

        // The menu of the site as the menu editor left it, in the project's order.
        if (const KXPMenus &Menus = *P.Menus(); Menus.Count() > 0) {
            W.Key("menus");
            W.BeginArray();
            for (const KXPMenuItem &M : Menus.Items()) {
                W.BeginObject();
                W.Member("anonymous", M.Anonymous);
                W.Member("customUrl", M.CustomUrl);
                W.Member("displayOrder", M.DisplayOrder);
                W.MemberIfAny("extUrl", M.ExtUrl);
                W.Member("group", M.Group);
                W.MemberIfAny("iconClass", M.IconClass);
                W.Member("id", M.Id);
                W.Member("level", M.Level);
                W.Member("navbar", M.Navbar);
                W.Member("parentId", M.ParentId);
                W.MemberIfAny("security", M.Security);
                W.Member("show", M.Show);
                W.MemberIfAny("source", M.Source);
                W.Member("text", M.Text);
                W.MemberIfAny("type", M.Type);
                W.MemberIfAny("url", M.Url);
                W.EndObject();
            }
            W.EndArray();
        }

        // The translations of the project's texts, each for one language.
        if (const KXPLanguage &Language = *P.Language(); Language.Count() > 0) {
            W.Key("phrases");
            W.BeginArray();
            for (const KXPPhrase &Phrase : Language.Phrases()) {
                W.BeginObject();
                W.MemberIfAny("item", Phrase.Item);
                W.Member("kind", KXPPhraseKindText(Phrase.Kind));
                W.Member("lang", Phrase.LangId);
                W.MemberIfAny("object", Phrase.Object);
                W.Member("property", Phrase.Property);
                W.Member("text", Phrase.Text);
                W.EndObject();
            }
            W.EndArray();
        }

        {
            // The settings by name, as a JSON object orders them; a named setting
            // takes the place of one of the schema with its name.
            const KXPSchema &Schema = KXPProject::Settings();
            const std::vector<int> &Ids = ProjectSettingIdsByName();
            QStringList Named = P.NamedSettingNames();
            Named.removeIf(IsSecretName);
            std::sort(Named.begin(), Named.end());
            W.Key("project");
            W.BeginObject();
            W.Member("csProjName", CsProj);
            W.Member("destinationFolder", P.DestinationFolder().trimmed());
            W.Member("id", ScriptProjectId(P.ProjID()));
            W.Member("name", P.ProjName());
            W.Key("settings");
            W.BeginObject();
            auto NextNamed = Named.cbegin();
            const auto WriteNamedBefore = [&](const QString *Name) {
                for (; NextNamed != Named.cend() && (!Name || *NextNamed < *Name); ++NextNamed) {
                    W.Key(*NextNamed);
                    WriteSettingValue(W, P.NamedSetting(*NextNamed));
                }
            };
            for (const int Id : Ids) {
                const KXPSettingDef &Def = Schema.Def(Id);
                WriteNamedBefore(&Def.Name);
                if (Def.Type == KXPType::Secret || (NextNamed != Named.cend() && *NextNamed == Def.Name))
                    continue;
                W.Key(Def.Name);
                WriteSettingValue(W, P.Value(Id));
            }
            WriteNamedBefore(nullptr);
            W.EndObject();
            // The package where the designer found it: a name relative to the designer's
            // working folder goes by its full path, as the generator runs in another.
            W.Member("templateFile", QFileInfo(P.TemplateFile().trimmed()).absoluteFilePath());
            W.EndObject();
        }

        W.Key("scripts");
        WriteScripts(false);
        W.Member("version", 1);
    };
    // The "files" member into W.
    const auto WriteLists = [&](TJsonWriter &W) {
        // Refreshed here, the lists of objects that keep their page ids have their
        // choices read again as the "files" member reaches them, while their memory
        // is read for it anyway; those it does not reach are read when it ends.
        if (Refreshing)
            BuildFileLists(true);
        const auto FinishLists = qScopeGuard([this] { FinishFileLists(); });
        const auto WriteFiles = [&](TJsonWriter &W, const KXPFiles *Files, const QString &Group, const QString &Chart) {
            for (const auto &F : *Files) {
                W.BeginObject();
                W.MemberIfAny("chart", Chart);
                W.Member("group", Group);
                W.Member("name", F->Id());
                if (F->HasHeaderFooter())
                    W.Member("noHeaderFooter", !GenAll && F->NoHeaderFooter());
                W.Member("selected", GenAll || F->Output());
                W.EndObject();
            }
        };
        W.Key("files");
        W.BeginArray();
        WriteFiles(W, &FFileLists->Other, QStringLiteral("OTHER"), QString());
        // Those of the objects. An object whose list no longer fits it (renamed
        // since the lists were made) has the script written again on fresh lists.
        const auto &Order = FFileLists->Order;
        char *const Pending = FFileLists->Pending.empty() ? nullptr : FFileLists->Pending.data();
        // The objects and their lists lie apart in memory: what the next ones hold
        // is asked for ahead, a step at a time (each step reads what the one before
        // brought): the object and its list's entry eight ahead, the object's name
        // and stored values and the entry's list four ahead, the list's files two
        // ahead, the first file one ahead.
        const auto PrefetchFilesAhead = [&](int Index) {
            const size_t Count = std::min(Tables.size(), Order.size());
            if (const size_t I = size_t(Index) + 8; I < Count) {
                __builtin_prefetch(Tables[I]);
                __builtin_prefetch(Order[I].second);
            }
            if (const size_t I = size_t(Index) + 4; I < Count) {
                __builtin_prefetch(Tables[I]->Name().constData());
                if (Pending)
                    Tables[I]->StoredValues().PrefetchEntries();
                __builtin_prefetch(Order[I].second->Files.get());
            }
            if (const size_t I = size_t(Index) + 2; I < Count)
                if (const KXPFiles *F = Order[I].second->Files.get())
                    F->PrefetchItems();
            if (const size_t I = size_t(Index) + 1; I < Count)
                if (const KXPFiles *F = Order[I].second->Files.get(); F && F->Count() > 0)
                    __builtin_prefetch(F->ItemAt(1));
        };
        for (int Index = 0; Index < int(Tables.size()) && !Stale; ++Index) {
            PrefetchFilesAhead(Index);
            const KXPTable &T = *Tables[size_t(Index)];
            const KXPFiles *Files = nullptr;
            if (size_t(Index) < Order.size() && Order[size_t(Index)].first == &T) {
                KXPFileLists::TEntry &Entry = *Order[size_t(Index)].second;
                if (Pending && Pending[size_t(Index)]) {
                    RefreshKept(T, Entry);
                    Pending[size_t(Index)] = 0;
                }
                Files = FittingFiles(Entry, T);
            } else {
                Files = FindFiles(&T);
            }
            if (!Files) {
                Stale = true;
                break;
            }
            WriteFiles(W, Files, T.Name(), QString());
            for (const auto &C : *T.Charts()) {
                const KXPFiles *Charts = FindChartFiles(C.get());
                if (!Charts)
                    Stale = true;
                else
                    WriteFiles(W, Charts, T.Name(), C->Name());
            }
        }
        W.EndArray();
    };
    // They take longer than the objects' first runs take to format (much
    // longer with the lists brought up to date for them, and at 10,000 objects
    // even without): on threads of the pool, when one is free and begins them
    // before the objects are written, so the writing of the objects does not
    // wait for them. Else here, while the objects' first runs are formatted.
    // They are two tasks, side by side: the lists and their member, and the
    // other members (a project's menu, translations and extension values can
    // be as long as the lists). Whichever begins a task first formats it; a
    // thread that comes later leaves it alone (it uses nothing but Taken until
    // it has it).
    struct TOthersTask {
        std::function<void()> Run;
        std::shared_ptr<std::atomic<bool>> Taken = std::make_shared<std::atomic<bool>>(false);
        std::promise<void> Written;
        std::future<void> Done = Written.get_future();
    };
    std::array<TOthersTask, 2> OthersTasks;
    OthersTasks[0].Run = [&] { WriteLists(OthersFiles); };
    OthersTasks[1].Run = [&] {
        WriteRest(OthersBefore, false);
        WriteRest(OthersAfter, true);
    };
    for (TOthersTask &Task : OthersTasks)
        StartOnHelper(*QThreadPool::globalInstance(), [Taken = Task.Taken, &Task] {
            if (Taken->exchange(true))
                return;
            Task.Run();
            Task.Written.set_value();
        });
    // The members after the objects formatted here, those no thread began.
    const auto FormatOthersHere = [&] {
        for (TOthersTask &Task : OthersTasks)
            if (!Task.Taken->exchange(true)) {
                Task.Run();
                Task.Written.set_value();
            }
    };
    // They are formatted by now: here, when no thread began them, else waited
    // for. Nothing a thread uses goes before it is done, nor does it begin
    // after.
    const auto SettleOthers = [&] {
        FormatOthersHere();
        for (TOthersTask &Task : OthersTasks)
            Task.Done.wait();
    };
    const auto OthersSettled = qScopeGuard(SettleOthers);

    QTemporaryFile File(QDir(QDir::tempPath()).filePath(QStringLiteral("velobrix-script-XXXXXX.json")));
    File.setAutoRemove(false);
    if (!File.open()) {
        SettleOthers();
        return Finish(QStringLiteral("Cannot create the generation script: %1").arg(File.errorString())), QString();
    }
    const QString Path = File.fileName();
    // What was written of the script is not left behind.
    const auto Discard = [&] {
        File.close();
        FileSafety::RemoveBelow(QDir::tempPath(), Path);
    };
    const auto Fail = [&](const QString &Error) {
        SettleOthers();
        Discard();
        Finish(Error);
        return QString();
    };

    // The script is written as it is produced, so no document of the whole
    // project is built.
    TJsonWriter W(File);
    const auto WriteFailed = [&] {
        return Fail(QStringLiteral("Cannot write the generation script %1: %2").arg(Path, W.Failed() ? W.ErrorString() : File.errorString()));
    };
    W.BeginObject();
    W.Key("tables");
    W.BeginArray();
    if (FAborted)
        return Fail(QStringLiteral("Generation aborted by user."));
    // A thread of the pool is slow to wake on a busy machine: when none has
    // begun the members after the objects by now, they are formatted here,
    // while the objects are being formatted for their writing; else they are
    // left to it.
    FormatOthersHere();
    const bool AllWritten = TablesValues.WriteTo(
        W,
        [&](int, QString &Line) {
            if (!Line.isEmpty())
                Progress(std::move(Line));
        },
        [this, &Stale] { return bool(FAborted) || Stale.load(std::memory_order_relaxed); });
    SettleOthers();
    if (Stale) {
        if (RefreshFileLists)
            return Fail(QStringLiteral("The output-file lists do not fit the project."));
        Discard();
        return WriteGenerationScript(true);
    }
    if (!AllWritten) {
        if (W.Failed())
            return WriteFailed();
        return Fail(QStringLiteral("Generation aborted by user."));
    }
    W.EndArray();
    if (!W.WritePart(OthersBefore) || !W.WritePart(OthersFiles) || !W.WritePart(OthersAfter))
        return WriteFailed();
    W.EndObject();

    if (!(W.Flush() && File.flush()))
        return WriteFailed();
    File.close();
    Progress(QStringLiteral("Generation script written: %1 object(s).").arg(Total));
    Finish({});
    return Path;
}
