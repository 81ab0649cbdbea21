#pragma once
// TfrmChildField: the child lookup fields of a lookup field, one record per child field,
// shown side by side (one column per record) with a list editor in every cell.
#include <QDialog>
#include <QMap>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class TAppContext;

class TfrmChildField : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChildField(TAppContext &Context, QWidget *Parent = nullptr);
    bool Execute();

    // The in-memory table: one record per child field, each column a text.
    static const QStringList &Columns();   // Field, EditTag, LookupTable, LinkField, DisplayField1..4, FilterField
    void SetRecords(const QList<QMap<QString, QString>> &Records);
    QList<QMap<QString, QString>> Records() const;
    // The items of a row (by its column name).
    void SetItems(const QString &Column, const QStringList &Items);
    QStringList Items(const QString &Column) const;
    // The focused record (column of the grid), -1 without records.
    int FocusedRecord() const { return FFocused; }
    void FocusRecord(int Record);
    // Sets a value as the user would (a changed "Table name" reloads the lookup fields).
    void SetValue(int Record, const QString &Column, const QString &Value);

    void RemoveCurrentField();
    void btnClearClick();
    void LoadLookupTableFields();

    QTreeWidget *vgChildField;
    QMenu *ChildFieldPopupMenu;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    QTreeWidgetItem *RowItem(const QString &Column) const;
    void Rebuild();
    TAppContext &FContext;
    QList<QMap<QString, QString>> FRecords;
    QMap<QString, QStringList> FItems;
    QMap<QString, QTreeWidgetItem *> FRows;
    int FFocused = -1;
};
