// Work spread over the thread pool: every item once, whatever the count and
// the chunk size, and all of it done when the call returns; and how many
// helpers a busy machine leaves.
#include "testmain.h"
#include "genlib/ParallelFor.h"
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
