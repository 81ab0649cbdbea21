#include "designer/TablesGridController.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/ShowAgain.h"
#include "core/Utils.h"
#include "designer/DesignerRules.h"
#include "designer/TableOptions.h"
#include "genlib/KXP.h"
#include "widgets/BandedGrid.h"
#include "core/DialogService.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTreeView>
#include <algorithm>

namespace {

bool IsViewWarningColumn(TTablesColumn C, bool Group)
{
    switch (C) {
    case colTableAdd: case colTableCopy: case colInlineAdd: case colInlineCopy: case colInlineEdit: case colTableDelete:
    case colTableEdit: case colGridEdit: case colDetailAdd: case colDetailEdit: case colTableMultiUpdate:
        return true;
    case colGridAdd:
        // A whole group of views gets no warning for Grid Add; a single view does.
        return !Group;
    default:
        return false;
    }
}

bool IsToggleOnTrue(TTablesColumn C)
{
    switch (C) {
    case colTableQuickSearch: case colTableExtendedSearch: case colTableAdvancedSearch: case colTableSearchModal:
    case colTableSearchHighlight: case colSearchCriteria: case colTableViewModal: case colTableAddModal:
    case colTableDeleteModal: case colTableEditModal: case colTableMultiUpdateModal:
        return true;
    default:
        return false;
    }
}

// The column whose group state follows a change of C through a dependent setting.
TTablesColumn DependentColumn(TTablesColumn C)
{
    switch (C) {
    case colTableAdd: return colTableCopy;
    case colTableCopy: return colTableAdd;
    case colInlineAdd: return colInlineCopy;
    case colInlineCopy: return colInlineAdd;
    default: return TablesColumnCount;
    }
}

const QString TrueText = QStringLiteral("True");
const QString FalseText = QStringLiteral("False");

} // namespace

TTablesGridController::TTablesGridController(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host,
                                             TDesignerState &State, TBandedGrid *Grid, QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host), FState(State), FGrid(Grid),
      FModel(new TTablesGridModel(this))
{
    connect(FModel, &TBandedGridModel::CellEdited, this, &TTablesGridController::tlTablesEditValueChanged);
    if (!FGrid)
        return;
    FGrid->setObjectName(QStringLiteral("tlTables"));
    FGrid->SetGridModel(FModel);
    connect(FGrid, &TBandedGrid::FocusedRowChanged, this, &TTablesGridController::tlTablesFocusedNodeChanged);
    connect(FGrid, &TBandedGrid::FocusedColumnChanged, this, &TTablesGridController::tlTablesFocusedColumnChanged);
    connect(FGrid, &TBandedGrid::CellEditFinished, this, [this](TGridRow *, int Column, const QString &Text) { tlTablesEdited(Column, Text); });
    connect(FGrid, &TBandedGrid::CellDoubleClicked, this, &TTablesGridController::tlTablesDblClick);
    connect(FGrid, &TBandedGrid::CellClicked, this, &TTablesGridController::tlTablesMouseUp);
    connect(FGrid, &TBandedGrid::EditButtonClicked, this, [this](TGridRow *Row, int Column) {
        const KXPTable *t = TableOf(Row);
        if (!t)
            return;
        if (Column == FModel->Col(colTableCaption))
            emit CaptionEditorRequested(t->TblName());
        else if (Column == FModel->Col(colFilter))
            emit FilterEditorRequested(t->TblName());
        else if (Column == FModel->Col(colTableSort))
            emit SortEditorRequested(t->TblName());
    });
    connect(FGrid, &TBandedGrid::EditorCloseUp, this, [this](TGridRow *Row, int Column, const QString &Text) {
        if (Row && Column == FModel->Col(colTableSearchType))
            emit SearchTypeChosen(Row, Text);
    });
    FGrid->SetMultiSelect(true);
    FGrid->viewport()->installEventFilter(this);
    if (FGrid->FrozenView())
        FGrid->FrozenView()->viewport()->installEventFilter(this);
}

KXPDatabase *TTablesGridController::Database() const
{
    return FContext.GeneratorApp ? FContext.GeneratorApp->Database() : nullptr;
}

