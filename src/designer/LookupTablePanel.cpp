/*
 * Shows and edits the lookup settings of the current field in a property grid, with a toolbar
 * button for its child lookup fields. Loading copies the field's settings into the rows while
 * FLoading is raised; a user's change goes the other way through one handler that picks the setter
 * by row name. Focusing a row rebuilds its drop-down list from the tables chosen at that time. Row
 * buttons lead to dialogs, some of them run by the host, and their results go to the field or to
 * the lookup table. Rows are found by name, so a renamed row must be renamed in all these paths.
 */
#include "designer/LookupTablePanel.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/ShowAgain.h"
#include "core/Utils.h"
#include "designer/ChildFieldForm.h"
#include "designer/TagRules.h"
#include "designer/LookupRules.h"
#include "genlib/KXP.h"
#include "widgets/PropertyGrid.h"
#include "widgets/SmallDialogs.h"
#include <QAction>
#include <QListWidget>
#include <QToolBar>
#include <QVBoxLayout>

using namespace LookupRules;

namespace {
// Check rows hold these texts as their values. ApplyLookupOption compares with True exactly, so
// the spelling and letter case matter.
const QString True = QStringLiteral("True");
const QString False = QStringLiteral("False");
QString BoolText(bool B) { return B ? True : False; }
}

TLookupTablePanel::TLookupTablePanel(TAppContext &Context, TCurrentObjects &Current, TLookupTableHost &Host,
                                     QWidget *Site, QObject *Parent)
    : QObject(Parent), FContext(Context), FCurrent(Current), FHost(Host)
{
    // A vertical layout already on the site is reused and the toolbar and grid go below what it
    // holds; margins and spacing are set just for a layout created here.
    auto *lay = qobject_cast<QVBoxLayout *>(Site->layout());
    if (!lay) {
        lay = new QVBoxLayout(Site);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
    }
    dxBarDockCtrlLookupTable = new QToolBar(Site);
    dxBarDockCtrlLookupTable->setObjectName(QStringLiteral("dxBarDockCtrlLookupTable"));
    dxBarBtnLookupAdvanced = dxBarDockCtrlLookupTable->addAction(QStringLiteral("Child lookup fields..."));
    dxBarBtnLookupAdvanced->setObjectName(QStringLiteral("dxBarBtnLookupAdvanced"));
    // The button stays off until UpdateChildLookupButton finds a field with a complete lookup
    // setup.
    dxBarBtnLookupAdvanced->setEnabled(false);
    connect(dxBarBtnLookupAdvanced, &QAction::triggered, this, &TLookupTablePanel::dxBarBtnLookupAdvancedClick);
    lay->addWidget(dxBarDockCtrlLookupTable);

    vgLookupTable = new TPropertyGrid(Site);
    vgLookupTable->setObjectName(QStringLiteral("vgLookupTable"));
    lay->addWidget(vgLookupTable, 1);
    TPropertyGrid *g = vgLookupTable;
    g->AddRow(QStringLiteral("vgrLinkTableName"), QStringLiteral("Table name"), TPropEditor::Combo);
    g->AddRow(QStringLiteral("vgrLinkFld"), QStringLiteral("Link field"), TPropEditor::Combo);
    TPropRow *disp = g->AddCategory(QStringLiteral("vgrDisplayFields"), QStringLiteral("Display Fields"));
    // Each display field's button opens its translations.
    for (int n = 1; n <= 4; ++n)
        g->AddRow(QStringLiteral("vgrLinkDispFld%1").arg(n), QStringLiteral("Display field #%1").arg(n), TPropEditor::Combo, disp)
            ->ListButton = true;
    for (int n = 1; n <= 4; ++n) {
        TPropRow *cat = g->AddCategory(QStringLiteral("vgrParentFilterFld%1").arg(n), QStringLiteral("Parent/Filter #%1").arg(n));
        g->AddRow(QStringLiteral("vgrParentTbl%1").arg(n), QStringLiteral("Parent table"), TPropEditor::Combo, cat);
        g->AddRow(QStringLiteral("vgrParentFld%1").arg(n), QStringLiteral("Parent field"), TPropEditor::Combo, cat);
        TPropRow *filter = g->AddRow(QStringLiteral("vgrFilterFld%1").arg(n), QStringLiteral("Filter field"), TPropEditor::Combo, cat);
        if (n == 1)
            filter->Hint = QStringLiteral("Works with onChange event of other table bound selection list to filter options");
    }
    g->AddRow(QStringLiteral("vgrLinkOrderFld"), QStringLiteral("Order by"), TPropEditor::Combo);
    TPropRow *type = g->AddRow(QStringLiteral("vgrLinkOrderType"), QStringLiteral("ASC/DESC"), TPropEditor::Combo);
    // The empty first item lets the user take the order type back to none.
    type->Items = {QString(), QStringLiteral("ASC"), QStringLiteral("DESC")};
    g->AddRow(QStringLiteral("vgrLinkFilter"), QStringLiteral("Filter"), TPropEditor::Button);
    g->AddRow(QStringLiteral("vgrLinkDistinct"), QStringLiteral("Distinct"), TPropEditor::Check);
    // "Auto fill" and "Allow add": a check box each, with the button of the row's dialog beside it.
    for (const auto &[name, caption] : {std::pair{"vgrAutoFill", "Auto fill"}, std::pair{"vgrAllowAdd", "Allow add"}})
        g->AddRow(QString::fromLatin1(name), QString::fromLatin1(caption), TPropEditor::Check)->ListButton = true;
    g->AddRow(QStringLiteral("vgrAllowSort"), QStringLiteral("Allow sort/search"), TPropEditor::Check);
    g->AddRow(QStringLiteral("vgrAllowSearch"), QStringLiteral("Text input for search"), TPropEditor::Check);
    g->expandAll();
    // Runs after expandAll, which would open these categories again. From then on
    // LoadLookupTablePanel decides for each field which of them are open.
    for (int n = 2; n <= 4; ++n)
        g->setExpanded(g->Model()->IndexOf(R(QStringLiteral("vgrParentFilterFld%1").arg(n))), false);

    // Connected once all rows exist, so that adding and filling them here cannot reach handlers
    // that look up other rows by name.
    connect(g, &TPropertyGrid::ValueChanged, this, &TLookupTablePanel::vgLookupTableEditValueChanged);
    connect(g, &TPropertyGrid::FocusedRowChanged, this, &TLookupTablePanel::vgLookupTableItemChanged);
    connect(g, &TPropertyGrid::ButtonClicked, this, &TLookupTablePanel::RowButtonClicked);
}

