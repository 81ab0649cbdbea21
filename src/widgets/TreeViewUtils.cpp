#include "widgets/TreeViewUtils.h"
#include <QItemSelectionModel>
#include <QTreeView>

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
