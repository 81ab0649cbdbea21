#pragma once
#include <array>
// The rows and columns of a banded grid: a list of rows, or group rows with one
// level of child rows below them. Every cell holds text. Columns are grouped into
// bands (a caption over several column captions); captions, visibility and editors
// of bands and columns can change at run time.
//
// Check-box columns keep "True" or "False" in their cells. An empty cell means the
// setting does not apply to that row and shows no box, except in a column that
// allows the grayed state, where it shows the partly-set box.
#include <QAbstractItemModel>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

enum class TGridEditor : quint8 {
    None,       // read-only text
    Text,       // line edit
    ButtonText, // line edit with a button
    Button,     // read-only text with a button
    Spin,       // whole numbers from MinValue to MaxValue
    Combo,      // fixed list of Items
    CheckBox    // read-only in the control; a click is a command of the grid's owner
};

struct TGridColumn {
    QString Name;          // the column's component name ("colTableName")
    QString Caption;
    int Band = 0;
    TGridEditor Editor = TGridEditor::None;
    bool Visible = true;
    bool AllowGrayed = false;
    QStringList Items;     // Combo
    int MinValue = 0;      // Spin
    int MaxValue = 0;
    bool ImmediateEdit = false; // the editor opens on the first click (a combo drops down)
};

struct TGridBand {
    QString Caption;
    bool Visible = true;
    bool Fixed = false;    // kept at the left edge while the grid scrolls sideways
};

// One row. Owned by the model; a pointer stays valid until the row is removed or
// the model cleared.
struct TGridRow {
    int Image = -1;
    TGridRow *Parent = nullptr;
    std::vector<std::unique_ptr<TGridRow>> Children;
    int Position = 0; // among its siblings
    bool IsTopLevel() const { return Parent == nullptr; }
    // The cell's text; empty for a cell never set. The reference stays valid until
    // the row's cells change.
    const QString &Text(int Column) const;
    // Sets the cell; false when it held that text already.
    bool SetText(int Column, const QString &Text);
    // Empties the cells from Column on.
    void Truncate(int Column);

private:
    // A grid of many rows holds mostly "True", "False" and empty cells: those take two
    // bits each, any other text is kept in a short list ordered by column.
    enum TMark : quint64 { mEmpty = 0, mTrue = 1, mFalse = 2, mText = 3 };
    TMark Mark(int Column) const;
    void SetMark(int Column, TMark Mark);
    std::vector<quint64> FMarks;
    std::vector<std::pair<int, QString>> FTexts;
};

class TBandedGridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The raw text of a cell, whatever the column's editor.
    static constexpr int CellTextRole = Qt::UserRole + 1;
    static constexpr int ImageIndexRole = Qt::UserRole + 2;

    explicit TBandedGridModel(QObject *Parent = nullptr);
    ~TBandedGridModel() override;

    // ---- columns and bands ----
    void SetLayout(const QVector<TGridColumn> &Columns, const QVector<TGridBand> &Bands);
    int ColumnCount() const { return FColumns.size(); }
    int BandCount() const { return FBands.size(); }
    const TGridColumn &Column(int Index) const { return FColumns.at(Index); }
    const TGridBand &Band(int Index) const { return FBands.at(Index); }
    // Position of the column with that component name; -1 when none.
    int ColumnByName(const QString &Name) const;
    // The column-position cache of a grid whose columns are named by Defs (each with
    // a Name): Pos[id] = the column's position or -1; IdAt[position] = its id, or N
    // for a position no definition names.
    template <class TId, size_t N, class TDef>
    void FillColumnCache(const TDef (&Defs)[N], std::array<int, N> &Pos, std::array<TId, N> &IdAt) const
    {
        Pos.fill(-1);
        IdAt.fill(TId(N));
        for (size_t i = 0; i < N; ++i) {
            const int pos = ColumnByName(QString::fromLatin1(Defs[i].Name));
            Pos[i] = pos;
            if (pos >= 0 && size_t(pos) < N)
                IdAt[size_t(pos)] = TId(i);
        }
    }
    void SetColumnVisible(int Column, bool Visible);
    void SetColumnCaption(int Column, const QString &Caption);
    void SetColumnItems(int Column, const QStringList &Items);
    // The choices a combo cell offers on Row: the column's Items unless a grid offers
    // other choices on some rows.
    virtual QStringList CellItems(const TGridRow *Row, int Column) const
    {
        (void)Row;
        return FColumns.at(Column).Items;
    }
    void SetColumnEditor(int Column, TGridEditor Editor);
    void SetColumnImmediateEdit(int Column, bool On);
    void SetBandVisible(int Band, bool Visible);
    void SetBandCaption(int Band, const QString &Caption);
    // Shown: the column and its band are visible.
    bool IsColumnShown(int Column) const;

    // ---- rows ----
    // A flat grid's rows never have children (a plain table); otherwise top-level rows
    // are group rows.
    void SetFlat(bool Flat) { FFlat = Flat; }
    bool IsFlat() const { return FFlat; }
    int TopRowCount() const { return int(FRows.size()); }
    TGridRow *TopRow(int Index) const { return Index >= 0 && Index < TopRowCount() ? FRows[size_t(Index)].get() : nullptr; }
    int RowCount() const; // all rows, children included
    // Appends a row below Parent (a top-level row when Parent is null).
    TGridRow *AddRow(TGridRow *Parent = nullptr);
    void RemoveRow(TGridRow *Row);
    // Moves Row to position To among its siblings.
    void MoveRow(TGridRow *Row, int To);
    // Moves Rows (siblings of Before, or top-level rows when Before is null) so that they
    // stand right before Before, or at the end, keeping their relative order.
    void MoveRowsBefore(QList<TGridRow *> Rows, TGridRow *Before);
    // Sorts the children of Parent (the top-level rows when null), stable.
    void SortRows(const std::function<bool(const TGridRow *, const TGridRow *)> &Less, TGridRow *Parent = nullptr);
    void Clear();
    QString Cell(const TGridRow *Row, int Column) const;
    void SetCell(TGridRow *Row, int Column, const QString &Text);
    void SetImage(TGridRow *Row, int Image);
    // The row whose first cell is Text, else the first whose first cell equals Text
    // with letter case ignored: with Parent among its children, else the top-level rows
    // and the children of each.
    TGridRow *FindRow(const QString &Text, const TGridRow *Parent = nullptr) const;
    // Walks every row in display order.
    void ForEachRow(const std::function<void(TGridRow *)> &Visit) const;

    QModelIndex IndexOf(const TGridRow *Row, int Column = 0) const;
    TGridRow *RowOf(const QModelIndex &Index) const;

    // Changes between BeginUpdate and the matching EndUpdate are announced once at the
    // end: a structural batch (rows added or removed) resets the views, a value batch
    // refreshes every cell. Batches nest; the outermost decides.
    void BeginUpdate(bool Structural = false);
    void EndUpdate();
    bool InUpdate() const { return FUpdateCount > 0; }

    // Which cells the user may edit in place, beyond the column's own editor.
    using TEditFilter = std::function<bool(const TGridRow *Row, int Column)>;
    void SetEditFilter(TEditFilter Filter) { FEditFilter = std::move(Filter); }
    bool CanEdit(const TGridRow *Row, int Column) const;
    // Whether a cell's setting applies to the row: a check box that does not apply is
    // drawn empty whatever its text.
    using TApplyFilter = std::function<bool(const TGridRow *Row, int Column)>;
    void SetApplyFilter(TApplyFilter Filter) { FApplyFilter = std::move(Filter); }
    bool CellApplies(const TGridRow *Row, int Column) const { return !FApplyFilter || FApplyFilter(Row, Column); }

    // The check state a cell shows; an invalid QVariant for no box.
    QVariant CheckState(const TGridRow *Row, int Column) const;

    // QAbstractItemModel
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

signals:
    // Visibility or captions of columns or bands changed.
    void LayoutSettingsChanged();
    // The user's in-place editor posted a value (setData with the edit role).
    void CellEdited(TGridRow *Row, int Column, const QString &Text);

private:
    void Renumber(TGridRow *Parent);
    // First-cell lookups: per parent (nullptr = the top-level rows) and over every
    // row in display order, keyed by the case-folded text. Built on the first lookup,
    // kept up by AddRow and SetCell, dropped by removals, moves and renames.
    using TRowIndex = QHash<QString, TGridRow *>;
    const TRowIndex &ChildIndex(const TGridRow *Parent) const;
    const TRowIndex &AnyIndex() const;
    void IndexRow(TGridRow *Row);
    void ForgetIndex(const TGridRow *Parent);
    static bool ShownBefore(const TGridRow *A, const TGridRow *B);
    mutable QHash<const TGridRow *, TRowIndex> FChildIndex;
    mutable TRowIndex FAnyIndex;
    mutable bool FAnyIndexValid = false;
    std::vector<std::unique_ptr<TGridRow>> &Siblings(TGridRow *Parent) { return Parent ? Parent->Children : FRows; }

    QVector<TGridColumn> FColumns;
    QVector<TGridBand> FBands;
    std::vector<std::unique_ptr<TGridRow>> FRows;
    int FUpdateCount = 0;
    bool FFlat = false;
    bool FStructural = false;
    bool FValuesChanged = false;
    TEditFilter FEditFilter;
    TApplyFilter FApplyFilter;
};
