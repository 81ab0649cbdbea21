/*
 * Decides which object commands may be used in a given tree state, and holds small helpers for
 * deleting, sorting and copying. One static table pairs each command name with a predicate over
 * TObjectTreeState; the name list, the existence test and the enabled test all read it, so they
 * cannot disagree. The caller fills the state beforehand, since nothing here looks at the tree or
 * the project. The other functions work from their arguments alone, except that sorting also
 * follows the locale.
 */
#include "app/ObjectRules.h"
#include <QCollator>
#include <QHash>
#include <algorithm>
#include <functional>

namespace ObjectRules {

namespace {

using TRule = std::function<bool(const TObjectTreeState &)>;

struct TEditRule {
    QString Name;
    TRule Rule;
};

// Built on the first call and never changed afterwards, so references and pointers into the table
// stay valid.
const QList<TEditRule> &EditRules()
{
    static const QList<TEditRule> rules = [] {
        const auto objectNode = [](const TObjectTreeState &s) { return s.Level == 2; };
        const auto customField = [](const TObjectTreeState &s) { return s.Level == 3 && s.CurrentFieldIsCustom; };
        const auto hasDatabase = [](const TObjectTreeState &s) { return s.HasDatabase; };
        // Group is captured by value because the rule outlives the local strings below. With Level
        // 2, a parent text of "Views" enables dxBarBtnAlterView, while "views" does not.
        const auto under = [](const QString &Group) {
            // Letter case counts: the group nodes' own texts.
            return TRule([Group](const TObjectTreeState &s) { return s.Level == 2 && s.ParentText == Group; });
        };
        // GroupOfKind spells these same texts; if the two drift apart, the rules for deleting and
        // editing stop matching their groups.
        const QString linked = QStringLiteral("Linked Tables"), views = QStringLiteral("Views"),
                      customViews = QStringLiteral("Custom Views"), reports = QStringLiteral("Reports"),
                      files = QStringLiteral("Custom Files");
        // Row order matters: EditCommandNames returns the names in this order.
        return QList<TEditRule>{
            {QStringLiteral("dxBarBtnSyncTable"), objectNode},
            {QStringLiteral("dxBarBtnAddCustomField"), objectNode},
            {QStringLiteral("dxBarBtnDeleteCustomField"), customField},
            {QStringLiteral("dxBarBtnEditCustomField"), customField},
            {QStringLiteral("dxBarBtnAddLinkTable"), hasDatabase},
            {QStringLiteral("dxBarBtnDeleteLinkTable"), under(linked)},
            {QStringLiteral("dxBarBtnAddView"), hasDatabase},
            {QStringLiteral("dxBarBtnAlterView"), under(views)},
            {QStringLiteral("dxBarBtnDeleteView"), under(views)},
            {QStringLiteral("dxBarBtnAddCustomView"), hasDatabase},
            {QStringLiteral("dxBarBtnDeleteCustomView"), under(customViews)},
            {QStringLiteral("dxBarBtnEditCustomView"), under(customViews)},
            {QStringLiteral("dxBarBtnConvertCustomView"), under(customViews)},
            {QStringLiteral("dxBarBtnAddReport"), hasDatabase},
            {QStringLiteral("dxBarBtnAddReportC"), hasDatabase},
            {QStringLiteral("dxBarBtnAddReportD"), hasDatabase},
            {QStringLiteral("dxBarBtnDeleteReport"), under(reports)},
            {QStringLiteral("dxBarBtnEditReport"), under(reports)},
            {QStringLiteral("dxBarBtnAddFile"), hasDatabase},
            {QStringLiteral("dxBarBtnDeleteFile"), under(files)},
            {QStringLiteral("dxBarBtnEditFile"), under(files)},
            {QStringLiteral("dxBarBtnProperties"), [](const TObjectTreeState &s) { return s.CanShowObjectProperties; }},
            {QStringLiteral("dxBarBtnDeleteInvalidObjects"), [](const TObjectTreeState &s) { return s.HasInvalidNode; }},
        };
    }();
    return rules;
}

// A linear search where the first match wins; null means that the command has no rule.
const TEditRule *FindRule(const QString &Name)
{
    for (const TEditRule &r : EditRules())
        if (r.Name == Name)
            return &r;
    return nullptr;
}

} // namespace

const QStringList &EditCommandNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (const TEditRule &r : EditRules())
            n << r.Name;
        return n;
    }();
    return names;
}

// Tells a command that its rule allows from one that IsEditCommandEnabled lets through for lack of
// a rule.
bool HasEditRule(const QString &Name)
{
    return FindRule(Name) != nullptr;
}

bool IsEditCommandEnabled(const QString &Name, const TObjectTreeState &State)
{
    const TEditRule *r = FindRule(Name);
    // The null test must come first. A misspelled name therefore counts as enabled.
    return !r || r->Rule(State);
}

bool IsInvalidNodeImage(int Image)
{
    return Image == 78 || Image == 79;
}

// okSummary, okCrosstab, okDashboard and okCustomFile never result from a text here, though
// GroupOfKind accepts them.
TObjectKind GetObjectKindCode(const QString &Kind)
{
    if (Kind == QLatin1String("TABLE")) return okTable;
    if (Kind == QLatin1String("VIEW")) return okView;
    if (Kind == QLatin1String("CUSTOMVIEW")) return okCustomView;
    if (Kind == QLatin1String("REPORT")) return okReport;
    if (Kind == QLatin1String("LINKTABLE")) return okLinkTable;
    return okNone;
}

QString GroupOfKind(TObjectKind Kind)
{
    switch (Kind) {
    case okTable: return QStringLiteral("Tables");
    case okView: return QStringLiteral("Views");
    case okCustomView: return QStringLiteral("Custom Views");
    case okReport:
    case okSummary:
    case okCrosstab:
    case okDashboard: return QStringLiteral("Reports");
    case okCustomFile: return QStringLiteral("Custom Files");
    case okLinkTable: return QStringLiteral("Linked Tables");
    default: return QString();
    }
}

bool RefreshesReportImages(TObjectKind Kind)
{
    return Kind == okView || Kind == okCustomView || Kind == okLinkTable;
}

QList<int> RelationshipsToDelete(const QList<QPair<QString, QString>> &Relationships, const QString &Name)
{
    QList<int> out;
    // Counting down keeps the remaining positions valid while the caller deletes. For pairs A-B,
    // C-D, B-E and the name B the result is 3, 1: removing 3 does not move 1.
    for (int i = int(Relationships.size()); i >= 1; --i) {
        const auto &r = Relationships.at(i - 1);
        if (r.first == Name || r.second == Name)
            out << i;
    }
    return out;
}

QList<int> SortedObjectOrder(const QStringList &Names)
{
    QCollator collator;   // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> order(Names.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions, not names, and stability keeps equal names in input order: "b", "A", "a"
    // gives 1, 2, 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](int A, int B) { return collator.compare(Names.at(A), Names.at(B)) < 0; });
    return order;
}

QStringList SortedObjectNames(const QStringList &Names)
{
    QStringList sorted;
    sorted.reserve(Names.size());
    for (int i : SortedObjectOrder(Names))
        sorted << Names.at(i);
    return sorted;
}

QList<TFieldCopy> FieldCopies(const QList<TFieldCopy> &Rows)
{
    QList<TFieldCopy> out;
    // Rows keep their order and duplicates stay; a field holding only spaces is not empty and
    // passes.
    for (const TFieldCopy &r : Rows)
        if (!r.TargetField.isEmpty() && !r.SourceField.isEmpty())
            out << r;
    return out;
}

} // namespace ObjectRules
