/*
 * Keeps one SELECT statement, held as a parsed structure, in step with an object tree, a diagram
 * of table boxes joined by links, and a grid of its columns. A statement set from outside is
 * spread over the boxes, links and rows, and its conditions are shared out among the columns as
 * criteria. An edit in one of the parts changes the statement first; the parts that depend on it
 * are then redrawn from it and a signal tells the user changed it. Tables go by their position, 0
 * for FROM and n for the n-th join, so removing one renumbers those after it and the boxes are
 * made anew. Handlers of boxes and links that may lead to their own deletion hand the work to a
 * zero timer. Programmatic filling of the grid runs under a flag that keeps it from being taken
 * for an edit.
 */
#include "database/QueryBuilderView.h"
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGraphicsObject>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

using namespace SelectSql;

namespace {

// The drag format shared by the object list and the diagram: its data is the object's name in
// UTF-8. The diagram takes drags that carry this format and leaves others alone.
const QString ObjectMime = QStringLiteral("application/x-velobrix-object");
// The box geometry in scene units. Painting, hit testing, link anchors, slot layout and the size
// hint all compute from these constants, so a row drawn at one height is also clicked and linked
// at that height.
constexpr qreal BoxWidth = 170;
constexpr qreal TitleHeight = 22;
constexpr qreal RowHeight = 18;
constexpr qreal CheckSize = 11;
constexpr qreal DiagramGap = 40;

// One identifier of a condition: quoted in any of the dialects' ways, or plain.
const QString IdentPattern = QStringLiteral(R"((?:"(?:[^"]|"")*"|`(?:[^`]|``)*`|\[[^\]]*\]|[A-Za-z_][A-Za-z0-9_$]*))");

// Gives the bare name of an identifier: "a""b" becomes a"b, with the doubled quote made single. A
// bracketed name loses just its brackets, in line with IdentPattern, which admits no closing
// bracket inside them. Text that is not quoted comes back as it is.
QString Unquote(const QString &S)
{
    // A lone quote character would match as both the first and the last one; two characters are
    // the least a quoted name can have.
    if (S.size() >= 2) {
        const QChar a = S.front(), b = S.back();
        if ((a == QLatin1Char('"') && b == QLatin1Char('"')) || (a == QLatin1Char('`') && b == QLatin1Char('`')))
            return S.mid(1, S.size() - 2).replace(QString(2, a), QString(a));
        if (a == QLatin1Char('[') && b == QLatin1Char(']'))
            return S.mid(1, S.size() - 2);
    }
    return S;
}

// Walks Text outside its quoted parts: Visit(i, depth) for each character, depth
// counting the parentheses open after it (a "(" from itself on, a ")" no longer);
// the walk stops where Visit returns false. Returns whether it went to the end.
template <typename TVisit> bool WalkOutsideQuotes(const QString &Text, TVisit Visit)
{
    int depth = 0;
    QChar quote;
    for (int i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        // A doubled quote inside a literal needs no case of its own: in 'it''s' the second quote
        // closes the literal and the third opens it again at once, so nothing between them is
        // visited.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // The depth is updated before the visit, so a visitor sees a closing parenthesis at the
        // depth outside it. Unwrapped relies on this to notice where the first parenthesis closes.
        if (!Visit(i, depth))
            return false;
    }
    return true;
}

// Whether Word stands in Text at P, followed by a blank or the end.
bool WordAt(const QString &Text, int P, QLatin1String Word)
{
    // Checks only what follows the word; the callers make sure that a blank stands before P. A P
    // at or past the end yields an empty piece, which matches no word.
    return Text.mid(P, Word.size()).compare(Word, Qt::CaseInsensitive) == 0
           && (P + Word.size() >= Text.size() || Text.at(P + Word.size()).isSpace());
}

// The conditions of a text joined by AND at its top level (not inside brackets,
// quotes, or the AND of a BETWEEN).
QStringList SplitAnd(const QString &Text)
{
    // "a = 1 AND b BETWEEN 1 AND 5 AND c = 2" gives three parts: BETWEEN sets the flag, the next
    // AND clears it without splitting, and the one after that splits again.
    QStringList parts;
    int start = 0;
    bool between = false;
    WalkOutsideQuotes(Text, [&](int i, int depth) {
        // A word is looked for only after a blank at depth 0, so i is the blank and the word
        // starts at i + 1.
        if (depth != 0 || !Text.at(i).isSpace())
            return true;
        if (WordAt(Text, i + 1, QLatin1String("BETWEEN")))
            between = true;
        if (WordAt(Text, i + 1, QLatin1String("AND"))) {
            if (between) {
                between = false;
                return true;
            }
            parts << Text.mid(start, i - start).trimmed();
            // Skips the blank and the three letters of AND; the blank after the word is trimmed
            // away later. In "a AND b" the blank is at 1, so the next part starts at 5.
            start = i + 4;
        }
        return true;
    });
    parts << Text.mid(start).trimmed();
    // An empty text, or an AND with nothing beside it, leaves empty parts. Without this an empty
    // condition would come back as one part instead of none.
    parts.removeAll(QString());
    return parts;
}

bool HasTopLevelOr(const QString &Text)
{
    // The visitor stops the walk at the first OR, so a walk that did not reach the end means one
    // was found.
    return !WalkOutsideQuotes(Text, [&Text](int i, int depth) {
        return !(depth == 0 && Text.at(i).isSpace() && WordAt(Text, i + 1, QLatin1String("OR")));
    });
}

// The conditions joined by AND that must all hold; one, the whole text, when an
// OR stands beside them (a AND b OR c is (a AND b) OR c: no part of it holds alone).
QStringList Conjuncts(const QString &Text)
{
    // The returned parts can be joined again with AND without changing the meaning, because a text
    // with an OR at its top level is never cut. Callers use this when they take some parts out and
    // keep the rest.
    if (HasTopLevelOr(Text))
        return Text.trimmed().isEmpty() ? QStringList() : QStringList{Text.trimmed()};
    return SplitAnd(Text);
}

// The text inside the parentheses that enclose the whole of Text; empty when
// Text is not enclosed so.
QString Unwrapped(const QString &Text)
{
    if (!Text.startsWith(QLatin1Char('(')) || !Text.endsWith(QLatin1Char(')')))
        return QString();
    // "(a) OR (b)" begins and ends with a parenthesis too, but its depth falls to 0 at the third
    // character, which stops the walk. The last depth must also be 0, so "((a)" with its missing
    // parenthesis is not taken as enclosed.
    int last = 0;
    // The first parenthesis closes only at the end.
    const bool whole = WalkOutsideQuotes(Text, [&](int i, int depth) {
        last = depth;
        return !(Text.at(i) == QLatin1Char(')') && depth == 0 && i != Text.size() - 1);
    });
    return whole && last == 0 ? Text.mid(1, Text.size() - 2).trimmed() : QString();
}

// The texts are also the values: GridEdited compares "Group By" literally and upper-cases the
// others into the column's Aggregate, and RebuildGrid turns SUM back into Sum to select the entry.
// Translating or rewording them here would break both directions. The empty entry stands for no
// grouping.
const QStringList &GroupingItems()
{
    static const QStringList items = {QString(), QStringLiteral("Group By"), QStringLiteral("Sum"), QStringLiteral("Count"),
                                      QStringLiteral("Avg"), QStringLiteral("Min"), QStringLiteral("Max")};
    return items;
}

// The empty entry means the column is not sorted. GridEdited compares "Descending" literally, and
// RebuildGrid sets the same texts, so they have to stay equal in all three places.
const QStringList &SortItems()
{
    static const QStringList items = {QString(), QStringLiteral("Ascending"), QStringLiteral("Descending")};
    return items;
}

} // namespace

// ---- the object list: drags the project's objects onto the diagram ----

class TqbObjectList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // The folders "Tables" and "Views" are the items without a parent. A null result for them
    // keeps Qt from starting a drag; otherwise the caller takes over the returned object.
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &Items) const override
    {
        if (Items.isEmpty() || !Items.first()->parent())
            return nullptr;
        auto *m = new QMimeData;
        m->setData(ObjectMime, Items.first()->text(0).toUtf8());
        return m;
    }
    QStringList mimeTypes() const override { return {ObjectMime}; }
};

// ---- the diagram: takes the objects dropped on it ----

class TqbDiagramView : public QGraphicsView {
public:
    TqbDiagramView(QGraphicsScene *Scene, TQueryBuilderView *Owner) : QGraphicsView(Scene), FOwner(Owner)
    {
        setAcceptDrops(true);
        setRenderHint(QPainter::Antialiasing);
        // A scene smaller than the view would by default be centred, and boxes would shift on the
        // screen as the scene grows; anchored at the top left they stay where they are.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setBackgroundBrush(QColor(0xF4, 0xF6, 0xF9));
    }

protected:
    void dragEnterEvent(QDragEnterEvent *E) override
    {
        if (E->mimeData()->hasFormat(ObjectMime))
            E->acceptProposedAction();
    }
    // QGraphicsView passes drag moves on to the items of the scene, and no item here takes drops.
    // The view therefore accepts the move itself, as it does on entering.
    void dragMoveEvent(QDragMoveEvent *E) override
    {
        if (E->mimeData()->hasFormat(ObjectMime))
            E->acceptProposedAction();
    }
    void dropEvent(QDropEvent *E) override
    {
        const QString name = QString::fromUtf8(E->mimeData()->data(ObjectMime));
        const QPointF at = mapToScene(E->position().toPoint());
        // AddObject has already built the box and noted a default slot for it. The drop point then
        // replaces that slot under the same key, LayoutBoxes moves the box there, and the links
        // are redrawn because LayoutBoxes moves boxes without telling them. A name the metadata
        // lacks gives -1 and leaves the diagram as it was.
        const int ref = FOwner->AddObject(name);
        if (ref >= 0) {
            FOwner->FPlaces.insert(FOwner->Qualifier(ref).Text.toCaseFolded(), at);
            FOwner->LayoutBoxes();
            FOwner->RebuildLinks();
        }
        E->acceptProposedAction();
    }
    // Del removes the selected box, as its menu's Remove does.
    void keyPressEvent(QKeyEvent *E) override;

private:
    TQueryBuilderView *FOwner;
};

// ---- one box per table of the statement ----

class TqbTableBox : public QGraphicsObject {
public:
    // Ref is the table's position in the statement. It stays right for the box's lifetime because
    // RebuildBoxes replaces the boxes when tables are added or removed. Keys runs parallel to
    // Fields.
    TqbTableBox(TQueryBuilderView *Owner, int Ref, const QString &Title, const QStringList &Fields, const QList<bool> &Keys)
        : FOwner(Owner), FRef(Ref), FTitle(Title), FFields(Fields), FKeys(Keys)
    {
        // ItemSendsGeometryChanges makes itemChange hear of moves by the user; LayoutBoxes
        // switches it off while it places the boxes.
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setToolTip(Title);
    }
    int Ref() const { return FRef; }
    const QStringList &Fields() const { return FFields; }
    // The height follows from the number of fields, which is fixed at construction: three fields
    // give 22 + 54 + 4 = 80. Were the fields ever changed in place, Qt would have to be told of
    // the new geometry first.
    QRectF boundingRect() const override { return QRectF(0, 0, BoxWidth, TitleHeight + RowHeight * FFields.size() + 4); }
    // Where a link meets the field's row.
    QPointF FieldAnchor(int Row, bool Right) const
    {
        // A row of -1, a linked field the box does not show, meets the link at the middle of the
        // title. Row 2 is met at 22 + 36 + 9 = 67.
        const qreal y = Row < 0 ? TitleHeight / 2 : TitleHeight + RowHeight * Row + RowHeight / 2;
        return mapToScene(QPointF(Right ? BoxWidth : 0, y));
    }
    // The field's row under a point of the scene, -1 for none.
    int FieldAt(const QPointF &ScenePos) const
    {
        const QPointF p = mapFromScene(ScenePos);
        // The title is ruled out before the division: truncation toward zero would otherwise turn
        // a point just above the first row into row 0.
        if (p.x() < 0 || p.x() > BoxWidth || p.y() < TitleHeight)
            return -1;
        // A point at y = 60 gives 38 / 18, so row 2. The narrow strip below the last row can yield
        // a row equal to the number of fields, which counts as none.
        const int row = int((p.y() - TitleHeight) / RowHeight);
        return row < FFields.size() ? row : -1;
    }

    void paint(QPainter *P, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // Half a unit inwards on each side keeps an outline one unit wide inside the bounding
        // rectangle, so that moving the box leaves no traces of it.
        const QRectF r = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
        P->setPen(QPen(isSelected() ? QColor(0x2F, 0x6F, 0xC0) : QColor(0x8A, 0x94, 0xA6), isSelected() ? 2 : 1));
        P->setBrush(Qt::white);
        P->drawRoundedRect(r, 4, 4);
        QRectF title(r.left(), r.top(), r.width(), TitleHeight);
        P->setBrush(QColor(0xDC, 0xE6, 0xF4));
        P->setPen(Qt::NoPen);
        P->drawRoundedRect(title, 4, 4);
        P->setPen(Qt::black);
        QFont bold = P->font();
        bold.setBold(true);
        P->setFont(bold);
        P->drawText(title.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    P->fontMetrics().elidedText(FTitle, Qt::ElideRight, int(title.width() - 12)));
        QFont normal = bold;
        normal.setBold(false);
        for (int i = 0; i < FFields.size(); ++i) {
            const qreal y = TitleHeight + RowHeight * i;
            const QRectF check(6, y + (RowHeight - CheckSize) / 2, CheckSize, CheckSize);
            P->setPen(QColor(0x60, 0x60, 0x60));
            P->setBrush(Qt::white);
            P->drawRect(check);
            // The box keeps no state of its ticks but asks the statement at each paint. After a
            // change to the columns a repaint is therefore enough, which is what Changed triggers.
            if (FOwner->IsFieldChecked(FRef, FFields.at(i))) {
                QPen pen(QColor(0x20, 0x60, 0xB0), 2);
                P->setPen(pen);
                P->drawLine(QPointF(check.left() + 2, check.center().y()), QPointF(check.center().x() - 1, check.bottom() - 2));
                P->drawLine(QPointF(check.center().x() - 1, check.bottom() - 2), QPointF(check.right() - 2, check.top() + 2));
            }
            P->setPen(Qt::black);
            QFont f = normal;
            // Primary key fields are underlined. The index is checked first, so a shorter list of
            // keys simply leaves the remaining fields without a line.
            f.setUnderline(i < FKeys.size() && FKeys.at(i));
            P->setFont(f);
            P->drawText(QRectF(24, y, BoxWidth - 28, RowHeight), Qt::AlignVCenter | Qt::AlignLeft, FFields.at(i));
        }
    }

protected:
    QVariant itemChange(GraphicsItemChange Change, const QVariant &Value) override
    {
        // Reached while the user drags the box. The new place is kept under the table's qualifier,
        // so it outlives this box when the boxes are rebuilt. RebuildLinks deletes links only,
        // which makes it possible to call it from inside the box's own event.
        if (Change == ItemPositionHasChanged && FOwner) {
            FOwner->FPlaces.insert(FOwner->Qualifier(FRef).Text.toCaseFolded(), pos());
            FOwner->RebuildLinks();
        }
        return QGraphicsObject::itemChange(Change, Value);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent *E) override
    {
        const int row = FieldAt(E->scenePos());
        if (row >= 0 && E->button() == Qt::LeftButton) {
            // The tick is drawn from 6 to 17 and the field's text starts at 24, so everything left
            // of 22 counts as the check box. SetFieldChecked itself renews the grid and the links
            // but not the boxes, so it can be called directly here.
            if (mapFromScene(E->scenePos()).x() < 22) {
                FOwner->SetFieldChecked(FRef, FFields.at(row), !FOwner->IsFieldChecked(FRef, FFields.at(row)));
                E->accept();
                return;
            }
            // A field dragged onto a field of another box joins the two.
            FDragRow = row;
            // The scene owns the dashed line until the release deletes it. Accepting the press
            // makes this box receive the moves and the release, and not passing it to the base
            // class keeps the box in place; only a press outside the rows selects or moves it.
            FDragLine = scene()->addLine(QLineF(E->scenePos(), E->scenePos()), QPen(QColor(0x2F, 0x6F, 0xC0), 1, Qt::DashLine));
            E->accept();
            return;
        }
        QGraphicsObject::mousePressEvent(E);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *E) override
    {
        if (FDragLine) {
            // While FDragLine is set the drag draws a join, starting at the right edge of the
            // source row; the base class, which would move the box, is left out.
            FDragLine->setLine(QLineF(FieldAnchor(FDragRow, true), E->scenePos()));
            return;
        }
        QGraphicsObject::mouseMoveEvent(E);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *E) override
    {
        if (FDragLine) {
            delete FDragLine;
            FDragLine = nullptr;
            const int from = FDragRow;
            FDragRow = -1;
            // The items under the point come topmost first. Links and this box itself are passed
            // over, and the first other box decides alone: if the point is on its title, nothing
            // is joined, even when a further box lies beneath.
            for (QGraphicsItem *item : scene()->items(E->scenePos())) {
                auto *box = dynamic_cast<TqbTableBox *>(item);
                if (!box || box == this)
                    continue;
                const int row = box->FieldAt(E->scenePos());
                if (row >= 0) {
                    const int a = FRef, b = box->Ref();
                    const QString fa = FFields.at(from), fb = box->Fields().at(row);
                    TQueryBuilderView *owner = FOwner;
                    // The join is made after this handler has returned, and the lambda carries
                    // copies because the box may be gone by then. With the owner as the timer's
                    // context, the call is dropped if the owner is destroyed first.
                    QTimer::singleShot(0, owner, [owner, a, fa, b, fb] { owner->LinkFields(a, fa, b, fb); });
                }
                break;
            }
            return;
        }
        QGraphicsObject::mouseReleaseEvent(E);
    }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *E) override
    {
        QMenu menu;
        QAction *remove = menu.addAction(QObject::tr("&Remove"));
        if (menu.exec(E->screenPos()) == remove) {
            TQueryBuilderView *owner = FOwner;
            const int ref = FRef;
            // RemoveObject deletes every box, this one included, so it must not run while the box
            // is still handling its event. A menu closed without a choice returns null and removes
            // nothing.
            QTimer::singleShot(0, owner, [owner, ref] { owner->RemoveObject(ref); });
        }
    }

private:
    // Not owned: the builder outlives the box, which belongs to the builder's scene.
    TQueryBuilderView *FOwner;
    int FRef;
    QString FTitle;
    QStringList FFields;
    QList<bool> FKeys;
    // Set together with FDragLine from the press on a row to the release, -1 and null otherwise.
    // FDragLine is the one that tells whether a join is being dragged.
    int FDragRow = -1;
    QGraphicsLineItem *FDragLine = nullptr;
};

void TqbDiagramView::keyPressEvent(QKeyEvent *E)
{
    if (E->key() == Qt::Key_Delete && E->modifiers() == Qt::NoModifier) {
        // The positions are gathered before anything is removed, since the first removal already
        // deletes the selected boxes.
        QList<int> refs;
        for (QGraphicsItem *item : scene()->selectedItems())
            if (auto *box = dynamic_cast<TqbTableBox *>(item))
                refs << box->Ref();
        if (!refs.isEmpty()) {
            // The later tables first: the positions of the earlier ones stay.
            std::sort(refs.begin(), refs.end(), std::greater<int>());
            TQueryBuilderView *owner = FOwner;
            QTimer::singleShot(0, owner, [owner, refs] {
                for (int ref : refs)
                    owner->RemoveObject(ref);
            });
            E->accept();
            return;
        }
    }
    QGraphicsView::keyPressEvent(E);
}

// ---- a link between two fields: its menu sets the join's kind ----

class TqbLinkItem : public QGraphicsPathItem {
public:
    // Ref is the position of the joined table, one more than the index of its join; SetJoinKind
    // takes the same number and subtracts the one again.
    TqbLinkItem(TQueryBuilderView *Owner, int Ref, const QPainterPath &Path) : QGraphicsPathItem(Path), FOwner(Owner), FRef(Ref) {}

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *E) override
    {
        QMenu menu;
        // The two arrays run parallel: the index of the chosen action picks the kind. A dismissed
        // menu gives null, which is not among the actions, so the index is -1 and nothing happens.
        const TJoin::TKind kinds[] = {TJoin::Inner, TJoin::Left, TJoin::Right};
        const char *const texts[] = {"&Inner Join", "&Left Outer Join", "&Right Outer Join"};
        QList<QAction *> actions;
        for (const char *t : texts)
            actions << menu.addAction(QObject::tr(t));
        QAction *chosen = menu.exec(E->screenPos());
        const int i = int(actions.indexOf(chosen));
        if (i >= 0) {
            TQueryBuilderView *owner = FOwner;
            const int ref = FRef;
            const TJoin::TKind kind = kinds[i];
            // SetJoinKind ends in RebuildLinks, which deletes this very item, so the call waits
            // until the menu handler has returned.
            QTimer::singleShot(0, owner, [owner, ref, kind] { owner->SetJoinKind(ref, kind); });
        }
    }

private:
    TQueryBuilderView *FOwner;
    int FRef;
};

// ---- the builder ----

TQueryBuilderView::TQueryBuilderView(QWidget *Parent) : QWidget(Parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *outer = new QSplitter(Qt::Horizontal, this);
    FObjects = new TqbObjectList(outer);
    FObjects->setObjectName(QStringLiteral("tvObjects"));
    FObjects->setHeaderHidden(true);
    FObjects->setDragEnabled(true);
    FObjects->setDragDropMode(QAbstractItemView::DragOnly);
    // An object double-clicked, or chosen with Enter, joins the statement.
    connect(FObjects, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *Item) {
        if (Item && Item->parent())
            AddObject(Item->text(0));
    });
    auto *inner = new QSplitter(Qt::Vertical, outer);
    FScene = new QGraphicsScene(this);
    FView = new TqbDiagramView(FScene, this);
    inner->addWidget(FView);
    FGrid = new QTableWidget(0, gcCount, inner);
    FGrid->setObjectName(QStringLiteral("grdColumns"));
    FGrid->setHorizontalHeaderLabels({tr("Column"), tr("Alias"), tr("Sort"), tr("Sort Order"), tr("Grouping"), tr("Criteria")});
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 8);
    // This signal also comes when the program fills cells. GridEdited tells the two apart by
    // FFilling, which has to be set around such filling.
    connect(FGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *Item) { GridEdited(Item->row(), Item->column()); });
    inner->addWidget(FGrid);
    inner->setStretchFactor(0, 3);
    inner->setStretchFactor(1, 1);
    outer->addWidget(FObjects);
    outer->addWidget(inner);
    outer->setStretchFactor(1, 1);
    layout->addWidget(outer);
    // Both must be set before the call of sizeHint below, which reads the width of their handles.
    FOuter = outer;
    FInner = inner;
    // Each grid column as wide as its caption and what it holds: the Sort and
    // Grouping boxes whole, a qualified column name, a short condition.
    const QFontMetrics fm(FGrid->font());
    QHeaderView *header = FGrid->horizontalHeader();
    // Measures a real combo box with the given entries. The probe is a child of the grid, so that
    // it takes over the grid's font and style, and it goes when the lambda returns.
    const auto boxWidth = [this](const QStringList &Items) {
        QComboBox probe(FGrid);
        probe.addItems(Items);
        // The cell leaves the grid line beside the box.
        return probe.sizeHint().width() + (FGrid->showGrid() ? 1 : 0);
    };
    // The room around a cell's text: the style's focus margin and one more pixel on both sides,
    // and an average character to spare.
    const int cellMargin = 2 * (FGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FGrid) + 1) + fm.averageCharWidth();
    // One entry per grid column in the order of TGridColumn, the same order as the captions above.
    // The 0 leaves the sort order column to the width of its caption.
    const int content[gcCount] = {fm.horizontalAdvance(QStringLiteral("PlaylistTrack.UnitPrice")) + cellMargin,
                                  fm.horizontalAdvance(QStringLiteral("UnitPrice")) + cellMargin,
                                  boxWidth(SortItems()),
                                  0,
                                  boxWidth(GroupingItems()),
                                  fm.horizontalAdvance(QStringLiteral("BETWEEN 100 AND 200")) + cellMargin};
    for (int c = 0; c < gcCount; ++c)
        FGrid->setColumnWidth(c, qMax(header->sectionSizeHint(c), content[c]));
    // The splitters share the room as the parts want it: the diagram above, the grid
    // below, the objects at the left.
    const QSize want = sizeHint();
    // Runs after the column widths are set, because sizeHint adds them up. Each splitter gets the
    // wanted size less its handle, so that the parts and the handle together make up the whole.
    inner->setSizes({want.height() - inner->handleWidth() - GridHeightWanted(), GridHeightWanted()});
    outer->setSizes({ObjectListWidthWanted(), want.width() - outer->handleWidth() - ObjectListWidthWanted()});
}

// Adds up one level of indentation, the icon, a long sample name, the frame and a vertical scroll
// bar, so that the name is not cut when the bar appears.
int TQueryBuilderView::ObjectListWidthWanted() const
{
    // Room for a typical table's name in its folder.
    const QFontMetrics fm(FObjects->font());
    return FObjects->indentation() + FObjects->iconSize().width() + fm.horizontalAdvance(QStringLiteral("PlaylistTrack_InvoiceLine"))
           + 2 * FObjects->frameWidth() + FObjects->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FObjects) + fm.averageCharWidth();
}

// The header, the wanted number of rows, the frame and a horizontal scroll bar, so that the bar
// does not cover the last row when it appears.
int TQueryBuilderView::GridHeightWanted() const
{
    return FGrid->horizontalHeader()->sizeHint().height() + GridRowsWanted * FGrid->verticalHeader()->defaultSectionSize()
           + 2 * FGrid->frameWidth() + FGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrid);
}

QSize TQueryBuilderView::sizeHint() const
{
    // The grid: every column whole beside the row numbers.
    const QFontMetrics fm(FGrid->font());
    int grid = fm.horizontalAdvance(QStringLiteral("999")) + 2 * FGrid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, FGrid)
               + 2 * FGrid->frameWidth() + FGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FGrid);
    for (int c = 0; c < gcCount; ++c)
        grid += FGrid->columnWidth(c);
    // The diagram: three boxes of a dozen fields side by side, with their gaps. It
    // keeps the larger part of the height, twice the grid's and a row: the splitter
    // takes a shortfall equally from both parts, so the diagram stays the larger.
    const int frame = 2 * FView->frameWidth();
    // Three boxes with their gaps take 3 * (170 + 40), and half a gap is added for the margin: 650
    // before the frame.
    const int diagramWidth = int(3 * (BoxWidth + DiagramGap) + DiagramGap / 2) + frame;
    // A box of twelve fields takes 22 + 216 + 4 = 242, and 40 for the margins makes 282. The
    // larger of this and the amount derived from the grid is used.
    const int diagramHeight = qMax(int(TitleHeight + 12 * RowHeight + 4 + 2 * DiagramGap / 2) + frame, 2 * GridHeightWanted() + FGrid->verticalHeader()->defaultSectionSize());
    const int width = ObjectListWidthWanted() + FOuter->handleWidth() + qMax(grid, diagramWidth);
    return {width, diagramHeight + FInner->handleWidth() + GridHeightWanted()};
}

TQueryBuilderView::~TQueryBuilderView()
{
    // The lists only point to the items, which belong to the scene and go with it, a child of this
    // widget. Deleting them here is not needed.
    FBoxes.clear();
    FLinks.clear();
}

// Stores the dialect without redrawing or rewriting anything. It has to be set before SetSelect,
// which recognises a column's conditions by comparing them with the column's name as written in
// this dialect.
void TQueryBuilderView::SetDialect(TqbType Dialect)
{
    FDialect = Dialect;
}

// Refreshes the tree only. Boxes already in the diagram keep the fields they were built with until
// the next RebuildBoxes.
void TQueryBuilderView::SetMetadata(const TqbMetadata &Metadata)
{
    FMetadata = Metadata;
    FillObjectList();
}

void TQueryBuilderView::FillObjectList()
{
    FObjects->clear();
    // The two folders are the only top-level items. Dragging and activating rely on that: an item
    // with a parent is an object, and its text is the name AddObject looks up.
    auto *tables = new QTreeWidgetItem(FObjects, {tr("Tables")});
    auto *views = new QTreeWidgetItem(FObjects, {tr("Views")});
    for (const TqbObject &o : FMetadata.Objects)
        new QTreeWidgetItem(o.IsView ? views : tables, {o.Name});
    tables->setExpanded(true);
    views->setExpanded(true);
}

void TQueryBuilderView::SetObjectListVisible(bool Visible)
{
    FObjects->setVisible(Visible);
}

// Resets the statement and everything kept beside it, the places of the boxes included. It counts
// as a change by the program: the flag is cleared and no signal is sent, so a caller acting for
// the user has to see to both.
void TQueryBuilderView::Clear()
{
    FSelect = TSelect();
    FCriteria.clear();
    FWhereRest.clear();
    FHavingRest.clear();
    FPlaces.clear();
    FChangedByUser = false;
    Rebuild();
}

bool TQueryBuilderView::IsEmpty() const
{
    // A statement without a FROM table is an empty one, whatever else it holds; RefCount and
    // SqlText build on this.
    return FSelect.From.Name.isEmpty();
}

int TQueryBuilderView::RefCount() const
{
    return IsEmpty() ? 0 : 1 + int(FSelect.Joins.size());
}

// Index must be below RefCount. The reference points into the statement, so it must not be kept
// across a change of its joins.
const TTableRef &TQueryBuilderView::Ref(int Index) const
{
    return Index <= 0 ? FSelect.From : FSelect.Joins.at(Index - 1).Table;
}

// A table with an alias has to be addressed by it throughout the statement. The same text,
// case-folded, is the key of the box's place in FPlaces.
TIdent TQueryBuilderView::Qualifier(int R) const
{
    const TTableRef &t = Ref(R);
    return t.Alias.isEmpty() ? t.Name : t.Alias;
}

// Finds a table by the name the statement uses for it, without regard to case; -1 when none has
// it. A table under an alias is not found by its own name.
int TQueryBuilderView::RefOfQualifier(const QString &Text) const
{
    for (int i = 0; i < RefCount(); ++i)
        if (Qualifier(i).Text.compare(Text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TQueryBuilderView::FieldRefText(int R, const QString &Field) const
{
    // A field the metadata knows is written with the identifier stored there; this conversion of
    // the plain name serves for the others.
    TIdent f = ProjectName(Field, FDialect);
    if (const TqbObject *o = FMetadata.Object(Ref(R))) {
        const int i = o->FieldIndex(Field);
        if (i >= 0)
            f = o->Fields.at(i).Ident;
    }
    return WriteIdent(Qualifier(R), FDialect) + QLatin1Char('.') + WriteIdent(f, FDialect);
}

// The column's reference as used in the grid, WHERE and GROUP BY. Its summary belongs to
// SortRefText, so criteria on a summarised column must not be written with this one.
QString TQueryBuilderView::ColumnRefText(const TColumn &C) const
{
    return WriteRef(C, FDialect);
}

// The column's value with its summary, as used in ORDER BY and HAVING. Since it depends on
// Aggregate, it has to be taken before a change of grouping to find the old sort.
QString TQueryBuilderView::SortRefText(const TColumn &C) const
{
    return WriteValue(C, FDialect);
}

// A sort may name the column by its value, by its alias or, when it is not summarised, by its
// plain reference. A summarised column does not claim a sort by its plain reference, since that is
// a different order.
bool TQueryBuilderView::SortsBy(const TOrder &O, const TColumn &C) const
{
    const QString e = O.Expression.trimmed();
    return e.compare(SortRefText(C), Qt::CaseInsensitive) == 0
           || (C.Aggregate.isEmpty() && e.compare(ColumnRefText(C), Qt::CaseInsensitive) == 0)
           || (!C.Alias.isEmpty() && e.compare(WriteIdent(C.Alias, FDialect), Qt::CaseInsensitive) == 0);
}

QString TQueryBuilderView::SqlText() const
{
    if (IsEmpty())
        return QString();
    // The star goes into a copy. In the statement itself the list stays empty, so the grid shows
    // no row and the first field ticked replaces the star instead of standing beside it.
    TSelect s = FSelect;
    if (s.Columns.isEmpty()) {
        TColumn all;
        all.Field = {QStringLiteral("*"), false};
        s.Columns << all;
    }
    return Write(s, FDialect);
}

const TqbObject *TQueryBuilderView::WantedObject(const QString &Name)
{
    const TqbObject *o = FMetadata.Object(Name);
    // The reader changes FMetadata, so the pointer is looked up anew afterwards. If the read
    // fails, the object may still come back with Loaded false; callers have to cope with that and
    // with null for an unknown name.
    if (o && !o->Loaded && FReader) {
        FReader(FMetadata, Name);
        o = FMetadata.Object(Name);
    }
    return o;
}

void TQueryBuilderView::SetSelect(const TSelect &Select)
{
    FSelect = Select;
    FChangedByUser = false;
    // The objects the statement names are the user's: their boxes show their fields.
    for (int r = 0; r < RefCount(); ++r)
        if (const TqbObject *o = FMetadata.Object(Ref(r)); o && !o->Loaded)
            WantedObject(o->Name);
    // The conditions of WHERE that name a column of the list become its
    // criteria, and those of HAVING that name a summarised column its criteria.
    FCriteria = QStringList(FSelect.Columns.size(), QString());
    // Takes the conditions apart, gives each one a column can claim to that column, and returns
    // the others joined by AND. With a column T.A, "T.A > 5 AND T.B = T.C" leaves "> 5" as the
    // criterion of T.A and returns "T.B = T.C".
    const auto Claim = [this](const QString &Conditions, bool Summaries) {
        QStringList rest;
        for (const QString &part : Conjuncts(Conditions)) {
            bool claimed = false;
            // A criterion with an OR of its own is written in parentheses; an OR
            // outside them belongs to no one column.
            QString condition = part;
            if (HasTopLevelOr(condition))
                condition.clear();
            else if (const QString inner = Unwrapped(condition); HasTopLevelOr(inner))
                condition = inner;
            if (!condition.isEmpty()) {
                for (int i = 0; i < FSelect.Columns.size() && !claimed; ++i) {
                    const TColumn &c = FSelect.Columns.at(i);
                    // Summaries false looks at plain columns and true at summarised ones. A column
                    // takes one condition only, so a second one on the same column stays in the
                    // rest and is not lost.
                    if (c.IsExpression() || c.Aggregate.isEmpty() == Summaries || !FCriteria.at(i).isEmpty())
                        continue;
                    const QString ref = Summaries ? SortRefText(c) : ColumnRefText(c);
                    // The character after the name must be a blank or start an operator; otherwise
                    // T.Price would also claim a condition on T.PriceOld.
                    if (condition.startsWith(ref, Qt::CaseInsensitive) && condition.size() > ref.size()
                        && (condition.at(ref.size()).isSpace() || QStringLiteral("=<>!").contains(condition.at(ref.size())))) {
                        FCriteria[i] = condition.mid(ref.size()).trimmed();
                        claimed = true;
                    }
                }
            }
            if (!claimed)
                rest << part;
        }
        return rest.join(QStringLiteral(" AND "));
    };
    // The clauses in FSelect keep their text as it was read. They are written anew from the rests
    // and the criteria when an edit calls WriteConditions, so loading a statement alone does not
    // reword them.
    FWhereRest = Claim(FSelect.Where, false);
    FHavingRest = Claim(FSelect.Having, true);
    Rebuild();
}

// Keys is optional and gets one entry per returned field, so the two lists stay parallel.
QStringList TQueryBuilderView::BoxFields(int R, QList<bool> *Keys) const
{
    QStringList fields;
    if (const TqbObject *o = FMetadata.Object(Ref(R)); o && o->Loaded) {
        for (const TqbField &f : o->Fields) {
            fields << f.Name;
            if (Keys)
                *Keys << f.PrimaryKey;
        }
        return fields;
    }
    // An object the project does not know: the fields the statement names.
    const QString q = Qualifier(R).Text;
    // A column without a table can be assigned only when the statement has a single table. The
    // star is no field, and a field used twice is listed once, whatever its case.
    for (const TColumn &c : FSelect.Columns)
        if (!c.IsExpression() && c.Field.Text != QLatin1String("*") && (c.Table.Text.compare(q, Qt::CaseInsensitive) == 0
                                                                         || (c.Table.isEmpty() && RefCount() == 1))
            && !fields.contains(c.Field.Text, Qt::CaseInsensitive)) {
            fields << c.Field.Text;
            if (Keys)
                *Keys << false;
        }
    return fields;
}

void TQueryBuilderView::Rebuild()
{
    // The links come after the boxes, because they take their ends from the boxes' rows and
    // positions.
    RebuildBoxes();
    RebuildLinks();
    RebuildGrid();
}

void TQueryBuilderView::RebuildBoxes()
{
    // Deleting an item also takes it out of the scene. The new boxes are appended in statement
    // order, so the index in FBoxes equals the table's position, which RebuildLinks relies on. The
    // links are left as they are, so a caller has to renew them afterwards.
    for (TqbTableBox *b : std::as_const(FBoxes))
        delete b;
    FBoxes.clear();
    for (int r = 0; r < RefCount(); ++r) {
        const TTableRef &t = Ref(r);
        QString title = t.Name.Text;
        if (!t.Alias.isEmpty())
            title += QStringLiteral(" (") + t.Alias.Text + QLatin1Char(')');
        QList<bool> keys;
        const QStringList fields = BoxFields(r, &keys);
        auto *box = new TqbTableBox(this, r, title, fields, keys);
        FScene->addItem(box);
        FBoxes << box;
    }
    LayoutBoxes();
}

void TQueryBuilderView::LayoutBoxes()
{
    // A box without a kept place takes the slot of its position in the statement:
    // five to a row.
    constexpr int perRow = 5;
    constexpr qreal gapX = DiagramGap, gapY = DiagramGap;
    // The tallest box sets the height of all the rows, so that boxes in default slots do not
    // overlap.
    qreal slotHeight = 0;
    for (const TqbTableBox *b : std::as_const(FBoxes))
        slotHeight = std::max(slotHeight, b->boundingRect().height());
    for (int i = 0; i < FBoxes.size(); ++i) {
        TqbTableBox *b = FBoxes.at(i);
        const QString key = Qualifier(b->Ref()).Text.toCaseFolded();
        const auto kept = FPlaces.constFind(key);
        // Without a kept place, the box with index 6 goes to the second column of the second row:
        // x = 20 + 210 = 230 and y = 20 + slotHeight + 40.
        const QPointF p = kept != FPlaces.cend() ? *kept
                                                 : QPointF(20 + (i % perRow) * (BoxWidth + gapX), 20 + (i / perRow) * (slotHeight + gapY));
        // With the flag on, each setPos would run itemChange and rebuild the links while the other
        // boxes still stand at their old places.
        b->setFlag(QGraphicsItem::ItemSendsGeometryChanges, false);
        b->setPos(p);
        b->setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
        // The default slot is kept as well, so a box does not jump to another slot when a table
        // before it is removed.
        FPlaces.insert(key, p);
    }
    // Uniting with a small square at the origin keeps the top left corner in the scene even when
    // no box is near it or there is none at all; 20 units are left free at the right and the
    // bottom.
    FScene->setSceneRect(FScene->itemsBoundingRect().united(QRectF(0, 0, 1, 1)).adjusted(0, 0, 20, 20));
    // The diagram opens at its top left corner.
    FView->horizontalScrollBar()->setValue(FView->horizontalScrollBar()->minimum());
    FView->verticalScrollBar()->setValue(FView->verticalScrollBar()->minimum());
}

void TQueryBuilderView::RebuildLinks()
{
    for (QGraphicsPathItem *l : std::as_const(FLinks))
        delete l;
    FLinks.clear();
    // Matches an equality of two qualified fields. IdentPattern has no capturing groups of its
    // own, so groups 1 to 4 are the qualifier and field of the left side, then of the right side.
    // Any other condition, "1 = 1" for one, stays in the join but draws no link.
    static const QRegularExpression pair(QStringLiteral("^\\s*(%1)\\s*\\.\\s*(%1)\\s*=\\s*(%1)\\s*\\.\\s*(%1)\\s*$").arg(IdentPattern));
    for (int j = 0; j < FSelect.Joins.size(); ++j) {
        const TJoin &join = FSelect.Joins.at(j);
        for (const QString &part : SplitAnd(join.On)) {
            const QRegularExpressionMatch m = pair.match(part);
            if (!m.hasMatch())
                continue;
            const int a = RefOfQualifier(Unquote(m.captured(1))), b = RefOfQualifier(Unquote(m.captured(3)));
            if (a < 0 || b < 0 || a >= FBoxes.size() || b >= FBoxes.size())
                continue;
            TqbTableBox *ba = FBoxes.at(a), *bb = FBoxes.at(b);
            // The name is escaped and anchored at both ends, so that the whole field name has to
            // match, without regard to case. A field the box does not show gives -1, and the link
            // then ends at the title.
            const int ra = ba->Fields().indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(Unquote(m.captured(2)))),
                                                                   QRegularExpression::CaseInsensitiveOption));
            const int rb = bb->Fields().indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(Unquote(m.captured(4)))),
                                                                   QRegularExpression::CaseInsensitiveOption));
            // The link leaves the box further left at its right edge and enters the other at its
            // left edge, so it does not run across the boxes it joins.
            const bool aLeft = ba->pos().x() <= bb->pos().x();
            const QPointF pa = ba->FieldAnchor(ra, aLeft), pb = bb->FieldAnchor(rb, !aLeft);
            QPainterPath path(pa);
            // The control points lie half the horizontal distance away but at least 30 units: ends
            // 100 apart give 50, ends 40 apart give 30. Boxes one above the other thus still get a
            // visible curve.
            const qreal dx = std::max<qreal>(30, std::abs(pb.x() - pa.x()) / 2);
            path.cubicTo(pa + QPointF(aLeft ? dx : -dx, 0), pb + QPointF(aLeft ? -dx : dx, 0), pb);
            auto *item = new TqbLinkItem(this, j + 1, path);
            item->setPen(QPen(join.Kind == TJoin::Inner ? QColor(0x2F, 0x6F, 0xC0) : QColor(0xC0, 0x6F, 0x2F), 1.5));
            FScene->addItem(item);
            // Below the boxes, which keep the default 0, so that a link does not cover a field or
            // catch a click meant for it.
            item->setZValue(-1);
            item->setToolTip(join.Kind == TJoin::Inner ? tr("Inner join") : join.Kind == TJoin::Left ? tr("Left outer join")
                                                                                                       : tr("Right outer join"));
            FLinks << item;
        }
    }
}

void TQueryBuilderView::RebuildGrid()
{
    // Setting an item emits itemChanged, which would reach GridEdited for a half-filled row and
    // write empty cells back into the statement.
    FFilling = true;
    FGrid->setRowCount(0);
    FGrid->setRowCount(int(FSelect.Columns.size()));
    // Each column needs its entry in FCriteria, as the two lists are read by the same index here
    // and in GridEdited.
    while (FCriteria.size() < FSelect.Columns.size())
        FCriteria << QString();
    for (int i = 0; i < FSelect.Columns.size(); ++i) {
        const TColumn &c = FSelect.Columns.at(i);
        const QString ref = ColumnRefText(c);
        auto *col = new QTableWidgetItem(ref);
        // The reference is only shown; a column is chosen or dropped by the ticks in the boxes.
        col->setFlags(col->flags() & ~Qt::ItemIsEditable);
        FGrid->setItem(i, gcColumn, col);
        FGrid->setItem(i, gcAlias, new QTableWidgetItem(c.Alias.Text));
        QString sort, order;
        // The sort order shown is the position in the whole ORDER BY, counted from 1. Sorts that
        // no column claims take part in the count, so the numbers may have gaps.
        for (int k = 0; k < FSelect.OrderBy.size(); ++k) {
            if (SortsBy(FSelect.OrderBy.at(k), c)) {
                sort = FSelect.OrderBy.at(k).Descending ? QStringLiteral("Descending") : QStringLiteral("Ascending");
                order = QString::number(k + 1);
                break;
            }
        }
        QString grouping;
        if (!c.Aggregate.isEmpty())
            grouping = c.Aggregate.left(1).toUpper() + c.Aggregate.mid(1).toLower();
        else if (FSelect.GroupBy.contains(ref, Qt::CaseInsensitive))
            grouping = QStringLiteral("Group By");
        auto *sortBox = new QComboBox(FGrid);
        sortBox->addItems(SortItems());
        sortBox->setCurrentText(sort);
        FGrid->setCellWidget(i, gcSort, sortBox);
        // Connected after the current text is set, so the initial value raises no edit. The row is
        // found by looking for the box itself when the signal comes, which keeps the handler
        // independent of the loop's index.
        connect(sortBox, &QComboBox::currentTextChanged, this, [this, sortBox] {
            for (int r = 0; r < FGrid->rowCount(); ++r)
                if (FGrid->cellWidget(r, gcSort) == sortBox)
                    GridEdited(r, gcSort);
        });
        FGrid->setItem(i, gcSortOrder, new QTableWidgetItem(order));
        auto *groupBox = new QComboBox(FGrid);
        groupBox->addItems(GroupingItems());
        groupBox->setCurrentText(grouping);
        FGrid->setCellWidget(i, gcGrouping, groupBox);
        connect(groupBox, &QComboBox::currentTextChanged, this, [this, groupBox] {
            for (int r = 0; r < FGrid->rowCount(); ++r)
                if (FGrid->cellWidget(r, gcGrouping) == groupBox)
                    GridEdited(r, gcGrouping);
        });
        FGrid->setItem(i, gcCriteria, new QTableWidgetItem(FCriteria.at(i)));
    }
    FGrid->resizeColumnToContents(gcColumn);
    FFilling = false;
}

QString TQueryBuilderView::GridText(int Row, TGridColumn Column) const
{
    // Sort and Grouping cells hold a combo box, the others an item; a cell with neither reads as
    // empty.
    if (auto *box = qobject_cast<QComboBox *>(FGrid->cellWidget(Row, Column)))
        return box->currentText();
    const QTableWidgetItem *item = FGrid->item(Row, Column);
    return item ? item->text() : QString();
}

void TQueryBuilderView::SetGridText(int Row, TGridColumn Column, const QString &Text)
{
    // Writing a cell raises the same signals as an edit by the user, so the caller has to set
    // FFilling around it.
    if (auto *box = qobject_cast<QComboBox *>(FGrid->cellWidget(Row, Column))) {
        box->setCurrentText(Text);
        return;
    }
    if (QTableWidgetItem *item = FGrid->item(Row, Column))
        item->setText(Text);
}

void TQueryBuilderView::GridEdited(int Row, int Column)
{
    // Carries one changed cell over into the statement. It does not rebuild the grid itself,
    // because the combo box whose signal leads here must survive the call. Changes made under
    // FFilling, and rows beyond the columns, are ignored.
    if (FFilling || Row < 0 || Row >= FSelect.Columns.size())
        return;
    TColumn &c = FSelect.Columns[Row];
    const QString ref = ColumnRefText(c);
    switch (Column) {
    case gcAlias: {
        const QString alias = GridText(Row, gcAlias).trimmed();
        // Taken before the alias changes, since it is the text by which an existing sort may name
        // this column.
        const QString oldAlias = c.Alias.isEmpty() ? QString() : WriteIdent(c.Alias, FDialect);
        c.Alias = alias.isEmpty() ? TIdent() : ProjectName(alias, FDialect);
        // A sort that named the column by its old alias names it as the grid does.
        if (!oldAlias.isEmpty())
            for (TOrder &o : FSelect.OrderBy)
                if (o.Expression.trimmed().compare(oldAlias, Qt::CaseInsensitive) == 0)
                    o.Expression = SortRefText(c);
        break;
    }
    case gcSort:
    case gcSortOrder: {
        // With two rows sorted as 1 and 2, a direction chosen in a third gives it 3. A number
        // already typed in the row is kept, and clearing the direction clears the number.
        if (Column == gcSort) {
            // A direction chosen takes the next free position; no direction, no position.
            const bool sorted = !GridText(Row, gcSort).isEmpty();
            QString order;
            if (sorted) {
                order = GridText(Row, gcSortOrder).trimmed();
                if (order.isEmpty()) {
                    int last = 0;
                    for (int r = 0; r < FGrid->rowCount(); ++r)
                        if (r != Row && !GridText(r, gcSort).isEmpty())
                            last = qMax(last, GridText(r, gcSortOrder).toInt());
                    order = QString::number(last + 1);
                }
            }
            // Writing the number would otherwise call this method again for the sort order cell,
            // in the middle of this edit.
            FFilling = true;
            SetGridText(Row, gcSortOrder, order);
            FFilling = false;
        }
        // ORDER BY: the sorted columns by their sort order, then what no column claims.
        QList<TOrder> kept;
        for (const TOrder &o : std::as_const(FSelect.OrderBy)) {
            bool claimed = false;
            for (int r = 0; r < FSelect.Columns.size() && !claimed; ++r)
                claimed = SortsBy(o, FSelect.Columns.at(r));
            if (!claimed)
                kept << o;
        }
        QList<QPair<int, TOrder>> sorted;
        for (int r = 0; r < FGrid->rowCount(); ++r) {
            const QString sort = GridText(r, gcSort);
            if (sort.isEmpty())
                continue;
            bool ok = false;
            int order = GridText(r, gcSortOrder).toInt(&ok);
            // A row with a direction but no readable number goes behind those numbered below 1000,
            // in the order of the rows.
            if (!ok)
                order = 1000 + r;
            // A summarised column sorts by its summary, as the database
            // requires of a grouped statement.
            sorted.append({order, TOrder{SortRefText(FSelect.Columns.at(r)), sort == QLatin1String("Descending")}});
        }
        // Stable, so that rows with the same number keep their order in the grid.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
        FSelect.OrderBy.clear();
        for (const auto &s : sorted)
            FSelect.OrderBy << s.second;
        FSelect.OrderBy += kept;
        break;
    }
    case gcGrouping: {
        const QString g = GridText(Row, gcGrouping);
        // The column's sort follows it to its summary, or back.
        const QString oldSort = SortRefText(c);
        // The old sort text had to be taken before this line, because SortRefText changes with the
        // summary. An expression never gets a summary here, whatever is chosen.
        c.Aggregate = g.isEmpty() || g == QLatin1String("Group By") || c.IsExpression() ? QString() : g.toUpper();
        for (TOrder &o : FSelect.OrderBy)
            if (o.Expression.trimmed().compare(oldSort, Qt::CaseInsensitive) == 0)
                o.Expression = SortRefText(c);
        // Its criteria follow it too, between WHERE and HAVING.
        if (!FCriteria.value(Row).isEmpty())
            WriteConditions();
        // GROUP BY is put together anew: first the entries no column claims, then the columns
        // marked "Group By" from top to bottom. A column switched to a summary drops out, because
        // it claims its old entry without adding a new one.
        QStringList group;
        for (const QString &e : std::as_const(FSelect.GroupBy)) {
            bool claimed = false;
            for (const TColumn &x : std::as_const(FSelect.Columns))
                claimed = claimed || e.trimmed().compare(ColumnRefText(x), Qt::CaseInsensitive) == 0;
            if (!claimed)
                group << e;
        }
        for (int r = 0; r < FGrid->rowCount(); ++r)
            if (GridText(r, gcGrouping) == QLatin1String("Group By"))
                group << ColumnRefText(FSelect.Columns.at(r));
        FSelect.GroupBy = group;
        break;
    }
    case gcCriteria:
        // Clearing the cell leaves an empty criterion, which WriteConditions skips, so the
        // condition disappears from the statement.
        FCriteria[Row] = GridText(Row, gcCriteria).trimmed();
        WriteConditions();
        break;
    default: return;
    }
    Q_UNUSED(ref);
    Changed();
}

// Builds WHERE and HAVING from nothing but the two rests and FCriteria. Whoever changes one of
// these, or a column's summary, has to call it, as the clauses do not follow by themselves.
void TQueryBuilderView::WriteConditions()
{
    // What no column claims first, then the criteria of the columns: a plain
    // column's in WHERE, a summarised column's (on its summary) in HAVING.
    // Each part, with an OR of its own, stays one condition beside the others.
    const auto single = [](const QString &Condition) {
        // AND binds tighter than OR, so an unwrapped "T.A = 1 OR T.A = 2" beside another condition
        // would change the meaning of both. SetSelect takes these parentheses off again when it
        // reads the criterion back.
        return HasTopLevelOr(Condition) ? QLatin1Char('(') + Condition + QLatin1Char(')') : Condition;
    };
    QStringList where, having;
    if (!FWhereRest.isEmpty())
        where << single(FWhereRest);
    if (!FHavingRest.isEmpty())
        having << single(FHavingRest);
    for (int r = 0; r < FSelect.Columns.size(); ++r) {
        if (FCriteria.value(r).isEmpty())
            continue;
        const TColumn &c = FSelect.Columns.at(r);
        if (c.Aggregate.isEmpty() || c.IsExpression())
            where << single(ColumnRefText(c) + QLatin1Char(' ') + FCriteria.at(r));
        else
            having << single(SortRefText(c) + QLatin1Char(' ') + FCriteria.at(r));
    }
    FSelect.Where = where.join(QStringLiteral(" AND "));
    FSelect.Having = having.join(QStringLiteral(" AND "));
}

// The common end of edits by the user. The boxes only need a repaint for their ticks; a caller
// that added or removed tables must have rebuilt them before, since the links are drawn from them
// here. Listeners are told last, when the statement and the diagram agree again.
void TQueryBuilderView::Changed()
{
    FChangedByUser = true;
    for (TqbTableBox *b : std::as_const(FBoxes))
        b->update();
    RebuildLinks();
    emit UserChanged();
}

// Returns the position of the new table, or -1 when the metadata has no object of that name. The
// object's fields are read first if they were not yet, so that its box can show them.
int TQueryBuilderView::AddObject(const QString &Name)
{
    const TqbObject *o = WantedObject(Name);
    if (!o)
        return -1;
    TTableRef t;
    t.Schema = o->SchemaIdent;
    t.Name = o->Ident;
    // The same object twice: the second one under an alias.
    if (RefOfQualifier(o->Name) >= 0) {
        // With Track in the statement the next ones become Track_1 and Track_2. The loop ends at
        // the first name that no table of the statement uses, since two tables under one name
        // could not be told apart.
        for (int n = 1;; ++n) {
            const QString alias = o->Name + QStringLiteral("_") + QString::number(n);
            if (RefOfQualifier(alias) < 0) {
                t.Alias = ProjectName(alias, FDialect);
                break;
            }
        }
    }
    int result;
    if (IsEmpty()) {
        FSelect.From = t;
        result = 0;
    } else {
        TJoin j;
        j.Table = t;
        // Taken before the append: the count of tables so far is the position the new one gets.
        const int self = RefCount();
        FSelect.Joins << j;
        // The project's relationships give the join its condition.
        QStringList conditions;
        // The first earlier table related to the new one supplies the condition, and further
        // related tables are not looked at. Both names are compared with the master and the
        // detail, as either table may be the master.
        for (int r = 0; r < self && conditions.isEmpty(); ++r) {
            const TqbObject *otherObject = FMetadata.Object(Ref(r));
            if (!otherObject)
                continue;
            const QString other = otherObject->Name;
            for (const TqbRelation &rel : std::as_const(FMetadata.Relations)) {
                const bool masterOther = rel.Master.compare(other, Qt::CaseInsensitive) == 0 && rel.Detail.compare(o->Name, Qt::CaseInsensitive) == 0;
                const bool masterSelf = rel.Master.compare(o->Name, Qt::CaseInsensitive) == 0 && rel.Detail.compare(other, Qt::CaseInsensitive) == 0;
                if (!masterOther && !masterSelf)
                    continue;
                // A relation of two field pairs gives two conditions joined by AND. Fields without
                // a partner in the other list are left out.
                for (int p = 0; p < rel.MasterFields.size() && p < rel.DetailFields.size(); ++p) {
                    const QString otherField = masterOther ? rel.MasterFields.at(p) : rel.DetailFields.at(p);
                    const QString selfField = masterOther ? rel.DetailFields.at(p) : rel.MasterFields.at(p);
                    conditions << FieldRefText(r, otherField) + QStringLiteral(" = ") + FieldRefText(self, selfField);
                }
                break;
            }
        }
        // A join without a relationship gets a condition that is always true, so the statement
        // stays valid. LinkFields recognises this text and puts the first real condition in its
        // place.
        FSelect.Joins.last().On = conditions.isEmpty() ? QStringLiteral("1 = 1") : conditions.join(QStringLiteral(" AND "));
        result = self;
    }
    RebuildBoxes();
    RebuildGrid();
    Changed();
    return result;
}

void TQueryBuilderView::RemoveObject(int R)
{
    if (R < 0 || R >= RefCount())
        return;
    // Copied before anything changes, since after the removal the same position stands for another
    // table.
    const QString q = Qualifier(R).Text;
    // Backwards, so that a removal does not shift the columns still to be looked at. The criterion
    // goes with its column, because the two lists share their index.
    for (int i = int(FSelect.Columns.size()) - 1; i >= 0; --i)
        if (FSelect.Columns.at(i).Table.Text.compare(q, Qt::CaseInsensitive) == 0) {
            FSelect.Columns.removeAt(i);
            if (i < FCriteria.size())
                FCriteria.removeAt(i);
        }
    FPlaces.remove(q.toCaseFolded());
    if (R == 0) {
        // The last table takes everything with it. Clear resets the flag and sends no signal, so
        // both are made good here, as this is an edit by the user.
        if (FSelect.Joins.isEmpty()) {
            Clear();
            FChangedByUser = true;
            emit UserChanged();
            return;
        }
        // The first joined table moves up to FROM. Its join kind and condition go with the join,
        // as FROM has neither.
        FSelect.From = FSelect.Joins.takeFirst().Table;
    } else {
        FSelect.Joins.removeAt(R - 1);
    }
    // A join whose condition names the removed table loses the condition.
    const QRegularExpression named(QStringLiteral("(^|[^A-Za-z0-9_$])[\"`\\[]?%1[\"`\\]]?\\s*\\.").arg(QRegularExpression::escape(q)),
                                   QRegularExpression::CaseInsensitiveOption);
    // The pattern finds the name, quoted or not, before a dot. A letter, digit, underscore or
    // dollar sign in front rules a match out, so with Track removed a condition on
    // PlaylistTrack.Id stays.
    for (TJoin &j : FSelect.Joins)
        if (named.match(j.On).hasMatch())
            j.On = QStringLiteral("1 = 1");
    // So do the other clauses: the statement never names a table it no longer has.
    const auto names = [&named](const QString &Text) { return named.match(Text).hasMatch(); };
    // Conditions standing beside an OR come as one part, so the whole of it goes when any side
    // names the removed table.
    const auto without = [&names](const QString &Conditions) {
        QStringList kept = Conjuncts(Conditions);
        kept.removeIf(names);
        return kept.join(QStringLiteral(" AND "));
    };
    FWhereRest = without(FWhereRest);
    FHavingRest = without(FHavingRest);
    FSelect.GroupBy.removeIf(names);
    FSelect.OrderBy.removeIf([&names](const TOrder &O) { return names(O.Expression); });
    // Needed after the columns, their criteria and the rests have been reduced, since the clauses
    // still hold the old conditions. The boxes follow, because their positions have shifted.
    WriteConditions();
    RebuildBoxes();
    RebuildGrid();
    Changed();
}

