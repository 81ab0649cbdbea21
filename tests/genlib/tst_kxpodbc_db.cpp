// Projects whose database is reached through unixODBC with a free connection
// string, on the real servers and a real SQLite file: the identifier quotes the
// project takes from the driver, and the types of the engine behind it.
#include "testconnections.h"
#include "testmain.h"
#include "testowndb.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include <QTemporaryDir>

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
                                            "done TINYINT(1) NOT NULL DEFAULT 0, stars TINYINT)"),
                             QStringLiteral("INSERT INTO `order notes` (`note text`) VALUES ('first')"),
                             QStringLiteral("CREATE SEQUENCE place_numbers"),
                             QStringLiteral("CREATE TABLE places (id INT PRIMARY KEY, spot POINT, "
                                            "ticket INT NOT NULL DEFAULT (NEXT VALUE FOR place_numbers), area GEOMETRY, flags BIT(8), "
                                            "kind ENUM('a','bb'), doc JSON, price DECIMAL(10,2) UNSIGNED, seen TIMESTAMP(6) NULL, "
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
                                            "done boolean DEFAULT false)"),
                             QStringLiteral("INSERT INTO \"order notes\" (\"note text\") VALUES ('first')")},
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

    // Every MariaDB column has the type and size a direct connection reads:
    // spatial columns are not taken for binary ones, BIT(8) for characters, a
    // column the database computes (generated, system time) is never written nor
    // a key, and either way a column drawn from a sequence is one the database fills.
    void mariadbColumnsAsDirect()
    {
        TSchema direct, odbc;
        QString error;
        QVERIFY2(LoadSchema(MyTestConnection(My.databaseName()), direct, error), qPrintable(error));
        QVERIFY2(LoadSchema(Connection(QStringLiteral("mariadb")), odbc, error), qPrintable(error));
        const auto describe = [](const TSchema &S) {
            QStringList out;
            for (const TSchemaTable &t : S.Tables)
                for (const TSchemaField &f : t.Fields)
                    out << QStringLiteral("%1.%2 type %3 size %4 precision %5.%6 supported %7 generated %8 filled %9 key %10")
                               .arg(t.Name, f.Name)
                               .arg(f.AdoType)
                               .arg(f.Size)
                               .arg(f.Precision)
                               .arg(f.Scale)
                               .arg(f.Supported)
                               .arg(f.Generated)
                               .arg(f.AutoIncrement)
                               .arg(f.PrimaryKey);
            out.sort();
            return out;
        };
        const QStringList seen = describe(odbc);
        QCOMPARE(seen, describe(direct));
        for (const QString &column : {QStringLiteral("places.spot type 0"), QStringLiteral("places.twice type 3"),
                                      QStringLiteral("readings.row_end type 135"), QStringLiteral("place spots.spot type 0")})
            QVERIFY2(seen.filter(column).size() == 1, qPrintable(column));
        QVERIFY(seen.filter(QStringLiteral("places.spot ")).first().contains(QStringLiteral("supported 0")));
        QVERIFY(seen.filter(QStringLiteral("places.ticket ")).first().contains(QStringLiteral("filled 1")));
        // The period's end MariaDB adds to a system-versioned table's key is not one of its keys.
        QVERIFY(seen.filter(QStringLiteral("readings.station ")).first().contains(QStringLiteral("key 1")));
        QVERIFY(seen.filter(QStringLiteral("readings.row_end ")).first().contains(QStringLiteral("key 0")));
        for (const QString &computed : {QStringLiteral("places.twice "), QStringLiteral("places.kept "), QStringLiteral("readings.row_start "),
                                        QStringLiteral("readings.row_end ")})
            QVERIFY2(seen.filter(computed).first().contains(QStringLiteral("generated 1")), qPrintable(computed));
    }

    // A column has the type a direct connection reads, where the driver describes
    // it otherwise: SQLite's declared decimals, PostgreSQL's booleans under the
    // driver's default settings, MariaDB's TINYINT(1).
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
        TSchema s;
        QString error;
        QVERIFY2(LoadSchema(Connection(engine), s, error), qPrintable(error));
        const TSchemaField *f = nullptr;
        for (const TSchemaTable &t : s.Tables)
            if (t.Name == QLatin1String("order notes"))
                for (const TSchemaField &x : t.Fields)
                    if (x.Name == field)
                        f = &x;
        QVERIFY2(f, qPrintable(field));
        QCOMPARE(f->AdoType, adoType);
        QCOMPARE(f->Precision, precision);
        QCOMPARE(f->Scale, scale);
        QCOMPARE(f->Size, qint64(0));
        QVERIFY(f->Supported);
    }
};

VBX_TEST_MAIN(TestKxpOdbcDb)
#include "tst_kxpodbc_db.moc"
