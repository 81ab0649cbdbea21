#pragma once
// The program's own message box. TqvMessageBoxDlg is a non-visual component: every
// call builds a modal dialog, shows the message with the glyph of its type, a row of
// buttons and optionally a "Don't show again" check box, and returns the modal result
// of the pressed button. Nothing of a dialog survives the call but ShowAgain.
//
// Message texts are shown exactly as given (plain text, never run through a format
// routine), so a "%" in a file name or an error text stays a "%".
//
// The rules of the dialog (which buttons in which order, their captions and hints,
// which one has the focus, the result of closing, the size and the place of the box,
// the mapping of message-box flags) are free functions in MsgDlgRules, testable
// without showing a window.
#include "core/DialogService.h"
#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <optional>

class QDialog;
class QPainter;
class QPushButton;
class QWidget;

// Where the dialog sits in its reference area.
enum TLMDDlgPosition {
    bpCustom, bpTopLeft, bpTopCenter, bpTopRight, bpCenterLeft, bpCenter, bpCenterRight,
    bpBottomLeft, bpBottomCenter, bpBottomRight
};

// The reference area of the dialog's position.
enum TLMDDlgPosRel {
    brScreen,          // the whole screen
    brScreenWorkArea,  // the screen less panels and task bars
    brMainForm,        // the application's main window; the screen when there is none
    brActiveWindow     // the active window; the screen when there is none
};

// A 3-D effect of a text: raised (light above left, shadow below right), lowered (the
// other way round) or a shadow cast below right; Depth pixels deep.
struct TLMD3DCaption {
    enum TStyle { tdNone, tdRaised, tdLowered, tdShadow };
    TStyle Style = tdNone;
    int Depth = 1;
    QColor LightColor = QColor(Qt::white);
    QColor ShadowColor = QColor(Qt::darkGray);
    bool operator==(const TLMD3DCaption &) const = default;
};

// A list of sounds (wave files). A message box that holds one follows it while it
// lives and forgets it when it is destroyed.
class TLMDWaveList : public QObject {
    Q_OBJECT
public:
    explicit TLMDWaveList(QObject *Parent = nullptr) : QObject(Parent) {}
    QStringList Files;
    int Count() const { return int(Files.size()); }
    // Plays sound Index with the desktop's sound player, without waiting for it;
    // false when there is no such sound or no player.
    bool Play(int Index);

signals:
    // Sound Index was handed to the player.
    void Playing(int Index, const QString &File);
};

// One button the dialog shows.
struct TMsgDlgButtonInfo {
    TMsgDlgBtn Button;
    QString Caption;   // with its "&" mnemonic
    int ModalResult;   // 0 for Help: it closes nothing
    bool operator==(const TMsgDlgButtonInfo &) const = default;
};

// What the size computation needs to know of the dialog's parts.
struct TMessageBoxLayoutInput {
    QSize Message;                // plain mode: the message label (glyph and text) as it sizes itself
    bool HTMLViewer = false;      // the message shows in the 450 x 150 scrolling text panel
    int CaptionBarHeight = 0;     // part of the window's own height (0 where the window manager adds it);
                                  // the body starts below it
    TMsgDlgButtons Buttons = 0;   // the buttons asked for, already resolved
    bool ShowAgainBox = false;
    QSize CheckBox;               // the "Don't show again" check box as it sizes itself
    int BoxWidth = 0;             // fixed sizes of the dialog; 0 = computed
    int BoxHeight = 0;
    int ButtonHeight = 25;        // the style's button height
};

// Sizes and positions of the dialog's parts, in pixels.
struct TMessageBoxLayout {
    int ContentWidth = 0;
    int ContentHeight = 0;
    QSize Form;                   // the dialog's client size
    QRect CaptionBar;             // the painted caption bar at the top, when there is one
    QRect Body;                   // inside the 10-pixel border, below the caption bar
    QRect MessageArea;            // in body coordinates: what the button panel leaves
    QRect TextPanel;              // HTML mode: the scrolling text panel, in body coordinates
    bool HasButtonPanel = false;
    QRect ButtonPanel;            // in body coordinates
    QRect CheckBox;               // in button-panel coordinates
    QList<QRect> ButtonRects;     // in button-panel coordinates, creation order
};

