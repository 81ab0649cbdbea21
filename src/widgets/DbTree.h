#pragma once
// The database object tree: a model of our own behind the main window's tree view
// (root = the connected database, six group nodes, one node per object, one node
// per supported field), the list of project objects with their kinds, and the
// routines that build and patch both from the generator library.
//
// An object's field nodes are made when they are first asked for: when a view opens
// the object (fetchMore), or when a field node is looked up by its text. Until then
// the object node shows its expand arrow (hasChildren) without holding a node per
// field, so opening a large project costs one node per object.
//
// The tree holds texts, images and kinds only; the objects stay in the library.
// Building never re-enters the event loop, so no command can change the project
// while it is being walked.
#include "core/AppContext.h"
#include "core/Utils.h"
#include <QHash>
#include <QModelIndex>
#include <QObject>
#include <QStandardItemModel>
#include <functional>

class KXP;
class KXPDatabase;
class KXPTable;
class QTreeView;

namespace DbTree {
// Group node texts, in tree order.
inline const QString Tables = QStringLiteral("Tables");
inline const QString Views = QStringLiteral("Views");
inline const QString CustomViews = QStringLiteral("Custom Views");
inline const QString Reports = QStringLiteral("Reports");
inline const QString CustomFiles = QStringLiteral("Custom Files");
inline const QString LinkedTables = QStringLiteral("Linked Tables");
QStringList GroupNames();

// Node levels: 0 root, 1 group, 2 object, 3 field.
enum TLevel { Root = 0, Group = 1, Object = 2, Field = 3 };

enum TRole {
    LevelRole = Qt::UserRole + 1,   // TLevel
    ImageRole,                      // index into the shared image list
    KindRole,                       // TObjectKind of an object node
    StateImageRole,                 // generate state of an object node: 1 generated, 2 not; 0 other nodes
    ErrorRole,                      // the object carries an error text (TblError)
    DrawDisabledRole,               // the node is drawn disabled (a linked table with an error)
    FieldsPendingRole,              // an object node's field nodes are still to be made
};
}

// How one object appears: its group, image and kind code. Known is false for an
// object that gets no node (no object kind of the library is unknown today, but
// the rule stays: such an object is listed with kind 0 and has no node).
struct TObjectNodeInfo {
    bool Known = false;
    QString Group;
    int Image = -1;
    TObjectKind Kind = okNone;
    bool HasError = false;
};
TObjectNodeInfo ObjectNodeInfo(const KXPTable &Table);
// The kind and image of a report by its report type ("custom", "summary",
// "crosstab", "dashboard"; an unknown type gives kind 0).
TObjectKind ReportKind(const QString &ReportType);
int ReportImage(const QString &ReportType);

// The root text for a database: the file name of an Access database, the
// connection string (passwords removed) of a connection-string database, the
// database name of a server database, the schema of an Oracle database, else
// the database's name. Never shows a password.
QString ConnectionDisplayNameOf(const KXPDatabase &Db);

// The children of the root and of the group nodes are indexed by name (letter
// case ignored), so finding an object's node does not scan its group.
class TDbTreeModel : public QStandardItemModel, public TChildTextIndex {
    Q_OBJECT
public:
    explicit TDbTreeModel(QObject *Parent = nullptr);

    // Looks a linked table up by name when a node is drawn; null: drawn as stored.
    void SetTableLookup(std::function<const KXPTable *(const QString &)> Lookup) { FLookup = std::move(Lookup); }

    QStandardItem *RootItem() const;
    QStandardItem *GroupItem(const QString &GroupName) const;
    // The object node of Name below the group, nullptr when absent (names ignore case;
    // of names that differ in letter case only, the exact one wins).
    QStandardItem *ObjectItem(const QString &GroupName, const QString &Name) const;

    static QStandardItem *NewItem(const QString &Text, DbTree::TLevel Level, int Image);

    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    // A node's roles, those that follow from its level and image included.
    QMap<int, QVariant> itemData(const QModelIndex &Index) const override;
    // Makes the object's field nodes first, so a field is found as if they had always been there.
    bool FindChildByText(const QModelIndex &Parent, const QString &Text, QModelIndex &Found) const override;

