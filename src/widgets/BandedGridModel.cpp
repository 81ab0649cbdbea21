/*
 * Holds the rows of a two-level tree, their cell texts and the column and band settings, and
 * serves them to Qt views as an item model. A row packs its cells into two-bit marks plus a sorted
 * list of the texts that no mark can express. Model indexes carry the row pointer and its
 * Position, so code that reorders a sibling list renumbers it before the views are told that it
 * has finished. Lookups by first-cell text go through two lazily built, case-folded indexes, which
 * edits, moves and removals extend or drop. BeginUpdate and EndUpdate bracket bulk work: a
 * structural bracket replaces the row signals with one model reset, while a plain one gathers
 * value changes into a few wide dataChanged signals.
 */
#include "widgets/BandedGridModel.h"
#include "widgets/ImageList.h"
#include <algorithm>

namespace {
// Text returns a reference, so the texts that are not stored in a row need objects that outlive
// the call.
const QString EmptyText;
const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

// The first kept text of a row at Column or after it (the list is ordered by column).
template <class TList>
auto TextFrom(TList &Texts, int Column)
{
    return std::lower_bound(Texts.begin(), Texts.end(), Column,
                            [](const std::pair<int, QString> &E, int C) { return E.first < C; });
}
}

// Each word holds 32 columns at two bits apiece: column 37 is in word 1, shifted by 2 * 5 = 10.
// Columns beyond the stored words read as empty, so a row needs no room for trailing empty cells.
TGridRow::TMark TGridRow::Mark(int Column) const
{
    const size_t word = size_t(Column) / 32;
    return word < FMarks.size() ? TMark((FMarks[word] >> (2 * (Column % 32))) & 3) : mEmpty;
}

void TGridRow::SetMark(int Column, TMark Mark)
{
    const size_t word = size_t(Column) / 32;
    if (word >= FMarks.size()) {
        // Mark already answers mEmpty for a missing word, so clearing such a cell need not grow
        // the list.
        if (Mark == mEmpty)
            return;
        FMarks.resize(word + 1, 0);
    }
    const int shift = 2 * (Column % 32);
    // The old two bits are cleared first; or-ing alone would mix the old mark with the new one.
    FMarks[word] = (FMarks[word] & ~(quint64(3) << shift)) | (quint64(Mark) << shift);
}

// The reference may point into the row's own text list, so it must not be kept across a later
// SetText or Truncate on this row.
const QString &TGridRow::Text(int Column) const
{
    if (Column < 0)
        return EmptyText;
    switch (Mark(Column)) {
    case mTrue:
        return TrueText;
    case mFalse:
        return FalseText;
    case mText: {
        const auto it = TextFrom(FTexts, Column);
        return it != FTexts.end() && it->first == Column ? it->second : EmptyText;
    }
    default:
        return EmptyText;
    }
}

// Returns whether the cell changed, which SetCell uses to stay silent on a repeated value. The
// mark and the text list have to agree: an entry exists in FTexts exactly when the mark is mText.
// Only the exact spellings "True" and "False" become marks; "true" is kept as ordinary text.
bool TGridRow::SetText(int Column, const QString &Text)
{
    if (Column < 0)
        return false;
    const TMark was = Mark(Column);
    const TMark mark = Text.isEmpty() ? mEmpty : Text == TrueText ? mTrue : Text == FalseText ? mFalse : mText;
    // This is both the cell's entry, when the old mark was mText, and otherwise the place where a
    // new entry keeps the list sorted by column.
    const auto it = TextFrom(FTexts, Column);
    if (was == mText) {
        if (mark == mText) {
            if (it->second == Text)
                return false;
            it->second = Text;
            return true;
        }
        FTexts.erase(it);
    } else if (was == mark) {
        return false;
    } else if (mark == mText) {
        FTexts.insert(it, {Column, Text});
    }
    SetMark(Column, mark);
    return true;
}

// Drops the cells at Column and after it. For Column 5 the mask is (1 << 10) - 1, which keeps the
// ten bits of columns 0 to 4; for Column 32 the mask is 0 and word 1 ends up empty.
void TGridRow::Truncate(int Column)
{
    FTexts.erase(TextFrom(FTexts, Column), FTexts.end());
    const size_t word = size_t(Column) / 32;
    if (word < FMarks.size()) {
        FMarks[word] &= (quint64(1) << (2 * (Column % 32))) - 1;
        FMarks.resize(word + 1);
    }
}

