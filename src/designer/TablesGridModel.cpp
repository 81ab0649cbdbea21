/*
 * Builds the columns and bands of the tables grid from one static table, Defs, and keeps its rows
 * in step with the library's objects. Columns are addressed by id in the code and by position in
 * the grid; UpdateTableGridIndexes() fills the cache that Col() and ColumnAt() translate through.
 * The caller adds the group rows first, since AddObjectRow() hangs an object below its group's row
 * and gives up when there is none. LoadRow() turns an object's settings into cell texts, and
 * UpdateGroupCheckState() then sums up the objects' ticks in the group rows.
 */
#include "designer/TablesGridModel.h"
#include "core/Utils.h"
#include "designer/DesignerRules.h"
#include "genlib/KXP.h"

namespace {

// The values index both BandCaptions and the bands handed to SetLayout(), so a new band needs its
// caption at the same place in that array.
enum TBand { bTable, bGeneral, bList, bView, bAdd, bDelete, bEdit, bMultiUpdate, bSearch, bAuditTrail, bEmail };

// One column as set up at start. Get and Set point to the Boolean setting of KXPTable behind a
// check box; they are null for a text column and for the hidden Search column, and LoadRow() skips
// a column whose Get is null.
struct TColumnDef {
    TTablesColumn Id;
    const char *Name;
    const char *Caption;
    TBand Band;
    TGridEditor Editor;
    TTableBoolGetter Get;
    TTableBoolSetter Set;
};

constexpr TGridEditor CB = TGridEditor::CheckBox;

// The id also becomes the column's component name, and the setting's name yields both accessors:
// BOOLCOL(colGenerate, "Generate", bGeneral, TblGen) gives "colGenerate", &KXPTable::TblGen and
// &KXPTable::setTblGen. A setting whose setter is not named "set" plus the getter's name does not
// compile here.
#define BOOLCOL(Id, Caption, Band, Setting) {Id, #Id, Caption, Band, CB, &KXPTable::Setting, &KXPTable::set##Setting}
#define TEXTCOL(Id, Caption, Band, Editor) {Id, #Id, Caption, Band, Editor, nullptr, nullptr}

// The entries stand in the order of TTablesColumn, because Defs[Column] is read with the id as the
// index. A column added to the enum needs its entry at the same place here.
const TColumnDef Defs[] = {
    TEXTCOL(colTableName, "Table Name", bTable, TGridEditor::None),
    BOOLCOL(colGenerate, "Generate", bGeneral, TblGen),
    TEXTCOL(colTableCaption, "Caption", bGeneral, TGridEditor::ButtonText),
    TEXTCOL(colFilter, "Filter", bGeneral, TGridEditor::ButtonText),
    TEXTCOL(colTableSort, "Sort", bGeneral, TGridEditor::Button),
    BOOLCOL(colDefault, "Default", bGeneral, TblDefault),
    BOOLCOL(colSequenceNo, "Sequence No.", bGeneral, TblDisplayRowCount),
    BOOLCOL(colInlineAdd, "Inline Add", bList, TblInlineAdd),
    BOOLCOL(colInlineCopy, "Inline Copy", bList, TblInlineCopy),
    BOOLCOL(colInlineEdit, "Inline Edit", bList, TblInlineEdit),
    BOOLCOL(colGridAdd, "Grid Add", bList, TblGridAdd),
    BOOLCOL(colGridEdit, "Grid Edit", bList, TblGridEdit),
    BOOLCOL(colDetailAdd, "Detail Add", bList, TblDetailAdd),
    BOOLCOL(colDetailEdit, "Detail Edit", bList, TblDetailEdit),
    BOOLCOL(colDetailView, "Detail View", bList, TblDetailView),
    BOOLCOL(colMultipleDetailTables, "Multiple Detail Tables", bList, TblShowMultipleDetails),
    BOOLCOL(colDetailRecordCount, "Detail Record Count", bList, TblDetailShowCount),
    BOOLCOL(colSearchCriteria, "Requires Search Criteria", bList, TblShowBlankListPage),
    BOOLCOL(colTableView, "View", bView, TblView),
    BOOLCOL(colTableViewModal, "Modal", bView, TblModalView),
    BOOLCOL(colTableAdd, "Add", bAdd, TblAdd),
    BOOLCOL(colTableCopy, "Copy", bAdd, TblCopy),
    BOOLCOL(colTableAddCaptcha, "CAPTCHA", bAdd, TblAddCaptcha),
    BOOLCOL(colTableAddConfirm, "Confirm", bAdd, TblAddConfirm),
    BOOLCOL(colTableAddModal, "Modal", bAdd, TblModalAdd),
    BOOLCOL(colTableDelete, "Delete", bDelete, TblDelete),
    BOOLCOL(colTableDeleteModal, "Inline (Modal)", bDelete, TblInlineDelete),
    BOOLCOL(colTableEdit, "Edit", bEdit, TblEdit),
    BOOLCOL(colTableEditCaptcha, "CAPTCHA", bEdit, TblEditCaptcha),
    BOOLCOL(colTableEditConfirm, "Confirm", bEdit, TblEditConfirm),
    BOOLCOL(colCheckConflicts, "Check Conflicts", bEdit, TblCheckConcurrentUpdate),
    BOOLCOL(colTableEditModal, "Modal", bEdit, TblModalEdit),
    BOOLCOL(colTableMultiUpdate, "Multi-Update", bMultiUpdate, TblMultiUpdate),
    BOOLCOL(colMultiUpdateConfirm, "Confirm", bMultiUpdate, TblMultiUpdateConfirm),
    BOOLCOL(colTableMultiUpdateModal, "Modal", bMultiUpdate, TblModalUpdate),
    {colTableSearch, "colTableSearch", "Search", bSearch, CB, nullptr, nullptr},
    BOOLCOL(colTableQuickSearch, "Quick", bSearch, TblBasicSearch),
    BOOLCOL(colTableExtendedSearch, "Extended", bSearch, TblExtendedBasicSearch),
    BOOLCOL(colTableAdvancedSearch, "Advanced", bSearch, TblSearch),
    BOOLCOL(colTableSearchModal, "Modal", bSearch, TblModalSearch),
    TEXTCOL(colTableSearchDefault, "Default Value", bSearch, TGridEditor::Text),
    TEXTCOL(colTableSearchType, "Search type", bSearch, TGridEditor::Combo),
    TEXTCOL(colTableSearchFieldsPerRow, "Fields Per Row", bSearch, TGridEditor::Spin),
    BOOLCOL(colTableSearchHighlight, "Highlight", bSearch, TblSearchHighlight),
    BOOLCOL(colAuditTrail, "Audit Trail", bAuditTrail, TblAuditTrail),
    BOOLCOL(colEmailOnAdd, "On Add", bEmail, TblSendMailOnAdd),
    BOOLCOL(colEmailOnDelete, "On Delete", bEmail, TblSendMailOnDelete),
    BOOLCOL(colEmailOnEdit, "On Edit", bEmail, TblSendMailOnEdit),
};
// Compares the number of entries only. Two entries in the wrong order pass this check and would
// swap the captions and settings of their columns.
static_assert(sizeof(Defs) / sizeof(Defs[0]) == TablesColumnCount, "one definition per column");

#undef BOOLCOL
#undef TEXTCOL

// One caption per TBand value, in the same order; the constructor makes one band from each.
const char *BandCaptions[] = {"Table", "General", "List", "View", "Add", "Delete", "Edit", "Multi-Update", "Search",
                              "Audit Trail", "Email Notification"};

// Check cells hold these texts, and UpdateGroupCheckState() counts ticks by comparing with
// TrueText exactly, so whatever writes a check cell has to use the same spelling.
const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

} // namespace

