/*
 * Lets the user adjust table and field names of SQL templates and then gives out the finished
 * statements. Callers register template ids with AddStatement, run the dialog with Execute, and
 * afterwards ask for SQL or names by the index AddStatement returned. The tree is the only place
 * the edited names live: Execute fills it from the template file, and the getters read it back.
 * Names are checked before the dialog may close with OK and get their case folded after that, so
 * the order of these steps matters.
 */
#include "database/CreateTableForm.h"
#include "core/DialogService.h"
#include <QAbstractItemDelegate>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Only a name is edited: an edit begun on the row's description (a click, a key)
// opens the row's name, so nothing typed lands in the read-only column.
class TNamesTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    // Opens the row's name, unless an edit is open already: the list opens the
    // row it moves to by itself, and asked once more it only complains.
    void EditName(QTreeWidgetItem *Item)
    {
        // state() is a protected member of the view, so this test has to sit in a subclass.
        if (state() != EditingState)
            editItem(Item, TfrmCreateTable::columnName);
    }

protected:
    bool edit(const QModelIndex &Index, EditTrigger Trigger, QEvent *Event) override
    {
        // The sibling has the same row and parent, so the edit moves sideways to the name and
        // never to another table or field.
        if (Index.isValid() && Index.column() != TfrmCreateTable::columnName)
            return QTreeWidget::edit(Index.siblingAtColumn(TfrmCreateTable::columnName), Trigger, Event);
        return QTreeWidget::edit(Index, Trigger, Event);
    }
};

} // namespace

TfrmCreateTable::TfrmCreateTable(const QString &AppFolder, const TSqlFillContext &Fill, QWidget *Parent)
    : QDialog(Parent), FAppFolder(AppFolder), FFill(Fill)
{
    setObjectName(QStringLiteral("frmCreateTable"));
    setWindowTitle(QStringLiteral("Create Table"));
    // No separator is put in between, so the folder has to end with one.
    XmlFile = FAppFolder + QStringLiteral("src/sql.xml");
    auto *layout = new QVBoxLayout(this);
    lbInfo = new QLabel(QStringLiteral("Change the table/field names below if necessary, then click OK to create the table(s). "));
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);
    layout->addWidget(lbInfo);
    tlNames = new TNamesTree;
    tlNames->setObjectName(QStringLiteral("tlNames"));
    tlNames->setColumnCount(4);
    tlNames->setHeaderLabels({QStringLiteral("Table/Field"), QStringLiteral("Table/Field name"), QString(), QString()});
    // The hidden columns carry the template's id and SQL text along with each row; StatementOf and
    // GetName read them back.
    tlNames->setColumnHidden(columnID, true);
    tlNames->setColumnHidden(columnData, true);
    // These triggers include the change of the current row, so the list may open an editor by
    // itself; EditName allows for that.
    tlNames->setEditTriggers(QAbstractItemView::AllEditTriggers);
    layout->addWidget(tlNames);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 420);
    // The focused row's name opens for editing; Tab or Enter in it goes to the next row.
    // Tab is moved on by the list itself (one row down, in display order); Enter is
    // moved on here.
    connect(tlNames, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Item) {
        // Delayed until control is back in the event loop, when the list has finished moving. The
        // row may have changed by then, so EditRow compares the pointer with the current row
        // before using it.
        if (Item)
            QTimer::singleShot(0, this, [this, Item] { EditRow(Item); });
    });
    connect(tlNames->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint Hint) {
                // The standard delegate sends this hint for Enter; Tab and Escape come with other
                // hints. The move waits for the event loop because the editor is still being
                // closed here.
                if (Hint == QAbstractItemDelegate::SubmitModelCache)
                    QTimer::singleShot(0, this, [this] { WMNameEdited(); });
            });
}

// The returned index, 0 for the first id, is what GetSQL and GetName expect. It belongs to the id
// and not to a row of the tree.
int TfrmCreateTable::AddStatement(const QString &Id)
{
    Statements.append(Id);
    return int(Statements.size()) - 1;
}

// False when the template file can't be loaded, which is shown to the user, or when the dialog is
// cancelled. Only on true have the names been checked and folded.
bool TfrmCreateTable::Execute()
{
    QString error;
    if (!Sql.Load(XmlFile, error)) {
        TDialogService::Instance().ShowError(error);
        return false;
    }
    FLoaded = true;
    tlNames->clear();
    for (const QString &id : Statements) {
        TSqlTemplateStatement s;
        // An id without a template gets no row, so rows and indexes can drift apart: with the
        // second of three ids lacking, index 2 is the tree's row 1.
        if (!Sql.Statement(id, s))
            continue;
        auto *top = new QTreeWidgetItem(tlNames, {s.Desc, s.Name, s.Id, s.Sql});
        // The id that was asked for is kept apart from the template's own s.Id, because Row
        // searches by it.
        top->setData(columnTableField, Qt::UserRole, id);
        // Tree items aren't editable by default; without this flag no editor would open.
        top->setFlags(top->flags() | Qt::ItemIsEditable);
        for (const TSqlTemplateField &f : s.Fields) {
            auto *child = new QTreeWidgetItem(top, {f.Desc, f.Name, f.Id});
            child->setFlags(child->flags() | Qt::ItemIsEditable);
        }
    }
    tlNames->expandAll();
    tlNames->resizeColumnToContents(columnTableField);
    // Sets off the first EditRow. Its timer fires only in exec's event loop, when the dialog is
    // already visible.
    if (QTreeWidgetItem *first = tlNames->topLevelItem(0))
        tlNames->setCurrentItem(first, columnName);
    if (exec() != QDialog::Accepted)
        return false;
    // Comes after acceptance, so the getters see the folded names.
    ChangeCase();
    return true;
}