TBandedGridModel::TBandedGridModel(QObject *Parent) : QAbstractItemModel(Parent) {}

TBandedGridModel::~TBandedGridModel() = default;

// Cells stay with their column number, not with the column's name: after a new layout, what was in
// column 2 shows under whatever column 2 now is. Texts beyond the new column count are discarded,
// so widening the layout again later does not bring them back.
void TBandedGridModel::SetLayout(const QVector<TGridColumn> &Columns, const QVector<TGridBand> &Bands)
{
    beginResetModel();
    FColumns = Columns;
    FBands = Bands;
    ForEachRow([this](TGridRow *R) { R->Truncate(int(FColumns.size())); });
    // Truncating to zero columns removes the first cells too, so the lookups built from them
    // cannot be kept.
    FChildIndex.clear();
    FAnyIndexValid = false;
    endResetModel();
    emit LayoutSettingsChanged();
}

int TBandedGridModel::ColumnByName(const QString &Name) const
{
    for (int i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name == Name)
            return i;
    return -1;
}

// A hidden column stays in the model and keeps its number; views learn of the change through
// LayoutSettingsChanged and not through column removal.
void TBandedGridModel::SetColumnVisible(int Column, bool Visible)
{
    if (Column < 0 || Column >= FColumns.size() || FColumns[Column].Visible == Visible)
        return;
    FColumns[Column].Visible = Visible;
    emit LayoutSettingsChanged();
}

void TBandedGridModel::SetColumnCaption(int Column, const QString &Caption)
{
    if (Column < 0 || Column >= FColumns.size() || FColumns[Column].Caption == Caption)
        return;
    FColumns[Column].Caption = Caption;
    emit headerDataChanged(Qt::Horizontal, Column, Column);
}

void TBandedGridModel::SetColumnItems(int Column, const QStringList &Items)
{
    if (Column >= 0 && Column < FColumns.size())
        FColumns[Column].Items = Items;
}

// No signal is sent; data, flags and CanEdit read the editor kind afresh at each call.
void TBandedGridModel::SetColumnEditor(int Column, TGridEditor Editor)
{
    if (Column >= 0 && Column < FColumns.size())
        FColumns[Column].Editor = Editor;
}

void TBandedGridModel::SetColumnImmediateEdit(int Column, bool On)
{
    if (Column >= 0 && Column < FColumns.size())
        FColumns[Column].ImmediateEdit = On;
}

void TBandedGridModel::SetBandVisible(int Band, bool Visible)
{
    if (Band < 0 || Band >= FBands.size() || FBands[Band].Visible == Visible)
        return;
    FBands[Band].Visible = Visible;
    emit LayoutSettingsChanged();
}

void TBandedGridModel::SetBandCaption(int Band, const QString &Caption)
{
    if (Band < 0 || Band >= FBands.size() || FBands[Band].Caption == Caption)
        return;
    FBands[Band].Caption = Caption;
    emit LayoutSettingsChanged();
}

// A column whose band number is negative or past the last band counts as having no band, so its
// own flag decides alone.
bool TBandedGridModel::IsColumnShown(int Column) const
{
    if (Column < 0 || Column >= FColumns.size())
        return false;
    const TGridColumn &C = FColumns[Column];
    return C.Visible && (C.Band < 0 || C.Band >= FBands.size() || FBands[C.Band].Visible);
}

// Counts both levels, unlike rowCount, which answers for one parent.
int TBandedGridModel::RowCount() const
{
    int n = 0;
    for (const auto &R : FRows)
        n += 1 + int(R->Children.size());
    return n;
}

// Appends an empty row under Parent, or at the top level when Parent is null. The lookups need no
// change here, because a row enters them when SetCell first gives it a first-cell text.
TGridRow *TBandedGridModel::AddRow(TGridRow *Parent)
{
    auto &list = Siblings(Parent);
    const int pos = int(list.size());
    // Inside a structural update a model reset is already open, and row signals must not be nested
    // in it.
    const bool announce = !FStructural;
    if (announce)
        beginInsertRows(IndexOf(Parent), pos, pos);
    auto row = std::make_unique<TGridRow>();
    row->Parent = Parent;
    row->Position = pos;
    TGridRow *r = row.get();
    list.push_back(std::move(row));
    if (announce)
        endInsertRows();
    return r;
}

