/*
 * Runs a modal dialog in which a filter expression is typed, or put together by dragging field
 * names from a tree into a text box. The text box leaves the choice of drags to its AcceptDrag and
 * DropField callbacks, which the form sets in its constructor. A drop is turned into a character
 * index, and quoted text is inserted there. The table name must be set before the tree is filled,
 * which happens on an explicit call or at the first show. The result is read from mmWhere after
 * Execute returns true.
 */
#include "designer/SQLBuilderForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DbTypes.h"
#include "core/MainDatabase.h"
#include "core/Quoting.h"
#include "designer/FieldsGridRules.h"
#include "genlib/KXP.h"
#include "widgets/FormPlacement.h"
#include "widgets/ImageList.h"
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString PlacementKey = QStringLiteral("FilterEditorForm");
}

// ---- text box ------------------------------------------------------------------

void TFilterTextEdit::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // An ignored key event passes on to the parent widgets, so the dialog receives Enter.
        Event->ignore(); // the dialog's default button
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TFilterTextEdit::dragEnterEvent(QDragEnterEvent *Event)
{
    // With no callback set, the box refuses drags altogether.
    if (AcceptDrag && AcceptDrag(Event)) {
        setFocus();
        Event->acceptProposedAction();
    } else {
        Event->ignore();
    }
}

void TFilterTextEdit::dragMoveEvent(QDragMoveEvent *Event)
{
    if (!AcceptDrag || !AcceptDrag(Event)) {
        Event->ignore();
        return;
    }
    // The caret follows the character under the pointer.
    setTextCursor(cursorForPosition(Event->position().toPoint()));
    Event->acceptProposedAction();
}

void TFilterTextEdit::dropEvent(QDropEvent *Event)
{
    if (!AcceptDrag || !AcceptDrag(Event)) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    // The base class handler is not called, so the tree's own drag data is never inserted; the
    // text comes from DropField alone.
    if (DropField)
        DropField(Event);
}

void TFilterTextEdit::insertFromMimeData(const QMimeData *Source)
{
    // Pasted text stays on one line.
    QString text = Source->text();
    // The pair goes first so that a Windows line break gives one space; replacing the single
    // characters first would turn "a\r\nb" into "a", two spaces and "b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    insertPlainText(text);
}

// ---- form ----------------------------------------------------------------------

TSQLBuilderForm::TSQLBuilderForm(TAppContext &Context, TCurrentObjects &Current, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current)
{
    setObjectName(QStringLiteral("SQLBuilderForm"));
    setWindowTitle(QStringLiteral("Filter Editor"));
    setMinimumSize(400, 300);
    resize(640, 360);

    tlWhereFlds = new QTreeWidget(this);
    tlWhereFlds->setObjectName(QStringLiteral("tlWhereFlds"));
    tlWhereFlds->setHeaderHidden(true);
    tlWhereFlds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tlWhereFlds->setDragEnabled(true);
    tlWhereFlds->setDragDropMode(QAbstractItemView::DragOnly);

    lbNote = new QLabel(QStringLiteral("Filter must be a valid DOUBLE QUOTED STRING that can be concatenated into a SQL string\r\n")
                            + QStringLiteral("e.g. \"State = 'CA'\""),
                        this);
    lbNote->setObjectName(QStringLiteral("lbNote"));
    lbNote->setWordWrap(true);

    mmWhere = new TFilterTextEdit(this);
    mmWhere->setObjectName(QStringLiteral("mmWhere"));
    mmWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmWhere->setAcceptDrops(true);
    mmWhere->AcceptDrag = [this](QDropEvent *E) { return E->source() == tlWhereFlds; };
    mmWhere->DropField = [this](QDropEvent *E) {
        // The dropped field is the tree's current item, not something read from the drag data.
        DropFieldAt(tlWhereFlds->currentItem(), CharPosInMemo(E->position().toPoint()));
    };

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(lbNote);
    rl->addWidget(mmWhere, 1);
    auto *split = new QSplitter(this);
    split->addWidget(tlWhereFlds);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 440});

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addWidget(split, 1);
    l->addWidget(buttons);
    LoadFormPlacement(this, PlacementKey, FContext.Settings());
}

TSQLBuilderForm::~TSQLBuilderForm() = default;

void TSQLBuilderForm::done(int Result)
{
    // QDialog's accept and reject both end in done, so the placement is saved on OK and on Cancel
    // alike.
    SaveFormPlacement(this, PlacementKey, FContext.Settings());
    QDialog::done(Result);
}

bool TSQLBuilderForm::Execute()
{
    return exec() == QDialog::Accepted;
}

void TSQLBuilderForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    // A caller may have filled the tree before showing the form; the flag keeps that from being
    // done twice.
    if (!FFilled)
        FillFields();
    mmWhere->setFocus();
}

void TSQLBuilderForm::FillFields()
{
    // Set before the lookups, so a table that is not found leaves the tree empty and is not looked
    // up again at show.
    FFilled = true;
    FContext.ProjectObjects.Sort();
    if (!FContext.ProjectObjects.Contains(FTableName))
        return;
    KXP *app = FContext.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    KXPTable *t = db ? db->Table(FTableName) : nullptr;
    if (!t)
        return;
    TBookmarkGuard bookmark(FCurrent);
    tlWhereFlds->clear();
    auto *root = new QTreeWidgetItem(tlWhereFlds, {FTableName});
    if (t->TblType() == QLatin1String("TABLE"))
        root->setIcon(0, ImageListIcon(20));
    else if (t->TblType() == QLatin1String("VIEW"))
        root->setIcon(0, ImageListIcon(27));
    // The root is the table itself, not a field; DropFieldAt turns it down as well, because it has
    // no parent.
    root->setFlags(root->flags() & ~Qt::ItemIsDragEnabled);
    KXPFields *fields = t->Fields();
    // Fields are numbered from 1 to Count inclusive.
    for (int i = 1; i <= fields->Count(); ++i) {
        const KXPField *f = fields->ItemAt(i);
        if (!f || !f->FldSupported())
            continue;
        auto *node = new QTreeWidgetItem(root, {f->FldName()});
        node->setIcon(0, ImageListIcon(8));
    }
    root->setExpanded(true);
}

int TSQLBuilderForm::CharPosInMemo(const QPoint &Pos) const
{
    return mmWhere->cursorForPosition(Pos).position() & 0xFFFF;
}

void TSQLBuilderForm::DropFieldAt(const QTreeWidgetItem *Node, int Position)
{
    if (!Node || !Node->parent())
        return;
    KXP *app = FContext.GeneratorApp.get();
    QString start, end;
    GetSQLQuote(app, start, end);
    const QString language = app && app->Project() ? app->Project()->CodeLanguage() : QString();
    const QString text = FieldsGridRules::FilterInsertText(Node->text(0), start, end, Position == 0, language);
    QTextCursor c = mmWhere->textCursor();
    // A drop within the selection, both ends included, replaces it; elsewhere the selection is
    // dropped and the text goes in at Position. With 5 to 9 selected, 7 replaces those characters
    // and 12 inserts at 12.
    if (!c.hasSelection() || Position < c.selectionStart() || Position > c.selectionEnd()) {
        c.clearSelection();
        // characterCount includes the closing paragraph mark, so the last valid position is one
        // less: "abc" counts 4 and allows 0 to 3, and an empty text allows just 0.
        c.setPosition(qBound(0, Position, int(mmWhere->document()->characterCount()) - 1));
    }
    c.insertText(text);
    // textCursor returned a copy, so the caret moves past the new text only when the copy is set
    // back.
    mmWhere->setTextCursor(c);
}