KXPTable *TTablesGridController::TableOf(const TGridRow *Row) const
{
    KXPDatabase *db = Database();
    return db && Row && Row->Parent ? db->Table(Row->Text(0)) : nullptr;
}

void TTablesGridController::UpdateTableGridIndexes()
{
    FModel->UpdateTableGridIndexes();
}

void TTablesGridController::SetupTableGridColumns()
{
    if (FGrid)
        FGrid->setUpdatesEnabled(false);
    FModel->SetupColumns();
    if (FGrid)
        FGrid->setUpdatesEnabled(true);
}

TGridRow *TTablesGridController::LoadRow(const QString &Name)
{
    KXPDatabase *db = Database();
    KXPTable *t = db ? db->Table(Name) : nullptr;
    if (!t)
        return nullptr;
    // A row is named exactly as its object; the row of another object whose name differs
    // in letter case only (the object's own row may be still to come) is left alone.
    TGridRow *row = FModel->FindObjectRow(t->TblName(), ObjectGroup(*t));
    if (!row || row->Text(0) != t->TblName())
        return nullptr;
    FModel->LoadRow(row, *t);
    if (!FModel->InUpdate())
        FModel->UpdateAllGroupCheckStates();
    return row;
}

void TTablesGridController::ShowTableGrid()
{
    if (FModel->TopRowCount() == 0)
        return;
    FHost.ShowGridsPage();
    FHost.SetWaitCursor(true);
    KXPDatabase *db = Database();
    {
        TBookmarkGuard bookmark(FCurrent);
        FModel->BeginUpdate();
        try {
            for (int g = 0; g < FModel->TopRowCount(); ++g)
                for (const auto &row : FModel->TopRow(g)->Children)
                    if (const KXPTable *t = db ? db->Table(row->Text(0)) : nullptr)
                        FModel->LoadRow(row.get(), *t);
            FModel->UpdateAllGroupCheckStates();
        } catch (...) {
            FModel->EndUpdate();
            FHost.SetWaitCursor(false);
            throw;
        }
        FModel->EndUpdate();
    }
    SetupTableGridColumns();
    if (FGrid)
        FGrid->FitColumns();
    FHost.SetWaitCursor(false);

    for (auto tab : {TDesignerHost::tabUnsupportedFields, TDesignerHost::tabFields, TDesignerHost::tabTable,
                     TDesignerHost::tabCharts, TDesignerHost::tabCode})
        FHost.SetGridTabVisible(tab, false);
    FHost.SetGridTabVisible(TDesignerHost::tabTables, true);
    FHost.ActivateGridTab(TDesignerHost::tabTables);

    if (const KXPTable *current = FCurrent.GetCurrentTable()) {
        const TGridRow *focused = FGrid ? FGrid->FocusedRow() : nullptr;
        if (!focused || focused->Text(0) != current->TblName()) {
            if (TGridRow *row = FModel->FindObjectRow(current->TblName()); row && FGrid) {
                FFocusHandlerDetached = true;
                FGrid->FocusRow(row, true);
                FFocusHandlerDetached = false;
            }
        }
    }
    // The table's settings are read again with its row's, whichever row had the focus.
    FHost.LoadTableOptions();
    FHost.ShowGridsPage();
}

void TTablesGridController::SaveTableOrder()
{
    if (!FCurrent.GetCurrentTable())
        return;
    KXPDatabase *db = Database();
    if (!db)
        return;
    TBookmarkGuard bookmark(FCurrent);
    for (int g = 0; g < FModel->TopRowCount(); ++g) {
        QList<KXPTable *> tables;
        QList<int> orders;
        for (const auto &row : FModel->TopRow(g)->Children)
            if (KXPTable *t = db->Table(row->Text(0))) {
                tables << t;
                orders << t->TblOrder();
            }
        std::sort(orders.begin(), orders.end());
        for (int i = 0; i < tables.size(); ++i)
            if (tables[i]->TblOrder() != orders[i])
                tables[i]->setTblOrder(orders[i]);
    }
    // The library lists its objects by their order numbers.
    db->Tables()->SortByOrder();
}

