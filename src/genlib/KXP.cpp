#include "genlib/KXP.h"
#include "genlib/EngineStatement.h"
#include "genlib/FileSafety.h"
#include "genlib/JsonWriter.h"
#include "genlib/KXPGenerate.h"
#include "genlib/KXPMenus.h"
#include "genlib/KXPProjectFile.h"
#include "genlib/KXPReportProject.h"
#include "genlib/KXPSecret.h"
#include "genlib/KXPSync.h"
#include "genlib/ParallelFor.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/DbConnect.h"
#include <QDir>
#include <QSaveFile>
#include <QFile>
#include <QSet>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>
#include <unordered_map>

namespace {
void UseDialectQuotes(KXPProject &P);
}

KXP::KXP() : FProject(std::make_unique<KXPProject>())
{
    AttachLoader(*FProject);
}

void KXP::AttachLoader(KXPProject &Project)
{
    Project.SetTableLoader([this](KXPTable &Table, QString &Error) { return ReadObjectFields(Table, Error); });
    Project.SetTableReader([this](KXPTable &Table, QString &Error) { return ReadTableFields(Table, Error); });
}

KXP::~KXP()
{
    DiscardSyncReport();
}

void KXP::DiscardSyncReport()
{
    if (!FProject || FProject->SyncReportFile.isEmpty())
        return;
    // Only a report this library wrote, in the temporary folder, is removed.
    FileSafety::RemoveBelow(QDir::tempPath(), FProject->SyncReportFile);
    FProject->SyncReportFile.clear();
}

bool KXP::Finish(const QString &Error)
{
    LastError = Error;
    FProject->LastError = Error;
    return Error.isEmpty();
}

void KXP::Progress(const QString &Text) const
{
    if (FProgress)
        FProgress(Text);
}

