#pragma once
// "User Level": the name and default permissions of one static user level, asked
// when a level is added, copied or edited in the advanced security dialog.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;

class TfrmUserLevel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserLevel(QWidget *Parent = nullptr);
    // Shows ADesc and the boxes of APermit; on OK ADesc is the name as typed and
    // APermit the bits of the ticked boxes. Cancel leaves both as they were.
    bool Execute(QString &ADesc, int &APermit, bool CheckExist);
    // The other levels' names the existence check compares with.
    QStringList UserLevels;

    QLineEdit *edDesc;
    QCheckBox *chkAdd, *chkDelete, *chkEdit, *chkList, *chkLookup, *chkSearch, *chkView;

protected:
    void done(int Result) override;

private:
    QList<QCheckBox *> Boxes() const;
    bool FCheckExist = false;
};
