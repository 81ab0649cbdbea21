// A big honest catalog through every route: Connect as a user meets it (a new
// project connected to the database: the schema read, the foreign keys read, the
// model with its relationships built) as a whole process, natively and through the
// ODBC drivers (psqlODBC, MariaDB Connector/ODBC), against the floor of the
// driver's own catalog calls (SQLTables and SQLColumns over the same schema,
// every value read as wide text, as the program reads names in any language) as
// a whole process. The floor reading narrow text is printed too: MariaDB's
// driver converts each wide value at a cost of its own. Time and the memory the process grew by
// are printed beside the floor's. Tables of 20 columns, a foreign key on every
// fourth; a PostgreSQL schema and a MariaDB database of the bench's own.
//
//   bench_odbccatalog [tables ...] [--runs N] [--routes pg,pgodbc,my,myodbc] [--keep] [--part-tables N]
//                     default 10000 tables, 3 runs after one not timed, every route
//
// --part-tables sets the most tables one part of the ODBC catalog read holds
// (SetOdbcPartTables; the program's default unless given).
//
// --keep leaves the fixtures ("vbx_bench_odbc_N" / VBX_MY_DB + "_odbc_N") for the
// next run, which uses them as they are; without it they are dropped at the end.
// The servers are used when their variables are set (eval "$(.ci/servers.sh start)").
//
// Goal: Connect through ODBC within 1.5x of the driver's own catalog calls; every
// route connects at 50,000 tables.
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include "benchdb.h"
#include "benchutil.h"
#include <cstdio>
#ifdef VBX_HAVE_ODBC
#include <sql.h>
#include <sqlext.h>
#endif

namespace {

constexpr double Goal = 1.5;
int Runs = 3;
QStringList Routes{QStringLiteral("pg"), QStringLiteral("pgodbc"), QStringLiteral("my"), QStringLiteral("myodbc")};

QString Env(bool Pg, const char *Name)
{
    return qEnvironmentVariable((QByteArray(Pg ? "VBX_PG_" : "VBX_MY_") + Name).constData());
}

bool IsPg(const QString &Route)
{
    return Route.startsWith(QLatin1String("pg"));
}

// The ODBC connection string of a route, without the user and the password.
QString OdbcString(const QString &Route, const QString &Where)
{
    const bool pg = IsPg(Route);
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4")
        .arg(pg ? QStringLiteral("PostgreSQL Unicode") : QStringLiteral("MariaDB Unicode"), Env(pg, "HOST"), Env(pg, "PORT"),
             pg ? Env(pg, "DB") : Where);
}

// ---- the children: each prints "seconds grown-bytes count" on success ----

int ConnectChild(const QString &Route, const QString &Where, const QString &Config)
{
    const bool pg = IsPg(Route);
    TKXPConnection c;
    c.Name = QStringLiteral("bench");
    if (Route.endsWith(QLatin1String("odbc"))) {
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = OdbcString(Route, Where);
    } else {
        c.Type = pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL");
        c.Host = Env(pg, "HOST");
        c.Port = Env(pg, "PORT").toInt();
        c.DatabaseName = pg ? Env(pg, "DB") : Where;
    }
    if (pg)
        c.Schema = Where;
    c.User = Env(pg, "USER");
    c.Password = Env(pg, "PASSWORD");
    SetOdbcPartTables(qEnvironmentVariable("VBX_BENCH_PART_TABLES").toInt());
    KXP app;
    app.SetConfigFolder(Config);
    app.NewProject(QStringLiteral("bench"));
    const double before = ResidentBytes();
    QElapsedTimer t;
    t.start();
    if (!app.Connect(c)) {
        std::fprintf(stderr, "%s\n", qPrintable(app.LastError));
        return 1;
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("%.3f %.0f %d\n", seconds, PeakResidentBytes() - before, app.Project()->RelationshipCount());
    return 0;
}

#ifdef VBX_HAVE_ODBC
// Every value of every row of the statement's result, as wide or narrow text; the rows.
qint64 ReadAll(SQLHSTMT S, bool Wide)
{
    SQLSMALLINT columns = 0;
    SQLNumResultCols(S, &columns);
    qint64 rows = 0;
    char buffer[4096];
    while (SQL_SUCCEEDED(SQLFetch(S))) {
        for (SQLSMALLINT c = 1; c <= columns; ++c) {
            SQLLEN ind = 0;
            SQLGetData(S, SQLUSMALLINT(c), Wide ? SQL_C_WCHAR : SQL_C_CHAR, buffer, sizeof(buffer), &ind);
        }
        ++rows;
    }
    return rows;
}
#endif

int DriverChild(const QString &Route, const QString &Where, bool Wide)
{
#ifdef VBX_HAVE_ODBC
    const bool pg = IsPg(Route);
    const double before = ResidentBytes();
    QElapsedTimer t;
    t.start();
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    const QByteArray cs = (OdbcString(Route, Where) + QStringLiteral(";UID=%1;PWD={%2}").arg(Env(pg, "USER"), Env(pg, "PASSWORD"))).toUtf8();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR *)cs.constData(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "the driver did not connect\n");
        return 1;
    }
    const QByteArray where = Where.toUtf8();
    SQLCHAR *catalog = pg ? nullptr : (SQLCHAR *)where.constData();
    SQLCHAR *schema = pg ? (SQLCHAR *)where.constData() : nullptr;
    const SQLSMALLINT catalogLen = pg ? 0 : SQL_NTS, schemaLen = pg ? SQL_NTS : 0;
    qint64 rows = 0;
    for (int call = 0; call < 2; ++call) {
        SQLHSTMT s = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &s);
        const SQLRETURN r = call == 0
            ? SQLTables(s, catalog, catalogLen, schema, schemaLen, (SQLCHAR *)"%", SQL_NTS, (SQLCHAR *)"TABLE,VIEW", SQL_NTS)
            : SQLColumns(s, catalog, catalogLen, schema, schemaLen, (SQLCHAR *)"%", SQL_NTS, (SQLCHAR *)"%", SQL_NTS);
        if (!SQL_SUCCEEDED(r)) {
            std::fprintf(stderr, "the catalog call failed\n");
            return 1;
        }
        rows += ReadAll(s, Wide);
        SQLFreeHandle(SQL_HANDLE_STMT, s);
    }
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    std::printf("%.3f %.0f %lld\n", t.nsecsElapsed() / 1e9, PeakResidentBytes() - before, (long long)rows);
    return 0;
