// Database passwords in the desktop keyring, run under a private session bus with
// an unlocked keyring of its own (tests/with_keyring.sh): a password is kept under
// the endpoint it was typed for, so a new project saved under a name (which gives
// it a new id), and a copy of it, open and synchronise in the next run without a
// prompt, while a project naming another endpoint still asks; a login that needs
// no password is never asked for one; no file the program wrote holds the
// password. Without a bus the keyring says so once and the program asks as before.
#include "testmain.h"
#include "testpgstandin.h"
#include "testservers.h"
#include "testsupport_dbtab.h"
#include "core/Keyring.h"
#include "core/PasswordVault.h"
#include "database/DbTabLogic.h"
#include "genlib/DbConnect.h"
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>

using namespace DbTabTest;

namespace {
const QString PgSchema = QStringLiteral("vbx_keyring_fx");

// Every file below Folder whose bytes hold Text.
QStringList FilesHolding(const QString &Folder, const QByteArray &Text)
{
    QStringList found;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(Text))
            found << f.fileName();
    }
    return found;
}
}

class TestPasswordsKeyring : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    void MakePgFixture()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QString error;
        QVERIFY2(MakePgFixtureSchema(PgSchema, error), qPrintable(error));
    }

private slots:
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.PasswordAnswers.clear();
    }

    void keyringKeepsAndForgets()
    {
        TKeyring keyring;
        const QString key = TKeyring::EntryKey(QStringLiteral("PG\x1fhost"));
        QVERIFY2(keyring.Write(key, QStringLiteral("kr-Secret-1")), qPrintable(keyring.LastError));
        QString password;
        QVERIFY(keyring.Read(key, password));
        QCOMPARE(password, QStringLiteral("kr-Secret-1"));
        QVERIFY(keyring.Remove(key));
        QVERIFY(!keyring.Read(key, password));
        QVERIFY(keyring.Available());
        QVERIFY(!keyring.TakeUnavailableNotice());
    }

    void withoutBusTheKeyringSaysSoOnce()
    {
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS"), runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
        TKeyring keyring;
        QString password;
        const bool read = keyring.Read(QStringLiteral("k"), password);
        const bool written = keyring.Write(QStringLiteral("k"), QStringLiteral("x"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        qputenv("XDG_RUNTIME_DIR", runtime);
        QVERIFY(!read && !written);
        QVERIFY(!keyring.Available());
        QVERIFY(keyring.TakeUnavailableNotice());
        QVERIFY(!keyring.TakeUnavailableNotice());
    }

    // A new project: the password typed on the Database tab, Connect, Save As
    // (a new project id), Save As again (a copy with an id of its own). Each file
    // opens and synchronises in a new run without a prompt.
    void secondRunConnectsWithoutPrompt()
    {
        MakePgFixture();
        const QByteArray password = EnvVar("VBX_PG_PASSWORD").toUtf8();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pg.kxz")), copy = dir.filePath(QStringLiteral("pgcopy.kxz"));
        QStringList ids;
        {
            TMainWindowHarness h;
            h.App()->SetConfigFolder(dir.filePath(QStringLiteral("config")));
            FillPgTab(h, EnvVar("VBX_PG_PASSWORD"), PgSchema);
            h.Tab()->BtnConnect->click();
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            h.App()->Project()->setAutoSynchronize(true);
            ids << h.App()->Project()->ProjID();
            for (const QString &target : {file, copy}) {
                Env.Dialogs.FileAnswers << target;
                h.Form->Project()->FileSaveAs();
                QVERIFY(QFileInfo::exists(target));
                ids << h.App()->Project()->ProjID();
            }
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3);   // each save as another project
        }
        for (const QString &opened : {file, copy}) {
            // A new run (an empty vault) opens and synchronises with the keyring's password.
            TMainWindowHarness h;
            h.App()->SetConfigFolder(dir.filePath(QStringLiteral("config")));
            Env.Dialogs.Clear();
            QVERIFY(h.Form->Project()->OpenProjFile(opened, true));
            QVERIFY2(Env.Dialogs.PasswordRequests.isEmpty(), qPrintable(opened));
            QCOMPARE(h.App()->LastSyncError(), QString());
            QCOMPARE(h.App()->Database()->Password(), QString::fromUtf8(password));
            QVERIFY(h.Model()->rowCount() > 0);
        }
        {
            TMainWindowHarness h;
            QVERIFY(h.Form->Project()->OpenProjFile(file, true));
            const QString entry = TKeyring::EntryKey(PasswordVaultKey(*h.App()->Database()));
            QString kept;
            QVERIFY(h.Context.Keyring.Read(entry, kept));

            // The database replaced by another: the endpoint's password stays for
            // every other project that names it.
            const QString other = dir.filePath(QStringLiteral("other.db"));
            QString error;
            QVERIFY2(MakeSQLite(other, FixtureSql(), error), qPrintable(error));
            h.SelectType(QStringLiteral("SQLite"));
            h.Tab()->FileOpenEdit->setEditText(other);
            Env.Dialogs.Answer(mrOk);
            h.Tab()->BtnConnect->click();
            QCOMPARE(h.App()->Database()->Type().toUpper(), QStringLiteral("SQLITE"));
            QVERIFY(h.Context.Keyring.Read(entry, kept));
            QVERIFY(h.Form->Project()->SaveProjectTo(file));
        }
        // No file the program wrote holds the password.
        TSettingsStore::Instance().Sync();
        QCOMPARE(FilesHolding(dir.path(), password), QStringList());
        QCOMPARE(FilesHolding(Env.Dir.path(), password), QStringList());
    }

    // A login the server lets in without a password (trust, through the test
    // server's local socket) is never asked for one: not on Connect, not when the
    // saved project opens and synchronises in the next run.
    void trustLoginNeverPrompted()
    {
        MakePgFixture();
        REQUIRE_SERVER("VBX_PG_SOCKET");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("trust.kxz"));
        {
            TMainWindowHarness h;
            FillPgTab(h, QString(), PgSchema);
            h.Tab()->cbDbServer->setEditText(EnvVar("VBX_PG_SOCKET"));
            h.Tab()->BtnConnect->click();
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
            QVERIFY(h.App()->Database());
            h.App()->Project()->setAutoSynchronize(true);
            Env.Dialogs.FileAnswers << file;
            h.Form->Project()->FileSaveAs();
            QVERIFY(QFileInfo::exists(file));
        }
        for (int run = 0; run < 2; ++run) {
            TMainWindowHarness h;
            Env.Dialogs.Clear();
            QVERIFY(h.Form->Project()->OpenProjFile(file, true));
            QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
            QCOMPARE(h.App()->LastSyncError(), QString());
            QVERIFY(h.Model()->rowCount() > 0);
        }
    }

    // A project that carries another project's id, a connection of the same name
    // and user, and a string naming another server: the keyring's password of the
    // first is not given to it; it asks, and the server it names receives nothing.
    void anotherEndpointAsks()
    {
        MakePgFixture();
        const QString password = EnvVar("VBX_PG_PASSWORD");
        const QString id = QStringLiteral("{6d1f3a52-0b7e-4c44-9a51-victim000001}");
        TPgCleartextStandIn standIn;
        QVERIFY(standIn.Port() > 0);
        QTemporaryDir dir;
        const QString fileA = dir.filePath(QStringLiteral("a.kxz")), fileB = dir.filePath(QStringLiteral("b.kxz"));
        QString error;
        QVERIFY2(MakeConnStrProject(fileA, PgOdbcString(), password, PgSchema, id, error), qPrintable(error));
        QVERIFY2(MakeConnStrProject(fileB, PgOdbcString(QStringLiteral("127.0.0.1"), standIn.Port()), QString(), PgSchema, id, error),
                 qPrintable(error));
        // The first run: A's prompt answered; its synchronisation keeps the password.
        {
            TMainWindowHarness h;
            Env.Dialogs.AnswerPassword(password);
            QVERIFY(h.Form->Project()->OpenProjFile(fileA, true));
            QCOMPARE(h.App()->Project()->ProjID(), id);
            QCOMPARE(h.App()->LastSyncError(), QString());
            QString kept;
            QVERIFY(h.Context.Keyring.Read(TKeyring::EntryKey(PasswordVaultKey(*h.App()->Database())), kept));
            QCOMPARE(kept, password);
        }
        // The next run opens B first: a prompt, cancelled; nothing reaches the stand-in.
        {
            TMainWindowHarness h;
            Env.Dialogs.Clear();
            Env.Dialogs.PasswordAnswers.clear();
            h.Form->Project()->OpenProjFile(fileB, true);
            QCOMPARE(h.App()->Project()->ProjID(), id);
            QVERIFY2(!Env.Dialogs.PasswordRequests.isEmpty(), "no password prompt for another server");
            QVERIFY2(Env.Dialogs.PasswordRequests.first().Text.contains(QStringLiteral("127.0.0.1:%1").arg(standIn.Port())),
                     qPrintable(Env.Dialogs.PasswordRequests.first().Text));
            QVERIFY(!standIn.PasswordReceived());
        }
        // A still opens from the keyring without a prompt.
        {
            TMainWindowHarness h;
            Env.Dialogs.Clear();
            QVERIFY(h.Form->Project()->OpenProjFile(fileA, true));
            QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
            QCOMPARE(h.App()->LastSyncError(), QString());
        }
        QVERIFY(!standIn.PasswordReceived());
    }
};

VBX_TEST_MAIN(TestPasswordsKeyring)
#include "tst_passwords_keyring.moc"
