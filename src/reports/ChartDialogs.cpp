/*
 * Three dialogs that edit report settings: the series of a chart, a list of colors, and the field
 * pairs that lead from one report to another. The caller's values fill a grid of editors, and the
 * readers rebuild the values from what the grid then holds. The chart dialog depends on order:
 * ChartType before SetMode, SetMode before SetTableName, and SetRow last, since each step builds
 * on the one before. Shared helpers treat a combo box without a selection as empty text.
 */
#include "reports/ChartDialogs.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/ReportKinds.h"
#include "genlib/KXP.h"
#include "reports/ChartRules.h"
#include "reports/ReportRules.h"
#include "reports/ReportsHost.h"
#include "widgets/ButtonBox.h"
#include "widgets/PropertyGrid.h"
#include "widgets/WebColorDialog.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The order has to match the header labels and the column count of 6 given to tlFields.
enum { colSeries, colFieldName, colSummary, colYAxis, colRenderAs, colID };

// Adding items to an empty combo box selects the first one; going back to -1 leaves a new cell
// unset, so ComboText reads it as empty.
QComboBox *NewCombo(const QStringList &Items, QWidget *Parent)
{
    auto *c = new QComboBox(Parent);
    c->addItems(Items);
    c->setCurrentIndex(-1);
    return c;
}

void SetComboText(QComboBox *Combo, const QString &Text)
{
    if (!Combo)
        return;
    Combo->setCurrentIndex(Text.isEmpty() ? -1 : int(Combo->findText(Text)));
}

QString ComboText(const QComboBox *Combo) { return Combo && Combo->currentIndex() >= 0 ? Combo->currentText() : QString(); }

KXPTable *FindObject(TAppContext &Context, const QString &Name)
{
    KXP *app = Context.GeneratorApp.get();
    KXPDatabase *db = app ? app->Database() : nullptr;
    return db && !Name.isEmpty() ? db->Tables()->Item(Name) : nullptr;
}
}

// ---- TfrmChartFields ----

TfrmChartFields::TfrmChartFields(TAppContext &Context, TReportsHost *Host, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FHost(Host)
{
    setObjectName(QStringLiteral("frmChartFields"));
    setWindowTitle(QStringLiteral("Chart"));
    tlFields = new QTableWidget(0, 6, this);
    tlFields->setObjectName(QStringLiteral("tlFields"));
    tlFields->setHorizontalHeaderLabels({QStringLiteral("Series"), QStringLiteral("Field Name"), QStringLiteral("Summary"),
                                         QStringLiteral("Y Axis"), QStringLiteral("Render As"), QStringLiteral("ID")});
    tlFields->setColumnHidden(colID, true);
    tlFields->verticalHeader()->setVisible(false);
    tlFields->horizontalHeader()->setSectionsMovable(false);
    tlFields->horizontalHeader()->setStretchLastSection(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (FHost)
            FHost->OpenHelpFile(HelpPage);
    });
    auto *l = new QVBoxLayout(this);
    l->addWidget(tlFields);
    l->addWidget(buttons);
    resize(560, 360);
}

bool TfrmChartFields::Execute() { return exec() == QDialog::Accepted; }

// Sets up what depends on the chart type: the Render As choices and the two optional columns.
// ChartType is read here, so it has to be set first. The rows are removed because their combo
// boxes hold the previous choices; SetTableName makes new ones.
void TfrmChartFields::SetMode(TChartType AMode)
{
    FMode = AMode;
    FCaption = QString(AMode == TChartType::ctMultiSeries ? "Multi-Series"
                       : AMode == TChartType::ctCombination ? "Multi-Series Combination"
                                                            : "Candlestick")
        + QStringLiteral(" Chart");
    setWindowTitle(FCaption);
    FRenderAs = {QStringLiteral("Column"), QStringLiteral("Line")};
    if (ChartType == 4001 || ChartType == 4101 || ChartType == 4031)
        FRenderAs << QStringLiteral("Area");
    tlFields->setColumnHidden(colYAxis, !YAxisVisible());
    tlFields->setColumnHidden(colRenderAs, !RenderAsVisible());
    tlFields->setRowCount(0);
}

// Both the mode and the type must fit: in combination mode 4092 shows Y Axis but not Render As,
// 4001 the reverse, and 4031 shows both.
bool TfrmChartFields::YAxisVisible() const
{
    return FMode == TChartType::ctCombination && (ChartType == 4031 || ChartType == 4131 || ChartType == 4141 || ChartType == 4092);
}

bool TfrmChartFields::RenderAsVisible() const { return FMode == TChartType::ctCombination && ChartType != 4092; }

