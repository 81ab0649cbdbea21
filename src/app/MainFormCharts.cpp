// The main window's side of the Charts tab: the panel in TabCharts, built the first
// time the tab shows or the panel is asked for, loaded when the tab comes up with a
// current object, and the host the report dialogs use.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/ObjectSelection.h"
#include "reports/ChartsPanel.h"
#include "reports/ReportsHost.h"
#include "widgets/BuildWhenShown.h"
#include <QSplitter>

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
    new TBuildWhenShown(TabCharts, [this] { Charts(); });
    // Loading is asked for only while the tab shows: the panel is built first.
    const auto load = [this] { Charts()->LoadCharts(FCurrent->GetCurrentTable()); };
    if (FDesigner)
        FDesigner->LoadChartsHook = load;
    connect(this, &TMainForm::LoadChartsRequested, this, load);
}

TChartsPanel *TMainForm::Charts()
{
    if (!FCharts) {
        FCharts = new TChartsPanel(*FContext, *FCurrent, *FReportsHost, TabCharts, pcChart, tsChartGeneral);
        PlaceLatePage(TabCharts, FCharts->splChart);
    }
    return FCharts;
}
