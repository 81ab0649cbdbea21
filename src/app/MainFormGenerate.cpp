// The main window's side of generation: it serves the controller's host
// interface and tells it when the project changes.
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "generate/GenerateController.h"
#include "generate/GenerateHost.h"
#include <QTabWidget>

namespace {
// Joins the main window and the generation controller in both directions. The adapter answers the
// controller's requests for widgets, tab switches, status text and command hookups with calls on
// the form, to which it holds only a reference. CreateGeneration makes the adapter before the
// controller that receives it; after that, project signals flow back as a full ProjectChanged or,
// for a caption change, as an update of the testing URL controls alone.
class TMainFormGenerateHost : public TGenerateHost {
public:
    explicit TMainFormGenerateHost(TMainForm &Form) : FForm(Form) {}
    QWidget *HostWindow() const override { return &FForm; }
    QWidget *GenerateTab() const override { return FForm.TabGenerate; }
    void ShowGenerateTab() override { ShowTab(FForm.TabGenerate); }
    void ShowSecurityTab() override { FForm.PageControl2->setCurrentWidget(FForm.TabSecurity); }
    void ShowAspTab() override { ShowTab(FForm.TabASP); }
    bool SettingsPageShown() const override { return FForm.pcMain->currentWidget() == FForm.tsSettings; }
    void SetStatusText(int Panel, const QString &Text) override { FForm.SetStatusText(Panel, Text); }
    void ConnectCommand(const QString &Name, std::function<void()> Handler) override
    {
        FForm.ConnectCommand(Name, std::move(Handler));
    }

private:
    // Two tab levels are involved: a page of PageControl2 is in view only while pcMain shows
    // tsSettings, so both are set.
    void ShowTab(QWidget *Tab)
    {
        FForm.pcMain->setCurrentWidget(FForm.tsSettings);
        FForm.PageControl2->setCurrentWidget(Tab);
    }
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateGeneration()
{
    FGenerateHost = std::make_unique<TMainFormGenerateHost>(*this);
    FGeneration = new TGenerateController(*FContext, *FCurrent, *FGenerateHost);
    if (FProject) {
        TGenerateController *generation = FGeneration;
        const auto reload = [generation] { generation->ProjectChanged(); };
        // FGeneration is the context object of these connections, so Qt drops them when the
        // controller is destroyed and the captured pointer is not used afterwards.
        connect(FProject.get(), &TProjectController::ProjectCreated, FGeneration, reload);
        connect(FProject.get(), &TProjectController::ProjectOpened, FGeneration, reload);
        connect(FProject.get(), &TProjectController::ProjectCleared, FGeneration, reload);
        // A save names the project's file (the caption shows it): the controls that
        // need a saved project follow at once.
        connect(FProject.get(), &TProjectController::CaptionChanged, FGeneration, [generation] {
            generation->UpdateTestingUrlEnabled();
        });
    }
}

void TMainForm::SetNoProgress()
{
    if (FGeneration)
        FGeneration->SetNoProgress();
}
