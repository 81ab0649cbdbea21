/*
 * Loads tables and a report into the fields grid and reads the result back from its model, cell by
 * cell. Build makes a new project, host, pair of grids and controller; a slot then calls
 * LoadFieldGrid, which fills the main grid and sends unsupported fields to the second one. Values
 * are compared in three places: the grid's cells, the project's own field objects, and the list of
 * calls that the host records. Build has to run before anything reads the model, because the model
 * belongs to the controller. The drawing of the grid is not needed here, so it is not shown on the
 * screen.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/FieldsGrid.h"
#include "widgets/BandedGrid.h"

// The fields grid: bands and columns, which cells are blank for which field, the
// report layout, unsupported fields, and refilling in place.
class TestFieldsGridUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // The controller works on the project, the host, State and both grids, so it is declared last
    // and goes first when the test object is destroyed. State is a plain member that Build does
    // not renew, so it is carried from one slot to the next.
    std::unique_ptr<TDesignerProject> P;
    std::unique_ptr<TRecordingHost> Host;
    TDesignerState State;
    std::unique_ptr<TBandedGrid> Grid;
    std::unique_ptr<TBandedGrid> Unsup;
    std::unique_ptr<TFieldsGridController> C;

    TFieldsGridModel *M() const { return C->Model(); }
    // Field must have a row in the main grid; an unsupported field such as "shape" has none there,
    // and FindFieldRow gives null for it. Col() turns the column's identifier into the model's
    // column index.
    QString Cell(const QString &Field, TFieldsColumn Col) const { return M()->Cell(M()->FindFieldRow(Field), M()->Col(Col)); }

    void Build(const QString &Type = QStringLiteral("SQLITE"))
    {
        TSchema s;
        // Each field stands for one rule. "id" is an auto-increment key, "locked" has no attribute
        // bits, "odd" has a type code without a description, "kind" carries a server type text,
        // and the final false of "shape" makes it unsupported. "empty" has no fields, for the
        // check of an empty grid.
        s.Tables = {SchemaTable(QStringLiteral("items"),
                                {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("weight"), 4),
                                 SchemaField(QStringLiteral("note"), 201),
                                 SchemaField(QStringLiteral("title"), 202, 0, false, 0x4),
                                 SchemaField(QStringLiteral("photo"), 205),
                                 SchemaField(QStringLiteral("active"), 11),
                                 SchemaField(QStringLiteral("kind"), 200, 10, false, 0x4, false, QStringLiteral("enum('a','b')")),
                                 SchemaField(QStringLiteral("odd"), 300),
                                 SchemaField(QStringLiteral("shape"), 128, 0, false, 0x4, false, QString(), false),
                                 SchemaField(QStringLiteral("locked"), 3, 0, false, 0)}),
                    SchemaTable(QStringLiteral("empty"), {})};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s, Type);
        // The tag NO is set before the grid is loaded; the "text size 0" row of blankCells expects
        // the Edit Tag cell of this field to be blank because of it.
        P->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("title"))->setFldEditTag(QStringLiteral("NO"));
        P->RegisterObjects();
        Host = std::make_unique<TRecordingHost>();
        Grid = std::make_unique<TBandedGrid>();
        Unsup = std::make_unique<TBandedGrid>();
        C = std::make_unique<TFieldsGridController>(*P->Ctx, *P->Cur, *Host, State, Grid.get(), Unsup.get());
        C->UpdateFieldGridIndexes();
    }

private slots:
    void cleanup()
    {
        // The controller goes before the grids and the project it works on. The host is left
        // alone, since Build replaces it when no controller uses it any more.
        C.reset();
        Grid.reset();
        Unsup.reset();
        P.reset();
    }

    void bandsAndColumnCache()
    {
        Build();
        QCOMPARE(M()->ColumnCount(), 32);
        QCOMPARE(M()->BandCount(), 9);
        QCOMPARE(M()->Col(colFieldName), 0);
        QCOMPARE(M()->Col(colEditTag), 21);
        // Index 31 is the last of the 32 columns, so a column added or removed before it shows up
        // here.
        QCOMPARE(M()->Col(colDrilldownParameter), 31);
        QCOMPARE(M()->Column(M()->Col(colSearchOperator2)).Caption, QStringLiteral("Operator 2"));
        QCOMPARE(Grid->FrozenColumns(), QList<int>{0});
        QVERIFY(Grid->isColumnHidden(M()->Col(colDetailReport))); // the drill-down band is for reports
        QCOMPARE(Grid->objectName(), QStringLiteral("tlFields"));
        QCOMPARE(Unsup->objectName(), QStringLiteral("UnSupFieldGrid"));
    }

    void blankCells_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("blank");
        QTest::addColumn<QStringList>("filled");
        // Packs column identifiers as number texts, because a QStringList can be carried in a data
        // row as it is. blankCells turns each text back with toInt and a cast.
        const auto cols = [](std::initializer_list<TFieldsColumn> L) {
            QStringList s;
            for (TFieldsColumn c : L)
                s << QString::number(c);
            return s;
        };
        // Auto-increment key without updatable attributes: Edit shown, Add and Multi-Update blank.
        QTest::newRow("auto key") << "id" << cols({colAdd, colMultiUpdate, colSize})
                                  << cols({colEdit, colPrimaryKey, colQuickSearch, colSearch});
        // A number field has no size to show, but otherwise the row is full: it may be a key, be
        // edited and take part in the quick search.
        QTest::newRow("single") << "weight" << cols({colSize}) << cols({colPrimaryKey, colEdit, colAdd, colMultiUpdate, colQuickSearch});
        QTest::newRow("memo") << "note" << cols({colPrimaryKey}) << cols({colQuickSearch, colSearch, colExtendedSearch});
        // A binary field loses the whole search side, operators and default values included, but
        // can still be listed and edited.
        QTest::newRow("binary") << "photo"
                                << cols({colPrimaryKey, colQuickSearch, colSearch, colExtendedSearch, colSearchOperator,
                                         colSearchOperator2, colSearchDefaultValue, colSearchDefaultValue2})
                                << cols({colEdit, colList});
        // For a Boolean field the quick search and the advanced search differ: the first is blank,
        // the second is offered.
        QTest::newRow("boolean") << "active" << cols({colQuickSearch, colPrimaryKey}) << cols({colSearch, colExtendedSearch});
        QTest::newRow("not updatable") << "locked" << cols({colEdit, colAdd, colMultiUpdate}) << cols({colPrimaryKey, colSearch});
        // Two separate reasons for a blank: the size is stored as 0, and the edit tag was set to
        // NO in Build.
        QTest::newRow("text size 0") << "title" << cols({colSize, colEditTag}) << cols({colPrimaryKey});
    }
    void blankCells()
    {
        QFETCH(QString, field);
        QFETCH(QStringList, blank);
        QFETCH(QStringList, filled);
        Build();
        C->LoadFieldGrid(QStringLiteral("items"), true);
        // Blank means an empty text. An unticked box holds the text "False" and so counts as
        // filled. Column() gets the identifier's number directly as an index while Cell goes
        // through Col(), so both reach the same column as long as the two orders agree.
        for (const QString &c : blank)
            QVERIFY2(Cell(field, TFieldsColumn(c.toInt())).isEmpty(), qPrintable(M()->Column(c.toInt()).Name));
        for (const QString &c : filled)
            QVERIFY2(!Cell(field, TFieldsColumn(c.toInt())).isEmpty(), qPrintable(M()->Column(c.toInt()).Name));
        // A blank check-box cell shows no box.
        for (const QString &c : blank)
            if (M()->Column(c.toInt()).Editor == TGridEditor::CheckBox)
                QVERIFY(!M()->CheckState(M()->FindFieldRow(field), c.toInt()).isValid());
    }

    void cellTextsAndRows()
    {
        Build();
        C->LoadFieldGrid(QStringLiteral("items"), true);
        QCOMPARE(P->Cur->GetCurrentTable()->TblName(), QStringLiteral("items"));
        // The schema has ten fields; "shape" is unsupported and gets no row here, which leaves 9.
        QCOMPARE(M()->TopRowCount(), 9);
        QCOMPARE(Cell(QStringLiteral("weight"), colDataType), QStringLiteral("4-Byte Real (adSingle)"));
        QCOMPARE(Cell(QStringLiteral("odd"), colDataType), QStringLiteral("(Unknown)"));
        QCOMPARE(Cell(QStringLiteral("id"), colPrimaryKey), QStringLiteral("True"));
        // 38 is the picture of a key field; 8, on the next line, is that of a field that is not a
        // key.
        QCOMPARE(M()->FindFieldRow(QStringLiteral("id"))->Image, 38);
        QCOMPARE(M()->FindFieldRow(QStringLiteral("weight"))->Image, 8);
        QCOMPARE(Cell(QStringLiteral("kind"), colPrimaryKey), QStringLiteral("False")); // not MySQL
        QCOMPARE(Cell(QStringLiteral("kind"), colSize), QStringLiteral("10"));
        QCOMPARE(Cell(QStringLiteral("kind"), colViewTag), QStringLiteral("FORMATTED TEXT"));
        QCOMPARE(Cell(QStringLiteral("kind"), colEditTag), QStringLiteral("TEXT"));
        QCOMPARE(Cell(QStringLiteral("kind"), colSearchOperator), QStringLiteral("="));
        // Unsupported fields go to their own grid.
        QCOMPARE(C->UnsupportedModel()->TopRowCount(), 1);
        // Column 1 of the second grid holds the type's description.
        QCOMPARE(C->UnsupportedModel()->Cell(C->UnsupportedModel()->TopRow(0), 1), QStringLiteral("Binary value (adBinary)"));
        QVERIFY(!M()->FindFieldRow(QStringLiteral("shape")));
        // The first row was focused and its field made current.
        QCOMPARE(Grid->FocusedRow(), M()->TopRow(0));
        QCOMPARE(P->Cur->GetCurrentField()->FldName(), QStringLiteral("id"));

        // Refill in place after a change of the library: same rows, new values.
        TGridRow *weight = M()->FindFieldRow(QStringLiteral("weight"));
        // The change is made in the project's field, not in the cell, so the "False" read below
        // can only have come from the refill. The row pointer taken before must still be the row
        // found by name: with false as second argument the rows are kept and get new texts.
        P->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("weight"))->setFldList(false);
        C->LoadFieldGrid(QStringLiteral("items"), false);
        QCOMPARE(M()->FindFieldRow(QStringLiteral("weight")), weight);
        QCOMPARE(Cell(QStringLiteral("weight"), colList), QStringLiteral("False"));
        QVERIFY(Host->Calls.contains(QStringLiteral("ReShowTab")));

        // A table without fields: empty grid, status bar refreshed.
        Host->Calls.clear();
        // The calls were cleared just before, so the count of 1 belongs to this load alone.
        C->LoadFieldGrid(QStringLiteral("empty"), true);
        QCOMPARE(M()->TopRowCount(), 0);
        QCOMPARE(Host->Count(QStringLiteral("UpdateStatusBar 0")), 1);
    }

    void mySqlEnumIsNoKey()
    {
        Build(QStringLiteral("MYSQL"));
        C->LoadFieldGrid(QStringLiteral("items"), true);
        // The same field shows "False" under SQLITE, where it may be a key. Under MYSQL its server
        // type enum('a','b') rules it out and the cell is blank.
        QCOMPARE(Cell(QStringLiteral("kind"), colPrimaryKey), QString());
        QCOMPARE(Cell(QStringLiteral("weight"), colPrimaryKey), QStringLiteral("False"));
        // MySQL columns are named by the server's type, with the data type's name.
        QCOMPARE(Cell(QStringLiteral("kind"), colDataType), QStringLiteral("ENUM (adVarChar)"));
        // "weight" has no server type text, so its description falls back to the one made from the
        // type code.
        QCOMPARE(Cell(QStringLiteral("weight"), colDataType), QStringLiteral("4-Byte Real (adSingle)"));
    }

    void reportLayoutAndBack()
    {
        Build();
        KXPTable *rep = P->App()->AddReport(QStringLiteral("sales"), QStringLiteral("items"));
        rep->setTblReportType(QStringLiteral("crosstab"));
        // One field for each role: "region" becomes a crosstab row, "amount" the summary value and
        // "other" gets no role. All three have the same type and attributes, so a difference in
        // their Search cells comes from the role.
        for (const char *n : {"region", "amount", "other"}) {
            KXPField *f = rep->Fields()->Add(QString::fromLatin1(n));
            f->setFldType(200);
            f->setFldAttributes(0x4);
        }
        rep->Fields()->Item(QStringLiteral("region"))->setFldCrosstabRow(1);
        rep->Fields()->Item(QStringLiteral("amount"))->setFldCrosstabValue(1);
        C->LoadFieldGrid(QStringLiteral("sales"), true);
        QCOMPARE(M()->Column(M()->Col(colList)).Caption, QStringLiteral("Show"));
        QCOMPARE(M()->Band(bandListPage).Caption, QStringLiteral("Report Page"));
        QCOMPARE(M()->Band(bandSearchPage).Caption, QStringLiteral("Report (Extended Search)"));
        // Both groups of columns have to be hidden for a report: those that have no meaning in its
        // layout, and the view and edit pages that it does not have.
        for (TFieldsColumn c : {colPageNo, colAutoUpdateValue, colExport, colAggregate, colQuickSearch, colSearch})
            QVERIFY(Grid->isColumnHidden(M()->Col(c)));
        for (TFieldsColumn c : {colView, colEdit, colAdd, colMultiUpdate})
            QVERIFY(Grid->isColumnHidden(M()->Col(c)));
        QVERIFY(!Grid->isColumnHidden(M()->Col(colDetailReport)));
        // Search only for the crosstab fields that are not the summary.
        QCOMPARE(Cell(QStringLiteral("region"), colSearch), QStringLiteral("False"));
        QCOMPARE(Cell(QStringLiteral("amount"), colSearch), QString());
        QCOMPARE(Cell(QStringLiteral("other"), colSearch), QString());

        // The same grid held a report a moment ago, so this load has to take back the captions,
        // the band titles and the hidden columns. Without that a table would be shown in the
        // report's layout.
        C->LoadFieldGrid(QStringLiteral("items"), true);
        QCOMPARE(M()->Column(M()->Col(colList)).Caption, QStringLiteral("List"));
        QCOMPARE(M()->Band(bandListPage).Caption, QStringLiteral("List Page"));
        QCOMPARE(M()->Band(bandSearchPage).Caption, QStringLiteral("Advanced Search Page"));
        for (TFieldsColumn c : {colPageNo, colSearch, colView, colEdit, colMultiUpdate})
            QVERIFY(!Grid->isColumnHidden(M()->Col(c)));
        QVERIFY(Grid->isColumnHidden(M()->Col(colDetailReport)));
    }

    void editsGoToTheField()
    {
        Build();
        C->LoadFieldGrid(QStringLiteral("items"), true);
        TGridRow *row = M()->FindFieldRow(QStringLiteral("weight"));
        Grid->FocusRow(row);
        // setData gives true when the cell takes the text and false for the data type, which
        // cannot be edited. The values are read from the project's field directly afterwards, with
        // no other step to store them; the text "2" arrives there as the number 2.
        QVERIFY(M()->setData(M()->IndexOf(row, M()->Col(colCaption)), QStringLiteral("Weight (kg)")));
        QVERIFY(M()->setData(M()->IndexOf(row, M()->Col(colPageNo)), QStringLiteral("2")));
        QVERIFY(!M()->setData(M()->IndexOf(row, M()->Col(colDataType)), QStringLiteral("x")));
        const KXPField *f = P->Table(QStringLiteral("items"))->Fields()->Item(QStringLiteral("weight"));
        QCOMPARE(f->FldCaption(), QStringLiteral("Weight (kg)"));
        QCOMPARE(f->FldPageNo(), 2);
        // Search texts of a field that cannot be searched stay closed.
        const QModelIndex op = M()->IndexOf(M()->FindFieldRow(QStringLiteral("photo")), M()->Col(colSearchOperator));
        // "photo" is binary. Its cell is closed through the item flags, so a view does not open an
        // editor on it.
        QVERIFY(!(M()->flags(op) & Qt::ItemIsEditable));
    }
};

VBX_TEST_MAIN(TestFieldsGridUi)
#include "tst_fieldsgrid_ui.moc"
