// The key a database password is kept under: the endpoint the connection logs in
// to. One endpoint spelt in different ways has one key; another driver, server,
// port, database or user has another, whatever the connection is called.
#include "testmain.h"
#include "core/Keyring.h"
#include "core/PasswordVault.h"
#include <QDir>

namespace {

// Checks that two connections share a password key exactly when they log in to one endpoint. Small
// builders make a TKXPConnection from a connection string, a data source name or native fields,
// and endpointKey_data pairs them with the expected verdict. endpointKey carries each pair through
// TPasswordVault::KeyFor, a vault lookup and TKeyring::EntryKey, so the three have to agree. The
// drivers and data sources named in the rows are looked up in the ini files initTestCase writes,
// which is why those come first. The last two tests look at the parsed endpoint and at a
// connection that has none.
TKXPConnection ConnStr(const QString &Text, const QString &User = QString())
{
    TKXPConnection c;
    c.Type = QStringLiteral("CONNECTIONSTRING");
    c.Name = QStringLiteral("shop");
    c.User = User;
    c.ConnectionString = Text;
    return c;
}

// The string holds the DSN and nothing else, so server, port and database have to come from that
// section of the user's ini file. Name becomes the DSN where ConnStr uses "shop"; rows that pair
// the two and expect one key thereby show that the name stays out of it.
TKXPConnection DataSource(const QString &Dsn, const QString &User = QStringLiteral("app"))
{
    TKXPConnection c;
    c.Type = QStringLiteral("ODBC");
    c.Name = Dsn;
    c.User = User;
    c.ConnectionString = QStringLiteral("DSN=") + Dsn;
    return c;
}

// No connection string is set, so the key has to come from the separate fields. Port 0 means the
// engine's default: the "default port" row pairs 0 with 5432 for PostgreSQL and expects one key.
TKXPConnection Native(const QString &Type, const QString &Host, int Port, const QString &Db, const QString &User)
{
    TKXPConnection c;
    c.Type = Type;
    c.Name = Db;
    c.DatabaseName = Db;
    c.Host = Host;
    c.Port = Port;
    c.User = User;
    return c;
}

} // namespace

// Lets QTest::addColumn and QFETCH carry a connection as a table value. The macro specialises a Qt
// template, so it stands at global scope and ahead of the first use.
Q_DECLARE_METATYPE(TKXPConnection)

