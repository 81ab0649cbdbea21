/*
 * Shows the fields of the selected object as rows of a banded grid and writes edits back to the
 * library's field objects. The model owns the column layout and turns one field into one row; the
 * controller fills the model, follows the focus and stores changed cells. Columns can change
 * position, so code works with column ids and translates them to and from positions through the
 * model. Focusing a row first selects the field in the library, then refreshes the status bar,
 * operator lists, tag panels and tree, which depend on that selection. Fields of unsupported types
 * go to a second, simpler grid.
 */
#include "designer/FieldsGrid.h"
#include "core/AppContext.h"
#include "core/Quoting.h"
#include "core/CurrentObjects.h"
#include "core/SettingsStore.h"
#include "core/Utils.h"
#include "designer/DesignerRules.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include <QMenu>

namespace {

struct TColumnDef {
    TFieldsColumn Id;
    const char *Name;
    const char *Caption;
    TFieldsBand Band;
    TGridEditor Editor;
};

constexpr TGridEditor CB = TGridEditor::CheckBox;
// The column's Name is the spelling of its enumerator, so renaming an enumerator renames the grid
// column too.
#define COL(Id, Caption, Band, Editor) {Id, #Id, Caption, Band, Editor}

// Keep the entries in the order of TFieldsColumn: the model's constructor copies them in this
// order and then indexes the copy by enumerator, as in cols[colPageNo].
const TColumnDef Defs[] = {
    COL(colFieldName, "Field Name", bandField, TGridEditor::None),
    COL(colDataType, "Data Type", bandGeneral, TGridEditor::None),
    COL(colSize, "Size", bandGeneral, TGridEditor::None),
    COL(colExpression, "Expression", bandGeneral, TGridEditor::None), // shown, never stored
    COL(colCaption, "Caption", bandGeneral, TGridEditor::ButtonText),
    COL(colPrimaryKey, "Primary Key", bandGeneral, CB),
    COL(colPageNo, "Page No.", bandGeneral, TGridEditor::Spin),
    COL(colAutoUpdateValue, "Auto-Update Value", bandGeneral, TGridEditor::Combo),
    COL(colList, "List", bandListPage, CB),
    COL(colExport, "Export", bandListPage, CB),
    COL(colSort, "Sort", bandListPage, CB),
    COL(colAggregate, "Aggregate", bandListPage, TGridEditor::Combo),
    COL(colWidth, "Width", bandListPage, TGridEditor::Text),
    COL(colWrap, "Wrap", bandListPage, CB),
    COL(colQuickSearch, "Quick Search", bandListPage, CB),
    COL(colExtendedSearch, "Ext. Search", bandListPage, CB),
    COL(colView, "View", bandViewPage, CB),
    COL(colViewTag, "View Tag", bandViewPage, TGridEditor::Combo),
    COL(colEdit, "Edit", bandEditPage, CB),
    COL(colTitle, "Title", bandEditPage, TGridEditor::ButtonText),
    COL(colReadOnly, "Read Only", bandEditPage, CB),
    COL(colEditTag, "Edit Tag", bandEditPage, TGridEditor::Combo),
    COL(colAdd, "Add", bandAddPage, CB),
    COL(colDefaultValue, "Default Value", bandAddPage, TGridEditor::Text),
    COL(colMultiUpdate, "Multi-Update", bandMultiUpdatePage, CB),
    COL(colSearch, "Search", bandSearchPage, CB),
    COL(colSearchOperator, "Operator", bandSearchPage, TGridEditor::Combo),
    COL(colSearchDefaultValue, "Default Value", bandSearchPage, TGridEditor::Text),
    COL(colSearchOperator2, "Operator 2", bandSearchPage, TGridEditor::Combo),
    COL(colSearchDefaultValue2, "Default Value 2", bandSearchPage, TGridEditor::Text),
    COL(colDetailReport, "Detail Report", bandDrilldown, TGridEditor::Button),
    COL(colDrilldownParameter, "Parameter", bandDrilldown, CB),
};
// Catches a missing or extra entry, but not two entries in swapped order.
static_assert(sizeof(Defs) / sizeof(Defs[0]) == FieldsColumnCount, "one definition per column");
#undef COL

// Indexed by TFieldsBand, so the order of the captions must follow that enumeration.
const char *BandCaptions[] = {"Field", "General", "List Page", "View Page", "Edit Page", "Add Page", "Multi-Update Page",
                              "Advanced Search Page", "Report (Drilldown)"};

const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

// Check box cells hold one of these two texts. A blank cell is a third state, meaning that the
// setting does not apply to the field.
inline const QString &B(bool V) { return V ? TrueText : FalseText; }

const QStringList &SearchOperators()
{
    // The blank first entry lets the user choose no operator. Both operator columns share this
    // list.
    static const QStringList list = {QString(), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                     QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                                     QStringLiteral("LIKE"), QStringLiteral("NOT LIKE"), QStringLiteral("STARTS WITH"),
                                     QStringLiteral("ENDS WITH"), QStringLiteral("BETWEEN"), QStringLiteral("USER SELECT"),
                                     QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL")};
    return list;
}

} // namespace

// ---- model ---------------------------------------------------------------------

TFieldsGridModel::TFieldsGridModel(QObject *Parent) : TBandedGridModel(Parent)
{
    SetFlat(true);
    QVector<TGridColumn> cols;
    for (const TColumnDef &d : Defs) {
        TGridColumn c;
        c.Name = QString::fromLatin1(d.Name);
        c.Caption = QString::fromLatin1(d.Caption);
        c.Band = d.Band;
        c.Editor = d.Editor;
        cols << c;
    }
    // The columns are still in definition order here, so an enumerator is a valid index; later
    // code has to go through Col() instead.
    cols[colPageNo].MinValue = 0;
    cols[colPageNo].MaxValue = 9999;
    cols[colAggregate].Items = {QString(), QStringLiteral("TOTAL"), QStringLiteral("COUNT"), QStringLiteral("AVERAGE")};
    cols[colViewTag].Items = {QStringLiteral("FORMATTED TEXT"), QStringLiteral("IMAGE")};
    cols[colEditTag].Items = {QString(), QStringLiteral("TEXT"), QStringLiteral("PASSWORD"), QStringLiteral("RADIO"),
                              QStringLiteral("CHECKBOX"), QStringLiteral("SELECT"), QStringLiteral("TEXTAREA"),
                              QStringLiteral("FILE"), QStringLiteral("HIDDEN")};
    cols[colSearchOperator].Items = SearchOperators();
    cols[colSearchOperator2].Items = SearchOperators();
    // Only a placeholder: the controller fills in the configured values with LoadAutoUpdateValues.
    cols[colAutoUpdateValue].Items = {QString()};
    QVector<TGridBand> bands;
    for (const char *b : BandCaptions)
        bands << TGridBand{QString::fromLatin1(b), true, false};
    bands[bandField].Fixed = true;
    // Hidden until ApplyReportLayout is called for a report.
    bands[bandDrilldown].Visible = false;
    SetLayout(cols, bands);
    // ColumnAt reads the position map filled here, so this has to follow SetLayout and come before
    // code that translates positions.
    UpdateFieldGridIndexes();
    // The tag and aggregate lists open on the first click.
    for (TFieldsColumn c : {colEditTag, colViewTag, colAggregate})
        SetColumnImmediateEdit(Col(c), true);
    SetEditFilter([this](const TGridRow *Row, int Column) {
        // The operators apply only to a searchable field, whose Ext. Search cell is
        // never blank.
        const TFieldsColumn id = ColumnAt(Column);
        // LoadRow writes True or False to Ext. Search for a supported data type and blank for
        // others, so this cell stands in for the type check without needing the field object.
        if ((id == colSearchOperator || id == colSearchOperator2) && Row->Text(Col(colExtendedSearch)).isEmpty())
            return false;
        return true;
    });
}

void TFieldsGridModel::UpdateFieldGridIndexes()
{
    FillColumnCache(Defs, FPos, FIdAt);
}

TFieldsColumn TFieldsGridModel::ColumnAt(int Position) const
{
    // A position outside the grid gives FieldsColumnCount, which is no real column, so the
    // switches over the result fall through to their default branch.
    return Position >= 0 && Position < FieldsColumnCount ? FIdAt[size_t(Position)] : FieldsColumnCount;
}

// Sets each visibility and caption for both cases, so the same model can change from a table to a
// report and back without leftovers. A report loses the page bands and some columns and gains the
// drill-down band.
void TFieldsGridModel::ApplyReportLayout(bool Report)
{
    for (TFieldsColumn c : {colPageNo, colAutoUpdateValue, colExport, colAggregate, colQuickSearch, colSearch})
        SetColumnVisible(Col(c), !Report);
    SetColumnCaption(Col(colList), Report ? QStringLiteral("Show") : QStringLiteral("List"));
    SetBandCaption(bandListPage, (Report ? QStringLiteral("Report") : QStringLiteral("List")) + QStringLiteral(" Page"));
    // Relies on the view, edit, add and multi-update bands being consecutive in TFieldsBand; a
    // band inserted between them would be hidden for reports too.
    for (int b = bandViewPage; b <= bandMultiUpdatePage; ++b)
        SetBandVisible(b, !Report);
    SetBandCaption(bandSearchPage, Report ? QStringLiteral("Report (Extended Search)") : QStringLiteral("Advanced Search Page"));
    SetBandVisible(bandDrilldown, Report);
}

// Writes every cell that depends on the field, including the blanks, because a refresh reuses
// existing rows and a skipped cell would keep its old value. Blank in a check box column means
// that the setting does not apply.
void TFieldsGridModel::LoadRow(TGridRow *Row, const KXPTable &Table, const KXPField &F, bool MySql)
{
    const int type = F.FldType();
    const bool key = F.FldIsPrimaryKey();
    const auto set = [&](TFieldsColumn C, const QString &V) { SetCell(Row, Col(C), V); };
    BeginUpdate();
    SetImage(Row, key ? 38 : 8);
    set(colFieldName, F.FldName());
    // MySQL columns are named by the server's own type, with the data type's name.
    QString mySqlType;
    // With a native type of 0 or less the name stays empty, and the cell falls back to the ADO
    // description, as it does for other databases.
    if (MySql && F.FldNativeType() > 0)
        GetMySQLTypeName(F.FldNativeType(), type, mySqlType, int(F.FldSize()));
    if (mySqlType.startsWith(QLatin1Char('<')))
        mySqlType.clear();   // a type the list has no name for
    set(colDataType, mySqlType.isEmpty() ? DataTypeDescription(type, true)
                                         : mySqlType + QStringLiteral(" (") + DataTypeToText(type) + QLatin1Char(')'));
    const qint64 size = F.FldSize();
    set(colSize, size == 0 ? QString() : QString::number(size));
    set(colCaption, F.FldCaption());
    set(colExpression, Table.Kind() == KXPTableKind::CustomView ? F.FldViewExpression() : F.FldSQL());
    set(colTitle, F.FldTitle());
    set(colAutoUpdateValue, F.FldAutoUpdateValue());
    set(colDefaultValue, F.FldDefaultValue());
    // A stored "NO", in any case, is shown as the blank entry of the Edit Tag list, which has no
    // "NO" of its own.
    const QString editTag = F.FldEditTag();
    set(colEditTag, editTag.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 ? QString() : editTag);
    // An existing key shows True whatever its type. The type test only decides whether another
    // field shows False or a blank cell.
    if (key) {
        set(colPrimaryKey, TrueText);
    } else if (DesignerTypes::IsKeyCapable(type)) {
        const int native = F.FldNativeType();
        // MySQL's YEAR, ENUM and SET cannot be keys here.
        set(colPrimaryKey, MySql && (native == 13 || native == 247 || native == 248) ? QString() : FalseText);
    } else {
        set(colPrimaryKey, QString());
    }
    set(colList, B(F.FldList()));
    set(colExport, B(F.FldExport()));
    set(colSort, B(F.FldSort()));
    set(colView, B(F.FldView()));
    set(colReadOnly, B(F.FldReadOnly()));
    set(colWrap, B(F.FldWrap()));
    // The View Tag list has no blank entry, so a field without a tag shows the first choice. Only
    // the cell is filled; the field itself stays unchanged.
    const QString viewTag = F.FldViewTag();
    set(colViewTag, viewTag.isEmpty() ? QStringLiteral("FORMATTED TEXT") : viewTag);
    // IsUpdatableField is false for an auto-increment field, so Edit asks for that case
    // separately: such a field has an Edit value but blank Add and Multi-Update cells. A field
    // that is neither updatable nor auto-increment has all three blank.
    const bool updatable = IsUpdatableField(F);
    set(colEdit, updatable || F.FldAutoIncrement() ? B(F.FldEdit()) : QString());
    set(colAdd, updatable ? B(F.FldAdd()) : QString());
    set(colMultiUpdate, updatable ? B(F.FldMultiUpdate()) : QString());
    set(colPageNo, QString::number(F.FldPageNo()));
    if (IsSupportedDataType(type)) {
        const bool quick = DesignerTypes::IsDate(type) || DesignerTypes::IsString(type) || DesignerTypes::IsNumeric(type);
        set(colQuickSearch, quick ? B(F.FldQuickSearch()) : QString());
        // In a crosstab report the summary fields, and fields that take no part in the crosstab,
        // get a blank Search cell. Ext. Search is still filled, so their operators remain
        // editable.
        const bool noSearch = IsCrosstabReport(&Table) && (IsCrosstabSummaryField(&Table, F) || IsNotCrosstabField(&Table, F));
        set(colSearch, noSearch ? QString() : B(F.FldSearch()));
        set(colExtendedSearch, B(F.FldExtendedSearch()));
        set(colSearchOperator, F.FldSearchOperator());
        set(colSearchOperator2, F.FldSearchOperator2());
        set(colSearchDefaultValue, F.FldSearchDefaultValue());
        set(colSearchDefaultValue2, F.FldSearchDefaultValue2());
    } else {
        // Blanking Ext. Search is also what makes the edit filter refuse both operator cells.
        for (TFieldsColumn c : {colQuickSearch, colSearch, colExtendedSearch, colSearchOperator, colSearchOperator2,
                                colSearchDefaultValue, colSearchDefaultValue2})
            set(c, QString());
    }
    set(colAggregate, F.FldAggregate());
    set(colWidth, F.FldColumnWidth());
    set(colDetailReport, F.FldDrillDownReport());
    set(colDrilldownParameter, B(F.FldDrillDownParameter()));
    EndUpdate();
}

// ---- controller ----------------------------------------------------------------

TFieldsGridController::TFieldsGridController(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host,
                                             TDesignerState &State, TBandedGrid *Grid, TBandedGrid *UnsupportedGrid,
                                             QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host), FState(State), FGrid(Grid),
      FUnsupportedGrid(UnsupportedGrid), FModel(new TFieldsGridModel(this)), FUnsupported(new TBandedGridModel(this))
{
    // LoadFieldGrid fills these three columns by their fixed positions 0, 1 and 2.
    FUnsupported->SetFlat(true);
    FUnsupported->SetLayout({TGridColumn{QStringLiteral("colUnsupFieldName"), QStringLiteral("Field Name")},
                             TGridColumn{QStringLiteral("colUnsupDataType"), QStringLiteral("Data Type")},
                             TGridColumn{QStringLiteral("colUnsupSize"), QStringLiteral("Size")}},
                            {});
    // Connected to the model before the check for a grid, so edits reported by the model are
    // stored even when the controller runs without one.
    connect(FModel, &TBandedGridModel::CellEdited, this, &TFieldsGridController::tlFieldsEditValueChanged);
    BuildMenus();
    if (FUnsupportedGrid) {
        FUnsupportedGrid->setObjectName(QStringLiteral("UnSupFieldGrid"));
        FUnsupportedGrid->SetGridModel(FUnsupported);
    }
    // Both grids are optional. Without the main one the models still load, but focus, menus,
    // dragging and editor events have nothing to connect to.
    if (!FGrid)
        return;
    FGrid->setObjectName(QStringLiteral("tlFields"));
    FGrid->SetGridModel(FModel);
    connect(FGrid, &TBandedGrid::FocusedRowChanged, this, &TFieldsGridController::tlFieldsFocusedNodeChanged);
    connect(FGrid, &TBandedGrid::FocusedColumnChanged, this, &TFieldsGridController::tlFieldsFocusedColumnChanged);
    connect(FGrid, &TBandedGrid::CellEditFinished, this, &TFieldsGridController::tlFieldsEdited);
    connect(FGrid, &TBandedGrid::CellClicked, this, &TFieldsGridController::tlFieldsMouseUp);
    connect(FGrid, &TBandedGrid::HeaderMenuPrepared, this, &TFieldsGridController::FieldGridPopupMenuPopup);
    // The signal carries a position, so ColumnAt finds out which column it is at that moment. Only
    // lists that need work after closing are handled here; other columns are finished by
    // tlFieldsEditValueChanged.
    connect(FGrid, &TBandedGrid::EditorCloseUp, this, [this](TGridRow *, int Column, const QString &Text) {
        switch (FModel->ColumnAt(Column)) {
        case colAggregate: colAggregatePropertiesCloseUp(Text); break;
        case colAutoUpdateValue: colAutoUpdateValuePropertiesCloseUp(Text); break;
        case colEditTag: colEditTagPropertiesCloseUp(Text); break;
        case colViewTag: colViewTagPropertiesCloseUp(Text); break;
        default: break;
        }
    });
    connect(FGrid, &TBandedGrid::EditButtonClicked, this, [this](TGridRow *, int Column) {
        switch (FModel->ColumnAt(Column)) {
        case colCaption: colCaptionPropertiesButtonClick(); break;
        case colTitle: colTitlePropertiesButtonClick(); break;
        case colDetailReport: colDetailReportPropertiesButtonClick(); break;
        default: break;
        }
    });
    FGrid->SetRowDragEnabled(true);
    // The grid asks these callbacks whether a drag may start and where it may drop, then reports
    // the drop and the end of the drag.
    FGrid->CanBeginDrag = [this] { return tlFieldsBeginDragNode(); };
    FGrid->CanDrop = [this](const TBandedGrid::TDropTarget &T) { return tlFieldsDragOver(T); };
    FGrid->Drop = [this](const TBandedGrid::TDropTarget &T) { tlFieldsDragDrop(T); };
    FGrid->DragEnded = [this] { tlFieldsEndDrag(); };
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        // Prepares the menu for the current rows before it opens. The position is relative to the
        // viewport, so it is the viewport that maps it to the screen.
        FieldGridMultiSelectPopupMenuPopup();
        FRowMenu->popup(FGrid->viewport()->mapToGlobal(Pos));
    });
    LoadAutoUpdateValues();
}