    // Field nodes made on demand. The source gives the field nodes of an object by its
    // name (the library is asked when the nodes are made, not before).
    using TFieldSource = std::function<QList<QStandardItem *>(const QString &ObjectName)>;
    void SetFieldSource(TFieldSource Source) { FFieldSource = std::move(Source); }
    // Node's field nodes are made when first asked for (Pending), or there are none to make.
    void SetFieldsPending(QStandardItem *Node, bool Pending);
    bool FieldsPending(const QStandardItem *Node) const;
    // Makes Node's field nodes now when they are still to be made (one insertion).
    void FetchFields(QStandardItem *Node);

    bool hasChildren(const QModelIndex &Parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &Parent) const override;
    void fetchMore(const QModelIndex &Parent) override;

private:
    // Null for a parent whose children are not indexed (object and field nodes).
    const QHash<QString, QStandardItem *> *ChildIndex(QStandardItem *Parent) const;
    void ChildrenInserted(const QModelIndex &Parent, int First, int Last);
    std::function<const KXPTable *(const QString &)> FLookup;
    TFieldSource FFieldSource;
    // Parent item -> case-folded child text -> first child of that text.
    mutable QHash<const QStandardItem *, QHash<QString, QStandardItem *>> FChildIndex;
};

class TDbTreeController : public QObject {
    Q_OBJECT
public:
    explicit TDbTreeController(TAppContext &Context, QObject *Parent = nullptr);

    TDbTreeModel *Model() const { return FModel; }
    // The view that shows the model (optional: without one nothing is expanded or selected).
    void SetView(QTreeView *View);
    QTreeView *View() const { return FView; }

    // Rebuilds tree and ProjectObjects from the project's main database. Sets
    // ConnectionDisplayName. Without a database the tree stays empty.
    void BrowseData();
    // Empties the tree and ProjectObjects.
    void ClearTree();
    // Adds the object's node below its group and its ProjectObjects entry (its field
    // nodes follow when first asked for); returns the node (null for an object without a node).
    QStandardItem *AddTableNode(KXPTable *ATable);
    // Refreshes the state image of Node (may be null: then only the grids are told)
    // from the object and drops its field nodes, which are made afresh when next
    // asked for; the node is collapsed. Nothing without ATable.
    void LoadTableNode(KXPTable *ATable, QStandardItem *Node);
    // ABaseName followed by the smallest N >= 1 whose result is not a project object.
    QString GetNewName(const QString &ABaseName) const;
    // The node of the object; selected in the view when Select is set.
    QModelIndex FindObjectNode(const KXPTable *Table, bool Select);
    // The view's current node is the root or an object node.
    bool CanShowObjectProperties() const;
    // A rebuild (BrowseData) is running: object nodes join the model at its end.
    bool IsBuilding() const { return FBuildRoot != nullptr; }
    // Makes the tree's first node current (after a rebuild).
    void SelectFirstNode();

signals:
    // The tree and ProjectObjects were emptied (grids drop their rows).
    void TreeCleared();
    // A rebuild has added the root and the group nodes; the objects follow.
    void TreeRebuildStarted();
    // An object node was added (by a rebuild or by an object command). The pointer
    // is valid while the project's database is not replaced; do not keep it.
    void ObjectNodeAdded(KXPTable *Table);
    // An object's field nodes and state were refreshed; grids refill its row.
    void ObjectNodeLoaded(KXPTable *Table);
    // A rebuild finished (report images, grid columns and group states follow).
    void TreeRebuilt();

private:
    KXP *App() const;
    void ExpandGroups();
    // The field nodes of the object named Name, from the library.
    QList<QStandardItem *> FieldNodes(const QString &Name) const;

    TAppContext &FContext;
    TDbTreeModel *FModel;
    QTreeView *FView = nullptr;
    QStandardItem *FBuildRoot = nullptr;   // the root being built by BrowseData
};
