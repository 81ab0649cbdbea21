// The fields grid's editing: expression reminders, column focus, dragging rows and
// the field order, check-box clicks, the header and row menus, the bulk setter and
// the column editors.
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/ShowAgain.h"
#include "designer/DesignerRules.h"
#include "designer/FieldsGrid.h"
#include "designer/FieldsGridRules.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "widgets/SettingForm.h"
#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace FieldsGridRules;

namespace {

// Cell texts of the check-box columns. A blank cell is a third state, meaning the setting does not
// apply to that field, so blank must not be treated as "False".
const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

// The hourglass for the length of a block, restored on every way out.
class TWaitGuard {
public:
    explicit TWaitGuard(TDesignerHost &Host) : FHost(Host) { FHost.SetWaitCursor(true); }
    ~TWaitGuard() { FHost.SetWaitCursor(false); }

private:
    TDesignerHost &FHost;
};

} // namespace

// Finds the field by the name shown in the row, so the Field Name cell is the link between grid
// and table. Gives null when there is no current table, no row or no field of that name.
KXPField *TFieldsGridController::RowField(const TGridRow *Row) const
{
    KXPTable *t = FCurrent.GetCurrentTable();
    return t && Row ? t->Fields()->Item(Row->Text(FModel->Col(colFieldName))) : nullptr;
}

// Writes the grid cell only, not the field. The column editors use it to put the old text back
// after refusing a choice, and they restore the field themselves.
void TFieldsGridController::SetFocusedCell(TFieldsColumn Column, const QString &Text)
{
    if (TGridRow *r = FGrid ? FGrid->FocusedRow() : nullptr)
        FModel->SetCell(r, FModel->Col(Column), Text);
}

// The same Id picks the note's text and its "show again" flag, so the two stay paired. A cleared
// default value needs no reminder.
void TFieldsGridController::ShowExpressionNote(const QString &Value, int Id)
{
    if (!Value.isEmpty())
        FContext.ShowAgainFlags.ShowAgainMessage(Id, TMsgDlgType::mtInformation, ExpressionNoteText(Id));
}

// ---- editing and focus ---------------------------------------------------------

void TFieldsGridController::tlFieldsEdited(TGridRow *, int Column, const QString &Text)
{
    // Switches on the column's identity, not its position, because Column is a grid position that
    // has to go through the model's position cache first.
    switch (FModel->ColumnAt(Column)) {
    case colDefaultValue: ShowExpressionNote(Text, 10); break;
    case colSearchDefaultValue: ShowExpressionNote(Text, 44); break;
    case colSearchDefaultValue2: ShowExpressionNote(Text, 45); break;
    default: break;
    }
}

void TFieldsGridController::tlFieldsFocusedColumnChanged(int Column)
{
    if (Column < 0)
        return;
    // Rows are selected (and dragged) by their names only. Immediate editing belongs
    // to the tag and aggregate columns themselves.
    if (FGrid)
        FGrid->SetMultiSelect(Column == FModel->Col(colFieldName));
    // The list is loaded again at each entry into the column, so it follows the settings store as
    // it is at that moment.
    if (Column == FModel->Col(colAutoUpdateValue))
        LoadAutoUpdateValues();
}

// ---- dragging and order --------------------------------------------------------

bool TFieldsGridController::tlFieldsBeginDragNode()
{
    // A tag other than 0 means the previous drop has not yet been finished by tlFieldsEndDrag. The
    // name column is required because it is the one where several rows can be selected.
    if (FTag != 0 || !FGrid || FGrid->FocusedColumn() != FModel->Col(colFieldName))
        return false;
    // Stays set for the whole drag. tlFieldsEndDrag clears it whether or not a drop took place, so
    // a started drag has to end there.
    FState.TreeBusy = true;
    return true;
}

bool TFieldsGridController::tlFieldsDragOver(const TBandedGrid::TDropTarget &Target) const
{
    // These are the two targets tlFieldsDragDrop acts on; a new kind of target has to be added in
    // both methods.
    return Target.Hit == TBandedGrid::THit::RowIndent || Target.Hit == TBandedGrid::THit::Background;
}

