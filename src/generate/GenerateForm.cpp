/*
 * Shows a modal tree in which the user ticks the files for a generation run. FSelection holds the
 * choices and the tree only displays them, matched by position: top-level item g is group g, and
 * its child r is file r. Execute calls FormShow, which loads FSelection from the library and
 * builds the rows. A click or the space bar then goes through ToggleCell and tlGenerateMouseUp
 * into FSelection, and Refresh copies the result back to the boxes. Both accept and reject write
 * the choices to the library, but only accept can lead to a true result from Execute.
 */
#include "generate/GenerateForm.h"
#include "core/WaitCursor.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/SettingsStore.h"
#include "widgets/FormPlacement.h"
#include "core/ShowAgain.h"
#include "genlib/KXP.h"
#include "core/DialogService.h"
#include "widgets/ImageList.h"
#include "widgets/TreeViewUtils.h"
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace {


// The error kinds share the icon of their normal kind; FormShow tells them apart by colouring the
// group's name red. None gives an empty icon.
QIcon GroupIcon(TGroupImage Image)
{
    switch (Image) {
    case TGroupImage::Table: return ImageListIcon(Images::Table);
    case TGroupImage::View: return ImageListIcon(Images::View);
    case TGroupImage::CustomView:
    case TGroupImage::CustomViewError: return ImageListIcon(Images::CustomView);
    case TGroupImage::Crosstab:
    case TGroupImage::CrosstabError: return ImageListIcon(Images::CrosstabReport);
    case TGroupImage::Dashboard: return ImageListIcon(Images::Dashboard);
    case TGroupImage::CustomReport: return ImageListIcon(Images::CustomFile);
    case TGroupImage::SummaryReport:
    case TGroupImage::SummaryReportError: return ImageListIcon(Images::SummaryReport);
    case TGroupImage::Other: return ImageListIcon(Images::Folder);
    case TGroupImage::None: break;
    }
    return QIcon();
}

bool IsErrorImage(TGroupImage Image)
{
    return Image == TGroupImage::CustomViewError || Image == TGroupImage::CrosstabError
        || Image == TGroupImage::SummaryReportError;
}

// The desktop's icon of the file's kind, by its extension. Names with the same
// extensions get the same icon, so each is looked up once per fill (Cache).
QIcon FileIcon(const QString &FileName, const QStyle *Style, QHash<QString, QIcon> &Cache)
{
    // The complete suffix is all that follows the first dot, so "app.min.js" is cached under
    // "min.js" and "app.js" under "js". Lower case lets "A.PNG" and "b.png" share one entry.
    const QString suffix = QFileInfo(FileName).completeSuffix().toLower();
    // A name without a suffix bypasses the cache both here and at the insert. Under an empty key,
    // the first such name would decide the icon of all the others.
    if (!suffix.isEmpty())
        if (const auto it = Cache.constFind(suffix); it != Cache.constEnd())
            return *it;
    static QMimeDatabase mimes;
    const QMimeType type = mimes.mimeTypeForFile(FileName, QMimeDatabase::MatchExtension);
    // The lookup falls back in steps: the theme's icon for the exact type, then its icon for the
    // generic type, then the style's plain file icon.
    const QIcon fallback = Style->standardIcon(QStyle::SP_FileIcon);
    const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(), fallback));
    if (!suffix.isEmpty())
        Cache.insert(suffix, icon);
    return icon;
}

void SetCheckCell(QTreeWidgetItem *Item, int Column, TCheck Check, bool Group)
{
    // An invalid value in the check role makes the view draw no box at all, which is what a file
    // row with TCheck::None keeps. An unchecked box needs an explicit Qt::Unchecked.
    QVariant state;
    switch (Check) {
    case TCheck::True: state = int(Qt::Checked); break;
    case TCheck::False: state = int(Qt::Unchecked); break;
    case TCheck::None:
        // A group whose files disagree shows grey; a file without the check shows none.
        if (Group)
            state = int(Qt::PartiallyChecked);
        break;
    }
    Item->setData(Column, Qt::CheckStateRole, state);
    Item->setData(Column, Qt::UserRole, CheckText(Check));
}

// The boxes change only through the dialog's own rows (a click or the space bar),
// never by the view alone: what is shown is what is written back.
void ShowChecksOnly(QTreeWidgetItem *Item)
{
    // The box is still painted, because painting depends on the check role alone. Without this
    // flag the delegate ignores clicks on the box, so a click cannot toggle once in the view and
    // again through ToggleCell.
    Item->setFlags(Item->flags() & ~Qt::ItemIsUserCheckable);
}

