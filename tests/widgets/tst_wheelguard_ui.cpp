/*
 * Builds a form much taller than its scroll area, turns the wheel over one input and compares two
 * readings taken before and after: the joined values of the inputs and the position of the
 * vertical scroll bar. The guard is installed once, before the first page exists. The data-driven
 * test then runs once per kind of input, each time on a fresh page, going from the unfocused case
 * to the focused one. A second test turns the wheel over the scroll bar itself.
 */
#include "testmain.h"
#include "testwheel.h"
#include "widgets/WheelGuard.h"
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>

// The wheel over a list, a number box or a slider on a scrolled page: without the
// focus it scrolls the page and leaves the value; with the focus it changes the value.
class TestWheelGuardUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    // Only Area is held by value. Body passes to it in setWidget and the inputs become children of
    // Body through the form layout, so destroying the page deletes them all and the raw pointers
    // need no cleanup.
    struct TPage {
        QScrollArea Area;
        QWidget *Body = nullptr;
        QLineEdit *Edit = nullptr;
        QComboBox *Combo = nullptr;
        QComboBox *EditCombo = nullptr;
        QSpinBox *Spin = nullptr;
        QDoubleSpinBox *Double = nullptr;
        QSlider *Slider = nullptr;
        TPage()
        {
            Body = new QWidget;
            auto *form = new QFormLayout(Body);
            Edit = new QLineEdit;
            form->addRow(QStringLiteral("Name"), Edit);
            Combo = new QComboBox;
            Combo->addItems({QStringLiteral("None"), QStringLiteral("SSL"), QStringLiteral("TLS")});
            EditCombo = new QComboBox;
            EditCombo->setEditable(true);
            EditCombo->addItems({QStringLiteral("English"), QStringLiteral("Español"), QStringLiteral("Deutsch")});
            Spin = new QSpinBox;
            Spin->setRange(-1, 100);
            Spin->setValue(10);
            Double = new QDoubleSpinBox;
            Double->setValue(1.5);
            Slider = new QSlider(Qt::Horizontal);
            Slider->setRange(0, 10);
            Slider->setValue(5);
            // Twenty rows above and twenty below the tested inputs make the form overflow the 300
            // pixel high area and leave room to scroll both ways from them.
            for (int i = 0; i < 20; ++i)
                form->addRow(QStringLiteral("Filler %1").arg(i), new QLineEdit);
            form->addRow(QStringLiteral("Security"), Combo);
            form->addRow(QStringLiteral("Default language"), EditCombo);
            form->addRow(QStringLiteral("Groups per page"), Spin);
            form->addRow(QStringLiteral("Factor"), Double);
            form->addRow(QStringLiteral("Level"), Slider);
            for (int i = 0; i < 20; ++i)
                form->addRow(QStringLiteral("More %1").arg(i), new QLineEdit);
            Area.setWidget(Body);
            Area.setWidgetResizable(true);
            Area.resize(400, 300);
            Area.show();
        }
        // Joins all five inputs, at first "None|English|10|1.5|5", so a wheel step that reaches
        // the wrong input shows up as well.
        QString Values() const
        {
            return QStringLiteral("%1|%2|%3|%4|%5")
                .arg(Combo->currentText(), EditCombo->currentText())
                .arg(Spin->value())
                .arg(Double->value())
                .arg(Slider->value());
        }
    };

private slots:
    void initTestCase() { WheelGuard::Install(); }

    void withoutFocusThePageScrolls_data()
    {
        QTest::addColumn<QString>("Box");
        for (const char *b : {"combo", "editable combo", "spin", "double", "slider"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void withoutFocusThePageScrolls()
    {
        QFETCH(QString, Box);
        TPage page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.Area));
        QWidget *box = Box == QLatin1String("combo") ? static_cast<QWidget *>(page.Combo)
                       : Box == QLatin1String("editable combo") ? static_cast<QWidget *>(page.EditCombo)
                       : Box == QLatin1String("spin")           ? static_cast<QWidget *>(page.Spin)
                       : Box == QLatin1String("double")         ? static_cast<QWidget *>(page.Double)
                                                                : static_cast<QWidget *>(page.Slider);
        // Must come before the scroll position is read, because bringing the box into view moves
        // the bar itself.
        page.Area.ensureWidgetVisible(box);
        page.Edit->setFocus();
        QScrollBar *bar = page.Area.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int scrolled = bar->value();
        // At the maximum a step down could not move the bar, and the check after it would fail for
        // the wrong reason.
        QVERIFY(scrolled < bar->maximum());
        const QString before = page.Values();
        // Down, towards the user: the page moves on, the box keeps its value.
        WheelOver(box, -1);
        QCOMPARE(page.Values(), before);
        QVERIFY2(bar->value() > scrolled, qPrintable(QStringLiteral("%1 -> %2").arg(scrolled).arg(bar->value())));
        // Also the text box of an editable list and of a number box.
        if (QLineEdit *inner = box->findChild<QLineEdit *>()) {
            const int now = bar->value();
            // Upwards this time: the step before has just moved the page down, so there is room to
            // go back.
            WheelOver(inner, 1);
            QCOMPARE(page.Values(), before);
            QVERIFY(bar->value() < now);
        }
        // Given the focus (clicked or tabbed into), the box takes the wheel.
        page.Area.ensureWidgetVisible(box);
        box->setFocus();
        // Focus may arrive only after events are processed, hence the retry, and it may rest on a
        // child of the box.
        QTRY_VERIFY(box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()));
        const int at = bar->value();
        // The lists stand on their first entry, so only a step down can change them, as from
        // "None" to "SSL".
        WheelOver(box, Box == QLatin1String("slider") ? 1 : -1);
        QVERIFY(page.Values() != before);
        QCOMPARE(bar->value(), at);
    }

    // Scroll bars are not boxes: they take the wheel without the focus.
    void scrollBarsTakeTheWheel()
    {
        TPage page;
        QVERIFY(QTest::qWaitForWindowExposed(&page.Area));
        page.Edit->setFocus();
        QScrollBar *bar = page.Area.verticalScrollBar();
        const int before = bar->value();
        WheelOver(bar, -1);
        QVERIFY(bar->value() > before);
    }
};

VBX_TEST_MAIN(TestWheelGuardUi)
#include "tst_wheelguard_ui.moc"
