// The user level tables on real databases: created through the table creation
// dialog with renamed names, synchronised into the project, the dynamic combos
// filled; static levels migrated into them twice (the second run only updates),
// two projects side by side; refused for SQLite, where Migrate still works;
// through a data source, names take the quotes of its driver.
#include "testconnections.h"
#include "testmain.h"
#include "testowndb.h"
#include "../app/testsupport_mainform.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/Quoting.h"
#include "database/CreateTableForm.h"
#include "genlib/KXPObjects.h"
#include "security/AdvSecuForm.h"
#include "security/SecurityTab.h"
#include "security/UserLevelTables.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A modal dialog holds up the code that opens it, so its answer has to be arranged beforehand. The
// zero timer fires in whichever event loop is running, including the dialog's own, and sets itself
// again until the Create Table dialog is the active modal window. Answer is copied into the timer
// because it outlives this call. Destroying Context ends the waiting.
template <class F> void WhenModal(QObject *Context, F Answer)
{
    QTimer::singleShot(0, Context, [Context, Answer] {
        QWidget *w = QApplication::activeModalWidget();
        // Another modal window on top, such as a message, must not receive the answer, so the type
        // is checked as well.
        if (!w || !qobject_cast<TfrmCreateTable *>(w)) {
            WhenModal(Context, Answer);
            return;
        }
        Answer(w);
    });
}

// The Create Table dialog: the level table and its name field renamed, then OK.
void RenameAndAccept(QObject *Context, const QString &Table, const QString &NameField)
{
    // Table and NameField are captured by value: the lambda runs after RenameAndAccept has
    // returned.
    WhenModal(Context, [Table, NameField](QWidget *W) {
        auto *form = qobject_cast<TfrmCreateTable *>(W);
        // The first top-level item stands for the level table and its children for the fields.
        // Only the name column is edited; the field is found by its ID column, which keeps its
        // text when the name changes.
        QTreeWidgetItem *top = form->tlNames->topLevelItem(0);
        top->setText(TfrmCreateTable::columnName, Table);
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(TfrmCreateTable::columnID) == QLatin1String("UserLevelName"))
                top->child(i)->setText(TfrmCreateTable::columnName, NameField);
        form->accept();
    });
}

// Returns all values as text, which lets one comparison cover numbers and names. A failed
// statement gives a single row starting with "error: ", so the mismatch shows the server's
// message. A statement without a result set gives an empty list, which callers use as the sign of
// success for DROP and INSERT.
QList<QStringList> Rows(const QSqlDatabase &Db, const QString &Sql)
{
    QList<QStringList> rows;
    QSqlQuery q(Db);
    if (!q.exec(Sql))
        return {{QStringLiteral("error: ") + q.lastError().text()}};
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
        rows << r;
    }
    return rows;
}

} // namespace

