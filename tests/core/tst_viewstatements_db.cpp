// View statements: the text per action and database, definitions read back, and
// create / alter / show / drop on a SQLite file and the test servers.
#include "testmain.h"
#include "testowndb.h"
#include "testconnections.h"
#include "genlib/KXP.h"
#include "core/Quoting.h"
#include "core/ViewStatements.h"
#include "core/UniDac.h"
#include "genlib/DbConnect.h"
#include <QSqlError>
#include <QCoreApplication>
#include <QScopeGuard>

namespace {
// Builds the settings that a direct DoView or ViewStatement call works from. The default version
// 150000 is recent enough for PostgreSQL lookups to filter by schema; oldPostgresShowsEverySchema
// passes 70000 to see that filter left out.
TViewContext Context(TdbType Type, const QString &Schema = QString(), int Version = 150000)
{
    TViewContext c;
    c.Type = Type;
    c.Schema = Schema;
    c.ServerVersion = Version;
    c.DatabaseName = QStringLiteral("shop");
    // The quote pair has to belong to Type, since the expected texts depend on it: the name v"q
    // becomes "v""q" for SQLite and Oracle, `v"q` for MySQL and [v"q] for SQL Server.
    GetSQLQuote(Type, c.QuoteStart, c.QuoteEnd);
    return c;
}
} // namespace

// Three kinds of test share this class. The slots with data tables for statements and definitions
// compare text and need no database. Lifecycle takes a view through all its actions on a
// connection its caller opened, so SQLite, PostgreSQL and MariaDB are held to the same behaviour.
// The remaining slots cover what one database does differently, either with DoView on a plain
// connection or through a whole project in a KXP object.
class TestViewStatements : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The process id goes into the names of tables, views and schemas, so two runs against the
    // same server at the same time do not meet in one name.
    QString Suffix = QString::number(QCoreApplication::applicationPid());

    // Db must be open and hold no table named victim, the one name used here without the suffix.
    // The steps build on each other: the view created first is the one shown, altered and dropped
    // later. A failed QVERIFY returns from this method only, so the calling slot still carries on
    // with its own steps afterwards.
    void Lifecycle(const QSqlDatabase &Db, TdbType Type)
    {
        QString error;
        // Both columns are needed: the first view selects a and filters on b, and the later alter
        // adds b to the selected columns.
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE vt_") + Suffix + QStringLiteral(" (a INTEGER, b VARCHAR(20))")}, error),
                 qPrintable(error));
        const TViewContext c = Context(Type);
        // A quote in the name works in every statement.
        QString name = QStringLiteral("it's v") + Suffix;
        // The string holds "--" on purpose. Code that took it for a comment would cut the
        // statement short or rewrite the value on its way through create and show.
        QString sql = QStringLiteral("SELECT a FROM vt_") + Suffix + QStringLiteral(" WHERE b = 'x -- y'");
        QVERIFY2(DoView(Db, QStringLiteral("CREATE"), name, sql, c, error), qPrintable(error));
        // Filled beforehand so that a SHOW which reports success without writing a definition
        // fails the next check.
        QString shown = QStringLiteral("unchanged");
        QVERIFY2(DoView(Db, QStringLiteral("SHOW"), name, shown, c, error), qPrintable(error));
        QVERIFY2(shown.contains(QStringLiteral("x -- y")), qPrintable(shown));
        // SHOW hands back the SELECT alone, without the CREATE VIEW head, which is the same form
        // that CREATE and ALTER take as their input.
        QVERIFY2(!shown.startsWith(QStringLiteral("CREATE"), Qt::CaseInsensitive), qPrintable(shown));

        // A failing alter keeps the old view.
        QString bad = QStringLiteral("SELEC a FROM vt_") + Suffix;
        // The misspelt keyword makes the database refuse the new definition. This matters most on
        // SQLite, which has no ALTER VIEW: there the old view has to make way for the new one and
        // must be back after the failure.
        QVERIFY(!DoView(Db, QStringLiteral("ALTER"), name, bad, c, error));
        // Error texts begin with the view's plain name, without SQL quotes, followed by a colon
        // and a blank.
        QVERIFY2(error.startsWith(name + QStringLiteral(": ")), qPrintable(error));
        QString again;
        QVERIFY(DoView(Db, QStringLiteral("SHOW"), name, again, c, error));
        // The whole text is compared with the one read before, so even a partly applied alter
        // would be noticed.
        QCOMPARE(again, shown);

        // A good alter changes it.
        QString good = QStringLiteral("SELECT a, b FROM vt_") + Suffix;
        QVERIFY2(DoView(Db, QStringLiteral("ALTER"), name, good, c, error), qPrintable(error));
        QVERIFY(DoView(Db, QStringLiteral("SHOW"), name, again, c, error));
        // The old definition mentions b as well, in its WHERE clause, so the comparison with shown
        // is the part that proves the change.
        QVERIFY2(again.contains(QStringLiteral("b")) && again != shown, qPrintable(again));

        // A view that is not there leaves SQL as given (MySQL's SHOW CREATE VIEW reports it missing).
        QString missing = QStringLiteral("nothing_") + Suffix, kept = QStringLiteral("given");
        // The other databases look the view up in a catalogue, where no row is still a successful
        // query, so the result is true. On MySQL the statement itself fails and the result is
        // false.
        QCOMPARE(DoView(Db, QStringLiteral("SHOW"), missing, kept, c, error), Type != dbMySQL);
        QCOMPARE(kept, QStringLiteral("given"));

        // A second statement after the view's own never runs, on create or alter.
        QVERIFY2(RunAll(Db, {QStringLiteral("CREATE TABLE victim (a INTEGER)")}, error), qPrintable(error));
        // Both actions are tried because they can take different paths to the database: an alter
        // may drop and create where a create runs a single statement.
        for (const QString &action : {QStringLiteral("CREATE"), QStringLiteral("ALTER")}) {
            // CREATE gets a new name, because the existing view would make it fail for another
            // reason. ALTER needs the view that is already there.
            QString target = action == QLatin1String("CREATE") ? QStringLiteral("w") + Suffix : name;
            // Each half is a valid statement by itself, so a database that accepted the whole text
            // in one call would really drop the table.
            QString attack = QStringLiteral("SELECT 1 AS a; DROP TABLE victim");
            QVERIFY(!DoView(Db, action, target, attack, c, error));
            // The message is checked too, since a plain false could also come from a syntax error
            // in the database, which would say nothing about the text after the semicolon.
            QVERIFY2(error.contains(QStringLiteral("follows the \";\"")), qPrintable(error));
            // The table was made with one column, so 1 means it is still there and unchanged.
            QCOMPARE(ColumnCount(Db, QStringLiteral("victim")), 1);
        }
        // ColumnCount gives -1 for something that cannot be read. The first half, SELECT 1 AS a,
        // must not have left a view behind either.
        QCOMPARE(ColumnCount(Db, QStringLiteral("w") + Suffix), -1);
        RunAll(Db, {QStringLiteral("DROP TABLE victim")}, error);

        QString none;
        QVERIFY2(DoView(Db, QStringLiteral("DROP"), name, none, c, error), qPrintable(error));
        // ColumnCount needs the name as it would stand in SQL, so this one, with its blank and
        // apostrophe, is quoted first. Unquoted, it would give -1 even if the view still existed.
        QCOMPARE(ColumnCount(Db, QuotedName(name, c.QuoteStart, c.QuoteEnd)), -1);
        // The table goes last: PostgreSQL refuses to drop a table while a view still reads from
        // it.
        RunAll(Db, {QStringLiteral("DROP TABLE vt_") + Suffix}, error);
    }