void TFieldsGridController::tlFieldsDragDrop(const TBandedGrid::TDropTarget &Target)
{
    // Set before the checks below, so even a drop that moves nothing is seen by tlFieldsEndDrag as
    // a drop and goes through its renumbering.
    FTag = 1;
    if (!FGrid)
        return;
    const QList<TGridRow *> selected = FGrid->SelectedRows();
    if (selected.isEmpty())
        return;
    if (Target.Hit == TBandedGrid::THit::Background) {
        // Moved to the end in the order of the selection, unless every row is selected.
        bool anyOther = false;
        // Stops at the first row outside the selection; one is enough to make the move meaningful.
        for (int i = 0; i < FModel->TopRowCount() && !anyOther; ++i)
            anyOther = !selected.contains(FModel->TopRow(i));
        if (!anyOther)
            return;
        // Each row goes to the last place in turn, which keeps the selection's order. With rows A
        // B C D and A, C selected, the grid becomes B C D A, then B D A C.
        for (TGridRow *r : selected)
            FModel->MoveRow(r, FModel->TopRowCount() - 1);
    } else if (Target.Hit == TBandedGrid::THit::RowIndent && Target.Row) {
        // The dragged rows go to the target row, keeping their relative order.
        FModel->MoveRowsBefore(selected, Target.Row);
    }
}

void TFieldsGridController::tlFieldsEndDrag()
{
    // The tag tells a finished drop from a cancelled drag. A cancelled drag changed no order, so
    // it only has to release TreeBusy.
    if (FTag != 0) {
        TWaitGuard wait(FHost);
        if (FGrid) {
            TGridRow *focused = FGrid->FocusedRow();
            if (focused)
                FGrid->FocusRow(focused, true);
            else
                FGrid->clearSelection();
        }
        // Renumbering comes while TreeBusy is still set and before the tree is told to update, so
        // the tree is asked only once the new order is stored.
        RenumberFields();
        FState.TreeBusy = false;
        if (TGridRow *focused = FGrid ? FGrid->FocusedRow() : nullptr) {
            tlFieldsFocusedNodeChanged(focused);
            FHost.UpdateTreeViewOrder(QStringLiteral("FIELD"));
        }
    } else {
        FState.TreeBusy = false;
    }
    // Reset last; until then tlFieldsBeginDragNode refuses to start another drag.
    FTag = 0;
}

// Takes the order purely from what the two grids show: the field names are collected from top to
// bottom and handed to the rule function of the same name, which writes to the table.
void TFieldsGridController::RenumberFields()
{
    KXPTable *t = FCurrent.GetCurrentTable();
    if (!t)
        return;
    TBookmarkGuard bookmark(FCurrent);
    QStringList supported, unsupported;
    for (int i = 0; i < FModel->TopRowCount(); ++i)
        supported << FModel->TopRow(i)->Text(FModel->Col(colFieldName));
    // This model has no column-position cache like FModel's; its field names are read from column
    // 0.
    for (int i = 0; i < FUnsupported->TopRowCount(); ++i)
        unsupported << FUnsupported->TopRow(i)->Text(0);
    FieldsGridRules::RenumberFields(*t, supported, unsupported);
}

int TFieldsGridController::tlFieldsCompare(const TGridRow *A, const TGridRow *B) const
{
    // Page numbers compare as numbers, so page 2 comes before page 10, which a text comparison
    // would reverse. Blank or non-numeric text counts as 0.
    const int pa = A->Text(FModel->Col(colPageNo)).toInt();
    const int pb = B->Text(FModel->Col(colPageNo)).toInt();
    KXPTable *t = FCurrent.GetCurrentTable();
    // Different pages decide the order by themselves, so the fields are looked up only for rows on
    // the same page.
    if (!t || pa != pb)
        return CompareFieldRows(pa, pb, nullptr, nullptr);
    TBookmarkGuard bookmark(FCurrent);
    return CompareFieldRows(pa, pb, t->Fields()->Item(A->Text(FModel->Col(colFieldName))),
                            t->Fields()->Item(B->Text(FModel->Col(colFieldName))));
}

