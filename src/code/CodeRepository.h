#pragma once
// The code repository window: the snippets of the application's "code" folder
// that fit the kind of event being edited (server, client or template), grouped by
// type, with their description, code and global code. Modeless, at most one.
#include "code/CodeRules.h"
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCodeHost;

class TfrmCodeRepository : public QDialog {
    Q_OBJECT
public:
    TfrmCodeRepository(TCodeHost &Host, int Kind, QWidget *Parent = nullptr);
    ~TfrmCodeRepository() override;

    int Kind() const { return FKind; }
    // A kind below 3 becomes the window's; the list reloads when it changed.
    void SetKind(int Kind);
    // Re-reads the snippets of the kind.
    void LoadCode();
    const QList<CodeRules::TSnippet> &Snippets() const { return FSnippets; }
    // The snippet of the focused row; nullptr on a group row or none.
    const CodeRules::TSnippet *FocusedSnippet() const;
    // Focuses the row of the snippet with ID.
    void FocusSnippet(int ID);
    // "Add to Editor".
    void DialogButtonsClickOk();

    QTreeWidget *grdSnippets = nullptr;
    QTabWidget *pcCode = nullptr;
    QPlainTextEdit *mmDescription = nullptr, *mmCode = nullptr, *mmGlobalCode = nullptr;
    QPushButton *btnAdd = nullptr, *btnClose = nullptr;
    QWidget *tsDescription = nullptr, *tsCode = nullptr, *tsGlobalCode = nullptr;

signals:
    void AddToEditor(const QString &Code, const QString &GlobalCode);

protected:
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;

private:
    void FocusedRowChanged();
    TCodeHost &FHost;
    int FKind = 0;
    QList<CodeRules::TSnippet> FSnippets;
};