TTableBoolSetting TableColumnSetting(TTablesColumn Column)
{
    // The id TablesColumnCount, which ColumnAt() gives for a position outside the grid, lands here
    // too and yields null accessors, so callers test Get or Set before calling through them.
    if (Column < 0 || Column >= TablesColumnCount)
        return {};
    return {Defs[Column].Get, Defs[Column].Set};
}

QString SearchTypeText(const QString &Code)
{
    if (Code.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Any word");
    if (Code.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("All words");
    // Takes the empty code and any code that is not known, so the cell of an ordinary object shows
    // one of the three match types.
    return QStringLiteral("Exact match");
}

QString SearchTypeCode(const QString &Text)
{
    if (Text.startsWith(QLatin1String("Any"), Qt::CaseInsensitive))
        return QStringLiteral("OR");
    if (Text.startsWith(QLatin1String("All"), Qt::CaseInsensitive))
        return QStringLiteral("AND");
    // "Exact match" ends here, which closes the round trip: "AND" is shown as "All words" and read
    // back as "AND", while the empty code is shown as "Exact match" and read back as empty.
    return {};
}

QStringList SearchSettingItems()
{
    return {QStringLiteral("NONE"), QStringLiteral("BASIC"), QStringLiteral("ADVANCED"), QStringLiteral("BOTH")};
}

TTablesGridModel::TTablesGridModel(QObject *Parent) : TBandedGridModel(Parent)
{
    QVector<TGridColumn> cols;
    cols.reserve(TablesColumnCount);
    for (const TColumnDef &d : Defs) {
        TGridColumn c;
        c.Name = QString::fromLatin1(d.Name);
        c.Caption = QString::fromLatin1(d.Caption);
        c.Band = d.Band;
        c.Editor = d.Editor;
        // A group row whose objects are partly ticked shows the grayed box.
        c.AllowGrayed = d.Editor == CB && d.Id != colTableSearch && d.Id != colDefault;
        cols << c;
    }
    // The list was filled in the order of Defs, so here, before SetLayout(), a column id can index
    // it directly.
    cols[colTableSearch].Visible = false;
    // The match types of an object row; CellItems() replaces them with the search settings on a
    // group row.
    cols[colTableSearchType].Items = {QStringLiteral("Exact match"), QStringLiteral("Any word"), QStringLiteral("All words")};
    cols[colTableSearchFieldsPerRow].MinValue = 1;
    cols[colTableSearchFieldsPerRow].MaxValue = 100;
    QVector<TGridBand> bands;
    for (const char *b : BandCaptions)
        bands << TGridBand{QString::fromLatin1(b), true, false};
    bands[bTable].Fixed = true;
    SetLayout(cols, bands);
    // Fills the position cache before the two filters are installed, as both read it through Col()
    // and ColumnAt().
    UpdateTableGridIndexes();
    SetEditFilter([this](const TGridRow *Row, int Column) { return CanEditCell(Row, Column); });
    SetApplyFilter([this](const TGridRow *Row, int Column) {
        // Only the report columns apply to reports and custom files; elsewhere a box
        // shows nothing.
        if (Column == Col(colDefault) && !Row->Parent)
            return false;
        // On a report's row Caption applies and Inline Add does not; on a table's row both do. The
        // test goes by the row's group, so the "Reports" group row is treated like the objects
        // below it.
        return IsReportColumn(Column) || !(IsReportRow(Row) || IsCustomFileRow(Row));
    });
}

void TTablesGridModel::UpdateTableGridIndexes()
{
    FillColumnCache(Defs, FPos, FIdAt);
    // The method can be called again through the controller; without the clearing, each call would
    // append the same positions once more.
    FCheckBoxColumns.clear();
    // Leaves out Search, which is hidden, and Default, which has no box on group rows. A column
    // without a position (a negative entry) is left out too, so the loops over this list can write
    // cells without a further test.
    for (int i = 0; i < TablesColumnCount; ++i)
        if (Defs[i].Editor == TGridEditor::CheckBox && i != colTableSearch && i != colDefault && FPos[size_t(i)] >= 0)
            FCheckBoxColumns << FPos[size_t(i)];
    FReportColumns = {Col(colGenerate), Col(colTableCaption), Col(colDefault), Col(colFilter), Col(colTableSort)};
}

void TTablesGridModel::SetupColumns()
{
    for (int i = 0; i < TablesColumnCount; ++i) {
        const int pos = FPos[size_t(i)];
        if (pos < 0)
            continue;
        SetColumnCaption(pos, QString::fromLatin1(Defs[i].Caption));
        SetColumnEditor(pos, Defs[i].Editor);
        SetColumnVisible(pos, i != colTableSearch);
    }
}

// The reverse of Col(). The answer for a position outside the grid, TablesColumnCount, falls to
// the default branch of CanEditCell().
TTablesColumn TTablesGridModel::ColumnAt(int Position) const
{
    return Position >= 0 && Position < TablesColumnCount ? FIdAt[size_t(Position)] : TablesColumnCount;
}

// Writes the same "False" that UpdateGroupCheckState() gives a group without objects, so the rows
// are right before the first object arrives.
void TTablesGridModel::AddGroupRows()
{
    BeginUpdate();
    for (const QString &g : ObjectGroups::All()) {
        TGridRow *r = AddRow();
        SetCell(r, Col(colTableName), g);
        SetImage(r, ObjectGroups::Image(g));
        for (int c : FCheckBoxColumns)
            SetCell(r, c, FalseText);
    }
    EndUpdate();
}

// Compares the first cell exactly, letter case included, so Group has to be one of the captions
// AddGroupRows() wrote.
TGridRow *TTablesGridModel::GroupRow(const QString &Group) const
{
    for (int i = 0; i < TopRowCount(); ++i)
        if (TopRow(i)->Text(0) == Group)
            return TopRow(i);
    return nullptr;
}

TGridRow *TTablesGridModel::AddObjectRow(const KXPTable &Table)
{
    TGridRow *group = GroupRow(ObjectGroup(Table));
    if (!group)
        return nullptr;
    TGridRow *row = AddRow(group);
    BeginUpdate();
    LoadRow(row, Table);
    EndUpdate();
    // Tested after this method's own EndUpdate(), so only a caller's batch counts. In a batch the
    // recount, which walks the objects of all groups for each check-box column, is left to one
    // UpdateAllGroupCheckStates() at the end.
    if (!InUpdate())
        for (int c : FCheckBoxColumns)
            UpdateGroupCheckState(c);
    return row;
}

void TTablesGridModel::LoadRow(TGridRow *Row, const KXPTable &Table)
{
    // A group row is refused: its first cell is the caption by which GroupRow() finds it, and an
    // object's name would overwrite that.
    if (!Row || !Row->Parent)
        return;
    const bool report = Table.IsReport();
    BeginUpdate();
    SetCell(Row, Col(colTableName), Table.TblName());
    // A report is not edited through these pages: its row shows "False" in every
    // check-box column but the generate flag, the default, the sequence number and
    // the detail columns, whatever its settings hold.
    const auto reportKeeps = [](int Column) {
        return Column == colGenerate || Column == colDefault || Column == colSequenceNo || Column == colDetailView
            || Column == colMultipleDetailTables || Column == colDetailRecordCount;
    };
    for (int i = 0; i < TablesColumnCount; ++i) {
        if (!Defs[i].Get)
            continue;
        // A report whose TblAdd is set still shows "False" under Add, while its generate flag
        // shows as stored. Only the cell differs; the setting itself is left alone.
        const bool value = report && !reportKeeps(i) ? false : (Table.*Defs[i].Get)();
        SetCell(Row, FPos[size_t(i)], value ? TrueText : FalseText);
    }
    SetCell(Row, Col(colTableCaption), Table.TblCaption());
    SetCell(Row, Col(colFilter), Table.TblFilter());
    // An object outside a project has no database to offer, so the sort text is then asked for
    // with null.
    const KXPDatabase *db = Table.Project() ? Table.Project()->Database() : nullptr;
    SetCell(Row, Col(colTableSort), GetTableSortText(&Table, db));
    if (report) {
        // The search texts do not apply to reports.
        SetCell(Row, Col(colTableSearchDefault), QString());
        SetCell(Row, Col(colTableSearchType), QString());
        SetCell(Row, Col(colTableSearchFieldsPerRow), QStringLiteral("0"));
    } else {
        SetCell(Row, Col(colTableSearchDefault), Table.TblBasicSearchDefault());
        SetCell(Row, Col(colTableSearchType), SearchTypeText(Table.TblBasicSearchType()));
        SetCell(Row, Col(colTableSearchFieldsPerRow), QString::number(Table.TblExtSearchFldPerRow()));
    }
    SetImage(Row, ObjectImageIndex(Table));
    EndUpdate();
}

TGridRow *TTablesGridModel::FindObjectRow(const QString &Name, const QString &Group) const
{
    // Names that differ in letter case only are objects of their own (a case-sensitive
    // database's "Actor" beside "actor"): the row of exactly this name wins, as in the
    // library; else the first row of the name with letter case ignored.
    TGridRow *first = nullptr;
    for (int i = 0; i < TopRowCount(); ++i) {
        TGridRow *g = TopRow(i);
        if (!Group.isEmpty() && g->Text(0) != Group)
            continue;
        TGridRow *r = FindRow(Name, g);
        if (!r)
            continue;
        // An exact name in a later group beats a looser match in an earlier one. Looking for
        // "actor" with "Actor" under Tables and "actor" under Views, the loop keeps the first and
        // goes on until it returns the second.
        if (r->Text(0) == Name)
            return r;
        if (!first)
            first = r;
    }
    return first;
}

bool TTablesGridModel::RemoveObjectRow(const QString &Name)
{
    TGridRow *r = FindObjectRow(Name);
    if (!r)
        return false;
    // The row goes before the recount, otherwise its tick would still be counted in its group.
    RemoveRow(r);
    if (!InUpdate())
        for (int c : FCheckBoxColumns)
            UpdateGroupCheckState(c);
    return true;
}

int TTablesGridModel::ObjectRowCount() const
{
    int n = 0;
    for (int i = 0; i < TopRowCount(); ++i)
        n += int(TopRow(i)->Children.size());
    return n;
}

void TTablesGridModel::UpdateGroupCheckState(int Position)
{
    if (Position < 0 || Position >= ColumnCount())
        return;
    for (int i = 0; i < TopRowCount(); ++i) {
        TGridRow *g = TopRow(i);
        int ticked = 0;
        for (const auto &c : g->Children)
            if (c->Text(Position) == TrueText)
                ++ticked;
        const int n = int(g->Children.size());
        // Testing for zero first gives an empty group "False" instead of "True", as 0 ticks also
        // equal 0 objects. With three objects, 3 ticks give "True" and 2 give the empty text, the
        // grayed box.
        SetCell(g, Position, ticked == 0 ? FalseText : ticked == n ? TrueText : QString());
    }
}

void TTablesGridModel::UpdateAllGroupCheckStates()
{
    BeginUpdate();
    for (int c : FCheckBoxColumns)
        UpdateGroupCheckState(c);
    EndUpdate();
}

QStringList TTablesGridModel::CellItems(const TGridRow *Row, int Column) const
{
    if (Row && !Row->Parent && Column == Col(colTableSearchType))
        return SearchSettingItems();
    return TBandedGridModel::CellItems(Row, Column);
}

QString TTablesGridModel::GroupOf(const TGridRow *Row) const
{
    if (!Row)
        return {};
    return Row->Parent ? Row->Parent->Text(0) : Row->Text(0);
}

// These three tests hold for the group row itself as well as for the objects below it, which is
// why CanEditCell() checks objectRow separately.
bool TTablesGridModel::IsReportRow(const TGridRow *Row) const { return GroupOf(Row) == ObjectGroups::Reports; }
bool TTablesGridModel::IsCustomViewRow(const TGridRow *Row) const { return GroupOf(Row) == ObjectGroups::CustomViews; }
bool TTablesGridModel::IsCustomFileRow(const TGridRow *Row) const { return GroupOf(Row) == ObjectGroups::CustomFiles; }

bool TTablesGridModel::CanEditCell(const TGridRow *Row, int Position) const
{
    if (!Row || Position < 0 || Position >= ColumnCount())
        return false;
    const TTablesColumn id = ColumnAt(Position);
    const bool objectRow = Row->Parent != nullptr;
    const bool report = IsReportRow(Row), customView = IsCustomViewRow(Row), customFile = IsCustomFileRow(Row);
    // Decides by column id, so the rules stay right wherever a column stands in the grid.
    switch (id) {
    case colTableName:
        return false;
    case colTableCaption:
        return objectRow;
    case colFilter:
        return objectRow && !report && !customView && !customFile;
    case colTableSort:
        return objectRow && !customView && !customFile;
    case colTableSearchType:
        // On a group row the choice goes to every object below it.
        return !report && !customFile;
    case colTableSearchDefault:
    case colTableSearchFieldsPerRow:
        // Group rows name no object: an edit there would store nothing.
        return objectRow && !report && !customFile;
    default:
        return false; // check boxes are commands, never edited in place
    }
}
