#pragma once
#include "core/Utils.h"
#include <QModelIndex>

class QTreeView;

// The same over the tree's model; when found and Select is set the row becomes the view's
// current and only selected row, scrolled into view.
QModelIndex FindTreeNode(QTreeView *Tree, const QModelIndex &Parent, const QString &Text, bool Select);

// Opens every row that has children, at every level. The view lays itself out once
// afterwards, so a tree of many thousand rows opens in one pass (expandAll lays
// the tree out at once, asking every row for its children).
void ExpandAllRows(QTreeView *Tree);