QString KXP::ConfigFolder() const
{
    if (!FConfigFolder.isEmpty())
        return FConfigFolder;
    const QString Env = qEnvironmentVariable("VBX_CONFIG_DIR");
    return !Env.isEmpty() ? Env : QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void KXP::SetConfigFolder(const QString &Folder)
{
    FConfigFolder = Folder;
    FSecrets.reset();
}

QString KXP::DefaultsFile() const
{
    return QDir(ConfigFolder()).filePath(QStringLiteral("default-project.kxz"));
}

const KXPSecretBox &KXP::Secrets() const
{
    if (!FSecrets)
        FSecrets = std::make_unique<KXPSecretBox>(QDir(ConfigFolder()).filePath(QStringLiteral("project.key")));
    return *FSecrets;
}

// ---- project lifecycle ----

std::unique_ptr<KXPProject> KXP::MakeNewProject(const QString &Name) const
{
    QString Ignored; // a broken defaults file gives the built-in defaults
    std::unique_ptr<KXPProject> P;
    if (QFileInfo::exists(DefaultsFile()))
        P = KXPProjectFile::Load(DefaultsFile(), Secrets(), Ignored);
    if (!P)
        P = std::make_unique<KXPProject>();
    P->Databases()->Clear();
    P->setProjName(Name);
    P->setProjID(QUuid::createUuid().toString(QUuid::WithBraces));
    P->SetFileName(QString());
    P->SetModified(false);
    return P;
}

bool KXP::IsReportProjectFile(const QString &FileName)
{
    const QString Ext = QFileInfo(FileName).suffix().toLower();
    return Ext == QLatin1String("tkw") || Ext == QLatin1String("ovq") || Ext == QLatin1String("qzx");
}

bool KXP::NewProject(const QString &Name)
{
    std::unique_ptr<KXPProject> P = MakeNewProject(Name);
    DiscardSyncReport();
    FProject = std::move(P);
    AttachLoader(*FProject);
    FProjectOpen = true;
    FDiskState = {};   // a new project has no file of its own yet
    return Finish({});
}

bool KXP::OpenReportProject(const QString &FileName, bool Synchronize)
{
    // A new project, named after the report project, takes the import options the
    // caller set as named settings; on failure the current project stays.
    std::unique_ptr<KXPProject> Previous = std::move(FProject);
    const bool WasOpen = FProjectOpen;
    const TDiskState Disk = FDiskState;
    FProject = MakeNewProject(QFileInfo(FileName).completeBaseName());
    AttachLoader(*FProject);
    for (const QString &N : Previous->NamedSettingNames())
        FProject->SetNamedSetting(N, Previous->NamedSetting(N));
    FProjectOpen = true;
    FDiskState = {};
    FOpeningReportProject = true;
    const bool Ok = ImportReportProject(FileName);
    FOpeningReportProject = false;
    if (!Ok) {
        const QString Error = LastError;
        FProject = std::move(Previous);
        FProjectOpen = WasOpen;
        FDiskState = Disk;
        FProject->LoadError = Error;
        return Finish(Error);
    }
    if (!Previous->SyncReportFile.isEmpty())
        FileSafety::RemoveBelow(QDir::tempPath(), Previous->SyncReportFile);
    FSynchronizeOnOpen = Synchronize;   // the database was read just now
    FLastSyncError.clear();
    FProject->SetModified(true);        // never saved: a close asks
    return Finish({});
}

bool KXP::OpenProject(const QString &FileName, bool Synchronize)
{
    Progress(QStringLiteral("Opening %1").arg(FileName));
    if (IsReportProjectFile(FileName))
        return OpenReportProject(FileName, Synchronize);
    QString Error;
    QByteArray Sum;
    auto P = KXPProjectFile::Load(FileName, Secrets(), Error, &Sum);
    if (!P) {
        FProject->LoadError = Error;
        return Finish(Error);
    }
    UseDialectQuotes(*P);
    RememberDiskState(FileName, QFileInfo(FileName).size(), Sum);
    DiscardSyncReport();
    FProject = std::move(P);
    AttachLoader(*FProject);
    FProjectOpen = true;
    FSynchronizeOnOpen = Synchronize;
    FLastSyncError.clear();
    if (Synchronize && FProject->AutoSynchronize() && Database()) {
        Progress(QStringLiteral("Synchronizing %1 with the database").arg(FileName));
        if (!SynchronizeDatabase(true))
            FLastSyncError = LastError;
    }
    return Finish({});
}

void KXP::RememberDiskState(const QString &FileName, qint64 Size, const QByteArray &Checksum)
{
    FDiskState.File = QDir::cleanPath(QFileInfo(FileName).absoluteFilePath());
    FDiskState.Size = Size;
    FDiskState.Checksum = Checksum;
    FDiskState.Modified = QFileInfo(FileName).lastModified();
}

QString KXP::DiskConflict(const QString &FileName, bool CheckMode) const
{
    const QFileInfo Info(FileName);
    if (!Info.isFile())
        return QString();   // nothing to lose; a folder or the like fails at the write with its reason
    if (QDir::cleanPath(Info.absoluteFilePath()) != FDiskState.File)
        return QStringLiteral("The file \"%1\" already exists and is not the project file this program opened or saved; "
                              "it was not written over.").arg(FileName);
    bool Same = Info.size() == FDiskState.Size;
    if (Same) {
        QFile F(FileName);
        Same = F.open(QIODevice::ReadOnly) && KXPProjectFile::Checksum(F.readAll()) == FDiskState.Checksum
            && F.error() == QFileDevice::NoError;
    }
    if (!Same)
        return QStringLiteral("The project file \"%1\" was changed by another program since this program opened or saved it; "
                              "it was not written over.").arg(FileName);
    if (CheckMode && !(Info.permissions() & QFileDevice::WriteOwner))
        return QStringLiteral("The project file \"%1\" is read-only; it was not written over.").arg(FileName);
    return QString();
}

namespace {
// How long a save waits for another program's save of the same file to end.
constexpr int SaveLockWait = 15000;
} // namespace

void KXP::NotifyActivated()
{
    ++FActivations;
    FChangedOutside = false;
    const QString file = FProject->FileName();
    if (!FProjectOpen || file.trimmed().isEmpty() || FDiskState.File.isEmpty())
        return;
    const QFileInfo Info(file);
    if (!Info.isFile())
        FChangedOutside = QDir::cleanPath(Info.absoluteFilePath()) == FDiskState.File;
    else if (QDir::cleanPath(Info.absoluteFilePath()) == FDiskState.File && Info.size() == FDiskState.Size
             && Info.lastModified() == FDiskState.Modified)
        return;   // untouched since it was read or written: no need to read it again on every activation
    else
        FChangedOutside = !DiskConflict(file, false).isEmpty();
}

bool KXP::SaveProject(const QString &FileName, bool Overwrite)
{
    FSaveConflict = false;
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (FileName.trimmed().isEmpty())
        return Finish(QStringLiteral("No file name was given for the project."));
    // The check below and the write are one step: a second program saving the same
    // file at the same moment waits here and then finds the file changed.
    QLockFile Lock(FileName + QStringLiteral(".lock"));
    Lock.setStaleLockTime(0);   // stale only when its program is gone
    // A folder that cannot hold the lock file cannot take the project either: the
    // write below then fails with the system's reason.
    if (!Lock.tryLock(SaveLockWait) && Lock.error() == QLockFile::LockFailedError)
        return Finish(QStringLiteral("The project file \"%1\" is being saved by another program; it was not written. "
                                     "Try again in a moment.").arg(FileName));
    if (!Overwrite) {
        if (const QString Conflict = DiskConflict(FileName); !Conflict.isEmpty()) {
            FSaveConflict = true;
            return Finish(Conflict);
        }
    }
    Progress(QStringLiteral("Saving %1").arg(FileName));
    QString Error, Kept;
    if (!KXPHistory::Keep(FileName, FMaxBackupCount, Error, &Kept))
        return Finish(Error);
    QByteArray Sum;
    if (!KXPProjectFile::Save(*FProject, FileName, Secrets(), Error, false, &Sum)) {
        KXPHistory::Discard(FileName, Kept);   // nothing was saved: no new version either
        return Finish(Error);
    }
    RememberDiskState(FileName, QFileInfo(FileName).size(), Sum);
    KXPHistory::Prune(FileName, FMaxBackupCount, HeldVersions(FileName));
    FProject->SetFileName(FileName);
    FProject->SetModified(false);
    return Finish({});
}

void KXP::CloseProject()
{
    DiscardSyncReport();
    FProject = std::make_unique<KXPProject>();
    AttachLoader(*FProject);
    FProjectOpen = false;
    FDiskState = {};
    Finish({});
}

bool KXP::SaveDefault()
{
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (!QDir().mkpath(ConfigFolder()))
        return Finish(QStringLiteral("Cannot create the folder \"%1\".").arg(ConfigFolder()));
    QString Error;
    return Finish(KXPProjectFile::Save(*FProject, DefaultsFile(), Secrets(), Error, true) ? QString() : Error);
}

// ---- named settings ----

QVariant KXP::GetSetting(const QString &Name) const
{
    const int Id = KXPProject::Settings().IndexOf(Name);
    return Id >= 0 ? FProject->Value(Id) : FProject->NamedSetting(Name);
}

bool KXP::SetSetting(const QString &Name, const QVariant &Value)
{
    if (Name.trimmed().isEmpty())
        return Finish(QStringLiteral("A setting needs a name."));
    const int Id = KXPProject::Settings().IndexOf(Name);
    if (Id >= 0)
        return Finish(FProject->SetValue(Id, Value) ? QString() : FProject->LastError);
    FProject->SetNamedSetting(Name, Value);
    return Finish({});
}

// ---- database ----

namespace {

enum class TEngine { Other, MySql, PostgreSql, SQLite, Oracle, MsSql, Odbc };

TEngine EngineOf(const QString &Type)
{
    const QString T = Type.toLower();
    if (T.contains(QLatin1String("mysql")) || T.contains(QLatin1String("mariadb")))
        return TEngine::MySql;
    if (T.contains(QLatin1String("postgres")))
        return TEngine::PostgreSql;
    if (T.contains(QLatin1String("sqlite")))
        return TEngine::SQLite;
    if (T.contains(QLatin1String("oracle")))
        return TEngine::Oracle;
    if (T.contains(QLatin1String("sql server")) || T.contains(QLatin1String("mssql")))
        return TEngine::MsSql;
    if (T.contains(QLatin1String("odbc")) || T == QLatin1String("connectionstring"))
        return TEngine::Odbc;
    return TEngine::Other;
}

QString ProviderOf(TEngine E)
{
    switch (E) {
    case TEngine::MySql: return QStringLiteral("MySQL");
    case TEngine::PostgreSql: return QStringLiteral("PostgreSQL");
    case TEngine::SQLite: return QStringLiteral("SQLite");
    case TEngine::Oracle: return QStringLiteral("Oracle");
    case TEngine::MsSql: return QStringLiteral("SQL Server");
    case TEngine::Odbc: return QStringLiteral("ODBC");
    case TEngine::Other: break;
    }
    return {};
}

// The identifier quotes of an engine.
void DialectQuotes(TEngine Engine, QString &Start, QString &End)
{
    Start = End = QStringLiteral("\"");
    if (Engine == TEngine::MySql)
        Start = End = QStringLiteral("`");
    else if (Engine == TEngine::MsSql)
        Start = QStringLiteral("["), End = QStringLiteral("]");
}

// Provider and identifier quotes of a database, by its type.
void SetDialect(KXPDatabase &D, const QString &Type)
{
    const TEngine Engine = EngineOf(Type);
    D.setProvider(ProviderOf(Engine));
    QString Start, End;
    DialectQuotes(Engine, Start, End);
    D.setQuoteStart(Start);
    D.setQuoteEnd(End);
}

// The quotes of a database of a known engine are those of its dialect, whatever
// a project file says: names are enclosed and escaped with them in the statements
// run on the database, so other quotes (or none) would let a name end early and
// the rest of it run as SQL. Quotes named by an ODBC driver are read again at
// every synchronisation.
void UseDialectQuotes(KXPProject &P)
{
    const bool Modified = P.Modified();
    for (const auto &D : *P.Databases()) {
        const TEngine Engine = EngineOf(D->Type());
        if (Engine == TEngine::Odbc || Engine == TEngine::Other)
            continue;
        QString Start, End;
        DialectQuotes(Engine, Start, End);
        if (D->QuoteStart() != Start)
            D->setQuoteStart(Start);
        if (D->QuoteEnd() != End)
            D->setQuoteEnd(End);
    }
    P.SetModified(Modified);
}

// A database reached through ODBC encloses identifiers in what its driver names
// (back-quotes behind MariaDB, double quotes behind PostgreSQL ...); a blank
// means the engine takes names as they stand. A driver that does not tell
// leaves the quotes as they are.
void SetDriverQuotes(KXPDatabase &D, const QString &Type, const QString &Quote)
{
    if (EngineOf(Type) != TEngine::Odbc || Quote.isEmpty())
        return;
    const QString Q = Quote.trimmed();
    D.setQuoteStart(Q);
    D.setQuoteEnd(Q);
}

} // namespace

bool KXP::Connect(const TKXPConnection &Connection)
{
    // Loading tables dynamically: only the list of objects now, each object's
    // fields when it is first used (LoadTable).
    const bool NamesOnly = FProject->LoadTablesDynamically();
    const QString What = (NamesOnly ? QStringLiteral("Reading the tables and views of %1") : QStringLiteral("Loading the schema of %1"))
                             .arg(Connection.Name);
    Progress(What);
    TSchema Schema;
    QString Error;
    if (!ReadWholeSchema(Connection, What, Schema, Error, NamesOnly))
        return Finish(Error.isEmpty() ? QStringLiteral("The schema of the database could not be read.") : Error);
    for (const QString &Note : std::as_const(Schema.Notes))
        Progress(Note);
    if (!NamesOnly)
        return ApplySchema(Connection, std::move(Schema));
    return BuildDatabase(Connection, Schema, &Schema, true);
}

bool KXP::ApplySchema(const TKXPConnection &Connection, const TSchema &Schema)
{
    return BuildDatabase(Connection, Schema, nullptr);
}

bool KXP::ApplySchema(const TKXPConnection &Connection, TSchema &&Schema)
{
    return BuildDatabase(Connection, Schema, &Schema);
}

bool KXP::BuildDatabase(const TKXPConnection &Connection, const TSchema &Schema, TSchema *Release, bool NamesOnly)
{
    if (const QString E = KXPSync::CheckSchema(Schema); !E.isEmpty())
        return Finish(E);
    const TEngine Engine = EngineOf(Connection.Type);
    auto D = std::make_unique<KXPDatabase>(FProject.get());
    D->SetConnection(Connection);
    SetDialect(*D, Connection.Type);
    SetDriverQuotes(*D, Connection.Type, Schema.IdentifierQuote);
    D->setServerVersion(Schema.ServerVersion);
    if (Engine == TEngine::PostgreSql)
        D->setPostgreSqlSchema(Connection.Schema);
    // The objects' fields are made on several threads, a run of objects at a time
    // (without the project, which they would mark as changed), then given to
    // their objects in order here. The columns of a database repeat
    // a few orders, types and sizes: each is held once in a run. The columns of
    // a description released go as soon as their fields are made (each thread
    // changes only its own objects' entries of the list, unshared beforehand).
    // Below some tens of thousands of columns one thread makes them all: the
    // helpers' start and the fresh memory each one's allocations take cost more
    // than they save, where one thread reuses the memory of the columns it has
    // released for the next fields.
    const int Count = int(Schema.Tables.size());
    qsizetype Columns = 0;
    for (const TSchemaTable &S : Schema.Tables)
        Columns += S.Fields.size();
    constexpr qsizetype ColumnsForHelpers = 50000;
    std::vector<std::vector<std::unique_ptr<KXPField>>> Made(static_cast<size_t>(Count));
    if (Release)
        Release->Tables.detach();
    ParallelFor(Count, Columns < ColumnsForHelpers ? Count : std::max(64, Count / 32), [&](int Begin, int End) {
        KXPValuePool Pool;
        for (int i = Begin; i < End; ++i) {
            Made[size_t(i)] = KXPSync::NewFields(nullptr, Schema.Tables[i], Connection.Type, &Pool);
            if (Release)
                Release->Tables[i].Fields = QList<TSchemaField>();
        }
    });
    for (int i = 0; i < Count; ++i) {
        const TSchemaTable &S = Schema.Tables[i];
        KXPTable *T = D->Tables()->Add(S.Name, S.IsView ? KXPTableKind::View : KXPTableKind::Table, true);
        T->setTblOrder(i + 1);
        // An object the database cannot read (a view naming a dropped table) starts
        // out of the generation.
        if (!S.Error.isEmpty())
            T->setTblGen(false);
        KXPSync::MergeFields(*T, S, Connection.Type, nullptr, &Made[size_t(i)]);
        if (NamesOnly)
            T->setTblLoaded(false);
    }
    KXPDatabase *Main = FProject->Databases()->SetMain(std::move(D));
    // The new database's keys seed the relationships; the user's own stay while
    // both of their objects are still there.
    FProject->DeleteRelationshipsIf([Main](const KXPRelationship &R) {
        return R.FromDatabase() || !Main->TableExists(R.MasterTable()) || !Main->TableExists(R.DetailTable());
    });
    // Those read from the database went above: an object without keys has none to add.
    for (const TSchemaTable &S : Schema.Tables)
        if (!S.ForeignKeys.isEmpty())
            KXPSync::ApplyForeignKeys(*Main, S.Name, S);
    Progress((NamesOnly ? QStringLiteral("%1 tables and views listed") : QStringLiteral("%1 tables and views loaded"))
                 .arg(Schema.Tables.size()));
    return Finish({});
}

void KXP::CloseConnection()
{
    FProject->Databases()->Clear();
    FProject->ClearRelationships();
    Finish({});
}

bool KXP::LoadTable(const QString &Name)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    // An object waiting for its fields gets them as any other ask would read them.
    KXPTable *Own = D->Tables()->ExactItem(Name);
    if (!Own)
        Own = D->Table(Name);
    if (Own && KXPSync::IsBaseObject(*Own) && !Own->TblLoaded() && FProject->CanLoadTables()) {
        if (Own->LoadFields(true))
            return Finish({});
        return Finish(Own->LastLoadError());
    }
    Progress(QStringLiteral("Loading %1").arg(Name));
    TSchema Schema;
    QString Error;
    if (const QStringList Names{Name}; !ReadSchema(ConnectionFor(*D), &Names, Schema, Error))
        return Finish(Error.isEmpty() ? QStringLiteral("Table \"%1\" could not be read.").arg(Name) : Error);
    const auto It = std::find_if(Schema.Tables.cbegin(), Schema.Tables.cend(),
                                 [&](const TSchemaTable &T) { return T.Name.compare(Name, Qt::CaseInsensitive) == 0; });
    if (It == Schema.Tables.cend())
        return Finish(QStringLiteral("Table \"%1\" was not found in the database.").arg(Name));
    const KXPProject::TLoadPause Reading(FProject.get());
    return ApplyTable(*It);
}

