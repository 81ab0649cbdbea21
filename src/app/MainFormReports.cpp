// The main window's side of the reports: the report-project import (Project >
// "&Import..."), and the commands that add and edit summary, crosstab and dashboard
// reports with their refresh of the object tree and the tables grid.
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "reports/ReportImport.h"
#include "reports/ReportImportHost.h"
#include "widgets/DbTree.h"
#include "app/Designer.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/ReportKinds.h"
#include "designer/ObjectSelection.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "genlib/KXP.h"
#include "reports/ChartRules.h"
#include "reports/ChartsPanel.h"
#include "reports/ReportDialogs.h"
#include "widgets/BandedGrid.h"
#include "widgets/TreeViewUtils.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>

namespace {
// Gives the report import its way back to the main window. It holds only a reference, so the form
// has to outlive it, and the tree is fetched at each call, which lets the host be created before
// there is a tree.
class TMainFormReportHost : public TReportImportHost {
public:
    explicit TMainFormReportHost(TMainForm &Form) : FForm(Form) {}
    void RebuildObjectTree() override
    {
        if (FForm.DbTree())
            FForm.DbTree()->BrowseData();
    }

private:
    TMainForm &FForm;
};
} // namespace

// Builds the import first and then wires up the report commands. The host has to exist before the
// import, which is constructed with a reference to it.
void TMainForm::CreateReports()
{
    FReportHost = std::make_unique<TMainFormReportHost>(*this);
    FReportImport = std::make_unique<TReportImport>(*FContext, *FReportHost);
    TReportImport *import = FReportImport.get();
    ConnectCommand(QStringLiteral("dxBarBtnImport"), [import] { import->dxBarBtnImportClick(); });
    // The hook holds the import's raw pointer, so FReportImport must stay alive for as long as the
    // project controller can call it. The import's own result is handed back to the controller.
    if (FProject)
        FProject->ImportOptionsHook = [import](const QString &Verb, const QString &File) {
            return import->ImportReportProject(Verb, File);
        };
    CreateReportCommands();
}

// ---- summary, crosstab and dashboard reports ----


