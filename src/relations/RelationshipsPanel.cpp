#include "relations/RelationshipsPanel.h"
#include "relations/RelationsHost.h"
#include "relations/TfrmRelationships.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/ReportKinds.h"
#include "genlib/KXP.h"
#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
enum TColumn { colMaster, colDetail, colIntegrity, colDelete, colUpdate, colCount };
constexpr int MaxPreviewLines = 10;
}

TRelationshipsPanel::TRelationshipsPanel(TRelationsHost &Host, QWidget *Parent) : QWidget(Parent), FHost(Host)
{
    setObjectName(QStringLiteral("RelationshipsPanel"));
    Toolbar = new QToolBar(tr("Relationships"), this);
    Toolbar->setObjectName(QStringLiteral("Relationships"));
    Toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dxBarBtnRelUp = Toolbar->addAction(tr("Move up"), this, &TRelationshipsPanel::dxBarBtnRelUpClick);
    dxBarBtnRelUp->setObjectName(QStringLiteral("dxBarBtnRelUp"));
    dxBarBtnRelDown = Toolbar->addAction(tr("Move down"), this, &TRelationshipsPanel::dxBarBtnRelDownClick);
    dxBarBtnRelDown->setObjectName(QStringLiteral("dxBarBtnRelDown"));
    Toolbar->addSeparator();
    dxBarBtnEditRelationships = Toolbar->addAction(tr("Modify..."), this, &TRelationshipsPanel::dxBarBtnEditRelationshipsClick);
    dxBarBtnEditRelationships->setObjectName(QStringLiteral("dxBarBtnEditRelationships"));
    dxBarBtnEditRelationships->setToolTip(tr("Modify"));
    // The button shows the caption as it stands (a tool button drops the dots otherwise).
    dxBarBtnEditRelationships->setIconText(dxBarBtnEditRelationships->text());

    tvRelationship = new QTreeWidget(this);
    tvRelationship->setObjectName(QStringLiteral("tvRelationship"));
    tvRelationship->setColumnCount(colCount);
    tvRelationship->setHeaderLabels({tr("Master Table"), tr("Detail Table"), tr("Referential Integrity"), tr("Cascade Delete"),
                                     tr("Cascade Update")});
    tvRelationship->setRootIsDecorated(false);
    tvRelationship->setItemsExpandable(false);
    tvRelationship->setSortingEnabled(false);
    tvRelationship->header()->setStretchLastSection(false);
    tvRelationship->header()->setSectionResizeMode(colMaster, QHeaderView::Stretch);
    tvRelationship->header()->setSectionResizeMode(colDetail, QHeaderView::Stretch);
    // The check-box columns are as wide as their captions.
    for (int c = colDetail + 1; c < colCount; ++c)
        tvRelationship->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    tvRelationship->installEventFilter(this);
    connect(tvRelationship, &QTreeWidget::itemChanged, this, &TRelationshipsPanel::ItemChanged);
    connect(tvRelationship, &QTreeWidget::currentItemChanged, this, &TRelationshipsPanel::tvRelationshipFocusedRecordChanged);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar);
    layout->addWidget(tvRelationship);
    // Nothing to edit until an object is loaded: without one "Modify..." would do nothing.
    FEditable = false;
    tvRelationship->setEnabled(false);
    dxBarBtnEditRelationships->setEnabled(false);
    tvRelationshipFocusedRecordChanged();
}

KXPProject *TRelationshipsPanel::Project() const
{
    return FHost.Context().GeneratorProject;
}

void TRelationshipsPanel::LoadRelationships()
{
    const KXPTable *t = FHost.Current().GetCurrentTable();
    // Only a plain object has relationships to edit: summary, crosstab and dashboard
    // reports and custom files show theirs read-only.
    FEditable = t && GetReportType(*t) == okNone;
    tvRelationship->setEnabled(FEditable);
    dxBarBtnEditRelationships->setEnabled(FEditable);
    FRows = Project() && t ? LoadRelationshipRows(*Project(), t->Name(), FNextSeq) : QList<TRelationshipRow>();
    if (!Project() || !t)
        FNextSeq = 1;
    FillGrid(FRows.isEmpty() ? -1 : 0);
}

QString TRelationshipsPanel::PreviewText(int Index) const
{
    if (Index < 0 || Index >= FRows.size() || !Project() || !Project()->Database())
        return {};
    return RelationshipPreview(FRows[Index], [this](const QString &N) { return FHost.QuotedName(N); });
}