namespace MsgDlgRules {

constexpr int BorderWidth = 10;
constexpr int ButtonWidth = 75;
constexpr int ButtonPitch = 80;
constexpr int ButtonTop = 10;
constexpr int ButtonPanelHeight = 40;
constexpr int CheckBoxTop = 40;
constexpr int TextPanelWidth = 450;
constexpr int TextPanelHeight = 150;
// Height kept free for the window manager's title bar when a long text is fitted to the screen.
constexpr int TitleBarAllowance = 40;
// Closing the dialog without a button (caption bar, Escape) gives Cancel.
constexpr int CloseResult = mrCancel;

// The buttons the dialog shows for a set, in creation order: Yes, No, OK, Cancel,
// Abort, Retry, Ignore, All, Help. NoToAll, YesToAll and Close are not shown.
QList<TMsgDlgButtonInfo> ButtonsInOrder(TMsgDlgButtons Buttons);
// The number of shown buttons (n of the width rule).
int ButtonCount(TMsgDlgButtons Buttons);
// The caption of each shown button: the entry of Titles at its position, else its own.
QStringList ButtonCaptions(const QList<TMsgDlgButtonInfo> &Buttons, const QStringList &Titles);
// Hints: entry 0 belongs to the message label in the plain mode; the buttons take the
// next entries in creation order, an empty hint when the list has run out.
QString MessageHint(const QStringList &Hints, bool HTMLViewer);
QStringList ButtonHints(const QStringList &Hints, bool HTMLViewer, int Count);
// The position, in creation order, of the button that gets the focus: DefaultBtn when
// it names a shown button, else the first button; -1 without buttons.
int FocusedButton(int DefaultBtn, int Count);
// The modal result of a shown button; CloseResult when the dialog was closed without one.
int ResultOf(const QList<TMsgDlgButtonInfo> &Buttons, int PressedIndex);

TMessageBoxLayout ComputeLayout(const TMessageBoxLayoutInput &In);

// The top-left corner of a dialog of size Form in Area (for bpCustom the area's
// corner moved by Offset), moved back inside Desktop when it would stick out on the
// right or bottom, and never left of or above Desktop's corner.
QPoint PlaceBox(TLMDDlgPosition Position, const QRect &Area, const QPoint &Offset, const QSize &Form, const QRect &Desktop);

// The flags of the classic message-box function.
TMsgDlgButtons MessageBoxButtons(int Flags);
// mtError, mtConfirmation, mtWarning or mtInformation by the icon value; else Default.
TMsgDlgType MessageBoxType(int Flags, TMsgDlgType Default);
int MessageBoxDefaultButton(int Flags);
// A modal result from 1 to 7 is its button's identifier; anything else 0.
int MessageBoxResult(int ModalResult);

// Fills "%s", "%d", "%u", "%x", "%f", "%g", "%e" and "%n" placeholders with the
// arguments in order and turns "%%" into "%", in one pass: an argument is never read
// again, and a placeholder without an argument stays as it stands.
QString FormatText(const QString &Template, const QStringList &Args);

// The colour steps of a painted caption bar, from From at its left to To at its
// right: Colors of them (at least one).
QList<QColor> CaptionShades(const QColor &From, const QColor &To, int Colors);

// Draws Text in Rect with Flags (alignment, word wrap) in Color and the effect's
// light and shadow copies around it.
void DrawText3D(QPainter &Painter, const QRect &Rect, int Flags, const QString &Text, const TLMD3DCaption &Effect,
                const QColor &Color);

} // namespace MsgDlgRules

class TqvMessageBoxDlg : public QObject {
    Q_OBJECT
public:
    explicit TqvMessageBoxDlg(QObject *Owner = nullptr);
    ~TqvMessageBoxDlg() override;

