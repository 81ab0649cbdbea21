/*
 * Builds and runs the dialogs for a summary report, a crosstab and a dashboard, with the
 * drag-and-drop field list and order buttons they use. The wizard keeps its choices in members and
 * writes the page being left back before the next one is filled; the crosstab and dashboard keep
 * most of theirs in their widgets and read them out on demand. Accepting a dialog ends in its
 * done(), where CloseQuery can refuse and so keep it open. Project tables are walked or looked up
 * between SetBookmark and GotoBookmark, which must stay paired. A blank entry and no entry both
 * count as nothing chosen.
 */
#include "reports/ReportDialogs.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/Quoting.h"
#include "core/ReportKinds.h"
#include "core/Utils.h"
#include "genlib/KXP.h"
#include "reports/ReportsHost.h"
#include "widgets/ImageList.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A combo that rebuilds its items when it drops down.
class TDropCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // May be left unset; the combo then opens with the items it has.
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        // Runs before the base class opens the list, so the popup already shows the rebuilt items.
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// Indexed by TSourceObject::Kind, so the empty entries must stay to keep "Linked Table" at 6. A
// kind outside 0 to 6 would read past the array.
const char *const KindNames[] = {"", "Table", "View", "Custom View", "", "", "Linked Table"};

// Gives null while there is no generator application, so callers test the result before using it.
KXPDatabase *Db(TAppContext &Context)
{
    KXP *app = Context.GeneratorApp.get();
    return app ? app->Database() : nullptr;
}

// The fields of the source object the user chose, read when they were not yet; a
// read that failed is told (the object's own error) and gives none.
QList<TFieldItem> SourceFields(TAppContext &Context, const KXPTable &Source)
{
    QList<TFieldItem> L;
    for (const auto &f : *Source.Fields())
        L.append({f->FldName(), f->FldType()});
    // Must follow the call of Fields() above: that call does the reading, and only afterwards do
    // the loaded flag and the error text describe its outcome.
    if (!Source.TblLoaded() && !Source.LastLoadError().isEmpty())
        Context.Dialogs().ShowError(Source.LastLoadError());
    return L;
}

// Chooses a text without sending the combo's change signals, so handlers do not run while a dialog
// is being filled. A text missing from the list is added, which keeps a stored field visible even
// when it is not offered.
void SetComboTextQuietly(QComboBox *Combo, const QString &Text)
{
    const QSignalBlocker block(Combo);
    if (Text.isEmpty()) {
        Combo->setCurrentIndex(-1);
        if (Combo->isEditable())
            Combo->setEditText(QString());
        return;
    }
    // The search is exact and case-sensitive: with "City" in the list, "CITY" is not found and
    // becomes an item of its own.
    int i = int(Combo->findText(Text));
    if (i < 0) {
        Combo->addItem(Text);
        i = Combo->count() - 1;
    }
    Combo->setCurrentIndex(i);
}

// The one test for "nothing chosen": index -1 gives an empty string, and so does the blank first
// item.
QString ComboText(const QComboBox *Combo) { return Combo->currentIndex() >= 0 ? Combo->currentText() : QString(); }

// A button whose property was never set reads as 0 and therefore counts as ascending.
int OrderOf(const QToolButton *B) { return B->property("order").toInt() == 2 ? 2 : 1; }

// The box belongs to the dialog. OK calls accept(), which leads to the dialog's done(), the place
// where the three dialogs make their checks. Host may be null, which makes Help do nothing;
// otherwise it must outlive the dialog, because the plain pointer is captured.
QDialogButtonBox *DialogButtons(QDialog *Dialog, TReportsHost *Host, const QString &HelpPage)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, Dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, Dialog, [Host, HelpPage] {
        if (Host)
            Host->OpenHelpFile(HelpPage);
    });
    return buttons;
}

// The captions of an order button: the report wizard writes them in lower case,
// the crosstab dialog capitalised.
enum class TOrderCaptions { Lower, Capitalised };

// Shows an order on its button: 1 ascending, 2 descending, with its glyph. The
// button keeps its kind of captions for its own clicks.
void ShowOrder(QToolButton *Button, int Order)
{
    // Values other than 2 become ascending, so a stored 0 from an empty row shows as 1 and OrderOf
    // later returns the same 1.
    Order = Order == 2 ? 2 : 1;
    const bool lower = Button->property("lowerCaptions").toBool();
    Button->setProperty("order", Order);
    if (Order == 1)
        Button->setText(lower ? QStringLiteral("ascending") : QStringLiteral("Ascending"));
    else
        Button->setText(lower ? QStringLiteral("descending") : QStringLiteral("Descending"));
    Button->setIcon(SortOrderGlyph(Order));
}

QToolButton *OrderButton(QWidget *Parent, TOrderCaptions Captions)
{
    auto *b = new QToolButton(Parent);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    // Has to be set before the first ShowOrder, which reads it to pick the spelling of the
    // caption.
    b->setProperty("lowerCaptions", Captions == TOrderCaptions::Lower);
    ShowOrder(b, 1);
    // Each click flips the order, 1 to 2 and 2 back to 1. The button is also the context object,
    // so the connection ends with it.
    QObject::connect(b, &QToolButton::clicked, b, [b] { ShowOrder(b, OrderOf(b) == 1 ? 2 : 1); });
    return b;
}
}

// Draws each of the two glyphs at its first request and then returns the cached icon. It needs a
// running GUI application, because it paints on a pixmap.
QIcon SortOrderGlyph(int Order)
{
    // Bars growing (ascending) or shrinking (descending) beside an arrow.
    static QIcon Glyphs[2];
    QIcon &icon = Glyphs[Order == 2 ? 1 : 0];
    if (!icon.isNull())
        return icon;
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x1f, 0x4e, 0x9a);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Four bars, 4 pixels apart: ascending they are 2, 4, 6 and 8 wide from the top down,
    // descending 8, 6, 4 and 2.
    for (int i = 0; i < 4; ++i) {
        const int w = Order == 2 ? 8 - 2 * i : 2 + 2 * i;
        p.drawRect(QRectF(1, 1 + 4 * i, w, 2));
    }
    QPolygonF arrow;
    if (Order == 2)
        arrow << QPointF(10, 10) << QPointF(16, 10) << QPointF(13, 15);
    else
        arrow << QPointF(10, 6) << QPointF(16, 6) << QPointF(13, 1);
    p.drawPolygon(arrow);
    // The shaft meets the flat side of the arrow head: descending it covers y 1 to 10 above the
    // head, ascending y 6 to 15 below it.
    p.fillRect(QRectF(12, Order == 2 ? 1 : 6, 2, 9), ink);
    // The painter must be finished before the pixmap is taken into the icon, since a pixmap should
    // not be copied while it is being painted on.
    p.end();
    icon = QIcon(pm);
    return icon;
}

// ---- TFieldListBox ----