void TMainForm::CreateReportCommands()
{
    CreateCharts();
    ConnectCommand(QStringLiteral("dxBarBtnAddReport"), [this] { dxBarBtnAddReportClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnAddReportC"), [this] { dxBarBtnAddReportCClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnAddReportD"), [this] { dxBarBtnAddReportDClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnEditReport"), [this] { dxBarBtnEditReportClick(); });
    // Both commands share one handler, which picks the dialog from the kind of the current report.
    ConnectCommand(QStringLiteral("dxBarBtnReportSettings"), [this] { dxBarBtnEditReportClick(); });
    // A double click on a report's own node edits it; one on a folder or another
    // object leaves the report that was current before alone.
    connect(TreeView1, &QTreeView::doubleClicked, this, [this](const QModelIndex &Index) {
        const KXPTable *t = FCurrent->GetCurrentTable();
        const QStandardItem *node = t && FDbTree ? FDbTree->Model()->ObjectItem(DbTree::Reports, t->TblName()) : nullptr;
        if (node && node->index() == Index)
            dxBarBtnEditReportClick();
    });
    // A rebuild makes the nodes anew, so their images are corrected after each one. The connection
    // is made only if the tree already exists, so the tree has to be created before this runs.
    if (FDbTree)
        connect(FDbTree.get(), &TDbTreeController::TreeRebuilt, this, [this] { RefreshReportNodeImages(); });
}

namespace {
// Returns null without a generator library, so callers test the result before using it.
KXPDatabase *MainDatabase(TAppContext &Context)
{
    KXP *app = Context.GeneratorApp.get();
    return app ? app->Database() : nullptr;
}

// The report's node under "Reports" of the object tree; invalid when absent.
QModelIndex ReportNode(QTreeView *Tree, const QString &Name)
{
    const QAbstractItemModel *m = Tree ? Tree->model() : nullptr;
    if (!m || m->rowCount() == 0)
        return {};
    const QModelIndex reports = FindTreeNode(Tree, m->index(0, 0), DbTree::Reports, false);
    return reports.isValid() ? FindTreeNode(Tree, reports, Name, false) : QModelIndex();
}
} // namespace

// Last step of the three add commands, called once the report has its type and contents. The tree
// node is added first because the search further down looks for it.
void TMainForm::ShowNewReport(KXPTable *Report)
{
    if (!FDbTree || !Report)
        return;
    FDbTree->AddTableNode(Report);
    if (FDesigner)
        FDesigner->Tables()->SaveTableOrder();
    const QAbstractItemModel *m = TreeView1->model();
    if (m && m->rowCount() > 0) {
        // The search goes in two steps, first to the "Reports" folder and then to the name below
        // it, so an object of the same name in another folder is not taken for the report.
        const QModelIndex reports = FindTreeNode(TreeView1, m->index(0, 0), DbTree::Reports, false);
        if (reports.isValid())
            FindTreeNode(TreeView1, reports, Report->TblName().trimmed(), true);
    }
    if (FDesigner) {
        TTablesGridController *grid = FDesigner->Tables();
        // The group is opened so that the new report's row is in view, and the check marks of the
        // groups are worked out again with that row counted.
        if (TGridRow *group = grid->Model()->GroupRow(DbTree::Reports))
            grid->Grid()->setExpanded(grid->Model()->IndexOf(group), true);
        grid->UpdateAllGroupCheckStates();
    }
}

// Renames in the project first and then brings the name list, the tree and the grid into line. The
// edit commands write their data only when this returns true, so a refused name leaves the report
// as it was.
bool TMainForm::RenameReport(const QString &OldName, const QString &NewName)
{
    // An unchanged name counts as success, so an edit without a rename goes on. The comparison is
    // case-sensitive: "Sales" to "sales" is a rename and goes through the project.
    if (OldName == NewName)
        return true;
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !app->Project()->RenameTable(OldName, NewName)) {
        FContext->Dialogs().MessageDlg(app ? app->Project()->LastError : QString(), TMsgDlgType::mtError, mbOK);
        return false;
    }
    // The list is kept in order, and a new name can belong elsewhere: "Alpha" renamed to "Zeta"
    // has to move down.
    FContext->ProjectObjects.Rename(OldName, NewName);
    FContext->ProjectObjects.Sort();
    // The tree still knows the report by its old name here, so that is the name to look up.
    // RefreshReportNodeImages later finds reports by their node's text, which therefore has to
    // follow the rename.
    if (FDbTree)
        if (QStandardItem *node = FDbTree->Model()->ObjectItem(DbTree::Reports, OldName))
            node->setText(NewName);
    if (FDesigner) {
        TTablesGridModel *grid = FDesigner->Tables()->Model();
        const KXPTable *report = app->Database() ? app->Database()->Table(NewName) : nullptr;
        // The two lookups use different names on purpose: the project already has the new one,
        // while the grid row carries the old one until LoadRow fills it again.
        if (TGridRow *row = report ? grid->FindObjectRow(OldName, DbTree::Reports) : nullptr)
            grid->LoadRow(row, *report);
    }
    return true;
}

// Brings a report up to date with its source and then takes the tree image and the grid row from
// the result. The synchronization comes first so that both show the state after it. A missing
// tree, designer or row is skipped.
void TMainForm::RefreshReportNode(const QString &ReportName)
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app)
        return;
    app->SynchronizeReport(ReportName);
    KXPDatabase *db = app->Database();
    KXPTable *report = db ? db->Table(ReportName) : nullptr;
    if (!report)
        return;
    if (FDbTree)
        if (QStandardItem *node = FDbTree->Model()->ObjectItem(DbTree::Reports, ReportName))
            node->setData(GetReportImageIndex(*report), DbTree::ImageRole);
    if (FDesigner) {
        TTablesGridModel *grid = FDesigner->Tables()->Model();
        if (TGridRow *row = grid->FindObjectRow(ReportName, DbTree::Reports))
            grid->LoadRow(row, *report);
    }
}

