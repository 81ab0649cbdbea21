// The Database tab against the test servers: schema, database-name and data-source
// lists from the real catalogs, connecting to PostgreSQL and MariaDB, the driver's
// own message for a wrong password, and a reopened server project that asks for
// its password (the project file never holds it).
#include "testmain.h"
#include "testconnections.h"
#include "testsupport_dbtab.h"
#include "core/SettingsStore.h"
#include "database/DbTabLogic.h"
#include "genlib/DbConnect.h"
#include <QLineEdit>
#include <QPushButton>

using namespace DbTabTest;

namespace {

// This suite's own objects on the shared servers.
const QString PgSchema = QStringLiteral("vbx_dbtab_fx");
// mariaDbListAndConnect drops and recreates this database and leaves it on the server afterwards,
// so nothing worth keeping may live under this name.
const QString MyDatabase = QStringLiteral("vbx_test_dbtab");

// The MariaDB test server's account, no database chosen.
TDbOpenParams MyServerParams()
{
    // Server, port, user and password come from the shared test parameters; the callers also copy
    // them from here into the tab's fields.
    TDbOpenParams p = TestOpenParams(TDbEngine::MySQL, QString());
    // The callers drop and create databases over this connection, so it must not depend on one
    // being there. Their SQL therefore qualifies each table and view with its database name.
    p.Database.clear();
    return p;
}

// Opens its own connection, apart from the one the window under test makes, and runs the
// statements in list order. If the open fails, no statement runs and Error says why; otherwise the
// result is that of RunAll.
bool Run(const TDbOpenParams &P, const QStringList &Sql, QString &Error)
{
    TDbHandle h;
    if (!OpenDatabase(P, h, Error))
        return false;
    return RunAll(h.Database(), Sql, Error);
}

} // namespace

// Qt Test runs the private slots as tests, with init before each one; the helpers above them are
// plain private methods so that they are not taken for tests. Env is shared by the whole class and
// records the dialogs and holds their prepared answers, while each test makes its own
// TMainWindowHarness. A second harness in the same test stands for a new run of the program.
class TestDbTabDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Builds the schema whose tables and view PgTree lists, so a change to the fixture needs the
    // same change there.
    void MakePgFixture()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QString error;
        QVERIFY2(MakePgFixtureSchema(PgSchema, error), qPrintable(error));
    }

    // The tree as TreeDump writes it after a connect to PgSchema: two spaces for each level, with
    // the database at the root. A star marks a primary key column, so "id*" stands under the table
    // customers but plain "id" under the view customer_names. The empty groups belong to the
    // expected result too.
    QStringList PgTree() const
    {
        return {EnvVar("VBX_PG_DB"), "  Tables", "    customers", "      id*", "      name", "      code", "      born",
                "    Order Details", "      order_id*", "      line_no*", "      Unit Price", "  Views",
                "    customer_names", "      id", "      name", "  Custom Views", "  Reports", "  Custom Files",
                "  Linked Tables"};
    }

    // Returns the entries in the order the box shows them, which the sort check in postgresLists
    // relies on. The text in the edit field is separate and has to be checked through currentText.
    static QStringList Items(const QComboBox *Box)
    {
        QStringList items;
        for (int i = 0; i < Box->count(); ++i)
            items << Box->itemText(i);
        return items;
    }

