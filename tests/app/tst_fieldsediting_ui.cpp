// The fields grid's editing inside the main window over a real SQLite file: a focused
// row selects its field node in the object tree, a primary-key click changes the
// node's picture, and rows dropped at the end reorder the tree's field nodes.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "designer/FieldsGrid.h"
#include "widgets/BandedGrid.h"
#include <QTreeView>

class TestFieldsEditing : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    static QStringList Children(const QModelIndex &Node)
    {
        QStringList out;
        for (int r = 0; r < Node.model()->rowCount(Node); ++r)
            out << Node.model()->index(r, 0, Node).data().toString();
        return out;
    }

private slots:
    void treeFollowsTheGrid()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("shop.db"));
        TAppContext ctx;
        TMainForm form(&ctx);
        QString fixtureError;
        QVERIFY2(ShowConnectedToSqlite(ctx, form, Env.Dir.path(), QStringLiteral("shop"), file,
                                       {QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(50), "
                                                       "price DECIMAL(10,2), note TEXT)")},
                                       fixtureError),
                 qPrintable(fixtureError));

        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        const QModelIndex items = tree->index(0, 0, tables);
        QCOMPARE(items.data().toString(), QStringLiteral("items"));
        form.TreeView1->setCurrentIndex(items);
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("items"));
        // Loading the grid leaves the tree on the object.
        QCOMPARE(form.TreeView1->currentIndex(), items);

        TFieldsGridController *fields = form.Designer()->Fields();
        TFieldsGridModel *m = fields->Model();
        TBandedGrid *grid = fields->Grid();
        grid->SetFocusedColumn(m->Col(colFieldName));
        grid->FocusRow(m->FindFieldRow(QStringLiteral("price")));
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), QStringLiteral("price"));
        QCOMPARE(form.TreeView1->currentIndex().parent(), items);

        // A primary key set by a click gives the field's node the key picture.
        Env.Dialogs.DefaultResult = mrOk;
        fields->tlFieldsMouseUp(m->FindFieldRow(QStringLiteral("name")), m->Col(colPrimaryKey));
        QModelIndex name;
        for (int r = 0; r < tree->rowCount(items); ++r)
            if (tree->index(r, 0, items).data().toString() == QLatin1String("name"))
                name = tree->index(r, 0, items);
        QVERIFY(name.isValid());
        QCOMPARE(name.data(DbTree::ImageRole).toInt(), 38);

        // Two rows dropped on the background: the tree's field nodes follow the new order.
        grid->FocusRow(m->FindFieldRow(QStringLiteral("id")));
        grid->selectionModel()->select(m->IndexOf(m->FindFieldRow(QStringLiteral("name"))),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(fields->tlFieldsBeginDragNode());
        TBandedGrid::TDropTarget bg;
        bg.Hit = TBandedGrid::THit::Background;
        fields->tlFieldsDragDrop(bg);
        fields->tlFieldsEndDrag();
        QCOMPARE(Children(items), (QStringList{"price", "note", "id", "name"}));
        QCOMPARE(form.TreeView1->currentIndex().data().toString(), QStringLiteral("id"));
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/fields-editing.png")));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestFieldsEditing)
#include "tst_fieldsediting_ui.moc"
