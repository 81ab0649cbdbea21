/*
 * Runs a dialog that lists the extension definitions of a folder, switches them on or off and
 * edits their settings for the project, its tables and its fields. FRows holds the list; a change
 * of the current row decides which pages show, and opening the settings page reads the definition
 * into FDefinition and fills the grids. FGridsLoaded says that the grids belong to FDefinition,
 * and StoreSettings writes nothing without it. FFilling mutes the grids' own signals during fills.
 * In the template modes only project settings are used, and they travel as JSON in FSettings
 * instead of going to the project.
 */
#include "extensions/ExtensionForm.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/Quoting.h"
#include "core/SettingsStore.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"
#include "genlib/KXPObjects.h"
#include "widgets/BandCaptions.h"
#include "widgets/CodeEditor.h"
#include "widgets/PropertyGrid.h"
#include "widgets/TreeViewUtils.h"
#include "widgets/TabPages.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <algorithm>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// The order has to match the header labels the constructor gives dgExt, since cells are written
// and read by these numbers.
enum { colName = 0, colVersion, colEnabled, colAuthor, colFile };
constexpr int RowRole = Qt::UserRole + 1;     // list: index into the rows; grids: true on data rows
// A check cell of a Boolean setting that holds no value: it shows unchecked, and reads
// empty until the user ticks or clears it.
constexpr int UnsetRole = Qt::UserRole + 2;

QPlainTextEdit *ReadOnlyMemo(QWidget *Parent)
{
    auto *m = new QPlainTextEdit(Parent);
    m->setReadOnly(true);
    return m;
}

TPropEditor EditorOf(const TExtensionSetting &S, bool InProjectGrid)
{
    // A list of options wins over the declared type: an INTEGER setting with options gets a list,
    // not a spin box. The project grid and the row grids use different list editors.
    if (!S.Options.isEmpty())
        return InProjectGrid ? TPropEditor::Combo : TPropEditor::EditCombo;
    if (S.IsBoolean())
        return TPropEditor::Check;
    // Tested before IsNumber, so that whole numbers get the spin editor and the remaining numeric
    // types the float one.
    if (S.Type == QLatin1String("INTEGER"))
        return TPropEditor::Spin;
    if (S.IsNumber())
        return TPropEditor::Float;
    if (S.IsColor())
        return TPropEditor::Color;
    if (S.Type == QLatin1String("FONT"))
        return TPropEditor::Font;
    return TPropEditor::Text;
}

// The editor options of a setting's row or column: list items, bounds where the
// definition gives them, the named colours and "Default" for no colour.
void SetEditorOptions(TPropRow *Row, const TExtensionSetting &S)
{
    // Row->Editor must be set before this call, because the colour options below depend on it.
    // Bounds the definition does not give are left as the row has them.
    Row->Items = S.Options;
    if (S.HasMin)
        Row->Min = S.Min;
    if (S.HasMax)
        Row->Max = S.Max;
    if (Row->Editor == TPropEditor::Color) {
        Row->ColorNames = true;
        Row->NullText = QStringLiteral("Default");
    }
}

// Editable grids in the window colour, read-only ones in the button face with shadow text.
void SetViewEditable(QTreeWidget *Grid, bool Editable)
{
    // Starting from the parent's palette undoes an earlier read-only look. Starting from the
    // grid's own palette would keep the grey colours once the grid becomes editable again.
    QPalette pal = Grid->parentWidget() ? Grid->parentWidget()->palette() : Grid->palette();
    if (!Editable) {
        pal.setColor(QPalette::Base, pal.color(QPalette::Button));
        pal.setColor(QPalette::AlternateBase, pal.color(QPalette::Button));
        pal.setColor(QPalette::Text, pal.color(QPalette::Dark));
    }
    Grid->setPalette(pal);
    Grid->setProperty("ReadOnlyLook", !Editable);
}

// The Table, Type and Field columns name where a row's settings are stored: no
// key or click edits them.
class TFixedColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor blocks editing per column. The item flags cannot do that, as a tree item
    // has one set of flags for its whole row.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override { return nullptr; }
};

} // namespace