// Frames the view's current cell, so that a keyboard user sees which box the
// space bar toggles while the whole row keeps the selection's colour.
class TCurrentCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        // The normal cell is painted first so that its background does not cover the frame.
        QStyledItemDelegate::paint(Painter, Option, Index);
        const auto *view = qobject_cast<const QAbstractItemView *>(Option.widget);
        if (!view || Index != view->currentIndex())
            return;
        const QPalette::ColorGroup group = !(Option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : Option.state & QStyle::State_Active ? QPalette::Active
                                                                                 : QPalette::Inactive;
        // A selected cell is already filled with the highlight colour, so a frame in that colour
        // would vanish; the highlighted text's colour is used there instead.
        const QPalette::ColorRole role = Option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Highlight;
        Painter->save();
        Painter->setPen(QPen(Option.palette.color(group, role), 1));
        Painter->setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the rectangle's width and height. In a
        // cell 100 pixels wide, starting at 0, the rectangle begins at 1 with width 97, and the
        // line runs from 1 to 98, leaving one pixel free on each side.
        Painter->drawRect(Option.rect.adjusted(1, 1, -2, -2));
        Painter->restore();
    }
};

// The shown column beside Column, to the right of it (Forward) or to the left in the
// header's order; -1 when there is none.
int ShownColumnBeside(const QTreeView *Tree, int Column, bool Forward)
{
    const QHeaderView *header = Tree->header();
    const int step = Forward ? 1 : -1;
    // Walks in visual order and skips hidden columns. Going forward from "Remark" at index 3, it
    // meets the hidden "ID" at 4, runs past the end at 5 and returns -1.
    for (int v = header->visualIndex(Column) + step; v >= 0 && v < header->count(); v += step)
        if (const int c = header->logicalIndex(v); !Tree->isColumnHidden(c))
            return c;
    return -1;
}

} // namespace

TfrmGenerate::TfrmGenerate(TAppContext &Context, TCurrentObjects *Current, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current)
{
    setObjectName(QStringLiteral("frmGenerate"));
    setWindowTitle(QStringLiteral("Generate"));
    setMinimumSize(758, 555);
    resize(758, 555);

    auto *layout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSelectAll = ToolBar->addAction(QStringLiteral("&Select All"));
    actSelectAll->setObjectName(QStringLiteral("actSelectAll"));
    actSelectAll->setToolTip(QStringLiteral("Select all for output"));
    actSelectAll->setStatusTip(QStringLiteral("Select all for output"));
    actUnselectAll = ToolBar->addAction(QStringLiteral("&Unselect All"));
    actUnselectAll->setObjectName(QStringLiteral("actUnselectAll"));
    actUnselectAll->setToolTip(QStringLiteral("Unselect all for output"));
    actUnselectAll->setStatusTip(QStringLiteral("Unselect all for output"));
    ToolBar->addSeparator();
    actExpandAll = ToolBar->addAction(QStringLiteral("&Expand All"));
    actExpandAll->setObjectName(QStringLiteral("actExpandAll"));
    actCollapseAll = ToolBar->addAction(QStringLiteral("&Collapse All"));
    actCollapseAll->setObjectName(QStringLiteral("actCollapseAll"));
    layout->addWidget(ToolBar);

    tlGenerate = new QTreeWidget(this);
    tlGenerate->setObjectName(QStringLiteral("tlGenerate"));
    tlGenerate->setColumnCount(5);
    tlGenerate->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Output"), QStringLiteral("No header/footer"),
                                 QStringLiteral("Remark"), QStringLiteral("ID")});
    tlGenerate->setColumnHidden(fcId, true);
    tlGenerate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlGenerate->setSelectionMode(QAbstractItemView::SingleSelection);
    tlGenerate->setUniformRowHeights(true);
    tlGenerate->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    tlGenerate->header()->setSectionsMovable(false);
    // The tree is passed as the delegate's parent because a view does not take ownership of a
    // delegate set on it.
    tlGenerate->setItemDelegate(new TCurrentCellDelegate(tlGenerate));
    layout->addWidget(tlGenerate, 1);

    PopupMenu = new QMenu(this);
    miSelectAll = PopupMenu->addAction(QStringLiteral("Select &All"));
    miUnselectAll = PopupMenu->addAction(QStringLiteral("&Unselect All"));

    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&Generate"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmGenerate::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmGenerate::reject);

    connect(actSelectAll, &QAction::triggered, this, [this] {
        // The toolbar commands work on the "Output" column. The tag has to be set on each use
        // because SetColumnAll returns it to 0.
        TreeTag = 1;
        SetColumnAll(true);
    });
    connect(actUnselectAll, &QAction::triggered, this, [this] {
        TreeTag = 1;
        SetColumnAll(false);
    });
    connect(actExpandAll, &QAction::triggered, this, &TfrmGenerate::ExpandAll);
    connect(actCollapseAll, &QAction::triggered, this, &TfrmGenerate::CollapseAll);
    // The popup's commands set no tag themselves; they rely on the one HeaderMouseUp stored when
    // the menu was opened.
    connect(miSelectAll, &QAction::triggered, this, [this] { SetColumnAll(true); });
    connect(miUnselectAll, &QAction::triggered, this, [this] { SetColumnAll(false); });
    // itemClicked comes when the button is released over the cell it was pressed on.
    connect(tlGenerate, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *Item, int Column) {
        // A click that arrives while the right button is held down toggles nothing.
        if (!Item || QApplication::mouseButtons() & Qt::RightButton)
            return;
        ToggleCell(Item, Column);
    });
    // A group that opens shows its file names in full.
    connect(tlGenerate, &QTreeWidget::itemExpanded, this, [this] {
        // While FormShow fills the tree, each group it expands would cause a resize here. The flag
        // suppresses that, and FormShow fits the columns once at the end.
        if (!FUpdating)
            tlGenerate->resizeColumnToContents(fcFile);
    });
    // The space bar toggles the box of the current cell as a click on it does; Left
    // and Right move the current cell between the columns.
    tlGenerate->installEventFilter(this);
    connect(tlGenerate->header(), &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        HeaderMouseUp(tlGenerate->header()->logicalIndexAt(Pos), tlGenerate->header()->mapToGlobal(Pos));
    });

    // Execute reads FPlaced to decide whether the dialog still needs a first-use size.
    FPlaced = LoadFormPlacement(this, PlacementKeys::GenerateForm);
}