KXPField *TLookupTablePanel::Field() const { return FCurrent.GetCurrentField(); }
KXPTable *TLookupTablePanel::Table() const { return FCurrent.GetCurrentTable(); }
TPropRow *TLookupTablePanel::R(const QString &Name) const { return vgLookupTable->Row(Name); }

// Gives null when there is no generator application, no database or an empty name, so callers test
// one pointer instead of each of these cases.
KXPTable *TLookupTablePanel::LookupTable(const QString &Name) const
{
    const KXP *app = FContext.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    return db && !Name.isEmpty() ? db->Table(Name) : nullptr;
}

void TLookupTablePanel::Set(const char *Name, const QVariant &Value)
{
    vgLookupTable->SetValue(R(QString::fromLatin1(Name)), Value);
}

bool TLookupTablePanel::Run(QDialog &Dialog)
{
    // A RunDialog callback takes the place of the modal loop, and its result counts as the user's
    // OK or Cancel. The dialogs opened by this class itself go through here, so they can be
    // answered without a user.
    if (RunDialog)
        return RunDialog(Dialog);
    return Dialog.exec() == QDialog::Accepted;
}

// Parent tables are worth offering when the current table can be added or edited as a detail and
// at least one relationship has it as the detail table. The table names are compared with letter
// case respected, and relationships count from 1.
bool TLookupTablePanel::OfferParentTables() const
{
    KXPProject *p = FContext.GeneratorProject;
    KXPTable *t = Table();
    if (!p || !t)
        return false;
    if (!t->TblDetailAdd() && !t->TblDetailEdit())
        return false;
    for (int i = 1; i <= p->RelationshipCount(); ++i)
        if (p->GetRelationshipByIndex(i)->DetailTable() == t->TblName())
            return true;
    return false;
}

// A lookup with a filter cannot be sorted or searched: both rows become read-only and blank. Just
// the grid is blanked, the field's stored choices stay as they are. The caller must hold FLoading
// raised, or the blank values could be passed on to the host as if the user had entered them.
void TLookupTablePanel::SetSortSearchRows(bool Filtered, const KXPField *F)
{
    TPropRow *sort = R(QStringLiteral("vgrAllowSort")), *search = R(QStringLiteral("vgrAllowSearch"));
    vgLookupTable->SetReadOnly(sort, Filtered);
    vgLookupTable->SetReadOnly(search, Filtered);
    if (Filtered) {
        vgLookupTable->SetValue(sort, QVariant());
        vgLookupTable->SetValue(search, QVariant());
    } else if (F) {
        vgLookupTable->SetValue(sort, BoolText(F->FldTagLnkAllowSort()));
        vgLookupTable->SetValue(search, BoolText(F->FldTagLnkAllowSearch()));
    }
}

