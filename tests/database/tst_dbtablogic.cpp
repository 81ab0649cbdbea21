// The Database tab's rules without its widgets: field layout per type, port
// check, recent lists, Oracle server text, catalog statements of the schema list,
// database-list connections, stored connections, passwords kept in memory.
#include "testmain.h"
#include "database/DbTabLogic.h"
#include "core/PasswordVault.h"
#include "genlib/KXP.h"
#include "genlib/DbConnect.h"

// The functions under test work on plain values and need no window; most take a TConnectionFields
// that the test fills in. There is no init() here, so a test that depends on stored settings
// resets them itself, as recentLists() does.
class TestDbTabLogic : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // "shown" has one place for each flag, with a letter where the field is shown and a dot where
    // it is hidden. ".DUP....", for example, means data source, user and password and nothing
    // else.
    void layout_data()
    {
        // Columns: file, dsn, user, password, server+port, database, service name, schema, caption, first field.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("first");
        QTest::newRow("sqlite") << "SQLite" << false << "F......." << "TNS name" << int(TConnField::DatabaseFile);
        QTest::newRow("odbc") << "ODBC" << false << ".DUP...." << "TNS name" << int(TConnField::DSN);
        QTest::newRow("mysql") << "MySQL" << false << "..UPSD.." << "TNS name" << int(TConnField::Server);
        QTest::newRow("postgresql") << "PostgreSQL" << false << "..UPSD.C" << "TNS name" << int(TConnField::Server);
        QTest::newRow("sql server") << "Microsoft SQL Server" << false << "..UPSD.C" << "TNS name" << int(TConnField::Server);
        QTest::newRow("oracle") << "Oracle" << false << "..UP..NC" << "TNS name" << int(TConnField::OracleServiceName);
        // The direct switch adds server and port to the Oracle fields and changes the caption. In
        // the next row it changes the caption for MySQL too, but no field.
        QTest::newRow("oracle direct") << "Oracle" << true << "..UPS.NC" << "Service name" << int(TConnField::OracleServiceName);
        QTest::newRow("direct switch ignored elsewhere") << "MySQL" << true << "..UPSD.." << "Service name" << int(TConnField::Server);
        QTest::newRow("no type") << "" << false << "........" << "TNS name" << int(TConnField::None);
    }

    void layout()
    {
        QFETCH(QString, type);
        QFETCH(bool, direct);
        QFETCH(QString, shown);
        const TDbTabLayout l = DbTabLayoutFor(type, direct);
        // The order must match the letters below. D is used twice, for DSN in the second place and
        // for the database in the sixth, so the position tells them apart.
        const bool flags[] = {l.DatabaseFile, l.DSN, l.Username, l.Password, l.ServerPort, l.Database, l.ServiceName, l.Schema};
        const QString letters = QStringLiteral("FDUPSDNC");
        QString actual;
        for (int i = 0; i < 8; ++i)
            actual += flags[i] ? letters.at(i) : QLatin1Char('.');
        QCOMPARE(actual, shown);
        QTEST(l.ServiceNameCaption, "caption");
        QTEST(int(l.FirstField), "first");
    }

    void port_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty") << "" << true;
        // Blanks pass because a port may be left out: databaseListConnection() gets 5432 for
        // PostgreSQL from a port of one blank.
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("digits") << "5432" << true;
        QTest::newRow("blanks around") << " 5432 " << true;
        QTest::newRow("letter") << "54a2" << false;
        // 4294967296 is 2 to the power of 32, one more than the largest unsigned 32-bit number. It
        // consists of digits alone and is still refused because it does not fit.
        QTest::newRow("beyond 32 bits") << "4294967296" << false;
        QTest::newRow("negative") << "-1" << true;
    }

    void port()
    {
        QFETCH(QString, text);
        QTEST(IsPortTextAccepted(text), "accepted");
    }

    void recentLists()
    {
        // The lists are compared as a whole below, so entries from elsewhere would break the test.
        Env.ResetSettings();
        TSettingsStore &s = TSettingsStore::Instance();
        QCOMPARE(ServerListItems({}), QStringList{"localhost"});
        // localhost is added only if it is not yet in the list, and an entry already there keeps
        // its place.
        QCOMPARE(ServerListItems({"db1", "localhost"}), QStringList({"db1", "localhost"}));

        TConnectionFields f;
        f.DbType = QStringLiteral("SQLite");
        f.DatabaseFile = QStringLiteral("  /data/a.db ");
        TRecentEntry e = RecentEntryFor(f);
        QCOMPARE(e.Section, QStringLiteral("DbMRUList"));
        QCOMPARE(e.Text, QStringLiteral("/data/a.db"));
        QCOMPARE(e.MaxCount, 4);
        QVERIFY(RememberRecentEntry(s, e));
        // The result tells whether the list changed. The second call finds the same text and
        // returns false, and the list keeps its single entry.
        QVERIFY(!RememberRecentEntry(s, e));
        QCOMPARE(s.ReadList(QStringLiteral("DbMRUList")), QStringList{"/data/a.db"});

        f.DbType = QStringLiteral("PostgreSQL");
        f.Server = QStringLiteral(" db1 ");
        e = RecentEntryFor(f);
        QCOMPARE(e.Section, QStringLiteral("ServerMRUList"));
        QCOMPARE(e.MaxCount, 10);
        QVERIFY(RememberRecentEntry(s, e));
        f.DbType = QStringLiteral("MySQL");
        QVERIFY(!RememberRecentEntry(s, RecentEntryFor(f)));   // the same server, trimmed
        f.Server = QStringLiteral("db2");
        QVERIFY(RememberRecentEntry(s, RecentEntryFor(f)));
        // The tab's lists grow at their end; a full list drops its oldest entry.
        QCOMPARE(s.ReadList(QStringLiteral("ServerMRUList")), QStringList({"db1", "db2"}));
        f.DbType = QStringLiteral("SQLite");
        // The list holds four entries and already contains /data/a.db. The files b, c and d fill
        // it, and e then pushes out /data/a.db, the oldest, which leaves b, c, d and e in the
        // order they were added.
        for (const char *file : {"/b.db", "/c.db", "/d.db", "/e.db"}) {
            f.DatabaseFile = QString::fromLatin1(file);
            QVERIFY(RememberRecentEntry(s, RecentEntryFor(f)));
        }
        QCOMPARE(s.ReadList(QStringLiteral("DbMRUList")), QStringList({"/b.db", "/c.db", "/d.db", "/e.db"}));
        f.DbType = QStringLiteral("PostgreSQL");

        f.DbType = QStringLiteral("ODBC");
        // ODBC has no file or server to remember, so the entry has no section, and storing it does
        // nothing and returns false.
        QVERIFY(RecentEntryFor(f).Section.isEmpty());
        QVERIFY(!RememberRecentEntry(s, RecentEntryFor(f)));
    }

    // Without the direct switch the text is just the trimmed service name. With it the parts are
    // joined as host, port and service, with 1521 as the default port and "sn=" put before a name
    // that has no prefix of its own.
    void oracleServer_data()
    {
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tns name") << false << "" << " ORCL " << "ORCL";
        QTest::newRow("direct, default port") << true << "" << "ORCL" << "dbhost:1521:sn=ORCL";
        QTest::newRow("direct, port") << true << " 1600 " << "ORCL" << "dbhost:1600:sn=ORCL";
        QTest::newRow("direct, sid") << true << "" << "sid=XE" << "dbhost:1521:sid=XE";
        QTest::newRow("direct, sn kept") << true << "" << "sn=XE" << "dbhost:1521:sn=XE";
        // Only the lower-case prefixes are recognised. "SID=XE" therefore counts as a plain name
        // and becomes "sn=SID=XE".
        QTest::newRow("prefix is case-sensitive") << true << "" << "SID=XE" << "dbhost:1521:sn=SID=XE";
    }

    void oracleServer()
    {
        QFETCH(bool, direct);
        TConnectionFields f;
        f.DbType = QStringLiteral("Oracle");
        f.Server = QStringLiteral("dbhost");
        QFETCH(QString, port);
        QFETCH(QString, service);
        f.Port = port;
        f.OracleServiceName = service;
        f.OracleDirect = direct;
        QTEST(OracleServerText(f), "expected");
    }

    void schemaQuery()
    {
        TConnectionFields f;
        f.Server = QStringLiteral("h");
        f.Port = QStringLiteral("5433");
        f.Database = QStringLiteral("shop");
        f.DbType = QStringLiteral("PostgreSQL");
        TSchemaListQuery q = SchemaListQuery(f);
        QVERIFY(q.Valid);
        QCOMPARE(q.Provider, QStringLiteral("PostgreSQL"));
        // The whole statement is compared, so any change to it has to be made here too. The
        // pattern ^pg_ leaves out the schemas whose names begin with pg_.
        QCOMPARE(q.Sql, QStringLiteral("SELECT n.nspname FROM pg_namespace n WHERE n.nspname <> 'information_schema' "
                                       "and n.nspname !~ E'^pg_' ORDER BY n.nspname"));
        QVERIFY(q.ClearText);
        QCOMPARE(q.Database, QStringLiteral("shop"));
        f.DbType = QStringLiteral("Microsoft SQL Server");
        q = SchemaListQuery(f);
        QCOMPARE(q.Provider, QStringLiteral("SQL Server"));
        // In LIKE an underscore stands for any one character, so the pattern needs at least four:
        // db_owner matches and is left out, while dbo has only three and stays in the list.
        QVERIFY(q.Sql.contains(QLatin1String("NOT LIKE 'db__%'")));
        QVERIFY(!q.ClearText);   // the typed schema is kept for SQL Server
        f.DbType = QStringLiteral("Oracle");
        f.OracleServiceName = QStringLiteral("ORCL");
        q = SchemaListQuery(f);
        QCOMPARE(q.Server, QStringLiteral("ORCL"));
        // The fields still hold port 5433 from the start of the test. With a TNS name as the
        // server the port has no use, so it must not be passed on.
        QVERIFY(q.Port.isEmpty());
        QVERIFY(q.ClearText);
        f.DbType = QStringLiteral("MySQL");
        // MySQL has no schemas apart from its databases, so there is no statement to run. Callers
        // have to look at Valid before they use the rest.
        QVERIFY(!SchemaListQuery(f).Valid);
    }

    // "expected" is the port the connection must get. Each server type has its own default when
    // none is typed, a typed port is trimmed, and 0 marks the rows in which no connection may be
    // made.
    void databaseListConnection_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("expected");   // 0: refused
        QTest::newRow("mysql default") << "MySQL" << "" << 3306;
        QTest::newRow("postgresql default") << "PostgreSQL" << " " << 5432;
        QTest::newRow("sql server default") << "Microsoft SQL Server" << "" << 1433;
        QTest::newRow("port trimmed") << "MySQL" << " 3307 " << 3307;
        // The character in the middle is a letter o, not a zero, so the text is no number and the
        // default must not be used in its place.
        QTest::newRow("letters refused") << "MySQL" << "33o6" << 0;
        QTest::newRow("no list for sqlite") << "SQLite" << "" << 0;
    }

    void databaseListConnection()
    {
        QFETCH(QString, type);
        QFETCH(QString, port);
        QFETCH(int, expected);
        TConnectionFields f;
        f.DbType = type;
        f.Port = port;
        f.Server = QStringLiteral(" h ");
        f.User = QStringLiteral(" u ");
        // Blanks around the password are dropped just like those around the host and the user, so
        // " p " arrives as "p".
        f.Password = QStringLiteral(" p ");
        TKXPConnection c;
        QString error;
        QCOMPARE(DatabaseListConnection(f, c, error), expected != 0);
        if (expected) {
            QCOMPARE(c.Port, expected);
            QCOMPARE(c.Host, QStringLiteral("h"));
            QCOMPARE(c.User, QStringLiteral("u"));
            QCOMPARE(c.Password, QStringLiteral("p"));
        } else {
            // A refusal must come with a text, since the caller has nothing else to show to the
            // user.
            QVERIFY(!error.isEmpty());
        }
    }

    void cleanPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        // The outer blanks go first, then the quotes, and a slash is added at the end.
        QTest::newRow("quoted") << " \"App_Data\" " << "App_Data/";
        QTest::newRow("backslashes") << "App_Data\\\\db\\" << "App_Data/db/";
        QTest::newRow("repeated") << "a//b///" << "a/b/";
        // Two separators at the very start mark a network path and are kept, while repeated ones
        // further on are merged, as the row above shows. A lone slash gets no second one.
        QTest::newRow("network path") << "\\\\srv\\share" << "//srv/share/";
        QTest::newRow("root") << "/" << "/";
    }

    void cleanPath()
    {
        QFETCH(QString, path);
        QTEST(CleanPath(path, QLatin1Char('/')), "expected");
    }

    // Two steps are chained: the first tells whether the old value includes hard-coded security,
    // the second picks the value that remains. "Both" gives true and so "Hard Code"; "Use Table"
    // gives false and so "None".
    void securityType()
    {
        QCOMPARE(SecurityTypeAfterRemove(SecurityTypeHasHardCode(QStringLiteral("Both"))), QStringLiteral("Hard Code"));
        QCOMPARE(SecurityTypeAfterRemove(SecurityTypeHasHardCode(QStringLiteral("Use Table"))), QStringLiteral("None"));
        QCOMPARE(SecurityTypeAfterRemove(SecurityTypeHasHardCode(QStringLiteral("Hard Code"))), QStringLiteral("Hard Code"));
        QCOMPARE(SecurityTypeAfterRemove(SecurityTypeHasHardCode(QStringLiteral("None"))), QStringLiteral("None"));
    }

    // The vault key of a database is the same before saving and after reopening,
    // and the project file never holds the password.
    void passwordAcrossSave()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.kxz"));
        QString keyBefore;
        {
            // Lives in a block of its own, so it is gone before the file is opened again and the
            // password cannot survive in the object.
            KXP app;
            app.SetConfigFolder(dir.filePath(QStringLiteral("config")));
            app.NewProject(QStringLiteral("p"));
            TKXPConnection c;
            c.Type = QStringLiteral("PostgreSQL");
            c.Name = QStringLiteral("shop");
            c.DatabaseName = QStringLiteral("shop");
            c.Host = QStringLiteral("db.example");
            c.Port = 5433;
            c.User = QStringLiteral("app");
            c.Password = QStringLiteral("Pw-secret-77");
            c.ConnectionString = QStringLiteral("Driver={PostgreSQL Unicode};Server=db.example;Uid=app;Pwd=");
            QVERIFY(app.ApplySchema(c, TSchema()));
            QVERIFY(!NeedsPassword(*app.Database()));
            // Taken before saving and compared after reopening. If the key changed on the way, a
            // password kept in the vault could no longer be found for the reopened project.
            keyBefore = PasswordVaultKey(*app.Database());
            QVERIFY(app.SaveProject(file));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("Pw-secret-77"));
        KXP app;
        app.SetConfigFolder(dir.filePath(QStringLiteral("config")));
        QVERIFY(app.OpenProject(file, false));
        // The user name was saved but the password was not, and that combination is what makes a
        // prompt necessary.
        QVERIFY(NeedsPassword(*app.Database()));
        QCOMPARE(PasswordVaultKey(*app.Database()), keyBefore);
        const TStoredConnection s = StoredConnectionOf(*app.Database());
        QCOMPARE(s.Port, QStringLiteral("5433"));
        QCOMPARE(s.Host, QStringLiteral("db.example"));
        QVERIFY(s.Password.isEmpty());

        // SQLite and logins without a user never ask.
        KXPProject project;
        KXPDatabase lite(&project);
        lite.setType(QStringLiteral("SQLITE"));
        // Even with a user set SQLite needs no password, while the ODBC database below needs none
        // because it has no user.
        lite.setUser(QStringLiteral("x"));
        QVERIFY(!NeedsPassword(lite));
        KXPDatabase odbc(&project);
        odbc.setType(QStringLiteral("ODBC"));
        QVERIFY(!NeedsPassword(odbc));
    }

    // The password prompt names the server of a server database first, then the
    // database and the user, each on a line of its own.
    void passwordPrompt_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("text");
        const QString rest = QStringLiteral("Database: \"shop\"\nUser: \"sa\"\nPassword:");
        QTest::newRow("stored mysql") << "MYSQL" << "db.local" << 3306 << "Server: db.local:3306 (MySQL)\n" + rest;
        QTest::newRow("postgres, default port") << "PostgreSQL" << " pg " << 0 << "Server: pg (PostgreSQL)\n" + rest;
        QTest::newRow("data source") << "ODBC" << "" << 0 << "Database type: ODBC\n" + rest;
        QTest::newRow("nothing known") << "" << "" << 0 << rest;
    }
    void passwordPrompt()
    {
        QFETCH(QString, type);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, text);
        QCOMPARE(PasswordPromptText(QStringLiteral("sa"), QStringLiteral("shop"), type, host, port), text);
    }

    // Names from a file cannot lay out the prompt: line breaks, U+202E and the
    // other bidirectional controls, wide spaces are shown escaped, a long name is
    // cut, and the real server stays on the first line.
    void passwordPromptEscapes_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shownDatabase");
        QTest::addColumn<QString>("shownUser");
        QTest::addColumn<QString>("refused");
        QTest::newRow("newline") << QStringLiteral("shop\nServer: evil") << QStringLiteral("sa")
                                 << QStringLiteral("shop\\nServer: evil") << QStringLiteral("sa") << "database name: U+000A";
        QTest::newRow("right-to-left override") << QStringLiteral("shop") << QStringLiteral("as\u202Enimda")
                                                << QStringLiteral("shop") << QStringLiteral("as\\u202Enimda") << "user name: U+202E";
        // The error names the first refused character, U+2066, although others follow it. The
        // backslash in the user name is doubled in the prompt, so a typed backslash cannot be
        // taken for the start of an escape.
        QTest::newRow("isolates, marks, separators") << QStringLiteral("a\u2066b\u200Fc\u2028d\r\te") << QStringLiteral("x\\y")
                                                      << QStringLiteral("a\\u2066b\\u200Fc\\u2028d\\r\\te") << QStringLiteral("x\\\\y")
                                                      << "database name: U+2066";
        // A name built to look like a server line, with 200 wide spaces and line breaks to push
        // the rest out of sight. The error names U+000A although the wide spaces come earlier, so
        // those are escaped in the prompt but do not cause the refusal.
        const QString fake = QStringLiteral("bank\" (PostgreSQL, bank.example.com:5432):") + QString(200, QChar(0x2003))
            + QStringLiteral("\n\n\n");
        QString shownFake = QStringLiteral("bank\" (PostgreSQL, bank.example.com:5432):");
        while (shownFake.size() + 6 <= PromptNameLength)
            shownFake += QStringLiteral("\\u2003");
        QTest::newRow("fake server first") << fake << QStringLiteral("sa") << shownFake + QStringLiteral("...")
                                           << QStringLiteral("sa") << "database name: U+000A";
    }
    void passwordPromptEscapes()
    {
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, shownDatabase);
        QFETCH(QString, shownUser);
        QFETCH(QString, refused);
        const QString text = PasswordPromptText(user, database, QStringLiteral("PostgreSQL"), QStringLiteral("db.real"), 5433);
        // Comparing the list of lines also fixes their number at four, so a name that brought in a
        // line break of its own would fail here.
        QCOMPARE(text.split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("Server: db.real:5433 (PostgreSQL)"), QStringLiteral("Database: \"%1\"").arg(shownDatabase),
                              QStringLiteral("User: \"%1\"").arg(shownUser), QStringLiteral("Password:")}));
        // Looks at the finished text once more, character by character. The only control character
        // allowed is the line break that the prompt itself puts between its lines.
        for (const QChar c : text)
            QVERIFY2(c == QLatin1Char('\n') || (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format
                                                && c.category() != QChar::Separator_Line && c.unicode() != 0x2003),
                     qPrintable(QString::number(c.unicode(), 16)));
        // Such a name from a file is refused before any connection, named by its code.
        TKXPConnection c;
        c.Type = QStringLiteral("PostgreSQL");
        c.Host = QStringLiteral("db.real");
        c.DatabaseName = database;
        c.User = user;
        TDbOpenParams p;
        QString error;
        QVERIFY(!ParamsFromConnection(c, p, error));
        // Splits "database name: U+000A" into its two parts, which are looked for separately, so
        // the error may word the rest of its sentence freely.
        const QStringList what = refused.split(QStringLiteral(": "));
        QVERIFY2(error.contains(what[0]) && error.contains(what[1]), qPrintable(error));
    }
};

VBX_TEST_MAIN(TestDbTabLogic)
#include "tst_dbtablogic.moc"
