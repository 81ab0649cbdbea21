/*
 * Builds the tree from the generator library and answers the view's questions about it. BrowseData
 * assembles root, groups and object nodes outside the model, AddTableNode and LoadTableNode
 * filling each object in, and then inserts the whole tree at once. Object nodes start without
 * children; the model's FetchFields makes them later by calling back into the controller's
 * FieldNodes with the node's text. Nodes compute their roles from a few plain members, and a value
 * stored on a node takes precedence. The model's name index holds raw item pointers, so it has to
 * be dropped before indexed rows go away.
 */
#include "widgets/DbTree.h"
#include "core/WaitCursor.h"
#include "core/Utils.h"
#include "widgets/TreeViewUtils.h"
#include "core/DbTypes.h"
#include "core/Quoting.h"
#include "genlib/ConnStrSyntax.h"
#include "genlib/KXP.h"
#include "widgets/ImageList.h"
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPalette>
#include <QTreeView>

namespace {


// An error state with an image of its own shows that image; any other error
// state the object's glyph with the set's error badge.
QIcon NodeIcon(int Image, bool Error)
{
    const bool ownErrorImage = Image == Images::CustomViewError || Image == Images::SummaryReportError
        || Image == Images::CrosstabReportError;
    return Error && !ownErrorImage ? ImageListErrorIcon(Image) : ImageListIcon(Image);
}

// The comparison is exact, letter case included; a text that is no group name gets the plain
// folder image.
int GroupImage(const QString &Group)
{
    if (Group == DbTree::Tables) return Images::GroupTables;
    if (Group == DbTree::Views) return Images::GroupViews;
    if (Group == DbTree::CustomViews) return Images::GroupCustomViews;
    if (Group == DbTree::Reports) return Images::GroupReports;
    if (Group == DbTree::CustomFiles) return Images::GroupCustomFiles;
    if (Group == DbTree::LinkedTables) return Images::GroupLinkedTables;
    return Images::Folder;
}

// A node that keeps its text only: its level, image, state image, flags and icon (and
// an object's kind and error state) follow from what it was made with until they are
// set. A large project has a node per object (and per field of each opened object), so
// each node stays small and is made without a chain of setData.
class TDbTreeItem final : public QStandardItem {
public:
    // A type number of its own lets Of() tell these nodes from plain QStandardItems by type()
    // before it casts; both overloads pass null through as null.
    static constexpr int Type = UserType + 1;

    TDbTreeItem(const QString &Text, DbTree::TLevel Level, int Image) : QStandardItem(Text), FLevel(Level), FImage(Image) {}

    static TDbTreeItem *Of(QStandardItem *Item) { return Item && Item->type() == Type ? static_cast<TDbTreeItem *>(Item) : nullptr; }
    static const TDbTreeItem *Of(const QStandardItem *Item)
    {
        return Item && Item->type() == Type ? static_cast<const TDbTreeItem *>(Item) : nullptr;
    }

    // The field nodes are still to be made.
    bool FieldsPending = false;

    // An object node's image, kind and error state; what was set on the node for them gives way.
    void SetObjectLook(const TObjectNodeInfo &Info)
    {
        // Stored values win over implied ones in data(), so a leftover image, kind, error or icon
        // would hide the members set below. The base class's data() is called by name to see what
        // is really stored; the overridden one would nearly always find a value.
        for (const int role : {int(DbTree::ImageRole), int(DbTree::KindRole), int(DbTree::ErrorRole), int(Qt::DecorationRole)})
            if (QStandardItem::data(role).isValid())
                QStandardItem::setData(QVariant(), role);
        // An unchanged look sends no signal, so a repeated refresh causes no redraw.
        if (FImage == Info.Image && FKind == Info.Kind && FError == Info.HasError)
            return;
        FImage = Info.Image;
        FKind = Info.Kind;
        FError = Info.HasError;
        // A node still being built belongs to no model and has nobody to notify.
        if (QStandardItemModel *m = model()) {
            const QModelIndex i = index();
            // The text role is not in this list, so the model's dataChanged handler keeps its name
            // index.
            emit m->dataChanged(i, i, {DbTree::ImageRole, DbTree::KindRole, DbTree::ErrorRole, Qt::DecorationRole});
        }
    }

