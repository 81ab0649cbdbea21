#pragma once
// What the benchmark programs share: peak memory, process CPU time, and timing a
// step over several rounds (the median is robust against a busy machine).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

// The first line of every benchmark: what it measures and against which floor.
inline void Title(const char *Measures, const char *Floor)
{
    std::printf("Measures: %s. Floor: %s. Each figure is printed beside its floor.\n", Measures, Floor);
}

// The application folder the build lays out (bin/ of the build tree), or
// VBX_APP_FOLDER when set; with a trailing "/".
inline QString BenchAppFolder()
{
    const QString env = qEnvironmentVariable("VBX_APP_FOLDER");
    if (!env.isEmpty())
        return env.endsWith(QLatin1Char('/')) ? env : env + QLatin1Char('/');
#ifdef VBX_BENCH_APP_FOLDER
    return QStringLiteral(VBX_BENCH_APP_FOLDER);
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
#endif
}

inline double PeakMb()
{
    rusage U{};
    getrusage(RUSAGE_SELF, &U);
    return U.ru_maxrss / 1024.0; // kilobytes on Linux
}

// The peak resident set of this process since it started (or since its peak was
// reset through /proc/self/clear_refs), in bytes: VmHWM, which unlike the resource
// usage does not carry the parent's peak into a child.
inline double PeakResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// The resident set of this process now, in bytes (VmRSS).
inline double ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Starts the peak of PeakResidentBytes again from the resident set of now.
inline void ResetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline double CpuSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return T.tv_sec + T.tv_nsec / 1e9;
}

inline double Median(std::vector<double> V)
{
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

struct TTiming {
    std::vector<double> Wall, Cpu;
};

template <class F> TTiming Measure(int Rounds, F Run)
{
    TTiming T;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer Timer;
        Timer.start();
        const double C = CpuSeconds();
        Run();
        T.Cpu.push_back(CpuSeconds() - C);
        T.Wall.push_back(Timer.nsecsElapsed() / 1e9);
    }
    return T;
}

// One line: the step, its median wall and CPU time, the best round and the goal.
inline void Report(const char *What, const TTiming &T, double GoalSeconds, int Width = 28)
{
    const double Wall = Median(T.Wall);
    std::printf("%-*s %7.3f s wall, %.3f s cpu in this process (median of %zu; best %.3f s)   goal < %.1f s: %s\n", Width,
                What, Wall, Median(T.Cpu), T.Wall.size(), *std::min_element(T.Wall.begin(), T.Wall.end()), GoalSeconds,
                Wall < GoalSeconds ? "ok" : "SLOW");
}

// Runs everything the window has posted until nothing is left: the window is idle.
inline void RunToIdle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The monotonic clock, which a parent and its child read alike, in nanoseconds.
inline qint64 MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The seconds since the parent started this child process (VBX_BENCH_STARTED, its
// clock then): the process's exec, loading and start-up included, its exit not.
inline double SecondsSinceStarted()
{
    const qint64 started = qEnvironmentVariable("VBX_BENCH_STARTED").toLongLong();
    return started > 0 ? (MonotonicNs() - started) / 1e9 : 0;
}
