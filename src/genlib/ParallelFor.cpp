#include "genlib/ParallelFor.h"
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

int ParallelHelpers()
{
    return std::clamp(QThread::idealThreadCount() - 1, 0, 7);
}

int IdleHelpers()
{
    const int Helpers = ParallelHelpers();
#ifdef Q_OS_LINUX
    // The fourth field of /proc/loadavg: threads running or ready to, this one included.
    // Reading it costs tens of microseconds, and work that asks often asks several
    // times in a row: a reading serves for two milliseconds.
    if (Helpers > 1) {
        using TClock = std::chrono::steady_clock;
        static std::atomic<TClock::rep> ReadAt = 0;
        static std::atomic<int> LastIdle = 0;   // 0: none read yet
        const TClock::rep Now = TClock::now().time_since_epoch().count();
        const TClock::rep Fresh = std::chrono::duration_cast<TClock::duration>(std::chrono::milliseconds(2)).count();
        if (const int Idle = LastIdle.load(std::memory_order_relaxed); Idle > 0 && Now - ReadAt.load(std::memory_order_relaxed) < Fresh)
            return std::min(Idle, Helpers);
        if (FILE *F = std::fopen("/proc/loadavg", "re")) {
            double Avg[3];
            int Running = 0, All = 0;
            const bool Read = std::fscanf(F, "%lf %lf %lf %d/%d", &Avg[0], &Avg[1], &Avg[2], &Running, &All) == 5;
            std::fclose(F);
            if (Read) {
                const int Idle = std::clamp(Helpers + 1 - Running, 1, Helpers);
                LastIdle.store(Idle, std::memory_order_relaxed);
                ReadAt.store(Now, std::memory_order_relaxed);
                return Idle;
            }
        }
    }
#endif
    return Helpers;
}

void ParallelFor(int Count, int Chunk, const std::function<void(int Begin, int End)> &Body)
{
    if (Count <= 0)
        return;
    Chunk = std::max(Chunk, 1);
    // What the threads share; a thread of the pool that starts after the work
    // ended finds it closed and leaves without touching Body.
    struct TShared {
        std::atomic<int> Next = 0;
        std::mutex Lock;
        std::condition_variable Left;
        int Running = 0;
        bool Closed = false;
    };
    const auto S = std::make_shared<TShared>();
    const auto Work = [&Body, Count, Chunk](TShared &Sh) {
        for (int Begin; (Begin = Sh.Next.fetch_add(Chunk, std::memory_order_relaxed)) < Count;)
            Body(Begin, std::min(Count, Begin + Chunk));
    };
    const int Chunks = (Count - 1) / Chunk + 1;
    const int Helpers = Chunks > 1 ? std::min(Chunks - 1, IdleHelpers()) : 0;
    for (int i = 0; i < Helpers; ++i)
        QThreadPool::globalInstance()->start([S, Work] {
            {
                const std::lock_guard<std::mutex> L(S->Lock);
                if (S->Closed)
                    return;
                ++S->Running;
            }
            Work(*S);
            const std::lock_guard<std::mutex> L(S->Lock);
            if (--S->Running == 0)
                S->Left.notify_all();
        });
    Work(*S);
    std::unique_lock<std::mutex> L(S->Lock);
    S->Closed = true;
    S->Left.wait(L, [&] { return S->Running == 0; });
}