int TLookupTablePanel::RowsHeightNeeded(bool Least) const
{
    const int first = vgLookupTable->RowsHeightThrough(R(QStringLiteral("vgrLinkDispFld1")));
    // The least height reaches through the first display field. Otherwise the larger of that and
    // the height of six rows is taken: with 120 and 150 the result is 150, with 180 and 150 it is
    // 180.
    return Least ? first : qMax(first, vgLookupTable->RowsHeight(6));
}

void TLookupTablePanel::LoadLookupTablePanel()
{
    KXPField *f = Field();
    // An editor left open on another field's rows (the filter's text with its button
    // stays open when the focus goes to the fields grid) goes with that field.
    vgLookupTable->ShowSubject(TagRules::FieldSubject(Table(), f));
    // The focus may stay on the same row while the field changes, and then no focus signal would
    // rebuild the row's list. This is done before the test for a field, as the list code copes
    // with having none.
    if (TPropRow *focused = vgLookupTable->FocusedRow())
        vgLookupTableItemChanged(focused);
    if (!f)
        return;
    const bool parents = OfferParentTables();
    // Values written from here on come from the field itself; the raised counter makes the change
    // handler ignore them, so loading neither writes settings back nor shows validation messages.
    // There must be no return before the matching decrement, or later edits by the user would be
    // ignored as well.
    ++FLoading;
    vgLookupTable->BeginUpdate();
    Set("vgrLinkTableName", f->FldTagLnkTable());
    Set("vgrLinkFld", f->FldTagLnkField());
    for (int n = 1; n <= 4; ++n)
        vgLookupTable->SetValue(R(QStringLiteral("vgrLinkDispFld%1").arg(n)), DisplayField(*f, n));
    Set("vgrLinkOrderFld", f->FldTagLnkOrderBy());
    Set("vgrLinkOrderType", f->FldTagLnkOrderType());
    Set("vgrLinkDistinct", BoolText(f->FldTagLnkDistinct()));
    Set("vgrLinkFilter", f->FldTagLnkFilter());
    for (int n = 1; n <= 4; ++n) {
        TPropRow *tbl = R(QStringLiteral("vgrParentTbl%1").arg(n));
        // The parent table rows are hidden when no master table can be offered, but they are still
        // filled: the parent field list and its check read the table from this row even when it is
        // not visible.
        vgLookupTable->SetRowVisible(tbl, parents);
        vgLookupTable->SetValue(tbl, ParentTable(*f, n));
        vgLookupTable->SetValue(R(QStringLiteral("vgrParentFld%1").arg(n)), ParentField(*f, n));
        vgLookupTable->SetValue(R(QStringLiteral("vgrFilterFld%1").arg(n)), FilterField(*f, n));
    }
    Set("vgrAllowAdd", BoolText(f->FldTagLnkAllowAdd()));
    Set("vgrAutoFill", BoolText(f->FldTagLnkAutoFill()));
    const QString tag = f->FldEditTag();
    if (tag != QLatin1String("CHECKBOX") && !(tag == QLatin1String("SELECT") && f->FldSelectMultiple())) {
        vgLookupTable->SetRowVisible(R(QStringLiteral("vgrAllowSort")), true);
        vgLookupTable->SetRowVisible(R(QStringLiteral("vgrAllowSearch")), true);
    }
    // Whitespace alone does not count as a filter. This runs while FLoading is still raised, as
    // the method needs.
    SetSortSearchRows(!f->FldTagLnkFilter().trimmed().isEmpty(), f);
    vgLookupTable->EndUpdate();
    // Pairs 2 to 4 are open exactly when they hold something.
    for (int n = 2; n <= 4; ++n) {
        const bool used = !ParentTable(*f, n).isEmpty() || !ParentField(*f, n).isEmpty() || !FilterField(*f, n).isEmpty();
        vgLookupTable->setExpanded(vgLookupTable->Model()->IndexOf(R(QStringLiteral("vgrParentFilterFld%1").arg(n))), used);
    }
    --FLoading;
    UpdateChildLookupButton(f);
}

void TLookupTablePanel::UpdateChildLookupButton(const KXPField *F)
{
    // Child lookups can be set up when the table, link field and first display field are all
    // present. A null field turns the button off, and each change to one of the three settings
    // must call this again.
    dxBarBtnLookupAdvanced->setEnabled(F && !F->FldTagLnkTable().isEmpty() && !F->FldTagLnkField().isEmpty()
                                       && !F->FldTagLnkDisplay().isEmpty());
}