TFieldListBox::TFieldListBox(QWidget *Parent) : QListWidget(Parent)
{
    // The list is both source and target of drags, with several items selectable at once. The
    // actual moving is done in dropEvent, not by the base class.
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

// Offers a single private format; the enter and move handlers test for it, so drags that lack it
// are turned away.
QStringList TFieldListBox::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

// The payload is one UTF-8 text with a line per entry, for example "SrcList", "Name", "City".
// dropEvent reads just the first line, the name of the source list, so the list needs an object
// name before it is dragged from.
QMimeData *TFieldListBox::mimeData(const QList<QListWidgetItem *> &Items) const
{
    auto *data = new QMimeData;
    QStringList names;
    for (const QListWidgetItem *i : Items)
        names << i->text();
    // The list the items come from, then their texts.
    data->setData(QString::fromLatin1(MimeType), (QStringList{objectName()} + names).join(QLatin1Char('\n')).toUtf8());
    return data;
}

QPixmap TFieldListBox::MultiItemDragCursor()
{
    // Three stacked sheets beside the pointer's tip.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawLine(0, 0, 0, 12);
    p.drawLine(0, 0, 8, 8);
    // Drawn from the back to the front, at offsets 16, 13 and 10, so that the nearest sheet covers
    // part of those behind it.
    for (int i = 2; i >= 0; --i) {
        const QRect r(10 + 3 * i, 10 + 3 * i, 14, 10);
        p.fillRect(r, Qt::white);
        p.drawRect(r);
    }
    return pm;
}

// Prepares a drag of the selected items without running it, and gives null when nothing is
// selected. The drag is a child of this list and takes over the mime data.
QDrag *TFieldListBox::MakeDrag()
{
    const QList<QListWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return nullptr;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    // A single item keeps the standard drag cursor; the stacked sheets stand for two or more.
    if (items.size() > 1)
        drag->setDragCursor(MultiItemDragCursor(), Qt::MoveAction);
    return drag;
}

// The result of exec is not used: by the time it returns, dropEvent of the target has already
// placed the items, so nothing is left to remove here.
void TFieldListBox::startDrag(Qt::DropActions)
{
    if (QDrag *drag = MakeDrag())
        drag->exec(Qt::MoveAction);
}

void TFieldListBox::dragEnterEvent(QDragEnterEvent *Event)
{
    if (Event->mimeData()->hasFormat(QString::fromLatin1(MimeType)))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

// The format is tested again for each move, as a drag is judged at every position. The empty area
// below the items is accepted too; a drop there means the end of the list.
void TFieldListBox::dragMoveEvent(QDragMoveEvent *Event)
{
    if (Event->mimeData()->hasFormat(QString::fromLatin1(MimeType)))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

// Row is the gap to insert at, counted while the item is still in its old place. In A B C D,
// moving A to gap 2 becomes row 1 once A is taken out, which gives B A C D.
void TFieldListBox::MoveItemTo(QListWidgetItem *Item, int Row)
{
    const int from = row(Item);
    if (!Item || from < 0)
        return;
    // A position outside the list means the end.
    if (Row < 0 || Row > count())
        Row = count();
    if (Row > from)
        --Row;   // the item itself leaves its place first
    // Nothing to move; the selection is left as it was.
    if (Row == from)
        return;
    // takeItem releases the item from the list and insertItem gives it back, so the same item,
    // with its stored field type, survives the move.
    takeItem(from);
    insertItem(Row, Item);
    // Afterwards just the moved item is selected and current, so repeated key presses go on moving
    // the same one.
    clearSelection();
    setCurrentItem(Item);
    Item->setSelected(true);
}

// Handles two kinds of drop, told apart by the source's object name: within the list one item is
// reordered, from another list the owner's handler is called. The two lists of a dialog therefore
// need different names.
void TFieldListBox::dropEvent(QDropEvent *Event)
{
    const QByteArray data = Event->mimeData()->data(QString::fromLatin1(MimeType));
    if (data.isEmpty()) {
        Event->ignore();
        return;
    }
    const QString from = QString::fromUtf8(data).section(QLatin1Char('\n'), 0, 0);
    if (from == objectName()) {
        // Inside the list: the dragged item goes to the drop position.
        QListWidgetItem *dragged = currentItem();
        // The current item can be unselected, for instance after a Ctrl+click, and was then not
        // part of the drag; the first selected item is moved instead. Even with several selected,
        // a drop inside the list moves one.
        if (!dragged || !dragged->isSelected()) {
            const QList<QListWidgetItem *> sel = selectedItems();
            dragged = sel.isEmpty() ? nullptr : sel.first();
        }
        const QPoint at = Event->position().toPoint();
        QListWidgetItem *target = itemAt(at);
        // A drop below the last item lands at the end.
        int to = target ? row(target) : count();
        // The lower half of an item means the gap after it: dropping on the lower half of row 2
        // gives gap 3, on the upper half gap 2.
        if (target && at.y() > visualItemRect(target).center().y())
            ++to;
        if (dragged)
            MoveItemTo(dragged, to);
    } else if (OnDropFromOther) {
        // Only the source's name is passed on. The handler takes the items from the source's
        // selection, so the drop position plays no part here.
        OnDropFromOther(from);
    }
    // The items were placed here; the source must not remove them again.
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
}

// Ctrl+Up and Ctrl+Down move the current item when MoveByKeys is set. Sorted lists are excluded,
// because their sorting decides the order.
void TFieldListBox::keyPressEvent(QKeyEvent *Event)
{
    const bool up = Event->key() == Qt::Key_Up, down = Event->key() == Qt::Key_Down;
    if (MoveByKeys && (up || down) && (Event->modifiers() & Qt::ControlModifier) && !isSortingEnabled()) {
        if (QListWidgetItem *item = currentItem()) {
            const int at = row(item);
            // Down asks for the gap at + 2, since gaps are counted before the item is taken out:
            // in A B C, moving A from 0 to gap 2 gives B A C, while gap 1 would leave it where it
            // is.
            if (up && at > 0)
                MoveItemTo(item, at - 1);
            else if (down && at < count() - 1)
                MoveItemTo(item, at + 2);
        }
        // Swallowed also at the ends of the list and without a current item, so the base class
        // does not move the cursor instead.
        Event->accept();
        return;
    }
    QListWidget::keyPressEvent(Event);
}

// Lists the objects a report can be built on: loaded, without an error and of one of four kinds.
// Other kinds fall through to the default and are left out. Without a database the list is empty.
QList<TSourceObject> ReportSourceObjects(TAppContext &Context, TCurrentObjects &Current)
{
    QList<TSourceObject> L;
    KXPDatabase *db = Db(Context);
    if (!db)
        return L;
    const KXP *lib = Context.GeneratorApp.get();
    // Set only after the early return above, so each SetBookmark has its GotoBookmark at the end
    // of the walk.
    Current.SetBookmark();
    // Tables are numbered from 1 up to and including TableCount().
    for (int i = 1; i <= db->TableCount(); ++i) {
        const KXPTable *t = db->TableAt(i);
        if (!IsLoaded(lib, t->TblName()) || !t->TblError().isEmpty())
            continue;
        switch (t->Kind()) {
        // The numbers 1, 2, 3 and 6 are the positions of the captions in KindNames; both must be
        // changed together.
        case KXPTableKind::Table: L.append({t->TblName(), 1}); break;
        case KXPTableKind::View: L.append({t->TblName(), 2}); break;
        case KXPTableKind::CustomView: L.append({t->TblName(), 3}); break;
        case KXPTableKind::LinkTable: L.append({t->TblName(), 6}); break;
        default: break;
        }
    }
    Current.GotoBookmark();
    return L;
}

// An object "Orders" of kind 3 reads "Orders (Custom View)". The kind must be within KindNames.
QString SourceObjectText(const TSourceObject &Object)
{
    return Object.Name + QStringLiteral(" (") + QString::fromLatin1(KindNames[Object.Kind]) + QLatin1Char(')');
}

// ---- TfrmRptWiz ----

void TfrmRptWiz::SetOrder(QToolButton *Button, int Order)
{
    ShowOrder(Button, Order);
}

// Builds the four pages but leaves them unfilled; ShowPage fills a page each time it is opened.
// Choices live in the members, and the widgets of a page count as current only while that page is
// the active one.
TfrmRptWiz::TfrmRptWiz(TAppContext &Context, TCurrentObjects &Current, TReportsHost *Host, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current), FHost(Host)
{
    setObjectName(QStringLiteral("frmRptWiz"));
    setWindowTitle(QStringLiteral("Report"));
    pcWizard = new QTabWidget(this);
    pcWizard->setObjectName(QStringLiteral("pcWizard"));

    auto *general = new QWidget;
    auto *gl = new QGridLayout(general);
    edReportName = new QLineEdit(general);
    edReportName->setObjectName(QStringLiteral("edReportName"));
    edTableName = new QComboBox(general);
    edTableName->setObjectName(QStringLiteral("edTableName"));
    SrcList = new TFieldListBox(general);
    SrcList->setObjectName(QStringLiteral("SrcList"));
    SrcList->MoveByKeys = true;
    DstList = new TFieldListBox(general);
    DstList->setObjectName(QStringLiteral("DstList"));
    for (TFieldListBox *l : {SrcList, DstList}) {
        connect(l, &QListWidget::itemSelectionChanged, this, &TfrmRptWiz::SetButtons);
        // Dropped from the other list: the same as ">" or "<".
        l->OnDropFromOther = [this, l](const QString &From) {
            // A drop is taken only from the partner list; one that carries any other list name
            // does nothing.
            TFieldListBox *other = l == SrcList ? DstList : SrcList;
            if (From == other->objectName())
                MoveItems(other, l, false);
        };
    }
    auto *moves = new QVBoxLayout;
    const char *captions[] = {">", ">>", "<", "<<"};
    // Buttons 0 and 1 move to the selected fields and 2 and 3 move back; the odd ones of each
    // pair, 1 and 3, move everything regardless of selection.
    for (int i = 0; i < 4; ++i) {
        FMoveButtons[i] = new QToolButton(general);
        FMoveButtons[i]->setText(QString::fromLatin1(captions[i]));
        moves->addWidget(FMoveButtons[i]);
        connect(FMoveButtons[i], &QToolButton::clicked, this, [this, i] {
            if (i < 2)
                MoveItems(SrcList, DstList, i == 1);
            else
                MoveItems(DstList, SrcList, i == 3);
        });
    }
    moves->addStretch();
    gl->addWidget(new QLabel(QStringLiteral("Report name"), general), 0, 0);
    gl->addWidget(edReportName, 0, 1, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("Table"), general), 1, 0);
    gl->addWidget(edTableName, 1, 1, 1, 3);
    gl->addWidget(new QLabel(QStringLiteral("Available fields"), general), 2, 0, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("Selected fields"), general), 2, 3);
    gl->addWidget(SrcList, 3, 0, 1, 2);
    gl->addLayout(moves, 3, 2);
    gl->addWidget(DstList, 3, 3);
    // textEdited reports typing but not setText, so ShowGeneral can fill the box without writing
    // the name back.
    connect(edReportName, &QLineEdit::textEdited, this, [this](const QString &T) {
        ReportName = T;
        UpdateCaption();
    });
    // activated reports a choice by the user but not a change made by code, which is why
    // ChooseTable calls TableChanged itself.
    connect(edTableName, &QComboBox::activated, this, [this] { TableChanged(); });

    auto *group = new QWidget;
    auto *grl = new QGridLayout(group);
    grl->addWidget(new QLabel(QStringLiteral("You can add up to %1 grouping levels:").arg(6), group), 0, 0, 1, 3);
    auto *sort = new QWidget;
    auto *sl = new QGridLayout(sort);
    sl->addWidget(new QLabel(QStringLiteral("Which fields do you want to sort the details by?"), sort), 0, 0, 1, 2);
    for (int i = 0; i < 6; ++i) {
        auto *g = new TDropCombo(group);
        g->setObjectName(QStringLiteral("edGpFld%1").arg(i + 1));
        g->OnDropDown = [this, g] { DropDown(g); };
        edGpFld[i] = g;
        btnGrpFldOrder[i] = OrderButton(group, TOrderCaptions::Lower);
        chkGpFldSummary[i] = new QCheckBox(QStringLiteral("Show summary"), group);
        grl->addWidget(new QLabel(QString::number(i + 1), group), i + 1, 0);
        grl->addWidget(g, i + 1, 1);
        grl->addWidget(btnGrpFldOrder[i], i + 1, 2);
        grl->addWidget(chkGpFldSummary[i], i + 1, 3);
        auto *s = new TDropCombo(sort);
        s->setObjectName(QStringLiteral("edSortField%1").arg(i + 1));
        s->OnDropDown = [this, s] { DropDown(s); };
        edSortField[i] = s;
        btnSortFieldOrder[i] = OrderButton(sort, TOrderCaptions::Lower);
        sl->addWidget(new QLabel(QString::number(i + 1), sort), i + 1, 0);
        sl->addWidget(s, i + 1, 1);
        sl->addWidget(btnSortFieldOrder[i], i + 1, 2);
    }
    // Row 0 holds the question and rows 1 to 6 the fields; row 7 takes the spare height and keeps
    // them together at the top.
    grl->setRowStretch(7, 1);
    sl->setRowStretch(7, 1);

    auto *summary = new QWidget;
    auto *sml = new QVBoxLayout(summary);
    tlSummary = new QTableWidget(0, 7, summary);
    tlSummary->setObjectName(QStringLiteral("tlSummary"));
    tlSummary->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Sum"), QStringLiteral("Avg"), QStringLiteral("Min"),
                                          QStringLiteral("Max"), QStringLiteral("Count"), QStringLiteral("Skip null/0")});
    tlSummary->verticalHeader()->setVisible(false);
    // ShowSummary also triggers this signal while it fills the table. Without the FBusy test a
    // half-filled table would overwrite SummaryFields.
    connect(tlSummary, &QTableWidget::itemChanged, this, [this] {
        if (!FBusy)
            RebuildSummaryList();
    });
    // The two radio buttons share one parent, so checking one unchecks the other.
    rbDetailAndSummary = new QRadioButton(QStringLiteral("Detail and summary"), summary);
    rbSummaryOnly = new QRadioButton(QStringLiteral("Summary only"), summary);
    chkGrandSummary = new QCheckBox(QStringLiteral("Show grand summary"), summary);
    chkPageSummary = new QCheckBox(QStringLiteral("Show page summary"), summary);
    chkSummaryView = new QCheckBox(QStringLiteral("Show compact summary view"), summary);
    // The compact view can be chosen only together with "Summary only"; ShowSummary sets the same
    // state when the page opens.
    connect(rbSummaryOnly, &QRadioButton::toggled, chkSummaryView, &QCheckBox::setEnabled);
    sml->addWidget(tlSummary);
    for (QWidget *w : std::initializer_list<QWidget *>{rbDetailAndSummary, rbSummaryOnly, chkGrandSummary, chkPageSummary, chkSummaryView})
        sml->addWidget(w);

    // The order of the tabs must match the page constants, since ShowPage uses the same number as
    // tab index and as page.
    pcWizard->addTab(general, QStringLiteral("General"));
    pcWizard->addTab(group, QStringLiteral("Grouping Levels"));
    pcWizard->addTab(sort, QStringLiteral("Sort Order"));
    pcWizard->addTab(summary, QStringLiteral("Summary Values"));
    // Also sent when ShowPage itself changes the tab; FBusy stops that from starting a second
    // ShowPage inside the first.
    connect(pcWizard, &QTabWidget::currentChanged, this, [this](int Index) {
        if (!FBusy)
            ShowPage(Index);
    });
    auto *l = new QVBoxLayout(this);
    l->addWidget(pcWizard);
    l->addWidget(DialogButtons(this, Host, QStringLiteral("reportsetup.htm")));
    resize(620, 460);
}

