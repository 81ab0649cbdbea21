// A database password goes only to the endpoint it was typed for. Project A's
// psqlODBC connection string reaches the PostgreSQL test server and its prompt is
// answered; project B, a different file whose connection has the same name and
// user but whose string names a loopback stand-in that asks for a cleartext
// password, must ask again, naming the stand-in, and the stand-in must receive
// nothing when the prompt is cancelled.
#include "testmain.h"
#include "widgets/DesktopDialogService.h"
#include "testpgstandin.h"
#include "testservers.h"
#include "testsupport_dbtab.h"
#include "database/DbTabLogic.h"
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>

using namespace DbTabTest;

namespace {
const QString PgSchema = QStringLiteral("vbx_passwords_fx");
}

class TestPasswordsDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.PasswordAnswers.clear();
    }

    void standInAsksForAPassword()
    {
        // The stand-in itself: a client that sends a password is recorded.
        TPgCleartextStandIn standIn;
        QVERIFY(standIn.Port() > 0);
        TDbOpenParams p;
        p.Engine = TDbEngine::PostgreSQL;
        p.Server = QStringLiteral("127.0.0.1");
        p.Port = QString::number(standIn.Port());
        p.User = QStringLiteral("someone");
        p.Password = QStringLiteral("probe-pw");
        p.Database = QStringLiteral("shop");
        p.SslMode = QStringLiteral("Disable");
        TDbHandle h;
        QString error;
        QVERIFY(!OpenDatabase(p, h, error));
        QVERIFY(standIn.PasswordReceived());
        QCOMPARE(standIn.LastPassword(), QByteArray("probe-pw", 9));
    }

    void anotherServerAsksAgain()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QString error;
        QVERIFY2(MakePgFixtureSchema(PgSchema, error), qPrintable(error));
        const QString password = EnvVar("VBX_PG_PASSWORD");
        TPgCleartextStandIn standIn;
        QVERIFY(standIn.Port() > 0);
        QTemporaryDir dir;
        const QString fileA = dir.filePath(QStringLiteral("a.kxz")), fileB = dir.filePath(QStringLiteral("b.kxz"));
        QVERIFY2(MakeConnStrProject(fileA, PgOdbcString(), password, PgSchema, QString(), error), qPrintable(error));
        QVERIFY2(MakeConnStrProject(fileB, PgOdbcString(QStringLiteral("127.0.0.1"), standIn.Port()), QString(), PgSchema,
                                    QString(), error),
                 qPrintable(error));

        TMainWindowHarness h;
        // Project A: the prompt is answered and the synchronisation on open uses it.
        Env.Dialogs.AnswerPassword(password);
        QVERIFY(h.Form->Project()->OpenProjFile(fileA, true));
        QCOMPARE(Env.Dialogs.PasswordRequests.size(), 1);
        QCOMPARE(h.App()->LastSyncError(), QString());
        QCOMPARE(h.App()->Database()->Password(), password);

        // Project B: same name and user, another server. The prompt comes and
        // names the stand-in; cancelled, nothing reaches it.
        Env.Dialogs.Clear();
        Env.Dialogs.PasswordAnswers.clear();
        Env.Dialogs.MessageAnswers.clear();
        h.Form->Project()->OpenProjFile(fileB, true);
        QVERIFY2(!Env.Dialogs.PasswordRequests.isEmpty(), "no password prompt for another server");
        const QString where = QStringLiteral("127.0.0.1:%1").arg(standIn.Port());
        QVERIFY2(Env.Dialogs.PasswordRequests.first().Text.contains(where), qPrintable(Env.Dialogs.PasswordRequests.first().Text));
        QVERIFY2(Env.Dialogs.PasswordRequests.first().Text.contains(EnvVar("VBX_PG_USER")),
                 qPrintable(Env.Dialogs.PasswordRequests.first().Text));
        QVERIFY(!standIn.PasswordReceived());
        QCOMPARE(h.App()->Database() ? h.App()->Database()->Password() : QString(), QString());

        // A reopened A still needs no prompt: its own endpoint's password is kept.
        Env.Dialogs.Clear();
        QVERIFY(h.Form->Project()->OpenProjFile(fileA, true));
        QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
        QCOMPARE(h.App()->LastSyncError(), QString());
        QVERIFY(!standIn.PasswordReceived());
    }

    // The same through the real password box, closed with Cancel by a timed click.
    void realPromptCancelled()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QString error;
        QVERIFY2(MakePgFixtureSchema(PgSchema, error), qPrintable(error));
        const QString password = EnvVar("VBX_PG_PASSWORD");
        TPgCleartextStandIn standIn;
        QTemporaryDir dir;
        const QString fileA = dir.filePath(QStringLiteral("a.kxz")), fileB = dir.filePath(QStringLiteral("b.kxz"));
        QVERIFY2(MakeConnStrProject(fileA, PgOdbcString(), password, PgSchema, QString(), error), qPrintable(error));
        QVERIFY2(MakeConnStrProject(fileB, PgOdbcString(QStringLiteral("127.0.0.1"), standIn.Port()), QString(), PgSchema,
                                    QString(), error),
                 qPrintable(error));
        TMainWindowHarness h;
        Env.Dialogs.AnswerPassword(password);
        QVERIFY(h.Form->Project()->OpenProjFile(fileA, true));
        QCOMPARE(h.App()->LastSyncError(), QString());

        // The program's own boxes from here on: the password box is cancelled with a
        // click, any box after it closed.
        TDesktopDialogService desktop;
        TDialogService::Install(&desktop);
        QString seen;
        bool clicked = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
            auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            if (qobject_cast<QInputDialog *>(modal) && !clicked) {
                for (QLabel *l : modal->findChildren<QLabel *>())
                    seen += l->text() + QLatin1Char('\n');
                if (auto *box = modal->findChild<QDialogButtonBox *>())
                    if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel)) {
                        clicked = true;
                        QTest::mouseClick(cancel, Qt::LeftButton);
                        return;
                    }
            }
            modal->reject();
        });
        closer.start(20);
        h.Form->Project()->OpenProjFile(fileB, true);
        closer.stop();
        TDialogService::Install(&Env.Dialogs);
        QVERIFY2(clicked, "no password box came");
        QVERIFY2(seen.contains(QStringLiteral("127.0.0.1:%1").arg(standIn.Port())), qPrintable(seen));
        QVERIFY(!standIn.PasswordReceived());
    }
};

VBX_TEST_MAIN(TestPasswordsDb)
#include "tst_passwords_db.moc"
