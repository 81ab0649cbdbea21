#pragma once
#include "widgets/DropDownCombo.h"
// "Advanced Security": user IDs of the tables, static and dynamic user levels with
// their permissions per object, and the login options. The Security tab's driver
// fills it, shows it once and reads it back.
#include "security/SecurityRecords.h"
#include "security/UserLevelTables.h"
#include <QComboBox>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QHash>
#include <QTreeWidget>
#include <functional>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class TPropertyGrid;
class TPropRow;
class TSecurityHost;
class TfrmAdvSecu;

// A combo that announces that its list is about to drop down.
// The tree of the dialog: levels are reordered by dragging within "User Levels".
class TLevelTree : public QTreeWidget {
    Q_OBJECT
public:
    TLevelTree(TfrmAdvSecu &Form, QWidget *Parent);

protected:
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    TfrmAdvSecu &FForm;
};

// One row of the login options grid and the setting behind it.
struct TLoginOptionRow {
    QString Name;        // the row's name in the grid
    QString Category;
    QString Caption;
    enum TKind { Check, Number, FieldList, Fields } Kind = Check;
    QString Setting;     // the project's (or, for OnDatabase, the database's) setting
    bool OnDatabase = false;
};
const QList<TLoginOptionRow> &LoginOptionRows();

class TfrmAdvSecu : public QDialog {
    Q_OBJECT
public:
    enum TGridColumn { colTable = 0, colAdd, colDelete, colEdit, colList, colLookup, colSearch, colView, colImport };

    explicit TfrmAdvSecu(TSecurityHost &Host, QWidget *Parent = nullptr);
    ~TfrmAdvSecu() override;

    // Shows the dialog; true on OK after the writes of the User ID page and the
    // user level field's lookup.
    bool Execute();

    QString DefaultUserLevels() const { return FDefaultUserLevels.Text(); }
    void SetDefaultUserLevels(const QString &Text) { FDefaultUserLevels.SetText(Text); }
    // Per object: name and level list. Reading aligns every list to the tree.
    QList<QPair<QString, TTableSecurity>> UserLevels();
    void SetUserLevels(const QList<QPair<QString, TTableSecurity>> &Levels) { FUserLevels = Levels; }
    QList<QPair<QString, int>> AnonymousUser() const { return FAnonymousUser; }
    void SetAnonymousUser(const QList<QPair<QString, int>> &List) { FAnonymousUser = List; }
    QString UserIDField() const { return ComboField(dxBarCbUserIDField); }
    void SetUserIDField(const QString &Name) { SetComboField(dxBarCbUserIDField, Name); }
    QString ParentUserIDField() const { return ComboField(dxBarCbParentUserIDField); }
    void SetParentUserIDField(const QString &Name) { SetComboField(dxBarCbParentUserIDField, Name); }
    QString UserLevelField() const { return ComboField(dxBarCbUserLevelField); }
    void SetUserLevelField(const QString &Name) { SetComboField(dxBarCbUserLevelField, Name); }
    TUserLevelTableNames DynamicNames() const;
    void SetDynamicNames(const TUserLevelTableNames &Names);
    // Sets the dynamic check box without the warning of a user's change.
    void SetUseDynamicUserLevel(bool Use);

