/*
 * Sets the controls of the global options page from code and reads the project after each change,
 * and also checks the opposite way, where Load copies the project's values into the controls. Each
 * test gets a new project and a new page on that project's context, and calls Load before it looks
 * at or changes a control. Messages are collected in Env.Dialogs instead of waiting for a user, so
 * the tests count them to tell whether a warning was raised.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/GlobalPageOptions.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

// "Page Options (Global)": every control writes its project setting at once; the
// page shows the project's values and writes none of them.
class TestGlobalPageOptionsUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    std::unique_ptr<TDesignerProject> P;
    // Declared after the project, so it is destroyed first; the page is built on the project's
    // context.
    std::unique_ptr<TGlobalPageOptions> W;
    KXPProject *Prj() const { return P->App()->Project(); }

private slots:
    void init()
    {
        // Env outlives the single test, so messages left by an earlier one would spoil the counts.
        Env.Dialogs.Clear();
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("id"), 3, 0, true)})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
        // The PDF test silences its note with "Don't show again"; resetting the flags lets each
        // test start with all notes active.
        P->Ctx->ShowAgainFlags.Reset();
        W = std::make_unique<TGlobalPageOptions>(*P->Ctx);
    }
    void cleanup()
    {
        W.reset();
        P.reset();
    }

    void loadShowsTheProjectAndWritesNothing()
    {
        Prj()->setRecPerPage(0);
        Prj()->setGroupPerPage(-1);
        // Style 1 sits at index 0, as the edit test shows, and 7 has no entry. The box must then
        // show no choice, and the project must still hold 7 after loading.
        Prj()->setPagerStyle(7);
        Prj()->setGroupPageSizes(QStringLiteral("1,2,5"));
        // The lower-case value has to find the entry "Pills" and yet stay in lower case in the
        // project.
        Prj()->setMultiPageType(QStringLiteral("pills"));
        Prj()->setExportType(QStringLiteral("PAGE"));
        Prj()->setExportPdf(true);
        W->Load();
        QCOMPARE(W->edRecPerPageGlobal->value(), 0);
        QCOMPARE(W->edGroupsPerPage->value(), -1);                        // the table rows' range: -1 shown as it is
        QCOMPARE(Prj()->RecPerPage(), 0);
        QCOMPARE(Prj()->GroupPerPage(), -1);
        QCOMPARE(W->cbPagerStyleGlobal->currentIndex(), -1);
        QCOMPARE(W->edGroupPageSizes->text(), QStringLiteral("1,2,5"));   // the group sizes, not the record sizes
        QCOMPARE(W->cbMultiPageType->currentText(), QStringLiteral("Pills"));
        QCOMPARE(W->cbExportType->currentIndex(), 1);
        QVERIFY(W->chkExportPdfGlobal->isChecked());
        QVERIFY(Env.Dialogs.Messages.isEmpty());                           // PDF set without its message
        QCOMPARE(Prj()->MultiPageType(), QStringLiteral("pills"));          // loading writes nothing else
        QCOMPARE(Prj()->PagerStyle(), 7);
    }

    void editsAreWrittenAtOnce()
    {
        W->Load();
        W->edPageSizesGlobal->setText(QStringLiteral("10, 20, 50, ALL"));
        // Blanks around the commas are dropped in the stored value, while the text in the editor
        // stays as typed, so the user's typing is not disturbed.
        QCOMPARE(Prj()->PageSizes(), QStringLiteral("10,20,50,ALL"));
        QCOMPARE(W->edPageSizesGlobal->text(), QStringLiteral("10, 20, 50, ALL"));
        W->edGroupPageSizes->setText(QStringLiteral(" 1 , 3"));
        QCOMPARE(Prj()->GroupPageSizes(), QStringLiteral("1,3"));
        // Setting an index that is already current sends no signal, so the box is emptied first to
        // make the choice of index 0 a real change.
        W->cbPagerStyleGlobal->setCurrentIndex(-1);
        W->cbPagerStyleGlobal->setCurrentIndex(0);
        QCOMPARE(Prj()->PagerStyle(), 1);
        W->cbSortTypeGlobal->setCurrentIndex(2);
        // Here the index itself is stored, unlike the pager style, which is the index plus one.
        QCOMPARE(Prj()->SortType(), 2);
        // Text that is not a number is stored as 0.
        W->edRecPerRowGlobal->setCurrentText(QStringLiteral("abc"));
        QCOMPARE(Prj()->MultiColumn(), 0);
        W->edRecPerRowGlobal->setCurrentText(QStringLiteral("4"));
        QCOMPARE(Prj()->MultiColumn(), 4);
        W->edRecPerPageGlobal->setValue(33);
        QCOMPARE(Prj()->RecPerPage(), 33);
        W->chkMultipleDelGlobal->setChecked(true);
        QVERIFY(Prj()->MultiDelete());
        W->chkExportXmlGlobal->setChecked(true);
        QVERIFY(Prj()->ExportXml());
        W->cbMultiPageType->setCurrentText(QStringLiteral("Accordion"));
        QCOMPARE(Prj()->MultiPageType(), QStringLiteral("Accordion"));
        W->cbExportType->setCurrentIndex(1);
        QCOMPARE(Prj()->ExportType(), QStringLiteral("PAGE"));
        // No choice is stored as an empty string.
        W->cbExportType->setCurrentIndex(-1);
        QCOMPARE(Prj()->ExportType(), QString());
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    void pdfWarnsEachTimeUntilSilenced()
    {
        W->Load();
        W->chkExportPdfGlobal->setChecked(true);
        QVERIFY(Prj()->ExportPdf());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("Note that this feature requires PDF Export extension")));
        // Switching off writes the setting without a message, so the count stays at 1.
        W->chkExportPdfGlobal->setChecked(false);
        QVERIFY(!Prj()->ExportPdf());
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        // The answer is set before the tick that raises the message. That second note still
        // appears and makes the count 2; the later tick adds none but still writes the setting.
        Env.Dialogs.Answer(mrOk, true);   // "Don't show again"
        W->chkExportPdfGlobal->setChecked(true);
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        W->chkExportPdfGlobal->setChecked(false);
        W->chkExportPdfGlobal->setChecked(true);
        QCOMPARE(Env.Dialogs.Messages.size(), 2);
        QVERIFY(Prj()->ExportPdf());
    }

    void selectedRecordsWarnsAboutKeylessTables()
    {
        W->Load();
        W->resize(700, 500);
        W->show();
        QVERIFY(QTest::qWaitForWindowExposed(W.get()));
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends
        // it by hand. The two steps together must raise exactly one message.
        emit W->cbExportType->activated(2);
        W->cbExportType->setCurrentIndex(2);
        QCOMPARE(Prj()->ExportType(), QStringLiteral("SELECTED"));
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY(Env.Dialogs.Messages.first().Text.startsWith(QStringLiteral("Note that 'Selected records' export type is not applicable")));
        // A picture of the page is saved only when this variable names a folder; the checks do not
        // depend on it.
        const QString dir = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!dir.isEmpty())
            W->grab().save(dir + QStringLiteral("/globalpageoptions.png"));
    }
};

VBX_TEST_MAIN(TestGlobalPageOptionsUi)
#include "tst_globalpageoptions_ui.moc"