TfrmExtension::TfrmExtension(TAppContext &Context, QWidget *Parent) : QDialog(Parent), FContext(Context)
{
    setObjectName(QStringLiteral("frmExtension"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    pcExt = new QTabWidget(this);
    tsGeneral = new QWidget(pcExt);
    auto *general = new QVBoxLayout(tsGeneral);
    dgExt = new QTreeWidget(tsGeneral);
    dgExt->setObjectName(QStringLiteral("dgExt"));
    dgExt->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Version"), QStringLiteral("Enabled"), QStringLiteral("Author"),
                            QStringLiteral("File")});
    general->addWidget(dgExt, 3);
    pcExt2 = new QTabWidget(tsGeneral);
    mmDesc = ReadOnlyMemo(pcExt2);
    edCode = new TCodeEditor(pcExt2);
    edCode->SetSyntaxScheme(QStringLiteral("HTML"));
    edCode->setReadOnly(true);
    mmScript = ReadOnlyMemo(pcExt2);
    mmStylesheet = ReadOnlyMemo(pcExt2);
    pcExt2->addTab(mmDesc, QStringLiteral("Notes"));
    pcExt2->addTab(edCode, QStringLiteral("Code"));
    pcExt2->addTab(mmScript, QStringLiteral("Scripts"));
    pcExt2->addTab(mmStylesheet, QStringLiteral("Stylesheets"));
    general->addWidget(pcExt2, 2);
    pcExt->addTab(tsGeneral, QStringLiteral("General"));

    tsAdvanced = new QWidget(pcExt);
    auto *advanced = new QVBoxLayout(tsAdvanced);
    pcSettings = new QTabWidget(tsAdvanced);
    dgProj = new TPropertyGrid(pcSettings);
    dgProj->setObjectName(QStringLiteral("dgProj"));
    dgTbl = new QTreeWidget(pcSettings);
    dgTbl->setObjectName(QStringLiteral("dgTbl"));
    dgFld = new QTreeWidget(pcSettings);
    dgFld->setObjectName(QStringLiteral("dgFld"));
    for (QTreeWidget *g : {dgTbl, dgFld}) {
        // BuildSettingGrids casts the header and the item delegate back to these two classes
        // without a check, so they must not be replaced by others.
        g->setHeader(new TBandHeader(g));
        g->setItemDelegate(new TPropColumnDelegate(g));
        // The grid owns the delegate as its parent. One instance serves each fixed column, and a
        // column delegate takes precedence over the delegate of the whole view.
        auto *fixed = new TFixedColumnDelegate(g);
        for (int c = 0; c < (g == dgTbl ? FTableFixed : FFieldFixed); ++c)
            g->setItemDelegateForColumn(c, fixed);
        g->setSelectionBehavior(QAbstractItemView::SelectItems);
        // Typing into a cell starts its editor, as in the program's other grids: the
        // keys are not dropped, and Enter then ends the edit, not the dialog.
        g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                           | QAbstractItemView::SelectedClicked);
    }
    pcSettings->addTab(dgProj, QStringLiteral("Project"));
    pcSettings->addTab(dgTbl, QStringLiteral("Tables"));
    pcSettings->addTab(dgFld, QStringLiteral("Fields"));
    advanced->addWidget(pcSettings);
    // The index is kept because the page is shown, hidden and recognised by it. A page inserted
    // before this one later would make it wrong.
    FAdvancedIndex = pcExt->addTab(tsAdvanced, QStringLiteral("Advanced"));
    layout->addWidget(pcExt);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Fills are muted here; FillList sets the current row again once it has finished, and that
    // change does come through.
    connect(dgExt, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FFilling)
            tvExtFocusedRecordChanged();
    });
    connect(dgExt, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        // Three filters: changes made by code, changes in other columns, and group rows, which
        // carry no row index. What remains is a tick or untick by the user.
        if (FFilling || Column != colEnabled || !Item->data(colName, RowRole).isValid())
            return;
        SetRowEnabled(Item->data(colName, RowRole).toInt(), Item->checkState(colEnabled) == Qt::Checked);
    });
    // Connected after the pages were added, so the page change that adding the first tab causes
    // does not reach pcExtChange.
    connect(pcExt, &QTabWidget::currentChanged, this, [this](int Index) { pcExtChange(Index); });
    // A Boolean cell the user ticks or clears holds a value from then on.
    for (QTreeWidget *g : {dgTbl, dgFld})
        connect(g, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
            if (!FFilling && Item->data(Column, UnsetRole).toBool())
                Item->setData(Column, UnsetRole, QVariant());
        });
    // The grids' pop-up menu: the two apply commands.
    for (QTreeWidget *g : {dgTbl, dgFld}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QTreeWidget::customContextMenuRequested, this, [this, g](const QPoint &Pos) {
            // The menu lives on the stack, so the chosen command runs before exec returns and the
            // menu goes away. The commands are enabled for the cell that is current, not for the
            // point clicked.
            QMenu menu(this);
            QAction *col = menu.addAction(QStringLiteral("Apply current property to all rows"), this, [this] { ApplyColToAll(); });
            QAction *row = menu.addAction(QStringLiteral("Apply all properties of current row to all rows"), this,
                                          [this] { ApplyRowToAll(); });
            col->setObjectName(QStringLiteral("miApplyColToAll"));
            row->setObjectName(QStringLiteral("miApplyRowToAll"));
            col->setEnabled(CanApplyColToAll());
            row->setEnabled(CanApplyRowToAll());
            // A scroll area reports the position in the coordinates of its viewport, so the
            // viewport does the mapping; the grid itself would be off by its header and frame.
            menu.exec(g->viewport()->mapToGlobal(Pos));
        });
    }
    // A grid that loses the focus to a control outside it stores what it holds.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *Old, QWidget *Now) {
        // Accepts null: when the application loses the focus, Now is null, counts as outside, and
        // the grid is stored. Moving from a cell into its editor stays within the grid and stores
        // nothing.
        const auto within = [](QWidget *W, QWidget *Grid) { return W && (W == Grid || Grid->isAncestorOf(W)); };
        if (within(Old, dgProj) && !within(Now, dgProj))
            dgProjExit();
        else if (within(Old, dgTbl) && !within(Now, dgTbl))
            dgTblExit();
        else if (within(Old, dgFld) && !within(Now, dgFld))
            dgFldExit();
    });
}

TfrmExtension::~TfrmExtension()
{
    // The grids go before this object does: no focus change may reach them then.
    disconnect(FFocusWatch);
}

// The pointer may be null, so callers test ProjectOpen before they use it; that check covers the
// null case as well.
KXP *TfrmExtension::Lib() const
{
    return FContext.GeneratorApp.get();
}

bool TfrmExtension::ProjectOpen() const
{
    return Lib() && Lib()->ProjectOpen();
}

