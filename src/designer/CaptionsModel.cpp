/*
 * Serves a tree of caption rows to a Qt view: column 0 names the object and each further column
 * shows one language. SetRows takes the rows over, links them to their parents and resets the
 * view; from then on every index carries a pointer to its row. A language cell's text is looked up
 * on request: typed text in FEdits first, then the phrase store, then the row's default. setData
 * writes only to FEdits, which is keyed by row pointer and column, so the rows must stay put until
 * the next SetRows or Clear.
 */
#include "designer/CaptionsModel.h"
#include "genlib/KXPLanguage.h"
#include "genlib/KXPObjects.h"
#include "widgets/ImageList.h"
#include <QIcon>

namespace {

// Hands every row its parent and position once the rows have stopped moving.
void Link(std::vector<TCaptionRow> &Rows, TCaptionRow *Parent)
{
    // Children point at elements of the vector itself, so growing or reordering it after this pass
    // would leave dangling Parent pointers and wrong positions.
    for (size_t i = 0; i < Rows.size(); ++i) {
        TCaptionRow &row = Rows[i];
        row.Parent = Parent;
        row.Position = int(i);
        Link(row.Children, &row);
    }
}

void Walk(const std::vector<TCaptionRow> &Rows, const std::function<void(const TCaptionRow &)> &Visit)
{
    for (const TCaptionRow &row : Rows) {
        Visit(row);
        Walk(row.Children, Visit);
    }
}

} // namespace

TCaptionsModel::TCaptionsModel(QObject *Parent) : QAbstractItemModel(Parent) {}

void TCaptionsModel::SetRows(const QStringList &Headers, const QStringList &LangIds, TCaptionPhrases Phrases,
                             const QString &Property, const KXPLanguage *Language, std::vector<TCaptionRow> Rows)
{
    beginResetModel();
    FProperty = Property;
    FHeaders = Headers;
    FLangIds = LangIds;
    FPhrases = Phrases;
    FLanguage = Language;
    FRows = std::move(Rows);
    Link(FRows, nullptr);
    // The keys are addresses of the old rows and must go with them. For the same reason a copy of
    // Edits() taken before this call can no longer be compared.
    FEdits.clear();
    endResetModel();
}

void TCaptionsModel::Clear()
{
    // Headers and language ids stay, so an emptied grid keeps its column captions.
    beginResetModel();
    FRows.clear();
    FEdits.clear();
    FLanguage = nullptr;
    endResetModel();
}

void TCaptionsModel::ForEachRow(const std::function<void(const TCaptionRow &)> &Visit) const { Walk(FRows, Visit); }

QModelIndex TCaptionsModel::IndexOf(const TCaptionRow *Row, int Column) const
{
    // Link has stored the position, so no search among the siblings is needed.
    return Row ? createIndex(Row->Position, Column, const_cast<TCaptionRow *>(Row)) : QModelIndex();
}

const TCaptionRow *TCaptionsModel::RowOf(const QModelIndex &Index) const
{
    return Index.isValid() && Index.model() == this ? static_cast<const TCaptionRow *>(Index.internalPointer()) : nullptr;
}

QString TCaptionsModel::Name(const TCaptionRow &Row)
{
    // The test is for null, not empty: a row given an empty but non-null Name keeps it and is not
    // named by its field.
    return Row.Name.isNull() && Row.DefaultField ? Row.DefaultField->FldName() : Row.Name;
}

QString TCaptionsModel::Field(const TCaptionRow &Row)
{
    return Row.Field.isNull() && Row.DefaultField ? Row.DefaultField->FldName() : Row.Field;
}

QString TCaptionsModel::Table(const TCaptionRow &Row)
{
    return Row.Table.isNull() && Row.Parent ? Name(*Row.Parent) : Row.Table;
}

QString TCaptionsModel::StoredText(const TCaptionRow &Row, int Column) const
{
    // With two languages, columns 1 and 2 read FLangIds 0 and 1; columns 0 and 3 give a null
    // string.
    if (Column < 1 || Column > FLangIds.size() || !Row.HasCells)
        return QString();
    const QString &lang = FLangIds.at(Column - 1);
    QString phrase;
    if (FLanguage) {
        switch (FPhrases) {
        case TCaptionPhrases::Table: phrase = FLanguage->GetTablePhrase(lang, Table(Row), PropId(Row)); break;
        case TCaptionPhrases::Field: phrase = FLanguage->GetFieldPhrase(lang, Table(Row), Field(Row), PropId(Row)); break;
        case TCaptionPhrases::Chart: phrase = FLanguage->GetChartPhrase(lang, Table(Row), Field(Row), PropId(Row)); break;
        case TCaptionPhrases::Menu:
            phrase = FLanguage->GetMenuPhrase(lang, Row.PropId.toInt(), QStringLiteral("MenuText"));
            break;
        case TCaptionPhrases::Project: phrase = FLanguage->GetProjectPhrase(lang, Row.PropId); break;
        }
    }
    // An empty phrase counts as no translation, so the cell falls back to the default.
    if (!phrase.isEmpty())
        return phrase;
    if (Row.DefaultField)
        return Row.DefaultField->GetPropertyValue(PropId(Row)).toString();
    return Row.Default;
}