// Destroys the row together with its children, so pointers to them are dead afterwards. Row itself
// must still be alive on entry, as its Parent and Position are read before the check that the list
// really holds it there.
void TBandedGridModel::RemoveRow(TGridRow *Row)
{
    if (!Row)
        return;
    auto &list = Siblings(Row->Parent);
    const int pos = Row->Position;
    if (pos < 0 || pos >= int(list.size()) || list[size_t(pos)].get() != Row)
        return;
    const bool announce = !FStructural;
    if (announce)
        beginRemoveRows(IndexOf(Row->Parent), pos, pos);
    // Erasing the list entry deletes Row, so its parent is read beforehand for the renumbering.
    TGridRow *parent = Row->Parent;
    // The index of the row's own children is keyed by its address, which a later row could be
    // given again.
    FChildIndex.remove(Row);
    ForgetIndex(parent);
    list.erase(list.begin() + pos);
    Renumber(parent);
    if (announce)
        endRemoveRows();
}

// To is the position the row has after the move, clamped to the sibling list; a row never changes
// parent here.
void TBandedGridModel::MoveRow(TGridRow *Row, int To)
{
    if (!Row)
        return;
    auto &list = Siblings(Row->Parent);
    const int from = Row->Position;
    To = qBound(0, To, int(list.size()) - 1);
    if (from == To)
        return;
    const bool announce = !FStructural;
    const QModelIndex parent = IndexOf(Row->Parent);
    // Qt wants the destination as counted before the row is taken out. Moving row 1 to position 3
    // therefore announces 4, while moving row 3 to position 1 announces 1.
    if (announce)
        beginMoveRows(parent, from, from, parent, To > from ? To + 1 : To);
    // The order decides which of several equal texts a lookup finds, so a move makes the indexes
    // stale even though no text changed.
    ForgetIndex(Row->Parent);
    auto item = std::move(list[size_t(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + To, std::move(item));
    Renumber(Row->Parent);
    if (announce)
        endMoveRows();
}

// Moves the rows in front of Before, or to the end of their siblings when Before is null. If one
// of them has another parent, nothing is moved at all.
void TBandedGridModel::MoveRowsBefore(QList<TGridRow *> Rows, TGridRow *Before)
{
    Rows.removeAll(nullptr);
    Rows.removeAll(Before);
    if (Rows.isEmpty())
        return;
    TGridRow *parent = Before ? Before->Parent : Rows.first()->Parent;
    for (TGridRow *r : Rows)
        if (r->Parent != parent)
            return;
    // The rows keep the order they had before the move. Each move is announced on its
    // own, so the views keep their focus and selection.
    std::sort(Rows.begin(), Rows.end(), [](const TGridRow *A, const TGridRow *B) { return A->Position < B->Position; });
    for (TGridRow *r : Rows) {
        // Taking out a row above Before shifts Before up by one, hence the minus 1. With A B C D
        // and A, C moved before D, A goes to position 2 (B C A D), then C goes from 1 to 2 (B A C
        // D). Positions are read anew for each row because the previous move changed them.
        const int to = Before ? (r->Position < Before->Position ? Before->Position - 1 : Before->Position)
                              : int(Siblings(parent).size()) - 1;
        MoveRow(r, to);
    }
}

// Sorts one sibling list; children travel with their row and keep their own order. Rows that
// compare equal stay in their present order.
void TBandedGridModel::SortRows(const std::function<bool(const TGridRow *, const TGridRow *)> &Less, TGridRow *Parent)
{
    auto &list = Siblings(Parent);
    // Sorting works on a copy of the pointers, since the list itself may change only through
    // announced moves.
    std::vector<TGridRow *> order;
    order.reserve(list.size());
    for (const auto &r : list)
        order.push_back(r.get());
    std::stable_sort(order.begin(), order.end(), Less);
    // Positions below i are already settled, so row i comes from i or further down and its move
    // does not disturb them. A row already in place costs no signal.
    for (size_t i = 0; i < order.size(); ++i)
        MoveRow(order[i], int(i));
}

// Removes the rows but keeps columns and bands. The lookups hold plain row pointers and are
// emptied before the rows are destroyed.
void TBandedGridModel::Clear()
{
    if (FRows.empty())
        return;
    const bool announce = !FStructural;
    if (announce)
        beginResetModel();
    FChildIndex.clear();
    FAnyIndex.clear();
    FAnyIndexValid = false;
    FRows.clear();
    if (announce)
        endResetModel();
}

// Restores the rule that Position equals the place in the sibling list, on which IndexOf,
// RemoveRow and ShownBefore depend.
void TBandedGridModel::Renumber(TGridRow *Parent)
{
    auto &list = Siblings(Parent);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->Position = int(i);
}

QString TBandedGridModel::Cell(const TGridRow *Row, int Column) const
{
    return Row ? Row->Text(Column) : QString();
}

// Stores a text whether or not the cell is editable; the CanEdit check belongs to setData. An
// unchanged text causes no signal.
void TBandedGridModel::SetCell(TGridRow *Row, int Column, const QString &Text)
{
    if (!Row || Column < 0 || Column >= FColumns.size())
        return;
    // Has to be asked before the text is replaced. A first-time text can simply be added to the
    // lookups, but with a changed one the old key may now belong to another row of the same text,
    // so the indexes are rebuilt on demand.
    const bool renamed = Column == 0 && !Row->Text(0).isEmpty();
    // A copy: Text may be a cell of this row, which setting the cell can move.
    if (!Row->SetText(Column, QString(Text)))
        return;
    if (Column == 0) {
        if (renamed)
            ForgetIndex(Row->Parent);
        else
            IndexRow(Row);
    }
    // During an update the change is only noted; EndUpdate announces it, or the reset of a
    // structural update covers it.
    if (FUpdateCount > 0) {
        FValuesChanged = true;
        return;
    }
    const QModelIndex i = IndexOf(Row, Column);
    emit dataChanged(i, i);
}

void TBandedGridModel::SetImage(TGridRow *Row, int Image)
{
    if (!Row || Row->Image == Image)
        return;
    Row->Image = Image;
    if (FUpdateCount > 0) {
        FValuesChanged = true;
        return;
    }
    const QModelIndex i = IndexOf(Row, 0);
    emit dataChanged(i, i, {Qt::DecorationRole});
}

// With a Parent only its children are searched, without one both levels. Letter case is ignored,
// but an exact match is preferred: with rows "town" and "Town", "Town" finds the second, while
// "TOWN" finds the first.
TGridRow *TBandedGridModel::FindRow(const QString &Text, const TGridRow *Parent) const
{
    if (Text.isEmpty()) {
        // Rows without a first cell are not indexed.
        TGridRow *found = nullptr;
        const auto empty = [&](TGridRow *R) {
            if (!found && R->Text(0).isEmpty())
                found = R;
        };
        if (Parent)
            for (const auto &C : Parent->Children)
                empty(C.get());
        else
            ForEachRow(empty);
        return found;
    }
    const QString key = Text.toCaseFolded();
    // The index gives the first row with the folded text. If that row also matches exactly, no
    // earlier exact match can exist and the scan below is spared.
    TGridRow *first = Parent ? ChildIndex(Parent).value(key, nullptr) : AnyIndex().value(key, nullptr);
    if (!first || first->Text(0) == Text)
        return first;
    // Names that differ in letter case only belong to rows of their own (a case-sensitive
    // database's "Town" beside "town"): the row of exactly this name wins.
    TGridRow *exact = nullptr;
    const auto same = [&](TGridRow *R) {
        if (!exact && R->Text(0) == Text)
            exact = R;
    };
    if (Parent)
        for (const auto &C : Parent->Children)
            same(C.get());
    else
        ForEachRow(same);
    return exact ? exact : first;
}

// Compares display places as pairs: top row 2 is (2, -1), its first child (2, 0) and the next top
// row (3, -1). The -1 puts a parent ahead of its children.
bool TBandedGridModel::ShownBefore(const TGridRow *A, const TGridRow *B)
{
    const auto place = [](const TGridRow *R) {
        return R->Parent ? std::pair(R->Parent->Position, R->Position) : std::pair(R->Position, -1);
    };
    return place(A) < place(B);
}

// Built at the first lookup under Parent and kept until ForgetIndex or a clearing drops it. Rows
// with an empty first cell are left out, which is why FindRow scans for those.
const TBandedGridModel::TRowIndex &TBandedGridModel::ChildIndex(const TGridRow *Parent) const
{
    auto it = FChildIndex.find(Parent);
    if (it != FChildIndex.end())
        return *it;
    const auto &list = Parent ? Parent->Children : FRows;
    TRowIndex index;
    index.reserve(qsizetype(list.size()));
    // The first of equal texts wins: insert from the back so the front ones stay.
    for (auto r = list.rbegin(); r != list.rend(); ++r)
        if (!(*r)->Text(0).isEmpty())
            index.insert((*r)->Text(0).toCaseFolded(), r->get());
    return *FChildIndex.insert(Parent, std::move(index));
}

const TBandedGridModel::TRowIndex &TBandedGridModel::AnyIndex() const
{
    if (FAnyIndexValid)
        return FAnyIndex;
    FAnyIndex.clear();
    // Display order backwards, so the first shown row of a text stays.
    for (auto r = FRows.rbegin(); r != FRows.rend(); ++r) {
        const TGridRow *top = r->get();
        // Children go in before their parent, so on equal texts the parent, shown above them,
        // overwrites their entry.
        for (auto c = top->Children.rbegin(); c != top->Children.rend(); ++c)
            if (!(*c)->Text(0).isEmpty())
                FAnyIndex.insert((*c)->Text(0).toCaseFolded(), c->get());
        if (!top->Text(0).isEmpty())
            FAnyIndex.insert(top->Text(0).toCaseFolded(), r->get());
    }
    FAnyIndexValid = true;
    return FAnyIndex;
}

// Adds a row whose first cell has just been filled, which keeps loading many rows from rebuilding
// the indexes. An index not yet built is left alone, as it will pick the row up when it is. On an
// equal key the row shown earlier keeps the entry, the same result a rebuild would give.
void TBandedGridModel::IndexRow(TGridRow *Row)
{
    if (Row->Text(0).isEmpty())
        return;
    const QString key = Row->Text(0).toCaseFolded();
    const auto add = [&](TRowIndex &Index) {
        auto it = Index.find(key);
        if (it == Index.end())
            Index.insert(key, Row);
        else if (*it != Row && ShownBefore(Row, *it))
            *it = Row;
    };
    if (auto it = FChildIndex.find(Row->Parent); it != FChildIndex.end())
        add(*it);
    if (FAnyIndexValid)
        add(FAnyIndex);
}

void TBandedGridModel::ForgetIndex(const TGridRow *Parent)
{
    FChildIndex.remove(Parent);
    // The old entries stay in FAnyIndex and may name deleted rows; the flag makes AnyIndex clear
    // and refill it before it is read again.
    FAnyIndexValid = false;
}

// Visits in display order, each top row followed by its children. Visit must not add, remove or
// move rows, as the live lists are being iterated.
void TBandedGridModel::ForEachRow(const std::function<void(TGridRow *)> &Visit) const
{
    for (const auto &R : FRows) {
        Visit(R.get());
        for (const auto &C : R->Children)
            Visit(C.get());
    }
}

// A null Row gives the invalid index, which Qt takes as the root; the callers passing a top row's
// Parent rely on that.
QModelIndex TBandedGridModel::IndexOf(const TGridRow *Row, int Column) const
{
    if (!Row)
        return {};
    return createIndex(Row->Position, Column, const_cast<TGridRow *>(Row));
}

// An index of another model, such as a proxy, gives null, since its internal pointer would not be
// a row of this one.
TGridRow *TBandedGridModel::RowOf(const QModelIndex &Index) const
{
    return Index.isValid() && Index.model() == this ? static_cast<TGridRow *>(Index.internalPointer()) : nullptr;
}

// Calls may nest, but only the outermost one's Structural counts. A structural update opened
// inside a plain one has no reset, so its row changes are announced singly.
void TBandedGridModel::BeginUpdate(bool Structural)
{
    if (FUpdateCount++ == 0) {
        FValuesChanged = false;
        FStructural = Structural;
        if (Structural)
            beginResetModel();
    }
}

void TBandedGridModel::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, and an inner one only lowers the count.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (FStructural) {
        // Cleared before the reset ends, so rows changed by code reacting to the reset are
        // announced normally again.
        FStructural = false;
        endResetModel();
    } else if (FValuesChanged && !FColumns.isEmpty()) {
        const int last = FColumns.size() - 1;
        // A dataChanged range must lie under a single parent, so the top rows get one signal and
        // each row with children gets another for them.
        if (!FRows.empty())
            emit dataChanged(IndexOf(FRows.front().get(), 0), IndexOf(FRows.back().get(), last));
        for (const auto &R : FRows)
            if (!R->Children.empty())
                emit dataChanged(IndexOf(R->Children.front().get(), 0), IndexOf(R->Children.back().get(), last));
    }
    FValuesChanged = false;
}

// Check-box cells are refused because they are not edited in place. For other editor kinds the
// filter has the last word, and without a filter the cell is editable.
bool TBandedGridModel::CanEdit(const TGridRow *Row, int Column) const
{
    if (!Row || Column < 0 || Column >= FColumns.size())
        return false;
    const TGridEditor e = FColumns[Column].Editor;
    if (e == TGridEditor::None || e == TGridEditor::CheckBox)
        return false;
    return !FEditFilter || FEditFilter(Row, Column);
}

// An invalid result means that the cell has no check state. An empty cell is partially checked if
// the column allows grayed boxes and has no state otherwise.
QVariant TBandedGridModel::CheckState(const TGridRow *Row, int Column) const
{
    if (!Row || Column < 0 || Column >= FColumns.size() || FColumns[Column].Editor != TGridEditor::CheckBox)
        return {};
    if (!CellApplies(Row, Column))
        return {};
    const QString &t = Row->Text(Column);
    if (t == TrueText)
        return Qt::Checked;
    if (t == FalseText)
        return Qt::Unchecked;
    if (t.isEmpty())
        return FColumns[Column].AllowGrayed ? QVariant(Qt::PartiallyChecked) : QVariant();
    // Other spellings land here: "TRUE" counts as checked, and any remaining text as unchecked.
    return t.compare(TrueText, Qt::CaseInsensitive) == 0 ? Qt::Checked : Qt::Unchecked;
}

QModelIndex TBandedGridModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    if (Column < 0 || Column >= FColumns.size() || Row < 0)
        return {};
    if (!Parent.isValid())
        return Row < int(FRows.size()) ? createIndex(Row, Column, FRows[size_t(Row)].get()) : QModelIndex();
    const TGridRow *p = RowOf(Parent);
    if (!p || Row >= int(p->Children.size()))
        return {};
    return createIndex(Row, Column, p->Children[size_t(Row)].get());
}

