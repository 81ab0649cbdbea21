#include "widgets/BandedGrid.h"
#include "widgets/EditorKeeper.h"
#include "widgets/RowTabTree.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionHeader>

// ---- header --------------------------------------------------------------------

namespace {

// The grid's header: its bands are the grid model's; columns keep their places.
TBandHeader *NewHeader(QWidget *Parent)
{
    auto *header = new TBandHeader(Parent);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    return header;
}

} // namespace

// ---- delegate ------------------------------------------------------------------

namespace {

TBandedGridModel *ModelOf(const QModelIndex &Index)
{
    return qobject_cast<TBandedGridModel *>(const_cast<QAbstractItemModel *>(Index.model()));
}

TGridEditor EditorOf(const QModelIndex &Index)
{
    const TBandedGridModel *m = ModelOf(Index);
    return m && Index.column() < m->ColumnCount() ? m->Column(Index.column()).Editor : TGridEditor::None;
}

QIcon EllipsisIcon()
{
    static QIcon icon;
    if (icon.isNull()) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        for (int i = 0; i < 3; ++i)
            p.drawRect(2 + i * 5, 11, 1, 1);
        icon = QIcon(pm);
    }
    return icon;
}

} // namespace

TBandedGridDelegate::TBandedGridDelegate(TBandedGrid *Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

QRect TBandedGridDelegate::CheckRect(const QStyleOptionViewItem &Option) const
{
    const QStyle *s = Option.widget ? Option.widget->style() : QApplication::style();
    const int w = s->pixelMetric(QStyle::PM_IndicatorWidth, &Option, Option.widget);
    const int h = s->pixelMetric(QStyle::PM_IndicatorHeight, &Option, Option.widget);
    return QRect(Option.rect.x() + (Option.rect.width() - w) / 2, Option.rect.y() + (Option.rect.height() - h) / 2, w, h);
}

void TBandedGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    if (EditorOf(Index) != TGridEditor::CheckBox) {
        QStyledItemDelegate::paint(Painter, Option, Index);
        return;
    }
    QStyleOptionViewItem opt = Option;
    initStyleOption(&opt, Index);
    const QVariant state = Index.data(Qt::CheckStateRole);
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    opt.icon = QIcon();
    const QStyle *s = opt.widget ? opt.widget->style() : QApplication::style();
    s->drawControl(QStyle::CE_ItemViewItem, &opt, Painter, opt.widget);
    if (!state.isValid())
        return;
    QStyleOptionViewItem box = Option;
    box.rect = CheckRect(Option);
    box.state &= ~QStyle::State_HasFocus;
    const auto cs = Qt::CheckState(state.toInt());
    box.state |= cs == Qt::Checked ? QStyle::State_On : cs == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
    s->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, Painter, opt.widget);
}

QSize TBandedGridDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    if (EditorOf(Index) == TGridEditor::CheckBox) {
        const QRect r = CheckRect(Option);
        return QSize(r.width() + 8, qMax(r.height() + 4, Option.fontMetrics.height() + 4));
    }
    QSize s = QStyledItemDelegate::sizeHint(Option, Index);
    return s;
}