bool TfrmExtension::Execute()
{
    LoadExtensions();
    if (Mode() != TExtensionMode::Extensions) {
        pcExt->setTabText(FAdvancedIndex, QStringLiteral("Settings"));
        pcSettings->tabBar()->hide();
        const QString id = SettingsJsonId(FSettings);
        // The settings handed in name their template by ID. Its row is ticked and made current;
        // FillList has to run first so that the list shows the new tick. Without an ID the loop
        // does not run.
        for (int i = 0; !id.isEmpty() && i < FRows.size(); ++i) {
            if (FRows[i].ID == id) {
                FRows[i].Enabled = true;
                FillList();
                SetCurrentRow(i);
                break;
            }
        }
    }
    // An empty list never changes its current row, so without this call the settings page would
    // stay visible with nothing behind it.
    tvExtFocusedRecordChanged();
    pcExt->setCurrentIndex(0);
    pcExt2->setCurrentIndex(0);
    dgExt->setFocus();
    // A tag template ticked here adds its includes to the project's lists at once; a
    // cancelled template dialog gives the lists back as they were.
    KXPProject *project = Mode() != TExtensionMode::Extensions && ProjectOpen() ? Lib()->Project() : nullptr;
    // Copies taken before the dialog runs. In Extensions mode, or with no project open, project is
    // null and nothing is given back on cancel.
    const QString scripts = project ? project->GlobalScripts() : QString();
    const QString stylesheets = project ? project->GlobalStylesheets() : QString();
    const bool ok = exec() == QDialog::Accepted;
    // Each list is written back only if it differs, so a cancel that changed nothing does not
    // touch the project.
    if (!ok && project) {
        if (project->GlobalScripts() != scripts)
            project->setGlobalScripts(scripts);
        if (project->GlobalStylesheets() != stylesheets)
            project->setGlobalStylesheets(stylesheets);
    }
    return ok;
}

void TfrmExtension::LoadExtensions()
{
    FNotes.clear();
    FRows = ListExtensionDefinitions(FContext.AppFolder + ExtensionFolder(Mode()), &FNotes);
    FillEnabled(FRows, Mode(), Lib(), FContext.Settings());
    // Has to come before FillList: the row change that follows runs LeaveSettings, which would
    // otherwise store the values of the previous grids.
    FGridsLoaded = false;
    FillList();
    if (!FRows.isEmpty())
        SetCurrentRow(0);
    UpdateTitle();
}

void TfrmExtension::FillList()
{
    // Remembered as an index, because clear() deletes the items. It is -1 when a group row or
    // nothing is current, and then nothing is restored.
    const int current = CurrentRow();
    FFilling = true;
    dgExt->clear();
    QHash<QString, QTreeWidgetItem *> groups;
    for (int i = 0; i < FRows.size(); ++i) {
        const TExtensionRow &r = FRows[i];
        QTreeWidgetItem *parent = nullptr;
        if (Mode() == TExtensionMode::Extensions) {
            // The group row of a type is made when its first extension is met, so groups appear in
            // the order of FRows. Outside Extensions mode the items sit at the top level.
            parent = groups.value(r.Type);
            if (!parent) {
                parent = new QTreeWidgetItem(dgExt, {r.Type.isEmpty() ? QStringLiteral("(none)") : r.Type});
                parent->setFlags(Qt::ItemIsEnabled);
                groups.insert(r.Type, parent);
            }
        }
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(dgExt);
        item->setText(colName, r.Name);
        item->setText(colVersion, r.Version);
        item->setText(colAuthor, r.Author);
        item->setText(colFile, r.File);
        // The index ties the item to FRows. Group rows have none, which is how the rest of the
        // code tells them apart.
        item->setData(colName, RowRole, i);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(colEnabled, r.IsEnabled() ? Qt::Checked : Qt::Unchecked);
    }
    dgExt->expandAll();
    for (int c = 0; c < dgExt->columnCount(); ++c)
        dgExt->resizeColumnToContents(c);
    FFilling = false;
    // Done after FFilling is cleared, so that the row change is handled and the pages match the
    // row again.
    if (current >= 0)
        SetCurrentRow(current);
}

int TfrmExtension::CurrentRow() const
{
    // -1 stands for no current item and for a group row alike, so callers must test it before they
    // index FRows.
    const QTreeWidgetItem *item = dgExt->currentItem();
    return item && item->data(colName, RowRole).isValid() ? item->data(colName, RowRole).toInt() : -1;
}

void TfrmExtension::SetCurrentRow(int Index)
{
    QTreeWidgetItemIterator it(dgExt);
    for (; *it; ++it) {
        if ((*it)->data(colName, RowRole).isValid() && (*it)->data(colName, RowRole).toInt() == Index) {
            // Making the item current that already is raises no signal. SetRowEnabled therefore
            // runs the row change itself after this call.
            dgExt->setCurrentItem(*it);
            return;
        }
    }
}

QString TfrmExtension::CurrentCode() const
{
    const int row = CurrentRow();
    return row >= 0 ? FRows[row].Code : QString();
}

void TfrmExtension::UpdateTitle()
{
    QString title = FCaption;
    // With no project open the title carries the mark before the row name, as in FCaption followed
    // by " [Default] - Name".
    if (!ProjectOpen())
        title += QStringLiteral(" [Default]");
    const int row = CurrentRow();
    if (row >= 0)
        title += QStringLiteral(" - ") + FRows[row].Name;
    setWindowTitle(title);
}

void TfrmExtension::LeaveSettings()
{
    // StoreSettings returns at once in the template modes, where the merge below does the keeping.
    // The two steps serve different modes.
    StoreSettings();
    // A tag template's settings live only in this dialog: what was typed for it comes
    // back when its page is opened again, and is what OK hands back. The other pairs
    // the field came with stay for the other templates.
    if (FGridsLoaded && Mode() != TExtensionMode::Extensions)
        FSettings = MergeSettingsJson(FSettings, BuildSettingsJson(nullptr, FDefinition.Project, ProjectGridValues(), true));
    // From here on the grids count as stale: StoreSettings skips them and the settings page is
    // built anew when it is next opened.
    FGridsLoaded = false;
}

