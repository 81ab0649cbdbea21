/*
 * Checks the designer's small lookup rules against fixed expected texts and numbers: type
 * descriptions, type sets, search type codes, object groups, image indexes and the sort text. The
 * slots ending in _data supply rows, and Qt Test runs the slot of the matching name once for each
 * row, which fetches its values and compares them. The last slot works differently: it builds a
 * small project in the environment's folder and changes its objects step by step, so each
 * comparison there depends on the setters before it.
 */
#include "testmain.h"
#include "testsupport_designer.h"

// Type descriptions, type sets, report kinds, object groups and the sort text.
class TestDesignerRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void dataTypeDescription_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("withName");
        QTest::addColumn<QString>("text");
        QTest::newRow("single") << 4 << true << "4-Byte Real (adSingle)";
        // 300 has no entry, so the answer is the bare "(Unknown)" although a name is asked for. 0
        // has an entry whose text happens to be the same, and so it still gets the suffix
        // "(adEmpty)".
        QTest::newRow("unknown 300") << 300 << true << "(Unknown)";
        QTest::newRow("empty is known") << 0 << true << "(Unknown) (adEmpty)";
        QTest::newRow("varchar") << 200 << true << "String (adVarChar)";
        QTest::newRow("char") << 129 << true << "String (adChar)";
        QTest::newRow("no name") << 203 << false << "Memo (Unicode)";
        QTest::newRow("datetime 135") << 135 << false << "DateTime";
        QTest::newRow("long binary") << 205 << true << "Binary value (adLongVarBinary)";
    }
    void dataTypeDescription()
    {
        QFETCH(int, code);
        QFETCH(bool, withName);
        QFETCH(QString, text);
        QCOMPARE(DataTypeDescription(code, withName), text);
    }

    void typeSets_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("searchable");
        QTest::addColumn<bool>("keyCapable");
        // The two answers are separate: 11, 201 and 133 can be searched but cannot be a key, while
        // 146 and 205 can be neither.
        QTest::newRow("int") << 3 << true << true;
        QTest::newRow("bool") << 11 << true << false;
        QTest::newRow("memo") << 201 << true << false;
        QTest::newRow("varchar") << 200 << true << true;
        QTest::newRow("date") << 133 << true << false;
        QTest::newRow("offset date") << 146 << false << false;
        QTest::newRow("binary") << 205 << false << false;
        QTest::newRow("guid") << 72 << true << true;
    }
    void typeSets()
    {
        QFETCH(int, code);
        QFETCH(bool, searchable);
        QFETCH(bool, keyCapable);
        QCOMPARE(IsSupportedDataType(code), searchable);
        QCOMPARE(DesignerTypes::IsKeyCapable(code), keyCapable);
    }

    void searchTypeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("any") << "Any word" << "OR";
        // The text need not be complete or in the same case: "all" is enough for AND.
        QTest::newRow("all lower") << "all" << "AND";
        QTest::newRow("exact") << "Exact match" << "";
        QTest::newRow("other") << "BOTH" << "";
    }
    void searchTypeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(SearchTypeCode(text), code);
        // An exact match and an unrelated text both give the empty code, so it has no single text
        // to go back to. The round trip through SearchTypeText is made for OR and AND.
        if (!code.isEmpty())
            QCOMPARE(SearchTypeCode(SearchTypeText(code)), code);
    }

    void groupsImagesAndSortText()
    {
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("id"), 3, 0, true),
                                                           SchemaField(QStringLiteral("we\"ird"), 200, 20),
                                                           SchemaField(QStringLiteral("when"), 135)})};
        TDesignerProject p(Env.Dir.filePath(QStringLiteral("config")), s);
        KXPTable *t = p.Table(QStringLiteral("orders"));
        QCOMPARE(ObjectGroup(*t), ObjectGroups::Tables);
        QCOMPARE(ObjectImageIndex(*t), 20);
        QCOMPARE(GetTableSortText(t, p.Db()), QString());
        // The sort number decides the place, not the order of the fields: "when" is the last field
        // but has 1 and comes first. The quote inside we"ird is doubled in the result.
        t->Fields()->Item(QStringLiteral("when"))->setFldSortOrder(1);
        t->Fields()->Item(QStringLiteral("when"))->setFldSortType(QStringLiteral("DESC"));
        t->Fields()->Item(QStringLiteral("we\"ird"))->setFldSortOrder(2);
        t->Fields()->Item(QStringLiteral("we\"ird"))->setFldSortType(QStringLiteral("ASC"));
        QCOMPARE(GetTableSortText(t, p.Db()), QStringLiteral("\"when\" DESC, \"we\"\"ird\" ASC"));

        KXPTable *custom = p.App()->AddReport(QStringLiteral("page"), QString());
        custom->setTblReportType(QStringLiteral("custom"));
        QCOMPARE(ObjectGroup(*custom), ObjectGroups::CustomFiles);
        QCOMPARE(ObjectImageIndex(*custom), 120);
        KXPTable *summary = p.App()->AddReport(QStringLiteral("sales"), QStringLiteral("orders"));
        summary->setTblReportType(QStringLiteral("summary"));
        QCOMPARE(ObjectGroup(*summary), ObjectGroups::Reports);
        QCOMPARE(ObjectImageIndex(*summary), 69);
        // An error text alone changes the picture of the same report from 69 to 78.
        summary->setTblError(QStringLiteral("gone"));
        QCOMPARE(ObjectImageIndex(*summary), 78);
        // With no report type set the object still falls into the Reports group, but its image
        // index is 0.
        KXPTable *unknown = p.App()->AddReport(QStringLiteral("odd"), QString());
        QCOMPARE(ObjectGroup(*unknown), ObjectGroups::Reports);
        QCOMPARE(ObjectImageIndex(*unknown), 0);
    }
};

// The moc file has to be included below because the Q_OBJECT class is defined in this .cpp file
// and not in a header.
VBX_TEST_MAIN(TestDesignerRules)
#include "tst_designerrules.moc"
