#include "widgets/PropertyGrid.h"
#include "widgets/DropDownCombo.h"
#include "widgets/EditorKeeper.h"
#include "widgets/NumberInput.h"
#include "core/ThemeValues.h"
#include <QScrollBar>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QHash>
#include <QTimer>
#include <QToolTip>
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
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <climits>
#include <utility>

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

void TPropertyGridModel::Store(TPropRow *Row, const QVariant &Value)
{
    Row->FValue = Value;
    const QModelIndex i = IndexOf(Row, 1);
    emit dataChanged(i, i);
}

void TPropertyGridModel::SetValue(TPropRow *Row, const QVariant &Value)
{
    if (!Row)
        return;
    Store(Row, Value);
}

void TPropertyGridModel::PostValue(TPropRow *Row, const QVariant &Value)
{
    if (!Row || Row->IsCategory)
        return;
    const bool wasNull = Row->IsNull();
    const bool isNull = !Value.isValid() || Value.isNull();
    if (wasNull == isNull && (isNull || Row->FValue == Value))
        return;
    Store(Row, isNull ? QVariant() : Value);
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

// Whether a text runs over more than one line.
static bool HasLineBreak(const QString &Text)
{
    return Text.contains(QLatin1Char('\n')) || Text.contains(QLatin1Char('\r'));
}

QString TPropertyGridModel::DisplayText(const TPropRow &Row)
{
    if (Row.IsCategory || Row.Editor == TPropEditor::Check)
        return QString();
    if (Row.IsNull())
        return Row.NullText;
    if (Row.Editor == TPropEditor::Memo)
        return Row.Text().section(QLatin1Char('\n'), 0, 0);
    // A one-line cell shows a text of several lines (a script, a template) on one line,
    // as its editor does, so its row keeps the height of the others.
    QString text = Row.Text();
    if (HasLineBreak(text))
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

const QStringList &TPropertyGridModel::NamedColors()
{
    static const QStringList names = [] {
        QStringList list = QColor::colorNames();
        list.removeAll(QStringLiteral("transparent"));
        return list;
    }();
    return names;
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
            return row->Caption;
        case Qt::ToolTipRole:
            return row->Hint.isEmpty() ? row->Caption : row->Hint;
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
        if (!row->IsNull() && (row->Editor == TPropEditor::Memo || HasLineBreak(row->Text())))
            return row->Text();
        return row->Hint.isEmpty() ? QVariant() : QVariant(row->Hint);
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

// Set on a font list once the user has chosen a font in it.
constexpr char FontChosenProperty[] = "vbxFontChosen";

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

// A colour text with the named colours in a drop-down and the chooser button: the text
// box is the drop-down's own, so everything that reads a Button or Color editor reads it.
class TPropColorCombo : public TPropButtonEdit {
public:
    TPropColorCombo(QWidget *Parent, const QString &NullText) : TPropButtonEdit(Parent, 1, {})
    {
        Combo = new QComboBox(this);
        Combo->setObjectName(QStringLiteral("PropColorList"));
        Combo->setFrame(false);
        Combo->setEditable(true);
        Combo->setInsertPolicy(QComboBox::NoInsert);
        auto *lay = static_cast<QHBoxLayout *>(layout());
        lay->removeWidget(Edit);
        Combo->setLineEdit(Edit);
        Combo->setCompleter(nullptr);
        Edit->setPlaceholderText(NullText);
        lay->insertWidget(0, Combo, 1);
        for (const QString &name : TPropertyGridModel::NamedColors()) {
            const QColor c(name);
            QPixmap swatch(16, 12);
            swatch.fill(c);
            Combo->addItem(QIcon(swatch), name, c.name(QColor::HexRgb));
        }
        Combo->setCurrentIndex(-1);
        setFocusProxy(Combo);
    }
    QComboBox *Combo;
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

namespace {
// Set on an editor once something was typed or chosen in it.
const char ColumnEditedProperty[] = "vbxColumnEdited";
// The number a spin box editor opened with.
const char ColumnOpenValueProperty[] = "vbxColumnOpenValue";

// A spin box always shows a number and posts it on Enter too: it counts as edited
// once a number is typed into it or it shows another number than it opened with.
bool SpinEdited(const QSpinBox *Spin)
{
    return Spin->property(ColumnEditedProperty).toBool() || Spin->value() != Spin->property(ColumnOpenValueProperty).toInt();
}

// Marks a spin box editor edited by what is typed into it, also the number it shows.
void WatchSpinTyping(QWidget *Editor)
{
    if (auto *spin = qobject_cast<QSpinBox *>(Editor))
        if (auto *line = spin->findChild<QLineEdit *>())
            QObject::connect(line, &QLineEdit::textEdited, spin, [spin] { spin->setProperty(ColumnEditedProperty, true); });
}
} // namespace

TPropertyGridDelegate::TPropertyGridDelegate(TPropertyGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

void TPropertyGridDelegate::Post(QWidget *Editor) const
{
    // The number a spin box of a row without a value shows is no entry of the user's.
    if (auto *spin = qobject_cast<QSpinBox *>(Editor); spin && (!FValueAtOpen.isValid() || FValueAtOpen.isNull()) && !SpinEdited(spin))
        return;
    FPosting = true;
    emit const_cast<TPropertyGridDelegate *>(this)->commitData(Editor);
    FPosting = false;
}

QWidget *PropEditors::Create(const TPropRow &Row, QWidget *Parent, const THooks &Hooks)
{
    // The handlers a change runs (a box among them) find the editor alive when they return.
    const auto Post = [Hooks](QWidget *Editor) {
        const EditorKeeper::TBusy busy(Editor);
        if (Hooks.Post)
            Hooks.Post(Editor);
    };
    QWidget *editor = nullptr;
    switch (Row.Editor) {
    case TPropEditor::Check:
        return nullptr;
    case TPropEditor::Text:
    case TPropEditor::Integer:
    case TPropEditor::Float: {
        auto *e = new QLineEdit(Parent);
        e->setFrame(false);
        if (Row.Editor == TPropEditor::Integer)
            e->setValidator(new TWholeNumberValidator(Row.Min.value_or(INT_MIN), Row.Max.value_or(INT_MAX), e));
        else if (Row.Editor == TPropEditor::Float) {
            auto *v = new TDecimalValidator(e);
            if (Row.Min || Row.Max)
                v->SetBounds(Row.Min.value_or(INT_MIN), Row.Max.value_or(INT_MAX), e);
            e->setValidator(v);
        }
        QObject::connect(e, &QLineEdit::textEdited, e, [Post, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Spin: {
        auto *e = new TWholeNumberSpinBox(Parent);
        e->setFrame(false);
        e->setRange(Row.Min.value_or(INT_MIN), Row.Max.value_or(INT_MAX));
        QObject::connect(e, &QSpinBox::valueChanged, e, [Post, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Combo:
    case TPropEditor::EditCombo: {
        const bool listButton = Row.Editor == TPropEditor::Combo && Row.ListButton;
        auto *e = listButton ? new TPropListButton(Parent) : new QComboBox(Parent);
        e->setFrame(false);
        e->setEditable(Row.Editor == TPropEditor::EditCombo);
        if (listButton)
            QObject::connect(static_cast<TPropListButton *>(e)->Button, &QToolButton::clicked, e,
                             [Clicked = Hooks.ButtonClicked, e] {
                                 const EditorKeeper::TBusy busy(e);
                                 if (Clicked)
                                     Clicked(0);
                             });
        e->addItems(Row.Items);
        e->setMaxVisibleItems(qMax(1, Row.DropDownRows));
        if (e->isEditable())
            QObject::connect(e, &QComboBox::editTextChanged, e, [Post, e] { Post(e); });
        else
            QObject::connect(e, &QComboBox::activated, e, [Post, e] { Post(e); });
        editor = e;
        break;
    }
    case TPropEditor::Font: {
        auto *e = new QFontComboBox(Parent);
        e->setFrame(false);
        // The list is made as a text box: its text line goes now, not later on, when
        // its going would take the focus from the open editor and close it.
        QLineEdit *line = e->lineEdit();
        e->setEditable(false);
        delete line;
        e->setMaxVisibleItems(qMax(1, Row.DropDownRows));
        QObject::connect(e, &QComboBox::activated, e, [Post, e] {
            e->setProperty(FontChosenProperty, true);
            Post(e);
        });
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
        const bool color = Row.Editor == TPropEditor::Color;
        TPropButtonEdit *e = nullptr;
        if (color && Row.ColorNames) {
            auto *combo = new TPropColorCombo(Parent, Row.NullText);
            // A named colour is taken as its value.
            QObject::connect(combo->Combo, &QComboBox::activated, combo, [Post, combo](int Index) {
                combo->Edit->setText(combo->Combo->itemData(Index).toString());
                Post(combo);
            });
            e = combo;
        } else
            e = new TPropButtonEdit(Parent, color ? 1 : Row.ButtonCount, Row.ButtonCaptions);
        e->Edit->setReadOnly(Row.TextReadOnly);
        // A colour is not filtered key by key: the hex letters and digits of other text
        // ("rgba(...)", "darken(...)") would make a colour nobody typed. Text that is no
        // colour is not taken and, left so, is refused with a tip (setModelData).
        QObject::connect(e->Edit, &QLineEdit::textEdited, e, [Post, e] { Post(e); });
        for (int i = 0; i < e->ButtonList.size(); ++i)
            QObject::connect(e->ButtonList.at(i), &QToolButton::clicked, e, [Post, Hooks, e, i, color] {
                const EditorKeeper::TBusy busy(e);
                if (color) {
                    const QColor c = Hooks.ChooseColor ? Hooks.ChooseColor(QColor(e->Edit->text()))
                                                       : QColorDialog::getColor(QColor(e->Edit->text()), e);
                    if (c.isValid()) {
                        e->Edit->setText(ColorText(c));
                        Post(e);
                    }
                    return;
                }
                Post(e);
                if (Hooks.ButtonClicked)
                    Hooks.ButtonClicked(i);
            });
        editor = e;
        break;
    }
    }
    if (editor)
        editor->setAutoFillBackground(true);
    return editor;
}

// The colour a cell's text names, with or without its "#".
// Whether V, the value an editor holds for Row, is a number beyond the row's bounds.
static bool OutsideBounds(const TPropRow &Row, const QVariant &V)
{
    return (Row.Editor == TPropEditor::Integer || Row.Editor == TPropEditor::Float) && V.isValid()
           && ((Row.Min && V.toDouble() < *Row.Min) || (Row.Max && V.toDouble() > *Row.Max));
}

static QColor ColorOfText(const QString &Text)
{
    return QColor(Text.startsWith(QLatin1Char('#')) ? Text : QLatin1Char('#') + Text);
}

// Whether two colour texts name the same colour ("#F80" and "#ff8800").
static bool SameColor(const QString &A, const QString &B)
{
    return !A.isEmpty() && !B.isEmpty() && ColorOfText(A).isValid() && ColorOfText(A) == ColorOfText(B);
}

void PropEditors::SetValue(QWidget *Editor, const TPropRow &Row, const QVariant &Value)
{
    const bool isNull = !Value.isValid() || Value.isNull();
    const QString text = isNull ? QString() : Value.toString();
    if (auto *e = qobject_cast<QLineEdit *>(Editor)) {
        if (e->text() != text)
            e->setText(text);
    } else if (auto *e = qobject_cast<QSpinBox *>(Editor)) {
        QSignalBlocker b(e);
        e->setValue(isNull ? qBound(e->minimum(), 0, e->maximum()) : Value.toInt());
    } else if (auto *e = qobject_cast<QFontComboBox *>(Editor)) {
        QSignalBlocker b(e);
        if (!text.isEmpty())
            e->setCurrentFont(QFont(text));
    } else if (auto *e = qobject_cast<QComboBox *>(Editor)) {
        QSignalBlocker b(e);
        if (e->isEditable()) {
            if (e->currentText() != text)
                e->setEditText(text);
        } else {
            e->setCurrentIndex(FindItemText(e, text));
        }
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(Editor)) {
        // Selected as a one-line box selects its text: a key that opens the editor
        // types over the text instead of landing in front of it.
        if (e->toPlainText() != text) {
            e->setPlainText(text);
            e->selectAll();
        }
    } else if (auto *e = dynamic_cast<TPropButtonEdit *>(Editor)) {
        // A colour being typed keeps its own spelling while it names the stored colour.
        if (e->Edit->text() != text
            && !(Row.Editor == TPropEditor::Color && !Row.AnyColorText && SameColor(e->Edit->text(), text)))
            e->Edit->setText(text);
    }
}

bool PropEditors::ClearsOnDelete(QWidget *Editor, const QKeyEvent *Key)
{
    if (Key->key() != Qt::Key_Delete || Key->modifiers() != Qt::NoModifier)
        return false;
    if (auto *list = qobject_cast<QComboBox *>(Editor))
        return !list->isEditable();
    return qobject_cast<QSpinBox *>(Editor) != nullptr;
}

QString PropEditors::ColorHintText(const QString &Typed)
{
    return QStringLiteral("\"%1\" is not a colour: type it as #rgb or #rrggbb.").arg(Typed);
}

bool PropEditors::Value(QWidget *Editor, const TPropRow &Row, QVariant &Value)
{
    const TPropRow *row = &Row;
    QVariant v;
    if (auto *e = qobject_cast<QLineEdit *>(Editor)) {
        const QString t = e->text();
        if (row->Editor == TPropEditor::Integer) {
            bool ok = false;
            const int n = t.trimmed().toInt(&ok);
            v = ok ? QVariant(n) : QVariant();
            if (!ok && !t.trimmed().isEmpty())
                return false;   // an incomplete number is not posted
        } else if (row->Editor == TPropEditor::Float) {
            bool ok = false;
            const double d = NumberLocale().toDouble(t.trimmed(), &ok);
            v = ok ? QVariant(d) : QVariant();
            if (!ok && !t.trimmed().isEmpty())
                return false;
        } else
            v = t;
    } else if (auto *e = qobject_cast<QSpinBox *>(Editor)) {
        v = e->value();
    } else if (auto *e = qobject_cast<QFontComboBox *>(Editor)) {
        // The list holds single installed fonts: a cell only opened and left keeps
        // its text (a font list such as "Georgia, serif", or none at all).
        if (!e->property(FontChosenProperty).toBool())
            return false;
        v = ThemeValues::FamilyOfListedFont(e->currentFont().family());
    } else if (auto *e = qobject_cast<QComboBox *>(Editor)) {
        if (!e->isEditable() && e->currentIndex() < 0)
            return false;
        v = e->currentText();
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(Editor)) {
        v = e->toPlainText();
    } else if (auto *e = dynamic_cast<TPropButtonEdit *>(Editor)) {
        v = e->Edit->text();
        if (row->Editor == TPropEditor::Color && row->AnyColorText) {
            if (e->Edit->text().isEmpty())
                v = QVariant();
        } else if (row->Editor == TPropEditor::Color) {
            const QColor c = ColorOfText(e->Edit->text());
            // "#rrggbb", or the short "#rgb" that style sheets write (stored as "#rrggbb").
            static const QRegularExpression full(QStringLiteral("^#?(?:[0-9A-Fa-f]{3}|[0-9A-Fa-f]{6})$"));
            if (e->Edit->text().isEmpty())
                v = QVariant();
            else if (!full.match(e->Edit->text()).hasMatch() || !c.isValid())
                return false;   // not a whole colour yet
            else
                v = ColorText(c);
        }
    } else
        return false;
    Value = v;
    return true;
}

QWidget *TPropertyGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const
{
    TPropRow *row = RowAt(Index);
    if (!row || row->IsCategory || row->ReadOnly() || Index.column() != 1)
        return nullptr;
    TPropertyGrid *grid = FGrid;
    PropEditors::THooks hooks;
    hooks.Post = [this](QWidget *Editor) { Post(Editor); };
    hooks.ChooseColor = [grid](const QColor &Current) { return grid->ChooseColor(Current); };
    hooks.ButtonClicked = [grid, row](int Button) { emit grid->ButtonClicked(row, Button); };
    QWidget *editor = PropEditors::Create(*row, Parent, hooks);
    WatchSpinTyping(editor);
    if (editor) {
        FValueAtOpen = row->Value();
        FEditorPosted = false;
        editor->installEventFilter(const_cast<TPropertyGridDelegate *>(this));
        // The text box inside a text-with-buttons editor has the focus: its Tab is the row's too.
        if (auto *e = dynamic_cast<TPropButtonEdit *>(editor)) {
            e->Edit->installEventFilter(const_cast<TPropertyGridDelegate *>(this));
            if (auto *c = dynamic_cast<TPropColorCombo *>(e))
                c->Combo->installEventFilter(const_cast<TPropertyGridDelegate *>(this));
        }
        FGrid->FOpenEditor = editor;
        FGrid->FOpenEditorRow = row;
        connect(editor, &QObject::destroyed, FGrid, [grid, editor] {
            if (grid->FOpenEditor == editor) {
                grid->FOpenEditor = nullptr;
                grid->FOpenEditorRow = nullptr;
            }
        });
    }
    return editor;
}

void TPropertyGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    if (const TPropRow *row = RowAt(Index)) {
        PropEditors::SetValue(Editor, *row, row->Value());
        if (auto *spin = qobject_cast<QSpinBox *>(Editor))
            spin->setProperty(ColumnOpenValueProperty, spin->value());
    }
}

void TPropertyGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    const TPropRow *row = RowAt(Index);
    // A cell without a value that is only opened and left stays without one: the empty
    // text or the resting number its editor shows is nothing the user entered. (What is
    // typed is posted at once, so the row would hold it by now; a memo posts on leaving.)
    if (!FPosting && row && row->IsNull() && (!FValueAtOpen.isValid() || FValueAtOpen.isNull())) {
        const auto *memo = qobject_cast<QPlainTextEdit *>(Editor);
        const auto *spin = qobject_cast<QSpinBox *>(Editor);
        if (!(memo && memo->document()->isModified()) && !(spin && SpinEdited(spin)))
            return;
    }
    QVariant v;
    if (row && PropEditors::Value(Editor, *row, v)) {
        // A number outside its range is not posted while it is typed (a whole number
        // below it may be on its way into it; one above it cannot be typed): a cell
        // left by a click elsewhere, which takes no unfinished number, must not keep
        // it either. Left there, the cell keeps the number it had when it was opened;
        // a tip says the range.
        const bool outside = OutsideBounds(*row, v);
        if (outside && FPosting)
            return;
        if (outside && !(FValueAtOpen.isValid() && v.toDouble() == FValueAtOpen.toDouble())) {
            RefuseLeft(Editor, Model, Index, *row, RangeHintText(row->Min.value_or(INT_MIN), row->Max.value_or(INT_MAX)));
        } else {
            const QVariant before = row->Value();
            Model->setData(Index, v, Qt::EditRole);
            if (FPosting && row->Value() != before)
                FEditorPosted = true;
        }
        return;
    }
    // A colour left unfinished keeps the colour it had when its cell was opened
    // (one posted on the way, "#12a" of "#12ab", does not stay); the user is told why.
    if (auto *e = dynamic_cast<TPropButtonEdit *>(Editor);
        !FPosting && row && e && row->Editor == TPropEditor::Color && !e->Edit->text().isEmpty())
        RefuseLeft(Editor, Model, Index, *row, PropEditors::ColorHintText(e->Edit->text()));
}

void TPropertyGridDelegate::RefuseLeft(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index, const TPropRow &Row,
                                       const QString &Tip) const
{
    const QPoint at = Editor->mapToGlobal(QPoint(0, Editor->height()));
    if (Row.Value() != FValueAtOpen)
        Model->setData(Index, FValueAtOpen, Qt::EditRole);
    // Shown once the cell is closed: the grid taking the focus back would hide it.
    QTimer::singleShot(0, FGrid, [grid = FGrid, at, Tip] { QToolTip::showText(at, Tip, grid); });
}

void TPropertyGridDelegate::updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option, const QModelIndex &) const
{
    Editor->setGeometry(Option.rect);
}

void TPropertyGridDelegate::destroyEditor(QWidget *Editor, const QModelIndex &) const
{
    EditorKeeper::Destroy(Editor);
}

bool TPropertyGridDelegate::eventFilter(QObject *Object, QEvent *Event)
{
    auto *editor = qobject_cast<QWidget *>(Object);
    // A key or the focus leaving closes the cell and runs the handlers of its closing
    // while the event is still being delivered to the editor.
    QWidget *open = FGrid->FOpenEditor;
    const EditorKeeper::TBusy busy(open && editor && (editor == open || open->isAncestorOf(editor)) ? open : editor);
    // Escape takes back what was typed: every key was posted at once, so the row gets
    // back the value it had when its cell was opened before the editor closes. An editor
    // that posted nothing writes nothing.
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Escape && editor
        && open && (editor == open || open->isAncestorOf(editor))) {
        if (TPropRow *row = FGrid->FOpenEditorRow; row && FEditorPosted && row->Value() != FValueAtOpen)
            FGrid->Model()->PostValue(row, FValueAtOpen);
        emit closeEditor(open, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    if (editor && FGrid->FOpenEditor && editor != FGrid->FOpenEditor && FGrid->FOpenEditor->isAncestorOf(editor)) {
        // Tab in the text box of a text-with-buttons editor goes on to the next row, as
        // it does from a plain text, instead of leaving the editor open behind the focus.
        if (Event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(Event);
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QWidget *open = FGrid->FOpenEditor;
                emit commitData(open);
                emit closeEditor(open, key->key() == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                                 : QAbstractItemDelegate::EditPreviousItem);
                return true;
            }
            // Enter there ends the edit of the row, as it does in a plain text (and
            // ends nothing else: not the dialog the grid is in).
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QWidget *open = FGrid->FOpenEditor;
                emit commitData(open);
                emit closeEditor(open, QAbstractItemDelegate::NoHint);
                return true;
            }
        }
        return false;
    }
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
        if (PropEditors::ClearsOnDelete(editor, key)) {
            const QModelIndex i = FGrid->currentIndex();
            TPropRow *row = FGrid->Model()->RowOf(i);
            if (row && !row->DeleteClears)
                return true;   // a row that cannot be empty keeps its value
            emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            if (row)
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
        if (row->ListButton) {
            QStyleOptionToolButton button;
            button.initFrom(FGrid);
            button.rect = CheckButtonRect(Option.rect);
            button.text = QStringLiteral("...");
            button.state = QStyle::State_Raised | (row->ReadOnly() ? QStyle::State_None : QStyle::State_Enabled);
            button.subControls = QStyle::SC_ToolButton;
            button.toolButtonStyle = Qt::ToolButtonTextOnly;
            style->drawComplexControl(QStyle::CC_ToolButton, &button, Painter, FGrid);
        }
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

QRect TPropertyGridDelegate::CheckButtonRect(const QRect &Cell)
{
    const int w = qMin(qMax(Cell.height(), 22), Cell.width() / 2);
    return QRect(Cell.right() - w + 1, Cell.top(), w, Cell.height());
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
            if (row->ListButton && m->button() == Qt::LeftButton
                && CheckButtonRect(Option.rect).contains(m->position().toPoint())) {
                emit FGrid->ButtonClicked(row, 0);
                return true;
            }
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
    // Runs after the view has closed the editor (and Tab has moved on); the row is the
    // one closeEditor took while the editor was still current.
    connect(FDelegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *Editor) {
        if (Editor != FClosedEditor || !FClosedEditorRow)
            return;
        TPropRow *row = FClosedEditorRow;
        FClosedEditor = nullptr;
        FClosedEditorRow = nullptr;
        emit EditorClosed(row);
    });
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
    // A grid that is not to scroll sideways never does, whatever asks it to (a click on
    // a value wider than the view, an editor opening): its captions stay whole.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int Value) {
        if (Value != 0 && horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            horizontalScrollBar()->setValue(0);
    });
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
    const QList<TPropRow *> rows = FModel->AllRows();
    // The categories span both columns first: a span lays out what is waiting to be laid
    // out, which each row hidden or shown would make waiting again.
    for (TPropRow *r : rows)
        if (r->IsCategory) {
            const QModelIndex i = FModel->IndexOf(r, 0);
            setFirstColumnSpanned(i.row(), i.parent(), true);
        }
    for (TPropRow *r : rows) {
        const QModelIndex i = FModel->IndexOf(r, 0);
        setRowHidden(i.row(), i.parent(), !r->Visible());
        if (r->IsCategory)
            expand(i);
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

void TPropertyGrid::DropEditor()
{
    if (FOpenEditor)
        closeEditor(FOpenEditor, QAbstractItemDelegate::RevertModelCache);
}

void TPropertyGrid::ShowSubject(const QString &Subject)
{
    if (Subject != FSubject)
        DropEditor();
    FSubject = Subject;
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

int TPropertyGrid::RowsHeightThrough(const TPropRow *Row) const
{
    const QModelIndex last = Row ? FModel->IndexOf(Row) : QModelIndex();
    int height = 0;
    for (QModelIndex i = model()->index(0, 0); i.isValid(); i = indexBelow(i)) {
        height += visualRect(i).height();
        if (i == last)
            return height;
    }
    return 0;
}

int TPropertyGrid::RowsHeight(int Count) const
{
    int height = 0;
    for (QModelIndex i = model()->index(0, 0); i.isValid() && Count > 0; i = indexBelow(i), --Count)
        height += visualRect(i).height();
    return height;
}

namespace {

// A caption's advance in a font. Shaping a text is dear and the grids measure their
// captions again on every resize: each caption is measured once in each font.
int CaptionAdvance(const QFontMetrics &Metrics, const QString &FontKey, const QString &Caption)
{
    static QHash<QString, int> advances;
    const QString key = FontKey + QLatin1Char('\n') + Caption;
    auto it = advances.constFind(key);
    if (it == advances.cend())
        it = advances.insert(key, Metrics.horizontalAdvance(Caption));
    return *it;
}

} // namespace

int TPropertyGrid::CaptionWidthNeeded() const
{
    const QFontMetrics fm(font());
    const QString fontKey = font().key();
    // The item view's text margins on both sides, and a little air.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
    int width = 0;
    for (const TPropRow *r : FModel->AllRows()) {
        if (r->IsCategory)
            continue;
        int w = indentation() * (r->Level() + (rootIsDecorated() ? 1 : 0)) + CaptionAdvance(fm, fontKey, r->Caption) + margins;
        if (r->ImageIndex() >= 0)
            w += iconSize().width() + 4;
        width = qMax(width, w);
    }
    return width;
}

void TPropertyGrid::FitCaptionColumn()
{
    const int needed = CaptionWidthNeeded();
    if (needed > columnWidth(0))
        setColumnWidth(0, needed);
}

int TPropertyGrid::ValueWidthNeeded() const
{
    const QFontMetrics fm(font());
    // The item view's text margins on both sides, and a little air.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 6;
    int width = 0;
    for (const TPropRow *r : FModel->EditorRows()) {
        QStringList texts{TPropertyGridModel::DisplayText(*r)};
        if (r->Editor == TPropEditor::Combo || r->Editor == TPropEditor::EditCombo)
            texts += r->Items;
        for (const QString &t : std::as_const(texts))
            width = qMax(width, fm.horizontalAdvance(t) + margins);
    }
    return width;
}

int TPropertyGrid::WidthNeeded() const
{
    return qMax(columnWidth(0), CaptionWidthNeeded()) + FMinValueWidth + 2 * frameWidth()
           + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

QColor TPropertyGrid::ChooseColor(const QColor &Current)
{
    if (FColorChooser)
        return FColorChooser(Current, this);
    return QColorDialog::getColor(Current.isValid() ? Current : QColor(Qt::white), this);
}

void TPropertyGrid::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    // The row is taken before the view moves on (Tab focuses the next row first).
    FClosedEditor = Editor;
    FClosedEditorRow = Editor == FOpenEditor ? FOpenEditorRow : nullptr;
    if (Editor == FOpenEditor) {
        FOpenEditor = nullptr;
        FOpenEditorRow = nullptr;
    }
    QTreeView::closeEditor(Editor, Hint);
}

void TPropertyGrid::keyPressEvent(QKeyEvent *Event)
{
    TPropRow *row = FocusedRow();
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier && !FOpenEditor && row
        && !row->IsCategory && !row->ReadOnly() && row->Editor != TPropEditor::Memo) {
        if (row->DeleteClears)
            FModel->PostValue(row, QVariant());
        Event->accept();
        return;
    }
    // A character typed where no value cell can take it (no row yet, a category, a
    // read-only value) is not a search for a row by its caption: such a search made the
    // row found current and opened its editor, so the rest of the word replaced that
    // row's value without its first character. Space and the expanding keys keep their
    // own meaning.
    const int key = Event->key();
    const bool typed = !Event->text().isEmpty() && Event->text().at(0).isPrint() && key != Qt::Key_Space
                       && key != Qt::Key_Plus && key != Qt::Key_Minus && key != Qt::Key_Asterisk
                       && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && !FOpenEditor) {
        if (edit(currentIndex(), AnyKeyPressed, Event))
            Event->ignore();   // the editor has the key, as the view's own handling leaves it
        else
            Event->accept();
        return;
    }
    QTreeView::keyPressEvent(Event);
}

bool TPropertyGrid::focusNextPrevChild(bool Next)
{
    // A row that opens no editor (a check box, a category) keeps Tab and Shift+Tab in the
    // grid: they go on to the next or previous row as they do from an editor, instead of
    // taking the focus out of the grid midway.
    if (!FOpenEditor && hasFocus() && state() != EditingState && currentIndex().isValid()) {
        const QModelIndex to = moveCursor(Next ? MoveNext : MovePrevious, Qt::NoModifier);
        if (to.isValid() && (to.row() != currentIndex().row() || to.parent() != currentIndex().parent())) {
            const TPropRow *row = FModel->RowOf(to);
            setCurrentIndex(to.sibling(to.row(), row && !row->IsCategory ? 1 : 0));
            return true;
        }
    }
    return QTreeView::focusNextPrevChild(Next);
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
    // A caption column narrower than its captions takes what the values can spare,
    // without pushing the value column out of sight.
    // Room is kept for a vertical scroll bar that has not shown yet: it takes its
    // width from the viewport without resizing the grid.
    const int needed = CaptionWidthNeeded();
    const int values = qMax(FMinValueWidth, header()->minimumSectionSize())
                       + (verticalScrollBar()->isVisible() ? 0 : style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    if (columnWidth(0) < needed && avail - values > columnWidth(0))
        setColumnWidth(0, qMin(needed, avail - values));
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
    // A row made current while the focus is not in the grid (the program moving to a
    // row as another object is shown) opens no editor: the editor would take the focus,
    // and the keys meant for another part of the window would change the row's value.
    const EditTriggers triggers = editTriggers();
    const bool focusElsewhere = !isAncestorOf(window()->focusWidget());
    if (focusElsewhere)
        setEditTriggers(triggers & ~QAbstractItemView::CurrentChanged);
    QTreeView::currentChanged(Current, Previous);
    if (focusElsewhere)
        setEditTriggers(triggers);
    if (FModel->RowOf(Current) != FModel->RowOf(Previous))
        emit FocusedRowChanged(FModel->RowOf(Current));
}

// ---- TPropColumnDelegate ------------------------------------------------------------------

TPropColumnDelegate::TPropColumnDelegate(QObject *Parent) : QStyledItemDelegate(Parent) {}

TPropColumnDelegate::~TPropColumnDelegate() = default;

TPropRow *TPropColumnDelegate::Column(int Column)
{
    if (Column < 0)
        return nullptr;
    if (size_t(Column) >= FColumns.size())
        FColumns.resize(size_t(Column) + 1);
    if (!FColumns[size_t(Column)])
        FColumns[size_t(Column)] = std::make_unique<TPropRow>();
    return FColumns[size_t(Column)].get();
}

const TPropRow *TPropColumnDelegate::ColumnRow(int Column) const
{
    return Column >= 0 && size_t(Column) < FColumns.size() ? FColumns[size_t(Column)].get() : nullptr;
}

void TPropColumnDelegate::ClearColumns()
{
    FColumns.clear();
}

namespace {
QVariant CellValue(const QModelIndex &Index)
{
    const QVariant v = Index.data(Qt::EditRole);
    return v.isValid() && !v.isNull() && !v.toString().isEmpty() ? v : QVariant();
}
} // namespace

QWidget *TPropColumnDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const TPropRow *row = ColumnRow(Index.column());
    if (!row)
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    PropEditors::THooks hooks;
    hooks.Post = [this](QWidget *Editor) {
        // A spin box posts the number it shows on Enter too: it counts as edited by
        // what is typed into it or a number other than the one it opened with (below).
        auto *spin = qobject_cast<QSpinBox *>(Editor);
        if (!spin || SpinEdited(spin))
            Editor->setProperty(ColumnEditedProperty, true);
        emit const_cast<TPropColumnDelegate *>(this)->commitData(Editor);
    };
    if (ColorChooser)
        hooks.ChooseColor = [this, Parent](const QColor &Current) { return ColorChooser(Current, Parent); };
    QWidget *editor = PropEditors::Create(*row, Parent, hooks);
    if (editor)
        editor->installEventFilter(const_cast<TPropColumnDelegate *>(this));
    WatchSpinTyping(editor);
    return editor;
}

void TPropColumnDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    if (const TPropRow *row = ColumnRow(Index.column())) {
        PropEditors::SetValue(Editor, *row, CellValue(Index));
        if (auto *spin = qobject_cast<QSpinBox *>(Editor))
            spin->setProperty(ColumnOpenValueProperty, spin->value());
    } else
        QStyledItemDelegate::setEditorData(Editor, Index);
}

void TPropColumnDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    const TPropRow *row = ColumnRow(Index.column());
    if (!row) {
        QStyledItemDelegate::setModelData(Editor, Model, Index);
        return;
    }
    // An empty cell only opened and left stays empty: a spin box, which always shows
    // a number, would otherwise write one that nobody typed.
    if (qobject_cast<QSpinBox *>(Editor) && !Editor->property(ColumnEditedProperty).toBool() && !CellValue(Index).isValid())
        return;
    QVariant v;
    if (!PropEditors::Value(Editor, *row, v))
        return;
    // A number outside the column's bounds is not written: the cell keeps the last
    // number within them.
    if (OutsideBounds(*row, v))
        return;
    Model->setData(Index, v.isValid() ? v : QVariant(QString()), Qt::EditRole);
}

void TPropColumnDelegate::updateEditorGeometry(QWidget *Editor, const QStyleOptionViewItem &Option, const QModelIndex &) const
{
    Editor->setGeometry(Option.rect);
}

void TPropColumnDelegate::destroyEditor(QWidget *Editor, const QModelIndex &) const
{
    EditorKeeper::Destroy(Editor);
}

bool TPropColumnDelegate::eventFilter(QObject *Object, QEvent *Event)
{
    auto *editor = qobject_cast<QWidget *>(Object);
    const EditorKeeper::TBusy busy(editor);
    if (editor && Event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (PropEditors::ClearsOnDelete(editor, key)) {
            // Delete clears the cell.
            if (auto *view = qobject_cast<QAbstractItemView *>(editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr)) {
                const QModelIndex i = view->currentIndex();
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                view->model()->setData(i, QString(), Qt::EditRole);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(Object, Event);
}

void TPropColumnDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const TPropRow *row = ColumnRow(Index.column());
    if (!row || row->Editor != TPropEditor::Color) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    QStyleOptionViewItem opt(Option);
    initStyleOption(&opt, Index);
    const QVariant v = CellValue(Index);
    const QColor c(v.toString());
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, widget);
    const QPalette &pal = opt.palette;
    const QColor textColor = opt.state & QStyle::State_Selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    QRect textRect = opt.rect.adjusted(3, 0, 0, 0);
    if (v.isValid() && c.isValid()) {
        const QRect sw(opt.rect.left() + 3, opt.rect.center().y() - 6, 20, 12);
        Painter->fillRect(sw, c);
        Painter->setPen(pal.color(QPalette::Dark));
        Painter->drawRect(sw);
        textRect.setLeft(sw.right() + 5);
    }
    Painter->setPen(v.isValid() ? textColor : pal.color(QPalette::Disabled, QPalette::Text));
    Painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, v.isValid() ? v.toString() : row->NullText);
}
