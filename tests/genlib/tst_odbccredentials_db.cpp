// A data source opened through the data-access layer with a user name or password
// that holds a character a connection string must quote (";", "=", braces,
// quotes, blanks at an end): it opens as the project's Connect opens it, on a
// real SQLite file behind SQLite's ODBC driver. Only what would turn the whole
// text into another kind of connection is refused.
#include "testmain.h"
#include "genlib/DbConnect.h"
#include "genlib/OdbcApi.h"
#include <QDir>
#include <QSqlQuery>

class TestOdbcCredentialsDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void initTestCase()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QString library;
        for (const char *folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc", "/usr/lib64"})
            if (QFileInfo::exists(QString::fromLatin1(folder) + QStringLiteral("/libsqlite3odbc.so")))
                library = QString::fromLatin1(folder) + QStringLiteral("/libsqlite3odbc.so");
        if (library.isEmpty())
            QSKIP("The SQLite ODBC driver is not installed");
        const QString file = Env.Dir.filePath(QStringLiteral("shop.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO customers (name) VALUES ('Alfreds')")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
        // The driver manager reads these once per process: they are set before any call.
        const QString sys = Env.Dir.filePath(QStringLiteral("sys"));
        QVERIFY(QDir().mkpath(sys));
        WriteFileBytes(sys + QStringLiteral("/odbcinst.ini"), "[SQLite3]\nDriver=" + library.toUtf8() + "\n");
        WriteFileBytes(sys + QStringLiteral("/odbc.ini"), "[vbx_shop]\nDriver=SQLite3\nDatabase=" + file.toUtf8() + "\n");
        const QString user = Env.Dir.filePath(QStringLiteral("user.odbc.ini"));
        WriteFileBytes(user, "");
        qputenv("ODBCSYSINI", sys.toLocal8Bit());
        qputenv("ODBCINI", user.toLocal8Bit());
    }

    void quotedCredentialsOpen_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("equals sign") << "shop" << "pa=ss";
        QTest::newRow("semicolon") << "shop" << "pa;ss";
        QTest::newRow("braces") << "shop" << "{pa}ss";
        QTest::newRow("quotes") << "shop" << "it's \"it\"";
        QTest::newRow("blank at the end") << "shop" << "pass ";
        QTest::newRow("user with a semicolon") << "sh;op" << "pass";
    }

    void quotedCredentialsOpen()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        TDbOpenParams p;
        p.Engine = TDbEngine::Odbc;
        p.Database = QStringLiteral("vbx_shop");
        p.User = user;
        p.Password = password;
        TDbHandle h;
        QString error;
        QVERIFY2(OpenDatabase(p, h, error), qPrintable(error));
        QSqlQuery q(h.Database());
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM customers")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Alfreds"));
    }

    // Text that would make the whole string another kind of connection is refused.
    void connectionKeywordsRefused()
    {
        for (const QString &password : {QStringLiteral("a;SERVER=elsewhere"), QStringLiteral("x;DRIVER=y"), QStringLiteral("my.dsn;")}) {
            TDbOpenParams p;
            p.Engine = TDbEngine::Odbc;
            p.Database = QStringLiteral("vbx_shop");
            p.User = QStringLiteral("shop");
            p.Password = password;
            TDbHandle h;
            QString error;
            QVERIFY2(!OpenDatabase(p, h, error), qPrintable(password));
            QCOMPARE(error, QStringLiteral("The user name or password holds characters that cannot be passed to this ODBC connection."));
        }
    }
};

VBX_TEST_MAIN(TestOdbcCredentialsDb)
#include "tst_odbccredentials_db.moc"
