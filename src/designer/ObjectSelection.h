#pragma once
// Object selection in the database object tree: what selecting the root, a group,
// an object or a field shows, loading an object on demand, the tree busy flag that
// refuses a second selection while one is processed, and the generate-state icons
// of object nodes (click to flip the object's Generate flag, hover feedback).
//
// The tree's model is the object tree's own: level 0 the root (the connection's
// display name), level 1 the groups, level 2 the objects, level 3 their fields, the
// node text in the display role. The state icon of an object node is the integer in
// StateImageRole (-1 none, 1 generated, 2 not generated, 4 and 5 the same under the
// pointer), mirrored to the check-state role so that the tree draws it as a check
// box; nodes should not be user-checkable, clicks are handled here.
#include "designer/DesignerHost.h"
#include "widgets/DbTree.h"
#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <functional>

class QTreeView;
class TAppContext;
class TCurrentObjects;
class TFieldsGridController;
class TTablesGridController;

// A selection model that asks before the current node changes.
class TGuardedSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    using QItemSelectionModel::QItemSelectionModel;
    std::function<bool(const QModelIndex &)> Changing;
    void setCurrentIndex(const QModelIndex &Index, QItemSelectionModel::SelectionFlags Command) override;
    void select(const QItemSelection &Selection, QItemSelectionModel::SelectionFlags Command) override;
    using QItemSelectionModel::select;
};

// Draws the state icon of object nodes (highlighted while hovered) and finds it.
class TStateIconDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    bool editorEvent(QEvent *Event, QAbstractItemModel *Model, const QStyleOptionViewItem &Option, const QModelIndex &Index) override;
    // The state icon's rectangle for a node drawn in Rect; empty without an icon.
    QRect StateIconRect(const QTreeView *Tree, const QModelIndex &Index) const;
};

class TObjectSelectionController : public QObject {
    Q_OBJECT
public:
    // The object tree keeps the generate state of object nodes in this role.
    static constexpr int StateImageRole = DbTree::StateImageRole;

    TObjectSelectionController(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host, TDesignerState &State,
                               QTreeView *Tree, TTablesGridController *Tables, TFieldsGridController *Fields,
                               QObject *Parent = nullptr);

    QTreeView *Tree() const { return FTree; }
    // Puts a model on the tree and guards its selection. A caller that sets the tree's
    // model itself calls AttachSelectionModel afterwards.
    void SetModel(QAbstractItemModel *Model);
    void AttachSelectionModel();

    // 0 root, 1 group, 2 object, 3 field; -1 for no node.
    static int Level(const QModelIndex &Node);

    // ---- selection ----
    // Whether the tree may move to Node.
    bool TreeView1Changing(const QModelIndex &Node);
    // Shows what Node stands for.
    void TreeView1Change(const QModelIndex &Node);
    QString TreeView1Hint(const QModelIndex &Node);

    // ---- generate-state icons ----
    static int StateImage(const QModelIndex &Node);
    // Sets the state image (and the check state the tree draws).
    static void SetStateImage(QAbstractItemModel *Model, const QModelIndex &Node, int Image);
    // The object node whose state icon is at Pos (viewport coordinates), if any.
    QModelIndex StateIconAt(const QPoint &Pos) const;
    void TreeView1MouseMove(const QPoint &Pos);
    void TreeView1MouseUp(const QPoint &Pos);
    // Flips the Generate flag of the node's object.
    void ToggleGenerate(const QModelIndex &Node);
    void RefreshObjectStateIcons(const QString &Name);
    bool HasTableGen();
    QModelIndex HoveredNode() const { return FHovered; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void RefreshNode(const QModelIndex &Node);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TDesignerHost &FHost;
    TDesignerState &FState;
    QTreeView *FTree;
    TTablesGridController *FTables;
    TFieldsGridController *FFields;
    TStateIconDelegate *FDelegate;
    QPersistentModelIndex FHovered;
};
