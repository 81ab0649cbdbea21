// The key fields of custom views and views, decided from the tables their columns
// come from, on SQLite (always), PostgreSQL and MariaDB (when the test servers
// run): a table's key field is a key of the view only when the view carries the
// table's whole key.
#include "testmain.h"
#include "testconnections.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"

class TestViewKeysDb : public QObject {
    Q_OBJECT
    QTemporaryDir Tmp;
    const TOwnEngineDbs Dbs{Tmp.filePath(QStringLiteral("shop.db")),
                            QStringLiteral("vbx_viewkeys_%1").arg(QCoreApplication::applicationPid()),
                            EnvVar("VBX_MY_DB") + QStringLiteral("_viewkeys")};
    QSet<int> Made;

    static QStringList Fixture()
    {
        return {QStringLiteral("CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, note VARCHAR(50))"),
                QStringLiteral("CREATE TABLE order_lines (order_id INT NOT NULL, product_id INT NOT NULL, qty INT, "
                               "PRIMARY KEY (order_id, product_id))")};
    }

    bool MakeFixture(TDbEngine E, QString &Error)
    {
        if (Made.contains(int(E)))
            return true;
        if (!Dbs.Make(E, Error) || !Dbs.Run(E, Fixture(), Error))
            return false;
        Made.insert(int(E));
        return true;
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
        for (const TDbEngine e : {TDbEngine::PostgreSQL, TDbEngine::MySQL})
            if (Made.contains(int(e)))
                Dbs.Drop(e);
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
        QVERIFY2(App.Connect(Dbs.Connection(E, QStringLiteral("shop"))), qPrintable(App.LastError));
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
        QVERIFY2(Dbs.Run(E, {QStringLiteral("CREATE VIEW %1 AS %2").arg(view, sql)}, error), qPrintable(error));
        KXPTable *V = App.AddView(view, sql, true);
        QVERIFY2(Dbs.Run(E, {QStringLiteral("DROP VIEW %1").arg(view)}, error), qPrintable(error));
        QVERIFY2(V, qPrintable(App.LastError));
        QCOMPARE(KeysOf(*V), keys);
        QCOMPARE(V->TblKeyFields(), keys);
    }
};

VBX_TEST_MAIN(TestViewKeysDb)
#include "tst_viewkeys_db.moc"
