// Connection strings: building per type, reading values back, the read-back
// rules into the form's fields, display names, and quoting that keeps a
// password from adding or cutting keys.
#include "testmain.h"
#include "core/ConnStr.h"
#include "genlib/ConnStrSyntax.h"

namespace {

// The rows below spell these provider and driver names out in full, for example "Driver={MariaDB
// Unicode}", so changing a name here breaks the expected strings. The read-back tests are given
// the same names as the building tests.
TDbClients Clients()
{
    TDbClients c;
    c.SqlServerProvider = QStringLiteral("SQLNCLI11");
    c.MySQLOdbcDriver = QStringLiteral("MariaDB Unicode");
    c.PostgreSQLOdbcDriver = QStringLiteral("PostgreSQL Unicode");
    return c;
}

// Type names in the form's own spelling. ReadConnectionFields picks from this list, so a stored
// "sqlite" or "ACCESS" has to come out as "SQLite" or "Microsoft Access".
const QStringList AllItems{QStringLiteral("Microsoft SQL Server"), QStringLiteral("MySQL"), QStringLiteral("PostgreSQL"),
                           QStringLiteral("Oracle"), QStringLiteral("SQLite"), QStringLiteral("ODBC"),
                           QStringLiteral("Microsoft Access"), QStringLiteral("Connection String")};

} // namespace

