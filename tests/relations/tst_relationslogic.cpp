// The quoted field lists the diagram and the Master/Detail grid exchange.
#include "testmain.h"
#include "relations/RelationsLogic.h"

// Checks the text forms of a relationship: field lists joined to and split from quoted text, the
// join preview built from them, and the rows made from diagram links. The table-driven fieldLists
// case runs both directions on the same pairs, so JoinFieldList and SplitFieldList must stay exact
// inverses.
class TestRelationsLogic : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void fieldLists_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << QStringList{QStringLiteral("id")} << QStringLiteral("\"id\"");
        QTest::newRow("two") << QStringList{QStringLiteral("a"), QStringLiteral("b")} << QStringLiteral("\"a\",\"b\"");
        QTest::newRow("comma and blank") << QStringList{QStringLiteral("Line, Item"), QStringLiteral(" x ")}
                                         << QStringLiteral("\"Line, Item\",\" x \"");
        // A quote inside a name is doubled, so Reports "To" becomes "Reports ""To""" with its
        // outer quotes.
        QTest::newRow("quotes") << QStringList{QStringLiteral("Reports \"To\"")} << QStringLiteral("\"Reports \"\"To\"\"\"");
        QTest::newRow("none") << QStringList{} << QString();
    }

    void fieldLists()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, text);
        QCOMPARE(JoinFieldList(names), text);
        QCOMPARE(SplitFieldList(text), names);
    }

    void unquotedItems()
    {
        // Unquoted items lose the blanks around them, while quoted ones keep theirs, as " x " does
        // above.
        QCOMPARE(SplitFieldList(QStringLiteral(" a , b,\"c\"")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    }

    void previewPairsUpToTheShorterList()
    {
        TRelationshipRow r;
        r.MasterTable = QStringLiteral("m");
        r.DetailTable = QStringLiteral("d");
        // Three master fields meet two detail fields, so "c" has no partner and gets no line.
        r.MasterFields = QStringLiteral("\"a\",\"b\",\"c\"");
        r.DetailFields = QStringLiteral("\"x\",\"y\"");
        const auto q = [](const QString &n) { return QLatin1Char('`') + n + QLatin1Char('`'); };
        QCOMPARE(RelationshipPreview(r, q), QStringLiteral("`m`.`a` = `d`.`x`\n`m`.`b` = `d`.`y`"));
    }

    void rowsFromTheDiagramTakeTheNextSequence()
    {
        int next = 5;
        const QList<TRelationshipRow> rows = RowsFromRelationships(
            {{QStringLiteral("a"), QStringLiteral("b"), {}, {}, false, false, false, 0},
             {QStringLiteral("c"), QStringLiteral("d"), {}, {}, true, false, false, 2}}, next);
        // Sequence 0 takes next (5) and moves it to 6; the given 2 stays and uses up no number. Id
        // is the position in the input.
        QCOMPARE(rows[0].Seq, 5);
        QCOMPARE(rows[0].Id, 0);
        QCOMPARE(rows[1].Seq, 2);
        QCOMPARE(rows[1].Id, 1);
        QCOMPARE(next, 6);
    }
};

VBX_TEST_MAIN(TestRelationsLogic)
#include "tst_relationslogic.moc"