QWidget *TBandedGridDelegate::createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    auto *self = const_cast<TBandedGridDelegate *>(this);
    const TBandedGridModel *m = ModelOf(Index);
    if (!m)
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    const TGridColumn &col = m->Column(Index.column());
    const QPersistentModelIndex where(Index);
    if (col.Editor == TGridEditor::Text || col.Editor == TGridEditor::ButtonText || col.Editor == TGridEditor::Spin) {
        FGrid->FEditCell = where;
        FGrid->FTextAtOpen = Index.data(TBandedGridModel::CellTextRole).toString();
    } else {
        FGrid->FEditCell = QPersistentModelIndex();
    }
    switch (col.Editor) {
    case TGridEditor::Text:
    case TGridEditor::ButtonText:
    case TGridEditor::Button: {
        auto *e = new QLineEdit(Parent);
        e->setFrame(false);
        if (col.Editor == TGridEditor::Button)
            e->setReadOnly(true);
        else
            // Every key posts the value at once.
            connect(e, &QLineEdit::textEdited, self, [self, e] {
                const EditorKeeper::TBusy busy(e);
                emit self->commitData(e);
            });
        if (col.Editor != TGridEditor::Text) {
            QAction *a = e->addAction(EllipsisIcon(), QLineEdit::TrailingPosition);
            a->setObjectName(QStringLiteral("EllipsisButton"));
            TBandedGrid *grid = FGrid;
            connect(a, &QAction::triggered, grid, [grid, where, e] {
                const EditorKeeper::TBusy busy(e);
                if (where.isValid())
                    emit grid->EditButtonClicked(grid->GridModel()->RowOf(where), where.column());
            });
        }
        return e;
    }
    case TGridEditor::Spin: {
        auto *e = new QSpinBox(Parent);
        e->setFrame(false);
        e->setRange(col.MinValue, col.MaxValue);
        connect(e, &QSpinBox::valueChanged, self, [self, e] {
            const EditorKeeper::TBusy busy(e);
            emit self->commitData(e);
        });
        return e;
    }
    case TGridEditor::Combo: {
        auto *e = new QComboBox(Parent);
        e->setFrame(false);
        e->addItems(m->CellItems(m->RowOf(Index), Index.column()));
        e->setMaxVisibleItems(12);
        TBandedGrid *grid = FGrid;
        // The close-up's handlers may show a box, whose modal loop closes the cell: the
        // list stays alive until they have returned.
        connect(e, &QComboBox::activated, self, [self, e, grid, where] {
            const EditorKeeper::TBusy busy(e);
            emit self->commitData(e);
            if (where.isValid())
                emit grid->EditorCloseUp(grid->GridModel()->RowOf(where), where.column(), e->currentText());
        });
        // Its list drops down when the cell was opened by a click or a key on it,
        // not when Tab or Shift+Tab passes through on the way along the row.
        if (col.ImmediateEdit && !FGrid->FMovingAlong)
            QTimer::singleShot(0, e, [e] {
                if (e->isVisible())
                    e->showPopup();
            });
        return e;
    }
    default:
        return nullptr;
    }
}

void TBandedGridDelegate::destroyEditor(QWidget *Editor, const QModelIndex &) const
{
    EditorKeeper::Destroy(Editor);
}

bool TBandedGridDelegate::eventFilter(QObject *Object, QEvent *Event)
{
    // A key that closes the cell runs the handlers of its closing with the key still
    // being delivered to the editor.
    const EditorKeeper::TBusy busy(qobject_cast<QWidget *>(Object));
    return QStyledItemDelegate::eventFilter(Object, Event);
}

void TBandedGridDelegate::setEditorData(QWidget *Editor, const QModelIndex &Index) const
{
    const QString text = Index.data(TBandedGridModel::CellTextRole).toString();
    if (auto *e = qobject_cast<QLineEdit *>(Editor)) {
        // The posted value comes back here: leave the cursor where it is.
        if (e->text() != text)
            e->setText(text);
    } else if (auto *e = qobject_cast<QSpinBox *>(Editor)) {
        // A stored number outside the column's range (a setting's default 0, or a larger
        // number set elsewhere) shows as it is and stays unless the user changes it.
        const int value = text.toInt();
        if (const TBandedGridModel *m = ModelOf(Index)) {
            const TGridColumn &col = m->Column(Index.column());
            e->setRange(qMin(col.MinValue, value), qMax(col.MaxValue, value));
        }
        // Filling the box from the cell posts nothing back: only a value the user sets
        // goes to the cell.
        const QSignalBlocker quiet(e);
        e->setValue(value);
    } else if (auto *e = qobject_cast<QComboBox *>(Editor)) {
        // A stored value the list does not offer still shows, as the cell shows it.
        e->setPlaceholderText(text);
        e->setCurrentIndex(e->findText(text, Qt::MatchFixedString));
    } else {
        QStyledItemDelegate::setEditorData(Editor, Index);
    }
}

void TBandedGridDelegate::setModelData(QWidget *Editor, QAbstractItemModel *Model, const QModelIndex &Index) const
{
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(Editor)) {
        if (e->isReadOnly())
            return;
        text = e->text();
    } else if (auto *e = qobject_cast<QSpinBox *>(Editor)) {
        text = QString::number(e->value());
    } else if (auto *e = qobject_cast<QComboBox *>(Editor)) {
        // Nothing chosen (the stored value is not in the list and the user passed by):
        // the stored value stays.
        if (e->currentIndex() < 0)
            return;
        text = e->currentText();
    } else {
        QStyledItemDelegate::setModelData(Editor, Model, Index);
        return;
    }
    if (Index.data(TBandedGridModel::CellTextRole).toString() != text)
        Model->setData(Index, text, Qt::EditRole);
}

