// The key fields of custom views and views, decided from the tables their columns
// come from, on SQLite (always), PostgreSQL and MariaDB (when the test servers
// run): a table's key field is a key of the view only when the view carries the
// table's whole key.
#include "testmain.h"
#include "testservers.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"

class TestViewKeysDb : public QObject {
    Q_OBJECT
    QTemporaryDir Tmp;
    const QString PgSchema = QStringLiteral("vbx_viewkeys_%1").arg(QCoreApplication::applicationPid());
    QString MyDatabase() const { return EnvVar("VBX_MY_DB") + QStringLiteral("_viewkeys"); }
    QSet<int> Made;

    TDbOpenParams Params(TDbEngine E) const
    {
        TDbOpenParams p;
        p.Engine = E;
        if (E == TDbEngine::SQLite) {
            p.Database = Tmp.filePath(QStringLiteral("shop.db"));
            return p;
        }
        const char *prefix = E == TDbEngine::MySQL ? "VBX_MY_" : "VBX_PG_";
        const auto var = [prefix](const char *Name) { return EnvVar((QByteArray(prefix) + Name).constData()); };
        p.Server = var("HOST");
        p.Port = var("PORT");
        p.User = var("USER");
        p.Password = var("PASSWORD");
        p.Database = var("DB");
        return p;
    }

    static QStringList Fixture()
    {
        return {QStringLiteral("CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, note VARCHAR(50))"),
                QStringLiteral("CREATE TABLE order_lines (order_id INT NOT NULL, product_id INT NOT NULL, qty INT, "
                               "PRIMARY KEY (order_id, product_id))")};
    }

    // Runs statements in the fixture's database (schema) of the engine.
    bool Run(TDbEngine E, QStringList Sql, QString &Error)
    {
        TDbHandle h;
        if (!OpenDatabase(Params(E), h, Error))
            return false;
        if (E == TDbEngine::PostgreSQL)
            Sql.prepend(QStringLiteral("SET search_path TO %1").arg(PgSchema));
        if (E == TDbEngine::MySQL)
            Sql.prepend(QStringLiteral("USE `%1`").arg(MyDatabase()));
        return RunAll(h.Database(), Sql, Error);
    }

    bool MakeFixture(TDbEngine E, QString &Error)
    {
        if (Made.contains(int(E)))
            return true;
        if (E == TDbEngine::SQLite) {
            QFile f(Params(E).Database);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                Error = f.errorString();
                return false;
            }
        }
        TDbHandle h;
        if (!OpenDatabase(Params(E), h, Error))
            return false;
        QStringList sql;
        if (E == TDbEngine::PostgreSQL)
            sql << QStringLiteral("SET client_min_messages TO WARNING") << QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema)
                << QStringLiteral("CREATE SCHEMA %1").arg(PgSchema) << QStringLiteral("SET search_path TO %1").arg(PgSchema);
        if (E == TDbEngine::MySQL)
            sql << QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(MyDatabase())
                << QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(MyDatabase())
                << QStringLiteral("USE `%1`").arg(MyDatabase());
        sql << Fixture();
        if (!RunAll(h.Database(), sql, Error))
            return false;
        Made.insert(int(E));
        return true;
    }

    TKXPConnection Connection(TDbEngine E) const
    {
        const TDbOpenParams p = Params(E);
        TKXPConnection c;
        c.Name = QStringLiteral("shop");
        switch (E) {
        case TDbEngine::SQLite:
            c.Type = QStringLiteral("SQLITE");
            c.PhysicalPath = p.Database;
            return c;
        case TDbEngine::PostgreSQL:
            c.Type = QStringLiteral("PostgreSQL");
            c.Schema = PgSchema;
            c.DatabaseName = p.Database;
            break;
        default:
            c.Type = QStringLiteral("MySQL");
            c.DatabaseName = MyDatabase();
            break;
        }
        c.Host = p.Server;
        c.Port = p.Port.toInt();
        c.User = p.User;
        c.Password = p.Password;
        return c;
    }

    // Name, statement and the key fields the view takes.
    struct TCase {
        const char *Name, *Sql, *Keys;
    };
    static QList<TCase> Cases()
    {
        return {{"part_of_key", "SELECT order_id, qty FROM order_lines", ""},
                {"whole_key", "SELECT qty, product_id, order_id FROM order_lines", "product_id,order_id"},
                {"single_key", "SELECT id, note FROM orders", "id"}};
    }

    static QString KeysOf(const KXPTable &T)
    {
        QStringList L;
        for (const auto &F : *T.Fields())
            if (F->FldIsPrimaryKey())
                L << F->Name();
        return L.join(QLatin1Char(','));
    }

