// The Database tab and the object tree on the main window, with SQLite files
// made by the test: connecting, reconnecting (a failed reconnect keeps the
// project), removing, saving and reopening, the field layout and the lists.
#include "testmain.h"
#include "testsupport_dbtab.h"
#include "core/SettingsStore.h"
#include "database/DbTabLogic.h"
#include "genlib/OdbcUserSources.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

using namespace DbTabTest;

// Each test builds its own TMainWindowHarness, so no window or project passes from one test to the
// next. What they do share is Env, whose settings and recorded dialogs init() resets, and the
// files in Tmp, which initTestCase() writes once. Dialogs are answered from queues in Env.Dialogs,
// so an answer has to be queued before the click or command that brings up the question.
class TestDbTabUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Removed with its contents when the test object goes, so the paths below stay valid for every
    // test in the class.
    QTemporaryDir Tmp;
    QString Shop;      // the fixture
    QString Other;     // a second database with one table
    QString Broken;    // a file that is no database

    // The tree expected after connecting to Shop, in the form TreeDump() returns: two blanks of
    // indent for each level and a star after a primary key field. Both fields of the two-part key
    // of Order Details carry the star, while the id of the view does not. Several tests compare
    // against it to show that a tree was left alone or rebuilt in full.
    const QStringList ShopTree{
        "SHOP.DB", "  Tables", "    customers", "      id*", "      name", "      code", "      born", "    Order Details",
        "      order_id*", "      line_no*", "      Unit Price", "  Views", "    customer_names", "      id", "      name",
        "  Custom Views", "  Reports", "  Custom Files", "  Linked Tables"};

    // Goes through the widgets as a user would, but sets the file name in one step instead of key
    // by key. The click runs the whole connection attempt before it returns, so callers queue
    // their dialog answers first and can check the outcome on the next line.
    void Connect(TMainWindowHarness &H, const QString &File)
    {
        H.SelectType(QStringLiteral("SQLite"));
        H.Tab()->FileOpenEdit->setEditText(File);
        H.Tab()->BtnConnect->click();
    }

    // Expects a project without a database, because a question about replacing one would count as
    // a message and fail the check. A test that has already recorded messages must call
    // Env.Dialogs.Clear() first, as removeDatabase() does before it connects a second time.
    void ConnectShop(TMainWindowHarness &H)
    {
        Connect(H, Shop);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(TreeDump(H.Model()), ShopTree);
    }

