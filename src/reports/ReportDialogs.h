#pragma once
// The dialogs that define reports: the summary report wizard (also the sort-order
// editor of a table), the crosstab dialog and the dashboard dialog. Each is created
// for one use, filled by its caller, shown with Execute() (true on OK) and read back.
#include "reports/ReportRules.h"
#include <QDialog>
#include <QListWidget>
#include <functional>

class QButtonGroup;
class QDrag;
class QMimeData;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class TAppContext;
class TCurrentObjects;
class TReportsHost;

// The source objects a report may be built on: name and kind code (1, 2, 3, 6).
struct TSourceObject {
    QString Name;
    int Kind = 0;
};
// The objects the object tree offers (IsLoaded: with "Show Loaded Tables Only" those
// read already, otherwise every one, read or not) without an error text whose kind
// is table, view, custom view or linked table, in the database's order. None is read
// here: the one chosen is read when its fields are first asked for.
QList<TSourceObject> ReportSourceObjects(TAppContext &Context, TCurrentObjects &Current);
QString SourceObjectText(const TSourceObject &Object);

// A field list of the wizard's General page. Items are dragged to the other list
// (the same as its move button) or inside the list to reorder them; with MoveByKeys
// Ctrl+Up and Ctrl+Down move the focused item while the list is not sorted.
class TFieldListBox : public QListWidget {
public:
    static constexpr const char *MimeType = "application/x-vbx-field-list";
    explicit TFieldListBox(QWidget *Parent = nullptr);
    bool MoveByKeys = false;
    // Items dropped from the other list (named by its object name) come over.
    std::function<void(const QString &From)> OnDropFromOther;
    // The drag of the selected items, not yet run; several items carry the
    // multi-item drag cursor.
    QDrag *MakeDrag();
    // The cursor shown while several items are dragged.
    static QPixmap MultiItemDragCursor();
    // Moves Item to Row of this list (the focus goes with it).
    void MoveItemTo(QListWidgetItem *Item, int Row);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &Items) const override;
    void startDrag(Qt::DropActions Actions) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
};

// The glyph of an order button: 1 ascending, 2 descending.
QIcon SortOrderGlyph(int Order);

class TfrmRptWiz : public QDialog {
    Q_OBJECT
public:
    TfrmRptWiz(TAppContext &Context, TCurrentObjects &Current, TReportsHost *Host, QWidget *Parent = nullptr);
    bool Execute();

    QString ReportName;
    QString TableName;
    QStringList TableList;
    QList<TFieldItem> AvailableFields, SelectedFields;
    QString GroupFields, SortFields, SummaryFields;
    bool ShowDetailSummary = true, ShowGrandSummary = true, ShowPageSummary = false, ShowSummaryView = false;
    void SetSortOnly(bool Value);
    void SetGroupLevelOnly(bool Value);
    bool SortOnly() const { return FSortOnly; }
    TSummaryReportData Data() const;
    void SetData(const TSummaryReportData &D);

    enum TPage { pgGeneral, pgGroup, pgSort, pgSummary };
    // Shows a page (the page left is written back first).
    void ShowPage(int Page);
    // Writes the active page back to the lists.
    void WriteBackActivePage();
    // The close checks; false (message shown, dialog stays) when one fails.
    bool CloseQuery();
    // Chooses a table of the General page by its object name (empty: the blank item).
    void ChooseTable(const QString &Name);
    // Moves the named fields between the lists of the General page.
    void SelectFields(const QStringList &Names);
    void DeselectFields(const QStringList &Names);

    QTabWidget *pcWizard;
    QLineEdit *edReportName;
    QComboBox *edTableName;
    TFieldListBox *SrcList, *DstList;
    QComboBox *edGpFld[6];
    QToolButton *btnGrpFldOrder[6];
    QCheckBox *chkGpFldSummary[6];
    QComboBox *edSortField[6];
    QToolButton *btnSortFieldOrder[6];
    QTableWidget *tlSummary;
    QRadioButton *rbDetailAndSummary, *rbSummaryOnly;
    QCheckBox *chkGrandSummary, *chkPageSummary, *chkSummaryView;

