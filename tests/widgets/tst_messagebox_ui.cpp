/*
 * Tests the message box on two levels: the functions of MsgDlgRules against tables of input and
 * expected result, then real dialogs that are opened, looked into and closed. A dialog blocks in
 * its modal loop, so a dialog test first hands its probe to WhenShown and then calls the method
 * that opens the box. The probe copies what it sees into locals captured by reference and ends the
 * dialog; the checks on those locals mostly follow once the call has returned. The desktop service
 * tests work the same way on the box the service hands out, some of them with a small shell script
 * as the opener.
 */
#include "testmain.h"
#include "widgets/DesktopDialogService.h"
#include "widgets/MessageBoxDlg.h"
#include "widgets/TextScrollPanel.h"
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QPainter>
#include <QSet>
#include <QSignalSpy>
#include <functional>

using namespace MsgDlgRules;

// The placement table has a column of this enum, and Qt Test carries column values by their
// metatype.
Q_DECLARE_METATYPE(TLMDDlgPosition)

namespace {

// Runs Action on the built dialog once its modal loop is running; a dialog that
// Action left open (a failed check) is closed so the test cannot hang.
void WhenShown(TqvMessageBoxDlg &Box, std::function<void(QDialog *)> Action)
{
    // Single-shot, so one call serves one dialog and a box opened again needs another call. The
    // connection must be made before the box is opened, or the signal is missed.
    QObject::connect(&Box, &TqvMessageBoxDlg::FormCreated, &Box, [Action](QDialog *Form) {
        // A zero timer fires when an event loop next turns, which puts Action behind the start of
        // the modal loop. With Form as its context the call is dropped if the dialog is destroyed
        // first.
        QTimer::singleShot(0, Form, [Form, Action] {
            Action(Form);
            if (Form->isVisible())
                Form->reject();
        });
    }, Qt::SingleShotConnection);
}

// Looks a button up by its object name, such as "mbYes". The result is null when the box has no
// such button, so a caller that uses it unchecked must have asked for that button.
QPushButton *Button(QDialog *Form, const char *Name)
{
    return Form->findChild<QPushButton *>(QString::fromLatin1(Name));
}

// Keeps the order of the buttons, so comparing with a row's list checks their order as well as
// their texts.
QStringList Captions(const QList<TMsgDlgButtonInfo> &Buttons)
{
    QStringList c;
    for (const auto &b : Buttons)
        c << b.Caption;
    return c;
}

// Modal results in the same order as Captions gives the texts, so both lists can be read side by
// side.
QList<int> Results(const QList<TMsgDlgButtonInfo> &Buttons)
{
    QList<int> r;
    for (const auto &b : Buttons)
        r << b.ModalResult;
    return r;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table for its
// namesake, which then runs once per row. The rules come first and open no window.
class TestMessageBox : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // --- rules -----------------------------------------------------------

    void buttonRules_data()
    {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<int>>("results");
        // A zero-based index into the buttons as shown, not as asked for; focused is the index
        // that really gets the focus, or -1 when there is no button.
        QTest::addColumn<int>("defaultBtn");
        QTest::addColumn<int>("focused");

        QTest::newRow("OK") << uint(mbOK) << QStringList{"OK"} << QList<int>{1} << 0 << 0;
        QTest::newRow("Yes No") << uint(mbYesNo) << QStringList{"&Yes", "&No"} << QList<int>{6, 7} << 0 << 0;
        // The flags are or-ed, so the order they were asked in is lost and Yes comes before No.
        // The default index counts in the shown order: 1 is No.
        QTest::newRow("No Yes asked in any order") << uint(mbNo | mbYes) << QStringList{"&Yes", "&No"} << QList<int>{6, 7} << 1 << 1;
        QTest::newRow("Yes No Cancel") << uint(mbYesNoCancel) << QStringList{"&Yes", "&No", "Cancel"} << QList<int>{6, 7, 2} << 2 << 2;
        QTest::newRow("OK Cancel") << uint(mbOKCancel) << QStringList{"OK", "Cancel"} << QList<int>{1, 2} << 0 << 0;
        QTest::newRow("Abort Retry Ignore") << uint(mbAbort | mbRetry | mbIgnore) << QStringList{"Abort", "&Retry", "&Ignore"}
                                            << QList<int>{3, 4, 5} << 1 << 1;
        // Help comes last although its flag is written first, and its result is 0, where the other
        // buttons in the table have a positive one.
        QTest::newRow("Help after All") << uint(mbHelp | mbAll | mbOK) << QStringList{"OK", "&All", "&Help"} << QList<int>{1, 12, 0} << 0 << 0;
        // Flags that have no button are dropped without an error: four are asked for and one
        // button is shown.
        QTest::newRow("to-all and Close are not shown") << uint(mbYes | mbYesToAll | mbNoToAll | mbClose)
                                                        << QStringList{"&Yes"} << QList<int>{6} << 0 << 0;
        // Index 5 with two buttons falls back to the first button, not to the last one.
        QTest::newRow("default out of range: first") << uint(mbYesNo) << QStringList{"&Yes", "&No"} << QList<int>{6, 7} << 5 << 0;
        // Flags can be set and still give no button; there is then nothing to focus, hence -1.
        QTest::newRow("nothing shown") << uint(mbClose) << QStringList{} << QList<int>{} << 0 << -1;
    }

    void buttonRules()
    {
        QFETCH(uint, buttons);
        QFETCH(QStringList, captions);
        QFETCH(QList<int>, results);
        QFETCH(int, defaultBtn);
        QFETCH(int, focused);
        const auto shown = ButtonsInOrder(buttons);
        QCOMPARE(Captions(shown), captions);
        QCOMPARE(Results(shown), results);
        // ButtonCount works from the flags and has to agree with the list ButtonsInOrder makes of
        // the same flags, dropped ones included.
        QCOMPARE(ButtonCount(buttons), captions.size());
        QCOMPARE(FocusedButton(defaultBtn, int(shown.size())), focused);
        // Closing without a button gives Cancel, whatever was offered.
        QCOMPARE(ResultOf(shown, -1), int(mrCancel));
        // An index picks the result of the button at that place: for Yes No Cancel, 0 gives 6, 1
        // gives 7 and 2 gives 2.
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(ResultOf(shown, i), results.at(i));
    }

    void captionsAndHints_data()
    {
        QTest::addColumn<QStringList>("titles");
        // In plain mode entry 0 belongs to the message and entry i + 1 to button i. In html mode
        // the message has no hint and entry i belongs to button i.
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<bool>("html");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("messageHint");
        QTest::addColumn<QStringList>("buttonHints");

        QTest::newRow("own captions") << QStringList{} << QStringList{} << false << QStringList{"OK", "Cancel"} << QString()
                                      << QStringList{"", ""};
        // Titles replace captions from the left, and a button past the end of the list keeps its
        // own: one title renames OK and leaves Cancel.
        QTest::newRow("one title renames the first") << QStringList{"Go"} << QStringList{} << false << QStringList{"Go", "Cancel"}
                                                     << QString() << QStringList{"", ""};
        QTest::newRow("two titles") << QStringList{"Go", "Stop"} << QStringList{"m", "b1", "b2"} << false
                                    << QStringList{"Go", "Stop"} << QStringLiteral("m") << QStringList{"b1", "b2"};
        // "m" goes to the message and "b1" to OK, which leaves nothing for Cancel; it gets an
        // empty hint, and the list is not shortened.
        QTest::newRow("hints run out") << QStringList{} << QStringList{"m", "b1"} << false << QStringList{"OK", "Cancel"}
                                       << QStringLiteral("m") << QStringList{"b1", ""};
        QTest::newRow("html mode: buttons from entry 0") << QStringList{} << QStringList{"h0", "h1"} << true
                                                         << QStringList{"OK", "Cancel"} << QString() << QStringList{"h0", "h1"};
    }

    void captionsAndHints()
    {
        QFETCH(QStringList, titles);
        QFETCH(QStringList, hints);
        QFETCH(bool, html);
        QFETCH(QStringList, captions);
        QFETCH(QString, messageHint);
        QFETCH(QStringList, buttonHints);
        const auto shown = ButtonsInOrder(mbOKCancel);
        QCOMPARE(ButtonCaptions(shown, titles), captions);
        QCOMPARE(MessageHint(hints, html), messageHint);
        // The number of buttons is passed in because the result has one entry for each button,
        // however few hints there are.
        QCOMPARE(ButtonHints(hints, html, int(shown.size())), buttonHints);
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("message");
        QTest::addColumn<bool>("html");
        QTest::addColumn<int>("captionBar");
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<QSize>("checkBox");   // invalid: no check box
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("boxHeight");
        // The height is a sum of the caption bar, the message, 10 between message and buttons, 40
        // for the buttons and 20 for the margins above and below the body. The width is the larger
        // of the message and 80 per button, plus 30.
        QTest::addColumn<QSize>("form");
        // Measured inside the button panel, not the form: the panel is 40 high, or 60 with a
        // 20-high check box under the buttons.
        QTest::addColumn<QList<int>>("buttonLefts");
        QTest::addColumn<int>("panelHeight");

        // Three buttons need 3 * 80 = 240, the same as the message, so the form is 240 + 30 = 270
        // wide. The body is 250, and the first button starts at (250 - 240) / 2 = 5.
        QTest::newRow("three buttons, narrow label") << QSize(240, 30) << false << 0 << uint(mbYesNoCancel) << QSize() << 0 << 0
                                                     << QSize(270, 30 + 10 + 40 + 20) << QList<int>{5, 85, 165} << 40;
        // Here the message decides the width: 400 + 30 = 430. The body is 410 wide, so the single
        // button starts at (410 - 80) / 2 = 165.
        QTest::newRow("one button, wide label") << QSize(400, 50) << false << 0 << uint(mbOK) << QSize() << 0 << 0
                                                << QSize(430, 120) << QList<int>{165} << 40;
        // Two buttons need 160, more than the message's 100, so the width is 160 + 30 = 190. The
        // bar's 22 is added to the height alone.
        QTest::newRow("caption bar counted") << QSize(100, 20) << false << 22 << uint(mbYesNo) << QSize() << 0 << 0
                                             << QSize(190, 22 + 20 + 10 + 40 + 20) << QList<int>{5, 85} << 40;
        // The check box is the widest part and gets 23 more: 130 + 23 = 153. The body is 133, so
        // the button starts at (133 - 80) / 2 = 26, rounded down. The form grows by 17 for the
        // check box while the panel grows by its full 20.
        QTest::newRow("check box") << QSize(100, 20) << false << 0 << uint(mbOK) << QSize(130, 20) << 0 << 0
                                   << QSize(153, 20 + 10 + 40 + 17 + 20) << QList<int>{26} << 60;
        // The message has no size of its own here: the viewer is 450 by 150, which makes the form
        // 450 + 26 = 476 wide, with 9 and not 10 below the viewer.
        QTest::newRow("html viewer") << QSize() << true << 0 << uint(mbOK) << QSize() << 0 << 0
                                     << QSize(476, 150 + 9 + 40 + 20) << QList<int>{188} << 40;
        // A fixed size of 300 by 200 gives a form of 304 by 220. The button keeps the place it has
        // without the fixed size: the message alone gives a body of 110, and (110 - 80) / 2 = 15.
        QTest::newRow("fixed size") << QSize(100, 20) << false << 0 << uint(mbOK) << QSize() << 300 << 200
                                    << QSize(304, 220) << QList<int>{15} << 40;
        // Without buttons the check box does not count either: the width is 100 + 30 = 130, not
        // 130 + 23, and the height is 20 + 10 + 20 = 50.
        QTest::newRow("no buttons: no panel, no check box") << QSize(100, 20) << false << 0 << uint(0) << QSize(130, 20) << 0 << 0
                                                            << QSize(130, 50) << QList<int>{} << 0;
    }

    void layout()
    {
        QFETCH(QSize, message);
        QFETCH(bool, html);
        QFETCH(int, captionBar);
        QFETCH(uint, buttons);
        QFETCH(QSize, checkBox);
        QFETCH(int, boxWidth);
        QFETCH(int, boxHeight);
        QFETCH(QSize, form);
        QFETCH(QList<int>, buttonLefts);
        QFETCH(int, panelHeight);
        TMessageBoxLayoutInput in;
        in.Message = message;
        in.HTMLViewer = html;
        in.CaptionBarHeight = captionBar;
        in.Buttons = buttons;
        // A default QSize is (-1, -1) and so invalid, which lets the size column say "no check
        // box" without a column of its own.
        in.ShowAgainBox = checkBox.isValid();
        in.CheckBox = checkBox;
        in.BoxWidth = boxWidth;
        in.BoxHeight = boxHeight;
        const TMessageBoxLayout l = ComputeLayout(in);
        QCOMPARE(l.Form, form);
        QList<int> lefts;
        for (const QRect &r : l.ButtonRects) {
            lefts << r.left();
            // Buttons are 75 wide and start 80 apart, which leaves a gap of 5.
            QCOMPARE(r.width(), 75);
            QCOMPARE(r.top(), 10);
        }
        QCOMPARE(lefts, buttonLefts);
        QCOMPARE(l.ButtonPanel.height(), panelHeight);
        QCOMPARE(l.HasButtonPanel, buttons != 0);
        // The check box sits directly under the 40-high button row at the panel's left edge. It
        // goes away with the panel, so the row without buttons expects a null rectangle although
        // it asks for a check box.
        if (in.ShowAgainBox && buttons != 0)
            QCOMPARE(l.CheckBox, QRect(QPoint(0, 40), checkBox));
        else
            QVERIFY(l.CheckBox.isNull());
        // A caption bar of the window's own sits above the body.
        QCOMPARE(l.Body, QRect(10, 10 + captionBar, form.width() - 20, form.height() - 20 - captionBar));
        // The bar runs over the full width of the form, where the body keeps a margin of 10 on
        // each side.
        QCOMPARE(l.CaptionBar, captionBar ? QRect(0, 0, form.width(), captionBar) : QRect());
    }

    // The look of the box: a painted caption bar in its own font, alignment, colour
    // steps and 3-D effect, the message's 3-D effect, the body's background picture,
    // and the sound that plays as it opens.
    void captionBackgroundEffectsAndSound()
    {
        TqvMessageBoxDlg box;
        box.CaptionFill = true;
        QFont captionFont = QApplication::font();
        // A font clearly larger than the application's makes the height check tell whether the bar
        // follows its own font.
        captionFont.setPointSize(captionFont.pointSize() + 6);
        captionFont.setBold(true);
        box.SetCaptionFont(captionFont);
        box.CaptionAlignment = Qt::AlignHCenter;
        box.Colors = 4;
        box.CaptionFont3D.Style = TLMD3DCaption::tdShadow;
        box.MessageFont3D.Style = TLMD3DCaption::tdRaised;
        box.MessageFont3D.Depth = 2;
        QPixmap picture(8, 8);
        // With a picture of one colour, any uncovered pixel of the body must have that colour,
        // however the picture is tiled or stretched.
        picture.fill(QColor(0x12, 0x80, 0x34));
        box.BackgroundImage = picture;
        TLMDWaveList sounds;
        // These paths need not lead to playable files: the test listens to the Playing signal and
        // not for a sound.
        sounds.Files = {QStringLiteral("/nonexistent/one.wav"), QStringLiteral("/nonexistent/two.wav")};
        box.SetWaveList(&sounds);
        box.SetWaveIndex(1);
        box.SetWaveIndex(-3);   // ignored
        QCOMPARE(box.WaveIndex(), 1);
        box.PlayWave = true;
        // The spy has to exist before the box opens, because the signal comes before the probe
        // runs.
        QSignalSpy played(&sounds, &TLMDWaveList::Playing);

        // Rectangles and images are copied out of the dialog, since the checks below run after
        // MessageDlg has returned and must not depend on its widgets.
        QRect bar, body;
        QImage barImage, bodyImage;
        QString barName;
        int labelExtra = 0;
        WhenShown(box, [&](QDialog *Form) {
            QCOMPARE(played.count(), 1);   // the sound starts as the box opens
            QWidget *captionBar = Form->findChild<QWidget *>(QStringLiteral("CaptionBar"));
            QVERIFY(captionBar);
            bar = captionBar->geometry();
            barName = captionBar->accessibleName();
            QCOMPARE(captionBar->font(), captionFont);
            barImage = captionBar->grab().toImage();
            QWidget *b = Form->findChild<QWidget *>(QStringLiteral("Body"));
            body = b->geometry();
            bodyImage = b->grab().toImage();
            auto *label = Form->findChild<QLabel *>(QStringLiteral("MessageLabel"));
            // An ordinary label with the same text and font serves as the measure; the difference
            // between the two width hints is what the 3-D effect adds.
            QLabel plain(label->text());
            plain.setFont(label->font());
            labelExtra = label->sizeHint().width() - plain.sizeHint().width();
            Button(Form, "mbOK")->click();
        });
        QCOMPARE(box.MessageDlg(QStringLiteral("Painted"), TMsgDlgType::mtCustom, mbOK), int(mrOk));
        // The signal's first argument is the index and its second the file: index 1 is the second
        // path, so the ignored -3 left the choice alone.
        QCOMPARE(played.at(0).at(0).toInt(), 1);
        QCOMPARE(played.at(0).at(1).toString(), QStringLiteral("/nonexistent/two.wav"));

        // The caption bar spans the top, as high as its font needs; the body starts below it.
        QCOMPARE(bar.topLeft(), QPoint(0, 0));
        QVERIFY(bar.height() >= QFontMetrics(captionFont).height());
        // QRect::bottom() is top + height - 1, so 1 is added to get the first row below the bar;
        // 10 is the body's margin from the layout rules.
        QCOMPARE(body.top(), bar.bottom() + 1 + 10);
        QCOMPARE(barName, QGuiApplication::applicationDisplayName());
        // Four colour steps, lighter to the right; the text sits in the middle.
        const int y = 1;
        // The row at y is taken to lie above the letters, so its pixels show the shades alone.
        const QColor left = barImage.pixelColor(1, y), right = barImage.pixelColor(barImage.width() - 2, y);
        QVERIFY(left != right);
        QVERIFY(right.lightness() > left.lightness());
        // Collects the different colours along the row. Exactly four means hard steps with no
        // shades in between, and the set then serves to tell background from text.
        QSet<QRgb> steps;
        for (int x = 0; x < barImage.width(); ++x)
            steps.insert(barImage.pixel(x, y));
        QCOMPARE(steps.size(), 4);
        // Both start beyond the opposite edge, so the first text pixel sets both. With no text
        // pixel textRight stays -1 and the next check fails.
        int textLeft = barImage.width(), textRight = -1;
        for (int x = 0; x < barImage.width(); ++x)
            for (int yy = 0; yy < barImage.height(); ++yy)
                if (!steps.contains(barImage.pixel(x, yy))) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
        QVERIFY(textRight > textLeft);
        // Measured on the painted letters and their shadow rather than on the text's box, so the
        // middle may be off by up to 4 pixels.
        QVERIFY(qAbs((textLeft + textRight) / 2 - barImage.width() / 2) <= 4);
        // The background picture fills the body where nothing covers it.
        QCOMPARE(bodyImage.pixelColor(bodyImage.width() - 2, 1), QColor(0x12, 0x80, 0x34));
        // The raised message takes its depth more room than a plain one.
        QCOMPARE(labelExtra, 2);
        // Three shades from black to white: the ends are exact, and the middle is 255 / 2 = 127.5,
        // rounded up to 128.
        QCOMPARE(MsgDlgRules::CaptionShades(Qt::black, Qt::white, 3),
                 (QList<QColor>{QColor(0, 0, 0), QColor(128, 128, 128), QColor(255, 255, 255)}));
    }

    void placement_data()
    {
        // The box placed in every row is 200 by 100, and the screen it must stay on is 1000 by
        // 800.
        QTest::addColumn<TLMDDlgPosition>("position");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1000, 800);
        // Half of the room left over on each axis: (1000 - 200) / 2 = 400 and (800 - 100) / 2 =
        // 350.
        QTest::newRow("centre") << bpCenter << screen << QPoint() << QPoint(400, 350);
        // The offset of 7, 7 changes nothing here; compare the bpCustom row, where the offset is
        // the corner itself.
        QTest::newRow("top left") << bpTopLeft << screen << QPoint(7, 7) << QPoint(0, 0);
        QTest::newRow("custom moves the corner") << bpCustom << screen << QPoint(30, 40) << QPoint(30, 40);
        QTest::newRow("bottom right") << bpBottomRight << screen << QPoint() << QPoint(800, 700);
        // Relative to the window and not the screen: 100 + (400 - 200) / 2 = 200 across, and the
        // window's top of 100 down.
        QTest::newRow("top centre of a window") << bpTopCenter << QRect(100, 100, 400, 300) << QPoint() << QPoint(200, 100);
        // The window hangs over the screen's right edge. Its right side would put the box at 900 +
        // 400 - 200 = 1100, so it is moved back to 1000 - 200 = 800.
        QTest::newRow("pulled back from the right") << bpCenterRight << QRect(900, 0, 400, 800) << QPoint() << QPoint(800, 350);
        QTest::newRow("never above or left") << bpCustom << screen << QPoint(-50, -60) << QPoint(0, 0);
    }

