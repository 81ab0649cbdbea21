#pragma once
// The object tree follows the library's order: the object nodes of one group, or the
// field nodes of the current table, are moved to the order the library lists them in.
#include <QString>

class QTreeView;
class KXPDatabase;
class KXPTable;

// The object kind ("TABLE" ...) of a group caption; empty for a group of no kind
// ("Custom Files").
QString GroupObjectKind(const QString &GroupCaption);

// AType is a group caption or "FIELD". For a group: its object nodes (children of the
// group node under the tree's first root) in the order of Database's objects of that
// kind; expanded object nodes stay expanded. For "FIELD": the field nodes of the
// tree's selected object (or of the selected field's object) when that object is
// Current, in Current's field order. The tree's model must be a QStandardItemModel.
void UpdateTreeViewOrder(QTreeView *Tree, const KXPDatabase *Database, const KXPTable *Current, const QString &AType);