bool TfrmRptWiz::Execute() { return exec() == QDialog::Accepted; }

// Returns the members, not the widgets, so edits on the active page are included only after
// WriteBackActivePage, which done() runs when the dialog is accepted. The values must stay in the
// order of the structure's fields.
TSummaryReportData TfrmRptWiz::Data() const
{
    return {TableName, SelectedFields, AvailableFields, GroupFields, SortFields, SummaryFields,
            ShowDetailSummary, ShowGrandSummary, ShowPageSummary, ShowSummaryView};
}

// Stores the values without showing them. Call it before a page is opened: with a page active, the
// next ShowPage first writes the widgets back over what was set here.
void TfrmRptWiz::SetData(const TSummaryReportData &D)
{
    TableName = D.TableName;
    SelectedFields = D.Selected;
    AvailableFields = D.Available;
    GroupFields = D.GroupFields;
    SortFields = D.SortFields;
    SummaryFields = D.SummaryFields;
    ShowDetailSummary = D.ShowDetailSummary;
    ShowGrandSummary = D.ShowGrandSummary;
    ShowPageSummary = D.ShowPageSummary;
    ShowSummaryView = D.ShowSummaryView;
}

// Turns the wizard into a plain sort dialog: one page, no tabs, no Help, and no name or table
// checks in done(). The data must be set first, because the page is filled at once.
void TfrmRptWiz::SetSortOnly(bool Value)
{
    FSortOnly = Value;
    if (Value) {
        setWindowTitle(QStringLiteral("Sort"));
        ShowPage(pgSort);
    }
    pcWizard->tabBar()->setVisible(!Value);
    if (auto *b = findChild<QDialogButtonBox *>())
        b->button(QDialogButtonBox::Help)->setVisible(!Value);
}

// The same for the grouping page, except that Help stays.
void TfrmRptWiz::SetGroupLevelOnly(bool Value)
{
    FGroupLevelOnly = Value;
    if (Value) {
        setWindowTitle(QStringLiteral("Grouping Levels"));
        ShowPage(pgGroup);
    }
    pcWizard->tabBar()->setVisible(!Value);
}

void TfrmRptWiz::UpdateCaption()
{
    // The one-page forms keep the fixed titles given by their setters.
    if (!FSortOnly && !FGroupLevelOnly)
        setWindowTitle(QStringLiteral("Report - ") + ReportName);
}

void TfrmRptWiz::showEvent(QShowEvent *Event)
{
    // Remembered so that CloseQuery accepts an unchanged name, which for an existing report is
    // already taken by the report itself.
    FNameAtShowing = ReportName;
    UpdateCaption();
    // A one-page form has opened its page before it is shown, and that page must not be replaced
    // by General.
    if (FActivePage < 0)
        ShowPage(pgGeneral);
    // Without a table the report is taken as a new one, so the name is selected, ready to be typed
    // over.
    if (!FSortOnly && !FGroupLevelOnly && FActivePage == pgGeneral && TableName.isEmpty()) {
        edReportName->selectAll();
        edReportName->setFocus();
    }
    QDialog::showEvent(Event);
}

// The single way from page to page. The page being left is written back first, because the next
// one is built from those members: Sort offers only fields that General selected and Grouping did
// not use.
void TfrmRptWiz::ShowPage(int Page)
{
    WriteBackActivePage();
    // Changed before the page is filled, since SetButtons, called by ShowGeneral, looks at the
    // active page.
    FActivePage = Page;
    FBusy = true;
    pcWizard->setCurrentIndex(Page);
    FBusy = false;
    switch (Page) {
    case pgGeneral: ShowGeneral(); break;
    case pgGroup: ShowGroup(); break;
    case pgSort: ShowSort(); break;
    case pgSummary: ShowSummary(); break;
    }
}

// Keeps the field type beside the text in the item's user data; ListItems reads both back, and
// moving an item between the lists takes the type along.
static void FillList(QListWidget *List, const QList<TFieldItem> &Items)
{
    List->clear();
    for (const TFieldItem &f : Items) {
        auto *i = new QListWidgetItem(f.Name, List);
        i->setData(Qt::UserRole, f.Type);
    }
}

static QList<TFieldItem> ListItems(const QListWidget *List)
{
    QList<TFieldItem> L;
    for (int i = 0; i < List->count(); ++i)
        L.append({List->item(i)->text(), List->item(i)->data(Qt::UserRole).toInt()});
    return L;
}

static QStringList Names(const QList<TFieldItem> &Items)
{
    QStringList L;
    for (const TFieldItem &f : Items)
        L << f.Name;
    return L;
}

void TfrmRptWiz::ShowGeneral()
{
    edReportName->setText(ReportName);
    FSources = ReportSourceObjects(FContext, FCurrent);
    const QSignalBlocker block(edTableName);
    edTableName->clear();
    // The blank entry takes index 0, so source i stands at combo index i + 1. TableChanged and
    // ChooseTable rely on this shift.
    edTableName->addItem(QString());
    // Stays -1 when the table is not among the offered sources; the box then shows nothing, while
    // TableName and the chosen fields are kept.
    int selected = -1;
    for (int i = 0; i < FSources.size(); ++i) {
        edTableName->addItem(SourceObjectText(FSources.at(i)), FSources.at(i).Kind);
        if (FSources.at(i).Name.compare(TableName, Qt::CaseInsensitive) == 0)
            selected = i + 1;
    }
    edTableName->setCurrentIndex(selected);
    FillList(SrcList, AvailableFields);
    FillList(DstList, SelectedFields);
    SetButtons();
}

