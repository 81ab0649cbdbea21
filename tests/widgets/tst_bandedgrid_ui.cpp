#include "testmain.h"
#include "testmodal.h"
#include "widgets/BandedGrid.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

// The banded grid's in-place editors with the program's real message boxes: a handler of
// an editor's choice or button that shows a box (whose modal loop closes the editor, as
// the box takes the focus) or reloads the grid, and what the editor does afterwards.
class TestBandedGridUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    std::unique_ptr<TBandedGrid> Grid;
    std::unique_ptr<TBandedGridModel> Model;

    void Build()
    {
        Model = std::make_unique<TBandedGridModel>();
        Model->SetFlat(true);
        TGridColumn name;
        name.Name = QStringLiteral("colName");
        name.Caption = QStringLiteral("Name");
        TGridColumn tag;
        tag.Name = QStringLiteral("colTag");
        tag.Caption = QStringLiteral("Tag");
        tag.Editor = TGridEditor::Combo;
        tag.Items = {QStringLiteral("TEXT"), QStringLiteral("FILE"), QStringLiteral("SELECT")};
        tag.ImmediateEdit = true;
        TGridColumn cap;
        cap.Name = QStringLiteral("colCaption");
        cap.Caption = QStringLiteral("Caption");
        cap.Editor = TGridEditor::ButtonText;
        Model->SetLayout({name, tag, cap}, {TGridBand{QStringLiteral("Field"), true, false}});
        for (const char *n : {"id", "memo"}) {
            TGridRow *r = Model->AddRow();
            Model->SetCell(r, 0, QString::fromLatin1(n));
            Model->SetCell(r, 1, QStringLiteral("TEXT"));
        }
        Grid = std::make_unique<TBandedGrid>();
        Grid->SetGridModel(Model.get());
        Grid->resize(600, 300);
        Grid->show();
        Grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(Grid.get()));
    }

    QComboBox *OpenTagList(int Row)
    {
        const QModelIndex tag = Model->IndexOf(Model->TopRow(Row), 1);
        Grid->setFocus();
        Grid->setCurrentIndex(tag);
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(tag).center());
        QComboBox *combo = nullptr;
        (void)QTest::qWaitFor([&] {
            combo = Grid->viewport()->findChild<QComboBox *>();
            return combo && combo->isVisible();
        }, 2000);
        return combo;
    }

private slots:
    void cleanup()
    {
        Grid.reset();
        Model.reset();
    }

    // A box shown on a choice in a list cell (the fields grid's Edit Tag warnings) runs
    // its modal loop, is closed by a click, and the program goes on: the list's editor
    // outlives the handler, and the choice stays posted.
    void boxOnListChoiceClosesByClick_data()
    {
        QTest::addColumn<bool>("Reload");
        QTest::newRow("box") << false;
        QTest::newRow("box, then the rows reloaded") << true;
    }
    void boxOnListChoiceClosesByClick()
    {
        QFETCH(bool, Reload);
        Build();
        TRealModalBoxes boxes;
        QStringList seen;
        QPointer<QComboBox> watch;
        bool aliveAfterBox = false;
        connect(Grid.get(), &TBandedGrid::EditorCloseUp, this, [&](TGridRow *Row, int Column, const QString &Text) {
            seen << QStringLiteral("%1 %2").arg(Model->Cell(Row, 0), Text);
            QCOMPARE(Column, 1);
            QCOMPARE(Model->Cell(Row, 1), Text);
            if (Reload) {
                Model->BeginUpdate(true);
                Model->SetCell(Model->TopRow(1), 1, QStringLiteral("TEXT"));
                Model->EndUpdate();
            }
            TDialogService::Instance().MessageDlg(QStringLiteral("Chosen: ") + Text, TMsgDlgType::mtWarning, mbOK);
            // The list whose signal runs this handler is still there.
            aliveAfterBox = !watch.isNull();
        });
        boxes.Dialogs.Answer(mrOk);
        QComboBox *combo = OpenTagList(1);
        QVERIFY(combo);
        watch = combo;
        QVERIFY(RealModal::ChooseInPopup(combo, QStringLiteral("FILE")));
        QCOMPARE(seen, QStringList{QStringLiteral("memo FILE")});
        QVERIFY(aliveAfterBox);
        QCOMPARE(boxes.Dialogs.Texts(), QStringList{QStringLiteral("Chosen: FILE")});
        QCOMPARE(boxes.Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        QCOMPARE(boxes.Dialogs.Depth, 0);
        QCOMPARE(Model->Cell(Model->TopRow(1), 1), Reload ? QStringLiteral("TEXT") : QStringLiteral("FILE"));
        // The editor goes once the choice is over, not while it is being made.
        QTRY_VERIFY(!watch || !watch->isVisible());
        QTest::qWait(50);
        QVERIFY(Grid->isVisible());
    }

    // A box shown from a cell's button, after which the handler reloads the grid's rows
    // (a dialog that changed the rows), does not take the button from under its click.
    void boxFromCellButtonThenReload()
    {
        Build();
        TRealModalBoxes boxes;
        int clicks = 0;
        QPointer<QToolButton> watch;
        bool aliveAfterBox = false;
        connect(Grid.get(), &TBandedGrid::EditButtonClicked, this, [&](TGridRow *, int) {
            ++clicks;
            Model->BeginUpdate(true);
            Model->SetCell(Model->TopRow(0), 2, QStringLiteral("Id"));
            Model->EndUpdate();
            TDialogService::Instance().MessageDlg(QStringLiteral("Caption set."), TMsgDlgType::mtInformation, mbOK);
            aliveAfterBox = !watch.isNull();
        });
        boxes.Dialogs.Answer(mrOk);
        const QModelIndex cap = Model->IndexOf(Model->TopRow(0), 2);
        Grid->setCurrentIndex(cap);
        Grid->edit(cap);
        QLineEdit *line = nullptr;
        QTRY_VERIFY((line = Grid->viewport()->findChild<QLineEdit *>()) && line->isVisible());
        QToolButton *button = nullptr;
        for (QToolButton *b : line->findChildren<QToolButton *>())
            if (b->isVisible())
                button = b;
        QVERIFY(button);
        watch = button;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(aliveAfterBox);
        QCOMPARE(boxes.Dialogs.Texts(), QStringList{QStringLiteral("Caption set.")});
        QCOMPARE(boxes.Dialogs.Clicked, QStringList{QStringLiteral("mbOK")});
        QCOMPARE(Model->Cell(Model->TopRow(0), 2), QStringLiteral("Id"));
        QTest::qWait(50);
        QVERIFY(Grid->isVisible());
    }
};

VBX_TEST_MAIN(TestBandedGridUi)
#include "tst_bandedgrid_ui.moc"
