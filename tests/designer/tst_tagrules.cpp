/*
 * Checks the tag, search, validation, date format and grouping rules by calling them directly,
 * with no panel opened. Simple rules get plain values such as type numbers, captions or stored
 * text. Rules that look at a field get a one-table project from Project(), whose field a test
 * changes through its setters before asking again. Slots ending in _data supply rows, and Qt Test
 * runs the slot of the same name once for each row. Env supplies the folder for the projects'
 * configuration path.
 */
#include "testmain.h"
#include "testsupport_designer.h"
#include "designer/TagRules.h"

using namespace TagRules;

// The window-free rules of the field side panels.
class TestTagRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // A project with one table whose fields are the given schema fields.
    std::unique_ptr<TDesignerProject> Project(const QList<TSchemaField> &Fields)
    {
        // Each call builds a new project with a single table "t", so settings made on a field in
        // one test never reach another. Tests hold the returned pointer to the end, because they
        // look up tables and fields through it as raw pointers.
        TSchema s;
        s.Tables = {SchemaTable(QStringLiteral("t"), Fields)};
        return std::make_unique<TDesignerProject>(Env.Dir.filePath(QStringLiteral("config")), s);
    }

private slots:
    // Three answers are expected: 1 for an empty tag and for text, hidden and file, 0 for image
    // and Formatted Text, and 2 for "NO". The spellings "text", "HIDDEN" and "File" show that 1
    // does not hang on one style of upper or lower case.
    void tagKind_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << QString() << 1;
        QTest::newRow("text") << "text" << 1;
        QTest::newRow("HIDDEN") << "HIDDEN" << 1;
        QTest::newRow("File") << "File" << 1;
        QTest::newRow("image") << "image" << 0;
        QTest::newRow("Formatted Text") << "Formatted Text" << 0;
        QTest::newRow("other") << "NO" << 2;
    }
    void tagKind()
    {
        QFETCH(QString, tag);
        QFETCH(int, kind);
        QCOMPARE(TagKind(tag), kind);
    }

    // Each expected string has eight places in the order of EditTagCaptions(), with a dot for a
    // disabled button. File is at index 6, so "......F." means File alone. Editable matters for
    // the blob rows here; both text rows expect every button.
    void buttonEnabling_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("enabled");   // one letter per button: Text ... Hidden
        QTest::newRow("blob, editable: only File") << 205 << true << "......F.";
        QTest::newRow("blob, not editable: none") << 205 << false << "........";
        QTest::newRow("text, editable: all") << 202 << true << "TPRCSAFH";
        QTest::newRow("text, not editable: all") << 202 << false << "TPRCSAFH";
        QTest::newRow("integer, editable: all but File") << 3 << true << "TPRCSA.H";
        QTest::newRow("memo: all") << 201 << true << "TPRCSAFH";
    }
    void buttonEnabling()
    {
        QFETCH(int, type);
        QFETCH(bool, editable);
        QFETCH(QString, enabled);
        // The type number is first turned into its description, and only the description is
        // classified. The two resulting flags, Textual and Binary, are all that TagButtonsEnabled
        // learns about the type.
        const TTagTypeClass c = TagTypeClass(DataTypeDescription(type, true));
        const QList<bool> e = TagButtonsEnabled(EditTagCaptions(), editable, c.Textual, c.Binary);
        QString got;
        // The enabled list and the captions are read by the same index, so they must keep the same
        // order. Index 5 is rewritten afterwards because the first letter of TextArea would look
        // the same as that of Text.
        for (int i = 0; i < e.size(); ++i)
            got += e.at(i) ? EditTagCaptions().at(i).at(0) : QLatin1Char('.');
        // TextArea's letter is "A" in the expectation.
        got.replace(5, 1, e.at(5) ? QStringLiteral("A") : QStringLiteral("."));
        QCOMPARE(got, enabled);
    }

    // Gives the same answers as the button rows above for single tags: FILE fits the blob and text
    // types but not the integer, and TEXT fits the integer but not the blob.
    void editTagApplies()
    {
        QVERIFY(EditTagApplies(QStringLiteral("FILE"), 205));
        QVERIFY(EditTagApplies(QStringLiteral("FILE"), 202));
        QVERIFY(!EditTagApplies(QStringLiteral("FILE"), 3));
        QVERIFY(!EditTagApplies(QStringLiteral("TEXT"), 205));
        QVERIFY(EditTagApplies(QStringLiteral("TEXT"), 3));
    }

    // In the stored form both parts are quoted, inner quotes are doubled, and "=" and "," become
    // character references. Decoding is not symmetrical: the label "Two&#44; too" comes back as
    // "Two, too", while the value "a&#61;b&#44;c" keeps its references. The valueShown column
    // holds that decoded value.
    void userValuesRoundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("valueShown");
        QTest::newRow("plain") << "1" << "One" << "\"1\",\"One\"" << "1";
        QTest::newRow("equals and comma in value") << "a=b,c" << "x" << "\"a&#61;b&#44;c\",\"x\"" << "a&#61;b&#44;c";
        QTest::newRow("comma in label") << "2" << "Two, too" << "\"2\",\"Two&#44; too\"" << "2";
        QTest::newRow("quotes") << "say \"hi\"" << "a \"b\"" << "\"say \"\"hi\"\"\",\"a \"\"b\"\"\"" << "say \"hi\"";
    }
    // The second encoding starts from the decoded pair, whose value may already hold "&#61;". It
    // must give the same text, so the encoder has to leave "&" alone; escaping it would make the
    // stored value grow with every save.
    void userValuesRoundTrip()
    {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QString, stored);
        QFETCH(QString, valueShown);
        const QString text = EncodeUserValues({{value, label}});
        QCOMPARE(text, stored);
        const QList<TUserValue> back = DecodeUserValues(text);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().first, valueShown);
        QCOMPARE(back.first().second, label);
        // Written again, the same text.
        QCOMPARE(EncodeUserValues(back), stored);
    }

    void userValuesSplitOutsideQuotesOnly()
    {
        // Two entries; a "|" inside quotes does not split, a malformed entry is dropped.
        const QList<TUserValue> v = DecodeUserValues(QStringLiteral("\"a|b\",\"A\"|\"c\",\"C\"|\"lonely\""));
        QCOMPARE(v.size(), 2);
        QCOMPARE(v.at(0).first, QStringLiteral("a|b"));
        QCOMPARE(v.at(1).second, QStringLiteral("C"));
        // Line breaks outside quotes separate entries.
        QCOMPARE(DecodeUserValues(QStringLiteral("\"1\",\"x\"\r\n\"2\",\"y\"")).size(), 2);
        QVERIFY(DecodeUserValues(QString()).isEmpty());
        // An empty answer means the value is accepted; other text is the refusal. A "|" is refused
        // as input even though a quoted one can be decoded, and so is a line break. Equals signs,
        // commas and quotes pass, since EncodeUserValues has a form for them.
        QVERIFY(!UserValueRefusal(QStringLiteral("a|b")).isEmpty());
        QVERIFY(!UserValueRefusal(QStringLiteral("a\nb")).isEmpty());
        QVERIFY(UserValueRefusal(QStringLiteral("a=b, \"c\"")).isEmpty());
    }

    // The two lists are outputs that each call replaces: after 14 entries for the text field, the
    // flag field leaves exactly three. The second list starts with an empty entry, so that a
    // second condition can be left out, and never offers BETWEEN for the text field.
    void searchOperators()
    {
        auto p = Project({SchemaField(QStringLiteral("name"), 202), SchemaField(QStringLiteral("flag"), 11),
                          SchemaField(QStringLiteral("num"), 3), SchemaField(QStringLiteral("pic"), 205)});
        KXPTable *t = p->Table(QStringLiteral("t"));
        QStringList op, op2;
        SearchOperatorLists(*t->Fields()->Item(QStringLiteral("name")), op, op2);
        QCOMPARE(op.size(), 14);
        QCOMPARE(op.first(), QStringLiteral("USER SELECT"));
        QCOMPARE(op2.size(), 14);
        QCOMPARE(op2.first(), QString());
        QVERIFY(!op2.contains(QStringLiteral("BETWEEN")));
        KXPField *flag = t->Fields()->Item(QStringLiteral("flag"));
        flag->setFldNotNull(true);
        SearchOperatorLists(*flag, op, op2);
        QCOMPARE(op, (QStringList{QStringLiteral("USER SELECT"), QStringLiteral("="), QStringLiteral("<>")}));
        KXPField *num = t->Fields()->Item(QStringLiteral("num"));
        SearchOperatorLists(*num, op, op2);
        QVERIFY(!op.contains(QStringLiteral("LIKE")));
        // A plain integer gets no LIKE. Once it is linked to a table, shows the text field "name"
        // and may be sorted, LIKE appears, so the operators depend on the link settings as well as
        // on the type.
        num->setFldTagLnkTable(QStringLiteral("t"));
        num->setFldTagLnkField(QStringLiteral("num"));
        num->setFldTagLnkDisplay(QStringLiteral("name"));
        num->setFldTagLnkAllowSort(true);
        SearchOperatorLists(*num, op, op2);
        QVERIFY(op.contains(QStringLiteral("LIKE")));
        SearchOperatorLists(*t->Fields()->Item(QStringLiteral("pic")), op, op2);
        QVERIFY(op.isEmpty());
        QVERIFY(op2.isEmpty());
    }

    // The found flag separates a listed name from one passed through. An empty name counts as
    // found and gives an empty code, while "IsIban" is unknown, comes back unchanged and sets
    // found to false. ValidationName passes unknown codes through in the same way.
    void validationCodes()
    {
        bool found = false;
        QCOMPARE(ValidationCode(QStringLiteral("US Zip Code"), &found), QStringLiteral("USZIP"));
        QVERIFY(found);
        QCOMPARE(ValidationCode(QString(), &found), QString());
        QVERIFY(found);
        QCOMPARE(ValidationCode(QStringLiteral("IsIban"), &found), QStringLiteral("IsIban"));
        QVERIFY(!found);
        QCOMPARE(ValidationName(QStringLiteral("REGEX")), QStringLiteral("Regular Expression"));
        QCOMPARE(ValidationName(QStringLiteral("IsIban")), QStringLiteral("IsIban"));
        // Custom names are added after the built-in ones: "Regular Expression" is at index 12,
        // then the two names from the comma list at 13 and 14, which makes 15 entries.
        const QStringList list = ValidationList(QStringLiteral("IsIban,IsVat"));
        QCOMPARE(list.size(), 15);
        QCOMPARE(list.mid(12), (QStringList{QStringLiteral("Regular Expression"), QStringLiteral("IsIban"), QStringLiteral("IsVat")}));
    }

    void dateTimePicker()
    {
        auto p = Project({SchemaField(QStringLiteral("name"), 202), SchemaField(QStringLiteral("when"), 135)});
        KXPField *name = p->Table(QStringLiteral("t"))->Fields()->Item(QStringLiteral("name"));
        QVERIFY(!ShowDateTimePicker(*name));
        name->setFldValidate(QStringLiteral("DATE"));
        QVERIFY(ShowDateTimePicker(*name));
        // The validation is cleared first, so the next answer can come from the view format alone.
        // The field "when" needs neither setting, because its type is enough.
        name->setFldValidate(QString());
        name->setFldViewFormat(QStringLiteral("Date/Time"));
        QVERIFY(ShowDateTimePicker(*name));
        QVERIFY(ShowDateTimePicker(*p->Table(QStringLiteral("t"))->Fields()->Item(QStringLiteral("when"))));
    }

    void viewFormatsAndNamedFormats()
    {
        QCOMPARE(ViewFormatText(QStringLiteral("percent")), QStringLiteral("Percent"));
        QCOMPARE(ViewFormatText(QStringLiteral("odd")), QStringLiteral("None"));
        // FillDateFormats() must run before the names are listed or a key is looked up, since both
        // read ctx.DateFormats. An unknown format gives key 0, so 0 cannot be taken for a match.
        TAppContext ctx;
        ctx.FillDateFormats();
        const QStringList names = NamedFormatList(ctx.DateFormats);
        QVERIFY(!names.contains(QString()));
        QCOMPARE(names.first(), QStringLiteral("Default"));
        QCOMPARE(FindNamedFormatKey(ctx.DateFormats, QStringLiteral("dmYHi")), 111);
        QCOMPARE(FindNamedFormatKey(ctx.DateFormats, QStringLiteral("nothing")), 0);
        // "True" gives -1 and "False" gives 0. An empty text gives a third value, -2, when the
        // second argument is true.
        QCOMPARE(ThreeStateFromText(QStringLiteral("True"), false), -1);
        QCOMPARE(ThreeStateFromText(QStringLiteral("False"), false), 0);
        QCOMPARE(ThreeStateFromText(QString(), true), -2);
    }

    void defaultEventsCode()
    {
        const QString d = DefaultEventsCode(QStringLiteral("RADIO"));
        QVERIFY(d.contains(QStringLiteral("\"click\": function(e) {")));
        QVERIFY(DefaultEventsCode(QStringLiteral("TEXT")).contains(QStringLiteral("\"change\"")));
        QString spaced = d;
        // The copy has four spaces for each tab and extra blank lines at the end, and still counts
        // as the default code. One added letter does not, so only differences in white space are
        // forgiven.
        spaced.replace(QStringLiteral("\t"), QStringLiteral("    ")).append(QStringLiteral("\n\n"));
        QVERIFY(IsDefaultEventsCode(spaced, d));
        QVERIFY(!IsDefaultEventsCode(d + QStringLiteral("x"), d));
    }

    void grouping()
    {
        auto p = Project({SchemaField(QStringLiteral("qty"), 3), SchemaField(QStringLiteral("name"), 202)});
        KXPTable *t = p->Table(QStringLiteral("t"));
        KXPField *qty = t->Fields()->Item(QStringLiteral("qty"));
        // The interval starts at 7, so a later 500 can only come from WriteGrouping. "500s" sets
        // type "i" and interval 500; "Normal" then changes the type to "n" and leaves 500 in
        // place.
        qty->setFldGroupByInterval(7);
        WriteGrouping(TGroupingClass::Numeric, *qty, QStringLiteral("500s"));
        QCOMPARE(qty->FldGroupByType(), QStringLiteral("i"));
        QCOMPARE(qty->FldGroupByInterval(), qint64(500));
        QCOMPARE(GroupingText(TGroupingClass::Numeric, *qty), QStringLiteral("500s"));
        WriteGrouping(TGroupingClass::Numeric, *qty, QStringLiteral("Normal"));
        QCOMPARE(qty->FldGroupByType(), QStringLiteral("n"));
        QCOMPARE(qty->FldGroupByInterval(), qint64(500));
        KXPField *name = t->Fields()->Item(QStringLiteral("name"));
        WriteGrouping(TGroupingClass::String, *name, QStringLiteral("3 Initial Letters"));
        QCOMPARE(name->FldGroupByType(), QStringLiteral("f"));
        QCOMPARE(name->FldGroupByInterval(), qint64(3));
        QCOMPARE(GroupingText(TGroupingClass::String, *name), QStringLiteral("3 Initial Letters"));
        // An interval of 9 with type "f" makes GroupingText set keep to true. The flag is preset
        // to false, so the test sees the change.
        name->setFldGroupByInterval(9);
        bool keep = false;
        GroupingText(TGroupingClass::String, *name, &keep);
        QVERIFY(keep);
    }

    // Each call returns a new list text and leaves its argument alone, which is why o is assigned
    // again. Weeks is added before Days, yet Days comes first, so the order does not follow the
    // calls. Removing the last member gives an empty text, not a pair of quotes.
    void relativeDateOptions()
    {
        QString o = SetRelativeDateMember(QString(), QStringLiteral("Relative Weeks"), true);
        o = SetRelativeDateMember(o, QStringLiteral("Relative Days"), true);
        QCOMPARE(o, QStringLiteral("\"Relative Days\",\"Relative Weeks\""));
        QVERIFY(HasRelativeDateMember(o, QStringLiteral("Relative Weeks")));
        o = SetRelativeDateMember(o, QStringLiteral("Relative Days"), true);   // at most once
        QCOMPARE(o, QStringLiteral("\"Relative Days\",\"Relative Weeks\""));
        o = SetRelativeDateMember(o, QStringLiteral("Relative Weeks"), false);
        QCOMPARE(o, QStringLiteral("\"Relative Days\""));
        QCOMPARE(SetRelativeDateMember(o, QStringLiteral("Relative Days"), false), QString());
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included here as well;
// without it the class's meta-object code would be missing at link time.
VBX_TEST_MAIN(TestTagRules)
#include "tst_tagrules.moc"
