/*
 * Connects the object tree to the rest of the designer: a move in the tree first passes a guarded
 * selection model, which may refuse it, and then selects the object and fills the option and field
 * views. The tree's busy flag and tag live in the shared designer state, so a move that arrives
 * while an object is being shown can be turned down. The generate state travels separately, as a
 * number on the node that the delegate draws as a check box. Mouse and key events caught by the
 * controller's event filter change that number and write the flag to the table, its inspector and
 * the tables grid. The tree needs its model before the guard can be attached, and the guard again
 * after each change of model.
 */
#include "designer/ObjectSelection.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "designer/DesignerRules.h"
#include "designer/FieldsGrid.h"
#include "designer/TablesGridController.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "core/DialogService.h"
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTreeView>

// ---- guarded selection model ---------------------------------------------------

void TGuardedSelectionModel::setCurrentIndex(const QModelIndex &Index, QItemSelectionModel::SelectionFlags Command)
{
    // An invalid index, which clears the current node, passes unasked, as does a move to the node
    // that is already current. A refusal returns before the base class runs, so neither the
    // selection nor the current node moves and currentChanged is not emitted.
    if (Changing && Index.isValid() && Index != currentIndex() && !Changing(Index))
        return;
    QItemSelectionModel::setCurrentIndex(Index, Command);
}

// Needed beside setCurrentIndex because a view can also select without moving the current node.
// The base setCurrentIndex calls select before it stores the new current index, so one move can
// ask Changing twice; the callback must bear being repeated.
void TGuardedSelectionModel::select(const QItemSelection &Selection, QItemSelectionModel::SelectionFlags Command)
{
    // Clearing or deselecting needs no permission; just a command that adds nodes is checked.
    if (Changing && (Command & QItemSelectionModel::Select) && !Selection.isEmpty()) {
        // The first node stands for the whole selection.
        const QModelIndex first = Selection.first().topLeft();
        if (first.isValid() && first != currentIndex() && !isSelected(first) && !Changing(first))
            return;
    }
    QItemSelectionModel::select(Selection, Command);
}

// ---- state icon delegate -------------------------------------------------------

namespace {
// A node without the role gives -1, so callers can test for "has a box" with > 0.
int StateOf(const QModelIndex &I)
{
    const QVariant v = I.data(TObjectSelectionController::StateImageRole);
    return v.isValid() ? v.toInt() : -1;
}
}

void TStateIconDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QStyleOptionViewItem opt = Option;
    const int state = StateOf(Index);
    // 4 and 5 are the hovered forms of 1 and 2. The style's mouse-over look is forced on a copy of
    // the option, as the state comes from the model and not from the view.
    if (state == 4 || state == 5)
        opt.state |= QStyle::State_MouseOver;
    QStyledItemDelegate::paint(Painter, opt, Index);
}

bool TStateIconDelegate::editorEvent(QEvent *Event, QAbstractItemModel *Model, const QStyleOptionViewItem &Option,
                                     const QModelIndex &Index)
{
    // The view never flips the box itself: a click on it is a command.
    const auto t = Event->type();
    // Returning before the base class keeps it from flipping the check-state role on its own,
    // which would part the box from the table's flag. Mouse events are reported as handled; a key
    // press is reported as unhandled, so the view can go on with it.
    if ((t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick || t == QEvent::KeyPress) && StateOf(Index) > 0)
        return t != QEvent::KeyPress;
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}

// Rebuilds the option the view would paint with and asks the style where the check box falls, so
// that the clickable area follows the drawn one.
QRect TStateIconDelegate::StateIconRect(const QTreeView *Tree, const QModelIndex &Index) const
{
    if (!Tree || StateOf(Index) <= 0)
        return {};
    QStyleOptionViewItem opt;
    opt.initFrom(Tree);
    opt.rect = Tree->visualRect(Index);
    opt.font = Tree->font();
    opt.fontMetrics = Tree->fontMetrics();
    opt.decorationSize = Tree->iconSize().isValid() ? Tree->iconSize() : QSize(16, 16);
    opt.widget = Tree;
    // Reads the check state from the model, and with it whether the item has a check box to lay
    // out. It comes after the fonts are set, as the model's own font may replace them.
    initStyleOption(&opt, Index);
    return Tree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, Tree);
}

