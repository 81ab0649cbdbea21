/*
 * Checks how a text panel turns keys, bar actions and thumb drags into a scroll position. The
 * position is zero at the start of the text and grows negative towards its end, while the scroll
 * bar's value is the same distance as a positive number. NextOffset does the arithmetic as a
 * static function and is tested from a table; the other tests work a real panel and compare Pos()
 * with the bar. The panel's size and text are set before scrolling, since the two together give
 * the bar its maximum.
 */
#include "testmain.h"
#include "widgets/TextScrollPanel.h"
#include <QAbstractSlider>
#include <QScrollBar>

namespace {
// Builds numbered lines with bold markup, joined by line feeds. Forty of them are far taller than
// the 120 pixel panels used below, so there is something to scroll.
QString LongText(int Lines)
{
    QStringList l;
    for (int i = 1; i <= Lines; ++i)
        l << QStringLiteral("Line <b>%1</b> of the text").arg(i);
    return l.join(QLatin1Char('\n'));
}
} // namespace

class TestTextScrollPanel : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

private slots:
    void nextOffset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("track");
        QTest::addColumn<int>("expected");
        // Offsets run from 0 down to minus maximum. One step of 2 down from 0 gives -2.
        QTest::newRow("line down") << 0 << int(QAbstractSlider::SliderSingleStepAdd) << 2 << 50 << 0 << -2;
        QTest::newRow("line down at the end") << -50 << int(QAbstractSlider::SliderSingleStepAdd) << 2 << 50 << 0 << -50;
        QTest::newRow("line up") << -10 << int(QAbstractSlider::SliderSingleStepSub) << 10 << 50 << 0 << 0;
        QTest::newRow("line up at the start") << 0 << int(QAbstractSlider::SliderSingleStepSub) << 2 << 50 << 0 << 0;
        // A page is 100 in this table, so -20 - 100 = -120, which is held at -50, the end of the
        // text.
        QTest::newRow("page down stops at the end") << -20 << int(QAbstractSlider::SliderPageStepAdd) << 2 << 50 << 0 << -50;
        QTest::newRow("page up stops at the start") << -20 << int(QAbstractSlider::SliderPageStepSub) << 2 << 50 << 0 << 0;
        // While the thumb moves, the track position alone decides: 30 gives -30, and the old
        // offset and the step play no part.
        QTest::newRow("thumb tracking") << 0 << int(QAbstractSlider::SliderMove) << 2 << 50 << 30 << -30;
        QTest::newRow("top") << -30 << int(QAbstractSlider::SliderToMinimum) << 2 << 50 << 0 << 0;
        QTest::newRow("bottom") << -3 << int(QAbstractSlider::SliderToMaximum) << 2 << 50 << 0 << -50;
        QTest::newRow("other action") << -7 << int(QAbstractSlider::SliderNoAction) << 2 << 50 << 0 << -7;
        // A negative maximum means the text is shorter than the area. The result must stay 0 and
        // not become +40, which would push the text down.
        QTest::newRow("text fits") << 0 << int(QAbstractSlider::SliderPageStepAdd) << 2 << -40 << 0 << 0;
    }

    void nextOffset()
    {
        QFETCH(int, offset);
        QFETCH(int, action);
        QFETCH(int, step);
        QFETCH(int, maximum);
        QFETCH(int, track);
        QFETCH(int, expected);
        QCOMPARE(TqvTextScrollPanel::NextOffset(offset, action, step, 100, maximum, track), expected);
    }

    void barsAndMeasure()
    {
        TqvTextScrollPanel panel;
        panel.resize(300, 120);
        panel.SetText(LongText(40));
        const int bevel = panel.frameWidth();
        // The bar is 18 pixels wide and sits inside the bevel at the right edge, so it starts at
        // 300 - bevel - 18 and loses the bevel at top and bottom.
        QCOMPARE(panel.VScroll()->geometry(), QRect(300 - bevel - 18, bevel, 18, 120 - 2 * bevel));
        QCOMPARE(panel.HScroll()->height(), 0);
        QCOMPARE(panel.VScroll()->focusPolicy(), Qt::NoFocus);
        // The maximum is the text height less the height inside the bevels, 120 - 2 * bevel.
        QCOMPARE(panel.VScroll()->maximum(), panel.TextSize().height() + 2 * bevel - 120);
        QVERIFY(panel.VScroll()->maximum() > 0);
        QCOMPARE(panel.HScroll()->maximum(), 0);   // word wrap: nothing to scroll sideways
        QCOMPARE(panel.Pos(), QPoint(0, 0));
    }

    void keysScrollAndStop()
    {
        TqvTextScrollPanel panel;
        panel.resize(300, 120);
        panel.SetText(LongText(40));
        panel.show();
        const int max = panel.VScroll()->maximum();
        QTest::keyClick(&panel, Qt::Key_Down);
        QCOMPARE(panel.Pos().y(), -2);
        QTest::keyClick(&panel, Qt::Key_PageDown);
        // A page is the panel's height of 120, added to the 2 pixels already moved by the Down
        // key.
        QCOMPARE(panel.Pos().y(), -2 - 120);
        // Far more pages than the text has, so the position must stop at the end and stay there.
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(&panel, Qt::Key_PageDown);
        QCOMPARE(panel.Pos().y(), -max);
        QTest::keyClick(&panel, Qt::Key_Down);
        QCOMPARE(panel.Pos().y(), -max);
        QCOMPARE(panel.VScroll()->value(), max);
        QTest::keyClick(&panel, Qt::Key_Up);
        QCOMPARE(panel.Pos().y(), -max + 2);
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(&panel, Qt::Key_PageUp);
        QCOMPARE(panel.Pos().y(), 0);
        QCOMPARE(panel.VScroll()->value(), 0);
    }

    void fittingTextDoesNotMove()
    {
        TqvTextScrollPanel panel;
        panel.resize(300, 200);
        panel.SetText(QStringLiteral("Short."));
        panel.show();
        QCOMPARE(panel.VScroll()->maximum(), 0);
        for (auto key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp})
            QTest::keyClick(&panel, key);
        QCOMPARE(panel.Pos(), QPoint(0, 0));
    }

    void stepSize_data()
    {
        QTest::addColumn<int>("scrollY");
        QTest::addColumn<int>("moved");
        // -1 is the value a new panel starts with and stands for the default step of 2 pixels.
        QTest::newRow("default") << -1 << 2;
        QTest::newRow("ten") << 10 << 10;
    }

    void stepSize()
    {
        QFETCH(int, scrollY);
        QFETCH(int, moved);
        TqvTextScrollPanel panel;
        QCOMPARE(panel.ScrollY(), -1);
        QCOMPARE(panel.ScrollX(), -1);
        panel.SetScrollY(scrollY);
        panel.resize(300, 120);
        panel.SetText(LongText(40));
        QTest::keyClick(&panel, Qt::Key_Down);
        QCOMPARE(panel.Pos().y(), -moved);
        // The bar's own arrow does the same.
        panel.VScroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(panel.Pos().y(), -2 * moved);
    }

    void draggingTheThumb()
    {
        TqvTextScrollPanel panel;
        panel.resize(300, 120);
        panel.SetText(LongText(40));
        panel.show();
        QScrollBar *bar = panel.VScroll();
        // With the slider held down, setting its position acts as a drag, so the text has to
        // follow before the thumb is let go.
        bar->setSliderDown(true);
        bar->setSliderPosition(bar->maximum() / 2);
        QCOMPARE(panel.Pos().y(), -(bar->maximum() / 2));
        bar->setSliderPosition(bar->maximum());
        bar->setSliderDown(false);
        QCOMPARE(panel.Pos().y(), -bar->maximum());
        QCOMPARE(bar->value(), -panel.Pos().y());
    }

    void clickGivesKeys()
    {
        QWidget window;
        auto *panel = new TqvTextScrollPanel(&window);
        panel->setGeometry(10, 10, 300, 120);
        panel->SetText(LongText(40));
        auto *other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(10, 140, 50, 20);
        window.resize(330, 170);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus starts on the other widget, so finding it on the panel afterwards is the work of
        // the click.
        other->setFocus();
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(window.focusWidget(), panel);
        // The key goes to the window and not to the panel directly, so it arrives there only if
        // the panel really has the focus.
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        QCOMPARE(panel->Pos().y(), -2);
    }

    void lastLineShownAtTheEnd()
    {
        TqvTextScrollPanel panel;
        panel.resize(300, 120);
        panel.SetText(LongText(40));
        // Example: with a text 500 high and an area of 116, the end position is -384, and 500 -
        // 384 = 116.
        panel.VScroll()->triggerAction(QAbstractSlider::SliderToMaximum);
        // The text's bottom meets the bottom of the text area.
        QCOMPARE(panel.TextSize().height() + panel.Pos().y(), panel.TextArea().height());
    }
};

VBX_TEST_MAIN(TestTextScrollPanel)
#include "tst_textscrollpanel_ui.moc"