private slots:
    void cleanupTestCase()
    {
        QString error;
        TDbHandle h;
        if (Made.contains(int(TDbEngine::PostgreSQL)) && OpenDatabase(Params(TDbEngine::PostgreSQL), h, error))
            RunAll(h.Database(), {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(PgSchema)}, error);
        TDbHandle m;
        if (Made.contains(int(TDbEngine::MySQL)) && OpenDatabase(Params(TDbEngine::MySQL), m, error))
            RunAll(m.Database(), {QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(MyDatabase())}, error);
    }

    void keys_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("keys");
        const QList<std::pair<const char *, TDbEngine>> engines = {
            {"sqlite", TDbEngine::SQLite}, {"postgresql", TDbEngine::PostgreSQL}, {"mariadb", TDbEngine::MySQL}};
        for (const auto &[engineName, engine] : engines)
            for (const TCase &c : Cases())
                QTest::addRow("%s: %s", engineName, c.Name) << int(engine) << QString::fromLatin1(c.Name)
                                                            << QString::fromLatin1(c.Sql) << QString::fromLatin1(c.Keys);
    }

    // A custom view added with and without the tables' settings, the same custom
    // view read again, and a database view of the statement added with the
    // tables' settings.
    void keys()
    {
        QFETCH(int, engine);
        QFETCH(QString, name);
        QFETCH(QString, sql);
        QFETCH(QString, keys);
        const auto E = TDbEngine(engine);
        if (E == TDbEngine::PostgreSQL)
            REQUIRE_SERVER("VBX_PG_HOST");
        if (E == TDbEngine::MySQL)
            REQUIRE_SERVER("VBX_MY_HOST");
        QString error;
        QVERIFY2(MakeFixture(E, error), qPrintable(error));

        KXP App;
        App.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        QVERIFY(App.NewProject(QStringLiteral("shop")));
        QVERIFY2(App.Connect(Connection(E)), qPrintable(App.LastError));
        for (const bool copy : {false, true}) {
            const QString cv = QStringLiteral("cv_%1").arg(copy);
            KXPTable *T = App.AddCustomView(cv, sql, copy);
            QVERIFY2(T, qPrintable(App.LastError));
            QCOMPARE(KeysOf(*T), keys);
            QCOMPARE(T->TblKeyFields(), keys);
            QVERIFY2(App.SynchronizeCustomView(cv), qPrintable(App.LastError));
            QCOMPARE(KeysOf(*T), keys);
            QCOMPARE(T->TblKeyFields(), keys);
        }
        // MariaDB's driver names no column's table: a column is found by its name
        // in the project's tables, so the view is made once the project has them.
        const QString view = QStringLiteral("v_") + name;
        QVERIFY2(Run(E, {QStringLiteral("CREATE VIEW %1 AS %2").arg(view, sql)}, error), qPrintable(error));
        KXPTable *V = App.AddView(view, sql, true);
        QVERIFY2(Run(E, {QStringLiteral("DROP VIEW %1").arg(view)}, error), qPrintable(error));
        QVERIFY2(V, qPrintable(App.LastError));
        QCOMPARE(KeysOf(*V), keys);
        QCOMPARE(V->TblKeyFields(), keys);
    }
};

VBX_TEST_MAIN(TestViewKeysDb)
#include "tst_viewkeys_db.moc"