// Drops what depends on the table but keeps the report name. The two lists are emptied as well,
// since writing back the General page would otherwise restore the old fields from them.
void TfrmRptWiz::ResetData()
{
    TableName.clear();
    AvailableFields.clear();
    SelectedFields.clear();
    GroupFields.clear();
    SortFields.clear();
    SummaryFields.clear();
    SrcList->clear();
    DstList->clear();
    ShowDetailSummary = true;
    ShowGrandSummary = true;
    ShowPageSummary = false;
    ShowSummaryView = false;
}

// Chooses a source as the user would. FSources must have been filled by ShowGeneral. An unknown
// name selects the blank entry, which clears the choices.
void TfrmRptWiz::ChooseTable(const QString &Name)
{
    int index = 0;
    for (int i = 0; i < FSources.size(); ++i)
        if (FSources.at(i).Name == Name)
            index = i + 1;
    edTableName->setCurrentIndex(index);
    TableChanged();
}

void TfrmRptWiz::TableChanged()
{
    const int i = edTableName->currentIndex();
    const QString name = i >= 1 && i <= FSources.size() ? FSources.at(i - 1).Name : QString();
    // Choosing the same table again must not throw away the fields, groups and sorting already
    // set.
    if (name == TableName)
        return;
    ResetData();
    int at = -1;
    // The name is matched without regard to case, and the spelling of TableList is the one kept. A
    // name missing there leaves the wizard without a table.
    for (int k = 0; k < TableList.size(); ++k)
        if (TableList.at(k).compare(name, Qt::CaseInsensitive) == 0)
            at = k;
    if (at < 0 || name.isEmpty())
        return;
    TableName = TableList.at(at);
    FCurrent.SetBookmark();
    if (KXPDatabase *db = Db(FContext))
        if (const KXPTable *t = db->Table(TableName))
            AvailableFields = SourceFields(FContext, *t);
    FCurrent.GotoBookmark();
    FillList(SrcList, AvailableFields);
    // Selecting the first field makes ">" usable straight away.
    if (SrcList->count() > 0)
        SrcList->item(0)->setSelected(true);
    SetButtons();
}

// Moves the items themselves, in their order, to the end of the other list. The index advances
// only past an item that stays: with A and C selected in A B C, A is taken at 0, B stays at 0 and
// C is taken at 1.
void TfrmRptWiz::MoveItems(QListWidget *From, QListWidget *To, bool All)
{
    for (int i = 0; i < From->count();) {
        if (All || From->item(i)->isSelected()) {
            QListWidgetItem *item = From->takeItem(i);
            item->setSelected(false);
            To->addItem(item);
        } else {
            ++i;
        }
    }
    SetButtons();
}

// Does in code what selecting and pressing ">" does. Fields arrive in the order of the source
// list, not of Names, and names that are not there are ignored.
void TfrmRptWiz::SelectFields(const QStringList &Names)
{
    SrcList->clearSelection();
    for (int i = 0; i < SrcList->count(); ++i)
        SrcList->item(i)->setSelected(Names.contains(SrcList->item(i)->text()));
    MoveItems(SrcList, DstList, false);
}

void TfrmRptWiz::DeselectFields(const QStringList &Names)
{
    DstList->clearSelection();
    for (int i = 0; i < DstList->count(); ++i)
        DstList->item(i)->setSelected(Names.contains(DstList->item(i)->text()));
    MoveItems(DstList, SrcList, false);
}

void TfrmRptWiz::SetButtons()
{
    // The buttons belong to General; -1 means that no page has been opened yet.
    if (FActivePage != pgGeneral && FActivePage != -1)
        return;
    FMoveButtons[0]->setEnabled(SrcList->count() > 0 && !SrcList->selectedItems().isEmpty());
    FMoveButtons[1]->setEnabled(SrcList->count() > 0);
    FMoveButtons[2]->setEnabled(DstList->count() > 0 && !DstList->selectedItems().isEmpty());
    FMoveButtons[3]->setEnabled(DstList->count() > 0);
}

// Copies the active page's widgets into the members; with no active page nothing happens. It is
// the counterpart of the Show methods and must use the same coding of values as they do.
void TfrmRptWiz::WriteBackActivePage()
{
    switch (FActivePage) {
    case pgGeneral: {
        AvailableFields = ListItems(SrcList);
        SelectedFields = ListItems(DstList);
        // The grouping, sort and summary lists are pruned against the new selection here, so that
        // the other pages do not start from fields that were just taken away.
        const QStringList names = Names(SelectedFields);
        GroupFields = PruneNameValueList(GroupFields, names);
        SortFields = PruneNameValueList(SortFields, names);
        SummaryFields = PruneNameValueList(SummaryFields, names);
        break;
    }
    // The arrow keys step a closed row box through every field, past the drop-down's
    // choice: a field a row above already has is left out, so each field is taken once.
    case pgGroup: {
        QList<TNameValue> L;
        QStringList taken;
        for (int i = 0; i < 6; ++i)
            if (const QString f = ComboText(edGpFld[i]); !f.isEmpty() && !taken.contains(f)) {
                taken << f;
                // Order and summary flag share one number: descending with summary is 2 * 256 + 1
                // = 513, ascending without it is 256. ShowGroup splits it again.
                L.append({f, OrderOf(btnGrpFldOrder[i]) * 256 + (chkGpFldSummary[i]->isChecked() ? 1 : 0)});
            }
        GroupFields = JoinNameValueList(L);
        break;
    }
    case pgSort: {
        QList<TNameValue> L;
        QStringList taken;
        for (int i = 0; i < 6; ++i)
            if (const QString f = ComboText(edSortField[i]); !f.isEmpty() && !taken.contains(f)) {
                taken << f;
                // A sort entry has no flag, so its value is the bare order, 1 or 2.
                L.append({f, OrderOf(btnSortFieldOrder[i])});
            }
        SortFields = JoinNameValueList(L);
        break;
    }
    // The check marks in the table are not read here: RebuildSummaryList already stored them at
    // each change.
    case pgSummary:
        ShowDetailSummary = rbDetailAndSummary->isChecked();
        ShowGrandSummary = chkGrandSummary->isChecked();
        ShowPageSummary = chkPageSummary->isChecked();
        ShowSummaryView = chkSummaryView->isChecked();
        break;
    }
}

void TfrmRptWiz::ShowGroup()
{
    const QStringList names = Names(SelectedFields);
    for (int i = 0; i < 6; ++i) {
        const QSignalBlocker block(edGpFld[i]);
        edGpFld[i]->clear();
        edGpFld[i]->addItem(QString());
        edGpFld[i]->addItems(names);
        edGpFld[i]->setCurrentIndex(-1);
        SetOrder(btnGrpFldOrder[i], 1);
        chkGpFldSummary[i]->setChecked(false);
    }
    int row = 0;
    for (const TNameValue &g : ParseNameValueList(GroupFields)) {
        // Skipped entries use up no row, so a field that is no longer selected leaves no gap.
        // Entries beyond the six rows are dropped.
        if (row >= 6 || !names.contains(g.Name))
            continue;
        SetComboTextQuietly(edGpFld[row], g.Name);
        // Undoes the coding of WriteBackActivePage: 513 gives order 2 from the upper part and a
        // set summary flag from the lower 8 bits.
        SetOrder(btnGrpFldOrder[row], (g.Value >> 8) == 2 ? 2 : 1);
        chkGpFldSummary[row]->setChecked((g.Value & 0xFF) != 0);
        ++row;
    }
}

// Offers the selected fields that are not grouping fields. A sort field that has since become a
// grouping field therefore disappears from this page and, once it is written back, from
// SortFields.
void TfrmRptWiz::ShowSort()
{
    QStringList grouping;
    for (const TNameValue &g : ParseNameValueList(GroupFields))
        grouping << g.Name;
    QStringList choices;
    for (const TFieldItem &f : SelectedFields)
        if (!grouping.contains(f.Name))
            choices << f.Name;
    for (int i = 0; i < 6; ++i) {
        const QSignalBlocker block(edSortField[i]);
        edSortField[i]->clear();
        edSortField[i]->addItem(QString());
        edSortField[i]->addItems(choices);
        edSortField[i]->setCurrentIndex(-1);
        SetOrder(btnSortFieldOrder[i], 1);
    }
    int row = 0;
    for (const TNameValue &s : ParseNameValueList(SortFields)) {
        if (row >= 6 || !choices.contains(s.Name))
            continue;
        SetComboTextQuietly(edSortField[row], s.Name);
        // A stored 1 is ascending; other values show as descending.
        SetOrder(btnSortFieldOrder[row], s.Value == 1 ? 1 : 2);
        ++row;
    }
}

