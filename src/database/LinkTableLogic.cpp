/*
 * Turns the stored settings of linked databases and the choices made in their dialogs into
 * layouts, connection records, connection strings, names and check results. The functions keep no
 * state between calls, so results depend on the arguments and on the database or project objects
 * passed in. For reading a database, UsesNativeLink tells whether a native provider serves it, and
 * GetLinkConnectionString builds the text for the other route. GetLinkDbType feeds GetLinkQuotes,
 * whose pair UnquoteLinkName strips from a listed name. GetLinkTableName then proposes a free
 * name, and CheckLinkRows applies the same rule to the names finally entered.
 */
#include "database/LinkTableLogic.h"
#include "core/AppContext.h"
#include "core/ConnStr.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/KXPObjects.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace {

// SQL Server is matched by substring, so a longer type text containing it also counts, while MySQL
// and PostgreSQL must match exactly, letter case included.
bool IsServerType(const QString &Type)
{
    return Type.contains(DbTypeText::MSSQL) || Type == DbTypeText::MySQL || Type == DbTypeText::PostgreSQL;
}

bool Same(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

} // namespace

TDbTabLayout LinkDialogLayoutFor(const QString &Type)
{
    TDbTabLayout l;
    l.DatabaseFile = Type == DbTypeText::SQLite;
    l.ServerPort = IsServerType(Type);
    l.Database = l.ServerPort;
    l.DSN = Type == DbTypeText::ODBC;
    l.ServiceName = Type == DbTypeText::Oracle;
    l.ServiceNameCaption = DbTabText::ServiceName;
    l.Username = Type == DbTypeText::ODBC || Type == DbTypeText::PostgreSQL || Type == DbTypeText::MySQL
        || Type.contains(DbTypeText::MSSQL) || Type == DbTypeText::Oracle;
    l.Password = !Type.isEmpty() && Type != DbTypeText::SQLite;
    // Schema needs the exact SQL Server text, unlike the server, user and password fields, so a
    // longer variant of that type shows no schema field.
    l.Schema = Type == DbTypeText::Oracle || Type == DbTypeText::PostgreSQL || Type == DbTypeText::MSSQL;
    // FirstField keeps its default when the type matches none of these branches, for example when
    // it is empty.
    if (l.DatabaseFile)
        l.FirstField = TConnField::DatabaseFile;
    else if (l.ServerPort)
        l.FirstField = TConnField::Server;
    else if (l.ServiceName)
        l.FirstField = TConnField::OracleServiceName;
    else if (l.DSN)
        l.FirstField = TConnField::DSN;
    return l;
}

TConnectionInfo LinkConnectionInfo(const TConnectionFields &F, const TDbClients &Clients)
{
    TConnectionInfo i;
    // The display name comes from the dialog variant of the name rule, and the connection string
    // below uses the same variant, so the two must be changed together.
    i.dbName = GetConnDbName(F, TConnForm::Dialog);
    i.dbUID = F.User;
    i.dbPWD = F.Password;
    const QString &type = F.DbType;
    if (IsServerType(type)) {
        // Server types keep their type-list text as dbType, whereas the branches below translate
        // the text into a stored code. A type outside all branches leaves dbType at its default.
        i.dbType = type;
        i.dbHost = F.Server.trimmed();
        i.dbPort = F.Port.trimmed();
    } else if (type == DbTypeText::Oracle) {
        i.dbType = DbTypeCode::Oracle;
        // Oracle has no separate host here: the service name travels in dbHost and the port stays
        // unset.
        i.dbHost = F.OracleServiceName.trimmed();
    } else if (type == DbTypeText::SQLite) {
        i.dbType = DbTypeCode::SQLite;
    } else if (type == DbTypeText::ODBC) {
        i.dbType = DbTypeCode::ODBC;
    }
    i.dbPath = F.DatabasePath;
    i.dbPhyPath = F.DatabaseFile;
    i.dbSchema = F.Schema;
    i.dbConnStr = GetConnStr(F, true, Clients, TConnForm::Dialog);
    return i;
}