QList<QVariant> TfrmExtension::ProjectGridValues() const
{
    QList<QVariant> values;
    // One value for each project setting, in the order of the definition, because the JSON builder
    // gets both lists. A row that is missing or null, or grids not loaded, give an invalid value
    // in that place.
    for (const TExtensionSetting &s : FDefinition.Project) {
        const TPropRow *r = FGridsLoaded ? dgProj->Row(s.Name) : nullptr;
        values << (r && !r->IsNull() ? r->Value() : QVariant());
    }
    return values;
}

void TfrmExtension::dgProjExit()
{
    // All three grids are stored, not only the one that lost the focus. The two handlers below do
    // the same.
    StoreSettings();
}

void TfrmExtension::dgTblExit()
{
    StoreSettings();
}

void TfrmExtension::dgFldExit()
{
    StoreSettings();
}

void TfrmExtension::tvExtFocusedRecordChanged()
{
    UpdateTitle();
    // The settings of the extension left behind are kept before the grids are given up.
    LeaveSettings();
    // Hidden first and shown again only if the row is enabled, its XML file exists and can be
    // read, and it defines at least one setting. Each early way out thus leaves the page hidden.
    SetTabShown(pcExt, FAdvancedIndex, false);
    const int row = CurrentRow();
    if (row < 0)
        return;
    const TExtensionRow &r = FRows[row];
    QString definitionError;
    // The definition is read into a local here, just to decide on the page. FDefinition is left
    // for OpenSettingsPage to fill.
    if (r.IsEnabled() && QFileInfo::exists(r.XmlFile)) {
        TExtensionSettings s;
        if (!ReadExtensionSettings(r.XmlFile, s, definitionError))
            ReportDefinitionError(r.XmlFile, definitionError);
        else if (HasAnySettings(s))
            SetTabShown(pcExt, FAdvancedIndex, true);
    }
    // No error this time, so the memory of the last one is dropped and the same error is reported
    // again if it comes back later.
    if (definitionError.isEmpty())
        FReportedDefinitionError.clear();
    mmDesc->setPlainText(r.Description);
    edCode->setText(r.Code);
    mmScript->setPlainText(r.Script);
    mmStylesheet->setPlainText(r.Stylesheet);
    // The numbers follow the order in which the constructor adds the pages: 1 is Code, 2 Scripts,
    // 3 Stylesheets. Notes at 0 stays shown even when empty.
    SetTabShown(pcExt2, 1, !r.Code.trimmed().isEmpty());
    SetTabShown(pcExt2, 2, !r.Script.trimmed().isEmpty());
    SetTabShown(pcExt2, 3, !r.Stylesheet.trimmed().isEmpty());
}

void TfrmExtension::ShowEnabledStates()
{
    // Setting a check state raises itemChanged, which would call SetRowEnabled again for each
    // corrected row. The ticks are corrected in place because rebuilding the list would delete the
    // item whose signal may still be running.
    FFilling = true;
    for (QTreeWidgetItemIterator it(dgExt); *it; ++it) {
        const QVariant row = (*it)->data(colName, RowRole);
        if (row.isValid() && row.toInt() >= 0 && row.toInt() < FRows.size()) {
            const Qt::CheckState state = FRows[row.toInt()].IsEnabled() ? Qt::Checked : Qt::Unchecked;
            if ((*it)->checkState(colEnabled) != state)
                (*it)->setCheckState(colEnabled, state);
        }
    }
    FFilling = false;
}

void TfrmExtension::ReportDefinitionError(const QString &XmlFile, const QString &Error)
{
    // Once while the row stays current (ticking it runs the row change twice). The
    // box opens after the list's own signal has returned: no modal loop runs
    // inside the click that ticked the row.
    const QString key = XmlFile + QLatin1Char('\n') + Error;
    // The key joins file and message, so a different error in the same file is still reported.
    if (FReportedDefinitionError == key)
        return;
    FReportedDefinitionError = key;
    // The text is copied into the call, and the dialog is its context: if the dialog is destroyed
    // before the call is due, Qt drops it.
    QMetaObject::invokeMethod(this, [this, Error] { FContext.Dialogs().ShowError(Error); }, Qt::QueuedConnection);
}

void TfrmExtension::SetRowEnabled(int Index, bool On)
{
    if (Index < 0 || Index >= FRows.size())
        return;
    // Typed values are stored while the old states still hold, before the switch changes them.
    LeaveSettings();
    const QString id = FRows[Index].ID;
    SwitchExtension(FRows, Index, On, Mode(), Lib(), FContext.Settings());
    ShowEnabledStates();
    // The row is looked up by its ID, which was copied before FRows was handed over for changing.
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].ID == id)
            SetCurrentRow(i);
    // Needed because ticking the current row changes no current item, yet the settings page may
    // have to appear or go.
    tvExtFocusedRecordChanged();
    // This can only hide the page: after an untick always, after a tick only if the row change
    // above left it hidden.
    SetTabShown(pcExt, FAdvancedIndex, On && pcExt->isTabVisible(FAdvancedIndex));
}

void TfrmExtension::pcExtChange(int Index)
{
    if (Index != FAdvancedIndex) {
        // Leaving the settings page keeps its values; coming back shows them.
        StoreSettings();
        return;
    }
    // The grids still hold the values of this row, so coming back to the page does not read the
    // definition again.
    if (FGridsLoaded)
        return;
    const int row = CurrentRow();
    if (row < 0 || !FRows[row].IsEnabled())
        return;
    if (!QFileInfo::exists(FRows[row].XmlFile)) {
        FContext.Dialogs().MessageDlg(FRows[row].XmlFile + QStringLiteral(" does not exists."), TMsgDlgType::mtError, mbOK);
        // Going back to the first page runs this method again, which stores nothing since no grids
        // are loaded.
        pcExt->setCurrentIndex(0);
        return;
    }
    OpenSettingsPage();
}

