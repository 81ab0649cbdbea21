/*
 * Decides which lookup fields may be joined, linked or used for auto fill, working directly on
 * field objects. A child holds its links in four numbered pairs; ChildPair finds the pair for a
 * parent, and LinkChild and UnlinkChild build on it, so the three agree on which pair belongs to a
 * parent.
 */
#include "designer/LookupRules.h"
#include "core/CurrentObjects.h"
#include "genlib/KXP.h"

namespace LookupRules {

bool LinkTypesCompatible(int CurrentType, int LinkType)
{
    if (AdoTypes::IsString(CurrentType) && AdoTypes::IsString(LinkType))
        return true;
    if (AdoTypes::IsNumeric(CurrentType) && AdoTypes::IsNumeric(LinkType))
        return true;
    return CurrentType == LinkType;
}

QString ParentTable(const KXPField &F, int N) { return F.FldTagLnkParentTable(N); }
QString ParentField(const KXPField &F, int N) { return F.FldTagLnkParentField(N); }
QString FilterField(const KXPField &F, int N) { return F.FldTagLnkFilterField(N); }

QString DisplayField(const KXPField &F, int N)
{
    switch (N) {
    case 1: return F.FldTagLnkDisplay();
    case 2: return F.FldTagLnkDisp2();
    case 3: return F.FldTagLnkDisp3();
    case 4: return F.FldTagLnkDisp4();
    }
    return QString();
}

int ChildPair(const KXPField &Child, const QString &Parent)
{
    // Unused pairs have an empty parent field, so an empty name would match one of them and be
    // taken for a link.
    if (Parent.isEmpty())
        return 0;
    for (int n = 1; n <= KXPField::LookupPairCount; ++n)
        if (ParentField(Child, n) == Parent)
            return n;
    return 0;
}

int LinkChild(KXPField &Child, const QString &Parent, const QString &Filter)
{
    int n = ChildPair(Child, Parent);
    if (n == 0) {
        // With pair 1 naming "Country" and pair 2 empty, linking to "State" takes pair 2; linking
        // to "Country" again reuses pair 1 and skips this search.
        for (int i = 1; i <= 4 && n == 0; ++i)
            if (ParentField(Child, i).isEmpty())
                n = i;
        if (n == 0)
            return 0;
        Child.setFldTagLnkParentField(n, Parent);
    }
    Child.setFldTagLnkFilterField(n, Filter);
    return n;
}

int UnlinkChild(KXPField &Child, const QString &Parent)
{
    const int n = ChildPair(Child, Parent);
    if (n) {
        Child.setFldTagLnkParentField(n, QString());
        Child.setFldTagLnkFilterField(n, QString());
    }
    return n;
}

QStringList SplitList(const QString &Text)
{
    // Splitting an empty text would give a list with one empty item, not an empty list.
    return Text.isEmpty() ? QStringList() : Text.split(QStringLiteral("||"));
}

bool CanHaveAutoFill(const KXPField &P)
{
    if (!IsAutoFillField(P, nullptr))
        return false;
    const QString tag = P.FldEditTag();
    if (tag == QLatin1String("TEXT") && !P.FldForceSelection())
        return false;
    if (tag == QLatin1String("SELECT") && P.FldSelectMultiple())
        return false;
    // The same tag on a non-string field goes on to the last test, which needs both a link field
    // and a first display field.
    if (tag == QLatin1String("CHECKBOX") && AdoTypes::IsString(P.FldType()))
        return false;
    return !P.FldTagLnkField().isEmpty() && !P.FldTagLnkDisplay().isEmpty();
}

} // namespace LookupRules
