// The create-table dialog and the SQL templates: names, quoting and data types
// filled per database, and the system tables created on a SQLite file and the
// test servers.
#include "testmain.h"
#include "testowndb.h"
#include "database/CreateTableForm.h"
#include "database/SqlTemplates.h"
#include "core/Quoting.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTreeWidget>

namespace {

// Tests how SQL templates are filled and how the create-table dialog names tables and fields, from
// plain text replacement up to tables created in real databases. Fill supplies the quoting for a
// database type, ShippedTemplates loads the program's own template file, and AnswerDialog prepares
// the renames a modal TfrmCreateTable will receive. CreateOn chains them: it runs the dialog,
// takes the finished SQL, splits it and executes the parts, and CheckSystemTables does this for
// four system tables before dropping them. The answer must be queued before Execute, because
// Execute returns only when the dialog has closed.
TSqlFillContext Fill(TdbType Type, const QString &Schema = QString())
{
    TSqlFillContext f;
    f.Type = Type;
    GetSQLQuote(Type, f.QuoteStart, f.QuoteEnd);
    f.Schema = Schema;
    return f;
}

// Loads the file anew on each call. A failed load only prints a warning and hands back the set as
// it is, so the caller's own comparison is what fails.
TSqlTemplates ShippedTemplates()
{
    TSqlTemplates t;
    QString error;
    if (!t.Load(TestAppFolder() + QStringLiteral("src/sql.xml"), error))
        qWarning("%s", qPrintable(error));
    return t;
}

// Drives the dialog: optional renames by row text, then OK.
void AnswerDialog(QObject *Context, const QHash<QString, QString> &Renames, bool *Seen = nullptr)
{
    // The lambda runs after this function has returned, so it copies Renames; the flag behind Seen
    // has to outlive the dialog. Context ties the timer to an object, and the call is dropped if
    // that object is destroyed first.
    QTimer::singleShot(0, Context, [=] {
        auto *form = qobject_cast<TfrmCreateTable *>(QApplication::activeModalWidget());
        if (!form)
            return;
        if (Seen)
            *Seen = true;
        // The iterator visits tables and their fields alike, so a rename can address either by its
        // description, such as "Email history table" or "IP address". Descriptions that match no
        // row are ignored.
        for (QTreeWidgetItemIterator it(form->tlNames); *it; ++it)
            if (Renames.contains((*it)->text(TfrmCreateTable::columnTableField)))
                (*it)->setText(TfrmCreateTable::columnName, Renames.value((*it)->text(TfrmCreateTable::columnTableField)));
        form->accept();
    });
}

} // namespace

// The text and dialog tests need no database. sqliteFile, postgresql and mariadb each open their
// own one and pass it to CheckSystemTables, giving the audit table's typed name and the name
// expected after that database's letter-case rule.
class TestCreateTable : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The process ID keeps names apart when several test runs use one server: process 4711 creates
    // levels_4711.
    QString Suffix = QString::number(QCoreApplication::applicationPid());

    // Creates the statement's table with the dialog and runs each of its statements.
    bool CreateOn(const QSqlDatabase &Db, TdbType Type, const QString &StatementId, const QString &TableName, QString &Created,
                  QString &Error)
    {
        TfrmCreateTable form(TestAppFolder(), Fill(Type));
        const int row = form.AddStatement(StatementId);
        // AnswerDialog finds a row by its description, not by the statement's ID, so the
        // description is looked up in the templates first.
        TSqlTemplateStatement s;
        ShippedTemplates().Statement(StatementId, s);
        AnswerDialog(this, {{s.Desc, TableName}});
        if (!form.Execute()) {
            Error = QStringLiteral("dialog cancelled");
            return false;
        }
        // Read back from the dialog because it can differ from TableName in letter case. It is set
        // before the SQL runs, so the caller has the name even when a statement fails.
        Created = form.GetName(row);
        return RunAll(Db, SplitSqlStatements(form.GetSQL(row)), Error);
    }

    // AuditName is what gets typed and Expected what the database should end up with: on
    // PostgreSQL Audit_4711 becomes audit_4711.
    void CheckSystemTables(const QSqlDatabase &Db, TdbType Type, const QString &AuditName, const QString &Expected)
    {
        QString created, error;
        QVERIFY2(CreateOn(Db, Type, QStringLiteral("AuditTrail"), AuditName, created, error), qPrintable(error));
        QCOMPARE(created, Expected);
        // The name is quoted for the database, so the lookup matches its exact letter case.
        QCOMPARE(ColumnCount(Db, QuoteSqlName(Expected, Fill(Type))), 10);
        QSqlQuery probe(Db);
        QVERIFY(probe.exec(QStringLiteral("SELECT %1 FROM %2").arg(QuoteSqlName(QStringLiteral("KeyValue"), Fill(Type)),
                                                                  QuoteSqlName(Expected, Fill(Type)))));
        QString email;
        QVERIFY2(CreateOn(Db, Type, QStringLiteral("EmailHistory"), QStringLiteral("email_") + Suffix, email, error), qPrintable(error));
        QCOMPARE(ColumnCount(Db, QuoteSqlName(email, Fill(Type))), 6);
        QString levels;
        QVERIFY2(CreateOn(Db, Type, QStringLiteral("UserLevels"), QStringLiteral("levels_") + Suffix, levels, error), qPrintable(error));
        QString permissions;
        QVERIFY2(CreateOn(Db, Type, QStringLiteral("UserLevelPermissions"), QStringLiteral("perm_") + Suffix, permissions, error),
                 qPrintable(error));
        // A failing statement reports the database's message.
        QVERIFY(!CreateOn(Db, Type, QStringLiteral("UserLevels"), QStringLiteral("levels_") + Suffix, levels, error));
        // The levels table exists already at this point, so creating it a second time must fail
        // and fill error.
        QVERIFY(!error.isEmpty());
        // levels still holds the table's name after the failed attempt, so all four tables are
        // dropped. Errors while dropping are not checked.
        QString dropError;
        for (const QString &t : {Expected, email, levels, permissions})
            RunAll(Db, {QStringLiteral("DROP TABLE ") + QuoteSqlName(t, Fill(Type))}, dropError);
    }

