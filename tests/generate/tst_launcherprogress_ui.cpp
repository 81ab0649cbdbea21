// The generation console's progress on the desktop's launcher entry, seen by a
// listener on a private session bus of this test's own: the progress marker of a
// console line moves it, 100 % and SetNoProgress hide it, and repeated values
// are not sent again.
#include "testmain.h"
#include "generate/LauncherProgress.h"
#include "generate/ProcessRunner.h"
#include "generate/ProgressForm.h"
#include <QDBusConnection>
#include <QProcess>
#include <QVariantMap>

class TLauncherListener : public QObject {
    Q_OBJECT
public:
    struct TUpdate {
        QString Uri;
        double Progress;
        bool Visible;
    };
    QList<TUpdate> Updates;

public slots:
    void Update(const QString &Uri, const QVariantMap &Properties)
    {
        Updates.append({Uri, Properties.value(QStringLiteral("progress")).toDouble(),
                        Properties.value(QStringLiteral("progress-visible")).toBool()});
    }
};

class TestLauncherProgress : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QProcess Daemon;
    QString Address;

private slots:
    void initTestCase()
    {
        // A session bus of this test only.
        Daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!Daemon.waitForStarted())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(Daemon.waitForReadyRead(10000));
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
        QVERIFY(!Address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
    }

    void cleanupTestCase()
    {
        if (Daemon.state() != QProcess::NotRunning) {
            Daemon.terminate();
            Daemon.waitForFinished(5000);
        }
    }

    void consoleProgressReachesTheLauncher()
    {
        QDBusConnection listenerBus = QDBusConnection::connectToBus(Address, QStringLiteral("launcher-listener"));
        QVERIFY(listenerBus.isConnected());
        TLauncherListener listener;
        QVERIFY(listenerBus.connect(QString(), QString(), QString::fromLatin1(TLauncherProgress::Interface), QStringLiteral("Update"),
                                    &listener, SLOT(Update(QString, QVariantMap))));

        // The program's own sender uses the session bus, which is the private one here.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        TProgressForm console;
        TLauncherProgress launcher;
        launcher.Follow(&console);
        console.show();

        console.AddMessageToConsole(QStringLiteral("\x1b[32m42%\x1b[0m Generating pages"), ftNormal);
        QTRY_COMPARE(listener.Updates.size(), 1);
        QCOMPARE(listener.Updates.at(0).Uri, QStringLiteral("application://velobrix.desktop"));
        QCOMPARE(listener.Updates.at(0).Progress, 0.42);
        QVERIFY(listener.Updates.at(0).Visible);
        QVERIFY(launcher.Shown());

        // The same value again sends nothing; a new one does.
        console.SetProgress(42);
        console.SetProgress(57);
        QTRY_COMPARE(listener.Updates.size(), 2);   // 42 was not sent twice
        QCOMPARE(listener.Updates.at(1).Progress, 0.57);

        // 100 % ends the progress on the launcher.
        console.SetProgress(100);
        QTRY_COMPARE(listener.Updates.size(), 3);
        QVERIFY(!listener.Updates.at(2).Visible);
        QVERIFY(!launcher.Shown());

        // A cleared progress is cleared once.
        console.SetProgress(10);
        QTRY_COMPARE(listener.Updates.size(), 4);
        launcher.SetNoProgress();
        launcher.SetNoProgress();
        QTRY_COMPARE(listener.Updates.size(), 5);
        QVERIFY(!listener.Updates.at(4).Visible);
        QCOMPARE(listener.Updates.at(4).Progress, 0.0);
        // Signals arrive in order: the next one sent is the next one seen.
        console.SetProgress(20);
        QTRY_COMPARE(listener.Updates.size(), 6);
        QCOMPARE(listener.Updates.at(5).Progress, 0.2);
        console.close();
    }
};

VBX_TEST_MAIN(TestLauncherProgress)
#include "tst_launcherprogress_ui.moc"