bool KXP::ReadObjectFields(KXPTable &Table, QString &Error)
{
    // The read belongs to the object (KXPTable::LastLoadError), never to the
    // operation that asked for its fields: LastError stays as that one leaves it.
    if (!OwnObject(Table, Error))
        return false;
    // Whatever the read or the watcher runs on the way leaves the asker's LastError.
    struct TKeep {
        QString &Error;
        const QString Kept;
        ~TKeep() { Error = Kept; }
    } keep{LastError, LastError};
    if (FTableLoadWatcher)
        FTableLoadWatcher(Table, false);
    Progress(QStringLiteral("Loading %1").arg(Table.Name()));
    const bool Ok = ReadTableFields(Table, Error);
    if (FTableLoadWatcher)
        FTableLoadWatcher(Table, true);
    return Ok;
}

bool KXP::OwnObject(const KXPTable &Table, QString &Error) const
{
    const KXPDatabase *D = Database();
    if (D && Table.Project() == FProject.get() && D->Tables()->ExactItem(Table.Name()) == &Table)
        return true;
    Error = QStringLiteral("\"%1\" is not an object of the project's database.").arg(Table.Name());
    return false;
}

bool KXP::ReadTableFields(KXPTable &Table, QString &Error)
{
    if (!OwnObject(Table, Error))
        return false;
    KXPDatabase *D = Database();
    TSchemaTable Read;
    bool Found = false;
    Error.clear();
    bool Ok = ReadOneTable(ConnectionFor(*D), Table.Name(), Read, Found, Error);
    if (Ok && !Found)
        Error = QStringLiteral("Table \"%1\" was not found in the database.").arg(Table.Name());
    else if (Ok)
        Error = KXPSync::CheckTable(Read);
    else if (Error.isEmpty())
        Error = QStringLiteral("Table \"%1\" could not be read.").arg(Table.Name());
    // All or nothing: the fields and keys go in only once the whole description is
    // read and sound.
    if (Error.isEmpty()) {
        KXPSync::MergeFields(Table, Read, D->Type());
        KXPSync::ApplyForeignKeys(*D, Table.Name(), Read);
    }
    return Error.isEmpty();
}

bool KXP::ApplyTable(const TSchemaTable &Table)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    if (const QString E = KXPSync::CheckTable(Table); !E.isEmpty())
        return Finish(E);
    KXPTable *T = D->Tables()->ExactItem(Table.Name);
    if (!T) {
        T = D->Tables()->Add(Table.Name, Table.IsView ? KXPTableKind::View : KXPTableKind::Table, true);
        T->setTblOrder(D->Tables()->NextOrder());
    }
    KXPSync::MergeFields(*T, Table, D->Type());
    KXPSync::ApplyForeignKeys(*D, T->Name(), Table);
    return Finish({});
}

QStringList KXP::GetDatabaseNames(const TKXPConnection &Connection)
{
    const TEngine Engine = EngineOf(Connection.Type);
    QString Driver, Sql, Error;
    if (Engine == TEngine::MySql) {
        Driver = QStringLiteral("QMYSQL");
        Sql = QStringLiteral("SHOW DATABASES");
    } else if (Engine == TEngine::PostgreSql) {
        Driver = QStringLiteral("QPSQL");
        Sql = QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate ORDER BY datname");
    } else {
        Finish(QStringLiteral("Database names cannot be listed for the type \"%1\".").arg(Connection.Type));
        return {};
    }
    if (!QSqlDatabase::isDriverAvailable(Driver)) {
        Finish(QStringLiteral("The database driver %1 is not installed.").arg(Driver));
        return {};
    }
    QStringList Names;
    const QString ConnectionName = QStringLiteral("vbx-kxp-names-%1").arg(quintptr(this));
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(Driver, ConnectionName);
        Db.setHostName(Engine == TEngine::PostgreSql ? Connection.Host : MySqlHostName(Connection.Host, Connection.Port > 0));
        if (Connection.Port > 0)
            Db.setPort(Connection.Port);
        Db.setUserName(Connection.User);
        Db.setPassword(Connection.Password);
        if (Engine == TEngine::PostgreSql)
            Db.setDatabaseName(QStringLiteral("postgres"));
        if (!Db.open())
            Error = Db.lastError().text();
        else {
            QSqlQuery Q(Db);
            if (!Q.exec(Sql))
                Error = Q.lastError().text();
            while (Q.next())
                Names << Q.value(0).toString();
        }
        Db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    Finish(Error);
    return Error.isEmpty() ? Names : QStringList();
}

// ---- objects ----

KXPTable *KXP::AddReport(const QString &Name, const QString &SourceTable)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database.")), nullptr;
    KXPTable *T = D->Tables()->Add(Name, KXPTableKind::Report);
    if (!T)
        return Finish(FProject->LastError), nullptr;
    T->setTblReportSourceTable(SourceTable);
    T->setTblOrder(D->Tables()->NextOrder());
    Finish({});
    return T;
}

bool KXP::ExportCaptions(const QString &FileName)
{
    if (!FProject)
        return false;
    QString Error;
    if (!KXPCaptionFile::Write(*FProject->Language(), FileName, Error))
        return Finish(QStringLiteral("Cannot write %1: %2").arg(FileName, Error));
    return Finish({});
}

bool KXP::ImportCaptions(const QString &FileName)
{
    if (!FProject)
        return false;
    QString Error;
    if (!KXPCaptionFile::Read(*FProject->Language(), FileName, Error))
        return Finish(Error);
    return Finish({});
}

// A report has the fields of its source object, each keeping the report's own settings.
static void TakeReportSourceFields(KXPTable &Report, const KXPTable &Source, const QString &DbType,
                                   QList<KXPSync::TChange> &Changes)
{
    TSchemaTable S = KXPSync::SchemaTableOf(Source);
    S.IsView = false;
    S.ViewSql.clear();
    KXPSync::SynchronizeLinkTable(Report, S, DbType, Changes);
}

// The fields a new report takes from one source, made once for every report on it:
// the source's description and its fields, which each report copies.
struct TReportSourceFields {
    TSchemaTable Schema;
    std::vector<std::unique_ptr<KXPField>> Fields;
};

