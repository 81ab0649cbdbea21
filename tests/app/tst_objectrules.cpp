/*
 * Checks the rules that decide, without a window or a database, which object commands are enabled
 * and what they act on. The Edit menu tests build a TObjectTreeState by hand, pass each command
 * name through the rules and compare the enabled ones with an expected list. Both lists follow the
 * menu's order, because QCOMPARE on string lists is sensitive to order. The remaining tests call
 * one or two rule functions each with literal input: object kinds and their tree groups,
 * relationships to delete, name sorting and field copies. No state is shared between the tests, so
 * they can run in any order.
 */
#include "testmain.h"
#include "app/MainMenu.h"
#include "app/ObjectRules.h"

// Lets QTest carry the state through addColumn and QFETCH; it has to stand at global scope, before
// the first use of the type in a test table.
Q_DECLARE_METATYPE(TObjectTreeState)

// The window-free rules of the object commands.
class TestObjectRules : public QObject {
    Q_OBJECT

    // A selection as the Edit menu sees it.
    static TObjectTreeState Node(int Level, const QString &Parent = QString(), bool CustomField = false)
    {
        // Level is the depth in the tree: -1 for no selection, 0 for the root, 1 for a group, 2
        // for an object and 3 for a field. ParentText is the text of the node above, so for an
        // object it is the group name that tells a view from a report. Properties are offered for
        // the root and for objects only.
        TObjectTreeState s;
        s.HasDatabase = true;
        s.Level = Level;
        s.ParentText = Parent;
        s.CurrentFieldIsCustom = CustomField;
        s.CanShowObjectProperties = Level == 0 || Level == 2;
        return s;
    }

    static QStringList Enabled(const TObjectTreeState &State)
    {
        // Going through the menu's own names gives the result in menu order, whatever order the
        // rules are written in.
        QStringList on;
        for (const QString &name : ObjectRules::EditCommandNames())
            if (ObjectRules::IsEditCommandEnabled(name, State))
                on << name;
        return on;
    }

    static QStringList Adds()
    {
        // These are enabled in every row that has a database, whatever is selected. Some rows use
        // the list as it is, without InMenuOrder, so it must itself be kept in Edit menu order.
        return {"dxBarBtnAddLinkTable", "dxBarBtnAddView", "dxBarBtnAddCustomView", "dxBarBtnAddReport",
                "dxBarBtnAddReportC", "dxBarBtnAddReportD", "dxBarBtnAddFile"};
    }

    // Names in Edit-menu order.
    static QStringList InMenuOrder(const QStringList &Names)
    {
        // Sorts by filtering the menu's names, so the rows can join their lists in any order. A
        // name that is not an Edit command drops out of the result.
        QStringList out;
        for (const QString &n : ObjectRules::EditCommandNames())
            if (Names.contains(n))
                out << n;
        return out;
    }

private slots:
    void rulesCoverTheEditMenu()
    {
        // Every command of the Edit menu, in its order, has a rule.
        QCOMPARE(ObjectRules::EditCommandNames(), TMainMenu::MenuCommandNames(TMainMenu::mEdit));
        QVERIFY(!ObjectRules::HasEditRule(QStringLiteral("dxBarBtnSync")));
        // A command without a rule counts as enabled, even in a default state where no Edit
        // command is.
        QVERIFY(ObjectRules::IsEditCommandEnabled(QStringLiteral("dxBarBtnSync"), TObjectTreeState()));
    }

    void editMenuByNodeKind_data()
    {
        QTest::addColumn<TObjectTreeState>("state");
        QTest::addColumn<QStringList>("enabled");
        const QStringList object{"dxBarBtnSyncTable", "dxBarBtnAddCustomField"};
        const QStringList props{"dxBarBtnProperties"};
        // The default state has no database, which switches off even the add commands; the next
        // row differs only in having one.
        QTest::newRow("no database, nothing selected") << TObjectTreeState() << QStringList();
        QTest::newRow("nothing selected") << Node(-1) << Adds();
        QTest::newRow("root") << Node(0) << InMenuOrder(Adds() + props);
        QTest::newRow("group") << Node(1, "mydb") << Adds();
        QTest::newRow("table") << Node(2, "Tables") << InMenuOrder(object + Adds() + props);
        QTest::newRow("view") << Node(2, "Views")
                              << InMenuOrder(object + Adds() + props + QStringList{"dxBarBtnAlterView", "dxBarBtnDeleteView"});
        QTest::newRow("custom view") << Node(2, "Custom Views")
            << InMenuOrder(object + Adds() + props
                           + QStringList{"dxBarBtnDeleteCustomView", "dxBarBtnEditCustomView", "dxBarBtnConvertCustomView"});
        QTest::newRow("report") << Node(2, "Reports")
                                << InMenuOrder(object + Adds() + props + QStringList{"dxBarBtnDeleteReport", "dxBarBtnEditReport"});
        QTest::newRow("custom file") << Node(2, "Custom Files")
                                     << InMenuOrder(object + Adds() + props + QStringList{"dxBarBtnDeleteFile", "dxBarBtnEditFile"});
        QTest::newRow("linked table") << Node(2, "Linked Tables")
                                      << InMenuOrder(object + Adds() + props + QStringList{"dxBarBtnDeleteLinkTable"});
        // Written "views", the parent matches no group, so only the commands common to all objects
        // remain and the two view commands are missing.
        QTest::newRow("group names keep their letter case") << Node(2, "views") << InMenuOrder(object + Adds() + props);
        QTest::newRow("field") << Node(3, "orders") << Adds();
        // Same level and parent as the row above; the custom flag alone adds the delete and edit
        // commands.
        QTest::newRow("custom field") << Node(3, "orders", true)
                                      << InMenuOrder(Adds() + QStringList{"dxBarBtnDeleteCustomField", "dxBarBtnEditCustomField"});
        TObjectTreeState invalid = Node(1, "mydb");
        // The flag is independent of the selection: the selected node is an ordinary group, yet
        // the delete command for invalid objects is enabled.
        invalid.HasInvalidNode = true;
        QTest::newRow("an invalid node anywhere") << invalid << InMenuOrder(Adds() + QStringList{"dxBarBtnDeleteInvalidObjects"});
    }