TConnectionFields LinkFieldsOf(const KXPDatabase &Db, const QStringList &TypeItems, const TDbClients &Clients)
{
    TConnectionFields f;
    // A host of blanks only counts as empty, because it is trimmed before the choice between
    // stored values and connection string is made.
    ReadConnectionFields(StoredConnectionOf(Db), TypeItems, Clients, Db.Host().trimmed().isEmpty(), f);
    // Stored connection strings carry no password: the one of this run is in memory.
    if (f.Password.isEmpty() && f.DbType != DbTypeText::SQLite)
        f.Password = Db.Password();
    return f;
}

QStringList LinkDialogTypeItems(const QStringList &TabItems)
{
    QStringList items = TabItems;
    items.removeAll(DbTypeText::ConnectionString);
    return items;
}

TConnCheckResult CheckLinkFields(const TConnectionFields &Fields, bool CheckDb)
{
    // Works on a copy, so clearing the Oracle direct flag for the check leaves the caller's fields
    // as they were.
    TConnectionFields f = Fields;
    f.OracleDirect = false;
    return CheckConnectionFields(f, CheckDb, false, QStringLiteral("service name"));
}

QString LinkDatabaseEntryText(const KXPDatabase &Db)
{
    QString type = Db.Type();
    // Only these two stored codes are replaced by their display text; other types appear as
    // stored. A database Sales with variable dbS, type MySQL and no schema gives "Sales (var: dbS,
    // type: MySQL)".
    if (Same(type, DbTypeCode::Access))
        type = DbTypeText::Access;
    else if (Same(type, DbTypeCode::ConnectionString))
        type = DbTypeText::ConnectionString;
    QString text = Db.Name() + QStringLiteral(" (var: ") + Db.Var() + QStringLiteral(", type: ") + type;
    if (!Db.Schema().isEmpty())
        text += QStringLiteral(", schema: ") + Db.Schema();
    return text + QLatin1Char(')');
}

TdbType GetLinkDbType(const QString &Provider, const QString &Type)
{
    // The provider only has to contain the name, but the type must equal it; both ignore letter
    // case.
    const auto is = [&](const QString &Name) {
        return Provider.contains(Name, Qt::CaseInsensitive) || Same(Type, Name);
    };
    if (is(QStringLiteral("MySQL")))
        return dbMySQL;
    if (is(QStringLiteral("PostgreSQL")))
        return dbPostgreSQL;
    if (Provider.contains(QLatin1String("JET"), Qt::CaseInsensitive) || Provider.contains(QLatin1String("ACCESS"), Qt::CaseInsensitive)
        || Same(Type, QStringLiteral("ACCESS")))
        return dbAccess;
    // "SQL" alone also occurs in MySQL and PostgreSQL, so "MICROSOFT" is required too and those
    // two are tested earlier.
    if (Provider.contains(QLatin1String("SQL"), Qt::CaseInsensitive) && Provider.contains(QLatin1String("MICROSOFT"), Qt::CaseInsensitive))
        return dbMSSQL;
    if (is(QStringLiteral("Oracle")))
        return dbOracle;
    if (is(QStringLiteral("SQLite")))
        return dbSQLite;
    if (is(QStringLiteral("ODBC")))
        return dbODBC;
    return dbOther;
}

TLinkQuotes GetLinkQuotes(TdbType Type)
{
    switch (Type) {
    case dbAccess:
    case dbMSSQL: return {QStringLiteral("["), QStringLiteral("]")};
    case dbMySQL: return {QStringLiteral("`"), QStringLiteral("`")};
    case dbOracle:
    case dbPostgreSQL: return {QStringLiteral("\""), QStringLiteral("\"")};
    // The remaining dialects get an empty pair, which makes UnquoteLinkName return names
    // unchanged.
    default: return {};
    }
}