#else
    Q_UNUSED(Route)
    Q_UNUSED(Where)
    Q_UNUSED(Wide)
    std::fprintf(stderr, "ODBC is not available in this build\n");
    return 1;
#endif
}

// ---- the parent ----

struct TFigures {
    double Seconds = 0, Bytes = 0;
    qint64 Count = 0;
    QString Error;
};

TFigures Child(const QStringList &Args)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), Args);
    TFigures f;
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        f.Error = QString::fromUtf8(p.readAllStandardError()).trimmed().left(400);
        if (f.Error.isEmpty())
            f.Error = QStringLiteral("the child process failed");
        return f;
    }
    const QStringList v = QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    f.Seconds = v.value(0).toDouble();
    f.Bytes = v.value(1).toDouble();
    f.Count = v.value(2).toLongLong();
    return f;
}

TFigures MedianOf(const std::vector<TFigures> &All)
{
    std::vector<double> s, b;
    for (const TFigures &f : All) {
        s.push_back(f.Seconds);
        b.push_back(f.Bytes);
    }
    TFigures m;
    m.Seconds = Median(s);
    m.Bytes = Median(b);
    m.Count = All.empty() ? 0 : All.back().Count;
    return m;
}

void Compare(const QString &Route, int Tables, const QString &Where, const QString &Config)
{
    const bool odbc = Route.endsWith(QLatin1String("odbc"));
    std::vector<TFigures> ours, floor, narrow;
    for (int r = 0; r <= Runs; ++r) {
        const TFigures o = Child({QStringLiteral("--connect"), Route, Where, Config});
        if (!o.Error.isEmpty()) {
            std::printf("  %-7s %6d tables  Connect FAILED: %s\n", qPrintable(Route), Tables, qPrintable(o.Error));
            return;
        }
        const TFigures f = odbc ? Child({QStringLiteral("--driver"), Route, Where}) : TFigures();
        const TFigures n = odbc ? Child({QStringLiteral("--driver-narrow"), Route, Where}) : TFigures();
        if (!f.Error.isEmpty()) {
            std::printf("  %-7s %6d tables  the driver's own calls failed: %s\n", qPrintable(Route), Tables, qPrintable(f.Error));
            return;
        }
        if (r > 0) {
            ours.push_back(o);
            floor.push_back(f);
            narrow.push_back(n);
        }
    }
    const TFigures o = MedianOf(ours), f = MedianOf(floor), n = MedianOf(narrow);
    if (!odbc) {
        std::printf("  %-7s %6d tables  Connect %7.3f s, grew %6.0f MB, %lld relationships (floor: bench_schemaload)\n",
                    qPrintable(Route), Tables, o.Seconds, o.Bytes / 1048576, (long long)o.Count);
        return;
    }
    const double ratio = f.Seconds > 0 ? o.Seconds / f.Seconds : 0;
    std::printf("  %-7s %6d tables  Connect %7.3f s, grew %6.0f MB, %lld relationships   floor (SQLTables + SQLColumns, "
                "%lld rows, wide text) %7.3f s, grew %6.0f MB   ratio %5.2fx   goal <= %.1fx: %s   (narrow text: %.3f s, "
                "grew %.0f MB)\n",
                qPrintable(Route), Tables, o.Seconds, o.Bytes / 1048576, (long long)o.Count, (long long)f.Count, f.Seconds,
                f.Bytes / 1048576, ratio, Goal, ratio <= Goal ? "ok" : "SLOW", n.Seconds, n.Bytes / 1048576);
}