// ---- frozen overlay ------------------------------------------------------------

class TFrozenGridView : public QTreeView {
public:
    explicit TFrozenGridView(TBandedGrid *Owner) : QTreeView(Owner), FOwner(Owner) {}

protected:
    void mouseReleaseEvent(QMouseEvent *Event) override
    {
        QTreeView::mouseReleaseEvent(Event);
        FOwner->HandleMouseRelease(this, Event);
    }
    void mouseDoubleClickEvent(QMouseEvent *Event) override
    {
        FOwner->HandleDoubleClick(this, Event);
        QTreeView::mouseDoubleClickEvent(Event);
    }
    void keyPressEvent(QKeyEvent *Event) override
    {
        // Keys belong to the grid underneath.
        QApplication::sendEvent(FOwner, Event);
    }
    void contextMenuEvent(QContextMenuEvent *Event) override
    {
        // A right click on the frozen columns opens the grid's own row menu, as it does
        // on the columns that scroll.
        const QPoint at = FOwner->viewport()->mapFromGlobal(viewport()->mapToGlobal(Event->pos()));
        QContextMenuEvent forwarded(Event->reason(), at, Event->globalPos(), Event->modifiers());
        QApplication::sendEvent(FOwner->viewport(), &forwarded);
        Event->setAccepted(forwarded.isAccepted());
    }
    void startDrag(Qt::DropActions) override { FOwner->StartRowDrag(); }
    void dragEnterEvent(QDragEnterEvent *Event) override { FOwner->dragEnterEvent(Event); }
    void dragMoveEvent(QDragMoveEvent *Event) override { FOwner->AcceptRowDrag(viewport(), Event, false); }
    void dropEvent(QDropEvent *Event) override { FOwner->AcceptRowDrag(viewport(), Event, true); }

private:
    TBandedGrid *FOwner;
};

// ---- grid ----------------------------------------------------------------------