QString UnquoteLinkName(const QString &Name, const TLinkQuotes &Quotes)
{
    // The length test keeps a lone quote character, which both starts and ends with the quote,
    // from giving a negative length below.
    if (Quotes.Open.isEmpty() || Quotes.Close.isEmpty() || Name.size() < Quotes.Open.size() + Quotes.Close.size()
        || !Name.startsWith(Quotes.Open) || !Name.endsWith(Quotes.Close))
        return Name;
    QString inner = Name.mid(Quotes.Open.size(), Name.size() - Quotes.Open.size() - Quotes.Close.size());
    // Only the closing quote is doubled inside a name: in brackets, "[a]]b]" loses its outer pair
    // to become "a]]b" and then "a]b".
    inner.replace(Quotes.Close + Quotes.Close, Quotes.Close);
    return inner;
}

bool IsIntegerText(const QString &Text)
{
    bool ok = false;
    // Empty text and numbers outside the signed 64-bit range fail the conversion too.
    Text.toLongLong(&ok);
    return ok;
}

QString GetLinkConnectionString(const KXPDatabase &Db, const QString &SqlServerProvider)
{
    const QString type = Db.Type();
    if (Same(type, DbTypeCode::Access)) {
        // The file extension picks the provider: .accdb in any letter case takes ACE, and
        // everything else, including no extension, takes Jet.
        const bool accdb = QFileInfo(Db.PhysicalPath()).suffix().compare(QLatin1String("ACCDB"), Qt::CaseInsensitive) == 0;
        QString s = OleDbPair(QStringLiteral("Provider"), accdb ? QStringLiteral("Microsoft.ACE.OLEDB.12.0")
                                                                  : QStringLiteral("Microsoft.Jet.OLEDB.4.0"))
            + QLatin1Char(';') + OleDbPair(QStringLiteral("Data Source"), Db.PhysicalPath());
        if (!Db.Password().trimmed().isEmpty())
            s += QLatin1Char(';') + OleDbPair(QStringLiteral("Jet OLEDB:Database Password"), Db.Password().trimmed());
        return s;
    }
    if (type.contains(DbTypeText::MSSQL, Qt::CaseInsensitive)) {
        QString server = Db.Host().trimmed();
        // Without a stored host the server is taken from the stored connection string, up to the
        // next semicolon: "Data Source=srv1;User Id=u" gives srv1.
        if (server.isEmpty() && !Db.ConnectionString().isEmpty()) {
            static const QRegularExpression re(QStringLiteral("(Data Source|Server)=([^;]*)"));
            const QRegularExpressionMatch m = re.match(Db.ConnectionString());
            if (m.hasMatch())
                server = m.captured(2);
        }
        const QString port = QString::number(Db.Port());
        // SQL Server expects the port after a comma, so host srv1 with port 1433 becomes
        // "srv1,1433". A port of 0 adds nothing.
        if (Db.Port() > 0 && IsIntegerText(port))
            server += QLatin1Char(',') + port;
        QStringList parts{OleDbPair(QStringLiteral("Provider"), SqlServerProvider), QStringLiteral("Persist Security Info=False"),
                          OleDbPair(QStringLiteral("Data Source"), server),
                          OleDbPair(QStringLiteral("Initial Catalog"), Db.Name().trimmed())};
        // A blank user name means Windows authentication, and a stored password is then left out.
        if (!Db.User().trimmed().isEmpty())
            parts << OleDbPair(QStringLiteral("User Id"), Db.User().trimmed())
                  << OleDbPair(QStringLiteral("Password"), Db.Password().trimmed());
        else
            parts << QStringLiteral("Trusted_Connection=Yes");
        return parts.join(QLatin1Char(';'));
    }
    if (type == DbTypeCode::ConnectionString)
        return Db.ConnectionString();
    // For ODBC the database's name is the data source name.
    if (type == DbTypeCode::ODBC)
        return QStringList{OdbcPair(QStringLiteral("DSN"), Db.Name().trimmed()), OdbcPair(QStringLiteral("UID"), Db.User().trimmed()),
                           OdbcPair(QStringLiteral("PWD"), Db.Password().trimmed())}
            .join(QLatin1Char(';'));
    return {};
}

