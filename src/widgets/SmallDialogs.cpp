/*
 * Builds four small modal dialogs from widgets created in code: a list of tickable items, a
 * properties window with optional SQL and error pages, an editor for page captions, and a grid
 * that pairs target names with source names. Callers fill a dialog, run its Execute, which blocks
 * until the window closes and returns true on acceptance, and then read the answers back from the
 * widgets. The properties window is the exception: it gathers its rows from the current table each
 * time Execute runs. Running check lists also share one file-level pointer, so other code can find
 * the innermost one.
 */
#include "widgets/SmallDialogs.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "genlib/KXP.h"
#include "genlib/KXPGenerate.h"
#include "widgets/DbTree.h"
#include "widgets/ImageList.h"
#include "widgets/PropertyGrid.h"
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Dialog becomes the parent of the box, and accept and reject end its exec(), which is where each
// Execute gets its true or false. Call it after the main widget has been added, since the buttons
// go to the end of Layout.
QDialogButtonBox *OkCancel(QDialog *Dialog, QLayout *Layout)
{
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    Layout->addWidget(box);
    return box;
}

// SQL colouring: keywords bold navy (any letter case), comments green, strings,
// numbers and symbols blue.
class TSqlHighlighter : public QSyntaxHighlighter {
public:
    explicit TSqlHighlighter(QTextDocument *Doc) : QSyntaxHighlighter(Doc) {}

protected:
    void highlightBlock(const QString &Text) override
    {
        // The patterns are static, so they are compiled once and not again for each line of text
        // that is coloured.
        static const QRegularExpression keywords(
            QStringLiteral("\\b(SELECT|FROM|WHERE|AND|OR|NOT|IN|IS|NULL|AS|ON|JOIN|LEFT|RIGHT|INNER|OUTER|FULL|CROSS|"
                           "GROUP|BY|ORDER|HAVING|UNION|ALL|DISTINCT|INSERT|INTO|VALUES|UPDATE|SET|DELETE|CREATE|VIEW|"
                           "TABLE|ALTER|DROP|CASE|WHEN|THEN|ELSE|END|LIKE|BETWEEN|EXISTS|LIMIT|OFFSET|TOP|ASC|DESC|WITH)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression symbols(QStringLiteral("[0-9]+(\\.[0-9]+)?|[=<>!+\\-*/%(),;.]"));
        // A doubled quote counts as part of the string, so 'it''s' is one match. The closing quote
        // is optional, so a string still being typed is coloured to the end of the line.
        static const QRegularExpression strings(QStringLiteral("'([^']|'')*'?"));
        static const QRegularExpression comments(QStringLiteral("--[^\\n]*"));
        QTextCharFormat kw;
        kw.setForeground(QColor(0, 0, 128));
        kw.setFontWeight(QFont::Bold);
        QTextCharFormat blue;
        blue.setForeground(Qt::blue);
        QTextCharFormat green;
        green.setForeground(QColor(0, 128, 0));
        // The four passes run from weakest to strongest, because a later setFormat replaces the
        // format of the same characters. In "-- select 1" the minus signs and the 1 first turn
        // blue and "select" turns navy, then the comment pass makes the whole piece green. Moving
        // the comment pass up would let keywords show through inside comments.
        for (auto it = symbols.globalMatch(Text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), blue);
        }
        for (auto it = keywords.globalMatch(Text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), kw);
        }
        for (auto it = strings.globalMatch(Text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), blue);
        }
        for (auto it = comments.globalMatch(Text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), green);
        }
    }
};

} // namespace

// ---- TfrmCheckList ---------------------------------------------------------------------------

