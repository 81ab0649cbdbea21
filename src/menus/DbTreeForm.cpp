/*
 * Shows the rows of the menu table as a tree with text and check columns, and writes what the user
 * does straight back into those rows. A node and its row are tied by the row's id, kept as user
 * data in the name column. Cell changes reach the row through NodeChanged; moves and drops change
 * the tree first, then RenumberSiblings writes parent and order from it, and SaveNodeLevels does
 * so for the whole shown tree. FUpdating mutes NodeChanged while the code itself fills or moves
 * nodes. FFilteredOut holds the ids the filter hides and is applied again after a move. An open
 * cell editor has to be committed before a command changes the tree.
 */
#include "menus/DbTreeForm.h"
#include "menus/MenuEditorHost.h"
#include "menus/MenuTable.h"
#include "core/AppContext.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "widgets/ButtonBox.h"
#include "widgets/GridLines.h"
#include "widgets/ImageList.h"

#include <QAction>
#include <QDropEvent>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QStyle>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Shared by both halves of ShowWarnings: the advice is the same whichever of the two boxes was
// ticked last.
const QString GroupNavbarText = QStringLiteral(
    "Using Group Title as navbar item at root level is not recommended. If enabled, it will only be rendered as a dropdown menu.");

// The position counts hidden siblings too, which is what the insert calls in Place expect.
int IndexIn(QTreeWidget *Tree, QTreeWidgetItem *Node)
{
    return Node->parent() ? Node->parent()->indexOfChild(Node) : Tree->indexOfTopLevelItem(Node);
}

// The tree of the editor: a node dragged within it and dropped is reported with
// its id once the tree has taken it in.
class TMenuTree : public QTreeWidget {
public:
    explicit TMenuTree(std::function<void(int)> Dropped, QWidget *Parent) : QTreeWidget(Parent), FDropped(std::move(Dropped)) {}

    // F2 does what "Edit" does (the cells open no editor by themselves).
    std::function<void()> EditKey;
    // Whether a cell takes typed text; the others open no editor.
    std::function<bool(const QModelIndex &)> CanEdit;

    QTreeWidgetItem *ItemAt(const QModelIndex &Index) const { return itemFromIndex(Index); }
    // No item gives the invalid index, which the model takes as its root; Shown(nullptr) lists the
    // top-level nodes through this.
    QModelIndex IndexOf(const QTreeWidgetItem *Item) const { return Item ? indexFromItem(Item) : QModelIndex(); }

    // The text of an open cell editor goes into its cell (and so into its row), and
    // the editor closes. A command that moves, removes or hides nodes runs this
    // first: the view would otherwise drop the editor, or commit it while the tree
    // is being rebuilt, and the typed text would reach the tree but not the row.
    void CommitOpenEditor()
    {
        // Nothing to do when no editor is open, or when the row of the edited cell has gone
        // meanwhile.
        if (state() != EditingState || !FEditing.isValid())
            return;
        if (QWidget *editor = indexWidget(FEditing)) {
            // The order counts: commitData puts the text into the cell, which reaches the row
            // through itemChanged and NodeChanged; closing alone would discard it.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        FEditing = QPersistentModelIndex();
    }

protected:
    bool edit(const QModelIndex &Index, EditTrigger Trigger, QEvent *Event) override
    {
        // The key is handed to EditKey, which falls back to the name column where needed. That
        // command may decline, so the result is read from the view's state. Its own request comes
        // back here with another trigger and goes on below.
        if (Trigger == EditKeyPressed && EditKey) {
            EditKey();
            return state() == EditingState;
        }
        // An editor asked for without an event (Edit, Tab from the previous cell);
        // clicks and keys still reach the check marks.
        if (!Event && CanEdit && !CanEdit(Index))
            return false;
        const bool opened = QTreeWidget::edit(Index, Trigger, Event);
        // The base class also returns true for a click on a check mark, where no editor opens;
        // FEditing must not be set then.
        if (opened && state() == EditingState)
            FEditing = Index;
        return opened;
    }

    // Tab and Backtab leave an editor for the next or previous cell that takes
    // text: along the row first, then on to the next or previous row. None left:
    // the editor just closes.
    QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override
    {
        // Only Tab and Backtab are handled here; arrows, Home, End and paging keep the tree's own
        // behaviour.
        if ((Action != MoveNext && Action != MovePrevious) || !CanEdit)
            return QTreeWidget::moveCursor(Action, Modifiers);
        const int columns = model()->columnCount();
        QModelIndex at = currentIndex();
        // Goes cell by cell until CanEdit agrees. With 6 columns, Tab from column 5 gives 6, so
        // the search goes on at column 0 of the row below; Backtab from column 0 goes on at column
        // 5 of the row above. Rows the view does not show, collapsed or hidden, are passed over.
        while (at.isValid()) {
            int column = at.column() + (Action == MoveNext ? 1 : -1);
            QModelIndex row = at.siblingAtColumn(0);
            if (column >= columns) {
                row = indexBelow(row);
                column = 0;
            } else if (column < 0) {
                row = indexAbove(row);
                column = columns - 1;
            }
            at = row.isValid() ? row.siblingAtColumn(column) : QModelIndex();
            if (at.isValid() && CanEdit(at))
                return at;
        }
        // An invalid index tells the view there is no further cell to edit.
        return {};
    }

    // Grid lines both ways, in silver; none when a single column shows.
    void drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        // The row is painted first, so that its background does not cover the lines.
        QTreeWidget::drawRow(Painter, Option, Index);
        GridLines::DrawRow(*Painter, *header(), Option.rect, TfrmDbTree::GridLineColor());
    }