bool UsesNativeLink(const KXPDatabase &Db, QString &ProviderName)
{
    // Cleared first because the result is judged by whether a name was set; a value left by the
    // caller would otherwise count as a match.
    ProviderName.clear();
    // Tested before the type, so a URL connection of any type gets false and an empty provider
    // name.
    if (Same(Db.ConnectMethod(), QStringLiteral("URL")))
        return false;
    const QString t = Db.Type();
    if (Same(t, DbTypeText::MySQL))
        ProviderName = DbProvider::MySQL;
    else if (Same(t, DbTypeText::PostgreSQL))
        ProviderName = DbProvider::PostgreSQL;
    else if (Same(t, DbTypeText::MSSQL))
        ProviderName = DbProvider::SqlServer;
    else if (Same(t, DbTypeText::Oracle))
        ProviderName = DbProvider::Oracle;
    else if (Same(t, DbTypeText::SQLite))
        ProviderName = DbProvider::SQLite;
    return !ProviderName.isEmpty();
}

QString GetLinkTableName(const QString &Name, const TProjectObjects &Objects, const QStringList &TakenInDialog)
{
    // Names from the dialog are trimmed and case-folded once, so each candidate needs just one set
    // lookup.
    QSet<QString> taken;
    for (const QString &t : TakenInDialog)
        taken.insert(t.trimmed().toCaseFolded());
    const auto used = [&](const QString &Candidate) {
        return Objects.Contains(Candidate) || taken.contains(Candidate.toCaseFolded());
    };
    if (!used(Name))
        return Name;
    // Numbering starts at 2: with Orders and orders2 both held by other rows, the proposal is
    // Orders3.
    for (int n = 2;; ++n) {
        const QString candidate = Name + QString::number(n);
        if (!used(candidate))
            return candidate;
    }
}

TLinkRowCheck CheckLinkRows(const QList<TLinkRow> &Rows, const TProjectObjects &Objects)
{
    QSet<QString> earlier;
    for (int i = 0; i < Rows.size(); ++i) {
        const TLinkRow &r = Rows[i];
        // Unticked rows are neither checked nor entered in the set, so they do not block their
        // names for others.
        if (!r.Ticked)
            continue;
        const QString name = r.LinkName.trimmed();
        if (name.isEmpty())
            return {i, QStringLiteral("Please enter Linked Table Name for '%1'").arg(r.Table)};
        if (Objects.Contains(name) || earlier.contains(name.toCaseFolded()))
            return {i, QStringLiteral("The table name '%1' already exists in the project.").arg(name)};
        // Stored only after passing, so of two equal names the later row is the one reported.
        earlier.insert(name.toCaseFolded());
    }
    return {};
}

QStringList LinkedTablesOf(const KXPDatabase &Main, const QString &Id)
{
    QStringList names;
    // The id is compared exactly, letter case included, and other kinds of table are passed over.
    for (const auto &T : *Main.Tables())
        if (T->Kind() == KXPTableKind::LinkTable && T->TblLinkDatabaseId() == Id)
            names << T->Name();
    return names;
}

QString RemoveLinkDatabaseRefusal(const QStringList &Tables)
{
    const QString what = Tables.size() == 1 ? QStringLiteral("table is") : QStringLiteral("%1 tables are").arg(Tables.size());
    // Both values go in through one arg call, so a "%1" inside a table name is not substituted
    // again. One table reads "table is", three read "3 tables are".
    return QStringLiteral("The database cannot be removed since the following %1 linked to it: %2")
        .arg(what, Tables.join(QStringLiteral(", ")));
}