TfrmCheckList::TfrmCheckList(QWidget *Parent) : QDialog(Parent)
{
    setFixedSize(394, 426);
    auto *lay = new QVBoxLayout(this);
    pcList = new QStackedWidget(this);
    ItemList = new QListWidget(pcList);
    ItemList->setObjectName(QStringLiteral("ItemList"));
    ItemList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ItemList2 = new QListWidget(pcList);
    ItemList2->setObjectName(QStringLiteral("ItemList2"));
    pcList->addWidget(ItemList);
    pcList->addWidget(ItemList2);
    pcList->setCurrentWidget(ItemList);
    lay->addWidget(pcList, 1);
    OkCancel(this, lay);
    CheckListPopupMenu = new QMenu(this);
    CheckListPopupMenu->addAction(QStringLiteral("&Select All"), this, &TfrmCheckList::SelectAll)->setObjectName(QStringLiteral("miSelectAll"));
    CheckListPopupMenu->addAction(QStringLiteral("&Unselect All"), this, &TfrmCheckList::UnselectAll)->setObjectName(QStringLiteral("miUnselectAll"));
    ItemList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ItemList, &QWidget::customContextMenuRequested, this, [this](const QPoint &P) {
        // An item view reports the click position in the coordinates of its viewport, so the
        // viewport does the mapping to the screen.
        CheckListPopupMenu->popup(ItemList->viewport()->mapToGlobal(P));
    });
}

namespace {
// The check list whose Execute is running, the innermost one when they are nested, and null when
// none is.
TfrmCheckList *OpenCheckList = nullptr;
}

TfrmCheckList::~TfrmCheckList()
{
    // Keeps Current() from handing out a pointer to a destroyed dialog.
    if (OpenCheckList == this)
        OpenCheckList = nullptr;
}

TfrmCheckList *TfrmCheckList::Current()
{
    return OpenCheckList;
}

bool TfrmCheckList::Execute()
{
    // The previous pointer is kept and put back, so nesting works: when list A opens list B,
    // Current() gives B, then A again once B closes, and null after A closes.
    TfrmCheckList *outer = OpenCheckList;
    OpenCheckList = this;
    const bool ok = exec() == QDialog::Accepted;
    OpenCheckList = outer;
    return ok;
}

void TfrmCheckList::ShowPlainList()
{
    // AddItem, CheckedItems and the two select commands go on using ItemList, so rows for this
    // page have to be put into ItemList2 directly.
    pcList->setCurrentWidget(ItemList2);
}