    void dropEvent(QDropEvent *Event) override
    {
        // The typed text must reach its row before the base class takes the node out of its place.
        CommitOpenEditor();
        QTreeWidgetItem *dragged = currentItem();
        // Read before the drop, which may change the current item; NodeDropped finds the node
        // again by this id. Without a current item it is -1 and nothing is reported.
        const int id = dragged ? dragged->data(0, Qt::UserRole).toInt() : -1;
        QTreeWidget::dropEvent(Event);
        if (id > 0)
            FDropped(id);
    }

private:
    std::function<void(int)> FDropped;
    // The cell whose editor is open. A persistent index follows its cell when rows shift and turns
    // invalid when the row is removed.
    QPersistentModelIndex FEditing;
};

Qt::CheckState Check(bool On)
{
    return On ? Qt::Checked : Qt::Unchecked;
}

// The nodes are walked by their rows in the tree's model. QTreeWidget finds the row
// of an item it is handed by searching the item's siblings the first time, which
// over every node of a long list grows with the square of its length.
const TMenuTree *MenuTree(const QTreeWidget *Tree)
{
    // The cast holds because the constructor makes tlMain as a TMenuTree; another kind of tree
    // there would make both overloads undefined behaviour.
    return static_cast<const TMenuTree *>(Tree);
}
TMenuTree *MenuTree(QTreeWidget *Tree)
{
    return static_cast<TMenuTree *>(Tree);
}

// The rows below Parent (the root: an invalid index) that the filter shows.
QList<QModelIndex> ShownRows(const QTreeWidget *Tree, const QModelIndex &Parent)
{
    QList<QModelIndex> rows;
    const QAbstractItemModel *model = Tree->model();
    const int count = model->rowCount(Parent);
    for (int i = 0; i < count; ++i)
        if (!Tree->isRowHidden(i, Parent))
            rows << model->index(i, 0, Parent);
    return rows;
}
}

// The order of the steps counts: the actions exist before anything updates them, the tree is
// filled before the filter runs, and a node gets the focus last. Opening the dialog already writes
// to the table, since the filter run saves level, parent and order of the shown rows.
TfrmDbTree::TfrmDbTree(TMenuTable &Table, TAppContext &Context, QWidget *Parent)
    : QDialog(Parent), FTable(Table), FContext(Context)
{
    setObjectName(QStringLiteral("frmDbTree"));
    setWindowTitle(QStringLiteral("Menu Editor"));
    resize(800, 600);

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [this](const QString &Text, const QString &Hint, auto Slot) {
        QAction *a = ToolBar->addAction(Text);
        a->setToolTip(Hint);
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    actAdd = add(QStringLiteral("Add"), QStringLiteral("Add item"), [this] { AddItem(false); });
    actAddChild = add(QStringLiteral("Add Child"), QStringLiteral("Add child item"), [this] { AddItem(true); });
    actDelete = add(QStringLiteral("Delete"), QStringLiteral("Delete"), [this] { DeleteItem(); });
    ToolBar->addSeparator();
    actEdit = add(QStringLiteral("Edit"), QStringLiteral("Edit item"), [this] { EditItem(); });
    ToolBar->addSeparator();
    actLevelUp = add(QStringLiteral("Move Up One Level"), QStringLiteral("Move up one level"), [this] { MoveUpOneLevel(); });
    actLevelDown = add(QStringLiteral("Move Down One Level"), QStringLiteral("Move down one level"), [this] { MoveDownOneLevel(); });
    ToolBar->addSeparator();
    actMoveUp = add(QStringLiteral("Move Up"), QStringLiteral("Move up"), [this] { MoveItem(true); });
    actMoveDown = add(QStringLiteral("Move Down"), QStringLiteral("Move down"), [this] { MoveItem(false); });
    // The view commands on a second row: one row is too narrow for all.
    auto *viewBar = new QToolBar(this);
    viewBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addView = [this, viewBar](const QString &Text, const QString &Hint, auto Slot) {
        QAction *a = viewBar->addAction(Text);
        a->setToolTip(Hint);
        connect(a, &QAction::triggered, this, Slot);
        return a;
    };
    actExpand = addView(QStringLiteral("Full Expand"), QStringLiteral("Expand all items"), [this] { FullExpand(); });
    actCollapse = addView(QStringLiteral("Full Collapse"), QStringLiteral("Collapse all items"), [this] { FullCollapse(); });
    viewBar->addSeparator();
    actShowChecked = viewBar->addAction(QStringLiteral("Show checked items only"));
    actShowChecked->setCheckable(true);
    // The toggled signal also fires when code sets the check mark, so code that sets it blocks the
    // signal and calls the filter itself.
    connect(actShowChecked, &QAction::toggled, this, [this](bool Down) { SetShowCheckedOnly(Down); });
    viewBar->addSeparator();
    actMultiLanguage = addView(QStringLiteral("Multi-Language"), QStringLiteral("Multi-Language"), [this] {
        // Typed text goes into its row before the property editor opens. Without a Host the
        // command does no more than that.
        CommitEditor();
        if (Host)
            Host->ShowPropertyEditor(9);
    });

    auto *tree = new TMenuTree([this](int Id) { NodeDropped(Id); }, this);
    tree->EditKey = [this] { EditItem(); };
    tree->CanEdit = [this](const QModelIndex &Index) {
        if (Index.column() == colName || Index.column() == colIconClass)
            return true;
        if (Index.column() != colUrl)
            return false;
        // The id lives in the name column, so it is looked up there whichever cell is asked about.
        // Without a row the cell stays closed.
        const TMenuRow *row = FTable.Find(Index.siblingAtColumn(colName).data(Qt::UserRole).toInt());
        return row && row->CustomUrl;
    };
    tlMain = tree;
    tlMain->setDragDropMode(QAbstractItemView::InternalMove);
    tlMain->setSelectionMode(QAbstractItemView::SingleSelection);
    tlMain->setObjectName(QStringLiteral("tlMain"));
    tlMain->setColumnCount(ColumnCount);
    tlMain->setHeaderLabels({QStringLiteral("Menu Item"), QStringLiteral("Icon Class Name"), QStringLiteral("URL"),
                             QStringLiteral("Allow Anonymous User"), QStringLiteral("Group Title"), QStringLiteral("Navbar Item")});
    // Clicks open no editor by themselves; editing starts through EditItem, which checks the
    // column first, and Tab carries it on.
    tlMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of the nodes is the display order written back to the rows, so the view must not
    // sort them.
    tlMain->setSortingEnabled(false);
    tlMain->header()->setSectionsMovable(false);
    tlMain->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tlMain->header(), &QWidget::customContextMenuRequested, this, &TfrmDbTree::HeaderMenu);
    connect(tlMain, &QTreeWidget::itemChanged, this, &TfrmDbTree::NodeChanged);
    // Queued, because the current item can change in the middle of a move or a removal; the
    // buttons are then worked out once the tree is whole again.
    connect(tlMain, &QTreeWidget::currentItemChanged, this, [this] {
        QMetaObject::invokeMethod(this, &TfrmDbTree::UpdateMenuEditorButtons, Qt::QueuedConnection);
    });
    connect(tlMain, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int Column) {
        if (Column == colName || Column == colIconClass || Column == colUrl) {
            // Sets the current column to the cell that was double-clicked, since EditItem takes
            // its column from there.
            tlMain->setCurrentItem(tlMain->currentItem(), Column);
            EditItem();
        }
    });

    Buttons = new TNoDefaultButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter edits the tree; it does not close the dialog (nor press a focused button).
    for (QAbstractButton *b : Buttons->buttons())
        if (auto *p = qobject_cast<QPushButton *>(b))
            p->setAutoDefault(false);
    // Saves before closing: an open editor's text and the final order of the shown nodes must be
    // in the table when Execute returns.
    connect(Buttons, &QDialogButtonBox::accepted, this, [this] {
        AcceptEdits();
        accept();
    });
    // Cancel leaves the table as edited so far: changes reach its rows as they are made, and this
    // dialog keeps no copy to put back. Execute then returns false.
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar);
    layout->addWidget(viewBar);
    layout->addWidget(tlMain, 1);
    layout->addWidget(Buttons);

    BuildTree();
    // The stored filter state; the filter runs once, which also renumbers the tree.
    const bool filter = TGeneralSettings(FContext.Settings()).FilterMenuItems();
    {
        const QSignalBlocker block(actShowChecked);
        actShowChecked->setChecked(filter);
    }
    SetShowCheckedOnly(filter);
    FullExpand();
    // The user can size every column; they are fitted when the dialog shows.
    tlMain->header()->setStretchLastSection(false);
    tlMain->header()->setSectionResizeMode(QHeaderView::Interactive);
    if (tlMain->topLevelItemCount() > 0)
        tlMain->setCurrentItem(tlMain->topLevelItem(0));
    UpdateMenuEditorButtons();
}

