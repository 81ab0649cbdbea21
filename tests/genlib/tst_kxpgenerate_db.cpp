// The generation script of a project read from a real MariaDB database: which
// fields its pages may write.
#include "testconnections.h"
#include "testmain.h"
#include "testowndb.h"
#include "genlib/KXP.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Checks against a real MariaDB schema that the generation script marks columns computed by the
// database as neither addable nor editable, while they stay in lists and views. The two tables are
// created once; each data row then builds a fresh project, connects it to that database, has the
// script written and looks up one field of OrderDetails. For a computed field it goes on to switch
// editing on by hand, synchronise and read the script again. The open connection Db is the state
// shared between rows, and it must stay open until the database is dropped at the end.
const QString OwnDb = QStringLiteral("kxpgenerate");

} // namespace

class TestKxpGenerateDb : public QObject {
    Q_OBJECT

    QSqlDatabase Db;

    // The fields of the script's table Table, by name.
    static QHash<QString, QJsonObject> ScriptFields(KXP &Lib, const QString &Table)
    {
        // Stays empty when the script cannot be opened or has no table of exactly this name; the
        // comparison respects letter case.
        QHash<QString, QJsonObject> fields;
        const QString path = Lib.WriteGenerationScript();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fields;
        const QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // The content is already in memory, so the file can go at once and repeated calls leave no
        // scripts behind.
        QFile::remove(path);
        for (const QJsonValue &t : script.value(QStringLiteral("tables")).toArray())
            if (t.toObject().value(QStringLiteral("name")).toString() == Table)
                for (const QJsonValue &f : t.toObject().value(QStringLiteral("fields")).toArray())
                    fields.insert(f.toObject().value(QStringLiteral("name")).toString(), f.toObject());
        return fields;
    }

private slots:
    void initTestCase()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("kxpgenerate_db"), OwnDb, Db, error), qPrintable(error));
        // Order comes first because the foreign key of OrderDetails refers to it. Its name needs
        // the backquotes, ORDER being a reserved word in SQL. lineTotal and productKey cover both
        // kinds of generated column, VIRTUAL and STORED.
        QVERIFY2(RunAll(Db,
                        {QStringLiteral("CREATE TABLE `Order` (orderNumber BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                                        "placed DATETIME(6) NOT NULL DEFAULT CURRENT_TIMESTAMP(6))"),
                         QStringLiteral("CREATE TABLE OrderDetails (orderNumber BIGINT UNSIGNED NOT NULL, productCode VARCHAR(15) NOT NULL, "
                                        "quantityOrdered INT NOT NULL, priceEach DECIMAL(10,2) NOT NULL, "
                                        "lineTotal DECIMAL(12,2) AS (quantityOrdered * priceEach) VIRTUAL, "
                                        "productKey VARCHAR(20) AS (UPPER(productCode)) STORED, "
                                        "isGift TINYINT(1) NOT NULL DEFAULT 0, "
                                        "changedAt TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, "
                                        "PRIMARY KEY (orderNumber, productCode), "
                                        "FOREIGN KEY (orderNumber) REFERENCES `Order` (orderNumber) ON DELETE CASCADE)")},
                        error),
                 qPrintable(error));
    }

    void cleanupTestCase()
    {
        // Db is not open when the setup stopped before connecting; then there is nothing to drop.
        if (Db.isOpen())
            DropOwnMariaDb(Db);
    }

    // Columns the database computes from others are on no page that writes; the
    // rest keep the defaults (an auto-increment key is told by its own flag).
    void computedColumnsAreNotWritten_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("written");
        QTest::newRow("key") << "orderNumber" << true;
        QTest::newRow("plain") << "quantityOrdered" << true;
        QTest::newRow("decimal") << "priceEach" << true;
        QTest::newRow("virtual") << "lineTotal" << false;
        QTest::newRow("stored") << "productKey" << false;
        QTest::newRow("boolean") << "isGift" << true;
        QTest::newRow("on update") << "changedAt" << true;
    }
    void computedColumnsAreNotWritten()
    {
        QFETCH(QString, field);
        QFETCH(bool, written);
        // Declared before lib so that it is destroyed after it: the folder outlives the project
        // that uses it.
        QTemporaryDir dir;
        KXP lib;
        lib.SetConfigFolder(dir.filePath(QStringLiteral("config")));
        lib.NewProject(QStringLiteral("shop"));
        QVERIFY2(lib.Connect(MyTestConnection(Db.databaseName())), qPrintable(lib.LastError));
        lib.Project()->setCsProjName(QStringLiteral("ShopWeb"));
        lib.Project()->setDestinationFolder(dir.filePath(QStringLiteral("web/")));
        lib.Project()->setTemplateFile(dir.filePath(QStringLiteral("t.zip")));
        const QHash<QString, QJsonObject> fields = ScriptFields(lib, QStringLiteral("OrderDetails"));
        // Without this check a missing field would give an empty object whose flags read as false,
        // and the rows expecting false would pass the two comparisons below.
        QVERIFY2(fields.contains(field), qPrintable(QStringList(fields.keys()).join(QLatin1Char(' '))));
        const QJsonObject f = fields.value(field);
        QCOMPARE(f.value(QStringLiteral("add")).toBool(), written);
        QCOMPARE(f.value(QStringLiteral("edit")).toBool(), written);
        QVERIFY(f.value(QStringLiteral("list")).toBool());
        QVERIFY(f.value(QStringLiteral("view")).toBool());
        // What the user sets afterwards is kept through a synchronisation.
        if (!written) {
            KXPField *F = lib.Database()->Tables()->Item(QStringLiteral("OrderDetails"))->Fields()->Item(field);
            QVERIFY(F);
            F->setFldEdit(true);
            // The synchronisation reads the same unchanged schema, in which the column is still
            // computed, so this shows that the default of false is not applied again over the
            // user's true.
            QVERIFY2(lib.SynchronizeDatabase(false), qPrintable(lib.LastError));
            QVERIFY(ScriptFields(lib, QStringLiteral("OrderDetails")).value(field).value(QStringLiteral("edit")).toBool());
        }
    }
};

VBX_TEST_MAIN(TestKxpGenerateDb)
#include "tst_kxpgenerate_db.moc"
