/*
 * Shows objects as boxes with field lines, joins them by links, and turns mouse drags between
 * field lines into new links. The view's lists, the caption index and each box's Links hold plain
 * pointers to the same scene items, so an item has to leave through RemoveLink or RemoveBox, which
 * clear those entries before deleting it. A box that moves tells its links to recompute their
 * curves and widens the scene. A press on a field line sets FDragBox, which steers the following
 * move and release events to link drawing instead of the base view. Changed is emitted for added
 * and removed items and for a new selection alike.
 */
#include "relations/RelationshipDiagram.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace {
// Painting, hit testing, anchors and the box height all count rows with these two heights, so they
// agree only while they share them. A box of three lines is 22 + 3 * 18 + 2 = 78 high.
constexpr qreal LineHeight = 18;
constexpr qreal CaptionHeight = 22;
// The room kept around the boxes: the scene's start, the gaps between placed
// boxes, and the edge beyond the farthest one.
constexpr qreal Margin = 20;
// The steps are minimums: AddBox goes further when a box needs more room. A box 320 wide moves the
// next one by 340, while one of 200 keeps the step of 240.
constexpr qreal ColumnStep = 240;
constexpr qreal RowStep = 220;
}

// ---------------------------------------------------------------- boxes

TDiagramBox::TDiagramBox(const QString &Caption, const QStringList &Lines, TItemType Type,
                         const std::function<qreal(const QString &)> &TextWidth)
    : FCaption(Caption), FLines(Lines), FType(Type)
{
    // Without ItemSendsGeometryChanges Qt would not report moves to itemChange, and the links
    // would stay behind when the box is dragged.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    qreal w = TextWidth(Caption) + 24;
    for (const QString &l : Lines)
        w = std::max<qreal>(w, TextWidth(l) + 28);
    // The widest text decides within limits: a line measuring 400 asks for 428 and gets 320, and a
    // box of short names still gets 120.
    FWidth = std::clamp<qreal>(w, 120, 320);
    setZValue(1);
}