QColor TfrmDbTree::GridLineColor()
{
    return GridLines::Colour();
}

void TfrmDbTree::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // Fitted here and not in the constructor, because the widths depend on the viewport, whose
    // size is settled by the layout.
    FitColumns();
}

void TfrmDbTree::FitColumns()
{
    // Each column fitted to its contents, a long address or icon class to a quarter
    // of the view at most; the menu text takes what the others leave. The user
    // sizes them from there.
    QHeaderView *header = tlMain->header();
    const int view = tlMain->viewport()->width();
    // An address typed into a new item shows whole while it is short: its column is
    // never narrower than a short address.
    const int typed = tlMain->fontMetrics().horizontalAdvance(QStringLiteral("https://www.example.com/"))
                      + 2 * tlMain->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tlMain) + 8;
    int others = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        tlMain->resizeColumnToContents(c);
        if (c == colUrl || c == colIconClass) {
            const int least = c == colUrl ? std::max(typed, header->minimumSectionSize()) : header->minimumSectionSize();
            // With a view of 800 a column of 350 shrinks to 200. With a view of 300 and a least
            // width of 170, the quarter (75) is raised to 170: std::clamp needs an upper bound
            // that is not below the lower one.
            header->resizeSection(c, std::clamp(header->sectionSize(c), least, std::max(view / 4, least)));
        }
        if (c != colName)
            others += header->sectionSize(c);
    }
    // With a view of 780 and 600 taken by the others the text gets 180; with 720 taken it gets 100
    // instead of 60, and the columns then exceed the view.
    header->resizeSection(colName, std::max(view - others, 100));
}

bool TfrmDbTree::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmDbTree::CommitEditor()
{
    MenuTree(tlMain)->CommitOpenEditor();
}

// The editor comes first: closing it writes a row through NodeChanged. After that the positions
// are read off the tree.
void TfrmDbTree::AcceptEdits()
{
    CommitEditor();
    SaveNodeLevels();
}

// No node gives -1, the same value rows at the root carry as their ParentId, so the result can be
// used for both.
int TfrmDbTree::IdOf(const QTreeWidgetItem *Node)
{
    return Node ? Node->data(colName, Qt::UserRole).toInt() : -1;
}

// Nodes at the root have depth 0, and so does a null Node. Hidden ancestors count as well.
int TfrmDbTree::Depth(const QTreeWidgetItem *Node)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = Node ? Node->parent() : nullptr; p; p = p->parent())
        ++depth;
    return depth;
}

// The node belongs to no tree yet; the caller has to add it to one, which then owns it.
QTreeWidgetItem *TfrmDbTree::MakeNode(const TMenuRow &Row)
{
    auto *node = new QTreeWidgetItem;
    // Every node can be dragged, and others dropped on it to become its children.
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsUserCheckable
                   | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    node->setData(colName, Qt::UserRole, Row.Id);
    FillNode(node, Row);
    return node;
}