bool TfrmExtension::OpenSettingsPage()
{
    const int row = CurrentRow();
    if (row < 0 || FRows[row].XmlFile.isEmpty())
        return false;
    TWaitCursor wait;
    QString error;
    if (!ReadExtensionSettings(FRows[row].XmlFile, FDefinition, error)) {
        FContext.Dialogs().ShowError(error);
        return false;
    }
    BuildSettingGrids();
    // Project settings: stored values, else defaults.
    const bool open = ProjectOpen();
    const bool extensionMode = Mode() == TExtensionMode::Extensions;
    QList<QVariant> start;
    // One start value for each project setting, by position, taken from the incoming JSON. The
    // table and field settings take no part in the template modes.
    if (!extensionMode)
        start = StartValuesFromSettingsJson(FSettings, FDefinition.Project);
    for (int i = 0; i < FDefinition.Project.size(); ++i) {
        const TExtensionSetting &s = FDefinition.Project[i];
        QVariant v;
        // Extensions mode tries the value stored in the project first and takes the default if
        // that is invalid. With no project open the stored value is skipped and the default shows.
        if (open && extensionMode)
            v = SettingToFieldValue(Lib()->GetProjectExtensionProperty(FDefinition.Name, s.Name), s);
        if (!extensionMode)
            v = start[i];
        else if (!v.isValid())
            v = DefaultValue(s);
        if (TPropRow *r = dgProj->Row(s.Name)) {
            // A check row holds its state as the text "True" or "False". An invalid value stays
            // null, so a setting without a value does not turn into "False".
            if (s.IsBoolean())
                v = v.isValid() ? QVariant(v.toBool() ? QStringLiteral("True") : QStringLiteral("False")) : QVariant();
            dgProj->SetValue(r, v.isValid() ? v.toString() : QVariant());
            dgProj->SetReadOnly(r, !open);
        }
    }
    if (extensionMode)
        FillTableGrids();
    // Set last, once the rows hold the values of this definition. Set any earlier, a store during
    // the fill could write half-filled grids to the project.
    FGridsLoaded = true;
    // A definition may have no project settings, which hides the first page, so the first visible
    // one is brought to the front.
    for (int i = 0; i < pcSettings->count(); ++i)
        if (pcSettings->isTabVisible(i)) {
            pcSettings->setCurrentIndex(i);
            break;
        }
    return true;
}

void TfrmExtension::BuildSettingGrids()
{
    FFilling = true;
    dgProj->ClearRows();
    for (const TExtensionSetting &s : FDefinition.Project) {
        // A FIELD setting of a template becomes a list of the current table's fields, if the
        // caller supplied CurrentTableFields and it returns any. Otherwise it keeps the editor of
        // its type.
        TPropEditor editor = EditorOf(s, true);
        QStringList items = s.Options;
        if (s.Type == QLatin1String("FIELD") && Mode() != TExtensionMode::Extensions && CurrentTableFields) {
            items = CurrentTableFields();
            if (!items.isEmpty())
                editor = TPropEditor::Combo;
        }
        TPropRow *r = dgProj->AddRow(s.Name, s.Name, editor);
        SetEditorOptions(r, s);
        // Overrides the items SetEditorOptions has just set from the definition, which matters for
        // the FIELD case above.
        r->Items = items;
    }
    const bool extensionMode = Mode() == TExtensionMode::Extensions;
    const auto columns = [](QTreeWidget *Grid, QStringList Fixed, const QList<TExtensionSetting> &Settings) {
        Grid->clear();
        const int fixed = int(Fixed.size());
        for (const TExtensionSetting &s : Settings)
            Fixed << s.Caption;
        Grid->setHeaderLabels(Fixed);
        // Each setting edits through the property grid's editor of its type.
        auto *delegate = static_cast<TPropColumnDelegate *>(Grid->itemDelegate());
        // The columns of the previous definition are cleared first, or their editors would linger
        // on columns that now hold other settings.
        delegate->ClearColumns();
        // Bands by category, in order of first use; the fixed columns open "General".
        QList<TBandHeader::TBand> bands{{QStringLiteral("General"), {}}};
        for (int c = 0; c < fixed; ++c)
            bands.first().Columns << c;
        // Setting i sits in column fixed + i. SetCell and Cell count from FTableFixed and
        // FFieldFixed instead, so these must equal the number of fixed captions passed in below.
        for (int i = 0; i < Settings.size(); ++i) {
            const TExtensionSetting &s = Settings.at(i);
            TPropRow *row = delegate->Column(fixed + i);
            row->Editor = EditorOf(s, false);
            SetEditorOptions(row, s);
            // With two fixed columns and the categories blank, "Look", blank, "General" gets
            // columns 0, 1, 2 and 4, and "Look" gets column 3.
            const QString band = s.Category.trimmed().isEmpty() ? QStringLiteral("General") : s.Category.trimmed();
            auto it = std::find_if(bands.begin(), bands.end(), [&](const TBandHeader::TBand &B) { return B.Caption == band; });
            if (it == bands.end())
                bands.append({band, {fixed + i}});
            else
                it->Columns << fixed + i;
        }
        static_cast<TBandHeader *>(Grid->header())->SetBands(bands);
    };
    columns(dgTbl, {QStringLiteral("Table"), QStringLiteral("Type")}, FDefinition.Table);
    columns(dgFld, {QStringLiteral("Table"), QStringLiteral("Type"), QStringLiteral("Field")}, FDefinition.Field);
    // Page numbers follow the constructor: project, tables, fields. The last two need Extensions
    // mode as well, because FillTableGrids runs only there.
    SetTabShown(pcSettings, 0, !FDefinition.Project.isEmpty());
    SetTabShown(pcSettings, 1, extensionMode && !FDefinition.Table.isEmpty());
    SetTabShown(pcSettings, 2, extensionMode && !FDefinition.Field.isEmpty());
    FFilling = false;
}