// The server slots create tables over a connection of their own, let the program work on the same
// schema or database over a second one, and read the outcome back through the first. ServerRun and
// HostileRun hold the shared scenarios. Env is shared by all slots: its dialog log collects
// message texts and hands out answers queued beforehand, so it is cleared before a step whose
// messages are compared.
class TestUserLevelTables : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The process id keeps runs that use the same server at the same time out of each other's
    // schemas and databases.
    QString Suffix = QString::number(QCoreApplication::applicationPid());

    // Opens the advanced dialog from the Security tab and runs Work in it; the
    // dialog is then confirmed.
    void RunAdvanced(TMainForm &Form, const std::function<void(TfrmAdvSecu &)> &Work)
    {
        // The hook must be in place before the click, because the dialog is opened and closed
        // within btnUserLevelClick.
        Form.SecurityTab()->SetDialogHook([&](TfrmAdvSecu &Dialog) {
            Dialog.show();
            Dialog.SetUserLevelField(QStringLiteral("level"));
            Work(Dialog);
            // Queued only after Work is done. Work may open the Create Table dialog with an event
            // loop of its own, and a timer set earlier could fire there and close this dialog too
            // soon.
            QTimer::singleShot(0, &Dialog, [&Dialog] { Dialog.accept(); });
        });
        Form.SecurityTab()->btnUserLevelClick();
        // The hook refers to Work by reference, so it must not stay behind after this call.
        Form.SecurityTab()->SetDialogHook({});
    }

    // The field names are those of the users table that the slots create. Sales gets mask 104, the
    // value later looked for in the permission table.
    void PrepareProject(TAppContext &Ctx)
    {
        KXPProject *p = Ctx.GeneratorProject;
        p->setUserTable(QStringLiteral("users"));
        p->setUserNameField(QStringLiteral("login"));
        p->setPasswordField(QStringLiteral("pwd"));
        // The id becomes the first part of each table name stored in the permission table, so it
        // is fixed here to give known keys.
        p->setProjID(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));
        KXPDatabase *db = Ctx.GeneratorApp->Database();
        db->setDefaultUserLevels(QStringLiteral("0,\"Default\",8;1,\"Sales\",104"));
        // Tables are counted from 1. Each gets the same level text, so the expected number of
        // permission rows is a plain product.
        for (int i = 1; i <= db->TableCount(); ++i)
            db->TableAt(i)->setTblSecurity(db->DefaultUserLevels());
    }

    // A new project in Form connected to Connection, its users and levels set.
    void StartProject(TAppContext &Ctx, TMainForm &Form, const TKXPConnection &Connection)
    {
        CreateMainForm(Ctx, Form, Env.Dir.path());
        Form.show();
        Form.Project()->NewProj();
        QVERIFY2(Ctx.GeneratorApp->Connect(Connection), qPrintable(Ctx.GeneratorApp->LastError));
        Form.DbTree()->BrowseData();
        PrepareProject(Ctx);
        // Messages from connecting and browsing are dropped; later checks compare the whole list
        // of texts.
        Env.Dialogs.Clear();
    }

    void ServerRun(const QSqlDatabase &Own, const TKXPConnection &Connection)
    {
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        TAppContext ctx;
        TMainForm form(&ctx);
        StartProject(ctx, form, Connection);
        // A failed QVERIFY in StartProject returns from that function alone, so the failure has to
        // be asked for here before going on without a connection.
        if (QTest::currentTestFailed())
            return;

        // Create tables: the renamed names reach the combos and the inserts.
        RunAdvanced(form, [&](TfrmAdvSecu &D) {
            // Dynamic levels are switched on first, as the creation belongs to that mode.
            D.SetUseDynamicUserLevel(true);
            // Must come before the click, which does not return until the Create Table dialog has
            // been answered.
            RenameAndAccept(this, QStringLiteral("UL_Levels"), QStringLiteral("LvlName"));
            D.btnCreateTablesClick();
            QCOMPARE(Env.Dialogs.Texts(), QStringList{"Tables have been created successfully."});
            const TUserLevelTableNames n = D.DynamicNames();
            // Typed as UL_Levels and LvlName, the names come back in lower case, and the database
            // is queried by those spellings below.
            QCOMPARE(n.LevelTable, QStringLiteral("ul_levels"));
            QCOMPARE(n.LevelNameField, QStringLiteral("lvlname"));
            QCOMPARE(n.PermissionTable, QStringLiteral("userlevelpermissions"));
            QCOMPARE(n.PermissionField, QStringLiteral("permission"));
        });
        KXPDatabase *db = ctx.GeneratorApp->Database();
        QCOMPARE(db->UserLevelTable(), QStringLiteral("ul_levels"));
        QVERIFY(db->Table(QStringLiteral("ul_levels")));
        QVERIFY(db->Table(QStringLiteral("ul_levels"))->Fields()->Item(QStringLiteral("lvlname"))->FldRequired());
        QVERIFY(!ctx.GeneratorProject->LoadTablesDynamically());
        // Creating the tables already writes the three built-in levels. Sales, number 1, is a
        // static level of the project and arrives only with the migration.
        QCOMPARE(Rows(Own, "SELECT userlevelid, lvlname FROM ul_levels ORDER BY userlevelid"),
                 (QList<QStringList>{{"-2", "Anonymous"}, {"-1", "Administrator"}, {"0", "Default"}}));

        // Migrate twice: the second run finds every row and only updates.
        const QString pid = ctx.GeneratorProject->ProjID();
        // Counted after the creation, so the level table now synchronised into the project is
        // included. Taken earlier, the number would be too small for the row counts below.
        const int objects = db->TableCount();
        for (int run = 0; run < 2; ++run) {
            Env.Dialogs.Clear();
            // The answer is queued before the button is pressed, since the question comes up
            // inside the click.
            Env.Dialogs.Answer(mrYes);
            RunAdvanced(form, [&](TfrmAdvSecu &D) {
                QVERIFY(D.btnMigrate->isEnabled());
                D.btnMigrateClick();
            });
            QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("User Level permissions have been migrated successfully."));
            QCOMPARE(Rows(Own, "SELECT userlevelid, lvlname FROM ul_levels ORDER BY userlevelid"),
                     (QList<QStringList>{{"-2", "Anonymous"}, {"-1", "Administrator"}, {"0", "Default"}, {"1", "Sales"}}));
            // Three rows for each object: Anonymous, Default and Sales. Administrator gets none.
            // The same count after the second run shows that no row was written twice.
            QCOMPARE(Rows(Own, "SELECT COUNT(*) FROM userlevelpermissions").first().first().toInt(), objects * 3);
        }
        // The key is the project id followed directly by the table name, with nothing in between.
        QCOMPARE(Rows(Own, QStringLiteral("SELECT permission FROM userlevelpermissions WHERE userlevelid = 1 AND tablename = '%1orders'").arg(pid)),
                 (QList<QStringList>{{"104"}}));

        // Another project's rows sit beside these and change none of them.
        ctx.GeneratorProject->setProjID(QStringLiteral("{99999999-2222-3333-4444-555555555555}"));
        // Masks 1 and 2 differ from the first project's 8 and 104, so a write to the wrong
        // project's row would show up as 2 in the check below.
        db->Table(QStringLiteral("orders"))->setTblSecurity(QStringLiteral("0,\"Default\",1;1,\"Sales\",2"));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        RunAdvanced(form, [&](TfrmAdvSecu &D) { D.btnMigrateClick(); });
        // Twice the former count: the new id gives new keys, so the second project adds rows
        // instead of updating the first one's.
        QCOMPARE(Rows(Own, "SELECT COUNT(*) FROM userlevelpermissions").first().first().toInt(), objects * 3 * 2);
        QCOMPARE(Rows(Own, QStringLiteral("SELECT permission FROM userlevelpermissions WHERE userlevelid = 1 AND tablename = '%1orders'").arg(pid)),
                 (QList<QStringList>{{"104"}}));

        // A deleted level leaves rows that still grant: the user is offered to delete them.
        ctx.GeneratorProject->setProjID(pid);
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        // Two answers this time: besides the usual question there is the offer to delete rows of
        // levels that are gone.
        Env.Dialogs.Answer(mrYes);
        RunAdvanced(form, [&](TfrmAdvSecu &D) {
            // Counted from 0, the nodes are Anonymous, Administrator, Default and Sales. The node
            // has to be made current first, because the deletion takes no argument and works on
            // the selected level.
            D.TreeView1Change(D.LevelNode(3));
            D.DeleteUserLevelClick();
            D.btnMigrateClick();
        });
        // The offer is the second of three messages. On failure all the texts are printed, joined
        // by bars.
        QVERIFY2(Env.Dialogs.Texts().size() == 3 && Env.Dialogs.Texts().at(1).contains(QStringLiteral("no longer exist")),
                 qPrintable(Env.Dialogs.Texts().join(QLatin1Char('|'))));
        // One level 1 row for each object remains, and these belong to the other project: the
        // deletion is limited to the current project id.
        QCOMPARE(Rows(Own, QStringLiteral("SELECT COUNT(*) FROM userlevelpermissions WHERE userlevelid = 1")).first().first().toInt(),
                 objects);
    }

    // Hostile names typed into the table creation dialog: quotes, a backtick and
    // reserved words are names on the server, in a schema of mixed case, and the
    // migration writes into the tables so named.
    void HostileRun(const QSqlDatabase &Own, const TKXPConnection &Connection, const QString &Probe)
    {
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        TAppContext ctx;
        TMainForm form(&ctx);
        StartProject(ctx, form, Connection);
        if (QTest::currentTestFailed())
            return;
        // Holds both kinds of quote, a backtick and a semicolon, with comments in place of blanks.
        // If any statement ended the name too early, the rest could run as a command that drops
        // users, which is why that table is looked up afterwards.
        const QString table = QStringLiteral("ul\"lv`x');drop/**/table/**/users;--");
        RunAdvanced(form, [&](TfrmAdvSecu &D) {
            D.SetUseDynamicUserLevel(true);
            // The field gets a reserved word as its name, which the server accepts only when it is
            // quoted.
            RenameAndAccept(this, table, QStringLiteral("select"));
            D.btnCreateTablesClick();
            QCOMPARE(Env.Dialogs.Texts(), QStringList{"Tables have been created successfully."});
        });
        KXPDatabase *db = ctx.GeneratorApp->Database();
        // The name is lower-cased as a whole, and its special characters come through unchanged.
        QCOMPARE(db->UserLevelTable(), table.toLower());
        QVERIFY(db->Table(table.toLower()));
        QVERIFY(db->Table(QStringLiteral("users")));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        RunAdvanced(form, [&](TfrmAdvSecu &D) { D.btnMigrateClick(); });
        QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("User Level permissions have been migrated successfully."));
        // Probe is written out by hand in the caller for each server, so the check does not lean
        // on the quoting it is testing.
        QCOMPARE(Rows(Own, Probe), (QList<QStringList>{{"-2", "Anonymous"}, {"-1", "Administrator"}, {"0", "Default"}, {"1", "Sales"}}));
    }

