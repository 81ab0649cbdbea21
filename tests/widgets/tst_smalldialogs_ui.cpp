/*
 * Drives the small dialogs through their real widgets: the choice dialog, the check list, the
 * properties window, the multi-page label list and the auto-fill grid. A modal call blocks, so a
 * zero-delay timer is queued beforehand and its callback acts once the dialog's event loop runs.
 * What the callback sees is copied into locals and compared after the call has returned. Choose
 * wraps this pattern for the choice dialog, while the other tests queue their own timer. Env is
 * shared by the whole class and supplies the dialog service and the folder for configuration, so a
 * test that swaps the service has to put it back.
 */
#include "testmain.h"
#include "core/AppContext.h"
#include "core/ScssCompiler.h"
#include "genlib/KXP.h"
#include "widgets/ChoiceDialog.h"
#include "widgets/DesktopDialogService.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SmallDialogs.h"
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Runs Action on the choice dialog once its modal loop runs; a dialog left open is closed.
int Choose(const QString &Buttons, const QString &Text, std::function<void(TDLLForm &)> Action, QSize *Size = nullptr,
           QStringList *Captions = nullptr)
{
    // ShowChoiceDialog fills this pointer through its last argument. The lambda captures it by
    // reference, so it reads the value at the time the timer fires, not the null it holds here.
    TDLLForm *form = nullptr;
    QTimer::singleShot(0, [&] {
        if (!form)
            return;
        if (Size)
            *Size = form->size();
        // Captions are taken before Action, while the dialog is still open. Hidden buttons are
        // skipped, so a two-button question yields two captions although the form has three
        // buttons.
        if (Captions)
            for (QPushButton *b : {form->btn1, form->btn2, form->btnCancel})
                if (!b->isHidden())
                    *Captions << b->text();
        Action(*form);
        // If Action closed the dialog, it is no longer visible and its own result stands. If it is
        // still open, 99 ends the modal loop, so a test reading 99 knows that its action did not
        // answer the question.
        if (form && form->isVisible())
            form->done(99);
    });
    // Blocks until the dialog closes, which keeps the locals captured by the lambda alive while it
    // runs.
    return ShowChoiceDialog(QStringLiteral("Question"), Text, Buttons, nullptr, &form);
}

} // namespace

