// Tools > "Extensions": the extension manager, and its two apply commands.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "extensions/ExtensionForm.h"
#include <QPointer>

void TMainForm::dxBarBtnExtClick()
{
    TfrmExtension form(*FContext, this);
    FExtensionForm = &form;
    if (OnExtensionDialog)
        OnExtensionDialog(form);
    form.Execute();
    FExtensionForm = nullptr;
    UpdateCommandStates();
}

void TMainForm::CreateExtensionCommands()
{
    ConnectCommand(QStringLiteral("dxBarBtnExt"), [this] { dxBarBtnExtClick(); });
    // They act on the open extension manager only.
    ConnectCommand(QStringLiteral("miApplyColToAll"), [this] {
        if (FExtensionForm)
            FExtensionForm->ApplyColToAll();
    });
    ConnectCommand(QStringLiteral("miApplyRowToAll"), [this] {
        if (FExtensionForm)
            FExtensionForm->ApplyRowToAll();
    });
}
