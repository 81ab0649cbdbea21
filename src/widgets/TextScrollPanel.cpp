/*
 * Lays a text out in a QTextDocument and paints it shifted by FPos, whose coordinates run from 0
 * down to minus the bar's maximum. Keys, wheel and bar clicks all arrive as the bars'
 * actionTriggered signal, so BarAction is the one place where user scrolling moves FPos. New text,
 * a wrap change, resizing and font or style changes go through Measure, which works out the bar
 * ranges again and pulls FPos back into them.
 */
#include "widgets/TextScrollPanel.h"
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
int StepOf(int Value)
{
    return Value == -1 ? TqvTextScrollPanel::DefaultStep : Value;
}
} // namespace

TqvTextScrollPanel::TqvTextScrollPanel(QWidget *Parent)
    : QFrame(Parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    FDocument.setUndoRedoEnabled(false);

    FVScroll = new QScrollBar(Qt::Vertical, this);
    FVScroll->setObjectName(QStringLiteral("VScroll"));
    FVScroll->setFocusPolicy(Qt::NoFocus);
    FHScroll = new QScrollBar(Qt::Horizontal, this);
    FHScroll->setObjectName(QStringLiteral("HScroll"));
    FHScroll->setFocusPolicy(Qt::NoFocus);
    FHScroll->setFixedHeight(0);   // present but not shown
    // Qt emits actionTriggered after moving the slider position but before taking it over as the
    // value, so BarAction can still replace the position.
    connect(FVScroll, &QScrollBar::actionTriggered, this, [this](int Action) { BarAction(FVScroll, Action, true); });
    connect(FHScroll, &QScrollBar::actionTriggered, this, [this](int Action) { BarAction(FHScroll, Action, false); });
    AlignBars();
}

TqvTextScrollPanel::~TqvTextScrollPanel() = default;

void TqvTextScrollPanel::SetText(const QString &Text)
{
    FText = Text;
    // Every line of the text is a line of the panel; the markup inside a line is rendered.
    QString lines = Text;
    // The pair goes first: replacing lone carriage returns before it would turn "a\r\nb" into
    // three lines.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // HTML treats a line end as a mere space, so each one has to become a break tag.
    FDocument.setHtml(lines.split(QLatin1Char('\n')).join(QStringLiteral("<br>")));
    FPos = QPoint();
    Measure();
    update();
}

void TqvTextScrollPanel::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    Measure();
    update();
}

QRect TqvTextScrollPanel::TextArea() const
{
    return contentsRect().adjusted(0, 0, -FVScroll->width(), -FHScroll->height());
}

void TqvTextScrollPanel::AlignBars()
{
    const int bevel = frameWidth();
    const int hHeight = FHScroll->height();
    FVScroll->setGeometry(width() - bevel - VScrollWidth, bevel, VScrollWidth, std::max(0, height() - hHeight - 2 * bevel));
    FHScroll->setGeometry(bevel, height() - bevel - hHeight, std::max(0, width() - VScrollWidth - 2 * bevel), hHeight);
}

void TqvTextScrollPanel::Measure()
{
    AlignBars();   // a hidden panel gets its resize event only when shown
    const QRect area = TextArea();
    FDocument.setDefaultFont(font());
    // A text width of -1 turns wrapping off; the extent is then taken from idealWidth() below.
    FDocument.setTextWidth(FWordWrap ? std::max(0, area.width()) : -1);
    const QSizeF size = FDocument.size();
    const int textWidth = int(std::ceil(FWordWrap ? size.width() : FDocument.idealWidth()));
    FTextSize = QRect(0, 0, textWidth, int(std::ceil(size.height())));

    const int bevel = frameWidth();
    // The maximum is the part of the text that does not fit. A text 300 high in a panel 100 high,
    // with a bevel of 1 and a bar height of 0, gives 300 + 0 + 2 - 100 = 202; zero or less means
    // nothing to scroll.
    const int vMax = FTextSize.height() + FHScroll->height() + 2 * bevel - height();
    const int hMax = FTextSize.width() + FVScroll->width() + 2 * bevel - width();
    FVScroll->setRange(0, std::max(0, vMax));
    FVScroll->setSingleStep(StepOf(ScrollY()));
    FVScroll->setPageStep(std::max(1, height()));
    FHScroll->setRange(0, std::max(0, hMax));
    FHScroll->setSingleStep(StepOf(ScrollX()));
    FHScroll->setPageStep(std::max(1, width()));
    // A shorter text or a larger panel pulls the offset back into range.
    FPos.setY(std::max(FPos.y(), -std::max(0, vMax)));
    FPos.setX(std::max(FPos.x(), -std::max(0, hMax)));
    // setValue emits no actionTriggered, so the bars follow FPos here without running BarAction.
    FVScroll->setValue(-FPos.y());
    FHScroll->setValue(-FPos.x());
}

