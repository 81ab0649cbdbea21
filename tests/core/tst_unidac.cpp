// The data-access module: provider options, port rules, one connection per
// use closed by its handle, and SQLite files that are never created.
#include "testmain.h"
#include "core/UniDac.h"
#include "genlib/DbConnect.h"
#include "genlib/ConnStrSyntax.h"
#include <QSqlQuery>
#include <QTemporaryDir>

// Lets the enum travel in a QVariant, which addColumn and QFETCH need for the engine column. It
// has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(TDbEngine)

class TestUniDac : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Shared by all tests and removed with this object. A file name used twice would open the
    // earlier database again, so each test takes names of its own.
    QTemporaryDir Tmp;

    // Builds a database through Qt's SQLite driver directly, because TdmUniDac refuses to open a
    // file that does not exist. Table t always comes first, then the statements in More in their
    // order. Errors are not reported here; they surface when the calling test queries the file.
    QString MakeDbFile(const QString &Name, const QStringList &More = {})
    {
        const QString path = Tmp.filePath(Name);
        {
            // The inner block ends the life of db before removeDatabase runs. Qt warns that a
            // connection is still in use if a QSqlDatabase for it is alive at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
            db.setDatabaseName(path);
            if (db.open())
                for (const QString &s : QStringList{QStringLiteral("CREATE TABLE t (a INTEGER)")} + More)
                    QSqlQuery(db).exec(s);
            db.close();
        }
        // Frees the name "make" for the next call; sqliteOpenPerUse builds two files in a row.
        QSqlDatabase::removeDatabase(QStringLiteral("make"));
        return path;
    }