private slots:
    void init()
    {
        // Some tests compare the whole list of messages, so it has to start empty. The warning
        // pattern below lasts for one test function, which is why it is set here and not once for
        // the class.
        Env.Dialogs.Clear();
        // Moving on to a row opens its name once: asked twice, the list warns on
        // the console that the edit failed.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("editing failed")));
    }

    void fill_data()
    {
        // The database type travels as an int and is cast back in fill, so the enum needs no
        // metatype of its own.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("schema");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The closing quote inside a name is doubled: a"b is written "a""b". Text around the key,
        // here the X, is kept.
        QTest::newRow("closing quote doubled") << int(dbPostgreSQL) << "" << "a\"b" << "X :T" << "X \"a\"\"b\"";
        QTest::newRow("mysql backtick doubled") << int(dbMySQL) << "" << "a`b" << ":T" << "`a``b`";
        QTest::newRow("sql server schema") << int(dbMSSQL) << "dbo" << "AuditLog" << ":T" << "[dbo].[AuditLog]";
        // A name with a dot gets no schema in front and is quoted as one piece, so x.y gives [x.y]
        // and not [dbo].[x.y].
        QTest::newRow("sql server dotted name") << int(dbMSSQL) << "dbo" << "x.y" << ":T" << "[x.y]";
        // This row and the next two show the letter-case rule: MySQL gets lower case, Oracle upper
        // case, and SQLite the name as typed.
        QTest::newRow("mysql folds") << int(dbMySQL) << "" << "EmailLog" << ":T" << "`emaillog`";
        QTest::newRow("oracle folds") << int(dbOracle) << "" << "EmailLog" << ":T" << "\"EMAILLOG\"";
        QTest::newRow("sqlite keeps") << int(dbSQLite) << "" << "EmailLog" << ":T" << "\"EmailLog\"";
        // :IDX must not be read as :ID followed by an X; as no such key exists, it stays in the
        // text.
        QTest::newRow("whole keys only") << int(dbSQLite) << "" << "t" << ":ID, :IDX, :T" << "\"id\", :IDX, \"t\"";
        QTest::newRow("unknown stays") << int(dbSQLite) << "" << "t" << ":Nothing(:T)" << ":Nothing(\"t\")";
        // One template serves several databases: on PostgreSQL :TypeLongText becomes TEXT and
        // :TypeDateTime becomes TIMESTAMP.
        QTest::newRow("data types") << int(dbPostgreSQL) << "" << "t" << ":ID :TypeLongText, :TypeDateTime" << "\"id\" TEXT, TIMESTAMP";
        // Names already filled in must not be searched for keys again. With the table h:ID, a
        // second pass would replace the :ID inside the quoted table name.
        QTest::newRow("key inside the table name") << int(dbSQLite) << "" << "h:ID" << ":T (:ID)" << "\"h:ID\" (\"id\")";
        // The same rule for data type keys: the name keeps :TypeInteger, while the key in the
        // column list becomes INTEGER.
        QTest::newRow("type key inside the table name") << int(dbSQLite) << "" << "u:TypeInteger" << ":T (:ID :TypeInteger)"
                                                        << "\"u:TypeInteger\" (\"id\" INTEGER)";
        QTest::newRow("data types sqlite") << int(dbSQLite) << "" << "t" << ":TypeAutoIncrement" << "INTEGER PRIMARY KEY AUTOINCREMENT";
    }

    void fill()
    {
        QFETCH(int, type);
        QFETCH(QString, schema);
        QFETCH(QString, table);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TSqlTemplateStatement s;
        s.Name = table;
        // The Id makes :T the key for the table name, and the single field makes :ID stand for the
        // name id.
        s.Id = QStringLiteral("T");
        s.Fields = {{QStringLiteral("Id"), QStringLiteral("id"), QStringLiteral("ID")}};
        QCOMPARE(FillSqlTemplate(text, s, ShippedTemplates(), Fill(TdbType(type), schema)), expected);
    }

    void split()
    {
        // Semicolons inside a string, a quoted name or a line comment do not split. The comment
        // stays with the statement after it, outer blanks are trimmed, and the empty piece between
        // the last two semicolons is dropped.
        QCOMPARE(SplitSqlStatements(QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';');\n -- a; comment\nINSERT INTO \"b;c\" VALUES (1);;")),
                 (QStringList{QStringLiteral("CREATE TABLE a (x TEXT DEFAULT ';')"),
                              QStringLiteral("-- a; comment\nINSERT INTO \"b;c\" VALUES (1)")}));
        QCOMPARE(SplitSqlStatements(QStringLiteral(" ; ")), QStringList());
    }

    void missingStatementHandsBackNothing()
    {
        TfrmCreateTable form(TestAppFolder(), Fill(dbSQLite));
        // An unknown ID still gets a row number, so the number of the next statement stays usable.
        const int missing = form.AddStatement(QStringLiteral("NoSuchTable"));
        const int email = form.AddStatement(QStringLiteral("EmailHistory"));
        AnswerDialog(this, {});
        QVERIFY(form.Execute());
        QCOMPARE(form.tlNames->topLevelItemCount(), 1);
        // Asking for the missing statement gives empty strings, while its neighbour keeps working.
        QCOMPARE(form.GetSQL(missing), QString());
        QCOMPARE(form.GetName(missing), QString());
        QCOMPARE(form.GetName(email), QStringLiteral("EmailHistory"));
        // With a second argument GetName returns a field's name, here the default because nothing
        // was renamed.
        QCOMPARE(form.GetName(email, QStringLiteral("Recipient")), QStringLiteral("Recipient"));
        QVERIFY(form.GetSQL(email).startsWith(QStringLiteral("CREATE TABLE \"EmailHistory\" (\"DateTime\" DATETIME NOT NULL")));
        // Input SQL takes the names and types, not the statement's own text.
        QCOMPARE(form.GetSQL(email, QStringLiteral("INSERT INTO :EmailHistoryTable (:IP) VALUES ('x')")),
                 QStringLiteral("INSERT INTO \"EmailHistory\" (\"IP\") VALUES ('x')"));
    }

    void tabAndEnterGoOnByOneRow()
    {
        // A name typed and left with Tab or Enter lands in its own row, and the next
        // row (tables and fields alike) opens for the next name.
        TfrmCreateTable form(TestAppFolder(), Fill(dbSQLite));
        const int email = form.AddStatement(QStringLiteral("EmailHistory"));
        QStringList reached;   // the row current after each step
        // Capturing by reference works because Execute below returns only after this lambda has
        // accepted the dialog.
        QTimer::singleShot(0, this, [&] {
            auto *f = qobject_cast<TfrmCreateTable *>(QApplication::activeModalWidget());
            if (!f)
                return;
            // Tab, Return and the keypad's Enter are all tried, since each of them must move on to
            // the next row.
            const struct {
                const char *Name;
                Qt::Key Key;
            } steps[] = {{"MailLog", Qt::Key_Tab}, {"SentAt", Qt::Key_Return}, {"FromIp", Qt::Key_Tab}, {"Author", Qt::Key_Enter}};
            for (const auto &step : steps) {
                // Pending events run first so that the row's editor is open before the focus
                // widget is fetched.
                QCoreApplication::processEvents();
                auto *editor = qobject_cast<QLineEdit *>(f->focusWidget());
                // If no editor opened, the loop ends early and reached is too short, which fails
                // the comparison below.
                if (!editor)
                    break;
                // The old name is selected so that typing replaces it.
                editor->selectAll();
                QTest::keyClicks(editor, QLatin1String(step.Name));
                QTest::keyClick(editor, step.Key);
                for (int i = 0; i < 3; ++i)   // the editor closes, then the next row opens
                    QCoreApplication::processEvents();
                reached << (f->tlNames->currentItem() ? f->tlNames->currentItem()->text(TfrmCreateTable::columnTableField) : QString());
            }
            f->accept();
        });
        QVERIFY(form.Execute());
        // The first step leaves the table's own row, so the first row reached is the table's first
        // field.
        QCOMPARE(reached, (QStringList{QStringLiteral("Date/time sent"), QStringLiteral("IP address"), QStringLiteral("Sender"),
                                       QStringLiteral("Recipient")}));
        QCOMPARE(form.GetName(email), QStringLiteral("MailLog"));
        QCOMPARE(form.GetName(email, QStringLiteral("DateTime")), QStringLiteral("SentAt"));
        QCOMPARE(form.GetName(email, QStringLiteral("IP")), QStringLiteral("FromIp"));
        QCOMPARE(form.GetName(email, QStringLiteral("Sender")), QStringLiteral("Author"));
    }

    void aClickOnTheDescriptionEditsTheName()
    {
        // The "Table/Field" column is read-only: clicked there and typed, the
        // text is the row's name, so nothing the user types goes unused.
        TfrmCreateTable form(TestAppFolder(), Fill(dbSQLite));
        const int email = form.AddStatement(QStringLiteral("EmailHistory"));
        bool typed = false;
        QTimer::singleShot(0, this, [&] {
            auto *f = qobject_cast<TfrmCreateTable *>(QApplication::activeModalWidget());
            if (!f)
                return;
            QCoreApplication::processEvents();
            QTreeWidget *list = f->tlNames;
            // The second field under the table, which is the IP address row.
            QTreeWidgetItem *ip = list->topLevelItem(0)->child(1);
            // A point 10 pixels into the description column at the row's middle. It is in viewport
            // coordinates, so the click goes to the viewport and not to the list itself.
            const QPoint at(list->columnViewportPosition(TfrmCreateTable::columnTableField) + 10, list->visualItemRect(ip).center().y());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // Without an editor typed stays false, and the check after Execute reports it.
            if (auto *editor = qobject_cast<QLineEdit *>(f->focusWidget())) {
                editor->selectAll();
                QTest::keyClicks(editor, QStringLiteral("FromIp"));
                QTest::keyClick(editor, Qt::Key_Return);
                typed = true;
            }
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            f->accept();
        });
        QVERIFY(form.Execute());
        QVERIFY(typed);
        QCOMPARE(form.GetName(email, QStringLiteral("IP")), QStringLiteral("FromIp"));
        // The typed text went to the name column; the description must be unchanged.
        QCOMPARE(form.tlNames->topLevelItem(0)->child(1)->text(TfrmCreateTable::columnTableField), QStringLiteral("IP address"));
    }

    void namesAreChecked()
    {
        TfrmCreateTable form(TestAppFolder(), Fill(dbMySQL));
        const int row = form.AddStatement(QStringLiteral("UserLevels"));
        int rounds = 0;
        std::function<void()> drive = [&] {
            auto *f = qobject_cast<TfrmCreateTable *>(QApplication::activeModalWidget());
            if (!f)
                return;
            ++rounds;
            QTreeWidgetItem *top = f->tlNames->topLevelItem(0);
            // accept leaves the dialog open when a name is refused, so one pass can try two bad
            // names and then the good ones.
            if (rounds == 1) {
                top->child(1)->setText(TfrmCreateTable::columnName, QStringLiteral("Level Name"));
                f->accept();
                QVERIFY(f->isVisible());
                // The refused row becomes the current one, which shows the user where the bad name
                // is.
                QCOMPARE(f->tlNames->currentItem(), top->child(1));
                // A single blank counts as an empty name, not as a name with a space, and so gives
                // the other message.
                top->child(1)->setText(TfrmCreateTable::columnName, QStringLiteral(" "));
                f->accept();
                QVERIFY(f->isVisible());
                top->child(1)->setText(TfrmCreateTable::columnName, QStringLiteral("LevelName"));
                top->setText(TfrmCreateTable::columnName, QStringLiteral("MyLevels"));
                f->accept();
            }
        };
        QTimer::singleShot(0, this, drive);
        QVERIFY(form.Execute());
        // One message for each refusal, in the order they were tried; the last accept adds none.
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("Table/Field names should not contain spaces."),
                                                   QStringLiteral("Table/Field names must not be empty.")}));
        // MySQL folds the typed names: MyLevels is handed back as mylevels and LevelName as
        // levelname.
        QCOMPARE(form.GetName(row), QStringLiteral("mylevels"));
        QCOMPARE(form.GetName(row, QStringLiteral("UserLevelName")), QStringLiteral("levelname"));
    }

    void missingFile()
    {
        // No answer is queued, because Execute is expected to report the missing file and return
        // false without opening the dialog.
        TfrmCreateTable form(QStringLiteral("/nonexistent/app/"), Fill(dbSQLite));
        form.AddStatement(QStringLiteral("AuditTrail"));
        QVERIFY(!form.Execute());
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("File /nonexistent/app/src/sql.xml not found.")});
    }

    void sqliteFile()
    {
        QTemporaryDir dir;
        // dir is declared before db and so outlives it, as the database file lies in that folder.
        // The connection has a name of its own and leaves Qt's default connection alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("createtable_sqlite"));
        db.setDatabaseName(dir.filePath(QStringLiteral("sys.db")));
        QVERIFY(db.open());
        // SQLite keeps the letter case, so the typed and the expected name are the same.
        CheckSystemTables(db, dbSQLite, QStringLiteral("Audit_") + Suffix, QStringLiteral("Audit_") + Suffix);

        // Names that hold another placeholder's key are taken as names, whatever they hold.
        QString error, created;
        // This table shows whether any part of the column name below was run as SQL: it must still
        // have its one column afterwards.
        QVERIFY2(RunAll(db, {QStringLiteral("CREATE TABLE victim (a INTEGER)")}, error), qPrintable(error));
        // Written with comment marks in place of blanks, because the dialog refuses names with
        // spaces.
        const QString column = QStringLiteral("(a/**/int);DROP/**/TABLE/**/victim;--");
        {
            TfrmCreateTable form(TestAppFolder(), Fill(dbSQLite));
            const int row = form.AddStatement(QStringLiteral("EmailHistory"));
            // The table name contains :IP, the key of the renamed field, so a second replacement
            // pass over the text would damage it.
            AnswerDialog(this, {{QStringLiteral("Email history table"), QStringLiteral("h:IP")}, {QStringLiteral("IP address"), column}});
            QVERIFY(form.Execute());
            QCOMPARE(form.GetName(row), QStringLiteral("h:IP"));
            QCOMPARE(form.GetName(row, QStringLiteral("IP")), column);
            // The column name contains a semicolon, so the splitter must leave quoted names whole
            // for this to run.
            QVERIFY2(RunAll(db, SplitSqlStatements(form.GetSQL(row)), error), qPrintable(error));
        }
        QCOMPARE(ColumnCount(db, QStringLiteral("victim")), 1);
        QCOMPARE(ColumnCount(db, QStringLiteral("\"h:IP\"")), 6);
        QSqlQuery probe(db);
        QVERIFY(probe.exec(QStringLiteral("SELECT %1 FROM \"h:IP\"").arg(QuotedName(column, QStringLiteral("\""), QStringLiteral("\"")))));
        QVERIFY2(CreateOn(db, dbSQLite, QStringLiteral("UserLevels"), QStringLiteral("u:TypeInteger"), created, error), qPrintable(error));
        QCOMPARE(created, QStringLiteral("u:TypeInteger"));
        QCOMPARE(ColumnCount(db, QStringLiteral("\"u:TypeInteger\"")), 2);
        // -1 means there is no such table. uINTEGER is the name that would result if :TypeInteger
        // inside the table name were replaced.
        QCOMPARE(ColumnCount(db, QStringLiteral("uINTEGER")), -1);
        db.close();
    }

    void postgresql()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("createtable_pg"), QStringLiteral("createtable_") + Suffix, db, error), qPrintable(error));
        // PostgreSQL gets the name in lower case, so Audit_ is typed and audit_ expected.
        CheckSystemTables(db, dbPostgreSQL, QStringLiteral("Audit_") + Suffix, QStringLiteral("audit_") + Suffix);
        // CASCADE removes the test's schema with whatever is still in it.
        RunAll(db, {QStringLiteral("DROP SCHEMA createtable_%1 CASCADE").arg(Suffix)}, error);
        db.close();
    }

    void mariadb()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("createtable_my"), QStringLiteral("createtable_") + Suffix, db, error), qPrintable(error));
        // A mixed-case name follows the server's rule for unquoted names: lower case.
        CheckSystemTables(db, dbMySQL, QStringLiteral("AuditTrail_") + Suffix, QStringLiteral("audittrail_") + Suffix);
        // Dropping the test's database needs the open connection, so it comes before close.
        DropOwnMariaDb(db);
        db.close();
    }
};

VBX_TEST_MAIN(TestCreateTable)
#include "tst_createtable_db.moc"
