// The data-source editor over a temporary user odbc.ini: a data source added
// with its driver, key=value pairs typed into the grid and removed again, bad and
// taken names refused, removal after a confirmation; the connection dialog's
// button runs it and the data-source list is refilled when it closes.
#include "testmain.h"
#include "testodbc.h"
#include "testmodal.h"
#include "testsupport_dbtab.h"
#include "core/AppContext.h"
#include "core/DbTypes.h"
#include "database/DataSourcesForm.h"
#include "database/DatabaseForm.h"
#include "database/DatabaseTab.h"
#include "genlib/OdbcUserSources.h"
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

QString FileText(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList Items(const QComboBox *Box)
{
    QStringList items;
    for (int i = 0; i < Box->count(); ++i)
        items << Box->itemText(i);
    return items;
}

TOdbcKeyValues Pairs(std::initializer_list<QPair<QString, QString>> List)
{
    return TOdbcKeyValues(List);
}

} // namespace

class TestDataSourcesUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    QString UserIni;

private slots:
    void initTestCase()
    {
        if (!OdbcUserSourcesAvailable())
            QSKIP("this build has no ODBC installer library");
        // A private system folder with one driver and one data source, and a private user file.
        UserIni = UsePrivateOdbcFiles(Env, true);
        WriteFileBytes(UserIni, "");
    }

    void init()
    {
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void editorAddsEditsAndRemoves()
    {
        TfrmDataSources f(Env.Dialogs);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.lstSources->count(), 0);
        QVERIFY(!f.btnRemove->isEnabled());
        QCOMPARE(f.cbNewDriver->currentText(), QStringLiteral("VbxTestDriver"));

        // Add: a name and the driver.
        QTest::keyClicks(f.edNewName, QStringLiteral("shop"));
        QTest::mouseClick(f.btnAdd, Qt::LeftButton);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));
        QCOMPARE(OdbcUserSourceNames(), QStringList{QStringLiteral("shop")});
        QCOMPARE(f.Current(), QStringLiteral("shop"));
        QCOMPARE(f.tblKeys->rowCount(), 1);
        QCOMPARE(f.tblKeys->item(0, 0)->text(), QStringLiteral("Driver"));
        QCOMPARE(f.tblKeys->item(0, 1)->text(), QStringLiteral("VbxTestDriver"));
        QVERIFY(FileText(UserIni).contains(QStringLiteral("[shop]")));

        // A pair typed into the grid is written at once.
        QTest::mouseClick(f.btnAddKey, Qt::LeftButton);
        QCOMPARE(f.tblKeys->rowCount(), 2);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit *>(editor));
        QTest::keyClicks(editor, QStringLiteral("Database"));
        QTest::keyClick(editor, Qt::Key_Tab);
        QCOMPARE(f.tblKeys->currentColumn(), 1);
        QTest::keyClick(f.tblKeys, Qt::Key_F2);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) && QApplication::focusWidget() != editor);
        QWidget *valueEditor = QApplication::focusWidget();
        QTest::keyClicks(valueEditor, QStringLiteral("/data/shop.db"));
        QTest::keyClick(valueEditor, Qt::Key_Tab);
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("shop")),
                 Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}, {QStringLiteral("Database"), QStringLiteral("/data/shop.db")}}));
        // Another editor reads the same from the file.
        {
            TfrmDataSources again(Env.Dialogs);
            QCOMPARE(again.Current(), QStringLiteral("shop"));
            QCOMPARE(again.tblKeys->rowCount(), 2);
            QCOMPARE(again.tblKeys->item(1, 1)->text(), QStringLiteral("/data/shop.db"));
        }

        // Removing the pair removes the key from the file.
        f.tblKeys->setCurrentCell(1, 0);
        QTest::mouseClick(f.btnRemoveKey, Qt::LeftButton);
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("shop")), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}}));
        QVERIFY(!FileText(UserIni).contains(QStringLiteral("shop.db")));

        // A bad name and a reserved one are refused.
        for (const QString &name : {QStringLiteral("bad]name"), QStringLiteral("ODBC Data Sources"), QStringLiteral("default")}) {
            Env.Dialogs.Clear();
            f.edNewName->clear();
            QTest::keyClicks(f.edNewName, name);
            QTest::mouseClick(f.btnAdd, Qt::LeftButton);
            QCOMPARE(Env.Dialogs.Messages.size(), 1);
            QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
            QCOMPARE(OdbcUserSourceNames(), QStringList{QStringLiteral("shop")});
        }
        QString error;
        // A name in other letter case is the same source: replacing it is asked
        // first, and No keeps its settings.
        QVERIFY(OdbcWriteUserSource(QStringLiteral("shop"), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                                                   {QStringLiteral("Database"), QStringLiteral("/data/kept.db")}}),
                                    error));
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo);
        f.edNewName->clear();
        QTest::keyClicks(f.edNewName, QStringLiteral("SHOP"));
        QTest::mouseClick(f.btnAdd, Qt::LeftButton);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtConfirmation);
        QVERIFY2(Env.Dialogs.Messages.first().Text.contains(QLatin1String("\"shop\"")), qPrintable(Env.Dialogs.Messages.first().Text));
        QCOMPARE(OdbcUserSourceNames(), QStringList{QStringLiteral("shop")});
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("shop")).size(), 2);
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrYes);
        QTest::mouseClick(f.btnAdd, Qt::LeftButton);
        QCOMPARE(OdbcUserSourceNames(), QStringList{QStringLiteral("SHOP")});
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("shop")), Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")}}));
        QCOMPARE(f.Current(), QStringLiteral("SHOP"));
        QCOMPARE(FileText(UserIni).count(QStringLiteral("[SHOP]"), Qt::CaseInsensitive), 1);

        // Removal asks first; No keeps it, Yes removes it.
        Env.Dialogs.Clear();
        Env.Dialogs.Answer(mrNo);
        QTest::mouseClick(f.btnRemove, Qt::LeftButton);
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtConfirmation);
        QCOMPARE(OdbcUserSourceNames(), QStringList{QStringLiteral("SHOP")});
        Env.Dialogs.Answer(mrYes);
        QTest::mouseClick(f.btnRemove, Qt::LeftButton);
        QCOMPARE(OdbcUserSourceNames(), QStringList());
        QCOMPARE(f.lstSources->count(), 0);
        QCOMPARE(f.tblKeys->rowCount(), 0);
    }

    void writerChecksItsInput()
    {
        QString error;
        QVERIFY(!OdbcWriteUserSource(QStringLiteral("x"), Pairs({{QStringLiteral("Database"), QStringLiteral("a")}}), error));
        QVERIFY(!error.isEmpty());   // no driver
        QVERIFY(!OdbcWriteUserSource(QStringLiteral(" x"), Pairs({{QStringLiteral("Driver"), QStringLiteral("d")}}), error));
        QVERIFY(!OdbcWriteUserSource(QStringLiteral("x"), Pairs({{QStringLiteral("Driver"), QStringLiteral("d")},
                                                                 {QStringLiteral("Database"), QStringLiteral("a\n[evil]")}}), error));
        QVERIFY(!OdbcWriteUserSource(QStringLiteral("x"), Pairs({{QStringLiteral("Driver"), QStringLiteral("d")},
                                                                 {QStringLiteral("DRIVER"), QStringLiteral("e")}}), error));
        QVERIFY(!OdbcRemoveUserSource(QStringLiteral("missing"), error));
        QCOMPARE(OdbcUserSourceNames(), QStringList());
    }

    // A key renamed in the grid to one the data source already holds is refused:
    // the file keeps both pairs and the grid shows them again.
    void keyRenamedToATakenOne()
    {
        QString error;
        const TOdbcKeyValues kept = Pairs({{QStringLiteral("Driver"), QStringLiteral("VbxTestDriver")},
                                           {QStringLiteral("Database"), QStringLiteral("/data/films.db")}});
        QVERIFY2(OdbcWriteUserSource(QStringLiteral("films"), kept, error), qPrintable(error));
        TfrmDataSources f(Env.Dialogs);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(f.Current(), QStringLiteral("films"));
        const QPoint cell = f.tblKeys->visualItemRect(f.tblKeys->item(1, 0)).center();
        QTest::mouseClick(f.tblKeys->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(f.tblKeys->viewport(), Qt::LeftButton, {}, cell);
        QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()) && f.tblKeys->isAncestorOf(QApplication::focusWidget()));
        QWidget *editor = QApplication::focusWidget();
        QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("Database"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("driver"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid commits a typed cell once the events have run.
        QTRY_COMPARE(Env.Dialogs.Messages.size(), 1);
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QCOMPARE(OdbcUserSourceKeys(QStringLiteral("films")), kept);
        QCOMPARE(f.tblKeys->rowCount(), 2);
        QCOMPARE(f.tblKeys->item(0, 0)->text(), QStringLiteral("Driver"));
        QCOMPARE(f.tblKeys->item(1, 0)->text(), QStringLiteral("Database"));
        QCOMPARE(f.tblKeys->item(1, 1)->text(), QStringLiteral("/data/films.db"));
        QVERIFY(OdbcRemoveUserSource(QStringLiteral("films"), error));
    }

    // The connection dialog's button opens the editor; the list is refilled after it.
    void connectionDialogButton()
    {
        TAppContext ctx;
        TfrmDatabase db(ctx, {DbTypeText::PostgreSQL, DbTypeText::ODBC});
        db.cbDbType->setCurrentText(DbTypeText::ODBC);
        db.show();
        QVERIFY(db.edDSNButton->isVisible());
        QTest::keyClicks(db.edDSN->lineEdit(), QStringLiteral("typed"));
        bool ran = false;
        QTimer::singleShot(0, &db, [&] {
            auto *editor = qobject_cast<TfrmDataSources *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            ran = true;
            QTest::keyClicks(editor->edNewName, QStringLiteral("fresh"));
            QTest::mouseClick(editor->btnAdd, Qt::LeftButton);
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        QTest::mouseClick(db.edDSNButton, Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY2(Items(db.edDSN).contains(QStringLiteral("fresh")), qPrintable(Items(db.edDSN).join(',')));
        QVERIFY(Items(db.edDSN).contains(QStringLiteral("vbx_system")));
        QCOMPARE(db.edDSN->currentText(), QStringLiteral("typed"));
        // Opening the list replaces the typed text; the new data source stays offered.
        db.edDSN->showPopup();
        db.edDSN->hidePopup();
        QVERIFY2(Items(db.edDSN).contains(QStringLiteral("fresh")), qPrintable(Items(db.edDSN).join(',')));
        QVERIFY(Items(db.edDSN).contains(QStringLiteral("vbx_system")));
        QCOMPARE(db.edDSN->currentText(), QString());
        QString error;
        QVERIFY(OdbcRemoveUserSource(QStringLiteral("fresh"), error));
    }

    // The same on the Database tab: a data source made in the editor is offered
    // after it closes and still when the list is opened, and can be chosen.
    void databaseTabButton()
    {
        DbTabTest::TMainWindowHarness h;
        h.SelectType(DbTypeText::ODBC);
        TDatabaseTab *tab = h.Tab();
        QVERIFY(tab->BtnODBC->isVisible());
        bool ran = false;
        QTimer::singleShot(0, h.Form.get(), [&] {
            auto *editor = qobject_cast<TfrmDataSources *>(QApplication::activeModalWidget());
            QVERIFY(editor);
            ran = true;
            QTest::keyClicks(editor->edNewName, QStringLiteral("made_here"));
            QTest::mouseClick(editor->btnAdd, Qt::LeftButton);
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        QTest::mouseClick(tab->BtnODBC, Qt::LeftButton);
        QVERIFY(ran);
        QVERIFY2(Items(tab->edDSN).contains(QStringLiteral("made_here")), qPrintable(Items(tab->edDSN).join(',')));
        // The user opens the list and clicks the new data source.
        QVERIFY2(RealModal::ChooseInPopup(tab->edDSN, QStringLiteral("made_here")), qPrintable(Items(tab->edDSN).join(',')));
        QVERIFY(Items(tab->edDSN).contains(QStringLiteral("vbx_system")));
        QCOMPARE(tab->edDSN->currentText(), QStringLiteral("made_here"));
        QCOMPARE(tab->Fields().DSN, QStringLiteral("made_here"));
        QString error;
        QVERIFY(OdbcRemoveUserSource(QStringLiteral("made_here"), error));
    }
};

VBX_TEST_MAIN(TestDataSourcesUi)
#include "tst_datasources_ui.moc"
