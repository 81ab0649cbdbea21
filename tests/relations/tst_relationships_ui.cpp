// The master/detail diagram and the Master/Detail panel offscreen, over a project
// built from a schema made here (a composite key, a self relation, names with
// quotes).
#include "testmain.h"
#include "testschema.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/Quoting.h"
#include "genlib/KXP.h"
#include "relations/RelationsHost.h"
#include "relations/RelationshipsPanel.h"
#include "relations/TfrmRelationships.h"
#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class THost : public TRelationsHost {
public:
    explicit THost(TAppContext &Ctx) : FCtx(Ctx), FCur(Ctx) {}
    TAppContext &Context() override { return FCtx; }
    TCurrentObjects &Current() override { return FCur; }
    bool IsLoaded(const QString &) override { return true; }
    QString QuotedName(const QString &Name) override { return ::QuotedName(Name, QStringLiteral("\""), QStringLiteral("\"")); }
    QStringList HelpPages;
    void OpenHelpFile(const QString &Page) override { HelpPages << Page; }

private:
    TAppContext &FCtx;
    TCurrentObjects FCur;
};

// An object of the list dragged onto the diagram and dropped in its middle; whether
// the diagram took it.
bool DropFromList(TfrmRelationships &Dlg, const QString &Name)
{
    QAbstractItemModel *m = Dlg.tvTables->model();
    const QModelIndexList found = m->match(m->index(0, 0), Qt::DisplayRole, Name, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    std::unique_ptr<QMimeData> data(m->mimeData(found));
    QWidget *view = Dlg.diagRelationships->viewport();
    const QPoint at = view->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(view, &drop);
    return drop.isAccepted();
}

// The middle of a box's field line (or of its caption, Line -1) on the viewport.
QPoint LinePoint(const TRelationshipDiagram *D, const TDiagramBox *Box, int Line)
{
    const qreal y = Line < 0 ? 11 : 22 + 18 * Line + 9;
    return D->mapFromScene(Box->mapToScene(QPointF(Box->boundingRect().width() / 2, y)));
}

// A field line dragged with the mouse onto a line of another box.
void DragField(TRelationshipDiagram *D, const TDiagramBox *From, int FromLine, const TDiagramBox *To, int ToLine)
{
    const QPoint from = LinePoint(D, From, FromLine), to = LinePoint(D, To, ToLine);
    QTest::mousePress(D->viewport(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(D->viewport(), from + (to - from) * step / 4);
    QTest::mouseRelease(D->viewport(), Qt::LeftButton, {}, to);
}

// The links as "master.field - detail.field [d]" (d: drawn to a duplicate box).
QStringList LinkTexts(const TRelationshipDiagram *D)
{
    QStringList out;
    for (const TDiagramLink *l : D->Links())
        out << l->BeginBox()->Caption() + QLatin1Char('.') + l->BeginBox()->Lines().value(l->BeginLine()) + QStringLiteral(" - ")
                   + l->EndBox()->Caption() + QLatin1Char('.') + l->EndBox()->Lines().value(l->EndLine())
                   + (l->BeginBox()->ItemType() == TItemType::itDuplicate || l->EndBox()->ItemType() == TItemType::itDuplicate
                          ? QStringLiteral(" [d]")
                          : QString());
    return out;
}

// A link or a box picked with the mouse and removed with Delete, as the dialog's
// timer does it.
bool ClickAndDelete(TfrmRelationships &Dlg, const QPoint &At)
{
    TRelationshipDiagram *d = Dlg.diagRelationships;
    d->Scene()->clearSelection();
    QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, At);
    if (!d->SelectedLink() && !d->SelectedBox())
        return false;
    const qsizetype links = d->Links().size(), boxes = d->Boxes().size();
    QTest::mouseClick(Dlg.miDelete, Qt::LeftButton);
    return QTest::qWaitFor([&] { return d->Links().size() < links || d->Boxes().size() < boxes; }, 2000);
}

QPoint LinkPoint(const TRelationshipDiagram *D, const TDiagramLink *L)
{
    return D->mapFromScene(L->mapToScene(L->path().pointAtPercent(0.5)));
}

} // namespace

class TestRelationshipsUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;
    TAppContext Ctx;
    std::unique_ptr<THost> Host;

    KXPProject *Project() const { return Ctx.GeneratorProject; }

    void Select(const QString &Table) { QVERIFY(Ctx.GeneratorApp->Database()->Tables()->Select(Table)); }

private slots:
    void init()
    {
        Ctx.GeneratorApp = std::make_unique<KXP>();
        QVERIFY(Ctx.GeneratorApp->NewProject(QStringLiteral("music")));
        Ctx.GeneratorProject = Ctx.GeneratorApp->Project();
        TSchema s;
        s.Tables << Table(QStringLiteral("Album"), {QStringLiteral("AlbumId"), QStringLiteral("Title")});
        s.Tables << Table(QStringLiteral("Employee"), {QStringLiteral("EmployeeId"), QStringLiteral("Reports \"To\"")},
                          {Key(QStringLiteral("Employee"), {QStringLiteral("EmployeeId")}, {QStringLiteral("Reports \"To\"")})});
        s.Tables << Table(QStringLiteral("Track"), {QStringLiteral("TrackId"), QStringLiteral("AlbumId"), QStringLiteral("Disc")},
                          {Key(QStringLiteral("Album"), {QStringLiteral("AlbumId")}, {QStringLiteral("AlbumId")})});
        s.Tables << Table(QStringLiteral("Line, Item"), {QStringLiteral("No"), QStringLiteral("Track"), QStringLiteral("Disc")},
                          {Key(QStringLiteral("Track"), {QStringLiteral("TrackId"), QStringLiteral("Disc")},
                               {QStringLiteral("Track"), QStringLiteral("Disc")})});
        TKXPConnection c;
        c.Type = QStringLiteral("SQLITE");
        c.PhysicalPath = QStringLiteral("/nonexistent/music.db");
        QVERIFY2(Ctx.GeneratorApp->ApplySchema(c, s), qPrintable(Ctx.GeneratorApp->LastError));
        Ctx.ProjectObjects.Clear();
        for (const QString &n : Ctx.GeneratorApp->Database()->Tables()->Names())
            Ctx.ProjectObjects.Add(n, okTable);
        Ctx.ProjectObjects.Add(QStringLiteral("Ghost"), okTable);   // listed, but not in the database
        Host = std::make_unique<THost>(Ctx);
        Env.Dialogs.Messages.clear();
    }

    void cleanup()
    {
        Host.reset();
        Ctx.GeneratorProject = nullptr;
        Ctx.GeneratorApp.reset();
    }

    void objectListAndCaption()
    {
        TfrmRelationships dlg(*Host);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Master/Detail"));
        dlg.SetCaption(QStringLiteral("Track"));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Master/Detail - Track"));
        QCOMPARE(dlg.tvTables->topLevelItemCount(), 5);
        QVERIFY(!dlg.miDelete->isEnabled());
        QVERIFY(!dlg.miClear->isEnabled());
        QVERIFY(!dlg.AddTable(QStringLiteral("Nobody"), TItemType::itOriginal));
        TDiagramBox *b = dlg.AddTable(QStringLiteral("Track"), TItemType::itOriginal);
        QVERIFY(b);
        QCOMPARE(b->Lines(), (QStringList{QStringLiteral("TrackId"), QStringLiteral("AlbumId"), QStringLiteral("Disc")}));
        QCOMPARE(dlg.AddTable(QStringLiteral("Track"), TItemType::itOriginal), b);
        QVERIFY(dlg.miClear->isEnabled());
        dlg.btnHelp->click();
        QCOMPARE(Host->HelpPages, QStringList{QStringLiteral("tablesetup.htm")});
    }

    // What goes in comes out: quoted field lists, flags, a self relation.
    void diagramRoundTrip()
    {
        TfrmRelationships dlg(*Host);
        dlg.SetCaption(QStringLiteral("Employee"));
        const QList<TRelationship> in = {
            {QStringLiteral("Employee"), QStringLiteral("Employee"), QStringLiteral("\"EmployeeId\""),
             QStringLiteral("\"Reports \"\"To\"\"\""), true, false, true, 4},
            {QStringLiteral("Track"), QStringLiteral("Line, Item"), QStringLiteral("\"TrackId\",\"Disc\""),
             QStringLiteral("\"Track\",\"Disc\""), true, true, false, 2},
        };
        for (const TRelationship &r : in)
            QVERIFY(dlg.AddLink(r));
        QVERIFY(dlg.FindTable(QStringLiteral("Employee"), TItemType::itDuplicate));
        QCOMPARE(dlg.diagRelationships->Links().size(), 3);
        // Handed in twice: drawn once.
        QVERIFY(!dlg.AddLink(in[1]));
        QCOMPARE(dlg.diagRelationships->Links().size(), 3);
        // A field that is not a line is skipped; an unknown object draws nothing.
        QVERIFY(dlg.AddLink({QStringLiteral("Album"), QStringLiteral("Track"), QStringLiteral("\"Nope\",\"AlbumId\""),
                             QStringLiteral("\"Disc\",\"AlbumId\""), false, false, false, 0}));
        QVERIFY(!dlg.AddLink({QStringLiteral("Nobody"), QStringLiteral("Track"), QStringLiteral("\"a\""), QStringLiteral("\"b\""),
                              false, false, false, 0}));
        QList<TRelationship> out;
        dlg.GetRelationships(out);
        QCOMPARE(out.size(), 3);
        const auto find = [&](const QString &m, const QString &d) -> const TRelationship * {
            for (const TRelationship &r : out)
                if (r.MasterTbl == m && r.DetailTbl == d)
                    return &r;
            return nullptr;
        };
        for (const TRelationship &r : in) {
            const TRelationship *o = find(r.MasterTbl, r.DetailTbl);
            QVERIFY(o);
            QCOMPARE(o->MasterFlds, r.MasterFlds);
            QCOMPARE(o->DetailFlds, r.DetailFlds);
            QCOMPARE(o->Integrity, r.Integrity);
            QCOMPARE(o->Update, r.Update);
            QCOMPARE(o->Delete, r.Delete);
            QCOMPARE(o->Seq, 0);
        }
        QCOMPARE(find(QStringLiteral("Album"), QStringLiteral("Track"))->MasterFlds, QStringLiteral("\"AlbumId\""));

        // Keep a picture of the diagram when asked.
        const QString shots = qEnvironmentVariable("VBX_SCREENSHOTS");
        if (!shots.isEmpty()) {
            dlg.AddTable(QStringLiteral("Album"), TItemType::itOriginal);
            dlg.show();
            QVERIFY(dlg.grab().save(shots + QStringLiteral("/relationships-diagram.png")));
        }
    }

    void draggingAndDeleting()
    {
        Project()->ClearRelationships();   // every link below is drawn by hand
        TfrmRelationships dlg(*Host);
        dlg.SetCaption(QStringLiteral("Track"));
        // Objects from the list: one original box each; the dialog's own table once more.
        QVERIFY(dlg.CanDropObject(QStringLiteral("Album")));
        TDiagramBox *album = dlg.DropObject(QStringLiteral("Album"));
        QVERIFY(album);
        QVERIFY(!dlg.CanDropObject(QStringLiteral("Album")));
        TDiagramBox *track = dlg.DropObject(QStringLiteral("Track"));
        TDiagramBox *twin = dlg.DropObject(QStringLiteral("Track"));
        QVERIFY(track && twin);
        QCOMPARE(twin->ItemType(), TItemType::itDuplicate);
        QVERIFY(!dlg.CanDropObject(QStringLiteral("Track")));
        TRelationshipDiagram *d = dlg.diagRelationships;
        // A field line onto another box's line; never onto a box of the same caption.
        QVERIFY(!d->DropField(track, 0, twin, 1));
        TDiagramLink *l = d->DropField(album, 0, track, 1);
        QVERIFY(l);
        QVERIFY(!l->Integrity && !l->Update && !l->Delete);
        // The same pair dragged again adds nothing.
        QVERIFY(!d->DropField(album, 0, track, 1));
        QVERIFY(d->DropField(album, 1, track, 2));
        QList<TRelationship> out;
        dlg.GetRelationships(out);
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].MasterFlds, QStringLiteral("\"AlbumId\",\"Title\""));
        QCOMPARE(out[0].DetailFlds, QStringLiteral("\"AlbumId\",\"Disc\""));

        // With several selected, the box and the link added first are the ones meant.
        twin->setSelected(true);
        track->setSelected(true);
        l->setSelected(true);
        QCOMPARE(d->SelectedBox(), track);
        QCOMPARE(d->SelectedLink(), l);
        d->Scene()->clearSelection();
        QVERIFY(!d->SelectedBox() && !d->SelectedLink() && !dlg.miDelete->isEnabled());

        // Deleting a box takes its links with it.
        d->Scene()->clearSelection();
        album->setSelected(true);
        QVERIFY(dlg.miDelete->isEnabled());
        dlg.miDelete->click();
        QVERIFY(dlg.Timer1->isActive());
        dlg.Timer1Timer();
        QVERIFY(!dlg.Timer1->isActive());
        QCOMPARE(d->Boxes().size(), 2);
        QVERIFY(d->Links().isEmpty());
        QVERIFY(track->Links.isEmpty());
        dlg.miClearClick();
        QVERIFY(d->Boxes().isEmpty());
        QVERIFY(!dlg.miClear->isEnabled());
    }

    // A link from a box's top line down to another box: the "1" above its start is
    // inside the link's painted area, so the view draws it (a link added by drag
    // showed no "1" where its start was its highest point).
    void linkMarksArePainted()
    {
        TfrmRelationships dlg(*Host);
        dlg.SetCaption(QStringLiteral("Track"));
        TDiagramBox *album = dlg.DropObject(QStringLiteral("Album"));
        TDiagramBox *track = dlg.DropObject(QStringLiteral("Track"));
        QVERIFY(album && track);
        album->setPos(0, 0);
        track->setPos(album->boundingRect().width() + 200, 60);
        TDiagramLink *l = dlg.diagRelationships->DropField(album, 0, track, 2);
        QVERIFY(l);
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetricsF m(bold);
        const QPointF start = album->Anchor(0, track->sceneBoundingRect().center());
        const QPointF end = track->Anchor(2, album->sceneBoundingRect().center());
        const QRectF painted = l->mapRectToScene(l->boundingRect());
        // Each mark stands on a baseline 4 points above its end.
        QVERIFY2(painted.top() <= start.y() - 4 - m.ascent() + 0.5, qPrintable(QStringLiteral("%1 > %2").arg(painted.top()).arg(start.y() - 4 - m.ascent())));
        QVERIFY(painted.top() <= end.y() - 4 - m.ascent() + 0.5);
        QVERIFY(painted.right() >= end.x());
    }

    // Boxes as the dialog places them: none covers the fields of another (a table
    // of more than ten fields hid its last ones under the box below it), and the
    // view scrolls to every one (past the first 1200 x 800 points none could be
    // reached). A box dragged with the mouse past the edge stays in reach too.
    void boxesStayApartAndInReach_data()
    {
        QTest::addColumn<QList<int>>("lineCounts");
        QTest::addColumn<int>("nameLength");
        QTest::newRow("a table of thirteen fields above the next row") << QList<int>{13, 3, 4, 3, 2} << 8;
        QTest::newRow("wide field names side by side") << QList<int>{2, 2, 2, 2} << 60;
        QTest::newRow("more boxes than the first screen holds") << QList<int>(16, 9) << 10;
    }

    void boxesStayApartAndInReach()
    {
        QFETCH(QList<int>, lineCounts);
        QFETCH(int, nameLength);
        TRelationshipDiagram d;
        d.resize(700, 500);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (int b = 0; b < lineCounts.size(); ++b) {
            QStringList lines;
            for (int i = 0; i < lineCounts[b]; ++i)
                lines << QStringLiteral("f%1_%2").arg(i).arg(QString(nameLength, QLatin1Char('x')));
            d.AddBox(QStringLiteral("t%1").arg(b), lines, TItemType::itOriginal);
        }
        const QList<TDiagramBox *> &boxes = d.Boxes();
        for (int i = 0; i < boxes.size(); ++i) {
            const QRectF r = boxes[i]->sceneBoundingRect();
            QVERIFY2(d.Scene()->sceneRect().contains(r), qPrintable(boxes[i]->Caption()));
            for (int j = i + 1; j < boxes.size(); ++j)
                QVERIFY2(!r.intersects(boxes[j]->sceneBoundingRect()),
                         qPrintable(boxes[i]->Caption() + QStringLiteral(" covers ") + boxes[j]->Caption()));
        }
        // The last box, its caption dragged to the bottom right corner of the view
        // scrolled to its end: it hangs past the scene as it was.
        TDiagramBox *last = boxes.last();
        d.ensureVisible(last);
        d.horizontalScrollBar()->setValue(d.horizontalScrollBar()->maximum());
        d.verticalScrollBar()->setValue(d.verticalScrollBar()->maximum());
        const QRectF before = d.Scene()->sceneRect();
        const QPointF grip = last->mapToScene(QPointF(6, 6));
        const QPoint from = d.mapFromScene(grip);
        const QPoint to = d.viewport()->rect().bottomRight() - QPoint(2, 2);
        QTest::mousePress(d.viewport(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(d.viewport(), from + (to - from) * step / 4);
        QTest::mouseRelease(d.viewport(), Qt::LeftButton, {}, to);
        QVERIFY(!before.contains(last->sceneBoundingRect()));
        QVERIFY(d.Scene()->sceneRect().contains(last->sceneBoundingRect()));
    }

    void panelGridFlagsAndMoves()
    {
        QVERIFY2(Project()->AddRelationship(QStringLiteral("Album"), QStringLiteral("Line, Item")), qPrintable(Project()->LastError));
        Select(QStringLiteral("Track"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 2);   // Album -> Track, Track -> Line, Item
        QCOMPARE(panel.Rows()[0].MasterTable, QStringLiteral("Album"));
        QCOMPARE(panel.NextSeq(), Project()->RelationshipCount() + 1);
        QCOMPARE(panel.PreviewText(1), QStringLiteral("\"Track\".\"TrackId\" = \"Line, Item\".\"Track\"\n"
                                                      "\"Track\".\"Disc\" = \"Line, Item\".\"Disc\""));
        // A flag reaches the project at once.
        panel.SetRowFlag(1, 1, true);
        QVERIFY(Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"))->CascadeDelete());
        panel.SetRowFlag(0, 0, false);
        QVERIFY(!Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track"))->Integrity());
        // Moves swap the sequences.
        panel.SetFocusedRow(0);
        QVERIFY(!panel.dxBarBtnRelUp->isEnabled());
        QVERIFY(panel.dxBarBtnRelDown->isEnabled());
        panel.SetFocusedRow(1);
        QVERIFY(panel.dxBarBtnRelUp->isEnabled());
        QVERIFY(!panel.dxBarBtnRelDown->isEnabled());
        const int before = Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"))->Sequence();
        const int other = Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track"))->Sequence();
        panel.dxBarBtnRelUp->trigger();
        QCOMPARE(panel.FocusedRow(), 0);
        QCOMPARE(panel.Rows()[0].MasterTable, QStringLiteral("Track"));
        QCOMPARE(Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"))->Sequence(), other);
        QCOMPARE(Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track"))->Sequence(), before);
        // The order stays when the table's relationships are loaded again, and the
        // rows can be moved back from there.
        panel.LoadRelationships();
        QCOMPARE(panel.Rows()[0].MasterTable, QStringLiteral("Track"));
        QCOMPARE(panel.Rows()[1].MasterTable, QStringLiteral("Album"));
        panel.SetFocusedRow(0);
        panel.dxBarBtnRelDown->trigger();
        panel.LoadRelationships();
        QCOMPARE(panel.Rows()[0].MasterTable, QStringLiteral("Album"));
        QCOMPARE(panel.Rows()[1].MasterTable, QStringLiteral("Track"));
    }

    // The grid by keyboard: the arrows reach every flag of a row, Up and Down move
    // between relationships past the preview lines, and Space ticks the focused flag.
    void panelGridByKeyboard()
    {
        QVERIFY2(Project()->AddRelationship(QStringLiteral("Album"), QStringLiteral("Line, Item")), qPrintable(Project()->LastError));
        Select(QStringLiteral("Track"));
        TRelationshipsPanel panel(*Host);
        panel.resize(700, 400);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 2);
        QTreeWidget *grid = panel.tvRelationship;
        grid->setFocus();
        QVERIFY(grid->topLevelItem(0)->childCount() > 0);   // a preview line lies under the row
        const auto at = [grid](int Row, int Column) {
            return grid->currentItem() == grid->topLevelItem(Row) && grid->currentColumn() == Column;
        };
        QVERIFY(at(0, 0));
        KXPRelationship *first = Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track"));
        KXPRelationship *second = Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"));
        const bool integrity = first->Integrity();
        const bool firstDelete = first->CascadeDelete();
        const bool cascadeDelete = second->CascadeDelete();
        const bool cascadeUpdate = second->CascadeUpdate();

        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        QVERIFY(at(0, 2));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(first->Integrity(), !integrity);
        QCOMPARE(grid->topLevelItem(0)->checkState(2), integrity ? Qt::Unchecked : Qt::Checked);

        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(at(1, 3));
        QCOMPARE(panel.FocusedRow(), 1);
        QVERIFY(panel.dxBarBtnRelUp->isEnabled());
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(second->CascadeDelete(), !cascadeDelete);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Right);
        QTest::keyClick(grid, Qt::Key_Down);
        QVERIFY(at(1, 4));
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(second->CascadeUpdate(), !cascadeUpdate);
        QCOMPARE(first->Integrity(), !integrity);   // nothing else changed

        for (int i = 0; i < 6; ++i)
            QTest::keyClick(grid, Qt::Key_Left);
        QVERIFY(at(1, 0));
        QTest::keyClick(grid, Qt::Key_Up);
        QTest::keyClick(grid, Qt::Key_Up);
        QVERIFY(at(0, 0));
        QVERIFY(!panel.dxBarBtnRelUp->isEnabled());
        QTest::keyClick(grid, Qt::Key_End);
        QVERIFY(at(1, 0));
        QTest::keyClick(grid, Qt::Key_Home);
        QVERIFY(at(0, 0));
        // Space on a name cell ticks nothing.
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(first->Integrity(), !integrity);
        QCOMPARE(first->CascadeDelete(), firstDelete);
    }

    // Before any object is shown (the window just opened, no project yet) the panel
    // offers no command: "Modify..." would do nothing.
    void panelWithoutObject()
    {
        TRelationshipsPanel fresh(*Host);
        QVERIFY(!fresh.dxBarBtnEditRelationships->isEnabled());
        QVERIFY(!fresh.tvRelationship->isEnabled());
        QVERIFY(!fresh.dxBarBtnRelUp->isEnabled());
        QVERIFY(!fresh.dxBarBtnRelDown->isEnabled());
        Select(QStringLiteral("Track"));
        fresh.LoadRelationships();
        QVERIFY(fresh.dxBarBtnEditRelationships->isEnabled());
    }

    void panelToolBarCaptions()
    {
        TRelationshipsPanel panel(*Host);
        const auto caption = [&panel](QAction *Action) {
            auto *button = qobject_cast<QToolButton *>(panel.Toolbar->widgetForAction(Action));
            return button ? button->text() : QString();
        };
        QCOMPARE(caption(panel.dxBarBtnRelUp), QStringLiteral("Move up"));
        QCOMPARE(caption(panel.dxBarBtnRelDown), QStringLiteral("Move down"));
        QCOMPARE(caption(panel.dxBarBtnEditRelationships), QStringLiteral("Modify..."));
        QCOMPARE(panel.dxBarBtnEditRelationships->toolTip(), QStringLiteral("Modify"));
    }

    // Relationships that share one sequence (a file that kept none) are listed in
    // the project's order.
    void panelWithRepeatedSequences()
    {
        QVERIFY2(Project()->AddRelationship(QStringLiteral("Album"), QStringLiteral("Line, Item")), qPrintable(Project()->LastError));
        for (int i = 1; i <= Project()->RelationshipCount(); ++i)
            Project()->GetRelationshipByIndex(i)->setSequence(0);
        Select(QStringLiteral("Album"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 2);
        QCOMPARE(panel.Rows()[0].DetailTable, QStringLiteral("Track"));
        QCOMPARE(panel.Rows()[1].DetailTable, QStringLiteral("Line, Item"));
    }

    // The grid and its commands are for plain objects only: not for summary, crosstab
    // or dashboard reports nor custom files.
    void panelOnlyForPlainObjects_data()
    {
        QTest::addColumn<QString>("reportType");
        QTest::addColumn<bool>("editable");
        QTest::newRow("table") << QString() << true;
        QTest::newRow("summary") << "summary" << false;
        QTest::newRow("crosstab") << "crosstab" << false;
        QTest::newRow("dashboard") << "dashboard" << false;
        QTest::newRow("custom file") << "custom" << false;
        QTest::newRow("other report") << "other" << true;
    }

    void panelOnlyForPlainObjects()
    {
        QFETCH(QString, reportType);
        QFETCH(bool, editable);
        QVERIFY2(Project()->AddRelationship(QStringLiteral("Album"), QStringLiteral("Line, Item")), qPrintable(Project()->LastError));
        QString name = QStringLiteral("Track");
        if (!reportType.isEmpty()) {
            name = QStringLiteral("Sales");
            KXPTable *r = Ctx.GeneratorApp->AddReport(name, QStringLiteral("Track"));
            QVERIFY(r);
            r->setTblReportType(reportType);
        }
        Select(name);
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.tvRelationship->isEnabled(), editable);
        QCOMPARE(panel.dxBarBtnEditRelationships->isEnabled(), editable);
        if (panel.Rows().size() > 1) {
            panel.SetFocusedRow(0);
            QCOMPARE(panel.dxBarBtnRelDown->isEnabled(), editable);
            panel.SetFocusedRow(1);
            QCOMPARE(panel.dxBarBtnRelUp->isEnabled(), editable);
        } else {
            QVERIFY(!panel.dxBarBtnRelUp->isEnabled());
            QVERIFY(!panel.dxBarBtnRelDown->isEnabled());
        }
    }

    // A link picked with the mouse, then OK: the dialog closes and goes away
    // with the link still selected.
    void closesWithLinkSelected()
    {
        Project()->ClearRelationships();   // the link is drawn by hand
        auto dlg = std::make_unique<TfrmRelationships>(*Host);
        dlg->SetCaption(QStringLiteral("Track"));
        TDiagramBox *album = dlg->DropObject(QStringLiteral("Album"));
        TDiagramBox *track = dlg->DropObject(QStringLiteral("Track"));
        QVERIFY(album && track);
        track->setPos(album->pos() + QPointF(300, 150));
        TRelationshipDiagram *d = dlg->diagRelationships;
        TDiagramLink *l = d->DropField(album, 0, track, 1);
        QVERIFY(l);
        d->Scene()->clearSelection();
        QTimer::singleShot(0, dlg.get(), [&] {
            const QPointF mid = l->mapToScene(l->path().pointAtPercent(0.5));
            QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, d->mapFromScene(mid));
            if (d->SelectedLink() == l)
                QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
            else
                dlg->reject();
        });
        QVERIFY(dlg->Execute());
        QCOMPARE(d->SelectedLink(), l);
        dlg.reset();
    }

    void panelModify()
    {
        Select(QStringLiteral("Track"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        const int othersBefore = 1;   // Employee -> Employee stays untouched
        // Remove Album -> Track, add Track -> Album on a new pair.
        panel.RunDialog = [](TfrmRelationships &dlg) {
            TRelationshipDiagram *d = dlg.diagRelationships;
            TDiagramBox *album = dlg.FindTable(QStringLiteral("Album"), TItemType::itOriginal);
            TDiagramBox *track = dlg.FindTable(QStringLiteral("Track"), TItemType::itOriginal);
            if (!album || !track)
                return false;
            for (TDiagramLink *l : d->Links())
                if (l->BeginBox() == album)
                    l->setSelected(true);
            dlg.Timer1Timer();
            album->setSelected(false);
            d->DropField(track, 2, album, 0);
            return true;
        };
        panel.dxBarBtnEditRelationships->trigger();
        KXPProject *P = Project();
        QVERIFY(!P->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
        const KXPRelationship *n = P->GetRelationship(QStringLiteral("Track"), QStringLiteral("Album"));
        QVERIFY(n);
        QCOMPARE(n->MasterField(1), QStringLiteral("Disc"));
        QVERIFY(!n->FromDatabase());
        // The unchanged key-seeded one still follows its key.
        QVERIFY(P->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"))->FromDatabase());
        QVERIFY(P->GetRelationship(QStringLiteral("Employee"), QStringLiteral("Employee")));
        QCOMPARE(P->RelationshipCount(), othersBefore + 2);
        QCOMPARE(panel.Rows().size(), 2);
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    // Names differing in letter case only (PostgreSQL): the grid of the lower-case
    // twin lists its own relationship alone, and OK in the diagram keeps the field
    // it names rather than its twin.
    void panelCaseTwins()
    {
        KXPTables *tables = Ctx.GeneratorApp->Database()->Tables();
        KXPTable *twin = tables->Add(QStringLiteral("track"), KXPTableKind::Table, true);
        QVERIFY(twin);
        twin->Fields()->Add(QStringLiteral("id"));
        KXPTable *parts = tables->Add(QStringLiteral("Parts"), KXPTableKind::Table);
        QVERIFY(parts);
        parts->Fields()->Add(QStringLiteral("Code"));
        QVERIFY(parts->Fields()->Add(QStringLiteral("code"), true));
        for (const QString &n : {QStringLiteral("track"), QStringLiteral("Parts")})
            Ctx.ProjectObjects.Add(n, okTable);
        KXPRelationship *R = Project()->AddRelationship(QStringLiteral("Parts"), QStringLiteral("track"));
        QVERIFY(R && R->AddFieldPair(QStringLiteral("code"), QStringLiteral("id")));
        const int count = Project()->RelationshipCount();

        Select(QStringLiteral("track"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 1);
        QCOMPARE(panel.Rows()[0].MasterTable, QStringLiteral("Parts"));
        panel.RunDialog = [](TfrmRelationships &) { return true; };
        panel.dxBarBtnEditRelationships->trigger();
        QCOMPARE(Project()->RelationshipCount(), count);
        const KXPRelationship *kept = Project()->GetRelationship(QStringLiteral("Parts"), QStringLiteral("track"));
        QVERIFY(kept);
        QCOMPARE(kept->FieldPairCount(), 1);
        QCOMPARE(kept->MasterField(1), QStringLiteral("code"));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
        QVERIFY(Env.Dialogs.Messages.isEmpty());
    }

    // An object dragged from the list onto the diagram brings the relationships the
    // project holds between it and the boxes shown: they are not drawn again, and OK
    // stores them as they were, without a word.
    void droppedObjectBringsItsRelationships()
    {
        Select(QStringLiteral("Album"));
        TRelationshipsPanel panel(*Host);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 1);   // Album -> Track
        const int count = Project()->RelationshipCount();
        QStringList drawn;
        panel.RunDialog = [&](TfrmRelationships &dlg) {
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                return false;
            // An object related to nothing shown comes alone; one related to a shown
            // box comes with that relationship's links, a pair for each field pair.
            if (!DropFromList(dlg, QStringLiteral("Employee")) || !DropFromList(dlg, QStringLiteral("Line, Item")))
                return false;
            for (const TDiagramLink *l : dlg.diagRelationships->Links())
                drawn << l->BeginBox()->Caption() + QLatin1Char('.') + l->BeginBox()->Lines().value(l->BeginLine()) + QStringLiteral(" - ")
                             + l->EndBox()->Caption() + QLatin1Char('.') + l->EndBox()->Lines().value(l->EndLine());
            return true;
        };
        QTest::mouseClick(panel.Toolbar->widgetForAction(panel.dxBarBtnEditRelationships), Qt::LeftButton);
        QCOMPARE(drawn, (QStringList{QStringLiteral("Album.AlbumId - Track.AlbumId"), QStringLiteral("Track.TrackId - Line, Item.Track"),
                                     QStringLiteral("Track.Disc - Line, Item.Disc")}));
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
        QCOMPARE(Project()->RelationshipCount(), count);
        const KXPRelationship *kept = Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"));
        QVERIFY(kept);
        QCOMPARE(kept->FieldPairCount(), 2);
        QCOMPARE(kept->DetailField(1), QStringLiteral("Track"));
        QVERIFY(kept->FromDatabase());
        // The grid keeps to the table's own.
        QCOMPARE(panel.Rows().size(), 1);
        QCOMPARE(panel.Rows()[0].DetailTable, QStringLiteral("Track"));
    }

    // A link deleted, then its box deleted and its object dragged in again: the box
    // comes back without that link (only links still in the dialog's working set
    // are drawn again), and OK stores the relationship as deleted. A box deleted
    // alone and dragged in again brings its links back.
    void deletedLinkStaysDeletedWhenItsBoxComesBack()
    {
        Select(QStringLiteral("Track"));
        TRelationshipsPanel panel(*Host);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 2);   // Album -> Track, Track -> Line, Item
        QStringList afterAlbum, afterLine;
        panel.RunDialog = [&](TfrmRelationships &dlg) {
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                return false;
            TRelationshipDiagram *d = dlg.diagRelationships;
            const auto linkTo = [d](const QString &Caption) -> TDiagramLink * {
                for (TDiagramLink *l : d->Links())
                    if (l->BeginBox()->Caption() == Caption || l->EndBox()->Caption() == Caption)
                        return l;
                return nullptr;
            };
            const auto boxPoint = [d](const QString &Caption) {
                for (const TDiagramBox *b : d->Boxes())
                    if (b->Caption() == Caption)
                        return LinePoint(d, b, -1);
                return QPoint();
            };
            // Album -> Track: the link deleted, then Album's box, then Album dragged in again.
            TDiagramLink *album = linkTo(QStringLiteral("Album"));
            if (!album || !ClickAndDelete(dlg, LinkPoint(d, album)) || linkTo(QStringLiteral("Album")))
                return false;
            if (!ClickAndDelete(dlg, boxPoint(QStringLiteral("Album"))) || !DropFromList(dlg, QStringLiteral("Album")))
                return false;
            afterAlbum = LinkTexts(d);
            // Line, Item: its box deleted alone, then dragged in again.
            if (!ClickAndDelete(dlg, boxPoint(QStringLiteral("Line, Item"))) || !DropFromList(dlg, QStringLiteral("Line, Item")))
                return false;
            afterLine = LinkTexts(d);
            return true;
        };
        QTest::mouseClick(panel.Toolbar->widgetForAction(panel.dxBarBtnEditRelationships), Qt::LeftButton);
        QCOMPARE(afterAlbum, (QStringList{QStringLiteral("Track.TrackId - Line, Item.Track"), QStringLiteral("Track.Disc - Line, Item.Disc")}));
        QCOMPARE(afterLine, afterAlbum);
        QVERIFY(!Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
        const KXPRelationship *kept = Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item"));
        QVERIFY(kept);
        QCOMPARE(kept->FieldPairCount(), 2);
        QCOMPARE(panel.Rows().size(), 1);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
    }

    // A relationship the project refuses is reported and the grid shows the project.
    void panelModifyRefused()
    {
        Select(QStringLiteral("Album"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 1);
        panel.RunDialog = [](TfrmRelationships &dlg) {
            TDiagramBox *album = dlg.FindTable(QStringLiteral("Album"), TItemType::itOriginal);
            TDiagramBox *ghost = dlg.DropObject(QStringLiteral("Ghost"));
            return album && ghost && dlg.diagRelationships->DropField(album, 0, ghost, 0) == nullptr;
        };
        // Ghost has no fields: nothing can be drawn to it, the dialog says no.
        panel.dxBarBtnEditRelationships->trigger();
        QCOMPARE(panel.Rows().size(), 1);

        // A drawn relationship to an object the database does not hold.
        Ctx.GeneratorApp->Database()->Tables()->Add(QStringLiteral("Ghost"), KXPTableKind::Table)->Fields()->Add(QStringLiteral("g"));
        panel.RunDialog = [this](TfrmRelationships &dlg) {
            TDiagramBox *album = dlg.FindTable(QStringLiteral("Album"), TItemType::itOriginal);
            TDiagramBox *ghost = dlg.DropObject(QStringLiteral("Ghost"));
            // The object disappears from the database while the dialog is open.
            Ctx.GeneratorApp->Database()->Tables()->Remove(QStringLiteral("Ghost"));
            return album && ghost && dlg.diagRelationships->DropField(album, 0, ghost, 0) != nullptr;
        };
        panel.dxBarBtnEditRelationships->trigger();
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        QVERIFY2(Env.Dialogs.Messages.first().Text.contains(QStringLiteral("Album - Ghost: \"Ghost\" does not exist.")),
                 qPrintable(Env.Dialogs.Messages.first().Text));
        QCOMPARE(panel.Rows().size(), 1);
        QCOMPARE(panel.Rows()[0].DetailTable, QStringLiteral("Track"));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
    }

    // A link deleted in the diagram stays deleted when the table's duplicate box is
    // dragged in: the box brings only the relationships it is an end of (here
    // none), not those of the table's other box again.
    void deletedLinkStaysDeletedWhenTwinDropped()
    {
        Select(QStringLiteral("Track"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 2);   // Album -> Track, Track -> Line, Item
        QStringList afterDrop;
        panel.RunDialog = [&](TfrmRelationships &dlg) {
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                return false;
            TRelationshipDiagram *d = dlg.diagRelationships;
            TDiagramBox *album = dlg.FindTable(QStringLiteral("Album"), TItemType::itOriginal);
            TDiagramBox *track = dlg.FindTable(QStringLiteral("Track"), TItemType::itOriginal);
            TDiagramBox *lines = dlg.FindTable(QStringLiteral("Line, Item"), TItemType::itOriginal);
            if (!album || !track || !lines)
                return false;
            album->setPos(20, 20);
            track->setPos(300, 120);
            lines->setPos(560, 20);
            const TDiagramLink *albumTrack = nullptr;
            for (const TDiagramLink *l : d->Links())
                if (l->BeginBox() == album)
                    albumTrack = l;
            if (!albumTrack || !ClickAndDelete(dlg, LinkPoint(d, albumTrack)))
                return false;
            if (!DropFromList(dlg, QStringLiteral("Track")) || !dlg.FindTable(QStringLiteral("Track"), TItemType::itDuplicate))
                return false;
            afterDrop = LinkTexts(d);
            return true;
        };
        QTest::mouseClick(panel.Toolbar->widgetForAction(panel.dxBarBtnEditRelationships), Qt::LeftButton);
        QCOMPARE(afterDrop, (QStringList{QStringLiteral("Track.TrackId - Line, Item.Track"), QStringLiteral("Track.Disc - Line, Item.Disc")}));
        QVERIFY(!Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item")));
        QCOMPARE(panel.Rows().size(), 1);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
    }

    // Two objects have one relationship: a field pair drawn with the mouse between
    // another object and the table's duplicate box, while the pair is linked through
    // the table's original box already (or the other way round), is refused at once
    // with a word, and OK stores the one relationship whole.
    void linkOnTwinBoxRefusedWhileDrawing_data()
    {
        QTest::addColumn<bool>("fromTable");   // the table is the master, else the detail
        QTest::newRow("to the table's two boxes") << false;
        QTest::newRow("from the table's two boxes") << true;
    }

    void linkOnTwinBoxRefusedWhileDrawing()
    {
        QFETCH(bool, fromTable);
        Select(QStringLiteral("Employee"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 1);   // Employee -> Employee
        QStringList drawn, afterRefusal;
        QStringList said;
        panel.RunDialog = [&](TfrmRelationships &dlg) {
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                return false;
            TRelationshipDiagram *d = dlg.diagRelationships;
            TDiagramBox *employee = dlg.FindTable(QStringLiteral("Employee"), TItemType::itOriginal);
            TDiagramBox *twin = dlg.FindTable(QStringLiteral("Employee"), TItemType::itDuplicate);
            if (!employee || !twin || !DropFromList(dlg, QStringLiteral("Album")))
                return false;
            TDiagramBox *album = dlg.FindTable(QStringLiteral("Album"), TItemType::itOriginal);
            employee->setPos(20, 20);
            twin->setPos(20, 260);
            album->setPos(380, 120);
            // A field pair between a box of the table and Album, in the row's direction.
            const auto pair = [&](const TDiagramBox *Box, int Line) {
                if (fromTable)
                    DragField(d, Box, Line, album, Line);
                else
                    DragField(d, album, Line, Box, Line);
            };
            // The first pair on the original box is drawn.
            pair(employee, 0);
            drawn = LinkTexts(d);
            // The second on the duplicate box is not: the user is told at once.
            pair(twin, 1);
            if (!QTest::qWaitFor([&] { return !Env.Dialogs.Messages.isEmpty(); }, 2000))
                return false;
            said = Env.Dialogs.Texts();
            afterRefusal = LinkTexts(d);
            // On the original box it joins the first.
            pair(employee, 1);
            return true;
        };
        QTest::mouseClick(panel.Toolbar->widgetForAction(panel.dxBarBtnEditRelationships), Qt::LeftButton);
        const QString self = QStringLiteral("Employee.EmployeeId - Employee.Reports \"To\" [d]");
        const QString first = fromTable ? QStringLiteral("Employee.EmployeeId - Album.AlbumId") : QStringLiteral("Album.AlbumId - Employee.EmployeeId");
        QCOMPARE(drawn, (QStringList{self, first}));
        QCOMPARE(afterRefusal, drawn);
        QCOMPARE(said, QStringList{fromTable ? QStringLiteral("\"Employee\" and \"Album\" are related through the other box of \"Employee\" already. "
                                                              "Two objects have one relationship: draw this field pair on that box.")
                                             : QStringLiteral("\"Album\" and \"Employee\" are related through the other box of \"Employee\" already. "
                                                              "Two objects have one relationship: draw this field pair on that box.")});
        QCOMPARE(Env.Dialogs.Messages.first().Type, TMsgDlgType::mtWarning);
        // Nothing refused on OK: the relationship has both pairs.
        QCOMPARE(Env.Dialogs.Messages.size(), 1);
        const KXPRelationship *r = fromTable ? Project()->GetRelationship(QStringLiteral("Employee"), QStringLiteral("Album"))
                                             : Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Employee"));
        QVERIFY(r);
        QCOMPARE(r->FieldPairCount(), 2);
        QCOMPARE(r->MasterField(2), fromTable ? QStringLiteral("Reports \"To\"") : QStringLiteral("Title"));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Employee"), QStringLiteral("Employee")));
        QCOMPARE(panel.Rows().size(), 2);
    }

    // A relationship of two other objects that the diagram shows (brought by an
    // object dragged in) and the user removes, link by link or with its box, is
    // gone from the project after OK; one the diagram never showed stays, also one
    // brought in that it could not draw (its field is no line of the box).
    void removedLinkOfOtherObjectsLeavesProject_data()
    {
        QTest::addColumn<bool>("byBox");
        QTest::newRow("its links deleted") << false;
        QTest::newRow("its box deleted") << true;
    }

    void removedLinkOfOtherObjectsLeavesProject()
    {
        QFETCH(bool, byBox);
        KXPRelationship *undrawable = Project()->AddRelationship(QStringLiteral("Line, Item"), QStringLiteral("Track"));
        QVERIFY(undrawable && undrawable->AddFieldPair(QStringLiteral("Gone"), QStringLiteral("TrackId")));
        Select(QStringLiteral("Album"));
        TRelationshipsPanel panel(*Host);
        panel.LoadRelationships();
        QCOMPARE(panel.Rows().size(), 1);   // Album -> Track
        const int count = Project()->RelationshipCount();
        QStringList shown, left;
        panel.RunDialog = [&](TfrmRelationships &dlg) {
            dlg.show();
            if (!QTest::qWaitForWindowExposed(&dlg))
                return false;
            TRelationshipDiagram *d = dlg.diagRelationships;
            if (!DropFromList(dlg, QStringLiteral("Line, Item")))
                return false;
            TDiagramBox *album = dlg.FindTable(QStringLiteral("Album"), TItemType::itOriginal);
            TDiagramBox *track = dlg.FindTable(QStringLiteral("Track"), TItemType::itOriginal);
            TDiagramBox *lines = dlg.FindTable(QStringLiteral("Line, Item"), TItemType::itOriginal);
            album->setPos(20, 20);
            track->setPos(260, 20);
            lines->setPos(520, 220);
            shown = LinkTexts(d);
            if (byBox) {
                if (!ClickAndDelete(dlg, LinePoint(d, lines, -1)))
                    return false;
            } else {
                while (d->Links().size() > 1)
                    if (!ClickAndDelete(dlg, LinkPoint(d, d->Links().last())))
                        return false;
            }
            left = LinkTexts(d);
            return true;
        };
        QTest::mouseClick(panel.Toolbar->widgetForAction(panel.dxBarBtnEditRelationships), Qt::LeftButton);
        QCOMPARE(shown, (QStringList{QStringLiteral("Album.AlbumId - Track.AlbumId"), QStringLiteral("Track.TrackId - Line, Item.Track"),
                                     QStringLiteral("Track.Disc - Line, Item.Disc")}));
        QCOMPARE(left, QStringList{QStringLiteral("Album.AlbumId - Track.AlbumId")});
        QVERIFY(!Project()->GetRelationship(QStringLiteral("Track"), QStringLiteral("Line, Item")));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Album"), QStringLiteral("Track")));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Employee"), QStringLiteral("Employee")));
        QVERIFY(Project()->GetRelationship(QStringLiteral("Line, Item"), QStringLiteral("Track")));
        QCOMPARE(Project()->RelationshipCount(), count - 1);
        QVERIFY2(Env.Dialogs.Messages.isEmpty(), qPrintable(Env.Dialogs.Texts().join(QLatin1Char('\n'))));
    }
};

VBX_TEST_MAIN(TestRelationshipsUi)
#include "tst_relationships_ui.moc"
