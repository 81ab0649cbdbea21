/*
 * Works on item views from outside: finds a row by its text and selects it, opens a whole tree,
 * and ends an open cell edit. The view's FindTreeNode and FindObjectTreeNode both build on the
 * search over the model; the first adds the selection, the second prefers an exact match.
 */
#include "widgets/TreeViewUtils.h"
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTreeView>
#include <functional>

QModelIndex FindTreeNode(QTreeView *Tree, const QModelIndex &Parent, const QString &Text, bool Select)
{
    if (!Tree)
        return QModelIndex();
    const QModelIndex found = FindTreeNode(Tree->model(), Parent, Text);
    if (found.isValid() && Select)
        SelectTreeViewNode(Tree, found);
    return found;
}

void SelectTreeViewNode(QTreeView *Tree, const QModelIndex &Node)
{
    if (!Tree || !Node.isValid())
        return;
    for (QModelIndex p = Node.parent(); p.isValid(); p = p.parent())
        Tree->expand(p);
    // ClearAndSelect with Rows replaces any earlier selection by the whole row, not just Node's
    // cell.
    if (QItemSelectionModel *sel = Tree->selectionModel())
        sel->setCurrentIndex(Node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Tree->scrollTo(Node);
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
    // Starting at the view's root index opens only the part of the model that the view shows.
    expand(Tree->rootIndex());
}

// The second pass runs only when the first hit differs from Text in case. Asked for "Actor" where
// "actor" was found, it returns an "Actor" sibling if there is one; asked for "ACTOR" with neither
// spelled so, the first hit stands.
QModelIndex FindObjectTreeNode(const QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Text)
{
    const QModelIndex found = FindTreeNode(Model, Parent, Text);
    if (!found.isValid() || found.data(Qt::DisplayRole).toString() == Text)
        return found;
    for (int r = 0; r < Model->rowCount(Parent); ++r)
        if (const QModelIndex i = Model->index(r, 0, Parent); i.data(Qt::DisplayRole).toString() == Text)
            return i;
    return found;
}

namespace {
// Whether a view has a cell editor open; the view keeps its state to itself.
struct TViewState : QAbstractItemView {
    // state() is protected. Naming it through a derived class is allowed and yields a pointer to a
    // member of QAbstractItemView, which can be called on any view; no TViewState object is
    // needed.
    static bool Editing(const QAbstractItemView *View)
    {
        return (View->*(&TViewState::state))() == EditingState;
    }
};
} // namespace

bool PostOpenCellEditor(QWidget *Focus)
{
    // The editor is the child of a view's viewport that holds the focus.
    for (QWidget *w = Focus; w && w->parentWidget(); w = w->parentWidget()) {
        auto *view = qobject_cast<QAbstractItemView *>(w->parentWidget()->parentWidget());
        if (!view || w->parentWidget() != view->viewport() || !TViewState::Editing(view))
            continue;
        QAbstractItemDelegate *delegate = view->itemDelegateForIndex(view->currentIndex());
        if (!delegate)
            return false;
        // The order matters: the view takes the editor's content on commitData and lets the editor
        // go on closeEditor. NoHint keeps it from opening a neighbouring cell next.
        emit delegate->commitData(w);
        emit delegate->closeEditor(w, QAbstractItemDelegate::NoHint);
        return true;
    }
    return false;
}
