#pragma once
// "Create Table": turns statements of the SQL template file into SQL for the
// connected database, with the table and column names the user chooses. The
// dialog never touches the database: the caller runs the SQL and keeps the names.
#include "database/SqlTemplates.h"
#include <QDialog>
#include <QStringList>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmCreateTable : public QDialog {
    Q_OBJECT
public:
    enum TColumn { columnTableField = 0, columnName = 1, columnID = 2, columnData = 3 };

    // AppFolder ends with "/"; Fill gives the database's type, quotes and schema.
    TfrmCreateTable(const QString &AppFolder, const TSqlFillContext &Fill, QWidget *Parent = nullptr);

    // Appends a statement id; its position (0 for the first) names it in the calls below.
    int AddStatement(const QString &Id);
    // Loads the template file, fills the list and shows the dialog; true on OK
    // (the names are then folded by ChangeCase).
    bool Execute();
    // The finished SQL of statement Index: InputSQL when not empty, else the
    // statement's own text, with names and data types filled in. Empty for a
    // statement the file lacks.
    QString GetSQL(int Index, const QString &InputSQL = QString()) const;
    QString GetName(int Index) const;
    QString GetName(int Index, const QString &Id) const;
    void ChangeCase();

    // The closing check: false (with the warning shown and the row's name in
    // edit) when a name is empty or holds a blank.
    bool CheckNames();

    QString XmlFile;
    QLabel *lbInfo = nullptr;
    QTreeWidget *tlNames = nullptr;

protected:
    void done(int Result) override;

private:
    QTreeWidgetItem *Row(int Index) const;
    TSqlTemplateStatement StatementOf(const QTreeWidgetItem *Top) const;
    void EditRow(QTreeWidgetItem *Item);
    void WMNameEdited();

    QString FAppFolder;
    TSqlFillContext FFill;
    QStringList Statements;
    TSqlTemplates Sql;
    bool FLoaded = false;
};
