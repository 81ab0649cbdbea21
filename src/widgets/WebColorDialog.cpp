/*
 * Lets the user choose a colour from swatch palettes, by typing its hex text, or by picking a
 * screen pixel outside the form with a timer-driven eyedropper. FColor holds the current colour,
 * but the text box is what TWebColordlg reads as the result, so each way of choosing ends by
 * filling it. The eyedropper runs from construction until the text box gets the focus or the form
 * closes, and the mouse grab it takes must be given back on each of these ways out.
 * ShowWebColorDlg opens the picker at a grid's focused row and turns the text into a QColor.
 */
#include "widgets/WebColorDialog.h"
#include "core/DialogService.h"
#include "core/SettingsStore.h"
#include "widgets/PropertyGrid.h"
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

using namespace WebColors;

namespace {

constexpr int FormWidth = 207;
constexpr int SwatchSize = 10;
constexpr int SwatchStep = 11;
constexpr int PreviewWidth = 50;
constexpr int PreviewHeight = 21;

// Red sits in the lowest byte: 0x0000ff is red and 0xff0000 blue. FromQColor packs in the same
// order.
QColor ToQColor(int Color)
{
    return QColor(Color & 0xff, (Color >> 8) & 0xff, (Color >> 16) & 0xff);
}

int FromQColor(const QColor &C)
{
    return (C.red() & 0xff) | ((C.green() & 0xff) << 8) | ((C.blue() & 0xff) << 16);
}

// A pipette drawn in code: the hot spot is its tip at the lower left.
QCursor EyedropperCursor()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(1, 14, 9, 6);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(11.5, 4.5), 3, 3);
    p.setPen(QPen(Qt::white, 1));
    // The thinner white line over the black one keeps the handle visible on dark and light ground.
    p.drawLine(2, 13, 8, 7);
    return QCursor(pm, 1, 14);
}

// Names the setting that keeps the index of the last used tab: showEvent reads it, done writes it.
const QString PaletteValue = QStringLiteral("Palette");

} // namespace

int WebColorFormWidth()
{
    return FormWidth;
}

// ---------------------------------------------------------------------------

