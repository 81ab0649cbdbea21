// The main window's side of the Charts tab: the panel in TabCharts, loaded when the
// tab comes up with a current object, and the host the report dialogs use.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/ObjectSelection.h"
#include "reports/ChartsPanel.h"
#include "reports/ReportsHost.h"

namespace {
class TMainFormReportsHost : public TReportsHost {
public:
    explicit TMainFormReportsHost(TMainForm &Form) : FForm(Form) {}
    void OpenHelpFile(const QString &Page) override { FForm.OpenHelpFile(Page); }
    void RefreshObjectStateIcons(const QString &Name) override
    {
        if (FForm.Designer())
            FForm.Designer()->RefreshObjectStateIcons(Name);
    }
    void ShowPropertyEditor(int Id, const QString &Name) override
    {
        Q_UNUSED(Name);
        FForm.ShowPropertyEditor(Id);
    }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateCharts()
{
    FReportsHost = std::make_unique<TMainFormReportsHost>(*this);
    FCharts = new TChartsPanel(*FContext, *FCurrent, *FReportsHost, TabCharts, pcChart, tsChartGeneral);
    TChartsPanel *charts = FCharts;
    TCurrentObjects *current = FCurrent.get();
    const auto load = [charts, current] { charts->LoadCharts(current->GetCurrentTable()); };
    if (FDesigner)
        FDesigner->LoadChartsHook = load;
    connect(this, &TMainForm::LoadChartsRequested, this, load);
}
