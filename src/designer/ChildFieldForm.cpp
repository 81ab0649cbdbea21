/*
 * Edits a list of records side by side in a tree grid, one row per setting and one column per
 * record. FRecords holds the values and the grid only mirrors them: choices in a cell's list, the
 * Delete key and the clearing commands change FRecords and then the cell texts. One record at a
 * time is focused, and the lists for the link, display and filter fields are loaded from that
 * record's lookup table. Those lists are shared by all columns, so a record has to be focused
 * before a cell of it offers its items. A caller sets the records and items, runs Execute and
 * reads Records.
 */
#include "designer/ChildFieldForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "widgets/GridLines.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The records side by side, one column each, their cells drawn as a grid so that an
// empty cell shows where it is.
class TRecordGrid : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // The lines are drawn after the base class has painted the row, so that cell backgrounds do
    // not cover them.
    void drawRow(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QTreeWidget::drawRow(Painter, Option, Index);
        GridLines::DrawRow(*Painter, *header(), Option.rect);
    }
};

// Every value cell is a list whose text must be one of its row's items.
class TChildFieldDelegate : public QStyledItemDelegate {
public:
    TChildFieldDelegate(TfrmChildField *Form) : QStyledItemDelegate(Form), FForm(Form) {}
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &, const QModelIndex &Index) const override
    {
        // Column 0 of each row carries the setting's key as user data. Grouping rows have an empty
        // key, and they and the caption column get no editor.
        const QString column = Index.sibling(Index.row(), 0).data(Qt::UserRole).toString();
        if (Index.column() == 0 || column.isEmpty())
            return nullptr;
        // The view opens the cell before it reports the new current cell: the record is
        // focused here, so that the list is that of the record's own lookup table.
        if (Index.column() - 1 != FForm->FocusedRecord())
            FForm->FocusRecord(Index.column() - 1);
        auto *combo = new QComboBox(Parent);
        combo->addItems(FForm->Items(column));
        // The open list takes the keys: Delete on it still empties the cell.
        combo->installEventFilter(FForm);
        // The activated signal comes only from a choice by the user, so the index set in
        // setEditorData does not write a value back.
        connect(combo, &QComboBox::activated, this, [this, combo, Index, column] {
            FForm->SetValue(Index.column() - 1, column, combo->currentText());
        });
        return combo;
    }
    void setEditorData(QWidget *Editor, const QModelIndex &Index) const override
    {
        auto *combo = static_cast<QComboBox *>(Editor);
        // A value missing from the items gives index -1: the list shows no choice, while the
        // record keeps its value until the user picks another.
        combo->setCurrentIndex(combo->findText(Index.data().toString()));
    }
    // Left empty on purpose: SetValue has already stored the choice, and committing the editor
    // when it closes must not write a second time.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

private:
    TfrmChildField *FForm;
};

} // namespace

// The keys of a record. SetValue accepts no others, and both clearing commands run through this
// list, so a new setting needs an entry here as well as a row in the constructor.
const QStringList &TfrmChildField::Columns()
{
    static const QStringList columns = {"Field", "EditTag", "LookupTable", "LinkField", "DisplayField1", "DisplayField2",
                                        "DisplayField3", "DisplayField4", "FilterField"};
    return columns;
}

