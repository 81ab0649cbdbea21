// The main window's side of the menu editor: its command and the host it uses.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "menus/MenuEditor.h"

namespace {
class TMainFormMenuEditorHost : public TMenuEditorHost {
public:
    explicit TMainFormMenuEditorHost(TMainForm &Form) : FForm(Form) {}
    void ShowPropertyEditor(int Id) override { FForm.ShowPropertyEditor(Id); }

private:
    TMainForm &FForm;
};
} // namespace

void TMainForm::CreateMenuEditor()
{
    FMenuEditorHost = std::make_unique<TMainFormMenuEditorHost>(*this);
    ConnectCommand(QStringLiteral("dxBarBtnMenuEditor"), [this] {
        if (dxBarBtnMenuEditorClick(*FContext, *FMenuEditorHost, this))
            UpdateCommandStates();
    });
}