private slots:
    // The user's own odbc.ini (a private copy of the test servers' one) gets a
    // MariaDB data source whose start statement gives every session
    // NO_BACKSLASH_ESCAPES: a data source's own settings are the user's, where a
    // connection string may not carry such a statement. Set before any ODBC call.
    void initTestCase()
    {
        const QString servers = EnvVar("ODBCINI");
        // Without a file to copy there is nothing to extend, and without the MariaDB data source
        // mariadbWithoutBackslashEscapes skips itself, so vbx_my_nbe is not needed.
        if (servers.isEmpty() || EnvVar("VBX_ODBC_MY_DSN").isEmpty())
            return;
        const QString own = Env.Dir.filePath(QStringLiteral("odbc.ini"));
        // The servers' own entries are kept in front of the new section, because the variable set
        // below points the whole process at this copy and the other data sources must still be
        // found in it. The leading line break keeps the section header on its own line if the
        // copied file does not end with one.
        WriteFileBytes(own, ReadFileBytes(servers)
                                + QStringLiteral("\n[vbx_my_nbe]\nDriver=MariaDB Unicode\nServer=%1\nPort=%2\n"
                                                 "INITSTMT=SET SESSION sql_mode='NO_BACKSLASH_ESCAPES'\n")
                                      .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"))
                                      .toUtf8());
        qputenv("ODBCINI", own.toLocal8Bit());
    }

    // Each row gives the input and the exact text and bind values expected for it. The view's name
    // is v"q in all rows: its quote must be doubled where the double quote encloses names, and
    // left alone inside backticks, brackets and bind values.
    void statements_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("binds");
        QTest::newRow("create") << "CREATE" << int(dbSQLite) << "" << "CREATE VIEW \"v\"\"q\" AS SELECT 1" << QVariantList{};
        // Oracle replaces a view in one statement, so the expected text for an alter is a CREATE
        // OR REPLACE and not an ALTER VIEW.
        QTest::newRow("alter oracle") << "ALTER" << int(dbOracle) << "" << "CREATE OR REPLACE VIEW \"v\"\"q\" AS SELECT 1" << QVariantList{};
        QTest::newRow("alter mysql") << "ALTER" << int(dbMySQL) << "" << "ALTER VIEW `v\"q` AS SELECT 1" << QVariantList{};
        QTest::newRow("drop mssql") << "DROP" << int(dbMSSQL) << "" << "DROP VIEW [v\"q]" << QVariantList{};
        QTest::newRow("show mysql") << "SHOW" << int(dbMySQL) << "" << "SHOW CREATE VIEW `v\"q`" << QVariantList{};
        // Here the name is a value and not an identifier, so it is bound exactly as it is, with
        // its quote neither doubled nor enclosed.
        QTest::newRow("show sqlite") << "SHOW" << int(dbSQLite) << ""
                                     << "SELECT name, sql FROM sqlite_master WHERE type = 'view' and name = ?" << QVariantList{"v\"q"};
        // The schema setting is a list split at commas. " public, , sales " gives "public" and
        // "sales": blanks around an entry are cut and the empty middle entry is dropped, which
        // leaves two placeholders. The binds follow the order of the question marks, the name
        // first and then the schemas. System schemas are shut out by the text itself.
        QTest::newRow("show pg schemas")
            << "SHOW" << int(dbPostgreSQL) << " public, , sales "
            << "SELECT viewname, definition FROM pg_views WHERE viewname = ? AND schemaname NOT IN ('pg_catalog', "
               "'information_schema') AND schemaname IN (?, ?)"
            << QVariantList{"v\"q", "public", "sales"};
        // For Oracle the schema is compared as one owner, with an equals sign instead of a list.
        QTest::newRow("show oracle owner") << "SHOW" << int(dbOracle) << "HR"
                                           << "SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ? AND OWNER = ?"
                                           << QVariantList{"v\"q", "HR"};
        // A plain ODBC source gives no hint which catalogue the server has, so an empty statement
        // and no binds are expected.
        QTest::newRow("show odbc") << "SHOW" << int(dbODBC) << "" << "" << QVariantList{};
    }

    void statements()
    {
        QFETCH(QString, action);
        QFETCH(int, type);
        QFETCH(QString, schema);
        QFETCH(QString, statement);
        QFETCH(QVariantList, binds);
        QVariantList got;
        // The same SELECT 1 is passed for every action; the expected texts for SHOW and DROP show
        // that it is left out there.
        QCOMPARE(ViewStatement(action, QStringLiteral("v\"q"), QStringLiteral("SELECT 1"), Context(TdbType(type), schema), &got),
                 statement);
        // Compared for every row, so a statement that writes the name into its text must also
        // leave the bind list empty.
        QCOMPARE(got, binds);
    }

    void oldPostgresShowsEverySchema()
    {
        QVariantList binds;
        // PostgreSQL before 7.3 had no schemas. With version 70000 both conditions on schemaname
        // go, the one on the system schemas and the one for the given schema "a", and only the
        // name is left to search by.
        QCOMPARE(ViewStatement(QStringLiteral("SHOW"), QStringLiteral("v"), QString(), Context(dbPostgreSQL, QStringLiteral("a"), 70000), &binds),
                 QStringLiteral("SELECT viewname, definition FROM pg_views WHERE viewname = ?"));
    }

    // Each row holds a definition as a database may store it, the SELECT expected from it, and the
    // flag that tells ParseCreateViewSQL to read strings the MySQL way. The row "mysql escaped
    // quote" is the one with backslashes inside its strings.
    void definitions_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("mysql");
        QTest::newRow("sql server") << "CREATE VIEW v AS SELECT a FROM t" << "SELECT a FROM t" << false;
        // The clauses between CREATE and VIEW are skipped, and only the first AS after the name
        // ends the head. The AS in `t`.`a` AS `a` is part of the body and stays.
        QTest::newRow("mysql clauses") << "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `v` AS select `t`.`a` AS `a` from `t`"
                                       << "select `t`.`a` AS `a` from `t`" << false;
        // The check option is part of the view and not of its SELECT, so it is cut from the end
        // while the WHERE before it stays whole.
        QTest::newRow("mysql check option") << "CREATE ALGORITHM=MERGE DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `v` AS select `t`.`a` AS `a` "
                                              "from `t` where `t`.`a` > 1 WITH CASCADED CHECK OPTION"
                                           << "select `t`.`a` AS `a` from `t` where `t`.`a` > 1" << false;
        // The same cut with LOCAL, after a line break instead of a blank and with a closing
        // semicolon behind it.
        QTest::newRow("mysql local check option") << "CREATE VIEW v AS SELECT a FROM t WHERE a > 1\nWITH LOCAL CHECK OPTION;"
                                                 << "SELECT a FROM t WHERE a > 1" << false;
        // An AS inside the view's quoted name or its column list belongs to them.
        QTest::newRow("name holding as") << "CREATE VIEW \"Prices as listed\" AS SELECT a AS b FROM t" << "SELECT a AS b FROM t" << false;
        QTest::newRow("mysql name holding as") << "CREATE ALGORITHM=UNDEFINED DEFINER=`root`@`%` SQL SECURITY DEFINER VIEW `orders as of today` AS "
                                                  "select `t`.`a` AS `a` from `t`"
                                               << "select `t`.`a` AS `a` from `t`" << true;
        // Two places hide an AS here: the bracketed name and a bracketed column. The column list
        // counts as part of the head, so it does not appear in the result.
        QTest::newRow("bracketed name and columns") << "CREATE VIEW [a as b] ([x as y], z) AS SELECT 1, 2" << "SELECT 1, 2" << false;
        // Text without a CREATE head is taken as the body itself. It still gets the same tidying:
        // outer blanks and the final semicolon go, and the line break with its indent becomes one
        // blank.
        QTest::newRow("body only") << " SELECT a\n  FROM t; " << "SELECT a FROM t" << false;
        // A "--" comment ends with its line. Once the lines are joined it would swallow "from t",
        // so it has to become a comment with an end of its own.
        QTest::newRow("one line") << "create view v as\nselect a -- note\nfrom t" << "select a /* note */ from t" << false;
        // MariaDB gives a quote inside a string back after a backslash; the "--" and
        // "#" in the strings after it are no comments.
        QTest::newRow("mysql escaped quote") << "CREATE ALGORITHM=UNDEFINED VIEW `v` AS select `t`.`a` AS `a` from `t` where `t`.`b` = 'O\\'Brien' "
                                                "or `t`.`c` = '-- x #5' or `t`.`d` = \"a\\\"b -- c\""
                                             << "select `t`.`a` AS `a` from `t` where `t`.`b` = 'O\\'Brien' or `t`.`c` = '-- x #5' "
                                                "or `t`.`d` = \"a\\\"b -- c\"" << true;
        // A NUL, tab, carriage return, line feed or vertical tab between words counts as a blank,
        // and a run of them becomes one blank. Inside quotes nothing changes, so the tab in the
        // string is kept while the one after the comma is not.
        QTest::newRow("control characters") << QStringLiteral("CREATE\tVIEW\r\nv\vAS\n\nSELECT%1a,\t'x\ty'  FROM t").arg(QChar(0))
                                            << "SELECT a, 'x\ty' FROM t" << false;
    }

    void definitions()
    {
        QFETCH(QString, stored);
        QFETCH(QString, body);
        QFETCH(bool, mysql);
        QCOMPARE(ParseCreateViewSQL(stored, mysql), body);
    }

    void sqliteFile()
    {
        QTemporaryDir dir;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("views_sqlite"));
        db.setDatabaseName(dir.filePath(QStringLiteral("v.db")));
        QVERIFY(db.open());
        Lifecycle(db, dbSQLite);
        // Closed before the temporary folder goes out of scope, since some platforms do not delete
        // a file that is still open.
        db.close();
    }

    // SQLite drops a view's triggers with the view: altered, the view has them
    // again and they still write through it; an alter that fails leaves both.
    void sqliteViewKeepsItsTriggers_data()
    {
        // The second column is the result DoView should return, and so also whether the new
        // definition or the old one should be found afterwards.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("altered");
        QTest::newRow("same columns") << "SELECT id, name, price FROM items WHERE price > 1" << true;
        QTest::newRow("fewer columns") << "SELECT id, name FROM items" << true;
        // SQLite accepts a CREATE VIEW that names an unknown column and reports it only when the
        // view is read. The expected failure therefore cannot come from creating the view alone;
        // the new view has to be tried as well.
        QTest::newRow("failing alter") << "SELECT id, nothing FROM items" << false;
    }

    void sqliteViewKeepsItsTriggers()
    {
        QFETCH(QString, sql);
        QFETCH(bool, altered);
        QTemporaryDir dir;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("views_triggers"));
        // The connection name is used again for each data row, so it must be removed after every
        // one. Qt wants no handle left at that point, which is why db is emptied first. Declared
        // after dir, this guard runs before the folder is deleted.
        const auto close = qScopeGuard([&db] {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("views_triggers"));
        });
        db.setDatabaseName(dir.filePath(QStringLiteral("t.db")));
        QVERIFY(db.open());
        QString error;
        // The second trigger names the view in lower case. SQLite ignores letter case in names, so
        // a search for the view's triggers that compared exactly would miss this one. Both trigger
        // bodies also contain semicolons, which must come through when the triggers are made
        // again.
        QVERIFY2(RunAll(db,
                        {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price NUMERIC)"),
                         QStringLiteral("INSERT INTO items VALUES (1, 'Chai', 18), (2, 'Chang', 19)"),
                         QStringLiteral("CREATE VIEW \"Current Items\" AS SELECT id, name, price FROM items"),
                         QStringLiteral("CREATE TRIGGER \"Current Items rename\" INSTEAD OF UPDATE ON \"Current Items\" "
                                        "BEGIN UPDATE items SET name = NEW.name WHERE id = OLD.id; END"),
                         QStringLiteral("CREATE TRIGGER current_items_add INSTEAD OF INSERT ON \"current items\" "
                                        "BEGIN INSERT INTO items (id, name) VALUES (NEW.id, NEW.name); END")},
                        error),
                 qPrintable(error));
        QString name = QStringLiteral("Current Items");
        QCOMPARE(DoView(db, QStringLiteral("ALTER"), name, sql, Context(dbSQLite), error), altered);
        // The expected width is read from the commas in the SELECT: one comma means two columns,
        // two commas mean three. The failing row has one comma as well, but there the old view
        // with its three columns must still stand.
        QCOMPARE(ColumnCount(db, QStringLiteral("\"Current Items\"")), altered && sql.count(QLatin1Char(',')) == 1 ? 2 : 3);

        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name")));
        QStringList triggers;
        while (q.next())
            triggers << q.value(0).toString();
        // The triggers are sorted by character code, where a capital C comes before a small c, so
        // the order in this list is fixed.
        QCOMPARE(triggers, (QStringList{QStringLiteral("Current Items rename"), QStringLiteral("current_items_add")}));
        // SQLite does not allow writing to a view itself. These two statements succeed only if the
        // INSTEAD OF triggers are in place and working.
        QVERIFY2(q.exec(QStringLiteral("UPDATE \"Current Items\" SET name = 'Chai tea' WHERE id = 1")), qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO \"Current Items\" (id, name) VALUES (3, 'Ikura')")), qPrintable(q.lastError().text()));
        // Read from the table and not from the view: the new row has no price, so a view filtered
        // by price > 1 would hide it. The inner ORDER BY fixes the order in which the names are
        // joined.
        QVERIFY(q.exec(QStringLiteral("SELECT group_concat(name, '|') FROM (SELECT name FROM items ORDER BY id)")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Chai tea|Chang|Ikura"));
    }

    // PostgreSQL drops a view's triggers with the view too, when its columns
    // change and it cannot be replaced in place.
    void postgresqlViewKeepsItsTriggers_data()
    {
        // CREATE OR REPLACE VIEW in PostgreSQL can add columns at the end but not remove any. The
        // first row can therefore be replaced in place, while the second, which loses price,
        // forces the view to be dropped.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("columns");
        QTest::newRow("replaced in place") << "SELECT id, name, price FROM items WHERE price > 1" << 3;
        QTest::newRow("dropped and made again") << "SELECT id, name FROM items" << 2;
    }

    void postgresqlViewKeepsItsTriggers()
    {
        QFETCH(QString, sql);
        QFETCH(int, columns);
        REQUIRE_SERVER("VBX_PG_HOST");
        QSqlDatabase db;
        QString error;
        const QString schema = QStringLiteral("views_trg_") + Suffix;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("views_trg_pg"), schema, db, error), qPrintable(error));
        // Set up right after opening, so the schema is also removed when a later check leaves the
        // method early.
        const auto drop = qScopeGuard([&] { DropOwnServerDb(true, db, schema); });
        // In PostgreSQL a trigger calls a function, which is an object of its own and survives
        // when the view is dropped. Only the trigger has to be made again.
        QVERIFY2(RunAll(db,
                        {QStringLiteral("CREATE TABLE items (id int PRIMARY KEY, name text, price numeric)"),
                         QStringLiteral("INSERT INTO items VALUES (1, 'Chai', 18), (2, 'Chang', 19)"),
                         QStringLiteral("CREATE VIEW \"Current Items\" AS SELECT id, name, price FROM items"),
                         QStringLiteral("CREATE FUNCTION rename_item() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN UPDATE items SET name = NEW.name WHERE id = OLD.id; RETURN NEW; END$$"),
                         QStringLiteral("CREATE TRIGGER \"Current Items rename\" INSTEAD OF UPDATE ON \"Current Items\" "
                                        "FOR EACH ROW EXECUTE FUNCTION rename_item()")},
                        error),
                 qPrintable(error));
        QString name = QStringLiteral("Current Items");
        QVERIFY2(DoView(db, QStringLiteral("ALTER"), name, sql, Context(dbPostgreSQL), error), qPrintable(error));
        QCOMPARE(ColumnCount(db, QStringLiteral("\"Current Items\"")), columns);
        QSqlQuery q(db);
        // PostgreSQL lets a simple view like this one be updated without any trigger, so the
        // UPDATE further down would not prove that the trigger is back. The catalogue does. The
        // view's name is quoted inside the string because the cast to regclass reads it as an SQL
        // identifier.
        QVERIFY(q.exec(QStringLiteral("SELECT tgname FROM pg_trigger WHERE tgrelid = '\"Current Items\"'::regclass AND NOT tgisinternal")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Current Items rename"));
        QVERIFY2(q.exec(QStringLiteral("UPDATE \"Current Items\" SET name = 'Chai tea' WHERE id = 1")), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM items WHERE id = 1")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Chai tea"));
    }

    void postgresql()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("views_pg"), QStringLiteral("views_") + Suffix, db, error), qPrintable(error));
        // Runs in the schema opened for this test, which is used again for the steps below.
        Lifecycle(db, dbPostgreSQL);

        // A materialized view shows its definition, is altered as a materialized
        // view (rows and all) and is dropped.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE mt (a integer, b text)"),
                             QStringLiteral("INSERT INTO mt VALUES (1, 'x'), (2, 'y'), (3, 'z')"),
                             QStringLiteral("CREATE MATERIALIZED VIEW \"Mat View\" AS SELECT a FROM mt WHERE a > 1")},
                        error),
                 qPrintable(error));
        const TViewContext c = Context(dbPostgreSQL);
        QString name = QStringLiteral("Mat View");
        QString shown;
        QVERIFY2(DoView(db, QStringLiteral("SHOW"), name, shown, c, error), qPrintable(error));
        QVERIFY2(shown.contains(QStringLiteral("a > 1")), qPrintable(shown));
        // Both the columns and the filter change. PostgreSQL cannot redefine a materialized view
        // in place, so this alter needs a new one under the same name.
        QString changed = QStringLiteral("SELECT a, b FROM mt WHERE a > 2");
        QVERIFY2(DoView(db, QStringLiteral("ALTER"), name, changed, c, error), qPrintable(error));
        {
            QSqlQuery q(db);
            // The relation kind is "m" for a materialized view and "v" for a plain one, so this
            // notices an alter that turned it into an ordinary view.
            QVERIFY(q.exec(QStringLiteral("SELECT relkind FROM pg_class WHERE oid = to_regclass('\"Mat View\"')")) && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("m"));
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM \"Mat View\"")) && q.next());
            // Of the rows 1, 2 and 3 only the last passes a > 2. The old filter, a > 1, would give
            // 2, and a materialized view made without its data could not be read at all.
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QCOMPARE(ColumnCount(db, QStringLiteral("\"Mat View\"")), 2);
        QString none;
        QVERIFY2(DoView(db, QStringLiteral("DROP"), name, none, c, error), qPrintable(error));
        QCOMPARE(ColumnCount(db, QStringLiteral("\"Mat View\"")), -1);

        // A view with options and a view built on it: altered, it keeps its options
        // and the other view; altered with fewer columns, it is made again.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE VIEW \"Rich\" WITH (security_barrier, check_option = local) AS "
                                            "SELECT a, b FROM mt WHERE a > 1"),
                             QStringLiteral("CREATE VIEW on_rich AS SELECT a FROM \"Rich\"")},
                        error),
                 qPrintable(error));
        // Reads the options PostgreSQL stores for the view as one string. If the view is missing,
        // to_regclass gives null, no row matches and the result is "(none)", which is different
        // from the empty text of a view without options.
        const auto options = [&db] {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("SELECT array_to_string(reloptions, ',') FROM pg_class WHERE oid = to_regclass('\"Rich\"')"))
                    && q.next()
                ? q.value(0).toString()
                : QStringLiteral("(none)");
        };
        // Unlike c, this context names the schema, so these calls also cover a lookup limited to
        // it.
        const TViewContext own = Context(dbPostgreSQL, QStringLiteral("views_") + Suffix);
        name = QStringLiteral("Rich");
        changed = QStringLiteral("SELECT a, b FROM mt WHERE a > 2");
        QVERIFY2(DoView(db, QStringLiteral("ALTER"), name, changed, own, error), qPrintable(error));
        // The option given without a value, security_barrier, is stored as true, hence the longer
        // text here.
        QCOMPARE(options(), QStringLiteral("security_barrier=true,check_option=local"));
        // PostgreSQL does not drop a view that another one reads from unless told to cascade. That
        // on_rich can still be read shows that "Rich" was replaced and the view on it was left
        // alone.
        QCOMPARE(ColumnCount(db, QStringLiteral("on_rich")), 1);
        QVERIFY2(DoView(db, QStringLiteral("SHOW"), name, shown, own, error), qPrintable(error));
        QVERIFY2(shown.contains(QStringLiteral("a > 2")), qPrintable(shown));
        // The next definition no longer has column a, which on_rich reads, so that view has to go
        // before "Rich" can be dropped and made again.
        RunAll(db, {QStringLiteral("DROP VIEW on_rich")}, error);
        changed = QStringLiteral("SELECT b FROM mt");
        QVERIFY2(DoView(db, QStringLiteral("ALTER"), name, changed, own, error), qPrintable(error));
        QCOMPARE(ColumnCount(db, QStringLiteral("\"Rich\"")), 1);
        // The view is a new one now, so its options can only be here because they were carried
        // over from the old one.
        QCOMPARE(options(), QStringLiteral("security_barrier=true,check_option=local"));
        RunAll(db, {QStringLiteral("DROP SCHEMA views_%1 CASCADE").arg(Suffix)}, error);
        db.close();
    }

    // A project on one PostgreSQL schema reads its own view's definition when
    // another schema has a view of the same name.
    void postgresqlProjectReadsItsOwnSchema()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        const QString other = QStringLiteral("dbo_vs_other_") + Suffix, own = QStringLiteral("dbo_vs_own_") + Suffix;
        QSqlDatabase db;
        QString error;
        // Only the other schema is opened here. The project's own is made by the statements below,
        // which name their schema in full so that each object lands where it is meant to.
        QVERIFY2(OpenOwnPostgres(QStringLiteral("views_pg_two"), other, db, error), qPrintable(error));
        auto drop = qScopeGuard([&] {
            RunAll(db, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(other), QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(own)},
                   error);
            db.close();
        });
        // The two views differ in their filter: > 100 in the other schema and < 7 in the project's
        // own. The number found in a definition therefore tells which schema it was read from.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE %1.film (id int, title text)").arg(other),
                             QStringLiteral("CREATE VIEW %1.film_list AS SELECT id FROM %1.film WHERE id > 100").arg(other),
                             QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(own), QStringLiteral("CREATE SCHEMA %1").arg(own),
                             QStringLiteral("CREATE TABLE %1.film (id int, title text)").arg(own),
                             QStringLiteral("CREATE VIEW %1.film_list AS SELECT title FROM %1.film WHERE id < 7").arg(own)},
                        error),
                 qPrintable(error));
        QTemporaryDir config;
        KXP app;
        app.SetConfigFolder(config.path());
        QVERIFY(app.NewProject(QStringLiteral("films")));
        QVERIFY2(app.Connect(PgTestConnection(own)), qPrintable(app.LastError));
        // The version has to be known as a number for this part. For a very old or unknown one the
        // lookup could leave the schema out, and the check below would then test something else.
        QVERIFY2(app.Database()->ServerVersion().toInt() >= 80400, qPrintable(app.Database()->ServerVersion()));
        QString name = QStringLiteral("film_list"), sql;
        QVERIFY(DoView(app, QStringLiteral("SHOW"), name, sql, true));
        QVERIFY2(sql.contains(QStringLiteral("< 7")) && !sql.contains(QStringLiteral("> 100")), qPrintable(sql));
        // A project that does not know its server's version yet asks the server.
        app.Database()->setServerVersion(QString());
        // DoView leaves the text as given when it finds no view, so the first answer is cleared
        // and cannot pass for the second.
        sql.clear();
        QVERIFY(DoView(app, QStringLiteral("SHOW"), name, sql, true));
        QVERIFY2(sql.contains(QStringLiteral("< 7")) && !sql.contains(QStringLiteral("> 100")), qPrintable(sql));
    }

    void postgresqlSchemaNamedWithComma_data()
    {
        QTest::addColumn<QString>("around");
        QTest::newRow("as named") << QString();
        QTest::newRow("blanks around the name") << QStringLiteral(" ");
    }

    // A schema whose name holds a comma (besides a quote, blanks and capitals) is
    // the project's one schema, also when typed with blanks around it: its views
    // are found and changed there, and the program's statements run there.
    void postgresqlSchemaNamedWithComma()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QFETCH(QString, around);
        // Split at its comma like an ordinary schema list, this name would become two schemas that
        // do not exist. Its capitals, quote and blanks mean it works in SQL only when quoted.
        const QString own = QStringLiteral("Shop, \"Main\" ") + Suffix;
        // The quoted form is for statements written here by hand; the project gets the plain name.
        const QString quoted = QuotedName(own, QStringLiteral("\""), QStringLiteral("\""));
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("views_pg_comma"), quoted, db, error), qPrintable(error));
        auto drop = qScopeGuard([&] {
            RunAll(db, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted)}, error);
            db.close();
        });
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE %1.film (id int PRIMARY KEY, title text)").arg(quoted),
                             QStringLiteral("CREATE VIEW %1.film_list AS SELECT id, title FROM %1.film WHERE id < 7").arg(quoted)},
                        error),
                 qPrintable(error));
        QTemporaryDir config;
        KXP app;
        app.SetConfigFolder(config.path());
        QVERIFY(app.NewProject(QStringLiteral("films")));
        // The blanks are added only to what the project is given, while the schema in the database
        // keeps its exact name, so the lookup has to see past them.
        QVERIFY2(app.Connect(PgTestConnection(around + own + around)), qPrintable(app.LastError));
        QVERIFY(app.Database()->Table(QStringLiteral("film")));
        // Views are listed among the project's tables, so finding this one shows that connecting
        // read the right schema.
        QVERIFY(app.Database()->Table(QStringLiteral("film_list")));
        QString name = QStringLiteral("film_list"), sql;
        QVERIFY(DoView(app, QStringLiteral("SHOW"), name, sql, true));
        QVERIFY2(sql.contains(QStringLiteral("< 7")), qPrintable(sql));
        // The new definition is made from the text SHOW returned, so the check covers the way back
        // as well: what is shown can be changed and saved.
        sql.replace(QStringLiteral("< 7"), QStringLiteral("< 9"));
        QVERIFY(DoView(app, QStringLiteral("ALTER"), name, sql, true));
        QString again;
        QVERIFY(DoView(app, QStringLiteral("SHOW"), name, again, true));
        QVERIFY2(again.contains(QStringLiteral("< 9")), qPrintable(again));
        // Synchronizing reads the same schema; the program's own connection works in it.
        QVERIFY2(RunAll(db, {QStringLiteral("ALTER TABLE %1.film ADD COLUMN rating text").arg(quoted)}, error), qPrintable(error));
        QVERIFY2(app.SynchronizeDatabase(false), qPrintable(app.LastError));
        QVERIFY(app.Database()->Table(QStringLiteral("film"))->Fields()->Item(QStringLiteral("rating")));
        TDbHandle handle;
        QVERIFY2(OpenProjectDatabase(app, handle, error), qPrintable(error));
        QSqlQuery q(handle.Database());
        // The view is named without a schema. It is found only if the connection opened for the
        // program already works in the project's schema.
        QVERIFY2(q.exec(QStringLiteral("SELECT count(*) FROM film_list")) && q.next(), qPrintable(q.lastError().text()));
    }

    // A PostgreSQL data source reached through ODBC works in the project's schema
    // (a name with capitals and a quote here): its views are made, changed and
    // dropped there, not in the server's default schema.
    void postgresqlThroughOdbcWorksInItsSchema()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        const QString dsn = EnvVar("VBX_ODBC_PG_DSN");
        if (dsn.isEmpty())
            QSKIP("VBX_ODBC_PG_DSN is not set: start the test servers with eval \"$(.ci/servers.sh start)\"");
        // Unquoted, PostgreSQL would fold the capitals to lower case and stop at the blank, so
        // each statement that names this schema has to quote it, with the inner quote doubled.
        const QString own = QStringLiteral("dbo Vs\"Odbc_") + Suffix;
        const QString quoted = QuotedName(own, QStringLiteral("\""), QStringLiteral("\""));
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("views_pg_odbc"), quoted, db, error), qPrintable(error));
        auto drop = qScopeGuard([&] {
            RunAll(db, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted)}, error);
            db.close();
        });
        // Prepared over the direct connection db. The project below goes through ODBC instead, so
        // the two see each other's work only through the server.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE %1.film (id int, title text)").arg(quoted),
                             QStringLiteral("CREATE VIEW %1.film_list AS SELECT id FROM %1.film WHERE id < 7").arg(quoted)},
                        error),
                 qPrintable(error));
        QTemporaryDir config;
        KXP app;
        app.SetConfigFolder(config.path());
        QVERIFY(app.NewProject(QStringLiteral("films")));
        TKXPConnection c;
        c.Type = QStringLiteral("ODBC");
        c.Name = dsn;
        c.User = EnvVar("VBX_PG_USER");
        c.Password = EnvVar("VBX_PG_PASSWORD");
        // The data source is shared and says nothing of this schema, so the project's setting
        // alone has to lead its statements here.
        c.Schema = own;
        QVERIFY2(app.Connect(c), qPrintable(app.LastError));
        QVERIFY(app.Database()->Table(QStringLiteral("film_list")));
        // Lists the schema's views over the direct connection, independent of what the project
        // believes. The schema is bound as a value, so its plain name is used and not the quoted
        // one. PostgreSQL returns definitions over several lines, which are joined to compare them
        // easily.
        const auto viewsInOwnSchema = [&] {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT viewname, definition FROM pg_views WHERE schemaname = ? ORDER BY viewname"));
            q.addBindValue(own);
            QStringList views;
            if (q.exec())
                while (q.next())
                    views << q.value(0).toString() + QStringLiteral(": ") + SqlOnOneLine(q.value(1).toString()).trimmed();
            return views;
        };
        // The table is named without a schema on purpose: the statement works only in a session
        // that already uses the project's schema.
        QString name = QStringLiteral("film_list"), sql = QStringLiteral("SELECT id, title FROM film WHERE id < 8");
        QVERIFY(DoView(app, QStringLiteral("ALTER"), name, sql, true));
        QString made = QStringLiteral("titles"), titles = QStringLiteral("SELECT title FROM film");
        QVERIFY(DoView(app, QStringLiteral("CREATE"), made, titles, true));
        // PostgreSQL keeps the parsed query and writes it out anew, which is why the columns carry
        // their table's name and the condition stands in parentheses, unlike in the text that was
        // sent.
        QCOMPARE(viewsInOwnSchema(), (QStringList{"film_list: SELECT film.id, film.title FROM film WHERE (film.id < 8);",
                                                  "titles: SELECT film.title FROM film;"}));
        QVERIFY(DoView(app, QStringLiteral("DROP"), made, titles, true));
        // Only film_list is left, so the drop took the new view and nothing else.
        QCOMPARE(viewsInOwnSchema().size(), 1);
    }

    // A MariaDB server whose mode holds NO_BACKSLASH_ESCAPES (here the user's
    // data source's start statement gives it to every session, as a server's
    // own mode would): a view altered from the definition the server gave back keeps
    // its strings, a backslash and a quote among them.
    void mariadbWithoutBackslashEscapes()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        const QString dsn = EnvVar("VBX_ODBC_MY_DSN");
        if (dsn.isEmpty())
            QSKIP("VBX_ODBC_MY_DSN is not set: start the test servers with eval \"$(.ci/servers.sh start)\"");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("views_my_nbe"), QStringLiteral("nbe_") + Suffix, db, error), qPrintable(error));
        auto drop = qScopeGuard([&] {
            DropOwnMariaDb(db);
            db.close();
        });
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE drive (id INT)"), QStringLiteral("INSERT INTO drive VALUES (1)"),
                             QStringLiteral("CREATE VIEW paths AS SELECT 'C:\\\\' AS root, 'it\\'s' AS said FROM drive")},
                        error),
                 qPrintable(error));
        QTemporaryDir config;
        KXP app;
        app.SetConfigFolder(config.path());
        QVERIFY(app.NewProject(QStringLiteral("drives")));
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        // The string names only the data source and the database; the mode comes from the entry
        // initTestCase wrote to odbc.ini.
        c.ConnectionString = QStringLiteral("DSN=vbx_my_nbe;DATABASE=%1").arg(db.databaseName());
        c.User = EnvVar("VBX_MY_USER");
        c.Password = EnvVar("VBX_MY_PASSWORD");
        QVERIFY2(app.Connect(c), qPrintable(app.LastError));
        QVERIFY(app.Database()->Table(QStringLiteral("paths")));
        QString name = QStringLiteral("paths"), sql;
        QVERIFY(DoView(app, QStringLiteral("SHOW"), name, sql, true));
        // The definition still comes back with the backslash doubled, although in the project's
        // session a backslash has no special meaning.
        QVERIFY2(sql.contains(QStringLiteral("'C:\\\\'")), qPrintable(sql));
        // The text is sent back unchanged. Read literally under this mode, 'C:\\' would become a
        // value with two backslashes, and 'it\'s' would end after the backslash and break the
        // statement, so the alter has to allow for the mode.
        QVERIFY(DoView(app, QStringLiteral("ALTER"), name, sql, true));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT root, said FROM paths")) && q.next());
        // One backslash, as at the start. The values are read over the direct connection, so the
        // project's session mode plays no part in the result.
        QCOMPARE(q.value(0).toString(), QStringLiteral("C:\\"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("it's"));
    }

    void mariadb()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("views_my"), QStringLiteral("views_") + Suffix, db, error), qPrintable(error));
        Lifecycle(db, dbMySQL);

        // A view made with an algorithm and a check option shows its SELECT alone
        // and keeps both when altered.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE `order` (`key` INT PRIMARY KEY, amount INT)"),
                             QStringLiteral("CREATE ALGORITHM=MERGE VIEW `big orders` AS SELECT `key`, amount FROM `order` "
                                            "WHERE amount > 10 WITH CASCADED CHECK OPTION")},
                        error),
                 qPrintable(error));
        const TViewContext c = Context(dbMySQL);
        QString name = QStringLiteral("big orders"), shown;
        QVERIFY2(DoView(db, QStringLiteral("SHOW"), name, shown, c, error), qPrintable(error));
        // The SELECT comes without its check option, so an alter made from this text has to fetch
        // the algorithm and the option from the server's own definition.
        QVERIFY2(!shown.contains(QStringLiteral("CHECK"), Qt::CaseInsensitive) && shown.contains(QStringLiteral("> 10")), qPrintable(shown));
        // A view made beside a table whose name differs in letter case only keeps
        // its own name.
        {
            QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE twin (a INT)")}, error), qPrintable(error));
            QString twin = QStringLiteral("Twin"), twinSql = QStringLiteral("SELECT a FROM twin");
            QVERIFY2(DoView(db, QStringLiteral("CREATE"), twin, twinSql, c, error), qPrintable(error));
            QCOMPARE(twin, QStringLiteral("Twin"));
        }
        // Kept apart from shown and used further down, after the checks on the other views.
        QString changed = shown;
        changed.replace(QStringLiteral("> 10"), QStringLiteral("> 20"));
        // Strings with an escaped quote and "--" or "#" after it come back whole.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE VIEW `irish` AS SELECT `key` FROM `order` WHERE 'O\\'Brien' <> '-- x #5'")}, error),
                 qPrintable(error));
        QString irish = QStringLiteral("irish"), irishSql;
        QVERIFY2(DoView(db, QStringLiteral("SHOW"), irish, irishSql, c, error), qPrintable(error));
        // The escaped quote must not end the string early. If it did, the "--" and "#" in the
        // second string would look like comments and the end of the definition would be rewritten.
        QVERIFY2(irishSql.endsWith(QStringLiteral("'O\\'Brien' <> '-- x #5'")), qPrintable(irishSql));
        QVERIFY2(DoView(db, QStringLiteral("ALTER"), name, changed, c, error), qPrintable(error));
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SHOW CREATE VIEW `big orders`")) && q.next());
            // SHOW CREATE VIEW gives the name in the first column and the full statement in the
            // second.
            const QString made = q.value(1).toString();
            QVERIFY2(made.startsWith(QStringLiteral("CREATE ALGORITHM=MERGE ")) && made.endsWith(QStringLiteral(" WITH CASCADED CHECK OPTION"))
                         && made.contains(QStringLiteral("> 20")),
                     qPrintable(made));
            // The check option still holds.
            QVERIFY(!q.exec(QStringLiteral("INSERT INTO `big orders` VALUES (1, 5)")));
        }
        // Dropping needs the open connection, so it comes before the close.
        DropOwnMariaDb(db);
        db.close();
    }
};

VBX_TEST_MAIN(TestViewStatements)
#include "tst_viewstatements_db.moc"
