// What the summary, crosstab and dashboard editors read from and write to a report.
#include "testmain.h"
#include "testsupport_reports.h"
#include "core/ReportKinds.h"
#include "genlib/KXP.h"
#include "reports/ReportRules.h"

namespace {
// A project whose table "t" has the fields a (text), "b=1,c" (integer), d (date), e (numeric), f (double).
void MakeProject(KXP &Lib, const QString &ConfigDir)
{
    // The name "b=1,c" contains both the sign that parts a name from its number and the one that
    // parts two entries. Every list it passes through therefore tests the escaping too.
    MakeOneTableProject(Lib, ConfigDir, QStringLiteral("p"), QStringLiteral("p.db"), QStringLiteral("t"),
                        {{QStringLiteral("a"), 202}, {QStringLiteral("b=1,c"), 3}, {QStringLiteral("d"), 135},
                         {QStringLiteral("e"), 131}, {QStringLiteral("f"), 5}});
}
}
// Each test builds its own library object and project, so none depends on the order in which they
// run. The usual course is to fill a data structure as an editor would, write it to the report,
// check the properties of the fields, then read it back and compare.
class TestReportRules : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // The lists are stored as plain text, so a name holding = or , has to be escaped on joining
    // and restored on parsing.
    void nameValueListsKeepSpecialNames()
    {
        const QList<TNameValue> L{{QStringLiteral("b=1,c"), 513}, {QStringLiteral("a"), 256}};
        const QString text = JoinNameValueList(L);
        // Only the name is escaped: = becomes &#61; and the comma becomes &#44;, while the =
        // before 513 stays as the separator.
        QCOMPARE(text, QStringLiteral("b&#61;1&#44;c=513,a=256"));
        QCOMPARE(ParseNameValueList(text), L);
        // The second argument names the entries to keep, not those to drop, and it takes the names
        // unescaped.
        QCOMPARE(PruneNameValueList(text, {QStringLiteral("b=1,c")}), QStringLiteral("b&#61;1&#44;c=513"));
        // Malformed entries are skipped without an error: x has no number, =3 has no name and the
        // value of y is not a number. The quotes around the last entry are removed, which leaves q
        // with 2.
        QCOMPARE(ParseNameValueList(QStringLiteral("x,=3,y=z,\"q=2\"")), (QList<TNameValue>{{QStringLiteral("q"), 2}}));
    }

    void reportKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("image");
        QTest::newRow("summary") << "summary" << 7 << 69;
        QTest::newRow("crosstab") << "crosstab" << 8 << 103;
        QTest::newRow("dashboard") << "dashboard" << 9 << 127;
        QTest::newRow("custom") << "custom" << 5 << 120;
        // The comparison is case-sensitive, so "Summary" is no known kind and gets 0 for both kind
        // and image, like an empty type.
        QTest::newRow("other case") << "Summary" << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }
    void reportKinds()
    {
        QFETCH(QString, type);
        QFETCH(int, kind);
        QFETCH(int, image);
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("k")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("R"), QStringLiteral("t"));
        r->setTblReportType(type);
        QCOMPARE(int(GetReportType(*r)), kind);
        QCOMPARE(GetReportImageIndex(*r), image);
        r->setTblError(QStringLiteral("broken"));
        // An error text changes the image of a summary from 69 to 78 and that of a crosstab from
        // 103 to 104. The other kinds are not checked here.
        if (kind == 7 || kind == 8)
            QCOMPARE(GetReportImageIndex(*r), image == 69 ? 78 : 104);
        KXPTable *t = lib.Database()->Table(QStringLiteral("t"));
        // A plain table given the same type must still yield 0, so the type text alone does not
        // make an object a report.
        t->setTblReportType(type);
        QCOMPARE(int(GetReportType(*t)), 0); // not a report object
    }

    void crosstabFieldRoles()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("f")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("R"), QStringLiteral("t"));
        r->setTblReportType(QStringLiteral("crosstab"));
        KXPField *a = r->Fields()->Item(QStringLiteral("a"));
        // A row number of 7 lies outside the accepted range, so the field does not become a row
        // heading although the number is not zero.
        a->setFldCrosstabRow(7);
        QVERIFY(!IsCrosstabRowField(r, *a));
        a->setFldExtendedSearch(true);
        // Extended search alone brings a field into the crosstab, but gives it neither the row nor
        // the summary role.
        QVERIFY(IsCrosstabField(r, *a) && !IsCrosstabRowField(r, *a) && !IsCrosstabSummaryField(r, *a) && !IsNotCrosstabField(r, *a));
        KXPField *d = r->Fields()->Item(QStringLiteral("d"));
        // For the column heading the value 1 counts and 2 does not; d stays outside the crosstab
        // until the next assignment.
        d->setFldCrosstabColumn(2);
        QVERIFY(IsNotCrosstabField(r, *d));
        d->setFldCrosstabColumn(1);
        QVERIFY(IsCrosstabColumnField(r, *d));
        r->setTblReportType(QStringLiteral("summary"));
        a->setFldList(false);
        // Extended search is still set on this field from above, yet under a summary report it
        // does not count; with the list flag off the field is out.
        QVERIFY(!IsDetailSummaryField(r, *a));
        // A grouping level is enough to bring the field in, even while its list flag stays off.
        a->setFldGroupByLevel(2);
        QVERIFY(IsDetailSummaryField(r, *a));
    }

    void summaryWriteAndRead()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("s")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("R"), QStringLiteral("t"));
        r->setTblReportType(QStringLiteral("summary"));
        TSummaryReportData d;
        d.TableName = QStringLiteral("t");
        d.Selected = {{QStringLiteral("a"), 202}, {QStringLiteral("b=1,c"), 3}, {QStringLiteral("e"), 131}};
        // The field "gone" is not in the table and sits between two real ones, so the writer has
        // to skip it. For a, 513 comes out as descending with a group summary.
        d.GroupFields = JoinNameValueList({{QStringLiteral("a"), 513}, {QStringLiteral("gone"), 256}, {QStringLiteral("b=1,c"), 256}});
        d.SortFields = JoinNameValueList({{QStringLiteral("e"), 2}});
        d.SummaryFields = JoinNameValueList({{QStringLiteral("e"), sbSum | sbSkipNull}});
        d.ShowGrandSummary = false;
        WriteSummaryReport(*r, d);
        KXPField *a = r->Fields()->Item(QStringLiteral("a"));
        KXPField *b = r->Fields()->Item(QStringLiteral("b=1,c"));
        KXPField *e = r->Fields()->Item(QStringLiteral("e"));
        QCOMPARE(a->FldGroupByLevel(), 1);
        QCOMPARE(a->FldSortType(), QStringLiteral("DESC"));
        QVERIFY(a->FldGroupSummary());
        QCOMPARE(b->FldGroupByLevel(), 2);   // the unknown level closes up
        QCOMPARE(e->FldSortOrder(), 1);
        QVERIFY(e->FldSummarySum() && e->FldSummarySkipNull() && !e->FldSummaryAvg());
        // Fields missing from Selected are taken off the list, which is how d ends up under
        // Available when the report is read back.
        QVERIFY(!r->Fields()->Item(QStringLiteral("d"))->FldList());
        QVERIFY(!r->TblRptShowGrandTotal());

        // Grouping levels 1 and 3 read back as two entries and are written as 1 and 2.
        b->setFldGroupByLevel(3);
        TSummaryReportData back = ReadSummaryReport(*r);
        QCOMPARE(back.GroupFields, QStringLiteral("a=513,b&#61;1&#44;c=256"));
        QCOMPARE(back.SortFields, QStringLiteral("e=2"));
        // The number combines the two flags written above, sbSum and sbSkipNull, which together
        // give 33.
        QCOMPARE(back.SummaryFields, QStringLiteral("e=33"));
        QCOMPARE(back.Selected.size(), 3);
        QCOMPARE(back.Available, (QList<TFieldItem>{{QStringLiteral("d"), 135}, {QStringLiteral("f"), 5}}));
        WriteSummaryReport(*r, back);
        // Reading kept the order of the levels but not their numbers, so writing the same data
        // back turns level 3 into 2.
        QCOMPARE(b->FldGroupByLevel(), 2);

        // A deselected field loses its level, sort and every summary flag.
        back.Selected.removeLast();   // e
        // Keeps the entries of the two fields still selected. The single sort entry belonged to e,
        // so the list becomes empty.
        back.SortFields = PruneNameValueList(back.SortFields, {QStringLiteral("a"), QStringLiteral("b=1,c")});
        back.SummaryFields = PruneNameValueList(back.SummaryFields, {QStringLiteral("a"), QStringLiteral("b=1,c")});
        WriteSummaryReport(*r, back);
        QVERIFY(!e->FldList());
        // Zero stands for no sort position, and the direction is emptied with it, so no stale
        // direction stays on a field that is no longer sorted.
        QCOMPARE(e->FldSortOrder(), 0);
        QCOMPARE(e->FldSortType(), QString());
        QVERIFY(!e->FldSummarySum() && !e->FldSummarySkipNull());
    }

    void summaryGroupingFieldKeepsItsDirection()
    {
        // "e" was sorted descending, then made grouping level 1 ascending without the
        // sort page being shown again: the level keeps its own direction and the field
        // gets no sort position; the next sort field closes up.
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("g")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("G"), QStringLiteral("t"));
        r->setTblReportType(QStringLiteral("summary"));
        TSummaryReportData d;
        d.TableName = QStringLiteral("t");
        d.Selected = {{QStringLiteral("a"), 202}, {QStringLiteral("e"), 131}};
        d.GroupFields = JoinNameValueList({{QStringLiteral("e"), 256}});
        // The sort list still names e, first and descending, which contradicts its grouping entry.
        // The writer has to settle this, as the lists arrive unchecked.
        d.SortFields = JoinNameValueList({{QStringLiteral("e"), 2}, {QStringLiteral("a"), 1}});
        WriteSummaryReport(*r, d);
        const KXPField *e = r->Fields()->Item(QStringLiteral("e"));
        const KXPField *a = r->Fields()->Item(QStringLiteral("a"));
        QCOMPARE(e->FldGroupByLevel(), 1);
        // The direction comes from the grouping entry, 256 for ascending; the 2 in the sort list
        // would have made it DESC.
        QCOMPARE(e->FldSortType(), QStringLiteral("ASC"));
        QCOMPARE(e->FldSortOrder(), 0);
        // a stands second in the list, but e takes no position there, so a gets 1.
        QCOMPARE(a->FldSortOrder(), 1);
        const TSummaryReportData back = ReadSummaryReport(*r);
        QCOMPARE(back.GroupFields, QStringLiteral("e=256"));
        // After one write and read the contradiction is gone: e appears among the groups and a
        // alone in the sort list.
        QCOMPARE(back.SortFields, QStringLiteral("a=1"));
    }

    void summaryFieldNamedTwiceKeepsItsFirstPlace()
    {
        // A grouping row and a sort row may be given a field another row already has
        // (with the arrow keys, which pass the drop-down's choice): the field keeps
        // its first level with that level's direction and summary, no level is left
        // without a field, and a sort field keeps its first position likewise.
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("twice")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("Twice"), QStringLiteral("t"));
        QVERIFY(r);
        r->setTblReportType(QStringLiteral("summary"));
        TSummaryReportData d;
        d.TableName = QStringLiteral("t");
        d.Selected = {{QStringLiteral("a"), 202}, {QStringLiteral("d"), 135}, {QStringLiteral("e"), 131}, {QStringLiteral("f"), 5}};
        // The last entry repeats d. Were it applied, d would move from level 2 to 4 and lose its
        // direction and summary, leaving level 2 empty; the expected levels are a 1, d 2 and e 3.
        d.GroupFields = JoinNameValueList({{QStringLiteral("a"), 256}, {QStringLiteral("d"), 513}, {QStringLiteral("e"), 256},
                                           {QStringLiteral("d"), 256}});
        // The same rule for sorting: the first entry for f wins, so it stays descending at
        // position 1 and the second entry is dropped.
        d.SortFields = JoinNameValueList({{QStringLiteral("f"), 2}, {QStringLiteral("f"), 1}});
        WriteSummaryReport(*r, d);
        const KXPField *dd = r->Fields()->Item(QStringLiteral("d"));
        QCOMPARE(r->Fields()->Item(QStringLiteral("a"))->FldGroupByLevel(), 1);
        QCOMPARE(dd->FldGroupByLevel(), 2);
        QCOMPARE(dd->FldSortType(), QStringLiteral("DESC"));
        QVERIFY(dd->FldGroupSummary());
        QCOMPARE(r->Fields()->Item(QStringLiteral("e"))->FldGroupByLevel(), 3);
        QCOMPARE(r->Fields()->Item(QStringLiteral("f"))->FldSortOrder(), 1);
        QCOMPARE(r->Fields()->Item(QStringLiteral("f"))->FldSortType(), QStringLiteral("DESC"));
        const TSummaryReportData back = ReadSummaryReport(*r);
        // Reading back gives three groups instead of four, so the repetition does not return when
        // the editor is opened again.
        QCOMPARE(back.GroupFields, QStringLiteral("a=256,d=513,e=256"));
        QCOMPARE(back.SortFields, QStringLiteral("f=2"));
    }

    void crosstabRoundTrip()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("c")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("X"), QStringLiteral("t"));
        r->setTblReportType(QStringLiteral("crosstab"));
        TCrosstabData d;
        d.TableName = QStringLiteral("t");
        // Array places count from 0 and the filled rows leave gaps at 0 and 2. Row headings close
        // up when written: place 1 becomes row 1 and place 3 becomes row 2.
        d.Rows[1] = {QStringLiteral("a"), 2, true};
        d.Rows[3] = {QStringLiteral("b=1,c"), 1, false};
        d.ColumnField = QStringLiteral("d");
        d.Interval = QStringLiteral("Month");
        d.IntervalEnabled = true;
        d.YearSelect = true;
        // Value slots, unlike rows, keep their places. Place 1 is left empty on purpose, to show
        // that the gap survives.
        d.Values[0] = {QStringLiteral("e"), QStringLiteral("SUM")};
        d.Values[2] = {QStringLiteral("f"), QStringLiteral("COUNT")};
        d.GrandSummary = true;
        WriteCrosstabReport(*r, d);
        QCOMPARE(r->Fields()->Item(QStringLiteral("a"))->FldCrosstabRow(), 1);
        QCOMPARE(r->Fields()->Item(QStringLiteral("b=1,c"))->FldCrosstabRow(), 2);
        // The editor works with the word "Month" while the field stores the short code m; reading
        // turns it back into the word.
        QCOMPARE(r->Fields()->Item(QStringLiteral("d"))->FldCrosstabColumnDateType(), QStringLiteral("m"));
        QCOMPARE(r->Fields()->Item(QStringLiteral("e"))->FldCrosstabValue(), 1);
        // Each value slot has its own bit, 1 shifted left by its place: place 0 gives 1 and place
        // 2 gives 4.
        QCOMPARE(r->Fields()->Item(QStringLiteral("f"))->FldCrosstabValue(), 4);
        // The empty part between the two bars stands for the unused slot. Without it, f would be
        // read back into the second slot, and its function with it.
        QCOMPARE(r->TblCrosstabValueFields(), QStringLiteral("e||f"));
        QCOMPARE(r->TblCrosstabSummaries(), QStringLiteral("SUM||COUNT"));

        // Slots 1 and 3 keep their functions when read back.
        const TCrosstabData back = ReadCrosstabReport(*r);
        QCOMPARE(back.Values[0].Field, QStringLiteral("e"));
        QCOMPARE(back.Values[0].Function, QStringLiteral("SUM"));
        QCOMPARE(back.Values[1].Field, QString());
        QCOMPARE(back.Values[2].Field, QStringLiteral("f"));
        QCOMPARE(back.Values[2].Function, QStringLiteral("COUNT"));
        // The field was written from place 1 and comes back at place 0, because the gaps between
        // rows are not stored.
        QCOMPARE(back.Rows[0].Field, QStringLiteral("a"));
        QCOMPARE(back.Rows[0].Order, 2);
        QCOMPARE(back.Interval, QStringLiteral("Month"));
        QVERIFY(back.YearSelect && back.GrandSummary && back.IntervalEnabled);

        // The same field in slots 1 and 2 gets both bits and slot 2's function.
        d.Values[1] = {QStringLiteral("e"), QStringLiteral("AVG")};
        WriteCrosstabReport(*r, d);
        // Bits 1 and 2 add up to 3 when e fills the first two slots.
        QCOMPARE(r->Fields()->Item(QStringLiteral("e"))->FldCrosstabValue(), 3);
        // A field has room for one function, so the later slot's AVG replaces SUM there. The list
        // on the table holds one function per slot, which is where the reader finds AVG and COUNT.
        QCOMPARE(r->Fields()->Item(QStringLiteral("e"))->FldCrosstabSummaryType(), QStringLiteral("AVG"));
        const TCrosstabData again = ReadCrosstabReport(*r);
        QCOMPARE(again.Values[1].Function, QStringLiteral("AVG"));
        QCOMPARE(again.Values[2].Function, QStringLiteral("COUNT"));
    }

    // Editing a crosstab keeps the sort chosen in its Sort cell: a sorted field keeps
    // its direction, a heading that is one no more loses its own.
    void crosstabEditKeepsTheSortDirections()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("s")));
        KXPTable *r = AddReportOn(lib, QStringLiteral("X"), QStringLiteral("t"));
        r->setTblReportType(QStringLiteral("crosstab"));
        TCrosstabData d;
        d.TableName = QStringLiteral("t");
        d.Rows[0] = {QStringLiteral("a"), 2, false};
        d.Rows[1] = {QStringLiteral("b=1,c"), 2, false};
        d.ColumnField = QStringLiteral("d");
        d.Values[0] = {QStringLiteral("e"), QStringLiteral("SUM")};
        WriteCrosstabReport(*r, d);
        KXPField *f = r->Fields()->Item(QStringLiteral("f"));
        // f has no part in the crosstab; its sort is set directly on the field, as if chosen
        // outside this editor, and the next write must leave it alone.
        f->setFldSortOrder(1);
        f->setFldSortType(QStringLiteral("DESC"));
        // Emptying the row removes b=1,c as a heading. It has no sort position of its own either,
        // so its direction has to go.
        d.Rows[1] = {};
        d.GrandSummary = true;
        WriteCrosstabReport(*r, d);
        QCOMPARE(f->FldSortOrder(), 1);
        QCOMPARE(f->FldSortType(), QStringLiteral("DESC"));
        // a is still a row heading with order 2, so the rewrite gives it the same descending
        // direction again.
        QCOMPARE(r->Fields()->Item(QStringLiteral("a"))->FldSortType(), QStringLiteral("DESC"));
        QCOMPARE(r->Fields()->Item(QStringLiteral("b=1,c"))->FldSortType(), QString());
    }

    void crosstabChoices()
    {
        TCrosstabData d;
        d.ColumnField = QStringLiteral("d");
        d.Rows[0].Field = QStringLiteral("a");
        d.Values[0] = {QStringLiteral("e"), QStringLiteral("MAX")};
        // A refused choice is reported as a finished sentence naming the role the field already
        // has; an empty result means the choice is allowed.
        QCOMPARE(CrosstabChoiceError(d, 0, 1, QStringLiteral("d")), QStringLiteral("The field \"d\" has already been selected as column heading."));
        QCOMPARE(CrosstabChoiceError(d, 1, 0, QStringLiteral("a")), QStringLiteral("The field \"a\" has already been selected as row heading."));
        QCOMPARE(CrosstabChoiceError(d, 0, 1, QStringLiteral("e")), QStringLiteral("The field \"e\" has already been selected as value field."));
        // The same field is accepted here although Values[0] holds it, because one field may fill
        // several value slots with different functions, as crosstabRoundTrip does.
        QCOMPARE(CrosstabChoiceError(d, 2, 1, QStringLiteral("e")), QString());
        // A text field can be counted and compared but not added up, so SUM and AVG are not
        // offered for it.
        QCOMPARE(CrosstabSummaryFunctions(202), (QStringList{QStringLiteral("COUNT"), QStringLiteral("MAX"), QStringLiteral("MIN")}));
        // The type of the value field decides: with MAX on e, totals are refused for text and
        // allowed for a numeric field.
        QVERIFY(!CrosstabTotalsApply(d, {{QStringLiteral("e"), 202}}));
        QVERIFY(CrosstabTotalsApply(d, {{QStringLiteral("e"), 131}}));
        QCOMPARE(CrosstabIntervalCode(QStringLiteral("Date/Time")), QStringLiteral("dt"));
        // An unknown code gives an empty text instead of an error.
        QCOMPARE(CrosstabIntervalText(QStringLiteral("zz")), QString());
    }

    void dashboardItemsRenumbered()
    {
        KXP lib;
        MakeProject(lib, Env.Dir.filePath(QStringLiteral("d")));
        KXPTable *dash = lib.AddReport(QStringLiteral("D"), QString());
        dash->setTblReportType(QStringLiteral("dashboard"));
        // An item from before the write, with a number beyond those written below. It must be gone
        // afterwards, as the write replaces the whole set.
        QVERIFY(dash->AddDashboardItem(QStringLiteral("Item9"), QStringLiteral("Table"), QStringLiteral("old"), QString(), 1, 1));
        // The middle row names no item and is skipped despite its sizes, so the third row becomes
        // Item2. That row's text is split at the bars into report and chart, and the extra part x
        // is dropped.
        WriteDashboardItems(*dash, {{QStringLiteral("R1"), QStringLiteral("300"), QString()},
                                    {QString(), QStringLiteral("5"), QStringLiteral("5")},
                                    {QStringLiteral("R1|Chart1|x"), QString(), QStringLiteral("200")}});
        QCOMPARE(dash->DashboardItemCount(), 2);
        // An item without a bar is stored as a Table, and its empty height as 0.
        QCOMPARE(*dash->GetDashboardItem(1), (KXPDashboardItem{QStringLiteral("Item1"), QStringLiteral("Table"), QStringLiteral("R1"), QString(), 300, 0}));
        QCOMPARE(*dash->GetDashboardItem(2), (KXPDashboardItem{QStringLiteral("Item2"), QStringLiteral("Chart"), QStringLiteral("R1"), QStringLiteral("Chart1"), 0, 200}));
        QCOMPARE(DashboardItemText(QStringLiteral("R1"), QStringLiteral("Chart1")), QStringLiteral("R1|Chart1"));
    }

    // The first filled row whose size cannot be stored as a whole number, and its column.
    void dashboardSizeRefused()
    {
        // Above 2147483647, the largest 32-bit signed value, which the first case below uses as
        // the largest size that still fits.
        const QString big = QStringLiteral("12345678901");
        // Row counts from 0, with -1 when nothing is refused. Column is 1 for the width, 2 for the
        // height and 0 when there is no refusal. The last case has two sizes that are too big but
        // no item, so it passes.
        const struct {
            const char *Name;
            QList<TDashboardRow> Rows;
            int Row, Column;
        } cases[] = {
            {"all fit", {{QStringLiteral("R1"), QStringLiteral("2147483647"), QString()}}, -1, 0},
            {"width too big", {{QStringLiteral("R1"), big, QStringLiteral("1")}}, 0, 1},
            {"height too big", {{QStringLiteral("R1"), QStringLiteral("1"), QStringLiteral("1")}, {QStringLiteral("R1|C"), QString(), big}}, 1, 2},
            {"row without item", {{QString(), big, big}}, -1, 0},
        };
        for (const auto &k : cases) {
            // A value that no case expects, which shows that the function sets the column even
            // when it refuses nothing.
            int column = -7;
            QVERIFY2(DashboardSizeRefused(k.Rows, column) == k.Row, k.Name);
            QVERIFY2(column == k.Column, k.Name);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
VBX_TEST_MAIN(TestReportRules)
#include "tst_reportrules.moc"