void TfrmCreateTable::EditRow(QTreeWidgetItem *Item)
{
    // Skips a request that is out of date: the user has moved on, or the dialog isn't shown.
    if (Item && Item == tlNames->currentItem() && isVisible())
        static_cast<TNamesTree *>(tlNames)->EditName(Item);
}

void TfrmCreateTable::WMNameEdited()
{
    QTreeWidgetItem *cur = tlNames->currentItem();
    if (!cur)
        return;
    // Goes down in display order, from a table into its fields and then on to the next table.
    // Below the last row there is nothing, and the current row stays.
    if (QTreeWidgetItem *next = tlNames->itemBelow(cur))
        tlNames->setCurrentItem(next, columnName);
}

QTreeWidgetItem *TfrmCreateTable::Row(int Index) const
{
    // Rows are found by their statement's id, so a statement the file lacks
    // never hands back another statement's row.
    if (Index < 0 || Index >= Statements.size())
        return nullptr;
    for (int i = 0; i < tlNames->topLevelItemCount(); ++i)
        if (tlNames->topLevelItem(i)->data(columnTableField, Qt::UserRole).toString() == Statements.at(Index))
            return tlNames->topLevelItem(i);
    return nullptr;
}

// Rebuilds a template statement from a row and its children, with the names as edited. Names are
// trimmed here because the tree keeps them as typed.
TSqlTemplateStatement TfrmCreateTable::StatementOf(const QTreeWidgetItem *Top) const
{
    TSqlTemplateStatement s;
    s.StatementId = Top->data(columnTableField, Qt::UserRole).toString();
    s.Desc = Top->text(columnTableField);
    s.Name = Top->text(columnName).trimmed();
    s.Id = Top->text(columnID);
    s.Sql = Top->text(columnData);
    for (int i = 0; i < Top->childCount(); ++i) {
        const QTreeWidgetItem *c = Top->child(i);
        s.Fields.append({c->text(columnTableField), c->text(columnName).trimmed(), c->text(columnID)});
    }
    return s;
}

// A non-empty InputSQL takes the place of the template's own text but is filled with the same
// row's names. The result is empty when the index has no row.
QString TfrmCreateTable::GetSQL(int Index, const QString &InputSQL) const
{
    const QTreeWidgetItem *top = Row(Index);
    if (!top)
        return QString();
    const TSqlTemplateStatement s = StatementOf(top);
    return FillSqlTemplate(InputSQL.isEmpty() ? s.Sql : InputSQL, s, Sql, FFill);
}

QString TfrmCreateTable::GetName(int Index) const
{
    const QTreeWidgetItem *top = Row(Index);
    return top ? top->text(columnName).trimmed() : QString();
}

// Looks for the field by its template id in the hidden column, so renaming it doesn't matter.
// Empty when the statement or the field isn't there.
QString TfrmCreateTable::GetName(int Index, const QString &Id) const
{
    const QTreeWidgetItem *top = Row(Index);
    if (!top)
        return QString();
    for (int i = 0; i < top->childCount(); ++i)
        if (top->child(i)->text(columnID) == Id)
            return top->child(i)->text(columnName).trimmed();
    return QString();
}

void TfrmCreateTable::ChangeCase()
{
    // The iterator visits tables and fields alike, so both follow the same case rule for the
    // database type.
    for (QTreeWidgetItemIterator it(tlNames); *it; ++it)
        (*it)->setText(columnName, FoldSqlName((*it)->text(columnName), FFill.Type));
}

// Reports one problem at a time and opens the row concerned. An empty name anywhere comes before
// names with spaces, and among the latter a table comes before a field. Names are trimmed first,
// so " Users " passes while "My Users" doesn't.
bool TfrmCreateTable::CheckNames()
{
    QTreeWidgetItem *empty = nullptr;
    QTreeWidgetItem *blankTable = nullptr;
    QTreeWidgetItem *blankField = nullptr;
    for (int i = 0; i < tlNames->topLevelItemCount(); ++i) {
        QTreeWidgetItem *top = tlNames->topLevelItem(i);
        const QString name = top->text(columnName).trimmed();
        if (name.isEmpty() && !empty)
            empty = top;
        if (name.contains(QLatin1Char(' ')) && !blankTable)
            blankTable = top;
        QTreeWidgetItem *fieldHere = nullptr;
        for (int j = 0; j < top->childCount(); ++j) {
            const QString f = top->child(j)->text(columnName).trimmed();
            if (f.isEmpty() && !empty)
                empty = top->child(j);
            if (f.contains(QLatin1Char(' ')) && !fieldHere)
                fieldHere = top->child(j);
        }
        if (fieldHere)
            blankField = fieldHere;   // the last table with such a field
    }
    QTreeWidgetItem *focus = nullptr;
    if (empty) {
        TDialogService::Instance().MessageDlg(QStringLiteral("Table/Field names must not be empty."), TMsgDlgType::mtWarning, mbOK);
        focus = empty;
    } else if (blankTable || blankField) {
        TDialogService::Instance().MessageDlg(QStringLiteral("Table/Field names should not contain spaces."),
                                              TMsgDlgType::mtWarning, mbOK);
        focus = blankTable ? blankTable : blankField;
    }
    if (!focus)
        return true;
    tlNames->setCurrentItem(focus, columnName);
    // Needed when the row was current already: the line above then changes nothing and opens no
    // editor.
    static_cast<TNamesTree *>(tlNames)->EditName(focus);
    return false;
}

// OK and Cancel both end here. Returning without the base call keeps the dialog open with the
// edits in place; Cancel skips the check.
void TfrmCreateTable::done(int Result)
{
    if (Result == QDialog::Accepted && !CheckNames())
        return;
    QDialog::done(Result);
}
