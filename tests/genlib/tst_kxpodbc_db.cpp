// Projects whose database is reached through unixODBC with a free connection
// string, on the real servers and a real SQLite file: the identifier quotes the
// project takes from the driver, and the types of the engine behind it.
#include "testconnections.h"
#include "testmain.h"
#include "testowndb.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include <QTemporaryDir>

namespace {

// Every column of a schema as a line of what a page depends on (a view's
// columns are no keys), in name order; with Required, its NOT NULL too.
QStringList DescribeColumns(const TSchema &S, bool Required)
{
    QStringList out;
    for (const TSchemaTable &t : S.Tables)
        for (const TSchemaField &f : t.Fields) {
            QString line = QStringLiteral("%1.%2 type %3 size %4 precision %5.%6 supported %7 generated %8 filled %9 key %10")
                               .arg(t.Name, f.Name)
                               .arg(f.AdoType)
                               .arg(f.Size)
                               .arg(f.Precision)
                               .arg(f.Scale)
                               .arg(f.Supported)
                               .arg(f.Generated)
                               .arg(f.AutoIncrement)
                               .arg(f.PrimaryKey && !t.IsView);
            if (Required)
                line += QStringLiteral(" required %1").arg(f.NotNull);
            out << line;
        }
    out.sort();
    return out;
}

// The catalog read whole, and in parts of one table each, as a big catalog is
// read (names that share their beginnings, a wildcard and a blank among them).
void PartsData()
{
    QTest::addColumn<int>("partTables");
    QTest::newRow("whole") << 0;
    QTest::newRow("in parts") << 1;
}

} // namespace

class TestKxpOdbcDb : public QObject {
    Q_OBJECT

    QTemporaryDir Dir;
    QSqlDatabase My, Pg, Lite;
    const QString PgSchema = QStringLiteral("kxpodbc_db");

    // A connection string for the engine, with the test's own database or file.
    QString ConnStr(const QString &Engine) const
    {
        if (Engine == QLatin1String("mariadb"))
            return QStringLiteral("DRIVER={MariaDB Unicode};SERVER=%1;PORT=%2;DATABASE=%3")
                .arg(EnvVar("VBX_MY_HOST"), EnvVar("VBX_MY_PORT"), My.databaseName());
        if (Engine == QLatin1String("postgresql"))
            // The driver's own default: booleans come as characters.
            return QStringLiteral("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;BoolsAsChar=1")
                .arg(EnvVar("VBX_PG_HOST"), EnvVar("VBX_PG_PORT"), EnvVar("VBX_PG_DB"));
        return QStringLiteral("DRIVER=SQLite3;DATABASE=") + Lite.databaseName();
    }

