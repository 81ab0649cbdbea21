#pragma once
// Project > History: lists the kept versions of the project file, reverts the file
// to the chosen one and opens it again. Keeping and restoring versions is the
// generator library's work; this controller chooses the file, asks and reports.
//
// The open project is closed (with its save question) before the file is
// reverted, never after: saving it after the revert would write it over the
// version just restored. Cancelling that question cancels the revert.
#include <QObject>
#include <QString>

class QWidget;
class TAppContext;
class TProjectController;

class THistoryController : public QObject {
    Q_OBJECT
public:
    THistoryController(TAppContext &Context, TProjectController &Project, QWidget *Window, QObject *Parent = nullptr);

    void dxBarBtnHistoryClick();

    // The file-dialog filter of the history command.
    static QString HistoryFilter();

private:
    // The file whose history is shown: the project's, else one the user picks;
    // empty when the user cancelled.
    QString ChooseFile();

    TAppContext &FContext;
    TProjectController &FProject;
    QWidget *FWindow;
};