TfrmGenerate::~TfrmGenerate() = default;

bool TfrmGenerate::Execute()
{
    // The guard lives until Execute returns, so it spans the whole modal session and not just the
    // filling of the tree. It is optional because FCurrent may be null.
    std::optional<TBookmarkGuard> bookmark;
    if (FCurrent)
        bookmark.emplace(*FCurrent);
    FormShow();
    // At first use every column whole, the remarks too, as far as the screen allows.
    if (!FPlaced) {
        // The widths are usable only after FormShow, which has fitted the columns to their
        // contents.
        int columns = 0;
        for (int c = 0; c < tlGenerate->columnCount(); ++c)
            if (!tlGenerate->isColumnHidden(c))
                columns += tlGenerate->columnWidth(c);
        const QMargins margins = layout()->contentsMargins();
        // The tree needs its columns, the frame on both sides and room for a vertical scroll bar.
        // With columns of 900, a frame of 1 and a bar of 16 that is 918; margins of 9 on each side
        // make the dialog 936 wide.
        const int tree = columns + 2 * tlGenerate->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tlGenerate);
        // qMax keeps the present width when the columns need less, so this request never asks for
        // a narrower dialog.
        ApplyFirstUseSize(this, QSize(qMax(width(), tree + margins.left() + margins.right()), height()), parentWidget());
    }
    return exec() == QDialog::Accepted;
}

void TfrmGenerate::FormShow()
{
    TWaitCursor cursor;
    // FormShow is public and can run without Execute, so it takes a guard of its own.
    std::optional<TBookmarkGuard> bookmark;
    if (FCurrent)
        bookmark.emplace(*FCurrent);
    tlGenerate->setUpdatesEnabled(false);
    tlGenerate->clear();
    // Without a library the old groups are dropped as well; otherwise FSelection would keep rows
    // that the cleared tree no longer has.
    if (KXP *lib = FContext.GeneratorApp.get())
        FSelection.Load(*lib);
    else
        FSelection.Groups.clear();
    FUpdating = true;
    QHash<QString, QIcon> icons;
    for (const TGroupRow &g : FSelection.Groups) {
        // Creating an item with its parent appends it, which gives the tree the same order as
        // FSelection. Sorting or inserting rows here would make the index-based methods act on the
        // wrong file.
        auto *group = new QTreeWidgetItem(tlGenerate);
        group->setText(fcFile, g.File);
        group->setText(fcRemark, g.Remark);
        group->setText(fcId, g.Id);
        group->setIcon(fcFile, GroupIcon(g.Image));
        group->setForeground(fcRemark, QColor(Qt::blue));
        ShowChecksOnly(group);
        if (IsErrorImage(g.Image))
            group->setForeground(fcFile, QColor(Qt::red));
        for (const TFileRow &r : g.Files) {
            auto *file = new QTreeWidgetItem(group);
            file->setText(fcFile, r.File);
            file->setText(fcRemark, r.Remark);
            file->setText(fcId, r.Id);
            file->setIcon(fcFile, FileIcon(r.File, style(), icons));
            file->setForeground(fcRemark, QColor(Qt::blue));
            ShowChecksOnly(file);
        }
        group->setExpanded(g.Expanded);
    }
    FUpdating = false;
    // The loop above sets texts and icons only; the check boxes come from here.
    Refresh();
    tlGenerate->setUpdatesEnabled(true);
    // Fitting comes last so that the widths are measured with texts, icons and boxes in place.
    FitColumns();
    tlGenerate->setFocus();
}