// Writes an edited row to the current field at once. The row name selects the setting; for
// numbered rows its last character is added to the property name, so "vgrParentFld3" sets
// "FldTagLnkParentField3". Changes made while FLoading is raised are ignored.
void TLookupTablePanel::vgLookupTableEditValueChanged(TPropRow *Row)
{
    KXPField *f = Field();
    if (FLoading || !f || !Row)
        return;
    const QString name = Row->Name, text = Row->Text();
    if (name == QLatin1String("vgrLinkTableName")) {
        f->setFldTagLnkTable(text);
        UpdateChildLookupButton(f);
    } else if (name == QLatin1String("vgrLinkFld")) {
        // The value is stored before it is checked. The check can show a message but does not take
        // the value back.
        f->setFldTagLnkField(text);
        UpdateChildLookupButton(f);
        if (!text.isEmpty())
            vgrLinkFldEditPropertiesValidate(text);
    } else if (name.startsWith(QLatin1String("vgrParentTbl"))) {
        f->SetPropertyValue(QStringLiteral("FldTagLnkParentTable") + name.right(1), text);
    } else if (name.startsWith(QLatin1String("vgrParentFld"))) {
        f->SetPropertyValue(QStringLiteral("FldTagLnkParentField") + name.right(1), text);
        vgrParentFld1EditPropertiesValidate(Row, text);
    } else if (name.startsWith(QLatin1String("vgrFilterFld"))) {
        f->SetPropertyValue(QStringLiteral("FldTagLnkFilterField") + name.right(1), text);
    } else if (name == QLatin1String("vgrLinkDispFld1")) {
        f->setFldTagLnkDisplay(text);
        UpdateChildLookupButton(f);
    } else if (name.startsWith(QLatin1String("vgrLinkDispFld"))) {
        f->SetPropertyValue(QStringLiteral("FldTagLnkDisp") + name.right(1), text);
    } else if (name == QLatin1String("vgrAllowAdd")) {
        // Goes through a method of its own because switching this on also prepares the lookup
        // table's add form.
        ApplyLookupOption(text);
    } else if (name == QLatin1String("vgrAutoFill")) {
        f->setFldTagLnkAutoFill(text.compare(True, Qt::CaseInsensitive) == 0);
    } else if (name == QLatin1String("vgrLinkFilter")) {
        f->setFldTagLnkFilter(text);
        // Blanking the two rows below changes grid values, which could bring this handler up again
        // and hand empty texts to the host as sort and search choices. The raised counter stops
        // that.
        ++FLoading;
        TPropRow *sort = R(QStringLiteral("vgrAllowSort")), *search = R(QStringLiteral("vgrAllowSearch"));
        const bool filtered = !text.trimmed().isEmpty();
        vgLookupTable->SetReadOnly(sort, filtered);
        vgLookupTable->SetReadOnly(search, filtered);
        if (filtered) {
            vgLookupTable->SetValue(sort, QVariant());
            vgLookupTable->SetValue(search, QVariant());
        }
        --FLoading;
    } else if (name == QLatin1String("vgrLinkOrderFld")) {
        f->setFldTagLnkOrderBy(text);
    } else if (name == QLatin1String("vgrLinkOrderType")) {
        f->setFldTagLnkOrderType(text);
    } else if (name == QLatin1String("vgrLinkDistinct")) {
        f->setFldTagLnkDistinct(Row->Checked());
    } else if (name == QLatin1String("vgrAllowSort")) {
        // Sort and search are applied by the host, unlike the other rows, which this class stores
        // itself.
        FHost.ApplyLookupAllowSort(text);
    } else if (name == QLatin1String("vgrAllowSearch")) {
        FHost.ApplyLookupAllowSearch(text);
    }
}

// Builds the drop-down list of the row that gets the focus. Lists are made at this moment, not
// once at load, so the field lists follow a lookup or parent table changed a moment ago. Rows with
// no list of their own here are left as they are.
void TLookupTablePanel::vgLookupTableItemChanged(TPropRow *Row)
{
    if (!Row || Row->IsCategory)
        return;
    const QString name = Row->Name;
    KXPField *f = Field();
    KXPTable *t = Table();
    QStringList items;
    if (name == QLatin1String("vgrLinkTableName")) {
        const TProjectObjects &objects = FContext.ProjectObjects;
        items << QString();
        for (int i = 0; i < objects.Count(); ++i) {
            const QString object = objects.Name(i);
            const TObjectKind kind = objects.KindAt(i);
            // Reports, summaries, crosstabs and dashboards are not offered as lookup tables,
            // except when the object is the current table itself, so a report can still look up in
            // itself. Objects the host has not loaded are left out too.
            const bool report = kind == okReport || kind == okSummary || kind == okCrosstab || kind == okDashboard;
            if (report && !(t && object.compare(t->TblName(), Qt::CaseInsensitive) == 0))
                continue;
            if (FHost.IsLoaded(object))
                items << object;
        }
    } else if (name == QLatin1String("vgrLinkFld") || name == QLatin1String("vgrLinkOrderFld")
               || name.startsWith(QLatin1String("vgrFilterFld")) || name.startsWith(QLatin1String("vgrLinkDispFld"))) {
        TFieldList list;
        FCurrent.GetLnkFld(f ? f->FldTagLnkTable() : QString(), list);
        items = FieldListNames(list);
    } else if (name.startsWith(QLatin1String("vgrParentTbl"))) {
        items << QString();
        if (t) {
            // The table itself comes first, followed by the master of each relationship in which
            // it is the detail. With "Orders" as master of "Details", a field of "Details" is
            // offered an empty item, "Details" and "Orders".
            items << t->TblName();
            if (KXPProject *p = FContext.GeneratorProject)
                for (int i = 1; i <= p->RelationshipCount(); ++i)
                    if (p->GetRelationshipByIndex(i)->DetailTable() == t->TblName())
                        items << p->GetRelationshipByIndex(i)->MasterTable();
        }
    } else if (name.startsWith(QLatin1String("vgrParentFld"))) {
        QString table = R(QStringLiteral("vgrParentTbl") + name.right(1))->Text();
        // An empty parent table means the field's own table. The parent field check follows the
        // same rule, so the two must be changed together.
        if (table.isEmpty() && t)
            table = t->TblName();
        TFieldList list;
        FCurrent.GetFld(table, list);
        items = FieldListNames(list);
    } else {
        // Leaving here keeps the fixed ASC/DESC list; going on would replace it with an empty one.
        return;
    }
    vgLookupTable->SetItems(Row, items);
}