    QVariant data(int Role) const override
    {
        QVariant v = QStandardItem::data(Role);
        return v.isValid() ? v : Implied(Role);
    }
    // Qt 6 views fetch several roles in one call through this method instead of data(). Without
    // the override they would see stored values alone, and nodes would be drawn without icons.
    void multiData(QModelRoleDataSpan Span) const override
    {
        QStandardItem::multiData(Span);
        for (QModelRoleData &d : Span)
            if (!d.data().isValid())
                d.setData(Implied(d.role()));
    }
    QStandardItem *clone() const override { return new TDbTreeItem(*this); }
    int type() const override { return Type; }

protected:
    // Used by clone(). The QStandardItem copy takes over the stored values but neither the
    // children nor the model, so the plain members have to be copied here by hand.
    TDbTreeItem(const TDbTreeItem &Other)
        : QStandardItem(Other), FieldsPending(Other.FieldsPending), FLevel(Other.FLevel), FImage(Other.FImage),
          FKind(Other.FKind), FError(Other.FError)
    {
    }

private:
    // The value of a role that was not set on the node. An invalid result means the role has no
    // value, as for the kind and error state of a root, group or field node.
    QVariant Implied(int Role) const
    {
        switch (Role) {
        case DbTree::LevelRole:
            return int(FLevel);
        case DbTree::ImageRole:
            return FImage;
        case DbTree::StateImageRole:
            return 0;
        case DbTree::FieldsPendingRole:
            return FieldsPending;
        case DbTree::KindRole:
            return FLevel == DbTree::Object ? QVariant(int(FKind)) : QVariant();
        case DbTree::ErrorRole:
            return FLevel == DbTree::Object ? QVariant(FError) : QVariant();
        case Qt::DecorationRole:
            return NodeIcon(FImage, FError);
        // QStandardItem::flags() reads its flags from this role and falls back to a default that
        // includes editing. Answering here keeps nodes read-only without storing flags on each
        // one.
        case Qt::UserRole - 1:   // the flags: a node is never edited in place
            return int(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        default:
            return QVariant();
        }
    }

    DbTree::TLevel FLevel;
    int FImage;
    TObjectKind FKind = okNone;
    bool FError = false;
};

// Gives Item the look of Info: one of our nodes takes it into its members, while any other item
// gets the same facts as stored roles, so readers of the roles find them either way.
void SetObjectLook(QStandardItem *Item, const TObjectNodeInfo &Info)
{
    if (TDbTreeItem *n = TDbTreeItem::Of(Item)) {
        n->SetObjectLook(Info);
        return;
    }
    Item->setData(Info.Image, DbTree::ImageRole);
    Item->setData(int(Info.Kind), DbTree::KindRole);
    Item->setData(Info.HasError, DbTree::ErrorRole);
    Item->setIcon(NodeIcon(Info.Image, Info.HasError));
}

} // namespace

QStringList DbTree::GroupNames()
{
    // BrowseData creates the group nodes in this order, so it is also the order on screen.
    return {Tables, Views, CustomViews, Reports, CustomFiles, LinkedTables};
}

TObjectKind ReportKind(const QString &ReportType)
{
    // Blanks around the type and letter case do not matter: " Summary " gives okSummary. An empty
    // type ends as okNone.
    const QString t = ReportType.trimmed().toLower();
    if (t == QLatin1String("custom")) return okCustomFile;
    if (t == QLatin1String("summary")) return okSummary;
    if (t == QLatin1String("crosstab")) return okCrosstab;
    if (t == QLatin1String("dashboard")) return okDashboard;
    return okNone;
}

int ReportImage(const QString &ReportType)
{
    switch (ReportKind(ReportType)) {
    case okCustomFile: return Images::CustomFile;
    case okSummary: return Images::SummaryReport;
    case okCrosstab: return Images::CrosstabReport;
    case okDashboard: return Images::Dashboard;
    default: return Images::Report;
    }
}

// Works from the object's own properties alone and changes nothing, so it can be called again
// whenever the object may have changed. The group text it gives must equal one of the names in
// GroupNames(), or AddTableNode finds no group and makes no node.
TObjectNodeInfo ObjectNodeInfo(const KXPTable &T)
{
    TObjectNodeInfo i;
    i.Known = true;
    switch (T.Kind()) {
    case KXPTableKind::Table:
        i.Group = DbTree::Tables;
        i.Image = Images::Table;
        i.Kind = okTable;
        break;
    case KXPTableKind::View:
        i.Group = DbTree::Views;
        i.Image = Images::View;
        i.Kind = okView;
        break;
    case KXPTableKind::CustomView:
        i.Group = DbTree::CustomViews;
        i.Kind = okCustomView;
        // Here the error picks a different image as well as the flag; NodeIcon knows that image
        // and adds no badge to it.
        i.HasError = !T.TblError().isEmpty();
        i.Image = i.HasError ? Images::CustomViewError : Images::CustomView;
        break;
    case KXPTableKind::Report:
        i.Kind = ReportKind(T.TblReportType());
        i.Image = ReportImage(T.TblReportType());
        if (i.Kind == okCustomFile) {
            i.Group = DbTree::CustomFiles;
        } else {
            i.Group = DbTree::Reports;
            // Only summary and crosstab reports show an error. A dashboard or a report of unknown
            // type stays unmarked even when it has an error text, and so does a custom file, which
            // took the branch above.
            i.HasError = !T.TblError().isEmpty() && (i.Kind == okSummary || i.Kind == okCrosstab);
            if (i.HasError)
                i.Image = i.Kind == okSummary ? Images::SummaryReportError : Images::CrosstabReportError;
        }
        break;
    case KXPTableKind::LinkTable:
        i.Group = DbTree::LinkedTables;
        i.Image = Images::LinkTable;
        i.Kind = okLinkTable;
        i.HasError = !T.TblError().isEmpty();
        break;
    default:
        // Group stays empty, Image -1 and Kind okNone, the defaults of the struct.
        i.Known = false;
        break;
    }
    return i;
}

QString ConnectionDisplayNameOf(const KXPDatabase &Db)
{
    const QString type = Db.Type();
    if (type.compare(DbTypeCode::Access, Qt::CaseInsensitive) == 0) {
        QString path = Db.PhysicalPath();
        // Off Windows, QFileInfo does not treat a backslash as a separator. With the slashes
        // turned, "C:\data\shop.mdb" gives "shop.mdb" on every platform.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return QFileInfo(path).fileName();
    }
    if (type.compare(DbTypeCode::ConnectionString, Qt::CaseInsensitive) == 0)
        return StripConnStrPasswords(Db.ConnectionString());
    // The MSSQL code is searched for within the type, so longer types that contain it count too;
    // the other codes must match in full. An empty database name falls back to the connection's
    // own name.
    if (type.contains(DbTypeCode::MSSQL, Qt::CaseInsensitive) || type.compare(DbTypeCode::MySQL, Qt::CaseInsensitive) == 0
        || type.compare(DbTypeCode::PostgreSQL, Qt::CaseInsensitive) == 0)
        return Db.DatabaseName().isEmpty() ? Db.Name() : Db.DatabaseName();
    if (type.compare(DbTypeCode::Oracle, Qt::CaseInsensitive) == 0)
        return Db.Schema();
    return Db.Name();
}

// ---- model ----

TDbTreeModel::TDbTreeModel(QObject *Parent) : QStandardItemModel(Parent)
{
    // The index follows the model: insertions extend it, anything else below the
    // root or a group drops it (rebuilt on the next lookup).
    const auto forget = [this] { FChildIndex.clear(); };
    // This signal comes after the rows are in place, so the slot can already read the new children
    // and their final row numbers.
    connect(this, &QAbstractItemModel::rowsInserted, this, &TDbTreeModel::ChildrenInserted);
    // The index is cleared before the removal, while its pointers are still valid. Rows below an
    // object node are fields, which are not indexed, so refreshing an object's fields costs no
    // rebuild of the index.
    connect(this, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &P) {
        if (!P.isValid() || P.data(DbTree::LevelRole).toInt() < DbTree::Object)
            FChildIndex.clear();
    });
    connect(this, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
    connect(this, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &TopLeft, const QModelIndex &, const QList<int> &Roles) {
                // An empty role list means that anything may have changed, the text included.
                // Changes of image, state or error alone leave the names as they are and keep the
                // index.
                if (Roles.isEmpty() || Roles.contains(Qt::DisplayRole) || Roles.contains(Qt::EditRole)) {
                    const QModelIndex p = TopLeft.parent();
                    FChildIndex.remove(p.isValid() ? itemFromIndex(p) : invisibleRootItem());
                }
            });
}

