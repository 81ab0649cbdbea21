// Reports and charts in the main window over a real SQLite file: the report
// commands with their dialogs, the Charts tab with its inspector, dialogs and
// advanced options, and every report kind through save, reopen and the
// generation script.
#include "testmain.h"
#include "testmodal.h"
#include "testsupport_reports.h"
#include "../app/testsupport_mainform.h"
#include "app/Designer.h"
#include "core/CurrentObjects.h"
#include "designer/TableColumnEditors.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "reports/ChartDialogs.h"
#include "reports/ChartsPanel.h"
#include "reports/ReportDialogs.h"
#include "core/ReportKinds.h"
#include "widgets/ImageList.h"
#include <QDrag>
#include <QMimeData>
#include <QStyleOptionViewItem>
#include "widgets/PropertyGrid.h"
#include "widgets/WebColorDialog.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSplitter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTableWidget>
#include <QToolBar>
#include <QLabel>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

// Answers the next web colour picker as a user would: types Text into its box and
// presses Enter (an empty Text presses Escape). Shown tells whether one came up.
inline void AnswerWebPicker(const QString &Text, bool *Shown = nullptr)
{
    // Call this before the click that opens the picker. The picker blocks the caller in its own
    // modal event loop, and the timer goes on ticking inside that loop. It polls until a visible
    // picker turns up, so it belongs just before a click that is sure to open one.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Text, Shown] {
        // The cast gives null when no modal window is up or when the active one is another kind of
        // dialog. The tick then does nothing and the next one, 10 ms later, looks again.
        auto *form = qobject_cast<TWebColorForm *>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        // Stopped before any key goes out, so that an event loop started by those keys cannot
        // bring a second tick and a second answer. deleteLater puts off the destruction until this
        // handler has returned, which keeps the captured values usable in the lines below.
        timer->stop();
        timer->deleteLater();
        // Written through the caller's pointer from within the timer, so the flag has to live
        // until the picker has closed. The callers keep it as a local and test it right after the
        // click returns.
        if (Shown)
            *Shown = true;
        if (Text.isEmpty()) {
            QTest::keyClick(form, Qt::Key_Escape);
            return;
        }
        // setText replaces what the box held, so the picker's starting colour does not mix with
        // the answer.
        form->Edit1->setText(Text);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
    });
    timer->start();
}

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after each run; a slot with a matching _data function runs once per row of that table. Env lives
// as long as the test object and is shared by the tests, while Ctx and Form are rebuilt for each
// run. Tests usually add reports straight to the project, refresh the tree, select the report and
// then drive a dialog or the Charts tab.
class TestChartsUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Declared before Form because the form is built on a pointer to this context. Members are
    // destroyed in reverse order, so the form goes first here too, as it does in cleanup.
    std::unique_ptr<TAppContext> Ctx;
    std::unique_ptr<TMainForm> Form;

    // Valid only while Ctx exists, that is from init until the context is reset. The test that
    // closes its own window and context must not call this, nor Object, after that point.
    KXP &Lib() { return *Ctx->GeneratorApp; }
    // Gives null for a name the project does not have. The tests count on that to show that a
    // rename or a cancelled dialog left no report behind.
    KXPTable *Object(const QString &Name) { return Lib().Database()->Table(Name); }

    // Makes the named report the current object through the object tree.
    void SelectReport(const QString &Name)
    {
        // The node is there only once the tree has been filled, so a test that adds a report
        // directly calls BrowseData before this. A failed check returns from this helper and not
        // from the calling test, which runs on with the failure recorded.
        QStandardItem *node = Form->DbTree()->Model()->ObjectItem(DbTree::Reports, Name);
        QVERIFY2(node, qPrintable(Name));
        Form->TreeView1->setCurrentIndex(node->index());
        // The current table may follow the tree selection a little later, so this waits for it.
        // The pointer is tested first because there may be no current table yet. Commands such as
        // dxBarBtnEditReport work on that current table.
        QTRY_VERIFY(Form->Current()->GetCurrentTable() && Form->Current()->GetCurrentTable()->TblName() == Name);
    }

    // A summary report "Report1" on "sales".
    KXPTable *SummaryReport()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        // AddReportOn is used for every kind of report in these tests, so the kind is set by the
        // caller: "summary" here, "crosstab" elsewhere.
        r->setTblReportType(QStringLiteral("summary"));
        return r;
    }
    // The Charts tab of "Report1" shown, its first chart in the inspector.
    void ShowReportCharts(const QString &First = QStringLiteral("Chart1"))
    {
        // Charts have to be added to the report before this call. The tree is refreshed first,
        // since SelectReport looks the node up in it, and the tab is shown last, with the report
        // already current.
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        // Waiting for the name row shows that the chart has been loaded into the inspector. Row
        // and Post act on the loaded chart, so using them earlier could reach an empty inspector.
        // A report whose first chart is not "Chart1" passes that name in.
        QTRY_COMPARE(Form->Charts()->inspChart->Text(QStringLiteral("rChartName")), First);
    }

    // Takes the row's internal name, such as "rChartXFieldName", not the caption the user reads.
    TPropRow *Row(const char *Name) { return Form->Charts()->inspChart->Row(QString::fromLatin1(Name)); }
    // A value chosen in the inspector as the user would.
    void Post(const char *Name, const QString &Value) { Form->Charts()->inspChart->Model()->PostValue(Row(Name), Value); }

