#pragma once
// The content of the "Master/Detail" dock: the grid of the current table's
// relationships (flags written at once, sequence moves, a preview of the field
// pairs under each row) and its tool bar "Relationships" with "Move up",
// "Move down" and "Modify...".
#include "relations/RelationsLogic.h"
#include <QWidget>
#include <functional>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TRelationsHost;
class TfrmRelationships;

class TRelationshipsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TRelationshipsPanel(TRelationsHost &Host, QWidget *Parent = nullptr);
    // The host the panel and its diagram dialog work through.
    TRelationsHost &Host() const { return FHost; }

    // Fills the grid with the current table's relationships (the table options load).
    void LoadRelationships();
    const QList<TRelationshipRow> &Rows() const { return FRows; }
    int NextSeq() const { return FNextSeq; }
    // The focused row in the grid's order, -1 for none.
    int FocusedRow() const;
    void SetFocusedRow(int Index);
    // A flag cell ticked: Column 0 Integrity, 1 Cascade Delete, 2 Cascade Update.
    void SetRowFlag(int Index, int Column, bool Value);
    QString PreviewText(int Index) const;

    // Tests and the caller may run the dialog their own way (default: Execute).
    std::function<bool(TfrmRelationships &)> RunDialog;

    QToolBar *Toolbar = nullptr;
    QTreeWidget *tvRelationship = nullptr;
    QAction *dxBarBtnRelUp = nullptr;
    QAction *dxBarBtnRelDown = nullptr;
    QAction *dxBarBtnEditRelationships = nullptr;

public slots:
    void dxBarBtnRelUpClick();
    void dxBarBtnRelDownClick();
    void dxBarBtnEditRelationshipsClick();
    void tvRelationshipFocusedRecordChanged();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FillGrid(int Focus);
    void ItemChanged(QTreeWidgetItem *Item, int Column);
    KXPProject *Project() const;

    TRelationsHost &FHost;
    QList<TRelationshipRow> FRows;
    int FNextSeq = 1;
    bool FFilling = false;
    bool FEditable = true;   // the current object is a plain one
};
