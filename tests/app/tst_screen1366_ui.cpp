// The main window at 1366x768 as a new account first meets it, on a small
// Chinook-like database: every toolbar command shows (none behind the overflow
// button), and the docks and pages a new user opens show their captions, column
// headers and rows whole. With VBX_SCREENSHOTS set, each step is saved there as PNG.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "app/MainMenu.h"
#include "designer/FieldsGrid.h"
#include "designer/GlobalPageOptions.h"
#include "designer/LookupTablePanel.h"
#include "designer/TableInspector.h"
#include "designer/TagPanels.h"
#include "options/ProjectOptions.h"
#include "relations/RelationshipsPanel.h"
#include "widgets/PropertyGrid.h"
#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

class TestScreen1366Ui : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    const QRect Screen{0, 0, 1366, 768};

    void Shot(QWidget *W, const QString &Name)
    {
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty())
            QVERIFY(W->grab().save(shots + QStringLiteral("/1366-%1.png").arg(Name)));
    }

    // Every command of the bar has its button on the bar, whole; the overflow button
    // does not show.
    static void BarWhole(QToolBar *Bar)
    {
        QVERIFY(Bar->isVisible());
        for (QAction *a : Bar->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QWidget *button = Bar->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), qPrintable(a->text()));
            QVERIFY2(Bar->rect().contains(button->geometry()), qPrintable(a->text()));
            if (auto *tool = qobject_cast<QToolButton *>(button))
                QVERIFY2(tool->width() >= tool->sizeHint().width(), qPrintable(a->text()));
        }
        for (QToolButton *b : Bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbarext_button")))
            QVERIFY2(!b->isVisible(), qPrintable(Bar->objectName()));
    }

    // Every caption of the grid fits its caption column, and every row shows.
    static void GridWhole(TPropertyGrid *Grid, int Rows)
    {
        QVERIFY2(Grid->columnWidth(0) >= Grid->CaptionWidthNeeded(),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(Grid->objectName()).arg(Grid->columnWidth(0)).arg(Grid->CaptionWidthNeeded())));
        int shown = 0;
        for (QModelIndex i = Grid->model()->index(0, 0); i.isValid(); i = Grid->indexBelow(i)) {
            const QRect r = Grid->visualRect(i);
            if (r.isValid() && r.top() >= 0 && r.bottom() < Grid->viewport()->height())
                ++shown;
        }
        QVERIFY2(shown >= Rows, qPrintable(QStringLiteral("%1: %2 rows shown").arg(Grid->objectName()).arg(shown)));
    }

    // Every header section is as wide as its caption, and none is blank.
    static void HeaderWhole(QHeaderView *Header)
    {
        QVERIFY(Header->isVisible());
        const QFontMetrics fm(Header->font());
        for (int s = 0; s < Header->count(); ++s) {
            if (Header->isSectionHidden(s))
                continue;
            const QString text = Header->model()->headerData(s, Header->orientation()).toString();
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(s)));
            QVERIFY2(Header->sectionSize(s) >= fm.horizontalAdvance(text) + 8, qPrintable(text));
            QVERIFY2(Header->sectionViewportPosition(s) + Header->sectionSize(s) <= Header->viewport()->width(), qPrintable(text));
        }
    }