// A report just added (it has no fields yet) takes the fields of its source, as
// TakeReportSourceFields gives them, copied from Made.
static void GiveNewReportFields(KXPTable &Report, const TReportSourceFields &Made, const QString &DbType)
{
    // A report whose fields were never loaded, or a source without columns, takes nothing.
    if (Report.Fields()->Count() != 0 || !Report.TblLoaded() || Made.Schema.Fields.isEmpty())
        return;
    std::vector<std::unique_ptr<KXPField>> Fields;
    Fields.reserve(Made.Fields.size());
    for (const auto &F : Made.Fields) {
        auto Copy = std::make_unique<KXPField>(Report.Project(), F->Name());
        Copy->CopySettingsFrom(*F);
        Fields.push_back(std::move(Copy));
    }
    KXPSync::MergeFields(Report, Made.Schema, DbType, nullptr, &Fields);
}

QString KXP::ReportProjectTooLargeText(const QString &FileName)
{
    return QStringLiteral("The report project %1 is larger than %2 MB.").arg(FileName).arg(ReportProjectMaxSize / (1024 * 1024));
}

// A report project is read into what the import takes of it; its size is checked
// first, its nesting and the number of its elements before anything is kept, so a
// hostile file is refused before it costs time or memory.
bool KXP::ImportReportProject(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return Finish(QStringLiteral("Cannot read the report project %1: %2").arg(FileName, File.errorString()));
    const QByteArray Data = File.read(ReportProjectMaxSize + 1);
    if (Data.size() > ReportProjectMaxSize)
        return Finish(ReportProjectTooLargeText(FileName));
    KXPReportProject::TDocument Doc;
    QString Fault;
    bool Syntax = false;
    if (!KXPReportProject::Read(Data, Doc, Fault, Syntax))
        return Finish(Syntax ? QStringLiteral("The report project %1 is not valid XML %2").arg(FileName, Fault)
                             : QStringLiteral("The report project %1 is not accepted: %2.").arg(FileName, Fault));
    return ImportReportDocument(Data, Doc, FileName);
}

bool KXP::ReportFlag(const QString &Name, bool Default) const
{
    const QVariant V = GetSetting(Name);
    if (!V.isValid() || V.toString().isEmpty())
        return Default;
    return V.typeId() == QMetaType::Bool ? V.toBool()
                                         : (V.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                                            || V.toString().toLongLong() != 0);
}

bool KXP::OpenReportDatabase(const KXPReportProject::TDocument &Doc, const QString &FileName)
{
    const KXPReportProject::TElement &E = Doc.Database;
    if (!Doc.HasDatabase)
        return Finish(QStringLiteral("The report project %1 names no database.").arg(FileName));
    TKXPConnection C;
    C.Name = E.Attribute(QStringLiteral("Name"));
    C.Type = E.Attribute(QStringLiteral("Type"));
    C.Host = E.Attribute(QStringLiteral("Host"));
    C.Port = E.Attribute(QStringLiteral("Port")).toInt();
    C.User = E.Attribute(QStringLiteral("User"));
    C.Schema = E.Attribute(QStringLiteral("Schema"));
    C.DatabaseName = E.Attribute(QStringLiteral("DatabaseName"));
    C.ConnectionString = E.Attribute(QStringLiteral("ConnectionString"));
    C.ProjectFolder = QFileInfo(FileName).absolutePath();
    // A database file is found relative to the report project.
    if (const QString File = E.Attribute(QStringLiteral("File")); !File.isEmpty())
        C.PhysicalPath = QDir::cleanPath(QFileInfo(FileName).absoluteDir().absoluteFilePath(File));
    if (C.Name.isEmpty())
        C.Name = !C.DatabaseName.isEmpty() ? C.DatabaseName : QFileInfo(C.PhysicalPath).completeBaseName();
    if (C.Type.trimmed().isEmpty())
        return Finish(QStringLiteral("The database of the report project %1 has no type.").arg(FileName));
    // Passwords are never kept in a report project: the caller is asked, as for any project.
    if (!AskPassword(C))
        return Finish(DeclinedPasswordText(C));
    return Connect(C);
}

bool KXP::ImportReportDocument(const QByteArray &Data, const KXPReportProject::TDocument &Doc, const QString &FileName)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    if (!Database() && FOpeningReportProject && !OpenReportDatabase(Doc, FileName))
        return false;
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    const bool Replace = ReportFlag(QStringLiteral("ReplaceExistingObjects"), false);
    const bool Reports = ReportFlag(QStringLiteral("ImportReports"), true);
    const bool Charts = ReportFlag(QStringLiteral("ImportCharts"), true);
    const bool Views = ReportFlag(QStringLiteral("ImportCustomViews"), true);
    QSet<qint64> Imported;
    // The fields each source gives its reports, by source; forgotten when an object goes.
    std::unordered_map<const KXPTable *, TReportSourceFields> SourceFields;
    // An object of the same name stays unless the options say to replace one of its kind.
    const auto MakeRoom = [&](const QString &Name, KXPTableKind Kind) {
        KXPTable *Old = D->Table(Name);
        if (!Old)
            return true;
        if (!Replace || Old->Kind() != Kind)
            return false;
        SourceFields.clear();
        D->Tables()->Remove(Name);
        return true;
    };
    const auto AddCharts = [&](const QList<KXPReportProject::TElement> &List, const QString &TableName) {
        for (const KXPReportProject::TElement &E : List) {
            const QString Name = E.Attribute(QStringLiteral("Name")).trimmed();
            const QString Table = TableName.isEmpty() ? E.Attribute(QStringLiteral("Table")).trimmed() : TableName;
            KXPTable *T = D->Table(Table);
            if (Name.isEmpty() || !T)
                continue;
            const bool Exists = T->Charts()->Item(Name);
            if (Exists && !Replace)
                continue;
            // The settings are read whole before a chart of that name gives way.
            KXPChart Read(FProject.get(), Name);
            for (const auto &[AttrName, AttrValue] : E.Attributes) {
                if (AttrName == QLatin1String("Name") || AttrName == QLatin1String("Table")
                    || Read.SettingSchema().IndexOf(AttrName) < 0)
                    continue;
                if (!Read.SetPropertyValue(AttrName, AttrValue))
                    return Finish(QStringLiteral("The chart \"%1\" of the report project %2: %3")
                                      .arg(Name, FileName, FProject->LastError));
            }
            if (Exists)
                RemoveChart(T->Name(), Name, true);
            KXPChart *C = AddChart(Name, T->Name());
            if (!C)
                return false;
            C->CopyFrom(Read);
            C->setOrder(T->Charts()->Count());
            Imported << E.Number;
        }
        return true;
    };
    if (Views) {
        for (const KXPReportProject::TElement &E : Doc.CustomViews) {
            const QString Name = E.Attribute(QStringLiteral("Name")).trimmed();
            if (Name.isEmpty())
                continue;
            // A custom view of that name gives way only to a statement that reads.
            if (const KXPTable *Old = D->Table(Name); Old && Replace && Old->Kind() == KXPTableKind::CustomView) {
                TSchemaTable Columns;
                QString Error;
                if (!ReadCustomViewColumns(E.Attribute(QStringLiteral("SQL")), Columns, Error))
                    return Finish(QStringLiteral("The custom view \"%1\" of the report project %2: %3").arg(Name, FileName, Error));
            }
            if (!MakeRoom(Name, KXPTableKind::CustomView))
                continue;
            if (!AddCustomView(Name, E.Attribute(QStringLiteral("SQL")), true))
                return Finish(QStringLiteral("The custom view \"%1\" of the report project %2: %3").arg(Name, FileName, LastError));
            Imported << E.Number;
        }
    }
    if (Reports) {
        for (const KXPReportProject::TReport &Item : Doc.Reports) {
            const KXPReportProject::TElement &E = Item.Element;
            const QString Name = E.Attribute(QStringLiteral("Name")).trimmed();
            if (Name.isEmpty() || !MakeRoom(Name, KXPTableKind::Report))
                continue;
            KXPTable *T = AddReport(Name, E.Attribute(QStringLiteral("SourceTable")));
            if (!T)
                return false;
            T->setTblReportType(E.Attribute(QStringLiteral("Type"), QStringLiteral("summary")).toLower());
            // The report takes its fields from its source, as one added in the designer
            // does; without them it could not be edited. A source the project lacks
            // leaves it without fields.
            if (const KXPTable *Source = D->Table(T->TblReportSourceTable()); Source && Source != T) {
                auto It = SourceFields.find(Source);
                if (It == SourceFields.end()) {
                    TReportSourceFields Made;
                    Made.Schema = KXPSync::SchemaTableOf(*Source);
                    Made.Schema.IsView = false;
                    Made.Schema.ViewSql.clear();
                    Made.Fields = KXPSync::NewFields(nullptr, Made.Schema, D->Type());
                    It = SourceFields.emplace(Source, std::move(Made)).first;
                }
                GiveNewReportFields(*T, It->second, D->Type());
            }
            Imported << E.Number;
            if (Charts && !AddCharts(Item.Charts, T->Name()))
                return false;
        }
        // A report whose source the project lacks carries that as its error.
        RefreshReportSourceErrors();
    }
    // Charts of the database's own tables and views.
    if (Charts && !AddCharts(Doc.Charts, QString()))
        return false;
    if (ReportFlag(QStringLiteral("UpdateReportProject"), false))
        return UpdateReportProject(Data, Imported, FileName);
    return Finish({});
}

