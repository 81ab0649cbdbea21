// The web colour picker: palettes, colour texts, names, placement, and the
// picker driven as a user would.
#include "testmain.h"
#include "widgets/WebColorDialog.h"
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

using namespace WebColors;

namespace {
// Returns one palette entry as web text. The array starts zeroed, so a slot that CreateColor
// leaves alone reads as #000000.
QString Swatch(TPaletteType Type, int Index)
{
    TColorArray colours{};
    CreateColor(Type, colours);
    return ColorToWebHex(colours[size_t(Index)]);
}
} // namespace

// Most of the tests go through TWebColordlg::Execute, which blocks while the picker is open. The
// work is done in the OnShow callback, which has to end by closing the form with a key, a swatch
// or reject, and the returned text is compared afterwards.
class TestWebColor : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    // Qt Test calls this before each test function and data row, so settings and recorded messages
    // do not carry over from one to the next.
    void init()
    {
        Env.ResetSettings();
        Env.Dialogs.Clear();
    }

    void palettes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("colour");
        // The rows pin the order of the browser palette: blue changes fastest, then red every 6
        // entries, then green every 36. That makes 6 * 6 * 6 = 216 colours, the last at index 215.
        QTest::newRow("browser 1") << int(pSafe) << 0 << "#000000";
        QTest::newRow("browser 2") << int(pSafe) << 1 << "#000033";
        QTest::newRow("browser 7") << int(pSafe) << 6 << "#330000";
        QTest::newRow("browser 37") << int(pSafe) << 36 << "#003300";
        QTest::newRow("browser last") << int(pSafe) << 215 << "#ffffff";
        QTest::newRow("grey first") << int(pGray) << 0 << "#000000";
        QTest::newRow("grey last") << int(pGray) << 255 << "#ffffff";
        // The greys fill 0 to 255 and the names 0 to 139. The next index in either palette is past
        // the colours and must read as black.
        QTest::newRow("grey filler") << int(pGray) << 256 << "#000000";
        QTest::newRow("named white") << int(pNamed) << 0 << "#ffffff";
        QTest::newRow("named navy blue") << int(pNamed) << int(ColorNames().indexOf("NavyBlue")) << "#9fafdf";
        QTest::newRow("named filler") << int(pNamed) << 140 << "#000000";
    }

    void palettes()
    {
        QFETCH(int, type);
        QFETCH(int, index);
        QFETCH(QString, colour);
        QCOMPARE(Swatch(TPaletteType(type), index), colour);
        QCOMPARE(ColorNames().size(), 140);
        QCOMPARE(PaletteRows(pSafe) * SwatchesPerRow, 216);
    }

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("colour");
        // The number holds red in its lowest byte and blue in its highest, the reverse of the
        // text: "#ff0000" gives 0x0000ff.
        QTest::newRow("red") << "#ff0000" << true << 0x0000ff;
        QTest::newRow("blue upper") << "#0000FF" << true << 0xff0000;
        // The first character is skipped whatever it is. The rest gives red ff, green 80 and blue
        // 00, so the number is 0x0080ff.
        QTest::newRow("first char unchecked") << "xff8000" << true << 0x0080ff;
        QTest::newRow("short") << "#f" << true << 0x0f;
        QTest::newRow("hex only") << "#zzz" << false << 0;
        QTest::newRow("g among digits") << "#12g456" << false << 0;
        QTest::newRow("nothing") << "#" << false << 0;
    }

    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, colour);
        int c = -1;
        QCOMPARE(WebHexToColor(text, c), ok);
        if (ok) {
            QCOMPARE(c, colour);
            // Converting back yields seven characters in lower case, so the round trip is compared
            // just for texts of that form: "#0000FF" returns as "#0000ff", while "#f" and
            // "xff8000" could not match.
            if (text.size() == 7 && text.startsWith('#'))
                QCOMPARE(ColorToWebHex(c), text.toLower());
        }
    }

    void names()
    {
        // Fuchsia and Magenta share the value #ff00ff. A lookup by colour can give one name, and
        // it is Magenta. A colour without a name gives an empty string.
        int fuchsia = 0;
        QVERIFY(WebHexToColor(QStringLiteral("#ff00ff"), fuchsia));
        QCOMPARE(ColorName(fuchsia), QStringLiteral("Magenta"));
        QCOMPARE(ColorName(0x123456), QString());
    }

    void placement()
    {
        const QRect screen(0, 0, 1000, 800);
        const QSize window(207, 200);
        // 100 + 207 and 100 + 200 both fit in 1000 by 800, so the position is kept. In the next
        // case 700 + 200 passes 800 and the top becomes 480; in the last, 900 + 207 passes 1000
        // and the left becomes 793.
        QCOMPARE(TWebColorForm::Placement(screen, window, 100, 100, 20), QPoint(100, 100));
        // Near the bottom: above the field, by the picker's and the field's height.
        QCOMPARE(TWebColorForm::Placement(screen, window, 100, 700, 20), QPoint(100, 700 - 220));
        // Near the right edge: moved left to fit.
        QCOMPARE(TWebColorForm::Placement(screen, window, 900, 100, 20), QPoint(1000 - 207, 100));
    }

    void escapeReturnsTheStartingText()
    {
        TWebColordlg dlg;
        // Shows that the callback ran; without it the checks inside could be skipped unnoticed.
        bool seen = false;
        dlg.OnShow = [&](TWebColorForm &F) {
            seen = true;
            QCOMPARE(F.Edit1->text(), QStringLiteral("#ff0000"));
            QVERIFY(F.Shape1->styleSheet().contains(QStringLiteral("#ff0000")));
            QCOMPARE(F.width(), WebColorFormWidth());
            QTest::keyClick(&F, Qt::Key_Escape);
        };
        QCOMPARE(dlg.Execute(QStringLiteral("#ff0000")), QStringLiteral("#ff0000"));
        QVERIFY(seen);
    }

    void swatchClickAndRememberedPalette()
    {
        TWebColordlg dlg;
        dlg.OnShow = [](TWebColorForm &F) {
            F.cxTabControl1->setCurrentIndex(2);
            QCOMPARE(F.PaletteType(), pGray);
            QCOMPARE(F.height(), 15 * 11 + 21 + F.Label1->height() + 39);
            // Releasing the button over a swatch picks it and closes the picker. Index 255 is the
            // last grey, hence the white that Execute returns.
            QTest::mouseRelease(F.Panel1, Qt::LeftButton, {}, F.Panel1->SwatchRect(255).center());
        };
        QCOMPARE(dlg.Execute(QStringLiteral("#ff0000")), QStringLiteral("#ffffff"));
        // The grey palette comes back next time.
        int tab = -1;
        // Reads the tab before choosing anything. The -1 set above cannot pass for a tab, so the
        // final comparison also fails if the picker does not open.
        dlg.OnShow = [&](TWebColorForm &F) {
            tab = F.cxTabControl1->currentIndex();
            QTest::mouseRelease(F.Panel1, Qt::LeftButton, {}, F.Panel1->SwatchRect(0).center());
        };
        QCOMPARE(dlg.Execute(QString()), QStringLiteral("#000000"));
        QCOMPARE(tab, 2);
    }

    void hoverShowsTheName()
    {
        TWebColordlg dlg;
        dlg.OnShow = [](TWebColorForm &F) {
            F.cxTabControl1->setCurrentIndex(1);
            // The swatch is found under "Fuchsia", but the label shows "Magenta" because the name
            // is looked up from the colour. Hovering also fills the text box, and Return then
            // accepts that text.
            const int fuchsia = int(ColorNames().indexOf(QStringLiteral("Fuchsia")));
            QTest::mouseMove(F.Panel1, F.Panel1->SwatchRect(fuchsia).center());
            QCOMPARE(F.Label1->text(), QStringLiteral("Magenta"));
            QCOMPARE(F.Edit1->text(), QStringLiteral("#ff00ff"));
            QTest::keyClick(&F, Qt::Key_Return);
        };
        QCOMPARE(dlg.Execute(QStringLiteral("#000000")), QStringLiteral("#ff00ff"));
    }


    // Opened with the mouse resting outside the picker (over the "..." that opened it),
    // the eyedropper takes no pixel until the mouse moves; moved, it takes the one
    // under the mouse.
    void eyedropperWaitsForTheMouseToMove()
    {
        // A frameless window in one plain colour gives the eyedropper a known pixel. It covers 0
        // to 120 on the screen and the picker is asked to open at 400, 300, clear of it.
        QWidget under;
        QPalette pal = under.palette();
        pal.setColor(QPalette::Window, QColor(QStringLiteral("#ff8000")));
        under.setPalette(pal);
        under.setAutoFillBackground(true);
        under.setWindowFlag(Qt::FramelessWindowHint);
        under.setGeometry(0, 0, 120, 120);
        under.show();
        QVERIFY(QTest::qWaitForWindowExposed(&under));
        QCursor::setPos(under.mapToGlobal(QPoint(50, 50)));
        TWebColordlg dlg;
        dlg.ScreenLeft = 400;
        dlg.ScreenTop = 300;
        QString still, moved;
        bool outside = false;
        dlg.OnShow = [&](TWebColorForm &F) {
            outside = !F.frameGeometry().contains(QCursor::pos());
            QVERIFY(F.EyedropperActive());
            // qWait keeps the event loop running, so the eyedropper has time to act. The first
            // wait must leave the text alone, and the second, after the move, must pick up the
            // window's colour.
            QTest::qWait(450);
            still = F.Edit1->text();
            QCursor::setPos(under.mapToGlobal(QPoint(60, 60)));
            QTest::qWait(450);
            moved = F.Edit1->text();
            QTest::keyClick(&F, Qt::Key_Escape);
        };
        // Escape gives back the starting text even though the eyedropper has changed the text box
        // in the meantime.
        QCOMPARE(dlg.Execute(QStringLiteral("#336699")), QStringLiteral("#336699"));
        QVERIFY(outside);
        QCOMPARE(still, QStringLiteral("#336699"));
        QCOMPARE(moved, QStringLiteral("#ff8000"));
    }

    void typingABadColour()
    {
        TWebColordlg dlg;
        dlg.OnShow = [this](TWebColorForm &F) {
            // Entering the text box ends the eyedropper.
            QVERIFY(F.EyedropperActive());
            // The event is sent straight to the text box, so the test does not depend on the
            // window system making the picker active.
            QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(F.Edit1, &focusIn);
            QVERIFY(!F.EyedropperActive());
            // The text is checked as soon as it changes, before it is confirmed. The message
            // appears, the picker stays open and the preview keeps the last valid colour.
            F.Edit1->setText(QStringLiteral("#12g"));
            QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("\"#12g\" is not a valid color.")});
            QVERIFY(F.isVisible());
            QVERIFY(F.Shape1->styleSheet().contains(QStringLiteral("#336699")));
            QTest::keyClick(F.Edit1, Qt::Key_Return);
        };
        // Return hands back the text as it stands, even one just reported as invalid, so callers
        // can receive a text that is not a colour.
        QCOMPARE(dlg.Execute(QStringLiteral("#336699")), QStringLiteral("#12g"));
    }

    void badStartingColourOpensNothing()
    {
        TWebColordlg dlg;
        bool shown = false;
        // The reject is there so that a picker opening by mistake closes at once and the test
        // fails instead of waiting.
        dlg.OnShow = [&](TWebColorForm &F) { shown = true; F.reject(); };
        QCOMPARE(dlg.Execute(QStringLiteral("#zzz")), QStringLiteral("#zzz"));
        QVERIFY(!shown);
        QCOMPARE(Env.Dialogs.Texts(), QStringList{QStringLiteral("\"#zzz\" is not a valid color.")});
    }

    // What the picker shows: the preview in the colour given, each swatch in its
    // palette's colour, the palette tabs' captions whole.
    void screenshot()
    {
        TWebColordlg dlg;
        QString preview, swatch, expected;
        QStringList cut;
        dlg.OnShow = [&](TWebColorForm &F) {
            if (!QTest::qWaitForWindowExposed(&F)) {
                F.reject();
                return;
            }
            const QImage shot = F.grab().toImage();
            // The grabbed image is in device pixels while widget positions are not. With a ratio
            // of 2, the point 50, 20 is pixel 100, 40.
            const qreal dpr = shot.devicePixelRatio();
            const QPoint centre = F.Shape1->mapTo(&F, F.Shape1->rect().center());
            preview = shot.pixelColor(centre * dpr).name();
            const QPoint cell = F.Panel1->mapTo(&F, F.Panel1->SwatchRect(7).center());
            swatch = shot.pixelColor(cell * dpr).name();
            // Computed for whichever palette the picker opened with, so the test does not rely on
            // a particular tab.
            expected = Swatch(F.PaletteType(), 7);
            // A caption wider than its tab would be cut off. Such captions are collected so that
            // the failure message can name them.
            for (int i = 0; i < F.cxTabControl1->count(); ++i)
                if (F.cxTabControl1->fontMetrics().horizontalAdvance(F.cxTabControl1->tabText(i)) > F.cxTabControl1->tabRect(i).width())
                    cut << F.cxTabControl1->tabText(i);
            // The picture is saved just when this variable names a folder; the checks do not
            // depend on it.
            const QString out = qEnvironmentVariable("VBX_SCREENSHOTS");
            if (!out.isEmpty())
                F.grab().save(out + QStringLiteral("/webcolor.png"));
            F.reject();
        };
        dlg.Execute(QStringLiteral("#3d9970"));
        QCOMPARE(preview, QStringLiteral("#3d9970"));
        // If the window was not exposed, swatch and expected are both empty and would compare as
        // equal; this check rules that out.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(swatch, expected);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(','))));
    }
};

VBX_TEST_MAIN(TestWebColor)
#include "tst_webcolor_ui.moc"