TDbOpenParams ServerParams(bool Pg)
{
    TDbOpenParams p;
    p.Engine = Pg ? TDbEngine::PostgreSQL : TDbEngine::MySQL;
    p.Server = Env(Pg, "HOST");
    p.Port = Env(Pg, "PORT");
    p.User = Env(Pg, "USER");
    p.Password = Env(Pg, "PASSWORD");
    p.Database = Env(Pg, "DB");
    return p;
}

// The number of base tables the schema (PostgreSQL) or database (MariaDB) holds.
int TableCount(const QSqlDatabase &Db, bool Pg, const QString &Where)
{
    QSqlQuery q(Db);
    q.prepare(Pg ? QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                  "WHERE n.nspname = ? AND c.relkind = 'r'")
                 : QStringLiteral("SELECT count(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = ?"));
    q.addBindValue(Where);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

bool MakeMyDatabase(const QSqlDatabase &Db, const QString &Name, int Tables)
{
    QSqlQuery q(Db);
    const QString quoted = QuoteIdentifier(TDbEngine::MySQL, Name);
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted));
    if (!q.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(quoted))) {
        std::printf("  MariaDB fixture: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    for (int t = 0; t < Tables; ++t)
        if (!q.exec(BenchCreateTable(t, quoted + QLatin1Char('.')))) {
            std::printf("  MariaDB fixture: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    return true;
}

void Bench(bool Pg, int Tables, bool Keep, const QString &Config)
{
    QStringList routes;
    for (const QString &r : Routes)
        if (IsPg(r) == Pg)
            routes << r;
    if (routes.isEmpty())
        return;
    if (Env(Pg, "HOST").isEmpty()) {
        std::printf("  %s: skipped (eval \"$(.ci/servers.sh start)\" first)\n", Pg ? "PostgreSQL" : "MariaDB");
        return;
    }
    TDbHandle h;
    QString error;
    if (!OpenDatabase(ServerParams(Pg), h, error)) {
        std::printf("  %s: %s\n", Pg ? "PostgreSQL" : "MariaDB", qPrintable(error));
        return;
    }
    const QString where = Pg ? QStringLiteral("vbx_bench_odbc_%1").arg(Tables) : QStringLiteral("%1_odbc_%2").arg(Env(Pg, "DB")).arg(Tables);
    const auto drop = [&] {
        if (Pg)
            DropPgSchema(h.Database(), where);
        else
            QSqlQuery(h.Database()).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(QuoteIdentifier(TDbEngine::MySQL, where)));
    };
    if (TableCount(h.Database(), Pg, where) != Tables) {
        QElapsedTimer t;
        t.start();
        if (!(Pg ? MakePgBenchSchema(h.Database(), where, Tables) : MakeMyDatabase(h.Database(), where, Tables))) {
            drop();
            return;
        }
        std::printf("  (%s fixture of %d tables made in %.0f s)\n", Pg ? "PostgreSQL" : "MariaDB", Tables, t.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    for (const QString &r : routes) {
        Compare(r, Tables, where, Config);
        std::fflush(stdout);
    }
    if (!Keep)
        drop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--connect"))
        return ConnectChild(args[1], args[2], args[3]);
    if (args.size() == 3 && (args[0] == QLatin1String("--driver") || args[0] == QLatin1String("--driver-narrow")))
        return DriverChild(args[1], args[2], args[0] == QLatin1String("--driver"));
    QList<int> sizes;
    bool keep = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            Runs = qMax(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--routes") && i + 1 < args.size())
            Routes = args[++i].split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--keep"))
            keep = true;
        else if (args[i] == QLatin1String("--part-tables") && i + 1 < args.size())
            qputenv("VBX_BENCH_PART_TABLES", args[++i].toUtf8());
        else if (args[i].toInt() > 0)
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty())
        sizes = {10000};
    const QTemporaryDir config;
    Title("Connect (new project, schema, foreign keys, the model with its relationships) as a whole process, natively and "
          "through ODBC",
          "the ODBC driver's own SQLTables and SQLColumns over the same schema, read as wide text, as a whole process, in "
          "the same loop");
    std::printf("Goal: through ODBC within %.1fx of the driver's own catalog calls; every route connects. 20 columns a table, "
                "a key on every fourth; median of %d runs after one not timed; \"grew\": the process's peak over its size "
                "before connecting.\n",
                Goal, Runs);
    for (const int n : sizes) {
        Bench(true, n, keep, config.path());
        Bench(false, n, keep, config.path());
    }
    return 0;
}