    void editMenuByNodeKind()
    {
        QFETCH(TObjectTreeState, state);
        QFETCH(QStringList, enabled);
        QCOMPARE(Enabled(state), enabled);
    }

    void invalidNodeImages()
    {
        QVERIFY(ObjectRules::IsInvalidNodeImage(78));
        QVERIFY(ObjectRules::IsInvalidNodeImage(79));
        QVERIFY(!ObjectRules::IsInvalidNodeImage(71));
        QVERIFY(!ObjectRules::IsInvalidNodeImage(-1));
    }

    void kindCodes_data()
    {
        QTest::addColumn<QString>("text");
        // The kind travels as an int, so the enum needs no metatype declaration; the test casts it
        // back for GroupOfKind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("group");
        QTest::newRow("table") << "TABLE" << int(okTable) << "Tables";
        QTest::newRow("view") << "VIEW" << int(okView) << "Views";
        QTest::newRow("custom view") << "CUSTOMVIEW" << int(okCustomView) << "Custom Views";
        QTest::newRow("report") << "REPORT" << int(okReport) << "Reports";
        QTest::newRow("linked table") << "LINKTABLE" << int(okLinkTable) << "Linked Tables";
        // Text that matches no kind exactly gives okNone, and the group of okNone is an empty
        // string.
        QTest::newRow("lower case is no kind") << "view" << int(okNone) << "";
        QTest::newRow("empty") << "" << int(okNone) << "";
    }

    void kindCodes()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, group);
        QCOMPARE(int(ObjectRules::GetObjectKindCode(text)), kind);
        QCOMPARE(ObjectRules::GroupOfKind(TObjectKind(kind)), group);
    }

    void groupsAndReportImages()
    {
        for (TObjectKind k : {okSummary, okCrosstab, okDashboard})
            QCOMPARE(ObjectRules::GroupOfKind(k), QStringLiteral("Reports"));
        QCOMPARE(ObjectRules::GroupOfKind(okCustomFile), QStringLiteral("Custom Files"));
        QList<int> refreshing;
        // Tries every code from 0 to 9 rather than the three expected kinds, so a further kind in
        // that range that starts refreshing fails the test. The hits come in ascending order of
        // code.
        for (int k = 0; k <= 9; ++k)
            if (ObjectRules::RefreshesReportImages(TObjectKind(k)))
                refreshing << k;
        QCOMPARE(refreshing, (QList<int>{okView, okCustomView, okLinkTable}));
    }

    void relationshipsWalkedLastToFirst()
    {
        // Positions in the results count from 1. For "cv1" the pairs 1, 3 and 5 match; pair 4 has
        // "CV1" and does not, and pair 5 names it on both sides but is listed once. Going from
        // last to first, 5, 3, 1, keeps the lower positions valid while entries are removed one at
        // a time.
        const QList<QPair<QString, QString>> rels{{"cv1", "orders"}, {"customers", "orders"}, {"customers", "cv1"},
                                                  {"CV1", "items"}, {"cv1", "cv1"}};
        // Master of one, detail of another, its own detail; the exact name only.
        QCOMPARE(ObjectRules::RelationshipsToDelete(rels, "cv1"), (QList<int>{5, 3, 1}));
        QCOMPARE(ObjectRules::RelationshipsToDelete(rels, "items"), (QList<int>{4}));
        QCOMPARE(ObjectRules::RelationshipsToDelete(rels, "none"), QList<int>());
        QCOMPARE(ObjectRules::RelationshipsToDelete({}, "cv1"), QList<int>());
    }

    void sortIgnoresLetterCase()
    {
        const QStringList names{"orders", "Customers", "b_report", "Album", "album", "cv_sales"};
        QCOMPARE(ObjectRules::SortedObjectNames(names), (QStringList{"Album", "album", "b_report", "Customers", "cv_sales", "orders"}));
        // Gives zero-based positions in the input instead of names: 3 is "Album", 4 is "album",
        // and so on to 0 for "orders". The two albums are equal when case is ignored and keep
        // their input order.
        QCOMPARE(ObjectRules::SortedObjectOrder(names), (QList<int>{3, 4, 2, 1, 5, 0}));
        QCOMPARE(ObjectRules::SortedObjectOrder({}), QList<int>());
    }

    void fieldCopiesSkipEmptyRows()
    {
        // Each pair is target field, then source field. "name" has no source and the third row no
        // target, so both are skipped; the last row copies "amount" into "total".
        const QList<ObjectRules::TFieldCopy> rows{{"id", "id"}, {"name", ""}, {"", "total"}, {"total", "amount"}};
        const QList<ObjectRules::TFieldCopy> copies = ObjectRules::FieldCopies(rows);
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies.at(0).TargetField, QStringLiteral("id"));
        QCOMPARE(copies.at(1).TargetField, QStringLiteral("total"));
        QCOMPARE(copies.at(1).SourceField, QStringLiteral("amount"));
    }
};

VBX_TEST_MAIN(TestObjectRules)
#include "tst_objectrules.moc"