// Rebuilds the grid for a table. An unknown name changes FTableName alone and leaves the rows and
// field choices as they were.
void TfrmChartFields::SetTableName(const QString &Value)
{
    FTableName = Value;
    const KXPTable *t = FindObject(FContext, Value);
    if (!t)
        return;
    FFieldOptions = QStringList{QString()};
    for (const auto &f : *t->Fields())
        if (IsNumericFieldType(f->FldType()))
            FFieldOptions << f->FldName();
    tlFields->setRowCount(0);
    // There is a row for each field of the table, not for each numeric one: with 8 fields, 3 of
    // them numeric, the grid has 8 rows, and each row offers a blank and 3 names.
    const int n = t->Fields()->Count();
    tlFields->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        tlFields->setItem(r, colSeries, new QTableWidgetItem(QStringLiteral("Series %1").arg(r + 1)));
        tlFields->item(r, colSeries)->setFlags(Qt::ItemIsEnabled);
        auto *field = NewCombo(FFieldOptions, tlFields);
        tlFields->setCellWidget(r, colFieldName, field);
        tlFields->setCellWidget(r, colSummary, NewCombo(ChartSummaryItems(), tlFields));
        tlFields->setCellWidget(r, colYAxis, NewCombo({QStringLiteral("1"), QStringLiteral("2")}, tlFields));
        tlFields->setCellWidget(r, colRenderAs, NewCombo(FRenderAs, tlFields));
        // Connected after the combo box is filled and reset, so building the row does not trigger
        // the defaults. The captured r is the row number, which fits as long as rows are not moved
        // or inserted.
        connect(field, &QComboBox::currentIndexChanged, this, [this, r] { FieldChanged(r); });
    }
}

QComboBox *TfrmChartFields::Combo(int Row, int Column) const { return qobject_cast<QComboBox *>(tlFields->cellWidget(Row, Column)); }
int TfrmChartFields::RowCount() const { return tlFields->rowCount(); }

// Fills gaps after the field changes and leaves values already chosen alone: SUM for the summary
// and, in combination mode, axis 1. Render As gets no default.
void TfrmChartFields::FieldChanged(int Row)
{
    if (ComboText(Combo(Row, colSummary)).isEmpty())
        SetComboText(Combo(Row, colSummary), QStringLiteral("SUM"));
    if (FMode == TChartType::ctCombination && ComboText(Combo(Row, colYAxis)).isEmpty())
        SetComboText(Combo(Row, colYAxis), QStringLiteral("1"));
}

void TfrmChartFields::SetRow(int Index, const QString &Field, const QString &Summary, const QString &YAxis, const QString &RenderAs)
{
    if (Index < 0 || Index >= RowCount())
        return;
    QComboBox *f = Combo(Index, colFieldName);
    // Holds back currentIndexChanged, so loading a stored row does not run FieldChanged. A stored
    // empty summary stays empty.
    const QSignalBlocker block(f);
    // A series field the list does not offer (not numeric, say a text field counted)
    // stays a choice of its row, so OK does not drop the series.
    if (f && !Field.isEmpty() && f->findText(Field) < 0)
        f->addItem(Field);
    SetComboText(f, Field);
    SetComboText(Combo(Index, colSummary), Summary);
    SetComboText(Combo(Index, colYAxis), YAxis);
    SetComboText(Combo(Index, colRenderAs), RenderAs);
}

// Signals are live here, unlike in SetRow, so setting a new field also brings in the defaults of
// FieldChanged, as if the user had picked it.
void TfrmChartFields::SetField(int Index, const QString &Field)
{
    if (Index >= 0 && Index < RowCount())
        SetComboText(Combo(Index, colFieldName), Field);
}

// An index outside the grid has no cell widget, so Combo gives null and these four readers return
// empty text.
QString TfrmChartFields::Field(int Index) const { return ComboText(Combo(Index, colFieldName)); }
QString TfrmChartFields::Summary(int Index) const { return ComboText(Combo(Index, colSummary)); }
QString TfrmChartFields::YAxis(int Index) const { return ComboText(Combo(Index, colYAxis)); }
QString TfrmChartFields::RenderAs(int Index) const { return ComboText(Combo(Index, colRenderAs)); }

void TfrmChartFields::showEvent(QShowEvent *Event)
{
    OldReportName = ReportName;
    setWindowTitle(ReportName.isEmpty() ? FCaption : FCaption + QStringLiteral(" - ") + ReportName);
    QDialog::showEvent(Event);
}

// ---- TfrmPalette ----

