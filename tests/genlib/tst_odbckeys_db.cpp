// Connection strings from a project, a report project or a linked database, on
// the real ODBC drivers and servers: a key that would run SQL at connect
// (psqlODBC's ConnSettings, MariaDB's INITSTMT), send the user's stored password
// to a listener of the file's choosing (pqopt hostaddr), write logs holding it
// (Debug, CommLog) or make a database file outside the project's folder is
// refused by name before the driver sees it; the victim table keeps its rows,
// the test's own listener sees no connection, no log and no file appears. Keys
// that choose the server, the login and harmless options still connect, also
// beside DSN= of the user's own data source.
#include "testmain.h"
#include "testodbc.h"
#include "testowndb.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "genlib/OdbcApi.h"
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback listener of the test's own: it records whether anything connected,
// and closes every connection at once.
class TListener {
public:
    // The zeroed address asks for port 0, which lets the system choose a free one; getsockname
    // then reads the choice back into the same structure. If any step fails, FPort stays 0 and no
    // thread is started, which initTestCase notices by checking Port().
    TListener()
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(FFd, 8) != 0
            || ::getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        // Set before the thread starts and not changed afterwards, so Port() needs no lock.
        FPort = ntohs(a.sin_port);
        // Started in the body and not among the initialisers: FStop and FConnected are declared
        // after FThread and have to be constructed before the thread reads them.
        FThread = std::thread([this] {
            while (!FStop) {
                pollfd p{FFd, POLLIN, 0};
                // The wait is limited to 50 ms so that the loop keeps returning to FStop; without
                // a limit the destructor would wait in join until somebody connected.
                if (::poll(&p, 1, 50) > 0) {
                    const int c = ::accept(FFd, nullptr, nullptr);
                    if (c >= 0) {
                        // Raised before the close, so a client that has seen its connection
                        // dropped cannot be ahead of the flag.
                        FConnected = true;
                        ::close(c);
                    }
                }
            }
        });
    }
    // The order matters: the descriptor is closed only after the thread has ended, since otherwise
    // poll could run on a number that is closed or already reused. After a failed constructor
    // there is no thread, and joining it would throw, hence the test with joinable.
    ~TListener()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FFd >= 0)
            ::close(FFd);
    }
    int Port() const { return FPort; }
    bool Connected() const { return FConnected; }
    // Called before each refused row, so that a connection caused by one row is not blamed on the
    // next.
    void Reset() { FConnected = false; }

private:
    int FFd = -1;
    int FPort = 0;
    std::thread FThread;
    // Atomic because the test's thread and the listener's thread both use them without a lock.
    std::atomic<bool> FStop{false}, FConnected{false};
};

// Kept in the test tables as a plain int. It decides which login Connection() fills in and which
// database VictimRows() counts in.
enum TServer { sPg, sMy, sLite };

} // namespace

