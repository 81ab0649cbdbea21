#pragma once
// Small modal dialogs that callers of several areas fill, show and read back: a check
// list, the read-only properties of a database object, the page captions of a
// multi-page table and the field pairs of a lookup field's auto-fill. Each is created
// for one use; Execute() is true when it was closed with OK.
#include <QDialog>

class QListWidget;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QPushButton;
class TAppContext;
class TPropertyGrid;

class TfrmCheckList : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCheckList(QWidget *Parent = nullptr);
    ~TfrmCheckList() override;
    bool Execute();
    // The check-list dialog that is open at the moment (the main window's "&Select All"
    // and "&Unselect All" act on it); nullptr when none is.
    static TfrmCheckList *Current();
    // The check-list page (shown at start) and the plain list page.
    QStackedWidget *pcList;
    QListWidget *ItemList;    // check boxes, several selected
    QListWidget *ItemList2;   // plain list
    QMenu *CheckListPopupMenu;
    void ShowPlainList();
    // Adds a text to the check list.
    void AddItem(const QString &Text, bool Checked, bool Enabled = true, const QIcon &Icon = QIcon());
    QStringList CheckedItems() const;
    void SelectAll();
    void UnselectAll();
};

class TfrmProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProperties(TAppContext &Context, QWidget *Parent = nullptr);
    bool Execute();
    QString SQL;
    QString Error;
    // Fills the pages from the current object (done by Execute; tests call it directly).
    void Prepare();
    QTabWidget *Pages;
    TPropertyGrid *vgVariables;
    QPlainTextEdit *mmSQL;
    QPlainTextEdit *mmError;
    QPushButton *btnClose;

private:
    TAppContext &FContext;
};

// Two-column tree lists: the first column read-only, the second edited.
class TfrmMultiPage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMultiPage(QWidget *Parent = nullptr);
    bool Execute();
    QTreeWidget *tlCaption;   // "Page" (read-only), "Caption"
    void AddPage(const QString &Page, const QString &Caption);
    QString Caption(int Row) const;
};

class TfrmAutoFill : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAutoFill(QWidget *Parent = nullptr);
    bool Execute();
    TPropertyGrid *tlAutoFill;   // one row per target field; its value the source field
    void SetColumnCaptions(const QString &Target, const QString &Source);
    void SetSourceItems(const QStringList &Items);
    void AddTarget(const QString &Target, const QString &Source);
    QString Source(const QString &Target) const;

private:
    QStringList FSourceItems;
};
