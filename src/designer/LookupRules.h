#pragma once
// Rules of lookup fields that need no window: link-type compatibility, the
// parent/filter pairs that tie a child lookup to its parent, the "||" lists of
// auto-fill fields and whether a field can drive auto fill.
#include <QString>
#include <QStringList>

class KXPField;

namespace LookupRules {
// A stored field and the lookup table's link field can be joined: both string
// types, both numeric types, or the same type code.
bool LinkTypesCompatible(int CurrentType, int LinkType);
// Pair n (1..4) of a field.
QString ParentTable(const KXPField &F, int N);
QString ParentField(const KXPField &F, int N);
QString FilterField(const KXPField &F, int N);
// The first pair n whose parent field equals Parent (case-sensitive); 0 when none.
int ChildPair(const KXPField &Child, const QString &Parent);
// Ties Child to Parent: a pair that already names Parent gets only the filter field,
// else the first empty pair gets both. Returns the pair used, 0 when all four name
// other parents (nothing changes then).
int LinkChild(KXPField &Child, const QString &Parent, const QString &Filter);
// Empties the first pair naming Parent; returns it, 0 when none names Parent.
int UnlinkChild(KXPField &Child, const QString &Parent);
// A "||" list split into its items; an empty text gives no items.
QStringList SplitList(const QString &Text);
// Whether Parent may be given auto-fill fields (lookup table with single selection).
bool CanHaveAutoFill(const KXPField &Parent);
// The lookup setting of display field n (1..4).
QString DisplayField(const KXPField &F, int N);
}
