// The main window as a new account first sees it, on the screens people use: the
// window takes most of the screen, the Database dock shows the table names of a
// Chinook-like database whole, the Edit Tag dock shows all its tag buttons and every
// property grid's caption column is as wide as its longest caption.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "designer/FieldsGrid.h"
#include "designer/LookupTablePanel.h"
#include "designer/TagPanels.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QDockWidget>
#include <QToolBar>
#include <QTreeView>

// Runs one check of the first-start layout per screen size. Each run builds a fresh context and
// main window, places the window for the given rectangle, connects to a newly made SQLite file and
// then measures widgets against font metrics. The steps build on each other: placement comes
// before showing, the tree is filled and expanded before its rows are measured, and a field has
// focus before the tag panels are examined.
class TestFirstStartUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Every caption of the grid fits its caption column.
    static void CaptionsWhole(TPropertyGrid *Grid)
    {
        // A needed width of zero would let the next comparison pass without measuring anything. A
        // failed check here returns from this helper alone: the test is marked failed, but the
        // caller goes on to its next grid.
        QVERIFY(Grid->CaptionWidthNeeded() > 0);
        QVERIFY2(Grid->columnWidth(0) >= Grid->CaptionWidthNeeded(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(Grid->objectName()).arg(Grid->columnWidth(0)).arg(Grid->CaptionWidthNeeded())));
        const QFontMetrics fm(Grid->font());
        // Measures each row again from the font, so the result does not rest on the grid's own
        // CaptionWidthNeeded().
        for (const TPropRow *r : Grid->Model()->EditorRows()) {
            // Nested rows start further right, and level 0 already has one indentation step. With
            // an indentation of 20, a level 1 caption 90 pixels wide needs 20 * 2 + 90 = 130.
            const int need = Grid->indentation() * (r->Level() + 1) + fm.horizontalAdvance(r->Caption);
            QVERIFY2(Grid->columnWidth(0) >= need, qPrintable(r->Caption));
        }
    }

private slots:
    void readableOnFirstStart_data()
    {
        // The column name must match the QFETCH variable in the test function.
        QTest::addColumn<QRect>("screen");
        QTest::newRow("1920x1080") << QRect(0, 0, 1920, 1080);
        QTest::newRow("1366x768") << QRect(0, 0, 1366, 768);
    }
    void readableOnFirstStart()
    {
        QFETCH(QRect, screen);
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook.db"));
        // Both data rows use the same path, and a plain CREATE TABLE fails in SQLite when the
        // table already exists.
        QFile::remove(file);
        QString error;
        QStringList statements;
        for (const char *t : {"Album", "Artist", "Customer", "Employee", "Genre", "Invoice", "InvoiceLine", "MediaType",
                              "Playlist", "PlaylistTrack", "Track"})
            statements << QStringLiteral("CREATE TABLE %1 (%1Id INTEGER PRIMARY KEY, Name VARCHAR(120))").arg(QLatin1String(t));
        QVERIFY2(MakeSqliteFile(file, statements, error), qPrintable(error));

        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        QVERIFY(form.FirstRun());
        // The rectangle comes from the data row, so the expected sizes do not depend on the
        // display the test runs on. For 1366 the least accepted width is 1366 * 8 / 10 = 1092 in
        // integer arithmetic.
        form.ApplyFirstRunPlacement(screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Most of the screen, inside it.
        QVERIFY2(form.width() >= screen.width() * 8 / 10 && form.width() <= screen.width(), qPrintable(QString::number(form.width())));
        // The lower bound is a fixed 700 for both screens, which leaves a range of 68 pixels on
        // the 768 high one.
        QVERIFY(form.height() >= 700 && form.height() <= screen.height());

        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("chinook"), file, error), qPrintable(error));
        // Rows below a collapsed node have no visual rectangle, so the tree is expanded before the
        // names are measured.
        form.TreeView1->expandAll();
        QApplication::processEvents();
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/first-start-tree-%1x%2.png").arg(screen.width()).arg(screen.height())));
        // The tree's names are whole.
        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        // One node per name in the statement list above; change both together.
        QCOMPARE(tree->rowCount(tables), 11);
        const QFontMetrics fm(form.TreeView1->font());
        for (int i = 0; i < tree->rowCount(tables); ++i) {
            const QModelIndex item = tree->index(i, 0, tables);
            const QRect r = form.TreeView1->visualRect(item);
            // The right edge of the text: the row's left edge, which includes the tree
            // indentation, then the icon, 8 pixels of allowance and the text. A row at 40 with a
            // 16 pixel icon and a 60 pixel name ends at 124.
            const int right = r.left() + form.TreeView1->iconSize().width() + 8 + fm.horizontalAdvance(item.data().toString());
            QVERIFY2(right <= form.TreeView1->viewport()->width(),
                     qPrintable(QStringLiteral("%1: %2 > %3").arg(item.data().toString()).arg(right).arg(form.TreeView1->viewport()->width())));
        }

        // A field of a table: the Edit Tag dock with every tag button and whole captions.
        form.TreeView1->setCurrentIndex(tree->index(2, 0, tables));
        QTRY_COMPARE(form.StatusText(1), QStringLiteral("Customer"));
        // FocusField() below needs loaded rows, so the table is loaded here if selecting its node
        // has left the grid empty.
        TFieldsGridController *fields = form.Designer()->Fields();
        if (fields->Model()->TopRowCount() == 0)
            fields->LoadFieldGrid(QStringLiteral("Customer"), true);
        form.PageControl1->setCurrentWidget(form.TabFields);
        QVERIFY(fields->FocusField(QStringLiteral("Name")));
        QApplication::processEvents();
        TTagPanels *panels = form.TagPanels();
        QVERIFY(form.dpEditTag->isVisible());
        for (QAction *a : panels->tbEditTag->actions()) {
            // The whole button must lie inside the toolbar's rectangle; one that is cut off at the
            // edge or hidden for lack of room fails.
            QWidget *button = panels->tbEditTag->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
            QVERIFY2(panels->tbEditTag->rect().contains(button->geometry()), qPrintable(a->text()));
        }
        CaptionsWhole(panels->vgEditTag);
        CaptionsWhole(panels->vgViewTag);
        CaptionsWhole(form.LookupTablePanel()->vgLookupTable);

        if (!shots.isEmpty())
            QVERIFY(form.grab().save(shots + QStringLiteral("/first-start-%1x%2.png").arg(screen.width()).arg(screen.height())));
    }
};

VBX_TEST_MAIN(TestFirstStartUi)
#include "tst_firststart_ui.moc"
