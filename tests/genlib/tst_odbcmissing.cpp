// Connecting through ODBC to what is not there: a data source that does not
// exist, one whose driver is not installed or whose driver library is gone, a
// connection string naming a driver that is not installed. The user reads which
// piece is missing, through the project's Connect and the data-access layer
// alike; a driver in place whose library fails keeps the driver manager's words.
#include "testmain.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/OdbcApi.h"
#include <QDir>

class TestOdbcMissing : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void initTestCase()
    {
        if (!OdbcAvailable())
            QSKIP("unixODBC is not installed");
        // The driver manager reads these once per process: they are set before any call.
        const QString sys = Env.Dir.filePath(QStringLiteral("sys"));
        QVERIFY(QDir().mkpath(sys));
        WriteFileBytes(sys + QStringLiteral("/odbcinst.ini"),
                       "[Gone Library Driver]\nDriver=/nonexistent/libvbxgone.so\n");
        WriteFileBytes(sys + QStringLiteral("/odbc.ini"),
                       "[vbx_no_driver]\nDriver=Firebird Classic\nDatabase=/tmp/shop.fdb\n\n"
                       "[vbx_gone_path]\nDriver=/nonexistent/libvbxpath.so\nDatabase=shop\n\n"
                       "[vbx_gone_library]\nDriver=Gone Library Driver\nDatabase=shop\n");
        const QString user = Env.Dir.filePath(QStringLiteral("user.odbc.ini"));
        WriteFileBytes(user, "");
        qputenv("ODBCSYSINI", sys.toLocal8Bit());
        qputenv("ODBCINI", user.toLocal8Bit());
    }

    void missingPieceIsNamed_data()
    {
        QTest::addColumn<QString>("type");         // the project's database type
        QTest::addColumn<QString>("source");       // data source or connection string
        QTest::addColumn<QString>("expected");     // the message, or "" for the driver manager's own
        QTest::addColumn<QString>("managerText");  // part of the driver manager's message when its own is kept
        QTest::newRow("no such data source") << "ODBC" << "vbx_nowhere"
                                             << "The ODBC data source \"vbx_nowhere\" does not exist." << "";
        QTest::newRow("no such data source in a connection string")
            << "CONNECTIONSTRING" << "DSN=vbx_nowhere;Database=shop"
            << "The ODBC data source \"vbx_nowhere\" does not exist." << "";
        QTest::newRow("data source with a driver not installed")
            << "ODBC" << "vbx_no_driver"
            << "The ODBC data source \"vbx_no_driver\" uses the driver \"Firebird Classic\", which is not installed." << "";
        QTest::newRow("data source with a library path that is gone")
            << "ODBC" << "vbx_gone_path"
            << "The ODBC data source \"vbx_gone_path\" uses the driver library \"/nonexistent/libvbxpath.so\", which does not exist."
            << "";
        QTest::newRow("connection string with a driver not installed")
            << "CONNECTIONSTRING" << "DRIVER={Firebird Classic};Database=/tmp/shop.fdb"
            << "The ODBC driver \"Firebird Classic\" is not installed." << "";
        QTest::newRow("connection string with a library path that is gone")
            << "CONNECTIONSTRING" << "DRIVER=/nonexistent/libvbxpath.so;Database=shop"
            << "The connection string names the driver library \"/nonexistent/libvbxpath.so\" under the key \"DRIVER\"" << "";
        QTest::newRow("installed driver whose library fails")
            << "ODBC" << "vbx_gone_library" << "" << "libvbxgone.so";
    }

    void missingPieceIsNamed()
    {
        QFETCH(QString, type);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QFETCH(QString, managerText);
        TKXPConnection c;
        c.Type = type;
        if (type == QLatin1String("ODBC"))
            c.Name = source;
        else
            c.ConnectionString = source;
        c.User = QStringLiteral("shop");
        c.Password = QStringLiteral("secret");

        // The project's Connect reads the catalog through the driver manager.
        KXP lib;
        lib.NewProject(QStringLiteral("shop"));
        QVERIFY(!lib.Connect(c));
        // The data-access layer opens the same source through Qt's driver.
        TDbOpenParams p;
        QString paramsError;
        QVERIFY2(ParamsFromConnection(c, p, paramsError), qPrintable(paramsError));
        TDbHandle h;
        QString openError;
        QVERIFY(!OpenDatabase(p, h, openError));

        for (const QString &error : {lib.LastError, openError}) {
            if (expected.isEmpty()) {
                QVERIFY2(error.contains(managerText), qPrintable(error));
                QVERIFY2(!error.contains(QLatin1String("not installed")) && !error.contains(QLatin1String("does not exist")),
                         qPrintable(error));
            } else {
                QVERIFY2(error.contains(expected), qPrintable(error));
            }
            QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        }
    }
};

VBX_TEST_MAIN(TestOdbcMissing)
#include "tst_odbcmissing.moc"