// Rebuilds the list from the settings with a blank entry first, for no auto-update value. It runs
// on each row focus as well as at start, so changed settings reach the list without rebuilding the
// grid.
void TFieldsGridController::LoadAutoUpdateValues()
{
    QStringList items = {QString()};
    items << TGeneralSettings(FContext.Settings()).AutoUpdateValues();
    FModel->SetColumnItems(FModel->Col(colAutoUpdateValue), items);
}

// With ClearFirst the grids are rebuilt; without it rows are matched by field name and updated in
// place, and only fields without a row get a new one. A refresh removes no rows, so a field that
// has disappeared needs a load with ClearFirst.
void TFieldsGridController::LoadFieldGrid(const QString &TableName, bool ClearFirst)
{
    KXP *app = FContext.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    if (!db)
        return;
    // GetCurrentTable depends on this selection. If the name was not found, the comparison below
    // stops the load instead of showing another object's fields. With ClearFirst the grids are
    // already empty by then.
    db->Tables()->Select(TableName);
    KXPTable *table = FCurrent.GetCurrentTable();
    if (ClearFirst) {
        FModel->Clear();
        FUnsupported->Clear();
    }
    if (!table || table->TblName().compare(TableName, Qt::CaseInsensitive) != 0)
        return;
    // Only summary and crosstab reports get the report layout; other objects keep the list page
    // columns.
    const bool report = IsSummaryReport(table) || IsCrosstabReport(table);
    FModel->ApplyReportLayout(report);
    const bool mySql = IsMySQL(db);
    FModel->BeginUpdate(ClearFirst);
    FUnsupported->BeginUpdate(ClearFirst);
    {
        // The inner block ends the guard before the focus code below, which makes a field
        // selection of its own that has to last.
        TBookmarkGuard bookmark(FCurrent);
        const KXPFields *fields = table->Fields();
        // ItemAt counts from 1, so the loop includes Count() itself.
        for (int i = 1; i <= fields->Count(); ++i) {
            const KXPField *f = fields->ItemAt(i);
            if (!f)
                continue;
            // An unsupported field gets a name, type and size in the second grid and no row in the
            // main one, so FocusField cannot find it.
            if (!f->FldSupported()) {
                TGridRow *r = ClearFirst ? nullptr : FUnsupported->FindRow(f->FldName());
                if (!r)
                    r = FUnsupported->AddRow();
                FUnsupported->SetCell(r, 0, f->FldName());
                FUnsupported->SetCell(r, 1, DataTypeDescription(f->FldType(), true));
                FUnsupported->SetCell(r, 2, f->FldSize() == 0 ? QString() : QString::number(f->FldSize()));
                continue;
            }
            TGridRow *r = ClearFirst ? nullptr : FModel->FindFieldRow(f->FldName());
            if (!r)
                r = FModel->AddRow();
            FModel->LoadRow(r, *table, *f, mySql);
        }
    }
    FUnsupported->EndUpdate();
    FModel->EndUpdate();

    // A row that kept the focus causes no focus change, so the side panels are shown again
    // explicitly. Otherwise focusing the first row runs tlFieldsFocusedNodeChanged, which does
    // that work and more.
    if (FModel->TopRowCount() > 0 && FGrid) {
        if (FGrid->FocusedRow())
            FHost.ReShowTab();
        else
            FGrid->FocusRow(FModel->TopRow(0));
    }
    // Without fields there is normally no row to focus, and so no focus handler to update the
    // status bar.
    if (table->Fields()->Count() == 0)
        FHost.UpdateStatusBar(false);
    if (FHost.IsGridTabActive(TDesignerHost::tabCharts))
        FHost.LoadCharts();
}

