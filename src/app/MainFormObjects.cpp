// The main window's object commands: custom fields, custom files, the delete routine
// of views, custom views, reports and linked tables, Delete Invalid Objects, Object
// Properties, the Edit menu and the object tree's popup menu (one list of shared
// commands), copying table and field settings, and sorting the objects.
#include "app/Designer.h"
#include "app/MainMenu.h"
#include "app/ObjectRules.h"
#include "app/SyncController.h"
#include "app/TMainForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/Utils.h"
#include "core/ViewStatements.h"
#include "core/WaitCursor.h"
#include "designer/FieldsGrid.h"
#include "designer/ObjectSelection.h"
#include "designer/TablesGridController.h"
#include "designer/TablesGridModel.h"
#include "formats/BuiltinSettings.h"
#include "genlib/KXP.h"
#include "relations/RelationshipsPanel.h"
#include "widgets/BandedGrid.h"
#include "widgets/DbTree.h"
#include "widgets/SettingForm.h"
#include "widgets/SmallDialogs.h"
#include "widgets/TreeViewUtils.h"
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

namespace {

// Carries out the window's object commands and keeps four things in step: the library's project,
// the ProjectObjects list, the object tree and the designer's grid rows. CreateObjectCommands
// wires the actions and menus, and ObjectTreeState reads the tree for the rules that enable them.
// Handlers that change objects go to the library first, then either let FSync bring the display up
// to date or adjust node, row and list themselves. Deletions work from names copied beforehand,
// because objects and nodes disappear along the way.
QString AskDeleteText(const QString &Name)
{
    return QStringLiteral("Are you sure you want to delete '") + Name + QStringLiteral("'?");
}

// Counts a node's ancestors: a top node gives 0, its child 1, its grandchild 2. An invalid index
// gives -1, so that "no node" can be told from a top node.
int LevelOf(const QModelIndex &Node)
{
    if (!Node.isValid())
        return -1;
    int level = 0;
    for (QModelIndex p = Node.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

// Keeps a widget from painting until the guard leaves scope.
struct TPaintGuard {
    QWidget *W;
    explicit TPaintGuard(QWidget *Widget) : W(Widget)
    {
        if (W)
            W->setUpdatesEnabled(false);
    }
    ~TPaintGuard()
    {
        // Painting is switched on again whatever its state was before, so two guards on one widget
        // must not be nested: the inner one would end the outer one's effect.
        if (W)
            W->setUpdatesEnabled(true);
    }
};

} // namespace

// Needs the actions and FMenu to exist already: a name without an action is left out of the popup
// menu, and without FMenu the Edit menu does not get the tree's rules.
void TMainForm::CreateObjectCommands()
{
    // The tree's popup menu lists the Edit menu's commands in the same order.
    TreeViewPopupMenu = new QMenu(this);
    TreeViewPopupMenu->setObjectName(QStringLiteral("TreeViewPopupMenu"));
    for (const QString &item : TMainMenu::MenuLayout(TMainMenu::mEdit)) {
        if (item == TMainMenu::Separator)
            TreeViewPopupMenu->addSeparator();
        else if (QAction *a = Action(item))
            TreeViewPopupMenu->addAction(a);
    }
    connect(TreeViewPopupMenu, &QMenu::aboutToShow, this, &TMainForm::TreeViewPopupMenuPopup);
    // After the shell's own enabling of the Edit menu, so the tree's rules have the last word.
    if (QMenu *edit = FMenu ? FMenu->Menu(TMainMenu::mEdit) : nullptr)
        connect(edit, &QMenu::aboutToShow, this, &TMainForm::TreeViewPopupMenuPopup);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(50);
    // The timer repeats but serves for one tick: Timer2Timer stops it, so the popup menu opens
    // about 50 ms after it was asked for.
    Timer2->setSingleShot(false);
    connect(Timer2, &QTimer::timeout, this, &TMainForm::Timer2Timer);
    // The view emits customContextMenuRequested only under this policy.
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click on empty space gives an invalid index; the menu opens there too, with the current
    // node left as it is.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { TreeView1NodeContextMenu(TreeView1->indexAt(Pos)); });

    ConnectCommand(QStringLiteral("dxBarBtnAddCustomField"), [this] { dxBarBtnAddCustomFieldClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnEditCustomField"), [this] { dxBarBtnEditCustomFieldClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnDeleteCustomField"), [this] { dxBarBtnDeleteCustomFieldClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnAddFile"), [this] { dxBarBtnAddFileClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnEditFile"), [this] { dxBarBtnEditFileClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnDeleteFile"), [this] { dxBarBtnDeleteFileClick(); });
    // The four commands share one handler, which works out the kind from the object itself and not
    // from the command that called it.
    for (const char *name : {"dxBarBtnDeleteCustomView", "dxBarBtnDeleteReport", "dxBarBtnDeleteView", "dxBarBtnDeleteLinkTable"})
        ConnectCommand(QString::fromLatin1(name), [this] { dxBarBtnDeleteCustomViewClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnDeleteInvalidObjects"), [this] { dxBarBtnDeleteInvalidObjectsClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnProperties"), [this] { dxBarBtnPropertiesClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnCopyTableSettings"), [this] { dxBarBtnCopyTableSettingsClick(); });
    ConnectCommand(QStringLiteral("dxBarBtnCopyFieldSettings"), [this] { dxBarBtnCopyFieldSettingsClick(); });
    // The handler does not update the command states itself, so it is done here, also when the
    // user declined to sort.
    ConnectCommand(QStringLiteral("dxBarBtnSortTables"), [this] {
        dxBarBtnSortTablesClick();
        UpdateCommandStates();
    });
}

// ---- the Edit menu and the tree's popup menu ----------------------------------------------

TObjectTreeState TMainForm::ObjectTreeState() const
{
    // Whatever cannot be determined keeps the default of TObjectTreeState, so the result can be
    // used before a project is open or the tree has a model.
    TObjectTreeState s;
    KXP *app = FContext->GeneratorApp.get();
    s.HasDatabase = app && app->DatabaseCount() > 0;
    const QModelIndex node = TreeView1 && TreeView1->selectionModel() ? TreeView1->selectionModel()->currentIndex() : QModelIndex();
    // A node can be current without being selected; only one that is both counts as the user's
    // choice.
    if (node.isValid() && TreeView1->selectionModel()->isSelected(node)) {
        s.Level = LevelOf(node);
        s.ParentText = node.parent().data(Qt::DisplayRole).toString();
    }
    // The current field matters only while a field node is selected. It is a custom field when its
    // FldSQL holds more than blanks.
    if (s.Level == DbTree::Field && FCurrent)
        if (const KXPField *f = FCurrent->GetCurrentField())
            s.CurrentFieldIsCustom = !f->FldSQL().trimmed().isEmpty();
    s.CanShowObjectProperties = FDbTree && FDbTree->CanShowObjectProperties();
    // Any object node, in tree order, with an error image or drawn disabled.
    if (const QAbstractItemModel *m = TreeView1 ? TreeView1->model() : nullptr) {
        // The invalid index stands for the model's invisible root, so the walk begins with the top
        // nodes. Parents are taken from the front and added at the back, which visits the tree
        // level by level, and both loops end at the first hit.
        QList<QModelIndex> pending{QModelIndex()};
        while (!pending.isEmpty() && !s.HasInvalidNode) {
            const QModelIndex parent = pending.takeFirst();
            for (int r = 0; r < m->rowCount(parent) && !s.HasInvalidNode; ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                if (ObjectRules::IsInvalidNodeImage(i.data(DbTree::ImageRole).toInt()) || i.data(DbTree::DrawDisabledRole).toBool())
                    s.HasInvalidNode = true;
                else if (LevelOf(i) < DbTree::Object)   // field nodes carry neither
                    pending << i;
            }
        }
    }
    return s;
}

// Runs just before the popup menu or the Edit menu shows, so the states are those of that moment.
// The tree and shell states are read once for all commands, as reading the tree may mean walking
// it; a command is enabled only when all three tests agree.
void TMainForm::TreeViewPopupMenuPopup()
{
    const TObjectTreeState tree = ObjectTreeState();
    const TShellState shell = ShellState();
    for (const QString &name : ObjectRules::EditCommandNames())
        if (QAction *a = Action(name))
            a->setEnabled(IsCommandAvailable(name) && ShellRules::IsCommandEnabled(name, shell)
                          && ObjectRules::IsEditCommandEnabled(name, tree));
}

// Returns true when the menu is on its way, and false when the clicked object node names something
// the database does not have; then no menu opens.
bool TMainForm::TreeView1NodeContextMenu(const QModelIndex &Node)
{
    if (Node.isValid()) {
        // The commands and their enabling rules work on the tree's current node, so the clicked
        // node has to become current before the menu opens.
        TreeView1->setCurrentIndex(Node);
        if (LevelOf(Node) == DbTree::Object) {
            const QString name = Node.data(Qt::DisplayRole).toString();
            const KXPTable *current = FCurrent ? FCurrent->GetCurrentTable() : nullptr;
            // The database is asked only when the current table is not the clicked one.
            if (!current || current->TblName() != name) {
                KXP *app = FContext->GeneratorApp.get();
                if (!app || !app->Database() || !app->Database()->Table(name))
                    return false;
            }
        }
    }
    // Starting a running timer restarts it, so two quick requests lead to one menu.
    Timer2->start();
    return true;
}

void TMainForm::Timer2Timer()
{
    // Without the stop the menu would be popped up again every 50 ms.
    Timer2->stop();
    // The menu opens where the pointer is when the timer fires, not where the click was. Its
    // aboutToShow signal sets the enabled states first.
    TreeViewPopupMenu->popup(QCursor::pos());
}

// ---- custom fields -------------------------------------------------------------------------

namespace {

// Loads the row definition that both custom field commands share. The callers reach rows such as
// FldName by name, so this has to run before they fill or read them.
void PrepareCustomFieldForm(TfrmSetting &Form, const QString &Caption)
{
    Form.setWindowTitle(Caption);
    Form.Help = QStringLiteral("customfields.htm");
    Form.LoadFromFile(BuiltinSettings::CustomFieldDefinition(), false);
    Form.resize(600, 250);
    Form.Grid()->SetHeaderWidth(150);
}

// Wraps the library's add or update as the callback the form takes, and hands back the project's
// LastError when it fails. The callback refers to App without owning it, so it must not outlive
// the library; both callers keep it in a form on their own stack.
TfrmSetting::TCustomFieldOp LibraryOp(KXP &App, bool Add)
{
    return [&App, Add](const QString &Table, const QString &Field, const QString &Expression, QString &Error) {
        const bool ok = Add ? App.AddCustomField(Table, Field, Expression) : App.UpdateCustomField(Table, Field, Expression);
        if (!ok)
            Error = App.Project()->LastError;
        return ok;
    };
}

} // namespace

void TMainForm::dxBarBtnAddCustomFieldClick()
{
    KXP *app = FContext->GeneratorApp.get();
    KXPTable *table = FCurrent->GetCurrentTable();
    if (!app || !table)
        return;
    TfrmSetting form(*FContext);
    PrepareCustomFieldForm(form, QStringLiteral("Add Custom Field"));
    form.AddCustomField = LibraryOp(*app, true);
    if (!form.Execute())
        return;
    // The form reports only that it was accepted. Finding the trimmed name among the table's
    // fields shows that the field exists, and only then is there an object to take the caption.
    KXPField *field = table->Fields()->Item(form.Grid()->Text(QStringLiteral("FldName")).trimmed());
    if (!field)
        return;
    field->setFldCaption(form.Grid()->Text(QStringLiteral("FldCaption")).trimmed());
    // The object's field nodes, row and grids follow the library.
    FSync->dxBarBtnSyncTableClick(false);
}

void TMainForm::dxBarBtnEditCustomFieldClick()
{
    // All three are needed: the library, the table for the lookup at the end, and the field whose
    // values fill the form.
    KXP *app = FContext->GeneratorApp.get();
    KXPTable *table = FCurrent->GetCurrentTable();
    KXPField *field = FCurrent->GetCurrentField();
    if (!app || !table || !field)
        return;
    TfrmSetting form(*FContext);
    PrepareCustomFieldForm(form, QStringLiteral("Edit Custom Field"));
    form.UpdateCustomField = LibraryOp(*app, false);
    TPropertyGrid *grid = form.Grid();
    if (TPropRow *name = grid->Row(QStringLiteral("FldName"))) {
        grid->SetValue(name, field->FldName());
        // The update callback passes table, field name and expression and has no place for a new
        // name, so the name is shown but cannot be edited.
        grid->SetReadOnly(name, true);
    }
    if (TPropRow *sql = grid->Row(QStringLiteral("FldSQL")))
        grid->SetValue(sql, field->FldSQL());
    // The caption is edited in the fields grid.
    if (TPropRow *caption = grid->Row(QStringLiteral("FldCaption"))) {
        grid->SetValue(caption, field->FldCaption());
        grid->SetRowVisible(caption, false);
    }
    if (!form.Execute())
        return;
    // The table is synchronised only if the field can still be found under its name.
    if (!table->Fields()->Item(grid->Text(QStringLiteral("FldName")).trimmed()))
        return;
    FSync->dxBarBtnSyncTableClick(false);
}

void TMainForm::dxBarBtnEditACustomFieldClick()
{
    dxBarBtnEditCustomFieldClick();
}

void TMainForm::dxBarBtnDeleteCustomFieldClick()
{
    KXP *app = FContext->GeneratorApp.get();
    const QModelIndex node = TreeView1->currentIndex();
    // Only a field node will do: its text is the field's name and its parent's text is the
    // table's. The level test also covers a tree without a current node, where LevelOf gives -1.
    if (!app || LevelOf(node) != DbTree::Field)
        return;
    app->DeleteCustomField(node.parent().data(Qt::DisplayRole).toString(), node.data(Qt::DisplayRole).toString());
    FSync->dxBarBtnSyncTableClick(false);
}

void TMainForm::dxBarBtnDeleteCustomFieldsClick()
{
    KXP *app = FContext->GeneratorApp.get();
    const KXPTable *table = FCurrent->GetCurrentTable();
    if (!app || !table)
        return;
    if (FContext->Dialogs().MessageDlg(QStringLiteral("Delete selected Custom Field(s)?"), TMsgDlgType::mtConfirmation, mbOKCancel)
        != mrOk)
        return;
    // Table and field names are copied out before the first deletion, so the loop below does not
    // depend on the current table, the grid's rows or its selection staying as they are.
    const QString tableName = table->TblName();
    TFieldsGridController *fields = FDesigner->Fields();
    QStringList names;
    if (QItemSelectionModel *sel = fields->Grid() ? fields->Grid()->selectionModel() : nullptr)
        for (const QModelIndex &i : sel->selectedRows())
            if (const TGridRow *row = fields->Model()->RowOf(i))
                names << fields->Model()->Cell(row, fields->Model()->Col(colFieldName));
    // All deletions come first and one synchronisation follows, instead of one for each field.
    for (const QString &name : std::as_const(names))
        app->DeleteCustomField(tableName, name);
    FSync->dxBarBtnSyncTableClick(false);
}

// ---- custom files --------------------------------------------------------------------------

namespace {

void PrepareCustomFileForm(TfrmSetting &Form, int Tag)
{
    Form.setWindowTitle(QStringLiteral("Custom File"));
    Form.Help = QStringLiteral("customfiles.htm");
    // The add command passes 0 here and the edit command 1.
    Form.Tag = Tag;
    Form.LoadFromFile(BuiltinSettings::CustomFileDefinition(), false);
    Form.resize(600, 250);
    Form.Grid()->SetHeaderWidth(250);
}

// Reads the row with TextToBool, the counterpart of the BoolToText with which the edit command
// fills it.
bool IncludeFilesRow(const TfrmSetting &Form)
{
    return TextToBool(Form.Grid()->Text(QStringLiteral("IncludeFiles")));
}

} // namespace

void TMainForm::dxBarBtnAddFileClick()
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !app->Database())
        return;
    TfrmSetting form(*FContext);
    PrepareCustomFileForm(form, 0);
    if (!form.Execute())
        return;
    const QString name = form.Grid()->Text(QStringLiteral("FileName")).trimmed();
    // A custom file is kept in the library as a report; the report type "custom", set below, tells
    // it from the others.
    KXPTable *file = app->AddReport(name, QString());
    if (!file) {
        FContext->Dialogs().ShowError(app->Project()->LastError);
        return;
    }
    // The properties are set before AddTableNode, so that the tree node is made from the finished
    // object.
    file->setTblReportType(QStringLiteral("custom"));
    file->setTblCaption(form.Grid()->Text(QStringLiteral("Caption")).trimmed());
    file->setTblIncludeFiles(IncludeFilesRow(form));
    FDbTree->AddTableNode(file);
    TTablesGridController *tables = FDesigner->Tables();
    tables->SaveTableOrder();
    if (const QModelIndex root = TreeView1->model()->index(0, 0); root.isValid()) {
        // The search for the new file starts at its own group node, so a node of the same name in
        // another group is not met.
        const QModelIndex group = FindTreeNode(TreeView1->model(), root, DbTree::CustomFiles);
        if (group.isValid())
            FindTreeNode(TreeView1, group, name, true);
    }
    // The group is opened so that the new row can be seen in the grid.
    if (TGridRow *group = tables->Model()->GroupRow(DbTree::CustomFiles))
        tables->Grid()->expand(tables->Model()->IndexOf(group));
    tables->SetupTableGridColumns();
    UpdateCommandStates();
}

void TMainForm::dxBarBtnEditFileClick()
{
    KXP *app = FContext->GeneratorApp.get();
    KXPTable *cur = FCurrent->GetCurrentTable();
    if (!app || !app->Database() || !cur)
        return;
    // Copied because the library may rename the object below, while the old name is still needed
    // for the node, the row and the list.
    const QString oldName = cur->TblName();
    TBookmarkGuard bookmark(*FCurrent);
    TfrmSetting form(*FContext);
    PrepareCustomFileForm(form, 1);
    TPropertyGrid *grid = form.Grid();
    grid->SetValue(grid->Row(QStringLiteral("FileName")), oldName);
    grid->SetValue(grid->Row(QStringLiteral("Caption")), cur->TblCaption());
    grid->SetValue(grid->Row(QStringLiteral("IncludeFiles")), BoolToText(cur->TblIncludeFiles()));
    if (!form.Execute())
        return;
    // Node and row are looked up while both still carry the old name, and the pointers then serve
    // the rename. Either can be null, which the steps below allow for.
    QStandardItem *node = FDbTree->Model()->ObjectItem(DbTree::CustomFiles, oldName);
    TTablesGridModel *rows = FDesigner->Tables()->Model();
    TGridRow *row = rows->FindObjectRow(oldName, DbTree::CustomFiles);
    const QString newName = grid->Text(QStringLiteral("FileName")).trimmed();
    // Caption and include flag are stored before the rename is tried, so they are kept even when
    // the library refuses the new name.
    cur->setTblCaption(grid->Text(QStringLiteral("Caption")).trimmed());
    cur->setTblIncludeFiles(IncludeFilesRow(form));
    // Holds the name the library really uses. Changing "a.htm" to "b.htm" ends with "b.htm" when
    // RenameTable succeeds and with "a.htm" when it fails, and the calls after the rename work
    // with that name.
    QString name = oldName;
    if (newName != oldName) {
        // Only a rename the library made moves the node, the row and the list.
        if (!app->Project()->RenameTable(oldName, newName)) {
            FContext->Dialogs().ShowError(app->Project()->LastError);
        } else {
            name = newName;
            FContext->ProjectObjects.Rename(oldName, newName);
            if (node)
                node->setText(newName);
            if (row)
                rows->SetCell(row, 0, newName);
        }
    }
    app->SynchronizeReport(name);
    // Fetched by the name now in force, after the synchronisation, so the node is loaded from the
    // object as it stands at the end.
    KXPTable *file = app->Database()->Table(name);
    FDbTree->LoadTableNode(file, node);
    // The selection routine is called directly: the edited node is often the current one already,
    // and selecting it once more would not refresh the panels.
    if (node)
        FDesigner->Selection()->TreeView1Change(node->index());
}

void TMainForm::dxBarBtnDeleteFileClick()
{
    KXP *app = FContext->GeneratorApp.get();
    const QModelIndex node = TreeView1->currentIndex();
    if (!app || !app->Database() || LevelOf(node) != DbTree::Object)
        return;
    const QString name = node.data(Qt::DisplayRole).toString();
    // Any answer but Yes, closing the box included, leaves everything as it is.
    if (FContext->Dialogs().MessageDlg(AskDeleteText(name), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    app->Project()->RemoveTable(name);
    FContext->ProjectObjects.Remove(name);
    TTablesGridModel *rows = FDesigner->Tables()->Model();
    if (TGridRow *row = rows->FindObjectRow(name, DbTree::CustomFiles)) {
        rows->RemoveRow(row);
        // A group's tick depends on its rows, so it is worked out again once one has gone.
        rows->UpdateAllGroupCheckStates();
    }
    // The index was taken at the start and is not a persistent one, so no step before this may add
    // or remove tree nodes.
    TreeView1->model()->removeRow(node.row(), node.parent());
    UpdateStatusBar(false);
    // Saved after the row is gone, so that the stored order no longer counts the file.
    FDesigner->Tables()->SaveTableOrder();
    FDesigner->Tables()->SetupTableGridColumns();
    UpdateCommandStates();
}

// ---- deletion, invalid objects, properties -------------------------------------------------

namespace {

// The project's list of objects holds one entry for names that differ in letter case
// only (a case-sensitive database's view "Sales" beside its table "sales"). The
// entry goes with the object removed under Name when it is that object's; an entry
// of another letter case belongs to the twin that stays. When the entry goes and a
// twin is left, the twin takes it.
void ForgetObjectName(TProjectObjects &Objects, const KXPDatabase &Db, const QString &Name)
{
    // The caller must have removed the object from the project already. Otherwise the lookup by
    // name below would find that same object and put its entry straight back.
    const int i = Objects.IndexOf(Name);
    // Take table "sales" and view "Sales" with one entry, "Sales". Removing the view drops the
    // entry, then the lookup finds "sales" and adds it. Removing the table finds the entry too,
    // but its letter case differs, so it stays with the view.
    if (i < 0 || Objects.Name(i) != Name)
        return;
    Objects.Remove(Name);
    // The database finds a name in any letter case: what it finds now is the twin.
    if (const KXPTable *twin = Db.Table(Name))
        Objects.Add(twin->TblName(), ObjectNodeInfo(*twin).Kind);
}

// Every relationship that names Name, from the last to the first.
void DeleteRelationshipsNaming(KXPProject &Project, const QString &Name)
{
    // The names are copied first, because each deletion changes the project's own numbering.
    QList<QPair<QString, QString>> pairs;
    for (int i = 1; i <= Project.RelationshipCount(); ++i) {
        const KXPRelationship *r = Project.GetRelationshipByIndex(i);
        pairs << qMakePair(r->MasterTable(), r->DetailTable());
    }
    // The rule returns positions counted from 1, as the project counts, while the list counts from
    // 0. With the pairs A-B, C-D and B-E and the name B it yields 3 and then 1, which are read as
    // at(2) and at(0).
    for (int i : ObjectRules::RelationshipsToDelete(pairs, Name))
        Project.DeleteRelationship(pairs.at(i - 1).first, pairs.at(i - 1).second);
}

} // namespace

// Deletes a view, custom view, report or linked table. The order matters: the database's view, the
// library's object, the list entry, the grid row, the tree node and the relationships, and only
// then the panels and command states that read from them.
void TMainForm::dxBarBtnDeleteCustomViewClick()
{
    KXP *app = FContext->GeneratorApp.get();
    const QModelIndex node = TreeView1->currentIndex();
    if (!app || !app->Database() || LevelOf(node) != DbTree::Object)
        return;
    const QString name = node.data(Qt::DisplayRole).toString();
    if (FContext->Dialogs().MessageDlg(AskDeleteText(name), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
        return;
    // A view goes from the database first; when that fails nothing changes.
    if (node.parent().data(Qt::DisplayRole).toString() == DbTree::Views) {
        // DoView gets a copy of its own, so name keeps the node's text for the steps that follow,
        // whatever happens to the argument.
        QString viewName = name, sql;
        if (!DoView(*app, QStringLiteral("DROP"), viewName, sql))
            return;
    }
    // The kind is the object's own: the list's entry may be a twin's of another letter case.
    const KXPTable *object = app->Database()->Tables()->ExactItem(name);
    // Settled before RemoveTable, after which the object pointer must not be used. The list's
    // entry decides only when the database has no object of exactly this name, and okNone remains
    // when neither knows it.
    const TObjectKind kind = object                                      ? ObjectNodeInfo(*object).Kind
                             : FContext->ProjectObjects.Contains(name) ? FContext->ProjectObjects.Kind(name)
                                                                       : okNone;
    app->Project()->RemoveTable(name);
    ForgetObjectName(FContext->ProjectObjects, *app->Database(), name);
    const QString group = ObjectRules::GroupOfKind(kind);
    TTablesGridModel *rows = FDesigner->Tables()->Model();
    // A kind without a group has no row to look for.
    if (!group.isEmpty())
        if (TGridRow *row = rows->FindObjectRow(name, group)) {
            rows->RemoveRow(row);
            rows->UpdateAllGroupCheckStates();
        }
    TreeView1->model()->removeRow(node.row(), node.parent());
    DeleteRelationshipsNaming(*app->Project(), name);
    // The Master/Detail grid showed the removed object's relationships: they are gone.
    if (FRelationsPanel)
        FRelationsPanel->LoadRelationships();
    // Reports built on the removed object now lack their source, so their errors and node images
    // are renewed when the kind calls for it.
    if (ObjectRules::RefreshesReportImages(kind))
        RefreshReportSourceImages();
    UpdateStatusBar(false);
    FDesigner->Tables()->SaveTableOrder();
    FDesigner->Tables()->SetupTableGridColumns();
    UpdateCommandStates();
}

// Works in two passes: the first notes every object that has an error text, the second asks about
// each and deletes it. Deleting during the first pass would shift the positions TableAt counts by
// and skip objects.
void TMainForm::dxBarBtnDeleteInvalidObjectsClick()
{
    KXP *app = FContext->GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    if (!db)
        return;
    // Holds copies of all that the second pass needs, since the object itself is gone after
    // RemoveTable.
    struct TNoted {
        QString Name;
        TObjectKind Kind;
        QString Group;
    };
    QList<TNoted> noted;
    {
        TBookmarkGuard bookmark(*FCurrent);
        // Tables are counted from 1, so the last position is TableCount itself.
        for (int i = 1; i <= db->TableCount(); ++i) {
            const KXPTable *t = db->TableAt(i);
            if (t && !t->TblError().isEmpty())
                noted << TNoted{t->TblName(), ObjectRules::GetObjectKindCode(t->TblType()), ObjectNodeInfo(*t).Group};
        }
    }
    if (noted.isEmpty())
        return;
    TTablesGridModel *rows = FDesigner->Tables()->Model();
    TDbTreeModel *tree = FDbTree->Model();
    bool refreshImages = false;
    {
        // Stays in force across the questions, so the tree repaints once at the end of the block
        // and not after each deletion.
        TPaintGuard paint(TreeView1);
        for (const TNoted &o : std::as_const(noted)) {
            // Declining keeps this object only; the loop goes on to the next.
            if (FContext->Dialogs().MessageDlg(AskDeleteText(o.Name), TMsgDlgType::mtConfirmation, mbYesNo) != mrYes)
                continue;
            app->Project()->RemoveTable(o.Name);
            ForgetObjectName(FContext->ProjectObjects, *db, o.Name);
            // Every kind loses its row and node, looked up afresh for each object.
            if (!o.Group.isEmpty()) {
                if (TGridRow *row = rows->FindObjectRow(o.Name, o.Group))
                    rows->RemoveRow(row);
                // Object nodes sit below a group node, so the item has a parent whose index the
                // model needs to remove the row.
                if (QStandardItem *item = tree->ObjectItem(o.Group, o.Name))
                    tree->removeRow(item->row(), item->parent()->index());
            }
            DeleteRelationshipsNaming(*app->Project(), o.Name);
            refreshImages = refreshImages || ObjectRules::RefreshesReportImages(o.Kind);
            if (ObjectRules::RefreshesReportImages(o.Kind))
                RefreshReportSourceImages();
        }
        // Once after the loop is enough, because the ticks depend only on the rows that are left.
        rows->UpdateAllGroupCheckStates();
        FDesigner->Tables()->SetupTableGridColumns();
    }
    FDesigner->Tables()->SaveTableOrder();
    if (FRelationsPanel)
        FRelationsPanel->LoadRelationships();
    UpdateStatusBar(false);
    UpdateCommandStates();
}

// Gathers a definition and an error text according to the object's kind and shows them in a
// dialog. It changes nothing in the project.
void TMainForm::dxBarBtnPropertiesClick()
{
    KXP *app = FContext->GeneratorApp.get();
    KXPTable *table = FCurrent ? FCurrent->GetCurrentTable() : nullptr;
    if (!app || !table || !FDbTree || !FDbTree->CanShowObjectProperties())
        return;
    QString sql, error;
    switch (table->Kind()) {
    // A view's statement is not read from the object but fetched through DoView. If that fails, no
    // dialog opens.
    case KXPTableKind::View: {
        QString name = table->TblName();
        if (!DoView(*app, QStringLiteral("SHOW"), name, sql))
            return;
        break;
    }
    case KXPTableKind::CustomView:
        // A custom view carries its statement in the project, so no call that can fail is needed,
        // and its error is shown beside it.
        sql = table->TblCustomViewSql();
        error = table->TblError();
        break;
    case KXPTableKind::Report:
    case KXPTableKind::LinkTable:
        error = table->TblError();
        break;
    // Other kinds have neither text, and the dialog opens with both empty.
    default:
        break;
    }
    TfrmProperties form(*FContext);
    form.SQL = sql;
    form.Error = error;
    form.Execute();
}

// ---- copy settings, sort -------------------------------------------------------------------

// The dialog of both copy commands: the loaded objects offered (custom files too when
// asked), then the chosen source and target; true on OK.
bool TMainForm::ExecuteCopySettingsForm(TfrmSetting &Form, const QString &Caption, const QString &Help, bool IncludeCustomFiles,
                                        QString &Source, QString &Target)
{
    Form.setWindowTitle(Caption);
    Form.Help = Help;
    Form.setSizeGripEnabled(false);
    // An empty item comes first, so that a table can be left unchosen. LoadedTables returns one
    // name per line: "a", "b" and a closing line break give the items "", "a" and "b", since empty
    // parts are skipped.
    Form.SetTableItems(QStringList{QString()} + LoadedTables(IncludeCustomFiles).split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    if (!Form.Execute())
        return false;
    // Source and Target are written only after OK, and a missing row gives an empty name.
    Source = Form.rSourceTable ? Form.rSourceTable->Text() : QString();
    Target = Form.rTargetTable ? Form.rTargetTable->Text() : QString();
    return true;
}

namespace {

// Selects the object's node (Refresh gets it first, maybe invalid). Selecting the
// node that is selected already changes nothing, so the panels would keep showing
// the settings from before a change: then the selection runs again.
void ShowObjectAgain(TMainForm &Form, KXPTable *Table, const std::function<void(const QModelIndex &)> &Refresh)
{
    // Noted before FindObjectNode, which makes the node current and would hide whether it was so
    // already. The index is persistent so that it follows its node if rows move.
    const QPersistentModelIndex before = Form.TreeView1->currentIndex();
    const QModelIndex node = Form.DbTree()->FindObjectNode(Table, true);
    const bool wasCurrent = node.isValid() && node == before;
    // Refresh runs before any repeated selection, so that the panels read the node as it is after
    // the change.
    if (Refresh)
        Refresh(node);
    // If the node was not current, selecting it has loaded the panels already and a second run
    // would be wasted. The second test covers a Refresh that moved the selection elsewhere.
    if (wasCurrent && Form.TreeView1->currentIndex() == node)
        Form.Designer()->Selection()->TreeView1Change(node);
}

} // namespace

void TMainForm::dxBarBtnCopyTableSettingsClick()
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !app->Database())
        return;
    TfrmSetting form(*FContext);
    QString source, target;
    if (!ExecuteCopySettingsForm(form, QStringLiteral("Copy Table Settings"), QStringLiteral("tools.htm#copyt"), true, source,
                                 target))
        return;
    // Declared outside the block so that the error is shown only after the wait cursor and the
    // paint guard have ended.
    bool ok = false;
    {
        TWaitCursor wait;
        TPaintGuard paint(TreeView1);
        ok = app->CopyTableSettings(source, target);
        if (ok) {
            KXPTable *t = app->Database()->Table(target);
            // The callback uses t by reference, which holds because ShowObjectAgain calls it
            // before returning. An invalid node becomes a null item.
            ShowObjectAgain(*this, t, [&](const QModelIndex &Node) { FDbTree->LoadTableNode(t, FDbTree->Model()->itemFromIndex(Node)); });
        }
    }
    if (!ok)
        FContext->Dialogs().ShowError(app->Project()->LastError);
}

void TMainForm::dxBarBtnCopyFieldSettingsClick()
{
    KXP *app = FContext->GeneratorApp.get();
    if (!app || !app->Database())
        return;
    TfrmSetting form(*FContext);
    QString source, target;
    if (!ExecuteCopySettingsForm(form, QStringLiteral("Copy Field Settings"), QStringLiteral("tools.htm#copy"), false, source,
                                 target))
        return;
    QList<ObjectRules::TFieldCopy> rows;
    if (form.rTargetTable)
        for (int i = 0; i < form.rTargetTable->ChildCount(); ++i) {
            // Each child row stands for one pair of fields, named by its caption and its text;
            // FieldCopies turns the rows into the list of copies to make.
            const TPropRow *r = form.rTargetTable->Child(i);
            rows << ObjectRules::TFieldCopy{r->Caption, r->Text()};
        }
    {
        TWaitCursor wait;
        for (const ObjectRules::TFieldCopy &c : ObjectRules::FieldCopies(rows))
            app->CopyFieldSettings(source, c.SourceField, target, c.TargetField);
    }
    // The panels are reloaded only while the fields page is in front. The empty callback leaves
    // the tree node as it is, so only the selection is run again.
    if (pcMain->currentWidget() == tsGrids && PageControl1->currentWidget() == TabFields)
        ShowObjectAgain(*this, app->Database()->Table(target), {});
}

void TMainForm::dxBarBtnSortTablesClick()
{
    KXP *app = FContext->GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    if (!db)
        return;
    // Only Yes sorts; No and closing the box leave the order as it is.
    if (FContext->Dialogs().MessageDlg(
            QStringLiteral("Are you sure you want to sort the tables alphabetically? Existing display order of tables will be lost.\r\n"
                           "Fields and menu items will NOT be affected. This action cannot be undone."),
            TMsgDlgType::mtConfirmation, mbYesNo)
        != mrYes)
        return;
    {
        // The guard covers the renumbering and sorting only; its block closes before the tree is
        // filled anew.
        TBookmarkGuard bookmark(*FCurrent);
        // By position: names that differ in letter case only stay apart.
        QList<KXPTable *> objects;
        for (int i = 1; i <= db->TableCount(); ++i)
            objects << db->TableAt(i);
        QList<KXPTable *> inOrder;
        // The result holds positions counted from 0 in the list of names, which must run in the
        // same order as TableAt. The names "b", "c", "a" give 2, 0, 1, so the objects line up as
        // a, b, c.
        for (int i : ObjectRules::SortedObjectOrder(db->Tables()->Names()))
            inOrder << objects.at(i);
        // The order numbers start at 1 and have no gaps or repeats, so the sort below has no ties
        // to settle.
        for (int i = 0; i < inOrder.size(); ++i)
            inOrder.at(i)->setTblOrder(i + 1);
        // The collection follows the numbers, so every list shows the new order.
        db->Tables()->Sort([](const KXPTable &A, const KXPTable &B) { return A.TblOrder() < B.TblOrder(); });
    }
    FDbTree->BrowseData();
    // The tree has just been filled again, so a node is selected anew, starting from the first.
    FDbTree->SelectFirstNode();
}

void TMainForm::RefreshReportSourceImages()
{
    // Reports whose source object is gone carry that as their error, and lose it when it is back.
    if (KXP *app = FContext->GeneratorApp.get(); app && app->Database())
        app->RefreshReportSourceErrors();
    // Comes second because the images follow the errors just renewed; it runs without an open
    // database too.
    RefreshReportNodeImages();
}
