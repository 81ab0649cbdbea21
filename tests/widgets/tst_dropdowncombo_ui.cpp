// The drop-down combo box: filled as its list opens, the list wide enough for
// its longest entry.
#include "testmain.h"
#include "widgets/DropDownCombo.h"
#include <QAbstractItemView>
#include <QVBoxLayout>

// Opens a shown TDropDownCombo with a mouse click and measures the list in pixels against the
// list's own font, so no expected width is written down as a number.
class TestDropDownCombo : public QObject {
    Q_OBJECT

private slots:
    void listShowsLongNamesWhole_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("items");
        const QStringList databases{QStringLiteral("information_schema"), QStringLiteral("classicmodels"),
                                    QStringLiteral("employees_archive_before_2001_by_department")};
        QTest::newRow("typed box, database names") << true << databases;
        QTest::newRow("list only, database names") << false << databases;
        QTest::newRow("short names") << true << QStringList{QStringLiteral("a"), QStringLiteral("b")};
    }
    void listShowsLongNamesWhole()
    {
        QFETCH(bool, editable);
        QFETCH(QStringList, items);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *combo = new TDropDownCombo(&window);
        combo->setEditable(editable);
        // Much narrower than the longest database name, so a list that merely took over the box's
        // width would fail the viewport check.
        combo->setFixedWidth(110);
        layout->addWidget(combo);
        layout->addStretch();
        window.resize(400, 300);
        int filled = 0;
        // The entries go in only when the box announces that it drops down, so that signal has to
        // come before the list is sized. Clearing first keeps a repeated signal from doubling the
        // entries, while filled still counts it.
        connect(combo, &TDropDownCombo::DropDown, combo, [&] {
            ++filled;
            combo->clear();
            combo->addItems(items);
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The list opens from the box's arrow, as a user opens it.
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 6, combo->height() / 2));
        // The list may become visible after the click has returned, so it is polled for.
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(filled, 1);
        QAbstractItemView *list = combo->view();
        int longest = 0;
        for (const QString &item : items)
            longest = std::max(longest, list->fontMetrics().horizontalAdvance(item));
        // The viewport is measured and not the list's window, because a frame and a scroll bar
        // take room away from the entries.
        QVERIFY2(list->viewport()->width() >= longest,
                 qPrintable(QStringLiteral("list %1 px, longest entry %2 px").arg(list->viewport()->width()).arg(longest)));
        // Never narrower than the box.
        QVERIFY2(list->window()->width() >= combo->width(),
                 qPrintable(QStringLiteral("list %1 px, box %2 px").arg(list->window()->width()).arg(combo->width())));
        combo->hidePopup();
    }
};

VBX_TEST_MAIN(TestDropDownCombo)
#include "tst_dropdowncombo_ui.moc"
