#pragma once
// What the designer benchmarks share: a designer host that does nothing, so the
// grids run without the main window, and timing a step in milliseconds.
#include "designer/NullDesignerHost.h"
#include "benchutil.h"
#include <QElapsedTimer>
#include <vector>

// The benchmarks' host: the grids ask nothing of a main window.
using TBenchHost = TNullDesignerHost;

// Median of several rounds of Run, in milliseconds.
template <class F> double MedianMs(int Rounds, F Run)
{
    std::vector<double> t;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer e;
        e.start();
        Run();
        t.push_back(e.nsecsElapsed() / 1e6);
    }
    return Median(t);
}
