#pragma once
// A bevelled panel that shows formatted text (a simple HTML-like markup, word wrapped)
// and scrolls it with its own scroll bars, the arrow and page keys, and the mouse wheel.
// Each line of the text is one line of the panel; markup inside a line is rendered.
#include <QFrame>
#include <QPoint>
#include <QRect>
#include <QTextDocument>

class QScrollBar;

class TqvTextScrollPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int VScrollWidth = 18;
    static constexpr int DefaultStep = 2;

    explicit TqvTextScrollPanel(QWidget *Parent = nullptr);
    ~TqvTextScrollPanel() override;

    void SetText(const QString &Text);
    QString Text() const { return FText; }
    void SetWordWrap(bool Value);
    bool WordWrap() const { return FWordWrap; }

    // Line steps of horizontal and vertical scrolling in pixels; -1 means 2.
    int ScrollX() const { return FScrollStep.x(); }
    void SetScrollX(int Value) { FScrollStep.setX(Value); }
    int ScrollY() const { return FScrollStep.y(); }
    void SetScrollY(int Value) { FScrollStep.setY(Value); }

    // The scroll offset of the text: each coordinate 0 (the start) or negative.
    QPoint Pos() const { return FPos; }
    // The extent of the laid-out text as last measured, from (0, 0).
    QRect TextSize() const { return FTextSize; }
    QScrollBar *VScroll() const { return FVScroll; }
    QScrollBar *HScroll() const { return FHScroll; }
    // Where the text is drawn: inside the bevel, less both bars.
    QRect TextArea() const;

    // The offset after one scroll-bar action (a QAbstractSlider::SliderAction):
    // line and page steps move it, tracking sets it to minus TrackPos, top and bottom
    // go to the ends; the result stays between -max(Maximum, 0) and 0.
    static int NextOffset(int Offset, int Action, int Step, int Page, int Maximum, int TrackPos);

protected:
    void resizeEvent(QResizeEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void AlignBars();
    void Measure();
    void BarAction(QScrollBar *Bar, int Action, bool Vertical);

    QString FText;
    bool FWordWrap = true;
    QPoint FScrollStep{-1, -1};
    QPoint FPos;
    QScrollBar *FVScroll = nullptr;
    QScrollBar *FHScroll = nullptr;
    QRect FTextSize;
    QTextDocument FDocument;
};
