#pragma once
// The diagram of the relationship editor on a QGraphicsScene: a box per object
// with a caption and one line per field, and links from a field line of the
// master box (end "one") to a field line of the detail box (end "infinity").
#include <QFont>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>

enum class TItemType { itOriginal, itDuplicate };

class QMimeData;
class TDiagramLink;

class TDiagramBox : public QGraphicsItem {
public:
    // TextWidth gives a text's width in the application font (the diagram measures
    // each distinct text once).
    TDiagramBox(const QString &Caption, const QStringList &Lines, TItemType Type,
                const std::function<qreal(const QString &)> &TextWidth);
    QString Caption() const { return FCaption; }
    const QStringList &Lines() const { return FLines; }
    TItemType ItemType() const { return FType; }
    // The line of a field (letter case ignored), -1 when none.
    int LineOf(const QString &Field) const;
    // The line under a point in scene coordinates, -1 over the caption or outside.
    int LineAt(const QPointF &ScenePos) const;
    // Where links meet line Index, on the side facing Towards.
    QPointF Anchor(int Index, const QPointF &Towards) const;
    int SelectedLine() const { return FSelectedLine; }
    void SetSelectedLine(int Index);
    // Grows the scene to take the box in wherever it stands, so the view can be
    // scrolled to it.
    void WidenScene();
    QList<TDiagramLink *> Links;

    QRectF boundingRect() const override;
    void paint(QPainter *Painter, const QStyleOptionGraphicsItem *Option, QWidget *Widget) override;

protected:
    QVariant itemChange(GraphicsItemChange Change, const QVariant &Value) override;

private:
    QString FCaption;
    QStringList FLines;
    TItemType FType;
    int FSelectedLine = -1;
    qreal FWidth = 160;
};

enum class TLinkEnd { One, Infinity };

class TDiagramLink : public QGraphicsPathItem {
public:
    TDiagramLink(TDiagramBox *Begin, int BeginLine, TDiagramBox *End, int EndLine);
    TDiagramBox *BeginBox() const { return FBegin; }
    TDiagramBox *EndBox() const { return FEnd; }
    int BeginLine() const { return FBeginLine; }
    int EndLine() const { return FEndLine; }
    TLinkEnd BeginStyle() const { return TLinkEnd::One; }
    TLinkEnd EndStyle() const { return TLinkEnd::Infinity; }
    bool Integrity = false;
    bool Update = false;
    bool Delete = false;
    void UpdatePath();
    // Where the mark of an end ("1" at the master, the infinity sign at the
    // detail) is drawn, in the link's coordinates.
    QRectF EndMarkRect(bool Begin) const { return Begin ? FBeginMark : FEndMark; }
    // The path and both end marks: a mark above the path's highest point is
    // painted too.
    QRectF boundingRect() const override;
    void paint(QPainter *Painter, const QStyleOptionGraphicsItem *Option, QWidget *Widget) override;

private:
    TDiagramBox *FBegin;
    TDiagramBox *FEnd;
    int FBeginLine;
    int FEndLine;
    QPointF FFrom, FTo;
    QRectF FBeginMark, FEndMark;   // EndMarkRect, kept from UpdatePath
};

// The view: takes objects dropped from the object list and draws links by
// dragging from a field line of one box onto a field line of another.
class TRelationshipDiagram : public QGraphicsView {
    Q_OBJECT
public:
    explicit TRelationshipDiagram(QWidget *Parent = nullptr);
    ~TRelationshipDiagram() override;
    QGraphicsScene *Scene() const { return FScene; }
    // Boxes and links in the order they were added.
    const QList<TDiagramBox *> &Boxes() const { return FBoxes; }
    const QList<TDiagramLink *> &Links() const { return FLinks; }
    TDiagramBox *AddBox(const QString &Caption, const QStringList &Lines, TItemType Type);
    // The first box of that caption (letter case counts) and type, nullptr when none.
    TDiagramBox *FindBox(const QString &Caption, TItemType Type) const;
    TDiagramLink *AddLinkItem(TDiagramBox *Begin, int BeginLine, TDiagramBox *End, int EndLine);
    // The link from Begin's line to End's line, nullptr when none.
    TDiagramLink *FindLink(const TDiagramBox *Begin, int BeginLine, const TDiagramBox *End, int EndLine) const;
    void RemoveLink(TDiagramLink *Link);
    // The box's links first, from the last to the first.
    void RemoveBox(TDiagramBox *Box);
    void Clear();
    TDiagramBox *SelectedBox() const;
    TDiagramLink *SelectedLink() const;
    // A link between two boxes of From's and To's captions other than From and To
    // themselves (a table's original and duplicate box), nullptr when none: two
    // objects have one relationship, so its links join one pair of boxes.
    TDiagramLink *LinkOfPairElsewhere(const TDiagramBox *From, const TDiagramBox *To) const;
    // Whether a field line of From may be dropped on a line of To, and the drop:
    // a new link with all flags off. The same pair dropped again adds nothing.
    bool CanDropField(const TDiagramBox *From, const TDiagramBox *To) const;
    TDiagramLink *DropField(TDiagramBox *From, int FromLine, TDiagramBox *To, int ToLine);

    // An object dragged from the list: asked whether it is accepted, then dropped.
    std::function<bool(const QString &)> AcceptObject;
    std::function<void(const QString &, const QPointF &)> DropObject;

signals:
    void Changed();
    // A field line of Master was dropped on a line of Detail while the two objects
    // are linked through Twin's other box: nothing was drawn.
    void FieldDropRefused(const QString &Master, const QString &Detail, const QString &Twin);
    void ContextMenuAt(const QPoint &GlobalPos);

protected:
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    TDiagramBox *BoxAt(const QPointF &ScenePos) const;
    QString DraggedObject(const QMimeData *Data) const;
    qreal TextWidth(const QString &Text);

    QGraphicsScene *FScene;
    QList<TDiagramBox *> FBoxes;
    QList<TDiagramLink *> FLinks;
    QHash<QString, QList<TDiagramBox *>> FByCaption;   // in the order they were added
    QHash<QString, qreal> FTextWidths;                  // field names repeat across tables
    QFont FWidthFont;                                   // the font FTextWidths were measured in
    TDiagramBox *FDragBox = nullptr;
    int FDragLine = -1;
    QGraphicsLineItem *FRubber = nullptr;
    // Where AddBox puts the next box: rows of three, each row below the tallest
    // box of the row above.
    void ResetPlacement();
    qreal FNextX = 0;
    qreal FRowTop = 0;
    qreal FRowBottom = 0;
    int FInRow = 0;
};

// The mime type of an object name dragged from the object list.
inline const char *ObjectMimeType = "application/x-velobrix-object";
