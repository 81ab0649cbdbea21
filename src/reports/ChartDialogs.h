#pragma once
// The dialogs of the chart inspector: the series fields of a multi-series or
// combination chart, the colour palette, and the drill-down to a detail report
// (also used for a field's drill-down). Each is created for one use; Execute() is
// true when it was closed with OK.
#include <QDialog>

class QComboBox;
class QTableWidget;
class TAppContext;
class TCurrentObjects;
class TPropertyGrid;
class TPropRow;
class TReportsHost;

enum class TChartType { ctMultiSeries, ctCombination, ctCandlestick };

class TfrmChartFields : public QDialog {
    Q_OBJECT
public:
    TfrmChartFields(TAppContext &Context, TReportsHost *Host, QWidget *Parent = nullptr);
    bool Execute();
    void SetMode(TChartType AMode);
    TChartType Mode() const { return FMode; }
    int ChartType = 0;           // set before SetMode
    QString ReportName, OldReportName;
    QString HelpPage;
    // Fills the field options (numeric fields) and one row per field of the object.
    void SetTableName(const QString &Value);
    QString TableName() const { return FTableName; }
    bool YAxisVisible() const;
    bool RenderAsVisible() const;
    QStringList RenderAsItems() const { return FRenderAs; }
    QStringList FieldOptions() const { return FFieldOptions; }
    int RowCount() const;
    // Row cells (Index from 0); setting a field fills an empty summary with "SUM"
    // and, for a combination chart, an empty Y axis with "1".
    void SetRow(int Index, const QString &Field, const QString &Summary, const QString &YAxis, const QString &RenderAs);
    void SetField(int Index, const QString &Field);
    QString Field(int Index) const;
    QString Summary(int Index) const;
    QString YAxis(int Index) const;
    QString RenderAs(int Index) const;
    QTableWidget *tlFields;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QComboBox *Combo(int Row, int Column) const;
    void FieldChanged(int Row);
    TAppContext &FContext;
    TReportsHost *FHost;
    TChartType FMode = TChartType::ctMultiSeries;
    QString FCaption = QStringLiteral("Chart");
    QString FTableName;
    QStringList FFieldOptions, FRenderAs;
};

class TfrmPalette : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPalette(QWidget *Parent = nullptr);
    bool Execute();
    // The palette: colours separated by "|".
    void SetColors(const QString &Value);
    QString Colors() const;
    // The four buttons: 0 Add, 1 Remove, 2 Move up, 3 Move down.
    void plButtonButtonClick(int Index);
    TPropertyGrid *inspPalette;

private:
    void Renumber();
    // A row of one palette entry: a colour, or any other colour text the chart takes.
    TPropRow *AddColorRow();
};

class TfrmDrillDown : public QDialog {
    Q_OBJECT
public:
    TfrmDrillDown(TAppContext &Context, TCurrentObjects &Current, QWidget *Parent = nullptr);
    bool Execute();
    QString DetailReport() const { return FDetailReport; }
    void SetDetailReport(const QString &Value) { FDetailReport = Value; }
    // Source and target field names joined by "||"; reading keeps the complete pairs.
    QString SourceFields();
    QString TargetFields();
    void SetSourceFields(const QString &Value) { FSourceFields = Value; }
    void SetTargetFields(const QString &Value) { FTargetFields = Value; }
    // Fills the report list and the rows (done when shown; tests call it directly).
    void FormShow();
    void LoadFields();
    void cbDetailReportChange();
    QComboBox *cbDetailReport;
    QTableWidget *tlDrillDown;
    QComboBox *SourceCombo(int Row) const;
    QComboBox *TargetCombo(int Row) const;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    QString Collect(int Column);
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    QString FDetailReport, FSourceFields, FTargetFields;
    bool FShown = false;
};
