/*
 * Derives what the table inspectors show from a KXPTable and turns their texts back into stored
 * values. Nothing is cached here: key fields, page counts and labels are worked out afresh from
 * the object on each call. Key-field edits parse the stored comma text, change the list and write
 * it back through JoinCommaText. Page labels build on the page count, which in turn comes from the
 * page numbers of the fields. The last two functions compare an object's page options with the
 * project's and overwrite them, the copy consulting the key fields on the way.
 */
#include "designer/TableOptions.h"
#include "designer/DesignerRules.h"
#include "formats/XmlBinding.h"
#include "genlib/KXP.h"
#include <QSet>

// The tests run in order and the first that holds decides, so an object passing two of them gets
// the earlier kind. An object that passes none is Plain.
TOptionsKind OptionsKindOf(const KXPTable *Table)
{
    if (IsSummaryReport(Table))
        return TOptionsKind::Summary;
    if (IsCrosstabReport(Table))
        return TOptionsKind::Crosstab;
    if (IsDashboardReport(Table))
        return TOptionsKind::Dashboard;
    if (IsCustomReport(Table))
        return TOptionsKind::CustomFile;
    return TOptionsKind::Plain;
}

namespace {

struct TPageCode {
    const char *Caption;
    const char *Code;
};
// Both lookups below scan this one table, so a new row works in both directions. Captions and
// codes must each stay unique, because the first match wins.
constexpr TPageCode PageCodes[] = {
    {"List Page", "_LIST"}, {"List Page (Grid-Add)", "_GRIDADD"}, {"List Page (Grid-Edit)", "_GRIDEDIT"},
    {"View Page", "_VIEW"}, {"Edit Page", "_EDIT"}, {"Delete Page", "_DELETE"}, {"Add Page", "_ADD"},
};

} // namespace

// The whole caption must match, so "list page" gives "_LIST" while "List Page (Grid-Add)" does not
// stop at the "List Page" row.
QString PageCaptionToSuffix(const QString &Caption)
{
    for (const TPageCode &p : PageCodes)
        if (Caption.compare(QLatin1String(p.Caption), Qt::CaseInsensitive) == 0)
            return QLatin1String(p.Code);
    return Caption;
}

QString GetPageCaption(const QString &Code)
{
    for (const TPageCode &p : PageCodes)
        if (Code.compare(QLatin1String(p.Code), Qt::CaseInsensitive) == 0)
            return QLatin1String(p.Caption);
    return Code;
}

const QStringList &ReturnPageCaptions()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const QStringList l = {QStringLiteral("Add Page"), QStringLiteral("Delete Page"), QStringLiteral("Edit Page"),
                                  QStringLiteral("List Page"), QStringLiteral("View Page")};
    return l;
}

const QStringList &GridReturnPageCaptions()
{
    static const QStringList l = {QStringLiteral("List Page"), QStringLiteral("List Page (Grid-Add)"),
                                  QStringLiteral("List Page (Grid-Edit)")};
    return l;
}

const QStringList &BasicSearchTypeCaptions()
{
    static const QStringList l = {QStringLiteral("Any word"), QStringLiteral("All words"), QStringLiteral("Exact match")};
    return l;
}

QString JoinCommaText(const QStringList &Items)
{
    QStringList parts;
    for (const QString &s : Items) {
        // An empty item is quoted only among others: two empty items give "","" but a single one
        // gives empty text, the same as an empty list.
        bool quote = s.isEmpty() && Items.size() > 1;
        // The first test also catches tabs, line breaks and other control characters, since they
        // all sort below the blank. For example, Order ID becomes "Order ID" in quotes, and a"b
        // becomes "a""b".
        for (const QChar c : s)
            if (c.unicode() <= u' ' || c == QLatin1Char(',') || c == QLatin1Char('"'))
                quote = true;
        if (quote) {
            QString q = s;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            parts << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            parts << s;
        }
    }
    return parts.join(QLatin1Char(','));
}

QStringList KeyFieldList(const KXPTable *Table)
{
    if (!Table)
        return {};
    QStringList l = QvSplitCommaText(Table->TblKeyFields());
    // Empty entries are dropped so that no key field without a name reaches the callers or is
    // written back by them.
    l.removeAll(QString());
    return l;
}

void AddKeyField(KXPTable *Table, const QString &AName)
{
    if (!Table)
        return;
    QStringList l = KeyFieldList(Table);
    // A name already listed in another letter case counts as present, and the stored text is then
    // left untouched.
    if (l.contains(AName, Qt::CaseInsensitive))
        return;
    l << AName;
    Table->setTblKeyFields(JoinCommaText(l));
}

