#pragma once
// The Table tab's inspectors: "Table Options" (vgTable, one row per setting of the
// current object, rows named "vgrTbl" + X bound by name to the object's "Tbl" + X
// setting) and "Table-specific Options" (vgTableOptions, the object's own copy of
// the global page options under the switch "Use global settings").
//
// LoadTableOptions shows the current object in both, with the rows that apply to its
// kind; every edit is written to the generator library at once.
#include "designer/DesignerHost.h"
#include <QObject>
#include <QStringList>
#include <functional>

class KXPTable;
class TAppContext;
class TCurrentObjects;
class TPropertyGrid;
class TPropRow;
class TTablesGridModel;

class TTableInspector : public QObject {
    Q_OBJECT
public:
    // TablesModel (may be null) is the tables grid whose Default cells follow the
    // inspector's Default row.
    TTableInspector(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host, TTablesGridModel *TablesModel,
                    TPropertyGrid *TableGrid, TPropertyGrid *OptionsGrid, QObject *Parent = nullptr);

    TPropertyGrid *vgTable() const { return FTable; }
    TPropertyGrid *vgTableOptions() const { return FOptions; }

    // Fills both inspectors from the current object; nothing without one.
    void LoadTableOptions();
    // The page labels row of the current object.
    void FillMultiPageLabels();
    // The object the inspector shows, and its Generate row (kept in step with the tree).
    QString InspectorName() const;
    void SetGenerate(bool Value);

    // ---- editing ----
    // Check-box rows whose value is null cannot be edited.
    static bool vgTableEditing(const TPropRow *Row);
    void vgTableEditValueChanged(TPropRow *Row);
    void vgTableOptionsEditValueChanged(TPropRow *Row);
    // Button 0 of "Page labels": the page-labels dialog; button 1: the caption editor.
    void vgrMultiPageLabelsEditPropertiesButtonClick(int Button);

    // ---- looks ----
    static void SetVerticalGridEnabledLook(TPropertyGrid *Grid, bool Enabled);
    // Category: grey when not editable; editor row: grey and read-only.
    void SetRowReadOnlyLook(TPropertyGrid *Grid, TPropRow *Row, bool Editable);
    // The row and every row below it, expanded when editable, collapsed otherwise.
    void SetRowTreeReadOnlyLook(TPropertyGrid *Grid, TPropRow *Row, bool Editable);
    bool IsGreyed(const TPropRow *Row) const { return FGrey.contains(Row); }

    // The page-labels dialog: given the dialog caption and the labels, true on OK with
    // the labels as edited. Defaults to TfrmMultiPage.
    std::function<bool(const QString &Caption, QStringList &Labels)> ExecuteMultiPage;

signals:
    // The multi-language caption editor for a property id (1 table caption, 15 page labels).
    void CaptionEditorRequested(int PropertyId);
    void FilterEditorRequested(const QString &Name);
    void SortEditorRequested(const QString &Name);

private:
    void BuildTableRows();
    void BuildOptionRows();
    void LoadInspector(KXPTable &T);
    void LoadOptions(KXPTable &T);
    void UseGlobalChanged(KXPTable &T, bool Value);
    void ApplyGate(TPropertyGrid *Grid, TPropRow *Row);
    void ButtonClicked(TPropRow *Row, int Button);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TDesignerHost &FHost;
    TTablesGridModel *FTablesModel;
    TPropertyGrid *FTable;
    TPropertyGrid *FOptions;
    QList<const TPropRow *> FGrey;
    bool FLoading = false;
};
