#pragma once
// The Charts tab: the toolbar "Chart", the chart list ctChart and the page control
// with the chart inspector (General) and the advanced options grid (Advanced),
// side by side in splChart, which the window puts into the tab.
// Every change is written at once to the current chart of the current object.
#include "widgets/PropertyGrid.h"
#include "reports/ChartRules.h"
#include <QDateTime>
#include <QObject>
#include <memory>

class KXP;
class KXPChart;
class KXPTable;
class QAction;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;
class TCurrentObjects;
class TReportsHost;

// The chart inspector: a property grid that also tells when an editor closed.
class TChartInspector : public TPropertyGrid {
    Q_OBJECT
public:
    using TPropertyGrid::TPropertyGrid;
signals:
    void EditorClosed(TPropRow *Row);

protected:
    void closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint) override;
};

class TChartsPanel : public QObject {
    Q_OBJECT
public:
    TChartsPanel(TAppContext &Context, TCurrentObjects &Current, TReportsHost &Host, QWidget *TabCharts,
                 QTabWidget *PcChart, QWidget *TsChartGeneral);
    ~TChartsPanel() override;

    // Chart list and grids.
    void LoadCharts(KXPTable *ATable);
    void AddChart(KXPChart *AChart, bool Load);
    void LoadChart(KXPChart *AChart);
    void LoadChartType(KXPChart *AChart);
    void LoadChartSeriesType(KXPChart *AChart);
    void ClearChartGrid();
    // Tells both chart grids which chart their rows are for (empty: none).
    void ShowChartSubject(const QString &Subject);
    void UpdateChartGrid();
    void ctChartChange();
    // Flips the chart's "show" flag (a click on the node's check mark).
    void ToggleChartShow(QTreeWidgetItem *Node);

    // Inspector.
    void inspChartEditValueChanged(TPropRow *Row);
    // A new name for the current chart (when the name row's editor closes); an
    // empty or taken name is refused with a message and the row shows the old name.
    bool RenameChart(const QString &NewName);
    QVariant GetChartFieldProperty(const QString &FieldName, const QString &PropName);
    void ChartButtonClick(TPropRow *Row);
    void EditColorPalette();
    void EditSeriesFields();
    void EditDrillDown();

    // Advanced options.
    void LoadChartAdvancedOptions(const QString &TableName, KXPChart *AChart);
    void FillChartAdvancedGrid(const QList<TChartOption> &Options);
    void vgChartAdvancedEditValueChanged(TPropRow *Row);
    int AdvancedGridBuilds() const { return FAdvancedBuilds; }

    // Commands of the toolbar.
    void dxBarBtnAddChartClick();
    void dxBarBtnRemoveChartClick();
    void dxBarBtnCopyChartClick();
    void dxBarBtnMoveUpChartClick() { MoveChart(true); }
    void dxBarBtnMoveDownChartClick() { MoveChart(false); }
    void MoveChart(bool MoveUp);

    const TChartTypeRegistry &Registry() const { return FRegistry; }
    QStringList ChartNames() const;
    QString SelectedChartName() const;
    void SelectChart(const QString &Name);

    // The chart list (left) and the page control (right), to be put into the tab.
    QSplitter *splChart = nullptr;
    QToolBar *tbChart = nullptr;
    QAction *dxBarBtnAddChart = nullptr, *dxBarBtnRemoveChart = nullptr, *dxBarBtnMoveUpChart = nullptr,
            *dxBarBtnMoveDownChart = nullptr, *dxBarBtnCopyChart = nullptr;
    QTreeWidget *ctChart = nullptr;
    TChartInspector *inspChart = nullptr;
    QWidget *tsChartAdvanced = nullptr;
    TPropertyGrid *vgChartAdvanced = nullptr;

    // The series-fields, palette and drill-down dialogs are shown through these
    // (tests set them to fill a dialog and answer it; unset: shown modally).
    std::function<bool(class TfrmChartFields &)> ExecuteChartFields;
    std::function<bool(class TfrmPalette &)> ExecutePalette;
    std::function<bool(class TfrmDrillDown &)> ExecuteDrillDown;

private:
    void BuildRows();
    void ApplyRows(const TChartRows &Rows);
    void SetText(const QString &Row, const QString &Text);
    QString Text(const QString &Row) const;
    KXP *App() const;
    KXPTable *Table() const;
    KXPChart *Chart() const;
    void ProcessRow(TPropRow *Row, const QString &Value);
    void SetGridEnabled(TPropertyGrid *Grid, bool Enabled);
    QTreeWidgetItem *SelectedNode() const;

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TReportsHost &FHost;
    TChartTypeRegistry FRegistry;
    QStringList FValueFields;
    QList<TChartOption> FOptions;
    QDateTime FOptionsFileTime;
    int FAdvancedBuilds = 0;
    bool FLoading = false;
};