void TfrmCheckList::AddItem(const QString &Text, bool Checked, bool Enabled, const QIcon &Icon)
{
    auto *item = new QListWidgetItem(Icon, Text, ItemList);
    item->setSizeHint(QSize(item->sizeHint().width(), 17));
    // These flags replace the default ones. Without ItemIsEnabled the user cannot change the tick,
    // but the state set below still shows and still counts in CheckedItems.
    Qt::ItemFlags f = Qt::ItemIsUserCheckable | Qt::ItemIsSelectable;
    if (Enabled)
        f |= Qt::ItemIsEnabled;
    item->setFlags(f);
    item->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

QStringList TfrmCheckList::CheckedItems() const
{
    // Returns captions in row order, so two ticked rows with the same text appear twice and cannot
    // be told apart.
    QStringList out;
    for (int i = 0; i < ItemList->count(); ++i)
        if (ItemList->item(i)->checkState() == Qt::Checked)
            out << ItemList->item(i)->text();
    return out;
}

void TfrmCheckList::SelectAll()
{
    // setCheckState does not look at the item flags, so disabled rows are ticked as well.
    for (int i = 0; i < ItemList->count(); ++i)
        ItemList->item(i)->setCheckState(Qt::Checked);
}

void TfrmCheckList::UnselectAll()
{
    for (int i = 0; i < ItemList->count(); ++i)
        ItemList->item(i)->setCheckState(Qt::Unchecked);
}

// ---- TfrmProperties ---------------------------------------------------------------------------

TfrmProperties::TfrmProperties(TAppContext &Context, QWidget *Parent) : QDialog(Parent), FContext(Context)
{
    setWindowTitle(QStringLiteral("Properties"));
    resize(520, 420);
    auto *lay = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    vgVariables = new TPropertyGrid(this);
    vgVariables->setObjectName(QStringLiteral("vgVariables"));
    vgVariables->SetHeaderWidth(223);
    QList<QIcon> icons;
    // Icons are added in number order from 0, so a position in this list equals the image number
    // that Prepare passes to SetImageIndex.
    for (int i = 0; i <= Images::CustomField; ++i)
        icons << ImageListIcon(i);
    vgVariables->SetImages(icons);
    mmSQL = new QPlainTextEdit(this);
    mmSQL->setObjectName(QStringLiteral("mmSQL"));
    mmSQL->setReadOnly(true);
    mmSQL->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The document owns the highlighter and deletes it, so no pointer is kept.
    new TSqlHighlighter(mmSQL->document());
    mmError = new QPlainTextEdit(this);
    mmError->setObjectName(QStringLiteral("mmError"));
    mmError->setReadOnly(true);
    mmError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mmSQL->setFont(mono);
    mmError->setFont(mono);
    // Until Prepare puts them into tabs, these three are plain children of the dialog outside its
    // layout and would be drawn over its other content.
    vgVariables->hide();
    mmSQL->hide();
    mmError->hide();
    lay->addWidget(Pages, 1);
    auto *box = new QDialogButtonBox(this);
    btnClose = box->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(box);
}

void TfrmProperties::Prepare()
{
    // clear() takes the pages out of the tabs without deleting them, which is what allows the same
    // three widgets to be added again on each run.
    Pages->clear();
    vgVariables->ClearRows();
    KXPTable *table = TCurrentObjects(FContext).GetCurrentTable();
    // With no current table the dialog still opens, but without tabs.
    if (!table)
        return;
    const TObjectNodeInfo info = ObjectNodeInfo(*table);
    setWindowTitle(QStringLiteral("Properties - ") + table->TblName());
    TPropRow *first = vgVariables->AddRow(QString(), table->TblName(), TPropEditor::Text);
    vgVariables->SetValue(first, TableVar(*table));
    vgVariables->SetReadOnly(first, true);
    vgVariables->SetImageIndex(first, info.Image);
    KXPFields *fields = table->Fields();
    // Fields are numbered from 1, so the loop includes Count(): three fields are read as 1, 2 and
    // 3.
    for (int i = 1; i <= fields->Count(); ++i) {
        const KXPField *f = fields->ItemAt(i);
        TPropRow *row = vgVariables->AddRow(QString(), f->FldName(), TPropEditor::Text);
        vgVariables->SetValue(row, FieldVar(*f));
        vgVariables->SetReadOnly(row, true);
        vgVariables->SetImageIndex(row, Images::Field);
    }
    Pages->addTab(vgVariables, QStringLiteral("Variables"));
    mmSQL->setPlainText(SQL);
    mmError->setPlainText(Error);
    if (!SQL.isEmpty())
        Pages->addTab(mmSQL, QStringLiteral("SQL"));
    if (!Error.isEmpty())
        Pages->addTab(mmError, QStringLiteral("Error"));
    // A page without text is not shown at all.
    for (QWidget *page : {static_cast<QWidget *>(mmSQL), static_cast<QWidget *>(mmError)})
        if (Pages->indexOf(page) < 0) {
            // A page removed by clear() remains a child of the tab widget's inner stack, so it is
            // handed back to the dialog before being hidden.
            page->setParent(this);
            page->hide();
        }
    btnClose->setVisible(table->TblType() != QLatin1String("REPORT"));
    Pages->setCurrentIndex(0);
}

bool TfrmProperties::Execute()
{
    // The pages are built here, so SQL and Error must be set before the call.
    Prepare();
    return exec() == QDialog::Accepted;
}

// ---- TfrmMultiPage ---------------------------------------------------------------------------

namespace {
// Cells of a column that shows but never edits.
class TReadOnlyColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // An editable flag on a tree item covers its whole row, so the column is locked by giving the
    // view no editor to open.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
};

// The labels of all pages are kept in one text joined by "|", so a label cannot hold one: it
// would come back as two pages and push every later label one page on.
class TPageLabelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *Parent, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
        // The line edit owns the validator and refuses input that would bring in a "|". Captions
        // passed to AddPage do not go through this check.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|]*")), line));
        return editor;
    }
};
} // namespace

