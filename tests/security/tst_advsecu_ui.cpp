// The Security tab and the advanced security dialog offscreen, over a project
// built from a schema made here: the OK checks, the level commands, the
// permission grid and the write-back of one whole run; in the main window the tab
// is built when it first shows, the same as if built at once.
#include "testmain.h"
#include "testmodal.h"
#include "../app/testsupport_mainform.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "genlib/DbConnect.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "app/TMainForm.h"
#include "options/ProjectOptions.h"
#include "security/AdvSecuForm.h"
#include "security/SecurityHost.h"
#include "security/SecurityTab.h"
#include "security/UserLevelForm.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SmallDialogs.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QHeaderView>
#include <QTabWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Stands in for the main window behind the Security tab and the dialog. It shares the test's
// context, so what the dialog writes can be read back from the project, and it answers the
// remaining questions with fixed values. It does not own the context and must go before the
// project does, as cleanup() arranges.
class THost : public TSecurityHost {
public:
    explicit THost(TAppContext &Ctx) : FCtx(Ctx), FCur(Ctx) {}
    TAppContext &Context() override { return FCtx; }
    TCurrentObjects &Current() override { return FCur; }
    QWidget *OwnerWindow() override { return nullptr; }
    // Every object counts as loaded, whatever its name, so no test depends on a load state.
    bool IsLoaded(const QString &) override { return true; }
    // Gives the names of the project's objects as one text, each name followed by a line break,
    // the last one too. The flag passed in is ignored.
    QString LoadedTables(bool) override
    {
        QString s;
        for (const QString &n : FCtx.ProjectObjects.Names())
            s += n + QLatin1Char('\n');
        return s;
    }
    // Fails on purpose with a text of its own. The tests built on this host therefore work from
    // the schema that init() applies, with no rows to read from a database.
    bool OpenProjectDatabase(TDbHandle &, QString &Error) override
    {
        Error = QStringLiteral("no database here");
        return false;
    }
    // Reports success without doing anything, so a caller that synchronizes first can go on.
    bool SynchronizeDB() override { return true; }
    bool CreateUserLevelTablesDialog(TUserLevelCreateRequest &) override { return false; }
    // Counts how often the sender's email settings were asked for. driverRun expects 0 after a run
    // without sending options and 1 after the reminder.
    int SenderShown = 0;
    void ShowSenderEmailSettings() override { ++SenderShown; }
    QStringList HelpPages;
    void OpenHelpFile(const QString &Page) override { HelpPages << Page; }

private:
    TAppContext &FCtx;
    TCurrentObjects FCur;
};

// Makes a field of which only the name and the type number vary. The native type and the
// attributes are the same for each field here, so a test that tells fields apart does so by name
// or by AdoType.
TSchemaField Field(const QString &Name, int Type)
{
    TSchemaField f;
    f.Name = Name;
    f.AdoType = Type;
    f.NativeType = QStringLiteral("x");
    f.Attributes = 0x4;
    return f;
}

// Makes a table with the given fields and no foreign keys.
TSchemaTable MakeTable(const QString &Name, const QList<TSchemaField> &Fields)
{
    TSchemaTable t;
    t.Name = Name;
    t.Fields = Fields;
    // Marks the foreign keys as read although none are given, so the empty list stands as the
    // table's answer.
    t.ForeignKeysRead = true;
    return t;
}

// The focus leaves a box the user typed into.
void LeaveBox(QComboBox *Box)
{
    // Sends the event straight to the line edit, so the handlers for leaving the box have run when
    // sendEvent returns, with no second widget to move the focus to. The box must be editable,
    // because lineEdit() is null otherwise.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(Box->lineEdit(), &out);
}

// Answers the next modal dialog once it is up.
template <class F> void WhenModal(QObject *Context, F Answer)
{
    // Has to be called before the code that opens the dialog, since that code blocks until the
    // dialog closes. The timer then fires inside the dialog's own event loop. Context bounds its
    // life: once that object is destroyed, a pending timer no longer fires.
    QTimer::singleShot(0, Context, [Context, Answer] {
        QWidget *w = QApplication::activeModalWidget();
        // With no modal dialog up yet, the function posts itself again and looks on the next round
        // of events. A call therefore belongs together with an action that does open a dialog.
        if (!w) {
            WhenModal(Context, Answer);
            return;
        }
        // Runs once for one call of WhenModal. Answer has to close the dialog itself, or the code
        // that opened it does not return.
        Answer(w);
    });
}

} // namespace

// Drives the Security tab and the advanced security dialog as a user would and checks the project
// afterwards. init() builds a fresh project, object list and host before each test and each data
// row, and cleanup() takes them down. Message boxes do not come up: a test queues answers in
// Env.Dialogs beforehand and reads the recorded texts afterwards. Some tests work on a form from
// MakeForm(), which checks the dialog alone; others go through TSecurityTab and its dialog hook,
// which also covers filling the form and writing it back.
class TestAdvSecuUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // One context serves all the tests, so whatever it keeps between them, such as the object list
    // and the silenced warnings, has to be reset in init().
    TAppContext Ctx;
    // Made anew in init(). It holds a reference to Ctx, which is declared before it and so
    // outlives it.
    std::unique_ptr<THost> Host;

    // Asks for the database at each use rather than keeping a pointer, because several tests close
    // the project and open another.
    KXPDatabase *Db() const { return Ctx.GeneratorApp->Database(); }
    // A second object, "notes", and a user id field for it and for "orders".
    void AddNotesWithUserIds()
    {
        // The schema applied in init() already has the table "notes"; only the object list lacks
        // it. Adding the name here is enough to give it a row in the dialog's grids.
        Ctx.ProjectObjects.Add(QStringLiteral("notes"), okTable);
        Db()->Table("orders")->setTblUserIDField(QStringLiteral("owner"));
        Db()->Table("notes")->setTblUserIDField(QStringLiteral("author"));
    }
    // Reads the pointer kept in the context, which does not follow by itself when a project is
    // closed or replaced. A test that does so must set GeneratorProject again before it calls
    // this.
    KXPProject *Project() const { return Ctx.GeneratorProject; }

    // A dialog filled as the driver fills it, for the checks.
    std::unique_ptr<TfrmAdvSecu> MakeForm()
    {
        // The form refers to the host, so it must be gone before cleanup() resets it; as a local
        // of the test it is. It is returned hidden, and a test sets what it needs before or after
        // show().
        auto form = std::make_unique<TfrmAdvSecu>(*Host);
        QList<QPair<QString, TTableSecurity>> levels;
        QList<QPair<QString, int>> anonymous;
        // TableAt counts from 1, so the loop includes TableCount(). It goes over the tables of the
        // database, "notes" among them, while the grids list the project's objects.
        for (int i = 1; i <= Db()->TableCount(); ++i) {
            TTableSecurity s;
            s.SetText(Db()->TableAt(i)->TblSecurity());
            levels.append({Db()->TableAt(i)->TblName(), s});
            anonymous.append({Db()->TableAt(i)->TblName(), Db()->TableAt(i)->TblAnonymousAllow()});
        }
        form->SetDefaultUserLevels(Db()->DefaultUserLevels());
        form->SetUserLevels(levels);
        form->SetAnonymousUser(anonymous);
        return form;
    }

    // Values of the login rows are passed as text, tick boxes too: "True" and "False" stand for
    // ticked and not ticked.
    void SetRow(TfrmAdvSecu &Form, const QString &Row, const QString &Value)
    {
        Form.vgLogin->SetValue(Form.LoginRow(Row), Value);
    }

    // Adds a level through the User Level dialog.
    void AnswerUserLevel(const QString &Name, bool Lookup)
    {
        // Call this before the command that opens the dialog. Name and Lookup are captured by
        // value because the answer runs after this function has returned. "List" is always ticked,
        // so a level added this way gets the mask 8, or 264 with Lookup, which adds 256.
        WhenModal(this, [Name, Lookup](QWidget *W) {
            auto *d = qobject_cast<TfrmUserLevel *>(W);
            QVERIFY(d);
            d->edDesc->setText(Name);
            d->chkLookup->setChecked(Lookup);
            d->chkList->setChecked(true);
            d->accept();
            // A refused name keeps the dialog open: cancel it then.
            if (d->isVisible())
                d->reject();
        });
    }