// Runs after each rebuild of the tree and sets the image of those reports whose source is not
// among the project's objects. A report on "Orders" is passed over while "Orders" is listed and
// gets its image set once it is not.
void TMainForm::RefreshReportNodeImages()
{
    KXPDatabase *db = MainDatabase(*FContext);
    QStandardItem *reports = FDbTree && db ? FDbTree->Model()->GroupItem(DbTree::Reports) : nullptr;
    if (!reports)
        return;
    // The current object is remembered here and restored after the loop. The early return stands
    // before this line, so the two calls stay paired.
    FCurrent->SetBookmark();
    for (int i = 0; i < reports->rowCount(); ++i) {
        QStandardItem *node = reports->child(i);
        const KXPTable *report = db->Table(node->text());
        if (report && !FContext->ProjectObjects.Contains(report->TblReportSourceTable()))
            node->setData(GetReportImageIndex(*report), DbTree::ImageRole);
    }
    FCurrent->GotoBookmark();
}

// Nothing is added to the project until the wizard is accepted, so cancelling leaves no trace.
// After that the order is add, synchronize, set the type, write the contents and show.
void TMainForm::dxBarBtnAddReportClick()
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !FDbTree)
        return;
    TfrmRptWiz form(*FContext, *FCurrent, FReportsHost.get(), this);
    form.ReportName = FDbTree->GetNewName(QStringLiteral("Report"));
    form.TableList = FContext->ProjectObjects.Names();
    // When the ExecuteReportWizard hook is set it runs in place of the dialog, and its true counts
    // as acceptance. The form is read only afterwards, so the name used is the one it then holds,
    // not necessarily the proposed one.
    if (!(ExecuteReportWizard ? ExecuteReportWizard(form) : form.Execute()))
        return;
    KXPTable *report = app->AddReport(form.ReportName, form.TableName);
    if (!report) {
        FContext->Dialogs().MessageDlg(app->LastError, TMsgDlgType::mtError, mbOK);
        return;
    }
    // The new report takes its fields from its source object.
    app->SynchronizeReport(report->TblName());
    report->setTblReportType(QStringLiteral("summary"));
    WriteSummaryReport(*report, form.Data());
    ShowNewReport(report);
}

// Follows the same steps as the summary report, but the source comes from the form's TableName()
// and no table list is handed in.
void TMainForm::dxBarBtnAddReportCClick()
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !FDbTree)
        return;
    TfrmCrosstab form(*FContext, *FCurrent, FReportsHost.get(), this);
    form.ReportName = FDbTree->GetNewName(QStringLiteral("Crosstab"));
    if (!(ExecuteCrosstab ? ExecuteCrosstab(form) : form.Execute()))
        return;
    KXPTable *report = app->AddReport(form.ReportName, form.TableName());
    if (!report) {
        FContext->Dialogs().MessageDlg(app->LastError, TMsgDlgType::mtError, mbOK);
        return;
    }
    // The new report takes its fields from its source object.
    app->SynchronizeReport(report->TblName());
    report->setTblReportType(QStringLiteral("crosstab"));
    WriteCrosstabReport(*report, form.Data());
    ShowNewReport(report);
}

void TMainForm::dxBarBtnAddReportDClick()
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !FDbTree)
        return;
    TfrmDashboard form(*FContext, *FCurrent, FReportsHost.get(), this);
    form.ReportName = FDbTree->GetNewName(QStringLiteral("Dashboard"));
    form.IsAdd = true;
    form.cbType->setCurrentText(QStringLiteral("Vertical"));
    if (!(ExecuteDashboard ? ExecuteDashboard(form) : form.Execute()))
        return;
    // A dashboard is added with an empty source name, so the synchronization that the other two
    // kinds need is left out here.
    KXPTable *report = app->AddReport(form.edName->text(), QString());
    if (!report) {
        FContext->Dialogs().MessageDlg(app->LastError, TMsgDlgType::mtError, mbOK);
        return;
    }
    report->setTblReportType(QStringLiteral("dashboard"));
    // The type is stored in lower case while the box shows it capitalized: "Vertical" is kept as
    // "vertical". EditDashboardReport turns it back.
    report->setTblDashboardType(form.cbType->currentText().toLower());
    WriteDashboardItems(*report, form.Rows());
    ShowNewReport(report);
}

// Chooses the edit routine by the kind of the current object. A table or other object falls to the
// default and nothing happens, so the command can be run with anything selected.
void TMainForm::dxBarBtnEditReportClick()
{
    KXPTable *t = FCurrent->GetCurrentTable();
    if (!t)
        return;
    switch (GetReportType(*t)) {
    case okSummary: EditSummaryReport(); break;
    case okCrosstab: EditCrosstabReport(); break;
    case okDashboard: EditDashboardReport(); break;
    default: break;
    }
}