// ---- controller ----------------------------------------------------------------

TObjectSelectionController::TObjectSelectionController(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host,
                                                       TDesignerState &State, QTreeView *Tree, TTablesGridController *Tables,
                                                       TFieldsGridController *Fields, QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host), FState(State), FTree(Tree), FTables(Tables),
      FFields(Fields), FDelegate(new TStateIconDelegate(this))
{
    if (!FTree)
        return;
    FTree->setItemDelegate(FDelegate);
    // Without tracking, Qt sends move events just while a button is held, and the hover icons
    // would not react.
    FTree->setMouseTracking(true);
    // Mouse and tooltip events reach the viewport, key events the tree itself; eventFilter tells
    // the two apart by the watched object.
    FTree->viewport()->installEventFilter(this);
    FTree->installEventFilter(this);
    if (FTree->model())
        AttachSelectionModel();
}

void TObjectSelectionController::SetModel(QAbstractItemModel *Model)
{
    // Dropped first, as it points into the model being replaced.
    FHovered = QPersistentModelIndex();
    FTree->setModel(Model);
    // Setting a model makes the view create a plain selection model, which has no guard.
    AttachSelectionModel();
}

void TObjectSelectionController::AttachSelectionModel()
{
    if (!FTree || !FTree->model())
        return;
    // Makes a repeated call harmless: a guard already in place is kept, and its signal is not
    // connected twice.
    if (qobject_cast<TGuardedSelectionModel *>(FTree->selectionModel()))
        return;
    QItemSelectionModel *old = FTree->selectionModel();
    // Parented to the model, so the guard goes when the model does.
    auto *guarded = new TGuardedSelectionModel(FTree->model(), FTree->model());
    // While changes are suppressed, moves are allowed unasked and, below, not acted on: code can
    // then move the tree without loading or showing anything.
    guarded->Changing = [this](const QModelIndex &Node) { return FState.TreeChangeSuppressed || TreeView1Changing(Node); };
    FTree->setSelectionModel(guarded);
    // The view does not delete a selection model it is made to give up. One owned by the model is
    // left to the model.
    if (old && old->parent() != FTree->model())
        old->deleteLater();
    connect(guarded, &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &Current) {
        if (!FState.TreeChangeSuppressed)
            TreeView1Change(Current);
    });
}