private slots:
    // Qt Test calls this before each test function and again for each of its data rows, so no test
    // sees what another one changed in the project.
    void init()
    {
        Ctx.GeneratorApp = std::make_unique<KXP>();
        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("secu")));
        // The context's pointer is set by hand after NewProject, as Project() above relies on it.
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        TSchema s;
        // The user table has a field for each role the dialog asks about. Its "id" has type 3 and
        // "parent" type 202; parentTypeMismatch depends on this difference.
        s.Tables << MakeTable(QStringLiteral("users"),
                              {Field(QStringLiteral("id"), 3), Field(QStringLiteral("login"), 202), Field(QStringLiteral("pwd"), 202),
                               Field(QStringLiteral("email"), 202), Field(QStringLiteral("active"), 11),
                               Field(QStringLiteral("level"), 3), Field(QStringLiteral("parent"), 202),
                               Field(QStringLiteral("profile"), 203)});
        s.Tables << MakeTable(QStringLiteral("orders"), {Field(QStringLiteral("id"), 3), Field(QStringLiteral("owner"), 3)});
        // In the schema but not in the object list below, so by default the permission grid has
        // three rows and not four. AddNotesWithUserIds() adds it where a test needs a second
        // object.
        s.Tables << MakeTable(QStringLiteral("notes"), {Field(QStringLiteral("note_id"), 3), Field(QStringLiteral("author"), 3),
                                                        Field(QStringLiteral("body"), 203)});
        // The file named here does not exist. ApplySchema takes the tables from the schema passed
        // with it, so the tests need no database file.
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = QStringLiteral("/nonexistent/secu.db");
        QVERIFY2(Ctx.GeneratorApp->ApplySchema(c, s), qPrintable(Ctx.GeneratorApp->LastError));
        // A report among the tables, for the rule that a click on a report's row takes the "List"
        // column only.
        KXPTable *report = Db()->Tables()->Add(QStringLiteral("Sales Summary"), KXPTableKind::Report);
        QVERIFY(report);
        report->setTblReportType(QStringLiteral("summary"));
        // The object list lives in the shared context and would otherwise still hold the names an
        // earlier test added.
        Ctx.ProjectObjects.Clear();
        Ctx.ProjectObjects.Add(QStringLiteral("users"), okTable);
        Ctx.ProjectObjects.Add(QStringLiteral("orders"), okTable);
        Ctx.ProjectObjects.Add(QStringLiteral("Sales Summary"), okSummary);
        // The three settings that "&Advanced" asks for, so btnUserLevelClick() can open the dialog
        // in a test that leaves them alone.
        Project()->setUserTable(QStringLiteral("users"));
        Project()->setUserNameField(QStringLiteral("login"));
        Project()->setPasswordField(QStringLiteral("pwd"));
        // A warning silenced by an earlier test would stay silent here, and a test that waits for
        // its text would fail. The flags are then tied to the scripted dialogs.
        Ctx.ShowAgainFlags.Reset();
        Ctx.ShowAgainFlags.SetDialogs(&Env.Dialogs);
        Host = std::make_unique<THost>(Ctx);
        Env.Dialogs.Clear();
        // Answers queued but not used by an earlier test would be given to the first question of
        // this one.
        Env.Dialogs.MessageAnswers.clear();
    }

    // The order matters: the host goes first since it refers to the context, then the plain
    // project pointer is cleared, and last the application object that owns the project is
    // destroyed.
    void cleanup()
    {
        Host.reset();
        Ctx.GeneratorProject = nullptr;
        Ctx.GeneratorApp.reset();
    }

    // "setup" picks the branch in okChecks, "message" is the one text expected and "focus" the
    // control or login row the check should land on. An empty message means the dialog may close,
    // and an empty focus means the focus is not looked at.
    void okChecks_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("parent without user id") << "parent" << "User ID field is disabled." << "dxBarCbUserIDField";
        QTest::newRow("dynamic, permission field missing") << "dynamic" << "Please select Permission Field." << "cbUserLevelPrivFld";
        QTest::newRow("registration without fields") << "register" << "Please select fields for registration page." << "edFields";
        QTest::newRow("email not in user table") << "noemail" << "Email field does not exist in user table." << "cbEmailField";
        QTest::newRow("recovery needs email") << "recovery" << "Please select User Email Address Field." << "cbEmailField";
        // Setting this option alone raises no complaint, so the row expects the dialog to close.
        QTest::newRow("change password without its page") << "chgemail" << "" << "";
        QTest::newRow("activation needs a field") << "activate" << "Please select User Activated Field." << "cbActivatedField";
        QTest::newRow("activated equals email") << "activeemail"
                                                << "User Activated Field should not be the same as User Email Address Field."
                                                << "cbActivatedField";
        QTest::newRow("activated equals user level field") << "activelevel"
                                                           << "User Activated Field should not be the same as User Level Field."
                                                           << "cbActivatedField";
        QTest::newRow("expiry needs profile") << "expiry" << "Please select User Profile Field." << "chkPwdExpiry";
        QTest::newRow("reset needs tracking")
            << "reset" << "You have enabled 'Reset login failed attempts' but 'Track failed attempts' is not enabled."
            << "chkCheckLoginRetry";
        // No branch of okChecks handles "fine": the form as MakeForm() fills it has to pass all
        // checks.
        QTest::newRow("all fine") << "fine" << "" << "";
    }
    // Brings the form into one faulty state, asks it whether it may close and compares the answer,
    // the message, the focus and the page in front.
    void okChecks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        auto form = MakeForm();
        form->show();
        if (setup == QLatin1String("parent")) {
            // Sets a parent user ID field while no user ID field is set.
            form->SetParentUserIDField(QStringLiteral("parent"));
        } else if (setup == QLatin1String("dynamic")) {
            form->SetUserLevelField(QStringLiteral("level"));
            form->SetUseDynamicUserLevel(true);
            // The first six names are filled and the seventh is empty. The seventh is the one the
            // expected message asks for, so the checks on the names before it have to pass first.
            form->SetDynamicNames({"L", "id", "name", "P", "tn", "lv", ""});
        } else if (setup == QLatin1String("register")) {
            // No field in the schema of init() is marked for registration, so turning the page on
            // is enough to fail.
            SetRow(*form, "chkRegPage", "True");
        } else if (setup == QLatin1String("noemail")) {
            // "nope" is not a field of the user table.
            SetRow(*form, "cbEmailField", "nope");
        } else if (setup == QLatin1String("recovery")) {
            SetRow(*form, "chkPwdRecoveryPage", "True");
        } else if (setup == QLatin1String("chgemail")) {
            SetRow(*form, "chkChgPwdEmail", "True");
        } else if (setup == QLatin1String("activate")) {
            SetRow(*form, "chkRegPageActivate", "True");
        } else if (setup == QLatin1String("activeemail")) {
            // Both boxes name "email", an existing field, so the checks for an empty or unknown
            // field pass and the comparison of the two is reached.
            SetRow(*form, "chkRegPageActivate", "True");
            SetRow(*form, "cbEmailField", "email");
            SetRow(*form, "cbActivatedField", "email");
        } else if (setup == QLatin1String("activelevel")) {
            // The user level field must be set for the clash: the activated field below takes the
            // same name.
            form->SetUserLevelField(QStringLiteral("level"));
            SetRow(*form, "chkRegPageActivate", "True");
            SetRow(*form, "cbActivatedField", "level");
        } else if (setup == QLatin1String("expiry")) {
            SetRow(*form, "chkPwdExpiry", "True");
        } else if (setup == QLatin1String("reset")) {
            SetRow(*form, "ResetLoginRetry", "True");
        }
        // Drops whatever was recorded while the form was set up, so that just the texts of the
        // check are compared.
        Env.Dialogs.Clear();
        // Called directly instead of pressing OK, which gives the answer as a value and leaves the
        // form open for the checks that follow.
        const bool ok = form->FormCloseQuery();
        QCOMPARE(ok, message.isEmpty());
        // Compares the whole list of texts, so a check that went on after its first complaint and
        // raised a second one would fail here too.
        QCOMPARE(Env.Dialogs.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!focus.isEmpty()) {
            // The login options are rows of one grid. When the focus went to that grid, the name
            // of the row is compared, otherwise the object name of the control.
            const QString focused = form->LastFocus() == form->vgLogin ? form->LastFocusRow() : form->LastFocus()->objectName();
            QCOMPARE(focused, focus);
        }
        // A complaint has to bring up the page that holds the field, or the user would not see
        // where the focus went.
        if (setup == QLatin1String("parent"))
            QCOMPARE(form->PageControl->currentWidget(), form->tsUserID);
        if (setup == QLatin1String("dynamic"))
            QCOMPARE(form->pcUserLevels->currentWidget(), form->tsDynamicUserLevels);
        // The expected names that start with "cb" are rows of the login page, apart from
        // cbUserLevelPrivFld, which is on the dynamic level page. The parent case starts with
        // "dxBar" and is covered above.
        if (focus.startsWith(QLatin1String("cb")) && focus != QLatin1String("cbUserLevelPrivFld"))
            QCOMPARE(form->PageControl->currentWidget(), form->tsUserLogin);
    }

    // A numeric user ID with a string parent warns until the box silences it.
    void parentTypeMismatch()
    {
        // "id" has type 3 and "parent" type 202 in the schema of init(), which is the mismatch the
        // warning is about.
        auto form = MakeForm();
        form->show();
        form->SetUserIDField(QStringLiteral("id"));
        form->SetParentUserIDField(QStringLiteral("parent"));
        Env.Dialogs.Clear();
        // The second argument ticks the box that silences the warning. Even so the first attempt
        // is refused; the tick takes effect from the second attempt on, which must pass without a
        // message.
        Env.Dialogs.Answer(mrOk, true);
        QVERIFY(!form->FormCloseQuery());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("Data types not matching.")));
        QCOMPARE(form->LastFocus(), form->dxBarCbParentUserIDField);
        Env.Dialogs.Clear();
        QVERIFY(form->FormCloseQuery());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    // The email question's Yes marks the field for registration at once.
    void emailQuestion()
    {
        // One field is marked already, so the check for an empty registration page passes and the
        // form gets as far as asking about the email field, which is not marked.
        Db()->Table("users")->Fields()->Item("login")->setFldRegister(true);
        auto form = MakeForm();
        form->show();
        SetRow(*form, "chkRegPage", "True");
        SetRow(*form, "chkRegPageEmail", "True");
        SetRow(*form, "cbEmailField", "email");
        Env.Dialogs.Answer(mrYes);
        QVERIFY(form->FormCloseQuery());
        // No driver writes anything back in this test, so the mark must have been set by
        // FormCloseQuery() itself.
        QVERIFY(Db()->Table("users")->Fields()->Item("email")->FldRegister());
    }

    // Takes one dialog through add, copy, rename, edit, drag and delete, so each step starts from
    // the levels the step before left. LevelNode(0) is Anonymous, LevelNode(1) is Administrator,
    // and the static levels start at 2.
    void levels()
    {
        Db()->setUserLevelField(QStringLiteral("level"));
        auto form = MakeForm();
        form->SetUserLevelField(QStringLiteral("level"));
        form->show();
        QCOMPARE(form->StaticLevelNames(), QStringList{"Default"});
        // The command to add is enabled with the "User Levels" root selected.
        form->TreeView1Change(form->RootNode(QStringLiteral("User Levels")));
        QVERIFY(form->AddUserLevel->isEnabled());

        // Add: every list gets the level, the tree the node.
        AnswerUserLevel(QStringLiteral("  Sales "), true);
        // The name is typed with blanks around it and must come out trimmed. The mask is 264: 8
        // for "List" plus 256 for Lookup.
        form->AddUserLevelClick();
        QCOMPARE(form->StaticLevelNames(), (QStringList{"Default", "Sales"}));
        QCOMPARE(form->DefaultUserLevels(), QStringLiteral("0,\"Default\",0;1,\"Sales\",264"));
        // Waits, because the new node need not be the current one at the moment the command
        // returns. Sales is the second static level, so it is node 3.
        QTRY_COMPARE(form->TreeView1->currentItem(), form->LevelNode(3));
        QCOMPARE(form->windowTitle(), QStringLiteral("Advanced Security - User Levels (Sales)"));

        // Administrator is refused even as the first added name.
        Env.Dialogs.Clear();
        // The built-in name is matched without regard to letter case. The dialog stays open on the
        // refusal, and AnswerUserLevel() then cancels it, so the list keeps its two levels.
        AnswerUserLevel(QStringLiteral("administrator"), false);
        form->AddUserLevelClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"User level \"administrator\" already exists."});
        QCOMPARE(form->StaticLevelNames().size(), 2);

        // Copy and rename in place; the existing-name check skips the level's own name.
        AnswerUserLevel(QStringLiteral("Clerk"), false);
        // Copies the current level, Sales. The dialog gives the copy its own name and the mask 8,
        // and the copy is placed last, as node 4.
        form->CopyUserLevelClick();
        QTRY_COMPARE(form->TreeView1->currentItem(), form->LevelNode(4));
        Env.Dialogs.Clear();
        // Setting the node's text counts as a rename in place. "sales" clashes with "Sales"
        // whatever the case, and the node must go back to the name it had.
        form->LevelNode(4)->setText(0, QStringLiteral("sales"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"User level \"sales\" already exists."});
        QCOMPARE(form->LevelNode(4)->text(0), QStringLiteral("Clerk"));
        form->LevelNode(4)->setText(0, QStringLiteral("Desk"));
        QCOMPARE(form->StaticLevelNames(), (QStringList{"Default", "Sales", "Desk"}));

        // Edit: the level's own name is no clash; the mask reaches every object.
        form->TreeView1Change(form->LevelNode(4));
        // The dialog comes up with the level's "List" ticked. Ticking "Add" as well gives 8 + 1 =
        // 9, the mask looked for below.
        WhenModal(this, [](QWidget *W) {
            auto *d = qobject_cast<TfrmUserLevel *>(W);
            d->chkAdd->setChecked(true);
            d->accept();
        });
        form->EditUserLevelClick();
        // The messages were last cleared before the refused rename, so one message means that the
        // edit added none.
        QVERIFY(Env.Dialogs.Messages.size() == 1);
        QVERIFY2(form->DefaultUserLevels().contains(QStringLiteral("2,\"Desk\",9")), qPrintable(form->DefaultUserLevels()));

        // Drag Desk before Default, then read back: every list in tree order.
        QVERIFY(form->TreeView1DragDrop(form->LevelNode(2)));
        QCOMPARE(form->StaticLevelNames(), (QStringList{"Desk", "Default", "Sales"}));
        const auto lists = form->UserLevels();
        QCOMPARE(form->DefaultUserLevels(), QStringLiteral("0,\"Desk\",9;1,\"Default\",0;2,\"Sales\",264"));
        for (const auto &o : lists)
            QCOMPARE(o.second.Text(), form->DefaultUserLevels());

        // Delete: gone from every list.
        form->TreeView1Change(form->LevelNode(4));
        form->DeleteUserLevelClick();
        QCOMPARE(form->StaticLevelNames(), (QStringList{"Desk", "Default"}));
        for (const auto &o : form->UserLevels())
            QVERIFY(!o.second.Text().contains(QStringLiteral("Sales")));

        // The first static level and the built-ins cannot be deleted.
        form->TreeView1Change(form->LevelNode(1));
        QVERIFY(!form->DeleteUserLevel->isEnabled());
    }

    // Clicks go through TableGridCellClick() with an item and a column. The masks add up as the
    // test goes on, so the order of the steps decides the numbers compared at the end.
    void permissionGrid()
    {
        Db()->setUserLevelField(QStringLiteral("level"));
        Db()->setDefaultUserLevels(QStringLiteral("0,\"Default\",0"));
        auto form = MakeForm();
        form->SetUserLevelField(QStringLiteral("level"));
        form->show();
        // Looks the row up by name at each use, so no item pointer is kept across a change of
        // level, which fills the grid for another level.
        auto row = [&](const QString &Name) -> QTreeWidgetItem * {
            const auto found = form->TableGrid->findItems(Name, Qt::MatchExactly, 0);
            return found.isEmpty() ? nullptr : found.first();
        };
        // Administrator: all checked, never edited.
        form->TreeView1Change(form->LevelNode(1));
        // One row for each object of init(): users, orders and the report. "notes" has no row
        // since it is not in the object list.
        QCOMPARE(form->TableGrid->topLevelItemCount(), 3);
        QCOMPARE(row("orders")->checkState(TfrmAdvSecu::colImport), Qt::Checked);
        form->TableGridCellClick(row("orders"), TfrmAdvSecu::colAdd);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Administrator level has all permissions and cannot be edited."});

        // Default on orders: the click changes the object's list.
        Env.Dialogs.Clear();
        form->TreeView1Change(form->LevelNode(2));
        // Sets 4 in the list of "orders", the first part of the 68 expected below.
        form->TableGridCellClick(row("orders"), TfrmAdvSecu::colEdit);
        QCOMPARE(row("orders")->checkState(TfrmAdvSecu::colEdit), Qt::Checked);
        // A summary report takes only "List".
        form->TableGridCellClick(row("Sales Summary"), TfrmAdvSecu::colEdit);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Use the 'List' column only for Reports."});
        form->TableGridCellClick(row("Sales Summary"), TfrmAdvSecu::colList);
        // The user table asks first; No leaves it.
        Env.Dialogs.Clear();
        // The answer is queued before the click because the question comes up within it.
        Env.Dialogs.Answer(mrNo);
        form->TableGridCellClick(row("users"), TfrmAdvSecu::colView);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(row("users")->checkState(TfrmAdvSecu::colView), Qt::Unchecked);

        // Select all of a column for Default.
        form->SelectColumn(Permission::Search, true);
        QCOMPARE(row("users")->checkState(TfrmAdvSecu::colSearch), Qt::Checked);
        QHash<QString, QString> texts;
        for (const auto &o : form->UserLevels())
            texts.insert(o.first, o.second.Text());
        QCOMPARE(texts.value("orders"), QStringLiteral("0,\"Default\",68"));
        QCOMPARE(texts.value("Sales Summary"), QStringLiteral("0,\"Default\",72"));
        QCOMPARE(texts.value("users"), QStringLiteral("0,\"Default\",64"));

        // Anonymous: select all asks about the user table, once silenced no more.
        Env.Dialogs.Clear();
        form->TreeView1Change(form->LevelNode(0));
        // Yes with the silencing box ticked: the first column asks once, and the second adds no
        // message, so the count stays at 1. The user table ends with both permissions like the
        // other objects.
        Env.Dialogs.Answer(mrYes, true);
        form->SelectColumn(Permission::List, true);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        form->SelectColumn(Permission::View, true);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        for (const auto &a : form->AnonymousUser())
            QCOMPARE(a.second, Permission::List | Permission::View);
    }

    // A stored level list without "Default" shows its levels as stored: Sales keeps
    // number 0, no "Default" comes before it; what is ticked for it in the grid is
    // kept, on the objects' lists and after showing another level.
    void gridOfDefaultMissingFromStoredLevels()
    {
        // Both lists hold a level "Sales" with number 0, so it takes node 2, the place "Default"
        // has in the other tests.
        Db()->setUserLevelField(QStringLiteral("level"));
        Db()->setDefaultUserLevels(QStringLiteral("0,\"Sales\",8"));
        Db()->Table("orders")->setTblSecurity(QStringLiteral("0,\"Sales\",8"));
        auto form = MakeForm();
        form->SetUserLevelField(QStringLiteral("level"));
        form->show();
        QCOMPARE(form->StaticLevelNames(), QStringList{QStringLiteral("Sales")});
        auto row = [&](const QString &Name) -> QTreeWidgetItem * {
            const auto found = form->TableGrid->findItems(Name, Qt::MatchExactly, 0);
            return found.isEmpty() ? nullptr : found.first();
        };
        form->TreeView1Change(form->LevelNode(2));
        QVERIFY(row("orders"));
        QCOMPARE(row("orders")->checkState(TfrmAdvSecu::colList), Qt::Checked);
        // Adds 64 to the stored 8, which makes the 72 expected for "orders". The default list is
        // not touched by a click in the grid and stays at 8.
        form->TableGridCellClick(row("orders"), TfrmAdvSecu::colSearch);
        QCOMPARE(row("orders")->checkState(TfrmAdvSecu::colSearch), Qt::Checked);
        // Going to Anonymous and back makes the grid show the level again from the object's list,
        // so a tick kept in the grid alone would be lost here.
        form->TreeView1Change(form->LevelNode(0));
        form->TreeView1Change(form->LevelNode(2));
        QCOMPARE(row("orders")->checkState(TfrmAdvSecu::colSearch), Qt::Checked);
        QHash<QString, QString> texts;
        for (const auto &o : form->UserLevels())
            texts.insert(o.first, o.second.Text());
        QCOMPARE(texts.value("orders"), QStringLiteral("0,\"Sales\",72"));
        QCOMPARE(form->DefaultUserLevels(), QStringLiteral("0,\"Sales\",8"));
    }

    // The permission grid by keyboard: the arrow keys reach each check column, the
    // space bar toggles the current cell as a click does, and typing finds a table.
    void permissionGridByKeyboard()
    {
        // Works with real key and mouse events, unlike permissionGrid, so it covers the way from
        // the key to the toggled cell.
        Db()->setUserLevelField(QStringLiteral("level"));
        Db()->setDefaultUserLevels(QStringLiteral("0,\"Default\",0"));
        auto form = MakeForm();
        form->SetUserLevelField(QStringLiteral("level"));
        form->show();
        // The positions of the cells are needed for the mouse clicks, so the window has to be up
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTreeWidget *grid = form->TableGrid;
        auto row = [grid](const QString &Name) { return grid->findItems(Name, Qt::MatchExactly, 0).value(0); };
        // Clicks the middle of the cell on the viewport, which is the widget that receives a tree
        // view's mouse events.
        auto click = [grid](QTreeWidgetItem *Item, int Column) {
            const QRect r = grid->visualRect(grid->indexFromItem(Item, Column));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        };
        // Reads the mask back from the form's lists instead of the grid, so a tick that was drawn
        // but not stored is noticed.
        auto ordersMask = [&form] {
            for (const auto &o : form->UserLevels())
                if (o.first == QLatin1String("orders"))
                    return o.second.Text();
            return QString();
        };
        form->TreeView1Change(form->LevelNode(2));
        QTreeWidgetItem *orders = row(QStringLiteral("orders"));
        QVERIFY(orders);
        // The click ticks "Add", mask 1, and makes it the current cell. Right moves to "Delete"
        // beside it, and space adds 2, which gives 3. Left and space then take the 1 off again,
        // which leaves 2.
        click(orders, TfrmAdvSecu::colAdd);
        QCOMPARE(orders->checkState(TfrmAdvSecu::colAdd), Qt::Checked);
        QCOMPARE(grid->currentColumn(), int(TfrmAdvSecu::colAdd));
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->currentItem(), orders);
        QCOMPARE(grid->currentColumn(), int(TfrmAdvSecu::colDelete));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(orders->checkState(TfrmAdvSecu::colDelete), Qt::Checked);
        QCOMPARE(ordersMask(), QStringLiteral("0,\"Default\",3"));
        QTest::keyClick(grid, Qt::Key_Left);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(orders->checkState(TfrmAdvSecu::colAdd), Qt::Unchecked);
        QCOMPARE(ordersMask(), QStringLiteral("0,\"Default\",2"));

        // The space bar on the user table asks as a click does; No leaves the cell.
        QTreeWidgetItem *users = row(QStringLiteral("users"));
        // Sets the current cell directly and checks just what the space bar does there. The
        // question must be asked once and the No must be obeyed.
        grid->setCurrentItem(users, TfrmAdvSecu::colView);
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(users->checkState(TfrmAdvSecu::colView), Qt::Unchecked);

        // The space bar on the Administrator's grid tells why nothing changes.
        form->TreeView1Change(form->LevelNode(1));
        grid->setFocus();
        grid->setCurrentItem(row(QStringLiteral("orders")), TfrmAdvSecu::colEdit);
        Env.Dialogs.Clear();
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Administrator level has all permissions and cannot be edited."});
        QCOMPARE(row(QStringLiteral("orders"))->checkState(TfrmAdvSecu::colEdit), Qt::Checked);

        // Typing a table's first letters moves to its row.
        form->TreeView1Change(form->LevelNode(2));
        // The current cell is in a check column, yet the search goes by the table names of the
        // first column. The two letters come in quick succession and count as one search text,
        // "or".
        grid->setFocus();
        grid->setCurrentItem(row(QStringLiteral("users")), TfrmAdvSecu::colList);
        QTest::keyClicks(grid, QStringLiteral("or"));
        QCOMPARE(grid->currentItem(), row(QStringLiteral("orders")));
    }

    // Runs without showing the page. Each change is checked in the project at once, because the
    // tab writes as the controls change and has no OK of its own.
    void securityTab()
    {
        QWidget page;
        // The page needs its layout before the tab is built into it, as in the other tests that
        // make a page. The page owns the layout.
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        // An empty type is stored as "None" when the tab is shown. The login options must come
        // through that unchanged: "auto" ticks the box, which is locked as long as no security
        // type is chosen.
        Project()->setSecurityType(QString());
        Project()->setLoginOptions(QStringLiteral("MULTI,auto"));
        tab.TabSecurityShow();
        QCOMPARE(Project()->SecurityType(), QStringLiteral("None"));
        QVERIFY(tab.chkAutoLogin->isChecked());
        QVERIFY(!tab.chkAutoLogin->isEnabled());
        QCOMPARE(Project()->LoginOptions(), QStringLiteral("MULTI,auto"));
        // Unticking takes only its own token out.
        tab.chkAutoLogin->setChecked(false);
        QCOMPARE(Project()->LoginOptions(), QStringLiteral("MULTI"));
        // Written "AutoLogin": shown ticked, and unticking it by a click holds, also after
        // the tab is shown again.
        Project()->setLoginOptions(QStringLiteral("AutoLogin"));
        tab.chkSecuHardCode->click();
        tab.TabSecurityShow();
        QVERIFY(tab.chkAutoLogin->isChecked() && tab.chkAutoLogin->isEnabled());
        tab.chkAutoLogin->click();
        QVERIFY(!tab.chkAutoLogin->isChecked());
        QCOMPARE(Project()->LoginOptions(), QString());
        tab.TabSecurityShow();
        QVERIFY(!tab.chkAutoLogin->isChecked());
        tab.chkSecuHardCode->click();
        QCOMPARE(Project()->SecurityType(), QStringLiteral("None"));

        // The button is enabled because init() has set the user table and both login fields.
        tab.chkSecuUseTbl->click();
        QCOMPARE(Project()->SecurityType(), QStringLiteral("Use Table"));
        QVERIFY(tab.btnUserLevel->isEnabled());
        // Another table clears the login fields, in the project too.
        tab.cbSecuTbl->setEditText(QStringLiteral("orders"));
        QCOMPARE(Project()->UserNameField(), QString());
        QCOMPARE(Project()->PasswordField(), QString());
        QVERIFY(!tab.btnUserLevel->isEnabled());
        tab.EditSecuPwd->setText(QStringLiteral("s3cret"));
        QCOMPARE(Project()->AdminPassword(), QStringLiteral("s3cret"));

        // The preconditions of "&Advanced".
        Env.Dialogs.Clear();
        // Calls the handler directly, since the locked button would take no click. The handler
        // checks for itself and names the first thing missing, the login name.
        tab.btnUserLevelClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Please select the Login Name Field first."});
    }

    // A name typed into the tab's boxes, or into the dynamic user level boxes, is kept
    // as typed: an entry of the list spelt otherwise does not take its place, and the
    // list of the project shown before offers nothing to the next one.
    void typedNamesKeptAsTyped()
    {
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        page.show();
        tab.TabSecurityShow();
        // Opening and closing the list fills it. Without that the box would have no "users" entry
        // that could take the place of the typed "Users".
        tab.cbSecuTbl->showPopup();
        tab.cbSecuTbl->hidePopup();
        QVERIFY(tab.cbSecuTbl->findText(QStringLiteral("orders")) > 0);
        // Empties the text first, since the keys are added to what the box already shows.
        tab.cbSecuTbl->lineEdit()->clear();
        QTest::keyClicks(tab.cbSecuTbl, QStringLiteral("Users"));
        LeaveBox(tab.cbSecuTbl);
        QCOMPARE(tab.cbSecuTbl->currentText(), QStringLiteral("Users"));
        QCOMPARE(Project()->UserTable(), QStringLiteral("Users"));

        // The next project has a table of its own; the first one's names are gone.
        Ctx.GeneratorApp->CloseProject();
        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("next")));
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        Ctx.ProjectObjects.Clear();
        tab.TabSecurityShow();
        QCOMPARE(tab.cbSecuTbl->findText(QStringLiteral("orders")), -1);
        tab.cbSecuTbl->lineEdit()->clear();
        // "ord" is the start of "orders" in the first project. If the old names were still
        // offered, leaving the box could complete the text.
        QTest::keyClicks(tab.cbSecuTbl, QStringLiteral("ord"));
        LeaveBox(tab.cbSecuTbl);
        QCOMPARE(Project()->UserTable(), QStringLiteral("ord"));
    }

    void dynamicNamesKeptAsTyped()
    {
        // The level table box starts empty here, so the name is typed without clearing it. "users"
        // is in the list in another spelling and must not replace the typed "Users".
        auto form = MakeForm();
        form->SetUseDynamicUserLevel(true);
        form->show();
        form->TreeView1Change(form->RootNode(QStringLiteral("User Levels")));
        QCOMPARE(form->pcUserLevels->currentWidget(), form->tsDynamicUserLevels);
        form->cbUserLevelTable->showPopup();
        form->cbUserLevelTable->hidePopup();
        QVERIFY(form->cbUserLevelTable->findText(QStringLiteral("users")) > 0);
        QTest::keyClicks(form->cbUserLevelTable, QStringLiteral("Users"));
        LeaveBox(form->cbUserLevelTable);
        QCOMPARE(form->DynamicNames().LevelTable, QStringLiteral("Users"));
    }

    // Once the project is closed the tab shows none of its login and takes no input;
    // the next project is shown and taken again.
    void securityTabWithoutProject()
    {
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        // Fills the project with a login and the automatic login, so that each control has
        // something to lose when the project is closed.
        Project()->setSecurityType(QStringLiteral("Both"));
        Project()->setAdminUserName(QStringLiteral("admin"));
        Project()->setAdminPassword(QStringLiteral("s3cret"));
        Project()->setLoginOptions(QStringLiteral("AUTO"));
        tab.TabSecurityShow();
        QCOMPARE(tab.EditSecuPwd->text(), QStringLiteral("s3cret"));
        QVERIFY(page.isEnabled());

        Ctx.GeneratorApp->CloseProject();
        // The closed project is gone, so the tab is shown with a null pointer. It must empty its
        // controls and lock the page instead of reading from the project.
        Ctx.GeneratorProject = nullptr;
        tab.TabSecurityShow();
        QVERIFY(!page.isEnabled());
        QVERIFY(!tab.chkSecuHardCode->isChecked() && !tab.chkSecuUseTbl->isChecked() && !tab.chkAutoLogin->isChecked());
        QCOMPARE(tab.EditSecuUserName->text(), QString());
        QCOMPARE(tab.EditSecuPwd->text(), QString());
        QCOMPARE(tab.cbSecuTbl->currentText(), QString());
        QCOMPARE(tab.cbSecuUserNameField->currentText(), QString());
        QCOMPARE(tab.cbSecuPasswordField->currentText(), QString());

        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("next")));
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        tab.TabSecurityShow();
        QVERIFY(page.isEnabled());
        // Typing into the new project shows that the controls write to it and not to the one that
        // was closed.
        QTest::keyClicks(tab.EditSecuUserName, QStringLiteral("root"));
        QCOMPARE(Project()->AdminUserName(), QStringLiteral("root"));
    }

    void securityTabBuiltWhenFirstShown()
    {
        // This test uses the main window, which connects to a real file. An old file of that name
        // is removed so that the CREATE TABLE runs on an empty database.
        const QString file = Env.Dir.filePath(QStringLiteral("lazysecu.db"));
        QFile::remove(file);
        QString error;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(20), pwd VARCHAR(20))")},
                                error),
                 qPrintable(error));
        const QString project = Env.Dir.filePath(QStringLiteral("lazysecu.kxz"));
        {
            // The first window makes the project and saves it. The block ends its life, so the two
            // windows below read the login from the file and not from anything still in memory.
            TAppContext ctx;
            TMainForm form(&ctx);
            CreateMainForm(ctx, form, Env.Dir.path());
            form.Project()->NewProj();
            QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("lazysecu"), file, error), qPrintable(error));
            KXPProject *p = ctx.GeneratorApp->Project();
            p->setSecurityType(QStringLiteral("Both"));
            p->setAdminUserName(QStringLiteral("admin"));
            p->setUserTable(QStringLiteral("users"));
            p->setUserNameField(QStringLiteral("login"));
            p->setPasswordField(QStringLiteral("pwd"));
            QVERIFY(form.Project()->SaveProjectTo(project));
            QVERIFY(form.Project()->CloseProj(false));
        }
        Env.Dialogs.Clear();

        // Two windows open the project from the command line: one built the tab at
        // start, the other builds it when its tab is clicked.
        TAppContext eagerCtx, lazyCtx;
        TMainForm eager(&eagerCtx), lazy(&lazyCtx);
        for (TMainForm *form : {&eager, &lazy}) {
            CreateMainForm(*form->Context(), *form, Env.Dir.path());
            // Calling SecurityTab() builds the tab at once. For the other window it is not called
            // here, so its tab is left to be built by the click.
            if (form == &eager)
                QVERIFY(form->SecurityTab());
            QVERIFY(ShowWithProject(*form, project));
        }
        // Looks with findChild, because SecurityTab() would build the tab that must not be there
        // yet.
        QVERIFY(!lazy.findChild<TSecurityTab *>());
        QVERIFY(!lazy.TabSecurity->findChild<QCheckBox *>());
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));

        for (TMainForm *form : {&eager, &lazy}) {
            QCOMPARE(form->pcMain->currentWidget(), form->tsSettings);
            ClickTab(form->PageControl2, form->TabSecurity);
        }
        TSecurityTab *tab = lazy.findChild<TSecurityTab *>();
        QVERIFY(tab);
        // The accessor must return the tab built by the click and not make a second one.
        QCOMPARE(lazy.SecurityTab(), tab);
        QVERIFY(tab->chkSecuHardCode->isChecked());
        QVERIFY(tab->chkSecuUseTbl->isChecked());
        QCOMPARE(tab->EditSecuUserName->text(), QStringLiteral("admin"));
        QCOMPARE(tab->cbSecuTbl->currentText(), QStringLiteral("users"));
        QCOMPARE(tab->cbSecuUserNameField->currentText(), QStringLiteral("login"));
        // Every control as in the other window: shown, enabled, placed, filled.
        QCOMPARE(WidgetsSeen(lazy.TabSecurity), WidgetsSeen(eager.TabSecurity));
        // Clears the modified marks, so the closing below and at the end of the test meets no
        // unsaved changes.
        eagerCtx.GeneratorApp->SetModified(false);
        lazyCtx.GeneratorApp->SetModified(false);

        // Closed, the tab shows nothing and is locked; a new project made while the
        // tab is in front is taken at once.
        QVERIFY(lazy.Project()->CloseProj(false));
        ClickTab(lazy.PageControl2, lazy.TabSecurity);
        QVERIFY(!lazy.TabSecurity->isEnabled());
        QCOMPARE(tab->EditSecuUserName->text(), QString());
        // The tab is in front already, so no change of page will refresh it; it has to take up the
        // new project by itself.
        lazy.Project()->NewProj();
        QCOMPARE(lazy.PageControl2->currentWidget(), lazy.TabSecurity);
        QVERIFY(lazy.TabSecurity->isEnabled());
        QTest::keyClicks(tab->EditSecuUserName, QStringLiteral("root"));
        QCOMPARE(lazyCtx.GeneratorApp->Project()->AdminUserName(), QStringLiteral("root"));
        lazyCtx.GeneratorApp->SetModified(false);
    }

    // One whole run through the Security tab's driver.
    void driverRun()
    {
        // Goes through btnUserLevelClick(), which fills the form from the project, runs the hook,
        // shows the dialog and writes back on OK.
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        // The values set here must be seen in the form inside the hook, and the empty list of
        // "orders" must be filled by the run.
        Project()->setMaxLoginRetry(5);
        Project()->setRegisterPageEmail(true);
        Db()->Table("orders")->setTblSecurity(QString());
        // The hook gets the filled form before the dialog is run. It changes the form and then
        // posts accept() with a timer, which fires once the dialog is running.
        tab.SetDialogHook([this](TfrmAdvSecu &Form) {
            Form.SetUserLevelField(QStringLiteral("level"));
            Form.show();
            QCOMPARE(Form.LoginRow("chkRegPageEmail")->Text(), QStringLiteral("True"));
            QCOMPARE(Form.LoginRow("edMaxLoginRetry")->Text(), QStringLiteral("5"));
            // An emptied number keeps the project's value, so 5 is expected after the run and not
            // 0.
            SetRow(Form, "edMaxLoginRetry", "");
            // Turned off so that no sending option is left on, which is why the host must not be
            // asked for the sender settings after this run.
            SetRow(Form, "chkRegPageEmail", "False");
            SetRow(Form, "chkMd5", "True");
            SetRow(Form, "edPwdExpiryDays", "30");
            SetRow(Form, "cbProfileField", "profile");
            Form.TreeView1Change(Form.RootNode(QStringLiteral("User Levels")));
            AnswerUserLevel(QStringLiteral("Sales"), false);
            Form.AddUserLevelClick();
            // The user table has no row in this grid, so the first row is "orders". Column 1 is
            // its user ID field and column 2 the tick.
            Form.UserIDGrid->topLevelItem(0)->setText(1, QStringLiteral("owner"));
            Form.UserIDGrid->topLevelItem(0)->setCheckState(2, Qt::Checked);
            QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
        });
        tab.btnUserLevelClick();
        QVERIFY(Project()->HashedPassword());
        QCOMPARE(Project()->MaxLoginRetry(), 5);
        QCOMPARE(Project()->PasswordExpiryDays(), 30);
        QVERIFY(!Project()->RegisterPageEmail());
        QCOMPARE(Db()->ProfileField(), QStringLiteral("profile"));
        QCOMPARE(Db()->UserLevelField(), QStringLiteral("level"));
        // The level added in the dialog goes into the default list and into the list of "orders",
        // where "Default" is written as well although the list was empty before.
        QCOMPARE(Db()->DefaultUserLevels(), QStringLiteral("0,\"Default\",0;1,\"Sales\",8"));
        QCOMPARE(Db()->Table("orders")->TblSecurity(), QStringLiteral("0,\"Default\",0;1,\"Sales\",8"));
        QCOMPARE(Db()->Table("orders")->TblUserIDField(), QStringLiteral("owner"));
        QCOMPARE(Db()->Table("orders")->TblUserIDAllow(), 104);
        KXPField *level = Db()->Table("users")->Fields()->Item("level");
        // The run also turns the user level field into a selection of the levels. The two built-in
        // levels come first, with -2 and -1, then the static levels with their own numbers.
        QCOMPARE(level->FldTagSource(), QStringLiteral("Values"));
        QCOMPARE(level->FldEditTag(), QStringLiteral("SELECT"));
        QVERIFY(level->FldTagValue().startsWith(QStringLiteral("\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"")));
        QCOMPARE(Host->SenderShown, 0);

        // Cancel with a sending option set and no sender still reminds.
        Project()->setPasswordRecoveryPage(true);
        Env.Dialogs.Clear();
        tab.SetDialogHook([](TfrmAdvSecu &Form) { QTimer::singleShot(0, &Form, [&Form] { Form.reject(); }); });
        tab.btnUserLevelClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Please enter sender email address."});
        QCOMPARE(Host->SenderShown, 1);
    }

    // A level dragged before "Default" keeps its place through OK, save and reopen: the
    // tree shows the stored order, and OK untouched changes no level's number, neither
    // in the static levels nor in an object's levels nor in the user level field's values.
    void levelNumbersKeptByUntouchedOk()
    {
        Db()->setUserLevelField(QStringLiteral("level"));
        // The default list and the two objects hold different masks for the same levels, so a mask
        // that stayed with the number instead of the name would show up after the drag.
        Db()->setDefaultUserLevels(QStringLiteral("0,\"Default\",0;1,\"Sales\",104"));
        Db()->Table("orders")->setTblSecurity(QStringLiteral("0,\"Default\",8;1,\"Sales\",104"));
        Db()->Table("users")->setTblSecurity(QStringLiteral("0,\"Default\",0;1,\"Sales\",8"));
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        const auto nodeAt = [](TfrmAdvSecu &Form, int Position) {
            return Form.TreeView1->visualItemRect(Form.LevelNode(Position)).center();
        };
        // Runs the driver; Body works in the shown dialog, which is then closed by a
        // click on OK.
        const auto run = [&](const std::function<void(TfrmAdvSecu &)> &Body) {
            // QVERIFY inside the lambdas only leaves the lambda. "ran" tells the outer function
            // that Body got to its end; otherwise a failed check would let the rest of the test go
            // on.
            bool ran = false;
            tab.SetDialogHook([&](TfrmAdvSecu &Form) {
                // The hook runs before the dialog is up, so the work is posted and done inside the
                // dialog's event loop. Captures by reference hold, because btnUserLevelClick()
                // below does not return before the dialog is closed.
                QTimer::singleShot(0, &Form, [&] {
                    // Ends the dialog if a check fails on the way. After a successful click on OK
                    // the form is hidden and the guard does nothing.
                    const auto closer = qScopeGuard([&Form] { if (Form.isVisible()) Form.reject(); });
                    Form.activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(&Form));
                    Body(Form);
                    ran = true;
                    QTest::mouseClick(Form.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                });
            });
            Env.Dialogs.Clear();
            tab.btnUserLevelClick();
            QVERIFY(ran);
            QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        };

        // Sales pressed on and dropped on "Default": it goes before it.
        run([&](TfrmAdvSecu &Form) {
            QCOMPARE(Form.StaticLevelNames(), (QStringList{"Default", "Sales"}));
            // The click makes Sales the current node, and the drop handler moves the current node.
            QTest::mouseClick(Form.TreeView1->viewport(), Qt::LeftButton, {}, nodeAt(Form, 3));
            QCOMPARE(Form.TreeView1->currentItem(), Form.LevelNode(3));
            // The drop over "Default" (the offscreen platform runs no drag session, so
            // the tree's drop handler is called with the node under the point).
            QTreeWidgetItem *target = Form.TreeView1->itemAt(nodeAt(Form, 2));
            QVERIFY(Form.CanDropOn(target));
            QVERIFY(Form.TreeView1DragDrop(target));
            QCOMPARE(Form.StaticLevelNames(), (QStringList{"Sales", "Default"}));
        });
        // The numbers are given anew by position and the masks move with the names: "orders" had 8
        // for Default as number 0 and has 8 for Default as number 1 now.
        QCOMPARE(Db()->DefaultUserLevels(), QStringLiteral("0,\"Sales\",104;1,\"Default\",0"));
        QCOMPARE(Db()->Table("orders")->TblSecurity(), QStringLiteral("0,\"Sales\",104;1,\"Default\",8"));
        // The values of the level field must follow the new numbers, or a stored 0 would be shown
        // as "Default" while it means "Sales".
        const QString values = QStringLiteral("\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Sales\"\r\n"
                                              "\"1\",\"Default\"\r\n");
        QCOMPARE(Db()->Table("users")->Fields()->Item("level")->FldTagValue(), values);

        const QString file = Env.Dir.filePath(QStringLiteral("levelorder.vbx"));
        QVERIFY2(Ctx.GeneratorApp->SaveProject(file), qPrintable(Ctx.GeneratorApp->LastError));
        QVERIFY2(Ctx.GeneratorApp->OpenProject(file, false), qPrintable(Ctx.GeneratorApp->LastError));
        // OpenProject replaces the project, so the pointer in the context is set again before
        // anything reads through Project().
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        // Takes the default levels, the values of the level field and the security text of each
        // table in one list, so one comparison covers the places where level numbers are stored.
        const auto stored = [this] {
            QStringList out{Db()->DefaultUserLevels(), Db()->Table("users")->Fields()->Item("level")->FldTagValue()};
            for (int i = 1; i <= Db()->TableCount(); ++i)
                out << Db()->TableAt(i)->TblName() + QLatin1Char('=') + Db()->TableAt(i)->TblSecurity();
            return out;
        };
        const QStringList before = stored();
        QCOMPARE(before.at(0), QStringLiteral("0,\"Sales\",104;1,\"Default\",0"));

        // Reopened: the tree shows the stored order; OK untouched keeps every number.
        QStringList shown;
        // An empty body but for the look at the names: OK alone must write back what was read.
        run([&](TfrmAdvSecu &Form) { shown = Form.StaticLevelNames(); });
        QCOMPARE(shown, (QStringList{"Sales", "Default"}));
        QCOMPARE(stored(), before);
        QCOMPARE(Db()->Table("users")->Fields()->Item("level")->FldTagValue(), values);
    }

    // The sender reminder after "&Advanced": the ASP.NET page comes to the front at its
    // email settings, scrolled so that the sender box shows, and the box has the focus;
    // with the scripted box and with the real one closed by a click.
    void senderReminderShowsTheSenderBox_data()
    {
        // The first row answers the reminder through the scripted dialogs, the second through a
        // box that really comes up and takes the window's activation with it.
        QTest::addColumn<bool>("realBox");
        QTest::newRow("scripted box") << false;
        QTest::newRow("real box") << true;
    }
    void senderReminderShowsTheSenderBox()
    {
        QFETCH(bool, realBox);
        const QString file = Env.Dir.filePath(QStringLiteral("sender.db"));
        QFile::remove(file);
        QString error;
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY, login VARCHAR(20), pwd VARCHAR(20))")},
                                error),
                 qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        ctx.AppFolder = TestAppFolder();
        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("sender"), file, error), qPrintable(error));
        // Declared after the window, so it runs before the window is destroyed, on a failed check
        // too, and the window closes on an unmodified project.
        const auto unmodified = qScopeGuard([&ctx] { ctx.GeneratorApp->SetModified(false); });
        KXPProject *p = ctx.GeneratorApp->Project();
        p->setSecurityType(QStringLiteral("Use Table"));
        p->setUserTable(QStringLiteral("users"));
        p->setUserNameField(QStringLiteral("login"));
        p->setPasswordField(QStringLiteral("pwd"));
        p->setRegisterPageEmail(true);
        // A sender made of blanks counts as none, so the reminder is due while registration email
        // is on.
        p->setSenderEmail(QStringLiteral("  "));
        // A fixed size, so that the page is higher than its view and the email settings can be out
        // of sight at the top position.
        form.setGeometry(QRect(0, 0, 1366, 768));
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        // The ASP.NET page was last seen from its top, where the global page options
        // show, on another tab of the project options below them.
        form.dxBarBtnCodeGeneralClick();
        auto *area = form.TabASP->findChild<QScrollArea *>(QStringLiteral("sbASP"));
        QVERIFY(area);
        QLineEdit *sender = form.ProjectOptions()->edFromEmail;
        // True if the box is visible and lies wholly inside the part of the page that shows. The
        // position is mapped to the viewport first, since both rectangles must be in the same
        // coordinates.
        const auto senderInView = [area, sender] {
            if (!sender->isVisible())
                return false;
            const QRect box(sender->mapTo(area->viewport(), QPoint(0, 0)), sender->size());
            return area->viewport()->rect().contains(box);
        };
        // Opens the email settings once so that the page gets its full height; a scroll range
        // above 0 tells that there is something to scroll.
        form.ProjectOptions()->ShowEmailSettings();
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        // Whatever placing of the page is still due has run before the user scrolls.
        QTest::qWait(50);
        area->verticalScrollBar()->setValue(0);
        QTest::qWait(50);
        // Makes sure the box starts out of view. Without this the check at the end could pass
        // although nothing had scrolled.
        QVERIFY(!senderInView());
        form.ProjectOptions()->ShowGeneralOptions();
        QTest::qWait(50);
        QCOMPARE(area->verticalScrollBar()->value(), 0);

        ClickTab(form.PageControl2, form.TabSecurity);
        TSecurityTab *tab = form.SecurityTab();
        QVERIFY(tab->btnUserLevel->isEnabled());
        tab->SetDialogHook([](TfrmAdvSecu &Form) { QTimer::singleShot(0, &Form, [&Form] { Form.reject(); }); });
        std::unique_ptr<TRealModalBoxes> boxes;
        // The real boxes are set up just for this row and kept to the end of the test, since their
        // recorded texts are read after the click.
        if (realBox) {
            boxes = std::make_unique<TRealModalBoxes>();
            boxes->Dialogs.Answer(mrOk);
        }
        Env.Dialogs.Clear();
        // The click returns after the dialog has been cancelled and the reminder answered, so the
        // texts can be read right away.
        QTest::mouseClick(tab->btnUserLevel, Qt::LeftButton);
        const QStringList texts = realBox ? boxes->Dialogs.Texts() : Env.Dialogs.Texts();
        QCOMPARE(texts, QStringList{"Please enter sender email address."});
        if (realBox)
            QCOMPARE(boxes->Dialogs.Clicked, QStringList{"mbOK"});
        QCOMPARE(form.pcMain->currentWidget(), form.tsSettings);
        QCOMPARE(form.PageControl2->currentWidget(), form.TabASP);
        // Waits, because the page may be placed and scrolled after the click has returned.
        QTRY_VERIFY(senderInView());
        // The window's focus is on the box; it is there as the window is active again.
        QCOMPARE(form.focusWidget(), sender);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(QApplication::focusWidget(), sender);
    }

    // A user table whose fields differ only in letter case: the user ID, parent user ID
    // and user level fields stored are the ones shown and written back, not their twins.
    // A new project whose only object is the user table "users", with "login" and
    // "pwd" and the fields given.
    void UseUsersTable(const QList<TSchemaField> &More)
    {
        // Puts login and pwd first and the given fields after them, so the tests name just the
        // fields they are about.
        TSchema s;
        s.Tables << MakeTable(QStringLiteral("users"), QList<TSchemaField>{Field(QStringLiteral("login"), 202),
                                                                           Field(QStringLiteral("pwd"), 202)} + More);
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = QStringLiteral("/nonexistent/users.db");
        // init() has opened a project already. It is closed here, and the context's pointer is set
        // to the new one before Project() is used below.
        Ctx.GeneratorApp->CloseProject();
        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("users")));
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        QVERIFY2(Ctx.GeneratorApp->ApplySchema(c, s), qPrintable(Ctx.GeneratorApp->LastError));
        Ctx.ProjectObjects.Clear();
        Ctx.ProjectObjects.Add(QStringLiteral("users"), okTable);
        Project()->setUserTable(QStringLiteral("users"));
        Project()->setUserNameField(QStringLiteral("login"));
        Project()->setPasswordField(QStringLiteral("pwd"));
    }

    void fieldTwinsKeptByRun()
    {
        // In each pair the capitalized twin comes first, so a search that ignores letter case
        // would find the wrong one. The stored names are the second ones.
        UseUsersTable({Field(QStringLiteral("UserId"), 3), Field(QStringLiteral("userid"), 3), Field(QStringLiteral("Parent"), 3),
                       Field(QStringLiteral("parent"), 3), Field(QStringLiteral("Level"), 3), Field(QStringLiteral("level"), 3)});
        Db()->setUserIdField(QStringLiteral("userid"));
        Db()->setParentUserIdField(QStringLiteral("parent"));
        Db()->setUserLevelField(QStringLiteral("level"));
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        QStringList shown;
        tab.SetDialogHook([&shown](TfrmAdvSecu &Form) {
            Form.show();
            // Reads the boxes after the driver has filled them and before OK, so a wrong field
            // shown is told apart from a wrong field written back.
            shown = QStringList{Form.dxBarCbUserIDField->currentText(), Form.dxBarCbParentUserIDField->currentText(),
                                Form.dxBarCbUserLevelField->currentText()};
            QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
        });
        tab.btnUserLevelClick();
        QCOMPARE(shown, (QStringList{"userid", "parent", "level"}));
        QCOMPARE(Db()->UserIdField(), QStringLiteral("userid"));
        QCOMPARE(Db()->ParentUserIdField(), QStringLiteral("parent"));
        QCOMPARE(Db()->UserLevelField(), QStringLiteral("level"));
        // The user ID field of the dialog is also written to the user table itself. Of the two
        // level fields just the stored one may become a selection.
        QCOMPARE(Db()->Table("users")->TblUserIDField(), QStringLiteral("userid"));
        QCOMPARE(Db()->Table("users")->Fields()->Item("level")->FldEditTag(), QStringLiteral("SELECT"));
        QVERIFY(Db()->Table("users")->Fields()->Item("Level")->FldEditTag() != QStringLiteral("SELECT"));
    }

    // A user table named in another letter case than its object is still the user
    // table: it is no row of the User ID grid, and the toolbar's user ID field is kept.
    void userTableNamedInOtherCase()
    {
        // The object list has "users". The name is compared without regard to case, otherwise the
        // user table would get a row of its own in the grid.
        Project()->setUserTable(QStringLiteral("Users"));
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        QStringList rows;
        tab.SetDialogHook([&rows](TfrmAdvSecu &Form) {
            Form.show();
            for (int i = 0; i < Form.UserIDGrid->topLevelItemCount(); ++i)
                rows << Form.UserIDGrid->topLevelItem(i)->text(0);
            // Set in the toolbar after the rows are collected; the value has to reach both the
            // database and the user table on OK.
            Form.SetUserIDField(QStringLiteral("id"));
            QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
        });
        tab.btnUserLevelClick();
        QVERIFY(!rows.contains(QStringLiteral("users")));
        QCOMPARE(Db()->UserIdField(), QStringLiteral("id"));
        QCOMPARE(Db()->Table("users")->TblUserIDField(), QStringLiteral("id"));
    }

    // The registration page's "Fields" row reads the same after its button as when the
    // dialog opens: a name with a blank, a comma or a double quote stays one name.
    void registrationFieldsShownWhole()
    {
        // The names hold a blank, double quotes and a comma, the characters that would split or
        // end a name in a comma list if it were not quoted.
        UseUsersTable({Field(QStringLiteral("first name"), 202), Field(QStringLiteral("say \"hi\""), 202),
                       Field(QStringLiteral("a,b"), 202), Field(QStringLiteral("email"), 202)});
        auto form = MakeForm();
        form->show();
        form->TreeView1Change(form->RootNode(QStringLiteral("User Login Options")));
        // Ticks each field but "pwd" in the list dialog. It runs while the button's handler below
        // is waiting for that dialog.
        WhenModal(this, [](QWidget *W) {
            auto *dialog = qobject_cast<TfrmCheckList *>(W);
            QVERIFY(dialog);
            QListWidget *list = dialog->ItemList;
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(list->item(i)->text() == QLatin1String("pwd") ? Qt::Unchecked : Qt::Checked);
            QMetaObject::invokeMethod(W, "accept");
        });
        form->edFieldsEditPropertiesButtonClick();
        // Names are quoted where needed: "a,b" would read as two names otherwise, and say "hi"
        // gets its inner quotes doubled and a pair around it. login and email stay plain.
        const QString shown = QStringLiteral("login,\"first name\",\"say \"\"hi\"\"\",\"a,b\",email");
        QCOMPARE(form->LoginRow("edFields")->Text(), shown);
        // The marks are set in the project by the button itself, before the dialog is closed with
        // OK.
        QVERIFY(Db()->Table("users")->Fields()->Item("a,b")->FldRegister());
        QVERIFY(!Db()->Table("users")->Fields()->Item("pwd")->FldRegister());

        // Opened again by the driver, the row shows the same text.
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        QString reopened;
        // The row is read in the hook, as the driver filled it from the marks, and the dialog is
        // cancelled since nothing is to be written.
        tab.SetDialogHook([&reopened](TfrmAdvSecu &Form) {
            reopened = Form.LoginRow("edFields")->Text();
            QTimer::singleShot(0, &Form, [&Form] { Form.reject(); });
        });
        tab.btnUserLevelClick();
        QCOMPARE(reopened, shown);
    }

    // Each row's "User ID Field" list is its own object's fields when the cell is clicked;
    // looking at the cells changes nothing, a choice changes only its row.
    void userIDGridByClicks()
    {
        // "notes" starts with "author" and "orders" with "owner"; the two tables have different
        // fields, so a list taken from the wrong row is seen at once.
        AddNotesWithUserIds();
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        QStringList ordersChoices, notesChoices, shownBefore;
        tab.SetDialogHook([&](TfrmAdvSecu &Form) {
            // A failed check still ends the dialog's run.
            auto closer = qScopeGuard([&Form] { QTimer::singleShot(0, &Form, [&Form] { Form.reject(); }); });
            Form.SetUserLevelField(QStringLiteral("level"));
            Form.show();
            QTreeWidget *grid = Form.UserIDGrid;
            auto row = [grid](const QString &Name) {
                return grid->findItems(Name, Qt::MatchExactly).value(0);
            };
            QTreeWidgetItem *orders = row(QStringLiteral("orders")), *notes = row(QStringLiteral("notes"));
            QVERIFY(orders && notes);
            auto click = [grid](QTreeWidgetItem *Item, int Column) {
                const QRect r = grid->visualRect(grid->indexFromItem(Item, Column));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
            };
            // The open editor (a closed one may wait for its deletion).
            auto editor = [grid]() -> QComboBox * {
                // Asks for a visible box, because the editor of the cell left before may still
                // exist for a moment.
                for (QComboBox *c : grid->viewport()->findChildren<QComboBox *>())
                    if (c->isVisible())
                        return c;
                return nullptr;
            };
            auto items = [](QComboBox *Combo) {
                QStringList l;
                for (int i = 0; Combo && i < Combo->count(); ++i)
                    l << Combo->itemText(i);
                return l;
            };
            click(orders, 1);
            QTRY_VERIFY(editor());
            ordersChoices = items(editor());
            shownBefore << editor()->currentText();
            click(notes, 1);
            // Waits for a list other than the one of "orders": an open editor alone could still be
            // the old one.
            QTRY_VERIFY(editor() && items(editor()) != ordersChoices);
            notesChoices = items(editor());
            shownBefore << editor()->currentText();
            // A click on the name column closes the editor. Both rows must still have their
            // fields, since so far the lists were just opened.
            click(orders, 0);
            QTRY_VERIFY(!editor());
            QCOMPARE(orders->text(1), QStringLiteral("owner"));
            QCOMPARE(notes->text(1), QStringLiteral("author"));
            // A choice by key in the open list is stored at once, in its row only.
            click(notes, 1);
            QTRY_VERIFY(editor());
            // The list of "notes" is blank, note_id, author, body, so one step up from "author"
            // gives "note_id". It must be in the row before the editor is closed.
            QTest::keyClick(editor(), Qt::Key_Up);
            QCOMPARE(notes->text(1), QStringLiteral("note_id"));
            QCOMPARE(orders->text(1), QStringLiteral("owner"));
            click(orders, 0);
            closer.dismiss();
            QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
        });
        tab.btnUserLevelClick();
        QCOMPARE(ordersChoices, (QStringList{QString(), "id", "owner"}));
        QCOMPARE(notesChoices, (QStringList{QString(), "note_id", "author", "body"}));
        QCOMPARE(shownBefore, (QStringList{"owner", "author"}));
        QCOMPARE(Db()->Table("orders")->TblUserIDField(), QStringLiteral("owner"));
        QCOMPARE(Db()->Table("notes")->TblUserIDField(), QStringLiteral("note_id"));
    }

    // The keyboard reaches every cell of the User ID grid without opening a list on the way,
    // so moving changes no row; F2, Enter or typing opens the current list, Escape closes it
    // unchanged, and Enter in the grid or its list does not end the dialog.
    void userIDGridByKeys()
    {
        // Records the state after each key and compares the whole run at the end, so one wrong
        // step is reported with its number.
        AddNotesWithUserIds();
        QWidget page;
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        QStringList steps;
        tab.SetDialogHook([&](TfrmAdvSecu &Form) {
            auto closer = qScopeGuard([&Form] { QTimer::singleShot(0, &Form, [&Form] { Form.reject(); }); });
            Form.SetUserLevelField(QStringLiteral("level"));
            Form.show();
            QApplication::setActiveWindow(&Form);
            QTreeWidget *grid = Form.UserIDGrid;
            QTreeWidgetItem *orders = grid->findItems(QStringLiteral("orders"), Qt::MatchExactly).value(0);
            QTreeWidgetItem *notes = grid->findItems(QStringLiteral("notes"), Qt::MatchExactly).value(0);
            QVERIFY(orders && notes);
            // "notes" has to come right after "orders", because the steps move between the two
            // rows with Up, Down and Backtab.
            QCOMPARE(grid->indexOfTopLevelItem(notes), grid->indexOfTopLevelItem(orders) + 1);
            auto editor = [grid]() -> QComboBox * {
                for (QComboBox *c : grid->viewport()->findChildren<QComboBox *>())
                    if (c->isVisible())
                        return c;
                return nullptr;
            };
            // Where the cursor is, whether a list is open, and every row's values.
            auto state = [&]() {
                // Gives for example "notes:1 open owner author/v": the current cell, whether a
                // list is open, then the fields of orders and notes, with "/v" after a row that is
                // ticked.
                QString s = grid->currentItem()->text(0) + QLatin1Char(':') + QString::number(grid->currentColumn())
                            + (editor() ? QStringLiteral(" open") : QString());
                for (QTreeWidgetItem *r : {orders, notes})
                    s += QLatin1Char(' ') + r->text(1) + (r->checkState(2) == Qt::Checked ? QStringLiteral("/v") : QString());
                return s;
            };
            auto key = [&](Qt::Key Key, Qt::KeyboardModifiers Mod = {}) {
                // An open list takes the keys itself, so they go to it and otherwise to the grid,
                // as the keyboard focus would send them. The events are then processed, so a list
                // that opens or closes late is in the state recorded.
                QWidget *target = editor() ? static_cast<QWidget *>(editor()) : grid;
                QTest::keyClick(target, Key, Mod);
                QApplication::processEvents();
                steps << state();
            };
            grid->setFocus();
            grid->setCurrentItem(orders, 0);
            key(Qt::Key_Right);
            key(Qt::Key_Down);
            key(Qt::Key_Up);
            key(Qt::Key_Down);
            key(Qt::Key_Right);
            key(Qt::Key_Space);
            key(Qt::Key_Left);
            key(Qt::Key_F2);
            key(Qt::Key_Escape);
            key(Qt::Key_Return);
            key(Qt::Key_Up);
            key(Qt::Key_Return);
            // Enter has been pressed twice by now, to open the list and to close it. The dialog
            // must still be up, so its default button was not triggered.
            QVERIFY(Form.isVisible());
            QVERIFY(grid->hasFocus());
            key(Qt::Key_Tab);
            key(Qt::Key_Backtab);
            key(Qt::Key_Backtab);
            key(Qt::Key_Up);
            key(Qt::Key_Left);
            QTest::keyClicks(grid, QStringLiteral("i"));
            QApplication::processEvents();
            steps << state();
            key(Qt::Key_Escape);
            key(Qt::Key_Return);
            QVERIFY(Form.isVisible());
            closer.dismiss();
            QTimer::singleShot(0, &Form, [&Form] { Form.accept(); });
        });
        tab.btnUserLevelClick();
        // Twenty states, one for each key. Tab and Backtab go from cell to cell and from "notes"
        // back to the last cell of "orders". Up on "orders" changes nothing as it is the first
        // row. Typing "i" opens the list and stores "id" at once, so Escape after it leaves "id"
        // in place.
        const QStringList expected{
            "orders:1 owner author",       "notes:1 owner author",        "orders:1 owner author",
            "notes:1 owner author",        "notes:2 owner author",        "notes:2 owner author/v",
            "notes:1 owner author/v",      "notes:1 open owner author/v", "notes:1 owner author/v",
            "notes:1 open owner author/v", "notes:1 open owner note_id/v", "notes:1 owner note_id/v",
            "notes:2 owner note_id/v",     "notes:1 owner note_id/v",     "orders:2 owner note_id/v",
            "orders:2 owner note_id/v",    "orders:1 owner note_id/v",    "orders:1 open id note_id/v",
            "orders:1 id note_id/v",       "orders:1 open id note_id/v",
        };
        // Goes to the longer of the two lists; value() gives an empty text past the end, so a
        // missing or an extra step fails as well.
        for (int i = 0; i < qMax(steps.size(), expected.size()); ++i)
            QVERIFY2(steps.value(i) == expected.value(i),
                     qPrintable(QStringLiteral("step %1: %2, expected %3").arg(i).arg(steps.value(i), expected.value(i))));
        QCOMPARE(Db()->Table("orders")->TblUserIDField(), QStringLiteral("id"));
        QCOMPARE(Db()->Table("notes")->TblUserIDField(), QStringLiteral("note_id"));
        // "orders" was not ticked and stores 0, while "notes" was ticked with the space bar and
        // stores 104, the value the ticked row gets in driverRun too.
        QCOMPARE(Db()->Table("orders")->TblUserIDAllow(), 0);
        QCOMPARE(Db()->Table("notes")->TblUserIDAllow(), 104);
    }

    // A level name with a double quote, stored or added through the level dialog, raises no
    // rename error: only the user's own in-place rename is checked.
    void quotedLevelNames()
    {
        // In the stored text a quote inside a name is doubled, so the third level reads Say "hi".
        Db()->setUserLevelField(QStringLiteral("level"));
        Db()->setDefaultUserLevels(QStringLiteral("0,\"Default\",0;1,\"Sales\",0;2,\"Say \"\"hi\"\"\",8"));
        auto form = MakeForm();
        form->SetUserLevelField(QStringLiteral("level"));
        // Cleared before show(), so an error raised while the tree is being filled would be caught
        // as well.
        Env.Dialogs.Clear();
        form->show();
        QCOMPARE(Env.Dialogs.Texts(), QStringList());
        QCOMPARE(form->StaticLevelNames(), (QStringList{"Default", "Sales", "Say \"hi\""}));
        form->TreeView1Change(form->RootNode(QStringLiteral("User Levels")));
        AnswerUserLevel(QStringLiteral("The \"best\""), false);
        form->AddUserLevelClick();
        QCOMPARE(Env.Dialogs.Texts(), QStringList());
        QCOMPARE(form->StaticLevelNames(), (QStringList{"Default", "Sales", "Say \"hi\"", "The \"best\""}));
        // The added level is number 3, and its quotes are doubled again in the stored text. The
        // mask 8 is the "List" ticked by AnswerUserLevel().
        QVERIFY2(form->DefaultUserLevels().endsWith(QStringLiteral("3,\"The \"\"best\"\"\",8")), qPrintable(form->DefaultUserLevels()));
        // Renaming in place to such a name is still refused.
        form->LevelNode(3)->setText(0, QStringLiteral("A \"b\""));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Please use alphanumeric characters only."});
        QCOMPARE(form->LevelNode(3)->text(0), QStringLiteral("Sales"));
    }

    // Runs the dialog by itself. Execute() takes the name and the mask by reference, fills the
    // controls from them and writes both back on OK alone.
    void userLevelDialog()
    {
        // OK drops the bits without a box; a blank name keeps the dialog open.
        QString name = QStringLiteral("Sales");
        // Of these three bits just "List" is expected back, as the other two have no box in the
        // dialog to hold them.
        int mask = Permission::Import | Permission::List | 16;
        {
            TfrmUserLevel d;
            WhenModal(this, [](QWidget *W) {
                auto *d = qobject_cast<TfrmUserLevel *>(W);
                QVERIFY(d->chkList->isChecked() && !d->chkAdd->isChecked());
                d->edDesc->setText(QStringLiteral("  "));
                // accept() has to return with the dialog still open, so that the same dialog can
                // be given a valid name next.
                d->accept();
                QVERIFY(d->isVisible());
                d->edDesc->setText(QStringLiteral("Clerks"));
                d->accept();
            });
            QVERIFY(d.Execute(name, mask, true));
        }
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Name is blank."});
        QCOMPARE(name, QStringLiteral("Clerks"));
        QCOMPARE(mask, int(Permission::List));
        // Cancel leaves both as they were passed in.
        TfrmUserLevel d;
        // Changes the name and closes the window, which counts as a cancel: the typed "Other" must
        // not reach the variable.
        WhenModal(this, [](QWidget *W) {
            qobject_cast<TfrmUserLevel *>(W)->edDesc->setText(QStringLiteral("Other"));
            W->close();
        });
        QVERIFY(!d.Execute(name, mask, true));
        QCOMPARE(name, QStringLiteral("Clerks"));
        QCOMPARE(mask, int(Permission::List));
    }

    // What the dialog shows on a user level: the level page with the permission grid,
    // the grid's column captions and the tree's root captions whole.
    void levelPageSeenWhole()
    {
        // Measures the texts with the widgets' own fonts, so the result follows the style and the
        // font the test runs with.
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->TreeView1Change(form->LevelNode(0));
        QCOMPARE(form->PageControl->currentWidget(), form->tsUserLevels);
        QVERIFY(form->TableGrid->isVisible());
        QVERIFY(form->TableGrid->height() > 100);
        QHeaderView *header = form->TableGrid->header();
        for (int c = 0; c < header->count(); ++c) {
            const QString text = form->TableGrid->headerItem()->text(c);
            // Hidden columns are left out as they have no width to fit. The 4 added to the text is
            // a small margin.
            if (!header->isSectionHidden(c))
                QVERIFY2(header->fontMetrics().horizontalAdvance(text) + 4 <= header->sectionSize(c), qPrintable(text));
        }
        QTreeWidget *tree = form->TreeView1;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *root = tree->topLevelItem(i);
            const QRect r = tree->visualItemRect(root);
            // An icon takes room in the same row as the caption, so its width counts when there is
            // one.
            const int icon = root->icon(0).isNull() ? 0 : tree->iconSize().width() + 4;
            QVERIFY2(tree->fontMetrics().horizontalAdvance(root->text(0)) + icon <= r.width(), qPrintable(root->text(0)));
            QVERIFY(r.right() <= tree->viewport()->width());
        }
    }

    // The User ID page shows every object's name whole, a long one too.
    void userIDGridNamesSeenWhole()
    {
        // Longer than the other object names. It is added to the database and to the object list,
        // and so gets a row in the User ID grid.
        const QString name = QStringLiteral("order_line_items_archive_2024");
        Db()->Tables()->Add(name, KXPTableKind::Table);
        Ctx.ProjectObjects.Add(name, okTable);
        auto form = MakeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QTreeWidget *grid = form->UserIDGrid;
        QTreeWidgetItem *row = grid->findItems(name, Qt::MatchExactly, 0).value(0);
        QVERIFY(row);
        const int icon = row->icon(0).isNull() ? 0 : grid->iconSize().width();
        // The name and a possible icon must fit the column, or the end of the name would be cut
        // off.
        QVERIFY(grid->fontMetrics().horizontalAdvance(name) + icon <= grid->header()->sectionSize(0));
    }

    // Saves pictures of the dialog's pages and of the tab for a person to look at. It checks that
    // they can be written, not what they show.
    void lookAtIt()
    {
        auto form = MakeForm();
        form->SetUserLevelField(QStringLiteral("level"));
        form->show();
        form->TreeView1Change(form->LevelNode(0));
        // The pictures go to the folder named by VBX_SHOT_DIR if it is set and not empty,
        // otherwise to the folder of the test environment.
        const QString dir = qEnvironmentVariableIsEmpty("VBX_SHOT_DIR") ? Env.Dir.path() : qEnvironmentVariable("VBX_SHOT_DIR");
        QVERIFY(form->grab().save(dir + QStringLiteral("/advsecu.png")));
        form->TreeView1Change(form->RootNode(QStringLiteral("User Login Options")));
        QVERIFY(form->grab().save(dir + QStringLiteral("/advsecu_login.png")));
        form->TreeView1Change(form->RootNode(QStringLiteral("User Levels")));
        form->pcUserLevels->setCurrentWidget(form->tsDynamicUserLevels);
        form->SetUseDynamicUserLevel(true);
        QVERIFY(form->grab().save(dir + QStringLiteral("/advsecu_dynamic.png")));
        QWidget page;
        page.resize(600, 450);
        new QVBoxLayout(&page);
        TSecurityTab tab(*Host, &page);
        tab.TabSecurityShow();
        QVERIFY(page.grab().save(dir + QStringLiteral("/securitytab.png")));
    }
};

VBX_TEST_MAIN(TestAdvSecuUi)
#include "tst_advsecu_ui.moc"
