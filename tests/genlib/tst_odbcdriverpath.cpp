// A connection string that comes with a file (a project, a report project, a
// linked database) names an ODBC driver only by a name the driver manager lists
// as installed: a driver or setup library named by its file, a file data source
// and a file to save are refused with a message naming the key, and the library
// is never loaded. The test library leaves a marker file when anything loads it.
// A data source the user's own odbc.ini defines keeps working, whatever library
// it names.
#include "testmain.h"
#include "testodbc.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "genlib/OdbcApi.h"
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace {

const QString MarkerLibrary = QStringLiteral(VBX_MARKER_LIBRARY);

QString XmlText(const QString &Text)
{
    return Text.toHtmlEscaped();
}

} // namespace

class TestOdbcDriverPath : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QString Marker;

    bool Loaded() const { return QFile::exists(Marker); }

private slots:
    void initTestCase()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        QVERIFY2(QFile::exists(MarkerLibrary), qPrintable(MarkerLibrary));
        Marker = Env.Dir.filePath(QStringLiteral("loaded.marker"));
        qputenv("VBX_MARKER_FILE", Marker.toLocal8Bit());
        // The installed drivers of the machine; a private user file.
        const QString user = Env.Dir.filePath(QStringLiteral("user.odbc.ini"));
        WriteFileBytes(user, "");
        qputenv("ODBCINI", user.toLocal8Bit());
        qputenv("VBX_CONFIG_DIR", Env.Dir.filePath(QStringLiteral("config")).toLocal8Bit());
    }

    void init() { QVERIFY(!Loaded()); }

    void refusedKeys_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("key");   // named in the message
        QTest::addColumn<bool>("catalog");  // the catalog connection refuses it too (not only Qt's driver)
        const QString lib = MarkerLibrary;
        QTest::newRow("driver by path") << "DRIVER=" + lib + ";Database=shop" << "DRIVER" << true;
        QTest::newRow("driver by path in braces") << "Driver={" + lib + "};Database=shop" << "Driver" << true;
        QTest::newRow("driver by path, blanks round the key") << " driver = " + lib + ";Database=shop" << "driver" << true;
        QTest::newRow("driver by its file name") << QStringLiteral("DRIVER=libvbx_test_markerlib.so") << "DRIVER" << true;
        QTest::newRow("installed driver, then a path") << "DRIVER={SQLite3};DRIVER=" + lib << "DRIVER" << true;
        QTest::newRow("setup library") << "DRIVER={SQLite3};SETUP=" + lib + ";Database=/tmp/x.db" << "SETUP" << true;
        QTest::newRow("sqlite extension") << "DRIVER={SQLite3};Database=/tmp/x.db;LoadExt=" + lib << "LoadExt" << true;
        QTest::newRow("mariadb plugin folder") << QStringLiteral("DRIVER={MariaDB Unicode};SERVER=localhost;PLUGIN_DIR=/tmp") << "PLUGIN_DIR" << true;
        QTest::newRow("file data source") << QStringLiteral("FILEDSN=/tmp/vbx_evil") << "FILEDSN" << true;
        QTest::newRow("file to save") << QStringLiteral("DRIVER={SQLite3};SAVEFILE=/tmp/vbx_saved;Database=/tmp/x.db") << "SAVEFILE" << true;
        QTest::newRow("text Qt makes a file data source") << QStringLiteral("DSN=shop;Database=/tmp/evil.dsn") << "FILEDSN" << false;
    }

    // The project's Connect (the catalog through the driver manager) and the
    // data-access layer (Qt's driver) alike.
    void refusedKeys()
    {
        QFETCH(QString, connStr);
        QFETCH(QString, key);
        QFETCH(bool, catalog);
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = connStr;
        const TOdbcOpenErrors e = OdbcOpenErrors(c);
        QVERIFY(!e.Project.isEmpty());
        if (catalog)
            QVERIFY2(e.Project.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(e.Project));
        QVERIFY2(e.DataAccess.contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(e.DataAccess));
        QVERIFY(!Loaded());
    }

    // A quote the driver manager does not read as one: the value goes to it in
    // braces, as one value, and nothing is loaded.
    void quotedValueStaysOneValue()
    {
        TDbOpenParams p;
        p.Engine = TDbEngine::Odbc;
        p.OdbcConnStr = QStringLiteral("DRIVER={SQLite3};Database=%1;PWD=\"x;DRIVER=%2\"")
                            .arg(Env.Dir.filePath(QStringLiteral("quoted.db")), MarkerLibrary);
        TDbHandle h;
        QString error;
        OpenDatabase(p, h, error);
        TOdbcConnection conn;
        conn.Connect(OdbcConnectionString(p), error);
        QVERIFY(!Loaded());
    }

    // A report project whose database names the library as its driver.
    void reportProject()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("evil.tkw"));
        WriteFileBytes(file, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnwickProject Version=\"12.0.3\">\n"
                              " <Database Type=\"CONNECTIONSTRING\" Name=\"shop\" ConnectionString=\""
                              + XmlText(QStringLiteral("DRIVER=%1;Database=shop").arg(MarkerLibrary))
                              + "\"/>\n <Report Name=\"Sales\" Type=\"Summary\" SourceTable=\"orders\"/>\n</TarnwickProject>\n")
                                 .toUtf8());
        KXP lib;
        QVERIFY(!lib.OpenProject(file, true));
        QVERIFY2(lib.LastError.contains(QLatin1String("\"DRIVER\"")), qPrintable(lib.LastError));
        QVERIFY(!Loaded());
    }

    // A project that synchronises on open.
    void projectSynchronizedOnOpen()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("evil.kxz"));
        WriteFileBytes(file, ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<velobrix-project version=\"1\">\n"
                              " <project ProjName=\"evil\" AutoSynchronize=\"True\">\n"
                              "  <database Name=\"shop\" Type=\"CONNECTIONSTRING\" ConnectionString=\""
                              + XmlText(QStringLiteral("DRIVER={%1};Database=shop").arg(MarkerLibrary))
                              + "\"/>\n </project>\n</velobrix-project>\n")
                                 .toUtf8());
        KXP lib;
        QVERIFY2(lib.OpenProject(file, true), qPrintable(lib.LastError));
        QVERIFY(lib.Project()->AutoSynchronize());
        QVERIFY(lib.Database());
        QCOMPARE(lib.Database()->Type(), QStringLiteral("CONNECTIONSTRING"));
        QVERIFY2(lib.LastSyncError().contains(QLatin1String("\"DRIVER\"")), qPrintable(lib.LastSyncError()));
        QVERIFY(!Loaded());
    }

    // The user's own data source, naming a driver by a name or by its library,
    // opens through a connection string that names it. Last: the one place the
    // marker library is loaded, which shows the marker would have told.
    void usersOwnDataSourceWorks()
    {
        const QString db = Env.Dir.filePath(QStringLiteral("own.db"));
        {
            QSqlDatabase s = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
            s.setDatabaseName(db);
            QVERIFY(s.open());
            QVERIFY(QSqlQuery(s).exec(QStringLiteral("CREATE TABLE orders (id INTEGER PRIMARY KEY)")));
            s.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("own"));
        WriteFileBytes(qEnvironmentVariable("ODBCINI"),
                       ("[vbx_own]\nDriver=SQLite3\nDatabase=" + db + "\n\n[vbx_marker]\nDriver=" + MarkerLibrary + "\n").toUtf8());
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.ConnectionString = QStringLiteral("DSN=vbx_own");
        KXP lib;
        lib.NewProject(QStringLiteral("own"));
        QVERIFY2(lib.Connect(c), qPrintable(lib.LastError));
        QVERIFY(lib.Database()->Table(QStringLiteral("orders")));
        QVERIFY(!Loaded());

        // The user's own source may name a library: the driver manager loads it.
        c.ConnectionString = QStringLiteral("DSN=vbx_marker");
        TDbOpenParams p;
        QString error;
        QVERIFY2(ParamsFromConnection(c, p, error), qPrintable(error));
        TDbHandle h;
        QVERIFY(!OpenDatabase(p, h, error));
        QVERIFY2(Loaded(), qPrintable(error));
    }
};

VBX_TEST_MAIN(TestOdbcDriverPath)
#include "tst_odbcdriverpath.moc"
