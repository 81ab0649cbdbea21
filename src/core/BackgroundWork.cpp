/*
 * Runs a function on a new thread while a local event loop keeps the calling thread responsive. An
 * application-wide event filter discards user input for that time, except for one chosen object
 * and its descendants. The end of the thread quits the loop; Run then joins the thread, removes
 * the filter and lowers the busy count before it returns.
 */
#include "core/BackgroundWork.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {

// Run tests for the application's thread before it reads BusyDepth, so a nested call from the
// worker never touches these counters and they need no lock there.
int BusyDepth = 0;
int Runs = 0;

// Drops the user's input to every object of the program while a run waits, but
// for the object Open and its children.
class TInputBlocker : public QObject {
public:
    explicit TInputBlocker(const QObject *Open) : FOpen(Open) {}

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            // Climbs from the receiver through its parents, so a child of FOpen is let through as
            // well. With a null FOpen the loop ends at once and the input is dropped.
            for (const QObject *o = Watched; o && FOpen; o = o->parent())
                if (o == FOpen)
                    return QObject::eventFilter(Watched, Event);
            return true;
        default:
            return QObject::eventFilter(Watched, Event);
        }
    }

private:
    const QObject *FOpen;
};

} // namespace

bool TBackgroundWork::Busy()
{
    return BusyDepth > 0;
}

int TBackgroundWork::RunCount()
{
    return Runs;
}

void TBackgroundWork::Run(const std::function<void()> &Work, const std::function<void(double)> &Tick, const QObject *Open)
{
    QCoreApplication *app = QCoreApplication::instance();
    // In this fallback the work blocks the caller, Tick is never called and the run is not
    // counted.
    if (!app || QThread::currentThread() != app->thread() || BusyDepth > 0) {
        Work();
        return;
    }
    ++BusyDepth;
    ++Runs;
    TInputBlocker blocker(Open);
    app->installEventFilter(&blocker);
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(Work));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer ticker;
    ticker.setInterval(250);
    if (Tick) {
        QObject::connect(&ticker, &QTimer::timeout, &loop, [&] { Tick(elapsed.elapsed() / 1000.0); });
        // The timer first fires after 250 ms, so the zero reading is reported by hand.
        Tick(0);
        ticker.start();
    }
    thread->start();
    // The finished signal is queued to this loop, so it cannot be missed even when
    // the work ends before the loop runs.
    loop.exec();
    // The finished signal is emitted shortly before the thread has really ended. Destroying a
    // QThread that still runs aborts the program, so it is joined first.
    thread->wait();
    ticker.stop();
    app->removeEventFilter(&blocker);
    --BusyDepth;
}
