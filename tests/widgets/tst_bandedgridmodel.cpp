// The cells of a banded grid's rows: every text set is the text read back, in any of
// many columns, whatever it replaces; a change is announced once and only when the
// text differs; a layout with fewer columns empties the cells it drops.
#include "testmain.h"
#include "widgets/BandedGridModel.h"
#include <QSignalSpy>

class TestBandedGridModel : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    static QVector<TGridColumn> Columns(int Count)
    {
        QVector<TGridColumn> columns;
        for (int c = 0; c < Count; ++c) {
            TGridColumn col{QStringLiteral("col%1").arg(c), QStringLiteral("Column %1").arg(c)};
            if (c % 3 == 1)
                col.Editor = TGridEditor::CheckBox;
            columns << col;
        }
        return columns;
    }

private slots:
    void cellsKeepTheirTexts_data()
    {
        QTest::addColumn<QStringList>("texts");   // set one after the other into each cell
        QTest::newRow("check-box texts") << QStringList{"True", "False", "True"};
        QTest::newRow("text over a check-box text and back") << QStringList{"False", "Alpha", "True", "Beta", "False"};
        QTest::newRow("emptied") << QStringList{"True", "", "Gamma", "", "False", ""};
        QTest::newRow("other letter case") << QStringList{"true", "TRUE", "True", "false", "False"};
        QTest::newRow("same text twice") << QStringList{"Delta", "Delta", "False", "False"};
    }

    void cellsKeepTheirTexts()
    {
        QFETCH(QStringList, texts);
        constexpr int ColumnCount = 70;   // beyond one word of marks
        TBandedGridModel m;
        m.SetLayout(Columns(ColumnCount), {TGridBand{}});
        TGridRow *row = m.AddRow();
        TGridRow *other = m.AddRow();
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        for (int c = 0; c < ColumnCount; ++c) {
            QString was;
            for (const QString &t : texts) {
                changed.clear();
                m.SetCell(row, c, t);
                QCOMPARE(m.Cell(row, c), t);
                QCOMPARE(changed.count(), t == was ? 0 : 1);
                was = t;
            }
            // Every other cell of the row keeps what it was given.
            for (int d = 0; d < ColumnCount; ++d)
                QCOMPARE(m.Cell(row, d), d <= c ? texts.last() : QString());
            QCOMPARE(m.Cell(other, c), QString());
        }
        QCOMPARE(m.Cell(row, ColumnCount), QString());
        QCOMPARE(m.Cell(row, -1), QString());
        m.SetCell(row, ColumnCount, QStringLiteral("beyond"));
        QCOMPARE(m.Cell(row, ColumnCount), QString());
    }

    void cellsAcrossLayouts()
    {
        TBandedGridModel m;
        m.SetLayout(Columns(40), {TGridBand{}});
        TGridRow *row = m.AddRow();
        for (int c = 0; c < 40; ++c)
            m.SetCell(row, c, c % 2 ? QStringLiteral("True") : QStringLiteral("text %1").arg(c));
        // A cell set from another cell of the same row.
        m.SetCell(row, 1, row->Text(2));
        m.SetCell(row, 39, row->Text(0));
        QCOMPARE(m.Cell(row, 1), QStringLiteral("text 2"));
        QCOMPARE(m.Cell(row, 39), QStringLiteral("text 0"));
        // Check boxes read their cells.
        QCOMPARE(m.data(m.index(0, 4), Qt::CheckStateRole), QVariant(Qt::Unchecked));   // "text 4"
        QCOMPARE(m.data(m.index(0, 7), Qt::CheckStateRole), QVariant(Qt::Checked));

        // Fewer columns drop the cells beyond them; more columns come back empty.
        m.SetLayout(Columns(33), {TGridBand{}});
        QCOMPARE(m.Cell(row, 32), QStringLiteral("text 32"));
        QCOMPARE(m.Cell(row, 31), QStringLiteral("True"));
        m.SetLayout(Columns(40), {TGridBand{}});
        for (int c = 33; c < 40; ++c)
            QCOMPARE(m.Cell(row, c), QString());
        m.SetLayout(Columns(3), {TGridBand{}});
        m.SetLayout(Columns(40), {TGridBand{}});
        QCOMPARE(m.Cell(row, 0), QStringLiteral("text 0"));
        QCOMPARE(m.Cell(row, 1), QStringLiteral("text 2"));
        QCOMPARE(m.Cell(row, 2), QStringLiteral("text 2"));
        for (int c = 3; c < 40; ++c)
            QCOMPARE(m.Cell(row, c), QString());
    }
};

VBX_TEST_MAIN(TestBandedGridModel)
#include "tst_bandedgridmodel.moc"