    void placement()
    {
        QFETCH(TLMDDlgPosition, position);
        QFETCH(QRect, area);
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        // The area says what to align to and the last rectangle what to stay inside; they differ
        // when the box is placed on a window.
        QCOMPARE(PlaceBox(position, area, offset, QSize(200, 100), QRect(0, 0, 1000, 800)), expected);
    }

    void messageBoxFlags_data()
    {
        // One number holds three choices, laid out as for the Windows MessageBox function: 0 to 5
        // pick the buttons, multiples of 16 the type, and multiples of 256 the default button.
        QTest::addColumn<int>("flags");
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("defaultBtn");
        QTest::newRow("0") << 0 << uint(mbOK) << int(TMsgDlgType::mtCustom) << 0;
        QTest::newRow("1 stop") << (1 | 16) << uint(mbOKCancel) << int(TMsgDlgType::mtError) << 0;
        QTest::newRow("2") << 2 << uint(mbAbort | mbRetry | mbIgnore) << int(TMsgDlgType::mtCustom) << 0;
        QTest::newRow("3 exclamation, second") << (3 | 48 | 256) << uint(mbYesNoCancel) << int(TMsgDlgType::mtWarning) << 1;
        QTest::newRow("4 question") << (4 | 32) << uint(mbYesNo) << int(TMsgDlgType::mtConfirmation) << 0;
        // 5 gives Retry and Cancel, 64 information, and 512 / 256 = 2 the third button, although
        // just two are shown.
        QTest::newRow("5 information, third") << (5 | 64 | 512) << uint(mbRetry | mbCancel) << int(TMsgDlgType::mtInformation) << 2;
        // Unknown parts fall back one by one: 6 to a lone OK, 80 to the type passed in as the
        // fallback. 768 / 256 = 3 is handed on unchanged; FocusedButton is what deals with an
        // index past the last button.
        QTest::newRow("6 unknown") << (6 | 80 | 768) << uint(mbOK) << int(TMsgDlgType::mtCustom) << 3;
    }