TfrmChildField::TfrmChildField(TAppContext &Context, QWidget *Parent) : QDialog(Parent), FContext(Context)
{
    setWindowTitle(QStringLiteral("Child Fields "));
    resize(560, 380);
    auto *lay = new QVBoxLayout(this);
    vgChildField = new TRecordGrid(this);
    vgChildField->setObjectName(QStringLiteral("vgChildField"));
    // A header names each record's column.
    vgChildField->setHeaderHidden(false);
    vgChildField->header()->setSectionsMovable(false);
    vgChildField->header()->setStretchLastSection(false);
    vgChildField->setItemDelegate(new TChildFieldDelegate(this));
    // These triggers include a mere change of the current cell, so moving with the arrow keys
    // opens the list of the cell reached.
    vgChildField->setEditTriggers(QAbstractItemView::AllEditTriggers);
    vgChildField->setSelectionBehavior(QAbstractItemView::SelectItems);
    // An empty Column makes a bold grouping row, which stays out of FRows and so never receives a
    // record's value. The editable flag covers the whole item; createEditor keeps the caption
    // column closed.
    auto row = [this](QTreeWidgetItem *Parent, const QString &Column, const QString &Caption) {
        auto *item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(vgChildField);
        item->setText(0, Caption);
        item->setData(0, Qt::UserRole, Column);
        if (!Column.isEmpty()) {
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            FRows.insert(Column, item);
        } else {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
        return item;
    };
    row(nullptr, QStringLiteral("Field"), QStringLiteral("Child field"));
    row(nullptr, QStringLiteral("EditTag"), QStringLiteral("Edit tag"));
    QTreeWidgetItem *lookup = row(nullptr, QString(), QStringLiteral("Lookup Table"));
    row(lookup, QStringLiteral("LookupTable"), QStringLiteral("Table name"));
    row(lookup, QStringLiteral("LinkField"), QStringLiteral("Link field"));
    QTreeWidgetItem *display = row(lookup, QString(), QStringLiteral("Display Fields"));
    for (int i = 1; i <= 4; ++i)
        row(display, QStringLiteral("DisplayField%1").arg(i), QStringLiteral("Display field #%1").arg(i));
    row(lookup, QStringLiteral("FilterField"), QStringLiteral("Filter field"));
    vgChildField->expandAll();
    lay->addWidget(vgChildField, 1);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button of the reset role does not close the dialog, so the user can go on after clearing.
    QPushButton *clear = box->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    connect(clear, &QPushButton::clicked, this, &TfrmChildField::btnClearClick);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    ChildFieldPopupMenu = new QMenu(this);
    ChildFieldPopupMenu->addAction(QStringLiteral("Remove &current field"), this, &TfrmChildField::RemoveCurrentField);
    ChildFieldPopupMenu->addAction(QStringLiteral("Remove &all fields"), this, &TfrmChildField::btnClearClick);
    vgChildField->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(vgChildField, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        ChildFieldPopupMenu->popup(vgChildField->viewport()->mapToGlobal(P));
    });
    vgChildField->installEventFilter(this);
    // Grid column 1 is record 0. Moving to the caption column leaves the focused record as it is.
    connect(vgChildField, &QTreeWidget::currentItemChanged, this, [this] {
        const int column = vgChildField->currentColumn();
        if (column >= 1 && column - 1 != FFocused)
            FocusRecord(column - 1);
    });
}