TBandedGrid::TBandedGrid(QWidget *Parent) : QTreeView(Parent)
{
    FHeader = NewHeader(this);
    setHeader(FHeader);
    FDelegate = new TBandedGridDelegate(this);
    setItemDelegate(FDelegate);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setSortingEnabled(false);
    setAllColumnsShowFocus(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setExpandsOnDoubleClick(false);

    FFrozen = new TFrozenGridView(this);
    FFrozen->setObjectName(QStringLiteral("FrozenBand"));
    auto *frozenHeader = NewHeader(FFrozen);
    FFrozen->setHeader(frozenHeader);
    // The band paints as the grid does, through a delegate of its own: a view takes
    // every editor a delegate posts or closes, and the band's view, owning none of the
    // grid's editors, would refuse each one with a console warning.
    FFrozen->setItemDelegate(new TBandedGridDelegate(this));
    FFrozen->setFocusPolicy(Qt::NoFocus);
    FFrozen->setFrameShape(QFrame::NoFrame);
    FFrozen->setUniformRowHeights(true);
    FFrozen->setSelectionBehavior(QAbstractItemView::SelectRows);
    FFrozen->setSelectionMode(QAbstractItemView::SingleSelection);
    FFrozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FFrozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFrozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FFrozen->setExpandsOnDoubleClick(false);
    FFrozen->hide();
    viewport()->stackUnder(FFrozen);

    connect(FFrozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, FFrozen->verticalScrollBar(), &QScrollBar::setValue);
    // Band captions follow the visible part of their band: repaint the whole header.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FHeader->viewport(), qOverload<>(&QWidget::update));
    connect(FHeader, &QHeaderView::sectionResized, this, [this](int Logical, int, int Size) {
        if (FrozenColumns().contains(Logical)) {
            FFrozen->setColumnWidth(Logical, Size);
            UpdateFrozenGeometry();
        }
        FHeader->viewport()->update();
    });
    connect(frozenHeader, &QHeaderView::sectionResized, this, [this, frozenHeader](int Logical, int, int Size) {
        // Hiding the other columns in the overlay resizes them to 0: only a frozen
        // column's own resize counts.
        if (Size > 0 && !frozenHeader->isSectionHidden(Logical) && FrozenColumns().contains(Logical) && columnWidth(Logical) != Size)
            setColumnWidth(Logical, Size);
    });
    connect(this, &QTreeView::expanded, FFrozen, [this](const QModelIndex &I) { FFrozen->expand(I); });
    connect(this, &QTreeView::collapsed, FFrozen, [this](const QModelIndex &I) { FFrozen->collapse(I); });
    connect(FFrozen, &QTreeView::expanded, this, [this](const QModelIndex &I) { expand(I); });
    connect(FFrozen, &QTreeView::collapsed, this, [this](const QModelIndex &I) { collapse(I); });

    FHeaderMenu = new QMenu(this);
    FHeaderMenu->setObjectName(QStringLiteral("TableGridPopupMenu"));
    QAction *fit = FHeaderMenu->addAction(tr("&Best fit column"));
    fit->setObjectName(QStringLiteral("Bestfit1"));
    connect(fit, &QAction::triggered, this, [this] { FitColumn(FocusedColumn()); });
    QAction *fitAll = FHeaderMenu->addAction(tr("Best &fit all columns"));
    fitAll->setObjectName(QStringLiteral("Bestfit2"));
    connect(fitAll, &QAction::triggered, this, &TBandedGrid::FitColumns);
    QAction *autoWidth = FHeaderMenu->addAction(tr("&Auto width"));
    autoWidth->setObjectName(QStringLiteral("dxBarBtnAutoWidth"));
    connect(autoWidth, &QAction::triggered, this, &TBandedGrid::AutoWidth);
    const auto popup = [this](QHeaderView *H, const QPoint &Pos) {
        PrepareHeaderMenu(H == FHeader ? Pos : FHeader->mapFromGlobal(H->mapToGlobal(Pos)));
        FHeaderMenu->popup(H->mapToGlobal(Pos));
    };
    connect(FHeader, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &P) { popup(FHeader, P); });
    connect(frozenHeader, &QWidget::customContextMenuRequested, this, [frozenHeader, popup](const QPoint &P) { popup(frozenHeader, P); });
}

TBandedGrid::~TBandedGrid() = default;

void TBandedGrid::SetGridModel(TBandedGridModel *Model)
{
    FModel = Model;
    setModel(Model);
    FFrozen->setModel(Model);
    FFrozen->setSelectionModel(selectionModel());
    setRootIsDecorated(!Model->IsFlat());
    FFrozen->setRootIsDecorated(!Model->IsFlat());
    connect(Model, &TBandedGridModel::LayoutSettingsChanged, this, &TBandedGrid::ApplyColumnLayout);
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        FLastFocusedRow = nullptr;
        ApplyColumnLayout();
        ExpandGroups();
    });
    connect(Model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &Parent, int First, int Last) {
        if (Parent.isValid() || FModel->IsFlat())
            return;
        for (int r = First; r <= Last; ++r) {
            expand(FModel->index(r, 0));
            FFrozen->expand(FModel->index(r, 0));
        }
    });
    ApplyColumnLayout();
    ExpandGroups();
}

QList<int> TBandedGrid::FrozenColumns() const
{
    QList<int> list;
    if (!FModel)
        return list;
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const int b = FModel->Column(c).Band;
        if (b >= 0 && b < FModel->BandCount() && FModel->Band(b).Fixed && FModel->IsColumnShown(c))
            list << c;
    }
    return list;
}

int TBandedGrid::FrozenWidth() const
{
    int w = 0;
    for (int c : FrozenColumns())
        w += columnWidth(c);
    return w;
}

void TBandedGrid::ApplyColumnLayout()
{
    if (!FModel)
        return;
    const QList<int> frozen = FrozenColumns();
    for (int c = 0; c < FModel->ColumnCount(); ++c) {
        const bool shown = FModel->IsColumnShown(c);
        if (isColumnHidden(c) == shown)
            setColumnHidden(c, !shown);
        const bool inFrozen = frozen.contains(c);
        if (FFrozen->isColumnHidden(c) == inFrozen)
            FFrozen->setColumnHidden(c, !inFrozen);
        if (inFrozen)
            FFrozen->setColumnWidth(c, columnWidth(c));
    }
    FFrozen->setVisible(!frozen.isEmpty());
    UpdateFrozenGeometry();
    FHeader->viewport()->update();
    FFrozen->header()->viewport()->update();
}

