#pragma once
// The list of a project file's kept versions; the user picks the one to revert to.
#include <QDialog>
#include <QStringList>

class QListWidget;
class QDialogButtonBox;

class TfrmHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHistory(QWidget *Parent = nullptr);

    // One line per version, newest first; the first line is selected.
    void SetLines(const QStringList &Lines);
    QStringList Lines() const;
    // 0-based index of the selected line, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int Index);
    // Modal; true when closed with OK on a selected line.
    bool Execute();

    QListWidget *lbItems = nullptr;
    QDialogButtonBox *Buttons = nullptr;

private:
    void UpdateButtons();
};