// Sends the strings through the program's real ways of connecting and then looks for side effects.
// Pg and My stay open for the whole run as observers, apart from the connections under test, and
// count the victim table on each server. Its three rows are inserted once, in initTestCase, and
// are not restored between tests, so a statement that did get through would also fail the rows
// after it.
class TestOdbcKeysDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The process id keeps runs that share a server apart. On PostgreSQL the name serves as the
    // schema that holds the victim table.
    const QString Own = QStringLiteral("vbx_odbckeys_%1").arg(QCoreApplication::applicationPid());
    QSqlDatabase Pg, My;
    TListener Listener;
    QString LiteFile, ProjectDir, ElsewhereDir;

    // Neither this string nor MyString() holds a login; Connection() passes user and password in
    // fields of their own.
    QString PgString() const
    {
        return QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=%1;Port=%2;Database=%3")
            .arg(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT"), EnvVar("VBX_PG_DB"));
    }
    QString MyString() const
    {
        // The database is the one opened for this test, so a bare victim means its own table.
        // PgString() names the configured database instead, where the table has to be written with
        // its schema.
        return QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
            .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), My.databaseName());
    }
    QString LiteString() const { return QStringLiteral("DRIVER={SQLite3};Database=") + LiteFile; }

    // ProjectFolder is set for each server, but it matters for SQLite, where it decides whether a
    // new file may be made.
    TKXPConnection Connection(int Server, const QString &ConnStr) const
    {
        TKXPConnection c;
        c.Name = QStringLiteral("shop");
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = ConnStr;
        c.ProjectFolder = ProjectDir;
        if (Server == sPg) {
            c.User = EnvVar("VBX_PG_USER");
            c.Password = EnvVar("VBX_PG_PASSWORD");
            c.Schema = Own;
        } else if (Server == sMy) {
            c.User = EnvVar("VBX_MY_USER");
            c.Password = EnvVar("VBX_MY_PASSWORD");
        }
        return c;
    }

    // Returns -1 when the query fails, so a table that is gone or unreadable also differs from the
    // expected 3.
    int VictimRows(int Server)
    {
        // There is no victim table in SQLite. Answering 3 lets the callers compare without a
        // special case; for the refused SQLite row the missing new.db is the real evidence.
        if (Server == sLite)
            return 3;
        QSqlQuery q(Server == sPg ? Pg : My);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM victim")) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // The logs psqlODBC writes for this process.
    static QStringList PsqlOdbcLogs()
    {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        QStringList logs;
        // Named "<prefix>_<program>_<user><pid>.log": the pid ends the name, after no digit.
        const QRegularExpression own(QStringLiteral("\\D") + pid + QStringLiteral("\\.log$"));
        // The patterns pick out the two kinds of log, and the expression keeps those of this
        // process. With pid 123 a name ending in me123.log matches, while me4123.log does not,
        // because the digit 4 stands before the pid.
        for (const QString &f : QDir(QStringLiteral("/tmp")).entryList({QStringLiteral("mylog_*"), QStringLiteral("psqlodbc_*")}, QDir::Files))
            if (own.match(f).hasMatch())
                logs << f;
        return logs;
    }

private slots:
    void initTestCase()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        REQUIRE_SERVER("VBX_PG_HOST");
        REQUIRE_SERVER("VBX_MY_HOST");
        REQUIRE_SERVER("VBX_ODBC_PG_DSN");
        QVERIFY(Listener.Port() > 0);
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("keys_pg"), Own, Pg, error), qPrintable(error));
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("keys_my"), Own, My, error), qPrintable(error));
        // Both servers get the same three rows, and 3 is the count the tests compare with.
        for (QSqlDatabase *db : {&Pg, &My})
            QVERIFY2(RunAll(*db, {QStringLiteral("CREATE TABLE victim (a INT)"), QStringLiteral("INSERT INTO victim VALUES (1), (2), (3)")}, error),
                     qPrintable(error));
        ProjectDir = Env.Dir.filePath(QStringLiteral("project"));
        ElsewhereDir = Env.Dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(ProjectDir));
        QVERIFY(QDir().mkpath(ElsewhereDir));
        LiteFile = ElsewhereDir + QStringLiteral("/shop.db");
        {
            // The block ends the life of s before removeDatabase is called. Qt warns that a
            // connection is still in use if a copy of it is alive at that point.
            QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lite"));
            s.setDatabaseName(LiteFile);
            QVERIFY(s.open());
            QVERIFY(QSqlQuery(s).exec(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)")));
            s.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("lite"));
        // A log left by an earlier process with the same id would fail each refused row, so it is
        // ruled out at the start.
        QVERIFY(PsqlOdbcLogs().isEmpty());
    }

    // The isOpen tests cover a run whose setup was skipped or failed before that server's database
    // was opened.
    void cleanupTestCase()
    {
        if (Pg.isOpen())
            DropOwnServerDb(true, Pg, Own);
        if (My.isOpen())
            DropOwnMariaDb(My);
    }

    void refused_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("key");
        // Written with its schema so that the DELETE would really reach the table if it ran. A
        // statement that failed for want of the right search path would leave three rows too and
        // prove nothing.
        const QString victim = Own + QStringLiteral(".victim");
        QTest::newRow("psqlodbc ConnSettings") << int(sPg) << PgString() + ";ConnSettings={DELETE FROM " + victim + "}" << "ConnSettings";
        QTest::newRow("psqlodbc ConnSettings, short form") << int(sPg) << PgString() + ";A6={DELETE FROM " + victim + "}" << "A6";
        QTest::newRow("psqlodbc ConnSettings beside DSN=")
            << int(sPg) << "DSN=" + EnvVar("VBX_ODBC_PG_DSN") + ";ConnSettings={DELETE FROM " + victim + "}" << "ConnSettings";
        // Both places marked %1 receive the listener's port, since the first arg replaces each of
        // them, and %2 then takes the database. A driver that followed hostaddr and port would
        // therefore arrive at the listener and be recorded.
        QTest::newRow("psqlodbc pqopt hostaddr")
            << int(sPg) << QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=localhost;Port=%1;Database=%2;pqopt={hostaddr=127.0.0.1 port=%1}")
                               .arg(Listener.Port()).arg(EnvVar("VBX_PG_DB"))
            << "pqopt";
        QTest::newRow("psqlodbc pqopt options") << int(sPg) << PgString() + ";pqopt={options='-c statement_timeout=0'}" << "pqopt";
        QTest::newRow("psqlodbc Debug and CommLog") << int(sPg) << PgString() + ";Debug=1;CommLog=1" << "Debug";
        QTest::newRow("psqlodbc CommLog beside DSN=") << int(sPg) << "DSN=" + EnvVar("VBX_ODBC_PG_DSN") + ";CommLog=1" << "CommLog";
        QTest::newRow("mariadb INITSTMT") << int(sMy) << MyString() + ";INITSTMT={DELETE FROM victim}" << "INITSTMT";
        QTest::newRow("mariadb InitStmt") << int(sMy) << MyString() + ";InitStmt={DELETE FROM victim}" << "InitStmt";
        QTest::newRow("mariadb multi-statements") << int(sMy) << MyString() + ";OPTION=67108864" << "OPTION";
        // DATABASE is added so that the unqualified victim means the test's own table and not one
        // in the source's database.
        QTest::newRow("mariadb INITSTMT beside DSN=")
            << int(sMy) << "DSN=" + EnvVar("VBX_ODBC_MY_DSN") + ";DATABASE=" + My.databaseName() + ";INITSTMT={DELETE FROM victim}"
            << "INITSTMT";
        QTest::newRow("sqlite new file elsewhere")
            << int(sLite) << QStringLiteral("DRIVER={SQLite3};Database=") + ElsewhereDir + QStringLiteral("/new.db") << "Database";
    }

    // The project's connection (the catalog through the driver manager) and the
    // data-access layer (Qt's driver) alike: refused by the key's name, nothing ran.
    void refused()
    {
        QFETCH(int, server);
        QFETCH(QString, connStr);
        QFETCH(QString, key);
        Listener.Reset();
        // One call tries both roads and returns an error for each, so neither can hide behind the
        // other's refusal.
        const TOdbcOpenErrors e = OdbcOpenErrors(Connection(server, connStr));
        QVERIFY2(e.Project.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(e.Project));
        QVERIFY2(e.DataAccess.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(e.DataAccess));
        // A message alone does not show that the driver was left untouched. The checks from here
        // on look for what it would have left behind: deleted rows, a connection, a log or a file.
        QCOMPARE(VictimRows(server), 3);
        QVERIFY(!Listener.Connected());
        QCOMPARE(PsqlOdbcLogs(), QStringList());
        QVERIFY(!QFile::exists(ElsewhereDir + QStringLiteral("/new.db")));
    }

    // A report project and a project that synchronises on open carry the string.
    void refusedFromFiles()
    {
        // The trailing underscore is needed because delete is a C++ keyword.
        const QString delete_ = QStringLiteral("DELETE FROM ") + Own + QStringLiteral(".victim");
        const QString tkw = ProjectDir + QStringLiteral("/evil.tkw");
        // The values are escaped because they stand inside XML attributes, where a quote or an
        // ampersand would break the file and make it fail for another reason than the key.
        WriteFileBytes(tkw, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                             " <Database Type=\"CONNECTIONSTRING\" Name=\"shop\" User=\"" + EnvVar("VBX_PG_USER").toHtmlEscaped()
                             + "\" ConnectionString=\"" + (PgString() + QStringLiteral(";ConnSettings={%1}").arg(delete_)).toHtmlEscaped()
                             + "\"/>\n <Report Name=\"Sales\" Type=\"Summary\" SourceTable=\"victim\"/>\n</TarnwickProject>\n")
                                .toUtf8());
        {
            KXP lib;
            // The file gives a user but no password. The callback supplies it, so a missing
            // password cannot be what stops the opening.
            lib.SetPasswordCallback([](const TKXPConnection &) { return std::optional<QString>(EnvVar("VBX_PG_PASSWORD")); });
            // Here OpenProject itself fails and LastError names the key. The .kxz project below
            // opens either way and reports a refusal through LastSyncError().
            QVERIFY(!lib.OpenProject(tkw, true));
            QVERIFY2(lib.LastError.contains(QLatin1String("\"ConnSettings\"")), qPrintable(lib.LastError));
        }
        QCOMPARE(VictimRows(sMy), 3);
        QCOMPARE(VictimRows(sPg), 3);

        // A project in its folder: a new SQLite file may be made there, not elsewhere.
        for (const bool inside : {false, true}) {
            const QString target = (inside ? ProjectDir : ElsewhereDir) + QStringLiteral("/fresh.db");
            // The project file is rewritten in the same place on each pass, so only the database
            // path differs between the two.
            const QString kxz = ProjectDir + QStringLiteral("/shop.kxz");
            WriteFileBytes(kxz, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velobrix-project version=\"1\">\n"
                                 " <project ProjName=\"shop\" AutoSynchronize=\"True\">\n"
                                 "  <database Name=\"shop\" Type=\"CONNECTIONSTRING\" ConnectionString=\""
                                 + (QStringLiteral("DRIVER={SQLite3};Database=") + target).toHtmlEscaped()
                                 + "\"/>\n </project>\n</velobrix-project>\n")
                                    .toUtf8());
            KXP lib;
            // AutoSynchronize makes the opening connect to the database, which is why the file is
            // either made or refused without a further call.
            QVERIFY2(lib.OpenProject(kxz, true), qPrintable(lib.LastError));
            if (inside) {
                QVERIFY2(lib.LastSyncError().isEmpty(), qPrintable(lib.LastSyncError()));
                // The counterpart to the refusal: inside the folder the driver does run and
                // creates the file.
                QVERIFY(QFile::exists(target));
            } else {
                QVERIFY2(lib.LastSyncError().contains(QLatin1String("\"Database\"")), qPrintable(lib.LastSyncError()));
                QVERIFY(!QFile::exists(target));
            }
        }
    }

    void allowed_data()
    {
        QTest::addColumn<int>("server");
        QTest::addColumn<QString>("connStr");
        QTest::newRow("psqlodbc options") << int(sPg) << PgString() + ";SSLmode=disable;BoolsAsChar=0;TextAsLongVarchar=1;UseServerSidePrepare=1";
        // Nothing but the source and one option is given here; the login comes from Connection().
        QTest::newRow("psqlodbc DSN= with an option") << int(sPg) << "DSN=" + EnvVar("VBX_ODBC_PG_DSN") + ";UseDeclareFetch=0";
        QTest::newRow("mariadb options") << int(sMy) << MyString() + ";CHARSET=utf8mb4;OPTION=2;CONN_TIMEOUT=10";
        QTest::newRow("mariadb DSN= with an option")
            << int(sMy) << "DSN=" + EnvVar("VBX_ODBC_MY_DSN") + ";DATABASE=" + My.databaseName() + ";NO_PROMPT=1";
        // LiteFile lies outside ProjectDir and is accepted because initTestCase has already
        // created it.
        QTest::newRow("sqlite existing file elsewhere") << int(sLite) << LiteString() + ";Timeout=2000;FKSupport=1";
        QTest::newRow("sqlite DSN=") << int(sLite) << "DSN=" + EnvVar("VBX_ODBC_SQLITE_DSN");
    }

    // Each string has to work on both roads: first through KXP, then through ParamsFromConnection
    // and OpenDatabase.
    void allowed()
    {
        QFETCH(int, server);
        QFETCH(QString, connStr);
        const TKXPConnection c = Connection(server, connStr);
        {
            KXP lib;
            lib.NewProject(QStringLiteral("shop"));
            QVERIFY2(lib.Connect(c), qPrintable(lib.LastError));
            // The file behind the SQLite source is set up elsewhere, so no table name can be
            // expected of it. LiteFile has orders, and both servers have victim.
            if (server != sLite || connStr.startsWith(QLatin1String("DRIVER")))
                QVERIFY(lib.Database()->Table(server == sLite ? QStringLiteral("orders") : QStringLiteral("victim")));
        }
        TDbOpenParams p;
        QString error;
        // Turns the connection into the parameters that OpenDatabase takes, so it has to succeed
        // first; a refusal at either step would show its text here.
        QVERIFY2(ParamsFromConnection(c, p, error), qPrintable(error));
        TDbHandle h;
        QVERIFY2(OpenDatabase(p, h, error), qPrintable(error));
        // The allowed options must leave the data alone as well.
        QCOMPARE(VictimRows(server), 3);
    }
};

VBX_TEST_MAIN(TestOdbcKeysDb)
#include "tst_odbckeys_db.moc"