void TLookupTablePanel::RowButtonClicked(TPropRow *Row, int Button)
{
    if (!Row)
        return;
    // The filter, auto fill and add buttons each have a dialog; the display field buttons are
    // passed to the host.
    if (Row->Name == QLatin1String("vgrLinkFilter")) {
        vgrLinkFilterEditPropertiesButtonClick();
    } else if (Row->Name == QLatin1String("vgrAutoFill") || Row->Name == QLatin1String("vgrAllowAdd")) {
        if (Row->Name == QLatin1String("vgrAutoFill")) {
            vgrAutoFillEditPropertiesButtonClick();
        } else {
            vgrAllowAddEditPropertiesButtonClick();
        }
    } else if (Row->Name.startsWith(QLatin1String("vgrLinkDispFld"))) {
        // The host's editors for the display fields follow one another by number: display field 1
        // opens editor 16 and display field 4 opens editor 19.
        FHost.ShowPropertyEditor(15 + Row->Name.right(1).toInt());
    }
}

// Stores "Allow add". Switching it on also turns on the add option of the lookup table and puts
// the fields this lookup displays or filters by on its add form. Switching it off clears the
// current field's flag and leaves the lookup table's settings alone.
void TLookupTablePanel::ApplyLookupOption(const QString &Text)
{
    KXPField *f = Field();
    if (!f)
        return;
    if (Text == True) {
        TBookmarkGuard guard(FCurrent);
        // When the lookup table cannot be found, this preparation is skipped and the flag below is
        // stored all the same.
        if (KXPTable *lt = LookupTable(f->FldTagLnkTable())) {
            lt->setTblAddOption(true);
            QStringList names;
            for (int n = 1; n <= 4; ++n)
                names << DisplayField(*f, n) << FilterField(*f, n);
            for (int i = 1; i <= lt->Fields()->Count(); ++i) {
                KXPField *x = lt->Fields()->ItemAt(i);
                // Fields that cannot be written are left out even when the lookup shows them.
                // Names must match in letter case.
                if (IsUpdatableAttributes(x->FldAttributes()) && names.contains(x->FldName()))
                    x->setFldAddOpt(true);
            }
            // With a filter set, numbered message 25 is shown.
            if (!f->FldTagLnkFilter().trimmed().isEmpty())
                FContext.ShowAgainFlags.ShowNumbered(25);
        }
        f->setFldTagLnkAllowAdd(true);
    } else {
        f->setFldTagLnkAllowAdd(false);
    }
    UpdateChildLookupButton(f);
}

// Checks a newly chosen link field and at most shows one message; the choice itself is already
// stored. An unknown lookup table or link field ends the check silently, as there is nothing to
// compare with.
void TLookupTablePanel::vgrLinkFldEditPropertiesValidate(const QString &Value)
{
    KXPField *f = Field();
    if (!f || Value.isEmpty())
        return;
    TBookmarkGuard guard(FCurrent);
    KXPTable *lt = LookupTable(R(QStringLiteral("vgrLinkTableName"))->Text());
    KXPField *link = lt ? lt->Fields()->Item(Value) : nullptr;
    if (!link)
        return;
    // Types are not compared for fields with multiple selection or a CHECKBOX tag. The flag is
    // part of the condition, not left to the message call: once message 9 is switched off, a
    // mismatch goes on to the multiple-selection check below instead of ending here.
    if (!LinkTypesCompatible(f->FldType(), link->FldType()) && FContext.ShowAgainFlags.Flag(9) && !f->FldSelectMultiple()
        && f->FldEditTag() != QLatin1String("CHECKBOX")) {
        FContext.ShowAgainFlags.ShowNumbered(9, {DataTypeToText(f->FldType()), DataTypeToText(link->FldType())});
        return;
    }
    if (link->FldSelectMultiple())
        FContext.Dialogs().MessageDlg(QStringLiteral("Fields allowing multiple selection should not be used as Link Field."),
                                      TMsgDlgType::mtWarning, mbOK);
}

