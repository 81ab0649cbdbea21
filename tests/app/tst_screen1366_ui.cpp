// The main window at 1366x768 as a new account first meets it, on a small
// Chinook-like database: every toolbar command shows (none behind the overflow
// button), and the docks and pages a new user opens show their captions, column
// headers and rows whole. With VBX_SCREENSHOTS set, each step is saved there as PNG.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "testsupport_screen1366.h"
#include "app/Designer.h"
#include "app/MainMenu.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderView.h"
#include "code/EventsEditor.h"
#include "database/DatabaseForm.h"
#include "database/DatabaseTab.h"
#include "database/LinkTableForm.h"
#include "designer/FieldsGrid.h"
#include "designer/GlobalPageOptions.h"
#include "designer/LookupTablePanel.h"
#include "designer/ChildFieldForm.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "widgets/BandedGrid.h"
#include "designer/TableInspector.h"
#include "designer/TagPanels.h"
#include "options/ProjectOptions.h"
#include "relations/RelationshipsPanel.h"
#include "reports/ChartsPanel.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "genlib/KXP.h"
#include "widgets/DbTree.h"
#include "themes/ThemeEditor.h"
#include "widgets/CodeEditor.h"
#include "widgets/PropertyGrid.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDockWidget>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <QTabBar>
#include <QTabWidget>

using namespace Screen1366;