QTreeWidgetItem *TfrmExtension::AddGroupRow(QTreeWidget *Grid, QTreeWidgetItem *Parent, const QString &Caption)
{
    // The row is made without a grid. If it has a parent it goes in with that parent; otherwise it
    // waits in FNewTopRows for InsertNewRows.
    auto *group = new QTreeWidgetItem(QStringList{Caption});
    group->setFlags(Qt::ItemIsEnabled);
    if (Parent)
        Parent->addChild(group);
    else
        FNewTopRows[Grid] << group;
    FNewGroupRows << group;
    return group;
}

QTreeWidgetItem *TfrmExtension::AddDataRow(QTreeWidget *Grid, QTreeWidgetItem *Parent)
{
    // The rows are built apart from the grid and handed to it at once by
    // InsertNewRows: each value given to a row already in the grid would be told to
    // the view.
    auto *item = new QTreeWidgetItem;
    // Marks a row that holds settings. DataRows and the apply commands go by this mark, so a group
    // row must not carry it.
    item->setData(0, RowRole, true);
    if (Parent)
        Parent->addChild(item);
    else
        FNewTopRows[Grid] << item;
    return item;
}

void TfrmExtension::InsertNewRows()
{
    // Child rows come along with their top-level row, and the grid owns them from here on.
    for (QTreeWidget *g : {dgTbl, dgFld})
        g->addTopLevelItems(FNewTopRows.value(g));
    // A group row spans the grid once it is in it.
    for (QTreeWidgetItem *group : std::as_const(FNewGroupRows))
        group->setFirstColumnSpanned(true);
    // The lists are emptied because the grids own these rows now; a second pass must not add or
    // touch them again.
    FNewTopRows.clear();
    FNewGroupRows.clear();
}

void TfrmExtension::SetCell(QTreeWidgetItem *Item, int Column, const TExtensionSetting &Setting, const QVariant &Value,
                            bool Editable)
{
    // The cell holds its value as the editors read it: a check box in its check
    // state, anything else in its edit text. The flags are given once.
    Qt::ItemFlags flags = Item->flags() | Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (Setting.IsBoolean()) {
        Item->setCheckState(Column, Value.isValid() && Value.toBool() ? Qt::Checked : Qt::Unchecked);
        // The mark is written after the check state. With FFilling off, either change would let
        // the itemChanged handler clear it, and an unset value would turn into a plain False;
        // callers that write to rows already in a grid set FFilling first.
        Item->setData(Column, UnsetRole, Value.isValid() ? QVariant() : QVariant(true));
        if (Editable)
            flags |= Qt::ItemIsUserCheckable;
    } else {
        Item->setData(Column, Qt::EditRole, Value.isValid() ? Value : QVariant(QString()));
        if (Editable)
            flags |= Qt::ItemIsEditable;
    }
    // Flags are shared by the row, so the calls for its columns add up: a text column and a
    // Boolean column together leave it both editable and checkable. A read-only call takes both
    // away.
    if (!Editable)
        flags &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    if (flags != Item->flags())
        Item->setFlags(flags);
}

QVariant TfrmExtension::Cell(const QTreeWidgetItem *Item, int Column, const TExtensionSetting &Setting) const
{
    // Unset and unchecked look the same on screen; the mark is what makes the first read as no
    // value and the second as False.
    if (Setting.IsBoolean())
        return Item->data(Column, UnsetRole).toBool() ? QVariant() : QVariant(Item->checkState(Column) == Qt::Checked);
    const QVariant v = Item->data(Column, Qt::EditRole);
    // An empty text reads as no value, the counterpart of SetCell, which shows an invalid value as
    // empty text.
    return v.toString().isEmpty() ? QVariant() : v;
}

