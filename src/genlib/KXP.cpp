#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"
#include "genlib/KXPProjectFile.h"
#include "genlib/KXPSecret.h"
#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

KXP::KXP() : FProject(std::make_unique<KXPProject>()) {}

KXP::~KXP() = default;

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

bool KXP::NewProject(const QString &Name)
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
    FProject = std::move(P);
    FProjectOpen = true;
    return Finish({});
}

bool KXP::OpenProject(const QString &FileName, bool Synchronize)
{
    Progress(QStringLiteral("Opening %1").arg(FileName));
    QString Error;
    auto P = KXPProjectFile::Load(FileName, Secrets(), Error);
    if (!P) {
        FProject->LoadError = Error;
        return Finish(Error);
    }
    FProject = std::move(P);
    FProjectOpen = true;
    FSynchronizeOnOpen = Synchronize;
    return Finish({});
}

bool KXP::SaveProject(const QString &FileName)
{
    if (!FProjectOpen)
        return Finish(QStringLiteral("No project is open."));
    if (FileName.trimmed().isEmpty())
        return Finish(QStringLiteral("No file name was given for the project."));
    Progress(QStringLiteral("Saving %1").arg(FileName));
    QString Error;
    if (!KXPProjectFile::Save(*FProject, FileName, Secrets(), Error))
        return Finish(Error);
    FProject->SetFileName(FileName);
    FProject->SetModified(false);
    return Finish({});
}

void KXP::CloseProject()
{
    FProject = std::make_unique<KXPProject>();
    FProjectOpen = false;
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
    if (T.contains(QLatin1String("odbc")))
        return TEngine::Odbc;
    return TEngine::Other;
}

// MySQL's own column type codes (enum_field_types) by type name.
int MySqlTypeCode(const QString &TypeName)
{
    static const QHash<QString, int> Codes = {
        {QStringLiteral("decimal"), 246}, {QStringLiteral("numeric"), 246}, {QStringLiteral("tinyint"), 1},
        {QStringLiteral("bool"), 1}, {QStringLiteral("boolean"), 1}, {QStringLiteral("smallint"), 2},
        {QStringLiteral("int"), 3}, {QStringLiteral("integer"), 3}, {QStringLiteral("float"), 4},
        {QStringLiteral("double"), 5}, {QStringLiteral("real"), 5}, {QStringLiteral("timestamp"), 7},
        {QStringLiteral("bigint"), 8}, {QStringLiteral("mediumint"), 9}, {QStringLiteral("date"), 10},
        {QStringLiteral("time"), 11}, {QStringLiteral("datetime"), 12}, {QStringLiteral("year"), 13},
        {QStringLiteral("bit"), 16}, {QStringLiteral("json"), 245}, {QStringLiteral("enum"), 247},
        {QStringLiteral("set"), 248}, {QStringLiteral("tinyblob"), 249}, {QStringLiteral("tinytext"), 249},
        {QStringLiteral("mediumblob"), 250}, {QStringLiteral("mediumtext"), 250}, {QStringLiteral("longblob"), 251},
        {QStringLiteral("longtext"), 251}, {QStringLiteral("blob"), 252}, {QStringLiteral("text"), 252},
        {QStringLiteral("varchar"), 253}, {QStringLiteral("varbinary"), 253}, {QStringLiteral("char"), 254},
        {QStringLiteral("binary"), 254}, {QStringLiteral("geometry"), 255}};
    const QString Base = TypeName.trimmed().toLower().section(QLatin1Char('('), 0, 0).section(QLatin1Char(' '), 0, 0);
    return Codes.value(Base, 0);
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

// Empty when the table and its fields have sound, distinct names.
QString CheckTable(const TSchemaTable &T)
{
    if (T.Name.trimmed().isEmpty())
        return QStringLiteral("The schema holds a table without a name.");
    QSet<QString> Seen;
    for (const TSchemaField &F : T.Fields) {
        if (F.Name.trimmed().isEmpty())
            return QStringLiteral("Table \"%1\" has a field without a name.").arg(T.Name);
        const QString Key = F.Name.toCaseFolded();
        if (Seen.contains(Key))
            return QStringLiteral("Table \"%1\" has the field \"%2\" twice.").arg(T.Name, F.Name);
        Seen.insert(Key);
    }
    return {};
}

// Puts the schema's fields into the table, keeping the settings of fields it has
// already; the schema's facts (type, size, keys) are taken from the database.
void ApplyFields(KXPTable &T, const TSchemaTable &S, TEngine Engine)
{
    std::vector<std::unique_ptr<KXPField>> Fields;
    Fields.reserve(size_t(S.Fields.size()));
    QStringList Keys;
    for (int i = 0; i < S.Fields.size(); ++i) {
        const TSchemaField &SF = S.Fields[i];
        auto F = std::make_unique<KXPField>(T.Project(), SF.Name);
        F->ReserveValues(10);
        if (const KXPField *Old = T.Fields()->Item(SF.Name))
            F->CopySettingsFrom(*Old);
        else
            F->setFldOrder(i + 1);
        F->setFldType(SF.AdoType);
        F->setFldTypeName(SF.NativeType);
        F->setFldNativeType(Engine == TEngine::MySql ? MySqlTypeCode(SF.NativeType) : 0);
        F->setFldSize(SF.Size);
        F->setFldAttributes(SF.Attributes);
        F->setFldIsPrimaryKey(SF.PrimaryKey);
        F->setFldAutoIncrement(SF.AutoIncrement);
        F->setFldNotNull(SF.NotNull);
        F->setFldSupported(SF.Supported);
        if (SF.PrimaryKey)
            Keys << SF.Name;
        Fields.push_back(std::move(F));
    }
    T.Fields()->Assign(std::move(Fields));
    T.setTblKeyFields(Keys.join(QLatin1Char(',')));
    T.setTblSchema(S.Schema);
    if (S.IsView)
        T.setTblViewSql(S.ViewSql);
    T.setTblError(S.Error);
    T.setTblLoaded(true);
}

} // namespace