// Serves the parent field rows of all four pairs; the last character of the row name leads to the
// parent table row of the same pair. Clearing a parent field gives no message.
void TLookupTablePanel::vgrParentFld1EditPropertiesValidate(TPropRow *Row, const QString &Value)
{
    if (!Row || Value.isEmpty() || !Field())
        return;
    QString table = R(QStringLiteral("vgrParentTbl") + Row->Name.right(1))->Text();
    if (table.isEmpty() && Table())
        table = Table()->TblName();
    TFieldList list;
    FCurrent.GetFld2(table, list);
    // The name is compared with letter case respected. A name that is not found is reported but
    // stays stored, since the change handler wrote it before calling this.
    if (!FieldListNames(list).contains(Value))
        FContext.ShowAgainFlags.ShowNumbered(12, {Value});
}

void TLookupTablePanel::vgrLinkFilterEditPropertiesButtonClick()
{
    KXPField *f = Field();
    const KXP *app = FContext.GeneratorApp.get();
    if (!f || !app || app->DatabaseCount() <= 0)
        return;
    QString where = R(QStringLiteral("vgrLinkFilter"))->Text();
    // The text goes in as the starting filter and comes back edited in the same variable. When the
    // host returns false, neither the grid nor the field changes.
    if (!FHost.EditLookupFilter(R(QStringLiteral("vgrLinkTableName"))->Text(), where))
        return;
    where = where.trimmed();
    // An editor still open on the row would hold the text from before the dialog, so it is closed
    // before the new value is posted.
    vgLookupTable->CloseEditor();
    vgLookupTable->Model()->PostValue(R(QStringLiteral("vgrLinkFilter")), where);
    // Stored directly as well, so the field has the trimmed filter without depending on what the
    // grid signals for a posted value.
    f->setFldTagLnkFilter(where);
    FHost.ShowExpressionReminder(where, 19);
}

// ---- Child lookup fields ------------------------------------------------------------------