void TfrmExtension::FillTableGrids()
{
    FFilling = true;
    dgTbl->clear();
    dgFld->clear();
    // Both lists start empty, so that InsertNewRows adds the rows of this fill only.
    FNewTopRows.clear();
    FNewGroupRows.clear();
    const bool open = ProjectOpen();
    const bool hasTable = !FDefinition.Table.isEmpty(), hasField = !FDefinition.Field.isEmpty();
    // What each row takes alike is worked out once: the defaults of the settings and
    // which fields the extension is offered.
    const auto defaults = [](const QList<TExtensionSetting> &Settings) {
        QList<QVariant> values;
        for (const TExtensionSetting &s : Settings)
            values << DefaultValue(s);
        return values;
    };
    const QList<QVariant> tableDefaults = defaults(FDefinition.Table), fieldDefaults = defaults(FDefinition.Field);
    KXPDatabase *db = open ? Lib()->Database() : nullptr;
    if (open && db) {
        const TFieldFilter filter = FieldFilterOf(FDefinition.Type);
        // The rows are grouped by the type of their table, and on the Fields page
        // by their table as well; a table's fields are met together, so each table
        // makes its group once.
        QHash<int, QTreeWidgetItem *> tableTypes, fieldTypes;
        const auto typeRow = [this](QTreeWidget *Grid, QHash<int, QTreeWidgetItem *> &Types, int Code) {
            // A reference into the hash: a code not met before gets a null entry, which the new
            // group row then fills, so later tables of that type find it.
            QTreeWidgetItem *&row = Types[Code];
            if (!row)
                row = AddGroupRow(Grid, nullptr, TableTypeCaption(Code));
            return row;
        };
        // An object not loaded is left out only where the tree leaves it out (loaded
        // tables only shown); otherwise its row holds its table settings.
        for (int t = 1; t <= db->TableCount(); ++t) {
            // Tables are counted from 1. Reports of type "custom" and tables IsLoaded refuses are
            // left out of both grids.
            KXPTable *table = db->TableAt(t);
            if (table->TblReportType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0
                || !IsLoaded(Lib(), table->Name()))
                continue;
            const int code = TableTypeCode(table->TblType());
            const QString name = table->Name();
            if (hasTable) {
                QTreeWidgetItem *row = AddDataRow(dgTbl, typeRow(dgTbl, tableTypes, code));
                // These texts are more than labels: StoreSettings reads the table name from column
                // 0 and the field name from column 2 to address the settings.
                row->setText(0, name);
                row->setText(1, TableTypeCaption(code));
                for (int i = 0; i < FDefinition.Table.size(); ++i) {
                    const TExtensionSetting &s = FDefinition.Table[i];
                    const QVariant v = SettingToFieldValue(Lib()->GetTableExtensionProperty(FDefinition.Name, name, s.Name), s);
                    SetCell(row, FTableFixed + i, s, v.isValid() ? v : tableDefaults[i], true);
                }
            }
            if (hasField) {
                QTreeWidgetItem *tableRow = nullptr;
                for (const auto &field : *table->Fields()) {
                    if (!FieldPassesFilter(filter, *field))
                        continue;
                    // Made at the first field that passes the filter. A table with no such field
                    // gets no group on the Fields page, and neither does a type with no such
                    // table.
                    if (!tableRow)
                        tableRow = AddGroupRow(dgFld, typeRow(dgFld, fieldTypes, code), name);
                    QTreeWidgetItem *row = AddDataRow(dgFld, tableRow);
                    const QString fieldName = field->Name();
                    row->setText(0, name);
                    row->setText(1, TableTypeCaption(code));
                    row->setText(2, fieldName);
                    for (int i = 0; i < FDefinition.Field.size(); ++i) {
                        const TExtensionSetting &s = FDefinition.Field[i];
                        const QVariant v =
                            SettingToFieldValue(Lib()->GetFieldExtensionProperty(FDefinition.Name, name, fieldName, s.Name), s);
                        SetCell(row, FFieldFixed + i, s, v.isValid() ? v : fieldDefaults[i], true);
                    }
                }
            }
        }
    } else {
        // With no project or no database, one "(All)" row for each kind of setting shows the
        // defaults, read-only.
        if (hasTable) {
            QTreeWidgetItem *row = AddDataRow(dgTbl, nullptr);
            row->setText(0, QStringLiteral("(All)"));
            row->setText(1, TableTypeCaption(0));
            for (int i = 0; i < FDefinition.Table.size(); ++i)
                SetCell(row, FTableFixed + i, FDefinition.Table[i], tableDefaults[i], false);
        }
        if (hasField) {
            QTreeWidgetItem *row = AddDataRow(dgFld, nullptr);
            row->setText(0, QStringLiteral("(All)"));
            row->setText(1, TableTypeCaption(0));
            row->setText(2, QStringLiteral("(All)"));
            for (int i = 0; i < FDefinition.Field.size(); ++i)
                SetCell(row, FFieldFixed + i, FDefinition.Field[i], fieldDefaults[i], false);
        }
    }
    // Everything below needs the rows in their grids: expanding, sizing the columns to their
    // content and setting the look.
    InsertNewRows();
    ExpandAllRows(dgTbl);
    ExpandAllRows(dgFld);
    for (QTreeWidget *g : {dgTbl, dgFld}) {
        for (int c = 0; c < g->columnCount(); ++c)
            g->resizeColumnToContents(c);
        SetViewEditable(g, open && db);
    }
    FFilling = false;
}

QList<QTreeWidgetItem *> TfrmExtension::DataRows(QTreeWidget *Grid) const
{
    // Walks the whole tree, children of collapsed groups included, so the apply commands and the
    // storing also reach rows that are out of sight.
    QList<QTreeWidgetItem *> rows;
    for (QTreeWidgetItemIterator it(Grid); *it; ++it)
        if ((*it)->data(0, RowRole).toBool())
            rows << *it;
    return rows;
}

void TfrmExtension::StoreSettings()
{
    if (!FGridsLoaded || !ProjectOpen() || Mode() != TExtensionMode::Extensions)
        return;
    KXP *lib = Lib();
    // Taken from FDefinition and not from the current row: on a row change the list is already on
    // the new extension while the grids still hold the old one.
    const QString ext = FDefinition.Name;
    TWaitCursor wait;
    // Ends an edit still open in the project grid before the rows are read. A default shown for a
    // setting without a stored value is written like a typed one.
    dgProj->CloseEditor();
    for (const TExtensionSetting &s : FDefinition.Project)
        if (const TPropRow *r = dgProj->Row(s.Name))
            lib->SetProjectExtensionProperty(ext, s.Name, FieldToSettingValue(r->IsNull() ? QVariant() : r->Value(), s));
    for (QTreeWidgetItem *row : DataRows(dgTbl))
        for (int i = 0; i < FDefinition.Table.size(); ++i)
            lib->SetTableExtensionProperty(ext, row->text(0), FDefinition.Table[i].Name,
                                           FieldToSettingValue(Cell(row, FTableFixed + i, FDefinition.Table[i]), FDefinition.Table[i]));
    for (QTreeWidgetItem *row : DataRows(dgFld)) {
        for (int i = 0; i < FDefinition.Field.size(); ++i) {
            const TExtensionSetting &s = FDefinition.Field[i];
            const QVariant stored = lib->GetFieldExtensionProperty(ext, row->text(0), row->text(2), s.Name);
            const QVariant value = FieldToSettingValue(Cell(row, FFieldFixed + i, s), s);
            // An invalid value has empty text, so a write is skipped when the cell is empty and
            // nothing but empty text is stored. If "5" is stored and the cell was cleared, the
            // write takes place and the old value goes.
            if (!value.isValid() && value.toString() == stored.toString())
                continue;
            lib->SetFieldExtensionProperty(ext, row->text(0), row->text(2), s.Name, value);
        }
    }
}

