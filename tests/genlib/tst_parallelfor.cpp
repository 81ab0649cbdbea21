// Work spread over the thread pool: every item once, whatever the count and
// the chunk size, and all of it done when the call returns; every task given
// to a helper run once, whether a thread waits awake for it or not; and how
// many helpers a busy machine leaves.
#include "testmain.h"
#include "genlib/ParallelFor.h"
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class TestParallelFor : public QObject {
    Q_OBJECT
private slots:
    void everyItemOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chunk");
        QTest::newRow("none") << 0 << 16;
        QTest::newRow("one") << 1 << 16;
        QTest::newRow("one chunk short") << 511 << 512;
        QTest::newRow("one chunk whole") << 512 << 512;
        QTest::newRow("one over") << 513 << 512;
        QTest::newRow("many chunks") << 100000 << 512;
        QTest::newRow("chunks of one") << 5000 << 1;
        QTest::newRow("chunk size of none taken as one") << 100 << 0;
    }

    void everyItemOnce()
    {
        QFETCH(int, count);
        QFETCH(int, chunk);
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        std::atomic<int> calls = 0, badRanges = 0;
        ParallelFor(count, chunk, [&](int Begin, int End) {
            ++calls;
            if (!(Begin >= 0 && Begin < End && End <= count)) {
                ++badRanges;
                return;
            }
            for (int i = Begin; i < End; ++i)
                ++seen[size_t(i)];
        });
        QCOMPARE(badRanges.load(), 0);
        for (int i = 0; i < count; ++i)
            QCOMPARE(seen[size_t(i)].load(), 1);
        QCOMPARE(calls.load(), count == 0 ? 0 : (count - 1) / std::max(chunk, 1) + 1);
    }

    // Tasks given in bursts from several threads at once, with pauses around
    // the time a helper stays awake after its last task, and into a pool too
    // small for them all: each runs once.
    void everyTaskGivenRuns()
    {
        QThreadPool pool;
        pool.setMaxThreadCount(2);
        constexpr int Givers = 3, Bursts = 60, Tasks = 4;
        std::vector<std::atomic<int>> ran(size_t(Givers * Bursts * Tasks));
        std::vector<std::thread> givers;
        for (int g = 0; g < Givers; ++g)
            givers.emplace_back([&, g] {
                for (int b = 0; b < Bursts; ++b) {
                    for (int t = 0; t < Tasks; ++t)
                        StartOnHelper(pool, [&ran, i = (g * Bursts + b) * Tasks + t] { ++ran[size_t(i)]; });
                    std::this_thread::sleep_for(std::chrono::microseconds(((b * 7 + g) % 12) * 500));
                }
            });
        for (std::thread &t : givers)
            t.join();
        const auto allRan = [&] {
            for (const std::atomic<int> &r : ran)
                if (r.load() == 0)
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allRan(), 20000);
        pool.waitForDone();
        for (size_t i = 0; i < ran.size(); ++i)
            QCOMPARE(ran[i].load(), 1);
    }

    // With every processor kept busy, work asks for one helper only: the
    // machine's count of threads ready to run is read, not missed.
    void busyMachineLeavesOneHelper()
    {
        const int helpers = ParallelHelpers();
        if (helpers < 2)
            QSKIP("one helper at most on this machine");
        std::atomic<bool> stop = false;
        std::vector<std::thread> busy;
        for (int i = 0; i <= helpers + 1; ++i)
            busy.emplace_back([&stop] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
        // A reading serves for a while: one taken after the threads run.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int idle = IdleHelpers();
        stop = true;
        for (std::thread &t : busy)
            t.join();
        QCOMPARE(idle, 1);
    }
};

VBX_TEST_MAIN(TestParallelFor)
#include "tst_parallelfor.moc"
