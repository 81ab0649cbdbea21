// The linked-database dialog's lists against the test servers: its schema list
// wants the database name first (Oracle excepted) and, like its database list,
// replaces whatever was typed in the box.
#include "testmain.h"
#include "testservers.h"
#include "core/AppContext.h"
#include "core/DbTypes.h"
#include "database/DatabaseForm.h"
#include "database/DatabaseTab.h"
#include <QLineEdit>

namespace {

QStringList Items(const QComboBox *Box)
{
    QStringList items;
    for (int i = 0; i < Box->count(); ++i)
        items << Box->itemText(i);
    return items;
}

// The tests read a list only after its popup was shown, because that is the step they rely on to
// load it. The popup is hidden again at once, so it is not left open while the next keys are typed
// or the box is read.
void Open(TDropDownComboBox *Box)
{
    Box->showPopup();
    Box->hidePopup();
}

} // namespace

// Each test builds its own context and dialog, fills the boxes, opens one list, and judges the
// result by the messages recorded in Env and by what the combo box then holds.
class TestLinkDbLists : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // The prefix picks the group of environment variables: "VBX_PG" reads VBX_PG_HOST,
    // VBX_PG_PORT, VBX_PG_USER and VBX_PG_PASSWORD. The database name is not filled in, so each
    // test decides whether to give one.
    static void FillServer(TfrmDatabase &Db, const QString &Type, const char *Prefix)
    {
        const QString p = QString::fromLatin1(Prefix);
        Db.cbDbType->setCurrentText(Type);
        Db.cbDbServer->setEditText(EnvVar(qPrintable(p + QStringLiteral("_HOST"))));
        // keyClicks types into a box without clearing it first, unlike setEditText above, so call
        // this once per fresh dialog.
        QTest::keyClicks(Db.edDbPort, EnvVar(qPrintable(p + QStringLiteral("_PORT"))));
        QTest::keyClicks(Db.edUID, EnvVar(qPrintable(p + QStringLiteral("_USER"))));
        QTest::keyClicks(Db.edPWD, EnvVar(qPrintable(p + QStringLiteral("_PASSWORD"))));
    }

private slots:
    void init()
    {
        // Env outlives the single test, so messages and prepared answers of one test would
        // otherwise count in the next.
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void postgresSchemaListWantsTheDatabase()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        TAppContext ctx;
        TfrmDatabase db(ctx, {DbTypeText::PostgreSQL, DbTypeText::MySQL, DbTypeText::Oracle});
        db.show();
        FillServer(db, DbTypeText::PostgreSQL, "VBX_PG");
        QTest::keyClicks(db.cbSchema->lineEdit(), QStringLiteral("typed"));
        Open(db.cbSchema);
        // The refusal is a single message, and it comes before the box is touched: no items, and
        // the typed text stays.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(db.cbSchema->count(), 0);
        QCOMPARE(db.cbSchema->currentText(), QStringLiteral("typed"));

        // The first message must go, or the check for no messages after the second opening would
        // fail.
        Env.Dialogs.Clear();
        QTest::keyClicks(db.cbDbName->lineEdit(), EnvVar("VBX_PG_DB"));
        Open(db.cbSchema);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
        QVERIFY2(Items(db.cbSchema).contains(QStringLiteral("public")), qPrintable(Items(db.cbSchema).join(',')));
        // "typed" is gone and no loaded item was selected in its place.
        QCOMPARE(db.cbSchema->currentText(), QString());
    }

    void databaseListsReplaceTheTypedName_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("database");
        QTest::newRow("PostgreSQL") << DbTypeText::PostgreSQL << "VBX_PG" << EnvVar("VBX_PG_DB");
        // information_schema exists on every MySQL server, so this row needs no database of its
        // own.
        QTest::newRow("MySQL") << DbTypeText::MySQL << "VBX_MY" << QStringLiteral("information_schema");
    }

    void databaseListsReplaceTheTypedName()
    {
        QFETCH(QString, type);
        QFETCH(QString, prefix);
        QFETCH(QString, database);
        if (type == DbTypeText::PostgreSQL)
            REQUIRE_SERVER("VBX_PG_HOST");
        else
            REQUIRE_SERVER("VBX_MY_HOST");
        TAppContext ctx;
        TfrmDatabase db(ctx, {DbTypeText::PostgreSQL, DbTypeText::MySQL, DbTypeText::Oracle});
        db.show();
        FillServer(db, type, qPrintable(prefix));
        QTest::keyClicks(db.cbDbName->lineEdit(), QStringLiteral("typed"));
        Open(db.cbDbName);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
        QVERIFY2(Items(db.cbDbName).contains(database), qPrintable(Items(db.cbDbName).join(',')));
        QCOMPARE(db.cbDbName->currentText(), QString());
    }

    // Oracle's schemas are its users: no database name is asked for before the list.
    void oracleSchemaListNeedsNoDatabase()
    {
        TAppContext ctx;
        TfrmDatabase db(ctx, {DbTypeText::PostgreSQL, DbTypeText::Oracle});
        db.show();
        db.cbDbType->setCurrentText(DbTypeText::Oracle);
        QTest::keyClicks(db.edOracleServiceName, QStringLiteral("127.0.0.1:1:sn=none"));
        QTest::keyClicks(db.edUID, QStringLiteral("scott"));
        // No database name was entered up to here; the test needs no reachable server, since it
        // looks only at the typed text afterwards.
        QTest::keyClicks(db.cbSchema->lineEdit(), QStringLiteral("typed"));
        Env.Dialogs.Clear();
        Open(db.cbSchema);
        // The list was tried: the typed text is gone, whatever the server said.
        QCOMPARE(db.cbSchema->currentText(), QString());
    }
};

VBX_TEST_MAIN(TestLinkDbLists)
#include "tst_linkdblists_db.moc"
