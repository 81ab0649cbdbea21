// A server that never answers, or answers without end, holds the program no
// longer than the connect timeout plus the statement deadline, and one catalog
// read holds no more memory than the ceiling: connecting natively (PostgreSQL,
// MariaDB), through the ODBC drivers (psqlODBC, MariaDB's), and reading the
// schema. The servers are stand-ins on the loopback written here: one silent,
// one that completes PostgreSQL's start-up and then streams rows without end,
// one that sends MariaDB's greeting and then says nothing. The cut ends only the
// call's own connection: another thread's fresh connection to the real
// PostgreSQL carries on. Times are judged against the deadline with a wide
// margin, so a loaded machine does not fail them.
#include "testmain.h"
#include "testservers.h"
#include "genlib/DbConnect.h"
#include "genlib/EngineStatement.h"
#include "genlib/OdbcApi.h"
#include "genlib/SchemaLoader.h"
#include "genlib/ServerWatch.h"
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The loopback stand-in: each connection on a thread of its own.
class TStandIn {
public:
    // PgStallOnStatement answers the start-up and every simple query, and then
    // says nothing to a statement described (extended protocol) or explained;
    // PgStallAfterStartup answers the start-up and then says nothing.
    enum TKind { Silent, PgEndlessVersion, PgEndlessCatalog, PgEndlessAll, PgStallOnStatement, PgStallAfterStartup,
                 MySqlGreetingThenSilence };

    // Listens on Port, or on a free one when it is 0.
    explicit TStandIn(TKind Kind, int Port = 0) : FKind(Kind)
    {
        FListen = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(quint16(Port));
        bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof(a));
        listen(FListen, 16);
        socklen_t len = sizeof(a);
        getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        FAcceptor = std::thread([this] { Accept(); });
    }

    ~TStandIn()
    {
        FStop = true;
        shutdown(FListen, SHUT_RDWR);
        close(FListen);
        FAcceptor.join();
        {
            std::lock_guard<std::mutex> lock(FMutex);
            for (const int c : FClients)
                shutdown(c, SHUT_RDWR);
        }
        for (std::thread &t : FThreads)
            t.join();
        for (const int c : FClients)
            close(c);
    }

    int Port() const { return FPort; }
    int Accepted() const { return FAccepted.load(); }