// Rebuilds one box so that a field used in another grouping or sort box is not offered again.
// Boxes on the page that is not in view count too, with what they last held.
void TfrmRptWiz::DropDown(QComboBox *Combo)
{
    QStringList taken;
    for (int i = 0; i < 6; ++i)
        for (QComboBox *c : {edGpFld[i], edSortField[i]})
            if (c != Combo && !ComboText(c).isEmpty())
                taken << ComboText(c);
    // Read before the list is cleared. The box's own choice is not counted as taken, so it is
    // offered again and can be selected anew.
    const QString current = ComboText(Combo);
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItem(QString());
    for (const TFieldItem &f : SelectedFields)
        if (!taken.contains(f.Name))
            Combo->addItem(f.Name);
    Combo->setCurrentIndex(current.isEmpty() ? -1 : int(Combo->findText(current)));
}

// Shows one row for each selected field that is not a grouping field, with its stored functions as
// check marks.
void TfrmRptWiz::ShowSummary()
{
    // Held during the whole fill, because each cell set below sends itemChanged.
    FBusy = true;
    QStringList grouping;
    for (const TNameValue &g : ParseNameValueList(GroupFields))
        grouping << g.Name;
    const QList<TNameValue> entries = ParseNameValueList(SummaryFields);
    tlSummary->setRowCount(0);
    for (const TFieldItem &f : SelectedFields) {
        if (grouping.contains(f.Name))
            continue;
        const int r = tlSummary->rowCount();
        tlSummary->insertRow(r);
        auto *name = new QTableWidgetItem(f.Name);
        // Enabled but neither editable nor checkable: the name is only a label, and
        // RebuildSummaryList takes the field name from it.
        name->setFlags(Qt::ItemIsEnabled);
        name->setData(Qt::UserRole, f.Type);
        tlSummary->setItem(r, 0, name);
        int bits = 0;
        for (const TNameValue &e : entries)
            if (e.Name == f.Name)
                bits = e.Value;
        for (int c = 1; c <= 6; ++c) {
            auto *cell = new QTableWidgetItem;
            // Column c stands for bit c - 1: Sum 1, Avg 2, Min 4, Max 8, Count 16 and Skip null/0
            // 32. A stored 17 thus checks Sum and Count.
            const int bit = 1 << (c - 1);
            // The first four columns need a numeric field; Count and Skip null/0 are open to other
            // types as well.
            if (c <= 4 && !IsNumericFieldType(f.Type)) {
                // Shown as an inactive box that cannot be changed.
                cell->setFlags(Qt::ItemIsUserCheckable);
                cell->setCheckState(Qt::Unchecked);
            } else {
                cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                cell->setCheckState(bits & bit ? Qt::Checked : Qt::Unchecked);
            }
            tlSummary->setItem(r, c, cell);
        }
    }
    tlSummary->resizeColumnsToContents();
    (ShowDetailSummary ? rbDetailAndSummary : rbSummaryOnly)->setChecked(true);
    chkGrandSummary->setChecked(ShowGrandSummary);
    chkPageSummary->setChecked(ShowPageSummary);
    chkSummaryView->setChecked(ShowSummaryView);
    // Set directly, since toggled is not sent when the radio button already had the right state.
    chkSummaryView->setEnabled(rbSummaryOnly->isChecked());
    FBusy = false;
}

// Builds the whole list anew from the rows shown, so an entry for a field without a row, such as a
// grouping field, is dropped with the first change.
void TfrmRptWiz::RebuildSummaryList()
{
    QList<TNameValue> L;
    for (int r = 0; r < tlSummary->rowCount(); ++r) {
        int value = 0;
        for (int c = 1; c <= 6; ++c) {
            // Adds up the bits of the checked columns: Sum, Max and Count give 1 + 8 + 16 = 25.
            // Inactive boxes are not counted.
            const QTableWidgetItem *cell = tlSummary->item(r, c);
            if (cell && (cell->flags() & Qt::ItemIsEnabled) && cell->checkState() == Qt::Checked)
                value += 1 << (c - 1);
        }
        // A field without a check mark gets no entry, which ShowSummary reads as 0.
        if (value > 0)
            L.append({tlSummary->item(r, 0)->text(), value});
    }
    SummaryFields = JoinNameValueList(L);
}

// Tests the members, so the active page must have been written back before. It stops at the first
// failure and tells just that one.
bool TfrmRptWiz::CloseQuery()
{
    TDialogService &dlg = FContext.Dialogs();
    const auto fail = [&](const QString &Text, TMsgDlgType Type, QWidget *Focus) {
        // Brings General to the front before the message, so that the field to correct is in view
        // and can take the focus.
        ShowPage(pgGeneral);
        dlg.MessageDlg(Text, Type, mbOK);
        if (Focus && Focus->isEnabled())
            Focus->setFocus();
        return false;
    };
    if (ReportName.trimmed().isEmpty())
        return fail(QStringLiteral("Please enter report name."), TMsgDlgType::mtWarning, edReportName);
    // An unchanged name is not compared, because it would clash with the report being edited. The
    // comparison ignores case.
    if (ReportName != FNameAtShowing)
        for (const QString &n : TableList)
            if (n.compare(ReportName, Qt::CaseInsensitive) == 0)
                return fail(QLatin1Char('"') + ReportName + QStringLiteral("\" already exists."), TMsgDlgType::mtError, edReportName);
    if (TableName.isEmpty())
        return fail(QStringLiteral("Please select table or view."), TMsgDlgType::mtWarning, edTableName);
    if (SelectedFields.isEmpty())
        return fail(QStringLiteral("Please select fields."), TMsgDlgType::mtWarning, SrcList);
    return true;
}

// Cancel passes straight through. On OK the active page is written back first, as both CloseQuery
// and Data() read the members; returning without the base call keeps the dialog open. The one-page
// forms have no name or table to check.
void TfrmRptWiz::done(int Result)
{
    if (Result == QDialog::Accepted) {
        WriteBackActivePage();
        if (!FSortOnly && !FGroupLevelOnly && !CloseQuery())
            return;
    }
    QDialog::done(Result);
}

// ---- TfrmCrosstab ----

