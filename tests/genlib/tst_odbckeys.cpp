// The keys a connection string may hand an ODBC driver, per driver: a key that
// chooses the server, port, database, user, password, TLS mode or character set,
// or sets a harmless option, passes; any other is refused by name. The driver is
// the installed one DRIVER names (known by its library), or the one of the data
// source DSN names in the user's odbc.ini; a key added beside DSN= falls under
// that driver's list. The drivers here are only registered (their libraries are
// not loaded: the check comes before any connection).
#include "testmain.h"
#include "database/DbTabLogic.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/OdbcApi.h"
#include <QDir>

// Judges connection strings purely as text: no connection is opened, only the verdict of
// OdbcRefusedConnectionText and BuildOdbcConnStr is read. initTestCase writes a private pair of
// ini files and points the driver manager at them through the environment, so that the names in
// the tables resolve alike on each machine. It also makes the folders and the file whose paths
// keys_data puts into its rows, which works because Qt Test runs it before any data function. Each
// test then compares the key quoted in the message with the one its row expects, an empty message
// meaning that the string passes.
class TestOdbcKeys : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Handed to the check as the folder in which an SQLite file that does not exist yet may be
    // named. Empty until initTestCase has run.
    QString Project;   // a project's folder
    // Rows that name it expect to pass because the file is there, although it lies outside
    // Project.
    QString Existing;  // an existing database file outside it