// The index of Parent's children, built on first use and kept in FChildIndex. The returned pointer
// leads into that hash, so use it at once: a later insertion or clearing there can make it
// invalid.
const QHash<QString, QStandardItem *> *TDbTreeModel::ChildIndex(QStandardItem *Parent) const
{
    if (!Parent)
        return nullptr;
    if (Parent != invisibleRootItem() && Parent->data(DbTree::LevelRole).toInt() >= DbTree::Object)
        return nullptr;
    auto it = FChildIndex.find(Parent);
    if (it != FChildIndex.end())
        return &*it;
    QHash<QString, QStandardItem *> index;
    index.reserve(Parent->rowCount());
    // Backwards, so the first child of a text stays.
    for (int r = Parent->rowCount() - 1; r >= 0; --r)
        if (QStandardItem *c = Parent->child(r))
            index.insert(c->text().toCaseFolded(), c);
    return &*FChildIndex.insert(Parent, std::move(index));
}

void TDbTreeModel::ChildrenInserted(const QModelIndex &Parent, int First, int Last)
{
    QStandardItem *p = Parent.isValid() ? itemFromIndex(Parent) : invisibleRootItem();
    // A parent not indexed yet needs no update; its first lookup reads all children, the new ones
    // included.
    auto it = FChildIndex.find(p);
    if (it == FChildIndex.end())
        return;
    for (int r = First; r <= Last; ++r) {
        QStandardItem *c = p->child(r);
        if (!c)
            continue;
        const QString key = c->text().toCaseFolded();
        // Among texts equal but for letter case, the child in the topmost row stays indexed. If
        // "Actor" is indexed and "actor" is inserted above it at row 1, Actor's row is now greater
        // than 1 and the entry moves to "actor".
        auto e = it->find(key);
        if (e == it->end())
            it->insert(key, c);
        else if ((*e)->row() > r)
            *e = c;
    }
}

