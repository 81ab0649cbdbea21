#pragma once
// TSQLBuilderForm ("Filter Editor"): the filter of a table, a field or a lookup is a
// string expression of the generated application's language that yields the SQL
// condition. The left pane lists the object and its fields; a field dragged into the
// one-line text is inserted as its quoted name (a string literal at the very start).
#include <QDialog>
#include <QPlainTextEdit>
#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TAppContext;
class TCurrentObjects;

// The filter text box: one line (Enter does not break it); accepts only fields dragged
// from the form's own field tree.
class TFilterTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TFilterTextEdit(QWidget *Parent = nullptr) : QPlainTextEdit(Parent) {}
    std::function<bool(QDropEvent *)> AcceptDrag;
    std::function<void(QDropEvent *)> DropField;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dragMoveEvent(QDragMoveEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void insertFromMimeData(const QMimeData *Source) override;
};

class TSQLBuilderForm : public QDialog {
    Q_OBJECT
public:
    TSQLBuilderForm(TAppContext &Context, TCurrentObjects &Current, QWidget *Parent = nullptr);
    ~TSQLBuilderForm() override;

    // The object whose fields are offered; set before Execute.
    QString TableName() const { return FTableName; }
    void SetTableName(const QString &Name) { FTableName = Name; }
    // Fills the field tree (as showing the form does) and runs the form modally.
    bool Execute();
    void FillFields();

    QTreeWidget *tlWhereFlds = nullptr;
    TFilterTextEdit *mmWhere = nullptr;
    QLabel *lbNote = nullptr;

    // The character index under a point of the text box.
    int CharPosInMemo(const QPoint &Pos) const;
    // Inserts the dropped field's text at Position (replacing the selection there) and
    // puts the caret after it; nothing for the root node or no node.
    void DropFieldAt(const QTreeWidgetItem *Node, int Position);

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    TAppContext &FContext;
    TCurrentObjects &FCurrent;
    QString FTableName;
    bool FFilled = false;
};