    void messageBoxFlags()
    {
        QFETCH(int, flags);
        QFETCH(uint, buttons);
        QFETCH(int, type);
        QFETCH(int, defaultBtn);
        QCOMPARE(MessageBoxButtons(flags), TMsgDlgButtons(buttons));
        QCOMPARE(int(MessageBoxType(flags, TMsgDlgType::mtCustom)), type);
        QCOMPARE(MessageBoxDefaultButton(flags), defaultBtn);
        // Results 1 to 7 keep their numbers and the rest become 0, so 12, the result of All, is
        // reported as 0.
        for (int r = 0; r <= 14; ++r)
            QCOMPARE(MessageBoxResult(r), (r >= 1 && r <= 7) ? r : 0);
    }

    void formatText()
    {
        // An argument that was put in is not scanned again: the %s inside "a%sb" stays, and "3"
        // goes to the %d. A doubled percent sign gives one.
        QCOMPARE(FormatText(QStringLiteral("%s of %d: 100%%"), {QStringLiteral("a%sb"), QStringLiteral("3")}),
                 QStringLiteral("a%sb of 3: 100%"));
        // A placeholder with no argument left stays in the text as written.
        QCOMPARE(FormatText(QStringLiteral("%s and %s"), {QStringLiteral("one")}), QStringLiteral("one and %s"));
        // With no arguments the text comes back whole, the lone percent sign and "%1" included.
        QCOMPARE(FormatText(QStringLiteral("50% off %1"), {}), QStringLiteral("50% off %1"));
    }