TfrmCrosstab::TfrmCrosstab(TAppContext &Context, TCurrentObjects &Current, TReportsHost *Host, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current), FHost(Host)
{
    // Unlike the wizard, this dialog keeps the choices of all its pages in the widgets; members
    // hold the report name, the table name and the table's fields.
    setObjectName(QStringLiteral("frmCrosstab"));
    pcCrosstab = new QTabWidget(this);
    pcCrosstab->setObjectName(QStringLiteral("pcCrosstab"));
    auto *general = new QWidget;
    auto *gl = new QGridLayout(general);
    edReportName = new QLineEdit(general);
    edReportName->setObjectName(QStringLiteral("edReportName"));
    edTableName = new QComboBox(general);
    edTableName->setObjectName(QStringLiteral("edTableName"));
    gl->addWidget(new QLabel(QStringLiteral("Report name"), general), 0, 0);
    gl->addWidget(edReportName, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Table"), general), 1, 0);
    gl->addWidget(edTableName, 1, 1);
    gl->setRowStretch(2, 1);
    connect(edReportName, &QLineEdit::textEdited, this, [this](const QString &T) {
        ReportName = T;
        setWindowTitle(QStringLiteral("Crosstab - ") + ReportName);
    });
    connect(edTableName, &QComboBox::activated, this, [this](int I) { TableChosen(I); });

    // Makes a field box that rebuilds its list when opened and reports a user's choice to
    // FieldChosen. Changes made by code do not reach FieldChosen, so ChooseField calls it itself.
    const auto fieldCombo = [this](QWidget *Parent, const QString &Name) {
        auto *c = new TDropCombo(Parent);
        c->setObjectName(Name);
        c->OnDropDown = [this, c] { FillDropDown(c); };
        connect(c, &QComboBox::activated, this, [this, c] { FieldChosen(c); });
        return c;
    };
    auto *rows = new QWidget;
    auto *rl = new QGridLayout(rows);
    rl->addWidget(new QLabel(QStringLiteral("Which fields' values do you want as row headings?\n(Select the fields in sort and group order.)"), rows), 0, 0, 1, 4);
    for (int i = 0; i < 6; ++i) {
        cbRow[i] = fieldCombo(rows, QStringLiteral("cbRow%1").arg(i + 1));
        btnRowOrder[i] = OrderButton(rows, TOrderCaptions::Capitalised);
        chkRowSummary[i] = new QCheckBox(QStringLiteral("Show summary"), rows);
        rl->addWidget(new QLabel(QString::number(i + 1), rows), i + 1, 0);
        rl->addWidget(cbRow[i], i + 1, 1);
        rl->addWidget(btnRowOrder[i], i + 1, 2);
        rl->addWidget(chkRowSummary[i], i + 1, 3);
    }
    chkShowEmptyRows = new QCheckBox(QStringLiteral("Show empty rows"), rows);
    // Never shown to the user; it carries the stored setting from SetData to Data, so that editing
    // a report does not lose it.
    chkShowEmptyRows->setVisible(false);
    rl->setRowStretch(7, 1);

    auto *col = new QWidget;
    auto *cl = new QGridLayout(col);
    cl->addWidget(new QLabel(QStringLiteral("Which field's values do you want as column headings?"), col), 0, 0, 1, 3);
    cbCol = fieldCombo(col, QStringLiteral("cbCol"));
    btnColOrder = OrderButton(col, TOrderCaptions::Capitalised);
    cbInterval = new QComboBox(col);
    cbInterval->setObjectName(QStringLiteral("cbInterval"));
    // UpdateColumnPage and FieldChosen compare these texts literally, so a changed caption must be
    // changed there too.
    cbInterval->addItems({QStringLiteral("Year"), QStringLiteral("Quarter"), QStringLiteral("Month"), QStringLiteral("Date"), QStringLiteral("Date/Time")});
    cbInterval->setCurrentIndex(-1);
    chkYearSelect = new QCheckBox(QStringLiteral("Year filter"), col);
    connect(cbInterval, &QComboBox::currentIndexChanged, this, &TfrmCrosstab::UpdateColumnPage);
    cl->addWidget(new QLabel(QStringLiteral("Field"), col), 1, 0);
    cl->addWidget(cbCol, 1, 1);
    cl->addWidget(btnColOrder, 1, 2);
    lbInterval = new QLabel(QStringLiteral("Interval"), col);
    lbInterval->setObjectName(QStringLiteral("lbInterval"));
    lbInterval->setBuddy(cbInterval);
    cl->addWidget(lbInterval, 2, 0);
    cl->addWidget(cbInterval, 2, 1);
    cl->addWidget(chkYearSelect, 3, 1);
    cl->setRowStretch(4, 1);

    auto *val = new QWidget;
    auto *vl = new QGridLayout(val);
    vl->addWidget(new QLabel(QStringLiteral("Which number(s) (up to 4) do you want calculated for each column and row intersection?"), val), 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        // The first pair has no number in its name; the others are numbered from 2.
        cbValue[i] = fieldCombo(val, i == 0 ? QStringLiteral("cbValue") : QStringLiteral("cbValue%1").arg(i + 1));
        cbSummaryValue[i] = new QComboBox(val);
        // Sends the keys of the box through eventFilter, where Delete empties it.
        cbSummaryValue[i]->installEventFilter(this);
        cbSummaryValue[i]->setObjectName(i == 0 ? QStringLiteral("cbSummaryValue") : QStringLiteral("cbSummaryValue%1").arg(i + 1));
        connect(cbSummaryValue[i], &QComboBox::currentIndexChanged, this, &TfrmCrosstab::UpdateValuePage);
        vl->addWidget(cbValue[i], i + 1, 0);
        vl->addWidget(cbSummaryValue[i], i + 1, 1);
    }
    chkIncludeRowSums = new QCheckBox(QStringLiteral("Include row sums"), val);
    chkGrandSummary = new QCheckBox(QStringLiteral("Show grand summary"), val);
    chkPageSummary = new QCheckBox(QStringLiteral("Show page summary"), val);
    vl->addWidget(chkIncludeRowSums, 5, 0);
    vl->addWidget(chkGrandSummary, 6, 0);
    vl->addWidget(chkPageSummary, 7, 0);
    vl->setRowStretch(8, 1);

    pcCrosstab->addTab(general, QStringLiteral("General"));
    pcCrosstab->addTab(rows, QStringLiteral("Row Headings"));
    pcCrosstab->addTab(col, QStringLiteral("Column Headings"));
    pcCrosstab->addTab(val, QStringLiteral("Value"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(pcCrosstab);
    l->addWidget(DialogButtons(this, Host, QStringLiteral("crosstabsetup.htm")));
    resize(600, 420);

    // The objects a crosstab may be built on.
    for (const TSourceObject &o : ReportSourceObjects(FContext, FCurrent)) {
        // The kind comes from the project's object list here, and the test keeps it to the values
        // that have a caption. The plain name is stored as item data, so the caption never has to
        // be taken apart.
        const int kind = FContext.ProjectObjects.Kind(o.Name);
        if (kind == 1 || kind == 2 || kind == 3 || kind == 6)
            edTableName->addItem(SourceObjectText({o.Name, kind}), o.Name);
    }
    // The first item added to an empty combo becomes current by itself; this returns to no choice.
    edTableName->setCurrentIndex(-1);
    UpdateColumnPage();
    UpdateValuePage();
}

bool TfrmCrosstab::Execute() { return exec() == QDialog::Accepted; }

bool TfrmCrosstab::eventFilter(QObject *Watched, QEvent *Event)
{
    // The Delete key clears a summary combo.
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete)
        for (QComboBox *c : cbSummaryValue)
            if (c == Watched) {
                // The index change runs UpdateValuePage, which decides anew whether the totals can
                // be used. Returning true keeps the key from the combo itself.
                c->setCurrentIndex(-1);
                return true;
            }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmCrosstab::showEvent(QShowEvent *Event)
{
    // The name the report may keep; CloseQuery tests only a different one against the project.
    FNameAtShowing = ReportName;
    setWindowTitle(QStringLiteral("Crosstab - ") + ReportName);
    edReportName->setText(ReportName);
    if (pcCrosstab->currentIndex() == 0 && FTableName.isEmpty()) {
        edReportName->selectAll();
        edReportName->setFocus();
    }
    QDialog::showEvent(Event);
}

// Sets the source and reads its fields. Call it before SetData: choosing a source clears the
// choices, and SetData needs the field types to fill the summary functions.
void TfrmCrosstab::SetTableName(const QString &Value)
{
    if (Value == FTableName)
        return;
    FTableName = Value;
    // With the table box disabled just the name is taken; the box and the field list stay as they
    // are.
    if (!edTableName->isEnabled())
        return;
    const int i = int(edTableName->findData(Value));
    // Setting the index does not send activated, so TableChosen is called by hand below.
    edTableName->setCurrentIndex(i);
    if (i >= 0)
        TableChosen(i);
    else {
        // A source that is not offered (it has an error) still tells the types of the
        // fields a report on it has chosen, so an edit keeps the column interval, the
        // year filter and the totals that depend on them. A source that is gone leaves
        // the report being edited, which took its fields from it.
        GetAvailableFields();
        const KXPTable *report = FCurrent.GetCurrentTable();
        // Used only when the source gave no fields and the current object is a report on that very
        // source.
        if (AvailableFields.isEmpty() && report && report->IsReport() && report->TblReportSourceTable() == Value)
            for (const auto &f : *report->Fields())
                AvailableFields.append({f->FldName(), f->FldType()});
    }
}

// Empties what depends on the table. The interval is only deselected, because its five entries are
// fixed, while the field and function lists are filled again later.
void TfrmCrosstab::ResetChoices()
{
    FTableName.clear();
    AvailableFields.clear();
    for (QComboBox *c : cbRow)
        c->clear();
    cbCol->clear();
    for (QComboBox *c : cbValue)
        c->clear();
    cbInterval->setCurrentIndex(-1);
    for (QComboBox *c : cbSummaryValue)
        c->clear();
    for (QCheckBox *c : {chkYearSelect, chkIncludeRowSums, chkGrandSummary, chkPageSummary})
        c->setChecked(false);
}

// The blank name clears the choices; a name the project does not know leaves everything as it was.
void TfrmCrosstab::TableChosen(int Index)
{
    const QString name = Index >= 0 ? edTableName->itemData(Index).toString() : QString();
    if (name.isEmpty()) {
        ResetChoices();
    } else if (FContext.ProjectObjects.Contains(name)) {
        ResetChoices();
        // Set after ResetChoices, which clears it, and before GetAvailableFields, which looks the
        // table up by it.
        FTableName = name;
        GetAvailableFields();
    }
    UpdateColumnPage();
    UpdateValuePage();
}

// Starts from an empty list, so a table that cannot be found leaves no fields of the previous one.
void TfrmCrosstab::GetAvailableFields()
{
    AvailableFields.clear();
    FCurrent.SetBookmark();
    if (KXPDatabase *db = Db(FContext))
        if (const KXPTable *t = db->Table(FTableName))
            AvailableFields = SourceFields(FContext, *t);
    FCurrent.GotoBookmark();
}

// Gives 0 for a field that is not in the list, and so also for an empty box. Names are compared
// with case.
int TfrmCrosstab::FieldType(const QString &Name) const
{
    for (const TFieldItem &f : AvailableFields)
        if (f.Name == Name)
            return f.Type;
    return 0;
}

// Leaves out the fields used by the other heading boxes. Value boxes do not count, so one field
// can be offered for several values, each with its own function.
void TfrmCrosstab::FillDropDown(QComboBox *Combo)
{
    QStringList taken;
    for (QComboBox *c : cbRow)
        if (c != Combo)
            taken << ComboText(c);
    if (cbCol != Combo)
        taken << ComboText(cbCol);
    // Read before clearing, so the present choice can be found again in the rebuilt list.
    const QString current = ComboText(Combo);
    const QSignalBlocker block(Combo);
    Combo->clear();
    Combo->addItem(QString());
    for (const TFieldItem &f : AvailableFields)
        if (!taken.contains(f.Name))
            Combo->addItem(f.Name, f.Type);
    Combo->setCurrentIndex(current.isEmpty() ? -1 : int(Combo->findText(current)));
}

// Reads the choices from the widgets. A check box that is disabled counts as off but keeps its
// mark, which applies again once the box is enabled. The interval is passed with a flag instead,
// so its text survives.
TCrosstabData TfrmCrosstab::Data() const
{
    TCrosstabData D;
    D.TableName = FTableName;
    for (int i = 0; i < 6; ++i)
        D.Rows[i] = {ComboText(cbRow[i]), OrderOf(btnRowOrder[i]), chkRowSummary[i]->isChecked()};
    D.ColumnField = ComboText(cbCol);
    D.ColumnOrder = OrderOf(btnColOrder);
    D.Interval = ComboText(cbInterval);
    D.IntervalEnabled = cbInterval->isEnabled();
    D.YearSelect = chkYearSelect->isEnabled() && chkYearSelect->isChecked();
    for (int i = 0; i < 4; ++i)
        D.Values[i] = {ComboText(cbValue[i]), ComboText(cbSummaryValue[i])};
    D.RowSums = chkIncludeRowSums->isEnabled() && chkIncludeRowSums->isChecked();
    D.GrandSummary = chkGrandSummary->isEnabled() && chkGrandSummary->isChecked();
    D.PageSummary = chkPageSummary->isEnabled() && chkPageSummary->isChecked();
    D.ShowEmptyRows = chkShowEmptyRows->isChecked();
    return D;
}

// Needs AvailableFields to be filled, because the summary functions depend on the field type. The
// page states are worked out once at the end, when the values are in place.
void TfrmCrosstab::SetData(const TCrosstabData &D)
{
    for (int i = 0; i < 6; ++i) {
        SetComboTextQuietly(cbRow[i], D.Rows[i].Field);
        SetOrder(btnRowOrder[i], D.Rows[i].Order);
        chkRowSummary[i]->setChecked(D.Rows[i].Summary);
    }
    SetComboTextQuietly(cbCol, D.ColumnField);
    SetOrder(btnColOrder, D.ColumnOrder);
    // An empty stored interval leaves the present one alone.
    if (!D.Interval.isEmpty())
        SetComboTextQuietly(cbInterval, D.Interval);
    chkYearSelect->setChecked(D.YearSelect);
    for (int i = 0; i < 4; ++i) {
        SetComboTextQuietly(cbValue[i], D.Values[i].Field);
        // Refilling would otherwise run UpdateValuePage for each box while later rows still hold
        // old values.
        const QSignalBlocker block(cbSummaryValue[i]);
        cbSummaryValue[i]->clear();
        if (!D.Values[i].Field.isEmpty())
            cbSummaryValue[i]->addItems(CrosstabSummaryFunctions(FieldType(D.Values[i].Field)));
        // A stored function that the type does not offer is added to the list, so it is shown and
        // kept.
        SetComboTextQuietly(cbSummaryValue[i], D.Values[i].Function);
    }
    chkIncludeRowSums->setChecked(D.RowSums);
    chkGrandSummary->setChecked(D.GrandSummary);
    chkPageSummary->setChecked(D.PageSummary);
    chkShowEmptyRows->setChecked(D.ShowEmptyRows);
    UpdateColumnPage();
    UpdateValuePage();
}

void TfrmCrosstab::SetOrder(QToolButton *Button, int Order)
{
    ShowOrder(Button, Order);
}

// Chooses a field in code the way a user would: Kind 0 is a row heading, 1 the column and other
// values a number; Index is ignored for the column.
void TfrmCrosstab::ChooseField(int Kind, int Index, const QString &Field)
{
    QComboBox *c = Kind == 0 ? cbRow[Index] : Kind == 1 ? cbCol : cbValue[Index];
    FillDropDown(c);
    const int i = int(c->findText(Field));
    c->setCurrentIndex(i);
    // A field that is not offered is entered all the same, so that FieldChosen judges it and can
    // tell why it is refused.
    if (i < 0)
        SetComboTextQuietly(c, Field);
    FieldChosen(c);
}

void TfrmCrosstab::FieldChosen(QComboBox *Sender)
{
    // The column is the default: a sender found in neither the row boxes nor the value boxes is
    // cbCol.
    int kind = 1, index = 0;
    for (int i = 0; i < 6; ++i)
        if (cbRow[i] == Sender)
            kind = 0, index = i;
    for (int i = 0; i < 4; ++i)
        if (cbValue[i] == Sender)
            kind = 2, index = i;
    const QString field = ComboText(Sender);
    TCrosstabData d = Data();
    // The check compares against the other combos only.
    if (kind == 0)
        d.Rows[index].Field.clear();
    else if (kind == 1)
        d.ColumnField.clear();
    else
        d.Values[index].Field.clear();
    // The new field is passed separately from d, where its own place was emptied above; otherwise
    // it would be compared with itself.
    const QString error = CrosstabChoiceError(d, kind, index, field);
    if (!error.isEmpty()) {
        FContext.Dialogs().MessageDlg(error, TMsgDlgType::mtError, mbOK);
        // A refused field leaves its box empty instead of returning to the former choice.
        SetComboTextQuietly(Sender, QString());
        return;
    }
    if (kind == 2) {
        QComboBox *s = cbSummaryValue[index];
        const QString previous = ComboText(s);
        const QSignalBlocker block(s);
        s->clear();
        if (!field.trimmed().isEmpty()) {
            const int type = FieldType(field);
            const QStringList functions = CrosstabSummaryFunctions(type);
            // The former function stays if the new type has it too. Otherwise a numeric field
            // starts with SUM and other types with MAX: changing from a number with SUM to a type
            // without SUM gives MAX.
            s->addItems(functions);
            s->setCurrentIndex(int(functions.indexOf(functions.contains(previous) ? previous
                                                    : IsNumericFieldType(type) ? QStringLiteral("SUM") : QStringLiteral("MAX"))));
        }
        UpdateValuePage();
    } else if (kind == 1) {
        // A date column starts by quarter, but an interval the user already picked is respected.
        if (IsDateFieldType(FieldType(field)) && cbInterval->currentIndex() < 0)
            cbInterval->setCurrentIndex(int(cbInterval->findText(QStringLiteral("Quarter"))));
        UpdateColumnPage();
    }
}

// Intervals apply to date columns alone, and the year filter only to quarters and months. Controls
// are disabled, not cleared, so returning to a date field brings the earlier choice back.
void TfrmCrosstab::UpdateColumnPage()
{
    const bool date = IsDateFieldType(FieldType(ComboText(cbCol)));
    cbInterval->setEnabled(date);
    lbInterval->setEnabled(date);
    const QString interval = ComboText(cbInterval);
    chkYearSelect->setEnabled(date && (interval == QLatin1String("Quarter") || interval == QLatin1String("Month")));
}

// The three totals are switched together; the rule looks at the whole of Data() and at the field
// types.
void TfrmCrosstab::UpdateValuePage()
{
    const bool apply = CrosstabTotalsApply(Data(), AvailableFields);
    for (QCheckBox *c : {chkIncludeRowSums, chkGrandSummary, chkPageSummary})
        c->setEnabled(apply);
}

// Checks the pages from left to right and stops at the first failure. The page numbers follow the
// order in which the tabs were added.
bool TfrmCrosstab::CloseQuery()
{
    TDialogService &dlg = FContext.Dialogs();
    const auto fail = [&](int Page, const QString &Text, TMsgDlgType Type, QWidget *Focus) {
        pcCrosstab->setCurrentIndex(Page);
        dlg.MessageDlg(Text, Type, mbOK);
        // The table box can be disabled, and a disabled widget cannot take the focus.
        if (Focus->isEnabled())
            Focus->setFocus();
        return false;
    };
    if (ReportName.trimmed().isEmpty())
        return fail(0, QStringLiteral("Please enter report name."), TMsgDlgType::mtWarning, edReportName);
    if (ReportName != FNameAtShowing && FContext.ProjectObjects.Contains(ReportName))
        return fail(0, QLatin1Char('"') + ReportName + QStringLiteral("\" already exists."), TMsgDlgType::mtError, edReportName);
    if (FTableName.isEmpty())
        return fail(0, QStringLiteral("Please select table or view."), TMsgDlgType::mtWarning, edTableName);
    // One row heading in any of the six boxes is enough, whereas a value must stand in the first
    // box, together with its function.
    bool anyRow = false;
    for (QComboBox *c : cbRow)
        anyRow = anyRow || !ComboText(c).isEmpty();
    if (!anyRow)
        return fail(1, QStringLiteral("Please select at least one field for row headings."), TMsgDlgType::mtWarning, cbRow[0]);
    if (ComboText(cbCol).isEmpty())
        return fail(2, QStringLiteral("Please select a field for column headings."), TMsgDlgType::mtWarning, cbCol);
    if (ComboText(cbValue[0]).isEmpty())
        return fail(3, QStringLiteral("Please select a field to summarize."), TMsgDlgType::mtWarning, cbValue[0]);
    if (ComboText(cbSummaryValue[0]).isEmpty())
        return fail(3, QStringLiteral("Please select a summary value."), TMsgDlgType::mtWarning, cbSummaryValue[0]);
    return true;
}

void TfrmCrosstab::done(int Result)
{
    // Returning without the base call keeps the dialog open with its choices; Cancel is never
    // checked.
    if (Result == QDialog::Accepted && !CloseQuery())
        return;
    QDialog::done(Result);
}

// ---- TfrmDashboard ----

TfrmDashboard::TfrmDashboard(TAppContext &Context, TCurrentObjects &Current, TReportsHost *Host, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current), FHost(Host)
{
    setObjectName(QStringLiteral("frmDashboard"));
    setWindowTitle(QStringLiteral("Dashboard"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // Editable, so a text outside the three entries can be typed; CloseQuery asks only that it is
    // not blank.
    cbType->setEditable(true);
    cbType->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal"), QStringLiteral("Custom")});
    gDashboard = new QTableWidget(0, 3, this);
    gDashboard->setObjectName(QStringLiteral("gDashboard"));
    gDashboard->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Width (px)"), QStringLiteral("Height (px)")});
    gDashboard->verticalHeader()->setVisible(false);
    gDashboard->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    form->addWidget(edName, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Type"), this), 1, 0);
    form->addWidget(cbType, 1, 1);
    auto *l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(gDashboard);
    l->addWidget(DialogButtons(this, Host, QStringLiteral("dashboardsetup.htm")));
    resize(560, 420);
    connect(edName, &QLineEdit::textEdited, this, [this](const QString &T) {
        ReportName = T;
        UpdateCaption();
    });
}

bool TfrmDashboard::Execute() { return exec() == QDialog::Accepted; }

void TfrmDashboard::UpdateCaption()
{
    setWindowTitle(ReportName.isEmpty() ? QStringLiteral("Dashboard") : QStringLiteral("Dashboard - ") + ReportName);
}

void TfrmDashboard::showEvent(QShowEvent *Event)
{
    // Filled at the first showing only. A second fill would rebuild the rows and lose what was
    // entered.
    if (!FShown)
        FormShow();
    QDialog::showEvent(Event);
}

// Collects what can be placed on a dashboard and builds the rows. FChoices, FImages and FParts run
// in parallel, and their positions equal the index in each row's combo; an entry added to one must
// be added to all three.
void TfrmDashboard::FormShow()
{
    FShown = true;
    OldReportName = ReportName;
    UpdateCaption();
    edName->setText(ReportName);
    // Entry 0 is the blank one, without image or object; choosing it empties a row.
    FChoices = QStringList{QString()};
    FImages = QList<int>{-1};
    FParts = {{QString(), QString()}};
    KXPDatabase *db = Db(FContext);
    FCurrent.SetBookmark();
    if (db)
        for (int i = 1; i <= db->TableCount(); ++i) {
            const KXPTable *t = db->TableAt(i);
            // Leaves out objects that are not loaded or not marked for generation, and dashboards,
            // so a dashboard is not offered as an item of another.
            if (!IsLoaded(FContext.GeneratorApp.get(), t->TblName()) || t->TblReportType() == QLatin1String("dashboard")
                || !t->TblGen())
                continue;
            // Summary and crosstab reports are offered themselves when they are to be shown. The
            // charts below are offered for each remaining object, whether or not it is such a
            // report.
            if (t->TblShowReport() && (t->TblReportType() == QLatin1String("summary") || t->TblReportType() == QLatin1String("crosstab"))) {
                FChoices << t->TblName();
                FImages << GetReportImageIndex(*t);
                FParts.append({t->TblName(), QString()});
            }
            for (const auto &c : *t->Charts()) {
                FChoices << t->TblName() + QLatin1Char('|') + c->Name();
                FImages << Images::Chart;
                FParts.append({t->TblName(), c->Name()});
            }
        }
    FCurrent.GotoBookmark();
    KXPTable *current = FCurrent.GetCurrentTable();
    QList<TDashboardRow> existing;
    // While a dashboard is being added the current object is not the one being edited, so its
    // items are not taken over.
    if (current && !IsAdd)
        for (int k = 1; k <= current->DashboardItemCount(); ++k) {
            const KXPDashboardItem *item = current->GetDashboardItem(k);
            existing.append({DashboardItemText(item->TableName, item->ChartName), QString::number(item->Width), QString::number(item->Height)});
            // An item that is no longer offered stays a choice of its row, so it is not lost.
            if (!FChoices.contains(existing.last().Item)) {
                FChoices << existing.last().Item;
                FImages << -1;
                FParts.append({item->TableName, item->ChartName});
            }
        }
    // One row for each choice except the blank one, but never fewer than the existing items: five
    // choices give 5 rows, and seven existing items give 7. Without a current object there are no
    // choice rows.
    int rows = current ? int(FChoices.size() - 1) : 0;
    rows = qMax(rows, int(existing.size()));
    // Going through 0 removes the old cell widgets before new ones are set.
    gDashboard->setRowCount(0);
    gDashboard->setRowCount(rows);
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (int r = 0; r < rows; ++r) {
        auto *item = new QComboBox(gDashboard);
        // Each entry with its image: the report's, or the chart image.
        for (int k = 0; k < FChoices.size(); ++k) {
            const int image = FImages.value(k, -1);
            if (image >= 0)
                item->addItem(ImageListIcon(image), FChoices.at(k));
            else
                item->addItem(FChoices.at(k));
        }
        item->setCurrentIndex(0);
        item->installEventFilter(this);
        gDashboard->setCellWidget(r, 0, item);
        for (int c = 1; c <= 2; ++c) {
            auto *e = new QLineEdit(gDashboard);
            // Lets digits only be typed, without sign or decimals. It does not limit their number,
            // which is why CloseQuery looks at the size.
            e->setValidator(new QRegularExpressionValidator(digits, e));
            e->installEventFilter(this);
            gDashboard->setCellWidget(r, c, e);
        }
    }
    // Comes last, because SetRow ignores rows that do not exist and finds an item only in a filled
    // combo.
    for (int k = 0; k < existing.size(); ++k)
        SetRow(k, existing.at(k).Item, existing.at(k).Width, existing.at(k).Height);
}

bool TfrmDashboard::eventFilter(QObject *Watched, QEvent *Event)
{
    // Del clears the item, width or height of a row.
    if (Event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(Event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent *>(Event)->modifiers() == Qt::NoModifier) {
        if (auto *c = qobject_cast<QComboBox *>(Watched)) {
            c->setCurrentIndex(0);
            return true;
        }
        if (auto *e = qobject_cast<QLineEdit *>(Watched)) {
            e->clear();
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

void TfrmDashboard::SetRow(int Index, const QString &Item, const QString &Width, const QString &Height)
{
    if (Index < 0 || Index >= gDashboard->rowCount())
        return;
    auto *c = qobject_cast<QComboBox *>(gDashboard->cellWidget(Index, 0));
    c->setCurrentIndex(qMax(0, int(c->findText(Item))));
    qobject_cast<QLineEdit *>(gDashboard->cellWidget(Index, 1))->setText(Width);
    qobject_cast<QLineEdit *>(gDashboard->cellWidget(Index, 2))->setText(Height);
}

QList<TDashboardRow> TfrmDashboard::Rows() const
{
    QList<TDashboardRow> L;
    for (int r = 0; r < gDashboard->rowCount(); ++r) {
        const auto *item = qobject_cast<QComboBox *>(gDashboard->cellWidget(r, 0));
        // The chosen entry's object and chart as they are, not split again at "|".
        const auto parts = FParts.value(item->currentIndex());
        L.append({item->currentText(), qobject_cast<QLineEdit *>(gDashboard->cellWidget(r, 1))->text(),
                  qobject_cast<QLineEdit *>(gDashboard->cellWidget(r, 2))->text(), parts.first, parts.second});
    }
    return L;
}

bool TfrmDashboard::CloseQuery()
{
    TDialogService &dlg = FContext.Dialogs();
    if (edName->text().trimmed().isEmpty()) {
        dlg.MessageDlg(QStringLiteral("Please enter report name."), TMsgDlgType::mtWarning, mbOK);
        edName->setFocus();
        return false;
    }
    if (ReportName != OldReportName && FContext.ProjectObjects.Contains(ReportName)) {
        dlg.MessageDlg(QLatin1Char('"') + ReportName + QStringLiteral("\" already exists."), TMsgDlgType::mtError, mbOK);
        edName->setFocus();
        return false;
    }
    if (cbType->currentText().trimmed().isEmpty()) {
        dlg.MessageDlg(QStringLiteral("Please select Dashboard type."), TMsgDlgType::mtWarning, mbOK);
        cbType->setFocus();
        return false;
    }
    // A size too big for a whole number is refused rather than stored as 0.
    int column = 0;
    if (const int row = DashboardSizeRefused(Rows(), column); row >= 0) {
        auto *cell = qobject_cast<QLineEdit *>(gDashboard->cellWidget(row, column));
        dlg.ShowError(QStringLiteral("'%1' is not a valid integer value").arg(cell->text().trimmed()));
        gDashboard->setCurrentCell(row, column);
        cell->setFocus();
        return false;
    }
    // Existing items that the rows no longer hold are removed only when the user agrees.
    KXPTable *current = FCurrent.GetCurrentTable();
    if (current && !IsAdd) {
        QStringList kept;
        for (const TDashboardRow &r : Rows())
            if (!r.Item.isEmpty())
                kept << r.Item;
        int removed = 0;
        for (int k = 1; k <= current->DashboardItemCount(); ++k) {
            const KXPDashboardItem *i = current->GetDashboardItem(k);
            const QString text = DashboardItemText(i->TableName, i->ChartName);
            if (kept.contains(text))
                kept.removeOne(text);
            else
                ++removed;
        }
        if (removed > 0
            && dlg.MessageDlg(QStringLiteral("%1 item(s) of the dashboard will be removed. Continue?").arg(removed),
                              TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
            return false;
    }
    return true;
}

void TfrmDashboard::done(int Result)
{
    if (Result == QDialog::Accepted && !CloseQuery())
        return;
    QDialog::done(Result);
}
