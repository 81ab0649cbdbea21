#include "widgets/PropertyGrid.h"
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStylePainter>
#include <QToolButton>
#include <climits>

// ---- TPropRow ----------------------------------------------------------------------

bool TPropRow::Checked() const
{
    return !IsNull() && Text().compare(CheckedValue, Qt::CaseInsensitive) == 0;
}

int TPropRow::Index() const
{
    if (!FParent)
        return 0;
    for (size_t i = 0; i < FParent->FChildren.size(); ++i)
        if (FParent->FChildren[i].get() == this)
            return int(i);
    return -1;
}

int TPropRow::Level() const
{
    int level = -1;
    for (const TPropRow *p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// ---- TPropertyGridModel ---------------------------------------------------------------

TPropertyGridModel::TPropertyGridModel(QObject *Parent) : QAbstractItemModel(Parent)
{
    FRoot.IsCategory = true;
}

TPropertyGridModel::~TPropertyGridModel() = default;

TPropRow *TPropertyGridModel::Insert(TPropRow *Parent, int Index, std::unique_ptr<TPropRow> Row)
{
    TPropRow *parent = Parent ? Parent : &FRoot;
    const int count = int(parent->FChildren.size());
    if (Index < 0 || Index > count)
        Index = count;
    Row->FParent = parent;
    TPropRow *raw = Row.get();
    ApplyFilter(raw);
    beginInsertRows(parent == &FRoot ? QModelIndex() : IndexOf(parent), Index, Index);
    parent->FChildren.insert(parent->FChildren.begin() + Index, std::move(Row));
    endInsertRows();
    return raw;
}

TPropRow *TPropertyGridModel::AddCategory(const QString &Name, const QString &Caption, TPropRow *Parent)
{
    auto row = std::make_unique<TPropRow>();
    row->Name = Name;
    row->Caption = Caption;
    row->IsCategory = true;
    return Insert(Parent, -1, std::move(row));
}

TPropRow *TPropertyGridModel::AddRow(const QString &Name, const QString &Caption, TPropEditor Editor, TPropRow *Parent)
{
    return InsertRow(-1, Name, Caption, Editor, Parent);
}

TPropRow *TPropertyGridModel::InsertRow(int Index, const QString &Name, const QString &Caption, TPropEditor Editor,
                                        TPropRow *Parent)
{
    auto row = std::make_unique<TPropRow>();
    row->Name = Name;
    row->Caption = Caption;
    row->Editor = Editor;
    if (Editor == TPropEditor::Memo)
        row->Height = 75;
    return Insert(Parent, Index, std::move(row));
}

void TPropertyGridModel::RemoveRow(TPropRow *Row)
{
    if (!Row || Row == &FRoot || !Row->FParent)
        return;
    TPropRow *parent = Row->FParent;
    const int i = Row->Index();
    beginRemoveRows(parent == &FRoot ? QModelIndex() : IndexOf(parent), i, i);
    parent->FChildren.erase(parent->FChildren.begin() + i);
    endRemoveRows();
}

void TPropertyGridModel::RemoveChildren(TPropRow *Row)
{
    TPropRow *parent = Row ? Row : &FRoot;
    if (parent->FChildren.empty())
        return;
    beginRemoveRows(parent == &FRoot ? QModelIndex() : IndexOf(parent), 0, int(parent->FChildren.size()) - 1);
    parent->FChildren.clear();
    endRemoveRows();
}

void TPropertyGridModel::Clear()
{
    beginResetModel();
    FRoot.FChildren.clear();
    endResetModel();
}

void TPropertyGridModel::MoveRow(TPropRow *Row, TPropRow *NewParent, int Index)
{
    if (!Row || !Row->FParent)
        return;
    TPropRow *to = NewParent ? NewParent : &FRoot;
    for (const TPropRow *p = to; p; p = p->FParent)
        if (p == Row)
            return;   // not below itself
    TPropRow *from = Row->FParent;
    const int src = Row->Index();
    int count = int(to->FChildren.size());
    if (Index < 0 || Index > count)
        Index = count;
    if (from == to && (Index == src || Index == src + 1))
        return;
    const QModelIndex fromIndex = from == &FRoot ? QModelIndex() : IndexOf(from);
    const QModelIndex toIndex = to == &FRoot ? QModelIndex() : IndexOf(to);
    beginMoveRows(fromIndex, src, src, toIndex, Index);
    std::unique_ptr<TPropRow> owned = std::move(from->FChildren[size_t(src)]);
    from->FChildren.erase(from->FChildren.begin() + src);
    if (from == to && Index > src)
        --Index;
    owned->FParent = to;
    to->FChildren.insert(to->FChildren.begin() + Index, std::move(owned));
    endMoveRows();
}

namespace {
template <typename Pred>
TPropRow *FindDepthFirst(const TPropRow &Parent, Pred P)
{
    for (int i = 0; i < Parent.ChildCount(); ++i) {
        TPropRow *c = Parent.Child(i);
        if (P(*c))
            return c;
        if (TPropRow *r = FindDepthFirst(*c, P))
            return r;
    }
    return nullptr;
}

void Collect(const TPropRow &Parent, QList<TPropRow *> &Out, bool EditorsOnly)
{
    for (int i = 0; i < Parent.ChildCount(); ++i) {
        TPropRow *c = Parent.Child(i);
        if (!EditorsOnly || !c->IsCategory)
            Out.append(c);
        Collect(*c, Out, EditorsOnly);
    }
}
} // namespace

TPropRow *TPropertyGridModel::FindRow(const QString &Name) const
{
    if (Name.isEmpty())
        return nullptr;
    return FindDepthFirst(FRoot, [&](const TPropRow &r) { return r.Name.compare(Name, Qt::CaseInsensitive) == 0; });
}

TPropRow *TPropertyGridModel::FindRowByCaption(const QString &Caption) const
{
    return FindDepthFirst(FRoot, [&](const TPropRow &r) { return r.Caption.compare(Caption, Qt::CaseInsensitive) == 0; });
}

QList<TPropRow *> TPropertyGridModel::AllRows() const
{
    QList<TPropRow *> out;
    Collect(FRoot, out, false);
    return out;
}

QList<TPropRow *> TPropertyGridModel::EditorRows() const
{
    QList<TPropRow *> out;
    Collect(FRoot, out, true);
    return out;
}

void TPropertyGridModel::SetValue(TPropRow *Row, const QVariant &Value)
{
    if (!Row)
        return;
    Row->FValue = Value;
    const QModelIndex i = IndexOf(Row, 1);
    emit dataChanged(i, i);
}

void TPropertyGridModel::PostValue(TPropRow *Row, const QVariant &Value)
{
    if (!Row || Row->IsCategory)
        return;
    const bool wasNull = Row->IsNull();
    const bool isNull = !Value.isValid() || Value.isNull();
    if (wasNull == isNull && (isNull || Row->FValue == Value))
        return;
    SetValue(Row, isNull ? QVariant() : Value);
    emit ValueChanged(Row);
}

void TPropertyGridModel::SetReadOnly(TPropRow *Row, bool ReadOnly)
{
    if (!Row || Row->FReadOnly == ReadOnly)
        return;
    Row->FReadOnly = ReadOnly;
    RowChanged(Row);
}

void TPropertyGridModel::SetHidden(TPropRow *Row, bool Hidden)
{
    if (!Row || Row->FHidden == Hidden)
        return;
    Row->FHidden = Hidden;
    emit VisibilityChanged(Row);
}

void TPropertyGridModel::SetCaption(TPropRow *Row, const QString &Caption)
{
    if (!Row)
        return;
    Row->Caption = Caption;
    ApplyFilter(Row);
    RowChanged(Row);
    emit VisibilityChanged(Row);
}

void TPropertyGridModel::SetImageIndex(TPropRow *Row, int Index)
{
    if (!Row || Row->FImageIndex == Index)
        return;
    Row->FImageIndex = Index;
    const QModelIndex i = IndexOf(Row, 0);
    emit dataChanged(i, i);
}

void TPropertyGridModel::RowChanged(TPropRow *Row)
{
    if (!Row)
        return;
    emit dataChanged(IndexOf(Row, 0), IndexOf(Row, 1));
}

void TPropertyGridModel::ApplyFilter(TPropRow *Row)
{
    Row->FFiltered = !Row->IsCategory && !FFilterText.isEmpty()
                     && !Row->Caption.contains(FFilterText, Qt::CaseInsensitive);
}

void TPropertyGridModel::SetFilterText(const QString &Text)
{
    FFilterText = Text.trimmed();
    for (TPropRow *r : AllRows()) {
        const bool was = r->FFiltered;
        ApplyFilter(r);
        if (was != r->FFiltered)
            emit VisibilityChanged(r);
    }
}

TPropRow *TPropertyGridModel::RowOf(const QModelIndex &Index) const
{
    return Index.isValid() ? static_cast<TPropRow *>(Index.internalPointer()) : nullptr;
}

QModelIndex TPropertyGridModel::IndexOf(const TPropRow *Row, int Column) const
{
    if (!Row || Row == &FRoot || !Row->FParent)
        return QModelIndex();
    return createIndex(Row->Index(), Column, const_cast<TPropRow *>(Row));
}

QString TPropertyGridModel::DisplayText(const TPropRow &Row)
{
    if (Row.IsCategory || Row.Editor == TPropEditor::Check || Row.IsNull())
        return QString();
    if (Row.Editor == TPropEditor::Memo)
        return Row.Text().section(QLatin1Char('\n'), 0, 0);
    return Row.Text();
}

QModelIndex TPropertyGridModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    const TPropRow *parent = Parent.isValid() ? RowOf(Parent) : &FRoot;
    if (!parent || Row < 0 || Row >= parent->ChildCount() || Column < 0 || Column > 1)
        return QModelIndex();
    return createIndex(Row, Column, parent->Child(Row));
}

QModelIndex TPropertyGridModel::parent(const QModelIndex &Child) const
{
    const TPropRow *row = RowOf(Child);
    if (!row || !row->FParent || row->FParent == &FRoot)
        return QModelIndex();
    return IndexOf(row->FParent, 0);
}

int TPropertyGridModel::rowCount(const QModelIndex &Parent) const
{
    if (Parent.isValid() && Parent.column() != 0)
        return 0;
    const TPropRow *parent = Parent.isValid() ? RowOf(Parent) : &FRoot;
    return parent ? parent->ChildCount() : 0;
}

int TPropertyGridModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant TPropertyGridModel::data(const QModelIndex &Index, int Role) const
{
    const TPropRow *row = RowOf(Index);
    if (!row)
        return QVariant();
    if (Role == RowRole)
        return QVariant::fromValue(static_cast<void *>(const_cast<TPropRow *>(row)));
    if (Index.column() == 0) {
        switch (Role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return row->Caption;
        case Qt::DecorationRole:
            if (row->FImageIndex >= 0 && row->FImageIndex < FImages.size())
                return FImages.at(row->FImageIndex);
            return QVariant();
        case Qt::FontRole:
            if (row->IsCategory) {
                QFont f = QApplication::font();
                f.setBold(true);
                return f;
            }
            return QVariant();
        default:
            return QVariant();
        }
    }
    switch (Role) {
    case Qt::DisplayRole:
        return DisplayText(*row);
    case Qt::EditRole:
        return row->FValue;
    case Qt::ToolTipRole:
        return row->Editor == TPropEditor::Memo ? row->Text() : QVariant();
    default:
        return QVariant();
    }
}

bool TPropertyGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    TPropRow *row = RowOf(Index);
    if (!row || Index.column() != 1 || Role != Qt::EditRole || row->IsCategory || row->FReadOnly)
        return false;
    PostValue(row, Value);
    return true;
}