bool TQueryBuilderView::IsFieldChecked(int R, const QString &Field) const
{
    const QString q = Qualifier(R).Text;
    for (const TColumn &c : FSelect.Columns) {
        // Expressions do not tick a field, even when they use it; only a plain or summarised
        // column does.
        if (c.IsExpression() || c.Field.Text.compare(Field, Qt::CaseInsensitive) != 0)
            continue;
        // A column without a table counts only while the statement has a single table, the same
        // rule BoxFields follows.
        if (c.Table.Text.compare(q, Qt::CaseInsensitive) == 0 || (c.Table.isEmpty() && RefCount() == 1))
            return true;
    }
    return false;
}

void TQueryBuilderView::SetFieldChecked(int R, const QString &Field, bool Checked)
{
    // Asking for the state the field already has changes nothing, so no column is added twice and
    // no change is reported.
    if (R < 0 || R >= RefCount() || IsFieldChecked(R, Field) == Checked)
        return;
    if (Checked) {
        TColumn c;
        c.Table = Qualifier(R);
        c.Field = ProjectName(Field, FDialect);
        if (const TqbObject *o = FMetadata.Object(Ref(R)); o && o->FieldIndex(Field) >= 0)
            c.Field = o->Fields.at(o->FieldIndex(Field)).Ident;
        FSelect.Columns << c;
        // Keeps FCriteria as long as the list of columns.
        FCriteria << QString();
    } else {
        const QString q = Qualifier(R).Text;
        bool hadCriteria = false;
        // The same field may stand in several columns, and unticking removes all of them; going
        // backwards keeps the remaining indexes right.
        for (int i = int(FSelect.Columns.size()) - 1; i >= 0; --i) {
            const TColumn &c = FSelect.Columns.at(i);
            if (c.IsExpression() || c.Field.Text.compare(Field, Qt::CaseInsensitive) != 0
                || !(c.Table.Text.compare(q, Qt::CaseInsensitive) == 0 || (c.Table.isEmpty() && RefCount() == 1)))
                continue;
            const QString ref = ColumnRefText(c);
            // The grouping and the sorts are cleared while c still refers to the column; removing
            // it from the list ends that reference.
            FSelect.GroupBy.removeIf([&](const QString &e) { return e.trimmed().compare(ref, Qt::CaseInsensitive) == 0; });
            FSelect.OrderBy.removeIf([&](const TOrder &o) { return SortsBy(o, c); });
            FSelect.Columns.removeAt(i);
            // The criterion is taken out on the left of the ||, so that it leaves the list even
            // when an earlier column has already set the flag.
            if (i < FCriteria.size())
                hadCriteria = !FCriteria.takeAt(i).isEmpty() || hadCriteria;
        }
        // The column's criteria leave the statement with its row, as its sort does.
        if (hadCriteria)
            WriteConditions();
    }
    RebuildGrid();
    Changed();
}