void TfrmDbTree::FillNode(QTreeWidgetItem *Node, const TMenuRow &Row)
{
    // The old value is put back instead of false, so that a call from BuildTree does not switch
    // NodeChanged on halfway through.
    const bool old = FUpdating;
    FUpdating = true;
    Node->setText(colName, Row.Text);
    Node->setCheckState(colName, Check(Row.Show));
    Node->setIcon(colName, ImageListIcon(Row.Source.isEmpty() ? 2 : 20));
    Node->setText(colIconClass, Row.IconClass);
    Node->setText(colUrl, Row.Url);
    // The URL of an item tied to a table is not the user's: drawn gray, read-only.
    Node->setForeground(colUrl, Row.CustomUrl ? palette().brush(QPalette::Text) : palette().brush(QPalette::Dark));
    // Ticked when the value is exactly AnonymousListBit, the value NodeChanged writes for a tick.
    Node->setCheckState(colAnonymous, Check(Row.Anonymous == AnonymousListBit));
    Node->setCheckState(colGroup, Check(Row.Group));
    Node->setCheckState(colNavbar, Check(Row.Navbar));
    FUpdating = old;
}

void TfrmDbTree::BuildTree()
{
    FUpdating = true;
    tlMain->clear();
    // Children in display order (the table's order for equal values).
    auto ordered = [this](QList<int> Ids) {
        std::stable_sort(Ids.begin(), Ids.end(), [this](int A, int B) {
            return FTable.Find(A)->DisplayOrder < FTable.Find(B)->DisplayOrder;
        });
        return Ids;
    };
    // Child ids by parent id, read once for the whole build; the rows at the root are under -1.
    const QHash<int, QList<int>> children = FTable.ChildMap();
    QList<int> roots = children.value(-1);
    // Rows whose parent is missing, or that lie on a cycle, are shown at the root.
    // Every row once: a row on a parent cycle is not followed round.
    QSet<int> placed;
    const QList<int> orphanList = FTable.RowsWithoutValidParent();
    const QSet<int> orphans(orphanList.begin(), orphanList.end());
    // Adds a branch depth first. Orphans are left for the root even where a parent lists them: if
    // rows 5 and 6 name each other as parent and both are orphans, both end at the root and
    // neither under the other.
    std::function<void(QTreeWidgetItem *, int)> addChildren = [&](QTreeWidgetItem *Parent, int ParentId) {
        for (const int id : ordered(children.value(ParentId))) {
            if (placed.contains(id) || orphans.contains(id))
                continue;
            placed.insert(id);
            QTreeWidgetItem *node = MakeNode(*FTable.Find(id));
            Parent->addChild(node);
            addChildren(node, id);
        }
    };
    // Orphans are sorted in with the real roots by display order, not put at the end. An id in
    // both lists is placed once, thanks to the check below.
    roots += orphanList;
    for (const int id : ordered(roots)) {
        if (placed.contains(id))
            continue;
        placed.insert(id);
        QTreeWidgetItem *node = MakeNode(*FTable.Find(id));
        tlMain->addTopLevelItem(node);
        addChildren(node, id);
    }
    FUpdating = false;
}

// A null Parent stands for the root. Nodes come in tree order without those hidden by the filter;
// their children are not included.
QList<QTreeWidgetItem *> TfrmDbTree::Shown(QTreeWidgetItem *Parent) const
{
    const TMenuTree *tree = MenuTree(tlMain);
    QList<QTreeWidgetItem *> nodes;
    for (const QModelIndex &i : ShownRows(tlMain, tree->IndexOf(Parent)))
        nodes << tree->ItemAt(i);
    return nodes;
}

QList<QTreeWidgetItem *> TfrmDbTree::ShownOrder() const
{
    const TMenuTree *tree = MenuTree(tlMain);
    QList<QTreeWidgetItem *> order;
    // A parent comes before its children, as on screen. A hidden node is not entered, so its whole
    // branch is left out; a collapsed one is, so its children count as shown.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &Parent) {
        for (const QModelIndex &i : ShownRows(tlMain, Parent)) {
            order << tree->ItemAt(i);
            walk(i);
        }
    };
    walk(QModelIndex());
    return order;
}

QTreeWidgetItem *TfrmDbTree::ShownNeighbour(QTreeWidgetItem *Node) const
{
    const TMenuTree *tree = MenuTree(tlMain);
    const QAbstractItemModel *model = tlMain->model();
    // Looks at the siblings after Node, then those before it from the nearest on, then at the
    // parent. If the parent is hidden too, the search starts again from there one level up. With
    // A, B (hidden) and C, the neighbour of A is C. Null when no other node is shown.
    for (QModelIndex n = tree->IndexOf(Node); n.isValid(); n = n.parent()) {
        const QModelIndex parent = n.parent();
        const int count = model->rowCount(parent);
        for (int i = n.row() + 1; i < count; ++i)
            if (!tlMain->isRowHidden(i, parent))
                return tree->ItemAt(model->index(i, 0, parent));
        for (int i = n.row() - 1; i >= 0; --i)
            if (!tlMain->isRowHidden(i, parent))
                return tree->ItemAt(model->index(i, 0, parent));
        if (parent.isValid() && !tlMain->isRowHidden(parent.row(), parent.parent()))
            return tree->ItemAt(parent);
    }
    return nullptr;
}

QList<int> TfrmDbTree::VisibleIds() const
{
    QList<int> ids;
    for (QTreeWidgetItem *n : ShownOrder())
        ids << IdOf(n);
    return ids;
}

// Looks through the whole tree, hidden nodes included, so its cost grows with the number of nodes.
// Null for an id without a node.
QTreeWidgetItem *TfrmDbTree::NodeOf(int Id) const
{
    for (QTreeWidgetItemIterator it(tlMain); *it; ++it)
        if (IdOf(*it) == Id)
            return *it;
    return nullptr;
}