QString TCaptionsModel::Text(const TCaptionRow &Row, int Column) const
{
    if (Column == 0)
        return Name(Row);
    // Presence in FEdits decides, not the text: a cell the user has emptied shows empty instead of
    // falling back to the stored phrase.
    const auto typed = FEdits.constFind({&Row, Column});
    return typed != FEdits.cend() ? *typed : StoredText(Row, Column);
}

TCellList TCaptionsModel::CellList(const TCaptionRow &Row) const
{
    TCellList cells;
    if (!Row.HasCells)
        return cells;
    for (int c = 0; c < FLangIds.size(); ++c)
        cells.insert(QString::number(c + 1), {Table(Row), Field(Row), PropId(Row), FLangIds.at(c)});
    return cells;
}

// Shown must stem from the same load, as its row pointers are followed here.
bool TCaptionsModel::ChangedSince(const TEdits &Shown) const
{
    // A cell typed into in neither shows its stored text both times.
    const auto differs = [&](const QPair<const TCaptionRow *, int> &Cell) {
        const auto then = Shown.constFind(Cell);
        return Text(*Cell.first, Cell.second) != (then != Shown.cend() ? *then : StoredText(*Cell.first, Cell.second));
    };
    for (auto it = FEdits.cbegin(); it != FEdits.cend(); ++it)
        if (differs(it.key()))
            return true;
    // Catches cells that have left FEdits. If Shown holds "A" for a cell and the user has since
    // typed the stored text "B" again, setData removed the edit; the first loop misses the cell,
    // this one compares "B" with "A".
    for (auto it = Shown.cbegin(); it != Shown.cend(); ++it)
        if (!FEdits.contains(it.key()) && differs(it.key()))
            return true;
    return false;
}

QModelIndex TCaptionsModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    // Only column 0 has children, as Qt's tree views expect; rowCount applies the same rule.
    if (Column < 0 || Column >= columnCount() || (Parent.isValid() && Parent.column() != 0))
        return {};
    const std::vector<TCaptionRow> &rows = ChildrenOf(RowOf(Parent));
    if (Row < 0 || size_t(Row) >= rows.size())
        return {};
    return createIndex(Row, Column, const_cast<TCaptionRow *>(&rows[size_t(Row)]));
}

QModelIndex TCaptionsModel::parent(const QModelIndex &Child) const
{
    const TCaptionRow *row = RowOf(Child);
    return row && row->Parent ? IndexOf(row->Parent) : QModelIndex();
}

int TCaptionsModel::rowCount(const QModelIndex &Parent) const
{
    if (Parent.isValid() && Parent.column() != 0)
        return 0;
    return int(ChildrenOf(RowOf(Parent)).size());
}

int TCaptionsModel::columnCount(const QModelIndex &) const { return int(FHeaders.size()); }

QVariant TCaptionsModel::data(const QModelIndex &Index, int Role) const
{
    const TCaptionRow *row = RowOf(Index);
    if (!row)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Text(*row, Index.column());
    case Qt::DecorationRole:
        if (Index.column() == 0 && row->Image >= 0)
            return ImageListIcon(row->Image);
        return {};
    case CellsRole:
        if (Index.column() == 0 && row->HasCells)
            return QVariant::fromValue(CellList(*row));
        return {};
    default: return {};
    }
}

bool TCaptionsModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    const TCaptionRow *row = RowOf(Index);
    // flags decides what may be typed into, so the object column and grouping rows are refused
    // here too.
    if (!row || Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable))
        return false;
    const QString text = Value.toString();
    const QPair<const TCaptionRow *, int> cell{row, Index.column()};
    // A cell given back its stored text is no longer an edit of its own.
    if (text == StoredText(*row, Index.column()))
        FEdits.remove(cell);
    else
        FEdits.insert(cell, text);
    emit dataChanged(Index, Index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags TCaptionsModel::flags(const QModelIndex &Index) const
{
    const TCaptionRow *row = RowOf(Index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() >= 1 && row->HasCells)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TCaptionsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < FHeaders.size())
        return FHeaders.at(Section);
    return QAbstractItemModel::headerData(Section, Orientation, Role);
}
