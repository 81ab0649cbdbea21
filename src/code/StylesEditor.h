#pragma once
// The "Styles" page of the HTML settings: the compiled system styles (read-only)
// and the user's own styles, both CSS editors with find (Ctrl+F), replace
// (Ctrl+R, user styles only) and find next (F3). Every change of the user styles
// goes to the project's UserStyles at once.
#include <QWidget>

class QTabWidget;
class TCodeEditor;
class TCodeHost;
class TFindReplaceController;

class TStylesEditor : public QWidget {
    Q_OBJECT
public:
    TStylesEditor(TCodeHost &Host, QWidget *Parent = nullptr);

    // Reads the user styles of the project (nothing without one).
    void LoadUserStyles();
    void SetSystemStyles(const QString &Text);

    QTabWidget *pcStyles = nullptr;
    QWidget *tsSystemStyles = nullptr, *tsUserStyles = nullptr;
    TCodeEditor *mmStyles = nullptr, *mmUserStyles = nullptr;
    TFindReplaceController *Find() const { return FFind; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void docUserStylesDocChanged();
    TCodeHost &FHost;
    TFindReplaceController *FFind = nullptr;
    bool FLoading = false;
};