// True means the index gave the answer, with Found invalid when no child has the text. False means
// the parent is not indexed and Found was left untouched; this is the result for an object node
// too, even though its fields have just been made.
bool TDbTreeModel::FindChildByText(const QModelIndex &Parent, const QString &Text, QModelIndex &Found) const
{
    QStandardItem *p = Parent.isValid() ? itemFromIndex(Parent) : invisibleRootItem();
    // A field is looked for below its object: the object's field nodes are made first
    // (the tree shows them all along; they are only made late).
    if (FieldsPending(p))
        const_cast<TDbTreeModel *>(this)->FetchFields(p);
    const QHash<QString, QStandardItem *> *index = ChildIndex(p);
    if (!index)
        return false;
    QStandardItem *c = index->value(Text.toCaseFolded(), nullptr);
    Found = c ? c->index() : QModelIndex();
    return true;
}

void TDbTreeModel::SetFieldsPending(QStandardItem *Node, bool Pending)
{
    TDbTreeItem *n = TDbTreeItem::Of(Node);
    if (!n || n->FieldsPending == Pending)
        return;
    n->FieldsPending = Pending;
    // A view shown the node redraws its expand arrow.
    if (n->model() == this) {
        // FieldsPendingRole alone is announced, so the name index stays. A node built outside the
        // model is skipped, as it has no index yet.
        const QModelIndex i = n->index();
        emit dataChanged(i, i, {DbTree::FieldsPendingRole});
    }
}

bool TDbTreeModel::FieldsPending(const QStandardItem *Node) const
{
    const TDbTreeItem *n = TDbTreeItem::Of(Node);
    return n && n->FieldsPending;
}

void TDbTreeModel::FetchFields(QStandardItem *Node)
{
    TDbTreeItem *n = TDbTreeItem::Of(Node);
    if (!n || !n->FieldsPending)
        return;
    // Cleared before the rows are added: the insertion makes views ask about this node again, and
    // a flag still set would lead back here and make the fields twice. It also stays cleared when
    // the source gives nothing, so the object is not asked again until it is reloaded.
    n->FieldsPending = false;
    if (!FFieldSource)
        return;
    // The node's text serves as the object's name, so it has to match the name in the library. The
    // model takes ownership of the nodes returned.
    const QList<QStandardItem *> fields = FFieldSource(n->text());
    if (!fields.isEmpty())
        n->appendRows(fields);
}