Qt::ItemFlags TPropertyGridModel::flags(const QModelIndex &Index) const
{
    const TPropRow *row = RowOf(Index);
    if (!row)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Index.column() == 1 && !row->IsCategory && !row->FReadOnly && row->Editor != TPropEditor::Check)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TPropertyGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < 2)
        return FHeaders[Section];
    return QVariant();
}

void TPropertyGridModel::SetHeaderCaptions(const QString &Caption, const QString &Value)
{
    FHeaders[0] = Caption;
    FHeaders[1] = Value;
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

// ---- editors ------------------------------------------------------------------------

namespace {

// A text with one or two buttons at its right (Button and Color rows).
class TPropButtonEdit : public QWidget {
public:
    TPropButtonEdit(QWidget *Parent, int Buttons, const QStringList &Captions) : QWidget(Parent)
    {
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        Edit = new QLineEdit(this);
        Edit->setFrame(false);
        lay->addWidget(Edit, 1);
        for (int i = 0; i < qBound(1, Buttons, 2); ++i) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("PropButton%1").arg(i));
            b->setText(i < Captions.size() && !Captions.at(i).isEmpty() ? Captions.at(i) : QStringLiteral("..."));
            b->setFocusPolicy(Qt::NoFocus);
            lay->addWidget(b);
            ButtonList.append(b);
        }
        setFocusProxy(Edit);
        setAutoFillBackground(true);
    }
    QLineEdit *Edit;
    QList<QToolButton *> ButtonList;
};

