// The main window's side of the menu editor: its command.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "menus/MenuEditor.h"

void TMainForm::CreateMenuEditor()
{
    ConnectCommand(QStringLiteral("dxBarBtnMenuEditor"), [this] {
        if (dxBarBtnMenuEditorClick(*FContext, this))
            UpdateCommandStates();
    });
}