    // Settings, read by every call.
    QString CaptionTitle;                  // caption when a call gives none; else the application's title
    QStringList ButtonTitles;              // caption overrides, by button position
    QStringList Hints;                     // hints, by control position (see MsgDlgRules)
    bool CustomGlyph = false;              // show CustomGlyphImage instead of the type's icon
    QPixmap CustomGlyphImage;
    TMsgDlgButtons Buttons = mbOK;         // buttons when a call gives none
    int BoxLeft = 0, BoxTop = 0;           // offset for bpCustom
    int BoxWidth = 0, BoxHeight = 0;       // fixed size; 0 = computed
    bool ShowHints = false;                // show hints as tool tips
    TLMDDlgPosition Position = bpCenter;
    TLMDDlgPosRel RelatePos = brScreen;
    bool ShowAgain = true;                 // state of the show-again choice: true = show again
    bool ShowAgainBox = false;             // add the "Don't show again" check box
    TMsgDlgType DlgType = TMsgDlgType::mtCustom; // type when a call gives none
    bool HTMLViewer = false;               // show the message as formatted text in a scrolling panel
    int MessageSpacing = 4;                // between glyph and message text
    QColor Color;                          // dialog background; invalid = the style's window colour
    TLMD3DCaption MessageFont3D;           // effect of the message text
    TLMD3DCaption CaptionFont3D;           // effect of the painted caption's text
    // The caption bar: with CaptionFill on, the dialog paints a caption bar of its own
    // at its top, shaded in Colors steps, its text in CaptionFont, CaptionAlignment
    // and CaptionFont3D.
    bool CaptionFill = false;
    Qt::Alignment CaptionAlignment = Qt::AlignLeft;
    int Colors = 32;
    // Background picture of the dialog's body, tiled; none when null.
    QPixmap BackgroundImage;
    // Sound played as the dialog opens: sound WaveIndex of WaveList, when PlayWave.
    bool PlayWave = false;
    int WaveIndex() const { return FWaveIndex; }
    void SetWaveIndex(int Index) { if (Index >= 0) FWaveIndex = Index; }
    TLMDWaveList *WaveList() const { return FWaveList; }
    void SetWaveList(TLMDWaveList *List) { FWaveList = List; }

    // Fonts; unset = the application's font.
    QFont MessageFont() const;
    void SetMessageFont(const QFont &Font) { FMessageFont = Font; }
    QFont ButtonFont() const;
    void SetButtonFont(const QFont &Font) { FButtonFont = Font; }
    QFont CaptionFont() const;
    void SetCaptionFont(const QFont &Font) { FCaptionFont = Font; }

    // Builds and shows the dialog; returns the modal result of the pressed button, or
    // MsgDlgRules::CloseResult when it was closed otherwise. Kind -1 takes DlgType, an
    // empty Buttons takes the property; DefaultBtn is the position, in creation order,
    // of the button that has the focus. HelpCtx, X and Y are accepted and not used:
    // the dialog is placed by Position, RelatePos, BoxLeft and BoxTop.
    int Execute(const QString &Caption, const QString &MessageTxt, TMsgDlgButtons AButtons, int Kind,
                int HelpCtx = 0, int X = -1, int Y = -1, int DefaultBtn = 0);

    // OK and DlgType; returns 1 whatever was pressed.
    int ShowMessage(const QString &MessageTxt);
    // The given type and buttons; the first button has the focus.
    int MessageDlg(const QString &Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int HelpCtx = 0);
    int MessageDlgPos(const QString &Msg, TMsgDlgType AType, TMsgDlgButtons AButtons, int HelpCtx, int X, int Y);
    // The only entry that fills placeholders, and only with the caller's arguments.
    void ShowMessageFmt(const QString &Msg, const QStringList &Params);
    // Flags of the classic message-box function; returns its button identifier (0 when none).
    int MessageBox(const QString &Text, const QString &Caption = QString(), int Flags = 0);
    int MessageBox(const QString &Text, int Flags) { return MessageBox(Text, QString(), Flags); }

    // The glyph of a message type from the style's standard icons; null for mtCustom.
    static QPixmap TypeGlyph(TMsgDlgType Type, QWidget *StyleSource = nullptr);

signals:
    // The Help button was clicked; the dialog stays open.
    void HelpClick(QPushButton *Sender);
    // The dialog is built and about to be shown modally.
    void FormCreated(QDialog *Form);

private:
    QRect ReferenceArea() const;
    std::optional<QFont> FMessageFont;
    std::optional<QFont> FButtonFont;
    std::optional<QFont> FCaptionFont;
    QPointer<TLMDWaveList> FWaveList;
    int FWaveIndex = 0;
};