    TKXPConnection Connection(const QString &Engine) const
    {
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = ConnStr(Engine);
        if (Engine == QLatin1String("mariadb")) {
            c.User = EnvVar("VBX_MY_USER");
            c.Password = EnvVar("VBX_MY_PASSWORD");
        } else if (Engine == QLatin1String("postgresql")) {
            c.User = EnvVar("VBX_PG_USER");
            c.Password = EnvVar("VBX_PG_PASSWORD");
            c.Schema = PgSchema;
        }
        return c;
    }

private slots:
    void initTestCase()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        REQUIRE_SERVER("VBX_PG_HOST");
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("kxpodbc_my"), QStringLiteral("kxpodbc"), My, error), qPrintable(error));
        QVERIFY2(RunAll(My, {QStringLiteral("CREATE TABLE `order notes` (`note id` INT AUTO_INCREMENT PRIMARY KEY, `note text` TEXT, "
                                            "done TINYINT(1) NOT NULL DEFAULT 0, stars TINYINT, "
                                            "`double stars` INT AS (stars * 2) VIRTUAL, `loud text` VARCHAR(20) AS (UPPER(`note text`)) STORED)"),
                             QStringLiteral("INSERT INTO `order notes` (`note text`) VALUES ('first')"),
                             QStringLiteral("CREATE SEQUENCE place_numbers"),
                             QStringLiteral("CREATE TABLE places (id INT PRIMARY KEY, spot POINT, "
                                            "ticket INT NOT NULL DEFAULT (NEXT VALUE FOR place_numbers), area GEOMETRY, flags BIT(8), "
                                            "kind ENUM('a','bb'), doc JSON, price DECIMAL(10,2) UNSIGNED, seen TIMESTAMP(6) NULL, "
                                            "stamped TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
                                            "twice INT AS (id * 2) VIRTUAL, kept INT AS (id + 1) PERSISTENT, "
                                            "note VARCHAR(20) INVISIBLE)"),
                             QStringLiteral("CREATE TABLE readings (station INT NOT NULL, temp DECIMAL(3,1), "
                                            "row_start TIMESTAMP(6) GENERATED ALWAYS AS ROW START, "
                                            "row_end TIMESTAMP(6) GENERATED ALWAYS AS ROW END, "
                                            "PERIOD FOR SYSTEM_TIME (row_start, row_end), PRIMARY KEY (station)) WITH SYSTEM VERSIONING"),
                             QStringLiteral("CREATE VIEW `place spots` AS SELECT id, spot, twice FROM places")},
                        error),
                 qPrintable(error));
        QVERIFY2(OpenOwnPostgres(QStringLiteral("kxpodbc_pg"), PgSchema, Pg, error), qPrintable(error));
        QVERIFY2(RunAll(Pg, {QStringLiteral("CREATE TABLE \"order notes\" (\"note id\" serial PRIMARY KEY, \"note text\" text, "
                                            "done boolean DEFAULT false, \"line no\" integer GENERATED ALWAYS AS IDENTITY, "
                                            "badge integer GENERATED BY DEFAULT AS IDENTITY, "
                                            "\"loud text\" text GENERATED ALWAYS AS (upper(\"note text\")) STORED)"),
                             QStringLiteral("INSERT INTO \"order notes\" (\"note text\") VALUES ('first')"),
                             QStringLiteral("CREATE TABLE films (film_id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, "
                                            "title varchar(45) NOT NULL, rate numeric(4,2), features text[], extra jsonb, "
                                            "plain json, poster bytea, shown date, seen timestamptz, active boolean)"),
                             QStringLiteral("CREATE VIEW film_titles AS SELECT film_id, title, features, extra FROM films"),
                             QStringLiteral("CREATE DOMAIN code3 AS char(3)"),
                             QStringLiteral("CREATE DOMAIN iso_code AS code3 NOT NULL"),
                             QStringLiteral("CREATE TABLE countries (code iso_code PRIMARY KEY, name text)")},
                        error),
                 qPrintable(error));
        Lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kxpodbc_lite"));
        Lite.setDatabaseName(Dir.filePath(QStringLiteral("music.db")));
        QVERIFY(Lite.open());
        QVERIFY2(RunAll(Lite, {QStringLiteral("CREATE TABLE \"order notes\" (\"note id\" INTEGER PRIMARY KEY, \"note text\" TEXT, "
                                              "price DECIMAL(10,2), rate NUMERIC(8,3) NOT NULL DEFAULT 0)"),
                               QStringLiteral("INSERT INTO \"order notes\" (\"note text\", price) VALUES ('first', 1.25)")},
                          error),
                 qPrintable(error));
    }

    void cleanupTestCase()
    {
        QString error;
        if (My.isOpen())
            DropOwnMariaDb(My);
        if (Pg.isOpen())
            RunAll(Pg, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema)}, error);
    }

    // The project encloses names in the quotes of the engine behind the driver, so
    // the SELECT of a list page runs there; a project saved with other quotes
    // takes the driver's on synchronising.
    void quotesOfTheEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("quote");
        QTest::newRow("mariadb") << "mariadb" << "`";
        QTest::newRow("postgresql") << "postgresql" << "\"";
        QTest::newRow("sqlite") << "sqlite" << "\"";
    }
    void quotesOfTheEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QString, quote);
        KXP lib;
        lib.SetConfigFolder(Dir.filePath(QStringLiteral("config-") + engine));
        lib.NewProject(QStringLiteral("shop"));
        const TKXPConnection c = Connection(engine);
        QVERIFY2(lib.Connect(c), qPrintable(lib.LastError));
        KXPDatabase *d = lib.Database();
        QVERIFY(d);
        QCOMPARE(d->QuoteStart(), quote);
        QCOMPARE(d->QuoteEnd(), quote);
        const auto q = [&](const QString &Name) { return d->QuoteStart() + Name + d->QuoteEnd(); };
        TOdbcConnection conn;
        QString error;
        QVERIFY2(conn.Connect(ConnStr(engine) + QStringLiteral(";UID=%1;PWD={%2}").arg(c.User, c.Password), error), qPrintable(error));
        QList<QStringList> rows;
        const QString table = engine == QLatin1String("postgresql") ? q(PgSchema) + QLatin1Char('.') + q(QStringLiteral("order notes"))
                                                                      : q(QStringLiteral("order notes"));
        QVERIFY2(conn.Query(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(q(QStringLiteral("note id")), q(QStringLiteral("note text")), table),
                            {}, rows, error),
                 qPrintable(error));
        QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("first")}}));

        d->setQuoteStart(QStringLiteral("["));
        d->setQuoteEnd(QStringLiteral("]"));
        QVERIFY2(lib.SynchronizeDatabase(false), qPrintable(lib.LastError));
        QCOMPARE(d->QuoteStart(), quote);
        QCOMPARE(d->QuoteEnd(), quote);
    }

    void mariadbColumnsAsDirect_data() { PartsData(); }
    void postgresqlColumnsAsDirect_data() { PartsData(); }

    // Every MariaDB column has the type and size a direct connection reads:
    // spatial columns are not taken for binary ones, BIT(8) for characters, a
    // column the database computes (generated, system time) is never written nor
    // a key, and either way a column drawn from a sequence is one the database fills.
    void mariadbColumnsAsDirect()
    {
        QFETCH(int, partTables);
        SetOdbcPartTables(partTables);
        const auto restore = qScopeGuard([] { SetOdbcPartTables(0); });
        TSchema direct, odbc;
        QString error;
        QVERIFY2(LoadSchema(MyTestConnection(My.databaseName()), direct, error), qPrintable(error));
        QVERIFY2(LoadSchema(Connection(QStringLiteral("mariadb")), odbc, error), qPrintable(error));
        const QStringList seen = DescribeColumns(odbc, true);
        QCOMPARE(seen, DescribeColumns(direct, true));
        for (const QString &column : {QStringLiteral("places.spot type 0"), QStringLiteral("places.twice type 3"),
                                      QStringLiteral("readings.row_end type 135"), QStringLiteral("place spots.spot type 0")})
            QVERIFY2(seen.filter(column).size() == 1, qPrintable(column));
        QVERIFY(seen.filter(QStringLiteral("places.spot ")).first().contains(QStringLiteral("supported 0")));
        QVERIFY(seen.filter(QStringLiteral("places.ticket ")).first().contains(QStringLiteral("filled 1")));
        // The driver calls every TIMESTAMP column nullable; the engine's NOT NULL stands.
        QVERIFY(seen.filter(QStringLiteral("places.stamped ")).first().contains(QStringLiteral("required 1")));
        QVERIFY(seen.filter(QStringLiteral("places.seen ")).first().contains(QStringLiteral("required 0")));
        // The period's end MariaDB adds to a system-versioned table's key is not one of its keys.
        QVERIFY(seen.filter(QStringLiteral("readings.station ")).first().contains(QStringLiteral("key 1")));
        QVERIFY(seen.filter(QStringLiteral("readings.row_end ")).first().contains(QStringLiteral("key 0")));
        for (const QString &computed : {QStringLiteral("places.twice "), QStringLiteral("places.kept "), QStringLiteral("readings.row_start "),
                                        QStringLiteral("readings.row_end ")})
            QVERIFY2(seen.filter(computed).first().contains(QStringLiteral("generated 1")), qPrintable(computed));
    }

    // Every PostgreSQL column has the type and size a direct connection reads:
    // json and jsonb are long texts rather than texts of the driver's largest
    // varchar size, an array is not taken for a text a page could write.
    void postgresqlColumnsAsDirect()
    {
        QFETCH(int, partTables);
        SetOdbcPartTables(partTables);
        const auto restore = qScopeGuard([] { SetOdbcPartTables(0); });
        TSchema direct, odbc;
        QString error;
        QVERIFY2(LoadSchema(PgTestConnection(PgSchema), direct, error), qPrintable(error));
        QVERIFY2(LoadSchema(Connection(QStringLiteral("postgresql")), odbc, error), qPrintable(error));
        const QStringList seen = DescribeColumns(odbc, false);
        QCOMPARE(seen, DescribeColumns(direct, false));
        QVERIFY(seen.filter(QStringLiteral("films.extra type 203 size 0")).size() == 1);
        QVERIFY(seen.filter(QStringLiteral("film_titles.features ")).first().contains(QStringLiteral("supported 0")));
        // A domain over a domain has the type at the bottom of the chain.
        QVERIFY(seen.filter(QStringLiteral("countries.code type 130 size 3 precision 0.0 supported 1 generated 0 filled 0 key 1")).size() == 1);
    }

    // A column has the type a direct connection reads, where the driver describes
    // it otherwise: SQLite's declared decimals, PostgreSQL's booleans under the
    // driver's default settings, MariaDB's TINYINT(1).