bool TDbTreeModel::hasChildren(const QModelIndex &Parent) const
{
    // Pending fields count as children although no row exists yet; otherwise the view would draw
    // no arrow and the user could not open the node.
    return (Parent.isValid() && FieldsPending(itemFromIndex(Parent))) || QStandardItemModel::hasChildren(Parent);
}

bool TDbTreeModel::canFetchMore(const QModelIndex &Parent) const
{
    return (Parent.isValid() && FieldsPending(itemFromIndex(Parent))) || QStandardItemModel::canFetchMore(Parent);
}

void TDbTreeModel::fetchMore(const QModelIndex &Parent)
{
    if (Parent.isValid())
        FetchFields(itemFromIndex(Parent));
}

QStandardItem *TDbTreeModel::NewItem(const QString &Text, DbTree::TLevel Level, int Image)
{
    return new TDbTreeItem(Text, Level, Image);
}

QStandardItem *TDbTreeModel::RootItem() const
{
    return rowCount() > 0 ? item(0) : nullptr;
}

QStandardItem *TDbTreeModel::GroupItem(const QString &GroupName) const
{
    QStandardItem *root = RootItem();
    for (int r = 0; root && r < root->rowCount(); ++r)
        if (root->child(r)->text().compare(GroupName, Qt::CaseInsensitive) == 0)
            return root->child(r);
    return nullptr;
}

QStandardItem *TDbTreeModel::ObjectItem(const QString &GroupName, const QString &Name) const
{
    const QStandardItem *group = GroupItem(GroupName);
    // FindObjectTreeNode picks between names that differ in letter case; an invalid index from it
    // becomes nullptr here.
    return group ? itemFromIndex(FindObjectTreeNode(this, group->index(), Name)) : nullptr;
}

QVariant TDbTreeModel::data(const QModelIndex &Index, int Role) const
{
    // Role is tested first because the Index.data() calls that follow come back into this method
    // with other roles; they fail this first test and go straight to the base class.
    if ((Role == DbTree::DrawDisabledRole || Role == Qt::ForegroundRole) && Index.isValid()
        && Index.data(DbTree::LevelRole).toInt() == DbTree::Object
        && Index.parent().data(Qt::DisplayRole).toString() == DbTree::LinkedTables) {
        bool disabled;
        if (FLookup) {
            // Looked up by name: the library's cursors are not moved.
            const KXPTable *t = FLookup(Index.data(Qt::DisplayRole).toString());
            // An object the library no longer finds under this name is drawn disabled, just like
            // one with an error.
            disabled = !t || !t->TblError().isEmpty();
        } else {
            disabled = QStandardItemModel::data(Index, DbTree::ErrorRole).toBool();
        }
        if (Role == DbTree::DrawDisabledRole)
            return disabled;
        // An enabled linked table falls through to the foreground stored on the node, if there is
        // one.
        if (disabled)
            return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return QStandardItemModel::data(Index, Role);
    }
    if (Role == DbTree::DrawDisabledRole)
        return false;
    return QStandardItemModel::data(Index, Role);
}

QMap<int, QVariant> TDbTreeModel::itemData(const QModelIndex &Index) const
{
    // The base class lists stored values only, so the implied ones are added below without
    // replacing any that were stored.
    QMap<int, QVariant> roles = QStandardItemModel::itemData(Index);
    if (const QStandardItem *item = itemFromIndex(Index))
        for (const int role : {int(DbTree::LevelRole), int(DbTree::ImageRole), int(DbTree::StateImageRole), int(DbTree::KindRole),
                               int(DbTree::ErrorRole), int(Qt::DecorationRole)})
            if (!roles.contains(role))
                if (const QVariant v = item->data(role); v.isValid())
                    roles.insert(role, v);
    return roles;
}

// ---- controller ----

TDbTreeController::TDbTreeController(TAppContext &Context, QObject *Parent)
    : QObject(Parent), FContext(Context), FModel(new TDbTreeModel(this))
{
    qRegisterMetaType<KXPTable *>("KXPTable*");
    // The database is looked up again at each call, so the model keeps working after the project
    // or its database is replaced. With no database open the answer is null.
    FModel->SetTableLookup([this](const QString &Name) -> const KXPTable * {
        KXP *app = App();
        KXPDatabase *db = app ? app->Database() : nullptr;
        return db ? db->Table(Name) : nullptr;
    });
    FModel->SetFieldSource([this](const QString &Name) { return FieldNodes(Name); });
}

