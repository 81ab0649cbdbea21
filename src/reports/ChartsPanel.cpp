/*
 * Joins the chart list of a report to two property grids, one for the chart's own settings and one
 * for the chart extension's options. Choosing a chart leads to LoadChart, which makes it current
 * and fills both grids; an edit then travels through a value-changed handler into that current
 * chart. FLoading is shared by these paths: while it is set, the handlers ignore changes the panel
 * makes itself. Row names are the keys that tie BuildRows, LoadChart and ProcessRow together, so
 * they must agree in all three. A chart name takes its own way, through RenameChart when the
 * editor closes.
 */
#include "reports/ChartsPanel.h"
#include "core/AppContext.h"
#include "core/CurrentObjects.h"
#include "core/DialogService.h"
#include "core/ReportKinds.h"
#include "core/WaitCursor.h"
#include "genlib/KXP.h"
#include "reports/ChartDialogs.h"
#include "reports/ReportsHost.h"
#include "widgets/WebColorDialog.h"
#include "widgets/WrapToolBar.h"
#include <QFileInfo>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// The row is taken before the base class closes the editor, since the focus may move while it
// closes. The signal follows afterwards, when listeners can read the row's final text.
void TChartInspector::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    TPropRow *row = FocusedRow();
    TPropertyGrid::closeEditor(Editor, Hint);
    if (row)
        emit EditorClosed(row);
}

namespace {
// The first text is both the middle of the row name and the setting name that ProcessRow looks up;
// the second is the caption. "StartValue" thus gives the row rTrendlineStartValue1, and changing
// the first text would cut the row off from its setting.
const char *const TrendlineRows[][2] = {
    {"Show", "Show"}, {"StartValue", "Start value"}, {"EndValue", "End value"}, {"Color", "Color"},
    {"DisplayValue", "Display value"}, {"Thickness", "Thickness"}, {"IsTrendZone", "Trend zone"},
    {"ShowOnTop", "Show on top"}, {"Alpha", "Transparency (%)"}, {"ToolText", "Tool text"},
    {"ValueOnRight", "Value on right"}, {"Dashed", "Dashed"}, {"DashLen", "Dash length"}, {"DashGap", "Dash gap"},
    {"SecondaryYAxis", "For secondary Y-axis"}};

// ProcessRow compares check rows with exactly "True", so these spellings must stay as they are.
QString BoolText(bool B) { return B ? QStringLiteral("True") : QStringLiteral("False"); }
// A colour row offers the named colours and shows "Default" for no colour.
void SetChartColorRow(TPropRow *Row)
{
    Row->ColorNames = true;
    Row->NullText = QStringLiteral("Default");
}
QString NoBlanks(QString S) { return S.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')); }
// What the chart grids show, told apart from every other chart of the project (the
// subject of the grids, TPropertyGrid::ShowSubject); empty for no chart. A line
// break is in no object or chart name.
QString ChartSubject(const QString &TableName, const KXPChart *Chart)
{
    return Chart && !TableName.isEmpty() ? TableName + QLatin1Char('\n') + Chart->Name() : QString();
}
}

// Builds the widgets, then the rows, and connects the grids last. The chart type registry is made
// here from the context, so the list of types is fixed for the life of the panel.
TChartsPanel::TChartsPanel(TAppContext &Context, TCurrentObjects &Current, TReportsHost &Host, QWidget *TabCharts,
                           QTabWidget *PcChart, QWidget *TsChartGeneral)
    : QObject(TabCharts), FContext(Context), FCurrent(Current), FHost(Host), FRegistry(Context.ChartTypes)
{
    // Left: the toolbar and the chart list; right: the page control.
    auto *left = new QWidget(TabCharts);
    left->setObjectName(QStringLiteral("plChartList"));
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    // Every command shows whole however narrow the list is: the buttons wrap into rows.
    tbChart = new TWrapToolBar(QStringLiteral("Chart"), left);
    tbChart->setObjectName(QStringLiteral("tbChart"));
    const auto addAction = [this](const char *Name, const char *Caption) {
        QAction *a = tbChart->addAction(QString::fromLatin1(Caption));
        a->setObjectName(QString::fromLatin1(Name));
        a->setToolTip(QString::fromLatin1(Caption));
        return a;
    };
    dxBarBtnAddChart = addAction("dxBarBtnAddChart", "Add");
    dxBarBtnRemoveChart = addAction("dxBarBtnRemoveChart", "Remove");
    dxBarBtnMoveUpChart = addAction("dxBarBtnMoveUpChart", "Move Up");
    dxBarBtnMoveDownChart = addAction("dxBarBtnMoveDownChart", "Move Down");
    dxBarBtnCopyChart = addAction("dxBarBtnCopyChart", "Copy");
    connect(dxBarBtnAddChart, &QAction::triggered, this, &TChartsPanel::dxBarBtnAddChartClick);
    connect(dxBarBtnRemoveChart, &QAction::triggered, this, &TChartsPanel::dxBarBtnRemoveChartClick);
    connect(dxBarBtnMoveUpChart, &QAction::triggered, this, &TChartsPanel::dxBarBtnMoveUpChartClick);
    connect(dxBarBtnMoveDownChart, &QAction::triggered, this, &TChartsPanel::dxBarBtnMoveDownChartClick);
    connect(dxBarBtnCopyChart, &QAction::triggered, this, &TChartsPanel::dxBarBtnCopyChartClick);
    ctChart = new QTreeWidget(left);
    ctChart->setObjectName(QStringLiteral("ctChart"));
    ctChart->setHeaderHidden(true);
    ctChart->setRootIsDecorated(false);
    ctChart->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ll->addWidget(tbChart);
    ll->addWidget(ctChart);
    // Filling and clearing the tree also moves its current item, and the flag keeps those moves
    // from loading charts.
    connect(ctChart, &QTreeWidget::currentItemChanged, this, [this] {
        if (!FLoading)
            ctChartChange();
    });
    // This signal also comes when a node's text changes, for instance after a rename. Comparing
    // the box with the chart tells a real click apart, which matters because ToggleChartShow flips
    // the stored value rather than copying the box.
    connect(ctChart, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item) {
        if (FLoading)
            return;
        KXPTable *t = Table();
        KXPChart *c = t ? t->Charts()->Item(Item->text(0)) : nullptr;
        if (c && c->Show() != (Item->checkState(0) == Qt::Checked))
            ToggleChartShow(Item);
    });

    // The splitter takes the page control's place; the window puts it into the tab.
    splChart = new QSplitter(TabCharts);
    splChart->setObjectName(QStringLiteral("splChart"));
    // The page control is taken out of the tab's layout before the splitter adopts it, so the
    // layout no longer manages a widget that lives elsewhere.
    if (QLayout *l = TabCharts->layout())
        l->removeWidget(PcChart);
    splChart->addWidget(left);
    splChart->addWidget(PcChart);
    // Extra width goes to the page control at index 1, while the chart list keeps its size when
    // the window grows.
    splChart->setStretchFactor(1, 1);
    splChart->setSizes({180, 520});

    inspChart = new TChartInspector(TsChartGeneral);
    inspChart->setObjectName(QStringLiteral("inspChart"));
    inspChart->SetHeaderWidth(195);
    if (!TsChartGeneral->layout())
        new QVBoxLayout(TsChartGeneral);
    TsChartGeneral->layout()->addWidget(inspChart);
    tsChartAdvanced = new QWidget(PcChart);
    tsChartAdvanced->setObjectName(QStringLiteral("tsChartAdvanced"));
    auto *al = new QVBoxLayout(tsChartAdvanced);
    al->setContentsMargins(0, 0, 0, 0);
    vgChartAdvanced = new TPropertyGrid(tsChartAdvanced);
    vgChartAdvanced->setObjectName(QStringLiteral("vgChartAdvanced"));
    vgChartAdvanced->SetHeaderWidth(203);
    al->addWidget(vgChartAdvanced);
    PcChart->addTab(tsChartAdvanced, QStringLiteral("Advanced"));