bool TfrmChildField::eventFilter(QObject *Watched, QEvent *Event)
{
    // Up and Down on a cell's list move to the row above or below, as they do on the
    // grid: they do not step the closed list to another item, which changed the value
    // of every cell passed on the way (a field no longer offered became the first item).
    if (auto *combo = qobject_cast<QComboBox *>(Watched); combo && combo->parent() == vgChildField->viewport()
        && Event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        // The keypad's arrows count as well, but with Shift, Ctrl or Alt held the key is passed
        // on.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            const int column = vgChildField->currentColumn();
            QTreeWidgetItem *item = vgChildField->currentItem();
            // Steps over grouping rows, which have no key: Down from "Link field" passes "Display
            // Fields" and lands on "Display field #1". At either end the item becomes null and the
            // current cell stays.
            do
                item = item ? (key->key() == Qt::Key_Up ? vgChildField->itemAbove(item) : vgChildField->itemBelow(item)) : nullptr;
            while (item && item->data(0, Qt::UserRole).toString().isEmpty());
            if (item)
                vgChildField->setCurrentItem(item, column);
            // The key is consumed even when there is no row to move to; otherwise the closed list
            // would step to another item.
            return true;
        }
    }
    // Delete empties the focused cell of a record, whether its list is open or not.
    auto *list = qobject_cast<QComboBox *>(Watched);
    if ((Watched == vgChildField || (list && list->parent() == vgChildField->viewport()))
        && Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete) {
        QTreeWidgetItem *item = vgChildField->currentItem();
        const int column = vgChildField->currentColumn();
        const QString name = item ? item->data(0, Qt::UserRole).toString() : QString();
        if (column >= 1 && !name.isEmpty()) {
            SetValue(column - 1, name, QString());
            // The open list has to follow by hand. Setting the index from code does not emit
            // activated, so SetValue is not called again.
            if (list)
                list->setCurrentIndex(list->findText(QString()));
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

bool TfrmChildField::Execute()
{
    vgChildField->setFocus();
    // Edits go into the records as they are made and Cancel does not take them back, so this
    // result tells the caller whether to use Records().
    return exec() == QDialog::Accepted;
}

QTreeWidgetItem *TfrmChildField::RowItem(const QString &Column) const
{
    return FRows.value(Column);
}

void TfrmChildField::Rebuild()
{
    // Column 0 holds the captions, hence one column more than there are records.
    const bool reshaped = vgChildField->columnCount() != 1 + int(FRecords.size());
    vgChildField->setColumnCount(1 + int(FRecords.size()));
    QStringList captions{QStringLiteral("Setting")};
    for (int r = 0; r < FRecords.size(); ++r)
        captions << QStringLiteral("Child #%1").arg(r + 1);
    vgChildField->setHeaderLabels(captions);
    if (reshaped) {
        // Each record as wide as a field name needs, its caption whole; the widths the
        // user gave stay while the records are only emptied.
        vgChildField->setColumnWidth(0, 168);
        // The last caption has the highest number and so stands for the widest, with 140 pixels as
        // the least width.
        const int width = std::max(140, vgChildField->header()->fontMetrics().horizontalAdvance(captions.last()) + 24);
        for (int r = 0; r < FRecords.size(); ++r)
            vgChildField->setColumnWidth(r + 1, width);
        // The dialog as wide as its records, as far as the screen allows.
        const int wanted = 168 + int(FRecords.size()) * width + 2 * vgChildField->frameWidth()
                           + vgChildField->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40;
        const int room = screen() ? screen()->availableGeometry().width() * 9 / 10 : wanted;
        if (!isVisible() && wanted > this->width())
            resize(qMin(wanted, room), height());
    }
    // Rewrites every value cell from FRecords; a key missing from a record shows as empty.
    for (auto it = FRows.cbegin(); it != FRows.cend(); ++it)
        for (int r = 0; r < FRecords.size(); ++r)
            it.value()->setText(r + 1, FRecords.at(r).value(it.key()));
}

void TfrmChildField::SetRecords(const QList<QMap<QString, QString>> &Records)
{
    FRecords = Records;
    Rebuild();
    FFocused = -1;
    // Without records the focus is -1, which empties the lists that depend on a lookup table.
    FocusRecord(FRecords.isEmpty() ? -1 : 0);
}

QList<QMap<QString, QString>> TfrmChildField::Records() const
{
    return FRecords;
}

void TfrmChildField::SetItems(const QString &Column, const QStringList &Items)
{
    // For the link, display and filter fields such a list lasts only until the next
    // LoadLookupTableFields, which replaces it.
    FItems.insert(Column, Items);
}

QStringList TfrmChildField::Items(const QString &Column) const
{
    return FItems.value(Column);
}

void TfrmChildField::FocusRecord(int Record)
{
    // -1 is allowed and means no record. The lists are reloaded even if the record was focused
    // already; the grid's current cell does not move.
    if (Record < -1 || Record >= FRecords.size())
        return;
    FFocused = Record;
    LoadLookupTableFields();
}

void TfrmChildField::SetValue(int Record, const QString &Column, const QString &Value)
{
    // An unknown record or key is ignored silently. The value itself is not checked against the
    // row's items.
    if (Record < 0 || Record >= FRecords.size() || !Columns().contains(Column))
        return;
    FRecords[Record][Column] = Value;
    if (QTreeWidgetItem *item = RowItem(Column))
        item->setText(Record + 1, Value);
    // A new table in another record needs no reload now, as its lists are loaded when that record
    // is focused.
    if (Column == QLatin1String("LookupTable") && Record == FFocused)
        LoadLookupTableFields();
}

void TfrmChildField::LoadLookupTableFields()
{
    const QString table = FFocused >= 0 ? FRecords.at(FFocused).value(QStringLiteral("LookupTable")) : QString();
    QStringList items;
    if (!table.isEmpty()) {
        TFieldList list;
        TCurrentObjects(FContext).GetLnkFld(table, list);
        items = FieldListNames(list);
    }
    // All six settings offer the same field names, and without a lookup table none.
    for (const QString &c : {QStringLiteral("LinkField"), QStringLiteral("DisplayField1"), QStringLiteral("DisplayField2"),
                             QStringLiteral("DisplayField3"), QStringLiteral("DisplayField4"), QStringLiteral("FilterField")})
        FItems.insert(c, items);
}

void TfrmChildField::RemoveCurrentField()
{
    if (FFocused < 0)
        return;
    // Only the values are emptied. The record stays in the list, so the ones after it keep their
    // numbers and the column count does not change.
    for (const QString &c : Columns())
        FRecords[FFocused][c] = QString();
    Rebuild();
    // Must follow the emptying: the record no longer names a lookup table, so the dependent lists
    // become empty too.
    LoadLookupTableFields();
}

void TfrmChildField::btnClearClick()
{
    for (auto &record : FRecords)
        for (const QString &c : Columns())
            record[c] = QString();
    Rebuild();
    // Returns to the first record and reloads the lists, which still belonged to the table just
    // cleared.
    FocusRecord(FRecords.isEmpty() ? -1 : 0);
}