bool KXP::UpdateReportProject(const QByteArray &Source, const QSet<qint64> &Imported, const QString &FileName)
{
    // The report project records what went where; it is written in its folder, or
    // as a copy under its own name in the folder the options name.
    QString Target = FileName;
    if (const QString Folder = GetSetting(QStringLiteral("ReportProjectFolder")).toString().trimmed(); !Folder.isEmpty()) {
        if (!QDir().mkpath(Folder))
            return Finish(QStringLiteral("Cannot create the report project folder \"%1\".").arg(Folder));
        Target = QDir(Folder).filePath(QFileInfo(FileName).fileName());
    }
    QByteArray Data;
    QString Reason;
    if (!KXPReportProject::Mark(Source,
                                {{QStringLiteral("ImportedInto"), FProject->ProjID()},
                                 {QStringLiteral("ImportedProject"), FProject->ProjName()}},
                                Imported, {QStringLiteral("Imported"), QStringLiteral("True")}, Data, Reason))
        return Finish(QStringLiteral("The report project could not be updated in \"%1\": %2").arg(Target, Reason));
    QSaveFile F(Target);
    if (!F.open(QIODevice::WriteOnly) || !FileSafety::WriteAll(F, Data, Reason)) {
        if (Reason.isEmpty())
            Reason = F.errorString();
        F.cancelWriting();
        return Finish(QStringLiteral("The report project could not be updated in \"%1\": %2").arg(Target, Reason));
    }
    if (!F.commit())
        return Finish(QStringLiteral("The report project could not be updated in \"%1\": %2").arg(Target, F.errorString()));
    return Finish({});
}

KXPChart *KXP::AddChart(const QString &Name, const QString &TableName)
{
    KXPTable *T = Database() ? Database()->Table(TableName) : nullptr;
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(TableName)), nullptr;
    KXPChart *C = T->Charts()->Add(Name);
    if (!C)
        return Finish(FProject->LastError), nullptr;
    C->setOrder(T->Charts()->Count());
    Finish({});
    return C;
}

KXPChart *KXP::CopyChart(const QString &Source, const QString &Name, const QString &TableName)
{
    KXPTable *T = Database() ? Database()->Table(TableName) : nullptr;
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(TableName)), nullptr;
    const KXPChart *From = T->Charts()->Item(Source);
    if (!From)
        return Finish(QStringLiteral("The chart \"%1\" does not exist.").arg(Source)), nullptr;
    KXPChart *C = T->Charts()->Add(Name);
    if (!C)
        return Finish(FProject->LastError), nullptr;
    C->CopyFrom(*From);
    C->setOrder(T->Charts()->Count());
    Finish({});
    return C;
}

bool KXP::RenameChart(const QString &TableName, const QString &OldName, const QString &NewName)
{
    KXPTable *T = Database() ? Database()->Table(TableName) : nullptr;
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(TableName));
    const KXPChart *C = T->Charts()->Item(OldName);
    if (!C)
        return Finish(QStringLiteral("The chart \"%1\" does not exist.").arg(OldName));
    const QString Old = C->Name();
    if (!T->Charts()->Rename(Old, NewName))
        return Finish(FProject->LastError);
    for (const auto &Other : *Database()->Tables())
        Other->RenameChartInDashboardItems(T->Name(), Old, NewName);
    FProject->Language()->RenameChart(T->Name(), Old, NewName);
    FProject->Menus()->RenameChart(T->Name(), Old, NewName);
    return Finish({});
}

bool KXP::RemoveChart(const QString &TableName, const QString &Name, bool Replaced)
{
    KXPTable *T = Database() ? Database()->Table(TableName) : nullptr;
    if (!T)
        return Finish(QStringLiteral("\"%1\" does not exist.").arg(TableName));
    const KXPChart *Gone = T->Charts()->Item(Name);
    const QString Stored = Gone ? Gone->Name() : Name;
    if (!T->Charts()->Remove(Name))
        return Finish(FProject->LastError);
    // Its translated captions go with it, and the dashboard and menu items that
    // showed it (unless a chart of another letter case answers to the name still).
    FProject->Language()->RemoveChart(T->Name(), Name);
    if (!Replaced && !T->Charts()->Item(Stored)) {
        for (const auto &Other : *Database()->Tables())
            Other->RemoveFromDashboardItems(T->Name(), Stored);
        FProject->Menus()->RemoveChart(T->Name(), Stored);
    }
    int Order = 0;
    for (const auto &C : *T->Charts())
        C->setOrder(++Order);
    return Finish({});
}

QString KXP::GetChartExtensionProperty(const QString &Extension, const QString &TableName, const QString &ChartName,
                                       const QString &Name) const
{
    const KXPTable *T = Database() ? Database()->Table(TableName) : nullptr;
    const KXPChart *C = T ? T->Charts()->Item(ChartName) : nullptr;
    return C ? C->ExtensionProperty(Extension, Name) : QString();
}

bool KXP::SetChartExtensionProperty(const QString &Extension, const QString &TableName, const QString &ChartName,
                                    const QString &Name, const QString &Value)
{
    KXPTable *T = Database() ? Database()->Table(TableName) : nullptr;
    KXPChart *C = T ? T->Charts()->Item(ChartName) : nullptr;
    if (!C)
        return Finish(QStringLiteral("The chart \"%1\" of \"%2\" does not exist.").arg(ChartName, TableName));
    if (Extension.isEmpty() || Name.isEmpty())
        return Finish(QStringLiteral("An extension property needs an extension and a name."));
    C->SetExtensionProperty(Extension, Name, Value);
    return Finish({});
}

// ---- history ----

int KXP::LoadHistory(const QString &FileName, int MaxCount)
{
    ReleaseHistory();
    if (FileName.trimmed().isEmpty())
        return Finish(QStringLiteral("No project file was given.")), 0;
    FHistory = KXPHistory::List(FileName, MaxCount);
    FHistoryFile = QFileInfo(FileName).absoluteFilePath();
    Finish({});
    return int(FHistory.size());
}

void KXP::ReleaseHistory()
{
    FHistory.clear();
    FHistoryFile.clear();
}

QStringList KXP::HeldVersions(const QString &FileName) const
{
    QStringList Ids;
    if (!FHistoryFile.isEmpty() && QFileInfo(FileName).absoluteFilePath() == FHistoryFile)
        for (const KXPHistoryEntry &E : FHistory)
            Ids << E.VersionId;
    return Ids;
}

const KXPHistoryEntry *KXP::GetHistoryEntry(int Index) const
{
    return Index >= 1 && Index <= FHistory.size() ? &FHistory[Index - 1] : nullptr;
}

bool KXP::RevertProject(const QString &GivenFileName, const QString &GivenVersionId)
{
    // The caller may name the version by an entry of the history, which the revert
    // releases below: the names are held here.
    const QString FileName = GivenFileName;
    const QString VersionId = GivenVersionId;
    if (FileName.trimmed().isEmpty())
        return Finish(QStringLiteral("No project file was given."));
    QByteArray Data;
    QString Error;
    if (!KXPHistory::ReadVersion(FileName, VersionId, Data, Error))
        return Finish(Error);
    // Only a version that opens as a project may replace the file.
    {
        QTemporaryDir Check;
        const QString Probe = Check.filePath(QFileInfo(FileName).fileName());
        if (!Check.isValid() || !KXPHistory::WriteProjectFile(Probe, Data, Error))
            return Finish(Error.isEmpty() ? QStringLiteral("The version could not be checked.") : Error);
        if (!KXPProjectFile::Load(Probe, Secrets(), Error))
            return Finish(QStringLiteral("Version %1 is not a valid project file. %2").arg(VersionId, Error));
    }
    // The current content becomes a version of its own: a revert never loses it.
    // The chosen content is in memory: the bound may take its file now.
    ReleaseHistory();
    QString Kept;
    if (!KXPHistory::Keep(FileName, std::max(FMaxBackupCount, 1), Error, &Kept))
        return Finish(Error);
    if (!KXPHistory::WriteProjectFile(FileName, Data, Error)) {
        KXPHistory::Discard(FileName, Kept);
        return Finish(Error);
    }
    KXPHistory::Prune(FileName, std::max(FMaxBackupCount, 1));
    // This program wrote the file: when it is the open project's, a save over it
    // (the user answering Yes to the save question before the reopen) is its own.
    if (QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()) == FDiskState.File)
        RememberDiskState(FileName, Data.size(), KXPProjectFile::Checksum(Data));
    Progress(QStringLiteral("%1 reverted to version %2").arg(FileName, VersionId));
    return Finish({});
}

// ---- comparison and synchronisation ----

TKXPConnection KXP::ConnectionFor(KXPDatabase &D)
{
    TKXPConnection C = D.Connection();
    const bool Known = !C.Password.isEmpty();
    if (AskPassword(C) && !Known && !C.Password.isEmpty())
        D.setPassword(C.Password);
    return C;
}

bool KXP::AskPassword(TKXPConnection &C) const
{
    if (!C.Password.isEmpty() || C.User.isEmpty() || EngineOf(C.Type) == TEngine::SQLite || !FPasswordCallback)
        return true;
    const std::optional<QString> Given = FPasswordCallback(C);
    if (!Given) {
        C.PasswordDeclined = true;
        return false;
    }
    C.Password = *Given;
    return true;
}

