#pragma once
// The rows of the tables grid (tlTables): one group row per object group ("Tables",
// "Views", "Custom Views", "Reports", "Custom Files", "Linked Tables") and one row
// per object below its group, one column per object setting, grouped in bands.
//
// The object tree's builder adds the rows: Clear(), AddGroupRows(), then
// AddObjectRow(table) per object (inside BeginUpdate(true) / EndUpdate() for a
// whole build); LoadRow(row, table) refreshes one object's cells. Group rows' check
// cells follow their objects: "True" when all are ticked, "False" when none are (or
// the group is empty), the empty text (partly set) otherwise.
#include "widgets/BandedGridModel.h"
#include <array>

class KXPTable;

enum TTablesColumn : int {
    colTableName,
    // General
    colGenerate, colTableCaption, colFilter, colTableSort, colDefault, colSequenceNo,
    // List
    colInlineAdd, colInlineCopy, colInlineEdit, colGridAdd, colGridEdit, colDetailAdd, colDetailEdit, colDetailView,
    colMultipleDetailTables, colDetailRecordCount, colSearchCriteria,
    // View
    colTableView, colTableViewModal,
    // Add
    colTableAdd, colTableCopy, colTableAddCaptcha, colTableAddConfirm, colTableAddModal,
    // Delete
    colTableDelete, colTableDeleteModal,
    // Edit
    colTableEdit, colTableEditCaptcha, colTableEditConfirm, colCheckConflicts, colTableEditModal,
    // Multi-Update
    colTableMultiUpdate, colMultiUpdateConfirm, colTableMultiUpdateModal,
    // Search
    colTableSearch, colTableQuickSearch, colTableExtendedSearch, colTableAdvancedSearch, colTableSearchModal,
    colTableSearchDefault, colTableSearchType, colTableSearchFieldsPerRow, colTableSearchHighlight,
    // Audit Trail
    colAuditTrail,
    // Email Notification
    colEmailOnAdd, colEmailOnDelete, colEmailOnEdit,
    TablesColumnCount
};

// The Boolean object setting behind a check-box column; null for other columns.
using TTableBoolGetter = bool (KXPTable::*)() const;
using TTableBoolSetter = void (KXPTable::*)(bool);
struct TTableBoolSetting {
    TTableBoolGetter Get = nullptr;
    TTableBoolSetter Set = nullptr;
};
TTableBoolSetting TableColumnSetting(TTablesColumn Column);

// The quick-search type as the Search type column shows it: "" "Exact match",
// "OR" "Any word", "AND" "All words"; and back by the first word ("Any" gives "OR",
// "All" gives "AND", anything else the empty code).
QString SearchTypeText(const QString &Code);
QString SearchTypeCode(const QString &Text);
// The search settings a group row's Search type cell offers: "NONE", "BASIC",
// "ADVANCED", "BOTH".
QStringList SearchSettingItems();

class TTablesGridModel : public TBandedGridModel {
    Q_OBJECT
public:
    explicit TTablesGridModel(QObject *Parent = nullptr);

    // ---- the column-position cache ----
    // Records every column's position by its component name and builds the check-box
    // and report column sets. The grid's columns cannot move, so once is enough.
    void UpdateTableGridIndexes();
    int Col(TTablesColumn Column) const { return FPos[size_t(Column)]; }
    // The check-box columns but the hidden Search column and Default.
    const QList<int> &CheckBoxColumns() const { return FCheckBoxColumns; }
    // Generate, Caption, Default, Filter, Sort: the only columns that apply to reports
    // and custom files.
    const QList<int> &ReportColumns() const { return FReportColumns; }
    bool IsCheckBoxColumn(int Position) const { return FCheckBoxColumns.contains(Position); }
    bool IsReportColumn(int Position) const { return FReportColumns.contains(Position); }
    // Captions, editors and visibility of every column as at start (the hidden
    // Search column stays hidden).
    void SetupColumns();
    // The column id at a position (TablesColumnCount for none).
    TTablesColumn ColumnAt(int Position) const;

    // ---- rows ----
    // The six group rows, each with its image and "False" in its check-box cells.
    void AddGroupRows();
    TGridRow *GroupRow(const QString &Group) const;
    // A row for the object as the last child of its group's row, filled by LoadRow.
    // Null (and nothing added) for an object of no known group, or when the group row
    // is missing. Outside a batch the group's check cells are brought up to date.
    TGridRow *AddObjectRow(const KXPTable &Table);
    // Every cell of an object row from the object.
    void LoadRow(TGridRow *Row, const KXPTable &Table);
    // The object row of that name (letter case ignored) under any group, or under the
    // named group only.
    TGridRow *FindObjectRow(const QString &Name, const QString &Group = QString()) const;
    // Removes an object's row and updates its group's check cells.
    bool RemoveObjectRow(const QString &Name);
    int ObjectRowCount() const;

    // ---- group rows' check cells ----
    void UpdateGroupCheckState(int Position);
    void UpdateAllGroupCheckStates();

    // ---- classification ----
    // The group caption of a row: its own first cell for a group row.
    QString GroupOf(const TGridRow *Row) const;
    bool IsReportRow(const TGridRow *Row) const;
    bool IsCustomViewRow(const TGridRow *Row) const;
    bool IsCustomFileRow(const TGridRow *Row) const;
    // Whether the user may edit that cell of that row in place.
    bool CanEditCell(const TGridRow *Row, int Position) const;
    // Search type: a group row offers the search settings its objects take at once
    // (SearchSettingItems), an object row the match types of its quick search.
    QStringList CellItems(const TGridRow *Row, int Column) const override;

private:
    std::array<int, TablesColumnCount> FPos{};
    std::array<TTablesColumn, TablesColumnCount> FIdAt{};
    QList<int> FCheckBoxColumns;
    QList<int> FReportColumns;
};
