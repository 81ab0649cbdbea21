// The rules of linked databases and linked tables apart from their dialogs.
#include "../testmain.h"
#include "core/AppContext.h"
#include "core/ConnStr.h"
#include "database/DatabaseForm.h"
#include "database/LinkTableLogic.h"
#include "database/DatabaseTab.h"
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include "genlib/ConnStrSyntax.h"
#include "genlib/KXPObjects.h"

// Checks the functions behind the linked database and linked table dialogs by calling them with
// hand-made fields, projects and rows, so no database server is contacted. The path runs from
// which fields a type shows, through checking them and turning them into a connection record and
// back, to naming and checking the tables to link. Tests with a _data twin run once per row of it;
// the others walk one object through several states, so the order of their steps matters. Two
// tests also build the real dialog, to compare its type list and box widths with those rules.
class TestLinkTableLogic : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Builds the set of names already taken in a project, each entered as a table, for the naming
    // and row checks.
    static TProjectObjects Objects(const QStringList &Names)
    {
        TProjectObjects o;
        for (const QString &n : Names)
            o.Add(n, okTable);
        return o;
    }

private slots:
    void layoutPerType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("shown"); // F file, S server/port/db, D dsn, O service, U user, P password, C schema
        // The letters of a row must stand in the order in which the test below appends them (F, S,
        // D, O, U, P, C), because the two strings are compared whole: Oracle is "OUPC", not
        // "UPCO".
        QTest::newRow("sqlite") << DbTypeText::SQLite << "F";
        QTest::newRow("mysql") << DbTypeText::MySQL << "SUP";
        QTest::newRow("postgresql") << DbTypeText::PostgreSQL << "SUPC";
        QTest::newRow("mssql") << DbTypeText::MSSQL << "SUPC";
        QTest::newRow("oracle") << DbTypeText::Oracle << "OUPC";
        QTest::newRow("odbc") << DbTypeText::ODBC << "DUP";
        QTest::newRow("connection string") << DbTypeText::ConnectionString << "P";
    }
    void layoutPerType()
    {
        QFETCH(QString, type);
        QFETCH(QString, shown);
        const TDbTabLayout l = LinkDialogLayoutFor(type);
        QString got;
        if (l.DatabaseFile) got += QLatin1Char('F');
        // S stands for two flags together; a layout with only one of them set yields no S.
        if (l.ServerPort && l.Database) got += QLatin1Char('S');
        if (l.DSN) got += QLatin1Char('D');
        if (l.ServiceName) got += QLatin1Char('O');
        if (l.Username) got += QLatin1Char('U');
        if (l.Password) got += QLatin1Char('P');
        if (l.Schema) got += QLatin1Char('C');
        QCOMPARE(got, shown);
    }

    // The record carries a connection string for every type, and a password with
    // ";" or braces cannot add or cut keys.
    void connectionInfo()
    {
        TConnectionFields f;
        f.DbType = DbTypeText::PostgreSQL;
        // The spaces around the server name are there to be trimmed: dbHost must come out as
        // "db.example".
        f.Server = QStringLiteral(" db.example ");
        f.Port = QStringLiteral("5433");
        f.Database = QStringLiteral("sales");
        f.User = QStringLiteral("bob");
        // Put in unquoted, this password would end at the first ";" as "p", and the rest would be
        // read as further keys, the last part looking like another Pwd. Reading Pwd back must give
        // the whole text.
        f.Password = QStringLiteral("p;w}d=Pwd=x");
        f.Schema = QStringLiteral("shop");
        const TConnectionInfo i = LinkConnectionInfo(f, TDbClients());
        QCOMPARE(i.dbType, DbTypeText::PostgreSQL);
        QCOMPARE(i.dbHost, QStringLiteral("db.example"));
        QCOMPARE(i.dbName, QStringLiteral("sales"));
        QCOMPARE(i.dbSchema, QStringLiteral("shop"));
        QCOMPARE(ConnStrValue(i.dbConnStr, QStringLiteral("Pwd")), f.Password);
        QCOMPARE(ConnStrValue(i.dbConnStr, QStringLiteral("Database")), QStringLiteral("sales"));

        TConnectionFields o;
        o.DbType = DbTypeText::Oracle;
        o.OracleServiceName = QStringLiteral(" ORCL ");
        o.User = QStringLiteral("scott");
        o.Password = QStringLiteral("tiger");
        o.Schema = QStringLiteral("HR");
        const TConnectionInfo oi = LinkConnectionInfo(o, TDbClients());
        // The Oracle record holds the type's code, while the PostgreSQL record above is compared
        // with the display text.
        QCOMPARE(oi.dbType, DbTypeCode::Oracle);
        QCOMPARE(oi.dbHost, QStringLiteral("ORCL"));
        QVERIFY(oi.dbConnStr.contains(QLatin1String("OraOLEDB")));
        // The service name is trimmed for dbHost only; inside the connection string its spaces
        // survive the round trip.
        QCOMPARE(ConnStrValue(oi.dbConnStr, QStringLiteral("Data Source")), QStringLiteral(" ORCL "));
    }

    // A stored host wins for MySQL and PostgreSQL; without one the connection string fills the fields.
    void fieldsOfStoredDatabase()
    {
        KXPProject p;
        KXPDatabase d(&p);
        d.setType(QStringLiteral("MySQL"));
        // The string and the stored fields disagree on purpose (csdb against storeddb, csuser
        // against storeduser), so each result shows which source it came from.
        d.setConnectionString(QStringLiteral("Driver={MariaDB Unicode};Server=cs-host;Port=3307;Database=csdb;Uid=csuser"));
        d.setName(QStringLiteral("storeddb"));
        d.setUser(QStringLiteral("storeduser"));
        d.setPassword(QStringLiteral("secret"));
        const QStringList items{DbTypeText::MySQL, DbTypeText::PostgreSQL, DbTypeText::SQLite};
        TConnectionFields f = LinkFieldsOf(d, items, TDbClients());
        QCOMPARE(f.DbType, DbTypeText::MySQL);
        // No host is stored yet, so server and database come from the string, although a name is
        // stored too. The password is not in the string and comes from the stored field.
        QCOMPARE(f.Server, QStringLiteral("cs-host"));
        QCOMPARE(f.Database, QStringLiteral("csdb"));
        QCOMPARE(f.Password, QStringLiteral("secret"));
        // Setting the host switches the source for the other fields as well: the port becomes 3308
        // instead of 3307, and database and user become the stored ones.
        d.setHost(QStringLiteral("stored-host"));
        d.setPort(3308);
        f = LinkFieldsOf(d, items, TDbClients());
        QCOMPARE(f.Server, QStringLiteral("stored-host"));
        QCOMPARE(f.Port, QStringLiteral("3308"));
        QCOMPARE(f.Database, QStringLiteral("storeddb"));
        QCOMPARE(f.User, QStringLiteral("storeduser"));
    }

    // The dialog offers only the types its fields can complete: no "Connection String".
    void dialogTypes()
    {
        // "Connection String" must stay last here, because the expected result is taken as the
        // first six entries.
        const QStringList tab{DbTypeText::MSSQL,  DbTypeText::MySQL, DbTypeText::PostgreSQL,      DbTypeText::Oracle,
                              DbTypeText::SQLite, DbTypeText::ODBC,  DbTypeText::ConnectionString};
        const QStringList offered = LinkDialogTypeItems(tab);
        QCOMPARE(offered, tab.mid(0, 6));
        TAppContext ctx;
        // The form gets the unfiltered list, so it has to drop the entry by itself to match.
        TfrmDatabase form(ctx, tab);
        QStringList items;
        for (int i = 0; i < form.cbDbType->count(); ++i)
            items << form.cbDbType->itemText(i);
        QCOMPARE(items, offered);
        // Each offered type shows a field that names its database.
        for (const QString &type : offered) {
            QVERIFY(LinkDialogLayoutFor(type).DatabaseFile || LinkDialogLayoutFor(type).ServerPort || LinkDialogLayoutFor(type).DSN
                    || LinkDialogLayoutFor(type).ServiceName);
        }
    }

    // A file-based type's boxes show a typical path whole, also when the dialog opened
    // on a server type.
    void fileBoxesShowAPath()
    {
        TAppContext ctx;
        TfrmDatabase form(ctx, {DbTypeText::MySQL, DbTypeText::SQLite});
        form.show();
        // Widths are meaningful only once the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.cbDbType->setCurrentText(DbTypeText::SQLite);
        // The change of type can leave layout work pending; it has to run before the widths are
        // read.
        QCoreApplication::processEvents();
        // The sample paths are measured in the box's own font, so the check does not depend on a
        // fixed pixel width.
        const QFontMetrics fm(form.edMappath->font());
        QVERIFY(form.edMappath->isVisible());
        QVERIFY2(form.edMappath->width() > fm.horizontalAdvance(QStringLiteral("App_Data/northwind.db")),
                 qPrintable(QString::number(form.edMappath->width())));
        QVERIFY2(form.FileOpenEdit->width() > fm.horizontalAdvance(QStringLiteral("/home/user/data/northwind.db")),
                 qPrintable(QString::number(form.FileOpenEdit->width())));
    }

    void checks_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("message");
        // An empty type is reported before anything else, although server and database are empty
        // as well.
        QTest::newRow("no type") << QString() << "" << "" << "Please select a database type first.";
        QTest::newRow("sqlite no file") << DbTypeText::SQLite << "" << "" << "Please select a database first.";
        QTest::newRow("oracle no service") << DbTypeText::Oracle << "" << "" << "Please enter service name.";
        // A single space counts as empty, here for the server and in the next row for the
        // database.
        QTest::newRow("pg no server") << DbTypeText::PostgreSQL << " " << "x" << "Please enter server name or IP.";
        QTest::newRow("pg no database") << DbTypeText::PostgreSQL << "h" << " " << "Please enter database name.";
        // An empty message means the fields passed.
        QTest::newRow("pg fine") << DbTypeText::PostgreSQL << "h" << "d" << "";
    }
    void checks()
    {
        QFETCH(QString, type);
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, message);
        TConnectionFields f;
        f.DbType = type;
        f.Server = server;
        f.Database = database;
        QCOMPARE(CheckLinkFields(f, true).Message, message);
    }

    void entryTextAndDialect()
    {
        KXPProject p;
        KXPDatabase d(&p);
        d.setName(QStringLiteral("orders.db"));
        d.setVar(QStringLiteral("DB2"));
        d.setType(QStringLiteral("ACCESS"));
        // Without a schema the text ends after the type; the next case adds the schema part. The
        // stored "ACCESS" is shown under its display name.
        QCOMPARE(LinkDatabaseEntryText(d), QStringLiteral("orders.db (var: DB2, type: Microsoft Access)"));
        d.setType(QStringLiteral("PostgreSQL"));
        d.setSchema(QStringLiteral("shop"));
        QCOMPARE(LinkDatabaseEntryText(d), QStringLiteral("orders.db (var: DB2, type: PostgreSQL, schema: shop)"));

        QCOMPARE(GetLinkDbType(QStringLiteral("Microsoft.Jet.OLEDB.4.0"), QString()), dbAccess);
        // The word "Microsoft" alone must not lead to Access: this provider is SQL Server.
        QCOMPARE(GetLinkDbType(QStringLiteral("SQLOLEDB Microsoft"), QString()), dbMSSQL);
        QCOMPARE(GetLinkDbType(QString(), QStringLiteral("sqlite")), dbSQLite);
        // When the two arguments disagree, the second decides; the first counts when the second is
        // empty, as in the first two cases.
        QCOMPARE(GetLinkDbType(QStringLiteral("PostgreSQL"), QStringLiteral("MySQL")), dbMySQL);
        QCOMPARE(GetLinkDbType(QString(), QStringLiteral("Firebird")), dbOther);
    }

    void unquote_data()
    {
        // The enum travels through the data table as an int and is cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        // The outer brackets go first, leaving "a]]b", and then the doubled closing bracket
        // becomes one: "a]b".
        QTest::newRow("sql server doubled bracket") << int(dbMSSQL) << "[a]]b]" << "a]b";
        QTest::newRow("mysql backticks") << int(dbMySQL) << "`order`" << "order";
        QTest::newRow("postgres quotes") << int(dbPostgreSQL) << "\"Say \"\"hi\"\"\"" << "Say \"hi\"";
        // Brackets are not removed for SQLite, so the name stays as it is.
        QTest::newRow("sqlite kept") << int(dbSQLite) << "[x]" << "[x]";
        QTest::newRow("not quoted") << int(dbMSSQL) << "plain" << "plain";
        // A name is unquoted only when both ends carry the quote; otherwise nothing is cut off.
        QTest::newRow("only opening") << int(dbMSSQL) << "[half" << "[half";
    }
    void unquote()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QCOMPARE(UnquoteLinkName(name, GetLinkQuotes(TdbType(type))), shown);
    }

    void connectionStrings()
    {
        KXPProject p;
        KXPDatabase d(&p);
        d.setType(QStringLiteral("ODBC"));
        d.setName(QStringLiteral(" sales "));
        d.setUser(QStringLiteral("u"));
        d.setPassword(QStringLiteral("a;b}c"));
        const QString odbc = GetLinkConnectionString(d, QString());
        QCOMPARE(ConnStrValue(odbc, QStringLiteral("DSN")), QStringLiteral("sales"));
        QCOMPARE(ConnStrValue(odbc, QStringLiteral("PWD")), QStringLiteral("a;b}c"));
        // Exactly three keys: the ";" in the password must not split off a fourth.
        QCOMPARE(ParseConnStr(odbc).size(), 3);

        d.setType(QStringLiteral("Microsoft SQL Server"));
        // With no host, the server comes from the stored string and the port from its own field,
        // giving "sqlhost,1434". The database is the stored name "crm", not the string's "z".
        d.setHost(QString());
        d.setConnectionString(QStringLiteral("Provider=X;Server=sqlhost;Initial Catalog=z"));
        d.setPort(1434);
        d.setName(QStringLiteral("crm"));
        const QString mssql = GetLinkConnectionString(d, QStringLiteral("MSOLEDBSQL"));
        QCOMPARE(ConnStrValue(mssql, QStringLiteral("Data Source")), QStringLiteral("sqlhost,1434"));
        QCOMPARE(ConnStrValue(mssql, QStringLiteral("Initial Catalog")), QStringLiteral("crm"));
        QCOMPARE(ConnStrValue(mssql, QStringLiteral("Password")), QStringLiteral("a;b}c"));
        // An empty user switches to a trusted connection, even though a password is still stored
        // from the steps above.
        d.setUser(QString());
        QVERIFY(GetLinkConnectionString(d, QStringLiteral("MSOLEDBSQL")).endsWith(QLatin1String("Trusted_Connection=Yes")));

        d.setType(QStringLiteral("ACCESS"));
        // The mixed-case extension must still be recognised and lead to the ACE provider.
        d.setPhysicalPath(QStringLiteral("/data/x.AccDb"));
        QVERIFY(GetLinkConnectionString(d, QString()).startsWith(QLatin1String("Provider=Microsoft.ACE.OLEDB.12.0;")));
        d.setType(QStringLiteral("MySQL"));
        // For MySQL this function gives an empty string.
        QVERIFY(GetLinkConnectionString(d, QString()).isEmpty());
    }

    // Name, Name2, Name3 ...: past project objects and past names other rows hold,
    // without regard to letter case.
    void proposedNames()
    {
        const TProjectObjects o = Objects({QStringLiteral("orders"), QStringLiteral("Orders2")});
        QCOMPARE(GetLinkTableName(QStringLiteral("customers"), o, {}), QStringLiteral("customers"));
        // "ORDERS" collides with orders and "ORDERS2" with Orders2, so the first free number is 3.
        // The proposed name keeps its own letter case.
        QCOMPARE(GetLinkTableName(QStringLiteral("ORDERS"), o, {}), QStringLiteral("ORDERS3"));
        // The 3 is now held by another row, so the number moves on to 4.
        QCOMPARE(GetLinkTableName(QStringLiteral("Orders"), o, {QStringLiteral("orders3")}), QStringLiteral("Orders4"));
        QCOMPARE(GetLinkTableName(QStringLiteral("items"), o, {QStringLiteral("Items")}), QStringLiteral("items2"));
    }

    void rowChecks()
    {
        const TProjectObjects o = Objects({QStringLiteral("orders")});
        // Row b has no link name but is not ticked, so it is skipped and the result is -1, meaning
        // no row is at fault.
        QList<TLinkRow> rows{{QStringLiteral("a"), QStringLiteral("a"), true},
                             {QStringLiteral("b"), QString(), false},
                             {QStringLiteral("c"), QStringLiteral("C2"), true}};
        QCOMPARE(CheckLinkRows(rows, o).Row, -1);
        rows[1].Ticked = true;
        TLinkRowCheck c = CheckLinkRows(rows, o);
        QCOMPARE(c.Row, 1);
        QCOMPARE(c.Message, QStringLiteral("Please enter Linked Table Name for 'b'"));
        // The name is trimmed and compared without regard to case, so it meets the project's
        // "orders"; the message shows it trimmed but in the typed case.
        rows[1].LinkName = QStringLiteral(" ORDERS ");
        c = CheckLinkRows(rows, o);
        QCOMPARE(c.Row, 1);
        QCOMPARE(c.Message, QStringLiteral("The table name 'ORDERS' already exists in the project."));
        rows[1].LinkName = QStringLiteral("c2");
        // Now "c2" in row 1 and "C2" in row 2 clash, and the later of the two rows is the one
        // reported.
        QCOMPARE(CheckLinkRows(rows, o).Row, 2);
    }

    void removalRefusal()
    {
        // One table gives the singular sentence; from two on, the count and a comma-separated list
        // appear.
        QCOMPARE(RemoveLinkDatabaseRefusal({QStringLiteral("t1")}),
                 QStringLiteral("The database cannot be removed since the following table is linked to it: t1"));
        QCOMPARE(RemoveLinkDatabaseRefusal({QStringLiteral("t1"), QStringLiteral("t2")}),
                 QStringLiteral("The database cannot be removed since the following 2 tables are linked to it: t1, t2"));
        QVERIFY(IsIntegerText(QStringLiteral("1433")));
        QVERIFY(!IsIntegerText(QStringLiteral("14a")));
        // Empty text is not an integer.
        QVERIFY(!IsIntegerText(QString()));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, after the class; the name in that include follows the source file's name.
VBX_TEST_MAIN(TestLinkTableLogic)
#include "tst_linktablelogic.moc"
