#pragma once
// The Lookup Table panel: how the current field draws its options from another
// project object (table, link field, display fields, parent/filter pairs for
// cascading lists, order, filter, distinct, auto fill, add option, sort/search), the
// grid vgLookupTable with its tool bar ("Child lookup fields..."), and the three
// dialogs behind it: child lookup fields, auto-fill pairs and add-option fields. Every
// change is written to the current field at once; the panel keeps no state of its own.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class KXPField;
class KXPTable;
class QAction;
class QDialog;
class QToolBar;
class QWidget;
class TAppContext;
class TCurrentObjects;
class TPropRow;
class TPropertyGrid;

class TLookupTableHost {
public:
    virtual ~TLookupTableHost() = default;
    // Whether an object of the project is offered (loaded tables only, when so set).
    virtual bool IsLoaded(const QString &Name) = 0;
    // The multi-language property editor on property Id.
    virtual void ShowPropertyEditor(int Id) = 0;
    // The filter editor on a table's WHERE text; true on OK (Where then holds the edit).
    virtual bool EditLookupFilter(const QString &Table, QString &Where) = 0;
    // The flags of the rows "Allow sort/search" and "Text input for search" (they also
    // change the search operators of the fields grid).
    virtual void ApplyLookupAllowSort(const QString &Value) = 0;
    virtual void ApplyLookupAllowSearch(const QString &Value) = 0;
    // The information that a setting is taken as an expression.
    virtual void ShowExpressionReminder(const QString &Value, int Id) = 0;
    // The fields grid's "Edit Tag" column follows the fields' stored edit tags.
    virtual void RefreshEditTagColumn() = 0;
};

class TLookupTablePanel : public QObject {
    Q_OBJECT
public:
    TLookupTablePanel(TAppContext &Context, TCurrentObjects &Current, TLookupTableHost &Host, QWidget *Site,
                      QObject *Parent = nullptr);

    TPropertyGrid *vgLookupTable = nullptr;
    QToolBar *dxBarDockCtrlLookupTable = nullptr;
    QAction *dxBarBtnLookupAdvanced = nullptr;
    // Runs a modal dialog; true on OK. Tests replace it to fill and answer the dialog.
    std::function<bool(QDialog &)> RunDialog;

    void LoadLookupTablePanel();
    // The height the panel's rows need in view: at the least down to the first display
    // field, and as wanted, six rows.
    int RowsHeightNeeded(bool Least) const;
    void UpdateChildLookupButton(const KXPField *Field);
    void ApplyLookupOption(const QString &Text);
    void vgLookupTableEditValueChanged(TPropRow *Row);
    void vgLookupTableItemChanged(TPropRow *Row);
    void RowButtonClicked(TPropRow *Row, int Button);
    void vgrLinkFldEditPropertiesValidate(const QString &Value);
    void vgrParentFld1EditPropertiesValidate(TPropRow *Row, const QString &Value);
    void vgrLinkFilterEditPropertiesButtonClick();

    // The dialogs.
    void dxBarBtnLookupAdvancedClick();
    void vgrAutoFillEditPropertiesButtonClick();
    void vgrAllowAddEditPropertiesButtonClick();

private:
    KXPField *Field() const;
    KXPTable *Table() const;
    KXPTable *LookupTable(const QString &Name) const;
    TPropRow *R(const QString &Name) const;
    void Set(const char *Name, const QVariant &Value);
    void SetSortSearchRows(bool Filtered, const KXPField *F);
    bool OfferParentTables() const;
    bool Run(QDialog &Dialog);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TLookupTableHost &FHost;
    int FLoading = 0;
};
