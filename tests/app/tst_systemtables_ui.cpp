// Tools > "Create email history table" on a SQLite project: the dialog's names,
// the table created and synchronised into the project, the settings stored.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/ShellRules.h"
#include "database/CreateTableForm.h"
#include "genlib/KXPObjects.h"
#include <QTimer>
#include <QTreeWidget>

// Runs the command twice against one SQLite file in one window. The first run creates MailLog and
// stores its names; the second needs that table to be there, since the name clash is what it
// checks. The two halves can't be swapped, or split into separate slots without another fixture.
class TestSystemTables : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Answers the next Create Table dialog: the table renamed, then OK.
    void AnswerCreateTable(const QString &TableName)
    {
        // The dialog is modal, so RunCommand does not return while it is open. The timer is set
        // before the command and fires inside the dialog's own event loop, which is why
        // AnswerCreateTable must come first.
        QTimer::singleShot(0, this, [TableName] {
            auto *form = qobject_cast<TfrmCreateTable *>(QApplication::activeModalWidget());
            if (!form)
                return;
            form->tlNames->topLevelItem(0)->setText(TfrmCreateTable::columnName, TableName);
            form->accept();
        });
    }

private slots:
    void emailHistoryTable()
    {
        Env.ResetSettings();
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const QString file = Env.Dir.filePath(QStringLiteral("mail.db"));
        QString error;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE customers (id INTEGER PRIMARY KEY)")}, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.show();
        form.Project()->NewProj();
        // Set to true so that the two later checks mean something: a command that switched the
        // flag off for its work and did not restore it would be caught by them.
        ctx.GeneratorProject->setLoadTablesDynamically(true);
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("mail"), file, error), qPrintable(error));
        QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QStringLiteral("dxBarBtnCreateEmailHistoryTable")));
        Env.Dialogs.Clear();

        AnswerCreateTable(QStringLiteral("MailLog"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCreateEmailHistoryTable")));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Email history table has been created successfully.")});
        KXPTable *table = ctx.GeneratorApp->Database()->Table(QStringLiteral("MailLog"));
        QVERIFY(table);
        QCOMPARE(table->Fields()->Count(), 6);
        QCOMPARE(ctx.GeneratorApp->GetSetting(QStringLiteral("EmailLogTable")).toString(), QStringLiteral("MailLog"));
        QCOMPARE(ctx.GeneratorApp->GetSetting(QStringLiteral("EmailLogFieldRecipient")).toString(), QStringLiteral("Recipient"));
        // The dynamic-loading flag is back as it was.
        QVERIFY(ctx.GeneratorProject->LoadTablesDynamically());

        // A second table of the same name: the database's message, nothing stored.
        Env.Dialogs.Clear();
        // A marker value that differs from MailLog. Had the failed run stored its names, the
        // setting would read MailLog again and the comparison below would fail.
        QVERIFY(ctx.GeneratorApp->SetSetting(QStringLiteral("EmailLogTable"), QStringLiteral("kept")));
        AnswerCreateTable(QStringLiteral("MailLog"));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnCreateEmailHistoryTable")));
        // One message and no more: the database's error must not be followed by the success text.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY2(Env.Dialogs.Messages.first().Text.contains(QStringLiteral("already exists")),
                 qPrintable(Env.Dialogs.Messages.first().Text));
        QCOMPARE(ctx.GeneratorApp->GetSetting(QStringLiteral("EmailLogTable")).toString(), QStringLiteral("kept"));
        QVERIFY(ctx.GeneratorProject->LoadTablesDynamically());
    }
};

VBX_TEST_MAIN(TestSystemTables)
#include "tst_systemtables_ui.moc"