void TfrmGenerate::Refresh()
{
    // Both loops stop at the shorter of the two sides, so a tree that does not match FSelection is
    // filled as far as it goes and no index runs out of range.
    for (int g = 0; g < FSelection.Groups.size() && g < tlGenerate->topLevelItemCount(); ++g) {
        const TGroupRow &row = FSelection.Groups.at(g);
        QTreeWidgetItem *group = tlGenerate->topLevelItem(g);
        SetCheckCell(group, fcOutput, row.Output, true);
        SetCheckCell(group, fcNoHeaderFooter, row.NoHeaderFooter, true);
        for (int r = 0; r < row.Files.size() && r < group->childCount(); ++r) {
            SetCheckCell(group->child(r), fcOutput, row.Files.at(r).Output, false);
            SetCheckCell(group->child(r), fcNoHeaderFooter, row.Files.at(r).NoHeaderFooter, false);
        }
    }
}

void TfrmGenerate::FitColumns()
{
    for (int c = 0; c < tlGenerate->columnCount(); ++c)
        if (!tlGenerate->isColumnHidden(c))
            tlGenerate->resizeColumnToContents(c);
}

QTreeWidgetItem *TfrmGenerate::Item(int Group, int Row) const
{
    QTreeWidgetItem *group = tlGenerate->topLevelItem(Group);
    // A negative row means the group itself. An index outside the tree gives null, for groups and
    // files alike.
    if (!group || Row < 0)
        return group;
    return group->child(Row);
}

void TfrmGenerate::tlGenerateMouseUp(int Group, int Row, int Column)
{
    // Clicks on the file name or the remark only move the current cell.
    if (Column != fcOutput && Column != fcNoHeaderFooter)
        return;
    tlGenerate->setUpdatesEnabled(false);
    // When Toggle reports a change, all boxes are reread and not just the clicked one, so changes
    // it made in other rows show too.
    if (FSelection.Toggle(Group, Row, Column))
        Refresh();
    tlGenerate->setUpdatesEnabled(true);
}

bool TfrmGenerate::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == tlGenerate && Event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(Event);
        QTreeWidgetItem *item = tlGenerate->currentItem();
        const int column = tlGenerate->currentColumn();
        // Space on any other column, or with a modifier held, is left to the tree.
        if ((key->key() == Qt::Key_Space || key->key() == Qt::Key_Select) && key->modifiers() == Qt::NoModifier && item
            && (column == fcOutput || column == fcNoHeaderFooter)) {
            ToggleCell(item, column);
            return true;
        }
        // The keypad modifier is masked out because some platforms, macOS among them, set it for
        // ordinary arrow keys.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && item && column >= 0) {
            // In a right-to-left layout the keys swap: Left gives false != true, which is forward.
            const bool forward = (key->key() == Qt::Key_Right) != tlGenerate->isRightToLeft();
            // In the first column the tree keeps its own keys: towards the start a group
            // closes and a file goes up to its group, away from it a closed group opens.
            if (ShownColumnBeside(tlGenerate, column, false) < 0
                && (!forward || (item->childCount() > 0 && !item->isExpanded())))
                return QDialog::eventFilter(Watched, Event);
            if (const int next = ShownColumnBeside(tlGenerate, column, forward); next >= 0)
                tlGenerate->setCurrentItem(item, next);
            // The key is consumed even when there is no further column, so the tree does not apply
            // its own Left or Right handling, such as closing the group, from a check column.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmGenerate::ToggleCell(QTreeWidgetItem *Item, int Column)
{
    // Turns the item into the indexes FSelection uses. A top-level item is a group and is passed
    // as row -1.
    if (QTreeWidgetItem *parent = Item->parent())
        tlGenerateMouseUp(tlGenerate->indexOfTopLevelItem(parent), parent->indexOfChild(Item), Column);
    else
        tlGenerateMouseUp(tlGenerate->indexOfTopLevelItem(Item), -1, Column);
}

