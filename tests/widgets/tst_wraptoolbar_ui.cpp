// The wrapping tool bar: its buttons in as many rows as its width needs, each
// whole inside the bar, none behind an overflow button; the bar as tall as its
// rows, so what lies below it in a layout is not covered.
#include "testmain.h"
#include "widgets/WrapToolBar.h"
#include <QAction>
#include <QListWidget>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

class TestWrapToolBarUi : public QObject {
    Q_OBJECT
    TTestEnvironment Env;

    struct TSite {
        QWidget Widget;
        TWrapToolBar *Bar = nullptr;
        QListWidget *Below = nullptr;
        explicit TSite(const QStringList &Captions)
        {
            auto *layout = new QVBoxLayout(&Widget);
            layout->setContentsMargins(0, 0, 0, 0);
            Bar = new TWrapToolBar(QStringLiteral("Tags"), &Widget);
            Bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
            for (const QString &c : Captions)
                Bar->addAction(c)->setCheckable(true);
            Below = new QListWidget(&Widget);
            layout->addWidget(Bar);
            layout->addWidget(Below, 1);
        }
    };

    static QStringList Captions()
    {
        return {QStringLiteral("Text"), QStringLiteral("Password"), QStringLiteral("Radio"), QStringLiteral("Checkbox"),
                QStringLiteral("Select"), QStringLiteral("TextArea"), QStringLiteral("File"), QStringLiteral("Hidden")};
    }

    // The rows the buttons take, each button whole inside the bar and the overflow
    // button hidden; -1 when one is not.
    static int WholeRows(QToolBar *Bar)
    {
        QSet<int> rows;
        for (QAction *a : Bar->actions()) {
            auto *button = qobject_cast<QToolButton *>(Bar->widgetForAction(a));
            if (!button || !button->isVisible() || !Bar->rect().contains(button->geometry())
                || button->width() < button->sizeHint().width())
                return -1;
            rows << button->y();
        }
        for (QToolButton *b : Bar->findChildren<QToolButton *>(QStringLiteral("qt_toolbarext_button")))
            if (b->isVisible())
                return -1;
        return int(rows.size());
    }

private slots:
    // The bar's width: one row at its width hint, a row per button at its least
    // width, and in between more than one row.
    void rowsFollowTheWidth_data()
    {
        QTest::addColumn<int>("part");   // the width as a share of one row, in percent; 0 the least width
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("one row") << 100 << 1 << 1;
        QTest::newRow("wider") << 150 << 1 << 1;
        QTest::newRow("half") << 50 << 2 << 3;
        QTest::newRow("widest button") << 0 << 8 << 8;
    }
    void rowsFollowTheWidth()
    {
        QFETCH(int, part);
        QFETCH(int, least);
        QFETCH(int, most);
        TSite site(Captions());
        const int width = part > 0 ? site.Bar->sizeHint().width() * part / 100 : site.Bar->minimumSizeHint().width();
        site.Widget.resize(width, 400);
        site.Widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&site.Widget));
        QTRY_COMPARE(site.Bar->width(), width);
        QTRY_VERIFY(WholeRows(site.Bar) > 0);
        const int rows = WholeRows(site.Bar);
        QVERIFY2(rows >= least && rows <= most, qPrintable(QString::number(rows)));
        QCOMPARE(site.Bar->RowCount(), rows);
        // The bar is as tall as its rows: what lies below starts under its last row.
        int bottom = 0;
        for (QAction *a : site.Bar->actions())
            bottom = qMax(bottom, site.Bar->widgetForAction(a)->geometry().bottom());
        QTRY_VERIFY(site.Bar->height() > bottom);
        QVERIFY(site.Below->y() >= site.Bar->geometry().bottom());
        // Narrower than the widest button the bar is not made: the layout keeps it whole.
        QVERIFY(site.Bar->minimumSizeHint().width() >= site.Bar->widgetForAction(site.Bar->actions().at(3))->sizeHint().width());
    }

    // Narrowed while shown, the buttons move into further rows; widened again, back
    // into one. A button added later takes its place too.
    void followsTheSiteAsItChanges()
    {
        TSite site(Captions());
        const int one = site.Bar->sizeHint().width();
        site.Widget.resize(one, 300);
        site.Widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&site.Widget));
        QTRY_COMPARE(WholeRows(site.Bar), 1);
        site.Widget.resize(one / 2, 300);
        QTRY_VERIFY(WholeRows(site.Bar) >= 2);
        QTRY_VERIFY(site.Below->y() >= site.Bar->geometry().bottom());
        site.Widget.resize(one, 300);
        QTRY_COMPARE(WholeRows(site.Bar), 1);
        QAction *late = site.Bar->addAction(QStringLiteral("Custom"));
        QApplication::processEvents();
        QVERIFY(site.Bar->widgetForAction(late));
        QTRY_COMPARE(WholeRows(site.Bar), 2);
        // A caption changed: its button is placed at its new width.
        late->setText(QStringLiteral("A much longer caption"));
        QTRY_VERIFY(site.Bar->widgetForAction(late)->width() >= site.Bar->widgetForAction(late)->sizeHint().width());
        QVERIFY(WholeRows(site.Bar) >= 2);
    }
};

VBX_TEST_MAIN(TestWrapToolBarUi)
#include "tst_wraptoolbar_ui.moc"