int TObjectSelectionController::Level(const QModelIndex &Node)
{
    if (!Node.isValid())
        return -1;
    int level = 0;
    for (QModelIndex p = Node.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

bool TObjectSelectionController::TreeView1Changing(const QModelIndex &Node)
{
    // Puts the tag back to 0 on leaving; it is 1 just while the question is being decided.
    struct TTag {
        int &Tag;
        ~TTag() { Tag = 0; }
    } tag{FState.TreeTag};
    FState.TreeTag = 1;
    // The root and the groups stay reachable while an object is being shown; objects and fields,
    // levels 2 and 3, are refused until it is done.
    bool allow = Level(Node) <= 1 || !FState.TreeBusy;
    // With the code tab visible, a move is also refused while the event editor is storing.
    if (allow && FHost.IsGridTabVisible(TDesignerHost::tabCode))
        allow = !FHost.EventEditorStoring();
    return allow;
}

void TObjectSelectionController::TreeView1Change(const QModelIndex &Node)
{
    if (FState.TreeBusy || !Node.isValid())
        return;
    // Read before anything is shown, so that the same page can be asked for again at the end.
    const int page = FHost.ActiveGridPageIndex();
    const QString text = Node.data(Qt::DisplayRole).toString();
    const int level = Level(Node);
    if (level == 0) {
        FHost.ShowSettingsPage();
        return;
    }
    if (level == 1) {
        if (ObjectGroups::IsGroupName(text)) {
            FTables->ShowTableGrid();
            FHost.UpdateStatusBar(false);
        } else {
            FHost.PostGridPage(page);
        }
        return;
    }
    // A field node stands for its parent object; the field itself is focused further down.
    const QString name = level == 2 ? text : Node.parent().data(Qt::DisplayRole).toString();
    if (!FContext.ProjectObjects.Contains(name))
        return;
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    // Must be read before Select changes the current table; the field branch compares against it
    // to see whether the grid already shows this object.
    const KXPTable *before = FCurrent.GetCurrentTable();
    KXPTable *table = db ? db->Table(name) : nullptr;
    if (!table)
        return;
    // The object is current before its options and fields are shown.
    db->Tables()->Select(name);

    TBandedGrid *fieldsGrid = FFields->Grid();
    {
        TFlagGuard busy(FState.TreeBusy);
        // Turns painting back on at every way out, including the early returns below. Declared
        // after the busy guard, it is undone before it.
        struct TUpdates {
            QWidget *W;
            ~TUpdates()
            {
                if (W)
                    W->setUpdatesEnabled(true);
            }
        } updates{fieldsGrid};
        if (fieldsGrid)
            fieldsGrid->setUpdatesEnabled(false);

        if (level == 2) {
            const KXPTableKind kind = table->Kind();
            // Tables, views and link tables are loaded when first selected; other kinds go
            // straight to the grids. A tag of 2 enters here even for a loaded table: it skips the
            // load, is used up, and still has the node filled again.
            if ((kind == KXPTableKind::Table || kind == KXPTableKind::View || kind == KXPTableKind::LinkTable)
                && (!table->TblLoaded() || FState.TreeTag == 2)) {
                if (FState.TreeTag == 2) {
                    FState.TreeTag = 0;
                } else if (!FHost.LoadTableOnDemand(name)) {
                    FContext.Dialogs().ShowError(FContext.GeneratorApp->Project()->LastError);
                    // The object is already the current one at this point, but its options, fields
                    // and tabs are not brought up.
                    return;
                }
                // Fetched again, since the pointer from before the load may no longer be the
                // project's table.
                table = db->Table(name);
                if (!table)
                    return;
                TGridRow *row = FTables->Model()->FindObjectRow(name, ObjectGroup(*table));
                FHost.LoadTableNode(table, Node, row);
            }
            FHost.LoadTableOptions();
            FFields->LoadFieldGrid(name, true);
        } else {
            if (FHost.TableInspectorName() != table->TblName())
                FHost.LoadTableOptions();
            // Moving between fields of one object keeps the filled grid; it is reloaded when the
            // object changed or the grid has no rows.
            if (!(before == table && FFields->Model()->TopRowCount() > 0))
                FFields->LoadFieldGrid(name, true);
            if (fieldsGrid && fieldsGrid->selectionModel())
                fieldsGrid->selectionModel()->clearSelection();
            const KXPField *field = FCurrent.GetCurrentField();
            if (!field || field->FldName() != text)
                FFields->FocusField(text);
        }
        FHost.SetGridTabVisible(TDesignerHost::tabTables, false);
        const bool unsupported = FFields->UnsupportedModel()->TopRowCount() > 0;
        FHost.SetGridTabVisible(TDesignerHost::tabUnsupportedFields, unsupported);
        if (unsupported && FFields->UnsupportedGrid())
            FFields->UnsupportedGrid()->FitColumns();
        if (level == 2 && fieldsGrid)
            fieldsGrid->FitColumns();
        if (fieldsGrid)
            fieldsGrid->SetFocusedColumn(0);
    }

    // The busy flag is down again from here on, so the host calls below run outside the block that
    // refuses moves.
    FHost.SetGridTabVisible(TDesignerHost::tabFields, !IsDashboardReport(table) && !IsCustomReport(table));
    FHost.SetGridTabVisible(TDesignerHost::tabTable, true);
    FHost.SetGridTabVisible(TDesignerHost::tabCode, true);
    FHost.SetGridTabVisible(TDesignerHost::tabCharts, IsSummaryReport(table) || IsCrosstabReport(table));
    FHost.ShowGridsPage();
    FHost.RebuildTableEventNodes();
    // Posted last, after the tabs have been shown or hidden and the grids page is up.
    FHost.PostGridPage(page);
}

// Gives a hint just for objects outside the Tables and Views groups, and just when the object
// holds an error text.
QString TObjectSelectionController::TreeView1Hint(const QModelIndex &Node)
{
    if (Level(Node) != 2)
        return {};
    const QString group = Node.parent().data(Qt::DisplayRole).toString();
    if (group == ObjectGroups::Tables || group == ObjectGroups::Views)
        return {};
    TBookmarkGuard bookmark(FCurrent);
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    const KXPTable *t = db ? db->Table(Node.data(Qt::DisplayRole).toString()) : nullptr;
    if (t && !t->TblError().isEmpty())
        return QStringLiteral("Error: ") + t->TblError();
    return {};
}

int TObjectSelectionController::StateImage(const QModelIndex &Node)
{
    return StateOf(Node);
}

// Writes the number and its check-state mirror together; setting the role directly would leave the
// drawn box behind. Any image other than 1, 2, 4 and 5 clears the check state, and the box
// disappears.
void TObjectSelectionController::SetStateImage(QAbstractItemModel *Model, const QModelIndex &Node, int Image)
{
    if (!Model || !Node.isValid())
        return;
    Model->setData(Node, Image, StateImageRole);
    if (Image == 1 || Image == 4)
        Model->setData(Node, Qt::Checked, Qt::CheckStateRole);
    else if (Image == 2 || Image == 5)
        Model->setData(Node, Qt::Unchecked, Qt::CheckStateRole);
    else
        Model->setData(Node, QVariant(), Qt::CheckStateRole);
}

QModelIndex TObjectSelectionController::StateIconAt(const QPoint &Pos) const
{
    if (!FTree)
        return {};
    const QModelIndex i = FTree->indexAt(Pos);
    if (!i.isValid() || StateOf(i) <= 0)
        return {};
    const QModelIndex node = i.sibling(i.row(), 0);
    // The rectangle is taken from column 0, where the box is drawn; a point on the node's text
    // yields no node.
    return FDelegate->StateIconRect(FTree, node).contains(Pos) ? node : QModelIndex();
}

void TObjectSelectionController::TreeView1MouseMove(const QPoint &Pos)
{
    QAbstractItemModel *m = FTree ? FTree->model() : nullptr;
    if (!m)
        return;
    // The old icon is put back before the new one is lit. Going from a generated node to one that
    // is not turns the first from 4 to 1 and the second from 2 to 5. FHovered may keep a node the
    // pointer has left; its state is then 1 or 2 and this step does nothing.
    if (FHovered.isValid()) {
        const int s = StateOf(FHovered);
        if (s == 4 || s == 5)
            SetStateImage(m, FHovered, s - 3);
    }
    if (const QModelIndex node = StateIconAt(Pos); node.isValid()) {
        const int s = StateOf(node);
        if (s == 1 || s == 2) {
            SetStateImage(m, node, s + 3);
            FHovered = node;
        }
        return;
    }
    // Off the icon but still on a row: clears a highlight that FHovered did not account for.
    const QModelIndex node = FTree->indexAt(Pos);
    if (node.isValid()) {
        const QModelIndex n0 = node.sibling(node.row(), 0);
        const int s = StateOf(n0);
        if (s == 4 || s == 5)
            SetStateImage(m, n0, s - 3);
    }
}

void TObjectSelectionController::TreeView1MouseUp(const QPoint &Pos)
{
    const QModelIndex node = StateIconAt(Pos);
    if (node.isValid())
        ToggleGenerate(node);
}

// Flips the table's flag and carries the result to the node, the inspector and the tables grid.
// The new image follows the flag and not the old image, so a click on a hovered generated node
// goes from 4 to 2, and the next mouse move lights it as 5.
void TObjectSelectionController::ToggleGenerate(const QModelIndex &Node)
{
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    QAbstractItemModel *m = const_cast<QAbstractItemModel *>(Node.model());
    if (!db || !m)
        return;
    const QString name = Node.data(Qt::DisplayRole).toString();
    KXPTable *t = nullptr;
    {
        TBookmarkGuard bookmark(FCurrent);
        t = db->Table(name);
        if (t) {
            const bool gen = !t->TblGen();
            t->setTblGen(gen);
            SetStateImage(m, Node, gen ? 1 : 2);
        }
    }
    if (!t)
        return;
    FHost.SetTableInspectorGenerate(t->TblGen());
    // The tables grid shows the same flag.
    if (TGridRow *row = FTables->Model()->FindObjectRow(name, ObjectGroup(*t))) {
        const int col = FTables->Model()->Col(colGenerate);
        FTables->Model()->SetCell(row, col, t->TblGen() ? QStringLiteral("True") : QStringLiteral("False"));
        // The group's own check box sums up its rows, so it is worked out again after the cell
        // changes.
        FTables->Model()->UpdateGroupCheckState(col);
    }
}

void TObjectSelectionController::RefreshNode(const QModelIndex &Node)
{
    const int s = StateOf(Node);
    // Nodes without an icon and the hovered states 4 and 5 are left as they are.
    if (s != 1 && s != 2)
        return;
    QAbstractItemModel *m = const_cast<QAbstractItemModel *>(Node.model());
    // Cleared first, so a node whose table is no longer found ends up without a box.
    SetStateImage(m, Node, -1);
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    if (const KXPTable *t = db ? db->Table(Node.data(Qt::DisplayRole).toString()) : nullptr)
        SetStateImage(m, Node, t->TblGen() ? 1 : 2);
}

// An empty name refreshes every object node; otherwise the search stops at the first node with
// that name.
void TObjectSelectionController::RefreshObjectStateIcons(const QString &Name)
{
    const QAbstractItemModel *m = FTree ? FTree->model() : nullptr;
    if (!m)
        return;
    TBookmarkGuard bookmark(FCurrent);
    // Tree order: the object nodes are the grandchildren of each root node.
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex root = m->index(r, 0);
        for (int g = 0; g < m->rowCount(root); ++g) {
            const QModelIndex group = m->index(g, 0, root);
            for (int o = 0; o < m->rowCount(group); ++o) {
                const QModelIndex node = m->index(o, 0, group);
                if (Name.isEmpty()) {
                    RefreshNode(node);
                } else if (node.data(Qt::DisplayRole).toString() == Name) {
                    RefreshNode(node);
                    return;
                }
            }
        }
    }
}

bool TObjectSelectionController::HasTableGen()
{
    KXPDatabase *db = FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
    if (!db)
        return false;
    TBookmarkGuard bookmark(FCurrent);
    // Tables are counted from 1, so the last index is TableCount itself.
    for (int i = 1; i <= db->TableCount(); ++i)
        if (const KXPTable *t = db->TableAt(i); t && t->TblGen())
            return true;
    return false;
}

bool TObjectSelectionController::eventFilter(QObject *Watched, QEvent *Event)
{
    // Space on an object node flips its generate box, as a click on the box does.
    if (FTree && Watched == FTree && Event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        const QModelIndex current = FTree->currentIndex();
        const QModelIndex node = current.isValid() ? current.sibling(current.row(), 0) : QModelIndex();
        // The keypad modifier is masked out, so it does not count as a modifier; Ctrl, Shift or
        // Alt with Space goes on to the tree.
        if (key->key() == Qt::Key_Space && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && StateOf(node) > 0) {
            ToggleGenerate(node);
            return true;
        }
    }
    if (FTree && Watched == FTree->viewport()) {
        switch (Event->type()) {
        case QEvent::MouseMove:
            TreeView1MouseMove(static_cast<QMouseEvent *>(Event)->position().toPoint());
            // Mouse events are passed on after handling, so a click on the box also selects its
            // node.
            break;
        case QEvent::MouseButtonRelease:
            TreeView1MouseUp(static_cast<QMouseEvent *>(Event)->position().toPoint());
            break;
        case QEvent::Leave:
            // A point outside the viewport, sent to put the last hovered icon back.
            TreeView1MouseMove(QPoint(-1, -1));
            break;
        case QEvent::ToolTip: {
            auto *help = static_cast<QHelpEvent *>(Event);
            const QString hint = TreeView1Hint(FTree->indexAt(help->pos()));
            if (hint.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), hint, FTree);
            // Handled even without a hint, so the view does not bring up a tooltip of its own.
            return true;
        }
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