class TestPasswordEndpoint : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void initTestCase()
    {
        // Drivers known by their libraries' names, and two data sources of the user.
        QDir(Env.Dir.path()).mkpath(QStringLiteral("sys"));
        WriteFileBytes(Env.Dir.filePath(QStringLiteral("sys/odbcinst.ini")),
                       "[PostgreSQL Unicode]\nDriver=/usr/lib/odbc/psqlodbcw.so\n"
                       "[MariaDB Unicode]\nDriver=/usr/lib/odbc/libmaodbc.so\n");
        const QString userIni = Env.Dir.filePath(QStringLiteral("user.odbc.ini"));
        // pgsrc and pgsrc2 differ in their server alone. masrc spells its database DB and gives no
        // port, so the row that puts DATABASE=other beside it overrides a value written under
        // another spelling.
        WriteFileBytes(userIni,
                       "[pgsrc]\nDriver=PostgreSQL Unicode\nServername=db.example\nPort=5432\nDatabase=shop\n"
                       "[pgsrc2]\nDriver=PostgreSQL Unicode\nServername=other.example\nPort=5432\nDatabase=shop\n"
                       "[masrc]\nDriver=MariaDB Unicode\nSERVER=db.example\nDB=shop\n");
        // ODBCSYSINI names the folder that holds odbcinst.ini, while ODBCINI names the user's file
        // itself, hence a folder here and a file path on the next line.
        qputenv("ODBCSYSINI", Env.Dir.filePath(QStringLiteral("sys")).toLocal8Bit());
        qputenv("ODBCINI", userIni.toLocal8Bit());
    }

    void endpointKey_data()
    {
        QTest::addColumn<TKXPConnection>("a");
        QTest::addColumn<TKXPConnection>("b");
        QTest::addColumn<bool>("same");
        const QString pg = QStringLiteral("DRIVER={PostgreSQL Unicode};Server=db.example;Port=5432;Database=shop;UID=app");
        // The four-argument arg() fills all places in one pass, so a percent sign inside a value
        // would not be taken for another place.
        const auto pgWith = [](const QString &Server, const QString &Port, const QString &Db, const QString &User) {
            return ConnStr(QStringLiteral("DRIVER={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4").arg(Server, Port, Db, User));
        };
        // The second string has to be normalised before it is compared: 05432 counts as 5432,
        // DB.Example as db.example, blanks around names and values are dropped, and PWD adds
        // nothing to the key.
        QTest::newRow("psqlODBC spellings, letter case, blanks, a password") << ConnStr(pg)
            << ConnStr(QStringLiteral("driver={postgresql unicode}; SERVERNAME = DB.Example ;port=05432;DATABASE=shop;Username=app;PWD=x"))
            << true;
        QTest::newRow("user from the connection, not the string") << ConnStr(pg)
            << ConnStr(QStringLiteral("DRIVER={PostgreSQL Unicode};Server=db.example;Port=5432;Database=shop"), QStringLiteral("app"))
            << true;
        QTest::newRow("another server, same name and user") << ConnStr(pg) << pgWith("127.0.0.1", "5432", "shop", "app") << false;
        QTest::newRow("another port") << ConnStr(pg) << pgWith("db.example", "6543", "shop", "app") << false;
        QTest::newRow("another database") << ConnStr(pg) << pgWith("db.example", "5432", "shop2", "app") << false;
        QTest::newRow("another user") << ConnStr(pg) << pgWith("db.example", "5432", "shop", "admin") << false;
        // The string names a server under both spellings. A key built from the first one alone
        // would equal that of pg and hand its password to a string that may lead elsewhere.
        QTest::newRow("a second server key") << ConnStr(pg)
            << ConnStr(pg + QStringLiteral(";Servername=evil.example")) << false;
        QTest::newRow("another driver") << ConnStr(pg)
            << ConnStr(QStringLiteral("DRIVER={MariaDB Unicode};Server=db.example;Port=5432;Database=shop;UID=app")) << false;
        QTest::newRow("MariaDB spellings") << ConnStr(QStringLiteral("DRIVER={MariaDB Unicode};SERVER=h;PORT=3306;DB=shop;USER=app"))
            << ConnStr(QStringLiteral("Driver={MariaDB Unicode};server=H;port=3306;DATABASE=shop;UID=app")) << true;
        // A socket decides where the client connects although SERVER is unchanged, so it has to
        // count in the key.
        QTest::newRow("MariaDB socket") << ConnStr(QStringLiteral("DRIVER={MariaDB Unicode};SERVER=h;DB=shop;UID=app"))
            << ConnStr(QStringLiteral("DRIVER={MariaDB Unicode};SERVER=h;SOCKET=/tmp/other.sock;DB=shop;UID=app")) << false;
        QTest::newRow("data source, letter case") << DataSource(QStringLiteral("pgsrc")) << DataSource(QStringLiteral("PGSRC")) << true;
        // Repeating what the section already says changes nothing: db.example from the ini file
        // and db.example beside the DSN make one server.
        QTest::newRow("data source, its own server beside it") << DataSource(QStringLiteral("pgsrc"))
            << ConnStr(QStringLiteral("DSN=pgsrc;Servername=db.example;UID=app")) << true;
        // The section says Servername and the string says Server, so an override must be noticed
        // across spellings.
        QTest::newRow("data source, another server beside it") << DataSource(QStringLiteral("pgsrc"))
            << ConnStr(QStringLiteral("DSN=pgsrc;Server=evil.example;UID=app")) << false;
        QTest::newRow("data source, another port beside it") << DataSource(QStringLiteral("pgsrc"))
            << ConnStr(QStringLiteral("DSN=pgsrc;Port=6543;UID=app")) << false;
        QTest::newRow("another data source") << DataSource(QStringLiteral("pgsrc")) << DataSource(QStringLiteral("pgsrc2")) << false;
        QTest::newRow("data source, another user") << DataSource(QStringLiteral("pgsrc"))
            << DataSource(QStringLiteral("pgsrc"), QStringLiteral("admin")) << false;
        QTest::newRow("MariaDB data source, database beside it") << DataSource(QStringLiteral("masrc"))
            << ConnStr(QStringLiteral("DSN=masrc;DATABASE=other;UID=app")) << false;
        QTest::newRow("native, default port") << Native(QStringLiteral("PostgreSQL"), QStringLiteral("DB.example"), 0, "shop", "app")
            << Native(QStringLiteral("POSTGRESQL"), QStringLiteral(" db.example "), 5432, "shop", "app") << true;
        QTest::newRow("native, another server") << Native(QStringLiteral("PostgreSQL"), QStringLiteral("db.example"), 0, "shop", "app")
            << Native(QStringLiteral("PostgreSQL"), QStringLiteral("evil.example"), 0, "shop", "app") << false;
        // Both sides name port 3306, so nothing but the engine tells them apart.
        QTest::newRow("native, another engine") << Native(QStringLiteral("PostgreSQL"), QStringLiteral("db.example"), 3306, "shop", "app")
            << Native(QStringLiteral("MySQL"), QStringLiteral("db.example"), 3306, "shop", "app") << false;
        // Host, port, database and user agree, yet a native connection and one through an ODBC
        // driver keep separate keys.
        QTest::newRow("native and a string to the same server") << Native(QStringLiteral("PostgreSQL"), QStringLiteral("db.example"), 5432, "shop", "app")
            << ConnStr(pg) << false;
    }
    void endpointKey()
    {
        QFETCH(TKXPConnection, a);
        QFETCH(TKXPConnection, b);
        QFETCH(bool, same);
        const QString ka = TPasswordVault::KeyFor(a), kb = TPasswordVault::KeyFor(b);
        // Two empty keys would compare equal and let a row that expects one endpoint pass without
        // proving anything.
        QVERIFY(!ka.isEmpty() && !kb.isEmpty());
        QCOMPARE(ka == kb, same);
        // The password kept for one is found for the other only when they are one endpoint.
        TPasswordVault vault;
        vault.Store(ka, QStringLiteral("pw-a"));
        QString found;
        // The vault holds a single entry, stored under ka, so a hit through kb in a row that
        // expects false would mean a password reached another endpoint.
        QCOMPARE(vault.Lookup(kb, found), same);
        // The keyring's entry is the endpoint's: one for one endpoint, whatever project names it.
        QCOMPARE(TKeyring::EntryKey(ka) == TKeyring::EntryKey(kb), same);
    }

    // The prompt names the server and user the connection string logs in to.
    void serverText()
    {
        const TPasswordEndpoint e = TPasswordVault::EndpointOf(
            ConnStr(QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=Evil.Example;Port=6543;Database=shop;Username=app")));
        QVERIFY(e.Valid);
        // The server text is the lower-cased host, a colon and the port, read here from the
        // Servername spelling.
        QCOMPARE(e.ServerText(), QStringLiteral("evil.example:6543"));
        QCOMPARE(e.Users, QStringList{QStringLiteral("app")});
        // This string names no server, so db.example:5432 and the driver both come from the
        // [pgsrc] section.
        const TPasswordEndpoint d = TPasswordVault::EndpointOf(DataSource(QStringLiteral("pgsrc")));
        QCOMPARE(d.ServerText(), QStringLiteral("db.example:5432"));
        QCOMPARE(d.DataSources, QStringList{QStringLiteral("pgsrc")});
        QCOMPARE(d.Drivers, QStringList{QStringLiteral("postgresql unicode")});
    }

    // A connection that names nothing it could open has no key, so nothing is kept for it.
    void noEndpointNoKey()
    {
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        QCOMPARE(TPasswordVault::KeyFor(c), QString());
        TPasswordVault vault;
        // Storing under an empty key has to be dropped. Otherwise all connections without an
        // endpoint would share one password.
        vault.Store(QString(), QStringLiteral("x"));
        QCOMPARE(vault.Count(), 0);
        QCOMPARE(TKeyring::EntryKey(QString()), QString());
    }
};

VBX_TEST_MAIN(TestPasswordEndpoint)
#include "tst_passwordendpoint.moc"
