#pragma once
// The rows of the multi-language property editor's grid. A row holds only what names
// it (its object, field or chart and the phrase's property) and where its default text
// comes from; the text of a language cell is read from the phrase store when the grid
// asks for it, so a grid of many thousand rows costs no more to show than the rows in
// view. What the user typed is kept beside, cell by cell, until it is saved.
#include <QAbstractItemModel>
#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QStringList>
#include <functional>
#include <vector>

class KXPField;
class KXPLanguage;

// One language cell of a row: the object, the field (or chart), the phrase's property
// ("TblPageCaption3", "FldTagCaption2", a menu item's id ...) and the language id.
struct TCellProp {
    QString TableName, FieldName, PropId, LangId;
    bool operator==(const TCellProp &) const = default;
};
// The cells of an editable row by language column as decimal text ("1" the first).
using TCellList = QMap<QString, TCellProp>;
Q_DECLARE_METATYPE(TCellProp)
Q_DECLARE_METATYPE(TCellList)

// Which of the store's phrases the cells of a grid are.
enum class TCaptionPhrases { Table, Field, Chart, Menu, Project };

// One row. Rows that only group carry no cells.
struct TCaptionRow {
    QString Name;             // the object column; a field's row leaves it empty (below)
    int Image = -1;           // of the image list; -1 for none
    bool HasCells = false;
    // The cells' object, field or chart, and property (a menu item's id for menu rows).
    QString Table, Field, PropId;
    // The text of a language without a translation: Default, or when DefaultField is
    // set that field's value of the property PropId, read when shown. A row of
    // DefaultField without a Name and Field of its own is named by the field, one
    // without a Table takes its parent's name and one without a PropId the grid's
    // property: the grid of a large project then holds no text of each field.
    QString Default;
    const KXPField *DefaultField = nullptr;
    std::vector<TCaptionRow> Children;
    // Set when the rows are handed to the model.
    TCaptionRow *Parent = nullptr;
    int Position = 0;
};

class TCaptionsModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Column 0 of an editable row gives its cell list.
    static constexpr int CellsRole = Qt::UserRole + 1;

    explicit TCaptionsModel(QObject *Parent = nullptr);

    // Replaces the content: the column captions (the object column, then one per
    // language), the languages' ids, which phrases the cells are, the property shown
    // and the rows.
    void SetRows(const QStringList &Headers, const QStringList &LangIds, TCaptionPhrases Phrases, const QString &Property,
                 const KXPLanguage *Language, std::vector<TCaptionRow> Rows);
    void Clear();

    const std::vector<TCaptionRow> &TopRows() const { return FRows; }
    // Every row in tree order, collapsed ones included.
    void ForEachRow(const std::function<void(const TCaptionRow &)> &Visit) const;
    QModelIndex IndexOf(const TCaptionRow *Row, int Column = 0) const;
    const TCaptionRow *RowOf(const QModelIndex &Index) const;

    // The text a cell shows: what was typed into it, else the language's phrase, else
    // the row's default.
    QString Text(const TCaptionRow &Row, int Column) const;
    // The text of the object column; the field (or chart) of the cells.
    static QString Name(const TCaptionRow &Row);
    static QString Field(const TCaptionRow &Row);
    static QString Table(const TCaptionRow &Row);
    QString PropId(const TCaptionRow &Row) const { return Row.PropId.isNull() ? FProperty : Row.PropId; }
    TCellList CellList(const TCaptionRow &Row) const;
    int LanguageCount() const { return int(FLangIds.size()); }

    // The cells typed into since the content was loaded, with the text each shows.
    using TEdits = QHash<QPair<const TCaptionRow *, int>, QString>;
    const TEdits &Edits() const { return FEdits; }
    // Whether any cell shows another text than it did in Shown (an earlier Edits()).
    bool ChangedSince(const TEdits &Shown) const;

    // QAbstractItemModel
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &Child) const override;
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    // The text of a cell as loaded: the phrase, else the default.
    QString StoredText(const TCaptionRow &Row, int Column) const;
    const std::vector<TCaptionRow> &ChildrenOf(const TCaptionRow *Row) const { return Row ? Row->Children : FRows; }

    QStringList FHeaders, FLangIds;
    QString FProperty;
    TCaptionPhrases FPhrases = TCaptionPhrases::Table;
    const KXPLanguage *FLanguage = nullptr;
    std::vector<TCaptionRow> FRows;
    TEdits FEdits;
};