QString KXP::SyncHeading(const KXPDatabase *D) const
{
    QString Db;
    if (D) {
        Db = !D->Name().isEmpty() ? D->Name() : !D->DatabaseName().isEmpty() ? D->DatabaseName() : D->PhysicalPath();
        Db = QStringLiteral(" with database \"%1\" (%2)").arg(Db, D->Type());
    }
    return QStringLiteral("Synchronization of project \"%1\"%2").arg(FProject->ProjName(), Db);
}

bool KXP::FinishSync(const KXPDatabase *D, const QList<KXPSync::TChange> &Changes, const QStringList &Notes,
                     const QString &Error)
{
    FLastChanges = Changes;
    if (!Changes.isEmpty() || !Error.isEmpty()) {
        QStringList AllNotes = Notes;
        if (!Error.isEmpty())
            AllNotes << QStringLiteral("Error: %1").arg(Error);
        QString File, ReportError;
        if (KXPSync::WriteReport(KXPSync::ReportText(SyncHeading(D), Changes, AllNotes), File, ReportError))
            FProject->SyncReportFile = File;
        else
            Progress(ReportError);
    }
    return Finish(Error);
}

int KXP::FailCompare(const KXPDatabase *D, const QString &Error)
{
    FinishSync(D, {}, {}, Error);
    return -1;
}

int KXP::CompareDatabase()
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FailCompare(nullptr, QStringLiteral("The project has no database."));
    const QString What = QStringLiteral("Comparing the project with the database");
    Progress(What);
    TSchema Schema;
    QString Error;
    if (!ReadWholeSchema(ConnectionFor(*D), What, Schema, Error))
        return FailCompare(D, Error.isEmpty() ? QStringLiteral("The schema of the database could not be read.") : Error);
    return CompareSchema(Schema);
}

int KXP::CompareSchema(const TSchema &Schema)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FailCompare(nullptr, QStringLiteral("The project has no database."));
    if (const QString E = KXPSync::CheckSchema(Schema); !E.isEmpty())
        return FailCompare(D, E);
    FLastChanges = KXPSync::CompareDatabase(*D, Schema);
    Finish({});
    return int(FLastChanges.size());
}

bool KXP::ReadSchema(const TKXPConnection &Connection, const QStringList *Tables, TSchema &Schema, QString &Error)
{
    if (FSchemaReader)
        return FSchemaReader(Connection, Tables, Schema, Error);
    return Tables ? LoadSchemaTables(Connection, *Tables, Schema, Error) : LoadSchema(Connection, Schema, Error);
}

bool KXP::ReadWholeSchema(const TKXPConnection &Connection, const QString &What, TSchema &Schema, QString &Error,
                          bool NamesOnly)
{
    if (FSchemaReader) {
        // A reader of the tests' and tools' own gives whole objects: the list is theirs without the rest.
        if (!ReadSchema(Connection, nullptr, Schema, Error))
            return false;
        if (NamesOnly)
            for (TSchemaTable &T : Schema.Tables) {
                T.Fields.clear();
                T.ForeignKeys.clear();
                T.ForeignKeysRead = false;
                T.ViewSql.clear();
                T.Error.clear();
            }
        return true;
    }
    const auto Read = [NamesOnly](const TKXPConnection &C, TSchema &S, QString &E) {
        return NamesOnly ? LoadSchemaObjects(C, S, E) : LoadSchema(C, S, E);
    };
    if (!FBackgroundRunner)
        return Read(Connection, Schema, Error);
    // The work gets its own copies and results; the library takes them over once
    // the runner has returned.
    bool Ok = false;
    TSchema Got;
    QString ReadError;
    const TKXPConnection C = Connection;
    FBackgroundRunner(What, [&Ok, &Got, &ReadError, &Read, C] { Ok = Read(C, Got, ReadError); });
    Schema = std::move(Got);
    Error = ReadError;
    return Ok;
}

bool KXP::ReadOneTable(const TKXPConnection &Connection, const QString &Name, TSchemaTable &Out, bool &Found,
                       QString &Error, QString *Quote)
{
    Found = false;
    TSchema Schema;
    if (const QStringList Names{Name}; !ReadSchema(Connection, &Names, Schema, Error)) {
        QString WholeError;
        Schema = {};
        if (!ReadSchema(Connection, nullptr, Schema, WholeError)) {
            if (Error.isEmpty())
                Error = WholeError;
            return false;
        }
    }
    Error.clear();
    if (Quote)
        *Quote = Schema.IdentifierQuote;
    // The exact name wins; else the one table whose name differs in letter case only.
    const TSchemaTable *Match = nullptr;
    int Twins = 0;
    for (const TSchemaTable &S : Schema.Tables) {
        if (S.Name == Name) {
            Match = &S;
            Twins = 1;
            break;
        }
        if (S.Name.compare(Name, Qt::CaseInsensitive) == 0 && Twins++ == 0)
            Match = &S;
    }
    if (Match && Twins == 1) {
        Out = *Match;
        Found = true;
    }
    return true;
}

bool KXP::ReadLinkSource(KXPTable &T, KXPDatabase *&Source, TSchemaTable &Out, QString &Error)
{
    Source = FProject->Databases()->ItemById(T.TblLinkDatabaseId());
    if (T.TblLinkDatabaseId().isEmpty() || !Source || Source == Database()) {
        Error = QStringLiteral("The database of the linked table \"%1\" is not in the project.").arg(T.Name());
        return false;
    }
    bool Found = false;
    const QString SourceName = T.TblLinkSourceTable().isEmpty() ? T.Name() : T.TblLinkSourceTable();
    if (!ReadOneTable(ConnectionFor(*Source), SourceName, Out, Found, Error)) {
        if (Error.isEmpty())
            Error = QStringLiteral("The linked table \"%1\" could not be read.").arg(T.Name());
        return false;
    }
    if (!Found) {
        Error = QStringLiteral("Table \"%1\" was not found in the linked database.").arg(SourceName);
        return false;
    }
    Error = KXPSync::CheckTable(Out);
    return Error.isEmpty();
}

int KXP::CompareTable(const QString &Name)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FailCompare(nullptr, QStringLiteral("The project has no database."));
    KXPTable *T = D->Table(Name);
    if (T && T->Kind() == KXPTableKind::CustomView)
        return Finish({}), 0;
    if (T && T->Kind() == KXPTableKind::Report) {
        KXPTable *Source = D->Table(T->TblReportSourceTable());
        if (T->TblReportSourceTable().isEmpty())
            return Finish({}), 0;
        if (!Source)
            return FailCompare(D, QStringLiteral("The source object \"%1\" of \"%2\" does not exist.").arg(T->TblReportSourceTable(), Name));
        TSchemaTable S = KXPSync::SchemaTableOf(*Source);
        S.IsView = false;
        FLastChanges = KXPSync::CompareTable(T, &S);
        FLastChanges.removeIf([](const KXPSync::TChange &C) { return C.Kind == KXPSync::TChangeKind::TableChanged; });
        Finish({});
        return int(FLastChanges.size());
    }
    if (T && T->Kind() == KXPTableKind::LinkTable) {
        KXPDatabase *Source = nullptr;
        TSchemaTable S;
        QString Error;
        const bool WasModified = Modified();
        if (!ReadLinkSource(*T, Source, S, Error)) {
            T->setTblError(Error);
            SetModified(WasModified);
            return FailCompare(Source, Error);
        }
        T->setTblError(QString());
        SetModified(WasModified);
        FLastChanges = KXPSync::CompareTable(T, &S);
        FLastChanges.removeIf([](const KXPSync::TChange &C) { return C.Kind == KXPSync::TChangeKind::TableChanged; });
        Finish({});
        return int(FLastChanges.size());
    }
    TSchemaTable S;
    bool Found = false;
    QString Error;
    if (!ReadOneTable(ConnectionFor(*D), Name, S, Found, Error))
        return FailCompare(D, Error.isEmpty() ? QStringLiteral("Table \"%1\" could not be read.").arg(Name) : Error);
    return CompareTableSchema(Name, Found ? &S : nullptr);
}

int KXP::CompareTableSchema(const QString &Name, const TSchemaTable *Table)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FailCompare(nullptr, QStringLiteral("The project has no database."));
    const KXPTable *T = D->Table(Name);
    if (!T && !Table)
        return FailCompare(D, QStringLiteral("\"%1\" does not exist.").arg(Name));
    if (T && !KXPSync::IsBaseObject(*T))
        return FailCompare(D, QStringLiteral("\"%1\" is not a table or view of the database.").arg(Name));
    if (Table) {
        if (const QString E = KXPSync::CheckTable(*Table); !E.isEmpty())
            return FailCompare(D, E);
    }
    FLastChanges = KXPSync::CompareTable(T, Table);
    Finish({});
    return int(FLastChanges.size());
}

