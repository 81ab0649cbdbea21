#pragma once
// The visual query builder: one box per table or view of the statement with a
// check box per field, the joins drawn as links between fields, the project's
// objects in a list to drag from, and a grid of the selected columns (alias,
// sort, sort order, grouping or aggregate, criteria). It edits a SELECT model
// (SelectStatement.h) and writes its SQL for the dialect.
#include "database/QueryBuilderMetadata.h"
#include "database/SelectStatement.h"
#include <QHash>
#include <QPointF>
#include <QWidget>
#include <functional>

class QGraphicsPathItem;
class QGraphicsScene;
class QGraphicsView;
class QSplitter;
class QTableWidget;
class QTreeWidget;
class TqbTableBox;

class TQueryBuilderView : public QWidget {
    Q_OBJECT
public:
    // The columns grid's columns.
    enum TGridColumn { gcColumn, gcAlias, gcSort, gcSortOrder, gcGrouping, gcCriteria, gcCount };

    explicit TQueryBuilderView(QWidget *Parent = nullptr);
    ~TQueryBuilderView() override;

    // Rows of the columns grid shown without scrolling at the wanted size.
    static constexpr int GridRowsWanted = 6;
    // The objects whole, the grid's columns whole with GridRowsWanted rows, and a
    // diagram for a few boxes.
    QSize sizeHint() const override;

    void SetDialect(SelectSql::TqbType Dialect);
    SelectSql::TqbType Dialect() const { return FDialect; }
    void SetMetadata(const TqbMetadata &Metadata);
    const TqbMetadata &Metadata() const { return FMetadata; }
    // Reads the fields of the object of that name into the metadata when the user
    // asks for its box (it is dropped, chosen in the list or named by the statement
    // set) and they were not read yet (TqbObject::Loaded); ReadOfflineObject.
    using TObjectReader = std::function<bool(TqbMetadata &Metadata, const QString &Name)>;
    void SetObjectReader(TObjectReader Reader) { FReader = std::move(Reader); }

    void Clear();
    // No object in the statement.
    bool IsEmpty() const;
    void SetSelect(const SelectSql::TSelect &Select);
    const SelectSql::TSelect &Select() const { return FSelect; }
    // The statement as the dialect writes it (all columns when none is ticked);
    // empty when IsEmpty.
    QString SqlText() const;
    // The user changed the statement here since it was last set.
    bool ChangedByUser() const { return FChangedByUser; }

    // ---- what the user does (also reachable by tests) ----
    // Adds a box for the project object; joined to the boxes present through the
    // project's relationships. Returns its position among the statement's tables
    // (0 = FROM), -1 for an unknown object.
    int AddObject(const QString &Name);
    // Removes the table at that position with its columns and joins.
    void RemoveObject(int Ref);
    // Ticks or clears a field of a box: the column joins or leaves the select list.
    void SetFieldChecked(int Ref, const QString &Field, bool Checked);
    bool IsFieldChecked(int Ref, const QString &Field) const;
    // Joins two boxes on two fields (a field dragged onto another).
    void LinkFields(int RefA, const QString &FieldA, int RefB, const QString &FieldB);
    // The kind of the join of the table at position Ref (1 and on): a link's menu.
    void SetJoinKind(int Ref, SelectSql::TJoin::TKind Kind);
    // A cell of the columns grid as the user edits it.
    void SetGridText(int Row, TGridColumn Column, const QString &Text);
    QString GridText(int Row, TGridColumn Column) const;

    // Places the boxes in rows (kept places stay).
    void LayoutBoxes();
    int BoxCount() const { return int(FBoxes.size()); }
    int LinkCount() const { return int(FLinks.size()); }
    QGraphicsScene *Scene() const { return FScene; }
    QGraphicsView *DiagramView() const { return FView; }
    QTableWidget *ColumnsGrid() const { return FGrid; }
    QTreeWidget *ObjectList() const { return FObjects; }

    // Positions in the statement: 0 = FROM, n = the n-th join.
    int RefCount() const;
    const SelectSql::TTableRef &Ref(int Index) const;
    // The alias, else the name: how columns name the table.
    SelectSql::TIdent Qualifier(int Ref) const;
    // The fields the box of the table at position Ref shows: the project object's,
    // else those the statement names.
    QStringList BoxFields(int Ref, QList<bool> *Keys = nullptr) const;

public slots:
    void SetObjectListVisible(bool Visible);

signals:
    // The user changed the statement (an object, a field, a join or a column).
    void UserChanged();

private:
    friend class TqbTableBox;
    friend class TqbDiagramView;
    void Rebuild();
    void RebuildBoxes();
    void RebuildLinks();
    void RebuildGrid();
    int ObjectListWidthWanted() const;
    int GridHeightWanted() const;
    void FillObjectList();
    // The object's fields read when they were not (the reader's work); the object
    // as it is now.
    const TqbObject *WantedObject(const QString &Name);
    void Changed();
    int RefOfQualifier(const QString &Text) const;
    QString ColumnRefText(const SelectSql::TColumn &Column) const;
    // What ORDER BY names to sort by Column: its summary when it has one.
    QString SortRefText(const SelectSql::TColumn &Column) const;
    bool SortsBy(const SelectSql::TOrder &Order, const SelectSql::TColumn &Column) const;
    // WHERE and HAVING from the conditions no column claims and the columns' criteria.
    void WriteConditions();
    QString FieldRefText(int Ref, const QString &Field) const;
    void GridEdited(int Row, int Column);
    void ApplyGrid();

    SelectSql::TqbType FDialect = SelectSql::qbSQL;
    TqbMetadata FMetadata;
    TObjectReader FReader;
    SelectSql::TSelect FSelect;
    bool FChangedByUser = false;
    bool FFilling = false;

    QTreeWidget *FObjects = nullptr;
    QGraphicsScene *FScene = nullptr;
    QGraphicsView *FView = nullptr;
    QTableWidget *FGrid = nullptr;
    QSplitter *FOuter = nullptr;
    QSplitter *FInner = nullptr;
    QList<TqbTableBox *> FBoxes;
    QList<QGraphicsPathItem *> FLinks;
    QHash<QString, QPointF> FPlaces;   // a box's place by its qualifier (case-folded)
    // Per select-list column: its criteria (part of WHERE), its sort and sort order.
    QStringList FCriteria;
    QString FWhereRest;   // the WHERE conditions no column claims
    QString FHavingRest;  // the HAVING conditions no summarised column claims
};
