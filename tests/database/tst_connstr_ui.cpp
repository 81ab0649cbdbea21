// Free connection strings ("CONNECTIONSTRING" databases): the Database tab never
// offers the type, a project that carries such a database (a SQLite file through
// the SQLite ODBC driver) still opens and shows it, the recent list, and the
// dialog that builds a string.
#include "testmain.h"
#include "testsupport_dbtab.h"
#include "core/SettingsStore.h"
#include "database/DbTabLogic.h"
#include "database/OdbcConnStrForm.h"
#include "genlib/OdbcApi.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace DbTabTest;

// Exercises ODBC connection strings on three levels: the string builder alone, the modal dialog
// that collects a driver and key/value rows, and a main window that connects with the result.
// initTestCase runs first and creates the SQLite file whose path, kept in Shop, goes into
// ShopConnStr, the string several tests compare against. The dialog tests queue a zero-delay timer
// before they click the button, because the click does not return until the modal dialog closes.
// init clears settings, recorded messages and prepared answers before each test, so a test can
// count messages from zero.
class TestConnStrUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Holds the SQLite file, the saved project and the configuration folder; QTemporaryDir deletes
    // them when the test object goes.
    QTemporaryDir Tmp;
    QString Shop;

    // Built from Shop on each call, so it is usable only after initTestCase has set the path. With
    // the folder /tmp/t it gives Driver=SQLite3;Database=/tmp/t/shop odbc.db.
    QString ShopConnStr() const { return QStringLiteral("Driver=SQLite3;Database=") + QuoteOdbcValue(Shop); }

    // Answers the connection-string dialog once it shows: Rows go into the
    // grid, then OK (or Cancel).
    void AnswerDialog(const QString &Driver, const QList<TConnStrPair> &Rows, bool Ok, bool *Seen)
    {
        // The timer fires in the dialog's own event loop, after this function has returned. Driver
        // and Rows are therefore copied, while Seen is copied as a pointer, so the caller's flag
        // must live until the dialog closes.
        QTimer::singleShot(0, this, [=] {
            auto *form = qobject_cast<TfrmOdbcConnStr *>(QApplication::activeModalWidget());
            // Without the expected dialog the flag stays false, and the caller's check of it fails
            // the test.
            if (!form)
                return;
            *Seen = true;
            // A driver that is not listed gives index -1, which clears the selection.
            form->cbDriver->setCurrentIndex(form->cbDriver->findText(Driver));
            for (const TConnStrPair &p : Rows)
                form->SetPair(p.Key, p.Value);
            if (Ok)
                form->accept();
            else
                form->reject();
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Tmp.isValid());
        // The SQLite ODBC driver reads no braced values: the file name needs none.
        Shop = Tmp.filePath(QStringLiteral("shop odbc.db"));
        QString error;
        // The tables customers and Order Details that later tests look for come from this fixture.
        QVERIFY2(MakeSQLite(Shop, FixtureSql(), error), qPrintable(error));
        QStringList drivers;
        for (const TOdbcDriver &d : OdbcDrivers(&error))
            drivers << d.Name;
        // The strings below name the driver exactly SQLite3. If it is not installed this check
        // fails, and Qt Test then runs none of the test functions.
        QVERIFY2(drivers.contains(QStringLiteral("SQLite3")), qPrintable(drivers.join(QLatin1Char(',')) + error));
    }

    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        // Answers a test prepared but did not use are dropped, so they cannot answer a question in
        // the next test.
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.PasswordAnswers.clear();
    }

    // The type list never offers the type; a project that carries it opens, its
    // database and objects show, and the tab shows the first type of the list.
    void projectWithConnectionStringOpens()
    {
        const QString file = Tmp.filePath(QStringLiteral("connstr.kxz"));
        {
            // The library that writes the project lives in its own block and is gone before the
            // window opens the file, so the window gets the database only from what was saved.
            KXP lib;
            lib.SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
            lib.NewProject(QStringLiteral("connstr"));
            TKXPConnection c;
            c.Type = QStringLiteral("CONNECTIONSTRING");
            c.Name = ShopConnStr();
            c.ConnectionString = ShopConnStr();
            QVERIFY2(lib.Connect(c), qPrintable(lib.LastError));
            QVERIFY2(lib.SaveProject(file), qPrintable(lib.LastError));
        }
        TMainWindowHarness h;
        h.App()->SetConfigFolder(Tmp.filePath(QStringLiteral("config")));
        TDatabaseTab *tab = h.Tab();
        QCOMPARE(tab->cbDbType->findText(QStringLiteral("Connection String")), -1);
        QVERIFY(h.Form->Project()->OpenProjFile(file, false));
        // Any message shown while opening fails the test, and its text becomes the failure text.
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(h.Context.ProjectName, QStringLiteral("connstr"));
        QCOMPARE(h.App()->Database()->Type(), QStringLiteral("CONNECTIONSTRING"));
        QCOMPARE(h.App()->Database()->ConnectionString(), ShopConnStr());
        // The caption of the root node is read from the model, as the paths given to Children
        // start with it.
        const QString root = h.Model()->index(0, 0).data().toString();
        QCOMPARE(Children(h.Model(), {root, QStringLiteral("Tables")}), QStringList({"customers", "Order Details"}));
        QCOMPARE(Children(h.Model(), {root, QStringLiteral("Tables"), QStringLiteral("customers")}),
                 QStringList({"id", "name", "code", "born"}));
        // Repeats the check made before opening: loading a project of this type must not add the
        // type to the list.
        QCOMPARE(tab->cbDbType->findText(QStringLiteral("Connection String")), -1);
        QCOMPARE(tab->cbDbType->currentIndex(), 0);
        // The string box stays hidden even though the open database was made from a connection
        // string.
        QVERIFY(!tab->IsFieldShown(tab->edConnStr));
    }

    void recentListOrderAndLimit()
    {
        TSettingsStore &s = TSettingsStore::Instance();
        TConnectionFields f;
        f.DbType = QStringLiteral("Connection String");
        // Twelve different strings go in and ten are expected back, so the two oldest, i = 1 and i
        // = 2, must drop out.
        for (int i = 1; i <= 12; ++i) {
            f.ConnectionString = QStringLiteral("Driver=SQLite3;Database=/tmp/db%1.db;PWD=secret%1").arg(i);
            QVERIFY(RememberRecentEntry(s, RecentEntryFor(f)));
        }
        // f still holds the twelfth string; a repeat returns false and must leave the list as it
        // is.
        QVERIFY(!RememberRecentEntry(s, RecentEntryFor(f)));   // already there
        QStringList expected;
        // Entries are kept oldest first and without the password: for i = 3 the value secret3 is
        // gone, but the key remains as PWD= at the end.
        for (int i = 3; i <= 12; ++i)
            expected << QStringLiteral("Driver=SQLite3;Database=/tmp/db%1.db;PWD=").arg(i);
        QCOMPARE(s.ReadList(QStringLiteral("ConnStrMRUList")), expected);

        // The box's list is the recent list when it opens.
        TMainWindowHarness h;
        // The handler is called directly, which fills the box without opening a popup.
        h.Tab()->edConnStrDropDown();
        QStringList items;
        for (int i = 0; i < h.Tab()->edConnStr->count(); ++i)
            items << h.Tab()->edConnStr->itemText(i);
        QCOMPARE(items, expected);
    }

    void buildString_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("rows");   // key, value, key, value ...
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("plain") << "SQLite3" << QStringList{"Database", "/tmp/a.db"} << "Driver=SQLite3;Database=/tmp/a.db" << "";
        // A bare semicolon would end the value, so /tmp/a;b.db is put in braces while x stays as
        // it is.
        QTest::newRow("semicolon braced") << "SQLite3" << QStringList{"Database", "/tmp/a;b.db", "PWD", "x"}
                                          << "Driver=SQLite3;Database={/tmp/a;b.db};PWD=x" << "";
        // Only the closing brace is doubled: p}w{d turns into p}}w{d and then gets the outer
        // braces.
        QTest::newRow("brace doubled") << "PostgreSQL Unicode" << QStringList{"PWD", "p}w{d"}
                                       << "Driver=PostgreSQL Unicode;PWD={p}}w{d}" << "";
        // A row without a key is left out even when it has a value.
        QTest::newRow("empty rows skipped") << "SQLite3" << QStringList{"", "x", "Timeout", "100"}
                                            << "Driver=SQLite3;Timeout=100" << "";
        // A semicolon in a key cannot be quoted away, so the build fails, names the key and leaves
        // the string empty.
        QTest::newRow("bad key") << "SQLite3" << QStringList{"Data;base", "x"} << ""
                                 << "The key \"Data;base\" cannot stand in a connection string.";
        QTest::newRow("no driver") << "" << QStringList{} << "" << "Please select a driver first.";
    }

    void buildString()
    {
        QFETCH(QString, driver);
        QFETCH(QStringList, rows);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        QList<TConnStrPair> pairs;
        // Two items make one pair, so four items give (0,1) and (2,3). The test on i + 1 also
        // copes with an empty list and leaves out an unpaired last item.
        for (int i = 0; i + 1 < rows.size(); i += 2)
            pairs.append({rows.at(i), rows.at(i + 1)});
        QString cs, e;
        // An empty error column stands for success, so it also gives the expected return value.
        QCOMPARE(BuildOdbcConnStr(driver, pairs, cs, e), error.isEmpty());
        QCOMPARE(cs, expected);
        QCOMPARE(e, error);
        // A refused build has no string to read. Otherwise ConnStrValue has to undo the quoting,
        // so {p}}w{d} comes back as p}w{d.
        if (error.isEmpty()) {
            // Read back, every value is what was typed.
            for (const TConnStrPair &p : pairs)
                if (!p.Key.isEmpty())
                    QCOMPARE(ConnStrValue(cs, p.Key), p.Value);
        }
    }

    void dialogFillsTheBox()
    {
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        tab->edConnStr->setEditText(QStringLiteral("kept"));

        bool seen = false;
        AnswerDialog(QStringLiteral("SQLite3"), {{QStringLiteral("Database"), QStringLiteral("x}y;z.db")}}, false, &seen);
        tab->edConnStrButton->click();
        QVERIFY(seen);
        QCOMPARE(tab->edConnStr->currentText(), QStringLiteral("kept"));   // Cancel leaves the box

        seen = false;
        // The path is entered unquoted; the dialog must quote it just as ShopConnStr does.
        AnswerDialog(QStringLiteral("SQLite3"), {{QStringLiteral("Database"), Shop}}, true, &seen);
        tab->edConnStrButton->click();
        QVERIFY(seen);
        QCOMPARE(tab->edConnStr->currentText(), ShopConnStr());
        // The dialog lists the installed drivers, and the string it built connects.
        h.Form->Project()->NewProj();
        TKXPConnection c;
        c.Type = QStringLiteral("CONNECTIONSTRING");
        c.Name = ShopConnStr();
        // The text comes from the box and not from ShopConnStr(), so the connection is made with
        // what the dialog wrote.
        c.ConnectionString = tab->edConnStr->currentText();
        QVERIFY2(h.App()->Connect(c), qPrintable(h.App()->LastError));
        h.Tree()->BrowseData();
        const QString root = h.Model()->index(0, 0).data().toString();
        QCOMPARE(Children(h.Model(), {root, QStringLiteral("Tables")}), QStringList({"customers", "Order Details"}));
    }

    // A key the driver may not take from a connection string: OK names it, the
    // dialog stays open and the box keeps its text.
    void dialogRefusesKey_data()
    {
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // A row may name a driver that this machine lacks; dialogRefusesKey skips it then.
        QTest::newRow("psqlodbc ConnSettings") << "PostgreSQL Unicode" << "ConnSettings" << "DELETE FROM victim";
        QTest::newRow("psqlodbc Debug") << "PostgreSQL Unicode" << "Debug" << "1";
        QTest::newRow("mariadb INITSTMT") << "MariaDB Unicode" << "INITSTMT" << "DELETE FROM victim";
        QTest::newRow("sqlite LoadExt") << "SQLite3" << "LoadExt" << "/tmp/evil.so";
    }

    void dialogRefusesKey()
    {
        QFETCH(QString, driver);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        tab->edConnStr->setEditText(QStringLiteral("kept"));
        bool seen = false, stayed = false;
        // Locals can be captured by reference here because the click below returns only after the
        // dialog has closed.
        QTimer::singleShot(0, this, [&] {
            auto *form = qobject_cast<TfrmOdbcConnStr *>(QApplication::activeModalWidget());
            if (!form)
                return;
            seen = true;
            const int index = form->cbDriver->findText(driver);
            // The dialog must be closed on this path too, or the click that opened it would not
            // return.
            if (index < 0) {
                form->reject();
                return;
            }
            form->cbDriver->setCurrentIndex(index);
            form->SetPair(key, value);
            QPushButton *ok = form->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            // A real click on OK takes the same way as a user's. Whether the dialog is still
            // visible is read before Escape closes it.
            QTest::mouseClick(ok, Qt::LeftButton);
            stayed = form->isVisible();
            QTest::keyClick(form, Qt::Key_Escape);
        });
        tab->edConnStrButton->click();
        QVERIFY(seen);
        bool installed = false;
        // The driver is looked up again out here because QSKIP leaves only the function it stands
        // in; inside the lambda it would not end the test.
        for (const TOdbcDriver &d : OdbcDrivers())
            installed = installed || d.Name == driver;
        if (!installed)
            QSKIP("the driver is not installed");
        QVERIFY(stayed);
        // Exactly one message: the refusal by OK, with none added by Escape.
        QCOMPARE(Env.Dialogs.Texts().size(), 1);
        QVERIFY2(Env.Dialogs.Texts().constFirst().contains(QLatin1Char('"') + key + QLatin1Char('"')), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(tab->edConnStr->currentText(), QStringLiteral("kept"));
    }

    // The dialog opens on the string in the box, so OK alone keeps it; a string
    // naming a data source is not taken apart.
    void dialogEditsTheBox()
    {
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        const QString typed = ShopConnStr() + QStringLiteral(";Timeout=5");
        for (const QString &box : {typed, QStringLiteral("DSN=vbx_sqlite;Timeout=5")}) {
            tab->edConnStr->setEditText(box);
            QString driver;
            QStringList rows;
            QTimer::singleShot(0, this, [&] {
                if (auto *form = qobject_cast<TfrmOdbcConnStr *>(QApplication::activeModalWidget())) {
                    driver = form->cbDriver->currentText();
                    // Rows with no key item or an empty key are passed over, so spare grid rows do
                    // not count.
                    for (int r = 0; r < form->grPairs->rowCount(); ++r)
                        if (const QTableWidgetItem *k = form->grPairs->item(r, 0); k && !k->text().isEmpty())
                            rows << k->text() + QLatin1Char('=') + form->grPairs->item(r, 1)->text();
                    // The driver string is accepted to show that OK builds the same text again.
                    // The data source string is cancelled, as the grid holds no parts to build it
                    // from.
                    if (box == typed)
                        form->accept();
                    else
                        form->reject();
                }
            });
            tab->edConnStrButton->click();
            if (box == typed) {
                // The driver goes into its own box, so the grid is expected to hold Database and
                // Timeout but no Driver row.
                QCOMPARE(driver, QStringLiteral("SQLite3"));
                QCOMPARE(rows, QStringList({QStringLiteral("Database=") + Shop, QStringLiteral("Timeout=5")}));
            } else {
                QVERIFY(rows.isEmpty());
            }
            QCOMPARE(tab->edConnStr->currentText(), box);
        }
    }

    void dialogListsInstalledDrivers()
    {
        QStringList drivers;
        for (const TOdbcDriver &d : OdbcDrivers())
            drivers << d.Name;
        TMainWindowHarness h;
        QStringList listed;
        QTimer::singleShot(0, this, [&] {
            if (auto *form = qobject_cast<TfrmOdbcConnStr *>(QApplication::activeModalWidget())) {
                for (int i = 0; i < form->cbDriver->count(); ++i)
                    listed << form->cbDriver->itemText(i);
                form->reject();
            }
        });
        h.Tab()->edConnStrButton->click();
        // The order is compared as well. If the dialog never opened, listed would stay empty and
        // differ, since initTestCase has made sure that a driver exists.
        QCOMPARE(listed, drivers);
    }

};

VBX_TEST_MAIN(TestConnStrUi)
#include "tst_connstr_ui.moc"