private slots:
    void init()
    {
        // Settings are emptied so that a server remembered by one test cannot satisfy, or spoil,
        // the ServerMRUList checks of another.
        Env.ResetSettings();
        Env.Dialogs.Clear();
        // Answers prepared but not used by one test would otherwise reply to a dialog of the next
        // and hide that it appeared.
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.PasswordAnswers.clear();
    }

    void postgresLists()
    {
        MakePgFixture();
        TMainWindowHarness h;
        // The schema field starts with a text that is no real choice, so the check further down
        // can tell that loading the list emptied it.
        FillPgTab(h, EnvVar("VBX_PG_PASSWORD"), QStringLiteral("typed"));
        TDatabaseTab *t = h.Tab();
        // Opening the popup is what loads the list from the server; it is closed at once because
        // the test needs just the entries.
        t->cbSchema->showPopup();
        t->cbSchema->hidePopup();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        const QStringList schemas = Items(t->cbSchema);
        QVERIFY2(schemas.contains(PgSchema) && schemas.contains(QStringLiteral("public")), qPrintable(schemas.join(',')));
        // PostgreSQL's own schemas, such as pg_catalog and information_schema, must not be offered
        // to the user.
        for (const QString &s : schemas)
            QVERIFY2(!s.startsWith(QLatin1String("pg_")) && s != QLatin1String("information_schema"), qPrintable(s));
        QStringList sorted = schemas;
        // QString's plain comparison goes by character code, so upper-case names come before
        // lower-case ones. The list has to arrive in that same order, not in a locale's.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(schemas, sorted);
        QVERIFY(t->cbSchema->currentText().isEmpty());   // the PostgreSQL list empties the typed schema

        t->cbDbName->showPopup();
        t->cbDbName->hidePopup();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QVERIFY2(Items(t->cbDbName).contains(EnvVar("VBX_PG_DB")), qPrintable(Items(t->cbDbName).join(',')));
        // Unlike the schema field, the database field still holds its name after its list was
        // loaded.
        QCOMPARE(t->cbDbName->currentText(), EnvVar("VBX_PG_DB"));

        // A wrong password shows the server's own message and leaves the list empty.
        t->edPWD->setText(QStringLiteral("wrong-password"));
        // The list filled a moment ago must not be reused: the popup asks the server again with
        // the password now in the field, and a refusal takes the old entries away.
        t->cbSchema->showPopup();
        t->cbSchema->hidePopup();
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QVERIFY2(Env.Dialogs.Texts().first().contains(QLatin1String("password authentication failed")),
                 qPrintable(Env.Dialogs.Texts().first()));
        QCOMPARE(t->cbSchema->count(), 0);
        t->cbDbName->showPopup();
        t->cbDbName->hidePopup();
        // The messages add up, since nothing clears them in between: one for the schema list, a
        // second for the database list.
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY2(Env.Dialogs.Texts().last().contains(QLatin1String("password authentication failed")),
                 qPrintable(Env.Dialogs.Texts().last()));
        QCOMPARE(t->cbDbName->count(), 0);
    }

    void postgresConnect()
    {
        MakePgFixture();
        TMainWindowHarness h;
        FillPgTab(h, EnvVar("VBX_PG_PASSWORD"), PgSchema);
        // With no database connected yet, the click goes straight through; the empty message list
        // below shows that no question came first.
        h.Tab()->BtnConnect->click();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(TreeDump(h.Model()), PgTree());
        QCOMPARE(h.Form->StatusText(0), EnvVar("VBX_PG_DB"));
        KXPDatabase *db = h.App()->Database();
        QCOMPARE(db->PostgreSqlSchema(), PgSchema);
        QCOMPARE(db->Host(), EnvVar("VBX_PG_HOST"));
        QCOMPARE(db->Port(), EnvVar("VBX_PG_PORT").toInt());
        // The password is kept apart from the connection string, so code that shows or stores the
        // string does not carry the password along. Password() still has to return it.
        QVERIFY(!db->ConnectionString().contains(EnvVar("VBX_PG_PASSWORD")));
        QCOMPARE(db->Password(), EnvVar("VBX_PG_PASSWORD"));
        // The list was empty after init, so the exact comparison shows that one connect adds the
        // host once.
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("ServerMRUList")), QStringList{EnvVar("VBX_PG_HOST")});
    }

    void wrongPassword()
    {
        MakePgFixture();
        TMainWindowHarness h;
        // First connect: nothing to keep, the project stays without a database.
        FillPgTab(h, QStringLiteral("wrong-password"), PgSchema);
        h.Tab()->BtnConnect->click();
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QVERIFY2(Env.Dialogs.Texts().first().contains(QLatin1String("password authentication failed")),
                 qPrintable(Env.Dialogs.Texts().first()));
        // The driver's text is shown to the user, so it must not repeat the password that was
        // typed.
        QVERIFY(!Env.Dialogs.Texts().first().contains(QLatin1String("wrong-password")));
        // From here on the checks cover what a failed first connect could leave half done: a
        // database in the project, a display name, status texts, tree nodes.
        QCOMPARE(h.App()->DatabaseCount(), 0);
        QVERIFY(h.Context.ConnectionDisplayName.isEmpty());
        QVERIFY(h.Form->StatusText(0).isEmpty());
        QVERIFY(h.Form->StatusText(3).isEmpty());
        QCOMPARE(h.Model()->rowCount(), 0);
        // A server is remembered after a successful connect, not after a mere attempt.
        QVERIFY(TSettingsStore::Instance().ReadList(QStringLiteral("ServerMRUList")).isEmpty());

        // Connected: a reconnect with a wrong password keeps the database and its settings.
        Env.Dialogs.Clear();
        FillPgTab(h, EnvVar("VBX_PG_PASSWORD"), PgSchema);
        h.Tab()->BtnConnect->click();
        QCOMPARE(TreeDump(h.Model()), PgTree());
        // The caption is changed in the project alone and is unknown to the server. If the failed
        // reconnect rebuilt the tables from the catalog, "Kunden" would be gone.
        h.App()->Database()->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Kunden"));
        h.Tab()->edPWD->setText(QStringLiteral("wrong-password"));
        // Connecting over an existing database asks first; the answer has to be queued before the
        // click, because the question comes up inside it.
        Env.Dialogs.Answer(mrOk);
        h.Tab()->BtnConnect->click();
        // Two messages: the question about connecting again, then the driver's error.
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY(Env.Dialogs.Texts().last().contains(QLatin1String("password authentication failed")));
        QCOMPARE(TreeDump(h.Model()), PgTree());
        QCOMPARE(h.App()->Database()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Kunden"));
        // The database keeps the password that worked, although the field now holds the wrong one.
        QCOMPARE(h.App()->Database()->Password(), EnvVar("VBX_PG_PASSWORD"));
        QCOMPARE(h.Form->StatusText(0), EnvVar("VBX_PG_DB"));
    }

    void reopenAsksForThePassword()
    {
        MakePgFixture();
        const QString password = EnvVar("VBX_PG_PASSWORD");
        // Declared outside the blocks so that the project file and the config folder outlive each
        // window and serve all three runs.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("pg.kxz"));
        const QString config = dir.filePath(QStringLiteral("config"));
        {
            // The block ends the first run: its window is gone before the files are searched and
            // before the next run starts.
            TMainWindowHarness h;
            h.App()->SetConfigFolder(config);
            FillPgTab(h, password, PgSchema);
            h.Tab()->BtnConnect->click();
            QCOMPARE(TreeDump(h.Model()), PgTree());
            // A mark that exists in the project file alone; finding it in the second run proves
            // that the tables came from the file.
            h.App()->Database()->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Kunden"));
            QVERIFY(h.Form->Project()->SaveProjectTo(file));

            // Within the run the password is known: reopening asks nothing.
            QVERIFY(h.Form->Project()->CloseProj(false));
            QVERIFY(h.Form->Project()->OpenProjFile(file, false));
            QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
            QCOMPARE(h.App()->Database()->Password(), password);
            QCOMPARE(TreeDump(h.Model()), PgTree());
        }
        // Settings still held in memory have to reach the disk first, or the search below would
        // read an outdated file.
        TSettingsStore::Instance().Sync();
        // Both files are searched as raw bytes for the password in UTF-8, whatever entry it might
        // stand in.
        for (const QString &f : {file, TSettingsStore::Instance().FileName()}) {
            QFile in(f);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY2(!in.readAll().contains(password.toUtf8()), qPrintable(f));
        }

        // A new run: the server wants the password; it is asked for once.
        {
            TMainWindowHarness h;
            h.App()->SetConfigFolder(config);
            // Queued before the project is opened, since the prompt appears during OpenProjFile.
            Env.Dialogs.AnswerPassword(password);
            QVERIFY(h.Form->Project()->OpenProjFile(file, false));
            QCOMPARE(Env.Dialogs.PasswordRequests.size(), 1);
            // The prompt names the user, so that whoever answers knows which account's password is
            // wanted.
            QVERIFY2(Env.Dialogs.PasswordRequests.first().Text.contains(EnvVar("VBX_PG_USER")),
                     qPrintable(Env.Dialogs.PasswordRequests.first().Text));
            QCOMPARE(TreeDump(h.Model()), PgTree());
            QCOMPARE(h.App()->Database()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Kunden"));
            QCOMPARE(h.App()->Database()->Password(), password);
            // Opening the project also fills the tab, including the password just given at the
            // prompt, so the connect below can use the fields untouched.
            QCOMPARE(h.Tab()->cbDbType->currentText(), QStringLiteral("PostgreSQL"));
            QCOMPARE(h.Tab()->edPWD->text(), password);
            QCOMPARE(h.Tab()->cbSchema->currentText(), PgSchema);
            QCOMPARE(h.Form->StatusText(0), EnvVar("VBX_PG_DB"));
            // The password works: the server's schema loads again for one table.
            QVERIFY2(h.App()->LoadTable(QStringLiteral("customers")), qPrintable(h.App()->LastError));
            // And a connect with the tab's fields as they were filled.
            Env.Dialogs.Clear();
            Env.Dialogs.Answer(mrOk);
            h.Tab()->BtnConnect->click();
            // Comparing the whole list shows that the question was the one message: the connect
            // itself brought no error.
            QCOMPARE(Env.Dialogs.Texts(), QStringList{DbTabText::ConnectAgain.arg(EnvVar("VBX_PG_DB"))});
            QCOMPARE(TreeDump(h.Model()), PgTree());
        }

        // A cancelled prompt still opens the project; the password stays unknown.
        {
            TMainWindowHarness h;
            h.App()->SetConfigFolder(config);
            // Clearing drops the request of the second run, so the count of one below belongs to
            // this opening. No password is queued this time, which makes the prompt count as
            // cancelled.
            Env.Dialogs.Clear();
            QVERIFY(h.Form->Project()->OpenProjFile(file, false));
            QCOMPARE(Env.Dialogs.PasswordRequests.size(), 1);
            // The tree is complete without a password, because it is built from the project file
            // and not from the server.
            QCOMPARE(TreeDump(h.Model()), PgTree());
            QVERIFY(h.App()->Database()->Password().isEmpty());
        }
    }

    void mariaDbListAndConnect()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        const TDbOpenParams p = MyServerParams();
        const QString db = QuoteIdentifier(TDbEngine::MySQL, MyDatabase);
        QString error;
        // The order matters: the drop removes what an earlier run left, and the view comes last
        // because it selects from items. The arg call replaces both %1 in the view's statement, so
        // the view and its table lie in the same database.
        QVERIFY2(Run(p, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db),
                         QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(db),
                         QStringLiteral("CREATE TABLE %1.items (sku VARCHAR(20) PRIMARY KEY, qty INT)").arg(db),
                         QStringLiteral("CREATE VIEW %1.big_items AS SELECT sku FROM %1.items WHERE qty > 10").arg(db)},
                     error),
                 qPrintable(error));

        TMainWindowHarness h;
        h.SelectType(QStringLiteral("MySQL"));
        TDatabaseTab *t = h.Tab();
        t->cbDbServer->setEditText(p.Server);
        t->edDbPort->setText(p.Port);
        t->edUID->setText(p.User);
        t->edPWD->setText(p.Password);
        t->cbDbName->showPopup();
        t->cbDbName->hidePopup();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QVERIFY2(Items(t->cbDbName).contains(MyDatabase), qPrintable(Items(t->cbDbName).join(',')));
        // The name is set after the list was loaded, so the connect does not depend on what
        // loading did to the field.
        t->cbDbName->setEditText(MyDatabase);
        t->BtnConnect->click();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        // The star stands at sku in the table, its primary key, but not at sku in the view, which
        // has no key.
        QCOMPARE(TreeDump(h.Model()), QStringList({MyDatabase, "  Tables", "    items", "      sku*", "      qty", "  Views",
                                                   "    big_items", "      sku", "  Custom Views", "  Reports",
                                                   "  Custom Files", "  Linked Tables"}));
        QVERIFY(!h.App()->Database()->ConnectionString().contains(p.Password));
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("ServerMRUList")), QStringList{p.Server});

        // A new run where the password prompt was cancelled: the password typed in
        // the tab is what Tools > Synchronize uses; nobody asks for it again.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("my.kxz"));
        QVERIFY(h.Form->Project()->SaveProjectTo(file));
        TMainWindowHarness again;
        // A config folder of its own keeps this second window, which lives beside the first, from
        // sharing the first one's files.
        again.App()->SetConfigFolder(dir.filePath(QStringLiteral("config")));
        Env.Dialogs.Clear();
        QVERIFY(again.Form->Project()->OpenProjFile(file, false));
        // The prompt came once and had no queued answer, so the project is open without a
        // password.
        QCOMPARE(Env.Dialogs.PasswordRequests.size(), 1);
        again.Tab()->TabDatabaseShow();
        again.Tab()->edPWD->setText(p.Password);
        // Forgets the prompt from opening, so that the check after the command sees just what the
        // synchronizing asked.
        Env.Dialogs.Clear();
        QVERIFY(again.Form->RunCommand(QStringLiteral("dxBarBtnSync")));
        QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
        // This text is the result of a comparison with the server, so the typed password did reach
        // the connection. An error would have put another text here.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"The database has not been altered."});
        QVERIFY(!again.App()->Database()->ConnectionString().contains(p.Password));
    }

    // An account without a password: the server lets it in without one, so it is
    // never asked for, not on Connect, not in a new run, also not when the library
    // opens the database again (compare, load).
    void emptyPasswordAccount()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        // These parameters belong to the account that creates and drops; the tab below gets the
        // account without a password, and just server and port from here.
        const TDbOpenParams p = MyServerParams();
        const QString dbName = QStringLiteral("vbx_test_dbtab_nopw");
        const QString account = QStringLiteral("vbx_dbtab_nopw");
        const QString db = QuoteIdentifier(TDbEngine::MySQL, dbName);
        QString error;
        // The user is dropped before it is created, because CREATE USER fails for a name that
        // exists. For the grant the name vbx_test_dbtab_nopw becomes vbx\_test\_dbtab\_nopw, so it
        // matches this one database. SELECT and SHOW VIEW suffice, as the tests with this account
        // just read.
        QVERIFY2(Run(p, {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(db),
                         QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(db),
                         QStringLiteral("CREATE TABLE %1.parts (id INT PRIMARY KEY, label VARCHAR(30))").arg(db),
                         QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(account),
                         QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY ''").arg(account),
                         // "_" is a wildcard in a grant's database name.
                         QStringLiteral("GRANT SELECT, SHOW VIEW ON %1.* TO '%2'@'%'")
                             .arg(QuoteIdentifier(TDbEngine::MySQL, QString(dbName).replace(QLatin1String("_"), QLatin1String("\\_"))), account)},
                     error),
                 qPrintable(error));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("nopw.kxz"));
        const QString config = dir.filePath(QStringLiteral("config"));
        {
            TMainWindowHarness h;
            h.App()->SetConfigFolder(config);
            h.SelectType(QStringLiteral("MySQL"));
            TDatabaseTab *t = h.Tab();
            t->cbDbServer->setEditText(p.Server);
            t->edDbPort->setText(p.Port);
            t->edUID->setText(account);
            // The empty field is the point of the test: it has to be taken as an empty password,
            // not as a missing one that must be asked for.
            t->edPWD->clear();
            t->cbDbName->setEditText(dbName);
            t->BtnConnect->click();
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QVERIFY(h.Form->Project()->SaveProjectTo(file));
        }
        // Covers both the connect and the saving of the project; it must stand before the Clear
        // below, which wipes the record.
        QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
        // A new run: nothing asked; the library's own connections (a table load,
        // two comparisons) ask nothing either.
        TMainWindowHarness h;
        // The same config folder as in the first run, so this run finds what that one stored
        // there.
        h.App()->SetConfigFolder(config);
        Env.Dialogs.Clear();
        QVERIFY(h.Form->Project()->OpenProjFile(file, false));
        QVERIFY2(h.App()->LoadTable(QStringLiteral("parts")), qPrintable(h.App()->LastError));
        QCOMPARE(h.App()->CompareDatabase(), 0);
        // Zero means no difference from the server. The second comparison shows that the first
        // left nothing behind that would bring up a prompt.
        QCOMPARE(h.App()->CompareDatabase(), 0);
        QVERIFY2(h.App()->Project()->LastError.isEmpty(), qPrintable(h.App()->Project()->LastError));
        QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
        QString dropError;
        // Tidies up without checking the result. If a check above fails, this line is not reached,
        // and the DROP USER at the start of the next run removes the account instead.
        Run(p, {QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(account)}, dropError);
    }

    // A schema typed for PostgreSQL stays in its field, hidden, when the user
    // turns to an ODBC data source: a MariaDB data source, whose driver knows no
    // schemas, still connects and shows its database.
    void odbcMariaDbAfterSchema()
    {
        REQUIRE_SERVER("VBX_ODBC_MY_DSN");
        TMainWindowHarness h;
        TDatabaseTab *t = h.Tab();
        h.SelectType(QStringLiteral("PostgreSQL"));
        // Typed key by key into the combo box's line edit, as a user would, so that the field's
        // own signals and handlers run as well.
        QTest::keyClicks(t->cbSchema->lineEdit(), QStringLiteral("odb_Sales"));
        h.SelectType(QStringLiteral("ODBC"));
        // Changing the type hides the field but does not empty it, which is the situation this
        // test needs.
        QVERIFY(!h.Tab()->IsFieldShown(t->cbSchema));
        QTest::keyClicks(t->edDSN->lineEdit(), EnvVar("VBX_ODBC_MY_DSN"));
        QTest::keyClicks(t->edUID, EnvVar("VBX_MY_USER"));
        QTest::keyClicks(t->edPWD, EnvVar("VBX_MY_PASSWORD"));
        QTest::mouseClick(t->BtnConnect, Qt::LeftButton);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QVERIFY(h.App()->DatabaseCount() > 0);
        // For a data source the database is shown under the source's name in upper case, in the
        // status bar and as the root of the tree.
        QCOMPARE(h.Form->StatusText(0), EnvVar("VBX_ODBC_MY_DSN").toUpper());
        // value(0) gives an empty string when the root has no children, so the comparison then
        // fails with a message instead of reading past the end of the list.
        QCOMPARE(Children(h.Model(), {EnvVar("VBX_ODBC_MY_DSN").toUpper()}).value(0), QStringLiteral("Tables"));
    }

    // The schema field is read only where the type shows it: a PostgreSQL schema
    // left in the hidden field is no search path of a data source, nor stored.
    void odbcPostgresIgnoresHiddenSchema()
    {
        REQUIRE_SERVER("VBX_ODBC_PG_DSN");
        TMainWindowHarness h;
        TDatabaseTab *t = h.Tab();
        h.SelectType(QStringLiteral("PostgreSQL"));
        QTest::keyClicks(t->cbSchema->lineEdit(), QStringLiteral("person"));
        h.SelectType(QStringLiteral("ODBC"));
        QVERIFY(!t->IsFieldShown(t->cbSchema));
        QTest::keyClicks(t->edDSN->lineEdit(), EnvVar("VBX_ODBC_PG_DSN"));
        QTest::keyClicks(t->edUID, EnvVar("VBX_PG_USER"));
        QTest::keyClicks(t->edPWD, EnvVar("VBX_PG_PASSWORD"));
        QTest::mouseClick(t->BtnConnect, Qt::LeftButton);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QVERIFY(h.App()->DatabaseCount() > 0);
        // "person" still stands in the hidden field, so an empty schema here shows that connecting
        // did not read it.
        QCOMPARE(h.App()->Database()->Schema(), QString());
        const QString file = h.Folder.filePath(QStringLiteral("odbc.kxz"));
        QVERIFY(h.Form->Project()->SaveProjectTo(file));
        {
            // Reads the saved file without a window and with a separate config folder, so the
            // empty schema can come neither from the tab nor from the first project's state in
            // memory.
            KXP reread;
            reread.SetConfigFolder(h.Folder.filePath(QStringLiteral("config2")));
            QVERIFY(reread.OpenProject(file, false));
            QCOMPARE(reread.Database()->Schema(), QString());
        }
        // The field keeps its text for when PostgreSQL is chosen again.
        h.SelectType(QStringLiteral("PostgreSQL"));
        QCOMPARE(t->cbSchema->currentText(), QStringLiteral("person"));
    }

    void odbcDataSources()
    {
        REQUIRE_SERVER("VBX_ODBC_PG_DSN");
        TMainWindowHarness h;
        h.SelectType(QStringLiteral("ODBC"));
        TDatabaseTab *t = h.Tab();
        // As in the schema list test, a text typed beforehand shows whether loading the list
        // empties the field.
        t->edDSN->setEditText(QStringLiteral("typed by hand"));
        t->edDSN->showPopup();
        t->edDSN->hidePopup();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        const QStringList names = Items(t->edDSN);
        // The machine may have further data sources, so the check asks for these names and not for
        // an exact list.
        for (const char *dsn : {"VBX_ODBC_SQLITE_DSN", "VBX_ODBC_PG_DSN", "VBX_ODBC_MY_DSN"})
            QVERIFY2(names.contains(EnvVar(dsn)), qPrintable(names.join(',')));
        QVERIFY(t->edDSN->currentText().isEmpty());
    }
};

// The moc file has to be included below because the class with Q_OBJECT is defined in this source
// file and not in a header; it needs the complete class above it.
VBX_TEST_MAIN(TestDbTabDb)
#include "tst_dbtab_db.moc"