TWebColorSwatches::TWebColorSwatches(QWidget *Parent) : QWidget(Parent)
{
    // Without tracking, move events come only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TWebColorSwatches::SetColors(const TColorArray &Colors, int Rows)
{
    FColors = Colors;
    FRows = Rows;
    // The old index would mark a swatch of the previous palette.
    FHovered = -1;
    update();
}

QRect TWebColorSwatches::SwatchRect(int Index) const
{
    // Swatches of 10 pixels at a step of 11 leave a black line of 1 pixel between them; the second
    // in a row starts at x 12.
    return QRect(1 + SwatchStep * (Index % SwatchesPerRow), 1 + SwatchStep * (Index / SwatchesPerRow), SwatchSize, SwatchSize);
}

// Gives -1 for any point that is on no swatch, gaps included. At x 11 the column is (11 - 1) / 11
// = 0, but that swatch covers x 1 to 10, so the final contains() test refuses the point.
int TWebColorSwatches::SwatchAt(const QPoint &Pos) const
{
    if (Pos.x() < 1 || Pos.y() < 1)
        return -1;
    const int col = (Pos.x() - 1) / SwatchStep, row = (Pos.y() - 1) / SwatchStep;
    if (col >= SwatchesPerRow || row >= FRows)
        return -1;
    const int index = row * SwatchesPerRow + col;
    return SwatchRect(index).contains(Pos) && index < SwatchCount ? index : -1;
}

void TWebColorSwatches::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int shown = qMin(SwatchCount, FRows * SwatchesPerRow);
    for (int i = 0; i < shown; ++i) {
        const QRect r = SwatchRect(i);
        p.fillRect(r, ToQColor(FColors[size_t(i)]));
        // Without hovering the frame has the swatch's own colour and so disappears; only the
        // hovered one shows white.
        p.setPen(i == FHovered ? Qt::white : ToQColor(FColors[size_t(i)]));
        // drawRect with a pen one pixel wide reaches a pixel beyond the rectangle at the right and
        // bottom, hence the adjustment.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void TWebColorSwatches::mouseMoveEvent(QMouseEvent *Event)
{
    const int i = SwatchAt(Event->position().toPoint());
    // Moving within one swatch neither repaints nor repeats the signal.
    if (i == FHovered)
        return;
    FHovered = i;
    update();
    if (i >= 0) {
        setFocus();
        emit SwatchHovered(i);
    }
}

void TWebColorSwatches::mouseReleaseEvent(QMouseEvent *Event)
{
    const int i = SwatchAt(Event->position().toPoint());
    if (i >= 0)
        emit SwatchClicked(i);
}

// Only the white frame goes; no signal is sent, so the form keeps the last hovered colour.
void TWebColorSwatches::leaveEvent(QEvent *)
{
    if (FHovered >= 0) {
        FHovered = -1;
        update();
    }
}

// ---------------------------------------------------------------------------

TWebColorForm::TWebColorForm(int Left, int Top, int OffsetY, const QString &RegPath, QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FLeft(Left), FTop(Top), FOffsetY(OffsetY), FRegPath(RegPath)
{
    setObjectName(QStringLiteral("WebColorForm"));
    setStyleSheet(QStringLiteral("#WebColorForm { border: 1px solid palette(dark); }"));
    Shape1 = new QLabel(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(4, 4, PreviewWidth, PreviewHeight);
    Shape1->setAutoFillBackground(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(4 + PreviewWidth + 4, 4, 89, PreviewHeight);
    Panel1 = new TWebColorSwatches(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cxTabControl1 = new QTabBar(this);
    cxTabControl1->setObjectName(QStringLiteral("cxTabControl1"));
    cxTabControl1->setDrawBase(false);
    cxTabControl1->setExpanding(true);
    cxTabControl1->setUsesScrollButtons(false);
    cxTabControl1->setElideMode(Qt::ElideNone);
    QFont small = cxTabControl1->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    cxTabControl1->setFont(small);
    for (const char *t : {"Browser", "Named", "Grayscale"})
        cxTabControl1->addTab(QString::fromLatin1(t));

    const QCursor dropper = EyedropperCursor();
    Panel1->setCursor(dropper);
    connect(Panel1, &TWebColorSwatches::SwatchHovered, this, [this](int Index) {
        const int c = Panel1->ColorAt(Index);
        if (c == FColor)
            return;
        ShowColor(c);
        Label1->setText(ColorName(c));
    });
    connect(Panel1, &TWebColorSwatches::SwatchClicked, this, [this](int Index) {
        // The text may have been changed since the swatch was hovered, so its colour is put into
        // Edit1 again before closing.
        ShowColor(Panel1->ColorAt(Index));
        accept();
    });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // Connected after the tabs are added, because adding the first one already emits
    // currentChanged.
    connect(cxTabControl1, &QTabBar::currentChanged, this, [this](int Index) { SelectPalette(Index); });
    Edit1->installEventFilter(this);

    // The eyedropper runs until the text box is first entered.
    FMouseAtOpen = QCursor::pos();
    FTimer = new QTimer(this);
    FTimer->setInterval(100);
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    FTimer->start();
}

TWebColorForm::~TWebColorForm()
{
    // A form destroyed without passing through done() must not keep the mouse grabbed.
    Release();
}

QString TWebColorForm::PaletteSection() const
{
    return FRegPath.trimmed().isEmpty() ? QStringLiteral("Settings/WebColor") : FRegPath;
}

bool TWebColorForm::EyedropperActive() const
{
    return FTimer->isActive();
}

// QRect's right() and bottom() are the last pixels inside, hence the + 1. On a screen 1080 high, a
// window 200 high at Top 1000 would end at 1200, so with OffsetY 20 it goes to 1000 - 220 = 780
// and ends at 980, clear of the 20 pixels above Top.
QPoint TWebColorForm::Placement(const QRect &Screen, const QSize &Window, int Left, int Top, int OffsetY)
{
    int x = Left, y = Top;
    if (Screen.right() + 1 < Left + Window.width())
        x = Screen.right() + 1 - Window.width();
    if (Screen.bottom() + 1 < Top + Window.height())
        y = Top - (Window.height() + OffsetY);
    return {x, y};
}

// The form's height depends on the palette's rows, so each change stacks swatches, label and tabs
// anew and places the window again: a taller palette may no longer fit below the anchor. An index
// other than 1 or 2 gives pSafe.
void TWebColorForm::SelectPalette(int TabIndex)
{
    FType = TabIndex == 1 ? pNamed : TabIndex == 2 ? pGray : pSafe;
    if (cxTabControl1->currentIndex() != TabIndex) {
        // Unblocked, currentChanged would call SelectPalette again from within itself.
        const QSignalBlocker block(cxTabControl1);
        cxTabControl1->setCurrentIndex(TabIndex);
    }
    TColorArray colours{};
    CreateColor(FType, colours);
    const int rows = PaletteRows(FType);
    Panel1->SetColors(colours, rows);
    const int panelTop = 4 + PreviewHeight + 4;
    Panel1->setGeometry(4, panelTop, 199, rows * SwatchStep + 1);
    const int labelHeight = Label1->sizeHint().height();
    Label1->setGeometry(4, Panel1->geometry().bottom() + 1 + 4, 199, labelHeight);
    // The label ends at rows * 11 + 34 plus its own height, which leaves 26 pixels for the tab
    // bar, placed from the bottom edge up.
    const int height = rows * SwatchStep + PreviewHeight + labelHeight + 39;
    const int tabHeight = cxTabControl1->sizeHint().height();
    cxTabControl1->setGeometry(2, height - tabHeight - 1, FormWidth - 4, tabHeight);
    setFixedSize(FormWidth, height);
    // The available area excludes panels and task bars.
    const QScreen *screen = QGuiApplication::screenAt(QPoint(FLeft, FTop));
    // screenAt finds nothing when the anchor lies outside every screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        move(Placement(screen->availableGeometry(), size(), FLeft, FTop, FOffsetY));
}

void TWebColorForm::ShowColor(int Color)
{
    FColor = Color;
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::Window, ToQColor(Color));
    Shape1->setPalette(pal);
    Shape1->setStyleSheet(QStringLiteral("border: 1px solid black; background: %1;").arg(ToQColor(Color).name()));
    // setText emits textChanged at once; the flag stops Edit1Change from parsing the text just
    // written.
    FSettingText = true;
    Edit1->setText(ColorToWebHex(Color));
    FSettingText = false;
}

// Runs for typing and for PickAt, which sets no flag, so a picked pixel reaches FColor and the
// preview here. A refused text leaves both as they were.
void TWebColorForm::Edit1Change()
{
    if (FSettingText)
        return;
    int c = 0;
    if (!WebHexToColor(Edit1->text(), c)) {
        TDialogService::Instance().ShowError(QLatin1Char('"') + Edit1->text() + QStringLiteral("\" is not a valid color."));
        return;
    }
    FColor = c;
    Shape1->setStyleSheet(QStringLiteral("border: 1px solid black; background: %1;").arg(ToQColor(c).name()));
}

void TWebColorForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    Label1->clear();
    // The bounds keep a stored index outside 0 to 2 from naming a tab that does not exist.
    const int tab = qBound(0, TSettingsStore::Instance().ReadInteger(PaletteSection(), PaletteValue, 0), 2);
    SelectPalette(tab);
    ShowColor(FColor);
    // The focus must not go to the text box, whose FocusIn would end the eyedropper.
    Panel1->setFocus();
}

void TWebColorForm::PickAt(const QPoint &Global)
{
    QScreen *screen = QGuiApplication::screenAt(Global);
    if (!screen)
        return;
    // grabWindow counts from the screen's own corner: x 2000 on a screen starting at 1920 is read
    // at 80.
    const QPoint local = Global - screen->geometry().topLeft();
    const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
    if (pixel.isNull() || pixel.width() < 1)
        return;
    Edit1->setText(ColorToWebHex(FromQColor(pixel.pixelColor(0, 0))));
}

// Outside the form it reads the pixel under the pointer and grabs the mouse, so that a click there
// reaches this form. Over the form it gives the grab back, so that the swatches, tabs and text box
// get their own mouse events.
void TWebColorForm::TimerTick()
{
    const QPoint global = QCursor::pos();
    if (frameGeometry().contains(global)) {
        if (FCaptured)
            Release();
        return;
    }
    // The mouse still resting where it was when the picker opened points at nothing
    // the user chose: the pixel under it is not taken until it moves (a click there
    // still picks, see mouseReleaseEvent).
    if (!FMouseMoved && global != FMouseAtOpen)
        FMouseMoved = true;
    if (FMouseMoved)
        PickAt(global);
    // The timer starts in the constructor, so a tick may come before the form is shown; the grab
    // waits until then.
    if (!FCaptured && isVisible()) {
        grabMouse(EyedropperCursor());
        FCaptured = true;
    }
}

// Does nothing without a grab, so it can be called on each way out, even twice in a row.
void TWebColorForm::Release()
{
    if (FCaptured) {
        releaseMouse();
        FCaptured = false;
    }
}

void TWebColorForm::mouseReleaseEvent(QMouseEvent *Event)
{
    if (FCaptured && !rect().contains(Event->position().toPoint())) {
        // The last tick may be up to an interval old, so the pixel is read again where the button
        // was released.
        PickAt(Event->globalPosition().toPoint());
        Release();
        accept();
        return;
    }
    QDialog::mouseReleaseEvent(Event);
}

// QDialog answers Return through a default button; this form has none and accepts by itself.
void TWebColorForm::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

bool TWebColorForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Left running, the next tick could overwrite what the user types. Nothing starts the timer
    // again.
    if (Watched == Edit1 && Event->type() == QEvent::FocusIn && FTimer->isActive()) {
        FTimer->stop();
        Release();
    }
    if (Watched == Edit1 && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // Returning true consumes the key, so neither the line edit nor keyPressEvent handles
            // it again.
            return true;
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// Both accept and reject come through here, so the timer, the grab and the remembered tab are
// settled however the dialog is closed.
void TWebColorForm::done(int Result)
{
    FTimer->stop();
    Release();
    TSettingsStore::Instance().WriteInteger(PaletteSection(), PaletteValue, cxTabControl1->currentIndex());
    QDialog::done(Result);
}

// ---------------------------------------------------------------------------

QString TWebColordlg::Execute(const QString &AHTMLColor)
{
    QString chosen;
    return Execute(AHTMLColor, chosen) ? chosen : AHTMLColor;
}

// An empty text is allowed and opens the form without setting a colour; a text that is no colour
// shows the error and opens nothing. Chosen is written only when the result is true.
bool TWebColordlg::Execute(const QString &AHTMLColor, QString &Chosen)
{
    int start = 0;
    if (!AHTMLColor.isEmpty() && !WebHexToColor(AHTMLColor, start)) {
        TDialogService::Instance().ShowError(QLatin1Char('"') + AHTMLColor + QStringLiteral("\" is not a valid color."));
        return false;
    }
    TWebColorForm form(ScreenLeft, ScreenTop, OffsetY, RegPath, qobject_cast<QWidget *>(parent()));
    if (!AHTMLColor.isEmpty())
        form.SetColor(start);
    if (OnShow)
        QTimer::singleShot(0, &form, [this, &form] { OnShow(form); });
    if (form.exec() != QDialog::Accepted)
        return false;
    Chosen = form.Edit1->text();
    return true;
}

// An invalid QColor means that nothing was chosen: no grid, a cancelled dialog, or a text that
// gives no colour.
QColor ShowWebColorDlg(TPropertyGrid *Grid, const QColor &Current, const QColor &EmptyStart)
{
    if (!Grid)
        return QColor();
    TPropRow *row = Grid->FocusedRow();
    // Without a focused row the empty rectangle has top 0 and height 0, so the picker opens at the
    // top of the viewport.
    const QRect rect = row ? Grid->visualRect(Grid->Model()->IndexOf(row, 1)) : QRect();
    // Aligns the form to the right: a viewport 400 wide gives 400 - 207 - 2 = 191, less the width
    // of a visible scroll bar. A narrow grid can make this negative, which the qMax below turns
    // into 0.
    int left = Grid->viewport()->width() - WebColorFormWidth() - 2;
    if (Grid->verticalScrollBar()->isVisible())
        left -= Grid->verticalScrollBar()->width();
    const QPoint at = Grid->viewport()->mapToGlobal(QPoint(qMax(0, left), rect.top() + 1));
    TWebColordlg picker(Grid);
    picker.ScreenLeft = at.x();
    picker.ScreenTop = at.y();
    // With the row's height as offset, a form that does not fit below opens above the row without
    // covering it.
    picker.OffsetY = rect.height();
    const QColor start = Current.isValid() ? Current : EmptyStart;
    QString chosen;
    if (!picker.Execute(start.isValid() ? start.name(QColor::HexRgb) : QString(), chosen))
        return QColor();
    // The text box may hold the digits without the leading #, which QColor needs to read them as
    // hex.
    const QColor c(chosen.startsWith(QLatin1Char('#')) ? chosen : QLatin1Char('#') + chosen);
    return c.isValid() ? c : QColor();
}