private slots:
    void init()
    {
        // Env outlives a single test, so settings, recorded messages and queued answers of the
        // previous one are cleared first. Without that, a leftover message would show up in the
        // next comparison of Texts().
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
        const QString file = Env.Dir.filePath(QStringLiteral("sales.db"));
        // The folder is kept between tests, so the previous sales.db is still there. SQLite
        // refuses to create a table that already exists, so the file is made anew.
        QFile::remove(file);
        QString error;
        // The columns cover the cases the dialogs tell apart: text (region), numbers (id, amount)
        // and a date (sold). "net=1,x" holds "=" and ",", which are the separators in lists such
        // as "region=16,amount=1", so a list that failed to protect its names would break on this
        // field.
        QVERIFY2(MakeSqliteFile(file, {QStringLiteral("CREATE TABLE sales (id INTEGER PRIMARY KEY, region VARCHAR(20), "
                                                      "\"net=1,x\" INTEGER, amount DECIMAL(10,2), sold DATE)")},
                                error),
                 qPrintable(error));
        // The order matters: the form needs the context, CreateMainForm sets up both, and the
        // project has to exist before the connection brings the sales table into it. The reports
        // in the tests are built on that table.
        Ctx = std::make_unique<TAppContext>();
        Form = std::make_unique<TMainForm>(Ctx.get());
        CreateMainForm(*Ctx, *Form, Env.Dir.path());
        Form->show();
        Form->Project()->NewProj();
        QVERIFY2(ConnectSqlite(*Ctx, *Form, QStringLiteral("sales"), file, error), qPrintable(error));
    }

    void cleanup()
    {
        // With the project marked unmodified, closing the form has no unsaved changes to ask
        // about. Both pointers are tested because init may have stopped early and because one test
        // resets Ctx itself.
        if (Ctx && Ctx->GeneratorApp)
            Ctx->GeneratorApp->SetModified(false);
        // The form holds a pointer to the context, so it is destroyed before it.
        Form.reset();
        Ctx.reset();
    }

    void commandsAreConnected()
    {
        // Two things have to agree for a command to count as connected: the form reports it as
        // available, and it is absent from the list of commands that are not yet available. A
        // command added to the form but left in that list fails here.
        for (const char *name : {"dxBarBtnAddReport", "dxBarBtnAddReportC", "dxBarBtnAddReportD", "dxBarBtnEditReport", "dxBarBtnReportSettings"}) {
            QVERIFY2(Form->IsCommandAvailable(QString::fromLatin1(name)), name);
            QVERIFY(!ShellRules::NotYetAvailableCommands().contains(QString::fromLatin1(name)));
        }
    }

    // One report goes through its life in the wizard: it is created, read back from its fields,
    // then edited, stripped of a field and renamed. After the creation and after the rename the
    // same places are checked, namely the project's object list, the tree and the tables grid.
    void summaryReportThroughTheWizard()
    {
        // With Report1 and Report3 present the new report is Report2.
        for (const char *name : {"Report1", "Report3"})
            AddReportOn(Lib(), QString::fromLatin1(name), QStringLiteral("sales"))->setTblReportType(QStringLiteral("summary"));
        Form->DbTree()->BrowseData();
        QString proposed;
        // The callback receives the wizard the command has prepared and takes the place of its
        // blocking run; the value returned says whether it was accepted. False works as Cancel. As
        // the cancelled dashboard further down shows, RunCommand can still return true after a
        // cancel, so a script that gives up early is caught by the checks after the call.
        Form->ExecuteReportWizard = [&](TfrmRptWiz &W) {
            proposed = W.ReportName;
            W.show();
            W.ChooseTable(QStringLiteral("sales"));
            W.SelectFields({QStringLiteral("region"), QStringLiteral("net=1,x"), QStringLiteral("amount")});
            W.ShowPage(TfrmRptWiz::pgGroup);
            // Level 1 is left blank on purpose. The wizard closes the gap when it stores the
            // levels, so the field chosen at level 2 ends up with FldGroupByLevel 1, as checked
            // below.
            W.edGpFld[1]->setCurrentIndex(W.edGpFld[1]->findText(QStringLiteral("net=1,x")));   // level 2 only
            // One click turns the default ascending order into descending, which is stored as
            // "DESC".
            W.btnGrpFldOrder[1]->click();
            W.chkGpFldSummary[1]->setChecked(true);
            W.ShowPage(TfrmRptWiz::pgSort);
            W.edSortField[0]->setCurrentIndex(W.edSortField[0]->findText(QStringLiteral("region")));
            W.ShowPage(TfrmRptWiz::pgSummary);
            // Three fields were selected and one of them, "net=1,x", became a group level, so two
            // rows are left: region in row 0 and amount in row 1. The cells ticked below rely on
            // that order.
            if (W.tlSummary->rowCount() != 2)
                return false;
            W.tlSummary->item(1, 1)->setCheckState(Qt::Checked);   // amount: Sum
            W.tlSummary->item(0, 5)->setCheckState(Qt::Checked);   // region: Count
            // Pictures are saved when VBX_SCREENSHOTS names a folder. They take no part in the
            // result of the test.
            if (const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS"); !shots.isEmpty())
                W.grab().save(shots + QStringLiteral("/report-wizard-summary.png"));
            W.ShowPage(TfrmRptWiz::pgGeneral);   // the lists survive every page rebuild
            W.ShowPage(TfrmRptWiz::pgGroup);
            // done() runs the dialog's own checks and may refuse to close. The return value is
            // therefore read from result() and not assumed, here and in the other callbacks that
            // end this way.
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReport")));
        QCOMPARE(proposed, QStringLiteral("Report2"));
        KXPTable *r = Object(QStringLiteral("Report2"));
        QVERIFY(r);
        QCOMPARE(r->TblReportType(), QStringLiteral("summary"));
        KXPField *net = r->Fields()->Item(QStringLiteral("net=1,x"));
        QCOMPARE(net->FldGroupByLevel(), 1);
        QCOMPARE(net->FldSortType(), QStringLiteral("DESC"));
        QVERIFY(net->FldGroupSummary());
        QCOMPARE(r->Fields()->Item(QStringLiteral("region"))->FldSortOrder(), 1);
        QVERIFY(r->Fields()->Item(QStringLiteral("region"))->FldSummaryCount());
        QVERIFY(r->Fields()->Item(QStringLiteral("amount"))->FldSummarySum());
        // "id" was not among the selected fields, so the wizard has to leave it out of the
        // report's list.
        QVERIFY(!r->Fields()->Item(QStringLiteral("id"))->FldList());
        // Kind 7 is what the project records for a summary report; the tests below expect 8 for a
        // crosstab and 9 for a dashboard. A new report has to appear in this list, in the tree and
        // in the tables grid alike.
        QCOMPARE(int(Ctx->ProjectObjects.Kind(QStringLiteral("Report2"))), 7);
        QVERIFY(Form->DbTree()->Model()->ObjectItem(DbTree::Reports, QStringLiteral("Report2")));
        QVERIFY(Form->Designer()->Tables()->Model()->FindObjectRow(QStringLiteral("Report2"), DbTree::Reports));

        // Editing: deselecting a field drops its settings; a taken name is refused.
        SelectReport(QStringLiteral("Report2"));
        Form->ExecuteReportWizard = [&](TfrmRptWiz &W) {
            // On an existing report the source table cannot be changed, so its combo is disabled,
            // and the three fields chosen at creation have to come back as the selection.
            if (W.edTableName->isEnabled() || W.SelectedFields.size() != 3)
                return false;
            W.show();
            W.DeselectFields({QStringLiteral("region")});
            // "report1" differs from the existing "Report1" only in case, which shows that names
            // are compared without regard to case. The refused done() leaves a message and a
            // result other than Accepted, and the same dialog goes on with another name.
            W.ReportName = QStringLiteral("report1");
            W.done(QDialog::Accepted);
            if (W.result() == QDialog::Accepted)
                return false;
            W.ReportName = QStringLiteral("Sales by net");
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnEditReport")));
        // The messages were cleared just before the command, so this also proves that the refusal
        // was the sole message and that the accepted second name raised none.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("\"report1\" already exists.")});
        QVERIFY(!Object(QStringLiteral("Report2")));
        r = Object(QStringLiteral("Sales by net"));
        QVERIFY(r);
        // Region had sort position 1 and a Count. Deselecting it resets both and takes it off the
        // list, so that no setting of an unlisted field stays behind.
        KXPField *region = r->Fields()->Item(QStringLiteral("region"));
        QVERIFY(!region->FldList() && region->FldSortOrder() == 0 && !region->FldSummaryCount());
        QVERIFY(Ctx->ProjectObjects.Contains(QStringLiteral("Sales by net")));
        QVERIFY(!Ctx->ProjectObjects.Contains(QStringLiteral("Report2")));
        QVERIFY(Form->DbTree()->Model()->ObjectItem(DbTree::Reports, QStringLiteral("Sales by net")));
        QVERIFY(Form->Designer()->Tables()->Model()->FindObjectRow(QStringLiteral("Sales by net"), DbTree::Reports));
    }

    // A field sorted descending, then made grouping level 1 without the sort page being
    // shown again: the level keeps the direction chosen for it and is no sort key.
    void groupingAFieldThatWasSorted()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        // Marks the fields as listed, so the wizard opens with region and amount already selected
        // and offers region as a level.
        for (const char *f : {"region", "amount"})
            r->Fields()->Item(QString::fromLatin1(f))->setFldList(true);
        r->Fields()->Item(QStringLiteral("region"))->setFldSortOrder(1);
        r->Fields()->Item(QStringLiteral("region"))->setFldSortType(QStringLiteral("DESC"));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->ExecuteReportWizard = [&](TfrmRptWiz &W) {
            W.show();
            // Mouse clicks and focus need a window that is really on screen. Giving up returns
            // false, the same as Cancel, and the checks after the command then fail.
            if (!QTest::qWaitForWindowExposed(&W))
                return false;
            QTabBar *tabs = W.pcWizard->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(TfrmRptWiz::pgGroup).center());
            if (W.pcWizard->currentIndex() != TfrmRptWiz::pgGroup)
                return false;
            QComboBox *level1 = W.edGpFld[0];
            level1->setFocus();
            // Each Down key moves the combo one entry. Counting up to count() ends the loop when
            // the entry is missing, and the test after the loop tells that case from success.
            for (int k = 0; k < level1->count() && level1->currentText() != QLatin1String("region"); ++k)
                QTest::keyClick(level1, Qt::Key_Down);
            // The level's button has to read "ascending" although region was sorted descending.
            // Grouping has its own direction and does not take over the one of the earlier sort.
            if (level1->currentText() != QLatin1String("region") || W.btnGrpFldOrder[0]->text() != QLatin1String("ascending"))
                return false;
            QTest::mouseClick(W.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnEditReport")));
        const KXPField *region = Object(QStringLiteral("Report1"))->Fields()->Item(QStringLiteral("region"));
        // Before the edit, region had sort order 1 and "DESC". Afterwards it is level 1 with the
        // direction shown on the level's button, and its sort order is 0, so the field no longer
        // counts as a sort key.
        QCOMPARE(region->FldGroupByLevel(), 1);
        QCOMPARE(region->FldSortType(), QStringLiteral("ASC"));
        QCOMPARE(region->FldSortOrder(), 0);
    }

    // Sorting a report through its Sort cell keeps the direction of its grouping
    // levels (summary) and of its row and column headings (crosstab).
    void sortingAReportKeepsItsHeadingDirections_data()
    {
        QTest::addColumn<bool>("crosstab");
        QTest::newRow("summary grouping level") << false;
        QTest::newRow("crosstab row and column") << true;
    }

    void sortingAReportKeepsItsHeadingDirections()
    {
        QFETCH(bool, crosstab);
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        if (crosstab) {
            r->setTblReportType(QStringLiteral("crosstab"));
            TCrosstabData d;
            d.TableName = QStringLiteral("sales");
            // The three values are the field, its order and a flag. Order 2 is descending, as with
            // the order buttons' glyphs, and it differs from the default 1, so a heading that fell
            // back to the default would be noticed.
            d.Rows[0] = {QStringLiteral("region"), 2, false};
            d.ColumnField = QStringLiteral("sold");
            d.ColumnOrder = 2;
            d.Interval = QStringLiteral("Year");
            d.IntervalEnabled = true;
            d.Values[0] = {QStringLiteral("amount"), QStringLiteral("SUM")};
            // Spreads the settings over the report and its fields; ReadCrosstabReport collects
            // them again at the end of the test. Comparing what is read back checks the stored
            // form and not this local copy.
            WriteCrosstabReport(*r, d);
            for (const auto &f : *r->Fields())
                f->setFldList(true);
        } else {
            r->setTblReportType(QStringLiteral("summary"));
            TSummaryReportData d;
            d.TableName = QStringLiteral("sales");
            d.Selected = {{QStringLiteral("region"), 202}, {QStringLiteral("id"), 3}};
            // The group list is one text of name=code pairs. The code comes from the same function
            // the application uses, so the text expected at the end can be compared with it
            // directly.
            d.GroupFields = JoinNameValueList({{QStringLiteral("region"), GetReportSortCode(true, true)}});
            WriteSummaryReport(*r, d);
        }
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        // The user picks "id" descending as the sort and clicks OK.
        bool answered = false;
        // The hook is called as the wizard is shown. The zero timer puts the clicks off until the
        // wizard's own event loop runs, because OK pressed earlier would come before there is a
        // loop to end. With W as its context the timer is dropped if the wizard goes away first.
        Form->OnSortWizardShown = [&](TfrmRptWiz &W) {
            QTimer::singleShot(0, &W, [&W, &answered] {
                QComboBox *first = W.edSortField[0];
                first->setFocus();
                for (int k = 0; k < first->count() && first->currentText() != QLatin1String("id"); ++k)
                    QTest::keyClick(first, Qt::Key_Down);
                // Noted before OK closes the wizard and tested after the call. A check macro
                // inside the lambda would only leave the lambda.
                answered = first->currentText() == QLatin1String("id");
                QTest::mouseClick(W.btnSortFieldOrder[0], Qt::LeftButton);
                QTest::mouseClick(W.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
        };
        // Calls the Sort cell's button handler directly. It works on the current report, which is
        // why Report1 was selected first, and it returns after the wizard has closed, so the
        // checks can follow at once.
        Form->Designer()->TableEditors()->colTableSortPropertiesButtonClick();
        // The hook captures the local flag by reference, so it is taken out while that local still
        // exists.
        Form->OnSortWizardShown = nullptr;
        QVERIFY(answered);
        const KXPField *id = r->Fields()->Item(QStringLiteral("id"));
        QCOMPARE(id->FldSortOrder(), 1);
        QCOMPARE(id->FldSortType(), QStringLiteral("DESC"));
        if (crosstab) {
            // Region and sold were both descending before the sort. Making "id" the sort key must
            // leave both orders at 2, although the sort rewrites field settings in the same
            // report.
            const TCrosstabData back = ReadCrosstabReport(*r);
            QCOMPARE(back.Rows[0].Field, QStringLiteral("region"));
            QCOMPARE(back.Rows[0].Order, 2);
            QCOMPARE(back.ColumnField, QStringLiteral("sold"));
            QCOMPARE(back.ColumnOrder, 2);
        } else {
            // 513 is the code that GetReportSortCode(true, true) put in. Getting the same number
            // back shows that the level's settings came through the sort unchanged.
            QCOMPARE(ReadSummaryReport(*r).GroupFields, QStringLiteral("region=513"));
        }
    }

    // A double click on the report's node opens its editor; one on a folder, after
    // the report was picked, does not.
    void doubleClickEditsOnlyAReportNode()
    {
        AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"))->setTblReportType(QStringLiteral("summary"));
        Form->DbTree()->BrowseData();
        Form->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form.get()));
        SelectReport(QStringLiteral("Report1"));
        int opened = 0;
        // Counts the openings and returns false, so the wizard is cancelled and the report stays
        // as it is for the second double click.
        Form->ExecuteReportWizard = [&](TfrmRptWiz &) {
            ++opened;
            return false;
        };
        const QStandardItem *report = Form->DbTree()->Model()->ObjectItem(DbTree::Reports, QStringLiteral("Report1"));
        QVERIFY(report && report->parent());
        // The row is scrolled into view before its rectangle is taken, since an item outside the
        // viewport has no rectangle to click in.
        const auto doubleClick = [this](const QModelIndex &Index) {
            Form->TreeView1->scrollTo(Index);
            // A double click as the system sends it: a click, then the double click.
            const QPoint at = Form->TreeView1->visualRect(Index).center();
            QTest::mouseClick(Form->TreeView1->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(Form->TreeView1->viewport(), Qt::LeftButton, {}, at);
        };
        // The folder's double click leaves Report1 as the current table, which the next check
        // confirms. A handler that looked only at the current table would open the editor here, so
        // the node that was clicked has to be considered too.
        doubleClick(report->parent()->index());
        QCOMPARE(opened, 0);
        QCOMPARE(Form->Current()->GetCurrentTable()->TblName(), QStringLiteral("Report1"));
        // A double click on a folder also toggles its expansion in a Qt tree view. The folder is
        // opened again so that the report's node is visible for the second part.
        Form->TreeView1->expand(report->parent()->index());
        doubleClick(report->index());
        QCOMPARE(opened, 1);
    }

    // The wizard's field lists: dragging between and inside the lists, Ctrl+Up and
    // Ctrl+Down, the multi-item drag cursor; the order buttons' glyphs; inactive
    // Sum..Max boxes for a text field.
    void summaryWizardListsButtonsAndSummaryGrid()
    {
        // The wizard is built directly, without a command, and ends with reject(). The test sees
        // the dialog's own state and stores nothing in the project.
        TfrmRptWiz W(*Ctx, *Form->Current(), nullptr);
        W.ReportName = QStringLiteral("Report1");
        W.TableList = Ctx->ProjectObjects.Names();
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        W.ChooseTable(QStringLiteral("sales"));
        const auto texts = [](QListWidget *L) {
            QStringList t;
            for (int i = 0; i < L->count(); ++i)
                t << L->item(i)->text();
            return t;
        };
        // value(0) gives null when no item has the text, instead of reading past the end of an
        // empty list.
        const auto item = [](QListWidget *L, const char *Text) { return L->findItems(QString::fromLatin1(Text), Qt::MatchExactly).value(0); };
        QCOMPARE(texts(W.SrcList), (QStringList{"id", "region", "net=1,x", "amount", "sold"}));

        // Ctrl+Down and Ctrl+Up move the focused item of the available list.
        W.SrcList->setFocus();
        W.SrcList->setCurrentItem(item(W.SrcList, "id"));
        QTest::keyClick(W.SrcList, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(texts(W.SrcList), (QStringList{"region", "id", "net=1,x", "amount", "sold"}));
        QCOMPARE(W.SrcList->currentItem()->text(), QStringLiteral("id"));
        // From position 1 the item goes down to 2, then up to 1 and up to 0. One more Ctrl+Up has
        // nowhere to go and must leave the list as it is, back in its first order.
        QTest::keyClick(W.SrcList, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(W.SrcList, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(W.SrcList, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(W.SrcList, Qt::Key_Up, Qt::ControlModifier);   // the first stays first
        QCOMPARE(texts(W.SrcList), (QStringList{"id", "region", "net=1,x", "amount", "sold"}));

        // Drops carry the list's own drag data, as a drag started by the mouse does.
        const auto drop = [](QListWidget *From, QListWidget *To, const QPoint &At) {
            // The three events keep only a pointer to this data, so it has to outlive them. Enter,
            // move and drop are sent in the order Qt delivers them, to the viewport, where item
            // views handle drops. No QDrag is running, so the events have no source widget and the
            // lists must recognise the drag by its data.
            std::unique_ptr<QMimeData> data(From->model()->mimeData(From->selectionModel()->selectedIndexes()));
            QDragEnterEvent enter(At, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(To->viewport(), &enter);
            if (!enter.isAccepted())
                return false;
            QDragMoveEvent move(At, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(To->viewport(), &move);
            QDropEvent dropped(At, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(To->viewport(), &dropped);
            return dropped.isAccepted();
        };
        // The drag starts from a mouse press on an item of the list.
        QTest::mouseClick(W.SrcList->viewport(), Qt::LeftButton, {}, W.SrcList->visualItemRect(item(W.SrcList, "sold")).center());
        QCOMPARE(W.SrcList->selectedItems().size(), 1);
        // Inside one list the dragged item goes to the drop position.
        QVERIFY(drop(W.SrcList, W.SrcList, W.SrcList->visualItemRect(item(W.SrcList, "region")).topLeft() + QPoint(4, 1)));
        QCOMPARE(texts(W.SrcList), (QStringList{"id", "sold", "region", "net=1,x", "amount"}));
        // Several items dragged: the multi-item cursor; a single one keeps the usual one.
        QTest::mouseClick(W.SrcList->viewport(), Qt::LeftButton, {}, W.SrcList->visualItemRect(item(W.SrcList, "region")).center());
        // MakeDrag prepares the drag without starting it, so its cursor can be looked at without
        // entering the system's drag loop. A null pixmap means that Qt's usual cursor is used.
        std::unique_ptr<QDrag> one(W.SrcList->MakeDrag());
        QVERIFY(one && one->dragCursor(Qt::MoveAction).isNull());
        // The Ctrl click adds "amount" to the selection made by the plain click on "region", so
        // that two items are dragged.
        QTest::mouseClick(W.SrcList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          W.SrcList->visualItemRect(item(W.SrcList, "amount")).center());
        QCOMPARE(W.SrcList->selectedItems().size(), 2);
        std::unique_ptr<QDrag> two(W.SrcList->MakeDrag());
        QVERIFY(two && !two->dragCursor(Qt::MoveAction).isNull());
        // Dropped on the other list: the same as ">", appended in list order.
        QVERIFY(drop(W.SrcList, W.DstList, QPoint(5, 5)));
        QCOMPARE(texts(W.DstList), (QStringList{"region", "amount"}));
        QCOMPARE(texts(W.SrcList), (QStringList{"id", "sold", "net=1,x"}));
        // And back: the same as "<".
        W.DstList->setCurrentItem(item(W.DstList, "amount"));
        QVERIFY(drop(W.DstList, W.SrcList, QPoint(5, 5)));
        QCOMPARE(texts(W.SrcList), (QStringList{"id", "sold", "net=1,x", "amount"}));
        QCOMPARE(texts(W.DstList), QStringList{"region"});
        // Puts amount back among the chosen fields. The summary grid at the end needs both a text
        // field and a number field.
        W.SelectFields({QStringLiteral("amount")});

        // Order buttons show their glyphs.
        W.ShowPage(TfrmRptWiz::pgGroup);
        QToolButton *order = W.btnGrpFldOrder[0];
        QVERIFY(!order->icon().isNull());
        // Icons are compared by cacheKey, which copies of one QIcon share. That works as long as
        // SortOrderGlyph hands out the same icon on each call for an order, 1 being ascending and
        // 2 descending.
        QCOMPARE(order->icon().cacheKey(), SortOrderGlyph(1).cacheKey());
        QTest::mouseClick(order, Qt::LeftButton);
        QCOMPARE(order->text(), QStringLiteral("descending"));
        QCOMPARE(order->icon().cacheKey(), SortOrderGlyph(2).cacheKey());
        QTest::mouseClick(order, Qt::LeftButton);
        QCOMPARE(order->text(), QStringLiteral("ascending"));
        QTest::mouseClick(order, Qt::LeftButton);
        QVERIFY(SortOrderGlyph(1).cacheKey() != SortOrderGlyph(2).cacheKey());
        // The sort button was not touched, so it still shows the ascending glyph. The clicks on
        // the group button must not reach the buttons of the sort page.
        QCOMPARE(W.btnSortFieldOrder[5]->icon().cacheKey(), SortOrderGlyph(1).cacheKey());

        // Summary grid: a text field shows Sum..Max as inactive boxes; clicks change nothing.
        W.ShowPage(TfrmRptWiz::pgSummary);
        QCOMPARE(W.tlSummary->rowCount(), 2);
        QCOMPARE(W.tlSummary->item(0, 0)->text(), QStringLiteral("region"));
        // A click toggles a check box only inside the box itself, so its place in the cell is
        // asked from the style. HasCheckIndicator has to be set, otherwise the style reserves no
        // room for a box and the rectangle is of no use.
        const auto clickBox = [&](int Row, int Column) {
            const QModelIndex i = W.tlSummary->model()->index(Row, Column);
            QStyleOptionViewItem opt;
            opt.initFrom(W.tlSummary->viewport());
            opt.rect = W.tlSummary->visualRect(i);
            opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect box = W.tlSummary->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, W.tlSummary);
            QTest::mouseClick(W.tlSummary->viewport(), Qt::LeftButton, {}, box.center());
        };
        // Columns 1 to 4 are Sum to Max. A valid check state means that a box is drawn, and the
        // missing enabled flag makes it inactive, so the click must change neither the cell nor
        // the collected SummaryFields.
        for (int c = 1; c <= 4; ++c) {
            QTableWidgetItem *cell = W.tlSummary->item(0, c);
            QVERIFY2(cell->data(Qt::CheckStateRole).isValid(), "a box is shown");
            QVERIFY(!(cell->flags() & Qt::ItemIsEnabled));
            clickBox(0, c);
            QCOMPARE(cell->checkState(), Qt::Unchecked);
        }
        QVERIFY(W.SummaryFields.isEmpty());
        clickBox(0, 5);   // Count of the text field
        clickBox(1, 1);   // Sum of amount
        QCOMPARE(W.tlSummary->item(0, 5)->checkState(), Qt::Checked);
        // The list holds one number per field: Count in column 5 gives 16 for region and Sum in
        // column 1 gives 1 for amount. Clicking the boxes has to update this text at once, before
        // any page change or OK.
        QCOMPARE(W.SummaryFields, QStringLiteral("region=16,amount=1"));
        W.reject();
    }

    // Del clears a crosstab summary combo; the dashboard's Item column shows each
    // entry's image, and Del clears Item, Width and Height.
    void crosstabAndDashboardKeysAndImages()
    {
        TfrmCrosstab X(*Ctx, *Form->Current(), nullptr);
        X.show();
        QVERIFY(QTest::qWaitForWindowExposed(&X));
        X.SetTableName(QStringLiteral("sales"));
        // The first argument says which part of the crosstab is meant: 0 a row heading, 1 the
        // column heading, 2 a value. The second is the slot within that part, counted from 0.
        X.ChooseField(2, 0, QStringLiteral("amount"));
        X.pcCrosstab->setCurrentIndex(X.pcCrosstab->count() - 1);
        // Choosing a value field fills in a summary function by itself, so there is something for
        // Del to clear.
        QVERIFY(X.cbSummaryValue[0]->currentIndex() >= 0);
        X.cbSummaryValue[0]->setFocus();
        QTest::keyClick(X.cbSummaryValue[0], Qt::Key_Delete);
        QCOMPARE(X.cbSummaryValue[0]->currentText(), QString());
        // Data() is what the dialog would store, so the cleared combo has to show there as well
        // and not just on screen.
        QCOMPARE(X.Data().Values[0].Function, QString());
        QCOMPARE(X.btnColOrder->icon().cacheKey(), SortOrderGlyph(1).cacheKey());
        QTest::mouseClick(X.btnRowOrder[0], Qt::LeftButton);
        QCOMPARE(X.btnRowOrder[0]->icon().cacheKey(), SortOrderGlyph(2).cacheKey());
        QCOMPARE(X.btnRowOrder[0]->text(), QStringLiteral("Descending"));
        // "Interval", label and list, is offered only for a date column.
        X.ChooseField(1, 0, QStringLiteral("region"));
        QVERIFY(!X.cbInterval->isEnabled());
        QVERIFY(!X.lbInterval->isEnabled());
        X.ChooseField(1, 0, QStringLiteral("sold"));
        QVERIFY(X.cbInterval->isEnabled());
        QVERIFY(X.lbInterval->isEnabled());
        X.reject();

        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        r->setTblGen(true);
        r->setTblShowReport(true);
        QVERIFY(Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1")));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        bool checked = false;
        // The script returns false on every path, so no dashboard is created. Its outcome travels
        // in "checked", which starts as false; an early return therefore fails the test.
        Form->ExecuteDashboard = [&](TfrmDashboard &W) {
            W.show();
            if (!QTest::qWaitForWindowExposed(&W) || W.gDashboard->rowCount() < 1)
                return false;
            // A dashboard row consists of cell widgets: a combo for the item in column 0 and line
            // edits for width and height in columns 1 and 2.
            auto *item = qobject_cast<QComboBox *>(W.gDashboard->cellWidget(0, 0));
            auto *width = qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(0, 1));
            auto *height = qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(0, 2));
            // A report is listed by its name and a chart as report, "|" and chart name. findText
            // gives -1 for an entry that is not offered.
            const int report = item->findText(QStringLiteral("Report1")), chart = item->findText(QStringLiteral("Report1|Chart1"));
            if (report < 0 || chart < 0)
                return false;
            // The report's entry has the image of its kind, the chart's entry the chart image, and
            // the blank first entry no image.
            if (item->itemIcon(report).cacheKey() != ImageListIcon(GetReportImageIndex(*r)).cacheKey()
                || item->itemIcon(chart).cacheKey() != ImageListIcon(Images::Chart).cacheKey() || !item->itemIcon(0).isNull())
                return false;
            // The row is filled first, so that Del has something to remove in each of its three
            // cells. Rows() then reads the cells again, which shows that the cleared state is what
            // would be stored.
            W.SetRow(0, QStringLiteral("Report1"), QStringLiteral("300"), QStringLiteral("200"));
            item->setFocus();
            QTest::keyClick(item, Qt::Key_Delete);
            width->setFocus();
            QTest::keyClick(width, Qt::Key_Delete);
            height->setFocus();
            QTest::keyClick(height, Qt::Key_Delete);
            const TDashboardRow row = W.Rows().at(0);
            checked = row.Item.isEmpty() && row.Width.isEmpty() && row.Height.isEmpty();
            return false;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReportD")));
        QVERIFY(checked);
    }

    // The steps build on one another: the crosstab made first is edited, gets a chart, is placed
    // on a dashboard, and the project with both is then saved, opened again and written out as a
    // script. A change to an early step alters the texts expected later on.
    void crosstabAndDashboard()
    {
        Form->ExecuteCrosstab = [&](TfrmCrosstab &W) {
            W.show();
            W.SetTableName(QStringLiteral("sales"));
            W.ChooseField(1, 0, QStringLiteral("sold"));
            // A date field as the column heading brings up the interval with "Quarter" as its
            // default and enables the year filter.
            if (W.cbInterval->currentText() != QLatin1String("Quarter") || !W.chkYearSelect->isEnabled())
                return false;
            W.ChooseField(0, 0, QStringLiteral("sold"));   // refused: it is the column field
            if (!W.cbRow[0]->currentText().isEmpty())
                return false;
            // The row field goes into the third slot with the first two empty. Rows are closed up
            // when stored, so region becomes row 1. Values are treated differently: slots 1 and 3
            // stay apart, which gives "SUM||COUNT" with an empty place for slot 2.
            W.ChooseField(0, 2, QStringLiteral("region"));
            W.ChooseField(2, 0, QStringLiteral("amount"));
            W.ChooseField(2, 2, QStringLiteral("region"));   // refused: a row field
            W.ChooseField(2, 2, QStringLiteral("net=1,x"));
            // Slot 3 gets a function other than the default, so the stored text shows whether each
            // function stays with its own slot.
            W.cbSummaryValue[2]->setCurrentText(QStringLiteral("COUNT"));
            W.chkGrandSummary->setChecked(true);
            if (const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS"); !shots.isEmpty()) {
                W.pcCrosstab->setCurrentIndex(3);
                W.grab().save(shots + QStringLiteral("/crosstab-values.png"));
            }
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReportC")));
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("The field \"sold\" has already been selected as column heading."),
                                                   QStringLiteral("The field \"region\" has already been selected as row heading.")}));
        KXPTable *x = Object(QStringLiteral("Crosstab1"));
        QVERIFY(x);
        QCOMPARE(x->Fields()->Item(QStringLiteral("region"))->FldCrosstabRow(), 1);
        // The interval is stored as a short code: "q" for Quarter here, "m" for Month in a later
        // test.
        QCOMPARE(x->Fields()->Item(QStringLiteral("sold"))->FldCrosstabColumnDateType(), QStringLiteral("q"));
        QCOMPARE(x->TblCrosstabSummaries(), QStringLiteral("SUM||COUNT"));
        QVERIFY(x->TblRptShowGrandTotal());
        QCOMPARE(int(Ctx->ProjectObjects.Kind(QStringLiteral("Crosstab1"))), 8);

        // Editing reads slots 1 and 3 back with their own functions.
        SelectReport(QStringLiteral("Crosstab1"));
        QStringList seen;
        Form->ExecuteCrosstab = [&](TfrmCrosstab &W) {
            W.show();
            seen << W.cbValue[0]->currentText() + QLatin1Char(':') + W.cbSummaryValue[0]->currentText()
                 << W.cbValue[2]->currentText() + QLatin1Char(':') + W.cbSummaryValue[2]->currentText();
            // Changing slot 1 must keep the empty place of slot 2, so "SUM||COUNT" becomes
            // "AVG||COUNT". Closing the gap would pair COUNT with the wrong value field.
            W.cbSummaryValue[0]->setCurrentText(QStringLiteral("AVG"));
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnEditReport")));
        QCOMPARE(seen, (QStringList{QStringLiteral("amount:SUM"), QStringLiteral("net=1,x:COUNT")}));
        QCOMPARE(x->TblCrosstabSummaries(), QStringLiteral("AVG||COUNT"));

        // A dashboard with rows 1 and 3 filled gets Item1 and Item2.
        QVERIFY(Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Crosstab1")));
        Form->ExecuteDashboard = [&](TfrmDashboard &W) {
            W.show();
            // The list offers a blank entry, the crosstab and its chart. The table "sales" is not
            // offered.
            if (W.Choices() != QStringList{QString(), QStringLiteral("Crosstab1"), QStringLiteral("Crosstab1|Chart1")})
                return false;
            // The rows are filled before the cancel, so the check that follows shows that entered
            // data is dropped and that no Dashboard1 comes into being.
            W.SetRow(0, QStringLiteral("Crosstab1"), QStringLiteral("400"), QString());
            W.SetRow(1, QString(), QStringLiteral("1"), QStringLiteral("1"));
            W.gDashboard->setRowCount(3);
            return false;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReportD")));   // cancelled: nothing added
        QVERIFY(!Object(QStringLiteral("Dashboard1")));
        Form->ExecuteDashboard = [&](TfrmDashboard &W) {
            W.show();
            W.SetRow(0, QStringLiteral("Crosstab1"), QStringLiteral("400"), QString());
            W.SetRow(1, QStringLiteral("Crosstab1|Chart1"), QString(), QStringLiteral("250"));
            // insertRow moves the chart's row down to index 2 and creates no cell widgets, so the
            // three the dialog expects are put in by hand; the grid takes ownership of them. The
            // empty row is skipped at OK, and the filled ones are numbered without a gap as Item1
            // and Item2.
            W.gDashboard->insertRow(1);   // an empty row between them
            W.gDashboard->setCellWidget(1, 0, new QComboBox(W.gDashboard));
            W.gDashboard->setCellWidget(1, 1, new QLineEdit(W.gDashboard));
            W.gDashboard->setCellWidget(1, 2, new QLineEdit(W.gDashboard));
            if (const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS"); !shots.isEmpty())
                W.grab().save(shots + QStringLiteral("/dashboard.png"));
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReportD")));
        KXPTable *d = Object(QStringLiteral("Dashboard1"));
        QVERIFY(d);
        QCOMPARE(d->TblDashboardType(), QStringLiteral("vertical"));
        QCOMPARE(d->DashboardItemCount(), 2);
        // The parts are the item's name, its type, the report, the chart, the width and the
        // height. An empty size cell is stored as 0, so "400" with no height gives 400 and 0.
        QCOMPARE(*d->GetDashboardItem(1), (KXPDashboardItem{QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("Crosstab1"), QString(), 400, 0}));
        QCOMPARE(*d->GetDashboardItem(2), (KXPDashboardItem{QStringLiteral("Item2"), QStringLiteral("Chart"), QStringLiteral("Crosstab1"), QStringLiteral("Chart1"), 0, 250}));
        QCOMPARE(int(Ctx->ProjectObjects.Kind(QStringLiteral("Dashboard1"))), 9);

        // Editing offers at least as many rows as items and warns before dropping one.
        QVERIFY(d->AddDashboardItem(QStringLiteral("Item3"), QStringLiteral("Table"), QStringLiteral("Gone"), QString(), 1, 1));
        SelectReport(QStringLiteral("Dashboard1"));
        int rows = 0;
        Form->ExecuteDashboard = [&](TfrmDashboard &W) {
            W.show();
            rows = W.gDashboard->rowCount();
            W.SetRow(2, QString(), QString(), QString());
            // The answer is queued before done(), because the question comes up and is answered
            // within that call. With No the dialog stays open and unaccepted; with Yes the cleared
            // third row is dropped, which leaves two items after two questions.
            Env.Dialogs.Answer(mrNo);
            W.done(QDialog::Accepted);
            if (W.result() == QDialog::Accepted)
                return false;
            Env.Dialogs.Answer(mrYes);
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        Env.Dialogs.Clear();
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnEditReport")));
        QCOMPARE(rows, 3);
        QCOMPARE(Env.Dialogs.Texts().size(), 2);
        QCOMPARE(d->DashboardItemCount(), 2);

        // Every kind survives save, reopen and the generation script.
        const QString file = Env.Dir.filePath(QStringLiteral("kinds.kxz"));
        QVERIFY2(Lib().SaveProject(file, true), qPrintable(Lib().LastError));
        // A second, separate library object opens the file, so the values compared below come from
        // disk and not from the objects still in memory.
        KXP other;
        other.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY2(other.OpenProject(file, false), qPrintable(other.LastError));
        QCOMPARE(other.Database()->Table(QStringLiteral("Crosstab1"))->TblCrosstabSummaries(), QStringLiteral("AVG||COUNT"));
        QCOMPARE(other.Database()->Table(QStringLiteral("Dashboard1"))->DashboardItemCount(), 2);
        other.Project()->setDestinationFolder(Env.Dir.filePath(QStringLiteral("web/")));
        other.Project()->setTemplateFile(Env.Dir.filePath(QStringLiteral("t.zip")));
        const QString script = other.WriteGenerationScript();
        QVERIFY2(!script.isEmpty(), qPrintable(other.LastError));
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList kinds;
        // The script is a JSON document with a "tables" array. Entries of a type other than
        // REPORT, such as the sales table, are passed over, and for the rest the name and the
        // report type are collected in the order they were written.
        for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("tables")).toArray())
            if (v[QStringLiteral("type")].toString() == QLatin1String("REPORT"))
                kinds << v[QStringLiteral("name")].toString() + QLatin1Char('=') + v[QStringLiteral("reportType")].toString();
        // Closed before it is removed, because Windows does not delete a file that is still open.
        f.close();
        QFile::remove(script);
        QCOMPARE(kinds, (QStringList{QStringLiteral("Crosstab1=crosstab"), QStringLiteral("Dashboard1=dashboard")}));
    }

    // A width or height with more digits than a whole number holds is refused with a
    // message and the dialog stays open; it is not stored as 0.
    void dashboardSizeTooBigIsRefused()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        r->setTblGen(true);
        r->setTblShowReport(true);
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        // The state is recorded here and compared after the command. The check macros return
        // without a value, so they cannot stand in a callback that returns bool. The zeroed array
        // has Open false, so a script that ended early fails on the first check.
        struct {
            int Column;
            bool Open;
            QWidget *Focused;
            QLineEdit *Cell;
        } refused[2] = {};
        Form->ExecuteDashboard = [&](TfrmDashboard &W) {
            W.show();
            if (!QTest::qWaitForWindowExposed(&W) || W.gDashboard->rowCount() < 1)
                return false;
            auto *item = qobject_cast<QComboBox *>(W.gDashboard->cellWidget(0, 0));
            item->setFocus();
            // One Down key moves from the blank first entry to Report1, the item expected in the
            // stored dashboard.
            QTest::keyClick(item, Qt::Key_Down);
            // The first pass puts the long number in the width and 300 in the height, the second
            // pass swaps them. 12345678901 is above 2147483647, the largest 32-bit integer,
            // although it consists of digits only. Both cells are typed anew in each pass, so just
            // one of them is wrong at a time.
            for (int column = 1; column <= 2; ++column) {
                auto *width = qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(0, 1));
                auto *height = qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(0, 2));
                for (QLineEdit *e : {width, height}) {
                    e->setFocus();
                    e->selectAll();
                    QTest::keyClicks(e, e == (column == 1 ? width : height) ? QStringLiteral("12345678901") : QStringLiteral("300"));
                }
                W.done(QDialog::Accepted);
                // Taken right after the refused OK: the dialog must still be visible and not
                // accepted, and the focus must be in the cell with the bad number so that the user
                // can correct it there.
                refused[column - 1] = {column, W.isVisible() && W.result() != QDialog::Accepted, W.focusWidget(),
                                       column == 1 ? width : height};
            }
            // Both cells get a valid size in the same dialog, and OK then goes through. The stored
            // 640 and 640 show that the refused numbers left nothing behind.
            for (QLineEdit *e : {qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(0, 1)), qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(0, 2))}) {
                e->setFocus();
                e->selectAll();
                QTest::keyClicks(e, QStringLiteral("640"));
            }
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReportD")));
        for (const auto &k : refused) {
            QVERIFY2(k.Open, qPrintable(QString::number(k.Column)));
            QCOMPARE(k.Focused, static_cast<QWidget *>(k.Cell));
        }
        // One message per refused pass, with the same text for width and height, and none for the
        // final OK.
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("'12345678901' is not a valid integer value"),
                                                   QStringLiteral("'12345678901' is not a valid integer value")}));
        const KXPTable *d = Object(QStringLiteral("Dashboard1"));
        QVERIFY(d);
        QCOMPARE(d->DashboardItemCount(), 1);
        QCOMPARE(*d->GetDashboardItem(1), (KXPDashboardItem{QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("Report1"), QString(), 640, 640}));
    }

    // A crosstab whose source object now has an error (or is gone) is edited with the
    // types of the fields it chose: its date interval, year filter and totals are kept.
    void crosstabOnSourceWithErrorKeepsItsChoices_data()
    {
        QTest::addColumn<bool>("gone");
        QTest::newRow("source with an error") << false;
        QTest::newRow("source removed") << true;
    }

    void crosstabOnSourceWithErrorKeepsItsChoices()
    {
        QFETCH(bool, gone);
        KXPTable *x = AddReportOn(Lib(), QStringLiteral("Crosstab1"), QStringLiteral("sales"));
        x->setTblReportType(QStringLiteral("crosstab"));
        TCrosstabData data;
        data.TableName = QStringLiteral("sales");
        data.Rows[0] = {QStringLiteral("region"), 1, false};
        data.ColumnField = QStringLiteral("sold");
        // The interval, the year filter and the sums differ from an empty setting. If the dialog
        // lost the type of "sold", it would treat the field as no date and drop them on OK.
        data.Interval = QStringLiteral("Month");
        data.IntervalEnabled = true;
        data.YearSelect = true;
        data.Values[0] = {QStringLiteral("amount"), QStringLiteral("MAX")};
        data.RowSums = data.GrandSummary = true;
        WriteCrosstabReport(*x, data);
        // Both rows of the table leave the crosstab without a usable source, once because the
        // object is gone and once because it carries an error. The dialog then has to work from
        // what the crosstab's own fields say.
        if (gone)
            QVERIFY(Lib().Project()->RemoveTable(QStringLiteral("sales")));
        else
            Object(QStringLiteral("sales"))->setTblError(QStringLiteral("no such table: sales"));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Crosstab1"));
        bool shown = false;
        Form->ExecuteCrosstab = [&](TfrmCrosstab &W) {
            W.show();
            // The year filter is enabled only for a date column, so this also shows that the type
            // of "sold" is known. It is read before OK, while the dialog still shows what it
            // loaded.
            shown = W.chkYearSelect->isEnabled() && W.chkYearSelect->isChecked() && W.chkGrandSummary->isEnabled();
            // OK is pressed with nothing changed, so what is stored afterwards is what the dialog
            // read and wrote back.
            QTest::mouseClick(W.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnEditReport")));
        QVERIFY(shown);
        const KXPField *sold = x->Fields()->Item(QStringLiteral("sold"));
        QCOMPARE(sold->FldCrosstabColumn(), 1);
        QCOMPARE(sold->FldCrosstabColumnDateType(), QStringLiteral("m"));
        QVERIFY(sold->FldCrosstabYearSelect());
        QVERIFY(x->TblRowSum());
        QVERIFY(x->TblRptShowGrandTotal());
    }

    // A report whose name holds "|" is stored as that report, and its chart as a chart of
    // that report, not split at the first "|" into another object and chart.
    void dashboardItemOfReportNamedWithBar()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Sales | 2024"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        r->setTblGen(true);
        r->setTblShowReport(true);
        // The chart is listed as "Sales | 2024|Chart1". Cut at the first bar, that would give
        // "Sales " and " 2024|Chart1", neither of which exists; the right parts are "Sales | 2024"
        // and "Chart1".
        QVERIFY(Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Sales | 2024")));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Sales | 2024"));
        Form->ExecuteDashboard = [&](TfrmDashboard &W) {
            W.show();
            if (!QTest::qWaitForWindowExposed(&W) || W.gDashboard->rowCount() < 2)
                return false;
            for (int row = 0; row < 2; ++row) {
                auto *item = qobject_cast<QComboBox *>(W.gDashboard->cellWidget(row, 0));
                const int at = item->findText(row == 0 ? QStringLiteral("Sales | 2024") : QStringLiteral("Sales | 2024|Chart1"));
                if (at < 0)
                    return false;
                // Home goes to the first entry, index 0, so pressing Down as many times as the
                // wanted index lands on it. Using keys lets the combo report its changes as it
                // does for a user.
                item->setFocus();
                QTest::keyClick(item, Qt::Key_Home);
                for (int k = 0; k < at; ++k)
                    QTest::keyClick(item, Qt::Key_Down);
                auto *width = qobject_cast<QLineEdit *>(W.gDashboard->cellWidget(row, 1));
                width->setFocus();
                QTest::keyClicks(width, QStringLiteral("320"));
            }
            W.done(QDialog::Accepted);
            return W.result() == QDialog::Accepted;
        };
        QVERIFY(Form->RunCommand(QStringLiteral("dxBarBtnAddReportD")));
        const KXPTable *d = Object(QStringLiteral("Dashboard1"));
        QVERIFY(d);
        QCOMPARE(d->DashboardItemCount(), 2);
        // The height cells were left empty and are stored as 0.
        QCOMPARE(*d->GetDashboardItem(1),
                 (KXPDashboardItem{QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("Sales | 2024"), QString(), 320, 0}));
        QCOMPARE(*d->GetDashboardItem(2), (KXPDashboardItem{QStringLiteral("Item2"), QStringLiteral("Chart"), QStringLiteral("Sales | 2024"),
                                                            QStringLiteral("Chart1"), 320, 0}));
    }

    // The Charts tab is built the first time it shows: after a project opens nothing of
    // it exists; a click on its tab shows the report's charts exactly as a window that
    // built the tab at start shows them.
    void chartsTabBuiltWhenFirstShown()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        r->Fields()->Item(QStringLiteral("region"))->setFldGroupByLevel(1);
        KXPChart *first = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        first->setCaption(QStringLiteral("Sales chart"));
        first->setXFieldName(QStringLiteral("region"));
        first->setYFieldName(QStringLiteral("amount"));
        // Hidden from the output, so its box in the chart list has to be unticked in both windows
        // later.
        Lib().AddChart(QStringLiteral("Chart2"), QStringLiteral("Report1"))->setShow(false);
        const QString project = Env.Dir.filePath(QStringLiteral("charts.kxz"));
        // The project is saved and closed and the window from init is destroyed before the two new
        // ones start. Ctx is null from here on, so Lib() and Object() are out of bounds, and
        // cleanup has to cope with the null pointer.
        QVERIFY(Form->Project()->SaveProjectTo(project));
        QVERIFY(Form->Project()->CloseProj(false));
        Form.reset();
        Ctx.reset();

        // Two windows open the project from the command line and select the report:
        // one built the tab at start, the other builds it when its tab is clicked.
        TAppContext eagerCtx, lazyCtx;
        TMainForm eager(&eagerCtx), lazy(&lazyCtx);
        for (TMainForm *form : {&eager, &lazy}) {
            CreateMainForm(*form->Context(), *form, Env.Dir.path());
            // Calling Charts() builds the tab when it does not exist yet. It is called here for
            // the eager window alone, before the project opens.
            if (form == &eager)
                QVERIFY(form->Charts());
            QVERIFY(ShowWithProject(*form, project));
            QStandardItem *node = form->DbTree()->Model()->ObjectItem(DbTree::Reports, QStringLiteral("Report1"));
            QVERIFY(node);
            QVERIFY(SelectNode(*form, node->index(), QStringLiteral("Report1")));
        }
        // Searched with findChild because Charts() would create the panel that is supposed to be
        // missing.
        QVERIFY(!lazy.findChild<TChartsPanel *>());
        QVERIFY(!lazy.findChild<TChartInspector *>());
        QVERIFY(Env.Dialogs.Messages.isEmpty());

        for (TMainForm *form : {&eager, &lazy}) {
            // The page that holds PageControl1 is brought up first, so that its tab can be
            // clicked.
            form->pcMain->setCurrentWidget(form->tsGrids);
            ClickTab(form->PageControl1, form->TabCharts);
        }
        auto *charts = lazy.findChild<TChartsPanel *>();
        QVERIFY(charts);
        // By now the accessor returns the panel that the click created, not a second one.
        QCOMPARE(lazy.Charts(), charts);
        QVERIFY(charts->ctChart->isVisible());
        QVERIFY(charts->inspChart->isVisible());
        QCOMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart1"), QStringLiteral("Chart2")}));
        QCOMPARE(charts->ctChart->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartCaption")), QStringLiteral("Sales chart"));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartXFieldName")), QStringLiteral("region"));
        TChartsPanel *other = eager.Charts();
        QCOMPARE(charts->SelectedChartName(), other->SelectedChartName());
        // PropertyGridSeen turns a grid into something that can be compared as a whole, so a
        // difference between the two windows is found without naming the rows one by one.
        QCOMPARE(PropertyGridSeen(*charts->inspChart), PropertyGridSeen(*other->inspChart));
        QCOMPARE(PropertyGridSeen(*charts->vgChartAdvanced), PropertyGridSeen(*other->vgChartAdvanced));
        // The splitter is compared too, because a tab built late could miss the layout steps that
        // a tab built at start goes through.
        QCOMPARE(charts->splChart->geometry(), other->splChart->geometry());
        QCOMPARE(charts->splChart->sizes(), other->splChart->sizes());
        QCOMPARE(charts->tbChart->isEnabled(), other->tbChart->isEnabled());
        QCOMPARE(lazy.pcChart->count(), eager.pcChart->count());
        QCOMPARE(lazy.pcChart->currentWidget(), lazy.tsChartGeneral);

        // The Advanced page, clicked in both.
        for (TMainForm *form : {&eager, &lazy})
            ClickTab(form->pcChart, form->Charts()->tsChartAdvanced);
        QCOMPARE(PropertyGridSeen(*charts->vgChartAdvanced), PropertyGridSeen(*other->vgChartAdvanced));
        // cleanup clears the modified mark only for Ctx, which is null here, so these two contexts
        // clear their own before their windows close.
        eagerCtx.GeneratorApp->SetModified(false);
        lazyCtx.GeneratorApp->SetModified(false);
    }

    // An option whose caption is the name of a category does not split that
    // category: the grid shows one group per category, each option under its own.
    void optionNamedLikeACategoryKeepsItsGroupWhole()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        r->Fields()->Item(QStringLiteral("region"))->setFldGroupByLevel(1);
        Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        const QString app = Env.Dir.filePath(QStringLiteral("app-groups/"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("extensions")));
        {
            // The inner block closes the file at its end, which writes the text out before the
            // panel reads it.
            QFile x(app + QStringLiteral("extensions/chartjs.xml"));
            QVERIFY(x.open(QIODevice::WriteOnly | QIODevice::Truncate));
            x.write("<qv-extension id=\"chartjs\" name=\"Chartjs\"><Project><Database><Table><Chart>"
                    "<Attribute name=\"options.Legend\" type=\"Boolean\"/>"
                    "<Attribute name=\"options.legend.display\" type=\"Boolean\" category=\"Legend\"/>"
                    "<Attribute name=\"options.responsive\" type=\"Boolean\"/>"
                    "<Attribute name=\"options.legend.position\" option=\"top,left\" category=\"legend\"/>"
                    "<Attribute name=\"options.title.text\" type=\"String\" category=\"Title\"/>"
                    "</Chart></Table></Database></Project></qv-extension>");
        }
        // Set before the Charts tab is first shown, because the advanced grid is built from the
        // definition file in this folder.
        Ctx->AppFolder = app;
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->pcMain->setCurrentWidget(Form->tsGrids);
        ClickTab(Form->PageControl1, Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        QTRY_COMPARE(charts->ChartNames(), QStringList{QStringLiteral("Chart1")});
        ClickTab(Form->pcChart, charts->tsChartAdvanced);
        // What the grid shows: each group with the captions below it.
        TPropertyGrid *grid = charts->vgChartAdvanced;
        grid->expandAll();
        QStringList seen;
        const QAbstractItemModel *m = grid->model();
        // The model has two levels: categories at the top and their options below, with the
        // caption in column 0.
        for (int g = 0; g < m->rowCount(); ++g) {
            const QModelIndex group = m->index(g, 0);
            QStringList below;
            for (int i = 0; i < m->rowCount(group); ++i)
                below << m->index(i, 0, group).data().toString();
            seen << group.data().toString() + QStringLiteral(": ") + below.join(QStringLiteral(", "));
        }
        // A caption is the last part of an option's name. "options.Legend" has no category and
        // goes to General, next to "responsive", while "options.legend.display" and
        // "options.legend.position" share the group Legend although one category is written
        // "Legend" and the other "legend".
        QCOMPARE(seen, (QStringList{QStringLiteral("General: Legend, responsive"), QStringLiteral("Legend: display, position"),
                                    QStringLiteral("Title: text")}));
    }

    // The chart's drill-down: the dialog offers the report's fields and the detail
    // report's; OK marks the detail report for generation and its target fields as
    // drill-down parameters; only complete pairs are kept.
    void chartDrillDown()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        KXPTable *detail = AddReportOn(Lib(), QStringLiteral("Detail1"), QStringLiteral("sales"));
        detail->setTblReportType(QStringLiteral("summary"));
        // Starts as not generated, so finding it marked for generation afterwards can only come
        // from the dialog's OK.
        detail->setTblGen(false);
        // Two fields are listed and the rest are not, which makes the expected list of source
        // fields short: a blank entry, region and amount.
        for (const auto &f : *r->Fields())
            f->setFldList(f->FldName() == QLatin1String("region") || f->FldName() == QLatin1String("amount"));
        KXPChart *chart = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        QVERIFY(chart);
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        QTRY_COMPARE(charts->ChartNames(), QStringList{QStringLiteral("Chart1")});
        charts->SelectChart(QStringLiteral("Chart1"));

        QStringList offered, targets;
        bool enterKeptOpen = false;
        charts->ExecuteDrillDown = [&](TfrmDrillDown &D) {
            D.show();
            if (!QTest::qWaitForWindowExposed(&D))
                return false;
            // OK is not the default button: Enter in the grid leaves the dialog open.
            D.tlDrillDown->setFocus();
            // Enter comes before anything is chosen. If it worked as OK, the dialog would close
            // here, and enterKeptOpen would be false.
            QTest::keyClick(D.tlDrillDown, Qt::Key_Return);
            enterKeptOpen = D.isVisible() && D.result() != QDialog::Accepted;
            for (int i = 0; i < D.SourceCombo(0)->count(); ++i)
                offered << D.SourceCombo(0)->itemText(i);
            // The user picks the detail report, then two pairs, one left without a target.
            D.cbDetailReport->setCurrentIndex(D.cbDetailReport->findText(QStringLiteral("Detail1")));
            for (int i = 0; i < D.TargetCombo(0)->count(); ++i)
                targets << D.TargetCombo(0)->itemText(i);
            D.SourceCombo(0)->setCurrentIndex(D.SourceCombo(0)->findText(QStringLiteral("region")));
            D.TargetCombo(0)->setCurrentIndex(D.TargetCombo(0)->findText(QStringLiteral("region")));
            // The second pair has a source and no target. It is dropped at OK, so both stored
            // lists hold "region" alone and "amount" in the detail report does not become a
            // parameter.
            D.SourceCombo(1)->setCurrentIndex(D.SourceCombo(1)->findText(QStringLiteral("amount")));
            QTest::mouseClick(D.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return D.result() == QDialog::Accepted;
        };
        charts->EditDrillDown();
        QVERIFY(enterKeptOpen);
        QCOMPARE(offered, (QStringList{QString(), QStringLiteral("region"), QStringLiteral("amount")}));
        QVERIFY(targets.contains(QStringLiteral("sold")));
        QCOMPARE(chart->DetailReport(), QStringLiteral("Detail1"));
        QCOMPARE(chart->DrillDownSourceFields(), QStringLiteral("region"));
        QCOMPARE(chart->DrillDownTargetFields(), QStringLiteral("region"));
        QVERIFY(detail->TblGen());
        QVERIFY(detail->Fields()->Item(QStringLiteral("region"))->FldDrillDownParameter());
        QVERIFY(!detail->Fields()->Item(QStringLiteral("amount"))->FldDrillDownParameter());
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartDetailReport")), QStringLiteral("Detail1"));

        // The dialog shows what is stored; the blank report empties both lists.
        charts->ExecuteDrillDown = [&](TfrmDrillDown &D) {
            // FormShow is called directly to fill the dialog from the chart without putting it on
            // screen. Returning true stands for OK, and EditDrillDown then stores the blank
            // choice, which empties the report and both field lists.
            D.FormShow();
            if (D.cbDetailReport->currentText() != QLatin1String("Detail1") || D.SourceCombo(0)->currentText() != QLatin1String("region")
                || D.TargetCombo(0)->currentText() != QLatin1String("region"))
                return false;
            D.cbDetailReport->setCurrentIndex(0);
            return true;
        };
        charts->EditDrillDown();
        QCOMPARE(chart->DetailReport(), QString());
        QCOMPARE(chart->DrillDownSourceFields(), QString());
        QCOMPARE(chart->DrillDownTargetFields(), QString());

        // Cancel changes nothing.
        chart->setDetailReport(QStringLiteral("Detail1"));
        charts->ExecuteDrillDown = [](TfrmDrillDown &D) {
            D.FormShow();
            D.cbDetailReport->setCurrentIndex(0);
            return false;
        };
        charts->EditDrillDown();
        QCOMPARE(chart->DetailReport(), QStringLiteral("Detail1"));
    }

    // The palette's colour rows choose through the web colour picker.
    void paletteRowsOpenTheWebPicker()
    {
        TfrmPalette w;
        w.SetColors(QStringLiteral("#ff0000|#00ff00"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The palette is one text with "|" between the colours and has one row per colour, so row
        // 1 is "#00ff00".
        TPropRow *second = w.inspPalette->EditorRows().at(1);
        w.inspPalette->EditRow(second);
        QToolButton *pick = w.inspPalette->OpenEditor()->findChild<QToolButton *>(QStringLiteral("PropButton0"));
        QVERIFY(pick);
        bool shown = false;
        // Armed before the click, which does not return until the picker has been closed.
        AnswerWebPicker(QStringLiteral("#000000"), &shown);
        pick->click();
        QVERIFY(shown);
        // The editor is closed before Colors() is read, so that the comparison sees the finished
        // row. The first colour must be untouched.
        w.inspPalette->CloseEditor();
        QCOMPARE(w.Colors(), QStringLiteral("#ff0000|#000000"));
    }

    // "+" opens the new row for typing: the keys go into it, Enter ends the row (the
    // dialog stays), and Enter once no row is being edited is the dialog's OK.
    void paletteAddTakesTheKeys()
    {
        TfrmPalette w;
        w.SetColors(QStringLiteral("#ff0000"));
        w.show();
        // The application has a focus widget only while one of its windows is active. The test
        // asks for that widget below, so being exposed is not enough here.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *add = w.findChild<QToolButton *>(QStringLiteral("plButton0"));
        QVERIFY(add);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(w.inspPalette->EditorRows().size(), 2);
        QVERIFY(w.inspPalette->IsEditing());
        // The keys are sent to whatever has the focus and not to a widget the test looked up. That
        // is how it shows that "+" really moved the focus into the new row's editor.
        QWidget *typing = QApplication::focusWidget();
        QVERIFY(typing && w.inspPalette->OpenEditor()->isAncestorOf(typing));
        QTest::keyClicks(typing, QStringLiteral("#00ff00"));
        // The first Enter belongs to the row: it ends the editing and must not reach the dialog's
        // OK button. The second one, sent to the widget that then has the focus, closes the
        // dialog.
        QTest::keyClick(typing, Qt::Key_Return);
        QVERIFY(w.isVisible());
        QVERIFY(!w.inspPalette->IsEditing());
        QCOMPARE(w.Colors(), QStringLiteral("#ff0000|#00ff00"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.Colors(), QStringLiteral("#ff0000|#00ff00"));
    }

    // A palette entry is any colour the chart accepts: what is typed into a row, a hex
    // colour or not, is the entry as typed, and reads back unchanged.
    void paletteRowsKeepWhatIsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("rgba") << QStringLiteral("rgba(255,99,132,0.5)");
        QTest::newRow("colour name") << QStringLiteral("teal");
        QTest::newRow("short hex") << QStringLiteral("#ABC");
        QTest::newRow("hex") << QStringLiteral("#12ab34");
    }

    void paletteRowsKeepWhatIsTyped()
    {
        QFETCH(QString, typed);
        TfrmPalette w;
        // The second entry contains commas, which works because the palette separates its colours
        // with "|".
        w.SetColors(QStringLiteral("#ff0000|hsl(120,100%,50%)"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Opening and leaving a row that holds no hex colour keeps it.
        w.inspPalette->EditRow(w.inspPalette->EditorRows().at(1));
        QVERIFY(w.inspPalette->OpenEditor());
        w.inspPalette->CloseEditor();
        QCOMPARE(w.Colors(), QStringLiteral("#ff0000|hsl(120,100%,50%)"));
        w.inspPalette->EditRow(w.inspPalette->EditorRows().at(0));
        auto *edit = w.inspPalette->OpenEditor() ? w.inspPalette->OpenEditor()->findChild<QLineEdit *>() : nullptr;
        QVERIFY(edit);
        edit->setFocus();
        // Selects the old text so that the typed colour replaces it and is not added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        w.inspPalette->CloseEditor();
        // The text is expected back letter for letter, so "#ABC" stays "#ABC". This differs from
        // the colour rows of the inspector, which store six digits without the "#".
        const QString colors = typed + QStringLiteral("|hsl(120,100%,50%)");
        QCOMPARE(w.Colors(), colors);
        // A fresh dialog loads the result, which shows that the text survives a full trip out of
        // one dialog and into another.
        TfrmPalette again;
        again.SetColors(w.Colors());
        QCOMPARE(again.Colors(), colors);
    }

    // Delete in a number row of the inspector empties the cell; the chart keeps its
    // width, height and opacity (an empty cell is no number) and the row shows them again.
    // "Remove" and "Move Down" pressed while a new name is still being typed: the
    // removed chart's unfinished name is dropped (no message, no other chart renamed),
    // the moving chart takes its name before it moves.
    void listCommandsWithTheNameBeingTyped()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        for (const char *n : {"Chart1", "Chart2", "Chart3"})
            Lib().AddChart(QString::fromLatin1(n), QStringLiteral("Report1"));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        QTRY_COMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Chart1"));
        // Leaves the editor open with the typed text in it and sends no Enter, so the commands
        // below meet an unfinished name.
        const auto typeName = [this, charts](const QString &Name) {
            charts->inspChart->EditRow(Row("rChartName"));
            QWidget *editor = charts->inspChart->OpenEditor();
            QVERIFY(editor);
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, Name);
        };
        Env.Dialogs.Clear();
        typeName(QStringLiteral("Gone"));
        // trigger() runs the action without moving the focus, as a click on a toolbar button does.
        // The editor is therefore still open when the chart goes, and "Gone" must not be written
        // to Chart2, which takes its place in the inspector.
        charts->dxBarBtnRemoveChart->trigger();
        QCOMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart2"), QStringLiteral("Chart3")}));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Chart2"));
        // Moving the focus away is what makes an open editor hand over its text. It is done before
        // the checks so that a leftover editor would show its effect in them.
        charts->ctChart->setFocus();
        QVERIFY(!charts->inspChart->IsEditing());
        QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(u'\n')));
        QVERIFY(r->Charts()->Item(QStringLiteral("Chart2")));
        QVERIFY(!r->Charts()->Item(QStringLiteral("Gone")));

        typeName(QStringLiteral("Moved"));
        // The list was Chart2, Chart3. Chart2 first takes the name "Moved" and then changes
        // places, which gives Chart3, Moved. The selection and the inspector have to follow it
        // under its new name.
        charts->dxBarBtnMoveDownChart->trigger();
        QCOMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart3"), QStringLiteral("Moved")}));
        QCOMPARE(charts->SelectedChartName(), QStringLiteral("Moved"));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Moved"));
        charts->ctChart->setFocus();
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        QCOMPARE(r->Charts()->Item(QStringLiteral("Moved"))->Order(), 2);
    }

    // A series of a field the dialog does not offer (a text field counted, chosen as
    // value field before the chart went to one series per field) is still there after
    // OK: it shows in its row and is written back with the series added.
    void seriesOfATextFieldKeptByTheSeriesDialog()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        KXPChart *c = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        c->setChartType(2001);
        // Series type 1 is one series per field, with the fields held in YFieldName; 0 would take
        // the series from the values of a single field.
        c->setSeriesType(1);
        c->setYFieldName(QStringLiteral("region"));
        c->setSummaryFunction(QStringLiteral("COUNT"));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        QTRY_COMPARE(charts->inspChart->Text(QStringLiteral("rChartSeriesColumns")), QStringLiteral("region"));
        QString shown;
        charts->ExecuteChartFields = [&](TfrmChartFields &W) {
            // Row 0 has to show the text field with its COUNT although the dialog does not offer
            // such a field. A row that came up blank would be lost on OK.
            shown = W.Field(0) + QLatin1Char('/') + W.Summary(0);
            W.SetField(1, QStringLiteral("amount"));
            return true;
        };
        charts->EditSeriesFields();
        QCOMPARE(shown, QStringLiteral("region/COUNT"));
        // Fields are stored with "|" between them and functions with ",", matched by position:
        // region goes with COUNT and amount with SUM, the function filled in for a newly chosen
        // field. The inspector shows the fields with commas.
        QCOMPARE(c->YFieldName(), QStringLiteral("region|amount"));
        QCOMPARE(c->SummaryFunction(), QStringLiteral("COUNT,SUM"));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartSeriesColumns")), QStringLiteral("region,amount"));
    }

    void clearedNumberRowsKeepTheSetting()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        KXPChart *c = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        c->setWidth(640);
        c->setAlpha(80);
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        QTRY_COMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Chart1"));
        // The height was not set above, so 500 is the value a new chart has. Width and opacity get
        // values of their own, so a fall back to a default would be noticed.
        const struct {
            const char *Row;
            int Stored;
        } cases[] = {{"rChartWidth", 640}, {"rChartHeight", 500}, {"rChartAlpha", 80}};
        for (const auto &k : cases) {
            charts->inspChart->EditRow(Row(k.Row));
            QWidget *editor = charts->inspChart->OpenEditor();
            QVERIFY2(editor, k.Row);
            editor->setFocus();
            // One Delete empties the whole number cell here, without selecting the text first. The
            // row's text is read at once and must already be the stored number again.
            QTest::keyClick(editor, Qt::Key_Delete);
            QCOMPARE(charts->inspChart->Text(QString::fromLatin1(k.Row)), QString::number(k.Stored));
        }
        QCOMPARE(c->Width(), 640);
        QCOMPARE(c->Height(), 500);
        QCOMPARE(c->Alpha(), 80);
        // A number typed afterwards is written as before.
        charts->inspChart->EditRow(Row("rChartWidth"));
        QWidget *editor = charts->inspChart->OpenEditor();
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("720"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(c->Width(), 720);

        // The trendline's whole-number and decimal rows alike: a number typed is
        // written, the emptied cell writes nothing and shows that number again.
        KXPChartTrendline *line = c->AddTrendline();
        QVERIFY(line);
        // The trendline was added to the chart directly and not through the inspector, so its rows
        // have to be made visible before their editors can open.
        charts->inspChart->SetRowVisible(Row("rTrendline1"), true);
        // Setting is the name the trendline stores the value under, Typed is the text sent to the
        // row and shown by it, and Kept is the same value as a number. 12.5 tests a decimal row.
        const struct {
            const char *Row, *Setting, *Typed;
            double Kept;
        } lines[] = {{"rTrendlineStartValue1", "StartValue", "12.5", 12.5}, {"rTrendlineEndValue1", "EndValue", "40", 40},
                     {"rTrendlineThickness1", "Thickness", "3", 3},        {"rTrendlineAlpha1", "Alpha", "60", 60},
                     {"rTrendlineDashLen1", "DashLen", "6", 6},            {"rTrendlineDashGap1", "DashGap", "2", 2}};
        for (const auto &k : lines) {
            charts->inspChart->EditRow(Row(k.Row));
            QWidget *e = charts->inspChart->OpenEditor();
            QVERIFY2(e, k.Row);
            e->setFocus();
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(e, QString::fromLatin1(k.Typed));
            // No Enter has been pressed yet, so this shows that a number is written while it is
            // being typed.
            QCOMPARE(line->GetPropertyValue(QString::fromLatin1(k.Setting)).toDouble(), k.Kept);
            // The rows use two kinds of editor. In a plain line edit the text is selected and
            // erased with Backspace; the other kind is emptied by a single Delete.
            if (qobject_cast<QLineEdit *>(e)) {
                QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(e, Qt::Key_Backspace);
            } else {
                QTest::keyClick(e, Qt::Key_Delete);
            }
            QVERIFY2(line->GetPropertyValue(QString::fromLatin1(k.Setting)).toDouble() == k.Kept, k.Row);
            QCOMPARE(charts->inspChart->Text(QString::fromLatin1(k.Row)), QString::fromLatin1(k.Typed));
            charts->inspChart->CloseEditor();
        }
    }

    // Delete on the focused row of the chart inspector, pressed on the grid and in
    // an open list: a row that cannot be empty keeps its value and the chart its
    // setting; a row that can be emptied is emptied in the chart too; every row
    // shows what the chart then holds.
    void deleteOnTheInspector_data()
    {
        // The two "chart type" rows leave the expected text empty because the test reads the
        // type's name from the grid. In the other rows the text is either the value that has to
        // stay or what an emptied row shows, such as "NO SORT", "False" or nothing.
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("inEditor");   // Delete pressed in the open editor, not on the grid
        QTest::addColumn<QString>("shown");   // the row's text afterwards
        QTest::newRow("name") << "rChartName" << false << "Chart1";
        QTest::newRow("chart type") << "rChartType" << false << "";
        QTest::newRow("chart type, open list") << "rChartType" << true << "";
        QTest::newRow("position") << "rChartPosition" << false << "Left";
        QTest::newRow("series type") << "rChartSeriesType" << false << "Series Per Field";
        QTest::newRow("position, open list") << "rChartPosition" << true << "Left";
        QTest::newRow("sort type, open list") << "rChartSortType" << true << "NO SORT";
        QTest::newRow("series fields") << "rChartSeriesColumns" << false << "amount,id";
        QTest::newRow("detail report") << "rChartDetailReport" << false << "Report1";
        QTest::newRow("sort type: no sort") << "rChartSortType" << false << "NO SORT";
        QTest::newRow("show: unticked") << "rChartShow" << false << "False";
        QTest::newRow("sort sequence: emptied") << "rChartSortSeq" << false << "";
    }

    void deleteOnTheInspector()
    {
        QFETCH(QString, row);
        QFETCH(bool, inEditor);
        QFETCH(QString, shown);
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        KXPChart *c = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        // Each setting gets a value that differs from the emptied state: position 2 is "Left",
        // series type 1 is "Series Per Field" and sort type 3 is a real sort. A deletion that got
        // through would therefore be visible.
        c->setChartType(2001);
        c->setSeriesType(1);
        c->setYFieldName(QStringLiteral("amount|id"));
        c->setSummaryFunction(QStringLiteral("AVG,SUM"));
        c->setPosition(2);
        c->setSortType(3);
        c->setSortSequence(QStringLiteral("b,a"));
        c->setDetailReport(QStringLiteral("Report1"));
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        TChartInspector *grid = charts->inspChart;
        QTRY_COMPARE(grid->Text(QStringLiteral("rChartName")), QStringLiteral("Chart1"));
        const QString typeName = grid->Text(QStringLiteral("rChartType"));
        QVERIFY(!typeName.isEmpty());
        if (row == QLatin1String("rChartType"))
            shown = typeName;
        // Collects what Delete must leave alone. The sort type, the sort sequence and the show
        // flag are missing on purpose, since their rows may be emptied; they are checked one by
        // one at the end.
        const auto settings = [c] {
            return QStringList{c->Name(), QString::number(c->ChartType()), QString::number(c->Position()),
                               QString::number(c->SeriesType()), c->SummaryFunction(), c->YFieldName(), c->DetailReport()};
        };
        const QStringList before = settings();
        TPropRow *target = grid->Row(row);
        QVERIFY(target && target->Visible());
        grid->setFocus();
        grid->FocusRow(target);
        if (inEditor) {
            grid->EditRow(target);
            QWidget *editor = grid->OpenEditor();
            QVERIFY(editor);
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_Delete);
        } else {
            // The focused row's editor opens as the row is focused: it is closed, so
            // the key reaches the grid.
            grid->CloseEditor();
            grid->setFocus();
            QVERIFY(!grid->OpenEditor());
            QTest::keyClick(grid, Qt::Key_Delete);
        }
        // The chart is compared before the row's text, so both sides are covered: a row that shows
        // the old value over a changed setting fails as well as the reverse.
        QCOMPARE(settings(), before);
        QCOMPARE(grid->Text(row), shown);
        if (row == QLatin1String("rChartSortType"))
            QCOMPARE(c->SortType(), 0);
        else if (row == QLatin1String("rChartShow"))
            QCOMPARE(c->Show(), false);
        else if (row == QLatin1String("rChartSortSeq"))
            QCOMPARE(c->SortSequence(), QString());
        else
            QCOMPARE(c->SortType(), 3);
        QVERIFY(Env.Dialogs.Texts().isEmpty());
    }

    void dualYTitlesRefuseABar()
    {
        SummaryReport();
        KXPChart *c = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        // Charts of type 4031 have two Y axes, so the row for the second title is visible. Both
        // titles are kept in the one YAxisCaption, joined with "|".
        c->setChartType(4031);
        ShowReportCharts();
        TChartsPanel *charts = Form->Charts();
        QVERIFY(Row("rChartYCaption2")->Visible());
        const auto Type = [&](const char *RowName, const QString &Text) {
            charts->inspChart->EditRow(Row(RowName));
            QWidget *editor = charts->inspChart->OpenEditor();
            QVERIFY2(editor, RowName);
            QLineEdit *edit = editor->findChild<QLineEdit *>();
            QVERIFY2(edit, RowName);
            edit->setFocus();
            // Letters beyond ASCII come as key events that carry their text.
            for (const QChar ch : Text) {
                // keyClick takes a plain char, which is enough for ASCII. Letters such as "ö" are
                // sent as press and release events with key code 0, and the line edit takes them
                // from the event's text.
                if (ch.unicode() < 128) {
                    QTest::keyClick(edit, char(ch.unicode()));
                    continue;
                }
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(edit, &press);
                QApplication::sendEvent(edit, &release);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        };
        Env.Dialogs.Clear();
        Type("rChartYCaption", QStringLiteral("Größe|ä"));
        Type("rChartYCaption2", QStringLiteral("Menge \"Stk\"|x"));
        // The bar is refused as it is typed and the rest of the text goes on: "Größe|ä" becomes
        // "Größeä". One message per title is expected, since each text holds one bar.
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("A title cannot contain \"|\"."),
                                                   QStringLiteral("A title cannot contain \"|\".")}));
        // The bar left in the stored text is the separator between the two titles. One inside a
        // title would make it impossible to tell where the second title begins.
        QCOMPARE(c->YAxisCaption(), QStringLiteral("Größeä|Menge \"Stk\"x"));
        // Both titles come back as typed when the chart is loaded again.
        charts->LoadChart(c);
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartYCaption")), QStringLiteral("Größeä"));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartYCaption2")), QStringLiteral("Menge \"Stk\"x"));
        // A chart with one title keeps a "|" in it.
        Post("rChartType", QStringLiteral("Column 2D Chart"));
        Env.Dialogs.Clear();
        Post("rChartYCaption", QStringLiteral("Q1|Q2"));
        QVERIFY(Env.Dialogs.Texts().isEmpty());
        QCOMPARE(c->YAxisCaption(), QStringLiteral("Q1|Q2"));
    }


    // An editor open on one chart's row when another chart is clicked in the list goes
    // without writing: Escape, and a click on another row afterwards, change neither
    // chart (the inspector's Caption and X title, the Advanced tab's font colour). So
    // also when the editor was emptied and the other chart has the row empty as well:
    // what was typed stays with the chart it was typed for.
    void anEditorNeverWritesIntoAnotherChart_data()
    {
        QTest::addColumn<bool>("Advanced");
        QTest::addColumn<QString>("RowName");
        QTest::addColumn<QString>("Typed");          // "" opened only, "-" emptied, else typed
        QTest::addColumn<bool>("SecondEmpty");      // Chart2 has the row empty
        QTest::newRow("Caption") << false << QStringLiteral("rChartCaption") << QString() << false;
        QTest::newRow("X title") << false << QStringLiteral("rChartXCaption") << QString() << false;
        QTest::newRow("font colour") << true << QStringLiteral("options_title_fontColor") << QString() << false;
        QTest::newRow("X title typed") << false << QStringLiteral("rChartXCaption") << QStringLiteral("Units sold") << false;
        QTest::newRow("X title emptied, other empty") << false << QStringLiteral("rChartXCaption") << QStringLiteral("-") << true;
        QTest::newRow("X title opened, other empty") << false << QStringLiteral("rChartXCaption") << QString() << true;
        QTest::newRow("font colour emptied, other empty")
            << true << QStringLiteral("options_title_fontColor") << QStringLiteral("-") << true;
    }
    void anEditorNeverWritesIntoAnotherChart()
    {
        QFETCH(bool, Advanced);
        QFETCH(QString, RowName);
        QFETCH(QString, Typed);
        QFETCH(bool, SecondEmpty);
        SummaryReport();
        KXPChart *c1 = Lib().AddChart(QStringLiteral("Units"), QStringLiteral("Report1"));
        KXPChart *c2 = Lib().AddChart(QStringLiteral("Revenue"), QStringLiteral("Report1"));
        c1->setCaption(QStringLiteral("Cap One"));
        // An empty second chart is the hard case: its row looks the same as an editor the user has
        // just emptied, so comparing texts cannot tell the two charts apart.
        c2->setCaption(SecondEmpty ? QString() : QStringLiteral("Cap Two"));
        c1->setXAxisCaption(QStringLiteral("X One"));
        c2->setXAxisCaption(SecondEmpty ? QString() : QStringLiteral("X Two"));
        const QString colour = QStringLiteral("options.title.fontColor");
        QVERIFY(Lib().SetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Units"), colour,
                                                QStringLiteral("112233")));
        if (!SecondEmpty)
            QVERIFY(Lib().SetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Revenue"),
                                                    colour, QStringLiteral("445566")));
        // Reads from the charts and not from the grids. The positions matter below: 0 is the
        // caption, 1 the X title and 2 the font colour kept as an extension property.
        const auto stored = [&](KXPChart *C) {
            return QStringList{C->Caption(), C->XAxisCaption(),
                               Lib().GetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), C->Name(), colour)};
        };
        // "one" is changed below when the test types into the first chart, as that text belongs to
        // it. "two" is constant, because nothing in this test may change the second chart.
        QStringList one = stored(c1);
        const QStringList two = stored(c2);
        // The advanced options of the application folder's definition file.
        Ctx->AppFolder = TestAppFolder();
        Form->resize(1366, 768);
        Form->activateWindow();
        ShowReportCharts(QStringLiteral("Units"));
        TChartsPanel *charts = Form->Charts();
        if (Advanced)
            Form->pcChart->setCurrentWidget(charts->tsChartAdvanced);
        // The general and the advanced page have grids of different classes. The cast to their
        // common base lets the rest of the test treat both alike.
        TPropertyGrid *grid = Advanced ? static_cast<TPropertyGrid *>(charts->vgChartAdvanced) : charts->inspChart;
        TPropRow *row = grid->Row(RowName);
        // Collected for the failure message alone, to show which rows the grid had when the wanted
        // one is missing.
        QStringList names;
        for (const TPropRow *r : grid->EditorRows())
            names << r->Name;
        QVERIFY2(row, qPrintable(names.join(u',')));
        const QString shownOne = row->Text();
        QVERIFY(!shownOne.isEmpty());
        // The user clicks the row's value and, when told to, types or empties it.
        const QModelIndex cell = grid->Model()->IndexOf(row, 1);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        if (!grid->OpenEditor())
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTRY_VERIFY(grid->OpenEditor());
        if (!Typed.isEmpty()) {
            QWidget *e = grid->OpenEditor();
            auto *line = qobject_cast<QLineEdit *>(e) ? qobject_cast<QLineEdit *>(e) : e->findChild<QLineEdit *>();
            QVERIFY(line);
            QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
            if (Typed == QLatin1String("-")) {
                QTest::keyClick(line, Qt::Key_Delete);
                // Picks the entry of the stored list that belongs to the row: 2 for the font
                // colour, 0 for the caption, 1 for the X title.
                one[Advanced ? 2 : RowName == QLatin1String("rChartCaption") ? 0 : 1] = QString();
            } else {
                QTest::keyClicks(line, Typed);
                one[Advanced ? 2 : RowName == QLatin1String("rChartCaption") ? 0 : 1] = Typed;
            }
            // The typed or emptied text has already reached the first chart before the other chart
            // is clicked, so the click itself has nothing left to write.
            QCOMPARE(stored(c1), one);
        }
        // Revenue clicked in the list.
        QTreeWidgetItem *second = charts->ctChart->topLevelItem(1);
        QCOMPARE(second->text(0), QStringLiteral("Revenue"));
        QTest::mouseClick(charts->ctChart->viewport(), Qt::LeftButton, {}, charts->ctChart->visualItemRect(second).center());
        QTRY_COMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Revenue"));
        // The switch must leave no edit in progress, and the row must already show the second
        // chart's value, which differs from the first one's in each data row.
        QVERIFY(!grid->IsEditing());
        QVERIFY(row->Text() != shownOne);
        // Escape, then a click on another row of the grid and back on the list.
        if (QWidget *e = grid->OpenEditor())
            QTest::keyClick(e->focusProxy() ? e->focusProxy() : e, Qt::Key_Escape);
        else
            QTest::keyClick(grid, Qt::Key_Escape);
        // Some other row is clicked to move the focus inside the grid: the last one on the
        // advanced page, the sort sequence on the general one.
        TPropRow *other = Advanced ? grid->EditorRows().constLast() : grid->Row(QStringLiteral("rChartSortSeq"));
        grid->scrollTo(grid->Model()->IndexOf(other, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->Model()->IndexOf(other, 1)).center());
        // Leaving the grid is the last occasion for an editor to hand over its text. The short
        // wait lets events queued by that change run before the charts are compared.
        charts->ctChart->setFocus();
        QTest::qWait(20);
        QCOMPARE(stored(c2), two);
        QCOMPARE(stored(c1), one);
    }

    // A title typed with a "|" into a chart with two Y titles is refused with the real
    // box, closed by a click, while the key that brought it is still being handled: the
    // title's editor goes on and takes the next keys.
    void titleRefusedWithARealBox()
    {
        SummaryReport();
        KXPChart *c = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        c->setChartType(4031);
        ShowReportCharts();
        TChartsPanel *charts = Form->Charts();
        // Uses real message boxes in place of the recorded ones of Env. The answer is queued
        // first, since the box comes up and is clicked away while keyClicks is still running.
        TRealModalBoxes boxes;
        boxes.Dialogs.Answer(mrOk);
        charts->inspChart->EditRow(Row("rChartYCaption"));
        QWidget *editor = charts->inspChart->OpenEditor();
        QVERIFY(editor);
        // The box runs an event loop of its own, in which an editor marked for deletion could
        // disappear. QPointer turns null in that case, and the check after the box sees it instead
        // of touching freed memory.
        QPointer<QLineEdit> edit = editor->findChild<QLineEdit *>();
        QVERIFY(edit);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Qty|"));
        QCOMPARE(boxes.Dialogs.Texts(), QStringList{QStringLiteral("A title cannot contain \"|\".")});
        QCOMPARE(boxes.Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        QVERIFY(edit);
        QCOMPARE(charts->inspChart->OpenEditor(), editor);
        QCOMPARE(edit->text(), QStringLiteral("Qty"));
        // The box took the activation, so the focus is put back before the next key. The text then
        // grows from "Qty" to "Qtys", which shows that the same editor is still working.
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("s"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The second title is empty, so the stored text ends with the separator.
        QCOMPARE(c->YAxisCaption(), QStringLiteral("Qtys|"));
    }

    // A long walk through the panel on one report, where later steps use what earlier ones left
    // behind: "first" begins as Chart1, is renamed to Sales and keeps that name to the end. A step
    // inserted in between can change the names, orders and texts expected below.
    void chartsTab()
    {
        KXPTable *r = AddReportOn(Lib(), QStringLiteral("Report1"), QStringLiteral("sales"));
        r->setTblReportType(QStringLiteral("summary"));
        r->Fields()->Item(QStringLiteral("region"))->setFldCaption(QStringLiteral("Sales region"));
        r->Fields()->Item(QStringLiteral("region"))->setFldGroupByLevel(1);
        KXPChart *first = Lib().AddChart(QStringLiteral("Chart1"), QStringLiteral("Report1"));
        // "Chart 1" is the name "Chart1" with a space, so it counts as a caption that mirrors the
        // name. The menu item has the same text and points at the chart as report, "|" and chart.
        first->setCaption(QStringLiteral("Chart 1"));
        first->setBackgroundColor(QStringLiteral("#ff0000"));
        Lib().AddChart(QStringLiteral("Chart3"), QStringLiteral("Report1"))->setShow(false);
        KXPMenuItem menu;
        menu.Id = 1;
        menu.Text = QStringLiteral("Chart 1");
        menu.Url = QStringLiteral("Report1|Chart1");
        QVERIFY(Lib().Menus()->Add(menu));
        // The advanced options come from the application folder's definition file.
        const QString app = Env.Dir.filePath(QStringLiteral("app/"));
        QVERIFY(QDir().mkpath(app + QStringLiteral("extensions")));
        {
            QFile x(app + QStringLiteral("extensions/chartjs.xml"));
            QVERIFY(x.open(QIODevice::WriteOnly));
            x.write("<qv-extension id=\"chartjs\" name=\"Chartjs\"><Project><Database><Table><Chart>"
                    "<Attribute name=\"options.title.fontColor\" type=\"Color\" category=\"Title\"/>"
                    "<Attribute name=\"options.title.display\" type=\"Boolean\" category=\"Title\"/>"
                    "<Attribute name=\"options.line_tension\" type=\"Double\"/>"
                    "</Chart></Table></Database></Project></qv-extension>");
        }
        Ctx->AppFolder = app;
        Form->DbTree()->BrowseData();
        SelectReport(QStringLiteral("Report1"));
        Form->PageControl1->setCurrentWidget(Form->TabCharts);
        TChartsPanel *charts = Form->Charts();
        QTRY_COMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart1"), QStringLiteral("Chart3")}));
        QCOMPARE(charts->ctChart->topLevelItem(1)->checkState(0), Qt::Unchecked);
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Chart1"));
        // Loading strips the "#" of a stored colour.
        QCOMPARE(first->BackgroundColor(), QStringLiteral("ff0000"));
        // No summary function was set on this chart; loading it into the inspector fills in SUM.
        QCOMPARE(first->SummaryFunction(), QStringLiteral("SUM"));
        QCOMPARE(charts->vgChartAdvanced->EditorRows().size(), 3);
        // Row names have "_" where the option has ".", so "options.line_tension" becomes
        // "options_line_tension". Stored values keep the option's own name, as the checks further
        // down show.
        QVERIFY(charts->vgChartAdvanced->Row(QStringLiteral("options_line_tension")));

        // Add makes Chart2; Move renumbers and selects.
        charts->dxBarBtnAddChartClick();
        QCOMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart1"), QStringLiteral("Chart3"), QStringLiteral("Chart2")}));
        QCOMPARE(charts->SelectedChartName(), QStringLiteral("Chart2"));
        charts->SelectChart(QStringLiteral("Chart1"));
        charts->dxBarBtnMoveUpChartClick();   // the first does not move
        charts->dxBarBtnMoveDownChartClick();
        QCOMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart3"), QStringLiteral("Chart1"), QStringLiteral("Chart2")}));
        QCOMPARE(charts->SelectedChartName(), QStringLiteral("Chart1"));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Chart1"));
        // Orders count from 1 without gaps and follow the list, so moving Chart1 down also changes
        // the order of Chart3.
        QCOMPARE(r->Charts()->Item(QStringLiteral("Chart3"))->Order(), 1);
        QCOMPARE(r->Charts()->Item(QStringLiteral("Chart1"))->Order(), 2);
        QCOMPARE(r->Charts()->Item(QStringLiteral("Chart2"))->Order(), 3);
        QCOMPARE(Form->Current()->GetCurrentChart(), first);

        // A caption that mirrored the name follows a rename, and so does its menu item.
        QVERIFY(charts->RenameChart(QStringLiteral("Sales")));
        QCOMPARE(first->Name(), QStringLiteral("Sales"));
        QCOMPARE(first->Caption(), QStringLiteral("Sales"));
        QCOMPARE(charts->SelectedChartName(), QStringLiteral("Sales"));
        QCOMPARE(Lib().Menus()->Item(1)->Url, QStringLiteral("Report1|Sales"));
        QCOMPARE(Lib().Menus()->Item(1)->Text, QStringLiteral("Sales"));
        Env.Dialogs.Clear();
        // "chart2" clashes with "Chart2", so chart names too are compared without regard to case,
        // and a name of blanks counts as empty. After a refusal the row shows the old name again.
        QVERIFY(!charts->RenameChart(QStringLiteral("chart2")));
        QVERIFY(!charts->RenameChart(QStringLiteral(" ")));
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("\"chart2\" already exists."), QStringLiteral("Please enter a chart name.")}));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Sales"));
        QCOMPARE(first->Name(), QStringLiteral("Sales"));
        // Dashboards and menu items name a chart as report "|" chart: a name with "|" is refused.
        Env.Dialogs.Clear();
        QVERIFY(!charts->RenameChart(QStringLiteral("Q1|Q2")));
        QCOMPARE(Env.Dialogs.Texts(), (QStringList{QStringLiteral("A chart name cannot contain \"|\".")}));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartName")), QStringLiteral("Sales"));
        QCOMPARE(first->Name(), QStringLiteral("Sales"));

        // Category field: its caption becomes the X title. Colours lose their "#".
        Post("rChartXFieldName", QStringLiteral("region"));
        QCOMPARE(first->XFieldName(), QStringLiteral("region"));
        QCOMPARE(first->XAxisCaption(), QStringLiteral("Sales region"));
        Post("rChartBgColor", QStringLiteral("#00ff00"));
        // A colour entered in the row is stored without "#" and in capitals. Loading removes the
        // "#" but leaves the case alone, which is why the first colour read "ff0000" above.
        QCOMPARE(first->BackgroundColor(), QStringLiteral("00FF00"));
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartBgColor")), QStringLiteral("00FF00"));
        Post("rChartPosition", QStringLiteral("Left"));
        QCOMPARE(first->Position(), 2);

        // Type 4021 shows the series fields and forces one series per field.
        Post("rChartType", QStringLiteral("Stacked Column 2D + Line Single Y Axis Chart"));
        QCOMPARE(first->ChartType(), 4021);
        QCOMPARE(first->SeriesType(), 1);
        QVERIFY(Row("rChartSeriesColumns")->Visible());
        // With this type the series come from fields in any case, so the choice of series type and
        // the single value field are hidden and the list of series fields takes their place.
        QVERIFY(!Row("rChartSeriesType")->Visible());
        QVERIFY(!Row("rChartYFieldName")->Visible());

        // The series fields dialog fills SUM and Y axis 1 for a chosen field.
        charts->ExecuteChartFields = [&](TfrmChartFields &W) {
            // The combined chart type draws columns and a line, so the dialog offers two ways to
            // render a series. It has a single Y axis, so that column is hidden, although a chosen
            // field still gets axis "1".
            if (!W.RenderAsVisible() || W.YAxisVisible() || W.RowCount() != 5 || W.RenderAsItems().size() != 2)
                return false;
            W.SetField(0, QStringLiteral("amount"));
            // Row 1 is left empty. The stored lists are closed up, giving two fields and two
            // functions.
            W.SetField(2, QStringLiteral("net=1,x"));
            return W.Summary(0) == QLatin1String("SUM") && W.YAxis(0) == QLatin1String("1");
        };
        charts->EditSeriesFields();
        QCOMPARE(first->YFieldName(), QStringLiteral("amount|net=1,x"));
        QCOMPARE(first->SummaryFunction(), QStringLiteral("SUM,SUM"));
        // The display joins the fields with commas, so "net=1,x" cannot be told from two names
        // there. The stored text with "|" is the one that can be split again.
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartSeriesColumns")), QStringLiteral("amount,net=1,x"));

        // A chart loaded with type 4021 and series type 0 stores 1.
        first->setSeriesType(0);
        charts->LoadChart(first);
        QCOMPARE(first->SeriesType(), 1);

        // Switching a multi-series chart to "Series Field" keeps the first series.
        Post("rChartType", QStringLiteral("Multi-series Column 2D Chart"));
        QVERIFY(Row("rChartSeriesType")->Visible());
        Post("rChartSeriesType", QStringLiteral("Series Field"));
        // With "Series Field" one value field is split by another field, so the second entry of
        // both the fields and the functions is dropped.
        QCOMPARE(first->SeriesType(), 0);
        QCOMPARE(first->YFieldName(), QStringLiteral("amount"));
        QCOMPARE(first->SummaryFunction(), QStringLiteral("SUM"));
        QVERIFY(Row("rChartSeriesFieldName")->Visible());
        Post("rChartSeriesFieldName", QStringLiteral("amount"));   // group level 0 < the category's 1
        QCOMPARE(Env.Dialogs.Texts().last(), QStringLiteral("The field 'amount' cannot be used for series."));
        QCOMPARE(first->SeriesFieldName(), QString());

        // The palette round-trips through its dialog.
        first->setColorPalette(QStringLiteral("#ff0000|#00ff00"));
        charts->LoadChart(first);
        // Starting from red and green, button 0 adds a third row, which is set to blue, and button
        // 2 moves it up one place, giving red, blue, green. The caption "2" of the middle row
        // shows that rows are numbered by place after a move.
        charts->ExecutePalette = [&](TfrmPalette &W) {
            if (W.inspPalette->EditorRows().size() != 2 || W.Colors() != QLatin1String("#ff0000|#00ff00"))
                return false;
            W.plButtonButtonClick(0);
            W.inspPalette->SetValue(W.inspPalette->FocusedRow(), QStringLiteral("#0000ff"));
            W.plButtonButtonClick(2);   // up one place
            return W.inspPalette->EditorRows().at(1)->Caption == QLatin1String("2");
        };
        charts->EditColorPalette();
        QCOMPARE(first->ColorPalette(), QStringLiteral("#ff0000|#0000ff|#00ff00"));

        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            QVERIFY(Form->grab().save(shots + QStringLiteral("/charts-general.png")));
            Form->pcChart->setCurrentWidget(charts->tsChartAdvanced);
            QVERIFY(Form->grab().save(shots + QStringLiteral("/charts-advanced.png")));
            Form->pcChart->setCurrentIndex(0);
        }

        // Advanced options are stored under their own names.
        TPropRow *color = charts->vgChartAdvanced->Row(QStringLiteral("options_title_fontColor"));
        charts->vgChartAdvanced->Model()->PostValue(color, QStringLiteral("#a0b0c0"));
        TPropRow *tension = charts->vgChartAdvanced->Row(QStringLiteral("options_line_tension"));
        charts->vgChartAdvanced->Model()->PostValue(tension, QStringLiteral("0.4"));
        QCOMPARE(Lib().GetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Sales"),
                                                 QStringLiteral("options.title.fontColor")),
                 QStringLiteral("A0B0C0"));
        QCOMPARE(Lib().GetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Sales"),
                                                 QStringLiteral("options.line_tension")),
                 QStringLiteral("0.4"));
        // The count shows that switching between charts refills the advanced grid and does not
        // build it again. The row pointers held by this test stay usable for that reason.
        const int builds = charts->AdvancedGridBuilds();
        charts->SelectChart(QStringLiteral("Chart3"));
        charts->SelectChart(QStringLiteral("Sales"));
        QCOMPARE(charts->AdvancedGridBuilds(), builds);
        QCOMPARE(color->Text(), QStringLiteral("A0B0C0"));

        // Black can be picked into an empty colour row; Cancel leaves the row empty.
        Form->pcChart->setCurrentWidget(charts->tsChartAdvanced);
        // Posting an invalid QVariant empties the row. A null row means that no colour is chosen,
        // which is not the same as black.
        charts->vgChartAdvanced->Model()->PostValue(color, QVariant());
        charts->vgChartAdvanced->EditRow(color);
        QToolButton *pick = charts->vgChartAdvanced->OpenEditor()->findChild<QToolButton *>(QStringLiteral("PropButton0"));
        QVERIFY(pick);
        bool shown = false;
        // The empty text makes the helper press Escape. The row has to stay null instead of taking
        // the colour the picker started with.
        AnswerWebPicker(QString(), &shown);
        pick->click();
        QVERIFY(shown);
        QVERIFY(color->IsNull());
        // Reset so that the second check proves a second picker and not the first one again.
        shown = false;
        AnswerWebPicker(QStringLiteral("#000000"), &shown);
        pick->click();
        QVERIFY(shown);
        QCOMPARE(color->Text(), QStringLiteral("000000"));
        // The row offers the named colours in their order and shows "Default" for no
        // colour; a colour chosen from that list is stored and shown as six digits.
        QCOMPARE(color->NullText, QStringLiteral("Default"));
        QCOMPARE(charts->inspChart->Row(QStringLiteral("rChartBgColor"))->NullText, QStringLiteral("Default"));
        auto *names = charts->vgChartAdvanced->OpenEditor()->findChild<QComboBox *>(QStringLiteral("PropColorList"));
        QVERIFY(names);
        QCOMPARE(names->count(), int(TPropertyGridModel::NamedColors().size()));
        QCOMPARE(names->itemText(0), TPropertyGridModel::NamedColors().first());
        QTest::keyClick(names, Qt::Key_Down);
        // Turns the list's first colour name into the stored form: name() gives "#rrggbb", mid(1)
        // cuts the "#" and the rest is put in capitals.
        const QString firstName = QColor(TPropertyGridModel::NamedColors().first()).name().mid(1).toUpper();
        QCOMPARE(Lib().GetChartExtensionProperty(QStringLiteral("Chartjs"), QStringLiteral("Report1"), QStringLiteral("Sales"),
                                                 QStringLiteral("options.title.fontColor")),
                 firstName);
        QCOMPARE(color->Text(), firstName);
        charts->vgChartAdvanced->CloseEditor();
        Form->pcChart->setCurrentIndex(0);
        charts->vgChartAdvanced->Model()->PostValue(color, QStringLiteral("#a0b0c0"));

        // Copy (named by the smallest free number, its caption the new name), show flag, remove.
        charts->dxBarBtnCopyChartClick();
        QCOMPARE(charts->SelectedChartName(), QStringLiteral("Chart1"));
        QCOMPARE(r->Charts()->Item(QStringLiteral("Chart1"))->Caption(), QStringLiteral("Chart1"));
        QCOMPARE(r->Charts()->Item(QStringLiteral("Chart1"))->ColorPalette(), first->ColorPalette());
        // Ticking the box in the list has to change the chart and the inspector's row together.
        charts->ToggleChartShow(charts->ctChart->currentItem());
        QVERIFY(!r->Charts()->Item(QStringLiteral("Chart1"))->Show());
        QCOMPARE(charts->inspChart->Text(QStringLiteral("rChartShow")), QStringLiteral("False"));
        // The top item is looked up anew in each round, because removing a chart takes its item
        // out of the list.
        while (charts->ctChart->topLevelItemCount() > 0) {
            charts->ctChart->setCurrentItem(charts->ctChart->topLevelItem(0));
            charts->dxBarBtnRemoveChartClick();
        }
        QCOMPARE(r->Charts()->Count(), 0);
        // With no chart left, the inspector is disabled and emptied, so it cannot show or edit a
        // chart that has been removed.
        QVERIFY(!charts->inspChart->isEnabled());
        QVERIFY(charts->inspChart->Text(QStringLiteral("rChartName")).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the output of moc has to
// be included below it.
VBX_TEST_MAIN(TestChartsUi)
#include "tst_charts_ui.moc"