// The nodes come back without a parent, and the caller has to take ownership. A missing
// application, database, object or field list gives an empty list.
QList<QStandardItem *> TDbTreeController::FieldNodes(const QString &Name) const
{
    QList<QStandardItem *> nodes;
    KXP *app = App();
    KXPDatabase *db = app ? app->Database() : nullptr;
    const KXPTable *table = db ? db->Table(Name) : nullptr;
    const KXPFields *list = table ? table->Fields() : nullptr;
    if (!list)
        return nodes;
    nodes.reserve(list->Count());
    // The library's lists count from 1, so the last index is Count() itself.
    for (int i = 1; i <= list->Count(); ++i) {
        const KXPField *f = list->ItemAt(i);
        if (f && f->FldSupported())
            nodes << TDbTreeModel::NewItem(f->FldName(), DbTree::Field,
                                           f->FldIsPrimaryKey() ? Images::PrimaryKeyField : Images::Field);
    }
    return nodes;
}

KXP *TDbTreeController::App() const
{
    return FContext.GeneratorApp.get();
}

void TDbTreeController::SetView(QTreeView *View)
{
    FView = View;
    // Setting a model again would cost the view its selection and expanded nodes, so the same
    // model is not set twice.
    if (FView && FView->model() != FModel)
        FView->setModel(FModel);
}

void TDbTreeController::ClearTree()
{
    // Resetting the model also drops its name index through modelAboutToBeReset. The signal goes
    // out last, so receivers find both the tree and ProjectObjects empty.
    FModel->clear();
    FContext.ProjectObjects.Clear();
    emit TreeCleared();
}

void TDbTreeController::BrowseData()
{
    TWaitCursor wait;
    // Done before the database is checked, so a closed project leaves an empty tree and not the
    // previous one.
    ClearTree();
    KXP *app = App();
    KXPDatabase *db = app ? app->Database() : nullptr;
    if (!db)
        return;
    // The tree and the Tables grid show each object as it stands: building them
    // reads no object's fields.
    const KXPProject::TLoadPause asIs(app->Project());
    FContext.ConnectionDisplayName = ConnectionDisplayNameOf(*db);

    // The whole tree is built apart and put into the model in one insertion, so
    // the view lays it out once.
    QStandardItem *root = TDbTreeModel::NewItem(FContext.ConnectionDisplayName, DbTree::Root, Images::Database);
    for (const QString &g : DbTree::GroupNames())
        root->appendRow(TDbTreeModel::NewItem(g, DbTree::Group, GroupImage(g)));
    // From here on AddTableNode looks for groups below this root, since the model does not hold it
    // yet, and IsBuilding() is true for receivers of the signals sent during the walk.
    FBuildRoot = root;
    emit TreeRebuildStarted();

    FContext.ProjectObjects.Clear();
    const bool loadedOnly = IsShowLoadedTablesOnly(app);
    // A plain walk: the event loop is not entered, so nothing can change the
    // collection while it is walked.
    const int count = db->TableCount();
    for (int i = 1; i <= count; ++i) {
        KXPTable *t = db->TableAt(i);
        // A skipped object gets neither a node nor an entry in ProjectObjects.
        if (!t || (loadedOnly && !t->TblLoaded()))
            continue;
        AddTableNode(t);
    }
    // Reset before the insertion, so whoever reacts to the new rows or to TreeRebuilt sees a
    // finished build. Expanding needs model indexes and therefore has to follow appendRow.
    FBuildRoot = nullptr;
    FModel->appendRow(root);
    ExpandGroups();
    emit TreeRebuilt();
}

QStandardItem *TDbTreeController::AddTableNode(KXPTable *ATable)
{
    if (!ATable)
        return nullptr;
    const TObjectNodeInfo info = ObjectNodeInfo(*ATable);
    QStandardItem *node = nullptr;
    if (info.Known) {
        QStandardItem *group = nullptr;
        if (FBuildRoot) {
            for (int r = 0; r < FBuildRoot->rowCount() && !group; ++r)
                if (FBuildRoot->child(r)->text() == info.Group)
                    group = FBuildRoot->child(r);
        } else {
            group = FModel->GroupItem(info.Group);
        }
        if (group) {
            node = TDbTreeModel::NewItem(ATable->TblName(), DbTree::Object, info.Image);
            SetObjectLook(node, info);
            // Filled before it joins its group, so the node's changes reach no view and nothing is
            // collapsed. As a result ObjectNodeLoaded is sent before ObjectNodeAdded for a new
            // object.
            LoadTableNode(ATable, node);
            group->appendRow(node);
        }
    }
    // Objects without a node are listed as well, so GetNewName does not hand out their names.
    FContext.ProjectObjects.Add(ATable->TblName(), info.Kind);
    emit ObjectNodeAdded(ATable);
    return node;
}

