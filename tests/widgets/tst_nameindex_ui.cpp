// The name indexes behind the object tree, the banded grid, the object list and the
// library's collections follow every change: renames, moves, removals, sorting and
// equal names, always answering what a scan from the front answers.
#include "testmain.h"
#include "core/AppContext.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include "widgets/BandedGridModel.h"
#include "widgets/DbTree.h"

class TestNameIndex : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Two groups at top level, Tables (g) and Views (h), get child rows whose first cell is their
    // name. Most lookups use a different case than the cell, so matching has to ignore case, and
    // each change to the rows is followed by a lookup that would show a stale index entry.
    void gridRows()
    {
        TBandedGridModel m;
        m.SetLayout({TGridColumn{QStringLiteral("colName"), QStringLiteral("Name")}}, {TGridBand{}});
        TGridRow *g = m.AddRow();
        m.SetCell(g, 0, QStringLiteral("Tables"));
        TGridRow *h = m.AddRow();
        m.SetCell(h, 0, QStringLiteral("Views"));
        TGridRow *a = m.AddRow(g);
        m.SetCell(a, 0, QStringLiteral("Alpha"));
        TGridRow *b = m.AddRow(g);
        m.SetCell(b, 0, QStringLiteral("Beta"));
        QCOMPARE(m.FindRow(QStringLiteral("ALPHA")), a);
        QCOMPARE(m.FindRow(QStringLiteral("beta"), g), b);
        QCOMPARE(m.FindRow(QStringLiteral("beta"), h), nullptr);

        // A second "beta" in a later group: the first shown wins, also after a move.
        TGridRow *b2 = m.AddRow(h);
        m.SetCell(b2, 0, QStringLiteral("BETA"));
        // Two rows now carry the same name. Without a group the answer follows the order on
        // screen, b under Tables before b2 under Views; a group as second argument limits the
        // search to its rows.
        QCOMPARE(m.FindRow(QStringLiteral("beta")), b);
        QCOMPARE(m.FindRow(QStringLiteral("beta"), h), b2);
        // Views goes to the front and b2 with it, so the same lookup has to change its answer
        // although neither of the two names was touched.
        m.MoveRow(h, 0);
        QCOMPARE(m.FindRow(QStringLiteral("beta")), b2);

        // Renamed, removed, an empty first cell.
        m.SetCell(a, 0, QStringLiteral("Gamma"));
        QCOMPARE(m.FindRow(QStringLiteral("alpha")), nullptr);
        QCOMPARE(m.FindRow(QStringLiteral("gamma"), g), a);
        m.RemoveRow(b2);
        QCOMPARE(m.FindRow(QStringLiteral("beta")), b);
        TGridRow *empty = m.AddRow(g);
        QCOMPARE(m.FindRow(QString(), g), empty);
        m.SetCell(empty, 0, QStringLiteral("Delta"));
        QCOMPARE(m.FindRow(QStringLiteral("delta")), empty);
        // Row a, named Gamma by now, is a child of g, so removing the group has to drop its
        // children's names from the index too.
        m.RemoveRow(g);
        QCOMPARE(m.FindRow(QStringLiteral("gamma")), nullptr);
        m.Clear();
        QCOMPARE(m.FindRow(QStringLiteral("views")), nullptr);
    }

    void treeNodes()
    {
        TDbTreeModel m;
        QStandardItem *root = TDbTreeModel::NewItem(QStringLiteral("db"), DbTree::Root, 0);
        QStandardItem *group = TDbTreeModel::NewItem(DbTree::Tables, DbTree::Group, 0);
        root->appendRow(group);
        m.appendRow(root);
        for (const char *n : {"one", "two", "three"})
            group->appendRow(TDbTreeModel::NewItem(QString::fromLatin1(n), DbTree::Object, 0));
        const QModelIndex g = group->index();
        // A one-based or stale answer would show here: the rows are one, two, three, so TWO is row
        // 1.
        QCOMPARE(FindTreeNode(&m, g, QStringLiteral("TWO")).row(), 1);
        QCOMPARE(m.ObjectItem(DbTree::Tables, QStringLiteral("Three")), group->child(2));

        // Inserted in front with an equal name: the front one is found.
        group->insertRow(0, TDbTreeModel::NewItem(QStringLiteral("Two"), DbTree::Object, 0));
        QCOMPARE(FindTreeNode(&m, g, QStringLiteral("two")).row(), 0);
        // Renamed and removed.
        group->child(0)->setText(QStringLiteral("four"));
        // The rows are now four, one, two, three, so the lookup moves on to the other "two" at row
        // 2. Removing that row leaves four, one, three, with three at row 2.
        QCOMPARE(FindTreeNode(&m, g, QStringLiteral("two")).row(), 2);
        QCOMPARE(FindTreeNode(&m, g, QStringLiteral("Four")).row(), 0);
        group->removeRow(2);
        QVERIFY(!FindTreeNode(&m, g, QStringLiteral("two")).isValid());
        QCOMPARE(FindTreeNode(&m, g, QStringLiteral("three")).row(), 2);
        // Field nodes below an object do not disturb the index.
        QStandardItem *three = group->child(2);
        three->appendRow(TDbTreeModel::NewItem(QStringLiteral("id"), DbTree::Field, 0));
        three->removeRows(0, 1);
        QCOMPARE(FindTreeNode(&m, g, QStringLiteral("three")).row(), 2);
        // An invalid parent index searches the top level, where the root is the one node.
        QCOMPARE(FindTreeNode(&m, QModelIndex(), QStringLiteral("DB")), root->index());
        m.clear();
        QVERIFY(!FindTreeNode(&m, QModelIndex(), QStringLiteral("db")).isValid());
    }

    void objectList()
    {
        TProjectObjects o;
        QVERIFY(o.Add(QStringLiteral("b"), okTable));
        QVERIFY(o.Add(QStringLiteral("A"), okView));
        // The name is already held as "b", and case does not make it a new one, so the second Add
        // is refused.
        QVERIFY(!o.Add(QStringLiteral("B"), okTable));
        // Positions in this list count from 0 and a missing name gives -1, unlike the table list
        // in libraryPositions.
        QCOMPARE(o.IndexOf(QStringLiteral("a")), 1);
        o.Sort();
        QCOMPARE(o.IndexOf(QStringLiteral("a")), 0);
        QVERIFY(o.Rename(QStringLiteral("a"), QStringLiteral("c")));
        QCOMPARE(o.IndexOf(QStringLiteral("a")), -1);
        QCOMPARE(o.Kind(QStringLiteral("C")), okView);
        QVERIFY(o.Remove(QStringLiteral("c")));
        QCOMPARE(o.IndexOf(QStringLiteral("B")), 0);
        o.Clear();
        QCOMPARE(o.IndexOf(QStringLiteral("b")), -1);
    }

    void libraryPositions()
    {
        KXP lib;
        lib.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        QVERIFY(lib.NewProject(QStringLiteral("p")));
        TSchema s;
        for (const char *n : {"c", "a", "b"}) {
            TSchemaTable t;
            t.Name = QString::fromLatin1(n);
            t.Fields.append(TSchemaField{QStringLiteral("id"), 3, QStringLiteral("integer"), 4});
            s.Tables.append(t);
        }
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.Name = QStringLiteral("x.db");
        QVERIFY(lib.ApplySchema(c, s));
        KXPTables *tables = lib.Database()->Tables();
        // Positions count from 1 here and 0 means not found. The tables come in the schema's order
        // c, a, b, not sorted.
        QCOMPARE(tables->IndexOf(QStringLiteral("C")), 1);
        // Taking position 1 to position 3 turns c, a, b into a, b, c, so the moved table and the
        // ones it passed all change position.
        QVERIFY(tables->Move(1, 3));
        QCOMPARE(tables->IndexOf(QStringLiteral("c")), 3);
        QCOMPARE(tables->IndexOf(QStringLiteral("a")), 1);
        tables->Sort([](const KXPTable &A, const KXPTable &B) { return A.Name() < B.Name(); });
        QCOMPARE(tables->IndexOf(QStringLiteral("b")), 2);
        QVERIFY(tables->Remove(QStringLiteral("a")));
        QCOMPARE(tables->IndexOf(QStringLiteral("b")), 1);
        QCOMPARE(tables->IndexOf(QStringLiteral("a")), 0);
        KXPFields *fields = tables->Item(QStringLiteral("b"))->Fields();
        QCOMPARE(fields->IndexOf(QStringLiteral("ID")), 1);
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// below it, after the class is complete.
VBX_TEST_MAIN(TestNameIndex)
#include "tst_nameindex_ui.moc"