void TBandedGrid::UpdateFrozenGeometry()
{
    if (!FFrozen)
        return;
    FFrozen->header()->setFixedHeight(FHeader->height() > 0 ? FHeader->height() : FHeader->sizeHint().height());
    const int covered = !FFrozen->isHidden() ? FrozenWidth() : 0;
    FFrozen->setGeometry(frameWidth(), frameWidth(), covered, viewport()->height() + FHeader->height());
    FHeader->SetCoveredWidth(covered);
}

void TBandedGrid::resizeEvent(QResizeEvent *Event)
{
    QTreeView::resizeEvent(Event);
    UpdateFrozenGeometry();
}

void TBandedGrid::ExpandGroups()
{
    if (!FModel || FModel->IsFlat())
        return;
    for (int r = 0; r < FModel->TopRowCount(); ++r) {
        const QModelIndex i = FModel->index(r, 0);
        expand(i);
        FFrozen->expand(i);
    }
}

TGridRow *TBandedGrid::FocusedRow() const
{
    return FModel ? FModel->RowOf(currentIndex()) : nullptr;
}

int TBandedGrid::FocusedColumn() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : FLastFocusedColumn;
}

void TBandedGrid::SetFocusedColumn(int Column)
{
    if (!FModel || Column < 0 || Column >= FModel->ColumnCount())
        return;
    const QModelIndex i = currentIndex();
    if (!i.isValid()) {
        const int old = FLastFocusedColumn;
        FLastFocusedColumn = Column;
        if (old != Column)
            emit FocusedColumnChanged(Column);
        return;
    }
    if (i.column() != Column)
        selectionModel()->setCurrentIndex(i.sibling(i.row(), Column), QItemSelectionModel::NoUpdate);
}

void TBandedGrid::FocusRow(TGridRow *Row, bool ClearSelection)
{
    if (!FModel || !Row)
        return;
    const int col = qMax(0, FocusedColumn());
    const QModelIndex i = FModel->IndexOf(Row, col);
    if (ClearSelection)
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    scrollTo(i);
}

