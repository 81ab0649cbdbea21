// The main window's side of the template update: it serves the controller's host
// interface and starts the check at start-up.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/SettingsStore.h"
#include "generate/TemplateUpdate.h"
#include "generate/TemplateUpdateController.h"
#include "generate/TemplateUpdateHost.h"

namespace {
class TMainFormTemplateUpdateHost : public TTemplateUpdateHost {
public:
    explicit TMainFormTemplateUpdateHost(TMainForm &Form) : FForm(Form) {}
    void SetStatusText(int Panel, const QString &Text) override { FForm.SetStatusText(Panel, Text); }
    void ShowStatusMessage(const QString &Text) override { FForm.ShowStatusMessage(Text, true); }
    void ConnectCommand(const QString &Name, std::function<void()> Handler) override
    {
        FForm.ConnectCommand(Name, std::move(Handler));
    }
    void UpdateCommandStates() override { FForm.UpdateCommandStates(); }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateTemplateUpdate()
{
    // The base address of the service's template folder, from the service's setting.
    FContext->TemplateUpdateBase = TemplateUpdateBaseAddress(TGeneralSettings(FContext->Settings()).TemplateUpdateServer());
    FTemplateUpdateHost = std::make_unique<TMainFormTemplateUpdateHost>(*this);
    FTemplateUpdate = new TTemplateUpdateController(*FContext, *FTemplateUpdateHost, this);
}

void TMainForm::StartTemplateCheckOnStart()
{
    if (FTemplateUpdate && FContext->IsOnline && FContext->IsOnline())
        FTemplateUpdate->StartupCheck();
}
