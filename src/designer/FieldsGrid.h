#pragma once
// The fields grid (tlFields): one row per supported field of the current object,
// one column per field setting in page bands, blank cells where a setting does not
// apply to the field; fields the designer cannot use go read-only to the
// unsupported-fields grid (UnSupFieldGrid). Reports (summary and crosstab) get
// their own layout: fewer columns, "Show" over List, the report bands.
#include "designer/DesignerHost.h"
#include "widgets/BandedGrid.h"
#include "widgets/BandedGridModel.h"
#include <QObject>
#include <array>
#include <functional>
#include <optional>

class KXPField;
class KXPTable;
class TAppContext;
class QAction;
class QDialog;
class QMenu;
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

    // ---- editing, focus and order ----
    // In-place editing of a cell ended: the expression reminders of the default values.
    void tlFieldsEdited(TGridRow *Row, int Column, const QString &Text);
    void tlFieldsFocusedColumnChanged(int Column);
    // Dragging rows by their Field Name cells; the grid's tag is 1 after a drop.
    bool tlFieldsBeginDragNode();
    bool tlFieldsDragOver(const TBandedGrid::TDropTarget &Target) const;
    void tlFieldsDragDrop(const TBandedGrid::TDropTarget &Target);
    void tlFieldsEndDrag();
    int Tag() const { return FTag; }
    // FldOrder from the grid order: the supported fields first, the unsupported after.
    void RenumberFields();
    // Page No. ascending, then the fields' order numbers.
    int tlFieldsCompare(const TGridRow *A, const TGridRow *B) const;
    // Sorts the rows by tlFieldsCompare; the order shown becomes the stored order.
    void SortFieldGrid();
    void tlFieldsSorted();

    // ---- check boxes and menus ----
    // A left click on a cell: the check-box rules.
    void tlFieldsMouseUp(TGridRow *Row, int Column);
    // The focused check-box column of every row: Value where it applies, blank elsewhere.
    void FieldGridSetAll(bool Value);
    void FieldGridSelectallClick() { FieldGridSetAll(true); }
    void FieldGridUnselectallClick() { FieldGridSetAll(false); }
    // The header menu for a popup over Column (-1: over no column).
    void FieldGridPopupMenuPopup(int Column);
    void FieldGridMultiSelectPopupMenuPopup();
    // "Set field properties...": the bulk setter over the selected rows.
    void dxBarBtnSetFieldPropClick();
    QMenu *FieldGridPopupMenu() const;
    QMenu *FieldGridMultiSelectPopupMenu() const { return FRowMenu; }

    // ---- column editors ----
    void colAggregatePropertiesCloseUp(const QString &Value);
    void colAutoUpdateValuePropertiesCloseUp(const QString &Value);
    void colEditTagPropertiesCloseUp(const QString &Value);
    void colViewTagPropertiesCloseUp(const QString &Value);
    void colCaptionPropertiesButtonClick() { FHost.ShowPropertyEditor(2); }
    void colTitlePropertiesButtonClick() { FHost.ShowPropertyEditor(3); }
    void colDetailReportPropertiesButtonClick();

    // Called with every dialog before it runs modally (tests answer it from here).
    std::function<void(QDialog &)> OnDialogShown;

signals:
    void FieldFocused(const QString &Name);

private:
    KXPField *RowField(const TGridRow *Row) const;
    void SetFocusedCell(TFieldsColumn Column, const QString &Text);
    void PrimaryKeyClick(KXPTable *Table, KXPField &Field, TGridRow *Row);
    void ShowExpressionNote(const QString &Value, int Id);
    void BuildMenus();

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TDesignerHost &FHost;
    TDesignerState &FState;
    TBandedGrid *FGrid;
    TBandedGrid *FUnsupportedGrid;
    TFieldsGridModel *FModel;
    TBandedGridModel *FUnsupported;
    int FTag = 0;
    std::optional<QString> FEditTagBefore;
    QAction *FSelectAll = nullptr;
    QAction *FUnselectAll = nullptr;
    QMenu *FRowMenu = nullptr;
    QAction *FSetFieldProp = nullptr;
    QAction *FDeleteCustomFields = nullptr;
    QAction *FEditCustomField = nullptr;
};