void TBandedGrid::SetMultiSelect(bool On)
{
    const auto mode = On ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    if (selectionMode() == mode)
        return;
    setSelectionMode(mode);
    FFrozen->setSelectionMode(mode);
    if (!On && selectionModel()) {
        // Only the focused row stays selected.
        const QModelIndex i = currentIndex();
        if (i.isValid())
            selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

bool TBandedGrid::MultiSelect() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

int TBandedGrid::CellMargin() const
{
    return 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
}

int TBandedGrid::CellWidthNeeded(int Column, const TGridRow *Row, const QFontMetrics &Fm, int Margin) const
{
    // Texts measured straight from the model: much cheaper than asking the delegate for
    // every cell, and the same result for text and check-box cells.
    const QString &t = Row->Text(Column);
    if (t.isEmpty())
        return 0;
    int tw = Fm.horizontalAdvance(t) + Margin;
    if (Column == 0) {
        int depth = Row->Parent ? 2 : 1;
        if (FModel->IsFlat() || !rootIsDecorated())
            depth -= 1;
        tw += depth * indentation() + (Row->Image >= 0 ? iconSize().width() + 4 + 16 : 0);
    }
    return tw;
}

void TBandedGrid::FitColumn(int Column)
{
    if (!FModel || Column < 0 || Column >= FModel->ColumnCount() || isColumnHidden(Column))
        return;
    const QFontMetrics hfm(FHeader->font());
    const TGridColumn &col = FModel->Column(Column);
    int w = hfm.horizontalAdvance(col.Caption) + 16;
    const int margin = CellMargin();
    if (col.Editor == TGridEditor::CheckBox) {
        w = qMax(w, style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + margin);
    } else {
        const QFontMetrics fm(font());
        FModel->ForEachRow([&](TGridRow *R) { w = qMax(w, CellWidthNeeded(Column, R, fm, margin)); });
    }
    setColumnWidth(Column, qMin(w, MaxFittedWidth));
}

void TBandedGrid::WidenToCell(int Column, const TGridRow *Row)
{
    if (!FModel || !Row || Column < 0 || Column >= FModel->ColumnCount() || isColumnHidden(Column)
        || FModel->Column(Column).Editor == TGridEditor::CheckBox)
        return;
    // Wider only: a column the user made wider, or one of longer texts, stays.
    const int w = qMin(CellWidthNeeded(Column, Row, fontMetrics(), CellMargin()), MaxFittedWidth);
    if (w > columnWidth(Column)) {
        setColumnWidth(Column, w);
        // An editor still open on the cell takes the new width at once.
        updateEditorGeometries();
    }
}

void TBandedGrid::FitColumns()
{
    if (!FModel)
        return;
    for (int c = 0; c < FModel->ColumnCount(); ++c)
        if (!isColumnHidden(c))
            FitColumn(c);
}

void TBandedGrid::AutoWidth()
{
    if (!FModel)
        return;
    int total = 0;
    QList<int> shown;
    for (int c = 0; c < FModel->ColumnCount(); ++c)
        if (!isColumnHidden(c)) {
            shown << c;
            total += columnWidth(c);
        }
    const int avail = viewport()->width();
    if (shown.isEmpty() || total <= 0 || avail <= 0)
        return;
    int used = 0;
    for (int i = 0; i < shown.size(); ++i) {
        const int c = shown[i];
        const int w = i + 1 == shown.size() ? avail - used : qMax(16, columnWidth(c) * avail / total);
        setColumnWidth(c, qMax(16, w));
        used += w;
    }
}

int TBandedGrid::HeaderColumnAt(const QPoint &Pos) const
{
    return FHeader->logicalIndexAt(Pos);
}

void TBandedGrid::PrepareHeaderMenu(const QPoint &Pos)
{
    const int col = HeaderColumnAt(Pos);
    if (col >= 0 && col != FocusedColumn())
        SetFocusedColumn(col);
    if (QAction *fit = FHeaderMenu->findChild<QAction *>(QStringLiteral("Bestfit1")))
        fit->setEnabled(FocusedColumn() >= 0);
    emit HeaderMenuPrepared(col);
}

bool TBandedGrid::IncrementalSearch(const QString &Text)
{
    if (!FModel || Text.isEmpty())
        return false;
    QList<TGridRow *> rows;
    for (int r = 0; r < FModel->TopRowCount(); ++r) {
        TGridRow *top = FModel->TopRow(r);
        rows << top;
        if (!top->Children.empty() && isExpanded(FModel->IndexOf(top)))
            for (const auto &c : top->Children)
                rows << c.get();
    }
    if (rows.isEmpty())
        return false;
    const int start = qMax(0, int(rows.indexOf(FocusedRow())));
    for (int k = 0; k < rows.size(); ++k) {
        TGridRow *r = rows[(start + k) % rows.size()];
        if (r->Text(0).startsWith(Text, Qt::CaseInsensitive)) {
            if (r != FocusedRow())
                FocusRow(r);
            return true;
        }
    }
    return false;
}

void TBandedGrid::keyboardSearch(const QString &Search)
{
    if (FocusedColumn() > 0)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - FLastSearchMs > QApplication::keyboardInputInterval())
        FSearchText.clear();
    FLastSearchMs = now;
    FSearchText += Search;
    if (!IncrementalSearch(FSearchText)) {
        // A new first letter starts a new search.
        FSearchText = Search;
        IncrementalSearch(FSearchText);
    }
}

void TBandedGrid::scrollTo(const QModelIndex &Index, ScrollHint Hint)
{
    if (!Index.isValid())
        return;
    const int h = horizontalScrollBar()->value();
    QTreeView::scrollTo(Index, Hint);
    if (FrozenColumns().contains(Index.column())) {
        // Frozen columns never need sideways scrolling.
        horizontalScrollBar()->setValue(h);
        return;
    }
    const int fw = !FFrozen->isHidden() ? FrozenWidth() : 0;
    const QRect r = visualRect(Index);
    if (fw > 0 && r.left() < fw)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - fw);
}