private:
    // Reads the engine's schema through ODBC and finds Field of "order notes" in it (kept in Loaded).
    TSchema Loaded;
    void LoadOrderNotesField(const QString &Engine, const QString &Field, TSchemaField *&Found)
    {
        Found = nullptr;
        Loaded = TSchema();
        QString error;
        QVERIFY2(LoadSchema(Connection(Engine), Loaded, error), qPrintable(error));
        for (TSchemaTable &t : Loaded.Tables)
            if (t.Name == QLatin1String("order notes"))
                for (TSchemaField &x : t.Fields)
                    if (x.Name == Field)
                        Found = &x;
        QVERIFY2(Found, qPrintable(Field));
    }

private slots:
    void typesOfTheEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("adoType");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::newRow("sqlite decimal") << "sqlite" << "price" << 131 << 10 << 2;
        QTest::newRow("sqlite numeric") << "sqlite" << "rate" << 131 << 8 << 3;
        QTest::newRow("sqlite integer key") << "sqlite" << "note id" << 3 << 0 << 0;
        QTest::newRow("mariadb tinyint(1)") << "mariadb" << "done" << 11 << 0 << 0;
        QTest::newRow("mariadb tinyint") << "mariadb" << "stars" << 16 << 0 << 0;
        QTest::newRow("postgresql boolean") << "postgresql" << "done" << 11 << 0 << 0;
        QTest::newRow("postgresql text") << "postgresql" << "note text" << 203 << 0 << 0;
    }
    void typesOfTheEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QString, field);
        QFETCH(int, adoType);
        QFETCH(int, precision);
        QFETCH(int, scale);
        TSchemaField *f = nullptr;
        LoadOrderNotesField(engine, field, f);
        if (!f)
            return;
        QCOMPARE(f->AdoType, adoType);
        QCOMPARE(f->Precision, precision);
        QCOMPARE(f->Scale, scale);
        QCOMPARE(f->Size, qint64(0));
        QVERIFY(f->Supported);
    }

    // A column the database gives its value alone (a generated column, an
    // identity column GENERATED ALWAYS) is read as one no page writes, without
    // its expression as a default, as on a direct connection.
    void computedColumns_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("computed");
        QTest::newRow("mariadb virtual") << "mariadb" << "double stars" << true;
        QTest::newRow("mariadb stored") << "mariadb" << "loud text" << true;
        QTest::newRow("mariadb auto-increment") << "mariadb" << "note id" << false;
        QTest::newRow("mariadb plain") << "mariadb" << "stars" << false;
        QTest::newRow("postgresql identity always") << "postgresql" << "line no" << true;
        QTest::newRow("postgresql identity by default") << "postgresql" << "badge" << false;
        QTest::newRow("postgresql stored") << "postgresql" << "loud text" << true;
        QTest::newRow("postgresql serial") << "postgresql" << "note id" << false;
        QTest::newRow("postgresql plain") << "postgresql" << "done" << false;
    }
    void computedColumns()
    {
        QFETCH(QString, engine);
        QFETCH(QString, field);
        QFETCH(bool, computed);
        TSchemaField *f = nullptr;
        LoadOrderNotesField(engine, field, f);
        if (!f)
            return;
        QCOMPARE(f->Generated, computed);
        QCOMPARE(bool(f->Attributes & 0x4), !computed && !f->AutoIncrement);   // updatable
        if (computed)
            QVERIFY2(f->DefaultValue.isEmpty(), qPrintable(f->DefaultValue));
    }
};

VBX_TEST_MAIN(TestKxpOdbcDb)
#include "tst_kxpodbc_db.moc"