void TTablesGridController::tlTablesFocusedNodeChanged(TGridRow *Row)
{
    if (FFocusHandlerDetached || !Row)
        return;
    const QString group = FModel->GroupOf(Row);
    QString object;
    if (Row->Parent) {
        object = Row->Text(0);
        if (KXPDatabase *db = Database())
            db->Tables()->Select(object);
        FHost.UpdateStatusBar(false);
    }
    FHost.LoadTableOptions();
    FHost.SelectTreeNode(group, object);
}

void TTablesGridController::tlTablesFocusedColumnChanged(int Column)
{
    if (Column < 0 || !FGrid)
        return;
    // Several rows can be selected only from the Table Name column.
    FGrid->SetMultiSelect(Column == FModel->Col(colTableName));
}

bool TTablesGridController::tlTablesChangeCell(const TGridRow *Row) const
{
    if (!Row || !FGrid)
        return false;
    return FModel->CanEditCell(Row, FGrid->FocusedColumn());
}

void TTablesGridController::tlTablesEditValueChanged(TGridRow *Row, int Column, const QString &Text)
{
    TBookmarkGuard bookmark(FCurrent);
    KXPTable *t = TableOf(Row);
    if (!t)
        return;
    switch (FModel->ColumnAt(Column)) {
    case colTableCaption: t->setTblCaption(Text); break;
    case colFilter: t->setTblFilter(Text); break;
    case colTableSearchDefault: t->setTblBasicSearchDefault(Text); break;
    case colTableSearchType: t->setTblBasicSearchType(SearchTypeCode(Text)); break;
    case colTableSearchFieldsPerRow: {
        bool ok = false;
        const int n = Text.trimmed().toInt(&ok);
        if (ok)
            t->setTblExtSearchFldPerRow(qBound(1, n, 100));
        break;
    }
    default: break;
    }
}

void TTablesGridController::tlTablesEdited(int Column, const QString &Text)
{
    if (Column == FModel->Col(colTableSearchDefault) && !Text.isEmpty())
        FContext.ShowAgainFlags.ShowAgainMessage(43, TMsgDlgType::mtInformation, ExpressionNoteText(43));
}

void TTablesGridController::tlTablesDblClick(TGridRow *Row, int Column)
{
    const KXPTable *t = TableOf(Row);
    if (!t)
        return;
    if (Column == FModel->Col(colFilter))
        emit FilterEditorRequested(t->TblName());
    else if (Column == FModel->Col(colTableSort))
        emit SortEditorRequested(t->TblName());
}

void TTablesGridController::tlTablesMouseUp(TGridRow *Row, int Column)
{
    if (!Row || Column < 0 || Column >= FModel->ColumnCount())
        return;
    const TTablesColumn id = FModel->ColumnAt(Column);
    // Restrictions first: a setting of any column but the name and the report columns
    // (the check boxes, and the search texts Default Value, Search type and Fields Per
    // Row, which reports and custom files do not edit) does not apply to them.
    if (id != colTableName && !FModel->IsReportColumn(Column)) {
        if (FModel->IsReportRow(Row)) {
            FContext.ShowAgainFlags.ShowNumbered(18);
            return;
        }
        if (FModel->IsCustomFileRow(Row)) {
            FContext.ShowAgainFlags.ShowNumbered(49);
            return;
        }
    }
    const bool isCheck = FModel->IsCheckBoxColumn(Column) || id == colDefault;
    const bool isMessageCell = id == colFilter || id == colTableSort;
    if (!isCheck && !isMessageCell)
        return;
    TFlagGuard busy(FState.TreeBusy);
    if (!Row->Parent) {
        if (FModel->IsCheckBoxColumn(Column))
            GroupCommand(Row, Column);
        return;
    }
    ObjectCommand(Row, Column);
}