void TFieldsGridController::SortFieldGrid()
{
    // Only a negative result counts as "before". Equal rows are then not before each other, which
    // a sort needs from its comparison.
    FModel->SortRows([this](const TGridRow *A, const TGridRow *B) { return tlFieldsCompare(A, B) < 0; });
    tlFieldsSorted();
}

// The stored order numbers are changed first, then the tree is told; the other way round it would
// be updated while the old order was still stored.
void TFieldsGridController::tlFieldsSorted()
{
    RenumberFields();
    FHost.UpdateTreeViewOrder(QStringLiteral("FIELD"));
}

// ---- check boxes ---------------------------------------------------------------

void TFieldsGridController::tlFieldsMouseUp(TGridRow *Row, int Column)
{
    if (!Row)
        return;
    // Reaches the table through the generator's database and its current table name, testing each
    // step, so a click without an open database ends at the field check below.
    KXP *app = FContext.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    KXPTable *table = db ? db->Table(db->Tables()->CurrentName()) : nullptr;
    KXPField *f = table ? table->Fields()->Item(Row->Text(FModel->Col(colFieldName))) : nullptr;
    // Runs for a click on any row, before the column is examined, so clicks outside the check
    // boxes refresh the status bar too.
    FHost.UpdateStatusBar(false);
    const TFieldsColumn id = FModel->ColumnAt(Column);
    if (!f || !IsCheckColumn(id))
        return;
    TShowAgainFlags &flags = FContext.ShowAgainFlags;
    if (id == colPrimaryKey) {
        // The primary key has its own path: it must update the table's key list and the images,
        // which the general toggle below does not do.
        if (!CheckApplies(id, table, *f, TCheckUse::Click)) {
            flags.ShowNumbered(3);
            return;
        }
        PrimaryKeyClick(table, *f, Row);
        return;
    }
    // In a crosstab report a click on List opens the report editor, and no value is toggled.
    if (id == colList && IsCrosstabReport(table)) {
        FHost.EditReport();
        return;
    }
    // A click where the setting does not apply changes nothing. Edit, Add and Multi-Update explain
    // this with note 4; the other columns stay silent.
    if (!CheckApplies(id, table, *f, TCheckUse::Click)) {
        if (id == colEdit || id == colAdd || id == colMultiUpdate)
            flags.ShowNumbered(4);
        return;
    }
    // The new value is worked out from the cell's text, then written to both field and cell. The
    // two must stay in step, since the next click reads the cell again.
    const bool value = ToggledValue(Row->Text(Column));
    f->SetPropertyValue(CheckProperty(id), value);
    FModel->SetCell(Row, Column, value ? TrueText : FalseText);
    if (NeedsViewHint(id, value, table))
        flags.ShowNumbered(6);
    if (id == colExtendedSearch)
        FHost.UpdateReportFieldEditTagRows();
}

// Keeps five places in agreement: the table's key list, the field's flag, the cell, the row image
// and the tree node image. A cell reading "False" turns the key on; any other text turns it off.
void TFieldsGridController::PrimaryKeyClick(KXPTable *Table, KXPField &Field, TGridRow *Row)
{
    TShowAgainFlags &flags = FContext.ShowAgainFlags;
    const int col = FModel->Col(colPrimaryKey);
    if (Row->Text(col) == FalseText) {
        flags.ShowNumbered(2);
        AddKeyField(Table, Field.FldName());
        Field.setFldIsPrimaryKey(true);
        FModel->SetCell(Row, col, TrueText);
        // The row and its tree node share image numbers: 38 for a key field, 8 once the key is
        // removed.
        FModel->SetImage(Row, 38);
        FHost.SetFieldNodeImage(Table->TblName(), Field.FldName(), 38);
    } else {
        // Looks for another row whose key cell is "True". If this row holds the only key, note 7
        // is shown, but the key is still removed.
        bool otherKey = false;
        for (int i = 0; i < FModel->TopRowCount() && !otherKey; ++i)
            otherKey = FModel->TopRow(i) != Row && FModel->TopRow(i)->Text(col) == TrueText;
        if (!otherKey)
            flags.ShowNumbered(7);
        RemoveKeyField(Table, Field.FldName());
        Field.setFldIsPrimaryKey(false);
        FModel->SetCell(Row, col, FalseText);
        FModel->SetImage(Row, 8);
        FHost.SetFieldNodeImage(Table->TblName(), Field.FldName(), 8);
    }
    FHost.UpdateStatusBar(false);
}