TfrmPalette::TfrmPalette(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmPalette"));
    setWindowTitle(QStringLiteral("Color Palette"));
    auto *plButton = new QWidget(this);
    plButton->setObjectName(QStringLiteral("plButton"));
    auto *bl = new QHBoxLayout(plButton);
    bl->setContentsMargins(0, 0, 0, 0);
    // The position in these arrays is the index handed to plButtonButtonClick, so a change of
    // order has to be made in its switch too.
    const char *hints[] = {"Add", "Remove", "Move up", "Move down"};
    const char *glyphs[] = {"+", "-", "\u2191", "\u2193"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(plButton);
        b->setText(QString::fromUtf8(glyphs[i]));
        b->setToolTip(QString::fromLatin1(hints[i]));
        b->setObjectName(QStringLiteral("plButton%1").arg(i));
        connect(b, &QToolButton::clicked, this, [this, i] { plButtonButtonClick(i); });
        bl->addWidget(b);
    }
    bl->addStretch();
    inspPalette = new TPropertyGrid(this);
    inspPalette->setObjectName(QStringLiteral("inspPalette"));
    inspPalette->SetHeaderWidth(40);
    inspPalette->SetColorChooser([this](const QColor &Current, QWidget *) { return ShowWebColorDlg(inspPalette, Current); });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addWidget(plButton);
    l->addWidget(inspPalette);
    l->addWidget(buttons);
    resize(300, 360);
}

bool TfrmPalette::Execute() { return exec() == QDialog::Accepted; }

// The row comes back without name or caption, so callers run Renumber once the rows are in place.
TPropRow *TfrmPalette::AddColorRow()
{
    TPropRow *r = inspPalette->AddRow(QString(), QString(), TPropEditor::Color);
    r->AnyColorText = true;
    return r;
}

void TfrmPalette::SetColors(const QString &Value)
{
    inspPalette->ClearRows();
    for (const QString &c : SplitPalette(Value))
        inspPalette->SetValue(AddColorRow(), c);
    Renumber();
}

QString TfrmPalette::Colors() const
{
    QStringList L;
    for (TPropRow *r : inspPalette->EditorRows())
        L << r->Text();
    return JoinPalette(L);
}

// Names and captions follow the position, counted from 1, so the third row is Color3 with caption
// 3. It has to run after an add, remove or move, or the numbers would no longer match the order
// that Colors reads.
void TfrmPalette::Renumber()
{
    const QList<TPropRow *> rows = inspPalette->EditorRows();
    for (int i = 0; i < rows.size(); ++i) {
        rows[i]->Name = QStringLiteral("Color%1").arg(i + 1);
        inspPalette->SetCaption(rows[i], QString::number(i + 1));
    }
}

void TfrmPalette::plButtonButtonClick(int Index)
{
    // Closed before the rows are touched, so no editor stays open on a row that is removed or
    // moved.
    inspPalette->CloseEditor();
    TPropRow *focused = inspPalette->FocusedRow();
    const QList<TPropRow *> rows = inspPalette->EditorRows();
    // Without a focused row pos is -1, which fails the tests of both moves; only Add then does
    // something.
    const int pos = focused ? int(rows.indexOf(focused)) : -1;
    switch (Index) {
    case 0: {
        // The new row opens for typing at once.
        TPropRow *r = AddColorRow();
        Renumber();
        inspPalette->FocusRow(r);
        inspPalette->setFocus();
        inspPalette->EditRow(r);
        if (QWidget *e = inspPalette->OpenEditor())
            e->setFocus();
        break;
    }
    case 1:
        if (focused) {
            inspPalette->RemoveRow(focused);
            Renumber();
        }
        break;
    case 2:
        if (pos > 0) {
            inspPalette->MoveRow(focused, nullptr, pos - 1);
            Renumber();
            inspPalette->FocusRow(focused);
        }
        break;
    case 3:
        // With three rows, pos 1 passes since 2 is less than 3, while pos 2 fails and the last row
        // stays where it is.
        if (pos >= 0 && pos + 1 < rows.size()) {
            inspPalette->MoveRow(focused, nullptr, pos + 1);
            Renumber();
            inspPalette->FocusRow(focused);
        }
        break;
    }
}

// ---- TfrmDrillDown ----

TfrmDrillDown::TfrmDrillDown(TAppContext &Context, TCurrentObjects &Current, QWidget *Parent)
    : QDialog(Parent), FContext(Context), FCurrent(Current)
{
    setObjectName(QStringLiteral("frmDrillDown"));
    setWindowTitle(QStringLiteral("Drill Down"));
    cbDetailReport = new QComboBox(this);
    cbDetailReport->setObjectName(QStringLiteral("cbDetailReport"));
    tlDrillDown = new QTableWidget(0, 2, this);
    tlDrillDown->setObjectName(QStringLiteral("tlDrillDown"));
    tlDrillDown->setHorizontalHeaderLabels({QStringLiteral("Source Field (Current Report)"), QStringLiteral("Target Field (Detail Report)")});
    tlDrillDown->verticalHeader()->setVisible(false);
    tlDrillDown->horizontalHeader()->setStretchLastSection(true);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Detail report"), this));
    top->addWidget(cbDetailReport, 1);
    auto *buttons = new TNoDefaultButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(tlDrillDown);
    l->addWidget(buttons);
    resize(520, 340);
    // FShown is false while FormShow fills the list, so the index changes made there do not
    // collect and reload the fields at each step.
    connect(cbDetailReport, &QComboBox::currentIndexChanged, this, [this] {
        if (FShown)
            cbDetailReportChange();
    });
}