    // Colour rows choose through the web colour picker, placed at the focused row.
    inspChart->SetColorChooser([this](const QColor &Current, QWidget *) { return ShowWebColorDlg(inspChart, Current); });
    vgChartAdvanced->SetColorChooser(
        [this](const QColor &Current, QWidget *) { return ShowWebColorDlg(vgChartAdvanced, Current); });

    // The rows must exist before anything is loaded, as later code finds them by name. They are
    // also built before the signals are connected, so setting them up cannot count as an edit.
    BuildRows();
    connect(inspChart, &TPropertyGrid::ValueChanged, this, &TChartsPanel::inspChartEditValueChanged);
    connect(inspChart, &TPropertyGrid::ButtonClicked, this, [this](TPropRow *Row, int) { ChartButtonClick(Row); });
    connect(inspChart, &TChartInspector::EditorClosed, this, [this](TPropRow *Row) {
        // A name editor that closes while the grid is being filled names no chart.
        if (!FLoading && Row->Name == QLatin1String("rChartName"))
            RenameChart(Row->Text());
    });
    connect(vgChartAdvanced, &TPropertyGrid::ValueChanged, this, &TChartsPanel::vgChartAdvancedEditValueChanged);
    // The tree is still empty here, so this clears and disables both grids until charts are
    // loaded.
    UpdateChartGrid();
}

TChartsPanel::~TChartsPanel() = default;

// These three ask the context and the current objects at every call and keep no pointer, so a
// handler follows a change of report or chart at once. The handlers test the results for null
// before using them.
KXP *TChartsPanel::App() const { return FContext.GeneratorApp.get(); }
KXPTable *TChartsPanel::Table() const { return FCurrent.GetCurrentTable(); }
KXPChart *TChartsPanel::Chart() const { return FCurrent.GetCurrentChart(); }

// Creates the inspector's rows with their editors, items and limits. Rows that depend on the chart
// type start hidden and are switched by ApplyRows; other hidden rows are still filled by LoadChart
// and understood by ProcessRow.
void TChartsPanel::BuildRows()
{
    TChartInspector *g = inspChart;
    const auto row = [g](const char *Name, const char *Caption, TPropEditor Editor, TPropRow *Parent) {
        return g->AddRow(QString::fromLatin1(Name), QString::fromLatin1(Caption), Editor, Parent);
    };
    const auto hide = [g](TPropRow *R) { g->SetRowVisible(R, false); };
    TPropRow *c = g->AddCategory(QStringLiteral("rChart"), QStringLiteral("Chart"));
    row("rChartName", "Name", TPropEditor::Text, c);
    row("rChartCaption", "Caption", TPropEditor::Button, c);
    TPropRow *type = row("rChartType", "Chart type", TPropEditor::Combo, c);
    type->Items = FRegistry.Names();
    type->DropDownRows = 30;
    row("rChartShow", "Show", TPropEditor::Check, c);
    row("rChartSortType", "Sort type", TPropEditor::Combo, c)->Items = ChartSortTypeItems();
    row("rChartSortSeq", "Custom sort sequence", TPropEditor::Text, c);
    row("rChartPosition", "Position", TPropEditor::Combo, c)->Items = ChartPositionItems();
    for (const char *n : {"rChartWidth", "rChartHeight"}) {
        // Index 6 is the first letter after "rChart", so 'W' marks rChartWidth and the other name
        // gets the caption "Height".
        TPropRow *r = row(n, n[6] == 'W' ? "Width" : "Height", TPropEditor::Spin, c);
        r->Min = 0;
        r->Max = 9999;
    }
    hide(row("rChartShowHover", "Hover", TPropEditor::Check, c));
    row("rChartColorPalette", "Color palette", TPropEditor::Button, c);
    TPropRow *alpha = row("rChartAlpha", "Color opacity (%)", TPropEditor::Spin, c);
    alpha->Min = 0;
    alpha->Max = 100;
    hide(row("rChartShowValues", "Show values", TPropEditor::Check, c));
    hide(row("rChartShowLabels", "Show labels", TPropEditor::Check, c));
    TPropRow *bg = row("rChartBgColor", "Background color", TPropEditor::Color, c);
    SetChartColorRow(bg);
    hide(bg);

    TPropRow *x = g->AddCategory(QStringLiteral("rChartXAxis"), QStringLiteral("Category (X) Axis"));
    row("rChartXCaption", "Title", TPropEditor::Button, x);
    row("rChartXFieldName", "Category field", TPropEditor::Combo, x);
    hide(row("rChartXNameFieldName", "Name field", TPropEditor::Combo, x));

    TPropRow *y = g->AddCategory(QStringLiteral("rChartYAxis"), QStringLiteral("Value (Y) Axis"));
    row("rChartYCaption", "Title", TPropEditor::Button, y);
    row("rChartYFieldName", "Value field", TPropEditor::Combo, y);
    row("rChartSummaryValue", "Summary value", TPropEditor::Combo, y)->Items = ChartSummaryItems();
    hide(row("rChartYCaption2", "Title 2", TPropEditor::Button, y));
    hide(row("rChartYFieldName2", "Value field 2", TPropEditor::Combo, y));
    // These four rows together hold the one value field text of a candlestick chart, in the order
    // open, high, low, close.
    for (const auto &n : {std::pair{"rOpenFieldName", "Open field"}, std::pair{"rHighFieldName", "High field"},
                          std::pair{"rLowFieldName", "Low field"}, std::pair{"rCloseFieldName", "Close field"}})
        hide(row(n.first, n.second, TPropEditor::Combo, y));

    TPropRow *s = g->AddCategory(QStringLiteral("rChartSeries"), QStringLiteral("Series"));
    TPropRow *sortAs = row("rChartSortAs", "Sort as", TPropEditor::Combo, s);
    sortAs->Items = {QStringLiteral("STRING"), QStringLiteral("NUMBER"), QStringLiteral("DATE"), QStringLiteral("MONTHNAME"), QString()};
    hide(sortAs);
    row("rChartSeriesType", "Series type", TPropEditor::Combo, s);
    TPropRow *cols = row("rChartSeriesColumns", "Series fields", TPropEditor::Button, s);
    cols->TextReadOnly = true;
    row("rChartSeriesFieldName", "Series field", TPropEditor::Combo, s);
    // The empty first item stands for no sorting of the series field.
    row("rChartSeriesFieldOrder", "Sort", TPropEditor::Combo, s)->Items = {QString(), QStringLiteral("ASC"), QStringLiteral("DESC")};

    TPropRow *d = g->AddCategory(QStringLiteral("rChartDrillDown"), QStringLiteral("Drill Down"));
    row("rChartDetailReport", "Detail report", TPropEditor::Button, d)->TextReadOnly = true;
    // Delete leaves the rows that cannot be empty as they are: a chart always has a
    // name, a type, a position, a series type and a summary, and the series fields
    // and the detail report are set by their buttons alone.
    for (const char *n : {"rChartName", "rChartType", "rChartPosition", "rChartSeriesType", "rChartSummaryValue",
                          "rChartSeriesColumns", "rChartDetailReport"})
        g->Row(QString::fromLatin1(n))->DeleteClears = false;

    TPropRow *t = g->AddCategory(QStringLiteral("rTrendline1"), QStringLiteral("Trendline 1"));
    for (const auto &tr : TrendlineRows) {
        // The closing "1" is the trendline number and is repeated in the row's tag. ProcessRow
        // cuts the setting name out from between "rTrendline" and this one digit, so a number of
        // two digits would not fit the scheme.
        const QString name = QStringLiteral("rTrendline") + QString::fromLatin1(tr[0]) + QStringLiteral("1");
        const QString prop = QString::fromLatin1(tr[0]);
        // Start and end values, dash settings and the tool text keep the plain text editor;
        // ProcessRow parses numbers among them by the type of the setting.
        TPropEditor editor = TPropEditor::Text;
        if (prop == QLatin1String("Show") || prop == QLatin1String("IsTrendZone") || prop == QLatin1String("ShowOnTop")
            || prop == QLatin1String("ValueOnRight") || prop == QLatin1String("Dashed") || prop == QLatin1String("SecondaryYAxis"))
            editor = TPropEditor::Check;
        else if (prop == QLatin1String("Color"))
            editor = TPropEditor::Color;
        else if (prop == QLatin1String("Thickness") || prop == QLatin1String("Alpha"))
            editor = TPropEditor::Spin;
        TPropRow *r = g->AddRow(name, QString::fromLatin1(tr[1]), editor, t);
        r->Tag = 1;
        if (editor == TPropEditor::Color)
            SetChartColorRow(r);
        if (editor == TPropEditor::Spin) {
            r->Min = 1;
            r->Max = prop == QLatin1String("Alpha") ? 100 : 9999;
        }
    }
    hide(t);
}