class TestScreen1366Ui : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void wholeAtFirstStart()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook.db"));
        QString error;
        QVERIFY2(MakeChinook(file, error), qPrintable(error));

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
        // With no field to show, the field panels' tag bars still sit at their panels' top.
        for (QToolBar *bar : {form.TagPanels()->tbEditTag, form.TagPanels()->tbViewAs}) {
            QVERIFY2(bar->isVisible(), qPrintable(bar->objectName()));
            QVERIFY2(bar->y() <= 2, qPrintable(QStringLiteral("%1 at %2").arg(bar->objectName()).arg(bar->y())));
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
        // Clicked, on a caption and on a value, the grid does not scroll sideways: its
        // captions keep their first letters.
        for (int column : {0, 1}) {
            const QRect cell = specific->visualRect(specific->Model()->IndexOf(useGlobal).siblingAtColumn(column));
            QVERIFY(cell.isValid());
            QTest::mouseClick(specific->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
            QApplication::processEvents();
            QTRY_COMPARE(specific->horizontalScrollBar()->value(), 0);
            QCOMPARE(specific->header()->offset(), 0);
        }
        Shot(&form, QStringLiteral("table-options-clicked"));
        // Their values whole: every choice of their lists fits the value column shown.
        specific->expandAll();
        QApplication::processEvents();
        Shot(&form, QStringLiteral("table-options-values"));
        const int values = specific->viewport()->width() - specific->columnWidth(0);
        for (const char *name : {"vgrPagerStyle", "vgrSortType", "vgrExportType"})
            for (const QString &item : specific->Row(QLatin1String(name))->Items)
                QVERIFY2(specific->fontMetrics().horizontalAdvance(item) + 8 <= values,
                         qPrintable(QStringLiteral("%1 in %2 px").arg(item).arg(values)));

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
        QApplication::processEvents();
        Shot(&form, QStringLiteral("lookup"));
        GridWhole(form.LookupTablePanel()->vgLookupTable, 6);

        // The tag buttons: the dock is as wide as its grids need, not as one row of every
        // tag button; the buttons take a second row, each whole inside the dock.
        TTagPanels *tags = form.TagPanels();
        int gridsNeed = 0;
        for (TPropertyGrid *g : {tags->vgEditTag, tags->vgViewTag, form.LookupTablePanel()->vgLookupTable})
            gridsNeed = qMax(gridsNeed, GridWidthNeeded(g));
        QVERIFY2(form.dpEditTag->width() <= gridsNeed + 12,
                 qPrintable(QStringLiteral("%1 > %2").arg(form.dpEditTag->width()).arg(gridsNeed)));
        BarWholeIn(tags->tbEditTag, form.dpEditTag);
        BarWholeIn(tags->tbViewAs, form.dpViewTag);
        // Narrowed by the user: a third row, every button still whole.
        const int docks = form.dpEditTag->width();
        form.resizeDocks({form.dpEditTag}, {200}, Qt::Horizontal);
        QTRY_VERIFY(form.dpEditTag->width() < 240);
        QApplication::processEvents();
        Shot(&form, QStringLiteral("tags-narrow"));
        BarWholeIn(tags->tbEditTag, form.dpEditTag);
        BarWholeIn(tags->tbViewAs, form.dpViewTag);
        form.resizeDocks({form.dpEditTag}, {docks}, Qt::Horizontal);
        QTRY_COMPARE(form.dpEditTag->width(), docks);

        // Page Options (Global) on the ASP.NET tab: every row of every box whole.
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnScriptListOption")));
        QApplication::processEvents();
        Shot(&form, QStringLiteral("pageoptions"));
        TGlobalPageOptions *pageOptions = form.GlobalPageOptions();
        QVERIFY(pageOptions && pageOptions->isVisible());
        {
            // The page opens at its top: the tab header, "Records per page" and "Page
            // sizes" in view.
            auto *area = form.TabASP->findChild<QScrollArea *>(QStringLiteral("sbASP"));
            QVERIFY(area);
            auto *tabs = qobject_cast<QTabWidget *>(pageOptions->parentWidget()->parentWidget());
            QVERIFY(tabs);
            for (QWidget *w : {static_cast<QWidget *>(tabs->tabBar()), static_cast<QWidget *>(pageOptions->edRecPerPageGlobal),
                               static_cast<QWidget *>(pageOptions->edPageSizesGlobal)}) {
                QTRY_VERIFY(w->isVisible());
                const QRect r(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
                QVERIFY2(area->viewport()->rect().contains(r),
                         qPrintable(QStringLiteral("%1 at %2 of %3").arg(w->metaObject()->className()).arg(r.top()).arg(area->viewport()->height())));
            }
        }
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

        // The Code page: the event editor and its tool bar whole, beside the events tree.
        form.pcMain->setCurrentWidget(form.tsGrids);
        ClickTab(form.PageControl1, form.TabCode);
        QApplication::processEvents();
        Shot(&form, QStringLiteral("code"));
        TEventsEditor *events = form.Events();
        QVERIFY(events->tvEvents->isVisible());
        // Every event's name whole in the tree.
        const int names = static_cast<QAbstractItemView *>(events->tvEvents)->sizeHintForColumn(0);
        QVERIFY2(events->tvEvents->viewport()->width() >= names,
                 qPrintable(QStringLiteral("%1 < %2").arg(events->tvEvents->viewport()->width()).arg(names)));
        BarWhole(events->tbEditor);
        QVERIFY2(events->smEvent->width() >= 600, qPrintable(QString::number(events->smEvent->width())));
        // Back on the fields, their panels are back as they were.
        ClickTab(form.PageControl1, form.TabFields);
        QApplication::processEvents();
        QVERIFY(form.dpEditTag->isVisible());
        QVERIFY(form.dpViewTag->isVisible());
        QCOMPARE(form.dpEditTag->width(), docks);
        // A selection list of values of its own: the User Values panel shows below, and
        // the Edit Tag panel keeps its rows in view, the switch to a lookup table among them.
        QVERIFY(fields->FocusField(QStringLiteral("Quantity")));
        QApplication::processEvents();
        QWidget *select = tags->tbEditTag->widgetForAction(tags->tbEditTag->findChild<QAction *>(QStringLiteral("dxBarBtnSelect")));
        QVERIFY(select);
        QTest::mouseClick(select, Qt::LeftButton);
        QApplication::processEvents();
        QTRY_VERIFY(form.dpUserValues->isVisible());
        QVERIFY(!form.dpLookupTable->isVisible());
        // The panels are placed anew as the window lays itself out.
        TPropertyGrid *edit = tags->vgEditTag;
        const auto useLookup = [edit] { return edit->visualRect(edit->Model()->IndexOf(edit->Row(QStringLiteral("vgrLinkTable")))); };
        QTRY_VERIFY2(useLookup().isValid() && useLookup().bottom() < edit->viewport()->height(),
                     qPrintable(QStringLiteral("%1 of %2").arg(useLookup().bottom()).arg(edit->viewport()->height())));
        Shot(&form, QStringLiteral("uservalues"));
        GridWhole(edit, 4);

        // The HTML tab's Theme and Styles pages: the page whole, the preview beside it wide.
        auto *html = form.findChild<QSplitter *>(QStringLiteral("spHTML"));
        QVERIFY(html);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTbl")));
        QApplication::processEvents();
        Shot(&form, QStringLiteral("theme"));
        TThemeEditor *theme = form.ThemeEditor();
        QCOMPARE(form.pcHTML->currentWidget(), theme);
        PageWhole(theme, {theme->cbTheme, theme->btnImportTheme, theme->btnExportTheme, static_cast<QWidget *>(theme->vgTheme)});
        QVERIFY2(form.plWB->isVisible() && form.plWB->width() >= 400, qPrintable(QString::number(form.plWB->width())));
        QVERIFY(html->widget(1) == form.plWB);

        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnStyles")));
        QApplication::processEvents();
        Shot(&form, QStringLiteral("styles"));
        QCOMPARE(form.pcHTML->currentWidget(), form.TabHTMLStyles);
        PageWhole(form.TabHTMLStyles, {});
        QVERIFY2(form.plWB->isVisible() && form.plWB->width() >= 400, qPrintable(QString::number(form.plWB->width())));

        ctx.GeneratorApp->SetModified(false);
    }
    // A panel left floating comes back at the next start in front of the window: it
    // shows only after the window has, as the window's own.
    void floatingPanelShowsAfterTheWindow()
    {
        Env.ResetSettings();
        {
            TAppContext ctx;
            TMainForm form(&ctx);
            CreateMainForm(ctx, form, Env.Dir.path());
            form.ApplyFirstRunPlacement(Screen);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.dpDatabase->setFloating(true);
            form.dpDatabase->move(40, 60);
            QTRY_VERIFY(form.dpDatabase->isVisible());
            form.SaveToolbarLayout();
        }
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        QVERIFY(form.dpDatabase->isFloating());
        // Nothing of the window shows before the window itself.
        QVERIFY(!form.dpDatabase->isVisible());
        form.ApplyFirstRunPlacement(Screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.dpDatabase->isVisible());
        QVERIFY(form.dpDatabase->isFloating());
        QVERIFY(form.dpDatabase->windowHandle());
        QCOMPARE(form.dpDatabase->windowHandle()->transientParent(), form.windowHandle());
        QVERIFY(form.TreeView1->isVisible());
        if (QAction *a = form.Action(QStringLiteral("dxBarBtnShowTView")))
            QVERIFY(a->isChecked());
        Shot(&form, QStringLiteral("floating-tree"));
    }

    // The Charts tab of a summary report at 1366x768: every command of the chart
    // list's tool bar shows whole beside the list (Move Up, Move Down and Copy went
    // behind the overflow button), also with the list narrowed by the user.
    void chartsToolBarWhole()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook-charts.db"));
        QString error;
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnChinook(ctx, form, Env.Dir.path(), file, error), qPrintable(error));
        KXP &lib = *ctx.GeneratorApp;
        KXPTable *report = lib.AddReport(QStringLiteral("Sales"), QStringLiteral("InvoiceLine"));
        QVERIFY(report);
        lib.SynchronizeReport(QStringLiteral("Sales"));
        report->setTblReportType(QStringLiteral("summary"));
        report->Fields()->Item(QStringLiteral("TrackId"))->setFldGroupByLevel(1);
        QVERIFY(lib.AddChart(QStringLiteral("Chart1"), QStringLiteral("Sales")));
        QVERIFY(lib.AddChart(QStringLiteral("Chart2"), QStringLiteral("Sales")));
        form.DbTree()->BrowseData();
        QStandardItem *node = form.DbTree()->Model()->ObjectItem(DbTree::Reports, QStringLiteral("Sales"));
        QVERIFY(node);
        QVERIFY(SelectNode(form, node->index(), QStringLiteral("Sales")));
        form.pcMain->setCurrentWidget(form.tsGrids);
        ClickTab(form.PageControl1, form.TabCharts);
        TChartsPanel *charts = form.Charts();
        QVERIFY(charts);
        QTRY_COMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart1"), QStringLiteral("Chart2")}));
        QApplication::processEvents();
        Shot(&form, QStringLiteral("charts"));
        BarWhole(charts->tbChart);
        // Every command is there: Move Down on the first chart with a click.
        QWidget *down = charts->tbChart->widgetForAction(charts->dxBarBtnMoveDownChart);
        QVERIFY(down && down->isEnabled());
        QTest::mouseClick(down, Qt::LeftButton);
        QCOMPARE(charts->ChartNames(), (QStringList{QStringLiteral("Chart2"), QStringLiteral("Chart1")}));
        // The list as narrow as it goes without folding away: the buttons take more rows.
        QWidget *list = charts->splChart->widget(0);
        const int least = list->minimumSizeHint().width();
        charts->splChart->setSizes({least, charts->splChart->width() - least});
        QApplication::processEvents();
        QApplication::processEvents();
        Shot(&form, QStringLiteral("charts-narrow"));
        BarWhole(charts->tbChart);
        QVERIFY(charts->ctChart->isVisible() && charts->ctChart->height() > 100);
        lib.SetModified(false);
    }

    // The Master/Detail panel follows the object that becomes current when linked
    // tables or a custom view are added: the relationships of the table shown before
    // and their preview lines go, and the panel shows the new object's (none).
    void masterDetailFollowsAddedObjects_data()
    {
        QTest::addColumn<QString>("added");
        QTest::newRow("linked table") << "linked table";
        QTest::newRow("custom view") << "custom view";
    }

    void masterDetailFollowsAddedObjects()
    {
        QFETCH(QString, added);
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook-md.db"));
        const QString other = Env.Dir.filePath(QStringLiteral("other-md.db"));
        QString error;
        QFile::remove(other);
        QVERIFY2(MakeSqliteFile(other, {QStringLiteral("CREATE TABLE Genre (GenreId INTEGER PRIMARY KEY, Name TEXT)")}, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnChinook(ctx, form, Env.Dir.path(), file, error), qPrintable(error));
        QStandardItem *node = form.DbTree()->Model()->ObjectItem(DbTree::Tables, QStringLiteral("InvoiceLine"));
        QVERIFY(node);
        QVERIFY(SelectNode(form, node->index(), QStringLiteral("InvoiceLine")));
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnMasterDetail")));
        QApplication::processEvents();
        TRelationshipsPanel *relations = form.RelationsPanel();
        QTreeWidget *grid = relations->tvRelationship;
        QCOMPARE(grid->topLevelItemCount(), 2);
        QVERIFY(grid->topLevelItem(0)->childCount() > 0);   // the preview line

        Env.Dialogs.Clear();
        QString name;
        if (added == QLatin1String("linked table")) {
            name = QStringLiteral("Genre");
            form.OnLinkTableDialog = [&](TfrmLinkTable &Link) {
                Link.OnConnectionDialog = [&](TfrmDatabase &Db) {
                    QTimer::singleShot(0, &Db, [&] {
                        Db.cbDbType->setCurrentText(DbTypeText::SQLite);
                        Db.FileOpenEdit->setEditText(other);
                        Db.DlgBtnsClickOk();
                        if (Db.isVisible())
                            Db.reject();
                    });
                };
                QTimer::singleShot(0, &Link, [&] {
                    QTest::mouseClick(Link.btnAddDb, Qt::LeftButton);
                    for (int i = 0; i < Link.tlTables->topLevelItemCount(); ++i)
                        if (Link.tlTables->topLevelItem(i)->text(0) == name)
                            Link.tlTables->topLevelItem(i)->setCheckState(0, Qt::Checked);
                    QTest::mouseClick(Link.DlgBtns->button(QDialogButtonBox::Ok), Qt::LeftButton);
                    if (Link.isVisible())
                        Link.reject();
                });
            };
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddLinkTable")));
        } else {
            name = QStringLiteral("CustomView1");
            WhenQueryBuilderShows(&form, [](TfrmQueryBuilder *qb) {
                ClickTab(qb->pcMain, qb->tsSQL);
                qb->mmSQL->setFocus();
                QTest::keyClicks(qb->mmSQL, QStringLiteral("SELECT Name FROM Artist"));
                QTest::mouseClick(qb->btnOK, Qt::LeftButton);
                if (qb->isVisible())
                    qb->reject();
            });
            Env.Dialogs.Answer(mrNo);   // a custom view, not a view
            QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddCustomView")));
        }
        QVERIFY2(ctx.GeneratorApp->Database()->Table(name), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QApplication::processEvents();
        QCOMPARE(form.Current()->GetCurrentTable()->TblName(), name);
        Shot(&form, QStringLiteral("masterdetail-") + QString(added).replace(QLatin1Char(' '), QLatin1Char('-')));
        QCOMPARE(grid->topLevelItemCount(), 0);
        // Nothing of the table shown before is on the screen in the grid (as the window
        // system has it, not drawn anew for the question).
        QTest::qWait(50);
        const QRect area(grid->viewport()->mapTo(&form, QPoint(0, 0)), grid->viewport()->size());
        const QImage seen = form.screen()->grabWindow(form.winId(), area.x(), area.y(), area.width(), area.height()).toImage();
        const QRgb blank = seen.pixel(seen.width() - 1, seen.height() - 1);
        int marked = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                marked += seen.pixel(x, y) != blank;
        QCOMPARE(marked, 0);
        ctx.GeneratorApp->SetModified(false);
    }

    // The window on the sample database, placed as at a first start on the small
    // screen, the fields of Customer on the Fields page.
    static bool OpenCustomerFields(TTestEnvironment &E, TAppContext &Ctx, TMainForm &Form, const QString &Name)
    {
        E.ResetSettings();
        const QString file = E.Dir.filePath(Name + QStringLiteral(".db"));
        QString error;
        if (!MakeChinook(file, error))
            return false;
        CreateMainForm(Ctx, Form, E.Dir.path());
        Form.ApplyFirstRunPlacement(Screen);
        Form.show();
        if (!QTest::qWaitForWindowExposed(&Form))
            return false;
        Form.Project()->NewProj();
        if (!ConnectSqlite(Ctx, Form, Name, file, error))
            return false;
        Form.pcMain->setCurrentWidget(Form.tsGrids);
        ClickTab(Form.PageControl1, Form.TabFields);
        TFieldsGridController *fields = Form.Designer()->Fields();
        fields->LoadFieldGrid(QStringLiteral("Customer"), true);
        QApplication::processEvents();
        return fields->Model()->FindFieldRow(QStringLiteral("Company")) != nullptr;
    }

    // Customer's Company a selection list looked up in its own column.
    static void MakeCompanyLookup(TAppContext &Ctx)
    {
        KXPField *company = Ctx.GeneratorApp->Database()->Table(QStringLiteral("Customer"))->Fields()->Item(QStringLiteral("Company"));
        company->setFldEditTag(QStringLiteral("SELECT"));
        company->setFldTagSource(QStringLiteral("Table"));
        company->setFldTagLnkTable(QStringLiteral("Customer"));
        company->setFldTagLnkField(QStringLiteral("Company"));
        company->setFldTagLnkDisplay(QStringLiteral("Company"));
    }

    // A lookup field chosen with a click: the Edit Tag panel shows its rows down to
    // "Use lookup table" and the Lookup Table panel down to "Display field #1", the
    // View Tag panel giving up its height first; the same after the project is saved,
    // closed and opened again.
    void lookupPanelsShowTheirRows()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(OpenCustomerFields(Env, ctx, form, QStringLiteral("chinook-lookup")));
        MakeCompanyLookup(ctx);
        TFieldsGridController *fields = form.Designer()->Fields();
        TTagPanels *tags = form.TagPanels();
        TPropertyGrid *edit = tags->vgEditTag, *lookup = form.LookupTablePanel()->vgLookupTable;
        const auto clickField = [&](const QString &Name) {
            TBandedGrid *grid = fields->Grid();
            const QModelIndex cell = fields->Model()->IndexOf(fields->Model()->FindFieldRow(Name), fields->Model()->Col(colFieldName));
            QVERIFY(cell.isValid());
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        };
        // The row lies whole inside the grid's viewport.
        const auto inView = [](TPropertyGrid *Grid, const char *Name) {
            const QRect r = Grid->visualRect(Grid->Model()->IndexOf(Grid->Row(QString::fromLatin1(Name))));
            return r.isValid() && r.top() >= 0 && r.bottom() < Grid->viewport()->height();
        };
        const auto where = [](TPropertyGrid *Grid, const char *Name) {
            const QRect r = Grid->visualRect(Grid->Model()->IndexOf(Grid->Row(QString::fromLatin1(Name))));
            return QStringLiteral("%1: %2..%3 of %4").arg(QLatin1String(Name)).arg(r.top()).arg(r.bottom()).arg(Grid->viewport()->height());
        };
        const auto check = [&](const QString &Step) {
            QTRY_VERIFY(form.dpLookupTable->isVisible());
            QTRY_VERIFY2(inView(edit, "vgrLinkTable"), qPrintable(Step + QLatin1Char(' ') + where(edit, "vgrLinkTable")));
            QTRY_VERIFY2(inView(lookup, "vgrLinkDispFld1"), qPrintable(Step + QLatin1Char(' ') + where(lookup, "vgrLinkDispFld1")));
            QApplication::processEvents();
            Shot(&form, QStringLiteral("lookup-rows-") + Step);
            // Settled: still in view once the window has laid itself out.
            QVERIFY2(inView(edit, "vgrLinkTable"), qPrintable(Step + QLatin1Char(' ') + where(edit, "vgrLinkTable")));
            QVERIFY2(inView(lookup, "vgrLinkDispFld1"), qPrintable(Step + QLatin1Char(' ') + where(lookup, "vgrLinkDispFld1")));
            // The View Tag panel keeps its tag bar.
            QVERIFY(form.dpViewTag->isVisible());
            QVERIFY(tags->tbViewAs->isVisible() && tags->tbViewAs->height() > 0);
        };
        clickField(QStringLiteral("Company"));
        check(QStringLiteral("first"));
        if (QTest::currentTestFailed())
            return;

        const QString project = Env.Dir.filePath(QStringLiteral("chinook-lookup.kxz"));
        QVERIFY(form.Project()->SaveProjectTo(project));
        QVERIFY(form.Project()->CloseProj(false));
        QVERIFY(form.Project()->OpenProjFile(project, false));
        QApplication::processEvents();
        form.pcMain->setCurrentWidget(form.tsGrids);
        ClickTab(form.PageControl1, form.TabFields);
        QStandardItem *node = form.DbTree()->Model()->ObjectItem(DbTree::Tables, QStringLiteral("Customer"));
        QVERIFY(node);
        QVERIFY(SelectNode(form, node->index(), QStringLiteral("Customer")));
        QTRY_VERIFY(fields->Model()->FindFieldRow(QStringLiteral("Company")));
        QApplication::processEvents();
        clickField(QStringLiteral("FirstName"));
        QApplication::processEvents();
        clickField(QStringLiteral("Company"));
        check(QStringLiteral("reopened"));
        ctx.GeneratorApp->SetModified(false);
    }

    // The Child Fields dialog: a header names every column, and the cells are drawn as
    // a grid, so that the empty cells of a new child show where they are.
    void childFieldsDialogShowsItsGrid()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(OpenCustomerFields(Env, ctx, form, QStringLiteral("chinook-child")));
        MakeCompanyLookup(ctx);
        TFieldsGridController *fields = form.Designer()->Fields();
        QVERIFY(fields->FocusField(QStringLiteral("Company")));
        QTRY_VERIFY(form.dpLookupTable->isVisible());
        TLookupTablePanel *lookup = form.LookupTablePanel();
        bool looked = false;
        const auto look = [&looked](TfrmChildField &child) {
            child.show();
            QVERIFY(QTest::qWaitForWindowExposed(&child));
            QTreeWidget *grid = child.vgChildField;
            QHeaderView *header = grid->header();
            Shot(&child, QStringLiteral("childfields"));
            // The header shows, each record's caption whole in its column.
            QVERIFY(header->isVisible() && header->height() > 0);
            QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Setting"));
            for (int s = 1; s < header->count(); ++s) {
                const QString caption = header->model()->headerData(s, Qt::Horizontal).toString();
                QCOMPARE(caption, QStringLiteral("Child #%1").arg(s));
                QVERIFY2(header->sectionSize(s) >= header->fontMetrics().horizontalAdvance(caption) + 8, qPrintable(caption));
            }
            // Two records side by side at least, whole.
            QVERIFY2(header->sectionViewportPosition(2) + header->sectionSize(2) <= header->viewport()->width(),
                     qPrintable(QString::number(header->viewport()->width())));
            // A line at the right edge of the first record's cell, and one under it: the
            // empty cells of "Edit tag" show.
            QTreeWidgetItem *editTag = grid->topLevelItem(1);
            const QRect cell = grid->visualItemRect(editTag);
            const QImage image = grid->viewport()->grab().toImage();
            const int right = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
            const QColor silver(0xC0, 0xC0, 0xC0);
            QCOMPARE(image.pixelColor(right, cell.center().y()), silver);
            QCOMPARE(image.pixelColor(header->sectionViewportPosition(1) + 20, cell.bottom()), silver);
            looked = true;
        };
        lookup->RunDialog = [&look](QDialog &D) {
            look(static_cast<TfrmChildField &>(D));
            return false;
        };
        QWidget *button = lookup->dxBarDockCtrlLookupTable->widgetForAction(lookup->dxBarBtnLookupAdvanced);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(looked);
        ctx.GeneratorApp->SetModified(false);
    }

    // A caption typed into the fields grid, and one into the tables grid, shows whole
    // once Enter commits it: the column follows what was typed.
    void typedCaptionsShowWhole()
    {
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY(OpenCustomerFields(Env, ctx, form, QStringLiteral("chinook-captions")));
        const auto typeInto = [](TBandedGrid *Grid, const QModelIndex &Cell, const QString &Text) {
            Grid->scrollTo(Cell);
            QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Cell).center());
            QTest::mouseDClick(Grid->viewport(), Qt::LeftButton, {}, Grid->visualRect(Cell).center());
            QLineEdit *editor = nullptr;
            QTRY_VERIFY((editor = [Grid]() -> QLineEdit * {
                for (QLineEdit *e : Grid->viewport()->findChildren<QLineEdit *>())
                    if (e->isVisible())
                        return e;
                return nullptr;
            }()));
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, Text);
            QTest::keyClick(editor, Qt::Key_Return);
        };
        TFieldsGridController *fields = form.Designer()->Fields();
        TBandedGrid *grid = fields->Grid();
        const int column = fields->Model()->Col(colCaption);
        const QString caption = QStringLiteral("Frachtkosten der Lieferung ins Ausland");
        typeInto(grid, fields->Model()->IndexOf(fields->Model()->FindFieldRow(QStringLiteral("Company")), column), caption);
        QTRY_COMPARE(fields->Model()->Cell(fields->Model()->FindFieldRow(QStringLiteral("Company")), column), caption);
        QVERIFY2(grid->columnWidth(column) >= grid->fontMetrics().horizontalAdvance(caption),
                 qPrintable(QStringLiteral("%1 < %2").arg(grid->columnWidth(column)).arg(grid->fontMetrics().horizontalAdvance(caption))));
        Shot(&form, QStringLiteral("typed-field-caption"));

        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnTables")));
        TTablesGridModel *tables = form.Designer()->Tables()->Model();
        TBandedGrid *tablesGrid = form.Designer()->Tables()->Grid();
        QTRY_VERIFY(tablesGrid->isVisible() && tables->FindObjectRow(QStringLiteral("Customer")));
        const int tableCaption = tables->Col(colTableCaption);
        const QString given = QStringLiteral("Given names of every customer and their companies");
        typeInto(tablesGrid, tables->IndexOf(tables->FindObjectRow(QStringLiteral("Customer")), tableCaption), given);
        QTRY_COMPARE(tables->Cell(tables->FindObjectRow(QStringLiteral("Customer")), tableCaption), given);
        QVERIFY2(tablesGrid->columnWidth(tableCaption) >= tablesGrid->fontMetrics().horizontalAdvance(given),
                 qPrintable(QString::number(tablesGrid->columnWidth(tableCaption))));
        Shot(&form, QStringLiteral("typed-table-caption"));
        ctx.GeneratorApp->SetModified(false);
    }

    // The query builder as a new user meets it from the window, on the sample
    // database: two tables joined through their relationship, a column of the same
    // name in each, the columns ticked in the boxes with the mouse and the statement
    // run with F9. The result grid names every column, each header whole.
    void queryBuilderNamesJoinedColumns()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook-qb.db"));
        QString error;
        TAppContext ctx;
        TMainForm form(&ctx);
        QVERIFY2(OpenOnChinook(ctx, form, Env.Dir.path(), file, error), qPrintable(error));

        bool driven = false;
        QStringList headers;
        QString sql;
        WhenQueryBuilderShows(&form, [&](TfrmQueryBuilder *qb) {
            const auto close = qScopeGuard([qb] { qb->reject(); });
            QVERIFY(QTest::qWaitForWindowExposed(qb));
            Env.Dialogs.Clear();
            TQueryBuilderView *builder = qb->FQueryBuilder;
            // The two tables from the object list, each with a double-click.
            QTreeWidget *objects = builder->ObjectList();
            QTreeWidgetItem *tables = objects->topLevelItem(0);
            QVERIFY(tables);
            objects->expandItem(tables);
            QApplication::processEvents();
            for (const char *name : {"Album", "Artist"}) {
                QTreeWidgetItem *item = nullptr;
                for (int i = 0; i < tables->childCount(); ++i)
                    if (tables->child(i)->text(0) == QLatin1String(name))
                        item = tables->child(i);
                QVERIFY2(item, name);
                objects->scrollToItem(item);
                const QPoint at = objects->visualItemRect(item).center();
                QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(objects->viewport(), Qt::LeftButton, {}, at);
            }
            QCOMPARE(builder->BoxCount(), 2);
            QCOMPARE(builder->LinkCount(), 1);
            // The fields ticked in their boxes: the check box at the left of each row.
            QGraphicsView *view = builder->DiagramView();
            const auto Tick = [&](int Ref, const QString &Field, bool Checked = true) {
                const SelectSql::TTableRef &ref = builder->Ref(Ref);
                const QString title = ref.Alias.isEmpty() ? ref.Name.Text : ref.Name.Text + QStringLiteral(" (") + ref.Alias.Text + QLatin1Char(')');
                QGraphicsItem *box = nullptr;
                for (QGraphicsItem *it : builder->Scene()->items())
                    if (!it->parentItem() && it->toolTip() == title)
                        box = it;
                QVERIFY2(box, qPrintable(title));
                const int row = int(builder->BoxFields(Ref).indexOf(Field));
                QVERIFY2(row >= 0, qPrintable(Field));
                view->ensureVisible(box);
                const QPoint at = view->mapFromScene(box->mapToScene(QPointF(11.5, 22 + 18 * row + 9)));
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
                QVERIFY2(builder->IsFieldChecked(Ref, Field) == Checked, qPrintable(title + QLatin1Char('.') + Field));
            };
            Tick(0, QStringLiteral("Title"));
            Tick(1, QStringLiteral("Name"));
            Tick(0, QStringLiteral("ArtistId"));
            Tick(1, QStringLiteral("ArtistId"));
            sql = builder->SqlText();
            QApplication::processEvents();
            Shot(qb, QStringLiteral("querybuilder"));
            // F9 runs it.
            qb->activateWindow();
            QTest::keyClick(qb, Qt::Key_F9);
            QTRY_COMPARE(qb->pcMain->currentWidget(), qb->tsResult);
            QApplication::processEvents();
            Shot(qb, QStringLiteral("querybuilder-result"));
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            QHeaderView *header = qb->DBGrid->horizontalHeader();
            for (int i = 0; i < header->count(); ++i)
                headers << header->model()->headerData(i, Qt::Horizontal).toString();
            HeaderWhole(header);
            // Back on the builder, Album's ArtistId cleared and the second Album's
            // title added (a table twice, under an alias), run with the Execute button.
            ClickTab(qb->pcMain, qb->tsBuilder);
            Tick(0, QStringLiteral("ArtistId"), false);
            {
                QTreeWidgetItem *album = tables->child(0);
                QCOMPARE(album->text(0), QStringLiteral("Album"));
                const QPoint at = objects->visualItemRect(album).center();
                QTest::mouseClick(objects->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(objects->viewport(), Qt::LeftButton, {}, at);
            }
            QCOMPARE(builder->BoxCount(), 3);
            Tick(2, QStringLiteral("Title"));
            QAction *run = qb->findChild<QAction *>(QStringLiteral("actExecute"));
            QVERIFY(run);
            QWidget *runButton = nullptr;
            for (QToolBar *bar : qb->findChildren<QToolBar *>())
                if (QWidget *w = bar->widgetForAction(run))
                    runButton = w;
            QVERIFY(runButton);
            QTest::mouseClick(runButton, Qt::LeftButton);
            QTRY_COMPARE(qb->pcMain->currentWidget(), qb->tsResult);
            QApplication::processEvents();
            Shot(qb, QStringLiteral("querybuilder-result2"));
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            headers << QStringLiteral("|");
            for (int i = 0; i < header->count(); ++i)
                headers << header->model()->headerData(i, Qt::Horizontal).toString();
            HeaderWhole(header);
            sql += QLatin1Char('\n') + builder->SqlText();
            // Every tick cleared: the builder writes all columns of the three tables;
            // run from the SQL page with F9.
            ClickTab(qb->pcMain, qb->tsBuilder);
            Tick(0, QStringLiteral("Title"), false);
            Tick(1, QStringLiteral("Name"), false);
            Tick(1, QStringLiteral("ArtistId"), false);
            Tick(2, QStringLiteral("Title"), false);
            ClickTab(qb->pcMain, qb->tsSQL);
            qb->mmSQL->setFocus();
            QTest::keyClick(qb->mmSQL, Qt::Key_F9);
            QTRY_COMPARE(qb->pcMain->currentWidget(), qb->tsResult);
            QApplication::processEvents();
            Shot(qb, QStringLiteral("querybuilder-result3"));
            QVERIFY2(Env.Dialogs.Texts().isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
            headers << QStringLiteral("|");
            // Wider than the grid: the last columns are scrolled to, each named whole.
            for (int i = 0; i < header->count(); ++i) {
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                headers << text;
                QVERIFY2(header->sectionSize(i) >= header->fontMetrics().horizontalAdvance(text) + 8, qPrintable(text));
            }
            sql += QLatin1Char('\n') + builder->SqlText();
            driven = !QTest::currentTestFailed();
        });
        Env.Dialogs.Clear();
        // Asked whether a view is wanted instead: No, a custom view.
        Env.Dialogs.Answer(mrNo);
        QVERIFY(form.RunCommand(QStringLiteral("dxBarBtnAddCustomView")));
        QVERIFY2(driven, qPrintable(sql));
        QCOMPARE(headers, (QStringList{QStringLiteral("Title"), QStringLiteral("Name"), QStringLiteral("ArtistId"), QStringLiteral("ArtistId"),
                                       QStringLiteral("|"), QStringLiteral("Title"), QStringLiteral("Name"), QStringLiteral("ArtistId"), QStringLiteral("Title"),
                                       QStringLiteral("|"), QStringLiteral("AlbumId"), QStringLiteral("Title"), QStringLiteral("ArtistId"),
                                       QStringLiteral("ArtistId"), QStringLiteral("Name"), QStringLiteral("AlbumId"), QStringLiteral("Title"),
                                       QStringLiteral("ArtistId")}));
        ctx.GeneratorApp->SetModified(false);
    }
};

VBX_TEST_MAIN(TestScreen1366Ui)
#include "tst_screen1366_ui.moc"