void TFieldsGridController::FieldGridSetAll(bool Value)
{
    KXPTable *table = FCurrent.GetCurrentTable();
    if (!table || !FGrid)
        return;
    const int column = FGrid->FocusedColumn();
    const TFieldsColumn id = FModel->ColumnAt(column);
    const QString text = Value ? TrueText : FalseText;
    const QString property = CheckProperty(id);
    TBookmarkGuard bookmark(FCurrent);
    TGridRow *focused = FGrid->FocusedRow();
    // The primary key is left out because changing it also involves the key list and images, which
    // PrimaryKeyClick handles one row at a time.
    const bool settable = id != colPrimaryKey && !property.isEmpty();
    // The setting's index is looked up once, ahead of the loop. When it is -1, each row is written
    // by property name instead.
    const int setting = settable ? KXPField::Settings().IndexOf(property) : -1;
    // Must be matched by EndUpdate, so the loop skips rows with continue and has no early return.
    FModel->BeginUpdate();
    for (int i = 0; i < FModel->TopRowCount(); ++i) {
        TGridRow *r = FModel->TopRow(i);
        KXPField *f = table->Fields()->Item(r->Text(FModel->Col(colFieldName)));
        if (!f)
            continue;
        if (settable && CheckApplies(id, table, *f, TCheckUse::SetAll)) {
            FModel->SetCell(r, column, text);
            if (setting >= 0)
                f->SetValue(setting, Value);
            else
                f->SetPropertyValue(property, Value);
        } else {
            // Only the cell is blanked; the field's stored value is left as it was.
            FModel->SetCell(r, column, QString());
        }
    }
    FModel->EndUpdate();
    if (focused && FGrid->FocusedRow() != focused)
        FGrid->FocusRow(focused);
}

// ---- menus ---------------------------------------------------------------------

void TFieldsGridController::BuildMenus()
{
    // The row menu is built even without a grid, so its actions can be used without null tests.
    // The two header actions exist only when there is a grid.
    FRowMenu = new QMenu(FGrid);
    FRowMenu->setObjectName(QStringLiteral("FieldGridMultiSelectPopupMenu"));
    FSetFieldProp = FRowMenu->addAction(QStringLiteral("Set field properties..."));
    FSetFieldProp->setObjectName(QStringLiteral("dxBarBtnSetFieldProp"));
    connect(FSetFieldProp, &QAction::triggered, this, &TFieldsGridController::dxBarBtnSetFieldPropClick);
    FDeleteCustomFields = FRowMenu->addAction(QStringLiteral("Delete Custom Field(s)"));
    FDeleteCustomFields->setObjectName(QStringLiteral("dxBarBtnDeleteCustomField"));
    connect(FDeleteCustomFields, &QAction::triggered, this, [this] { FHost.DeleteCustomFields(); });
    FEditCustomField = FRowMenu->addAction(QStringLiteral("Edit Custom Field"));
    FEditCustomField->setObjectName(QStringLiteral("dxBarBtnEditCustomField"));
    connect(FEditCustomField, &QAction::triggered, this, [this] { FHost.EditCustomField(); });
    if (!FGrid)
        return;
    // The header menu: the two set-all commands in front of the grid's width commands.
    QMenu *menu = FGrid->HeaderMenu();
    menu->setObjectName(QStringLiteral("FieldGridPopupMenu"));
    // Null if the menu is empty, in which case Qt appends. Since every insertion goes in front of
    // this same action, the result is Select all, Unselect all, separator, then the old entries.
    QAction *first = menu->actions().value(0);
    FSelectAll = new QAction(QStringLiteral("&Select all"), menu);
    FSelectAll->setObjectName(QStringLiteral("FieldGridSelectall"));
    FUnselectAll = new QAction(QStringLiteral("&Unselect all"), menu);
    FUnselectAll->setObjectName(QStringLiteral("FieldGridUnselectall"));
    menu->insertAction(first, FSelectAll);
    menu->insertAction(first, FUnselectAll);
    menu->insertSeparator(first);
    connect(FSelectAll, &QAction::triggered, this, &TFieldsGridController::FieldGridSelectallClick);
    connect(FUnselectAll, &QAction::triggered, this, &TFieldsGridController::FieldGridUnselectallClick);
}

