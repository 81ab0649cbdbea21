/*
 * Checks plain functions that turn page, pager, sort and export options into text and back, keep a
 * table's key fields and page numbers, and compare or copy project options to a table. The text
 * tests need no project. The others each build a TDesignerProject from the Shop schema in their
 * own folder under Env.Dir, set values on the orders table and compare what the functions return
 * or write back.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/TableOptions.h"

// The Table tab's window-free rules: page codes, the key-field list, page counts,
// the text forms of the page options, and comparing and copying the global options.
class TestTableOptions : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // The field order matters, because tests reach fields by 1-based position: id is 1, a]b is 2,
    // total is 3. The name a]b holds a closing bracket so that quoting has something to double.
    static TSchema Shop()
    {
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("orders"), {SchemaField(QStringLiteral("id"), 3, 0, true),
                                                          SchemaField(QStringLiteral("a]b"), 200, 10),
                                                          SchemaField(QStringLiteral("total"), 131)})};
        return s;
    }

private slots:
    void pageCodes_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::newRow("list") << "List Page" << "_LIST";
        QTest::newRow("grid edit") << "List Page (Grid-Edit)" << "_GRIDEDIT";
        QTest::newRow("grid add") << "List Page (Grid-Add)" << "_GRIDADD";
        QTest::newRow("case ignored") << "view page" << "_VIEW";
        QTest::newRow("other text") << "mypage.cshtml" << "mypage.cshtml";
    }
    void pageCodes()
    {
        QFETCH(QString, caption);
        QFETCH(QString, code);
        QCOMPARE(PageCaptionToSuffix(caption), code);
        // Codes with a leading underscore are also mapped back. The code goes in as lower case, so
        // the lookup must ignore case, and both captions are lowered because the "view page" row
        // is not in the form the lookup returns. Other text must come back unchanged.
        if (code.startsWith(QLatin1Char('_')))
            QCOMPARE(GetPageCaption(code.toLower()).toLower(), caption.toLower());
        else
            QCOMPARE(GetPageCaption(code), code);
    }

    void textForms()
    {
        QCOMPARE(PagerStyleText(2), QStringLiteral("NextPrev"));
        QCOMPARE(PagerStyleText(7), QString());
        QCOMPARE(PagerStyleValue(QStringLiteral("NumericPage")), 1);
        QCOMPARE(SortTypeText(5), QStringLiteral("Single column"));
        QCOMPARE(SortTypeValue(QStringLiteral("None")), 0);
        // Unknown sort text falls back to 1, not to the 0 that "None" gives.
        QCOMPARE(SortTypeValue(QStringLiteral("whatever")), 1);
        QCOMPARE(ExportTypeText(QStringLiteral("SELECTED")), QStringLiteral("Selected records"));
        QCOMPARE(ExportTypeText(QStringLiteral("X")), QString());
        QCOMPARE(ExportTypeCode(QStringLiteral("Current page")), QStringLiteral("PAGE"));
        QCOMPARE(WithoutBlanks(QStringLiteral(" 10, 20 ,\t50 ")), QStringLiteral("10,20,50"));
    }

    void keyFieldList()
    {
        TDesignerProject p(Env.Dir.filePath(QStringLiteral("c1")), Shop());
        KXPTable *t = p.Table(QStringLiteral("orders"));
        // Emptied first, so that the expected list does not depend on what the project took from
        // the schema.
        t->setTblKeyFields(QString());
        QVERIFY(!HasKeyFields(t));
        AddKeyField(t, QStringLiteral("id"));
        AddKeyField(t, QStringLiteral("ID"));            // already listed, letter case ignored
        AddKeyField(t, QStringLiteral("order no"));
        AddKeyField(t, QStringLiteral("say \"hi\""));
        // Four additions leave three entries. A name with a blank or a quote is put in quotes and
        // its inner quotes are doubled, so say "hi" is stored as "say ""hi""".
        QCOMPARE(t->TblKeyFields(), QStringLiteral("id,\"order no\",\"say \"\"hi\"\"\""));
        QCOMPARE(KeyFieldList(t), QStringList({QStringLiteral("id"), QStringLiteral("order no"), QStringLiteral("say \"hi\"")}));
        RemoveKeyField(t, QStringLiteral("ORDER NO"));
        QCOMPARE(KeyFieldList(t), QStringList({QStringLiteral("id"), QStringLiteral("say \"hi\"")}));
        QVERIFY(HasKeyFields(t));
        AddKeyField(nullptr, QStringLiteral("x"));       // no table: nothing
    }

    void pagesAndFlags()
    {
        TDesignerProject p(Env.Dir.filePath(QStringLiteral("c2")), Shop());
        KXPTable *t = p.Table(QStringLiteral("orders"));
        QCOMPARE(GetPageCount(t), 0);
        QVERIFY(!IsMultiPage(t));
        t->Fields()->ItemAt(1)->setFldPageNo(0);
        t->Fields()->ItemAt(2)->setFldPageNo(1);
        t->Fields()->ItemAt(3)->setFldPageNo(3);
        // The result is the highest page number, not the number of pages in use: 0, 1 and 3 give 3
        // although page 2 has no field.
        QCOMPARE(GetPageCount(t), 3);
        QVERIFY(IsMultiPage(t));
        t->Fields()->ItemAt(3)->setFldPageNo(9);   // beyond the field count: counts as 0
        QCOMPARE(GetPageCount(t), 1);
        for (int i = 1; i <= 3; ++i)
            t->Fields()->ItemAt(i)->setFldPageNo(1);
        QCOMPARE(GetPageCount(t), 1);
        QVERIFY(!IsMultiPage(t));
        QCOMPARE(PageLabelsText(t), QString());

        t->Fields()->ItemAt(3)->setFldPageNo(3);
        // The fields are now on pages 1, 1 and 3, so three labels are due. The empty middle part
        // of the caption is filled in as "Page 2".
        t->setTblPageCaption(QStringLiteral("Main||Extra info"));
        QCOMPARE(PageLabels(t), QStringList({QStringLiteral("Main"), QStringLiteral("Page 2"), QStringLiteral("Extra info")}));
        QCOMPARE(PageLabelsText(t), QStringLiteral("Main,\"Page 2\",\"Extra info\""));

        QVERIFY(!TableHasFlaggedField(t));
        t->Fields()->ItemAt(2)->setFldMultiUpdate(true);
        QVERIFY(TableHasFlaggedField(t));
    }

    void sortTextDoublesTheClosingQuote_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("expected");
        // Only the closing quote character is doubled. In SQL Server that is the bracket, so a]b
        // becomes [a]]b]; the other two quote with different characters and leave the name as it
        // is.
        QTest::newRow("SQL Server") << "MSSQL" << "[a]]b] DESC, [id] ASC";
        QTest::newRow("MySQL") << "MYSQL" << "`a]b` DESC, `id` ASC";
        QTest::newRow("SQLite") << "SQLITE" << "\"a]b\" DESC, \"id\" ASC";
    }
    void sortTextDoublesTheClosingQuote()
    {
        QFETCH(QString, type);
        QFETCH(QString, expected);
        TDesignerProject p(Env.Dir.filePath(QStringLiteral("c3") + type), Shop(), type);
        KXPTable *t = p.Table(QStringLiteral("orders"));
        // The sort order decides the sequence, not the field position: a]b with 1 comes before id
        // with 3, and the gap does not matter. The total field has no sort order and is left out.
        t->Fields()->Item(QStringLiteral("a]b"))->setFldSortOrder(1);
        t->Fields()->Item(QStringLiteral("a]b"))->setFldSortType(QStringLiteral("DESC"));
        t->Fields()->Item(QStringLiteral("id"))->setFldSortOrder(3);
        t->Fields()->Item(QStringLiteral("id"))->setFldSortType(QStringLiteral("ASC"));
        QCOMPARE(GetTableSortText(t, p.Db()), expected);
    }

    void matchesAndCopiesTheGlobalOptions()
    {
        TDesignerProject p(Env.Dir.filePath(QStringLiteral("c4")), Shop());
        KXPProject *g = p.App()->Project();
        KXPTable *t = p.Table(QStringLiteral("orders"));
        QVERIFY(MatchesGlobalDefaults(*g, *t));
        // The inline-delete flag is not compared.
        g->setInlineDelete(true);
        QVERIFY(MatchesGlobalDefaults(*g, *t));
        g->setPageSizes(QStringLiteral("5,10"));
        g->setExportPdf(true);
        g->setExportType(QStringLiteral("SELECTED"));
        QVERIFY(!MatchesGlobalDefaults(*g, *t));
        t->setTblKeyFields(QString());
        CopyGlobalOptions(*g, *t);
        QCOMPARE(t->TblPageSizes(), QStringLiteral("5,10"));
        QVERIFY(t->TblExportPDF());
        // Copied along, although the comparison above ignores it.
        QVERIFY(t->TblInlineDelete());
        // No key fields: "Selected records" becomes "Current page".
        QCOMPARE(t->TblExportType(), QStringLiteral("PAGE"));
        t->setTblKeyFields(QStringLiteral("id"));
        CopyGlobalOptions(*g, *t);
        QCOMPARE(t->TblExportType(), QStringLiteral("SELECTED"));
        QVERIFY(MatchesGlobalDefaults(*g, *t));

        // A report gets no XML and CSV export.
        g->setExportXml(true);
        g->setExportCsv(true);
        KXPTable *r = p.App()->AddReport(QStringLiteral("sales"), QStringLiteral("orders"));
        // Switched on beforehand, so the copy has to clear the flag on a report and not merely
        // skip it.
        r->setTblExportXML(true);
        CopyGlobalOptions(*g, *r);
        QVERIFY(!r->TblExportXML());
        QVERIFY(!r->TblExportCSV());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
VBX_TEST_MAIN(TestTableOptions)
#include "tst_tableoptions.moc"