// An empty text is passed as an invalid variant, so the row becomes unset instead of holding an
// empty string. An unknown row name is ignored.
void TChartsPanel::SetText(const QString &Row, const QString &Text)
{
    if (TPropRow *r = inspChart->Row(Row))
        inspChart->SetValue(r, Text.isEmpty() ? QVariant() : QVariant(Text));
}

QString TChartsPanel::Text(const QString &Row) const { return inspChart->Text(Row); }

void TChartsPanel::SetGridEnabled(TPropertyGrid *Grid, bool Enabled) { Grid->setEnabled(Enabled); }

QTreeWidgetItem *TChartsPanel::SelectedNode() const { return ctChart->currentItem(); }

QStringList TChartsPanel::ChartNames() const
{
    QStringList L;
    for (int i = 0; i < ctChart->topLevelItemCount(); ++i)
        L << ctChart->topLevelItem(i)->text(0);
    return L;
}

QString TChartsPanel::SelectedChartName() const { return SelectedNode() ? SelectedNode()->text(0) : QString(); }

// Making the node current raises the tree's change signal, which loads the chart into the grids
// unless FLoading is set. A name that is not in the list leaves the selection alone.
void TChartsPanel::SelectChart(const QString &Name)
{
    for (int i = 0; i < ctChart->topLevelItemCount(); ++i)
        if (ctChart->topLevelItem(i)->text(0) == Name) {
            ctChart->setCurrentItem(ctChart->topLevelItem(i));
            return;
        }
}

// Refills the field lists and the tree for a report; a null table empties both. The field items
// are set before a chart is loaded, so its field names meet the lists of their own report.
void TChartsPanel::LoadCharts(KXPTable *ATable)
{
    inspChart->BeginUpdate();
    const TChartFieldLists lists = ChartFieldLists(ATable);
    // Kept for later: when a chart is switched to "Series Field", ProcessRow checks its first
    // value field against this list.
    FValueFields = lists.Value;
    inspChart->SetItems(inspChart->Row(QStringLiteral("rChartXFieldName")), lists.Category);
    inspChart->SetItems(inspChart->Row(QStringLiteral("rChartYFieldName")), lists.Value);
    inspChart->SetItems(inspChart->Row(QStringLiteral("rChartSeriesFieldName")), lists.Series);
    for (const char *n : {"rChartXNameFieldName", "rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"})
        inspChart->SetItems(inspChart->Row(QString::fromLatin1(n)), lists.NameAndCandlestick);
    inspChart->EndUpdate();

    FLoading = true;
    ctChart->clear();
    if (ATable)
        for (const auto &c : *ATable->Charts())
            AddChart(c.get(), false);
    FLoading = false;
    // The selection is made after the flag is cleared, because it is the change signal that loads
    // the first chart. With no charts there is no signal, so LoadChart is called with null to
    // empty the grids.
    if (ctChart->topLevelItemCount() > 0)
        ctChart->setCurrentItem(ctChart->topLevelItem(0));
    else
        LoadChart(nullptr);
    UpdateChartGrid();
}

// Adds a node for the chart and, with Load, also selects and shows it. LoadCharts passes false and
// selects once at the end, so filling a long list does not load chart after chart.
void TChartsPanel::AddChart(KXPChart *AChart, bool Load)
{
    if (!AChart)
        return;
    // The earlier state is put back rather than false, since LoadCharts calls this while its own
    // loading flag is set.
    const bool wasLoading = FLoading;
    FLoading = true;
    auto *node = new QTreeWidgetItem(ctChart, {AChart->Name()});
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    node->setCheckState(0, AChart->Show() ? Qt::Checked : Qt::Unchecked);
    FLoading = wasLoading;
    if (Load) {
        // Selecting under the flag silences the change signal, and the direct LoadChart call then
        // loads the chart once.
        FLoading = true;
        ctChart->setCurrentItem(node);
        FLoading = wasLoading;
        LoadChart(AChart);
    }
}

void TChartsPanel::ctChartChange()
{
    KXPTable *t = Table();
    QTreeWidgetItem *node = SelectedNode();
    if (!t)
        return;
    // The node's text is the key to the chart, so it has to match the chart's name at all times.
    // Without a node the grids are emptied.
    LoadChart(node ? t->Charts()->Item(node->text(0)) : nullptr);
    ctChart->viewport()->update();
}

void TChartsPanel::ToggleChartShow(QTreeWidgetItem *Node)
{
    KXPTable *t = Table();
    KXPChart *c = t && Node ? t->Charts()->Item(Node->text(0)) : nullptr;
    if (!c)
        return;
    c->setShow(!c->Show());
    // Without the flag, setting the box would come back through the tree's item signal while the
    // toggle is still running.
    FLoading = true;
    Node->setCheckState(0, c->Show() ? Qt::Checked : Qt::Unchecked);
    FLoading = false;
    // A box can be clicked on a chart that is not current; the inspector then shows another chart
    // and its row must not change.
    if (Chart() == c)
        SetText(QStringLiteral("rChartShow"), BoolText(c->Show()));
}

void TChartsPanel::ClearChartGrid()
{
    inspChart->BeginUpdate();
    for (TPropRow *r : inspChart->EditorRows())
        inspChart->SetValue(r, QVariant());
    inspChart->EndUpdate();
    vgChartAdvanced->BeginUpdate();
    for (TPropRow *r : vgChartAdvanced->EditorRows())
        vgChartAdvanced->SetValue(r, QVariant());
    vgChartAdvanced->EndUpdate();
}

void TChartsPanel::ShowChartSubject(const QString &Subject)
{
    // An editor dropped here names nothing: a name typed for the chart going out
    // of view renames no chart.
    const bool wasLoading = FLoading;
    FLoading = true;
    inspChart->ShowSubject(Subject);
    vgChartAdvanced->ShowSubject(Subject);
    FLoading = wasLoading;
}

// Called after the number of charts may have changed. With an empty list the grids lose their
// subject and values as well as being disabled, so nothing of a removed chart stays visible.
void TChartsPanel::UpdateChartGrid()
{
    const bool any = ctChart->topLevelItemCount() > 0;
    if (!any) {
        ShowChartSubject(QString());
        ClearChartGrid();
    }
    SetGridEnabled(inspChart, any);
    SetGridEnabled(vgChartAdvanced, any);
}

// Visibility is set in both directions, so leaving the candlestick type hides its four fields and
// brings the value field back. Rows not named here keep the state BuildRows gave them.
void TChartsPanel::ApplyRows(const TChartRows &R)
{
    const auto show = [this](const char *Name, bool Visible) {
        if (TPropRow *r = inspChart->Row(QString::fromLatin1(Name)))
            inspChart->SetRowVisible(r, Visible);
    };
    show("rChartYFieldName", R.ValueField);
    show("rChartSummaryValue", R.ValueField);
    show("rChartXNameFieldName", R.NameField);
    for (const char *n : {"rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"})
        show(n, R.Candlestick);
    show("rChartSeries", R.SeriesCategory);
    show("rChartSeriesType", R.SeriesType);
    show("rChartSeriesFieldName", R.SeriesField);
    show("rChartSeriesFieldOrder", R.SeriesField);
    show("rChartSeriesColumns", R.SeriesColumns);
    show("rChartYCaption2", R.Title2);
}

