#include "designer/TableOrder.h"
#include "genlib/KXP.h"
#include "widgets/TreeViewUtils.h"
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTreeView>

QString GroupObjectKind(const QString &GroupCaption)
{
    static const QList<QPair<QString, QString>> kinds = {
        {QStringLiteral("Tables"), QStringLiteral("TABLE")},
        {QStringLiteral("Views"), QStringLiteral("VIEW")},
        {QStringLiteral("Custom Views"), QStringLiteral("CUSTOMVIEW")},
        {QStringLiteral("Reports"), QStringLiteral("REPORT")},
        {QStringLiteral("Linked Tables"), QStringLiteral("LINKTABLE")},
    };
    for (const auto &k : kinds)
        if (k.first.compare(GroupCaption, Qt::CaseInsensitive) == 0)
            return k.second;
    return {};
}

namespace {

// The child named Text, letter case ignored; of names that differ in letter case only
// (a case-sensitive database's "Town" beside "town") the one of exactly this name.
QStandardItem *ChildNamed(QStandardItem *Parent, const QString &Text)
{
    if (!Parent)
        return nullptr;
    QStandardItemModel *model = Parent->model();
    return model ? model->itemFromIndex(FindObjectTreeNode(model, Parent->index(), Text)) : nullptr;
}

// Moves Node to the end of its parent's children, keeping it (one level) expanded.
void MoveToEnd(QTreeView *Tree, QStandardItem *Parent, QStandardItem *Node)
{
    const bool expanded = Tree->isExpanded(Node->index());
    const QList<QStandardItem *> row = Parent->takeRow(Node->row());
    Parent->appendRow(row);
    if (expanded)
        Tree->expand(row.first()->index());
}

// Taking a node out of the model moves the tree's current node and selection to a
// neighbour; this keeps the nodes that were current and selected before the moves
// and makes them so again afterwards, without scrolling.
class TKeepTreeSelection {
public:
    TKeepTreeSelection(QTreeView *Tree, QStandardItemModel *Model)
        : FSelection(Tree->selectionModel()), FModel(Model)
    {
        if (!FSelection)
            return;
        FCurrent = FModel->itemFromIndex(FSelection->currentIndex());
        for (const QModelIndex &i : FSelection->selectedRows())
            if (QStandardItem *item = FModel->itemFromIndex(i))
                FSelected << item;
    }
    ~TKeepTreeSelection()
    {
        if (!FSelection || FSelection->model() != FModel)
            return;
        QItemSelection selection;
        for (QStandardItem *item : std::as_const(FSelected))
            selection.select(item->index(), item->index());
        if (FCurrent)
            FSelection->setCurrentIndex(FCurrent->index(), QItemSelectionModel::NoUpdate);
        FSelection->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private:
    QItemSelectionModel *FSelection;
    QStandardItemModel *FModel;
    QStandardItem *FCurrent = nullptr;
    QList<QStandardItem *> FSelected;
};

} // namespace

void UpdateTreeViewOrder(QTreeView *Tree, const KXPDatabase *Database, const KXPTable *Current, const QString &AType)
{
    auto *model = Tree ? qobject_cast<QStandardItemModel *>(Tree->model()) : nullptr;
    if (!model || model->rowCount() == 0 || !Database)
        return;
    QStandardItem *root = model->item(0);
    // Only moved, never deleted: the items stay valid across the moves.
    TKeepTreeSelection keep(Tree, model);
    if (AType.compare(QLatin1String("FIELD"), Qt::CaseInsensitive) != 0) {
        const QString kind = GroupObjectKind(AType);
        QStandardItem *group = ChildNamed(root, AType);
        if (!group || kind.isEmpty())
            return;
        for (int p = 1; p <= Database->TableCount(); ++p) {
            const KXPTable *t = Database->TableAt(p);
            if (!t || t->TblType() != kind)
                continue;
            if (QStandardItem *node = ChildNamed(group, t->TblName()))
                MoveToEnd(Tree, group, node);
        }
        return;
    }
    QStandardItem *node = model->itemFromIndex(Tree->currentIndex());
    int depth = 0;
    for (QStandardItem *i = node; i && i->parent(); i = i->parent())
        ++depth;
    if (!node || depth < 2 || !Current)
        return;
    if (depth == 3)
        node = node->parent();
    if (Current->TblName() != node->text())
        return;
    for (int p = 1; p <= Current->Fields()->Count(); ++p)
        if (const KXPField *f = Current->Fields()->ItemAt(p))
            if (QStandardItem *fieldNode = ChildNamed(node, f->FldName()))
                MoveToEnd(Tree, node, fieldNode);
}