    // Closing with OK runs the close checks first.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void ShowGeneral();
    void ShowGroup();
    void ShowSort();
    void ShowSummary();
    void TableChanged();
    void ResetData();
    void MoveItems(QListWidget *From, QListWidget *To, bool All);
    void SetButtons();
    void UpdateCaption();
    void RebuildSummaryList();
    void DropDown(QComboBox *Combo);
    static void SetOrder(QToolButton *Button, int Order);
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TReportsHost *FHost;
    QString FNameAtShowing;
    int FActivePage = -1;
    bool FSortOnly = false, FGroupLevelOnly = false, FBusy = false;
    QList<TSourceObject> FSources;
    QToolButton *FMoveButtons[4] = {};
};

class TfrmCrosstab : public QDialog {
    Q_OBJECT
public:
    TfrmCrosstab(TAppContext &Context, TCurrentObjects &Current, TReportsHost *Host, QWidget *Parent = nullptr);
    bool Execute();

    QString ReportName;
    QString TableName() const { return FTableName; }
    // Selects the table's item, which resets the choices and loads its fields.
    void SetTableName(const QString &Value);
    QList<TFieldItem> AvailableFields;
    // The choices as the caller reads them (check boxes count only when enabled).
    TCrosstabData Data() const;
    // Presets the controls quietly (after SetTableName).
    void SetData(const TCrosstabData &D);
    // A field chosen in a combo (Kind 0 row Index, 1 column, 2 value Index) as the
    // user would: checked, refused with the message, and its cascades run.
    void ChooseField(int Kind, int Index, const QString &Field);
    bool CloseQuery();
    void UpdateColumnPage();
    void UpdateValuePage();

    QTabWidget *pcCrosstab;
    QLineEdit *edReportName;
    QComboBox *edTableName;
    QComboBox *cbRow[6];
    QToolButton *btnRowOrder[6];
    QCheckBox *chkRowSummary[6];
    QCheckBox *chkShowEmptyRows;
    QComboBox *cbCol, *cbInterval;
    QLabel *lbInterval;
    QToolButton *btnColOrder;
    QCheckBox *chkYearSelect;
    QComboBox *cbValue[4], *cbSummaryValue[4];
    QCheckBox *chkIncludeRowSums, *chkGrandSummary, *chkPageSummary;

    // Closing with OK runs the close checks first.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void TableChosen(int Index);
    void ResetChoices();
    void GetAvailableFields();
    void FillDropDown(QComboBox *Combo);
    int FieldType(const QString &Name) const;
    void FieldChosen(QComboBox *Sender);
    static void SetOrder(QToolButton *Button, int Order);
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TReportsHost *FHost;
    QString FTableName, FNameAtShowing;
    bool FQuiet = false;
};

class TfrmDashboard : public QDialog {
    Q_OBJECT
public:
    TfrmDashboard(TAppContext &Context, TCurrentObjects &Current, TReportsHost *Host, QWidget *Parent = nullptr);
    bool Execute();
    QString ReportName, OldReportName;
    bool IsAdd = false;
    // Fills the item choices and the rows (done when shown; tests call it directly).
    void FormShow();
    bool CloseQuery();
    QList<TDashboardRow> Rows() const;
    QStringList Choices() const { return FChoices; }
    void SetRow(int Index, const QString &Item, const QString &Width, const QString &Height);
    QLineEdit *edName;
    QComboBox *cbType;
    QTableWidget *gDashboard;

    // Closing with OK runs the close checks first.
    void done(int Result) override;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateCaption();
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    TReportsHost *FHost;
    QStringList FChoices;
    QList<int> FImages;
    QList<std::pair<QString, QString>> FParts; // object and chart of each choice
    bool FShown = false;
};