TfrmMultiPage::TfrmMultiPage(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Multi-Page"));
    setFixedSize(420, 320);
    auto *lay = new QVBoxLayout(this);
    tlCaption = new QTreeWidget(this);
    tlCaption->setObjectName(QStringLiteral("tlCaption"));
    tlCaption->setRootIsDecorated(false);
    tlCaption->setHeaderLabels({QStringLiteral("Page"), QStringLiteral("Caption")});
    tlCaption->header()->setSectionResizeMode(QHeaderView::Stretch);
    tlCaption->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // "Page" is read-only; only the captions are edited.
    tlCaption->setItemDelegateForColumn(0, new TReadOnlyColumnDelegate(tlCaption));
    tlCaption->setItemDelegateForColumn(1, new TPageLabelDelegate(tlCaption));
    lay->addWidget(tlCaption, 1);
    OkCancel(this, lay);
}

bool TfrmMultiPage::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmMultiPage::AddPage(const QString &Page, const QString &Caption)
{
    auto *item = new QTreeWidgetItem(tlCaption, {Page, Caption});
    // Tree items are not editable by default. The flag opens both columns, and the delegate of
    // column 0 keeps the page name fixed.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

QString TfrmMultiPage::Caption(int Row) const
{
    // Rows count from 0 in the order of the AddPage calls. A row out of range gives a null item
    // and so an empty text, the same result as an empty caption.
    const QTreeWidgetItem *item = tlCaption->topLevelItem(Row);
    return item ? item->text(1) : QString();
}

// ---- TfrmAutoFill ---------------------------------------------------------------------------

TfrmAutoFill::TfrmAutoFill(QWidget *Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Select Fields to Auto-Fill"));
    resize(480, 340);
    auto *lay = new QVBoxLayout(this);
    tlAutoFill = new TPropertyGrid(this);
    tlAutoFill->setObjectName(QStringLiteral("tlAutoFill"));
    tlAutoFill->setHeaderHidden(false);
    tlAutoFill->setRootIsDecorated(false);
    tlAutoFill->SetHeaderWidth(220);
    lay->addWidget(tlAutoFill, 1);
    OkCancel(this, lay);
}

bool TfrmAutoFill::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmAutoFill::SetColumnCaptions(const QString &Target, const QString &Source)
{
    tlAutoFill->Model()->SetHeaderCaptions(Target, Source);
}

void TfrmAutoFill::SetSourceItems(const QStringList &Items)
{
    // The list is kept for rows added later and also given to the rows already there, so this may
    // be called before or after AddTarget.
    FSourceItems = Items;
    for (TPropRow *r : tlAutoFill->EditorRows())
        tlAutoFill->SetItems(r, Items);
}

void TfrmAutoFill::AddTarget(const QString &Target, const QString &Source)
{
    // Target is passed twice, as the row's name and as its caption; Source() later finds the row
    // by that name.
    TPropRow *r = tlAutoFill->AddRow(Target, Target, TPropEditor::Combo);
    r->Items = FSourceItems;
    tlAutoFill->SetValue(r, Source);
}

QString TfrmAutoFill::Source(const QString &Target) const
{
    // Field names are told apart by letter case ("Name" and "name" may both be columns),
    // unlike the grid's own row look-up.
    for (const TPropRow *r : tlAutoFill->EditorRows())
        if (r->Name == Target)
            return r->Text();
    return QString();
}