    // --- the real dialog -------------------------------------------------

    void textShownUnchanged()
    {
        TqvMessageBoxDlg box;
        // Holds what a careless step could change: %1 for QString::arg, %s and %d for FormatText,
        // and tags that a label could take for rich text.
        const QString text = QStringLiteral("Cannot open /tmp/%1 100% %s.kxz\n<b>not bold</b> %d");
        QString shown;
        // Starts at a value the check refuses, so the test also fails if the probe does not run.
        Qt::TextFormat format = Qt::AutoText;
        QString title;
        WhenShown(box, [&](QDialog *Form) {
            auto *label = Form->findChild<QLabel *>(QStringLiteral("MessageLabel"));
            // A failed check returns from the lambda alone. WhenShown then rejects the form, so
            // MessageDlg returns and the test ends as failed.
            QVERIFY(label);
            shown = label->text();
            format = label->textFormat();
            title = Form->windowTitle();
            Button(Form, "mbOK")->click();
        });
        box.CaptionTitle = QStringLiteral("Velobrix 2020");
        QCOMPARE(box.MessageDlg(text, TMsgDlgType::mtError, mbOK), int(mrOk));
        QCOMPARE(shown, text);
        // With automatic detection QLabel could read the tags as markup and show the words in
        // bold.
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(title, QStringLiteral("Velobrix 2020"));
    }

