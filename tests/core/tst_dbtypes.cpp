// Database types and the routines that answer questions about them: type tests,
// provider names, the connection record, client detection, identifier quoting,
// MySQL type names, loaded tables, the connection-info check and the password vault.
#include "testmain.h"
#include "core/AppContext.h"
#include "core/ConnectionCheck.h"
#include "core/DbTypes.h"
#include "core/PasswordVault.h"
#include "core/Quoting.h"
#include "genlib/AdoTypes.h"
#include "genlib/KXP.h"
#include "genlib/KXPSync.h"
#include "genlib/OdbcApi.h"
#include <QSqlDatabase>
#include <QTemporaryDir>

// Lets QVariant carry a TdbType, which addColumn and QFETCH need for the enum columns below.
Q_DECLARE_METATYPE(TdbType)

class TestDbTypes : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // A member, not a local, because the environment variables set in initTestCase() point into
    // this folder for the whole run; it is deleted with the test object.
    QTemporaryDir OdbcDir;

private slots:
    void initTestCase()
    {
        // A private driver list, set before the first driver-manager call.
        QVERIFY(OdbcDir.isValid());
        // unixODBC takes ODBCSYSINI as the folder that holds odbcinst.ini, while ODBCINI names the
        // data source file itself. Without these two, driver detection would depend on what the
        // machine has installed.
        qputenv("ODBCSYSINI", OdbcDir.path().toLocal8Bit());
        qputenv("ODBCINI", OdbcDir.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
    }

    void enumOrder()
    {
        // Pins the numeric values, so inserting or moving an enumerator fails here even where code
        // that uses the names would still compile.
        QCOMPARE(int(dbAccess), 0);
        QCOMPARE(int(dbMSSQL), 1);
        QCOMPARE(int(dbMSSQLCE), 2);
        QCOMPARE(int(dbMySQL), 3);
        QCOMPARE(int(dbOracle), 4);
        QCOMPARE(int(dbPostgreSQL), 5);
        QCOMPARE(int(dbODBC), 6);
        QCOMPARE(int(dbSQLite), 7);
        QCOMPARE(int(dbOther), 8);
    }

    void typeTable_data()
    {
        // A row ties the text shown in the type list to the code stored for it, the provider name
        // and the default port.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<int>("port");
        QTest::newRow("mssql") << "Microsoft SQL Server" << "Microsoft SQL Server" << "SQL Server" << 1433;
        QTest::newRow("mysql") << "MySQL" << "MySQL" << "MySQL" << 3306;
        QTest::newRow("postgresql") << "PostgreSQL" << "PostgreSQL" << "PostgreSQL" << 5432;
        QTest::newRow("oracle") << "Oracle" << "Oracle" << "Oracle" << 1521;
        // The stored code can differ from the list text: SQLite is stored as SQLITE, Microsoft
        // Access as ACCESS. Types without a default port give 0.
        QTest::newRow("sqlite") << "SQLite" << "SQLITE" << "SQLite" << 0;
        QTest::newRow("odbc") << "ODBC" << "ODBC" << "" << 0;
        QTest::newRow("access") << "Microsoft Access" << "ACCESS" << "" << 0;
        QTest::newRow("connection string") << "Connection String" << "CONNECTIONSTRING" << "" << 0;
    }

    void typeTable()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, provider);
        QFETCH(int, port);
        // Text to code and code back to text are both checked, so a row fails if the two mappings
        // stop being inverses.
        QCOMPARE(StoredTypeCode(text), code);
        QCOMPARE(TypeTextOfCode(code), text);
        QCOMPARE(ProviderOfTypeText(text), provider);
        QCOMPARE(DefaultPortOfTypeText(text), port);
    }

    void getDbType_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("type");
        QTest::addColumn<TdbType>("expected");
        // A count of 0 gives dbOther even though provider and type both say MySQL.
        QTest::newRow("no database") << 0 << "MySQL" << "MySQL" << dbOther;
        QTest::newRow("mysql type") << 1 << "" << "mysql" << dbMySQL;
        // The provider text is decisive when it names a known database: the type says PostgreSQL
        // here, yet the answer is dbMySQL.
        QTest::newRow("provider wins") << 1 << "QMYSQL MySQL 10.11" << "PostgreSQL" << dbMySQL;
        QTest::newRow("postgresql") << 1 << "" << "POSTGRESQL" << dbPostgreSQL;
        QTest::newRow("jet") << 1 << "Microsoft.Jet.OLEDB.4.0" << "" << dbAccess;
        QTest::newRow("access type") << 1 << "" << "ACCESS" << dbAccess;
        QTest::newRow("mssql by provider") << 1 << "Microsoft OLE DB Provider for SQL Server" << "" << dbMSSQL;
        // SQL Server is recognised by its provider, not by the type text. The same type with an
        // empty provider ends as dbOther, unlike MySQL, PostgreSQL, Oracle and SQLite.
        QTest::newRow("mssql type alone") << 1 << "" << "Microsoft SQL Server" << dbOther;
        QTest::newRow("oracle") << 1 << "" << "Oracle" << dbOracle;
        QTest::newRow("sqlite") << 1 << "" << "SQLITE" << dbSQLite;
        // A connection-string project is dbODBC when the provider text says so; with no provider,
        // as in the next row, it falls to dbOther.
        QTest::newRow("odbc provider") << 1 << "MSDASQL ODBC" << "CONNECTIONSTRING" << dbODBC;
        QTest::newRow("connection string") << 1 << "" << "CONNECTIONSTRING" << dbOther;
    }

    void getDbType()
    {
        QFETCH(int, count);
        QFETCH(QString, provider);
        QFETCH(QString, type);
        QFETCH(TdbType, expected);
        // The initialiser gives count, the Assigned flag, provider and type, in that order.
        TMainDatabase db{count, true, provider, type};
        QCOMPARE(GetDbType(db), expected);
    }

    // The provider text the generator library itself writes for each type it
    // connects is recognised.
    void getDbTypeOfLibraryText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<TdbType>("expected");
        QTest::newRow("sql server") << "Microsoft SQL Server" << dbMSSQL;
        QTest::newRow("mysql") << "MySQL" << dbMySQL;
        QTest::newRow("postgresql") << "PostgreSQL" << dbPostgreSQL;
        QTest::newRow("oracle") << "Oracle" << dbOracle;
        QTest::newRow("sqlite") << "SQLITE" << dbSQLite;
        QTest::newRow("odbc") << "ODBC" << dbODBC;
    }

    void getDbTypeOfLibraryText()
    {
        QFETCH(QString, type);
        QFETCH(TdbType, expected);
        // Declared before app, so the folder outlives the object that was given a config path
        // inside it.
        QTemporaryDir dir;
        KXP app;
        app.SetConfigFolder(dir.filePath(QStringLiteral("config")));
        QVERIFY(app.NewProject(QStringLiteral("p")));
        TKXPConnection c;
        c.Name = QStringLiteral("db");
        c.Type = type;
        // An empty schema is enough here, since the check needs just the provider and type texts
        // that applying a connection leaves on the database.
        QVERIFY2(app.ApplySchema(c, TSchema()), qPrintable(app.LastError));
        const KXPDatabase *d = app.Database();
        QVERIFY(!d->Provider().isEmpty());
        // Told by the provider alone, as an SQL Server project is.
        QCOMPARE(GetDbType(TMainDatabase{1, true, d->Provider(), QString()}), expected);
        // Adding the type must not change the answer that the provider alone gave.
        QCOMPARE(GetDbType(TMainDatabase{1, true, d->Provider(), d->Type()}), expected);
    }

    void typeTests()
    {
        const TMainDatabase none;
        // Without a database the type list still answers (but not for SQLite).
        QVERIFY(IsMySQL(QStringLiteral("MySQL"), none));
        QVERIFY(IsPostgreSQL(QStringLiteral("PostgreSQL"), none));
        QVERIFY(IsMSSQL(QStringLiteral("Microsoft SQL Server"), none));
        QVERIFY(IsOracle(QStringLiteral("Oracle"), none));
        QVERIFY(!IsMySQL(QStringLiteral("mysql"), none)); // the list comparison is exact
        QVERIFY(!IsSQLite(none));
        QCOMPARE(GetDbType(none), dbOther);

        // The list text passed below is SQLite, so a positive answer can come from the stored type
        // alone: "Microsoft SQL Server 2019" contains the SQL Server name and matches.
        TMainDatabase db{1, true, QString(), QStringLiteral("Microsoft SQL Server 2019")};
        QVERIFY(IsMSSQL(QStringLiteral("SQLite"), db)); // containment
        // Here the stored type must equal the name, ignoring case: "MySQL 8" is refused, while
        // "oracle" and "postgresql" further down are accepted.
        db.Type = QStringLiteral("MySQL 8");
        QVERIFY(!IsMySQL(QStringLiteral("SQLite"), db)); // equality
        db.Type = QStringLiteral("sqlite");
        QVERIFY(IsSQLite(db));
        // The type still reads sqlite, but an unassigned database is not consulted.
        db.Assigned = false;
        QVERIFY(!IsSQLite(db));
        db = TMainDatabase{1, true, QString(), QStringLiteral("oracle")};
        QVERIFY(IsOracle(QString(), db));
        // A project with more than one database is answered too; the count need not be exactly 1.
        QVERIFY(IsPostgreSQL(QString(), TMainDatabase{2, true, QString(), QStringLiteral("postgresql")}));
        QVERIFY(IsAccess(TMainDatabase{1, true, QString(), QStringLiteral("ACCESS")}));
    }

    void providerName_data()
    {
        QTest::addColumn<QString>("listText");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mysql list") << "MySQL" << "" << "MySQL";
        // ODBC in the list has no provider name of its own, so the stored type decides and gives
        // PostgreSQL.
        QTest::newRow("postgresql stored") << "ODBC" << "PostgreSQL" << "PostgreSQL";
        QTest::newRow("oracle") << "Oracle" << "" << "Oracle";
        QTest::newRow("mssql") << "Microsoft SQL Server" << "" << "SQL Server";
        QTest::newRow("sqlite stored") << "ODBC" << "SQLITE" << "SQLite";
        // SQLite is taken from the stored type but not from the list text: with no database the
        // result is empty, while the row above gives SQLite.
        QTest::newRow("sqlite list only") << "SQLite" << "" << "";
        QTest::newRow("odbc") << "ODBC" << "ODBC" << "";
        // When the list and the stored type disagree, the list wins.
        QTest::newRow("list before stored") << "MySQL" << "PostgreSQL" << "MySQL";
    }

    void providerName()
    {
        QFETCH(QString, listText);
        QFETCH(QString, storedType);
        QFETCH(QString, expected);
        // An empty stored type stands for having no database at all, so both the count and the
        // Assigned flag are derived from it.
        const TMainDatabase db{storedType.isEmpty() ? 0 : 1, !storedType.isEmpty(), QString(), storedType};
        QCOMPARE(GetProviderName(listText, db), expected);
    }

    void buildConnectionInfo_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("dbType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("hasConnStr");
        QTest::newRow("mysql") << "MySQL" << "MySQL" << "shop" << "srv" << "3306" << true;
        QTest::newRow("postgresql") << "PostgreSQL" << "PostgreSQL" << "shop" << "srv" << "3306" << true;
        QTest::newRow("mssql") << "Microsoft SQL Server" << "Microsoft SQL Server" << "shop" << "srv" << "3306" << true;
        // Oracle fills the record differently: the schema becomes the name, the trimmed service
        // name becomes the host, and the port and connection string stay empty although the form
        // has a port.
        QTest::newRow("oracle") << "Oracle" << "Oracle" << "sch" << "ORCL" << "" << false;
        // The name is the file name in upper case, so a.db becomes A.DB; server and port are
        // dropped.
        QTest::newRow("sqlite") << "SQLite" << "SQLITE" << "A.DB" << "" << "" << false;
        // The data source name is upper-cased as well, myDsn to MYDSN, and unlike Oracle and
        // SQLite a connection string is produced.
        QTest::newRow("odbc") << "ODBC" << "ODBC" << "MYDSN" << "" << "" << true;
    }

    void buildConnectionInfo()
    {
        QFETCH(QString, type);
        QFETCH(QString, dbType);
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(bool, hasConnStr);
        TConnectionFields f;
        f.DbType = type;
        // The blanks are deliberate input. Server, port and service name must come out trimmed,
        // while user and password must keep theirs, since a blank can be part of a password.
        f.Server = QStringLiteral(" srv ");
        f.Port = QStringLiteral(" 3306 ");
        f.Database = QStringLiteral("shop");
        f.User = QStringLiteral(" u ");
        f.Password = QStringLiteral(" p ");
        f.Schema = QStringLiteral("sch");
        f.OracleServiceName = QStringLiteral(" ORCL ");
        // All fields are filled for every type, so a row also proves that values belonging to
        // another type do not leak into the record.
        f.DSN = QStringLiteral("myDsn");
        f.DatabaseFile = QStringLiteral("/x/a.db");
        f.DatabasePath = QStringLiteral("db/a.db");
        TDbClients clients;
        clients.SqlServerProvider = QStringLiteral("SQLNCLI11");
        TConnectionInfo info;
        // A value from earlier use of the record; BuildConnectionInfo() has to clear it, which the
        // dbSID check below verifies.
        info.dbSID = QStringLiteral("left over");
        BuildConnectionInfo(f, clients, info);
        QCOMPARE(info.dbType, dbType);
        QCOMPARE(info.dbName, name);
        QCOMPARE(info.dbHost, host);
        QCOMPARE(info.dbPort, port);
        QCOMPARE(info.dbUID, QStringLiteral(" u "));
        QCOMPARE(info.dbPWD, QStringLiteral(" p "));
        QCOMPARE(info.dbSchema, QStringLiteral("sch"));
        QCOMPARE(info.dbPath, QStringLiteral("db/a.db"));
        QCOMPARE(info.dbPhyPath, QStringLiteral("/x/a.db"));
        QCOMPARE(!info.dbConnStr.isEmpty(), hasConnStr);
        // Members that the form does not supply must end up empty rather than keep what the
        // caller's record held.
        QVERIFY(info.dbID.isEmpty() && info.URL.isEmpty() && info.Encoding.isEmpty() && info.dbConnectMethod.isEmpty()
                && info.dbSID.isEmpty() && !info.dbUseServerMappath);
        // The database name is looked for in the server types only; an ODBC connection goes by its
        // data source name.
        if (hasConnStr && type != QLatin1String("ODBC"))
            QVERIFY(info.dbConnStr.contains(QLatin1String("shop")));

        const TKXPConnection c = ToKXPConnection(info);
        QCOMPARE(c.Type, dbType);
        // An empty port text becomes 0, and "3306" becomes the number 3306.
        QCOMPARE(c.Port, port.isEmpty() ? 0 : 3306);
        QCOMPARE(c.PhysicalPath, info.dbPhyPath);
    }

    void badPortTravelsAsInvalid()
    {
        TConnectionInfo info;
        info.dbType = QStringLiteral("MySQL");
        info.dbPort = QStringLiteral("33o6");
        // Text that is not a number gives -1, which stays distinct from the 0 of an empty port, so
        // a typing error is not mistaken for a port left out.
        QCOMPARE(ToKXPConnection(info).Port, -1);
        info.dbPort = QStringLiteral("99999");
        // 99999 is a valid integer but above 65535, the highest TCP port, so it gives -1 too.
        QCOMPARE(ToKXPConnection(info).Port, -1);
    }

    void offeredTypes()
    {
        TDbClients none;
        // SQL Server and Oracle are offered only when their client was found; the other four need
        // no entry in TDbClients.
        QCOMPARE(OfferedDbTypes(none), QStringList({"MySQL", "PostgreSQL", "SQLite", "ODBC"}));
        TDbClients all;
        all.SqlServerProvider = QStringLiteral("SQLNCLI11");
        all.OracleClient = true;
        // Found clients are inserted at fixed places, not appended: SQL Server comes first and
        // Oracle sits between PostgreSQL and SQLite.
        QCOMPARE(OfferedDbTypes(all), QStringList({"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"}));
        // Oracle support is equated with Qt having its QOCI driver, so the expected value follows
        // the machine that runs the test.
        QCOMPARE(HasOracleClient(), QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")));
    }

    void detectSqlServerDriver()
    {
        if (!OdbcAvailable())
            QSKIP("This build has no unixODBC.");
        // A driver whose library file is missing counts as not installed ...
        QFile ini(OdbcDir.filePath(QStringLiteral("odbcinst.ini")));
        // Written into the folder that ODBCSYSINI names, so this is the driver list the driver
        // manager reads.
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[ODBC Driver 18 for SQL Server]\nDriver=/nonexistent/libmsodbcsql.so\n\n"
                  "[PostgreSQL Unicode]\nDriver=/nonexistent/psqlodbcw.so\n\n");
        // The test's own executable serves as a file that surely exists; detection is expected to
        // look for the file and not to load it.
        const QByteArray existing = QCoreApplication::applicationFilePath().toLocal8Bit();
        ini.write("[FreeTDS]\nDriver=" + existing + "\n");
        // Closed before detection starts, so that the buffered text is on disk when the list is
        // read.
        ini.close();
        TDbClients clients;
        QVERIFY(DetectSqlNativeClient(clients));
        // The Microsoft driver is listed first but its file is missing, so the choice falls to
        // FreeTDS, whose entry points to an existing file.
        QCOMPARE(clients.SqlServerOdbcDriver, QStringLiteral("FreeTDS"));
        // The provider name is SQLNCLI11 even though the driver found is FreeTDS; this non-empty
        // value goes with SQL Server being offered on the next check.
        QCOMPARE(clients.SqlServerProvider, QStringLiteral("SQLNCLI11"));
        QVERIFY(OfferedDbTypes(clients).first() == QStringLiteral("Microsoft SQL Server"));
        QVERIFY(OdbcDriverFileExists(QString::fromLocal8Bit(existing)));
        QVERIFY(!OdbcDriverFileExists(QStringLiteral("/nonexistent/x.so")));
        // An empty path counts as no driver, which covers an entry without a Driver line.
        QVERIFY(!OdbcDriverFileExists(QString()));
    }

    void sqlQuote_data()
    {
        QTest::addColumn<TdbType>("type");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        // SQL Server and Access use different opening and closing marks; the other quoting types
        // use one mark for both ends.
        QTest::newRow("access") << dbAccess << "[" << "]";
        QTest::newRow("mssql") << dbMSSQL << "[" << "]";
        QTest::newRow("mysql") << dbMySQL << "`" << "`";
        QTest::newRow("oracle") << dbOracle << "\"" << "\"";
        QTest::newRow("postgresql") << dbPostgreSQL << "\"" << "\"";
        QTest::newRow("sqlite") << dbSQLite << "\"" << "\"";
        // ODBC, other and SQL Server CE get no quotes, because the text is empty at both ends.
        QTest::newRow("odbc") << dbODBC << "" << "";
        QTest::newRow("other") << dbOther << "" << "";
        QTest::newRow("mssqlce") << dbMSSQLCE << "" << "";
    }

    void sqlQuote()
    {
        QFETCH(TdbType, type);
        QFETCH(QString, open);
        QFETCH(QString, close);
        // Starting from x and y shows that GetSQLQuote() overwrites both arguments even when the
        // result is empty.
        QString o = QStringLiteral("x"), c = QStringLiteral("y");
        GetSQLQuote(type, o, c);
        QCOMPARE(o, open);
        QCOMPARE(c, close);
    }

    void quotedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("quoted");
        // A closing mark inside the name is doubled, so a]b becomes [a]]b]; otherwise the name
        // would end at the inner bracket.
        QTest::newRow("mssql bracket") << "a]b" << "[" << "]" << "[a]]b]";
        // The opening bracket is left single, because only the closing mark could end the name
        // early.
        QTest::newRow("mssql open bracket kept") << "a[b" << "[" << "]" << "[a[b]";
        QTest::newRow("mysql backquote") << "it`s" << "`" << "`" << "`it``s`";
        QTest::newRow("double quote") << "say \"hi\"" << "\"" << "\"" << "\"say \"\"hi\"\"\"";
        QTest::newRow("blank and non-ascii") << "Café Menü" << "\"" << "\"" << "\"Café Menü\"";
        // With empty quotes the name passes through as it is, even with a blank in it.
        QTest::newRow("no quotes") << "Order Details" << "" << "" << "Order Details";
    }

    void quotedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(QString, quoted);
        QCOMPARE(QuotedName(name, open, close), quoted);
        // The same row is run backwards, so quoting followed by unquoting must return the exact
        // name.
        QCOMPARE(UnquotedName(quoted, open, close), name);
    }

    void unquotedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not quoted") << "plain" << "[" << "]" << "plain";
        // Both marks must be present; with one of them missing the text is returned unchanged
        // instead of losing a character.
        QTest::newRow("half quoted") << "[plain" << "[" << "]" << "[plain";
        QTest::newRow("doubled bracket") << "[a]]b]" << "[" << "]" << "a]b";
        // Removing the outer quotes leaves ab\"cd. The inner quote is not doubled, so it ends the
        // name and the result is ab.
        QTest::newRow("lone inner quote drops the rest") << "\"ab\"cd\"" << "\"" << "\"" << "ab";
        // Quotes longer than one character are not recognised, so the name comes back with its
        // marks.
        QTest::newRow("multi-char quote never matches") << "<<a>>" << "<<" << ">>" << "<<a>>";
        // Empty quote marks mean nothing is stripped, even when the name happens to carry double
        // quotes.
        QTest::newRow("empty quotes") << "\"x\"" << "" << "" << "\"x\"";
        QTest::newRow("empty name") << "" << "\"" << "\"" << "";
    }

    void unquotedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(QString, expected);
        QCOMPARE(UnquotedName(name, open, close), expected);
    }

    void oracleSessionSchema()
    {
        QCOMPARE(OracleSessionSchemaSql(dbOracle, QStringLiteral("HR")), QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = \"HR\""));
        // The schema goes through the same doubling as other names: a\"b is written as a\"\"b
        // between the outer quotes.
        QCOMPARE(OracleSessionSchemaSql(dbOracle, QStringLiteral("a\"b")), QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = \"a\"\"b\""));
        // A blank schema gives no statement, so a caller has to expect an empty string; the same
        // holds for a database that is not Oracle.
        QVERIFY(OracleSessionSchemaSql(dbOracle, QStringLiteral("  ")).isEmpty());
        QVERIFY(OracleSessionSchemaSql(dbPostgreSQL, QStringLiteral("HR")).isEmpty());
    }

    void mySqlTypeName_data()
    {
        // The native code picks the type family, the ADO type settles signedness and text against
        // binary, and the size matters for code 252.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("ado");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << 0 << 131 << 0 << "DECIMAL/NUMERIC";
        // Code 1 appears twice: ADO type 17 gives the unsigned name and 16 the plain one.
        QTest::newRow("1 unsigned") << 1 << 17 << 0 << "TINYINT (UNSIGNED)";
        QTest::newRow("1") << 1 << 16 << 0 << "TINYINT";
        QTest::newRow("2 unsigned") << 2 << 18 << 0 << "SMALLINT (UNSIGNED)";
        QTest::newRow("3") << 3 << 3 << 0 << "INTEGER";
        QTest::newRow("3 unsigned") << 3 << 19 << 0 << "INTEGER (UNSIGNED)";
        QTest::newRow("4") << 4 << 4 << 0 << "FLOAT";
        QTest::newRow("5") << 5 << 5 << 0 << "DOUBLE/REAL";
        QTest::newRow("6") << 6 << 0 << 0 << "NULL-type";
        QTest::newRow("7") << 7 << 135 << 0 << "TIMESTAMP";
        QTest::newRow("8 unsigned") << 8 << 21 << 0 << "BIGINT (UNSIGNED)";
        // ADO types 19 and 3 also occur with code 3, so only the native code tells MEDIUMINT from
        // INTEGER.
        QTest::newRow("9 unsigned") << 9 << 19 << 0 << "MEDIUMINT (UNSIGNED)";
        QTest::newRow("9") << 9 << 3 << 0 << "MEDIUMINT";
        QTest::newRow("10") << 10 << 133 << 0 << "DATE";
        QTest::newRow("13") << 13 << 2 << 0 << "YEAR";
        QTest::newRow("14") << 14 << 133 << 0 << "NEWDATE";
        QTest::newRow("246") << 246 << 131 << 0 << "DECIMAL";
        QTest::newRow("247") << 247 << 200 << 0 << "ENUM";
        QTest::newRow("248") << 248 << 200 << 0 << "SET";
        // Code 249 is text or blob depending on the ADO type: 200 gives TINYTEXT and 205 gives
        // TINYBLOB.
        QTest::newRow("249 text") << 249 << 200 << 0 << "TINYTEXT";
        QTest::newRow("249 blob") << 249 << 205 << 0 << "TINYBLOB";
        QTest::newRow("250 text") << 250 << 201 << 0 << "MEDIUMTEXT";
        QTest::newRow("251 blob") << 251 << 205 << 0 << "LONGBLOB";
        // Code 252 covers several text and blob types, and the size separates them: 255 is the
        // tiny form, 65535 the plain one.
        QTest::newRow("252 255 text") << 252 << 201 << 255 << "TINYTEXT";
        QTest::newRow("252 255 blob") << 252 << 205 << 255 << "TINYBLOB";
        QTest::newRow("252 65535") << 252 << 200 << 65535 << "TEXT";
        // At 16777215 the code and size cannot tell medium from long, so the name covers both.
        QTest::newRow("252 16777215 blob") << 252 << 205 << 16777215 << "MEDIUM/LONGBLOB";
        // A size outside the known limits leaves the caller's name alone; an unknown code, as in
        // the last row, does overwrite it with <UNKNOWN>.
        QTest::newRow("252 other size") << 252 << 201 << 1000 << "untouched";
        // The same types in a Unicode character set.
        QTest::newRow("249 unicode text") << 249 << 202 << 0 << "TINYTEXT";
        QTest::newRow("250 unicode text") << 250 << 203 << 0 << "MEDIUMTEXT";
        QTest::newRow("251 unicode text") << 251 << 203 << 0 << "LONGTEXT";
        QTest::newRow("252 65535 unicode") << 252 << 203 << 65535 << "TEXT";
        QTest::newRow("252 255 unicode") << 252 << 202 << 255 << "TINYTEXT";
        QTest::newRow("253") << 253 << 200 << 0 << "VARCHAR";
        QTest::newRow("254") << 254 << 129 << 0 << "CHAR";
        QTest::newRow("unknown") << 99 << 0 << 0 << "<UNKNOWN>";
    }

    void mySqlTypeName()
    {
        QFETCH(int, code);
        QFETCH(int, ado);
        QFETCH(int, size);
        QFETCH(QString, expected);
        // The starting text makes a call that writes nothing visible, which the row for code 252
        // with size 1000 expects.
        QString name = QStringLiteral("untouched");
        GetMySQLTypeName(code, ado, name, size);
        QCOMPARE(name, expected);
    }

    // A column as the catalog describes it (data type, column type, character
    // set, length) is named in the fields grid by the type the server gave it.
    void mySqlTypeNameOfLoadedColumn_data()
    {
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<QString>("charset");
        // 64-bit, because the longtext and longblob length 4294967295 does not fit a signed 32-bit
        // int.
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("expected");
        // The character set may change the ADO type chosen for a text column but not the name
        // shown, so utf8mb4 and latin1 rows expect the same TINYTEXT.
        QTest::newRow("tinytext utf8mb4") << "tinytext" << "tinytext" << "utf8mb4" << qint64(255) << "TINYTEXT";
        QTest::newRow("tinytext latin1") << "tinytext" << "tinytext" << "latin1" << qint64(255) << "TINYTEXT";
        QTest::newRow("tinyblob") << "tinyblob" << "tinyblob" << "" << qint64(255) << "TINYBLOB";
        QTest::newRow("text") << "text" << "text" << "utf8mb4" << qint64(65535) << "TEXT";
        QTest::newRow("blob") << "blob" << "blob" << "" << qint64(65535) << "BLOB";
        QTest::newRow("mediumtext latin1") << "mediumtext" << "mediumtext" << "latin1" << qint64(16777215) << "MEDIUMTEXT";
        // The exact name is expected here, where code 252 with this size would give the joint
        // MEDIUM/LONGBLOB.
        QTest::newRow("mediumblob") << "mediumblob" << "mediumblob" << "" << qint64(16777215) << "MEDIUMBLOB";
        QTest::newRow("longtext") << "longtext" << "longtext" << "utf8mb4" << qint64(4294967295) << "LONGTEXT";
        QTest::newRow("longblob") << "longblob" << "longblob" << "" << qint64(4294967295) << "LONGBLOB";
        // The member list is part of the column type, so the type word has to be recognised in
        // front of the bracket.
        QTest::newRow("enum") << "enum" << "enum('G','PG')" << "utf8mb4" << qint64(2) << "ENUM";
        QTest::newRow("set") << "set" << "set('a','b')" << "latin1" << qint64(3) << "SET";
        QTest::newRow("year") << "year" << "year(4)" << "" << qint64(0) << "YEAR";
        QTest::newRow("unsigned") << "smallint" << "smallint(5) unsigned" << "" << qint64(0) << "SMALLINT (UNSIGNED)";
        // The word unsigned is followed by zerofill here, so it must be found inside the column
        // type and not just at its end.
        QTest::newRow("zerofill") << "int" << "int(6) unsigned zerofill" << "" << qint64(0) << "INTEGER (UNSIGNED)";
    }
    void mySqlTypeNameOfLoadedColumn()
    {
        QFETCH(QString, dataType);
        QFETCH(QString, columnType);
        QFETCH(QString, charset);
        QFETCH(qint64, length);
        QFETCH(QString, expected);
        // The two halves meet in this test: AdoTypeFromMySQL() supplies the ADO type and size,
        // NativeTypeCode() the native code, and GetMySQLTypeName() joins them into a name.
        const TAdoTypeInfo ado = AdoTypeFromMySQL(dataType, columnType, length, 0, 0, charset);
        QString name;
        GetMySQLTypeName(KXPSync::NativeTypeCode(QStringLiteral("MySQL"), columnType), ado.AdoType, name, int(ado.Size));
        QCOMPARE(name, expected);
    }

    void loadedTables()
    {
        // With the first argument false the stored setting is ignored, even when it is true.
        QVERIFY(!IsShowLoadedTablesOnly(false, true));
        // A setting that is absent, empty or not readable as a boolean counts as off; the text
        // True is accepted as on.
        QVERIFY(!IsShowLoadedTablesOnly(true, QVariant()));
        QVERIFY(!IsShowLoadedTablesOnly(true, QStringLiteral("")));
        QVERIFY(!IsShowLoadedTablesOnly(true, QStringLiteral("maybe")));
        QVERIFY(IsShowLoadedTablesOnly(true, QStringLiteral("True")));
        QVERIFY(IsShowLoadedTablesOnly(true, true));

        TProjectObjects objects;
        objects.Add(QStringLiteral("orders"), okTable);
        objects.Add(QStringLiteral("report.html"), okCustomFile);
        objects.Add(QStringLiteral("v_orders"), okView);
        // This name is in the project list but the callback below denies that it exists, which
        // separates the two modes of loading.
        objects.Add(QStringLiteral("missing"), okTable);
        const auto exists = [](const QString &Name) { return Name != QLatin1String("missing"); };
        // Without dynamic loading everything counts, even a name that does not exist.
        QVERIFY(IsLoaded(QStringLiteral("nothing"), false, exists));
        // Names keep the order in which they were added, and each ends in a newline, the last
        // included. The custom file is left out until the second argument asks for it.
        QCOMPARE(LoadedTables(objects, false, false, exists), QStringLiteral("orders\nv_orders\nmissing\n"));
        QCOMPARE(LoadedTables(objects, true, false, exists), QStringLiteral("orders\nreport.html\nv_orders\nmissing\n"));
        QVERIFY(!IsLoaded(QStringLiteral("missing"), true, exists));
        // With dynamic loading on, the callback is consulted and missing drops out of the list.
        QCOMPARE(LoadedTables(objects, true, true, exists), QStringLiteral("orders\nreport.html\nv_orders\n"));
        // Dynamic loading with an empty callback reports the table as not loaded; the function
        // must not call it, as an empty std::function would throw.
        QVERIFY(!IsLoaded(QStringLiteral("orders"), true, {}));
    }

    void checkConnection_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<bool>("checkDb");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        // The running test program is used as a database file that exists; the check is for
        // presence, not content.
        const QString exists = QCoreApplication::applicationFilePath();
        // The focus column holds plain integers, so TConnField needs no metatype declaration; the
        // test casts the result back the same way.
        const int none = int(TConnField::None);
        QTest::newRow("no type") << "" << "" << "" << "" << false << "" << "" << "" << true
                                 << "Please select a database type first." << int(TConnField::DbType);
        // A file name of blanks counts as no file, so the message asks for a database and does not
        // say that it is missing.
        QTest::newRow("sqlite no file") << "SQLite" << " " << "" << "" << false << "" << "" << "" << true
                                        << "Please select a database first." << int(TConnField::DatabaseFile);
        // The file is looked for even with checkDb false, so that flag does not switch off the
        // existence test.
        QTest::newRow("access deleted file") << "Microsoft Access" << "/nonexistent/a.mdb" << "" << "" << false << "" << "" << "" << false
                                             << "Database does not exist." << int(TConnField::DatabaseFile);
        QTest::newRow("sqlite ok") << "SQLite" << exists << "" << "" << false << "" << "" << "" << true << "" << none;
        QTest::newRow("odbc no dsn") << "ODBC" << "" << "" << "" << false << "" << "" << "" << true
                                     << "Please select a database first." << int(TConnField::DSN);
        QTest::newRow("connection string empty") << "Connection String" << "" << "" << "" << false << "" << "" << "" << true
                                                 << "Please select a database first." << int(TConnField::ConnectionString);
        QTest::newRow("oracle no tns") << "Oracle" << "" << "" << "" << false << "" << "" << "" << true
                                       << "Please enter TNS name." << int(TConnField::OracleServiceName);
        // With checkDb false a missing schema is accepted, and without direct mode no server is
        // needed; the TNS name alone is enough.
        QTest::newRow("oracle not direct") << "Oracle" << "" << "" << "ORCL" << false << "" << "" << "" << false << "" << none;
        // The same input with direct mode on does need a server.
        QTest::newRow("oracle direct no server") << "Oracle" << "" << "" << "ORCL" << true << "" << "" << "" << false
                                                 << "Please enter server name or IP." << int(TConnField::Server);
        // With checkDb true the schema becomes required, and a single blank is treated as empty.
        QTest::newRow("oracle no schema") << "Oracle" << "" << "" << "ORCL" << false << "" << "" << " " << true
                                          << "Please enter schema name." << int(TConnField::Schema);
        QTest::newRow("mysql no server") << "MySQL" << "" << "" << "" << false << " " << "d" << "" << true
                                         << "Please enter server name or IP." << int(TConnField::Server);
        QTest::newRow("mysql no db") << "MySQL" << "" << "" << "" << false << "h" << "" << "" << true
                                     << "Please enter database name." << int(TConnField::Database);
        // The same fields as the row above, but with checkDb false the missing database name is
        // allowed.
        QTest::newRow("mysql no db unchecked") << "MySQL" << "" << "" << "" << false << "h" << "" << "" << false << "" << none;
        QTest::newRow("mssql no db") << "Microsoft SQL Server" << "" << "" << "" << false << "h" << "" << "" << true
                                     << "Please enter database name." << int(TConnField::Database);
    }

    void checkConnection()
    {
        QFETCH(QString, type);
        QFETCH(QString, file);
        QFETCH(QString, dsn);
        QFETCH(QString, service);
        QFETCH(bool, direct);
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, schema);
        QFETCH(bool, checkDb);
        QFETCH(QString, message);
        QFETCH(int, focus);
        TConnectionFields f;
        f.DbType = type;
        f.DatabaseFile = file;
        f.DSN = dsn;
        f.OracleServiceName = service;
        f.OracleDirect = direct;
        f.Server = server;
        f.Database = database;
        f.Schema = schema;
        // Env is shared by all rows, so messages recorded by an earlier row would otherwise be
        // counted in this one.
        Env.Dialogs.Clear();
        const TConnCheckResult r = CheckConnectionInfo(f, checkDb);
        // An empty expected message stands for a successful check, so one column drives both the
        // result and the dialog expectations.
        QCOMPARE(r.Ok, message.isEmpty());
        QCOMPARE(int(r.Focus), focus);
        // Compares the whole list, so a failure must show exactly one dialog and a success none.
        QCOMPARE(Env.Dialogs.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Messages.first() needs a non-empty list. The comparison above returns from the test when
        // it fails, so a message is there at this point.
        if (!message.isEmpty()) {
            QCOMPARE(Env.Dialogs.Messages.first().Buttons, TMsgDlgButtons(mbOK));
            // The missing file is the one case shown as an error with the text to be selected,
            // since there is a wrong entry to replace; the others ask for a value as information.
            const bool missingFile = message == QLatin1String("Database does not exist.");
            QCOMPARE(Env.Dialogs.Messages.first().Type, missingFile ? TMsgDlgType::mtError : TMsgDlgType::mtInformation);
            QCOMPARE(r.SelectText, missingFile);
        }
    }

    void checkConnectionLoadedMSSQL()
    {
        // A loaded SQL Server database makes the server required whatever the list shows.
        TConnectionFields f;
        f.DbType = QStringLiteral("Connection String");
        f.ConnectionString = QStringLiteral("Provider=SQLOLEDB");
        // The last argument tells whether an SQL Server database is loaded. Without it a filled
        // connection string passes with no server.
        QVERIFY(CheckConnectionFields(f, false, false).Ok);
        QCOMPARE(CheckConnectionFields(f, false, true).Message, QStringLiteral("Please enter server name or IP."));
    }

    void passwordVault()
    {
        TPasswordVault vault;
        TConnectionInfo a;
        a.dbType = QStringLiteral("MySQL");
        a.dbHost = QStringLiteral("Srv");
        a.dbPort = QStringLiteral("3306");
        a.dbUID = QStringLiteral("u");
        a.dbName = QStringLiteral("shop");
        TConnectionInfo b = a;
        // The two records differ in the user alone, so the keys must take the user into account.
        b.dbUID = QStringLiteral("v");
        const QString ka = TPasswordVault::KeyFor(a), kb = TPasswordVault::KeyFor(b);
        QVERIFY(ka != kb);
        // Case and surrounding blanks of the host do not matter: \" srv \" and Srv lead to the
        // same key, so a retyped host still finds its password.
        a.dbHost = QStringLiteral(" srv ");
        QCOMPARE(TPasswordVault::KeyFor(a), ka);
        // The semicolon checks that a password holding a separator character comes back whole.
        vault.Store(ka, QStringLiteral("secret;1"));
        QString pw;
        QVERIFY(vault.Lookup(ka, pw));
        QCOMPARE(pw, QStringLiteral("secret;1"));
        // Storing under one key must not answer for another; the return value says whether an
        // entry was found.
        QVERIFY(!vault.Lookup(kb, pw));
        vault.Forget(ka);
        QVERIFY(!vault.Lookup(ka, pw));
        vault.Store(kb, QStringLiteral("x"));
        // An empty answer is remembered like any other.
        vault.Store(kb, QString());
        QVERIFY(vault.Lookup(kb, pw));
        // The text alone cannot tell an empty password from a missing one, so callers have to look
        // at the result of Lookup().
        QVERIFY(pw.isEmpty());
        // ka was forgotten and kb was stored twice, so one entry remains: a second Store()
        // replaces the first.
        QCOMPARE(vault.Count(), 1);
        // Brings the vault to two entries, so that Clear() is shown to empty it and not just to
        // drop one.
        vault.Store(ka, QStringLiteral("y"));
        vault.Clear();
        QCOMPARE(vault.Count(), 0);
    }
};

// The moc output is included after this because a Q_OBJECT class defined in a .cpp file needs its
// meta-object code in the same translation unit.
VBX_TEST_MAIN(TestDbTypes)
#include "tst_dbtypes.moc"