void TTablesGridController::WarnOnSet(TTablesColumn Column, bool ViewKind, const KXPTable *Table, bool Group)
{
    TShowAgainFlags &flags = FContext.ShowAgainFlags;
    const KXPProject *p = FContext.GeneratorApp ? FContext.GeneratorApp->Project() : nullptr;
    if (ViewKind && IsViewWarningColumn(Column, Group))
        flags.ShowNumbered(6);
    switch (Column) {
    case colTableMultiUpdate:
        if (!Group && Table && !TableHasFlaggedField(Table))
            flags.ShowNumbered(29);
        break;
    case colTableAddCaptcha:
    case colTableEditCaptcha:
        if (!FHost.HasExtension(QStringLiteral("CAPTCHA")))
            flags.ShowNumbered(32);
        break;
    case colAuditTrail:
        if (p && p->AuditTrailFolder().trimmed().isEmpty())
            flags.ShowNumbered(24);
        break;
    case colEmailOnAdd:
    case colEmailOnDelete:
    case colEmailOnEdit:
        if (p && (p->SenderEmail().trimmed().isEmpty() || p->RecipientEmail().trimmed().isEmpty()))
            flags.ShowNumbered(23);
        break;
    default:
        break;
    }
}

void TTablesGridController::WriteCheck(KXPTable &Table, TGridRow *Row, TTablesColumn Column, bool Value)
{
    const TTableBoolSetting s = TableColumnSetting(Column);
    if (!s.Set)
        return;
    (Table.*s.Set)(Value);
    FModel->SetCell(Row, FModel->Col(Column), BoolToText(Value));
    if (Column == colTableAdd && !Value) {
        Table.setTblCopy(false);
        FModel->SetCell(Row, FModel->Col(colTableCopy), FalseText);
    } else if (Column == colTableCopy && Value) {
        Table.setTblAdd(true);
        FModel->SetCell(Row, FModel->Col(colTableAdd), TrueText);
    } else if (Column == colInlineAdd && !Value) {
        Table.setTblInlineCopy(false);
        FModel->SetCell(Row, FModel->Col(colInlineCopy), FalseText);
    } else if (Column == colInlineCopy && Value) {
        Table.setTblInlineAdd(true);
        FModel->SetCell(Row, FModel->Col(colInlineAdd), TrueText);
    }
}

void TTablesGridController::GroupCommand(TGridRow *Group, int Column)
{
    KXPDatabase *db = Database();
    if (!db)
        return;
    const TTablesColumn id = FModel->ColumnAt(Column);
    const QString remembered = db->Tables()->CurrentName();
    const QString cell = Group->Text(Column);
    const bool value = cell.isEmpty() || cell == FalseText;
    FModel->SetCell(Group, Column, BoolToText(value));
    if (value) {
        const QString g = Group->Text(0);
        WarnOnSet(id, g == ObjectGroups::Views || g == ObjectGroups::CustomViews, nullptr, true);
    }
    for (const auto &row : Group->Children) {
        if (!db->Tables()->Select(row->Text(0)))
            continue;
        KXPTable *t = FCurrent.GetCurrentTable();
        if (t)
            WriteCheck(*t, row.get(), id, value);
    }
    FModel->UpdateGroupCheckState(Column);
    if (const TTablesColumn dep = DependentColumn(id); dep != TablesColumnCount)
        FModel->UpdateGroupCheckState(FModel->Col(dep));
    if (id == colGenerate)
        FHost.RefreshObjectStateIcons(QString());
    db->Tables()->Select(remembered);
    FHost.UpdateStatusBar(false);
}

