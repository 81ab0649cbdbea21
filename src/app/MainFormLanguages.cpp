// The main window's side of the multi-language property editor: the editor's host,
// the command "Multi-Language P&roperty Editor", and every caption button of the
// designer, the table inspector, the charts and the HTML page that opens it.
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "designer/Captions.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "options/ProjectOptions.h"
#include <QCheckBox>

namespace {
class TMainFormCaptionsHost : public TCaptionsHost {
public:
    explicit TMainFormCaptionsHost(TMainForm &Form) : FForm(Form) {}
    QList<TLangProp> GetLanguageFiles() override
    {
        return FForm.ProjectOptions() ? FForm.ProjectOptions()->GetLanguageFiles() : QList<TLangProp>();
    }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateLanguages()
{
    FCaptionsHost = std::make_unique<TMainFormCaptionsHost>(*this);
    ConnectCommand(QStringLiteral("dxBarBtnCaptionEditor"), [this] { dxBarBtnCaptionEditorClick(); });
    if (FDesigner)
        FDesigner->ShowPropertyEditorHook = [this](int Id) { ShowPropertyEditor(Id); };
}

void TMainForm::ShowPropertyEditor(int AId)
{
    TAppContext &ctx = *FContext;
    KXP *app = ctx.GeneratorApp.get();
    if (!app || !app->ProjectOpen() || !app->Project())
        return;
    if (!app->Project()->MultiLanguage()) {
        ctx.Dialogs().ShowError(QStringLiteral("Multi-Language is not enabled. It must be enabled if you want to use "
                                               "Multi-Language Property Editor to set the properties."));
        dxBarBtnCodeGeneralClick();
        if (QCheckBox *box = ProjectOptions()->chkMultiLang; box && box->isEnabled()
            && box->isVisibleTo(this))
            box->setFocus();
        return;
    }
    TfrmCaptions form(ctx, *FCurrent, *FCaptionsHost, this);
    form.SelectProperty(CaptionProperties::DisplayName(AId));
    if (OnCaptionsShown)
        OnCaptionsShown(form);
    form.Execute();
}