// Offsets run against the bar's values, so a step towards the end subtracts. From -10 with Step 2
// and Maximum 11, one line down gives -12, which the clamp holds at -11. An unknown action only
// gets the clamp.
int TqvTextScrollPanel::NextOffset(int Offset, int Action, int Step, int Page, int Maximum, int TrackPos)
{
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub: Offset += Step; break;
    case QAbstractSlider::SliderSingleStepAdd: Offset -= Step; break;
    case QAbstractSlider::SliderPageStepSub: Offset += Page; break;
    case QAbstractSlider::SliderPageStepAdd: Offset -= Page; break;
    case QAbstractSlider::SliderMove: Offset = -TrackPos; break;
    case QAbstractSlider::SliderToMinimum: Offset = 0; break;
    case QAbstractSlider::SliderToMaximum: Offset = -Maximum; break;
    default: break;
    }
    return std::clamp(Offset, -std::max(Maximum, 0), 0);
}

// Qt has already moved the slider by its own step; except when tracking, that position is dropped
// and the offset is worked out again from FPos. The step is read here each time, so a new ScrollX
// or ScrollY counts without another Measure.
void TqvTextScrollPanel::BarAction(QScrollBar *Bar, int Action, bool Vertical)
{
    const int old = Vertical ? FPos.y() : FPos.x();
    const int step = StepOf(Vertical ? ScrollY() : ScrollX());
    const int page = Vertical ? height() : width();
    const int next = NextOffset(old, Action, step, page, Bar->maximum(), Bar->sliderPosition());
    // The bar shows the offset without its sign; it takes this value once the action is done.
    Bar->setSliderPosition(-next);
    if (next == old)
        return;
    if (Vertical)
        FPos.setY(next);
    else
        FPos.setX(next);
    update(TextArea());
}

void TqvTextScrollPanel::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    Measure();
}

void TqvTextScrollPanel::changeEvent(QEvent *Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::StyleChange) {
        Measure();
        update();
    }
}

void TqvTextScrollPanel::paintEvent(QPaintEvent *Event)
{
    QFrame::paintEvent(Event);
    const QRect area = TextArea();
    QPainter painter(this);
    painter.setClipRect(area);
    // FPos is zero or negative, so this moves the text up and left. The clip below is the same
    // area in document coordinates: at offset (0, -40) an area 50 high shows the document from y
    // 40 to 90.
    painter.translate(area.topLeft() + FPos);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // The layout draws text without a colour of its own in the Text role, so that role gets the
    // panel's foreground colour.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    context.clip = QRectF(-FPos, area.size());
    FDocument.documentLayout()->draw(&painter, context);
}

namespace {
// SliderNoAction marks a key that does not scroll; both key handlers pass such keys on to QFrame.
int KeyAction(int Key)
{
    switch (Key) {
    case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    default: return QAbstractSlider::SliderNoAction;
    }
}
} // namespace

void TqvTextScrollPanel::keyPressEvent(QKeyEvent *Event)
{
    // The scrolling keys act when released; their presses stop here.
    if (KeyAction(Event->key()) != QAbstractSlider::SliderNoAction)
        Event->accept();
    else
        QFrame::keyPressEvent(Event);
}

void TqvTextScrollPanel::keyReleaseEvent(QKeyEvent *Event)
{
    const int action = KeyAction(Event->key());
    if (action == QAbstractSlider::SliderNoAction) {
        QFrame::keyReleaseEvent(Event);
        return;
    }
    // Going through the bar leaves the limits, the new offset and the repaint to BarAction.
    FVScroll->triggerAction(QAbstractSlider::SliderAction(action));
    Event->accept();
}

void TqvTextScrollPanel::mousePressEvent(QMouseEvent *Event)
{
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(Event);
}

void TqvTextScrollPanel::wheelEvent(QWheelEvent *Event)
{
    // One notch is 120 units. A smaller turn divides to 0 and, like a text that fits, leaves the
    // event to the parent.
    const int notches = Event->angleDelta().y() / 120;
    if (notches == 0 || FVScroll->maximum() <= 0) {
        Event->ignore();
        return;
    }
    const int lines = notches * QApplication::wheelScrollLines();
    // One notch towards the user with 3 wheel lines and a line spacing of 15 gives -45, so the
    // slider moves on by 45 and the text goes up by as much.
    const int pixels = lines * fontMetrics().lineSpacing();
    FVScroll->setSliderPosition(FVScroll->sliderPosition() - pixels);  // runs the tracking action
    Event->accept();
}