bool KXP::Connect(const TKXPConnection &Connection)
{
    Progress(QStringLiteral("Loading the schema of %1").arg(Connection.Name));
    TSchema Schema;
    QString Error;
    if (!LoadSchema(Connection, Schema, Error))
        return Finish(Error.isEmpty() ? QStringLiteral("The schema of the database could not be read.") : Error);
    return ApplySchema(Connection, Schema);
}

bool KXP::ApplySchema(const TKXPConnection &Connection, const TSchema &Schema)
{
    QSet<QString> Seen;
    for (const TSchemaTable &T : Schema.Tables) {
        if (const QString E = CheckTable(T); !E.isEmpty())
            return Finish(E);
        const QString Key = T.Name.toCaseFolded();
        if (Seen.contains(Key))
            return Finish(QStringLiteral("The schema holds the table \"%1\" twice.").arg(T.Name));
        Seen.insert(Key);
    }
    const TEngine Engine = EngineOf(Connection.Type);
    auto D = std::make_unique<KXPDatabase>(FProject.get());
    D->SetConnection(Connection);
    D->setProvider(ProviderOf(Engine));
    if (Engine == TEngine::MySql) {
        D->setQuoteStart(QStringLiteral("`"));
        D->setQuoteEnd(QStringLiteral("`"));
    } else if (Engine == TEngine::MsSql) {
        D->setQuoteStart(QStringLiteral("["));
        D->setQuoteEnd(QStringLiteral("]"));
    }
    if (Engine == TEngine::PostgreSql)
        D->setPostgreSqlSchema(Connection.Schema);
    for (int i = 0; i < Schema.Tables.size(); ++i) {
        const TSchemaTable &S = Schema.Tables[i];
        KXPTable *T = D->Tables()->Add(S.Name, S.IsView ? KXPTableKind::View : KXPTableKind::Table);
        T->setTblOrder(i + 1);
        ApplyFields(*T, S, Engine);
    }
    FProject->Databases()->SetMain(std::move(D));
    Progress(QStringLiteral("%1 tables and views loaded").arg(Schema.Tables.size()));
    return Finish({});
}

void KXP::CloseConnection()
{
    FProject->Databases()->Clear();
    Finish({});
}

bool KXP::LoadTable(const QString &Name)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    Progress(QStringLiteral("Loading %1").arg(Name));
    TSchema Schema;
    QString Error;
    if (!LoadSchemaTables(D->Connection(), {Name}, Schema, Error))
        return Finish(Error.isEmpty() ? QStringLiteral("Table \"%1\" could not be read.").arg(Name) : Error);
    const auto It = std::find_if(Schema.Tables.cbegin(), Schema.Tables.cend(),
                                 [&](const TSchemaTable &T) { return T.Name.compare(Name, Qt::CaseInsensitive) == 0; });
    if (It == Schema.Tables.cend())
        return Finish(QStringLiteral("Table \"%1\" was not found in the database.").arg(Name));
    return ApplyTable(*It);
}

bool KXP::ApplyTable(const TSchemaTable &Table)
{
    KXPDatabase *D = Database();
    if (!D)
        return Finish(QStringLiteral("The project has no database."));
    if (const QString E = CheckTable(Table); !E.isEmpty())
        return Finish(E);
    KXPTable *T = D->Table(Table.Name);
    if (!T) {
        T = D->Tables()->Add(Table.Name, Table.IsView ? KXPTableKind::View : KXPTableKind::Table);
        T->setTblOrder(D->TableCount());
    }
    ApplyFields(*T, Table, EngineOf(D->Type()));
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
        Db.setHostName(Connection.Host);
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
    T->setTblOrder(D->TableCount());
    Finish({});
    return T;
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