class TestSmallDialogs : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void ChoiceDialog_data()
    {
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("press");   // btn1, btn2, btnCancel or "esc"
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("captions");
        // The first button answers 6 and the second 7, whichever way the caller reads the
        // captions.
        QTest::newRow("yes") << "Yes,No" << "btn1" << 6 << QStringList{"Yes", "No"};
        QTest::newRow("no") << "Yes,No" << "btn2" << 7 << QStringList{"Yes", "No"};
        // With two buttons there is no cancel answer, so Escape leaves the dialog open and the
        // expected 99 comes from the fallback in Choose.
        QTest::newRow("esc does not answer No") << "Yes,No" << "esc" << 99 << QStringList{"Yes", "No"};
        QTest::newRow("three, the third cancels") << "Keep,Replace,Stop" << "btnCancel" << 2
                                                  << QStringList{"Keep", "Replace", "Stop"};
        // A third button gives Escape something to stand for: the result is 2, the same as
        // clicking btnCancel in the row above.
        QTest::newRow("three, esc cancels") << "A,B,C" << "esc" << 2 << QStringList{"A", "B", "C"};
    }

    void ChoiceDialog()
    {
        QFETCH(QString, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(QStringList, captions);
        QStringList shown;
        // The press column holds the button's object name, which findChild looks up. Renaming a
        // button in the form therefore means changing the data rows too.
        const int answer = Choose(buttons, QStringLiteral("Theme not found. Continue?"), [&](TDLLForm &F) {
            if (press == QLatin1String("esc"))
                QTest::keyClick(&F, Qt::Key_Escape);
            else
                F.findChild<QPushButton *>(press)->click();
        }, nullptr, &shown);
        QCOMPARE(answer, result);
        QCOMPARE(shown, captions);
    }

    void missingThemeIsAskedInTheChoiceDialog_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("goOn");
        QTest::newRow("yes") << "btn1" << true;
        QTest::newRow("no") << "btn2" << false;
    }

    void missingThemeIsAskedInTheChoiceDialog()
    {
        QFETCH(QString, press);
        QFETCH(bool, goOn);
        Env.Dialogs.Clear();
        // The desktop service replaces the one in Env for the length of the question, so that a
        // real dialog opens instead of a recorded message.
        TDesktopDialogService desktop;
        TDialogService::Install(&desktop);
        KXP lib;
        lib.NewProject(QStringLiteral("p"));
        TScssCompiler scss(lib, QStringLiteral("/nonexistent/app/"), QString());
        QString caption, text;
        QStringList captions;
        // Must be queued before ConfirmMissingTheme, which does not return until the question is
        // answered.
        QTimer::singleShot(0, [&] {
            auto *form = qobject_cast<TDLLForm *>(QApplication::activeModalWidget());
            // Some other modal window is closed here, so the test goes on to fail on the empty
            // caption instead of hanging in a modal loop.
            if (!form) {
                if (QWidget *other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            caption = form->windowTitle();
            text = form->Label1->text();
            for (QPushButton *b : {form->btn1, form->btn2, form->btnCancel})
                if (!b->isHidden())
                    captions << b->text();
            QPushButton *button = form->findChild<QPushButton *>(press);
            QTest::mouseClick(button, Qt::LeftButton);
        });
        const bool answer = scss.ConfirmMissingTheme();
        // Restored before the comparisons: a failing QCOMPARE returns from the function at once,
        // and the installed pointer would then outlive the local desktop service.
        TDialogService::Install(&Env.Dialogs);
        QCOMPARE(caption, ScssTexts::MissingThemeCaption);
        QCOMPARE(text, ScssTexts::MissingTheme);
        QCOMPARE(captions, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        QCOMPARE(answer, goOn);
        // An empty list shows that the question went to the desktop service and did not reach the
        // one in Env.
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void ChoiceDialogGrowsWithText()
    {
        QSize small, large;
        Choose(QStringLiteral("Yes,No"), QStringLiteral("One line."), [](TDLLForm &) {}, &small);
        Choose(QStringLiteral("Yes,No"), QString(QStringLiteral("A long line of text that wraps. ")).repeated(30),
               [](TDLLForm &) {}, &large);
        // The width stays fixed, so longer text has to wrap and add height. The second text is 32
        // characters repeated 30 times, 960 in all, and must add more than 50 pixels.
        QCOMPARE(small.width(), 494);
        QVERIFY(large.height() > small.height() + 50);
    }

    void CheckList()
    {
        TfrmCheckList form;
        form.AddItem(QStringLiteral("orders"), true);
        form.AddItem(QStringLiteral("customers"), false);
        // The extra false argument sets this item apart from the two before it, yet Select All
        // below still counts it, giving 3 checked items.
        form.AddItem(QStringLiteral("locked"), false, false);
        QCOMPARE(form.pcList->currentWidget(), form.ItemList);
        QCOMPARE(form.CheckedItems(), QStringList{QStringLiteral("orders")});
        // The menu entries are reached by position, so reordering the popup menu breaks these
        // steps. The text check further down pins the first one.
        form.CheckListPopupMenu->actions().at(0)->trigger();   // "&Select All"
        QCOMPARE(form.CheckedItems().size(), 3);
        form.CheckListPopupMenu->actions().at(1)->trigger();   // "&Unselect All"
        QVERIFY(form.CheckedItems().isEmpty());
        QCOMPARE(form.CheckListPopupMenu->actions().at(0)->text(), QStringLiteral("&Select All"));
        form.ShowPlainList();
        QCOMPARE(form.pcList->currentWidget(), form.ItemList2);
        // While it runs it is the open check list the main window's commands act on.
        QVERIFY(!TfrmCheckList::Current());
        // Current() is null before Execute and again after it. The callback records what it
        // returns in between, then accepts, which makes Execute return true.
        TfrmCheckList *seen = nullptr;
        QTimer::singleShot(0, &form, [&] {
            seen = TfrmCheckList::Current();
            form.accept();
        });
        QVERIFY(form.Execute());
        QCOMPARE(seen, &form);
        QVERIFY(!TfrmCheckList::Current());
    }

    void Properties_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("pages");
        // Tells whether the Close button is expected to be shown; the row with an error expects it
        // hidden.
        QTest::addColumn<bool>("close");
        QTest::newRow("view without SQL or error") << "v_orders" << "" << "" << QStringList{"Variables"} << true;
        QTest::newRow("view with SQL") << "v_orders" << "SELECT id FROM orders -- all" << ""
                                       << QStringList{"Variables", "SQL"} << true;
        QTest::newRow("report with an error") << "Sales" << "" << "no such column" << QStringList{"Variables", "Error"}
                                              << false;
        QTest::newRow("table") << "orders" << "" << "" << QStringList{"Variables"} << true;
    }

    void Properties()
    {
        QFETCH(QString, object);
        QFETCH(QString, sql);
        QFETCH(QString, error);
        QFETCH(QStringList, pages);
        QFETCH(bool, close);
        TAppContext ctx;
        ctx.GeneratorApp = std::make_unique<KXP>();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(ctx.GeneratorApp->NewProject(QStringLiteral("p")));
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("SHOP.DB");
        TSchema s;
        // The field names are chosen for the name check below: a plain one, one with a space and
        // one that starts with a digit.
        s.Tables.append({QStringLiteral("orders"), {}, false, {}, {TSchemaField{QStringLiteral("id"), 3, QStringLiteral("INTEGER")},
                                                                 TSchemaField{QStringLiteral("unit price"), 5, QStringLiteral("REAL")},
                                                                 TSchemaField{QStringLiteral("2nd"), 3, QStringLiteral("INTEGER")}}});
        s.Tables.append({QStringLiteral("v_orders"), {}, true, QStringLiteral("SELECT id FROM orders"),
                         {TSchemaField{QStringLiteral("id"), 3, QStringLiteral("INTEGER")}}});
        QVERIFY(ctx.GeneratorApp->ApplySchema(c, s));
        ctx.GeneratorApp->AddReport(QStringLiteral("Sales"), QStringLiteral("orders"))->setTblReportType(QStringLiteral("summary"));
        // The form gets ctx and no object name, so the selection made here decides what it
        // describes. The same lookup has to find a table, a view and a report.
        QVERIFY(ctx.GeneratorApp->Database()->Tables()->Select(object));
        TfrmProperties form(ctx);
        // SQL and Error are set before Prepare, after which the tabs are counted. An empty string
        // adds no page: with both empty only "Variables" is left.
        form.SQL = sql;
        form.Error = error;
        form.Prepare();
        QStringList shown;
        for (int i = 0; i < form.Pages->count(); ++i)
            shown << form.Pages->tabText(i);
        QCOMPARE(shown, pages);
        QCOMPARE(form.windowTitle(), QStringLiteral("Properties - ") + object);
        QCOMPARE(!form.btnClose->isHidden(), close);
        const QList<TPropRow *> rows = form.vgVariables->EditorRows();
        QVERIFY(!rows.isEmpty());
        // The object itself comes first and its fields follow, so the row for "orders" precedes
        // id, unit price and 2nd.
        QCOMPARE(rows.first()->Caption, object);
        for (const TPropRow *r : rows)
            QVERIFY(r->ReadOnly());
        // The names the generated code gives the object and each field.
        if (object == QLatin1String("orders")) {
            QStringList vars;
            for (const TPropRow *r : rows)
                vars << r->Value().toString();
            // A space turns into an underscore and a leading digit gets one in front: "unit price"
            // gives unit_price and "2nd" gives _2nd.
            QCOMPARE(vars, (QStringList{"orders", "id", "unit_price", "_2nd"}));
        }
        form.resize(520, 360);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        // The last page is the SQL or Error page where there is one, otherwise "Variables", so the
        // picture shows what is particular to the row.
        form.Pages->setCurrentIndex(form.Pages->count() - 1);
        // The row's name becomes part of the file name with its spaces replaced: "view with SQL"
        // is saved as properties_view_with_SQL.png. The replacement does not touch the folder
        // part.
        QVERIFY(form.grab().save(dir + QStringLiteral("/properties_%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    }

    // Labels are stored joined by "|": a typed bar would split the label into two pages.
    void PageLabelTakesNoBar()
    {
        TfrmMultiPage pages;
        pages.AddPage(QStringLiteral("1"), QStringLiteral("Page 1"));
        pages.AddPage(QStringLiteral("2"), QStringLiteral("Details"));
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        QTreeWidget *tl = pages.tlCaption;
        // Row 1, column 1 is the label of the second page, "Details". The window has to be exposed
        // first so that the cell has a real rectangle to click.
        const QRect cell = tl->visualRect(tl->model()->index(1, 1));
        QTest::mouseClick(tl->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(tl->viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_VERIFY(tl->viewport()->findChild<QLineEdit *>());
        QLineEdit *editor = tl->viewport()->findChild<QLineEdit *>();
        // Selecting the old label makes the typed text replace it. The bar is dropped as it is
        // typed and the letters after it still arrive, hence "MainExtra".
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Main|Extra"));
        QCOMPARE(editor->text(), QStringLiteral("MainExtra"));
    }

    void MultiPageAndAutoFill()
    {
        TfrmMultiPage pages;
        pages.setWindowTitle(QStringLiteral("Multi-Page - orders"));
        pages.AddPage(QStringLiteral("1"), QStringLiteral("Page 1"));
        pages.AddPage(QStringLiteral("2"), QStringLiteral("Details"));
        // The label is changed in the tree itself, and Caption(1) at the end must return "More":
        // it counts pages from zero and reflects edits in the list.
        pages.tlCaption->topLevelItem(1)->setText(1, QStringLiteral("More"));
        // "Page" opens no editor however it is reached; "Caption" does.
        pages.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pages));
        QTreeWidget *tl = pages.tlCaption;
        const QRect pageCell = tl->visualRect(tl->model()->index(0, 0));
        QTest::mouseDClick(tl->viewport(), Qt::LeftButton, {}, pageCell.center());
        QVERIFY(!tl->findChild<QLineEdit *>());
        tl->setCurrentItem(tl->topLevelItem(0), 0);
        QTest::keyClick(tl, Qt::Key_F2);
        QVERIFY(!tl->findChild<QLineEdit *>());
        QCOMPARE(tl->topLevelItem(0)->text(0), QStringLiteral("1"));
        const QRect captionCell = tl->visualRect(tl->model()->index(0, 1));
        QTest::mouseDClick(tl->viewport(), Qt::LeftButton, {}, captionCell.center());
        QVERIFY(tl->findChild<QLineEdit *>());
        // Hidden again so that Execute can run it modally. The accept is queued first because
        // Execute blocks until the dialog is closed.
        pages.hide();
        QTimer::singleShot(0, &pages, &QDialog::accept);
        QVERIFY(pages.Execute());
        QCOMPARE(pages.Caption(1), QStringLiteral("More"));

        TfrmAutoFill fill;
        // The leading empty entry lets a target field have no source. It counts as an item, which
        // is why the row offers 3 choices at the end.
        fill.SetSourceItems({QString(), QStringLiteral("name"), QStringLiteral("city")});
        fill.SetColumnCaptions(QStringLiteral("Target Field (Table - orders)"), QStringLiteral("Source Field (Lookup Table - customers)"));
        fill.AddTarget(QStringLiteral("cust_name"), QStringLiteral("name"));
        fill.AddTarget(QStringLiteral("cust_city"), QString());
        QCOMPARE(fill.tlAutoFill->Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Target Field (Table - orders)"));
        QCOMPARE(fill.tlAutoFill->Model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Source Field (Lookup Table - customers)"));
        fill.tlAutoFill->Model()->PostValue(fill.tlAutoFill->Row(QStringLiteral("cust_city")), QStringLiteral("city"));
        QTimer::singleShot(0, &fill, &QDialog::reject);
        // Rejecting makes Execute return false but does not undo the posted value: Source still
        // gives "city". A caller has to look at the result of Execute before using the sources.
        QVERIFY(!fill.Execute());
        QCOMPARE(fill.Source(QStringLiteral("cust_city")), QStringLiteral("city"));
        QCOMPARE(fill.tlAutoFill->Row(QStringLiteral("cust_name"))->Items.size(), 3);
    }

    // Two target fields whose names differ only in letter case each keep their own source.
    void AutoFillTargetsDifferingInCase()
    {
        TfrmAutoFill fill;
        fill.SetSourceItems({QString(), QStringLiteral("Region Name"), QStringLiteral("code")});
        fill.AddTarget(QStringLiteral("Name"), QStringLiteral("Region Name"));
        fill.AddTarget(QStringLiteral("name"), QString());
        const QList<TPropRow *> rows = fill.tlAutoFill->EditorRows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1)->Name, QStringLiteral("name"));
        // The value is posted to the second row by its pointer, so the first must keep "Region
        // Name". "NAME" matches neither spelling and gives an empty source.
        fill.tlAutoFill->Model()->PostValue(rows.at(1), QStringLiteral("code"));
        QCOMPARE(fill.Source(QStringLiteral("Name")), QStringLiteral("Region Name"));
        QCOMPARE(fill.Source(QStringLiteral("name")), QStringLiteral("code"));
        QCOMPARE(fill.Source(QStringLiteral("NAME")), QString());
    }
};

VBX_TEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs_ui.moc"
