// The file-selection dialog of a generation run: its rows, check columns, the
// column commands, and the write-back of the choices (OK only).
#include "testmain.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "generate/GenerateForm.h"
#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

// Lets groupState_data pass a whole list of check values as one test column.
Q_DECLARE_METATYPE(QList<TCheck>)

namespace {

// Builds a table or view with the two fields ID and Name. WithKey decides whether ID is the
// primary key, which in turn decides whether the dialog shows its key remark.
TSchemaTable Table(const QString &Name, bool WithKey, bool View = false)
{
    TSchemaField id;
    id.Name = QStringLiteral("ID");
    id.AdoType = 3;
    id.PrimaryKey = WithKey;
    TSchemaField name;
    name.Name = QStringLiteral("Name");
    name.AdoType = 202;
    return TSchemaTable{Name, QString(), View, QString(), {id, name}};
}

// A project with tables, a view, a custom view, a report, a linked table and a chart.
struct TProject {
    // The order of the members matters: they are destroyed from last to first, so Current goes
    // before the context it was made with, and the folder is removed last.
    QTemporaryDir Dir;
    TAppContext Ctx;
    std::unique_ptr<TCurrentObjects> Current;
    TProject()
    {
        Ctx.GeneratorApp = std::make_unique<KXP>();
        KXP &lib = *Ctx.GeneratorApp;
        lib.SetConfigFolder(Dir.filePath(QStringLiteral("config")));
        lib.NewProject(QStringLiteral("shop"));
        // The context's project pointer can be filled in only after NewProject has created the
        // project.
        Ctx.GeneratorProject = lib.Project();
        Ctx.ProjectName = QStringLiteral("shop");
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = Dir.filePath(QStringLiteral("shop.db"));
        TSchema s{{Table(QStringLiteral("Customers"), true), Table(QStringLiteral("Notes"), false),
                   Table(QStringLiteral("Hidden"), true), Table(QStringLiteral("Names"), false, true)}};
        // ApplySchema has to come before the lines below, which look the tables up by name to
        // change them.
        lib.ApplySchema(c, s);
        lib.Project()->setCsProjName(QStringLiteral("ShopWeb"));
        lib.Project()->setDestinationFolder(Dir.filePath(QStringLiteral("web/")));
        KXPTables *tables = lib.Database()->Tables();
        // The four schema objects cover different cases: Customers has a key, Notes has none,
        // Hidden is not generated, and Names is a view that is not loaded. Hidden keeps no choices
        // of its own, so it must not appear in the dialog.
        tables->Item(QStringLiteral("Hidden"))->setTblGen(false);
        tables->Item(QStringLiteral("Names"))->setTblLoaded(false);
        KXPTable *cv = tables->Add(QStringLiteral("Bad query"), KXPTableKind::CustomView);
        // The error text is what makes the dialog show this custom view as invalid, with its own
        // image and remark.
        cv->setTblError(QStringLiteral("near SELECT"));
        KXPTable *report = lib.AddReport(QStringLiteral("Sales"), QStringLiteral("Customers"));
        report->setTblReportType(QStringLiteral("crosstab"));
        tables->Add(QStringLiteral("Remote"), KXPTableKind::LinkTable);
        // The chart belongs to Customers, so it appears as a second file in that group and not as
        // a group of its own.
        lib.AddChart(QStringLiteral("By city"), QStringLiteral("Customers"));
        Current = std::make_unique<TCurrentObjects>(Ctx);
    }
    KXP &Lib() { return *Ctx.GeneratorApp; }
    // Looks the table up at each call and keeps no pointer in the fixture, so it also works on a
    // project that was reopened.
    KXPTable *T(const char *Name) { return Lib().Database()->Table(QString::fromLatin1(Name)); }
};

QStringList GroupNames(const TFileSelection &S)
{
    QStringList names;
    for (const TGroupRow &g : S.Groups)
        names << g.File;
    return names;
}

// Gives -1 for an unknown name. Callers use the result directly as an index, so the name must be
// one the dialog lists.
int GroupIndex(const TFileSelection &S, const QString &Name)
{
    for (int i = 0; i < S.Groups.size(); ++i)
        if (S.Groups.at(i).File == Name)
            return i;
    return -1;
}

// The dialog filled and on screen, as the Generate command shows it.
bool Shown(TfrmGenerate &Dialog)
{
    // FormShow fills the rows and is called by hand. Tests that work on the selection alone stop
    // there; those that send clicks or keys need the window exposed, because cell positions are
    // taken from the laid out tree.
    Dialog.FormShow();
    Dialog.show();
    return QTest::qWaitForWindowExposed(&Dialog);
}

// Like GroupIndex, but searches by the file's Id, since display names depend on the table or chart
// name.
int RowIndex(const TGroupRow &G, const QString &Id)
{
    for (int i = 0; i < G.Files.size(); ++i)
        if (G.Files.at(i).Id == Id)
            return i;
    return -1;
}

} // namespace

class TestFileSelectionUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Qt Test calls this before each test function and data row. Recorded messages and prepared
    // answers are both cleared, so an answer left unused by one test cannot reply to a question in
    // the next.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        Env.Dialogs.MessageAnswers.clear();
    }

    void rows()
    {
        TProject p;
        // An object that is not generated is listed only with choices of its own.
        p.T("Notes")->setTblGen(false);
        // A stored choice is an Id with a number: 1 for Output plus 2 for "No header/footer". So
        // list=0 means neither, list=2 the second alone and index=3 both. Any stored choice is
        // enough to list Notes, even this one that switches its page off.
        p.T("Notes")->setTblFileOutput(QStringLiteral("list=0"));
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        const TFileSelection &s = dialog.Selection();
        // The order is that of the tables collection, with "Other files" last. Hidden is absent
        // because it is not generated and has no stored choices.
        QCOMPARE(GroupNames(s), (QStringList{"Customers", "Notes", "Names", "Bad query", "Sales", "Remote", "Other files"}));
        QCOMPARE(dialog.tlGenerate->topLevelItemCount(), 7);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(s.Groups.at(i).Id, QStringLiteral("TABLE"));
        const TGroupRow &other = s.Groups.last();
        QCOMPARE(other.Id, QStringLiteral("OTHER"));
        QCOMPARE(other.Remark, QStringLiteral("Includes all required folders and files other than above table-specific pages."));
        QCOMPARE(other.Files.size(), 9);
        QCOMPARE(other.Files.first().File, QStringLiteral("ShopWeb.csproj"));
        // Remarks.
        QCOMPARE(s.Groups.at(0).Remark, QString());
        QCOMPARE(s.Groups.at(1).Remark, QStringLiteral("* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated."));
        QCOMPARE(s.Groups.at(2).Remark, QString());   // a view that is not loaded
        QCOMPARE(s.Groups.at(3).Remark, QStringLiteral("Invalid SELECT statement. No pages will be generated for this Custom View."));
        QCOMPARE(s.Groups.at(3).Image, TGroupImage::CustomViewError);
        QCOMPARE(s.Groups.at(4).Remark, QString());   // a report never gets the key remark
        QCOMPARE(s.Groups.at(4).Image, TGroupImage::Crosstab);
        QCOMPARE(s.Groups.at(5).Image, TGroupImage::None);
        // Files: the list page and the chart page of Customers.
        const TGroupRow &customers = s.Groups.at(0);
        QCOMPARE(customers.Files.size(), 2);
        QCOMPARE(customers.Files.at(0).File, QStringLiteral("CustomersList.cshtml"));
        QCOMPARE(customers.Files.at(1).Id, QStringLiteral("rptchart"));
        // The blank in the chart's name "By city" becomes an underscore in the file name.
        QCOMPARE(customers.Files.at(1).File, QStringLiteral("CustomersChart_By_city.cshtml"));
        // The Id column is filled but hidden. The keyboard must therefore stop before it, which
        // keyboardMovesBetweenColumns checks.
        QCOMPARE(dialog.Item(0, 1)->text(fcId), QStringLiteral("rptchart"));
        QVERIFY(dialog.tlGenerate->isColumnHidden(fcId));
        // Checks: stored choices, and no "No header/footer" box for files without header and footer.
        QCOMPARE(s.Groups.at(1).Files.at(0).Output, TCheck::False);
        QCOMPARE(customers.Files.at(0).Output, TCheck::True);
        QCOMPARE(other.Files.first().NoHeaderFooter, TCheck::None);
        // TCheck::None on a file means that it has no such box. The item then returns an invalid
        // variant for the check state, which makes the view draw no box; an unchecked state would
        // draw an empty one.
        QCOMPARE(dialog.Item(6, 0)->data(fcNoHeaderFooter, Qt::CheckStateRole), QVariant());
        QCOMPARE(dialog.Item(0, 0)->data(fcOutput, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(dialog.Item(0)->foreground(fcRemark).color(), QColor(Qt::blue));
    }

    void groupState_data()
    {
        QTest::addColumn<QList<TCheck>>("cells");
        QTest::addColumn<int>("column");
        QTest::addColumn<TCheck>("group");
        using C = QList<TCheck>;
        const TCheck T = TCheck::True, F = TCheck::False, N = TCheck::None;
        QTest::newRow("all true") << C{T, T} << int(fcOutput) << T;
        QTest::newRow("all false") << C{F, F} << int(fcOutput) << F;
        // The same mixed cells give different results by column: Output reads None, shown as
        // partially checked, while "No header/footer" reads False.
        QTest::newRow("mixed output") << C{T, F} << int(fcOutput) << N;
        QTest::newRow("mixed no header/footer") << C{T, F} << int(fcNoHeaderFooter) << F;
        // Cells with None are left out of the count. Here no value remains, so the group reads
        // False; in the last row one True remains and the group reads True.
        QTest::newRow("no values") << C{N, N} << int(fcOutput) << F;
        QTest::newRow("no rows") << C{} << int(fcOutput) << F;
        QTest::newRow("values and none") << C{T, N} << int(fcNoHeaderFooter) << T;
    }

    void groupState()
    {
        QFETCH(QList<TCheck>, cells);
        QFETCH(int, column);
        QFETCH(TCheck, group);
        TGroupRow g;
        for (TCheck c : cells) {
            TFileRow r;
            // Cell returns a reference to the field that belongs to the column, so the test can
            // fill either column with one loop.
            r.Cell(column) = c;
            g.Files << r;
        }
        TFileSelection::UpdateParentCheck(g, column);
        QCOMPARE(g.Cell(column), group);
    }

    void toggling()
    {
        TProject p;
        // The value 3 ticks both boxes of the index file, so the group starts with "No
        // header/footer" on.
        p.Lib().Project()->setOtherFilesOutput(QStringLiteral("index=3"));
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        const int other = dialog.Selection().Groups.size() - 1;
        // This refers to the dialog's live selection and not to a copy, so the checks below see
        // the effect of each toggle.
        const TGroupRow &g = dialog.Selection().Groups.at(other);
        QCOMPARE(g.Output, TCheck::True);
        QCOMPARE(g.NoHeaderFooter, TCheck::True);   // the only file with the box reads True
        // One file of a group whose files read True: the group is mixed.
        dialog.tlGenerateMouseUp(other, RowIndex(g, "program"), fcOutput);
        QCOMPARE(g.Files.at(RowIndex(g, "program")).Output, TCheck::False);
        QCOMPARE(g.Output, TCheck::None);
        QCOMPARE(dialog.Item(other)->data(fcOutput, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        // A mixed group becomes True and passes it on.
        dialog.tlGenerateMouseUp(other, -1, fcOutput);
        QCOMPARE(g.Output, TCheck::True);
        for (const TFileRow &r : g.Files)
            QCOMPARE(r.Output, TCheck::True);
        // A file without the box is left alone; the group's box reaches only files that have one.
        dialog.tlGenerateMouseUp(other, RowIndex(g, "program"), fcNoHeaderFooter);
        QCOMPARE(g.Files.at(RowIndex(g, "program")).NoHeaderFooter, TCheck::None);
        // The group was True and becomes False, because None is the state that turns to True. The
        // value goes to the index file, while program has no box and keeps None.
        dialog.tlGenerateMouseUp(other, -1, fcNoHeaderFooter);
        QCOMPARE(g.NoHeaderFooter, TCheck::False);
        QCOMPARE(g.Files.at(RowIndex(g, "index")).NoHeaderFooter, TCheck::False);
        QCOMPARE(g.Files.at(RowIndex(g, "program")).NoHeaderFooter, TCheck::None);
        // Other columns do nothing.
        dialog.tlGenerateMouseUp(other, 0, fcRemark);
        QCOMPARE(g.Output, TCheck::True);
    }

    void keyboardAndMouseToggleWhatIsShown()
    {
        TProject p;
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        QVERIFY(Shown(dialog));
        QTreeWidget *tree = dialog.tlGenerate;
        const TFileSelection &s = dialog.Selection();
        const int customers = GroupIndex(s, QStringLiteral("Customers"));
        const int row = RowIndex(s.Groups.at(customers), "list");
        // A file row has a visible rectangle only while its group is open, and the click positions
        // below are computed from it.
        dialog.Item(customers)->setExpanded(true);
        QTreeWidgetItem *list = dialog.Item(customers, row);
        // Two things are compared throughout: this row of the selection, which is what gets
        // stored, and the item's check state, which is what the user sees. A toggle that reaches
        // one of them alone would fail.
        const TFileRow &file = s.Groups.at(customers).Files.at(row);
        // The horizontal centre comes from the header section and the vertical one from the item,
        // which gives a point inside the cell but not necessarily on its box.
        const auto cell = [&](int Column) {
            return QPoint(tree->header()->sectionViewportPosition(Column) + tree->header()->sectionSize(Column) / 2,
                          tree->visualItemRect(list).center().y());
        };
        const auto shown = [&](int Column) { return list->data(Column, Qt::CheckStateRole).toInt(); };
        // A click on the list page's Output cell unticks it and makes that cell current.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell(fcOutput));
        QCOMPARE(tree->currentItem(), list);
        QCOMPARE(tree->currentColumn(), int(fcOutput));
        QCOMPARE(file.Output, TCheck::False);
        QCOMPARE(shown(fcOutput), int(Qt::Unchecked));
        // The space bar ticks it again: the box shown and the choice kept agree.
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(file.Output, TCheck::True);
        QCOMPARE(shown(fcOutput), int(Qt::Checked));
        // The same in the other check column.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell(fcNoHeaderFooter));
        QCOMPARE(tree->currentColumn(), int(fcNoHeaderFooter));
        QCOMPARE(file.NoHeaderFooter, TCheck::True);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(file.NoHeaderFooter, TCheck::False);
        QCOMPARE(shown(fcNoHeaderFooter), int(Qt::Unchecked));
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(file.NoHeaderFooter, TCheck::True);
        QCOMPARE(shown(fcNoHeaderFooter), int(Qt::Checked));
        // A click on the box itself toggles it once.
        QStyleOptionViewItem option;
        // The style computes the place of the check box from this option. Without
        // HasCheckIndicator it would reserve no room for a box and the rectangle would be of no
        // use for a click.
        option.initFrom(tree);
        // A child index needs its parent's index in column 0, because in a tree widget the
        // children hang on the first column.
        option.rect = tree->visualRect(tree->model()->index(row, fcOutput, tree->model()->index(customers, 0)));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, tree);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, box.center());
        QCOMPARE(file.Output, TCheck::False);
        QCOMPARE(shown(fcOutput), int(Qt::Unchecked));
        // The space bar on a file name changes no box.
        tree->setCurrentItem(list, fcFile);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(file.Output, TCheck::False);
        QCOMPARE(file.NoHeaderFooter, TCheck::True);
        dialog.btnOK->click();
        // Output went from True to False, True and False again, and adds nothing. "No
        // header/footer" ended as True and adds 2, so the stored value is 2.
        QCOMPARE(p.T("Customers")->TblFileOutput(), QStringLiteral("list=2"));
    }

    void keyboardMovesBetweenColumns()
    {
        TProject p;
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        QVERIFY(Shown(dialog));
        QTreeWidget *tree = dialog.tlGenerate;
        const TFileSelection &s = dialog.Selection();
        const int customers = GroupIndex(s, QStringLiteral("Customers"));
        const TGroupRow &g = s.Groups.at(customers);
        QTreeWidgetItem *group = dialog.Item(customers);
        QTreeWidgetItem *list = dialog.Item(customers, RowIndex(g, "list"));
        QTreeWidgetItem *chart = dialog.Item(customers, RowIndex(g, "rptchart"));
        QVERIFY(!group->isExpanded());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(customers, fcFile)).center());
        // The item and the column are tested together, as the tree keeps both in its current cell
        // and a key may change just one of them.
        const auto at = [&](QTreeWidgetItem *Item, int Column) {
            return tree->currentItem() == Item && tree->currentColumn() == Column;
        };
        QVERIFY(at(group, fcFile));
        // Right in the first column opens a closed group; then it moves along the row,
        // up to the last shown column.
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(group->isExpanded());
        QVERIFY(at(group, fcFile));
        // The second fcRemark is intended: a fourth Right at the last shown column must stay there
        // and not enter the hidden Id column.
        const QList<int> along{fcOutput, fcNoHeaderFooter, fcRemark, fcRemark};
        for (int column : along) {
            QTest::keyClick(tree, Qt::Key_Right);
            QVERIFY2(at(group, column), qPrintable(QString::number(tree->currentColumn())));
        }
        // Two steps lead from Remark back to Output. The group must stay open, since Left closes
        // it in the first column only.
        QTest::keyClick(tree, Qt::Key_Left);
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(at(group, fcOutput));
        QVERIFY(group->isExpanded());
        // The space bar on the group's box passes its value on, as a click does.
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(g.Output, TCheck::False);
        for (const TFileRow &r : g.Files)
            QCOMPARE(r.Output, TCheck::False);
        // Up and Down keep the column.
        QTest::keyClick(tree, Qt::Key_Down);
        QVERIFY(at(list, fcOutput));
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(g.Files.at(RowIndex(g, "list")).Output, TCheck::True);
        QCOMPARE(list->data(fcOutput, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // The list page is True again and the chart page still False, so the group is recomputed
        // as mixed after a change to one file.
        QCOMPARE(g.Output, TCheck::None);
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(at(chart, fcNoHeaderFooter));
        QCOMPARE(g.Files.at(RowIndex(g, "rptchart")).NoHeaderFooter, TCheck::False);
        QTest::keyClick(tree, Qt::Key_Space);
        QCOMPARE(g.Files.at(RowIndex(g, "rptchart")).NoHeaderFooter, TCheck::True);
        QCOMPARE(chart->data(fcNoHeaderFooter, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTest::keyClick(tree, Qt::Key_Up);
        QVERIFY(at(list, fcNoHeaderFooter));
        // Back in the first column Left goes up to the group and then closes it.
        QTest::keyClick(tree, Qt::Key_Left);
        // Two presses take the cell from "No header/footer" through Output to the file column.
        // After that Left acts on the tree: first it goes to the group, then it closes it.
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(at(list, fcFile));
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(at(group, fcFile));
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(!group->isExpanded());
        // An open group's Right in the first column goes along the row, not into its files.
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(group->isExpanded());
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(at(group, fcOutput));
        dialog.btnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(p.T("Customers")->TblFileOutput(), QStringLiteral("list=1"));
        // The chart's choice is kept on the chart and not in the table's string. Output was
        // switched off through the group and the other box is on, hence the value 2.
        QCOMPARE(p.T("Customers")->Charts()->Item(QStringLiteral("By city"))->OutputSelection(), QStringLiteral("rptchart=2"));
        QVERIFY(p.T("Customers")->TblFileTreeExpanded());
    }

    void currentCellIsMarked()
    {
        TProject p;
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        QVERIFY(Shown(dialog));
        QTreeWidget *tree = dialog.tlGenerate;
        QTreeWidgetItem *group = dialog.Item(0);
        // The frame runs along the left of the current cell in the selected text's colour.
        const auto framed = [&](int Column) {
            // The row is the top-level one at index 0, the same as Item(0), so both refer to the
            // group that was clicked.
            const QRect cell = tree->visualRect(tree->model()->index(0, Column));
            const QImage shot = tree->viewport()->grab().toImage();
            // The selected text's colour can differ between active and inactive windows. Whether
            // the test window gets the focus depends on the platform, so the matching colour group
            // is chosen at run time.
            const QPalette::ColorGroup state = tree->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
            // The sample is one pixel in from the left edge at half height, where the frame runs
            // and the cell's text does not start yet.
            return shot.pixelColor(cell.left() + 1, cell.center().y()) == tree->palette().color(state, QPalette::HighlightedText);
        };
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, fcFile)).center());
        QCOMPARE(tree->currentItem(), group);
        QTest::keyClick(tree, Qt::Key_Right);   // opens the group
        QCOMPARE(tree->currentColumn(), int(fcFile));
        QVERIFY(framed(fcFile));
        QVERIFY(!framed(fcOutput));
        QTest::keyClick(tree, Qt::Key_Right);
        QCOMPARE(tree->currentColumn(), int(fcOutput));
        QVERIFY(!framed(fcFile));
        QVERIFY(framed(fcOutput));
    }

    void columnCommands()
    {
        TProject p;
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        // The header popup of "No header/footer".
        dialog.HeaderMouseUp(fcNoHeaderFooter, QPoint(), false);
        // TreeTag remembers the column whose header was clicked until a popup command uses it, and
        // 0 means no column. The command resets it, so each popup command needs a header click of
        // its own.
        QCOMPARE(dialog.TreeTag, 2);
        dialog.miSelectAll->trigger();
        QCOMPARE(dialog.TreeTag, 0);
        for (const TGroupRow &g : dialog.Selection().Groups)
            for (const TFileRow &r : g.Files)
                QCOMPARE(r.NoHeaderFooter, r.Id == QLatin1String("list") || r.Id == QLatin1String("rptchart") || r.Id == QLatin1String("index")
                                               ? TCheck::True : TCheck::None);
        // Without a column in the tag the popup commands do nothing.
        dialog.miUnselectAll->trigger();
        // The values still stand after "unselect all", which shows that the command found no
        // column and did not fall back to one.
        QCOMPARE(dialog.Selection().Groups.first().Files.first().NoHeaderFooter, TCheck::True);
        // A header that is no check column is not remembered.
        dialog.HeaderMouseUp(fcRemark, QPoint(), false);
        // If the tag were set here, a popup command would work on a column that has no boxes.
        QCOMPARE(dialog.TreeTag, 0);
        // The toolbar's commands act on Output.
        dialog.actUnselectAll->trigger();
        QVERIFY(!dialog.Selection().AnyOutputSelected());
        // Groups without files are included, because a group with no values reads False.
        for (const TGroupRow &g : dialog.Selection().Groups)
            QCOMPARE(g.Output, TCheck::False);
        dialog.actSelectAll->trigger();
        // Groups without files are skipped: "select all" has nothing to tick in them, so they keep
        // reading False.
        for (const TGroupRow &g : dialog.Selection().Groups)
            if (!g.Files.isEmpty())
                QCOMPARE(g.Output, TCheck::True);
        dialog.actExpandAll->trigger();
        QVERIFY(dialog.Item(0)->isExpanded());
        dialog.actCollapseAll->trigger();
        QVERIFY(!dialog.Item(0)->isExpanded());
    }

    void okWithoutFilesKeepsTheDialog()
    {
        TProject p;
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        dialog.actUnselectAll->trigger();
        dialog.show();
        dialog.btnOK->click();
        // Dialogs records the messages instead of showing them, so the click returns and the text
        // can be compared.
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("No file is selected.")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtError);
        QVERIFY(dialog.isVisible());
        // The unticked choices were written back all the same.
        QVERIFY2(p.T("Customers")->TblFileOutput().contains(QStringLiteral("list=0")), qPrintable(p.T("Customers")->TblFileOutput()));
        QVERIFY(!p.Lib().Project()->OtherFilesOutput().isEmpty());
    }

    // Cancel starts no run, but the choices and the groups' expanded state made
    // in the dialog are written back as on OK.
    void cancelStillWritesChoicesBack()
    {
        TProject p;
        // The stored value differs from the one expected later, so list=0 can come only from the
        // write-back on Cancel.
        p.T("Customers")->setTblFileOutput(QStringLiteral("list=1"));
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        const int customers = GroupIndex(dialog.Selection(), QStringLiteral("Customers"));
        dialog.actUnselectAll->trigger();
        dialog.Item(customers)->setExpanded(true);
        dialog.show();
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY2(p.T("Customers")->TblFileOutput().contains(QStringLiteral("list=0")), qPrintable(p.T("Customers")->TblFileOutput()));
        QVERIFY(p.T("Customers")->TblFileTreeExpanded());
        QVERIFY(!p.Lib().Project()->OtherFilesOutput().isEmpty());
        // Items count from 1 here, so this is the list page. It checks that the choice has reached
        // the library's file object and not just the stored string.
        QVERIFY(!p.Lib().Files(p.T("Customers"))->ItemAt(1)->Output());
        // Nothing is ticked, but the "No file is selected" check belongs to OK and must not hold
        // up Cancel.
        QVERIFY(Env.Dialogs.Texts().isEmpty());
    }

    void choicesSurviveSaveAndReopen()
    {
        TProject p;
        const QString file = p.Dir.filePath(QStringLiteral("shop.kxz"));
        {
            // The first dialog lives in its own block, so it is gone before the project it shows
            // is closed.
            TfrmGenerate dialog(p.Ctx, p.Current.get());
            dialog.FormShow();
            const TFileSelection &s = dialog.Selection();
            const int customers = GroupIndex(s, QStringLiteral("Customers"));
            const int other = GroupIndex(s, QStringLiteral("Other files"));
            dialog.tlGenerateMouseUp(customers, RowIndex(s.Groups.at(customers), "list"), fcOutput);
            dialog.tlGenerateMouseUp(customers, RowIndex(s.Groups.at(customers), "rptchart"), fcNoHeaderFooter);
            dialog.tlGenerateMouseUp(other, RowIndex(s.Groups.at(other), "index"), fcNoHeaderFooter);
            dialog.tlGenerateMouseUp(other, RowIndex(s.Groups.at(other), "appsettings"), fcOutput);
            dialog.Item(customers)->setExpanded(true);
            dialog.Item(other)->setExpanded(true);
            dialog.show();
            dialog.btnOK->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(p.T("Customers")->TblFileOutput(), QStringLiteral("list=0"));
        // Output stayed on, giving 1, and "No header/footer" was ticked, giving 2, so 3 is stored.
        QCOMPARE(p.T("Customers")->Charts()->Item(QStringLiteral("By city"))->OutputSelection(), QStringLiteral("rptchart=3"));
        // Notes was not touched in the dialog. Its default is written out all the same, so from
        // now on it has a stored choice.
        QCOMPARE(p.T("Notes")->TblFileOutput(), QStringLiteral("list=1"));
        // The string lists the nine files of the group in row order. The two changes show as
        // appsettings=0 and index=3, and the rest keep Output alone.
        QCOMPARE(p.Lib().Project()->OtherFilesOutput(),
                 QStringLiteral("csproj=1,program=1,database=1,appsettings=0,launchsettings=1,index=3,@css=1,@bootstrapcss=1,@adminltecss=1"));
        QVERIFY(p.T("Customers")->TblFileTreeExpanded());
        QVERIFY(!p.Lib().Files(p.T("Customers"))->ItemAt(1)->Output());
        QVERIFY(Env.Dialogs.Texts().isEmpty());

        QVERIFY2(p.Lib().SaveProject(file), qPrintable(p.Lib().LastError));
        p.Lib().CloseProject();
        // From here on the values must come from the file. Closing the project first ensures that
        // the checks below do not read what was still in memory.
        QVERIFY2(p.Lib().OpenProject(file, false), qPrintable(p.Lib().LastError));

        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        const TFileSelection &s = dialog.Selection();
        const TGroupRow &customers = s.Groups.at(GroupIndex(s, QStringLiteral("Customers")));
        const TGroupRow &other = s.Groups.at(GroupIndex(s, QStringLiteral("Other files")));
        QCOMPARE(customers.Files.at(RowIndex(customers, "list")).Output, TCheck::False);
        QCOMPARE(customers.Files.at(RowIndex(customers, "rptchart")).Output, TCheck::True);
        QCOMPARE(customers.Files.at(RowIndex(customers, "rptchart")).NoHeaderFooter, TCheck::True);
        // The group's state is worked out again from its files: the list page is off and the chart
        // page on, so it reads None.
        QCOMPARE(customers.Output, TCheck::None);
        QCOMPARE(other.Files.at(RowIndex(other, "index")).NoHeaderFooter, TCheck::True);
        QCOMPARE(other.Files.at(RowIndex(other, "appsettings")).Output, TCheck::False);
        QVERIFY(dialog.Item(GroupIndex(s, QStringLiteral("Customers")))->isExpanded());
        QVERIFY(dialog.Item(GroupIndex(s, QStringLiteral("Other files")))->isExpanded());
        // Notes was never opened, which shows that the expanded state is kept for each group by
        // itself.
        QVERIFY(!dialog.Item(GroupIndex(s, QStringLiteral("Notes")))->isExpanded());
    }

    void nothingGeneratedAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("yes") << int(mrYes) << true;
        QTest::newRow("no") << int(mrNo) << false;
    }

    void nothingGeneratedAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        TProject p;
        // The tables are counted from 1 up to and including TableCount.
        for (int i = 1; i <= p.Lib().Database()->TableCount(); ++i)
            p.Lib().Database()->TableAt(i)->setTblGen(false);
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        dialog.FormShow();
        // None of the objects has stored choices, so with generation switched off they all drop
        // out and one group is left.
        QCOMPARE(GroupNames(dialog.Selection()), QStringList{"Other files"});
        dialog.show();
        // Prepares the reply before the click, as the question is asked while OK is being handled.
        // The second argument sets the state of the question's "show again" box.
        Env.Dialogs.Answer(answer, true);
        dialog.btnOK->click();
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("No tables are selected to generate. The default page will have no table to display.\n"
                                                                 "Do you want to continue?")});
        QVERIFY(Env.Dialogs.Messages.first().ShowAgainBox);
        QCOMPARE(dialog.isVisible(), !closes);
        // The choices are written back whether the dialog closes or stays.
        QVERIFY(!p.Lib().Project()->OtherFilesOutput().isEmpty());
        // The box's state is kept: the question is not asked again.
        QVERIFY(!p.Ctx.ShowAgainFlags.Flag(26));
        Env.Dialogs.Clear();
        // After "No" the dialog is still open. Since the question is now switched off, a second OK
        // goes straight through and closes it.
        if (!closes) {
            dialog.btnOK->click();
            QVERIFY(Env.Dialogs.Texts().isEmpty());
            QVERIFY(!dialog.isVisible());
        }
    }

    void executeKeepsTheCurrentObjects()
    {
        TProject p;
        p.Lib().Database()->Tables()->Select(QStringLiteral("Notes"));
        p.T("Notes")->Fields()->Select(QStringLiteral("Name"));
        TfrmGenerate dialog(p.Ctx, p.Current.get());
        // Execute does not return until the dialog closes, so the click is queued beforehand and
        // runs in the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            // Changes the current table while the dialog is open. Without this step the checks
            // below would pass even if Execute restored nothing.
            p.Lib().Database()->Tables()->Select(QStringLiteral("Customers"));
            dialog.btnOK->click();
        });
        QVERIFY(dialog.Execute());
        // Both levels have to come back: the current table, and the current field within it.
        QCOMPARE(p.Lib().Database()->Tables()->CurrentName(), QStringLiteral("Notes"));
        QCOMPARE(p.T("Notes")->Fields()->CurrentName(), QStringLiteral("Name"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Generate"));
        QCOMPARE(dialog.btnOK->text(), QStringLiteral("&Generate"));
        QVERIFY(dialog.minimumSize() == QSize(758, 555));
    }
};

VBX_TEST_MAIN(TestFileSelectionUi)
#include "tst_fileselection_ui.moc"