QModelIndex TBandedGrid::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers)
{
    if ((Action == MoveNext || Action == MovePrevious) && FModel && currentIndex().isValid()) {
        // Tab and Shift+Tab go along the row to the next cell that takes typing, then
        // on to the next row's first one; the frozen columns, under their overlay, are passed over.
        const QList<int> Frozen = FrozenColumns();
        return CellAlongRow(*this, currentIndex(), Action == MoveNext, [&Frozen](const QModelIndex &Cell) {
            return !Frozen.contains(Cell.column()) && (Cell.flags() & Qt::ItemIsEditable);
        });
    }
    if ((Action == MoveLeft || Action == MoveRight) && FModel && currentIndex().isValid()) {
        // Left and Right move the focused cell to the shown column beside it, as in a
        // spreadsheet; the tree view would only scroll sideways, leaving the focused
        // cell where it was and the columns cut at the frozen edge.
        const QModelIndex current = currentIndex();
        const int step = Action == MoveRight ? 1 : -1;
        for (int v = header()->visualIndex(current.column()) + step; v >= 0 && v < header()->count(); v += step) {
            const int column = header()->logicalIndex(v);
            if (!isColumnHidden(column))
                return current.siblingAtColumn(column);
        }
        return current;
    }
    const QModelIndex i = QTreeView::moveCursor(Action, Modifiers);
    const int fw = !FFrozen->isHidden() ? FrozenWidth() : 0;
    if (Action == MoveLeft && i.isValid() && !FrozenColumns().contains(i.column()) && visualRect(i).left() < fw)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(i).left() - fw);
    return i;
}

void TBandedGrid::HandleMouseRelease(QTreeView *View, QMouseEvent *Event)
{
    if (!FModel || Event->button() != Qt::LeftButton)
        return;
    const QModelIndex i = View->indexAt(Event->position().toPoint());
    if (!i.isValid())
        return;
    emit CellClicked(FModel->RowOf(i), i.column());
}

void TBandedGrid::HandleDoubleClick(QTreeView *View, QMouseEvent *Event)
{
    if (!FModel)
        return;
    const QModelIndex i = View->indexAt(Event->position().toPoint());
    if (i.isValid())
        emit CellDoubleClicked(FModel->RowOf(i), i.column());
}

void TBandedGrid::mouseReleaseEvent(QMouseEvent *Event)
{
    QTreeView::mouseReleaseEvent(Event);
    HandleMouseRelease(this, Event);
    // Columns with immediate editing open their editor on the first click.
    const QModelIndex i = indexAt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && FModel && i.isValid() && i == currentIndex()
        && FModel->Column(i.column()).ImmediateEdit && (FModel->flags(i) & Qt::ItemIsEditable) && state() != EditingState)
        edit(i); // a click on an already selected row opens it through the view's own delayed edit
}

// ---- row dragging --------------------------------------------------------------

namespace {
const QString RowDragMime = QStringLiteral("application/x-velobrix-grid-rows");
}

void TBandedGrid::SetRowDragEnabled(bool On)
{
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(this), static_cast<QAbstractItemView *>(FFrozen)}) {
        v->setDragEnabled(On);
        v->setAcceptDrops(On);
        v->viewport()->setAcceptDrops(On);
        v->setDragDropMode(On ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
        v->setDropIndicatorShown(false);
    }
}

QList<TGridRow *> TBandedGrid::SelectedRows() const
{
    QList<TGridRow *> rows;
    if (!FModel || !selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selection().indexes()) {
        TGridRow *r = FModel->RowOf(i);
        if (r && !rows.contains(r))
            rows << r;
    }
    return rows;
}

TBandedGrid::TDropTarget TBandedGrid::DropTargetAt(const QPoint &Pos) const
{
    return DropTargetIn(viewport(), Pos);
}

TBandedGrid::TDropTarget TBandedGrid::DropTargetIn(const QWidget *View, const QPoint &Pos) const
{
    TDropTarget t;
    if (!FModel)
        return t;
    // The frozen band lies over the grid's scrolled columns: its own view says what is
    // under a point of it.
    const QTreeView *tree = View == FFrozen->viewport() ? FFrozen : static_cast<const QTreeView *>(this);
    const QModelIndex i = tree->indexAt(Pos);
    if (!i.isValid()) {
        if (Pos.x() >= 0 && Pos.y() >= 0 && Pos.y() < tree->viewport()->height() && Pos.x() < tree->viewport()->width())
            t.Hit = THit::Background;
        return t;
    }
    t.Row = FModel->RowOf(i);
    const QRect cell = tree->visualRect(FModel->index(i.row(), 0, i.parent()));
    const int indent = iconSize().width() > 0 ? iconSize().width() + 6 : 22;
    t.Hit = i.column() == 0 && Pos.x() - cell.left() < indent ? THit::RowIndent : THit::Cell;
    return t;
}

