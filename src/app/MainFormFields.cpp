// The main window's side of the fields grid's editing and of the tables grid's
// column editors: the object tree's field nodes, and the hooks through which the
// tag panels, the caption editor, the reports and the table inspector take part.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/CurrentObjects.h"
#include "designer/FieldsGrid.h"
#include "designer/TableColumnEditors.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "reports/ChartDialogs.h"
#include "reports/ReportDialogs.h"
#include "widgets/DbTree.h"
#include "widgets/TreeViewUtils.h"
#include <QStandardItem>
#include <QTreeView>

void TDesigner::CreateFieldsEditing()
{
    TAppContext &ctx = *FForm.Context();
    FTableEditors = new TTableColumnEditors(ctx, *FForm.Current(), *this, FTables, this);
    connect(FTables, &TTablesGridController::CaptionEditorRequested, this,
            [this](const QString &) { FTableEditors->colTableCaptionPropertiesButtonClick(); });
    connect(FTables, &TTablesGridController::FilterEditorRequested, this,
            [this](const QString &) { FTableEditors->colFilterPropertiesButtonClick(); });
    connect(FTables, &TTablesGridController::SortEditorRequested, this,
            [this](const QString &) { FTableEditors->colTableSortPropertiesButtonClick(); });
}

void TDesigner::SelectTagButton(const QString &Tag, bool Refresh)
{
    if (SelectTagButtonHook)
        SelectTagButtonHook(Tag, Refresh);
    else if (Refresh)
        ReShowTab();
}

void TDesigner::RefreshTagPanels()
{
    if (RefreshTagPanelsHook)
        RefreshTagPanelsHook();
    else
        ReShowTab();
}

void TDesigner::UpdateReportFieldEditTagRows() { if (UpdateReportFieldEditTagRowsHook) UpdateReportFieldEditTagRowsHook(); }
void TDesigner::FillSearchOperators(const KXPField &Field) { if (FillSearchOperatorsHook) FillSearchOperatorsHook(Field); }
void TDesigner::ShowPropertyEditor(int Id) { if (ShowPropertyEditorHook) ShowPropertyEditorHook(Id); }
void TDesigner::EditReport() { if (EditReportHook) EditReportHook(); }
void TDesigner::DeleteCustomFields() { if (DeleteCustomFieldsHook) DeleteCustomFieldsHook(); }
void TDesigner::EditCustomField() { if (EditCustomFieldHook) EditCustomFieldHook(); }

bool TDesigner::ExecuteDrillDown(QString &Report, QString &SourceFields, QString &TargetFields)
{
    return ExecuteDrillDownHook && ExecuteDrillDownHook(Report, SourceFields, TargetFields);
}

bool TDesigner::ExecuteSortWizard(const QList<QPair<QString, int>> &Fields, const QString &GroupFields, QString &SortFields)
{
    return ExecuteSortWizardHook && ExecuteSortWizardHook(Fields, GroupFields, SortFields);
}

bool TDesigner::SetTableInspectorEditValue(const QString &Row, const QString &Text)
{
    return SetTableInspectorEditValueHook && SetTableInspectorEditValueHook(Row, Text);
}

QModelIndex TDesigner::FieldNode(const QString &Table, const QString &Field) const
{
    TDbTreeController *tree = FForm.DbTree();
    KXP *app = FForm.Context()->GeneratorApp.get();
    const KXPTable *t = app && app->Database() ? app->Database()->Table(Table) : nullptr;
    if (!tree || !t)
        return {};
    const QModelIndex node = tree->FindObjectNode(t, false);
    // The tree makes the object's field nodes when one of them is looked up. Of fields
    // whose names differ in letter case only, the node of exactly this name.
    return node.isValid() ? FindObjectTreeNode(node.model(), node, Field) : QModelIndex();
}

void TDesigner::SelectFieldNode(const QString &Table, const QString &Field)
{
    const QModelIndex node = FieldNode(Table, Field);
    QTreeView *view = FForm.TreeView1;
    if (!node.isValid() || !view || view->model() != node.model())
        return;
    TFlagGuard suppressed(FState.TreeChangeSuppressed);
    view->setCurrentIndex(node);
    view->scrollTo(node);
}

void TDesigner::SetFieldNodeImage(const QString &Table, const QString &Field, int Image)
{
    const QModelIndex node = FieldNode(Table, Field);
    TDbTreeController *tree = FForm.DbTree();
    if (!node.isValid() || !tree || node.model() != tree->Model())
        return;
    if (QStandardItem *item = tree->Model()->itemFromIndex(node))
        item->setData(Image, DbTree::ImageRole);
}


void TMainForm::ConnectFieldsGridServices()
{
    if (!FDesigner)
        return;
    FDesigner->EditReportHook = [this] { dxBarBtnEditReportClick(); };
    FDesigner->DeleteCustomFieldsHook = [this] { dxBarBtnDeleteCustomFieldsClick(); };
    FDesigner->EditCustomFieldHook = [this] { dxBarBtnEditACustomFieldClick(); };
    FDesigner->HasExtensionHook = [this](const QString &Name) {
        KXP *app = FContext->GeneratorApp.get();
        const KXPExtension *e = app ? app->Project()->Extensions()->Item(Name) : nullptr;
        return e && e->Enabled();
    };
    FDesigner->ExecuteDrillDownHook = [this](QString &Report, QString &SourceFields, QString &TargetFields) {
        TfrmDrillDown form(*FContext, *FCurrent, this);
        form.SetDetailReport(Report);
        form.SetSourceFields(SourceFields);
        form.SetTargetFields(TargetFields);
        if (!form.Execute())
            return false;
        Report = form.DetailReport();
        SourceFields = form.SourceFields();
        TargetFields = form.TargetFields();
        return true;
    };
    // The sort editor of an object: the summary report wizard in sort-only mode.
    FDesigner->ExecuteSortWizardHook = [this](const QList<QPair<QString, int>> &Fields, const QString &GroupFields,
                                              QString &SortFields) {
        TfrmRptWiz form(*FContext, *FCurrent, FReportsHost.get(), this);
        for (const auto &[name, type] : Fields)
            form.SelectedFields.append({name, type});
        form.GroupFields = GroupFields;
        form.SortFields = SortFields;
        // Last: the mode shows the sort page from the lists.
        form.SetSortOnly(true);
        if (OnSortWizardShown)
            OnSortWizardShown(form);
        if (!form.Execute())
            return false;
        SortFields = form.SortFields;
        return true;
    };
}