void TfrmExtension::done(int Result)
{
    // The settings are kept whatever button closed the dialog.
    StoreSettings();
    // Comes after the store, since it closes the dialog and ends exec.
    QDialog::done(Result);
}

QString TfrmExtension::Settings() const
{
    const int row = CurrentRow();
    QList<QVariant> values;
    if (!FGridsLoaded && Mode() != TExtensionMode::Extensions && row >= 0 && FRows[row].IsEnabled()) {
        // The settings page was never opened: the template keeps what it came with,
        // as that page would have shown it (the incoming values, else the defaults).
        TExtensionSettings definition;
        QString error;
        // A definition that cannot be read still returns the template itself, without settings.
        if (!ReadExtensionSettings(FRows[row].XmlFile, definition, error))
            return BuildSettingsJson(&FRows[row], {}, {}, false);
        // FSettings also has what was typed earlier for a row since left, because LeaveSettings
        // merged it there. The definition goes into a local so that FDefinition does not change.
        values = StartValuesFromSettingsJson(FSettings, definition.Project);
        return BuildSettingsJson(&FRows[row], definition.Project, values, !definition.Project.isEmpty());
    }
    // The page is open or was opened for this row, so the grid has the latest values. In the
    // remaining cases the grids are not loaded and the values are invalid.
    values = ProjectGridValues();
    return BuildSettingsJson(row >= 0 ? &FRows[row] : nullptr, FDefinition.Project, values,
                             FGridsLoaded && !FDefinition.Project.isEmpty());
}

QTreeWidget *TfrmExtension::ActiveRowGrid() const
{
    // Null means that no row grid is in front: either another main page is, or the project
    // settings are. The apply commands stay disabled then.
    if (pcExt->currentIndex() != FAdvancedIndex)
        return nullptr;
    QWidget *page = pcSettings->currentWidget();
    return page == dgTbl ? dgTbl : page == dgFld ? dgFld : nullptr;
}

bool TfrmExtension::CanApplyColToAll() const
{
    QTreeWidget *g = ActiveRowGrid();
    if (!g || !g->currentItem() || !g->currentItem()->data(0, RowRole).toBool())
        return false;
    // The fixed columns name the row's table and field and are no settings, so they cannot be
    // applied to other rows.
    return g->currentColumn() >= (g == dgTbl ? FTableFixed : FFieldFixed);
}

bool TfrmExtension::CanApplyRowToAll() const
{
    QTreeWidget *g = ActiveRowGrid();
    return g && g->currentItem() && g->currentItem()->data(0, RowRole).toBool();
}

void TfrmExtension::ApplyColToAll()
{
    // Checked again although the menu does so, because the steps below use the grid, its current
    // item and column - fixed as an index without further tests.
    if (!CanApplyColToAll())
        return;
    QTreeWidget *g = ActiveRowGrid();
    const int fixed = g == dgTbl ? FTableFixed : FFieldFixed;
    const QList<TExtensionSetting> &settings = g == dgTbl ? FDefinition.Table : FDefinition.Field;
    const int column = g->currentColumn();
    // Turns the grid column back into a setting: with three fixed columns, column 4 is
    // settings[1].
    const TExtensionSetting &s = settings[column - fixed];
    QTreeWidgetItem *current = g->currentItem();
    const QVariant value = Cell(current, column, s);
    // The text is for the question only; the rows receive the value itself. An unset cell asks
    // with empty text and clears the other rows.
    const QString text = value.isValid() ? (s.IsBoolean() ? (value.toBool() ? QStringLiteral("True") : QStringLiteral("False"))
                                                          : value.toString())
                                         : QString();
    if (FContext.Dialogs().MessageDlg(ApplyToAllQuestion(ApplyColumnWhat(s.Name, text)), TMsgDlgType::mtConfirmation, mbYesNo)
        != mrYes)
        return;
    TWaitCursor wait;
    // Keeps the itemChanged handler from clearing the unset mark while an unset Boolean is copied.
    // The values reach the project with the next StoreSettings, not here.
    FFilling = true;
    for (QTreeWidgetItem *row : DataRows(g))
        SetCell(row, column, s, value, true);
    FFilling = false;
    g->setCurrentItem(current, column);
}

void TfrmExtension::ApplyRowToAll()
{
    if (!CanApplyRowToAll())
        return;
    if (FContext.Dialogs().MessageDlg(ApplyToAllQuestion(QStringLiteral("properties of current row")), TMsgDlgType::mtConfirmation,
                                      mbYesNo)
        != mrYes)
        return;
    QTreeWidget *g = ActiveRowGrid();
    const int fixed = g == dgTbl ? FTableFixed : FFieldFixed;
    const QList<TExtensionSetting> &settings = g == dgTbl ? FDefinition.Table : FDefinition.Field;
    QTreeWidgetItem *current = g->currentItem();
    const int column = g->currentColumn();
    // All cells of the row are read before the first write. The current row is among the targets
    // and simply gets its own values back.
    QList<QVariant> values;
    for (int i = 0; i < settings.size(); ++i)
        values << Cell(current, fixed + i, settings[i]);
    TWaitCursor wait;
    FFilling = true;
    for (QTreeWidgetItem *row : DataRows(g))
        for (int i = 0; i < settings.size(); ++i)
            SetCell(row, fixed + i, settings[i], values[i], true);
    FFilling = false;
    // Brings the user back to the cell the command started from; the items were changed in place,
    // so the pointer still holds.
    g->setCurrentItem(current, column);
}