void TChartsPanel::LoadChartType(KXPChart *AChart)
{
    if (!AChart)
        return;
    const TChartRows rows = ChartRowsFor(FRegistry, AChart->ChartType(), AChart->SeriesType());
    // This writes to the chart even when it is merely being shown: a combination chart holding
    // series type 0 is changed to 1, the one type it offers.
    if (rows.ForceSeriesPerField && AChart->SeriesType() != 1)
        AChart->setSeriesType(1);
    inspChart->SetItems(inspChart->Row(QStringLiteral("rChartSeriesType")), rows.SeriesTypeItems);
    ApplyRows(rows);
}

// Enough after a change of series type alone, because the items of the series type row depend on
// the chart type and stay valid.
void TChartsPanel::LoadChartSeriesType(KXPChart *AChart)
{
    if (AChart)
        ApplyRows(ChartRowsFor(FRegistry, AChart->ChartType(), AChart->SeriesType()));
}

// Shows one chart in both grids, or empties them for null. The old subject and values go first,
// then the chart becomes current, then the row visibility is settled, and the values that depend
// on it follow.
void TChartsPanel::LoadChart(KXPChart *AChart)
{
    KXPTable *t = Table();
    // An editor left open on the rows of the chart shown before goes with it.
    ShowChartSubject(t ? ChartSubject(t->TblName(), AChart) : QString());
    ClearChartGrid();
    if (!AChart || !t)
        return;
    // The edit handlers write to the current chart, so the chart on view has to be made current
    // before the user can change a row.
    t->Charts()->Select(AChart->Name());
    FLoading = true;
    inspChart->BeginUpdate();
    SetText(QStringLiteral("rChartName"), AChart->Name());
    SetText(QStringLiteral("rChartCaption"), AChart->Caption());
    SetText(QStringLiteral("rChartShow"), BoolText(AChart->Show()));
    SetText(QStringLiteral("rChartPosition"), ChartPositionText(AChart->Position()));
    SetText(QStringLiteral("rChartType"), FRegistry.Name(AChart->ChartType()));
    SetText(QStringLiteral("rChartSortType"), ChartSortTypeText(AChart->SortType()));
    SetText(QStringLiteral("rChartSortSeq"), AChart->SortSequence());
    SetText(QStringLiteral("rChartXFieldName"), AChart->XFieldName());
    SetText(QStringLiteral("rChartXCaption"), AChart->XAxisCaption());
    // A chart always has a summary function: the category field's crosstab
    // summary type when it has one, else SUM.
    if (AChart->SummaryFunction().isEmpty()) {
        // A category field with crosstab summary type "COUNT" gives "COUNT"; without a category
        // field, or with an empty type, "SUM" stays. The result is stored in the chart, not just
        // shown.
        QString fn = QStringLiteral("SUM");
        if (const KXPField *f = AChart->XFieldName().isEmpty() ? nullptr : t->Fields()->Item(AChart->XFieldName());
            f && !f->FldCrosstabSummaryType().isEmpty())
            fn = f->FldCrosstabSummaryType();
        AChart->setSummaryFunction(fn);
    }
    // A multi-series chart keeps one summary per field, as in "SUM,AVG"; this row shows the first,
    // here "SUM".
    SetText(QStringLiteral("rChartSummaryValue"), SplitComma(AChart->SummaryFunction()).value(0));
    // Must run before the fills below, which ask whether the series type, second title, series
    // field and series fields rows are visible.
    LoadChartType(AChart);
    LoadChartSeriesType(AChart);
    TPropRow *seriesType = inspChart->Row(QStringLiteral("rChartSeriesType"));
    if (seriesType->Visible()) {
        const QString s = ChartSeriesTypeText(AChart->SeriesType());
        // A text the current type does not offer is left blank, so the row never shows a choice
        // missing from its list.
        SetText(QStringLiteral("rChartSeriesType"), seriesType->Items.contains(s) ? s : QString());
    }
    SetText(QStringLiteral("rChartXNameFieldName"), AChart->XNameFieldName());
    // For a dual-Y chart "Sales|Rate" fills the two title rows. For other charts the text goes
    // into one row whole, with any "|" it contains.
    if (inspChart->Row(QStringLiteral("rChartYCaption2"))->Visible()) {
        const QStringList titles = SplitBar(AChart->YAxisCaption());
        SetText(QStringLiteral("rChartYCaption"), titles.value(0));
        SetText(QStringLiteral("rChartYCaption2"), titles.value(1));
    } else {
        SetText(QStringLiteral("rChartYCaption"), AChart->YAxisCaption());
    }
    const QStringList values = SplitBar(AChart->YFieldName());
    if (!values.isEmpty()) {
        const int type = AChart->ChartType();
        // The four values are taken by position, and the loop stops early when the chart holds
        // fewer, leaving the remaining rows empty.
        if (!FRegistry.IsCombination(type) && type == CandlestickChartType) {
            const char *rows[] = {"rOpenFieldName", "rHighFieldName", "rLowFieldName", "rCloseFieldName"};
            for (int i = 0; i < 4 && i < values.size(); ++i)
                SetText(QString::fromLatin1(rows[i]), values.at(i));
        } else if (!FRegistry.IsCombination(type)) {
            SetText(QStringLiteral("rChartYFieldName"), values.at(0));
        } else {
            SetText(QStringLiteral("rChartYFieldName"), JoinComma(values));
        }
    }
    if (inspChart->Row(QStringLiteral("rChartSeriesFieldName"))->Visible()) {
        SetText(QStringLiteral("rChartSeriesFieldName"), AChart->SeriesFieldName());
        SetText(QStringLiteral("rChartSeriesFieldOrder"), AChart->SeriesFieldOrder());
    }
    SetText(QStringLiteral("rChartDetailReport"), AChart->DetailReport());
    // The commas are for display; the chart itself keeps its field names separated by "|".
    if (inspChart->Row(QStringLiteral("rChartSeriesColumns"))->Visible())
        SetText(QStringLiteral("rChartSeriesColumns"), AChart->YFieldName().trimmed().replace(QLatin1Char('|'), QLatin1Char(',')));
    SetText(QStringLiteral("rChartWidth"), QString::number(AChart->Width()));
    SetText(QStringLiteral("rChartHeight"), QString::number(AChart->Height()));
    // A "#" in the stored colour is removed in the chart too, and the setter is called only when
    // that changes the text. Upper case is applied to the row alone.
    const QString bg = StripHashes(AChart->BackgroundColor());
    if (bg != AChart->BackgroundColor())
        AChart->setBackgroundColor(bg);
    SetText(QStringLiteral("rChartBgColor"), ChartColorToRow(bg));
    SetText(QStringLiteral("rChartShowLabels"), BoolText(AChart->ShowLabels()));
    SetText(QStringLiteral("rChartShowValues"), BoolText(AChart->ShowValues()));
    SetText(QStringLiteral("rChartShowHover"), BoolText(AChart->ShowHover()));
    SetText(QStringLiteral("rChartAlpha"), QString::number(AChart->Alpha()));
    SetText(QStringLiteral("rChartColorPalette"), AChart->ColorPalette());
    inspChart->EndUpdate();
    FLoading = false;
    // Comes after the flag is cleared, as the advanced options set and restore it themselves.
    LoadChartAdvancedOptions(t->TblName(), AChart);
}

