// Long loads away from the window: connecting to a PostgreSQL schema of a few
// hundred tables, and reopening the project with synchronisation, read the schema
// on a thread of their own while the window keeps answering its events and shows
// the load in the status bar; the result is the same project as before.
#include "testmain.h"
#include "core/Keyring.h"
#include "testconnections.h"
#include "testsupport_dbtab.h"
#include "core/BackgroundWork.h"
#include "core/Quoting.h"
#include "genlib/DbConnect.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace DbTabTest;

namespace {

constexpr int TableCount = 400;
constexpr int ColumnCount = 20;

// This suite's own schema on the shared server.
QString Schema()
{
    return QStringLiteral("vbx_bgload_%1").arg(QCoreApplication::applicationPid());
}

// What the timer saw while it ran during a load.
struct TWatch {
    int BusyTicks = 0;
    QStringList Status;
};

} // namespace

class TestBackgroundLoadDb : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    QString TableName(int I) const { return QStringLiteral("t%1").arg(I, 4, 10, QLatin1Char('0')); }

private slots:
    void initTestCase()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QStringList sql = FreshPgSchemaSql(Schema());
        // Many tables of 20 columns, a foreign key on every fourth, sent in batches.
        QString batch;
        for (int t = 0; t < TableCount; ++t) {
            QString columns = QStringLiteral("id INTEGER PRIMARY KEY");
            for (int c = 1; c < ColumnCount; ++c)
                columns += QStringLiteral(", c%1 VARCHAR(40)").arg(c);
            if (t % 4 == 3)
                columns += QStringLiteral(", ref INTEGER REFERENCES %1(id)").arg(TableName(t - 1));
            batch += QStringLiteral("CREATE TABLE %1 (%2);").arg(TableName(t), columns);
            if (t % 100 == 99) {
                sql << batch;
                batch.clear();
            }
        }
        if (!batch.isEmpty())
            sql << batch;
        QString error;
        QVERIFY2(RunOnTestServer(TDbEngine::PostgreSQL, sql, error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        if (EnvVar("VBX_PG_HOST").isEmpty())
            return;
        QString error;
        RunOnTestServer(TDbEngine::PostgreSQL,
                        {QStringLiteral("SET client_min_messages TO WARNING"),
                         QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QuoteIdentifier(TDbEngine::PostgreSQL, Schema()))},
                        error);
    }

    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void connectAndReopenAnswerWhileLoading()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        TMainWindowHarness h;
        h.SelectType(QStringLiteral("PostgreSQL"));
        TDatabaseTab *t = h.Tab();
        t->cbDbServer->setEditText(EnvVar("VBX_PG_HOST"));
        t->edDbPort->setText(EnvVar("VBX_PG_PORT"));
        t->edUID->setText(EnvVar("VBX_PG_USER"));
        t->edPWD->setText(EnvVar("VBX_PG_PASSWORD"));
        t->cbDbName->setEditText(EnvVar("VBX_PG_DB"));
        t->cbSchema->setEditText(Schema());

        // A timer of the test: it only runs while the window's thread answers events.
        TWatch watch;
        QTimer probe;
        probe.setInterval(5);
        connect(&probe, &QTimer::timeout, this, [&] {
            if (TBackgroundWork::Busy()) {
                ++watch.BusyTicks;
                watch.Status << h.Form->StatusText(3);
            }
        });
        probe.start();

        const int runs = TBackgroundWork::RunCount();
        t->BtnConnect->click();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(TBackgroundWork::RunCount(), runs + 1);
        QVERIFY(!TBackgroundWork::Busy());
        QVERIFY2(watch.BusyTicks > 0, "the window did not answer its events during the load");
        const QString loading = QStringLiteral("Loading the schema of %1").arg(EnvVar("VBX_PG_DB"));
        QVERIFY2(!watch.Status.isEmpty() && watch.Status.last().startsWith(loading) && watch.Status.last().endsWith(QLatin1String(" s")),
                 qPrintable(watch.Status.join(QLatin1Char('|'))));
        // The connect flow ends as it always did: panel 3 emptied (or, without a desktop
        // keyring, its one notice), panel 0 the database.
        QVERIFY2(h.Form->StatusText(3).isEmpty() || h.Form->StatusText(3) == TKeyring::UnavailableText(),
                 qPrintable(h.Form->StatusText(3)));
        QCOMPARE(h.Form->StatusText(0), EnvVar("VBX_PG_DB"));

        // The same schema as a load in place.
        KXPDatabase *db = h.App()->Database();
        QVERIFY(db);
        QCOMPARE(db->TableCount(), TableCount);
        QCOMPARE(Children(h.Model(), {EnvVar("VBX_PG_DB"), QStringLiteral("Tables")}).size(), TableCount);
        TSchema inPlace;
        QString error;
        QVERIFY2(LoadSchema(db->Connection(), inPlace, error), qPrintable(error));
        QCOMPARE(int(inPlace.Tables.size()), TableCount);
        for (const TSchemaTable &st : inPlace.Tables) {
            KXPTable *kt = db->Table(st.Name);
            QVERIFY2(kt, qPrintable(st.Name));
            QCOMPARE(kt->Fields()->Count(), int(st.Fields.size()));
        }

        // Reopening with synchronisation reads the schema away from the window too.
        h.App()->Project()->setAutoSynchronize(true);
        const QString file = h.Folder.filePath(QStringLiteral("bgload.kxz"));
        QVERIFY(h.Form->Project()->SaveProjectTo(file));
        QVERIFY(h.Form->Project()->CloseProj(false));
        watch = {};
        QVERIFY(h.Form->Project()->OpenProjFile(file, true));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(TBackgroundWork::RunCount(), runs + 2);
        QVERIFY2(watch.BusyTicks > 0, "the window did not answer its events during the synchronisation");
        QVERIFY2(watch.Status.last().startsWith(QStringLiteral("Synchronizing the project with the database")),
                 qPrintable(watch.Status.join(QLatin1Char('|'))));
        QVERIFY(h.App()->LastSyncError().isEmpty());
        QCOMPARE(h.App()->Database()->TableCount(), TableCount);
        QCOMPARE(Children(h.Model(), {EnvVar("VBX_PG_DB"), QStringLiteral("Tables")}).size(), TableCount);
    }

    void inputIsDroppedWhileLoading()
    {
        // A key press sent while a run waits does not reach the window; once the run
        // is over, the window takes keys again.
        REQUIRE_SERVER("VBX_PG_HOST");
        TMainWindowHarness h;
        QLineEdit *edit = h.Tab()->edUID;
        edit->clear();
        TBackgroundWork::Run([] { QThread::msleep(100); }, [edit](double) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
            QCoreApplication::sendEvent(edit, &press);
        });
        QCOMPARE(edit->text(), QString());
        QTest::keyClick(edit, Qt::Key_B);
        QCOMPARE(edit->text(), QStringLiteral("b"));
    }
};

VBX_TEST_MAIN(TestBackgroundLoadDb)
#include "tst_backgroundload_db.moc"