QModelIndex TBandedGridModel::parent(const QModelIndex &Child) const
{
    const TGridRow *r = RowOf(Child);
    // Qt expects parents in column 0, which matches rowCount giving children to that column alone.
    return r && r->Parent ? IndexOf(r->Parent, 0) : QModelIndex();
}

int TBandedGridModel::rowCount(const QModelIndex &Parent) const
{
    if (!Parent.isValid())
        return int(FRows.size());
    if (Parent.column() != 0)
        return 0;
    const TGridRow *p = RowOf(Parent);
    return p ? int(p->Children.size()) : 0;
}

int TBandedGridModel::columnCount(const QModelIndex &) const
{
    return FColumns.size();
}

QVariant TBandedGridModel::data(const QModelIndex &Index, int Role) const
{
    const TGridRow *r = RowOf(Index);
    if (!r)
        return {};
    const int c = Index.column();
    switch (Role) {
    case Qt::DisplayRole:
        // Keeps the words True and False from being shown as text in a check-box cell;
        // CellTextRole and EditRole still return them.
        if (FColumns[c].Editor == TGridEditor::CheckBox)
            return {};
        return r->Text(c);
    case Qt::EditRole:
    case CellTextRole:
        return r->Text(c);
    case Qt::CheckStateRole:
        return CheckState(r, c);
    case Qt::DecorationRole:
        if (c == 0 && r->Image >= 0)
            return ImageListIcon(r->Image);
        return {};
    case ImageIndexRole:
        return r->Image;
    case Qt::ToolTipRole:
        if (FColumns[c].Editor != TGridEditor::CheckBox && !r->Text(c).isEmpty())
            return r->Text(c);
        return {};
    default:
        return {};
    }
}

// The path for edits made through a view. CellEdited follows even when the text was the same as
// before and SetCell did nothing, so a receiver must not take it as proof of a change.
bool TBandedGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    TGridRow *r = RowOf(Index);
    if (!r || Role != Qt::EditRole || !CanEdit(r, Index.column()))
        return false;
    const QString text = Value.toString();
    SetCell(r, Index.column(), text);
    emit CellEdited(r, Index.column(), text);
    return true;
}

Qt::ItemFlags TBandedGridModel::flags(const QModelIndex &Index) const
{
    const TGridRow *r = RowOf(Index);
    if (!r)
        return Qt::NoItemFlags;
    // Rows can be picked up; a grid starts a drag only when its owner allows one.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Tells views not to look for children under child rows, or under any row when FFlat is set.
    if (FFlat || r->Parent)
        f |= Qt::ItemNeverHasChildren;
    if (CanEdit(r, Index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TBandedGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= FColumns.size())
        return {};
    if (Role == Qt::DisplayRole)
        return FColumns[Section].Caption;
    if (Role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