bool KXP::SynchronizeDatabase(bool CheckLinkDb)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FinishSync(nullptr, {}, {}, QStringLiteral("The project has no database."));
    const QString What = QStringLiteral("Synchronizing the project with the database");
    Progress(What);
    TSchema Schema;
    QString Error;
    if (!ReadWholeSchema(ConnectionFor(*D), What, Schema, Error))
        return FinishSync(D, {}, {}, Error.isEmpty() ? QStringLiteral("The schema of the database could not be read.") : Error);
    SetDriverQuotes(*D, D->Type(), Schema.IdentifierQuote);
    if (!Schema.ServerVersion.isEmpty() && D->ServerVersion() != Schema.ServerVersion) {
        // A fact of the server, read again at every synchronisation: no edit of the user's.
        const bool Modified = FProject->Modified();
        D->setServerVersion(Schema.ServerVersion);
        FProject->SetModified(Modified);
    }
    // A view whose columns were not typed in time keeps the columns the project
    // has as they are; only columns new to it come as the database gives them.
    for (TSchemaTable &S : Schema.Tables)
        if (S.Untyped)
            if (const KXPTable *T = D->Table(S.Name); T && T->Kind() == KXPTableKind::View) {
                const TSchemaTable Stored = KXPSync::SchemaTableOf(*T);
                for (TSchemaField &F : S.Fields)
                    for (const TSchemaField &Had : Stored.Fields)
                        if (Had.Name == F.Name) {
                            F = Had;
                            break;
                        }
            }
    for (const QString &Note : std::as_const(Schema.Notes))
        Progress(Note);
    QList<KXPSync::TChange> Changes;
    QStringList Notes = Schema.Notes;
    if (!KXPSync::SynchronizeDatabase(*D, Schema, Changes, Notes, Error))
        return FinishSync(D, Changes, Notes, Error);
    if (!Changes.isEmpty())
        CheckDependents(Notes);
    QStringList LinkErrors;
    if (CheckLinkDb) {
        // A linked database whose password the user declined is not asked for again
        // for each of its tables.
        QHash<const KXPDatabase *, QString> Declined;
        for (const QString &Name : D->Tables()->Names()) {
            KXPTable *T = D->Table(Name);
            if (!T || T->Kind() != KXPTableKind::LinkTable)
                continue;
            KXPDatabase *Source = nullptr;
            TSchemaTable S;
            KXPDatabase *Linked = FProject->Databases()->ItemById(T->TblLinkDatabaseId());
            if (Linked && Linked != D && !Declined.contains(Linked)) {
                if (const TKXPConnection C = ConnectionFor(*Linked); C.PasswordDeclined)
                    Declined.insert(Linked, DeclinedPasswordText(C));
            }
            QString LinkError = Declined.value(Linked);
            if (!LinkError.isEmpty() || !ReadLinkSource(*T, Source, S, LinkError)) {
                T->setTblError(LinkError);
                LinkErrors << QStringLiteral("Linked table \"%1\": %2").arg(Name, LinkError);
                continue;
            }
            T->setTblError(QString());
            KXPSync::SynchronizeLinkTable(*T, S, Source->Type(), Changes);
        }
    }
    return FinishSync(D, Changes, Notes, LinkErrors.join(QLatin1Char('\n')));
}

void KXP::CheckDependents(QStringList &Notes)
{
    KXPDatabase *D = Database();
    if (!D)
        return;
    // Reports on a dropped object are marked, so that they show as invalid; those
    // whose source changed are named (they take the change when synchronised).
    RefreshReportSourceErrors();
    for (const auto &T : *D->Tables()) {
        const KXPTable *Source = T->IsReport() && !T->TblReportSourceTable().isEmpty() ? D->Table(T->TblReportSourceTable()) : nullptr;
        if (!Source || Source == T.get() || !KXPSync::IsBaseObject(*Source) || !T->TblLoaded())
            continue;
        TSchemaTable S = KXPSync::SchemaTableOf(*Source);
        S.IsView = false;
        S.ViewSql.clear();
        QList<KXPSync::TChange> Found = KXPSync::CompareObject(T.get(), &S);
        Found.removeIf([](const KXPSync::TChange &C) { return C.Kind == KXPSync::TChangeKind::TableChanged; });
        if (!Found.isEmpty())
            Notes << QStringLiteral("Report \"%1\" no longer matches its source \"%2\"; Synchronize Table/View on the report takes the change.")
                         .arg(T->Name(), Source->Name());
    }
    // A custom view's statement may name what is gone: it is run again, and one the
    // database refuses now is marked with the database's reason (its fields stay).
    // Tests and tools that give their own schema reader and no column reader have
    // no database to run the statements on.
    const bool CanRun = FQueryColumnsReader || !FSchemaReader;
    QStringList Unchecked;
    for (const QString &Name : D->Tables()->Names()) {
        KXPTable *T = D->Table(Name);
        if (!CanRun || !T || T->Kind() != KXPTableKind::CustomView)
            continue;
        TSchemaTable S;
        QString Error;
        if (ReadCustomViewColumns(T->TblCustomViewSql(), S, Error)) {
            T->setTblError(QString());
            continue;
        }
        // A driver that would run the statement to describe it is not given it:
        // the view keeps its columns, and the report names it once with the others.
        if (Error == EngineStatement::UndescribedText()) {
            Unchecked << QStringLiteral("\"%1\"").arg(Name);
            continue;
        }
        T->setTblError(Error);
        // One line of the report: the database's message without its pointers into the statement.
        const QString Line = Error.section(QLatin1Char('\n'), 0, 0).simplified();
        Notes << QStringLiteral("Custom view \"%1\" no longer runs on the database: %2").arg(Name, Line);
    }
    if (!Unchecked.isEmpty())
        Notes << QStringLiteral("Custom views not checked, since the ODBC driver cannot describe a statement without running it "
                                "(their fields stay as the project has them): %1").arg(Unchecked.join(QStringLiteral(", ")));
    Notes << KXPSync::BrokenReferences(*D);
}

bool KXP::SynchronizeSchema(const TSchema &Schema)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FinishSync(nullptr, {}, {}, QStringLiteral("The project has no database."));
    QList<KXPSync::TChange> Changes;
    QStringList Notes;
    QString Error;
    KXPSync::SynchronizeDatabase(*D, Schema, Changes, Notes, Error);
    return FinishSync(D, Changes, Notes, Error);
}

bool KXP::SynchronizeTable(const QString &Name)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FinishSync(nullptr, {}, {}, QStringLiteral("The project has no database."));
    if (const KXPTable *T = D->Table(Name)) {
        switch (T->Kind()) {
        case KXPTableKind::Report: return SynchronizeReport(Name);
        case KXPTableKind::LinkTable: return SynchronizeLinkTable(Name);
        case KXPTableKind::CustomView: return Finish({});
        default: break;
        }
    }
    Progress(QStringLiteral("Synchronizing %1").arg(Name));
    TSchemaTable S;
    bool Found = false;
    QString Error;
    if (!ReadOneTable(ConnectionFor(*D), Name, S, Found, Error))
        return FinishSync(D, {}, {}, Error.isEmpty() ? QStringLiteral("Table \"%1\" could not be read.").arg(Name) : Error);
    return SynchronizeTableSchema(Name, Found ? &S : nullptr);
}

bool KXP::SynchronizeTableSchema(const QString &Name, const TSchemaTable *Table)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    if (!D)
        return FinishSync(nullptr, {}, {}, QStringLiteral("The project has no database."));
    if (!Table && !D->Table(Name))
        return FinishSync(D, {}, {}, QStringLiteral("Table \"%1\" was not found in the database.").arg(Name));
    QList<KXPSync::TChange> Changes;
    QString Error;
    QStringList Notes;
    if (KXPSync::SynchronizeTable(*D, Name, Table, Changes, Error) && !Changes.isEmpty())
        CheckDependents(Notes);
    return FinishSync(D, Changes, Notes, Error);
}

bool KXP::SynchronizeLinkTable(const QString &Name)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPTable *T = Database() ? Database()->Table(Name) : nullptr;
    if (!T || T->Kind() != KXPTableKind::LinkTable)
        return FinishSync(Database(), {}, {}, QStringLiteral("\"%1\" is not a linked table of the project.").arg(Name));
    Progress(QStringLiteral("Synchronizing %1").arg(Name));
    KXPDatabase *Source = nullptr;
    TSchemaTable S;
    QString Error;
    if (!ReadLinkSource(*T, Source, S, Error)) {
        T->setTblError(Error);
        return FinishSync(Source, {}, {}, Error);
    }
    return SynchronizeLinkTableSchema(Name, S);
}

bool KXP::SynchronizeLinkTableSchema(const QString &Name, const TSchemaTable &Table)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPTable *T = Database() ? Database()->Table(Name) : nullptr;
    if (!T || T->Kind() != KXPTableKind::LinkTable)
        return FinishSync(Database(), {}, {}, QStringLiteral("\"%1\" is not a linked table of the project.").arg(Name));
    if (const QString E = KXPSync::CheckTable(Table); !E.isEmpty())
        return FinishSync(Database(), {}, {}, E);
    const KXPDatabase *Source = FProject->Databases()->ItemById(T->TblLinkDatabaseId());
    T->setTblError(QString());
    QList<KXPSync::TChange> Changes;
    KXPSync::SynchronizeLinkTable(*T, Table, Source ? Source->Type() : QString(), Changes);
    return FinishSync(Source, Changes, {}, {});
}