void TBandedGrid::startDrag(Qt::DropActions)
{
    StartRowDrag();
}

void TBandedGrid::StartRowDrag()
{
    if (FDragging || !CanBeginDrag || !CanBeginDrag())
        return;
    FDragging = true;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(RowDragMime, QByteArray::number(reinterpret_cast<quintptr>(this)));
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    FDragging = false;
    if (DragEnded)
        DragEnded();
}

bool TBandedGrid::AcceptRowDrag(QWidget *View, QDropEvent *Event, bool IsDrop)
{
    const QMimeData *mime = Event->mimeData();
    const bool ours = FDragging && mime && mime->data(RowDragMime) == QByteArray::number(reinterpret_cast<quintptr>(this));
    if (!ours) {
        Event->ignore();
        return false;
    }
    const TDropTarget target = DropTargetIn(View, Event->position().toPoint());
    const bool accept = CanDrop && CanDrop(target);
    if (!accept) {
        Event->ignore();
        return false;
    }
    Event->setDropAction(Qt::MoveAction);
    Event->accept();
    if (IsDrop && Drop)
        Drop(target);
    return true;
}

void TBandedGrid::dragEnterEvent(QDragEnterEvent *Event)
{
    // Entering only needs the drag to be ours; the zone is checked while moving.
    const QMimeData *mime = Event->mimeData();
    if (FDragging && mime && mime->hasFormat(RowDragMime))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TBandedGrid::dragMoveEvent(QDragMoveEvent *Event)
{
    AcceptRowDrag(viewport(), Event, false);
}

void TBandedGrid::dropEvent(QDropEvent *Event)
{
    AcceptRowDrag(viewport(), Event, true);
}

void TBandedGrid::mouseDoubleClickEvent(QMouseEvent *Event)
{
    HandleDoubleClick(this, Event);
    QTreeView::mouseDoubleClickEvent(Event);
}

void TBandedGrid::currentChanged(const QModelIndex &Current, const QModelIndex &Previous)
{
    QTreeView::currentChanged(Current, Previous);
    if (!FModel)
        return;
    TGridRow *row = FModel->RowOf(Current);
    const int col = Current.isValid() ? Current.column() : FLastFocusedColumn;
    const bool rowChanged = row != FLastFocusedRow;
    const bool colChanged = col != FLastFocusedColumn;
    FLastFocusedRow = row;
    FLastFocusedColumn = col;
    if (rowChanged)
        emit FocusedRowChanged(row);
    if (colChanged)
        emit FocusedColumnChanged(col);
}

void TBandedGrid::commitData(QWidget *Editor)
{
    QTreeView::commitData(Editor);
    // What was typed shows whole: the column follows it as loading would have fitted it.
    if (FModel && FEditCell.isValid())
        WidenToCell(FEditCell.column(), FModel->RowOf(FEditCell));
}

void TBandedGrid::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    const QModelIndex i = currentIndex();
    // Escape (the only way an editor closes reverting) takes back what was typed: the
    // editor posted every key, so the cell, and through it the setting, get back the
    // text they had when the editor opened.
    const QPersistentModelIndex typed = FEditCell;
    FEditCell = QPersistentModelIndex();
    if (Hint == QAbstractItemDelegate::RevertModelCache && FModel && typed.isValid()
        && typed.data(TBandedGridModel::CellTextRole).toString() != FTextAtOpen)
        FModel->setData(typed, FTextAtOpen, Qt::EditRole);
    // Tab and Shift+Tab open the next cell's editor within this call.
    FMovingAlong = Hint == QAbstractItemDelegate::EditNextItem || Hint == QAbstractItemDelegate::EditPreviousItem;
    QTreeView::closeEditor(Editor, Hint);
    FMovingAlong = false;
    if (FModel && i.isValid())
        emit CellEditFinished(FModel->RowOf(i), i.column(), FModel->Cell(FModel->RowOf(i), i.column()));
}
