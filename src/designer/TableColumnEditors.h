#pragma once
// The editors of the tables grid's columns that open a dialog or act on a group: the
// Caption, Filter and Sort buttons (the Filter and Sort ones also serve the table
// inspector's rows) and the Search type chosen from the grid's drop-down.
#include "designer/DesignerHost.h"
#include <QObject>
#include <functional>

class QDialog;
class TAppContext;
class TCurrentObjects;
class TTablesGridController;
struct TGridRow;

class TTableColumnEditors : public QObject {
    Q_OBJECT
public:
    TTableColumnEditors(TAppContext &Context, TCurrentObjects &Current, TDesignerHost &Host,
                        TTablesGridController *Tables, QObject *Parent = nullptr);

    void colTableCaptionPropertiesButtonClick() { FHost.ShowPropertyEditor(1); }
    // The filter editor on the current table's filter.
    void colFilterPropertiesButtonClick();
    // The report wizard in sort-only mode on the current table's sort order.
    void colTableSortPropertiesButtonClick();
    // Search type chosen on Row: a group row gives every object below it the value.
    void colTableSearchTypePropertiesCloseUp(TGridRow *Row, const QString &Value);

    // Called with every dialog before it runs modally (tests answer it from here).
    std::function<void(QDialog &)> OnDialogShown;

private:
    // The new Filter or Sort text goes to the table's grid row and the inspector's row.
    void PutText(int Column, const QString &InspectorRow, const QString &Text);

    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TDesignerHost &FHost;
    TTablesGridController *FTables;
};