void RemoveKeyField(KXPTable *Table, const QString &AName)
{
    if (!Table)
        return;
    QStringList l = KeyFieldList(Table);
    const qsizetype before = l.size();
    // Removes every entry that matches, not just the first, so duplicates differing in letter case
    // go together.
    l.erase(std::remove_if(l.begin(), l.end(), [&](const QString &S) { return S.compare(AName, Qt::CaseInsensitive) == 0; }),
            l.end());
    // The setter is called only when something was removed; otherwise the stored text keeps its
    // exact form.
    if (l.size() != before)
        Table->setTblKeyFields(JoinCommaText(l));
}

// Looks at the raw stored text, not at the parsed list of KeyFieldList.
bool HasKeyFields(const KXPTable *Table)
{
    return Table && !Table->TblKeyFields().isEmpty();
}

bool TableHasFlaggedField(const KXPTable *Table)
{
    if (!Table)
        return false;
    for (const auto &f : *Table->Fields())
        if (f->FldMultiUpdate())
            return true;
    return false;
}

int GetPageCount(const KXPTable *Table)
{
    if (!Table)
        return 0;
    const int n = Table->Fields()->Count();
    int pages = 0;
    for (const auto &f : *Table->Fields()) {
        const int p = f->FldPageNo();
        // An out-of-range number is ignored rather than clamped: with 5 fields on pages 1, 3 and
        // 9, the 9 counts as 0 and the result is 3.
        pages = std::max(pages, p < 0 || p > n ? 0 : p);
    }
    return pages;
}

// Counts the raw page numbers without the range check of GetPageCount, so the two can differ.
// Fields on pages 0 and 1 make two distinct numbers but a page count of 1; fields all on page 2
// make one distinct number but a page count of 2.
bool IsMultiPage(const KXPTable *Table)
{
    if (!Table)
        return false;
    QSet<int> pages;
    for (const auto &f : *Table->Fields())
        pages.insert(f->FldPageNo());
    return pages.size() >= 2;
}

QStringList PageLabels(const KXPTable *Table)
{
    if (!Table)
        return {};
    // Empty parts are kept by the split, which holds each label at its page's position. With three
    // pages, "Main||Extra" gives Main, Page 2, Extra; stored labels beyond the page count are left
    // out.
    const QStringList stored = Table->TblPageCaption().split(QLatin1Char('|'));
    QStringList labels;
    const int count = GetPageCount(Table);
    for (int i = 0; i < count; ++i) {
        const QString s = i < stored.size() ? stored.at(i) : QString();
        labels << (s.isEmpty() ? QStringLiteral("Page %1").arg(i + 1) : s);
    }
    return labels;
}

// A null object has a page count of 0 and so gives empty text too. Default labels contain a blank,
// so two unnamed pages show as "Page 1","Page 2" with the quotes.
QString PageLabelsText(const KXPTable *Table)
{
    if (GetPageCount(Table) < 2)
        return {};
    return JoinCommaText(PageLabels(Table));
}

QString PagerStyleText(int Style)
{
    switch (Style) {
    case 1: return QStringLiteral("NumericPage");
    case 2: return QStringLiteral("NextPrev");
    default: return {};
    }
}

// Matching is exact, including letter case. A style other than 1 or 2 shows as empty text and
// therefore reads back as 0.
int PagerStyleValue(const QString &Text)
{
    if (Text == QLatin1String("NumericPage"))
        return 1;
    if (Text == QLatin1String("NextPrev"))
        return 2;
    return 0;
}

QString SortTypeText(int Type)
{
    switch (Type) {
    case 0: return QStringLiteral("None");
    case 2: return QStringLiteral("Multiple column");
    default: return QStringLiteral("Single column");
    }
}

// Single column is the fallback in both directions, so a stored type such as 5 is shown as "Single
// column" and reads back as 1.
int SortTypeValue(const QString &Text)
{
    if (Text == QLatin1String("None"))
        return 0;
    if (Text == QLatin1String("Multiple column"))
        return 2;
    return 1;
}

// Codes are matched with letter case, and an unknown code gives empty text, which ExportTypeCode
// turns into an empty code.
QString ExportTypeText(const QString &Code)
{
    if (Code == QLatin1String("ALL"))
        return QStringLiteral("All pages");
    if (Code == QLatin1String("PAGE"))
        return QStringLiteral("Current page");
    if (Code == QLatin1String("SELECTED"))
        return QStringLiteral("Selected records");
    return {};
}

QString ExportTypeCode(const QString &Text)
{
    if (Text == QLatin1String("All pages"))
        return QStringLiteral("ALL");
    if (Text == QLatin1String("Current page"))
        return QStringLiteral("PAGE");
    if (Text == QLatin1String("Selected records"))
        return QStringLiteral("SELECTED");
    return {};
}

