#pragma once
// A tool bar that puts its buttons in as many rows as its width needs: every button
// shows whole, none goes behind an overflow button. It is as tall as its rows; its
// width hint is one row of every button, its least width the widest button. The
// buttons are the tool bar's own (widgetForAction finds them); only their places are
// decided here.
#include <QToolBar>

class TWrapToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit TWrapToolBar(const QString &Title, QWidget *Parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The height of the rows the buttons take at Width.
    int RowsHeight(int Width) const;
    // The number of rows at the tool bar's width.
    int RowCount() const { return FRows; }

protected:
    void actionEvent(QActionEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    struct TPlace {
        QWidget *Widget;
        QRect Rect;
    };
    // The widgets of the visible actions with their places in rows of Width.
    QList<TPlace> Places(int Width, int *Height, int *Rows) const;
    // Places the buttons at the present width and asks the parent for the height.
    void Arrange();
    int Margin() const;
    int Spacing() const;

    int FHeight = 0;
    int FRows = 1;
    bool FArrangePosted = false;
};
