#pragma once
// The file-selection dialog of a generation run: the objects that take part in
// generation with their output files, and the project's other files, as a
// two-level tree with the check columns "Output" and "No header/footer". The
// choices go back into the generator library only when the dialog closes with
// its OK button ("&Generate"); Cancel leaves the library as it was.
#include "generate/FileSelection.h"
#include <QDialog>

class QAction;
class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;
class TCurrentObjects;

class TfrmGenerate : public QDialog {
    Q_OBJECT
public:
    // Current may be null (no bookmark is kept then).
    TfrmGenerate(TAppContext &Context, TCurrentObjects *Current, QWidget *Parent = nullptr);
    ~TfrmGenerate() override;

    // Fills the tree, shows the dialog modally and returns true when it closed
    // with OK. The current table and field are kept.
    bool Execute();

    QTreeWidget *tlGenerate = nullptr;
    QToolBar *ToolBar = nullptr;
    QAction *actSelectAll = nullptr;
    QAction *actUnselectAll = nullptr;
    QAction *actExpandAll = nullptr;
    QAction *actCollapseAll = nullptr;
    QMenu *PopupMenu = nullptr;          // of a check column's header
    QAction *miSelectAll = nullptr;
    QAction *miUnselectAll = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Which check column the popup commands apply to: 1 Output, 2 No
    // header/footer, 0 none.
    int TreeTag = 0;

    // The rows as the dialog holds them.
    const TFileSelection &Selection() const { return FSelection; }

    // Loads the tree from the library.
    void FormShow();
    // A click on a cell (mouse button released over it). Row -1: the group row.
    void tlGenerateMouseUp(int Group, int Row, int Column);
    // Right button released over a header section: remembers a check column and
    // opens the popup (Popup false: only remembers, for tests).
    void HeaderMouseUp(int Section, const QPoint &GlobalPos, bool Popup = true);
    // Every check of the column in TreeTag; TreeTag returns to 0.
    void SetColumnAll(bool Value);
    void ExpandAll();
    void CollapseAll();
    // The tree item of a group row (Row -1) or file row; nullptr when none.
    QTreeWidgetItem *Item(int Group, int Row = -1) const;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

public slots:
    void accept() override;
    void reject() override;

private:
    // A click or the space bar on a cell of Item.
    void ToggleCell(QTreeWidgetItem *Item, int Column);
    void Refresh();
    void FitColumns();
    bool HasTableGen() const;
    void SavePlacement();
    // Writes the file choices and the groups' expanded state into the library.
    void WriteChoicesBack();

    TAppContext &FContext;
    TCurrentObjects *FCurrent;
    TFileSelection FSelection;
    bool FUpdating = false;
    bool FPlaced = false;   // a placement the user kept was restored
};