bool TfrmDrillDown::Execute() { return exec() == QDialog::Accepted; }

void TfrmDrillDown::showEvent(QShowEvent *Event)
{
    if (!FShown)
        FormShow();
    QDialog::showEvent(Event);
}

void TfrmDrillDown::FormShow()
{
    FShown = false;
    cbDetailReport->clear();
    cbDetailReport->addItem(QString());
    cbDetailReport->addItems(FContext.ProjectObjects.Names());
    cbDetailReport->setCurrentIndex(FDetailReport.isEmpty() ? 0 : int(cbDetailReport->findText(FDetailReport)));
    LoadFields();
    FShown = true;
}

// The pairs are read before LoadFields empties the grid, and FDetailReport is set before that call
// because LoadFields takes the target fields from it.
void TfrmDrillDown::cbDetailReportChange()
{
    // The pairs chosen so far are kept where their names are still offered.
    FSourceFields = SourceFields();
    FTargetFields = TargetFields();
    FDetailReport = cbDetailReport->currentText();
    LoadFields();
}

QComboBox *TfrmDrillDown::SourceCombo(int Row) const { return qobject_cast<QComboBox *>(tlDrillDown->cellWidget(Row, 0)); }
QComboBox *TfrmDrillDown::TargetCombo(int Row) const { return qobject_cast<QComboBox *>(tlDrillDown->cellWidget(Row, 1)); }

// Builds one row per usable source field and puts the stored pairs back by position. Without a
// current table the grid stays empty; without a detail report the stored pairs are dropped, as
// there are no target fields for them.
void TfrmDrillDown::LoadFields()
{
    tlDrillDown->setRowCount(0);
    KXPTable *table = FCurrent.GetCurrentTable();
    if (!table)
        return;
    if (FDetailReport.isEmpty()) {
        FSourceFields.clear();
        FTargetFields.clear();
    }
    QStringList sources{QString()}, targets{QString()};
    FCurrent.SetBookmark();
    for (const auto &f : *table->Fields())
        if (IsDetailSummaryField(table, *f) || IsCrosstabField(table, *f))
            sources << f->FldName();
    if (const KXPTable *detail = FindObject(FContext, FDetailReport))
        for (const auto &f : *detail->Fields())
            targets << f->FldName();
    FCurrent.GotoBookmark();
    // The blank choice at the head of sources is not a field, so 4 entries make 3 rows.
    tlDrillDown->setRowCount(int(sources.size() - 1));
    for (int r = 0; r + 1 < sources.size(); ++r) {
        tlDrillDown->setCellWidget(r, 0, NewCombo(sources, tlDrillDown));
        tlDrillDown->setCellWidget(r, 1, NewCombo(targets, tlDrillDown));
    }
    const QStringList src = FSourceFields.split(QStringLiteral("||"));
    const QStringList dst = FTargetFields.split(QStringLiteral("||"));
    for (int i = 0; i < tlDrillDown->rowCount(); ++i) {
        // Source and target are checked apart. With A||B stored and B not offered, row 0 gets A,
        // while row 1 keeps a blank source and still gets its target if that one is offered.
        if (i < src.size() && sources.contains(src.at(i)))
            SetComboText(SourceCombo(i), src.at(i));
        if (i < dst.size() && targets.contains(dst.at(i)))
            SetComboText(TargetCombo(i), dst.at(i));
    }
    tlDrillDown->resizeColumnsToContents();
}

// Half-filled rows are left out for both columns alike, so the two lists have the same length and
// their positions match. If rows 0 and 2 are complete, the result holds two names, which go into
// rows 0 and 1 on the next LoadFields.
QString TfrmDrillDown::Collect(int Column)
{
    QStringList L;
    for (int r = 0; r < tlDrillDown->rowCount(); ++r) {
        const QString s = ComboText(SourceCombo(r)), t = ComboText(TargetCombo(r));
        if (!s.isEmpty() && !t.isEmpty())
            L << (Column == 0 ? s : t);
    }
    return L.join(QStringLiteral("||"));
}

// Before the first show, with no rows built, the stored value is returned as it was set. After
// that the grid decides and overwrites it, even when it has no rows.
QString TfrmDrillDown::SourceFields()
{
    if (FShown || tlDrillDown->rowCount() > 0)
        FSourceFields = Collect(0);
    return FSourceFields;
}

QString TfrmDrillDown::TargetFields()
{
    if (FShown || tlDrillDown->rowCount() > 0)
        FTargetFields = Collect(1);
    return FTargetFields;
}