// Drops tabs and line breaks as well as blanks, inside the text as well as at its ends: "10, 20,
// 50" becomes "10,20,50".
QString WithoutBlanks(const QString &Text)
{
    QString r;
    r.reserve(Text.size());
    for (const QChar c : Text)
        if (!c.isSpace())
            r += c;
    return r;
}

// A single differing option makes the result false. A new page option needs a term here as well as
// a line in CopyGlobalOptions, or a difference in it goes unnoticed.
bool MatchesGlobalDefaults(const KXPProject &P, const KXPTable &T)
{
    return P.RecPerPage() == T.TblRecPerPage() && P.PageSizes() == T.TblPageSizes()
        && P.GroupPerPage() == T.TblGroupPerPage() && P.GroupPageSizes() == T.TblGroupPageSizes()
        && P.PagerStyle() == T.TblPagerStyle() && P.TopPager() == T.TblTopPager() && P.BottomPager() == T.TblBottomPager()
        && P.MultiDelete() == T.TblMultiDelete() && P.MultiColumn() == T.TblMultiColumn() && P.SortType() == T.TblSortType()
        && P.LinksOnLeft() == T.TblLinksOnLeft() && P.LinkButton() == T.TblLinkButton()
        && P.ListOptionBtnDropdown() == T.TblListOptionBtnDropdown()
        && P.ExportOptionBtnDropdown() == T.TblExportOptionBtnDropdown() && P.PagerBtnDropdown() == T.TblPagerBtnDropdown()
        && P.ExportXml() == T.TblExportXML() && P.ExportCsv() == T.TblExportCSV() && P.ExportEmail() == T.TblExportEmail()
        && P.ExportType() == T.TblExportType() && P.ViewPagePager() == T.TblViewPagePager()
        && P.EditPagePager() == T.TblEditPagePager() && P.ViewPageExport() == T.TblViewPageExport()
        && P.ListPageExport() == T.TblListPageExport() && P.ExportPrint() == T.TblExportPrint()
        && P.ExportHtml() == T.TblExportHTML() && P.ExportWord() == T.TblExportWord()
        && P.ExportExcel() == T.TblExportExcel() && P.ExportPdf() == T.TblExportPDF();
}

void CopyGlobalOptions(const KXPProject &P, KXPTable &T)
{
    T.setTblRecPerPage(P.RecPerPage());
    T.setTblPageSizes(P.PageSizes());
    T.setTblPagerStyle(P.PagerStyle());
    T.setTblGroupPerPage(P.GroupPerPage());
    T.setTblGroupPageSizes(P.GroupPageSizes());
    T.setTblTopPager(P.TopPager());
    T.setTblBottomPager(P.BottomPager());
    T.setTblMultiDelete(P.MultiDelete());
    T.setTblMultiColumn(P.MultiColumn());
    T.setTblSortType(P.SortType());
    T.setTblLinksOnLeft(P.LinksOnLeft());
    T.setTblInlineDelete(P.InlineDelete());
    T.setTblExportPrint(P.ExportPrint());
    T.setTblExportWord(P.ExportWord());
    T.setTblExportExcel(P.ExportExcel());
    T.setTblExportEmail(P.ExportEmail());
    QString exportType = P.ExportType();
    // Depends on the object's own key fields, so these must be set before the copy. Without them a
    // global "SELECTED" is stored as "PAGE", while "ALL" passes unchanged.
    if (exportType == QLatin1String("SELECTED") && !HasKeyFields(&T))
        exportType = QStringLiteral("PAGE");
    T.setTblExportType(exportType);
    T.setTblViewPagePager(P.ViewPagePager());
    T.setTblViewPageExport(P.ViewPageExport());
    T.setTblLinkButton(P.LinkButton());
    T.setTblListOptionBtnDropdown(P.ListOptionBtnDropdown());
    T.setTblExportOptionBtnDropdown(P.ExportOptionBtnDropdown());
    T.setTblPagerBtnDropdown(P.PagerBtnDropdown());
    T.setTblEditPagePager(P.EditPagePager());
    T.setTblListPageExport(P.ListPageExport());
    T.setTblExportPDF(P.ExportPdf());
    T.setTblExportHTML(P.ExportHtml());
    // For a report the two flags are set to false rather than skipped, so values left from earlier
    // settings are cleared too.
    const bool report = T.TblType() == QLatin1String("REPORT");
    T.setTblExportXML(report ? false : P.ExportXml());
    T.setTblExportCSV(report ? false : P.ExportCsv());
}