// A fixed list with an editor button at its right end. It stays a combo box to
// everything that edits the row; only its face leaves room for the button.
class TPropListButton : public QComboBox {
public:
    explicit TPropListButton(QWidget *Parent) : QComboBox(Parent)
    {
        Button = new QToolButton(this);
        Button->setObjectName(QStringLiteral("PropButton0"));
        Button->setText(QStringLiteral("..."));
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setCursor(Qt::ArrowCursor);
    }
    QToolButton *Button;

protected:
    void resizeEvent(QResizeEvent *Event) override
    {
        QComboBox::resizeEvent(Event);
        const int w = qMax(Button->sizeHint().width(), height());
        Button->setGeometry(width() - w, 0, w, height());
    }
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        opt.rect.setWidth(qMax(0, width() - Button->width()));
        p.drawComplexControl(QStyle::CC_ComboBox, opt);
        p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    }
};

TPropRow *RowAt(const QModelIndex &Index)
{
    return static_cast<TPropRow *>(Index.data(TPropertyGridModel::RowRole).value<void *>());
}

QString ColorText(const QColor &C)
{
    return C.name(QColor::HexRgb).toLower();
}

} // namespace

TPropertyGridDelegate::TPropertyGridDelegate(TPropertyGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

void TPropertyGridDelegate::Post(QWidget *Editor) const
{
    emit const_cast<TPropertyGridDelegate *>(this)->commitData(Editor);
}

QWidget *TPropertyGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const
{
    TPropRow *row = RowAt(Index);
    if (!row || row->IsCategory || row->ReadOnly() || Index.column() != 1)
        return nullptr;
    QWidget *editor = nullptr;
    switch (row->Editor) {
    case TPropEditor::Check:
        return nullptr;
    case TPropEditor::Text:
    case TPropEditor::Integer:
    case TPropEditor::Float: {
        auto *e = new QLineEdit(Parent);
        e->setFrame(false);
        if (row->Editor == TPropEditor::Integer)
            e->setValidator(new QIntValidator(row->Min.value_or(INT_MIN), row->Max.value_or(INT_MAX), e));
        else if (row->Editor == TPropEditor::Float) {
            auto *v = new QDoubleValidator(e);
            v->setLocale(QLocale::c());
            v->setNotation(QDoubleValidator::StandardNotation);
            e->setValidator(v);
        }
        connect(e, &QLineEdit::textEdited, this, [this, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Spin: {
        auto *e = new QSpinBox(Parent);
        e->setFrame(false);
        e->setRange(row->Min.value_or(INT_MIN), row->Max.value_or(INT_MAX));
        connect(e, &QSpinBox::valueChanged, this, [this, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Combo:
    case TPropEditor::EditCombo: {
        const bool listButton = row->Editor == TPropEditor::Combo && row->ListButton;
        auto *e = listButton ? new TPropListButton(Parent) : new QComboBox(Parent);
        e->setFrame(false);
        e->setEditable(row->Editor == TPropEditor::EditCombo);
        if (listButton) {
            TPropertyGrid *grid = FGrid;
            connect(static_cast<TPropListButton *>(e)->Button, &QToolButton::clicked, this,
                    [grid, row] { emit grid->ButtonClicked(row, 0); });
        }
        e->addItems(row->Items);
        e->setMaxVisibleItems(qMax(1, row->DropDownRows));
        if (e->isEditable())
            connect(e, &QComboBox::editTextChanged, this, [this, e] { Post(e); });
        else
            connect(e, &QComboBox::activated, this, [this, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Font: {
        auto *e = new QFontComboBox(Parent);
        e->setFrame(false);
        e->setEditable(false);
        e->setMaxVisibleItems(qMax(1, row->DropDownRows));
        connect(e, &QComboBox::activated, this, [this, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Memo: {
        auto *e = new QPlainTextEdit(Parent);
        e->setFrameShape(QFrame::NoFrame);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setTabChangesFocus(true);
        editor = e;
        break;
    }
    case TPropEditor::Button:
    case TPropEditor::Color: {
        const bool color = row->Editor == TPropEditor::Color;
        auto *e = new TPropButtonEdit(Parent, color ? 1 : row->ButtonCount, row->ButtonCaptions);
        e->Edit->setReadOnly(row->TextReadOnly);
        if (color)
            e->Edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,6}")), e->Edit));
        connect(e->Edit, &QLineEdit::textEdited, this, [this, e] { Post(e); });
        TPropertyGrid *grid = FGrid;
        for (int i = 0; i < e->ButtonList.size(); ++i)
            connect(e->ButtonList.at(i), &QToolButton::clicked, this, [this, grid, row, e, i, color] {
                if (color) {
                    const QColor c = grid->ChooseColor(QColor(e->Edit->text()));
                    if (c.isValid()) {
                        e->Edit->setText(ColorText(c));
                        Post(e);
                    }
                    return;
                }
                Post(e);
                emit grid->ButtonClicked(row, i);
            });
        editor = e;
        break;
    }
    }
    if (editor) {
        editor->installEventFilter(const_cast<TPropertyGridDelegate *>(this));
        editor->setAutoFillBackground(true);
        FGrid->FOpenEditor = editor;
        connect(editor, &QObject::destroyed, FGrid, [grid = FGrid, editor] {
            if (grid->FOpenEditor == editor)
                grid->FOpenEditor = nullptr;
        });
    }
    return editor;
}

void TPropertyGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    const TPropRow *row = RowAt(Index);
    if (!row)
        return;
    const QString text = row->Text();
    if (auto *e = qobject_cast<QLineEdit *>(Editor)) {
        if (e->text() != text)
            e->setText(text);
    } else if (auto *e = qobject_cast<QSpinBox *>(Editor)) {
        QSignalBlocker b(e);
        e->setValue(row->IsNull() ? qBound(e->minimum(), 0, e->maximum()) : row->Value().toInt());
    } else if (auto *e = qobject_cast<QFontComboBox *>(Editor)) {
        QSignalBlocker b(e);
        if (!text.isEmpty())
            e->setCurrentFont(QFont(text));
    } else if (auto *e = qobject_cast<QComboBox *>(Editor)) {
        QSignalBlocker b(e);
        if (e->isEditable()) {
            if (e->currentText() != text)
                e->setEditText(text);
        } else
            e->setCurrentIndex(e->findText(text, Qt::MatchFixedString));
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(Editor)) {
        if (e->toPlainText() != text)
            e->setPlainText(text);
    } else if (auto *e = dynamic_cast<TPropButtonEdit *>(Editor)) {
        if (e->Edit->text() != text)
            e->Edit->setText(text);
    }
}

void TPropertyGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    const TPropRow *row = RowAt(Index);
    if (!row)
        return;
    QVariant v;
    if (auto *e = qobject_cast<QLineEdit *>(Editor)) {
        const QString t = e->text();
        if (row->Editor == TPropEditor::Integer) {
            bool ok = false;
            const int n = t.trimmed().toInt(&ok);
            v = ok ? QVariant(n) : QVariant();
            if (!ok && !t.trimmed().isEmpty())
                return;   // an incomplete number is not posted
        } else if (row->Editor == TPropEditor::Float) {
            bool ok = false;
            const double d = QLocale::c().toDouble(t.trimmed(), &ok);
            v = ok ? QVariant(d) : QVariant();
            if (!ok && !t.trimmed().isEmpty())
                return;
        } else
            v = t;
    } else if (auto *e = qobject_cast<QSpinBox *>(Editor)) {
        v = e->value();
    } else if (auto *e = qobject_cast<QFontComboBox *>(Editor)) {
        v = e->currentFont().family();
    } else if (auto *e = qobject_cast<QComboBox *>(Editor)) {
        if (!e->isEditable() && e->currentIndex() < 0)
            return;
        v = e->currentText();
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(Editor)) {
        v = e->toPlainText();
    } else if (auto *e = dynamic_cast<TPropButtonEdit *>(Editor)) {
        v = e->Edit->text();
        if (row->Editor == TPropEditor::Color) {
            const QColor c(e->Edit->text().startsWith(QLatin1Char('#')) ? e->Edit->text()
                                                                          : QLatin1Char('#') + e->Edit->text());
            static const QRegularExpression full(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
            if (e->Edit->text().isEmpty())
                v = QVariant();
            else if (!full.match(e->Edit->text()).hasMatch() || !c.isValid())
                return;   // not a whole colour yet
            else
                v = ColorText(c);
        }
    } else
        return;
    Model->setData(Index, v, Qt::EditRole);
}

void TPropertyGridDelegate::updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option, const QModelIndex &) const
{
    Editor->setGeometry(Option.rect);
}

bool TPropertyGridDelegate::eventFilter(QObject *Object, QEvent *Event)
{
    auto *editor = qobject_cast<QWidget *>(Object);
    if (!editor || editor != FGrid->FOpenEditor)
        return false;   // an editor already closed
    if (Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (qobject_cast<QPlainTextEdit *>(editor)) {
            // Enter and Tab finish the text instead of going into it.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                if (key->modifiers() & Qt::ShiftModifier)
                    return false;
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                return true;
            }
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                emit commitData(editor);
                emit closeEditor(editor, key->key() == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                                  : QAbstractItemDelegate::EditPreviousItem);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            }
            return false;
        }
        // In the list and spin editors the Delete key clears the value.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier
            && (qobject_cast<QComboBox *>(editor) && !static_cast<QComboBox *>(editor)->isEditable()
                || qobject_cast<QSpinBox *>(editor))) {
            const QModelIndex i = FGrid->currentIndex();
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            if (TPropRow *row = FGrid->Model()->RowOf(i))
                FGrid->Model()->PostValue(row, QVariant());
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(Object, Event);
}

void TPropertyGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const TPropRow *row = RowAt(Index);
    if (!row) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    QStyleOptionViewItem opt(Option);
    initStyleOption(&opt, Index);
    const QPalette &pal = Option.palette;
    if (row->IsCategory) {
        Painter->fillRect(Option.rect, pal.color(QPalette::Button));
        opt.backgroundBrush = Qt::NoBrush;
    } else if (row->ReadOnly() && Index.column() == 1) {
        // The grey read-only look.
        Painter->fillRect(Option.rect, pal.color(QPalette::Window));
        opt.palette.setColor(QPalette::Text, pal.color(QPalette::Disabled, QPalette::Text));
        opt.palette.setColor(QPalette::HighlightedText, pal.color(QPalette::Disabled, QPalette::Text));
    }
    if (Index.column() == 1 && row->Editor == TPropEditor::Check && !row->IsCategory) {
        QStyledItemDelegate::paint(Painter, opt, Index);
        QStyleOptionButton box;
        box.state = QStyle::State_Enabled;
        if (row->ReadOnly())
            box.state &= ~QStyle::State_Enabled;
        if (row->Checked())
            box.state |= QStyle::State_On;
        else if (row->IsNull() && row->AllowNull)
            box.state |= QStyle::State_NoChange;
        else
            box.state |= QStyle::State_Off;
        const QStyle *style = FGrid->style();
        const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, FGrid);
        box.rect = QRect(Option.rect.left() + 4, Option.rect.center().y() - r.height() / 2, r.width(), r.height());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, Painter, FGrid);
        return;
    }
    if (Index.column() == 1 && row->Editor == TPropEditor::Color && !row->IsNull()) {
        const QColor c(row->Text());
        if (c.isValid()) {
            const QRect sw(Option.rect.left() + 3, Option.rect.center().y() - 6, 20, 12);
            QStyledItemDelegate::paint(Painter, opt, Index);
            Painter->fillRect(opt.rect.adjusted(1, 1, -1, -1), opt.state & QStyle::State_Selected
                                                                   ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
            Painter->fillRect(sw, c);
            Painter->setPen(pal.color(QPalette::Dark));
            Painter->drawRect(sw);
            Painter->setPen(opt.state & QStyle::State_Selected ? pal.color(QPalette::HighlightedText)
                                                                : opt.palette.color(QPalette::Text));
            Painter->drawText(Option.rect.adjusted(sw.width() + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, row->Text());
            return;
        }
    }
    if (Index.column() == 1 && row->Editor == TPropEditor::Font && !row->IsNull())
        opt.font = QFont(row->Text(), opt.font.pointSize());
    QStyledItemDelegate::paint(Painter, opt, Index);
}

QSize TPropertyGridDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QSize s = QStyledItemDelegate::sizeHint(Option, Index);
    const TPropRow *row = RowAt(Index);
    s.setHeight(row && row->Height > 0 ? row->Height : qMax(s.height(), 22));
    return s;
}

bool TPropertyGridDelegate::editorEvent(QEvent *Event, QAbstractItemModel *Model, const QStyleOptionViewItem &Option,
                                        const QModelIndex &Index)
{
    TPropRow *row = RowAt(Index);
    if (row && Index.column() == 1 && row->Editor == TPropEditor::Check && !row->IsCategory && !row->ReadOnly()) {
        bool toggle = false;
        if (Event->type() == QEvent::MouseButtonRelease) {
            auto *m = static_cast<QMouseEvent *>(Event);
            toggle = m->button() == Qt::LeftButton && Option.rect.contains(m->position().toPoint());
        } else if (Event->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(Event);
            toggle = k->key() == Qt::Key_Space;
        }
        if (toggle) {
            // Unticked -> ticked -> unticked; with a null state: null -> ticked -> unticked -> null.
            QVariant next;
            if (row->Checked())
                next = row->UncheckedValue;
            else if (row->IsNull() || !row->AllowNull)
                next = row->CheckedValue;
            static_cast<TPropertyGridModel *>(Model)->PostValue(row, next);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}

// ---- TPropertyGrid ----------------------------------------------------------------------

TPropertyGrid::TPropertyGrid(QWidget *Parent) : QTreeView(Parent)
{
    FModel = new TPropertyGridModel(this);
    FDelegate = new TPropertyGridDelegate(this);
    setModel(FModel);
    setItemDelegate(FDelegate);
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setIndentation(14);
    setIconSize(QSize(16, 16));
    setAlternatingRowColors(false);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 250);
    connect(FModel, &TPropertyGridModel::ValueChanged, this, &TPropertyGrid::ValueChanged);
    connect(FModel, &TPropertyGridModel::VisibilityChanged, this, &TPropertyGrid::SyncHidden);
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &Parent, int First, int Last) {
        if (FUpdateCount > 0)
            return;
        if (Parent.isValid())
            expand(Parent);
        for (int i = First; i <= Last; ++i) {
            const QModelIndex idx = FModel->index(i, 0, Parent);
            TPropRow *r = FModel->RowOf(idx);
            if (r && r->IsCategory) {
                setFirstColumnSpanned(i, Parent, true);
                expand(idx);
            }
            SyncHidden(r);
        }
    });
    connect(FModel, &QAbstractItemModel::rowsMoved, this, [this] { SyncAllHidden(); });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { SyncAllHidden(); });
}

void TPropertyGrid::SyncHidden(TPropRow *Row)
{
    if (!Row || FUpdateCount > 0)
        return;
    const QModelIndex i = FModel->IndexOf(Row, 0);
    setRowHidden(i.row(), i.parent(), !Row->Visible());
}

void TPropertyGrid::SyncAllHidden()
{
    if (FUpdateCount > 0)
        return;
    for (TPropRow *r : FModel->AllRows()) {
        const QModelIndex i = FModel->IndexOf(r, 0);
        setRowHidden(i.row(), i.parent(), !r->Visible());
        if (r->IsCategory) {
            setFirstColumnSpanned(i.row(), i.parent(), true);
            expand(i);
        }
    }
}

void TPropertyGrid::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        setUpdatesEnabled(false);
}

void TPropertyGrid::EndUpdate()
{
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    SyncAllHidden();
    setUpdatesEnabled(true);
}

void TPropertyGrid::RemoveRow(TPropRow *Row)
{
    if (FOpenEditor && FocusedRow() == Row)
        closeEditor(FOpenEditor, QAbstractItemDelegate::RevertModelCache);
    FModel->RemoveRow(Row);
}

void TPropertyGrid::RemoveChildren(TPropRow *Row)
{
    if (FOpenEditor && FocusedRow() && FocusedRow()->Parent() == Row)
        closeEditor(FOpenEditor, QAbstractItemDelegate::RevertModelCache);
    FModel->RemoveChildren(Row);
}

void TPropertyGrid::ClearRows()
{
    if (FOpenEditor)
        closeEditor(FOpenEditor, QAbstractItemDelegate::RevertModelCache);
    FModel->Clear();
}

void TPropertyGrid::MoveRow(TPropRow *Row, TPropRow *NewParent, int Index)
{
    CloseEditor();
    FModel->MoveRow(Row, NewParent, Index);
}

QVariant TPropertyGrid::Value(const QString &Name) const
{
    const TPropRow *r = Row(Name);
    return r ? r->Value() : QVariant();
}

QString TPropertyGrid::Text(const QString &Name) const
{
    const TPropRow *r = Row(Name);
    return r ? r->Text() : QString();
}

void TPropertyGrid::SetItems(TPropRow *Row, const QStringList &Items)
{
    if (!Row)
        return;
    Row->Items = Items;
    if (FOpenEditor && FocusedRow() == Row) {
        if (auto *c = qobject_cast<QComboBox *>(FOpenEditor)) {
            QSignalBlocker b(c);
            c->clear();
            c->addItems(Items);
            FDelegate->setEditorData(c, FModel->IndexOf(Row, 1));
        }
    }
    FModel->RowChanged(Row);
}

TPropRow *TPropertyGrid::FocusedRow() const
{
    return FModel->RowOf(currentIndex());
}

void TPropertyGrid::FocusRow(TPropRow *Row)
{
    if (!Row)
        return;
    const QModelIndex i = FModel->IndexOf(Row, Row->IsCategory ? 0 : 1);
    setCurrentIndex(i);
    scrollTo(i);
}

void TPropertyGrid::EditRow(TPropRow *Row)
{
    if (!Row || Row->IsCategory)
        return;
    const QModelIndex i = FModel->IndexOf(Row, 1);
    if (currentIndex() != i)
        setCurrentIndex(i);
    if (!FOpenEditor)
        edit(i);
}

void TPropertyGrid::CloseEditor()
{
    if (!FOpenEditor)
        return;
    QWidget *e = FOpenEditor;
    commitData(e);
    closeEditor(e, QAbstractItemDelegate::NoHint);
}

bool TPropertyGrid::IsEditing() const
{
    return FOpenEditor != nullptr;
}

void TPropertyGrid::SetFilterText(const QString &Text)
{
    CloseEditor();
    FModel->SetFilterText(Text);
}

void TPropertyGrid::SetHeaderWidth(int Width)
{
    setColumnWidth(0, Width);
}

QColor TPropertyGrid::ChooseColor(const QColor &Current)
{
    if (FColorChooser)
        return FColorChooser(Current, this);
    return QColorDialog::getColor(Current.isValid() ? Current : QColor(Qt::white), this);
}

void TPropertyGrid::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    if (Editor == FOpenEditor)
        FOpenEditor = nullptr;
    QTreeView::closeEditor(Editor, Hint);
}

void TPropertyGrid::keyPressEvent(QKeyEvent *Event)
{
    TPropRow *row = FocusedRow();
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier && !FOpenEditor && row
        && !row->IsCategory && !row->ReadOnly() && row->Editor != TPropEditor::Memo) {
        FModel->PostValue(row, QVariant());
        Event->accept();
        return;
    }
    QTreeView::keyPressEvent(Event);
}

void TPropertyGrid::mousePressEvent(QMouseEvent *Event)
{
    const QModelIndex i = indexAt(Event->position().toPoint());
    QTreeView::mousePressEvent(Event);
    TPropRow *row = FModel->RowOf(i);
    if (row && i.column() == 0 && Event->button() == Qt::LeftButton && row->ImageIndex() >= 0) {
        const QRect r = visualRect(i);
        const int x = Event->position().toPoint().x();
        if (x >= r.left() && x < r.left() + iconSize().width() + 6)
            emit ImageClicked(row);
    }
}

void TPropertyGrid::resizeEvent(QResizeEvent *Event)
{
    QTreeView::resizeEvent(Event);
    const int avail = viewport()->width();
    if (avail - columnWidth(0) < FMinValueWidth && avail > FMinValueWidth + 50)
        setColumnWidth(0, avail - FMinValueWidth);
}

void TPropertyGrid::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    // A click on a caption edits the value of the row.
    if (Current.isValid() && Current.column() == 0) {
        const TPropRow *row = FModel->RowOf(Current);
        if (row && !row->IsCategory) {
            const QPersistentModelIndex v = Current.sibling(Current.row(), 1);
            QMetaObject::invokeMethod(this, [this, v] {
                if (v.isValid() && currentIndex().row() == v.row() && currentIndex().parent() == v.parent()
                    && currentIndex().column() == 0)
                    setCurrentIndex(v);
            }, Qt::QueuedConnection);
        }
    }
    QTreeView::currentChanged(Current, Previous);
    if (FModel->RowOf(Current) != FModel->RowOf(Previous))
        emit FocusedRowChanged(FModel->RowOf(Current));
}