// Reads one property of a field by name, ignoring letter case in the property name. An unknown
// field or property gives an invalid variant, which callers turn into an empty caption. The
// bookmark around the lookup keeps the user's current objects in place.
QVariant TChartsPanel::GetChartFieldProperty(const QString &FieldName, const QString &PropName)
{
    KXPTable *t = Table();
    if (!t)
        return {};
    FCurrent.SetBookmark();
    QVariant v;
    if (const KXPField *f = t->Fields()->Item(FieldName)) {
        if (PropName.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
            v = f->FldCaption();
        else if (PropName.compare(QLatin1String("RowID"), Qt::CaseInsensitive) == 0)
            v = f->FldCrosstabRow();
        else if (PropName.compare(QLatin1String("ColumnID"), Qt::CaseInsensitive) == 0)
            v = f->FldCrosstabColumn();
        else if (PropName.compare(QLatin1String("GroupBy"), Qt::CaseInsensitive) == 0)
            v = f->FldGroupByLevel();
    }
    FCurrent.GotoBookmark();
    return v;
}

void TChartsPanel::inspChartEditValueChanged(TPropRow *Row)
{
    if (FLoading || !Row || !Table() || !Chart())
        return;
    QString value = Row->Text();
    const bool color = IsChartColorRow(Row->Name);
    // Colours are converted before ProcessRow, so background and trendline colours reach it in one
    // form: "#1af" arrives as 11AAFF. ProcessRow itself does not check them.
    if (color)
        value = ChartColorToStore(value);
    ProcessRow(Row, value);
    // A colour shows as it is stored: six hexadecimal digits without "#".
    if (color && !value.isEmpty()) {
        FLoading = true;
        SetText(Row->Name, ChartColorToRow(value));
        FLoading = false;
    }
    // A row emptied by Delete shows what the chart holds now: no sort is "NO SORT",
    // an emptied check box is False.
    if (!Row->IsNull() || !Chart())
        return;
    const KXPChart *c = Chart();
    const QString &n = Row->Name;
    FLoading = true;
    if (n == QLatin1String("rChartSortType"))
        SetText(n, ChartSortTypeText(c->SortType()));
    else if (n == QLatin1String("rChartShow"))
        SetText(n, BoolText(c->Show()));
    else if (n == QLatin1String("rChartShowLabels"))
        SetText(n, BoolText(c->ShowLabels()));
    else if (n == QLatin1String("rChartShowValues"))
        SetText(n, BoolText(c->ShowValues()));
    else if (n == QLatin1String("rChartShowHover"))
        SetText(n, BoolText(c->ShowHover()));
    FLoading = false;
}

// Applies a new name to the library, the current chart, the tree and, where it mirrored the old
// name, the caption. A refused name puts the old one back in the row and returns false.
bool TChartsPanel::RenameChart(const QString &NewName)
{
    KXPTable *t = Table();
    KXPChart *c = Chart();
    if (!t || !c)
        return false;
    const QString old = c->Name();
    // An editor closed without a change also ends up here, and must raise no message.
    if (NewName == old)
        return true;
    TDialogService &dlg = FContext.Dialogs();
    QString error;
    // The tests run in order and the first hit ends them, so the library is asked to rename only
    // after the others have passed. Finding the chart itself under the new name is no conflict,
    // which allows a change of letter case, such as "chart1" to "Chart1".
    if (NewName.trimmed().isEmpty())
        error = QStringLiteral("Please enter a chart name.");
    else if (KXPChart *other = t->Charts()->Item(NewName); other && other != c)
        error = QStringLiteral("\"%1\" already exists.").arg(NewName);
    else if (NewName.contains(QLatin1Char('|')))
        // Dashboards and menu items name a chart as report "|" chart.
        error = QStringLiteral("A chart name cannot contain \"|\".");
    else if (!App() || !App()->RenameChart(t->TblName(), old, NewName))
        error = App() ? App()->LastError : QString();
    if (!error.isEmpty()) {
        dlg.MessageDlg(error, NewName.trimmed().isEmpty() ? TMsgDlgType::mtWarning : TMsgDlgType::mtError, mbOK);
        FLoading = true;
        SetText(QStringLiteral("rChartName"), old);
        FLoading = false;
        return false;
    }
    t->Charts()->Select(NewName);
    // The tree text is how the handlers find the chart, so it has to change along with the name.
    // The item signal this raises finds the show box unchanged and does nothing.
    if (QTreeWidgetItem *node = SelectedNode())
        node->setText(0, NewName);
    // A caption that mirrored the name follows it.
    if (NoBlanks(Text(QStringLiteral("rChartCaption"))) == NoBlanks(old)) {
        // Blanks and tabs do not count, so the caption "Sales Chart" still mirrors the name
        // "SalesChart". Going through ProcessRow also carries the new text to a menu item of the
        // chart.
        SetText(QStringLiteral("rChartCaption"), NewName);
        ProcessRow(inspChart->Row(QStringLiteral("rChartCaption")), NewName);
    }
    return true;
}

// Writes one edited row into the current chart, choosing the setting by the row's name. It is also
// called directly, for captions that follow another value, and does not test FLoading itself; the
// signal handler has done so before. Where a value is refused, the stored one is shown again.
void TChartsPanel::ProcessRow(TPropRow *Row, const QString &Value)
{
    KXPTable *t = Table();
    KXPChart *c = Chart();
    if (!t || !c || !Row)
        return;
    const QString &n = Row->Name;
    TDialogService &dlg = FContext.Dialogs();
    // A number typed into the row is stored; an emptied cell is no number:
    // nothing is written and the row shows the stored setting again.
    const auto ShowStored = [&](const QString &Stored) {
        FLoading = true;
        SetText(n, Stored);
        FLoading = false;
    };
    // The whole trimmed text must be a whole number: "450" is stored, while "" or "12a" leaves the
    // chart alone and shows the old number again. Limits are not tested here; they are given to
    // the row in BuildRows.
    const auto StoreNumber = [&](int Stored, const auto &Store) {
        bool ok = false;
        if (const int number = Value.trimmed().toInt(&ok); ok) {
            Store(number);
            return;
        }
        ShowStored(QString::number(Stored));
    };
    if (n == QLatin1String("rChartName")) {
        // Applied when the editor closes (RenameChart).
    } else if (n == QLatin1String("rChartCaption")) {
        c->setCaption(Value);
        if (KXP *app = App()) {
            // A menu item refers to a chart as report and chart name, such as "Orders|Chart1".
            // Menu items are counted from 1, and the first match gets the new text.
            const QString url = t->TblName() + QLatin1Char('|') + c->Name();
            KXPMenus *menus = app->Menus();
            for (int i = 1; i <= menus->Count(); ++i)
                if (const KXPMenuItem *m = menus->Item(i); m && m->Url == url) {
                    // The item is read through a const pointer, so a changed copy is handed back
                    // to the menus.
                    KXPMenuItem changed = *m;
                    changed.Text = Value;
                    menus->Update(changed);
                    break;
                }
        }
    } else if (n == QLatin1String("rChartPosition")) {
        // Code 0 means the text is not one of the four positions; the chart then keeps its
        // position.
        if (const int code = ChartPositionCode(Value); code > 0)
            c->setPosition(code);
    } else if (n == QLatin1String("rChartType")) {
        // The type is stored first because the calls below read it from the chart. They may also
        // force the series type, so that row's text is set again afterwards.
        c->setChartType(FRegistry.Code(Value));
        LoadChartType(c);
        LoadChartSeriesType(c);
        if (inspChart->Row(QStringLiteral("rChartSeriesType"))->Visible()) {
            FLoading = true;
            SetText(QStringLiteral("rChartSeriesType"), ChartSeriesTypeText(c->SeriesType()));
            FLoading = false;
        }
        LoadChartAdvancedOptions(t->TblName(), c);
    } else if (n == QLatin1String("rChartSeriesType")) {
        const int code = ChartSeriesTypeCode(Value);
        c->setSeriesType(code);
        LoadChartSeriesType(c);
        // Going to "Series Field" leaves room for one value: "Sales|Cost" is cut to "Sales", and
        // three rows are refreshed to show it. Going to "Series Per Field" keeps what is stored.
        if (code == 0) {
            const QString first = KeepFirstSeries(*c, FValueFields);
            FLoading = true;
            SetText(QStringLiteral("rChartYFieldName"), first);
            SetText(QStringLiteral("rChartSeriesColumns"), first);
            SetText(QStringLiteral("rChartSummaryValue"), c->SummaryFunction());
            FLoading = false;
        }
    } else if (n == QLatin1String("rChartSortType")) {
        c->setSortType(ChartSortTypeCode(Value));
    } else if (n == QLatin1String("rChartSortSeq")) {
        c->setSortSequence(Value);
    } else if (n == QLatin1String("rChartXFieldName")) {
        c->setXFieldName(Value);
        // Choosing another category field replaces the axis title with that field's caption, even
        // if the title had been typed by hand. An unknown field gives an empty title.
        const QString caption = GetChartFieldProperty(Value, QStringLiteral("Caption")).toString();
        SetText(QStringLiteral("rChartXCaption"), caption);
        c->setXAxisCaption(caption);
    } else if (n == QLatin1String("rChartSeriesFieldOrder")) {
        c->setSeriesFieldOrder(Value);
    } else if (n == QLatin1String("rChartXCaption")) {
        c->setXAxisCaption(Value);
    } else if (n == QLatin1String("rChartSummaryValue")) {
        c->setSummaryFunction(Value);
    } else if (n == QLatin1String("rChartYFieldName")) {
        c->setYFieldName(Value);
        const QString caption = GetChartFieldProperty(Value, QStringLiteral("Caption")).toString();
        SetText(QStringLiteral("rChartYCaption"), caption);
        // The caption takes the way of a typed title, so the rules for two titles hold: with
        // "Rate" as second title, a field captioned "Amount" stores "Amount|Rate" on a dual-Y
        // chart.
        ProcessRow(inspChart->Row(QStringLiteral("rChartYCaption")), caption);
    } else if (n == QLatin1String("rChartXNameFieldName")) {
        c->setXNameFieldName(Value);
    } else if (n == QLatin1String("rOpenFieldName") || n == QLatin1String("rHighFieldName") || n == QLatin1String("rLowFieldName")
               || n == QLatin1String("rCloseFieldName")) {
        // The four rows are read together and joined with empty places kept, so a missing high
        // field gives "O||L|C" and LoadChart can return the parts to their rows.
        c->setYFieldName(QStringList{Text(QStringLiteral("rOpenFieldName")), Text(QStringLiteral("rHighFieldName")),
                                     Text(QStringLiteral("rLowFieldName")), Text(QStringLiteral("rCloseFieldName"))}
                             .join(QLatin1Char('|')));
    } else if ((n == QLatin1String("rChartYCaption") || n == QLatin1String("rChartYCaption2")) && FRegistry.IsDualY(c->ChartType())
               && Value.contains(QLatin1Char('|'))) {
        // A dual-Y chart keeps its two titles as one text split at "|": a "|" typed
        // into either would move the rest of the title into the second one.
        ShowStored(SplitBar(c->YAxisCaption()).value(n == QLatin1String("rChartYCaption") ? 0 : 1));
        dlg.MessageDlg(QStringLiteral("A title cannot contain \"|\"."), TMsgDlgType::mtWarning, mbOK);
    } else if (n == QLatin1String("rChartYCaption")) {
        // On a dual-Y chart the separator is written even when the second title is empty, as in
        // "Sales|". Other charts store the title by itself.
        c->setYAxisCaption(FRegistry.IsDualY(c->ChartType()) ? Value + QLatin1Char('|') + Text(QStringLiteral("rChartYCaption2")) : Value);
    } else if (n == QLatin1String("rChartYCaption2")) {
        c->setYAxisCaption(Text(QStringLiteral("rChartYCaption")) + QLatin1Char('|') + Value);
    } else if (n == QLatin1String("rChartSeriesFieldName")) {
        // The category field comes from the grid row, which already shows the latest choice. A
        // refused field puts the stored one back after the message.
        if (IsAllowedSeriesField(*t, Value, Text(QStringLiteral("rChartXFieldName")))) {
            c->setSeriesFieldName(Value);
        } else if (!Value.isEmpty()) {
            dlg.MessageDlg(QStringLiteral("The field '%1' cannot be used for series.").arg(Value), TMsgDlgType::mtWarning, mbOK);
            FLoading = true;
            SetText(QStringLiteral("rChartSeriesFieldName"), c->SeriesFieldName());
            FLoading = false;
        } else {
            c->setSeriesFieldName(QString());
            dlg.MessageDlg(QStringLiteral("Missing series field."), TMsgDlgType::mtWarning, mbOK);
        }
    } else if (n == QLatin1String("rChartBgColor")) {
        c->setBackgroundColor(Value);
    } else if (n == QLatin1String("rChartWidth")) {
        // The chart supplies both the number to fall back on and the setter, so the three number
        // rows share one rule.
        StoreNumber(c->Width(), [c](int V) { c->setWidth(V); });
    } else if (n == QLatin1String("rChartHeight")) {
        StoreNumber(c->Height(), [c](int V) { c->setHeight(V); });
    } else if (n == QLatin1String("rChartAlpha")) {
        StoreNumber(c->Alpha(), [c](int V) { c->setAlpha(V); });
    } else if (n == QLatin1String("rChartColorPalette")) {
        c->setColorPalette(Value);
    } else if (n == QLatin1String("rChartShow")) {
        // An emptied check row has no text and therefore stores false. The tree's box is brought
        // into line under the flag, so it does not toggle the chart back.
        c->setShow(Value == QLatin1String("True"));
        if (QTreeWidgetItem *node = SelectedNode()) {
            FLoading = true;
            node->setCheckState(0, c->Show() ? Qt::Checked : Qt::Unchecked);
            FLoading = false;
        }
    } else if (n == QLatin1String("rChartShowLabels")) {
        c->setShowLabels(Value == QLatin1String("True"));
    } else if (n == QLatin1String("rChartShowValues")) {
        c->setShowValues(Value == QLatin1String("True"));
    } else if (n == QLatin1String("rChartShowHover")) {
        c->setShowHover(Value == QLatin1String("True"));
    } else if (n.startsWith(QLatin1String("rTrendline"))) {
        KXPChartTrendline *line = c->Trendlines(Row->Tag);
        if (!line)
            return;
        // The prefix has 10 characters and the number 1: rTrendlineColor1 has 16, so 5 characters
        // from index 10 give "Color". A name outside the settings table is ignored.
        const QString prop = n.mid(10, n.size() - 11);
        const int id = KXPChartTrendline::Settings().IndexOf(prop);
        if (id < 0)
            return;
        // The setting's declared type decides how the text is read, so a new trendline row needs
        // no branch of its own here.
        const KXPType type = KXPChartTrendline::Settings().Def(id).Type;
        if (type == KXPType::Bool)
            line->SetValue(id, Value == QLatin1String("True"));
        else if (type == KXPType::Double) {
            bool ok = false;
            // The number is read in the default locale and a refused entry is shown again in the
            // same one, so decimal separators agree. An emptied cell does not parse and keeps the
            // stored value.
            const double number = QLocale().toDouble(Value.trimmed(), &ok);
            if (ok)
                line->SetValue(id, number);
            else
                ShowStored(QLocale().toString(line->Value(id).toDouble()));
        } else if (type == KXPType::Int)
            StoreNumber(line->Value(id).toInt(), [line, id](int V) { line->SetValue(id, V); });
        else
            line->SetValue(id, Value);
    }
}

// The caption and title rows are passed to the host's property editor by number and property name;
// the palette, the series fields and the drill-down open dialogs from this panel.
void TChartsPanel::ChartButtonClick(TPropRow *Row)
{
    if (!Row)
        return;
    const QString &n = Row->Name;
    if (n == QLatin1String("rChartCaption"))
        FHost.ShowPropertyEditor(10, QStringLiteral("ChartCaption"));
    else if (n == QLatin1String("rChartXCaption"))
        FHost.ShowPropertyEditor(11, QStringLiteral("ChartXAxisName"));
    else if (n == QLatin1String("rChartYCaption"))
        FHost.ShowPropertyEditor(12, QStringLiteral("ChartYAxisName"));
    else if (n == QLatin1String("rChartYCaption2"))
        FHost.ShowPropertyEditor(14, QStringLiteral("ChartSYAxisName"));
    else if (n == QLatin1String("rChartColorPalette"))
        EditColorPalette();
    else if (n == QLatin1String("rChartSeriesColumns"))
        EditSeriesFields();
    else if (n == QLatin1String("rChartDetailReport"))
        EditDrillDown();
}

void TChartsPanel::EditColorPalette()
{
    KXPChart *c = Chart();
    if (!c)
        return;
    // Closing the editor first applies a palette typed into the row, so the dialog starts from
    // that text.
    inspChart->CloseEditor();
    TfrmPalette form(inspChart->window());
    form.SetColors(Text(QStringLiteral("rChartColorPalette")));
    // When ExecutePalette is set it is called instead of the modal dialog, and its result counts
    // as OK or Cancel. The other two dialogs below have a hook of the same kind.
    if (!(ExecutePalette ? ExecutePalette(form) : form.Execute()))
        return;
    const QString colors = form.Colors();
    // The row and the chart are both set here, so the result does not depend on the grid reporting
    // an edit.
    SetText(QStringLiteral("rChartColorPalette"), colors);
    c->setColorPalette(colors);
}

// Edits the parallel lists of a multi-series chart: field, summary, Y axis and rendering belong
// together by position. Fields are separated by "|", the other three by commas. Cancel leaves the
// chart untouched.
void TChartsPanel::EditSeriesFields()
{
    KXPTable *t = Table();
    KXPChart *c = Chart();
    if (!t || !c)
        return;
    const int type = c->ChartType();
    if (!FRegistry.IsMultiSeries(type))
        return;
    inspChart->CloseEditor();
    TfrmChartFields form(FContext, &FHost, inspChart->window());
    form.ChartType = type;
    // The mode is set before the table name and rows, and decides which columns the questions
    // about visibility below refer to.
    form.SetMode(FRegistry.IsCombination(type) ? TChartType::ctCombination : TChartType::ctMultiSeries);
    form.SetTableName(t->TblName());
    form.HelpPage = QStringLiteral("chartsetup.htm");
    const QStringList fields = SplitBar(c->YFieldName());
    const QStringList summaries = SplitComma(c->SummaryFunction());
    const QStringList axes = SplitComma(c->SeriesYAxis());
    const QStringList renders = SplitComma(c->SeriesRenderAs());
    for (int i = 0; i < fields.size() && i < form.RowCount(); ++i) {
        // A list shorter than the fields reads as empty at the end: "Sales|Cost" with the single
        // summary "SUM" gives the second row "SUM" as well, and a missing axis becomes "1".
        const QString s = summaries.value(i);
        const QString a = axes.value(i);
        form.SetRow(i, fields.at(i), s.isEmpty() ? QStringLiteral("SUM") : s,
                    form.YAxisVisible() ? (a.isEmpty() ? QStringLiteral("1") : a) : QString(),
                    form.RenderAsVisible() ? renders.value(i) : QString());
    }
    if (!(ExecuteChartFields ? ExecuteChartFields(form) : form.Execute()))
        return;
    QStringList f, s, a, r;
    for (int i = 0; i < form.RowCount(); ++i) {
        // A row without a field is left out of all four lists alike. Rows Sales, empty, Cost give
        // two entries in each filled list, so the positions still match.
        if (form.Field(i).isEmpty())
            continue;
        f << form.Field(i);
        s << form.Summary(i);
        // A column that is not visible adds nothing, and an empty list clears the chart's setting
        // below.
        if (form.YAxisVisible())
            a << form.YAxis(i);
        if (form.RenderAsVisible())
            r << form.RenderAs(i);
    }
    SetText(QStringLiteral("rChartSeriesColumns"), JoinComma(f));
    c->setYFieldName(f.join(QLatin1Char('|')));
    c->setSummaryFunction(JoinComma(s));
    c->setSeriesYAxis(JoinComma(a));
    c->setSeriesRenderAs(JoinComma(r));
}

void TChartsPanel::EditDrillDown()
{
    KXPTable *t = Table();
    KXPChart *c = Chart();
    if (!t || !c)
        return;
    inspChart->CloseEditor();
    // The dialog works with the same current objects as the panel and may move them. The bookmark
    // is set before it is created and returned to after OK and Cancel alike.
    FCurrent.SetBookmark();
    TfrmDrillDown form(FContext, FCurrent, inspChart->window());
    form.SetDetailReport(c->DetailReport());
    form.SetSourceFields(c->DrillDownSourceFields());
    form.SetTargetFields(c->DrillDownTargetFields());
    if (ExecuteDrillDown ? ExecuteDrillDown(form) : form.Execute()) {
        c->setDetailReport(form.DetailReport());
        QString source, target;
        // Without a detail report the two field lists stay empty and the stored ones are cleared
        // below, so no field pairs remain for a drill-down that is gone.
        if (!c->DetailReport().isEmpty()) {
            source = form.SourceFields();
            target = form.TargetFields();
            KXPDatabase *db = App() ? App()->Database() : nullptr;
            if (KXPTable *detail = db ? db->Tables()->Item(c->DetailReport()) : nullptr) {
                // Choosing a report as detail also changes that report: it is marked for
                // generation and its icon is refreshed.
                detail->setTblGen(true);
                FHost.RefreshObjectStateIcons(detail->TblName());
                // Names are separated by "||", as in "ID||Year"; those found in the detail report
                // are marked as drill-down parameters, the others are passed over.
                for (const QString &name : target.split(QStringLiteral("||"), Qt::SkipEmptyParts))
                    if (KXPField *f = detail->Fields()->Item(name))
                        f->setFldDrillDownParameter(true);
            }
        }
        c->setDrillDownSourceFields(source);
        c->setDrillDownTargetFields(target);
        SetText(QStringLiteral("rChartDetailReport"), c->DetailReport());
    }
    FCurrent.GotoBookmark();
}

// Brings the option rows up to date with the definition file, then fills them with the chart's
// stored values. The rows are shared by all charts, so changing charts normally refills values and
// builds nothing.
void TChartsPanel::LoadChartAdvancedOptions(const QString &TableName, KXPChart *AChart)
{
    TWaitCursor wait;
    // The path is joined without a separator, so AppFolder has to end with one.
    const QString file = FContext.AppFolder + QStringLiteral("extensions/chartjs.xml");
    const QFileInfo info(file);
    SetGridEnabled(vgChartAdvanced, info.exists() && ctChart->topLevelItemCount() > 0);
    if (!info.exists())
        return;
    if (info.lastModified() != FOptionsFileTime) {
        // The time is noted before loading, so a file that fails is tried, and an error in its
        // options told, once per change of the file and not at each chart chosen.
        FOptionsFileTime = info.lastModified();
        IXMLQvextensionType ext;
        QString error;
        // A file that does not load, or whose options do not convert, leaves the
        // rows of the last build; the conversion error is told.
        if (LoadQvextension(file, ext, error)) {
            const QList<TChartOption> options = ChartOptionsOf(ext, &error);
            if (error.isEmpty())
                FillChartAdvancedGrid(options);
            else
                FContext.Dialogs().ShowError(file + QStringLiteral(": ") + error);
        }
    }
    if (!AChart || !App())
        return;
    const bool wasLoading = FLoading;
    FLoading = true;
    vgChartAdvanced->ShowSubject(ChartSubject(TableName, AChart));
    vgChartAdvanced->BeginUpdate();
    for (TPropRow *r : vgChartAdvanced->EditorRows()) {
        // The row carries the index of its option. Values are read by the option's dotted name,
        // not by the row name, in which the dots have become underscores.
        const int i = r->Data.toInt();
        if (i < 0 || i >= FOptions.size())
            continue;
        const TChartOption &o = FOptions.at(i);
        const QString v = ChartOptionToRow(o, App()->GetChartExtensionProperty(QStringLiteral("Chartjs"), TableName, AChart->Name(), o.Name));
        vgChartAdvanced->SetValue(r, v.isEmpty() ? QVariant() : QVariant(v));
    }
    vgChartAdvanced->EndUpdate();
    FLoading = wasLoading;
}

void TChartsPanel::FillChartAdvancedGrid(const QList<TChartOption> &Options)
{
    ++FAdvancedBuilds;
    // Replaced together with the rows, because their data are indexes into this list; one without
    // the other would store values under the wrong options.
    FOptions = Options;
    vgChartAdvanced->ClearRows();
    // The groups by caption: an option row of the same caption is no group.
    QHash<QString, TPropRow *> groups;
    for (int i = 0; i < Options.size(); ++i) {
        const TChartOption &o = Options.at(i);
        // The folded key lets "Title" and "title" share a group, shown in the spelling met first.
        // Looking up a new key creates a null entry, which the reference then fills in place.
        TPropRow *&group = groups[o.Category.toCaseFolded()];
        if (!group)
            group = vgChartAdvanced->AddCategory(QStringLiteral("Category%1").arg(i), o.Category);
        TPropEditor editor = TPropEditor::Text;
        // A fixed item list outranks the type: a BOOLEAN with items becomes a combo box, just as
        // ChartOptionToRow treats it.
        if (!o.Options.isEmpty())
            editor = TPropEditor::Combo;
        else if (o.Type == QLatin1String("BOOLEAN"))
            editor = TPropEditor::Check;
        else if (o.Type == QLatin1String("INTEGER"))
            editor = TPropEditor::Integer;
        else if (o.Type == QLatin1String("DOUBLE") || o.Type == QLatin1String("FLOAT"))
            editor = TPropEditor::Float;
        else if (o.Type == QLatin1String("COLOR"))
            editor = TPropEditor::Color;
        else if (o.Type == QLatin1String("FONT"))
            editor = TPropEditor::Font;
        TPropRow *r = vgChartAdvanced->AddRow(o.RowName, o.Caption, editor, group);
        r->Data = i;
        r->Tag = o.Tag;
        r->Items = o.Options;
        if (editor == TPropEditor::Color)
            SetChartColorRow(r);
        if (editor == TPropEditor::Check) {
            // These are the two texts ChartOptionToRow lets through for a check box. The null
            // state stays possible, so an option never set differs from one set to "0".
            r->CheckedValue = QStringLiteral("1");
            r->UncheckedValue = QStringLiteral("0");
            r->AllowNull = true;
        }
        // Limits the file does not give are left as the row has them, instead of being set to 0.
        if (o.HasMin)
            r->Min = o.Min;
        if (o.HasMax)
            r->Max = o.Max;
    }
}

void TChartsPanel::vgChartAdvancedEditValueChanged(TPropRow *Row)
{
    KXPTable *t = Table();
    KXPChart *c = Chart();
    if (FLoading || !Row || !t || !c || !App())
        return;
    const int i = Row->Data.toInt();
    if (i < 0 || i >= FOptions.size())
        return;
    const TChartOption &o = FOptions.at(i);
    // Clearing a row stores an empty text, which the next load shows as unset.
    const QString stored = ChartOptionToStore(o, Row->Text());
    App()->SetChartExtensionProperty(QStringLiteral("Chartjs"), t->TblName(), c->Name(), o.Name, stored);
    // A colour shows as it is stored: six hexadecimal digits without "#".
    if (o.Tag == 1 && !stored.isEmpty()) {
        FLoading = true;
        vgChartAdvanced->SetValue(Row, ChartColorToRow(stored));
        FLoading = false;
    }
}

void TChartsPanel::dxBarBtnAddChartClick()
{
    KXPTable *t = Table();
    if (!t || !App())
        return;
    // Closing the editor first lets a typed name reach the present chart before the new one is
    // shown, and the search for a free name then sees it.
    inspChart->CloseEditor();
    const QString name = GetNewChartName(t);
    if (App()->AddChart(name, t->TblName())) {
        AddChart(t->Charts()->Item(name), true);
        // The first chart of a report ends the disabled state of the grids.
        UpdateChartGrid();
    } else {
        FContext.Dialogs().MessageDlg(App()->LastError, TMsgDlgType::mtError, mbOK);
    }
}

void TChartsPanel::dxBarBtnRemoveChartClick()
{
    KXPTable *t = Table();
    QTreeWidgetItem *node = SelectedNode();
    if (!t || !node || !App())
        return;
    // An edit left open in the inspector belongs to the chart that goes: it is
    // dropped, so a name typed but not yet applied does not fall on the chart
    // shown next.
    FLoading = true;
    inspChart->DropEditor();
    // The name is copied before the node is deleted, since it is needed to remove the chart.
    // Deleting moves the tree's selection under the flag, so nothing loads until the chart has
    // gone from the report.
    const QString name = node->text(0);
    delete node;
    FLoading = false;
    if (t->Charts()->Exists(name))
        App()->RemoveChart(t->TblName(), name);
    // The chart now selected is loaded by hand because its signal was suppressed. After the last
    // chart there is none, and UpdateChartGrid empties the grids.
    if (QTreeWidgetItem *now = SelectedNode())
        LoadChart(t->Charts()->Item(now->text(0)));
    UpdateChartGrid();
}

void TChartsPanel::dxBarBtnCopyChartClick()
{
    KXPTable *t = Table();
    if (!t || ctChart->topLevelItemCount() == 0 || !App())
        return;
    if (!SelectedNode()) {
        FContext.Dialogs().MessageDlg(QStringLiteral("Please select a chart first."), TMsgDlgType::mtInformation, mbOK);
        return;
    }
    inspChart->CloseEditor();
    // Read after the editor is closed, as closing may rename the selected chart, and an older name
    // would no longer be found.
    const QString source = SelectedNode()->text(0);
    const QString name = GetNewChartName(t);
    if (KXPChart *copy = App()->CopyChart(source, name, t->TblName())) {
        // The copy is captioned with its new name, so the two charts can be told apart and the
        // caption follows a later rename.
        copy->setCaption(name);
        AddChart(copy, true);
        UpdateChartGrid();
    } else {
        FContext.Dialogs().MessageDlg(App()->LastError, TMsgDlgType::mtError, mbOK);
    }
}

void TChartsPanel::MoveChart(bool MoveUp)
{
    QTreeWidgetItem *node = SelectedNode();
    KXPTable *t = Table();
    if (!node || !t)
        return;
    // An edit left open applies to the chart before it moves (a typed name, too).
    inspChart->CloseEditor();
    const QString name = node->text(0);
    const int i = ctChart->indexOfTopLevelItem(node);
    // The ends of the list are tested on the tree, and the free function tests them again on the
    // report's own chart names.
    if ((MoveUp && i <= 0) || (!MoveUp && i + 1 >= ctChart->topLevelItemCount()))
        return;
    // The leading colons pick the free function that reorders the report; the member of the same
    // name would hide it.
    if (!::MoveChart(*t, name, MoveUp))
        return;
    // Rebuilding the list selects its first chart, so the moved one is looked up by name and
    // selected again.
    LoadCharts(t);
    SelectChart(name);
}