private:
    void Accept()
    {
        for (;;) {
            const int c = accept(FListen, nullptr, nullptr);
            if (c < 0 || FStop) {
                if (c >= 0)
                    close(c);
                return;
            }
            ++FAccepted;
            std::lock_guard<std::mutex> lock(FMutex);
            FClients.push_back(c);
            FThreads.emplace_back([this, c] { Serve(c); });
        }
    }

    static bool ReadAll(int C, char *Buffer, size_t Size)
    {
        size_t got = 0;
        while (got < Size) {
            const ssize_t n = recv(C, Buffer + got, Size - got, 0);
            if (n <= 0)
                return false;
            got += size_t(n);
        }
        return true;
    }

    static bool Send(int C, const QByteArray &Data)
    {
        qsizetype sent = 0;
        while (sent < Data.size()) {
            const ssize_t n = send(C, Data.constData() + sent, size_t(Data.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    static QByteArray Be32(quint32 V)
    {
        const quint32 n = htonl(V);
        return QByteArray(reinterpret_cast<const char *>(&n), 4);
    }

    static QByteArray PgMessage(char Type, const QByteArray &Body)
    {
        return QByteArray(1, Type) + Be32(quint32(Body.size() + 4)) + Body;
    }

    static QByteArray PgRow(const QByteArray &Value)
    {
        return PgMessage('D', QByteArray::fromHex("0001") + Be32(quint32(Value.size())) + Value);
    }

    void Drain(int C)
    {
        char b[4096];
        while (!FStop && recv(C, b, sizeof(b), 0) > 0) {
        }
    }

    void Serve(int C)
    {
        switch (FKind) {
        case Silent:
            Drain(C);
            return;
        case MySqlGreetingThenSilence: {
            QByteArray p;
            p += char(10);
            p += QByteArray("5.5.5-10.11.6-MariaDB") + '\0';
            p += QByteArray::fromHex("01000000");          // connection id
            p += QByteArray("abcdefgh") + '\0';             // scramble, part 1, and filler
            p += QByteArray::fromHex("09a2");               // capabilities, low: 41, secure, transactions ...
            p += char(8);                                   // latin1
            p += QByteArray::fromHex("0200");               // status
            p += QByteArray::fromHex("0800");               // capabilities, high: plugin auth
            p += char(21);
            p += QByteArray(10, '\0');
            p += QByteArray("ijklmnopqrst") + '\0';         // scramble, part 2
            p += QByteArray("mysql_native_password") + '\0';
            const quint32 len = quint32(p.size());
            QByteArray packet;
            packet += char(len & 0xff);
            packet += char((len >> 8) & 0xff);
            packet += char((len >> 16) & 0xff);
            packet += char(0);
            if (Send(C, packet + p))
                Drain(C);
            return;
        }
        default:
            ServePostgreSql(C);
            return;
        }
    }

    void ServePostgreSql(int C)
    {
        // The start-up packet, after refused SSL or GSS requests.
        for (;;) {
            char head[8];
            if (!ReadAll(C, head, 8))
                return;
            const quint32 len = ntohl(*reinterpret_cast<const quint32 *>(head));
            const quint32 code = ntohl(*reinterpret_cast<const quint32 *>(head + 4));
            if (len < 8 || len > 10000)
                return;
            QByteArray rest(int(len - 8), '\0');
            if (len > 8 && !ReadAll(C, rest.data(), size_t(rest.size())))
                return;
            if (code == 80877103 || code == 80877104) {   // SSLRequest, GSSENCRequest
                if (!Send(C, "N"))
                    return;
                continue;
            }
            break;
        }
        QByteArray hello = PgMessage('R', Be32(0));
        for (const auto &[k, v] : {std::pair{"server_version", "15.0"}, {"client_encoding", "UTF8"},
                                   {"standard_conforming_strings", "on"}, {"integer_datetimes", "on"},
                                   {"DateStyle", "ISO, MDY"}})
            hello += PgMessage('S', QByteArray(k) + '\0' + QByteArray(v) + '\0');
        hello += PgMessage('K', Be32(1) + Be32(2));
        hello += PgMessage('Z', "I");
        if (!Send(C, hello))
            return;
        if (FKind == PgStallAfterStartup) {
            Drain(C);
            return;
        }
        for (;;) {
            char head[5];
            if (!ReadAll(C, head, 5))
                return;
            const quint32 len = ntohl(*reinterpret_cast<const quint32 *>(head + 1));
            if (len < 4 || len > 1 << 20)
                return;
            QByteArray body(int(len - 4), '\0');
            if (len > 4 && !ReadAll(C, body.data(), size_t(body.size())))
                return;
            if (head[0] == 'X')
                return;
            if (head[0] != 'Q')
                continue;
            const QByteArray sql = body.left(body.indexOf('\0')).trimmed();
            const QByteArray word = sql.left(sql.indexOf(' ')).toUpper();
            if (FKind == PgStallOnStatement && word == "EXPLAIN") {
                Drain(C);
                return;
            }
            const bool endless = FKind == PgStallOnStatement ? false
                                 : FKind == PgEndlessAll     ? true
                                 : FKind == PgEndlessVersion ? sql.contains("version()")
                                                             : word == "EXECUTE" || sql.contains("pg_class");
            const QByteArray columns = PgMessage('T', QByteArray::fromHex("0001") + QByteArray("v") + '\0'
                                                          + Be32(0) + QByteArray::fromHex("0000") + Be32(25)
                                                          + QByteArray::fromHex("ffff") + Be32(0xffffffff)
                                                          + QByteArray::fromHex("0000"));
            if (endless) {
                // Rows without end, as fast as the client takes them.
                QByteArray rows;
                const QByteArray row = PgRow(QByteArray(1000, 'x'));
                for (int i = 0; i < 64; ++i)
                    rows += row;
                if (!Send(C, columns))
                    return;
                while (!FStop && Send(C, rows)) {
                }
                return;
            }
            QByteArray answer;
            if (word == "SET" || word == "PREPARE" || word == "DEALLOCATE" || word == "BEGIN" || word == "ROLLBACK")
                answer = PgMessage('C', word + '\0');
            else
                answer = columns + PgRow("PostgreSQL 15.0 on x86_64-pc-linux-gnu") + PgMessage('C', QByteArray("SELECT 1") + '\0');
            if (!Send(C, answer + PgMessage('Z', "I")))
                return;
        }
    }

    TKind FKind;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FAccepted{0};
    std::thread FAcceptor;
    std::mutex FMutex;
    std::vector<int> FClients;
    std::vector<std::thread> FThreads;
};

// The most the process has held at any time, in bytes.
qint64 PeakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

bool OdbcDriverInstalled(const QString &Name)
{
    for (const TOdbcDriver &d : OdbcDrivers())
        if (d.Name == Name)
            return true;
    return false;
}

// OdbcSourcePostgreSql: psqlODBC through a data source of odbc.ini.
enum TRoute { NativePostgreSql, NativeMySql, OdbcPostgreSql, OdbcMariaDb, SchemaPostgreSql, SchemaOdbcPostgreSql, OdbcSourcePostgreSql };

// The name of the data source that reaches the stand-in of OdbcSourcePostgreSql.
const QString StandInSource = QStringLiteral("vbx_standin");

// A TCP port of the loopback that is free now.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    const bool bound = bind(s, reinterpret_cast<sockaddr *>(&a), len) == 0 && getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0;
    close(s);
    return bound ? ntohs(a.sin_port) : 0;
}

// Whether a call cut by a watch of DeadlineMs ended in time: well within three
// times the deadline, however busy the machine is.
bool InTime(qint64 ElapsedMs, int DeadlineMs)
{
    return ElapsedMs < 3 * qint64(DeadlineMs);
}

} // namespace

Q_DECLARE_METATYPE(TStandIn::TKind)
Q_DECLARE_METATYPE(TRoute)

class TestServerDeadline : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    static constexpr int ConnectSeconds = 1;
    static constexpr int StatementMs = 1000;

    // Opens the route to the stand-in; false with the message.
    static bool Reach(TRoute Route, int Port, QString &Error)
    {
        const QString port = QString::number(Port);
        if (Route == SchemaPostgreSql || Route == SchemaOdbcPostgreSql) {
            TKXPConnection c;
            c.Name = QStringLiteral("standin");
            if (Route == SchemaPostgreSql) {
                c.Type = QStringLiteral("POSTGRESQL");
                c.Host = QStringLiteral("127.0.0.1");
                c.Port = Port;
                c.DatabaseName = QStringLiteral("shop");
            } else {
                c.Type = QStringLiteral("CONNECTIONSTRING");
                c.ConnectionString = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=shop").arg(port);
            }
            c.User = QStringLiteral("alice");
            c.Password = QStringLiteral("secret");
            TSchema schema;
            return LoadSchema(c, schema, Error);
        }
        TDbOpenParams p;
        p.User = QStringLiteral("alice");
        p.Password = QStringLiteral("secret");
        p.ConnectTimeout = ConnectSeconds;
        switch (Route) {
        case NativePostgreSql:
        case NativeMySql:
            p.Engine = Route == NativePostgreSql ? TDbEngine::PostgreSQL : TDbEngine::MySQL;
            p.Server = QStringLiteral("127.0.0.1");
            p.Port = port;
            p.Database = QStringLiteral("shop");
            break;
        case OdbcSourcePostgreSql:
            p.Engine = TDbEngine::Odbc;
            p.Database = StandInSource;
            break;
        case OdbcPostgreSql:
            p.Engine = TDbEngine::Odbc;
            p.OdbcConnStr = QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=shop").arg(port);
            break;
        default:
            p.Engine = TDbEngine::Odbc;
            p.OdbcConnStr = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=%1;DATABASE=shop").arg(port);
            break;
        }
        TDbHandle h;
        return OpenDatabase(p, h, Error);
    }

    static void SkipWithoutDriver(TRoute Route)
    {
        if ((Route == OdbcPostgreSql || Route == SchemaOdbcPostgreSql || Route == OdbcSourcePostgreSql)
            && !OdbcDriverInstalled(QStringLiteral("PostgreSQL Unicode")))
            QSKIP("psqlODBC is not installed");
        if (Route == OdbcMariaDb && !OdbcDriverInstalled(QStringLiteral("MariaDB Unicode")))
            QSKIP("MariaDB Connector/ODBC is not installed");
    }

public:
    TestServerDeadline()
    {
        // A call that hangs fails its test function instead of holding the run.
        qputenv("QTEST_FUNCTION_TIMEOUT", "90000");
    }

    // The port of the stand-in the data source StandInSource names.
    int SourcePort = 0;

private slots:
    // The data sources of odbc.ini, and StandInSource with psqlODBC to a port
    // free now (set before any ODBC call).
    void initTestCase()
    {
        ServerWatch::SetConnectSeconds(ConnectSeconds);
        EngineStatement::SetDeadlineMs(StatementMs);
        SourcePort = FreePort();
        QFile given(qEnvironmentVariable("ODBCINI"));
        QByteArray sources = given.open(QIODevice::ReadOnly) ? given.readAll() : QByteArray();
        sources += QStringLiteral("\n[%1]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort=%2\nDatabase=shop\n")
                       .arg(StandInSource)
                       .arg(SourcePort)
                       .toUtf8();
        QFile own(Env.Dir.filePath(QStringLiteral("odbc.ini")));
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write(sources) == sources.size());
        own.close();
        qputenv("ODBCINI", QFile::encodeName(own.fileName()));
    }

    void cleanupTestCase()
    {
        ServerWatch::SetConnectSeconds(0);
        ServerWatch::SetMemoryCeiling(0);
        EngineStatement::SetDeadlineMs(0);
    }

    void endsInTime_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<TStandIn::TKind>("server");
        QTest::newRow("native PostgreSQL, silent") << NativePostgreSql << TStandIn::Silent;
        QTest::newRow("native PostgreSQL, endless version rows") << NativePostgreSql << TStandIn::PgEndlessVersion;
        QTest::newRow("native MariaDB, silent") << NativeMySql << TStandIn::Silent;
        QTest::newRow("native MariaDB, greeting then silence") << NativeMySql << TStandIn::MySqlGreetingThenSilence;
        QTest::newRow("psqlODBC, silent") << OdbcPostgreSql << TStandIn::Silent;
        QTest::newRow("psqlODBC, endless rows") << OdbcPostgreSql << TStandIn::PgEndlessAll;
        QTest::newRow("MariaDB ODBC, greeting then silence") << OdbcMariaDb << TStandIn::MySqlGreetingThenSilence;
        QTest::newRow("schema, PostgreSQL, silent") << SchemaPostgreSql << TStandIn::Silent;
        QTest::newRow("schema, PostgreSQL, endless catalog rows") << SchemaPostgreSql << TStandIn::PgEndlessCatalog;
        QTest::newRow("schema, psqlODBC, silent") << SchemaOdbcPostgreSql << TStandIn::Silent;
        QTest::newRow("schema, psqlODBC, endless catalog rows") << SchemaOdbcPostgreSql << TStandIn::PgEndlessCatalog;
    }

    // The call returns with an error naming the server within about the
    // deadline, and memory stays bounded.
    void endsInTime()
    {
        QFETCH(TRoute, route);
        QFETCH(TStandIn::TKind, server);
        SkipWithoutDriver(route);
        ServerWatch::SetMemoryCeiling(qint64(128) * 1024 * 1024);
        const qint64 peakBefore = PeakResident();
        TStandIn standIn(server);
        const int deadline = ServerWatch::CallMs(ConnectSeconds);
        QElapsedTimer t;
        t.start();
        QString error;
        QVERIFY(!Reach(route, standIn.Port(), error));
        const qint64 elapsed = t.elapsed();
        QVERIFY2(InTime(elapsed, deadline), qPrintable(QStringLiteral("%1 ms: %2").arg(elapsed).arg(error)));
        QVERIFY(standIn.Accepted() > 0);
        QVERIFY2(error.contains(QLatin1String("127.0.0.1")), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("did not answer in time")) || error.contains(QLatin1String("sent more than")),
                 qPrintable(error));
        QVERIFY2(PeakResident() - peakBefore < qint64(512) * 1024 * 1024,
                 qPrintable(QStringLiteral("peak grew by %1 MB").arg((PeakResident() - peakBefore) >> 20)));
    }

    // With a long deadline, the memory ceiling ends a read that grows without end.
    void memoryCeilingEndsTheRead_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<TStandIn::TKind>("server");
        QTest::newRow("native PostgreSQL") << NativePostgreSql << TStandIn::PgEndlessVersion;
        QTest::newRow("psqlODBC") << OdbcPostgreSql << TStandIn::PgEndlessAll;
        QTest::newRow("schema, PostgreSQL") << SchemaPostgreSql << TStandIn::PgEndlessCatalog;
        QTest::newRow("schema, psqlODBC") << SchemaOdbcPostgreSql << TStandIn::PgEndlessCatalog;
    }

    void memoryCeilingEndsTheRead()
    {
        QFETCH(TRoute, route);
        QFETCH(TStandIn::TKind, server);
        SkipWithoutDriver(route);
        EngineStatement::SetDeadlineMs(120000);
        ServerWatch::SetMemoryCeiling(qint64(64) * 1024 * 1024);
        auto restore = qScopeGuard([] {
            EngineStatement::SetDeadlineMs(StatementMs);
            ServerWatch::SetMemoryCeiling(0);
        });
        TStandIn standIn(server);
        QElapsedTimer t;
        t.start();
        QString error;
        QVERIFY(!Reach(route, standIn.Port(), error));
        QVERIFY2(t.elapsed() < 60000, qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("sent more than 64 MB")), qPrintable(error));
        QVERIFY(error.contains(QLatin1String("127.0.0.1")));
    }

    // On an open connection, a statement described for its columns ends soon
    // after the statement deadline when the server stalls on it, with the
    // message that names the server.
    void describeOnOpenConnectionEndsInTime()
    {
        TStandIn standIn(TStandIn::PgStallOnStatement);
        TDbOpenParams p;
        p.Engine = TDbEngine::PostgreSQL;
        p.Server = QStringLiteral("127.0.0.1");
        p.Port = QString::number(standIn.Port());
        p.Database = QStringLiteral("shop");
        p.User = QStringLiteral("alice");
        p.Password = QStringLiteral("secret");
        p.ConnectTimeout = ConnectSeconds;
        TDbHandle h;
        QString error;
        QVERIFY2(OpenDatabase(p, h, error), qPrintable(error));
        QElapsedTimer t;
        t.start();
        QSqlRecord columns;
        QVERIFY(!EngineStatement::Describe(h.Database(), QStringLiteral("SELECT a FROM t"), columns, error));
        const qint64 elapsed = t.elapsed();
        QVERIFY2(InTime(elapsed, ServerWatch::StatementMs()), qPrintable(QStringLiteral("%1 ms: %2").arg(elapsed).arg(error)));
        QVERIFY2(error.startsWith(QStringLiteral("The server \"127.0.0.1:%1\" did not answer in time").arg(standIn.Port())),
                 qPrintable(error));
    }

    // While this thread opens a connection to a server that goes silent after
    // the start-up (past the client library's own connect timeout), another
    // thread opens fresh connections to the real PostgreSQL over and over and
    // runs a statement on each: the cut at this connection's deadline ends this
    // one only, whether the other goes over the server's local socket or TCP,
    // and whether this one is opened natively or through ODBC (whose driver
    // hides its socket), by the program's connection or the schema loader's.
    void otherConnectionsSurviveTheCut_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<bool>("local");
        for (const auto &[name, route] : {std::pair{"native PostgreSQL", NativePostgreSql}, std::pair{"psqlODBC", OdbcPostgreSql},
                                          std::pair{"psqlODBC data source", OdbcSourcePostgreSql},
                                          std::pair{"schema, psqlODBC", SchemaOdbcPostgreSql}}) {
            QTest::addRow("%s; other over the local socket", name) << route << true;
            QTest::addRow("%s; other over TCP", name) << route << false;
        }
    }

    void otherConnectionsSurviveTheCut()
    {
        QFETCH(TRoute, route);
        QFETCH(bool, local);
        REQUIRE_SERVER("VBX_PG_HOST");
        SkipWithoutDriver(route);
        TDbOpenParams other;
        other.Engine = TDbEngine::PostgreSQL;
        other.Server = EnvVar("VBX_PG_HOST");
        other.Port = EnvVar("VBX_PG_PORT");
        other.User = EnvVar("VBX_PG_USER");
        other.Password = EnvVar("VBX_PG_PASSWORD");
        other.Database = EnvVar("VBX_PG_DB");
        other.ConnectTimeout = 30;
        if (local) {
            // The test servers' PostgreSQL keeps its local socket in their folder.
            const QString folder = qEnvironmentVariable("VBX_SERVERS_DIR", QStringLiteral("/tmp/vbx-servers-%1").arg(getuid()));
            other.Server = folder + QStringLiteral("/pg/run");
            if (!QFile::exists(other.Server + QStringLiteral("/.s.PGSQL.") + other.Port))
                QSKIP("the test PostgreSQL has no local socket in the servers' folder");
        }
        TStandIn standIn(TStandIn::PgStallAfterStartup, route == OdbcSourcePostgreSql ? SourcePort : 0);
        QVERIFY(standIn.Port() > 0 && (route != OdbcSourcePostgreSql || standIn.Port() == SourcePort));
        std::atomic<bool> stop{false};
        std::atomic<int> statements{0};
        QString failure;
        std::thread otherThread([&] {
            while (!stop && failure.isEmpty()) {
                TDbHandle h;
                QString error;
                if (!OpenDatabase(other, h, error)) {
                    failure = QStringLiteral("open: ") + error;
                    break;
                }
                QSqlQuery q(h.Database());
                if (!q.exec(QStringLiteral("SELECT pg_sleep(0.2)"))) {
                    failure = QStringLiteral("statement: ") + DbErrorText(q.lastError());
                    break;
                }
                ++statements;
            }
        });
        QString error;
        const bool reached = Reach(route, standIn.Port(), error);
        // The other thread carries on past the cut.
        QTest::qWait(500);
        stop = true;
        otherThread.join();
        QVERIFY(!reached);
        QVERIFY2(error.contains(QLatin1String("did not answer in time")), qPrintable(error));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(statements > 0);
    }

    // The message names the server and that it did not answer in time.
    void messageNamesTheServer()
    {
        TStandIn standIn(TStandIn::Silent);
        QString error;
        QVERIFY(!Reach(NativeMySql, standIn.Port(), error));
        QVERIFY2(error.startsWith(QStringLiteral("The server \"127.0.0.1:%1\" did not answer in time").arg(standIn.Port())),
                 qPrintable(error));
    }
};

QTEST_MAIN(TestServerDeadline)
#include "tst_serverdeadline.moc"
