#pragma once
// The fields grid (tlFields): one row per supported field of the current object,
// one column per field setting in page bands, blank cells where a setting does not
// apply to the field; fields the designer cannot use go read-only to the
// unsupported-fields grid (UnSupFieldGrid). Reports (summary and crosstab) get
// their own layout: fewer columns, "Show" over List, the report bands.
#include "designer/DesignerHost.h"
#include "widgets/BandedGridModel.h"
#include <QObject>
#include <array>

class KXPField;
class KXPTable;
class TAppContext;
class TBandedGrid;
class TCurrentObjects;

enum TFieldsColumn : int {
    colFieldName,
    // General
    colDataType, colSize, colExpression, colCaption, colPrimaryKey, colPageNo, colAutoUpdateValue,
    // List Page
    colList, colExport, colSort, colAggregate, colWidth, colWrap, colQuickSearch, colExtendedSearch,
    // View Page
    colView, colViewTag,
    // Edit Page
    colEdit, colTitle, colReadOnly, colEditTag,
    // Add Page
    colAdd, colDefaultValue,
    // Multi-Update Page
    colMultiUpdate,
    // Advanced Search Page
    colSearch, colSearchOperator, colSearchDefaultValue, colSearchOperator2, colSearchDefaultValue2,
    // Report (Drilldown)
    colDetailReport, colDrilldownParameter,
    FieldsColumnCount
};

enum TFieldsBand : int {
    bandField, bandGeneral, bandListPage, bandViewPage, bandEditPage, bandAddPage, bandMultiUpdatePage,
    bandSearchPage, bandDrilldown, FieldsBandCount
};

class TFieldsGridModel : public TBandedGridModel {
    Q_OBJECT
public:
    explicit TFieldsGridModel(QObject *Parent = nullptr);

    // The column-position cache: each column's position by its component name.
    void UpdateFieldGridIndexes();
    int Col(TFieldsColumn Column) const { return FPos[size_t(Column)]; }
    TFieldsColumn ColumnAt(int Position) const;

    // Column visibility and band captions for a report or for any other object.
    void ApplyReportLayout(bool Report);
    // Every cell and the image of a supported field's row.
    void LoadRow(TGridRow *Row, const KXPTable &Table, const KXPField &Field, bool MySql);
    // The row of the field of that name (letter case ignored).
    TGridRow *FindFieldRow(const QString &Name) const { return FindRow(Name); }

private:
    std::array<int, FieldsColumnCount> FPos{};
    std::array<TFieldsColumn, FieldsColumnCount> FIdAt{};
};

class TFieldsGridController : public QObject {
    Q_OBJECT
public:
    TFieldsGridController(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host, TDesignerState &State,
                          TBandedGrid *Grid, TBandedGrid *UnsupportedGrid, QObject *Parent = nullptr);

    TFieldsGridModel *Model() const { return FModel; }
    TBandedGridModel *UnsupportedModel() const { return FUnsupported; }
    TBandedGrid *Grid() const { return FGrid; }
    TBandedGrid *UnsupportedGrid() const { return FUnsupportedGrid; }

    void UpdateFieldGridIndexes() { FModel->UpdateFieldGridIndexes(); }
    // Makes the named object current and fills both grids from its fields: anew with
    // ClearFirst, else each field's existing row refilled in place.
    void LoadFieldGrid(const QString &TableName, bool ClearFirst);
    // The Auto-Update Value list: an empty item, then the comma list of the settings
    // store's "AutoUpdateValues".
    void LoadAutoUpdateValues();

    // The focused row's field becomes the current field.
    void tlFieldsFocusedNodeChanged(TGridRow *Row);
    // An in-place edit: the value goes to the current field at once.
    void tlFieldsEditValueChanged(TGridRow *Row, int Column, const QString &Text);
    // Focuses the row of the named field (first match) and runs the focus handler.
    bool FocusField(const QString &Name);

signals:
    void FieldFocused(const QString &Name);

private:
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TDesignerHost &FHost;
    TDesignerState &FState;
    TBandedGrid *FGrid;
    TBandedGrid *FUnsupportedGrid;
    TFieldsGridModel *FModel;
    TBandedGridModel *FUnsupported;
};