private slots:
    // Runs once, before the first test. A failure here stops the whole class, since nearly every
    // test depends on these files.
    void initTestCase()
    {
        QVERIFY(Tmp.isValid());
        QString error;
        Shop = Tmp.filePath(QStringLiteral("shop.db"));
        QVERIFY2(MakeSQLite(Shop, FixtureSql(), error), qPrintable(error));
        Other = Tmp.filePath(QStringLiteral("other.db"));
        QVERIFY2(MakeSQLite(Other, {QStringLiteral("CREATE TABLE items (sku TEXT PRIMARY KEY, qty INTEGER)")}, error),
                 qPrintable(error));
        Broken = Tmp.filePath(QStringLiteral("broken.db"));
        QFile f(Broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' make a file that exists and can be read but lacks the SQLite header,
        // so it gets past a check for existence and is only turned down by the driver. The QFile
        // closes on leaving the function, which writes the bytes out before a test opens the file.
        f.write(QByteArray(4096, 'x'));
    }

    // Qt Test calls this before each test and before each data row. Without the reset, recent
    // files of an earlier test would break the exact DbMRUList comparisons, and an answer left
    // over in a queue would be given to the first question of the next test.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.PasswordAnswers.clear();
    }

    // The "shown" column holds object names of widgets. A field missing from a row's list is
    // expected to be hidden, so a new field has to be added both to the rows that show it and to
    // the field list in the test.
    void typeListAndLayout_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("SQLite") << "SQLite" << QStringList{"FileOpenEdit", "edMappath"};
        QTest::newRow("ODBC") << "ODBC" << QStringList{"edDSN", "edUID", "edPWD"};
        QTest::newRow("MySQL") << "MySQL" << QStringList{"cbDbServer", "edDbPort", "edUID", "edPWD", "cbDbName"};
        QTest::newRow("PostgreSQL") << "PostgreSQL"
                                    << QStringList{"cbDbServer", "edDbPort", "edUID", "edPWD", "cbDbName", "cbSchema"};
    }

    void typeListAndLayout()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, shown);
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        QStringList items;
        for (int i = 0; i < tab->cbDbType->count(); ++i)
            items << tab->cbDbType->itemText(i);
        // The box must offer the same types in the same order as OfferedDbTypes() gives for the
        // clients found on this machine, so the test holds whichever clients are installed.
        QCOMPARE(items, OfferedDbTypes(h.Context.DbClients));
        QCOMPARE(tab->cbDbType->currentIndex(), 0);
        h.SelectType(type);
        const QList<QWidget *> fields{tab->FileOpenEdit, tab->edMappath, tab->cbDbServer, tab->edDbPort, tab->edDSN,
                                      tab->edConnStr, tab->edOracleServiceName, tab->edUID, tab->edPWD, tab->cbDbName, tab->cbSchema};
        // Compares in both directions: a listed field must be shown and an unlisted one hidden.
        // edConnStr and edOracleServiceName stand in no row, which makes them hidden for all four
        // types.
        for (QWidget *w : fields)
            QVERIFY2(tab->IsFieldShown(w) == shown.contains(w->objectName()), qPrintable(w->objectName()));
        QVERIFY(!tab->IsFieldShown(tab->chkOracleDirect));
        QVERIFY(tab->IsFieldShown(tab->BtnConnect));
        QCOMPARE(tab->lbDbPathHint->text(), QStringLiteral("(relative to application root)"));
        QCOMPARE(tab->edPWD->echoMode(), QLineEdit::Password);
        QCOMPARE(tab->BtnConnect->text(), QStringLiteral("Connect"));
        QCOMPARE(tab->chkDynamicLoad->text(), QStringLiteral("Load tables dynamically"));
        // The administrator button is there only when an administrator program is.
        QCOMPARE(tab->BtnODBC->isVisibleTo(h.Form.get()), OdbcUserSourcesAvailable() && type == QLatin1String("ODBC"));
    }

    void connectSQLite()
    {
        TMainWindowHarness h;
        QVERIFY(h.Context.ProjectName.isEmpty());
        ConnectShop(h);
        // Connecting without a project made one.
        QCOMPARE(h.Context.ProjectName, QStringLiteral("project1"));
        QCOMPARE(h.App()->DatabaseCount(), 1);
        QCOMPARE(h.App()->Database()->Type(), QStringLiteral("SQLITE"));
        QCOMPARE(h.App()->Database()->PhysicalPath(), Shop);
        QCOMPARE(h.Context.ConnectionDisplayName, QStringLiteral("SHOP.DB"));
        QCOMPARE(h.Form->StatusText(0), QStringLiteral("SHOP.DB"));
        QVERIFY(h.Form->StatusText(3).isEmpty());
        // Tables and views share one list here, unlike in the tree. The order ignores letter case:
        // by plain character codes the capital O would put "Order Details" first, yet it comes
        // last.
        QCOMPARE(h.Context.ProjectObjects.Names(), QStringList({"customer_names", "customers", "Order Details"}));
        QCOMPARE(h.Context.ProjectObjects.Kind(QStringLiteral("customer_names")), okView);
        QCOMPARE(h.Form->TreeView1->currentIndex(), h.Model()->index(0, 0));
        // A successful connection puts the file in the stored recent list. The box itself takes
        // its items from there only when it opens, hence the showPopup() before its count is
        // checked.
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("DbMRUList")), QStringList{Shop});
        QVERIFY(h.Tab()->BtnConnect->isEnabled());
        // The file list offers the recent files when it opens.
        h.Tab()->FileOpenEdit->showPopup();
        QCOMPARE(h.Tab()->FileOpenEdit->count(), 1);
        QCOMPARE(h.Tab()->FileOpenEdit->itemText(0), Shop);
        h.Tab()->FileOpenEdit->hidePopup();
    }

    // A schema typed for PostgreSQL is not stored with an SQLite database chosen
    // after it: the hidden field is not read.
    void sqliteIgnoresHiddenSchema()
    {
        TMainWindowHarness h;
        TDatabaseTab *t = h.Tab();
        h.SelectType(QStringLiteral("PostgreSQL"));
        // Typed into the box while PostgreSQL still shows it. The text stays in the widget after
        // the switch to SQLite, which is the situation the test needs.
        QTest::keyClicks(t->cbSchema->lineEdit(), QStringLiteral("sales"));
        h.SelectType(QStringLiteral("SQLite"));
        QVERIFY(!t->IsFieldShown(t->cbSchema));
        QTest::keyClicks(t->FileOpenEdit->lineEdit(), Shop);
        QTest::mouseClick(t->BtnConnect, Qt::LeftButton);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(h.App()->DatabaseCount(), 1);
        QCOMPARE(h.App()->Database()->Schema(), QString());
        const QString file = h.Folder.filePath(QStringLiteral("lite.kxz"));
        QVERIFY(h.Form->Project()->SaveProjectTo(file));
        // A second KXP with a configuration folder of its own reads the file back, so the empty
        // schema is proved for what was saved and not just for the object in memory.
        KXP reread;
        reread.SetConfigFolder(h.Folder.filePath(QStringLiteral("config2")));
        QVERIFY(reread.OpenProject(file, false));
        QCOMPARE(reread.Database()->Schema(), QString());
    }

    // Each time the tab shows, its fields show the project's database: a file name
    // typed without connecting gives way to it once the user comes back to the tab.
    void tabShowsTheProjectEachTimeItShows()
    {
        TMainWindowHarness h;
        ConnectShop(h);
        TDatabaseTab *tab = h.Tab();
        // Clicks the middle of the tab with the mouse, so the page changes the way it does for a
        // user, and checks that the click took effect.
        const auto click = [](QTabWidget *Tabs, int Index) {
            QTabBar *bar = Tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Index).center());
            QCOMPARE(Tabs->currentIndex(), Index);
        };
        // PageControl2 sits inside the settings page, so that page has to be in front before the
        // Database tab can be visible and take keys.
        click(h.Form->pcMain, h.Form->pcMain->indexOf(h.Form->tsSettings));
        QTabWidget *pages = h.Form->PageControl2;
        QCOMPARE(pages->currentWidget(), h.Form->TabDatabase);
        QVERIFY(h.Form->TabDatabase->isVisible());
        QLineEdit *edit = tab->FileOpenEdit->lineEdit();
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClicks(edit, Tmp.filePath(QStringLiteral("typed.db")));
        QCOMPARE(tab->FileOpenEdit->currentText(), Tmp.filePath(QStringLiteral("typed.db")));
        // Looks for the first other page a user could go to. Hidden pages have no tab to click and
        // disabled ones ignore the click, so both are passed over.
        int other = -1;
        for (int i = 0; i < pages->count() && other < 0; ++i)
            if (pages->widget(i) != h.Form->TabDatabase && pages->isTabVisible(i) && pages->isTabEnabled(i))
                other = i;
        QVERIFY(other >= 0);
        // Leaving the tab and coming back is what makes it show again. The typed path ending in
        // typed.db was never connected, so the box must return to Shop.
        click(pages, other);
        click(pages, pages->indexOf(h.Form->TabDatabase));
        QCOMPARE(tab->FileOpenEdit->currentText(), Shop);
        QCOMPARE(tab->cbDbType->currentText(), QStringLiteral("SQLite"));
    }

    // The new connection is tried before anything of the old database is touched.
    void failedReconnectKeepsProject_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("startsOfMessages");
        // Just one message, without the question about removing the current database: a file that
        // does not exist is noticed before the user is asked anything.
        QTest::newRow("missing file") << "missing" << int(mrOk) << QStringList{"Database does not exist."};
        // Here the question is answered with OK and the driver then rejects the file, so the row
        // covers a failure that comes after the user has agreed.
        QTest::newRow("no database") << "broken" << int(mrOk)
                                     << QStringList{"Are you sure you want to remove the current database 'SHOP.DB' and connect to 'BROKEN.DB'?", ""};
        QTest::newRow("cancelled") << "other" << int(mrCancel)
                                   << QStringList{"Are you sure you want to remove the current database 'SHOP.DB' and connect to 'OTHER.DB'?"};
    }

    void failedReconnectKeepsProject()
    {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(QStringList, startsOfMessages);
        TMainWindowHarness h;
        ConnectShop(h);
        // Kept to compare the object itself later. A database that was removed and built again
        // would have the same path and tables but would not have the captions set below.
        KXPDatabase *db = h.App()->Database();
        db->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Kunden"));
        db->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("name"))->setFldCaption(QStringLiteral("Name"));
        // A value that a removal would alter: securityType() in tst_dbtablogic.cpp maps "Use
        // Table" to "None". Finding it unchanged at the end shows that no removal took place.
        h.App()->Project()->setSecurityType(QStringLiteral("Use Table"));

        const QString path = file == QLatin1String("missing") ? Tmp.filePath(QStringLiteral("missing.db"))
                           : file == QLatin1String("broken") ? Broken : Other;
        Env.Dialogs.Answer(answer);
        Connect(h, path);
        const QStringList texts = Env.Dialogs.Texts();
        // Must come before the loop. QCOMPARE leaves the test when the counts differ, so
        // startsOfMessages.at(i) stays within range.
        QCOMPARE(texts.size(), startsOfMessages.size());
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY2(texts.at(i).startsWith(startsOfMessages.at(i)), qPrintable(texts.at(i)));
        if (file == QLatin1String("broken")) {
            // The driver's own message, in an error box.
            QCOMPARE(Env.Dialogs.Messages.at(1).Type, TMsgDlgType::mtError);
            // Message 0 is the question and message 1 the error. The wording belongs to the SQLite
            // driver, so only the telling part is looked for, in any letter case.
            QVERIFY2(texts.at(1).contains(QLatin1String("not a database"), Qt::CaseInsensitive), qPrintable(texts.at(1)));
        }

        QCOMPARE(h.App()->Database(), db);
        QCOMPARE(db->PhysicalPath(), Shop);
        QCOMPARE(db->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Kunden"));
        QCOMPARE(db->Table(QStringLiteral("customers"))->Fields()->Item(QStringLiteral("name"))->FldCaption(), QStringLiteral("Name"));
        QCOMPARE(h.App()->Project()->SecurityType(), QStringLiteral("Use Table"));
        QCOMPARE(TreeDump(h.Model()), ShopTree);
        // Two tables and one view of the shop file, so nothing was dropped from or added to the
        // names.
        QCOMPARE(h.Context.ProjectObjects.Count(), 3);
        QCOMPARE(h.Context.ConnectionDisplayName, QStringLiteral("SHOP.DB"));
        QCOMPARE(h.Form->StatusText(0), QStringLiteral("SHOP.DB"));
        QVERIFY(h.Form->StatusText(3).isEmpty());
        QVERIFY(h.Tab()->BtnConnect->isEnabled());
        // The path that failed, or was declined, must not get into the recent files.
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("DbMRUList")), QStringList{Shop});
    }

    // The file box still holds Shop, so the click means the same database again and brings a
    // different question from the one replaceWithAnotherDatabase() expects. The first pass cancels
    // and must lose nothing; the second agrees and must drop the settings.
    void connectAgainAsksAndReloads()
    {
        TMainWindowHarness h;
        ConnectShop(h);
        h.App()->Database()->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Kunden"));
        const QString again = DbTabText::ConnectAgain.arg(QStringLiteral("SHOP.DB"));
        QVERIFY(again.endsWith(QLatin1String("you should click Tools -> Synchronize.")));

        Env.Dialogs.Answer(mrCancel);
        h.Tab()->BtnConnect->click();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{again});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtWarning);
        QCOMPARE(Env.Dialogs.Messages.first().Buttons, TMsgDlgButtons(mbOKCancel));
        // Cancel leaves the caption in place, which also gives the second pass something to lose.
        QCOMPARE(h.App()->Database()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Kunden"));

        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrOk);
        // "Both" covers hard-coded and table security. Only the table part goes with the database,
        // so "Hard Code" is what must be left after the reload.
        h.App()->Project()->setSecurityType(QStringLiteral("Both"));
        h.Tab()->BtnConnect->click();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{again});
        // All table and field settings are dropped; the schema is read afresh.
        QVERIFY(h.App()->Database()->Table(QStringLiteral("customers"))->TblCaption().isEmpty());
        QCOMPARE(h.App()->Project()->SecurityType(), QStringLiteral("Hard Code"));
        QCOMPARE(TreeDump(h.Model()), ShopTree);
    }

    void replaceWithAnotherDatabase()
    {
        TMainWindowHarness h;
        ConnectShop(h);
        Env.Dialogs.Answer(mrOk);
        Connect(h, Other);
        // The old name goes in first and the new one second. Both are file names in capitals, as
        // in the root node of the tree.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{DbTabText::ReplaceDatabase.arg(QStringLiteral("SHOP.DB"), QStringLiteral("OTHER.DB"))});
        QCOMPARE(TreeDump(h.Model()), QStringList({"OTHER.DB", "  Tables", "    items", "      sku*", "      qty", "  Views",
                                                   "  Custom Views", "  Reports", "  Custom Files", "  Linked Tables"}));
        QCOMPARE(h.Context.ProjectObjects.Names(), QStringList{"items"});
        QCOMPARE(h.Form->StatusText(0), QStringLiteral("OTHER.DB"));
        // The new file joins the earlier one in the recent list instead of taking its place.
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("DbMRUList")).size(), 2);
    }

    // RemoveDB() is tried with both values of its argument. With false the database goes and the
    // window is cleared with it: tree, names, status bar, security type and current page. With
    // true the database goes too, but the tree and the security type stay as they were.
    void removeDatabase()
    {
        TMainWindowHarness h;
        ConnectShop(h);
        h.App()->Project()->setSecurityType(QStringLiteral("Both"));
        // Puts another page in front, so that the return to tsSettings checked below is something
        // RemoveDB() has done.
        h.Form->pcMain->setCurrentWidget(h.Form->tsGrids);
        // Has to exist before RemoveDB() is called, since a QSignalSpy records only what is
        // emitted after it was made. One signal carrying false is expected, not a series of them.
        QSignalSpy generate(h.Tab(), &TDatabaseTab::GenerateEnabledChanged);
        h.Tab()->RemoveDB(false);
        QCOMPARE(h.App()->DatabaseCount(), 0);
        QCOMPARE(h.Model()->rowCount(), 0);
        QCOMPARE(h.Context.ProjectObjects.Count(), 0);
        QVERIFY(h.Context.ConnectionDisplayName.isEmpty());
        QVERIFY(h.Form->StatusText(0).isEmpty());
        QCOMPARE(h.App()->Project()->SecurityType(), QStringLiteral("Hard Code"));
        QCOMPARE(h.Form->pcMain->currentWidget(), h.Form->tsSettings);
        QCOMPARE(generate.count(), 1);
        QCOMPARE(generate.first().first().toBool(), false);
        QVERIFY(h.Form->TreeView1->isEnabled());

        // Closing the application only disconnects.
        Env.Dialogs.Clear();
        // The project outlived the removal, so it can be connected again, and with no database
        // left in it no question is asked.
        ConnectShop(h);
        h.App()->Project()->setSecurityType(QStringLiteral("Use Table"));
        h.Tab()->RemoveDB(true);
        QCOMPARE(h.App()->DatabaseCount(), 0);
        QCOMPARE(h.App()->Project()->SecurityType(), QStringLiteral("Use Table"));
        QCOMPARE(TreeDump(h.Model()), ShopTree);
    }

    void closingTheProjectRemovesTheDatabase()
    {
        TMainWindowHarness h;
        ConnectShop(h);
        // Queued before the command for whatever Close1 asks on the way. Even with No as the
        // answer, the project must be closed and the tree, the names and the status text emptied.
        Env.Dialogs.Answer(mrNo);
        QVERIFY(h.Form->RunCommand(QStringLiteral("Close1")));
        QCOMPARE(h.Model()->rowCount(), 0);
        QCOMPARE(h.Context.ProjectObjects.Count(), 0);
        QVERIFY(h.Context.ConnectionDisplayName.isEmpty());
        QVERIFY(h.Form->StatusText(0).isEmpty());
    }

    void saveCloseAndReopen()
    {
        TMainWindowHarness h;
        ConnectShop(h);
        h.App()->Database()->Table(QStringLiteral("customers"))->setTblCaption(QStringLiteral("Kunden"));
        h.App()->Database()->Table(QStringLiteral("customers"))->setTblGen(false);
        h.Tab()->edMappath->setText(QString());
        // The literal stands for App_Data, two backslashes and db. It is typed key by key so that
        // the box reports each edit. The project must receive App_Data/db/: backslashes turned
        // into slashes, the pair merged into one and a slash put at the end.
        QTest::keyClicks(h.Tab()->edMappath, QStringLiteral("App_Data\\\\db"));
        QCOMPARE(h.App()->Database()->Path(), QStringLiteral("App_Data/db/"));
        const QString file = h.Folder.filePath(QStringLiteral("shop.kxz"));
        // The save dialog takes its file name from this queue, so it is filled before FileSaveAs
        // runs.
        Env.Dialogs.FileAnswers << file;
        QVERIFY(h.Form->RunCommand(QStringLiteral("FileSaveAs")));
        QVERIFY(QFile::exists(file));
        QVERIFY(h.Form->RunCommand(QStringLiteral("Close1")));
        QCOMPARE(h.Model()->rowCount(), 0);

        // The fields keep what they held; a new look at them comes from the project.
        h.Tab()->FileOpenEdit->setEditText(QString());
        // The file box has been emptied and the type moved to PostgreSQL on purpose. If the fields
        // show SQLite and Shop after the reopening, they can only have been filled from the
        // project.
        h.SelectType(QStringLiteral("PostgreSQL"));
        Env.Dialogs.Clear();
        QVERIFY(h.Form->Project()->OpenProjFile(file, false));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());   // SQLite has no login
        QCOMPARE(TreeDump(h.Model()), ShopTree);
        QCOMPARE(h.Model()->index(0, 0).data(DbTree::LevelRole).toInt(), int(DbTree::Root));
        const QModelIndex customers = h.Tree()->FindObjectNode(h.App()->Database()->Table(QStringLiteral("customers")), false);
        QCOMPARE(customers.data(DbTree::StateImageRole).toInt(), 2);
        QCOMPARE(h.App()->Database()->Table(QStringLiteral("customers"))->TblCaption(), QStringLiteral("Kunden"));
        QCOMPARE(h.Context.ProjectObjects.Count(), 3);
        QCOMPARE(h.Form->TreeView1->currentIndex(), h.Model()->index(0, 0));
        QCOMPARE(h.Form->StatusText(0), QStringLiteral("SHOP.DB"));
        QCOMPARE(h.Tab()->cbDbType->currentText(), QStringLiteral("SQLite"));
        QCOMPARE(h.Tab()->FileOpenEdit->currentText(), Shop);
        // The box shows the cleaned path that was saved, not the text with backslashes that was
        // typed.
        QCOMPARE(h.Tab()->edMappath->text(), QStringLiteral("App_Data/db/"));
        // Building the tree and filling the fields write to widgets whose edits normally reach the
        // project. None of that may mark a freshly opened project as changed.
        QVERIFY(!h.App()->Modified());
    }

    void portPathAndServerList()
    {
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        h.SelectType(QStringLiteral("MySQL"));
        // The port is checked while typing. "1" and "12" pass and only the "a" makes "12a"
        // invalid, so exactly one message is expected after three keys.
        QTest::keyClicks(tab->edDbPort, QStringLiteral("12a"));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Port number is not a valid integer"});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QCOMPARE(tab->edDbPort->text(), QStringLiteral("12a"));   // left as typed

        // The path hint shows once; the status bar's timer empties it.
        tab->edMappathMouseMove();
        QCOMPARE(h.Form->StatusText(3), QStringLiteral("This path is relative to wwwroot."));
        // Called directly, so the test need not wait for the timer. Once the text has been
        // emptied, the next mouse move may show the hint again.
        h.Form->Timer1Timer();
        QVERIFY(h.Form->StatusText(3).isEmpty());
        tab->edMappathMouseMove();
        QCOMPARE(h.Form->StatusText(3), QStringLiteral("This path is relative to wwwroot."));
        // Without a database, editing the path changes no project.
        QTest::keyClicks(tab->edMappath, QStringLiteral("x"));

        TSettingsStore::Instance().WriteList(QStringLiteral("ServerMRUList"), {QStringLiteral("db1"), QStringLiteral("db2")});
        tab->cbDbServer->setEditText(QStringLiteral("typed"));
        // Opening the list fills it with the stored servers and puts localhost at the end. Filling
        // a combo box can replace its edit text, so the typed name is checked afterwards.
        tab->cbDbServer->showPopup();
        QStringList servers;
        for (int i = 0; i < tab->cbDbServer->count(); ++i)
            servers << tab->cbDbServer->itemText(i);
        QCOMPARE(servers, QStringList({"db1", "db2", "localhost"}));
        QCOMPARE(tab->cbDbServer->currentText(), QStringLiteral("typed"));
        tab->cbDbServer->hidePopup();

        // Fields the type needs are checked before anything connects.
        Env.Dialogs.Clear();
        tab->cbDbServer->setEditText(QString());
        tab->BtnConnect->click();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Please enter server name or IP."});
        // Opening the database list needs a server as much as connecting does, so it makes the
        // same check and gives the same message.
        tab->cbDbName->showPopup();
        QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("Please enter server name or IP."));
        tab->cbDbName->hidePopup();
        // The refused attempts created no project, whereas in connectSQLite() a successful
        // connection made "project1".
        QVERIFY(h.Context.ProjectName.isEmpty());
    }

    // The tab shows a stored server project from its connection string, with the
    // password of this run; the project file and the settings never hold it.
    void storedServerProject()
    {
        TMainWindowHarness h;
        h.Form->Project()->NewProj();
        KXP *app = h.App();
        TKXPConnection c;
        c.Type = QStringLiteral("MySQL");
        c.Name = QStringLiteral("shop");
        c.DatabaseName = QStringLiteral("shop");
        c.Host = QStringLiteral("stored-host");
        // An empty TSchema gives the project a database entry without a server to connect to,
        // which is enough for storing and showing the connection.
        QVERIFY(app->ApplySchema(c, TSchema()));
        TConnectionInfo info;
        info.dbType = QStringLiteral("MySQL");
        info.dbName = QStringLiteral("shop");
        // Host and port differ on purpose from those in the connection string below, stored-host
        // and 3307 against cs-host and 3308. The checks can then tell which of the two a value
        // came from.
        info.dbHost = QStringLiteral("stored-host");
        info.dbPort = QStringLiteral("3307");
        info.dbUID = QStringLiteral("app");
        info.dbPWD = QStringLiteral("Very;Secret=pw");
        // The password contains a semicolon and an equals sign, so it stands in braces. A reader
        // that simply split at semicolons would cut it off after "Very", and the comparison with
        // edPWD further down would fail.
        info.dbConnStr = QStringLiteral("Driver={MariaDB Unicode};Server=cs-host;Port=3308;Database=shop;Uid=app;Pwd={Very;Secret=pw}");
        h.Tab()->StoreConnectionInfo(info);
        KXPDatabase *db = app->Database();
        QVERIFY(!db->ConnectionString().contains(QLatin1String("Secret")));
        QCOMPARE(db->Password(), QStringLiteral("Very;Secret=pw"));
        // The database keeps the port of the separate field, 3307, while the tab later shows 3308
        // from the connection string.
        QCOMPARE(db->Port(), 3307);
        QString kept;
        QVERIFY(h.Context.PasswordVault.Lookup(PasswordVaultKey(*db), kept));
        QCOMPARE(kept, QStringLiteral("Very;Secret=pw"));

        h.Tab()->TabDatabaseShow();
        TDatabaseTab *tab = h.Tab();
        QCOMPARE(tab->cbDbType->currentText(), QStringLiteral("MySQL"));
        QCOMPARE(tab->cbDbServer->currentText(), QStringLiteral("cs-host"));
        QCOMPARE(tab->edDbPort->text(), QStringLiteral("3308"));
        QCOMPARE(tab->cbDbName->currentText(), QStringLiteral("shop"));
        QCOMPARE(tab->edUID->text(), QStringLiteral("app"));
        QCOMPARE(tab->edPWD->text(), QStringLiteral("Very;Secret=pw"));

        const QString file = h.Folder.filePath(QStringLiteral("server.kxz"));
        QVERIFY(h.Form->Project()->SaveProjectTo(file));
        // Writes pending settings to disk first. Otherwise the search below would read an older
        // settings file and prove nothing about this run.
        TSettingsStore::Instance().Sync();
        for (const QString &f : {file, TSettingsStore::Instance().FileName()}) {
            QFile in(f);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QVERIFY2(!in.readAll().contains("Secret"), qPrintable(f));
        }

        // A type the list does not offer shows the first type.
        db->setType(QStringLiteral("ACCESS"));
        tab->TabDatabaseShow();
        // Falls back to index 0, so the box is never left without a selection.
        QCOMPARE(tab->cbDbType->currentIndex(), 0);
    }

    // The direct switch follows the project's "OracleDirect" setting; its own item is never shown.
    void oracleDirectSwitch()
    {
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        if (tab->cbDbType->findText(QStringLiteral("Oracle")) < 0)
            tab->cbDbType->addItem(QStringLiteral("Oracle"));   // as on a machine with an Oracle client
        h.Form->Project()->NewProj();
        KXP *app = h.App();
        TKXPConnection c;
        c.Type = QStringLiteral("Oracle");
        c.Schema = QStringLiteral("SCOTT");
        // The tab takes the service name from Data Source and the user from User Id. The schema is
        // not in this string; it comes from the Schema field of the connection.
        c.ConnectionString = QStringLiteral("Provider=OraOLEDB.Oracle;ChunkSize=65535;Data Source=ORCL;User Id=scott;Password=");
        QVERIFY(app->ApplySchema(c, TSchema()));
        app->SetSetting(QStringLiteral("OracleDirect"), 1);
        // The setup has just changed the project, so the mark is cleared here. Without this the
        // later check that showing the tab changes nothing could not pass.
        app->SetModified(false);

        tab->TabDatabaseShow();
        QCOMPARE(tab->cbDbType->currentText(), QStringLiteral("Oracle"));
        QCOMPARE(tab->edOracleServiceName->text(), QStringLiteral("ORCL"));
        QCOMPARE(tab->edUID->text(), QStringLiteral("scott"));
        QCOMPARE(tab->cbSchema->currentText(), QStringLiteral("SCOTT"));
        QVERIFY(tab->chkOracleDirect->isChecked());
        QVERIFY(!tab->IsFieldShown(tab->chkOracleDirect));
        // Server and port are needed for a direct connection only. Once the switch is off they are
        // hidden again, as the check on cbDbServer below shows, and the service name box gets the
        // caption "TNS name".
        QVERIFY(tab->IsFieldShown(tab->cbDbServer));
        QVERIFY(tab->IsFieldShown(tab->edDbPort));
        QCOMPARE(tab->ServiceNameCaption(), QStringLiteral("Service name"));
        QVERIFY(!app->Modified());   // showing the tab changes nothing

        // Switching the type away and back keeps the typed service name.
        h.SelectType(QStringLiteral("MySQL"));
        QVERIFY(!tab->IsFieldShown(tab->edOracleServiceName));
        h.SelectType(QStringLiteral("Oracle"));
        QCOMPARE(tab->edOracleServiceName->text(), QStringLiteral("ORCL"));

        // Unticking the box writes 0 to the project at once, without a connection or a save.
        tab->chkOracleDirect->setChecked(false);
        QCOMPARE(app->GetSetting(QStringLiteral("OracleDirect")).toInt(), 0);
        QCOMPARE(tab->ServiceNameCaption(), QStringLiteral("TNS name"));
        QVERIFY(!tab->IsFieldShown(tab->cbDbServer));
        // The field check names the box by its caption.
        tab->edOracleServiceName->clear();
        tab->BtnConnect->click();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{"Please enter TNS name."});
    }

    void browseForTheFile()
    {
        TMainWindowHarness h;
        h.SelectType(QStringLiteral("SQLite"));
        h.Tab()->FileOpenEdit->setEditText(Shop);
        // One answer for two clicks. The first click takes it and the file changes to Other; the
        // second finds the queue empty, which counts as a cancelled dialog.
        Env.Dialogs.FileAnswers << Other;
        h.Tab()->FileOpenEditButton->click();
        QCOMPARE(Env.Dialogs.FileDialogs.size(), 1);
        QVERIFY(Env.Dialogs.FileDialogs.first().Filter.startsWith(QLatin1String("SQLite database (*.db, *.db3, *.sqlite, *.sqlite3)")));
        // The dialog opens in the folder of the file that was in the box when the button was
        // clicked.
        QCOMPARE(Env.Dialogs.FileDialogs.first().Folder, QFileInfo(Shop).absolutePath());
        QCOMPARE(h.Tab()->FileOpenEdit->currentText(), Other);
        h.Tab()->FileOpenEditButton->click();   // cancelled: the file stays
        QCOMPARE(h.Tab()->FileOpenEdit->currentText(), Other);
    }

    // A name typed in the server, database, schema or file box is kept as typed when
    // the user leaves the box, also when the box's list holds it in other letter
    // case: schemas, databases and files so spelt are other objects.
    void typedNamesKeepTheirCase_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("schema, Return") << "PostgreSQL" << "cbSchema" << QStringList{"Sales", "public"} << "sales" << true;
        QTest::newRow("schema, leaving") << "PostgreSQL" << "cbSchema" << QStringList{"Sales", "public"} << "sales" << false;
        QTest::newRow("database") << "MySQL" << "cbDbName" << QStringList{"Shop", "mysql"} << "SHOP" << false;
        QTest::newRow("server") << "MySQL" << "cbDbServer" << QStringList{"DbHost", "localhost"} << "dbhost" << true;
        QTest::newRow("file") << "SQLite" << "FileOpenEdit" << QStringList{"/data/Shop.db"} << "/data/shop.db" << false;
    }

    void typedNamesKeepTheirCase()
    {
        QFETCH(QString, type);
        QFETCH(QString, box);
        QFETCH(QStringList, listed);
        QFETCH(QString, typed);
        QFETCH(bool, byReturn);
        TMainWindowHarness h;
        h.SelectType(type);
        auto *b = h.Form->findChild<TDropDownComboBox *>(box);
        QVERIFY(b);
        b->SetItems(listed, true);
        // An editable QComboBox completes without regard to case by default, so "sales" could
        // easily become the listed "Sales". That replacement is what the test rules out.
        QTest::keyClicks(b, typed);
        if (byReturn) {
            QTest::keyClick(b, Qt::Key_Return);
        } else {
            // The event is sent straight to the line edit, so the row does not depend on the
            // window having the real keyboard focus.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(b->lineEdit(), &out);
        }
        QCOMPARE(b->currentText(), typed);
        const TConnectionFields f = h.Tab()->Fields();
        // The typed text must reach exactly one of the four fields, with its case intact. A count
        // of 0 would mean that it was altered or lost on the way, and 2 that another field picked
        // it up as well.
        QCOMPARE(QStringList({f.Server, f.Database, f.Schema, f.DatabaseFile}).count(typed), 1);
        // The text in the list's own spelling is still taken as it is.
        b->lineEdit()->clear();
        QTest::keyClicks(b, listed.first());
        QTest::keyClick(b, Qt::Key_Return);
        QCOMPARE(b->currentText(), listed.first());
    }

    // SynchronizeDB() leaves the reading to a function set from outside and then rebuilds the tree
    // and the names from the project. A lambda that changes the project directly therefore stands
    // in for a real database here.
    void synchronizeRebuildsTheTree()
    {
        TMainWindowHarness h;
        QVERIFY(!h.Tab()->SynchronizeDB(true));   // no synchroniser yet
        QVERIFY(!h.App()->Project()->LastError.isEmpty());
        ConnectShop(h);
        bool linked = false;
        // Captures h and linked by reference, which works because both outlive the calls. The flag
        // shows that the argument of SynchronizeDB() is passed on unchanged.
        h.Tab()->SetSynchronizer([&](bool CheckLinkDb) {
            linked = CheckLinkDb;
            TSchemaTable t{QStringLiteral("added"), {}, false, {}, {TSchemaField{QStringLiteral("k"), 3}}};
            return h.App()->ApplyTable(t);
        });
        QVERIFY(h.Tab()->SynchronizeDB(true));
        QVERIFY(linked);
        // The new table is appended after the existing ones, not sorted in among them.
        QCOMPARE(Children(h.Model(), {"SHOP.DB", "Tables"}), QStringList({"customers", "Order Details", "added"}));
        QCOMPARE(h.Context.ProjectObjects.Kind(QStringLiteral("added")), okTable);
        // A failure is reported through the result; the tree shows what the library holds.
        h.Tab()->SetSynchronizer([&](bool) {
            h.App()->Database()->Tables()->Remove(QStringLiteral("added"));
            h.App()->Project()->LastError = QStringLiteral("lost the connection");
            return false;
        });
        // The lambda takes the table out again and then reports failure. The tree must still match
        // ShopTree afterwards, so it is rebuilt on failure as well and never shows tables that the
        // project no longer has.
        QVERIFY(!h.Tab()->SynchronizeDB(false));
        QCOMPARE(h.App()->Project()->LastError, QStringLiteral("lost the connection"));
        QCOMPARE(TreeDump(h.Model()), ShopTree);
        // No dialog came up in any of the calls, failures included. The caller learns of a failure
        // from the result and finds the reason in LastError.
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }
};

VBX_TEST_MAIN(TestDbTabUi)
#include "tst_dbtab_ui.moc"