void TFieldsGridController::tlFieldsFocusedNodeChanged(TGridRow *Row)
{
    if (!Row)
        return;
    const QString name = Row->Text(FModel->Col(colFieldName));
    KXPTable *t = FCurrent.GetCurrentTable();
    // Must come first: GetCurrentField below and the host's panels work on the library's current
    // field, not on the grid row.
    if (t)
        t->Fields()->Select(name);
    FHost.UpdateStatusBar(false);
    LoadAutoUpdateValues();
    if (KXPField *f = t ? FCurrent.GetCurrentField() : nullptr) {
        // The operator cells follow the field's type through the grid's edit filter.
        FHost.FillSearchOperators(*f);
        FHost.RefreshTagPanels();
    }
    // The tree refuses another selection while it is busy (an object selection that
    // loads this grid, or a drag).
    if (t && !FState.TreeBusy) {
        // Selecting the node would otherwise run the tree's selection logic in response to a
        // change that started in the grid. The guard clears the flag on leaving the block.
        TFlagGuard suppressed(FState.TreeChangeSuppressed);
        FHost.SelectFieldNode(t->TblName(), name);
    }
    // Sent last, so receivers find the selection and the panels already up to date. It is sent
    // even when there is no current table.
    emit FieldFocused(name);
}

bool TFieldsGridController::FocusField(const QString &Name)
{
    TGridRow *r = FModel->FindFieldRow(Name);
    if (!r)
        return false;
    // Focusing a row that already has the focus would signal no change, so the handler is called
    // directly in that case and when there is no grid. Either way the library's selection follows
    // the name.
    if (FGrid && FGrid->FocusedRow() != r)
        FGrid->FocusRow(r);  // runs the focus handler
    else
        tlFieldsFocusedNodeChanged(r);
    return true;
}