void TTablesGridController::ObjectCommand(TGridRow *Row, int Column)
{
    KXPDatabase *db = Database();
    const QString name = Row->Text(0);
    if (!db || !FContext.ProjectObjects.Contains(name)) {
        FHost.UpdateStatusBar(false);
        return;
    }
    const QString remembered = db->Tables()->CurrentName();
    struct TRestore {
        KXPDatabase *Db;
        QString Name;
        ~TRestore() { Db->Tables()->Select(Name); }
    } restore{db, remembered};
    db->Tables()->Select(name);
    KXPTable *t = FCurrent.GetCurrentTable();
    if (!t)
        return;
    // Load on demand before anything of the table changes.
    if ((t->Kind() == KXPTableKind::Table || t->Kind() == KXPTableKind::View) && !t->TblLoaded()) {
        if (!FHost.LoadTableOnDemand(name)) {
            FContext.Dialogs().ShowError(FContext.GeneratorApp->Project()->LastError);
            return;
        }
        t = db->Table(name);
        if (!t)
            return;
        {
            TFlagGuard suppressed(FState.TreeChangeSuppressed);
            FHost.SelectTreeNode(FModel->GroupOf(Row), name);
        }
        FHost.LoadTableNode(t, QModelIndex(), Row);
    }
    const TTablesColumn id = FModel->ColumnAt(Column);
    const QString cell = Row->Text(Column);
    const bool viewKind = t->Kind() == KXPTableKind::View || t->Kind() == KXPTableKind::CustomView;
    switch (id) {
    case colFilter:
        if (t->IsReport())
            FContext.Dialogs().MessageDlg(QStringLiteral("Report does not support Filter, but you can setup Filter in the source table."),
                                          TMsgDlgType::mtInformation, mbOK);
        break;
    case colTableSort:
        if (t->Kind() == KXPTableKind::CustomView)
            FContext.Dialogs().MessageDlg(QStringLiteral("Custom View does not support Sort, you should use an ORDER BY clause in your SQL."),
                                          TMsgDlgType::mtInformation, mbOK);
        break;
    case colDefault:
        DefaultCommand(Row, Column);
        break;
    case colGenerate:
        if (cell == FalseText) {
            if (!t->TblGenerateWarning().isEmpty())
                FContext.Dialogs().ShowError(t->TblGenerateWarning());
            WriteCheck(*t, Row, id, true);
        } else if (cell == TrueText) {
            WriteCheck(*t, Row, id, false);
        } else {
            break;
        }
        FModel->UpdateGroupCheckState(Column);
        FHost.RefreshObjectStateIcons(name);
        break;
    default: {
        if (!FModel->IsCheckBoxColumn(Column))
            break;
        const bool value = IsToggleOnTrue(id) ? cell != TrueText : cell == FalseText;
        if (value)
            WarnOnSet(id, viewKind, t, false);
        WriteCheck(*t, Row, id, value);
        FModel->UpdateGroupCheckState(Column);
        if (const TTablesColumn dep = DependentColumn(id); dep != TablesColumnCount)
            FModel->UpdateGroupCheckState(FModel->Col(dep));
        break;
    }
    }
    FHost.UpdateStatusBar(false);
}

void TTablesGridController::DefaultCommand(TGridRow *Row, int Column)
{
    KXPDatabase *db = Database();
    KXPTable *clicked = db ? db->Table(Row->Text(0)) : nullptr;
    if (!clicked)
        return;
    const bool value = Row->Text(Column) != TrueText;
    // At most one default object in the project.
    for (int i = 1; i <= db->TableCount(); ++i)
        if (KXPTable *t = db->TableAt(i); t && t != clicked && t->TblDefault())
            t->setTblDefault(false);
    clicked->setTblDefault(value);
    FModel->BeginUpdate();
    FModel->SetCell(Row, Column, BoolToText(value));
    if (value)
        FModel->ForEachRow([&](TGridRow *R) {
            if (R->Parent && R != Row)
                FModel->SetCell(R, Column, FalseText);
        });
    FModel->EndUpdate();
}

// ---------------------------------------------------------------------------
// Reordering by drag

QList<TGridRow *> TTablesGridController::SelectedRows() const
{
    QList<TGridRow *> rows;
    if (!FGrid || !FGrid->selectionModel())
        return rows;
    for (const QModelIndex &i : FGrid->selectionModel()->selectedRows())
        if (TGridRow *r = FModel->RowOf(i); r && !rows.contains(r))
            rows << r;
    return rows;
}

bool TTablesGridController::tlTablesBeginDragNode() const
{
    return FGrid && FGrid->FocusedColumn() == FModel->Col(colTableName) && FDropMarker == 0;
}

bool TTablesGridController::tlTablesDragOver(const QList<TGridRow *> &Selected, const TGridRow *Target) const
{
    if (Selected.isEmpty())
        return false;
    if (!Target)
        return true;
    const TGridRow *first = Selected.first();
    const TGridRow *group = first->Parent ? first->Parent : first;
    return Target->Parent && Target->Parent == group;
}

