#pragma once
// Window-free parts of the master/detail editors: the relationship record the
// diagram exchanges, the quoted field lists, the rows of the Master/Detail grid,
// their preview text, moving them, and writing them back to the project.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class KXPProject;

// One master/detail relationship as the diagram exchanges it.
struct TRelationship {
    QString MasterTbl;
    QString DetailTbl;
    QString MasterFlds;   // "a","b": each field in double quotes, inner quotes doubled
    QString DetailFlds;   // pairwise with MasterFlds
    bool Integrity = false;
    bool Update = false;
    bool Delete = false;
    int Seq = 0;
};

// The master and detail object of a relationship.
struct TRelationshipPair {
    QString Master;
    QString Detail;
    bool operator==(const TRelationshipPair &) const = default;
};

// "name" with inner double quotes doubled.
QString QuoteFieldName(const QString &Name);
// The names quoted and joined with ",".
QString JoinFieldList(const QStringList &Names);
// A comma list: quoted items unquoted (a doubled quote inside stands for one),
// others trimmed; a comma inside quotes belongs to the name.
QStringList SplitFieldList(const QString &Text);

// A row of the Master/Detail grid.
struct TRelationshipRow {
    int Id = 0;
    QString MasterTable;
    QString DetailTable;
    QString MasterFields;
    QString DetailFields;
    bool Integrity = false;
    bool Update = false;
    bool Delete = false;
    int Seq = 0;
};

// The relationships in which Table is master or detail, as rows sorted by Seq
// (Id the 1-based position in the project, Seq the relationship's sequence, or
// the position too when sequences repeat); NextSeq gets the count + 1.
QList<TRelationshipRow> LoadRelationshipRows(const KXPProject &Project, const QString &Table, int &NextSeq);
// A posted row: the project's relationship of its two tables takes the flags and
// the sequence. False when the project holds no such relationship.
bool PostRelationshipRow(KXPProject &Project, const TRelationshipRow &Row);
// The preview lines master.field = detail.field with quoted names; extra fields
// without a partner are left out.
QString RelationshipPreview(const TRelationshipRow &Row, const std::function<QString(const QString &)> &Quote);
// Whether the row at Index (in Seq order) can move up / down.
bool CanMoveRow(const QList<TRelationshipRow> &Rows, int Index, bool Up);
// Swaps the Seq of the row at Index with its neighbour above (below), posts both
// and sorts the rows again; the moved row's new index, or -1 when it cannot move.
int MoveRow(KXPProject &Project, QList<TRelationshipRow> &Rows, int Index, bool Up);
// The rows of the diagram's result: Id its position from 0, Seq its sequence or
// the next free one (NextSeq increases).
QList<TRelationshipRow> RowsFromRelationships(const QList<TRelationship> &List, int &NextSeq);
// The relationship records of the grid's rows, for the diagram.
QList<TRelationship> RelationshipsFromRows(const QList<TRelationshipRow> &Rows);
// Replaces Table's relationships in the project by the rows: every relationship
// of the table that the diagram showed (Shown: the relationships it was given or
// brought and could draw) goes, each row is added with its field pairs and flags,
// and its Seq becomes the project's sequence; one the diagram could not draw stays
// as it is. A row of objects that the project relates still takes that
// relationship's place. Of Shown, those of two other objects that no row names any
// more are deleted: they were removed in the diagram. A relationship that still
// matches a key of the database in its field pairs stays marked as read from the
// database. Returns one text per row the project refused (empty: all stored).
QStringList StoreRelationships(KXPProject &Project, const QString &Table, QList<TRelationshipRow> &Rows,
                               const QList<TRelationshipPair> &Shown);