void TLookupTablePanel::dxBarBtnLookupAdvancedClick()
{
    KXPTable *t = Table();
    KXPField *p = Field();
    if (!t || !p)
        return;
    const QString parent = p->FldName();
    TfrmChildField form(FContext, vgLookupTable->window());
    form.setWindowTitle(QStringLiteral("Child Fields (Parent Field - %1)").arg(parent));
    TFieldList candidates;
    FCurrent.GetLnkFld(t->TblName(), candidates);
    // One blank record is made per named field of the table, so there is room to enter any of them
    // as a child. With five candidates and two linked children the form gets five records, the
    // first two filled in.
    QList<QMap<QString, QString>> records;
    for (const TFieldListItem &c : candidates)
        if (!c.Name.isEmpty())
            records.append(QMap<QString, QString>());
    form.SetItems(QStringLiteral("Field"), FieldListNames(candidates));
    form.SetItems(QStringLiteral("EditTag"), {QStringLiteral("TEXT"), QStringLiteral("RADIO"), QStringLiteral("CHECKBOX"),
                                              QStringLiteral("SELECT")});
    form.SetItems(QStringLiteral("LookupTable"), FContext.ProjectObjects.Names());
    // Remembers which fields were linked to this parent before the dialog. After OK, each field
    // stored again is taken off the list, and what remains was removed by the user.
    QStringList loaded;
    {
        TBookmarkGuard guard(FCurrent);
        int next = 0;
        for (int i = 1; i <= t->Fields()->Count(); ++i) {
            KXPField *c = t->Fields()->ItemAt(i);
            const int pair = ChildPair(*c, parent);
            if (!pair)
                continue;
            loaded << c->FldName();
            // More linked children than blank records is possible, as the children come from all
            // fields of the table and the records from the candidate list. A record is then added
            // instead of reading past the end.
            if (next >= records.size())
                records.append(QMap<QString, QString>());
            QMap<QString, QString> &r = records[next++];
            r[QStringLiteral("Field")] = c->FldName();
            r[QStringLiteral("EditTag")] = c->FldEditTag();
            r[QStringLiteral("LookupTable")] = c->FldTagLnkTable();
            r[QStringLiteral("LinkField")] = c->FldTagLnkField();
            for (int n = 1; n <= 4; ++n)
                r[QStringLiteral("DisplayField%1").arg(n)] = DisplayField(*c, n);
            // The filter field comes from the pair that names this parent, which may be any of the
            // four. A child linked through pair 3 shows the filter field of pair 3.
            r[QStringLiteral("FilterField")] = FilterField(*c, pair);
        }
    }
    form.SetRecords(records);
    if (Run(form)) {
        // Nothing in the table has been changed up to here, so a cancelled dialog leaves all child
        // links as they were.
        TBookmarkGuard guard(FCurrent);
        QStringList skipped, unlinked;
        for (const QMap<QString, QString> &r : form.Records()) {
            const QString name = r.value(QStringLiteral("Field"));
            // Records left blank by the user have no field name and are passed over.
            if (name.isEmpty())
                continue;
            KXPField *c = t->Fields()->Item(name);
            // A name that is not a field of the table is collected, so that one message after the
            // loop can list all of them.
            if (!c) {
                skipped << name;
                continue;
            }
            // The row replaces the child's settings as a whole, so a cell the user emptied also
            // empties that setting.
            c->setFldEditTag(r.value(QStringLiteral("EditTag")));
            c->setFldTagLnkTable(r.value(QStringLiteral("LookupTable")));
            // A child with a lookup table takes its options from it: the Edit Tag
            // panel shows it so and it can be a parent in its turn.
            if (!r.value(QStringLiteral("LookupTable")).isEmpty())
                c->setFldTagSource(QStringLiteral("Table"));
            c->setFldTagLnkField(r.value(QStringLiteral("LinkField")));
            c->setFldTagLnkDisplay(r.value(QStringLiteral("DisplayField1")));
            c->setFldTagLnkDisp2(r.value(QStringLiteral("DisplayField2")));
            c->setFldTagLnkDisp3(r.value(QStringLiteral("DisplayField3")));
            c->setFldTagLnkDisp4(r.value(QStringLiteral("DisplayField4")));
            // A child whose four pairs all name other parents keeps them: no link to
            // this parent, though the row's settings and the child mark are stored.
            if (!LinkChild(*c, parent, r.value(QStringLiteral("FilterField"))))
                unlinked << name;
            c->setFldIsChildLookup(true);
            loaded.removeAll(name);
        }
        // If A and B were linked and the form returns A and C, A and C are linked and B is left
        // here to be unlinked. A field the user cleared or replaced in a row is released in this
        // way too.
        for (const QString &name : std::as_const(loaded))
            if (KXPField *c = t->Fields()->Item(name))
                UnlinkChild(*c, parent);
        if (!skipped.isEmpty())
            FContext.Dialogs().MessageDlg(QStringLiteral("The table \"%1\" has no field named %2; skipped.")
                                              .arg(t->TblName(), skipped.join(QStringLiteral(", "))),
                                          TMsgDlgType::mtWarning, mbOK);
        if (!unlinked.isEmpty())
            FContext.Dialogs().MessageDlg(
                QStringLiteral("The field(s) %1 already use all four parent/filter pairs for other parent fields and were "
                               "not linked to \"%2\"; their other settings were stored.")
                    .arg(unlinked.join(QStringLiteral(", ")), parent),
                TMsgDlgType::mtWarning, mbOK);
    }
    // Runs after Cancel as well as after OK, so it must not count on any change having been made.
    FHost.RefreshEditTagColumn();
}

// ---- Auto fill ------------------------------------------------------------------------------

