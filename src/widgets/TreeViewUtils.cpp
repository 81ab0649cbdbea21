#include "widgets/TreeViewUtils.h"
#include <QItemSelectionModel>
#include <QTreeView>
#include <functional>

QModelIndex FindTreeNode(QTreeView *Tree, const QModelIndex &Parent, const QString &Text, bool Select)
{
    if (!Tree)
        return QModelIndex();
    const QModelIndex found = FindTreeNode(Tree->model(), Parent, Text);
    if (found.isValid() && Select) {
        for (QModelIndex p = found.parent(); p.isValid(); p = p.parent())
            Tree->expand(p);
        if (QItemSelectionModel *sel = Tree->selectionModel())
            sel->setCurrentIndex(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        Tree->scrollTo(found);
    }
    return found;
}

void ExpandAllRows(QTreeView *Tree)
{
    if (!Tree || !Tree->model())
        return;
    // Depth 0 of the root expands nothing but puts the view's layout off until it is
    // next needed; each expand below then only records its row.
    Tree->expandRecursively(QModelIndex(), 0);
    const QAbstractItemModel *model = Tree->model();
    const std::function<void(const QModelIndex &)> expand = [&](const QModelIndex &Parent) {
        const int rows = model->rowCount(Parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = model->index(r, 0, Parent);
            if (model->hasChildren(i)) {
                Tree->expand(i);
                expand(i);
            }
        }
    };
    expand(Tree->rootIndex());
}
