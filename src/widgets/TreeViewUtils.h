#pragma once
#include "core/Utils.h"
#include <QModelIndex>

class QTreeView;
class QWidget;

// The same over the tree's model; when found and Select is set the row becomes the view's
// current and only selected row, scrolled into view.
QModelIndex FindTreeNode(QTreeView *Tree, const QModelIndex &Parent, const QString &Text, bool Select);
// Makes Node the view's current and only selected row (its parents opened), scrolled into view.
void SelectTreeViewNode(QTreeView *Tree, const QModelIndex &Node);

// The child of Parent named Text, letter case ignored, as FindTreeNode; of children whose
// names differ in letter case only (a case-sensitive database's "Actor" beside "actor",
// objects of their own) the one of exactly this text wins, as in the library.
QModelIndex FindObjectTreeNode(const QAbstractItemModel *Model, const QModelIndex &Parent, const QString &Text);

// Opens every row that has children, at every level. The view lays itself out once
// afterwards, so a tree of many thousand rows opens in one pass (expandAll lays
// the tree out at once, asking every row for its children).
void ExpandAllRows(QTreeView *Tree);

// Ends the cell edit of the item view whose open editor holds Focus as leaving the
// cell does: what was typed is posted and the editor closes, so an Escape afterwards
// has nothing to take back. False when Focus is in no open cell editor.
bool PostOpenCellEditor(QWidget *Focus);
