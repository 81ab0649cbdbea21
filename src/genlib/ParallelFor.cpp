#include "genlib/ParallelFor.h"
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif
#include <memory>
#include <mutex>

int ParallelHelpers()
{
    return std::clamp(QThread::idealThreadCount() - 1, 0, 7);
}

#ifdef Q_OS_LINUX
namespace {

// The fourth field of /proc/loadavg: threads running or ready to, this one
// included; 0 when it cannot be read. The file is kept open and read again
// from its start, which costs a few microseconds where opening it each time
// cost four times as much.
int RunnableThreads()
{
    static const int Fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        return 0;
    char Text[128];
    const ssize_t Size = ::pread(Fd, Text, sizeof(Text) - 1, 0);
    if (Size <= 0)
        return 0;
    Text[Size] = 0;
    const char *P = Text;
    for (int Blanks = 0; *P && Blanks < 3; ++P)
        Blanks += *P == ' ';
    int Running = 0;
    for (; *P >= '0' && *P <= '9'; ++P)
        Running = Running * 10 + (*P - '0');
    return *P == '/' ? Running : 0;
}

} // namespace
#endif

namespace {

// The tasks given to threads that wait awake, and how many wait.
struct TAwakeHelpers {
    std::mutex Lock;
    std::deque<std::function<void()>> Tasks;
    int Waiting = 0;                   // threads waiting awake (with Lock)
    std::atomic<int> WaitingNow = 0;   // the same, read without Lock
    std::atomic<int> Queued = 0;       // tasks given, read without Lock
};

TAwakeHelpers &AwakeHelpers()
{
    static TAwakeHelpers *A = new TAwakeHelpers;   // threads may outlive the program's statics
    return *A;
}

constexpr auto StayAwake = std::chrono::milliseconds(4);
constexpr auto YieldEvery = std::chrono::microseconds(50);

// A microsecond or so of waiting that leaves the processor's other work alone.
void SpinAWhile()
{
    for (int i = 0; i < 32; ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
}

// Runs Task, then each task given to the threads that wait awake while one
// comes within StayAwake of the last. A thread leaves only when no task waits.
void RunAndStayAwake(std::function<void()> Task)
{
    TAwakeHelpers &A = AwakeHelpers();
    const auto Take = [&A] {
        std::function<void()> T = std::move(A.Tasks.front());
        A.Tasks.pop_front();
        A.Queued.store(int(A.Tasks.size()), std::memory_order_relaxed);
        --A.Waiting;
        A.WaitingNow.store(A.Waiting, std::memory_order_relaxed);
        return T;
    };
    while (Task) {
        Task();
        Task = nullptr;
        std::unique_lock<std::mutex> L(A.Lock);
        A.WaitingNow.store(++A.Waiting, std::memory_order_relaxed);
        L.unlock();
        auto Now = std::chrono::steady_clock::now();
        const auto Until = Now + StayAwake;
        auto YieldAt = Now + YieldEvery;
        for (;;) {
            const bool Given = A.Queued.load(std::memory_order_acquire) > 0;
            if (!Given)
                Now = std::chrono::steady_clock::now();
            const bool Late = !Given && Now >= Until;
            if (Given || Late) {
                L.lock();
                if (!A.Tasks.empty()) {
                    Task = Take();
                    break;
                }
                if (Late) {
                    A.WaitingNow.store(--A.Waiting, std::memory_order_relaxed);
                    break;
                }
                L.unlock();
            }
            // Now and then any other thread ready to run goes first; between,
            // the processor is only asked to wait a little.
            if (Now >= YieldAt) {
                std::this_thread::yield();
                YieldAt = Now + YieldEvery;
            } else {
                SpinAWhile();
            }
        }
    }
}

} // namespace

void StartOnHelper(QThreadPool &Pool, std::function<void()> Task)
{
    TAwakeHelpers &A = AwakeHelpers();
    {
        // Each task given has a thread waiting awake to take it.
        const std::lock_guard<std::mutex> L(A.Lock);
        if (A.Waiting > qsizetype(A.Tasks.size())) {
            A.Tasks.push_back(std::move(Task));
            A.Queued.store(int(A.Tasks.size()), std::memory_order_release);
            return;
        }
    }
    Pool.start([Task = std::move(Task)]() mutable { RunAndStayAwake(std::move(Task)); });
}

int IdleHelpers()
{
    const int Helpers = ParallelHelpers();
#ifdef Q_OS_LINUX
    // Threads running or ready to, this one included. Work that asks often asks
    // several times in a row: a reading serves for two milliseconds.
    if (Helpers > 1) {
        using TClock = std::chrono::steady_clock;
        static std::atomic<TClock::rep> ReadAt = 0;
        static std::atomic<int> LastIdle = 0;   // 0: none read yet
        const TClock::rep Now = TClock::now().time_since_epoch().count();
        const TClock::rep Fresh = std::chrono::duration_cast<TClock::duration>(std::chrono::milliseconds(2)).count();
        if (const int Idle = LastIdle.load(std::memory_order_relaxed); Idle > 0 && Now - ReadAt.load(std::memory_order_relaxed) < Fresh)
            return std::min(Idle, Helpers);
        if (const int Running = RunnableThreads(); Running > 0) {
            // Threads waiting awake for work are running, and idle.
            const int Awake = AwakeHelpers().WaitingNow.load(std::memory_order_relaxed);
            const int Idle = std::clamp(Helpers + 1 - Running + Awake, 1, Helpers);
            LastIdle.store(Idle, std::memory_order_relaxed);
            ReadAt.store(Now, std::memory_order_relaxed);
            return Idle;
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
        StartOnHelper(*QThreadPool::globalInstance(), [S, Work] {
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
