// Long work on a thread of its own: the user's input is dropped while it runs,
// but for the window the caller leaves open (the console whose Cancel the work
// watches).
#include "testmain.h"
#include "core/BackgroundWork.h"
#include <QDeadlineTimer>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <atomic>

class TestBackgroundWorkUi : public QObject {
    Q_OBJECT

private slots:
    void openWindowKeepsItsInput()
    {
        QWidget console;
        auto *cancel = new QPushButton(QStringLiteral("Cancel"));
        (new QVBoxLayout(&console))->addWidget(cancel);
        QPushButton other(QStringLiteral("Other"));
        console.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&console));
        std::atomic<bool> cancelled = false;
        int otherClicks = 0;
        connect(cancel, &QPushButton::clicked, this, [&] { cancelled = true; });
        connect(&other, &QPushButton::clicked, this, [&] { ++otherClicks; });
        bool clicked = false;
        bool sawCancel = false;
        // The work runs until Cancel is pressed, or gives up after a few seconds.
        TBackgroundWork::Run(
            [&] {
                const QDeadlineTimer deadline(5000);
                while (!cancelled && !deadline.hasExpired())
                    QThread::msleep(5);
                sawCancel = cancelled;
            },
            [&](double) {
                if (clicked)
                    return;
                clicked = true;
                QTest::mouseClick(&other, Qt::LeftButton);
                QTest::mouseClick(cancel, Qt::LeftButton);
            },
            &console);
        QVERIFY(sawCancel);
        QCOMPARE(otherClicks, 0);
        // Once the run is over every window takes input again.
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(otherClicks, 1);
    }
};

VBX_TEST_MAIN(TestBackgroundWorkUi)
#include "tst_backgroundwork_ui.moc"
