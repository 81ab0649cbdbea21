/*
 * Shows configurable modal message boxes and returns the code of the button that closed them. The
 * calls at the end translate their arguments and go through Execute, which builds a QDialog,
 * measures its parts, has ComputeLayout and PlaceBox work out sizes and position, and then runs
 * it. The functions in MsgDlgRules work on their arguments alone and create no widgets. They share
 * one convention: a button is known by its position in the list from ButtonsInOrder, and captions,
 * hints, focus, rectangles and the pressed index all count by it.
 */
#include "widgets/MessageBoxDlg.h"
#include "widgets/TextScrollPanel.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>
#include <memory>

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------

namespace MsgDlgRules {

// Turns the flag mask into the list of buttons to show. The table fixes the order, not the caller:
// Cancel and Yes together give Yes at position 0 and Cancel at 1. A flag that isn't in the table
// yields no button. Moving a row changes which button a title, a hint or a default index refers
// to.
QList<TMsgDlgButtonInfo> ButtonsInOrder(TMsgDlgButtons Buttons)
{
    // Creation order; the captions carry their mnemonics.
    static const QList<TMsgDlgButtonInfo> all = {
        {mbYes, QStringLiteral("&Yes"), mrYes},
        {mbNo, QStringLiteral("&No"), mrNo},
        {mbOK, QStringLiteral("OK"), mrOk},
        {mbCancel, QStringLiteral("Cancel"), mrCancel},
        {mbAbort, QStringLiteral("Abort"), mrAbort},
        {mbRetry, QStringLiteral("&Retry"), mrRetry},
        {mbIgnore, QStringLiteral("&Ignore"), mrIgnore},
        {mbAll, QStringLiteral("&All"), mrAll},
        {mbHelp, QStringLiteral("&Help"), mrNone},
    };
    QList<TMsgDlgButtonInfo> shown;
    for (const auto &b : all)
        if (Buttons & b.Button)
            shown.append(b);
    return shown;
}

int ButtonCount(TMsgDlgButtons Buttons)
{
    return int(ButtonsInOrder(Buttons).size());
}

// Titles replace the standard captions by position. A shorter list leaves the remaining buttons
// with their own captions, surplus titles are ignored, and an empty title still counts as given.
QStringList ButtonCaptions(const QList<TMsgDlgButtonInfo> &Buttons, const QStringList &Titles)
{
    QStringList captions;
    for (int i = 0; i < Buttons.size(); ++i)
        captions << (i < Titles.size() ? Titles.at(i) : Buttons.at(i).Caption);
    return captions;
}

// For a plain message the first hint belongs to the text. The HTML viewer has no message hint, so
// there all hints go to the buttons.
QString MessageHint(const QStringList &Hints, bool HTMLViewer)
{
    return (!HTMLViewer && !Hints.isEmpty()) ? Hints.first() : QString();
}

// Skips the hint that MessageHint takes. With the hints "m" and "a" and two buttons, a plain
// message gives "a" and an empty hint, the HTML viewer gives "m" and "a". The result has Count
// entries, so callers can index it without a check.
QStringList ButtonHints(const QStringList &Hints, bool HTMLViewer, int Count)
{
    QStringList hints;
    int next = HTMLViewer ? 0 : 1;
    for (int i = 0; i < Count; ++i, ++next)
        hints << (next < Hints.size() ? Hints.at(next) : QString());
    return hints;
}

// Gives -1 when there is nothing to focus, and falls back to the first button for an index out of
// range. MessageBoxDefaultButton can return 3 while MessageBoxButtons gives three buttons at most,
// so that value ends at 0.
int FocusedButton(int DefaultBtn, int Count)
{
    if (Count <= 0)
        return -1;
    return (DefaultBtn >= 0 && DefaultBtn < Count) ? DefaultBtn : 0;
}

// PressedIndex must count in the same list the buttons were made from. Execute starts it at -1, so
// a dialog closed without a button yields CloseResult.
int ResultOf(const QList<TMsgDlgButtonInfo> &Buttons, int PressedIndex)
{
    if (PressedIndex < 0 || PressedIndex >= Buttons.size())
        return CloseResult;
    return Buttons.at(PressedIndex).ModalResult;
}

// Works from the inside out, then back in: the content size gives the form size, a fixed box size
// may replace that, and the rectangles are cut from the final form. They are relative to different
// parents: CaptionBar and Body to the form, TextPanel, MessageArea and ButtonPanel to the body,
// CheckBox and ButtonRects to the button panel.
TMessageBoxLayout ComputeLayout(const TMessageBoxLayoutInput &In)
{
    TMessageBoxLayout L;
    const int n = ButtonCount(In.Buttons);
    // The HTML viewer has a fixed size, so In.Message is not used for it.
    if (In.HTMLViewer) {
        L.TextPanel = QRect(0, 0, TextPanelWidth, TextPanelHeight);
        L.ContentWidth = TextPanelWidth + 6;
        L.ContentHeight = In.CaptionBarHeight + TextPanelHeight + 9;
    } else {
        L.ContentWidth = In.Message.width() + 10;
        L.ContentHeight = In.CaptionBarHeight + In.Message.height() + 10;
    }
    int panelHeight = 0;
    // Tests the mask rather than the number of buttons, as Execute does when it decides whether to
    // create the panel.
    L.HasButtonPanel = In.Buttons != 0;
    if (L.HasButtonPanel) {
        L.ContentHeight += ButtonPanelHeight;
        panelHeight = ButtonPanelHeight;
        // The check box lives on the button panel: without one it has no place.
        if (In.ShowAgainBox) {
            L.CheckBox = QRect(QPoint(0, CheckBoxTop), In.CheckBox);
            L.ContentWidth = std::max(L.ContentWidth, In.CheckBox.width() + 3);
            L.ContentHeight += In.CheckBox.height() - 3;
            panelHeight = CheckBoxTop + In.CheckBox.height();
        }
    }
    L.ContentWidth = std::max(L.ContentWidth, n * ButtonPitch + 10);
    L.Form = QSize(L.ContentWidth + 2 * BorderWidth, L.ContentHeight + 2 * BorderWidth);
    // Zero means automatic; any other value replaces the computed size, even where the content
    // would need more.
    if (In.BoxWidth != 0)
        L.Form.setWidth(In.BoxWidth + 4);
    if (In.BoxHeight != 0)
        L.Form.setHeight(In.BoxHeight + 20);
    if (In.CaptionBarHeight > 0)
        L.CaptionBar = QRect(0, 0, L.Form.width(), In.CaptionBarHeight);
    // A small fixed box could make these differences negative, hence the floor of zero.
    L.Body = QRect(BorderWidth, BorderWidth + In.CaptionBarHeight, std::max(0, L.Form.width() - 2 * BorderWidth),
                   std::max(0, L.Form.height() - 2 * BorderWidth - In.CaptionBarHeight));
    // The panel sits at the bottom of the body and the message area gets what is left above it, so
    // extra height from a fixed box goes to the message.
    if (L.HasButtonPanel)
        L.ButtonPanel = QRect(0, L.Body.height() - panelHeight, L.Body.width(), panelHeight);
    L.MessageArea = QRect(0, 0, L.Body.width(), std::max(0, L.Body.height() - panelHeight));
    // ContentWidth is at least n * ButtonPitch + 10 by now, so the first button starts 5 pixels in
    // or more.
    int left = (L.ContentWidth - n * ButtonPitch) / 2;   // halved toward zero
    for (int i = 0; i < n; ++i, left += ButtonPitch)
        L.ButtonRects.append(QRect(left, ButtonTop, ButtonWidth, In.ButtonHeight));
    return L;
}

// Aligns the form within Area, then pushes it back onto the desktop. In an area 1000 wide starting
// at 0, a form 400 wide gets left 300 when centred and 600 at the right. For bpCustom the offset
// moves the area and the form takes its top left corner.
QPoint PlaceBox(TLMDDlgPosition Position, const QRect &Area, const QPoint &Offset, const QSize &Form, const QRect &Desktop)
{
    QRect a = Area;
    if (Position == bpCustom)
        a.moveTopLeft(a.topLeft() + Offset);
    const int left = a.left();
    const int hCentre = a.left() + (a.width() - Form.width()) / 2;
    const int right = a.left() + a.width() - Form.width();
    const int top = a.top();
    const int vCentre = a.top() + (a.height() - Form.height()) / 2;
    const int bottom = a.top() + a.height() - Form.height();
    QPoint p;
    switch (Position) {
    case bpCustom:
    case bpTopLeft: p = {left, top}; break;
    case bpTopCenter: p = {hCentre, top}; break;
    case bpTopRight: p = {right, top}; break;
    case bpCenterLeft: p = {left, vCentre}; break;
    case bpCenter: p = {hCentre, vCentre}; break;
    case bpCenterRight: p = {right, vCentre}; break;
    case bpBottomLeft: p = {left, bottom}; break;
    case bpBottomCenter: p = {hCentre, bottom}; break;
    case bpBottomRight: p = {right, bottom}; break;
    }
    // The edge is taken as left plus width because QRect::right() is one less than that.
    if (p.x() + Form.width() > Desktop.left() + Desktop.width())
        p.setX(Desktop.left() + Desktop.width() - Form.width());
    if (p.y() + Form.height() > Desktop.top() + Desktop.height())
        p.setY(Desktop.top() + Desktop.height() - Form.height());
    // Left and top are clamped last so that they win for a form larger than the desktop: its title
    // and top left corner stay visible and the overflow goes right and down.
    p.setX(std::max(p.x(), Desktop.left()));
    p.setY(std::max(p.y(), Desktop.top()));
    return p;
}

// The low four bits choose the button set, the next four the type and 0x300 the default button,
// each read by its own function. Flags 0x124 gives Yes and No, mtConfirmation and index 1, so No
// has the focus. A button value above 5 falls back to OK.
TMsgDlgButtons MessageBoxButtons(int Flags)
{
    switch (Flags & 0x0F) {
    case 0: return mbOK;
    case 1: return mbOK | mbCancel;
    case 2: return mbAbort | mbRetry | mbIgnore;
    case 3: return mbYes | mbNo | mbCancel;
    case 4: return mbYes | mbNo;
    case 5: return mbRetry | mbCancel;
    default: return mbOK;
    }
}

// Without a known type in the flags the caller's Default holds; MessageBox passes the component's
// DlgType.
TMsgDlgType MessageBoxType(int Flags, TMsgDlgType Default)
{
    switch (Flags & 0xF0) {
    case 0x10: return TMsgDlgType::mtError;
    case 0x20: return TMsgDlgType::mtConfirmation;
    case 0x30: return TMsgDlgType::mtWarning;
    case 0x40: return TMsgDlgType::mtInformation;
    default: return Default;
    }
}

int MessageBoxDefaultButton(int Flags)
{
    switch (Flags & 0x300) {
    case 0x100: return 1;
    case 0x200: return 2;
    case 0x300: return 3;
    default: return 0;
    }
}

// Codes from 1 to 7 pass unchanged and anything else becomes 0.
int MessageBoxResult(int ModalResult)
{
    return (ModalResult >= 1 && ModalResult <= 7) ? ModalResult : 0;
}

// Replaces each placeholder with the next argument, in order. The letter's kind is not checked
// against the argument, and inserted text is not scanned again. "%d of %s, 5%%" with the single
// argument "3" gives "3 of %s, 5%": once the arguments run out, placeholders stay as written.
QString FormatText(const QString &Template, const QStringList &Args)
{
    static const QString kinds = QStringLiteral("sduxfgen");
    QString out;
    out.reserve(Template.size());
    int next = 0;
    for (int i = 0; i < Template.size(); ++i) {
        const QChar c = Template.at(i);
        // A percent sign at the very end has no letter after it and is copied as it is; the check
        // also keeps the read of the next character in range.
        if (c != QLatin1Char('%') || i + 1 >= Template.size()) {
            out += c;
            continue;
        }
        const QChar k = Template.at(i + 1);
        if (k == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (kinds.contains(k.toLower()) && next < Args.size()) {
            out += Args.at(next++);
            ++i;
        } else {
            // Only the percent sign is copied here; the character after it is handled by the next
            // pass as ordinary text.
            out += c;
        }
    }
    return out;
}

QList<QColor> CaptionShades(const QColor &From, const QColor &To, int Colors)
{
    const int n = std::max(1, Colors);
    QList<QColor> shades;
    for (int i = 0; i < n; ++i) {
        // A single shade would divide by zero, so it takes From. Otherwise both end colours are
        // met exactly: a channel going from 100 to 200 in three shades gives 100, 150 and 200. The
        // 0.5 in mix rounds to the nearest value.
        const double t = n == 1 ? 0.0 : double(i) / (n - 1);
        const auto mix = [t](int A, int B) { return int(A + (B - A) * t + 0.5); };
        shades << QColor(mix(From.red(), To.red()), mix(From.green(), To.green()), mix(From.blue(), To.blue()));
    }
    return shades;
}

// Draws the text up to three times, the effect copies first and the real text last so that it lies
// on top. Raised and lowered differ only in which colour goes to the upper left. With a Depth of
// 3, a rectangle of 100 by 20 leaves 97 by 17 for the text, and the copy moved by 3 ends at the
// edge.
void DrawText3D(QPainter &Painter, const QRect &Rect, int Flags, const QString &Text, const TLMD3DCaption &Effect,
                const QColor &Color)
{
    const int d = std::max(1, Effect.Depth);
    // The text itself keeps the top left of Rect; the effect takes the Depth pixels
    // at the right and bottom.
    const QRect text = Effect.Style == TLMD3DCaption::tdNone ? Rect : Rect.adjusted(0, 0, -d, -d);
    const auto draw = [&](const QPoint &Offset, const QColor &C) {
        Painter.setPen(C);
        Painter.drawText(text.translated(Offset), Flags, Text);
    };
    switch (Effect.Style) {
    case TLMD3DCaption::tdNone:
        break;
    case TLMD3DCaption::tdRaised:
        draw(QPoint(-1, -1), Effect.LightColor);
        draw(QPoint(d, d), Effect.ShadowColor);
        break;
    case TLMD3DCaption::tdLowered:
        draw(QPoint(-1, -1), Effect.ShadowColor);
        draw(QPoint(d, d), Effect.LightColor);
        break;
    case TLMD3DCaption::tdShadow:
        draw(QPoint(d, d), Effect.ShadowColor);
        break;
    }
    draw(QPoint(0, 0), Color);
}

} // namespace MsgDlgRules

// ---------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------

bool TLMDWaveList::Play(int Index)
{
    // Execute checks only the upper bound of its index, so a negative one is stopped here.
    if (Index < 0 || Index >= Files.size())
        return false;
    // Announced before a player is looked for, so listeners hear of it even when none is
    // installed.
    emit Playing(Index, Files.at(Index));
    // The first player found in the search path is used, and its start decides the result. The
    // process is detached, so the call doesn't wait for the sound to end.
    for (const char *player : {"pw-play", "paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (!path.isEmpty())
            return QProcess::startDetached(path, {Files.at(Index)});
    }
    return false;
}

// ---------------------------------------------------------------------------
// The dialog's own parts
// ---------------------------------------------------------------------------

namespace {

// The message label: a label whose text carries a 3-D effect.
class TEffectLabel : public QLabel {
public:
    TEffectLabel(const TLMD3DCaption &Effect, QWidget *Parent) : QLabel(Parent), FEffect(Effect) {}
    // The room the effect takes at the right and bottom. It has to follow the depth rule of
    // DrawText3D, a minimum of 1 included, or the text is laid out in less space than the size
    // hints promised.
    int Extra() const { return FEffect.Style == TLMD3DCaption::tdNone ? 0 : std::max(1, FEffect.Depth); }
    QSize sizeHint() const override { return QLabel::sizeHint() + QSize(Extra(), Extra()); }
    QSize minimumSizeHint() const override { return QLabel::minimumSizeHint() + QSize(Extra(), Extra()); }
    // The text wraps in the width without the effect's share, so that is taken off before asking
    // QLabel, and the effect's height is added afterwards.
    int heightForWidth(int Width) const override { return QLabel::heightForWidth(Width - Extra()) + Extra(); }

protected:
    void paintEvent(QPaintEvent *Event) override
    {
        if (FEffect.Style == TLMD3DCaption::tdNone) {
            QLabel::paintEvent(Event);
            return;
        }
        QPainter p(this);
        p.setFont(font());
        // DrawText3D gets plain drawText flags, so the label's alignment and word wrap have to be
        // handed over here; without the wrap flag a long message would run out of the label.
        const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
        MsgDlgRules::DrawText3D(p, contentsRect(), flags, text(), FEffect, palette().color(foregroundRole()));
    }

private:
    TLMD3DCaption FEffect;
};

// The painted caption bar: shades from the active caption colour to a lighter one,
// the caption in its own font, alignment and effect.
class TCaptionBar : public QWidget {
public:
    TCaptionBar(const QString &Caption, const QFont &Font, Qt::Alignment Alignment, int Colors, const TLMD3DCaption &Effect,
                QWidget *Parent)
        : QWidget(Parent), FCaption(Caption), FAlignment(Alignment), FColors(Colors), FEffect(Effect)
    {
        setFont(Font);
        setObjectName(QStringLiteral("CaptionBar"));
        setAccessibleName(Caption);
    }
    // Static so that Execute can put the height into the layout input from the font alone. A font
    // 15 pixels high gives 23; a small one gets the minimum of 20.
    static int HeightFor(const QFont &Font) { return std::max(20, QFontMetrics(Font).height() + 8); }
    QString Caption() const { return FCaption; }
    Qt::Alignment CaptionAlignment() const { return FAlignment; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor from = palette().color(QPalette::Active, QPalette::Highlight);
        const QList<QColor> shades = MsgDlgRules::CaptionShades(from, from.lighter(170), FColors);
        const int n = int(shades.size());
        for (int i = 0; i < n; ++i) {
            // Both edges come from the same formula, so each band starts where the one before
            // ended and rounding leaves no gaps: 100 pixels in three shades split at 33 and 66.
            const int left = width() * i / n;
            const int right = width() * (i + 1) / n;
            p.fillRect(QRect(left, 0, right - left, height()), shades.at(i));
        }
        p.setFont(font());
        // Only the horizontal part of the alignment is used; the caption is always centred
        // vertically, with 6 pixels kept free at each side.
        MsgDlgRules::DrawText3D(p, rect().adjusted(6, 0, -6, 0), int(FAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                                FCaption, FEffect, palette().color(QPalette::Active, QPalette::HighlightedText));
    }

private:
    QString FCaption;
    Qt::Alignment FAlignment;
    int FColors;
    TLMD3DCaption FEffect;
};

} // namespace

// ---------------------------------------------------------------------------
// The component
// ---------------------------------------------------------------------------

TqvMessageBoxDlg::TqvMessageBoxDlg(QObject *Owner)
    : QObject(Owner)
{
}

TqvMessageBoxDlg::~TqvMessageBoxDlg() = default;

// While no font is set, this follows the application's font at the time of the call; CaptionFont
// does the same.
QFont TqvMessageBoxDlg::MessageFont() const
{
    return FMessageFont.value_or(QApplication::font());
}

QFont TqvMessageBoxDlg::CaptionFont() const
{
    return FCaptionFont.value_or(QApplication::font());
}

// Asks for the application's font for push buttons, which can differ from its general one.
QFont TqvMessageBoxDlg::ButtonFont() const
{
    return FButtonFont.value_or(QApplication::font("QPushButton"));
}

// Takes the icon and its size from the style. A type without a standard icon gives a null pixmap,
// for which Execute creates no glyph label, so the text starts at the left.
QPixmap TqvMessageBoxDlg::TypeGlyph(TMsgDlgType Type, QWidget *StyleSource)
{
    QStyle::StandardPixmap which;
    switch (Type) {
    case TMsgDlgType::mtWarning: which = QStyle::SP_MessageBoxWarning; break;
    case TMsgDlgType::mtError: which = QStyle::SP_MessageBoxCritical; break;
    case TMsgDlgType::mtInformation: which = QStyle::SP_MessageBoxInformation; break;
    case TMsgDlgType::mtConfirmation: which = QStyle::SP_MessageBoxQuestion; break;
    default: return QPixmap();
    }
    QStyle *style = StyleSource ? StyleSource->style() : QApplication::style();
    const int size = style->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, StyleSource);
    return style->standardIcon(which, nullptr, StyleSource).pixmap(size, size);
}

// The rectangle PlaceBox aligns to. Execute asks for it before the dialog is shown, so the active
// window is still the one the user was working in. Each choice falls back to the screen when its
// window is missing, and to 1024 by 768 without a screen.
QRect TqvMessageBoxDlg::ReferenceArea() const
{
    QWidget *active = QApplication::activeWindow();
    QScreen *screen = active && active->screen() ? active->screen() : QGuiApplication::primaryScreen();
    const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    switch (RelatePos) {
    case brScreen:
        return screenRect;
    case brScreenWorkArea:
        return screen ? screen->availableGeometry() : screenRect;
    case brMainForm:
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow *>(w) && w->isVisible())
                return w->frameGeometry();
        return screenRect;
    case brActiveWindow:
        return active ? active->frameGeometry() : screenRect;
    }
    return screenRect;
}

// Builds, lays out and runs one dialog, blocking until it is closed, and returns the modal result
// of the button pressed or CloseResult. A Kind out of range takes DlgType and an empty button mask
// takes Buttons. The widgets must exist before ComputeLayout, which needs their size hints, and
// geometry must be set before the dialog is placed and run.
int TqvMessageBoxDlg::Execute(const QString &Caption, const QString &MessageTxt, TMsgDlgButtons AButtons, int Kind,
                              int HelpCtx, int X, int Y, int DefaultBtn)
{
    using namespace MsgDlgRules;
    Q_UNUSED(HelpCtx);
    Q_UNUSED(X);
    Q_UNUSED(Y);

    // 1. The call's arguments.
    const TMsgDlgType type = (Kind >= int(TMsgDlgType::mtWarning) && Kind <= int(TMsgDlgType::mtCustom)) ? TMsgDlgType(Kind) : DlgType;
    const TMsgDlgButtons buttons = AButtons ? AButtons : Buttons;
    // The caption is the argument, else CaptionTitle, else the application's display name.
    QString caption = Caption;
    if (caption.isEmpty())
        caption = CaptionTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : CaptionTitle;

    // 2. The dialog; it is freed when the call returns, whatever happens.
    int pressed = -1;   // position of the button that closed it
    auto form = std::make_unique<QDialog>(QApplication::activeWindow(),
                                          Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    form->setObjectName(QStringLiteral("qvMessageBoxForm"));
    form->setWindowTitle(caption);
    form->setModal(true);
    // An invalid Color means none was chosen, and the dialog keeps its normal palette.
    if (Color.isValid()) {
        QPalette pal = form->palette();
        pal.setColor(QPalette::Window, Color);
        form->setPalette(pal);
        form->setAutoFillBackground(true);
    }

    // 2. The painted caption bar, when asked for.
    TCaptionBar *captionBar = nullptr;
    if (CaptionFill)
        captionBar = new TCaptionBar(caption, CaptionFont(), CaptionAlignment, Colors, CaptionFont3D, form.get());

    // 3. The body inside the border, with its background picture.
    auto *body = new QWidget(form.get());
    body->setObjectName(QStringLiteral("Body"));
    // A child widget doesn't paint its own background unless told to, so the brush alone would not
    // show.
    if (!BackgroundImage.isNull()) {
        QPalette pal = body->palette();
        pal.setBrush(QPalette::Window, QBrush(BackgroundImage));
        body->setPalette(pal);
        body->setAutoFillBackground(true);
    }

    // 4. and 5. Glyph and message.
    QWidget *message = nullptr;
    QScrollArea *scroll = nullptr;   // holds a text too tall for the screen
    // Kept outside the branch because the fitting step after the layout needs it again; 768 stands
    // in when there is no screen.
    int screenHeight = 768;
    QSize messageSize;
    TqvTextScrollPanel *textPanel = nullptr;
    if (!HTMLViewer) {
        message = new QWidget(body);
        message->setObjectName(QStringLiteral("MessagePanel"));
        auto *row = new QHBoxLayout(message);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(MessageSpacing);
        // With CustomGlyph set, the custom image is taken even when it is null, which gives a
        // message without a glyph.
        const QPixmap glyph = CustomGlyph ? CustomGlyphImage : TypeGlyph(type, form.get());
        if (!glyph.isNull()) {
            auto *glyphLabel = new QLabel(message);
            glyphLabel->setObjectName(QStringLiteral("GlyphLabel"));
            glyphLabel->setPixmap(glyph);
            glyphLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            row->addWidget(glyphLabel, 0, Qt::AlignTop);
        }
        auto *label = new TEffectLabel(MessageFont3D, message);
        label->setObjectName(QStringLiteral("MessageLabel"));
        label->setTextFormat(Qt::PlainText);   // exactly as given: no markup, no format routine
        label->setText(MessageTxt);
        label->setFont(MessageFont());
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        if (ShowHints)
            label->setToolTip(MessageHint(Hints, false));
        // A line wider than the screen wraps instead of pushing the dialog and its buttons off it.
        QScreen *screen = QApplication::activeWindow() && QApplication::activeWindow()->screen()
                              ? QApplication::activeWindow()->screen() : QGuiApplication::primaryScreen();
        const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
        // The glyph and its spacing count only when there is a glyph. The floor of 200 keeps the
        // text usable on a very narrow screen.
        const int maxText = std::max(200, screenWidth - 80 - 2 * BorderWidth - 10 - (glyph.isNull() ? 0 : glyph.width() + MessageSpacing));
        // Measured before wrapping is switched on, while the hint is still the width of the
        // longest line. The wrapped height depends on the width and is therefore asked for last.
        if (label->sizeHint().width() > maxText) {
            label->setWordWrap(true);
            label->setFixedWidth(maxText);
            label->setFixedHeight(label->heightForWidth(maxText));
        }
        // A text taller than the screen scrolls inside the dialog, so the buttons
        // stay on the screen: room is left for the border, the title bar, and the
        // button panel with its check box.
        if (screen)
            screenHeight = screen->availableGeometry().height();
        // An estimate, as neither the buttons nor the check box exist yet; the step after
        // ComputeLayout corrects it with the real sizes.
        const int maxTextHeight = std::max(100, screenHeight - 2 * BorderWidth - 10 - TitleBarAllowance
                                                    - (ShowAgainBox ? CheckBoxTop + ButtonPanelHeight : ButtonPanelHeight));
        if (label->sizeHint().height() > maxTextHeight) {
            label->resize(label->sizeHint());
            scroll = new QScrollArea(message);
            scroll->setObjectName(QStringLiteral("MessageScroll"));
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // The bar is always shown so that its width can be added to the fixed size below; the
            // text then keeps its full width and no horizontal bar is needed.
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            scroll->setFocusPolicy(Qt::NoFocus);
            scroll->viewport()->setAutoFillBackground(false);
            // The scroll area takes over the label as its child, so from here only the scroll area
            // goes into the row.
            scroll->setWidget(label);
            scroll->setFixedSize(label->width() + scroll->verticalScrollBar()->sizeHint().width(), maxTextHeight);
            row->addWidget(scroll, 1, Qt::AlignTop);
        } else {
            row->addWidget(label, 1, Qt::AlignTop);
        }
        row->addStretch(0);
        // Read after the glyph and text are in the row, since it is their combined size that
        // ComputeLayout builds on.
        messageSize = message->sizeHint();
    } else {
        textPanel = new TqvTextScrollPanel(body);
        textPanel->setObjectName(QStringLiteral("TextPanel"));
        textPanel->setFont(MessageFont());
        textPanel->SetText(MessageTxt);   // as it stands; its markup is rendered
    }

    // 6. to 9. The button panel, the check box and the sizes.
    const QList<TMsgDlgButtonInfo> shown = ButtonsInOrder(buttons);
    QWidget *buttonPanel = nullptr;
    QCheckBox *check = nullptr;
    if (buttons != 0) {
        buttonPanel = new QWidget(body);
        buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
        if (ShowAgainBox) {
            check = new QCheckBox(QStringLiteral("Don't show again"), buttonPanel);
            check->setObjectName(QStringLiteral("ShowAgainCheck"));
            check->setFont(MessageFont());
            // The box says the opposite of the property: checked means ShowAgain is false. The
            // property changes at the click, however the dialog is closed later, and Execute
            // itself doesn't consult it to skip the dialog.
            check->setChecked(!ShowAgain);
            connect(check, &QCheckBox::toggled, this, [this](bool Checked) { ShowAgain = !Checked; });
        }
    }
    QList<QPushButton *> pushButtons;
    const QStringList captions = ButtonCaptions(shown, ButtonTitles);
    const QStringList hints = ButtonHints(Hints, HTMLViewer, int(shown.size()));
    // buttonPanel is null when the mask is zero, but then the list is empty and this loop doesn't
    // run.
    for (int i = 0; i < shown.size(); ++i) {
        auto *b = new QPushButton(captions.at(i), buttonPanel);
        static const char *const names[] = {"mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                                            "mbNoToAll", "mbYesToAll", "mbHelp", "mbClose"};
        // Finds the flag's bit position, which indexes the names: a flag of 8 gives bit 3,
        // "mbCancel". The search ends only for a value with exactly one bit set, and the names
        // must stay in bit order.
        int bit = 0;
        while ((1u << bit) != shown.at(i).Button)
            ++bit;
        b->setObjectName(QString::fromLatin1(names[bit]));
        b->setFont(ButtonFont());
        // No button is the fixed default. Push buttons in a QDialog are auto-default, so Enter
        // presses the one with the focus.
        b->setDefault(false);
        if (ShowHints)
            b->setToolTip(hints.at(i));
        // Help only emits its signal: the dialog stays open and pressed keeps its value.
        if (shown.at(i).Button == mbHelp) {
            connect(b, &QPushButton::clicked, this, [this, b] { emit HelpClick(b); });
        } else {
            QDialog *dlg = form.get();
            // Capturing pressed by reference works because exec() runs inside this call, and the
            // form is destroyed before pressed goes out of scope. The position i is captured by
            // value, as the loop goes on.
            connect(b, &QPushButton::clicked, dlg, [dlg, &pressed, i] {
                pressed = i;
                dlg->accept();
            });
        }
        pushButtons.append(b);
    }

    TMessageBoxLayoutInput in;
    in.Message = messageSize;
    in.HTMLViewer = HTMLViewer;
    // Qt sizes a window's client area; the window manager adds its caption bar around
    // it. A painted caption bar is part of the client area.
    in.CaptionBarHeight = captionBar ? TCaptionBar::HeightFor(CaptionFont()) : 0;
    in.Buttons = buttons;
    in.ShowAgainBox = check != nullptr;
    if (check)
        in.CheckBox = check->sizeHint();
    in.BoxWidth = BoxWidth;
    in.BoxHeight = BoxHeight;
    // All buttons get the height of the first one.
    if (!pushButtons.isEmpty())
        in.ButtonHeight = pushButtons.first()->sizeHint().height();
    TMessageBoxLayout layout = ComputeLayout(in);
    if (scroll) {
        // The scrolling text gives up what the dialog still needs to fit the screen.
        const int excess = layout.Form.height() + TitleBarAllowance - screenHeight;
        // If the form is 40 pixels too tall, the text loses 40, though it never goes below 60. The
        // message is then measured again and the whole layout repeated, because the panel and
        // button positions depend on its height.
        if (excess > 0) {
            scroll->setFixedHeight(std::max(60, scroll->height() - excess));
            in.Message = message->sizeHint();
            layout = ComputeLayout(in);
        }
    }

    form->setFixedSize(layout.Form);
    if (captionBar)
        captionBar->setGeometry(layout.CaptionBar);
    // Each rectangle is relative to the widget's parent, so the parents chosen above must match
    // those ComputeLayout assumes.
    body->setGeometry(layout.Body);
    if (message)
        message->setGeometry(layout.MessageArea);
    if (textPanel)
        textPanel->setGeometry(layout.TextPanel);
    if (buttonPanel)
        buttonPanel->setGeometry(layout.ButtonPanel);
    if (check)
        check->setGeometry(layout.CheckBox);
    for (int i = 0; i < pushButtons.size(); ++i)
        pushButtons.at(i)->setGeometry(layout.ButtonRects.at(i));

    // 10. The focus.
    const int focused = FocusedButton(DefaultBtn, int(pushButtons.size()));
    // The dialog isn't visible yet; Qt remembers the widget and gives it the focus when the window
    // is activated.
    if (focused >= 0)
        pushButtons.at(focused)->setFocus(Qt::OtherFocusReason);

    // 11. The place.
    const QRect area = ReferenceArea();
    QScreen *screen = QGuiApplication::primaryScreen();
    // The virtual geometry spans all screens, so a box that belongs on a second monitor isn't
    // pulled back to the primary one.
    const QRect desktop = screen ? screen->virtualGeometry() : area;
    form->move(PlaceBox(Position, area, QPoint(BoxLeft, BoxTop), layout.Form, desktop));

    // 13. The sound.
    if (PlayWave && FWaveList && FWaveIndex < FWaveList->Count())
        FWaveList->Play(FWaveIndex);

    // 14. Modal run.
    emit FormCreated(form.get());
    // Listeners of FormCreated have had the finished form by now, and it lives only until this
    // call returns. The value of exec() is dropped: it can't tell which button was pressed, while
    // pressed can.
    form->exec();
    return ResultOf(shown, pressed);
}

// Returns 1 however the box was closed, so the result says nothing about the user's choice.
int TqvMessageBoxDlg::ShowMessage(const QString &MessageTxt)
{
    Execute(QString(), MessageTxt, mbOK, int(DlgType), 0, -1, -1, 0);
    return 1;
}

// Passes an empty caption, so the title falls back as in Execute, and gives the first button the
// focus.
int TqvMessageBoxDlg::MessageDlg(const QString &Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int HelpCtx)
{
    return Execute(QString(), Msg, AButtons, int(AType), HelpCtx, -1, -1, 0);
}

int TqvMessageBoxDlg::MessageDlgPos(const QString &Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int HelpCtx, int X, int Y)
{
    return Execute(QString(), Msg, AButtons, int(AType), HelpCtx, X, Y, 0);
}

// The arguments are filled in before Execute, which shows the result as it stands and does no
// formatting of its own.
void TqvMessageBoxDlg::ShowMessageFmt(const QString &Msg, const QStringList &Params)
{
    Execute(QString(), MsgDlgRules::FormatText(Msg, Params), mbOK, int(DlgType), 0, -1, -1, 0);
}

// Splits Flags into buttons, type and default button, and limits the result to 0 to 7. Flags 4
// shows Yes and No with the component's own type and the first button focused.
int TqvMessageBoxDlg::MessageBox(const QString &Text, const QString &Caption, int Flags)
{
    using namespace MsgDlgRules;
    const int result = Execute(Caption, Text, MessageBoxButtons(Flags), int(MessageBoxType(Flags, DlgType)), 0, -1, -1,
                               MessageBoxDefaultButton(Flags));
    return MessageBoxResult(result);
}
