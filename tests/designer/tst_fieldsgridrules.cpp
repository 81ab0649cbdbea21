/*
 * Checks the rules behind the fields grid as plain function calls, without opening a grid. Before
 * each test a project is built from an invented schema of two tables, items and v_items, and the
 * tests work on the fields of items. Tests with a _data partner take one row at a time: the
 * partner declares the columns and fills the rows, and the test fetches them by name and compares
 * the results. The other tests change the table through the rule functions and read the outcome
 * back from its properties, so their steps build on one another and must stay in order.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/FieldsGridRules.h"

using namespace FieldsGridRules;

// The fields grid's window-free rules: the filter editor's insertion text, which
// check-box settings apply, the Aggregate and Edit Tag checks, the field order, the
// key-field list and the sort wizard's lists.
class TestFieldsGridRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    // Declared after Env, so it is destroyed before the environment whose folder the project was
    // given.
    std::unique_ptr<TDesignerProject> P;

    // Looks the table up in the current project on each call, so no test holds a pointer into a
    // project that cleanup has already destroyed.
    KXPTable *Items() const { return P->Table(QStringLiteral("items")); }
    // The tests dereference the result unchecked, so the name must be one of the items fields set
    // up in init.
    KXPField *F(const QString &Name) const { return Items()->Fields()->Item(Name); }

private slots:
    // Qt Test runs init and cleanup around each data row as well, so the edit flag that editTag
    // sets on a field cannot carry over to the next row.
    void init()
    {
        TSchema s;
        // Going by the row names of the tests below, type 3 is an integer, 202 text, 201 memo, 205
        // binary and 11 Boolean. The tests treat id as auto-increment and locked as not updatable.
        // The field "a,b=c" holds both characters that separate entries in the sort wizard's list,
        // so it shows whether names are escaped. Changing a type or flag here changes what the
        // rows below expect.
        s.Tables = {SchemaTable(QStringLiteral("items"),
                                {SchemaField(QStringLiteral("id"), 3, 0, true, 0x10, true),
                                 SchemaField(QStringLiteral("name"), 202, 50),
                                 SchemaField(QStringLiteral("memo"), 201),
                                 SchemaField(QStringLiteral("photo"), 205),
                                 SchemaField(QStringLiteral("active"), 11),
                                 SchemaField(QStringLiteral("locked"), 3, 0, false, 0),
                                 SchemaField(QStringLiteral("a,b=c"), 3),
                                 SchemaField(QStringLiteral("blob2"), 128, 0, false, 0x4, false, QString(), false)}),
                    SchemaTable(QStringLiteral("v_items"), {SchemaField(QStringLiteral("id"), 3)}, true)};
        P = std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
    }
    void cleanup() { P.reset(); }

    // The name is wrapped in the start and end quote. With atStart the result also becomes a
    // string literal of the language, so its own double quotes need escaping: "Name" turns into
    // "\"Name\"" for C#, but into """Name""" for VB.
    void filterInsertText_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("SQL Server, middle") << "[" << "]" << false << "C#" << "Name" << "[Name]";
        QTest::newRow("SQL Server, start, C#") << "[" << "]" << true << "C#" << "Name" << "\"[Name]\"";
        // A closing quote inside the name is doubled so that it does not end the name early: a]b
        // becomes [a]]b].
        QTest::newRow("closing bracket doubled") << "[" << "]" << false << "C#" << "a]b" << "[a]]b]";
        QTest::newRow("PostgreSQL, middle") << "\"" << "\"" << false << "C#" << "Name" << "\"Name\"";
        QTest::newRow("PostgreSQL, start, C#") << "\"" << "\"" << true << "C#" << "Name" << "\"\\\"Name\\\"\"";
        QTest::newRow("PostgreSQL, start, other") << "\"" << "\"" << true << "VB" << "Name" << "\"\"\"Name\"\"\"";
        QTest::newRow("MySQL, start") << "`" << "`" << true << "C#" << "Name" << "\"`Name`\"";
        // With empty quote characters the name goes in bare, with nothing around it.
        QTest::newRow("ODBC bare") << "" << "" << false << "C#" << "Name" << "Name";
        QTest::newRow("quote in name, PostgreSQL") << "\"" << "\"" << false << "C#" << "a\"b" << "\"a\"\"b\"";
    }
    void filterInsertText()
    {
        // QFETCH needs the same name and type as the matching addColumn call, so change both
        // together.
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, atStart);
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(FilterInsertText(name, start, end, atStart, language), expected);
    }

    // Each row holds two answers, because a click on one cell may be allowed where setting the
    // whole column is not. The column travels as an int and is cast back to TFieldsColumn in the
    // test.
    void checkApplies_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("click");
        QTest::addColumn<bool>("setAll");
        // An auto-increment field takes a click on Edit, but "set all" passes it by; on Add it
        // takes neither.
        QTest::newRow("auto-increment Edit") << "id" << int(colEdit) << true << false;
        QTest::newRow("auto-increment Add") << "id" << int(colAdd) << false << false;
        QTest::newRow("not updatable Edit") << "locked" << int(colEdit) << false << false;
        QTest::newRow("Boolean key") << "active" << int(colPrimaryKey) << false << false;
        // A text field can be made a key by a click, never by "set all"; the Boolean field in the
        // row above refuses both.
        QTest::newRow("text key") << "name" << int(colPrimaryKey) << true << false;
        QTest::newRow("Boolean quick search") << "active" << int(colQuickSearch) << false << false;
        // The same Boolean field is refused for quick search but accepted for search, so the two
        // columns follow separate rules.
        QTest::newRow("Boolean search") << "active" << int(colSearch) << true << true;
        QTest::newRow("binary search") << "photo" << int(colSearch) << false << false;
        QTest::newRow("memo quick search") << "memo" << int(colQuickSearch) << true << true;
        QTest::newRow("wrap always") << "photo" << int(colWrap) << true << true;
        QTest::newRow("caption never") << "name" << int(colCaption) << false << false;
    }
    void checkApplies()
    {
        QFETCH(QString, field);
        QFETCH(int, column);
        QFETCH(bool, click);
        QFETCH(bool, setAll);
        QCOMPARE(CheckApplies(TFieldsColumn(column), Items(), *F(field), TCheckUse::Click), click);
        QCOMPARE(CheckApplies(TFieldsColumn(column), Items(), *F(field), TCheckUse::SetAll), setAll);
    }

    void toggleAndHints()
    {
        // The result is the state after the toggle, so "False" gives true.
        QVERIFY(ToggledValue(QStringLiteral("False")));
        QVERIFY(!ToggledValue(QStringLiteral("True")));
        QVERIFY(!ToggledValue(QString())); // a blank cell switches off first
        // The hint needs both the true flag and the view; each of the next two lines takes away
        // one of them.
        QVERIFY(NeedsViewHint(colAdd, true, P->Table(QStringLiteral("v_items"))));
        QVERIFY(!NeedsViewHint(colAdd, false, P->Table(QStringLiteral("v_items"))));
        QVERIFY(!NeedsViewHint(colAdd, true, Items()));
        QVERIFY(SetAllEnabled(colWrap, Items()));
        // This agrees with the key rows of checkApplies, where "set all" is refused for every
        // field tried.
        QVERIFY(!SetAllEnabled(colPrimaryKey, Items()));
        QVERIFY(!SetAllEnabled(colDrilldownParameter, Items()));
    }

    void aggregate()
    {
        // TOTAL depends on the field type, accepted for type 3 and refused for 202, while COUNT
        // and an empty choice are accepted for the text field too.
        QVERIFY(AggregateApplies(3, QStringLiteral("TOTAL")));
        QVERIFY(!AggregateApplies(202, QStringLiteral("TOTAL")));
        QVERIFY(AggregateApplies(202, QStringLiteral("COUNT")));
        QVERIFY(AggregateApplies(202, QString()));
        QCOMPARE(AggregateError(QStringLiteral("TOTAL"), QStringLiteral("name")),
                 QStringLiteral("The aggregate value \"TOTAL\" is not applicable to the field \"name\"."));
    }

    // The warning column is the number CheckEditTag hands back, with 0 where the row expects none.
    // The stored, fileName and warning values of a row with applicable false are only
    // placeholders, as the test does not compare them.
    void editTag_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("upload");
        QTest::addColumn<bool>("applicable");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fileName");
        QTest::addColumn<int>("warning");
        // This row and the next differ only in the upload folder: with none the check gives
        // warning 13, with "uploads/" it gives 0.
        QTest::newRow("FILE on memo, no folder") << "memo" << "FILE" << true << "" << true << "FILE" << true << 13;
        QTest::newRow("FILE on memo, project folder") << "memo" << "FILE" << true << "uploads/" << true << "FILE" << true << 0;
        QTest::newRow("FILE on binary") << "photo" << "FILE" << true << "" << true << "FILE" << false << 0;
        QTest::newRow("TEXT on binary") << "photo" << "TEXT" << true << "" << false << "TEXT" << false << 0;
        QTest::newRow("FILE on integer") << "locked" << "FILE" << true << "" << true << "FILE" << false << 47;
        // The empty choice depends on the edit flag alone: refused while the field is on Edit,
        // otherwise accepted and stored as NO.
        QTest::newRow("empty while on Edit") << "name" << "" << true << "" << false << "NO" << false << 0;
        QTest::newRow("empty off Edit") << "name" << "" << false << "" << true << "NO" << false << 0;
        QTest::newRow("not updatable") << "id" << "TEXT" << true << "" << true << "TEXT" << false << 47;
    }
    void editTag()
    {
        QFETCH(QString, field);
        QFETCH(QString, choice);
        QFETCH(bool, edit);
        QFETCH(QString, upload);
        QFETCH(bool, applicable);
        QFETCH(QString, stored);
        QFETCH(bool, fileName);
        QFETCH(int, warning);
        // Must come before the check, which reads the flag from the field itself and does not take
        // it as an argument.
        F(field)->setFldEdit(edit);
        const TEditTagCheck c = CheckEditTag(*F(field), choice, upload);
        QCOMPARE(c.Applicable, applicable);
        if (applicable) {
            QCOMPARE(c.Stored, stored);
            QCOMPARE(c.StoreFileName, fileName);
            QCOMPARE(c.Warning, warning);
        }
    }

    void renumberPutsUnsupportedLast()
    {
        // Numbers run on from the first list into the second: name 1, id 2, memo 3, then blob2 as
        // 4.
        RenumberFields(*Items(), {QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("memo")},
                       {QStringLiteral("blob2")});
        QCOMPARE(F(QStringLiteral("name"))->FldOrder(), 1);
        QCOMPARE(F(QStringLiteral("id"))->FldOrder(), 2);
        QCOMPARE(F(QStringLiteral("memo"))->FldOrder(), 3);
        QCOMPARE(F(QStringLiteral("blob2"))->FldOrder(), 4);
        // The library lists the fields by their new order.
        QCOMPARE(Items()->Fields()->ItemAt(1)->FldName(), QStringLiteral("name"));
        QCOMPARE(Items()->Fields()->ItemAt(2)->FldName(), QStringLiteral("id"));
        // The two leading numbers decide first, so 1 sorts before 2 although id now has a later
        // field order than name. On a tie the field order decides: id has 2 and name 1, which
        // gives a positive result.
        QVERIFY(CompareFieldRows(1, 2, F(QStringLiteral("id")), F(QStringLiteral("name"))) < 0);
        QVERIFY(CompareFieldRows(1, 1, F(QStringLiteral("id")), F(QStringLiteral("name"))) > 0);
        QCOMPARE(CompareFieldRows(1, 1, nullptr, nullptr), 0);
    }

    void keyFieldList()
    {
        KXPTable *t = Items();
        t->setTblKeyFields(QStringLiteral("id"));
        // Key names are compared without regard to case, so "ID" counts as already listed and the
        // text stays as it was.
        AddKeyField(t, QStringLiteral("ID"));
        QCOMPARE(t->TblKeyFields(), QStringLiteral("id"));
        // A name with a blank is stored in quotes, yet it is passed to AddKeyField and
        // RemoveKeyField without them.
        AddKeyField(t, QStringLiteral("my name"));
        QCOMPARE(t->TblKeyFields(), QStringLiteral("id,\"my name\""));
        RemoveKeyField(t, QStringLiteral("Id"));
        QCOMPARE(t->TblKeyFields(), QStringLiteral("\"my name\""));
        RemoveKeyField(t, QStringLiteral("my name"));
        QCOMPARE(t->TblKeyFields(), QString());
        AddKeyField(nullptr, QStringLiteral("x")); // no table: nothing
    }

    // Each entry is a name, an equals sign and 1 for ascending or 2 for descending, and its
    // position in the list gives the sort order. The entry "gone" matches no field; the other
    // three still get 1, 2 and 3.
    void sortWizardRoundTrip()
    {
        // Name descending, then ID ascending; the odd name travels escaped.
        ApplySortFields(*Items(), JoinCommaText({EscapeListItem(QStringLiteral("name")) + QStringLiteral("=2"),
                                                 QStringLiteral("id=1"),
                                                 EscapeListItem(QStringLiteral("a,b=c")) + QStringLiteral("=2"),
                                                 QStringLiteral("gone=1")}));
        QCOMPARE(F(QStringLiteral("name"))->FldSortOrder(), 1);
        QCOMPARE(F(QStringLiteral("name"))->FldSortType(), QStringLiteral("DESC"));
        QCOMPARE(F(QStringLiteral("id"))->FldSortOrder(), 2);
        QCOMPARE(F(QStringLiteral("id"))->FldSortType(), QStringLiteral("ASC"));
        QCOMPARE(F(QStringLiteral("a,b=c"))->FldSortOrder(), 3);
        // A field absent from the list ends with sort order 0 and an empty sort type.
        QCOMPARE(F(QStringLiteral("memo"))->FldSortOrder(), 0);
        QCOMPARE(F(QStringLiteral("memo"))->FldSortType(), QString());
        const QString list = SortWizardSortFields(*Items());
        // The comma and equals sign in the name are written as character codes, so neither can be
        // taken for a separator when the list is read back below.
        QCOMPARE(list, QStringLiteral("name=2,id=1,a&#44;b&#61;c=2"));
        ApplySortFields(*Items(), list);
        QCOMPARE(F(QStringLiteral("a,b=c"))->FldSortOrder(), 3);
        // The offered fields leave out binary ones.
        const auto offered = SortWizardFields(*Items());
        // The lambda's P is its own parameter, an entry of the list, and hides the project member
        // of that name.
        QVERIFY(std::none_of(offered.begin(), offered.end(), [](const auto &P) { return P.first == QLatin1String("photo"); }));
        QVERIFY(SortWizardGroupFields(*Items()).isEmpty()); // not a report
    }

    void commaText()
    {
        // Inside quotes a doubled quote stands for one, so "d""e" is read as d"e.
        QCOMPARE(SplitCommaText(QStringLiteral("a,\"b c\",\"d\"\"e\"")), (QStringList{"a", "b c", "d\"e"}));
        // With true as the second argument an unquoted blank separates items just as a comma does.
        QCOMPARE(SplitCommaText(QStringLiteral("a b,c"), true), (QStringList{"a", "b", "c"}));
        QCOMPARE(JoinCommaText({QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("d\"e")}),
                 QStringLiteral("a,\"b c\",\"d\"\"e\""));
    }
};

VBX_TEST_MAIN(TestFieldsGridRules)
#include "tst_fieldsgridrules.moc"