namespace {
// After an edit: the report's node is shown again.
void ShowEditedReport(TMainForm &Form, TDbTreeController *Tree, KXPTable *Report)
{
    if (!Tree || !Report)
        return;
    // The lookup uses the report's present name, so this has to come after RenameReport has
    // changed the node's text.
    QStandardItem *node = Tree->Model()->ObjectItem(DbTree::Reports, Report->TblName());
    Tree->LoadTableNode(Report, node);
    // The selection handler is called directly, because a node that is already current would raise
    // no selection change and the page would keep the old values.
    if (node && Form.Designer())
        Form.Designer()->Selection()->TreeView1Change(node->index());
}
} // namespace

void TMainForm::EditSummaryReport()
{
    KXPTable *report = FCurrent->GetCurrentTable();
    if (!IsSummaryReport(report))
        return;
    const QString oldName = report->TblName();
    // Set after the kind check, so the early return leaves no bookmark open. The way back at the
    // end is taken whether the dialog was accepted, cancelled or the rename failed.
    FCurrent->SetBookmark();
    TfrmRptWiz form(*FContext, *FCurrent, FReportsHost.get(), this);
    form.ReportName = oldName;
    form.TableList = FContext->ProjectObjects.Names();
    form.SetData(ReadSummaryReport(*report));
    // The source is fixed once the report exists; only its name and contents can be edited.
    form.edTableName->setEnabled(false);
    // The rename is tried only after acceptance, and nothing is written if it fails. The report
    // pointer is used again afterwards, so this relies on RenameTable keeping the same object.
    if ((ExecuteReportWizard ? ExecuteReportWizard(form) : form.Execute()) && RenameReport(oldName, form.ReportName)) {
        WriteSummaryReport(*report, form.Data());
        // TblName() gives the new name by now. The refresh follows the write so that the node and
        // the row show the edited contents.
        RefreshReportNode(report->TblName());
        CheckCharts(*report);
        ShowEditedReport(*this, FDbTree.get(), report);
    }
    FCurrent->GotoBookmark();
}

void TMainForm::EditCrosstabReport()
{
    KXPTable *report = FCurrent->GetCurrentTable();
    if (!IsCrosstabReport(report))
        return;
    const QString oldName = report->TblName();
    FCurrent->SetBookmark();
    TfrmCrosstab form(*FContext, *FCurrent, FReportsHost.get(), this);
    form.ReportName = oldName;
    // The source is set before the saved layout, so the form already knows its table when SetData
    // arrives.
    form.SetTableName(report->TblReportSourceTable());
    form.edTableName->setEnabled(false);
    form.SetData(ReadCrosstabReport(*report));
    if ((ExecuteCrosstab ? ExecuteCrosstab(form) : form.Execute()) && RenameReport(oldName, form.ReportName)) {
        WriteCrosstabReport(*report, form.Data());
        RefreshReportNode(report->TblName());
        CheckCharts(*report);
        ShowEditedReport(*this, FDbTree.get(), report);
        // The table options are loaded again so that they do not keep showing values from before
        // the edit.
        if (FDesigner)
            FDesigner->LoadTableOptions();
    }
    FCurrent->GotoBookmark();
}

void TMainForm::EditDashboardReport()
{
    KXPTable *report = FCurrent->GetCurrentTable();
    if (!IsDashboardReport(report))
        return;
    const QString oldName = report->TblName();
    FCurrent->SetBookmark();
    TfrmDashboard form(*FContext, *FCurrent, FReportsHost.get(), this);
    form.ReportName = oldName;
    QString type = report->TblDashboardType();
    // Capitalizes the stored type to match the box, "vertical" becoming "Vertical". The check is
    // needed because an empty string has no first character to change.
    if (!type.isEmpty())
        type[0] = type[0].toUpper();
    form.cbType->setCurrentText(type);
    if ((ExecuteDashboard ? ExecuteDashboard(form) : form.Execute()) && RenameReport(oldName, form.ReportName)) {
        report->setTblDashboardType(form.cbType->currentText().toLower());
        WriteDashboardItems(*report, form.Rows());
        RefreshReportNode(report->TblName());
        ShowEditedReport(*this, FDbTree.get(), report);
    }
    FCurrent->GotoBookmark();
}