QMenu *TFieldsGridController::FieldGridPopupMenu() const
{
    return FGrid ? FGrid->HeaderMenu() : nullptr;
}

void TFieldsGridController::FieldGridPopupMenuPopup(int Column)
{
    // The focus follows the clicked header because FieldGridSetAll works on the focused column,
    // not on the one the menu was opened over.
    if (Column >= 0 && FGrid && FGrid->FocusedColumn() != Column)
        FGrid->SetFocusedColumn(Column);
    const bool enable = Column >= 0 && SetAllEnabled(FModel->ColumnAt(Column), FCurrent.GetCurrentTable());
    // Both actions are created together, so testing one covers the other.
    if (FSelectAll) {
        FSelectAll->setEnabled(enable);
        FUnselectAll->setEnabled(enable);
    }
}

void TFieldsGridController::FieldGridMultiSelectPopupMenuPopup()
{
    const QList<TGridRow *> rows = FGrid ? FGrid->SelectedRows() : QList<TGridRow *>();
    FSetFieldProp->setEnabled(!rows.isEmpty());
    // Here a field counts as custom if its FldSQL is not blank. One selected field with blank
    // FldSQL turns off both custom commands; editing also needs exactly one selected row.
    bool custom = !rows.isEmpty();
    if (KXPTable *t = FCurrent.GetCurrentTable()) {
        TBookmarkGuard bookmark(FCurrent);
        for (const TGridRow *r : rows) {
            const KXPField *f = t->Fields()->Item(r->Text(FModel->Col(colFieldName)));
            if (f && f->FldSQL().trimmed().isEmpty()) {
                custom = false;
                break;
            }
        }
    }
    FDeleteCustomFields->setEnabled(custom);
    FEditCustomField->setEnabled(custom && rows.size() == 1);
}

void TFieldsGridController::dxBarBtnSetFieldPropClick()
{
    TfrmSetting form(FContext, FGrid ? FGrid->window() : nullptr);
    form.setWindowTitle(QStringLiteral("Set Field Properties for Selected Fields"));
    form.Help = QStringLiteral("fieldsetup.htm");
    QString error;
    if (!form.LoadFromFile(FContext.AppFolder + QStringLiteral("src/field.xml"), true, &error)) {
        FContext.Dialogs().ShowError(error);
        return;
    }
    // Widens the name column to at least 300 and leaves it alone if it is already wider.
    form.Grid()->SetHeaderWidth(qMax(300, form.Grid()->HeaderWidth()));
    if (OnDialogShown)
        OnDialogShown(form);
    if (!form.Execute())
        return;
    KXPTable *table = FCurrent.GetCurrentTable();
    if (!table || !FGrid)
        return;
    const QList<TGridRow *> rows = FGrid->SelectedRows();
    {
        // The inner block ends the guard before LoadFieldGrid below makes the table current again.
        TBookmarkGuard bookmark(FCurrent);
        // Only settings checked in the dialog are applied, so the others keep their separate
        // values in each selected field.
        for (const TPropRow *setting : form.CheckedRows()) {
            if (!setting->Parent())
                continue; // only rows below a category
            QVariant value = setting->Value();
            // The dialog row shows the format's text while the field stores its key, so the key is
            // searched by text. The first match wins, and text not found gives 0.
            if (setting->Name == QLatin1String("FldDtFormat")) {
                int key = 0;
                for (auto it = FContext.DateFormats.cbegin(); it != FContext.DateFormats.cend(); ++it)
                    if (it.value() == setting->Text()) {
                        key = it.key();
                        break;
                    }
                value = key;
            }
            for (const TGridRow *r : rows)
                if (KXPField *f = table->Fields()->Item(r->Text(FModel->Col(colFieldName))))
                    f->SetPropertyValue(setting->Name, value);
        }
    }
    // Refills the existing rows in place, so cells of other columns that depend on the changed
    // settings are brought up to date too.
    LoadFieldGrid(table->TblName(), false);
}

