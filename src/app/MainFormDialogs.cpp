// Commands of the main window that open the small shared dialogs.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "genlib/KXP.h"
#include "widgets/DbTree.h"
#include "widgets/SmallDialogs.h"

void TMainForm::CreateDialogCommands()
{
    // "O&bject Properties" is one of the object commands (MainFormObjects.cpp).
    // "&Select All" and "&Unselect All" of an open check-list dialog.
    ConnectCommand(QStringLiteral("miSelectAll"), [] {
        if (TfrmCheckList *list = TfrmCheckList::Current())
            list->SelectAll();
    });
    ConnectCommand(QStringLiteral("miUnselectAll"), [] {
        if (TfrmCheckList *list = TfrmCheckList::Current())
            list->UnselectAll();
    });
}