void TLookupTablePanel::vgrAutoFillEditPropertiesButtonClick()
{
    KXPTable *t = Table();
    KXPField *p = Field();
    if (!t || !p)
        return;
    if (!CanHaveAutoFill(*p)) {
        FContext.Dialogs().MessageDlg(
            QStringLiteral("The current field has not been properly setup as parent field. Make sure this field uses lookup "
                           "table and allows\nsingle selection only. If it uses 'TEXT' Edit Tag, also make sure 'Force "
                           "selection' is enabled."),
            TMsgDlgType::mtError, mbOK);
        return;
    }
    const QString parent = p->FldName(), lookup = p->FldTagLnkTable();
    TFieldList targets, sources;
    // A target must be a scalar field that can be written and must not be the parent itself, which
    // would otherwise be filled by its own selection.
    FCurrent.GetFld(t->TblName(), targets, [parent](const KXPField &F, const KXPField *) {
        return IsScalarField(F, nullptr) && IsUpdatableAttributes(F.FldAttributes()) && F.FldName() != parent;
    });
    FCurrent.GetFld(lookup, sources, IsScalarField);
    const QStringList sourceNames = FieldListNames(sources);
    // Targets and sources are stored as two lists matched by position: "City||Zip" with
    // "Town||Code" fills City from Town and Zip from Code.
    const QStringList storedTargets = SplitList(p->FldTagLnkAutoFillTarget());
    const QStringList storedSources = SplitList(p->FldTagLnkAutoFillSource());
    // Letter case is ignored, but an exact name goes first: "Name" and "name" may both be
    // fields, each with its own stored pair.
    auto indexOf = [](const QStringList &List, const QString &Name) {
        const int exact = int(List.indexOf(Name));
        if (exact >= 0)
            return exact;
        for (int i = 0; i < List.size(); ++i)
            if (List.at(i).compare(Name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    TfrmAutoFill form(vgLookupTable->window());
    form.SetSourceItems(sourceNames);
    // Keeps the targets in the order they were added to the form, so the results can be read back
    // by name in the same order.
    QStringList rows;
    {
        TBookmarkGuard guard(FCurrent);
        for (const TFieldListItem &c : targets) {
            if (c.Name.isEmpty())
                continue;
            QString source;
            const int i = indexOf(storedTargets, c.Name);
            // The source list may be shorter than the target list; a target without a partner is
            // shown with no source.
            if (i >= 0 && i < storedSources.size()) {
                const int s = indexOf(sourceNames, storedSources.at(i));
                // A source at position 0 is treated like one that was not found, and the row
                // starts without a source.
                if (s > 0)
                    source = sourceNames.at(s);
            }
            form.AddTarget(c.Name, source);
            rows << c.Name;
        }
    }
    form.SetColumnCaptions(QStringLiteral("Target Field (Table - ") + t->TblName() + QLatin1Char(')'),
                           QStringLiteral("Source Field (Lookup Table - ") + lookup + QLatin1Char(')'));
    if (!Run(form))
        return;
    TBookmarkGuard guard(FCurrent);
    QStringList outTargets, outSources;
    for (const QString &target : std::as_const(rows)) {
        const QString source = form.Source(target);
        // Both lists grow together, which keeps their positions matched. Rows A, B, C with sources
        // X, none, Z give "A||C" and "X||Z". With no source chosen at all, both settings become
        // empty and the earlier pairs are gone.
        if (!source.isEmpty()) {
            outTargets << target;
            outSources << source;
        }
    }
    p->setFldTagLnkAutoFillTarget(outTargets.join(QStringLiteral("||")));
    p->setFldTagLnkAutoFillSource(outSources.join(QStringLiteral("||")));
}

// ---- Add option -----------------------------------------------------------------------------

void TLookupTablePanel::vgrAllowAddEditPropertiesButtonClick()
{
    KXPField *p = Field();
    if (!p)
        return;
    // The add form is prepared from the lookup's own fields, so the table, link field and first
    // display field must be set. The child lookup button needs the same three.
    if (p->FldTagLnkTable().isEmpty() || p->FldTagLnkField().isEmpty() || p->FldTagLnkDisplay().isEmpty()) {
        FContext.Dialogs().MessageDlg(QStringLiteral("Please setup lookup table for current field first."),
                                      TMsgDlgType::mtError, mbOK);
        return;
    }
    KXPTable *lt = LookupTable(p->FldTagLnkTable());
    if (!lt)
        return;
    TfrmCheckList form(vgLookupTable->window());
    form.setWindowTitle(QStringLiteral("Select Fields to Add"));
    QStringList names;
    // Empty settings put empty names into this list, which does no harm as it is just searched for
    // the names of real fields.
    for (int n = 1; n <= 4; ++n)
        names << DisplayField(*p, n) << FilterField(*p, n);
    {
        TBookmarkGuard guard(FCurrent);
        for (int i = 1; i <= lt->Fields()->Count(); ++i) {
            const KXPField *x = lt->Fields()->ItemAt(i);
            const bool updatable = IsUpdatableAttributes(x->FldAttributes());
            // An item starts ticked when the lookup uses the field or the field is already on the
            // add form, provided it can be written. A field that this lookup displays is therefore
            // suggested even before it was ever stored.
            form.AddItem(x->FldName(), updatable && (names.contains(x->FldName()) || x->FldAddOpt()), updatable);
        }
    }
    if (!Run(form))
        return;
    const QStringList checked = form.CheckedItems();
    TBookmarkGuard guard(FCurrent);
    // Each field of the lookup table is set, on or off, so clearing a tick takes the field off the
    // add form. The "Allow add" flag is not touched here; its check box stores it through
    // ApplyLookupOption.
    for (int i = 1; i <= lt->Fields()->Count(); ++i) {
        KXPField *x = lt->Fields()->ItemAt(i);
        // A field that cannot be written stays off the add form, also when "Select All"
        // ticked its greyed item.
        x->setFldAddOpt(checked.contains(x->FldName()) && IsUpdatableAttributes(x->FldAttributes()));
    }
}
