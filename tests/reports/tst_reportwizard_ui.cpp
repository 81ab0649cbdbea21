// The summary report wizard driven from the keyboard: a closed row box stepped with
// the arrow keys offers every field, so the dialog itself keeps each field once.
#include "testmain.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "reports/ReportDialogs.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

class TestReportWizardUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Focuses a closed row box and presses Down Steps times, as a user tabbing through.
    static void StepDown(QComboBox *Box, int Steps)
    {
        Box->setFocus();
        for (int i = 0; i < Steps; ++i)
            QTest::keyClick(Box, Qt::Key_Down);
    }

    static void PressOk(TfrmRptWiz &W)
    {
        QPushButton *ok = W.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

private slots:
    // The sort editor of a table: "region" picked in rows 1 and 3 is sorted once, by
    // its first row's direction, and the row after it closes up.
    void sortOnlyKeepsEachFieldOnce()
    {
        TAppContext Ctx;
        TCurrentObjects Current(Ctx);
        TfrmRptWiz W(Ctx, Current, nullptr);
        W.SelectedFields = {{QStringLiteral("id"), 3}, {QStringLiteral("region"), 202}, {QStringLiteral("amount"), 131}};
        W.SetSortOnly(true);
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        StepDown(W.edSortField[0], 3);   // blank, id, region
        QCOMPARE(W.edSortField[0]->currentText(), QStringLiteral("region"));
        QTest::mouseClick(W.btnSortFieldOrder[0], Qt::LeftButton);   // descending
        StepDown(W.edSortField[1], 4);   // amount
        StepDown(W.edSortField[2], 3);   // region again
        QCOMPARE(W.edSortField[2]->currentText(), QStringLiteral("region"));
        PressOk(W);
        QCOMPARE(W.result(), int(QDialog::Accepted));
        QCOMPARE(W.SortFields, QStringLiteral("region=2,amount=1"));
    }

    // Grouping levels: a field picked again in a lower row keeps its first level with
    // that level's direction and summary; the levels close up.
    void groupingKeepsEachFieldOnce()
    {
        TAppContext Ctx;
        TCurrentObjects Current(Ctx);
        TfrmRptWiz W(Ctx, Current, nullptr);
        W.SelectedFields = {{QStringLiteral("id"), 3}, {QStringLiteral("region"), 202}, {QStringLiteral("amount"), 131}};
        W.SetGroupLevelOnly(true);
        W.show();
        QVERIFY(QTest::qWaitForWindowExposed(&W));
        StepDown(W.edGpFld[0], 3);   // region
        QTest::mouseClick(W.btnGrpFldOrder[0], Qt::LeftButton);
        QTest::mouseClick(W.chkGpFldSummary[0], Qt::LeftButton);
        StepDown(W.edGpFld[1], 3);   // region again
        StepDown(W.edGpFld[2], 2);   // id
        PressOk(W);
        QCOMPARE(W.result(), int(QDialog::Accepted));
        QCOMPARE(W.GroupFields, QStringLiteral("region=513,id=256"));
    }
};

VBX_TEST_MAIN(TestReportWizardUi)
#include "tst_reportwizard_ui.moc"