void TfrmGenerate::HeaderMouseUp(int Section, const QPoint &GlobalPos, bool Popup)
{
    if (Section != fcOutput && Section != fcNoHeaderFooter)
        return;
    // The column index serves directly as the tag, since SetColumnAll takes 1 for "Output" and 2
    // for "No header/footer".
    TreeTag = Section;
    // popup returns at once, so the tag must outlast this call. If the menu is dismissed the tag
    // stays set, but the toolbar commands and the next click on a check column's header overwrite
    // it.
    if (Popup)
        PopupMenu->popup(GlobalPos);
}

void TfrmGenerate::SetColumnAll(bool Value)
{
    if (TreeTag == 1 || TreeTag == 2) {
        tlGenerate->setUpdatesEnabled(false);
        FSelection.SetColumnAll(TreeTag == 1 ? fcOutput : fcNoHeaderFooter, Value);
        Refresh();
        tlGenerate->setUpdatesEnabled(true);
    }
    // With the tag back at 0, a further call does nothing until a column is chosen again.
    TreeTag = 0;
}

void TfrmGenerate::ExpandAll()
{
    ExpandAllRows(tlGenerate);
    // File rows that come into view can be wider than the group rows, so the columns are measured
    // again.
    FitColumns();
}

void TfrmGenerate::CollapseAll()
{
    tlGenerate->collapseAll();
    FitColumns();
}

bool TfrmGenerate::HasTableGen() const
{
    const KXP *lib = FContext.GeneratorApp.get();
    const KXPDatabase *db = lib ? lib->Database() : nullptr;
    // Tables are numbered from 1: with three tables the loop visits 1, 2 and 3. Without a library
    // or database the loop never starts and the answer is false, which makes accept ask its
    // question.
    for (int i = 1; db && i <= db->TableCount(); ++i)
        if (const KXPTable *t = db->TableAt(i); t && t->TblGen())
            return true;
    return false;
}

void TfrmGenerate::SavePlacement()
{
    SaveFormPlacement(this, PlacementKeys::GenerateForm);
}

void TfrmGenerate::WriteChoicesBack()
{
    // Opening and closing groups happens only in the tree while the dialog is shown, so the state
    // is collected here before FSelection is written.
    for (int g = 0; g < FSelection.Groups.size(); ++g)
        if (QTreeWidgetItem *item = tlGenerate->topLevelItem(g))
            FSelection.Groups[g].Expanded = item->isExpanded();
    // Without a library the expanded state is still kept in FSelection, but nothing is written
    // out.
    KXP *lib = FContext.GeneratorApp.get();
    if (!lib)
        return;
    TWaitCursor cursor;
    std::optional<TBookmarkGuard> bookmark;
    if (FCurrent)
        bookmark.emplace(*FCurrent);
    FSelection.WriteBack(*lib);
}

void TfrmGenerate::accept()
{
    // Every close, this one too, writes the choices and the groups' expanded
    // state back, whether or not the dialog then stays open.
    WriteChoicesBack();
    // Returning without calling QDialog::accept keeps the dialog open, so the user can correct the
    // selection and try again.
    if (!FSelection.AnyOutputSelected()) {
        FContext.Dialogs().MessageDlg(FileSelectionTexts::NoFileSelected, TMsgDlgType::mtError, mbOK);
        return;
    }
    // The question comes up only when no table is marked for generation; any answer but Yes
    // returns to the open dialog.
    if (!HasTableGen()
        && FContext.ShowAgainFlags.ShowAgainMessageDlg(26, TMsgDlgType::mtWarning, ShowAgainText(26), mbYesNo) != mrYes)
        return;
    // Reached only when the dialog really closes, so a refused attempt does not store the
    // placement.
    SavePlacement();
    QDialog::accept();
}

// QDialog also sends Escape and the window's close button through reject, so those ways out save
// the choices and the placement as well.
void TfrmGenerate::reject()
{
    // Cancel too writes the choices back; only the run does not start.
    WriteChoicesBack();
    SavePlacement();
    QDialog::reject();
}
