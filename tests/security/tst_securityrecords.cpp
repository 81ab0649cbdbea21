// Static user levels and permissions in their text form, and the rules the
// security windows share.
#include "testmain.h"
#include "security/SecurityRecords.h"

// Checks how user level lists are read from text, written back and lined up with a tree of names,
// and the small text and number rules used around them. Most checks are table-driven: Qt Test
// calls a slot ending in _data first, then runs the slot of the same name once for each row, which
// fetches its values by column name. A column added in one slot must therefore match the QFETCH in
// the other in both name and type. The declaration here lets TLevelList travel through QVariant as
// such a column.
Q_DECLARE_METATYPE(TLevelList)

class TestSecurityRecords : public QObject {
    Q_OBJECT
private slots:
    // The third column is the text expected after writing the list back. It differs from the first
    // wherever reading tidies the input.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TLevelList>("levels");
        QTest::addColumn<QString>("written");
        // Empty text does not give an empty list: it reads as one level, Default, with mask 0, and
        // is written out that way.
        QTest::newRow("empty is Default") << "" << TLevelList{{"Default", 0}} << "0,\"Default\",0";
        QTest::newRow("two levels") << "0,\"Default\",0;1,\"Sales\",104" << TLevelList{{"Default", 0}, {"Sales", 104}}
                                    << "0,\"Default\",0;1,\"Sales\",104";
        // The leading number of an item is not kept. Writing counts from 0 by place, so 5 and 9
        // come back as 0 and 1, while the masks 1 and 8 stay.
        QTest::newRow("positions renumbered") << "5,\"Default\",1;9,\"Sales\",8" << TLevelList{{"Default", 1}, {"Sales", 8}}
                                              << "0,\"Default\",1;1,\"Sales\",8";
        // Without the C++ escapes the second item is 1,"Say ""hi""",2: a quote within a name is
        // doubled in the text and single in memory.
        QTest::newRow("quote doubled") << "0,\"Default\",0;1,\"Say \"\"hi\"\"\",2"
                                       << TLevelList{{"Default", 0}, {"Say \"hi\"", 2}}
                                       << "0,\"Default\",0;1,\"Say \"\"hi\"\"\",2";
        // The closing semicolon adds no third level, and the blanks and the line break are gone
        // from the written form.
        QTest::newRow("blanks and line breaks skipped") << "0, \"Default\", 3;\r\n 1,\"B\",  4;" << TLevelList{{"Default", 3}, {"B", 4}}
                                                        << "0,\"Default\",3;1,\"B\",4";
        QTest::newRow("separator inside quotes") << "0,\"a;b,c\",1" << TLevelList{{"a;b,c", 1}} << "0,\"a;b,c\",1";
    }
    // Goes through TTableSecurity rather than the parser alone, so the stored text, the list and
    // the text built from the list are compared in turn.
    void roundTrip()
    {
        QFETCH(QString, text);
        QFETCH(TLevelList, levels);
        QFETCH(QString, written);
        TTableSecurity security;
        security.SetText(text);
        TLevelList read;
        QString error;
        QVERIFY2(security.StringList(read, &error), qPrintable(error));
        QCOMPARE(read, levels);
        security.SetStringList(read);
        QCOMPARE(security.Text(), written);
        // Reading again gives the same list.
        TLevelList again;
        QVERIFY(security.StringList(again));
        QCOMPARE(again, levels);
    }

    // One bad item fails the whole text. In the last row the first item is good, but the mask 1x
    // of the second is not taken as 1.
    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("mask not a number") << "0,\"Default\",abc";
        QTest::newRow("no mask") << "0,\"Default\"";
        QTest::newRow("second item broken") << "0,\"Default\",0;1,\"Sales\",1x";
    }
    void malformed()
    {
        QFETCH(QString, text);
        TLevelList list;
        QString error;
        QVERIFY(!ParseLevelList(text, list, error));
        QVERIFY(!error.isEmpty());
        // A failed parse must leave nothing behind, not even the levels read before the broken
        // item.
        QVERIFY(list.isEmpty());
    }

    void align_data()
    {
        QTest::addColumn<TLevelList>("list");
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<TLevelList>("aligned");
        // The tree sets the order: Default moves ahead of B, and A, which the list lacks, is put
        // between them with mask 0.
        QTest::newRow("moved and inserted") << TLevelList{{"B", 2}, {"Default", 1}} << QStringList{"Default", "A", "B"}
                                            << TLevelList{{"Default", 1}, {"A", 0}, {"B", 2}};
        // The tree names Default alone, so the three other levels go, together with their masks 9,
        // 3 and 4.
        QTest::newRow("built-ins and extras dropped")
            << TLevelList{{"administrator", 9}, {"Default", 1}, {"Anonymous", 3}, {"Gone", 4}} << QStringList{"Default"}
            << TLevelList{{"Default", 1}};
        // Names match without regard to case, yet the result keeps the spelling of the list, not
        // that of the tree.
        QTest::newRow("letter case ignored") << TLevelList{{"sales", 5}, {"default", 0}} << QStringList{"Default", "Sales"}
                                             << TLevelList{{"default", 0}, {"sales", 5}};
    }
    void align()
    {
        QFETCH(TLevelList, list);
        QFETCH(QStringList, tree);
        QFETCH(TLevelList, aligned);
        AlignLevelList(list, tree);
        QCOMPARE(list, aligned);
    }

    // The tree shows the stored order, so every level keeps its number (its place).
    void normalised_data()
    {
        QTest::addColumn<TLevelList>("stored");
        QTest::addColumn<TLevelList>("shown");
        QTest::newRow("administrator dropped, no Default added before Sales")
            << TLevelList{{"Sales", 1}, {"ADMINISTRATOR", 2}} << TLevelList{{"Sales", 1}};
        // DEFAULT keeps its second place and its mask 7; only its spelling changes.
        QTest::newRow("Default after another level stays there, named exactly")
            << TLevelList{{"Sales", 1}, {"DEFAULT", 7}} << TLevelList{{"Sales", 1}, {"Default", 7}};
        QTest::newRow("Default first") << TLevelList{{"Default", 0}, {"Sales", 104}} << TLevelList{{"Default", 0}, {"Sales", 104}};
        // Dropping administrator would leave no level, so a Default with mask 0 takes its place.
        QTest::newRow("nothing but administrator") << TLevelList{{"administrator", 3}} << TLevelList{{"Default", 0}};
    }
    void normalised()
    {
        QFETCH(TLevelList, stored);
        QFETCH(TLevelList, shown);
        QCOMPARE(NormalisedStaticLevels(stored), shown);
    }

    void rebuild()
    {
        // The masks here do not reach the result: Default takes 5 from the object's old list
        // instead of 0, and Sales takes the new 12 instead of 104. Names, order and spelling do
        // come from here, which is why "sales" ends up as "Sales".
        const TLevelList statics{{"Default", 0}, {"Sales", 104}};
        // Stale names drop out; a missing level gets 0; the selected one its new mask.
        QCOMPARE(RebuildObjectLevels(statics, {{"Gone", 8}, {"Default", 5}}, "sales", 12),
                 (TLevelList{{"Default", 5}, {"Sales", 12}}));
    }

    // An empty error column means that the name is accepted.
    void levelName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("error");
        QTest::newRow("blank") << "  " << QStringList{} << "Name is blank.";
        QTest::newRow("comma") << "a,b" << QStringList{} << "Please use alphanumeric characters only.";
        QTest::newRow("semicolon") << "a;b" << QStringList{"x"} << "Please use alphanumeric characters only.";
        // Quotes pass here, whereas CheckLevelRename refuses them in the rows of rename_data.
        QTest::newRow("quote accepted") << "say \"x\"" << QStringList{"x"} << "";
        // The name is reserved even when the list of existing names is empty. The message repeats
        // it as it was typed.
        QTest::newRow("administrator, empty list") << "administrator" << QStringList{} << "User level \"administrator\" already exists.";
        QTest::newRow("administrator, any case") << "ADMINISTRATOR" << QStringList{"Default"}
                                                 << "User level \"ADMINISTRATOR\" already exists.";
        QTest::newRow("existing") << "sales" << QStringList{"Default", "Sales"} << "User level \"sales\" already exists.";
        // Accepted because the list passed in does not hold the level's own name.
        QTest::newRow("own name when edited") << "Sales" << QStringList{"Default"} << "";
    }
    void levelName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, error);
        QCOMPARE(CheckUserLevelName(name, true, existing), error);
    }

    // Here the list does include the old name, so the check has to tell the level itself from the
    // others.
    void rename_data()
    {
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("error");
        QTest::newRow("quote refused") << "A" << "a\"b" << QStringList{"Default", "A"} << "Please use alphanumeric characters only.";
        QTest::newRow("other level") << "A" << "default" << QStringList{"Default", "A"} << "User level \"default\" already exists.";
        // "a" equals "A" when case is ignored, but it is the level being renamed, so changing only
        // the case is no clash.
        QTest::newRow("own name in other case") << "A" << "a" << QStringList{"Default", "A"} << "";
        QTest::newRow("administrator alone") << "A" << "Administrator" << QStringList{"A"} << "User level \"Administrator\" already exists.";
        QTest::newRow("fine") << "A" << "B" << QStringList{"Default", "A"} << "";
    }
    void rename()
    {
        QFETCH(QString, oldName);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, error);
        QCOMPARE(CheckLevelRename(oldName, text, names), error);
    }

    void securityType()
    {
        QCOMPARE(SecurityTypeText(true, false), QStringLiteral("Hard Code"));
        QCOMPARE(SecurityTypeText(false, true), QStringLiteral("Use Table"));
        QCOMPARE(SecurityTypeText(true, true), QStringLiteral("Both"));
        QCOMPARE(SecurityTypeText(false, false), QStringLiteral("None"));
        QVERIFY(SecurityTypeHardCode("Both") && SecurityTypeUseTable("Both"));
        // Reading the type back is exact about case, unlike the comparison of level names.
        QVERIFY(!SecurityTypeHardCode("both"));
    }

    // Options are a comma-separated list in which AUTO and AutoLogin, in any case, both count as
    // the automatic login token.
    void autoLogin_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("result");
        QTest::newRow("tick empty") << "" << true << "AUTO";
        QTest::newRow("untick keeps others") << "AUTO,MULTI" << false << "MULTI";
        QTest::newRow("untick lower case") << "multi,auto" << false << "multi";
        QTest::newRow("tick twice") << "AUTO" << true << "AUTO";
        QTest::newRow("untick AutoLogin") << "AutoLogin" << false << "";
        // Tokens are trimmed before they are compared and joined again without blanks, so the
        // middle one goes and "MULTI,x" remains.
        QTest::newRow("untick AutoLogin among others") << "MULTI, AutoLogin ,x" << false << "MULTI,x";
        QTest::newRow("untick two tokens") << "auto,AUTOLOGIN" << false << "";
        QTest::newRow("tick keeps AutoLogin as written") << "AutoLogin" << true << "AutoLogin";
        QTest::newRow("tick next to others") << "MULTI" << true << "MULTI,AUTO";
        QTest::newRow("untick without a token") << "MULTI" << false << "MULTI";
        QTest::newRow("untick empty") << "" << false << "";
        QTest::newRow("blank tokens dropped") << " , AUTO ,," << false << "";
    }
    void autoLogin()
    {
        QFETCH(QString, options);
        QFETCH(bool, on);
        QFETCH(QString, result);
        QCOMPARE(LoginOptionsWithAuto(options, on), result);
        // Reading the result back must agree with the tick, also where AutoLogin was left as
        // written.
        QCOMPARE(LoginOptionsHasAuto(result), on);
    }

    // Each flag looks only at its own values. In the last call the table, user and password are
    // filled, but their flag is off and the second password is empty, so the button stays
    // disabled.
    void advancedButton()
    {
        QVERIFY(AdvancedButtonEnabled(true, "t", "u", "p", false, "", ""));
        QVERIFY(!AdvancedButtonEnabled(true, "t", "", "p", false, "", ""));
        QVERIFY(AdvancedButtonEnabled(false, "", "", "", true, "admin", "x"));
        QVERIFY(!AdvancedButtonEnabled(false, "t", "u", "p", true, "admin", ""));
    }

    // Numbers follow from the place, starting at -2, so the first two names must be Anonymous and
    // Administrator for Default to get 0. Both fields are quoted, and the last row ends in a line
    // break too.
    void tagValue()
    {
        QCOMPARE(UserLevelTagValue({"Anonymous", "Administrator", "Default", "Say \"hi\""}),
                 QStringLiteral("\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n\"1\",\"Say \"\"hi\"\"\"\r\n"));
    }

    void numbers()
    {
        int v = 7;
        QVERIFY(ParseNumberRow("42", v) && v == 42);
        QVERIFY(ParseNumberRow("-3", v) && v == -3);
        v = 7;
        QVERIFY(!ParseNumberRow("", v));
        QVERIFY(!ParseNumberRow("4.5", v));
        // One more than the largest 32-bit int, so it is refused instead of wrapping round to a
        // negative number.
        QVERIFY(!ParseNumberRow("2147483648", v));
        // The three failed calls must leave the caller's value as it was.
        QCOMPARE(v, 7);
        // Of the sum 401 only 257 remains: bits 16 and 128 are masked out.
        QCOMPARE(UserLevelDialogMask(1 | 16 | 128 | 256), 1 | 256);
        // Types match by group, not by equal number: 3 goes with 20 and 200 with 202, while 300
        // does not even match itself.
        QVERIFY(FieldTypesMatch(3, 20) && FieldTypesMatch(200, 202) && !FieldTypesMatch(3, 200) && !FieldTypesMatch(300, 300));
    }
};

VBX_TEST_MAIN(TestSecurityRecords)
#include "tst_securityrecords.moc"
