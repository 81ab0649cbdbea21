// The main window's side of the Tools settings commands: it serves their host
// interface and connects the commands.
#include "app/Designer.h"
#include "app/ProjectController.h"
#include "app/TMainForm.h"
#include "designer/FieldsGrid.h"
#include "designer/TagPanels.h"
#include "options/OptionsHost.h"
#include "options/ToolsSettings.h"

namespace {
// Gives the settings object a way to reach the main window's panels, grid and project through an
// interface, without depending on the window class. The reload, check and rename calls look up
// their target on the form at the moment of the call, so a part created later is still found and
// an absent one is passed over. CreateOptions builds this adapter, hands it to the settings object
// and routes three commands to that object.
class TMainFormOptionsHost : public TOptionsHost {
public:
    explicit TMainFormOptionsHost(TMainForm &Form) : FForm(Form) {}
    QWidget *OwnerWindow() override { return &FForm; }
    void ReloadValidationList() override
    {
        if (FForm.TagPanels())
            FForm.TagPanels()->LoadValidationList();
    }
    void ReloadAutoUpdateValues() override
    {
        if (FForm.Designer() && FForm.Designer()->Fields())
            FForm.Designer()->Fields()->LoadAutoUpdateValues();
    }
    bool CheckProjectName(const QString &Name) override
    {
        // Without a project controller there is nothing to object to a name, so every name is
        // accepted.
        return !FForm.Project() || FForm.Project()->CheckProjectName(Name);
    }
    void RenameProject(const QString &OldName, const QString &NewName) override
    {
        if (FForm.Project())
            FForm.Project()->RenameProject(OldName, NewName);
    }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateOptions()
{
    FOptionsHost = std::make_unique<TMainFormOptionsHost>(*this);
    // Dereferences FOptionsHost, so the host has to be made first.
    FToolsSettings = std::make_unique<TToolsSettings>(*FContext, *FOptionsHost);
    // The command lambdas hold this raw pointer, so replacing FToolsSettings later would mean
    // connecting the commands again.
    TToolsSettings *tools = FToolsSettings.get();
    ConnectCommand(QStringLiteral("dxBarBtnCustomSettings"), [tools] { tools->dxBarBtnCustomSettingsClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnLocale"), [tools] { tools->dxBarBtnLocaleClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnAddPackage"), [tools] { tools->dxBarBtnAddPackageClick(); });
}
