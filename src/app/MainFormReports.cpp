// The main window's side of the report-project import: it serves the import's host
// interface and connects Project > "&Import...".
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "reports/ReportImport.h"
#include "reports/ReportImportHost.h"
#include "widgets/DbTree.h"

namespace {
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

void TMainForm::CreateReports()
{
    FReportHost = std::make_unique<TMainFormReportHost>(*this);
    FReportImport = std::make_unique<TReportImport>(*FContext, *FReportHost);
    TReportImport *import = FReportImport.get();
    ConnectCommand(QStringLiteral("dxBarBtnImport"), [import] { import->dxBarBtnImportClick(); });
    if (FProject)
        FProject->ImportOptionsHook = [import](const QString &Verb, const QString &File) {
            return import->ImportReportProject(Verb, File);
        };
}
