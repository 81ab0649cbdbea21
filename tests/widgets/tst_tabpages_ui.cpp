#include "testmain.h"
#include "widgets/TabPages.h"
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// Tabs shown and hidden while their page set is out of sight (the main window's
// grids behind its settings page) come back with their width.
class TestTabPagesUi : public QObject {
    Q_OBJECT

private slots:
    void tabsShownWhileHiddenKeepTheirWidth()
    {
        QStackedWidget stack;
        auto *settings = new QLabel(QStringLiteral("settings"));
        auto *tabs = new QTabWidget;
        for (const char *caption : {"Tables", "Fields", "Table", "Code"})
            tabs->addTab(new QLabel(QString::fromLatin1(caption)), QString::fromLatin1(caption));
        stack.addWidget(settings);
        stack.addWidget(tabs);
        stack.setCurrentWidget(tabs);
        stack.resize(600, 300);
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));

        // A custom file: no Fields tab. Then the settings page, and a table picked
        // there: every grid tab is set again, Fields shown, the others as they were.
        SetTabShown(tabs, 0, false);
        SetTabShown(tabs, 1, false);
        stack.setCurrentWidget(settings);
        SetTabShown(tabs, 0, false);
        SetTabShown(tabs, 1, true);
        SetTabShown(tabs, 2, true);
        SetTabShown(tabs, 3, true);
        stack.setCurrentWidget(tabs);
        QApplication::processEvents();
        QVERIFY(!tabs->isTabVisible(0));
        for (int i = 1; i < tabs->count(); ++i) {
            QVERIFY(tabs->isTabVisible(i));
            QVERIFY2(tabs->tabBar()->tabRect(i).width() > 0, qPrintable(tabs->tabText(i)));
        }
        // An index out of range and no tab widget change nothing.
        SetTabShown(tabs, 7, false);
        SetTabShown(nullptr, 0, false);
        QCOMPARE(tabs->count(), 4);
    }
};

VBX_TEST_MAIN(TestTabPagesUi)
#include "tst_tabpages_ui.moc"