// Each test slot is paired with a slot of the same name ending in _data. Qt Test runs the _data
// slot first to fill the table, then calls the test once per row. Env is a member, so it exists
// before the first slot runs and lasts until after the last one.
class TestConnStr : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
private slots:
    // The values of a row must follow the order and types of the columns. Bare string literals are
    // stored as QString, but a bool in a text column, or a missing value, only shows when the test
    // runs.
    void getConnStr_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("other");   // DSN or Oracle service name
        QTest::addColumn<bool>("dbName");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("expected");

        // SQL Server values are trimmed and the port joins the server after a comma: " srv " and "
        // 1433 " become "srv,1433".
        QTest::newRow("mssql trimmed") << "Microsoft SQL Server" << " srv " << " 1433 " << " shop " << " sa " << " pw " << "" << true << false
                                       << "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv,1433;Initial Catalog=shop;User Id=sa;Password=pw";
        // A port that is not a plain number is dropped whole, together with its comma. "14a3" does
        // not become 14.
        QTest::newRow("mssql bad port") << "Microsoft SQL Server" << "srv" << "14a3" << "shop" << "sa" << "pw" << "" << true << false
                                        << "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;Initial Catalog=shop;User Id=sa;Password=pw";
        // A user made only of blanks counts as no user. Trusted_Connection=Yes then replaces both
        // the user and the password, even though a password was given.
        QTest::newRow("mssql trusted") << "Microsoft SQL Server" << "srv" << "" << "shop" << "  " << "pw" << "" << true << false
                                       << "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;Initial Catalog=shop;Trusted_Connection=Yes";
        // Only a missing user switches to a trusted connection. With a user and an empty password,
        // the Password key is still written, with nothing after it.
        QTest::newRow("mssql empty password") << "Microsoft SQL Server" << "srv" << "" << "shop" << "sa" << "" << "" << true << false
                                              << "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;Initial Catalog=shop;User Id=sa;Password=";
        // With dbName false the Initial Catalog key is left out although the database field is
        // filled.
        QTest::newRow("mssql no db name") << "Microsoft SQL Server" << "srv" << "1433" << "shop" << "sa" << "pw" << "" << false << false
                                          << "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv,1433;User Id=sa;Password=pw";
        // The OLE DB style of string quotes with quote marks. The password holds a double quote,
        // so single quotes go around it and nothing inside needs doubling.
        QTest::newRow("mssql password quoted") << "Microsoft SQL Server" << "srv" << "" << "shop" << "sa" << "a;\"b" << "" << true << false
                                               << "Provider=SQLNCLI11;Persist Security Info=False;Data Source=srv;Initial Catalog=shop;User Id=sa;Password='a;\"b'";
        // The service name takes the place of the server in Data Source.
        QTest::newRow("oracle") << "Oracle" << "" << "" << "" << "scott" << "tiger" << "ORCL" << true << false
                                << "Provider=OraOLEDB.Oracle;ChunkSize=65535;Data Source=ORCL;User Id=scott;Password=tiger";
        QTest::newRow("mysql") << "MySQL" << "db.local" << " 3306" << "shop" << "u" << "p" << "" << true << false
                               << "Driver={MariaDB Unicode};Server=db.local;Port=3306;Database=shop;Uid=u;Pwd=p";
        // The same input as the row above, but built for the dialog, which puts Option and an
        // empty Stmt between the port and the database.
        QTest::newRow("mysql dialog") << "MySQL" << "db.local" << "3306" << "shop" << "u" << "p" << "" << true << true
                                      << "Driver={MariaDB Unicode};Server=db.local;Port=3306;Option=16419;Stmt=;Database=shop;Uid=u;Pwd=p";
        // An unusable port takes its whole key with it. The dialog's extra keys stay even when the
        // database is left out.
        QTest::newRow("mysql dialog no port") << "MySQL" << "h" << "x" << "shop" << "u" << "p" << "" << false << true
                                              << "Driver={MariaDB Unicode};Server=h;Option=16419;Stmt=;Uid=u;Pwd=p";
        // The dialog's extra keys belong to MySQL alone: this row also asks for the dialog form
        // and gets none.
        QTest::newRow("postgresql") << "PostgreSQL" << "h" << "" << "d" << "u" << "p" << "" << true << true
                                    << "Driver={PostgreSQL Unicode};Server=h;Database=d;Uid=u;Pwd=p";
        QTest::newRow("postgresql no db") << "PostgreSQL" << "h" << "5433" << "d" << "u" << "p" << "" << false << false
                                          << "Driver={PostgreSQL Unicode};Server=h;Port=5433;Uid=u;Pwd=p";
        QTest::newRow("odbc") << "ODBC" << "" << "" << "" << "u" << "p" << "mydsn" << true << false << "DSN=mydsn;UID=u;PWD=p";
        // SQLite has no connection string here, so the result is empty even with a user and a
        // password set.
        QTest::newRow("sqlite") << "SQLite" << "" << "" << "" << "u" << "p" << "" << true << false << "";
        // Driver strings quote with braces, where SQL Server strings use quote marks. Without them
        // the password would end at "a".
        QTest::newRow("password semicolon") << "MySQL" << "h" << "" << "d" << "u" << "a;b" << "" << true << false
                                            << "Driver={MariaDB Unicode};Server=h;Database=d;Uid=u;Pwd={a;b}";
        // A closing brace inside the value is doubled so that it does not end the quoting: "a}b;"
        // is written as "{a}}b;}".
        QTest::newRow("password brace") << "PostgreSQL" << "h" << "" << "d" << "u" << "a}b;" << "" << true << false
                                        << "Driver={PostgreSQL Unicode};Server=h;Database=d;Uid=u;Pwd={a}}b;}";
        // An equals sign is enough to need quoting, while the blank in "my dsn" is not.
        QTest::newRow("user equals") << "ODBC" << "" << "" << "" << "a=b" << "p" << "my dsn" << true << false
                                     << "DSN=my dsn;UID={a=b};PWD=p";
    }

    void getConnStr()
    {
        QFETCH(QString, type);
        QFETCH(QString, server);
        QFETCH(QString, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, other);
        QFETCH(bool, dbName);
        QFETCH(bool, dialog);
        QFETCH(QString, expected);
        TConnectionFields f;
        f.DbType = type;
        f.Server = server;
        f.Port = port;
        f.Database = database;
        f.User = user;
        f.Password = password;
        // One column feeds both fields. The type decides which is used: "mydsn" shows up as DSN
        // for ODBC, "ORCL" as Data Source for Oracle.
        f.DSN = other;
        f.OracleServiceName = other;
        QCOMPARE(GetConnStr(f, dbName, Clients(), dialog ? TConnForm::Dialog : TConnForm::MainWindow), expected);
    }

    // Whatever the password holds, the string keeps its keys and reads back the same.
    void passwordCannotAddOrCutKeys_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("passwordKey");
        for (const char *t : {"Microsoft SQL Server", "MySQL", "PostgreSQL", "ODBC", "Oracle"}) {
            const QString type = QString::fromLatin1(t);
            // The spelling has to match what GetConnStr writes for the type, because the test
            // compares it with the parsed keys case by case. With the wrong case, the password
            // pair would be held against the plain one and fail.
            const QString key = type == QLatin1String("ODBC") ? QStringLiteral("PWD")
                : (type == QLatin1String("MySQL") || type == QLatin1String("PostgreSQL")) ? QStringLiteral("Pwd")
                                                                                           : QStringLiteral("Password");
            QTest::newRow(t) << type << key;
        }
    }

    void passwordCannotAddOrCutKeys()
    {
        QFETCH(QString, type);
        QFETCH(QString, passwordKey);
        // Each password tries to break the string in its own way: a semicolon followed by a key,
        // braces and quotes that could end the quoting early, a bare equals sign, and blanks at
        // either end that a parser might strip.
        const QStringList nasty{QStringLiteral("p;Uid=admin"), QStringLiteral("}"), QStringLiteral("{x}"), QStringLiteral("a}}b"),
                                QStringLiteral("'"), QStringLiteral("\""), QStringLiteral("'\"mixed\"'"), QStringLiteral("="),
                                QStringLiteral(" lead"), QStringLiteral("trail "), QStringLiteral("x;Database=other;"),
                                QStringLiteral(";"), QStringLiteral("Pwd="), QStringLiteral("ä ü;}{"), QStringLiteral("{")};
        TConnectionFields f;
        f.DbType = type;
        f.Server = QStringLiteral("srv");
        f.Database = QStringLiteral("shop");
        f.User = QStringLiteral("u");
        f.DSN = QStringLiteral("dsn");
        f.OracleServiceName = QStringLiteral("ORCL");
        f.Password = QStringLiteral("plain");
        // The yardstick is a string whose password needs no quoting. Every other password must
        // give the same keys in the same order, and the same values apart from the password
        // itself.
        const QList<TConnStrPair> plain = ParseConnStr(GetConnStr(f, true, Clients()));
        for (const QString &pw : nasty) {
            f.Password = pw;
            const QString cs = GetConnStr(f, true, Clients());
            const QList<TConnStrPair> pairs = ParseConnStr(cs);
            // The sizes are compared first because a failed QCOMPARE leaves the function, so the
            // loop below cannot read past the end of the plain list.
            QCOMPARE(pairs.size(), plain.size());
            for (qsizetype i = 0; i < pairs.size(); ++i) {
                QCOMPARE(pairs[i].Key, plain[i].Key);
                if (pairs[i].Key != passwordKey)
                    QCOMPARE(pairs[i].Value, plain[i].Value);
            }
            // SQL Server trims the password as the form does.
            const QString expected = type == QLatin1String("Microsoft SQL Server") ? pw.trimmed() : pw;
            // The password, skipped in the loop, is checked here after unquoting. " lead" comes
            // back as "lead" for SQL Server and keeps its blank for the other types.
            QCOMPARE(GetConnStrValue(passwordKey, cs), expected);
        }
    }

    void getConnStrValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("expected");
        // Keys match in any case, and the value is returned as written, comma and port included.
        QTest::newRow("other case") << "Data Source" << "Provider=X;data source=Srv,1433;" << "Srv,1433";
        QTest::newRow("value keeps case") << "pwd" << "PWD=SeCrEt" << "SeCrEt";
        // The whole key must match. "My User Id" ends in "User Id" but is passed over, so the
        // result is "b" and not "a".
        QTest::newRow("suffix of a longer key") << "User Id" << "Provider=X;My User Id=a;User Id=b" << "b";
        QTest::newRow("only a longer key") << "User Id" << "My User Id=a" << "";
        // When a key appears twice, the first one counts.
        QTest::newRow("first of two") << "Uid" << "Uid=a;Uid=b" << "a";
        QTest::newRow("missing") << "Port" << "Server=h;Uid=u" << "";
        // An empty value and a missing key both compare equal to an empty string, so these rows do
        // not tell the two apart.
        QTest::newRow("empty value") << "Stmt" << "Option=1;Stmt=;Database=d" << "";
        // An unquoted value ends at the first semicolon. This is why GetConnStr has to quote such
        // a password.
        QTest::newRow("raw value cut at semicolon") << "Pwd" << "Uid=u;Pwd=a;b" << "a";
        // Text inside quotes is never searched for keys, so the Uid within the password is
        // ignored.
        QTest::newRow("key inside quoted value") << "Uid" << "Pwd={x;Uid=evil};Uid=good" << "good";
        QTest::newRow("braced") << "Driver" << "Driver={MariaDB Unicode};Server=h" << "MariaDB Unicode";
        // The doubled brace stands for one brace and the single one ends the value: "{a}}b;c}"
        // reads as "a}b;c".
        QTest::newRow("braced doubled") << "Pwd" << "Pwd={a}}b;c}" << "a}b;c";
        QTest::newRow("double quoted") << "Password" << "Password=\"a;b\";User Id=x" << "a;b";
        QTest::newRow("single quoted doubled") << "Password" << "Password='it''s'" << "it's";
        // Without a closing brace the value is read as unquoted text: it keeps its opening brace
        // and stops at the semicolon.
        QTest::newRow("unterminated brace") << "Pwd" << "Pwd={abc;Uid=u" << "{abc";
    }

    void getConnStrValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, connStr);
        QFETCH(QString, expected);
        QCOMPARE(GetConnStrValue(key, connStr), expected);
    }

    void rawSqlServerOptions_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<bool>("raw");
        QTest::newRow("plain") << "Provider=SQLOLEDB;Data Source=x;User Id=u" << false;
        QTest::newRow("integrated security") << "Provider=SQLOLEDB;Integrated Security=SSPI" << true;
        // A key with nothing after the equals sign does not count as an option.
        QTest::newRow("empty encrypt") << "Provider=SQLOLEDB;Encrypt=" << false;
        QTest::newRow("mars") << "MarsConn=yes" << true;
        QTest::newRow("network library") << "Network Library=DBMSSOCN" << true;
        // As in value lookup, only the whole key matches: "xcharset" is not "charset".
        QTest::newRow("longer key") << "xcharset=1" << false;
        QTest::newRow("charset") << "charset=utf8" << true;
    }

    void rawSqlServerOptions()
    {
        QFETCH(QString, connStr);
        QFETCH(bool, raw);
        QCOMPARE(HasRawSqlServerOptions(connStr), raw);
    }

    void readBack_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<bool>("preferConnStr");
        QTest::addColumn<QStringList>("items");
        // selected|server|port|user|password|database|schema|dsn|service|file|path|connstrfield
        QTest::addColumn<QString>("expected");
        // A shorter list without Access, Oracle, SQL Server and Connection String, to show what
        // happens when the stored type cannot be selected.
        const QStringList offered{QStringLiteral("MySQL"), QStringLiteral("PostgreSQL"), QStringLiteral("SQLite"), QStringLiteral("ODBC")};
        // Access takes the password and both paths from the stored record. The stored user is left
        // out.
        QTest::newRow("access") << "ACCESS" << "" << true << AllItems
                                << "Microsoft Access||||spw|||||/data/a.mdb|db/a.mdb|";
        // The type that is not offered leaves the selection empty, but the other fields are filled
        // all the same.
        QTest::newRow("access not offered") << "ACCESS" << "" << true << offered << "||||spw|||||/data/a.mdb|db/a.mdb|";
        QTest::newRow("sqlite any case") << "sqlite" << "" << true << AllItems << "SQLite|||||||||/data/a.mdb|db/a.mdb|";
        // Data Source is split at the comma into server and port, and the password loses its
        // quotes. The schema comes from the stored record, since the string has no key for it.
        QTest::newRow("mssql") << "Microsoft SQL Server" << "Provider=SQLNCLI11;Data Source=srv,1444;User Id=sa;Password='a;b';Initial Catalog=shop"
                               << true << AllItems << "Microsoft SQL Server|srv|1444|sa|a;b|shop|sschema|||||";
        QTest::newRow("mssql longer type") << "Microsoft SQL Server 2019" << "Data Source=srv;User Id=sa;Password=p;Initial Catalog=shop"
                                           << true << AllItems << "Microsoft SQL Server|srv||sa|p|shop||||||";
        // The string wins over the stored host, port, user, password and name when preferConnStr
        // is set.
        QTest::newRow("mysql from connstr") << "mysql" << "Driver={MariaDB Unicode};Server=cs;Port=3307;Database=csdb;Uid=csu;Pwd={p;w}"
                                            << true << AllItems << "MySQL|cs|3307|csu|p;w|csdb||||||";
        // A string of blanks counts as none, so the stored values are used although preferConnStr
        // is set.
        QTest::newRow("mysql blank connstr") << "MySQL" << "  " << true << AllItems << "MySQL|shost|sport|suser|spw|sname||||||";
        // With preferConnStr off, the server "cs" in the string is ignored in favour of "shost".
        QTest::newRow("postgresql stored") << "PostgreSQL" << "Driver={PostgreSQL Unicode};Server=cs" << false << AllItems
                                           << "PostgreSQL|shost|sport|suser|spw|sname|sschema|||||";
        // ODBC takes the stored record even with preferConnStr set, and the stored name becomes
        // the DSN: "sname", not "x".
        QTest::newRow("odbc") << "ODBC" << "DSN=x;UID=y;PWD=z" << true << AllItems << "ODBC|||suser|spw|||sname||||";
        QTest::newRow("oracle") << "Oracle" << "Provider=OraOLEDB.Oracle;Data Source=ORCL;User Id=scott;Password=tiger" << true
                                << AllItems << "Oracle|||scott|tiger||sschema||ORCL|||";
        QTest::newRow("connstr sqloledb") << "CONNECTIONSTRING" << "Provider=SQLOLEDB.1;Data Source=srv,1500;User Id=sa;Password=p;Initial Catalog=c"
                                          << true << AllItems << "Microsoft SQL Server|srv|1500|sa|p|c||||||";
        // The provider need not be the configured one: SQLNCLI10 is still taken for SQL Server
        // although Clients() names SQLNCLI11.
        QTest::newRow("connstr sqlncli") << "CONNECTIONSTRING" << "Provider=SQLNCLI10;Data Source=srv;User Id=sa;Password=p;Initial Catalog=c"
                                         << true << AllItems << "Microsoft SQL Server|srv||sa|p|c||||||";
        // Integrated Security has no field of its own in the form, so the string is kept whole and
        // the separate fields stay empty.
        QTest::newRow("connstr raw") << "CONNECTIONSTRING" << "Provider=SQLOLEDB;Data Source=srv;Integrated Security=SSPI" << true
                                     << AllItems << "Connection String|||||||||||Provider=SQLOLEDB;Data Source=srv;Integrated Security=SSPI";
        QTest::newRow("connstr mysql driver") << "CONNECTIONSTRING" << "Driver={MariaDB Unicode};Server=h;Port=1;Uid=u;Pwd=p;Database=d"
                                              << true << AllItems << "MySQL|h|1|u|p|d||||||";
        // Neither Oracle nor Connection String is offered here. Nothing is selected, yet the text
        // survives in the last field.
        QTest::newRow("connstr oracle not offered") << "CONNECTIONSTRING" << "Provider=OraOLEDB.Oracle;Data Source=O" << true << offered
                                                    << "|||||||||||Provider=OraOLEDB.Oracle;Data Source=O";
        QTest::newRow("connstr oracle") << "CONNECTIONSTRING" << "Provider=OraOLEDB.Oracle;Data Source=O;User Id=a;Password=b" << true
                                        << AllItems << "Oracle|||a|b||sschema||O|||";
        // An unknown type clears the selection and fills nothing.
        QTest::newRow("unknown") << "DB2" << "Server=x" << true << AllItems << "|||||||||||";
    }

    void readBack()
    {
        QFETCH(QString, type);
        QFETCH(QString, connStr);
        QFETCH(bool, preferConnStr);
        QFETCH(QStringList, items);
        QFETCH(QString, expected);
        TStoredConnection s;
        // The stored values all differ from each other and from those in the strings, so the
        // result shows where each field came from.
        s.Type = type;
        s.ConnectionString = connStr;
        s.Path = QStringLiteral("db/a.mdb");
        s.PhysicalPath = QStringLiteral("/data/a.mdb");
        s.Host = QStringLiteral("shost");
        s.Port = QStringLiteral("sport");
        s.User = QStringLiteral("suser");
        s.Password = QStringLiteral("spw");
        s.Name = QStringLiteral("sname");
        s.Schema = QStringLiteral("sschema");
        TConnectionFields f;
        // A leftover selection that must not survive: rows expecting an empty type fail if the
        // function leaves it untouched.
        f.DbType = QStringLiteral("before");
        ReadConnectionFields(s, items, Clients(), preferConnStr, f);
        // Joining all twelve fields checks the empty ones too, so a value that lands in the wrong
        // field is caught. The order must match the one noted in the data slot.
        const QString got = QStringList{f.DbType, f.Server, f.Port, f.User, f.Password, f.Database, f.Schema, f.DSN,
                                        f.OracleServiceName, f.DatabaseFile, f.DatabasePath, f.ConnectionString}
                                .join(QLatin1Char('|'));
        QCOMPARE(got, expected);
    }

    // What GetConnStr writes, the read-back rules read back into the same fields.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("mssql") << "Microsoft SQL Server";
        QTest::newRow("mysql") << "MySQL";
        QTest::newRow("postgresql") << "PostgreSQL";
        QTest::newRow("oracle") << "Oracle";
    }

    void roundTrip()
    {
        QFETCH(QString, type);
        TConnectionFields in;
        in.DbType = type;
        in.Server = QStringLiteral("srv.example");
        in.Port = QStringLiteral("4321");
        in.Database = QStringLiteral("Shop;Data");
        in.User = QStringLiteral("o'brien");
        // The password mixes both kinds of quotes, braces, a semicolon and an equals sign. It has
        // no blanks at its ends, since SQL Server would trim them and the comparison would fail.
        in.Password = QStringLiteral("p;w}d={x'\"");
        in.OracleServiceName = QStringLiteral("ORCL");
        TStoredConnection s;
        s.Type = StoredTypeCode(type);
        // Only the type and the string are stored, so whatever comes back in the fields compared
        // below must have travelled through the string.
        s.ConnectionString = GetConnStr(in, true, Clients());
        TConnectionFields out;
        ReadConnectionFields(s, AllItems, Clients(), true, out);
        QCOMPARE(out.DbType, type);
        QCOMPARE(out.User, in.User);
        QCOMPARE(out.Password, in.Password);
        // An Oracle string carries no server, port or database key, so the service name is
        // compared instead.
        if (type != QLatin1String("Oracle")) {
            QCOMPARE(out.Server, in.Server);
            QCOMPARE(out.Port, in.Port);
            QCOMPARE(out.Database, in.Database);
        } else {
            QCOMPARE(out.OracleServiceName, in.OracleServiceName);
        }
    }

    void connDbName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("expected");
        // The main window shows the file name without its folder and in capitals; the dialog in
        // the next row keeps the case.
        QTest::newRow("sqlite main") << "SQLite" << false << "MY SHOP.DB";
        QTest::newRow("sqlite dialog") << "SQLite" << true << "my shop.db";
        QTest::newRow("oracle") << "Oracle" << false << "Sch";
        QTest::newRow("odbc") << "ODBC" << false << "MYDSN";
        // Database names are shown as they are, with blanks and case untouched, unlike the DSN
        // above.
        QTest::newRow("mysql") << "MySQL" << false << " Shop ";
        QTest::newRow("mssql") << "Microsoft SQL Server" << true << " Shop ";
    }

    void connDbName()
    {
        QFETCH(QString, type);
        QFETCH(bool, dialog);
        QFETCH(QString, expected);
        TConnectionFields f;
        f.DbType = type;
        f.DatabaseFile = QStringLiteral("/data/files/my shop.db");
        f.Schema = QStringLiteral("Sch");
        f.DSN = QStringLiteral("myDsn");
        f.Database = QStringLiteral(" Shop ");
        QCOMPARE(GetConnDbName(f, dialog ? TConnForm::Dialog : TConnForm::MainWindow), expected);
    }

    void stripPasswords_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("expected");
        // The quoted password goes as a whole, including the part after its semicolon, while the
        // key and its equals sign stay.
        QTest::newRow("odbc") << "DSN=x;UID=u;PWD={a;b}" << "DSN=x;UID=u;PWD=";
        QTest::newRow("ole db") << "Provider=P;User Id=u;Password='x;y';Initial Catalog=c" << "Provider=P;User Id=u;Password=;Initial Catalog=c";
        QTest::newRow("none") << "Driver={D};Server=h" << "Driver={D};Server=h";
        QTest::newRow("lower case key") << "pwd=abc;uid=u" << "pwd=;uid=u";
    }

    void stripPasswords()
    {
        QFETCH(QString, connStr);
        QFETCH(QString, expected);
        QCOMPARE(StripConnStrPasswords(connStr), expected);
        // The text has been compared already; this looks the password up again through the parser.
        // Rows without a PWD key pass because nothing is found.
        QVERIFY(ConnStrValue(StripConnStrPasswords(connStr), QStringLiteral("PWD")).isEmpty());
    }
};

VBX_TEST_MAIN(TestConnStr)
#include "tst_connstr.moc"
