#pragma once
// "Master/Detail": the visual editor of one table's master/detail relationships.
// The object list on the left, the diagram on the right; the caller hands in the
// existing relationships with AddLink and reads the drawn ones back with
// GetRelationships after OK. The dialog itself writes nothing to the project.
#include "relations/RelationsLogic.h"
#include "relations/RelationshipDiagram.h"
#include <QDialog>

class QMenu;
class QPushButton;
class QTimer;
class QTreeWidget;
class TRelationsHost;

class TfrmRelationships : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRelationships(TRelationsHost &Host, QWidget *Parent = nullptr);

    void SetCaption(const QString &AName);
    QString TableName() const { return FTableName; }
    // The box of that name and type: the existing one, else a new one when the
    // name is a project object; nullptr otherwise.
    TDiagramBox *AddTable(const QString &AName, TItemType ItemType);
    TDiagramBox *FindTable(const QString &AName, TItemType ItemType) const;
    // Draws the relationship; the last link it added, or nullptr. Nothing is drawn
    // when its objects are linked through another pair of their boxes already.
    TDiagramLink *AddLink(const TRelationship &ARel);
    // The master and detail objects of every relationship the diagram showed from the
    // project (handed in or brought by a dropped object), whether still drawn or
    // not: OK replaces each of them by what the diagram holds.
    QList<TRelationshipPair> ShownRelationships() const { return FShown; }
    // One relationship per (master box, detail box) pair with links, Seq 0.
    void GetRelationships(QList<TRelationship> &AList) const;
    // Whether an object dragged from the list may be dropped, and the drop: the
    // box, with the project's relationships between it and the boxes shown.
    bool CanDropObject(const QString &AName) const;
    TDiagramBox *DropObject(const QString &AName);
    bool Execute();

    QTreeWidget *tvTables = nullptr;
    TRelationshipDiagram *diagRelationships = nullptr;
    QPushButton *miDelete = nullptr;
    QPushButton *miClear = nullptr;
    QMenu *PopupMenu = nullptr;
    QTimer *Timer1 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnHelp = nullptr;

public slots:
    void miDeleteClick();
    void miClearClick();
    // What the timer does when it fires: removes the selected box and link.
    void Timer1Timer();

private:
    void FillObjectList();
    // Draws the project's relationships between a dropped box and the boxes shown.
    void AddKnownLinks(const TDiagramBox *Dropped);
    // Tells the user why a field pair was not drawn.
    void FieldDropRefused(const QString &Master, const QString &Detail, const QString &Twin);
    void UpdateButtons();

    // The working set: every link the dialog holds, drawn or waiting for a box of
    // its pair to come back (a removed box takes its links off the diagram, not out
    // of the set); a link the user deletes leaves it. A dropped box is drawn with
    // the links of the set, and with the project's relationships of pairs the
    // dialog never held only.
    struct TKeptLink {
        QString Master, Detail, MasterField, DetailField;
        bool Integrity = false, Update = false, Delete = false;
        bool operator==(const TKeptLink &O) const
        {
            return Master == O.Master && Detail == O.Detail && MasterField == O.MasterField && DetailField == O.DetailField;
        }
    };
    static TKeptLink KeptLinkOf(const TDiagramLink *Link);
    void Keep(const TDiagramLink *Link);
    // Before a box goes: its links stay in the set.
    void KeepLinksOf(const TDiagramBox *Box);

    TRelationsHost &FHost;
    QString FTableName;
    QList<TRelationshipPair> FShown;
    QList<TKeptLink> FKept;
    QList<TRelationshipPair> FKnown;   // pairs taken from the caller, the project or the user
};
