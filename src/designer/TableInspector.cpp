/*
 * Fills two property grids with the current table's settings and writes edits back to the table,
 * or to the project for the registration rows. Static row lists drive the building, and the row
 * names then link a row to its setting when loading and storing. LoadTableOptions is the entry for
 * showing a table: it arranges the rows for the table's kind, then loads both grids while FLoading
 * keeps the change handlers from storing. Whether a row can be edited depends on its value and on
 * the FGrey list, so ApplyGate has to run again after either changes.
 */
#include "designer/TableInspector.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/ShowAgain.h"
#include "core/Utils.h"
#include "designer/DesignerRules.h"
#include "designer/TableOptions.h"
#include "designer/TablesGridModel.h"
#include "genlib/KXP.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SmallDialogs.h"
#include <QTreeWidget>
#include <QPalette>
#include <climits>

namespace {

// EditorOf maps these to grid editors. rkCategory starts a section instead of an editor row, and
// rkReadOnlyButton is a button row whose text cannot be typed over.
enum TRowKind { rkCategory, rkText, rkCheck, rkButton, rkReadOnlyButton, rkCombo, rkSpin };

struct TRowDef {
    // The key by which the loading and storing code finds the row. A name starting with "vgrTbl"
    // also names the property to read and write: "vgrTblAdd" stands for "TblAdd". Renaming such a
    // row therefore changes which setting it edits.
    const char *Name;
    const char *Caption;
    TRowKind Kind;
    const char *Hint = nullptr;
};

// The table inspector's rows, category rows first in their group.
const TRowDef TableRows[] = {
    {"vgrGeneral", "General", rkCategory},
    {"vgrTableName", "Name", rkText},
    {"vgrTblGen", "Generate", rkCheck},
    {"vgrTblCaption", "Caption", rkButton},
    {"vgrTblFilter", "Filter", rkButton},
    {"vgrTableSort", "Sort", rkReadOnlyButton},
    {"vgrOutputFolder", "Output folder", rkText},
    {"vgrIncludeFiles", "Include common files", rkCheck},
    {"vgrTblDefault", "Default", rkCheck},
    {"vgrListPage", "List Page", rkCategory},
    {"vgrTblInlineAdd", "Inline Add", rkCheck},
    {"vgrTblInlineCopy", "Inline Copy", rkCheck},
    {"vgrTblInlineEdit", "Inline Edit", rkCheck},
    {"vgrTblGridAdd", "Grid Add", rkCheck},
    {"vgrTblGridEdit", "Grid Edit", rkCheck},
    {"vgrTblImport", "Import", rkCheck},
    {"vgrTblShowBlankListPage", "Requires search criteria", rkCheck},
    {"vgrTblDisplayRowCount", "Sequence number", rkCheck},
    {"vgrTblDetailAdd", "Master/Detail Add (as Detail)", rkCheck, "Enable Grid Add in Master/Detail Add (as the detail table)"},
    {"vgrTblDetailEdit", "Master/Detail Edit (as Detail)", rkCheck, "Enable Grid Edit in Master/Detail Edit (as the detail table)"},
    {"vgrTblDetailView", "Master/Detail View (as Detail)", rkCheck},
    {"vgrTblShowMultipleDetails", "Multiple detail tables", rkCheck},
    {"vgrTblDetailShowCount", "Detail record count", rkCheck},
    {"vgrSearch", "Search", rkCategory},
    {"vgrTblBasicSearch", "Quick", rkCheck},
    {"vgrTblBasicSearchDefault", "Default value (Quick)", rkText, "Default value (for Quick Search)"},
    {"vgrBasicSearchType", "Default search type (Quick)", rkCombo, "Default search type (for Quick Search)"},
    {"vgrTblExtendedBasicSearch", "Extended", rkCheck},
    {"vgrTblExtSearchFldPerRow", "Fields per row (Extended)", rkSpin, "Fields per row (for Extended Search)"},
    {"vgrTblSearch", "Advanced", rkCheck},
    {"vgrTblModalSearch", "Modal dialog (Advanced) ", rkCheck},
    {"vgrTblSearchHighlight", "Highlight", rkCheck},
    {"vgrViewPage", "View Page", rkCategory},
    {"vgrTblView", "View", rkCheck},
    {"vgrTblModalView", "Modal dialog", rkCheck},
    {"vgrAddPage", "Add Page", rkCategory},
    {"vgrTblAdd", "Add", rkCheck},
    {"vgrTblCopy", "Copy", rkCheck},
    {"vgrTblAddCaptcha", "CAPTCHA", rkCheck},
    {"vgrTblAddConfirm", "Confirm", rkCheck},
    {"vgrTblModalAdd", "Modal dialog", rkCheck},
    {"vgrDeletePage", "Delete Page", rkCategory},
    {"vgrTblDelete", "Delete", rkCheck},
    {"vgrTblInlineDelete", "Inline delete (Modal dialog)", rkCheck},
    {"vgrEditPage", "Edit Page", rkCategory},
    {"vgrTblEdit", "Edit", rkCheck},
    {"vgrTblEditCaptcha", "CAPTCHA", rkCheck},
    {"vgrTblEditConfirm", "Confirm", rkCheck},
    {"vgrTblCheckConcurrentUpdate", "Check conflicts", rkCheck},
    {"vgrTblModalEdit", "Modal dialog", rkCheck},
    {"vgrMultiUpdatePage", "Multi-Update Page", rkCategory},
    {"vgrTblMultiUpdate", "Multi-Update", rkCheck},
    {"vgrTblMultiUpdateConfirm", "Confirm", rkCheck},
    {"vgrTblModalUpdate", "Modal dialog", rkCheck},
    {"vgrAuditTrail", "Audit Trail", rkCategory},
    {"vgrTblAuditTrail", "Audit Trail", rkCheck},
    {"vgrEmailNotification", "Email Notification", rkCategory},
    {"vgrTblSendMailOnAdd", "On Add", rkCheck},
    {"vgrTblSendMailOnEdit", "On Edit", rkCheck},
    {"vgrTblSendMailOnDelete", "On Delete", rkCheck},
    {"vgrMultiPage", "Multi-Page", rkCategory},
    {"vgrTblMultiPageType", "Multi-Page Type", rkCombo},
    {"vgrMultiPageLabels", "Page labels", rkButton},
    {"vgrTblMultiPageAdd", "Add page", rkCheck},
    {"vgrTblMultiPageEdit", "Edit page", rkCheck},
    {"vgrTblMultiPageView", "View page", rkCheck},
    {"vgrRegisterMultiPage", "Registration page", rkCheck},
    {"vgrTblMultiPageSearch", "Search page", rkCheck},
    {"vgrReturnPages", "Return Pages", rkCategory},
    {"vgrReturnOnAdd", "After add", rkCombo},
    {"vgrReturnOnEdit", "After edit", rkCombo},
    {"vgrReturnOnGridAdd", "After Grid-Add", rkCombo},
    {"vgrReturnOnGridEdit", "After Grid-Edit", rkCombo},
    {"vgrReturnOnRegister", "After registration", rkCombo},
    {"vgrReportSettings", "Report Settings", rkCategory},
    {"vgrTblExportPageBreakCount", "Export page size", rkSpin},
    {"vgrTblShowReport", "Show report", rkCheck},
    {"vgrTblRptShowDetails", "Include details", rkCheck},
    {"vgrTblRowSum", "Include row sums", rkCheck},
    {"vgrTblRptShowPageTotal", "Show page summary", rkCheck},
    {"vgrTblRptShowGrandTotal", "Show grand summary", rkCheck},
    {"vgrTblRptShowSummaryView", "Show compact summary view", rkCheck},
    {"vgrShowCompactSummaryFooter", "Show compact summary footer", rkCheck},
    {"vgrShowGroupHeaderAsRow", "Show grouping levels as rows", rkCheck},
    {"vgrTblGenReport", "Generate report by HTTP GET/POST", rkCheck},
};

// The table-specific options: row, caption, editor, the object's setting and the
// project's setting of the same meaning.
struct TOptionDef {
    const char *Name;
    const char *Caption;
    TRowKind Kind;
    // The property name passed to the table, written out because it cannot be derived from the row
    // name: "vgrTopPager" goes with "TblTopPager". It is null for category rows.
    const char *Setting;
    const char *Hint = nullptr;
};

// Order matters, since a row joins the last category above it. The first row comes before any
// category, so it has no parent and stays outside the sections that are greyed while global
// settings are in use.
const TOptionDef OptionRows[] = {
    {"vgrTableOptionsUseGlobal", "Use global settings", rkCheck, "TblUseGlobalOptions"},
    {"vgrPaging", "Paging", rkCategory, nullptr},
    {"vgrPagerStyle", "Paging section style", rkCombo, "TblPagerStyle"},
    {"vgrTopPager", "Paging section at top", rkCheck, "TblTopPager"},
    {"vgrBottomPager", "Paging section at bottom", rkCheck, "TblBottomPager"},
    {"vgrExport", "Export", rkCategory, nullptr},
    {"vgrExportPrint", "Print", rkCheck, "TblExportPrint"},
    {"vgrExportCSV", "CSV", rkCheck, "TblExportCSV"},
    {"vgrExportHTML", "HTML", rkCheck, "TblExportHTML"},
    {"vgrExportExcel", "Excel", rkCheck, "TblExportExcel"},
    {"vgrExportWord", "Word", rkCheck, "TblExportWord"},
    {"vgrExportXML", "XML", rkCheck, "TblExportXML"},
    {"vgrExportPDF", "PDF", rkCheck, "TblExportPDF"},
    {"vgrExportEmail", "Email", rkCheck, "TblExportEmail"},
    {"vgrExportOptionBtnDropdown", "Use button dropdown", rkCheck, "TblExportOptionBtnDropdown"},
    {"vgrListPageOptions", "List Page", rkCategory, nullptr},
    {"vgrRecPerPage", "Records per page", rkSpin, "TblRecPerPage"},
    {"vgrPageSizes", "Page sizes", rkText, "TblPageSizes", "Specify the selectable page sizes as comma separated values (e.g. 10,20,50,100)"},
    {"vgrLinksOnLeft", "Links on left side", rkCheck, "TblLinksOnLeft"},
    {"vgrLinkButton", "Use buttons as links", rkCheck, "TblLinkButton"},
    {"vgrListOptionBtnDropdown", "Use button dropdown for links", rkCheck, "TblListOptionBtnDropdown"},
    {"vgrPagerBtnDropdown", "Use button dropdown in paging section", rkCheck, "TblPagerBtnDropdown"},
    {"vgrMultiDelete", "Multiple delete", rkCheck, "TblMultiDelete", "Delete multiple records at one time"},
    {"vgrSortType", "Sort type", rkCombo, "TblSortType"},
    {"vgrMultiColumn", "Multiple column", rkCombo, "TblMultiColumn", "Show multiple records per row"},
    {"vgrListPageExport", "Export", rkCheck, "TblListPageExport"},
    {"vgrExportType", "Export type", rkCombo, "TblExportType"},
    {"vgrViewPageOptions", "View Page", rkCategory, nullptr},
    {"vgrViewPagePager", "Paging section", rkCheck, "TblViewPagePager", "Enable paging section in View page"},
    {"vgrViewPageExport", "Export", rkCheck, "TblViewPageExport", "Enable export in View page"},
    {"vgrEditPageOptions", "Edit Page", rkCategory, nullptr},
    {"vgrEditPagePager", "Paging section", rkCheck, "TblEditPagePager"},
    {"vgrReports", "Reports", rkCategory, nullptr},
    {"vgrGroupPerPage", "Groups per page", rkSpin, "TblGroupPerPage"},
    {"vgrGroupPageSizes", "Page sizes", rkText, "TblGroupPageSizes"},
};

// The result points into the static list, so it stays valid for the whole run; an unknown name
// gives null. Categories are found too, so the caller has to check the kind.
const TOptionDef *OptionDef(const QString &Name)
{
    for (const TOptionDef &d : OptionRows)
        if (Name.compare(QLatin1String(d.Name), Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

TPropEditor EditorOf(TRowKind Kind)
{
    switch (Kind) {
    case rkCheck: return TPropEditor::Check;
    case rkButton:
    case rkReadOnlyButton: return TPropEditor::Button;
    case rkCombo: return TPropEditor::Combo;
    case rkSpin: return TPropEditor::Spin;
    default: return TPropEditor::Text;
    }
}

// Check rows hold a text made from the bool. A null value is something else: it means there is no
// setting to tick, and vgTableEditing then locks the row.
QVariant CheckValue(bool Value) { return BoolToText(Value); }

// Tells the rows that are loaded and stored by property name from those bound by hand.
// "vgrTableSort" does not match, because its sixth letter is "a" and not "l"; the test is
// case-sensitive.
bool IsVgrTbl(const QString &Name) { return Name.startsWith(QLatin1String("vgrTbl")); }

} // namespace

TTableInspector::TTableInspector(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host,
                                 TTablesGridModel *TablesModel, TPropertyGrid *TableGrid, TPropertyGrid *OptionsGrid,
                                 QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host), FTablesModel(TablesModel), FTable(TableGrid),
      FOptions(OptionsGrid)
{
    FTable->setObjectName(QStringLiteral("vgTable"));
    FOptions->setObjectName(QStringLiteral("vgTableOptions"));
    // The rows are built before the signals are connected, so setting their first empty values
    // does not reach the change handlers.
    BuildTableRows();
    BuildOptionRows();
    connect(FTable, &TPropertyGrid::ValueChanged, this, &TTableInspector::vgTableEditValueChanged);
    connect(FOptions, &TPropertyGrid::ValueChanged, this, &TTableInspector::vgTableOptionsEditValueChanged);
    connect(FTable, &TPropertyGrid::ButtonClicked, this, &TTableInspector::ButtonClicked);
    // Runs the page label dialog with Labels as both input and output. Pages are numbered from 1,
    // so the labels "A" and "B" become pages "1" and "2". It is held in a member that can be
    // replaced, and the button handler checks that it is set.
    ExecuteMultiPage = [this](const QString &Caption, QStringList &Labels) {
        TfrmMultiPage f(FTable->window());
        f.setWindowTitle(Caption);
        for (int i = 0; i < Labels.size(); ++i)
            f.AddPage(QString::number(i + 1), Labels.at(i));
        if (!f.Execute())
            return false;
        // Cleared only once the dialog is accepted, so a cancel returns the caller's list
        // untouched. The new length follows the dialog's pages, not the old list.
        Labels.clear();
        for (int i = 0; i < f.tlCaption->topLevelItemCount(); ++i)
            Labels << f.Caption(i);
        return true;
    };
    // Both grids stay disabled until LoadTableOptions has a table to show.
    SetVerticalGridEnabledLook(FTable, false);
    SetVerticalGridEnabledLook(FOptions, false);
    // Nothing shown yet: no check box can be ticked.
    for (TPropRow *r : FTable->EditorRows())
        ApplyGate(FTable, r);
    for (TPropRow *r : FOptions->EditorRows())
        ApplyGate(FOptions, r);
}

void TTableInspector::BuildTableRows()
{
    FTable->BeginUpdate();
    TPropRow *category = nullptr;
    for (const TRowDef &d : TableRows) {
        const QString name = QLatin1String(d.Name);
        const QString caption = QString::fromUtf8(d.Caption);
        if (d.Kind == rkCategory) {
            // Later rows are added under this category until the next one replaces it.
            category = FTable->AddCategory(name, caption);
            continue;
        }
        TPropRow *r = FTable->AddRow(name, caption, EditorOf(d.Kind), category);
        if (d.Hint)
            r->Hint = QString::fromUtf8(d.Hint);
        if (d.Kind == rkReadOnlyButton)
            r->TextReadOnly = true;
    }
    FTable->SetReadOnly(FTable->Row(QStringLiteral("vgrTableName")), true);
    TPropRow *caption = FTable->Row(QStringLiteral("vgrTblCaption"));
    caption->ButtonCaptions = {QStringLiteral("\u2026")};
    TPropRow *labels = FTable->Row(QStringLiteral("vgrMultiPageLabels"));
    // The button's index decides what happens: 0 opens the page label dialog and 1 asks for the
    // caption editor. The handler relies on this order.
    labels->ButtonCount = 2;
    labels->ButtonCaptions = {QStringLiteral("..."), QStringLiteral("\u2026")};
    labels->TextReadOnly = true;
    TPropRow *perRow = FTable->Row(QStringLiteral("vgrTblExtSearchFldPerRow"));
    perRow->Min = 1;
    perRow->Max = 999;
    // Tells vgTableEditValueChanged to store the text as an integer.
    perRow->Tag = 1;
    FTable->Row(QStringLiteral("vgrTblExportPageBreakCount"))->Min = 0;
    FTable->Row(QStringLiteral("vgrTblExportPageBreakCount"))->Max = INT_MAX;
    FTable->SetItems(FTable->Row(QStringLiteral("vgrBasicSearchType")), BasicSearchTypeCaptions());
    FTable->SetItems(FTable->Row(QStringLiteral("vgrTblMultiPageType")),
                     {QStringLiteral("Tabs"), QStringLiteral("Pills"), QStringLiteral("Accordion")});
    for (const char *n : {"vgrReturnOnAdd", "vgrReturnOnEdit", "vgrReturnOnRegister"})
        FTable->SetItems(FTable->Row(QLatin1String(n)), ReturnPageCaptions());
    for (const char *n : {"vgrReturnOnGridAdd", "vgrReturnOnGridEdit"})
        FTable->SetItems(FTable->Row(QLatin1String(n)), GridReturnPageCaptions());
    // Null means no table is shown yet; for check rows it is also what makes ApplyGate lock them.
    for (TPropRow *r : FTable->EditorRows())
        FTable->SetValue(r, QVariant());
    FTable->EndUpdate();
}

void TTableInspector::BuildOptionRows()
{
    FOptions->BeginUpdate();
    TPropRow *category = nullptr;
    for (const TOptionDef &d : OptionRows) {
        const QString name = QLatin1String(d.Name);
        const QString caption = QString::fromUtf8(d.Caption);
        if (d.Kind == rkCategory) {
            category = FOptions->AddCategory(name, caption);
            continue;
        }
        TPropRow *r = FOptions->AddRow(name, caption, EditorOf(d.Kind), category);
        if (d.Hint)
            r->Hint = QString::fromUtf8(d.Hint);
    }
    FOptions->SetItems(FOptions->Row(QStringLiteral("vgrPagerStyle")), {QStringLiteral("NumericPage"), QStringLiteral("NextPrev")});
    FOptions->SetItems(FOptions->Row(QStringLiteral("vgrSortType")),
                       {QStringLiteral("None"), QStringLiteral("Single column"), QStringLiteral("Multiple column")});
    // The list marks this row as a plain combo, but it takes typed text as well. That is why its
    // change handler has to cope with text that is not a number.
    FOptions->Row(QStringLiteral("vgrMultiColumn"))->Editor = TPropEditor::EditCombo;
    FOptions->SetItems(FOptions->Row(QStringLiteral("vgrMultiColumn")),
                       {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                        QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("12")});
    for (const char *n : {"vgrRecPerPage", "vgrGroupPerPage"}) {
        FOptions->Row(QLatin1String(n))->Min = -1;
        FOptions->Row(QLatin1String(n))->Max = INT_MAX;
    }
    for (TPropRow *r : FOptions->EditorRows())
        FOptions->SetValue(r, QVariant());
    FOptions->EndUpdate();
}

// ---------------------------------------------------------------------------
// Looks

void TTableInspector::SetVerticalGridEnabledLook(TPropertyGrid *Grid, bool Enabled)
{
    if (!Grid)
        return;
    Grid->setEnabled(Enabled);
    QPalette p = Grid->palette();
    // The normal colours come from the style, not from the grid's own palette, whose Base may
    // already be the grey of an earlier call. Reading that back would leave the grid grey after it
    // is enabled again.
    const QPalette normal = Grid->style() ? Grid->style()->standardPalette() : QPalette();
    p.setColor(QPalette::Base, Enabled ? normal.color(QPalette::Base) : normal.color(QPalette::Button));
    Grid->setPalette(p);
}

void TTableInspector::SetRowReadOnlyLook(TPropertyGrid *Grid, TPropRow *Row, bool Editable)
{
    if (!Grid || !Row)
        return;
    // FGrey remembers the greyed rows between calls, since ApplyGate needs them later. A row is
    // entered at most once, however often it is greyed.
    if (Editable)
        FGrey.removeAll(Row);
    else if (!FGrey.contains(Row))
        FGrey << Row;
    // A category has no editor to lock, so the grid is just told that its row changed.
    if (Row->IsCategory)
        Grid->RowChanged(Row);
    else
        ApplyGate(Grid, Row);
}

void TTableInspector::SetRowTreeReadOnlyLook(TPropertyGrid *Grid, TPropRow *Row, bool Editable)
{
    if (!Grid || !Row)
        return;
    SetRowReadOnlyLook(Grid, Row, Editable);
    // Goes down through all levels, so greying a section also locks the rows moved into it by
    // LoadTableOptions.
    for (int i = 0; i < Row->ChildCount(); ++i)
        SetRowTreeReadOnlyLook(Grid, Row->Child(i), Editable);
    // Sections open and close along with their state. A row without a valid index in the model is
    // left as it is.
    const QModelIndex index = Grid->Model()->IndexOf(Row);
    if (Row->IsCategory && index.isValid()) {
        if (Editable)
            Grid->expand(index);
        else
            Grid->collapse(index);
    }
}

bool TTableInspector::vgTableEditing(const TPropRow *Row)
{
    // Just one case is refused: a check row with a null value, which has no setting behind it.
    // Text, combo, spin and button rows can be edited while empty, and a null Row counts as
    // editable.
    return !Row || Row->Editor != TPropEditor::Check || !Row->IsNull();
}

void TTableInspector::ApplyGate(TPropertyGrid *Grid, TPropRow *Row)
{
    if (!Grid || !Row || Row->IsCategory)
        return;
    // Worked out afresh from both causes, so ungreying a row does not unlock a check box that
    // still has no value.
    bool readOnly = FGrey.contains(Row) || !vgTableEditing(Row);
    // The name row needs this exception because the SetReadOnly call below would otherwise undo
    // the lock set when the rows were built.
    if (Row->Name.compare(QLatin1String("vgrTableName"), Qt::CaseInsensitive) == 0)
        readOnly = true;
    Grid->SetReadOnly(Row, readOnly);
}

// ---------------------------------------------------------------------------
// Loading

QString TTableInspector::InspectorName() const
{
    return FTable->Text(QStringLiteral("vgrTableName"));
}

void TTableInspector::SetGenerate(bool Value)
{
    if (TPropRow *r = FTable->Row(QStringLiteral("vgrTblGen")))
        FTable->SetValue(r, CheckValue(Value));
}

void TTableInspector::FillMultiPageLabels()
{
    const KXPTable *t = FCurrent.GetCurrentTable();
    // Without a current table the row keeps its earlier text.
    if (!t)
        return;
    FTable->SetValue(FTable->Row(QStringLiteral("vgrMultiPageLabels")), PageLabelsText(t));
}

void TTableInspector::LoadTableOptions()
{
    KXPTable *t = FCurrent.GetCurrentTable();
    if (!t)
        return;
    // An editor still open on the rows of the object shown before (a text with buttons
    // stays open when the focus leaves it) is closed.
    FTable->ShowSubject(t->TblName());
    FOptions->ShowSubject(t->TblName());
    // Raised before any row is moved or set, and lowered after both loads. An early return added
    // in between would leave it raised, and later edits would be ignored.
    FLoading = true;
    const TOptionsKind kind = OptionsKindOf(t);
    // "Sort type" and "Export type" sit with the list page, or with the reports.
    TPropRow *sortType = FOptions->Row(QStringLiteral("vgrSortType"));
    TPropRow *exportType = FOptions->Row(QStringLiteral("vgrExportType"));
    QStringList exportItems = {QStringLiteral("All pages"), QStringLiteral("Current page")};
    if (IsGroupReportKind(kind)) {
        TPropRow *reports = FOptions->Row(QStringLiteral("vgrReports"));
        // Both go to the end of the reports section, sort type first. The rows are shared between
        // the two layouts, so they have to be moved on each load, as the table shown before may
        // have been of another kind.
        FOptions->MoveRow(sortType, reports, reports->ChildCount());
        FOptions->MoveRow(exportType, reports, reports->ChildCount());
    } else {
        TPropRow *list = FOptions->Row(QStringLiteral("vgrListPageOptions"));
        TPropRow *multiDelete = FOptions->Row(QStringLiteral("vgrMultiDelete"));
        // Puts the row back right after "Multiple delete", its place in OptionRows; the export
        // type then goes to the end of the section, which is also its listed place.
        FOptions->MoveRow(sortType, list, multiDelete->Index() + 1);
        FOptions->MoveRow(exportType, list, list->ChildCount());
        // Plain tables get a third choice. The handler for this row still turns it down when the
        // table has no key fields.
        if (kind == TOptionsKind::Plain)
            exportItems << QStringLiteral("Selected records");
    }
    // The choices are set before LoadOptions puts the stored value into the row.
    FOptions->SetItems(exportType, exportItems);
    SetVerticalGridEnabledLook(FTable, true);
    // Bare kinds have no options to edit, so this grid is disabled for them while the table grid
    // stays enabled.
    SetVerticalGridEnabledLook(FOptions, !IsBareOptionsKind(kind));
    LoadInspector(*t);
    LoadOptions(*t);
    FLoading = false;
}

// Visibility is set in passes, from general to particular, and a later pass overrides an earlier
// one: first by kind for all editor rows, then by row name, then for the search and report
// sections. Moving a block up can therefore bring back rows that it was meant to hide. Locking
// comes last, because it depends on the loaded values.
void TTableInspector::LoadInspector(KXPTable &T)
{
    const TOptionsKind kind = OptionsKindOf(&T);
    const bool report = T.TblType() == QLatin1String("REPORT");
    const KXPProject *p = FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
    TPropertyGrid *g = FTable;
    auto row = [g](const char *Name) { return g->Row(QLatin1String(Name)); };
    auto show = [g](TPropRow *R, bool Visible) { g->SetRowVisible(R, Visible); };
    g->BeginUpdate();
    // Rows that apply to the kind.
    static const QStringList bareRows = {QStringLiteral("vgrTableName"), QStringLiteral("vgrTblGen"),
                                         QStringLiteral("vgrTblCaption"), QStringLiteral("vgrTblDefault")};
    // A bare kind keeps just the four rows listed above; other kinds start with all rows shown.
    for (TPropRow *r : g->EditorRows())
        show(r, !IsBareOptionsKind(kind) || bareRows.contains(r->Name, Qt::CaseInsensitive));
    // The registration rows appear just for the table that the project names as its user table. An
    // empty name is ruled out first, so it cannot match.
    const bool userTable = p && !p->UserTable().isEmpty() && p->UserTable() == T.TblName();
    show(row("vgrRegisterMultiPage"), userTable && !IsBareOptionsKind(kind));
    show(row("vgrReturnOnRegister"), userTable && !IsBareOptionsKind(kind));
    g->SetValue(row("vgrTableName"), T.TblName());
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    g->SetValue(row("vgrTableSort"), GetTableSortText(&T, db));
    // AllRows includes the categories, which the EditorRows loop above left out.
    for (TPropRow *r : g->Model()->AllRows()) {
        if (r->IsCategory) {
            // For a report just "General" is kept here. The search and report sections are decided
            // again further down, so a report can still show those.
            show(r, r->Name == QLatin1String("vgrGeneral") || !report);
            continue;
        }
        if (r->Name == QLatin1String("vgrTblFilter"))
            show(r, !report && !IsBareOptionsKind(kind));
        else if (r->Name == QLatin1String("vgrTableSort"))
            show(r, T.Kind() != KXPTableKind::CustomView && !IsBareOptionsKind(kind));
        else if (r->Name == QLatin1String("vgrOutputFolder"))
            show(r, false);
        else if (r->Name == QLatin1String("vgrIncludeFiles")) {
            // Shown for custom reports only, under a caption other than the one in the row list.
            show(r, T.TblReportType() == QLatin1String("custom"));
            g->SetCaption(r, QStringLiteral("Use layout"));
        }
        if (IsVgrTbl(r->Name)) {
            // Cutting the first three letters gives the property name: "vgrTblView" reads
            // "TblView". vgTableEditValueChanged makes the same cut when storing, so the two must
            // stay alike.
            const QVariant v = T.GetPropertyValue(r->Name.mid(3));
            // An invalid value means the table gives nothing for this property. The row is emptied
            // rather than set to unticked, so that ApplyGate locks its check box.
            if (!v.isValid())
                g->SetValue(r, QVariant());
            else if (r->Editor == TPropEditor::Check)
                g->SetValue(r, CheckValue(v.toBool()));
            else
                g->SetValue(r, v);
        }
    }
    // Search.
    TPropRow *search = row("vgrSearch");
    const bool searchVisible = !IsBareOptionsKind(kind);
    show(search, searchVisible);
    // The six rows named here are for plain tables. Other kinds that have a search section are
    // left with the two extended search rows, which the first pass has already shown.
    if (searchVisible)
        for (const char *n : {"vgrTblBasicSearch", "vgrTblBasicSearchDefault", "vgrBasicSearchType", "vgrTblSearch",
                              "vgrTblSearchHighlight", "vgrTblModalSearch"})
            show(row(n), kind == TOptionsKind::Plain);
    // "Requires search criteria" goes with the report settings of a grouped report.
    TPropRow *blank = row("vgrTblShowBlankListPage");
    TPropRow *reportSettings = row("vgrReportSettings");
    if (IsGroupReportKind(kind)) {
        // Moved only when it is elsewhere, so loading a second grouped report does not shift it
        // again.
        if (blank->Parent() != reportSettings)
            g->MoveRow(blank, reportSettings, reportSettings->ChildCount());
    } else if (blank->Parent() != row("vgrListPage")) {
        // Inserted at the index of "Sequence number", which puts it just before that row, as in
        // TableRows.
        g->MoveRow(blank, row("vgrListPage"), row("vgrTblDisplayRowCount")->Index());
    }
    const bool grouped = IsGroupReportKind(kind);
    show(reportSettings, grouped);
    for (const char *n : {"vgrTblExportPageBreakCount", "vgrTblRptShowPageTotal", "vgrTblRptShowGrandTotal"})
        show(row(n), grouped);
    show(row("vgrTblRptShowDetails"), kind == TOptionsKind::Summary);
    show(row("vgrTblRptShowSummaryView"), kind == TOptionsKind::Summary);
    show(row("vgrTblRowSum"), kind == TOptionsKind::Crosstab);
    show(row("vgrTblGenReport"), false);
    // Rows bound by hand.
    g->SetValue(row("vgrOutputFolder"), T.TblOutputFolder());
    g->SetValue(row("vgrIncludeFiles"), CheckValue(T.TblIncludeFiles()));
    FillMultiPageLabels();
    // The table stores a page suffix while the row shows a caption. PageCaptionToSuffix does the
    // reverse when an edit is stored.
    g->SetValue(row("vgrReturnOnAdd"), GetPageCaption(T.TblReturnOnAdd()));
    g->SetValue(row("vgrReturnOnEdit"), GetPageCaption(T.TblReturnOnEdit()));
    g->SetValue(row("vgrReturnOnGridAdd"), GetPageCaption(T.TblReturnOnGridAdd()));
    g->SetValue(row("vgrReturnOnGridEdit"), GetPageCaption(T.TblReturnOnGridEdit()));
    // These two settings belong to the project, not to the table. Without a project the first is
    // empty and the second is null, which locks its check box.
    g->SetValue(row("vgrReturnOnRegister"), p ? GetPageCaption(p->ReturnOnRegister()) : QString());
    g->SetValue(row("vgrRegisterMultiPage"), p ? CheckValue(p->RegisterMultiPage()) : QVariant());
    g->SetValue(row("vgrBasicSearchType"), SearchTypeText(T.TblBasicSearchType()));
    g->SetValue(row("vgrShowGroupHeaderAsRow"), CheckValue(T.TblShowGroupHeaderAsRow()));
    g->SetValue(row("vgrShowCompactSummaryFooter"), CheckValue(T.TblShowCompactSummaryFooter()));
    // Runs after the values are set, since a check box is locked or freed according to whether its
    // value is null.
    for (TPropRow *r : g->EditorRows())
        ApplyGate(g, r);
    g->EndUpdate();
}

void TTableInspector::LoadOptions(KXPTable &T)
{
    const TOptionsKind kind = OptionsKindOf(&T);
    const bool report = T.TblType() == QLatin1String("REPORT");
    TPropertyGrid *g = FOptions;
    auto row = [g](const char *Name) { return g->Row(QLatin1String(Name)); };
    g->BeginUpdate();
    const bool plain = kind == TOptionsKind::Plain;
    g->SetRowVisible(row("vgrPaging"), !IsBareOptionsKind(kind));
    g->SetRowVisible(row("vgrExport"), !IsBareOptionsKind(kind));
    // The page sections and the CSV, XML and HTML exports are for plain tables; the other export
    // rows follow the visibility of their section.
    for (const char *n : {"vgrListPageOptions", "vgrViewPageOptions", "vgrEditPageOptions", "vgrExportCSV", "vgrExportXML", "vgrExportHTML"})
        g->SetRowVisible(row(n), plain);
    g->SetRowVisible(row("vgrReports"), IsGroupReportKind(kind));
    for (const TOptionDef &d : OptionRows) {
        if (d.Kind == rkCategory)
            continue;
        TPropRow *r = row(d.Name);
        const QString name = QLatin1String(d.Name);
        // An invalid value turns into 0 or false in the conversions below, so a check row gets a
        // value here. This differs from LoadInspector, which empties such a row.
        const QVariant v = T.GetPropertyValue(QLatin1String(d.Setting));
        // These rows store codes but show words, so each is converted;
        // vgTableOptionsEditValueChanged converts back.
        if (name == QLatin1String("vgrPagerStyle"))
            g->SetValue(r, PagerStyleText(v.toInt()));
        else if (name == QLatin1String("vgrSortType"))
            g->SetValue(r, SortTypeText(v.toInt()));
        else if (name == QLatin1String("vgrExportType"))
            g->SetValue(r, ExportTypeText(v.toString()));
        else if (name == QLatin1String("vgrMultiColumn"))
            g->SetValue(r, QString::number(v.toInt()));
        else if (d.Kind == rkCheck)
            g->SetValue(r, CheckValue(v.toBool()));
        else
            g->SetValue(r, v);
    }
    // Runs after the loop, which has just given these rows values. Emptying them makes ApplyGate
    // lock them for a report.
    if (report)
        for (const char *n : {"vgrExportHTML", "vgrExportXML", "vgrExportCSV"})
            g->SetValue(row(n), QVariant());
    g->EndUpdate();
    // While the object follows the global options its sections are grey, read-only
    // and collapsed.
    const bool editable = !T.TblUseGlobalOptions();
    // The "Use global settings" row is in none of these sections, so it stays open for switching
    // back.
    for (const char *n : {"vgrPaging", "vgrExport", "vgrListPageOptions", "vgrViewPageOptions", "vgrEditPageOptions", "vgrReports"})
        SetRowTreeReadOnlyLook(g, row(n), editable);
    // The calls above gated the rows inside the sections; this pass also reaches the row that has
    // no section.
    for (TPropRow *r : g->EditorRows())
        ApplyGate(g, r);
}

// ---------------------------------------------------------------------------
// Storing

void TTableInspector::vgTableEditValueChanged(TPropRow *Row)
{
    KXPTable *t = FCurrent.GetCurrentTable();
    // Values set by LoadTableOptions arrive here too and must not be stored back; FLoading stops
    // them.
    if (FLoading || !t || !Row)
        return;
    KXPProject *p = FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
    const QString name = Row->Name;
    const QString text = Row->Text();
    const bool checked = Row->Checked();
    // The rows bound by hand are tested by name first, and the "vgrTbl" prefix rule takes the
    // rest. A row that fits neither, such as "vgrTableSort", is not stored here: its dialog does
    // that.
    if (name == QLatin1String("vgrReturnOnAdd"))
        t->setTblReturnOnAdd(PageCaptionToSuffix(text));
    else if (name == QLatin1String("vgrReturnOnEdit"))
        t->setTblReturnOnEdit(PageCaptionToSuffix(text));
    else if (name == QLatin1String("vgrReturnOnGridAdd"))
        t->setTblReturnOnGridAdd(PageCaptionToSuffix(text));
    else if (name == QLatin1String("vgrReturnOnGridEdit"))
        t->setTblReturnOnGridEdit(PageCaptionToSuffix(text));
    else if (name == QLatin1String("vgrReturnOnRegister")) {
        // Stored in the project, so the edit is dropped when there is none.
        if (p)
            p->setReturnOnRegister(PageCaptionToSuffix(text));
    } else if (name == QLatin1String("vgrRegisterMultiPage")) {
        if (p)
            p->setRegisterMultiPage(checked);
    } else if (name == QLatin1String("vgrBasicSearchType"))
        t->setTblBasicSearchType(SearchTypeCode(text));
    else if (name == QLatin1String("vgrIncludeFiles"))
        t->setTblIncludeFiles(checked);
    else if (name == QLatin1String("vgrOutputFolder"))
        t->setTblOutputFolder(text);
    else if (name == QLatin1String("vgrShowGroupHeaderAsRow"))
        t->setTblShowGroupHeaderAsRow(checked);
    else if (name == QLatin1String("vgrShowCompactSummaryFooter"))
        t->setTblShowCompactSummaryFooter(checked);
    else if (IsVgrTbl(name)) {
        // The property gets a typed value: a bool for check rows, an integer for spin rows and
        // those with Tag 1, and otherwise the row's value as it is. Text that is not a number is
        // stored as 0.
        QVariant v = Row->Value();
        if (Row->Editor == TPropEditor::Check)
            v = checked;
        else if (Row->Tag == 1 || Row->Editor == TPropEditor::Spin)
            v = text.toInt();
        t->SetPropertyValue(name.mid(3), v);
    }
    // Comes after the setting is stored, so the host refreshes the icons with the new state in
    // place.
    if (name == QLatin1String("vgrTblGen"))
        FHost.RefreshObjectStateIcons(t->TblName());
    // Ticking one table clears the others. Unticking clears nothing else, so it is possible to
    // have no default table at all.
    if (name == QLatin1String("vgrTblDefault") && checked) {
        // At most one default object.
        if (KXPDatabase *db = FContext.GeneratorApp->Database())
            for (int i = 1; i <= db->TableCount(); ++i)
                if (KXPTable *o = db->TableAt(i); o && o->TblName() != t->TblName())
                    o->setTblDefault(false);
        // The tables grid keeps its own copy of the flag in a column, so that column has to follow
        // the change.
        if (FTablesModel) {
            const int col = FTablesModel->Col(colDefault);
            FTablesModel->BeginUpdate();
            // Group rows have no parent and are skipped. Among the object rows, the one whose
            // first column equals the table's name gets the true text and the others the false
            // text, so an old tick goes away.
            FTablesModel->ForEachRow([&](TGridRow *R) {
                if (R->Parent)
                    FTablesModel->SetCell(R, col, BoolToText(R->Text(0) == t->TblName()));
            });
            FTablesModel->EndUpdate();
        }
    }
}

void TTableInspector::vgTableOptionsEditValueChanged(TPropRow *Row)
{
    KXPTable *t = FCurrent.GetCurrentTable();
    if (FLoading || !t || !Row)
        return;
    const QString name = Row->Name;
    const QString text = Row->Text();
    const bool checked = Row->Checked();
    const bool report = t->TblType() == QLatin1String("REPORT");
    // Handled apart and left at once, since UseGlobalChanged reloads both grids.
    if (name == QLatin1String("vgrTableOptionsUseGlobal")) {
        UseGlobalChanged(*t, checked);
        return;
    }
    if (name == QLatin1String("vgrPageSizes"))
        t->setTblPageSizes(WithoutBlanks(text));
    else if (name == QLatin1String("vgrGroupPageSizes"))
        t->setTblGroupPageSizes(WithoutBlanks(text));
    else if (name == QLatin1String("vgrRecPerPage"))
        t->setTblRecPerPage(text.toInt());
    else if (name == QLatin1String("vgrGroupPerPage"))
        t->setTblGroupPerPage(text.toInt());
    else if (name == QLatin1String("vgrPagerStyle")) {
        // A result of 0 is taken as no known style, and the stored one is kept.
        if (const int v = PagerStyleValue(text))
            t->setTblPagerStyle(v);
    } else if (name == QLatin1String("vgrMultiColumn")) {
        bool ok = false;
        // Blanks around the number are allowed: " 4 " stores 4. With "abc" the error is shown and
        // the table keeps its former value.
        const int v = text.trimmed().toInt(&ok);
        if (!ok) {
            FContext.Dialogs().ShowError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            return;
        }
        t->setTblMultiColumn(v);
    } else if (name == QLatin1String("vgrSortType"))
        t->setTblSortType(SortTypeValue(text));
    else if (name == QLatin1String("vgrExportPrint")) {
        // For a report the HTML row is emptied and locked, so the HTML export setting has no
        // editor of its own and follows this one.
        t->setTblExportPrint(checked);
        if (report)
            t->setTblExportHTML(checked);
    } else if (name == QLatin1String("vgrExportType")) {
        QString code = ExportTypeCode(text);
        // Exporting selected records needs key fields. Without them a numbered message is shown,
        // and both the row and the stored code fall back to the current page, so what is shown and
        // what is stored agree.
        if (code == QLatin1String("SELECTED") && !HasKeyFields(t)) {
            FContext.ShowAgainFlags.ShowNumbered(40);
            FOptions->SetValue(Row, QStringLiteral("Current page"));
            code = QStringLiteral("PAGE");
        }
        t->setTblExportType(code);
    } else if (const TOptionDef *d = OptionDef(name); d && d->Kind == rkCheck && d->Setting) {
        // The option rows that are not check boxes all have a branch above, so what is left can be
        // stored by its Setting name. A new text, combo or spin option needs a branch of its own.
        t->SetPropertyValue(QLatin1String(d->Setting), checked);
        if (name == QLatin1String("vgrExportPDF") && checked)
            FContext.ShowAgainFlags.ShowNumbered(41);
    }
}

void TTableInspector::UseGlobalChanged(KXPTable &T, bool Value)
{
    // Stored before the reload at the end, because LoadOptions reads this flag to decide whether
    // the sections are grey.
    T.setTblUseGlobalOptions(Value);
    const KXPProject *p = FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
    // The question is asked just when global settings are switched off and the table's own ones
    // differ from them. Answering No keeps the table's own values, which then take effect.
    if (!Value && p && !MatchesGlobalDefaults(*p, T)
        && FContext.Dialogs().MessageDlg(QStringLiteral("Do you want to copy global settings as table-specific settings?"),
                                         TMsgDlgType::mtConfirmation, mbYesNo) == mrYes)
        CopyGlobalOptions(*p, T);
    for (const char *n : {"vgrListPageOptions", "vgrViewPageOptions", "vgrEditPageOptions", "vgrReports"})
        SetRowTreeReadOnlyLook(FOptions, FOptions->Row(QLatin1String(n)), !Value);
    // Shows any copied values and sets the look of all sections again, including Paging and
    // Export, which the loop above does not touch.
    LoadTableOptions();
}

void TTableInspector::ButtonClicked(TPropRow *Row, int Button)
{
    const KXPTable *t = FCurrent.GetCurrentTable();
    if (!Row || !t)
        return;
    // Caption, filter and sort are passed on as signals, and their editors run elsewhere; the page
    // labels are handled here. Rows with other names are ignored.
    if (Row->Name == QLatin1String("vgrTblCaption"))
        emit CaptionEditorRequested(1);
    else if (Row->Name == QLatin1String("vgrTblFilter"))
        emit FilterEditorRequested(t->TblName());
    else if (Row->Name == QLatin1String("vgrTableSort"))
        emit SortEditorRequested(t->TblName());
    else if (Row->Name == QLatin1String("vgrMultiPageLabels"))
        vgrMultiPageLabelsEditPropertiesButtonClick(Button);
}

void TTableInspector::vgrMultiPageLabelsEditPropertiesButtonClick(int Button)
{
    // Index 1 is the second of the row's two buttons; any other index goes on to the label dialog.
    if (Button == 1) {
        emit CaptionEditorRequested(15);
        return;
    }
    KXPTable *t = FCurrent.GetCurrentTable();
    if (!t || !ExecuteMultiPage)
        return;
    // A working copy: the table is not changed until the dialog is accepted.
    QStringList labels = PageLabels(t);
    if (!ExecuteMultiPage(QStringLiteral("Multi-Page - ") + t->TblName(), labels))
        return;
    // The labels are stored in one string with a bar between them, so "Main" and "Notes" become
    // "Main|Notes". The row shows the same list through JoinCommaText instead, so its text is not
    // the stored form.
    t->setTblPageCaption(labels.join(QLatin1Char('|')));
    FTable->SetValue(FTable->Row(QStringLiteral("vgrMultiPageLabels")), JoinCommaText(labels));
}
