/*
 * Loads the project's menu into a local table, lets the form edit that table, and writes it back
 * after OK. Cancel, a missing generator or database, and a failed save return false.
 */
#include "menus/MenuEditor.h"
#include "menus/DbTreeForm.h"
#include "menus/MenuTable.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"

bool dxBarBtnMenuEditorClick(TAppContext &Context, TMenuEditorHost &Host, QWidget *Parent)
{
    KXP *lib = Context.GeneratorApp.get();
    if (!lib || lib->DatabaseCount() < 1)
        return false;
    KXPProject *project = lib->Project();
    TMenuTable table;
    {
        TWaitCursor wait;
        table.LoadMenuItems(*project);
    }
    const QStringList problems = table.ParentProblems();
    if (!problems.isEmpty())
        Context.Dialogs().MessageDlg(problems.join(QStringLiteral("\r\n")), TMsgDlgType::mtWarning, mbOK);
    TfrmDbTree form(table, Context, Parent);
    form.Host = &Host;
    if (!form.Execute())
        return false;
    QString error;
    {
        // The block ends the wait cursor before the error message opens.
        TWaitCursor wait;
        if (table.SaveMenuItems(*project, &error))
            return true;
    }
    Context.Dialogs().ShowError(error);
    return false;
}