private slots:
    void wholeAtFirstStart()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook.db"));
        QFile::remove(file);
        QString error;
        QVERIFY2(MakeSqliteFile(file, {
            QStringLiteral("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name VARCHAR(120))"),
            QStringLiteral("CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title VARCHAR(160), ArtistId INTEGER REFERENCES Artist (ArtistId))"),
            QStringLiteral("CREATE TABLE Customer (CustomerId INTEGER PRIMARY KEY, FirstName VARCHAR(40), LastName VARCHAR(20), Company VARCHAR(80))"),
            QStringLiteral("CREATE TABLE Invoice (InvoiceId INTEGER PRIMARY KEY, CustomerId INTEGER REFERENCES Customer (CustomerId), Total NUMERIC(10,2))"),
            QStringLiteral("CREATE TABLE Track (TrackId INTEGER PRIMARY KEY, Name VARCHAR(200), AlbumId INTEGER REFERENCES Album (AlbumId))"),
            QStringLiteral("CREATE TABLE InvoiceLine (InvoiceLineId INTEGER PRIMARY KEY, InvoiceId INTEGER REFERENCES Invoice (InvoiceId), "
                           "TrackId INTEGER REFERENCES Track (TrackId), UnitPrice NUMERIC(10,2), Quantity INTEGER)"),
            QStringLiteral("INSERT INTO Artist VALUES (1, 'AC/DC')")}, error), qPrintable(error));

        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        QVERIFY(form.FirstRun());
        form.ApplyFirstRunPlacement(Screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.width() <= Screen.width());
        QApplication::processEvents();

        // The toolbars: every command on a button of its own, in one or two rows.
        Shot(&form, QStringLiteral("start"));
        BarWhole(form.MainMenu()->tbProject);
        BarWhole(form.MainMenu()->tbCommands);
        for (const char *name : {"dxBarBtnGen", "dxBarBtnSync", "HelpContentsItem"}) {
            QAction *a = form.Action(QString::fromLatin1(name));
            QVERIFY(a);
            QWidget *button = form.MainMenu()->tbCommands->widgetForAction(a);
            QVERIFY2(button && button->isVisible(), name);
        }

        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("chinook"), file, error), qPrintable(error));
        form.TreeView1->expandAll();
        QAbstractItemModel *tree = form.TreeView1->model();
        const QModelIndex tables = tree->index(0, 0, tree->index(0, 0));
        QModelIndex invoiceLine;
        for (int i = 0; i < tree->rowCount(tables); ++i)
            if (tree->index(i, 0, tables).data().toString() == QLatin1String("InvoiceLine"))
                invoiceLine = tree->index(i, 0, tables);
        QVERIFY(invoiceLine.isValid());
        QVERIFY(SelectNode(form, invoiceLine, QStringLiteral("InvoiceLine")));

        // Master/Detail: both relationships of the table whole, the headers whole.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnMasterDetail")));
        QApplication::processEvents();
        TRelationshipsPanel *relations = form.RelationsPanel();
        QCOMPARE(relations->tvRelationship->topLevelItemCount(), 2);
        Shot(&form, QStringLiteral("masterdetail"));
        HeaderWhole(relations->tvRelationship->header());
        for (int i = 0; i < 2; ++i) {
            const QRect r = relations->tvRelationship->visualItemRect(relations->tvRelationship->topLevelItem(i));
            QVERIFY2(r.top() >= 0 && r.bottom() < relations->tvRelationship->viewport()->height(), qPrintable(QString::number(i)));
        }

        // The Table page: the inspector's captions whole.
        form.pcMain->setCurrentWidget(form.tsGrids);
        ClickTab(form.PageControl1, form.TabTable);
        QApplication::processEvents();
        Shot(&form, QStringLiteral("table"));
        GridWhole(form.TableInspector()->vgTable(), 10);
        // The table-specific options: their switch to the global settings whole.
        TPropertyGrid *specific = form.TableInspector()->vgTableOptions();
        TPropRow *useGlobal = specific->Row(QStringLiteral("vgrTableOptionsUseGlobal"));
        QVERIFY(useGlobal);
        QVERIFY2(specific->columnWidth(0) >= specific->indentation() * (useGlobal->Level() + 1)
                                                  + specific->fontMetrics().horizontalAdvance(useGlobal->Caption),
                 qPrintable(QString::number(specific->columnWidth(0))));

        // The fields: the Edit Tag and Lookup Table docks.
        ClickTab(form.PageControl1, form.TabFields);
        TFieldsGridController *fields = form.Designer()->Fields();
        if (fields->Model()->TopRowCount() == 0)
            fields->LoadFieldGrid(QStringLiteral("InvoiceLine"), true);
        QVERIFY(fields->FocusField(QStringLiteral("TrackId")));
        QApplication::processEvents();
        form.dpLookupTable->show();
        form.dpLookupTable->raise();
        QApplication::processEvents();
        Shot(&form, QStringLiteral("lookup"));
        GridWhole(form.LookupTablePanel()->vgLookupTable, 6);

        // Page Options (Global) on the ASP.NET tab: every row of every box whole.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnScriptListOption")));
        QApplication::processEvents();
        Shot(&form, QStringLiteral("pageoptions"));
        TGlobalPageOptions *pageOptions = form.GlobalPageOptions();
        QVERIFY(pageOptions && pageOptions->isVisible());
        // Every row at its full height, none cut by the box's edge.
        for (QWidget *w : pageOptions->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->isWindow() || w->parentWidget()->inherits("QComboBox") || w->parentWidget()->inherits("QAbstractSpinBox"))
                continue;
            const QRect r(w->mapTo(pageOptions, QPoint(0, 0)), w->size());
            const QString name = w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
            QVERIFY2(pageOptions->rect().contains(r), qPrintable(name));
            QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(name));
        }
        // The project's options below keep their height too; the page scrolls to them.
        auto *page = form.TabASP->findChild<QScrollArea *>(QStringLiteral("sbASP"));
        QVERIFY(page);
        QVERIFY(form.ProjectOptions()->height() >= form.ProjectOptions()->minimumSizeHint().height());
        QVERIFY(form.height() <= Screen.height());
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        QApplication::processEvents();
        Shot(&form, QStringLiteral("pageoptions-scrolled"));

        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestScreen1366Ui)
#include "tst_screen1366_ui.moc"