void TQueryBuilderView::LinkFields(int A, const QString &FieldA, int B, const QString &FieldB)
{
    if (A == B || A < 0 || B < 0 || A >= RefCount() || B >= RefCount())
        return;
    // The condition goes to the join of the later table, where both tables are known. Dragging
    // from position 3 to position 1 gives early 1 and late 3, and so the join with index 2.
    const int early = std::min(A, B), late = std::max(A, B);
    const QString fe = early == A ? FieldA : FieldB, fl = early == A ? FieldB : FieldA;
    const QString cond = FieldRefText(early, fe) + QStringLiteral(" = ") + FieldRefText(late, fl);
    QString &on = FSelect.Joins[late - 1].On;
    // The condition that is always true gives way to the first real one; later links are added to
    // what is there, which lets a join run over several pairs of fields.
    on = on.trimmed() == QLatin1String("1 = 1") || on.trimmed().isEmpty() ? cond : on + QStringLiteral(" AND ") + cond;
    Changed();
}

void TQueryBuilderView::SetJoinKind(int R, TJoin::TKind Kind)
{
    // Position 0 is the FROM table, which has no join. Choosing the kind the join already has is
    // not reported as a change.
    if (R < 1 || R >= RefCount() || FSelect.Joins.at(R - 1).Kind == Kind)
        return;
    FSelect.Joins[R - 1].Kind = Kind;
    Changed();
}