// Stores a changed cell in the field behind the row; a row without a field is ignored. Columns
// without a case, such as the check boxes, are not written here.
void TFieldsGridController::tlFieldsEditValueChanged(TGridRow *Row, int Column, const QString &Text)
{
    KXPField *f = RowField(Row);
    if (!f)
        return;
    switch (FModel->ColumnAt(Column)) {
    case colCaption: f->setFldCaption(Text); break;
    // Text that is not a number becomes page 0.
    case colPageNo: f->setFldPageNo(Text.toInt()); break;
    case colAutoUpdateValue: f->setFldAutoUpdateValue(Text); break;
    case colEditTag:
        // The close-up checks the choice and puts the stored tag back when it does not apply.
        if (!FEditTagBefore)
            FEditTagBefore = f->FldEditTag();
        f->setFldEditTag(Text);
        break;
    case colViewTag: f->setFldViewTag(Text); break;
    case colWidth: f->setFldColumnWidth(Text); break;
    case colTitle: f->setFldTitle(Text); break;
    case colDefaultValue: f->setFldDefaultValue(Text); break;
    case colSearchOperator: f->setFldSearchOperator(Text); break;
    case colSearchOperator2: f->setFldSearchOperator2(Text); break;
    case colSearchDefaultValue: f->setFldSearchDefaultValue(Text); break;
    case colSearchDefaultValue2: f->setFldSearchDefaultValue2(Text); break;
    default: break; // the aggregate is written when its list closes
    }
}
