// The Database tab's "Connection String" type: a free ODBC connection string
// handed to unixODBC (a SQLite file through the SQLite ODBC driver), the
// empty-box check, the recent list, the dialog that builds a string, and
// passwords that never reach the project file, the settings or the tree.
#include "testmain.h"
#include "testsupport_dbtab.h"
#include "core/SettingsStore.h"
#include "database/DbTabLogic.h"
#include "database/OdbcConnStrForm.h"
#include "genlib/OdbcApi.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using namespace DbTabTest;

class TestConnStrUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QTemporaryDir Tmp;
    QString Shop;

    QString ShopConnStr() const { return QStringLiteral("Driver=SQLite3;Database=") + QuoteOdbcValue(Shop); }

    void Connect(TMainWindowHarness &H, const QString &ConnStr)
    {
        H.SelectType(QStringLiteral("Connection String"));
        H.Tab()->edConnStr->setEditText(ConnStr);
        H.Tab()->BtnConnect->click();
    }

    // Answers the connection-string dialog once it shows: Rows go into the
    // grid, then OK (or Cancel).
    void AnswerDialog(const QString &Driver, const QList<TConnStrPair> &Rows, bool Ok, bool *Seen)
    {
        QTimer::singleShot(0, this, [=] {
            auto *form = qobject_cast<TfrmOdbcConnStr *>(QApplication::activeModalWidget());
            if (!form)
                return;
            *Seen = true;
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
        QVERIFY2(MakeSQLite(Shop, FixtureSql(), error), qPrintable(error));
        QStringList drivers;
        for (const TOdbcDriver &d : OdbcDrivers(&error))
            drivers << d.Name;
        QVERIFY2(drivers.contains(QStringLiteral("SQLite3")), qPrintable(drivers.join(QLatin1Char(',')) + error));
    }

    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        Env.Dialogs.PasswordAnswers.clear();
    }

    void layout()
    {
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        QVERIFY(tab->cbDbType->findText(QStringLiteral("Connection String")) >= 0);
        h.SelectType(QStringLiteral("Connection String"));
        QVERIFY(tab->IsFieldShown(tab->edConnStr));
        QVERIFY(tab->IsFieldShown(tab->edConnStrButton));
        QVERIFY(!tab->IsFieldShown(tab->edDSN));
        QVERIFY(!tab->IsFieldShown(tab->FileOpenEdit));
        QVERIFY(!tab->IsFieldShown(tab->cbDbServer));
        h.SelectType(QStringLiteral("ODBC"));
        QVERIFY(!tab->IsFieldShown(tab->edConnStr));
    }

    void emptyBoxIsRefused()
    {
        TMainWindowHarness h;
        h.Form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.Form.get()));
        Connect(h, QStringLiteral("   "));
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("Please select a database first.")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtInformation);
        QCOMPARE(Env.Dialogs.Messages.first().Buttons, TMsgDlgButtons(mbOK));
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == h.Tab()->edConnStr || focus == h.Tab()->edConnStr->lineEdit());
        QCOMPARE(h.App()->DatabaseCount(), 0);
    }

    void connectsAndListsTables()
    {
        TMainWindowHarness h;
        Connect(h, ShopConnStr());
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(h.App()->DatabaseCount(), 1);
        QCOMPARE(h.App()->Database()->Type(), QStringLiteral("CONNECTIONSTRING"));
        QCOMPARE(h.App()->Database()->ConnectionString(), ShopConnStr());
        QCOMPARE(h.Model()->index(0, 0).data().toString(), ShopConnStr());
        QCOMPARE(Children(h.Model(), {ShopConnStr(), QStringLiteral("Tables")}), QStringList({"customers", "Order Details"}));
        QCOMPARE(Children(h.Model(), {ShopConnStr(), QStringLiteral("Tables"), QStringLiteral("customers")}),
                 QStringList({"id", "name", "code", "born"}));
        QCOMPARE(Children(h.Model(), {ShopConnStr(), QStringLiteral("Views")}), QStringList{"customer_names"});
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("ConnStrMRUList")), QStringList{ShopConnStr()});
        QCOMPARE(h.Form->StatusText(0), ShopConnStr());
    }

    void passwordStaysInMemory()
    {
        TMainWindowHarness h;
        const QString secret = QStringLiteral("s3cr;et}x");
        const QString cs = ShopConnStr() + QStringLiteral(";UID=reader;PWD=") + QuoteOdbcValue(secret);
        Connect(h, cs);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QVERIFY(Env.Dialogs.PasswordRequests.isEmpty());
        const QString stripped = ShopConnStr() + QStringLiteral(";UID=reader;PWD=");
        QCOMPARE(h.App()->Database()->Password(), secret);
        QCOMPARE(h.App()->Database()->ConnectionString(), stripped);
        QCOMPARE(h.Model()->index(0, 0).data().toString(), stripped);
        QCOMPARE(h.Context.ConnectionDisplayName, stripped);
        QCOMPARE(TSettingsStore::Instance().ReadList(QStringLiteral("ConnStrMRUList")), QStringList{stripped});

        const QString file = h.Folder.filePath(QStringLiteral("connstr.kxz"));
        Env.Dialogs.FileAnswers << file;
        QVERIFY(h.Form->RunCommand(QStringLiteral("FileSaveAs")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray saved = f.readAll();
        QVERIFY(!saved.isEmpty());
        QVERIFY(!saved.contains("s3cr"));
        TSettingsStore::Instance().Sync();
        for (const QString &k : TSettingsStore::Instance().ReadList(QStringLiteral("ConnStrMRUList")))
            QVERIFY(!k.contains(QLatin1String("s3cr")));

        // Connecting again from the tab, whose box shows the string without its
        // password: the password of this run goes back in.
        TabShow(h);
        QCOMPARE(h.Tab()->edConnStr->currentText(), stripped);
        Env.Dialogs.Answer(mrOk);
        h.Tab()->BtnConnect->click();
        QCOMPARE(Env.Dialogs.Texts().size(), 1);   // the "connect again" question only
        QCOMPARE(h.App()->Database()->Password(), secret);
        QCOMPARE(Children(h.Model(), {stripped, QStringLiteral("Tables")}), QStringList({"customers", "Order Details"}));
    }

    void recentListOrderAndLimit()
    {
        TSettingsStore &s = TSettingsStore::Instance();
        TConnectionFields f;
        f.DbType = QStringLiteral("Connection String");
        for (int i = 1; i <= 12; ++i) {
            f.ConnectionString = QStringLiteral("Driver=SQLite3;Database=/tmp/db%1.db;PWD=secret%1").arg(i);
            QVERIFY(RememberRecentEntry(s, RecentEntryFor(f)));
        }
        QVERIFY(!RememberRecentEntry(s, RecentEntryFor(f)));   // already there
        QStringList expected;
        for (int i = 3; i <= 12; ++i)
            expected << QStringLiteral("Driver=SQLite3;Database=/tmp/db%1.db;PWD=").arg(i);
        QCOMPARE(s.ReadList(QStringLiteral("ConnStrMRUList")), expected);

        // The box's list is the recent list when it opens.
        TMainWindowHarness h;
        h.SelectType(QStringLiteral("Connection String"));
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
        QTest::newRow("semicolon braced") << "SQLite3" << QStringList{"Database", "/tmp/a;b.db", "PWD", "x"}
                                          << "Driver=SQLite3;Database={/tmp/a;b.db};PWD=x" << "";
        QTest::newRow("brace doubled") << "PostgreSQL Unicode" << QStringList{"PWD", "p}w{d"}
                                       << "Driver=PostgreSQL Unicode;PWD={p}}w{d}" << "";
        QTest::newRow("empty rows skipped") << "SQLite3" << QStringList{"", "x", "Timeout", "100"}
                                            << "Driver=SQLite3;Timeout=100" << "";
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
        for (int i = 0; i + 1 < rows.size(); i += 2)
            pairs.append({rows.at(i), rows.at(i + 1)});
        QString cs, e;
        QCOMPARE(BuildOdbcConnStr(driver, pairs, cs, e), error.isEmpty());
        QCOMPARE(cs, expected);
        QCOMPARE(e, error);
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
        h.SelectType(QStringLiteral("Connection String"));
        tab->edConnStr->setEditText(QStringLiteral("kept"));

        bool seen = false;
        AnswerDialog(QStringLiteral("SQLite3"), {{QStringLiteral("Database"), QStringLiteral("x}y;z.db")}}, false, &seen);
        tab->edConnStrButton->click();
        QVERIFY(seen);
        QCOMPARE(tab->edConnStr->currentText(), QStringLiteral("kept"));   // Cancel leaves the box

        seen = false;
        AnswerDialog(QStringLiteral("SQLite3"), {{QStringLiteral("Database"), Shop}}, true, &seen);
        tab->edConnStrButton->click();
        QVERIFY(seen);
        QCOMPARE(tab->edConnStr->currentText(), ShopConnStr());
        // The dialog lists the installed drivers, and the string it built connects.
        h.Tab()->BtnConnect->click();
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(Children(h.Model(), {ShopConnStr(), QStringLiteral("Tables")}), QStringList({"customers", "Order Details"}));
    }

    // The dialog opens on the string in the box, so OK alone keeps it; a string
    // naming a data source is not taken apart.
    void dialogEditsTheBox()
    {
        TMainWindowHarness h;
        TDatabaseTab *tab = h.Tab();
        h.SelectType(QStringLiteral("Connection String"));
        const QString typed = ShopConnStr() + QStringLiteral(";Timeout=5");
        for (const QString &box : {typed, QStringLiteral("DSN=vbx_sqlite;Timeout=5")}) {
            tab->edConnStr->setEditText(box);
            QString driver;
            QStringList rows;
            QTimer::singleShot(0, this, [&] {
                if (auto *form = qobject_cast<TfrmOdbcConnStr *>(QApplication::activeModalWidget())) {
                    driver = form->cbDriver->currentText();
                    for (int r = 0; r < form->grPairs->rowCount(); ++r)
                        if (const QTableWidgetItem *k = form->grPairs->item(r, 0); k && !k->text().isEmpty())
                            rows << k->text() + QLatin1Char('=') + form->grPairs->item(r, 1)->text();
                    if (box == typed)
                        form->accept();
                    else
                        form->reject();
                }
            });
            tab->edConnStrButton->click();
            if (box == typed) {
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
        h.SelectType(QStringLiteral("Connection String"));
        h.Tab()->edConnStrButton->click();
        QCOMPARE(listed, drivers);
    }

private:
    void TabShow(TMainWindowHarness &H) { H.Tab()->TabDatabaseShow(); }
};

VBX_TEST_MAIN(TestConnStrUi)
#include "tst_connstr_ui.moc"