// The exact pass runs over the whole list before the tolerant one. With lines "ID" and "id",
// asking for "id" gives 1, and asking for "Id" gives 0, the first match without regard to case.
int TDiagramBox::LineOf(const QString &Field) const
{
    // The field's own spelling first: beside a twin differing in letter case
    // only, the other one is a different column.
    if (const qsizetype i = FLines.indexOf(Field); i >= 0)
        return int(i);
    for (int i = 0; i < FLines.size(); ++i)
        if (FLines[i].compare(Field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TDiagramBox::LineAt(const QPointF &ScenePos) const
{
    const QPointF p = mapFromScene(ScenePos);
    if (p.x() < 0 || p.x() > FWidth || p.y() < CaptionHeight)
        return -1;
    const int i = int((p.y() - CaptionHeight) / LineHeight);
    // The box is 2 points higher than its lines, and an empty box keeps one blank row; a point
    // there yields an index past the list and counts as no line.
    return i < FLines.size() ? i : -1;
}

QPointF TDiagramBox::Anchor(int Index, const QPointF &Towards) const
{
    const qreal y = CaptionHeight + LineHeight * Index + LineHeight / 2;
    const QPointF left = mapToScene(QPointF(0, y)), right = mapToScene(QPointF(FWidth, y));
    return Towards.x() < (left.x() + right.x()) / 2 ? left : right;
}

void TDiagramBox::SetSelectedLine(int Index)
{
    FSelectedLine = Index;
    update();
}

QRectF TDiagramBox::boundingRect() const
{
    return QRectF(0, 0, FWidth, CaptionHeight + LineHeight * std::max<qsizetype>(FLines.size(), 1) + 2);
}

void TDiagramBox::paint(QPainter *P, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = boundingRect();
    const QPalette pal = QApplication::palette();
    P->setPen(QPen(isSelected() ? pal.color(QPalette::Highlight) : QColor(90, 90, 90), isSelected() ? 2 : 1));
    P->setBrush(pal.color(QPalette::Base));
    P->drawRect(r);
    const QRectF cap(0, 0, FWidth, CaptionHeight);
    P->fillRect(cap.adjusted(1, 1, 0, 0), FType == TItemType::itDuplicate ? QColor(214, 222, 236) : QColor(196, 214, 240));
    P->drawLine(cap.bottomLeft(), cap.bottomRight());
    QFont bold = P->font();
    bold.setBold(true);
    P->setFont(bold);
    P->setPen(pal.color(QPalette::Text));
    P->drawText(cap.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetrics(bold).elidedText(FCaption, Qt::ElideRight, int(FWidth - 12)));
    bold.setBold(false);
    P->setFont(bold);
    for (int i = 0; i < FLines.size(); ++i) {
        const QRectF line(0, CaptionHeight + i * LineHeight, FWidth, LineHeight);
        if (i == FSelectedLine)
            P->fillRect(line.adjusted(1, 0, -1, 0), pal.color(QPalette::Highlight).lighter(170));
        P->drawText(line.adjusted(8, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, FLines[i]);
    }
}

// The scene rectangle only grows here, as it is united with the box and its margin. A box 200 wide
// at x = 1100 takes the right edge from 1200 to 1320. A box not yet in a scene is left alone.
void TDiagramBox::WidenScene()
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    const QRectF r = sceneBoundingRect().adjusted(-Margin, -Margin, Margin, Margin);
    if (!s->sceneRect().contains(r))
        s->setSceneRect(s->sceneRect().united(r));
}

QVariant TDiagramBox::itemChange(GraphicsItemChange Change, const QVariant &Value)
{
    // This notice comes after the new position has been applied, so the anchors the links ask for
    // are already the new ones.
    if (Change == ItemPositionHasChanged) {
        for (TDiagramLink *l : Links)
            l->UpdatePath();
        WidenScene();
    }
    return QGraphicsItem::itemChange(Change, Value);
}

// ---------------------------------------------------------------- links

namespace {

// UpdatePath measures the marks and paint draws them with this one font; a different font in
// either would let a mark leave the rectangle reserved for it.
QFont EndMarkFont()
{
    QFont f = QApplication::font();
    f.setBold(true);
    return f;
}

QString EndMarkText(bool Begin)
{
    return Begin ? QStringLiteral("1") : QString(QChar(0x221E));
}

} // namespace

// Both boxes must exist, since UpdatePath reads them at once. The link is not movable and stays at
// the origin, so scene coordinates serve as its own.
TDiagramLink::TDiagramLink(TDiagramBox *Begin, int BeginLine, TDiagramBox *End, int EndLine)
    : FBegin(Begin), FEnd(End), FBeginLine(BeginLine), FEndLine(EndLine)
{
    setFlags(ItemIsSelectable);
    setZValue(0);
    UpdatePath();
}

void TDiagramLink::UpdatePath()
{
    const QPointF bc = FBegin->sceneBoundingRect().center(), ec = FEnd->sceneBoundingRect().center();
    FFrom = FBegin->Anchor(FBeginLine, ec);
    FTo = FEnd->Anchor(FEndLine, bc);
    QPainterPath path(FFrom);
    // The sign tells which edge the anchor is on, so that the curve leaves each box outwards. From
    // a left edge at x = 100 the control point lies at 100 - 48 = 52.
    const qreal dx = FFrom.x() <= bc.x() ? -24 : 24, ex = FTo.x() <= ec.x() ? -24 : 24;
    path.cubicTo(FFrom + QPointF(dx * 2, 0), FTo + QPointF(ex * 2, 0), FTo);
    // Each mark stands on a baseline 4 points above its end, to the outer side of its box.
    const QFontMetricsF m(EndMarkFont());
    const auto mark = [&m](const QPointF &At, bool Begin) {
        return QRectF(At.x(), At.y() - m.ascent(), m.horizontalAdvance(EndMarkText(Begin)), m.height());
    };
    // The marks are part of boundingRect, and setPath knows nothing of them, so the scene has to
    // be told before they change.
    prepareGeometryChange();
    FBeginMark = mark(FFrom + QPointF(FFrom.x() <= bc.x() ? -14 : 6, -4), true);
    FEndMark = mark(FTo + QPointF(FTo.x() <= ec.x() ? -16 : 4, -4), false);
    setPath(path);
}

QRectF TDiagramLink::boundingRect() const
{
    return QGraphicsPathItem::boundingRect().united(EndMarkRect(true)).united(EndMarkRect(false));
}

void TDiagramLink::paint(QPainter *P, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor c = isSelected() ? QApplication::palette().color(QPalette::Highlight) : QColor(60, 60, 60);
    P->setPen(QPen(c, isSelected() ? 2.5 : 1.5));
    P->setBrush(Qt::NoBrush);
    P->drawPath(path());
    P->setFont(EndMarkFont());
    for (const bool begin : {true, false}) {
        const QRectF r = EndMarkRect(begin);
        // drawText wants a baseline, while the rectangle was stored from its top; adding the
        // ascent undoes the subtraction made in UpdatePath.
        P->drawText(QPointF(r.left(), r.top() + QFontMetricsF(P->font()).ascent()), EndMarkText(begin));
    }
}


// ---------------------------------------------------------------- view

TRelationshipDiagram::TRelationshipDiagram(QWidget *Parent) : QGraphicsView(Parent), FScene(new QGraphicsScene(this))
{
    setScene(FScene);
    setAcceptDrops(true);
    setRenderHint(QPainter::Antialiasing);
    setDragMode(QGraphicsView::NoDrag);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With a rectangle set explicitly, the scene no longer grows by itself to fit its items;
    // WidenScene does that.
    FScene->setSceneRect(0, 0, 1200, 800);
    ResetPlacement();
    connect(FScene, &QGraphicsScene::selectionChanged, this, &TRelationshipDiagram::Changed);
}

TRelationshipDiagram::~TRelationshipDiagram()
{
    // The scene empties itself after the view is gone: a selected box or link it
    // drops then must not tell the dialog, whose buttons may be gone already.
    disconnect(FScene, nullptr, this, nullptr);
}

TDiagramBox *TRelationshipDiagram::AddBox(const QString &Caption, const QStringList &Lines, TItemType Type)
{
    auto *b = new TDiagramBox(Caption, Lines, Type, [this](const QString &Text) { return TextWidth(Text); });
    // Side by side in rows of three; a wide box pushes its neighbour to the right
    // and a tall one the next row down, so no box hides the fields of another.
    if (FInRow == 3) {
        // A row starts 220 below the last one or 40 below its lowest box, whichever is further. A
        // box of 20 lines at y = 20 ends at 404, so the next row starts at 444 rather than 240.
        FRowTop = std::max(FRowTop + RowStep, FRowBottom + 2 * Margin);
        FNextX = Margin;
        FInRow = 0;
    }
    const QRectF r = b->boundingRect();
    b->setPos(FNextX, FRowTop);
    FNextX += std::max(ColumnStep, r.width() + Margin);
    FRowBottom = std::max(FRowBottom, FRowTop + r.height());
    ++FInRow;
    FScene->addItem(b);
    // The position was set before the box had a scene, so the move could not widen anything; it is
    // done here.
    b->WidenScene();
    FBoxes << b;
    FByCaption[Caption] << b;
    emit Changed();
    return b;
}

TDiagramBox *TRelationshipDiagram::FindBox(const QString &Caption, TItemType Type) const
{
    for (TDiagramBox *b : FByCaption.value(Caption))
        if (b->ItemType() == Type)
            return b;
    return nullptr;
}

// Nothing is checked here, neither null boxes nor repeated pairs; DropField makes those checks for
// links drawn by hand.
TDiagramLink *TRelationshipDiagram::AddLinkItem(TDiagramBox *Begin, int BeginLine, TDiagramBox *End, int EndLine)
{
    auto *l = new TDiagramLink(Begin, BeginLine, End, EndLine);
    FScene->addItem(l);
    FLinks << l;
    Begin->Links << l;
    // A link from a box to itself is listed once, so a move recomputes it once.
    if (End != Begin)
        End->Links << l;
    emit Changed();
    return l;
}

TDiagramLink *TRelationshipDiagram::FindLink(const TDiagramBox *Begin, int BeginLine, const TDiagramBox *End, int EndLine) const
{
    if (!Begin)
        return nullptr;
    // Links also holds the links that end at this box, hence the test of BeginBox: the same two
    // lines joined the other way round do not match.
    for (TDiagramLink *l : Begin->Links)
        if (l->BeginBox() == Begin && l->BeginLine() == BeginLine && l->EndBox() == End && l->EndLine() == EndLine)
            return l;
    return nullptr;
}

void TRelationshipDiagram::RemoveLink(TDiagramLink *Link)
{
    // Taking the pointer out of the list doubles as the test that the link belongs here; an
    // unknown one is ignored without being read.
    if (!Link || !FLinks.removeOne(Link))
        return;
    Link->BeginBox()->Links.removeOne(Link);
    Link->EndBox()->Links.removeOne(Link);
    // The scene gives up ownership on removal, so the delete is ours. Removing a selected link can
    // emit Changed at once, and by then the lists no longer contain it.
    FScene->removeItem(Link);
    delete Link;
    emit Changed();
}

void TRelationshipDiagram::RemoveBox(TDiagramBox *Box)
{
    if (!Box || !FBoxes.contains(Box))
        return;
    // A copy is walked because RemoveLink takes each link out of Box->Links during the loop.
    const QList<TDiagramLink *> links = Box->Links;
    for (qsizetype i = links.size() - 1; i >= 0; --i)
        RemoveLink(links[i]);
    FBoxes.removeOne(Box);
    if (auto it = FByCaption.find(Box->Caption()); it != FByCaption.end()) {
        it->removeOne(Box);
        if (it->isEmpty())
            FByCaption.erase(it);
    }
    FScene->removeItem(Box);
    delete Box;
    // An emptied diagram fills again from its top left corner.
    if (FBoxes.isEmpty())
        ResetPlacement();
    emit Changed();
}

void TRelationshipDiagram::Clear()
{
    // RemoveBox shortens FBoxes each time, which ends the loop, and takes the links along. The
    // last box also resets the placement.
    while (!FBoxes.isEmpty())
        RemoveBox(FBoxes.last());
}

void TRelationshipDiagram::ResetPlacement()
{
    FNextX = Margin;
    FRowTop = Margin;
    FRowBottom = Margin;
    FInRow = 0;
}

qreal TRelationshipDiagram::TextWidth(const QString &Text)
{
    const QFont font = QApplication::font();
    // Cached widths hold for one font only, so a changed application font empties the cache. Boxes
    // already built keep their width.
    if (font != FWidthFont) {
        FTextWidths.clear();
        FWidthFont = font;
    }
    auto it = FTextWidths.constFind(Text);
    if (it == FTextWidths.constEnd())
        it = FTextWidths.insert(Text, QFontMetrics(font).horizontalAdvance(Text));
    return *it;
}

// The scene keeps its selection apart: asking it costs the selection's size, not
// the diagram's. With several items selected, the first in the order they were added.
namespace {
template <class T> T *FirstSelected(const QGraphicsScene &Scene, const QList<T *> &Items)
{
    const QList<QGraphicsItem *> selected = Scene.selectedItems();
    // A single selected item of the other kind gives nullptr through the cast, so a selected link
    // is not reported as a box.
    if (selected.size() == 1)
        return dynamic_cast<T *>(selected.first());
    T *found = nullptr;
    qsizetype at = -1;
    for (QGraphicsItem *i : selected)
        if (T *t = dynamic_cast<T *>(i)) {
            const qsizetype place = Items.indexOf(t);
            if (place >= 0 && (at < 0 || place < at)) {
                found = t;
                at = place;
            }
        }
    return found;
}
} // namespace

TDiagramBox *TRelationshipDiagram::SelectedBox() const
{
    return FirstSelected(*FScene, FBoxes);
}

TDiagramLink *TRelationshipDiagram::SelectedLink() const
{
    return FirstSelected(*FScene, FLinks);
}

// Direction counts: only links beginning at a box with From's caption are seen. If the duplicate
// of A is linked to B, asking for the original of A and B returns that link; a link joining From
// and To themselves is passed over.
TDiagramLink *TRelationshipDiagram::LinkOfPairElsewhere(const TDiagramBox *From, const TDiagramBox *To) const
{
    if (!From || !To)
        return nullptr;
    // Only a table with a duplicate box has another box of its caption.
    for (const TDiagramBox *f : FByCaption.value(From->Caption()))
        for (TDiagramLink *l : f->Links)
            if (l->BeginBox() == f && l->EndBox()->Caption() == To->Caption() && (f != From || l->EndBox() != To))
                return l;
    return nullptr;
}

bool TRelationshipDiagram::CanDropField(const TDiagramBox *From, const TDiagramBox *To) const
{
    if (!From || !To || From == To || From->Caption() == To->Caption() || LinkOfPairElsewhere(From, To))
        return false;
    for (const TDiagramLink *l : From->Links)
        if (l->BeginBox() == From && l->EndBox() == To
            && (l->BeginStyle() != TLinkEnd::One || l->EndStyle() != TLinkEnd::Infinity))
            return false;
    return true;
}

TDiagramLink *TRelationshipDiagram::DropField(TDiagramBox *From, int FromLine, TDiagramBox *To, int ToLine)
{
    // CanDropField comes first because it rejects null boxes, which the range tests after it would
    // read.
    if (!CanDropField(From, To) || FromLine < 0 || FromLine >= From->Lines().size() || ToLine < 0
        || ToLine >= To->Lines().size())
        return nullptr;
    // The same field pair twice would make the relationship list it twice.
    if (FindLink(From, FromLine, To, ToLine))
        return nullptr;
    return AddLinkItem(From, FromLine, To, ToLine);
}

TDiagramBox *TRelationshipDiagram::BoxAt(const QPointF &ScenePos) const
{
    // The scene lists items topmost first, so the upper of two overlapping boxes wins. Links and
    // the rubber line under the pointer match no box and are skipped.
    for (QGraphicsItem *i : FScene->items(ScenePos))
        for (TDiagramBox *b : FBoxes)
            if (b == i)
                return b;
    return nullptr;
}

void TRelationshipDiagram::mousePressEvent(QMouseEvent *Event)
{
    const QPointF p = mapToScene(Event->position().toPoint());
    // Other buttons count as hitting no box, so they clear the marked line in every box and go on
    // to the base view.
    TDiagramBox *b = Event->button() == Qt::LeftButton ? BoxAt(p) : nullptr;
    const int line = b ? b->LineAt(p) : -1;
    for (TDiagramBox *x : FBoxes)
        if (x != b)
            x->SetSelectedLine(-1);
    if (b && line >= 0) {
        // A field line starts a link; the box is selected without moving.
        FScene->clearSelection();
        b->setSelected(true);
        b->SetSelectedLine(line);
        FDragBox = b;
        FDragLine = line;
        // The base view is not called, so Qt starts no move. A press on the caption does reach it
        // and drags the box.
        Event->accept();
        return;
    }
    if (b)
        b->SetSelectedLine(-1);
    QGraphicsView::mousePressEvent(Event);
}

void TRelationshipDiagram::mouseMoveEvent(QMouseEvent *Event)
{
    if (!FDragBox) {
        QGraphicsView::mouseMoveEvent(Event);
        return;
    }
    const QPointF p = mapToScene(Event->position().toPoint());
    const QPointF from = FDragBox->Anchor(FDragLine, p);
    // The rubber line is made on the first move, so a plain click on a field creates none.
    if (!FRubber) {
        FRubber = FScene->addLine(QLineF(from, p), QPen(Qt::DashLine));
        FRubber->setZValue(2);
    }
    FRubber->setLine(QLineF(from, p));
    TDiagramBox *over = BoxAt(p);
    const bool ok = over && over != FDragBox && over->LineAt(p) >= 0 && CanDropField(FDragBox, over);
    viewport()->setCursor(ok ? Qt::DragLinkCursor : (over && over != FDragBox ? Qt::ForbiddenCursor : Qt::ArrowCursor));
}

void TRelationshipDiagram::mouseReleaseEvent(QMouseEvent *Event)
{
    if (!FDragBox) {
        QGraphicsView::mouseReleaseEvent(Event);
        return;
    }
    const QPointF p = mapToScene(Event->position().toPoint());
    // After a click without movement this is null, and deleting it does nothing; otherwise the
    // item's destructor takes it out of the scene.
    delete FRubber;
    FRubber = nullptr;
    viewport()->unsetCursor();
    TDiagramBox *over = BoxAt(p);
    TDiagramBox *from = FDragBox;
    TDiagramLink *elsewhere = nullptr;
    if (over && over != FDragBox && over->LineAt(p) >= 0) {
        // Asked before the drop, because DropField returns the same nullptr for every refusal and
        // this one has to be reported.
        elsewhere = LinkOfPairElsewhere(FDragBox, over);
        if (!elsewhere)
            DropField(FDragBox, FDragLine, over, over->LineAt(p));
    }
    // The drag ends before the signal goes out, so a slot that runs its own event loop does not
    // find it still going on.
    FDragBox = nullptr;
    FDragLine = -1;
    // The third name is the object whose other box holds the link: the master's if the link starts
    // at another box than the one dragged from, else the detail's.
    if (elsewhere)
        emit FieldDropRefused(from->Caption(), over->Caption(), elsewhere->BeginBox() != from ? from->Caption() : over->Caption());
}

// An empty result stands for no object, and the three drag handlers refuse it.
QString TRelationshipDiagram::DraggedObject(const QMimeData *Data) const
{
    return Data && Data->hasFormat(QString::fromLatin1(ObjectMimeType))
        ? QString::fromUtf8(Data->data(QString::fromLatin1(ObjectMimeType)))
        : QString();
}

void TRelationshipDiagram::dragEnterEvent(QDragEnterEvent *Event)
{
    const QString name = DraggedObject(Event->mimeData());
    if (!name.isEmpty() && AcceptObject && AcceptObject(name))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

// The answer is asked for again on each move, since the base view would hand the event to the
// scene's items instead.
void TRelationshipDiagram::dragMoveEvent(QDragMoveEvent *Event)
{
    const QString name = DraggedObject(Event->mimeData());
    if (!name.isEmpty() && AcceptObject && AcceptObject(name))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TRelationshipDiagram::dropEvent(QDropEvent *Event)
{
    const QString name = DraggedObject(Event->mimeData());
    if (name.isEmpty() || !AcceptObject || !AcceptObject(name)) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    if (DropObject)
        DropObject(name, mapToScene(Event->position().toPoint()));
}

void TRelationshipDiagram::contextMenuEvent(QContextMenuEvent *Event)
{
    const QPointF p = mapToScene(Event->pos());
    // The item under the pointer becomes the only selection before the signal, so a menu can act
    // on SelectedBox or SelectedLink. Over empty space this handler leaves the selection as it is.
    if (QGraphicsItem *i = FScene->itemAt(p, transform())) {
        FScene->clearSelection();
        i->setSelected(true);
    }
    emit ContextMenuAt(Event->globalPos());
}