bool KXP::SynchronizeReport(const QString &Name)
{
    // Compared and merged as each object stands: none is read on the way.
    const KXPProject::TLoadPause Held(FProject.get());
    DiscardSyncReport();
    FLastChanges.clear();
    KXPDatabase *D = Database();
    KXPTable *T = D ? D->Table(Name) : nullptr;
    if (!T)
        return FinishSync(D, {}, {}, QStringLiteral("\"%1\" does not exist.").arg(Name));
    if (KXPSync::IsBaseObject(*T) || T->Kind() == KXPTableKind::LinkTable)
        return FinishSync(D, {}, {}, QStringLiteral("\"%1\" is not a report.").arg(Name));
    const QString SourceName = T->TblReportSourceTable();
    if (SourceName.isEmpty())
        return Finish({});
    const KXPTable *Source = D->Table(SourceName);
    if (!Source || Source == T)
        return FinishSync(D, {}, {}, QStringLiteral("The source object \"%1\" of \"%2\" does not exist.").arg(SourceName, Name));
    QList<KXPSync::TChange> Changes;
    TakeReportSourceFields(*T, *Source, D->Type(), Changes);
    return FinishSync(D, Changes, {}, {});
}

// ---- linked databases and linked tables ----

bool KXP::CheckLinkConnection(const TKXPConnection &Connection)
{
    if (Connection.Type.trimmed().isEmpty())
        return Finish(QStringLiteral("The linked database has no type."));
    // Tests and tools that give their own schema reader have no server to try.
    if (FSchemaReader)
        return true;
    TDbOpenParams Params;
    QString Error;
    TDbHandle Handle;
    if (!ParamsFromConnection(Connection, Params, Error) || !OpenDatabase(Params, Handle, Error))
        return Finish(Error.isEmpty() ? QStringLiteral("The linked database could not be opened.") : Error);
    return true;
}

bool KXP::AddLinkDatabase(const TKXPConnection &Connection, QString &Id)
{
    Id.clear();
    if (!Database())
        return Finish(QStringLiteral("The project has no database."));
    // No password given: the caller finds the endpoint's, or asks when the server wants one.
    TKXPConnection Checked = Connection;
    if (!FSchemaReader && !Checked.Type.trimmed().isEmpty() && !AskPassword(Checked))
        return Finish(DeclinedPasswordText(Checked));
    if (!CheckLinkConnection(Checked))
        return false;
    TKXPConnection C = Connection;
    C.ConnectionString = StripConnStrPasswords(C.ConnectionString);
    auto D = std::make_unique<KXPDatabase>(FProject.get());
    C.Id = QUuid::createUuid().toString(QUuid::WithBraces);
    D->SetConnection(C);
    D->setPassword(Checked.Password);
    SetDialect(*D, C.Type);
    QSet<QString> Vars;
    for (const auto &Other : *FProject->Databases())
        Vars.insert(Other->Var().toCaseFolded());
    int N = FProject->Databases()->Count() + 1;
    while (Vars.contains(QStringLiteral("db%1").arg(N)))
        ++N;
    D->setVar(QStringLiteral("DB%1").arg(N));
    Id = FProject->Databases()->Add(std::move(D))->Id();
    return Finish({});
}

bool KXP::UpdateLinkDatabase(const QString &Id, const TKXPConnection &Connection)
{
    KXPDatabase *D = FProject->LinkDatabases().ItemById(Id);
    if (!D)
        return Finish(QStringLiteral("The linked database \"%1\" is not in the project.").arg(Id));
    // No password given: the caller finds the endpoint's, or asks when the server wants one.
    TKXPConnection Checked = Connection;
    if (!FSchemaReader && !Checked.Type.trimmed().isEmpty() && !AskPassword(Checked))
        return Finish(DeclinedPasswordText(Checked));
    if (!CheckLinkConnection(Checked))
        return false;
    TKXPConnection C = Connection;
    C.Password = Checked.Password;
    C.Id = D->Id();
    C.ConnectionString = StripConnStrPasswords(C.ConnectionString);
    const QString Var = D->Var();
    D->SetConnection(C);
    D->setVar(Var);
    SetDialect(*D, C.Type);
    return Finish({});
}

bool KXP::RemoveLinkDatabase(const QString &Id)
{
    const KXPDatabase *L = FProject->LinkDatabases().ItemById(Id);
    if (!L)
        return Finish(QStringLiteral("The linked database \"%1\" is not in the project.").arg(Id));
    if (const KXPDatabase *D = Database()) {
        QStringList Users;
        for (const auto &T : *D->Tables())
            if (T->Kind() == KXPTableKind::LinkTable && T->TblLinkDatabaseId() == Id)
                Users << T->Name();
        if (!Users.isEmpty())
            return Finish(QStringLiteral("The database cannot be removed since these tables are linked to it: %1")
                              .arg(Users.join(QStringLiteral(", "))));
    }
    FProject->Databases()->RemoveLink(Id);
    return Finish({});
}

bool KXP::AddLinkTable(const QString &LinkDatabaseId, const QString &SourceTable, const QString &LinkTableName)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    KXPDatabase *Source = FProject->LinkDatabases().ItemById(LinkDatabaseId);
    if (!Source)
        return Finish(QStringLiteral("The linked database \"%1\" is not in the project.").arg(LinkDatabaseId));
    if (LinkTableName.trimmed().isEmpty() || LinkTableName != LinkTableName.trimmed())
        return Finish(QStringLiteral("\"%1\" cannot be the name of a linked table.").arg(LinkTableName));
    if (D->TableExists(LinkTableName))
        return Finish(QStringLiteral("The table name '%1' already exists in the project.").arg(LinkTableName));
    Progress(QStringLiteral("Reading %1").arg(SourceTable));
    TSchemaTable S;
    bool Found = false;
    QString Error, Quote;
    if (!ReadOneTable(ConnectionFor(*Source), SourceTable, S, Found, Error, &Quote))
        return Finish(Error.isEmpty() ? QStringLiteral("The table \"%1\" could not be read.").arg(SourceTable) : Error);
    if (!Found)
        return Finish(QStringLiteral("Table \"%1\" was not found in the linked database.").arg(SourceTable));
    // A data source quotes names as its driver does, as the project's own database does.
    SetDriverQuotes(*Source, Source->Type(), Quote);
    if (const QString E = KXPSync::CheckTable(S); !E.isEmpty())
        return Finish(E);
    const int Order = D->Tables()->NextOrder();
    KXPTable *T = D->Tables()->Add(LinkTableName, KXPTableKind::LinkTable);
    if (!T)
        return Finish(QStringLiteral("The table name '%1' already exists in the project.").arg(LinkTableName));
    T->setTblLinkDatabaseId(Source->Id());
    T->setTblLinkSourceTable(S.Name);
    T->setTblOrder(Order);
    KXPSync::MergeFields(*T, S, Source->Type());
    return Finish({});
}

// ---- extensions ----

bool KXP::AddExtension(const QString &Name, const QString &File, const QString &XmlFile)
{
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (Name.trimmed().isEmpty())
        return Finish(QStringLiteral("An extension needs a name."));
    FProject->Extensions()->Add(Name, File, XmlFile);
    return Finish({});
}

QVariant KXP::GetProjectExtensionProperty(const QString &Extension, const QString &Name) const
{
    return FProject->ExtensionValues()->Get(Extension, {}, {}, Name);
}

bool KXP::SetProjectExtensionProperty(const QString &Extension, const QString &Name, const QVariant &Value)
{
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (Extension.isEmpty() || Name.isEmpty())
        return Finish(QStringLiteral("An extension setting needs the extension's and the setting's names."));
    FProject->ExtensionValues()->Set(Extension, {}, {}, Name, Value);
    return Finish({});
}

QVariant KXP::GetTableExtensionProperty(const QString &Extension, const QString &Table, const QString &Name) const
{
    return FProject->ExtensionValues()->Get(Extension, Table, {}, Name);
}

bool KXP::SetTableExtensionProperty(const QString &Extension, const QString &Table, const QString &Name, const QVariant &Value)
{
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (Extension.isEmpty() || Table.isEmpty() || Name.isEmpty())
        return Finish(QStringLiteral("An extension setting of a table needs the extension's, the table's and the setting's names."));
    FProject->ExtensionValues()->Set(Extension, Table, {}, Name, Value);
    return Finish({});
}

QVariant KXP::GetFieldExtensionProperty(const QString &Extension, const QString &Table, const QString &Field,
                                        const QString &Name) const
{
    return FProject->ExtensionValues()->Get(Extension, Table, Field, Name);
}

bool KXP::SetFieldExtensionProperty(const QString &Extension, const QString &Table, const QString &Field, const QString &Name,
                                    const QVariant &Value)
{
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (Extension.isEmpty() || Table.isEmpty() || Field.isEmpty() || Name.isEmpty())
        return Finish(QStringLiteral("An extension setting of a field needs the extension's, the table's, the field's and the setting's names."));
    FProject->ExtensionValues()->Set(Extension, Table, Field, Name, Value);
    return Finish({});
}