void TDbTreeController::LoadTableNode(KXPTable *ATable, QStandardItem *Node)
{
    if (!ATable)
        return;
    if (Node) {
        if (Node->rowCount() > 0)
            Node->removeRows(0, Node->rowCount());
        // Stored on the node because the implied state image is 0, which stands for nodes that are
        // not objects.
        Node->setData(ATable->TblGen() ? 1 : 2, DbTree::StateImageRole);
        const TObjectNodeInfo info = ObjectNodeInfo(*ATable);
        if (info.Known)
            SetObjectLook(Node, info);
        // The field nodes are made when the node is opened or a field is looked up;
        // the node shows an expand arrow as long as the object has a field to show.
        bool anyField = false;
        // What the object holds: building the tree reads no object's fields.
        const KXPFields *list = ATable->LoadedFields();
        // One supported field is enough for the arrow, so the loop stops there.
        for (int i = 1; i <= list->Count() && !anyField; ++i) {
            const KXPField *f = list->ItemAt(i);
            anyField = f && f->FldSupported();
        }
        FModel->SetFieldsPending(Node, anyField);
        // The field rows are gone. Closing the node means that opening it again asks for the
        // fields through fetchMore.
        if (FView && Node->model() == FModel)
            FView->collapse(Node->index());
    }
    // Sent with or without a node, since the grids show objects too.
    emit ObjectNodeLoaded(ATable);
}

QString TDbTreeController::GetNewName(const QString &ABaseName) const
{
    // With Report1 and Report2 taken, the base name "Report" gives "Report3". A gap is filled
    // first: with only Report2 taken the result is "Report1".
    for (int n = 1;; ++n) {
        const QString name = ABaseName + QString::number(n);
        if (!FContext.ProjectObjects.Contains(name))
            return name;
    }
}

QModelIndex TDbTreeController::FindObjectNode(const KXPTable *Table, bool Select)
{
    if (!Table)
        return QModelIndex();
    const TObjectNodeInfo info = ObjectNodeInfo(*Table);
    if (!info.Known)
        return QModelIndex();
    // An empty tree has nothing to find; this also holds during a rebuild, when the nodes are not
    // in the model yet.
    const QModelIndex root = FModel->index(0, 0);
    if (!root.isValid())
        return QModelIndex();
    // Names that differ in letter case only (a case-sensitive database's "Actor" beside
    // "actor") are objects of their own: the node of exactly this name wins.
    const QStandardItem *item = FModel->ObjectItem(info.Group, Table->TblName());
    const QModelIndex found = item ? item->index() : QModelIndex();
    if (found.isValid() && FView && Select)
        SelectTreeViewNode(FView, found);
    return found;
}

bool TDbTreeController::CanShowObjectProperties() const
{
    if (!FView || !FView->selectionModel())
        return false;
    const QModelIndex current = FView->selectionModel()->currentIndex();
    // A node can stay current after it has been deselected, so being current is not enough.
    if (!current.isValid() || !FView->selectionModel()->isSelected(current))
        return false;
    const int level = current.data(DbTree::LevelRole).toInt();
    return level == DbTree::Root || level == DbTree::Object;
}

void TDbTreeController::SelectFirstNode()
{
    const QModelIndex first = FModel->index(0, 0);
    if (FView && first.isValid() && FView->selectionModel())
        FView->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TDbTreeController::ExpandGroups()
{
    if (!FView)
        return;
    const QModelIndex root = FModel->index(0, 0);
    if (!root.isValid())
        return;
    FView->expand(root);
    // Only the root and the groups are opened. Object nodes stay closed, so this makes no field
    // nodes.
    for (int r = 0; r < FModel->rowCount(root); ++r)
        FView->expand(FModel->index(r, 0, root));
}