private slots:
    void postgres()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        const QString schema = QStringLiteral("vbx_ulevels_") + Suffix;
        QSqlDatabase own;
        QString error;
        QVERIFY2(OpenOwnPostgres(QStringLiteral("own_pg"), schema, own, error), qPrintable(error));
        QVERIFY2(RunAll(own, {"CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(50), pwd VARCHAR(50), level INTEGER)",
                              "CREATE TABLE orders (id INTEGER PRIMARY KEY, owner INTEGER)"},
                        error),
                 qPrintable(error));
        // The program gets its own connection to the schema that own has just filled.
        TKXPConnection c = PgTestConnection(schema);
        c.Name = QStringLiteral("pg");
        // A check that fails in ServerRun returns only to this point, so the schema is still
        // dropped and the connection removed.
        ServerRun(own, c);
        RunAll(own, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema)}, error);
        own.close();
        // Qt wants no QSqlDatabase object to refer to a connection when it is removed. Assigning
        // an empty one lets go of the last reference held here.
        own = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("own_pg"));
    }

    void mariadb()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase own;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("own_my"), QStringLiteral("ulevels_") + Suffix, own, error), qPrintable(error));
        QVERIFY2(RunAll(own, {"CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(50), pwd VARCHAR(50), level INTEGER)",
                              "CREATE TABLE orders (id INTEGER PRIMARY KEY, owner INTEGER)"},
                        error),
                 qPrintable(error));
        // The database name is read back from the open connection, so both connections are bound
        // to use the same one.
        TKXPConnection c = MyTestConnection(own.databaseName());
        c.Name = QStringLiteral("my");
        ServerRun(own, c);
        // Needs the connection still open, so it comes before close.
        DropOwnMariaDb(own);
        own.close();
        own = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("own_my"));
    }

    void hostilePostgres()
    {
        REQUIRE_SERVER("VBX_PG_HOST");
        // A blank, capitals and a double quote in the schema name: unquoted, PostgreSQL would fold
        // the capitals to lower case and stop at the blank.
        const QString schema = QStringLiteral("Sec Mix\"Q_") + Suffix;
        const QString quoted = QuotedName(schema, QStringLiteral("\""), QStringLiteral("\""));
        QSqlDatabase own;
        QString error;
        // The helper opens the connection on a plainly named schema; the oddly named one is made
        // by hand in the next statements.
        QVERIFY2(OpenOwnPostgres(QStringLiteral("own_hpg"), QStringLiteral("vbx_sec_probe_") + Suffix, own, error), qPrintable(error));
        // The order matters: a schema left over from an earlier run goes first, then the new one
        // is made, and search_path points to it before users is created without a schema name. The
        // probe relies on the same path.
        QVERIFY2(RunAll(own, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted), QStringLiteral("CREATE SCHEMA %1").arg(quoted),
                              QStringLiteral("SET search_path TO %1").arg(quoted),
                              QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(50), pwd VARCHAR(50), level INTEGER)")},
                        error),
                 qPrintable(error));
        TKXPConnection c = PgTestConnection(schema);
        c.Name = QStringLiteral("pg");
        // Within double quotes only the double quote is doubled; the backtick and the single quote
        // stand as they are. ORDER BY 1 sorts by the first column, the level number.
        HostileRun(own, c, QStringLiteral("SELECT userlevelid, \"select\" FROM \"ul\"\"lv`x');drop/**/table/**/users;--\" ORDER BY 1"));
        // There are two schemas to drop here, the odd one and the plain one the connection was
        // opened on.
        RunAll(own, {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(quoted), QStringLiteral("DROP SCHEMA IF EXISTS vbx_sec_probe_") + Suffix + QStringLiteral(" CASCADE")}, error);
        own.close();
        own = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("own_hpg"));
    }

    void hostileMariaDb()
    {
        REQUIRE_SERVER("VBX_MY_HOST");
        QSqlDatabase own;
        QString error;
        QVERIFY2(OpenOwnMariaDb(QStringLiteral("own_hmy"), QStringLiteral("sec_hostile_") + Suffix, own, error), qPrintable(error));
        QVERIFY2(RunAll(own, {"CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(50), pwd VARCHAR(50), level INTEGER)"}, error),
                 qPrintable(error));
        TKXPConnection c = MyTestConnection(own.databaseName());
        c.Name = QStringLiteral("my");
        // The mirror image of the PostgreSQL probe: MariaDB quotes names with backticks, so here
        // the backtick is doubled and the double quote stays single.
        HostileRun(own, c, QStringLiteral("SELECT userlevelid, `select` FROM `ul\"lv``x');drop/**/table/**/users;--` ORDER BY 1"));
        DropOwnMariaDb(own);
        own.close();
        own = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("own_hmy"));
    }

    // A migration is one step on a real SQLite file: a row refused half-way leaves
    // both tables untouched, a second run writes them whole. Rows of a project whose
    // id only begins like this one's are not this project's stale rows.
    void migrationIsOneStep()
    {
        const QString file = Env.Dir.filePath(QStringLiteral("onestep.db"));
        QString error;
        // The trigger refuses just one row, object b at level 1, so the failure comes from a
        // single permission row while the others are acceptable.
        QVERIFY2(MakeSqliteFile(file,
                                {"CREATE TABLE lv (id INTEGER PRIMARY KEY, name TEXT)",
                                 "CREATE TABLE pm (lv INTEGER, tn TEXT, pm INTEGER, PRIMARY KEY (lv, tn))",
                                 "CREATE TRIGGER refuse BEFORE INSERT ON pm WHEN NEW.tn = 'P1b' AND NEW.lv = 1 "
                                 "BEGIN SELECT RAISE(ABORT, 'row refused'); END"},
                                error),
                 qPrintable(error));
        {
            // The surrounding block ends the life of db before removeDatabase is called, which
            // needs the connection to be unused.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("onestep"));
            db.setDatabaseName(file);
            QVERIFY(db.open());
            TUserLevelTarget target;
            target.Type = dbSQLite;
            // The order is level table, its id and name fields, then permission table, its table
            // name, level id and permission fields. Here lv and pm each name both a table and a
            // field.
            const TUserLevelTableNames names{"lv", "id", "name", "pm", "tn", "lv", "pm"};
            TUserLevelMigration data;
            data.ProjectId = QStringLiteral("P1");
            // Permissions for Anonymous come separately from the level lists, as it has no place
            // among the static levels numbered from 0.
            data.Anonymous = {{QStringLiteral("a"), 8}, {QStringLiteral("b"), 0}};
            const TLevelList levels{{QStringLiteral("Default"), 8}, {QStringLiteral("Sales"), 104}};
            data.Objects = {{QStringLiteral("a"), levels}, {QStringLiteral("b"), levels}};

            QVERIFY(!MigrateUserLevels(db, target, names, data, error));
            // The trigger's own text must reach the caller, which also shows that the run failed
            // for the intended reason.
            QVERIFY2(error.contains(QStringLiteral("row refused")), qPrintable(error));
            // The level table must be empty as well: both tables are written in one transaction,
            // so level rows do not outlive a refused permission row.
            QCOMPARE(Rows(db, "SELECT COUNT(*) FROM lv"), (QList<QStringList>{{"0"}}));
            QCOMPARE(Rows(db, "SELECT COUNT(*) FROM pm"), (QList<QStringList>{{"0"}}));

            QVERIFY(Rows(db, "DROP TRIGGER refuse").isEmpty());
            QVERIFY2(MigrateUserLevels(db, target, names, data, error), qPrintable(error));
            QCOMPARE(Rows(db, "SELECT id, name FROM lv ORDER BY id"),
                     (QList<QStringList>{{"-2", "Anonymous"}, {"-1", "Administrator"}, {"0", "Default"}, {"1", "Sales"}}));
            // Two objects with three rows each, for Anonymous, Default and Sales, make 6.
            QCOMPARE(Rows(db, "SELECT COUNT(*) FROM pm"), (QList<QStringList>{{"6"}}));

            // A level 5 row of this project and one of project "P10" (object "a").
            QVERIFY(Rows(db, "INSERT INTO pm VALUES (5, 'P1a', 1), (5, 'P10a', 1)").isEmpty());
            QList<QPair<int, QString>> stale;
            // The 2 is the number of static levels, so levels 0 and 1 still exist and 5 is stale.
            QVERIFY2(StalePermissionRows(db, target, names, data, 2, stale, error), qPrintable(error));
            // P10a also begins with P1, but what follows is "0a", which is no object of this
            // project. Comparing the id prefix alone would have listed that row too.
            QCOMPARE(stale, (QList<QPair<int, QString>>{{5, QStringLiteral("P1a")}}));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("onestep"));
    }

    // Through a data source, names are enclosed in the quotes of its driver: the
    // quotes a project file names (none, or another engine's) are not used.
    void dataSourceNamesTakeTheDriversQuotes()
    {
        REQUIRE_SERVER("VBX_ODBC_SQLITE_DSN");
        const QString file = Env.Dir.filePath(QStringLiteral("odbc_ul.db"));
        QString error;
        QVERIFY2(MakeSqliteFile(file,
                                {"CREATE TABLE \"ul levels\" (\"level id\" INTEGER PRIMARY KEY, \"level name\" TEXT)",
                                 "CREATE TABLE \"ul rights\" (\"level id\" INTEGER, \"table name\" TEXT, \"right\" INTEGER, "
                                 "PRIMARY KEY (\"level id\", \"table name\"))"},
                                error),
                 qPrintable(error));
        {
            // The driver is named directly in the connection string, so no data source has to be
            // set up for the file.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("odbc_ul"));
            db.setDatabaseName(QStringLiteral("DRIVER={SQLite3};DATABASE=%1").arg(file));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            // Blanks in the names and the keyword right make each statement depend on correct
            // quoting.
            const TUserLevelTableNames names{"ul levels", "level id", "level name", "ul rights", "table name", "level id", "right"};
            TUserLevelMigration data;
            data.ProjectId = QStringLiteral("P");
            // One object with one level and no Anonymous entry gives exactly one permission row,
            // Pa at level 0.
            data.Objects = {{QStringLiteral("a"), TLevelList{{QStringLiteral("Default"), 8}}}};
            // First no quotes at all, then single quotes, which in SQL enclose text and not names.
            // Both rounds must work alike, since the quotes are taken from the driver.
            for (const auto &[start, end] : {std::pair{"", ""}, std::pair{"'", "'"}}) {
                TUserLevelTarget target;
                target.Type = dbODBC;
                target.QuoteStart = QString::fromLatin1(start);
                target.QuoteEnd = QString::fromLatin1(end);
                QVERIFY2(MigrateUserLevels(db, target, names, data, error), qPrintable(error));
                QList<QPair<int, QString>> stale;
                // With a level count of 0 even Default counts as gone, so the row just written is
                // reported as stale. That gives the deletion something to remove.
                QVERIFY2(StalePermissionRows(db, target, names, data, 0, stale, error), qPrintable(error));
                QCOMPARE(stale, (QList<QPair<int, QString>>{{0, QStringLiteral("Pa")}}));
                // Removing the row lets the second round start from an empty permission table, and
                // leads to the count of 0 after the loop.
                QVERIFY2(DeletePermissionRows(db, target, names, stale, error), qPrintable(error));
            }
            // Two rounds leave just three level rows, so the second found those of the first.
            QCOMPARE(Rows(db, "SELECT \"level id\", \"level name\" FROM \"ul levels\" ORDER BY 1"),
                     (QList<QStringList>{{"-2", "Anonymous"}, {"-1", "Administrator"}, {"0", "Default"}}));
            QCOMPARE(Rows(db, "SELECT COUNT(*) FROM \"ul rights\""), (QList<QStringList>{{"0"}}));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("odbc_ul"));
    }

    // SQLite: no Create tables; Migrate into tables the user made.
    void sqlite()
    {
        TSettingsStore::Instance().WriteString(QStringLiteral("Settings/General"), QStringLiteral("GitPath"), TestAppFolder());
        const QString file = Env.Dir.filePath(QStringLiteral("ul.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString error;
        // The level table is really named level "s" and its name field na'me, so quotes of both
        // kinds have to survive in names and in statements.
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("ul"), file,
                                       {"CREATE TABLE users (id INTEGER PRIMARY KEY, login TEXT, pwd TEXT, level INTEGER)",
                                        "CREATE TABLE \"level \"\"s\"\"\" (\"id\" INTEGER PRIMARY KEY, \"na'me\" TEXT)",
                                        "CREATE TABLE perms (lv INTEGER, tn TEXT, pm INTEGER, PRIMARY KEY (lv, tn))"},
                                       error),
                 qPrintable(error));
        PrepareProject(ctx);
        Env.Dialogs.Clear();
        for (int run = 0; run < 2; ++run) {
            // One answer for each round, for the question that Migrate asks.
            Env.Dialogs.Answer(mrYes);
            RunAdvanced(form, [&](TfrmAdvSecu &D) {
                D.SetUseDynamicUserLevel(true);
                // Only in the first round: the message list is cleared before the loop but not
                // within it, so the exact comparison holds only while the refusal is the sole
                // message.
                if (run == 0) {
                    D.btnCreateTablesClick();
                    QCOMPARE(Env.Dialogs.Texts(), QStringList{"Database type not supported."});
                }
                // Names with quotes of both kinds stay names.
                D.SetDynamicNames({"level \"s\"", "id", "na'me", "perms", "tn", "lv", "pm"});
                // The refusal to create tables does not block this: the migration writes into
                // tables that are already there, once their names are set.
                D.btnMigrateClick();
            });
        }
        // The Security tab through the main window's command, and the project keeps it all.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnSecu")));
        QCOMPARE(form.PageControl2->currentWidget(), form.TabSecurity);
        QCOMPARE(form.SecurityTab()->cbSecuTbl->currentText(), QStringLiteral("users"));
        // Ticked by a real click, so the tab's own handling runs as it does for a user; the type
        // is read back as "Hard Code" after reopening.
        form.SecurityTab()->chkSecuHardCode->click();
        form.SecurityTab()->EditSecuUserName->setText(QStringLiteral("admin"));
        form.SecurityTab()->EditSecuPwd->setText(QStringLiteral("pa55word"));
        const QString projectFile = Env.Dir.filePath(QStringLiteral("ul.kxz"));
        QVERIFY(form.Project()->SaveProjectTo(projectFile, true));
        QFile saved(projectFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The password must not appear in the saved file as plain text, yet it has to come back
        // unchanged when the project is opened again.
        QVERIFY(!saved.readAll().contains("pa55word"));
        saved.close();
        // Taken before the project is closed, to compare with what the reopened file yields.
        const QString levels = ctx.GeneratorApp->Database()->DefaultUserLevels();
        QVERIFY(form.Project()->CloseProj(false));
        QVERIFY(form.Project()->OpenProjFile(projectFile, false));
        // Fetched anew after opening, so the checks look at the project read from the file and not
        // at the one that was closed.
        KXPProject *reopened = ctx.GeneratorApp->Project();
        QCOMPARE(reopened->SecurityType(), QStringLiteral("Hard Code"));
        QCOMPARE(reopened->AdminPassword(), QStringLiteral("pa55word"));
        QCOMPARE(ctx.GeneratorApp->Database()->DefaultUserLevels(), levels);
        QCOMPARE(ctx.GeneratorApp->Database()->UserLevelPermissionTable(), QStringLiteral("perms"));
        QVERIFY(ctx.GeneratorApp->Database()->UseDynamicUserLevel());

        // A second connection under its own name reads the file directly, apart from the one the
        // program uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QCOMPARE(Rows(db, "SELECT id, \"na'me\" FROM \"level \"\"s\"\"\" ORDER BY id"),
                 (QList<QStringList>{{"-2", "Anonymous"}, {"-1", "Administrator"}, {"0", "Default"}, {"1", "Sales"}}));
        // Three tables, users, the level table and perms, with three rows each make 9, although
        // the migration ran twice.
        QCOMPARE(Rows(db, "SELECT COUNT(*) FROM perms").first().first().toInt(), 3 * 3);
        db.close();
        // There is no inner block here as in the slots above, so the reference is given up by
        // assignment before the connection is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
};

VBX_TEST_MAIN(TestUserLevelTables)
#include "tst_userleveltables_db.moc"