void TTablesGridController::tlTablesDragDrop(const QList<TGridRow *> &Selected, TGridRow *Target)
{
    FDropMarker = 1;
    if (Selected.isEmpty() || !tlTablesDragOver(Selected, Target))
        return;
    TGridRow *group = Selected.first()->Parent;
    if (!group)
        return;
    // Only object rows of that group move; the grouping by kind always holds.
    QList<TGridRow *> moving;
    for (TGridRow *r : Selected)
        if (r->Parent == group && !moving.contains(r))
            moving << r;
    if (!Target) {
        const bool anyLeft = std::any_of(group->Children.begin(), group->Children.end(),
                                         [&](const auto &R) { return !moving.contains(R.get()); });
        if (!anyLeft)
            return;
        for (TGridRow *r : moving)
            FModel->MoveRow(r, int(group->Children.size()) - 1);
        return;
    }
    if (moving.contains(Target))
        return;
    // Before the target, the dragged rows in their grid order.
    std::sort(moving.begin(), moving.end(), [](const TGridRow *A, const TGridRow *B) { return A->Position < B->Position; });
    for (TGridRow *r : moving) {
        const int from = r->Position;
        int to = Target->Position;
        if (from < to)
            --to;
        FModel->MoveRow(r, to);
    }
}

void TTablesGridController::tlTablesEndDrag()
{
    struct TReset {
        int &Marker;
        ~TReset() { Marker = 0; }
    } reset{FDropMarker};
    if (FDropMarker != 1)
        return;
    FHost.SetWaitCursor(true);
    struct TCursor {
        TDesignerHost &Host;
        ~TCursor() { Host.SetWaitCursor(false); }
    } cursor{FHost};
    SaveTableOrder();
    TGridRow *focused = FGrid ? FGrid->FocusedRow() : nullptr;
    if (!focused)
        return;
    tlTablesFocusedNodeChanged(focused);
    if (focused->Parent) {
        FHost.UpdateTreeViewOrder(FModel->GroupOf(focused));
        FHost.RefreshObjectStateIcons(QString());
    }
}

bool TTablesGridController::eventFilter(QObject *Watched, QEvent *Event)
{
    auto *viewport = qobject_cast<QWidget *>(Watched);
    auto *view = viewport ? qobject_cast<QTreeView *>(viewport->parentWidget()) : nullptr;
    if (!view)
        return QObject::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(Event);
        const QModelIndex i = view->indexAt(e->position().toPoint());
        FDragPending = e->button() == Qt::LeftButton && i.isValid() && i.column() == FModel->Col(colTableName)
                       && FModel->RowOf(i) && FModel->RowOf(i)->Parent;
        FDragging = false;
        FDragStart = e->position().toPoint();
        // A press on a selected row keeps the selection, so several rows can be dragged.
        FPressKept = FDragPending && view->selectionModel() && view->selectionModel()->isSelected(i)
                     && !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) && SelectedRows().size() > 1;
        if (FPressKept)
            return true;
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(Event);
        if (!FDragPending || !(e->buttons() & Qt::LeftButton))
            break;
        if (!FDragging && (e->position().toPoint() - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
            if (!tlTablesBeginDragNode()) {
                FDragPending = false;
                break;
            }
            FDragging = true;
            view->viewport()->setCursor(Qt::DragMoveCursor);
        }
        // Short of the drag distance the press may still become a drag: the view does
        // not take the move as a drag-select of the rows passed over (nor is it left
        // drag-selecting after the drop, which cost the next click).
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(Event);
        const bool dragging = FDragging;
        const bool kept = FPressKept;
        FDragPending = false;
        FDragging = false;
        FPressKept = false;
        if (!dragging) {
            // A plain click on one of several selected rows selects that row alone.
            if (kept && FGrid)
                if (TGridRow *r = FModel->RowOf(view->indexAt(e->position().toPoint())))
                    FGrid->FocusRow(r, true);
            break;
        }
        view->viewport()->unsetCursor();
        const QModelIndex i = view->indexAt(e->position().toPoint());
        TGridRow *target = i.isValid() ? FModel->RowOf(i.siblingAtColumn(0)) : nullptr;
        const QList<TGridRow *> selected = SelectedRows();
        if (i.isValid() && !target)
            return true;
        if (tlTablesDragOver(selected, target)) {
            tlTablesDragDrop(selected, target);
            tlTablesEndDrag();
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