void TRelationshipsPanel::FillGrid(int Focus)
{
    FFilling = true;
    tvRelationship->clear();
    for (int i = 0; i < FRows.size(); ++i) {
        const TRelationshipRow &r = FRows[i];
        auto *item = new QTreeWidgetItem(tvRelationship);
        item->setText(colMaster, r.MasterTable);
        item->setText(colDetail, r.DetailTable);
        item->setData(colMaster, Qt::UserRole, r.Id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(colIntegrity, r.Integrity ? Qt::Checked : Qt::Unchecked);
        item->setCheckState(colDelete, r.Delete ? Qt::Checked : Qt::Unchecked);
        item->setCheckState(colUpdate, r.Update ? Qt::Checked : Qt::Unchecked);
        QStringList preview = PreviewText(i).split(QLatin1Char('\n'));
        if (preview.size() > MaxPreviewLines)
            preview = preview.mid(0, MaxPreviewLines);
        if (!preview.join(QString()).isEmpty()) {
            auto *p = new QTreeWidgetItem(item, {preview.join(QLatin1Char('\n'))});
            p->setFlags(Qt::ItemIsEnabled);
            p->setForeground(0, palette().color(QPalette::PlaceholderText));
            p->setFirstColumnSpanned(true);
        }
        item->setExpanded(true);
    }
    FFilling = false;
    SetFocusedRow(Focus);
    tvRelationshipFocusedRecordChanged();
    // Every row is new: the whole grid is painted anew. Emptied, the view repaints
    // only the row that had the focus, and the other rows of the object shown before
    // would stay on the screen.
    tvRelationship->viewport()->update();
}

int TRelationshipsPanel::FocusedRow() const
{
    QTreeWidgetItem *item = tvRelationship->currentItem();
    if (item && item->parent())
        item = item->parent();
    return item ? tvRelationship->indexOfTopLevelItem(item) : -1;
}

void TRelationshipsPanel::SetFocusedRow(int Index)
{
    tvRelationship->setCurrentItem(Index >= 0 && Index < tvRelationship->topLevelItemCount() ? tvRelationship->topLevelItem(Index) : nullptr);
}

void TRelationshipsPanel::SetRowFlag(int Index, int Column, bool Value)
{
    if (QTreeWidgetItem *item = tvRelationship->topLevelItem(Index))
        item->setCheckState(colIntegrity + Column, Value ? Qt::Checked : Qt::Unchecked);
}

void TRelationshipsPanel::ItemChanged(QTreeWidgetItem *Item, int Column)
{
    if (FFilling || Item->parent() || Column < colIntegrity || !Project())
        return;
    const int i = tvRelationship->indexOfTopLevelItem(Item);
    if (i < 0 || i >= FRows.size())
        return;
    TRelationshipRow &r = FRows[i];
    const bool v = Item->checkState(Column) == Qt::Checked;
    (Column == colIntegrity ? r.Integrity : Column == colDelete ? r.Delete : r.Update) = v;
    PostRelationshipRow(*Project(), r);
}

// The arrow keys walk the cells of the relationship rows: Left and Right move between
// the columns of the focused row (so Space can tick a flag), Up and Down move between
// rows (Home and End to the first and last) and keep the column. The preview line
// under a row is no stop of its own.
bool TRelationshipsPanel::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != tvRelationship || Event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(Watched, Event);
    const auto *key = static_cast<QKeyEvent *>(Event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    int row = FocusedRow();
    const int count = tvRelationship->topLevelItemCount();
    if (row < 0 || count == 0)
        return false;
    const QTreeWidgetItem *current = tvRelationship->currentItem();
    int column = current && !current->parent() ? tvRelationship->currentColumn() : colMaster;
    if (column < colMaster || column >= colCount)
        column = colMaster;
    switch (key->key()) {
    case Qt::Key_Left:
        column = std::max<int>(colMaster, column - 1);
        break;
    case Qt::Key_Right:
        column = std::min<int>(colCount - 1, column + 1);
        break;
    case Qt::Key_Up:
        row = std::max(0, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(count - 1, row + 1);
        break;
    case Qt::Key_Home:
        row = 0;
        break;
    case Qt::Key_End:
        row = count - 1;
        break;
    default:
        return false;
    }
    tvRelationship->setCurrentItem(tvRelationship->topLevelItem(row), column);
    return true;
}

void TRelationshipsPanel::tvRelationshipFocusedRecordChanged()
{
    const int i = FocusedRow();
    dxBarBtnRelUp->setEnabled(FEditable && CanMoveRow(FRows, i, true));
    dxBarBtnRelDown->setEnabled(FEditable && CanMoveRow(FRows, i, false));
}

void TRelationshipsPanel::dxBarBtnRelUpClick()
{
    if (!Project())
        return;
    const int moved = MoveRow(*Project(), FRows, FocusedRow(), true);
    if (moved >= 0)
        FillGrid(moved);
}

void TRelationshipsPanel::dxBarBtnRelDownClick()
{
    if (!Project())
        return;
    const int moved = MoveRow(*Project(), FRows, FocusedRow(), false);
    if (moved >= 0)
        FillGrid(moved);
}

void TRelationshipsPanel::dxBarBtnEditRelationshipsClick()
{
    const KXPTable *t = FHost.Current().GetCurrentTable();
    KXPProject *project = Project();
    if (!t || !project)
        return;
    const QString table = t->Name();
    TfrmRelationships dlg(FHost, window());
    dlg.SetCaption(table);
    for (const TRelationship &r : RelationshipsFromRows(FRows))
        dlg.AddLink(r);
    if (FRows.isEmpty())
        dlg.AddTable(table, TItemType::itOriginal);
    const bool ok = RunDialog ? RunDialog(dlg) : dlg.Execute();
    if (!ok)
        return;
    QList<TRelationship> drawn;
    dlg.GetRelationships(drawn);
    FRows = RowsFromRelationships(drawn, FNextSeq);
    const QStringList refused = StoreRelationships(*project, table, FRows, dlg.ShownRelationships());
    if (!refused.isEmpty()) {
        // What the project did not take must not stay in the grid as if stored.
        TDialogService::Instance().ShowError(QStringLiteral("These relationships could not be stored:\n") + refused.join(QLatin1Char('\n')));
        LoadRelationships();
        return;
    }
    // The grid lists the table's own relationships as the project holds them now:
    // those drawn, and those the diagram could not draw, kept (those of other
    // objects drawn beside them were stored with them).
    FRows = LoadRelationshipRows(*project, table, FNextSeq);
    FillGrid(FRows.isEmpty() ? -1 : 0);
}
