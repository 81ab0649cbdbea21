// The main window at 1366x768 as a new account first meets it, on a small
// Chinook-like database: every toolbar command shows (none behind the overflow
// button), and the docks and pages a new user opens show their captions, column
// headers and rows whole. With VBX_SCREENSHOTS set, each step is saved there as PNG.
#include "testmain.h"
#include "testsupport_mainform.h"
#include "app/Designer.h"
#include "app/MainMenu.h"
#include "database/QueryBuilderForm.h"
#include "database/QueryBuilderView.h"
#include "code/EventsEditor.h"
#include "designer/FieldsGrid.h"
#include "designer/GlobalPageOptions.h"
#include "designer/LookupTablePanel.h"
#include "designer/TableInspector.h"
#include "designer/TagPanels.h"
#include "options/ProjectOptions.h"
#include "relations/RelationshipsPanel.h"
#include "themes/ThemeEditor.h"
#include "widgets/CodeEditor.h"
#include "widgets/PropertyGrid.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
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
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTableView>
#include <QTimer>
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

    // The width a grid needs: its captions whole beside the least value column.
    static int GridWidthNeeded(const TPropertyGrid *Grid)
    {
        return Grid->CaptionWidthNeeded() + Grid->MinValueWidth() + 2 * Grid->frameWidth()
               + Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Grid);
    }

    // The bar lies whole inside the dock, and every button of it whole on it.
    static void BarWholeIn(QToolBar *Bar, QWidget *Dock)
    {
        BarWhole(Bar);
        const QRect r(Bar->mapTo(Dock, QPoint(0, 0)), Bar->size());
        QVERIFY2(Dock->rect().contains(r), qPrintable(Bar->objectName()));
    }

    // Each visible widget of Page sits inside it at least as wide as its least size;
    // none of Names is missing or hidden.
    static void PageWhole(QWidget *Page, const QList<QWidget *> &Named)
    {
        for (QWidget *w : Named)
            QVERIFY2(w && w->isVisible(), w ? qPrintable(w->objectName()) : "missing");
        for (QWidget *w : Page->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->isWindow() || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)
                                                      || qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractScrollArea *>(w)))
                continue;
            if (w->parentWidget()->inherits("QComboBox") || w->parentWidget()->inherits("QAbstractSpinBox")
                || qobject_cast<QAbstractScrollArea *>(w->parentWidget()) || w->inherits("QScrollBar")
                || w->parentWidget()->inherits("QTabBar"))
                continue;
            const QRect r(w->mapTo(Page, QPoint(0, 0)), w->size());
            const QString name = w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
            QVERIFY2(Page->rect().contains(r), qPrintable(name));
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(name));
        }
    }

    // A small Chinook-like database in File, made anew.
    static bool MakeChinook(const QString &File, QString &Error)
    {
        QFile::remove(File);
        return MakeSqliteFile(File, {
            QStringLiteral("CREATE TABLE Artist (ArtistId INTEGER PRIMARY KEY, Name VARCHAR(120))"),
            QStringLiteral("CREATE TABLE Album (AlbumId INTEGER PRIMARY KEY, Title VARCHAR(160), ArtistId INTEGER REFERENCES Artist (ArtistId))"),
            QStringLiteral("CREATE TABLE Customer (CustomerId INTEGER PRIMARY KEY, FirstName VARCHAR(40), LastName VARCHAR(20), Company VARCHAR(80))"),
            QStringLiteral("CREATE TABLE Invoice (InvoiceId INTEGER PRIMARY KEY, CustomerId INTEGER REFERENCES Customer (CustomerId), Total NUMERIC(10,2))"),
            QStringLiteral("CREATE TABLE Track (TrackId INTEGER PRIMARY KEY, Name VARCHAR(200), AlbumId INTEGER REFERENCES Album (AlbumId))"),
            QStringLiteral("CREATE TABLE InvoiceLine (InvoiceLineId INTEGER PRIMARY KEY, InvoiceId INTEGER REFERENCES Invoice (InvoiceId), "
                           "TrackId INTEGER REFERENCES Track (TrackId), UnitPrice NUMERIC(10,2), Quantity INTEGER)"),
            QStringLiteral("INSERT INTO Artist VALUES (1, 'AC/DC'), (2, 'Accept')"),
            QStringLiteral("INSERT INTO Album VALUES (1, 'For Those About To Rock We Salute You', 1), (2, 'Balls to the Wall', 2)"),
            // As many rows as the sample has: more than the result grid reads at once.
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 275) "
                           "INSERT INTO Artist SELECT i, 'Artist ' || i FROM n"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 347) "
                           "INSERT INTO Album SELECT i, 'Album ' || i, 1 + i % 275 FROM n")}, Error);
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
    // The query builder as a new user meets it from the window, on the sample
    // database: two tables joined through their relationship, a column of the same
    // name in each, the columns ticked in the boxes with the mouse and the statement
    // run with F9. The result grid names every column, each header whole.
    void queryBuilderNamesJoinedColumns()
    {
        Env.ResetSettings();
        const QString file = Env.Dir.filePath(QStringLiteral("chinook-qb.db"));
        QString error;
        QVERIFY2(MakeChinook(file, error), qPrintable(error));
        TAppContext ctx;
        TMainForm form(&ctx);
        CreateMainForm(ctx, form, Env.Dir.path());
        form.ApplyFirstRunPlacement(Screen);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.Project()->NewProj();
        QVERIFY2(ConnectSqlite(ctx, form, QStringLiteral("chinook"), file, error), qPrintable(error));

        bool driven = false;
        QStringList headers;
        QString sql;
        auto *poll = new QTimer(&form);
        poll->setInterval(20);
        connect(poll, &QTimer::timeout, &form, [&, poll] {
            auto *qb = qobject_cast<TfrmQueryBuilder *>(QApplication::activeModalWidget());
            if (!qb || !qb->isVisible())
                return;
            poll->stop();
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
        poll->start();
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
