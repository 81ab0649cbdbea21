/*
 * Runs the filter and sort dialogs for the current table, and applies a search type chosen in the
 * grid to one table or to a whole group. An accepted dialog changes the table object, and PutText
 * copies the new text to the grid row and the inspector. A cancelled dialog leaves all of them as
 * they were. Without a tables controller the table is still changed, but the text is not copied.
 */
#include "designer/TableColumnEditors.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "core/ShowAgain.h"
#include "designer/DesignerRules.h"
#include "designer/FieldsGridRules.h"
#include "designer/SQLBuilderForm.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"

TTableColumnEditors::TTableColumnEditors(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host,
                                         TTablesGridController *Tables, QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host), FTables(Tables)
{
    if (FTables)
        connect(FTables, &TTablesGridController::SearchTypeChosen, this,
                &TTableColumnEditors::colTableSearchTypePropertiesCloseUp);
}

void TTableColumnEditors::PutText(int Column, const QString &InspectorRow, const QString &Text)
{
    const KXPTable *t = FCurrent.GetCurrentTable();
    if (FTables && t)
        if (TGridRow *r = FTables->Model()->FindObjectRow(t->TblName()))
            FTables->Model()->SetCell(r, Column, Text);
    FHost.SetTableInspectorEditValue(InspectorRow, Text);
}

void TTableColumnEditors::colFilterPropertiesButtonClick()
{
    KXP *app = FContext.GeneratorApp.get();
    KXPTable *t = app && app->DatabaseCount() > 0 ? FCurrent.GetCurrentTable() : nullptr;
    if (!t)
        return;
    TSQLBuilderForm form(FContext, FCurrent, FTables && FTables->Grid() ? FTables->Grid()->window() : nullptr);
    form.SetTableName(t->TblName());
    form.mmWhere->setPlainText(t->TblFilter());
    // Filled before OnDialogShown, so the callback already finds the fields; showing the form then
    // does not fill them again.
    form.FillFields();
    if (OnDialogShown)
        OnDialogShown(form);
    if (!form.Execute())
        return;
    const QString text = form.mmWhere->toPlainText().trimmed();
    // The dialog ran its own event loop, so the current table is fetched again instead of trusting
    // the earlier pointer.
    t = FCurrent.GetCurrentTable();
    if (!t)
        return;
    if (FTables)
        PutText(FTables->Model()->Col(colFilter), QStringLiteral("vgrTblFilter"), text);
    t->setTblFilter(text);
    if (!text.isEmpty())
        FContext.ShowAgainFlags.ShowAgainMessage(19, TMsgDlgType::mtInformation, ExpressionNoteText(19));
}

void TTableColumnEditors::colTableSortPropertiesButtonClick()
{
    KXPTable *t = FCurrent.GetCurrentTable();
    if (!t)
        return;
    TBookmarkGuard bookmark(FCurrent);
    // Goes into the wizard as the present order and comes back as the chosen one.
    QString sort = FieldsGridRules::SortWizardSortFields(*t);
    if (!FHost.ExecuteSortWizard(FieldsGridRules::SortWizardFields(*t), FieldsGridRules::SortWizardGroupFields(*t), sort))
        return;
    FieldsGridRules::ApplySortFields(*t, sort);
    const KXP *app = FContext.GeneratorApp.get();
    // The shown text is built from the table after the change, not from the wizard's string.
    const QString text = GetTableSortText(t, app ? app->Database() : nullptr);
    if (FTables)
        PutText(FTables->Model()->Col(colTableSort), QStringLiteral("vgrTableSort"), text);
}

void TTableColumnEditors::colTableSearchTypePropertiesCloseUp(TGridRow *Row, const QString &Value)
{
    KXP *app = FContext.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    // Only a search setting is written; an object row's match types belong to its
    // quick search and are stored by the cell's edit.
    if (!db || !Row || !SearchSettingItems().contains(Value))
        return;
    // A row with a parent is an object. The value goes to the current table; Row serves here just
    // to tell an object from a group.
    if (Row->Parent) {
        if (KXPTable *t = FCurrent.GetCurrentTable())
            t->setTblSearchSetting(Value);
        return;
    }
    // A group row: every object below it; the current object stays current.
    const QString current = db->Tables()->CurrentName();
    TTablesGridModel *m = FTables ? FTables->Model() : nullptr;
    const int col = m ? m->Col(colTableSearch) : -1;
    if (m)
        m->BeginUpdate();
    if (m)
        m->SetCell(Row, col, Value);
    for (const auto &child : Row->Children) {
        // Column 0 holds the object's name, which is the key for finding its table.
        if (KXPTable *t = db->Table(child->Text(0)))
            t->setTblSearchSetting(Value);
        if (m)
            m->SetCell(child.get(), col, Value);
    }
    if (m)
        m->EndUpdate();
    if (!current.isEmpty())
        db->Tables()->Select(current);
}