    void checkBoxOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("showAgainAfter");
        QTest::newRow("not offered") << false << false << true;
        QTest::newRow("offered, left unticked") << true << false << true;
        QTest::newRow("offered, ticked") << true << true << false;
    }

    void checkBoxOnlyWhenAsked()
    {
        QFETCH(bool, offered);
        QFETCH(bool, tick);
        QFETCH(bool, showAgainAfter);
        TqvMessageBoxDlg box;
        box.ShowAgainBox = offered;
        // ShowAgain is the reverse of the check box, which says "Don't show again": true opens it
        // unticked, and a tick turns it to false.
        box.ShowAgain = true;
        // checkedAtOpen starts as true so that a probe that did not reach the check box cannot
        // pass for an unticked one.
        bool found = false, checkedAtOpen = true;
        QString caption;
        WhenShown(box, [&](QDialog *Form) {
            auto *check = Form->findChild<QCheckBox *>(QStringLiteral("ShowAgainCheck"));
            found = check != nullptr;
            if (check) {
                checkedAtOpen = check->isChecked();
                caption = check->text();
                // The lower edge must lie inside the parent, or the check box would be cut off;
                // this tests the taller panel of the layout rules in a real form.
                QVERIFY(check->geometry().bottom() < check->parentWidget()->height());
                if (tick)
                    check->click();
            }
            Button(Form, "mbOK")->click();
        });
        QCOMPARE(box.ShowMessage(QStringLiteral("Please make sure the primary key is unique.")), 1);
        QCOMPARE(found, offered);
        if (offered) {
            QVERIFY(!checkedAtOpen);
            QCOMPARE(caption, QStringLiteral("Don't show again"));
        }
        // When no check box was offered, ShowAgain keeps the value it had before the message.
        QCOMPARE(box.ShowAgain, showAgainAfter);
    }

    void pressingButtons_data()
    {
        QTest::addColumn<uint>("buttons");
        QTest::addColumn<QString>("press");   // empty: close the dialog without a button
        QTest::addColumn<int>("result");
        QTest::newRow("Yes") << uint(mbYesNo) << QStringLiteral("mbYes") << int(mrYes);
        QTest::newRow("No") << uint(mbYesNo) << QStringLiteral("mbNo") << int(mrNo);
        // Cancel comes back although the box offers no Cancel button, so a caller asking Yes or No
        // must be ready for a third answer.
        QTest::newRow("closed Yes/No") << uint(mbYesNo) << QString() << int(mrCancel);
        QTest::newRow("Cancel") << uint(mbYesNoCancel) << QStringLiteral("mbCancel") << int(mrCancel);
        QTest::newRow("Ignore") << uint(mbAbort | mbRetry | mbIgnore) << QStringLiteral("mbIgnore") << int(mrIgnore);
        QTest::newRow("All") << uint(mbOK | mbAll) << QStringLiteral("mbAll") << int(mrAll);
    }

    void pressingButtons()
    {
        QFETCH(uint, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        TqvMessageBoxDlg box;
        QString focused;
        WhenShown(box, [&](QDialog *Form) {
            // Read before the key or the click, since pressing a button moves the focus.
            if (QWidget *f = Form->focusWidget())
                focused = f->objectName();
            if (press.isEmpty()) {
                // QDialog treats Escape as a rejection, which is the way out without a button.
                QTest::keyClick(Form, Qt::Key_Escape);
                return;
            }
            auto *b = Form->findChild<QPushButton *>(press);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        });
        QCOMPARE(box.MessageDlg(QStringLiteral("Continue?"), TMsgDlgType::mtConfirmation, buttons), result);
        // No default button is passed, so the first one shown has the focus: Yes where it is
        // offered, otherwise OK, otherwise Abort.
        QCOMPARE(focused, QString::fromLatin1(buttons & mbYes ? "mbYes" : buttons & mbOK ? "mbOK" : "mbAbort"));
    }

    // A rejected form still gives 1 here, where MessageDlg gives mrCancel.
    void showMessageReturnsOneWhenClosed()
    {
        TqvMessageBoxDlg box;
        WhenShown(box, [](QDialog *Form) { Form->reject(); });
        QCOMPARE(box.ShowMessage(QStringLiteral("Done.")), 1);
    }

    // Holds the real form to the same numbers as the first layout row. "Save?" is narrower than
    // three buttons, so these decide the width: 3 * 80 + 30 = 270.
    void threeButtonDialogWidth()
    {
        TqvMessageBoxDlg box;
        QSize size;
        QList<int> lefts;
        WhenShown(box, [&](QDialog *Form) {
            size = Form->size();
            for (const char *n : {"mbYes", "mbNo", "mbCancel"})
                lefts << Button(Form, n)->x();
            Button(Form, "mbNo")->click();
        });
        QCOMPARE(box.MessageDlg(QStringLiteral("Save?"), TMsgDlgType::mtCustom, mbYesNoCancel), int(mrNo));
        QCOMPARE(size.width(), 270);
        QCOMPARE(lefts, (QList<int>{5, 85, 165}));
    }

    // A message with more lines than the screen holds (the output of a tool, say)
    // keeps the dialog and its buttons on the screen; the text scrolls and is whole.
    void tallTextFitsTheScreen_data()
    {
        QTest::addColumn<bool>("showAgainBox");
        // Counts the letters added to each line; at 400 the text is meant to be too wide as well
        // as too high.
        QTest::addColumn<int>("lineLength");
        QTest::newRow("plain") << false << 40;
        QTest::newRow("with the show-again box") << true << 40;
        QTest::newRow("long lines too") << true << 400;
    }

    void tallTextFitsTheScreen()
    {
        QFETCH(bool, showAgainBox);
        QFETCH(int, lineLength);
        QStringList lines{QStringLiteral(".NET Command Line Tools not found. Please install first.")};
        // With the heading this makes 121 lines.
        for (int i = 0; i < 120; ++i)
            lines << QStringLiteral("  Microsoft.NETCore.App 8.0.%1 ").arg(i) + QString(lineLength, QLatin1Char('x'));
        const QString text = lines.join(QLatin1Char('\n'));
        TqvMessageBoxDlg box;
        box.ShowAgainBox = showAgainBox;
        QRect screen, form;
        QList<QRect> controls;
        QString shown;
        int scrollRange = 0;
        WhenShown(box, [&](QDialog *Form) {
            screen = Form->screen()->availableGeometry();
            form = Form->geometry();   // the window manager's frame comes around it
            // The positions are turned into screen coordinates, because a widget's own geometry is
            // relative to its parent and could not be compared with the screen.
            for (QWidget *w : Form->findChildren<QWidget *>())
                if (qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w))
                    controls << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (auto *label = Form->findChild<QLabel *>(QStringLiteral("MessageLabel")))
                shown = label->text();
            // The maximum is 0 when the whole text fits, and scrollRange also stays 0 when there
            // is no scroll area, so a positive value shows that the text really scrolls.
            if (auto *scroll = Form->findChild<QScrollArea *>(QStringLiteral("MessageScroll")))
                scrollRange = scroll->verticalScrollBar()->maximum();
            Button(Form, "mbOK")->click();
        });
        QCOMPARE(box.MessageDlg(text, TMsgDlgType::mtError, mbOK), int(mrOk));
        QVERIFY(screen.contains(form));
        // geometry() leaves out the window's frame, so room for the title bar is added before
        // comparing with the screen.
        QVERIFY2(form.height() + TitleBarAllowance <= screen.height(),
                 qPrintable(QStringLiteral("dialog %1 high on a screen %2 high").arg(form.height()).arg(screen.height())));
        // Without this count an empty list would pass the loop below unnoticed.
        QCOMPARE(controls.size(), showAgainBox ? 2 : 1);
        for (const QRect &r : std::as_const(controls))
            QVERIFY2(screen.contains(r), qPrintable(QStringLiteral("control at %1,%2 off the screen").arg(r.x()).arg(r.y())));
        QCOMPARE(shown, text);
        QVERIFY(scrollRange > 0);
    }

    void buttonTitlesAndDefault()
    {
        TqvMessageBoxDlg box;
        box.ButtonTitles = QStringList{QStringLiteral("Go"), QStringLiteral("Stop")};
        QStringList captions;
        QString focused;
        WhenShown(box, [&](QDialog *Form) {
            // Titles change the captions alone: the buttons keep their object names and their
            // results, so "Stop" is still found as mbCancel and returns mrCancel.
            captions << Button(Form, "mbOK")->text() << Button(Form, "mbCancel")->text();
            focused = Form->focusWidget() ? Form->focusWidget()->objectName() : QString();
            Button(Form, "mbCancel")->click();
        });
        // The last argument is the default button counted from 0, so 1 gives the focus to Cancel.
        QCOMPARE(box.Execute(QStringLiteral("Run"), QStringLiteral("Go on?"), mbOKCancel, -1, 0, -1, -1, 1), int(mrCancel));
        QCOMPARE(captions, (QStringList{"Go", "Stop"}));
        QCOMPARE(focused, QStringLiteral("mbCancel"));
    }

    // A request's own captions are shown for that message only.
    void desktopServiceButtonTitles()
    {
        TDesktopDialogService service;
        TMessageRequest r;
        r.Text = QStringLiteral("The project file \"/p/shop.kxz\" was changed by another program since this program opened or saved it; "
                                "it was not written over.\n\nDo you want to overwrite it with this project, save this project elsewhere, or cancel?");
        r.Type = TMsgDlgType::mtWarning;
        r.Buttons = mbYesNoCancel;
        r.ButtonTitles = {QStringLiteral("&Overwrite"), QStringLiteral("Save &As..."), QStringLiteral("Cancel")};
        QStringList captions;
        WhenShown(service.MessageBoxDlg(), [&](QDialog *Form) {
            captions << Button(Form, "mbYes")->text() << Button(Form, "mbNo")->text() << Button(Form, "mbCancel")->text();
            // With VBX_GRAB set to a file path, a picture of the box is saved there for a look by
            // eye; otherwise no file is written.
            if (!qEnvironmentVariableIsEmpty("VBX_GRAB"))
                Form->grab().save(qEnvironmentVariable("VBX_GRAB"));
            Button(Form, "mbNo")->click();
        });
        // New captions do not change results: "Save &As..." comes back as mrNo, and the caller has
        // to know what No stands for in its request.
        QCOMPARE(service.Message(r).Result, int(mrNo));
        QCOMPARE(captions, (QStringList{"&Overwrite", "Save &As...", "Cancel"}));
        // The service uses the same box for later messages, so titles left on it would show up
        // there.
        QVERIFY(service.MessageBoxDlg().ButtonTitles.isEmpty());
    }

    // A page the desktop's opener finds no program for (it starts, then ends with an
    // error): the service learns it and says so in a real box, with the page's
    // address; an opener that shows the page says nothing.
    void desktopServiceSaysWhenNoProgramShowsAPage()
    {
        QTemporaryDir dir;
        // Writes an executable shell script that stores its first argument in a file of its own
        // name plus ".arg" and ends with Code. Gives an empty string when the script cannot be
        // written.
        const auto opener = [&dir](const char *Name, int Code) {
            const QString file = dir.filePath(QString::fromLatin1(Name));
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly))
                return QString();
            f.write(QStringLiteral("#!/bin/sh\necho \"$1\" > \"%1.arg\"\nexit %2\n").arg(file).arg(Code).toUtf8());
            // Closing writes out what is still buffered, and Linux refuses to run a file that is
            // open for writing.
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return file;
        };
        TDesktopDialogService service;
        service.Opener = opener("nobrowser", 3);
        QVERIFY(!service.Opener.isEmpty());
        // The fragment after # is there to show that the whole address reaches both the opener and
        // the message.
        const QUrl page(QStringLiteral("https://www.example.org/help/tools.htm#custom"));
        QString shown;
        WhenShown(service.MessageBoxDlg(), [&shown](QDialog *Form) {
            if (auto *label = Form->findChild<QLabel *>(QStringLiteral("MessageLabel")))
                shown = label->text();
            if (QPushButton *ok = Button(Form, "mbOK"))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        // The call succeeds although the opener goes on to end with code 3; that failure becomes
        // known later, so the box is waited for.
        QVERIFY(service.OpenPage(page));
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.startsWith(QStringLiteral("The page could not be opened")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("nobrowser ended with code 3")), qPrintable(shown));
        QVERIFY2(shown.contains(page.toDisplayString()), qPrintable(shown));
        QFile arg(service.Opener + QStringLiteral(".arg"));
        QVERIFY(arg.open(QIODevice::ReadOnly));
        // echo ends its output with a newline, which trimmed() takes off. The opener is given the
        // encoded form of the address, while the message shows the display form.
        QCOMPARE(arg.readAll().trimmed(), page.toString(QUrl::FullyEncoded).toUtf8());

        // An opener that does its work: nothing is said.
        service.Opener = opener("browser", 0);
        bool failed = false;
        // Hands a failure to the callback, so this part of the test needs no box and no WhenShown.
        QVERIFY(service.OpenUrlChecked(page, [&failed](const QString &) { failed = true; }));
        // The file appears when the script has run; the wait after it gives a wrongly reported
        // failure time to arrive, as something that must not happen cannot be polled for.
        QTRY_VERIFY(QFile::exists(service.Opener + QStringLiteral(".arg")));
        QTest::qWait(200);
        QVERIFY(!failed);
        // One that cannot be started at all.
        service.Opener = dir.filePath(QStringLiteral("missing"));
        QString reason;
        service.OpenUrlChecked(page, [&reason](const QString &Reason) { reason = Reason; });
        // The reason names the opener by its file name, without the directory.
        QTRY_COMPARE(reason, QStringLiteral("missing could not be started"));
    }

    // A file (the synchronisation report) that no program shows: a real box says so,
    // with the file's path.
    void desktopServiceSaysWhenNoProgramShowsAFile()
    {
        QTemporaryDir dir;
        const QString opener = dir.filePath(QStringLiteral("noviewer"));
        {
            // The block ends the life of the QFile before the script is used as the opener.
            QFile f(opener);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 4\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QString report = dir.filePath(QStringLiteral("velobrix-sync-1.txt"));
        {
            QFile f(report);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("report\n");
        }
        TDesktopDialogService service;
        service.Opener = opener;
        QString shown;
        WhenShown(service.MessageBoxDlg(), [&shown](QDialog *Form) {
            if (auto *label = Form->findChild<QLabel *>(QStringLiteral("MessageLabel")))
                shown = label->text();
            if (QPushButton *ok = Button(Form, "mbOK"))
                QTest::mouseClick(ok, Qt::LeftButton);
        });
        QVERIFY(service.OpenFile(report));
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.startsWith(QStringLiteral("The file could not be opened")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("noviewer ended with code 4")), qPrintable(shown));
        // The path comes last in the message, so endsWith also shows that it is not shortened.
        QVERIFY2(shown.endsWith(report), qPrintable(shown));
    }

    void helpButtonKeepsDialogOpen()
    {
        TqvMessageBoxDlg box;
        int helpClicks = 0;
        bool openAfterHelp = false;
        // The handler receives the button that was pressed, and since Help does not end the dialog
        // it could run several times; the counter makes sure of one call per click.
        connect(&box, &TqvMessageBoxDlg::HelpClick, this, [&](QPushButton *Sender) {
            QCOMPARE(Sender->objectName(), QStringLiteral("mbHelp"));
            ++helpClicks;
        });
        WhenShown(box, [&](QDialog *Form) {
            Button(Form, "mbHelp")->click();
            // Read straight after the click: a form still visible here means that Help did not end
            // the modal loop, so the OK below is what gives the result.
            openAfterHelp = Form->isVisible();
            Button(Form, "mbOK")->click();
        });
        QCOMPARE(box.MessageDlg(QStringLiteral("See help."), TMsgDlgType::mtInformation, mbOK | mbHelp), int(mrOk));
        QCOMPARE(helpClicks, 1);
        QVERIFY(openAfterHelp);
    }

    void glyphs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("glyph");
        QTest::newRow("custom type: none") << int(TMsgDlgType::mtCustom) << false << false;
        QTest::newRow("warning") << int(TMsgDlgType::mtWarning) << false << true;
        QTest::newRow("error") << int(TMsgDlgType::mtError) << false << true;
        QTest::newRow("question") << int(TMsgDlgType::mtConfirmation) << false << true;
        // A chosen image counts even for mtCustom, which has none of its own.
        QTest::newRow("chosen image for a custom type") << int(TMsgDlgType::mtCustom) << true << true;
    }

    void glyphs()
    {
        QFETCH(int, type);
        QFETCH(bool, custom);
        QFETCH(bool, glyph);
        TqvMessageBoxDlg box;
        // The size is checked again at the end, which shows that the chosen image is used
        // unscaled.
        QPixmap image(20, 20);
        image.fill(Qt::red);
        box.CustomGlyph = custom;
        box.CustomGlyphImage = image;
        bool found = false;
        QSize glyphSize;
        WhenShown(box, [&](QDialog *Form) {
            auto *label = Form->findChild<QLabel *>(QStringLiteral("GlyphLabel"));
            // A missing label and a label with an empty pixmap both count as no glyph.
            found = label && !label->pixmap().isNull();
            if (found)
                glyphSize = label->pixmap().size();
            Form->reject();
        });
        box.MessageDlg(QStringLiteral("x"), TMsgDlgType(type), mbOK);
        QCOMPARE(found, glyph);
        if (custom)
            QCOMPARE(glyphSize, QSize(20, 20));
    }

    void messageBoxEntry()
    {
        TqvMessageBoxDlg box;
        QStringList names;
        bool glyph = false;
        WhenShown(box, [&](QDialog *Form) {
            for (auto *b : Form->findChildren<QPushButton *>())
                names << b->objectName();
            glyph = Form->findChild<QLabel *>(QStringLiteral("GlyphLabel")) != nullptr;
            Button(Form, "mbNo")->click();
        });
        // 4 | 32 asks for Yes and No with the question image, and the answer 7 is No in the
        // numbering that MessageBoxResult lets through.
        QCOMPARE(box.MessageBox(QStringLiteral("Replace?"), QStringLiteral("Files"), 4 | 32), 7);
        // Sorted because the test is about which buttons exist and not about the order the search
        // finds them in.
        names.sort();
        QCOMPARE(names, (QStringList{"mbNo", "mbYes"}));
        QVERIFY(glyph);
    }

    void htmlViewer()
    {
        TqvMessageBoxDlg box;
        box.HTMLViewer = true;
        QSize panel, form;
        // Starts as true, so the final check fails if the probe did not run.
        bool label = true;
        QString panelText;
        WhenShown(box, [&](QDialog *Form) {
            auto *p = Form->findChild<TqvTextScrollPanel *>(QStringLiteral("TextPanel"));
            QVERIFY(p);
            panel = p->size();
            panelText = p->Text();
            form = Form->size();
            label = Form->findChild<QLabel *>(QStringLiteral("MessageLabel")) != nullptr;
            Button(Form, "mbOK")->click();
        });
        const QString text = QStringLiteral("<b>Bold</b> 100% %s\nsecond line");
        box.MessageDlg(text, TMsgDlgType::mtWarning, mbOK);
        QCOMPARE(panel, QSize(450, 150));
        // The real form has the size of the html row in the layout table: 450 + 26 wide and 150 +
        // 9 + 40 + 20 = 219 high.
        QCOMPARE(form, QSize(476, 150 + 9 + 40 + 20));
        // The panel gives back the source text, with tags, percent signs and line break untouched.
        QCOMPARE(panelText, text);
        QVERIFY(!label);
    }

    void desktopServiceUsesTheBox_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("dontShowAgain");
        // The shared box carries the check box on every message, asked for or not.
        QTest::newRow("plain message") << false << false << false;
        QTest::newRow("plain message, ticked") << false << true << true;
        QTest::newRow("offered, unticked") << true << false << false;
        QTest::newRow("offered, ticked") << true << true << true;
    }

    void desktopServiceUsesTheBox()
    {
        QFETCH(bool, offered);
        QFETCH(bool, tick);
        QFETCH(bool, dontShowAgain);
        TDesktopDialogService service;
        service.SetApplicationTitle(QStringLiteral("Velobrix 2020"));
        // The test has not set this spacing, so the value comes with the box the service hands
        // out.
        QVERIFY(service.MessageBoxDlg().MessageSpacing == 5);
        bool check = false;
        QString title, text;
        WhenShown(service.MessageBoxDlg(), [&](QDialog *Form) {
            auto *c = Form->findChild<QCheckBox *>(QStringLiteral("ShowAgainCheck"));
            check = c != nullptr;
            if (c && tick)
                c->setChecked(true);
            title = Form->windowTitle();
            text = Form->findChild<QLabel *>(QStringLiteral("MessageLabel"))->text();
            Button(Form, "mbYes")->click();
        });
        TMessageRequest r;
        r.Text = QStringLiteral("Remove '%1'?");
        r.Type = TMsgDlgType::mtWarning;
        r.Buttons = mbYesNo;
        r.ShowAgainBox = offered;
        const TMessageAnswer a = service.Message(r);
        QCOMPARE(a.Result, int(mrYes));
        // DontShowAgain follows the tick directly, the other way round from the box's own
        // ShowAgain.
        QCOMPARE(a.DontShowAgain, dontShowAgain);
        QVERIFY(check);
        // Holds for the rows with offered false too: the request's flag does not take the check
        // box off the shared box.
        QVERIFY(service.MessageBoxDlg().ShowAgainBox);
        QCOMPARE(title, QStringLiteral("Velobrix 2020"));
        // The %1 in the request must arrive as written, since nothing is filled in on the way.
        QCOMPARE(text, r.Text);
    }
};

VBX_TEST_MAIN(TestMessageBox)
#include "tst_messagebox_ui.moc"