// ---- column editors ------------------------------------------------------------

void TFieldsGridController::colAggregatePropertiesCloseUp(const QString &Value)
{
    KXPField *f = FCurrent.GetCurrentTable() ? FCurrent.GetCurrentField() : nullptr;
    if (!f)
        return;
    // The new value is stored before it is checked, so the old one has to be kept for the way
    // back.
    const QString before = f->FldAggregate();
    f->setFldAggregate(Value);
    if (AggregateApplies(f->FldType(), Value))
        return;
    FContext.Dialogs().MessageDlg(AggregateError(Value, f->FldName()), TMsgDlgType::mtError, mbOK);
    // A value that does not apply is not kept.
    f->setFldAggregate(before);
    SetFocusedCell(colAggregate, before);
}

void TFieldsGridController::colAutoUpdateValuePropertiesCloseUp(const QString &Value)
{
    if (KXPField *f = FCurrent.GetCurrentTable() ? FCurrent.GetCurrentField() : nullptr)
        f->setFldAutoUpdateValue(Value);
}

void TFieldsGridController::colEditTagPropertiesCloseUp(const QString &Value)
{
    KXPField *f = FCurrent.GetCurrentTable() ? FCurrent.GetCurrentField() : nullptr;
    // Takes the remembered tag and clears it at once, on every path, so a later choice cannot go
    // back to a tag remembered for this one.
    const std::optional<QString> before = std::exchange(FEditTagBefore, std::nullopt);
    if (!f)
        return;
    const KXPProject *p = FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
    const TEditTagCheck check = CheckEditTag(*f, Value, p ? p->UploadFolder() : QString());
    if (!check.Applicable) {
        FContext.Dialogs().MessageDlg(EditTagError(Value, f->FldName()), TMsgDlgType::mtError, mbOK);
        // The tag stored before the choice comes back, in the field and in the cell.
        const QString old = before.value_or(f->FldEditTag());
        f->setFldEditTag(old);
        // A stored tag of "NO", in any letter case, appears in the grid as a blank cell; any other
        // tag appears as it is.
        SetFocusedCell(colEditTag, old.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 ? QString() : old);
        return;
    }
    if (check.StoreFileName)
        f->setFldFileNameField(f->FldName());
    if (check.Warning)
        FContext.ShowAgainFlags.ShowNumbered(check.Warning);
    // The field gets the tag returned by the check, while the tag button is selected by the value
    // chosen in the list.
    f->setFldEditTag(check.Stored);
    FHost.SelectTagButton(Value, true);
}

void TFieldsGridController::colViewTagPropertiesCloseUp(const QString &Value)
{
    KXPField *f = FCurrent.GetCurrentTable() ? FCurrent.GetCurrentField() : nullptr;
    if (!f)
        return;
    f->setFldViewTag(Value);
    FHost.SelectTagButton(Value, true);
}

void TFieldsGridController::colDetailReportPropertiesButtonClick()
{
    KXPTable *t = FCurrent.GetCurrentTable();
    KXPField *f = t ? FCurrent.GetCurrentField() : nullptr;
    if (!f)
        return;
    if (!FieldsGridRules::IsDetailSummaryField(t, *f) && !IsCrosstabField(t, *f)) {
        FContext.Dialogs().MessageDlg(QStringLiteral("This field cannot have detail report."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    TBookmarkGuard bookmark(FCurrent);
    // The dialog works on copies. If it is cancelled, the field keeps its three drill-down
    // settings.
    QString report = f->FldDrillDownReport();
    QString source = f->FldDrillDownSourceFields();
    QString target = f->FldDrillDownTargetFields();
    if (!FHost.ExecuteDrillDown(report, source, target))
        return;
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    if (!db)
        return;
    // The result names the object whose icons need refreshing; an empty result means there is
    // none.
    const QString marked = ApplyDrillDown(*db, *f, report, source, target);
    if (!marked.isEmpty())
        FHost.RefreshObjectStateIcons(marked);
    if (TGridRow *r = FModel->FindFieldRow(f->FldName()))
        FModel->SetCell(r, FModel->Col(colDetailReport), report);
}
