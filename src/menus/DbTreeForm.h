#pragma once
// The menu editor: a tree over the menu table. Items are added, renamed, ticked,
// moved and re-nested here; the table follows every command, and the project
// only on OK (the caller saves the table then).
#include <QColor>
#include <QDialog>
#include <QSet>
#include <QStringList>

class QAction;
class QDialogButtonBox;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;
class TMenuEditorHost;
class TMenuTable;
struct TMenuRow;

class TfrmDbTree : public QDialog {
    Q_OBJECT
public:
    // The columns, left to right.
    enum TColumn { colName = 0, colIconClass, colUrl, colAnonymous, colGroup, colNavbar, ColumnCount };

    TfrmDbTree(TMenuTable &Table, TAppContext &Context, QWidget *Parent = nullptr);

    // Shows the dialog; on OK the tree's shape is written back into the rows
    // (SaveNodeLevels). True for OK.
    bool Execute();
    // What OK does, without the event loop.
    void AcceptEdits();
    // A name, icon class or address being typed goes into its row and the cell's
    // editor closes. Every command that changes the tree runs it first.
    void CommitEditor();

    // Commands of the tool bar.
    void AddItem(bool AsChild);
    void DeleteItem();
    void EditItem();
    void MoveItem(bool Up);
    void MoveUpOneLevel();
    void MoveDownOneLevel();
    void FullExpand();
    void FullCollapse();
    // "Show checked items only": hides unticked items, stores "FilterMenuItems".
    void SetShowCheckedOnly(bool Down);
    // "&Select all" / "&Unselect all" of a check column: every shown row.
    void SetColumnChecked(int Column, bool Checked);

    // A node was dragged and dropped somewhere in the tree: its new siblings are renumbered.
    void NodeDropped(int Id);
    // Writes every shown node's depth, parent and position (100, 200 ...) into its row.
    void SaveNodeLevels();
    void UpdateMenuEditorButtons();
    QString GetNewItemText() const;
    int GetNextDisplayOrder(bool AsChild) const;

    // The focused item's id; -1 when none.
    int FocusedId() const;
    void FocusId(int Id);
    QTreeWidgetItem *NodeOf(int Id) const;
    // Ids of the shown nodes in tree order (depth first).
    QList<int> VisibleIds() const;
    // A cell changed as the user would change it (the warnings included).
    void SetCellChecked(int Id, int Column, bool Checked);
    void SetCellText(int Id, int Column, const QString &Text);

    QTreeWidget *tlMain = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *actAdd = nullptr, *actAddChild = nullptr, *actDelete = nullptr, *actEdit = nullptr;
    QAction *actLevelUp = nullptr, *actLevelDown = nullptr, *actMoveUp = nullptr, *actMoveDown = nullptr;
    QAction *actExpand = nullptr, *actCollapse = nullptr, *actShowChecked = nullptr, *actMultiLanguage = nullptr;
    // Serves "Multi-Language" (the caption editor on the menu texts); none: the button does nothing.
    TMenuEditorHost *Host = nullptr;
    // The colour of the tree's grid lines (silver).
    static QColor GridLineColor();
    QDialogButtonBox *Buttons = nullptr;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void FitColumns();
    void BuildTree();
    QTreeWidgetItem *MakeNode(const TMenuRow &Row);
    void FillNode(QTreeWidgetItem *Node, const TMenuRow &Row);
    void ApplyFilter();
    // Hides the nodes the filter left out when it last ran (FFilteredOut), shows the others.
    void HideFilteredRows();
    void RenumberSiblings(QTreeWidgetItem *Node);
    void NodeChanged(QTreeWidgetItem *Node, int Column);
    void ShowWarnings(int Id, int Column);
    void HeaderMenu(const QPoint &At);
    // Moves Node under NewParent (nullptr: the root) at Index, keeping the focus.
    void Place(QTreeWidgetItem *Node, QTreeWidgetItem *NewParent, int Index);
    QList<QTreeWidgetItem *> Shown(QTreeWidgetItem *Parent) const;
    QList<QTreeWidgetItem *> ShownOrder() const;
    // Where the focus goes when Node is hidden or about to be deleted: the next shown
    // sibling, else the previous one, else the parent (searched the same way when hidden).
    QTreeWidgetItem *ShownNeighbour(QTreeWidgetItem *Node) const;
    static int Depth(const QTreeWidgetItem *Node);
    static int IdOf(const QTreeWidgetItem *Node);

    TMenuTable &FTable;
    TAppContext &FContext;
    bool FUpdating = false;
    // "Select all" / "Unselect all" set a whole column: not a cell the user
    // changed, so no warnings.
    bool FSettingColumn = false;
    // The ids of the nodes the filter left out when it last ran.
    QSet<int> FFilteredOut;
};
