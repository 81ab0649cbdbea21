#pragma once
// Window-free rules of the object commands: when each command of the Edit menu and
// the object tree's popup menu is enabled, the kind codes and grid groups the
// delete routines use, the order in which relationships are removed, the order
// "Sort Tables Alphabetically" gives, and which rows a field-settings copy uses.
// The main window gathers a TObjectTreeState when one of the two menus opens and
// applies the rules; tests call them directly.
#include "core/AppContext.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The object tree and the library as the Edit menu sees them.
struct TObjectTreeState {
    bool HasDatabase = false;           // the project has a database (DatabaseCount > 0)
    int Level = -1;                     // the selected node: 0 root, 1 group, 2 object, 3 field; -1 none
    QString ParentText;                 // the text of the selected node's parent
    bool CurrentFieldIsCustom = false;  // the current field's expression, trimmed, is not empty
    bool CanShowObjectProperties = false; // a node is selected and it is the root or an object node
    bool HasInvalidNode = false;        // some node carries image 78 or 79 or is drawn disabled
};

namespace ObjectRules {

// The commands of the Edit menu and the tree's popup menu with an enabling rule of
// this unit, in menu order.
const QStringList &EditCommandNames();
bool HasEditRule(const QString &Name);
// True when the command may be used in State; a command without a rule here is allowed.
bool IsEditCommandEnabled(const QString &Name, const TObjectTreeState &State);
// Image 78 or 79 of the shared image list: a report or custom view with an error.
bool IsInvalidNodeImage(int Image);

// The kind code of a kind text alone: "TABLE" 1, "VIEW" 2, "CUSTOMVIEW" 3,
// "REPORT" 4, "LINKTABLE" 6, any other text 0 (exact comparisons).
TObjectKind GetObjectKindCode(const QString &Kind);
// The group node and tables-grid group row of an object of that kind: "Tables",
// "Views", "Custom Views", "Reports" (kinds 4, 7, 8, 9), "Custom Files", "Linked
// Tables"; empty for kind 0.
QString GroupOfKind(TObjectKind Kind);
// Removing an object of this kind changes the images of reports built on it.
bool RefreshesReportImages(TObjectKind Kind);

// The 1-based positions of the relationships (master, detail) that name Name
// exactly, from the last to the first: the order in which they are deleted.
QList<int> RelationshipsToDelete(const QList<QPair<QString, QString>> &Relationships, const QString &Name);

// The names sorted for "Sort Tables Alphabetically": letter case ignored, by the
// user's locale; names equal that way keep their order.
QStringList SortedObjectNames(const QStringList &Names);
// The same order as 0-based positions into Names.
QList<int> SortedObjectOrder(const QStringList &Names);

// One target field row of the "Copy Field Settings" dialog: its caption (the
// target field) and its value (the source field).
struct TFieldCopy {
    QString TargetField;
    QString SourceField;
};
// The rows that are copied: rows with a target and a chosen source field.
QList<TFieldCopy> FieldCopies(const QList<TFieldCopy> &Rows);

} // namespace ObjectRules