    // Runs once, on the first show: the tree, the User ID grid, the pages.
    void FormShow();
    // The checks of OK; false with the offending control focused and a message shown.
    bool FormCloseQuery();
    // Tree navigation and the level commands.
    void TreeView1Change(QTreeWidgetItem *Node);
    void AddUserLevelClick();
    void CopyUserLevelClick();
    void EditUserLevelClick();
    void DeleteUserLevelClick();
    void SelectUserLevel(int Position);
    void TreeView1Edited(QTreeWidgetItem *Node);
    // Moves the selected level before Target; false when the move is not allowed.
    bool TreeView1DragDrop(QTreeWidgetItem *Target);
    bool CanDropOn(QTreeWidgetItem *Target) const;
    // A left click on a cell of the permission grid.
    void TableGridCellClick(QTreeWidgetItem *Row, int Column);
    // "&Select all" / "&Unselect all" for the check column Column.
    void SelectColumn(int Column, bool Select);
    // The fields the "User ID Field" cell of the object Table offers.
    QStringList UserIDFieldChoices(const QString &Table);
    void edFieldsEditPropertiesButtonClick();
    void cbTableNameFldButtonClick();
    void btnCreateTablesClick();
    void btnMigrateClick();
    QTreeWidgetItem *LevelNode(int Position) const;
    QTreeWidgetItem *RootNode(const QString &Text) const;
    QStringList StaticLevelNames() const;
    // The control that last took the focus from the checks (tests read it).
    QWidget *LastFocus() const { return FLastFocus; }
    // The login option row the checks focused last (empty when none).
    QString LastFocusRow() const { return FLastFocusRow; }

    TLevelTree *TreeView1;
    QStackedWidget *PageControl;
    QWidget *tsUserID, *tsUserLevels, *tsUserLogin;
    QComboBox *dxBarCbUserIDField, *dxBarCbParentUserIDField, *dxBarCbUserLevelField;
    QTreeWidget *UserIDGrid;
    QTabWidget *pcUserLevels;
    QWidget *tsStaticUserLevels, *tsDynamicUserLevels;
    QAction *AddUserLevel, *DeleteUserLevel, *EditUserLevel, *CopyUserLevel;
    QMenu *PopupMenu1, *HeaderMenu;
    QTreeWidget *TableGrid;
    QCheckBox *chkUseDynamicUserLevel;
    TDropDownCombo *cbUserLevelTable, *cbUserLevelIDFld, *cbUserLevelNameFld, *cbUserLevelPrivTable, *cbTableNameFld,
        *cbUserLevelFld, *cbUserLevelPrivFld;
    QToolButton *btnTableNameFld;
    QPushButton *btnCreateTables, *btnMigrate;
    TPropertyGrid *vgLogin;
    TPropRow *LoginRow(const QString &Name) const;

protected:
    void done(int Result) override;
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    static QString ComboField(const QComboBox *Combo);
    static void SetComboField(QComboBox *Combo, const QString &Name);
    void FillFieldCombo(QComboBox *Combo, const QStringList &Names, bool Disabled);
    void SetCaptionFor(const QString &Page, const QString &Level = QString());
    void FillTableGrid();
    void RefreshLevelCommands(QTreeWidgetItem *Node);
    void dxBarCbUserLevelFieldChange();
    void chkUseDynamicUserLevelChange(bool FromUser);
    void RefreshDynamicButtons();
    QComboBox *CheckParentUserIDField();
    void ReportLoginOptionProblem(const QString &Message, const QString &Row);
    void SelectRootNode(const QString &Text);
    void Focus(QWidget *Widget);
    void WriteResults();
    int LevelPosition(const QTreeWidgetItem *Node) const;
    bool IsStaticLevelNode(const QTreeWidgetItem *Node) const;
    void AddLevel(int StartMask);
    // Applies Change to the static list and every object's list, each written back.
    void ForEachLevelList(const std::function<void(TLevelList &)> &Change);
    bool ReadList(const TTableSecurity &Security, TLevelList &List);
    int CellBit(int Column) const;
    bool AskUserTableGrant(const QString &Level);

    TSecurityHost &FHost;
    QList<QPair<QString, TTableSecurity>> FUserLevels;
    QList<QPair<QString, int>> FAnonymousUser;
    TTableSecurity FDefaultUserLevels;
    QString FLevel;
    bool FShowing = false;
    bool FBuilt = false;   // every control made
    bool FRenaming = false;
    int FHeaderBit = 0;
    QWidget *FLastFocus = nullptr;
    QString FLastFocusRow;
    QHash<QString, int> FFieldTypes;   // user table field -> ADO type
};
