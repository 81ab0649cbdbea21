// Commands of the main window that open the small shared dialogs.
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "genlib/KXP.h"
#include "widgets/DbTree.h"
#include "widgets/SmallDialogs.h"

void TMainForm::CreateDialogCommands()
{
    // "O&bject Properties": the variables, SQL and error text of the current object.
    ConnectCommand(QStringLiteral("dxBarBtnProperties"), [this] {
        KXPTable *table = FCurrent ? FCurrent->GetCurrentTable() : nullptr;
        if (!table || (FDbTree && !FDbTree->CanShowObjectProperties()))
            return;
        TfrmProperties form(*FContext, this);
        QString sql = table->GetPropertyValue(QStringLiteral("TblCustomViewSql")).toString();
        if (sql.isEmpty())
            sql = table->GetPropertyValue(QStringLiteral("TblViewSql")).toString();
        form.SQL = sql;
        form.Error = table->GetPropertyValue(QStringLiteral("TblError")).toString();
        form.Execute();
    });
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
