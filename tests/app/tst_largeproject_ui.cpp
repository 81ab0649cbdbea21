// Opening a saved project of 2,000 objects in the main window: the tree, the tables
// grid and the object list find every object by its name in any letter case, and
// each finds the same node or row a scan from the front finds; selecting an object
// shows it.
#include "testmain.h"
#include "testschema.h"
#include "core/AppContext.h"
#include "core/Utils.h"
#include "app/Designer.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "designer/FieldsGrid.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "genlib/KXP.h"
#include "widgets/DbTree.h"
#include <QTabWidget>
#include <QTreeView>

namespace {

constexpr int ObjectCount = 2000;
constexpr int FieldCount = 8;

QString ObjectName(int I)
{
    return QStringLiteral("Object_%1").arg(I, 4, 10, QLatin1Char('0'));
}

// The first child of Parent with that text, by a scan.
QModelIndex ScanChild(const QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Text)
{
    for (int r = 0; r < Model->rowCount(Parent); ++r) {
        const QModelIndex i = Model->index(r, 0, Parent);
        if (i.data().toString().compare(Text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return {};
}

TGridRow *ScanRow(const TTablesGridModel *Grid, const QString &Name)
{
    TGridRow *found = nullptr;
    Grid->ForEachRow([&](TGridRow *R) {
        if (!found && R->Parent && R->Text(0).compare(Name, Qt::CaseInsensitive) == 0)
            found = R;
    });
    return found;
}

} // namespace

class TestLargeProject : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void openingFindsEveryObject()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
        // The project: tables, with every tenth object a view.
        const QString file = Env.Dir.filePath(QStringLiteral("large.kxz"));
        {
            KXP lib;
            lib.SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
            QVERIFY(lib.NewProject(QStringLiteral("large")));
            TSchema schema;
            for (int t = 0; t < ObjectCount; ++t) {
                schema.Tables.append(WideTable(ObjectName(t), FieldCount, t % 10 == 9));
            }
            TKXPConnection c;
            c.Type = QStringLiteral("SQLITE");
            c.Name = QStringLiteral("large.db");
            c.PhysicalPath = Env.Dir.filePath(QStringLiteral("large.db"));
            QVERIFY2(lib.ApplySchema(c, schema), qPrintable(lib.LastError));
            // Some objects left out of generation, to see their state images.
            for (int t = 0; t < ObjectCount; t += 7)
                lib.Database()->Table(ObjectName(t))->setTblGen(false);
            QVERIFY2(lib.SaveProject(file), qPrintable(lib.LastError));
        }

        TAppContext ctx;
        TMainForm form(&ctx);
        form.FormCreate();
        ctx.GeneratorApp->SetConfigFolder(Env.Dir.filePath(QStringLiteral("config")));
        form.show();
        QVERIFY(form.Project()->OpenProjFile(file, false));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join('\n')));

        KXPDatabase *db = ctx.GeneratorApp->Database();
        QCOMPARE(db->TableCount(), ObjectCount);
        const QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex root = tree->index(0, 0);
        const QModelIndex tables = ScanChild(tree, root, DbTree::Tables);
        const QModelIndex views = ScanChild(tree, root, DbTree::Views);
        QCOMPARE(tree->rowCount(tables), ObjectCount - ObjectCount / 10);
        QCOMPARE(tree->rowCount(views), ObjectCount / 10);
        QCOMPARE(ctx.ProjectObjects.Count(), ObjectCount);
        TTablesGridModel *grid = form.Designer()->Tables()->Model();
        QCOMPARE(grid->ObjectRowCount(), ObjectCount);

        for (int t = 0; t < ObjectCount; ++t) {
            const QString name = ObjectName(t);
            const QString upper = name.toUpper();
            KXPTable *table = db->Table(name);
            QVERIFY(table);
            // The tree: the indexed lookup finds the node a scan finds, in any letter case.
            const QModelIndex group = t % 10 == 9 ? views : tables;
            const QModelIndex scanned = ScanChild(tree, group, name);
            QVERIFY2(scanned.isValid(), qPrintable(name));
            QCOMPARE(form.DbTree()->FindObjectNode(table, false), scanned);
            QCOMPARE(FindTreeNode(tree, group, upper), scanned);
            QCOMPARE(scanned.data(DbTree::StateImageRole).toInt(), t % 7 == 0 ? 2 : 1);
            // The grid and the object list.
            QCOMPARE(grid->FindObjectRow(upper), ScanRow(grid, name));
            QCOMPARE(ctx.ProjectObjects.IndexOf(upper), t);
            // The library's own positions.
            QCOMPARE(db->Tables()->IndexOf(upper), t + 1);
        }
        QVERIFY(!FindTreeNode(tree, tables, QStringLiteral("no such object")).isValid());
        QVERIFY(!grid->FindObjectRow(QStringLiteral("no such object")));

        // Selecting an object deep in the list shows it.
        const QString chosen = ObjectName(1503);
        QVERIFY(form.DbTree()->FindObjectNode(db->Table(chosen), true).isValid());
        QTRY_COMPARE(form.StatusText(1), chosen);
        QTRY_COMPARE(form.Designer()->Fields()->Model()->TopRowCount(), FieldCount);
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), chosen);

        // No object holds field nodes after opening, yet each shows its expand arrow.
        for (const QModelIndex &group : {tables, views})
            for (int r = 0; r < tree->rowCount(group); ++r) {
                const QModelIndex object = tree->index(r, 0, group);
                QVERIFY(tree->hasChildren(object));
                QCOMPARE(tree->rowCount(object), 0);
                QVERIFY(!form.TreeView1->isExpanded(object));
            }
        // A field focused in the fields grid is found below its closed object, selected
        // and shown; the keyboard goes on to the next field.
        TFieldsGridController *fields = form.Designer()->Fields();
        fields->Grid()->SetFocusedColumn(fields->Model()->Col(colFieldName));
        fields->Grid()->FocusRow(fields->Model()->FindFieldRow(QStringLiteral("field_5")));
        const QModelIndex field = form.TreeView1->currentIndex();
        QCOMPARE(field.data().toString(), QStringLiteral("field_5"));
        QCOMPARE(field.data(DbTree::LevelRole).toInt(), int(DbTree::Field));
        QCOMPARE(field.parent().data().toString(), chosen);
        QVERIFY(form.TreeView1->isExpanded(field.parent()));
        QCOMPARE(tree->rowCount(field.parent()), FieldCount);
        QVERIFY(form.TreeView1->viewport()->rect().contains(form.TreeView1->visualRect(field)));
        QTest::keyClick(form.TreeView1, Qt::Key_Down);
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), QStringLiteral("field_6"));
        QCOMPARE(form.TreeView1->currentIndex().parent().data().toString(), chosen);
        // Only the chosen object made its field nodes.
        QCOMPARE(tree->rowCount(tree->index(field.parent().row() + 1, 0, tables)), 0);

        // A removed object is gone from every index; the others keep their places.
        const QString removed = ObjectName(10);
        QVERIFY(db->Tables()->Remove(removed));
        QVERIFY(ctx.ProjectObjects.Remove(removed));
        QVERIFY(grid->RemoveObjectRow(removed));
        QCOMPARE(db->Tables()->IndexOf(ObjectName(11)), 11);
        QCOMPARE(ctx.ProjectObjects.IndexOf(ObjectName(11)), 10);
        QVERIFY(!grid->FindObjectRow(removed));
        QCOMPARE(grid->FindObjectRow(ObjectName(11)), ScanRow(grid, ObjectName(11)));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestLargeProject)
#include "tst_largeproject_ui.moc"