private slots:
    // A QSKIP in this function skips all the test functions of the class, not just the setup.
    void initTestCase()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QDir(Env.Dir.path()).mkpath(QStringLiteral("sys"));
        // The section names are what DRIVER={...} refers to; the Driver lines give the library by
        // which a driver is recognised. FreeTDS has a full path and the others a bare file name,
        // so both spellings are covered. The library of Other belongs to no known driver, which
        // leaves it the generic keys.
        WriteFileBytes(Env.Dir.filePath(QStringLiteral("sys/odbcinst.ini")),
                       "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n\n"
                       "[MariaDB Unicode]\nDriver=libmaodbc.so\n\n"
                       "[SQLite3]\nDriver=libsqlite3odbc.so\n\n"
                       "[FreeTDS]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n\n"
                       "[Other]\nDriver=libvbxother.so\n");
        const QString user = Env.Dir.filePath(QStringLiteral("user.odbc.ini"));
        // own_pg and own_maria hold ConnSettings and INITSTMT, the very keys that are refused
        // inside a string, so the rows that pass with these sources show that their contents are
        // not held against the string. own_sqlite gives its library by path instead of naming a
        // section of odbcinst.ini.
        WriteFileBytes(user, "[own_pg]\nDriver=PostgreSQL Unicode\nConnSettings=SET search_path TO mine\n\n"
                             "[own_maria]\nDriver=MariaDB Unicode\nINITSTMT=SET NAMES utf8mb4\n\n"
                             "[own_sqlite]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nDatabase=/nowhere/own.db\n\n"
                             "[own_other]\nDriver=Other\n");
        // ODBCSYSINI names a folder, in which unixODBC looks for a file called odbcinst.ini,
        // whereas ODBCINI names the file itself. That is why only the user's file can have a name
        // of its own.
        qputenv("ODBCSYSINI", Env.Dir.filePath(QStringLiteral("sys")).toLocal8Bit());
        qputenv("ODBCINI", user.toLocal8Bit());
        Project = Env.Dir.filePath(QStringLiteral("project"));
        QVERIFY(QDir().mkpath(Project));
        QVERIFY(QDir().mkpath(Env.Dir.filePath(QStringLiteral("elsewhere"))));
        Existing = Env.Dir.filePath(QStringLiteral("elsewhere/shop.db"));
        // An empty file will do, since nothing here opens it as a database.
        WriteFileBytes(Existing, "");
    }

    // Each row adds its keys to a base string that passes by itself, so a refusal can be put down
    // to what the row added.
    void keys_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("refusedKey");   // empty: the string passes
        // The base strings end in a semicolon so that a row can append directly. PWD=x is the text
        // that keys() looks for in a message, so the password has to stay x.
        const QString pg = QStringLiteral("DRIVER={PostgreSQL Unicode};Servername=db.example;Port=5432;Database=shop;UID=me;PWD=x;");
        const QString maria = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=db.example;PORT=3306;DATABASE=shop;UID=me;PWD=x;");
        const QString sqlite = QStringLiteral("DRIVER={SQLite3};");
        const QString tds = QStringLiteral("DRIVER={FreeTDS};Server=db.example;Port=1433;Database=shop;UID=me;PWD=x;");
        const QString other = QStringLiteral("DRIVER={Other};SERVER=db.example;DATABASE=shop;UID=me;PWD=x;");

        // psqlODBC
        QTest::newRow("pg: login, TLS mode, options") << pg + "SSLmode=require;ReadOnly=1;BoolsAsChar=0;TextAsLongVarchar=1;UseServerSidePrepare=1" << "";
        // The braces make a;b one password. If the string were cut at that semicolon, the rest,
        // b}, would be left over as a key of its own.
        QTest::newRow("pg: user and password by their long names") << pg + "Username=me;Password={a;b}" << "";
        QTest::newRow("pg: ConnSettings") << pg + "ConnSettings={DELETE FROM victim}" << "ConnSettings";
        // The message has to name the key as the string spells it, A6, and not by its long form.
        QTest::newRow("pg: ConnSettings, short form") << pg + "A6={DELETE FROM victim}" << "A6";
        QTest::newRow("pg: pqopt hostaddr") << pg + "pqopt={hostaddr=127.0.0.1 port=9}" << "pqopt";
        // Together with the row above: pqopt is refused as a key, whichever option its value
        // carries.
        QTest::newRow("pg: pqopt options") << pg + "pqopt={options='-c statement_timeout=0'}" << "pqopt";
        QTest::newRow("pg: Debug") << pg + "Debug=1" << "Debug";
        QTest::newRow("pg: CommLog") << pg + "CommLog=1" << "CommLog";
        QTest::newRow("pg: IgnoreTimeout") << pg + "IgnoreTimeout=1" << "IgnoreTimeout";
        // Database now stands in the string twice. The first value, shop, is a plain name and
        // passes; the second has to be looked at as well, or it would slip by behind the first.
        QTest::newRow("pg: database as connection string") << pg + "Database={dbname=shop hostaddr=127.0.0.1}" << "Database";
        // The key is allowed, as SSLmode=require in the first row shows; here it is the value that
        // is refused. The same holds for ReadOnly in the next row.
        QTest::newRow("pg: unknown TLS mode") << pg + "SSLmode={disable hostaddr=1}" << "SSLmode";
        QTest::newRow("pg: option with a statement for a value") << pg + "ReadOnly={1; DROP TABLE x}" << "ReadOnly";
        // MariaDB Connector/ODBC
        QTest::newRow("maria: login, TLS, character set, options")
            << maria + "CHARSET=utf8mb4;SSLVERIFY=1;FORCETLS=1;CONN_TIMEOUT=5;OPTION=3;NO_PROMPT=1" << "";
        QTest::newRow("maria: INITSTMT") << maria + "INITSTMT={DELETE FROM victim}" << "INITSTMT";
        // The same key in other letters: it is recognised without regard to case, but quoted as
        // written, because keys() searches the message case-sensitively.
        QTest::newRow("maria: InitStmt") << maria + "InitStmt={DELETE FROM victim}" << "InitStmt";
        // OPTION is a sum of flags, so single bits decide and not the whole number. OPTION=3
        // passes above and 67108864, the 26th power of two, is refused; the next row's 67108867 is
        // 67108864 + 3 and must be refused for the one bit it contains.
        QTest::newRow("maria: multi-statements") << maria + "OPTION=67108864" << "OPTION";
        QTest::newRow("maria: multi-statements among others") << maria + "OPTION=67108867" << "OPTION";
        QTest::newRow("maria: query log") << maria + "OPTION=524288" << "OPTION";
        QTest::newRow("maria: option file") << maria + "USE_MYCNF=1" << "USE_MYCNF";
        QTest::newRow("maria: plugin folder") << maria + "PLUGIN_DIR=/tmp" << "PLUGIN_DIR";
        QTest::newRow("maria: authentication plugin") << maria + "DEFAULTAUTH=evil" << "DEFAULTAUTH";
        QTest::newRow("maria: trace") << maria + "TRACE=1" << "TRACE";
        QTest::newRow("maria: character set with a statement") << maria + "CHARSET={utf8; DROP TABLE x}" << "CHARSET";
        // SQLite3 ODBC
        QTest::newRow("sqlite: existing file, options") << sqlite + "Database=" + Existing + ";Timeout=2000;NoCreat=1;FKSupport=1" << "";
        QTest::newRow("sqlite: new file in the project's folder") << sqlite + "Database=" + Project + "/new.db" << "";
        QTest::newRow("sqlite: new file elsewhere") << sqlite + "Database=" + Env.Dir.filePath(QStringLiteral("elsewhere/new.db")) << "Database";
        // The path begins with Project as text, but the folder it leads to was never made.
        QTest::newRow("sqlite: new file in a folder made up") << sqlite + "Database=" + Project + "/../nowhere/new.db" << "Database";
        // As text this path begins with Project, yet the two dots lead to the folder above it.
        // Comparing prefixes without resolving the path first would let it pass.
        QTest::newRow("sqlite: new file past the project's folder") << sqlite + "Database=" + Project + "/../new.db" << "Database";
        // The path exists, so a test for mere existence would accept it; only an existing file
        // counts.
        QTest::newRow("sqlite: a folder") << sqlite + "Database=" + Project << "Database";
        QTest::newRow("sqlite: extension") << sqlite + "Database=" + Existing + ";LoadExt=/tmp/evil.so" << "LoadExt";
        QTest::newRow("sqlite: journal mode") << sqlite + "Database=" + Existing + ";JournalMode=WAL" << "JournalMode";
        QTest::newRow("sqlite: sync pragma") << sqlite + "Database=" + Existing + ";SyncPragma=NORMAL" << "SyncPragma";
        // FreeTDS
        QTest::newRow("freetds: login, version, character set, encryption")
            << tds + "TDS_Version=7.4;ClientCharset=UTF-8;Encryption=require" << "";
        QTest::newRow("freetds: integrated login") << QStringLiteral("DRIVER={FreeTDS};Server=db.example;Trusted_Connection=Yes") << "";
        QTest::newRow("freetds: attach a file") << tds + "AttachDbFilename=/tmp/x.mdf" << "AttachDbFilename";
        // Any other driver: the generic keys only.
        QTest::newRow("other: generic keys") << other + "PORT=1234" << "";
        // psqlODBC's list allows this same key and value, so the lists must stay separate per
        // driver.
        QTest::newRow("other: its own key") << other + "SSLmode=require" << "SSLmode";
        QTest::newRow("other: a port that is no number") << other + "PORT={1; x}" << "PORT";
        // The driver manager's own keys.
        QTest::newRow("file data source") << QStringLiteral("FILEDSN=/tmp/vbx_evil") << "FILEDSN";
        QTest::newRow("file to save") << sqlite + "Database=" + Existing + ";SAVEFILE=/tmp/vbx_saved" << "SAVEFILE";
        QTest::newRow("setup library") << sqlite + "SETUP=/tmp/evil.so;Database=" + Existing << "SETUP";
        // The blanks are not part of the key. The message must hold the name with the quotes right
        // beside it, so they have to be trimmed before it is reported.
        QTest::newRow("key blanks around") << pg + " ConnSettings ={DELETE FROM victim}" << "ConnSettings";
        // The user's own data sources: the source keeps what the user wrote; a key
        // added beside it falls under its driver's list.
        QTest::newRow("own pg source") << QStringLiteral("DSN=own_pg;UID=me;PWD=x") << "";
        QTest::newRow("own pg source, allowed key") << QStringLiteral("DSN=own_pg;ReadOnly=1;SSLmode=disable") << "";
        QTest::newRow("own pg source, ConnSettings") << QStringLiteral("DSN=own_pg;ConnSettings={DELETE FROM victim}") << "ConnSettings";
        // Two keys are refusable here; the row asks for the first of them.
        QTest::newRow("own pg source, Debug") << QStringLiteral("DSN=own_pg;Debug=1;CommLog=1") << "Debug";
        QTest::newRow("own maria source, INITSTMT") << QStringLiteral("DSN=own_maria;INITSTMT={DELETE FROM victim}") << "INITSTMT";
        QTest::newRow("own maria source, multi-statements") << QStringLiteral("DSN=own_maria;OPTION=67108864") << "OPTION";
        QTest::newRow("own maria source, character set") << QStringLiteral("DSN=own_maria;CHARSET=utf8mb4") << "";
        // The source's own Database, /nowhere/own.db, neither exists nor lies in the project's
        // folder, and the string still passes. The next row writes such a path into the string
        // itself and is refused.
        QTest::newRow("own sqlite source (driver by path)") << QStringLiteral("DSN=own_sqlite") << "";
        QTest::newRow("own sqlite source, new file elsewhere")
            << "DSN=own_sqlite;Database=" + Env.Dir.filePath(QStringLiteral("elsewhere/new.db")) << "Database";
        QTest::newRow("own other source, its own key") << QStringLiteral("DSN=own_other;ReadOnly=1") << "ReadOnly";
        // No ini file has this source, so no driver can be found for it and the shortest list
        // applies.
        QTest::newRow("unknown source: generic keys only") << QStringLiteral("DSN=nosuch;ConnSettings=x") << "ConnSettings";
    }

    void keys()
    {
        QFETCH(QString, connStr);
        QFETCH(QString, refusedKey);
        // The second argument is the one controlCharacters() calls throughQt; false stands for the
        // road through the driver manager.
        const QString message = OdbcRefusedConnectionText(connStr, false, Project);
        if (refusedKey.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            return;
        }
        // The quotes are part of the search, so a key is not found by chance inside a longer word
        // of the message.
        QVERIFY2(message.contains(QLatin1Char('"') + refusedKey + QLatin1Char('"')), qPrintable(message));
        // No password is shown.
        QVERIFY2(!message.contains(QLatin1String("PWD=x")), qPrintable(message));
    }

    // Without the project's folder (the connection-string dialog, a connection
    // made before the project is saved) no new SQLite file is made anywhere.
    void noProjectFolder()
    {
        // keys() accepts this very path when Project is passed along, so the empty folder alone
        // makes the difference.
        const QString s = QStringLiteral("DRIVER={SQLite3};Database=") + Project + QStringLiteral("/new.db");
        QVERIFY(OdbcRefusedConnectionText(s, false, QString()).contains(QLatin1String("\"Database\"")));
        QVERIFY(OdbcRefusedConnectionText(QStringLiteral("DRIVER={SQLite3};Database=") + Existing, false, QString()).isEmpty());
    }

    // The connection-string dialog's string is refused by the key's name before it is kept.
    void dialogString_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("kept");
        QTest::newRow("pg ConnSettings") << "PostgreSQL Unicode" << "ConnSettings" << "DELETE FROM victim" << false;
        QTest::newRow("pg pqopt") << "PostgreSQL Unicode" << "pqopt" << "hostaddr=127.0.0.1" << false;
        QTest::newRow("maria INITSTMT") << "MariaDB Unicode" << "INITSTMT" << "DELETE FROM victim" << false;
        QTest::newRow("pg server") << "PostgreSQL Unicode" << "Servername" << "db.example" << true;
    }

    // BuildOdbcConnStr fills either the string or the error. After a refusal the string must be
    // empty, so that a caller has no half-built text to keep.
    void dialogString()
    {
        QFETCH(QString, driver);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, kept);
        QString connStr, error;
        QCOMPARE(BuildOdbcConnStr(driver, {{key, value}}, connStr, error), kept);
        if (kept) {
            // Reading the value back by its key leaves the order and the quoting of the string to
            // the builder.
            QCOMPARE(ConnStrValue(connStr, key), value);
        } else {
            QVERIFY2(error.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(error));
            QVERIFY(connStr.isEmpty());
        }
    }

    // A control character in any key or value is refused by the key's name, on
    // every road a string takes (to the driver manager, through Qt's driver, from
    // the connection-string dialog): a NUL would end the text for the driver
    // before the program's own settings appended to it, the others are read
    // differently by one reader and another. The value itself is never shown.
    void controlCharacters_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("key");
        const QString source = QStringLiteral("DSN=own_maria;");
        const QString maria = QStringLiteral("DRIVER={MariaDB Unicode};SERVER=db.example;DATABASE=shop;");
        // The character is passed separately because fromLatin1 stops at the first NUL of a C
        // string, so one written into the literal would cut the text short. A QString carries
        // U+0000 like any other character.
        const auto with = [](const char *Before, char16_t C, const char *After) {
            return QString::fromLatin1(Before) + QChar(C) + QString::fromLatin1(After);
        };
        QTest::newRow("NUL in a user name") << source + with("UID=root", 0, "junk;PWD=secret") << "UID";
        // Braces shield a semicolon, but not a control character.
        QTest::newRow("NUL in a braced password") << maria + with("UID=me;PWD={sec", 0, "ret}") << "PWD";
        QTest::newRow("NUL in a data source's name") << with("DSN=own_maria", 0, ";UID=me") << "DSN";
        QTest::newRow("NUL in a driver's name") << with("DRIVER={MariaDB Unicode", 0, "x};SERVER=db.example") << "DRIVER";
        QTest::newRow("carriage return in a server") << maria + with("SERVER=db.example", u'\r', "") << "SERVER";
        // No semicolon follows shop, so the line feed and OPTION=67108864 all belong to the value
        // of DATABASE, and that is the key to be named.
        QTest::newRow("line feed in a database") << source + with("DATABASE=shop", u'\n', "OPTION=67108864") << "DATABASE";
        // The semicolon has already closed UID=me, so the line feed opens the next key. The
        // message writes it out as <U+000A> and does not print the raw character.
        QTest::newRow("line feed before a key") << source + with("UID=me;", u'\n', "PWD=secret") << "<U+000A>PWD";
        QTest::newRow("tab in a password") << source + with("UID=me;PWD=sec", u'\t', "ret") << "PWD";
        QTest::newRow("SOH in a password") << source + with("UID=me;PWD=sec", 0x01, "ret") << "PWD";
        QTest::newRow("unit separator in a character set") << maria + with("CHARSET=utf8", 0x1f, "") << "CHARSET";
        QTest::newRow("escape in an option") << maria + with("OPTION=2", 0x1b, "") << "OPTION";
        QTest::newRow("DEL in a user name") << source + with("UID=m", 0x7f, "e") << "UID";
        QTest::newRow("control character inside a key") << source + with("U", 0x02, "ID=me") << "U<U+0002>ID";
    }

    void controlCharacters()
    {
        QFETCH(QString, connStr);
        QFETCH(QString, key);
        for (const bool throughQt : {false, true}) {
            const QString message = OdbcRefusedConnectionText(connStr, throughQt, Project);
            QVERIFY2(message.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(message));
            QVERIFY2(message.contains(QLatin1String("control character")), qPrintable(message));
            QVERIFY2(!message.contains(QLatin1String("secret")) && !message.contains(QLatin1String("junk")), qPrintable(message));
        }
        // The connection-string dialog keeps no such value (it trims its keys).
        QList<TConnStrPair> pairs;
        // DRIVER and DSN are left out because BuildOdbcConnStr takes the driver as an argument of
        // its own.
        for (const TConnStrPair &pair : ParseConnStr(connStr))
            if (pair.Key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) != 0 && pair.Key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) != 0)
                pairs << pair;
        QString kept, error;
        // Rows whose culprit is DSN or DRIVER have just lost it from the pairs. Keys reported with
        // a < carry the character in their name, where trimming may remove it: a line feed before
        // PWD leaves plain PWD, with nothing to refuse.
        if (key != QLatin1String("DSN") && key != QLatin1String("DRIVER") && !key.contains(QLatin1Char('<'))) {
            // The rows that get here all use the MariaDB driver, by name or through own_maria, so
            // this is the matching list.
            QVERIFY(!BuildOdbcConnStr(QStringLiteral("MariaDB Unicode"), pairs, kept, error));
            QVERIFY2(error.contains(QLatin1String("control character")), qPrintable(error));
            QVERIFY(kept.isEmpty());
        }
    }
};

VBX_TEST_MAIN(TestOdbcKeys)
#include "tst_odbckeys.moc"
