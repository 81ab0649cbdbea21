// Linked tables: tables of further databases the project uses as its own
// objects ("Add Linked Tables").
#include "app/Designer.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/WaitCursor.h"
#include "database/LinkTableForm.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "widgets/DbTree.h"
#include <QComboBox>

QStringList TMainForm::DatabaseTypeItems() const
{
    QStringList items;
    for (int i = 0; i < cbDbType->count(); ++i)
        items << cbDbType->itemText(i);
    return items;
}

void TMainForm::dxBarBtnAddLinkTableClick()
{
    KXP *lib = FContext->GeneratorApp.get();
    if (!lib || !lib->Database())
        return;
    TfrmLinkTable form(*FContext, DatabaseTypeItems(), this);
    if (OnLinkTableDialog)
        OnLinkTableDialog(form);
    QStringList added;
    if (form.Execute()) {
        const KXPDatabase *db = form.SelectedDatabase();
        const QString id = db ? db->Id() : QString();
        TWaitCursor wait;
        for (const TLinkRow &row : form.Rows()) {
            if (!row.Ticked)
                continue;
            // The name as the dialog checked it: blanks at either end are no part of it.
            const QString name = row.LinkName.trimmed();
            if (!lib->AddLinkTable(id, row.Table, name)) {
                FContext->Dialogs().ShowError(lib->LastError);
                continue;
            }
            added << name;
        }
    }
    if (form.Synchronized || !added.isEmpty())
        FDbTree->BrowseData();
    for (const QString &name : added) {
        const KXPTable *table = lib->Database() ? lib->Database()->Table(name) : nullptr;
        if (!table)
            continue;
        // Selected as a click would select it: the grids and panels show the new
        // linked table, not the object that was current before.
        FDbTree->FindObjectNode(table, true);
        if (FDesigner && FDesigner->Tables())
            if (TGridRow *group = FDesigner->Tables()->Model()->GroupRow(QStringLiteral("Linked Tables")))
                FDesigner->Tables()->Grid()->expand(FDesigner->Tables()->Model()->IndexOf(group));
        break;
    }
    TreeView1->viewport()->update();
}

void TMainForm::CreateLinkTableCommands()
{
    ConnectCommand(QStringLiteral("dxBarBtnAddLinkTable"), [this] { dxBarBtnAddLinkTableClick(); });
}