int TfrmDbTree::FocusedId() const
{
    QTreeWidgetItem *n = tlMain->currentItem();
    // A current node that the filter hides counts as none, so that commands do not change
    // something the user cannot see.
    return n && !n->isHidden() ? IdOf(n) : -1;
}

// An id without a node, such as -1, leaves the current item alone; the buttons are brought up to
// date either way.
void TfrmDbTree::FocusId(int Id)
{
    if (QTreeWidgetItem *n = NodeOf(Id))
        tlMain->setCurrentItem(n, colName);
    UpdateMenuEditorButtons();
}

QString TfrmDbTree::GetNewItemText() const
{
    const QString base = QStringLiteral("New Menu Item");
    if (FTable.Rows.isEmpty() || FocusedId() < 0)
        return base;
    auto taken = [this](const QString &Text) {
        for (const TMenuRow &row : FTable.Rows)
            if (row.Text.compare(Text, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Names are compared with all rows, hidden ones too, ignoring letter case. With "New Menu
    // Item" and "new menu item (2)" taken the result is "New Menu Item (3)".
    QString candidate = base;
    for (int counter = 2; taken(candidate); ++counter)
        candidate = base + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
    return candidate;
}

int TfrmDbTree::GetNextDisplayOrder(bool AsChild) const
{
    QTreeWidgetItem *focused = FocusedId() < 0 ? nullptr : tlMain->currentItem();
    // The same choice of parent as in AddItem; the two must stay alike, or the order would be
    // worked out among the wrong siblings.
    QTreeWidgetItem *parent = focused ? (AsChild ? focused : focused->parent()) : nullptr;
    int largest = 0;
    bool any = false;
    for (QTreeWidgetItem *n : Shown(parent)) {
        any = true;
        largest = std::max(largest, FTable.Find(IdOf(n))->DisplayOrder);
    }
    // Siblings at 100 and 200 give 300; the first child gets 100. Steps of 100 match
    // RenumberSiblings and SaveNodeLevels.
    return any ? largest + 100 : 100;
}

void TfrmDbTree::AddItem(bool AsChild)
{
    // Renumbers the shown rows first, so the next display order is worked out from their current
    // places.
    AcceptEdits();
    QTreeWidgetItem *focused = FocusedId() < 0 ? nullptr : tlMain->currentItem();
    // A child needs a focused node as parent; a plain "Add" without one goes to the root.
    if (AsChild && !focused)
        return;
    QTreeWidgetItem *parentNode = focused ? (AsChild ? focused : focused->parent()) : nullptr;
    // Name and order are worked out before NewRecord adds the row, which would otherwise be
    // counted among the rows it is compared with.
    const QString text = GetNewItemText();
    const int order = GetNextDisplayOrder(AsChild);
    TMenuRow &row = FTable.NewRecord();
    row.Text = text;
    row.Show = true;
    row.DisplayOrder = order;
    row.ParentId = parentNode ? IdOf(parentNode) : -1;
    // A placeholder: SaveNodeLevels writes the real depth at the next AcceptEdits.
    row.Level = 0;
    const int id = row.Id;
    QTreeWidgetItem *node = MakeNode(row);
    FUpdating = true;
    if (parentNode) {
        parentNode->addChild(node);
        parentNode->setExpanded(true);
    } else {
        tlMain->addTopLevelItem(node);
    }
    FUpdating = false;
    FocusId(id);
    // The keyboard goes to the new node, ready for F2 and typing its name.
    tlMain->setFocus();
}

void TfrmDbTree::DeleteItem()
{
    CommitEditor();
    const int id = FocusedId();
    const TMenuRow *row = FTable.Find(id);
    // The same condition enables the Delete button in UpdateMenuEditorButtons; a change to one
    // belongs in the other.
    if (!row || !(row->CustomUrl || row->ObjectGone))
        return;
    // Children are never left pointing at a missing parent: the whole branch goes.
    const QList<int> below = [&] {
        // The list grows while it is walked, so each level is followed by the next. Item 4 with
        // children 7 and 8, and 9 under 7, gives 4, 7, 8, 9, of which the last three are counted
        // in the question. The contains check ends the walk on a parent cycle.
        QList<int> ids{id};
        for (int i = 0; i < ids.size(); ++i)
            for (const int child : FTable.ChildIds(ids.at(i)))
                if (!ids.contains(child))
                    ids << child;
        return ids.mid(1);
    }();
    if (!below.isEmpty()) {
        const QString question = QStringLiteral("The menu item \"%1\" has %2 sub-item(s). Delete it together with all of them?")
                                     .arg(row->Text)
                                     .arg(below.size());
        if (FContext.Dialogs().MessageDlg(question, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk)
            return;
    }
    QTreeWidgetItem *node = NodeOf(id);
    // The focus goes to the next sibling, else the previous one, else the parent: one
    // the tree shows, never one the filter hides.
    const int nextId = IdOf(node ? ShownNeighbour(node) : nullptr);
    // By now the next id has been taken, since the neighbour can be found only while the node is
    // in the tree. The row pointer must not be used after this call.
    FTable.DeleteSubtree(id);
    // Takes the node out of the tree together with its child nodes, matching the rows just
    // deleted.
    delete node;
    FocusId(nextId);
}

void TfrmDbTree::EditItem()
{
    CommitEditor();
    QTreeWidgetItem *node = tlMain->currentItem();
    if (!node)
        return;
    int column = tlMain->currentColumn();
    // The check columns hold no text, and no column may be current at all; both cases edit the
    // name instead.
    if (column < 0 || column > colUrl)
        column = colName;
    if (column == colUrl && !FTable.Find(IdOf(node))->CustomUrl)
        return;
    // Ends in TMenuTree::edit without an event, where CanEdit is asked once more.
    tlMain->editItem(node, column);
}

// Index is the position after Node has been taken out of its old place, and counts hidden
// siblings. The callers pass an index that the removal does not shift. A null NewParent means the
// root. The rows are not touched: the caller runs RenumberSiblings afterwards.
void TfrmDbTree::Place(QTreeWidgetItem *Node, QTreeWidgetItem *NewParent, int Index)
{
    FUpdating = true;
    // Taking the current node out makes the view choose another one, so the focus is noted here
    // and given back at the end.
    const bool hadFocus = tlMain->currentItem() == Node;
    if (QTreeWidgetItem *p = Node->parent())
        p->removeChild(Node);
    else
        tlMain->takeTopLevelItem(tlMain->indexOfTopLevelItem(Node));
    if (NewParent)
        NewParent->insertChild(Index, Node);
    else
        tlMain->insertTopLevelItem(Index, Node);
    FUpdating = false;
    HideFilteredRows();
    // A node taken out and put back comes back collapsed, so the tree is opened again; this also
    // opens branches the user had closed.
    tlMain->expandAll();
    if (hadFocus)
        tlMain->setCurrentItem(Node, colName);
}

// Moves the node by one step in the order shown on screen, which may change its level as well as
// its place. Nodes the filter hides are not counted as steps.
void TfrmDbTree::MoveItem(bool Up)
{
    CommitEditor();
    QTreeWidgetItem *node = FocusedId() < 0 ? nullptr : tlMain->currentItem();
    if (!node)
        return;
    const QList<QTreeWidgetItem *> order = ShownOrder();
    const int at = order.indexOf(node);
    if (Up) {
        if (at <= 0)
            return;
        QTreeWidgetItem *p = order.at(at - 1);
        // The row above lies deeper: with A, its child A1 and then B, moving B up makes it the
        // last child of A, behind hidden children too.
        if (Depth(p) > Depth(node)) {
            QTreeWidgetItem *parent = p->parent();
            Place(node, parent, parent->childCount());
        } else {
            // The row above is either the previous sibling or the node's own parent. In both cases
            // the node takes its place: before the sibling, or out of the branch and before the
            // parent.
            QTreeWidgetItem *parent = p->parent();
            Place(node, parent, IndexIn(tlMain, p));
        }
    } else {
        // Steps over the node's own branch, which travels with it; the first shown row behind that
        // branch is the one to pass.
        int after = at + 1;
        while (after < order.size() && Depth(order.at(after)) > Depth(node)) {
            bool below = false;
            for (QTreeWidgetItem *q = order.at(after)->parent(); q; q = q->parent())
                below = below || q == node;
            if (!below)
                break;
            ++after;
        }
        if (after >= order.size())
            return;
        QTreeWidgetItem *n = order.at(after);
        // The node was last in its branch: with A, its child A1 and then B, moving A1 down puts it
        // at the root, between A and B.
        if (Depth(n) < Depth(node)) {
            QTreeWidgetItem *parent = n->parent();
            Place(node, parent, IndexIn(tlMain, n));
        } else if (!Shown(n).isEmpty()) {
            // The next sibling has shown children, so the row that follows it on screen is its
            // first child; the node goes in before that one.
            Place(node, n, 0);
        } else {
            QTreeWidgetItem *parent = node->parent();
            // Here the neighbour is moved before the node, which gives the same order while the
            // node itself stays in the tree.
            Place(n, parent, IndexIn(tlMain, node));
        }
    }
    tlMain->setCurrentItem(node, colName);
    // Numbers the node's new siblings only. The ones it left keep their numbers, with a gap that
    // does not change their order.
    RenumberSiblings(node);
    UpdateMenuEditorButtons();
}

void TfrmDbTree::MoveUpOneLevel()
{
    CommitEditor();
    QTreeWidgetItem *node = FocusedId() < 0 ? nullptr : tlMain->currentItem();
    if (!node || !node->parent())
        return;
    QTreeWidgetItem *parent = node->parent();
    // Null when the parent is at the root; Place then inserts at the top level.
    QTreeWidgetItem *grand = parent->parent();
    // The node ends as its former parent's next sibling.
    Place(node, grand, IndexIn(tlMain, parent) + 1);
    RenumberSiblings(node);
    UpdateMenuEditorButtons();
}

void TfrmDbTree::MoveDownOneLevel()
{
    CommitEditor();
    QTreeWidgetItem *node = FocusedId() < 0 ? nullptr : tlMain->currentItem();
    if (!node)
        return;
    // Only shown siblings count: with A, B (hidden) and C, C becomes the last child of A, not of
    // the unseen B. The first shown sibling has none to go under and stays.
    const QList<QTreeWidgetItem *> siblings = Shown(node->parent());
    const int at = siblings.indexOf(node);
    if (at <= 0)
        return;
    QTreeWidgetItem *previous = siblings.at(at - 1);
    Place(node, previous, previous->childCount());
    RenumberSiblings(node);
    UpdateMenuEditorButtons();
}

// Called once the tree has finished the drop. The node already stands in its new place; what is
// left is to hide filtered rows again and to write the new parent and order into the rows.
void TfrmDbTree::NodeDropped(int Id)
{
    QTreeWidgetItem *node = NodeOf(Id);
    if (!node)
        return;
    HideFilteredRows();
    tlMain->setCurrentItem(node, colName);
    RenumberSiblings(node);
    UpdateMenuEditorButtons();
}

// Writes the parent and 100, 200, 300 and so on into the shown children of Node's parent, Node
// among them. This is how a moved node's row learns its new parent. Hidden siblings keep their old
// numbers.
void TfrmDbTree::RenumberSiblings(QTreeWidgetItem *Node)
{
    QTreeWidgetItem *parent = Node->parent();
    const int parentId = parent ? IdOf(parent) : -1;
    const QList<QTreeWidgetItem *> siblings = Shown(parent);
    for (int i = 0; i < siblings.size(); ++i)
        if (TMenuRow *row = FTable.Find(IdOf(siblings.at(i)))) {
            row->DisplayOrder = (i + 1) * 100;
            row->ParentId = parentId;
        }
}

void TfrmDbTree::SaveNodeLevels()
{
    const TMenuTree *tree = MenuTree(tlMain);
    // Level is the depth in the tree, 0 at the root: the first shown child of the second root gets
    // Level 1 and DisplayOrder 100. A hidden node is passed over with its whole branch, so those
    // rows keep what they had.
    std::function<void(const QModelIndex &, int)> visit = [&](const QModelIndex &Parent, int Depth) {
        const QList<QModelIndex> nodes = ShownRows(tlMain, Parent);
        const int parentId = Parent.isValid() ? IdOf(tree->ItemAt(Parent)) : -1;
        for (int i = 0; i < nodes.size(); ++i) {
            if (TMenuRow *row = FTable.Find(IdOf(tree->ItemAt(nodes.at(i))))) {
                row->Level = Depth;
                row->ParentId = parentId;
                row->DisplayOrder = (i + 1) * 100;
            }
            visit(nodes.at(i), Depth + 1);
        }
    };
    visit(QModelIndex(), 0);
}

void TfrmDbTree::FullExpand()
{
    CommitEditor();
    tlMain->expandAll();
}

void TfrmDbTree::FullCollapse()
{
    CommitEditor();
    tlMain->collapseAll();
}

void TfrmDbTree::HideFilteredRows()
{
    // Rows are hidden through the view, found by their rows in the model: a node
    // taken out and put back (Place, a drop) comes back shown, so each move hides
    // again what the filter left out.
    const TMenuTree *tree = MenuTree(tlMain);
    const QAbstractItemModel *model = tlMain->model();
    std::function<void(const QModelIndex &)> visit = [&](const QModelIndex &Parent) {
        const int count = model->rowCount(Parent);
        for (int i = 0; i < count; ++i) {
            const QModelIndex index = model->index(i, 0, Parent);
            const bool hide = FFilteredOut.contains(IdOf(tree->ItemAt(index)));
            // Only rows whose state differs are touched, which spares the view needless work on a
            // long menu.
            if (tlMain->isRowHidden(i, Parent) != hide)
                tlMain->setRowHidden(i, Parent, hide);
            // Goes below hidden rows as well, so that their children are in the right state when
            // the parent shows again.
            visit(index);
        }
    };
    visit(QModelIndex());
}

void TfrmDbTree::ApplyFilter()
{
    const bool checkedOnly = actShowChecked->isChecked();
    // Worked out afresh from the rows each time; moves in between reuse the stored ids through
    // HideFilteredRows.
    FFilteredOut.clear();
    for (QTreeWidgetItemIterator it(tlMain); *it; ++it) {
        const int id = IdOf(*it);
        const TMenuRow *row = FTable.Find(id);
        const bool chart = row && row->Type.compare(QLatin1String("Chart"), Qt::CaseInsensitive) == 0;
        // Chart rows, and nodes without a row, are hidden whether the filter is on or not. A
        // ticked item below an unticked one disappears with its parent when the filter is on.
        if (!row || chart || (checkedOnly && !row->Show))
            FFilteredOut.insert(id);
    }
    HideFilteredRows();
    // A focused node the filter has just hidden hands the focus to a shown one, so that
    // the commands work on what the user sees.
    if (QTreeWidgetItem *current = tlMain->currentItem(); current && current->isHidden())
        if (QTreeWidgetItem *shown = ShownNeighbour(current))
            tlMain->setCurrentItem(shown, std::max(tlMain->currentColumn(), 0));
}

void TfrmDbTree::SetShowCheckedOnly(bool Down)
{
    // Saves the order while the nodes shown so far are still shown; after the filter has run,
    // those it hides would be passed over.
    AcceptEdits();
    if (actShowChecked->isChecked() != Down) {
        // Without the blocker the toggled signal would call this method a second time.
        const QSignalBlocker block(actShowChecked);
        actShowChecked->setChecked(Down);
    }
    ApplyFilter();
    // Stored at once, so the choice outlasts a Cancel.
    TGeneralSettings(FContext.Settings()).SetFilterMenuItems(Down);
    UpdateMenuEditorButtons();
}

void TfrmDbTree::SetColumnChecked(int Column, bool Checked)
{
    // The text columns have no check marks; setting a state on them would make boxes appear there.
    if (Column != colName && Column != colAnonymous && Column != colGroup && Column != colNavbar)
        return;
    CommitEditor();
    const bool old = FSettingColumn;
    // Holds back the warnings, which would otherwise come up as one message box after another, row
    // by row.
    FSettingColumn = true;
    // The nodes are listed before the first change. Unticking the name column under the filter
    // hides nothing during the loop, because NodeChanged queues that work. Hidden nodes keep their
    // marks.
    for (QTreeWidgetItem *n : ShownOrder())
        n->setCheckState(Column, Check(Checked));   // each change goes to its row
    FSettingColumn = old;
}

void TfrmDbTree::HeaderMenu(const QPoint &At)
{
    const int column = tlMain->header()->logicalIndexAt(At);
    // A click beyond the last column gives -1, which leaves both entries disabled, as over a text
    // column.
    const bool checkColumn = column == colName || column == colAnonymous || column == colGroup || column == colNavbar;
    QMenu menu(this);
    QAction *all = menu.addAction(QStringLiteral("&Select all"));
    QAction *none = menu.addAction(QStringLiteral("&Unselect all"));
    all->setEnabled(checkColumn);
    none->setEnabled(checkColumn);
    // Null when the menu is closed without a choice; neither branch below then applies.
    QAction *chosen = menu.exec(tlMain->header()->mapToGlobal(At));
    if (chosen == all)
        SetColumnChecked(column, true);
    else if (chosen == none)
        SetColumnChecked(column, false);
}

// Enables the commands by the same conditions the commands test themselves. When a command learns
// a new case, this must follow, or a button will do nothing or stay gray.
void TfrmDbTree::UpdateMenuEditorButtons()
{
    QTreeWidgetItem *node = FocusedId() < 0 ? nullptr : tlMain->currentItem();
    const TMenuRow *row = node ? FTable.Find(IdOf(node)) : nullptr;
    actAdd->setEnabled(true);
    actAddChild->setEnabled(node);
    actEdit->setEnabled(node);
    // Items of project objects come back with their objects: only custom ones,
    // and those whose object is gone, can be deleted.
    actDelete->setEnabled(row && (row->CustomUrl || row->ObjectGone));
    actLevelUp->setEnabled(node && node->parent());
    const QList<QTreeWidgetItem *> siblings = node ? Shown(node->parent()) : QList<QTreeWidgetItem *>();
    // The first shown sibling has nobody before it to go under, as in MoveDownOneLevel.
    actLevelDown->setEnabled(node && siblings.indexOf(node) > 0);
    const QList<QTreeWidgetItem *> order = ShownOrder();
    const int at = node ? order.indexOf(node) : -1;
    actMoveUp->setEnabled(at > 0);
    // Moving down needs a shown node behind this one that is not part of its own branch. For a
    // last root item with three children, those three are all that follow, so the button stays
    // off.
    bool after = false;
    if (at >= 0)
        for (int i = at + 1; i < order.size() && !after; ++i) {
            bool below = false;
            for (QTreeWidgetItem *q = order.at(i)->parent(); q; q = q->parent())
                below = below || q == node;
            after = !below;
        }
    actMoveDown->setEnabled(after);
}

void TfrmDbTree::NodeChanged(QTreeWidgetItem *Node, int Column)
{
    // The change comes from the code filling or moving nodes, and the row already holds the value.
    if (FUpdating)
        return;
    TMenuRow *row = FTable.Find(IdOf(Node));
    if (!row)
        return;
    // Text columns have no check state and read as unticked here; their cases do not use it.
    const bool checked = Node->checkState(Column) == Qt::Checked;
    bool warn = false;
    switch (Column) {
    case colName:
        // A new text and a new tick in this column both arrive here without telling which one
        // changed, so both are written.
        row->Text = Node->text(colName);
        if (row->Show != checked) {
            row->Show = checked;
            // Queued, since the filter hides rows and may move the focus, which should wait until
            // the tree is done with the change it is reporting.
            if (actShowChecked->isChecked())
                QMetaObject::invokeMethod(this, [this] { ApplyFilter(); UpdateMenuEditorButtons(); }, Qt::QueuedConnection);
        }
        break;
    case colIconClass:
        row->IconClass = Node->text(colIconClass);
        break;
    case colUrl:
        if (row->CustomUrl)
            row->Url = Node->text(colUrl);
        else {
            // An item tied to a table keeps its address: the cell gets the row's value back. The
            // blocker keeps that from coming round to this method again.
            const QSignalBlocker block(tlMain);
            Node->setText(colUrl, row->Url);
        }
        break;
    case colAnonymous:
        row->Anonymous = checked ? AnonymousListBit : 0;
        break;
    case colGroup:
        // Warns when the box goes from off to on, not when the same value is set again; the old
        // value must be read before it is overwritten.
        warn = checked && !row->Group;
        row->Group = checked;
        break;
    case colNavbar:
        warn = checked && !row->Navbar;
        row->Navbar = checked;
        break;
    default:
        break;
    }
    // The row is already changed at this point: the warning informs and takes nothing back.
    if (warn && !FSettingColumn)
        ShowWarnings(row->Id, Column);
}

void TfrmDbTree::ShowWarnings(int Id, int Column)
{
    const TMenuRow *row = FTable.Find(Id);
    QTreeWidgetItem *node = NodeOf(Id);
    if (!row || !node)
        return;
    // The advice depends on where the node stands in the tree now, not on the row's stored Level
    // or ParentId, which may lag behind.
    const bool atRoot = node->parent() == nullptr;
    QStringList texts;
    if (Column == colGroup) {
        // Several messages can apply at once: an item at the root with an address and both boxes
        // ticked gets this one and the navbar advice, in a single box.
        if (!row->Url.isEmpty())
            texts << QStringLiteral("Group Title does not support URL.");
        if (!row->Navbar && !atRoot)
            texts << QStringLiteral("Using Group Title only at the root level for vertical menu is recommended.");
        if (row->Navbar && atRoot)
            texts << GroupNavbarText;
    } else if (Column == colNavbar) {
        // childCount includes children the filter hides, as they still belong to the menu.
        if (!row->Url.isEmpty() && atRoot && node->childCount() > 0)
            texts << QStringLiteral("Root level navbar menu item with sub menu does not support URL. Clicking the menu item "
                                    "will always open sub menu.");
        if (row->Group && atRoot)
            texts << GroupNavbarText;
    }
    if (texts.isEmpty())
        return;
    QString text;
    for (const QString &t : texts)
        text += t + QStringLiteral("\r\n\r\n");
    // The trim removes the blank line that the loop leaves after the last message.
    FContext.Dialogs().MessageDlg(text.trimmed(), TMsgDlgType::mtWarning, mbOK);
}

// FUpdating stays off on purpose of the path taken: the change runs through NodeChanged like a
// click, so the row is updated and a warning may appear. An unknown id does nothing.
void TfrmDbTree::SetCellChecked(int Id, int Column, bool Checked)
{
    if (QTreeWidgetItem *node = NodeOf(Id))
        node->setCheckState(Column, Check(Checked));
}

// Takes the same way as typed text, so an address set on an item without CustomUrl is put back to
// the row's own.
void TfrmDbTree::SetCellText(int Id, int Column, const QString &Text)
{
    if (QTreeWidgetItem *node = NodeOf(Id))
        node->setText(Column, Text);
}