private slots:
    void ports_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<TDbEngine>("engine");
        QTest::addColumn<int>("expected");
        QTest::newRow("mysql default") << "" << TDbEngine::MySQL << 3306;
        // Blanks alone count as no port and give the engine's default, while a blank next to
        // digits, as in " 3307" below, is refused.
        QTest::newRow("postgresql default") << "  " << TDbEngine::PostgreSQL << 5432;
        QTest::newRow("sql server default") << "" << TDbEngine::SqlServer << 1433;
        QTest::newRow("oracle default") << "" << TDbEngine::Oracle << 1521;
        QTest::newRow("digits") << "3307" << TDbEngine::MySQL << 3307;
        QTest::newRow("blank around digits") << " 3307" << TDbEngine::MySQL << -1;
        QTest::newRow("letter") << "33o6" << TDbEngine::PostgreSQL << -1;
        // 65535 is the highest TCP port, so 70000 is refused with -1, the mark for a text that is
        // no port.
        QTest::newRow("out of range") << "70000" << TDbEngine::PostgreSQL << -1;
        QTest::newRow("zero") << "0" << TDbEngine::PostgreSQL << -1;
        // A SQLite file has no server, so its port is 0. For a server engine a typed 0 is -1
        // instead, which keeps the two cases apart.
        QTest::newRow("sqlite") << "" << TDbEngine::SQLite << 0;
    }

    void ports()
    {
        QFETCH(QString, port);
        QFETCH(TDbEngine, engine);
        QFETCH(int, expected);
        QCOMPARE(PortFromText(port, engine), expected);
    }

    void openParams()
    {
        TDbClients clients;
        // Naming the ODBC driver here makes the result independent of what is installed on the
        // machine.
        clients.SqlServerOdbcDriver = QStringLiteral("FreeTDS");
        TDbOpenParams p;
        QString error;
        // The values go in by position: provider, server, port, user, password, database, schema,
        // then the SSL values with the CA certificate in eighth place and the mode in twelfth. The
        // shorter lists below leave the rest empty.
        QVERIFY(TdmUniDac::MakeOpenParams({QStringLiteral("PostgreSQL"), QStringLiteral("h"), QString(), QStringLiteral("u"),
                                           QStringLiteral("p"), QStringLiteral("d"), QString(), QStringLiteral("ca.pem"),
                                           QString(), QString(), QString(), QStringLiteral("Require")},
                                          clients, p, error));
        QCOMPARE(p.Engine, TDbEngine::PostgreSQL);
        // No schema was given, so PostgreSQL falls back to "public".
        QCOMPARE(p.Schema, QStringLiteral("public"));
        QCOMPARE(p.SslMode, QStringLiteral("Require"));
        QCOMPARE(p.SslCaCert, QStringLiteral("ca.pem"));

        QVERIFY(TdmUniDac::MakeOpenParams({QStringLiteral("SQL Server"), QStringLiteral("h"), QString(), QString(), QString(),
                                           QStringLiteral("d"), QStringLiteral("dbo")},
                                          clients, p, error));
        // A missing user name selects Windows authentication; the next call passes "sa" and turns
        // it off.
        QVERIFY(p.WindowsAuthentication);
        QCOMPARE(p.OdbcDriver, QStringLiteral("FreeTDS"));
        // The schema "dbo" is not taken over for SQL Server. As p is reused, this also shows that
        // "public" from the first call has been cleared.
        QVERIFY(p.Schema.isEmpty());
        QVERIFY(TdmUniDac::MakeOpenParams({QStringLiteral("SQL Server"), QStringLiteral("h"), QString(), QStringLiteral("sa")},
                                          clients, p, error));
        QVERIFY(!p.WindowsAuthentication);

        QVERIFY(TdmUniDac::MakeOpenParams({QStringLiteral("Oracle"), QStringLiteral("ORCL"), QString(), QStringLiteral("u"),
                                           QStringLiteral("p"), QString(), QStringLiteral("HR")},
                                          clients, p, error));
        QCOMPARE(p.Schema, QStringLiteral("HR"));

        // Provider names are case-sensitive: "sqlite" is unknown, although "SQLite" opens files in
        // the tests below.
        QVERIFY(!TdmUniDac::MakeOpenParams({QStringLiteral("sqlite")}, clients, p, error));
        QCOMPARE(error, QStringLiteral("Unknown provider \"sqlite\"."));
    }

    void sqlServerConnectionString()
    {
        TDbOpenParams p;
        p.Engine = TDbEngine::SqlServer;
        p.OdbcDriver = QStringLiteral("FreeTDS");
        p.Server = QStringLiteral(" mssql.local ");
        p.Database = QStringLiteral("Shop");
        p.User = QStringLiteral("sa");
        // The password holds the two awkward characters. A bare semicolon would end the value, so
        // it is put in braces, and a closing brace inside is doubled: a;b}c is written as
        // {a;b}}c}. ConnStrValue must undo both steps.
        p.Password = QStringLiteral("a;b}c");
        const QString cs = OdbcConnectionString(p);
        QCOMPARE(cs, QStringLiteral("DRIVER=FreeTDS;SERVER=mssql.local;PORT=1433;DATABASE=Shop;UID=sa;PWD={a;b}}c}"));
        QCOMPARE(ConnStrValue(cs, QStringLiteral("PWD")), p.Password);
        p.User.clear();
        QVERIFY(OdbcConnectionString(p).endsWith(QLatin1String(";Trusted_Connection=Yes")));
        // The driver name decides where the port goes: FreeTDS gets a PORT key of its own, this
        // driver gets it after a comma in SERVER. The port is 1433 in both forms because none was
        // set.
        p.OdbcDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
        QVERIFY(OdbcConnectionString(p).contains(QLatin1String("SERVER=mssql.local,1433")));
    }

    // A free connection string: stored without its password, which goes back in
    // quoted; a password the string holds itself is kept.
    void freeConnectionString_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // The empty PWD at the end is filled in place. The database path keeps its braces because
        // it contains a semicolon.
        QTest::newRow("password back") << "Driver=SQLite3;Database={/t/a;b.db};UID=u;PWD=" << "u" << "p;w}d"
                                       << "Driver=SQLite3;Database={/t/a;b.db};UID=u;PWD={p;w}}d}";
        // The braces around the driver name disappear: the string is taken apart and written
        // again, and a value is quoted only if it needs it.
        QTest::newRow("user and password added") << "Driver={PostgreSQL Unicode};Server=h" << "me" << "x"
                                                 << "Driver=PostgreSQL Unicode;Server=h;UID=me;PWD=x";
        QTest::newRow("own password kept") << "DSN=shop;PWD=inside" << "" << "other" << "DSN=shop;PWD=inside";
        QTest::newRow("no password") << "Driver=SQLite3;Database=/t/a.db" << "" << "" << "Driver=SQLite3;Database=/t/a.db";
    }

    void freeConnectionString()
    {
        QFETCH(QString, stored);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = stored;
        c.User = user;
        c.Password = password;
        TDbOpenParams p;
        QString error;
        QVERIFY2(ParamsFromConnection(c, p, error), qPrintable(error));
        QCOMPARE(p.Engine, TDbEngine::Odbc);
        QCOMPARE(OdbcConnectionString(p), expected);
        // Blanks count as no connection string, and the user and password still set in c do not
        // make up for it.
        c.ConnectionString = QStringLiteral("  ");
        QVERIFY(!ParamsFromConnection(c, p, error));
        QCOMPARE(error, QStringLiteral("No connection string was given."));
    }

    void sqliteMissingFileIsNotCreated()
    {
        TdmUniDac dm;
        TDbHandle h;
        const QString missing = Tmp.filePath(QStringLiteral("nothing here.db"));
        // SQLite normally creates a missing file when it opens one, which would turn a mistyped
        // path into an empty database. The checks below want an error, a closed handle and nothing
        // on the disk.
        QVERIFY(!dm.Open(QStringLiteral("SQLite"), QString(), QString(), QString(), QString(), missing, QString(), QString(),
                         QString(), QString(), QString(), QString(), h));
        QCOMPARE(dm.LastError, QStringLiteral("The database file \"%1\" does not exist.").arg(missing));
        QVERIFY(!h.IsOpen());
        QVERIFY(!QFile::exists(missing));
        // A folder is no database file either.
        QVERIFY(!dm.Open({QStringLiteral("SQLite"), QString(), QString(), QString(), QString(), Tmp.path()}, h));
        QVERIFY(dm.LastError.contains(QLatin1String("not a database file")));
    }

    void sqliteOpenPerUse()
    {
        // The characters ?, # and % have a meaning in SQLite's URI file names. Counting the rows
        // of t later proves that this very file was opened and not one with a shortened name.
        const QString a = MakeDbFile(QStringLiteral("a ?#%.db"));
        const QString b = MakeDbFile(QStringLiteral("b.db"));
        TdmUniDac dm;
        QString nameA;
        {
            TDbHandle h1, h2;
            QVERIFY2(dm.Open({QStringLiteral("SQLite"), QString(), QString(), QString(), QString(), a}, h1), qPrintable(dm.LastError));
            QVERIFY2(dm.Open({QStringLiteral("SQLite"), QString(), QString(), QString(), QString(), b}, h2), qPrintable(dm.LastError));
            QVERIFY(h1.IsOpen() && h2.IsOpen());
            QVERIFY(h1.ConnectionName() != h2.ConnectionName());
            nameA = h1.ConnectionName();
            QSqlQuery q(h1.Database());
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t")));
            // Lets go of the connection before it is closed by the next Open, since a live query
            // would still refer to it.
            q = QSqlQuery();
            // Opening again on the same handle closes what it held first.
            QVERIFY(dm.Open({QStringLiteral("SQLite"), QString(), QString(), QString(), QString(), b}, h1));
            QVERIFY(!QSqlDatabase::contains(nameA));
            nameA = h1.ConnectionName();
            // Moving hands the connection over: h1 reports closed, and moved closes the connection
            // when the block ends. Reading h1 after the move is intended here.
            TDbHandle moved = std::move(h1);
            QVERIFY(!h1.IsOpen());
            QVERIFY(moved.IsOpen());
        }
        // Gone once the handles are.
        QVERIFY(!QSqlDatabase::contains(nameA));
        QVERIFY(QFile::exists(a));
    }

    // A SQLite file is opened defensively: a full-text tokenizer cannot be named
    // by a pointer (the next use of the table would call through it), the schema
    // cannot be written as data, and a view of the file cannot run a function
    // that is not harmless (here one that rewrites a full-text index). One of the
    // statements is refused and the file stays as it was.
    void sqliteOpenedDefensively_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("intact");
        // The second statement uses the table after the refused call. It has to succeed, or two
        // statements would be refused where the test allows one.
        QTest::newRow("tokenizer named by a pointer")
            << QStringList{"SELECT fts3_tokenizer('simple', x'4141414141414141')", "SELECT count(*) FROM docs"}
            << "SELECT count(*) FROM docs" << "2";
        QTest::newRow("schema written as data")
            << QStringList{"PRAGMA writable_schema = ON", "UPDATE sqlite_master SET sql = 'CREATE TABLE t (b INTEGER)' WHERE name = 't'"}
            << "SELECT sql FROM sqlite_master WHERE name = 't'" << "CREATE TABLE t (a INTEGER)";
        // Each of the two inserts leaves a segment of its own in docs_segdir, and optimize would
        // merge them into one. A count of 2 therefore shows that the function did not run.
        QTest::newRow("view rewriting a full-text index")
            << QStringList{"SELECT * FROM rewrite"} << "SELECT count(*) FROM docs_segdir" << "2";
    }

    void sqliteOpenedDefensively()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, check);
        QFETCH(QString, intact);
        // A file for each row, named after its tag with the blanks replaced, as in
        // schema_written_as_data.db, so no row sees what another did to its database.
        const QString file = MakeDbFile(QStringLiteral("%1.db").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')),
                                        {QStringLiteral("CREATE VIRTUAL TABLE docs USING fts4(body)"),
                                         QStringLiteral("INSERT INTO docs VALUES ('one')"), QStringLiteral("INSERT INTO docs VALUES ('two')"),
                                         QStringLiteral("CREATE VIEW rewrite AS SELECT optimize(docs) AS o FROM docs")});
        TdmUniDac dm;
        TDbHandle h;
        QVERIFY2(dm.Open({QStringLiteral("SQLite"), QString(), QString(), QString(), QString(), file}, h), qPrintable(dm.LastError));
        QStringList refused;
        for (const QString &s : statements) {
            QSqlQuery q(h.Database());
            if (!q.exec(s))
                refused << s;
            // Fetches all rows, because SQLite evaluates a SELECT while stepping through it and
            // exec alone would not go past the start.
            while (q.next()) {
            }
        }
        QCOMPARE(refused.size(), 1);
        QSqlQuery q(h.Database());
        QVERIFY(q.exec(check) && q.next());
        QCOMPARE(q.value(0).toString(), intact);
    }

    void refusedOptions_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("sslKey");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("port with letter") << "MySQL" << "33o6" << "" << "" << "The port \"33o6\" is not a valid port number.";
        // A semicolon separates the connect options handed to the driver, so this key would add
        // sslmode=disable as an option of its own.
        QTest::newRow("ssl key with semicolon") << "PostgreSQL" << "" << "a;sslmode=disable" << "" << "contains \";\"";
        QTest::newRow("mysql ssl key with semicolon") << "MySQL" << "" << "k;x=1" << "" << "contains \";\"";
        QTest::newRow("unknown ssl mode") << "PostgreSQL" << "" << "" << "Sometimes" << "Unknown SSL mode \"Sometimes\".";
    }

    void refusedOptions()
    {
        QFETCH(QString, provider);
        QFETCH(QString, port);
        QFETCH(QString, sslKey);
        QFETCH(QString, sslMode);
        QFETCH(QString, expected);
        TdmUniDac dm;
        TDbHandle h;
        TUniDacParams p;
        p.ProviderName = provider;
        p.Server = QStringLiteral("127.0.0.1");
        p.Port = port;
        p.SslKey = sslKey;
        p.SslMode = sslMode;
        QVERIFY(!dm.Open(p, h));
        // The expected text names the bad option and not a failed connection, so the rows hold
        // with no server running. It is only part of the message in the SSL key rows, hence
        // contains.
        QVERIFY2(dm.LastError.contains(expected), qPrintable(dm.LastError));
    }

    void missingDrivers()
    {
        TdmUniDac dm;
        TDbHandle h;
        // This message can only be seen where Qt has no Oracle driver; elsewhere the block is
        // skipped.
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"))) {
            QVERIFY(!dm.Open({QStringLiteral("Oracle"), QStringLiteral("ORCL"), QString(), QStringLiteral("u"), QStringLiteral("p")}, h));
            QCOMPARE(dm.LastError, QStringLiteral("The Oracle client driver (QOCI) is not available on this system."));
        }
        TDbClients noSqlServer;
        TdmUniDac dm2(noSqlServer);
        // The variable stays set for the rest of the process. Qt Test runs the slots in the order
        // they are declared and this one is last, so a test that needs the system's ODBC drivers
        // has to come before it.
        qputenv("ODBCSYSINI", Tmp.path().toLocal8Bit()); // no drivers listed here
        QVERIFY(!dm2.Open({QStringLiteral("SQL Server"), QStringLiteral("h"), QString(), QStringLiteral("sa"), QStringLiteral("p")}, h));
        QVERIFY2(dm2.LastError.contains(QLatin1String("Microsoft SQL Server")), qPrintable(dm2.LastError));
    }
};

VBX_TEST_MAIN(TestUniDac)
#include "tst_unidac.moc"
